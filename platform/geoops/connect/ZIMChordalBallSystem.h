#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "geoops/connect/ZIMSectionSystem.h"

/// A ball of free radius R and centre C on two inputs, whose contacts P0 and P1 lie the chord c apart. The contacts
/// obey the equations of the rolling ball, and |P1 - P0| = c closes the system. R is the unknown after the centre.
///
/// Where the normals at the contacts make the angle t, R = c / (2 sin(t / 2)): between two planes R is constant and
/// the section is carried along a line, elsewhere it varies. The conic parameter is that of the rolling ball.
class ZIMChordalBallSystem final : public ZIMSectionSystem {
 public:
  ZIMChordalBallSystem(std::vector<ZIMConnectInput> iInputs, double iChord,
                       std::optional<double> iConicParameter = std::nullopt);

  int GetNbUnknowns() const override { return GetNbParams() + 4; }
  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override;

  double GetRadius(const ZIMMarchVector& iUnknowns) const { return iUnknowns[GetRadiusIndex()]; }

  ZIMCrossSection GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const override;
  ZIMMarchVector Complete(const ZIMConnectPoint& iPoint) const override;
  void CompleteUnknowns(ZIMMarchVector& ioUnknowns) const override;
  bool HasFixedRadius() const override { return false; }
  std::vector<ZIMMathPoint> GuessCenters(int iInput, const ZIMSurParam& iParam) const override;
  std::optional<ZIMProfileSections> SolveProfiles(const ZIMInputProfile& iFirst,
                                                  const ZIMInputProfile& iSecond) const override;

 private:
  int GetRadiusIndex() const { return GetNbParams() + 3; }
  bool EvaluateOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, int iRow, ZIMMarchVector& oValues,
                         ZIMMarchMatrix& oJacobian) const;
  bool EvaluateOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, int iRow, ZIMMarchVector& oValues,
                      ZIMMarchMatrix& oJacobian) const;
  /// The ball that best fits the contacts of a connect point: its radius, and its centre.
  std::optional<std::pair<double, ZIMMathPoint>> FitBall(const ZIMMarchVector& iUnknowns) const;

  double _Chord;
  std::optional<double> _ConicParameter;
};
