#pragma once

// The judge of a body's soundness: `CheckBody(body)` walks it and reports each fault found, of a kind below, with the
// object at fault and a line of text. `IsValid()` on the report says whether there is none, and `GetText()` "valid" or
// the first faults.

#include <iosfwd>
#include <string>
#include <vector>

#include "math/ZIMTolerance.h"
#include "topology/topology_types.h"

enum class ZIMBodyFaultKind {
  kEmpty,              ///< A null body, or a body, a domain or a volume that holds nothing.
  kIncomplete,         ///< A cell is removed, or lacks geometry, a bound, a p-curve or its one outer loop or shell.
  kBadEdge,            ///< An edge runs against its orientation, or has no length and is not at a pole.
  kVertexOffEdge,      ///< A vertex is away from the end of an edge.
  kEdgeOffFace,        ///< An edge is away from its trace on a face.
  kOpenLoop,           ///< An edge of a loop does not start where the one before ends, in space or in (u, v).
  kBrokenWire,         ///< The same in a wire.
  kOutsideSurface,     ///< A face reaches beyond the maximal limits of its surface.
  kDegenerateLoop,     ///< A loop encloses nothing.
  kLoopSense,          ///< A loop does not have its face on its left.
  kLoopsCross,         ///< A loop crosses itself or another loop of its face.
  kMisplacedHole,      ///< An inner loop lies outside the outer one, or inside another inner one.
  kFreeBorder,         ///< An edge bounds one face only, or a wire has ends.
  kNonManifoldEdge,    ///< An edge bounds more than two faces, or faces of two shells.
  kNonManifoldVertex,  ///< The faces round a vertex form more than one fan.
  kFlippedFace,        ///< The two faces of an edge disagree about the side of the matter.
  kInsideOut,          ///< The matter is outside an outer shell, or inside a cavity.
  kFaceCrossesItself,  ///< A face is twisted, or passes through itself.
  kFacesCross,         ///< Two faces cross or overlap elsewhere than on the cells that they share.
};

struct ZIMBodyFault {
  ZIMBodyFaultKind kind;
  const ZIMGeometry* object;  ///< The cell, domain or body at fault.
  std::string text;           ///< What is wrong and where, naming objects by their tags.
};

class ZIMBodyCheckReport {
 public:
  bool IsValid() const { return _Faults.empty(); }
  const std::vector<ZIMBodyFault>& GetFaults() const { return _Faults; }
  bool Has(ZIMBodyFaultKind iKind) const;
  /// The largest distance found between a vertex and its edges, or between an edge and its faces.
  double GetLargestGap() const { return _LargestGap; }
  /// "valid", or the first few faults on one line.
  std::string GetText() const;

  /// The text is the kind in words, the object's name, then iDetail.
  void AddFault(ZIMBodyFaultKind iKind, const ZIMGeometry* iObject, const std::string& iDetail = {});
  void AddGap(double iGap);

 private:
  std::vector<ZIMBodyFault> _Faults;
  double _LargestGap = 0;
};

std::ostream& operator<<(std::ostream& ioStream, const ZIMBodyCheckReport& iReport);

struct ZIMBodyCheckOptions {
  /// Accepts open skins and open wires. The shells of a solid must be closed all the same.
  bool allowFreeBorders = false;
  /// The widest gap, and the deepest overlap, that is not a fault.
  double tolerance = ZIMGetDefaultTolerance().GetResolution();
};

/// Judges whether a body is sound. It walks the body downwards and measures the geometry itself, trusting no gap, box
/// or flag that an operator may have left. It changes nothing, and reports a broken body rather than throwing.
class ZIMBodyChecker {
 public:
  explicit ZIMBodyChecker(const ZIMBodyCheckOptions& iOptions = {}) : _Options(iOptions) {}

  /// Tests that need sound cells are left out once a cell is found incomplete.
  ZIMBodyCheckReport Check(const ZIMBody* iBody) const;

 private:
  ZIMBodyCheckOptions _Options;
};

inline ZIMBodyCheckReport CheckBody(const ZIMBody* iBody, const ZIMBodyCheckOptions& iOptions = {}) {
  return ZIMBodyChecker(iOptions).Check(iBody);
}
