#pragma once

#include <array>
#include <vector>

#include "math/ZIMMathPoint.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/face_meetings.h"

/// Turns the stretches that two shells have in common into edges, each recorded in both shells with its ends. Edges
/// that follow one another share their vertex, and a stretch that is given twice, from the faces on either side of an
/// edge, is made once. Neither shell is changed.
class ZIMScarMaker {
 public:
  /// A shell, or the part of it that counts.
  struct Operand {
    ZIMShell* shell;
    ZIMListPtrZIMFace faces;
  };

  /// The body creates the cells. Points within the tolerance are one.
  ZIMScarMaker(const ZIMTopologicalOperator& iOperator, ZIMBody* iBody, const Operand& iFirst, const Operand& iSecond,
               double iTolerance);

  /// Adds the curves in which faces of the two shells cross.
  void AddCrossings();
  /// Adds the stretches where edges of one operand, 0 or 1, rest on the other.
  void AddEdgesOf(int iOperand, bool iExistingGeometryOnly = false);

  /// The edges, chained.
  std::vector<ZIMScar> GetScars() const;
  const ZIMListPtrZIMEdge& GetEdges() const { return _Edges; }

 private:
  void Add(const ZIMStretchInFace& iStretch, const std::array<ZIMFace*, 2>& iFaces);
  bool BridgesLooseEnds(const ZIMStretchInFace& iStretch) const;
  bool PassesThrough(const ZIMEdge* iEdge, const ZIMMathPoint& iPoint) const;
  ZIMVertex* FindVertexAt(const ZIMMathPoint& iPoint) const;
  ZIMVertex* GetVertexAt(const ZIMMathPoint& iPoint);
  bool IsKnown(const ZIMVertex* iStart, const ZIMVertex* iEnd, const ZIMMathPoint& iMiddle) const;
  ZIMEdgePieces Record(ZIMEdge* iEdge, ZIMFace* iFace, ZIMShell* iShell);
  void SplitAtGuestCrossings(ZIMFace* iFace, ZIMEdgePieces& ioPieces, ZIMPieceSides& ioSides);
  void SplitPiece(ZIMFace* iFace, ZIMEdge* iPiece, short iSide, const ZIMListPtrZIMCell& iGuests,
                  ZIMEdgePieces& ioPieces, ZIMPieceSides& ioSides);

  ZIMTopologicalOperator _Operator;
  std::array<Operand, 2> _Operands;
  double _Tolerance;
  std::vector<std::pair<ZIMMathPoint, ZIMVertex*>> _Vertices;
  ZIMListPtrZIMEdge _Edges;
};
