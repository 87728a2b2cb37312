#pragma once

#include "base/ZIMList.h"
#include "topology/topology_types.h"

ZIM_DECLARE_LIST(ZIMTopOpVertex);
ZIM_DECLARE_LIST(ZIMTopOpEdge);
ZIM_DECLARE_LIST(ZIMTopOpFace);
ZIM_DECLARE_LIST(ZIMTopOpLoopCorner);
ZIM_DECLARE_LIST(ZIMTopOpSmoothSector);
ZIM_DECLARE_LIST(ZIMTopHealEdge);

class ZIMGeoFactory;
class ZIMSmartBodyDuplicator;
class ZIMSoftwareConfiguration;
class ZIMTopData;
class ZIMTopHealContainer;
class ZIMTopHealContext;
class ZIMTopHealFace;
class ZIMTopHealLoopCorner;
class ZIMTopHealSmoothSector;
class ZIMTopHealVertex;
class ZIMTopMHealEdge;
class ZIMTopMHealVertex;
class ZIMTopOpContainer;
class ZIMTopOpObject;

/// What an object of the model stands for.
enum class ZIMTopOpType { kNone = 0, kVertex = 1, kEdge = 2, kFace = 3, kLoopCorner = 4, kSmoothSector = 5 };

/// The family of classes that an object belongs to.
enum class ZIMTopOpKind { kModel = 0, kHeal = 1, kNonManifold = 2 };

/// The part that a vertex or an edge plays in a healing.
enum ZIMTopHealCellType : int {
  ZIMTopHealScar = 0,    ///< Its gap is to be closed.
  ZIMTopHealFree = 1,    ///< It may change so that the scars can close.
  ZIMTopHealFrozen = 2,  ///< It keeps its geometry.
  ZIMTopHealNtrl = 3,    ///< In the model, but in no list.
  ZIMTopHealBorder = 4,  ///< Vertices only: an end of a scar edge, when only given edges are healed.
};

// Values that mean "not computed".
inline constexpr double kUnsetGap = -1;
inline constexpr double kUnsetEdgeGap = -100;
inline constexpr double kUnsetMeasure = -99;
/// The cursor of a walk that was never reset.
inline constexpr int kUnsetCursor = -10;
