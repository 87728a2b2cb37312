/*
 * Makes the choices that steer a relimitation between two supports: the skin, and the support that
 * relimits it, numbered 3 minus the skin. GetTool finds or builds the tool for a pair of supports,
 * matching on relimitation type and parting shell. When a section passes from one face to another,
 * ReorderCandidates ranks the candidate faces and GetTypeOfRlm tells whether it goes on in or
 * turns out. Other methods gather faces and edges from the candidate-face loops, trace a vertex
 * back to its ribbon and hand the parting settings on. Many answers change when a parting is
 * present, so _Parting is tested before it is used.
 */
#include <array>
#include <cmath>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "math/constants.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/link_edges.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"

namespace {

/// The angle within which two faces count as tangent, or folded back on each other, along an edge.
constexpr double kAngularTolerance = ZIMHalfDegree;

// The sign is dropped first, so an angle of -pi passes by the second test just as pi does. The
// third test catches angles measured just short of, or just past, a full turn, which are as flat
// as those near 0.
bool IsNearFlatOrFolded(double iAngle) {
  const double angle = std::fabs(iAngle);
  return angle < kAngularTolerance || std::fabs(angle - ZIMPI) < kAngularTolerance ||
         std::fabs(angle - 2 * ZIMPI) < kAngularTolerance;
}

ZIMFace* FaceOf(ZIMCell* iCell) { return ZIMCast<ZIMFace>(iCell); }

/// The support domain, or null when the macro tool has none for that support.
ZIMDomain* DomainOf(ZIMTopRibMacroTool& iMacroTool, int iSupport) {
  // Supports are numbered from 1, so 0 and anything past the size of the list give null here and
  // never reach the indexed getter. Callers rely on this when the skin index is not 1 or 2.
  if (iSupport < 1 || iSupport > iMacroTool.GetSupportDomain().Size()) return nullptr;
  return iMacroTool.GetSupportDomain(iSupport);
}

/// The candidates of a support in the groups they are ordered by: parting faces of type in, of type out; non-parting
/// faces in, out; non-extrapolation faces in, out.
struct CandidateGroups {
  // A candidate sits in exactly one group at a time and keeps its relative order there, which lets
  // ReorderCandidates write the groups back over the same positions without losing or doubling
  // one. The pointers are borrowed from the candidate list.
  std::vector<ZIMTopRibSupport*> partingIn, partingOut, in, out, badIn, badOut;

  /// Sorts the candidates after iStart into the first four groups; false, after a report, on a missing candidate.
  bool Sort(ZIMTopRibSupCand& iCandidates, int iStart, ZIMParting* iParting) {
    const int count = iCandidates.GetNbSupportCandidates();
    // Positions count from 1, and those up to iStart keep their place: with iStart 2 and five
    // candidates, only 3, 4 and 5 are sorted.
    for (int position = iStart + 1; position <= count; ++position) {
      ZIMTopRibSupport* candidate = iCandidates.ReadSupportCandidate(position);
      ZIM_RETURN_IF_NULL(candidate, false);
      ZIMFace* face = FaceOf(candidate->HasSuppCell() ? candidate->GetSuppCell() : nullptr);
      int type = 0;
      // The in bit is tested first, so a parting face that carries both bits goes to partingIn. A
      // candidate without a cell, or whose cell is not a face, can't be a parting face and is
      // ranked by its own solution type.
      if (iParting && face && iParting->IsPartingFace(face, &type))
        ((type & kPartingIn) ? partingIn : partingOut).push_back(candidate);
      else
        (candidate->GetSolType() == kSolIn ? in : out).push_back(candidate);
    }
    return true;
  }

  /// Moves the non-parting candidates on faces that are not to be extrapolated to the last two groups.
  void SetBadFacesApart(const ZIMListPtrZIMFace& iBadFaces) {
    // Splits one group in a single pass: candidates on listed faces are appended to the bad group
    // and the rest replace the original group, both in their former order. A candidate without a
    // face stays where it was.
    const auto moveBad = [&iBadFaces](std::vector<ZIMTopRibSupport*>& ioGroup, std::vector<ZIMTopRibSupport*>& oBad) {
      std::vector<ZIMTopRibSupport*> kept;
      for (ZIMTopRibSupport* candidate : ioGroup) {
        ZIMFace* face = FaceOf(candidate->HasSuppCell() ? candidate->GetSuppCell() : nullptr);
        (face && iBadFaces.Contains(face) ? oBad : kept).push_back(candidate);
      }
      ioGroup.swap(kept);
    };
    moveBad(in, badIn);
    moveBad(out, badOut);
  }
};

}  // namespace

// ---- Tools

ZIMTopRibTool* ZIMRlmMacroTool::GetTool(const ZIMListPtrZIMTopRibSupport& iSupports) {
  if (iSupports.Size() != 2) ThrowInternalError(kCodeBadSupportCount);
  // The type starts as kSolIn because GetRelimitationTypeOfSupports writes it only when it has a
  // reason to; several of its successful returns leave it as it was.
  int type = kSolIn;
  ZIMShell* partingShell = nullptr;
  if (!GetRelimitationTypeOfSupports(iSupports, type, partingShell)) return nullptr;
  // A matching tool is cleared and handed out again instead of building another, so a caller must
  // have finished with a tool before asking for one of the same type and parting shell.
  if (ZIMRlmTool* tool = FindToolOfType(type, partingShell)) {
    tool->Clear();
    return tool;
  }

  ZIMListPtrZIMDomain domains;
  if (!GetDomainsOfNewTool(iSupports, partingShell, domains)) return nullptr;
  auto tool = std::make_unique<ZIMRlmTool>(this, GetCreationBody(), GetSupportBody(), domains);
  tool->SetType(type);
  // The macro tool owns the new tool; the caller gets a plain pointer and must not delete it.
  _Tools.push_back(std::move(tool));
  return _Tools.back().get();
}

bool ZIMRlmMacroTool::GetRelimitationTypeOfSupports(const ZIMListPtrZIMTopRibSupport& iSupports, int& ioType,
                                                    ZIMShell*& oPartingShell) {
  const int skin = _SkinToRlm;
  // Without a skin among supports 1 and 2 there is no relimiting support to look at, and 3 - skin
  // would not be a usable index. The type then stays as the caller set it.
  if (!IsFirstOrSecondSupport(skin)) return true;
  ZIMTopRibSupport* relimiting = iSupports[3 - skin];
  ZIM_RETURN_IF_NULL(relimiting, false);
  if (!_Parting) {
    // An old cell on the relimiting support outweighs its solution type: the result is kSolOut
    // even if that type is kSolIn.
    ioType = relimiting->GetOldSuppCell() ? kSolOut : relimiting->GetSolType();
    return true;
  }
  // With a parting, only a relimiting face on its out side makes out sections; every other support is served in.
  ZIMFace* face = FaceOf(relimiting->GetSuppCell());
  int faceType = 0;
  if (!face || !_Parting->IsPartingFace(face, &faceType)) return true;
  oPartingShell = _Parting->GetPartingShell(face);
  // A face on the out side makes the type kSolOut only when the parting is not forced and also
  // meets the initial shell; otherwise the type stays in, though the shell found above is still
  // returned. A parting face with neither bit, or an in face without a shell, is an impossible
  // state.
  if (faceType & kPartingOut) {
    if (!_Parting->IsPartingUntilForced() && _Parting->IntersectWithInitialShell(false) != 0) ioType = kSolOut;
  } else if (!(faceType & kPartingIn) || !oPartingShell) {
    ThrowInternalError(kCodeImpossibleState);
  }
  return true;
}

ZIMRlmTool* ZIMRlmMacroTool::FindToolOfType(int iType, ZIMShell* iPartingShell) {
  const int skin = _SkinToRlm;
  for (const std::unique_ptr<ZIMTopRibTool>& made : _Tools) {
    auto* tool = ToRlmTool(made.get());
    if (!tool || tool->GetType() != iType) continue;
    // When the skin is neither support 1 nor 2, the domain is null. The shell is then null too,
    // and without a parting shell to match, the first tool of the right type is taken.
    ZIMDomain* domain = IsFirstOrSecondSupport(skin) ? tool->GetSupportDomain(3 - skin) : nullptr;
    auto* shell = ZIMCast<ZIMShell>(domain);
    int shellType = 0;
    // With a parting shell, the tool must work on exactly that shell. Without one, a tool whose
    // relimiting domain is a parting shell is passed over, so that an ordinary relimitation
    // doesn't run on a tool made for the parting.
    const bool isTaken =
        iPartingShell ? domain == iPartingShell : !_Parting || !shell || !_Parting->IsPartingShell(shell, &shellType);
    if (isTaken) return tool;
  }
  return nullptr;
}

bool ZIMRlmMacroTool::GetDomainsOfNewTool(const ZIMListPtrZIMTopRibSupport& iSupports, ZIMShell* iPartingShell,
                                          ZIMListPtrZIMDomain& oDomains) {
  const int skin = _SkinToRlm;
  const int rlm = 3 - skin;
  // GetRelimitationTypeOfSupports finds a parting shell only when the skin is 1 or 2, so both
  // indices fit the list of two. With skin 2, the parting shell goes to position 1 and the skin's
  // domain to position 2.
  if (iPartingShell) {
    oDomains.Resize(2);
    oDomains[skin] = DomainOf(*this, skin);
    oDomains[rlm] = iPartingShell;
    return true;
  }
  oDomains = GetSupportDomain();
  ZIMDomain* skinDomain = DomainOf(*this, skin);
  ZIMDomain* rlmDomain = IsFirstOrSecondSupport(skin) ? DomainOf(*this, rlm) : nullptr;
  auto* rlmShell = ZIMCast<ZIMShell>(rlmDomain);
  int shellType = 0;
  // The domains copied above stand unless all the conditions for the recursive case hold. Past
  // this test the relimiting domain is a parting shell and the skin has no domain, so skinDomain
  // is null below.
  if (!GetRecursiveCompletionAllowed() || !_Parting || (skinDomain && rlmDomain) || !rlmShell ||
      !_Parting->IsPartingShell(rlmShell, &shellType))
    return true;

  // A recursive completion whose relimiting domain is a parting shell runs on the shell of the relimiting face.
  ZIMTopRibSupport* relimiting = iSupports[rlm];
  ZIM_RETURN_IF_NULL(relimiting, false);
  // The old cell comes first, and the current one serves only when there is none. If neither
  // exists, the gap is reported and the copied domains are kept; a cell that is not a face also
  // leaves them as they are.
  ZIMCell* cell = relimiting->GetOldSuppCell();
  if (!cell) cell = relimiting->GetSuppCell();
  if (!cell) {
    ZIMQRXnull();
  } else if (ZIMFace* face = FaceOf(cell)) {
    // The shell is wanted for an ordinary relimiting face here, so a parting face at this point
    // contradicts the test above and is refused.
    if (_Parting->IsPartingFace(face)) ThrowInternalError(kCodeImpossibleState);
    oDomains.RemoveAll();
    oDomains.Resize(2);
    oDomains[skin] = skinDomain;
    oDomains[rlm] = ZIMTopTools::GetShell(face, GetCreationBody());
  }
  return true;
}

// ---- Relimitation types

namespace {

/// The crossing edge that a section reaching a vertex passes on its way to the candidate face.
ZIMEdge* FindCrossingEdgeAtVertex(ZIMRlmMacroTool& iMacroTool, int iSide, ZIMTopRibNuplet* iSection, int iSupport,
                                  const ZIMSupContact& iContact, ZIMVertex* iVertex, ZIMCell* iFrom, ZIMCell* iTo) {
  // An out section already holds the cell it was extrapolated through, so that cell is the answer
  // or there is none: it must be an edge bordering the candidate, and no other search is tried.
  auto* relimitation = ToRlmNuplet(iSection);
  if (relimitation && relimitation->GetRlmType() == ZIMRlmNuplet::kRlmOut) {
    auto* cell = ZIMCast<ZIMEdge>(iSection->GetExtrapolationContactCell(iSide, relimitation->GetRlmIndex()));
    return cell && TopologicalBasic::IsOnBorder(cell, iTo) ? cell : nullptr;
  }

  const int sideToKeep = iMacroTool.GetSideToKeep(iSupport);
  // With no side to prefer, the edge is sought among the common borders of both cells and must end
  // at the vertex. Two such edges leave the choice open, so the second one gives null instead of
  // an arbitrary pick.
  if (sideToKeep == kNoOrientation) {
    ZIMListPtrZIMCell common;
    TopologicalBasic::GetCommonBorderCells(iFrom, iTo, 1, common);
    ZIMEdge* found = nullptr;
    for (ZIMCell* cell : common) {
      auto* edge = ZIMCast<ZIMEdge>(cell);
      if (!edge || !TopologicalBasic::IsOnBorder(iVertex, edge)) continue;
      if (found) return nullptr;
      found = edge;
    }
    return found;
  }

  // The side to keep is tried first and its opposite second, so an edge on the kept side wins when
  // both would do. Each turn works on a fresh copy of the contact, which keeps the caller's
  // contact unchanged and the second search free of the first one's result. The edge found must
  // border the candidate and still start from the current face.
  for (const int side : {sideToKeep, -sideToKeep}) {
    ZIMSupContact contact = iContact;
    int orientation = 1;
    FindEdgeAsLink(iSide, iSection, iSupport, side, contact, orientation, nullptr, nullptr);
    auto* edge = ZIMCast<ZIMEdge>(contact.GetLinkCell());
    if (edge && TopologicalBasic::IsOnBorder(edge, iTo) && contact.GetBaseCell() == iFrom) return edge;
  }
  return nullptr;
}

}  // namespace

namespace {

/// Whether the relimitation goes on from the support's face to the candidate's across the crossing edge at the vertex:
/// where they meet smoothly (outside align mode) or convexly for the support, or, where they nearly fold flat, where
/// the support's old face meets the candidate's smoothly.
bool GoesOnAcross(ZIMEdge& iCrossing, ZIMVertex* iVertex, ZIMTopRibSupport& iSupport, ZIMFace* iFromFace,
                  ZIMFace* iToFace, bool iIsAlignMode) {
  // The faces are compared at the vertex's own position on the edge, since sharpness can vary
  // along it. Without that position nothing can be evaluated, and the answer is no.
  ZIMCrvParam param;
  if (!TopologicalBasic::GetGeometryOn(iVertex, &iCrossing, param)) return false;
  ZIMTopSharpness sharpness;
  const double angle = iCrossing.EvalSharpness(param, iFromFace, iToFace, &sharpness);
  if (sharpness.kind != kSmooth && IsNearFlatOrFolded(angle)) {
    ZIMFace* old = iSupport.GetOldSuppCell();
    if (old && TopologicalBasic::IsOnBorder(&iCrossing, old)) {
      iCrossing.EvalSharpness(param, old, iToFace, &sharpness);
      if (sharpness.kind == kSmooth) return true;
    }
  }
  // The support's orientation turns the convexity to its own point of view: orientation -1 with
  // convexity -1 gives 1 and goes on, while -1 with 1 gives -1 and does not. In align mode a
  // smooth crossing is not enough by itself.
  return (sharpness.kind == kSmooth && !iIsAlignMode) || iSupport.GetOrientation() * sharpness.convexity == 1;
}

}  // namespace

int ZIMRlmMacroTool::GetTypeOfRlm(int iSide, ZIMTopRibNuplet* iSection, int iSupport, ZIMSupContact* iContact,
                                  ZIMTopRibSupport* iCandidate) {
  ZIM_RETURN_IF_NULL(iSection && iContact && iCandidate, kSolAny);
  ZIMTopRibSupport* support = iSection->GetSupp(iSupport);
  ZIMCell* from = support->GetSuppCell();
  ZIMCell* to = iCandidate->GetSuppCell();
  ZIMCell* link = iContact->GetLinkCell();
  ZIMFace* fromFace = FaceOf(from);
  ZIMFace* toFace = FaceOf(to);

  // This comes before the link cell is required, so a candidate on a parting face is served in
  // even when the contact has no link. From a parting face, a link edge that doesn't border the
  // candidate also gives in.
  if (_Parting) {
    if (toFace && _Parting->IsPartingFace(toFace)) return kSolIn;
    if (fromFace && _Parting->IsPartingFace(fromFace)) {
      ZIM_RETURN_IF_NULL(link, kSolAny);
      auto* linkEdge = ZIMCast<ZIMEdge>(link);
      if (linkEdge && !TopologicalBasic::IsOnBorder(linkEdge, to)) return kSolIn;
    }
  }

  ZIMLoopExtension* fromExtension = support->GetLoopExtension();
  ZIMLoopExtension* toExtension = iCandidate->GetLoopExtension();
  // Two complementary faces of one loop extension continue each other, so the section stays in.
  // They must be distinct faces, and a candidate from another extension is an impossible state. A
  // candidate with no extension goes on to the tests below.
  if (fromExtension) {
    if (fromExtension == toExtension && fromExtension->AreBothComplementaryFaces(fromFace, toFace)) {
      if (fromFace == toFace) ThrowInternalError(kCodeImpossibleState);
      return kSolIn;
    }
    if (toExtension && toExtension != fromExtension) ThrowInternalError(kCodeImpossibleState);
  }
  ZIM_RETURN_IF_NULL(link, kSolAny);

  ZIMEdge* crossing = nullptr;
  auto* linkVertex = ZIMCast<ZIMVertex>(link);
  ZIMVertex* vertex = linkVertex;
  // An edge link is itself the crossing edge, evaluated at the contact's end vertex. A vertex link
  // has to have its crossing edge searched for, and that search may find none.
  if (auto* linkEdge = ZIMCast<ZIMEdge>(link)) {
    crossing = linkEdge;
    vertex = iContact->GetEndVertex();
  } else if (linkVertex) {
    crossing = FindCrossingEdgeAtVertex(*this, iSide, iSection, iSupport, *iContact, linkVertex, from, to);
  }

  if (crossing && vertex && GoesOnAcross(*crossing, vertex, *support, fromFace, toFace, _IsAlignMode)) return kSolIn;

  int type = GetTypeSol(iSide, iContact);
  // Align mode has no plain out answer at this step: kSolOut becomes kSolConfused and any other
  // type becomes kSolIn.
  if (_IsAlignMode) type = type == kSolOut ? kSolConfused : kSolIn;
  // At a vertex with no crossing edge the default type replaces whatever was worked out above, the
  // align mode result included. The last line then has the final word: without completion, the
  // answer is in.
  if (!crossing && linkVertex && type != GetDefaultTypeSol()) type = GetDefaultTypeSol();
  return IsCompletionAllowed() ? type : kSolIn;
}

int ZIMRlmMacroTool::GetTypeSol(int /*iSide*/, ZIMSupContact* iContact) {
  const int type = GetDefaultTypeSol();
  // A track on one of the listed edges forces out whatever the default is. While that list has
  // entries a contact is required, and a missing one gives kSolAny.
  if (!_EdgesForOutNuplet.IsEmpty()) {
    ZIM_RETURN_IF_NULL(iContact, kSolAny);
    auto* track = ZIMCast<ZIMEdge>(iContact->GetTrackCell());
    if (track && _EdgesForOutNuplet.Contains(track)) return kSolOut;
  }
  // The isotopological data can only turn a type into out, so there is nothing to look up when the
  // default is out already.
  if (type == kSolOut) return kSolOut;
  return IsotopoInfoIncludesContact(iContact) ? kSolOut : type;
}

bool ZIMRlmMacroTool::IsotopoInfoIncludesContact(ZIMSupContact* iContact) {
  // Faces and edges work together: the contact must start on a listed face and also link through a
  // listed edge, or through a vertex that ends one. With either list empty, no contact can
  // qualify.
  if (_IsotopologicalEdges.IsEmpty() || _IsotopologicalFaces.IsEmpty()) return false;
  ZIM_RETURN_IF_NULL(iContact, false);
  ZIMFace* base = FaceOf(iContact->GetBaseCell());
  if (!base || !_IsotopologicalFaces.Contains(base)) return false;
  ZIMCell* link = iContact->GetLinkCell();
  ZIM_RETURN_IF_NULL(link, false);
  if (auto* edge = ZIMCast<ZIMEdge>(link)) return _IsotopologicalEdges.Contains(edge);
  if (auto* vertex = ZIMCast<ZIMVertex>(link)) {
    for (ZIMEdge* edge : _IsotopologicalEdges)
      if (TopologicalBasic::IsOnBorder(vertex, edge)) return true;
  }
  return false;
}

// ---- Order of the candidates

void ZIMRlmMacroTool::ReorderCandidates(ZIMTopRibNuplet* iSection, int iSupport, int iStart,
                                        ZIMTopRibSupCand* ioCandidates) {
  ZIM_RETURN_IF_NULL(ioCandidates);
  bool isOnParting = false;
  if (_Parting) {
    ZIM_RETURN_IF_NULL(iSection);
    ZIMFace* face = FaceOf(iSection->GetSupp(iSupport)->GetSuppCell());
    isOnParting = face && _Parting->IsPartingFace(face);
  }

  CandidateGroups groups;
  if (!groups.Sort(*ioCandidates, iStart, _Parting)) return;
  if (GetBadFacesAtEnd() && !_NonExtrapolCandidates.IsEmpty()) groups.SetBadFacesApart(_NonExtrapolCandidates);
  auto& [partingIn, partingOut, in, out, badIn, badOut] = groups;

  // With a single group and no bad faces, the candidates already stand in the right order and the
  // list is left untouched.
  const int nbGroups = !partingIn.empty() + !partingOut.empty() + !in.empty() + !out.empty();
  if (nbGroups < 2 && badIn.empty() && badOut.empty()) return;

  // A wanted side of the parting with no candidate counts as lacking even if the other side has
  // some: with both bits set and only partingIn filled, this is true. It puts the other faces
  // first only in the parting's special priority mode, whereas a section already on a parting face
  // always does so.
  const bool lacksPreferredParting =
      ((_PartingType & kPartingIn) && partingIn.empty()) || ((_PartingType & kPartingOut) && partingOut.empty());
  const bool isPartingFirst =
      !(isOnParting || (lacksPreferredParting && _Parting && _Parting->GetSpecialProrityMode()));
  std::array<std::vector<ZIMTopRibSupport*>*, 2> parting = {&partingOut, &partingIn};
  if (_PartingType & kPartingIn) parting = {&partingIn, &partingOut};
  std::array<std::vector<ZIMTopRibSupport*>*, 2> others = {&out, &in};
  if (GetBestType() == kSolIn) others = {&in, &out};

  std::vector<std::vector<ZIMTopRibSupport*>*> order;
  if (isPartingFirst)
    order = {parting[0], parting[1], others[0], others[1], &badIn, &badOut};
  else
    order = {others[0], others[1], parting[0], parting[1], &badIn, &badOut};
  // Writing restarts just after iStart and fills the same positions again. For example, take
  // iStart 2, with 3 out, 4 in and 5 on a parting in face. If only parting in is wanted, the best
  // type is kSolIn and the section is not on a parting face, the old 5, 4 and 3 land at 3, 4 and
  // 5.
  int position = iStart;
  for (const std::vector<ZIMTopRibSupport*>* group : order)
    for (ZIMTopRibSupport* candidate : *group) ioCandidates->SetSupportCandidate(++position, candidate);
  SetBadFacesAtEnd();
}

// ---- Sides and shells

int ZIMRlmMacroTool::GetSideToKeep(int iSupport) {
  // The two supports keep opposite sides, and the reversal flag swaps both at once, so they stay
  // opposite.
  if (iSupport == kFirstSupport) return _AreSidesReversed ? kSideRight : kSideLeft;
  if (iSupport == kSecondSupport) return _AreSidesReversed ? kSideLeft : kSideRight;
  return kSideUnknown;
}

ZIMShell* ZIMRlmMacroTool::GetShellToCross(int iSupport) {
  if (!IsFirstOrSecondSupport(iSupport)) ThrowInternalError(kCodeBadSupport);
  // Only the relimiting support has a shell to cross, and it is the skin's: with skin 1, support 2
  // gets the shell of support 1, and support 1 gets null. Supports sharing one domain have nothing
  // to cross.
  if (iSupport != 3 - _SkinToRlm) return nullptr;
  ZIMDomain* skinDomain = DomainOf(*this, _SkinToRlm);
  ZIMDomain* rlmDomain = DomainOf(*this, iSupport);
  if (!skinDomain || !rlmDomain || skinDomain == rlmDomain) return nullptr;
  return ZIMCast<ZIMShell>(skinDomain);
}

// ---- Ribbons of the vertices

int ZIMRlmMacroTool::GetOriginalRib(ZIMVertex* iVertex, int iSide, ZIMRawCollint* oRibs) {
  // A ribbon recorded by SetOriginalRibForVertex wins over any search, and oRibs is then left as
  // it came. Otherwise oRibs receives the ribbon of every exit section that ends at the vertex,
  // and 0 means there was none.
  if (iVertex && iVertex == _OriginRibVertex) return _OriginRibNumber;
  std::vector<int> exits;
  for (int exit = 1; exit <= GetNbExitNuplet(); ++exit) {
    ZIMTopRibNuplet* section = GetExitNuplet(exit);
    if (!section || section->GetEndVertex(iSide, 1) != iVertex) continue;
    exits.push_back(exit);
    if (oRibs) oRibs->Append(GetNumRibOfExit(exit));
  }
  if (exits.empty()) return 0;
  if (exits.size() == 1) return GetNumRibOfExit(exits.front());

  int chosen = 0;
  int nbInside = 0;
  // Several exits share the vertex, so the one whose section lies within its ribbon's exported
  // range is preferred, provided it is the only one. If exits 2 and 5 match and only 5 is in
  // range, the ribbon of 5 is returned; if both or neither are, that of 2.
  for (const int exit : exits) {
    ZIMTopRib* ribbon = nullptr;
    ZIMTopRibNuplet* section = GetExitNuplet(exit, &ribbon);
    if (!ribbon) continue;
    const int index = ribbon->GetNupletIndex(section);
    if (index >= ribbon->LastExported(kBackward) && index <= ribbon->LastExported(kForward)) {
      if (++nbInside == 1) chosen = exit;
    }
  }
  return GetNumRibOfExit(nbInside == 1 ? chosen : exits.front());
}

// ---- Faces and edges for extrapolation and alignment

namespace {

/// Appends the initial faces of each loop of candidate faces in turn. False, after a report to the null hook, at a null
/// loop, with the faces of the loops before it appended.
bool AppendInitialFaces(const ZIMListPtrZIMRelimCandidateFaces& iLoops, ZIMListPtrZIMFace& ioFaces) {
  for (ZIMRelimCandidateFaces* loop : iLoops) {
    ZIM_RETURN_IF_NULL(loop, false);
    ZIMListPtrZIMFace initialFaces;
    loop->GetListOfInitialFaces(initialFaces);
    ioFaces.Append(initialFaces);
  }
  return true;
}

}  // namespace

ZIMListPtrZIMFace* ZIMRlmMacroTool::GetFacesToAvoidForExtrRib() {
  ZIMListPtrZIMFace* faces = nullptr;
  if (HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, GetSoftwareConfiguration(),
               "QRX_Versionning_RibRelim4Aretes. ZIMRlmMacroTool::GetFacesToAvoidForExtrRib 1")) {
    // The list is built once and then reused through _FacesToAvoidForExtrRib, so loops added after
    // that don't enter it. The base class's list is extended in place when there is one; otherwise
    // the macro tool makes a list of its own and keeps it alive.
    if (!_FacesToAvoidForExtrRib && !_DoesNotAvoidCandidateFaces) {
      ZIMListPtrZIMFace* computed = ReadRibTopOp() ? ZIMTopRibMacroTool::GetFacesToAvoidForExtrRib() : nullptr;
      if (!computed) {
        _OwnFacesToAvoid = std::make_unique<ZIMListPtrZIMFace>();
        computed = _OwnFacesToAvoid.get();
      }
      // A null loop leaves before the result is stored, so the next call tries to build the list
      // again.
      if (_RelimCandidateFaces && !AppendInitialFaces(*_RelimCandidateFaces, *computed)) return nullptr;
      computed->RemoveDuplicates();
      _FacesToAvoidForExtrRib = computed;
    }
    faces = _FacesToAvoidForExtrRib;
  } else if (ReadRibTopOp()) {
    faces = ZIMTopRibMacroTool::GetFacesToAvoidForExtrRib();
  }

  if (!faces || _AddedFacesToAvoid.IsEmpty()) return faces;
  // The added faces go into a separate copy, rebuilt on each call, so they don't pile up in the
  // stored list. The pointer returned leads to a member that the next call overwrites.
  _CombinedFacesToAvoid = *faces;
  _CombinedFacesToAvoid.Append(_AddedFacesToAvoid);
  return &_CombinedFacesToAvoid;
}

void ZIMRlmMacroTool::GetListOfFacesAndBorderEdgesAllowedForAlign(ZIMListPtrZIMFace& ioFaces,
                                                                  ZIMListPtrZIMEdge& ioEdges) const {
  if (!_RelimCandidateFaces) return;
  for (ZIMRelimCandidateFaces* loop : *_RelimCandidateFaces) {
    // A null loop ends the collection at once: the caller keeps what was appended so far, with
    // duplicates not yet removed.
    ZIM_RETURN_IF_NULL(loop);
    ZIMListPtrZIMFace faces;
    ZIMListPtrZIMEdge edges;
    loop->GetListOfRelimFaces(faces);
    loop->GetListOfBorderEdges(edges);
    ioFaces.Append(faces);
    ioEdges.Append(edges);
  }
  ioFaces.RemoveDuplicates();
  ioEdges.RemoveDuplicates();
}

void ZIMRlmMacroTool::GetListOfBorderEdges(ZIMListPtrZIMEdge& ioEdges) const {
  if (!_RelimCandidateFaces) return;
  for (ZIMRelimCandidateFaces* loop : *_RelimCandidateFaces) {
    ZIM_RETURN_IF_NULL(loop);
    ZIMListPtrZIMEdge edges;
    loop->GetListOfBorderEdges(edges);
    ioEdges.Append(edges);
  }
  ioEdges.RemoveDuplicates();
}

// ---- Following the body, and the utility

void ZIMRlmMacroTool::UpdateWithJournal(ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& ioExcluded) {
  // Only the special sections are brought up to date here. They share one ioExcluded list, so what
  // one section adds to it is seen by those after it, and a missing section stops the loop.
  for (int special = 1; special <= GetNbSpecialNuplet(); ++special) {
    std::array<int, 3> types{};
    ZIMTopRibNuplet* section = GetSpecialNuplet(special, types);
    ZIM_RETURN_IF_NULL(section);
    section->UpdateWithJournal(iJournal, ioExcluded, nullptr);
  }
}

void ZIMRlmMacroTool::SetUpRlmUtil(ZIMRlmUtil& ioUtil, ZIMRlmNuplet* iSection, int iSide) {
  ioUtil.SetUp(GetSoftwareConfiguration(), iSection, iSide, _Parting, _PartingMode, _PartingType);
  if (_IsVertexSearchInverted) ioUtil.InvertExtrapolVertexSearchDirection();
}
