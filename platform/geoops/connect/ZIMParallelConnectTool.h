#pragma once

#include <memory>
#include <vector>

#include "geoops/connect/ZIMConnectTool.h"

class ZIMBody;
class ZIMDistanceTool;
class ZIMEdge;
class ZIMFace;
class ZIMLaw;
class ZIMShell;
class ZIMSoftwareConfiguration;
class ZIMSurface;
class ZIMWire;

/// What a connect does where a parallel runs against its guide.
enum class ZIMParallelTwistCheck {
  kNone = 0,     ///< Twisted stretches are kept as they are, unflagged.
  kThrow = 1,    ///< A twisted stretch throws ZIMGeometricObjectsInternalError.
  kCut = 2,      ///< The branches are cut at the cusps, and the twisted pieces flagged.
  kPrecise = 3,  ///< The same: the cusps are converged to the connect's accuracy in both modes.
};

/// The section law of a parallel: on the connect of a guide curve and a surface, the point Q of the surface lies in
/// the guide's normal plane at w, at the distance |d(w)| in space from the guide point G(w), on the side asked for.
/// d(w) = law(mapping(w)), a null mapping being the identity; a law that is 0 gives the guide's own point, and a
/// negative value changes the side.
///
/// The side is taken for the guide curve's own direction (times the sense given to the connect): +1 is the left about
/// the normal of the origin support at G. The origin is the face on the parallel's side, so a point that lies
/// straight along that normal (on a face meeting the origin along the guide) is on neither side, and is not kept.
/// Without an origin support, the distance tool's ValidateInitSide decides, and without that either, the normal of
/// the surface at Q times the orientation given to the connect.
///
/// The law refers to its curves, laws, distance tool and attributes without owning any of them.
class ZIMParallelConnectTool : public ZIMConnectTool {
 public:
  /// The law and the side of the distance tool.
  ZIMParallelConnectTool(ZIMSoftwareConfiguration* iConfig, ZIMDistanceTool* iDistanceTool, ZIMLaw* iMapping);
  /// A side of +1 or -1 and a distance law. iIsExactLaw tells that the law is not an approximation of another, so
  /// that it also serves as the non-approximated law.
  ZIMParallelConnectTool(ZIMSoftwareConfiguration* iConfig, short iSide, ZIMLaw* iDistance, ZIMLaw* iMapping,
                         bool iIsExactLaw);

  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }
  /// Null for a law made without one.
  ZIMDistanceTool* GetDistanceTool() const { return _DistanceTool; }

  // The distance

  /// The distance law d, in the approximated form that callers take ranges and values of.
  ZIMLaw* GetRadius() const { return _Distance; }
  ZIMLaw* GetMapping() const { return _Mapping; }
  /// The law that the connect evaluates, when it differs from the approximated one.
  void SetNonApproxLaw(ZIMLaw* iLaw) { _NonApproxLaw = iLaw; }
  /// The law that the connect evaluates: the non-approximated law when there is one, else the distance law.
  ZIMLaw* GetEvaluatedLaw() const;
  /// The distance tool's diagnostic of its approximation, kept for the caller.
  void SetApproxDiagnostic(int iDiagnostic) { _ApproxDiagnostic = iDiagnostic; }
  int GetApproxDiagnostic() const { return _ApproxDiagnostic; }
  /// The distance at a parameter of the guide, and its derivative along the guide.
  double EvalDistance(double iGuideParam, double* oDerivative = nullptr) const;

  // The side

  void SetSide(short iSide) { _Side = iSide; }
  short GetSide() const { return _Side; }
  /// The surface under the guide, and the orientation of its natural normal, about which the side is taken.
  void SetOriginCurveSupport(ZIMSurface* iSurface, short iOrientation);
  ZIMSurface* GetOriginCurveSupport() const { return _OriginSupport; }
  short GetOriginCurveOrientation() const { return _OriginOrientation; }

  // Cells: the caller's record of where the parallel runs; no computation of the tool depends on them

  void SetVariableAttribute(ZIMFace* iFace) { _VariableFace = iFace; }
  void SetAttributes(ZIMBody* iBody, ZIMShell* iShell, ZIMWire* iWire, ZIMEdge* iEdge);

  // Twist

  /// kThrow by default.
  void SetCheckTwist(ZIMParallelTwistCheck iMode) { _CheckTwist = iMode; }
  ZIMParallelTwistCheck GetCheckTwist() const { return _CheckTwist; }

  ZIMConnectToolType GetType() const override { return ZIMConnectToolType::kParallel; }
  std::unique_ptr<ZIMConnectTool> Clone() const override;
  /// Null unless the inputs are a curve then a surface, and the law has a distance.
  std::unique_ptr<ZIMSectionSystem> CreateSystem(std::vector<ZIMConnectInput> iInputs) const override;

 private:
  ZIMSoftwareConfiguration* _Config;
  ZIMDistanceTool* _DistanceTool = nullptr;
  ZIMLaw* _Distance = nullptr;
  ZIMLaw* _Mapping = nullptr;
  ZIMLaw* _NonApproxLaw = nullptr;
  int _ApproxDiagnostic = 0;
  short _Side = 1;
  ZIMSurface* _OriginSupport = nullptr;
  short _OriginOrientation = 1;
  ZIMFace* _VariableFace = nullptr;
  ZIMBody* _Body = nullptr;
  ZIMShell* _Shell = nullptr;
  ZIMWire* _Wire = nullptr;
  ZIMEdge* _Edge = nullptr;
  ZIMParallelTwistCheck _CheckTwist = ZIMParallelTwistCheck::kThrow;
};
