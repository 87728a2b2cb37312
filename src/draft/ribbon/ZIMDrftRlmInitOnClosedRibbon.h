#pragma once

#include "base/ZIMQRXVirtual.h"
#include "topology/topology_types.h"

/// Finds where the relimitation of a closed draft ribbon starts: the faces of the shell that a curve (a rule line, or
/// a ray) meets first along its orientation, starting from given faces and widening to adjacent ones, each with a side.
/// The marks and cached intersections that it lays on cells and surfaces are removed when it is destroyed.
class ZIMDrftRlmInitOnClosedRibbon : public ZIMQRXVirtual {
 public:
  /// The curve runs over the limits; iFacesA are the ribbon's initial faces, iFacesB the candidate faces, iFace the
  /// face below the curve (may be null).
  ZIMDrftRlmInitOnClosedRibbon(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMShell* iShell,
                               ZIMGeoFactory* iFactory, const ZIMListPtrZIMFace& iFacesA,
                               const ZIMListPtrZIMFace& iFacesB, ZIMFace* iFace, ZIMCurve* iCurve,
                               const ZIMCrvLimits& iLimits, int iMode);
  ZIMDrftRlmInitOnClosedRibbon(const ZIMDrftRlmInitOnClosedRibbon&) = delete;
  ZIMDrftRlmInitOnClosedRibbon& operator=(const ZIMDrftRlmInitOnClosedRibbon&) = delete;
  ~ZIMDrftRlmInitOnClosedRibbon() override;

  /// The faces met, each with a side of -1 or +1.
  bool Run(ZIMListPtrZIMFace& oFaces, ZIMRawCollint& oSides);
};
