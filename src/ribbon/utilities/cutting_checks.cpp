/*
 * Writes out the cuttings that a topological operator finds recorded on a face, and compares what
 * the two faces of a shared edge record on that edge. Both entry points build their own
 * ZIMTopologicalOperator on the body and question it with DumpCutting, first with a face and then
 * with a cell on that face. The answers mix edges and vertices, so the helpers sort them by
 * dimension or by cast. The dump swallows a ZIMError, whereas the check lets it reach the caller.
 */
#include "ribbon/utilities/cutting_checks.h"

#include <array>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

// Keeps one dimension of a mixed answer, so a caller that wants edges and vertices under separate
// titles passes the same list twice.
void DumpCells(ZIMQRXOutput& ioOut, const char* iTitle, const ZIMListPtrZIMCell& iCells, int iDimension) {
  for (const ZIMCell* cell : iCells) {
    if (cell && cell->GetDimension() == iDimension) ioOut << iTitle << cell->GetTag() << "\n";
  }
}

/// The vertices recorded on the edge, seen from the face.
ZIMListPtrZIMVertex GetCuttingVertices(const ZIMTopologicalOperator& iOperator, const ZIMFace* iFace,
                                       const ZIMEdge* iEdge) {
  ZIMListPtrZIMCell cells;
  iOperator.DumpCutting(iFace, iEdge, cells);
  ZIMListPtrZIMVertex vertices;
  for (ZIMCell* cell : cells) {
    // The cast drops the edges of the answer, and a vertex returned twice is kept once, so the
    // check traces it once.
    if (auto* vertex = ZIMCast<ZIMVertex>(cell)) vertices.AppendIfAbsent(vertex);
  }
  return vertices;
}

}  // namespace

void DumpCuttingOnFace(ZIMFace* iFace, ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig) {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  if (!iFace || !iBody) {
    out << "FaceToSplit or Body = NULL !!!!!!!"
        << "\n";
    return;
  }
  try {
    // Built inside the try block, so that a failure to set up the operator is swallowed like one
    // of the queries.
    const ZIMTopologicalOperator topOperator(iBody->GetFactory(), ZIMTopData(iConfig), iBody);
    out << "Face To Split :" << iFace->GetTag() << "\n";
    ZIMListPtrZIMCell guests;
    topOperator.DumpCutting(iFace, guests);
    // Two passes over the same guests put the cutting edges before the cutting vertices, whatever
    // order the operator returned.
    for (const ZIMCell* guest : guests) {
      if (!guest || guest->GetDimension() != kEdgeDimension) continue;
      out << "  Cutting Edge : " << guest->GetTag() << "\n";
      ZIMListPtrZIMCell onEdge;
      topOperator.DumpCutting(iFace, guest, onEdge);
      DumpCells(out, "    CuttingVertexOnEdge : ", onEdge, kVertexDimension);
    }
    for (const ZIMCell* guest : guests) {
      if (!guest || guest->GetDimension() != kVertexDimension) continue;
      out << "  CuttingVertex : " << guest->GetTag() << "\n";
      ZIMListPtrZIMCell onVertex;
      topOperator.DumpCutting(iFace, guest, onVertex);
      DumpCells(out, "    CuttingVertexOnVertex : ", onVertex, kVertexDimension);
    }
    // Border edges are written even when nothing cuts them; a tag with no line below it means an
    // empty answer.
    for (const ZIMEdge* border : iFace->GetEdges()) {
      out << "    Border Edge : " << border->GetTag() << "\n";
      ZIMListPtrZIMCell onBorder;
      topOperator.DumpCutting(iFace, border, onBorder);
      DumpCells(out, "    CuttingEdgeOnEdge : ", onBorder, kEdgeDimension);
      DumpCells(out, "    CuttingVertexOnEdgeonEdge : ", onBorder, kVertexDimension);
    }
  } catch (const ZIMError&) {
    // A dump never stops its caller.
  }
}

namespace {

/// Each vertex that cuts the edge seen from the face is traced; one that does not cut it seen from the other face is
/// an error, shown and reported as a failed check.
void CheckCuttingSeenFromBoth(const ZIMTopologicalOperator& iOperator, ZIMQRXOutput& ioOut, ZIMEdge* iEdge,
                              ZIMFace* iFace, ZIMFace* iOther, ZIMQRXActivateDebug* iDebug) {
  // The comparison goes one way: only vertices recorded from iFace are tested. Vertices recorded
  // from iOther alone come up when the caller's loop reaches iOther and swaps the roles.
  const ZIMListPtrZIMVertex here = GetCuttingVertices(iOperator, iFace, iEdge);
  const ZIMListPtrZIMVertex there = GetCuttingVertices(iOperator, iOther, iEdge);
  for (ZIMVertex* vertex : here) {
    ZIMCrvParam param;
    TopologicalBasic::GetGeometryOn(vertex, iEdge, param);
    // The point on the edge curve may be missing; the trace then shows 0 for its tag.
    const ZIMPointOnEdgeCurve* point = vertex->GetPointOnEdge(iEdge);
    ioOut << "CheckInsideShellCutting Face=" << iFace->GetTag()
          << " From Vertex=" << (iEdge->GetStartVertex() ? iEdge->GetStartVertex()->GetTag() : 0)
          << " Poec=" << (point ? point->GetTag() : 0) << " Param=" << param.GetValue()
          << " to Vertex=" << (iEdge->GetEndVertex() ? iEdge->GetEndVertex()->GetTag() : 0) << "\n";
    if (there.Contains(vertex)) continue;
    ioOut << " ********* Erreur: Le Vertex " << vertex->GetTag() << " est coupant sur l'Edge " << iEdge->GetTag()
          << " vu de la Face " << iFace->GetTag() << " et non coupant vu de la Face " << iOther->GetTag() << "\n";
    if (iDebug)
      iDebug->Show(ZIMListPtrZIMGeometry{vertex, iEdge, iFace, iOther}, {15, 0, 0}, "Cutting Error before Disconnect");
    ZIMTopRibObject::CheckKO("CheckInsideShellCutting: a vertex cuts an edge from one of its faces only", false);
  }
}

}  // namespace

void CheckInsideShellCutting(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMShell* iShell, ZIMFace* iFace,
                             ZIMQRXActivateDebug* iDebug) {
  Required(iBody);
  Required(iShell);
  const ZIMTopologicalOperator topOperator(iBody->GetFactory(), ZIMTopData(iConfig), iBody);
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  // With a null face the whole shell is walked, so an edge between two faces is checked twice,
  // once from each side.
  const ZIMListPtrZIMFace faces = iFace ? ZIMListPtrZIMFace{iFace} : iShell->GetFaces();
  for (ZIMFace* face : faces) {
    for (ZIMEdge* edge : face->GetEdges()) {
      std::array<ZIMFace*, 2> sides{};
      // An edge on a free border bounds one face of the shell and has no second view to compare,
      // so it is skipped.
      if (ZIMTopTools::GetBnddFacesOnShell(edge, iShell, iBody, sides.data(), 2) != 2) continue;
      ZIMFace* other = sides[0] == face ? sides[1] : sides[0];
      // When both sides are the same face, as along a seam, the comparison would set the face
      // against itself.
      if (!other || other == face) continue;

      CheckCuttingSeenFromBoth(topOperator, out, edge, face, other, iDebug);
    }
  }
}
