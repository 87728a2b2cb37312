// The setbacks of a corner, and the links that they make between neighbouring fillet ends.

#include "fillet/vertex_blend/ZIMBlendSmoothSetbackManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothCorner.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothFreeLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectedRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothTurnBackLink.h"
#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "geometry/ZIMPoint.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMTolerance.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "topology/ZIMVertex.h"

namespace {

bool IsASide(int iSide) { return iSide == 1 || iSide == 2; }

/// The two setback contacts of a link, and whether the ends turn back on each other.
struct LinkEnds {
  std::array<ZIMBlendSmoothVertexOnEdgeContact*, 2> contacts{};
  bool isTurnBack = false;

  bool AreBoth() const { return contacts[0] && contacts[1]; }
};

}  // namespace

ZIMBlendSmoothSetbackManager::ZIMBlendSmoothSetbackManager(ZIMBlendSmoothCorner* iCorner) : _Corner(iCorner) {}

ZIMBlendSmoothSetbackManager::~ZIMBlendSmoothSetbackManager() { _Corner = nullptr; }

// ---- Recorded setbacks

void ZIMBlendSmoothSetbackManager::AddEdgeSetback(ZIMBlendSmoothEdge* iBlendEdge, ZIMEdge* iEdge,
                                                  const ZIMCrvParam& iParam) {
  _BlendEdges.Append(iBlendEdge);
  for (int side = 0; side < 2; ++side) {
    _Params[side].push_back(iParam);
    _Edges[side].Append(iEdge);
  }
}

int ZIMBlendSmoothSetbackManager::FindRecorded(ZIMBlendSmoothEdge* iBlendEdge) const {
  return _BlendEdges.Locate(iBlendEdge);
}

bool ZIMBlendSmoothSetbackManager::IsSetbackFromIntersectionEnabled(ZIMBlendSmoothEdge* iBlendEdge, int iSide,
                                                                    double& oDistance) const {
  const int position = FindRecorded(iBlendEdge);
  if (!IsASide(iSide) || position == 0) ThrowInternalError(kCodeBadArgument);
  const ZIMRawColldouble& distances = _Distances[iSide - 1];
  if (distances.IsEmpty()) return false;
  oDistance = distances[position];
  return true;
}

double ZIMBlendSmoothSetbackManager::GetSetbackFromDefault(double iOwnDistance, double iOtherDistance, double iAngle,
                                                           double iTolerance) {
  const double half = std::abs(2 * (iOwnDistance - iOtherDistance)) / 2;
  if (iOwnDistance - iOtherDistance < -iTolerance) return (1 - iAngle / 90) * half;
  if (iOwnDistance - iOtherDistance > iTolerance) return (iAngle / 90) * half + half;
  return half;
}

bool ZIMBlendSmoothSetbackManager::GetIsZeroSetbackActivated() {
  static const int kZeroSetback =
      ZIMMathDebug::IsActive() ? ZIMMathDebug::_integerGetEnv("ZIMBlendSmoothZeroSetback") : 0;
  return kZeroSetback != 0;
}

// ---- Links

ZIMBlendSmoothLink* ZIMBlendSmoothSetbackManager::TryToBuildLink(ZIMBlendSmoothEdge* iEdge1, int iSide1,
                                                                 ZIMBlendSmoothEdge* iEdge2, int iSide2) {
  if (!iEdge1 || !iEdge2 || !_Corner || !IsASide(iSide1) || !IsASide(iSide2)) ThrowInternalError(kCodeBadArgument);
  ZIMBlendVertex* blendVertex = _Corner->GetBlendVertex();
  if (!blendVertex) ThrowInternalError(kCodeBadArgument);
  const std::array<ZIMBlendSmoothEdge*, 2> edges = {iEdge1, iEdge2};
  const std::array<int, 2> sides = {iSide1, iSide2};

  // Neighbours that meet concave, or tangent, are set back from their default contacts so that the two setbacks
  // balance whatever the recorded points.
  double angle = 0;
  short convexity = 0;
  bool isMultiConvexity = false;
  if (blendVertex->GetMultiConvexityMode()) {
    const bool isTangent = iEdge1->IsTangent(iEdge2, &angle);
    const bool isKnown = iEdge1->GetConvexityWith(iEdge2, convexity);
    isMultiConvexity = isKnown && (convexity == -1 || isTangent);
  }

  LinkEnds ends;
  if (isMultiConvexity) {
    std::array<ZIMBlendSmoothVertexOnEdgeContact*, 2> defaults{};
    std::array<double, 2> distances = {0, 0};
    for (int k = 0; k < 2; ++k) defaults[k] = edges[k]->CreateDefaultSetbackContact(sides[k], &distances[k]);
    ZIMBlendRib* blendRib = iEdge1->GetBlendRib();
    const double absolute = ZIMGetTolerance(blendRib ? blendRib->GetFactory() : nullptr).GetResolution();
    const double relative = ZIMGetDefaultTolerance().GetRelativeEpsilon();
    for (int k = 0; k < 2; ++k) {
      const double own = distances[k], other = distances[1 - k];
      const double tolerance = std::max(std::abs(own), std::abs(other)) * relative + absolute;
      ends.contacts[k] =
          edges[k]->CreateSetbackVertex(defaults[k], GetSetbackFromDefault(own, other, angle, tolerance));
    }
  } else if (GetIsZeroSetbackActivated()) {
    return nullptr;
  } else {
    for (int k = 0; k < 2; ++k) {
      const int position = FindRecorded(edges[k]);
      if (position == 0) continue;
      const int side = sides[k] - 1;
      ends.contacts[k] = edges[k]->CreateSetbackContactFromPointOnEdge(sides[k], _Edges[side][position],
                                                                       _Params[side][position - 1], true);
    }
    ends.isTurnBack = IsTurningBack(ends.contacts, iEdge1, iEdge2);
  }
  if (!ends.AreBoth()) return nullptr;

  std::unique_ptr<ZIMBlendSmoothLink> link;
  if (ends.isTurnBack) {
    link = std::make_unique<ZIMBlendSmoothTurnBackLink>(_Corner, ends.contacts[0], iEdge1, iSide1, ends.contacts[1],
                                                        iEdge2, iSide2);
  } else {
    auto freeLink = std::make_unique<ZIMBlendSmoothFreeLink>(_Corner, ends.contacts[0], ends.contacts[1]);
    for (ZIMBlendSmoothVertexOnEdgeContact* contact : ends.contacts)
      freeLink->SpecifyVertexOnEdgeContact(contact, contact);
    link = std::move(freeLink);
  }
  for (int k = 0; k < 2; ++k) edges[k]->AddContact(sides[k], ends.contacts[k]);
  return _Corner->AddSmoothLink(std::move(link));
}

bool ZIMBlendSmoothSetbackManager::IsTurningBack(const std::array<ZIMBlendSmoothVertexOnEdgeContact*, 2>& iContacts,
                                                 ZIMBlendSmoothEdge* iEdge1, ZIMBlendSmoothEdge* iEdge2) const {
  if (!ZIMBlendSmoothIntersect::IsTurningBackEnabled() || !iEdge1->IsPointed(iEdge2)) return false;
  if (!iContacts[0] || !iContacts[1]) ThrowInternalError(kCodeBadArgument);
  ZIMVertex* first = iContacts[0]->GetVertex();
  ZIMVertex* second = iContacts[1]->GetVertex();
  auto* firstPoint = first ? ZIMCast<ZIMPoint>(first->GetGeometry()) : nullptr;
  auto* secondPoint = second ? ZIMCast<ZIMPoint>(second->GetGeometry()) : nullptr;
  if (!firstPoint || !secondPoint) ThrowInternalError(kCodeBadArgument);
  ZIMBlendSmoothIntersectedRib* smoothRib = iContacts[0]->GetSmoothRib();
  ZIMRlmRib* rib = smoothRib ? smoothRib->GetRib() : nullptr;
  if (!rib) ThrowInternalError(kCodeBadArgument);

  // Two pointed ends turn back on each other when the second setback lies inside the first fillet.
  ZIMTopRib* ribToRelimit = rib->GetRibToRelimit();
  ZIMRlmMacroTool* macroTool = rib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(ribToRelimit && macroTool, false);
  ZIMMathVector inside, across;
  ZIMPlanarRibMaker::GetFilletInsideDirection(ribToRelimit->GetAsBlendRib(), rib, iContacts[0]->GetNupletIndex(), first,
                                              macroTool->GetSkinToRlm(), inside, across);
  if (Dot(secondPoint->GetMathPoint() - firstPoint->GetMathPoint(), inside) <= 0) return false;
  ZIMQRXOutput::GetOut() << "TURN BACK EDGE !!!!" << std::endl;
  return true;
}
