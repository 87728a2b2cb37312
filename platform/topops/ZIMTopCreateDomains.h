#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "topology/ZIMTopOperator.h"

/// Groups cells, not copies of them, into connected shells, wires and vertex domains, which it adds to a body. Missing
/// orientations are made coherent with the first cell of each group. Wires are put in order and end at branch vertices.
/// Removing the domains leaves the cells. There is no result body.
class ZIMTopCreateDomains : public ZIMTopOperator {
 public:
  /// The run appends the new domains to oDomains.
  ZIMTopCreateDomains(ZIMBody* ioBody, const ZIMListPtrZIMCell& iCells, const ZIMRawCollint* iOrientations,
                      ZIMListPtrZIMDomain& oDomains, const ZIMTopData& iData);

  int RunOperator() override;

 private:
  void CreateShells(const ZIMListPtrZIMCell& iFaces);
  /// Adds to the shell, face after face, the faces still unplaced beyond their borders, oriented as the shell's faces.
  void GrowShell(ZIMShell* ioShell, std::unordered_set<const ZIMCell*>& ioUnplaced) const;
  void CreateWires(const ZIMListPtrZIMEdge& iEdges);
  void Publish(ZIMDomain* iDomain);
  short GetOrientation(const ZIMCell* iCell, short iDefault) const;

  ZIMBody* _Body;
  ZIMListPtrZIMCell _Cells;
  std::unordered_map<const ZIMCell*, short> _Orientations;
  ZIMListPtrZIMDomain& _Domains;
};

/// Null for a null body.
std::unique_ptr<ZIMTopCreateDomains> ZIMCreateTopCreateDomains(ZIMBody* ioBody, const ZIMListPtrZIMCell& iCells,
                                                               const ZIMRawCollint* iOrientations,
                                                               ZIMListPtrZIMDomain& oDomains, const ZIMTopData& iData);
