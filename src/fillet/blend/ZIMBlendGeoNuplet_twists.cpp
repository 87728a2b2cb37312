// The twisted zones of a blend surface: the piece's detection checked against the tracks, each zone widened until the
// tracks are no longer degenerate across it, and reported as the mode asks.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/intersection/ZIMIntersectionCrvCrv.h"
#include "math/ZIMTolerance.h"

namespace {

inline constexpr int kTwistChannel = 9;
/// The untwist configuration that switches twisted-zone detection off.
inline constexpr int kDetectionOff = 99;
inline constexpr int kMaxWideningPasses = 100;
inline constexpr double kNarrowWidening = 0.05;
inline constexpr double kFlatWidening = 3.0;
/// Zones that together cover more than this share of the range are not trusted.
inline constexpr double kMaxTwistedShare = 0.8;

/// Whether a mode of GetTwistedZones lists the zones that a support causes and that hold.
bool ListsSupportZones(int iMode) {
  return iMode == ZIMBlendGeoNuplet::kSupportTwistedZones || iMode == ZIMBlendGeoNuplet::kInnerAndSupportTwistedZones;
}

/// Whether a mode of GetTwistedZones lists the zones that no support causes.
bool ListsInnerZones(int iMode) {
  return iMode == ZIMBlendGeoNuplet::kInnerTwistedZones || iMode == ZIMBlendGeoNuplet::kInnerAndSupportTwistedZones;
}

/// One detected zone, in parameters of the reference track.
struct Zone {
  double low = 0.;
  double high = 0.;
  int kind = ZIMBlendGeoNuplet::kTwistInner;
  bool kept = true;
};

/// Whether the p-curve crosses itself between two disjoint ranges; oParams gets the parameters of the crossings on
/// the second range and the first. False, reported, when the intersection cannot be made.
bool SelfCrossing(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMPCurve* iCurve, double iLow1,
                  double iHigh1, double iLow2, double iHigh2, bool iConfusionCounts, bool& oCrossing,
                  std::vector<double>* oParams) {
  oCrossing = false;
  if (iHigh1 - iLow1 <= 0. || iHigh2 - iLow2 <= 0.) return true;
  const ZIMCrvLimits first(iLow1, iHigh1);
  const ZIMCrvLimits second(iLow2, iHigh2);
  auto intersection = ZIMCreateIntersection(iFactory, iConfig, iCurve, first, iCurve, second);
  ZIM_RETURN_IF_NULL(intersection, false);
  intersection->Run();
  oCrossing = intersection->GetNumberOfPoints() > 0 || (iConfusionCounts && intersection->GetNumberOfCurves() > 0);
  if (oParams) {
    intersection->BeginningPoint();
    while (intersection->NextPoint()) {
      oParams->push_back(intersection->GetCurveParam(1).GetValue());
      oParams->push_back(intersection->GetCurveParam(2).GetValue());
    }
  }
  return true;
}

}  // namespace

bool ZIMBlendGeoNuplet::GetTwistedZones(ZIMSoftwareConfiguration* iConfig, const ZIMCrvParam& iStart,
                                        const ZIMCrvParam& iEnd, int iRefTrack, int iSupA, int iSupB,
                                        std::vector<TwistedZone>& oZones, int iMode,
                                        const std::vector<ZIMCrvLimits>* iKnown) {
  oZones.clear();
  if (!_ConnectPiece) return false;
  if (GetTopRibUnTwistConfig() == kDetectionOff) return false;

  const bool flatTwist = HasLevel(ZIMQRXVersionLevel_Fillet_FlatTwist, iConfig);
  const bool orderedZones = HasLevel(ZIMQRXVersionLevel_Rib_ConfusedVertexTrack_SetAsCutting, iConfig);
  const int orientation = !orderedZones ? GetCommonTrackOrientation() : (iEnd.GetValue() <= iStart.GetValue() ? -1 : 1);
  const ZIMCrvParam& low = orientation == 1 ? iStart : iEnd;
  const ZIMCrvParam& high = orientation == 1 ? iEnd : iStart;

  std::vector<ZIMConnectTwist> detected;
  if (!_ConnectPiece->GetTwistedZones(_ConnectPiece->GetInputOfSupport(iRefTrack), low, high, detected)) return false;

  const double resolution = ZIMGetTolerance(_Factory).GetResolution();
  const double secondTolerance = ZIMGetTolerance(_Factory).GetMaxGap();
  const double outerLow = std::min(iStart.GetValue(), iEnd.GetValue());
  const double outerHigh = std::max(iStart.GetValue(), iEnd.GetValue());
  const int inputA = _ConnectPiece->GetInputOfSupport(iSupA - 1);
  const int inputB = _ConnectPiece->GetInputOfSupport(iSupB - 1);

  std::vector<Zone> zones;
  for (const ZIMConnectTwist& twist : detected) {
    Zone zone;
    zone.low = twist.low.GetValue();
    zone.high = twist.high.GetValue();
    const int code = static_cast<int>(twist.kind);
    if (code == inputA + 1)
      zone.kind = iSupA;
    else if (code == inputB + 1)
      zone.kind = iSupB;
    else if (code == static_cast<int>(ZIMConnectTwistKind::kInner))
      zone.kind = kTwistInner;
    else if (code == static_cast<int>(ZIMConnectTwistKind::kFlat))
      zone.kind = kTwistFlat;
    else if (code == static_cast<int>(ZIMConnectTwistKind::kOther))
      zone.kind = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP1, iConfig) ? kTwistOther : kTwistInner;
    else if (code == 0 && !HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR16SP1, iConfig))
      zone.kind = kTwistInner;
    else
      ThrowInternalError(kCodeBadArgument);
    zones.push_back(zone);
  }

  // Carries a parameter of the reference track onto another track, and back.
  auto onTrack = [&](double iValue, int iTrack) {
    if (iTrack == iRefTrack) return iValue;
    ZIMCrvParam carried;
    GetPointOnTrack(iRefTrack, iStart.WithValue(iValue), iTrack, carried);
    return carried.GetValue();
  };
  auto fromTrack = [&](double iValue, int iTrack) {
    if (iTrack == iRefTrack) return iValue;
    ZIMCrvParam carried;
    GetPointOnTrack(iTrack, ZIMCrvParam(iValue), iRefTrack, carried);
    return carried.GetValue();
  };

  double totalWidth = 0.;
  const int nbZones = static_cast<int>(zones.size());
  // The zones lie in increasing order on the reference track; they are taken in the order of the range.
  for (int step = 0; step < nbZones; ++step) {
    const int rank = orientation == 1 ? step : nbZones - 1 - step;
    Zone& zone = zones[static_cast<std::size_t>(rank)];
    const bool bySupport = zone.kind == iSupA || zone.kind == iSupB;
    if (ListsSupportZones(iMode) && bySupport) {
      const int kindTrack = zone.kind - 1;
      const int otherTrack = (zone.kind == iSupA ? iSupB : iSupA) - 1;
      for (const int track : {kindTrack, otherTrack}) {
        if (auto* curve = dynamic_cast<ZIMEdgeCurve*>(GetTrack(track)); curve && curve->GetNbComponents() != 1)
          ThrowInternalError(kCodeBadArgument);
      }
      auto* kindCurve = dynamic_cast<ZIMPCurve*>(GetTrack(kindTrack));
      auto* otherCurve = dynamic_cast<ZIMPCurve*>(GetTrack(otherTrack));

      // The support's curvature is tighter than the ball only when the fillet surface there is smaller.
      if (kindCurve && _Factory) {
        if (auto* fillet = dynamic_cast<ZIMFilletSurface*>(kindCurve->GetSurface())) {
          const ZIMCrvLimits limits = kindCurve->GetLimits();
          const ZIMCrvParam middle(0.5, limits.GetLow(), limits.GetHigh());
          if (!(fillet->GetRadius() > GetLocalRadius(kindTrack, middle) - resolution)) zone.kept = false;
        }
      }

      // A twist that the other track shows also outside the zones is no twist of the zones.
      if (zone.kept && step == 0 && otherCurve && nbZones > 1 && flatTwist) {
        const double spanLow = std::min(zones.front().low, zones.back().low);
        const double spanHigh = std::max(zones.front().high, zones.back().high);
        if (spanLow > outerLow + resolution && spanHigh < outerHigh - resolution) {
          bool crossing = false;
          const double a = onTrack(outerLow, otherTrack), b = onTrack(spanLow, otherTrack);
          const double c = onTrack(spanHigh, otherTrack), d = onTrack(outerHigh, otherTrack);
          if (!SelfCrossing(_Factory, iConfig, otherCurve, std::min(a, b), std::max(a, b), std::min(c, d),
                            std::max(c, d), true, crossing, nullptr))
            return false;
          if (crossing) zone.kept = false;
        }
      }

      if (zone.kept) {
        double a0 = orderedZones ? std::min(zone.low, zone.high) : zone.low;
        double a1 = orderedZones ? std::max(zone.low, zone.high) : zone.high;
        double s0 = rank == 0 ? outerLow : zones[static_cast<std::size_t>(rank - 1)].high;
        double s1 = rank == nbZones - 1 ? outerHigh : zones[static_cast<std::size_t>(rank + 1)].low;
        a0 = std::max(a0, s0);
        a1 = std::min(a1, s1);
        bool free = false;
        if (iKnown) {
          free = std::ranges::none_of(*iKnown, [&](const ZIMCrvLimits& iRange) {
            return iRange.GetHighValue() >= a0 && iRange.GetLowValue() <= a1;
          });
        }

        double factor = flatTwist ? kFlatWidening : kNarrowWidening;
        if (otherCurve) {
          const double o0 = onTrack(s0, otherTrack), oa0 = onTrack(a0, otherTrack);
          const double oa1 = onTrack(a1, otherTrack), o1 = onTrack(s1, otherTrack);
          DebugStop(kTwistChannel, "Twist area");
          std::vector<double> crossings;
          bool crossing = false;
          if (!SelfCrossing(_Factory, iConfig, otherCurve, std::min(o0, oa0), std::max(o0, oa0), std::min(oa1, o1),
                            std::max(oa1, o1), flatTwist, crossing, &crossings))
            return false;
          const double width = a1 - a0;
          if (flatTwist && crossing && a0 - s0 > secondTolerance && s1 - a1 > secondTolerance) {
            // The bounds come to the crossings nearest to the zone.
            double nearestBelow = s0, nearestAbove = s1;
            for (const double value : crossings) {
              const double onReference = fromTrack(value, otherTrack);
              if (onReference < a0 - resolution) nearestBelow = std::max(nearestBelow, onReference);
              if (onReference > a1 + resolution) nearestAbove = std::min(nearestAbove, onReference);
            }
            s0 = nearestBelow;
            s1 = nearestAbove;
          }
          const bool near = a0 - s0 <= width || s1 - a1 <= width;
          if (crossing || free || near || flatTwist) {
            if (crossing || near) factor = kNarrowWidening;
          } else {
            zone.kept = false;
          }
        }

        if (zone.kept) {
          // Each end moves out by steps until the tracks are no longer degenerate across the zone.
          std::array<double, 2> ends{a0, a1};
          const std::array<double, 2> bounds{s0, s1};
          std::array<bool, 2> done{false, false};
          std::array<int, 2> passes{0, 0};
          while (!(done[0] && done[1])) {
            for (int k = 0; k < 2; ++k) {
              if (done[k]) continue;
              const double step = (ends[k] - ends[1 - k]) * factor;
              ends[k] += step;
              const double d = ends[k] - bounds[k];
              if ((bounds[1 - k] - bounds[k]) * d <= resolution || (2 * step + d) * d <= 0.) {
                ends[k] = bounds[k];
                done[k] = true;
              } else if (++passes[k] > kMaxWideningPasses) {
                done[k] = true;
              }
            }
            const ZIMCrvParam from = iStart.WithValue(ends[0]), to = iStart.WithValue(ends[1]);
            ZIMCrvParam otherFrom, otherTo, kindFrom, kindTo;
            GetPointOnTrack(iRefTrack, from, otherTrack, otherFrom);
            GetPointOnTrack(iRefTrack, to, otherTrack, otherTo);
            GetPointOnTrack(iRefTrack, from, kindTrack, kindFrom);
            GetPointOnTrack(iRefTrack, to, kindTrack, kindTo);
            if (!IsDegenerate(iConfig, otherTrack, otherFrom, otherTo) &&
                !IsDegenerate(iConfig, kindTrack, kindFrom, kindTo))
              break;
          }
          zone.low = ends[0];
          zone.high = ends[1];
        }
      }
    }

    const bool ordered = HasLevel(ZIMQRXVersionLevel_Fillet_TwistOrientationOnPiece, iConfig);
    const double zoneLow = ordered ? std::min(zone.low, zone.high) : zone.low;
    const double zoneHigh = ordered ? std::max(zone.low, zone.high) : zone.high;
    totalWidth += std::abs(zoneHigh - zoneLow);
    if (flatTwist && zone.kept && totalWidth > kMaxTwistedShare * (outerHigh - outerLow)) zone.kept = false;

    bool reported = iMode == kEveryTwistedZone;
    if (!reported) reported = bySupport ? ListsSupportZones(iMode) && zone.kept : ListsInnerZones(iMode);
    if (!reported) {
      oZones.assign(1, TwistedZone{iStart, iEnd, zone.kind});
      return true;
    }
    ZIMCrvParam start = iStart.WithValue(zoneLow);
    ZIMCrvParam end = iEnd.WithValue(zoneHigh);
    if (orientation != 1) std::swap(start, end);
    oZones.push_back(TwistedZone{start, end, zone.kind});
  }
  return true;
}
