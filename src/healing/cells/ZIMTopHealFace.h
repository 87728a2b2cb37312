#pragma once

#include "healing/model/ZIMTopOpFace.h"

/// A face of the healing model, which may be given another surface.
class ZIMTopHealFace final : public ZIMTopOpFace {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopHealFace);

  ZIMTopHealFace(ZIMFace* iFace, ZIMTopHealContainer* iContainer);
  /// Null, which is reported, for anything else.
  static ZIMTopHealFace* Cast(ZIMTopOpObject* iObject);

  /// Replaces the list by the edges of its loops that are too thin to heal. The edges must be ordered. A second call
  /// does nothing.
  void FreezeIfFlattened(ZIMListPtrZIMTopHealEdge& oEdges);

  /// Its surface is given, or is one of the context's flexible surfaces.
  bool IsFlexible() const { return _IsFlexible; }
  /// Accepted once.
  void SetGivenSurface(ZIMSurface* iSurface);
  bool HasGivenSurface() const override { return _OldSurf != nullptr; }

  // Result, in calling order

  /// With a given surface, marks the input cell for duplication.
  void TouchWithGivenSurface();
  void UpdateFromDuplicator(ZIMSmartBodyDuplicator* iDuplicator);
  void SwitchToGivenSurface();
  ZIMFace* GetHFace() const;

 private:
  ZIMFace* _HFace = nullptr;
  ZIMSurface* _OldSurf = nullptr;
  bool _FlatAnalysisDone = false;
  bool _IsFlexible = false;
};
