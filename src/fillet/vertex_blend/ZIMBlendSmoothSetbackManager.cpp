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

/// The multi-convexity case: the vertex blend asks for it, and the two start edges meet concave, or tangent, in a face
/// they bound together. oAngle gets their angle in degrees, 0 to 90.
bool IsConcaveOrTangent(const ZIMBlendVertex& iBlendVertex, ZIMBlendSmoothEdge* iEdge1, ZIMBlendSmoothEdge* iEdge2,
                        double& oAngle) {
  // oAngle is not written on this path, so the caller has to initialise it.
  if (!iBlendVertex.GetMultiConvexityMode()) return false;
  // This runs before the convexity is known because it also fills oAngle, which the caller needs
  // in the concave case too.
  const bool isTangent = iEdge1->IsTangent(iEdge2, &oAngle);
  short convexity = 0;
  const bool isKnown = iEdge1->GetConvexityWith(iEdge2, convexity);
  // A tangent pair whose convexity cannot be found does not qualify.
  return isKnown && (convexity == kConcaveEdge || isTangent);
}

}  // namespace

ZIMBlendSmoothSetbackManager::ZIMBlendSmoothSetbackManager(ZIMBlendSmoothCorner* iCorner) : _Corner(iCorner) {}

ZIMBlendSmoothSetbackManager::~ZIMBlendSmoothSetbackManager() { _Corner = nullptr; }

// ---- Recorded setbacks

void ZIMBlendSmoothSetbackManager::AddEdgeSetback(ZIMBlendSmoothEdge* iBlendEdge, ZIMEdge* iEdge,
                                                  const ZIMCrvParam& iParam) {
  // One setback is recorded for both sides of the blend edge. The lists must grow together, since
  // the position of the edge in _BlendEdges is the key into all of them.
  _BlendEdges.Append(iBlendEdge);
  for (int side = 0; side < 2; ++side) {
    _Params[side].push_back(iParam);
    _Edges[side].Append(iEdge);
  }
}

int ZIMBlendSmoothSetbackManager::FindRecorded(ZIMBlendSmoothEdge* iBlendEdge) const {
  // The position counts from 1, and callers treat 0 as not recorded.
  return _BlendEdges.Locate(iBlendEdge);
}

bool ZIMBlendSmoothSetbackManager::IsSetbackFromIntersectionEnabled(ZIMBlendSmoothEdge* iBlendEdge, int iSide,
                                                                    double& oDistance) const {
  const int position = FindRecorded(iBlendEdge);
  if (!ZIMBlendSmoothEdge::IsASide(iSide) || position == 0) ThrowInternalError(kCodeBadArgument);
  const ZIMRawColldouble& distances = _Distances[iSide - 1];
  // The distances are held apart from the recorded edges and AddEdgeSetback does not fill them.
  // Without them oDistance is left untouched.
  if (distances.IsEmpty()) return false;
  // The list counts from 1 like _BlendEdges, so it needs one distance for each recorded edge, in
  // the same order.
  oDistance = distances[position];
  return true;
}

double ZIMBlendSmoothSetbackManager::GetSetbackFromDefault(double iOwnDistance, double iOtherDistance, double iAngle,
                                                           double iTolerance) {
  // Despite its name this is the whole difference between the two distances. With 2 and 5 at 30
  // degrees it is 3: the end at 2 gets (1 - 30/90) * 3 = 2 and the end at 5 gets (30/90) * 3 + 3 =
  // 4. The two setbacks add up to twice the difference at any angle: 3 and 3 at 0 degrees, 0 and 6
  // at 90.
  const double half = std::abs(2 * (iOwnDistance - iOtherDistance)) / 2;
  if (iOwnDistance - iOtherDistance < -iTolerance) return (1 - iAngle / 90) * half;
  if (iOwnDistance - iOtherDistance > iTolerance) return (iAngle / 90) * half + half;
  return half;
}

bool ZIMBlendSmoothSetbackManager::GetIsZeroSetbackActivated() {
  // Read once, at the first call, so a later change of the environment variable has no effect.
  // Outside math debugging the value is 0.
  static const int kZeroSetback =
      ZIMMathDebug::IsActive() ? ZIMMathDebug::_integerGetEnv("ZIMBlendSmoothZeroSetback") : 0;
  return kZeroSetback != 0;
}

// ---- Links

ZIMBlendSmoothLink* ZIMBlendSmoothSetbackManager::TryToBuildLink(ZIMBlendSmoothEdge* iEdge1, int iSide1,
                                                                 ZIMBlendSmoothEdge* iEdge2, int iSide2) {
  if (!iEdge1 || !iEdge2 || !_Corner || !ZIMBlendSmoothEdge::IsASide(iSide1) || !ZIMBlendSmoothEdge::IsASide(iSide2))
    ThrowInternalError(kCodeBadArgument);
  ZIMBlendVertex* blendVertex = _Corner->GetBlendVertex();
  if (!blendVertex) ThrowInternalError(kCodeBadArgument);
  const EndEdges edges = {iEdge1, iEdge2};
  const EndSides sides = {iSide1, iSide2};

  double angle = 0;
  EndContacts contacts{};
  bool isTurnBack = false;
  // This case is tested first, so it wins over both the zero-setback switch and the recorded
  // setbacks. The call also fills the angle that SetbacksFromDefaults needs.
  if (IsConcaveOrTangent(*blendVertex, iEdge1, iEdge2, angle)) {
    contacts = SetbacksFromDefaults(edges, sides, angle);
  } else if (GetIsZeroSetbackActivated()) {
    return nullptr;
  } else {
    contacts = SetbacksFromRecords(edges, sides);
    isTurnBack = IsTurningBack(contacts, iEdge1, iEdge2);
  }
  // One missing contact is enough to give up the link. The blend edges have not been given either
  // contact yet, as that happens in AddLink.
  if (!contacts[0] || !contacts[1]) return nullptr;
  return AddLink(edges, sides, contacts, isTurnBack);
}

ZIMBlendSmoothSetbackManager::EndContacts ZIMBlendSmoothSetbackManager::SetbacksFromDefaults(const EndEdges& iEdges,
                                                                                             const EndSides& iSides,
                                                                                             double iAngle) const {
  // Both ends start level with the vertex; their setbacks then balance the two default distances.
  EndContacts defaults{};
  std::array<double, 2> distances = {0, 0};
  // Both default distances must be known before either setback can be computed, hence the two
  // separate loops.
  for (int k = 0; k < 2; ++k) defaults[k] = iEdges[k]->CreateDefaultSetbackContact(iSides[k], &distances[k]);
  ZIMBlendRib* blendRib = iEdges[0]->GetBlendRib();
  const double absolute = ZIMGetTolerance(blendRib ? blendRib->GetFactory() : nullptr).GetResolution();
  const double relative = ZIMGetDefaultTolerance().GetRelativeEpsilon();
  EndContacts setbacks{};
  for (int k = 0; k < 2; ++k) {
    const double own = distances[k], other = distances[1 - k];
    // The allowance grows with the larger distance: for 200 and 50, a relative part of 0.000001
    // and an absolute part of 0.001 give 0.0012. It is the same for both ends, so they agree on
    // which is longer or that they are equal.
    const double tolerance = std::max(std::abs(own), std::abs(other)) * relative + absolute;
    setbacks[k] = iEdges[k]->CreateSetbackVertex(defaults[k], GetSetbackFromDefault(own, other, iAngle, tolerance));
  }
  return setbacks;
}

ZIMBlendSmoothSetbackManager::EndContacts ZIMBlendSmoothSetbackManager::SetbacksFromRecords(
    const EndEdges& iEdges, const EndSides& iSides) const {
  EndContacts setbacks{};
  for (int k = 0; k < 2; ++k) {
    const int position = FindRecorded(iEdges[k]);
    // An end without a record keeps a null contact, which makes TryToBuildLink answer null.
    if (position == 0) continue;
    const int side = iSides[k] - 1;
    // The edge list counts from 1 but the parameter vector from 0, so position 3 pairs
    // _Edges[side][3] with _Params[side][2].
    setbacks[k] = iEdges[k]->CreateSetbackContactFromPointOnEdge(iSides[k], _Edges[side][position],
                                                                 _Params[side][position - 1], true);
  }
  return setbacks;
}

ZIMBlendSmoothLink* ZIMBlendSmoothSetbackManager::AddLink(const EndEdges& iEdges, const EndSides& iSides,
                                                          const EndContacts& iContacts, bool iIsTurnBack) {
  // The link is held here until the corner takes it over, so it is released if a step in between
  // throws.
  std::unique_ptr<ZIMBlendSmoothLink> link;
  if (iIsTurnBack) {
    link = std::make_unique<ZIMBlendSmoothTurnBackLink>(_Corner, iContacts[0], iEdges[0], iSides[0], iContacts[1],
                                                        iEdges[1], iSides[1]);
  } else {
    auto freeLink = std::make_unique<ZIMBlendSmoothFreeLink>(_Corner, iContacts[0], iContacts[1]);
    // The setback contacts are already vertex-on-edge contacts, so each one serves as its own at
    // its end of the link.
    for (ZIMBlendSmoothVertexOnEdgeContact* contact : iContacts) freeLink->SpecifyVertexOnEdgeContact(contact, contact);
    link = std::move(freeLink);
  }
  // k pairs each edge with its own side and contact, so the three arrays must keep the same order.
  for (int k = 0; k < 2; ++k) iEdges[k]->AddContact(iSides[k], iContacts[k]);
  return _Corner->AddSmoothLink(std::move(link));
}

bool ZIMBlendSmoothSetbackManager::IsTurningBack(const EndContacts& iContacts, ZIMBlendSmoothEdge* iEdge1,
                                                 ZIMBlendSmoothEdge* iEdge2) const {
  // The contacts are examined only when turning back is enabled and the two edges are pointed;
  // otherwise the link is a free one.
  if (!ZIMBlendSmoothIntersect::IsTurningBackEnabled() || !iEdge1->IsPointed(iEdge2)) return false;
  if (!iContacts[0] || !iContacts[1]) ThrowInternalError(kCodeBadArgument);
  ZIMVertex* first = iContacts[0]->GetVertex();
  ZIMVertex* second = iContacts[1]->GetVertex();
  auto* firstPoint = first ? ZIMCast<ZIMPoint>(first->GetGeometry()) : nullptr;
  auto* secondPoint = second ? ZIMCast<ZIMPoint>(second->GetGeometry()) : nullptr;
  if (!firstPoint || !secondPoint) ThrowInternalError(kCodeBadArgument);
  // The test is made from the first contact's ribbon only, so the order of the two ends matters.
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
  // The sign tells on which side of the first setback the second one lies. With the first at the
  // origin and inside along x, a second point at (3, 1, 0) gives 3 and turns back, while (-2, 4,
  // 0) gives -2 and does not. A result of exactly 0 does not count as turning back.
  if (Dot(secondPoint->GetMathPoint() - firstPoint->GetMathPoint(), inside) <= 0) return false;
  ZIMQRXOutput::GetOut() << "TURN BACK EDGE !!!!" << std::endl;
  return true;
}
