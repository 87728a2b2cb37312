// Whether a relimitation ribbon of a fillet bounds a part of the fillet that lies along its edges: the two stretches
// are compared along the track edge that the ribbon shares with the fillet's sections.

#include "fillet/relimitation/initial_sections.h"

#include <algorithm>
#include <array>

#include "geometry/ZIMEdgeCurve.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

/// The parameters of a section's two ends along its track iTrack on support iSupport, read on the track's own curve.
bool StretchOnTrack(const ZIMTopRibNuplet& iSection, int iSupport, const ZIMEdge* iTrack, ZIMCrvParam& oLow,
                    ZIMCrvParam& oHigh) {
  std::array<ZIMCrvParam, 2> params;
  ZIMCrvParam atStart;
  const ZIMEdgeCurve* own = TopologicalBasic::GetGeometryOn(iTrack->GetStartVertex(), iTrack, atStart);
  if (!own) return false;
  for (const int end : {kAtStart, kAtEnd}) {
    ZIMVertex* vertex = iSection.GetEndVertex(end, iSupport);
    ZIMCrvParam& param = params[end == kAtStart ? 0 : 1];
    if (vertex) {
      if (TopologicalBasic::GetGeometryOn(vertex, iTrack, param) != own) return false;
      continue;
    }
    ZIMCurve* read = nullptr;
    if (!iSection.GetEndParam(end, iSupport, param, &read)) return false;
    if (read && read != own) {
      if (!own->IsContaining(read)) return false;
      param = own->GetEquivalentParam(param, read, own);
    }
  }
  oLow = std::min(params[0], params[1]);
  oHigh = std::max(params[0], params[1]);
  return true;
}

/// Whether a section of the fillet's own that is in runs along the track over a part of the stretch (iLow, iHigh), or
/// where the stretch of one along it cannot be read.
bool MeetsSectionInAlong(const ZIMTopRib& iFillet, const ZIMEdge* iTrack, const ZIMCrvParam& iLow,
                         const ZIMCrvParam& iHigh) {
  for (int other = iFillet.GetStartOfRib(); other >= 1 && other <= iFillet.GetEndOfRib(); ++other) {
    const ZIMTopRibNuplet* beside = iFillet.GetNuplet(other);
    if (!beside || !(beside->GetSolType() & kSolIn)) continue;
    for (int on = 1; on <= beside->GetDimension(); ++on) {
      if (beside->GetTrack(on) != iTrack) continue;
      ZIMCrvParam besideLow, besideHigh;
      if (!StretchOnTrack(*beside, on, iTrack, besideLow, besideHigh)) return true;
      if (std::max(iLow, besideLow) < std::min(iHigh, besideHigh)) return true;
    }
  }
  return false;
}

}  // namespace

bool RunsBesideInitialSection(ZIMRlmRib* iRibbon) {
  ZIMTopRib* fillet = iRibbon ? iRibbon->GetRibToRelimit() : nullptr;
  if (!fillet) return true;
  for (int index = iRibbon->GetStartOfRib(); index >= 1 && index <= iRibbon->GetEndOfRib(); ++index) {
    const ZIMTopRibNuplet* section = iRibbon->GetNuplet(index);
    if (!section) return true;
    for (int support = 1; support <= section->GetDimension(); ++support) {
      auto* track = ZIMCast<ZIMEdge>(section->GetTrack(support));
      if (!track) continue;
      if (track->GetStartVertex() == track->GetEndVertex()) return true;
      ZIMCrvParam low, high;
      if (!StretchOnTrack(*section, support, track, low, high) || MeetsSectionInAlong(*fillet, track, low, high))
        return true;
    }
  }
  return false;
}
