#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCrvParam.h"
#include "ribbon/model/ZIMTopRibPropagationStatus.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"
#include "topops/ZIMFillFunction.h"

class ZIMBlendGeoNuplet;
class ZIMBlendMacroTool;
class ZIMBlendNuplet;
class ZIMBlendParams;
class ZIMBlendRlm;
class ZIMConnectPiece;
class ZIMEdgeRibbon;
class ZIMPLine;
class ZIMQRXJournalLasts;
class ZIMRlmBlend;
class ZIMRlmMacroTool;
class ZIMSmartRibEnd;
class ZIMTopRibSupCand;
class ZIMTopRibSupport;
class ZIMTopRibUnTwist;

/// Contacts that the queries make for the caller, who owns them; positions run from 1, like the lists beside them.
using ZIMSupContactList = ZIMList<std::unique_ptr<ZIMSupContact>>;

/// The ribbon of a fillet: a ribbon whose sections are blend sections, cut by the cross-section law of a blend macro
/// tool, and that exports its part of the skin as faces. Every fillet kind, the chamfer, the sweep and the developed
/// wire run on it.
///
/// A run grows it in one or both directions through a step state machine per direction (normal propagation, the
/// completion of a support that ran out, propagation in and out across a support), with long propagation over the
/// borders beyond the edge chain, until each end stops or the ribbon closes. The skin export then cuts the part not
/// yet exported into pieces of one geometric section each and turns them into faces with shared, hermetic
/// transversal edges; twisted pieces go to the untwist object and pieces to be filled to the fill export. Before the
/// skin is trimmed, it lays the relimitation sections along the borders of its blend surfaces and answers the
/// relimitation's questions about its ends and its sections.
///
/// What it keeps across runs: the loop guard, the step status and the long-propagation switch of each end, the
/// exported part of each end (so that a second export makes only the faces of the new sections) and the part still to
/// check for self-intersection. It owns its sections, its untwist object, its two smart ribbon ends and the parameters
/// of its manual limiting elements; not the skin shell, the macro tool or the relimitation ribbons recorded on its
/// sections. Its macro tool is a ZIMBlendMacroTool; a plain ribbon macro tool serves the operations that need none
/// of the blend services.
///
/// Conventions of the signatures below. Directions and ends are -1 and +1. Flags are bool. Every per-end state
/// (exported part, part to check, step status, long propagation, loop guard, smart end) is a ZIMPerEnd indexed by
/// direction, whatever order a slot array would have had. The automatic and the manual limiting elements are lists of
/// records, the manual parameters held by value, rather than parallel lists. The hermetisation steps take the core's
/// ZIMRibHermetisationEnd of each end in place of a parameter array and a flag per end. Two- and four-entry arrays are
/// std::array. Contacts made for the caller come in a ZIMSupContactList, which the analyses also read; relimitation
/// ribbons come in ZIMListPtrZIMRlmRib and relimitation macro tools in a typed list, where untyped lists stood.
/// SetSmartRibEnd takes the end over as a std::unique_ptr; GetConnectedError answers its error as an optional value.
class ZIMBlendRib : public ZIMTopRib {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendRib);

  /// A ribbon without sections on that macro tool, which also becomes its master. iType kMinimal selects the stop
  /// test at a face of CannotBeStopped; iMode is kept for the export range. Unlike the core, a step inserts the last
  /// of several lists of new sections rather than choosing among them.
  explicit ZIMBlendRib(ZIMBlendMacroTool* iMacroTool = nullptr,
                       ZIMBody::ZIMPropagationTypePr3 iType = ZIMBody::ZIMPropagationTypePr3::kMinimal,
                       ZIMTopRibPropagation iMode = ZIMTopRibPropagation::kNormal);
  /// Deletes the untwist object, the smart ribbon ends and the sections; forgets the skin.
  ~ZIMBlendRib() override;

  ZIMBlendRib* GetAsBlendRib() override { return this; }

  // ---- Family ------------------------------------------------------------------------------------------------------

  /// The macro tool as a blend macro tool; null, reported, when there is none or it is of another kind.
  ZIMBlendMacroTool* GetBlendMacroTool() const;
  /// The chain of edges that it rolls along: the macro tool's edge ribbon; not owned.
  ZIMEdgeRibbon* GetSA(int iIndex = 0) const;
  /// The initialisation's skin mode. Without initialisation, the ribbon internal error.
  bool GetSkinMode() const;
  /// Marks the ribbon as running in skin mode; only the caller reads it.
  void SetSkinMode() { _SkinMode = true; }
  /// The initialisation's fillet options; null without initialisation, reported unless iQuiet.
  ZIMBlendParams* GetSkinOptions(bool iQuiet = false) const;
  /// The initialisation's implicit keep-edge mode, once that initialisation is done. Without initialisation, the
  /// ribbon internal error.
  bool ImplicitKeepEdgesMode() const;

  // ---- Marks -------------------------------------------------------------------------------------------------------

  void SetPropagationMode(ZIMTopRibPropagation iMode) { _PropagationMode = iMode; }
  void SetInitWithShiftedTracks(bool iShifted) { _InitWithShiftedTracks = iShifted; }
  bool HasInitiallyShiftedTracks() override { return _InitWithShiftedTracks; }
  /// Sets the ribbon's flag as given, and the macro tool's always on: clearing it leaves the macro tool's set.
  void SetExtrapolBlendRibbonInProgress(bool iInProgress);
  /// A stopping face of the edge chain was met at that end; any direction but +1 stands for -1.
  void SetStoppingFaceDirection(int iDir);
  bool HasStoppingFace(int iDir) const;
  bool IsIsoTopoNeeded() const { return _IsoTopoNeeded; }
  void SetIsoTopoNeeded() { _IsoTopoNeeded = true; }
  /// The setter also marks every section of the effective part.
  bool IsAdjacentModeOfInit() const { return _AdjacentModeOfInit; }
  void SetAdjacentModeOfInit();
  /// The skin of a long propagation, or of a closed geometry, is to be simplified.
  void SetToBeSimplified() { _ToBeSimplified = true; }
  bool ShouldBeSimplified() const { return _ToBeSimplified; }

  // ---- Smart ribbon ends -------------------------------------------------------------------------------------------

  /// The end that reshapes the ribbon at -1 or +1; null for another direction, and until one is made.
  ZIMSmartRibEnd* GetSmartRibEnd(int iDir) const;
  /// Takes the end over for -1, or for any other direction +1, and deletes the former one; null just deletes it.
  void SetSmartRibEnd(int iDir, std::unique_ptr<ZIMSmartRibEnd> iEnd);

  // ---- Part exported and part to check -----------------------------------------------------------------------------

  /// The part exported at an end (-1, or any other value for +1); true when it is not empty. Empty is (0, -1).
  bool GetExportedPart(int iDir, int& oFirst, int& oLast) const;
  void ClearExportedPart(int iDir);

  /// The sections added beyond an end that the export must still test for self-intersection. They are kept as
  /// sections, which insertions do not move. The setter ignores a range that is empty or runs against iDir, and
  /// replaces the start only when the recorded part no longer joins the new one.
  void SetPartToCheck(int iDir, int iFrom, int iTo);
  /// oFrom 0 and oTo -iDir when nothing is known; iReset forgets the recorded part. Under long propagation the range
  /// runs from the last section in to the effective end. True when the range is not empty.
  bool GetPartToCheck(int iDir, int& oFrom, int& oTo, bool iReset);

  // ---- Propagation state -------------------------------------------------------------------------------------------

  /// The step status of one end. Another direction than -1 or +1 throws kCodeBadArgument.
  const ZIMTopRibPropagationStatus& GetPropagationStatus(int iDir) const;
  /// Copies state, support and flag.
  void SetPropagationStatus(int iDir, const ZIMTopRibPropagationStatus& iStatus);
  /// True while that end propagates in and out across the support of its status.
  bool GetInOutPropagation(int iDir) override;
  /// The same, for that support, when multi-face notches are on. The index is not used.
  bool TrackIsBeingOutPropagated(int iDir, int iIndex, int iSupport) override;

  /// Long propagation rolls on over sharp and free borders beyond the edge chain. A direction other than -1 and +1
  /// is reported and answers false, or sets nothing.
  bool IsLongPropagationSet(int iDir) override;
  /// Also marks the skin to be simplified; with iUnlock the candidates of the end section towards iDir are unlocked.
  void SetLongPropagation(int iDir, bool iUnlock);
  /// Whether the end lies on a free or sharp border, or long propagation is already set there; false for an empty
  /// ribbon or when the macro tool ignores long propagation.
  bool NeedLongPropagation(int iDir) override;
  /// Whether a long-propagated end has nothing left to do; an ended end may have its direction unset.
  bool CheckIfLongPropagationEnded(int iDir);
  /// The free and sharp border tests of one rolling support at an end, as they were just made; support 0 when none
  /// was made or when something may have moved since.
  struct EndBorderTests {
    int support = 0;
    bool free = false;
    bool sharp = false;
  };
  /// NeedLongPropagation, taking the tests of iKnown's support from it in place of making them again: the caller
  /// vouches that nothing has moved since they were made.
  bool NeedLongPropagationKnowing(int iDir, const EndBorderTests& iKnown);
  /// Forwarded to the macro tool.
  void SetIgnoreLongPropagation();
  bool IgnoreLongPropagation() const;
  /// Whether the macro tool asks for long propagation, which turns the automatic minimal propagation off.
  bool IsAutomaticMinPropagDisabled(int iDir) const;
  /// True from a level on; before it, whether the macro tool has long propagation set.
  bool IsPropagLongWithExtrapol(int iDir) const;

  // ---- Section queries ---------------------------------------------------------------------------------------------

  /// Whether a section of the effective part is in and matches the specification. The one found is cached, and the
  /// cache is checked against the list at each call.
  bool HasNupletIn();
  /// The direction to run first: the one whose last section in matches the specification when only one does; else
  /// 0, also for a ribbon whose closure is undecided.
  int GetBestDirection();
  /// Whether a section beyond the end towards iDir was marked as tested for a cycle; from a level on only the first
  /// one counts.
  bool IsTestedForCycle(int iDir) const;
  /// Every undetermined section of the list updates its location.
  virtual void UpdateLocation();
  using ZIMTopRib::UpdateLocation;
  /// Whether exactly one section is matched on each rolling support, or one support is out everywhere and the other
  /// is not. False, outputs untouched, when a section in matches the specification or there are not two rolling
  /// supports. The outputs get the first section counted on each support.
  bool HasOneShiftedTrackIn(int* oFirst = nullptr, int* oSecond = nullptr);
  /// The connect piece of the section's geometric section, and the last section after it that shares it.
  ZIMConnectPiece* SameConnectPiece(int iIndex, int& oLast);
  /// The rolling support opposite iSupport by its scar numbers, with the section's solution type on it; oSupport 0
  /// when there is none. A support with other than one scar number throws kCodeBadArgument.
  void GetOppositeSideOfRibbon(int iIndex, int iSupport, int& oSupport, int& oSolType);
  /// The support face across the blend face iSkinFace from iSupportFace; null when sections disagree, or for null
  /// faces.
  ZIMFace* GetOtherSupportFace(ZIMFace* iSupportFace, ZIMFace* iSkinFace);
  /// Whether a tritangent ribbon lays no relimitation ribbon along its guide, and so goes on on its skin.
  bool ShouldContinueOnSkin() const;
  /// Whether the vertex lies in the box of all initial bodies, scaled by iScale; false, reported, for missing data.
  bool VertexInsideBoundingBox(ZIMVertex* iVertex, double iScale);

  // ---- Running -----------------------------------------------------------------------------------------------------

  /// Grows the ribbon at one end, or both (iDir 0, the best direction first), in mode kNormal or kCoarse, pass after
  /// pass until nothing more propagates; records after each productive pass the part to export; then closes or cuts a
  /// ribbon whose geometry closes. May be called again after changes. True when a pass propagated. Start or end 0
  /// throws kCodeBadArgument; errors of the steps pass unchanged.
  bool Run(int iDir, ZIMTopRibPropagation iMode);
  /// Whether an end still has to propagate: some rolling support is not out, or twisted zones or long propagation
  /// say so. False for a closed ribbon.
  bool HasToPropagBlend(int iDir, ZIMTopRibPropagation iMode);
  /// HasToPropagBlend, also telling (oFirst) the border tests of the first rolling support when it answers with no
  /// support out, after which it has moved nothing; oFirst's support is 0 otherwise.
  bool HasToPropagBlendTelling(int iDir, ZIMTopRibPropagation iMode, EndBorderTests& oFirst);
  /// Adds one coarse step at the end(s) of a ruled-out ribbon that stopped on a border (iDir 0: both); true when one
  /// added sections.
  bool ExtrapolShortRibbon(int iDir);
  /// Whether a section one short of the list's end may still be extrapolated by one step.
  bool IndexesAreOkForShortExtrapol(ZIMBlendNuplet* iNuplet, int iDir);

  // ---- One step ----------------------------------------------------------------------------------------------------

  /// The core's step, after taking in a section that already lies beyond the end, under long propagation, and through
  /// the state machine of the end when multi-face notches are on. Answers the new end index, or 0 when the end stopped.
  int GetNewNuplets(int iDir, ZIMTopRibPropagation iMode) override;
  /// The core's step; when it finds nothing, the support that a bumper stopped is offered again.
  bool FindOtherCandidates(int iDir, ZIMTopRibPropagation iMode, int iIndex) override;
  /// The core's answer; else, under long propagation, the next section accepted by the long-propagation test.
  int AddSolIfFound(int iDir, int& ioIndex, ZIMTopRibNuplet* iReference, ZIMTopRibPropagation iMode) override;
  /// Whether the ribbon rolls from the contact onto the cell: not across a non-keep edge that the contact stands on,
  /// not onto a stopping face of the edge chain (which the section records), and, on a keep edge or at a face with
  /// the minimal propagation type, only when convexity or curvature allow. The core passes its same-domain flag, which
  /// asks for the full test.
  bool IsNextRolling(int iDir, ZIMTopRibNuplet* iNuplet, int iSupport, ZIMSupContact* iContact, ZIMCell* iCandidate,
                     bool iSameDomain, int& ioOrientation) override;
  /// True for a keep edge of the macro tool.
  bool CanAcceptCandidate(ZIMEdge* iEdge) override;
  /// Inverts the answer.
  void ConfusedCandidateIsValidAsNext(bool& ioAllowed) override;
  /// The new sections inherit the specification matching of the section they join, then the core inserts them.
  /// A null new section is reported and inserts nothing (0).
  int InsertAt(int& ioIndex, int iDir, ZIMJointRecord iRecord, ZIMListPtrZIMTopRibNuplet& ioList, int& ioFirst,
               int& ioLast, bool iFlag, ZIMJointRecord iRecordAfter) override;
  /// Whether neither section's candidates lead to the other while a candidate of one equals one of the other. Sides
  /// other than -1 and +1, or different support counts, throw kCodeBadArgument.
  bool CheckIfNupletsNeedPropagationForConnection(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                                                  int iSecondSide, ZIMTopRibPropagation iMode) override;
  /// Under long propagation, once per section: whether the ribbon already holds it between iStart and iEnd.
  bool JunctionReached(ZIMTopRibNuplet* iNew, int iStart, int iEnd) override;
  /// Whether iEnd, by its side -iDir, meets iNew by its side iDir: the core's continuity test, whose record is dropped.
  bool CheckReturnBack(ZIMTopRibNuplet* iEnd, int iDir, ZIMTopRibNuplet* iNew) override;

  // ---- Ends and closure --------------------------------------------------------------------------------------------

  /// Whether the end has ended: pointed, closed, given a smart ribbon end, snapped, or run onto a section that the
  /// ribbon already holds (iCheckKnown, or mode kCoarse). ioEnd may move.
  bool CheckIfEnded(int iDir, ZIMTopRibPropagation iMode, int& ioEnd, bool iCheckSnap, bool iCheckKnown) override;
  /// The core's closure, and with iExtended also under long propagation. True when the ribbon is closed.
  bool CheckIfClosed(ZIMTopRibPropagation iMode, bool iConnect, bool iExtended) override;
  /// Whether the ribbon closes; ioEnd follows its section, and a smart cross parting checks the end. iLongNeed, when
  /// given, is what NeedLongPropagation(iDir) answers in the present state, asked just before.
  bool CheckClosureAtEnd(int iDir, ZIMTopRibPropagation iMode, int& ioEnd, std::optional<bool> iLongNeed);
  /// The core's cut of a closed range stays public; the ribbon's own cut, without arguments, is private.
  using ZIMTopRib::CutIfClosed;
  /// The one run of out sections of a closed ribbon; false when it has none or several. With iGlobal a section is out
  /// by its global solution type, else when all its rolling supports are out.
  bool GetUniqueOutNupletForClosedRibbon(bool iGlobal, int& oFirst, int& oLast);
  /// Whether the section ends the ribbon in a point at iDir. Unless iVertexOnly, a pointed end cuts the ribbon there,
  /// merges the end vertices and may report an unexpected pointed blend (warning 6120, or its input error); with
  /// iVertexOnly nothing changes and only identical end vertices count.
  bool CheckIfPointedBlend(int iDir, int& ioIndex, bool iVertexOnly);

  // ---- Editing the list --------------------------------------------------------------------------------------------

  /// The exported parts follow the removal.
  bool RemoveNuplet(int iIndex, bool iResetType) override;
  void RemoveFrom(int& ioIndex, int iDir, bool iKeepAsExtra) override;
  /// Takes a collapsed track edge out of the faces already made on it, then the core's replacement.
  ZIMVertex* ReplaceEdgeByVertex(int iDir, int iIndex, int iSupport, bool iOnlyThisNuplet) override;
  /// Cuts a section at a parameter of a support's track. Faces already made follow (each cut in two, with journal
  /// type 24, and a piece left on neither part removed with type 26); a split inside a locally twisted geometry gives
  /// the part after it its own geometric section; the exported parts shift; both parts are to be tested for twist
  /// again. True when a section was inserted. No split line on a face: reported, false.
  bool Split(int iIndex, const ZIMCrvParam& iParam, int iSupport, int& oBefore, int& oAfter, bool iWithFaces,
             ZIMQRXJournalList* iJournal, bool iNewGeometry) override;
  /// The core's operation, in a slot of its own.
  virtual bool RemoveSelfIntersecting(int iNbRanges, const int* iDirs, int* ioRanges, bool iCheckOutside);
  /// The core's isolation, then the untwist object is deleted.
  void Isolate(bool iWiresOnly) override;
  /// The core's, then, for an edge that nothing holds, the sections and supports confused with it.
  void NupletsUsingCell(ZIMCell* iCell, ZIMRawCollint& ioIndices, ZIMRawCollint& ioSupports) override;
  /// The end vertices of the edges of the edge chain, each once.
  void GetNonExtrapolableVertices(ZIMListPtrZIMVertex& oVertices) override;

  // ---- Export ------------------------------------------------------------------------------------------------------

  /// Exports, at each end, the sections not yet exported into iShell: each end first reshaped by its smart ribbon end,
  /// twisted parts split off and given to the untwist object, pieces to be filled exported by fill, and every other
  /// piece of one geometric section turned into faces of orientation iOrientation whose transversal edges consecutive
  /// pieces share. Records the exported part, so that a later call makes only the new faces. The journal and the shell
  /// are the caller's. A missing geometric section or connect piece is reported, and the unfinished faces are taken
  /// out of the shell before the ribbon internal error is thrown; a missing fill function or a failed fill export
  /// throws kCodeBadArgument. A null fill function takes the one of the fillet options.
  void ExportSkinBlend(ZIMShell* iShell, ZIMQRXJournalList* iJournal, short iOrientation, bool iTrimToInside,
                       ZIMTopRibPropagation iPropagation, ZIMFillFunction iFillFunction);

  /// Moves the end of iDir over the sections beyond it that the stop rules let in, replaces a twisted end, trims the
  /// end to the inside, merges a pointed end and removes self-intersections; answers whether the run [ioFirst,
  /// ioLast] left to export is not empty. ioFirst is written for -1, ioLast for +1, both with iBothEnds; oBound is the
  /// recorded export boundary that bounds the run with iBothEnds, else 0. With iForExport the exported part of iDir is
  /// emptied first. A direction other than -1 and +1, or a recursion deeper than the list, throws kCodeBadArgument.
  bool PartToExport(int iDir, int& ioFirst, int& ioLast, int& oBound, bool iBothEnds, bool iForExport,
                    bool iRemoveSelfIntersections, int iDepth, bool iTrimToInside, ZIMTopRibPropagation iPropagation,
                    bool iCoarseUntilInside);
  using ZIMTopRib::PartToExport;
  /// Locks the sections of the range and records it as exported, for one end or, before any export, for both.
  void UpdateExportedPart(int iDir, int iFirst, int iLast);
  using ZIMTopRib::UpdateExportedPart;
  /// Whether every rolling support that the section leaves across a border stops at once on a face of the same kind.
  /// iCandidates null: all of the section's candidates are looked at.
  bool IsSynchronousStop(ZIMBlendNuplet* iNuplet, int iDir, ZIMTopRibSupCand* iCandidates);
  /// Moves both ends out to the last sections that are out on their rolling supports, around the best section in.
  void ExtendRibbonUntilLastOutOutNupletInBothDirection();

  /// Cuts the sections of the range at the limits of the twisted zones of their geometric sections, and marks each
  /// section in or out of a zone; ioLast grows with each section inserted.
  void SplitTwists(int& ioFirst, int& ioLast);
  /// Forwarded to the untwist object, if there is one.
  void RemoveFailedUntwistAtEnd(int iDir, int iIndex, ZIMQRXJournalList* iJournal);

  // ---- Sides and skin ----------------------------------------------------------------------------------------------

  /// The support that GetSideToKeep reads as the left one of the first blend surface, the side of the ribbon as a
  /// whole.
  static constexpr int kFirstSurfaceLeftSupport = 0;
  /// The side of a support that the blend keeps, +1 or -1; 2 when it keeps none (a guide, or no face found). Support
  /// kFirstSurfaceLeftSupport is the left one of the first blend surface. A side of 0 throws kCodeBadArgument.
  short GetSideToKeep(int iSupport);
  /// +1 when the ribbon runs along its edge chain, -1 against it, 0 without chain. Rolling supports of different
  /// orientations throw kCodeBadArgument.
  short GetOriVsSA();
  /// Asked of the initialisation; false, reported, without one.
  virtual bool ShouldBeInvertedForSewing();
  /// Appends the wires made from the cuttings of each support domain, once per domain.
  void CreateWiresWithCuttings(ZIMListPtrZIMDomain& ioWires);
  /// Appends a wire of the transversal edge at each end of the part in, start first.
  void CreateWiresWithTransEdges(ZIMListPtrZIMDomain& ioWires);
  /// Removes, with the journal, the faces that the section records on one blend surface (0: all) and that no other
  /// section records, and clears the section's records.
  void RemoveFaces(int iIndex, ZIMQRXJournalList* iJournal, int iSurface);
  /// Appends the objects whose last images SetTrackEdgesSharpness asks for; an error stops the gathering.
  void AppendSharpnessQuestions(std::vector<ZIMGeometry*>& ioObjects) const;
  /// Sets the smoothness of the track edges after sewing; errors of the platform are flushed.
  void SetTrackEdgesSharpness(const ZIMQRXJournalLasts& iLasts);

  // ---- Transversal edges -------------------------------------------------------------------------------------------

  /// Gives the transversal edge shared by the face of section iNuplet at iSide and that of section iNeighbour at
  /// iNeighbourSide, between supports iSupportA and iSupportB, a curve on both blend surfaces. False when it had no
  /// gap, or no hermetic edge could be made. Unpairable vertices, or a curve that is not merged, throw
  /// kCodeBadArgument.
  bool HermetiseTransversalEdge(ZIMGeoFactory* iFactory, int iNeighbour, int iNeighbourSide, int iNuplet, int iSide,
                                int iSupportA, int iSupportB, ZIMEdge* iEdge);
  /// Traces the gap and angle defects of a transversal or support edge: with the edge checker when iSurfaces is null,
  /// else measured on the two surfaces. Tolerances default to the resolution. Changes nothing.
  void AnalyseTransversalEdge(ZIMEdge* iEdge, bool iWithAngle, const std::array<ZIMSurface*, 2>* iSurfaces,
                              std::optional<double> iGapTol, std::optional<double> iAngleTol) const;
  /// Journals, with type 21, the transversal edges at both ends of an open ribbon from their faces, and appends them.
  void RecordCreatedTransversalEdges(ZIMQRXJournalList* ioJournal, ZIMListPtrZIMEdge& ioEdges);
  /// Appends every transversal edge that has a face, each once.
  void GetTransversalEdges(ZIMListPtrZIMEdge& ioEdges);

  // ---- Twists ------------------------------------------------------------------------------------------------------

  /// Whether the ribbon has an untwist object, that is, a registered twisted zone.
  bool IsTwisted() const { return _UnTwist != nullptr; }
  /// The same, or some section of the effective part reports a twist.
  bool CheckIfTwisted();
  /// Whether the section after iIndex towards iDir (round a closed ribbon) lies in a registered zone, with its kind.
  /// With a support, sections without track on it are passed over.
  bool IsNextTwisted(int iDir, int iIndex, int* oKind, int iSupport);
  /// Whether every section of the exported part was tested for twist; true when nothing is exported.
  bool IsTwistChecked();
  /// Appends the tracks of the twisted zones, or of the twisted sections without untwist object.
  void CreateTwistedTrack(ZIMListPtrZIMDomain& ioTracks);
  /// Each section of the effective part marks itself twisted when its faces are among those found twisted.
  void MarkTwistedNuplet(ZIMListPtrZIMFace& iFaces, ZIMListPtrZIMFace& iFaces2);
  bool IsUntwistFillFunctionUsed() const { return _UntwistFillFunctionUsed; }
  /// Repairs the twisted zones on the shell; true when there was nothing to repair or the repair succeeded. False,
  /// reported, without fillet options.
  bool UnTwist(ZIMShell* iShell, ZIMQRXJournalList* iJournal, ZIMRlmBlend* iRlmBlend, ZIMRawCollPV* oResult);
  /// The input error that explains a twisted or failed end of the connect; nothing when the codes explain nothing.
  /// Diagnoses of the failed ends are appended. Null inputs are reported.
  std::optional<ZIMTopOpInError> GetConnectedError(ZIMListPtrZIMQRXDiagnosis& ioDiagnoses, ZIMShell* iShell,
                                                   ZIMGeoFactory* iFactory, ZIMQRXJournalList* iJournal);

  // ---- Redundancy with another ribbon ------------------------------------------------------------------------------

  /// Marks the sections in that the other ribbon holds, on both ribbons; true when there is one.
  bool IsPartiallyRedundantWith(ZIMBlendRib* iOther);
  /// Whether every section in has a redundant partner; false without a section in that matches the specification.
  bool IsEntirelyRedundant();
  /// Whether no section in has a redundant partner; true without a section in that matches the specification.
  bool NoRedundancy();
  /// Clears the marks towards the other ribbon on this one only.
  void CleanPartialRedundancy(ZIMBlendRib* iOther);
  /// The sections redundant with the other take their partners' specification matching, which may spread.
  void UpdateSpecmatchingInfoFromRedundantRib(ZIMBlendRib* iOther);

  // ---- Specification matching --------------------------------------------------------------------------------------

  /// Spreads the matching of the section beyond iIndex (round a closed ribbon) back over the sections in from iIndex.
  void UpdateSpecMatchingStatus(int iIndex, int iDir);
  void ShowTrackWithIsotopoMatching();
  /// After iOther absorbed sections of this one: each section not matching takes the edge chain of its partner.
  /// Conflicting or missing chains throw kCodeBadArgument.
  void UpdateOriginalSA(ZIMBlendRib* iOther);
  /// The outermost section in towards iDir on the support (null: on all), going past sections that do not match only
  /// while they are in; 0 for none.
  int GetLastInConsideringSpecMatching(int iDir, int* iSupport);

  // ---- Limiting elements -------------------------------------------------------------------------------------------

  /// The places where the sections stop or start being twisted; counted once.
  int GetNumberOfLimitingElements();
  /// The body across the ribbon at iDistance along the track wire of support 2 from element iIndex (from 1), with
  /// its orientation; null and kNoOrientation when it cannot be placed or contradicts a manual element. oValues, when
  /// given, holds six values: the point, then, for the last element, the lengths of the wires of supports 1 to 3. A bad
  /// index or a negative distance throws "TopOpInDraftAutomaticLimiting_ERR_6176".
  void GetLimitingElement(int iIndex, double iDistance, ZIMBody*& oElement, short& oOrientation,
                          ZIMQRXJournalList* iJournal, ZIMListPtrZIMBody* iManualElements,
                          ZIMRawCollint* iManualOrientations, double* oValues);
  /// Places the manual elements on the current wire.
  void GetMLELocation(ZIMListPtrZIMBody* iManualElements, ZIMRawCollint* iManualOrientations);
  /// Whether an automatic element at the section agrees with the manual ones around it.
  bool CheckALEValidity(int iIndex, const ZIMCrvParam& iParam, short iOrientation);

  // ---- Sections under a relimitation ribbon ------------------------------------------------------------------------

  /// The blend sections that section iIndex of the relimitation ribbon lies on, and their support.
  void GetRelimitedNuplets(ZIMRlmRib* iRlmRib, int iIndex, int& oSupport, ZIMListPtrZIMTopRibNuplet& ioNuplets);
  /// The first blend section that records the relimitation ribbon and holds its section iIndex; null for none.
  ZIMBlendNuplet* GetNupletFromRelimitation(ZIMRlmRib* iRlmRib, int iIndex, int& oSupport);
  /// The edge chain that the relimitation ribbon comes from, else the macro tool's.
  ZIMEdgeRibbon* GetSA(ZIMRlmRib* iRlmRib);
  /// Whether the relimited section at that end degenerates to a point.
  bool PointingDegeneratedNuplet(ZIMRlmRib* iRlmRib, int iDir);

  // ---- Relimitation ribbons along the borders ----------------------------------------------------------------------

  /// Lays the relimitation sections of the exported part along each border of each blend surface, in ribbons of
  /// iBlendRlm that it starts, extends, interrupts and connects, and decides which of their ends must propagate.
  /// iRlmMacroTools holds the relimitation macro tool of each support, from 1; a missing one throws the ribbon
  /// internal error. A keep-edge end that cannot be relimited throws "TopOpInKeepEdgeSpecificRelim_6111".
  void GetNupletOfRlm(ZIMBlendRlm* iBlendRlm, const ZIMList<ZIMRlmMacroTool*>& iRlmMacroTools,
                      int iDirWithoutActivation, bool iSpecMatching);
  /// Joins the relimitation ribbons at the ends of a closed ribbon and at partly exported ends.
  void CheckIfRlmRibsAreClosed(ZIMBlendRlm* iBlendRlm);
  /// Lays no relimitation ribbon along the guide of a tritangent ribbon whose ends all leave by a free border.
  void UpdateMToolRelimTypeForSupports(ZIMBody* iBody);
  /// The distinct relimitation ribbons recorded on the sections for that support and surface.
  void GetRlmRibs(int iSupport, int iSurface, ZIMListPtrZIMTopRib& oRibs);

  /// Which of the ribbons, each at its end in iDirs, ends first along this ribbon in the sense iSense; 0 when they run
  /// opposite ways or nothing tells them apart.
  int GetSmallestRlmRib(const ZIMRawCollint& iDirs, const ZIMListPtrZIMRlmRib& iRibs, int iSense) override;
  /// Whether the two ends lie on blend sections in order, or on one geometric section.
  bool HasCompatibleBlendSupport(ZIMTopRib* iFirst, int iFirstDir, ZIMTopRib* iSecond, int iSecondDir) override;
  /// Which of exactly two relimitation ribbons on one skin surface propagated less far: 1 or 2, 0 when undecided.
  /// Lists of another size throw "TopOpIntInvalidInput".
  int GetSmallestPropagatedRlmRib(const ZIMRawCollint& iDirs, const ZIMListPtrZIMRlmRib& iRibs);
  /// The sections that recorded iOld over the range of iNew record iNew.
  void UpdateWithReplacedRlmRib(ZIMRlmRib* iOld, ZIMRlmRib* iNew) override;
  /// Forgets the relimitation ribbon on every section.
  void CleanBeforeDeletion(ZIMTopRib* iRelimitation) override;

  // ---- End contacts, for the relimitation --------------------------------------------------------------------------

  /// The contacts of the end sections (the last ones in, or with iWholeRibbon the effective ends) on each support
  /// that they are not out on, and of a confused section beyond; with their section, side and, when asked, support.
  /// A platform error on the way is traced and thrown on; the contacts already made stay the caller's.
  void GetBlendRibContacts(ZIMSupContactList& ioContacts, ZIMRawCollint& ioIndices, ZIMRawCollint& ioSides,
                           bool iWholeRibbon, ZIMRawCollint* ioSupports);
  /// The same at both ends of every run in on each rolling support.
  void GetAllBlendRibContacts(ZIMSupContactList& ioContacts, ZIMRawCollint& ioIndices, ZIMRawCollint& ioSides,
                              bool iWholeRibbon, ZIMRawCollint* ioSupports);
  /// Those contacts whose link edge is sharp, with the sharpness value of each.
  void GetBlendRibContactsOnSharpEdge(ZIMSupContactList& ioContacts, ZIMRawCollint& ioIndices, ZIMRawCollint& ioSides,
                                      ZIMRawCollint& ioSharpnessValues);
  /// The contacts of the free ends of the relimitation ribbons along one border, with their skin faces; the optional
  /// lists get the free ribbons and ends, the ribbons and ends of the contacts and end marks (1: start, 2: end).
  void GetEndContacts(int iSupport, ZIMSupContactList& ioContacts, ZIMListPtrZIMFace& ioFaces,
                      ZIMListPtrZIMRlmRib* ioFreeRibs, ZIMRawCollint* ioFreeDirs, ZIMListPtrZIMRlmRib* ioEndRibs,
                      ZIMRawCollint* ioEndDirs, ZIMRawCollint* ioEndMarks);
  /// The same for a closed ribbon whose rolling supports leave the domain in one zone; the ribbons found leave the
  /// free lists. With iStrict, anything but four paired ends is refused, and its contacts deleted.
  bool GetEndContactsForClosedRibbon(ZIMSupContactList& ioContacts, ZIMListPtrZIMFace& ioFaces,
                                     ZIMRawCollint& ioEndMarks, ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs,
                                     ZIMListPtrZIMRlmRib& ioFreeRibs, ZIMRawCollint& ioFreeDirs, bool iStrict);
  /// Whether the cell is a transversal edge of the last exported section at iDir, or a vertex of one; oAllOut says
  /// whether that section is out on all its rolling supports, and oNuplet receives it. Nothing exported there throws
  /// kCodeBadSectionIndex.
  bool IsOnFreeEnd(int iDir, ZIMCell* iCell, bool& oAllOut, ZIMBlendNuplet** oNuplet = nullptr);
  /// Whether a rolling support would find a new support beyond the end, or beyond the free end that holds iCell. The
  /// candidates read are unlocked.
  bool CanExtrapolate(int iDir, ZIMCell* iCell = nullptr);
  /// Whether the blend faces curve more than the support faces across every rolling track edge; those that do not
  /// are appended to oEdges, each once.
  bool CheckCurvatureAlongTracks(ZIMListPtrZIMEdge* oEdges = nullptr);

  // ---- Analyses of a failed fillet ---------------------------------------------------------------------------------

  /// Each explains the stopping contacts that are not yet done (ioDone 1), and marks those it explains: bodies of the
  /// sections concerned, and bodies of the faulty topology. The first three answer whether a section body exists.
  bool AnalysisForSmallFaces(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                             const ZIMRawCollint& iSides, ZIMRawCollint& ioDone, ZIMListPtrZIMBody& ioSectionBodies,
                             ZIMListPtrZIMBody& ioCauseBodies);
  bool AnalysisForPointedBlends(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                const ZIMRawCollint& iSides, ZIMRawCollint& ioDone, ZIMListPtrZIMBody& ioSectionBodies,
                                ZIMListPtrZIMBody& ioCauseBodies);
  bool AnalysisForSmoothSharpEdges(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                   const ZIMRawCollint& iSides, ZIMRawCollint& ioDone,
                                   ZIMListPtrZIMBody& ioSectionBodies, ZIMListPtrZIMBody& ioCauseBodies);
  bool AnalysisForSnapping(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                           const ZIMRawCollint& iSides, ZIMRawCollint& ioDone, ZIMListPtrZIMBody& ioSectionBodies,
                           ZIMListPtrZIMBody& ioCauseBodies);
  bool AnalysisForStoppedBySingularity(const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                       const ZIMRawCollint& iSides, ZIMRawCollint& ioDone,
                                       ZIMListPtrZIMBody& ioSectionBodies);

 protected:
  // ---- Steps of the state machine of an end ------------------------------------------------------------------------

  int StepNormal(int iDir, ZIMTopRibPropagation iMode);
  int StepTryComplete(int iDir, ZIMTopRibPropagation iMode);
  /// Both move on to propagation out across the support.
  int StepCompleted(int iDir, ZIMTopRibPropagation iMode);
  int StepNextIncluded(int iDir, ZIMTopRibPropagation iMode);
  int StepOutPropag(int iDir, ZIMTopRibPropagation iMode);
  /// Takes in the section beyond the end when it continues the ribbon (unless iSkipInside), else runs the core's step,
  /// once more under long propagation.
  int GetNewNupletsPropag(int iDir, ZIMTopRibPropagation iMode, bool iSkipInside);
  /// Completes the support that ran out at the end; the answer is the new end, 0 when nothing was kept.
  int GetNewNupletsCompletion(int iDir, ZIMTopRibPropagation iMode, bool* oCompleted, int* oSupport, bool* oTried,
                              bool iKeepEnd);
  /// Whether a section beyond the end comes back on the support; oSwitch when the end meets it.
  bool ShouldSwitchToInOutPropagation(int iDir, ZIMTopRibPropagation iMode, bool iCompleted, int iSupport,
                                      bool& oSwitch);

  // ---- What the core asks of a family ------------------------------------------------------------------------------

  /// The core's bumpers, each covered as the initialisation says.
  int ComputeBumpers(int iSupport, ZIMCell* iCell, std::array<ZIMCell*, 2>& oBumpers, std::array<int, 2>& oOrientations,
                     std::array<int, 2>& oCovered) override;
  /// When the core found nothing, and the family looks further: the first section of the list accepted under long
  /// propagation. A section found that reaches the ribbon itself is dropped.
  void CheckNupletForInsertion(ZIMTopRibPropagation iMode, ZIMTopRibNuplet& iReference,
                               ZIMListPtrZIMTopRibNuplet& iList, int iEndIndex, int iDir, int& oInsertIndex,
                               int& oSectionIndex, ZIMJointRecord& ioRecord) override;
  /// The core's test from a level on; false before it.
  bool CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation iMode, ZIMListPtrZIMTopRibNuplet& iList, int iPosition,
                                       int iInsertIndex, int iDir) override;
  /// Whether a keep edge met on the support has the convexity opposite to that of the edge chain; true when nothing
  /// tells. An edge that is not a keep edge answers false.
  virtual bool CheckKeepEdgeConvexity(ZIMEdge* iEdge, int iSupport, ZIMCell* iFace);

 private:
  /// An inclusive range of section indices; empty when first > last.
  struct IndexRange {
    int first = 0;
    int last = -1;
    bool IsEmpty() const { return first > last; }
    /// What is left of it once the sections after iIndex go.
    void CutAfter(int iIndex);
    /// What is left of it once the sections before iIndex go and the others are renumbered from 1.
    void CutBefore(int iIndex);
  };
  /// Sections, which insertions do not move; null when unknown.
  struct SectionRange {
    ZIMTopRibNuplet* first = nullptr;
    ZIMTopRibNuplet* last = nullptr;
  };
  /// Where the sections stop (side -1) or start (+1) being twisted.
  struct LimitingElement {
    int index = 0;
    int side = 0;
  };
  /// A limiting element that the user placed, on the track wire of support 2; side -1, 0 or +1.
  struct ManualLimitingElement {
    int index = 0;
    ZIMCrvParam param;
    int side = 0;
  };

  // The workers of the long operations, in the files of their topics.
  class SkinExport;
  class FaceCreation;
  class RelimitationLaying;
  class ExportWalk;
  class Splitting;
  class TwistSplitting;
  class Running;

  // Pointed ends
  /// Whether a section beyond iIndex towards iDir, still inside on its rolling supports, ends in a point itself.
  bool IsPointedBeyond(int iDir, int iIndex);
  /// Merges the end vertices of a pointed end into that of the first rolling support, then reports the point when
  /// nothing foresaw it.
  void MergePointedVertices(int iDir, ZIMBlendNuplet* iSection);
  /// A pointed end that no exit contact foresees is warning 6120, or its input error for a law whose pointed ends are
  /// errors without edge chain.
  void ReportUnexpectedPoint(int iDir, ZIMBlendNuplet* iSection, ZIMVertex* iKept,
                             const std::vector<ZIMVertex*>& iMerged);

  // Stops
  /// Without a section in: whether the end towards iDir lies on a free border on every rolling support, or on a sharp
  /// border without new candidates on every one, or the ribbon has no supports. oFirst gets the border tests of the
  /// first rolling support. Null, after a report to the null hook, without a macro tool or an end section.
  std::optional<bool> IsEndOnBordersOfAllRollingSupports(int iDir, EndBorderTests& oFirst);
  /// CheckIfEnded, told by a caller that has just asked NeedLongPropagation(iDir) what it answered (iLongNeed, or
  /// nothing). The closure test takes that answer in place of asking again while nothing has run before it that may
  /// move the ribbon, its sections or their candidates; it asks again otherwise.
  bool CheckIfEndedWithLongNeed(int iDir, ZIMTopRibPropagation iMode, int& ioEnd, bool iCheckSnap, bool iCheckKnown,
                                std::optional<bool> iLongNeed);
  /// Whether the end, or a section of the confused run beyond it, ends in a point; ioEnd follows the sections that
  /// the check moves. A false answer has changed nothing.
  bool EndsInPoint(int iDir, int& ioEnd);
  /// Towards the start, a section behind the end that carries the start's supports may close the ribbon there.
  /// Returns whether it tried to join one (only then may anything have moved).
  bool CloseOnEarlierSection(ZIMTopRibPropagation iMode);
  /// Whether a section from the end through its confused run is snapped; ioEnd may move onto it.
  bool IsSnappedEnd(int iDir, int& ioEnd);
  /// A section beyond the end that the ribbon already holds ends it (ioEnded), its candidates locked below a level.
  /// False, reported, when the end's candidates are missing.
  bool StopsAtKnownSection(int iDir, ZIMTopRibPropagation iMode, int iEnd, bool& ioEnded);

  // Ends and closure
  /// Cuts the ribbon where its shared geometry closes, and marks the skin to be simplified.
  void CutIfClosed();
  /// The closure search of CheckIfClosed under long propagation, made while nothing has decided: each section from the
  /// far end of the confused run behind the start up to the start is offered to the end in turn, and the first that
  /// joins it closes the ribbon (connected there when iConnect); else the closure is ruled out. iEndSupports and
  /// iStartSupports are the supports that the end and the start take out of their cells.
  void JoinEndsUnderLongPropagation(ZIMTopRibPropagation iMode, bool iConnect, const ZIMRawCollint& iEndSupports,
                                    const ZIMRawCollint& iStartSupports);

  // Candidates
 public:
  /// True when the ribbon must not stop at the face: the supports meet smoothly there, or curvature forbids. The
  /// ribbon-end strategies and the untwisting ask it too.
  bool CannotBeStopped(ZIMTopRibSupport* iSupport, ZIMSupContact& iContact, int iSupportIndex, ZIMFace* iFace,
                       int iSide);

 private:
  /// The platform's test, with the ribbon's configuration.
  bool CurvaturePermitsRelimitation(double iFirst, double iSecond, ZIMGeoFactory* iFactory);

  // Export
  /// Turns sections iStart to iEnd, of one geometric section and one parameter range on its reference support, into
  /// one face per blend surface, each recorded on the sections and journaled from its supports with type 21.
  /// ioNeighbours are the sections across the transversal edges (0: none), at the sides iNeighbourSides; ioTransEdges
  /// the transversal edges to reuse, then those made. iForceNewTransEdges discards only the edges passed in: the
  /// neighbour's edge is still taken, so that consecutive faces share it. Extra sections may be taken at an end lying
  /// in a twisted zone, which then gets no neighbour. A missing vertex, section or track is reported, the unfinished
  /// face taken out of the shell and the ribbon internal error thrown.
  void CreateFaces(ZIMShell* iShell, ZIMBlendGeoNuplet* iGeoNuplet, const ZIMCrvParam& iStartParam,
                   const ZIMCrvParam& iEndParam, int iRefSupport, int iStart, int iEnd,
                   std::array<int, 2>& ioNeighbours, const std::array<int, 2>& iNeighbourSides,
                   std::array<ZIMEdge*, 2>& ioTransEdges, bool iForceNewTransEdges, ZIMQRXJournalList* iJournal,
                   short iOrientation);
  /// Marks, for the ribbon healing, the vertex, the creation body and the support face at the link edge; true when a
  /// face was marked.
  bool AddHealingAttribute(ZIMTopRibNuplet* iNuplet, int iSide, int iSupport, ZIMQRXJournalList* iJournal,
                           ZIMVertex* iVertex);

  // Hermetisation of a face being made
  /// Widens [ioStart, ioEnd] on the reference track to the hermetisation parameters of both ends.
  void InitForHermetisation(const ZIMRibHermetisationEnd& iStart, const ZIMRibHermetisationEnd& iEnd, int iSupportA,
                            int iSupportB, int iRefSupport, ZIMBlendGeoNuplet* iGeoNuplet, ZIMBlendNuplet* iStartNuplet,
                            ZIMBlendNuplet* iEndNuplet, ZIMCrvParam& ioStart, ZIMCrvParam& ioEnd);
  /// Moves the end vertices of the support tracks onto the hermetisation parameters and places the four corners:
  /// (start, A), (start, B), (end, A), (end, B). False when a corner cannot be placed.
  bool UpdateAfterHermetisation(ZIMGeoFactory* iFactory, const ZIMRibHermetisationEnd& iStart,
                                const ZIMRibHermetisationEnd& iEnd, int iSupportA, int iSupportB,
                                ZIMBlendNuplet* iStartNuplet, ZIMBlendNuplet* iEndNuplet,
                                const std::array<ZIMPCurve*, 4>& iBoundary, std::array<ZIMSurParam, 4>& oCorners);
  bool UpdateAfterHermetisationNew(ZIMGeoFactory* iFactory, const ZIMRibHermetisationEnd& iStart,
                                   const ZIMRibHermetisationEnd& iEnd, int iSupportA, int iSupportB,
                                   ZIMBlendNuplet* iStartNuplet, ZIMBlendNuplet* iEndNuplet,
                                   const std::array<ZIMPCurve*, 4>& iBoundary, std::array<ZIMSurParam, 4>& oCorners);
  /// The straight line between the corners of a hermetised end (0 start, 1 end), reversed unless iOrder is 0; null
  /// otherwise. Its limits go to ioLimits[1] or [3].
  void GetTransEdgeHermetisation(ZIMGeoFactory* iFactory, ZIMSurface* iSurface,
                                 const std::array<ZIMSurParam, 4>& iCorners, int iEnd,
                                 const std::array<bool, 2>& iHermetised, int iOrder, ZIMPLine*& oLine,
                                 std::array<ZIMCrvLimits, 4>& ioLimits);

  // Relimitation
  void ActivateRelimitationIfNecessary(ZIMRlmRib* iRlmRib, int& ioDir, int iEnd, ZIMBlendNuplet* iNuplet, int iSupport,
                                       int iSide, const std::array<int, 2>& iBorders, int iNbCheck, bool iInMatchingRun,
                                       std::array<ZIMRlmRib*, 4>& ioPointedSlots, bool iSpecMatching,
                                       std::array<bool, 2>& oEndFlags, int iPos);
  /// Throws "TopOpInKeepEdgeSpecificRelim_6111" for a keep-edge end, concave and not pointed.
  void CheckRibbonForImpossibleKeepEdgeRelimitation();
  /// Marks the section pointed where the end of iFirst meets the start of iSecond.
  void SetPointedBecauseOfRlmRibs(ZIMBlendNuplet* iNuplet, ZIMRlmRib* iFirst, ZIMRlmRib* iSecond);
  bool GetEndContactsOnSupportInDirection(int iStart, int iSupport, int iNbSurfaces, int iDir,
                                          ZIMSupContactList& ioContacts, ZIMListPtrZIMFace& ioFaces,
                                          ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs);

  // Twists and specification matching
  /// Registers a twisted zone, creating the untwist object on the first.
  void SetTwistedPart(int iFirst, int iLast, int iKind);
  /// Has the initialisation update the iso-topological marks from the ribbon.
  void UpdateSpecMatchingStatus();

  // ---- State -------------------------------------------------------------------------------------------------------

  bool _ExtrapolInProgress = false;
  /// Not the core's exported sections: the indices exported at each end.
  ZIMPerEnd<IndexRange> _ExportedPart;
  bool _ToBeSimplified = false;
  ZIMTopRibPropagation _PropagationMode;
  ZIMPerEnd<SectionRange> _PartToCheck;
  /// A cache, checked against the list before each use.
  ZIMTopRibNuplet* _NupletIn = nullptr;
  ZIMBody::ZIMPropagationTypePr3 _PropagationType;
  bool _SkinMode = false;
  ZIMPerEnd<ZIMTopRibPropagationStatus> _PropagationStatus;
  std::unique_ptr<ZIMTopRibUnTwist> _UnTwist;
  /// The shell of the last export; not owned.
  ZIMShell* _Skin = nullptr;
  /// Bit 1: a stopping face was met at -1; bit 2: at +1.
  unsigned _StoppingFaceDirections = 0;
  bool _UntwistFillFunctionUsed = false;
  ZIMPerEnd<std::unique_ptr<ZIMSmartRibEnd>> _SmartRibEnd;
  /// The state of the infinite-loop guard of each end, kept between runs.
  ZIMPerEnd<LoopPattern> _LoopGuard;

  /// -1 until counted.
  int _NbLimitingElements = -1;
  std::vector<LimitingElement> _LimitingElements;
  ZIMRawCollint _NotALECandidates;
  std::vector<ManualLimitingElement> _ManualLimitingElements;
  bool _MLELocationDone = false;

  bool _InitWithShiftedTracks = false;
  bool _IsoTopoNeeded = false;
  bool _AdjacentModeOfInit = false;
  ZIMPerEnd<bool> _LongPropagation;
};
