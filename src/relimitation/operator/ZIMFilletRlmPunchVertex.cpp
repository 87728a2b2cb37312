// One end vertex of a punched fillet relimitation: its pairing with the vertex across the fillet, and its maker.

#include "relimitation/operator/ZIMFilletRlmPunchVertex.h"

#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

// Computes a point and a normal for one end of the fillet from its contact, then uses them to pair
// that end with another. Both ends need a current ribbon before they are compared by scar, and
// both must be active to be connected. Connect delivers the chord and the summed normals and makes
// the two ends inactive, which keeps either from being paired again. Beside this, the vertex owns
// its planar ribbon maker until that is handed over or deleted, and the snapping faces and support
// orientation are reset along with it.
ZIMFilletRlmPunchVertex::ZIMFilletRlmPunchVertex(ZIMBody* iSupportBody, ZIMSoftwareConfiguration* iConfig,
                                                 const ZIMSupContact& iContact,
                                                 const ZIMMathVector& iLocalCuttingDirection, int iTag,
                                                 std::unique_ptr<ZIMPlanarRibMaker> iMaker,
                                                 const ZIMListPtrZIMFace& iSnappingFaces, int iSupportOrientation)
    : _Contact(iContact),
      _LocalCuttingDirection(iLocalCuttingDirection),
      _Tag(iTag),
      _Maker(std::move(iMaker)),
      _SnappingFaces(iSnappingFaces),
      _SupportOrientation(iSupportOrientation),
      _EndVertex(iContact.GetEndVertex()) {
  if (HasLevel(ZIMQRXVersionLevel_Fillet_CorrectPunchSkinOrientation, iConfig,
               "ZIMFilletRlmPunchVertex::ZIMFilletRlmPunchVertex"))
    _Config = iConfig;
  ZIMFace* face = ZIMCast<ZIMFace>(_Contact.GetBaseCell());
  // The computation below needs the face, so a contact based on any other kind of cell cannot
  // become a punch vertex.
  if (!face) ThrowInternalError(kCodeBadPosition);
  // The contact keeps its own link cell: the one that the computation may find instead serves only here.
  ZIMCell* link = _Contact.GetLinkCell();
  // The pairing works on the point and normal filled in here, not on the end vertex itself.
  ZIMPlanarRibMaker::ComputePointAndNormal(iConfig, _EndVertex, link, _Contact.GetTrackCell(), face, iSupportBody,
                                           _Point, _Normal);
}

ZIMFilletRlmPunchVertex::~ZIMFilletRlmPunchVertex() = default;

// ---- Pairing --------------------------------------------------------------------------------------------------------

bool ZIMFilletRlmPunchVertex::Match(const ZIMMathPoint& iPoint, int iTag, double iTolerance) const {
  // A requested tag of 0 accepts a vertex of any tag, and a distance equal to the tolerance still
  // matches.
  return _IsActive && (iTag == _Tag || iTag == 0) && _Point.DistanceTo(iPoint) <= iTolerance;
}

bool ZIMFilletRlmPunchVertex::Match(const ZIMFilletRlmPunchVertex* iOther) const {
  // A ribbon not yet set counts as no match and is reported, so SetCurrentRlmRib has to be called
  // on both vertices beforehand.
  ZIM_RETURN_IF_NULL(iOther && _CurrentRib && iOther->_CurrentRib, false);
  return _CurrentRib->GetNumScar() == iOther->_CurrentRib->GetNumScar();
}

bool ZIMFilletRlmPunchVertex::CanBeConnected(const ZIMFilletRlmPunchVertex* iOther, double& oDistance,
                                             double iTolerance, bool iDirectionTest) const {
  ZIM_RETURN_IF_NULL(iOther, false);
  // Ends with the same tag never pair, which also rules out a vertex with itself. On every refusal
  // the distance is left as it was.
  if (!_IsActive || !iOther->_IsActive || _Tag == iOther->_Tag) return false;
  // The chord runs from this vertex to the other, hence its opposite in the second test. With
  // points (0,0,0) and (5,0,0) and cutting directions (1,0,0) and (-1,0,0), both products are 5
  // and the ends face each other; if the second direction were (1,0,0) too, its product would be
  // -5 and the pair refused.
  const ZIMMathVector chord = iOther->_Point - _Point;
  // Each must lie ahead of the other along the other's cutting direction: the two ends face each other.
  if (iDirectionTest &&
      (Dot(chord, _LocalCuttingDirection) <= iTolerance || Dot(-chord, iOther->_LocalCuttingDirection) <= iTolerance))
    return false;
  // One end on a free border may still be joined to an end that is not on one.
  if (_IsOnFreeBorder && iOther->_IsOnFreeBorder) return false;
  oDistance = chord.Norm();
  return true;
}

bool ZIMFilletRlmPunchVertex::Connect(ZIMFilletRlmPunchVertex* ioOther, ZIMMathVector& oChord,
                                      ZIMMathVector& oNormalSum) {
  ZIM_RETURN_IF_NULL(ioOther, false);
  // The chord keeps its full length; CreateShellForPunch normalises it.
  oChord = ioOther->_Point - _Point;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_CorrectPunchSkinOrientation, _Config, "ZIMFilletRlmPunchVertex::Connect")) {
    // This throws before the active states change, so both ends remain available.
    if (_SupportOrientation == 0) ThrowInternalError(kCodeBadPosition);
    // The orientations bring the normals to a common side before they are added. Normals (0,0,1)
    // with 1 and (0,0,-1) with -1 give (0,0,2), where a plain sum would cancel to null and leave
    // the junction plane undefined.
    oNormalSum = _Normal * double(_SupportOrientation) + ioOther->_Normal * double(ioOther->_SupportOrientation);
  } else {
    oNormalSum = _Normal + ioOther->_Normal;
  }
  _IsActive = false;
  ioOther->_IsActive = false;
  return true;
}

// ---- The planar ribbon maker ----------------------------------------------------------------------------------------

void ZIMFilletRlmPunchVertex::GetPlanarRibMaker(ZIMPlanarRibMaker*& oMaker, ZIMListPtrZIMFace& oFaces,
                                                int& oOrientation) const {
  // The vertex remains the owner, so this pointer must not be used after DeletePlanarRibMaker.
  oMaker = _Maker.get();
  oFaces = _SnappingFaces;
  oOrientation = _SupportOrientation;
}

std::unique_ptr<ZIMPlanarRibMaker> ZIMFilletRlmPunchVertex::CleanPlanarRibMaker() {
  _SnappingFaces.RemoveAll();
  _SupportOrientation = 0;
  // The move leaves the member null, and GetPlanarRibMaker gives a null maker from then on.
  return std::move(_Maker);
}

void ZIMFilletRlmPunchVertex::DeletePlanarRibMaker() {
  _Maker.reset();
  _SnappingFaces.RemoveAll();
  _SupportOrientation = 0;
}

// ---- State ----------------------------------------------------------------------------------------------------------

void ZIMFilletRlmPunchVertex::SetCurrentRlmRib(ZIMRlmRib* iRib, int iDirection) {
  _CurrentRib = iRib;
  _CurrentDirection = iDirection;
}

ZIMRlmRib* ZIMFilletRlmPunchVertex::GetCurrentRlmRib(int& oDirection) const {
  oDirection = _CurrentDirection;
  return _CurrentRib;
}

void ZIMFilletRlmPunchVertex::SetContact(ZIMVertex* iVertex, ZIMCell* iLinkCell) {
  // What was reached is held apart from the vertex's own contact, which stays unchanged.
  _ReachedVertex = iVertex;
  _ReachedLink = iLinkCell;
}

void ZIMFilletRlmPunchVertex::Display(int iRed, int iGreen, int iBlue, ZIMListPtrZIMGeometry* ioShown) {
  if (!ZIMMathDebug::IsActive()) return;
  ZIMGeoFactory* factory = _EndVertex ? _EndVertex->GetFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory);
  // Multiplying by an orientation of 0 would make the normal null and lose its segment, so the raw
  // normal is drawn instead.
  const ZIMMathVector normal = _SupportOrientation == 0 ? _Normal : _Normal * double(_SupportOrientation);
  ZIMGeometry* shown[] = {factory->CreateCartesianPoint(_Point),
                          factory->CreateLine(_Point, _Point + _LocalCuttingDirection),
                          factory->CreateLine(_Point, _Point + normal)};
  for (ZIMGeometry* geometry : shown) {
    // A null direction gives no segment.
    if (!geometry) continue;
    ShowGeometry(geometry, iRed, iGreen, iBlue);
    if (ioShown) ioShown->Append(geometry);
  }
}
