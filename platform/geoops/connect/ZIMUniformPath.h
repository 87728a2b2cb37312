#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geoops/connect/ZIMConnectPath.h"

class ZIMAngleTable;
class ZIMConnectDomain;

/// One section carried along by a motion. Each parameter of each input is linear in the path's, except that under a
/// rotation the contact on a plane turns about a pivot.
class ZIMUniformPath final : public ZIMConnectPath {
 public:
  /// iSolution is the section at the parameter 0. The path runs along n1 x n0, and has no range yet.
  ZIMUniformPath(std::shared_ptr<const ZIMSectionSystem> iSystem, const ZIMConnectMotion& iMotion,
                 const ZIMMarchVector& iSolution);

  /// Appends its parts within a domain. They end at the seams.
  void Clip(const ZIMConnectDomain& iDomain, std::vector<std::shared_ptr<const ZIMConnectPath>>& ioParts) const;

  bool IsUniform() const override { return true; }
  double GetMaxGap() const override { return 0; }
  ZIMConnectNode Eval(double iParam) const override;
  ZIMMarchVector EvalPoint(double iParam) const override;
  Knots GetKnots(const ZIMMathInterval& iRange) const override { return {iRange.low, iRange.high}; }
  ZIMPCurve* CreateTrack(ZIMGeoFactory* iFactory, const ZIMConnectInput& iInput,
                         const ZIMMathInterval& iRange) const override;

 private:
  struct Pivot {
    ZIMSurParam center;
    /// From the centre to the contact at the parameter 0.
    ZIMMathVector2D arm;
    /// +1 when the normal of the plane is along the axis, else -1.
    int sense;
  };

  void SetSpeed(double iSpeed);
  /// Moves the unknowns from the parameter 0, where ioPoint holds them, to iParam and, if kWithRate, writes there the
  /// rates of the centre and of the contacts that turn about a pivot into ioRate, which holds the linear ones already.
  template <bool kWithRate>
  void Place(double iParam, ZIMMarchVector& ioPoint, ZIMMarchVector& ioRate) const;
  /// The parameters between which an input that turns about the axis is within its reach; nothing for another input.
  std::optional<ZIMMathInterval> GetTurn(int iInput, const ZIMConnectDomain& iDomain) const;
  /// The parts of a turn that nothing bounds, within the domain: one part over the whole turn is a loop.
  void AppendWholeTurn(const ZIMConnectDomain& iDomain,
                       std::vector<std::shared_ptr<const ZIMConnectPath>>& ioParts) const;
  /// The parts within the domain of the turns where both inputs are within their reach, between their seams.
  void AppendCommonTurns(const ZIMConnectDomain& iDomain, const ZIMMathInterval& iFirst, const ZIMMathInterval& iSecond,
                         std::vector<std::shared_ptr<const ZIMConnectPath>>& ioParts) const;
  /// A path mostly crosses the sides of the domain a few times.
  using Crossings = ZIMInlineVector<double, 16>;
  Crossings FindCrossings(const ZIMConnectDomain& iDomain, const ZIMMathInterval& iRange) const;
  /// Hands iAdd the parameters at which a contact turning about its pivot crosses the side at iSide of its coordinate
  /// iCoordinate, each the first time from iLow on: none when its circle does not reach the side.
  template <class Add>
  void AddTurnCrossings(const Pivot& iPivot, int iCoordinate, double iSide, double iLow, const Add& iAdd) const;
  void AppendInsideParts(const ZIMConnectDomain& iDomain, const ZIMMathInterval& iRange,
                         std::vector<std::shared_ptr<const ZIMConnectPath>>& ioParts) const;

  ZIMMarchVector _Origin;
  /// The centre at the parameter 0 and, under a rotation, the directions in which it moves ahead and outward there.
  ZIMMathPoint _Center;
  ZIMMathVector _Ahead, _Outward;
  /// Of the parameters that are linear; the rest is 0.
  ZIMMarchVector _Rates{};
  /// Of the motion: a length or an angle for each unit of the parameter, of either sign.
  double _Speed = 0;
  std::array<std::optional<Pivot>, 2> _Pivots;
  /// The cosines and sines of the turns, from the factory of the inputs: a rotation is evaluated again and again at the
  /// same few turns, the ends of its ranges and of its period. Null without a factory.
  ZIMAngleTable* _Turns = nullptr;
};
