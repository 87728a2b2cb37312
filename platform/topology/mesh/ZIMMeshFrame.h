#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "math/ZIMMathPoint.h"
#include "topology/ZIMMesh.h"

/// What the faces of a mesh share: the points, which are called nodes here, and the polylines of the edges.
class ZIMMeshFrame {
 public:
  /// A node of an edge, with its parameter on the edge's curve.
  struct Station {
    double value;
    int node;
  };

  /// A segment of an edge's polyline, by its parameters.
  struct Segment {
    const ZIMEdge* edge = nullptr;
    double from = 0;
    double to = 0;
  };

  /// The options' sag is positive.
  explicit ZIMMeshFrame(const ZIMMeshOptions& iOptions) : _Options(iOptions) {}

  const ZIMMeshOptions& GetOptions() const { return _Options; }
  const std::vector<ZIMMathPoint>& GetPoints() const { return _Points; }
  int AddNode(const ZIMMathPoint& iPoint);
  int GetNode(const ZIMVertex* iVertex);

  /// From the edge's start to its end; made at the first request.
  const std::vector<Station>& GetStations(const ZIMEdge* iEdge);
  /// Halves the segment, unless that has been done.
  void Split(const Segment& iSegment);

  /// One number for the way from a node to another.
  static std::uint64_t GetKey(int iFrom, int iTo) { return static_cast<std::uint64_t>(iFrom) << 32 | iTo; }
  /// The pairs of nodes that an edge or a finished face has joined. No other face may join them too.
  void Join(int iA, int iB) { _Joined.insert(GetKey(std::min(iA, iB), std::max(iA, iB))); }
  bool AreJoined(int iA, int iB) const { return _Joined.contains(GetKey(std::min(iA, iB), std::max(iA, iB))); }

 private:
  bool IsFlat(const ZIMCurve* iCurve, double iFrom, double iTo, double iSag) const;
  void AddInnerStations(const ZIMCurve* iCurve, double iFrom, double iTo, int iDepth, std::vector<Station>& ioStations);

  ZIMMeshOptions _Options;
  std::vector<ZIMMathPoint> _Points;
  std::unordered_map<const ZIMVertex*, int> _VertexNodes;
  std::unordered_map<const ZIMEdge*, std::vector<Station>> _Stations;
  std::unordered_set<std::uint64_t> _Joined;
};
