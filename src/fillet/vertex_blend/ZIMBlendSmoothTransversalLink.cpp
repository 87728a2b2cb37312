// The link across the end of a fillet ribbon at the corner, and the face that closes the corner in an emergency.

#include "fillet/vertex_blend/ZIMBlendSmoothTransversalLink.h"

#include <utility>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/vertex_blend/ZIMBlendSmoothCorner.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectedRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"

namespace {

/// Contacts closer than this many model resolutions stand at one place across the fillet.
constexpr double kAlignmentResolutions = 10;
/// The track's cuttings are withdrawn whatever the operator recorded about them.
constexpr bool kIgnoreCuttingInfos = true;
/// The side of the spline's ribbon that lies on the intersecting shell.
constexpr int kSupportSide = 2;

/// The track closes the fillet's skin between its two sides, as the closing ribbon of a fillet end does: it follows the
/// relimitation ribbon that runs into the corner at one setback and is followed by the one that leaves it at the
/// other. The sides stop growing at the setbacks, so no propagation brings their ends to the track. The track's ribbon
/// has its +1 end at the spline's start vertex.
void ConnectToSides(ZIMBlendRlm& ioRelimitation, ZIMRlmRib* ioRib, ZIMBlendSmoothVertexOnEdgeContact* iAtStart,
                    ZIMBlendSmoothVertexOnEdgeContact* iAtEnd) {
  for (const auto& [contact, trackEnd] : {std::pair{iAtStart, kForward}, std::pair{iAtEnd, kBackward}}) {
    ZIMBlendSmoothIntersectedRib* smoothRib = contact->GetSmoothRib();
    ZIMRlmRib* side = smoothRib ? smoothRib->GetRib() : nullptr;
    const int intoCorner = -contact->GetDirection();
    // The side's end that runs into the corner faces the track's end; a side that does not leaves this end free and
    // the other end is still joined.
    if (!side || !IsADirection(intoCorner) || intoCorner != -trackEnd) {
      ZIMQRXnull();
      continue;
    }
    if (trackEnd == kForward)
      ioRelimitation.SetConnexion(ioRib, side);
    else
      ioRelimitation.SetConnexion(side, ioRib);
    if (ioRib->HasToPropag(trackEnd)) ioRib->UnsetDirection(trackEnd);
  }
}

}  // namespace

ZIMBlendSmoothTransversalLink::ZIMBlendSmoothTransversalLink(ZIMBlendSmoothCorner* iCorner,
                                                             ZIMBlendSmoothContact* iFirst,
                                                             ZIMBlendSmoothContact* iSecond,
                                                             ZIMBlendSmoothEdge* iBlendEdge)
    : ZIMBlendSmoothLink(iCorner, iFirst, iSecond), _BlendEdge(iBlendEdge) {}

ZIMBlendSmoothTransversalLink::~ZIMBlendSmoothTransversalLink() = default;

int ZIMBlendSmoothTransversalLink::BuildTrack() {
  ZIM_RETURN_IF_NULL(_Corner && _BlendEdge && _Contacts[0] && _Contacts[1] && _Linkees[0] && _Linkees[1], 0);
  const int missing = GatherEndContacts();
  int fromEdges = 0;
  for (ZIMBlendSmoothVertexOnEdgeContact* generated : _Generated)
    if (generated && generated->HasBeenCreatedFromEdgeAndRatio()) ++fromEdges;

  ZIMBlendTopOp* blendTopOp = GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp, 0);
  ZIMSoftwareConfiguration* config = blendTopOp->GetSoftwareConfiguration();
  const bool joinsSetbacksDirectly = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R17SP3, config, "Fillet_R17SP3");
  if (missing > 0) return missing;

  // Two setbacks given on edges are joined as they stand; other ends first meet the contacts facing them.
  if (!joinsSetbacksDirectly || fromEdges != 2) {
    ZIMGeoFactory* factory = blendTopOp->GetFactory();
    const double tolerance = kAlignmentResolutions * ZIMGetTolerance(factory).GetResolution();
    if (AlignEnds(tolerance) != 0) return 1;
  }

  ZIMBlendSmoothIntersect* driver = GetDriver();
  ZIM_RETURN_IF_NULL(driver, 0);
  ZIM_RETURN_IF_NULL(driver->GetCreationBody() && driver->GetBlendShell() && _Generated[0] && _Generated[1], 0);
  // The spline crosses the fillet's skin from side to side; on a concave fillet from the second side.
  const bool isReversed = _BlendEdge->GetConvexity() == kConcaveEdge;
  ZIMBlendSmoothVertexOnEdgeContact* start = _Generated[isReversed ? 1 : 0];
  ZIMBlendSmoothVertexOnEdgeContact* end = _Generated[isReversed ? 0 : 1];
  int support = 0;
  ZIMRlmRib* rib = LaySplineAcross(*driver, config, *start, *end, support);
  if (!rib) return -1;
  return HandOverTrack(*driver, rib, support, start, end);
}

int ZIMBlendSmoothTransversalLink::GatherEndContacts() {
  int missing = AskLinkeesForContacts();
  // When the neighbour at one end will never give a contact, that end takes the other end's contact reported across
  // the fillet.
  if (missing != 1) return missing;
  const int known = _Generated[0] ? 0 : 1;
  const int lacking = 1 - known;
  if (!_Generated[known] || _Generated[lacking]) ThrowInternalError(kCodeBadArgument);
  if (_Linkees[lacking]->WillNeverBuildAnyContact(_Contacts[lacking])) {
    if (ZIMBlendSmoothVertexOnEdgeContact* reported = _BlendEdge->ReportContact(_Generated[known])) {
      _Generated[lacking] = reported;
      missing = 0;
    }
  }
  return missing;
}

ZIMRlmRib* ZIMBlendSmoothTransversalLink::LaySplineAcross(ZIMBlendSmoothIntersect& iDriver,
                                                          ZIMSoftwareConfiguration* iConfig,
                                                          ZIMBlendSmoothVertexOnEdgeContact& iStart,
                                                          ZIMBlendSmoothVertexOnEdgeContact& iEnd, int& oSupport) {
  _Spline.SetMasterOperator(this);
  _Spline.Set(iDriver.GetBlendShell(), iDriver.GetCreationBody(), nullptr, iConfig);
  _Spline.SetStart(iStart.GetVertex(), nullptr, iStart.GetFace(2), nullptr, nullptr, nullptr);
  _Spline.SetEnd(iEnd.GetVertex(), nullptr, iEnd.GetFace(2), nullptr);
  _Spline.SetSize(3 * _BlendEdge->GetMaxRadius());
  _Spline.SetAux(iDriver.GetSupportShell(), iStart.GetFace(1), iEnd.GetFace(1));
  _Spline.Run(false);
  return _Spline.RetrieveRib(&oSupport);
}

int ZIMBlendSmoothTransversalLink::HandOverTrack(ZIMBlendSmoothIntersect& iDriver, ZIMRlmRib* iRib, int iSupport,
                                                 ZIMBlendSmoothVertexOnEdgeContact* iStart,
                                                 ZIMBlendSmoothVertexOnEdgeContact* iEnd) {
  if (iRib->IsCrossingSharpEdge(iSupport, nullptr)) {
    _RefusedRib.reset(iRib);
    return -1;
  }
  ZIMRlmBlend* relimitation = iDriver.GetRlmBlend();
  if (!relimitation) {
    _RefusedRib.reset(iRib);
    ZIM_RETURN_IF_NULL(relimitation, 0);
  }
  relimitation->Append(iRib);
  _GivenRib = iRib;
  _GivenRibTag = iRib->GetTag();
  ConnectToSides(*relimitation, iRib, iStart, iEnd);
  AppendTracksOf(*iRib, iSupport);
  return 0;
}

int ZIMBlendSmoothTransversalLink::AlignEnds(double iTolerance) {
  // Each end's contact as reported from the other side of the fillet.
  const std::array<ZIMBlendSmoothVertexOnEdgeContact*, 2> reported = {_BlendEdge->ReportContact(_Generated[1]),
                                                                      _BlendEdge->ReportContact(_Generated[0])};
  if (!reported[0] && !reported[1]) return 1;
  const bool isAlone = !reported[0] || !reported[1];
  const int compared = reported[0] ? 0 : 1;
  const int order = _BlendEdge->CompareContacts(_Generated[compared], reported[compared], iTolerance);
  if (isAlone && order < 0) return 1;
  if (order == 0) return 0;

  // The end that lies nearer the corner walks along its side to the contact facing the other end.
  const int moved = compared == 0 ? (order < 0 ? 1 : 0) : (order >= 0 ? 1 : 0);
  _BlendEdge->CreateEdgesBetweenContacts(_Generated[moved], reported[moved], _TrackEdges, _Supports);
  _Generated[moved] = reported[moved];
  return 0;
}

void ZIMBlendSmoothTransversalLink::RemoveUselessCuttings(bool iAll) {
  if (iAll) return;
  if (ZIMRlmRib* rib = GetTrackRib()) rib->UnsetCutting(kSupportSide, false, false, false, false, kIgnoreCuttingInfos);
}

ZIMRlmRib* ZIMBlendSmoothTransversalLink::GetTrackRib() const {
  if (_RefusedRib) return _RefusedRib.get();
  if (!_GivenRib) return nullptr;
  ZIMBlendSmoothIntersect* driver = GetDriver();
  ZIMRlmBlend* relimitation = driver ? driver->GetRlmBlend() : nullptr;
  if (!relimitation || relimitation->Locate(_GivenRib) == 0) return nullptr;
  return _GivenRib->GetTag() == _GivenRibTag ? _GivenRib : nullptr;
}

ZIMFace* ZIMBlendSmoothTransversalLink::BuildEmergencyFace() {
  ZIM_RETURN_IF_NULL(_Corner, nullptr);
  _Spline.Run(true);
  ZIMRlmRib* auxiliary = _Spline.RetrieveAuxRib();
  ZIMBlendSmoothIntersect* driver = GetDriver();
  ZIMRlmBlend* relimitation = driver ? driver->GetRlmBlend() : nullptr;
  ZIM_RETURN_IF_NULL(auxiliary && relimitation, nullptr);
  relimitation->Append(auxiliary);
  return _Spline.DisconnectAndGetFace();
}
