#pragma once

#include <memory>
#include <optional>

#include "geoops/ZIMSkillValue.h"
#include "math/ZIMMathPoint.h"
#include "topology/ZIMTopOperator.h"

class ZIMPoint;

/// The minimum distance between two bodies, over all their cells: vertices, edges and faces, borders included.
///
/// Between a point and a face, or an edge and a face, the nearest point of the face is searched on its surface within
/// its border; two faces are compared through the edges and vertices of each against the other. Within the bodies'
/// cells the minimum is global.
class ZIMDistanceMinBodyBody : public ZIMTopOperator {
 public:
  ZIMDistanceMinBodyBody(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody1, ZIMBody* iBody2);

  /// Nothing farther is looked at; none by default.
  void SetDistanceMax(double iDistance) { _DistanceMax = iDistance; }
  /// 1 asks for the points to be kept for GetPoints; they are kept in any mode.
  void SetPointComputationMode(int iMode) { _PointMode = iMode; }
  int RunOperator() override;

  /// Negative when nothing is within the maximum distance, or a body is empty or missing.
  double GetDistance() const { return _Nearest ? _Nearest->distance : -1.0; }
  /// New points of the factory, the caller's, at the nearest places of body 1 and body 2; a point on an edge is a
  /// point on its curve at its parameter. Null when there is no distance.
  void GetPoints(ZIMPoint*& oPoint1, ZIMPoint*& oPoint2) const;
  /// The cells that carry the nearest places; null when there is no distance.
  void GetSupportCells(ZIMCell*& oCell1, ZIMCell*& oCell2) const;

  /// Where a body comes nearest to the other: the cell, the point and, on an edge, the parameter on its curve.
  struct Place {
    ZIMCell* cell = nullptr;
    ZIMMathPoint point;
    std::optional<double> param;
  };
  struct Nearest {
    double distance = 0;
    Place place1;
    Place place2;
  };

 private:
  ZIMBody* _Body1;
  ZIMBody* _Body2;
  std::optional<double> _DistanceMax;
  int _PointMode = 0;
  std::optional<Nearest> _Nearest;
};

/// The operator on the two bodies, run when the skill asks for it.
std::unique_ptr<ZIMDistanceMinBodyBody> ZIMCreateDistanceMinTopo(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                 ZIMBody* iBody1, ZIMBody* iBody2,
                                                                 ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
