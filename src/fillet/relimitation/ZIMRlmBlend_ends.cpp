// The ribbon ends of the fillet relimitation as the blend operator handles them around the loop: ends moved off their
// out-sections, free ends released or kept through their vertices, the cells that sewing must check, the faces that
// must not relimit, and the vertex blends.

#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "frame/ZIMBlendTopOp.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"

namespace {

/// The end section of a ribbon that must have one, with its macro tool; else the ribbon internal error.
ZIMRlmNuplet* RequiredEndNuplet(const ZIMRlmRib* iRib, int iDirection) {
  // A null ribbon or one without a macro tool is caught before RibbonEndNuplet is called, so every
  // such case ends in the same throw. A caller may therefore dereference the ribbon once this has
  // returned.
  ZIMRlmNuplet* section = iRib && iRib->GetRlmMacroTool() ? RibbonEndNuplet(iRib, iDirection) : nullptr;
  if (!section) ThrowRibbonInternalError();
  return section;
}

/// Moves the ribbon's end towards iDir back over the sections there that are out; whether it moved. A ribbon that would
/// lose its last section that way is an internal error.
bool DropOutSectionsAtEnd(ZIMRlmRib& ioRibbon, int iDir) {
  bool isMoved = false;
  // The end section is fetched again on each pass because moving the start or end of the ribbon
  // changes which section is last.
  while (ZIMRlmNuplet* end = RibbonEndNuplet(&ioRibbon, iDir)) {
    if (end->GetRlmType() != ZIMRlmNuplet::kRlmOut) break;
    // Tested before the move, so that start and end never cross. With start 2, end 5 and sections
    // 4 and 5 out, a forward call moves the end to 4, then to 3, and stops there. If 2 and 3 were
    // out as well, it would throw with start and end both at 2.
    if (ioRibbon.GetStartOfRib() >= ioRibbon.GetEndOfRib()) ThrowInternalError(kCodeBadSectionIndex);
    if (iDir == kForward)
      ioRibbon.SetEndOfRib(ioRibbon.GetEndOfRib() - 1, kForward);
    else
      ioRibbon.SetStartOfRib(ioRibbon.GetStartOfRib() + 1);
    isMoved = true;
  }
  return isMoved;
}

}  // namespace

// ---- Ends -----------------------------------------------------------------------------------------------------------

bool ZIMRlmBlend::RemoveOutEndings() {
  for (int position = 1; position <= GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = GetRlmRib(position);
    if (!ribbon) continue;
    for (const int direction : {kBackward, kForward}) {
      // The order of the two tests matters: DropOutSectionsAtEnd changes the ribbon, so it must
      // run only for an end that propagates. An end with no out-section to drop keeps its state.
      if (!ribbon->HasToPropag(direction) || !DropOutSectionsAtEnd(*ribbon, direction)) continue;
      ribbon->RemoveUnusedNuplets(direction, true, true);
      ribbon->SetFreeEnd(direction);
    }
  }
  // The result is true whether or not an end moved, so it tells a caller nothing about changes.
  return true;
}

// Null ribbons are skipped, so the pairs that ConvertVertexToRibAndDir writes for unmatched
// vertices (null, 0) can be passed in as they are.
void ZIMRlmBlend::UnsetFreeDirections(const ZIMListPtrZIMRlmRib& iRibs, const ZIMRawCollint& iDirs) {
  for (int index = 1; index <= iRibs.Size() && index <= iDirs.Size(); ++index)
    if (ZIMRlmRib* ribbon = iRibs[index]; ribbon && EndsOnFreeBorder(*ribbon, iDirs[index]))
      ribbon->UnsetFreeDir(iDirs[index]);
}

// Writes one entry per ribbon, null where the end is not on a free border, so that positions in
// the three lists correspond. This holds only if oVertices comes in empty, as entries are
// appended.
void ZIMRlmBlend::ConvertRibAndDirToVertex(const ZIMListPtrZIMRlmRib& iRibs, const ZIMRawCollint& iDirs,
                                           ZIMListPtrZIMVertex& oVertices) {
  if (iRibs.Size() != iDirs.Size()) ThrowInternalError(kCodeBadArgument);
  for (int index = 1; index <= iRibs.Size(); ++index) {
    ZIMRlmRib* ribbon = iRibs[index];
    const int direction = iDirs[index];
    ZIMRlmNuplet* section = RequiredEndNuplet(ribbon, direction);
    // ConvertVertexToRibAndDir compares this same vertex, the one on the relimiting support. Both
    // must read it from the same contact, or the way back finds no ribbon.
    oVertices.Append(EndsOnFreeBorder(*ribbon, direction)
                         ? section->GetSupContact(direction, RelimitingIndexOf(ribbon)).GetEndVertex()
                         : nullptr);
  }
}

void ZIMRlmBlend::ConvertVertexToRibAndDir(const ZIMListPtrZIMVertex& iVertices, ZIMListPtrZIMRlmRib& oRibs,
                                           ZIMRawCollint& oDirs) {
  for (ZIMVertex* vertex : iVertices) {
    ZIMRlmRib* found = nullptr;
    int foundDirection = 0;
    // A null vertex skips the search and yields the pair null and 0. Otherwise the first match
    // wins: the lowest ribbon position, and backward before forward on one ribbon.
    for (int position = 1; position <= GetNumberOfRibs() && vertex && !found; ++position) {
      ZIMRlmRib* ribbon = GetRlmRib(position);
      ZIM_RETURN_IF_NULL(ribbon && ribbon->GetRlmMacroTool());
      for (const int direction : {kBackward, kForward}) {
        ZIMRlmNuplet* section = RibbonEndNuplet(ribbon, direction);
        ZIM_RETURN_IF_NULL(section);
        if (!EndsOnFreeBorder(*ribbon, direction)) continue;
        if (section->GetSupContact(direction, RelimitingIndexOf(ribbon)).GetEndVertex() != vertex) continue;
        found = ribbon;
        foundDirection = direction;
        break;
      }
    }
    oRibs.Append(found);
    oDirs.Append(foundDirection);
  }
}

// ---- Cells for the sewing, faces that do not relimit
// ------------------------------------------------------------------

void ZIMRlmBlend::GetCellsToFollowAndCheckAfterSewing(ZIMListPtrZIMCell* oCells) {
  if (!oCells) return;
  ZIMListPtrZIMCell seen;
  // Reports the cells that at least two support ribbons lie on. With cells A, B on the first
  // ribbon, B, C on the second and C on the third, the result is B and C.
  for (SupportRib& entry : _SupportRibs) {
    if (!entry.rib) continue;
    ZIMListPtrZIMCell own;
    for (int index = 1; index <= entry.rib->GetSize(); ++index) {
      ZIMTopRibNuplet* section = entry.rib->GetNuplet(index);
      if (!section) continue;
      for (int support = 1; support <= section->GetDimension(); ++support)
        if (section->GetSupp(support)->HasSuppCell()) own.AppendIfAbsent(section->GetSupp(support)->GetSuppCell());
    }
    // This must come before the ribbon's own cells join the seen ones, or each cell would match
    // itself and be reported.
    for (ZIMCell* cell : own)
      if (seen.Contains(cell)) oCells->AppendIfAbsent(cell);
    seen.AppendMissing(own);
  }
}

void ZIMRlmBlend::AddNonRlmFaces(ZIMRlmNuplet* iSection, ZIMBlendMacroTool* iMacroTool, ZIMListPtrZIMFace& ioFaces) {
  // The body comes from the operator's current blend ribbon, while iMacroTool is asked only about
  // the keep edge.
  ZIMBlendRib* current = _BlendTopOp ? _BlendTopOp->GetCurrentBlendRib() : nullptr;
  ZIM_RETURN_IF_NULL(current && current->GetMacroTool() && iSection && iMacroTool);
  ZIMBody* body = current->GetMacroTool()->GetCreationBody();
  ZIM_RETURN_IF_NULL(body);
  auto* track = ZIMCast<ZIMEdge>(iSection->GetTrack(1));
  if (!track) return;

  // The track runs along one edge of the body, between the two faces of that edge.
  const ZIMTopData data(GetSoftwareConfiguration());
  ZIMTopologicalOperator topOperator(body->GetFactory(), data, body);
  ZIMListPtrZIMCell supports;
  topOperator.GetAllCellSupports(track, supports);
  ZIMEdge* edge = nullptr;
  ZIMListPtrZIMFace faces;
  for (ZIMCell* cell : supports) {
    if (auto* asEdge = ZIMCast<ZIMEdge>(cell)) {
      // A second edge leaves it open which one the track follows, so no face is added.
      if (edge) return;
      edge = asEdge;
    } else if (auto* face = ZIMCast<ZIMFace>(cell)) {
      faces.Append(face);
    }
  }
  // Exactly one edge and two faces may support the track; the total of 3 also rules out cells of
  // other kinds.
  if (!edge || faces.Size() != 2 || supports.Size() != 3 || !iMacroTool->HasKeepEdge(edge)) return;
  ZIMListPtrZIMFace bounded;
  TopologicalBasic::GetBnddFaces(edge, body, bounded);
  // The comparison applies only when the edge bounds exactly two faces in the body. If the
  // supports are F1 and F2 but the body gives F1 and F3, nothing is added.
  if (bounded.Size() == 2 && !(bounded.Contains(faces[1]) && bounded.Contains(faces[2]))) return;
  ioFaces.AppendIfAbsent(faces[1]);
  ioFaces.AppendIfAbsent(faces[2]);
}

// ---- Vertex blends --------------------------------------------------------------------------------------------------

int ZIMRlmBlend::ComputeVertexBlending(ZIMBody* iBody, ZIMShell* iShell, ZIMQRXJournalList* iJournal) {
  // The object is kept after the run because the two methods below and CheckIfClosed test it. A
  // further call replaces it along with its results.
  _VertexBlending = std::make_unique<ZIMBlendSmoothIntersect>(this, iBody, iJournal, iShell);
  if (!_BlendTopOp) ThrowInternalError(kCodeBadArgument);
  _VertexBlending->CreateCorners();
  return _VertexBlending->Run();
}

// Does nothing until ComputeVertexBlending has created the vertex blending.
void ZIMRlmBlend::AddVertexBlendingFaceIntoShell() {
  if (_VertexBlending) _VertexBlending->AddFacesIntoShell();
}

void ZIMRlmBlend::CleanVertexBlendingCuttings() {
  if (_VertexBlending) _VertexBlending->CleanCuttings();
}
