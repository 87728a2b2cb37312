// The cross-parting end of a fillet ribbon: where its two tracks reach a smart cross-parting element, the end check,
// the analysis of the parting contacts, and the run's placing of the start of the deformed range.

#include "fillet/ends/ZIMSmartCrossParting.h"

#include <algorithm>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/BoundingOfDomain.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

// Ends a ribbon where both its tracks meet a smart cross-parting element. CheckIfEnded works from
// its arguments and can move the end index outwards. ComputeTargetDef first lets
// AnalyzePartingContacts find, per side, the section, vertex, shell and face type of the contact,
// then builds on the common relimitation shell or, without one, on the parting faces.
// PrepareRibbon relies on the vertices, indices and chain length left by these steps, so it comes
// last. Per-side arrays hold rolling support 1 at index 0 and support 2 at index 1.
constexpr char kLevelLabel[] = "ZIMSmartCrossParting::CheckIfEnded according to Fillet_R17SP4";
/// The length of a border chain, as a share of the distance between the two parting vertices.
constexpr double kChainLengthShare = 0.4;

// The types are copied in section order, so that the lists taken before and after an update can be
// compared to detect any change.
ZIMRawCollint PartingTypesOn(ZIMTopRib* iRib, int iSupport) {
  ZIMRawCollint types;
  for (int index = 1; index <= iRib->GetSize(); ++index)
    types.Append(iRib->GetNuplet(index)->GetTypeVsParting(iSupport));
  return types;
}

bool HasOutType(ZIMTopRib* iRib, int iIndex, int iSupport) {
  return iRib->HasIndex(iIndex) && (iRib->GetNuplet(iIndex)->GetTypeVsParting(iSupport) & kPartingOut);
}

/// Beyond the end, the last section in on the support stops before the first section from the end on that is out on
/// it: the index of that stop, or iLast when none is out.
int LastInBeforeOut(ZIMBlendRib& iRib, int iDir, int iSupport, int iEnd, int iLast) {
  // Going forward with end 5 and last 8, a section 7 that is out gives 6; if section 5 is out the
  // answer is 4. iLast itself is not tested. The walk meets iLast only when that lies at iEnd or
  // beyond it in iDir, which the caller checks.
  for (int index = iEnd; index != iLast; index += iDir) {
    if (iRib.GetNuplet(index)->GetSolTypeOnSupport(iSupport) & kSolOut) return index - iDir;
  }
  return iLast;
}

}  // namespace

ZIMSmartCrossParting::ZIMSmartCrossParting(ZIMBlendRib* iRib, int iDirection) : ZIMSmartRibEnd(iRib, iDirection) {
  Reset();
}

ZIMSmartCrossParting::~ZIMSmartCrossParting() {
  // Bodies go through the factory and domains through the creation body. Both have to be removed
  // before Reset, which empties the fields and the list that name them.
  if (_Factory) {
    for (ZIMBody* body :
         {_PartingBody, _CornerBody, _ChainBodies[0], _ChainBodies[1], _ChainClones[0], _ChainClones[1]})
      if (body) _Factory->Remove(body, ZIMRemoveMode::kWithDependencies);
  }
  if (ZIMBody* creation = _MacroTool ? _MacroTool->GetCreationBody() : nullptr)
    for (ZIMDomain* domain : _CreatedDomains) creation->RemoveDomain(domain);
  Reset();
}

void ZIMSmartCrossParting::Reset() {
  // Reset only forgets: it removes no body and no domain. Called on a strategy that has built
  // some, it would leave them without anything here to remove them by.
  _Parting = nullptr;
  _PartingIndex = 0;
  _PartingShell = nullptr;
  _PartingBody = nullptr;
  _RelimitationShell = nullptr;
  _RelimitationFaceType = kNoFaceType;
  _Side = kNoFaceType;
  _CreatedDomains.RemoveAll();
  _PartingShells = {};
  _FaceTypes = {kNoFaceType, kNoFaceType};
  _TargetEdges = {};
  _TargetFaces = {};
  _PartingVertices = {};
  _CornerBody = nullptr;
  _TargetVertices = {};
  _ChainBodies = {};
  _ChainClones = {};
  _ChainSides = {};
  _ChainWires = {};
  _Radius = 0;
  _RadiusOffset = 0;
  _ChainLength = 0;
  _AreChainsDone = false;
}

int ZIMSmartCrossParting::GetType() const { return kCrossParting; }

bool ZIMSmartCrossParting::HasEdgeFaces() const { return false; }

bool ZIMSmartCrossParting::GetSmoothingTarget(int iSide, ZIMVertex*& oVertex, ZIMCell*& oCell, ZIMFace*& oFace,
                                              std::optional<ZIMMathDirection>& oDirection, ZIMListPtrZIMCell&) {
  // Sides count from 1, the arrays from 0. Null entries are handed on as they are and the answer
  // is still true, so the caller has to test what it gets. The direction is always emptied and the
  // cell list left alone.
  const int k = iSide - 1;
  oVertex = _TargetVertices.at(k);
  oCell = _TargetEdges.at(k);
  oFace = _TargetFaces.at(k);
  oDirection.reset();
  return true;
}

ZIMShell* ZIMSmartCrossParting::GetShellForRlm(short& oOrientation) {
  oOrientation = kNoOrientation;
  // On a boundary cross parting, a relimitation face type with kPartingIn yields no shell, even if
  // one was chosen.
  if (_Parting && _Parting->IsCrossPartingOnBoundary(_PartingIndex) && (_RelimitationFaceType & kPartingIn))
    return nullptr;
  if (_RelimitationShell && _Parting) {
    oOrientation = _Parting->GetOrientation(_PartingIndex);
    // The orientation is the parting's own, turned round for the out side: 1 becomes -1. The
    // comparison is exact, so a type that combines kPartingOut with other bits keeps the
    // orientation.
    if (_RelimitationFaceType == kPartingOut) oOrientation = static_cast<short>(-oOrientation);
  }
  return _RelimitationShell;
}

bool ZIMSmartCrossParting::CheckIfEnded(ZIMBlendRib* iRib, int iDir, int& ioEnd) {
  ZIMTopRibMacroTool* macroTool = iRib ? iRib->GetMacroTool() : nullptr;
  ZIMParting* parting = macroTool ? macroTool->GetPartingElement() : nullptr;
  if (!parting || !parting->IsSmartCrossParting(ZIMParting::kAnyParting)) return false;

  std::array<int, 2> last{};
  std::array<bool, 2> meets{};
  const bool fromLevel =
      ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R17SP4, macroTool->GetSoftwareConfiguration(), kLevelLabel);
  const int end = iRib->GetEndNupletIndex(iDir);
  for (int side = 0; side < 2; ++side) {
    const int support = macroTool->GetPosRolling(side + 1);
    // New parting types leave the end to the next check.
    const ZIMRawCollint before = PartingTypesOn(iRib, support);
    parting->UpdatePartingTypesOfNuplets(iRib, support, nullptr);
    // The updated types stay on the sections, so a later check can find them unchanged and go on.
    // The return for the first support comes before the second is updated; changes on both can
    // thus postpone the end twice.
    if (!(PartingTypesOn(iRib, support) == before)) return false;
    last[side] = iRib->GetLastIn(iDir, &support);
    // No section is in on this support, so its entry in meets stays false and the ribbon is not
    // ended.
    if (last[side] == 0) continue;

    // The product is positive when the last section in lies beyond the end, whichever way the
    // ribbon runs: (8 - 5) * 1 = 3 forwards, (3 - 5) * -1 = 2 backwards.
    if (fromLevel && (last[side] - end) * iDir > 0) last[side] = LastInBeforeOut(*iRib, iDir, support, end, last[side]);
    // The parting may be crossed on the last section in or only on its neighbour towards the end,
    // so both are looked at; a neighbour index without a section counts as not out.
    meets[side] = HasOutType(iRib, last[side], support) ||
                  HasOutType(iRib, iRib->GetAdjacentNupletIndex(iDir, last[side], false), support);
  }
  if (!meets[0] || !meets[1]) return false;

  const int before = ioEnd;
  // The end only moves outwards: forwards, end 5 with last sections 7 and 6 becomes 7. The answer
  // is true exactly when ioEnd has changed, so an end already far enough gives false.
  ioEnd = iDir == kForward ? std::max({ioEnd, last[0], last[1]}) : std::min({ioEnd, last[0], last[1]});
  return ioEnd != before;
}

int ZIMSmartCrossParting::AnalyzePartingContacts() {
  // A missing link refuses the strategy, as a missing parting does.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, kNoParting);
  _Parting = _MacroTool->GetPartingElement();
  if (!_Parting) return kNoParting;

  std::array<bool, 2> inside{};
  if (const int code = FindPartingContacts(inside); code != kApplies) return code;
  // Index 0 means that no contact was found. This test comes first, so a support without contact
  // is reported as such even when both supports were inside.
  if (_LastIndices[0] == 0 || _LastIndices[1] == 0) return kSupportWithoutContact;
  if (inside[0] && inside[1]) return kBothInside;

  ChooseRelimitationShell();
  // Parting vertices 10 apart give chains of length 4.
  if (_PartingVertices[0] && _PartingVertices[1])
    _ChainLength =
        kChainLengthShare * _PartingVertices[0]->GetMathPoint().DistanceTo(_PartingVertices[1]->GetMathPoint());
  // Side 0 is served first, so the edge it takes here is already the other target edge when side 1
  // chooses its own.
  for (int k = 0; k < 2; ++k)
    if (!_TargetEdges[k] && _PartingVertices[k] && _PartingShells[k]) TakeBorderEdgeAtVertex(k);
  return kApplies;
}

int ZIMSmartCrossParting::FindPartingContacts(std::array<bool, 2>& oInside) {
  const bool fromLevel =
      ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R17SP4, _MacroTool->GetSoftwareConfiguration(), kLevelLabel);
  const std::array<int, 2> supports = {_MacroTool->GetPosRolling(1), _MacroTool->GetPosRolling(2)};
  const int first = _Rib->GetEndNupletIndex(_Direction);
  const int other = _Rib->GetEndNupletIndex(-_Direction);
  // The stop index is not visited. Going forward over sections 1 to 8, the walk runs from 8 down
  // to 1 with the level and down to 2 without it.
  const int stop = fromLevel ? other - _Direction : other;

  for (int index = first; index != stop; index -= _Direction) {
    ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
    if ((section->GetSolTypeOnSupport(supports[0]) & kSolOut) && (section->GetSolTypeOnSupport(supports[1]) & kSolOut))
      continue;
    for (int k = 0; k < 2; ++k) {
      const int support = supports[k];
      // The contact nearest the end counts: once a side has its index, sections further in are no
      // longer read for it.
      if (_LastIndices[k] != 0 || (section->GetSolTypeOnSupport(support) & kSolOut)) continue;
      if (!(section->GetTypeVsParting(support) & kPartingIn)) {
        // The support is in but not on the parting's in side here. The walk goes on, since a
        // section further in can still give the contact.
        oInside[k] = true;
        continue;
      }
      if (const int code = ReadPartingContact(*section, index, k, support); code != kApplies) return code;
    }
  }
  return kApplies;
}

int ZIMSmartCrossParting::ReadPartingContact(ZIMTopRibNuplet& iSection, int iIndex, int k, int iSupport) {
  ZIMVertex* vertex = iSection.GetEndVertex(_Direction, iSupport);
  // In this method and in TakePartingFace, kApplies only means that the walk may go on. Whether a
  // contact was found shows in _LastIndices.
  if (!vertex) return kApplies;
  ZIMListPtrZIMFace faces;
  ZIMEdge* partingEdge = nullptr;
  ZIMVertex* partingVertex = nullptr;
  if (_Parting->IsLyingOnParting(vertex, faces, partingEdge, partingVertex) == 0) return kApplies;
  // The edge may be null, when the vertex lies on the parting but on none of its edges;
  // AnalyzePartingContacts then looks for a border edge.
  _TargetEdges[k] = partingEdge;

  // The side of the parting that the support stands on.
  ZIMTopRibSupport* support = iSection.GetSupp(iSupport);
  ZIMDomain* domain = _MacroTool->GetSupportDomain(iSupport);
  short orientation = 0;
  if (!domain || !domain->Owns(support->GetSuppCell(), &orientation) || !ZIMCast<ZIMFace>(support->GetSuppCell()))
    return kApplies;
  // Equal orientations of the face in its domain and of the support mean the in side, different
  // ones the out side. _Side is one field for both supports, valid only for the faces taken right
  // below.
  _Side = orientation == support->GetOrientation() ? kPartingIn : kPartingOut;

  for (ZIMFace* face : faces)
    if (const int code = TakePartingFace(face, iIndex, k, vertex); code != kApplies) return code;
  return kApplies;
}

int ZIMSmartCrossParting::TakePartingFace(ZIMFace* iFace, int iIndex, int k, ZIMVertex* iVertex) {
  int partingIndex = 0;
  ZIMShell* shell = _Parting->GetPartingShell(iFace, &partingIndex);
  if (!shell || !_Parting->IsSmartCrossParting(partingIndex)) return kApplies;
  const int type = _Parting->GetPartingFaceType(iFace);
  const bool onBoundary = _Parting->IsCrossPartingOnBoundary(partingIndex);
  // A face counts if it is on the support's own side. On a boundary parting kInitialShellSide1
  // also stands for the in side; elsewhere both initial shell sides are accepted whatever the
  // support's side.
  const bool accepted = type == _Side || (onBoundary && type == kInitialShellSide1 && _Side == kPartingIn) ||
                        (!onBoundary && (type == kInitialShellSide1 || type == kInitialShellSide2));
  if (!accepted) return kApplies;
  // Both supports have to meet the same parting; index 0 means that none is fixed yet.
  if (_PartingIndex != 0 && _PartingIndex != partingIndex) return kTwoPartings;
  _PartingIndex = partingIndex;
  if (!_PartingShells[k]) {
    _PartingShells[k] = shell;
    _FaceTypes[k] = type;
  } else if ((_PartingShells[k] != shell || _FaceTypes[k] != type) && !(type & kPartingCross)) {
    if (!(_FaceTypes[k] & kPartingCross)) return kConflictingShells;
    _PartingShells[k] = shell;
    _FaceTypes[k] = type;
  }
  if (_LastIndices[k] != 0 && _LastIndices[k] != iIndex) return kTwoSections;
  _LastIndices[k] = iIndex;
  _PartingVertices[k] = iVertex;
  return kApplies;
}

void ZIMSmartCrossParting::ChooseRelimitationShell() {
  // Without one shell common to both sides _RelimitationShell stays null, and ComputeTargetDef
  // builds on the parting faces instead.
  if (!_PartingShells[0] || _PartingShells[0] != _PartingShells[1]) return;
  const bool sideTypes = _FaceTypes[0] == kInitialShellSide1 || _FaceTypes[0] == kInitialShellSide2 ||
                         _FaceTypes[1] == kInitialShellSide1 || _FaceTypes[1] == kInitialShellSide2;
  if (_Parting->IsCrossPartingOnBoundary(_PartingIndex) || !sideTypes) {
    _RelimitationShell = _PartingShells[0];
    _RelimitationFaceType = _FaceTypes[0];
  }
}

void ZIMSmartCrossParting::TakeBorderEdgeAtVertex(int k) {
  ZIMVertex* vertex = _PartingVertices[k];
  BoundingOfDomain border(_PartingShells[k]);
  border.Run();
  ZIMListPtrZIMCell cells;
  border.GetCells(cells);
  ZIMVertex* otherVertex = _PartingVertices[1 - k];
  auto* otherEdge = ZIMCast<ZIMEdge>(_TargetEdges[1 - k]);
  // From the last border edge back, the first at the vertex, unless it also reaches the other parting vertex and meets
  // the other target edge.
  for (int position = cells.Size(); position >= 1; --position) {
    auto* edge = ZIMCast<ZIMEdge>(cells[position]);
    if (!edge || (edge->GetStartVertex() != vertex && edge->GetEndVertex() != vertex)) continue;
    const bool boundsOther = otherVertex && edge->HasVertex(otherVertex);
    // An edge that joins both parting vertices is still taken when there is no other target edge
    // to meet. If no edge passes, the target edge stays null.
    if (!boundsOther || !otherEdge || !GetSharedVertex(edge, otherEdge)) {
      _TargetEdges[k] = edge;
      return;
    }
  }
}

int ZIMSmartCrossParting::ComputeTargetDef() {
  int code = AnalyzePartingContacts();
  // Each stage adds its own offset to its refusal, so that the code tells which stage refused.
  if (code != 0) return code + kAnalysisOffset;

  if (_Rib) {
    double sum = 0;
    for (int k = 0; k < 2; ++k)
      if (auto* section = ToBlendNuplet(_Rib->GetNuplet(_LastIndices[k]))) sum += section->GetLocalRadius(_Direction);
    // The mean of the two local radii: 4 and 6 give 5. The analysis has made sure that both
    // indices are set.
    _Radius = 0.5 * sum;
  }

  int answer = 0;
  if (_RelimitationShell) {
    bool success = false;
    code = BuildOnRelimitationShell(success);
    if (code != 0) {
      answer = code + kRelimitationShellOffset;
    } else if (!success) {
      // Returned directly, so the linker test at the end is not reached.
      return kNoSuccess;
    } else if (!_AreChainsDone) {
      code = TrimBorderChains();
      // kTrimGoesOnToCorner is no refusal: the corner is built after it just as after 0.
      if (code != 0 && code != kTrimGoesOnToCorner) {
        answer = code + kTrimOffset;
      } else {
        code = BuildCorner();
        answer = code == 0 ? 0 : code + kCornerOffset;
      }
    }
  } else {
    ZIMListPtrZIMEdge edges;
    for (ZIMCell* cell : _TargetEdges)
      if (auto* edge = ZIMCast<ZIMEdge>(cell)) edges.Append(edge);
    code = BuildOnPartingFaces(edges, false);
    // Set whatever the code, so the corner and trimming steps do not apply to this branch;
    // PrepareRibbon then allows targets twice as far away.
    _AreChainsDone = true;
    answer = code == 0 ? 0 : code + kPartingFacesOffset;
  }

  // On a boundary cross parting with a linker, a construction that fails makes the parting unusable.
  ZIMFilletCrossPartingLinker* linker = nullptr;
  // The call fills linker, so linker has to be tested after it. Refusals of the analysis have
  // returned above and never throw here.
  if (answer != 0 && _MacroTool && _Parting && _Parting->IsCrossPartingOnBoundary(_PartingIndex, &linker) && linker)
    throw ZIMTopOpInError("TopOpInPartingCannotBeUsed_ERR_6105");
  return answer;
}

int ZIMSmartCrossParting::PrepareRibbon() {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _Factory, 0);
  ZIM_RETURN_IF_NULL(_TargetVertices[0] && _TargetVertices[1] && _PartingVertices[0] && _PartingVertices[1], 0);

  double farthest = 0;
  for (int k = 0; k < 2; ++k)
    farthest = std::max(farthest, _PartingVertices[k]->GetMathPoint().DistanceTo(_TargetVertices[k]->GetMathPoint()));
  const double factor = _AreChainsDone ? 2.0 : 1.0;
  // With a chain length of 4, targets may lie up to 4 from their contacts, or up to 8 once the
  // chains are done.
  if (farthest > factor * _ChainLength) return kTargetsTooFar;
  // Targets within the resolution of their contacts leave nothing to deform.
  if (farthest < ZIMGetTolerance(_Factory).GetResolution()) return kTargetsOnContacts;

  const double tenth = _TargetVertices[0]->GetMathPoint().DistanceTo(_TargetVertices[1]->GetMathPoint()) / 10;
  const double margin = 5 * farthest;
  // The result is the largest of the three lengths. Targets 30 apart and at most 2 from their
  // contacts give a tenth of 3 and a margin of 10: an offset of 6 yields 10, an offset of 12
  // yields 12.
  const double length = _RadiusOffset <= margin ? std::max(tenth, margin) : std::max(_RadiusOffset, tenth);
  // The search starts from the inner of the two contact sections, so that the range covers both
  // sides: 6 for {7, 6} forwards, 3 for {2, 3} backwards.
  _StartIndex =
      _Direction == kForward ? std::min(_LastIndices[0], _LastIndices[1]) : std::max(_LastIndices[0], _LastIndices[1]);
  LocateStartAtLength(length, farthest, true);
  return 0;
}
