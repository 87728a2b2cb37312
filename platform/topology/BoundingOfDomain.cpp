/*
 * Finds the boundary of a domain, or of cells given directly, through ZIMBody::GetBorderCells, and
 * holds it until the next run.
 */
#include "topology/BoundingOfDomain.h"

#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMDomain.h"

void BoundingOfDomain::Run() {
  ZIMListPtrZIMCell cells;
  if (_Domain) _Domain->GetAllCells(_Domain->GetDimension(), cells);
  Run(cells);
}

void BoundingOfDomain::Run(const ZIMListPtrZIMCell& iCells) {
  // GetBorderCells appends, so the border of an earlier run must go first.
  _Border.RemoveAll();
  ZIMBody::GetBorderCells(iCells, _Border);
}

void ZIMTopDomainBoundingCells(const ZIMBody*, ZIMListPtrZIMCell& oCells, int iDimension, const ZIMDomain* iDomain) {
  BoundingOfDomain bounding(iDomain);
  bounding.Run();
  ZIMListPtrZIMCell border, cells;
  bounding.GetCells(border);
  for (const ZIMCell* cell : border) {
    ZIMListPtrZIMCell parts;
    cell->GetAllCells(iDimension, parts);
    cells.Append(parts);
  }
  oCells.AppendMissing(cells);
}
