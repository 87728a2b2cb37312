#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "fillet/relimitation/ZIMLocalSelection.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"

class ZIMBlendTopOp;
class ZIMEdgeRibbon;
class ZIMRibInit;
class ZIMMathVector;
class ZIMPlanarRibMaker;
class ZIMRlmBlend;
class ZIMTopRibSupport;
struct ZIMTopSharpness;

ZIM_DECLARE_LIST(ZIMEdgeRibbon);

/// The self-intersection of a fillet relimitation: where the skins of several fillet ribbons of one blend operator
/// cross, it decides which relimitation ribbons, born at the crossings or belonging to the multi-ribbon, bound the
/// result. It replaces the hooks of the general self-intersection with the rules of fillets:
///
/// - crossings that are artefacts of tangent skins are pruned, and one crossing is chosen among redundant ones;
/// - with several ribbon initialisations, the ribbons that close loops through crossing vertices are kept, or else
///   those met walking open chains from free ends;
/// - in the skin-skin mode of the operator (or with the debug switch "Fillet_FaceFaceMultiRib" at 1), a local
///   selection is made at each vertex where two fillet ribbons cross, completed when the ribbons are duplicated, and
///   decided by shooting a small planar test ribbon; the same local data give the opposite ribbons of a crossing and
///   the fillet faces to delete around it;
/// - in the ignore-sharp-edge mode, each contact that the fillet relimitation recorded gets an ignore-sharp-edge local
///   intersection, run before the general treatment;
/// - the relimitation ribbons of edge ribbons that keep nothing are removed, with their skin faces.
///
/// The fillet relimitation makes it through its CreateSelfIntersect, runs it once, deletes it when Run answers 0, and
/// otherwise keeps it until its next run, asking it for the faces to delete and the vertices of the removed ribbons.
/// It refers to the operator and the relimitation (the base's multi-ribbon), and owns its local selections, which live
/// as long as it does. The skin-skin mode is fixed at construction. The software configuration of every release test
/// is that of the self-relimitation macro tool, unless a comment names another.
///
/// Where its operations take lists, they are, in this order: the relimitation ribbons to classify, those to remove,
/// those to keep, and the uncertain ones; nothing is appended twice to the same list. Null objects are reported and
/// end the operation with its neutral answer; inconsistent topology throws kCodeImpossibleState (0x20002); a support
/// index outside a section throws kCodeBadSupportIndex, an empty support slot or a missing factory the ribbon internal
/// error 23.
///
/// The base's hooks keep the base's signatures: the crossings come in a ZIMCrossingLists; DuplicateRibs fills the
/// pieces list, which is the list of relimitation ribbons that RecordSelectionCandidates receives;
/// FindRelimRibsOnOppositeSide fills one OppositeSide per side and sets its last argument to 0. Test ribbons and their
/// makers come back owned by the caller.
class ZIMFilSelfIntersect : public ZIMSelfIntersect {
 public:
  /// The class IsExitContactToKeep gives a crossing that stays: its touched sections, or their supports, are in on
  /// both sides, or on neither (transitions to the neighbouring sections counted).
  static constexpr int kKeptBothIn = 1;
  static constexpr int kKeptBothOut = 2;
  /// Kept because the two edge ribbons meet; such a crossing neither counts nor is removed within its run.
  static constexpr int kKeptBetweenMeetingChains = 3;

  /// A relimitation ribbon with the section index and the end (+1 or -1) at which it reaches a link cell.
  struct SelectedEnd {
    ZIMRlmRib* ribbon = nullptr;
    int nupletIndex = 0;
    int end = 0;
  };

  /// A closed loop of relimitation ribbons, in walking order, with the skin face and the index of each crossing
  /// vertex it passes (i for the start vertex of self-relimitation ribbon i, n + i for its far-end vertex).
  struct ClosedLoop {
    ZIMListPtrZIMRlmRib ribbons;
    ZIMListPtrZIMFace faces;
    ZIMRawCollint crossings;
  };

  /// The walks of SelectRibsForOpenLoops: the lists that it was handed, the start ribbons with their walking sides
  /// (a walk that reaches a self-relimitation ribbon ending at another crossing inserts starts after its own), the
  /// crossing vertices stepped across, and the ribbons not followed that go unless a later walk follows them.
  struct OpenChainWalk {
    ZIMListPtrZIMRlmRib& candidates;
    ZIMListPtrZIMVertex& startVertices;
    ZIMListPtrZIMVertex& farEndVertices;
    ZIMListPtrZIMRlmRib& remove;
    ZIMListPtrZIMRlmRib& keep;
    ZIMListPtrZIMRlmRib startRibs = {};
    ZIMRawCollint sides = {};
    ZIMListPtrZIMVertex crossed = {};
    ZIMListPtrZIMRlmRib deferred = {};
  };

  /// The walks of WalkClosedLoops: the lists that it was handed, the count of far-end crossings stepped across, the
  /// debug channel that shows each ribbon walked, and the ribbons walked so far.
  struct ClosedLoopWalk {
    ZIMListPtrZIMRlmRib& candidates;
    ZIMListPtrZIMVertex& starts;
    ZIMListPtrZIMVertex& farEnds;
    int& nbFarEndCrossings;
    ZIMQRXActivateDebug* debug = nullptr;
    ZIMListPtrZIMRlmRib visited = {};
  };
  /// How a walk for a closed loop ends: at a ribbon without end vertex, open, on one of its ribbons, on its first.
  enum class LoopWalkEnd { kNoEndVertex, kOpen, kClosed, kClosedOnFirst };

  /// How a chain goes on across a crossing vertex (StepAcrossVertex): the next ribbon, the two others (null when
  /// none) and the skin face there.
  struct CrossingStep {
    ZIMRlmRib* next = nullptr;
    ZIMRlmRib* other1 = nullptr;
    ZIMRlmRib* other2 = nullptr;
    ZIMFace* face = nullptr;
  };

  /// The base's construction on the relimitation, which must not be null (kCodeImpossibleState). A null operator
  /// throws kCodeImpossibleState. Skin-skin mode when the operator has fewer than two ribbon initialisations and says
  /// that it runs a skin-skin multiple operation.
  ZIMFilSelfIntersect(ZIMRlmBlend* iRelimitation, ZIMBlendTopOp* iOperator);
  /// Deletes the local selections, then the base deletes the macro tool, the local intersections and the vertex list.
  ~ZIMFilSelfIntersect() override;

  // ---- The whole treatment

  /// In the ignore-sharp-edge mode of the operator, with contacts recorded by the relimitation: makes a local
  /// intersection collection and a self-relimitation macro tool on the operator's skin shell, with one
  /// ignore-sharp-edge local intersection per contact. Then the base's run, whose answer it gives; 0 also when the
  /// preparation misses an object.
  int Run(int iMode) override;
  bool IsSkinSkinMode() const { return _IsSkinSkinMode; }

  // ---- Crossings

  /// After the base's pruning, removes the crossings that IsExitContactToKeep rejects, and within each run of
  /// crossings between the same two ribbons, those that do not count when another counts. Vertices of removed
  /// crossings are destroyed unless a surviving crossing ends on them or, from the level
  /// Fillet_SelfIntersectNoDestroyVertexOnInUseVertex on, they end a track edge. A removed crossing that is an exit
  /// contact of the self-relimitation macro tool is cleared there, else deleted.
  void RemoveUselessExitContacts(ZIMCrossingLists& ioCrossings) override;
  /// Its first step: appends to ioListed the positions of the crossings to remove, run by run, and to ioInUse the
  /// vertices of crossings that end a track edge (of every crossing, or from a level of the removed ones only, as
  /// iCollectsForEvery and iKeepsInUse say). False, reported, at a missing pair.
  bool ListUselessExitContacts(ZIMCrossingLists& ioCrossings, bool iCollectsForEvery, bool iKeepsInUse,
                               ZIMRawCollint& ioListed, ZIMListPtrZIMVertex& ioInUse, ZIMListPtrZIMGeometry& ioShown);
  /// Its second: removes the listed crossings, destroying their vertices that no surviving crossing ends on and that
  /// are not in iInUse. False, reported, when the first crossing's ribbon or its macro tool is missing.
  bool DropExitContacts(ZIMCrossingLists& ioCrossings, const ZIMRawCollint& iListed, const ZIMListPtrZIMVertex& iInUse);
  /// The base's answer when not 0, or with fewer than two ribbon initialisations; otherwise the crossing whose other
  /// edge ribbon lies nearest, beyond the squared resolution, to the point of the first crossing listed; 0 when no
  /// distance decides.
  int ComputeRedondantContactToKeep(const ZIMRawCollint& iGroup, ZIMCrossingLists& ioCrossings) override;
  /// Whether the crossing of the relimitation ribbons iRibA and iRibB stays, and then its class (kKeptBothIn,
  /// kKeptBothOut or kKeptBetweenMeetingChains). A crossing on a closed edge, or whose touched fillet section
  /// is not found, does not stay.
  bool IsExitContactToKeep(ZIMContactPair* iPair, ZIMRlmRib* iRibA, ZIMRlmRib* iRibB, int& oClass);
  /// In skin-skin mode, switches the intersector's handling of overlaps off and asks the operator to restore the
  /// overlaps after the relimitation; otherwise nothing.
  void SetConfusionManagement(ZIMIntersectRib& ioIntersector) override;
  /// Appends the intersector's overlapping edges; in skin-skin mode, any throws kCodeImpossibleState.
  void CheckConfusionManagement(ZIMIntersectRib& iIntersector, ZIMListPtrZIMEdge& ioEdges) override;

  // ---- Duplication and local selections at crossings

  /// When local selections are active (skin-skin mode, or the debug switch "Fillet_FaceFaceMultiRib" at 1, read at
  /// each call), makes one local selection per vertex where two ribbons cross on edges (one ribbon meeting itself
  /// only from the literal level 9999), then the base's duplication (its flag: true outside skin-skin mode, whatever
  /// iDeleteCut says), then records the candidates of every selection among oPieces.
  void DuplicateRibs(ZIMCrossingLists& iCrossings, ZIMListPtrZIMRlmRib& oPieces, bool iDeleteCut) override;
  /// Whether the crossing that starts self-relimitation ribbon iSelfRelimitation (of kind kEndElsewhere) is
  /// uncertain: a local selection made for it on the spot is not valid and one of its opposite solution types is
  /// exactly kSolOut. False when no self-relimitation ribbon decides.
  bool UncertainSelfIntersection(ZIMRlmRib* iSelfRelimitation, ZIMRlmRib* iFirst, int iFirstEnd, ZIMRlmRib* iSecond,
                                 int iSecondEnd, ZIMListPtrZIMRlmRib& iCandidates) override;
  /// The first ignore-sharp-edge contact of the relimitation at the vertex; null without one or without relimitation.
  ZIMLocalSelection* FindIgnoreSharpEdgeSelection(ZIMVertex* iVertex) const;
  /// Copies into ioSelection the link cells (both must be edges), convexities, ribbons, support indices, opposite
  /// solution types, section indices and contact ribbon of iOther, marks it as having a local intersection, and finds
  /// its link edges.
  void InitSelectionFromIgnoreSharpEdge(ZIMLocalSelection* ioSelection, ZIMLocalSelection* iOther);
  /// Fills ioSelection from a crossing of iRibA (track iTrackA, vertex iVertexA) with iRibB: contact ribbon, and per
  /// side the fillet ribbon, touched section, opposite support and its solution type; then finds its link edges. A
  /// touched section that is not found throws kCodeImpossibleState.
  void InitSelectionFromCrossing(ZIMLocalSelection* ioSelection, ZIMRlmRib* iRibA, ZIMCell* iTrackA,
                                 ZIMVertex* iVertexA, ZIMRlmRib* iRibB, ZIMCell* iTrackB, ZIMVertex* iVertexB,
                                 ZIMRlmRib* iContactRib, int iContactSide);
  /// Finds, on each side, the sharp link edge through which the fillet reaches the contact and the relimitation ribbon
  /// that reaches it, trying the contact section alone (directions +1 then -1) and then walking the fillet. True when
  /// both link cells are set.
  bool FindAndSetCorrespondingLinkEdge(ZIMLocalSelection* ioSelection);
  /// From section iIndex of the fillet ribbon, walking in direction iDirection (or at that section alone): the sharp
  /// link edge on support iSupport, its sharpness, and the relimitation ribbon that reaches it with the section index
  /// and end. iPreviousLink is the other side's link edge, when known. A pairing of link cells that does not fit
  /// throws kCodeImpossibleState.
  bool FindLinkEdgeOnRib(ZIMTopRib* iFillet, int iIndex, int iSupport, int iDirection, ZIMEdge*& oLinkEdge,
                         ZIMTopSharpness& oSharpness, SelectedEnd& oReaching, bool iAtSectionOnly,
                         ZIMCell* iPreviousLink);
  /// The sharp edge through which section iIndex of the fillet leaves support iSupport at end iDirection, and its
  /// sharpness. More than one candidate edge throws kCodeImpossibleState.
  bool FindSharpContact(ZIMTopRib* iFillet, int iIndex, int iDirection, int iSupport, ZIMEdge*& oEdge,
                        ZIMTopSharpness& oSharpness, ZIMCell* iPreviousLink);
  /// When the edge is sharp between its two faces of the shell: its sharpness, with the convexity seen from the
  /// support, and the edge in oEdge; otherwise both stay. A support cell whose orientation the shell does not know
  /// throws kCodeImpossibleState.
  void ComputeEdgeSharpness(ZIMTopRibNuplet* iSection, ZIMTopRibSupport* iSupport, ZIMEdge* iEdge, ZIMShell* iShell,
                            ZIMBody* iBody, ZIMTopSharpness& oSharpness, ZIMEdge*& oEdge);
  /// Walking the fillet from the section in direction iDirection: the first relimitation ribbon on support iSupport
  /// whose end section reaches the target link cell, with that section's index and the end. Null when none.
  ZIMRlmRib* FindRlmRibReachingLinkCell(ZIMTopRib* iFillet, ZIMTopRibNuplet* iFrom, int iDirection, int iSupport,
                                        ZIMCell* iTarget, int& oIndex, int& oEnd);
  /// Sets, on every selection whose link cells are set and compatible, the candidate slots and the selected ribbons
  /// that the relimitation ribbons fill.
  void RecordSelectionCandidates(std::span<const std::unique_ptr<ZIMLocalSelection>> iSelections,
                                 const ZIMListPtrZIMRlmRib& iRibbons);
  /// The candidate slots, 1 to 4, that the relimitation ribbon fills at the contact vertex between the blend ribbons
  /// iFirst and iSecond: appended to ioSlots. A ribbon that fills slots of both sides of two different ribbons throws
  /// kCodeImpossibleState.
  bool MatchRibWithContactVertex(ZIMRlmRib* iRibbon, ZIMVertex* iVertex, ZIMTopRib* iFirst, ZIMTopRib* iSecond,
                                 ZIMRawCollint& ioSlots);
  /// Whether the relimitation ribbon ends on the first link cell (relimiting iFirst) or the second (relimiting
  /// iSecond); each output is cleared, then filled when it does.
  bool MatchRibWithLinkCells(ZIMRlmRib* iRibbon, ZIMCell* iFirstLink, ZIMCell* iSecondLink, ZIMTopRib* iFirst,
                             ZIMTopRib* iSecond, SelectedEnd& oFirstSelected, SelectedEnd& oSecondSelected);

  // ---- Selection of the ribbons

  /// In skin-skin mode with local selections (or below the level Fillet_R18SP3, with or without), NewSelectionOfRibs
  /// decides; with fewer than two ribbon initialisations, or the debug switch "ForceTrueMultiRibbon", the base
  /// decides; otherwise the closed loops, or failing them the open chains, and the ribbons they leave are deleted.
  void SelectRibs(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& ioRemove, ZIMListPtrZIMRlmRib& ioKeep,
                  ZIMListPtrZIMRlmRib& ioUncertain) override;
  /// Decides every local selection by a test ribbon: an outside contact keeps the candidate pair that the test ribbon
  /// crosses, an inside contact removes it. The contact ribbons of invalid or unhandled selections are deleted; when
  /// none is valid every ribbon to classify is removed (from the level Fillet_CorrectActivationOfRlmRibs on) or kept.
  virtual void NewSelectionOfRibs(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& ioRemove,
                                  ZIMListPtrZIMRlmRib& ioKeep, ZIMListPtrZIMRlmRib& ioUncertain);
  /// Outside contact (first convexity +1): the pair crossed by the test ribbon of the first selected ribbon is kept,
  /// the other removed, and oCell is the kept pair's skin face at the contact. False when it does not apply; a test
  /// ribbon that crosses neither candidate 1 nor 2 throws kCodeImpossibleState.
  bool SelectByTestRibForOutContact(ZIMLocalSelection* iSelection, ZIMListPtrZIMRlmRib& ioRemove,
                                    ZIMListPtrZIMRlmRib& ioKeep, ZIMCell*& oCell);
  /// Inside contact (first convexity -1): the pair crossed by the test ribbon of the first selected ribbon, or else of
  /// the second, is removed and the other kept. False when it does not apply or no test decides.
  bool SelectByTestRibForInContact(ZIMLocalSelection* iSelection, ZIMListPtrZIMRlmRib& ioRemove,
                                   ZIMListPtrZIMRlmRib& ioKeep, ZIMCell*& oCell);
  /// A small planar ribbon that leaves the relimitation ribbon at that section and end, into the fillet. The caller
  /// owns both the ribbon and its maker, and must keep the maker while it uses the ribbon's macro tool; null for both
  /// when an object is missing.
  std::unique_ptr<ZIMRlmRib> CreateTestRib(ZIMRlmRib* iRibbon, int iNupletIndex, int iEnd,
                                           std::unique_ptr<ZIMPlanarRibMaker>& oMaker);
  /// Whether the test ribbon crosses the ribbon on support 1, or else 2. The vertices of every crossing found are
  /// destroyed and its pair deleted.
  bool DoRibsIntersect(ZIMRlmRib* iTestRib, ZIMRlmRib* iRibbon);
  /// Without local selections, or without one whose contact ribbon is iSelfRelimitation, the base's answer. Otherwise
  /// both sides from the local data, swapped back when they came crossed (from the level Fillet_R18SP3 on), and
  /// ioDirection becomes 0.
  void FindRelimRibsOnOppositeSide(ZIMRlmRib* iSelfRelimitation, int iDirection, ZIMCell* iCell, ZIMRlmRib* iRibA,
                                   ZIMRlmRib* iRibB, ZIMListPtrZIMRlmRib& iUncertain,
                                   std::array<OppositeSide, 2>& oSides, int& ioDirection) override;
  /// One side (ioSide 0: the first selected ribbon, 1: the second; another throws kCodeImpossibleState) of the far
  /// end of the selection's contact ribbon. ioSide comes back as the side of the contact ribbon's support that the
  /// selected ribbon faces, so that a changed value means crossed sides. From the level Fillet_TolerantMultiRibbon on,
  /// an end vertex within the link gap is merged with the far vertex.
  void FindOppositeRelimRibsWithLocalData(ZIMLocalSelection* iSelection, int& ioSide, OppositeSide& oSide);
  /// Without local selections, or without iFlag, the base's faces (with its own flag false). Otherwise, for each valid
  /// selection, the last images of the contact ribbon's support faces that its tracks bound and that no candidate
  /// still in the relimitation recognises as a support. More than two images of one face throw kCodeImpossibleState.
  void ComputeFacesToDelete(ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace& ioFaces, bool iFlag) override;

  // ---- Closed loops of relimitation ribbons

  /// With the start vertices iStarts and the far-end vertices iFarEnds of the self-relimitation ribbons: looks for
  /// closed loops through crossing vertices, keeps the ribbons of the loop chosen (of all loops, when far-end
  /// crossings allow exactly that many), removes the others up to their free ends, and fills the cells of the
  /// crossings. True when a loop was selected; oRemoval then holds the self-relimitation ribbons to delete (from 1).
  bool SelectRibsForClosedLoops(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                                ZIMListPtrZIMVertex& iFarEnds, ZIMListPtrZIMRlmRib& ioRemove,
                                ZIMListPtrZIMRlmRib& ioKeep, ZIMRawCollint& oRemoval);
  /// The distinct closed loops that walks forwards from the candidates find across the crossing vertices, each ribbon
  /// taking part in one walk at most; oNbFarEndCrossings counts the far-end crossings the walks stepped across. False
  /// when a ribbon has no end vertex.
  bool WalkClosedLoops(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts, ZIMListPtrZIMVertex& iFarEnds,
                       std::vector<ClosedLoop>& oLoops, int& oNbFarEndCrossings);
  /// One walk forwards from the ribbon across the crossing vertices through ribbons not walked yet, into oLoop.
  LoopWalkEnd WalkClosedLoopFrom(ClosedLoopWalk& ioWalk, ZIMRlmRib* iRibbon, ClosedLoop& oLoop);
  /// Keeps the ribbons of the loops and gives the cell of each self-relimitation ribbon they cross the skin face
  /// there; false, with the cells and ioKeep as they were, when two crossings fall on one ribbon.
  bool KeepClosedLoops(const std::vector<ClosedLoop>& iLoops, ZIMListPtrZIMRlmRib& ioKeep);
  /// How a chain goes on across a crossing vertex walked in iDirection from iCurrent: the next ribbon, the two others
  /// (null when none) and the skin face there. False when the chain cannot go on; a pattern of arriving and departing
  /// ribbons that is not one of one-one, one-two, two-one or two-two throws kCodeImpossibleState.
  bool StepAcrossVertex(ZIMListPtrZIMRlmRib& iCandidates, ZIMVertex* iVertex, bool iFromFarEnd, int iDirection,
                        ZIMRlmRib* iCurrent, ZIMRlmRib*& oNext, ZIMRlmRib*& oOther1, ZIMRlmRib*& oOther2,
                        ZIMFace*& oFace);
  /// Leaves exactly one loop in the list: the fewest crossings first, then the comparisons by test ribbon. False when
  /// a comparison cannot decide.
  bool ChooseClosedLoop(std::vector<ClosedLoop>& ioLoops);
  /// The answer of a comparison of two closed loops.
  enum class LoopChoice { kUndecided = 0, kKeepFirst = 1, kTakeSecond = 2 };
  /// Which of the two loops to keep, decided by a planar test ribbon shot from the first loop into the second;
  /// kUndecided when the operator or an initialisation is missing. An ambiguous outcome throws kCodeImpossibleState,
  /// after the test objects are released.
  LoopChoice CompareClosedLoops(const ClosedLoop& iFirst, const ClosedLoop& iSecond);
  /// Creates a vertex at 0.4 along the section's track on support iSupport, with the direction that points from it
  /// across the track (reversed for a concave fillet, iConvexity -1). False when the geometry does not give one.
  bool CreateTestVertexOnTrack(short iConvexity, ZIMTopRibNuplet* iSection, int iSupport, ZIMMathVector& oDirection,
                               ZIMVertex*& oVertex);
  /// Deletes the crossings of a comparison (owner ribbons iOwners among iRibbons, sections iSections there), and
  /// destroys their vertices unless they end the owner's section. Nothing unless the lists have one entry per crossing.
  void CleanTestContacts(ZIMContactPairs& ioCrossings, const ZIMListPtrZIMRlmRib& iRibbons,
                         const ZIMRawCollint& iOwners, const ZIMRawCollint& iSections,
                         ZIMTopologicalOperator* iOperator);

  // ---- Open chains of relimitation ribbons

  /// Walks the open chains from their start ribbons, keeps what it follows, steps across crossing vertices, removes
  /// the ribbons it does not follow, and fills the cells of the crossings. oRemoval receives the self-relimitation
  /// ribbons whose start vertex no walk reached.
  void SelectRibsForOpenLoops(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                              ZIMListPtrZIMVertex& iFarEnds, ZIMListPtrZIMRlmRib& ioRemove, ZIMListPtrZIMRlmRib& ioKeep,
                              ZIMRawCollint& oRemoval);
  /// Walks from start ribbon iRank: keeps each ribbon it follows and steps across the crossing vertices it meets,
  /// up to a free end, a chain closed on itself, or a crossing where it stops. False when a ribbon or an end vertex
  /// is missing (reported), which ends the selection.
  bool WalkOpenChain(OpenChainWalk& ioWalk, int iRank);
  /// The walk from iCurrent across crossing iIndex, at its end vertex iEnd, seen from a far end or not: fills the
  /// crossing's cell, keeps the next ribbon and removes or defers the others. Answers the ribbon the walk goes on
  /// with; null where it stops: at a crossing crossed before, or where the walk leads into removed ribbons (what it
  /// kept since iKeptBefore is then removed, or iCurrent alone when the next ribbon looks for edges and goes).
  ZIMRlmRib* CrossOnOpenChain(OpenChainWalk& ioWalk, int iRank, int iKeptBefore, ZIMRlmRib* iCurrent, ZIMVertex* iEnd,
                              int iIndex, bool iFromFarEnd);
  /// The ribbons that a walk does not follow at crossing iIndex: when the self-relimitation ribbon ends at another
  /// crossing, they go up to that crossing and walks start beyond it, after start iRank; otherwise they go up to
  /// their free ends, deferred when every one of them looks for edges.
  void DropOthersAtCrossing(OpenChainWalk& ioWalk, int iRank, int iIndex, bool iFromFarEnd, const CrossingStep& iStep);
  /// After the walks: the deferred ribbons go, and oRemoval receives the self-relimitation ribbons (of the first
  /// iNbSelf) whose start vertex no walk crossed.
  void SettleOpenChainWalks(OpenChainWalk& ioWalk, int iNbSelf, ZIMRawCollint& oRemoval);
  /// The start ribbons of the walks along the open chains, with their walking sides: from the crossing vertices when
  /// the edge ribbons form a closed chain, else from the free ends of their chains, forwards and, from a level on,
  /// backwards when forwards finds none (then none throws kCodeImpossibleState). False, reported, without the
  /// self-relimitation macro tool.
  bool FindOpenChainStarts(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                           ZIMListPtrZIMVertex& iFarEnds, ZIMListPtrZIMRlmRib& oStarts, ZIMRawCollint& oSides);
  /// Removes the relimitation ribbons from iRibbon, walked in iDirection, up to the one that ends at iVertex (none
  /// throws kCodeImpossibleState); answers the ribbon beyond that one, null when none.
  ZIMRlmRib* RemoveUpToVertex(ZIMRlmRib* iRibbon, int iDirection, ZIMVertex* iVertex, ZIMListPtrZIMRlmRib& ioRemove);
  /// Walking the ribbon initialisations in iDirection (+1 or -1, else kCodeImpossibleState): the relimitation ribbons
  /// at the free ends of each edge ribbon's chain that lead to a crossing vertex, appended to ioStarts with their
  /// walking sides in ioSides. Finding none where one is due throws kCodeImpossibleState unless iTolerateNone.
  void GetRibCandidatesForOpenLoops(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                                    ZIMListPtrZIMVertex& iFarEnds, ZIMListPtrZIMRlmRib& ioStarts,
                                    ZIMRawCollint& ioSides, int iDirection, bool iTolerateNone);
  /// The start ribbons when the edge ribbons form a closed chain, found from the crossing vertices; false, with both
  /// lists emptied, when every edge ribbon met is connected at both ends.
  bool GetRibCandidatesOnClosedChain(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts,
                                     ZIMListPtrZIMVertex& iFarEnds, ZIMListPtrZIMRlmRib& ioStarts,
                                     ZIMRawCollint& ioSides);
  /// The start of the walk of scar iScar from the edge ribbon's chain, appended with its side, and the chains that the
  /// walk across the crossings met appended to ioHandled; nothing when the walk reaches no crossing. False when no
  /// start is found (both lists emptied where the chains close on themselves) or a candidate is null (reported).
  bool StartWalkOfScar(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMVertex& iStarts, ZIMEdgeRibbon* iChain, int iScar,
                       ZIMListPtrZIMEdgeRibbon& ioHandled, ZIMListPtrZIMRlmRib& ioStarts, ZIMRawCollint& ioSides);
  /// Among the candidates on one edge ribbon's chain, those whose chain of ribbons starts free, or, when none does and
  /// the fillet looks for edges, those that end free; a third throws kCodeImpossibleState.
  ZIMListPtrZIMRlmRib FreeRibbonsOfChain(const ZIMListPtrZIMRlmRib& iCandidates, const ZIMListPtrZIMRlmRib& iOnChain);
  /// Appends to oGroup the candidates of scar iScar on the edge ribbon's chain; a scar other than 1 or 2 throws
  /// kCodeImpossibleState, and a null candidate is reported, false.
  bool GatherScarOfChain(const ZIMListPtrZIMRlmRib& iCandidates, ZIMEdgeRibbon* iChain, int iScar,
                         ZIMListPtrZIMRlmRib& oGroup);
  /// Walks both ways from each ribbon of ioGroup, up to another of the group, gathering the ribbons met in oVisited
  /// and their edge ribbons in oVisitedChains, and adds to the group the ribbons that each crossing reached steps to.
  /// Answers how many crossings the walks reached.
  int WalkAcrossCrossings(ZIMListPtrZIMRlmRib& iCandidates, const ZIMListPtrZIMVertex& iStarts,
                          ZIMListPtrZIMRlmRib& ioGroup, ZIMListPtrZIMRlmRib& oVisited,
                          ZIMListPtrZIMEdgeRibbon& oVisitedChains);
  /// One walk of WalkAcrossCrossings, from iMember in the way iWay; answers the crossings it reached.
  int WalkOneWay(ZIMListPtrZIMRlmRib& iCandidates, const ZIMListPtrZIMVertex& iStarts, ZIMRlmRib* iMember, int iWay,
                 ZIMListPtrZIMRlmRib& ioGroup, ZIMListPtrZIMRlmRib& ioVisited,
                 ZIMListPtrZIMEdgeRibbon& ioVisitedChains);
  /// Whether the oriented end of the first initialisation's edge ribbon is the oriented start of the last one's, among
  /// the initialisations of distinct chains.
  bool IsChainOfSAsClosed();
  /// False when iCurrent is to be removed, or when an arriving ribbon at the vertex and the departing one it connects
  /// to are both to be removed.
  bool CheckConnexionsAtVertex(ZIMListPtrZIMRlmRib& iCandidates, ZIMVertex* iVertex, ZIMRlmRib* iCurrent,
                               const ZIMListPtrZIMRlmRib& iRemove);

  // ---- Shared by the selections

  /// The edge ribbon of the fillet that the relimitation ribbon relimits: when the fillet's macro tool looks for edges
  /// on the faces of its supports, that of the first section it relimits, otherwise the macro tool's.
  ZIMEdgeRibbon* GetSAOfRlmRib(ZIMRlmRib* iRibbon) const;
  /// The operator's ribbon initialisations in order, less each one whose edge chain is that of an earlier one: the
  /// initialisations of two edges that an earlier packet joined into one tangent chain count once. Empty, reported,
  /// when one is missing.
  std::vector<ZIMRibInit*> GetInitsOfDistinctChains() const;
  /// Whether the macro tool of the fillet that the ribbon relimits looks for edges on the faces of its supports.
  bool IsLookForEdgesActivatedForRlmRib(ZIMRlmRib* iRibbon) const;
  /// One per self-relimitation ribbon: the end vertex at the start of its ribbon (at minus its side). A missing one is
  /// reported and ends the list there.
  void GetStartVerticesOfRibs(ZIMListPtrZIMVertex& oVertices) const;
  /// The first self-relimitation ribbon that starts at the vertex, with its side; null when none.
  ZIMRlmRib* FindRibStartingAtVertex(ZIMVertex* iVertex, int& oSide) const;
  /// Deletes the self-relimitation ribbons at the listed positions (from 1), removing exactly those entries from the
  /// ribbon, cell, side and kind lists, which stay in step; an empty cell entry elsewhere stays. Their start vertices
  /// (from iStarts, by the same positions) become the removed-ribbon vertices, when there is one.
  void RemoveRibsAndKeepVertices(const ZIMRawCollint& iPositions, const ZIMListPtrZIMVertex& iStarts);
  /// Drops the relimitation ribbons of edge ribbons that keep none: below the level
  /// Fillet_FaceFaceMultiSolEnhancement they are withdrawn and deleted, from it they join the remove list; their skin
  /// faces join the faces to delete. Nothing with fewer than two initialisations or with "ForceTrueMultiRibbon". A
  /// connexion between a useless ribbon and a kept one, or a removed edge ribbon that does not lie between kept ones,
  /// throws kCodeImpossibleState (the first error found).
  void RemoveUselessRibsFromBlendRlm(ZIMListPtrZIMRlmRib& ioKeep, ZIMListPtrZIMRlmRib& ioRemove) override;
  /// Whether both ends of the edge ribbon are ends of kept edge ribbons; an end shared by two kept ones throws
  /// kCodeImpossibleState.
  bool IsSABetweenKeptSAs(ZIMEdgeRibbon* iEdgeRibbon, const ZIMListPtrZIMEdgeRibbon& iKept) const;
  /// Appends to ioChains the edge ribbons of the relimitation ribbons, each once; false, reported, when a ribbon, the
  /// fillet it relimits or its edge ribbon is missing.
  bool GatherChainsOfRibs(const ZIMListPtrZIMRlmRib& iRibs, ZIMListPtrZIMEdgeRibbon& ioChains) const;
  /// Warns that no selection was possible, where the ribbon's tracks and its edge chain lie, when it has tracks.
  void WarnOfImpossibleSelection(ZIMRlmRib* iRibbon, ZIMEdgeRibbon* iChain);
  /// Drops the useless relimitation ribbons: the connexions between two of them go, their skin faces join the faces to
  /// delete, and, unless iIsMarkedOnly, they are withdrawn and deleted. A connexion to a kept ribbon, or a ribbon not
  /// found, throws kCodeImpossibleState unless an error is already pending (iHasPending).
  void DropUselessRibs(const ZIMListPtrZIMRlmRib& iUseless, bool iIsMarkedOnly, bool iHasPending,
                       ZIMListPtrZIMRlmRib& ioKeep, ZIMListPtrZIMRlmRib& ioRemove);

  // ---- Links

  ZIMBlendTopOp* GetBlendTopOp() const { return _BlendTopOp; }
  ZIMRlmBlend* GetRlmBlend() const { return _RlmBlend; }

 private:
  /// Run's preparation of the ignore-sharp-edge mode; false when an object is missing.
  bool PrepareIgnoreSharpEdge();

  ZIMBlendTopOp* _BlendTopOp;
  ZIMRlmBlend* _RlmBlend;
  std::vector<std::unique_ptr<ZIMLocalSelection>> _LocalSelections;
  bool _IsSkinSkinMode = false;
};
