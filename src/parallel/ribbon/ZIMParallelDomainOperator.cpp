/*
 * Sweeps the wire ends of a body, sorted by their distance from the origin, to pick out those that
 * no end of the other kind touches. Run gathers the ends, sorts them together with their points
 * and norms, then compares neighbours. Ends once gathered are kept, so a later Run answers from
 * them without reading the wires again.
 */
#include "parallel/ribbon/ZIMParallelDomainOperator.h"

#include <algorithm>
#include <numeric>

#include "base/faults.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"

ZIMParallelDomainOperator::ZIMParallelDomainOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody)
    : ZIMTopOperator(iFactory, iData), _Body(iBody) {}

ZIMParallelDomainOperator::~ZIMParallelDomainOperator() = default;

void ZIMParallelDomainOperator::CollectEnds() {
  if (!_Body || !_Ends.empty()) return;
  const int count = _Body->GetNbDomains();
  _Ends.reserve(2 * static_cast<std::size_t>(count));
  for (int index = 1; index <= count; ++index) {
    auto* wire = ZIMCast<ZIMWire>(_Body->GetDomain(index));
    if (!wire || wire->GetNbCells() == 0) continue;
    if (ZIMVertex* start = wire->GetVertex(0)) _Ends.emplace_back(start, index, ZIMParallelDomainRecord::kStart);
    if (ZIMVertex* end = wire->GetVertex(wire->GetNbCells()))
      _Ends.emplace_back(end, index, ZIMParallelDomainRecord::kEnd);
  }
}

void ZIMParallelDomainOperator::SortEnds() {
  if (_Sorted) return;
  std::vector<ZIMMathPoint> points;
  std::vector<double> norms;
  for (const ZIMParallelDomainRecord& end : _Ends) {
    points.push_back(end.GetVertex()->GetMathPoint());
    norms.push_back((points.back() - ZIMMathPoint()).Norm());
  }
  // Indices are sorted instead of the records, so that ends, points and norms can be laid out in
  // one order; Run relies on place i meaning the same end in all three lists.
  std::vector<std::size_t> order(_Ends.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::sort(order, [&](std::size_t iA, std::size_t iB) { return norms[iA] < norms[iB]; });

  std::vector<ZIMParallelDomainRecord> ends;
  for (const std::size_t index : order) {
    ends.push_back(_Ends[index]);
    _Points.push_back(points[index]);
    _Norms.push_back(norms[index]);
  }
  _Ends = std::move(ends);
  _Sorted = true;
}

std::vector<ZIMParallelDomainRecord> ZIMParallelDomainOperator::Run(int& ioCount) {
  ZIM_RETURN_IF_NULL(_Factory, {});
  const double resolution = ZIMGetTolerance(_Factory).GetResolution();
  CollectEnds();
  SortEnds();

  // Two points nearer than the resolution have norms nearer than it, so each end need only be compared with the
  // following ends whose norm is within the resolution of its own.
  std::vector<int> counters(_Ends.size(), 1);
  for (std::size_t i = 0; i < _Ends.size(); ++i) {
    for (std::size_t j = i + 1; j < _Ends.size() && _Norms[j] - _Norms[i] < resolution; ++j) {
      if (_Points[i].DistanceTo(_Points[j]) >= resolution) continue;
      // Two starts, or two ends, at one point do not use each other up. Where one wire ends and
      // two others start, the counters become -1, 0 and 0, so none of the three is free; two
      // starts alone there both keep 1.
      if (_Ends[i].GetExtremity() == _Ends[j].GetExtremity()) continue;
      --counters[i];
      --counters[j];
    }
  }

  std::vector<ZIMParallelDomainRecord> free;
  for (std::size_t i = 0; i < _Ends.size(); ++i) {
    if (counters[i] == 1) free.push_back(_Ends[i]);
  }
  ioCount += static_cast<int>(free.size());
  return free;
}
