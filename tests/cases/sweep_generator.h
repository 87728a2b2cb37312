#pragma once

// Random fillet cases for the sweep. From a seed and an index, a body (a prism of lines and arcs, with bosses and
// pockets, a convex or non-convex polyhedron, a revolved profile), a random rigid placement and size, and one run of
// one to several ribbons on sharp edges of the body, with radii from a few resolutions to larger than the body.
//
// The generator builds the body to choose the edges, so that each point picks one edge, and to class the case:
// it is regular when the run has one radius, under a quarter of the shortest edge that meets a filleted one, every
// vertex of the body has three edges and every edge's faces meet at 45 to 135 degrees all along it.

#include <cstdint>
#include <string>

#include "cases/case_file.h"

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
