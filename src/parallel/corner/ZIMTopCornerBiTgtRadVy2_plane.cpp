// The corners of the couples of cells that lie on one plane, computed in two dimensions by the planar corner
// operators, and turned into corner wires on the support.

#include <memory>
#include <optional>

#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/corner/ZIMCornerPCrvPCrv.h"
#include "geoops/corner/ZIMCornerPtPCrv.h"
#include "math/constants.h"
#include "parallel/corner/ZIMTopCornerBiTgtRadVy2.h"
#include "parallel/corner/corner_topology.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopModify.h"
#include "topops/ZIMTopVertex.h"
#include "topops/ZIMTopWire.h"

namespace {

/// Whether the surface lies on the plane.
bool IsOnPlane(const ZIMSurface* iSurface, const ZIMPlane* iPlane) {
  return iSurface && iSurface->GetBasicSurface() == iPlane;
}

/// The first p-curve among the curves of the edge curve that lies on the plane, with its orientation in it.
ZIMPCurve* FindPCurveOnPlane(const ZIMEdgeCurve* iCurve, const ZIMPlane* iPlane, bool iLeafScan, short* oOrientation) {
  ZIMEdgeCurveIterator curves(iCurve, iLeafScan);
  short orientation = 1;
  while (ZIMCurve* curve = curves.Next(&orientation)) {
    if (!curve->IsATypeOf(kPCurveType)) continue;
    auto* pcurve = static_cast<ZIMPCurve*>(curve);
    if (!IsOnPlane(pcurve->GetSurface(), iPlane)) continue;
    if (oOrientation) *oOrientation = orientation;
    return pcurve;
  }
  return nullptr;
}

/// The orientation of a laid cell: in the laid input when it is one of its cells, else in the input; kNoOrientation
/// otherwise.
short OrientationIn(const ZIMCell* iCell, const ZIMBody* iLaid, const ZIMBody* iInput) {
  short orientation = kNoOrientation;
  for (const ZIMBody* body : {iLaid, iInput}) {
    const ZIMDomain* domain = body && body->GetNbDomains() > 0 ? body->GetDomain(1) : nullptr;
    if (domain && domain->Owns(iCell, &orientation)) return orientation;
  }
  return kNoOrientation;
}

/// The position of the first cell of the body's first domain.
std::optional<ZIMMathPoint> FirstPointOf(const ZIMBody* iBody) {
  const ZIMDomain* domain = iBody && iBody->GetNbDomains() > 0 ? iBody->GetDomain(1) : nullptr;
  const ZIMCell* cell = domain ? domain->GetCell(1) : nullptr;
  if (!cell || !cell->IsATypeOf(kVertexType)) return std::nullopt;
  return static_cast<const ZIMVertex*>(cell)->GetMathPoint();
}

/// What a couple of laid cells offers the planar corner: a p-curve of the plane for an edge, a point of it for a
/// vertex, with the limits of the p-curves and the side of each cell that the corner lies on.
struct CoupleOnPlane {
  std::array<ZIMPCurve*, 2> curves{};
  ZIMPointOnSurface* point = nullptr;
  std::array<ZIMCrvLimits, 2> limits;
  std::array<short, 2> sides{};
};

/// The circles of the couple, by the operator that suits its geometries: two p-curves, or a point and a p-curve.
/// Null for any other couple. The complete mode keeps the circles of no arc.
std::unique_ptr<ZIMPlanarCorner> CreatePlanarCorner(ZIMGeoFactory* iWorking, ZIMSoftwareConfiguration* iConfig,
                                                    const CoupleOnPlane& iCouple, double iRadius, bool iKeepsNullArcs) {
  const std::array<ZIMPCurve*, 2>& curves = iCouple.curves;
  if (curves[0] && curves[1]) {
    std::unique_ptr<ZIMCornerPCrvPCrv> made =
        ZIMCreateCornerPCrvPCrv(iWorking, iConfig, curves[0], iCouple.sides[0], curves[1], iCouple.sides[1], iRadius,
                                ZIMSkillValue::kRunOnRequest);
    if (!made) return nullptr;
    if (iKeepsNullArcs) made->KeepNullArcs();
    made->SetLimits(iCouple.limits[0], iCouple.limits[1]);
    return made;
  }
  if (!iCouple.point || (!curves[0] && !curves[1])) return nullptr;
  const int onCurve = curves[0] ? 0 : 1;
  std::unique_ptr<ZIMCornerPtPCrv> made = ZIMCreateCornerPtPCrv(
      iWorking, iConfig, iCouple.point, curves[onCurve], iCouple.sides[onCurve], iRadius, ZIMSkillValue::kRunOnRequest);
  if (!made) return nullptr;
  if (iKeepsNullArcs) made->KeepNullArcs();
  made->SetLimits(iCouple.limits[onCurve]);
  return made;
}

/// The tangency points of the corner's current solution on the two inputs, in their order; the point of a point
/// input is the point itself. Null where none is known.
std::array<ZIMPoint*, 2> TangencyPointsOf(const ZIMPlanarCorner& iCorner, const CoupleOnPlane& iCouple,
                                          const std::array<short, 2>& iInputDimensions) {
  const std::array<ZIMPCurve*, 2>& curves = iCouple.curves;
  if (curves[0] && curves[1]) return {iCorner.GetTangencyPoint(curves[0]), iCorner.GetTangencyPoint(curves[1])};
  // The corner makes a point of each tangency asked for: only the one that is kept is asked for.
  const auto onCurve = [&] { return iCorner.GetTangencyPoint(curves[0] ? curves[0] : curves[1]); };
  if (iInputDimensions[0] == 0) return {iCouple.point, onCurve()};
  if (iInputDimensions[1] == 0) return {onCurve(), iCouple.point};
  return {};
}

/// A frozen vertex body at the tangency point, laid on the input when the input is a wire.
ZIMBody* CreateTangencyVertex(ZIMGeoFactory* iWorking, const ZIMTopData& iData, ZIMPoint* iTangency, ZIMBody* iInput,
                              bool iIsOnWire) {
  ZIMBody* vertex = ZIMCreateVertex(iWorking, iData, iTangency);
  if (vertex) vertex->Freeze();
  if (!iIsOnWire) return vertex;
  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(iWorking, iData, vertex, iInput);
  if (!layDown) return vertex;
  layDown->Run();
  ZIMBody* onInput = layDown->GetResult();
  if (!onInput) throw ZIMTopOpInError("TopOpInCornerInternalError_ERR_6324");
  if (onInput == vertex) return vertex;
  iWorking->Remove(vertex);
  onInput->Freeze();
  return onInput;
}

/// Gives the corner wire a vertex at the tangency vertex, lying on the input; a new wire replaces the old one, which is
/// removed. The wire must not be frozen yet: a frozen vertex cannot take its lying on the input.
void PinToTangency(ZIMGeoFactory* iWorking, const ZIMTopData& iData, ZIMBody*& ioBody, ZIMBody* iVertex,
                   ZIMBody* iInput) {
  std::unique_ptr<ZIMTopModify> modify = ZIMCreateModify(ioBody, iData, ZIMTopModify::kVertexAtPoint);
  if (!modify) return;
  modify->SetVertex(iVertex);
  modify->AddCarrier(iInput);
  modify->Run();
  ZIMBody* modified = modify->GetResult();
  if (!modified || modified == ioBody) return;
  iWorking->Remove(ioBody);
  ioBody = modified;
}

/// The part of the circle that the circle mode keeps: the circle itself for the direct mode, else a new circle of the
/// factory, the rest of the circle or the whole of it.
ZIMPCircle* ArcOfMode(ZIMGeoFactory* iWorking, ZIMPCircle* iCircle, ZIMCircleMode iMode) {
  const double radius = iCircle->GetRadius();
  ZIMSurface* surface = iCircle->GetSurface();
  const ZIMSurParam centre = iCircle->GetCenter();
  if (iMode == ZIMCircleMode::kComplementary) {
    double start = iCircle->GetStartAngle();
    double end = iCircle->GetEndAngle();
    if (end < ZIM2PI) {
      start += ZIM2PI;
    } else {
      end -= ZIM2PI;
    }
    return iWorking->CreatePCircle(radius, centre, end, start, surface);
  }
  if (iMode == ZIMCircleMode::kComplete) return iWorking->CreatePCircle(radius, centre, 0, ZIM2PI, surface);
  return iCircle;
}

/// The start and end vertices of every wire of the body, in order; null for those a closed wire lacks.
ZIMListPtrZIMCell WireEndsOf(const ZIMBody* iBody) {
  ZIMListPtrZIMCell ends;
  for (int d = 1; d <= iBody->GetNbDomains(); ++d) {
    const ZIMDomain* domain = iBody->GetDomain(d);
    if (!domain || !domain->IsATypeOf(kWireType)) continue;
    ZIMVertex* start = nullptr;
    ZIMVertex* end = nullptr;
    static_cast<const ZIMWire*>(domain)->GetExtremities(start, end);
    ends.Append(start);
    ends.Append(end);
  }
  return ends;
}

/// Whether a face of the support next to the vertex, through an edge that carries it, is not planar; nothing when a
/// cell or a surface is missing.
std::optional<bool> IsNextToCurvedFace(ZIMCell* iEnd, const ZIMBody* iSupport) {
  ZIMListPtrZIMCell carriers;
  iEnd->GetCarriers(iSupport, carriers);
  for (ZIMCell* carrier : carriers) {
    if (!carrier) return std::nullopt;
    if (carrier->GetDimension() != kEdgeDimension) continue;
    for (ZIMCell* face : BoundedCellsIn(carrier, iSupport)) {
      ZIMSurface* faceSurface = static_cast<ZIMFace*>(face)->GetSurface();
      if (!faceSurface) return std::nullopt;
      if (!faceSurface->GetBasicSurface()->IsATypeOf(kPlaneType)) return true;
    }
  }
  return false;
}

/// Whether the support stops the laid circle next to a curved face at one of those ends, the first that tells; none,
/// after a report, when an end tells nothing.
std::optional<bool> IsAnyEndNextToCurvedFace(const ZIMListPtrZIMCell& iEnds, const ZIMBody* iSupport) {
  for (ZIMCell* end : iEnds) {
    if (!end) continue;  // a closed piece has no end
    const std::optional<bool> isCurved = IsNextToCurvedFace(end, iSupport);
    if (!isCurved) {
      ZIMQRXnull();
      return std::nullopt;
    }
    if (*isCurved) return true;
  }
  return false;
}

}  // namespace

void ZIMTopCornerBiTgtRadVy2::ComputeCornerOnPlane(int iCell1, int iCell2, short iOrientation1, short iOrientation2,
                                                   ZIMCornerPairLists& ioLists, bool& oUseShell) {
  const int type = _SupportTypes[iCell1][iCell2];
  ZIMPlane* plane = _Planes[type - 1];
  const short planeOrientation = _PlaneOrientations[type - 1];
  const std::array<short, 2> orientations{iOrientation1, iOrientation2};

  std::optional<ZIMError> heldError;
  try {
    std::array<ZIMListPtrZIMCell, 2> laid;
    FindCorrespondingLaidCells(_Curve1->GetDomain(1)->GetCell(iCell1 + 1), _LayDownJournal.get(), laid[0]);
    FindCorrespondingLaidCells(_Curve2->GetDomain(1)->GetCell(iCell2 + 1), _LayDownJournal.get(), laid[1]);
    for (ZIMCell* laid1 : laid[0])
      for (ZIMCell* laid2 : laid[1])
        ComputeCornerOfLaidCells({laid1, laid2}, plane, planeOrientation, orientations, iCell1, iCell2, ioLists,
                                 oUseShell);
  } catch (const ZIMError& error) {
    heldError = error;
  }
  if (heldError) heldError->Raise();
}

void ZIMTopCornerBiTgtRadVy2::ComputeCornerOfLaidCells(const std::array<ZIMCell*, 2>& iCells, ZIMPlane* iPlane,
                                                       short iPlaneOrientation,
                                                       const std::array<short, 2>& iOrientations, int iCell1,
                                                       int iCell2, ZIMCornerPairLists& ioLists, bool& oUseShell) {
  const std::array<ZIMBody*, 2> inputs{_Curve1, _Curve2};
  std::array<ZIMGeometry*, 2> geometries{};
  CoupleOnPlane couple;
  for (int input = 0; input < 2; ++input) {
    short onGeometry = kNoOrientation;
    GetGeometryOnPlane(iCells[input], iPlane, geometries[input], couple.limits[input], onGeometry);
    const short inInput = OrientationIn(iCells[input], _LaidInputs[input], inputs[input]);
    couple.sides[input] = static_cast<short>(iOrientations[input] * inInput * onGeometry * iPlaneOrientation);
  }
  ZIMVY_NQRX::Save("Inputs_ComputeCornerOnPlane", _Support, iCells[0], iCells[1]);
  if (!geometries[0] || !geometries[1]) return;
  for (int input = 0; input < 2; ++input) {
    if (geometries[input]->IsATypeOf(kPCurveType)) couple.curves[input] = static_cast<ZIMPCurve*>(geometries[input]);
    if (geometries[input]->IsATypeOf(kPointOnSurfaceType))
      couple.point = static_cast<ZIMPointOnSurface*>(geometries[input]);
  }

  const std::unique_ptr<ZIMPlanarCorner> corner = CreatePlanarCorner(
      GetWorkingFactory(), GetSoftwareConfiguration(), couple, _Radius, _CircleMode == ZIMCircleMode::kComplete);
  if (!corner) return;
  corner->Run();

  const int count = corner->GetNbOfSolutions();
  for (int solution = 0; solution < count; ++solution) {
    corner->Next();
    const std::array<ZIMPoint*, 2> tangencies = TangencyPointsOf(*corner, couple, _InputDimension);
    if (ZIMPCircle* circle = corner->GetCircle())
      SaveCircleOnPlane(circle, tangencies, iPlaneOrientation, iCell1, iCell2, ioLists, oUseShell);
  }
}

void ZIMTopCornerBiTgtRadVy2::SaveCircleOnPlane(ZIMPCircle* iCircle, const std::array<ZIMPoint*, 2>& iTangencies,
                                                short iPlaneOrientation, int iCell1, int iCell2,
                                                ZIMCornerPairLists& ioLists, bool& oUseShell) {
  ZIMGeoFactory* working = GetWorkingFactory();
  const ZIMTopData data(GetSoftwareConfiguration(), nullptr);
  const std::array<ZIMBody*, 2> inputs{_Curve1, _Curve2};
  ZIMBody* centre =
      ZIMCreateVertex(working, data, working->CreatePointOnSurface(iCircle->GetSurface(), iCircle->GetCenter()));
  if (centre) centre->Freeze();
  ZIMBody* body = nullptr;
  CreateCornerBodyOnPlane(iCircle, iPlaneOrientation, body, oUseShell);
  if (oUseShell || !body || !iTangencies[0] || !iTangencies[1]) {
    // Not saved: the shell method will compute the couple, or the circle is of no use.
    working->Remove(centre);
    if (body) working->Remove(body);
    return;
  }
  std::array<ZIMBody*, 2> vertices{};
  for (int k = 0; k < 2; ++k) {
    vertices[k] = CreateTangencyVertex(working, data, iTangencies[k], inputs[k], _InputDimension[k] == 1);
    PinToTangency(working, data, body, vertices[k], inputs[k]);
  }
  body->Freeze();
  SaveOneCornerOnPlane(ioLists, centre, vertices, {iCell1, iCell2}, iPlaneOrientation, iCircle, body);
  if (GetNumberOfResults() > 0)
    ZIMVY_NQRX::Save("Result_ComputeCornerOnPlane", _Support, _Curve1, _Curve2, vertices[0], vertices[1], body);
}

void ZIMTopCornerBiTgtRadVy2::GetGeometryOnPlane(ZIMCell* iCell, ZIMPlane* iPlane, ZIMGeometry*& oGeometry,
                                                 ZIMCrvLimits& oLimits, short& oOrientation) {
  oGeometry = nullptr;
  oOrientation = kNoOrientation;
  if (!iCell) return;
  if (iCell->GetDimension() == kEdgeDimension) {
    const auto* edge = static_cast<const ZIMEdge*>(iCell);
    short onCurve = kNoOrientation;
    const ZIMEdgeCurve* curve = edge->GetCurve(&onCurve);
    if (!curve) return;
    short inCurve = 1;
    ZIMPCurve* pcurve = FindPCurveOnPlane(curve, iPlane, false, &inCurve);
    if (!pcurve) return;
    const std::optional<ZIMCrvParam> low = edge->GetParamOfPoint(edge->GetPoint(kSideStart), pcurve);
    const std::optional<ZIMCrvParam> high = edge->GetParamOfPoint(edge->GetPoint(kSideEnd), pcurve);
    if (!low || !high) return;
    oLimits = ZIMCrvLimits(*low, *high);
    oGeometry = pcurve;
    oOrientation = static_cast<short>(inCurve * onCurve);
    return;
  }
  if (iCell->GetDimension() != kVertexDimension) return;
  ZIMGeometry* point = static_cast<const ZIMVertex*>(iCell)->GetMacroPoint();
  if (!point) return;
  if (!point->IsATypeOf(kMacroPointType)) {
    if (point->IsATypeOf(kPointType)) oGeometry = point;
    return;
  }
  for (ZIMPoint* representation : static_cast<ZIMMacroPoint*>(point)->GetPoints()) {
    if (representation->IsATypeOf(kPointOnSurfaceType)) {
      auto* onSurface = static_cast<ZIMPointOnSurface*>(representation);
      if (IsOnPlane(onSurface->GetSurface(), iPlane)) {
        oGeometry = onSurface;
        return;
      }
    } else if (representation->IsATypeOf(kPointOnEdgeCurveType)) {
      auto* onEdgeCurve = static_cast<ZIMPointOnEdgeCurve*>(representation);
      ZIMPCurve* pcurve = FindPCurveOnPlane(onEdgeCurve->GetEdgeCurve(), iPlane, true, nullptr);
      if (!pcurve) continue;
      const ZIMSurParam param = pcurve->EvalSurParam(onEdgeCurve->GetParam(pcurve));
      oGeometry = GetWorkingFactory()->CreatePointOnSurface(pcurve->GetSurface(), param);
      return;
    }
  }
}

ZIMListPtrZIMCell ZIMTopCornerBiTgtRadVy2::StoppedEnds(const ZIMBody* iLaid, const ZIMBody* iWire,
                                                       ZIMQRXJournalList* iJournal) {
  // An end of the laid circle that is not an image of an end of the circle wire is where the support stopped it.
  ZIMListPtrZIMCell ends = WireEndsOf(iLaid);
  const ZIMDomain* wireDomain = iWire->GetDomain(1);
  if (!wireDomain || !wireDomain->IsATypeOf(kWireType)) return ends;
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  static_cast<const ZIMWire*>(wireDomain)->GetExtremities(start, end);
  ZIMListPtrZIMCell images;
  for (ZIMVertex* vertex : {start, end}) {
    if (vertex) FindCorrespondingLaidCells(vertex, iJournal, images);
  }
  for (ZIMCell* image : images) {
    while (const int position = ends.Locate(image)) ends.RemovePosition(position);
  }
  return ends;
}

void ZIMTopCornerBiTgtRadVy2::CreateCornerBodyOnPlane(ZIMPCircle* iCircle, short iOrientation, ZIMBody*& oBody,
                                                      bool& oUseShell) {
  oBody = nullptr;
  oUseShell = false;
  ZIMTopData data(GetSoftwareConfiguration(), nullptr);
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIM_RETURN_IF_NULL(iCircle);

  ZIMPCircle* circle = ArcOfMode(working, iCircle, _CircleMode);
  ZIM_RETURN_IF_NULL(circle);

  ZIMBody* wire = nullptr;
  {
    if (std::unique_ptr<ZIMTopWire> maker =
            ZIMCreateTopWire(working, data, {circle}, {circle->GetLimits()}, {iOrientation})) {
      maker->Run();
      wire = maker->GetResult();
    }
  }
  if (!wire) return;
  wire->Freeze();

  const auto journal = std::make_unique<ZIMQRXJournalList>(GetSoftwareConfiguration());
  data.SetJournal(journal.get());
  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(working, data, wire, _Support);
  // The laid wire is finished, then frozen, once its vertices at the tangency points lie on the inputs.
  if (layDown) layDown->SetFreezeMode(ZIMBodyFreezeMode::kFreezeOff);
  if (!layDown) {
    ZIMQRXnull();
    working->Remove(wire);
    return;
  }
  layDown->Run();
  oBody = layDown->GetResult();

  if (layDown->GetDiagnostic() == ZIMLayDownOperator::kPartlyOnCarrier && oBody) {
    const std::optional<bool> usesShell = IsAnyEndNextToCurvedFace(StoppedEnds(oBody, wire, journal.get()), _Support);
    if (!usesShell) {
      if (oBody != wire) working->Remove(oBody);
      oBody = nullptr;
      oUseShell = false;
    } else {
      oUseShell = *usesShell;
    }
  }
  layDown.reset();
  data.SetJournal(nullptr);
  if (wire != oBody) working->Remove(wire);
}

void ZIMTopCornerBiTgtRadVy2::SaveOneCornerOnPlane(ZIMCornerPairLists& ioLists, ZIMBody* iCentre,
                                                   const std::array<ZIMBody*, 2>& iTangencies,
                                                   const std::array<int, 2>& iCells, short, ZIMPCircle*,
                                                   ZIMBody* iBody) {
  const int index = _EndCorner - _FirstCorner;
  ioLists.Reserve(index);
  ioLists.edges1[index] = iCells[0];
  ioLists.edges2[index] = iCells[1];
  ioLists.kinds[index] = ZIMCornerPairLists::kBuiltOnPlane;
  ioLists.flags[0][index] = 0;
  ioLists.flags[1][index] = 0;
  ioLists.cornerBodies[index] = iBody;
  const auto size = static_cast<std::size_t>(_EndCorner + 1);
  for (std::vector<ZIMBody*>* bodies : {&_TangenciesOnCurve1, &_TangenciesOnCurve2, &_Centres, &_LastLimits}) {
    if (bodies->size() < size) bodies->resize(size, nullptr);
  }
  _TangenciesOnCurve1[_EndCorner] = iTangencies[0];
  _TangenciesOnCurve2[_EndCorner] = iTangencies[1];
  _Centres[_EndCorner] = iCentre;
  ++_EndCorner;
}

double ZIMTopCornerBiTgtRadVy2::GetAngleFrom3Points(ZIMBody* iTangency1, ZIMBody* iTangency2, ZIMBody* iCentre,
                                                    ZIMBody* iSupport) {
  ZIM_RETURN_IF_NULL(iTangency1 && iTangency2 && iCentre && iSupport, 0);
  const ZIMTopData data(GetSoftwareConfiguration(), nullptr);
  const ZIMDomain* supportDomain = iSupport->GetDomain(1);
  short inDomain = 1;
  ZIMCell* face = supportDomain ? supportDomain->GetCell(1, &inDomain) : nullptr;
  short onSurface = 1;
  if (face && face->IsATypeOf(kFaceType)) static_cast<ZIMFace*>(face)->GetSurface(&onSurface);

  const std::optional<ZIMMathPoint> centre = FirstPointOf(iCentre);
  const std::optional<ZIMMathPoint> first = FirstPointOf(iTangency1);
  const std::optional<ZIMMathPoint> second = FirstPointOf(iTangency2);
  ZIM_RETURN_IF_NULL(centre && first && second, 0);
  ZIMMathVector normal(0, 0, 0);
  GetNormaleOnShell(data, iCentre, iSupport, normal);
  normal = normal * static_cast<double>(inDomain * onSurface);
  return (*first - *centre).GetAngleTo(*second - *centre, normal);
}

void ZIMTopCornerBiTgtRadVy2::GetCornerBodyOnPlane(int iCorner, const ZIMCornerPairLists& iLists, int& oPosition,
                                                   ZIMBody*& oBody) {
  oPosition = 0;
  const int index = iCorner - _FirstCorner;
  oBody = index >= 0 && index < iLists.Size() ? iLists.cornerBodies[index] : nullptr;
  ZIM_RETURN_IF_NULL(oBody);
  const double angle =
      GetAngleFrom3Points(_TangenciesOnCurve1[iCorner], _TangenciesOnCurve2[iCorner], _Centres[iCorner], _Support);
  oPosition = angle <= ZIMPI ? 1 : 2;
}
