#pragma once

#include "base/ZIMQRXVirtual.h"
#include "ribbon/model/ZIMTopRibPropagator.h"
#include "topology/topology_types.h"

class ZIMTopRib;

/// Repairs the end of a ribbon where the face under one rolling support has run out. The border of that face is
/// prolonged, the ribbon is cut where its track meets the prolongation, and the cell beyond becomes a candidate of the
/// section there, from which ordinary propagation goes on. A section is tried only once.
class ZIMTopRibCompletionPropagator : public ZIMTopRibPropagator {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibCompletionPropagator);

  ZIMTopRibCompletionPropagator(ZIMTopRib* iRibbon, int iDir, ZIMSoftwareConfiguration* iConfig);

  /// Faces that the prolongation must avoid. The list is copied; null changes nothing.
  void SetForbiddenFacesForExtrRib(const ZIMListPtrZIMFace* iFaces);

  /// True when a section was completed.
  bool Run() override;

  /// The index of the completed section; 0 when nothing was completed.
  int GetCompletedNuplet() const { return _CompletedNuplet; }
  /// The support that ran out; 0 when no attempt was made.
  int GetCompletedSupport() const { return _CompletedSupport; }

 private:
  ZIMListPtrZIMFace _ForbiddenFaces;
  int _CompletedNuplet = 0;
  int _CompletedSupport = 0;
  ZIMCell* _CandidateCell = nullptr;
};
