#pragma once

#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

class ZIMBody;
class ZIMCell;
class ZIMFace;
class ZIMShell;
class ZIMSoftwareConfiguration;
class ZIMVertex;

/// What an ending-shell function makes: a shell of the ending body, its face, the parameter of the given point on the
/// face's surface, and the vector that becomes the plane direction. The shell is null when none could be made.
struct ZIMEndingShell {
  ZIMShell* shell = nullptr;
  ZIMFace* face = nullptr;
  ZIMSurParam param;
  ZIMMathVector direction;
};

/// Makes the ending shell through a point, from two directions, an integer that the function reads as it likes, and
/// whether the ribbon propagates towards -1. The context is the one given with the function.
using ZIMEndingShellFunction = ZIMEndingShell (*)(ZIMSoftwareConfiguration* iConfig, void* iContext,
                                                  const ZIMMathPoint& iPoint, const ZIMMathVector& iFirstDirection,
                                                  const ZIMMathVector& iSecondDirection, int iInteger, bool iBackwards,
                                                  ZIMBody* iSupportBody, ZIMBody* iEndingBody);

/// Makes the junction shell of a punch between two fillet ends, given the first direction of the plane (normalised on
/// return, it becomes the plane direction) and the sum of the ends' normals.
using ZIMPunchShellFunction = ZIMEndingShell (*)(ZIMSoftwareConfiguration* iConfig, void* iContext,
                                                 ZIMBody* iSupportBody, ZIMBody* iEndingBody, ZIMVertex* iInitialVertex,
                                                 ZIMCell* iInitialReachedLink, ZIMVertex* iInitialReachedVertex,
                                                 ZIMVertex* iExitVertex, ZIMCell* iExitReachedLink,
                                                 ZIMVertex* iExitReachedVertex, const ZIMMathVector& iFirstDirection,
                                                 const ZIMMathVector& iNormalSum);
