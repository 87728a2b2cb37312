#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMSurLimits.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMTopologicalOperator.h"

class ZIMBlendMacroTool;
class ZIMIntRibNuplet;
class ZIMRlmMacroTool;
class ZIMVirtualTopologicalModeling;
ZIM_DECLARE_LIST(ZIMSurface);

/// An edge that cuts the tracks on a face although it is not on its border.
struct ZIMSplittingEdge {
  ZIMEdge* edge = nullptr;
  short side = kSideUnknown;
  bool flag = false;
};

struct ZIMSplitFace {
  ZIMFace* face = nullptr;
  std::vector<ZIMSplittingEdge> edges;
};

/// Faces and edges stand in the order in which they were added.
using ZIMSplittingEdges = std::vector<ZIMSplitFace>;

/// What all the ribbons of one family share in one run: the body that they create in, their supports, where they must
/// stop, and the answers that propagation needs from the family. Each family derives its own.
///
/// It owns its tools, its exit contacts, its special sections and the sections still linked to it. It never deletes a
/// body, a domain, a ribbon, the parting element, the operator or the configuration.
class ZIMTopRibMacroTool : public ZIMTopRibObject {
 public:
  /// Propagation types of a support: it rolls on across a link only where the geometry lets it, or across any link
  /// onto a cell of the same dimension. The first holds until another is set.
  static constexpr int kPropagOnGeometry = 2;
  static constexpr int kPropagAcrossAnyLink = 0;
  static constexpr int kDefaultPropagType = kPropagOnGeometry;
  /// The relimitation mode of a support until another is set, and the one that lays no ribbon along it.
  static constexpr int kDefaultRelimMode = 1;
  static constexpr int kNoRelimMode = 3;
  /// The relimitation modes of a support whose side the fillet does not trim, without and with the cuts kept.
  static constexpr int kNoTrimRelimMode = 2;
  static constexpr int kNoTrimKeepCutsRelimMode = 4;

  explicit ZIMTopRibMacroTool(ZIMSoftwareConfiguration* iConfig);
  ZIMTopRibMacroTool(const ZIMTopRibMacroTool&) = delete;
  ZIMTopRibMacroTool& operator=(const ZIMTopRibMacroTool&) = delete;
  ~ZIMTopRibMacroTool() override;

  /// Called once, before any ribbon is made. The domains of other bodies are copied into the creation body, sharing
  /// their faces, and the operator is told. Without flags, every domain that needs a copy gets one.
  void Set(ZIMBody* iCreationBody, int iNbSupports, const ZIMListPtrZIMBody* iSupportBodies,
           const ZIMListPtrZIMDomain* iSupportDomains, const ZIMRawCollint* iOrientations,
           const ZIMRawCollint* iDuplicationFlags = nullptr, ZIMRibTopOp* iRibTopOp = nullptr);
  virtual void UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew);

  // ---- Context

  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return Required(_Config); }
  ZIMBody* GetCreationBody() const { return Required(_CreationBody); }
  /// The creation body, or null before Set.
  ZIMBody* ReadCreationBody() const { return _CreationBody; }
  ZIMRibTopOp* ReadRibTopOp() const { return _RibTopOp; }
  void SetRibTopOp(ZIMRibTopOp* iRibTopOp) { _RibTopOp = iRibTopOp; }
  /// Throws when the other has none.
  void SetRibTopOpFromOtherMacroTool(const ZIMTopRibMacroTool* iOther);
  ZIMRibInit* ReadRibInit() const { return _RibInit; }
  void SetRibInit(ZIMRibInit* iInit) { _RibInit = iInit; }
  /// The family's one operator, set to that body (by default the creation body) and that journal. Read inline once
  /// made: the sections ask it at each contact that they work out.
  ZIMTopologicalOperator* GetTopologicalOperator(ZIMBody* iBody = nullptr, ZIMQRXJournalList* iJournal = nullptr) {
    ZIMBody* body = iBody ? iBody : GetCreationBody();
    if (!_TopologicalOperator) [[unlikely]]
      return MakeTopologicalOperator(body, iJournal);
    _TopologicalOperator->SetBody(body);
    _TopologicalOperator->SetJournal(iJournal);
    return _TopologicalOperator.get();
  }
  virtual ZIMVirtualTopologicalModeling* GetVirtualTopologicalModeling() { return _VirtualModeling; }
  virtual void SetVirtualTopologicalModeling(ZIMVirtualTopologicalModeling* iModeling) { _VirtualModeling = iModeling; }

  // ---- What each family must say

  virtual int GetNbRollingSupp() const = 0;
  virtual int GetNbGuideSupp() const = 0;
  /// The position among all supports of the rolling, or guide, support of that rank.
  virtual int GetPosRolling(int iRank) const = 0;
  virtual int GetPosGuide(int iRank) const = 0;
  /// The tool for those supports: one of _Tools, or a new one that is added to them.
  virtual ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& iSupports) = 0;

  // ---- Supports. A family may have further bodies and domains for one support, by rank.

  virtual int GetNbSupports() const { return _NbSupports; }
  virtual int GetSupportType(int /*iSupport*/) const { return kSupportRolling; }
  virtual int GetRefSupport() const { return 1; }
  const ZIMListPtrZIMBody& GetSupportBody() const { return _SupportBodies; }
  virtual ZIMBody* GetSupportBody(int iSupport, int iRank = 0);
  const ZIMListPtrZIMDomain& GetSupportDomain() const { return _SupportDomains; }
  virtual ZIMDomain* GetSupportDomain(int iSupport, bool* oIsDuplicated = nullptr, int iRank = 0);
  /// About the matter normal.
  ZIMRawCollint& GetSupportOrientation() { return _SupportOrientations; }
  int GetSupportOrientation(int iSupport, int iRank = 0) const;
  /// A second domain that the support may move into; null for none.
  ZIMDomain* GetAdditionalDomain(int iSupport) const;
  void SetAdditionalDomain(int iSupport, ZIMDomain* iDomain) { _AdditionalDomains[iSupport] = iDomain; }
  /// The copy that Set made of it, or null.
  ZIMDomain* GetDuplicatedDomain(ZIMDomain* iDomain) const;
  /// The side of the ribbon, about the support's normal, that is kept; kSideUnknown for a support in the middle.
  virtual int GetSideToKeep(int iSupport);
  /// The solution type of new supports: a single bit.
  int GetDefaultTypeSol() const { return _DefaultSolType; }
  void SetDefaultTypeSol(int iType);
  int GetSuppPropagType(int iSupport) const;
  void SetSuppPropagType(int iSupport, int iType);
  /// Out of range, the mode is 0 and stays so.
  int GetSupportRelimMode(int iSupport) const;
  void SetSupportRelimMode(int iSupport, int iMode);
  /// Whether propagation looks for other cells for that support.
  bool HasToPropag(int iSupport) const { return !_FixedSupports.Contains(iSupport); }
  void UnsetPropag(int iSupport) { _FixedSupports.Append(iSupport); }
  /// Leaves the support without cell.
  virtual void ForgetSupCell(ZIMTopRibSupport* ioSupport) const;

  // ---- Where a support may go

  /// Whether the support may move from iNeighbour, across iLink, onto iCell.
  virtual bool IsInGoodDomain(int iSupport, ZIMCell* iCell, ZIMCell* iNeighbour, ZIMCell* iLink, bool& oIsSameDomain,
                              ZIMLoopExtension* iExtension = nullptr, bool* oAreComplementary = nullptr);
  /// The factor, +1 or -1, for the support's orientation when it moves from iCell to iNext.
  int CalculateGoodOrientation(int iSupport, ZIMTopRibNuplet* iSection, ZIMCell* iCell, ZIMCell* iNext, ZIMCell* iLink,
                               bool iIgnoreParting = false);
  /// The cell's side in the support's domain, else in its parting shell, else kSideUnknown.
  virtual short GetSideInOwningDomain(int iSupport, ZIMCell* iCell);
  /// The faces of an edge support, at most two, in the domain of lowest rank that has any. Answers their number.
  virtual int ComputeBumpers(int iSupport, ZIMCell* iEdge, int iMaxRank, std::array<ZIMCell*, 2>* oBumpers,
                             std::array<int, 2>* oOrientations, ZIMBody** oBody = nullptr,
                             ZIMDomain** oDomain = nullptr);
  /// Whether the ribbon may roll over the vertex from one edge to the other.
  virtual bool IsRollingAuthorised(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMCell* iCell, ZIMEdge* iOtherEdge,
                                   ZIMCell* iOtherCell);
  /// For an end section that lies, like the section iOffset away, on a parting face: its support there, made in.
  std::unique_ptr<ZIMTopRibSupport> GetPrioritySupportFromNextNuplet(int iOffset, ZIMTopRib* iRibbon,
                                                                     ZIMTopRibNuplet* iSection, int iSupport);
  virtual bool IsStoppedByFreeEdge(int /*iSupport*/) { return false; }
  virtual bool SkipCandidateFacesAroundVertex(ZIMTopRibSupport* /*iSupport*/) { return true; }
  virtual bool IndividualSwitchOfSupportOriAllowed(int /*iSupport*/) { return GetNbSupports() < 3; }
  virtual ZIMShell* GetShellToCross(int /*iSupport*/) { return nullptr; }
  virtual int GetCellType(ZIMCell* /*iCell*/) { return 0; }
  /// The link cells of junctions. A null cell throws.
  bool IsJunctionLinkCell(ZIMCell* iCell) const { return _JunctionLinkCells.Contains(Required(iCell)); }
  void SetJunctionLinkCell(ZIMCell* iCell) { _JunctionLinkCells.AppendIfAbsent(Required(iCell)); }

  // ---- How the family behaves

  /// The macro tool as one of these families, or null: what a dynamic_cast answers, read from the tool itself.
  virtual ZIMBlendMacroTool* GetAsBlendMacroTool() { return nullptr; }
  virtual ZIMRlmMacroTool* GetAsRlmMacroTool() { return nullptr; }
  virtual bool IsVariable() const { return false; }
  virtual bool ShouldBeLongPropagated() { return false; }
  virtual bool UseConfusedInits() { return false; }
  virtual bool QueryDoTouch() { return true; }
  /// Whether a track on the face is also cut by the other faces on its surface.
  virtual bool GetLookForEdgesOnFacesOnSupportSurfaceActivated(ZIMFace* /*iFace*/) { return false; }
  /// Whether candidate faces that cannot be extrapolated are tried last.
  virtual bool GetBadFacesAtEnd() { return false; }
  virtual void SetBadFacesAtEnd() {}
  /// The base must not be asked: it reports, and answers false.
  virtual bool ShouldConsiderInternalExits();

  int GetJunctionMode() const { return _JunctionMode; }
  void SetJunctionMode(int iMode) { _JunctionMode = iMode; }
  bool IsCompletionAllowed() const { return _IsCompletionAllowed; }
  void SetNoCompletionAllowed() { _IsCompletionAllowed = false; }
  int GetCurrentRibDepthLevel() const { return _RibDepthLevel; }
  void SetCurrentRibDepthLevel(int iLevel) { _RibDepthLevel = iLevel; }
  double GetFaceExtrapolRatioVsVolumeBox() const { return _FaceExtrapolRatio; }
  void SetFaceExtrapolRatioVsVolumeBox(double iRatio) { _FaceExtrapolRatio = iRatio; }
  bool GetCreateSingleComplLoopExtension() const { return _CreatesSingleComplLoop; }
  void SetCreateSingleComplLoopExtension(bool iIsSingle) { _CreatesSingleComplLoop = iIsSingle; }
  bool IsExtrapolRibbonInProgress() const { return _IsExtrapolRibbonInProgress; }
  void SetExtrapolRibbonInProgress(bool iIsInProgress) { _IsExtrapolRibbonInProgress = iIsInProgress; }
  /// True while anybody is searching for the start of a ribbon.
  bool GetLookingForRibbonInit() const { return _NbInitSearches != 0; }
  void AddRefLookingForRibbonInit() { ++_NbInitSearches; }
  void ReleaseLookingForRibbonInit() { --_NbInitSearches; }

  // ---- Sections and ribbons of the family

  /// A section calls these as it gets and loses its tool. An index stays valid until it is unlinked.
  int LinkNuplet(ZIMTopRibNuplet* iSection);
  ZIMTopRibNuplet* UnLinkNuplet(int iIndex);

  /// Takes over a section that belongs to no ribbon, with three end types and a scar number.
  virtual void SetSpecialNuplet(ZIMTopRibNuplet* iSection, const std::array<int, 3>& iTypes, int iScar);
  virtual int GetNbSpecialNuplet() const { return _SpecialSections.Size(); }
  virtual ZIMTopRibNuplet* GetSpecialNuplet(int iIndex, std::array<int, 3>& oTypes, int* oScar = nullptr) const;
  /// Forgets them without deleting them.
  virtual void RemoveSpecialNuplet(int iFirst, int iLast);

  /// Auxiliary ribbons that their sections no longer own. Each is recorded once.
  void SetSwitchRibbon(ZIMTopRib* iRibbon, int iSide);
  int GetNbSwitchRibbons() const { return _SwitchRibbons.Size(); }
  /// Null out of range.
  ZIMTopRib* GetSwitchRibbon(int iIndex, int* oSide = nullptr) const;
  bool IsASwitchRibbon(const ZIMTopRib* iRibbon) const;

  // ---- Exit sections: ends of other ribbons at which a ribbon must stop. They are not owned.

  /// Answers their number.
  int SetExitNuplet(ZIMTopRibNuplet* iSection, int iRibbonNumber, ZIMTopRib* iRibbon);
  int GetNbExitNuplet() const { return _ExitSections.Size(); }
  ZIMTopRibNuplet* GetExitNuplet(int iExit, ZIMTopRib** oRibbon = nullptr) const;
  int GetNumRibOfExit(int iExit) const { return _ExitSections[iExit].ribbonNumber; }
  /// 0 when the ribbon has no exit.
  int GetNumRibOfExit(const ZIMTopRib* iRibbon) const;
  void SwapExitNuplet(int iExit, ZIMTopRibNuplet* iSection);
  /// Replaces the first exit that has that number.
  void SwapExitNuplet(ZIMTopRibNuplet* iSection, int iRibbonNumber);
  virtual void ClearExitNuplet() { _ExitSections.RemoveAll(); }
  void ClearExitNupletsFromRibbon(int iRibbonNumber);

  // ---- Exit contacts: other places at which a ribbon must stop. Each keeps its address while it is recorded.

  /// False when they are refused, and so deleted: an end vertex is missing, or the first two are far apart.
  bool SetExitContact(std::unique_ptr<ZIMSupContacts> iContacts);
  int GetNbExitContact() const { return static_cast<int>(_ExitContacts.size()); }
  ZIMSupContacts* GetExitContact(int iExit) const;
  /// Deletes one exit, or with 0 all. Later ones move down.
  void ClearExitContact(int iExit);
  /// The same, handing them to the caller.
  std::vector<std::unique_ptr<ZIMSupContacts>> ReleaseExitContact(int iExit);

  // ---- Parting element. Its types are kParting bits.

  /// iMode is the mask of the types of parting face that a support may move onto.
  virtual void SetPartingElement(ZIMParting* iParting, int iMode, int iType);
  ZIMParting* GetPartingElement() const { return _Parting; }
  /// The support that may lie on it; 0 for none.
  virtual int GetPartingSupportIndex() { return 0; }
  /// On which side of it a skin face lies; kSideUnknown when undecided.
  virtual short ComputeSkinFaceOrientation(ZIMFace* /*iFace*/) { return kSideUnknown; }
  /// The parting face across the edge, on the other side of the body's skin; null for none.
  ZIMFace* GetOutFace(ZIMFace* iFace, ZIMEdge* iEdge, ZIMShell** oShell = nullptr, bool iSwap = false);
  /// For a parting face, appends the cells of the initial shell that meet it at iCell.
  void GetSupportCandidatesOfInitialShell(ZIMCell* iCell, ZIMFace* iFace, ZIMListPtrZIMEdge& ioEdges,
                                          ZIMListPtrZIMFace& ioFaces);
  /// Whether an edge of a parting face lies on the initial body.
  bool IsEdgeCuttingOnInitialBody(ZIMEdge* iEdge, ZIMFace* iFace);
  bool IsTouchingParting(ZIMVertex* iVertex, ZIMFace* iFace);
  /// One type for each section up to iLast; those before iFirst are unknown.
  virtual ZIMRawCollint GetPartingTypesOfNuplets(int iFirst, int iLast, int iSupport, ZIMTopRib* iRibbon);
  void UpdatePartingTypesOfNuplets(ZIMTopRib* iRibbon, bool* ioFlags);
  /// The face's border edges in loop order, each with its type.
  void GetEdgesPositionVsParting(ZIMFace* iFace, bool& oIsNotCut, bool& oIsConfused, ZIMListPtrZIMEdge& oEdges,
                                 ZIMRawCollint& oTypes, ZIMRawCollint* oLoopNumbers = nullptr, int* oNbLoops = nullptr);

  // ---- Cutting edges of a face: its splitting edges, then the parting element's edges on it, which have no side

  /// An edge that the face has already keeps its first side and flag.
  void AddSplittingEdge(ZIMFace* iFace, ZIMEdge* iEdge, short iSide, bool iFlag = false);
  int GetNbCuttingEdges(ZIMFace* iFace) const;
  /// Null out of range.
  ZIMEdge* GetCuttingEdge(ZIMFace* iFace, int iEdge, short* oSide = nullptr, bool* oFlag = nullptr) const;
  /// The parting element is asked only about a face without splitting edges.
  bool IsACuttingEdge(ZIMFace* iFace, ZIMEdge* iEdge, short& oSide) const;
  /// Hands them all to the caller; the macro tool then has no table until one is added or set.
  std::unique_ptr<ZIMSplittingEdges> ReleaseSplittingEdge() { return std::move(_SplittingEdges); }
  /// Takes the table over; or, with iCopy, copies it into its own, if it has one.
  void SetSplittingEdge(bool iCopy, std::unique_ptr<ZIMSplittingEdges>& ioEdges);
  /// Empties the table; deletes it.
  void CleanSplittingEdge();
  void ClearSplittingEdge() { _SplittingEdges.reset(); }

  // ---- The state of the whole run, passed on to the operations of the same names of ZIMRibTopOp. Without operator
  // they throw, unless stated.

  int CreateLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop, ZIMSurLimits& ioLimits);
  int GetNumberOfLoopExtensions() const;
  ZIMLoopExtension* GetLoopExtension(int iIndex) const;
  int LocateLoopExtension(const ZIMLoopExtension* iExtension) const;
  int LocateLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop) const;
  /// By a complementary face. 0 without operator, unless one is required.
  int LocateLoopExtension(ZIMFace* iFace, ZIMLoopExtension*& oExtension, bool iRequireOperator = true) const;
  ZIMShell* CreateComplementaryShell();

  /// Appends the vertices beyond which nothing is extrapolated: those of the run, then the family's own.
  void GetNonExtrVertices(ZIMListPtrZIMVertex* ioVertices) const;
  void AddNonExtrVertices(const ZIMListPtrZIMVertex* iVertices);
  void AddNonSharedNonExtrVertices(const ZIMListPtrZIMVertex* iVertices);
  void ResetNonExtrVertices();
  ZIMListPtrZIMFace* GetFacesToAvoidForExtrRib() const;
  void AddFacesToAvoidForExtrRib(const ZIMListPtrZIMFace* iFaces);
  void RemoveFaceToAvoidForExtrRib(ZIMFace* iFace);

  /// Whether the surfaces extended in place are recorded with their former limits.
  bool GetSaveExtrSurf() const { return _SavesExtrSurfaces; }
  void SetSaveExtrSurf(bool iIsOn) { _SavesExtrSurfaces = iIsOn; }
  /// 0 when they are not.
  int AddExtrSurfAndLimits(ZIMSurface* iSurface, const ZIMSurLimits& iLimits);
  int GetExtrSurfSize() const;
  ZIMSurface* GetExtrSurf(int iIndex) const;
  const ZIMSurLimits* GetOldMaxLim(int iIndex) const;
  const ZIMSurLimits* GetOldMaxLim(ZIMSurface* iSurface) const;
  void NeedExtrSurf(ZIMIntRibNuplet* iSection);
  bool IsCandToDesextrapol(ZIMSurface* iSurface) const;
  void GetCandSurfsAndLimits(ZIMListPtrZIMSurface& oSurfaces, ZIMList<ZIMSurLimits>& oLimits) const;

  void NotifyCompleteStarted();
  void NotifyCompleteFinished();
  void ThrowIfMaxCompletionDepthReached() const;
  /// Without operator: 0, false and off.
  int GetCompletionDepth() const;
  bool GetRecursiveCompletionAllowed() const;
  ZIMTopOpPrevisualization GetPrevisu() const;

  void SetNeedForUpdateTouchOnShells(bool iIsNeeded);
  bool IsUpdateTouchOnShellsNeeded() const;
  void SetUseFullDuplication(bool iIsOn);
  bool UseFullDuplication() const;
  int GetNumberOfDomsToDelete() const;
  ZIMDomain* GetDomToDelete(int iIndex) const;

  void Check() override;
  void Dump(ZIMQRXOutput& ioOut) override { ZIMTopRibObject::Dump(ioOut); }

 protected:
  /// For a family whose one tool serves every section, once that tool is made (_Tools holds it alone): the tool,
  /// cleared for a new use; null, reported, when it is missing.
  ZIMTopRibTool* ReuseSoleTool() {
    ZIMTopRibTool* tool = _Tools.front().get();
    ZIM_RETURN_IF_NULL(tool, nullptr);
    tool->Clear();
    return tool;
  }
  /// For the copies of a derived family: takes the other's context of the run (creation body, operator,
  /// initialisation, master, parting element, the supports with their bodies, domains, orientations and modes). Tools,
  /// sections, exits and splitting edges stay where they are.
  void CopyRunContext(const ZIMTopRibMacroTool& iOther) {
    SetMasterOperator(iOther.GetMasterOperator());
    _Config = iOther._Config;
    _CreationBody = iOther._CreationBody;
    _RibTopOp = iOther._RibTopOp;
    _RibInit = iOther._RibInit;
    _NbSupports = iOther._NbSupports;
    _SupportBodies = iOther._SupportBodies;
    _SupportDomains = iOther._SupportDomains;
    _AdditionalDomains = iOther._AdditionalDomains;
    _SupportOrientations = iOther._SupportOrientations;
    _DuplicationFlags = iOther._DuplicationFlags;
    _DefaultSolType = iOther._DefaultSolType;
    _Parting = iOther._Parting;
    _PartingMode = iOther._PartingMode;
    _PartingType = iOther._PartingType;
    _AreSupportsSet = iOther._AreSupportsSet;
    _DuplicatedDomains = iOther._DuplicatedDomains;
    _PropagTypes = iOther._PropagTypes;
    _RelimModes = iOther._RelimModes;
    _FixedSupports = iOther._FixedSupports;
  }

  ZIMSoftwareConfiguration* _Config;
  ZIMBody* _CreationBody = nullptr;
  ZIMRibTopOp* _RibTopOp = nullptr;
  ZIMRibInit* _RibInit = nullptr;
  std::vector<std::unique_ptr<ZIMTopRibTool>> _Tools;

  int _NbSupports = 0;
  ZIMListPtrZIMBody _SupportBodies;
  ZIMListPtrZIMDomain _SupportDomains;
  ZIMListPtrZIMDomain _AdditionalDomains;
  ZIMRawCollint _SupportOrientations;
  ZIMRawCollint _DuplicationFlags;
  int _DefaultSolType = kSolConfused;

  ZIMParting* _Parting = nullptr;
  int _PartingMode = kNoPartingTypes;
  int _PartingType = kNoPartingTypes;

 private:
  /// The operator made at the first ask, on that body and with that journal.
  ZIMTopologicalOperator* MakeTopologicalOperator(ZIMBody* iBody, ZIMQRXJournalList* iJournal);

  struct ExitSection {
    ZIMTopRibNuplet* section = nullptr;
    int ribbonNumber = 0;
    ZIMTopRib* ribbon = nullptr;
  };
  struct SpecialSection {
    /// Owned.
    ZIMTopRibNuplet* section = nullptr;
    std::array<int, 3> types{};
    int scar = 0;
  };
  struct SwitchRibbon {
    ZIMTopRib* ribbon = nullptr;
    int side = 0;
  };
  struct DuplicatedDomain {
    ZIMDomain* source = nullptr;
    ZIMDomain* copy = nullptr;
  };

  /// False for a domain to duplicate that has no body.
  bool TakeSupportDomains(const ZIMListPtrZIMBody& iBodies, const ZIMListPtrZIMDomain& iDomains);
  void DuplicateSupportBody(ZIMBody* iBody, const ZIMListPtrZIMBody& iBodies, const ZIMListPtrZIMDomain& iDomains);
  void RecordDuplicate(ZIMDomain* iSource, ZIMDomain* iCopy);
  /// Throws kCodeImpossibleState without one.
  ZIMRibTopOp& GetRibTopOp() const;
  /// Null for a face that has no splitting edges recorded.
  const std::vector<ZIMSplittingEdge>* GetExplicitCuttingEdges(const ZIMFace* iFace) const;

  bool _AreSupportsSet = false;
  ZIMList<DuplicatedDomain> _DuplicatedDomains;
  /// Empty while all have the default.
  ZIMRawCollint _PropagTypes;
  ZIMRawCollint _RelimModes;
  ZIMRawCollint _FixedSupports;
  std::unique_ptr<ZIMTopologicalOperator> _TopologicalOperator;
  ZIMVirtualTopologicalModeling* _VirtualModeling = nullptr;

  /// Null where a section has left.
  ZIMListPtrZIMTopRibNuplet _LinkedSections;
  ZIMList<SpecialSection> _SpecialSections;
  ZIMList<SwitchRibbon> _SwitchRibbons;
  ZIMList<ExitSection> _ExitSections;
  std::vector<std::unique_ptr<ZIMSupContacts>> _ExitContacts;
  std::unique_ptr<ZIMSplittingEdges> _SplittingEdges;
  ZIMListPtrZIMCell _JunctionLinkCells;
  ZIMListPtrZIMVertex _OwnNonExtrVertices;

  double _FaceExtrapolRatio;
  int _JunctionMode = 0;
  int _RibDepthLevel = 0;
  int _NbInitSearches = 0;
  bool _IsCompletionAllowed = true;
  bool _CreatesSingleComplLoop = false;
  bool _SavesExtrSurfaces = false;
  bool _IsExtrapolRibbonInProgress = false;
};

/// A macro tool of the family, or null for null or a macro tool of another family.
inline ZIMBlendMacroTool* ToBlendMacroTool(ZIMTopRibMacroTool* iMacroTool) {
  return iMacroTool ? iMacroTool->GetAsBlendMacroTool() : nullptr;
}
inline ZIMRlmMacroTool* ToRlmMacroTool(ZIMTopRibMacroTool* iMacroTool) {
  return iMacroTool ? iMacroTool->GetAsRlmMacroTool() : nullptr;
}
