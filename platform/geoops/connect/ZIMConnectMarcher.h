#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/marching/ZIMCurveTracer.h"

class ZIMConnectDomain;

/// Follows the branches of any section law within the domain of a connect, extending spline inputs where it may.
class ZIMConnectMarcher {
 public:
  /// A singular point with the tangent of one half-branch, and a regular solution a little way along it.
  struct Departure {
    ZIMMarchNode singular, first;
  };

  struct Singular {
    ZIMMarchVector point;
    /// Branches that head for it end there from this near.
    double reach;
    std::vector<Departure> departures;
  };

  /// The domain must outlive the marcher. Branches end at the singular points given, and at any that they meet.
  ZIMConnectMarcher(std::shared_ptr<const ZIMSectionSystem> iSystem, ZIMConnectDomain& ioDomain,
                    const std::optional<ZIMConnectMotion>& iMotion, const std::vector<ZIMMarchVector>& iSingulars);

  /// The regular solution in the domain that is nearest to a guess.
  std::optional<ZIMMarchNode> Converge(const ZIMMarchVector& iGuess) const;
  /// The half-branches that leave the singular points into the domain.
  std::vector<Departure> GetDepartures() const;

  // Both answer null for a branch without length.

  /// The whole branch through a solution.
  std::shared_ptr<const ZIMConnectPath> Follow(const ZIMMarchNode& iSeed);
  std::shared_ptr<const ZIMConnectPath> Follow(const Departure& iDeparture);

 private:
  struct Leg {
    std::vector<ZIMMarchNode> nodes;
    ZIMConnectPath::End end;
    bool isClosed = false;
  };

  void ReadReaches();
  void ChooseMetric();
  ZIMCurveTracer GetTracer() const { return {*_System, _Settings}; }
  Singular Analyse(const ZIMMarchVector& iSingular) const;
  Leg March(const ZIMMarchNode& iStart);
  std::optional<ZIMMarchNode> StepOverKink(const ZIMMarchNode& iLast) const;
  bool CloseLoop(Leg& ioLeg) const;
  void Tidy(Leg& ioLeg) const;
  std::shared_ptr<const ZIMConnectPath> Join(const Leg& iBackward, const Leg& iForward) const;

  std::shared_ptr<const ZIMSectionSystem> _System;
  ZIMConnectDomain& _Domain;
  std::optional<ZIMConnectMotion> _Motion;
  std::vector<Singular> _Singulars;
  ZIMMarchSettings _Settings;
};
