#pragma once

// Random fillet cases for the sweep. From a seed and an index, a body (a prism of lines and arcs, with bosses and
// pockets, a convex or non-convex polyhedron, a revolved profile), a random rigid placement and size, and one run of
// one to several ribbons on sharp edges of the body, with radii from a few resolutions to larger than the body.
//
// The generator builds the body to choose the edges, so that each point picks one edge, and to class the case:
// it is regular when the run has one radius, under a quarter of the shortest edge that meets a filleted one, every
// vertex of the body has three edges and every edge's dihedral angle, measured inside the body, is 45 to 135 degrees
// all along it: a concave edge, inside angle over 180 degrees, makes the case irregular.

#include <cstdint>
#include <string>
#include <utility>

#include "cases/case_file.h"

class ZIMBody;
class ZIMEdge;

struct SweepCase {
  FilletCase fillet;
  /// The case-file text, whose comment lines give the kind and the class; ReadSweepCase reads it back.
  std::string text;
  std::string kind;
  bool isRegular = false;
  /// Why the case is not regular; empty when it is.
  std::string irregularity;
};

/// The same case for the same seed and index. Throws std::runtime_error when no case could be made.
SweepCase GenerateSweepCase(std::uint64_t iSeed, int iIndex);

/// The case of a text that GenerateSweepCase wrote. Throws a CaseSyntaxError.
SweepCase ReadSweepCase(const std::string& iText);

/// The dihedral angles along an edge, in degrees, measured inside the body: 90 along a block's edge, 270 along the
/// floor of a pocket. An edge with a face on one side only, or the same face on both, has none.
struct EdgeDihedral {
  bool hasTwoFaces = false;
  bool isSharp = false;
  double lowest = 360;
  double highest = 0;
};
EdgeDihedral MeasureDihedral(const ZIMBody* iBody, ZIMEdge* iEdge);

/// How a broken case counts in the sweep.
enum class SweepFault { kUnbuilt, kInternal, kOther };

/// The class of a broken case's reason, and the key under which it counts: the function left unbuilt, the library
/// error with its key or code and the place that raised it, or the reason with its numbers blanked. Only a library
/// error told by a key or a code, raised by the fillet itself, is internal; a leak is never unbuilt or internal.
std::pair<SweepFault, std::string> ClassifySweepBroken(std::string iDetail);
