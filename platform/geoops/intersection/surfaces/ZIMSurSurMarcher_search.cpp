// The search of a whole domain: every pair of close patches offers seeds, and a seed on no known arc starts one.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/ZIMError.h"
#include "geoops/intersection/surfaces/ZIMSurSurMarcher.h"
#include "geoops/intersection/surfaces/ZIMSurfacePatch.h"
#include "geoops/intersection/surfaces/tolerances.h"
#include "math/constants.h"

namespace {

/// Patches that may be parallel somewhere are halved down to this cone: then one contact describes them.
constexpr double kFineCone = 0.12;
/// A span of an arc stays within this part of its length of its chord.
constexpr double kSpanBulge = 0.3;
/// A curve that meets a side at a lesser slope only touches it; this part of a step shows on which side it stays.
constexpr double kGrazingSlope = 2e-3;
constexpr double kProbePart = 0.7;
constexpr int kProjectionIterations = 4;
/// A surface may stray from a contact's picture of it, at a sample of its patch, by this part of the height and the
/// slope that the picture gives the gap there: fine patches along a curve of tangency between blends stray by up to
/// about that. Farther, the picture misses a feature, such as a dip beside the curve of tangency, and the patch is
/// halved so that its halves are seeded on their own; a smaller patch is not.
constexpr double kStrayPart = 2;
constexpr double kLeastStrayingSize = 10 * kSurSurResolution;

using SampleStrays = std::array<std::array<std::optional<ZIMContactStray>, ZIMSurfacePatch::kNbSamples>, 2>;

/// Whether a sample of a patch of one surface lies across the other surface from where the contact's picture of the
/// gap, iPicture there, puts it.
bool LiesAcrossPicture(const ZIMSurfacePair& iPair, const ZIMPairContact& iContact, int iSurface,
                       const ZIMSurfacePatch& iPatch, int iSample, double iPicture) {
  ZIMPairPoint point = iContact.GetPoint();
  SetSurParam(point, iSurface, iPatch.GetSampleParam(iSample));
  const int other = 1 - iSurface;
  if (!iPair.MoveToFoot(point, other, iPatch.GetSample(iSample)) ||
      !iPair.GetBox(other).IsContaining(GetSurParam(point, other), kSurSurResolution))
    return false;
  const double side = iPicture < 0 ? -1 : 1;
  return side * iContact.GetRise(iPair.EvalPoint(point, 0) - iPair.EvalPoint(point, 1)) < -kSurSurTangencyGap;
}

/// The boxes of the feet of the strays of each patch; one with none holds nothing.
struct FootBoxes {
  std::array<ZIMMathVector2D, 2> lows, highs;

  explicit FootBoxes(const SampleStrays& iStrays) {
    for (int i = 0; i < 2; ++i) {
      lows[i] = ZIMMathVector2D(ZIMMathInfinite, ZIMMathInfinite);
      highs[i] = -lows[i];
      for (const std::optional<ZIMContactStray>& stray : iStrays[i]) {
        if (stray) Add(i, stray->foot);
      }
    }
  }

  void Add(int iPatch, const ZIMMathVector2D& iFoot) {
    for (int d = 0; d < 2; ++d) {
      lows[iPatch][d] = std::min(lows[iPatch][d], iFoot[d]);
      highs[iPatch][d] = std::max(highs[iPatch][d], iFoot[d]);
    }
  }

  bool IsHolding(int iPatch, const ZIMMathVector2D& iFoot) const {
    return !(iFoot[0] < lows[iPatch][0] || iFoot[0] > highs[iPatch][0] || iFoot[1] < lows[iPatch][1] ||
             iFoot[1] > highs[iPatch][1]);
  }
};

/// Whether sample iSample of the patch of surface iSurface, with its stray, lies across the other surface from the
/// picture: it must stray towards the other surface by more than half the picture's gap, and the two strays together
/// by more than that gap, before it is sought on the other surface.
bool IsStrayAcrossPicture(const ZIMSurfacePair& iPair, const ZIMPairContact& iContact, int iSurface,
                          const ZIMSurfacePatch& iPatch, int iSample, const ZIMContactStray& iStray) {
  const int other = 1 - iSurface;
  const double picture = iContact.GetGapAt(iStray.foot), side = picture < 0 ? -1 : 1;
  const double towards = -side * (iSurface == 0 ? iStray.rise : -iStray.rise);
  if (towards <= (std::abs(picture) + kSurSurTangencyGap) / 2) return false;
  const ZIMMathPoint under = iPair.EvalPoint(iContact.MovedBy(iStray.foot), other);
  const double otherTowards = -side * (other == 0 ? 1 : -1) * iContact.GetRiseError(other, under);
  return towards + otherTowards > std::abs(picture) + kSurSurTangencyGap &&
         LiesAcrossPicture(iPair, iContact, iSurface, iPatch, iSample, picture);
}

/// The patch with a sample over the other patch that lies across the other surface from where the contact's picture
/// of the gap puts it, if either has one: a crossing that the picture does not show lies between it and the contact,
/// as where a cubic gap keeps near its picture and yet crosses zero. The gap strays by the difference of the surfaces'
/// strays, so a sample that strays towards the other surface by half the picture's gap is held to where the other
/// surface is, to the first order, under it, and only then sought on it.
std::optional<int> FindPatchAcrossPicture(const ZIMSurfacePair& iPair, const ZIMPairContact& iContact,
                                          const std::array<const ZIMSurfacePatch*, 2>& iPatches,
                                          const SampleStrays& iStrays) {
  const FootBoxes boxes(iStrays);
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < ZIMSurfacePatch::kNbSamples; ++k) {
      if (!iStrays[i][k] || !boxes.IsHolding(1 - i, iStrays[i][k]->foot)) continue;
      if (IsStrayAcrossPicture(iPair, iContact, i, *iPatches[i], k, *iStrays[i][k])) return i;
    }
  }
  return std::nullopt;
}

}  // namespace

void ZIMSurSurMarcher::SearchDomain() {
  const auto visit = [&](const ZIMSurfacePatch& iFirst, const ZIMSurfacePatch& iSecond) {
    const ZIMPairPoint facing = FindFacingPoint(_Pair, iFirst, iSecond);
    const int smaller = iFirst.GetSize() < iSecond.GetSize() ? 0 : 1;
    if (Cross(iFirst.GetNormal(), iSecond.GetNormal()).Norm() <= iFirst.GetCone() + iSecond.GetCone() + ZIMHalfDegree) {
      if (AreCoincident(smaller == 0 ? iFirst : iSecond, smaller, facing)) return ZIMPatchVerdict::kDone;
      if (std::max(iFirst.GetCone(), iSecond.GetCone()) > kFineCone) return ZIMPatchVerdict::kHalveMostBent;
      // One contact describes fine patches only as far as the surfaces keep to its picture of them.
      const ZIMPairContact contact(_Pair, facing);
      const std::optional<int> stray = SeedNearParallel(iFirst, iSecond, contact);
      // Where the surfaces touch at the facing place, the contact's picture tells the crossings of patches that keep to
      // it, and Newton has no step across the surfaces: it fails, or stops in the band where they are confused. Where
      // they are only parallel there, across a gap, Newton steps well and a crossing may enter across a side.
      if (!contact.IsTangent() || std::abs(contact.GetGap()) > kSurSurTangencyGap)
        SeedCrossings(iFirst, iSecond, facing);
      if (stray) return *stray == 0 ? ZIMPatchVerdict::kHalveFirst : ZIMPatchVerdict::kHalveSecond;
      return ZIMPatchVerdict::kDone;
    }
    SeedCrossings(iFirst, iSecond, facing);
    return ZIMPatchVerdict::kDone;
  };
  FollowAllSites();
  const ZIMMathBox everywhere({-ZIMMathInfinite, -ZIMMathInfinite, -ZIMMathInfinite},
                              {ZIMMathInfinite, ZIMMathInfinite, ZIMMathInfinite});
  if (!VisitClosePatches(_Pair, kSurSurResolution, everywhere, visit)) {
    throw ZIMGeometricObjectsInternalError("Two surfaces are too close in too many places to be intersected");
  }
  DropSeamTwins();
}

bool ZIMSurSurMarcher::AreCoincident(const ZIMSurfacePatch& iPatch, int iSurface, const ZIMPairPoint& iFacing) const {
  // Round the facing point, which is sure to be over the other patch, as far as this one reaches.
  const ZIMMathVector2D reach = (iPatch.GetLimits().GetHigh() - iPatch.GetLimits().GetLow()) / 4;
  // The round without a step mostly starts from the facing point itself, which the contact below moves the same way.
  // It comes last: surfaces that only touch at the facing point part first a step away from it.
  std::optional<ZIMPairPoint> movedFacing;
  for (const ZIMMathVector2D& step : {reach, -reach, ZIMMathVector2D(reach[0], -reach[1]), ZIMMathVector2D()}) {
    ZIMPairPoint point = iFacing;
    SetSurParam(point, iSurface, GetSurParam(iFacing, iSurface) + step);
    const bool isFacing =
        std::ranges::equal(point, iFacing, [](double iA, double iB) { return ZIMIsSameBits(iA, iB); });
    const std::optional<double> height = _Pair.MoveUnderOther(point, 1 - iSurface);
    if (!height || std::abs(*height) > kSurSurTangencyGap) return false;
    if (isFacing && !movedFacing) movedFacing = point;
  }
  // Small patches may be that near although they only touch.
  ZIMPairPoint facing = iFacing;
  if (movedFacing) {
    facing = *movedFacing;
  } else {
    _Pair.MoveUnderOther(facing, 1 - iSurface);
  }
  const ZIMPairContact contact(_Pair, facing);
  return !contact.IsShallow() || contact.IsOsculating();
}

void ZIMSurSurMarcher::SeedCrossings(const ZIMSurfacePatch& iFirst, const ZIMSurfacePatch& iSecond,
                                     const ZIMPairPoint& iFacing) {
  Seed(_Crossings.Converge(iFacing));

  // A box may cut the curve so that only a piece beside one of its sides is left.
  const ZIMMarchSettings& box = _Crossings.GetSettings();
  const ZIMPairPoint low = MakePairPoint(iFirst.GetLimits().GetLow(), iSecond.GetLimits().GetLow());
  const ZIMPairPoint high = MakePairPoint(iFirst.GetLimits().GetHigh(), iSecond.GetLimits().GetHigh());
  const double reach = std::min(iFirst.GetSize(), iSecond.GetSize());
  for (int k = 0; k < ZIMSurfacePair::kNbUnknowns; ++k) {
    for (const double side : {box.low[k], box.high[k]}) {
      ZIMPairPoint guess = iFacing;
      guess[k] = side;
      if ((low[k] == side || high[k] == side) && _Crossings.Distance(guess, iFacing) <= reach) {
        Seed(_Crossings.CorrectHolding(guess, k));
      }
    }
  }
}

std::optional<int> ZIMSurSurMarcher::SeedNearParallel(const ZIMSurfacePatch& iFirst, const ZIMSurfacePatch& iSecond,
                                                      const ZIMPairContact& iFacing) {
  const double reach = std::min(iFirst.GetSize(), iSecond.GetSize());
  if (const std::optional<ZIMPairContact> contact = FindParallelContact(_Pair, iFacing, reach))
    SeedAtContact(*contact, reach);
  return FindStrayPatch(iFacing, iFirst, iSecond);
}

std::optional<int> ZIMSurSurMarcher::FindStrayPatch(const ZIMPairContact& iContact, const ZIMSurfacePatch& iFirst,
                                                    const ZIMSurfacePatch& iSecond) const {
  // The gap's picture is the difference of the surfaces' pictures, so each is held to what the gap does.
  const double curvature = kStrayPart * std::abs(iContact.GetStrongCurvature());
  const std::array<const ZIMSurfacePatch*, 2> patches{&iFirst, &iSecond};
  std::optional<int> strayPatch;
  double worst = 1;
  SampleStrays strays;
  for (int i = 0; i < 2; ++i) {
    const ZIMSurfacePatch& patch = *patches[i];
    if (patch.GetSize() <= kLeastStrayingSize) continue;
    for (int k = 0; k < ZIMSurfacePatch::kNbSamples; ++k) {
      const std::optional<ZIMContactStray>& stray = strays[i][k] =
          iContact.GetStray(i, patch.GetSample(k), patch.GetSampleNormal(k));
      const double distance = std::max(stray ? stray->distance : 0, kSurSurResolution);
      const double excess = !stray
                                ? ZIMMathInfinite
                                : std::max(stray->height / (curvature * distance * distance / 2 + kSurSurTangencyGap),
                                           stray->slope / (curvature * distance + kSurSurTangencyGap / distance));
      if (excess <= worst) continue;
      worst = excess;
      strayPatch = i;
    }
  }
  return strayPatch ? strayPatch : FindPatchAcrossPicture(_Pair, iContact, patches, strays);
}

void ZIMSurSurMarcher::SeedAtContact(const ZIMPairContact& iContact, double iReach) {
  const double gap = iContact.GetGap();
  // A ridge of the gap within the tangency gap is no curve of tangency where its picture crosses zero farther off than
  // a point of tangency is uncertain: a crossing lies on either side, as between a loop and a curve of tangency.
  const bool isRidge =
      gap * iContact.GetStrongCurvature() < 0 && -2 * gap / iContact.GetStrongCurvature() > _Spread * _Spread;
  if (std::abs(gap) <= kSurSurTangencyGap && !isRidge) return SeedTangency(iContact);

  // Where the surfaces curve through the gap, there is a small loop round this point or a branch on either side.
  const auto seedAlong = [&](const ZIMMathVector2D& iDirection, double iCurvature) {
    if (gap * iCurvature >= 0 || 2 * std::abs(gap) > std::abs(iCurvature) * iReach * iReach) return;
    const ZIMMathVector2D move = std::sqrt(-2 * gap / iCurvature) * iDirection;
    for (const ZIMMathVector2D& side : {move, -move}) {
      const std::optional<ZIMMarchNode> node = _Crossings.Converge(iContact.MovedBy(side));
      Seed(node);
      if (node) SeedTangencyAt(node->point);
    }
  };
  seedAlong(iContact.GetStrongDirection(), iContact.GetStrongCurvature());
  seedAlong(iContact.GetWeakDirection(), iContact.GetWeakCurvature());
}

void ZIMSurSurMarcher::Seed(const std::optional<ZIMMarchNode>& iNode) {
  if (!iNode || !_Crossings.IsInside(iNode->point)) return;
  const auto isKnown = [&](double iTolerance) {
    return std::ranges::any_of(_Arcs,
                               [&](const ZIMSurSurArc& iArc) { return IsOnArc(iArc, iNode->point, iTolerance); }) ||
           std::ranges::any_of(
               _Sites, [&](const Site& iSite) { return _Crossings.Distance(iSite.point, iNode->point) <= iTolerance; });
  };
  if (isKnown(2 * kSurSurResolution) || FindSingularNear(iNode->point, _Spread)) return;

  // At a tangency Newton stops anywhere in the band in which the surfaces are confused.
  const ZIMPairContact contact(_Pair, iNode->point);
  if (contact.IsTangent() || isKnown(std::min(2 * kSurSurTangencyGap / contact.GetSine(), _Spread))) return;
  if (IsLeavingBox(*iNode)) return;
  FollowWholeCurves(AddCrossing(*iNode));
  FollowAllSites();
}

bool ZIMSurSurMarcher::IsLeavingBox(const ZIMMarchNode& iNode) const {
  // A place in the margin is on an arc only if the curve runs along that side; one on the side, unless the curve
  // merely touches it from outside.
  const ZIMMarchSettings& box = _Crossings.GetSettings();
  for (int k = 0; k < ZIMSurfacePair::kNbUnknowns; ++k) {
    const auto getExcess = [&](const ZIMPairPoint& iPoint) {
      return std::max(box.low[k] - iPoint[k], iPoint[k] - box.high[k]) * box.scale[k];
    };
    const double excess = getExcess(iNode.point);
    const bool isOutside = excess > kSurSurRounding / 10;
    if (!isOutside && (excess < -kSurSurAccuracy || std::abs(iNode.tangent[k]) * box.scale[k] > kGrazingSlope))
      continue;
    const auto leaves = [&](const ZIMDeparture& iWay) {
      const ZIMMarchVector& tangent = iWay.start.tangent;
      const auto ahead =
          _Crossings.Correct(ZIMCurveTracer::Moved(iNode.point, tangent, iWay.firstStep * kProbePart), tangent);
      return !ahead || getExcess(ahead->point) > box.margin;
    };
    if (std::ranges::count_if(_Finder.FromCrossing(iNode), leaves) >= (isOutside ? 1 : 2)) return true;
  }
  return false;
}

void ZIMSurSurMarcher::SeedTangency(const ZIMPairContact& iContact) {
  const ZIMPairPoint& point = iContact.GetPoint();
  const auto holdsIt = [&](const ZIMSurSurArc& iArc) { return iArc.signature == 0 && IsOnArc(iArc, point, _Spread); };
  if (iContact.IsOsculating() || !_Crossings.IsInside(point) || FindSingularNear(point, _Spread) ||
      std::ranges::any_of(_Arcs, holdsIt)) {
    return;
  }
  AddTangency(iContact);
  FollowAllSites();
}

void ZIMSurSurMarcher::SeedTangencyAt(const ZIMPairPoint& iPoint) {
  // Newton stops in the band where the surfaces touch: a curve of tangency runs there, beside the loop.
  const ZIMPairContact here(_Pair, iPoint);
  if (!here.IsTangent()) return;
  const std::optional<ZIMPairContact> contact = FindParallelContact(_Pair, here, _Spread);
  if (!contact || std::abs(contact->GetGap()) > kSurSurTangencyGap) return;
  // A shallow crossing comes within the tangency gap of parallel without being so: the place where the normals agree
  // lies farther off than a point of tangency is uncertain, as on a loop's side nearest a curve of tangency.
  if (contact->GetSlope().Norm() > std::abs(contact->GetStrongCurvature()) * _Spread) return;
  SeedTangency(*contact);
}

void ZIMSurSurMarcher::FollowAllSites() {
  // Following a curve may find more sites.
  for (std::size_t k = 0; k < _Sites.size(); ++k) FollowWholeCurves(_Sites[k]);
}

bool ZIMSurSurMarcher::IsOnArc(const ZIMSurSurArc& iArc, const ZIMPairPoint& iPoint, double iTolerance) const {
  for (std::size_t k = 1; k < iArc.samples.size(); ++k) {
    const ZIMArcSample &from = iArc.samples[k - 1], &to = iArc.samples[k];
    const ZIMMarchVector chord = ZIMCurveTracer::Moved(to.point, from.point, -1);
    const ZIMMarchVector offset = ZIMCurveTracer::Moved(iPoint, from.point, -1);
    const double square = _Crossings.Dot(chord, chord),
                 ratio = std::clamp(_Crossings.Dot(offset, chord) / square, 0.0, 1.0);
    if (_Crossings.Distance(offset, ZIMCurveTracer::Moved({}, chord, ratio)) >
        kSpanBulge * std::sqrt(square) + iTolerance)
      continue;

    double param = std::lerp(from.param, to.param, ratio);
    for (int iteration = 0; iteration < kProjectionIterations; ++iteration) {
      const ZIMArcSample near = InterpolateArc(from, to, param, iArc.order);
      if (_Crossings.Distance(near.point, iPoint) <= iTolerance) return true;
      const double step = _Crossings.Dot(ZIMCurveTracer::Moved(iPoint, near.point, -1), near.first) /
                          _Crossings.Dot(near.first, near.first);
      param = std::clamp(param + step, from.param, to.param);
    }
  }
  return false;
}

double ZIMSurSurMarcher::GetDistanceToArc(const ZIMSurSurArc& iArc, const ZIMMathPoint& iPoint) const {
  const auto getDistance = [&](const ZIMArcSample& iSample) {
    return _Pair.EvalPoint(iSample.point, 0).DistanceTo(iPoint);
  };
  ZIMArcSample near = std::ranges::min(iArc.samples, {}, getDistance);
  for (int iteration = 0; iteration < kProjectionIterations; ++iteration) {
    const double step = Dot(iPoint - _Pair.EvalPoint(near.point, 0), _Pair.GetVelocity(near.point, near.first, 0));
    near = iArc.EvalAt(std::clamp(near.param + step, 0.0, iArc.GetLength()));
  }
  return getDistance(near);
}

void ZIMSurSurMarcher::DropSeamTwins() {
  // A curve that runs along a seam was found on both its sides.
  const ZIMMarchSettings& box = _Crossings.GetSettings();
  const auto isOnSide = [&](const ZIMPairPoint& iPoint) {
    for (int k = 0; k < ZIMSurfacePair::kNbUnknowns; ++k) {
      if (std::min(iPoint[k] - box.low[k], box.high[k] - iPoint[k]) * box.scale[k] <= box.margin) return true;
    }
    return false;
  };
  const auto isTwin = [&](const ZIMSurSurArc& iArc, const ZIMSurSurArc& iOther) {
    if (&iArc == &iOther || iArc.GetLength() > iOther.GetLength() + kSurSurResolution) return false;
    return std::ranges::all_of(std::array{0.5, 0.2, 0.8}, [&](double iRatio) {
      const ZIMPairPoint point = iArc.EvalAt(iRatio * iArc.GetLength()).point;
      return isOnSide(point) && GetDistanceToArc(iOther, _Pair.EvalPoint(point, 0)) <= 2 * kSurSurResolution;
    });
  };
  for (std::size_t k = _Arcs.size(); k-- > 0;) {
    if (std::ranges::any_of(_Arcs, [&](const ZIMSurSurArc& iOther) { return isTwin(_Arcs[k], iOther); }))
      _Arcs.erase(_Arcs.begin() + k);
  }
}
