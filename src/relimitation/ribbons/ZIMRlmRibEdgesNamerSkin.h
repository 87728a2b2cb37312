#pragma once

#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"

/// The namer of a skin when no other is set: every edge has the info number kCreatedEdgeInfo, whatever the ribbon, the
/// index and the value.
class ZIMRlmRibEdgesNamerSkin : public ZIMRlmRibEdgesNamer {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmRibEdgesNamerSkin);

  ZIMRlmRibEdgesNamerSkin() = default;
  ~ZIMRlmRibEdgesNamerSkin() override = default;

  std::unique_ptr<ZIMRlmRibEdgesNamer> Clone() const override;
  void ReportCreation(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents, ZIMGeometry* iCreated,
                      ZIMRlmRib* iRibbon, int iIndex) override;
};
