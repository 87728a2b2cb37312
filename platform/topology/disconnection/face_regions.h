#pragma once

// The regions into which guest edges divide a face, traced in (u, v). Nothing is intersected and nothing is changed:
// the guests meet each other and the border in common vertices only.

#include <cstdint>
#include <limits>
#include <memory_resource>
#include <span>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMSurLimits.h"
#include "geoops/distance/pcurve_loop.h"
#include "math/ZIMFunctionRef.h"
#include "topology/ZIMDomain.h"

// The lists of a division and of a loop's reading take their room from the memory that their maker is given: a
// disconnection gives memory that lasts as long as its divisions and drops it all at once.

/// A loop to be, with its region on the left about the face normal.
struct ZIMTracedLoop {
  /// A loop of the face that no guest touches, or null.
  ZIMLoop* intact = nullptr;
  /// Otherwise, the edges in travel order.
  std::pmr::vector<ZIMOrientedCell> uses;
  /// A long loop of the face that they run along but for a stretch, which a face that gives its loops edits in place:
  /// its first and last uses are the first and last of them, with the same p-curves, and the uses between those are
  /// replaced by the others.
  ZIMLoop* edited = nullptr;
  std::uint32_t nbFirstKept = 0;
  std::uint32_t nbLastKept = 0;
};

struct ZIMFaceRegion {
  /// The outer loop first, unless the region is unbounded.
  std::pmr::vector<ZIMTracedLoop> loops;
  /// The outer loop in (u, v), with its box and area; no path for an unbounded region.
  std::pmr::vector<ZIMLoopArc> outline;
  ZIMSurLimits box;
  /// NaN while it is left to be worked out, for an outline whose area was known to be positive from the bounds of
  /// what its curved arcs add: GetArea then works it out, as the division would have.
  mutable double area = 0;
  /// For an area left: the face's orientation, and the places in the outline of the arcs whose area between them and
  /// their chord is that of the other direction of their guest, negated, as the region across it asked it first.
  short orientation = 1;
  ZIMInlineVector<std::size_t, 4> segmentsAcross;

  /// The area, positive, worked out at the first ask when it was left.
  double GetArea() const;
};

struct ZIMFaceDivision {
  /// Two or more, or none when the guests separate nothing.
  std::pmr::vector<ZIMFaceRegion> regions;
  /// The guests that lie between two regions.
  std::pmr::vector<ZIMEdge*> separators;
  /// Whether a traced loop names a loop to edit.
  bool editsLoops = false;

  /// The index of the region that holds a point of the face.
  std::size_t FindRegion(const ZIMSurParam& iParam) const;
};

/// The area that a closed path encloses in (u, v), positive counter-clockwise: that of `SignedAreaInUV`, in closed form
/// for straight and circular arcs. The box of the path gives the size beside which an area counts as nothing. The area
/// between each other arc and its chord is iSegmentArea(index of the arc), as `GetSegmentArea` gives it.
double GetEnclosedArea(std::span<const ZIMLoopArc> iPath, const ZIMSurLimits& iBox,
                       ZIMFunctionRef<double(std::size_t)> iSegmentArea);

/// The area that the arc, closed by its chord, encloses in (u, v), positive counter-clockwise.
double GetSegmentArea(const ZIMLoopArc& iArc);

/// A loop of a face as its division reads it: the uses that the loop will hold once the edits put off on the face are
/// made, in travel order. Each use names the loop as its domain and its place among them as its position.
struct ZIMLoopReading {
  ZIMLoop* loop = nullptr;
  std::pmr::vector<ZIMCellUse> uses;
  /// The uses differ from the loop's own, which the division then neither keeps nor copies.
  bool isEdited = false;
};

/// The regions into which the guest edges divide the face. Without readings the face's loops are read as they are;
/// with them, through the readings, one for each of its loops in their order, each closed. Throws
/// "TopOpIntBadTopology" when the edges do not make regions of the face. The division's lists take their room from
/// iMemory. The edges whose tags are iFirstUntracedTag or later were made after every border that the factory keeps
/// traces of, so their uses are not looked for among those traces.
ZIMFaceDivision DivideFace(const ZIMFace* iFace, std::span<ZIMEdge* const> iGuests,
                           std::span<const ZIMLoopReading> iLoops,
                           std::pmr::memory_resource* iMemory = std::pmr::get_default_resource(),
                           int iFirstUntracedTag = std::numeric_limits<int>::max());
