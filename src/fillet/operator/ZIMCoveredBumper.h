#pragma once

#include "base/ZIMQRXVirtual.h"
#include "topology/topology_types.h"

/// A kept edge that a fillet may roll over, with the faces from which the search for an initial section reached it.
///
/// An edge-fillet initialisation records one per kept edge met while its levels of faces grow, and answers from them
/// whether a support cell is covered. The bumper refers to the edge and the faces; it owns only its list.
class ZIMCoveredBumper {
 public:
  ZIM_POOLED_ALLOCATION(ZIMCoveredBumper);

  /// Copies the faces. A null edge or face list is reported, and leaves the bumper without edge and faces.
  ZIMCoveredBumper(ZIMEdge* iEdge, const ZIMListPtrZIMFace* iFaces);
  ZIMCoveredBumper(const ZIMCoveredBumper&) = default;
  ZIMCoveredBumper& operator=(const ZIMCoveredBumper&) = default;
  /// Forgets the edge and empties the list.
  virtual ~ZIMCoveredBumper();

  /// Null for a bumper made without edge.
  ZIMEdge* GetEdge() const { return _Edge; }
  /// The faces of the level from which the edge was reached.
  const ZIMListPtrZIMFace& GetFaces() const { return _Faces; }

 private:
  ZIMEdge* _Edge = nullptr;
  ZIMListPtrZIMFace _Faces;
};

ZIM_DECLARE_LIST(ZIMCoveredBumper);
