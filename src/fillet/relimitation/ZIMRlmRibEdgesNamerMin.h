#pragma once

#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"

/// The namer of a support ribbon started at a ribbon end: an edge is named after the rank of its section counted from
/// where the support ribbon started, the first section counting 2; the number is negated when that happened at the
/// start end of the fillet skin ribbon. Edges of out-sections keep the base's info number.
class ZIMRlmRibEdgesNamerMin : public ZIMRlmRibEdgesNamer {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmRibEdgesNamerMin);

  /// iDirection is the direction (-1 or +1) of the relimitation ribbon end from which the support ribbon started,
  /// iEndSide the end of the skin ribbon where that happened: 1 its start, 2 its end, 0 neither.
  ZIMRlmRibEdgesNamerMin(int iDirection, int iEndSide) : _EndSide(iEndSide), _Direction(iDirection) {}
  ~ZIMRlmRibEdgesNamerMin() override = default;

  std::unique_ptr<ZIMRlmRibEdgesNamer> Clone() const override;
  /// (iIndex - the ribbon's effective end index towards -direction) x direction + 2, negated for skin end 1.
  void ReportCreation(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents, ZIMGeometry* iCreated,
                      ZIMRlmRib* iRibbon, int iIndex) override;

 private:
  int _EndSide;
  int _Direction;
};
