/*
 * Copies the vertex domains or the wires of one body into another, keeping the connections between
 * the copied cells. The free function picks the domains by dimension, and a single copier serves
 * them all, so its vertex map spans the whole call: wires that share a vertex in the source share
 * its copy too. A second call starts with an empty map and makes new vertices.
 */
#include "topops/ZIMTopDuplicateDomains.h"

#include <unordered_map>

#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"

namespace {

/// Copies cells into the new body, each vertex once however many edges share it, and reports each copy.
class DomainCopier {
 public:
  DomainCopier(ZIMBody* ioNewBody, ZIMQRXJournalList* ioJournal) : _NewBody(ioNewBody), _Journal(ioJournal) {}

  /// A new domain of the new body holding a copy of each cell of iDomain, in its orientation there.
  ZIMDomain* CopyDomain(const ZIMDomain& iDomain) {
    const int dimension = iDomain.GetDimension();
    ZIMDomain* copy = _NewBody->CreateDomain(dimension);
    for (int position = 1; position <= iDomain.GetNbCells(); ++position) {
      short orientation = 1;
      ZIMCell* cell = iDomain.GetCell(position, &orientation);
      ZIMCell* cellCopy = nullptr;
      // The dimension alone justifies the static casts; the caller lets no domain above the edge
      // dimension through.
      if (dimension == kVertexDimension) {
        cellCopy = CopyVertex(static_cast<ZIMVertex*>(cell));
      } else {
        cellCopy = CopyEdge(static_cast<ZIMEdge*>(cell));
      }
      copy->AddCell(cellCopy, orientation);
    }
    return copy;
  }

 private:
  ZIMVertex* CopyVertex(ZIMVertex* iVertex) {
    if (!iVertex) return nullptr;
    // The first lookup inserts a null slot, which the reference then fills, so later requests for
    // the vertex find the copy and neither copy nor report it again.
    ZIMVertex*& copy = _Vertices[iVertex];
    if (!copy) {
      copy = _NewBody->CopyVertex(iVertex);
      if (_Journal) _Journal->Report(ZIMQRXJournal::kModification, {iVertex}, {copy});
    }
    return copy;
  }

  /// The copy of the edge bounded by the copies of its vertices.
  ZIMEdge* CopyEdge(ZIMEdge* iEdge) {
    ZIMEdge* copy = _NewBody->CopyEdge(iEdge);
    for (ZIMVertex* vertex : {iEdge->GetStartVertex(), iEdge->GetEndVertex()}) {
      // Swapping in the copies from the map is what joins edges: two edges that meet at a vertex
      // in the source both get the same new vertex.
      if (vertex) copy->ReplaceVertex(vertex, CopyVertex(vertex));
    }
    if (_Journal) _Journal->Report(ZIMQRXJournal::kModification, {iEdge}, {copy});
    return copy;
  }

  ZIMBody* _NewBody;
  ZIMQRXJournalList* _Journal;
  std::unordered_map<const ZIMVertex*, ZIMVertex*> _Vertices;
};

}  // namespace

void ZIMCreateTopToolsDuplicateDomains(ZIMBody* iBody, int iDimension, ZIMLocation iLocation,
                                       ZIMListPtrZIMDomain& oDomains, const ZIMTopData& iData, ZIMBody* ioNewBody,
                                       bool iReverse) {
  ZIM_RETURN_IF_NULL(iBody && ioNewBody);
  DomainCopier copier(ioNewBody, iData.GetJournal());
  for (int index = 1; index <= iBody->GetNbDomains(); ++index) {
    ZIMDomain* domain = iBody->GetDomain(index);
    // A dimension above that of edges matches nothing, so such a call leaves the new body and
    // oDomains as they are.
    if (!domain || domain->GetDimension() != iDimension || iDimension > kEdgeDimension) continue;
    ZIMDomain* copy = copier.CopyDomain(*domain);
    // Only wires are reversed, and before they join the body; for vertex domains iReverse has no
    // effect.
    if (iReverse && iDimension == kEdgeDimension) static_cast<ZIMWire*>(copy)->Invert();
    ioNewBody->AddDomain(copy, iLocation);
    oDomains.Append(copy);
  }
}
