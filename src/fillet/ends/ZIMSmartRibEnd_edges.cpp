// The edges that close the end of a fillet ribbon: kept with their faces and curves, handed to the skin, cloned,
// clipped on their faces, found as a path across a support shell, and made into the relimitation section at the end.

#include <memory>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMShellPathFinder.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/cutting_checks.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

/// The debug channel under which the cuttings of a clipped face are shown.
constexpr int kClipDebugChannel = 1;

bool IsVertex(const ZIMCell* iCell) { return ZIMCast<ZIMVertex>(iCell) != nullptr; }

}  // namespace

// ---- Entries --------------------------------------------------------------------------------------------------------

ZIMBody* ZIMSmartRibEnd::GetEdgeBody() {
  // The body is built on first request and then reused. ClearEdges resets the pointer, so the next
  // request after that builds a new one.
  if (_EdgeBody) return _EdgeBody;
  ZIM_RETURN_IF_NULL(_Factory, nullptr);
  _EdgeBody = _Factory->CreateBody();
  // One domain keeps both the collected edges and the lone target vertices.
  _EdgeBody->AddDomain(_EdgeBody->CreateDomain(kEdgeDimension));
  return _EdgeBody;
}

// Positions count from 1, and a position outside the list means the end. With 3 entries, 0 or 5
// appends at 4, while 2 pushes the old second entry to 3. The position really used is returned.
int ZIMSmartRibEnd::InsertEdgeEntry(ZIMEdge* iEdge, ZIMFace* iFace, ZIMPCurve* iCurve, int iPosition) {
  const int size = GetNbEdges();
  const int position = iPosition <= 0 || iPosition > size ? size + 1 : iPosition;
  // The slot is opened empty first, so SetEdge finds no old edge to release there and just takes a
  // reference on the new one if references are held.
  _EdgeEntries.insert(_EdgeEntries.begin() + (position - 1), EdgeEntry{});
  SetEdgeEntry(position, iEdge, iFace, iCurve);
  return position;
}

void ZIMSmartRibEnd::SetEdgeEntry(int iPosition, ZIMEdge* iEdge, ZIMFace* iFace, ZIMPCurve* iCurve) {
  SetEdge(iPosition, iEdge);
  SetEdgeFace(iPosition, iFace);
  _EdgeEntries.at(iPosition - 1).curve = iCurve;
}

// Replaces the edge of one entry and keeps its reference count in step. Setting the same edge
// again changes nothing, and null empties the slot without removing it, so the other positions
// stay valid.
void ZIMSmartRibEnd::SetEdge(int iPosition, ZIMEdge* iEdge) {
  EdgeEntry& entry = _EdgeEntries.at(iPosition - 1);
  if (entry.edge == iEdge) return;
  // Counting applies only while the references are held. The new edge is referenced before the old
  // one is released. Once the flag is cleared, the entries are plain pointers.
  if (_HoldsEdgeReferences) {
    if (iEdge) iEdge->AddRef();
    if (entry.edge) entry.edge->Release();
  }
  entry.edge = iEdge;
}

void ZIMSmartRibEnd::SetEdgeFace(int iPosition, ZIMFace* iFace) { _EdgeEntries.at(iPosition - 1).face = iFace; }

// Positions count from 1 here too: at() throws std::out_of_range for 0 or for a position past the
// end. The result may be null, since an entry can lack any of its three parts.
ZIMEdge* ZIMSmartRibEnd::GetEdge(int iPosition) const { return _EdgeEntries.at(iPosition - 1).edge; }
ZIMFace* ZIMSmartRibEnd::GetEdgeFace(int iPosition) const { return _EdgeEntries.at(iPosition - 1).face; }
ZIMPCurve* ZIMSmartRibEnd::GetEdgePCurve(int iPosition) const { return _EdgeEntries.at(iPosition - 1).curve; }

// Appends a copy of the last entry and returns its position. The copy goes through SetEdge, so it
// takes its own reference when references are held. On an empty list it appends an empty entry and
// returns 1.
int ZIMSmartRibEnd::DuplicateLastEdgeEntry() {
  if (_EdgeEntries.empty()) return InsertEdgeEntry(nullptr, nullptr, nullptr, 0);
  const EdgeEntry last = _EdgeEntries.back();
  return InsertEdgeEntry(last.edge, last.face, last.curve, 0);
}

// Appends one entry for each section of the ribbon that has an edge as track and a face as support
// cell, with a curve of that edge on that face. Repeats are not filtered: an edge tracked by two
// such sections gets two entries. The returned count includes entries that were there before the
// call.
int ZIMSmartRibEnd::CollectEdgeTracks(ZIMTopRib* iRib, int iSupport) {
  ZIM_RETURN_IF_NULL(iRib && _Factory, 0);
  ZIMSoftwareConfiguration* config = iRib->GetSoftwareConfiguration();
  // The test on 1 ends the loop at once when the start index is 0 or negative, as section indices
  // count from 1 here.
  for (int index = iRib->GetStartOfRib(); index <= iRib->GetEndOfRib() && index >= 1; ++index) {
    ZIMTopRibNuplet* section = iRib->GetNuplet(index);
    ZIMEdge* edge = section->GetTrackEdge(iSupport);
    auto* face = ZIMCast<ZIMFace>(section->GetSupp(iSupport)->GetSuppCell());
    if (!edge || !face) continue;
    ZIMPCurve* curve = TopologicalBasic::GetGeometryOn(config, edge, face);
    if (!curve) continue;
    InsertEdgeEntry(edge, face, curve, 0);
    if (ZIMBody* body = GetEdgeBody()) body->GetDomain(1)->AddCell(edge);
  }
  return GetNbEdges();
}

// Removes the edge body, gives back the references if they are still held, and empties the list.
// Once the references have been handed over, the edges themselves are neither released nor removed
// here.
void ZIMSmartRibEnd::ClearEdges() {
  if (_EdgeBody && _Factory) _Factory->Remove(_EdgeBody);
  _EdgeBody = nullptr;
  if (_HoldsEdgeReferences) {
    for (EdgeEntry& entry : _EdgeEntries) {
      if (!entry.edge) continue;
      entry.edge->Release();
      // An edge goes only when nothing uses or references it after the release. If two entries
      // hold the same edge, the first release leaves the other entry's reference in place, and the
      // edge can go at the second.
      if (!entry.edge->IsUsed() && !entry.edge->IsReferenced() && _Factory) _Factory->Remove(entry.edge);
    }
  }
  _EdgeEntries.clear();
}

// ---- Handing the edges out ------------------------------------------------------------------------------------------

void ZIMSmartRibEnd::GetRibEndEdges(ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMFace& ioFaces) {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool);
  // The caller receives the edges without a reference from this object. The flag is cleared along
  // with the releases, so that SetEdge and ClearEdges do not release the same references a second
  // time.
  if (_HoldsEdgeReferences) {
    for (EdgeEntry& entry : _EdgeEntries)
      if (entry.edge) entry.edge->Release();
    _HoldsEdgeReferences = false;
  }
  // Empty entries are appended as null too, which keeps these edges in step with the faces
  // appended further down.
  for (const EdgeEntry& entry : _EdgeEntries) ioEdges.Append(entry.edge);

  if (!HasEdgeFaces()) {
    // Each edge once, and as many empty faces.
    ZIMListPtrZIMEdge unique;
    // The whole list is filtered, including edges the caller had put in before. For example A, B,
    // A becomes A, B, and the face list is then grown or cut to two.
    for (int i = 1; i <= ioEdges.Size(); ++i)
      if (!unique.Contains(ioEdges[i])) unique.Append(ioEdges[i]);
    ioEdges = unique;
    while (ioFaces.Size() < ioEdges.Size()) ioFaces.Append(nullptr);
    while (ioFaces.Size() > ioEdges.Size()) ioFaces.RemovePosition(ioFaces.Size());
    return;
  }

  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  ZIMTopologicalOperator* topOp = _MacroTool->GetTopologicalOperator();
  for (int i = 0; i < GetNbEdges(); ++i) {
    const EdgeEntry& entry = _EdgeEntries[static_cast<std::size_t>(i)];
    ioFaces.Append(entry.face);
    // The stored curve is put on the edge only if the edge has no geometry on the face yet and is
    // not already among the face's cuttings.
    if (!entry.edge || !entry.face || !entry.curve) continue;
    if (TopologicalBasic::GetGeometryOn(config, entry.edge, entry.face)) continue;
    ZIMListPtrZIMCell cuttings;
    if (topOp) topOp->DumpCutting(entry.face, cuttings);
    if (cuttings.Contains(entry.edge)) continue;
    entry.edge->AddPCurve(entry.curve, 1);
  }
}

// Replaces the edges of the entries by their clones, while faces and curves stay as they are. All
// cells are registered before the single run, and an edge held by two entries is replaced by the
// same image in both.
void ZIMSmartRibEnd::CloneRibEndEdges() {
  ZIM_RETURN_IF_NULL(_Rib && _Factory);
  ZIMSoftwareConfiguration* config = _Rib->GetSoftwareConfiguration();
  // Below this level only edges are registered with the clone manager, and vertices are not.
  const bool withVertices = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, config, "ZIMSmartRibEnd::CloneRibEndEdges");
  ZIMCloneManager clones(_Factory, ZIMCloneType::kShallow);
  for (const EdgeEntry& entry : _EdgeEntries) {
    if (!entry.edge) continue;
    clones.Add(entry.edge);
    if (!withVertices) continue;
    // A vertex that another body shares keeps its place: only the lone ones are cloned.
    for (ZIMVertex* vertex : {entry.edge->GetStartVertex(), entry.edge->GetEndVertex()})
      if (vertex && vertex->GetUseCount() <= 1) clones.Add(vertex);
  }
  clones.Run();
  // SetEdge moves a held reference from the original to its image. An edge without an image stays
  // in its entry.
  for (int position = 1; position <= GetNbEdges(); ++position)
    if (ZIMEdge* edge = GetEdge(position))
      if (ZIMEdge* image = clones.ReadImage(edge)) SetEdge(position, image);
}

// ---- Edges on faces -------------------------------------------------------------------------------------------------

bool ZIMSmartRibEnd::ClipEdgeOnFace(ZIMEdge*& ioEdge, ZIMFace* iFace) {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, false);
  ZIMTopologicalOperator* topOp = _MacroTool->GetTopologicalOperator();
  ZIM_RETURN_IF_NULL(topOp && ioEdge && iFace, false);
  // Splits the edge by the face and keeps the first piece that does not lie outside. With sides
  // outside, inside, inside, the second piece is kept and the first and third are destroyed. A
  // piece without a reported side is not kept.
  ZIMPieceSides sides;
  const ZIMEdgePieces pieces = topOp->SplitEdge(ioEdge, iFace, &sides);
  ZIMEdge* kept = nullptr;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!kept && i < sides.size() && sides[i] != kPositionOutside) {
      kept = pieces[i];
      continue;
    }
    // The comparison protects the kept edge if the same pointer comes up again among the pieces.
    if (pieces[i] != kept) topOp->DestroyEdge(pieces[i]);
  }
  // The caller's pointer is replaced by the kept piece, or by null when no piece qualifies, so the
  // caller must go on with the new value and not with the edge it passed in.
  ioEdge = kept;
  if (GetTopRibDebug(kClipDebugChannel))
    DumpCuttingOnFace(iFace, _MacroTool->GetCreationBody(), _MacroTool->GetSoftwareConfiguration());
  return kept != nullptr;
}

bool ZIMSmartRibEnd::AttachEdgeToFace(ZIMEdge*& ioEdge, ZIMFace* iFace, ZIMPCurve* iCurve) {
  // Makes the edge a cutting of the face along the given curve, then clips it there. A missing
  // curve is refused before anything is changed.
  ZIM_RETURN_IF_NULL(ioEdge && iFace && iCurve && _Rib, false);
  ZIMSoftwareConfiguration* config = _Rib->GetSoftwareConfiguration();
  ZIMTopologicalOperator topOp(_Rib->GetFactory(), ZIMTopData(config), _Rib->GetCreationBody());
  ZIMListPtrZIMCell cuttings;
  topOp.DumpCutting(iFace, cuttings);
  // An edge that already cuts the face is accepted as it is, without being clipped again.
  if (cuttings.Contains(ioEdge)) return true;
  // Geometry that the edge already has on the face is unset first, so that the cutting is made
  // with the curve given here.
  if (TopologicalBasic::GetGeometryOn(config, ioEdge, iFace)) topOp.UnsetCutting(iFace, ioEdge);
  topOp.SetCutting(iFace, ioEdge, iCurve);
  return ClipEdgeOnFace(ioEdge, iFace);
}

// Finds, for each of the two supports of a fillet face, the neighbouring face lying on that very
// surface object; surfaces are compared by pointer, not by shape. True only means that the face
// carries a fillet surface: either result may still be null, so callers must test both.
bool ZIMSmartRibEnd::GetAdjacentSupportFaces(ZIMFace* iFace, ZIMBody* iBody, std::array<ZIMFace*, 2>& oFaces) {
  oFaces = {nullptr, nullptr};
  if (!iFace || !iBody) return false;
  auto* fillet = ZIMCast<ZIMFilletSurface>(iFace->GetSurface());
  if (!fillet) return false;
  std::array<ZIMSurface*, 2> supports{};
  for (int k = 0; k < 2 && k < fillet->GetNbSupports(); ++k) supports[k] = fillet->GetSupportSurface(k);

  std::array<bool, 2> taken{false, false};
  const ZIMListPtrZIMEdge borders = iFace->GetEdges();
  for (int i = 1; i <= borders.Size(); ++i) {
    ZIMFace* adjacent = GetAdjFace(borders[i], iFace, iBody);
    if (!adjacent) continue;
    ZIMSurface* surface = adjacent->GetSurface();
    for (int k = 0; k < 2; ++k) {
      if (!supports[k] || surface != supports[k]) continue;
      // A second candidate on the same support surface leaves none.
      if (!taken[k]) {
        oFaces[k] = adjacent;
        // The mark stays set even after the result has been emptied. A third candidate therefore
        // cannot fill the slot again, while the same face met across two borders still counts as
        // one.
        taken[k] = true;
      } else if (oFaces[k] != adjacent) {
        oFaces[k] = nullptr;
      }
    }
  }
  return true;
}

// Gives the fillet radius at a vertex, read at the parameter found for that vertex on the face. If
// the face is null or carries no fillet surface, it returns false with the kind set to not iso and
// the parameter and radius untouched.
bool ZIMSmartRibEnd::GetFilletRadiusAt(ZIMSoftwareConfiguration* iConfig, ZIMFace* iFace, ZIMVertex* iVertex,
                                       ZIMCell* iCell, ZIMSurParam& oParam, double& oRadius, ZIMIsoDirection& oKind) {
  oKind = ZIMIsoDirection::kNotIso;
  auto* fillet = iFace ? ZIMCast<ZIMFilletSurface>(iFace->GetSurface()) : nullptr;
  if (!fillet) return false;
  TopologicalBasic::GetGeometryOn(iConfig, iFace, iCell, iVertex, oParam);
  oRadius = fillet->GetRadius(oParam);
  oKind = fillet->GetFilletTangencyIsoParam();
  // Both directions at once single out neither, so callers get the same answer as for no iso
  // direction.
  if (oKind == ZIMIsoDirection::kBothIso) oKind = ZIMIsoDirection::kNotIso;
  return true;
}

// ---- A path across a support shell ----------------------------------------------------------------------------------

bool ZIMSmartRibEnd::BuildPathOnSupport(int iSide, ZIMCell* iStart, ZIMVertex* iStartVertex, ZIMFace* iStartFace,
                                        ZIMVertex* iEnd) {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, false);
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  // The side counts from 0 and the rolling positions from 1, hence the shift.
  auto* shell = ZIMCast<ZIMShell>(_MacroTool->GetSupportDomain(_MacroTool->GetPosRolling(iSide + 1)));
  ZIMShellPathFinder::Paths paths;
  ZIMShellPathFinder::Search(_MacroTool->GetCreationBody(), shell, config, iStart, iStartVertex, iStartFace, iEnd,
                             paths);
  // Only a unique path is accepted. With none, or with two or more, the entries are left as they
  // were.
  if (paths.size() != 1) return false;

  // The path's nodes, from its last edge back to its first, which is trimmed at the start.
  ZIMShellPathFinder* node = paths.front().get();
  if (!node) ThrowRibbonInternalError();
  while (node) {
    ZIMShellPathFinder* previous = nullptr;
    ZIMEdge* edge = nullptr;
    ZIMFace* face = nullptr;
    node->GetResult(previous, edge, face);
    // The node without a predecessor is the start of the path, and its edge is taken from
    // GetFirstEdge instead of the search result.
    if (!previous) edge = node->GetFirstEdge();
    ZIMPCurve* curve = edge && face ? TopologicalBasic::GetGeometryOn(config, edge, face) : nullptr;
    // The walk goes backwards, so a path e1, e2, e3 arrives as e3, e2, e1. Side 0 inserts each
    // edge at the front, which restores e1, e2, e3 ahead of the existing entries; side 1 appends,
    // which leaves e3, e2, e1 behind them.
    InsertEdgeEntry(edge, face, curve, iSide == 0 ? 1 : 0);
    node = previous;
  }
  // This clones the whole list, so entries that were there before the path was added are replaced
  // as well.
  CloneRibEndEdges();
  return true;
}

// ---- The relimitation section at the end ----------------------------------------------------------------------------

namespace {

/// What the relimitation knows at one support of the ribbon's end: the end vertex and the relimitation ribbon.
struct EndOnSupport {
  ZIMVertex* vertex = nullptr;
  ZIMRlmRib* rlmRib = nullptr;
};

// Walks from the end section back into the ribbon, past sections whose track on this support is a
// vertex, and reads the first other one. If there is none, both results stay null; the ribbon is
// also null when that section is not a blend section.
EndOnSupport FindEndOnSupport(ZIMBlendRib* iRib, int iDirection, int iSupport, int iSurface) {
  EndOnSupport end;
  for (int index = iRib->GetEndNupletIndex(iDirection); index != 0;
       index = iRib->GetAdjacentNupletIndex(-iDirection, index, true)) {
    ZIMTopRibNuplet* section = iRib->GetNuplet(index);
    ZIMCell* track = section->GetTrack(iSupport);
    if (track && IsVertex(track)) continue;
    end.vertex = section->GetEndVertex(iDirection, iSupport);
    if (auto* blendSection = ToBlendNuplet(section)) end.rlmRib = blendSection->GetRlmRib(iSupport, iSurface);
    break;
  }
  return end;
}

/// The sense in which a section on the edge runs from the vertex, which moves to the edge's other end. An edge that
/// does not start or end there breaks the chain.
int StepAlong(ZIMEdge* iEdge, ZIMVertex*& ioVertex) {
  // For an edge from A to B, arriving at A gives 1 and moves on to B, and arriving at B gives -1
  // and moves on to A. A closed edge matches here first, so it gives 1 and the vertex stays.
  if (ioVertex == iEdge->GetStartVertex()) {
    ioVertex = iEdge->GetEndVertex();
    return 1;
  }
  if (ioVertex == iEdge->GetEndVertex()) {
    ioVertex = iEdge->GetStartVertex();
    return -1;
  }
  ThrowInternalError(kCodeBadTopology);
}

/// Both tracks of the section are the edge itself, confused with the face, and its solution is fixed.
void LayOnEdge(ZIMRlmNuplet& ioSection, ZIMEdge* iEdge, ZIMFace* iFace) {
  ioSection.SwapTrack(1, iEdge);
  ioSection.SwapTrack(2, iEdge);
  ioSection.SetSolType(kSolIn | kSolConfused);
  ioSection.SetInitialSuppCellForRlm(iFace);
  ioSection.LockSol();
}

}  // namespace

/// What the relimitation ribbon at the end is built from, and the ribbon as it grows.
struct ZIMSmartRibEnd::RlmEndBuild {
  ZIMBlendRlm* blendRlm = nullptr;
  ZIMRlmMacroTool* rlmMacroTool = nullptr;
  /// The two supports' ends; the new ribbon runs from the first to the second.
  EndOnSupport first, second;
  int skin = 0;
  int other = 0;
  const ZIMTopRibSupport* skinModel = nullptr;
  /// The shell of the faces, and the orientation of a face there that is oriented in it like the first face.
  ZIMDomain* shell = nullptr;
  int orientation = 0;
  short firstFaceOrientation = 0;
  // Null until a first section has been inserted, which is how the later steps know whether there
  // is anything to connect.
  ZIMRlmRib* newRib = nullptr;
  /// Where the next edge must start or end.
  ZIMVertex* vertex = nullptr;
};

void ZIMSmartRibEnd::CreateNupletOfRlm(ZIMBlendRlm* iBlendRlm) {
  if (!iBlendRlm || !_Rib || !_MacroTool || !_IsRelimitationAllowed) return;
  _HoldsEdgeReferences = false;
  std::optional<RlmEndBuild> build = StartRlmEnd(iBlendRlm);
  if (!build) return;
  // The count can be taken once, because AppendEdgeSection empties repeated entries instead of
  // erasing them.
  const int count = GetNbEdges();
  // The edges must be visited as a chain from the first support's end vertex. With 3 entries the
  // positions are 1, 2, 3 when the edge order equals the direction, otherwise 3, 2, 1.
  for (int step = 0; step < count; ++step)
    AppendEdgeSection(*build, _EdgeOrder == _Direction ? step + 1 : count - step);
  if (!build->newRib) return;
  JoinSecondRlmRib(*build);
  TakeNeighbourLinkCells(*build);
}

std::optional<ZIMSmartRibEnd::RlmEndBuild> ZIMSmartRibEnd::StartRlmEnd(ZIMBlendRlm* iBlendRlm) {
  const bool forward = _Direction == kForward;
  const int first = _MacroTool->GetPosRolling(1);
  const int last = _MacroTool->GetPosRolling(_MacroTool->GetNbRollingSupp());
  const int surface = forward ? 1 : _MacroTool->GetNbSurface();

  RlmEndBuild build;
  build.blendRlm = iBlendRlm;
  // Forward, the chain runs from the first rolling support to the last; otherwise the two change
  // places. JoinSecondRlmRib and TakeNeighbourLinkCells rely on this order.
  build.first = FindEndOnSupport(_Rib, _Direction, forward ? first : last, surface);
  build.second = FindEndOnSupport(_Rib, _Direction, forward ? last : first, surface);
  if (!build.first.rlmRib || !build.second.rlmRib) return std::nullopt;

  build.rlmMacroTool = build.first.rlmRib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(build.rlmMacroTool, std::nullopt);
  build.skin = build.rlmMacroTool->GetSkinToRlm();
  build.other = build.rlmMacroTool->GetRelimitingSupport();
  ZIMTopRibNuplet* lastRlm = build.first.rlmRib->GetLastNupletInList(kForward);
  ZIM_RETURN_IF_NULL(lastRlm, std::nullopt);
  build.skinModel = lastRlm->GetSupp(build.skin);
  auto* firstFace = ZIMCast<ZIMFace>(lastRlm->GetSupp(build.other)->GetSuppCell());
  build.orientation = lastRlm->GetSupp(build.other)->GetOrientation();
  short factor = 2;
  // The factor is used only when this call returns a shell. Otherwise the relimiting support's own
  // domain serves and the orientation is not multiplied.
  build.shell = GetShellForRlm(factor);
  if (build.shell)
    build.orientation *= factor;
  else
    build.shell = build.rlmMacroTool->GetSupportDomain(build.other);
  // The first face must belong to the shell, since its orientation there is the reference against
  // which the face of each later section is compared.
  if (!build.shell || !firstFace || !build.shell->Owns(firstFace, &build.firstFaceOrientation)) return std::nullopt;
  build.vertex = build.first.vertex;
  return build;
}

void ZIMSmartRibEnd::AppendEdgeSection(RlmEndBuild& ioBuild, int iPosition) {
  ZIMEdge* edge = GetEdge(iPosition);
  ZIMFace* face = GetEdgeFace(iPosition);
  // A skipped entry does not move the chain's vertex, so the next edge that is laid must still
  // touch the vertex reached before.
  if (!edge || !face) return;
  short faceOrientation = 0;
  if (!ioBuild.shell->Owns(face, &faceOrientation)) return;

  ZIMTopRibSupport skinSupport(ioBuild.skinModel, ioBuild.skinModel->GetSolType());
  // A face oriented in the shell unlike the first face gets the opposite sign: with a build
  // orientation of 1, and 1 for the first face against -1 for this one, the support gets -1.
  ZIMTopRibSupport faceSupport(
      face, faceOrientation != ioBuild.firstFaceOrientation ? -ioBuild.orientation : ioBuild.orientation,
      kSupportRolling, kSolIn);
  ZIMListPtrZIMTopRibSupport supports;
  // The skin must sit at the same support position as in the neighbouring relimitation ribbons, so
  // it decides the order of the pair.
  if (ioBuild.skin == kFirstSupport) {
    supports.Append(&skinSupport);
    supports.Append(&faceSupport);
  } else {
    supports.Append(&faceSupport);
    supports.Append(&skinSupport);
  }
  ZIMTopRibTool* tool = ioBuild.rlmMacroTool->GetTool(supports);
  if (!tool) return;
  // The section is owned here until it is handed to the relimitation, so an early return, or the
  // exception StepAlong can throw, deletes it.
  std::unique_ptr<ZIMTopRibNuplet> created(tool->CreateNuplet(supports));
  auto* section = ToRlmNuplet(created.get());
  if (!section) return;
  section->SetTool(tool);
  section->SetType(ZIMIntRibNuplet::NupletType::kComputed, nullptr);

  // Clipping may replace the edge, so it works on a copy of the pointer. The original value is
  // still needed to find the other entries of the same edge.
  ZIMEdge* attached = edge;
  if (!AttachEdgeToFace(attached, face, GetEdgePCurve(iPosition)) || !attached) return;
  // Other entries of the same edge are dropped, so that it gives one section.
  for (int otherPosition = 1; otherPosition <= GetNbEdges(); ++otherPosition)
    if (otherPosition != iPosition && GetEdge(otherPosition) == edge) SetEdge(otherPosition, nullptr);
  section->SetOrientation(StepAlong(attached, ioBuild.vertex));
  LayOnEdge(*section, attached, face);

  int inserted = 0;
  // The first section goes in at 1 and later ones at the current end, so the ribbon keeps the
  // order of the chain.
  const int at = ioBuild.newRib ? ioBuild.newRib->GetEndOfRib() : 1;
  // Ownership is given up only now, after the last early return.
  created.release();
  ioBuild.blendRlm->InitINRelimWithNewRlmNuplet(ioBuild.newRib, section, at, _Direction, _Rib, ioBuild.rlmMacroTool,
                                                ioBuild.first.rlmRib->GetNumScar(), ioBuild.first.rlmRib, 1, 1,
                                                inserted);
}

void ZIMSmartRibEnd::JoinSecondRlmRib(RlmEndBuild& ioBuild) {
  ZIMRlmRib* second = ioBuild.second.rlmRib;
  auto* newEnd = ToRlmNuplet(ioBuild.newRib->GetLastNupletInList(kForward));
  auto* secondStart = ToRlmNuplet(second->GetLastNupletInList(kBackward));
  if (!newEnd || !secondStart) return;
  // If the two ends cannot be connected, nothing is changed and both stay free.
  if (ioBuild.blendRlm->CanBeConnected(ioBuild.newRib, newEnd, kForward, second, secondStart, kBackward, false) == 0)
    return;
  ioBuild.blendRlm->SetConnexion(ioBuild.newRib, second);
  ioBuild.newRib->UnsetFreeDir(kForward);
  second->UnsetFreeDir(kBackward);
}

void ZIMSmartRibEnd::TakeNeighbourLinkCells(RlmEndBuild& ioBuild) {
  const int other = ioBuild.other;
  for (int end : {kBackward, kForward}) {
    ZIMTopRibNuplet* endSection = ioBuild.newRib->GetLastNupletInList(end);
    if (!endSection) continue;
    const ZIMSupContact contact = endSection->GetSupContact(end, other);
    // An end whose contact is on a border keeps the link cell it has.
    if (contact.GetContactType() == kContactOnBorder) continue;
    // The backward end of the new ribbon meets the first ribbon and the forward end the second.
    // The link cell is read from the neighbour's facing end, that is from its forward side when
    // this end is the backward one.
    ZIMRlmRib* neighbour = end == kBackward ? ioBuild.first.rlmRib : ioBuild.second.rlmRib;
    ZIMTopRibNuplet* facing = neighbour->GetLastNupletInList(-end);
    if (!facing) continue;
    ZIMCell* link = facing->GetSupContact(-end, other).GetLinkCell();
    if (!link) continue;
    endSection->SetLinkCell(end, link, other);
    auto* baseFace = ZIMCast<ZIMFace>(contact.GetBaseCell());
    auto* linkEdge = ZIMCast<ZIMEdge>(link);
    auto* trackEdge = ZIMCast<ZIMEdge>(contact.GetTrackCell());
    // The link cell is already set at this point. Only the cutting on the base face needs these
    // cells, and it is left out if one is missing.
    if (!baseFace || !linkEdge || !trackEdge || !contact.GetEndVertex()) continue;
    if (ZIMTopologicalOperator* topOp = _MacroTool->GetTopologicalOperator())
      topOp->SetCutting(baseFace, linkEdge, linkEdge->GetSideOnFace(baseFace), contact.GetEndVertex(),
                        TopologicalBasic::GetGeometryOn(contact.GetEndVertex(), linkEdge), trackEdge);
  }
}
