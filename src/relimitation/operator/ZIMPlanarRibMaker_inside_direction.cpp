// The direction across a fillet, into it, at the end of a relimitation ribbon that runs along its skin: from the
// fillet's cross-section, or, at older levels, from the fillet face's surface alone.

#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "math/constants.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr int kDisplayChannel = 6;
/// How far the cross-section is moved along the track, as a share of the fillet's range, when it cannot be made.
constexpr double kCrossSectionMove = 0.1;
/// The cross-section is asked for at most that many times.
constexpr int kMaxCrossSectionTries = 6;
/// The second direction aims at the point of the cross-section that far towards its far end.
constexpr double kSecondPointRatio = 2.0 / 3.0;
/// On the face alone: the share of the way across, and of the way along, to the surface's far limits.
constexpr double kAcrossRatio = 0.25;
constexpr double kAlongStep = 0.01;
constexpr int kMaxAlongSteps = 1001;
/// A blend type that no family of the library answers, taken as the chamfer's.
constexpr int kChamferLikeBlend = 4;

ZIMBlendNuplet* AsBlendSection(ZIMTopRibNuplet* iSection) {
  auto* section = ToBlendNuplet(iSection);
  if (!section) ThrowInternalError(kCodeBadPosition);
  return section;
}

bool HasTrack(const ZIMTopRibNuplet* iSection, const ZIMCell* iTrack) {
  for (int support = 1; support <= iSection->GetDimension(); ++support)
    if (iSection->GetTrack(support) == iTrack) return true;
  return false;
}

/// Where the relimitation section's edge lies on the fillet: the fillet face, the run of blend sections that it
/// covers, and the blend surface's supports, a on the edge's side.
struct FilletPlace {
  ZIMFace* face = nullptr;
  int first = 0;
  int last = 0;
  int a = 0;
  int b = 0;
  /// The edge is the track of a blend section.
  bool isBlendTrack = false;
};

/// The first blend section that has the edge as a track, and the face of the first blend surface beside it.
bool FindByBlendTrack(ZIMBlendRib& iBlendRib, ZIMBlendMacroTool& iMacroTool, ZIMEdge* iEdge, FilletPlace& oPlace) {
  for (int index = iBlendRib.GetStartOfRib(); index <= iBlendRib.GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* section = iBlendRib.GetNuplet(index);
    if (!HasTrack(section, iEdge)) continue;
    oPlace.first = oPlace.last = index;
    oPlace.isBlendTrack = true;
    ZIMBlendNuplet* blendSection = AsBlendSection(section);
    for (int surface = 1; surface <= iMacroTool.GetNbSurface(); ++surface) {
      int a = 0, b = 0;
      iMacroTool.GetSurfBrdr(surface, a, b);
      const bool isOnA = section->GetTrack(a) == iEdge, isOnB = section->GetTrack(b) == iEdge;
      if (isOnA && isOnB) ThrowInternalError(kCodeBadPosition);
      if (!isOnA && !isOnB) continue;
      if (isOnB) std::swap(a, b);
      if (ZIMFace* face = blendSection->GetFace(a, b, iEdge)) {
        oPlace.face = face;
        oPlace.a = a;
        oPlace.b = b;
        break;
      }
    }
    return true;
  }
  return false;
}

/// Whether one of the section's blend surfaces holds the face.
bool HoldsFace(ZIMBlendNuplet* iSection, ZIMBlendMacroTool& iMacroTool, ZIMFace* iFace) {
  for (int surface = 1; surface <= iMacroTool.GetNbSurface(); ++surface) {
    int a = 0, b = 0;
    iMacroTool.GetSurfBrdr(surface, a, b);
    ZIMListPtrZIMFace faces;
    iSection->GetFaces(a, b, faces, nullptr);
    if (faces.Locate(iFace) > 0) return true;
  }
  return false;
}

/// The blend surface beside a support whose track a section of the relimitation ribbon shares, a on that support.
void FindSupportsByTracks(ZIMBlendRib& iBlendRib, ZIMBlendMacroTool& iMacroTool, ZIMRlmRib& iRlmRib,
                          FilletPlace& ioPlace) {
  for (int index = iRlmRib.GetStartOfRib(); index <= iRlmRib.GetEndOfRib(); ++index) {
    const ZIMCell* track = iRlmRib.GetNuplet(index)->GetTrack(1);
    if (!track) continue;
    for (int blendIndex = iBlendRib.GetStartOfRib(); blendIndex <= iBlendRib.GetEndOfRib(); ++blendIndex) {
      const ZIMTopRibNuplet* section = iBlendRib.GetNuplet(blendIndex);
      for (int support = 1; support <= section->GetDimension(); ++support) {
        if (section->GetTrack(support) != track) continue;
        for (int surface = 1; surface <= iMacroTool.GetNbSurface(); ++surface) {
          int a = 0, b = 0;
          iMacroTool.GetSurfBrdr(surface, a, b);
          if (a != support && b != support) continue;
          if (b == support) std::swap(a, b);
          ioPlace.a = a;
          ioPlace.b = b;
          return;
        }
      }
    }
  }
  ThrowInternalError(kCodeBadPosition);
}

/// The fillet face is the relimitation section's support, and the run the blend sections that hold it.
void FindBySupportFace(ZIMBlendRib& iBlendRib, ZIMBlendMacroTool& iMacroTool, ZIMRlmRib& iRlmRib,
                       ZIMTopRibNuplet* iSection, int iSupport, FilletPlace& oPlace) {
  oPlace.face = ZIMCast<ZIMFace>(iSection->GetSupp(iSupport)->GetSuppCell());
  if (!oPlace.face) return;
  for (int index = iBlendRib.GetStartOfRib(); index <= iBlendRib.GetEndOfRib(); ++index) {
    if (HoldsFace(AsBlendSection(iBlendRib.GetNuplet(index)), iMacroTool, oPlace.face)) {
      if (oPlace.first == 0) oPlace.first = index;
      oPlace.last = index;
    } else if (oPlace.first != 0) {
      break;
    }
  }
  FindSupportsByTracks(iBlendRib, iMacroTool, iRlmRib, oPlace);
}

bool IsBlendSurface(const ZIMSurface* iSurface) {
  return iSurface && (iSurface->IsATypeOf(kFilletSurfaceType) || iSurface->IsATypeOf(kChamferSurfaceType));
}

/// Removes a curve made for a moment.
struct CurveRemover {
  void operator()(ZIMCurve* iCurve) const {
    if (ZIMGeoFactory* factory = iCurve->GetFactory()) factory->Remove(iCurve);
  }
};
using ZIMScopedCurve = std::unique_ptr<ZIMCurve, CurveRemover>;

/// The cross-section of the blend section at p from a to b; p moves towards the far end of the range while there is
/// none.
ZIMScopedCurve MakeCrossSection(ZIMTopRibNuplet* iSection, const FilletPlace& iPlace, ZIMCrvParam iParam,
                                const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, ZIMCrvLimits& oLimits,
                                short& oOrientation) {
  double step = 0;
  for (int failures = 0;;) {
    ZIMCurve* curve = nullptr;
    if (iSection->GetIsoparametricCurve(iPlace.a, iParam, iPlace.a, iPlace.b, curve, oLimits, oOrientation) && curve)
      return ZIMScopedCurve(curve);
    if (++failures == kMaxCrossSectionTries) ThrowInternalError(kCodeBadPosition);
    if (failures == 1)
      step = std::abs(iEnd - iParam) > std::abs(iParam - iStart) ? kCrossSectionMove : -kCrossSectionMove;
    iParam = iParam + (iEnd - iStart) * step;
  }
}

/// The two directions of the plane at the vertex: the cross-section's derivative at the vertex's foot on it, and the
/// derivative two thirds of the way from there to the cross-section's far end, or along a chamfer the face's normal;
/// both turned with the cross-section's orientation.
void DirectionsAcrossSection(ZIMCurve& iCurve, const ZIMCrvLimits& iLimits, short iOrientation, ZIMVertex* iVertex,
                             ZIMSoftwareConfiguration* iConfig, ZIMBlendMacroTool& iMacroTool, ZIMFace* iFace,
                             const ZIMSurParam& iOnFace, ZIMMathVector& oFirst, ZIMMathVector& oSecond) {
  std::unique_ptr<ZIMDistanceMinPtCrv> distance = ZIMCreateDistanceMin(
      iCurve.GetFactory(), iConfig, iVertex->GetMathPoint(), &iCurve, ZIMSkillValue::kRunOnRequest);
  distance->SetLimits(iLimits);
  distance->Run();
  const ZIMCrvParam foot = distance->GetParam();
  const ZIMCrvParam nearEnd = iOrientation == 1 ? iLimits.GetLow() : iLimits.GetHigh();
  const ZIMCrvParam farEnd = iOrientation == 1 ? iLimits.GetHigh() : iLimits.GetLow();
  const ZIMCrvParam far = std::abs(foot - nearEnd) > std::abs(foot - farEnd) ? nearEnd : farEnd;
  const ZIMCrvParam inside(kSecondPointRatio, foot, far);

  oFirst = iCurve.Eval(foot, ZIMCrvEvalCommand::EvalFirstDerivative).first;
  const int blendType = iMacroTool.GetBlendType();
  // Along a chamfer the second direction is the face's normal.
  if (blendType == kChamferBlend || blendType == kChamferLikeBlend) {
    if (!iFace->EvalNormal(iOnFace, oSecond)) ThrowInternalError(kCodeBadPosition);
  } else {
    oSecond = iCurve.Eval(inside, ZIMCrvEvalCommand::EvalFirstDerivative).first;
  }
  if (iOrientation == -1) {
    oFirst = -oFirst;
    oSecond = -oSecond;
  }
}

/// The vertex's place along support a's track: carried from the edge's p-curve onto the track's curve when the edge is
/// a blend track on the same edge curve, else read from the blend surface through the connect piece, else the middle
/// of the fillet's range, with a trace.
ZIMCrvParam ParamAlongTrack(const FilletPlace& iPlace, ZIMEdge* iEdge, std::pair<ZIMPCurve*, ZIMCrvParam> iOnPCurve,
                            const ZIMSurParam& iOnFace, ZIMCurve* iStartCurve, ZIMConnectPiece& iPiece,
                            std::array<int, 2> iInputs, std::array<ZIMCrvParam, 2> iRange) {
  const auto& [pcurve, onPCurve] = iOnPCurve;
  ZIMEdgeCurve* edgeCurve = iEdge->GetCurve();
  if (iPlace.isBlendTrack && edgeCurve && iStartCurve && edgeCurve->IsContaining(pcurve) &&
      edgeCurve->IsContaining(iStartCurve))
    return edgeCurve->GetEquivalentParam(onPCurve, pcurve, iStartCurve);
  if (IsBlendSurface(iPlace.face->GetSurface())) return iPiece.GetParamFromSurface(iOnFace, iInputs[0], iInputs[1]);
  Trace("ZIMPlanarRibMaker::GetFilletInsideDirection Warning: process can be improved here.");
  return ZIMCrvParam(0.5, iRange[0], iRange[1]);
}

}  // namespace

void ZIMPlanarRibMaker::GetFilletInsideDirection(ZIMBlendRib* iBlendRib, ZIMRlmRib* iRlmRib, int iIndex,
                                                 ZIMVertex* iVertex, int iSupport, ZIMMathVector& oFirst,
                                                 ZIMMathVector& oSecond) {
  ZIM_RETURN_IF_NULL(iBlendRib && iRlmRib && iVertex);
  ZIMSoftwareConfiguration* config = iRlmRib->GetSoftwareConfiguration();
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_PlanarRelimitationOnAnySurface, config,
                "ZIMPlanarRibMaker::GetFilletInsideDirection")) {
    GetFilletInsideDirection(iRlmRib, iIndex, iVertex, iSupport, oFirst, oSecond);
    return;
  }
  auto* macroTool = ToBlendMacroTool(iBlendRib->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool);

  ZIMTopRibNuplet* section = iRlmRib->GetNuplet(iIndex);
  ZIMEdge* edge = section->GetTrackEdge(1);
  if (!edge) ThrowInternalError(kCodeBadPosition);
  FilletPlace place;
  if (!FindByBlendTrack(*iBlendRib, *macroTool, edge, place))
    FindBySupportFace(*iBlendRib, *macroTool, *iRlmRib, section, iSupport, place);
  if (!place.face || place.first == 0) ThrowInternalError(kCodeBadPosition);

  int shared = 0;
  auto* geometry = ToBlendGeoNuplet(iBlendRib->SameGeometry(place.first, shared, 1));
  ZIMConnectPiece* piece = geometry ? geometry->GetConnectPiece() : nullptr;
  if (!piece) ThrowInternalError(kCodeBadPosition);
  const int inputA = piece->GetInputOfSupport(place.a - 1);
  const int inputB = piece->GetInputOfSupport(place.b - 1);

  // The fillet's range along support a, over the run of blend sections.
  ZIMTopRibNuplet* firstSection = iBlendRib->GetNuplet(place.first);
  ZIMCrvParam start, end;
  ZIMCurve* startCurve = nullptr;
  if (!firstSection->GetEndParam(kAtStart, place.a, start, &startCurve) ||
      !iBlendRib->GetNuplet(place.last)->GetEndParam(kAtEnd, place.a, end))
    ThrowInternalError(kCodeBadPosition);

  ZIMCrvParam onPCurve;
  ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(config, iVertex, edge, place.face, onPCurve);
  if (!pcurve) ThrowInternalError(kCodeBadPosition);
  const ZIMSurParam onFace = pcurve->EvalSurParam(onPCurve);

  const ZIMCrvParam param =
      ParamAlongTrack(place, edge, {pcurve, onPCurve}, onFace, startCurve, *piece, {inputA, inputB}, {start, end});

  ZIMCrvLimits limits;
  short orientation = 1;
  const ZIMScopedCurve curve = MakeCrossSection(firstSection, place, param, start, end, limits, orientation);

  DirectionsAcrossSection(*curve, limits, orientation, iVertex, config, *macroTool, place.face, onFace, oFirst,
                          oSecond);
  DebugStop(kDisplayChannel, "PlanarRib TransCurve", curve.get());
}

namespace {

/// The surface coordinate across the fillet's sections, and the one along it.
struct FaceCoordinates {
  int across;
  int along;

  double Across(const ZIMSurParam& iParam) const { return iParam[across]; }
  double Along(const ZIMSurParam& iParam) const { return iParam[along]; }
  ZIMSurParam With(const ZIMSurParam& iParam, int iCoordinate, double iValue) const {
    return iCoordinate == 0 ? ZIMSurParam(iValue, iParam.GetParamV()) : ZIMSurParam(iParam.GetParamU(), iValue);
  }
  ZIMMathVector CrossDerivative(const ZIMSurEvalLocal& iLocal) const {
    return across == 1 ? iLocal.GetDerivV() : iLocal.GetDerivU();
  }
};

/// The limit of the range that lies farther from the value; the high one when they are as far.
double FartherLimit(double iValue, double iLow, double iHigh) {
  return std::abs(iValue - iLow) > std::abs(iValue - iHigh) ? iLow : iHigh;
}

}  // namespace

namespace {

/// The section index taken into the range of the sections exported last, with the end of that range it was moved to
/// (0 when it stays, or when nothing was exported).
std::pair<int, int> ClampToExported(ZIMRlmRib& iRib, int iIndex) {
  const int low = iRib.LastExported(kBackward), high = iRib.LastExported(kForward);
  if (low == 0 || high == 0) return {iIndex, 0};
  if (iIndex > high) return {high, kForward};
  if (iIndex < low) return {low, kBackward};
  return {iIndex, 0};
}

/// The coordinates of the fillet face's surface across and along the sections, which are the iso curves of its
/// circular direction: of constant u for kConstantU (or a fillet surface without one), so that v runs across them.
/// Another surface without circular direction throws kCodeBadPosition.
FaceCoordinates CoordinatesAcrossSections(const ZIMSurface& iSurface) {
  const ZIMIsoDirection circular = iSurface.GetCircularDirections();
  ZIMIsoDirection circularDirection = ZIMIsoDirection::kConstantU;
  if (circular == ZIMIsoDirection::kConstantU || circular == ZIMIsoDirection::kConstantV)
    circularDirection = circular;
  else if (!iSurface.IsATypeOf(kFilletSurfaceType))
    ThrowInternalError(kCodeBadPosition);
  const bool isConstantU = circularDirection == ZIMIsoDirection::kConstantU;
  return {isConstantU ? 1 : 0, isConstantU ? 0 : 1};
}

/// From the parameter on the track, along the ribbon towards the farther limit, until the directions have a length;
/// not past the middle of the surface. The parameter last evaluated, and its local evaluation.
void WalkUntilDirections(ZIMSurface& iSurface, const FaceCoordinates& iCoordinates, ZIMSurParam iAt,
                         ZIMMathVector& oFirst, ZIMMathVector& oSecond, ZIMSurParam& oEvaluated,
                         ZIMSurEvalLocal& oLocal) {
  const double resolution = iSurface.GetFactory()->GetResolution();
  const ZIMSurLimits limits = iSurface.GetLimits();
  ZIMSurParam at = iAt;
  oEvaluated = at;
  int firstSide = 0;
  for (int step = 1; step <= kMaxAlongSteps; ++step) {
    const double across = iCoordinates.Across(at), along = iCoordinates.Along(at);
    const double acrossLimit =
        FartherLimit(across, iCoordinates.Across(limits.GetLow()), iCoordinates.Across(limits.GetHigh()));
    const double alongHigh = iCoordinates.Along(limits.GetHigh());
    const double alongLimit = FartherLimit(along, iCoordinates.Along(limits.GetLow()), alongHigh);
    const int side = alongLimit == alongHigh ? 1 : -1;
    if (step == 1) firstSide = side;
    const ZIMSurParam inside =
        iCoordinates.With(at, iCoordinates.across, across + kAcrossRatio * (acrossLimit - across));

    oEvaluated = at;
    oLocal = iSurface.Eval(at, 1);
    oFirst = iCoordinates.CrossDerivative(oLocal);
    oSecond = iSurface.EvalPoint(inside) - oLocal.GetPoint();
    if (side != firstSide || (oFirst.Norm() >= resolution && oSecond.Norm() >= resolution)) break;
    at = iCoordinates.With(at, iCoordinates.along, along + kAlongStep * (alongLimit - along));
  }
}

/// Section by section from iFrom towards iTo, following the cross-section from one face's parameters to the next: the
/// direction across the sections at iTo, with the sign carried along. ioFirst stays as it is when a section cannot be
/// evaluated.
void CarryAcross(ZIMRlmRib& iRib, int iFrom, int iTo, int iSupport, const ZIMSurEvalLocal& iLocal, bool iIsAcrossV,
                 double iFactor, ZIMMathVector& ioFirst) {
  const int step = iTo > iFrom ? kForward : kBackward;
  double factor = iFactor;
  ZIMMathVector carriedU = iLocal.GetDerivU(), carriedV = iLocal.GetDerivV();
  bool isAcrossV = iIsAcrossV;
  for (int current = iFrom + step;; current += step) {
    ZIMTopRibNuplet* next = iRib.GetNuplet(current);
    ZIMMathPoint point;
    ZIMMathVector unused, du, dv;
    if (!next->EvalOnNuplet(-step, iSupport, kAskNormal, point, unused, &du, &dv)) return;
    const ZIMMathVector formerAcross = isAcrossV ? carriedV : carriedU;
    if (std::abs(Dot(dv, carriedU)) > std::abs(Dot(du, carriedU))) isAcrossV = !isAcrossV;
    if (Dot(formerAcross, isAcrossV ? dv : du) < 0) factor = -factor;
    if (!next->EvalOnNuplet(step, iSupport, kAskNormal, point, unused, &carriedU, &carriedV)) return;
    if (current == iTo) break;
  }
  ioFirst = (isAcrossV ? carriedV : carriedU) * factor;
}

}  // namespace

void ZIMPlanarRibMaker::GetFilletInsideDirection(ZIMRlmRib* iRlmRib, int iIndex, ZIMVertex* iVertex, int iSupport,
                                                 ZIMMathVector& oFirst, ZIMMathVector& oSecond) {
  ZIM_RETURN_IF_NULL(iRlmRib && iVertex);
  ZIMSoftwareConfiguration* config = iRlmRib->GetSoftwareConfiguration();

  // Beyond the sections exported last the ribbon's end is not trusted: the directions are found there, and carried.
  const auto [index, clampedEnd] = ClampToExported(*iRlmRib, iIndex);
  ZIMTopRibNuplet* section = iRlmRib->GetNuplet(index);
  ZIMVertex* vertex = clampedEnd == 0 ? iVertex : section->GetEndVertex(clampedEnd, iSupport);
  ZIM_RETURN_IF_NULL(vertex);

  ZIMTopRibSupport* support = section->GetSupp(iSupport);
  auto* face = ZIMCast<ZIMFace>(support->GetSuppCell());
  short faceOrientation = 1;
  ZIMSurface* surface = face ? face->GetSurface(&faceOrientation) : nullptr;
  if (!surface) ThrowInternalError(kCodeBadPosition);
  const FaceCoordinates coordinates = CoordinatesAcrossSections(*surface);

  int trackOrientation = 1;
  auto* edge = ZIMCast<ZIMEdge>(section->GetTrack(iSupport, &trackOrientation));
  ZIM_RETURN_IF_NULL(edge);
  ZIMCrvParam onPCurve;
  ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(config, vertex, edge, face, onPCurve);
  if (!pcurve) ThrowInternalError(kCodeBadPosition);
  short edgeOrientation = 1;
  ZIMEdgeCurve* edgeCurve = edge->GetCurve(&edgeOrientation);
  if (!edgeCurve) ThrowInternalError(kCodeBadPosition);

  ZIMSurParam evaluated;
  ZIMSurEvalLocal local;
  WalkUntilDirections(*surface, coordinates, pcurve->EvalSurParam(onPCurve), oFirst, oSecond, evaluated, local);

  // Into the fillet: on the side of the track that the support index gives.
  const std::optional<ZIMMathDirection> surfaceNormal = surface->EvalNormal(evaluated);
  const ZIMMathVector normal = surfaceNormal
                                   ? ZIMMathVector(*surfaceNormal) * double(support->GetOrientation() * faceOrientation)
                                   : ZIMMathVector();
  const ZIMMathVector tangent = pcurve->Eval(onPCurve, ZIMCrvEvalCommand::EvalFirstDerivative).first *
                                double(edgeCurve->GetOrientation(pcurve) * edgeOrientation * trackOrientation);
  const int side = ZIMSignOf(Dot(Cross(tangent, normal), oFirst));
  double factor = (iSupport == kFirstSupport && side == -1) || (iSupport == kSecondSupport && side == 1) ? 1 : -1;
  oFirst = oFirst * factor;
  if (clampedEnd == 0) return;

  CarryAcross(*iRlmRib, index, iIndex, iSupport, local, coordinates.across == 1, factor, oFirst);
}
