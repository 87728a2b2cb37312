#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "geoops/connect/ZIMMappedLaw.h"
#include "geoops/connect/ZIMSectionSystem.h"

/// A circle of centre C in the normal plane of a spine S at its parameter t, (C - S(t)) . S'(t) = 0, tangent there to
/// the curves that the plane cuts out of both inputs: on a surface, C = P + R m with m the unit normal of that curve in
/// the plane, towards the ball's side; on an edge, P lies in the plane and |C - P| = R. The radius R is
/// law(mapping(w)), read where the guide G crosses the plane: (G(w) - S(t)) . S'(t) = 0.
///
/// The inputs are the two contacts, the spine and the guide, whose parameters t and w follow those of the contacts in
/// the connect point. The system holds a reference on the law and the mapping while it lives.
class ZIMSpineCircleSystem final : public ZIMSectionSystem {
 public:
  ZIMSpineCircleSystem(std::vector<ZIMConnectInput> iInputs, const ZIMLaw* iLaw, const ZIMLaw* iMapping,
                       std::optional<double> iConicParameter = std::nullopt);
  ~ZIMSpineCircleSystem() override;

  int GetNbUnknowns() const override { return GetNbParams() + 3; }
  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override;

  ZIMCrossSection GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const override;
  ZIMMarchVector Complete(const ZIMConnectPoint& iPoint) const override;
  void CompleteUnknowns(ZIMMarchVector& ioUnknowns) const override;
  bool HasFixedRadius() const override { return false; }
  std::vector<ZIMMathPoint> GuessCenters(int iInput, const ZIMSurParam& iParam) const override;

 private:
  /// The spine's point, unit tangent and the tangent's rate along t, and its speed.
  struct Frame {
    ZIMMathPoint point;
    ZIMMathVector tangent, turn;
    double speed = 0;
  };

  const ZIMConnectInput& GetSpine() const { return GetInput(2); }
  const ZIMConnectInput& GetGuide() const { return GetInput(3); }
  std::optional<Frame> EvalFrame(double iSpineParam) const;
  bool EvaluateOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, const Frame& iFrame, int iRow,
                         ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const;
  bool EvaluateOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, const Frame& iFrame, int iRow,
                      ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const;
  /// Fills t from the middle of the contacts or the centre, and w from the spine's point.
  void PlaceParams(const ZIMMathPoint& iNear, ZIMMarchVector& ioUnknowns) const;
  /// The unit normal in the spine's plane of the curve that the plane cuts out of a surface, on the ball's side.
  std::optional<ZIMMathVector> InPlaneNormal(const ZIMConnectInput& iInput, const ZIMSurParam& iParam,
                                             const ZIMMathVector& iTangent) const;

  /// Read at the guide's parameter: the value and its derivative along the guide.
  ZIMMappedLaw _Law;
  std::optional<double> _ConicParameter;
};
