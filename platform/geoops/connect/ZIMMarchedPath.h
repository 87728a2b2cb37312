#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/marching/ZIMCurveTracer.h"

/// A branch as cubic spans through exact solutions. They are so close that the tracks, and the surface through the
/// sections at the knots, are within the connect's accuracy.
class ZIMMarchedPath final : public ZIMConnectPath {
 public:
  /// Adds solutions between the two or more of iSkeleton, which iTracer found. Raises when they cannot be found.
  ZIMMarchedPath(std::shared_ptr<const ZIMSectionSystem> iSystem, const std::optional<ZIMConnectMotion>& iMotion,
                 const ZIMCurveTracer& iTracer, const std::vector<ZIMMarchNode>& iSkeleton,
                 const std::array<End, 2>& iEnds);

  bool IsUniform() const override { return false; }
  double GetMaxGap() const override { return _MaxGap; }
  ZIMConnectNode Eval(double iParam) const override;
  Knots GetKnots(const ZIMMathInterval& iRange) const override;
  ZIMPCurve* CreateTrack(ZIMGeoFactory* iFactory, const ZIMConnectInput& iInput,
                         const ZIMMathInterval& iRange) const override;

 private:
  struct Station;

  Station CreateStation(const ZIMMarchNode& iNode) const;
  void AppendSpan(const ZIMCurveTracer& iTracer, const Station& iFrom, const Station& iTo, bool iIsSingular);
  /// How far the span is from the solutions, measured at its middle; oMiddle is the solution found there.
  std::optional<double> MeasureSpan(const ZIMCurveTracer& iTracer, const Station& iFrom, const Station& iTo,
                                    double iLength, std::optional<ZIMMarchNode>& oMiddle) const;
  ZIMConnectNode Interpolate(double iParam) const;
  ZIMConnectNode EvalBeyond(const ZIMConnectNode& iEnd, double iParam) const;

  std::vector<ZIMConnectNode> _Nodes;
  double _MaxGap = 0;
  /// The node that ended the span of the last interpolation: the pieces ask along the path, mostly in order.
  mutable std::size_t _LastTo = 1;
};
