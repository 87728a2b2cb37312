#pragma once

#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

/// A healer that closes gaps by deforming surfaces. None is included: an application supplies its own, and registers
/// a `ZIMBaseHealingCreator` under the two names below (`ZIMRegisterFunction`).
class ZIMBaseHealing {
 public:
  virtual ~ZIMBaseHealing() = default;

  virtual void SetBodyToHeal(ZIMBody* iBody) = 0;
  /// 1 asks for tangency across the whole body.
  virtual void SetGlobalMode(short iMode) = 0;

  virtual void SetMaxG0Tolerance(double iLength) = 0;
  virtual void SetMaxG1Tolerance(double iDegrees) = 0;
  virtual void SetG1Tolerance(double iDegrees) = 0;
  virtual void SetSharpnessTolerance(double iDegrees) = 0;

  /// iDeclared is 1 for an edge that the caller named, 0 for one that the topological healing left open.
  virtual void AddG1ScarEdge(ZIMEdge* iEdge, short iDeclared) = 0;
  /// Whether the face's surface may be deformed, and whether it may become one of another type.
  virtual void SetFace(ZIMFace* iFace, bool iGeometryFree, bool iTypeFree) = 0;
  virtual void KeepEdgeSharpness(ZIMEdge* iEdge, short iDeclared) = 0;
  virtual int SetAdjustPCurve(short iMode) = 0;

  /// Failures are raised.
  virtual void Run() = 0;
  /// A new body, the caller's, which survives the removal of the body to heal.
  virtual ZIMBody* GetResult() = 0;
  virtual int GetMaxDeformationOnEdge(ZIMEdge* iEdge, double& oDeformation) = 0;
};

/// Makes a base healing with `new`. The body may be null.
using ZIMBaseHealingCreator = ZIMBaseHealing*(ZIMGeoFactory*, const ZIMTopData&, ZIMBody*);

inline constexpr const char* kBaseHealingLibrary = "ZIMSurfacicTopoOperators";
inline constexpr const char* kBaseHealingCreator = "ZIMCreateBaseHealing";
