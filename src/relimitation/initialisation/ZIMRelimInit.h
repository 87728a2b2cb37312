#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"
#include "ribbon/model/ribbon_types.h"

class ZIMBlendRlm;
class ZIMCreatRlmRib;
class ZIMCreatRlmRibOnClosedRibbon;
class ZIMDrftRib;
class ZIMMathBox;
class ZIMRelimCandidateFaces;
class ZIMRibMultiInitManager;
class ZIMRlmMacroTool;
struct ZIMRuleLineForRelimInit;
ZIM_DECLARE_LIST(ZIMRelimCandidateFaces);
ZIM_DECLARE_LIST(ZIMRlmRib);

/// The managers of alternative initial solutions that the free relimitation starts register; CheckAndCleanMultipleInits
/// checks and deletes them.
using ZIMListPtrZIMRibMultiInitManager = ZIMList<ZIMRibMultiInitManager*>;

/// The relimitation initialisation of one region of faces (the *initial faces*: those a ribbon lies on, or those a
/// draft or a shell relimitation starts from). It finds the region's boundary on the relimiting shell, cuts it into
/// connected loops, classifies each as inner or outer and as free or in contact with the ribbon, and records for each
/// loop, edge by edge, the initial face inside the region and the relimitation face outside it. It then hands the
/// loops to the relimitation macro tools of both sides (+1, the convex side, and -1, the concave side), starts the
/// relimitation ribbons of the free loops, extends relimitation faces in align mode and builds the initial
/// relimitation sections of a ribbon.
///
/// It owns its loops and its connected areas; the macro tools, ribbon lists, bodies, shells, parting and draft ribbon
/// are the caller's. Initialising again requires FreeRelimitationData first. Marks that it lays on cells are removed on
/// every way out, also when an error passes through. Inconsistent topology throws "TopOpIntBadTopology"; a null that an
/// operation needs is reported, and ends it with what it had made.
class ZIMRelimInit : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRelimInit);

  /// What a side of the relimitation starts from.
  enum class RelimInitType {
    /// No closed chain of initial sections, no free outer loop.
    kOpen = 0,
    /// The initial relimitation sections of the side form one closed chain.
    kClosedChain = 1,
    /// Free outer loops to relimit along.
    kFreeOuterLoops = 2,
    kNotSet = 3
  };

  /// The four kinds of loops, kept apart in this order.
  enum class LoopKind { kFreeInner = 0, kFreeOuter = 1, kInnerContact = 2, kOuterContact = 3 };

  /// The sides on which InitializeFreeRelimitation starts loops.
  enum class FreeSides { kConvexOnly = 1, kConcaveOnly = 2, kBoth = 3 };
  /// In which order: all convex starts then all concave ones, or each loop first on the side its sharpness calls for.
  enum class FreeOrder { kConvexThenConcave = 0, kInThenOut = 1 };

  // The status bits of a section in CreateInitialRelimNuplets.

  /// To relimit on that side.
  static constexpr int kSectionToRelimit = 1;
  /// Not relimited there; ends the current run of that side.
  static constexpr int kSectionNotRelimited = 2;

  /// One ribbon section to relimit, and what its relimitation sections are made of.
  struct InitialSection {
    /// The cell of the relimiting shell: the second support, and the initial support cell for relimitation.
    ZIMCell* relimitingCell = nullptr;
    int cellOrientation = 1;
    /// The track edge, which both supports share.
    ZIMCell* track = nullptr;
    /// Multiplies the orientation of the new sections.
    int orientationFactor = 1;
    /// The solution types of the cell support (made odd) and of the face support.
    int cellSolType = kSolIn;
    int faceSolType = kSolIn;
    /// kSectionToRelimit or kSectionNotRelimited, on side A and on side B.
    std::array<int, 2> status = {kSectionToRelimit, kSectionToRelimit};
  };

  /// The two sides A (index 0) and B (index 1) of CreateInitialRelimNuplets: the ribbon's two faces. Side B takes the
  /// opposite orientations.
  struct InitialSectionSides {
    std::array<ZIMFace*, 2> faces{};
    /// 1 or -1.
    short side = 1;
    /// Of the face supports of side A.
    short faceOrientation = 1;
    std::array<bool, 2> isBuilt{};
    /// The position (1 or 2) of the face support in the sections of each side.
    std::array<int, 2> facePosition = {1, 1};
    std::array<ZIMRlmMacroTool*, 2> macroTools{};
    bool isReversed = false;
    ZIMIntRibNuplet::NupletType faceType = ZIMIntRibNuplet::NupletType::kNotComputed;
    ZIMIntRibNuplet::NupletType cellType = ZIMIntRibNuplet::NupletType::kNotComputed;
    /// Null outside drafts.
    ZIMDrftRib* draftRibbon = nullptr;
  };

  /// What CreateInitialRelimNuplets reads and updates, per side: the runs of sections filed so far (a section goes
  /// into the last run of its side, which a status change opens, as does a section of a side that has no run yet), the
  /// status in effect, whether a section went to the front of its run, and how many were made by the last call.
  struct InitialSectionRuns {
    std::array<int, 2> statusInEffect = {kSectionNotRelimited, kSectionNotRelimited};
    std::array<std::vector<ZIMListPtrZIMTopRibNuplet>, 2> runs;
    std::array<bool, 2> isPutAtFront{};
    std::array<int, 2> nbCreated{};
  };

  /// Both types kNotSet, no loops; the three flags say that the parting is the draft's neutral element, that the
  /// draft's covered faces join the initial faces, and that only free loops remain (the secondary mode).
  ZIMRelimInit(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMParting* iParting, bool iPartingEqualsNeutral,
               bool iWithCoveredFaces, bool iSecondary);
  ZIMRelimInit(const ZIMRelimInit&) = delete;
  ZIMRelimInit& operator=(const ZIMRelimInit&) = delete;
  /// FreeRelimitationData, then the connected areas.
  ~ZIMRelimInit() override;

  // ---- Set-up ------------------------------------------------------------------------------------------------------

  /// The macro tools of side +1 and of side -1; not owned.
  void SetRlmMacroTools(ZIMRlmMacroTool* iConvex, ZIMRlmMacroTool* iConcave);
  /// The lists that receive the relimitation ribbons started on side +1 and on side -1; not owned, may be null.
  void SetRlmRibs(ZIMListPtrZIMTopRib* iConvex, ZIMListPtrZIMTopRib* iConcave);
  ZIMListPtrZIMTopRib* GetConvexRlmRibs() const { return _ConvexRibs; }
  ZIMListPtrZIMTopRib* GetConcavRlmRibs() const { return _ConcaveRibs; }
  /// Set by the loop extension, which builds its own initialisation.
  void SetCreationLoopExtension(bool iIsOn) { _IsForLoopExtension = iIsOn; }
  /// Appends both, which stay parallel.
  void SetReplacingFacesBijection(const ZIMListPtrZIMFace& iReplaced, const ZIMListPtrZIMFace& iReplacing);
  /// The sides of the relimitation: that of the convex supports and that of the concave ones.
  static constexpr short kConvexSide = 1;
  static constexpr short kConcaveSide = -1;
  /// Sides other than kConvexSide and kConcaveSide are ignored, and answer kNotSet.
  void SetRelimInitType(short iSide, RelimInitType iType);
  RelimInitType GetRelimInitType(short iSide) const;

  // ---- Boundary loops ----------------------------------------------------------------------------------------------

  /// Builds the loops of the region that the supports give, in the relimited body, on the relimiting shell. The
  /// contact edges make contact loops. With a sort side of +1 or -1 each loop is sorted with it; with iNoThrow stepping
  /// out of an open loop answers 0. In align mode the relimitation faces are then extended towards the skin.
  void InitializeRelimitationData(ZIMBody* iRelimitedBody, ZIMShell* iRelimitingShell, ZIMShell* iSkinShell,
                                  short iShellOrientation, const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                  const ZIMListPtrZIMEdge* iContactEdges, short iSortSide, bool iNoThrow);
  /// The same for a draft: the region, the bodies, the skin and the rule lines come from the draft ribbon.
  void InitializeRelimitationData(ZIMDrftRib* iDraftRibbon, const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                  const ZIMListPtrZIMEdge* iContactEdges);
  /// Empties the initial faces and deletes the loops.
  void FreeRelimitationData();

  int GetNbLoops(LoopKind iKind) const { return static_cast<int>(_Loops[static_cast<int>(iKind)].size()); }
  /// From 1; owned by the initialisation.
  ZIMRelimCandidateFaces* GetLoop(LoopKind iKind, int iIndex) const;
  /// All loops of that kind.
  ZIMListPtrZIMRelimCandidateFaces GetLoops(LoopKind iKind) const;
  int GetNbFreeInnerLoops() const { return GetNbLoops(LoopKind::kFreeInner); }
  int GetNbFreeOuterLoops() const { return GetNbLoops(LoopKind::kFreeOuter); }
  int GetNbInnerContactLoops() const { return GetNbLoops(LoopKind::kInnerContact); }
  int GetNbOuterContactLoops() const { return GetNbLoops(LoopKind::kOuterContact); }
  ZIMRelimCandidateFaces* GetFreeInnerRelimFaces(int iIndex) const { return GetLoop(LoopKind::kFreeInner, iIndex); }
  ZIMRelimCandidateFaces* GetFreeOuterRelimFaces(int iIndex) const { return GetLoop(LoopKind::kFreeOuter, iIndex); }
  ZIMRelimCandidateFaces* GetInnerContactRelimFaces(int iIndex) const {
    return GetLoop(LoopKind::kInnerContact, iIndex);
  }
  ZIMRelimCandidateFaces* GetOuterContactRelimFaces(int iIndex) const {
    return GetLoop(LoopKind::kOuterContact, iIndex);
  }
  /// Whether every section of the draft ribbon lies on side 2 of the parting.
  bool IsPartingAboveNeutral() const { return _IsPartingAboveNeutral; }
  /// The connected sets of initial faces, rebuilt by every initialisation.
  int GetNumberOfConnectedAreas() const { return static_cast<int>(_ConnectedAreas.size()); }
  /// Appends the faces of area iIndex, from 1; out of range throws "TopOpIntBadTopology". Without any area it is
  /// reported, and appends nothing.
  void GetFacesOfConnectedArea(int iIndex, ZIMListPtrZIMFace& ioFaces) const;

  // ---- Handing the loops to a macro tool: side +1 gives the convex one, any other side the concave one -------------

  /// The outer, then the inner contact loops.
  void AddContactRelimCandidatesToMacroTool(short iSide);
  /// The free outer, then the free inner loops.
  void AddFreeRelimCandidatesToMacroTool(short iSide);
  /// The loops of all kinds, as isotopology data of out-sections.
  void AddIsotoInfoForOutNupletToMacroTool(short iSide);

  // ---- Starts of the free loops ------------------------------------------------------------------------------------

  /// Decides where closed starts are tried, loop by loop and side by side, then hands every loop to the macro tools and
  /// prepares the started ribbons for propagation. True when a closed start produced ribbons. kInThenOut needs both
  /// sides, no draft ribbon and no parting.
  bool InitializeFreeRelimitation(FreeSides iSides, FreeOrder iOrder, ZIMBlendRlm* iConvex, ZIMBlendRlm* iConcave,
                                  ZIMListPtrZIMRibMultiInitManager* ioManagers, bool iSecondary);
  /// Starts the relimitation ribbon of one side (1 or -1, else "TopOpIntBadTopology") on a loop, a rule line or the
  /// parting, which must then be the initialisation's own. True when the creator made ribbons: they join the
  /// relimitation, connected to themselves with iConnect, and the loop is marked used.
  bool InitializeClosedRelim(short iSide, ZIMBlendRlm* ioRelimitation, ZIMRelimCandidateFaces* iLoop,
                             ZIMListPtrZIMRibMultiInitManager* ioManagers, ZIMRuleLineForRelimInit* iRuleLine,
                             ZIMParting* iParting, bool iConnect, bool iSecondary);
  /// A manager of the creator's first ribbon and its alternative initial sections, appended to the list when given.
  void AddMultiInitToList(ZIMCreatRlmRib& ioCreator, ZIMListPtrZIMRibMultiInitManager* ioManagers);

  // ---- Initial relimitation sections -------------------------------------------------------------------------------

  /// Builds, for the ribbon sections iFirst to iLast (one entry each in iSections), the relimitation sections of each
  /// side to build, and files them into runs: consecutive sections to relimit form one run, and a section not to
  /// relimit on a side ends its run there. The sections are the runs' holder's. A side other than 1 and -1, or a track
  /// that is not an edge, throws "TopOpIntBadTopology"; a missing macro tool or tool ends the building.
  void CreateInitialRelimNuplets(int iFirst, int iLast, std::span<const InitialSection> iSections,
                                 const InitialSectionSides& iSides, InitialSectionRuns& ioRuns);

  // ---- Completion of the initial faces and the parting-equals-neutral treatment ------------------------------------

  /// Adds the faces of the same surfaces that a face propagation reaches beside initial faces along the same curves,
  /// when the region then stays one connected set. They take iMarkKey with the data of the face they lie beside.
  void CompleteListOfInitialFaces(ZIMListPtrZIMFace& ioFaces, ZIMLONG32 iMarkKey);
  /// Removes from the border the sets that a walk along each drafted face meets, from one contact of the draft ribbon
  /// to the other on the side the draft keeps, unless they hold a contact edge. Needs the parting-equals-neutral flag
  /// (else kCodeImpossibleState).
  void PartingEqNtrlTtmt(ZIMListPtrZIMCell& ioBorder, ZIMLONG32 iContactKey);
  /// Appends the draft ribbon's covered faces, once each.
  void AddInitFacesForDRL(ZIMListPtrZIMFace& ioFaces);

  // ---- Align mode and box limits -----------------------------------------------------------------------------------

  /// Extends the relimitation faces of the first loop of each kind towards the box where the two shells meet.
  void ExtrapolRCFForAlign(double iRatio);
  /// Extends the surface of each relimitation face towards the box, by at most ten times its range on each side.
  void ExtrapolRelimFacesForAlign(const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iFaces,
                                  const ZIMMathBox& iBox);
  /// The inside zones of every free loop within the box; true when one was cut at the box.
  bool FindElementsOnBoxLimits(const ZIMSurLimits& iBox, double iTolerance);
  /// The edges that complete the closure frontier of every free loop; true when one of them answered true.
  bool CreateEdgesOnBoxLimits(const ZIMSurLimits& iBox, int& oUSide, ZIMListPtrZIMEdge& oUEdges, int& oVSide,
                              ZIMListPtrZIMEdge& oVEdges);
  /// Whether the inside zones of the free loops without frontier edges lie on the seam of their closed surface.
  bool CheckElementsAreOnClosureFrontier() const;

 private:
  class LoopSearch;

  /// Fills the initial faces and the loops of the four kinds; removes its marks on every way out.
  void GetListsOfRelimCandidateFaces(const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                     const ZIMListPtrZIMEdge* iContactEdges, short iSortSide);
  /// One loop per connected set of border edges, for the sets of one kind.
  void GetRelimCandidateFaces(const ZIMRawCollint& iSets, const ZIMRawCollint& iSetFirsts,
                              const ZIMRawCollint& iSetLasts, const ZIMListPtrZIMCell& iCells, ZIMLONG32 iInitialKey,
                              ZIMLONG32 iCuttingKey, ZIMLONG32 iCoveredKey, LoopKind iKind, short iSortSide);
  /// Adds the border edge to the loop with its initial face and its relimiting face, of the shell or of the parting.
  /// Faces that do not fit one border edge throw "TopOpIntBadTopology".
  void AddBorderEdge(ZIMRelimCandidateFaces& ioLoop, ZIMEdge* iEdge, ZIMLONG32 iInitialKey, ZIMLONG32 iCuttingKey,
                     ZIMLONG32 iCoveredKey, bool iHasPartingLevel);
  /// Gives the loop the draft ribbon's junction vertices and, when their counts agree, its drafted faces; false when
  /// the drafted faces are missing. Counts that differ with junction vertices throw "TopOpIntBadTopology".
  bool AddDraftFaces(ZIMRelimCandidateFaces& ioLoop);
  /// Keeps, at a non-manifold edge met while building a loop extension, the initial face and its angular neighbour on
  /// the matter side. Two marked faces throw "TopOpIntBadTopology".
  void ChooseBoundedFaces(ZIMEdge* iEdge, ZIMListPtrZIMFace& ioFaces, ZIMLONG32 iInitialKey, ZIMLONG32 iCoveredKey);
  /// In the secondary mode, marks used the loops that touch none of the draft ribbon's initial faces.
  void RemoveNonAdjLoopsFromRelimInit();
  /// Stepping out of an open loop answers 0 on every loop.
  void SetNoThrowOnSurfacicRCFs();
  /// One face list per connected set, in the grouping's order; a cell that is no face throws "TopOpIntBadTopology".
  void SetConnectedAreas(const ZIMRawCollint& iSizes, const ZIMListPtrZIMCell& iCells);
  bool InitializeFreeRelimitationCvxThenCcv(FreeSides iSides, ZIMBlendRlm* iConvex, ZIMBlendRlm* iConcave,
                                            ZIMListPtrZIMRibMultiInitManager* ioManagers, bool iSecondary);
  /// Of a draft ribbon, the sides that may start: those with initial sections, or both when the ribbon lies wholly
  /// outside. False, after a report, when a list it counts is missing.
  bool FindDraftSidesThatMayStart(bool& oConvex, bool& oConcave);
  /// The closed relimitations started on the parting of the sides that start, unless the parting meets the initial
  /// shell while not forced; ioStarted tells whether one did. Answers whether a side was started so.
  bool StartUntilParting(ZIMBlendRlm* iConvex, ZIMBlendRlm* iConcave, bool iStartsConvex, bool iStartsConcave,
                         ZIMListPtrZIMRibMultiInitManager* ioManagers, bool& ioStarted);
  /// The closed relimitations of a side on its free loops that may start: the outer ones, or the whole when there
  /// are none and the side's type asks, unless the parting started it; then the inner ones. Whether one started.
  bool StartOnFreeLoops(short iSide, ZIMBlendRlm* ioRelimitation, ZIMRuleLineForRelimInit* iRuleLine,
                        RelimInitType iType, bool iHasPartingStart, ZIMListPtrZIMRibMultiInitManager* ioManagers,
                        bool iSecondary);
  bool InitializeFreeRelimitationInThenOut(ZIMBlendRlm* iConvex, ZIMBlendRlm* iConcave,
                                           ZIMListPtrZIMRibMultiInitManager* ioManagers, bool iSecondary);
  /// Gives the creator of a closed relimitation its draft ribbon, macro tool, type, rule line, loop, parting, mode and
  /// replaced faces; a parting other than this one's is "TopOpIntBadTopology".
  void SetUpClosedRelimCreator(ZIMCreatRlmRibOnClosedRibbon& ioCreator, short iSide, ZIMBlendRlm* ioRelimitation,
                               ZIMRelimCandidateFaces* iLoop, ZIMRuleLineForRelimInit* iRuleLine, ZIMParting* iParting,
                               bool iSecondary);
  /// Takes the ribbons that the creator started: through the containers of initialisations, or the first one into
  /// the relimitation and the side's ribbons.
  void TakeClosedRelimRibs(ZIMCreatRlmRibOnClosedRibbon& ioCreator, ZIMListPtrZIMRlmRib* iContainer, short iSide,
                           ZIMBlendRlm* ioRelimitation, ZIMRelimCandidateFaces* iLoop,
                           ZIMListPtrZIMRibMultiInitManager* ioManagers, bool iConnect, bool iIsSingleBest,
                           bool iIsSeveralBest);
  /// The macro tool of that side.
  ZIMRlmMacroTool* GetMacroTool(short iSide) const;

  ZIMBody* _Body;
  ZIMParting* _Parting;
  bool _IsPartingEqualToNeutral;
  bool _IsPartingAboveNeutral = false;
  RelimInitType _ConvexType = RelimInitType::kNotSet;
  RelimInitType _ConcaveType = RelimInitType::kNotSet;
  ZIMListPtrZIMFace _InitialFaces;
  std::array<std::vector<std::unique_ptr<ZIMRelimCandidateFaces>>, 4> _Loops;
  bool _WithCoveredFaces;
  bool _IsSecondary;
  ZIMBody* _RelimitedBody = nullptr;
  ZIMShell* _RelimitingShell = nullptr;
  /// The other shell of the operation; may be null.
  ZIMShell* _SkinShell = nullptr;
  short _ShellOrientation = 1;
  ZIMDrftRib* _DraftRibbon = nullptr;
  std::vector<ZIMListPtrZIMFace> _ConnectedAreas;
  ZIMRuleLineForRelimInit* _ConvexRuleLine = nullptr;
  ZIMRuleLineForRelimInit* _ConcaveRuleLine = nullptr;
  int _NbInitialConvexLists = 0;
  int _NbInitialConcaveLists = 0;
  ZIMRlmMacroTool* _ConvexMacroTool = nullptr;
  ZIMRlmMacroTool* _ConcaveMacroTool = nullptr;
  /// Only go from false to true.
  bool _IsConvexClosedStartDone = false;
  bool _IsConcaveClosedStartDone = false;
  ZIMListPtrZIMTopRib* _ConvexRibs = nullptr;
  ZIMListPtrZIMTopRib* _ConcaveRibs = nullptr;
  ZIMSoftwareConfiguration* _Config;
  bool _IsForLoopExtension = false;
  ZIMListPtrZIMFace _ReplacedFaces;
  ZIMListPtrZIMFace _ReplacingFaces;
  bool _NoThrow = false;
};
