// The errors that ribbon operators throw, located on the cells that show the failure, and the checks that make them.

#include <optional>
#include <string_view>

#include "base/ZIMInlineVector.h"
#include "base/faults.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/intersection/surfaces/ZIMSurfacePatch.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexBoxes.h"
#include "topology/ZIMWire.h"
#include "topology/adjacency.h"
#include "topology/edge_chains.h"
#include "topology/face_meetings.h"
#include "topology/small_bodies.h"

namespace {

constexpr std::string_view kRelimitationKey = "TopOpInDraftRelimitation_ERR_6156";
constexpr std::string_view kCollisionKey = "TopOpInDraftCollision_ERR_6154";
constexpr std::string_view kTwistKey = "TopOpInFilletInternalTwist_ERR_8057";
constexpr std::string_view kMultiRibbonKey = "TopOpInMultiRibbonImpossibleSelection_ERR_6137";
constexpr std::string_view kMaxGapKey = "TopOpInTangencyMaxGapDetection_ERR_5013";

/// A body of its own for a cell that still lives; null for another.
ZIMBody* CreateBodyOf(ZIMCell* iCell, ZIMGeoFactory* iFactory) {
  if (!iCell || iCell->IsRemoved()) return nullptr;
  if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(iCell)) return CreateBodyMonoVertex(vertex, iFactory);
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) return CreateBodyMonoWireMonoEdge(edge, iFactory);
  if (ZIMFace* face = ZIMCast<ZIMFace>(iCell)) return CreateBodyMonoShellMonoFace(face, iFactory);
  return nullptr;
}

/// An input error of that key, located on one body for each cell.
ZIMError MakeLocatedError(std::string_view iKey, ZIMGeoFactory* iFactory, const ZIMListPtrZIMCell& iCells,
                          ZIMListPtrZIMBody iSecondLocation = {}) {
  ZIMListPtrZIMBody location;
  for (ZIMCell* cell : iCells) {
    if (ZIMBody* body = CreateBodyOf(cell, iFactory)) location.Append(body);
  }
  const ZIMQRXDiagnosis diagnosis(iKey);
  iSecondLocation.RemoveNulls();
  diagnosis.SetLocation(location, iSecondLocation);
  const ZIMTopOpInError error(iKey);
  error.SetDiagnosisList({diagnosis});
  return error;
}

/// The face that ComputeErrDiags marks for the ribbon: that of the skin contact of its last section at its first end
/// still to propagate, the end before the start. Null when that cell is no face: the other end is not tried.
ZIMFace* GetFaceOfFreeEnd(ZIMRlmRib* iRib) {
  ZIM_RETURN_IF_NULL(iRib, nullptr);
  for (const int direction : {kForward, kBackward}) {
    if (!iRib->HasToPropag(direction)) continue;
    ZIMTopRibNuplet* section = iRib->GetLastNupletInList(direction);
    ZIM_RETURN_IF_NULL(section, nullptr);
    const int skin = SkinIndexOf(iRib);
    if (skin == 0) return nullptr;
    return ZIMCast<ZIMFace>(section->GetSupContact(direction, skin).GetBaseCell());
  }
  return nullptr;
}

/// Appends a body of one edge for each stretch where the two faces cross; whether they cross.
bool AppendFaceCrossings(ZIMFace* iFirst, ZIMFace* iSecond, ZIMGeoFactory* iFactory, ZIMListPtrZIMBody& ioCrossings) {
  bool isCrossed = false;
  for (const ZIMStretchInFace& stretch : FindFaceCrossings(iFirst, iSecond)) {
    isCrossed = true;
    if (ZIMBody* body = CreateBodyOfStretch(stretch, iFactory)) ioCrossings.Append(body);
  }
  return isCrossed;
}

}  // namespace

ZIMError MakeDiagError(int iCode, ZIMGeoFactory* iFactory, const ZIMListPtrZIMCell& iCells) {
  switch (iCode) {
    case kErrorInitialization: return MakeLocatedError("TopOpInInitialization_ERR_5004", iFactory, iCells);
    case kErrorTangentIntersection:
      return MakeLocatedError("TopOpInRibbonInitializationWithTangentIntersection_ERR_6166", iFactory, iCells);
    case kErrorLocalAmbiguity:
      return MakeLocatedError("TopOpInRibbonInitializationWithLocalAmbiguity_ERR_6167", iFactory, iCells);
    default: ThrowInternalError(kCodeBadArgument);
  }
}

ZIMError ZIMRibTopOp::MakeRelimError(const ZIMError& /*iCause*/, std::span<ZIMBlendRlm* const> iRelimitations) {
  // The faces where the ribbons that still had to propagate stopped.
  ZIMListPtrZIMCell faces;
  for (ZIMBlendRlm* relimitation : iRelimitations) {
    if (!relimitation) continue;
    ZIMListPtrZIMTopRib ribs;
    ZIMRawCollint directions;
    relimitation->GetFreeRibbons(ribs, directions);
    for (ZIMTopRib* rib : ribs) {
      auto* ribbon = static_cast<ZIMRlmRib*>(rib);
      relimitation->ComputeErrDiags(ribbon);
      if (ZIMFace* face = GetFaceOfFreeEnd(ribbon)) faces.AppendIfAbsent(face);
    }
  }
  return MakeLocatedError(kRelimitationKey, _Factory, faces);
}

ZIMError MakeCollisionError(ZIMShell* iSkin, const ZIMListPtrZIMBody& iCrossings, ZIMGeoFactory* iFactory) {
  const ZIMQRXDiagnosis diagnosis(kCollisionKey);
  ZIMListPtrZIMBody crossings = iCrossings, skin{iSkin ? CreateBodyMonoShell(iSkin, iFactory) : nullptr};
  crossings.RemoveNulls();
  skin.RemoveNulls();
  diagnosis.SetLocation(crossings, skin);
  const ZIMTopOpInError error(kCollisionKey);
  error.SetDiagnosisList({diagnosis});
  return error;
}

ZIMError MakeTwistError(ZIMShell* iSkin, const ZIMListPtrZIMFace& iFaces, ZIMGeoFactory* iFactory) {
  ZIMListPtrZIMCell cells;
  for (ZIMFace* face : iFaces) cells.Append(face);
  return MakeLocatedError(kTwistKey, iFactory, cells, {iSkin ? CreateBodyMonoShell(iSkin, iFactory) : nullptr});
}

ZIMError CreateMultiRibbonError() { return ZIMTopOpInError(kMultiRibbonKey); }

// ---- Checks ---------------------------------------------------------------------------------------------------------

bool ZIMRibTopOp::IntersectSkinFaces(ZIMShell* iSkin, ZIMListPtrZIMBody& oCrossings) {
  // A skin of one face has no pair to try.
  if (!iSkin || iSkin->GetNbCells() < 2) return false;
  const ZIMListPtrZIMFace faces = iSkin->GetFaces();
  const double resolution = _Factory ? _Factory->GetResolution() : 0;
  bool isCrossed = false;
  // Faces side by side meet at their corners, whose boxes are worked out once; a face met by several others is
  // sampled once for all of them.
  ZIMVertexBoxes vertexBoxes;
  const ZIMSharedPatchesScope sharedPatches;
  // Each face's box is worked out once, when a pair first needs it, and lies inside the list, as a skin has few faces;
  // the check edits no face, so the box holds for the pairs after. It is the face's reach where it has one, which holds
  // every place where the face can cross another strictly inside both, and else its own box: faces whose boxes are
  // apart cross nowhere. Two faces that share an edge with a box are near by their own boxes, which hold it: that test
  // spares the boxes while one of them is not known.
  ZIMInlineVector<std::optional<ZIMMathBox>, 16> boxes;
  boxes.resize(static_cast<std::size_t>(faces.Size()) + 1);
  const auto boxOf = [&](int iIndex) -> const ZIMMathBox& {
    std::optional<ZIMMathBox>& box = boxes[static_cast<std::size_t>(iIndex)];
    if (!box) box = FindClashReach(faces[iIndex]);
    if (!box) box = faces[iIndex]->GetBoundingBox(vertexBoxes);
    return *box;
  };
  const auto areNear = [&](int iFirst, int iSecond) {
    const bool areBoxed = boxes[static_cast<std::size_t>(iFirst)] && boxes[static_cast<std::size_t>(iSecond)];
    if (!areBoxed && HaveBoxedEdgeInCommon(faces[iFirst], faces[iSecond])) return true;
    const ZIMMathBox &firstBox = boxOf(iFirst), &secondBox = boxOf(iSecond);
    return firstBox.IsEmpty() || secondBox.IsEmpty() || firstBox.IsIntersecting(secondBox, resolution);
  };
  for (int first = 1; first <= faces.Size(); ++first) {
    for (int second = first + 1; second <= faces.Size(); ++second) {
      if (!areNear(first, second)) continue;
      if (AppendFaceCrossings(faces[first], faces[second], _Factory, oCrossings)) isCrossed = true;
    }
  }
  return isCrossed;
}

void ZIMRibTopOp::WarningMaxGapOnListOfDomain(const ZIMListPtrZIMDomain& iDomains) {
  ZIM_RETURN_IF_NULL(_Factory);
  const double resolution = _Factory->GetResolution();
  for (ZIMDomain* domain : iDomains) {
    if (!domain) continue;
    ZIMListPtrZIMCell gapped;
    for (ZIMEdge* edge : domain->GetEdges()) {
      if (edge->GetTolerance() > resolution) gapped.Append(edge);
    }
    if (gapped.IsEmpty()) continue;
    const ZIMError warning = MakeLocatedError(kMaxGapKey, _Factory, gapped);
    AppendWarning(warning.GetDiagnosisList().First());
  }
}

void AddEdgesInsideBody(const ZIMListPtrZIMEdge& iEdges, ZIMBody* ioBody, ZIMRibTopOp* ioOperator) {
  ZIM_RETURN_IF_NULL(ioBody && ioOperator);
  for (const ZIMEdgeChain& chain : GetEdgeChains(iEdges)) {
    ZIMWire* wire = ioBody->CreateWire();
    for (int index = 1; index <= chain.edges.Size(); ++index) {
      ZIMEdge* edge = chain.edges[index];
      ZIMTopCutting::DesactivateCutting(edge);
      wire->AddCell(edge, chain.orientations[static_cast<std::size_t>(index - 1)]);
    }
    ioBody->AddDomain(wire);
    ioOperator->AddCreatedWire(wire);
  }
}
