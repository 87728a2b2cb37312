/*
 * Finds where the edges of a skin lie on chosen faces of a shell, and keeps the resulting chains
 * of edges for the caller. One run hands both face sets to a scar maker, copies the chains out of
 * its scars and sets the gap flag; the setters therefore have to be called before the run, and the
 * chains and flag read after it.
 */
#include "topops/ZIMTopTouchDownSkin.h"

#include <algorithm>

#include "base/fault_injection.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMScarMaker.h"
#include "topology/ZIMShell.h"

std::unique_ptr<ZIMTopTouchDownSkin> ZIMCreateTouchDownSkin(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                            ZIMBody* iBody, ZIMShell* iShell, ZIMBody*,
                                                            ZIMShell* iSkin) {
  if (!iFactory || !iBody || !iShell || !iSkin) return nullptr;
  return std::make_unique<ZIMTopTouchDownSkin>(iFactory, iData, iBody, iShell, iSkin);
}

ZIMTopTouchDownSkin::ZIMTopTouchDownSkin(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                                         ZIMShell* iShell, ZIMShell* iSkin)
    : ZIMTopOperator(iFactory, iData), _Body(iBody), _Shell(iShell), _Skin(iSkin) {}

int ZIMTopTouchDownSkin::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  const double resolution = _Factory->GetResolution();
  // The tolerance starts at 0, so the larger value is taken: one below the resolution has no
  // effect.
  ZIMScarMaker maker(ZIMTopologicalOperator(_Factory, GetTopData()), _Body, {_Skin, _Skin->GetFaces()},
                     {_Shell, _Faces ? *_Faces : _Shell->GetFaces()}, std::max(_Tolerance, resolution));
  maker.AddEdgesOf(0, _ExistingGeometryOnly);
  for (const ZIMScar& scar : maker.GetScars()) _Groups.push_back(scar.edges);
  // The gap is measured against the resolution, not the tolerance: with a resolution of 0.001 and
  // a tolerance of 0.01, an edge 0.005 away sets the flag.
  _HasGap = std::ranges::any_of(maker.GetEdges(), [&](const ZIMEdge* iEdge) {
    return iEdge->GetCurve()->GetGap(iEdge->GetLimits()) > resolution;
  });
  return 0;
}

void ZIMTopTouchDownSkin::GetResult(std::vector<ZIMListPtrZIMEdge>& oGroups) const {
  oGroups.insert(oGroups.end(), _Groups.begin(), _Groups.end());
}
