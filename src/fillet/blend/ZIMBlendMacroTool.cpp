#include "fillet/blend/ZIMBlendMacroTool.h"

#include <algorithm>
#include <memory>

#include "base/ZIMInlineVector.h"
#include "base/ZIMPooledAllocator.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMListOfKeepEdges.h"
#include "frame/ZIMRibInit.h"
#include "geoops/connect/ZIMConnect.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/sharpness.h"

ZIMBlendMacroTool::ZIMBlendMacroTool(ZIMSoftwareConfiguration* iConfig) : ZIMTopRibMacroTool(iConfig) {}

ZIMBlendMacroTool::ZIMBlendMacroTool(const ZIMBlendMacroTool& iOther)
    : ZIMTopRibMacroTool(iOther._Config),
      _ExternalSpine(iOther._ExternalSpine),
      _Connects(iOther._Connects),
      _SameConvexityKeepEdges(iOther._SameConvexityKeepEdges),
      _GeoLimitAnswers(iOther._GeoLimitAnswers),
      _PropagSpecMatchingCheck(iOther._PropagSpecMatchingCheck),
      _LongPropagation(iOther._LongPropagation),
      _IgnoreLongPropagation(iOther._IgnoreLongPropagation) {
  CopyRunContext(iOther);
}

ZIMBlendMacroTool& ZIMBlendMacroTool::operator=(const ZIMBlendMacroTool& iOther) {
  if (this == &iOther) return *this;
  CopyRunContext(iOther);
  _ExternalSpine = iOther._ExternalSpine;
  // The connects of this one go with their last holder, which may be a copy; those of the other are now shared.
  _Connects = iOther._Connects;
  _SameConvexityKeepEdges = iOther._SameConvexityKeepEdges;
  _GeoLimitAnswers = iOther._GeoLimitAnswers;
  _PropagSpecMatchingCheck = iOther._PropagSpecMatchingCheck;
  _LongPropagation = iOther._LongPropagation;
  _IgnoreLongPropagation = iOther._IgnoreLongPropagation;
  return *this;
}

ZIMBlendMacroTool::~ZIMBlendMacroTool() {
  // A connect goes with the last macro tool that lists it.
  for (std::shared_ptr<ZIMConnect>& connect : _Connects) connect.reset();
  _Connects.RemoveAll();
  _GeoLimitAnswers.clear();
}

// ---- The initialisation and its chain of edges

void ZIMBlendMacroTool::SetBlendInit(ZIMRibInit* iInit) {
  SetRibInit(iInit);
  SetMasterOperator(iInit);
}

ZIMEdgeRibbon* ZIMBlendMacroTool::GetSA() const {
  ZIMRibInit* init = GetBlendInit();
  return init ? init->GetRibbon() : nullptr;
}

void ZIMBlendMacroTool::GetMacroEdge(ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oOrientations) const {
  ZIMEdgeRibbon* chain = GetSA();
  if (!chain) return;
  if (const ZIMListPtrZIMEdge* edges = chain->GetMacroEdge(false)) oEdges = *edges;
  oOrientations = chain->GetOriEdge();
}

bool ZIMBlendMacroTool::IsVariable() const {
  const ZIMEdgeRibbon* chain = GetSA();
  return chain && chain->IsVariable();
}

double ZIMBlendMacroTool::GetTolForMaxEdges() const {
  ZIMRibInit* init = GetBlendInit();
  return init ? init->GetRadius() : 0.;
}

// ---- Blend surfaces and the roles of the supports

int ZIMBlendMacroTool::GetSideToKeep(int iSupport) {
  if (GetSupportType(iSupport) != kSupportRolling) return kSideUnknown;
  int side = kSideUnknown;
  int nbBordered = 0;
  for (int surface = 1; surface <= GetNbSurface(); ++surface) {
    int left = 0;
    int right = 0;
    GetSurfBrdr(surface, left, right);
    if (left == iSupport) {
      side = kSideLeft;
      ++nbBordered;
    }
    if (right == iSupport) {
      side = kSideRight;
      ++nbBordered;
    }
  }
  return nbBordered == 1 ? side : kSideUnknown;
}

int ZIMBlendMacroTool::GetEdgeSharpnessOnSupport(int iSupport) const {
  if (GetSupportType(iSupport) != kSupportRolling) return kSharpTracks;
  for (int rank = GetNbRollingSupp(); rank >= 1; --rank)
    if (GetPosRolling(rank) == iSupport) return GetEdgeSharpness(rank);
  return kSharpTracks;
}

// ---- Connects of the run

int ZIMBlendMacroTool::SaveConnect(std::unique_ptr<ZIMConnect> iConnect) {
  if (!iConnect) ThrowRibbonInternalError();
  // The count of the owners lies on the thread's shelves, as the connect does.
  _Connects.Append(std::shared_ptr<ZIMConnect>(iConnect.release(), std::default_delete<ZIMConnect>(),
                                               ZIMPooledAllocator<ZIMConnect>()));
  return _Connects.Size();
}

ZIMConnect* ZIMBlendMacroTool::GetConnect(int iPosition) const {
  ZIM_ASSERT(iPosition > 0 && iPosition <= _Connects.Size());
  return _Connects[iPosition].get();
}

// ---- Keep edges

bool ZIMBlendMacroTool::HasKeepEdge(ZIMEdge* iEdge, bool* oIsExclusive, bool* oIsSameConvexity, int* oGroup) const {
  if (oIsExclusive) *oIsExclusive = false;
  if (oIsSameConvexity) *oIsSameConvexity = false;
  ZIMRibInit* init = GetBlendInit();
  if (!init) return false;
  const ZIMListOfKeepEdges* keepEdges = init->GetKeepEdges();
  if (!keepEdges) return false;
  const int position = keepEdges->Locate(iEdge);
  if (position == 0) return false;

  ZIMEdge* edge = nullptr;
  bool isExclusive = false;
  int group = 0;
  keepEdges->Read(position, edge, isExclusive, group);
  if (oIsExclusive) *oIsExclusive = isExclusive;
  if (oGroup) *oGroup = group;
  if (oIsSameConvexity) *oIsSameConvexity = _SameConvexityKeepEdges.Contains(position);
  return true;
}

bool ZIMBlendMacroTool::AddSameConvexityKeepEdge(ZIMEdge* iEdge) {
  if (!iEdge) return false;
  bool isSameConvexity = false;
  if (!HasKeepEdge(iEdge, nullptr, &isSameConvexity)) return false;
  if (isSameConvexity) return true;
  // HasKeepEdge found it, so the list and the edge are there.
  const int position = GetBlendInit()->GetKeepEdges()->Locate(iEdge);
  if (position == 0) ThrowInternalError(kCodeBadArgument);
  _SameConvexityKeepEdges.Append(position);
  return true;
}

// ---- Scar numbers

void ZIMBlendMacroTool::VisitNumScars(ZIMFunctionRef<void(const ScarEntry&)> iVisit) const {
  int scar = 0;
  const auto visitBorder = [&](int iSupport, int iSurface) {
    const bool laysRibbon = GetSupportRelimMode(iSupport) != kNoRelimMode;
    iVisit({laysRibbon ? ++scar : 0, iSupport, iSurface});
  };
  for (int surface = 1; surface <= GetNbSurface(); ++surface) {
    int left = 0;
    int right = 0;
    GetSurfBrdr(surface, left, right);
    visitBorder(left, surface);
    visitBorder(right, surface);
  }
}

std::vector<ZIMBlendMacroTool::ScarEntry> ZIMBlendMacroTool::ComputeNumScars() const {
  std::vector<ScarEntry> entries;
  entries.reserve(static_cast<std::size_t>(std::max(2 * GetNbSurface(), 0)));
  VisitNumScars([&](const ScarEntry& iEntry) { entries.push_back(iEntry); });
  return entries;
}

std::vector<ZIMBlendMacroTool::ScarEntry> ZIMBlendMacroTool::GetNumScarFromSupport(int iSupport) const {
  std::vector<ScarEntry> found;
  if (iSupport <= 0) return found;
  VisitNumScars([&](const ScarEntry& iEntry) {
    if (iEntry.support == iSupport) found.push_back(iEntry);
  });
  return found;
}

int ZIMBlendMacroTool::GetNumScarFromSupport(int iSupport, int iSurface) const {
  // A support borders a surface once or twice.
  ZIMInlineVector<int, 4> scars;
  if (iSupport > 0) {
    VisitNumScars([&](const ScarEntry& iEntry) {
      if (iEntry.support == iSupport && iEntry.surface == iSurface &&
          std::ranges::find(scars, iEntry.scar) == scars.end())
        scars.push_back(iEntry.scar);
    });
  }
  if (scars.size() != 1) ThrowInternalError(kCodeBadArgument);
  return scars[0];
}

// ---- Propagation

bool ZIMBlendMacroTool::ShouldBeLongPropagated() {
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_LongPropagationForMax, GetSoftwareConfiguration(),
                "ZIMBlendMacroTool::ShouldBeLongPropagated"))
    return false;
  if (!GetSA()) return false;
  return !_IgnoreLongPropagation;
}

// ---- Questions of the sections about faces

bool ZIMBlendMacroTool::GetLookForEdgesOnFacesOnSupportSurfaceActivated(ZIMFace* iFace) {
  ZIMRibInit* init = GetBlendInit();
  if (!init) return false;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const ZIMBlendParams* options = init->GetSkinOptions();
  constexpr const char* kLabel = "ZIMBlendMacroTool::GetLookForEdgesOnFacesOnSupportSurfaceActivated";

  // A face that touches a face where the fillet must stop.
  ZIMEdgeRibbon* chain = GetSA();
  if (iFace && HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, config, kLabel) && options &&
      options->GetPropagAutoMode() == ZIMBlendParams::kPropagAutoStoppingFaces && chain) {
    const ZIMListPtrZIMFace& stoppingFaces = chain->GetStoppingFaces();
    ZIMListPtrZIMCell neighbours;
    iFace->GetNeighbours(GetCreationBody(), neighbours);
    for (ZIMCell* cell : neighbours)
      for (ZIMFace* stoppingFace : stoppingFaces)
        if (cell == stoppingFace) return true;
  }

  if (!HasLevel(ZIMQRXVersionLevel_Fillet_SearchForSameGeometryIn, config, kLabel)) return false;
  // Without fillet options the relimitation is not disabled.
  return !(options && options->IsRelimitationDisabled());
}

namespace {

/// Whether an edge of the face has fewer than two faces on the support's shell.
/// Whether the face's loops use the edge more than once.
bool IsRepeatedIn(const ZIMEdge* iEdge, const ZIMFace* iFace) {
  int nbUses = 0;
  for (const ZIMCellUse* use : iEdge->GetUses())
    if (std::ranges::find(use->domain->GetBoundedCells(), iFace) != use->domain->GetBoundedCells().end()) ++nbUses;
  return nbUses > 1;
}

/// Asks each edge of the face once, in the order of its loops, until one answers true.
template <class Ask>
bool AnyEdgeOf(const ZIMFace* iFace, const Ask& iAsk) {
  ZIMListPtrZIMEdge repeated;
  for (const ZIMDomain* loop : iFace->GetBoundingDomains()) {
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      ZIMEdge* edge = ZIMCast<ZIMEdge>(loop->GetUse(position).cell);
      if (!edge || (IsRepeatedIn(edge, iFace) && !repeated.AppendIfAbsent(edge))) continue;
      if (iAsk(edge)) return true;
    }
  }
  return false;
}

bool HasEdgeWithoutNeighbour(const ZIMFace* iFace, ZIMDomain* iShell, ZIMBody* iBody) {
  return AnyEdgeOf(iFace, [&](const ZIMEdge* iEdge) {
    ZIMFace* faces[2] = {nullptr, nullptr};
    ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2);
    return !faces[0] || !faces[1];
  });
}

}  // namespace

bool ZIMBlendMacroTool::ShouldExtandGeoLimits(ZIMFace* iFace, int iSupport) {
  if (!iFace) return false;
  for (const GeoLimitAnswer& answer : _GeoLimitAnswers)
    if (answer.face == iFace) return answer.shouldExtend;

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  constexpr const char* kLabel = "ZIMBlendMacroTool::ShouldExtandGeoLimits";
  ZIMDomain* shell = GetSupportDomain(iSupport);
  ZIMBody* body = GetSupportBody(iSupport);

  // Each edge of a face of a closed shell has its use in another face of the shell, or a second one in the face.
  const ZIMShell* supportShell = ZIMCast<ZIMShell>(shell);
  const bool isInClosedShell = supportShell && supportShell->Owns(iFace) && supportShell->IsClosed();
  bool shouldExtend = !isInClosedShell && HasEdgeWithoutNeighbour(iFace, shell, body);
  if (!shouldExtend && HasLevel(ZIMQRXVersionLevel_Fillet_AlwaysExtrapol20Percent, config, kLabel)) {
    // A sharp edge of the face near the chain: the ball may roll beyond the face there.
    // The chain's edges are read where the chain keeps them.
    ZIMEdgeRibbon* chain = GetSA();
    const ZIMListPtrZIMEdge* listed = chain ? chain->GetMacroEdge(false) : nullptr;
    const ZIMListPtrZIMEdge noEdges;
    const ZIMListPtrZIMEdge& chainEdges = listed ? *listed : noEdges;
    const auto isChainVertex = [&](const ZIMVertex* iVertex) {
      return iVertex && std::ranges::any_of(chainEdges, [&](const ZIMEdge* iChainEdge) {
               return iChainEdge->GetVertex(kSideStart) == iVertex || iChainEdge->GetVertex(kSideEnd) == iVertex;
             });
    };
    const bool farEdgesSkipped =
        !HasLevel(ZIMQRXVersionLevel_Fillet_AlwaysExtrapol20Percent_TWO, config, kLabel) && !chainEdges.IsEmpty();

    shouldExtend = AnyEdgeOf(iFace, [&](const ZIMEdge* iEdge) {
      if (chainEdges.Contains(iEdge)) return false;
      if (farEdgesSkipped && !isChainVertex(iEdge->GetVertex(kSideStart)) && !isChainVertex(iEdge->GetVertex(kSideEnd)))
        return false;
      ZIMFace* faces[2] = {nullptr, nullptr};
      ZIMTopTools::GetBnddFacesOnShell(iEdge, shell, body, faces, 2);
      // Only whether the faces meet smoothly all along is asked, which a sharp place settles.
      return !IsSmoothAlongEdge(iEdge, faces[0], faces[1]);
    });
  }
  _GeoLimitAnswers.push_back({iFace, shouldExtend});
  return shouldExtend;
}
