// The choice of a ribbon-end strategy for an end of a fillet ribbon, at the skin export and at a stop during the
// propagation.

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMPointedBlendUtilities.h"
#include "fillet/ends/ZIMSmartChordLength.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
#include "fillet/ends/ZIMSmartFlatEnding.h"
#include "fillet/ends/ZIMSmartJoint.h"
#include "fillet/ends/ZIMSmartPointing.h"
#include "fillet/ends/ZIMSmartPointingKeepEdge.h"
#include "fillet/ends/ZIMSmartSnapping.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/variants/FilMacroTool.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMRibInit.h"
#include "frame/ZIMSupContact.h"
#include "math/ZIMTolerance.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/cell_measures.h"

namespace {

/// The candidates that the parameters, the parting and the levels allow, in the order in which they are tried.
std::vector<std::unique_ptr<ZIMSmartRibEnd>> BuildCandidates(ZIMBlendRib* iRib, int iDirection,
                                                             ZIMBlendMacroTool* iMacroTool, bool iFlatEnding) {
  // The order of insertion is the priority, because the caller keeps the first candidate whose
  // Compute succeeds. All of them are constructed before the first is computed.
  ZIMSoftwareConfiguration* config = iMacroTool->GetSoftwareConfiguration();
  std::vector<std::unique_ptr<ZIMSmartRibEnd>> candidates;
  if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_SmartPointingKeepEdge, config, "ZIMSmartRibEndCreate"))
    candidates.push_back(std::make_unique<ZIMSmartPointingKeepEdge>(iRib, iDirection));
  ZIMParting* parting = iMacroTool->GetPartingElement();
  if (parting && parting->IsSmartCrossParting(ZIMParting::kAnyParting))
    candidates.push_back(std::make_unique<ZIMSmartCrossParting>(iRib, iDirection));
  if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_SmartSnapping, config, "ZIMSmartRibEndCreate"))
    candidates.push_back(std::make_unique<ZIMSmartSnapping>(iRib, iDirection));
  if (iFlatEnding) candidates.push_back(std::make_unique<ZIMSmartFlatEnding>(iRib, iDirection));
  const int blendType = iMacroTool->GetBlendType();
  FilMacroTool* filletTool = iMacroTool->GetAsFilMacroTool();
  // Flat ending alone is not enough for the chord length: the blend must be constant or variable
  // and its tool a fillet tool with a chord radius. It gets its turn only after the flat ending
  // has failed.
  if (iFlatEnding && (blendType == kConstantBlend || blendType == kVariableBlend) && filletTool &&
      filletTool->GetRadiusType() == ZIMFilletRadiusType::kChord)
    candidates.push_back(std::make_unique<ZIMSmartChordLength>(iRib, iDirection));
  if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R17SP4, config, "ZIMSmartRibEndCreate"))
    candidates.push_back(std::make_unique<ZIMSmartPointing>(iRib, iDirection));
  return candidates;
}

}  // namespace

// Builds the allowed candidates, computes them in order and hands the first success to the caller,
// who then owns it. Null means that a precondition is missing or that no candidate succeeded, so
// the result must be tested.
std::unique_ptr<ZIMSmartRibEnd> ZIMSmartRibEndCreate(ZIMBlendRib* iRib, int iDirection) {
  if (!iRib) return nullptr;
  ZIMBlendMacroTool* macroTool = iRib->GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  ZIMRibInit* init = macroTool->GetBlendInit();
  ZIMBlendParams* params = init ? init->GetSkinOptions() : nullptr;
  // Every strategy fills through the reconfiguration fill function; without it none is built.
  if (!params || !params->GetReconfigFillFunction()) return nullptr;

  std::vector<std::unique_ptr<ZIMSmartRibEnd>> candidates =
      BuildCandidates(iRib, iDirection, macroTool, params->GetFlatEnding() != 0);
  // A candidate that throws takes itself and those after it along: the vector lets go of them all.
  for (std::unique_ptr<ZIMSmartRibEnd>& candidate : candidates) {
    candidate->SetMasterOperator(iRib);
    // Compute returns 0 for success. The move is needed because candidate is a reference to an
    // element of the vector; the remaining candidates are destroyed with the vector on return.
    if (candidate->Compute() == 0) return std::move(candidate);
    candidate.reset();
  }
  return nullptr;
}

namespace {

/// The switch "ZIMFilletSmartJoint", read once when the library is loaded; 0 outside the mathematics debug mode. A
/// later change of the debug mode or of the environment leaves it as it is.
const int kSmartJointSwitch = ZIMMathDebug::IsActive() ? ZIMMathDebug::_integerGetEnv("ZIMFilletSmartJoint") : 0;

int GetSmartJointSwitch() { return kSmartJointSwitch; }

bool IsVertex(ZIMCell* iCell) { return ZIMCast<ZIMVertex>(iCell) != nullptr; }

/// What the end of a stopped ribbon finds on one side (0 or 1): its last section in, the contact there, the target
/// face and the fillet radius at the parameters found.
struct StopSide {
  // Number of the last section in on this side. 0 means none, and then link and target stay null
  // too.
  int index = 0;
  ZIMVertex* endVertex = nullptr;
  // Kept only when the section has no support candidate and the cell is either not an edge or an
  // edge of the chain. CompleteLinkedSides then looks for the target.
  ZIMCell* link = nullptr;
  ZIMFace* target = nullptr;
  ZIMSurParam paramAtContact;
  ZIMSurParam paramAtJoint;
  // Taken at the contact first; TakeRadiiAtJoint replaces it with the radius at the joint if the
  // iso direction is the same there.
  double radius = 0;
  ZIMIsoDirection kind = ZIMIsoDirection::kNotIso;
  bool positionFlag = false;
};

/// The work of ZIMSmartRibEndCreateOnStop, from its checks on.
struct StopEnd {
  // Only stores the rib and the direction. Prepare must return true before another method runs,
  // since the others use the pointers and lists that it fills. The later steps depend on their
  // order as well, because each reads what the earlier ones left in sides.
  StopEnd(ZIMBlendRib* iRib, int iDir) : rib(iRib), dir(iDir) {}

  ZIMBlendRib* rib;
  int dir;
  ZIMBlendMacroTool* macroTool = nullptr;
  ZIMSoftwareConfiguration* config = nullptr;
  ZIMBody* body = nullptr;
  ZIMGeoFactory* factory = nullptr;
  ZIMEdgeRibbon* chain = nullptr;
  ZIMVertex* joint = nullptr;
  ZIMEdge* endEdge = nullptr;
  // Faces of the body that endEdge bounds, counted from 1. Where there are exactly two, knowing
  // one face gives the other.
  ZIMListPtrZIMFace bound;
  std::array<StopSide, 2> sides{};

  bool Prepare();
  std::unique_ptr<ZIMSmartRibEnd> ExamineSide(int iSide);
  std::unique_ptr<ZIMSmartRibEnd> TrySnapping(int iSide, ZIMTopRibNuplet* iSection, ZIMSupContact& iContact,
                                              ZIMFace* iCandidate);
  /// The bound face that is the candidate, or else the first one that shares an edge with it, oShared.
  ZIMFace* FindBoundFaceBeside(ZIMFace* iCandidate, ZIMEdge*& oShared) const;
  /// The support face of the blend face that the contact does not rest on, when it has support faces of its own and
  /// the joint lies on it; null otherwise.
  ZIMFace* FindSnappedFace(ZIMFace* iBlendFace, const ZIMSupContact& iContact) const;
  /// Aims the snapping at the corner where the shared edge meets the one edge between the blend face and the snapped
  /// face, along that edge.
  void AimAtCorner(ZIMSmartSnapping& ioSnapping, int iSide, ZIMFace* iBlendFace, ZIMFace* iSnapped, ZIMEdge* iShared,
                   ZIMFace* iCandidate) const;
  bool CompleteLinkedSides();
  bool TakeRadiiAtJoint(double& oSectionRadius);
  bool PlaceParameters(bool& oFlag);
  std::unique_ptr<ZIMSmartRibEnd> BuildJoint(double iSectionRadius, bool iFlag);
};

// Collects the data of the stop. It returns false unless there are two rolling supports, a
// constant or variable blend, a fill function and a chain of at least two edges. After false the
// object is only partly filled and must not be used further.
bool StopEnd::Prepare() {
  macroTool = rib->GetBlendMacroTool();
  if (!macroTool) return false;
  chain = macroTool->GetSA();
  ZIMRibInit* init = macroTool->GetBlendInit();
  factory = rib->GetFactory();
  if (!chain || !init || !factory) return false;
  ZIMBlendParams* params = init->GetSkinOptions();
  if (!params || !params->GetReconfigFillFunction()) return false;
  if (macroTool->GetNbRollingSupp() != 2) return false;
  const int blendType = macroTool->GetBlendType();
  if (blendType != kConstantBlend && blendType != kVariableBlend) return false;
  ZIMListPtrZIMEdge* edges = chain->GetMacroEdge(false);
  if (!edges || edges->Size() < 2) return false;
  config = macroTool->GetSoftwareConfiguration();
  body = macroTool->GetCreationBody();

  // The chain's end on this side of the ribbon.
  const bool alongChain = (rib->GetOriVsSA() == 1) == (dir == kForward);
  // Orientation 1 going forward, or another orientation going backward, leads to the end vertex
  // and the last edge. The two mixed cases lead to the start vertex and the first edge.
  joint = alongChain ? chain->GetEndVertex() : chain->GetStartVertex();
  endEdge = alongChain ? edges->Last() : edges->First();
  if (!joint || !endEdge) return false;
  TopologicalBasic::GetBnddFaces(endEdge, body, bound);
  return true;
}

// oShared must come in null, as a value already there would end the search at the first bound
// face. It stays null when the candidate is itself a bound face, which tells the caller that no
// edge was crossed. Of several common edges the first is kept.
ZIMFace* StopEnd::FindBoundFaceBeside(ZIMFace* iCandidate, ZIMEdge*& oShared) const {
  if (bound.Contains(iCandidate)) return iCandidate;
  for (int pos = 1; pos <= bound.Size(); ++pos) {
    ZIMListPtrZIMCell common;
    TopologicalBasic::GetCommonBorderCells(bound[pos], iCandidate, common);
    for (ZIMCell* cell : common)
      if (auto* edge = ZIMCast<ZIMEdge>(cell); edge && !oShared) oShared = edge;
    if (oShared) return bound[pos];
  }
  return nullptr;
}

ZIMFace* StopEnd::FindSnappedFace(ZIMFace* iBlendFace, const ZIMSupContact& iContact) const {
  std::array<ZIMFace*, 2> adjacent{};
  if (!ZIMSmartRibEnd::GetAdjacentSupportFaces(iBlendFace, body, adjacent)) return nullptr;
  // Its support face that the contact does not rest on; either may be missing.
  ZIMFace* snapped = adjacent[0] && adjacent[0] != iContact.GetBaseCell() ? adjacent[0] : adjacent[1];
  // The second support face was taken without a test, so it may be the contact's own base cell.
  // With supports A and B, a contact on A gives B and one on B gives A; with A alone and the
  // contact on it, nothing remains.
  if (snapped == iContact.GetBaseCell()) snapped = nullptr;
  std::array<ZIMFace*, 2> unused{};
  if (!snapped || !ZIMSmartRibEnd::GetAdjacentSupportFaces(snapped, body, unused)) return nullptr;
  if (!TopologicalBasic::IsOnBorder(joint, snapped)) return nullptr;
  return snapped;
}

// Refines a snapping that has already succeeded. Unless there is exactly one edge between the
// faces and exactly one corner on it, the direction would be ambiguous, and the snapping stays as
// SnapOnFaces left it.
void StopEnd::AimAtCorner(ZIMSmartSnapping& ioSnapping, int iSide, ZIMFace* iBlendFace, ZIMFace* iSnapped,
                          ZIMEdge* iShared, ZIMFace* iCandidate) const {
  ZIMListPtrZIMCell betweenFaces;
  TopologicalBasic::GetCommonBorderCells(iBlendFace, iSnapped, betweenFaces);
  ZIMListPtrZIMEdge commonEdges;
  for (ZIMCell* cell : betweenFaces)
    if (auto* edge = ZIMCast<ZIMEdge>(cell)) commonEdges.Append(edge);
  if (commonEdges.Size() != 1) return;
  ZIMListPtrZIMCell corners;
  TopologicalBasic::GetCommonBorderCells(iShared, commonEdges[1], corners);
  auto* corner = corners.Size() == 1 ? ZIMCast<ZIMVertex>(corners[1]) : nullptr;
  if (!corner) return;
  ZIMMathDirection tangent(1, 0, 0);
  ZIMSmartSnapping::GetTangentAtVertex(corner, commonEdges[1], iBlendFace, tangent);
  ioSnapping.SetTargetDirection(iSide, -tangent);
  ioSnapping.SetTargetFace(iSide, iCandidate);
}

// Tries to snap this side onto a support face of the blend face, provided that the other side
// reaches at least as far. Null only rules out this candidate; ExamineSide goes on with the next
// one.
std::unique_ptr<ZIMSmartRibEnd> StopEnd::TrySnapping(int iSide, ZIMTopRibNuplet* iSection, ZIMSupContact& iContact,
                                                     ZIMFace* iCandidate) {
  // Rolling positions count from 1, so this is the opposite one: side 0 takes position 2 and side
  // 1 takes position 1.
  const int other = macroTool->GetPosRolling(2 - iSide);
  const int lastOther = rib->GetLastIn(dir, &other);
  // With this side at section 5, a last section 7 on the other side goes on when the direction is
  // forward, but not when it is backward. 0 means that the other side has no section.
  const bool otherGoesOn =
      lastOther != 0 && (dir == kForward ? lastOther >= sides[iSide].index : lastOther <= sides[iSide].index);
  if (!otherGoesOn) return nullptr;

  ZIMEdge* shared = nullptr;
  ZIMFace* blendFace = FindBoundFaceBeside(iCandidate, shared);
  if (!blendFace) return nullptr;
  ZIMFace* snapped = FindSnappedFace(blendFace, iContact);
  if (!snapped) return nullptr;

  auto snapping = std::make_unique<ZIMSmartSnapping>(rib, dir);
  ZIMCell* opposite = iSection->GetSupp(other)->GetSuppCell();
  if (ZIMCast<ZIMFace>(opposite) && bound.Size() == 2) opposite = bound[1] != blendFace ? bound[1] : bound[2];
  if (snapping->SnapOnFaces(ZIMSmartSnapping::kOnStop, sides[iSide].index, IsVertex(sides[iSide].link), iSide,
                            blendFace, snapped, opposite) != 0)
    return nullptr;

  if (shared && !IsVertex(sides[iSide].link)) AimAtCorner(*snapping, iSide, blendFace, snapped, shared, iCandidate);
  return snapping;
}

// Fills sides[iSide] and looks for a snapping on the way. A non-null result ends the whole search;
// after null, the finding is read from the side's link or target, of which at most one is set
// here.
std::unique_ptr<ZIMSmartRibEnd> StopEnd::ExamineSide(int iSide) {
  StopSide& side = sides[iSide];
  const int position = macroTool->GetPosRolling(iSide + 1);
  side.index = rib->GetLastIn(dir, &position);
  if (side.index == 0) return nullptr;
  ZIMTopRibNuplet* section = rib->GetNuplet(side.index);
  ZIMSupContact contact = section->GetSupContact(dir, position);
  side.endVertex = contact.GetEndVertex();
  ZIMCell* link = contact.GetLinkCell();
  rib->GetSupportCandidates(dir, ZIMTopRibPropagation::kNormal, section, false);
  ZIMTopRibSupCand* candidates = section->GetSupCand(dir, position);
  if (!link) return nullptr;

  // There is no face to go on to, so the link may have to stand in for it. An edge from outside
  // the chain leaves the side empty, and then no joint is built.
  if (!candidates || candidates->GetNbSupportCandidates() == 0) {
    auto* edge = ZIMCast<ZIMEdge>(link);
    ZIMListPtrZIMEdge* chainEdges = chain->GetMacroEdge(false);
    if (!edge || (chainEdges && chainEdges->Contains(edge))) side.link = link;
    return nullptr;
  }

  const int supportOrientation = section->GetSupp(position)->GetOrientation();
  // The loop ends at the first target, so that the parameters, radius and kind in side still
  // belong to that face; each candidate evaluated writes to the same fields.
  for (int pos = 1; pos <= candidates->GetNbSupportCandidates() && !side.target; ++pos) {
    ZIMTopRibSupport* candidate = candidates->ReadSupportCandidate(pos);
    ZIMFace* face = candidate ? ZIMCast<ZIMFace>(candidate->GetSuppCell()) : nullptr;
    if (!face) continue;
    ZIMIsoDirection kind = ZIMIsoDirection::kNotIso;
    if (!ZIMSmartRibEnd::GetFilletRadiusAt(config, face, side.endVertex, link, side.paramAtContact, side.radius,
                                           kind) ||
        (kind != ZIMIsoDirection::kConstantU && kind != ZIMIsoDirection::kConstantV))
      continue;
    side.kind = kind;
    const int orientation = candidate->GetOrientation() * supportOrientation;
    // A face on which the rib can be stopped becomes the target only if the end edge lies on its
    // border. For a face on which it cannot, a snapping is tried instead.
    if (!rib->CannotBeStopped(candidate, contact, position, face, orientation)) {
      if (TopologicalBasic::IsOnBorder(endEdge, face)) side.target = face;
      continue;
    }
    if (std::unique_ptr<ZIMSmartRibEnd> snapping = TrySnapping(iSide, section, contact, face)) return snapping;
  }
  return nullptr;
}

// Finds a target for a side that has only a link, by way of the other side's target. False gives
// up the joint; true may still leave a target null, which the caller tests.
bool StopEnd::CompleteLinkedSides() {
  for (int s = 0; s < 2; ++s) {
    StopSide& side = sides[s];
    const StopSide& other = sides[1 - s];
    if (!side.link || side.target) continue;
    if (!other.target || !TopologicalBasic::IsOnBorder(side.link, other.target)) return false;
    // With bound faces A and B and the other side on A, this side gets B.
    if (bound.Size() == 2 && bound.Contains(other.target)) side.target = bound[1] != other.target ? bound[1] : bound[2];
    if (!side.target) continue;
    ZIMVertex* shared = ZIMCast<ZIMVertex>(side.link);
    // An edge as link must meet the end edge in a single vertex, where the radius is then
    // evaluated; a vertex as link is that point itself.
    if (!shared) {
      ZIMListPtrZIMCell common;
      TopologicalBasic::GetCommonBorderCells(endEdge, side.link, common);
      shared = common.Size() == 1 ? ZIMCast<ZIMVertex>(common[1]) : nullptr;
    }
    if (!shared) return false;
    if (!ZIMSmartRibEnd::GetFilletRadiusAt(config, side.target, shared, endEdge, side.paramAtContact, side.radius,
                                           side.kind))
      side.target = nullptr;
  }
  return true;
}

// Evaluates both targets again at the joint. A side without a radius there, or with another iso
// direction than at the contact, loses its target and keeps its former radius. The result is then
// false, and the caller skips PlaceParameters, which needs both targets.
bool StopEnd::TakeRadiiAtJoint(double& oSectionRadius) {
  bool lostOne = false;
  for (StopSide& side : sides) {
    ZIMIsoDirection kind = ZIMIsoDirection::kNotIso;
    double radius = 0;
    if (!ZIMSmartRibEnd::GetFilletRadiusAt(config, side.target, joint, endEdge, side.paramAtJoint, radius, kind) ||
        kind != side.kind) {
      side.target = nullptr;
      lostOne = true;
    } else {
      side.radius = radius;
    }
  }
  // The radius of the section that lies farther in the direction.
  oSectionRadius = 0;
  // Sections 5 and 7 give 7 going forward and 5 going backward. Equal numbers leave the section
  // radius at 0, which BuildJoint refuses when both side radii exceed the tolerance.
  const int first = sides[0].index, second = sides[1].index;
  int farther = 0;
  if (first == 0 || second == 0)
    farther = first + second;
  else if (first != second)
    farther = (dir == kForward) == (first > second) ? first : second;
  if (farther != 0)
    if (auto* section = ToBlendNuplet(rib->GetNuplet(farther))) oSectionRadius = section->GetLocalRadius(dir);
  return !lostOne;
}

// Tests whether a point that mixes the parameters of joint and contact falls outside the target
// face. False means only that a position operator could not be made; the findings are in oFlag and
// in the sides.
bool StopEnd::PlaceParameters(bool& oFlag) {
  oFlag = true;
  for (StopSide& side : sides) {
    // A copy is used because the first mix is taken over only once both sides have passed. If kind
    // selected the first parameter, joint (2, 5) and contact (3, 7) would give (3, 5) here and (2,
    // 7) in the second test.
    ZIMSurParam atJoint = side.paramAtJoint;
    ZIMSmartJoint::CopySurParamComponent(atJoint, side.paramAtContact, side.kind);
    std::unique_ptr<ZIMPositionPtFaceOperator> position =
        ZIMCreatePositionPtFaceOperator(factory, atJoint, side.target);
    if (!position) return false;
    // A linked side goes straight to the second mix, so a single linked side makes oFlag false.
    if (!side.link) {
      position->Run();
      if (position->GetPosition() != kPositionOutside) continue;
    }
    oFlag = false;
    ZIMSurParam atContact = side.paramAtContact;
    ZIMSmartJoint::CopySurParamComponent(atContact, side.paramAtJoint, side.kind);
    position->SetParam(atContact);
    position->Run();
    if (position->GetPosition() != kPositionOutside) {
      side.positionFlag = true;
      side.paramAtJoint = atContact;
    }
  }
  if (oFlag)
    for (StopSide& side : sides)
      ZIMSmartJoint::CopySurParamComponent(side.paramAtJoint, side.paramAtContact, side.kind);
  return true;
}

// The side radii must differ by at least the tolerance, and the section radius may not fall below
// the smaller one by the tolerance or more. With radii 4 and 6, a section radius of 5 is accepted
// and 3 is refused.
std::unique_ptr<ZIMSmartRibEnd> StopEnd::BuildJoint(double iSectionRadius, bool iFlag) {
  const double tolerance = ZIMGetTolerance(factory).GetResolution();
  const double smaller = std::min(sides[0].radius, sides[1].radius);
  if (std::abs(sides[0].radius - sides[1].radius) < tolerance || !(smaller - tolerance < iSectionRadius))
    return nullptr;
  auto jointEnd = std::make_unique<ZIMSmartJoint>(
      rib, dir, std::array<int, 2>{sides[0].index, sides[1].index},
      std::array<ZIMVertex*, 2>{sides[0].endVertex, sides[1].endVertex},
      std::array<ZIMFace*, 2>{sides[0].target, sides[1].target},
      std::array<ZIMSurParam, 4>{sides[0].paramAtContact, sides[0].paramAtJoint, sides[1].paramAtContact,
                                 sides[1].paramAtJoint},
      std::array<bool, 2>{sides[0].positionFlag, sides[1].positionFlag}, chain, joint, iSectionRadius, iFlag);
  if (jointEnd->ComputeTargetDef() != 0) return nullptr;
  // The rib's end is set only after the joint has computed its target, so a failure leaves it
  // alone. Both numbers are nonzero here, since a side gets a link or target only with a section;
  // the minimum therefore cannot pick a missing one.
  const int end = dir == kForward ? std::max(sides[0].index, sides[1].index) : std::min(sides[0].index, sides[1].index);
  rib->SetEndOfRib(end, dir);
  return jointEnd;
}

}  // namespace

// A snapping found on either side wins over the joint, which needs a target on both. With the
// switch below 2, which includes every run outside the mathematics debug mode, the result is null.
std::unique_ptr<ZIMSmartRibEnd> ZIMSmartRibEndCreateOnStop(ZIMBlendRib* iRib, int iDirection) {
  if (GetSmartJointSwitch() < 2 || !iRib || iRib->IsClosed()) return nullptr;
  StopEnd work(iRib, iDirection);
  if (!work.Prepare()) return nullptr;

  for (int side = 0; side < 2; ++side)
    if (std::unique_ptr<ZIMSmartRibEnd> snapping = work.ExamineSide(side)) return snapping;

  const bool someSide = work.sides[0].target || work.sides[0].link || work.sides[1].target || work.sides[1].link;
  if (someSide && work.bound.Size() == 2 &&
      !ZIMPointedBlendUtilities::TopoPointedCheck(work.body, work.config, work.joint, work.endEdge,
                                                  {work.bound[1], work.bound[2]}, nullptr))
    return nullptr;
  if (!work.CompleteLinkedSides()) return nullptr;
  if (!work.sides[0].target || !work.sides[1].target) return nullptr;

  double sectionRadius = 0;
  // A target lost at the joint does not end the work: BuildJoint then runs with a null face for
  // that side and the flag false.
  const bool bothKept = work.TakeRadiiAtJoint(sectionRadius);
  bool flag = false;
  if (bothKept && !work.PlaceParameters(flag)) return nullptr;
  return work.BuildJoint(sectionRadius, flag);
}
