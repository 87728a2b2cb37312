/*
 * Turns profile sides into strokes and strokes into p-curves on a plane, with parameters from 0 to
 * the stroke's length.
 */
#include "topops/builders/planar_curves.h"

#include <cmath>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"

ZIMStroke ZIMStroke::Segment(const ZIMMathPoint& iStart, const ZIMMathPoint& iEnd) {
  return {iStart, iEnd, std::nullopt, iStart.DistanceTo(iEnd)};
}

ZIMStroke ZIMStroke::AtLevel(const ZIMProfileSide& iSide, double iZ) {
  // The middle point tells which way round the arc goes, which its ends alone do not.
  return {::AtLevel(iSide.start, iZ), ::AtLevel(iSide.end, iZ),
          iSide.IsArc() ? std::optional(::AtLevel(iSide.GetMiddle(), iZ)) : std::nullopt, iSide.GetLength()};
}

ZIMPCurve* CreatePlanarCurve(ZIMPlane* iPlane, const ZIMStroke& iStroke) {
  ZIMGeoFactory* factory = iPlane->GetFactory();
  const ZIMSurParam start = iPlane->Project(iStroke.start);
  const ZIMSurParam end = iPlane->Project(iStroke.end);
  const ZIMCrvLimits limits(0.0, iStroke.length);
  if (!iStroke.middle) return factory->CreatePLine(start, end, iPlane, limits);

  // Worked out anew from projected points, because a plane that looks down reverses the turning
  // sense.
  const ZIMProfileSide arc =
      ZIMProfileSide::Arc(start.AsPoint(), iPlane->Project(*iStroke.middle).AsPoint(), end.AsPoint());
  // Keeps the angles passed on increasing: from π/2 with sweep -π/2, they are -π/2 and 0.
  const short sense = arc.sweep > 0 ? 1 : -1;
  return factory->CreatePCircle(arc.radius, ZIMSurParam(arc.center.GetX(), arc.center.GetY()), sense * arc.startAngle,
                                sense * arc.GetEndAngle(), iPlane, limits, sense);
}
