#pragma once

#include <memory>

#include "base/ZIMQRXVirtual.h"
#include "ribbon/model/ribbon_types.h"

class ZIMCellIterator;
class ZIMRlmMacroTool;
class ZIMTolerance;

/// Walks the border of a face along one loop, from a vertex or an edge of it, and stops at the vertices where a
/// relimitation leaving the face would have to be extrapolated. StopOnVertex decides; a derived walk adds its own test
/// before the base one.
///
/// It changes no topology; the free-border rule records border vertices in the macro tool.
class ZIMVertexOnFaceIterator : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMVertexOnFaceIterator);

  /// What makes a vertex stop the walk, beyond the inner edges that meet there.
  struct StopSwitches {
    /// A vertex with two inner edges or more stops, unless one is sharp.
    bool innerEdgesSmooth = false;
    /// A vertex without inner edge never stops.
    bool noStopWithoutInnerEdge = false;
    /// With one inner edge, a concave corner, and a convex one, do not stop.
    bool concaveCorner = false;
    bool convexCorner = false;
    /// A stop stands only before a smooth border edge between two faces of the shell.
    bool onlyBeforeSmoothEdge = false;
  };

  /// Values of the status of GetNextVertex.
  static constexpr int kStatusWalkEnded = 0;
  static constexpr int kStatusOnWay = 1;
  static constexpr int kStatusContactPassed = -1;
  static constexpr int kStatusContactReached = 2;
  /// The vertex is on a free border that the macro tool completes.
  static constexpr int kStatusFreeBorder = 17;

  /// The walk starts at a vertex of the loop, or at an edge of the face (the loop is then that edge's), and goes with
  /// the loop's order for direction +1. iStartParam, which may be null, is where it starts on the contact edge. A bad
  /// direction, a start cell that is no vertex or edge, a vertex without loop or an ambiguous start raise
  /// kCodeImpossibleState. The macro tool may be null.
  ZIMVertexOnFaceIterator(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell, ZIMCell* iStartCell,
                          const ZIMCrvParam* iStartParam, bool iCheckParam, ZIMFace* iFace, ZIMLoop* iLoop, int iDir,
                          const StopSwitches& iSwitches, ZIMRlmMacroTool* iMacroTool);
  ZIMVertexOnFaceIterator(const ZIMVertexOnFaceIterator&) = delete;
  ZIMVertexOnFaceIterator& operator=(const ZIMVertexOnFaceIterator&) = delete;
  ~ZIMVertexOnFaceIterator() override;

  /// The next vertex at which the walk stops; null once round the loop, or when the stop test aborts. The contact cell
  /// and its parameter, either may be null, tell where a ribbon touches the border: oStatus then becomes
  /// kStatusContactPassed once the walk has passed it, kStatusContactReached when the vertex is the contact cell,
  /// kStatusWalkEnded at the end of the walk. oStopStatus, when given, gets the stop test's status at the vertex found:
  /// 0, or kStatusFreeBorder.
  ZIMVertex* GetNextVertex(ZIMCell* iContactCell, const ZIMCrvParam* iContactParam, bool iUseParam, int* oStatus,
                           int* oStopStatus = nullptr);
  /// The border edge by which the last vertex was reached.
  ZIMEdge* GetNextEdge() const { return _PreviousEdge; }

 protected:
  /// Whether the walk stops at the vertex, reached by iBefore and left by iAfter. oAbort ends the walk.
  virtual bool StopOnVertex(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter, ZIMCell* iContactCell,
                            const ZIMCrvParam* iContactParam, bool* oAbort, int* oStatus);

  // The steps of StopOnVertex.
  /// The edges that meet at a vertex between two other faces of the shell, as far as the switches ask for them.
  struct InnerEdges {
    ZIMListPtrZIMEdge edges;
    /// None of them is sharp, when the switches ask for that.
    bool isSmooth = false;
    /// There is none, when the switches ask for that.
    bool hasNone = false;
    /// An edge there bounds one face of the shell only.
    bool isOnFreeBorder = false;
  };
  InnerEdges FindInnerEdges(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter) const;
  /// On a free border, only the edges between the faces round the vertex count.
  void KeepEdgesOfSurroundingFaces(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter,
                                   ZIMListPtrZIMEdge& ioEdges) const;
  /// The stop that the inner edges and, with one of them, the corner of the face decide.
  bool StopsByCorner(ZIMVertex* iVertex, ZIMEdge* iBefore, ZIMEdge* iAfter, const InnerEdges& iInner) const;
  /// Whether the border edge that leaves the vertex is a smooth edge between two faces of the shell.
  bool LeavesBySmoothEdge(ZIMEdge* iAfter) const;
  /// Where the macro tool searches its extrapolation vertex on the border edges it lists: whether the vertex ends one.
  bool EndsListedBorderEdge(ZIMVertex* iVertex) const;
  /// A free border that the macro tool completes ends the walk: the vertex is one of its border vertices, or becomes
  /// one when an edge of the shell round it bounds one face only.
  bool EndsOnCompletedFreeBorder(ZIMVertex* iVertex, int* oStatus);

  /// The sharp edge of a fillet chain that ends at the vertex, seen as the single inner edge of a flat corner.
  bool IsEndOfFilletChain(ZIMVertex* iVertex, ZIMEdge* iInner, ZIMEdge* iBefore, ZIMEdge* iAfter) const;
  /// Whether the faces beyond the two border edges are distinct covered faces, met as sharply as across the inner edge.
  bool CrossesCoveredFaces(ZIMEdge* iBefore, ZIMEdge* iAfter, ZIMEdge* iInner) const;
  /// The edge of the face's border that follows the edge walked in that direction, round the face; a border that
  /// breaks off throws kCodeImpossibleState.
  ZIMEdge* FollowingOnBorder(ZIMEdge* iEdge, int iSide) const;
  /// The walk stands at the vertex, on the current edge after the previous one; all null when it is abandoned.
  void StandAt(ZIMEdge* iPrevious, ZIMEdge* iCurrent, ZIMVertex* iVertex);
  /// Where a step along iEdge, from iVertex to iNext, leaves the contact cell: the walk has passed the contact. On the
  /// first step, from a level on, only when the contact lies ahead of the start along the edge (its parameter, when
  /// iUseParam asks), or when the walk started at a vertex that is not the contact.
  bool PassesContact(ZIMEdge* iEdge, ZIMVertex* iVertex, ZIMVertex* iNext, bool iIsFirstStep, ZIMCell* iContactCell,
                     const ZIMCrvParam* iContactParam, bool iUseParam, const ZIMTolerance& iTolerance) const;

  ZIMSoftwareConfiguration* _Config;
  ZIMBody* _Body;
  ZIMShell* _Shell;
  ZIMCell* _StartCell;
  const ZIMCrvParam* _StartParam;
  bool _CheckParam;
  ZIMFace* _Face;
  ZIMLoop* _Loop;
  int _Dir;
  StopSwitches _Switches;
  ZIMVertex* _StartVertex = nullptr;
  ZIMEdge* _StartEdge = nullptr;
  ZIMVertex* _CurrentVertex = nullptr;
  ZIMEdge* _CurrentEdge = nullptr;
  ZIMEdge* _PreviousEdge = nullptr;
  std::unique_ptr<ZIMCellIterator> _BorderIterator;
  ZIMRlmMacroTool* _MacroTool;
};
