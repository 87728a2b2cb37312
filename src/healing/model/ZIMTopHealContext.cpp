/*
 * Completes the settings of a healing run from its container and answers questions about them.
 * Init comes first: it links the container, which Dump needs to find its output, and fills in the
 * tolerances that were left open. The flexible surfaces are handed over as one list and then only
 * looked up.
 */
#include "healing/model/ZIMTopHealContext.h"

#include <utility>

#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/dump_output.h"
#include "ribbon/model/ribbon_types.h"

void ZIMTopHealContext::Init(ZIMTopHealContainer* iContainer) {
  ZIM_RETURN_IF_NULL(iContainer);
  _Container = iContainer;
  _DumpLevel = iContainer->GetDebugLevel();
  // A negative tolerance means that none was given, and the resolution takes its place: -1 is
  // replaced, 0 is kept. Values already set survive another Init.
  if (_EdgeTolerance < 0) _EdgeTolerance = iContainer->GetResolution();
  if (_VertexTolerance < 0) _VertexTolerance = iContainer->GetResolution();
}

short ZIMTopHealContext::GetLevel() const {
  // Level 0 counts as not set and is reported.
  ZIM_RETURN_IF_NULL(_Level != 0, 0);
  return _Level;
}

void ZIMTopHealContext::SetFlexibleSurfaces(const ZIMList<ZIMSurface*>& iSurfaces) {
  // Lists are not merged: once surfaces are stored, another call throws. An empty list stores
  // nothing, so a later call is still accepted.
  if (!_FlexibleSurfaces.empty()) ThrowInvalidInput();
  _FlexibleSurfaces.insert(iSurfaces.begin(), iSurfaces.end());
}

bool ZIMTopHealContext::IsFlexibleSurface(const ZIMSurface* iSurface) const {
  ZIM_RETURN_IF_NULL(iSurface, false);
  // The lookup goes by pointer, so a duplicate of a flexible surface is not recognised as one.
  return _FlexibleSurfaces.contains(iSurface);
}

void ZIMTopHealContext::Dump() const {
  const DumpOutput dump(_Container, _DumpLevel);
  if (!dump.IsOn()) return;
  std::pair<const char*, bool> flags[] = {
      {"\n  _SmoothOnly        : ", _SmoothOnly},
      {"\n  _FreezeDoneForInputRemoval        : ", _FreezeDoneForInputRemoval},
      {"\n  _HealSpecifiedEdgesOnly        : ", _HealSpecifiedEdgesOnly},
      {"\n  _HealFreeBorders        : ", _HealFreeBorders},
      {"\n  _KeepFPCforBorder        : ", _KeepFPCforBorder},
      {"\n  _RecupGapStocke        : ", _RecupGapStocke},
      {"\n  _SurfaceAnalyse        : ", _SurfaceAnalyse},
      {"\n  _OffsetAnalyse        : ", _OffsetAnalyse},
      {"\n  _IsoparAnalyse        : ", _IsoparAnalyse},
      {"\n  _EdgeGapAnalyse        : ", _EdgeGapAnalyse},
      {"\n  _DbgMode        : ", _DbgMode},
      {"\n  _STEPMode        : ", _STEPMode},
      {"\n  _SASMode        : ", _SASMode},
      {"\n  _FlexibleMode        : ", _FlexibleMode},
      {"\n  _3DSketcherMode        : ", _3DSketcherMode},
  };
  // The first two flags change places in a file, where _FreezeDoneForInputRemoval comes before
  // _SmoothOnly; the array is not const for this reason.
  if (dump.IsInFile()) std::swap(flags[0], flags[1]);
  dump.Get() << "\n                                              -- HealContext --";
  for (const auto& [label, value] : flags) dump.Get() << label << TrueOrFalse(value);
}
