// The check of a radius law against the spine that it runs along.

#include <cmath>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "geometry/ZIMCompositeLaw.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMWire.h"

namespace {

/// The bands within which two values, and two first derivatives, of a law count as equal.
struct LawBands {
  double value;
  double derivative;
};

LawBands BandsOf(const ZIMGeoFactory* iFactory) {
  const ZIMTolerance& tolerance = ZIMGetTolerance(iFactory);
  return {std::sqrt(tolerance.GetResolution()), std::sqrt(tolerance.GetScalarEpsilon())};
}

}  // namespace

bool ZIMMultiRibbonFillet::CheckRadiusLawValidity(ZIMCompositeLaw* iLaw, ZIMBody* iSpineBody) {
  if (!iLaw || !iSpineBody) throw VovodadezudOdizuduveInternalError(kCodeBadRadius);
  ZIMDomain* spine = iSpineBody->GetDomain(1);
  if (!spine) throw VovodadezudOdizuduveInternalError(kCodeBadRadius);
  const auto* wire = ZIMCast<ZIMWire>(spine);
  const LawBands bands = BandsOf(wire ? wire->GetFactory() : iLaw->GetFactory());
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
    const double resolution = ZIMGetTolerance(iLaw->GetFactory()).GetResolution();
    for (double t : iLaw->Solve(least, resolution)) {
      if (t - low >= bands.value && high - t >= bands.value) {
        throw ZIMTopOpInError("TopOpInDistanceLawZeroExceptAtEnds_ERR_6143");
      }
    }
  }
  return true;
}
