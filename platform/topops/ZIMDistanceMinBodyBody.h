#pragma once

#include <memory>
#include <optional>

#include "geoops/ZIMSkillValue.h"
#include "math/ZIMMathPoint.h"
#include "topology/ZIMTopOperator.h"

/// The minimum distance between two bodies, over all their cells: vertices, edges and faces, borders included.
///
/// Between a point and a face, or an edge and a face, the nearest point of the face is searched on its surface within
/// its border; two faces are compared through the edges and vertices of each against the other. Within the bodies'
/// cells the minimum is global.
class ZIMDistanceMinBodyBody : public ZIMTopOperator {
 public:
  ZIMDistanceMinBodyBody(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody1, ZIMBody* iBody2);

  int RunOperator() override;

  /// Negative when a body is empty or missing.
  double GetDistance() const { return _Nearest ? _Nearest->distance : -1.0; }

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
  std::optional<Nearest> _Nearest;
};

/// The operator on the two bodies, run when the skill asks for it.
std::unique_ptr<ZIMDistanceMinBodyBody> ZIMCreateDistanceMinTopo(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                 ZIMBody* iBody1, ZIMBody* iBody2,
                                                                 ZIMSkillValue iSkill = ZIMSkillValue::kRunAtCreation);
