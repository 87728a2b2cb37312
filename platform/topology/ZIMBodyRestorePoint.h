#pragma once

#include <cstddef>
#include <vector>

#include "geometry/shape_edits.h"
#include "topology/topology_types.h"

class ZIMBody;
class ZIMCell;
class ZIMDomain;
class ZIMGeometry;
class ZIMQRXJournalList;
class ZIMVertex;

/// The state of a body when it is made, put back on request: for an operator that works in place in the body that it
/// is given, so that a failed run leaves the body as it was.
///
/// It keeps the number of entries of the journal given, the body's top-level domains, in order and with their
/// locations, and the uses (cell, orientation, p-curve) of every modifiable domain that the body reaches through
/// domains and modifiable cells. It keeps nothing of a frozen object, which no run can change. The cost of making it
/// follows the modifiable part of the body: with a shell copied over frozen faces, as the drivers make their working
/// bodies, one pass over the shell's faces.
///
/// The modifiable cells themselves are not put back: their geometry, orientation and bounding domains, and the vertices
/// of an edge, which a run edits when it cuts or sews a cell of the body's own in place, are only checked. It holds
/// plain pointers and must not outlive a collection of the factory.
class ZIMBodyRestorePoint {
 public:
  /// The journal, when one is given, is the one that the run reports to.
  explicit ZIMBodyRestorePoint(ZIMBody* iBody, ZIMQRXJournalList* ioJournal = nullptr);
  ZIMBodyRestorePoint(const ZIMBodyRestorePoint&) = delete;
  ZIMBodyRestorePoint& operator=(const ZIMBodyRestorePoint&) = delete;

  /// Puts back the body's domains and the uses of the domains kept, reviving what they held, withdraws from the
  /// journal what was reported since (`ZIMQRXJournalList::DropEntriesFrom`), then removes every implicit object made
  /// since that nothing uses or references (`ZIMTopologicalOperator::CleanUnusedSince`). Returns false, and changes
  /// nothing, when a modifiable cell kept has since been given another geometry, orientation, bounding domains or, for
  /// an edge, vertices, or its geometry was reshaped in place. It may be called more than once.
  bool Restore();

 private:
  struct HeldDomain {
    ZIMDomain* domain;
    ZIMLocation location;
  };
  struct KeptDomain {
    ZIMDomain* domain;
    std::vector<ZIMCellUse> uses;
  };
  struct KeptCell {
    ZIMCell* cell;
    ZIMGeometry* geometry;
    short orientation;
    std::vector<ZIMDomain*> boundingDomains;
    /// Of an edge, start then end.
    std::vector<ZIMVertex*> vertices;
  };

  bool AreCellsUnchanged() const;

  ZIMBody* _Body;
  ZIMQRXJournalList* _Journal;
  std::size_t _NbJournalEntries;
  int _LastTag;
  ZIMShapeMoment _Moment;
  std::vector<HeldDomain> _BodyDomains;
  std::vector<KeptDomain> _Domains;
  std::vector<KeptCell> _Cells;
};
