/*
 * Derives changed copies of a fillet case, leaving the one passed in untouched. Scaling visits the
 * steps with a functor that multiplies their lengths in place, then adjusts the expected volume.
 * Placing inserts one rigid motion in front of the first fillet. To combine both, scale first:
 * scaling also multiplies the shift of a place step that is already there.
 */
#include "cases/case_variants.h"

#include <algorithm>
#include <stdexcept>
#include <variant>

namespace {

/// Scales every length of one step.
class StepScaler {
 public:
  explicit StepScaler(double iScale) : _Scale(iScale) {}

  void operator()(BoxStep& ioStep) const {
    ioStep.sizeX *= _Scale;
    ioStep.sizeY *= _Scale;
    ioStep.sizeZ *= _Scale;
  }
  void operator()(PrismStep& ioStep) const {
    ioStep.height *= _Scale;
    Scale(ioStep.profile);
  }
  void operator()(RevolveStep& ioStep) const { Scale(ioStep.profile); }
  void operator()(BossStep& ioStep) const {
    ioStep.level *= _Scale;
    ioStep.height *= _Scale;
    Scale(ioStep.profile);
  }
  void operator()(PolyhedronStep& ioStep) const {
    for (ZIMMathPoint& point : ioStep.points) point = Scale(point);
  }
  void operator()(WaveStep& ioStep) const {
    ioStep.sizeX *= _Scale;
    ioStep.sizeY *= _Scale;
    for (double& height : ioStep.heights) height *= _Scale;
  }
  void operator()(TeeStep& ioStep) const {
    // The list holds pointers because a list of values would scale copies and leave the step as it
    // was.
    for (double* length : {&ioStep.radius, &ioStep.length, &ioStep.branchRadius, &ioStep.height, &ioStep.offset}) {
      *length *= _Scale;
    }
  }
  // The axis and the degrees stay, since a uniform scaling does not change angles.
  void operator()(PlaceStep& ioStep) const {
    ioStep.shift = {ioStep.shift.GetX() * _Scale, ioStep.shift.GetY() * _Scale, ioStep.shift.GetZ() * _Scale};
  }
  void operator()(FilletStep& ioStep) const {
    ioStep.radius *= _Scale;
    for (ZIMMathPoint& point : ioStep.points) point = Scale(point);
  }
  // Nothing here has a length, but std::visit compiles only if the functor accepts every
  // alternative of the variant.
  void operator()(RunStep&) const {}

 private:
  // Scales the circle's fields and the items alike, so it need not ask which form the profile has.
  void Scale(CaseProfile& ioProfile) const {
    ioProfile.centerX *= _Scale;
    ioProfile.centerY *= _Scale;
    ioProfile.radius *= _Scale;
    for (CaseProfileItem& item : ioProfile.items) {
      item.x *= _Scale;
      item.y *= _Scale;
    }
  }
  ZIMMathPoint Scale(const ZIMMathPoint& iPoint) const {
    return {iPoint.GetX() * _Scale, iPoint.GetY() * _Scale, iPoint.GetZ() * _Scale};
  }

  double _Scale;
};

}  // namespace

FilletCase ScaleCase(const FilletCase& iCase, double iScale) {
  FilletCase scaled = iCase;
  for (CaseStep& step : scaled.steps) std::visit(StepScaler(iScale), step);
  // At 0.3 the cube is 0.027, so a volume of 240000 within 0.5 becomes 6480 within 0.0135; the
  // relative tolerance is unchanged.
  const double cube = iScale * iScale * iScale;
  scaled.volume *= cube;
  scaled.tolerance *= cube;
  return scaled;
}

PlaceStep DrawPlacement(std::mt19937& ioRandom, double iReach) {
  // A direction uniform on the sphere: a normal deviate along each axis.
  std::normal_distribution<double> normal;
  // The axis is returned with the length it was drawn with, not normalised. A very short one is
  // drawn again, as it hardly defines a direction.
  ZIMMathVector axis;
  do {
    axis = {normal(ioRandom), normal(ioRandom), normal(ioRandom)};
  } while (axis.Norm() < 1e-3);
  std::uniform_real_distribution<double> angle(-180, 180);
  // iReach must not be negative, because the distribution needs its lower bound not above its
  // upper one.
  std::uniform_real_distribution<double> shift(-iReach, iReach);
  const double degrees = angle(ioRandom);
  // A braced list draws its items in order, so that a seed gives one placement everywhere.
  const ZIMMathVector motion{shift(ioRandom), shift(ioRandom), shift(ioRandom)};
  return {axis, degrees, motion};
}

FilletCase PlaceCase(const FilletCase& iCase, const PlaceStep& iPlacement) {
  FilletCase placed = iCase;
  // Searches the copy, not iCase, because the iterator is also the insertion point. Without a
  // fillet it is the end, so the boss check sees an empty range and the copy is returned
  // unchanged.
  const auto firstFillet = std::ranges::find_if(
      placed.steps, [](const CaseStep& iStep) { return std::holds_alternative<FilletStep>(iStep); });
  // A boss lies on a horizontal face, which the turn would no longer leave horizontal.
  if (std::any_of(firstFillet, placed.steps.end(),
                  [](const CaseStep& iStep) { return std::holds_alternative<BossStep>(iStep); })) {
    throw std::invalid_argument("case " + iCase.name + " raises a boss after a fillet, where no place may come");
  }
  if (firstFillet != placed.steps.end()) placed.steps.insert(firstFillet, iPlacement);
  return placed;
}
