#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/shape_edits.h"
#include "geoops/distance/pcurve_loop.h"
#include "math/ZIMBoxTree.h"
#include "math/ZIMFunctionRef.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPoint.h"
#include "topology/topology_types.h"

class ZIMTolerance;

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
    /// The p-curve's points at the low and the high value of the limits, as its evaluation gives them.
    std::array<ZIMMathPoint, 2> ends;

    /// That of the edge's bound on this side.
    const ZIMMathPoint& GetEndPoint(short iBound) const {
      return ends[(iBound == kSideStart) == (orientation > 0) ? 0 : 1];
    }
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
  /// Throws "TopOpIntBadTopology" where `Of` would for a face without a surface, or for a use of its loops that lacks
  /// a p-curve or a bound; nothing is traced or kept.
  static void CheckUses(const ZIMFace* iFace);
  /// The uses of a face that `AreUnjoinedUsesApart` looks at, at most.
  static constexpr std::size_t kMostUsesApart = 8;
  /// For a face of at most kMostUsesApart uses: whether no two of its uses whose edges share no vertex could have arcs
  /// whose boxes meet, in a border of the face, which their stretches widened by the largest gap tell. Throws where
  /// `Of` would for a face without a surface, or for a use that lacks a p-curve or a bound, and works out the boxes of
  /// the stretches that `Of` would; nothing is traced or kept, but for the face's limits, read from the stretches as
  /// `FindKeptLimits` would read them, which the face takes when it is told apart. False, for the border to tell, where
  /// a use's p-curve is not a p-line.
  static bool AreUnjoinedUsesApart(const ZIMFace* iFace);
  /// The same for a face that may have changed since its former border was made, at that moment: the loops that have
  /// not changed since are shared with the former border, the others worked out, but for the arcs that a long one takes
  /// from a former loop (see `AddLoop`). The former border may also be that of another face on the same side of the
  /// same surface, as one that an edit replaced: a loop that travels the same uses of edges that have not changed since
  /// is taken from it.
  ZIMFaceBorder(const ZIMFace* iFace, const ZIMFaceBorder& iFormer, const ZIMShapeMoment& iMoment);
  /// Whether the loops of the face may be taken from this border, as far as the face's surface and side go.
  bool IsOnSideOf(const ZIMFace* iFace) const;
  /// For the face that the border was made of, which has kept its stamp since, and something having been changed in
  /// place since the moment: whether the p-curves of its uses and the curves and bounds of its edges are as they were
  /// then, as `ZIMEdge::AreLinksUnchangedSince` tells. A loop traced from frozen objects alone is not asked.
  bool AreLinksUnchangedSince(const ZIMFace* iFace, const ZIMShapeMoment& iMoment) const;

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

  /// The (u, v) box of the stretches of the uses of the face's loops that are not inner ones, each as ZIMExactUVBox
  /// gives it (`ZIMFace::GetLimits`), read from the border that `Of` keeps for the face, when there is one that holds
  /// and the uses' p-curves give their exact boxes as they are (see `IsUVBoxExact`); otherwise nothing, and nothing is
  /// traced or worked out.
  static std::optional<ZIMSurLimits> FindKeptLimits(const ZIMFace* iFace);
  /// The same for a modifiable face that has a border kept, or whose border `Of` would take loops or arcs from the
  /// kept border of a face on the same side of the same surface, as one that an edit replaced: that border is made now,
  /// as `Of` makes and keeps it. Nothing, and nothing made, for any other face; nothing, and nothing thrown, where `Of`
  /// refuses the border.
  static std::optional<ZIMSurLimits> FindLimitsAlongFormer(const ZIMFace* iFace);

  /// All the arcs, loop after loop: a few, as a rule, which lie inside the list.
  using ArcList = ZIMInlineVector<const Arc*, 16>;
  ArcList GetArcs() const;
  /// The arcs that something in that box may touch: mostly one or two, which lie inside the list.
  using ArcsNear = ZIMInlineVector<const Arc*, 4>;
  ArcsNear GetArcsNear(const ZIMMathBox& iBox) const;
  /// Appends to ioWords the bits of what the border holds, for telling two borders alike by value: its side, its
  /// tolerances and whether it bounds an infinite face; loop by loop, each arc's side, limits, orientation, tolerance,
  /// box, ends, degeneracy, travel and (u, v) box; and the edge of each arc and the vertices at its bounds, numbered
  /// in the order in which they first come. The definitions of the surface and of the arcs' p-curves are the caller's
  /// to add, and so are the places of the vertices. Two borders of the same words, on surfaces and p-curves of the same
  /// definitions and with their vertices in the same places, answer every question alike, in the same order. False,
  /// with some words appended, when the border is not on iSurface, when an arc's p-curve is not, or when it has so many
  /// loops or arcs that a search reads them through lists or a tree made for them after some searches.
  bool AppendValues(const ZIMSurface* iSurface, std::vector<std::uint64_t>& ioWords) const;
  /// Whether iWords, from ioNext on, begin with the words that `AppendValues` would append; ioNext is moved past the
  /// words read, and the border is read no further than the first that differs, with nothing written. False where
  /// `AppendValues` is false.
  bool HasValues(const ZIMSurface* iSurface, std::span<const std::uint64_t> iWords, std::size_t& ioNext) const;
  /// A point within `apart` of the p-curve's point at some value, as a search or an intersection that found the value
  /// gives them.
  struct NearPoint {
    ZIMMathPoint point;
    double apart;
  };
  /// The place at iParam on the arc's p-curve: at the bound of the edge whose end is within the tolerance of the
  /// p-curve's point there, else along the edge. With iNear, that point is evaluated only when iNear does not tell it.
  static Contact MakeContact(const Arc& iArc, const ZIMCrvParam& iParam, const std::optional<NearPoint>& iNear = {});
  /// Told of each corner whose vertex's place FindContact reads: the arc, the bound of its edge there, and the place.
  using CornerRead = ZIMFunctionRef<void(const Arc&, short, const ZIMMathPoint&)>;
  /// Where the point touches the border; a vertex is preferred to an edge. The far side of a seam does not count.
  /// With iHeld, the place is that of a vertex standing there, near the point: a corner of the border is its place
  /// only when that vertex is also within the tolerance of the corner's vertex, whose place iOnCorner is told of.
  std::optional<Contact> FindContact(const ZIMSurParam& iParam, const ZIMMathPoint* iHeld = nullptr,
                                     const CornerRead* iOnCorner = nullptr) const;
  /// For a point that is not on the border: whether it is in the face.
  bool Encloses(const ZIMSurParam& iParam) const;

  /// The loops of a modifiable face's kept border, each as far as it still holds, without the border being checked
  /// whole or made anew: the place of a hole needs only its own loop.
  class KeptLoops {
   public:
    explicit KeptLoops(const ZIMFace* iFace);
    /// The point halfway along the first use of the face's loop at that place (from 1), in its direction of travel, as
    /// the use's p-curve gives it, when the loop and what its first use reads have not changed since the border held;
    /// otherwise nothing. It is worked out once for all the borders that share the loop. iLoop is the face's loop at
    /// that place, which a walk of the face's loops holds already.
    std::optional<ZIMSurParam> FindFirstMiddle(const ZIMLoop* iLoop, int iIndex) const;
    /// What `FindKeptTrace` gives of each use of the loop, for the uses that the border's trace of the same loop holds
    /// as they are now, found in their order without a search of the records; nothing for the others.
    void FindTraces(const ZIMLoop* iLoop, std::span<std::optional<UseTrace>> oTraces) const;

   private:
    const ZIMFace* _Face;
    std::shared_ptr<const ZIMFaceBorder> _Border;  ///< Null when the face has none that holds for its surface.
    ZIMShapeMoment _Moment;                        ///< When all its loops held.
    bool _MayBeChanged = false;                    ///< Something may have been changed in place since.
  };

 private:
  /// What a loop's arc was worked out from, besides the face's surface and side: the use and its edge then. The
  /// pointers only tell objects apart, with their tags, and are not followed.
  struct SourceUse {
    const ZIMEdge* edge;
    int edgeTag;
    std::uint64_t edgeStamp;
    const ZIMPCurve* pcurve;
    int pcurveTag;
    short side;
    /// The trace was made from frozen objects alone, as `Traced::isFrozen` tells of them all.
    bool isFrozen = false;

    /// That use and its edge now.
    static SourceUse Of(const ZIMCellUse& iUse);
    /// The same use of the same edge, with the same stamp.
    bool IsSameUse(const SourceUse& iOther) const {
      return edge == iOther.edge && side == iOther.side && pcurve == iOther.pcurve && edgeTag == iOther.edgeTag &&
             edgeStamp == iOther.edgeStamp && pcurveTag == iOther.pcurveTag;
    }
  };
  /// A loop has few uses as a rule, and what it gives of them lies in one block.
  template <class T>
  using ByUse = ZIMInlineVector<T, 4>;
  /// What the uses of a loop give, shared by the borders that take the loop over.
  struct Traced {
    /// Every use was traced from frozen objects: edge, curve, bounds, p-curves and surface, which no change in place
    /// reaches as far as the trace goes, as the records of the uses hold. It comes first, as what a border that takes
    /// the loop over reads of it.
    bool isFrozen = false;
    /// The edge of the first use had both its bounds, which a frozen edge keeps.
    bool isFirstBounded = false;
    ZIMSurLimits box;
    /// Halfway along the first use, once asked.
    mutable std::optional<ZIMSurParam> middle = std::nullopt;
    /// Empty when an arc may depend on the face itself: an edge that is the guest of a cutting.
    ByUse<SourceUse> uses;
    ByUse<ZIMLoopArc> path;
    ByUse<Arc> arcs;
    /// ZIMPCurve::GetUVBox of each use's stretch, which `box` holds.
    ByUse<ZIMSurLimits> uvBoxes;
    /// Holds the boxes of all its arcs, once asked.
    mutable std::optional<ZIMMathBox> arcBox = std::nullopt;
  };
  struct Loop {
    std::shared_ptr<const Traced> traced;
    /// The loop that it was made from, with the loop's stamp then.
    const ZIMLoop* source = nullptr;
    int sourceTag = 0;
    std::uint64_t sourceStamp = 0;
    /// That of the trace, read here without following it: a face of hundreds of holes asks it of each.
    bool isFrozen = false;
  };
  /// The border that a new one takes loops from, as it is searched.
  struct FormerLoops {
    const ZIMFaceBorder& border;
    const ZIMShapeMoment& moment;
    bool mayBeChanged;     ///< Something may have been changed in place since the moment.
    std::size_t next = 0;  ///< After the loop taken last.
    int nbSearches = 0;    ///< Of loops that were not in their places.
    std::unordered_multimap<const ZIMEdge*, std::size_t> byFirstEdge = {};
  };

  /// Picks the constructor that takes the face's surface, side and tolerances and leaves the loops to the caller.
  struct WithoutLoops {};
  /// Throws "TopOpIntBadTopology" when the face has no surface.
  ZIMFaceBorder(const ZIMFace* iFace, WithoutLoops);
  /// With a former border of the face's surface and side, a long loop takes the arcs of the uses that have not changed
  /// since, and whose neighbours have not, from the former loop that holds them.
  void AddLoop(const ZIMFace* iFace, const ZIMLoop* iLoop, FormerLoops* ioFormer = nullptr);
  /// Where each use of a long loop lies in a former loop, as far as it is the same use of the same edge then and now.
  struct FormerUse {
    const Traced* traced = nullptr;
    std::size_t index = 0;
  };
  using FormerUses = ZIMInlineVector<FormerUse, 8>;
  static void FindFormerUses(const ZIMLoop* iLoop, const ByUse<SourceUse>& iUses, const FormerLoops& iFormer,
                             std::span<FormerUse> oFound);
  /// Whether uses of a former loop may be borrowed one by one: it has many.
  static bool IsLong(const Loop& iKept);
  /// Where the same use of the same edge lies in the first long loop of the former border that holds it; none when
  /// none does.
  static FormerUse FindUseInLongLoops(const std::vector<Loop>& iFormer, const SourceUse& iUse);
  /// The uses of a long loop whose arcs are taken as they were: those that lie in a former loop beside the same
  /// neighbours, which the tolerance of an arc reads. Empty when none may be taken.
  static FormerUses FindTakenArcs(const ZIMLoop* iLoop, const ByUse<SourceUse>& iUses, const FormerLoops& iFormer);
  /// The source of each use of the loop, in oUses, and the count of the uses that may have a record of their own: with
  /// any, oUses is left empty.
  static std::size_t ListSourceUses(const ZIMFace* iFace, const ZIMLoop* iLoop, ByUse<SourceUse>& oUses);
  /// Appends the arc of each use of the loop to ioTraced: as it is in the former loop, for the uses that iIsTaken
  /// tells and iTaken holds, else made from the use's trace in iTraces and its neighbours'. Marks each recorded use
  /// frozen as its arc is; returns whether all are.
  template <class IsTaken, class Traces>
  static bool PushArcs(const ZIMLoop* iLoop, const FormerUses& iTaken, const IsTaken& iIsTaken, const Traces& iTraces,
                       const ZIMTolerance& iTolerances, Traced& ioTraced);
  /// Appends the path, the box and the arc of a use, in their lists side by side: the arc that iMakeArc() returns, made
  /// in its place.
  template <class MakeArc>
  static void PushArc(Traced& ioTraced, const ZIMLoopArc& iPath, const ZIMSurLimits& iUVBox, const MakeArc& iMakeArc);
  /// Whether the p-curves of the loop's uses and the links of its edges are as they were at the moment.
  static bool AreLinksUnchangedSince(const ZIMLoop* iLoop, const ZIMShapeMoment& iMoment);
  /// Shares that loop of the former border, if it holds one made from the loop as it is now, or one made from the same
  /// uses of the same edges as they are now.
  bool ShareLoop(const ZIMFace* iFace, const ZIMLoop* iLoop, FormerLoops& ioFormer);
  const Loop* FindFormerLoop(const ZIMFace* iFace, const ZIMLoop* iLoop, FormerLoops& ioFormer) const;
  /// The former loop was made from the loop as it is now.
  static bool IsMadeFrom(const Loop& iKept, const ZIMLoop* iLoop);
  /// The former loop holds the same uses of edges that have kept their stamps, in the same order.
  static bool HasSameUses(const Loop& iKept, const ZIMLoop* iLoop);
  /// A former loop out of its place, carried over from another face or made anew along the same edges, that has the
  /// same uses as the loop: looked for one by one in the first searches, then through the former loops' first edges.
  static const Loop* FindMovedLoop(const ZIMLoop* iLoop, FormerLoops& ioFormer);

  int _FaceTag;

  const ZIMSurface* _Surface;
  short _Orientation;
  double _Resolution;
  double _MaxGap;
  bool _IsInfinite;
  std::vector<Loop> _Loops;
  /// The box of each loop's arcs side by side, with the count of all the arcs, made at the first search of a border of
  /// many loops: a search passes by the loops whose boxes it misses.
  void ListLoops() const;
  mutable std::vector<ZIMMathBox> _LoopBoxes;
  mutable std::size_t _NbArcs = 0;
  /// Hands each arc that something in that box may touch to iVisit, in their order, until it answers false.
  template <class Visit>
  void VisitArcsNear(const ZIMMathBox& iBox, Visit&& iVisit) const;
  /// The arcs and their boxes side by side, made for the tree of a long border, as the loops' arcs lie apart.
  void ListArcs() const;
  mutable std::vector<const Arc*> _ArcList;
  mutable std::vector<ZIMMathBox> _ArcBoxes;
  mutable bool _AreArcsListed = false;
  // The tree of the arcs' boxes, made for a long border that is searched many times.
  mutable int _NbSearches = 0;
  mutable std::optional<ZIMBoxTree> _ArcTree;
  /// Hands the words of `AppendValues` to iPut, part by part, until it answers false; false then, or where
  /// `AppendValues` is false past its first test, which is the caller's.
  template <class Put>
  bool PutValues(Put& iPut) const;
};
