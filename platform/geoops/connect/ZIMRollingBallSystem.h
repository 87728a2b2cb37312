#pragma once

#include <optional>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "geoops/connect/ZIMSectionSystem.h"

/// A ball of radius R and centre C on two inputs. At a contact P on a surface, C = P + R n; on an edge, C - P has the
/// length R and is normal to the edge. With C among the unknowns the system stays regular where an offset surface has
/// a cusp, or shrinks to a curve.
///
/// The section is the ball's arc between the contacts or, with a conic parameter p in (0, 1), the conic with the same
/// ends and end tangents whose middle lies at the fraction p of the way from the middle of the chord to the corner
/// where the tangents meet. Where the tangents are parallel there is no such corner, and GetSection throws
/// ZIMGeometricObjectsInternalError.
class ZIMRollingBallSystem final : public ZIMSectionSystem {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRollingBallSystem);

  ZIMRollingBallSystem(std::vector<ZIMConnectInput> iInputs, double iRadius,
                       std::optional<double> iConicParameter = std::nullopt);

  double GetRadius() const { return _Radius; }
  const std::optional<double>& GetConicParameter() const { return _ConicParameter; }

  int GetNbUnknowns() const override { return GetNbParams() + 3; }
  const ZIMRollingBallSystem* GetAsRollingBallSystem() const override { return this; }
  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override;

  ZIMCrossSection GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const override;
  /// The inputs' own points and the centre, without the arc; with a conic parameter from the whole section, which may
  /// throw as GetSection does.
  ZIMSectionPlaces GetPlaces(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const override;
  ZIMMarchVector Complete(const ZIMConnectPoint& iPoint) const override;
  std::vector<ZIMMathPoint> GuessCenters(int iInput, const ZIMSurParam& iParam) const override;
  std::optional<ZIMProfileSections> SolveProfiles(const ZIMInputProfile& iFirst,
                                                  const ZIMInputProfile& iSecond) const override;

 private:
  bool EvaluateOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, int iRow, ZIMMarchVector& oValues,
                         ZIMMarchMatrix& oJacobian) const;
  bool EvaluateOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, int iRow, ZIMMarchVector& oValues,
                      ZIMMarchMatrix& oJacobian) const;
  ZIMMathPoint GetOffsetPoint(const ZIMConnectInput& iInput, const ZIMSurParam& iParam) const;
  ZIMMathPoint GuessCenterOnEdges(const ZIMMarchVector& iUnknowns) const;

  double _Radius;
  std::optional<double> _ConicParameter;
};
