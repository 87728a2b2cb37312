// Operations of the fillet ribbon that are declared but not written yet: export, splits, faces and transversal edges.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"

// Export and its range

// Sides and skin utilities

// Hermetisation and transversal edges
bool ZIMBlendRib::HermetiseTransversalEdge(ZIMGeoFactory*, int, int, int, int, int, int, ZIMEdge*) { ZIM_NOT_BUILT(); }
void ZIMBlendRib::AnalyseTransversalEdge(ZIMEdge*, bool, const std::array<ZIMSurface*, 2>*, std::optional<double>,
                                         std::optional<double>) const {
  ZIM_NOT_BUILT();
}
