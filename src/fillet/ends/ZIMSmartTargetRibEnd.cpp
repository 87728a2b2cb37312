// The targets towards which a ribbon-end strategy smooths the tracks of each side: a vertex, its cell, a face and a
// direction.

#include "fillet/ends/ZIMSmartTargetRibEnd.h"

#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "geometry/ZIMGeoFactory.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

// Keeps one target record per side and hands it out when the tracks are smoothed. The setters and
// CollectTrackTarget fill a record, but GetSmoothingTarget ignores it until its isSet flag is
// raised, by SetTargetFlag or by a copy in TakeOverOtherEnd. GetSmoothingTarget numbers the sides
// 1 and 2, while the record setters count from 0. The closing methods keep no state: they read the
// macro tool and the ribbon for the strategies that lay planar ribbons.
ZIMSmartTargetRibEnd::ZIMSmartTargetRibEnd(ZIMBlendRib* iRib, int iDirection) : ZIMSmartRibEnd(iRib, iDirection) {}

ZIMSmartTargetRibEnd::~ZIMSmartTargetRibEnd() {
  _Targets = {};
  _EdgeRibbon = nullptr;
}

bool ZIMSmartTargetRibEnd::GetSmoothingTarget(int iSide, ZIMVertex*& oVertex, ZIMCell*& oCell, ZIMFace*& oFace,
                                              std::optional<ZIMMathDirection>& oDirection,
                                              ZIMListPtrZIMCell& ioForbidden) {
  // Cleared before the test, so a refusal leaves no values from an earlier call; ioForbidden is
  // left as it came.
  oVertex = nullptr;
  oCell = nullptr;
  oFace = nullptr;
  oDirection.reset();
  // The range test must come first, since IsTargetSet indexes with at(), which throws outside 0
  // and 1. For example, iSide 2 reads record 1, and iSide 0 is refused before it becomes -1.
  if (iSide < 1 || iSide > 2 || !IsTargetSet(iSide - 1)) return false;
  const Target& target = _Targets[iSide - 1];
  oVertex = target.vertex;
  oCell = target.cell;
  oFace = target.face;
  // Without a given direction the optional stays empty, so the caller can tell this case from a
  // real direction.
  if (target.hasDirection) oDirection = target.direction;
  // The smooth tracks may not run over the fillet's own input edges.
  if (_EdgeRibbon)
    if (ZIMListPtrZIMEdge* chain = _EdgeRibbon->GetMacroEdge(false))
      for (int i = 1; i <= chain->Size(); ++i) ioForbidden.Append((*chain)[i]);
  return true;
}

void ZIMSmartTargetRibEnd::SetTargetDirection(int iSide, const ZIMMathDirection& iDirection) {
  _Targets.at(iSide).direction = iDirection;
  _Targets.at(iSide).hasDirection = true;
}

void ZIMSmartTargetRibEnd::SetTargetVertex(int iSide, ZIMVertex* iVertex, bool iAddToBody) {
  _Targets.at(iSide).vertex = iVertex;
  // A null vertex clears the record's vertex and touches neither the body nor the factory.
  if (!iVertex) return;
  // The vertex must join the body before the removal request below, because that use is what
  // spares it.
  if (iAddToBody)
    if (ZIMBody* body = GetEdgeBody()) body->GetDomain(1)->AddCell(iVertex);
  // The factory removes it once nothing uses it; the edge body keeps it while the strategy lives.
  if (_Factory) _Factory->Remove(iVertex, ZIMRemoveMode::kWithDependencies);
}

void ZIMSmartTargetRibEnd::SetTargetCell(int iSide, ZIMCell* iCell) { _Targets.at(iSide).cell = iCell; }
void ZIMSmartTargetRibEnd::SetTargetFace(int iSide, ZIMFace* iFace) { _Targets.at(iSide).face = iFace; }
void ZIMSmartTargetRibEnd::SetTargetFlag(int iSide, bool iIsSet) { _Targets.at(iSide).isSet = iIsSet; }
bool ZIMSmartTargetRibEnd::IsTargetSet(int iSide) const { return _Targets.at(iSide).isSet; }

// Overwrites the side's vertex, cell and face but leaves its direction and isSet alone, so the
// caller still has to raise the flag. The returned count does not affect the target: it is
// recorded even when no track became an entry.
int ZIMSmartTargetRibEnd::CollectTrackTarget(ZIMTopRib* iRib, int iSupport, int iSide, int iEndDirection) {
  ZIM_RETURN_IF_NULL(iRib, 0);
  const int count = CollectEdgeTracks(iRib, iSupport);
  ZIMTopRibNuplet* end = iRib->GetEndNuplet(iEndDirection);
  Target& target = _Targets.at(iSide);
  target.vertex = end->GetEndVertex(iEndDirection, iSupport);
  target.cell = end->GetTrack(iSupport);
  target.face = ZIMCast<ZIMFace>(end->GetSupp(iSupport)->GetSuppCell());
  return count;
}

int ZIMSmartTargetRibEnd::TakeOverOtherEnd(ZIMSmartTargetRibEnd* iOther) {
  if (!iOther) return 1;
  // Sides keep their index, and isSet is copied too, so a side the other end does not smooth stays
  // unsmoothed here. A direction (0, 0, 1) there becomes (0, 0, -1) here.
  for (int side = 0; side < 2; ++side) {
    const Target& theirs = iOther->_Targets[side];
    Target& ours = _Targets[side];
    ours.vertex = theirs.vertex;
    ours.cell = theirs.cell;
    ours.face = theirs.face;
    ours.isSet = theirs.isSet;
    // A direction never given counts as null, which gives (1, 0, 0).
    ours.direction = theirs.hasDirection ? -theirs.direction : ZIMMathDirection(1, 0, 0);
    ours.hasDirection = true;
  }
  // The edge order is taken over only when there are no entries; otherwise each entry is inserted
  // with order 0.
  if (iOther->GetNbEdges() > 0) {
    for (int position = 1; position <= iOther->GetNbEdges(); ++position)
      InsertEdgeEntry(iOther->GetEdge(position), iOther->GetEdgeFace(position), iOther->GetEdgePCurve(position), 0);
  } else {
    SetEdgeOrder(iOther->GetEdgeOrder());
  }
  DisableRelimitation();
  iOther->DisableRelimitation();
  return 0;
}

std::array<int, 2> ZIMSmartTargetRibEnd::GetRollingPositions() const {
  return {_MacroTool->GetPosRolling(1), _MacroTool->GetPosRolling(2)};
}

// True when both tests agree: orientation 1 with the forward direction, or another orientation
// with the opposite direction. Orientation 1 at the backward end gives false, the chain's start.
bool ZIMSmartTargetRibEnd::IsAtChainEnd() const { return (_Rib->GetOriVsSA() == 1) == (_Direction == kForward); }

// iPosition selects only the support domain; the support that is cut remains the first rolling
// one, whatever iPosition and iSide are.
std::unique_ptr<ZIMPlanarRibMaker> ZIMSmartTargetRibEnd::MakePlanarRibMaker(int iPosition,
                                                                            const ZIMMathVector& iPlaneNormal,
                                                                            int iSide) const {
  ZIMBody* body = _MacroTool->GetCreationBody();
  return std::make_unique<ZIMPlanarRibMaker>(_MacroTool->GetSoftwareConfiguration(), _MacroTool->ReadRibTopOp(), body,
                                             _MacroTool->GetSupportDomain(iPosition), _MacroTool->GetPosRolling(1),
                                             body, iPlaneNormal, iSide, false);
}
