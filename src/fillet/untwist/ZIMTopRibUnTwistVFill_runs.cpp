// The ribbons run across a twisted zone: the reconfigured fillet ribbon between the faces at the zone's borders, with
// the spine of a variable radius, and the straight ribbons that bound a filling surface when it cannot be used.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "fillet/variants/FilCstMacroTool.h"
#include "fillet/variants/FilVarMacroTool.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/analysis/ZIMCurveAffineSupport.h"
#include "geoops/extrapolation/ZIMExtrapolCurve.h"
#include "math/ZIMMathPlane.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/propagation/propagation_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_geometry.h"

namespace {

/// The side of a planar relimitation ribbon that a fillet's skin lies on.
constexpr int kBlendSkinToRlm = kSecondSupport;
/// Contact types of the start of the reconfigured ribbon: on a border, or free.
constexpr int kStartOnBorder = kContactOnBorder;
constexpr int kStartFree = kContactNotComputed;
// Debug channels of the displays.
constexpr int kSpineChannel = 9;

/// The point and unit normal of the face at the vertex, located through the edge's p-curve on it. A missing p-curve is
/// kCodeMissingCurve.
bool EvalFaceAtVertex(ZIMSoftwareConfiguration* iConfig, ZIMFace* iFace, ZIMEdge* iEdge, ZIMVertex* iVertex,
                      ZIMMathPoint* oPoint, ZIMMathVector* oNormal) {
  if (!iEdge->GetPCurve(iFace)) ThrowInternalError(kCodeMissingCurve);
  ZIMSurParam place;
  return TopologicalBasic::GetGeometryOn(iConfig, iFace, iEdge, iVertex, place) &&
         EvalOnFace(iFace, place, kCellPointAndDirection, oPoint, oNormal);
}

/// A vertex of the body at one end of the edge's curve, bounding it on that side.
ZIMVertex* BoundEdge(ZIMBody* iBody, ZIMGeoFactory* iFactory, ZIMEdge* iEdge, ZIMEdgeCurve* iCurve,
                     const ZIMCrvParam& iParam, short iSide) {
  ZIMPointOnEdgeCurve* point = iFactory->CreatePointOnEdgeCurve(iCurve, iParam);
  ZIMMacroPoint* macroPoint = iFactory->CreateMacroPoint({point});
  ZIMVertex* vertex = iBody->CreateVertex(macroPoint);
  iEdge->SetVertex(vertex, iSide, point);
  return vertex;
}

/// Adds the point of a contact on its face, and the face's normal there, to those found so far: the first is taken as
/// it is, a second is averaged with it. While nothing is found and no normal is asked, a contact off any face gives the
/// point of its end vertex. False when the contact gives nothing.
bool AddContactPoint(const ZIMSupContact& iContact, ZIMSoftwareConfiguration* iConfig, bool iFound,
                     ZIMMathPoint& ioPoint, ZIMMathVector* ioNormal) {
  auto* face = ZIMCast<ZIMFace>(iContact.GetBaseCell());
  if (!face) {
    if (ioNormal || iFound || !iContact.GetEndVertex() || !iContact.GetEndVertex()->GetMacroPoint()) return false;
    ioPoint = iContact.GetEndVertex()->GetMacroPoint()->GetMathPoint();
    return true;
  }
  ZIMSurParam place;
  iContact.GetSurParam(iConfig, face, place);
  ZIMMathPoint point;
  ZIMMathVector normal;
  if (!EvalOnFace(face, place, kCellPointAndDirection, &point, &normal)) return false;
  if (!iFound) {
    ioPoint = point;
    if (ioNormal) *ioNormal = normal;
  } else {
    // The second contact is averaged with the first.
    ioPoint = ioPoint + (point - ioPoint) * 0.5;
    if (ioNormal) *ioNormal = (*ioNormal + normal).Normalized();
  }
  return true;
}

/// Extends the spine back beyond its start by a fifth of its length, when it can be; else it stays as interpolated.
void ExtendSpineBack(ZIMGeoFactory* iFactory, ZIMEdgeCurve& ioSpine, const ZIMSoftwareConfiguration* iConfig) {
  try {
    const ZIMCrvLimits limits = ioSpine.GetLimits();
    if (auto extrapolation =
            ZIMCreateExtrapolation(iFactory, &ioSpine, limits.GetLow(), 0.2 * limits.GetLength(), false, iConfig))
      extrapolation->Run();
  } catch (const ZIMError&) {
    // The spine stays as interpolated.
  }
}

/// The radius at the spine's end: it follows the slope along the arc from the border to the contact (the chord,
/// leaving along the spine direction and arriving along iArrival), damped and bounded below.
double SpineEndRadius(const ZIMMathVector& iChord, const ZIMMathVector& iSpineDirection, const ZIMMathVector& iArrival,
                      double iRadius, double iSlope) {
  double length = iChord.Norm();
  const double halfAngle = iSpineDirection.GetAngleTo(iArrival) / 2;
  if (halfAngle > 0) length = length * halfAngle / std::sin(halfAngle);
  const double linear = iRadius + length * iSlope;
  return std::max(std::min(linear, iRadius + 0.1 * (linear - iRadius)), 0.75 * iRadius);
}

}  // namespace

// ---- Contact point

bool ZIMTopRibUnTwistVFill::ComputeContactPointAndNormal(ZIMMathPoint& oPoint, ZIMMathVector* oNormal) {
  ZIM_RETURN_IF_NULL(_Contacts && _MacroTool, false);
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  bool found = false;
  for (int side = 0; side < kSides; ++side) {
    try {
      if (AddContactPoint(_Contacts[side], config, found, oPoint, oNormal)) found = true;
    } catch (const ZIMError&) {
      // This contact gives no point; the other may.
    }
  }
  return found;
}

// ---- Spine of a variable radius

void ZIMTopRibUnTwistVFill::CleanVariableRadiusData() {
  // The ribbon refers to the radii, so it goes first.
  _SpineRibbon.reset();
  _SpineRadii.clear();
  if (_SpineWire) {
    if (_CreationBody) _CreationBody->RemoveDomain(_SpineWire);
    if (_Factory) _Factory->Remove(_SpineWire);
  }
  _SpineWire = nullptr;
  _SpineEdge = nullptr;
}

void ZIMTopRibUnTwistVFill::LaySpineEdge(ZIMEdgeCurve* iSpine) {
  auto* wire = _CreationBody->CreateWire();
  _CreationBody->AddDomain(wire, ZIMLocation::kFull);
  _SpineWire = wire;
  ZIMEdge* edge = _CreationBody->CreateEdge();
  edge->SetCurve(iSpine, 1);
  wire->AddCell(edge, 1);
  const ZIMCrvLimits limits = iSpine->GetLimits();
  BoundEdge(_CreationBody, _Factory, edge, iSpine, limits.GetLow(), kSideStart);
  BoundEdge(_CreationBody, _Factory, edge, iSpine, limits.GetHigh(), kSideEnd);
  _SpineEdge = edge;
}

bool ZIMTopRibUnTwistVFill::ComputeVariableRadiusSpine() {
  ZIMMathPoint contactPoint;
  ZIMMathVector contactNormal;
  if (!_CreationBody || !_MacroTool || !_Factory || !ComputeContactPointAndNormal(contactPoint, &contactNormal)) {
    CleanVariableRadiusData();
    return false;
  }
  CleanVariableRadiusData();
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();

  // From the centre of the border's section to the contact, leaving along the spine direction.
  const ZIMMathPoint start = _BorderPoint[0] - _NormalSign[1] * _Radius * _BorderNormal[1];
  const ZIMMathVector chord = contactPoint - start;
  const ZIMMathVector arrival = chord - Dot(chord, contactNormal) * contactNormal;
  ZIMCurve* curve = _Factory->CreateInterpolation({start, contactPoint}, {_SpineDirection, arrival});
  ZIMEdgeCurve* spine = curve ? _Factory->CreateSimCurve(curve) : nullptr;
  if (!spine) return false;
  ExtendSpineBack(_Factory, *spine, config);
  DebugStop(kSpineChannel, "Geometric Spine", spine);

  const double endRadius = SpineEndRadius(chord, _SpineDirection, arrival, _Radius, _RadiusSlope);
  LaySpineEdge(spine);

  _SpineRibbon = std::make_unique<ZIMEdgeFilletRibbon>(_CreationBody, _CreationBody, config,
                                                       ZIMBody::ZIMPropagationTypePr3::kTangency, nullptr, nullptr);
  try {
    const double startRatio = 0.0, endRatio = 1.0;
    const double startSlope = ZIMGetTolerance(_Factory).GetUnitLength() * _RadiusSlope;
    _SpineRadii.push_back(std::make_unique<ZIMFilletRadius>(_Radius, _SpineEdge, &startRatio, &startSlope));
    _SpineRadii.push_back(std::make_unique<ZIMFilletRadius>(endRadius, _SpineEdge, &endRatio));
    for (const auto& radius : _SpineRadii) _SpineRibbon->AddSpec(radius.get(), false);
    const ZIMListPtrZIMEdge* cleanEdges =
        _SpineRibbon->ComputeLaw(_Factory) ? &_SpineRibbon->GetCleanEdges(_CreationBody) : nullptr;
    if (cleanEdges && !cleanEdges->IsEmpty()) {
      _SpineEdge = cleanEdges->First();
      return true;
    }
  } catch (const ZIMError&) {
    // No law: no spine.
  }
  CleanVariableRadiusData();
  return false;
}

// ---- Reconfigured ribbon

/// What the reconfigured ribbon is made of: one entry per support of its macro tool.
struct ZIMTopRibUnTwistVFill::ReconfigSupports {
  std::vector<ZIMRibSupportInit> inits;
  ZIMListPtrZIMBody bodies;
  ZIMListPtrZIMDomain domains;
  ZIMSupContacts exits;
  explicit ReconfigSupports(int iNbSupports)
      : inits(static_cast<std::size_t>(iNbSupports)),
        bodies(ZIMListPtrZIMBody::From(std::vector<ZIMBody*>(static_cast<std::size_t>(iNbSupports)))),
        domains(ZIMListPtrZIMDomain::From(std::vector<ZIMDomain*>(static_cast<std::size_t>(iNbSupports)))),
        exits(static_cast<std::size_t>(iNbSupports)) {}
};

bool ZIMTopRibUnTwistVFill::RunReconfigRib() {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _CreationBody && _Factory, false);
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  ZIMBlendMacroTool* twistedMacroTool = Required(_Rib->GetBlendMacroTool());
  for (int side = 0; side < kSides; ++side)
    if (!_StartVertex[side] || !_BorderEdge[side] || !_BorderFaceOfBlend[side]) {
      _FailureType = kReconfigFilletCouldNotRun;
      return false;
    }
  OrientBorders(config);

  // The supports: side k rolls at _ReconfigPos[k], or at the other position when swapped.
  const bool variable = _VariableRadius && _SpineEdge && _SpineWire;
  _ReconfigPos = {1, variable ? 3 : 2};
  _ReconfigGuidePos = 2;
  ReconfigSupports supports(variable ? 3 : 2);
  PlaceRollingSupports(supports);
  std::unique_ptr<ZIMBlendMacroTool> macroTool = MakeReconfigMacroTool(config, variable, *twistedMacroTool, supports);
  ZIMBlendMacroTool* tool = macroTool.get();
  _ReconfigMacroTool = std::move(macroTool);

  _ReconfigRib =
      std::make_unique<ZIMBlendRib>(tool, ZIMBody::ZIMPropagationTypePr3::kTangency, ZIMTopRibPropagation::kNormal);
  if (!PropagateReconfigRib(*tool, supports) || !ReachesExpectedEnd()) return false;
  _ReconfigRib->RemoveUnusedNuplets(ZIMTopRib::kBothWays, true, true);
  if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Reconfig Rib successfully reached targetted exit.");
  _FailureType = kSuccess;
  return true;
}

void ZIMTopRibUnTwistVFill::OrientBorders(ZIMSoftwareConfiguration* iConfig) {
  // From the normals of the border faces' surfaces at the start vertices: the ball lies on the side of each surface
  // that faces the other border, and the face's orientation turns that into the support's.
  std::array<ZIMMathVector, kSides> normals;
  for (int side = 0; side < kSides; ++side) {
    if (!EvalFaceAtVertex(iConfig, _BorderFaceOfBlend[side], _BorderEdge[side], _StartVertex[side], nullptr,
                          &normals[side]))
      ThrowInternalError(kCodeMissingCurve);
    normals[side] = _BorderFaceOfBlend[side]->GetOrientation() * normals[side];
  }
  _NormalSign[0] = ZIMSignOf(Dot(_BorderPoint[1] - _BorderPoint[0], normals[0]));
  _NormalSign[1] = ZIMSignOf(Dot(_BorderPoint[0] - _BorderPoint[1], normals[1]));
  const int ahead = _SideAhead;
  const int other = 1 - ahead;
  _Swapped =
      _NormalSign[ahead] * Dot(Cross(_BorderPoint[other] - _BorderPoint[ahead], normals[ahead]), _SpineDirection) > 0;
  if (ahead == 1) _Swapped = !_Swapped;
}

void ZIMTopRibUnTwistVFill::PlaceRollingSupports(ReconfigSupports& ioSupports) {
  for (int side = 0; side < kSides; ++side) {
    const int position = _ReconfigPos[_Swapped ? 1 - side : side];
    ZIMRibSupportInit& init = ioSupports.inits[static_cast<std::size_t>(position - 1)];
    init.supportType = kSupportRolling;
    init.solType = kSolIn;
    init.orientation = _BorderFaceOfBlend[side]->GetOrientation() * _NormalSign[side];
    init.face = _BorderFaceOfBlend[side];
    init.contactType = kStartOnBorder;
    init.endVertex = _StartVertex[side];
    init.linkCell = _BorderEdge[side];
    ioSupports.bodies[position] = _CreationBody;
    ioSupports.domains[position] = _BorderDomain[side];
  }
}

std::unique_ptr<ZIMBlendMacroTool> ZIMTopRibUnTwistVFill::MakeReconfigMacroTool(ZIMSoftwareConfiguration* iConfig,
                                                                                bool iVariable,
                                                                                ZIMBlendMacroTool& iTwisted,
                                                                                ReconfigSupports& ioSupports) {
  std::unique_ptr<ZIMBlendMacroTool> macroTool;
  if (!iVariable) {
    auto constant = std::make_unique<FilCstMacroTool>(iConfig);
    constant->Set(_Radius, ZIMFilletRadiusType::kRadius, _CreationBody, &ioSupports.bodies, &ioSupports.domains,
                  nullptr, nullptr);
    macroTool = std::move(constant);
  } else {
    // The spine guides the ball, and its law gives the radius.
    ZIMVertex* spineStart = _SpineEdge->GetStartVertex();
    ZIMRibSupportInit& guide = ioSupports.inits[static_cast<std::size_t>(_ReconfigGuidePos - 1)];
    guide.supportType = kSupportGuide;
    guide.solType = kSolIn;
    guide.cell = _SpineEdge;
    guide.endVertex = spineStart;
    guide.trackCell = _SpineEdge;
    guide.contactType = spineStart ? kStartOnBorder : kStartFree;
    ioSupports.bodies[_ReconfigGuidePos] = _CreationBody;
    ioSupports.domains[_ReconfigGuidePos] = _SpineWire;
    auto varying =
        std::make_unique<FilVarMacroTool>(iConfig, 3, _SpineRibbon.get(), ZIMFilletRadiusType::kRadius, _CreationBody,
                                          &ioSupports.bodies, &ioSupports.domains, nullptr, nullptr);
    varying->SetContinuityMode(iTwisted.GetContinuityMode());
    varying->SetPosRolling(1, _ReconfigPos[0]);
    varying->SetPosRolling(2, _ReconfigPos[1]);
    varying->SetPosGuide(1, _ReconfigGuidePos);
    // The guide ends where the zone's contacts are, at the spine's far end.
    ioSupports.exits[static_cast<std::size_t>(_ReconfigGuidePos - 1)] =
        ZIMSupContact(_SpineEdge->GetEndVertex(), nullptr, _SpineEdge, _SpineEdge, kStartOnBorder);
    macroTool = std::move(varying);
  }
  if (_Contacts) {
    ioSupports.exits[static_cast<std::size_t>(_ReconfigPos[0] - 1)] = _Contacts[_Swapped ? 1 : 0];
    ioSupports.exits[static_cast<std::size_t>(_ReconfigPos[1] - 1)] = _Contacts[_Swapped ? 0 : 1];
    macroTool->SetExitContact(std::make_unique<ZIMSupContacts>(ioSupports.exits));
  }
  if (!_Synchronous) {
    for (int index = 1; index <= _SplittingEdges.Size(); ++index)
      macroTool->AddSplittingEdge(_SplittingFaces[index], _SplittingEdges[index],
                                  static_cast<short>(_SplittingSides[index]), false);
    macroTool->SetAdditionalDomain(_ReconfigPos[_Swapped ? _SideAhead : 1 - _SideAhead], _Shell);
  }
  return macroTool;
}

bool ZIMTopRibUnTwistVFill::PropagateReconfigRib(ZIMBlendMacroTool& ioTool, const ReconfigSupports& iSupports) {
  if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Start Initialization of Reconfig Rib...");
  try {
    if (!_ReconfigRib->MakeAndAddNupletWithInits(kForward, iSupports.inits, nullptr, false)) {
      if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Initialization of Reconfig Rib failed.");
      if (!_Synchronous) ioTool.CleanSplittingEdge();
      _FailureType = kReconfigFilletCouldNotRun;
      return false;
    }
    _ReconfigRib->SetIgnoreLongPropagation();
    _ReconfigRib->SetDirection(kForward, true);
    _ReconfigRib->ContinueRibbon(kForward, ZIMTopRibPropagation::kNormal);
    _ReconfigRib->UnsetDirection(kForward);
    if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Propagation of Reconfig Rib has been successfull.");
  } catch (const ZIMError& error) {
    if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Reconfig Rib failed. Returned exception: ", error.GetMessage());
    if (!_Synchronous) ioTool.CleanSplittingEdge();
    _FailureType = kReconfigFilletCouldNotRun;
    return false;
  }
  if (!_Synchronous) ioTool.CleanSplittingEdge();
  return true;
}

bool ZIMTopRibUnTwistVFill::ReachesExpectedEnd() {
  if (_ReconfigRib->CheckIfTwisted()) {
    if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Reconfig Rib is twisted.");
    _FailureType = kReconfigFilletIsTwisted;
    return false;
  }

  // It must end where the zone's contacts are, or close to a point without them.
  ZIMTopRibNuplet* last = _ReconfigRib->GetLastNupletInList(kForward);
  ZIM_RETURN_IF_NULL(last, false);
  const std::array<ZIMVertex*, kSides> ends = {last->GetEndVertex(kForward, _ReconfigPos[0]),
                                               last->GetEndVertex(kForward, _ReconfigPos[1])};
  if (!_Contacts) {
    if (ends[0] != ends[1]) {
      DebugStop(kTracksChannel, "Rib not pointed", ends[0], ends[1]);
      _FailureType = kReconfigFilletIsNotPointed;
      return false;
    }
    return true;
  }
  for (int side = 0; side < kSides; ++side)
    if (_Contacts[side].GetEndVertex() != ends[_Swapped ? 1 - side : side]) {
      DebugStop(kTracksChannel, "Exit not matched", ends[0], ends[1]);
      _FailureType = kReconfigFilletDoesNotMatchExpectedEnd;
      return false;
    }
  return true;
}

bool ZIMTopRibUnTwistVFill::CheckReconfigRibInit() {
  auto* macroTool = ToBlendMacroTool(_ReconfigMacroTool.get());
  if (!_ReconfigRib || !macroTool || macroTool->GetNbSurface() != 1) return true;
  int left = 0, right = 0;
  macroTool->GetSurfBrdr(1, left, right);
  auto* first = ToBlendNuplet(_ReconfigRib->GetLastNupletInList(kBackward));
  ZIMFace* face = first ? first->GetFace(left, right) : nullptr;
  if (!face) {
    // A start without its face cannot be checked, and is no success either.
    _FailureType = kInternalError;
    return false;
  }
  ZIMEdge* transversal = nullptr;
  ZIMVertex *vertex1 = nullptr, *vertex2 = nullptr;
  first->GetTransEdge(kBackward, left, right, transversal, vertex1, vertex2);
  if (!_Factory) return true;
  ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  for (int side = 0; side < kSides; ++side) {
    const int position = _ReconfigPos[_Swapped ? 1 - side : side];
    const ZIMSupContact contact = first->GetSupContact(kBackward, position);
    ZIMVertex* start = _StartVertex[side];
    if (!start || start != contact.GetEndVertex() || (start != vertex1 && start != vertex2) ||
        contact.GetBaseCell() != _BorderFaceOfBlend[side])
      continue;
    ZIMMathPoint onBorder, onStart;
    if (!EvalOnCell(config, start, _BorderEdge[side], _BorderFaceOfBlend[side], kCellPoint, &onBorder, nullptr) ||
        !EvalOnCell(config, start, transversal, face, kCellPoint, &onStart, nullptr))
      continue;
    if (onBorder.DistanceTo(onStart) > _Factory->GetResolution()) {
      if (GetTraceOption())
        Trace("ZIMTopRibUnTwist: Reconfig Rib init is not correct (pb report). Straight mode activated.");
      _FailureType = kInternalError;
      return false;
    }
  }
  return true;
}

// ---- Straight ribbons

namespace {

/// The trials of the second direction of a straight ribbon, in the order they are made: none, across the chord and the
/// way to the contact, towards the other rolling track, and across the plane of the border section's isoparametric
/// curve.
constexpr int kTrialWithoutSecond = 1;
constexpr int kTrialAcrossChord = 2;
constexpr int kTrialTowardsOtherTrack = 3;
constexpr int kTrialAcrossIsoPlane = 4;
constexpr int kNbStraightTrials = kTrialAcrossIsoPlane;

}  // namespace

bool ZIMTopRibUnTwistVFill::RunStraightRibs() {
  // The contact point is needed by the later trials, which only a zone with contacts makes.
  ZIMMathPoint contactPoint;
  if (!_Factory || !_MacroTool || !_Rib || (_Contacts && !ComputeContactPointAndNormal(contactPoint, nullptr))) {
    _FailureType = kTracksDoNotIntersect;
    return false;
  }
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  for (int side = 0; side < kSides; ++side)
    if (!_StartVertex[side] || !_BorderEdge[side] || !_BorderFaceOfBlend[side]) {
      _FailureType = kReconfigFilletCouldNotRun;
      return false;
    }

  std::array<ZIMMathPoint, kSides> points;
  for (int side = 0; side < kSides; ++side) {
    ZIMCell* link = _BorderEdge[side];
    ZIMMathVector normal;
    ZIMPlanarRibMaker::ComputePointAndNormal(config, _StartVertex[side], link, nullptr, _BorderFaceOfBlend[side],
                                             _CreationBody, points[side], normal);
  }
  // The start vertices live through the trials, whatever a failed one destroys.
  for (ZIMVertex* vertex : _StartVertex) ZIMTopRibNuplet::AddReference(vertex);
  for (int side = 0; side < kSides; ++side)
    if (!LayStraightRib(side, points, contactPoint)) return false;
  ReleaseStartVertices();
  return true;
}

void ZIMTopRibUnTwistVFill::ReleaseStartVertices() {
  for (ZIMVertex* vertex : _StartVertex)
    ZIMTopRibNuplet::ReleaseReference(vertex, _MacroTool->GetSoftwareConfiguration(), false);
}

bool ZIMTopRibUnTwistVFill::LayStraightRib(int iSide, const std::array<ZIMMathPoint, kSides>& iPoints,
                                           const ZIMMathPoint& iContactPoint) {
  const ZIMMathVector chord = iPoints[1] - iPoints[0];
  for (int trial = kTrialWithoutSecond; trial <= kNbStraightTrials; ++trial) {
    const bool reached = TryStraightRib(iSide, trial, iPoints, iContactPoint);
    if (_Contacts && !reached) {
      const bool lost = _StartVertex[0]->IsRemoved() || _StartVertex[1]->IsRemoved();
      if (trial == kNbStraightTrials || lost) {
        CleanStraightRibs();
        ReleaseStartVertices();
        _FailureType = kPlanarRibDoesNotMatchExpectedEnd;
        return false;
      }
      if (ZIMMathDebug::IsActive() && chord.Norm() > _Factory->GetResolution()) {
        // The chord from the border point goes with the inputs, drawn for the record and then dropped.
        ZIMLine* line = _Factory->CreateLine(_BorderPoint[iSide], _BorderPoint[iSide] + chord);
        ZIMVY_NQRX::Save("StraightRib Input", _StartVertex[iSide], _BorderEdge[iSide], _BorderFaceOfBlend[iSide], line);
        _Factory->Remove(line);
      } else {
        ZIMVY_NQRX::Save("StraightRib Input", _StartVertex[iSide], _BorderEdge[iSide], _BorderFaceOfBlend[iSide]);
      }
      _StraightRibMaker[iSide].reset();
      continue;
    }
    if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Straight Rib ", iSide, " OK. Trial ", trial, ".");
    if (ZIMRlmRib* ribbon = _StraightRibMaker[iSide] ? _StraightRibMaker[iSide]->ReadRib() : nullptr)
      CollectRibBorders(iSide, ribbon, kBlendSkinToRlm);
    return true;
  }
  return true;
}

bool ZIMTopRibUnTwistVFill::TryStraightRib(int iSide, int iTrial, const std::array<ZIMMathPoint, kSides>& iPoints,
                                           const ZIMMathPoint& iContactPoint) {
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  const ZIMMathVector chord = iPoints[1] - iPoints[0];
  try {
    int sign = _SmoothSupport == 1 ? 1 : -1;
    if (kBlendSkinToRlm != kFirstSupport) sign = -sign;
    if (iSide == 1) sign = -sign;
    _StraightRibMaker[iSide] = std::make_unique<ZIMPlanarRibMaker>(config, nullptr, _CreationBody, _BorderDomain[iSide],
                                                                   kBlendSkinToRlm, _CreationBody, chord, sign, true);
    if (std::optional<ZIMMathVector> second = StraightSecondDirection(iSide, iTrial, iPoints, iContactPoint))
      _StraightRibMaker[iSide]->SetSecondDirection(*second);
    _StraightRibMaker[iSide]->SetInit(_StartVertex[iSide], _BorderFaceOfBlend[iSide], _BorderEdge[iSide], nullptr, 1);
    if (_Contacts) _StraightRibMaker[iSide]->SetExit(_Contacts[iSide]);
    if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Start Running Straight Rib...");
    _StraightRibMaker[iSide]->Run(true);
    return !_Contacts || _StraightRibMaker[iSide]->WasExitReached(nullptr);
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) {
      ReleaseStartVertices();
      throw;
    }
    return false;
  }
}

std::optional<ZIMMathVector> ZIMTopRibUnTwistVFill::StraightSecondDirection(int iSide, int iTrial,
                                                                            const std::array<ZIMMathPoint, 2>& iPoints,
                                                                            const ZIMMathPoint& iContactPoint) {
  const ZIMMathVector toContact = iContactPoint - iPoints[iSide];
  switch (iTrial) {
    case kTrialAcrossChord: return Cross(toContact, iPoints[1] - iPoints[0]);
    case kTrialTowardsOtherTrack: {
      // Towards the other rolling track, where the border section maps the start vertex.
      auto* nuplet = _Rib->HasIndex(_BorderNuplet[iSide]) ? _Rib->GetNuplet(_BorderNuplet[iSide]) : nullptr;
      ZIMTopRibGeoNuplet* geometry = nuplet ? nuplet->ReadGeoNuplet() : nullptr;
      if (!geometry) ThrowRibbonInternalError();
      ZIMCrvParam onBorder;
      if (!GetParamOnEdge(_StartVertex[iSide], _BorderEdge[iSide], onBorder)) return std::nullopt;
      ZIMCrvParam onOther;
      geometry->GetPointOnTrack(_SmoothSupport - 1, onBorder, _OtherRolling - 1, onOther);
      auto* track = ZIMTopRibObject::ConvertToCurve(geometry->GetTrack(_OtherRolling - 1));
      if (!track) return std::nullopt;
      return track->EvalPoint(onOther) - iPoints[iSide];
    }
    case kTrialAcrossIsoPlane: {
      // Normal to the plane of the border section's isoparametric curve, across the way to the contact.
      auto* nuplet = _Rib->HasIndex(_BorderNuplet[iSide]) ? _Rib->GetNuplet(_BorderNuplet[iSide]) : nullptr;
      ZIMCrvParam onBorder;
      if (!nuplet || !GetParamOnEdge(_StartVertex[iSide], _BorderEdge[iSide], onBorder)) return std::nullopt;
      ZIMCurve* curve = nullptr;
      ZIMCrvLimits limits;
      short orientation = 1;
      const int otherRolling = GetOtherRollingSupport(_MacroTool, _SmoothSupport);
      if (!nuplet->GetIsoparametricCurve(_SmoothSupport, onBorder, _SmoothSupport, otherRolling, curve, limits,
                                         orientation) ||
          !curve)
        return std::nullopt;
      std::optional<ZIMMathVector> direction;
      auto support = ZIMCreateCurveAffineSupport(_Factory, _MacroTool->GetSoftwareConfiguration(), {curve}, {limits});
      support->Run();
      if (support->GetDimension() == 2) direction = Cross(support->GetPlane().GetNormal(), toContact);
      _Factory->Remove(curve);
      return direction;
    }
    default: return std::nullopt;
  }
}
