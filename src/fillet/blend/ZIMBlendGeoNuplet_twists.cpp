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

/// The kinds of the zones that the piece detected, in the piece's order: the support whose track causes a zone, or
/// one of the kinds of a zone that no one support causes. An unknown code throws kCodeBadArgument.
std::vector<Zone> ZonesOfDetection(const std::vector<ZIMConnectTwist>& iDetected, const ZIMConnectPiece& iPiece,
                                   ZIMSoftwareConfiguration* iConfig, int iSupA, int iSupB) {
  const int inputA = iPiece.GetInputOfSupport(iSupA - 1);
  const int inputB = iPiece.GetInputOfSupport(iSupB - 1);
  std::vector<Zone> zones;
  for (const ZIMConnectTwist& twist : iDetected) {
    Zone zone;
    zone.low = twist.low.GetValue();
    zone.high = twist.high.GetValue();
    const int code = static_cast<int>(twist.kind);
    if (code == inputA + 1)
      zone.kind = iSupA;
    else if (code == inputB + 1)
      zone.kind = iSupB;
    else if (code == static_cast<int>(ZIMConnectTwistKind::kInner))
      zone.kind = ZIMBlendGeoNuplet::kTwistInner;
    else if (code == static_cast<int>(ZIMConnectTwistKind::kFlat))
      zone.kind = ZIMBlendGeoNuplet::kTwistFlat;
    else if (code == static_cast<int>(ZIMConnectTwistKind::kOther))
      zone.kind = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP1, iConfig) ? ZIMBlendGeoNuplet::kTwistOther
                                                                      : ZIMBlendGeoNuplet::kTwistInner;
    else if (code == 0 && !HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR16SP1, iConfig))
      zone.kind = ZIMBlendGeoNuplet::kTwistInner;
    else
      ThrowInternalError(kCodeBadArgument);
    zones.push_back(zone);
  }
  return zones;
}

/// A support's zone on the reference track, clipped to the room between its neighbours (or the range's ends), which
/// bounds how far it may widen.
struct ZoneRoom {
  double zoneLow = 0.;
  double zoneHigh = 0.;
  double roomLow = 0.;
  double roomHigh = 0.;
};

/// One ask of GetTwistedZones: the range, the supports and the mode asked, and the zones as they are checked.
struct TwistScan {
  ZIMBlendGeoNuplet& section;
  ZIMGeoFactory* factory;
  ZIMSoftwareConfiguration* config;
  const ZIMCrvParam& start;
  const ZIMCrvParam& end;
  int refTrack;
  int supA;
  int supB;
  int mode;
  const std::vector<ZIMCrvLimits>* known;
  bool flatTwist = false;
  bool orderedZones = false;
  int orientation = 1;
  double resolution = 0.;
  double secondTolerance = 0.;
  double outerLow = 0.;
  double outerHigh = 0.;
  std::vector<Zone> zones;

  TwistScan(ZIMBlendGeoNuplet& iSection, ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
            const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, int iRefTrack, int iSupA, int iSupB, int iMode,
            const std::vector<ZIMCrvLimits>* iKnown)
      : section(iSection),
        factory(iFactory),
        config(iConfig),
        start(iStart),
        end(iEnd),
        refTrack(iRefTrack),
        supA(iSupA),
        supB(iSupB),
        mode(iMode),
        known(iKnown) {
    flatTwist = HasLevel(ZIMQRXVersionLevel_Fillet_FlatTwist, config);
    orderedZones = HasLevel(ZIMQRXVersionLevel_Rib_ConfusedVertexTrack_SetAsCutting, config);
    orientation = !orderedZones ? section.GetCommonTrackOrientation() : (end.GetValue() <= start.GetValue() ? -1 : 1);
  }

  /// Takes the zones that the piece detected on the range, with the tolerances and the range's ends that their
  /// checks read.
  void TakeDetection(const std::vector<ZIMConnectTwist>& iDetected, const ZIMConnectPiece& iPiece) {
    resolution = ZIMGetTolerance(factory).GetResolution();
    secondTolerance = ZIMGetTolerance(factory).GetMaxGap();
    outerLow = std::min(start.GetValue(), end.GetValue());
    outerHigh = std::max(start.GetValue(), end.GetValue());
    zones = ZonesOfDetection(iDetected, iPiece, config, supA, supB);
  }

  const ZIMCrvParam& Low() const { return orientation == 1 ? start : end; }
  const ZIMCrvParam& High() const { return orientation == 1 ? end : start; }

  /// Carries a parameter of the reference track onto another track, and back.
  double OnTrack(double iValue, int iTrack) {
    if (iTrack == refTrack) return iValue;
    ZIMCrvParam carried;
    section.GetPointOnTrack(refTrack, start.WithValue(iValue), iTrack, carried);
    return carried.GetValue();
  }
  double FromTrack(double iValue, int iTrack) {
    if (iTrack == refTrack) return iValue;
    ZIMCrvParam carried;
    section.GetPointOnTrack(iTrack, ZIMCrvParam(iValue), refTrack, carried);
    return carried.GetValue();
  }

  bool Run(std::vector<ZIMBlendGeoNuplet::TwistedZone>& oZones);
  bool CheckSupportZone(int iStep, int iRank, Zone& ioZone);
  void DropUnlessTheFilletIsLarger(Zone& ioZone, ZIMPCurve* iKindCurve, int iKindTrack);
  bool DropWhereTheTrackTwistsOutside(Zone& ioZone, ZIMPCurve* iOtherCurve, int iOtherTrack);
  ZoneRoom RoomOf(int iRank, const Zone& iZone) const;
  bool IsFree(const ZoneRoom& iRoom) const;
  bool JudgeByOtherTrack(Zone& ioZone, ZIMPCurve* iOtherCurve, int iOtherTrack, bool iFree, ZoneRoom& ioRoom,
                         double& ioFactor);
  void Widen(Zone& ioZone, const ZoneRoom& iRoom, double iFactor, int iKindTrack, int iOtherTrack);
  bool Report(const Zone& iZone, bool iBySupport, double& ioTotalWidth,
              std::vector<ZIMBlendGeoNuplet::TwistedZone>& oZones);
};

/// The zones are taken in the order of the range (they lie in increasing order on the reference track); each zone of
/// a support is checked and widened when the mode lists such zones, then reported. False when an intersection cannot
/// be made.
bool TwistScan::Run(std::vector<ZIMBlendGeoNuplet::TwistedZone>& oZones) {
  double totalWidth = 0.;
  const int nbZones = static_cast<int>(zones.size());
  for (int step = 0; step < nbZones; ++step) {
    const int rank = orientation == 1 ? step : nbZones - 1 - step;
    Zone& zone = zones[static_cast<std::size_t>(rank)];
    const bool bySupport = zone.kind == supA || zone.kind == supB;
    if (ListsSupportZones(mode) && bySupport && !CheckSupportZone(step, rank, zone)) return false;
    if (!Report(zone, bySupport, totalWidth, oZones)) return true;
  }
  return true;
}

/// Whether a support's zone holds against the tracks, and how wide it is where it does.
bool TwistScan::CheckSupportZone(int iStep, int iRank, Zone& ioZone) {
  const int kindTrack = ioZone.kind - 1;
  const int otherTrack = (ioZone.kind == supA ? supB : supA) - 1;
  for (const int track : {kindTrack, otherTrack}) {
    if (auto* curve = ZIMCast<ZIMEdgeCurve>(section.GetTrack(track)); curve && curve->GetNbComponents() != 1)
      ThrowInternalError(kCodeBadArgument);
  }
  auto* kindCurve = ZIMCast<ZIMPCurve>(section.GetTrack(kindTrack));
  auto* otherCurve = ZIMCast<ZIMPCurve>(section.GetTrack(otherTrack));

  DropUnlessTheFilletIsLarger(ioZone, kindCurve, kindTrack);
  const bool firstOfSeveral = iStep == 0 && zones.size() > 1;
  if (ioZone.kept && firstOfSeveral && otherCurve && flatTwist &&
      !DropWhereTheTrackTwistsOutside(ioZone, otherCurve, otherTrack))
    return false;
  if (!ioZone.kept) return true;

  ZoneRoom room = RoomOf(iRank, ioZone);
  const bool free = IsFree(room);
  double factor = flatTwist ? kFlatWidening : kNarrowWidening;
  if (otherCurve && !JudgeByOtherTrack(ioZone, otherCurve, otherTrack, free, room, factor)) return false;
  if (ioZone.kept) Widen(ioZone, room, factor, kindTrack, otherTrack);
  return true;
}

/// A zone caused by a support that is a fillet surface is dropped unless the surface's radius exceeds the ball's local
/// radius, less the resolution, at the middle of the support's track.
void TwistScan::DropUnlessTheFilletIsLarger(Zone& ioZone, ZIMPCurve* iKindCurve, int iKindTrack) {
  if (!iKindCurve || !factory) return;
  auto* fillet = ZIMCast<ZIMFilletSurface>(iKindCurve->GetSurface());
  if (!fillet) return;
  const ZIMCrvLimits limits = iKindCurve->GetLimits();
  const ZIMCrvParam middle(0.5, limits.GetLow(), limits.GetHigh());
  if (!(fillet->GetRadius() > section.GetLocalRadius(iKindTrack, middle) - resolution)) ioZone.kept = false;
}

/// A twist that the other track shows also outside the zones is no twist of the zones. False when the intersection
/// cannot be made.
bool TwistScan::DropWhereTheTrackTwistsOutside(Zone& ioZone, ZIMPCurve* iOtherCurve, int iOtherTrack) {
  const double spanLow = std::min(zones.front().low, zones.back().low);
  const double spanHigh = std::max(zones.front().high, zones.back().high);
  if (!(spanLow > outerLow + resolution && spanHigh < outerHigh - resolution)) return true;
  bool crossing = false;
  const double a = OnTrack(outerLow, iOtherTrack), b = OnTrack(spanLow, iOtherTrack);
  const double c = OnTrack(spanHigh, iOtherTrack), d = OnTrack(outerHigh, iOtherTrack);
  if (!SelfCrossing(factory, config, iOtherCurve, std::min(a, b), std::max(a, b), std::min(c, d), std::max(c, d), true,
                    crossing, nullptr))
    return false;
  if (crossing) ioZone.kept = false;
  return true;
}

ZoneRoom TwistScan::RoomOf(int iRank, const Zone& iZone) const {
  const int nbZones = static_cast<int>(zones.size());
  ZoneRoom room;
  room.zoneLow = orderedZones ? std::min(iZone.low, iZone.high) : iZone.low;
  room.zoneHigh = orderedZones ? std::max(iZone.low, iZone.high) : iZone.high;
  room.roomLow = iRank == 0 ? outerLow : zones[static_cast<std::size_t>(iRank - 1)].high;
  room.roomHigh = iRank == nbZones - 1 ? outerHigh : zones[static_cast<std::size_t>(iRank + 1)].low;
  room.zoneLow = std::max(room.zoneLow, room.roomLow);
  room.zoneHigh = std::min(room.zoneHigh, room.roomHigh);
  return room;
}

/// Whether the zone meets none of the stretches already known; false when none are given.
bool TwistScan::IsFree(const ZoneRoom& iRoom) const {
  if (!known) return false;
  return std::ranges::none_of(*known, [&](const ZIMCrvLimits& iRange) {
    return iRange.GetHighValue() >= iRoom.zoneLow && iRange.GetLowValue() <= iRoom.zoneHigh;
  });
}

/// The zone holds where the other track crosses itself across it, where it is free or near its room's ends, or
/// always with the flat twists; such a crossing or nearness widens it by narrow steps. With the flat twists, a
/// crossing well inside the room brings the room's ends to the crossings nearest to the zone. False when the
/// intersection cannot be made.
bool TwistScan::JudgeByOtherTrack(Zone& ioZone, ZIMPCurve* iOtherCurve, int iOtherTrack, bool iFree, ZoneRoom& ioRoom,
                                  double& ioFactor) {
  const double o0 = OnTrack(ioRoom.roomLow, iOtherTrack), oa0 = OnTrack(ioRoom.zoneLow, iOtherTrack);
  const double oa1 = OnTrack(ioRoom.zoneHigh, iOtherTrack), o1 = OnTrack(ioRoom.roomHigh, iOtherTrack);
  DebugStop(kTwistChannel, "Twist area");
  std::vector<double> crossings;
  bool crossing = false;
  if (!SelfCrossing(factory, config, iOtherCurve, std::min(o0, oa0), std::max(o0, oa0), std::min(oa1, o1),
                    std::max(oa1, o1), flatTwist, crossing, &crossings))
    return false;
  const double width = ioRoom.zoneHigh - ioRoom.zoneLow;
  if (flatTwist && crossing && ioRoom.zoneLow - ioRoom.roomLow > secondTolerance &&
      ioRoom.roomHigh - ioRoom.zoneHigh > secondTolerance) {
    double nearestBelow = ioRoom.roomLow, nearestAbove = ioRoom.roomHigh;
    for (const double value : crossings) {
      const double onReference = FromTrack(value, iOtherTrack);
      if (onReference < ioRoom.zoneLow - resolution) nearestBelow = std::max(nearestBelow, onReference);
      if (onReference > ioRoom.zoneHigh + resolution) nearestAbove = std::min(nearestAbove, onReference);
    }
    ioRoom.roomLow = nearestBelow;
    ioRoom.roomHigh = nearestAbove;
  }
  const bool near = ioRoom.zoneLow - ioRoom.roomLow <= width || ioRoom.roomHigh - ioRoom.zoneHigh <= width;
  if (crossing || iFree || near || flatTwist) {
    if (crossing || near) ioFactor = kNarrowWidening;
  } else {
    ioZone.kept = false;
  }
  return true;
}

/// Each end moves out by steps, at most to its room's end, until the tracks are no longer degenerate across the zone.
void TwistScan::Widen(Zone& ioZone, const ZoneRoom& iRoom, double iFactor, int iKindTrack, int iOtherTrack) {
  std::array<double, 2> ends{iRoom.zoneLow, iRoom.zoneHigh};
  const std::array<double, 2> bounds{iRoom.roomLow, iRoom.roomHigh};
  std::array<bool, 2> done{false, false};
  std::array<int, 2> passes{0, 0};
  while (!(done[0] && done[1])) {
    for (int side = 0; side < 2; ++side) {
      if (done[side]) continue;
      const double move = (ends[side] - ends[1 - side]) * iFactor;
      ends[side] += move;
      const double d = ends[side] - bounds[side];
      if ((bounds[1 - side] - bounds[side]) * d <= resolution || (2 * move + d) * d <= 0.) {
        ends[side] = bounds[side];
        done[side] = true;
      } else if (++passes[side] > kMaxWideningPasses) {
        done[side] = true;
      }
    }
    const ZIMCrvParam from = start.WithValue(ends[0]), to = start.WithValue(ends[1]);
    ZIMCrvParam otherFrom, otherTo, kindFrom, kindTo;
    section.GetPointOnTrack(refTrack, from, iOtherTrack, otherFrom);
    section.GetPointOnTrack(refTrack, to, iOtherTrack, otherTo);
    section.GetPointOnTrack(refTrack, from, iKindTrack, kindFrom);
    section.GetPointOnTrack(refTrack, to, iKindTrack, kindTo);
    if (!section.IsDegenerate(config, iOtherTrack, otherFrom, otherTo) &&
        !section.IsDegenerate(config, iKindTrack, kindFrom, kindTo))
      break;
  }
  ioZone.low = ends[0];
  ioZone.high = ends[1];
}

/// Lists the zone, or, when the mode does not list it, gives the whole range in place of every zone and answers
/// false. With the flat twists, zones that together cover too much of the range are not trusted.
bool TwistScan::Report(const Zone& iZone, bool iBySupport, double& ioTotalWidth,
                       std::vector<ZIMBlendGeoNuplet::TwistedZone>& oZones) {
  const bool ordered = HasLevel(ZIMQRXVersionLevel_Fillet_TwistOrientationOnPiece, config);
  const double zoneLow = ordered ? std::min(iZone.low, iZone.high) : iZone.low;
  const double zoneHigh = ordered ? std::max(iZone.low, iZone.high) : iZone.high;
  ioTotalWidth += std::abs(zoneHigh - zoneLow);
  const bool kept = iZone.kept && !(flatTwist && ioTotalWidth > kMaxTwistedShare * (outerHigh - outerLow));

  bool reported = mode == ZIMBlendGeoNuplet::kEveryTwistedZone;
  if (!reported) reported = iBySupport ? ListsSupportZones(mode) && kept : ListsInnerZones(mode);
  if (!reported) {
    oZones.assign(1, ZIMBlendGeoNuplet::TwistedZone{start, end, iZone.kind});
    return false;
  }
  ZIMCrvParam zoneStart = start.WithValue(zoneLow);
  ZIMCrvParam zoneEnd = end.WithValue(zoneHigh);
  if (orientation != 1) std::swap(zoneStart, zoneEnd);
  oZones.push_back(ZIMBlendGeoNuplet::TwistedZone{zoneStart, zoneEnd, iZone.kind});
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

  TwistScan scan(*this, _Factory, iConfig, iStart, iEnd, iRefTrack, iSupA, iSupB, iMode, iKnown);
  std::vector<ZIMConnectTwist> detected;
  if (!_ConnectPiece->GetTwistedZones(_ConnectPiece->GetInputOfSupport(iRefTrack), scan.Low(), scan.High(), detected))
    return false;
  scan.TakeDetection(detected, *_ConnectPiece);
  return scan.Run(oZones);
}
