#pragma once

#include "topology/topology_types.h"

/// Where a corner touches one input curve: the curve body, the body of the tangency point, and the cells of the
/// curve that carry it (iCount cells from cell iEdgeIndex on, numbered from 1, in domain iDomain of the curve, from
/// 1). It owns no body.
class ZIMOpeSupport {
 public:
  ZIMOpeSupport() = default;
  ZIMOpeSupport(ZIMBody* iCurve, ZIMBody* iTangency, int iEdgeIndex, int iDomain = 1, int iCount = 1)
      : _Curve(iCurve), _Tangency(iTangency), _EdgeIndex(iEdgeIndex), _Domain(iDomain), _Count(iCount) {}

  ZIMBody* GetCurve() const { return _Curve; }
  ZIMBody* GetTangency() const { return _Tangency; }
  int GetEdgeIndex() const { return _EdgeIndex; }
  int GetDomain() const { return _Domain; }
  int GetCount() const { return _Count; }

 private:
  ZIMBody* _Curve = nullptr;
  ZIMBody* _Tangency = nullptr;
  int _EdgeIndex = 0;
  int _Domain = 1;
  int _Count = 1;
};
