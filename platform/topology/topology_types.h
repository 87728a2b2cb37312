#pragma once

// Forward declarations, lists and codes that the whole topology layer shares.

#include <cstdint>

#include "base/ZIMInlineVector.h"
#include "base/ZIMList.h"

ZIM_DECLARE_LIST(ZIMBody);
ZIM_DECLARE_LIST(ZIMCell);
ZIM_DECLARE_LIST(ZIMDomain);
ZIM_DECLARE_LIST(ZIMEdge);
ZIM_DECLARE_LIST(ZIMFace);
ZIM_DECLARE_LIST(ZIMLoop);
ZIM_DECLARE_LIST(ZIMShell);
ZIM_DECLARE_LIST(ZIMVertex);
ZIM_DECLARE_LIST(ZIMWire);

class ZIMLump;
class ZIMVertexInVolume;
class ZIMVolume;

class ZIMCrvLimits;
class ZIMCrvParam;
class ZIMCurve;
class ZIMEdgeCurve;
class ZIMGeoFactory;
class ZIMGeometry;
class ZIMMacroPoint;
class ZIMPCurve;
class ZIMPointOnEdgeCurve;
class ZIMQRXJournalList;
class ZIMSoftwareConfiguration;
class ZIMSurface;
class ZIMSurLimits;
class ZIMSurParam;

/// Where a domain stands in the cell or the body that holds it.
enum class ZIMLocation { kInner = -1, kOuter = 1, kFull = 3, kNoLocation = 10 };

/// False for a number that is none of these.
constexpr bool IsALocation(ZIMLocation iLocation) {
  using enum ZIMLocation;
  return iLocation == kInner || iLocation == kOuter || iLocation == kFull || iLocation == kNoLocation;
}

/// Whether the domain is a loop of its cell: its outer loop or a hole.
constexpr bool IsOuterOrInner(ZIMLocation iLocation) {
  return iLocation == ZIMLocation::kOuter || iLocation == ZIMLocation::kInner;
}

enum class ZIMBodyFreezeMode : std::int32_t { kFreezeOff = 0, kFreezeOn = 1 };

/// The side of a vertex on an edge.
inline constexpr short kSideStart = 1;
inline constexpr short kSideEnd = -1;
/// The side of an edge on a face: the face lies on its left, or on its right, about the face normal.
inline constexpr short kSideLeft = 1;
inline constexpr short kSideRight = -1;
/// As an answer: no side, or both. As an argument: the first side that fits.
inline constexpr short kSideUnknown = 2;

inline constexpr int kVertexDimension = 0;
inline constexpr int kEdgeDimension = 1;
inline constexpr int kFaceDimension = 2;
inline constexpr int kVolumeDimension = 3;

/// The pieces of a split edge, in its direction, and the side of each: an edge is split into a few as a rule, which
/// these lists hold inside them.
using ZIMEdgePieces = ZIMInlineVector<ZIMEdge*, 4>;
using ZIMPieceSides = ZIMInlineVector<short, 4>;

/// The same cells as a list of their own class, which they must all be of.
template <class T>
ZIMList<T*> CellsAs(const ZIMListPtrZIMCell& iCells) {
  ZIMList<T*> cells;
  cells.Reserve(iCells.Size());
  for (ZIMCell* cell : iCells) cells.Append(static_cast<T*>(cell));
  return cells;
}

/// One place of a cell in a domain. The domain owns it; the cell lists it for as long as the domain is live.
struct ZIMCellUse {
  ZIMCell* cell = nullptr;
  ZIMDomain* domain = nullptr;
  /// In a loop, the edge's p-curve for this use, or null to take the one that its curve has on the face's surface.
  ZIMPCurve* pcurve = nullptr;
  /// The position in the domain, from 1.
  int position = 0;
  /// The side of a face in a shell or of an edge in a loop; the direction of an edge in a wire.
  short orientation = 1;
};
