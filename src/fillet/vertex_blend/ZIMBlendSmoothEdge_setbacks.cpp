// Setback contacts of a blend edge: points on the tracks that the relimitation ribbons of the fillet leave on its
// supports, at the level of the vertex, at a distance along a track, across the fillet, on a shell, and the track
// edges between two of them.
//
// Parameters on a track are taken on the curve of the track edge, where the contacts keep theirs. Walking the
// sections of a relimitation ribbon in the direction of its walking sign (its relative orientation times the blend
// orientation) leads away from the corner.

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectedRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"
#include "fillet/vertex_blend/vertex_blend_checks.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "geoops/intersection/ZIMIntersectionCrvSur.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMRibContact.h"
#include "ribbon/intersection/ZIMShellRibIntersect.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/utilities/edge_lengths.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMSkinOperator.h"

namespace {

/// The track of a relimitation section on its support 1 with its curve, when the track is an edge on a curve.
struct Track {
  ZIMEdge* edge = nullptr;
  ZIMEdgeCurve* curve = nullptr;
  short curveOrientation = 0;

  /// False, reported, when the curve or its orientation is missing.
  bool Read(ZIMTopRibNuplet* iSection) {
    edge = iSection ? ZIMTopRibObject::ConvertToEdge(iSection->GetTrack(1)) : nullptr;
    if (!edge) return false;
    curve = edge->GetCurve(&curveOrientation);
    ZIM_RETURN_IF_NULL(curve && curveOrientation != 0, false);
    return true;
  }
};

/// The vertex's parameter on the track's curve; a vertex without point there throws.
ZIMCrvParam ParamOfVertex(ZIMVertex* iVertex, const Track& iTrack) {
  ZIMCrvParam param;
  if (!iVertex || TopologicalBasic::GetGeometryOn(iVertex, iTrack.edge, param) != iTrack.curve) ThrowInconsistent();
  return param;
}

/// The relimitation ribbon's walking sign for a blend orientation; anything but ±1 throws.
int WalkingSign(const ZIMRlmRib* iRib, int iBlendOrientation) {
  const int sign = iRib ? iRib->GetRelativeOrientation() * iBlendOrientation : 0;
  if (!IsADirection(sign)) ThrowInconsistent();
  return sign;
}

/// Tangent and curvature of the track at the contact; the tangent points back toward the corner.
void SetBoundaryConditions(ZIMBlendSmoothVertexOnEdgeContact* ioContact, const Track& iTrack, int iSectionOrientation,
                           int iSign, const ZIMCrvParam& iParam) {
  const ZIMCrvEvalLocal local = iTrack.curve->EvalAt(iParam.GetValue(), 2);
  ZIMMathVector tangent = local.first.Normalized();
  if (iSectionOrientation * iTrack.curveOrientation * iSign > 0) tangent *= -1.0;
  ioContact->SetTangent(tangent);
  ioContact->SetCurvature(local.second);
}

/// A new vertex of the body on the track's curve.
ZIMVertex* CreateVertexOnTrack(ZIMBody* iBody, const Track& iTrack, const ZIMCrvParam& iParam) {
  ZIMVertex* vertex = TopologicalBasic::CreateVertexOnEdge(iBody, iTrack.edge, iParam);
  if (!vertex) ThrowInconsistent();
  return vertex;
}

/// A parameter moved between the curve of a track edge and the geometric track it comes from.
ZIMCrvParam Equivalent(const ZIMCrvParam& iParam, ZIMEdgeCurve* iEdgeCurve, ZIMCurve* iFrom, ZIMCurve* iTo) {
  if (!iFrom || !iTo || iFrom == iTo || !iEdgeCurve->IsContaining(iFrom) || !iEdgeCurve->IsContaining(iTo))
    return iParam;
  return iEdgeCurve->GetEquivalentParam(iParam, iFrom, iTo);
}

ZIMCurve* GeometricTrack(ZIMTopRibNuplet* iSection, int iSupport) {
  ZIMTopRibGeoNuplet* geometry = iSection->ReadGeoNuplet();
  return geometry ? ZIMTopRibObject::ConvertToCurve(geometry->GetTrack(iSupport - 1)) : nullptr;
}

/// The first of the smooth ribbons that holds a section on the track, with that section's index in oIndex (0 when
/// none does); null when none does.
ZIMBlendSmoothIntersectedRib* RibHoldingTrack(const ZIMListPtrZIMBlendSmoothIntersectedRib& iRibs, ZIMCell* iTrack,
                                              int& oIndex) {
  for (ZIMBlendSmoothIntersectedRib* smoothRib : iRibs) {
    oIndex = smoothRib->GetNupletFromTrack(iTrack);
    if (oIndex != 0) return smoothRib;
  }
  return nullptr;
}

/// The first fillet section that lays the track on iSupport with a relimitation ribbon there, and on iOtherSupport a
/// track that one of the other side's smooth ribbons holds, given in oOtherTrack; null when none does.
ZIMTopRibNuplet* FirstSectionAcross(ZIMBlendRib& iBlendRib, int iSupport, ZIMCell* iTrack, int iOtherSupport,
                                    const ZIMListPtrZIMBlendSmoothIntersectedRib& iOtherRibs, ZIMCell*& oOtherTrack) {
  for (int index = 1; index <= iBlendRib.GetSize(); ++index) {
    auto* section = ToBlendNuplet(iBlendRib.GetNuplet(index));
    if (!section || section->GetTrack(iSupport) != iTrack || !section->GetRlmRib(iSupport, 1)) continue;
    ZIMCell* candidate = section->GetTrack(iOtherSupport);
    int held = 0;
    if (!RibHoldingTrack(iOtherRibs, candidate, held)) continue;
    oOtherTrack = candidate;
    return section;
  }
  return nullptr;
}

/// A contact's parameter carried over a fillet section from its track to the other, as a parameter of the other
/// track's geometric curve, which it gives too.
struct Transfer {
  ZIMCrvParam param;
  ZIMCurve* geometricThere = nullptr;
};

/// The contact's parameter carried over the fillet section from its track on iSupport to the one on iOtherSupport;
/// nothing when the contact's track has no curve or either geometric track is missing.
std::optional<Transfer> TransferAcross(ZIMBlendSmoothVertexContact& iContact, ZIMRlmNuplet* iContactSection,
                                       ZIMTopRibNuplet* iAcross, int iSupport, int iOtherSupport) {
  Track here;
  if (!here.Read(iContactSection)) return std::nullopt;
  ZIMCrvParam param;
  iContact.GetParam(param);
  ZIMCurve* geometricHere = GeometricTrack(iAcross, iSupport);
  Transfer transfer;
  transfer.geometricThere = GeometricTrack(iAcross, iOtherSupport);
  ZIM_RETURN_IF_NULL(geometricHere && transfer.geometricThere, std::nullopt);
  iAcross->GetGeoNuplet()->GetPointOnTrack(iSupport - 1, Equivalent(param, here.curve, here.curve, geometricHere),
                                           iOtherSupport - 1, transfer.param);
  return transfer;
}

/// Where a plane cuts the tracks of relimitation ribbons: a setback contact of the blend edge at each cut, handed to
/// the driver as it is made.
struct PlaneCuts {
  ZIMBlendSmoothEdge* blendEdge;
  ZIMBlendSmoothIntersect* driver;
  ZIMBody* body;
  ZIMGeoFactory* factory;
  ZIMSoftwareConfiguration* config;
  ZIMPlane* plane;
  double resolution;
  std::vector<ZIMBlendSmoothVertexOnEdgeContact*> contacts = {};

  /// Cuts the sections of the ribbon whose tracks are edges. False, reported, when a track or an intersection is
  /// missing.
  bool CutRibbon(ZIMBlendSmoothIntersectedRib* iSmoothRib, int iBlendOrientation) {
    ZIMRlmRib* rlmRib = iSmoothRib->GetRib();
    ZIM_RETURN_IF_NULL(rlmRib, false);
    const int sign = WalkingSign(rlmRib, iBlendOrientation);
    for (int index = 1; index <= rlmRib->GetSize(); ++index) {
      ZIMTopRibNuplet* section = rlmRib->GetNuplet(index);
      Track track;
      // A vertex track has no stretch for the plane to cut: its vertex is an end of its neighbours' tracks.
      if (!ZIMTopRibObject::ConvertToEdge(section->GetTrack(1))) continue;
      if (!track.Read(section) || !CutSection(iSmoothRib, index, section, track, sign)) return false;
    }
    return true;
  }

  /// Cuts the section's track between its ends. False, reported, when the intersection is missing.
  bool CutSection(ZIMBlendSmoothIntersectedRib* iSmoothRib, int iIndex, ZIMTopRibNuplet* iSection, const Track& iTrack,
                  int iSign) {
    const ZIMCrvParam low = ParamOfVertex(iSection->GetEndVertex(kAtStart, 1), iTrack);
    const ZIMCrvParam high = ParamOfVertex(iSection->GetEndVertex(kAtEnd, 1), iTrack);
    std::unique_ptr<ZIMIntersectionCrvSur> intersection = ZIMCreateIntersection(factory, config, iTrack.curve, plane);
    ZIM_RETURN_IF_NULL(intersection, false);
    intersection->SetLimits(iTrack.curve->CreateLimits(low.GetValue(), high.GetValue()));
    intersection->Run();
    for (intersection->BeginningPoint(); intersection->NextPoint();) {
      const ZIMCrvParam cut = intersection->GetCurveParam();
      // A cut within the resolution of an end of the track is that end's vertex.
      ZIMVertex* vertex = nullptr;
      if (CompareLengthBetweenParams(config, iTrack.curve, cut, high, resolution) < 1)
        vertex = iSection->GetEndVertex(kAtEnd, 1);
      else if (CompareLengthBetweenParams(config, iTrack.curve, low, cut, resolution) < 1)
        vertex = iSection->GetEndVertex(kAtStart, 1);
      else
        vertex = CreateVertexOnTrack(body, iTrack, cut);
      auto contact = std::make_unique<ZIMBlendSmoothVertexOnEdgeContact>(blendEdge, iSmoothRib, iIndex, true);
      contact->SetVertex(vertex);
      SetBoundaryConditions(contact.get(), iTrack, iSection->GetOrientation(), iSign, cut);
      contacts.push_back(contact.get());
      driver->AddSmoothContact(std::move(contact));
    }
    return true;
  }
};

/// The contact whose vertex lies nearest to the point; null, reported, when none has a vertex.
ZIMBlendSmoothVertexOnEdgeContact* NearestTo(const std::vector<ZIMBlendSmoothVertexOnEdgeContact*>& iContacts,
                                             const ZIMMathPoint& iPoint) {
  ZIMBlendSmoothVertexOnEdgeContact* nearest = nullptr;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (ZIMBlendSmoothVertexOnEdgeContact* candidate : iContacts) {
    ZIMVertex* vertex = candidate->GetVertex();
    if (!vertex) continue;
    const double distance = (vertex->GetMathPoint() - iPoint).Norm();
    if (distance < nearestDistance) {
      nearest = candidate;
      nearestDistance = distance;
    }
  }
  ZIM_RETURN_IF_NULL(nearest, nullptr);
  return nearest;
}

}  // namespace

// ---- At the level of the vertex

ZIMBlendSmoothVertexOnEdgeContact* ZIMBlendSmoothEdge::CreateDefaultSetbackContact(int iSide, double* oDistance) {
  int orientation = 0;
  ZIMEdge* startEdge = RetrieveStartEdge(orientation);
  ZIM_RETURN_IF_NULL(startEdge && IsADirection(orientation), nullptr);
  // The corner end of the start edge, read from its bound rather than from its ordered limits.
  const std::optional<ZIMCrvParam> param = startEdge->GetParam(orientation == 1 ? kSideStart : kSideEnd);
  ZIM_RETURN_IF_NULL(param, nullptr);
  ZIMBlendSmoothVertexOnEdgeContact* contact = CreateSetbackContactFromPointOnEdge(iSide, startEdge, *param, false);
  if (contact && oDistance) {
    ZIMVertex* vertex = contact->GetVertex();
    ZIM_RETURN_IF_NULL(vertex, contact);
    *oDistance = (vertex->GetMathPoint() - startEdge->EvalPoint(*param)).Norm();
  }
  return contact;
}

// ---- Where the plane normal to an edge cuts the tracks

ZIMBlendSmoothVertexOnEdgeContact* ZIMBlendSmoothEdge::CreateSetbackContactFromPointOnEdge(int iSide, ZIMEdge* iEdge,
                                                                                           const ZIMCrvParam& iParam,
                                                                                           bool iFilter) {
  const int side = SideIndex(iSide);
  if (!iEdge || !_Driver) ThrowInconsistent();
  ZIMBody* body = _Driver->GetCreationBody();
  ZIMGeoFactory* factory = body->GetFactory();
  ZIMEdgeCurve* edgeCurve = iEdge->GetCurve();
  ZIM_RETURN_IF_NULL(edgeCurve, nullptr);
  const ZIMCrvEvalLocal atParam = edgeCurve->EvalAt(iParam.GetValue(), 1);
  const ZIMMathPoint origin = atParam.point;
  ZIMScopedGeometry<ZIMPlane> plane(factory->CreatePlane(origin, atParam.first));
  ZIM_RETURN_IF_NULL(plane.Get(), nullptr);
  ZIMBlendTopOp* blendOperator = _Driver->GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendOperator, nullptr);
  ZIMSoftwareConfiguration* config = blendOperator->GetSoftwareConfiguration();
  const double resolution = factory->GetResolution(ZIMResolutionKind::kLength);

  PlaneCuts cuts{this, _Driver, body, factory, config, plane.Get(), resolution};
  for (ZIMBlendSmoothIntersectedRib* smoothRib : _SmoothRibs[side])
    if (!cuts.CutRibbon(smoothRib, _BlendOrientation)) return nullptr;
  std::vector<ZIMBlendSmoothVertexOnEdgeContact*>& candidates = cuts.contacts;
  if (candidates.empty()) ThrowInconsistent();

  if (candidates.size() > 1 && iFilter) {
    std::erase_if(candidates, [](ZIMBlendSmoothVertexOnEdgeContact* iCandidate) {
      const ZIMBlendNuplet* fillet = iCandidate->RetrieveBlendNuplet();
      return !fillet || fillet->GetNbOutRollingSupports() != 0;
    });
    if (candidates.empty()) ThrowInconsistent();
  }
  return NearestTo(candidates, origin);
}

// ---- At a distance along a relimitation ribbon

ZIMBlendSmoothVertexOnEdgeContact* ZIMBlendSmoothEdge::CreateSetbackVertex(ZIMBlendSmoothVertexContact* iContact,
                                                                           double iDistance) {
  ZIM_RETURN_IF_NULL(iContact && _Driver, nullptr);
  if (!iContact->GetVertex()) return nullptr;
  ZIMBlendSmoothIntersectedRib* smoothRib = iContact->GetSmoothRib();
  const auto& firstSide = _SmoothRibs[0];
  const auto& secondSide = _SmoothRibs[1];
  if (firstSide.Contains(smoothRib) && secondSide.Contains(smoothRib)) ThrowInconsistent();
  ZIMRlmRib* rlmRib = smoothRib ? smoothRib->GetRib() : nullptr;
  if (!rlmRib) ThrowInconsistent();
  const int sign = WalkingSign(rlmRib, _BlendOrientation);
  const int step = sign > 0 ? 1 : -1;
  ZIMBody* body = _Driver->GetCreationBody();

  int index = iContact->GetNupletIndex();
  double remaining = iDistance;
  ZIMVertex* vertex = nullptr;
  Track track;
  ZIMCrvParam setback;
  int sectionOrientation = 0;
  for (; index >= 1 && index <= rlmRib->GetSize(); index += step) {
    ZIMTopRibNuplet* section = rlmRib->GetNuplet(index);
    if (!ZIMTopRibObject::ConvertToEdge(section->GetTrack(1))) ThrowInconsistent();
    if (!track.Read(section)) return nullptr;
    ZIMCrvParam start;
    if (index == iContact->GetNupletIndex())
      iContact->GetParam(start);
    else
      start = ParamOfVertex(section->GetEndVertex(-sign, 1), track);
    const ZIMCrvParam end = ParamOfVertex(section->GetEndVertex(sign, 1), track);
    const ZIMMassProperties1D lengths(rlmRib->GetSoftwareConfiguration(), track.curve);
    const double length = std::fabs(lengths.GetLength(start, end));
    if (length < remaining) {
      remaining -= length;
      continue;
    }
    sectionOrientation = section->GetOrientation();
    const int along = sectionOrientation * track.curveOrientation * sign;
    setback = lengths.GetParamFromLength(start, along * remaining);
    vertex = CreateVertexOnTrack(body, track, setback);
    break;
  }
  if (!vertex) ThrowInconsistent();

  auto contact = std::make_unique<ZIMBlendSmoothVertexOnEdgeContact>(this, smoothRib, index, false);
  contact->SetVertex(vertex);
  SetBoundaryConditions(contact.get(), track, sectionOrientation, sign, setback);
  return static_cast<ZIMBlendSmoothVertexOnEdgeContact*>(_Driver->AddSmoothContact(std::move(contact)));
}

// ---- Across the fillet

ZIMBlendSmoothVertexOnEdgeContact* ZIMBlendSmoothEdge::ReportContact(ZIMBlendSmoothVertexContact* iContact) {
  ZIM_RETURN_IF_NULL(iContact && _BlendRib && _Driver, nullptr);
  const int side = GetSideOfSmoothRib(iContact->GetSmoothRib());
  if (side == 0) ThrowInconsistent();
  const int otherSide = 3 - side;
  const int support = GetSupportOfSide(side);
  const int otherSupport = GetSupportOfSide(otherSide);
  ZIMRlmNuplet* contactSection = iContact->GetRlmNuplet();
  ZIM_RETURN_IF_NULL(contactSection, nullptr);
  const ZIMListPtrZIMBlendSmoothIntersectedRib& otherRibs = _SmoothRibs[SideIndex(otherSide)];

  ZIMCell* otherTrack = nullptr;
  ZIMTopRibNuplet* across =
      FirstSectionAcross(*_BlendRib, support, contactSection->GetTrack(1), otherSupport, otherRibs, otherTrack);
  if (!across) return nullptr;
  const std::optional<Transfer> transfer = TransferAcross(*iContact, contactSection, across, support, otherSupport);
  if (!transfer) return nullptr;

  int otherIndex = 0;
  ZIMBlendSmoothIntersectedRib* otherRib = RibHoldingTrack(otherRibs, otherTrack, otherIndex);
  if (!otherRib || !otherRib->GetRib()) ThrowInconsistent();
  ZIMRlmRib* otherRlmRib = otherRib->GetRib();
  ZIMTopRibNuplet* otherSection = otherRlmRib->GetNuplet(otherIndex);
  Track there;
  if (!there.Read(otherSection)) return nullptr;
  const ZIMCrvParam onThere = Equivalent(transfer->param, there.curve, transfer->geometricThere, there.curve);
  ZIMVertex* vertex = CreateVertexOnTrack(_Driver->GetCreationBody(), there, onThere);

  auto contact = std::make_unique<ZIMBlendSmoothVertexOnEdgeContact>(this, otherRib, otherIndex, false);
  contact->SetVertex(vertex);
  SetBoundaryConditions(contact.get(), there, otherSection->GetOrientation(),
                        WalkingSign(otherRlmRib, _BlendOrientation), onThere);
  return static_cast<ZIMBlendSmoothVertexOnEdgeContact*>(_Driver->AddSmoothContact(std::move(contact)));
}

// ---- On a shell

ZIMBlendSmoothVertexOnEdgeContact* ZIMBlendSmoothEdge::CreateSetbackContactFromIntersectionShell(
    int iSide, ZIMShell* iShell, ZIMBlendSmoothVertexOnEdgeContact* /*iUnused*/, ZIMVertex* /*iUnusedVertex*/) {
  ZIM_RETURN_IF_NULL(iShell && _Driver, nullptr);
  const int side = SideIndex(iSide);
  ZIMBlendSmoothVertexOnEdgeContact* found = nullptr;
  int count = 0;
  for (ZIMBlendSmoothIntersectedRib* smoothRib : _SmoothRibs[side]) {
    ZIM_RETURN_IF_NULL(smoothRib->GetRib(), nullptr);
    ZIMShellRibIntersect intersection(iShell, smoothRib->GetRib(), 1);
    intersection.Run();
    std::vector<std::unique_ptr<ZIMRibContact>> ribContacts;
    intersection.GetResult(ribContacts);
    ZIMListPtrZIMFace faces;
    intersection.GetConstructionFaces(faces);
    for (std::size_t rank = 0; rank < ribContacts.size(); ++rank) {
      const ZIMRibContact& ribContact = *ribContacts[rank];
      auto contact =
          std::make_unique<ZIMBlendSmoothVertexOnEdgeContact>(this, smoothRib, ribContact.GetNupletIndex(), false);
      contact->SetVertex(ribContact.GetVertex());
      const int position = static_cast<int>(rank) + 1;
      contact->SetConstructionCell(position <= faces.Size() ? faces[position] : nullptr);
      found = static_cast<ZIMBlendSmoothVertexOnEdgeContact*>(_Driver->AddSmoothContact(std::move(contact)));
      ++count;
    }
  }
  if (count != 1) ThrowInconsistent();
  return found;
}

ZIMShell* ZIMBlendSmoothEdge::CreateExtremityPlaneShell() {
  int orientation = 0;
  ZIMEdge* startEdge = RetrieveStartEdge(orientation);
  ZIM_RETURN_IF_NULL(startEdge && _Driver, nullptr);
  const std::optional<ZIMCrvParam> param = startEdge->GetParam(orientation == 1 ? kSideStart : kSideEnd);
  ZIMEdgeCurve* curve = startEdge->GetCurve();
  ZIM_RETURN_IF_NULL(param && curve, nullptr);
  ZIMBlendTopOp* blendOperator = _Driver->GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendOperator, nullptr);
  ZIMBody* body = _Driver->GetCreationBody();
  ZIMGeoFactory* factory = body->GetFactory();

  const ZIMCrvEvalLocal local = curve->EvalAt(param->GetValue(), 1);
  ZIMPlane* plane = factory->CreatePlane(local.point, local.first);
  ZIM_RETURN_IF_NULL(plane, nullptr);
  ZIMSkinOperator skin(factory, ZIMTopData(blendOperator->GetSoftwareConfiguration(), nullptr), plane,
                       body->GetBoundingBox());
  skin.SetFreezeMode(ZIMBodyFreezeMode::kFreezeOff);
  skin.RunOperator();
  ZIMShell* shell = skin.GetShell();
  ZIMBody* result = skin.GetResult();
  ZIM_RETURN_IF_NULL(shell, nullptr);
  if (result) factory->Remove(result);
  body->AddDomain(shell, ZIMLocation::kFull);
  return shell;
}

// ---- Between two contacts of one ribbon

void ZIMBlendSmoothEdge::CreateEdgesBetweenContacts(ZIMBlendSmoothVertexContact* iFirst,
                                                    ZIMBlendSmoothVertexContact* iSecond, ZIMListPtrZIMCell& ioEdges,
                                                    ZIMListPtrZIMCell& ioFaces) {
  if (!iFirst || !iSecond || iFirst->GetSmoothRib() != iSecond->GetSmoothRib() || !_Driver) ThrowInconsistent();
  ZIMBlendSmoothIntersectedRib* smoothRib = iFirst->GetSmoothRib();
  if (GetSideOfSmoothRib(smoothRib) == 0) ThrowInconsistent();
  ZIMRlmRib* rlmRib = smoothRib->GetRib();
  WalkingSign(rlmRib, _BlendOrientation);
  ZIMBody* body = _Driver->GetCreationBody();
  ZIMSoftwareConfiguration* config = rlmRib->GetSoftwareConfiguration();
  ZIMTopologicalOperator cuttings(body->GetFactory(), ZIMTopData(config, nullptr), body);

  const int firstIndex = iFirst->GetNupletIndex();
  const int lastIndex = iSecond->GetNupletIndex();
  const int step = firstIndex < lastIndex ? 1 : -1;
  for (int index = firstIndex;; index += step) {
    ZIMTopRibNuplet* section = rlmRib->GetNuplet(index);
    ZIMVertex* first = index == firstIndex ? iFirst->GetVertex() : section->GetEndVertex(-step, 1);
    ZIMVertex* second = index == lastIndex ? iSecond->GetVertex() : section->GetEndVertex(step, 1);
    if (first != second) {
      Track track;
      if (!track.Read(section)) ThrowInconsistent();
      ZIMPointOnEdgeCurve* firstPoint = first ? TopologicalBasic::GetGeometryOn(first, track.edge) : nullptr;
      ZIMPointOnEdgeCurve* secondPoint = second ? TopologicalBasic::GetGeometryOn(second, track.edge) : nullptr;
      if (!firstPoint || !secondPoint) ThrowInconsistent();
      const double firstParam = firstPoint->GetParam(track.curve).GetValue();
      const double secondParam = secondPoint->GetParam(track.curve).GetValue();

      ZIMEdge* edge = body->CreateEdge();
      edge->SetCurve(track.curve, track.curveOrientation);
      const bool firstAtEnd = track.curveOrientation * (secondParam > firstParam ? 1 : -1) < 1;
      edge->SetVertex(first, firstAtEnd ? kSideEnd : kSideStart, firstPoint);
      edge->SetVertex(second, firstAtEnd ? kSideStart : kSideEnd, secondPoint);

      auto* face = ZIMCast<ZIMFace>(section->GetSupp(smoothRib->GetSupp())->GetSuppCell());
      if (!face) ThrowInconsistent();
      ZIMPCurve* onFace = TopologicalBasic::GetGeometryOn(config, track.edge, face);
      if (!onFace) onFace = TopologicalBasic::GetGeometryOn(config, edge, face);
      if (!onFace) ThrowInconsistent();
      cuttings.SetCutting(face, edge, onFace);
      ioEdges.Append(edge);
      ioFaces.Append(face);
    }
    if (index == lastIndex) break;
  }
}

int ZIMBlendSmoothEdge::CompareContacts(ZIMBlendSmoothVertexContact* iFirst, ZIMBlendSmoothVertexContact* iSecond,
                                        double iTolerance) {
  if (!iFirst || !iSecond || iFirst->GetSmoothRib() != iSecond->GetSmoothRib()) ThrowInconsistent();
  ZIMBlendSmoothIntersectedRib* smoothRib = iFirst->GetSmoothRib();
  if (GetSideOfSmoothRib(smoothRib) == 0 || !smoothRib->GetRib()) ThrowInconsistent();
  return iFirst->CompareWithContact(iSecond, smoothRib->GetRib()->GetRelativeOrientation() * _BlendOrientation,
                                    iTolerance);
}
