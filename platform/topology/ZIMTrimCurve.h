#pragma once

#include <vector>

#include "topology/topology_types.h"

/// The trace of one edge use in the (u, v) of its face, in the direction in which the loop travels it.
struct ZIMTrimCurve {
  const ZIMEdge* edge;
  short side;
  const ZIMPCurve* pcurve;
  double from;  ///< The p-curve's parameter where the travel begins; it may exceed `to`.
  double to;
};

/// The uses of a loop of the face, in order. Throws a ZIMError when one lacks a p-curve or a bound.
std::vector<ZIMTrimCurve> GetTrimCurves(const ZIMFace* iFace, const ZIMLoop* iLoop);
