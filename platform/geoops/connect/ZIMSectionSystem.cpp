/*
 * Balances the references on a section system's inputs and measures how a section advances. The
 * constructor takes the references, and the destructor lets go through HoldInputs, which ignores a
 * repeated state, so none is released twice.
 */
#include "geoops/connect/ZIMSectionSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geoops/connect/connect_tolerances.h"

ZIMSectionSystem::ZIMSectionSystem(std::vector<ZIMConnectInput> iInputs) : _Inputs(std::move(iInputs)) {
  for (const ZIMConnectInput& input : _Inputs) {
    input.AddRef();
    _NbParams += input.GetNbParams();
  }
}

ZIMSectionSystem::~ZIMSectionSystem() { HoldInputs(false); }

void ZIMSectionSystem::HoldInputs(bool iIsHolding) const {
  if (std::exchange(_IsHoldingInputs, iIsHolding) == iIsHolding) return;
  for (const ZIMConnectInput& input : _Inputs) {
    if (iIsHolding)
      input.AddRef();
    else
      input.Release();
  }
}

void ZIMSectionSystem::ThrowNoSuchInput() { throw ZIMGeometricObjectsInternalError("The connect has no such input."); }

ZIMConnectPoint ZIMSectionSystem::ToConnectPoint(const ZIMMarchVector& iUnknowns) const {
  ZIMConnectPoint point{};
  std::copy_n(iUnknowns.begin(), _NbParams, point.begin());
  return point;
}

double ZIMSectionSystem::GetAdvance(const ZIMCrossSection& iSection) const {
  if (iSection.IsDegenerate()) return 0;
  const ZIMMathVector forward = Cross(iSection.GetNormal(1), iSection.GetNormal(0)).Normalized();
  const double ofCenter = Dot(iSection.center.rate, forward);
  double sum = ofCenter;
  for (int track = 0; track < 2; ++track) {
    const double ofTrack = Dot(iSection.contacts[track].rate, forward);
    // Speeds at or below kConnectLeastSpeed are too small to count as opposing. With the centre at
    // 2 and tracks at 3 and -1, a surface under the second track makes the result -1; an edge
    // there is left out, giving 2 + 3 = 5.
    const bool opposes = ofTrack * ofCenter < 0 && std::min(std::abs(ofTrack), std::abs(ofCenter)) > kConnectLeastSpeed;
    if (opposes && _Inputs[track].GetSurface()) return ofTrack;
    if (!opposes) sum += ofTrack;
  }
  return sum;
}
