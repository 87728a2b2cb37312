#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/shape_edits.h"
#include "geoops/distance/pcurve_loop.h"
#include "math/ZIMBoxTree.h"
#include "math/ZIMMathBox.h"
#include "topology/topology_types.h"

/// The border of a face as p-curves with boxes, for placing points and curves against it. It is a snapshot.
class ZIMFaceBorder {
 public:
  /// One edge use.
  struct Arc {
    ZIMEdge* edge;
    short side;
    const ZIMPCurve* pcurve;
    ZIMCrvLimits limits;  ///< On the p-curve.
    short orientation;    ///< +1 when the p-curve runs with the edge.
    double tolerance;     ///< The resolution, or the gap along the edge or at its ends where that is larger.
    ZIMMathBox box;       ///< Holds all that is within the tolerance.
    bool isDegenerate;    ///< It has no length in space.
  };

  /// A place on the border.
  struct Contact {
    const Arc* arc;
    ZIMCrvParam param;  ///< On the arc's p-curve.
    short end;          ///< The bound of the edge that is within the tolerance, or 0.

    /// The vertex of that bound, or null.
    ZIMVertex* GetVertex() const;
    ZIMCrvParam GetParamOnEdge() const;
  };

  /// That of a frozen face is remembered; so is that of a modifiable face, as long as neither the face nor anything
  /// that it stands on changes (see `ZIMCell::GetShapeStamp`). Throws "TopOpIntBadTopology" when an edge lacks a
  /// p-curve or a bound.
  static std::shared_ptr<const ZIMFaceBorder> Of(const ZIMFace* iFace);
  explicit ZIMFaceBorder(const ZIMFace* iFace);
  /// The same for a face that may have changed since its former border was made, at that moment: the loops that have
  /// not changed since are copied from the former border, the others worked out.
  ZIMFaceBorder(const ZIMFace* iFace, const ZIMFaceBorder& iFormer, const ZIMShapeMoment& iMoment);

  /// What a border takes from one use of an edge by a loop of the face: the p-curve, its values where the loop's
  /// travel begins and ends (the first may exceed the second), and ZIMPCurve::GetUVBox of that stretch.
  struct UseTrace {
    const ZIMPCurve* pcurve;
    double from;
    double to;
    ZIMSurLimits uvBox;
  };
  /// That of the use, as kept from an earlier border, when nothing that it was worked out from has changed since;
  /// otherwise nothing, and nothing is worked out or kept.
  static std::optional<UseTrace> FindKeptTrace(const ZIMFace* iFace, const ZIMCellUse& iUse);

  /// The arcs that something in that box may touch.
  std::vector<const Arc*> GetArcsNear(const ZIMMathBox& iBox) const;
  static Contact MakeContact(const Arc& iArc, const ZIMCrvParam& iParam);
  /// Where the point touches the border; a vertex is preferred to an edge. The far side of a seam does not count.
  /// With iHeld, the place is that of a vertex standing there, near the point: a corner of the border is its place
  /// only when that vertex is also within the tolerance of the corner's vertex.
  std::optional<Contact> FindContact(const ZIMSurParam& iParam, const ZIMMathPoint* iHeld = nullptr) const;
  /// For a point that is not on the border: whether it is in the face.
  bool Encloses(const ZIMSurParam& iParam) const;

 private:
  struct Loop {
    std::vector<ZIMLoopArc> path;
    ZIMSurLimits box;
    /// The loop that it was made from, with the loop's stamp then, and where its arcs begin.
    const ZIMLoop* source = nullptr;
    int sourceTag = 0;
    std::uint64_t sourceStamp = 0;
    std::size_t firstArc = 0;
  };

  void AddLoop(const ZIMFace* iFace, const ZIMLoop* iLoop);
  /// Copies that loop of the former border, if it holds one made from the loop as it is now.
  bool CopyLoop(const ZIMFace* iFace, const ZIMLoop* iLoop, const ZIMFaceBorder& iFormer,
                const ZIMShapeMoment& iMoment);

  const ZIMSurface* _Surface;
  short _Orientation;
  double _Resolution;
  double _MaxGap;
  bool _IsInfinite;
  std::vector<Arc> _Arcs;
  std::vector<Loop> _Loops;
  // The tree of the arcs' boxes, made for a long border that is searched many times.
  mutable int _NbSearches = 0;
  mutable std::optional<ZIMBoxTree> _ArcTree;
};
