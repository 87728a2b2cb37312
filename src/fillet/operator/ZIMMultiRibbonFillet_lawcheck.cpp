// The check of a radius law against the spine that it runs along.

#include <cmath>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "geometry/ZIMCompositeLaw.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMWire.h"

namespace {

/// The bands within which two values, and two first derivatives, of a law count as equal.
struct LawBands {
  double value;
  double derivative;
};

LawBands BandsOf(const ZIMTolerance& iTolerance) {
  return {std::sqrt(iTolerance.GetResolution()), std::sqrt(iTolerance.GetScalarEpsilon())};
}

/// Every parameter where the law takes the value: the roots that the search gives and, since it gives only the two
/// ends of a stretch at that value, the middle of each such stretch.
std::vector<double> PlacesOfValue(const ZIMCompositeLaw& iLaw, double iValue, double iTolerance) {
  const std::vector<double> roots = iLaw.Solve(iValue, iTolerance);
  std::vector<double> places;
  for (std::size_t k = 0; k < roots.size(); ++k) {
    if (k > 0) {
      const double middle = (roots[k - 1] + roots[k]) / 2;
      if (std::abs(iLaw.Eval(middle) - iValue) <= iTolerance) places.push_back(middle);
    }
    places.push_back(roots[k]);
  }
  return places;
}

}  // namespace

bool ZIMMultiRibbonFillet::CheckRadiusLawValidity(ZIMCompositeLaw* iLaw, ZIMBody* iSpineBody) {
  if (!iLaw || !iSpineBody) ThrowInternalError(kCodeBadRadius);
  ZIMDomain* spine = iSpineBody->GetDomain(1);
  if (!spine) ThrowInternalError(kCodeBadRadius);
  const auto* wire = ZIMCast<ZIMWire>(spine);
  const ZIMTolerance& tolerance = ZIMGetTolerance(wire ? wire->GetFactory() : iLaw->GetFactory());
  const LawBands bands = BandsOf(tolerance);
  const double low = iLaw->GetLow(), high = iLaw->GetHigh();

  // Around a closed spine the radius must come back to itself, with its slope.
  if (wire && wire->IsClosed()) {
    const double valueGap = iLaw->Eval(low) - iLaw->Eval(high);
    const double slopeGap = iLaw->EvalFirstDeriv(low) - iLaw->EvalFirstDeriv(high);
    bool periodic = valueGap <= bands.value && slopeGap <= bands.derivative;
    // The older test let a law through whose signed gaps were negative, however large.
    if (HasLevel(ZIMQRXVersionLevel_TopRibSewing_ErrorForOnlyUnknownFaces, _Config,
                 "ZIMMultiRibbonFillet::CheckRadiusLawValidity")) {
      periodic = periodic && std::abs(valueGap) <= bands.value && std::abs(slopeGap) <= bands.derivative;
    }
    if (!periodic) throw ZIMTopOpInError("TopOpInDistanceLawNotPeriodicForClosedSpine_ERR_6142");
  }

  double least = 0, greatest = 0;
  iLaw->GetValueRange(least, greatest);
  if (least < -bands.value) throw ZIMTopOpInError("TopOpInDistanceLawNegativeValue_ERR_6141");

  // A radius may vanish only at an end of the spine.
  if (least < bands.value) {
    for (double t : PlacesOfValue(*iLaw, least, tolerance.GetResolution())) {
      if (t - low >= bands.value && high - t >= bands.value) {
        throw ZIMTopOpInError("TopOpInDistanceLawZeroExceptAtEnds_ERR_6143");
      }
    }
  }
  return true;
}
