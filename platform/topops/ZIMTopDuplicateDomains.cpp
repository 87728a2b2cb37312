#include "topops/ZIMTopDuplicateDomains.h"

#include <unordered_map>

#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"

void ZIMCreateTopToolsDuplicateDomains(ZIMBody* iBody, int iDimension, ZIMLocation iLocation,
                                       ZIMListPtrZIMDomain& oDomains, const ZIMTopData& iData, ZIMBody* ioNewBody,
                                       bool iReverse) {
  ZIM_RETURN_IF_NULL(iBody && ioNewBody);
  ZIMQRXJournalList* journal = iData.GetJournal();
  std::unordered_map<const ZIMVertex*, ZIMVertex*> vertices;
  const auto copyVertex = [&](ZIMVertex* iVertex) -> ZIMVertex* {
    if (!iVertex) return nullptr;
    ZIMVertex*& copy = vertices[iVertex];
    if (!copy) {
      copy = ioNewBody->CopyVertex(iVertex);
      if (journal) journal->Report(ZIMQRXJournal::kModification, {iVertex}, {copy});
    }
    return copy;
  };
  for (int d = 1; d <= iBody->GetNbDomains(); ++d) {
    ZIMDomain* domain = iBody->GetDomain(d);
    if (!domain || domain->GetDimension() != iDimension || iDimension > 1) continue;
    ZIMDomain* copy = ioNewBody->CreateDomain(iDimension);
    for (int k = 1; k <= domain->GetNbCells(); ++k) {
      short orientation = 1;
      ZIMCell* cell = domain->GetCell(k, &orientation);
      if (iDimension == 0) {
        copy->AddCell(copyVertex(static_cast<ZIMVertex*>(cell)), orientation);
        continue;
      }
      const auto* edge = static_cast<const ZIMEdge*>(cell);
      ZIMEdge* edgeCopy = ioNewBody->CopyEdge(edge);
      for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
        if (vertex) edgeCopy->ReplaceVertex(vertex, copyVertex(vertex));
      }
      if (journal) journal->Report(ZIMQRXJournal::kModification, {cell}, {edgeCopy});
      copy->AddCell(edgeCopy, orientation);
    }
    if (iReverse && iDimension == 1) static_cast<ZIMWire*>(copy)->Invert();
    ioNewBody->AddDomain(copy, iLocation);
    oDomains.Append(copy);
  }
}
