#include "topology/mesh/ZIMFaceMesher.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

namespace {

constexpr int kMaxRefinements = 40;
// Along a straight direction, triangles may be about this many times longer than across it.
constexpr double kMaxStretch = 20;
// A jump in (u, v) is along a pole when it is this many times longer than in space; any other is a gap.
constexpr double kLeastPoleJump = 10;
// The angle is no reason to split a side that sags by less than this part of the sag allowed.
constexpr double kNegligibleSag = 1.0 / 64;

}  // namespace

ZIMFaceMesher::ZIMFaceMesher(const ZIMFace* iFace, ZIMMeshFrame& ioFrame)
    : _Face(iFace), _Surface(iFace->GetSurface()), _Frame(ioFrame) {
  if (!_Surface || iFace->IsInfinite()) ThrowBadTopology();
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    _Loops.push_back(GetTrimCurves(iFace, iFace->GetLoop(index)));
    if (_Loops.back().empty()) ThrowBadTopology();
    for (const ZIMTrimCurve& trim : _Loops.back()) _Frame.GetStations(trim.edge);
  }
  ChooseScale();
}

// A side's sag grows with the square of its length, so with each coordinate scaled by the root of its bending,
// well-shaped triangles of the plane are the economical ones on the surface.
void ZIMFaceMesher::ChooseScale() {
  ZIMMathVector2D speed, bending;
  const ZIMSurLimits box = *_Face->GetLimits();
  for (const double ratioU : {0.2, 0.5, 0.8}) {
    for (const double ratioV : {0.2, 0.5, 0.8}) {
      const ZIMSurEvalLocal local = _Surface->Eval(ZIMSurParam(ratioU, ratioV, box), 2);
      const ZIMMathVector normal = Cross(local.GetDerivU(), local.GetDerivV()).Normalized();
      const double twist = std::abs(Dot(local.GetDerivUV(), normal));
      speed += {local.GetDerivU().Norm(), local.GetDerivV().Norm()};
      bending += {std::abs(Dot(local.GetDerivUU(), normal)) + twist, std::abs(Dot(local.GetDerivVV(), normal)) + twist};
    }
  }
  if (!(speed[0] > 0 && speed[1] > 0)) ThrowBadTopology();
  const double densityU = std::sqrt(bending[0]) / speed[0], densityV = std::sqrt(bending[1]) / speed[1];
  const double stretch = densityV > 0 ? densityU / densityV : densityU > 0 ? kMaxStretch : 1;
  _Scale = {speed[0] * std::clamp(stretch, 1 / kMaxStretch, kMaxStretch), speed[1] * _Face->GetOrientation()};
}

ZIMMathPoint2D ZIMFaceMesher::ToPlane(const ZIMSurParam& iPlace) const {
  return {iPlace[0] * _Scale[0], iPlace[1] * _Scale[1]};
}

ZIMFaceMesher::Corner ZIMFaceMesher::MakeCorner(const ZIMTrimCurve& iTrim, const ZIMMeshFrame::Station& iFrom,
                                                const ZIMMeshFrame::Station& iTo) const {
  const ZIMEdgeCurve* curve = iTrim.edge->GetCurve();
  const auto placeAt = [&](double iRatio) {
    const double value = std::lerp(iFrom.value, iTo.value, iRatio);
    return iTrim.pcurve->EvalSurParam(curve->GetEquivalentValue(value, curve, iTrim.pcurve));
  };
  Corner corner{{placeAt(0), iFrom.node}, {iTrim.edge, iFrom.value, iTo.value}, -ZIMdoubleMax};
  const ZIMMathPoint2D start = ToPlane(corner.site.place);
  const ZIMMathVector2D direction = (ToPlane(placeAt(1)) - start).Normalized();
  for (const double ratio : {0.25, 0.75}) {
    corner.bulge = std::max(corner.bulge, Cross(ToPlane(placeAt(ratio)) - start, direction));
  }
  return corner;
}

// All the corners along a pole are one node, so the triangles between two of them vanish.
void ZIMFaceMesher::BridgePole(const Site& iFrom, const ZIMSurParam& iTo, std::vector<Corner>& ioCorners) {
  const ZIMMathVector2D jump = iTo - iFrom.place;
  const double gap = _Surface->EvalPoint(iTo).DistanceTo(_Surface->EvalPoint(iFrom.place));
  if (jump.Norm() <= std::max(kLeastPoleJump * gap, ZIMGetDefaultTolerance().GetResolution())) return;
  const double period = _Surface->GetPeriodU();
  const double turn = period > 0 ? std::min(1.0, std::abs(jump[0]) / period) * ZIM2PI : ZIMPIBY2;
  const int count = 1 + static_cast<int>(turn / _Frame.GetOptions().angle);
  for (int step = 0; step < count; ++step) ioCorners.push_back({{iFrom.place + jump * step / count, iFrom.node}, {}});
}

std::vector<ZIMFaceMesher::Corner> ZIMFaceMesher::TraceLoop(const std::vector<ZIMTrimCurve>& iTrims) {
  std::vector<Corner> corners;
  for (std::size_t position = 0; position < iTrims.size(); ++position) {
    const ZIMTrimCurve& trim = iTrims[position];
    std::vector<ZIMMeshFrame::Station> stations = _Frame.GetStations(trim.edge);
    if (trim.side != kSideLeft) std::reverse(stations.begin(), stations.end());
    if (stations.size() == 2 && stations[0].node == stations[1].node) {
      BridgePole({trim.pcurve->EvalSurParam(trim.from), stations[0].node}, trim.pcurve->EvalSurParam(trim.to), corners);
    } else {
      for (std::size_t index = 1; index < stations.size(); ++index) {
        corners.push_back(MakeCorner(trim, stations[index - 1], stations[index]));
      }
    }
    const ZIMTrimCurve& next = iTrims[(position + 1) % iTrims.size()];
    BridgePole({trim.pcurve->EvalSurParam(trim.to), stations.back().node}, next.pcurve->EvalSurParam(next.from),
               corners);
  }
  return corners;
}

void ZIMFaceMesher::AddPoints(std::vector<std::vector<Corner>>& ioPolygons) {
  ZIMMathBox2D box;
  for (const std::vector<Corner>& polygon : ioPolygons) {
    for (const Corner& corner : polygon) box.AddInside(ToPlane(corner.site.place));
  }
  _Triangulation.emplace(box);
  _Sites.assign(ZIMTriangulation::kFirstPoint, {});
  for (std::vector<Corner>& polygon : ioPolygons) {
    for (Corner& corner : polygon) {
      corner.point = _Triangulation->AddPoint(ToPlane(corner.site.place));
      if (corner.point == std::ssize(_Sites)) _Sites.push_back(corner.site);
    }
  }
}

// Of two chords that cross where their curves do not, the one that cuts more off the face is at fault.
const ZIMFaceMesher::Corner& ZIMFaceMesher::FindCulprit(const Corner& iCorner, const Side& iWall) const {
  for (const Wall& wall : _Walls) {
    if (std::ranges::count(wall.path, iWall[0]) == 0 || std::ranges::count(wall.path, iWall[1]) == 0) continue;
    if (wall.start.segment.edge && (wall.start.bulge > iCorner.bulge || !iCorner.segment.edge)) return wall.start;
  }
  return iCorner;
}

bool ZIMFaceMesher::AddWalls(const std::vector<Corner>& iPolygon, std::vector<ZIMMeshFrame::Segment>& ioTooCoarse) {
  bool isFree = true;
  for (std::size_t index = 0; index < iPolygon.size(); ++index) {
    const Side side{iPolygon[index].point, iPolygon[(index + 1) % iPolygon.size()].point};
    ZIMTriangulation::WallResult result = _Triangulation->AddWall(side[0], side[1]);
    if (result.crossed) {
      const Corner& culprit = FindCulprit(iPolygon[index], *result.crossed);
      if (culprit.segment.edge) ioTooCoarse.push_back(culprit.segment);
      isFree = false;
    } else if (result.path.size() > 1) {
      _Walls.push_back({std::move(result.path), iPolygon[index]});
    }
  }
  return isFree;
}

bool ZIMFaceMesher::FillBorder(std::vector<ZIMMeshFrame::Segment>& ioTooCoarse) {
  std::vector<std::vector<Corner>> polygons;
  for (const std::vector<ZIMTrimCurve>& loop : _Loops) polygons.push_back(TraceLoop(loop));
  AddPoints(polygons);
  _Walls.clear();
  bool isSound = true;
  for (const std::vector<Corner>& polygon : polygons) isSound = AddWalls(polygon, ioTooCoarse) && isSound;
  if (!isSound) return false;

  // A chord may also have passed right over a hole or a thin stretch of the face, crossing nothing.
  _Triangulation->MarkInside();
  isSound = std::all_of(_Walls.begin(), _Walls.end(), [&](const Wall& iWall) {
    return _Triangulation->IsInsideOnLeft(iWall.path[0], iWall.path[1]);
  });
  if (isSound) return true;
  for (const Wall& wall : _Walls) {
    if (wall.start.segment.edge && wall.start.bulge > 0) ioTooCoarse.push_back(wall.start.segment);
  }
  return false;
}

double ZIMFaceMesher::GetPlaneLength(const Side& iSide) const {
  return ToPlane(_Sites[iSide[0]].place).DistanceTo(ToPlane(_Sites[iSide[1]].place));
}

// Both ends are taken on the surface, so that a gap at the border is not mistaken for a sag.
bool ZIMFaceMesher::FollowsSurface(const Side& iSide) const {
  if (_Face->IsPlanar()) return true;
  const ZIMSurParam &from = _Sites[iSide[0]].place, &to = _Sites[iSide[1]].place;
  const ZIMMathPoint start = _Surface->EvalPoint(from);
  const ZIMMathVector chord = _Surface->EvalPoint(to) - start;
  const ZIMMeshOptions& options = _Frame.GetOptions();
  const double limit = std::clamp(chord.Norm() * options.angle / 4, kNegligibleSag * options.sag, options.sag);
  for (const double ratio : {0.5, 0.2, 0.8}) {
    const ZIMSurEvalLocal local = _Surface->Eval(from + ratio * (to - from), 1);
    const ZIMMathVector normal = Cross(local.GetDerivU(), local.GetDerivV());
    if (std::abs(Dot(local.GetPoint() - (start + ratio * chord), normal)) > limit * normal.Norm()) return false;
  }
  return true;
}

std::vector<ZIMMesh::Triangle> ZIMFaceMesher::GetNodeTriangles() const {
  std::vector<ZIMMesh::Triangle> triangles;
  const auto add = [&](int iA, int iB, int iC) {
    const int a = _Sites[iA].node, b = _Sites[iB].node, c = _Sites[iC].node;
    if (a != b && b != c && c != a) triangles.push_back({a, b, c});
  };
  for (const auto& [a, b, c] : _Triangulation->GetTriangles()) add(a, b, c);
  // Where another part of the border touches a wall, flat triangles join its pieces to the neighbouring face's side.
  for (const Wall& wall : _Walls) {
    for (std::size_t index = 2; index < wall.path.size(); ++index)
      add(wall.path[0], wall.path[index], wall.path[index - 1]);
  }
  return triangles;
}

// On a seam or a pole several points are one node, and different sides may then join the same two nodes.
std::unordered_set<std::uint64_t> ZIMFaceMesher::FindRepeatedSides() const {
  std::unordered_set<int> borderNodes;
  for (const Wall& wall : _Walls) borderNodes.insert(_Sites[wall.path[0]].node);
  std::unordered_set<std::uint64_t> seen, repeated;
  if (borderNodes.size() == _Walls.size()) return repeated;
  for (const ZIMMesh::Triangle& triangle : GetNodeTriangles()) {
    for (int corner = 0; corner < 3; ++corner) {
      const int from = triangle[corner], to = triangle[(corner + 1) % 3];
      if (!borderNodes.contains(from) || seen.insert(ZIMMeshFrame::GetKey(from, to)).second) continue;
      repeated.insert({ZIMMeshFrame::GetKey(from, to), ZIMMeshFrame::GetKey(to, from)});
    }
  }
  return repeated;
}

bool ZIMFaceMesher::RefineOnce() {
  const std::unordered_set<std::uint64_t> repeated = FindRepeatedSides();
  std::vector<std::pair<double, Side>> faulty;
  for (const Side& side : _Triangulation->GetInnerSides()) {
    const int from = _Sites[side[0]].node, to = _Sites[side[1]].node;
    const std::uint64_t key = ZIMMeshFrame::GetKey(side[0], side[1]);
    const bool isRepeated = repeated.contains(ZIMMeshFrame::GetKey(from, to));
    if (!isRepeated && _GoodSides.contains(key)) continue;
    if (isRepeated || !FollowsSurface(side) || _Frame.AreJoined(from, to)) {
      faulty.emplace_back(GetPlaneLength(side), side);
    } else {
      _GoodSides.insert(key);
    }
  }
  // Splitting the longest first flips most of the others away.
  std::sort(faulty.rbegin(), faulty.rend());
  const std::size_t nbSites = _Sites.size();
  for (const auto& [length, side] : faulty) {
    if (!_Triangulation->SplitSide(side)) continue;
    const ZIMSurParam middle(0.5, 0.5, _Sites[side[0]].place, _Sites[side[1]].place);
    _Sites.push_back({middle, _Frame.AddNode(_Surface->EvalPoint(middle))});
  }
  return _Sites.size() > nbSites;
}

std::vector<ZIMMesh::Triangle> ZIMFaceMesher::Finish() {
  const int nbBorderPoints = static_cast<int>(_Sites.size());
  for (int round = 0; round < kMaxRefinements; ++round) {
    if (!RefineOnce()) break;
  }
  for (const auto& [from, to] : _Triangulation->GetInnerSides()) {
    if (std::max(from, to) < nbBorderPoints) _Frame.Join(_Sites[from].node, _Sites[to].node);
  }
  return GetNodeTriangles();
}
