/*
 * Keeps one set of nodes and edge polylines for a whole mesh, so that faces meeting along an edge
 * use the same nodes there. An edge is halved recursively until its pieces test flat or a depth
 * limit stops it, and the polyline is kept by edge. Split refines it in place, so GetStations must
 * have built it before.
 */
#include "topology/mesh/ZIMMeshFrame.h"

#include <cmath>

#include "geometry/ZIMEdgeCurve.h"
#include "math/ZIMTolerance.h"
#include "math/segment_geometry.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

constexpr int kMaxDepth = 16;

}  // namespace

int ZIMMeshFrame::AddNode(const ZIMMathPoint& iPoint) {
  _Points.push_back(iPoint);
  return static_cast<int>(_Points.size()) - 1;
}

int ZIMMeshFrame::GetNode(const ZIMVertex* iVertex) {
  if (!iVertex) ThrowBadTopology();
  if (const auto known = _VertexNodes.find(iVertex); known != _VertexNodes.end()) return known->second;
  const int node = AddNode(iVertex->GetMathPoint());
  return _VertexNodes[iVertex] = node;
}

// An arc that turns by an angle sags by an eighth of that angle times its length.
bool ZIMMeshFrame::IsFlat(const ZIMCurve* iCurve, double iFrom, double iTo, double iSag) const {
  const ZIMMathPoint start = iCurve->EvalPoint(iFrom), end = iCurve->EvalPoint(iTo);
  // With a chord of 8 and an angle of 0.5, this gives 8 * 0.5 / 8 = 0.5, which applies unless iSag
  // is smaller.
  const double byAngle = start.DistanceTo(end) * _Options.angle / 8;
  const double limit = std::min(iSag, std::max(byAngle, ZIMGetDefaultTolerance().GetLengthEpsilon()));
  // The points at 0.2 and 0.8 catch an S-shaped piece whose middle lies on its chord.
  for (const double ratio : {0.5, 0.2, 0.8}) {
    if (DistanceToSegment(iCurve->EvalPoint(std::lerp(iFrom, iTo, ratio)), start, end) > limit) return false;
  }
  return true;
}

void ZIMMeshFrame::AddInnerStations(const ZIMCurve* iCurve, double iFrom, double iTo, int iDepth,
                                    std::vector<Station>& ioStations) {
  // Only a straight edge is one segment, since several curved ones may join the same two vertices.
  const double sag = iDepth == 0 ? ZIMGetDefaultTolerance().GetLengthEpsilon() : _Options.sag;
  if (iDepth == kMaxDepth || IsFlat(iCurve, iFrom, iTo, sag)) return;
  const double middle = (iFrom + iTo) / 2;
  AddInnerStations(iCurve, iFrom, middle, iDepth + 1, ioStations);
  // Adding the middle between the two recursive calls keeps the stations in order along the edge.
  ioStations.push_back({middle, AddNode(iCurve->EvalPoint(middle))});
  AddInnerStations(iCurve, middle, iTo, iDepth + 1, ioStations);
}

const std::vector<ZIMMeshFrame::Station>& ZIMMeshFrame::GetStations(const ZIMEdge* iEdge) {
  if (const auto known = _Stations.find(iEdge); known != _Stations.end()) return known->second;
  ZIMCrvParam start, end;
  if (!iEdge->GetCurve() || !iEdge->GetParams(start, end)) ThrowBadTopology();
  std::vector<Station> stations{{start.GetValue(), GetNode(iEdge->GetStartVertex())}};
  AddInnerStations(iEdge->GetCurve(), start.GetValue(), end.GetValue(), 0, stations);
  stations.push_back({end.GetValue(), GetNode(iEdge->GetEndVertex())});
  for (std::size_t index = 1; index < stations.size(); ++index) Join(stations[index - 1].node, stations[index].node);
  return _Stations[iEdge] = std::move(stations);
}

void ZIMMeshFrame::Split(const Segment& iSegment) {
  std::vector<Station>& stations = _Stations.at(iSegment.edge);
  // Two faces may ask for the same segment, in either direction. Once {0, 1} is halved at 0.5, the
  // stations 0 and 1 are no longer neighbours, so a later request for {1, 0} finds nothing.
  const auto first = std::adjacent_find(stations.begin(), stations.end(), [&](const Station& iA, const Station& iB) {
    return std::minmax(iA.value, iB.value) == std::minmax(iSegment.from, iSegment.to);
  });
  if (first == stations.end()) return;
  const double middle = (iSegment.from + iSegment.to) / 2;
  const int node = AddNode(iSegment.edge->GetCurve()->EvalPoint(middle));
  // Both joins read the neighbours before the insertion, which invalidates the iterator.
  Join(first[0].node, node);
  Join(first[1].node, node);
  stations.insert(first + 1, {middle, node});
}
