#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>

#include "base/ZIMList.h"
#include "frame/ZIMSupContact.h"
#include "frame/ZIMTopRibObject.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/propagation/border_verdicts.h"
#include "ribbon/propagation/propagation_types.h"
#include "topology/topology_types.h"

ZIM_DECLARE_LIST(ZIMRlmRib);

class WireUtilities;
class ZIMBlendRib;
class ZIMQRXFormol;
class ZIMRibContact;
class ZIMRlmRib;
class ZIMSewingCompl;
struct ZIMTopDbgAttribut;

/// A ribbon: a chain of sections, grown from an initial one in both directions until it ends or closes.
///
///     position   1   2 | 3   4   5   6 | 7
///                      ^ start     end ^
///
/// The stretch from the start to the end is the *effective part*, the ribbon in use. The sections outside it were
/// computed along with the others, and wait for a later step to take them in. Start and end are 0 while there is
/// no effective part.
///
/// One *step* asks the end section for the supports that could come next, has the family's tool compute sections on
/// each combination of them, and inserts the branch that continues the ribbon. The other branches are kept as the
/// *last solutions* of that direction. A family of operators (fillet, relimitation, draft, parallel) derives its
/// ribbon from this class and steers the steps through the virtual operations.
///
/// Throughout: an index is a position in the whole list, from 1, and one outside it is the internal error
/// kCodeBadSectionIndex; supports are numbered from 1; a direction, or a side of a section, is -1 (towards the start)
/// or +1 (towards the end). The ribbon owns its sections. Its macro tool must outlive it.
class ZIMTopRib : public ZIMTopRibObject {
 public:
  /// Which member of a ZIMRibStart is read.
  enum class RibArgType { kCells = 0, kSupports = 1 };

  ZIMTopRib();
  ZIMTopRib(const ZIMTopRib&) = delete;
  ZIMTopRib& operator=(const ZIMTopRib&) = delete;
  ~ZIMTopRib() override;

  // ---- Family ------------------------------------------------------------------------------------------------------

  /// The macro tool also becomes the ribbon's master. The getters report a missing one, and answer null.
  virtual void SetMacroTool(ZIMTopRibMacroTool* iMacroTool);
  ZIMTopRibMacroTool* GetMacroTool() const {
    ZIM_RETURN_IF_NULL(_MacroTool, nullptr);
    return _MacroTool;
  }
  /// Read inline: the ribbon's tests ask it at most of their steps.
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const {
    ZIM_RETURN_IF_NULL(_MacroTool, nullptr);
    return _MacroTool->GetSoftwareConfiguration();
  }
  ZIMBody* GetCreationBody() const;
  ZIMGeoFactory* GetFactory() const;

  /// The ribbon as one of these families, or null: what a dynamic_cast answers, read from the ribbon itself.
  virtual ZIMBlendRib* GetAsBlendRib() { return nullptr; }
  virtual ZIMRlmRib* GetAsRlmRib() { return nullptr; }

  // ---- Sections and effective part ---------------------------------------------------------------------------------

  int GetSize() const { return _Nuplets.Size(); }
  ZIMListPtrZIMTopRibNuplet& GetNupletList() { return _Nuplets; }
  const ZIMListPtrZIMTopRibNuplet& GetNupletList() const { return _Nuplets; }
  bool HasIndex(int iIndex) const { return iIndex >= 1 && iIndex <= GetSize(); }

  /// Never null.
  ZIMTopRibNuplet* GetNuplet(int iIndex) const {
    if (!HasIndex(iIndex) || !_Nuplets[iIndex]) [[unlikely]]
      ThrowInternalError(kCodeBadSectionIndex);
    return _Nuplets[iIndex];
  }
  /// 0 for a section that is not in the list.
  int GetNupletIndex(ZIMTopRibNuplet* iNuplet) const { return _Nuplets.Locate(iNuplet); }

  int GetStartOfRib() const { return _StartOfRib; }
  int GetEndOfRib() const { return _EndOfRib; }
  int GetEndNupletIndex(int iDir) const { return iDir == kForward ? _EndOfRib : _StartOfRib; }
  bool IsInEffectivePart(int iIndex) const { return iIndex >= _StartOfRib && iIndex <= _EndOfRib; }
  virtual int GetEffectiveNumberOfNuplets();

  /// Moving an end makes the closure undecided. SetEndOfRib moves the start for any direction but +1.
  void SetStartOfRib(int iIndex);
  void SetEndOfRib(int iIndex, int iDir);

  /// The section at the effective end in a direction. Without one, the first raises and the second answers null.
  ZIMTopRibNuplet* GetEndNuplet(int iDir, int* oIndex = nullptr) const;
  ZIMTopRibNuplet* GetLastNupletInList(int iDir, int* oIndex = nullptr) const;

  /// The neighbour of a section, round the joint of a closed ribbon; 0 when it has none.
  int GetAdjacentNupletIndex(int iDir, int iIndex, bool iEffectiveOnly) const;

  ZIMRibClosure GetType() const { return _Type; }
  void SetType(ZIMRibClosure iType) { _Type = iType; }
  bool IsClosed() const { return _Type == ZIMRibClosure::kClosed; }

  // ---- Adding sections ---------------------------------------------------------------------------------------------

  /// Fills an empty ribbon, which takes the sections over, reversed for direction -1. iFirst and iLast are the
  /// positions in iList of the effective part.
  virtual void SetList(const ZIMListPtrZIMTopRibNuplet& iList, int iFirst, int iLast, int iDir);

  /// Takes over the sections ioFirst to ioLast (in either order) of ioList, whose slots are cleared, and joins them on
  /// beyond ioIndex, in place of whatever lay there. With kInsideRibbon they go after ioIndex and replace nothing;
  /// iRecordAfter then describes the second joint. Answers the index of the new section next to ioIndex, or 0 with the
  /// ribbon unchanged. iFlag is for the families.
  virtual int InsertAt(int& ioIndex, int iDir, ZIMJointRecord iRecord, ZIMListPtrZIMTopRibNuplet& ioList, int& ioFirst,
                       int& ioLast, bool iFlag, ZIMJointRecord iRecordAfter);

  /// Moves all sections onto one end of another ribbon, with the directions left to propagate.
  bool TransferNupletsTo(int iDir, ZIMTopRib* ioOther);

  /// A copy of the ribbon, or of the sections iFirst to iLast. Null unless the family can make one.
  virtual std::unique_ptr<ZIMTopRib> CloneRib();
  virtual std::unique_ptr<ZIMTopRib> CloneRib(int iFirst, int iLast);

  /// Fills an empty ribbon with clones of the sections of another. Joint records and last solutions are not copied.
  /// The first form also takes the directions to propagate, the second the exported part.
  virtual void DuplicateContents(ZIMTopRib* iSource);
  virtual void DuplicateContents(ZIMTopRib* iSource, int iFirst, int iLast);

  // ---- Removing sections -------------------------------------------------------------------------------------------

  /// Deletes one section; false for index 0. The start index does not move.
  virtual bool RemoveNuplet(int iIndex, bool iResetType);

  /// Deletes the sections beyond ioIndex, which follows its section. With iKeepAsExtra, those that have tracks are
  /// chained on that section instead, nearest first, for ExtrapolWithExtraNuplets.
  virtual void RemoveFrom(int& ioIndex, int iDir, bool iKeepAsExtra);

  /// Hands the sections beyond ioIndex to the caller. oStart and oEnd are their effective part: 0 when they have none,
  /// -1 when there are no such sections. A joint record among them is an internal error.
  virtual ZIMListPtrZIMTopRibNuplet ExtractFrom(int& ioIndex, int iDir, int& oStart, int& oEnd);

  /// Hands all sections to the caller, at the end of the list.
  virtual void ExtractNuplets(ZIMListPtrZIMTopRibNuplet& ioList);

  /// The direction that RemoveUnusedNuplets takes for both ends.
  static constexpr int kBothWays = 0;
  /// Removes what lies beyond the effective part, and the last solutions, at one end or at both (kBothWays).
  /// The flags also drop the extrapolation edge ribbons there and, for both ends, the chained extra sections.
  void RemoveUnusedNuplets(int iDir, bool iExtrapolation, bool iExtra = true);

  /// Leaves an empty ribbon, which can be filled again.
  void RemoveAllNuplets();

  /// Deletes the extra sections chained on the sections of the effective part.
  void CleanExtraNuplets();

  /// Cuts the ribbon where one or two ranges of sections just added run back over it, or over each other. Range r has
  /// the direction iDirs[r] and runs from ioRanges[2r] to ioRanges[2r + 1]; the entries follow their sections, and
  /// become 0 for those removed. True when the ribbon was cut or closed.
  bool RemoveSelfIntersecting(int iNbRanges, const int* iDirs, int* ioRanges, bool iCheckOutside);

  /// Merges the neighbour in a direction into a section, when their tracks lie on the same curves.
  bool Simplify(int iIndex, int iDir);

  // ---- Initial sections --------------------------------------------------------------------------------------------

  /// Appends to ioSolutions every branch found on the candidates of the slots, and to ioStarts and ioEnds the range of
  /// its initial sections (0 for none). The sections are the caller's, and the ribbon stays as it is. Without one
  /// orientation for each slot their combinations are tried; with iBothOrientations, the opposite ones too.
  void FindInitialNuplet(const ZIMRibStartSlots& iSlots, const ZIMRawCollint& iOrientations,
                         ZIMStartExtension iExtension, ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts,
                         ZIMRawCollint& ioEnds, bool iBothOrientations, RibArgType iKind,
                         const ZIMRibSlotTies* iTies = nullptr);

  /// The same, where a slot may be given candidates that each have their own orientation, and are tried one by one.
  /// All four lists have one entry for each slot.
  void FindInitialNuplet(const ZIMRibStartSlots& iSlots, const ZIMRibStartSlots& iCandidates,
                         const ZIMRawCollint& iOrientations, const ZIMList<ZIMRawCollint>& iCandidateOrientations,
                         ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts, ZIMRawCollint& ioEnds,
                         bool iBothOrientations, RibArgType iKind);

  /// Fills an empty ribbon with the best branch computed on the supports; the others become its last solutions.
  /// iGeoNuplet, iModel (the section to match) and iEdge (not to start confused with) may be null. With iCheckStart a
  /// branch must begin at the tool's start contacts. False when none is acceptable.
  bool MakeAndAddNuplets(int iDir, ZIMTopRibTool* iTool, const ZIMListPtrZIMTopRibSupport& iSupports,
                         ZIMTopRibGeoNuplet* iGeoNuplet, ZIMTopRibNuplet* iModel, bool iConfusedLast, ZIMEdge* iEdge,
                         bool iCheckStart);

  /// The same from a description of each support and of its start contact. iCell is for the families.
  virtual bool MakeAndAddNupletWithInits(int iDir, std::span<const ZIMRibSupportInit> iInits, ZIMCell* iCell,
                                         bool iCheckStart);

  // ---- Propagation -------------------------------------------------------------------------------------------------

  /// The directions left to propagate. A compulsory one stays so until it is unset.
  void SetDirection(int iDir, bool iCompulsory = false);
  void UnsetDirection(int iDir);
  bool HasToPropag(int iDir, bool* oCompulsory = nullptr) const;

  /// Makes steps while the direction is set and they add sections; true when one did. A ribbon that never ends raises
  /// "TopOpInRibbon_InternalErrorForInfiniteLoop_ERR_6135"; in a preview it may just stop, and HasInfiniteLoop.
  virtual bool ContinueRibbon(int iDir, ZIMTopRibPropagation iMode);
  bool HasInfiniteLoop() const { return _InfiniteLoop; }

  /// Makes at most iCount ordinary steps, and at least one; true when the first added something.
  virtual bool StepOver(int iDir, int iCount);

  /// One step. Answers the index of the section that now follows the former end, or 0.
  virtual int GetNewNuplets(int iDir, ZIMTopRibPropagation iMode);

  /// Whether there is nothing left to do in a direction; here, whether the ribbon closes.
  virtual bool CheckIfEnded(int iDir, ZIMTopRibPropagation iMode, int& ioIndex, bool iConnect, bool iSkipSolutionTest);

  /// Whether the end section continues into the start section. With iConnect they are then joined.
  virtual bool CheckIfClosed(ZIMTopRibPropagation iMode, bool iConnect, bool iSkipSolutionTest);

  /// Moves the effective end over the section after ioIndex, if it matches iReference. Answers its index, or 0.
  virtual int AddSolIfFound(int iDir, int& ioIndex, ZIMTopRibNuplet* iReference, ZIMTopRibPropagation iMode);

  /// After a pass of a step that found nothing: moves ioIndex on over the sections that the list already holds, takes
  /// one of them in (ioNewIndex), asks once for a pass on the last solutions (ioReuse), or gives up (ioGoOn).
  virtual void GetNewNupletsInsideRibbon(int iDir, ZIMTopRibNuplet*& ioReference, int& ioIndex, int& ioNewIndex,
                                         bool& ioReuse, bool& ioReusedOnce, bool& ioGoOn, bool iForce);

  /// Moves the effective end over the section after ioIndex, if it matches the end section; ioNewIndex then gets its
  /// index. Without iForce, an end section of undetermined solution type takes nothing in.
  virtual void IncludeNextNupletInRibbon(int iDir, ZIMTopRibNuplet*& ioReference, int& ioIndex, int& ioNewIndex,
                                         bool iForce);

  // Joining inserted sections
  /// Connects the first inserted section, at iResult, with the section before it in the ribbon, through the record;
  /// a section that the family put in the joint moves the end of the ribbon on.
  void ConnectJointBefore(int iDir, int iResult, const ZIMJointRecord& iRecord);
  /// Connects the last section inserted inside the ribbon with the one after it, at iNext, through the record.
  void ConnectJointAfter(int iNext, const ZIMJointRecord& iRecordAfter);
  /// The joints at either side of the iCount sections inserted at iResult take over the records that remain.
  void KeepJointRecords(int iDir, int iResult, int iCount, ZIMJointRecord& ioRecord, ZIMJointRecord& ioRecordAfter);

  /// Whether the export covers the whole of a closed ribbon whose chains are broken, but neither at its start section
  /// nor at its end section, so that its last chain joins its first.
  bool WrapsBrokenChains(int iFirst, int iLast, const ZIMListPtrZIMTopRibNuplet* iSkipped);

  // Ends on sharp borders
  /// Whether the cell is an edge that takes no candidate, and so may be a sharp border.
  bool RefusesCandidates(ZIMCell* iCell);
  /// Whether the section's track on the support runs along an edge that takes no candidate and is sharp between its
  /// two faces on the shell.
  bool IsTrackAlongSharpEdge(const ZIMSoftwareConfiguration* iConfig, ZIMTopRibNuplet& iNuplet, int iSupport,
                             const ZIMShell* iShell, ZIMBody* iBody);
  /// Whether the link edge of the contact, which takes no candidate, is sharp, as the kept border verdicts answer.
  bool IsLinkEdgeSharp(ZIMTopRibMacroTool& iMacroTool, const ZIMSoftwareConfiguration* iConfig,
                       const ZIMSupContact& iContact, ZIMEdge* iEdge, const ZIMShell* iShell, ZIMBody* iBody);
  /// Whether enough edges round the link vertex are sharp: one for a contact on a face, two others for one on an edge.
  bool IsSharpAroundLinkVertex(const ZIMSoftwareConfiguration* iConfig, const ZIMSupContact& iContact, ZIMCell* iLink,
                               const ZIMShell* iShell, ZIMBody* iBody);

  /// Inserts the extra sections chained on the end section, or only the first. Answers how many.
  int ExtrapolWithExtraNuplets(int iDir, bool iOnlyOne);

  /// The last resort of a step: when the section after iEndIndex is shorter than the gap, its track that is out
  /// shrinks to a vertex. Answers its index, or 0.
  int AttemptSemiDegenNuplet(int iDir, int iEndIndex);

  /// After iIndex was reached: the undetermined sections behind it take the solution types of the section before
  /// them, and the effective part grows over them if that one is in.
  void UpdateLocation(int iDir, int iIndex);

  // ---- Candidate supports of the next section ----------------------------------------------------------------------

  /// The combinations of supports that may follow a section, which owns them. They are searched once for each mode.
  virtual ZIMTopRibNupletCand* GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                                    bool iConfusedAllowed);

  /// Adds to ioCandidates the supports onto which one slot may pass across the contact.
  virtual void GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                    ZIMSupContact* iContact, int iSupport, ZIMTopRibSupCand* ioCandidates,
                                    bool iConfusedAllowed);

  bool HasCandidate(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet);

  /// True when there are sections between iFirst and iLast and neither of the two has a candidate towards the other.
  /// Their candidates are then cleared.
  bool HasCandidatesInGap(int iDir, ZIMTopRibPropagation iMode, int iFirst, int iLast);

  /// When no candidate fits: adds those of the vertices within the gap of the section's end, else those of a degenerate
  /// next section. True when one is new.
  virtual bool FindOtherCandidates(int iDir, ZIMTopRibPropagation iMode, int iIndex);

  /// Whether the ribbon keeps rolling from the contact onto the candidate, and with which relative orientation.
  /// iSameDomain is false when the candidate lies in another shell than the support, such as a limiting element.
  virtual bool IsNextRolling(int iDir, ZIMTopRibNuplet* iNuplet, int iSupport, ZIMSupContact* iContact,
                             ZIMCell* iCandidate, bool iSameDomain, int& oOrientation);

  /// False for the cell that is being left, and for those that a confused track runs along.
  virtual bool IsValidAsNext(int iSupport, ZIMTopRibSupport* iCurrent, ZIMSupContact* iContact, ZIMCell* iCandidate,
                             ZIMTopRibSupCand* iCandidates, ZIMEdge* iEdge, bool& oConfused, bool iConfusedAllowed);

  // ---- Last solutions ----------------------------------------------------------------------------------------------

  /// Takes the lists over, and with iOwnsNuplets their sections too. Accepts kBothDirections.
  void SetLastSolNuplet(int iDir, ZIMArrayOfNupletsLists& ioSolutions, bool iOwnsNuplets);

  /// Borrows the other initial solutions, which then hide the ribbon's own. Accepts kBothDirections.
  void SetInitLastSolNuplet(int iDir, ZIMArrayOfNupletsLists* iSolutions);

  /// The solutions in force. ioOwnsNuplets is left as it is when none were ever stored.
  ZIMArrayOfNupletsLists& GetLastSolNuplet(int iDir, bool& ioOwnsNuplets);
  int GetNbLastSolNupletLists(int iDir);
  int GetNbLastSolNuplets(int iDir);
  bool AreLastSolsIdentical();

  /// Solutions that stood for both directions stay with the other one.
  void RemoveLastSolNuplet(int iDir);

  // ---- Joints between sections -------------------------------------------------------------------------------------

  /// Whether two sections meet, by the given sides, on every support but the skipped ones. oRecord describes the gaps
  /// left to close, if any, and oGaps gets the gap on each support.
  virtual bool CheckContinuity(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond, int iSecondSide,
                               ZIMJointRecord& oRecord, const ZIMRawCollint* iSkipped, bool iRollingOnly,
                               ZIMRawColldouble* oGaps);

  /// The index of the section, at or near iIndex, that iNew continues; 0 when there is none. iWhere is a set of the
  /// kJoin bits.
  int AdvCheckContinuity(int iIndex, int iDir, int iWhere, ZIMTopRibNuplet* iNew, ZIMJointRecord& oRecord,
                         const ZIMRawCollint* iSkipped, ZIMTopRibPropagation iMode, bool iRollingOnly);

  /// Where iEnd leaves a face by a border that iNext has not noticed, merges their end vertices and gives iNext that
  /// link. The lists get, for each support, its number if it was merged, and the former link cell and contact type
  /// of iNext. True when a support was merged.
  virtual bool BeforeCheckContinuity(int iDir, ZIMRawCollint& oMerged, ZIMListPtrZIMCell& oFormerLinks,
                                     ZIMRawCollint& oFormerTypes, ZIMTopRibNuplet* iEnd, ZIMTopRibNuplet* iPrevious,
                                     ZIMTopRibNuplet* iNext, ZIMTopRibNupletConnexion* iRecord);

  /// Brings the candidates of both sections up to date, since the gap that a joint is allowed depends on them.
  void UpdateCandidatesForCheckContinuity(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                                          int iSecondSide, ZIMTopRibPropagation iMode);

  /// False, and the record is dropped, when iNew and the section at iIndex are both transitions reduced to vertices.
  bool CheckDegenNupletsSeries(int iDir, int iIndex, ZIMTopRibNuplet* iNew, ZIMJointRecord& ioRecord) const;

  /// Makes the facing ends of two continuous sections share their vertices. A family that inserts a section between
  /// them moves the indices.
  virtual void ConnectNuplet(ZIMListPtrZIMTopRibNuplet& ioFirstList, int iFirstSide, int& ioFirstIndex,
                             ZIMListPtrZIMTopRibNuplet& ioSecondList, int iSecondSide, int& ioSecondIndex,
                             ZIMTopRibNupletConnexion* iRecord);

  /// Records where the tracks on a support must meet, at the joint before iIndex. iWhat is one of the kRecord values;
  /// with kRecordNothing, ZIMTopRibNuplet::kAllSupports means all.
  bool SetConnexionData(int iIndex, int iSupport, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, int iWhat,
                        bool iLargeGap);

  /// Records that for the joints after the sections iFrom to iTo (below 1: the effective ends). iJoints is a set of the
  /// kJoints bits.
  void ComputeDataForHermetisationNew(int iJoints, int iFrom, int iTo);

  // ---- Runs of sections --------------------------------------------------------------------------------------------

  /// Whether a section is the last one, in a direction, that is in on the given supports (none: on all).
  virtual bool IsLastIn(int iIndex, int iDir, int iNbSupports, const int* iSupports);

  /// The farthest section in a direction that is in, on one support or on all; 0 when there is none.
  int GetLastIn(int iDir, const int* iSupport = nullptr, const ZIMRawCollint* iSkipped = nullptr,
                const int* iFrom = nullptr, const int* iTo = nullptr) const;

  /// Whether a section, or the one at iOffset from it, is in on the support.
  bool IsVertexIn(int iIndex, int iSupport, int iOffset) const;

  /// The first section that is in on the support, from iIndex + iOffset upwards; 0 once iIndex would reach an end.
  int GetNextIn(int iIndex, int iSupport, int iOffset) const;

  /// The first such section from iFrom on, or 0. Here confused counts as in.
  int FindFirstNupletInOnSupport(int iStep, int iFrom, int iSupport) const;
  int FindFirstNupletOutOnSupport(int iStep, int iFrom, int iSupport) const;
  int FindFirstNupletOutOnOneOtherRollingSupport(int iStep, int iFrom, int iSupport) const;

  /// The run of undetermined sections after iIndex. It is empty when oLast is iIndex.
  void GetConfusedPart(int iDir, int iIndex, int& oFirst, int& oLast) const;

  /// The geometric section of iIndex, and the last section that shares it.
  virtual ZIMTopRibGeoNuplet* SameGeometry(int iIndex, int& oLast, int iStep);

  /// oLast is the last section on the same support as iIndex. Answers the support that breaks the run, else its last.
  virtual ZIMTopRibSupport* SameSupport(int iStep, int iIndex, int iSupport, int& oLast, bool iEffectiveOnly);

  /// The cell that all the sections of a range lie on, or null.
  ZIMCell* GetSingleSupportCell(int iSupport, int iFrom, int iTo) const;

  /// The parameter range of sections that share a geometric section, and the parameters of their joints, all in the
  /// sense of that geometry. oOrientation is -1 when it runs against the ribbon.
  virtual void GetParameters(int iFrom, int iTo, ZIMCrvParam& oStart, ZIMCrvParam& oEnd, int& oOrientation,
                             ZIMList<ZIMCrvParam>* ioInner);

  virtual void GetAllOutNuplets(ZIMListPtrZIMTopRibNuplet& ioList);

  // ---- Finding a section -------------------------------------------------------------------------------------------

  /// The section that has iCell as a track and, on an edge, holds iVertex. With iThrow, not finding it is an error.
  bool TouchRib(ZIMCell* iCell, ZIMVertex* iVertex, int& oSupport, int& oIndex, int& oOrientation, bool iThrow) const;

  /// The first section after iAfter whose support is iCell, or whose track, or an image of it, lies on iCell.
  bool RecongniseCellAsSupport(ZIMQRXJournalList* iJournal, ZIMCell* iCell, int& oSupport, int& oIndex,
                               int iAfter) const;

  /// The first section after iAfter that has iCell as a track or an end vertex, on iSupportCell if that is given.
  bool LocateNuplet(ZIMCell* iCell, ZIMCell* iSupportCell, int& oSupport, int& oIndex, int iAfter) const;

  /// The first section of the range that covers the parameter of its track iEdge, or 0.
  int FindNupletFromParam(int iFrom, int iTo, int iSupport, ZIMEdge* iEdge, const ZIMCrvParam& iParam) const;
  void FindNupletsFromTrack(ZIMCell* iTrack, int iSupport, ZIMRawCollint& ioIndices) const;
  virtual void NupletsUsingCell(ZIMCell* iCell, ZIMRawCollint& ioIndices, ZIMRawCollint& ioSupports);

  /// Whether the vertex ends a section of the list.
  bool Contains(ZIMVertex* iVertex) const;

  /// Whether Contains asks only that a section coincide with iNew, or also that both be confused with the same edges.
  static constexpr int kIgnoreConfusion = 0;
  static constexpr int kCheckConfusion = 1;
  /// Whether iNew coincides with a section of the range, or lies within one. With kCheckConfusion, both must also be
  /// confused with the same edges.
  bool Contains(ZIMTopRibNuplet* iNew, const ZIMListPtrZIMTopRibNuplet* iNewList, int iCheckConfusion, int iFrom,
                int iTo, ZIMTopRibNuplet** oFound, bool iNoCrossing);

  /// A contact of the ribbon at a vertex that lies on one of its tracks.
  std::unique_ptr<ZIMRibContact> CreateRibContactFromVertexAndTrack(ZIMVertex* iVertex, ZIMEdge* iTrack, int iSupport);

  // ---- Ends, borders and crossings ---------------------------------------------------------------------------------

  ZIMVertex* GetEndVertex(int iDir, int iSupport) const;

  /// The parameter at one side of a section, and the support on whose track it is taken.
  void GetEndParam(int iDir, int iIndex, ZIMCrvParam& oParam, int* oSupport = nullptr) const;

  /// Whether the ribbon ends on a free or a sharp border: of one support, or of any rolling support. A free edge that
  /// the track runs along counts only with iAlongTrackCounts.
  bool IsOnFreeBrdr(int iDir, int iSupport, bool iAlongTrackCounts);
  bool IsOnFreeBrdr(int iDir);
  bool IsOnSharpBrdr(int iDir, int iSupport);
  bool IsOnSharpBrdr(int iDir);
  /// IsOnFreeBrdr past the contact, on a border, of the end that matters: whether its link is a free edge, or stands
  /// on one.
  bool IsFreeLink(const ZIMSupContact& iContact, int iSupport, bool iAlongTrackCounts);

  /// Whether the ribbon passes from face to face over an edge that is not smooth. The first reads the sections' link
  /// cells, the second their border contacts only.
  bool IsCrossingSharpEdge(int iSupport, const ZIMListPtrZIMGeometry* iIgnored) const;
  bool IsCrossingSharpEdgeOnSupport(int iSupport, const ZIMListPtrZIMGeometry* iIgnored) const;
  bool IsCrossingEdge(int iSupport, ZIMEdge* iEdge) const;

  /// Whether the tracks of a range cross themselves; iTo below 1 means the last section.
  bool IsAutoIntersecting(int iSupport, int iFrom, int iTo);

  /// The sigma configuration, where a ribbon runs into the middle of a ribbon. The first tests the last section of the
  /// list against this ribbon and the others, the second a given section against this ribbon, and the third the end
  /// section against those behind it on the same support.
  bool IsSigmaConfig(int iDir, const ZIMListPtrZIMTopRib* iOthers);
  bool IsSigmaConfigVsNuplet(int iDir, ZIMTopRibNuplet* iNuplet);
  bool CheckIfSigma(int iDir, ZIMTopRibPropagation iMode);

  /// Records sections as exits in the macro tool, under a ribbon number: places where other ribbons stop. A macro tool
  /// other than the ribbon's own is ignored; null means its own.
  void SetExit(int iDir, ZIMTopRibMacroTool* iMacroTool, int iRibNumber);

  // ---- Completion: going on where exactly one rolling support has run out ------------------------------------------

  /// oSupport is the support that ran out.
  bool IsNupletToBeCompleted(int iIndex, int& oSupport) const;

  /// The index of the end section, or of the one after it, if it is to be completed; else 0.
  int IsToBeCompleted(int iDir, int& oSupport) const;

  /// Marks the sections from the end outwards, which are then never completed. True when one was not marked yet.
  bool SetIsCompleted(int iDir);
  void CleanCompletionRibs();
  virtual void GetNonExtrapolableVertices(ZIMListPtrZIMVertex& oVertices);

  // ---- Cutting tracks and supports ---------------------------------------------------------------------------------

  /// Splits a section in two at a parameter of the track on a support. When the parameter is at an end of the section
  /// the answer is false, and the index of the missing half is 0. The last two arguments are for the families.
  virtual bool Split(int iIndex, const ZIMCrvParam& iParam, int iSupport, int& oFirst, int& oSecond, bool iSplitTracks,
                     ZIMQRXJournalList* iJournal, bool iFlag);

  /// Makes the track edges stop at one side of a section. What lies beyond goes to the next section with iUpdateNext,
  /// and is destroyed without. An exported section is left alone, and the answer false, unless iForce.
  virtual bool SplitTrackOnNuplet(int iDir, int iIndex, bool iUpdateNext, bool iForce, const ZIMRawCollint* iSkipped);

  /// The same at every joint and at both ends of the effective part.
  virtual bool SplitTracksForExport(const ZIMRawCollint* iSkipped);

  /// When the range is a whole closed ribbon, cuts its tracks about half way and shortens the range to there.
  void CutIfClosed(int iFirst, int& ioLast, bool iTrySplit);

  /// Replaces a collapsed track edge by its vertex on side -iDir, which it answers; null when nothing was done.
  virtual ZIMVertex* ReplaceEdgeByVertex(int iDir, int iIndex, int iSupport, bool iOnlyThisNuplet);
  void FixDegeneratedTracks(int iFrom, int iTo, bool iOnlyThisNuplet);

  /// In place of an index of UpdateInternalCutting: the effective end of the ribbon.
  static constexpr int kEffectiveEnd = 0;
  /// Brings the cutting records up to date: at the joints of a range (kEffectiveEnd for either end) on a support or
  /// ZIMTopRibNuplet::kAllSupports, or at one end of the ribbon or kBothDirections.
  void UpdateInternalCutting(int iFrom, int iTo, int iSupport);
  void UpdateEndCutting(int iDir);

  /// Withdraws the cuttings that the tracks lay on a support, but for those that the operator wants to stay.
  void UnsetCutting(int iSupport, bool iDestroyVertices, bool iCleanDisconnect, bool iRecalculate, bool iDeactivateOnly,
                    bool iIgnoreCuttingInfos);

  /// Destroys the track edges of the effective part, and their vertices.
  void CleanEdgesFromTracks();

  /// Detaches the ribbon from the body that it cut. The sections stay, without candidates or doomed support cells.
  virtual void Isolate(bool iWiresOnly);

  // ---- Export ------------------------------------------------------------------------------------------------------

  /// The index of the outermost exported section in a direction; 0 unless both are known.
  int LastExported(int iDir) const;

  /// The range left to export at one end; false when it is empty.
  bool PartToExport(int iDir, int& oFirst, int& oLast) const;

  /// Extends the exported part. With iSplit, the ribbon is also cut off there.
  virtual void UpdateExportedPart(int iDir, int iFirst, int iLast, bool iSplit);
  void RazExportedPart();

  /// Chains the tracks of a range into wires of the creation body (lone vertices, for a ribbon reduced to a point), and
  /// journals them. Wires already in ioDomains are continued. iLast below 1 is the end, and kAllSupports means all.
  virtual void ExportRibbonTracks(ZIMQRXJournalList* iJournal, ZIMListPtrZIMDomain& ioDomains,
                                  ZIMTrackSelection iSelection, int iFirst, int iLast,
                                  const ZIMListPtrZIMTopRibNuplet* iSkipped, bool iDestroy, int iSupport,
                                  bool iAcceptConfused);

  /// One wire for each chain of connected track edges of the support, or of each rolling support (kAllSupports), that
  /// are not out.
  void CreateWiresWithTracks(ZIMListPtrZIMDomain& ioWires, bool iSkipOutNuplets, int iSupport, bool iAddToBody);

  /// One body for each section, holding its track.
  void CreateBodiesWithTracksOnSupport(int iSupport, ZIMListPtrZIMBody& ioBodies, bool iNotExportedOnly);

  // ---- Journals ----------------------------------------------------------------------------------------------------

  void SetRecordInnerEdges(ZIMQRXJournalList* iJournal) { _InnerEdgesJournal = iJournal; }

  /// Both make the sections of the effective part follow the changes of the body. With iCleanEnds, the sections at the
  /// ends that have lost a support or a track are dropped, with all beyond them.
  virtual void UpdateWithJournal(ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& ioEdges, ZIMShell* iShell);
  virtual void UpdateRibbonWithJournal(ZIMQRXJournalList* iJournal, ZIMSewingCompl& ioSewing, bool iCleanEnds);

  // ---- Lengths along a track ---------------------------------------------------------------------------------------

  /// Measures the tracks of the effective part on a support; false when they make no single wire.
  bool CreateWireUtilities(int iSupport);
  /// Reports, and answers null, when there are none.
  WireUtilities* GetWireUtilites() const;
  void RemoveWireUtilities();

  /// From a parameter of the track of the section at iIndex, the place reached after iLength along that wire, and the
  /// first section on its edge; false when it lies beyond an end.
  bool MoveAlongWire(int iIndex, const ZIMCrvParam& iParam, double iLength, int& ioDir, int& oIndex,
                     ZIMCrvParam& oParam);

  // ---- Relimitation ribbons that run along this one ----------------------------------------------------------------

  /// Which of the ribbons, each taken at its end in iEnds, starts first in a direction; 0 when that is ambiguous.
  virtual int GetSmallestRlmRib(const ZIMRawCollint& iEnds, const ZIMListPtrZIMRlmRib& iRibs, int iDir);

  /// Whether two such ends may be joined over the supports of this ribbon.
  virtual bool HasCompatibleBlendSupport(ZIMTopRib* /*iFirst*/, int /*iFirstDir*/, ZIMTopRib* /*iSecond*/,
                                         int /*iSecondDir*/) {
    return false;
  }

  /// Part of one now lives in another, or one is about to be deleted.
  virtual void UpdateWithReplacedRlmRib(ZIMRlmRib* /*iOld*/, ZIMRlmRib* /*iNew*/) {}
  virtual void CleanBeforeDeletion(ZIMTopRib* /*iRelimitation*/) {}

  // ---- What a family may say about candidates ----------------------------------------------------------------------

  /// Whether the ribbon may roll on the edge.
  virtual bool CanAcceptCandidate(ZIMEdge* /*iEdge*/) { return false; }
  /// Whether a face that a confused track runs along may come next.
  virtual void ConfusedCandidateIsValidAsNext(bool& ioAllowed) { ioAllowed = false; }
  /// Whether a face may come next after a section whose tracks are all vertices.
  virtual bool CheckCandidateForVtxTrack(int /*iDir*/, ZIMTopRibNuplet*, ZIMSupContact*, ZIMFace* /*iCandidate*/,
                                         int /*iSupport*/, ZIMTopRibPropagation) {
    return true;
  }
  /// Whether the candidates of a slot whose track lies on a border may be put off until the others were tried.
  virtual bool FreezePossible(int /*iSupport*/, int /*iDir*/) { return true; }
  /// Whether the guide of the section is to be treated like a rolling support at a vertex.
  virtual bool GetCandid(ZIMTopRibNuplet*) { return false; }

  // ---- What a family may say about steps ---------------------------------------------------------------------------

  /// Whether the ribbon is going on outside its supports, and outside a given one.
  virtual bool GetInOutPropagation(int /*iDir*/) { return false; }
  virtual bool TrackIsBeingOutPropagated(int /*iDir*/, int /*iIndex*/, int /*iSupport*/) { return false; }
  /// The supports, by their numbers, whose tracks the family is taking out of their cells at that end of the section.
  ZIMRawCollint GetOutPropagatedSupports(int iDir, int iIndex);
  /// Long propagation goes on over extrapolated supports, in the hope of coming back in.
  virtual bool IsLongPropagationSet(int /*iDir*/) { return false; }
  virtual bool NeedLongPropagation(int /*iDir*/) { return false; }
  /// NeedLongPropagation, asked once for all the supports of one search of a section's candidates (see
  /// _SearchLongNeed).
  bool NeedLongPropagationInSearch(int iDir);
  /// Forgets the need that the search in progress asked: a writer of what the need reads calls it.
  void ForgetSearchLongNeed() { _SearchLongNeed.need.reset(); }
  virtual bool HasInitiallyShiftedTracks() { return false; }
  /// Whether confused sections may be initial ones even when others are in.
  virtual bool PropagateConfusedInit() { return false; }
  /// Whether a step first tries AddConfusedNuplet.
  virtual bool TryAddConfusedNuplet() { return false; }
  /// Whether Contains compares support cells too.
  virtual bool CheckSupportForInclusion() { return false; }

  /// Ways to go on without computing: the next section, which does not match, is moved onto a loop extension so that
  /// it does; or the last geometry is extended, and the new end index answered.
  virtual bool CanConvertNupletOnLoopExtension(int /*iDir*/, ZIMTopRibNuplet* /*iReference*/,
                                               ZIMTopRibNuplet*& /*ioNext*/, int& /*ioIndex*/) {
    return false;
  }
  virtual int ReUseLastGeoNupletForExtrapolation(int /*iDir*/, int /*iIndex*/, ZIMTopRibNuplet* /*iPrototype*/,
                                                 ZIMTopRibPropagation) {
    return 0;
  }

  /// Reasons to prefer another branch to the one that starts with iNew.
  virtual bool CheckReturnBack(ZIMTopRibNuplet* /*iEnd*/, int /*iDir*/, ZIMTopRibNuplet* /*iNew*/) { return false; }
  virtual bool CheckIfNupletReturnedBack(ZIMTopRibNuplet* /*iEnd*/, int /*iDir*/, ZIMTopRibNuplet* /*iNew*/) {
    return false;
  }
  virtual bool CheckIfNupletReturnedOnInitial(ZIMTopRibNuplet* /*iNew*/) { return false; }
  virtual bool CheckIfNupletWasIsotopologicallyInvalid(ZIMTopRibNuplet* /*iEnd*/, int /*iDir*/,
                                                       ZIMTopRibNuplet* /*iNew*/) {
    return false;
  }

  /// True when the only branch was reordered so that its section at iPosition comes first.
  virtual bool RearrangeNupletsInsideList(ZIMListPtrZIMTopRibNuplet& /*ioList*/, int /*iDir*/, int /*iPosition*/) {
    return false;
  }
  /// True stops the step before it inserts iNew.
  virtual bool JunctionReached(ZIMTopRibNuplet* /*iNew*/, int /*iStart*/, int /*iEnd*/) { return false; }
  /// Told when iTo is about to follow iFrom, and when several sections were inserted from ioIndex on.
  virtual void TransferComplementData(int /*iDir*/, ZIMTopRibNuplet* /*iFrom*/, ZIMTopRibNuplet* /*iTo*/) {}
  virtual void CheckContinuityInListOfNuplet(int /*iDir*/, int& /*ioIndex*/) {}

  // ---- What a family may say about joints --------------------------------------------------------------------------

  /// A last chance for two sections that CheckContinuity refused.
  virtual bool FindCouplingECrvSurface(ZIMTopRibNuplet* /*iFirst*/, int /*iFirstSide*/, ZIMTopRibNuplet* /*iSecond*/,
                                       int /*iSecondSide*/, ZIMJointRecord& /*oRecord*/) {
    return false;
  }
  /// True keeps the ribbon from closing between these two yet.
  virtual bool CheckIfNupletsNeedPropagationForConnection(ZIMTopRibNuplet* /*iFirst*/, int /*iFirstSide*/,
                                                          ZIMTopRibNuplet* /*iSecond*/, int /*iSecondSide*/,
                                                          ZIMTopRibPropagation) {
    return false;
  }
  virtual bool ComputeDataForHermetisationOnLink(ZIMTopRibNuplet* /*iFirst*/, int /*iFirstSupport*/, int /*iFirstSide*/,
                                                 ZIMTopRibNuplet* /*iSecond*/, int /*iSecondSupport*/,
                                                 int /*iSecondSide*/) {
    return false;
  }

  // ---- Debugging ---------------------------------------------------------------------------------------------------

  /// Reports consecutive sections of the effective part that do not share their end vertices.
  void Check() override;
  void Dump(ZIMQRXOutput& ioOutput) override;
  virtual void CheckContinuityDbg(ZIMTopRibNuplet* /*iFirst*/, int /*iFirstSide*/, ZIMTopRibNuplet* /*iSecond*/,
                                  int /*iSecondSide*/) {}
  virtual void ShowTrack(ZIMGeoFactory* iFactory, ZIMQRXActivateDebug* iDebug, const ZIMTopDbgAttribut* iAttribute);
  virtual void ShowEndOfRib(int iDir, ZIMGeoFactory* iFactory, ZIMQRXActivateDebug* iDebug,
                            const ZIMTopDbgAttribut* iAttribute);
  void CleanDebug(bool iNupletsToo);

  // ---- Guard of a propagation, also kept by the loops that step several ribbons ----------------------------------

  /// What one propagation remembers of a sequence of supports that keeps coming back.
  struct LoopPattern {
    ZIMTopRibNuplet* start = nullptr;
    ZIMTopRibNuplet* end = nullptr;
    int nbFailed = 0;
    int nbRepetitions = 0;
  };

  /// Called after each step. Raises when the end stalls or its supports repeat for too long.
  virtual void CheckInfiniteLoop(int iDir, LoopPattern& ioPattern);

 protected:
  // ---- Inside a step -----------------------------------------------------------------------------------------------

  /// Moves the start over the section before it, when that one merely runs along a border of one face.
  bool AddConfusedNuplet(int iDir, ZIMTopRibPropagation iMode);

  /// Lists the branches that continue the ribbon at iEndIndex; the last entry is the one to insert. False, with the
  /// branches deleted, when there are several and nothing tells them apart.
  bool GetBestNupletListForInsertion(int iDir, ZIMTopRibPropagation iMode, int iEndIndex, ZIMTopRibNuplet* iPrototype,
                                     ZIMArrayOfNupletsLists& ioSolutions, ZIMRibInsertionChoices& oChoices);

  /// Finds the first section of a branch that matches iReference and joins the ribbon. The outputs are those of a
  /// ZIMRibInsertionChoice; oInsertIndex is 0 when there is none.
  virtual void CheckNupletForInsertion(ZIMTopRibPropagation iMode, ZIMTopRibNuplet& iReference,
                                       ZIMListPtrZIMTopRibNuplet& iList, int iEndIndex, int iDir, int& oInsertIndex,
                                       int& oSectionIndex, ZIMJointRecord& ioRecord);

  /// Whether the ribbon already covers the new section at iPosition. The end section is then marked as a sigma section.
  virtual bool CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation iMode, ZIMListPtrZIMTopRibNuplet& iList,
                                               int iPosition, int iInsertIndex, int iDir);

  bool CheckIfNupletStartsFromInit(ZIMTopRibNuplet* iNuplet, int iDir) const;
  /// The number of the exit reached, or 0.
  int CheckIfNupletReachedExit(ZIMTopRibNuplet* iNuplet, int iDir) const;
  bool CheckIfNupletBetweenInitExit(ZIMTopRibNuplet* iNuplet) const;

  /// Such a ribbon cannot have closed, however near its ends are.
  bool RibbonIsSmallerThanGap() const;

  /// The faces, two at most, between which the ribbon rolls on an edge; answers how many. oCovered is 1 for a face
  /// that the ribbon may cover.
  virtual int ComputeBumpers(int iSupport, ZIMCell* iCell, std::array<ZIMCell*, 2>& oBumpers,
                             std::array<int, 2>& oOrientations, std::array<int, 2>& oCovered);

  /// Prolongs the support that ran out, and adds the cell beyond it to the candidates of the section at
  /// oCompletedIndex, which is 0 when that fails.
  void CompleteRib(int iDir, int& oCompletedIndex, const ZIMListPtrZIMFace* iForbiddenFaces, int* oSupport);

  void SetNeedToRearrange(bool iNeeded) { _NeedToRearrange = iNeeded; }
  bool GetNeedToRearrange() const { return _NeedToRearrange; }

  // ---- Inside a closure test ---------------------------------------------------------------------------------------

  /// For a closing ribbon whose end joins section ioIndex, where support iSupport is taken out of its cell by one end
  /// only: tries the join again one section further on, iStep (-1 or +1) from ioIndex and from the end, if the section
  /// met there has the geometry of the one beside it and lies on all the other rolling supports. Where it joins, the
  /// ribbon's limits move, and ioIndex, ioRecord and ioJoined take the new join. False when a section is missing.
  bool JoinOneSectionFurther(int iStep, int iSupport, ZIMTopRibPropagation iMode, int& ioIndex,
                             ZIMJointRecord& ioRecord, int& ioJoined);

  /// With the check option: stops at the closure's debug point when, on every support, the end vertices of the start
  /// and the end sections are one or lie within iCloseness. A vertex without a point is a `CheckKO`, fatal with iFatal.
  void ShowEndsThatMeet(double iCloseness, bool iFatal);

  /// Unless the closure is decided: rules it out when iFrom is not the same solution as iTo, in normal propagation,
  /// or in coarse propagation when iTo still has candidates towards iToDir. The supports in iSkipped are not compared.
  void RuleOutMismatchedEnd(const ZIMTopRibNuplet& iFrom, ZIMTopRibNuplet* iTo, int iToDir, ZIMTopRibPropagation iMode,
                            const ZIMRawCollint& iSkipped);

  /// Tries the end section iEnd on each section of the run confused with the start, from its far end: true at the
  /// first that it joins, where with iConnect the ribbon closes; each that it does not join rules the closure out.
  /// iEndSupports and iStartSupports are the supports each end takes out of its cell, iSkipped both.
  bool JoinEndToStart(ZIMTopRibNuplet* iEnd, ZIMTopRibPropagation iMode, bool iConnect,
                      const ZIMRawCollint& iEndSupports, const ZIMRawCollint& iStartSupports,
                      const ZIMRawCollint& iSkipped);

  // ---- Inside an export --------------------------------------------------------------------------------------------

  /// Records where the tracks must meet, at every joint of the effective part.
  virtual void ComputeDataForHermetisation();

  /// Reads those records at both ends of the geometric section that covers iFirst to iLast; true when one has data.
  virtual bool ComputeHermetisation(ZIMTopRibGeoNuplet* iGeoNuplet, int iFirst, int iLast,
                                    ZIMRibHermetisationEnd& oStart, ZIMRibHermetisationEnd& oEnd);

  /// Deforms that geometric section to meet its neighbours, as the records ask. False when they ask nothing.
  virtual bool ComputeDeformation(ZIMTopRibGeoNuplet* iGeoNuplet, int iFirst, int iLast);

  /// Journals the tracks of a range (kAllSupports: on all supports) as created from the support cells. iEndVertices is
  /// a set of the kJournal bits, and iOnly, when given, restricts the sections.
  virtual void RecordAllCreatedEdges(ZIMQRXJournalList* iJournal, int iFrom, int iTo, ZIMListPtrZIMEdge* ioEdges,
                                     int iSupport, int iEndVertices, bool iParentsOfThisSupportOnly,
                                     const ZIMListPtrZIMTopRibNuplet* iOnly);

  /// The same for a ribbon of one section whose tracks are vertices.
  virtual void RecordCreatedVertices(ZIMQRXJournalList* iJournal, int iSupport, ZIMListPtrZIMVertex* ioVertices);

  // ---- State -------------------------------------------------------------------------------------------------------

  ZIMTopRibMacroTool* _MacroTool = nullptr;

  ZIMListPtrZIMTopRibNuplet _Nuplets;   ///< owned
  ZIMList<ZIMJointRecord> _Connexions;  ///< as long as _Nuplets; entry i is the joint before section i
  int _StartOfRib = 0;
  int _EndOfRib = 0;
  ZIMRibClosure _Type = ZIMRibClosure::kUndecided;

  /// The ends of the exported part: sections rather than indices, which insertions would shift.
  ZIMTopRibNuplet* _ExportedStart = nullptr;
  ZIMTopRibNuplet* _ExportedEnd = nullptr;
  ZIMQRXJournalList* _InnerEdgesJournal = nullptr;

  /// Among several branches that continue the ribbon, choose rather than take the last.
  bool _SelectBestList = true;

  /// Keeps the geometry of the supports alive. Made when first needed.
  std::unique_ptr<ZIMQRXFormol> _Formol;
  ZIMListPtrZIMGeometry _DebugGeometry;

  /// The wire of one support. Both maps count sections from the effective start.
  std::unique_ptr<WireUtilities> _WireUtilities;
  ZIMRawCollint _WireEdgeToNuplet;
  ZIMRawCollint _NupletToWireEdge;

 private:
  /// The walk of Contains over the sections.
  class ContainmentSearch;
  enum class LastSolState { kNone = 0, kListsOwned = 1, kNupletsOwned = 3 };
  enum class StartStrategy { kDiagonal = 1, kOffDiagonal = 2 };

  /// Raises kCodeBadArgument for anything but -1 and +1.
  static void CheckDirection(int iDir);
  /// Checks the direction, and answers the end under which its last solutions are stored.
  int LastSolEnd(int iDir) const;

  // Trimming the list
  void DropSlotsBeyond(int& ioIndex, int iDir, int iFirstExported, int iLastExported);
  void ReopenAt(int iIndex, int iDir);
  void CloneNupletsOf(ZIMTopRib& iSource, int iFirst, int iLast);
  /// Makes the tools forget a section that is about to be deleted.
  void CleanPrevNuplet(ZIMTopRibNuplet* iNuplet);
  /// Makes the tools forget the sections that go when every section is deleted in order, in one walk: a tool forgets
  /// its previous section when that lies no later than the last section that has the tool, as a CleanPrevNuplet before
  /// each delete would leave it.
  void CleanPrevNupletsOfAll();

  // Loop guard
  bool NupletsAreIdentical(int iFirst, int iSecond) const;
  void CheckEndHasMoved(int iDir);
  void LookForPattern(int iDir, int iIndex, int iRunLength, LoopPattern& ioPattern) const;
  void SetInfiniteLoopFlag(bool iFlag) { _InfiniteLoop = iFlag; }

  // One propagation step
  class GrowthStep;

  // Candidates
  class CandidateSearch;
  bool ChoseBestCoveredBumperForSupport(int iSupport, ZIMTopRibSupport* ioSupport, const ZIMRibStartList& iStarts,
                                        RibArgType iKind);

  // Initial sections: all combinations of one strategy, and a single combination
  void FindInitialNupletHi(RibArgType iKind, const ZIMRibStartSlots& iSlots, const ZIMRawCollint& iOrientations,
                           ZIMStartExtension iExtension, ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts,
                           ZIMRawCollint& ioEnds, StartStrategy iStrategy, const ZIMRibSlotTies* iTies);
  virtual void FindInitialNupletLow(RibArgType iKind, const ZIMRibStartList& iStarts,
                                    const ZIMRawCollint& iOrientations, ZIMStartExtension iExtension,
                                    ZIMArrayOfNupletsLists& oSolutions, ZIMRawCollint& oStarts, ZIMRawCollint& oEnds);
  int AppendInitialSolutions(RibArgType iKind, const ZIMRibStartList& iStarts, const ZIMRawCollint& iOrientations,
                             ZIMStartExtension iExtension, ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts,
                             ZIMRawCollint& ioEnds);
  bool AddBumpers(int iSupport, ZIMTopRibSupport& ioSupport, const ZIMRibStartList& iStarts, RibArgType iKind);
  static bool AllSupportsAreCanonic(const ZIMRibStartList& iStarts, RibArgType iKind);

  // Choice between branches
  int SelectBestNupletList(int iDir, ZIMArrayOfNupletsLists& iSolutions, const ZIMRibInsertionChoices& iChoices);
  /// Appends a choice for each list of new sections that can go in at the end, checked against the end section for a
  /// fillet's section on new supports, and not over inverted sections.
  void CollectInsertionChoices(ZIMSoftwareConfiguration* iConfig, int iDir, ZIMTopRibPropagation iMode, int iEndIndex,
                               ZIMTopRibNuplet* iPrototype, ZIMArrayOfNupletsLists& ioSolutions,
                               ZIMRibInsertionChoices& oChoices);
  /// Appends the best of several choices again, as the one taken; false, the choices and the lists (unless they are
  /// the end's last solutions) emptied, when none is best.
  bool KeepBestChoice(int iDir, ZIMArrayOfNupletsLists& ioSolutions, ZIMRibInsertionChoices& ioChoices);
  /// Puts the chosen section of the single branch first, where the family rearranges the branch because the section
  /// leaves its supports by no link cell ahead.
  void RearrangeSingleBranch(int iDir, ZIMTopRibPropagation iMode, ZIMArrayOfNupletsLists& ioSolutions,
                             ZIMRibInsertionChoices& ioChoices);
  /// On two fillet surfaces: 2 if the first section runs to a new edge, plus 1 if the second does.
  int SelectBestNuplet(ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond, const ZIMSupContacts* iStartContacts);
  bool CheckConnectionOverInvertedNuplets(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iPrototype,
                                          int iEndIndex, ZIMArrayOfNupletsLists& iSolutions, int iListIndex,
                                          int iSectionIndex);

  // Choice between joints
  class JointSearch;
  static bool CheckIfAlreadyConnected(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                                      int iSecondSide);
  bool CheckBetterContinuity(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond, int iSecondSide,
                             const ZIMRawColldouble& iFormerGaps, const ZIMRawCollint* iSkipped, bool iRollingOnly);
  bool CheckIfOppositeConnectionIsBetter(int iDir, ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                         const ZIMRawColldouble& iGaps);

  static ZIMDomain* FindGoodWireForEdge(const ZIMListPtrZIMDomain& iWires, ZIMEdge* iEdge);

  /// Directions left to propagate, and those of them that are compulsory: bit 1 for -1, bit 2 for +1.
  unsigned _PropagMask = 0;
  unsigned _CompulsoryPropagMask = 0;

  /// Borrowed solutions hide the ribbon's own. When shared, those of direction -1 stand for both.
  ZIMPerEnd<ZIMArrayOfNupletsLists*> _InitLastSol;
  ZIMPerEnd<ZIMArrayOfNupletsLists> _LastSol;
  ZIMPerEnd<LastSolState> _LastSolState;
  bool _SharedLastSol = false;

  /// The end section that the loop guard saw last, and how many times in a row.
  ZIMPerEnd<ZIMTopRibNuplet*> _LastCheckedEnd;
  int _StallCount = 0;
  bool _InfiniteLoop = false;

  bool _NeedToRearrange = false;

  /// What IsOnSharpBrdr and IsOnFreeBrdr found beyond the contacts of the ends.
  ZIMBorderVerdicts _BorderVerdicts;

  /// The long-propagation need that the search of a section's candidates in progress asked at the first support that
  /// may be extended, for the later ones. Between two supports a search reads the cells round a contact, works out
  /// that contact and adds to that support's candidates: it moves none of what the need reads (the ribbon's sections,
  /// ends and long-propagation flags, the sections' solution types and contacts, the cells, their records and stored
  /// kinds of sharpness), and it takes the macro tool's operator without journal, on the creation body or on a
  /// support's body, which the macro tool makes the creation body for every support on a domain: as the need's own
  /// takes leave it. The need is kept only while one search runs, for its direction; it is forgotten when a
  /// search begins or ends (a search nested in another leaves the outer one none), and when an end or a
  /// long-propagation flag of the ribbon moves.
  struct SearchLongNeed {
    bool inSearch = false;
    int dir = 0;
    std::optional<bool> need;
  };
  SearchLongNeed _SearchLongNeed;
  friend class SearchLongNeedScope;
};

/// Deletes the ribbon and then its macro tool, which the ribbon does not own; nothing for null.
void DeleteWithMacroTool(ZIMTopRib* iRibbon);

/// A ribbon of the family, or null for null or a ribbon of another family.
inline ZIMBlendRib* ToBlendRib(ZIMTopRib* iRibbon) { return iRibbon ? iRibbon->GetAsBlendRib() : nullptr; }
inline ZIMRlmRib* ToRlmRib(ZIMTopRib* iRibbon) { return iRibbon ? iRibbon->GetAsRlmRib() : nullptr; }
