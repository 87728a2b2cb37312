/*
 * Works out where a relimitation that follows the border of a relimiting face has to leave that
 * face. SetUp binds the object to one section and one end, and ReadRelimSupport derives the face,
 * orientation and support kind that the later queries depend on, so it must run first.
 * GetWalkDirection turns those into a way along the border loop, and GetAdjacentEdge,
 * GetCellLocation and GetExtrapolationVertex walk the loop that way. GetExtrapolationVertex leaves
 * the stepping to ZIMRlmExtrVertexIterator and then decides whether the vertex found may be used.
 */
#include "relimitation/ribbons/ZIMRlmUtil.h"

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCrvParam.h"
#include "math/ZIMTolerance.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmExtrVertexIterator.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/border_loops.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

ZIMRlmUtil::ZIMRlmUtil(ZIMSoftwareConfiguration* iConfig, ZIMRlmNuplet* iSection, int iSide, ZIMParting* iParting,
                       int iPartingMode, int iPartingType) {
  SetUp(iConfig, iSection, iSide, iParting, iPartingMode, iPartingType);
}

// Only drops the references; nothing is deleted, since the section, tool, supports and bodies
// belong to others.
ZIMRlmUtil::~ZIMRlmUtil() {
  _Config = nullptr;
  _RelimitingBody = nullptr;
  _RelimitingDomain = nullptr;
  _Section = nullptr;
  _Tool = nullptr;
  _RelimitingSupport = nullptr;
  _RelimitingFace = nullptr;
  _ComplementaryFace = nullptr;
  _Parting = nullptr;
}

void ZIMRlmUtil::SetUp(ZIMSoftwareConfiguration* iConfig, ZIMRlmNuplet* iSection, int iSide, ZIMParting* iParting,
                       int iPartingMode, int iPartingType) {
  _Parting = iParting;
  _PartingMode = iPartingMode;
  _PartingType = iPartingType;
  _Config = iConfig;
  _Section = iSection;
  _Side = iSide;
  // Both faces are cleared before anything can throw, so that an object set up a second time does
  // not keep the faces of its former section.
  _RelimitingFace = nullptr;
  _ComplementaryFace = nullptr;
  if (!IsADirection(iSide) || !iSection || !iConfig) ThrowInternalError(kCodeImpossibleState);

  _Tool = ToRlmTool(iSection->GetTool());
  if (!_Tool) ThrowRibbonInternalError();
  _SkinIndex = _Tool->GetSkinToRlm();
  // The two supports are numbered 1 and 2, so 3 minus the skin gives the other one: skin 1 gives
  // 2, skin 2 gives 1.
  const int relimiting = 3 - _SkinIndex;
  _RelimitingSupport = iSection->GetSupp(relimiting);
  _RelimitingBody = _Tool->GetSupportBody(relimiting);
  _RelimitingDomain = _Tool->GetSupportDomain(relimiting);

  // Needs the relimiting support, body and domain found just above, so it has to come after them.
  ReadRelimSupport();
  _AreSupportsUpdated = false;
}

void ZIMRlmUtil::ReadRelimSupport() {
  ZIM_RETURN_IF_NULL(_RelimitingSupport);
  _SupportOrientation = _RelimitingSupport->GetOrientation();
  _SupportKind = SupportKind::kOnShell;

  ZIMCell* cell = _RelimitingSupport->HasSuppCell() ? _RelimitingSupport->GetSuppCell() : nullptr;
  if (ZIMFace* replaced = _RelimitingSupport->GetOldSuppCell()) {
    // A complementary face of a loop extension stands for the face it continues; the walk is round that face.
    _RelimitingFace = replaced;
    ZIMLoopExtension* extension = _RelimitingSupport->GetLoopExtension();
    ZIM_RETURN_IF_NULL(extension);
    const int nbComplFaces = extension->GetNbComplFaces();
    ZIMCell* complementary = cell;
    // With one complementary face, the support's own cell is the right one. With several, the one
    // next to the initial face is preferred, but only if it is the only such neighbour: of 3 faces
    // with 1 adjacent, that one is taken; with 2 adjacent, the support's cell stays.
    if (nbComplFaces != 1 && ZIMComplementairesFixed(_Config)) {
      if (nbComplFaces < 1) ThrowInternalError(kCodeImpossibleState);
      if (extension->GetNbComplFaceAdjInitialFace() == 1) complementary = extension->GetComplFaceAdjInitialFace(1);
    }
    _ComplementaryFace = ZIMCast<ZIMFace>(complementary);
    if (!_ComplementaryFace) ThrowInternalError(kCodeImpossibleState);
    _SupportKind = SupportKind::kMadeByCompletion;
  } else {
    _RelimitingFace = ZIMCast<ZIMFace>(cell);
    _ComplementaryFace = nullptr;
    // A bit test, so a type that combines out with other bits counts too. The orientation is
    // turned here only, not for a support on a loop extension, although both end up as
    // kMadeByCompletion.
    if (_RelimitingSupport->GetSolType() & kSolOut) {
      _SupportKind = SupportKind::kMadeByCompletion;
      _SupportOrientation = -_SupportOrientation;
    }
  }
  if (!_RelimitingFace) ThrowInternalError(kCodeImpossibleState);

  short found = kNoOrientation;
  _FaceOrientation =
      static_cast<short>(GetGoodOrientation(_RelimitingFace, _RelimitingBody, _RelimitingDomain, 1, found));
  // Read afresh from the support at each set-up, so a call to InvertExtrapolVertexSearchDirection
  // lasts only until the next SetUp or ReadRelimSupport.
  _IsSearchInverted = _RelimitingSupport->GetExtrapolVertexSearchDirection() == kBackward;
}

// ---- The border loop

int ZIMRlmUtil::GetWalkDirection(ZIMLoop* iLoop) const {
  // Gathers independent sign changes, where two cancel out. For a support on the shell with
  // orientation +1, side forward and the skin first, the orientation becomes -1, so the way is
  // backward; a loop of sense -1 turns it forward again, and keeping the right side makes it
  // backward once more.
  ZIM_RETURN_IF_NULL(_RelimitingSupport, 0);
  int orientation = _SupportOrientation;
  if (_RelimitingSupport->IsSwitchForAlignMode()) orientation = -orientation;

  // Which end of the section, and which support is the skin, decide whether the relimitation leaves the face along the
  // loop or against it.
  const bool isSkinFirst = _SkinIndex == kFirstSupport;
  const bool isSkinSecond = _SkinIndex == kSecondSupport;
  // The two kinds use opposite pairings of side and skin: at the forward end, a completed support
  // is turned when the skin is second, a shell support when the skin is first. Changing one test
  // without the other would make both kinds walk alike.
  if (_SupportKind == SupportKind::kMadeByCompletion) {
    if ((_Side == kForward && isSkinSecond) || (_Side == kBackward && isSkinFirst)) orientation = -orientation;
  } else if ((_Side == kBackward && isSkinSecond) || (_Side == kForward && isSkinFirst)) {
    orientation = -orientation;
  }
  // Any orientation other than -1 counts as forward.
  int direction = orientation == -1 ? kBackward : kForward;

  if (iLoop && iLoop->GetSense() == -1) direction = -direction;
  if (!_Tool) {
    ZIMQRXnull();
    return direction;
  }
  if (_Tool->GetSideToKeep(kFirstSupport) == kSideRight) direction = -direction;
  if (_IsSearchInverted) direction = -direction;
  return direction;
}

// May give null; GetLoopAndDirection and GetAdjacentEdge turn that into an exception.
ZIMLoop* ZIMRlmUtil::GetBorderLoop(ZIMCell* iCell) const { return GetLoop(_RelimitingBody, iCell, _RelimitingFace); }

void ZIMRlmUtil::GetLoopAndDirection(ZIMCell* iCell, ZIMLoop*& oLoop, int& oDirection) const {
  oLoop = GetBorderLoop(iCell);
  if (!oLoop) ThrowInternalError(kCodeImpossibleState);
  oDirection = GetWalkDirection(oLoop);
}

ZIMEdge* ZIMRlmUtil::GetAdjacentEdge(int iSide, ZIMVertex* iVertex) const {
  if (!IsADirection(iSide)) ThrowInternalError(kCodeImpossibleState);
  ZIMLoop* loop = GetBorderLoop(iVertex);
  if (!loop) ThrowInternalError(kCodeImpossibleState);
  int direction = GetWalkDirection(loop);
  // Forward means along the walk, not along the loop's own sense. If the walk runs at -1, the
  // backward side asks for +1.
  if (iSide == kBackward) direction = -direction;
  ZIMListPtrZIMEdge edges;
  GetBnddEdgesOnFaceAndLoop(iVertex, _RelimitingFace, loop, static_cast<short>(direction), edges);
  // The walk needs exactly one edge to go on by, so no edge and several edges are both refused
  // rather than picking one.
  if (edges.Size() != 1) ThrowInternalError(kCodeImpossibleState);
  return edges.First();
}

void ZIMRlmUtil::GetCellLocation(ZIMCell* iA, const ZIMCrvParam* iParamA, bool iIsParamAValid, ZIMVertex* iVertex,
                                 const ZIMCrvParam* iParamV, bool iIsParamVValid, ZIMCell* iB,
                                 const ZIMCrvParam* iParamB, bool iIsParamBValid, int& oLocation) const {
  oLocation = kCellNotLocated;
  // The order of these tests matters. Cells equal to the vertex or to each other are settled
  // first, because the walk below looks only at cells met after leaving the vertex.
  if (iA == iVertex) {
    oLocation = iB == iVertex ? kCellIsTheVertex : kCellAwayFromTheWay;
    return;
  }
  if (iB == iA) {
    // On one edge the parameters tell whether B lies between A and the vertex.
    oLocation = kCellOnTheWay;
    if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_DeactivateComplFaceCheck, _Config, "ZIMRlmUtil::GetCellLocation") &&
        iIsParamAValid && iIsParamVValid && iIsParamBValid && iParamA && iParamV && iParamB) {
      ZIMGeoFactory* factory = iA        ? iA->GetFactory()
                               : iB      ? iB->GetFactory()
                               : iVertex ? iVertex->GetFactory()
                                         : nullptr;
      const ZIMTolerance& tolerance = ZIMGetTolerance(factory);
      // The product is negative when B and the vertex lie on opposite sides of A. With A at 2 and
      // the vertex at 5, B at 4 gives 3 * 2 = 6 and is on the way; B at 1 gives 3 * -1 = -3 and is
      // away from it. The small tolerance keeps a B that nearly coincides with A on the way.
      const double product = (iParamV->GetValue() - iParamA->GetValue()) * (iParamB->GetValue() - iParamA->GetValue());
      if (product < -(tolerance.GetScale() * tolerance.GetResolution())) oLocation = kCellAwayFromTheWay;
    }
    return;
  }
  if (iB == iVertex) {
    oLocation = kCellIsTheVertex;
    return;
  }

  // Along the loop from the vertex: B met before A lies beyond the vertex. A walk that comes round without meeting
  // either leaves the location unknown.
  ZIMVertex* current = iVertex;
  // Edges and vertices are tested in the order in which they are met. From vertex V1 through E1,
  // V2, E2, V3, E3 with A = E3, a B equal to E2 is met first and lies away from the way; a B
  // beyond E3 is not met before A, so it is on the way.
  for (;;) {
    ZIMEdge* edge = GetAdjacentEdge(kForward, current);
    ZIM_RETURN_IF_NULL(edge);
    if (edge == iB) {
      oLocation = kCellAwayFromTheWay;
      return;
    }
    if (edge == iA) {
      oLocation = kCellOnTheWay;
      return;
    }
    current = GetOtherVertex(edge, current);
    ZIM_RETURN_IF_NULL(current);
    if (current == iB) {
      oLocation = kCellAwayFromTheWay;
      return;
    }
    if (current == iA) {
      oLocation = kCellOnTheWay;
      return;
    }
    // Back at the starting vertex, the whole loop has been seen; without this test the walk would
    // go round for ever.
    if (current == iVertex) return;
  }
}

// ---- The extrapolation vertex

namespace {

/// Whether every loop of candidate faces holds the section's contact at its end iSide on the support; false, reported,
/// at a missing loop or section.
bool EveryLoopHoldsContact(const ZIMListPtrZIMRelimCandidateFaces& iLoops, ZIMRlmNuplet* iSection, int iSide,
                           int iSupport) {
  // An empty list answers true, since nothing in it contradicts the contact.
  for (ZIMRelimCandidateFaces* candidates : iLoops) {
    ZIM_RETURN_IF_NULL(candidates && iSection, false);
    ZIMSupContact contact = iSection->GetSupContact(iSide, iSupport);
    const int position = candidates->LocateContact(iSide, &contact, iSection);
    // Positions of border edges count from 1, so a result below 1 or above their number means that
    // the contact was not found on this loop.
    if (position < 1 || position > candidates->GetNumberOfBorderEdges()) return false;
  }
  return true;
}

}  // namespace

ZIMVertex* ZIMRlmUtil::GetExtrapolationVertex(ZIMCell* iStart, ZIMEdge*& oArriving, ZIMEdge*& oLeaving,
                                              ZIMCell* iTarget, int* oLocation, const ZIMCrvParam* iTargetParam,
                                              bool iIsTargetParamValid, const ZIMCrvParam* iStartParam,
                                              bool iIsStartParamValid) {
  // The outputs are cleared first, so that each early return leaves null edges and an unknown
  // location.
  oArriving = nullptr;
  oLeaving = nullptr;
  if (oLocation) *oLocation = kCellNotLocated;
  ZIMLoop* loop = nullptr;
  int direction = 0;
  GetLoopAndDirection(iStart, loop, direction);
  ZIM_RETURN_IF_NULL(_Tool, nullptr);

  auto* macroTool = ToRlmMacroTool(_Tool->GetMacroTool());
  // A missing macro tool is reported but does not stop the search; the later uses of it test for
  // null.
  if (!macroTool) ZIMQRXnull();
  ZIMVertexOnFaceIterator::StopSwitches switches;
  switches.innerEdgesSmooth = true;
  switches.noStopWithoutInnerEdge = true;
  // The two corner switches are opposites: a face of the shell is left at concave corners, a
  // completed one at convex corners. Exactly one of them is set.
  switches.concaveCorner = _SupportKind != SupportKind::kMadeByCompletion;
  switches.convexCorner = _SupportKind == SupportKind::kMadeByCompletion;
  switches.onlyBeforeSmoothEdge = !_Tool->CanSharpEdgesBeExtrapolated();
  ZIMRlmExtrVertexIterator walk(_Config, _RelimitingBody, ZIMCast<ZIMShell>(_RelimitingDomain), iStart, iStartParam,
                                iIsStartParamValid, _RelimitingFace, loop, direction, switches, _Parting, macroTool);

  // The walk's status tells where the target lies in the same codes.
  static_assert(kCellNotLocated == ZIMVertexOnFaceIterator::kStatusWalkEnded &&
                kCellOnTheWay == ZIMVertexOnFaceIterator::kStatusContactPassed &&
                kCellAwayFromTheWay == ZIMVertexOnFaceIterator::kStatusOnWay &&
                kCellIsTheVertex == ZIMVertexOnFaceIterator::kStatusContactReached);
  int location = kCellNotLocated;
  int status = 0;
  ZIMVertex* vertex = walk.GetNextVertex(iTarget, iTargetParam, iIsTargetParamValid, &location, &status);
  // Written before the vertex is judged, so the caller may get a location for its target even when
  // the method then returns null.
  if (oLocation) *oLocation = iTarget ? location : kCellNotLocated;

  if (status == ZIMVertexOnFaceIterator::kStatusFreeBorder && macroTool && macroTool->GetFreeBorderCompletion() &&
      vertex) {
    // A free-border vertex stands only while every loop of candidate faces holds the section's contact.
    ZIMListPtrZIMRelimCandidateFaces* loops = macroTool->GetListOfRelimCandidateFaces();
    // The support asked about is the relimiting one, 3 minus the skin. One loop that does not hold
    // the contact is enough to refuse the vertex, and the edges stay null.
    if (loops && !EveryLoopHoldsContact(*loops, _Section, _Side, 3 - _SkinIndex)) return nullptr;
  } else if (status != 0 && vertex && !(macroTool && macroTool->GetFreeBorderCompletion())) {
    if (ZIMLoopExtension* extension = _RelimitingSupport ? _RelimitingSupport->GetLoopExtension() : nullptr)
      extension->SetExtrapolationVertexAndEdge(vertex, walk.GetLeavingEdge());
  }

  // A walk that ends on its own start cell has made no progress, so it counts as finding nothing.
  // The edges are filled only after this test, so they are set only together with a returned
  // vertex.
  if (!vertex || vertex == iStart) return nullptr;
  oArriving = walk.GetNextEdge();
  oLeaving = walk.GetLeavingEdge();
  return vertex;
}
