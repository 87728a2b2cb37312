#include "base/ZIMError.h"
#include "geoops/connect/ZIMSectionSystem.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"

namespace {

constexpr double kLeastDivisor = ZIMGetDefaultTolerance().GetNumericEpsilon();

}  // namespace

ZIMCrossSection ZIMSectionSystem::GetBallSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates,
                                                 double iRadius, double iRadiusRate,
                                                 const std::optional<double>& iConicParameter) const {
  ZIMCrossSection section;
  section.radius = iRadius;
  section.center = {GetCenter(iUnknowns), GetCenter(iRates).AsVector()};
  for (int track = 0; track < 2; ++track) {
    const ZIMConnectInput& input = GetInputs()[track];
    const ZIMConnectInput::Local local = input.Eval(input.GetParam(iUnknowns));
    const ZIMSurParam rate = input.GetParam(iRates);
    section.contacts[track] = {local.point, rate[0] * local.alongU + rate[1] * local.alongV};
  }

  // The apex has the cosine of half the angle as its weight w, and lies R / w from the centre on the bisector. Both
  // w and R may move along the path.
  const auto& [first, second] = section.contacts;
  const ZIMMovingPoint& center = section.center;
  const ZIMMathVector toChord = Middle(first.point, second.point) - center.point;
  const ZIMMathVector toChordRate = (first.rate + second.rate) / 2 - center.rate;
  const ZIMMathVector bisector = toChord.Normalized();
  const double weight = toChord.Norm() / iRadius;
  const double weightRate = (Dot(toChordRate, bisector) - weight * iRadiusRate) / iRadius;
  const ZIMMathVector apex = weight * center.point.AsVector() + iRadius * bisector;
  const ZIMMathVector apexRate = weightRate * center.point.AsVector() + weight * center.rate + iRadiusRate * bisector +
                                 iRadius * ZIMDerivNormedVector(toChord, toChordRate);
  section.apex = {apex[0], apex[1], apex[2], weight};
  section.apexRate = {apexRate[0], apexRate[1], apexRate[2], weightRate};
  if (!iConicParameter) return section;
  // Where the tangents at the contacts are parallel they meet nowhere, and no fraction of the way there exists.
  if (!(weight > kLeastDivisor))
    throw ZIMGeometricObjectsInternalError("A conic section needs end tangents that meet; these are parallel.");

  // The conic keeps the corner K = apex / w of the arc's poles as its middle pole, with the weight p / (1 - p), so that
  // its middle (M + w K) / (1 + w) lies at the fraction p from the middle M of the chord to K.
  const ZIMMathVector corner = apex / weight;
  const ZIMMathVector cornerRate = (apexRate - weightRate * corner) / weight;
  const double conicWeight = *iConicParameter / (1 - *iConicParameter);
  const ZIMMathVector conicApex = conicWeight * corner, conicApexRate = conicWeight * cornerRate;
  section.apex = {conicApex[0], conicApex[1], conicApex[2], conicWeight};
  section.apexRate = {conicApexRate[0], conicApexRate[1], conicApexRate[2], 0};
  section.isCircular = false;
  return section;
}
