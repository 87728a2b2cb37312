// What a ribbon operator does with its parting, and the surfaces and shells that its relimitations extend.

#include <cmath>
#include <deque>

#include "base/faults.h"
#include "frame/ZIMRibInit.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMSurface.h"
#include "math/constants.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/cell_geometry.h"

namespace {

constexpr std::string_view kPartingKey = "TopOpInPartingCannotBeUsed_ERR_6105";

/// The sense in which the face uses the edge in the shell: its side on the face times the face's side in the shell.
short SenseOf(const ZIMEdge* iEdge, const ZIMFace* iFace, const ZIMShell* iShell) {
  return static_cast<short>(iEdge->GetSideOnFace(iFace) * iShell->GetCellOrientation(iFace));
}

/// The faces of the parting shell reached from the face without crossing a stopping edge; none when the spread meets a
/// free border of the shell.
std::optional<ZIMListPtrZIMFace> SpreadOverParting(ZIMFace* iStart, ZIMShell* iShell, ZIMBody* iBody,
                                                   const ZIMListPtrZIMEdge& iStops) {
  ZIMListPtrZIMFace region{iStart};
  for (int index = 1; index <= region.Size(); ++index) {
    for (ZIMEdge* edge : region[index]->GetEdges()) {
      if (iStops.Contains(edge)) continue;
      ZIMFace* faces[2] = {nullptr, nullptr};
      if (ZIMTopTools::GetBnddFacesOnShell(edge, iShell, iBody, faces, 2) < 2) return std::nullopt;
      for (ZIMFace* face : faces) {
        if (face) region.AppendIfAbsent(face);
      }
    }
  }
  return region;
}

/// The tangent leaving the vertex along the edge.
std::optional<ZIMMathVector> LeavingAt(const ZIMEdge* iEdge, const ZIMVertex* iVertex) {
  if (iEdge->GetStartVertex() == iVertex) return iEdge->GetLeavingTangent(kSideStart);
  if (iEdge->GetEndVertex() == iVertex) return iEdge->GetLeavingTangent(kSideEnd);
  return std::nullopt;
}

/// The other edge of the face at the vertex of the edge, when there is just one.
ZIMEdge* NextEdgeAt(const ZIMVertex* iVertex, const ZIMFace* iFace, const ZIMEdge* iEdge) {
  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetBnddEdgesOnFace(iVertex, iFace, edges);
  edges.RemoveEvery(const_cast<ZIMEdge*>(iEdge));
  return edges.Size() == 1 ? edges[1] : nullptr;
}

/// Which of the two parting faces along a border edge of the skin lies on the side that the skin covers: 0 or 1, -1
/// when the geometry does not tell. The skin crosses the parting, often at right angles, so its own side of the border
/// says nothing there. At each end of the border the skin's face turns onto its track on a support, and covers the
/// support on the side of the track towards which the border leaves; the parting meets that support along a cutting
/// line through the same end. The cap is the parting face whose edge there runs along the cutting line into the
/// covered side, and the other face takes the line out of it.
int CoveredSide(const ZIMEdge* iBorder, const ZIMFace* iSkinFace, ZIMFace* const iFaces[2]) {
  double score[2] = {0, 0};
  for (ZIMVertex* vertex : {iBorder->GetStartVertex(), iBorder->GetEndVertex()}) {
    if (!vertex || iBorder->IsClosed()) return -1;
    const ZIMEdge* track = NextEdgeAt(vertex, iSkinFace, iBorder);
    const std::optional<ZIMMathVector> leaving = LeavingAt(iBorder, vertex);
    const std::optional<ZIMMathVector> along = track ? LeavingAt(track, vertex) : std::nullopt;
    if (!leaving || !along) continue;
    // The direction across the track into the skin's face. A line that runs within half a degree of the track's
    // normal plane, or a border that runs along the track, says nothing: its sign would be that of rounding.
    ZIMMathVector across = *leaving - Dot(*leaving, *along) * *along;
    const double length = across.Norm();
    if (length <= std::sin(ZIMHalfDegree)) continue;
    across /= length;
    for (int index = 0; index < 2; ++index) {
      const ZIMEdge* line = NextEdgeAt(vertex, iFaces[index], iBorder);
      const std::optional<ZIMMathVector> out = line ? LeavingAt(line, vertex) : std::nullopt;
      const double into = out ? Dot(*out, across) : 0;
      if (std::abs(into) > std::sin(ZIMHalfDegree)) score[index] += into;
    }
  }
  if (score[0] > 0 && score[1] < 0) return 0;
  if (score[1] > 0 && score[0] < 0) return 1;
  return -1;
}

/// The normal of the face at the point, as the face is oriented on its surface; none when the point is not on it.
std::optional<ZIMMathVector> FaceNormalAt(const ZIMFace* iFace, const ZIMMathPoint& iPoint) {
  const ZIMSurface* surface = iFace ? iFace->GetSurface() : nullptr;
  if (!surface) return std::nullopt;
  const std::vector<ZIMSurParam> params = surface->GetParams(iPoint);
  ZIMMathVector normal;
  if (params.empty() || !EvalOnFace(iFace, params.front(), kCellDirection, nullptr, &normal)) return std::nullopt;
  return normal;
}

/// Which of the two parting faces along a border edge of the skin the relimitation leaves out: 0 or 1, -1 when no
/// relimitation section runs along the border or its sides do not tell. Along the border the parting is the relimiting
/// support of the sections whose skin track the border is, and like every support it keeps what lies on the +n side
/// of the skin. The piece it keeps lies between the trimmed skin and the side of the parting that the relimitation
/// leaves whole: it is inside the result. The cap is the other piece.
int LeftOutByRelimitation(std::span<ZIMBlendRlm* const> iRelimitations, const ZIMEdge* iBorder,
                          ZIMFace* const iFaces[2], const ZIMSoftwareConfiguration* iConfig) {
  ZIMVertex* vertex = iBorder->GetStartVertex();
  const std::optional<ZIMMathVector> tangent = vertex ? LeavingAt(iBorder, vertex) : std::nullopt;
  ZIMMathPoint point;
  if (!tangent || !EvalOnCell(iConfig, vertex, iBorder, iBorder, kCellPoint, &point, nullptr)) return -1;

  std::optional<ZIMMathVector> skinNormal;
  for (ZIMBlendRlm* relimitation : iRelimitations) {
    for (int rank = 1; relimitation && rank <= relimitation->GetNumberOfRibs() && !skinNormal; ++rank) {
      ZIMRlmRib* ribbon = relimitation->GetRlmRib(rank);
      ZIMRlmMacroTool* macroTool = ribbon ? ribbon->GetRlmMacroTool() : nullptr;
      const int skin = macroTool ? macroTool->GetSkinToRlm() : 0;
      if (skin != 1 && skin != 2) continue;
      for (int index = 1; index <= ribbon->GetSize() && !skinNormal; ++index) {
        ZIMTopRibNuplet* section = ribbon->GetNuplet(index);
        if (section->GetDimension() < skin || section->GetTrack(skin) != iBorder) continue;
        const ZIMTopRibSupport* support = section->GetSupp(skin);
        // The support's face may have been cut since; the cell of a removed face is kept, and its surface is the
        // skin's.
        const std::optional<ZIMMathVector> normal =
            support->HasSuppCell() ? FaceNormalAt(ZIMCast<ZIMFace>(support->GetSuppCell()), point) : std::nullopt;
        if (normal) skinNormal = *normal * support->GetOrientation();
      }
    }
  }
  if (!skinNormal) return -1;

  // The direction across the border into each piece: the piece lies on the left of the edge about its normal when the
  // edge's side on it is +1.
  double towards[2] = {0, 0};
  for (int index = 0; index < 2; ++index) {
    ZIMMathVector normal;
    const short side = iBorder->GetSideOnFace(iFaces[index]);
    if ((side != 1 && side != -1) ||
        !EvalOnCell(iConfig, vertex, iBorder, iFaces[index], kCellDirection, nullptr, &normal))
      return -1;
    towards[index] = Dot(side * Cross(normal, *tangent), *skinNormal);
  }
  const double threshold = std::sin(ZIMHalfDegree);
  if (towards[0] > threshold && towards[1] < -threshold) return 1;
  if (towards[1] > threshold && towards[0] < -threshold) return 0;
  return -1;
}

/// The parting shells that the skin's border runs on, each disconnected along it.
ZIMListPtrZIMShell CutShellsUnderBorder(ZIMTopologicalOperator& ioRecords, const ZIMListPtrZIMShell& iPartingShells,
                                        const ZIMListPtrZIMEdge& iBorders) {
  ZIMListPtrZIMShell usedShells;
  for (ZIMShell* shell : iPartingShells) {
    bool carries = false;
    for (ZIMEdge* edge : iBorders) {
      ZIMListPtrZIMCell hosts;
      ioRecords.GetAllCellSupports(edge, hosts);
      carries = carries || shell->Contains(edge) ||
                std::ranges::any_of(hosts, [shell](ZIMCell* iHost) { return shell->Contains(iHost); });
    }
    if (!carries) continue;
    ioRecords.DisconnectShell(shell, true);
    usedShells.Append(shell);
  }
  return usedShells;
}

/// The parting's meeting with the initial shell stops the caps too: its cutting edges, and the pieces that cutting the
/// parting along the skin made of them, which keep their records on the initial shell.
void AddMeetingStops(ZIMTopologicalOperator& ioRecords, ZIMParting& iParting, const ZIMListPtrZIMShell& iUsedShells,
                     ZIMListPtrZIMEdge& ioStops) {
  for (ZIMShell* shell : iUsedShells) {
    for (ZIMFace* face : shell->GetFaces()) {
      for (ZIMEdge* edge : face->GetEdges()) {
        if (ioStops.Contains(edge)) continue;
        ZIMListPtrZIMCell hosts;
        ioRecords.GetAllCellSupports(edge, hosts);
        if (iParting.IsCuttingEdge(edge) || std::ranges::any_of(hosts, [&iParting](ZIMCell* iHost) {
              return iHost && iParting.GetInitialShell()->Contains(iHost);
            }))
          ioStops.Append(edge);
      }
    }
  }
}

/// The cap along one border edge on a parting shell, between the faces beside it there. Both faces may enclose a
/// region, one each side: the cap is the one on the side that the skin covers, or, where the supports do not tell it,
/// the one that the relimitation along the border leaves out. Only when neither tells is a single closed region taken;
/// two, or none, throw the parting's refusal.
ZIMListPtrZIMFace CapAlong(ZIMEdge* iEdge, ZIMFace* const iFaces[2], ZIMShell* iShell, ZIMShell* iSkin, ZIMBody* iBody,
                           const ZIMListPtrZIMEdge& iStops, std::span<ZIMBlendRlm* const> iRelimitations,
                           ZIMSoftwareConfiguration* iConfig) {
  ZIMFace* skinFaces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, iSkin, iBody, skinFaces, 2);
  const bool isSingleBorder = iFaces[1] && skinFaces[0] && !skinFaces[1];
  int covered = isSingleBorder ? CoveredSide(iEdge, skinFaces[0], iFaces) : -1;
  if (covered < 0 && isSingleBorder) covered = LeftOutByRelimitation(iRelimitations, iEdge, iFaces, iConfig);
  std::optional<ZIMListPtrZIMFace> region;
  if (covered >= 0) {
    region = SpreadOverParting(iFaces[covered], iShell, iBody, iStops);
  } else {
    std::optional<ZIMListPtrZIMFace> regions[2];
    for (int index = 0; index < 2; ++index)
      if (iFaces[index]) regions[index] = SpreadOverParting(iFaces[index], iShell, iBody, iStops);
    if (regions[0] && regions[1]) throw ZIMTopOpInError(kPartingKey);
    region = regions[0] ? regions[0] : regions[1];
  }
  if (!region) throw ZIMTopOpInError(kPartingKey);
  return *region;
}

/// The side in the skin of a cap that meets the skin along a free border edge: opposite to its neighbour's sense
/// there; 0 while none of its edges does.
short SideAgainstSkin(ZIMFace* iCap, ZIMShell* iSkin, ZIMBody* iBody) {
  for (ZIMEdge* edge : iCap->GetEdges()) {
    ZIMFace* faces[2] = {nullptr, nullptr};
    ZIMTopTools::GetBnddFacesOnShell(edge, iSkin, iBody, faces, 2);
    if (!faces[0] || faces[1]) continue;
    return static_cast<short>(-SenseOf(edge, faces[0], iSkin) * edge->GetSideOnFace(iCap));
  }
  return 0;
}

/// Each cap leaves its parting shell and joins the skin in the sense opposite to its neighbour's there; a cap that
/// meets the skin nowhere yet waits for the others, and one that never does throws the parting's refusal.
void JoinCapsToSkin(const ZIMListPtrZIMFace& iCaps, const ZIMListPtrZIMShell& iUsedShells, ZIMShell* ioSkin,
                    ZIMBody* iBody) {
  std::deque<ZIMFace*> pending(iCaps.begin(), iCaps.end());
  for (int stalls = 0; !pending.empty() && stalls <= static_cast<int>(pending.size());) {
    ZIMFace* face = pending.front();
    pending.pop_front();
    ZIMShell* shell = nullptr;
    for (ZIMShell* used : iUsedShells)
      if (used->Owns(face)) shell = used;
    const short side = SideAgainstSkin(face, ioSkin, iBody);
    if (side != 1 && side != -1) {
      pending.push_back(face);
      ++stalls;
      continue;
    }
    stalls = 0;
    if (shell) shell->RemoveCell(face);
    ioSkin->AddCell(face, side);
  }
  if (!pending.empty()) throw ZIMTopOpInError(kPartingKey);
}

}  // namespace

// ---- Parting --------------------------------------------------------------------------------------------------------

void ZIMRibTopOp::UpdateInitsWithParting(ZIMQRXJournalList* iJournal, bool /*iFlag*/) {
  for (ZIMRibInit* init : _RibInits) init->UpdateParting(_Parting);
  if (!_Parting) return;
  ZIMListPtrZIMEdge cutEdges;
  _Parting->GetAllCutEdgesOfInitialBody(cutEdges);
  if (cutEdges.IsEmpty()) return;
  for (ZIMRibInit* init : _RibInits)
    init->Update(_Body, _Parting->GetInitialShell(), iJournal ? iJournal : _Journal, nullptr, nullptr);
}

void ZIMRibTopOp::UpdateSkinToSew(ZIMShell* ioSkin, std::span<ZIMBlendRlm* const> iRelimitations,
                                  ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(ioSkin && _Parting && _Body);
  ZIMQRXJournalList* journal = iJournal ? iJournal : _Journal;
  _Parting->SmartDuplicatePartingFaces(kPartingIn | kPartingOut | kPartingCross, nullptr, journal);

  ZIMListPtrZIMCell skinFaces, borderCells;
  for (ZIMFace* face : ioSkin->GetFaces()) skinFaces.Append(face);
  ZIMBody::GetBorderCells(skinFaces, borderCells);
  const ZIMListPtrZIMEdge borders = CellsAs<ZIMEdge>(borderCells);

  // The parting shells that the border of the skin runs on are cut along it.
  ZIMTopologicalOperator records(_Factory, ZIMTopData(_Config, journal), _Body);
  ZIMListPtrZIMShell partingShells;
  _Parting->GetAllPartingShells(partingShells);
  ZIMListPtrZIMShell usedShells = CutShellsUnderBorder(records, partingShells, borders);

  // From each border edge, the parting faces that reach the initial shell cap the skin.
  ZIMListPtrZIMEdge stops = borders;
  _Parting->GetAllCutEdgesOfInitialBody(stops);
  AddMeetingStops(records, *_Parting, usedShells, stops);
  ZIMListPtrZIMFace caps;
  for (ZIMShell* shell : usedShells) {
    for (ZIMEdge* edge : borders) {
      ZIMFace* faces[2] = {nullptr, nullptr};
      ZIMTopTools::GetBnddFacesOnShell(edge, shell, _Body, faces, 2);
      if (!faces[0] || caps.Contains(faces[0]) || caps.Contains(faces[1])) continue;
      caps.AppendMissing(CapAlong(edge, faces, shell, ioSkin, _Body, stops, iRelimitations, _Config));
    }
  }
  JoinCapsToSkin(caps, usedShells, ioSkin, _Body);

  ZIMListPtrZIMShell others = partingShells;
  others.Remove(usedShells);
  CheckPartingsCollision(others, usedShells);
}

// ---- Extended surfaces and the scratch shell ------------------------------------------------------------------------

ZIMShell* ZIMRibTopOp::CreateComplementaryShell() {
  ZIM_RETURN_IF_NULL(_Body, nullptr);
  if (_ComplementaryShell) return _ComplementaryShell;
  _ComplementaryShell = _Body->CreateShell();
  _Body->AddDomain(_ComplementaryShell);
  AddShellToDelete(_ComplementaryShell);
  return _ComplementaryShell;
}

void ZIMRibTopOp::NeedExtrSurf(ZIMIntRibNuplet* iNuplet) {
  ZIM_RETURN_IF_NULL(iNuplet);
  for (int support = 1; support <= iNuplet->GetDimension(); ++support) {
    const ZIMFace* face = ZIMCast<ZIMFace>(iNuplet->GetSupp(support)->GetSuppCell());
    const ZIMSurface* surface = face ? face->GetSurface() : nullptr;
    for (ExtendedSurface& extended : _ExtendedSurfaces) {
      if (surface && extended.surface == surface) extended.needed = true;
    }
  }
}

bool ZIMRibTopOp::IsCandToDesextrapol(const ZIMSurface* iSurface) const {
  return std::ranges::any_of(_ExtendedSurfaces, [iSurface](const ExtendedSurface& iExtended) {
    return iExtended.surface == iSurface && !iExtended.needed;
  });
}

void ZIMRibTopOp::GetCandSurfsAndLimits(ZIMListPtrZIMSurface& ioSurfaces, ZIMList<ZIMSurLimits>& ioLimits) const {
  for (const ExtendedSurface& extended : _ExtendedSurfaces) {
    if (extended.needed) continue;
    ioSurfaces.Append(extended.surface);
    ioLimits.Append(extended.oldLimits);
  }
}
