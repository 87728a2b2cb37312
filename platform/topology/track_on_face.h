#pragma once

#include <memory>
#include <optional>

#include "geometry/ZIMCrvParam.h"
#include "math/ZIMMathBox.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/topology_types.h"

class ZIMTopologicalOperator;

/// An edge's track on a face, set against the face's border: its p-curve there, the box of its stretch and the arcs of
/// the border that this box may touch. The quick test that the edge lies inside the face reads these, and so does the
/// classification that follows when it does not; a placing kept for a track of the same needs neither.
struct ZIMTrackOnFace {
  ZIMPCurve* pcurve = nullptr;
  short orientation = 1;  ///< +1 when the p-curve runs with the edge.
  ZIMCrvParam low, high;  ///< The edge's stretch of the p-curve.
  std::shared_ptr<const ZIMFaceBorder> border;

  /// Nothing when the edge has no p-curve on the face. Throws as ZIMFaceBorder::Of does.
  static std::optional<ZIMTrackOnFace> Of(const ZIMEdge* iEdge, const ZIMFace* iFace);
  /// The box of the stretch, and the arcs of the border that it may touch, worked out when first asked; they stay valid
  /// as long as the track.
  const ZIMMathBox& GetBox() const;
  const ZIMFaceBorder::ArcsNear& GetArcsNear() const;
  /// A quick, sure test that the edge is inside the face and clear of its border. False is always correct.
  bool IsInside() const;

 private:
  mutable std::optional<ZIMMathBox> _Box;
  mutable std::optional<ZIMFaceBorder::ArcsNear> _ArcsNear;
};

/// ZIMTopologicalOperator::SplitEdge of an edge by a face, its track on the face being already set against the border.
ZIMEdgePieces SplitEdgeOnFace(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge, ZIMFace* iFace,
                              const ZIMTrackOnFace& iTrack, ZIMPieceSides* oSides = nullptr);
