/*
 * Keeps computed results in records, with a type tag and a cell in the base class and the gaps and
 * points in the two subclasses. The tag is fixed at construction, so IsOfType can tell which
 * subclass stands behind a base pointer before it is cast. The cell is pointed to, not owned, and
 * has to outlive any use of GetCell.
 */
#pragma once

#include <utility>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "healing/model/healing_types.h"
#include "math/ZIMMathPoint.h"

/// What was computed for a cell, kept while the model is emptied and built again.
class ZIMInfoTopObject : public ZIMQRXVirtual {
 public:
  bool IsOfType(ZIMTopOpType iType) const { return _InfoType == iType; }
  ZIMCell* GetCell() const;

 protected:
  // Protected, so that a record is made through a subclass, which pairs the tag with the matching
  // cell class.
  ZIMInfoTopObject(ZIMTopOpType iType, ZIMCell* iCell);

 private:
  ZIMTopOpType _InfoType;
  ZIMCell* _Cell;
};

/// The four gaps of an edge, and the positions of its ends on its faces.
class ZIMInfoTopEdge final : public ZIMInfoTopObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMInfoTopEdge);

  struct Gaps {
    double gap = kUnsetGap;
    double tangent = kUnsetGap;
    double absoluteTangent = kUnsetGap;
    double evaluatedTangent = kUnsetGap;
  };

  explicit ZIMInfoTopEdge(ZIMEdge* iEdge);

  void SetGaps(const Gaps& iGaps) { _Gaps = iGaps; }
  const Gaps& GetGaps() const { return _Gaps; }

  void SetStartPoints(std::vector<ZIMMathPoint> iPoints) { _StartPoints = std::move(iPoints); }
  void SetEndPoints(std::vector<ZIMMathPoint> iPoints) { _EndPoints = std::move(iPoints); }
  /// The record forgets them.
  std::vector<ZIMMathPoint> TakeStartPoints() { return std::exchange(_StartPoints, {}); }
  // An empty vector is left in place, so a second take gives no points until new ones are set.
  std::vector<ZIMMathPoint> TakeEndPoints() { return std::exchange(_EndPoints, {}); }

 private:
  Gaps _Gaps;
  std::vector<ZIMMathPoint> _StartPoints;
  std::vector<ZIMMathPoint> _EndPoints;
};

// The gap of a vertex and a flag telling whether it was computed. Setting one does not touch the
// other, so a writer sets both.
class ZIMInfoTopVertex final : public ZIMInfoTopObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMInfoTopVertex);

  explicit ZIMInfoTopVertex(ZIMVertex* iVertex);

  void SetGap(double iGap) { _StoredGap = iGap; }
  double GetGap() const { return _StoredGap; }
  void SetGapIsComputed(bool iIsComputed) { _StoredGapIsComputed = iIsComputed; }
  bool GetGapIsComputed() const { return _StoredGapIsComputed; }

 private:
  double _StoredGap = kUnsetGap;
  bool _StoredGapIsComputed = false;
};
