#pragma once

// Skins to trim a body against: open shells made with the platform's builders, and bodies turned over.

#include <array>

#include "math/ZIMMathPoint.h"

class ZIMBody;
class ZIMGeoFactory;

/// Which end of a capped cylinder is closed by a disc.
enum class CylinderCap { kAtTop, kAtBottom };

/// The open shell of the cylinder of radius iRadius about the vertical through (iCenterX, iCenterY), from iLowZ to
/// iHighZ, closed by a disc at one end and open at the other. Its matter normal points into the cylinder. The caller
/// owns the body; the solid it is cut from is removed.
ZIMBody* CreateCappedCylinderSkin(ZIMGeoFactory* ioFactory, double iCenterX, double iCenterY, double iRadius,
                                  double iLowZ, double iHighZ, CylinderCap iCap);

/// A sheet on the bicubic Bezier patch over [iLowX, iLowX + iSize] x [iLowY, iLowY + iSize] whose poles lie evenly
/// over that square, pole (i, j) at (iLowX + iSize i / 3, iLowY + iSize j / 3, iHeights[4 j + i]). The height above
/// (x, y) is then a polynomial, BicubicSheetHeight. The matter normal points down.
ZIMBody* CreateBicubicSheet(ZIMGeoFactory* ioFactory, double iLowX, double iLowY, double iSize,
                            const std::array<double, 16>& iHeights);
/// The height of that sheet above (iX, iY).
double BicubicSheetHeight(double iLowX, double iLowY, double iSize, const std::array<double, 16>& iHeights, double iX,
                          double iY);

/// The same shells, every face turned over on its surface and given the opposite side in its shell, so that the matter
/// stays where it was. A closed body is arranged into lumps again. The caller owns the new body.
ZIMBody* CreateWithInvertedFaces(ZIMBody* iBody);
