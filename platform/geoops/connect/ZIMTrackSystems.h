#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geometry/ZIMCurve.h"
#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/connect/ZIMSectionSystem.h"

class ZIMParallelConnectTool;

/// What the laws that give tracks only have in common. The first input is the guide (a curve or a point), the second
/// a surface; the unknowns are the connect point, then the guide point C, which the equations tie to the guide. The
/// section is the segment from C to the point Q of the surface, and its "centre" is C, so that the marcher measures
/// the guide's motion as it measures a ball's.
class ZIMTrackSystem : public ZIMSectionSystem {
 public:
  explicit ZIMTrackSystem(std::vector<ZIMConnectInput> iInputs) : ZIMSectionSystem(std::move(iInputs)) {}

  int GetNbUnknowns() const override { return GetNbParams() + 3; }
  const ZIMTrackSystem* GetAsTrackSystem() const override { return this; }

  const ZIMConnectInput& GetGuide() const { return GetInput(0); }
  const ZIMConnectInput& GetSupport() const { return GetInput(1); }
  /// The unit normal of the surface at Q, on the side of the orientation given to the connect.
  std::optional<ZIMMathVector> GetSupportNormal(const ZIMMarchVector& iUnknowns) const;

  ZIMCrossSection GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const override;
  /// The guide point: where the section touches the guide, or any point of the surface.
  std::vector<ZIMMathPoint> GuessCenters(int iInput, const ZIMSurParam& iParam) const override;
  /// Sections do not turn over as a ball's do.
  std::optional<ZIMConnectTwistKind> FindTwist(const ZIMCrossSection&) const override { return std::nullopt; }

  /// The solution is on the side that the law asks for.
  virtual bool IsOnSide(const ZIMMarchVector& iUnknowns) const = 0;

  /// Where the support is a plane and the guide stays the same under a motion that keeps the plane: one solution of
  /// each branch, which the motion carries along. Nothing where there is no such closed form.
  struct ClosedForm {
    ZIMConnectMotion motion;
    std::vector<ZIMMarchVector> solutions;
  };
  virtual std::optional<ClosedForm> FindClosedForm(const ZIMConnectDomain& iDomain) const = 0;

 protected:
  /// Writes the rows that tie C to the guide point, from row 0, and answers that point.
  ZIMMathPoint EvaluateGuide(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian,
                             ZIMCrvEvalLocal* oLocal) const;
};

/// The parallel: Q in the normal plane of the guide at w, at the distance |d(w)| from G(w), on the law's side.
class ZIMParallelSystem final : public ZIMTrackSystem {
 public:
  /// The law is copied, and refers to what it referred to; the system holds a reference on the laws.
  ZIMParallelSystem(std::vector<ZIMConnectInput> iInputs, const ZIMParallelConnectTool& iLaw);
  ~ZIMParallelSystem() override;

  const ZIMParallelSystem* GetAsParallelSystem() const override { return this; }

  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override;
  ZIMMarchVector Complete(const ZIMConnectPoint& iPoint) const override;
  bool HasFixedRadius() const override { return false; }
  /// Along the guide, in the sense given to the connect.
  double GetAdvance(const ZIMMarchVector& iPoint, const ZIMMarchVector& iRate) const override;
  double GetAdvance(const ZIMMarchVector& iPoint, const ZIMMarchVector& iRate, const ZIMCrossSection&) const override {
    return GetAdvance(iPoint, iRate);
  }
  /// The motion of Q against that of G; nothing when the law does not look at twists.
  std::optional<double> GetCuspMeasure(const ZIMMarchVector& iPoint, const ZIMMarchVector& iRate) const override;
  std::optional<std::vector<ZIMMarchVector>> GuessSeeds(const ZIMConnectDomain& iDomain) const override;
  bool IsOnSide(const ZIMMarchVector& iUnknowns) const override;
  /// At a constant distance from a line parallel to the plane, or from a circle in a plane parallel to it.
  std::optional<ClosedForm> FindClosedForm(const ZIMConnectDomain& iDomain) const override;

  /// A twisted piece makes the connect throw.
  bool ThrowsOnTwist() const;
  /// The signed distance at a parameter of the guide, and its derivative.
  double EvalDistance(double iGuideParam, double* oDerivative = nullptr) const;

 private:
  /// The normal of the origin support at the guide point, times its orientation; nothing without one.
  std::optional<ZIMMathVector> GetOriginNormal(const ZIMMarchVector& iUnknowns) const;
  /// The last two rows for a law that is 0 everywhere: the foot of the guide point on the surface.
  bool EvaluateFoot(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const;

  std::unique_ptr<ZIMParallelConnectTool> _Law;
  bool _IsZero = false;
};

/// The corner: Q on the sphere of the radius about the point, running about the surface's normal in the sense of the
/// side.
class ZIMCornerSystem final : public ZIMTrackSystem {
 public:
  ZIMCornerSystem(std::vector<ZIMConnectInput> iInputs, short iSide, double iRadius);

  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override;
  ZIMMarchVector Complete(const ZIMConnectPoint& iPoint) const override;
  double GetAdvance(const ZIMMarchVector& iPoint, const ZIMMarchVector& iRate) const override;
  double GetAdvance(const ZIMMarchVector& iPoint, const ZIMMarchVector& iRate, const ZIMCrossSection&) const override {
    return GetAdvance(iPoint, iRate);
  }
  std::optional<std::vector<ZIMMarchVector>> GuessSeeds(const ZIMConnectDomain& iDomain) const override;
  bool IsOnSide(const ZIMMarchVector&) const override { return true; }
  /// The sphere meets a plane in a circle about the foot of its centre.
  std::optional<ClosedForm> FindClosedForm(const ZIMConnectDomain& iDomain) const override;

 private:
  short _Side;
  double _Radius;
};
