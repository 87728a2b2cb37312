// Whether an edge runs along an isoparametric line of a face.

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/cell_geometry.h"

namespace {

constexpr int kNotIsoparametric = 0;
constexpr int kConstantU = 1;
constexpr int kConstantV = 2;

}  // namespace

int CheckVtxIsopar(const ZIMEdge* iEdge, const ZIMFace* iFace) {
  if (!iEdge || !iFace) return kNotIsoparametric;
  // The stretch of the p-curve between the positions of the edge's two vertices on it, whatever the p-curve's kind.
  ZIMCrvParam start;
  ZIMCrvParam end;
  const ZIMPCurve* pcurve = iEdge->GetPCurve(iFace, kSideUnknown, nullptr, &start, &end);
  if (!pcurve) return kNotIsoparametric;
  const ZIMSurLimits box = ZIMExactUVBox(pcurve, ZIMCrvLimits(start, end));
  if (box.IsEmpty()) return kNotIsoparametric;
  const double tolerance = ZIMGetTolerance(pcurve->GetFactory()).GetParameterTolerance();
  if (box.GetSizeU() <= tolerance) return kConstantU;
  if (box.GetSizeV() <= tolerance) return kConstantV;
  return kNotIsoparametric;
}
