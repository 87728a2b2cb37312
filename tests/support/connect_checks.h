/*
 * Tests whether a connect's piece is the blend that a ball of constant radius leaves while it
 * rolls along two inputs. A ratio from 0 to 1 along the piece is turned into a parameter on one
 * reference track, and the matching place on the other track is found from it. The section arc
 * there gives the ball's center, against which the contacts and the blend surface are measured.
 * ExpectRolls runs these checks over both halves of a piece; the rest are its steps, or helpers
 * that measure distances.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMPoint.h"
#include "math/constants.h"
#include "support/connect_scene.h"

/// Checks of a connect's pieces against the definition of a rolling ball.
namespace connect_checks {

inline constexpr double kExact = 1e-8;
inline constexpr double kFitted = 5e-5;
inline constexpr unsigned kSeeds[] = {0, 1, 2, 3};

using Sides = std::array<short, 2>;

// Null when the track is a point, as where the ball turns about a fixed contact.
inline ZIMCurve* CurveOf(const ZIMConnectPiece& iPiece, int iInput) {
  return ZIMCast<ZIMCurve>(iPiece.GetTrack(iInput));
}
// The reference has to be a track with parameters, so input 1 serves if it has a curve and input 0
// otherwise. At least one of the two must therefore be a curve.
inline int MovingTrack(const ZIMConnectPiece& iPiece) { return CurveOf(iPiece, 1) ? 1 : 0; }

// With a start of 2 and an end of 6, the ratio 0.25 gives the parameter 3.
inline ZIMCrvParam At(const ZIMConnectPiece& iPiece, double iRatio) {
  return {iRatio, iPiece.GetStartParam(MovingTrack(iPiece)), iPiece.GetEndParam(MovingTrack(iPiece))};
}

inline ZIMMathPoint Contact(const ZIMConnectPiece& iPiece, int iInput, double iRatio) {
  const ZIMCurve* track = CurveOf(iPiece, iInput);
  // A point track has the same contact at every ratio.
  if (!track) return ZIMCast<ZIMPoint>(iPiece.GetTrack(iInput))->GetMathPoint();
  return track->EvalPoint(iPiece.TransferParam(MovingTrack(iPiece), At(iPiece, iRatio), iInput));
}

inline ZIMMathPoint Center(const ZIMConnectPiece& iPiece, double iRatio) {
  ZIMCrvLimits limits;
  // The arc runs from the contact on input 0 to the one on input 1, which the two expectations
  // confirm. It must be a circle, since its center is read without a check.
  const ZIMCurve* arc = iPiece.ComputeSectionCurve(At(iPiece, iRatio), MovingTrack(iPiece), 0, 1, limits);
  EXPECT_LT(arc->EvalPoint(limits.GetLow()).DistanceTo(Contact(iPiece, 0, iRatio)), kFitted);
  EXPECT_LT(arc->EvalPoint(limits.GetHigh()).DistanceTo(Contact(iPiece, 1, iRatio)), kFitted);
  return arc->GetMathCircle()->GetCenter();
}

inline std::vector<ZIMConnectTwist> Twists(const ZIMConnectPiece& iPiece) {
  std::vector<ZIMConnectTwist> zones;
  EXPECT_TRUE(iPiece.GetTwistedZones(MovingTrack(iPiece), At(iPiece, 0), At(iPiece, 1), zones));
  return zones;
}

/// The ball touches one input, tangentially and on the right side, and the blend lies on the side that the piece says.
inline void ExpectTouches(const ZIMConnectPiece& iPiece, int iInput, short iSide, double iRadius, double iRatio,
                          double iTolerance) {
  const ZIMMathPoint center = Center(iPiece, iRatio), contact = Contact(iPiece, iInput, iRatio);
  EXPECT_NEAR(center.DistanceTo(contact), iRadius, iTolerance);
  const ZIMEdgeCurve* track = ZIMCast<ZIMEdgeCurve>(iPiece.GetTrack(iInput));
  // For a fixed point the distance is the whole condition; there is no direction along the track
  // to test.
  if (!track) return;
  const ZIMCrvParam param = iPiece.TransferParam(MovingTrack(iPiece), At(iPiece, iRatio), iInput);
  const ZIMMathVector ahead =
      iPiece.GetTrackOrientation(iInput) * track->EvalAt(param.GetValue(), 1).first.Normalized();
  if (const ZIMSurface* surface = ZIMCast<ZIMSurface>(iPiece.GetInputGeometry(iInput))) {
    const ZIMMathVector normal = *surface->EvalNormal(track->GetPCurve(surface)->EvalSurParam(param));
    // Going the radius along the normal, on the given side, must end at the center: from the
    // origin with normal z, radius 5 and side -1 that is (0, 0, -5). This covers tangency and side
    // at once.
    EXPECT_LT((contact + iRadius * iSide * normal).DistanceTo(center), iTolerance);
  } else {
    // A curve has no single normal, so the center only has to lie in the plane across it.
    EXPECT_NEAR(Dot(center - contact, ahead), 0, iTolerance);
  }
  // With the center above the contact and the track running along x, the cross product points
  // along y, so a side of +1 wants the other contact at positive y. A twisted piece has no one
  // side that holds throughout, hence the condition.
  if (Twists(iPiece).empty()) {
    EXPECT_GT(
        iPiece.GetSide(iInput) * Dot(Cross(center - contact, ahead), Contact(iPiece, 1 - iInput, iRatio) - contact), 0);
  }
}

/// The surface holds the section at that ratio, between borders that have the parameters of the tracks.
inline void ExpectCarries(const ZIMConnectPiece& iPiece, const ZIMConnectSurface& iBlend, double iRadius, double iRatio,
                          double iTolerance) {
  const int reference = MovingTrack(iPiece);
  std::array<ZIMSurParam, 2> ends;
  for (int input = 0; input < 2; ++input) {
    const ZIMConnectSurface::Border& border = input == 0 ? iBlend.lower : iBlend.higher;
    const ZIMCrvParam param = iPiece.TransferParam(reference, At(iPiece, iRatio), input);
    EXPECT_TRUE(border.limits.IsContaining(param, iTolerance));
    EXPECT_LT(border.pcurve->EvalPoint(param).DistanceTo(Contact(iPiece, input, iRatio)), iTolerance);
    // These are the two places on the surface where the section meets its borders; the samples
    // below lie between them.
    ends[input] = border.pcurve->EvalSurParam(param);
    EXPECT_TRUE(iBlend.surface->GetLimits().IsContaining(ends[input], iTolerance));
  }
  short sense = 0;
  const bool uRunsAlong = iPiece.GetIsoDirection(0, 1, sense) == ZIMIsoDirection::kConstantV;
  for (double across : {0.2, 0.5, 0.9}) {
    // The coordinate along the tracks is taken from the reference border alone, and the other one
    // varies. With ends (2, 0) and (2.1, 1), reference 1 and u along the tracks, 0.2 across gives
    // (2.1, 0.2).
    const ZIMSurParam inside(uRunsAlong ? reference : across, uRunsAlong ? across : reference, ends[0], ends[1]);
    const ZIMMathVector toCenter = Center(iPiece, iRatio) - iBlend.surface->EvalPoint(inside);
    EXPECT_NEAR(toCenter.Norm(), iRadius, iTolerance);
    const double facing = iBlend.orientation * Dot(*iBlend.surface->EvalNormal(inside), toCenter);
    // The product equals the radius only if the oriented normal points straight at the center.
    // Where the piece has not checked its twist, the sign is left open.
    EXPECT_NEAR(iPiece.IsTwistChecked() ? facing : std::abs(facing), iRadius, iTolerance);
    EXPECT_NEAR(iPiece.GetParamFromSurface(inside, reference, 1 - reference) - At(iPiece, iRatio), 0, 2 * iTolerance);
  }
}

/// Each end of an input's track limits, asked alone, is the one that the whole limits give, to the bit.
inline void ExpectTrackLimitsAlone(const ZIMConnectPiece& iPiece, int iInput) {
  const ZIMCrvLimits limits = iPiece.GetTrackLimits(iInput);
  for (const bool isHigh : {false, true}) {
    const ZIMCrvParam whole = isHigh ? limits.GetHigh() : limits.GetLow();
    const ZIMCrvParam alone = iPiece.GetTrackLimit(iInput, isHigh);
    // Equal bits are asked for, not nearness, so both ways of asking must give one identical
    // value, with the same reference.
    EXPECT_TRUE(ZIMIsSameBits(alone.GetValue(), whole.GetValue()) && alone.HasSameReference(whole)) << isHigh;
  }
}

/// Checks a whole piece against the definition of a rolling ball, and answers the basic surface of its first half.
inline ZIMSurface* ExpectRolls(ZIMConnectPiece& ioPiece, Sides iSides, double iRadius, double iTolerance) {
  constexpr int kSamples = 11;
  ZIMSurface* basic = nullptr;
  for (int input = 0; input < 2; ++input) ExpectTrackLimitsAlone(ioPiece, input);
  // The second half comes first, so that the basic surface left at the end is that of the first
  // half.
  for (double from : {0.5, 0.0}) {
    const ZIMConnectSurface blend = BlendOf(ioPiece, from, from + 0.5, MovingTrack(ioPiece));
    const ZIMFilletSurface* fillet = ZIMCast<ZIMFilletSurface>(blend.surface);
    // Another kind of surface ends the checks with null and no failure, so a caller that expects a
    // fillet has to test the answer.
    if (!fillet) return nullptr;
    basic = fillet->GetBasicSurface();
    EXPECT_EQ(fillet->GetRadius(), iRadius);
    for (int input = 0; input < 2; ++input) {
      EXPECT_EQ(fillet->GetSupportElement(input), ioPiece.GetInputGeometry(input));
      for (const auto& [border, ratio] : {std::pair(blend.start, from), std::pair(blend.end, from + 0.5)}) {
        // Where the two contacts meet, the section shrinks to a point and must have no border
        // curve; elsewhere it must have one. Its low end lies on input 0 and its high end on input
        // 1.
        EXPECT_EQ(border.pcurve != nullptr, Contact(ioPiece, 0, ratio).DistanceTo(Contact(ioPiece, 1, ratio)) > 1e-3);
        if (!border.pcurve) continue;
        EXPECT_LT(
            border.pcurve->EvalPoint(ZIMCrvParam(input, border.limits)).DistanceTo(Contact(ioPiece, input, ratio)),
            iTolerance);
      }
    }
    for (int k = 0; k < kSamples; ++k) {
      // The shift of 0.37 keeps the samples off the ends and the middle of a half: from 0 they run
      // from about 0.017 to 0.471.
      const double ratio = from + 0.5 * (k + 0.37) / kSamples;
      for (int input = 0; input < 2; ++input) ExpectTouches(ioPiece, input, iSides[input], iRadius, ratio, iTolerance);
      ExpectCarries(ioPiece, blend, iRadius, ratio, iTolerance);
    }
  }
  return basic;
}

inline double FromAxis(const ZIMMathPoint& iPoint) { return std::hypot(iPoint[0], iPoint[1]); }

// Measures how far a center is from the circle of radius iRadius about the z axis at height iZ.
// For radius 5 and height 2, (3, 4, 2) gives 0 and (6, 8, 2) gives 5. The values are captured by
// copy, so the function may outlive this call.
inline std::function<double(const ZIMMathPoint&)> OnRing(double iRadius, double iZ) {
  return [=](const ZIMMathPoint& iCenter) { return std::hypot(FromAxis(iCenter) - iRadius, iCenter[2] - iZ); };
}

}  // namespace connect_checks
