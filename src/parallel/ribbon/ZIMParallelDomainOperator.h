#pragma once

#include <vector>

#include "math/ZIMMathPoint.h"
#include "topology/ZIMTopOperator.h"

/// One extremity of a wire of a body: its vertex, the wire's index among the body's domains (from 1), and which end it
/// is.
class ZIMParallelDomainRecord {
 public:
  static constexpr int kStart = 0;
  static constexpr int kEnd = 1;

  ZIMParallelDomainRecord() = default;
  ZIMParallelDomainRecord(ZIMVertex* iVertex, int iWire, int iExtremity)
      : _Vertex(iVertex), _Wire(iWire), _Extremity(iExtremity) {}

  void Set(ZIMVertex* iVertex, int iWire, int iExtremity) { *this = {iVertex, iWire, iExtremity}; }
  void Clear() { _Vertex = nullptr; }
  void GetObject(ZIMVertex*& oVertex) const { oVertex = _Vertex; }
  void GetFirstIndex(int& oWire) const { oWire = _Wire; }
  void GetSecondIndex(int& oExtremity) const { oExtremity = _Extremity; }
  ZIMVertex* GetVertex() const { return _Vertex; }
  int GetWire() const { return _Wire; }
  int GetExtremity() const { return _Extremity; }

 private:
  ZIMVertex* _Vertex = nullptr;
  int _Wire = 0;
  int _Extremity = kStart;
};

/// Finds the free extremities of the wires of a body: the ends that meet no end of the other kind, of another wire or
/// of the same one, within the factory's resolution. The body is only read.
class ZIMParallelDomainOperator : public ZIMTopOperator {
 public:
  ZIMParallelDomainOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody);
  ~ZIMParallelDomainOperator() override;

  /// The free extremities in the order of the distance of their points from the origin; their number is added to
  /// ioCount. Without factory, reported, nothing.
  std::vector<ZIMParallelDomainRecord> Run(int& ioCount);

 private:
  void CollectEnds();
  void SortEnds();

  ZIMBody* _Body = nullptr;
  std::vector<ZIMParallelDomainRecord> _Ends;
  bool _Sorted = false;
  std::vector<ZIMMathPoint> _Points;
  /// The points' distances from the origin, ascending.
  std::vector<double> _Norms;
};
