#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "geoops/connect/ZIMMappedLaw.h"
#include "geoops/connect/ZIMSectionSystem.h"

/// A ball on two inputs whose centre C lies in the normal plane of a guide curve G at its parameter w:
/// (C - G(w)) . G'(w) = 0. The guide is the third input, a curve without bumpers, so that w is a parameter of the
/// connect point like that of an edge; its limits bound the pieces as those of any input do.
///
/// The value of the law at w is law(mapping(w)), with no mapping meaning the identity. In radius mode it is the radius
/// R of the ball; in chord mode R is free, the unknown after the centre, and the value is the distance between the
/// contacts. At each contact the equations are those of the rolling ball. The section is the ball's arc, or the conic
/// of that parameter, as for the constant ball.
///
/// The system holds a reference on the guide, the law and the mapping while it lives.
class ZIMGuidedBallSystem final : public ZIMSectionSystem {
 public:
  enum class Mode { kRadius, kChord };

  /// iInputs: the two contacts, then the guide.
  ZIMGuidedBallSystem(std::vector<ZIMConnectInput> iInputs, Mode iMode, const ZIMLaw* iLaw, const ZIMLaw* iMapping,
                      std::optional<double> iConicParameter = std::nullopt);
  ~ZIMGuidedBallSystem() override;

  int GetNbUnknowns() const override { return GetNbParams() + (_Mode == Mode::kChord ? 4 : 3); }
  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override;

  double GetRadius(const ZIMMarchVector& iUnknowns) const;

  ZIMCrossSection GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const override;
  ZIMMarchVector Complete(const ZIMConnectPoint& iPoint) const override;
  void CompleteUnknowns(ZIMMarchVector& ioUnknowns) const override;
  bool HasFixedRadius() const override { return false; }
  std::vector<ZIMMathPoint> GuessCenters(int iInput, const ZIMSurParam& iParam) const override;

 private:
  /// Where R stands for the equations: its value, the unknown that moves it, and its rate along that unknown.
  struct RadiusTerm {
    double value = 0;
    int unknown = 0;
    double rate = 0;
  };

  const ZIMConnectInput& GetGuide() const { return GetInput(2); }
  int GetGuideUnknown() const { return GetGuide().GetFirstUnknown(); }
  int GetRadiusIndex() const { return GetNbParams() + 3; }
  bool EvaluateOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, const RadiusTerm& iRadius,
                         int iRow, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const;
  bool EvaluateOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, const RadiusTerm& iRadius, int iRow,
                      ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const;
  bool EvaluateLawChord(const ZIMMarchVector& iPoint, int iRow, ZIMMarchVector& oValues,
                        ZIMMarchMatrix& oJacobian) const;
  bool EvaluatePlane(const ZIMMarchVector& iPoint, int iRow, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const;
  /// A radius that suits the contacts when the law gives a chord.
  double GuessRadius(const ZIMMarchVector& iUnknowns) const;
  /// The centre that the contacts on the surfaces give for that radius; the middle of the contacts without surface.
  ZIMMathPoint GuessCenter(const ZIMMarchVector& iUnknowns, double iRadius) const;

  Mode _Mode;
  /// Read at the guide's parameter: the value and its derivative along the guide.
  ZIMMappedLaw _Law;
  std::optional<double> _ConicParameter;
};
