#pragma once

#include "relimitation/ribbons/ZIMRlmRibEdgesNamer.h"

/// The namer of a punch ribbon: its edges are named 1 and come, in the journal, from the skin support cell at the end
/// of the relimitation ribbon that the punch vertex belongs to and from the face that the punch ribbon runs on, in
/// place of the parents that the section gives. Edges of out-sections keep the base's naming.
class ZIMRlmRibEdgesNamerPunch : public ZIMRlmRibEdgesNamer {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmRibEdgesNamerPunch);

  /// Neither is owned.
  ZIMRlmRibEdgesNamerPunch(ZIMGeometry* iSkinBaseCell, ZIMGeometry* iPunchFace);
  ~ZIMRlmRibEdgesNamerPunch() override = default;

  /// The two geometries in the same order.
  std::unique_ptr<ZIMRlmRibEdgesNamer> Clone() const override;
  void ReportCreation(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents, ZIMGeometry* iCreated,
                      ZIMRlmRib* iRibbon, int iIndex) override;

 private:
  /// The skin base cell, then the face; the parents of every edge reported.
  ZIMListPtrZIMGeometry _PunchGeometries;
};
