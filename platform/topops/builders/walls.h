#pragma once

#include <vector>

#include "topops/builders/ZIMBodyAssembler.h"

/// The upright faces on the sides of a profile. Both rims run with the profile.
struct ZIMWalls {
  std::vector<ZIMBodyAssembler::Edge*> lowRim;
  std::vector<ZIMBodyAssembler::Edge*> highRim;
};

/// iMatterSide is the side of the profile on which the matter lies: left for a prism, right for a pocket. It is also
/// the side of the low rim on the walls, whose normals point out of the matter.
ZIMWalls AddWalls(ZIMBodyAssembler& ioAssembler, const ZIMProfile& iProfile, double iLowZ, double iHighZ,
                  short iMatterSide);

/// The horizontal face inside a rim, looking up for +1 and down for -1.
void AddCap(ZIMBodyAssembler& ioAssembler, const std::vector<ZIMBodyAssembler::Edge*>& iRim, short iFacing);
