#pragma once

// Simple bodies from numbers.
//
// Each builder returns a new, frozen body of the factory, which owns it as it owns all its objects: the caller never
// deletes it, and may remove it (`ZIMGeoFactory::Remove`) once done with it. Bad input throws a ZIMTopObjInputError
// that says what is wrong, and leaves the factory as it was. No builder makes a closed edge or a seam: a circle is two
// edges, and a full cylinder two faces on one surface.

#include <array>
#include <vector>

#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathTransformation.h"
#include "topology/topology_types.h"
#include "topops/builders/ZIMProfile.h"

// Solids

/// The block from the origin to (iSizeX, iSizeY, iSizeZ).
ZIMBody* ZIMCreateBox(ZIMGeoFactory* iFactory, double iSizeX, double iSizeY, double iSizeZ);

/// The profile in the plane z = 0, extruded to z = iHeight.
ZIMBody* ZIMCreatePrism(ZIMGeoFactory* iFactory, const ZIMProfile& iProfile, double iHeight);

/// The profile, read as (radius, z), turned fully about the z axis. It may rest on the axis along a side.
ZIMBody* ZIMCreateRevolve(ZIMGeoFactory* iFactory, const ZIMProfile& iProfile);

/// The solid with a boss (iHeight > 0) or a pocket (iHeight < 0). The profile lies strictly inside a horizontal face
/// that looks up, at z = iLevel. A pocket that reaches the opposite face is a through hole. The result shares the
/// untouched faces with iBody, which stays as it is.
ZIMBody* ZIMCreateBoss(ZIMBody* iBody, const ZIMProfile& iProfile, double iLevel, double iHeight);

/// Each face lists point numbers, from 1, counter-clockwise from outside.
ZIMBody* ZIMCreatePolyhedron(ZIMGeoFactory* iFactory, const std::vector<ZIMMathPoint>& iPoints,
                             const std::vector<std::vector<int>>& iFaces);

/// A block on [0, iSizeX] x [0, iSizeY] above z = 0, whose top is the bicubic Bezier patch with the poles
/// (iSizeX i / 3, iSizeY j / 3, iHeights[4 j + i]). The heights are positive.
ZIMBody* ZIMCreateWave(ZIMGeoFactory* iFactory, double iSizeX, double iSizeY, const std::array<double, 16>& iHeights);

/// A cylinder of radius iRadius about the x axis, from -iLength / 2 to iLength / 2, joined with a thinner one about the
/// vertical through (0, iOffset), up to z = iHeight. The branch stands wholly on the upper half of the main cylinder.
ZIMBody* ZIMCreateTee(ZIMGeoFactory* iFactory, double iRadius, double iLength, double iBranchRadius, double iHeight,
                      double iOffset);

// Open shells

/// One face on that rectangle of the surface, which must have no pole on its border and must not close on itself.
/// The face's normal is the surface's, and points to the matter side.
ZIMBody* ZIMCreateSheet(ZIMSurface* iSurface, const ZIMSurLimits& iLimits);

/// One shell of those faces of iBody, shared with it, and with the matter on the same side.
ZIMBody* ZIMCreateOpenShell(ZIMBody* iBody, const ZIMListPtrZIMFace& iFaces);

// Wires

/// A wire of straight edges. It is closed when the last point is the first.
ZIMBody* ZIMCreatePolyline(ZIMGeoFactory* iFactory, const std::vector<ZIMMathPoint>& iPoints);

/// The closed wire of the profile, in the plane z = 0.
ZIMBody* ZIMCreateProfileWire(ZIMGeoFactory* iFactory, const ZIMProfile& iProfile);

// Placement

/// A copy of any body, moved by a rigid motion. It shares nothing with iBody.
ZIMBody* ZIMCreatePlacedCopy(ZIMBody* iBody, const ZIMMathTransformation& iMotion);
