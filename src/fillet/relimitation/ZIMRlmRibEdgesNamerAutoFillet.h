#pragma once

#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"

/// The namer of every relimitation ribbon of a fillet whose parameters ask for support journal information: an edge
/// is named after the scar of the fillet ribbon end that made it, 100 + the ribbon's scar number, and an edge of an
/// out-section 200 + the value given.
class ZIMRlmRibEdgesNamerAutoFillet : public ZIMRlmRibEdgesNamer {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmRibEdgesNamerAutoFillet);

  static constexpr int kScarInfoBase = 100;
  static constexpr int kOutNupletInfoBase = 200;

  ZIMRlmRibEdgesNamerAutoFillet() = default;
  ~ZIMRlmRibEdgesNamerAutoFillet() override = default;

  std::unique_ptr<ZIMRlmRibEdgesNamer> Clone() const override;
  /// A null journal or ribbon is reported, and nothing is reported to the journal.
  void ReportCreation(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents, ZIMGeometry* iCreated,
                      ZIMRlmRib* iRibbon, int iIndex) override;
  void ReportCreationForOutNuplet(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents, ZIMGeometry* iCreated,
                                  int iValue) override;
};
