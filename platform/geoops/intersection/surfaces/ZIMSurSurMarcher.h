#pragma once

#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "geoops/intersection/surfaces/ZIMSurSurArc.h"
#include "geoops/intersection/surfaces/arc_fitting.h"
#include "geoops/intersection/surfaces/departures.h"

class ZIMSurfacePatch;

/// Intersects any two surfaces by marching. It keeps the places at which arcs start or end (given points, seeds, poles
/// and points of tangency), and takes each departure from them at most once. The pair must outlive it.
class ZIMSurSurMarcher final : private ZIMMarchObserver {
 public:
  /// The given points, by their numbers, are on the intersection and distinct.
  ZIMSurSurMarcher(const ZIMSurfacePair& iPair, std::span<const std::optional<ZIMPairPoint>> iGiven);
  ZIMSurSurMarcher(const ZIMSurSurMarcher&) = delete;
  ZIMSurSurMarcher& operator=(const ZIMSurSurMarcher&) = delete;

  // Each of these adds arcs, and raises when a curve cannot be followed.

  /// From a given point to the next: the branches of that signature, or all for 0, and the curves of tangency.
  void FollowFrom(int iGiven, int iSignature, bool iWithTangent);
  /// The whole curves through a given point.
  void FollowThrough(int iGiven);
  /// Every curve in the boxes.
  void SearchDomain();

  std::vector<ZIMSurSurArc> TakeArcs() { return std::move(_Arcs); }

  /// The departures from a given point that enter both boxes.
  std::vector<ZIMDeparture> GetEnteringDepartures(int iGiven);
  /// The arc from a crossing, about along iDirection, of at least that length unless it ends earlier or reaches a given
  /// point. It is cut short, without an error, where it cannot be followed.
  std::optional<ZIMSurSurArc> FollowFor(const ZIMPairPoint& iStart, const ZIMMarchVector& iDirection, double iLength);

 private:
  struct Site {
    ZIMPairPoint point{};
    std::vector<ZIMDeparture> departures;
    bool isSingular = false;
    /// The surface whose pole it is, if any.
    std::optional<int> pole{};
    int given = kNoGivenPoint;

    /// One smooth curve passes through: its two departures are opposite.
    bool IsPassage() const;
  };

  // Sites

  void AddPoles();
  void AddGiven(const ZIMPairPoint& iPoint, int iNumber);
  Site& AddCrossing(const ZIMMarchNode& iNode);
  Site& AddTangency(const ZIMPairContact& iContact);
  /// Keeps a point of tangency whose departures are found.
  Site& AddSite(Site iSite);
  Site* FindGiven(int iNumber);
  Site* FindSingularNear(const ZIMPairPoint& iPoint, double iDistance);

  // Following

  const ZIMCurveTracer& GetTracer(int iSignature) const { return iSignature == 0 ? _Valleys : _Crossings; }
  bool LeavesBoxAtOnce(const ZIMMarchNode& iStart) const;
  ZIMMarchPath Trace(const ZIMDeparture& iDeparture, double iMaxLength);
  Site* FollowToSite(ZIMDeparture& ioDeparture, std::vector<ZIMArcNode>& ioNodes);
  bool FollowOn(Site& ioSite, ZIMDeparture& ioDeparture, std::vector<ZIMArcNode>& ioNodes);
  void FollowWholeCurves(Site& ioSite);
  void EndAtObstacle(ZIMMarchPath& ioPath);
  void AddArc(std::span<const ZIMArcNode> iNodes, int iSignature, bool iIsClosed);

  std::optional<ZIMMarchNode> FindSingularEnd(const ZIMMarchNode& iFrom, double iStep) override;
  Verdict Review(const ZIMMarchNode& iFrom, ZIMMarchNode& ioTo) override;
  std::optional<ZIMMarchNode> FindArrival(const Site& iSite, const ZIMMarchNode& iFrom, double iReach) const;

  // Searching the domain

  bool AreCoincident(const ZIMSurfacePatch& iPatch, int iSurface, const ZIMPairPoint& iFacing) const;
  void SeedCrossings(const ZIMSurfacePatch& iFirst, const ZIMSurfacePatch& iSecond, const ZIMPairPoint& iFacing);
  /// Seeds from the place near the facing one where the surfaces are parallel. Answers the patch, 0 or 1, that the
  /// contact at the facing place does not describe, if either.
  std::optional<int> SeedNearParallel(const ZIMSurfacePatch& iFirst, const ZIMSurfacePatch& iSecond,
                                      const ZIMPairContact& iFacing);
  /// The patch whose samples stray farthest from the contact's picture of its surface, if any strays too far; else one
  /// with a sample that lies across the other surface from where the picture of the gap puts it.
  std::optional<int> FindStrayPatch(const ZIMPairContact& iContact, const ZIMSurfacePatch& iFirst,
                                    const ZIMSurfacePatch& iSecond) const;
  void SeedAtContact(const ZIMPairContact& iContact, double iReach);
  void Seed(const std::optional<ZIMMarchNode>& iNode);
  bool IsLeavingBox(const ZIMMarchNode& iNode) const;
  void SeedTangency(const ZIMPairContact& iContact);
  /// From a seed that stopped where the surfaces touch.
  void SeedTangencyAt(const ZIMPairPoint& iPoint);
  void FollowAllSites();
  bool IsOnArc(const ZIMSurSurArc& iArc, const ZIMPairPoint& iPoint, double iTolerance) const;
  double GetDistanceToArc(const ZIMSurSurArc& iArc, const ZIMMathPoint& iPoint) const;
  void DropSeamTwins();

  const ZIMSurfacePair& _Pair;
  ZIMValleySystem _ValleySystem;
  ZIMCurveTracer _Crossings;
  ZIMCurveTracer _Valleys;
  ZIMDepartureFinder _Finder;
  /// Singular points nearer than this are one; less than the tangency spread on very small surfaces.
  double _Spread;
  std::deque<Site> _Sites;
  std::vector<ZIMSurSurArc> _Arcs;

  // The trace in progress.
  int _Signature = 0;
  double _LengthLeft = 0;
  double _AllowedGap = 0;
};
