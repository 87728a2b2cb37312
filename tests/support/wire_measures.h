#pragma once

// What tests read of a wire result: the wire itself, its length, its end points.

#include <optional>

#include "math/ZIMMathPoint.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"

/// The body's first domain when it is a wire; null otherwise, or for a null body.
inline const ZIMWire* FirstWire(const ZIMBody* iBody) {
  return iBody && iBody->GetNbDomains() > 0 && iBody->GetDomain(1)->IsATypeOf(kWireType)
             ? static_cast<const ZIMWire*>(iBody->GetDomain(1))
             : nullptr;
}

/// The sum of the lengths of the wire's edges.
inline double WireLength(const ZIMWire* iWire) {
  double length = 0;
  for (int k = 1; k <= iWire->GetNbCells(); ++k) length += iWire->GetEdge(k)->GetLength();
  return length;
}

struct WireEnds {
  ZIMMathPoint start;
  ZIMMathPoint end;
};

/// The points of the wire's start and end vertices, in the wire's direction; none when either is missing.
inline std::optional<WireEnds> EndsOf(const ZIMWire* iWire) {
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  iWire->GetExtremities(start, end);
  if (!start || !end) return std::nullopt;
  return WireEnds{start->GetMathPoint(), end->GetMathPoint()};
}
