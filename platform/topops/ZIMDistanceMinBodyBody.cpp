#include "topops/ZIMDistanceMinBodyBody.h"

#include <cmath>
#include <vector>

#include "base/faults.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMVertex.h"

namespace {

using Nearest = ZIMDistanceMinBodyBody::Nearest;
using Place = ZIMDistanceMinBodyBody::Place;

/// The edge samples that start the search of an edge's nearest point to a face.
constexpr int kEdgeSamples = 16;
/// The alternating projections between an edge and a face stop after this many rounds.
constexpr int kMaxProjectionRounds = 64;

/// The nearest point of an edge to a point, on the edge's curve within its limits.
std::optional<Place> NearestOnEdge(ZIMEdge* iEdge, const ZIMMathPoint& iPoint) {
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!curve) return std::nullopt;
  ZIMDistanceMinPtCrv distance(iPoint, curve);
  distance.SetLimits(iEdge->GetLimits());
  distance.Run();
  if (!distance.HasResult()) return std::nullopt;
  const ZIMCrvParam param = distance.GetParam();
  return Place{iEdge, curve->EvalPoint(param), param.GetValue()};
}

/// The nearest point of a face's surface to a point, when it lies within the face's border.
std::optional<Place> NearestOnFace(ZIMFace* iFace, const ZIMMathPoint& iPoint, const ZIMSurParam* iNear = nullptr,
                                   ZIMSurParam* oParam = nullptr) {
  ZIMSurface* surface = iFace->GetSurface();
  if (!surface) return std::nullopt;
  ZIMDistanceMinPtSur distance(iPoint, surface);
  if (const ZIMSurLimits* limits = iFace->GetLimits()) distance.SetLimits(*limits);
  if (iNear) distance.SetInit(*iNear);
  distance.Run();
  if (!distance.HasResult()) return std::nullopt;
  const ZIMSurParam param = distance.GetParam();
  const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(iFace);
  if (!border || !border->Encloses(param)) return std::nullopt;
  if (oParam) *oParam = param;
  return Place{iFace, surface->EvalPoint(param), std::nullopt};
}

Place VertexPlace(ZIMVertex* iVertex) { return Place{iVertex, iVertex->GetMathPoint(), std::nullopt}; }

/// Keeps the nearer of the two.
void Keep(std::optional<Nearest>& ioBest, const Place& iPlace1, const Place& iPlace2) {
  const double distance = iPlace1.point.DistanceTo(iPlace2.point);
  if (!ioBest || distance < ioBest->distance) ioBest = Nearest{distance, iPlace1, iPlace2};
}

/// A point against a cell of any dimension. The answer's first place is the point's.
std::optional<Nearest> PointToCell(const Place& iPoint, ZIMCell* iCell) {
  std::optional<Nearest> best;
  if (auto* vertex = ZIMCast<ZIMVertex>(iCell)) {
    Keep(best, iPoint, VertexPlace(vertex));
  } else if (auto* edge = ZIMCast<ZIMEdge>(iCell)) {
    if (const std::optional<Place> foot = NearestOnEdge(edge, iPoint.point)) Keep(best, iPoint, *foot);
  } else if (auto* face = ZIMCast<ZIMFace>(iCell)) {
    if (const std::optional<Place> foot = NearestOnFace(face, iPoint.point)) Keep(best, iPoint, *foot);
  }
  return best;
}

std::optional<Nearest> EdgeToEdge(ZIMEdge* iEdge1, ZIMEdge* iEdge2) {
  ZIMEdgeCurve* curve1 = iEdge1->GetCurve();
  ZIMEdgeCurve* curve2 = iEdge2->GetCurve();
  if (!curve1 || !curve2) return std::nullopt;
  ZIMDistanceMinCrvCrv distance(curve1, curve2);
  distance.SetLimits(iEdge1->GetLimits(), iEdge2->GetLimits());
  distance.Run();
  if (!distance.HasResult()) return std::nullopt;
  const ZIMCrvParam param1 = distance.GetParam(curve1);
  const ZIMCrvParam param2 = distance.GetParam(curve2);
  const Place place1{iEdge1, curve1->EvalPoint(param1), param1.GetValue()};
  const Place place2{iEdge2, curve2->EvalPoint(param2), param2.GetValue()};
  return Nearest{place1.point.DistanceTo(place2.point), place1, place2};
}

/// From samples along the edge, alternate projections between the edge and the face down to a local minimum; the
/// least of those minima that lie within the face. The border of the face is left to its own edges.
std::optional<Nearest> EdgeToFace(ZIMEdge* iEdge, ZIMFace* iFace, double iResolution) {
  std::optional<Nearest> best;
  const ZIMCrvLimits limits = iEdge->GetLimits();
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!curve) return best;
  for (int sample = 0; sample <= kEdgeSamples; ++sample) {
    const ZIMCrvParam start(static_cast<double>(sample) / kEdgeSamples, limits);
    Place onEdge{iEdge, curve->EvalPoint(start), start.GetValue()};
    ZIMSurParam faceParam;
    std::optional<Place> onFace = NearestOnFace(iFace, onEdge.point, nullptr, &faceParam);
    for (int round = 0; onFace && round < kMaxProjectionRounds; ++round) {
      const std::optional<Place> nextOnEdge = NearestOnEdge(iEdge, onFace->point);
      if (!nextOnEdge) break;
      const double step = nextOnEdge->point.DistanceTo(onEdge.point);
      onEdge = *nextOnEdge;
      const std::optional<Place> nextOnFace = NearestOnFace(iFace, onEdge.point, &faceParam, &faceParam);
      if (!nextOnFace) break;
      onFace = nextOnFace;
      if (step <= iResolution) break;
    }
    if (onFace) Keep(best, onEdge, *onFace);
  }
  return best;
}

/// Two cells of any dimensions; the first place of the answer is on the first cell.
std::optional<Nearest> CellToCell(ZIMCell* iCell1, ZIMCell* iCell2, double iResolution) {
  const auto swapped = [](std::optional<Nearest> iNearest) {
    if (iNearest) std::swap(iNearest->place1, iNearest->place2);
    return iNearest;
  };
  if (auto* vertex = ZIMCast<ZIMVertex>(iCell1)) return PointToCell(VertexPlace(vertex), iCell2);
  if (auto* vertex = ZIMCast<ZIMVertex>(iCell2)) return swapped(PointToCell(VertexPlace(vertex), iCell1));
  auto* edge1 = ZIMCast<ZIMEdge>(iCell1);
  auto* edge2 = ZIMCast<ZIMEdge>(iCell2);
  if (edge1 && edge2) return EdgeToEdge(edge1, edge2);
  if (edge1)
    if (auto* face = ZIMCast<ZIMFace>(iCell2)) return EdgeToFace(edge1, face, iResolution);
  if (edge2)
    if (auto* face = ZIMCast<ZIMFace>(iCell1)) return swapped(EdgeToFace(edge2, face, iResolution));
  // Two faces meet, or come nearest, where the border of one does to the other: those pairs are compared already.
  return std::nullopt;
}

std::vector<ZIMCell*> AllCells(const ZIMBody* iBody) {
  std::vector<ZIMCell*> cells;
  for (int dimension = kVertexDimension; dimension <= kFaceDimension; ++dimension) {
    ZIMListPtrZIMCell ofDimension;
    iBody->GetAllCells(dimension, ofDimension);
    for (ZIMCell* cell : ofDimension)
      if (cell) cells.push_back(cell);
  }
  return cells;
}

}  // namespace

ZIMDistanceMinBodyBody::ZIMDistanceMinBodyBody(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody1,
                                               ZIMBody* iBody2)
    : ZIMTopOperator(iFactory, iData), _Body1(iBody1), _Body2(iBody2) {}

int ZIMDistanceMinBodyBody::RunOperator() {
  _Nearest.reset();
  ZIM_RETURN_IF_NULL(_Factory, 0);
  if (!_Body1 || !_Body2) return 0;
  const double resolution = _Factory->GetResolution();
  const std::vector<ZIMCell*> cells1 = AllCells(_Body1);
  const std::vector<ZIMCell*> cells2 = AllCells(_Body2);
  std::vector<ZIMMathBox> boxes2;
  for (ZIMCell* cell : cells2) boxes2.push_back(cell->GetBoundingBox());

  std::optional<Nearest> best;
  for (ZIMCell* cell1 : cells1) {
    const ZIMMathBox box1 = cell1->GetBoundingBox();
    for (std::size_t index = 0; index < cells2.size(); ++index) {
      // A pair whose boxes are farther apart than the best so far cannot do better.
      const double limit = best ? best->distance : _DistanceMax.value_or(ZIMdoubleMax);
      if (box1.SquareDistanceTo(boxes2[index]) > limit * limit) continue;
      const std::optional<Nearest> nearest = CellToCell(cell1, cells2[index], resolution);
      if (nearest && (!best || nearest->distance < best->distance)) best = nearest;
    }
  }
  if (best && _DistanceMax && best->distance > *_DistanceMax) best.reset();
  _Nearest = best;
  return 0;
}

void ZIMDistanceMinBodyBody::GetPoints(ZIMPoint*& oPoint1, ZIMPoint*& oPoint2) const {
  oPoint1 = oPoint2 = nullptr;
  if (!_Nearest || !_Factory) return;
  const auto make = [this](const Place& iPlace) -> ZIMPoint* {
    auto* edge = ZIMCast<ZIMEdge>(iPlace.cell);
    if (edge && iPlace.param && edge->GetCurve())
      return _Factory->CreatePointOnCurve(edge->GetCurve(), ZIMCrvParam(*iPlace.param));
    return _Factory->CreateCartesianPoint(iPlace.point);
  };
  oPoint1 = make(_Nearest->place1);
  oPoint2 = make(_Nearest->place2);
}

void ZIMDistanceMinBodyBody::GetSupportCells(ZIMCell*& oCell1, ZIMCell*& oCell2) const {
  oCell1 = _Nearest ? _Nearest->place1.cell : nullptr;
  oCell2 = _Nearest ? _Nearest->place2.cell : nullptr;
}

std::unique_ptr<ZIMDistanceMinBodyBody> ZIMCreateDistanceMinTopo(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                 ZIMBody* iBody1, ZIMBody* iBody2,
                                                                 ZIMSkillValue iSkill) {
  auto distance = std::make_unique<ZIMDistanceMinBodyBody>(iFactory, iData, iBody1, iBody2);
  if (iSkill == ZIMSkillValue::kRunAtCreation) distance->Run();
  return distance;
}
