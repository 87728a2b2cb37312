#pragma once

#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

class ZIMRlmBlend;

/// The vertex blends of one fillet run: one corner per vertex blend of the blend operator, each filled with a face
/// bounded by tracks built between setback contacts, and the faces added at last to the fillet skin shell.
///
/// The fillet relimitation makes it once its relimitation ribbons exist, is its master and deletes it with itself. It
/// owns its corners, intersected ribbons and contacts; not the relimitation, the bodies, the shells or the journal.
class ZIMBlendSmoothIntersect : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendSmoothIntersect);

  /// Stores the inputs; the relimitation becomes its master.
  ZIMBlendSmoothIntersect(ZIMRlmBlend* iRelimitation, ZIMBody* iCreationBody, ZIMQRXJournalList* iJournal,
                          ZIMShell* iBlendShell);
  ZIMBlendSmoothIntersect(const ZIMBlendSmoothIntersect&) = delete;
  ZIMBlendSmoothIntersect& operator=(const ZIMBlendSmoothIntersect&) = delete;
  /// Clean.
  ~ZIMBlendSmoothIntersect() override;

  /// One corner per vertex blend of the operator, in its order; true.
  bool CreateCorners();
  /// Computes every corner; 0.
  int Run();
  /// Moves the vertex-blend faces into the blend shell; 0.
  int AddFacesIntoShell();
  /// Withdraws the cuttings that the corners laid.
  void CleanCuttings();
  /// Deletes the corners, the contacts and the intersected ribbons, and forgets every input; true.
  bool Clean();
};
