/*
 * Adapts the blend section to a variable fillet, where two rolling supports are accompanied by
 * guide curves. Most overrides call the base first, or choose what it is asked, and then correct
 * the result for the guides. Pointed ends take a longer path: CheckIfPointedBlend collects
 * vertices with one sign each, from the shared utilities or from FindPointedVertices and
 * AreTangents, keeps those that end the chain, and stores singular contacts in the blend tool.
 * ComputeParamOnCommonCurve reads the start contact from that same tool. Support positions count
 * from 1, while the connect's supports and the contact lists are indexed from 0.
 */
#include "fillet/variants/FilVarNuplet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "fillet/ends/ZIMPointedBlendUtilities.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMLaw.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMCurveClosure.h"
#include "geoops/connect/ZIMConnect.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ZIMXParam.h"
#include "ribbon/model/extend_curve_limits.h"
#include "ribbon/propagation/hermetisation.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/adjacency.h"
#include "topology/sharpness.h"
#include "topops/ZIMCreateCleanCurve.h"

namespace {

/// The limits of a guide grow by this share of their length at each end.
constexpr double kGuideExtension = 0.2;
/// The cosine of 89.5 degrees: an edge this near to lying in a face touches it tangentially.
constexpr double kTangentCosine = ZIMHalfDegree;
/// The contact of a pointed end on the chain, which has no link.
constexpr int kContactOnChain = kContactNoLink;

}  // namespace

FilVarNuplet::FilVarNuplet(int iNbSupports) : FilNuplet(iNbSupports) {}

FilVarNuplet::~FilVarNuplet() = default;

// A section without a blend tool also counts as open, so a true result does not prove that a tool
// exists; callers have to test for it themselves.
bool FilVarNuplet::IsOnOpenChain() const {
  const ZIMBlendTool* tool = GetBlendTool();
  const ZIMEdgeRibbon* chain = tool ? tool->GetSA() : nullptr;
  return !chain || !chain->IsClosed();
}

// ---- Tracks and solution types

ZIMCell* FilVarNuplet::CreateRawTrack(int iSupport) { return ZIMTopRibNuplet::CreateRawTrack(iSupport); }

int FilVarNuplet::GetSolType(int iNbSupports, const int* iSupports) const {
  // Only the request over all supports is narrowed to the rolling pair. A caller that names its
  // own supports, or a closed chain, gets the base answer unchanged.
  if (iNbSupports == kAllSupports && IsOnOpenChain()) {
    const ZIMBlendTool* tool = GetBlendTool();
    if (tool) {
      // The guides of an open chain run out where the fillet goes on over its ends.
      const std::array<int, 2> rolling{tool->GetPosRolling(1), tool->GetPosRolling(2)};
      return FilNuplet::GetSolType(2, rolling.data());
    }
  }
  return FilNuplet::GetSolType(iNbSupports, iSupports);
}

bool FilVarNuplet::IsSolOkOnSupport(int iSupport, int iType1, int iType2) const {
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  // The support type is a set of bits, so the guide flag is masked out rather than compared. The
  // two solution types are not looked at in this case.
  if (macroTool && (macroTool->GetSupportType(iSupport) & kSupportGuide) && IsOnOpenChain()) return true;
  return FilNuplet::IsSolOkOnSupport(iSupport, iType1, iType2);
}

// ---- Edge matching

bool FilVarNuplet::EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& ioSecondDistance) {
  ZIM_RETURN_IF_NULL(iEdge, false);
  // The base starts from the largest double instead of the caller's distance, so its result is
  // independent of earlier candidates; the minimum is then taken against the caller's value. When
  // the base finds no match, ioDistance stays as it was.
  double distance = std::numeric_limits<double>::max();
  if (!FilNuplet::EdgeMatching(iEdge, distance, ioSecondDistance)) return false;
  ioDistance = std::min(ioDistance, distance);

  // Along the chain, the distance that counts is the one between the middles of the guide track and of the edge.
  const int guide = GetBlendTool()->GetPosGuide(1);
  // Without an edge under guide 1 there is no track to measure along, and the base's match stands
  // with the second distance it left.
  if (!ZIMCast<ZIMEdge>(GetSupp(guide)->GetSuppCell())) return true;
  ZIMCrvParam low, high;
  GetEndParam(kAtStart, guide, low);
  GetEndParam(kAtEnd, guide, high);
  ZIMMathPoint onGuide;
  if (!EvalOnNuplet(guide, ZIMCrvParam(0.5, low, high), &onGuide, nullptr)) ThrowInternalError(kCodeBadSupportIndex);
  const ZIMCrvLimits limits = iEdge->GetLimits();
  const ZIMMathPoint onEdge = iEdge->GetCurve()->EvalPoint(ZIMCrvParam(0.5, limits));
  const double apart = onGuide.DistanceTo(onEdge);

  const double tolerance = ZIMGetTolerance(GetFactory()).GetResolution();
  const double factor = ZIMGetDefaultTolerance().GetScalarEpsilon();
  // The new distance replaces the old one only when it is smaller by more than a relative share
  // plus the tolerance, so near-equal candidates do not displace each other. With a tolerance of
  // 0.001 and a negligible factor, 9.9995 does not replace 10, but 9.9 does.
  if (apart - ioSecondDistance < -(std::max(std::abs(ioSecondDistance), std::abs(apart)) * factor + tolerance))
    ioSecondDistance = apart;
  return true;
}

// No argument is read or written: the start, end and cyclic arguments come back as the caller set
// them, and only the returned number carries information.
int FilVarNuplet::EdgeMatchingTopo(ZIMEdge*, int, ZIMRawCollPV*, int*, int*, bool*, bool) {
  return ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, GetSoftwareConfiguration(),
                               "FilVarNuplet::EdgeMatchingTopo")
             ? -1
             : 0;
}

// ---- The connect

namespace {

/// The faces keep the inputs that the blend section gave them; the guides come after them.
void PlaceGuidesAfterFaces(ZIMConnect& ioConnect, int iNbSupports) {
  if (iNbSupports == 3)
    ioConnect.SetSupportOrder({ioConnect.GetInputOfSupport(0), 2, ioConnect.GetInputOfSupport(1), 0});
  else
    ioConnect.SetSupportOrder({0, 3, 1, 2});
}

/// The limits of the guide edge, grown at each end; a curve that closes smoothly is not extrapolated, its ends already
/// meet.
ZIMCrvLimits ExtendedGuideLimits(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge,
                                 bool iMayExtrapolate) {
  ZIMEdgeCurve* curve = iEdge->GetCurve();
  const ZIMCrvLimits limits = iEdge->GetLimits();
  bool isExtrapolated = iMayExtrapolate;
  // The closure analysis runs only when extrapolation is allowed at all, since its result could
  // not change anything otherwise.
  if (isExtrapolated) {
    ZIMCurveClosure closure(iFactory, curve, limits);
    closure.Run();
    isExtrapolated = !closure.IsClosedG1();
  }
  ZIMCrvLimits extended;
  // The share applies to each end separately: a guide limited to 0 and 10 asks for 2 more on both
  // sides, that is -2 to 12. The curve's own maximal limits are handed over too, and a null curve
  // as last argument stands for no extrapolation.
  ZIMExtandCrvLimits(iConfig, limits, curve->GetMaxLimits(), kGuideExtension, extended,
                     isExtrapolated ? curve : nullptr);
  return extended;
}

}  // namespace

std::unique_ptr<ZIMConnect> FilVarNuplet::CreateOpConnect(int iDirection) {
  std::unique_ptr<ZIMConnect> connect = FilNuplet::CreateOpConnect(iDirection);
  if (!connect) return nullptr;
  // The order has to be set before the limits, because SetGuideLimits finds each guide's input by
  // asking the connect for the input of its support.
  PlaceGuidesAfterFaces(*connect, GetDimension());
  SetGuideLimits(*connect);
  if (GetTopRibDebug(kConnectTraceChannel)) {
    DebugStop(kConnectTraceChannel, "FilVarNuplet::CreateOpConnect");
    CleanDebug();
  }
  return connect;
}

void FilVarNuplet::SetGuideLimits(ZIMConnect& ioConnect) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBlendTool* tool = GetBlendTool();
  const bool mayExtrapolate =
      ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_SpineExtrapol2, config, "FilVarNuplet::CreateOpConnect");
  for (int rank = 1; rank <= tool->GetNbGuideSupp(); ++rank) {
    const int position = tool->GetPosGuide(rank);
    ZIMEdge* edge = ZIMCast<ZIMEdge>(GetSuppChecked(position)->GetSuppCell());
    // A guide that is not an edge is passed over and keeps the limits the connect already has.
    if (!edge) continue;
    const ZIMCrvLimits extended = ExtendedGuideLimits(GetFactory(), config, edge, mayExtrapolate);
    // The tool gives positions from 1 and the connect numbers supports from 0, hence the shift: a
    // guide at position 2 is support 1 there.
    ioConnect.SetLimits(ioConnect.GetInputOfSupport(position - 1), extended);
    if (GetTraceOption(kConnectTraceChannel))
      Trace("FilVarNuplet::CreateOpConnect guide ", rank, " limits ", extended.GetLowValue(), " ",
            extended.GetHighValue());
  }
}

void FilVarNuplet::ComputeParamOnCommonCurve(int iDirection, ZIMEdge* iEdge, ZIMCrvParam& oParam) {
  ZIM_RETURN_IF_NULL(iEdge);
  ZIMCrvParam start, end;
  iEdge->GetParams(start, end);
  // The edge's start parameter may be larger than its end parameter, so the two are sorted before
  // they serve as limits. An edge running from 7 to 3 gives the bounds 3 to 7.
  const ZIMCrvLimits bounds(std::min(start, end), std::max(start, end));
  ZIMEdgeCurve* curve = iEdge->GetCurve();

  // Where the start contact lies on the chain, the nearest point of the edge.
  ZIMBlendTool* tool = GetBlendTool();
  const int guide = tool->GetPosGuide(1);
  ZIMSupContacts contacts;
  // The size is tested before the guide's entry is read, as the list may be shorter than the
  // guide's position. A contact without a link cell is not used, and the middle of the edge is
  // taken instead.
  if (tool->GetContacts(kInitContact, iDirection, this, contacts) && static_cast<int>(contacts.size()) >= guide &&
      contacts[guide - 1].GetLinkCell()) {
    const ZIMXParam* onChain = tool->GetContactXParam(kInitContact, guide);
    const ZIMEdge* chain = ZIMCast<ZIMEdge>(GetSupp(guide)->GetSuppCell());
    if (onChain && !onChain->IsEmpty() && chain && chain->GetCurve()) {
      const ZIMEdgeCurve* chainCurve = chain->GetCurve();
      const ZIMMathPoint point = chainCurve->EvalPoint(chainCurve->CreateParam(onChain->GetCrvParam().GetValue()));
      // The search is confined to the edge's bounds, so the parameter found lies on the edge and
      // not elsewhere on its curve. If it fails, whatever it left in oParam is overwritten by the
      // middle below.
      if (ZIMTopRibDistanceMin(GetFactory(), point, curve, oParam, &bounds)) return;
    }
  }
  oParam = ZIMCrvParam(0.5, bounds);
}

ZIMBlendGeoNuplet* FilVarNuplet::CreateGeoNuplet(ZIMConnectPiece* iPiece) {
  // Every guide of a variable fillet is an edge, its own track.
  ZIMBlendGeoNuplet* geoNuplet = CreateGeoNupletOnGuides(iPiece, true);
  // Without a piece there are no end statuses to transfer, and the geometric nuplet is returned as
  // it was made.
  if (!geoNuplet || !iPiece) return geoNuplet;

  // A piece blocked at an end stops the section there on a singularity.
  const std::array<ZIMConnectEnd, 2> ends = iPiece->GetEndStatuses();
  // The piece's first status is its backward end, which is the section's start only when the
  // common track runs with orientation 1. Otherwise the ends swap: a singular first status then
  // stops the section at kAtEnd. Negating the value gives the opposite end, so the two constants
  // must stay opposite numbers.
  const int backward = geoNuplet->GetCommonTrackOrientation() == 1 ? kAtStart : kAtEnd;
  for (int index = 0; index < 2; ++index) {
    if (ends[index] == ZIMConnectEnd::kSingular)
      SetStoppedBySingularity(index == 0 ? backward : -backward,
                              ZIMTopOpInError("TopOpInStopOnStoppedOnSingularity_6113"));
    if (ends[index] != ZIMConnectEnd::kRegular && GetTraceOption()) {
      Trace(index == 0 ? " ZIMBlendNuplet = EndBlockedSphere Backward sur GeoNuplet "
                       : " ZIMBlendNuplet = EndBlockedSphere Forward sur GeoNuplet  ");
      geoNuplet->Dump(ZIMQRXOutput::GetOut());
    }
  }
  return geoNuplet;
}

// ---- Pointed ends

bool FilVarNuplet::CheckTwistIfSplitEdgePb() {
  if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_VariableFillet_NewTwistDetection, GetSoftwareConfiguration(),
                            "FilVarNuplet::CheckTwistIfSplitEdgePb according to VariableFillet_NewTwistDetection"))
    return true;
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return macroTool && macroTool->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth;
}

namespace {

/// The ends of the variable fillet's chain, and the law of its radius along it.
struct VariableChain {
  // The vertices are borrowed and compared by address. The law is held by reference, so the caller
  // must rule out a null law before building this and keep the ribbon alive while it is used.
  ZIMVertex* start;
  ZIMVertex* end;
  const ZIMVariableFilletLaw& law;
};

/// Whether the faces meet smoothly at the vertex's place on the edge; at an end of the chain, also where the radius
/// there is below the tolerance, or, from a level on, where the fillet points there or its chord falls below the
/// resolution.
bool IsTangentAt(ZIMEdge* iEdge, const ZIMCrvParam& iParam, ZIMVertex* iVertex, const std::array<ZIMFace*, 2>& iFaces,
                 const VariableChain& iChain, double iTolerance, short iLevel, ZIMBody* iBody,
                 ZIMSoftwareConfiguration* iConfig) {
  ZIMTopSharpness local;
  const double turn = iEdge->EvalSharpness(iParam, iFaces[0], iFaces[1], &local);
  if (local.kind == kSmooth) return true;
  const bool isChainStart = iVertex == iChain.start, isChainEnd = iVertex == iChain.end;
  // Inside the chain only the smooth contact of the faces counts; the radius is consulted at the
  // chain's ends alone.
  if (!isChainStart && !isChainEnd) return false;
  // The law is read at 0 for the chain's start and at 1 for its end. If the radius grows from 0 to
  // 5, the start vertex passes the tolerance test below while the end vertex goes on to the later
  // tests. A vertex that is both ends is read at 0.
  const double radius = iChain.law.GetLaw()->Eval(isChainStart ? 0 : 1);
  if (radius < iTolerance) return true;
  if (iLevel < ZIMQRXVersionLevel_Fillet_SnappingVertex) return false;
  // The local angle is the cosine of that same turn.
  const double cosine = std::cos(turn);
  return ZIMPointedBlendUtilities::TopoPointedCheck(iBody, iConfig, iVertex, iEdge, iFaces, nullptr) ||
         ZIMPointedBlendUtilities::IsChordBelowResolution(iBody, iConfig, cosine, radius, true);
}

/// Whether the edge leaves its vertex on iEdgeSide tangentially to the face, measured against the face's normal where
/// the face's border edge iOther passes the vertex; none when geometry is missing, which it reported.
std::optional<bool> LeavesTangentiallyTo(ZIMFace* iFace, ZIMEdge* iEdge, short iEdgeSide, ZIMVertex* iVertex,
                                         ZIMEdge* iOther) {
  // The side tells which end of the edge is meant, which matters when the edge starts and ends at
  // the same vertex.
  const ZIMPointOnEdgeCurve* onEdge = iVertex->GetPointOnEdge(iEdge, iEdgeSide);
  const ZIMPointOnEdgeCurve* onOther = iVertex->GetPointOnEdge(iOther);
  ZIMPCurve* pcurve = iOther->GetPCurve(iFace);
  ZIM_RETURN_IF_NULL(onEdge && onOther && pcurve && iOther->GetCurve(), std::nullopt);
  const ZIMMathVector tangent = iEdge->GetCurve()->EvalAt(onEdge->GetParam().GetValue(), 1).first.Normalized();
  // The vertex's parameter belongs to the border edge's own curve, so it is converted to the
  // matching value on the face's pcurve before the surface point is evaluated.
  const double value =
      iOther->GetCurve()->GetEquivalentValue(onOther->GetParam().GetValue(), iOther->GetCurve(), pcurve);
  const std::optional<ZIMMathDirection> normal = pcurve->GetSurface()->EvalNormal(pcurve->EvalSurParam(value));
  ZIM_RETURN_IF_NULL(normal, std::nullopt);
  // Both vectors have unit length, so the product is the cosine of the angle to the normal, or the
  // sine of the angle to the face. An edge rising 0.3 degrees gives about 0.005 and passes the
  // limit of about 0.0087; one rising 1 degree gives about 0.017 and fails. The absolute value
  // treats both sides of the face alike.
  return std::abs(Dot(tangent, normal->AsVector())) < kTangentCosine;
}

}  // namespace

void FilVarNuplet::AreTangents(const std::array<ZIMTopRibSupport*, 2>& iSupports, ZIMBody* iBody, ZIMShell* iShell,
                               ZIMListPtrZIMCell& iCells, ZIMListPtrZIMVertex& ioVertices,
                               ZIMRawCollint& ioOrientations) {
  // Missing supports throw even when there are no common cells, whereas a missing law or face is
  // only reported, and only once there is a cell to examine.
  if (!iSupports[0] || !iSupports[1]) ThrowRibbonInternalError();
  auto* firstFace = ZIMCast<ZIMFace>(iSupports[0]->GetSuppCell());
  auto* secondFace = ZIMCast<ZIMFace>(iSupports[1]->GetSuppCell());
  if (iCells.IsEmpty()) return;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "FilVarNuplet::AreTangents");
  auto* chain = dynamic_cast<ZIMEdgeFilletRibbon*>(GetBlendTool()->GetSA());
  const ZIMVariableFilletLaw* law = chain ? chain->GetLaw() : nullptr;
  ZIM_RETURN_IF_NULL(law && firstFace && secondFace);
  const double tolerance = GetCreationBody()->GetFactory()->GetResolution();
  const VariableChain chainEnds{chain->GetStartVertex(), chain->GetEndVertex(), *law};
  const int firstOrientation = iSupports[0]->GetOrientation();
  const std::array<ZIMFace*, 2> faces = {firstFace, secondFace};

  for (ZIMCell* cell : iCells) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) continue;
    int nbAppended = 0;
    for (const short edgeSide : {kSideStart, kSideEnd}) {
      ZIMVertex* vertex = edge->GetVertex(edgeSide);
      const ZIMPointOnEdgeCurve* onEdge = vertex ? vertex->GetPointOnEdge(edge, edgeSide) : nullptr;
      ZIM_RETURN_IF_NULL(onEdge);
      const ZIMCrvParam param = onEdge->GetParam();

      const bool isTangent = IsTangentAt(edge, param, vertex, faces, chainEnds, tolerance, level, iBody, config);
      if (!isTangent) continue;
      const int inFirstFace = edge->GetSideOnFace(firstFace) == kSideLeft ? -1 : 1;
      ioVertices.Append(vertex);
      // Three signs combine into one, so reversing any of them moves the vertex to the other end
      // of the fillet. An edge side of -1, an orientation of 1 and the first face on the left (-1)
      // give 1. The sign is appended together with the vertex because the two lists are read by
      // the same index.
      ioOrientations.Append(edgeSide * firstOrientation * inFirstFace);
      ++nbAppended;
    }

    // An edge along which the faces are tangent throughout gives no pointed end.
    ZIMTopSharpness global;
    // Smoothness at both ends does not prove smoothness in between, so the whole edge is checked
    // before its two entries are dropped. With fewer than two entries the costlier check is not
    // needed.
    if (nbAppended == 2 &&
        GetGlobalSharpness(config, edge, firstFace, secondFace, global, nullptr, iShell) == kSmooth) {
      for (int i = 0; i < 2; ++i) {
        // Removing the last position twice takes off just this edge's pair; entries of earlier
        // edges, and those the caller passed in, remain.
        ioVertices.RemovePosition(ioVertices.Size());
        ioOrientations.RemovePosition(ioOrientations.Size());
      }
    }
  }
}

void FilVarNuplet::FindPointedVertices(int iEnd, ZIMListPtrZIMVertex& oVertices, ZIMRawCollint& oOrientations) {
  (void)iEnd;
  ZIMBlendTool* tool = GetBlendTool();
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(tool && macroTool);
  const std::array<int, 2> positions{tool->GetPosRolling(1), tool->GetPosRolling(2)};
  const std::array<ZIMTopRibSupport*, 2> supports{GetSupp(positions[0]), GetSupp(positions[1])};
  const std::array<ZIMCell*, 2> cells{supports[0]->GetSuppCell(), supports[1]->GetSuppCell()};
  const std::array<ZIMFace*, 2> faces{ZIMCast<ZIMFace>(cells[0]), ZIMCast<ZIMFace>(cells[1])};

  if (faces[0] && faces[1] && faces[0] != faces[1]) {
    ZIMDomain* first = macroTool->GetSupportDomain(positions[0]);
    // A shell is passed on only when both supports lie in the same domain; otherwise the global
    // sharpness is evaluated without one.
    ZIMShell* shell = first == macroTool->GetSupportDomain(positions[1]) ? ZIMCast<ZIMShell>(first) : nullptr;
    ZIMListPtrZIMCell* common = tool->GetCommonCells(faces[0], faces[1]);
    ZIM_RETURN_IF_NULL(common);
    AreTangents(supports, GetCreationBody(), shell, *common, oVertices, oOrientations);
    return;
  }

  // An edge and a face: a vertex where the edge touches the face tangentially ends the fillet.
  const int faceRank = faces[0] ? 0 : faces[1] ? 1 : -1;
  // The other support must be an edge. If both supports are the same face, this cast gives null
  // and no vertex is reported.
  ZIMEdge* edge = faceRank >= 0 ? ZIMCast<ZIMEdge>(cells[1 - faceRank]) : nullptr;
  if (!edge) return;
  ZIMFace* face = faces[faceRank];
  const int faceOrientation = supports[faceRank]->GetOrientation();
  for (const short edgeSide : {kSideStart, kSideEnd}) {
    ZIMVertex* vertex = edge->GetVertex(edgeSide);
    ZIM_RETURN_IF_NULL(vertex);
    const std::unique_ptr<ZIMVertexIterator> around = CreateRadialIterator(vertex, GetCreationBody());
    ZIM_RETURN_IF_NULL(around);
    around->StartAt(edge);
    around->NextEdge();
    while (ZIMEdge* other = around->NextEdge()) {
      short side = 0;
      // Only a neighbour that borders the face can supply the face's normal at the vertex, and the
      // edge itself is left out.
      if (other == edge || !other->GetSideOnFace(face, &side)) continue;
      const std::optional<bool> isTangent = LeavesTangentiallyTo(face, edge, edgeSide, vertex, other);
      // An empty result means missing geometry and ends the whole search, while false merely moves
      // on to the next neighbour.
      if (!isTangent) return;
      if (!*isTangent) continue;
      oVertices.Append(vertex);
      oOrientations.Append(edgeSide == kSideStart ? -faceOrientation : faceOrientation);
      // The first tangent vertex ends the search, so this branch yields at most one, with the
      // edge's start tried before its end.
      return;
    }
  }
}

void FilVarNuplet::CheckIfPointedBlend(int iEnd) {
  ZIMListPtrZIMVertex vertices;
  ZIMRawCollint orientations;
  if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R16SP2, GetSoftwareConfiguration(),
                            "FilVarNuplet::CheckIfPointedBlend according to Fillet_R16SP2")) {
    bool isFaceFace = false, severalCommonCells = false;
    ZIMPointedBlendUtilities::GetTopoPointedVertices(this, iEnd, vertices, orientations, isFaceFace,
                                                     severalCommonCells);
  } else {
    FindPointedVertices(iEnd, vertices, orientations);
  }
  if (vertices.IsEmpty()) return;

  ZIMBlendTool* tool = GetBlendTool();
  auto* chain = dynamic_cast<ZIMEdgeFilletRibbon*>(tool->GetSA());
  const int chainPosition = tool->GetPosGuide(1);
  // Support positions begin at 1, so 0 matches none in the loop below when there is no second
  // guide.
  const int spinePosition = tool->GetNbGuideSupp() > 1 ? tool->GetPosGuide(2) : 0;
  for (int i = 1; i <= vertices.Size(); ++i) {
    ZIMVertex* vertex = vertices[i];
    // The sign is relative to the end being handled: orientation 1 at iEnd -1 gives -1 and so a
    // start contact, while at iEnd 1 it gives an exit contact.
    const int side = orientations[i] * iEnd;
    // On the chain the contact lies at its clean end; a vertex inside the chain ends nothing.
    ZIMVertex* onChain = nullptr;
    if (chain && vertex == chain->GetStartVertex()) onChain = chain->GetStartVertexForCleanEdges();
    if (chain && vertex == chain->GetEndVertex()) onChain = chain->GetEndVertexForCleanEdges();
    if (!onChain) continue;

    ZIMSupContacts contacts;
    // One contact is added per support in position order, which is what lets a reader find support
    // n at index n - 1.
    for (int support = 1; support <= GetDimension(); ++support) {
      ZIMCell* cell = GetSupp(support)->GetSuppCell();
      if (support == chainPosition) {
        contacts.emplace_back(onChain, nullptr, nullptr, cell, kContactOnChain);
      } else if (support == spinePosition) {
        const ZIMEdge* spine = ZIMCast<ZIMEdge>(cell);
        contacts.emplace_back(spine ? spine->GetStartVertex() : nullptr, nullptr, nullptr, cell, kContactOnChain);
      } else {
        contacts.emplace_back(vertex, vertex, nullptr, cell, kContactOnBorder);
      }
    }
    int contact = kInitContact;
    if (side == kAtStart)
      tool->SetInitContact(std::move(contacts));
    else
      contact = tool->SetExitContact(std::move(contacts), side != 0);
    // The contact is marked only after it is stored, since an exit contact's number is known only
    // from what SetExitContact returns.
    tool->SetSingular(contact, true);
  }
}
