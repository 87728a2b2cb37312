#pragma once

#include "topology/topology_types.h"

/// The boundary of a domain or of a set of cells: the edges used exactly once by its faces, or the vertices used
/// exactly once by its edges. Connected edges give none when they are closed, and two when they are one open chain.
class BoundingOfDomain {
 public:
  explicit BoundingOfDomain(const ZIMDomain* iDomain = nullptr) : _Domain(iDomain) {}

  void Run();
  void Run(const ZIMListPtrZIMCell& iCells);

  int GetNumberOfCells() const { return _Border.Size(); }
  void GetCells(ZIMListPtrZIMCell& oCells) const { oCells.Append(_Border); }

 private:
  const ZIMDomain* _Domain;
  ZIMListPtrZIMCell _Border;
};

/// Appends the cells of that dimension on the domain's boundary.
void ZIMTopDomainBoundingCells(const ZIMBody* iBody, ZIMListPtrZIMCell& oCells, int iDimension,
                               const ZIMDomain* iDomain);
