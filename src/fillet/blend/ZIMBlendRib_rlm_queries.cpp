// What the relimitation loop asks a fillet ribbon about the relimitation ribbons along it, and their upkeep when one
// is replaced.

#include <algorithm>
#include <optional>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "geometry/ZIMEdgeCurve.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/ZIMEdge.h"

namespace {

/// The place of a relimitation ribbon's end on the reference track of the geometric section under it; nothing when
/// its skin track matches no track of that geometry.
std::optional<ZIMCrvParam> EndOnReferenceTrack(ZIMRlmRib* iRib, int iDir, ZIMTopRibGeoNuplet* iGeoNuplet) {
  // The end section is taken by index in the sense of iDir, and Required guards both it and its
  // tool before they are used.
  ZIMTopRibNuplet* end = Required(iRib->GetNuplet(iRib->GetEndNupletIndex(iDir)));
  auto* tool = ToRlmTool(end->GetTool());
  const int skin = Required(tool)->GetSkinToRlm();
  auto* edge = ZIMCast<ZIMEdge>(end->GetTrack(skin));
  // A skin track that is not an edge, such as a vertex, has no curve to compare, so the end gets
  // no place.
  if (!edge) return std::nullopt;
  ZIMCrvParam param;
  end->GetSupContact(iDir, skin).GetCrvParam(edge, param);
  ZIMEdgeCurve* curve = edge->GetCurve();
  if (!curve) return std::nullopt;
  // Tracks of the geometric section count from 0 here, unlike the supports of a topological
  // section, which count from 1. The first track whose curve the edge's curve contains is used.
  for (int track = 0; track < iGeoNuplet->GetDimension(); ++track) {
    auto* trackCurve = ZIMCast<ZIMCurve>(iGeoNuplet->GetTrack(track));
    if (!trackCurve || !curve->IsContaining(trackCurve)) continue;
    ZIMCrvParam onReference;
    // Parameters on different tracks can't be compared directly, so the point is carried over to
    // the reference track, which both ribbons' ends share.
    iGeoNuplet->GetPointOnTrack(track, param, iGeoNuplet->GetSuppReference(), onReference);
    return onReference;
  }
  return std::nullopt;
}

}  // namespace

// Returns a position in iDirs and iRibs, counted from 1, or 0 when the ribbons can't be ordered. A
// running best is kept and each later ribbon is compared with it; one undecidable pair ends the
// whole search with 0.
int ZIMBlendRib::GetSmallestRlmRib(const ZIMRawCollint& iDirs, const ZIMListPtrZIMRlmRib& iRibs, int iSense) {
  if (iDirs.IsEmpty()) return 0;
  if (iDirs.Size() == 1) return 1;
  ZIM_RETURN_IF_NULL(iRibs.Size() >= iDirs.Size() && iRibs[1], 0);

  int best = 1;
  int orientation = 0;
  int bestOrigin = iRibs[1]->FindOriginalNuplet(iDirs[1], orientation, nullptr, false);
  // The direction relative to this ribbon, not to the relimitation ribbon, which may run the other
  // way. The first ribbon sets it for all the others.
  const int sense = orientation * iDirs[1];
  for (int position = 2; position <= iDirs.Size(); ++position) {
    ZIMRlmRib* rib = iRibs[position];
    ZIM_RETURN_IF_NULL(rib, 0);
    int otherOrientation = 0;
    const int origin = rib->FindOriginalNuplet(iDirs[position], otherOrientation, nullptr, false);
    // Ribbons that run opposite ways along this one cannot be ordered.
    if (otherOrientation * iDirs[position] != sense) return 0;
    // Multiplying by both senses turns "less far" into "smaller". With sense and iSense both 1,
    // origin 3 beats a best of 5; with sense -1 the test is -3 < -5, so 3 does not beat 5.
    if (origin * sense * iSense < bestOrigin * sense * iSense) {
      best = position;
      bestOrigin = origin;
      continue;
    }

    // On one geometric section, the places of the two ends on its reference track decide.
    if (!HasIndex(bestOrigin) || !HasIndex(origin)) return 0;
    // Indices are checked before this point because an origin that is no index of this ribbon has
    // no section to read.
    ZIMTopRibGeoNuplet* geometry = GetNuplet(bestOrigin)->ReadGeoNuplet();
    if (!geometry || geometry != GetNuplet(origin)->ReadGeoNuplet()) return 0;
    const std::optional<ZIMCrvParam> bestPlace = EndOnReferenceTrack(iRibs[best], iDirs[best], geometry);
    if (!bestPlace) return 0;
    const std::optional<ZIMCrvParam> place = EndOnReferenceTrack(rib, iDirs[position], geometry);
    if (!place) return 0;
    const int reference = geometry->GetSuppReference();
    // Equal places let the later ribbon take over, so on a tie the answer depends on the order of
    // the lists.
    bool takesOver = geometry->IsEqual(*bestPlace, reference, *place, reference);
    if (!takesOver) {
      const int trackOrientation = geometry->GetTrackOrientation(reference);
      const int common = geometry->GetCommonTrackOrientation();
      // When the two orientations multiply to 1, the smaller parameter wins: 2.0 takes over from
      // 3.0. When they multiply to -1 the larger one does: for 4.0 against 3.0 both sides of the
      // comparison are false, hence equal.
      takesOver = (*place < *bestPlace) == (common * trackOrientation == 1);
    }
    if (takesOver) {
      best = position;
      bestOrigin = origin;
    }
  }
  return best;
}

// Both ribbons must run the same way along this one. Then the first origin must lie beyond the
// second in that sense, or both must rest on the same geometric section.
bool ZIMBlendRib::HasCompatibleBlendSupport(ZIMTopRib* iFirst, int iFirstDir, ZIMTopRib* iSecond, int iSecondDir) {
  auto* first = ToRlmRib(iFirst);
  auto* second = ToRlmRib(iSecond);
  ZIM_RETURN_IF_NULL(first && second, false);
  const bool walk = _UnTwist != nullptr;
  int firstOrientation = 0, secondOrientation = 0;
  const int firstOrigin = first->FindOriginalNuplet(iFirstDir, firstOrientation, nullptr, walk);
  const int secondOrigin = second->FindOriginalNuplet(iSecondDir, secondOrientation, nullptr, walk);
  const int firstSense = firstOrientation * iFirstDir, secondSense = secondOrientation * iSecondDir;
  if (firstSense != secondSense) return false;
  // With sense -1 and origins 2 and 5, -2 > -5 holds, since walking backwards reaches 2 after 5.
  if (firstSense * firstOrigin > secondSense * secondOrigin) return true;
  if (!HasIndex(firstOrigin) || !HasIndex(secondOrigin)) return false;
  ZIMTopRibGeoNuplet* geometry = GetNuplet(firstOrigin)->ReadGeoNuplet();
  return geometry && geometry == GetNuplet(secondOrigin)->ReadGeoNuplet();
}

void ZIMBlendRib::UpdateWithReplacedRlmRib(ZIMRlmRib* iOld, ZIMRlmRib* iNew) {
  if (!iOld || !iNew || !_MacroTool || GetSize() < 1) return;
  const int orientation = iOld->GetRelativeOrientation();
  // The ends are swapped when the orientation is -1, so that start and end follow this ribbon's
  // sections. The orientation is read from the old ribbon but applied to the new one.
  ZIMVertex* start = iNew->GetEndVertex(-orientation, 1);
  ZIMVertex* end = iNew->GetEndVertex(orientation, 1);

  // The range of sections that the new ribbon covers, on the first support that shows its start.
  int first = 0, last = 0, support = 0;
  const int nbSupports = std::min(_MacroTool->GetNbSupports(), GetNuplet(1)->GetDimension());
  for (int candidate = 1; candidate <= nbSupports && first == 0; ++candidate) {
    // Reset for each support, so that an end found on one is never paired with a start found on
    // another.
    last = 0;
    for (int index = 1; index <= GetSize(); ++index) {
      ZIMVertex* sectionStart = GetNuplet(index)->GetEndVertex(kAtStart, candidate);
      if (first == 0 && sectionStart == start) first = index;
      // The end vertex is where the section after the range begins. If sections 3 and 6 start at
      // the two vertices, the range is 3 to 5.
      if (last == 0 && sectionStart == end) last = index - 1;
    }
    // No section starts at the far end of the ribbon, so a range reaching it is recognised by the
    // last section's own end vertex.
    if (last == 0 && GetNuplet(GetSize())->GetEndVertex(kAtEnd, candidate) == end) last = GetSize();
    if (first != 0) support = candidate;
    if (first == 0 && last != 0) return;
  }
  if (first < 1 || last < 1) return;

  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  if (!macroTool) return;
  for (int surface = 1; surface <= macroTool->GetNbSurface(); ++surface)
    for (int index = first; index <= last && index <= GetSize(); ++index) {
      auto* section = AsBlend(GetNuplet(index));
      // Only records that still name the old ribbon change; other ribbons recorded on these
      // sections stay. A range whose last index precedes its first changes nothing.
      if (section->GetRlmRib(support, surface) == iOld) section->SetRlmRib(iNew, support, surface);
    }
}
