#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "math/ZIMMathPoint.h"
#include "topology/topology_types.h"

struct ZIMMeshOptions {
  /// About how far a triangle may lie from its face; 0 takes a thousandth of the size of what is meshed.
  double sag = 0;
  /// About how far an edge may turn along one segment, in radians.
  double angle = 0.3;
  /// Draws a face that cannot be triangulated as its edges, and leaves out a cell without geometry, instead of
  /// throwing. For looking at broken bodies.
  bool isLenient = false;
};

/// The triangles of a body, a domain or a cell. Neighbouring faces share the points of their common edge, so the mesh
/// of a closed shell is watertight. It is a copy, which stays valid when its source goes.
class ZIMMesh {
 public:
  /// Indices of points, from 0: counter-clockwise seen from outside the matter, or about the normal of a lone face.
  using Triangle = std::array<int, 3>;

  /// What stands for one cell.
  struct Group {
    std::string name;                 ///< "face_", "edge_" or "vertex_", and the cell's tag.
    std::vector<Triangle> triangles;  ///< For a face.
    std::vector<int> polyline;        ///< For an edge that bounds no meshed face; one point for a lone vertex.
  };

  /// Throws a ZIMError for anything but a body, a domain or a cell, for bad options, and for a face whose loops do
  /// not bound a region.
  explicit ZIMMesh(const ZIMGeometry* iObject, const ZIMMeshOptions& iOptions = {});

  const std::vector<ZIMMathPoint>& GetPoints() const { return _Points; }
  const std::vector<Group>& GetGroups() const { return _Groups; }

  /// There are triangles, and each side of each is the side of exactly one other, which runs the opposite way.
  bool IsWatertight() const;
  double ComputeArea() const;
  /// Meaningful for a watertight mesh.
  double ComputeVolume() const;

  /// Wavefront OBJ, with a group per face.
  void WriteObj(std::ostream& ioStream) const;
  /// Throws a ZIMError when the file cannot be written.
  void WriteObj(const std::string& iPath) const;

 private:
  std::vector<ZIMMathPoint> _Points;
  std::vector<Group> _Groups;
};
