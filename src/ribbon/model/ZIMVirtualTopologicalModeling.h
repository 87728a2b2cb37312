#pragma once

#include "base/ZIMQRXVirtual.h"
#include "topology/topology_types.h"

/// Lets a family build faces of its skin while its ribbons are still growing. The base builds none.
class ZIMVirtualTopologicalModeling : public ZIMQRXVirtual {
 public:
  ZIMVirtualTopologicalModeling(ZIMBody* iBody, ZIMQRXJournalList* iJournal) : _Body(iBody), _Journal(iJournal) {}

  virtual bool IsUnTwistActive() { return false; }
  virtual int CreateFaces(ZIMFace* /*iFace*/, ZIMEdge* /*iEdge*/, ZIMVertex* /*iVertex*/) { return 0; }

 protected:
  ZIMBody* _Body;
  ZIMQRXJournalList* _Journal;
};
