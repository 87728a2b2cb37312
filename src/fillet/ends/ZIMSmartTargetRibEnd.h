#pragma once

#include <array>
#include <memory>

#include "fillet/ends/ZIMSmartRibEnd.h"

class ZIMEdgeRibbon;
class ZIMPlanarRibMaker;

/// A ribbon-end strategy that smooths the tracks of each side towards a target: a vertex, the cell it lies on, the
/// face the smooth track must reach and, optionally, a direction. Snapping, flat ending, joint and chord length derive
/// from it. A side is smoothed only once its target is set (SetTargetFlag). Sides count from 0 here: side 0 is the
/// first rolling support, side 1 the second.
///
/// It refers to its targets and to the edge ribbon, and owns none of them; a target vertex added to the edge body stays
/// attached to it. What it knows of each side is one Target record.
class ZIMSmartTargetRibEnd : public ZIMSmartRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartTargetRibEnd);

  /// The base on the ribbon and direction; no targets, no direction given.
  ZIMSmartTargetRibEnd(ZIMBlendRib* iRib, int iDirection);
  /// Clears the targets.
  ~ZIMSmartTargetRibEnd() override;

  /// iSide is the base's, 1 or 2, whose target is that of side iSide - 1. False unless that target is set; then its
  /// vertex, cell, face and direction (if given), and the edges of the edge ribbon's chain as forbidden cells.
  bool GetSmoothingTarget(int iSide, ZIMVertex*& oVertex, ZIMCell*& oCell, ZIMFace*& oFace,
                          std::optional<ZIMMathDirection>& oDirection, ZIMListPtrZIMCell& ioForbidden) override;

  // ---- Targets, by side from 0 -------------------------------------------------------------------------------------

  void SetTargetDirection(int iSide, const ZIMMathDirection& iDirection);
  /// With iAddToBody the vertex joins the edge body. It is then handed to the factory's removal, which spares a vertex
  /// that a body uses.
  void SetTargetVertex(int iSide, ZIMVertex* iVertex, bool iAddToBody);
  void SetTargetCell(int iSide, ZIMCell* iCell);
  void SetTargetFace(int iSide, ZIMFace* iFace);
  /// Whether the side has a target and is smoothed.
  void SetTargetFlag(int iSide, bool iIsSet);
  bool IsTargetSet(int iSide) const;
  /// The fillet's input chain of edges, whose edges the smooth tracks may not use.
  void SetEdgeRibbon(ZIMEdgeRibbon* iEdgeRibbon) { _EdgeRibbon = iEdgeRibbon; }
  /// The track edges of the ribbon on iSupport become entries; the side's target is the end vertex at iEndDirection of
  /// the ribbon's end section there, with its track and support cell. Answers the number of entries; 0 without ribbon.
  int CollectTrackTarget(ZIMTopRib* iRib, int iSupport, int iSide, int iEndDirection);
  /// Takes the targets of the other end of a closed chain, its directions reversed, and its entries (or its edge
  /// order); neither builds a relimitation section. 0; 1 without the other.
  int TakeOverOtherEnd(ZIMSmartTargetRibEnd* iOther);

 protected:
  // ---- Steps shared by the strategies that lay planar ribbons ------------------------------------------------------

  /// The macro tool's positions of the two rolling supports, side 0's first.
  std::array<int, 2> GetRollingPositions() const;
  /// Whether this end of the ribbon lies where its edge chain ends, rather than where it starts.
  bool IsAtChainEnd() const;
  /// A maker of a planar relimitation ribbon, owned by the caller, on the support domain at iPosition of the creation
  /// body, which is also its ending body: the plane of normal iPlaneNormal cuts the first rolling support, and the
  /// ribbon runs towards iSide.
  std::unique_ptr<ZIMPlanarRibMaker> MakePlanarRibMaker(int iPosition, const ZIMMathVector& iPlaneNormal,
                                                        int iSide) const;

  struct Target {
    ZIMMathDirection direction;
    bool hasDirection = false;
    ZIMVertex* vertex = nullptr;
    ZIMCell* cell = nullptr;
    ZIMFace* face = nullptr;
    bool isSet = false;
  };

  ZIMEdgeRibbon* _EdgeRibbon = nullptr;
  std::array<Target, 2> _Targets{};
};
