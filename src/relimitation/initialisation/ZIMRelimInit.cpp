/*
 * Builds the candidate loops that bound a region of initial faces on a relimiting shell, sorts
 * them into four kinds (contact or free, outer or inner) and hands them to macro tools. An
 * initialisation stores body, shell and options, then runs one LoopSearch, which marks faces and
 * edges, finds the border, corrects it for a parting, splits it into connected sets and makes one
 * loop per retained set. The loops are owned here and given out as raw pointers, so they must be
 * built before any tool receives them and must outlive its use of them. Positions and indexes
 * count from 1.
 */
#include "relimitation/initialisation/ZIMRelimInit.h"

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/process_services.h"
#include "draft/ribbon/ZIMDrftRib.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"

namespace {

constexpr const char* kLoopsLabel = "ZIMRelimInit::GetListsOfRelimCandidateFaces";

/// The marks of one key that an operation lays on cells, all removed when it goes out of scope, whatever the way out.
class TemporaryMarks {
 public:
  // A fresh key for each object keeps the four groups of marks in one search apart, and also apart
  // from marks that other operations leave on the same cells.
  TemporaryMarks() : _Key(ZIMGiveUniqueAttributeKey()) {}
  // A copy would share the key, and the first of the two to be destroyed would strip marks that
  // the other still relies on.
  TemporaryMarks(const TemporaryMarks&) = delete;
  TemporaryMarks& operator=(const TemporaryMarks&) = delete;
  ~TemporaryMarks() {
    for (ZIMCell* cell : _Cells) cell->RemoveAttribute(_Key);
  }

  ZIMLONG32 GetKey() const { return _Key; }
  void Put(ZIMCell* iCell, ZIMAttributeValue iValue) {
    iCell->PutAttribute(_Key, iValue);
    // A cell marked twice is listed once, so the destructor removes its attribute a single time.
    _Cells.AppendIfAbsent(iCell);
  }
  /// Marks laid by others with this key, to be removed with the rest.
  void Adopt(ZIMCell* iCell) { _Cells.AppendIfAbsent(iCell); }

 private:
  ZIMLONG32 _Key;
  ZIMListPtrZIMCell _Cells;
};

// Only the presence of the mark counts, not its value; a null cell counts as unmarked.
bool IsMarked(const ZIMCell* iCell, ZIMLONG32 iKey) { return iCell && iCell->GetAttribute(iKey) != nullptr; }

/// The pointer a mark holds, or null.
void* MarkData(const ZIMCell* iCell, ZIMLONG32 iKey) {
  const ZIMAttributeValue* value = iCell ? iCell->GetAttribute(iKey) : nullptr;
  if (!value) return nullptr;
  // A mark that holds a number instead of a pointer gives null here, so this is of use for the
  // initial and cutting marks but not for the covered and contact ones, which hold 1.
  void* const* pointer = std::get_if<void*>(value);
  return pointer ? *pointer : nullptr;
}

bool HoldsFace(const ZIMShell* iShell, const ZIMFace* iFace) { return iShell && iFace && iShell->Owns(iFace); }

}  // namespace

// ---- Life and set-up -----------------------------------------------------------------------------------------------

ZIMRelimInit::ZIMRelimInit(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMParting* iParting,
                           bool iPartingEqualsNeutral, bool iWithCoveredFaces, bool iSecondary)
    : _Body(iBody),
      _Parting(iParting),
      _IsPartingEqualToNeutral(iPartingEqualsNeutral),
      _WithCoveredFaces(iWithCoveredFaces),
      _IsSecondary(iSecondary),
      _Config(iConfig) {}

ZIMRelimInit::~ZIMRelimInit() { FreeRelimitationData(); }

// The tools stay plain pointers here, and either may be null: the methods that hand over loops
// then do nothing for that side.
void ZIMRelimInit::SetRlmMacroTools(ZIMRlmMacroTool* iConvex, ZIMRlmMacroTool* iConcave) {
  _ConvexMacroTool = iConvex;
  _ConcaveMacroTool = iConcave;
}

void ZIMRelimInit::SetRlmRibs(ZIMListPtrZIMTopRib* iConvex, ZIMListPtrZIMTopRib* iConcave) {
  _ConvexRibs = iConvex;
  _ConcaveRibs = iConcave;
}

void ZIMRelimInit::SetReplacingFacesBijection(const ZIMListPtrZIMFace& iReplaced, const ZIMListPtrZIMFace& iReplacing) {
  // Appends and does not replace, so successive calls add up. The two lists stay in step by
  // position only if each call passes lists of equal length.
  _ReplacedFaces.Append(iReplaced);
  _ReplacingFaces.Append(iReplacing);
}

void ZIMRelimInit::SetRelimInitType(short iSide, RelimInitType iType) {
  // A side that is neither of the two constants changes nothing, and the getter answers kNotSet
  // for it.
  if (iSide == kConvexSide) _ConvexType = iType;
  if (iSide == kConcaveSide) _ConcaveType = iType;
}

ZIMRelimInit::RelimInitType ZIMRelimInit::GetRelimInitType(short iSide) const {
  if (iSide == kConvexSide) return _ConvexType;
  if (iSide == kConcaveSide) return _ConcaveType;
  return RelimInitType::kNotSet;
}

ZIMRlmMacroTool* ZIMRelimInit::GetMacroTool(short iSide) const {
  // Unlike GetRelimInitType, any side other than kConvexSide selects the concave tool here.
  return iSide == kConvexSide ? _ConvexMacroTool : _ConcaveMacroTool;
}

// ---- Boundary loops ------------------------------------------------------------------------------------------------

void ZIMRelimInit::InitializeRelimitationData(ZIMBody* iRelimitedBody, ZIMShell* iRelimitingShell, ZIMShell* iSkinShell,
                                              short iShellOrientation,
                                              const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                              const ZIMListPtrZIMEdge* iContactEdges, short iSortSide, bool iNoThrow) {
  // Body and shell are both needed; if one is missing the call ends before any member changes, and
  // loops of an earlier initialisation stay as they were.
  ZIM_RETURN_IF_NULL(iRelimitedBody && iRelimitingShell);
  _RelimitedBody = iRelimitedBody;
  _RelimitingShell = iRelimitingShell;
  _ShellOrientation = iShellOrientation;
  _SkinShell = iSkinShell;
  _NoThrow = iNoThrow;

  // Has to come first: the steps after it work on the loops and connected areas that this call
  // fills.
  GetListsOfRelimCandidateFaces(iInitialSupports, iContactEdges, iSortSide);
  if (_ConvexMacroTool && _ConvexMacroTool->IsAlignMode())
    ExtrapolRCFForAlign(_ConvexMacroTool->GetFaceExtrapolRatioVsVolumeBox());
  // Goes through the loops just made and compares their initial faces with those of the draft
  // ribbon's supports.
  if (_IsSecondary) RemoveNonAdjLoopsFromRelimInit();
  if (_NoThrow) SetNoThrowOnSurfacicRCFs();
}

void ZIMRelimInit::InitializeRelimitationData(ZIMDrftRib* iDraftRibbon,
                                              const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                              const ZIMListPtrZIMEdge* iContactEdges) {
  ZIM_RETURN_IF_NULL(iDraftRibbon);
  // Stored before the search runs, because the search falls back on the ribbon for supports and
  // contact edges when the caller gives none, and takes skipped border edges and draft faces from
  // it.
  _DraftRibbon = iDraftRibbon;
  _ConvexRuleLine = iDraftRibbon->GetRuleLineForHighRelim();
  _ConcaveRuleLine = iDraftRibbon->GetRuleLineForLowRelim();
  _NbInitialConvexLists = iDraftRibbon->GetNbOfInitialConvexRelimNupletLists();
  _NbInitialConcaveLists = iDraftRibbon->GetNbOfInitialConcavRelimNupletLists();

  ZIMTopRibMacroTool* macroTool = iDraftRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int support = iDraftRibbon->GetInitialIndex();
  // The support at the ribbon's initial index supplies both the body and the relimiting shell. If
  // either comes out null, the general overload returns without searching.
  ZIMBody* body = macroTool->GetSupportBody(support, 0);
  auto* shell = ZIMCast<ZIMShell>(macroTool->GetSupportDomain(support, nullptr, 0));
  auto* skin = ZIMCast<ZIMShell>(iDraftRibbon->GetSkin());
  // Delegates with shell orientation 1, sort side 1 and throwing left on, so loops made from a
  // draft ribbon are sorted on side 1.
  InitializeRelimitationData(body, shell, skin, 1, iInitialSupports, iContactEdges, 1, false);
}

void ZIMRelimInit::FreeRelimitationData() {
  _InitialFaces.RemoveAll();
  // Destroys the loops, so pointers obtained from GetLoop or GetLoops, or passed to a macro tool,
  // must not be used after this. The connected areas are kept.
  for (auto& loops : _Loops) loops.clear();
}

ZIMRelimCandidateFaces* ZIMRelimInit::GetLoop(LoopKind iKind, int iIndex) const {
  const auto& loops = _Loops[static_cast<int>(iKind)];
  // Indexes run from 1 to the number of loops of that kind; outside that range the answer is null,
  // not an error.
  if (iIndex < 1 || iIndex > static_cast<int>(loops.size())) return nullptr;
  return loops[static_cast<std::size_t>(iIndex - 1)].get();
}

ZIMListPtrZIMRelimCandidateFaces ZIMRelimInit::GetLoops(LoopKind iKind) const {
  ZIMListPtrZIMRelimCandidateFaces loops;
  // The list holds borrowed pointers in index order: its first entry is GetLoop(iKind, 1).
  for (const auto& loop : _Loops[static_cast<int>(iKind)]) loops.Append(loop.get());
  return loops;
}

void ZIMRelimInit::GetFacesOfConnectedArea(int iIndex, ZIMListPtrZIMFace& ioFaces) const {
  // Without any area, as before an initialisation, there is nothing to index.
  ZIM_RETURN_IF_NULL(!_ConnectedAreas.empty());
  // Once areas exist, a bad index is an error and throws, whereas the absence of any area above
  // only returns. The faces are appended, so what the caller's list already holds is kept.
  if (iIndex < 1 || iIndex > GetNumberOfConnectedAreas()) ThrowBadTopology();
  ioFaces.Append(_ConnectedAreas[static_cast<std::size_t>(iIndex - 1)]);
}

void ZIMRelimInit::SetConnectedAreas(const ZIMRawCollint& iSizes, const ZIMListPtrZIMCell& iCells) {
  _ConnectedAreas.clear();
  // The position runs on across the areas and is not reset for each size. With sizes 2 and 1 over
  // cells a, b, c, the first area is {a, b} and the second {c}. Should the sizes add up to more
  // than the cells, the last areas come out short or empty.
  int pos = 1;
  for (int size : iSizes) {
    ZIMListPtrZIMFace area;
    for (int count = 0; count < size && pos <= iCells.Size(); ++count, ++pos) {
      auto* face = ZIMCast<ZIMFace>(iCells[pos]);
      if (!face) ThrowBadTopology();
      area.Append(face);
    }
    _ConnectedAreas.push_back(std::move(area));
  }
}

void ZIMRelimInit::SetNoThrowOnSurfacicRCFs() {
  // Reaches only loops that exist now, so it must follow the search; a new search makes new loops
  // that need it again.
  for (auto& loops : _Loops)
    for (auto& loop : loops) loop->SetNoThrowForOutIndexes(true);
}

void ZIMRelimInit::RemoveNonAdjLoopsFromRelimInit() {
  ZIM_RETURN_IF_NULL(_DraftRibbon);
  ZIMListPtrZIMFace faces;
  for (ZIMTopRibSupport* support : _DraftRibbon->GetListOfInitialSupports()) {
    if (!support) continue;
    ZIMCell* cell = support->GetSuppCell();
    if (auto* face = ZIMCast<ZIMFace>(cell)) {
      faces.AppendIfAbsent(face);
    } else if (ZIMCast<ZIMEdge>(cell)) {
      // Goes through all bumpers of the edge, whereas GetFacesOfSupport stops at two.
      for (int bumper = 1; bumper <= support->GetNumberOfBumpers(); ++bumper)
        if (auto* bumperFace = ZIMCast<ZIMFace>(support->GetBumper(bumper))) faces.AppendIfAbsent(bumperFace);
    }
  }
  // With no face to compare against, no loop can be judged, so all stay available.
  if (faces.IsEmpty()) return;
  // A loop that holds none of the support faces is flagged as used and not erased, so the indexes
  // of the other loops and the pointers to them stay valid.
  for (auto& loops : _Loops)
    for (auto& loop : loops)
      if (!loop->ContainsInitialFaces(faces)) loop->SetHasBeenUsed(true);
}

// ---- Handing the loops to a macro tool -----------------------------------------------------------------------------

void ZIMRelimInit::AddContactRelimCandidatesToMacroTool(short iSide) {
  ZIMRlmMacroTool* macroTool = GetMacroTool(iSide);
  if (!macroTool) return;
  // The tool receives outer contact loops before inner ones, as pointers to loops that remain
  // owned by this object.
  for (LoopKind kind : {LoopKind::kOuterContact, LoopKind::kInnerContact})
    for (auto& loop : _Loops[static_cast<int>(kind)]) macroTool->AddRelimCandidateFaces(loop.get());
}

void ZIMRelimInit::AddFreeRelimCandidatesToMacroTool(short iSide) {
  ZIMRlmMacroTool* macroTool = GetMacroTool(iSide);
  if (!macroTool) return;
  // Same hand-over for the free kinds, again outer before inner; keeping it apart from the contact
  // kinds lets a caller offer the two groups at different moments.
  for (LoopKind kind : {LoopKind::kFreeOuter, LoopKind::kFreeInner})
    for (auto& loop : _Loops[static_cast<int>(kind)]) macroTool->AddRelimCandidateFaces(loop.get());
}

void ZIMRelimInit::AddIsotoInfoForOutNupletToMacroTool(short iSide) {
  ZIMRlmMacroTool* macroTool = GetMacroTool(iSide);
  if (!macroTool) return;
  // One call for each kind, in this order, even when a kind has no loop and the list passed is
  // empty.
  for (LoopKind kind : {LoopKind::kOuterContact, LoopKind::kInnerContact, LoopKind::kFreeOuter, LoopKind::kFreeInner})
    macroTool->SetIsotopoInfoForOutNuplet(GetLoops(kind));
}

// ---- The loops of the region ---------------------------------------------------------------------------------------

namespace {

/// The marks of one search for loops: initial faces (with their support), cutting edges of the parting (with the
/// initial face they cut), covered faces and contact edges. Declared in that order, removed in the reverse one.
struct LoopMarks {
  TemporaryMarks initial;
  TemporaryMarks cutting;
  TemporaryMarks covered;
  TemporaryMarks contact;
};

/// The faces that a support stands for: its face, or the bumpers of its edge.
void GetFacesOfSupport(ZIMTopRibSupport* iSupport, ZIMListPtrZIMFace& oFaces) {
  ZIMCell* cell = iSupport->GetSuppCell();
  if (!cell) {
    ZIMQRXnull();
    return;
  }
  // A face support yields itself. An edge support yields at most its first two bumpers, and those
  // that are not faces are passed over. Any other cell yields nothing.
  if (auto* face = ZIMCast<ZIMFace>(cell)) {
    oFaces.Append(face);
  } else if (ZIMCast<ZIMEdge>(cell)) {
    for (int bumper = 1; bumper <= std::min(iSupport->GetNumberOfBumpers(), 2); ++bumper)
      if (auto* bumperFace = ZIMCast<ZIMFace>(iSupport->GetBumper(bumper))) oFaces.Append(bumperFace);
  }
}

/// Whether an edge bounds two faces of the shell.
bool IsInnerEdgeOfShell(ZIMEdge* iEdge, ZIMShell* iShell, ZIMBody* iBody) {
  // Both slots start as null, so an edge with a single face on the shell leaves one empty and is
  // reported as not inner.
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2);
  return faces[0] && faces[1];
}

/// Files a face of the relimiting shell met at a border edge: a marked one is the initial face, another one the
/// relimiting face. A second initial face, or a third face beside a relimiting face of the shell, throws
/// "TopOpIntBadTopology".
void FileShellFace(ZIMFace* iFace, bool iIsMarked, ZIMShell* iShell, bool iHasPartingLevel, ZIMFace*& ioInitial,
                   ZIMFace*& ioRelimiting) {
  // The outcome can depend on the order of the faces. If a parting face outside the shell was
  // already filed as relimiting, an unmarked shell face replaces it without the parting level, and
  // leaves it in place with the level. If the filed face belongs to the shell, a further unmarked
  // one throws in both cases.
  if (iIsMarked) {
    if (ioInitial) ThrowBadTopology();
    ioInitial = iFace;
  } else if (!ioRelimiting) {
    ioRelimiting = iFace;
  } else if (HoldsFace(iShell, ioRelimiting)) {
    ThrowBadTopology();
  } else if (!iHasPartingLevel) {
    // Before parting faces were taken, the shell's face wins over the parting face.
    ioRelimiting = iFace;
  }
}

/// Whether the face is an in-parting face that does not cross, whose out face at the edge does not cross either.
bool IsPartingBorderFace(ZIMParting& iParting, ZIMFace* iFace, ZIMEdge* iEdge) {
  int type = 0;
  // The type is a set of bits, so each property is tested by masking; it is read only after
  // IsPartingFace has answered true. A missing out face at the edge also makes the answer false.
  if (!iParting.IsPartingFace(iFace, &type) || !(type & kPartingIn) || (type & kPartingCross)) return false;
  ZIMFace* outFace = iParting.GetOutPartingFace(iFace, iEdge, nullptr, false);
  return outFace && !(iParting.GetPartingFaceType(outFace) & kPartingCross);
}

}  // namespace

/// One search for the loops of the region: its marks, the border of the region and its connected sets with their
/// kinds.
class ZIMRelimInit::LoopSearch {
 public:
  LoopSearch(ZIMRelimInit& ioInit, bool iHasPartingLevel) : _Init(ioInit), _HasPartingLevel(iHasPartingLevel) {}

  void Run(const ZIMListPtrZIMTopRibSupport* iInitialSupports, const ZIMListPtrZIMEdge* iContactEdges, short iSortSide);

 private:
  /// False at a missing support.
  bool MarkInitialFaces(const ZIMListPtrZIMTopRibSupport* iInitialSupports);
  // A face reached through two supports is listed once and keeps the mark of the first support.
  void MarkFacesOf(ZIMTopRibSupport* iSupport);
  /// False at a missing covered face.
  bool AddCoveredFaces();
  /// False at a missing contact edge, or at a draft ribbon without a list of them.
  bool MarkContactEdges(const ZIMListPtrZIMEdge* iContactEdges);
  void SetConnectedAreas();
  /// The border of the region on the relimiting shell: the edges that bound two faces of it.
  void FindBorder();
  void ApplyParting();
  /// The edges that the parting cuts out of the face leave the border.
  void RemoveCutEdges(ZIMFace* iFace);
  /// False when the loop of a border edge is missing: then nothing can be told, and there is no loop at all.
  bool ClassifyBorderSets();
  bool ClassifyBorderSet(int iSet, int iFirst, int iLast);
  /// Whether a cell of the set is a contact edge; whether the set is left out against the parting.
  bool HasContactEdge(int iFirst, int iLast) const;
  bool IsLeftOutByParting(int iFirst, int iLast) const;
  /// Whether the set meets a cutting edge or an outer loop, or else an inner one; false when a loop is missing.
  bool LocateBorderSet(int iFirst, int iLast, bool& oIsOuter, bool& oIsInner, bool& oIsCut) const;
  void MakeLoops(short iSortSide);

  // Held by reference, so a search must not outlive the object it fills; it is used as a temporary
  // within one statement.
  ZIMRelimInit& _Init;
  const bool _HasPartingLevel;
  // Every mark laid goes with these, also when an error passes through.
  LoopMarks _Marks;
  // The border edges in no useful order: first those between two shell faces, then changed by the
  // parting. It is final once ClassifyBorderSets starts.
  ZIMListPtrZIMCell _Border;
  // Edges taken out by the parting, remembered because a border set that touches one of them may
  // have to be dropped.
  ZIMListPtrZIMEdge _RemovedEdges;
  // The border regrouped so that each connected set is one unbroken run; _Sizes gives the run
  // lengths in the same order.
  ZIMListPtrZIMCell _Cells;
  std::vector<int> _Sizes;
  // For each LoopKind, the numbers of its sets, counted from 1. Such a number is also the position
  // in _Firsts and _Lasts, which hold the inclusive bounds of the set's run in _Cells.
  std::array<ZIMRawCollint, 4> _SetsOfKind;
  ZIMRawCollint _Firsts;
  ZIMRawCollint _Lasts;
};

void ZIMRelimInit::GetListsOfRelimCandidateFaces(const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                                 const ZIMListPtrZIMEdge* iContactEdges, short iSortSide) {
  // Cleared before anything can fail, so a search that stops early leaves no loops from an earlier
  // one.
  for (auto& loops : _Loops) loops.clear();
  ZIM_RETURN_IF_NULL(_RelimitedBody && _RelimitingShell);
  const bool hasPartingLevel = HasLevel(ZIMQRXVersionLevel_Rib_RCFWithParting, _Config, kLoopsLabel);
  // The temporary is destroyed at the end of this statement, and its marks go with it; the keys
  // are therefore worthless once the loops are made.
  LoopSearch(*this, hasPartingLevel).Run(iInitialSupports, iContactEdges, iSortSide);
}

void ZIMRelimInit::LoopSearch::Run(const ZIMListPtrZIMTopRibSupport* iInitialSupports,
                                   const ZIMListPtrZIMEdge* iContactEdges, short iSortSide) {
  // The order matters: faces must be complete before their areas and border are computed, contact
  // edges marked before the sets are classified, and the parting applied before the border is
  // split. Each early return leaves the loop lists empty.
  if (!MarkInitialFaces(iInitialSupports)) return;
  if (!_Init._IsForLoopExtension &&
      ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Relim_CoveredFacesForKeepFeature, _Init._Config, kLoopsLabel)) {
    _Init.CompleteListOfInitialFaces(_Init._InitialFaces, _Marks.initial.GetKey());
    // The completion receives the key of the initial marks, so faces it adds may carry marks that
    // TemporaryMarks did not lay. Adopting the whole list makes sure these are removed too; faces
    // already listed are not added twice.
    for (ZIMFace* face : _Init._InitialFaces) _Marks.initial.Adopt(face);
  }
  if (_Init._WithCoveredFaces && !AddCoveredFaces()) return;
  if (!MarkContactEdges(iContactEdges)) return;
  SetConnectedAreas();
  FindBorder();
  if (_Init._Parting) ApplyParting();
  if (_Init._IsPartingEqualToNeutral &&
      HasLevel(ZIMQRXVersionLevel_Draft_RCFforPartingEqNtrlCases, _Init._Config, kLoopsLabel))
    _Init.PartingEqNtrlTtmt(_Border, _Marks.contact.GetKey());
  if (!ClassifyBorderSets()) return;
  // A secondary initialisation keeps only free loops: the contact sets are still classified, then
  // dropped before any loop is made.
  if (_Init._IsSecondary) {
    _SetsOfKind[static_cast<int>(LoopKind::kInnerContact)].RemoveAll();
    _SetsOfKind[static_cast<int>(LoopKind::kOuterContact)].RemoveAll();
  }
  MakeLoops(iSortSide);
}

bool ZIMRelimInit::LoopSearch::MarkInitialFaces(const ZIMListPtrZIMTopRibSupport* iInitialSupports) {
  // An empty list is treated like a null one, and both fall back on the ribbon's own supports.
  // With no ribbon either, the search goes on with no initial face.
  const ZIMListPtrZIMTopRibSupport* supports =
      iInitialSupports && !iInitialSupports->IsEmpty() ? iInitialSupports : nullptr;
  if (!supports && _Init._DraftRibbon) supports = &_Init._DraftRibbon->GetListOfInitialSupports();
  _Init._InitialFaces.RemoveAll();
  if (!supports) return true;
  for (ZIMTopRibSupport* support : *supports) {
    ZIM_RETURN_IF_NULL(support, false);
    // With the parting level, supports on the out side of the parting add no initial face.
    if (_HasPartingLevel && support->GetPartingType() == kPartingOut) continue;
    MarkFacesOf(support);
  }
  return true;
}

void ZIMRelimInit::LoopSearch::MarkFacesOf(ZIMTopRibSupport* iSupport) {
  ZIMListPtrZIMFace faces;
  GetFacesOfSupport(iSupport, faces);
  for (ZIMFace* face : faces) {
    // The mark doubles as the test for duplicates, so the list needs no search and the first
    // support to bring a face is the one recorded.
    if (IsMarked(face, _Marks.initial.GetKey())) continue;
    _Init._InitialFaces.Append(face);
    _Marks.initial.Put(face, static_cast<void*>(iSupport));
  }
}

bool ZIMRelimInit::LoopSearch::AddCoveredFaces() {
  if (!_Init._DraftRibbon) {
    ZIMQRXnull();
    return true;
  }
  ZIMListPtrZIMFace covered;
  ZIMRawCollint sides;
  _Init._DraftRibbon->SearchDRLCoveredFaces(_Init._InitialFaces, covered, sides, nullptr);
  // Duplicates go first, since each covered face is then appended to the initial faces without a
  // check.
  covered.RemoveDuplicates();
  for (ZIMFace* face : covered) {
    ZIM_RETURN_IF_NULL(face, false);
    _Init._InitialFaces.Append(face);
    // Covered faces get a key of their own. They count as part of the region wherever both keys
    // are tested, yet carry no support, as the value is only a flag.
    _Marks.covered.Put(face, 1);
  }
  return true;
}

// Without a draft ribbon, no given list means no contact edge.
bool ZIMRelimInit::LoopSearch::MarkContactEdges(const ZIMListPtrZIMEdge* iContactEdges) {
  // Same fallback as for the supports: an empty list counts as none given.
  const ZIMListPtrZIMEdge* contactEdges = iContactEdges && !iContactEdges->IsEmpty() ? iContactEdges : nullptr;
  if (!contactEdges && _Init._DraftRibbon) {
    contactEdges = _Init._DraftRibbon->GetListOfContactEdges();
    ZIM_RETURN_IF_NULL(contactEdges, false);
  }
  if (!contactEdges) return true;
  for (ZIMEdge* edge : *contactEdges) {
    ZIM_RETURN_IF_NULL(edge, false);
    _Marks.contact.Put(edge, 1);
  }
  return true;
}

// The connected areas of the initial faces.
void ZIMRelimInit::LoopSearch::SetConnectedAreas() {
  ZIMListPtrZIMCell grouped;
  std::vector<int> sizes;
  // Covered faces are already in the list at this point, so they can join areas that would
  // otherwise be separate.
  ZIMBody::GetConnectedSets(ZIMListPtrZIMCell(_Init._InitialFaces), grouped, sizes);
  _Init.SetConnectedAreas(ZIMRawCollint::From(sizes), grouped);
}

void ZIMRelimInit::LoopSearch::FindBorder() {
  // Starts from the border of all faces taken together, then drops the edges the ribbon wants
  // skipped, and last the cells that are not edges or lack a second face on the shell.
  ZIMBody::GetBorderCells(ZIMListPtrZIMCell(_Init._InitialFaces), _Border);
  if (_Init._DraftRibbon)
    if (const ZIMListPtrZIMEdge* skipped = _Init._DraftRibbon->GetBorderEdgesToSkipInRCF())
      for (ZIMEdge* edge : *skipped) _Border.RemoveValue(edge);
  _Border.RemoveIf([&](ZIMCell* iCell) {
    auto* edge = ZIMCast<ZIMEdge>(iCell);
    return !edge || !IsInnerEdgeOfShell(edge, _Init._RelimitingShell, _Init._RelimitedBody);
  });
}

// The edges that the parting cuts out leave the border, and its cutting edges join it.
void ZIMRelimInit::LoopSearch::ApplyParting() {
  ZIMDrftRib* draft = _Init._DraftRibbon;
  // Assumed true, then disproved by a single nuplet whose type is not kPartingOut. Without a
  // ribbon, or with no types to look at, it stays true.
  _Init._IsPartingAboveNeutral = true;
  if (draft)
    for (int type : draft->GetPartingTypesOfNuplets(draft->GetStartOfRib(), draft->GetEndOfRib()))
      if (type != kPartingOut) _Init._IsPartingAboveNeutral = false;

  // All removals are done before the first cutting edge is added. In a single pass, the removal
  // for a later face could take out a cutting edge just added for an earlier one.
  for (ZIMFace* face : _Init._InitialFaces) RemoveCutEdges(face);
  for (ZIMFace* face : _Init._InitialFaces) {
    ZIMListPtrZIMEdge cuttingEdges;
    _Init._Parting->GetCuttingEdges(face, cuttingEdges, nullptr, nullptr);
    for (ZIMEdge* edge : cuttingEdges) {
      // The mark remembers which face the edge cuts; AddBorderEdge reads it back as the initial
      // face. It is stored from a ZIMFace pointer and has to be cast back to exactly that type.
      _Marks.cutting.Put(edge, static_cast<void*>(face));
      _Border.Append(edge);
    }
  }
}

void ZIMRelimInit::LoopSearch::RemoveCutEdges(ZIMFace* iFace) {
  ZIMParting& parting = *_Init._Parting;
  ZIMListPtrZIMEdge cutEdges;
  ZIMRawCollint cutTypes;
  parting.GetCutEdgesOfInitialFace(iFace, cutEdges, cutTypes, true);
  ZIMListPtrZIMEdge toRemove;
  // Edges and types correspond by position, and only edges whose type has the out bit are removed.
  for (int pos = 1; pos <= cutEdges.Size() && pos <= cutTypes.Size(); ++pos)
    if (cutTypes[pos] & kPartingOut) toRemove.Append(cutEdges[pos]);
  // Without the parting level, a face with no cut edge falls back on its confused edges, of which
  // only the smooth ones are removed.
  if (!_HasPartingLevel && cutEdges.IsEmpty())
    for (ZIMEdge* edge : parting.GetConfusedEdges(iFace))
      if (!toRemove.Contains(edge) && IsSmoothEdge(_Init._Config, edge, iFace, _Init._Body)) toRemove.Append(edge);
  for (ZIMEdge* edge : toRemove) {
    _Border.RemoveValue(edge);
    // Recorded even if the edge was not on the border, so IsLeftOutByParting sees each edge that
    // was cut out.
    _RemovedEdges.AppendIfAbsent(edge);
  }
}

// The connected sets of the border, and their kinds.
bool ZIMRelimInit::LoopSearch::ClassifyBorderSets() {
  ZIMBody::GetConnectedSets(_Border, _Cells, _Sizes);
  int first = 1;
  for (std::size_t set = 0; set < _Sizes.size(); ++set) {
    // Bounds are inclusive and follow on from each other: sizes 4 and 3 give runs 1 to 4 and 5 to
    // 7.
    const int last = first + _Sizes[set] - 1;
    // Bounds are stored for every set examined, also one that is left out later; otherwise the set
    // numbers would no longer match their positions.
    _Firsts.Append(first);
    _Lasts.Append(last);
    if (!ClassifyBorderSet(static_cast<int>(set) + 1, first, last)) return false;
    first = last + 1;
  }
  return true;
}

bool ZIMRelimInit::LoopSearch::ClassifyBorderSet(int iSet, int iFirst, int iLast) {
  const bool isContact = HasContactEdge(iFirst, iLast);
  // Left out means that the set gets no kind, which is a success: the remaining sets are still
  // classified.
  if (IsLeftOutByParting(iFirst, iLast)) return true;
  bool isOuter = false;
  bool isInner = false;
  bool isCut = false;
  if (!LocateBorderSet(iFirst, iLast, isOuter, isInner, isCut)) return false;
  // A set that was neither cut nor found on an outer or inner loop fits no kind, so this is
  // treated as an internal error.
  if (!isOuter && !isCut && !isInner) ThrowInternalError(kCodeImpossibleState);
  const bool isOuterSet = isOuter || isCut;
  // A cutting edge counts as outer. A set with one contact edge and one cutting edge is
  // kOuterContact; a set without either, found only on inner loops, is kFreeInner.
  const LoopKind kind = isContact ? (isOuterSet ? LoopKind::kOuterContact : LoopKind::kInnerContact)
                                  : (isOuterSet ? LoopKind::kFreeOuter : LoopKind::kFreeInner);
  _SetsOfKind[static_cast<int>(kind)].Append(iSet);
  return true;
}

bool ZIMRelimInit::LoopSearch::HasContactEdge(int iFirst, int iLast) const {
  bool isContact = false;
  // One contact edge is enough to make the whole set a contact set.
  for (int pos = iFirst; pos <= iLast; ++pos)
    if (IsMarked(_Cells[pos], _Marks.contact.GetKey())) isContact = true;
  return isContact;
}

// Against a parting, a set without cutting edge that touches an edge the parting cut out is no loop.
bool ZIMRelimInit::LoopSearch::IsLeftOutByParting(int iFirst, int iLast) const {
  ZIMParting* parting = _Init._Parting;
  if (!parting) return false;
  bool hasCuttingEdge = false;
  bool touchesRemoved = false;
  for (int pos = iFirst; pos <= iLast; ++pos) {
    auto* edge = ZIMCast<ZIMEdge>(_Cells[pos]);
    if (!edge) continue;
    if (parting->IsCuttingEdge(edge)) hasCuttingEdge = true;
    // Touching means sharing a vertex with a removed edge. A cutting edge anywhere in the set
    // outweighs this and keeps the set.
    for (ZIMEdge* removed : _RemovedEdges)
      if (GetSharedVertex(edge, removed)) touchesRemoved = true;
  }
  return !hasCuttingEdge && touchesRemoved;
}

bool ZIMRelimInit::LoopSearch::LocateBorderSet(int iFirst, int iLast, bool& oIsOuter, bool& oIsInner,
                                               bool& oIsCut) const {
  ZIMParting* parting = _Init._Parting;
  for (int pos = iFirst; pos <= iLast; ++pos) {
    auto* edge = ZIMCast<ZIMEdge>(_Cells[pos]);
    if (!edge) continue;
    // A cutting edge or an outer loop settles the matter at once. An inner loop is only noted and
    // the scan goes on, because a later edge of the set may still prove it outer or cut.
    if (parting && parting->IsCuttingEdge(edge)) {
      oIsCut = true;
      return true;
    }
    ZIMFace* faces[2] = {nullptr, nullptr};
    ZIMTopTools::GetBnddFacesOnShell(edge, _Init._RelimitingShell, _Init._RelimitedBody, faces, 2);
    for (ZIMFace* face : faces) {
      // Only the face that belongs to the region says on which loop the edge lies; the neighbour
      // across the edge is ignored.
      if (!face || !(IsMarked(face, _Marks.initial.GetKey()) || IsMarked(face, _Marks.covered.GetKey()))) continue;
      ZIMLoop* loop = TopologicalBasic::GetDomainOfBorderCell(edge, face);
      ZIM_RETURN_IF_NULL(loop, false);
      if (loop->GetLocation() == ZIMLocation::kOuter) {
        oIsOuter = true;
        return true;
      }
      if (loop->GetLocation() == ZIMLocation::kInner) oIsInner = true;
    }
  }
  return true;
}

void ZIMRelimInit::LoopSearch::MakeLoops(short iSortSide) {
  for (LoopKind kind : {LoopKind::kFreeInner, LoopKind::kFreeOuter, LoopKind::kInnerContact, LoopKind::kOuterContact}) {
    const ZIMRawCollint& sets = _SetsOfKind[static_cast<int>(kind)];
    // Kinds without sets are skipped; their lists were already emptied when the search started.
    if (!sets.IsEmpty())
      _Init.GetRelimCandidateFaces(sets, _Firsts, _Lasts, _Cells, _Marks.initial.GetKey(), _Marks.cutting.GetKey(),
                                   _Marks.covered.GetKey(), kind, iSortSide);
  }
}

void ZIMRelimInit::GetRelimCandidateFaces(const ZIMRawCollint& iSets, const ZIMRawCollint& iSetFirsts,
                                          const ZIMRawCollint& iSetLasts, const ZIMListPtrZIMCell& iCells,
                                          ZIMLONG32 iInitialKey, ZIMLONG32 iCuttingKey, ZIMLONG32 iCoveredKey,
                                          LoopKind iKind, short iSortSide) {
  auto& loops = _Loops[static_cast<int>(iKind)];
  loops.clear();
  ZIM_RETURN_IF_NULL(_RelimitingShell && _RelimitedBody);
  const bool hasPartingLevel = HasLevel(ZIMQRXVersionLevel_Rib_RCFWithParting, _Config, kLoopsLabel);

  for (int set : iSets) {
    // Each set is gathered in its own working object, so nothing carries over from one loop to the
    // next.
    ZIMRelimCandidateFaces working(_Config);
    working.SetShell(_RelimitingShell);
    working.SetBody(_RelimitedBody);
    working.SetParting(_Parting);
    for (int pos = iSetFirsts[set]; pos <= iSetLasts[set]; ++pos)
      if (auto* edge = ZIMCast<ZIMEdge>(iCells[pos]))
        AddBorderEdge(working, edge, iInitialKey, iCuttingKey, iCoveredKey, hasPartingLevel);
    working.GetGlobalSharpness();
    // A failure here ends the whole kind: loops already made for earlier sets remain, and later
    // sets get none.
    if (_DraftRibbon && !AddDraftFaces(working)) return;

    auto loop = std::make_unique<ZIMRelimCandidateFaces>(_Config);
    loop->DuplicateContents(working);
    // Only 1 and -1 ask for a sort; with any other value the edges keep the order in which they
    // were added.
    if (iSortSide == 1 || iSortSide == -1) loop->SortBorderElements(iSortSide);
    // The loop lives on the heap, so the raw pointers handed out stay valid when the vector grows.
    loops.push_back(std::move(loop));
  }
}

void ZIMRelimInit::AddBorderEdge(ZIMRelimCandidateFaces& ioLoop, ZIMEdge* iEdge, ZIMLONG32 iInitialKey,
                                 ZIMLONG32 iCuttingKey, ZIMLONG32 iCoveredKey, bool iHasPartingLevel) {
  ZIMListPtrZIMFace faces;
  // Asks for the faces on the whole body, not just on the shell, since a parting face may lie
  // outside the shell.
  TopologicalBasic::GetBnddFaces(iEdge, _RelimitedBody, faces);
  if (_IsForLoopExtension && faces.Size() > 2) ChooseBoundedFaces(iEdge, faces, iInitialKey, iCoveredKey);

  ZIMFace* initialFace = nullptr;
  ZIMFace* relimFace = nullptr;
  bool isPartingBorder = false;
  for (ZIMFace* face : faces) {
    if (HoldsFace(_RelimitingShell, face)) {
      const bool isMarked = IsMarked(face, iInitialKey) || IsMarked(face, iCoveredKey);
      FileShellFace(face, isMarked, _RelimitingShell, iHasPartingLevel, initialFace, relimFace);
      continue;
    }
    if (!_Parting || !IsPartingBorderFace(*_Parting, face, iEdge)) continue;
    // A parting face may not displace a relimiting face that is already filed. In the opposite
    // order, FileShellFace decides.
    if (relimFace) ThrowBadTopology();
    relimFace = face;
    // A cutting edge takes its initial face from the mark laid in ApplyParting. Any other parting
    // border must bound exactly four faces; they are asked for again because ChooseBoundedFaces
    // may have cut the list down to two.
    if (IsMarked(iEdge, iCuttingKey)) {
      initialFace = static_cast<ZIMFace*>(MarkData(iEdge, iCuttingKey));
    } else {
      ZIMListPtrZIMFace bounded;
      TopologicalBasic::GetBnddFaces(iEdge, _RelimitedBody, bounded);
      if (bounded.Size() != 4) ThrowBadTopology();
    }
    isPartingBorder = true;
  }
  // An initial face is mandatory, while the relimiting face may still be null when the element is
  // added.
  if (!initialFace) ThrowBadTopology();
  std::optional<ZIMTopSharpness> sharpness;
  // On a parting border the sharpness is imposed as sharp and convex; elsewhere the empty optional
  // is passed on.
  if (isPartingBorder) sharpness = ZIMTopSharpness{kSharp, kConvexEdge};
  ioLoop.AddBorderElement(iEdge, initialFace, relimFace, sharpness);
}

bool ZIMRelimInit::AddDraftFaces(ZIMRelimCandidateFaces& ioLoop) {
  const ZIMListPtrZIMVertex& junctions = _DraftRibbon->GetJunctionVertex();
  ioLoop.AddJunctionVertexList(junctions);
  const ZIMListPtrZIMFace* initialOfHigh = nullptr;
  const ZIMListPtrZIMFace* initialDrafted = nullptr;
  // Side 1 asks for the high draft faces and -1 for the low ones. Only the initial faces returned
  // with the low side are used as the reference list.
  const ZIMListPtrZIMFace* high = _DraftRibbon->GetDraftFacesForRelim(1, initialOfHigh);
  const ZIMListPtrZIMFace* low = _DraftRibbon->GetDraftFacesForRelim(-1, initialDrafted);
  ZIM_RETURN_IF_NULL(high && low && initialDrafted, false);
  // An empty side is allowed and means no draft face there; a filled one must match the drafted
  // faces one to one. With 3 drafted faces, 3 high and 0 low pass, while 2 high are unequal: that
  // throws if there are junction vertices, and otherwise the loop gets no draft faces at all.
  const bool isUnequal = (!high->IsEmpty() && high->Size() != initialDrafted->Size()) ||
                         (!low->IsEmpty() && low->Size() != initialDrafted->Size());
  if (isUnequal && !junctions.IsEmpty()) ThrowBadTopology();
  if (isUnequal) return true;
  for (int i = 1; i <= initialDrafted->Size(); ++i) {
    // The three lists are read at the same position, so an initial face and its high and low draft
    // faces share one index in the loop.
    ioLoop.AddInitFaceOfDraftFace((*initialDrafted)[i]);
    if (!high->IsEmpty()) ioLoop.AddHighDraftFace((*high)[i]);
    if (!low->IsEmpty()) ioLoop.AddLowDraftFace((*low)[i]);
  }
  return true;
}

void ZIMRelimInit::ChooseBoundedFaces(ZIMEdge* iEdge, ZIMListPtrZIMFace& ioFaces, ZIMLONG32 iInitialKey,
                                      ZIMLONG32 iCoveredKey) {
  ZIM_RETURN_IF_NULL(iEdge && _Body);
  ZIMListPtrZIMFace shellFaces;
  ZIMFace* initialFace = nullptr;
  for (ZIMFace* face : ioFaces) {
    if (!HoldsFace(_RelimitingShell, face)) continue;
    shellFaces.Append(face);
    if (IsMarked(face, iInitialKey) || IsMarked(face, iCoveredKey)) {
      if (initialFace) ThrowBadTopology();
      initialFace = face;
    }
  }
  // The list is left untouched unless more than two faces of the shell meet here and one of them
  // belongs to the region.
  if (shellFaces.Size() <= 2 || !initialFace) return;

  // The inside direction of each face at the edge's first vertex: N x T, as the face lies on the edge.
  ZIMVertex* vertex = iEdge->GetStartVertex();
  ZIM_RETURN_IF_NULL(vertex);
  ZIMMathVector tangent;
  if (!EvalOnEdge(iEdge, vertex, kCellDirection, nullptr, &tangent)) return;
  auto insideDirection = [&](ZIMFace* iFace, ZIMMathVector* oNormal) -> std::optional<ZIMMathVector> {
    ZIMMathVector normal;
    if (!EvalOnCell(_Config, vertex, iEdge, iFace, kCellDirection, nullptr, &normal)) return std::nullopt;
    if (oNormal) *oNormal = normal;
    // The side of the edge on the face flips the cross product, so that it points into the face
    // whichever way the edge runs. A failed evaluation gives no direction, which skips that face,
    // or ends the choice if it is the initial one.
    return Cross(normal, tangent) * static_cast<double>(iEdge->GetSideOnFace(iFace));
  };
  ZIMMathVector initialNormal;
  const std::optional<ZIMMathVector> initialDirection = insideDirection(initialFace, &initialNormal);
  if (!initialDirection) return;
  // Turned to the shell's side of the initial face; this normal decides in which sense the angles
  // below are counted.
  const ZIMMathVector matterNormal =
      initialNormal * static_cast<double>(GetSideFaceVsShell(_RelimitingShell, initialFace));
  const double dotTolerance = ZIMGetTolerance(_Body->GetFactory()).GetScalarEpsilon();

  ZIMFace* winner = nullptr;
  double smallest = 2 * ZIMPI;
  for (ZIMFace* face : shellFaces) {
    if (face == initialFace) continue;
    const std::optional<ZIMMathVector> direction = insideDirection(face, nullptr);
    if (!direction) continue;
    double angle = direction->GetAngleTo(*initialDirection);
    // Unfolds the angle to a full turn counted from the initial face. A face at 90 degrees on the
    // side of the normal stays at 90, one at 90 on the other side becomes 270, so the first wins.
    // A face folded onto the initial one goes from 0 to 360 and cannot win, since the comparison
    // with the starting value is strict.
    if (Dot(*direction, matterNormal) <= dotTolerance) angle = 2 * ZIMPI - angle;
    if (angle < smallest) {
      smallest = angle;
      winner = face;
    }
  }
  // The list shrinks to the initial face and its nearest neighbour; if no face could be measured,
  // it keeps all its entries.
  if (winner) ioFaces = ZIMListPtrZIMFace{initialFace, winner};
}
