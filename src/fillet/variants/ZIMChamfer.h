#pragma once

#include "fillet/operator/ZIMFilletEdge.h"

class ZIMChamferRibbon;

/// The initialisation of a chamfer: an edge-fillet initialisation whose macro tool lays a straight band between the
/// two faces of each edge. The fillet operator owns it once appended.
///
/// Only what the fillet operator needs is declared here; the rest comes with the chamfer.
class ZIMChamfer : public ZIMFilletEdge {
 public:
  ZIM_POOLED_ALLOCATION(ZIMChamfer);

  ZIMChamfer(ZIMChamferRibbon* iRibbon, ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal);

  bool Init() override;
};
