// Which of two relimitation ribbons that end on one skin surface of a fillet ribbon went less far along it.

#include <cmath>
#include <optional>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMTolerance.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// The support of a relimitation section that runs on the skin.
inline constexpr int kSkinTrackSupport = 1;

/// Where a vertex of a section's skin track lies on the skin face: the p-curve of the track there and the surface
/// parameter; nothing when the track is no edge or the vertex is not on it.
struct OnSkin {
  ZIMPCurve* curve = nullptr;
  ZIMSurParam param;
};

std::optional<OnSkin> LocateOnSkin(ZIMSoftwareConfiguration* iConfig, ZIMRlmNuplet* iSection, ZIMVertex* iVertex) {
  ZIMCell* track = iSection->GetTrack(kSkinTrackSupport, nullptr);
  ZIMFace* face = iSection->GetSkinFace();
  if (!track || track->GetDimension() != kEdgeDimension || !iVertex || !face) return std::nullopt;
  ZIMCrvParam param;
  ZIMPCurve* curve = TopologicalBasic::GetGeometryOn(iConfig, iVertex, static_cast<ZIMEdge*>(track), face, param);
  if (!curve) return std::nullopt;
  return OnSkin{curve, curve->EvalSurParam(param)};
}

/// The parameter of the skin surface that the exported section's skin track runs along, an iso line of the surface:
/// its axis (0 for u, 1 for v), and whether it grows in the ribbon's direction.
struct GrowingParam {
  int axis = -1;
  bool increasing = false;
};

/// Nothing when the track's ends do not lie on one iso line of the surface.
std::optional<GrowingParam> FindGrowingParam(ZIMSoftwareConfiguration* iConfig, ZIMRlmNuplet* iExported, int iDir) {
  const std::optional<OnSkin> ahead =
      LocateOnSkin(iConfig, iExported, iExported->GetEndVertex(iDir, kSkinTrackSupport));
  const std::optional<OnSkin> behind =
      LocateOnSkin(iConfig, iExported, iExported->GetEndVertex(-iDir, kSkinTrackSupport));
  if (!ahead || !behind || ahead->curve != behind->curve) return std::nullopt;
  auto* line = ZIMCast<ZIMPLine>(ahead->curve);
  if (!line) return std::nullopt;
  int axis = -1;
  if (line->GetIsoDirection() == ZIMIsoDirection::kConstantV)
    axis = 0;
  else if (line->GetIsoDirection() == ZIMIsoDirection::kConstantU)
    axis = 1;
  if (axis < 0) return std::nullopt;
  return GrowingParam{axis, ahead->param[axis] > behind->param[axis]};
}

}  // namespace

int ZIMBlendRib::GetSmallestPropagatedRlmRib(const ZIMRawCollint& iDirs, const ZIMListPtrZIMRlmRib& iRibs) {
  if (iDirs.Size() != iRibs.Size() || iRibs.Size() != 2) ThrowInvalidInput();
  ZIMRlmRib* first = iRibs[1];
  ZIMRlmRib* second = iRibs[2];
  ZIM_RETURN_IF_NULL(first && second, 0);
  const int dir1 = iDirs[1];
  const int dir2 = iDirs[2];
  if (first->LastExported(dir1) == 0 || second->LastExported(dir2) == 0) return 0;
  auto* end1 = static_cast<ZIMRlmNuplet*>(first->GetEndNuplet(dir1));
  auto* end2 = static_cast<ZIMRlmNuplet*>(second->GetEndNuplet(dir2));
  ZIM_RETURN_IF_NULL(end1 && end2, 0);

  // Both ends must lie on one skin surface, complete there.
  ZIMFace* face1 = end1->GetSkinFace();
  ZIMFace* face2 = end2->GetSkinFace();
  ZIM_RETURN_IF_NULL(face1 && face2 && face1->GetSurface() && face2->GetSurface(), 0);
  if (face1->GetSurface() != face2->GetSurface()) return 0;
  const int rlmIndex = end1->GetRlmIndex();
  if (rlmIndex != end2->GetRlmIndex()) ZIMFailAssertion("RlmIndex == (OthLastNup->GetRlmIndex())");
  if (!end1->IsComplete(dir1, rlmIndex) || !end2->IsComplete(dir2, rlmIndex)) return 0;

  auto* exported = static_cast<ZIMRlmNuplet*>(first->GetNuplet(first->LastExported(dir1)));
  if (!exported->GetSkinFace() || exported->GetSkinFace()->GetSurface() != face1->GetSurface()) return 0;
  const ZIMSupContact contact = end1->GetSupContact(dir1, 3 - rlmIndex);
  if (contact.GetContactType() & kContactOnBorder) {
    bool allOut = false;
    if (IsOnFreeEnd(first->GetRelativeOrientation() * dir1, contact.GetLinkCell(), allOut)) return 0;
  }

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const std::optional<GrowingParam> growing = FindGrowingParam(config, exported, dir1);
  if (!growing) return 0;
  const int axis = growing->axis;
  const bool increasing = growing->increasing;

  const std::optional<OnSkin> tip1 = LocateOnSkin(config, end1, end1->GetEndVertex(dir1, kSkinTrackSupport));
  const std::optional<OnSkin> tip2 = LocateOnSkin(config, end2, end2->GetEndVertex(-dir1, kSkinTrackSupport));
  if (!tip1 || !tip2) return 0;
  const double a = tip1->param[axis];
  const double b = tip2->param[axis];
  if (std::abs(a - b) < ZIMGetTolerance(GetFactory()).GetParameterTolerance()) return 0;
  if (increasing) return b <= a ? 2 : 1;
  return b <= a ? 1 : 2;
}
