#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "frame/ZIMSewingCompl.h"
#include "relimitation/loop/ZIMMultiRib.h"
#include "relimitation/ribbons/ZIMVertexOnNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"

class ZIMRlmMacroTool;
class ZIMRlmNuplet;
class ZIMRlmRib;
class ZIMSelfIntersect;
class ZIMTopReorderedRibMgr;
ZIM_DECLARE_LIST(ZIMRlmRib);

/// One relimitation of a ribbon operator: the relimitation ribbons that run along the border of one skin on the faces
/// that trim it, with the connexions that join the end of one ribbon to the start of the next, and the run that
/// carries them from their initial sections to closed loops and then trims the skin or reports the cuttings.
///
/// It owns its ribbons from Append on and deletes them in Clean; every ribbon of the list is a ZIMRlmRib. Connexion i
/// says that the end (+1) of its first member continues into the start (-1) of its second; a ribbon closed on itself
/// is both members of one connexion. The two lists of members always have the same length, survive Clean, and name
/// ribbons without owning them: a caller that deletes a ribbon removes its connexions first.
///
/// The fillet and the draft relimitations derive from it and override the operations marked as hooks; what is said of
/// a hook here is the base behaviour. It belongs to the ribbon operator that made it, which must outlive it. Directions
/// and ends are -1 or +1; ribbons, sections and connexions count from 1. A null ribbon, macro tool or section where one
/// is needed is reported, and the operation answers false, null or 0.
class ZIMBlendRlm : public ZIMMultiRib {
 public:
  // The verdicts on a ribbon end, of CheckIfEnded, CanBeConnected and CheckIfValid.

  /// Nothing to decide, or a failure.
  static constexpr int kEndUndecided = 0;
  /// Connected to the other end of the same ribbon.
  static constexpr int kEndClosed = 1;
  /// Connected to another ribbon; from CanBeConnected, may be.
  static constexpr int kEndConnected = 4;
  /// To be completed or propagated further.
  static constexpr int kEndGoesOn = 8;
  static constexpr int kEndInvalid = 16;

  // What CheckIfClosed changed, in its progress output.

  static constexpr int kNothingChanged = 0;
  static constexpr int kEndRewound = 1;
  static constexpr int kWaitingEndActivated = 2;

  /// The self-intersection mode without that bit: Run keeps the crossings found already.
  static constexpr int kKeepSelfIntersections = 0;
  /// The bit of the self-intersection mode that has Run remove crossing ribbons before it propagates.
  static constexpr int kRemoveSelfIntersections = 1;

  /// With iRelimitSkin, Run trims the skin once the loops are closed; otherwise it only reports the cuttings.
  ZIMBlendRlm(ZIMRibTopOp* iRibTopOp, bool iRelimitSkin);
  /// Clean, then the connexions and the sewing complement.
  ~ZIMBlendRlm() override;

  // ---- Lifetime and the ribbon list --------------------------------------------------------------------------------

  /// Deletes, in this order, the reordered ribbon manager, every ribbon, the self-intersection and the edges to keep;
  /// forgets the collecting macro tool and the ribbon operator; empties the list. The connexions stay.
  void Clean() override;
  /// Takes the ribbon over; answers the new number of ribbons. A hook.
  virtual int Append(ZIMRlmRib* iRib);
  /// The ribbon at that position, which is a relimitation ribbon; null as GetRib.
  ZIMRlmRib* GetRlmRib(int iIndex) const;
  /// Withdraws the ribbon's tracks from the sewing complement, then the base's removal. Nothing is deleted.
  void RemovePosition(int iPosition) override;
  /// The same withdrawal alone.
  void RemoveRibTracksFromSewingCompl(int iPosition);
  /// Takes the ribbon out without deleting it; one that is not listed throws "TopOpIntRibbonInternalError". A hook.
  virtual void RemoveRib(ZIMRlmRib* iRib);
  /// Takes every ribbon out, from the last, without deleting them. A hook.
  virtual void RemoveAll();
  /// Deletes the ribbons without sections, and compacts the list. Connexions that name them are removed first. A hook.
  virtual void RemoveEmptyRibs();

  /// The support (1 or 2) of the skin to relimit, from the first ribbon's macro tool; 0 without ribbon.
  int GetPosSkinToRlm() const;
  /// The first ribbon, outside iExcluded, that holds a section on that cell (and second cell), with the section and
  /// the support; null when none does or iCell is null.
  ZIMRlmRib* LocateCell(ZIMCell* iCell, ZIMCell* iCell2, int& oNupletIndex, int& oSupport,
                        const ZIMListPtrZIMRlmRib* iExcluded = nullptr) const;
  /// Whether some ribbon of the list shares the start or the end vertex of the given one's tracks on support 1.
  bool HasCommonVertices(ZIMRlmRib* iRib, bool& oAtStart, bool& oAtEnd) const;
  /// Appends each ribbon that still has to propagate, with its direction, or kBothDirections for a ribbon free at both
  /// ends; a ribbon is listed once.
  void GetFreeRibbons(ZIMListPtrZIMTopRib& ioRibs, ZIMRawCollint& ioDirections) const;

  // ---- Options and state -------------------------------------------------------------------------------------------

  /// Some propagation step added sections, so the skin is to be split.
  void SetSplitSkinToRlm() { _SplitSkin = true; }
  bool HasSkinToBeSplitted() const { return _SplitSkin; }
  /// On by default: Run removes the ribbons of open chains at its end.
  void SetOpenLoopRemovalMode(bool iIsOn) { _OpenLoopRemovalMode = iIsOn; }
  bool GetOpenLoopRemovalMode() const { return _OpenLoopRemovalMode; }
  /// kRemoveSelfIntersections by default.
  void SetSelfIntersectMode(int iMode) { _SelfIntersectMode = iMode; }
  /// Edges that the clean-up after the relimitation must not destroy. The relimitation takes the list over.
  void AddEdgeToKeep(std::unique_ptr<ZIMListPtrZIMEdge> iEdges);
  /// Null when none were given.
  const ZIMListPtrZIMEdge* GetEdgeToKeep() const { return _EdgesToKeep.get(); }
  /// Some ribbon stopped on a free border of its relimiting support.
  bool HasFreeRelimBorderBeenReached() const { return _FreeRelimBorderReached; }
  /// Whether a self-intersection was run and kept.
  bool GetShellDisconnectionMode() const { return _SelfIntersect != nullptr; }

  // ---- Connexions --------------------------------------------------------------------------------------------------

  /// The end of iFirst continues into the start of iSecond. A ribbon closed on itself gives up its self-connexion to a
  /// new partner, unless it is closed at a vertex that the partner also starts (or ends) at; then both stay.
  void SetConnexion(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond);
  int GetNbConnexion() const { return _FirstMembers.Size(); }
  /// oCoincident, when given, tells whether the first's end vertex and the second's start vertex on their relimiting
  /// supports are one vertex; it is left alone when a member is null.
  void GetConnexion(int iIndex, ZIMRlmRib*& oFirst, ZIMRlmRib*& oSecond, bool* oCoincident = nullptr) const;
  void SwapConnexion(int iIndex, ZIMRlmRib* iFirst, ZIMRlmRib* iSecond);
  /// An index out of range throws kCodeImpossibleState.
  void RemoveConnexion(int iIndex);
  /// Every connexion in which the ribbon takes part.
  void RemoveConnexion(ZIMRlmRib* iRib);
  void RemoveAllConnexions();
  /// Whether the ribbon's end in that direction is connected, and at which connexion.
  bool IsRibbonConnected(ZIMRlmRib* iRib, int iDirection, int* oIndex = nullptr) const;
  /// The ribbon that follows in that direction, by the first connexion that fits: with iOnlyCoincident one whose end
  /// vertices coincide, and with iSameScar only when both ribbons have the same scar number. A hook.
  virtual ZIMRlmRib* GetNextRib(int iDirection, ZIMRlmRib* iRib, bool iOnlyCoincident, bool iSameScar);
  /// Follows GetNextRib from the ribbon; each ribbon left behind goes to ioVisited, and oLast is where the walk stops.
  /// True for an open chain, false when the walk came back to a visited ribbon.
  bool GetNextRibs(int iDirection, ZIMRlmRib* iRib, ZIMListPtrZIMRlmRib& ioVisited, ZIMRlmRib*& oLast);

  // ---- Relimitation loops ------------------------------------------------------------------------------------------

  /// The number of closed loops that the connexions make.
  int GetNbRelimitationLoops() const;
  /// Removes, when the open-loop removal mode is on, the ribbons of chains that belong to no closed loop, and deletes
  /// every ribbon that takes part in no connexion.
  void RemoveOpenLoops();

  // ---- Pieces, journal and sewing complement -----------------------------------------------------------------------

  /// The ribbon cut at the vertices (ZIMRlmRib::CutRib), without null pieces, connected one after the other; the
  /// inner ends are neither free nor to propagate. The pieces are the caller's; the records come back sorted.
  std::vector<std::unique_ptr<ZIMRlmRib>> CutRlmRib(ZIMRlmRib* iRib, ZIMVerticesOnNuplet& ioVertices);
  /// Every ribbon follows the journal; with iWithSelfIntersection the self-intersection's ribbons too, and the
  /// connexions at a vertex that it removed go.
  void UpdateWithJournal(ZIMQRXJournalList* iJournal, bool iWithSelfIntersection);
  /// Gathers into the complement the complementary faces that the extrapolation edge ribbons of out-sections used, and
  /// marks those ribbons exported. Null when a ribbon entry is null.
  ZIMSewingCompl* GetCompl();

  // ---- Running ------------------------------------------------------------------------------------------------------

  /// Splits the ribbons at their relimitation borders, removes crossings, grows every end until it is settled, closes
  /// the loops, and trims the skin or reports the cuttings. True when the loops closed and no compulsory propagation is
  /// left. iJournal only goes to the trimming. Open ends that nothing settles throw kCodeBadDirection with
  /// iClosureRequired; without it the skin is left untrimmed. More re-propagation passes than 50 times the first
  /// order's count throw "TopOpInRibbon_InternalErrorForInfiniteLoop_ERR_6135".
  bool Run(ZIMQRXJournalList* iJournal, bool iClosureRequired, bool iNoCuttingReport, bool iUpdateTouch) override;
  /// Grows one end of a ribbon step by step until its verdict is no longer kEndGoesOn. True when it got connected or
  /// closed, or had nothing to do. A hook.
  virtual bool RunAway(int iDirection, int iRibIndex);
  /// Both ends of a ribbon, the best direction first, with the macro tool's default solution type set to kSolAny for
  /// the time. False, and nothing done, when that type is kSolAny already. A hook.
  virtual bool ShortRun(int iRibIndex);
  /// Completes the initial sections of the ribbons that have sections to complete. With iMarkRelimOnly, a ribbon whose
  /// sections all lie on one relimiting cell is marked exported, for the relimitation only. Seventeen steps in a row
  /// that leave the last section unchanged throw kCodeImpossibleState.
  void CompleteInitialNuplets(bool iMarkRelimOnly);
  /// Runs a new self-intersection in that ZIMSelfIntersect mode, which is kept when it succeeds. Its error passes on
  /// after it is deleted.
  void RemoveSelfIntersecting(int iMode);
  /// Each ribbon's sections that are tangent designs, with their sides.
  void GetTangentDesignNuplets(ZIMListPtrZIMTopRibNuplet& ioNuplets, ZIMRawCollint& ioSides);
  /// Resets the exported part of the ribbons whose exports were made for the relimitation only.
  void RemovePureRelimExportedPartInfos();

  // ---- End verdicts ------------------------------------------------------------------------------------------------

  /// What becomes of the ribbon's end in that direction, after it grew: kEndGoesOn, kEndConnected, kEndClosed or
  /// kEndInvalid, or kEndUndecided on a failure. It may connect the ribbons, duplicate the one met, record an
  /// extrapolation contact, move sections from one ribbon into another, and ask again.
  int CheckIfEnded(int iRibIndex, int iDirection, bool iCheckConnection, bool iVertexTrackJoins);
  /// The verdict on joining the end iDir1 of the first ribbon to the second's section in iDir2: kEndGoesOn while the
  /// end section must still be completed, kEndConnected, or kEndInvalid for a ribbon that would close inside its own
  /// export (with iCheckSelfClosing). A hook.
  virtual int CanBeConnected(ZIMRlmRib* iRib1, ZIMRlmNuplet* iNuplet1, int iDir1, ZIMRlmRib* iRib2,
                             ZIMRlmNuplet* iNuplet2, int iDir2, bool iCheckSelfClosing);
  /// Marks for diagnosis the face that the skin contact of the ribbon's last section in its first direction still to
  /// propagate lies on.
  void ComputeErrDiags(ZIMRlmRib* iRib);

  // ---- Closing and trimming ----------------------------------------------------------------------------------------

  /// True when no ribbon end is left open; otherwise rewinds ends, stops those on free borders, or activates a waiting
  /// end that may close the gap, and says which in oProgress (kNothingChanged, kEndRewound, kWaitingEndActivated). An
  /// open end of a ribbon that relimits nothing, when candidates are sought, throws kCodeImpossibleState. A hook.
  virtual bool CheckIfClosed(int& oProgress);
  /// Reports the tracks as cuttings of the supports, after merging the end vertices with their link cells. A hook.
  virtual void UpdateCuttingsAndMerge();
  /// When the split-skin flag is set: disconnects the skin, removes its faces on the wrong side of the splitting edges
  /// (and iExtraEdges), and marks every ribbon exported over its whole range.
  void RelimitSkin(ZIMQRXJournalList* iJournal, const ZIMListPtrZIMEdge* iExtraEdges, bool iUseOperatorForFaces);
  /// Appends the tracks on the skin of the parts still to export (of the whole ribbons with iWholeRibbons), and with
  /// ioSides for each the side of the skin that goes. With iWithLoopExtensions the sections are laid on their
  /// complementary faces, which join the sewing complement and are exported. iSideVersusShell turns the side of a
  /// face that lies on side -1 of the skin.
  void GetSplittingEdge(ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint* ioSides, bool iWithLoopExtensions,
                        bool iWholeRibbons, bool iSideVersusShell);
  /// The macro tool of that ribbon starts collecting splitting edges afresh, for its own and for every other ribbon on
  /// the same skin domain; it stays the collecting macro tool until Clean.
  void CuttingEdgesForInactiveRib(int iRibIndex);
  /// The parts of the ribbon still to export, as splitting edges of the collecting macro tool.
  void CuttingEdgesForOneRib(ZIMRlmRib* iRib);
  /// Destroys the vertices that the self-intersection gave up; a ribbon end section without end vertex throws
  /// kCodeImpossibleState.
  void RemoveSelfRelimVertices();
  /// Appends the faces that the self-intersection deletes; nothing without one.
  void ComputeSelfRelimFacesToDelete(ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace* ioFaces, bool iReportEdges);

  // ---- Hooks -------------------------------------------------------------------------------------------------------

  /// Asked before each propagation step of an end; true stops it for now.
  virtual bool CheckIfAnotherRibIsToActivate(int /*iRibIndex*/, int /*iDirection*/) { return false; }
  /// A new self-intersection of this relimitation.
  virtual std::unique_ptr<ZIMSelfIntersect> CreateSelfIntersect();
  /// Whether two ribbons belong to one relimitation family: both non-null, on the same macro tool.
  virtual bool HasCompatibleNumScar(ZIMRlmRib* iRib1, ZIMRlmRib* iRib2);
  virtual bool SkinCanBeExtrapolated(ZIMRlmRib* /*iRib*/, int /*iDirection*/) { return false; }
  virtual bool ShouldBeExtrapolatedInThisDirection(ZIMRlmRib* /*iRib*/, int /*iDirection*/, ZIMRlmRib* /*iOther*/,
                                                   int /*iOtherDirection*/) {
    return true;
  }
  /// The ribbon utility's ConnectRib; true, or with iWithResult what it reported.
  virtual bool ConnectRibWithRib(ZIMTopRib* iRib1, int& ioIndex1, int iDir1, ZIMTopRib* iRib2, int& ioIndex2, int iDir2,
                                 ZIMTopRibNupletConnexion* iConnexion, bool iWithResult);
  /// The end iDirection of iRib1 (section iIndex1) has just joined iRib2, whose facing end stops being free.
  virtual void UnsetPropagationOnConnectedRibbons(int iDirection, ZIMRlmRib* iRib1, int iIndex1, ZIMRlmRib* iRib2);
  /// Removes the contacts where ribbons of one scar run confused, and the vertices that neither keeps.
  virtual void FindConfusionsBetweenRibbons();
  /// The same for one pair of ribbons, intersected with ioScratch, the macro tool on the two skins that the first pair
  /// makes; false when a macro tool or the topological operator is missing (reported), which ends the search.
  bool FindConfusionsOfPair(ZIMRlmRib* iOne, ZIMRlmRib* iTwo, std::unique_ptr<ZIMRlmMacroTool>& ioScratch);
  virtual bool NewNotchesActivated(ZIMRlmRib* /*iRib*/) { return false; }
  /// Recalculates the touch flags of the shells of the supports and of the partings.
  virtual void UpdateTouchFlagsOnShells();
  /// The same for the skin's shell alone.
  void UpdateTouchFlagsOnSkinShell();
  /// Asked after each connexion that the end verdicts record.
  virtual void CheckForUnpropag() {}

  // ---- New ribbons from sections -----------------------------------------------------------------------------------

  /// With ioRib null, a new ribbon on the one section, appended (and so owned here), connected to the neighbour when
  /// their ends may join (iNeighbourSide kForward: the neighbour's end into the new start); else the section joins
  /// ioRib at iIndex in iDirection, with oIndex the result of the insertion. The track on the skin becomes an edge for
  /// out-sections of the macro tool.
  void InitINRelimWithNewRlmNuplet(ZIMRlmRib*& ioRib, ZIMRlmNuplet* iNuplet, int iIndex, int iOrientation,
                                   ZIMTopRib* iRibToRelimit, ZIMRlmMacroTool* iMacroTool, int iNumScar,
                                   ZIMRlmRib* iNeighbour, int iNeighbourSide, int iDirection, int& oIndex);

  // ---- Debugging ---------------------------------------------------------------------------------------------------

  /// The connexions, by the tags of their ribbons, then each ribbon's own dump.
  void Dump(ZIMQRXOutput& ioOut) override;

 protected:
  /// One propagation step: ioAnyGrowth and ioAnyGrowth2 become true when sections were added. With iCheckEnd the end
  /// verdict decides the answer (true only for kEndGoesOn) and oConnected follows it; without, the answer is whether
  /// sections were added. When sections were added oStopped is the negation of the answer; otherwise it is left alone.
  bool RunOneStep(int iRibIndex, int iDirection, ZIMTopRibPropagation iMode, bool& oConnected, bool* ioAnyGrowth,
                  bool* ioAnyGrowth2, bool* oStopped, bool iCheckEnd);
  /// The exit sections that stop the ribbon: those of every compatible ribbon, recorded in the ribbon's macro tool.
  void SetExit(ZIMRlmRib* iRib, int iDirection);
  /// The verdict on an end that reached no ribbon by propagation: that of a special section whose track it lies on,
  /// or a join with the ribbon that starts at its vertex. kCodeBadDirection for a bad direction.
  int CheckIfValid(int iDirection, ZIMRlmMacroTool* iMacroTool, ZIMRlmRib* iRib, int iEndIndex, ZIMRlmNuplet* iNuplet,
                   ZIMSupContact& iContact, bool iCheckConnection);
  /// Whether the other ribbon may be duplicated at iIndex so that both sides of the crossing survive; oConnexionIndex
  /// is the ribbon's place among the members of that side.
  bool CanDuplicateRlmRib(int iDirection, ZIMRlmRib* iRib, int iIndex, ZIMRlmRib* iOther, int iOtherIndex,
                          int& oConnexionIndex);
  /// Hands the end section a pair of contacts for its extrapolation, towards the other ribbon's section, and records
  /// the other ribbon as the one the end vertex came from.
  void SetContactForExtrapolation(int iDirection, ZIMRlmRib* iRib, int iEndIndex, int iOtherRibIndex, int iOtherIndex);
  /// The closed loops, each as a list of ribbons.
  std::vector<ZIMListPtrZIMTopRib> GetAllRelimitationLoops() const;
  /// Withdraws the ribbon's tracks on complementary faces from the sewing complement, also those of the extrapolation
  /// edge ribbons of its out-sections. A face left with none is no longer exported; an extension that then has more
  /// than one complementary face throws kCodeImpossibleState.
  void RemoveRibTracksFromSewingCompl(ZIMRlmRib* iRib);
  /// The same for the extrapolation edge ribbons of the out-section, at both ends and on both supports.
  void RemoveExtrapolationTracksFromSewingCompl(ZIMRlmNuplet& iOut);

  /// For the derived relimitations.
  ZIMRibTopOp* GetRibTopOp() const { return _RibTopOp; }
  /// Null before the first propagation of Run.
  ZIMTopReorderedRibMgr* GetReorderedRibMgr() const { return _ReorderedRibMgr.get(); }

 private:
  /// The working state of one call of CheckIfEnded.
  class EndVerdict;
  /// The working state of one call of CheckIfValid.
  class ValidityCheck;
  /// Step of CheckIfClosed: activates the waiting end of another ribbon that comes first along the ribbon relimited
  /// among those that may close the gap at the open end; false at a missing ribbon.
  bool ActivateWaitingEnd(ZIMRlmRib& iRibbon, int iDirection, int& oProgress);
  /// Whether the other ribbon's waiting end at -iDirection may close the gap at the ribbon's open end.
  bool MayCloseGap(ZIMRlmRib& iOther, ZIMRlmRib& iRibbon, int iDirection, ZIMTopRib* iRelimited);
  /// The ribbon relimits nothing where it must: its diagnosis, and kCodeImpossibleState.
  [[noreturn]] void FailWithDiagnosis(ZIMRlmRib& iRibbon);
  /// Splits the ribbon where it leaves its relimiting border; oNbPieces counts the pieces, which follow it in the list.
  bool SplitRibbonAtRelimBorders(int iRibIndex, int* oNbPieces);
  void SplitRibbonsAtRelimBorders();
  // The steps of Run; each is false when it met a missing ribbon, which ends the run with false.
  /// The short propagation of every ribbon; oAllDone tells whether each one ran and, from a level on, left no end to
  /// propagate.
  bool RunShortPropagations(bool& oAllDone);
  /// Grows every end of every ribbon, the best direction first; at the first propagation, then the ends that the
  /// hooks put off, in the orders they give.
  bool PropagateEveryEnd();
  /// Unsets every direction that is not compulsory; true when none is left.
  bool RemoveNonCompulsoryPropags();
  /// The clone of the other ribbon at iIndex, which takes over the connexion found and is appended; null when it may
  /// not be made.
  ZIMRlmRib* DuplicateRlmRib(int iDirection, ZIMRlmRib* iRib, int iIndex, ZIMRlmRib* iOther, int iOtherIndex);
  /// Activates the last ribbon of the chain that follows in that direction, when the specifications kept it waiting.
  void PropagateActivationBecauseOfSpecs(ZIMRlmRib* iRib, int iDirection, ZIMRlmRib* iOther);
  /// Keeps, among two candidates or more, those that are not inactive because of specifications, if any.
  void RemoveNonPriorityCandidates(ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirections);
  /// The loop that the ribbon belongs to, walking on copies of the connexions whose used entries are cleared; none
  /// when no walk closes.
  std::optional<ZIMListPtrZIMTopRib> GetLoopWithRib(ZIMRlmRib* iRib, ZIMListPtrZIMTopRib& ioRemaining,
                                                    ZIMListPtrZIMRlmRib& ioFirsts,
                                                    ZIMListPtrZIMRlmRib& ioSeconds) const;

  ZIMRibTopOp* _RibTopOp;
  bool _SplitSkin = false;
  ZIMSewingCompl _Compl;
  /// What the collecting macro tool gave up when it started collecting; held, never read.
  std::unique_ptr<ZIMSplittingEdges> _ReleasedSplittingEdges;
  ZIMListPtrZIMRlmRib _FirstMembers;
  ZIMListPtrZIMRlmRib _SecondMembers;
  ZIMRlmMacroTool* _CollectingMacroTool = nullptr;
  bool _OpenLoopRemovalMode = true;
  int _SelfIntersectMode = kRemoveSelfIntersections;
  std::unique_ptr<ZIMSelfIntersect> _SelfIntersect;
  bool _RelimitSkin;
  std::unique_ptr<ZIMListPtrZIMEdge> _EdgesToKeep;
  bool _FreeRelimBorderReached = false;
  std::unique_ptr<ZIMTopReorderedRibMgr> _ReorderedRibMgr;
  bool _FirstPropagation = true;
};
