// The three sources of the initial relimitation faces of a closed ribbon: a rule line of the draft, the border
// elements of a boundary loop, and the parting faces; and the skin faces that the initial sections may lie on.

#include <algorithm>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "draft/ribbon/ZIMDrftRib.h"
#include "draft/ribbon/ZIMDrftRlmInitOnClosedRibbon.h"
#include "draft/ribbon/ZIMNtrlDrftRibNuplet.h"
#include "draft/ribbon/ZIMRuleLineForRelimInit.h"
#include "relimitation/initialisation/ZIMCreatRlmRibOnClosedRibbon.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/sharpness.h"

namespace {

constexpr const char* kRuleLineLabel = "ZIMCreatRlmRibOnClosedRibbon::GetInitFacesFromRuleLine";
constexpr const char* kCandidatesLabel = "CreatOnClosed::GetInitFacesFromCans";
constexpr const char* kRetryLabel = "ZIMCreatRlmRibOnClosedRibbon::CheckRuleLineAndRCF";

/// The lists of the border elements, entry k of each for element k. The edges may be fewer: none from the parting.
struct BorderElements {
  ZIMListPtrZIMFace& faces;
  ZIMRawCollint& types;
  ZIMListPtrZIMLoop& loops;
  ZIMListPtrZIMEdge& edges;

  int Size() const { return faces.Size(); }
  ZIMEdge* EdgeOf(int iElement) const { return iElement <= edges.Size() ? edges[iElement] : nullptr; }
  int TypeOf(int iElement) const { return iElement <= types.Size() ? types[iElement] : 0; }

  /// Keeps the elements whose flag (from 0) is set, in their order, in every list.
  void Keep(const std::vector<bool>& iKept) {
    for (int element = Size(); element >= 1; --element) {
      if (iKept[static_cast<std::size_t>(element - 1)]) continue;
      faces.RemovePosition(element);
      if (element <= types.Size()) types.RemovePosition(element);
      if (element <= loops.Size()) loops.RemovePosition(element);
      if (element <= edges.Size()) edges.RemovePosition(element);
    }
  }
};

/// The type of an element whose convexity is the side (the relimitation runs on its face), or its opposite (beyond
/// the face's free border); 0 otherwise.
int TypeOfConvexity(short iConvexity, short iSide) {
  if (iConvexity == iSide) return ZIMCreatRlmRibOnClosedRibbon::kOnRelimFace;
  if (iConvexity == -iSide) return ZIMCreatRlmRibOnClosedRibbon::kBeyondBorder;
  return 0;
}

/// Types the elements from the convexity of the whole loop when it has one, else element by element, and then drops
/// the elements that have no type. Whether any element has a type.
bool TypeByConvexity(const ZIMRelimCandidateFaces& iCandidates, short iSide, BorderElements& ioElements) {
  const short convexity = iCandidates.GetGlobalSharpness().convexity;
  if (const int type = TypeOfConvexity(convexity, iSide); type != 0) {
    ioElements.types.Resize(ioElements.Size(), type);
    return true;
  }
  bool isFound = false;
  std::vector<bool> kept(static_cast<std::size_t>(ioElements.Size()), false);
  for (int element = 1; element <= ioElements.Size(); ++element) {
    ZIMTopSharpness local;
    iCandidates.GetLocalSharpness(element, local);
    const int localType = TypeOfConvexity(local.convexity, iSide);
    ioElements.types.Append(localType);
    kept[static_cast<std::size_t>(element - 1)] = localType != 0;
    isFound |= localType != 0;
  }
  ioElements.Keep(kept);
  return isFound;
}

/// Whether each element's face (from 0) is a parting face or, with iTestsConfusion, is confused with one.
std::vector<bool> ElementsOnParting(const ZIMParting& iParting, const BorderElements& iElements, bool iTestsConfusion) {
  std::vector<bool> isMarked(static_cast<std::size_t>(iElements.Size()), false);
  for (int element = 1; element <= iElements.Size(); ++element) {
    ZIMFace* face = iElements.faces[element];
    isMarked[static_cast<std::size_t>(element - 1)] =
        face && (iParting.IsPartingFace(face) || (iTestsConfusion && iParting.GetConfusedPartingFace(face)));
  }
  return isMarked;
}

/// Drops the elements off the parting, but for those on a sharp border edge when iKeepsSharpBorders, and notes the
/// faces of the dropped ones in ioRemoved, once each. Whether elements beyond a border lie on the parting and none
/// off it.
bool DropElementsOffParting(BorderElements& ioElements, const std::vector<bool>& iOnParting, bool iKeepsSharpBorders,
                            const ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMListPtrZIMFace& ioRemoved) {
  bool isMarkedBeyond = false;
  bool isUnmarkedBeyond = false;
  std::vector<bool> kept(static_cast<std::size_t>(ioElements.Size()), true);
  for (int element = 1; element <= ioElements.Size(); ++element) {
    const bool isBeyond = ioElements.TypeOf(element) == ZIMCreatRlmRibOnClosedRibbon::kBeyondBorder;
    if (iOnParting[static_cast<std::size_t>(element - 1)]) {
      isMarkedBeyond |= isBeyond;
      continue;
    }
    isUnmarkedBeyond |= isBeyond;
    ZIMFace* face = ioElements.faces[element];
    ZIMEdge* edge = ioElements.EdgeOf(element);
    if (iKeepsSharpBorders && edge && !IsSmoothEdge(iConfig, edge, face, iBody)) continue;
    kept[static_cast<std::size_t>(element - 1)] = false;
    ioRemoved.AppendIfAbsent(face);
  }
  ioElements.Keep(kept);
  return isMarkedBeyond && !isUnmarkedBeyond;
}

/// Where the border edges of the elements stand on the faces across them: on an outer loop or on a hole.
struct AcrossBorders {
  ZIMListPtrZIMFace faces;  ///< entry k across the border edge of element k
  bool isOnOuter = false;
  bool isOnInner = false;
};

/// Finds, for each element, the face across its border edge and the loop of that face that holds the edge. False when
/// a face or a loop is missing, which it reported.
bool LocateAcrossBorders(const BorderElements& iElements, const ZIMBody* iBody, AcrossBorders& oAcross) {
  for (int element = 1; element <= iElements.Size(); ++element) {
    ZIMEdge* edge = iElements.EdgeOf(element);
    ZIMFace* adjacent = edge ? GetAdjFace(edge, iElements.faces[element], iBody) : nullptr;
    ZIM_RETURN_IF_NULL(adjacent, false);
    oAcross.faces.Append(adjacent);
    if (adjacent->GetNbLoops() == 1) {
      oAcross.isOnOuter = true;
      continue;
    }
    ZIMLoop* loop = TopologicalBasic::GetDomainOfBorderCell(edge, adjacent);
    ZIM_RETURN_IF_NULL(loop, false);
    if (loop->GetLocation() == ZIMLocation::kOuter) oAcross.isOnOuter = true;
    if (loop->GetLocation() == ZIMLocation::kInner) oAcross.isOnInner = true;
  }
  return true;
}

/// Keeps the elements whose border edge lies on a hole of the face across it. A loop that is not found is bad
/// topology.
void KeepElementsOnHoles(BorderElements& ioElements, const ZIMListPtrZIMFace& iAcross) {
  std::vector<bool> kept(static_cast<std::size_t>(ioElements.Size()), true);
  for (int element = 1; element <= ioElements.Size(); ++element) {
    ZIMLoop* loop = TopologicalBasic::GetDomainOfBorderCell(ioElements.EdgeOf(element), iAcross[element]);
    if (!loop) ThrowBadTopology();
    kept[static_cast<std::size_t>(element - 1)] = loop->GetLocation() != ZIMLocation::kOuter;
  }
  ioElements.Keep(kept);
}

/// Types each element afresh by the convexity of its own border edge; an edge of neither convexity is bad topology.
/// Whether some elements run on their relimitation face and others beyond its border.
bool TypeByBorderConvexity(const ZIMSoftwareConfiguration* iConfig, const ZIMBody* iBody, short iSide,
                           BorderElements& ioElements) {
  ioElements.types.RemoveAll();
  bool hasOnFace = false;
  bool hasBeyond = false;
  for (int element = 1; element <= ioElements.Size(); ++element) {
    ZIMTopSharpness sharpness;
    GetGlobalSharpness(iConfig, ioElements.EdgeOf(element), ioElements.faces[element], iBody, sharpness);
    const int type = TypeOfConvexity(sharpness.convexity, iSide);
    if (type == 0) ThrowBadTopology();
    ioElements.types.Append(type);
    (type == ZIMCreatRlmRibOnClosedRibbon::kOnRelimFace ? hasOnFace : hasBeyond) = true;
  }
  return hasOnFace && hasBeyond;
}

/// Drops the elements of each face whose elements have both types: such a face cannot tell where the relimitation
/// runs.
void DropFacesTypedBothWays(BorderElements& ioElements) {
  ZIMListPtrZIMFace ambiguous;
  for (int element = 1; element <= ioElements.Size(); ++element) {
    ZIMFace* face = ioElements.faces[element];
    const int first = ioElements.faces.Locate(face);
    if (first < element && ioElements.types[element] != ioElements.types[first]) ambiguous.AppendIfAbsent(face);
  }
  if (ambiguous.IsEmpty()) return;
  std::vector<bool> kept(static_cast<std::size_t>(ioElements.Size()), true);
  for (int element = 1; element <= ioElements.Size(); ++element)
    kept[static_cast<std::size_t>(element - 1)] = !ambiguous.Contains(ioElements.faces[element]);
  ioElements.Keep(kept);
}

}  // namespace

// ---- A rule line of the draft --------------------------------------------------------------------------------------

bool ZIMCreatRlmRibOnClosedRibbon::GetInitFacesFromRuleLine() {
  _NoSelection = false;
  ZIM_RETURN_IF_NULL(_RuleLine, false);
  _SkinFacesToStartFrom.Append(_RuleLine->skinFace);
  ZIMListPtrZIMFace faces = _InitialFaces;
  if (!_CandidateFaces) return false;

  ZIMListPtrZIMFace relimFaces;
  _CandidateFaces->GetListOfRelimFaces(relimFaces);
  ZIMListPtrZIMFace candidateInitialFaces;
  _CandidateFaces->GetListOfInitialFaces(candidateInitialFaces);
  faces.Append(candidateInitialFaces);
  if (GetQRXLevel(GetSoftwareConfiguration(), kRuleLineLabel) > ZIMQRXVersionLevel_Relim_ClosedInitEnhancementForDRL &&
      _DraftRibbon && !_Parting) {
    ZIMListPtrZIMFace covered;
    ZIMRawCollint sides;
    _DraftRibbon->SearchDRLCoveredFaces(_InitialFaces, covered, sides);
    faces.Append(covered);
  }
  faces.RemoveDuplicates();
  relimFaces.RemoveDuplicates();

  ZIM_RETURN_IF_NULL(_DraftRibbon && _CreationBody && _MacroTool, false);
  ZIMTopRibMacroTool* draftMacroTool = _DraftRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(draftMacroTool, false);

  // The faces that the line's curve meets, each with the side on which the relimitation goes on.
  ZIMDrftRlmInitOnClosedRibbon init(_CreationBody, draftMacroTool->GetSoftwareConfiguration(), _RelimitingShell,
                                    _CreationBody->GetFactory(), faces, relimFaces, _RuleLine->secondFace,
                                    _RuleLine->curve, _RuleLine->limits, _RuleLine->side);
  ZIMListPtrZIMFace found;
  ZIMRawCollint sides;
  const bool isFound = init.Run(found, sides);
  if (!isFound) {
    _InitialRelimFaces.RemoveAll();
    _Types.RemoveAll();
    _Loops.RemoveAll();
    return false;
  }
  _InitialRelimFaces = found;
  _Types = sides;
  for (ZIMFace* face : _InitialRelimFaces) {
    ZIM_RETURN_IF_NULL(face, false);
    _Loops.Append(face->GetLoop(1));
    _BorderEdges.Append(nullptr);
  }
  return !_InitialRelimFaces.IsEmpty();
}

// ---- The border elements of a boundary loop ------------------------------------------------------------------------

bool ZIMCreatRlmRibOnClosedRibbon::GetInitFacesFromCandidates() {
  _NoSelection = false;
  ZIMTopRibMacroTool* macroTool = _DraftRibbon ? _DraftRibbon->GetMacroTool() : _MacroTool;
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, kCandidatesLabel);
  ZIM_RETURN_IF_NULL(_CandidateFaces, false);

  const int nbElements = _CandidateFaces->GetNumberOfBorderEdges();
  if (nbElements == 0) return false;

  if (!TakeSkinFacesToStartFrom()) return false;

  // Every element, with the loop of its relimitation face that holds its border edge.
  ZIMListPtrZIMFace initialFaces;
  _CandidateFaces->GetBorderElementsLists(_BorderEdges, initialFaces, _InitialRelimFaces);
  for (int element = 1; element <= _InitialRelimFaces.Size(); ++element)
    _Loops.Append(TopologicalBasic::GetDomainOfBorderCell(_BorderEdges[element], _InitialRelimFaces[element]));
  BorderElements elements{_InitialRelimFaces, _Types, _Loops, _BorderEdges};

  // The types: from the convexity of the whole loop when it has one, else element by element.
  _Types.RemoveAll();
  const bool isFound = _CandidateFaces->GetNbJunctionVertex() == 0 ? TypeByConvexity(*_CandidateFaces, _Side, elements)
                                                                   : ChangeRCFforJunctionIfNeeded();

  // With a parting, the elements whose face lies on it are the ones to start from; the others go.
  if (!_Parting || _InitialRelimFaces.IsEmpty()) return isFound;
  const bool testsConfusion = level >= ZIMQRXVersionLevel_Draft_InitClosedRelim;
  const std::vector<bool> isMarked = ElementsOnParting(*_Parting, elements, testsConfusion);
  if (std::find(isMarked.begin(), isMarked.end(), true) == isMarked.end()) return isFound;

  const bool keepsSharpBorders =
      level >= ZIMQRXVersionLevel_Draft_InitClosedRelim2 && _InitType == ZIMRelimInit::RelimInitType::kClosedChain;
  if (DropElementsOffParting(elements, isMarked, keepsSharpBorders, config, _CreationBody,
                             _FacesRemovedByPartingFilter))
    _NoSelection = true;
  return isFound;
}

bool ZIMCreatRlmRibOnClosedRibbon::ChangeRCFforJunctionIfNeeded() {
  BorderElements elements{_InitialRelimFaces, _Types, _Loops, _BorderEdges};
  AcrossBorders across;
  if (!LocateAcrossBorders(elements, _InitialBody, across)) return false;

  // A junction of both kinds starts from the holes.
  if (across.isOnOuter && across.isOnInner) {
    _IsInnerAndOuterJunction = true;
    KeepElementsOnHoles(elements, across.faces);
  }
  if (TypeByBorderConvexity(GetSoftwareConfiguration(), _InitialBody, _Side, elements))
    DropFacesTypedBothWays(elements);
  return !_InitialRelimFaces.IsEmpty();
}

// ---- The parting faces ---------------------------------------------------------------------------------------------

bool ZIMCreatRlmRibOnClosedRibbon::GetInitFacesFromParting() {
  _NoSelection = false;
  ZIM_RETURN_IF_NULL(_Parting, false);
  constexpr int kSide2Mask = 2;
  _Parting->GetPartingFaces(kSide2Mask, _InitialRelimFaces);
  if (_InitialRelimFaces.IsEmpty()) ThrowBadTopology();

  if (!TakeSkinFacesToStartFrom()) return false;

  // The parting faces are relimited along themselves; they have no border edge.
  for (ZIMFace* face : _InitialRelimFaces) {
    ZIM_RETURN_IF_NULL(face, false);
    _Loops.Append(face->GetLoop(1));
    _Types.Append(kOnRelimFace);
  }
  return true;
}

// ---- The skin faces ------------------------------------------------------------------------------------------------

void ZIMCreatRlmRibOnClosedRibbon::GetNecessarySkinFacesForRelim(short iSide,
                                                                 std::optional<ZIMListPtrZIMFace>& oInitialFaces,
                                                                 ZIMListPtrZIMFace& oSkinFaces) {
  if (!oSkinFaces.IsEmpty()) ThrowBadTopology();
  ZIMListPtrZIMFace faces;
  if (_DraftRibbon) {
    const ZIMListPtrZIMFace* initialFaces = nullptr;
    const ZIMListPtrZIMFace* draftFaces = _DraftRibbon->GetDraftFacesForRelim(iSide, initialFaces);
    ZIM_RETURN_IF_NULL(draftFaces);
    if (initialFaces) oInitialFaces = *initialFaces;
    for (ZIMFace* face : *draftFaces)
      if (!_DraftRibbon->IsDraftFaceOnSigmaNuplet(face)) faces.Append(face);
  } else {
    ZIM_RETURN_IF_NULL(_SkinShell);
    faces = _SkinShell->GetFaces();
  }
  oSkinFaces.Append(faces);

  // At a junction, only the draft faces that the loop has seen.
  if (!_DraftRibbon || _DraftRibbon->GetDraftFacesForClosedInit().IsEmpty()) return;
  _NoDraftFacesForClosedInit = false;
  ZIM_RETURN_IF_NULL(_CandidateFaces);
  oSkinFaces.RemoveIf([this](ZIMFace* iFace) { return !_CandidateFaces->IsDraftFaceSeen(iFace); });
  if (oSkinFaces.IsEmpty()) ThrowBadTopology();
}

bool ZIMCreatRlmRibOnClosedRibbon::TakeSkinFacesToStartFrom() {
  std::optional<ZIMListPtrZIMFace> replacement;
  ZIMListPtrZIMFace skinFaces;
  GetNecessarySkinFacesForRelim(_Side, replacement, skinFaces);
  if (skinFaces.IsEmpty()) return false;
  if (replacement) _InitialFaces = *replacement;
  _SkinFacesToStartFrom.Append(skinFaces);
  return true;
}

// ---- The retry from the rule line ----------------------------------------------------------------------------------

bool ZIMCreatRlmRibOnClosedRibbon::CheckRuleLineAndRCF() {
  if (!HasLevel(ZIMQRXVersionLevel_Relim_R18SP2, GetSoftwareConfiguration(), kRetryLabel)) return true;
  ZIM_RETURN_IF_NULL(_DraftRibbon, false);
  if (_DraftRibbon->GetAutomaticDraftContext() || _DraftRibbon->GetDraftKind() != ZIMDraftType::kNeutral) return true;

  // A section of the draft that is not out, and whose support edge is not drafted on both sides, allows it.
  bool isCounted = false;
  for (int index = _DraftRibbon->GetStartOfRib(); index <= _DraftRibbon->GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* section = _DraftRibbon->GetNuplet(index);
    ZIM_RETURN_IF_NULL(section, false);
    if (section->GetSolType() & kSolOut) continue;
    isCounted = true;
    ZIMNtrlDrftRibNuplet* neutral = section->GetAsNtrlDrftRibNuplet();
    ZIM_RETURN_IF_NULL(neutral, false);
    if (neutral->GetEdgeType(0, 1) != SupportEdgeType::kBoth) return true;
  }
  if (!isCounted) return true;

  // Otherwise only when the draft runs beside a relimitation face of the loop.
  ZIM_RETURN_IF_NULL(_CandidateFaces, false);
  ZIMListPtrZIMFace faces;
  ZIMListPtrZIMFace adjacent;
  ZIMRawCollint sides;
  _DraftRibbon->SearchAdjFaces(faces, _Side, adjacent, sides);
  ZIMListPtrZIMFace relimFaces;
  _CandidateFaces->GetListOfRelimFaces(relimFaces);
  for (ZIMFace* face : adjacent)
    if (relimFaces.Contains(face)) return true;
  return false;
}
