/*
 * Small helpers for the healing operators: an exact test of a debug switch, the deleter behind
 * ZIMScopedBody and a one-line dump of tags.
 */
#include "healing/operators/operator_helpers.h"

#include "base/debug.h"
#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMBody.h"

bool IsDebugSwitch(const char* iName, std::string_view iValue) { return ZIMMathDebug::_stringGetEnv(iName) == iValue; }

void ZIMBodyRemover::operator()(ZIMBody* iBody) const {
  // The body names its own factory, so the deleter carries no state.
  iBody->GetFactory()->Remove(iBody, ZIMRemoveMode::kWithDependencies);
}

void DumpTags(ZIMQRXOutput& ioOut, const char* iLabel, const ZIMListPtrZIMGeometry& iObjects) {
  ioOut << iLabel;
  for (const ZIMGeometry* object : iObjects) ioOut << TagOf(object) << " ";
  ioOut << "\n";
}
