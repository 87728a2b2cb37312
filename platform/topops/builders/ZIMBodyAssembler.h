#pragma once

#include <deque>
#include <vector>

#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathPlane.h"
#include "topology/topology_types.h"
#include "topops/builders/planar_curves.h"

/// Puts a body together from vertices, edges and faces whose geometry is known exactly. Each edge gets its curve at the
/// end, from the p-curves that its faces gave it. Unless Finish is reached, all that was made goes with the assembler.
class ZIMBodyAssembler {
 public:
  /// The side in its shell of a face whose normal points out of the matter, as those of the built solids do.
  static constexpr short kOutwardSide = -1;

  struct Edge {
    ZIMEdge* cell;
    ZIMVertex* start;
    ZIMVertex* end;
    ZIMStroke stroke;
    std::vector<ZIMCurve*> curves;       ///< Each runs with the edge, and has the stroke's parameter.
    ZIMEdgeCurve* readyCurve = nullptr;  ///< Takes their place, from its low limit to its high one.
  };
  struct Use {
    Edge* edge;
    short side;
    ZIMPCurve* pcurve = nullptr;  ///< Found by AddLoop when the face is planar and the edge is its stroke.
  };
  /// In travel order.
  using Loop = std::vector<Use>;

  /// Throws for a null factory.
  explicit ZIMBodyAssembler(ZIMGeoFactory* iFactory);

  ZIMGeoFactory* GetFactory() const { return _Factory; }
  ZIMBody* GetBody() const { return _Body; }
  const std::vector<ZIMFace*>& GetFaces() const { return _Faces; }

  ZIMVertex* AddVertex();
  Edge* AddEdge(ZIMVertex* iStart, ZIMVertex* iEnd, const ZIMStroke& iStroke);
  ZIMFace* AddFace(ZIMSurface* iSurface, short iOrientation, const Loop& iOuterLoop);
  ZIMFace* AddPlanarFace(const ZIMMathPlane& iPlane, const Loop& iOuterLoop);
  /// The face may also be one that the body got otherwise.
  void AddLoop(ZIMFace* ioFace, const Loop& iLoop, ZIMLocation iLocation);

  /// A use along a straight line of (u, v), given from the edge's start to its end.
  Use StraightUse(Edge* iEdge, short iSide, ZIMSurface* iSurface, const ZIMSurParam& iStart, const ZIMSurParam& iEnd);
  /// The loop along edges that follow one another, travelled their way for side +1 and backwards for -1.
  static Loop Along(const std::vector<Edge*>& iEdges, short iSide);
  static Loop Reversed(Loop iLoop);

  /// Puts the faces added so far in the shell.
  void FillShell(ZIMShell* ioShell, short iSide) const;
  /// Gives the body a lump bounded by the faces added so far.
  void MakeSolid();
  /// Gives the edges their curves and freezes the body. It may then still be checked, and refused by a throw.
  ZIMBody* Complete();
  /// Completes the body if need be, and hands it over.
  ZIMBody* Finish();

 private:
  ZIMGeoFactory* _Factory;
  ZIMCreationScope _Scope;
  ZIMBody* _Body;
  std::deque<Edge> _Edges;
  std::vector<ZIMFace*> _Faces;
};
