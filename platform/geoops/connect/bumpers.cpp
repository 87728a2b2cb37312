/*
 * Finds the normal and the inward direction of a face beside an edge, carrying the edge parameter
 * over to the pcurve first.
 */
#include "geoops/connect/bumpers.h"

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"

std::optional<ZIMBumperFrame> EvalBumper(const ZIMConnectEdge& iEdge, int iBumper, double iParam) {
  const auto& [pcurve, orientation, side] = iEdge.bumpers[iBumper];
  if (!pcurve) return std::nullopt;
  const ZIMSurParam place = pcurve->EvalSurParam(iEdge.curve->GetEquivalentValue(iParam, iEdge.curve, pcurve));
  const std::optional<ZIMMathDirection> natural = pcurve->GetSurface()->EvalNormal(place);
  if (!natural) return std::nullopt;
  // Oriented before the cross product, so that the orientation turns inward round as well.
  const ZIMMathVector normal = orientation * natural->AsVector();
  return ZIMBumperFrame{normal, side * Cross(normal, iEdge.curve->EvalAt(iParam, 1).first).Normalized()};
}
