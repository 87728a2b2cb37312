// The edges that cut the tracks on a face without being on its border.

#include <algorithm>
#include <utility>

#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

// Returns an empty list when there is no parting element, so callers can add its size or search it
// without testing for one.
ZIMListPtrZIMEdge PartingEdgesOn(ZIMParting* iParting, ZIMFace* iFace) {
  ZIMListPtrZIMEdge edges;
  if (iParting) iParting->GetCuttingEdges(iFace, edges);
  return edges;
}

}  // namespace

// Null covers both a missing table and a face without an entry. The result points into the table,
// so do not keep it across a call that adds a face or replaces the table.
const std::vector<ZIMSplittingEdge>* ZIMTopRibMacroTool::GetExplicitCuttingEdges(const ZIMFace* iFace) const {
  if (!_SplittingEdges) return nullptr;
  const auto entry = std::ranges::find(*_SplittingEdges, iFace, &ZIMSplitFace::face);
  return entry == _SplittingEdges->end() ? nullptr : &entry->edges;
}

void ZIMTopRibMacroTool::AddSplittingEdge(ZIMFace* iFace, ZIMEdge* iEdge, short iSide, bool iFlag) {
  if (!_SplittingEdges) _SplittingEdges = std::make_unique<ZIMSplittingEdges>();
  auto entry = std::ranges::find(*_SplittingEdges, iFace, &ZIMSplitFace::face);
  if (entry == _SplittingEdges->end()) entry = _SplittingEdges->insert(entry, ZIMSplitFace{iFace, {}});
  // An edge is held once per face. Adding it again changes nothing: the side and flag given first
  // stay.
  if (std::ranges::find(entry->edges, iEdge, &ZIMSplittingEdge::edge) == entry->edges.end())
    entry->edges.push_back({iEdge, iSide, iFlag});
}

// Counts the face's own edges and then those of the parting element, the same order in which
// GetCuttingEdge numbers them.
int ZIMTopRibMacroTool::GetNbCuttingEdges(ZIMFace* iFace) const {
  const auto* own = GetExplicitCuttingEdges(iFace);
  return (own ? static_cast<int>(own->size()) : 0) + PartingEdgesOn(_Parting, iFace).Size();
}

// Ranks start at 1 and run through the own edges first. With 2 own edges, rank 3 is the first edge
// of the parting element. Those edges, and ranks out of range, report the default side and flag of
// ZIMSplittingEdge.
ZIMEdge* ZIMTopRibMacroTool::GetCuttingEdge(ZIMFace* iFace, int iEdge, short* oSide, bool* oFlag) const {
  const auto* own = GetExplicitCuttingEdges(iFace);
  const int nbOwn = own ? static_cast<int>(own->size()) : 0;
  ZIMSplittingEdge found;
  if (iEdge > nbOwn) {
    const ZIMListPtrZIMEdge others = PartingEdgesOn(_Parting, iFace);
    if (iEdge - nbOwn <= others.Size()) found.edge = others[iEdge - nbOwn];
  } else if (iEdge >= 1) {
    found = (*own)[iEdge - 1];
  }
  if (oSide) *oSide = found.side;
  if (oFlag) *oFlag = found.flag;
  return found.edge;
}

// Once a face has an entry of its own, that entry alone decides and the parting element is not
// asked. oSide is written only when the answer is true.
bool ZIMTopRibMacroTool::IsACuttingEdge(ZIMFace* iFace, ZIMEdge* iEdge, short& oSide) const {
  if (const auto* own = GetExplicitCuttingEdges(iFace)) {
    const auto found = std::ranges::find(*own, iEdge, &ZIMSplittingEdge::edge);
    if (found == own->end()) return false;
    oSide = found->side;
    return true;
  }
  if (!PartingEdgesOn(_Parting, iFace).Contains(iEdge)) return false;
  oSide = kSideUnknown;
  return true;
}

bool ZIMTopRibMacroTool::IsTouchingParting(ZIMVertex* iVertex, ZIMFace* iFace) {
  if (!iVertex || !iFace) ThrowInternalError(kCodeImpossibleState);
  if (!_Parting) return false;
  ZIMListPtrZIMCell cells;
  TopologicalBasic::GetBnddCells(iVertex, GetCreationBody(), cells);
  return std::ranges::any_of(cells, [&](ZIMCell* iCell) {
    short side = 0;
    // An unknown side is how IsACuttingEdge reports an edge that comes from the parting element,
    // so a known side rules the edge out here.
    return IsACuttingEdge(iFace, ZIMCast<ZIMEdge>(iCell), side) && side == kSideUnknown;
  });
}

// Without iCopy the table changes hands and ioEdges is left null. With it, the contents are copied
// into the table already held and the caller keeps its own.
void ZIMTopRibMacroTool::SetSplittingEdge(bool iCopy, std::unique_ptr<ZIMSplittingEdges>& ioEdges) {
  if (!iCopy)
    _SplittingEdges = std::move(ioEdges);
  else if (_SplittingEdges && ioEdges)
    *_SplittingEdges = *ioEdges;
  else
    CleanSplittingEdge();
}

void ZIMTopRibMacroTool::CleanSplittingEdge() {
  if (_SplittingEdges) _SplittingEdges->clear();
}
