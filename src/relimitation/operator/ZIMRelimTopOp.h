#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "frame/ZIMRibTopOp.h"
#include "frame/ZIMSupContact.h"
#include "relimitation/initialisation/ZIMRelimInit.h"

class ZIMBlendRlm;
class ZIMBodyRestorePoint;
class ZIMRlmMacroTool;
class ZIMRlmRib;
enum class ZIMCurvatureOrder;
ZIM_DECLARE_LIST(ZIMRlmRib);
ZIM_DECLARE_LIST(ZIMTopRibSupport);

/// The shell relimitation operator: trims two shells of one body against each other and joins what remains. The skin
/// shell is cut back against the relimiting shell along *initial edges* where the two meet (made by intersecting the
/// skin with the covered faces of the relimiting shell, by laying the skin down onto them, or given by the caller).
/// From those edges relimitation ribbons start, and two relimitation loops propagate them: side 0 for the edges of
/// convexity -1, side 1 for those of convexity +1. The skin is then disconnected along the splitting edges, checked,
/// and sewn into the relimiting shell or, in the preview of the skin, isolated. Optional parting shells limit it.
///
/// Use it once: construct, set options and inputs, set up the parting when there are parting shells, then CompleteRun
/// (or, for the relimitation alone or on initial edges of the caller's, SetListOfInitialEdges and Run); the body given
/// to the constructor holds the result. CompleteRun converts an error by the stage it was raised at, puts the body back
/// as it found it, and leaves no cutting record of its own.
///
/// It owns its relimitation loops, macro tools, initialisation, supports, per-edge records and ribbon lists, and holds
/// one reference on each initial edge; CleanUp releases them (the caller's edges and records are left alone in the
/// relimitation-only mode). The body, the shells, the listed faces and the journal are the caller's. Side 0 is
/// the concave side, ZIMRelimInit::kConcaveSide, and side 1 the convex side, ZIMRelimInit::kConvexSide.
class ZIMRelimTopOp : public ZIMRibTopOp {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRelimTopOp);

  /// How the initial edges are made.
  enum class InitializationMode {
    /// Intersect the skin with the covered faces.
    kIntersect = 0,
    /// Lay the skin down onto the covered faces.
    kLayDown = 1,
    /// Lay down, and intersect when that gives nothing and the align mode is off.
    kLayDownOrIntersect = 2,
    /// The caller gives the initial edges and calls Run.
    kRelimitationOnly = 3,
    /// The caller gives edges already laid on the skin.
    kAlreadyLaid = 4
  };

  /// What the initial relimitation section of one initial edge is made from.
  struct ZIMDataForInitNuplet {
    ZIMEdge* edge = nullptr;
    /// The covered face along the edge.
    ZIMFace* relimitingFace = nullptr;
    ZIMFace* skinFace = nullptr;
    /// -1, +1, or 0 while undetermined; decides the side of the edge's list.
    short convexity = 0;
    /// The sign of the relimitation section.
    short relimitationSide = 0;
    /// The side of the skin face in the skin shell times the skin orientation; kNoOrientation while unset.
    short skinSide = 2;
    /// At the start vertex on the relimiting face and on the skin face, then at the end vertex the same.
    std::array<std::optional<ZIMSupContact>, 4> contacts;
    /// The edge itself bounds two faces of the relimiting shell.
    bool isRelimitingShellEdge = false;
  };

  /// One list of initial edges, of one convexity, with one record per edge when records are known. Each edge holds
  /// one reference while the list is the operator's.
  struct InitialEdgeList {
    short convexity = 0;
    ZIMListPtrZIMEdge edges;
    std::optional<std::vector<ZIMDataForInitNuplet>> records;
  };

  /// Groups of edges, one per connected piece of intersection or lay-down curve; an entry may be null.
  using EdgeGroups = std::vector<ZIMListPtrZIMEdge>;

  /// The parting orientations have one entry per parting shell.
  ZIMRelimTopOp(const ZIMTopData& iData, ZIMBody* ioBody, ZIMShell* iSkinShell, ZIMShell* iRelimitingShell,
                const ZIMListPtrZIMShell& iPartingShells, short iSkinOrientation, short iRelimitingOrientation,
                std::span<const short> iPartingOrientations);
  ZIMRelimTopOp(const ZIMRelimTopOp&) = delete;
  ZIMRelimTopOp& operator=(const ZIMRelimTopOp&) = delete;
  /// CleanUp.
  ~ZIMRelimTopOp() override;

  // ---- Options -----------------------------------------------------------------------------------------------------

  void SetInitMode(InitializationMode iMode) { _InitMode = iMode; }
  InitializationMode GetInitMode() const { return _InitMode; }
  void SetAlignMode(bool iIsOn) { _IsAlignMode = iIsOn; }
  void SetFaceTypeFilter(bool iIsOn) { _HasFaceTypeFilter = iIsOn; }
  void SetNoKeepFeature(bool iIsOn) { _NoKeepFeature = iIsOn; }
  /// The lay-down uses no geometry but the existing one.
  void OnlyUseExistingGeometryForLayDown(bool iIsOn) { _LaysDownOnExistingGeometryOnly = iIsOn; }
  /// Also clears the covering-faces-only simplification.
  void SetNoSimplif(bool iIsOn);
  /// Only the edges between the covering faces are simplified; clears the no-simplification option.
  void SetCoveringFacesSimplifOnly();
  /// The relimitation ribbons are not completed.
  void SetNoCompletionAllowed() { _NoCompletionAllowed = true; }
  /// Keeps both relimiting faces of an initial section, for pads and pockets.
  void SetNewInitForPadPocket() { _NewInitForPadPocket = true; }
  void ActivateSplitEdgesForConvexityChange() { _SplitsEdgesForConvexityChange = true; }
  void SetRemoveIdCoveredFaces() { _RemovesIdenticalCoveredFaces = true; }
  /// The relimitation ribbons do not cross smooth edges, or concave edges, onto faces that are not covered.
  void SetNoTangencyPropag() { _NoTangencyPropagation = true; }
  void SetNoConcavePropag() { _NoConcavePropagation = true; }
  /// Only the relimitation, on the caller's initial edges, and in kRelimitationOnly mode.
  void SetOnlyRelimitationMode();

  // ---- Inputs ------------------------------------------------------------------------------------------------------

  /// Replaces them.
  void SetListOfCoveredFaces(const ZIMListPtrZIMFace& iFaces) { _CoveredFaces = iFaces; }
  /// These append.
  void SetNonRelimitingFaces(const ZIMListPtrZIMFace& iFaces) { _NonRelimitingFaces.Append(iFaces); }
  void SetRelimitingFaces(const ZIMListPtrZIMFace& iFaces) { _RelimitingFaces.Append(iFaces); }
  void SetFacePriorityOnSkinShell(ZIMFace* iFace) { _PriorityFaces.Append(iFace); }
  void SetHighPriorityFacesOnSkinShell(const ZIMListPtrZIMFace& iFaces, int iPriority);
  /// Lists of different sizes throw "TopOpIntInvalidInput".
  void SetReplacingFacesBijection(const ZIMListPtrZIMFace& iReplaced, const ZIMListPtrZIMFace& iReplacing);
  /// The ribbons whose initial edges end at these vertices are not made. A second call throws kCodeImpossibleState.
  void SetVerticesForRibbonRemoval(const ZIMListPtrZIMVertex& iVertices);
  /// Free edges of the skin, with the side (+1 or -1) that goes; each becomes a cutting of the skin faces it has a
  /// curve on.
  void SetListOfFreeEdges(const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iSides);
  /// Installs the lists by their convexity: -1 on side 0, +1 on side 1. Another convexity goes to side 0 without
  /// records and throws kCodeImpossibleState, except in kRelimitationOnly mode, where side 1 is derived from side 0's
  /// ribbons later. No list throws kCodeImpossibleState.
  void SetListOfInitialEdges(std::vector<InitialEdgeList> iLists);
  /// Groups of edges already laid on the skin, with one convexity per edge, for kAlreadyLaid mode.
  void SetListOfAlreadyLaidOnEdges(std::vector<ZIMListPtrZIMEdge> iGroups, std::vector<ZIMRawCollint> iConvexities,
                                   bool iLaidEdgesCarryGeometry);

  // ---- Parting -----------------------------------------------------------------------------------------------------

  /// Makes the parting of the parting shells, which the operator then holds, gives it the configuration, and sets it up
  /// against the relimiting shell.
  void SetupParting();
  /// Replaces the parting orientations, one per parting shell.
  void SetOrientationParting(std::span<const short> iOrientations);
  /// SetupParting, then appends the typed parting shells and their faces that lie on the relimiting shell. Without
  /// parting shells, kCodeImpossibleState.
  void IntersectAndDisconnectShells(ZIMListPtrZIMShell& ioShells, ZIMListPtrZIMFace& ioFaces);
  /// Appends the parting's cut edges of the relimiting shell.
  void GetListOfEdgesOfRelimShellToSimplify(ZIMListPtrZIMEdge& ioEdges);

  // ---- Making the initial edges; each answers whether lists were made ----------------------------------------------

  bool IntersectSkinWithCoveredFaces();
  /// Also stored as the lay-down result.
  bool LayDownSkinOnCoveredFaces();
  bool AlreadyLaidOnEdgesOnSkin();

  // ---- Running -----------------------------------------------------------------------------------------------------

  /// The whole operation: the initial edges by the initialisation mode, Run, CleanUp, and with iComplete the
  /// completion of the body. kRelimitationOnly, or kAlreadyLaid without groups, throws kCodeImpossibleState. An error
  /// becomes that of its stage: "TopOpInRibbonInitializationWithTangentIntersection_ERR_6166" for the intersection,
  /// "TopOpInInitialization_ERR_5004" for the lay-down and the convexity, "..._ERR_6167" for branching initial edges,
  /// else the relimitation error (6156 or 6179) or "TopOpInDraftRelimitation_ERR_6156". The body is then as it was
  /// when CompleteRun was called, new objects that nothing holds removed, unless the run had edited one of the body's
  /// own modifiable cells in place (see `ZIMBodyRestorePoint`).
  void CompleteRun(bool iComplete);
  /// The relimitation, disconnection, check and sewing (or isolation) on the initial edges already set; stops after
  /// the propagation in the relimitation-only mode. A skin that fails its check throws that check's error, or
  /// "TopOpIntRibbonRelimitation".
  void Run(int iComplete) override;

  // ---- Results -----------------------------------------------------------------------------------------------------

  /// Appends the initial edges and the splitting edges of the successful propagations.
  void GetListOfRelimitationEdges(ZIMListPtrZIMEdge& ioEdges) const { ioEdges.Append(_RelimitationEdges); }
  /// Resets the exported part of the ribbons of both loops.
  void ResetExportedPartsIfNecessary();
  /// Releases what the operator owns and forgets the shells; repeatable.
  void CleanUp();
  using ZIMRibTopOp::CleanUp;

 private:
  /// The phases reached, which the error conversion reads.
  enum class Stage { kIntersection = 0, kLayDown = 1, kRun = 2, kConvexity = 3, kEdgeCheck = 4, kPropagated = 10 };
  enum class LayDownState { kIntersecting = 0, kLayingDown = 1, kNone = 2 };
  enum class AssemblyResult { kMissingInput = 0, kAssembled = 1, kDifferentSkinFaces = 2 };

  /// The faces along an initial edge on both shells, with the edge's orientation in each (kNoOrientation for none),
  /// and the edges of each shell that the initial edge lies on.
  struct EdgeFaces {
    std::array<ZIMFace*, 2> covered{};
    ZIMEdge* relimitingEdge = nullptr;
    std::array<short, 2> coveredOrientations = {2, 2};
    std::array<ZIMFace*, 2> skin{};
    ZIMEdge* skinEdge = nullptr;
    std::array<short, 2> skinOrientations = {2, 2};
  };

  /// What EvalConvexity finds, 0 for what it could not tell.
  struct Convexity {
    short convexity = 0;
    short relimitationSide = 0;
    short skinSide = 0;
  };

  /// The ribbons made from each group of a side, from creation to the run of the loop.
  using CreatedRibs = std::vector<ZIMRlmRib*>;

  // Set-up of a run

  /// The two loops and their macro tools (side 0 relimits support 2, side 1 support 1).
  void CreateBlendRlmAndMacroTool();
  /// Once: the initialisation on the covered faces and the edges around the initial edges.
  void InitializeRelimitationData();
  /// The starts of the free loops, after the skin's side against the relimiting shell is evaluated.
  void InitializeFreeRelimitation(bool iSecondary);
  /// +1 or -1, or 0 when it cannot be told.
  short EvaluateSkinVsRelimSide();
  /// The border edges of the relimiting faces, for both macro tools.
  void FindBorderEdgesOfRelimitingFaces();
  /// Throws the error of the stage reached in place of the one caught, after cleaning up and putting the body back.
  [[noreturn]] void ConvertError(const ZIMError& iCaught, ZIMBodyRestorePoint& ioBodyBefore);
  /// The error of the stage reached, for the one caught; none when the caught one goes on as it is.
  std::optional<ZIMError> ConvertedError(const ZIMError& iCaught) const;

  // Steps of the run

  /// The free-border completion stays on only where the relimiting shell ends beside the covered faces. False for a
  /// missing body or shell.
  bool ReviewFreeBorderCompletion();
  /// The initial edges, by the initialisation mode.
  void MakeInitialEdges();
  /// Run, with its error replaced by the relimitation error.
  void RunWithRelimError();
  /// The free relimitation that the pruned propagation put off, and the runs of the loops that it gives ribbons.
  void RunDeferredFreeInitialisation();
  /// The already-laid edges cut the relimiting shell too.
  void AddAlreadyLaidEdgesAsScars();
  /// Cuts the skin along the splitting edges of the loops and the free edges, and removes its faces that go.
  void DisconnectSkin();
  /// Sews the skin into the relimiting shell, with the complements of side 1 and side 0.
  void SewSkin(ZIMSewingCompl* iPlus, ZIMSewingCompl* iMinus);
  std::unique_ptr<ZIMRlmMacroTool> CreateMacroTool(int iSkinToRlm, const ZIMListPtrZIMDomain& iDomains, int iPriority);
  /// The loops that exist, side 0 first.
  std::vector<ZIMBlendRlm*> GetExistingLoops() const;

  // Initial edge lists

  /// Turns the groups into the lists of both sides, by the convexity of each edge; true when every edge yielded faces
  /// and a list was made. An edge of no determined convexity throws kCodeImpossibleState after destroying the rest.
  bool GenerateEdgeAndConvexityLists(EdgeGroups& ioGroups, const std::vector<ZIMRawCollint>* iConvexities);
  /// The initial edge lists as they are built, in runs.
  struct EdgeListRuns;
  /// The edges of group iGroup, each added to the runs by its convexity, or destroyed when it covers no face or when
  /// the faces of an edge were not found (ioAreAllFacesFound is then false, for this edge and the rest).
  void AddGroupToEdgeLists(EdgeGroups& ioGroups, std::size_t iGroup, const std::vector<ZIMRawCollint>* iConvexities,
                           ZIMTopologicalOperator& ioContext, EdgeListRuns& ioRuns, bool& ioAreAllFacesFound);
  /// The edges of the relimiting shell around the initial edge: the one it lies along, or those at its ends.
  void CollectEdgesAroundInitialEdge(ZIMEdge* iEdge, ZIMEdge* iRelimitingEdge);
  /// The faces of both shells along the edge.
  bool GetCoveredAndSkinFaces(ZIMEdge* iEdge, EdgeFaces& oFaces, bool iAcceptAnyRelimitingFace);
  /// The faces of the edge that the initial edge runs along, on the shells whose faces are still sought, filled into
  /// ioFaces with the initial edge's orientation in each; false when an orientation cannot be told or a face does not
  /// fit the slots.
  bool TakeFacesAlongHost(ZIMEdge* iEdge, ZIMEdge* iHost, bool iSeeksCovered, bool iSeeksSkin,
                          bool iAcceptAnyRelimitingFace, EdgeFaces& ioFaces);
  /// A covered or skin face that the initial edge runs inside, on both sides of it; false when the side's slots hold
  /// other faces already.
  bool TakeFaceRunInside(ZIMFace* iFace, EdgeFaces& ioFaces);
  /// A vertex of one side that bounds more than two of its edges sets stage kEdgeCheck and throws
  /// kCodeImpossibleState.
  void CheckListOfEdges();
  /// Side 1's lists from the tracks of side 0's ribbons on the relimiting shell.
  void UpdateListOfEdgesConvex();
  /// Chains the ribbon's tracks on support iRelimiting that run along edges of the relimiting shell, off the parting
  /// support faces, into the lists; only its first chain may go on from a list that exists. The list its last chain
  /// went into; none when no track chains.
  std::optional<std::size_t> ChainTracksIntoLists(ZIMRlmRib* iRibbon, int iRelimiting,
                                                  std::vector<InitialEdgeList>& ioLists) const;
  /// The relimitation side recorded for the section's track on the support, in the lists of side iSide.
  short GetSideFromNup(ZIMTopRibNuplet* iNuplet, int iSide, int iSupport) const;

  // Propagation

  /// All variants for side 0, then for side 1.
  void PropagateRelimitation();
  /// Each variant for both sides before the next variant.
  void PropagateRelimitationAltMode();
  /// All variants for one side (0 or 1).
  void PropagateRelimitation(int iSide);
  /// Drops the groups that have an edge ending at a vertex for ribbon removal.
  void PropagateRelimitation_1_VtxRemoval(int iSide);
  /// One relimitation ribbon per group, handed to the side's loop.
  void PropagateRelimitation_2_Init(int iSide, CreatedRibs& oRibs);
  /// Removes the ribbons that would cross tangent or concave edges onto faces that are not covered.
  void PropagateRelimitation_3_NoTgcy(int iSide, CreatedRibs& ioRibs);
  /// The sections of the side's ribbons on the relimiting faces, as the pruning at tangent edges reads them.
  struct PrunedSections;
  /// What the walk round those faces gathers: the faces beyond, the edges walked and the ribbons to remove.
  struct PrunedFaces;
  /// The sections of the loop's ribbons on the relimiting faces, and for each the side on which it keeps its face;
  /// false when a ribbon or its macro tool is missing.
  bool RecordPrunedSections(const ZIMBlendRlm& iLoop, PrunedSections& oSections) const;
  /// Walks round each face from one link edge to the other, and gathers the faces beyond its tangent or concave edges.
  void WalkPrunedFaces(int iSide, const PrunedSections& iSections, PrunedFaces& oFaces);
  /// Extends the ribbons along the border edges in the align mode.
  void PropagateRelimitation_4_Align(int iSide, CreatedRibs& ioRibs);
  /// Runs the side's loop, and appends its splitting edges to the relimitation edges.
  void PropagateRelimitation_5_BlendRun(int iSide, CreatedRibs& ioRibs);
  /// The ribbon of one group of initial edges, handed to the initial ribbons.
  void MakeRibbonOfGroup(int iSide, int iGroup, ZIMRlmRib* ioRib);
  /// Takes the pruned ribbons out of the side's loop, deletes them, and empties the lists of their initial edges.
  void RemovePrunedRibs(int iSide, const ZIMListPtrZIMRlmRib& iRibs, CreatedRibs& ioRibs);
  /// The initial sections of edge iEdge (from 1) of the group, filed into the runs.
  void InitNuplet(int iSide, int iGroup, int iEdge, short& ioOrientation, ZIMRelimInit::InitialSectionRuns& ioRuns,
                  bool& oOnParting);
  /// The sides of an initial section: of the skin faces, on the relimitation side and the skin's, built as the
  /// operator builds its sides, with the face support second and both macro tools.
  ZIMRelimInit::InitialSectionSides InitialSidesOf(const std::array<ZIMFace*, 2>& iSkinFaces, short iRelimitationSide,
                                                   short iSkinSide) const;
  /// The supports of an initial edge that has no record: the covered face it lies on, else a face of the relimiting
  /// shell or of a parting shell, the one found last first in ioFaces and the one found before it second; the edge of
  /// the relimiting shell that it lies along. A parting shell's face makes that shell ioShell, with its orientation,
  /// and sets oOnParting.
  void FindSupportsOfInitialEdge(ZIMEdge* iEdge, std::array<ZIMFace*, 2>& ioFaces, ZIMEdge*& ioRelimitingEdge,
                                 ZIMShell*& ioShell, short& ioShellOrientation, bool& oOnParting);
  /// Marks used the free inner loops that lie inside the face that the one section splits.
  void FilterInitDataForLocalTweaking(const ZIMListPtrZIMRlmRib& iRibs, const ZIMListPtrZIMTopRibNuplet& iNuplets,
                                      const ZIMListPtrZIMFace& iFaces, const ZIMRawCollint& iValues,
                                      const ZIMListPtrZIMFace& iCollectedFaces, const ZIMListPtrZIMEdge& iWalkedEdges);
  /// Declares the ribbon's end tracks on the relimiting shell as edges for out-sections.
  void UpdateRlmMacroTool(ZIMRlmRib* iRib, ZIMRlmMacroTool* ioMacroTool);
  /// The side state of the concave side (slot 0) or the convex side (slot 1); another value throws
  /// kCodeImpossibleState.
  void InitVarPropagRelim(short iSide);
  /// The side that a slot of the loops, the macro tools and the initial edge lists stands for: slot 0 the concave
  /// side, slot 1 the convex one.
  static constexpr short SideOfSlot(int iSlot) {
    return iSlot == 0 ? ZIMRelimInit::kConcaveSide : ZIMRelimInit::kConvexSide;
  }
  /// The slot of a side: 1 for the convex side, 0 for any other.
  static constexpr int SlotOfSide(int iSide) { return iSide == ZIMRelimInit::kConvexSide ? 1 : 0; }
  /// The initial-section context, before a side and before a group.
  void Reset();
  void LocalReset();

  // Making the initial edges

  /// Destroys the laid edges that only widen gaps, splitting their groups.
  void DestroyUselessEdges(EdgeGroups& ioGroups);
  /// A laid edge where the skin only touches the covered face, with gaps above the resolution.
  bool IsUselessLaidEdge(ZIMEdge* iEdge, double iResolution);
  /// Disconnects the skin along the laid edges that lie on its edges, and removes its faces on their wrong side.
  void DisconnectShellWithBorderEdges(ZIMShell* ioSkin, const EdgeGroups& iGroups);

  /// The support faces on the relimiting shell of the side-2 parting faces that lie on it; the faces join ioFaces when
  /// given.
  void AppendPartingSupportFaces(ZIMListPtrZIMFace* ioFaces);
  /// The covered, priority, non-relimiting and relimiting faces become their journalled images in the body.
  void FollowFaceListsToImages();

  // Convexity of the initial edges

  /// At one vertex of the edge, from the skin face and the relimiting face along it.
  Convexity EvalConvexity(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iSkinFace, short iSkinEdgeOrientation,
                          ZIMShell* iShell, short iShellOrientation, ZIMFace* iRelimFace, short iRelimEdgeOrientation,
                          bool iWithSharpness);
  /// Of faces tangent along the edge at the vertex, which bends more, the skin face first; the one that does sets the
  /// relimitation side, as the skin face's normal turns towards its inside.
  ZIMCurvatureOrder CompareBending(ZIMVertex* iVertex, ZIMFace* iSkinFace, ZIMFace* iRelimFace,
                                   const ZIMMathVector& iTangent, const ZIMMathVector& iIntoSkin,
                                   const ZIMMathVector& iSkinNormal, short& ioRelimitationSide);
  /// The convexity from the directions into each face against the other's matter normal; where both are flat, only a
  /// lay-down across a flat sharpness angle tells it, by the bending order. 0 for what cannot be told.
  short ConvexityAcross(ZIMEdge* iEdge, ZIMFace* iSkinFace, ZIMShell* iShell, ZIMFace* iRelimFace, double iD1,
                        double iD2, ZIMCurvatureOrder iOrder);
  /// Along the edge: the two vertices agree, or one of them is 0. Disagreement, or no relimitation side, throws
  /// kCodeImpossibleState.
  Convexity EvalConvexity(ZIMEdge* iEdge, ZIMFace* iSkinFace, short iSkinEdgeOrientation, ZIMShell* iShell,
                          short iShellOrientation, ZIMFace* iRelimFace, short iRelimEdgeOrientation,
                          bool iWithSharpness);
  /// Fills one or two records of the edge, with their contacts, and answers their number; an edge whose faces cannot
  /// be paired sets stage kConvexity and throws kCodeImpossibleState.
  int GetConvexity(ZIMEdge* iEdge, const EdgeFaces& iFaces, std::array<ZIMDataForInitNuplet, 2>& oRecords);
  /// The edge's orientation in the skin face and in the covered face of each record (kNoOrientation for none).
  struct RecordOrientations {
    std::array<short, 2> skin = {kNoOrientation, kNoOrientation};
    std::array<short, 2> covered = {kNoOrientation, kNoOrientation};
  };
  /// Pairs the skin faces with the covered faces of the edge: one record, or two when each side has two faces or
  /// none. Answers the number of records; faces that cannot be paired fail through FailToPair.
  int PairFacesInRecords(ZIMEdge* iEdge, const EdgeFaces& iFaces, std::array<ZIMDataForInitNuplet, 2>& ioRecords,
                         RecordOrientations& oOrientations);
  /// Sets stage kConvexity, gives the edge to the diagnosis and throws kCodeImpossibleState.
  [[noreturn]] void FailToPair(ZIMEdge* iEdge);
  /// The cells through which the skin's track and the relimiting shell's track leave their faces at the vertex of an
  /// initial edge, skin first; null where the vertex tells none.
  std::array<ZIMCell*, 2> FindLinkCells(ZIMTopologicalOperator& ioContext, ZIMVertex* iVertex, const EdgeFaces& iFaces,
                                        const ZIMDataForInitNuplet& iRecord);
  /// The contacts of the record at both ends of the edge, with the cells through which the tracks leave their faces.
  void FillContacts(ZIMEdge* iEdge, const EdgeFaces& iFaces, ZIMDataForInitNuplet& ioRecord);
  /// Orders the two relimiting faces so that the first goes with the skin face.
  AssemblyResult AssembleSkinFacesWithRelimFaces(ZIMShell* iShell, short iShellOrientation, ZIMEdge* iEdge,
                                                 ZIMEdge* iShellEdge, std::array<ZIMFace*, 2>& ioRelimFaces,
                                                 const std::array<ZIMFace*, 2>& iSkinFaces);
  /// The faces of the skin along the edge; none throws kCodeImpossibleState.
  void GetSkinFaces(ZIMEdge* iEdge, std::array<ZIMFace*, 2>& oSkinFaces);
  /// The faces and signs of an initial section made without records.
  void GetFacesAndOrientation(ZIMShell* iShell, short iShellOrientation, ZIMEdge* iEdge,
                              std::array<ZIMFace*, 2>& ioRelimFaces, ZIMEdge* iShellEdge, short iEdgeOrientation,
                              short& oSkinSide, short& oRelimitationSide, std::array<ZIMFace*, 2>& oSkinFaces);

  ZIMShell* _SkinShell;
  ZIMShell* _RelimitingShell;
  ZIMListPtrZIMShell _PartingShells;
  ZIMListPtrZIMShell _ProducedPartingShells;
  short _SkinOrientation;
  short _RelimitingOrientation;
  std::vector<short> _PartingOrientations;
  ZIMListPtrZIMFace _CoveredFaces;
  std::vector<std::unique_ptr<ZIMTopRibSupport>> _CoveredFaceSupports;
  /// Edges of the relimiting shell at the ends of the initial edges.
  ZIMListPtrZIMEdge _EdgesAroundInitialEdges;
  /// Faces of the relimiting shell that a parting face lies on.
  ZIMListPtrZIMFace _PartingSupportFaces;
  /// Side 0 and side 1.
  std::array<std::vector<InitialEdgeList>, 2> _InitialEdges;
  std::vector<ZIMListPtrZIMEdge> _AlreadyLaidEdges;
  std::vector<ZIMRawCollint> _AlreadyLaidConvexities;
  ZIMListPtrZIMEdge _FreeEdges;
  ZIMRawCollint _FreeEdgeSides;
  ZIMListPtrZIMEdge _RelimitationEdges;
  ZIMListPtrZIMVertex _FreeEdgeVertices;
  bool _NoCompletionAllowed = false;
  bool _AreSide1ListsDerived = false;
  bool _IsRelimitationOnly = false;
  ZIMListPtrZIMFace _PriorityFaces;
  /// -1 when not given.
  int _PriorityIndex = -1;
  ZIMListPtrZIMFace _NonRelimitingFaces;
  ZIMListPtrZIMFace _RelimitingFaces;
  ZIMListPtrZIMVertex _VerticesForRibbonRemoval;
  ZIMListPtrZIMFace _ReplacedFaces;
  ZIMListPtrZIMFace _ReplacingFaces;
  ZIMListPtrZIMRibMultiInitManager _Initialisations;
  ZIMListPtrZIMTopRib _ConvexRibs;
  ZIMListPtrZIMTopRib _ConcaveRibs;
  /// The ribbons made by the creation variant of the current side, until the loop takes them.
  ZIMListPtrZIMRlmRib _InitialRibs;
  InitializationMode _InitMode = InitializationMode::kLayDownOrIntersect;
  LayDownState _LayDownState = LayDownState::kNone;
  bool _IsAlignMode = false;
  bool _NoSimplification = false;
  bool _SimplifiesCoveringFacesOnly = false;
  bool _NoKeepFeature = false;
  bool _LaysDownOnExistingGeometryOnly = false;
  bool _HasFaceTypeFilter = false;
  std::unique_ptr<ZIMRelimInit> _RelimInit;
  /// Side 0 and side 1.
  std::array<std::unique_ptr<ZIMRlmMacroTool>, 2> _MacroTools;
  std::array<std::unique_ptr<ZIMBlendRlm>, 2> _Loops;
  /// Cells that located a failure of the edge checks.
  ZIMListPtrZIMCell _DiagnosisCells;
  /// The side being propagated, and which of the sides A and B its initial sections build.
  short _SideDirection = ZIMRelimInit::kConcaveSide;
  std::array<bool, 2> _BuildsSide = {false, true};
  /// The initial-section context handed to the relimitation initialisation.
  ZIMRelimInit::InitialSectionRuns _SectionRuns;
  std::array<int, 2> _SectionStatuses = {ZIMRelimInit::kSectionToRelimit, ZIMRelimInit::kSectionToRelimit};
  std::array<int, 2> _SectionSolTypes = {kSolIn, kSolIn | kSolConfused};
  bool _NewInitForPadPocket = false;
  bool _LaidEdgesCarryGeometry = false;
  bool _IsFreeRelimBorderReached = false;
  bool _SplitsEdgesForConvexityChange = false;
  bool _RemovesIdenticalCoveredFaces = false;
  bool _LayDownResult = false;
  bool _NoTangencyPropagation = false;
  bool _NoConcavePropagation = false;
  /// Collected by the pruning at tangent edges, for the sewing.
  ZIMListPtrZIMEdge _TangencyEdges;
  /// Raised by the disconnection of the skin along border edges.
  bool _TrimsJournal = false;
  bool _IsFreeInitDeferred = false;
  /// Has no setter, and stays off.
  bool _CompletesFreeBorders = false;
  Stage _Stage = Stage::kIntersection;
  /// What the lay-down operator answered, which makes the convexity topological.
  int _LayDownToleranceFlag = 0;
};
