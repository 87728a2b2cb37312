#pragma once

#include <memory>

#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

class ZIMRlmRib;

/// Names, in the journal, the edges that a relimitation ribbon creates along its tracks. The ribbon owns its namer and
/// clones it with itself; the fillet relimitation derives namers with info numbers of its own.
class ZIMRlmRibEdgesNamer : public ZIMTopRibObject {
 public:
  /// The info number of the edges that the plain namers report.
  static constexpr int kCreatedEdgeInfo = 1;

  ZIMRlmRibEdgesNamer() = default;
  ~ZIMRlmRibEdgesNamer() override = default;

  virtual std::unique_ptr<ZIMRlmRibEdgesNamer> Clone() const = 0;
  /// Reports the creation of a track edge of section iIndex of the ribbon from its parents. The journal owns what it is
  /// given.
  virtual void ReportCreation(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents, ZIMGeometry* iCreated,
                              ZIMRlmRib* iRibbon, int iIndex) = 0;
  /// The creation with info number kCreatedEdgeInfo; nothing without journal. The value is not used.
  virtual void ReportCreationForOutNuplet(ZIMQRXJournalList* iJournal, ZIMListPtrZIMGeometry& iParents,
                                          ZIMGeometry* iCreated, int iValue);
};
