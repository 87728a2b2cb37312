#pragma once

#include <array>
#include <memory>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "ribbon/intersection/contact_pairs.h"
#include "ribbon/model/ribbon_types.h"

class ZIMBlendRlm;
class ZIMIntersectRib;
class ZIMLocalIntersectionCollection;
class ZIMRlmMacroTool;
class ZIMSewingCompl;

/// Where the relimitation ribbons of one multi-ribbon relimitation cross one another or themselves, and what is done
/// there: at each crossing of two ribbons of one scar number a self-relimitation ribbon runs between the two skins; the
/// relimitation ribbons are cut at the crossings, the pieces to keep are chosen and joined again, and the ribbons on
/// the far side of each self-relimitation ribbon get the propagation state that lets the relimitation loop go on.
///
/// The multi-ribbon relimitation makes it (through its CreateSelfIntersect), runs it once, keeps it while it holds
/// self-relimitation ribbons, asks it later for the faces to delete, the journal update and the removal of unconnected
/// ribbons, and deletes it with itself. The fillet, the draft and the support-ribbon variant derive their own, and
/// override the hooks.
///
/// It owns its self-relimitation ribbons, their macro tool and the local intersections; the crossings that survive
/// are exit contacts of that macro tool, which owns their pairs. Within a stage, the first platform error is kept and
/// thrown when the stage ends, after the debug display and the reset of the cuttings of the exit contacts. Internal
/// errors are kCodeImpossibleState; a null ribbon taken from a list throws the ribbon internal error; other nulls are
/// reported, and the operation returns its neutral value.
class ZIMSelfIntersect : public ZIMTopRibObject {
 public:
  /// What FindRelimRibsOnOppositeSide found on one side of the far end of a self-relimitation ribbon.
  enum class OppositeDiagnosis {
    kNone = 0,
    /// Found through the link cell of the end contact, but it does not pass through the far vertex.
    kLinkedNotThrough = 1,
    /// It passes through the far vertex; its section there is known.
    kThrough = 2,
    /// Found through the ribbon being relimited, without link cell, and not through the far vertex.
    kRelimitedNotThrough = 4,
    /// The two sides belong together: both ribbons switch to the self-relimitation ribbon.
    kBothSwitch = 8
  };

  /// One side of the far end of a self-relimitation ribbon.
  struct OppositeSide {
    ZIMRlmRib* ribbon = nullptr;
    int direction = 0;
    /// The section at the far vertex, with its index and the support that touches it.
    ZIMTopRibNuplet* section = nullptr;
    int index = 0;
    int support = 0;
    ZIMCell* cellMet = nullptr;
    /// The end contact's link cell is a vertex.
    bool isVertexLink = false;
    OppositeDiagnosis diagnosis = OppositeDiagnosis::kNone;
  };

  /// The far end of a self-relimitation ribbon reached the vertex of another crossing, or not.
  static constexpr int kEndAtCrossing = 2;
  static constexpr int kEndElsewhere = 1;

  /// The modes of the search for crossings. From the relimitation loop, only the parts of the ribbons exported last are
  /// crossed, and only ribbons of one scar; otherwise the whole ribbons, and ribbons of no scar too.
  static constexpr int kLastExportedParts = 0;
  static constexpr int kWholeRibbons = 1;

  /// A null multi-ribbon throws kCodeImpossibleState. The multi-ribbon becomes this object's master.
  ZIMSelfIntersect(ZIMBlendRlm* iRelimitation, ZIMRibTopOp* iRibTopOp);
  ZIMSelfIntersect(const ZIMSelfIntersect&) = delete;
  ZIMSelfIntersect& operator=(const ZIMSelfIntersect&) = delete;
  /// Removes the debug geometry, deletes the self-relimitation ribbons, the local intersections and the macro tool.
  ~ZIMSelfIntersect() override;

  // ---- The whole treatment

  /// Finds the crossings (kLastExportedParts from the multi-ribbon; kWholeRibbons widens the search), builds the
  /// self-relimitation ribbons, cuts and selects. 1 when self-relimitation ribbons exist, else 0 and nothing is
  /// changed.
  virtual int Run(int iMode);
  /// Deletes the self-relimitation ribbons and the extra vertices, and empties the lists; the debug geometry stays in
  /// the factory, and the cut ribbons set aside are not deleted.
  virtual void PartialClean();
  /// Takes the macro tool over, deleting the former one.
  void SetMToolSelfRelim(std::unique_ptr<ZIMRlmMacroTool> iMacroTool);

  // ---- Crossings

  /// Fills the crossing lists; true when some remain. Every crossing kept becomes an exit contact of the
  /// self-relimitation macro tool, made at the first one. A crossing whose two contacts lie on different faces is
  /// recorded, in both orders, but left out of the lists. Those of the local intersections go to ioExtra when given.
  virtual bool IntersectRibs(int iMode, ZIMCrossingLists& ioCrossings, ZIMContactPairs* ioExtra);
  /// Called on each intersector before it runs, under the newer treatment of overlaps; here nothing.
  virtual void SetConfusionManagement(ZIMIntersectRib& /*ioIntersector*/) {}
  /// Called after it ran: appends the overlapping edges that invalid crossings may destroy.
  virtual void CheckConfusionManagement(ZIMIntersectRib& iIntersector, ZIMListPtrZIMEdge& ioEdges);
  /// Merges each group of coinciding crossings into the one that ComputeRedondantContactToKeep names.
  virtual void RemoveUselessExitContacts(ZIMCrossingLists& ioCrossings);
  /// The position of the crossing of the group to keep: the only one whose contacts leave through an edge; 0 keeps all.
  virtual int ComputeRedondantContactToKeep(const ZIMRawCollint& iGroup, ZIMCrossingLists& ioCrossings);

  // ---- Self-relimitation ribbons and cuts

  /// Builds a self-relimitation ribbon at each crossing, and removes from the lists (and deletes) the crossings that
  /// gave none. Crossings whose pair is in iExtra are skipped. Answers the number built; 0 also when an early check
  /// fails, without cleaning the lists.
  int CreateSelfRelimRibs(ZIMCrossingLists& ioCrossings, ZIMContactPairs* iExtra);
  /// The direction, kForward or kBackward, in which a ribbon leaves the crossing; 0 when it cannot be told. A
  /// specialisation may answer kBothDirections: forward is tried, then backward.
  virtual void ComputeSelfRelimDirection(ZIMContactPair* iPair, ZIMTopRibNuplet* iSection1, ZIMTopRibNuplet* iSection2,
                                         int iRelimiting1, int iRelimiting2, int& oDirection);
  /// Cuts each ribbon of the multi-ribbon at its crossings, adds the pieces to it and to oPieces, joins the pieces of
  /// the former connexions, and deletes (with iDeleteCut) or sets aside the ribbons cut.
  virtual void DuplicateRibs(ZIMCrossingLists& iCrossings, ZIMListPtrZIMRlmRib& oPieces, bool iDeleteCut);

  // ---- Selection of the pieces

  /// Decides which pieces to keep or remove, removes those, and joins and updates the others.
  void ComputeRibs(ZIMListPtrZIMRlmRib& ioCandidates);
  /// Classifies the candidates round each self-relimitation ribbon; one left unresolved throws kCodeImpossibleState.
  virtual void SelectRibs(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& ioRemove, ZIMListPtrZIMRlmRib& ioKeep,
                          ZIMListPtrZIMRlmRib& ioUncertain);
  /// Spreads a decision (false: remove) along the chain of ribbons from iRibbon in the direction, when that chain ends
  /// free without meeting a ribbon already decided.
  void PropagateTilFreeEnd(int iDirection, ZIMRlmRib* iRibbon, bool iKeep, ZIMListPtrZIMRlmRib& ioRemove,
                           ZIMListPtrZIMRlmRib& ioKeep);
  /// These append without testing; with debug channel 13 they show the ribbon and stop.
  static void AppendRibToKeep(ZIMListPtrZIMRlmRib& ioList, ZIMRlmRib* iRibbon, ZIMListPtrZIMGeometry* ioShown);
  static void AppendRibToRemove(ZIMListPtrZIMRlmRib& ioList, ZIMRlmRib* iRibbon, ZIMListPtrZIMGeometry* ioShown);
  static void AppendUncertainRib(ZIMListPtrZIMRlmRib& ioList, ZIMRlmRib* iRibbon, ZIMListPtrZIMGeometry* ioShown);
  /// Debug channel 13: shows the self-relimitation ribbons, then those of the multi-ribbon.
  void ShowRibs();
  /// Called once per ComputeRibs, to drop further ribbons; here nothing.
  virtual void RemoveUselessRibsFromBlendRlm(ZIMListPtrZIMRlmRib& /*ioKeep*/, ZIMListPtrZIMRlmRib& /*ioRemove*/) {}
  /// True keeps the neighbours of a loop candidate as uncertain instead of removing them; here false.
  virtual bool UncertainSelfIntersection(ZIMRlmRib* /*iSelfRelimitation*/, ZIMRlmRib* /*iCandidate*/, int /*iDir1*/,
                                         ZIMRlmRib* /*iOther*/, int /*iDir2*/, ZIMListPtrZIMRlmRib& /*iCandidates*/) {
    return false;
  }
  /// True turns a bridge into a loop, and a chain reaching the far vertex into one closing on the crossing; here false.
  virtual bool IsToKeepVsDualSelection(ZIMRlmRib* /*iCandidate*/, ZIMRlmRib* /*iSelfRelimitation*/) { return false; }
  /// On each side of the far end of the self-relimitation ribbon, the relimitation ribbon that it meets. ioDirection
  /// comes in as the ribbon's direction, and is negated when side 1 is ribbon B.
  virtual void FindRelimRibsOnOppositeSide(ZIMRlmRib* iSelfRelimitation, int iDirection, ZIMCell* iCell,
                                           ZIMRlmRib* iRibA, ZIMRlmRib* iRibB, ZIMListPtrZIMRlmRib& iUncertain,
                                           std::array<OppositeSide, 2>& oSides, int& ioDirection);

  // ---- After the relimitation loop

  /// Appends, once each, the last images of the skin faces to delete beside each self-relimitation ribbon, then those
  /// of the faces proposed by a specialisation that belong to the skin; records each ribbon's exported part. The flag
  /// is for the specialisations.
  virtual void ComputeFacesToDelete(ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace& ioFaces, bool iFlag);
  /// Updates each self-relimitation ribbon with the journal; one that becomes empty appends its two end vertices, read
  /// before the update.
  void UpdateWithJournal(ZIMQRXJournalList* iJournal, ZIMSewingCompl& ioComplement, ZIMListPtrZIMVertex& ioVertices);
  /// Deletes the self-relimitation ribbons that are not joined at both ends.
  void RemoveUnusedRibbons();
  /// The vertices that a specialisation lists for removal; null when it lists none.
  ZIMListPtrZIMVertex* GetSelfRelimVerticesToRemove() const { return _ExtraVertices.get(); }

 protected:
  ZIMBlendRlm* _BlendRlm;
  /// The macro tool of the self-relimitation ribbons; its exit contacts are the crossings.
  std::unique_ptr<ZIMRlmMacroTool> _MToolSelfRelim;
  /// These four are indexed alike. The cells, the skin face at the crossing of each ribbon, grow during the selection.
  std::vector<std::unique_ptr<ZIMRlmRib>> _SelfRelimRibs;
  ZIMListPtrZIMCell _SelfRelimCells;
  ZIMRawCollint _SelfRelimDirections;
  /// kEndAtCrossing or kEndElsewhere.
  ZIMRawCollint _SelfRelimEndStates;
  /// Filled by specialisations only.
  std::unique_ptr<ZIMListPtrZIMVertex> _ExtraVertices;
  ZIMListPtrZIMFace _FacesToDelete;
  ZIMListPtrZIMGeometry _DebugGeometry;
  ZIMRibTopOp* _RibTopOp;
  /// Made by the specialisations only.
  std::unique_ptr<ZIMLocalIntersectionCollection> _LocalIntersections;
  /// Replaced by their pieces, and kept in the multi-ribbon until the selection removes them; not owned.
  ZIMListPtrZIMRlmRib _CutRelimRibs;

 private:
  /// The worker of CreateSelfRelimRibs, in the file of the self-relimitation ribbons.
  class SelfRelimBuild;
  /// The worker of IntersectRibs, in the file of the crossings.
  class CrossingSearch;

  /// Step of ComputeFacesToDelete: appends, once each, the last images of the skin faces to delete beside the
  /// self-relimitation ribbon at iPosition (from 1). False, after a report, at a null ribbon or journal, which ends the
  /// computation.
  bool AppendSidesToDelete(int iPosition, ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace& ioFaces);
  /// Makes the macro tool of the self-relimitation ribbons, on the skins of the two ribbons of the first crossing.
  void CreateMacroTool(ZIMRlmRib* iFirst, int iFirstSkin, ZIMRlmRib* iSecond, int iSecondSkin);
  /// Classifies the candidates that touch the crossing of one self-relimitation ribbon; true when it is resolved.
  bool SelectRibsSingle(int iDirection, ZIMRlmRib* iSelfRelimitation, ZIMListPtrZIMRlmRib& iCandidates,
                        ZIMListPtrZIMRlmRib& ioRemove, ZIMListPtrZIMRlmRib& ioKeep, ZIMListPtrZIMRlmRib& ioUncertain);
  /// Sorts the candidates into those to remove, to keep and uncertain, spreads each decision along the chains that end
  /// free, and adds the ribbons set aside when cut to those to remove once some ribbon is kept.
  void DecideRibs(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& oRemove, ZIMListPtrZIMRlmRib& oKeep,
                  ZIMListPtrZIMRlmRib& oUncertain);
  /// UpdateConnexions round each self-relimitation ribbon, in order: oEndings and oStartings get the ribbons of each
  /// crossing.
  void UpdateSelfRelimConnexions(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& iRemove,
                                 ZIMListPtrZIMRlmRib& iUncertain, ZIMListPtrZIMRlmRib& oEndings,
                                 ZIMListPtrZIMRlmRib& oStartings);
  /// UpdatePropagations round each self-relimitation ribbon, in order, with the ribbons of its crossing.
  void UpdateSelfRelimPropagations(const ZIMListPtrZIMRlmRib& iEndings, const ZIMListPtrZIMRlmRib& iStartings,
                                   ZIMListPtrZIMRlmRib& iUncertain);
  /// Joins the kept ribbons that end and start at the crossing (and at the far vertex for kEndAtCrossing), and answers
  /// those of the crossing.
  void UpdateConnexions(int iDirection, ZIMRlmRib* iSelfRelimitation, int iEndState, ZIMListPtrZIMRlmRib& iCandidates,
                        ZIMListPtrZIMRlmRib& iRemove, ZIMListPtrZIMRlmRib& iUncertain, ZIMRlmRib*& oEnding,
                        ZIMRlmRib*& oStarting);
  /// Relinks the ribbons on the far side of the self-relimitation ribbon and sets their propagation state.
  void UpdatePropagations(int iDirection, ZIMRlmRib* iSelfRelimitation, ZIMCell* iCell, ZIMRlmRib* iEnding,
                          ZIMRlmRib* iStarting, ZIMListPtrZIMRlmRib& iUncertain);
  /// The rule that UpdatePropagations applies to the two diagnoses: false when nothing is to be updated.
  bool AnalysisOfDiags(int iDirection, std::array<OppositeDiagnosis, 2>& ioDiagnoses) const;
};
