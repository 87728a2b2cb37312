// Where a support may go: its domain, the parting element, and the orientation that it takes there.

#include <algorithm>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

/// Nothing for a face that is not of the parting element.
std::optional<int> PartingTypeOf(ZIMParting& iParting, ZIMFace* iFace) {
  int type = 0;
  return iParting.IsPartingFace(iFace, &type) ? std::optional(type) : std::nullopt;
}

/// The face that a complementary face stands in for; null for any other cell.
ZIMFace* InitialFaceOf(const ZIMTopRibMacroTool& iMacroTool, ZIMCell* iCell) {
  ZIMLoopExtension* extension = nullptr;
  if (ZIMFace* face = ZIMCast<ZIMFace>(iCell)) iMacroTool.LocateLoopExtension(face, extension);
  return extension ? extension->GetInitialFace() : nullptr;
}

// Callers multiply the sides as signs, so an unknown side cannot be passed on and throws instead.
int RequireSideInShell(const ZIMFace* iFace, const ZIMBody* iBody) {
  short side = kSideUnknown;
  if (!ZIMTopTools::GetShell(iFace, iBody, &side) || side == kSideUnknown) ThrowInternalError(kCodeImpossibleState);
  return side;
}

/// Whether a support may move onto a parting face of a type that the family accepts.
bool MayEnterPartingFace(ZIMTopRibMacroTool& iMacroTool, ZIMFace* iFace, int iType, ZIMFace* iNeighbour,
                         std::optional<int> iNeighbourType, ZIMCell* iLink, bool& oIsSameDomain) {
  // The parting element is used without a test, so call this only when the macro tool has one.
  ZIMParting& parting = *iMacroTool.GetPartingElement();
  ZIMBody* body = iMacroTool.GetCreationBody();
  if (iType & kPartingCross) {
    int index = 0;
    parting.GetPartingShell(iFace, &index);
    // Crossing is accepted only on a face that belongs to an indexed parting shell, where that
    // shell crosses on the boundary, and whose own type has the inner bit.
    if (index == 0 || !parting.IsCrossPartingOnBoundary(index) || !(parting.GetPartingFaceType(iFace) & kPartingIn))
      return false;
    // A neighbour that is itself a parting face counts as the same domain at once. Otherwise its
    // shell in the creation body must also contain iFace.
    const ZIMShell* shell = iNeighbourType ? nullptr : ZIMTopTools::GetShell(iNeighbour, body);
    oIsSameDomain = iNeighbourType || (shell && shell->Contains(iFace));
    return true;
  }

  // Coming from a face off the parting element is allowed, but oIsSameDomain keeps the false that
  // IsInGoodDomain gave it.
  if (!iNeighbourType) return true;
  // Types are bit masks: the two faces need one bit in common and must lie on the same parting
  // shell.
  if (!(iType & *iNeighbourType) || parting.GetPartingShell(iFace) != parting.GetPartingShell(iNeighbour)) return false;
  oIsSameDomain = true;
  ZIM_RETURN_IF_NULL(iLink, false);
  // An edge link needs no further test. A vertex link is refused when the cell that supports the
  // vertex has a lower dimension than a face, such as an edge; a vertex without a supporting cell
  // is accepted.
  if (iLink->GetDimension() != kVertexDimension) return true;
  const ZIMTopologicalOperator topology(body->GetFactory(), ZIMTopData(iMacroTool.GetSoftwareConfiguration()), body);
  const ZIMCell* host = topology.GetCellSupport(iLink);
  return !host || host->GetDimension() >= kFaceDimension;
}

/// Nothing when neither face is of the parting element.
std::optional<int> OrientationAcrossParting(ZIMTopRibMacroTool& iMacroTool, int iSupport, ZIMTopRibNuplet* iSection,
                                            ZIMFace* iFace, ZIMFace* iNext) {
  ZIMParting& parting = *iMacroTool.GetPartingElement();
  const std::optional<int> nextType = PartingTypeOf(parting, iNext), type = PartingTypeOf(parting, iFace);
  // An empty result sends CalculateGoodOrientation on to compare the cells through their link,
  // whereas a 0 from here is final.
  if (!type && !nextType) return std::nullopt;

  // A type with the outer bit is asked about as outer, and every other type as inner.
  const auto relative = [&](int iType, ZIMFace* iPartingFace) {
    return parting.GetRelativeOrientation(iType & kPartingOut ? kPartingOut : kPartingIn, iPartingFace);
  };
  // When just one face is of the parting element, its relative orientation starts the sign. When
  // both are, the start is 1 and the sides below decide.
  int factor = !type ? relative(*nextType, iNext) : !nextType ? relative(*type, iFace) : 1;
  ZIM_RETURN_IF_NULL(iSection, 0);
  // The sign is measured from the support's old cell if it has one, otherwise from iFace.
  ZIMFace* reference = iSection->GetSupp(iSupport)->GetOldSuppCell();
  if (!reference) reference = iFace;
  // If iFace is the complementary face that stands in for the reference, the sign turns, because
  // the side below is read on the reference and not on iFace.
  if (reference != iFace && InitialFaceOf(iMacroTool, iFace) == reference) factor = -factor;
  const ZIMBody* body = iMacroTool.GetCreationBody();
  // Equal sides keep the sign and opposite sides turn it: a factor of 1 with sides 1 and -1
  // becomes -1.
  factor *= RequireSideInShell(reference, body) * RequireSideInShell(iNext, body);

  const bool changesSide =
      type && nextType &&
      (((*nextType & kPartingOut) && (*type & kPartingIn)) || ((*nextType & kPartingIn) && (*type & kPartingOut)));
  // Going from inner to outer or back turns the sign once more, but only from this version level
  // on, so lower levels keep their earlier result. With both faces on side 1, the result is -1 at
  // this level and 1 below it.
  if (changesSide && HasLevel(ZIMQRXVersionLevel_HWK_Q9R7SP5_RelimPartingEnhancement_1,
                              iMacroTool.GetSoftwareConfiguration(), "ZIMTopRibMacroTool::CalculateGoodOrientation"))
    factor = -factor;
  return factor;
}

/// Cells that share only a vertex are compared by their sides in the support's domain.
int OrientationAcrossVertex(ZIMTopRibMacroTool& iMacroTool, int iSupport, ZIMCell* iCell, ZIMCell* iNext) {
  ZIMBody* body = iMacroTool.GetSupportBody(iSupport, 0);
  ZIMDomain* domain = iMacroTool.GetSupportDomain(iSupport, nullptr, 0);
  // Membership can be tested only with a domain and both cells. If one is missing, isInDomain
  // answers true for whatever it is given, which also keeps it from using a null cell.
  const bool isTested = domain && iCell && iNext;
  const auto isInDomain = [&](const ZIMCell* iTested) { return !isTested || iTested->IsInDomain(domain); };

  int factor = 1;
  // The loop works on the addresses of the parameters, so a complementary face is replaced by its
  // initial face for the rest of the function. Each replacement turns the sign: one gives -1, two
  // cancel out to 1. With a domain, a cell already inside it is left alone; without one, both
  // cells are tried.
  for (ZIMCell** cell : {&iCell, &iNext}) {
    if (domain && isInDomain(*cell)) continue;
    if (ZIMFace* initial = InitialFaceOf(iMacroTool, *cell)) {
      *cell = initial;
      factor = -factor;
    }
  }
  // A cell that is still outside the domain after the replacement has no side to compare there.
  if (!isInDomain(iCell) || !isInDomain(iNext)) ThrowInternalError(kCodeImpossibleState);

  short side = 1, nextSide = 1;
  // The two calls are chained: the side obtained for the first cell is the starting side for the
  // second. Swapping them would compare the wrong way round.
  GetGoodOrientation(iCell, body, domain, 1, side);
  return factor * GetGoodOrientation(iNext, body, domain, side, nextSide);
}

}  // namespace

// Tests run from the most specific to the most general: complementary faces, the parting element,
// the support's domain, then the additional domain. The first that can decide ends the search. The
// result says whether the support may go onto iCell, and oIsSameDomain whether it stays in one
// domain by doing so.
bool ZIMTopRibMacroTool::IsInGoodDomain(int iSupport, ZIMCell* iCell, ZIMCell* iNeighbour, ZIMCell* iLink,
                                        bool& oIsSameDomain, ZIMLoopExtension* iExtension, bool* oAreComplementary) {
  oIsSameDomain = false;
  if (oAreComplementary) *oAreComplementary = false;
  ZIMFace* face = ZIMCast<ZIMFace>(iCell);
  ZIMFace* neighbour = ZIMCast<ZIMFace>(iNeighbour);

  // With an extension and a different neighbouring face, a complementary pair is accepted, and any
  // other pair goes on to the tests below. In the remaining cases a face that belongs to a loop
  // extension is refused outright.
  if (face && iExtension && neighbour && neighbour != face) {
    if (iExtension->AreBothComplementaryFaces(neighbour, face)) {
      if (oAreComplementary) *oAreComplementary = true;
      oIsSameDomain = true;
      return true;
    }
  } else if (ZIMLoopExtension* other = nullptr; face && LocateLoopExtension(face, other, false)) {
    return false;
  }

  if (_Parting && _PartingMode != kNoPartingTypes && face && neighbour) {
    const std::optional<int> type = PartingTypeOf(*_Parting, face), neighbourType = PartingTypeOf(*_Parting, neighbour);
    // For a parting face the answer given here is final, even when it is a refusal: the domains
    // below are not consulted. The mode is a mask of the accepted types, so a type sharing no bit
    // with it is refused.
    if (type)
      return (_PartingMode & *type) &&
             MayEnterPartingFace(*this, face, *type, neighbour, neighbourType, iLink, oIsSameDomain);
    // Leaving the parting element for an ordinary face is allowed, but counts as a change of
    // domain.
    if (neighbourType) return true;
  }

  const ZIMDomain* domain = GetSupportDomain(iSupport, nullptr, 0);
  if (domain && iCell && domain->Contains(iCell)) {
    oIsSameDomain = true;
    return true;
  }
  const ZIMDomain* additional = GetAdditionalDomain(iSupport);
  // Without an additional domain, a support that has no domain either may go anywhere, while one
  // whose domain lacks the cell is refused.
  if (!additional) return !domain;
  if (!iCell || !additional->Contains(iCell)) return false;
  // Entering the additional domain from outside is accepted, but only a neighbour that is also
  // inside it makes the move stay in the same domain.
  oIsSameDomain = iNeighbour && additional->Contains(iNeighbour);
  return true;
}

// The parting element has the first say unless iIgnoreParting is set. After it, the dimension of
// the link selects the comparison: by sides in the domain for a vertex, by the shared edge
// otherwise. A result of 0 means that no orientation was found.
int ZIMTopRibMacroTool::CalculateGoodOrientation(int iSupport, ZIMTopRibNuplet* iSection, ZIMCell* iCell,
                                                 ZIMCell* iNext, ZIMCell* iLink, bool iIgnoreParting) {
  ZIMFace* face = ZIMCast<ZIMFace>(iCell);
  ZIMFace* next = ZIMCast<ZIMFace>(iNext);
  if (!iIgnoreParting && _Parting && face && next)
    if (const std::optional<int> factor = OrientationAcrossParting(*this, iSupport, iSection, face, next))
      return *factor;

  // The link is required only from here on, so a null one is accepted as long as the parting
  // element has settled the answer.
  if (!iLink) ThrowInternalError(kCodeImpossibleState);
  if (iLink->GetDimension() == kVertexDimension) return OrientationAcrossVertex(*this, iSupport, iCell, iNext);
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(iLink);
  return edge && face && next ? TopologicalBasic::GetGoodOrientation(face, next, edge) : 0;
}

// Looks in the support's own domain first and falls back on the parting shell for faces alone. The
// side stays unknown when neither owns the cell.
short ZIMTopRibMacroTool::GetSideInOwningDomain(int iSupport, ZIMCell* iCell) {
  const auto sideIn = [&](const ZIMDomain* iDomain) {
    short side = kSideUnknown;
    return iDomain && iCell && iDomain->Owns(iCell, &side) ? side : kSideUnknown;
  };
  const short side = sideIn(GetSupportDomain(iSupport, nullptr, 0));
  ZIMFace* face = ZIMCast<ZIMFace>(iCell);
  return side == kSideUnknown && _Parting && face ? sideIn(_Parting->GetPartingShell(face)) : side;
}

// Tries the ranks upwards from 0 and stops at the first with faces along the edge, so the faces,
// orientations, body and domain all come from that one rank. Returns the number of faces, or 0
// with the outputs cleared.
int ZIMTopRibMacroTool::ComputeBumpers(int iSupport, ZIMCell* iEdge, int iMaxRank, std::array<ZIMCell*, 2>* oBumpers,
                                       std::array<int, 2>* oOrientations, ZIMBody** oBody, ZIMDomain** oDomain) {
  if (oBumpers) *oBumpers = {};
  if (oOrientations) *oOrientations = {};
  if (oBody) *oBody = nullptr;
  if (oDomain) *oDomain = nullptr;
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(iEdge);
  if (!edge) ThrowInternalError(kCodeBadArgument);

  for (int rank = 0; rank <= iMaxRank; ++rank) {
    ZIMBody* body = GetSupportBody(iSupport, rank);
    ZIMDomain* domain = GetSupportDomain(iSupport, nullptr, rank);
    std::array<ZIMFace*, ZIMTopRibSupport::kMaxNbBumpers> faces{};
    const int nbFaces =
        ZIMTopTools::GetBnddFacesOnShell(edge, domain, body, faces.data(), ZIMTopRibSupport::kMaxNbBumpers);
    // The count returned can exceed the room given, which is how an edge with too many faces on
    // the shell is recognised. This must stay ahead of the loop, which indexes faces by that
    // count.
    if (nbFaces > ZIMTopRibSupport::kMaxNbBumpers) throw ZIMTopOpInError("TopOpInNonManifold");
    if (nbFaces == 0) continue;

    for (int i = 0; i < nbFaces; ++i) {
      if (oBumpers) (*oBumpers)[i] = faces[i];
      if (!oOrientations || !domain) continue;
      // An unknown side counts as 1, so the support orientation alone decides: with -1 the face
      // gets -1. Without a domain the orientations stay 0.
      const short side = GetSideFaceVsShell(domain, faces[i]);
      (*oOrientations)[i] = (side == kSideUnknown ? 1 : side) * GetSupportOrientation(iSupport);
    }
    if (oBody) *oBody = body;
    if (oDomain) *oDomain = domain;
    return nbFaces;
  }
  return 0;
}

// The two unnamed cells play no part. Rolling around the vertex is refused as soon as one edge
// that uses it in the creation body is a cutting edge of the parting element.
bool ZIMTopRibMacroTool::IsRollingAuthorised(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMCell*, ZIMEdge* iOtherEdge,
                                             ZIMCell*) {
  ZIM_RETURN_IF_NULL(iVertex && iEdge && iOtherEdge, false);
  if (!_Parting) return true;
  for (const ZIMCellIterator::Entry& user : iVertex->GetUsers(GetCreationBody())) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(user.cell);
    if (!edge) ThrowInternalError(kCodeImpossibleState);
    if (_Parting->IsCuttingEdge(edge)) return false;
  }
  return true;
}

// Gives the caller a new support built from that of iSection, or null when a condition fails. It
// applies only to a section at the start or end of the ribbon: with iOffset 1 and the start at
// index 1, the neighbour is section 2.
std::unique_ptr<ZIMTopRibSupport> ZIMTopRibMacroTool::GetPrioritySupportFromNextNuplet(int iOffset, ZIMTopRib* iRibbon,
                                                                                       ZIMTopRibNuplet* iSection,
                                                                                       int iSupport) {
  ZIM_RETURN_IF_NULL(iRibbon && iSection, nullptr);
  const int index = iRibbon->GetNupletIndex(iSection);
  if (!iRibbon->HasIndex(index + iOffset) || (index != iRibbon->GetStartOfRib() && index != iRibbon->GetEndOfRib()))
    return nullptr;
  const ZIMTopRibNuplet* neighbour = iRibbon->GetNuplet(index + iOffset);
  if (!neighbour->IsSolOk(*iSection)) return nullptr;

  const ZIMTopRibSupport* support = iSection->GetSupp(iSupport);
  const ZIMTopRibSupport* next = neighbour->GetSupp(iSupport);
  // A confused solution in the neighbour is acceptable only while completion is allowed.
  if (!IsCompletionAllowed() && (next->GetSolType() & kSolConfused)) return nullptr;
  ZIMFace* face = ZIMCast<ZIMFace>(support->GetSuppCell());
  if (!face || face != next->GetSuppCell() || !_Parting) return nullptr;
  const int type = PartingTypeOf(*_Parting, face).value_or(kPartingUnknown);
  // The type must be exactly inner or exactly outer. A combination with other bits fails, and so
  // does a face off the parting element, which got the unknown type above.
  if (type != kPartingIn && type != kPartingOut) return nullptr;
  return std::make_unique<ZIMTopRibSupport>(support, kSolIn);
}

// The parting element

void ZIMTopRibMacroTool::SetPartingElement(ZIMParting* iParting, int iMode, int iType) {
  _Parting = iParting;
  _PartingMode = iMode;
  _PartingType = iType;
  // A mode that accepts parting faces must come with a type.
  if (iMode != kNoPartingTypes && iType == kNoPartingTypes) ThrowInternalError(kCodeImpossibleState);
}

ZIMFace* ZIMTopRibMacroTool::GetOutFace(ZIMFace* iFace, ZIMEdge* iEdge, ZIMShell** oShell, bool iSwap) {
  if (oShell) *oShell = nullptr;
  return _Parting ? _Parting->GetOutPartingFace(iFace, iEdge, oShell, iSwap) : nullptr;
}

void ZIMTopRibMacroTool::GetSupportCandidatesOfInitialShell(ZIMCell* iCell, ZIMFace* iFace, ZIMListPtrZIMEdge& ioEdges,
                                                            ZIMListPtrZIMFace& ioFaces) {
  if (_Parting && iFace && _Parting->IsPartingFace(iFace))
    _Parting->GetSupportCandidatesOfInitialShell(iCell, ioEdges, ioFaces);
}

// Beyond the cutting edges that the parting element knows, an edge of a parting face also cuts
// when another face along it in the creation body is off the parting element.
bool ZIMTopRibMacroTool::IsEdgeCuttingOnInitialBody(ZIMEdge* iEdge, ZIMFace* iFace) {
  if (!iEdge || !iFace || !_Parting || !_Parting->IsPartingFace(iFace)) return false;
  if (_Parting->IsCuttingEdge(iEdge)) return true;
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, GetCreationBody(), faces);
  return std::ranges::any_of(faces,
                             [&](ZIMFace* iOther) { return iOther != iFace && !_Parting->IsPartingFace(iOther); });
}

ZIMRawCollint ZIMTopRibMacroTool::GetPartingTypesOfNuplets(int iFirst, int iLast, int iSupport, ZIMTopRib* iRibbon) {
  if (iFirst > iLast || !iRibbon) ThrowInternalError(kCodeImpossibleState);
  if (_Parting && _Parting->IntersectWithInitialShell(false))
    return _Parting->GetPartingTypesOfNuplets(iFirst, iLast, iSupport, iRibbon);
  ZIMRawCollint types;
  // The list starts at section 1 and not at iFirst, so that it can be indexed by section number.
  // For sections 3 to 5 it holds two unknown types followed by three inner ones.
  for (int index = 1; index <= iLast; ++index) types.Append(index < iFirst ? kPartingUnknown : kPartingIn);
  return types;
}

void ZIMTopRibMacroTool::UpdatePartingTypesOfNuplets(ZIMTopRib* iRibbon, bool* ioFlags) {
  if (!_Parting) return;
  for (int support = 1; support <= GetNbSupports(); ++support)
    _Parting->UpdatePartingTypesOfNuplets(iRibbon, support, ioFlags);
}

void ZIMTopRibMacroTool::GetEdgesPositionVsParting(ZIMFace* iFace, bool& oIsNotCut, bool& oIsConfused,
                                                   ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oTypes,
                                                   ZIMRawCollint* oLoopNumbers, int* oNbLoops) {
  if (!iFace) ThrowInternalError(kCodeImpossibleState);
  oIsNotCut = true;
  oIsConfused = false;
  // The parting element fills the lists itself. The clearing and the pseudo loop below serve only
  // when there is none.
  if (_Parting)
    return _Parting->GetEdgesPositionVsParting(iFace, oIsNotCut, oIsConfused, oEdges, oTypes, oLoopNumbers, oNbLoops);

  oEdges.RemoveAll();
  oTypes.RemoveAll();
  if (oLoopNumbers) oLoopNumbers->RemoveAll();
  GetPseudoLoop(iFace, oEdges, oLoopNumbers, oNbLoops);
  // Keeps one type for each edge, so both lists can be read with the same index.
  oTypes.Resize(oEdges.Size(), kPartingUnknown);
}
