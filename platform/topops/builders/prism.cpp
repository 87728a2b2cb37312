/*
 * Raises walls on a closed profile between z = 0 and the height, then closes both rims with flat
 * caps. A box is the prism of a rectangle with one corner at the origin.
 */
#include "topops/body_builders.h"
#include "topops/builders/builder_input.h"
#include "topops/builders/walls.h"

ZIMBody* ZIMCreateBox(ZIMGeoFactory* iFactory, double iSizeX, double iSizeY, double iSizeZ) {
  RequireInput(IsValidLength(iSizeX) && IsValidLength(iSizeY) && IsValidLength(iSizeZ),
               "The sizes of a box must be positive and within the model.");
  return ZIMCreatePrism(iFactory, ZIMProfile::Rectangle(0, 0, iSizeX, iSizeY), iSizeZ);
}

ZIMBody* ZIMCreatePrism(ZIMGeoFactory* iFactory, const ZIMProfile& iProfile, double iHeight) {
  RequireInput(IsValidLength(iHeight), "The height of a prism must be positive and within the model.");
  ZIMBodyAssembler assembler(iFactory);
  const ZIMWalls walls = AddWalls(assembler, iProfile, 0, iHeight, kSideLeft);
  // The low cap looks down and the high one up, so both normals point out of the matter.
  AddCap(assembler, walls.lowRim, -1);
  AddCap(assembler, walls.highRim, 1);
  assembler.MakeSolid();
  return assembler.Finish();
}
