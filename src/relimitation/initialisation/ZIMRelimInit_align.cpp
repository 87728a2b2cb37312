// In align mode the relimitation faces are extended towards the other shell; the free loops answer for their zones at
// the limits of a box.

#include <array>
#include <cmath>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMSurface.h"
#include "geoops/extrapolation/surface_limits.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMTolerance.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/initialisation/ZIMRelimInit.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"

namespace {

constexpr const char* kAlignLabel = "ZIMRelimInit::ExtrapolRCFForAlign";
/// The thinness from which a shell lying beside the other along one axis is drawn towards it.
constexpr double kThinShellRatio = 100.0;
/// The most a relimitation face grows on one side, in ranges of the face.
constexpr double kMaxExtensionRatio = 10.0;
/// The scale of the relimiting shell's box before the ratio came from the macro tool.
constexpr double kFormerBoxScale = 3.0;

/// When the skin's box lies beside the scaled box along exactly one axis, and is thin along it against its other
/// extents, the skin's box is drawn to the middle of the scaled box on that axis.
void DrawThinBoxTowards(const ZIMMathBox& iScaled, ZIMMathBox& ioSkinBox) {
  int separatingAxis = -1;
  int nbSeparated = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (iScaled.GetLow()[axis] > ioSkinBox.GetHigh()[axis] || ioSkinBox.GetLow()[axis] > iScaled.GetHigh()[axis]) {
      ++nbSeparated;
      separatingAxis = axis;
    }
  }
  if (nbSeparated != 1) return;
  const ZIMMathVector extents = ioSkinBox.GetExtents();
  const double thickness = extents[separatingAxis];
  for (int axis = 0; axis < 3; ++axis)
    if (axis != separatingAxis && extents[axis] < kThinShellRatio * thickness) return;
  ZIMMathPoint target = ioSkinBox.GetCenter();
  target[separatingAxis] = iScaled.GetCenter()[separatingAxis];
  ioSkinBox.AddInside(target);
}

}  // namespace

void ZIMRelimInit::ExtrapolRCFForAlign(double iRatio) {
  ZIM_RETURN_IF_NULL(_RelimitingShell && _SkinShell);
  const ZIMMathBox relimitingBox = _RelimitingShell->GetBoundingBox();
  ZIMMathBox skinBox = _SkinShell->GetBoundingBox();

  const short level = GetQRXLevel(_Config, kAlignLabel);
  ZIMMathBox scaled = relimitingBox;
  scaled.LocalScale(level < ZIMQRXVersionLevel_Relim_TrimSew_FaceExtrapolRatioVsVolumeBox ? kFormerBoxScale : iRatio);
  ZIMMathBox target;
  target.SetToIntersection(scaled, skinBox);
  if (level >= ZIMQRXVersionLevel_TrimSew_ExtrapolRCFForAlign && target.IsEmpty() && !scaled.IsEmpty() &&
      !skinBox.IsEmpty()) {
    DrawThinBoxTowards(scaled, skinBox);
    target.SetToIntersection(scaled, skinBox);
  }

  for (LoopKind kind : {LoopKind::kFreeInner, LoopKind::kFreeOuter, LoopKind::kInnerContact, LoopKind::kOuterContact}) {
    if (GetNbLoops(kind) == 0) continue;
    ZIMRelimCandidateFaces* loop = GetLoop(kind, 1);
    ZIM_RETURN_IF_NULL(loop);
    ZIMListPtrZIMEdge edges;
    ZIMListPtrZIMFace initialFaces;
    ZIMListPtrZIMFace relimFaces;
    loop->GetBorderElementsLists(edges, initialFaces, relimFaces);
    ExtrapolRelimFacesForAlign(edges, relimFaces, target);
  }
}

void ZIMRelimInit::ExtrapolRelimFacesForAlign(const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iFaces,
                                              const ZIMMathBox& iBox) {
  ZIM_RETURN_IF_NULL(_Body);
  const double rangeTolerance = ZIMGetTolerance(_Body->GetFactory()).GetParameterTolerance();
  for (int index = 1; index <= iFaces.Size(); ++index) {
    ZIMFace* face = iFaces[index];
    ZIMEdge* edge = index <= iEdges.Size() ? iEdges[index] : nullptr;
    ZIM_RETURN_IF_NULL(face && edge);
    ZIMSurface* surface = face->GetSurface();
    const ZIMSurLimits* faceLimits = face->GetLimits();
    ZIM_RETURN_IF_NULL(surface && faceLimits && edge->GetStartVertex());
    const ZIMSurLimits limits = *faceLimits;
    ZIMSurParam from;
    if (!TopologicalBasic::GetGeometryOn(_Config, face, edge, edge->GetStartVertex(), from)) continue;

    ZIMSurLimits heuristic;
    if (!GetExtrapolSurfaceHeuristicLimits(surface, limits, from, iBox, heuristic)) continue;

    // How far beyond each side of the face the box calls for, in ranges of the face.
    std::array<double, 4> ratios = {0, 0, 0, 0};
    const double sizeU = limits.GetSizeU();
    const double sizeV = limits.GetSizeV();
    if (sizeU > rangeTolerance) {
      if (heuristic.GetLowU() < limits.GetLowU()) ratios[0] = (limits.GetLowU() - heuristic.GetLowU()) / sizeU;
      if (heuristic.GetHighU() > limits.GetHighU()) ratios[1] = (heuristic.GetHighU() - limits.GetHighU()) / sizeU;
    }
    if (sizeV > rangeTolerance) {
      if (heuristic.GetLowV() < limits.GetLowV()) ratios[2] = (limits.GetLowV() - heuristic.GetLowV()) / sizeV;
      if (heuristic.GetHighV() > limits.GetHighV()) ratios[3] = (heuristic.GetHighV() - limits.GetHighV()) / sizeV;
    }
    for (double& ratio : ratios) ratio = std::min(ratio, kMaxExtensionRatio);

    // Only the growth of the surface matters here.
    ZIMSurLimits unused;
    ZIMExtandSurLimits(_Config, limits, surface->GetLimits(), 0.0, unused, surface, kExtendAllSides, true, ratios[0],
                       ratios[1], ratios[2], ratios[3], kNoSurSides);
  }
}

bool ZIMRelimInit::FindElementsOnBoxLimits(const ZIMSurLimits& iBox, double iTolerance) {
  bool isFound = false;
  for (LoopKind kind : {LoopKind::kFreeInner, LoopKind::kFreeOuter})
    for (ZIMRelimCandidateFaces* loop : GetLoops(kind))
      if (loop->FindInsideZonesWithinBoxLimits(iBox, iTolerance)) isFound = true;
  return isFound;
}

bool ZIMRelimInit::CreateEdgesOnBoxLimits(const ZIMSurLimits& iBox, int& oUSide, ZIMListPtrZIMEdge& oUEdges,
                                          int& oVSide, ZIMListPtrZIMEdge& oVEdges) {
  bool isCreated = false;
  for (LoopKind kind : {LoopKind::kFreeInner, LoopKind::kFreeOuter})
    for (ZIMRelimCandidateFaces* loop : GetLoops(kind))
      if (loop->CreateEdgesOnBoxLimits(iBox, oUSide, oUEdges, oVSide, oVEdges)) isCreated = true;
  return isCreated;
}

namespace {

/// Whether the value lies away from both ends of a closed direction.
bool IsAwayFromEnds(double iValue, double iLow, double iHigh, double iTolerance) {
  return std::abs(iValue - iLow) >= iTolerance && std::abs(iValue - iHigh) >= iTolerance;
}

/// Whether every inside zone of the loop lies on the seam of its closed surface; none at a zone without surface.
std::optional<bool> AreZonesOnSeam(const ZIMRelimCandidateFaces& iLoop, double iTolerance) {
  ZIMListPtrZIMFace initialFaces;
  iLoop.GetListOfInitialFaces(initialFaces);
  for (int zone = 1; zone <= iLoop.GetNbInsideZones(); ++zone) {
    const ZIMRelimCandidateFaces::InsideZone& data = iLoop.GetInsideZoneData(zone);
    ZIMFace* face = data.first >= 1 && data.first <= initialFaces.Size() ? initialFaces[data.first] : nullptr;
    ZIMSurface* surface = face ? face->GetSurface() : nullptr;
    ZIM_RETURN_IF_NULL(surface, std::nullopt);
    const ZIMSurLimits limits = surface->GetLimits();
    // A zone away from both ends of a closed direction does not lie on the seam.
    const bool isAwayInU = IsAwayFromEnds(data.start.GetParamU(), limits.GetLowU(), limits.GetHighU(), iTolerance) &&
                           IsAwayFromEnds(data.end.GetParamU(), limits.GetLowU(), limits.GetHighU(), iTolerance);
    const bool isAwayInV = IsAwayFromEnds(data.start.GetParamV(), limits.GetLowV(), limits.GetHighV(), iTolerance) &&
                           IsAwayFromEnds(data.end.GetParamV(), limits.GetLowV(), limits.GetHighV(), iTolerance);
    if ((surface->IsClosedInU() && isAwayInU) || (surface->IsClosedInV() && isAwayInV)) return false;
  }
  return true;
}

}  // namespace

bool ZIMRelimInit::CheckElementsAreOnClosureFrontier() const {
  ZIM_RETURN_IF_NULL(_Body, false);
  const double equalTolerance = ZIMGetTolerance(_Body->GetFactory()).GetParameterTolerance();
  for (LoopKind kind : {LoopKind::kFreeInner, LoopKind::kFreeOuter}) {
    for (ZIMRelimCandidateFaces* loop : GetLoops(kind)) {
      ZIMRawCollint frontierU;
      ZIMRawCollint frontierV;
      loop->GetListOfEdgeOnFrontierU(frontierU);
      loop->GetListOfEdgeOnFrontierV(frontierV);
      if (!frontierU.IsEmpty() || !frontierV.IsEmpty()) continue;
      const std::optional<bool> isOnSeam = AreZonesOnSeam(*loop, equalTolerance);
      if (!isOnSeam || !*isOnSeam) return false;
    }
  }
  return true;
}
