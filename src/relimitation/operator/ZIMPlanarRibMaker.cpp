// The planar ribbon maker: inputs, the ending shell, the run, and the ribbon's trimming.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMInclusion.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathPlane.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/operator/ZIMCircRib.h"
#include "relimitation/operator/ZIMFilletRlmPunch.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topops/ZIMSkinOperator.h"

namespace {

// Grows a relimitation ribbon from a vertex on a support face along an ending shell, which is
// either given or made by a replaceable function. The setters fill the inputs and must come before
// Run. Run evaluates the start, fixes the directions, makes the shell, ties the vertex to it, sets
// up the macro tool, then creates, propagates and trims the ribbon. Bodies and domains are indexed
// by side, 1 or 2, and the inits by slot, one for the support and one for the ending shell. The
// static shell makers share one signature so that Run can call whichever is installed.
constexpr int kPlanarRibChannel = 1;
constexpr int kDisplayChannel = 6;
/// An exit point farther than that many resolutions from the initial vertex cannot be tied to it.
constexpr double kMaxTieDistance = 1000;
// Beyond this many resolutions the tie is still made, but it is traced.
constexpr double kReportedTieDistance = 100;

// A zero vector has no direction to normalise, so the x direction stands in and callers get a unit
// vector in either case.
ZIMMathVector NormalisedOrX(const ZIMMathVector& iVector) {
  return iVector.SquareNorm() > 0 ? iVector.Normalized() : ZIMMathVector(1, 0, 0);
}

ZIMGeoFactory* FactoryOf(ZIMBody* iBody) { return iBody ? iBody->GetFactory() : nullptr; }

/// The shell that a skin operator makes on the surface within the limits, taken into the ending body.
ZIMEndingShell MakeSkinShell(ZIMSoftwareConfiguration* iConfig, ZIMSurface* iSurface, const ZIMSurLimits& iLimits,
                             const ZIMMathBox* iBox, const ZIMMathPoint& iPoint, const ZIMMathVector& iVector,
                             ZIMBody* iEndingBody) {
  ZIMEndingShell made;
  ZIMGeoFactory* factory = iEndingBody->GetFactory();
  ZIMTopData data(iConfig, nullptr);
  // A box takes precedence: when one is given, the limits are not looked at.
  std::unique_ptr<ZIMSkinOperator> skin = iBox ? std::make_unique<ZIMSkinOperator>(factory, data, iSurface, *iBox)
                                               : std::make_unique<ZIMSkinOperator>(factory, data, iSurface, iLimits);
  skin->SetFreezeMode(ZIMBodyFreezeMode::kFreezeOff);
  skin->RunOperator();
  ZIMShell* shell = skin->GetShell();
  ZIMBody* result = skin->GetResult();
  ZIM_RETURN_IF_NULL(shell, made);
  // The shell joins the ending body first, so it already has a body of its own when the operator's
  // result body is removed below.
  iEndingBody->AddDomain(shell, ZIMLocation::kFull);
  if (result) factory->Remove(result);
  made.shell = shell;
  made.face = shell->GetFace(1);
  ZIM_RETURN_IF_NULL(made.face, made);
  const std::vector<ZIMSurParam> params = iSurface->GetParams(iPoint);
  // The surface may give several parameters for the point, of which the first is taken. When it
  // gives none, the parameter keeps its default value.
  if (!params.empty()) made.param = params.front();
  made.direction = iVector;
  return made;
}

/// R at the 1-based entry of the context's radii; 0 takes the first.
double RadiusOf(void* iContext, int iInteger) {
  // The context must point to an array of doubles whose length is not known here, so the caller
  // has to keep the number within it. Number 3 reads radii[2]; 0 and negative numbers read
  // radii[0]. A null context gives radius 0.
  const double* radii = static_cast<const double*>(iContext);
  ZIM_RETURN_IF_NULL(radii, 0.0);
  return radii[iInteger > 0 ? iInteger - 1 : 0];
}

/// Whether a contact leaves the support body by a free border: an edge of one face, or a vertex with such an edge.
bool IsAtFreeBorder(ZIMBody* iBody, const ZIMSupContact& iContact) {
  ZIMCell* link = iContact.GetLinkCell();
  // Without a link cell there is no border to test, and TrimRib walks on.
  if (!link) return false;
  // The answer rests on the number of faces that IsFreeBorderEdge reports for the edge in the
  // body; the number of cuttings is not used.
  auto isFree = [iBody](const ZIMEdge* iEdge) {
    int faces = 0;
    int cuttings = 0;
    IsFreeBorderEdge(iBody, iEdge, faces, cuttings);
    return faces == 1;
  };
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(link)) return isFree(edge);
  if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(link)) {
    // One free edge is enough. Edges that are not in this body are passed over, since their face
    // count says nothing about its border.
    for (ZIMEdge* edge : vertex->GetAllEdges())
      if (edge->IsInBody(iBody) && isFree(edge)) return true;
  }
  return false;
}

}  // namespace

// Installs the planar shell as the default ending shell, so a caller that sets no function and
// gives no shell gets a plane.
ZIMPlanarRibMaker::ZIMPlanarRibMaker(ZIMSoftwareConfiguration* iConfig, ZIMRibTopOp* iRibTopOp, ZIMBody* iSupportBody,
                                     ZIMDomain* iSupportDomain, int iSupportSide, ZIMBody* iEndingBody,
                                     const ZIMMathVector& iPlaneDirection, int iPropagationDirection,
                                     bool iMacroToolFlag)
    : _Config(iConfig),
      _SupportSide(iSupportSide),
      _PlaneDirection(iPlaneDirection),
      _EndingShellFunction(&CreatePlanarShell),
      _PropagationDirection(iPropagationDirection),
      _MacroToolFlag(iMacroToolFlag),
      _RibTopOp(iRibTopOp) {
  // The lists are indexed from 1. Two null entries make both sides assignable at once, whichever
  // one the support takes; the ending domain stays null until MakeEndingShell fills it.
  _Bodies.Append(nullptr);
  _Bodies.Append(nullptr);
  _Domains.Append(nullptr);
  _Domains.Append(nullptr);
  _Bodies[_SupportSide] = iSupportBody;
  _Bodies[EndingSide()] = iEndingBody;
  _Domains[_SupportSide] = iSupportDomain;
  for (ZIMRibSupportInit& init : _Inits) {
    init.supportType = kSupportUntyped;
    init.solType = kSolIn;
    init.orientation = 1;
    init.contactType = kContactNoLink;
  }
}

ZIMPlanarRibMaker::~ZIMPlanarRibMaker() { Clean(); }

// Both slots start at the same vertex, but the face and cells go to the support slot alone. The
// ending slot gets its face in MakeEndingShell.
void ZIMPlanarRibMaker::SetInit(ZIMVertex* iVertex, ZIMFace* iFace, ZIMCell* iLinkCell, ZIMCell* iTrackCell,
                                int iOrientation) {
  for (ZIMRibSupportInit& init : _Inits) init.endVertex = iVertex;
  ZIMRibSupportInit& support = _Inits[SupportSlot()];
  support.face = iFace;
  support.linkCell = iLinkCell;
  support.trackCell = iTrackCell;
  support.orientation = iOrientation;
}

// A base cell that is no face becomes a null face here, and Run then returns without a ribbon.
void ZIMPlanarRibMaker::SetInit(const ZIMSupContact& iContact, bool iFlag) {
  SetInit(iContact.GetEndVertex(), ZIMCast<ZIMFace>(iContact.GetBaseCell()), iContact.GetLinkCell(),
          iContact.GetTrackCell(), 1);
  _InitialFlag = iFlag;
}

void ZIMPlanarRibMaker::SetExit(const ZIMSupContact& iContact) {
  _ExitPair = MakeExitPair(iContact);
  // The vertex is kept beside the pair because the pair is moved into the macro tool during Run,
  // while TrimRib and WasExitReached still need the vertex afterwards.
  _ExitVertex = iContact.GetEndVertex();
}

void ZIMPlanarRibMaker::SetExit(ZIMVertex* iVertex, ZIMFace* iFace, ZIMCell* iLinkCell, ZIMCell* iTrackCell,
                                int iOrientation) {
  ZIMSupContact contact(iVertex, iLinkCell, iTrackCell, iFace);
  (void)iOrientation;  // a contact holds no orientation
  SetExit(contact);
}

// These exits are handed to the macro tool too, but they leave _ExitVertex alone, so trimming does
// not look for them.
void ZIMPlanarRibMaker::AppendExit(const ZIMSupContact& iContact) {
  _AdditionalExits.push_back(MakeExitPair(iContact));
}

std::unique_ptr<ZIMSupContacts> ZIMPlanarRibMaker::MakeExitPair(const ZIMSupContact& iContact) const {
  // The ending slot holds just the vertex for now. Its base cell is set in HandExitsToMacroTool,
  // once the ending shell has a face.
  auto pair = std::make_unique<ZIMSupContacts>(2);
  (*pair)[SupportSlot()] = iContact;
  (*pair)[EndingSlot()] = ZIMSupContact(iContact.GetEndVertex());
  return pair;
}

// The three lists run in parallel: entry i of each describes one stopping edge, so they must be of
// equal length. Repeated calls add to what is there.
void ZIMPlanarRibMaker::AddStoppingEdges(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMEdge& iEdges,
                                         const ZIMRawCollint& iSides) {
  for (ZIMFace* face : iFaces) _StoppingFaces.Append(face);
  for (ZIMEdge* edge : iEdges) _StoppingEdges.Append(edge);
  for (int side : iSides) _StoppingSides.Append(side);
}

void ZIMPlanarRibMaker::SetSecondDirection(const ZIMMathVector& iDirection) {
  // The direction can be set once. A second call throws, and so does a call after Run has filled
  // the direction from the normal.
  if (_SecondDirection) ThrowInternalError(kCodeBadPosition);
  _SecondDirection = NormalisedOrX(iDirection);
}

// The context is passed on untouched and is not owned, so it must outlive Run. For the cylindrical
// makers it is the array of radii, and the integer is the entry to use.
void ZIMPlanarRibMaker::SetEndingShellFunction(ZIMEndingShellFunction iFunction, void* iContext, int iInteger) {
  _EndingShellFunction = iFunction;
  _FunctionContext = iContext;
  _FunctionInteger = iInteger;
}

// A given shell goes before the shell function. iOwns decides whether Clean removes the shell from
// the body and the factory or merely drops its reference; iSecondFace replaces the ending face as
// the first guess for the exit's base cell.
void ZIMPlanarRibMaker::SetEndingShell(ZIMShell* iShell, ZIMFace* iFace, const ZIMSurParam& iParam, ZIMCell* iCell,
                                       const ZIMMathVector& iVector, ZIMFace* iSecondFace, bool iOwns) {
  GivenEndingShell given;
  given.shell.shell = iShell;
  given.shell.face = iFace;
  given.shell.param = iParam;
  given.shell.direction = iVector;
  given.cell = iCell;
  _GivenEndingShell = given;
  _SecondFace = iSecondFace;
  _OwnsEndingShell = iOwns;
}

// Takes over both the function and its context, so of this call and SetEndingShellFunction the
// later one holds. A null punch changes nothing.
void ZIMPlanarRibMaker::SetPunchTypeRelimitation(ZIMFilletRlmPunch* iPunch) {
  ZIM_RETURN_IF_NULL(iPunch);
  _Punch = iPunch;
  _FunctionContext = iPunch;
  _EndingShellFunction = &ZIMFilletRlmPunch::CreateJunctionShell;
  DebugStop(kPlanarRibChannel, "Punch Rlm Init");
}

// Ownership passes to the caller, and a second call gives null. _Rib keeps pointing at the ribbon,
// so WasExitReached goes on working as long as the caller keeps it alive.
std::unique_ptr<ZIMRlmRib> ZIMPlanarRibMaker::GetRib() { return std::move(_OwnedRib); }

bool ZIMPlanarRibMaker::WasExitReached(const ZIMSupContact* iContact) const {
  // An exit vertex must have been set even when the caller passes a contact of its own to compare
  // with.
  if (!_ExitVertex) ThrowInternalError(kCodeBadPosition);
  if (!_Rib) return false;
  ZIMTopRibNuplet* end = _Rib->GetEndNuplet(_PropagationDirection);
  ZIMVertex* target = iContact ? iContact->GetEndVertex() : _ExitVertex;
  // Compares vertices by identity on the support side, at the end towards which the ribbon was
  // propagated.
  return end->GetEndVertex(_PropagationDirection, _SupportSide) == target;
}

void ZIMPlanarRibMaker::Clean() {
  // From this level on, a cleaned maker can run again; below it the flag stays set and a later Run
  // returns at once.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_PropagCoarseForTritangentOnSkin, _Config, "ZIMPlanarRibMaker::Clean"))
    _HasRun = false;
  if (auto* shell = static_cast<ZIMShell*>(_Domains.Size() >= EndingSide() ? _Domains[EndingSide()] : nullptr)) {
    ZIMBody* endingBody = _Bodies[EndingSide()];
    ZIMGeoFactory* factory = FactoryOf(endingBody);
    // Gives back the reference that MakeEndingShell took. Destroying the shell is a separate
    // matter, done below just when the maker owns it.
    shell->Release();
    if (_OwnsEndingShell && factory) {
      endingBody->RemoveDomain(shell);
      factory->Remove(shell);
    }
    _Domains[EndingSide()] = nullptr;
  }
  // The ribbon goes before the macro tool because it was built with a bare pointer to that tool.
  _OwnedRib.reset();
  _Rib = nullptr;
  _MacroTool.reset();
  _ExitPair.reset();
  _AdditionalExits.clear();
  _ExitVertex = nullptr;
  _InitialFlag = true;
  _SnappingFaces.RemoveAll();
}

// ---- Geometry services ----------------------------------------------------------------------------------------------

namespace {

/// An edge of the body at the vertex that bounds the face, or whose records lie on it; failing that, an edge among
/// the vertex's own records that bounds the face, which then becomes the link cell.
ZIMEdge* FindEdgeOfFace(ZIMVertex* iVertex, ZIMFace* iFace, ZIMBody* iBody, ZIMCell*& ioLinkCell) {
  // An error in the search counts as not finding an edge: it is flushed, and the caller goes on to
  // its next way.
  try {
    for (ZIMEdge* edge : iVertex->GetAllEdges()) {
      if (iBody && !edge->IsInBody(iBody)) continue;
      if (edge->IsOnBoundaryOf(iFace)) return edge;
      // The edge may lie on the face without bounding it, so its records are searched for the face
      // as well.
      ZIMListPtrZIMCell hosts;
      ZIMTopCutting::GetCuttingOrLyingOn(edge, hosts);
      if (hosts.Locate(iFace) > 0) return edge;
    }
    // Reached when no edge at the vertex serves. The vertex may then lie on a boundary edge that
    // does not end there, and its own records name that edge.
    ZIMListPtrZIMCell hosts;
    ZIMTopCutting::GetCuttingOrLyingOn(iVertex, hosts);
    for (ZIMCell* host : hosts) {
      ZIMEdge* edge = ZIMCast<ZIMEdge>(host);
      if (edge && edge->IsOnBoundaryOf(iFace)) {
        ioLinkCell = edge;
        return edge;
      }
    }
  } catch (const ZIMError& error) {
    ZIMTopRibObject::FilteredFlush(error);
  }
  return nullptr;
}

}  // namespace

namespace {

/// The parameter on the surface of the first point of the macro point on an edge curve with a p-curve on the surface,
/// when there is one (oHasParam); false, reported, at a point whose curve is no edge curve.
bool FindParamOnEdgeCurves(ZIMMacroPoint& iMacroPoint, ZIMSurface* iSurface, ZIMSurParam& oParam, bool& oHasParam) {
  for (ZIMPoint* point : iMacroPoint.GetPoints()) {
    auto* onEdgeCurve = ZIMCast<ZIMPointOnEdgeCurve>(point);
    if (!onEdgeCurve) continue;
    // Every edge curve counts as a merged curve here: one made of a single curve is merged trivially.
    ZIMEdgeCurve* edgeCurve = onEdgeCurve->GetEdgeCurve();
    // False here means a failure, unlike the true with oHasParam still false at the end, which
    // means that no point gave a parameter.
    ZIM_RETURN_IF_NULL(edgeCurve && edgeCurve->IsATypeOf(kEdgeCurveType), false);
    if (ZIMPCurve* pcurve = edgeCurve->GetPCurve(iSurface)) {
      // The point's parameter belongs to the edge curve and has to be converted to the p-curve's
      // own parameter before the p-curve can be evaluated.
      oParam = pcurve->EvalSurParam(edgeCurve->GetEquivalentParam(onEdgeCurve->GetParam(), edgeCurve, pcurve));
      oHasParam = true;
      return true;
    }
  }
  return true;
}

}  // namespace

// Tries the ways to the vertex's parameter on the face in turn: a point the vertex already has on
// the surface, an evaluation on the link or track edge, the p-curve of an edge found on the face,
// the vertex's edge curves, and last the geometry of the link cell. The edge evaluation yields
// point and normal directly; the others yield a parameter that is evaluated at the end. The link
// cell may be replaced on the way, and the caller keeps the new one.
bool ZIMPlanarRibMaker::ComputePointAndNormal(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex,
                                              ZIMCell*& ioLinkCell, ZIMCell* iTrackCell, ZIMFace* iFace, ZIMBody* iBody,
                                              ZIMMathPoint& oPoint, ZIMMathVector& oNormal) {
  ZIM_RETURN_IF_NULL(iVertex && iFace, false);
  ZIMMacroPoint* macroPoint = iVertex->GetMacroPoint();
  ZIM_RETURN_IF_NULL(macroPoint, false);
  short faceOrientation = 1;
  ZIMSurface* surface = iFace->GetSurface(&faceOrientation);

  ZIMSurParam param;
  bool hasParam = false;
  if (ZIMPointOnSurface* onSurface = surface ? macroPoint->GetPointOnSurface(surface) : nullptr) {
    param = onSurface->GetParam();
    hasParam = true;
  }
  if (!hasParam) {
    // The link cell is preferred; the track cell is used when the link is no edge.
    ZIMEdge* edge = ZIMCast<ZIMEdge>(ioLinkCell);
    if (!edge) edge = ZIMCast<ZIMEdge>(iTrackCell);
    if (edge) {
      try {
        // A false result or an error does not end the search: both lead on to the next way.
        if (EvalOnCell(iConfig, iVertex, edge, iFace, kCellPointAndDirection, &oPoint, &oNormal)) return true;
      } catch (const ZIMError& error) {
        FilteredFlush(error);
      }
    }
    ZIMEdge* bounding = FindEdgeOfFace(iVertex, iFace, iBody, ioLinkCell);
    if (bounding) {
      ZIMCrvParam onCurve;
      ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(iConfig, iVertex, bounding, iFace, onCurve);
      ZIM_RETURN_IF_NULL(pcurve, false);
      param = pcurve->EvalSurParam(onCurve);
      hasParam = true;
    } else {
      if (!surface) ThrowInternalError(kCodeBadTopology);
      if (!FindParamOnEdgeCurves(*macroPoint, surface, param, hasParam)) return false;
      // The last resort, tried when the edge curves were sound but none had a p-curve on this
      // surface.
      if (!hasParam) hasParam = TopologicalBasic::GetGeometryOn(iConfig, iFace, ioLinkCell, iVertex, param);
      ZIM_RETURN_IF_NULL(hasParam, false);
    }
  }
  if (!surface) ThrowInternalError(kCodeBadTopology);
  const ZIMSurEvalLocal local = surface->Eval(param, 1);
  oPoint = local.GetPoint();
  // A surface may have no normal at a parameter, as at a degenerate point; the method then fails
  // although the point has been written.
  const std::optional<ZIMMathDirection> normal = surface->EvalNormal(param);
  ZIM_RETURN_IF_NULL(normal, false);
  // Turns the surface's normal into the face's: with face orientation -1, (0, 0, 1) becomes (0, 0,
  // -1).
  oNormal = ZIMMathVector(*normal) * double(faceOrientation);
  return true;
}

// The plane passes through the point and is spanned by the two directions. The context, the
// integer and the backwards flag play no part in it.
ZIMEndingShell ZIMPlanarRibMaker::CreatePlanarShell(ZIMSoftwareConfiguration* iConfig, void*,
                                                    const ZIMMathPoint& iPoint, const ZIMMathVector& iFirstDirection,
                                                    const ZIMMathVector& iSecondDirection, int, bool,
                                                    ZIMBody* iSupportBody, ZIMBody* iEndingBody) {
  ZIMEndingShell none;
  ZIM_RETURN_IF_NULL(iSupportBody && iEndingBody, none);
  const ZIMMathPlane plane(iPoint, iFirstDirection, iSecondDirection);
  const ZIMMathBox box = iSupportBody->GetBoundingBox();
  // A plane that misses the support body's box cannot meet the body, so the empty result makes
  // MakeEndingShell fail and Run stop.
  if (!box.IsIntersecting(plane)) return none;
  ZIMPlane* surface = iEndingBody->GetFactory()->CreatePlane(plane);
  ZIMEndingShell made = MakeSkinShell(iConfig, surface, ZIMSurLimits(), &box, iPoint, iFirstDirection, iEndingBody);
  DebugStop(kDisplayChannel, "PlanarRib Init.2/2", made.shell);
  return made;
}

ZIMEndingShell ZIMPlanarRibMaker::CreateCylindricalShell(ZIMSoftwareConfiguration* iConfig, void* iContext,
                                                         const ZIMMathPoint& iPoint,
                                                         const ZIMMathVector& iFirstDirection,
                                                         const ZIMMathVector& iSecondDirection, int iInteger,
                                                         bool iBackwards, ZIMBody*, ZIMBody* iEndingBody) {
  ZIMEndingShell none;
  ZIM_RETURN_IF_NULL(iEndingBody, none);
  const double radius = RadiusOf(iContext, iInteger);
  // The sign moves the cylinder's centre to the other side of the point when the ribbon runs the
  // other way. With first direction x and second z, backwards gives n = (0, -1, 0) and forwards n
  // = (0, 1, 0).
  const double sign = iBackwards ? 1 : -1;
  const ZIMMathVector n = NormalisedOrX(Cross(sign * iFirstDirection, iSecondDirection));
  const ZIMMathVector u = -1.0 * n;
  // The centre lies one radius along n, and u points back from it to the point, so the surface
  // starts at the point. With the point at the origin, radius 5 and n = (0, 1, 0), the centre is
  // (0, 5, 0), and 5 along u = (0, -1, 0) returns to the origin.
  const ZIMMathAxis axes(iPoint + radius * n, u, iFirstDirection);
  ZIMSurface* cylinder =
      iEndingBody->GetFactory()->CreateCylinder(axes, radius, -radius, radius, 0, std::numbers::pi / 2);
  ZIMEndingShell made =
      MakeSkinShell(iConfig, cylinder, cylinder->GetLimits(), nullptr, iPoint, iFirstDirection, iEndingBody);
  DebugStop(kDisplayChannel, "CylindricalRib Init.2/2", made.shell);
  return made;
}

ZIMEndingShell ZIMPlanarRibMaker::CreateCylindricalShellInverted(
    ZIMSoftwareConfiguration* iConfig, void* iContext, const ZIMMathPoint& iPoint, const ZIMMathVector& iFirstDirection,
    const ZIMMathVector& iSecondDirection, int iInteger, bool iBackwards, ZIMBody* iSupportBody, ZIMBody* iEndingBody) {
  // Here 0 asks for the plane, unlike in CreateCylindricalShell, where it takes the first radius.
  if (iInteger == 0)
    return CreatePlanarShell(iConfig, iContext, iPoint, iFirstDirection, iSecondDirection, 0, iBackwards, iSupportBody,
                             iEndingBody);
  ZIMEndingShell none;
  ZIM_RETURN_IF_NULL(iEndingBody, none);
  const double radius = RadiusOf(iContext, iInteger);
  const double sign = iBackwards ? 1 : -1;
  const ZIMMathVector n = NormalisedOrX(Cross(sign * iFirstDirection, iSecondDirection));
  // The centre lies behind the point along the first direction, not across it: for the origin,
  // radius 5 and first direction x it is (-5, 0, 0), and 5 along x leads back to the point. The
  // surface leaves the point along -n, which is why -n is returned as the shell's direction.
  const ZIMMathAxis axes(iPoint - radius * iFirstDirection, iFirstDirection, -1.0 * n);
  // The upper angle is 3.9 quarter turns, 351 degrees, which leaves a gap of 9 degrees so that the
  // cylinder does not close on itself.
  ZIMSurface* cylinder =
      iEndingBody->GetFactory()->CreateCylinder(axes, radius, -radius, radius, 0, 3.9 * std::numbers::pi / 2);
  ZIMEndingShell made = MakeSkinShell(iConfig, cylinder, cylinder->GetLimits(), nullptr, iPoint, -1.0 * n, iEndingBody);
  DebugStop(kDisplayChannel, "CylindricalRib Init.2/2", made.shell);
  return made;
}

// ---- Running --------------------------------------------------------------------------------------------------------

namespace {

/// The plane direction and the second direction lose their component along the plane of the snapping face that
/// holds the point; d too, normalised.
bool SnapOnFace(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, ZIMFace* iFace, const ZIMMathPoint& iPoint,
                ZIMMathVector& ioNormal, ZIMMathVector& ioPlaneDirection) {
  short orientation = 1;
  auto* plane = ZIMCast<ZIMPlane>(iFace->GetSurface(&orientation));
  // Snapping works on planar faces alone; for others the caller tries its next face.
  if (!plane) return false;
  const std::vector<ZIMSurParam> params = plane->GetParams(iPoint);
  if (params.empty()) return false;
  const ZIMMathPoint foot = plane->EvalPoint(params.front());
  // The parameter is that of a foot on the unbounded plane, so the point must lie within the
  // resolution of it, and then not outside the face itself.
  if ((iPoint - foot).Norm() > iFactory->GetResolution()) return false;
  const ZIMTopologicalOperator topOp(iFactory, ZIMTopData(iConfig));
  if (topOp.CalculatePosition(iFace, params.front()) == kPositionOutside) return false;
  const std::optional<ZIMMathDirection> normal = plane->EvalNormal(params.front());
  if (!normal) return false;
  const ZIMMathVector n(*normal);
  // Taking away the part along n lays the vector in the face's plane: (0.6, 0, 0.8) with n = (0,
  // 0, 1) leaves (0.6, 0, 0), normalised to (1, 0, 0). As n occurs twice in the product, its sign
  // does not matter and the face's orientation is not needed.
  ioNormal = NormalisedOrX(ioNormal - Dot(ioNormal, n) * n);
  ioPlaneDirection = ioPlaneDirection - Dot(ioPlaneDirection, n) * n;
  return true;
}

}  // namespace

void ZIMPlanarRibMaker::Run(bool iPropagate) {
  if (_HasRun) return;
  // Set before any work, so a run that stops early is not repeated by a second call.
  _HasRun = true;
  ZIMBody* supportBody = _Bodies[_SupportSide];
  ZIMBody* endingBody = _Bodies[EndingSide()];
  ZIMRibSupportInit& support = _Inits[SupportSlot()];
  ZIMRibSupportInit& ending = _Inits[EndingSlot()];
  ZIM_RETURN_IF_NULL(supportBody && endingBody && support.endVertex && support.face);
  ZIMGeoFactory* factory = endingBody->GetFactory();

  ZIMMathPoint point;
  ZIMMathVector normal;
  // The support's link cell is passed by reference: an edge found during the evaluation replaces
  // it and is then used for the first nuplet.
  if (!ComputePointAndNormal(_Config, support.endVertex, support.linkCell, support.trackCell, support.face, supportBody,
                             point, normal))
    return;
  normal = normal * double(support.orientation);

  // Has to come before the shell is made, because the shell function receives both directions.
  SnapDirections(factory, point, normal);
  DebugStop(kDisplayChannel, "Planar Rib Init.1.2");

  if (!MakeEndingShell(point)) return;
  ZIMVY_NQRX::Save("PlanarRibMaker", supportBody, endingBody);
  auto* shell = static_cast<ZIMShell*>(_Domains[EndingSide()]);
  // This is reported without stopping; the run goes on with the shell as it is.
  if (!endingBody->HasDomain(shell)) Trace("Error ZIMPlanarRibMaker: External Shell is not inside Body;");

  short faceOrientation = 1;
  ZIMSurface* endingSurface = ending.face->GetSurface(&faceOrientation);
  ZIM_RETURN_IF_NULL(endingSurface);
  const std::optional<ZIMMathDirection> endNormal = endingSurface->EvalNormal(_EndParam);
  ZIM_RETURN_IF_NULL(endNormal);
  // The normal follows the face and the ending init's orientation, at the parameter
  // MakeEndingShell stored. OrientEndingSide may reverse that init later, but this vector keeps
  // its value.
  const ZIMMathVector planeNormal = ZIMMathVector(*endNormal) * double(faceOrientation * ending.orientation);

  TieInitialVertex(endingSurface, factory);
  // Must follow MakeEndingShell, where the punch's junction function runs, and precede the handing
  // over of exits. It replaces an exit set earlier.
  if (_Punch) SetExit(_Punch->GetLastConnectedVertex());
  MakeMacroTool();
  HandExitsToMacroTool();
  HandStoppingEdgesToMacroTool();
  MakeRibbon(planeNormal);
  OrientEndingSide(normal, planeNormal);
  StartAndPropagate(iPropagate);
  ZIMVY_NQRX::Save("PlanarRibMaker_AfterRun", supportBody, endingBody, _ExitVertex);
}

void ZIMPlanarRibMaker::SnapDirections(ZIMGeoFactory* iFactory, const ZIMMathPoint& iPoint, ZIMMathVector& ioNormal) {
  if (iFactory) {
    // The first face that holds the point decides; later faces are not tried.
    for (ZIMFace* face : _SnappingFaces) {
      if (!SnapOnFace(_Config, iFactory, face, iPoint, ioNormal, _PlaneDirection)) continue;
      // A second direction set by the caller gives way to the snapped normal, which is filled in
      // below.
      _SecondDirection.reset();
      break;
    }
  }
  if (!_SecondDirection) _SecondDirection = ioNormal;
}

void ZIMPlanarRibMaker::HandStoppingEdgesToMacroTool() {
  // Stopping faces outside the support domain are skipped, so a caller may pass faces that belong
  // to other domains.
  for (int i = 1; i <= _StoppingFaces.Size(); ++i)
    if (_StoppingFaces[i]->IsInDomain(_Domains[_SupportSide]))
      _MacroTool->AddSplittingEdge(_StoppingFaces[i], _StoppingEdges[i], short(_StoppingSides[i]), false);
}

// The plane normal matters for a circular ribbon alone. Both kinds refer to the macro tool by bare
// pointer, so it must exist before this step.
void ZIMPlanarRibMaker::MakeRibbon(const ZIMMathVector& iPlaneNormal) {
  if (_ForcesCircularity)
    _OwnedRib = std::make_unique<ZIMCircRib>(_MacroTool.get(), ZIMMathDirection(iPlaneNormal));
  else {
    _OwnedRib = std::make_unique<ZIMRlmRib>();
    _OwnedRib->SetMacroTool(_MacroTool.get());
  }
  _Rib = _OwnedRib.get();
}

bool ZIMPlanarRibMaker::MakeEndingShell(const ZIMMathPoint& iPoint) {
  ZIMRibSupportInit& ending = _Inits[EndingSlot()];
  ZIMEndingShell made;
  if (_GivenEndingShell) {
    made = _GivenEndingShell->shell;
    ending.linkCell = _GivenEndingShell->cell;
    // A given direction may have any length and is normalised here; one made by a function is
    // taken as it comes.
    made.direction = NormalisedOrX(made.direction);
  } else {
    // Relies on SnapDirections having filled the second direction, which is dereferenced without a
    // test.
    made = _EndingShellFunction(_Config, _FunctionContext, iPoint, _PlaneDirection, *_SecondDirection, _FunctionInteger,
                                _PropagationDirection == kBackward, _Bodies[_SupportSide], _Bodies[EndingSide()]);
  }
  ZIM_RETURN_IF_NULL(made.shell && made.face, false);
  ending.face = made.face;
  _EndParam = made.param;
  _Domains[EndingSide()] = made.shell;
  // Holds the shell for as long as the maker refers to it; Clean releases it.
  made.shell->AddRef();
  // From here on the plane direction is the shell's own, which can differ from the one passed in,
  // as with the inverted cylinder. OrientEndingSide reads this new value.
  _PlaneDirection = made.direction;
  return true;
}

// Gives the start vertex a point on the ending surface, so that it is known on both sides. A
// vertex that already has one is left as it is.
void ZIMPlanarRibMaker::TieInitialVertex(ZIMSurface* iSurface, ZIMGeoFactory* iFactory) {
  ZIMVertex* vertex = _Inits[SupportSlot()].endVertex;
  ZIMMacroPoint* macroPoint = vertex->GetMacroPoint();
  if (!macroPoint || macroPoint->GetPointOnSurface(iSurface)) return;
  ZIMPointOnSurface* onSurface = iFactory->CreatePointOnSurface(iSurface, _EndParam);
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, _Config, "ZIMPlanarRibMaker::Run")) {
    const double distance = (vertex->GetMathPoint() - onSurface->GetMathPoint()).Norm();
    const double resolution = iFactory->GetResolution();
    // With a resolution of 0.001, a distance of 0.05 is tied silently, 0.5 is tied and traced, and
    // 1.5 throws. Below this level, any distance is tied without a word.
    if (distance > kMaxTieDistance * resolution) {
      Trace("PlanarRibMaker : Tentative d'append d'un POS ds un MP a une dist = ", distance);
      // The new point is taken out of the factory before the throw, so the failed tie leaves
      // nothing behind.
      iFactory->Remove(onSurface);
      ThrowInternalError(kCodeBadPosition);
    }
    if (distance > kReportedTieDistance * resolution)
      Trace("PlanarRibMaker : Append d'un POS ds un MP a une dist = ", distance);
  }
  macroPoint->AddPoint(onSurface);
  iFactory->Remove(onSurface, ZIMRemoveMode::kAlone);
}

void ZIMPlanarRibMaker::MakeMacroTool() {
  ZIMRawCollint duplications;
  duplications.Append(0);
  duplications.Append(0);
  // Just the support side is flagged for duplication: with the support on side 1 the list is (1,
  // 0), on side 2 it is (0, 1).
  duplications[_SupportSide] = 1;
  _MacroTool = std::make_unique<ZIMRlmMacroTool>(_Config);
  _MacroTool->Set(_Bodies[EndingSide()], 2, kSolIn, &_Bodies, &_Domains, nullptr, &duplications, _MacroToolFlag);
  _MacroTool->SetMasterOperator(this);
  _MacroTool->SetPartingElement(_Parting, kNoPartingTypes, kNoPartingTypes);
  _MacroTool->SetDefaultTypeSol(kSolIn);
  _MacroTool->SetRibTopOp(_RibTopOp);
}

void ZIMPlanarRibMaker::HandExitsToMacroTool() {
  ZIMFace* endingFace = _Inits[EndingSlot()].face;
  // Finds the face of the ending shell that carries the exit and corrects the guessed base cell to
  // it. An exit that lies on no face of the shell is not handed over, and the ribbon runs without
  // it.
  auto layDown = [this](ZIMSupContacts& ioPair) {
    ZIMSupContact& onEnding = ioPair[EndingSlot()];
    ZIMVertex* vertex = onEnding.GetEndVertex();
    ZIMFace* found = nullptr;
    if (!vertex || !LayDownExit(vertex->GetMacroPoint(), found)) return false;
    if (found && found != onEnding.GetBaseCell()) onEnding.SetBaseCell(found);
    return true;
  };
  if (_ExitPair) {
    (*_ExitPair)[EndingSlot()].SetBaseCell(_SecondFace ? _SecondFace : endingFace);
    // The move leaves _ExitPair null; later steps use _ExitVertex.
    if (layDown(*_ExitPair)) _MacroTool->SetExitContact(std::move(_ExitPair));
  }
  for (std::unique_ptr<ZIMSupContacts>& pair : _AdditionalExits) {
    if (!pair || !(*pair)[EndingSlot()].GetEndVertex()) continue;
    (*pair)[EndingSlot()].SetBaseCell(endingFace);
    if (layDown(*pair)) _MacroTool->SetExitContact(std::move(pair));
  }
}

void ZIMPlanarRibMaker::OrientEndingSide(const ZIMMathVector& iNormal, const ZIMMathVector& iPlaneNormal) {
  // The sign tells whether the two normals, in this order, turn along or against the plane
  // direction. For normal (0, 0, 1), plane normal (0, 1, 0) and direction (1, 0, 0) the cross
  // product is (-1, 0, 0) and the turn is -1. With the support on the first side that is the
  // expected sign, so the ribbon would run in direction 1; if it is to run in direction -1, the
  // ending orientation is reversed.
  const double turn = Dot(Cross(iNormal, iPlaneNormal), _PlaneDirection);
  // A turn near 0 means that the three vectors almost lie in one plane and the sign is unreliable.
  // This is traced, and the run continues.
  if (std::abs(turn) < ZIMGetDefaultTolerance().GetParameterTolerance())
    Trace("Error ZIMPlanarRibMaker: check input geometric direction.");
  const int sign = ZIMSignOf(turn);
  const int expectedSign = _SupportSide == kFirstSupport ? -1 : 1;
  const int expected = sign == expectedSign ? 1 : -1;
  if (expected != _PropagationDirection) _Inits[EndingSlot()].orientation *= -1;
}

void ZIMPlanarRibMaker::StartAndPropagate(bool iPropagate) {
  const int direction = _PropagationDirection;
  try {
    // Without a first nuplet there is nothing to propagate: the ribbon is dropped and GetRib gives
    // null.
    if (!_Rib->MakeAndAddNupletWithInits(direction, _Inits, nullptr, _InitialFlag)) {
      _OwnedRib.reset();
      _Rib = nullptr;
      return;
    }
    _Rib->SetExit(direction, nullptr, 1);
    if (iPropagate) {
      _Rib->SetDirection(direction, true);
      _Rib->ContinueRibbon(direction, ZIMTopRibPropagation::kNormal);
      _Rib->UnsetDirection(direction);
      // 3 minus the side is the opposite side, 2 for 1 and 1 for 2, so this concerns the ending
      // shell and leaves the support's cutting alone.
      if (!_KeepsCuttingOnPlane) _Rib->UnsetCutting(3 - _SupportSide, false, false, false, false, true);
    }
    TrimRib();
  } catch (const ZIMError&) {
    // A half-made ribbon is not kept. The error still reaches the caller of Run.
    _OwnedRib.reset();
    _Rib = nullptr;
    throw;
  }
}

bool ZIMPlanarRibMaker::LayDownExit(ZIMMacroPoint* iPoint, ZIMFace*& oFace) {
  auto* shell = static_cast<ZIMShell*>(_Domains.Size() >= EndingSide() ? _Domains[EndingSide()] : nullptr);
  ZIM_RETURN_IF_NULL(shell && iPoint, false);
  ZIMGeoFactory* factory = iPoint->GetFactory();
  const bool isRecent = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP3, _Config, "ZIMPlanarRibMaker::LayDownExit");
  // Widens the resolution by the spread of the macro point's own points: 0.001 with a box diagonal
  // of 0.004 gives 0.005.
  const double tolerance = factory->GetResolution() + iPoint->GetBox().GetDiagonal();
  const ZIMMathPoint position = iPoint->GetMathPoint();
  const ZIMTopologicalOperator topOp(factory, ZIMTopData(_Config));
  bool found = false;
  for (int i = 1; ZIMFace* face = shell->GetFace(i); ++i) {
    ZIMSurface* surface = face->GetSurface();
    if (!surface) continue;
    const bool boxHolds = face->GetBoundingBox().IsContaining(position, tolerance);
    // Several faces may share one surface, so from the recent level on a point on the surface
    // counts for a face just when the face's box also holds it.
    if (iPoint->GetPointOnSurface(surface) && (!isRecent || boxHolds)) {
      oFace = face;
      return true;
    }
    if (!boxHolds) continue;
    std::optional<ZIMSurParam> param;
    if (!isRecent) {
      const std::vector<ZIMSurParam> params = surface->GetParams(position);
      // Older levels accept a direct inversion if it is unique; with no parameter or several, the
      // inclusion below decides.
      if (params.size() == 1) param = params.front();
    }
    if (!param) {
      std::unique_ptr<ZIMInclusionPtSur> inclusion =
          ZIMCreateInclusion(factory, _Config, position, surface, tolerance, ZIMSkillValue::kRunOnRequest);
      if (!inclusion) continue;
      if (const ZIMSurLimits* limits = face->GetLimits()) inclusion->SetLimits(*limits);
      inclusion->Run();
      // No point leaves nothing to lay down and several leave the choice open, so the face is
      // passed over in both cases.
      if (inclusion->GetNumberOfPoints() != 1) continue;
      inclusion->BeginningPoint();
      inclusion->NextPoint();
      param = inclusion->GetParam();
    }
    if (topOp.CalculatePosition(face, *param) == kPositionOutside) continue;
    if ((surface->EvalPoint(*param) - position).Norm() >= tolerance) continue;
    oFace = face;
    found = true;
    // Gives the exit vertex a point on this surface, so that a later search finds it there without
    // an inclusion.
    iPoint->AddPoint(factory->CreatePointOnSurface(surface, *param));
    // Older levels go on through the shell and can add a point on each further face that holds the
    // position; oFace is then the last face found.
    if (isRecent) return true;
  }
  return found;
}

void ZIMPlanarRibMaker::TrimRib() {
  ZIM_RETURN_IF_NULL(_Rib);
  const int direction = _PropagationDirection;
  const int first = _Rib->GetEndNupletIndex(-direction);
  const int last = _Rib->GetEndNupletIndex(direction);
  // Index 0 stands for no nuplet at that end, so there is nothing to trim.
  if (first == 0 || last == 0) return;
  const bool stopsAtExit = HasLevel(ZIMQRXVersionLevel_Fillet_R16SP4, _Config, "ZIMPlanarRibMaker::TrimRib");
  ZIMBody* supportBody = _Bodies[_SupportSide];
  // Walks from the starting end in the direction of propagation. With direction -1 and ends 4 and
  // 1 it visits 4, 3, 2, 1; the test for the last one stands at the bottom so that it is examined
  // too.
  for (int index = first;; index += direction) {
    const ZIMSupContact contact = _Rib->GetNuplet(index)->GetSupContact(direction, _SupportSide);
    // The exit is tested before the free border, so a nuplet that meets both conditions is trimmed
    // as an exit.
    if (stopsAtExit && _ExitVertex && contact.GetEndVertex() == _ExitVertex) {
      int from = index;
      _Rib->RemoveFrom(from, direction, false);
      _Rib->SetEndOfRib(from, direction);
      return;
    }
    // At a free border the end of the ribbon is marked here, without the removal that the exit
    // case makes.
    if (IsAtFreeBorder(supportBody, contact)) {
      _Rib->SetEndOfRib(index, direction);
      return;
    }
    if (index == last) return;
  }
}
