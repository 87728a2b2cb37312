#pragma once

#include <memory>
#include <vector>

#include "geoops/connect/ZIMConnectTool.h"

/// What the two values of a chamfer are. E is the point common to both tangent planes and the section's plane, which
/// is normal to n0 x n1.
enum class ZIMChamferLawType {
  /// The distances from E to the contacts P0 and P1.
  kTwoDistances = 3,
  /// The distance from E to P0, and the angle in degrees between the section and tangent plane 0.
  kDistanceAngle = 4
};

/// A straight section between two surfaces, placed by two values.
class ZIMChamferTool : public ZIMConnectTool {
 public:
  ZIMChamferTool(double iValue1, double iValue2, ZIMChamferLawType iType)
      : _Value1(iValue1), _Value2(iValue2), _Type(iType) {}

  /// A type from 100 on, which no caller tests.
  ZIMConnectToolType GetType() const override;
  std::unique_ptr<ZIMConnectTool> Clone() const override;
  std::unique_ptr<ZIMSectionSystem> CreateSystem(std::vector<ZIMConnectInput> iInputs) const override;

 private:
  double _Value1;
  double _Value2;
  ZIMChamferLawType _Type;
};
