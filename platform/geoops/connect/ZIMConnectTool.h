#pragma once

#include <memory>
#include <vector>

class ZIMConnectInput;
class ZIMConstantFilletTool;
class ZIMSectionSystem;

enum class ZIMConnectToolType {
  kConstantFillet = 1,
  kVariableFillet = 2,
  kParallel = 12,
  kSweepCircle = 14,
  kChordalFillet = 23,
  kVariableSweepCircle = 24,
  kVariableChordalFillet = 25,
  kTritangent = 27,
  kVariableCircleFillet = 102,
  kEuclidianCorner = 103
};

/// Throws ZIMGeometricObjectsInternalError unless the conic parameter of a section lies strictly between 0, where the
/// section would be the chord, and 1, where it would be the corner of the tangents.
void CheckConicParameter(double iParameter);

/// A section law: what the cross-section of a connect is. Laws are copyable values, and one serves many connects.
/// A new law needs no more than its equations: seeding, marching, cutting and fitting are the connect's.
class ZIMConnectTool {
 public:
  virtual ~ZIMConnectTool() = default;

  virtual ZIMConnectToolType GetType() const = 0;
  virtual std::unique_ptr<ZIMConnectTool> Clone() const = 0;
  /// The law as a ball of fixed radius, the chordal one included, or null: what a dynamic_cast answers.
  virtual const ZIMConstantFilletTool* GetAsConstantFilletTool() const { return nullptr; }

  /// The equations of this law between the inputs, which depend on nothing in this object; null when it does not fit
  /// them.
  virtual std::unique_ptr<ZIMSectionSystem> CreateSystem(std::vector<ZIMConnectInput> iInputs) const = 0;

 protected:
  ZIMConnectTool() = default;
  ZIMConnectTool(const ZIMConnectTool&) = default;
  ZIMConnectTool& operator=(const ZIMConnectTool&) = default;
};
