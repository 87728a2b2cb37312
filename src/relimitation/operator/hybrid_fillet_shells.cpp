// Hybrid shells, edges, curves and spines between two fillet ends that no face of the body joins.

#include "relimitation/operator/hybrid_fillet_shells.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMCone.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMSimCurve.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurface.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "geoops/analysis/quintic_interpolation.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "geoops/distance/ZIMInclusion.h"
#include "geoops/distance/ZIMProjection.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector2D.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/operator/candidate_contact_sides.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topops/ZIMSkinOperator.h"

namespace {

constexpr int kNoExtrapolationId = 32;
constexpr const char* kNoExtrapolationKey = "TopOpIntRibbonNoExtrapolation";

/// The inner poles of the older spine stand at these shares of the principal range from their ends.
constexpr double kOldPoleNear = 0.66;
constexpr double kOldPoleFar = 0.34;
/// The inner poles of the newer spine stay within these shares of the principal range.
constexpr double kFirstPoleReach = 0.7;
constexpr double kSecondPoleReach = 0.3;
/// Below it the older levels take a parameter-plane tangent as running across the principal parameter.
constexpr double kOldPrincipalComponent = 1e-4;
/// Two ends whose tangents lean alike within it, and lie within it of the surface, make a straight spine.
constexpr double kStraightSpineAngle = 0.5 * std::numbers::pi / 180;
/// The straight connections are widened by that share of their length at both ends.
constexpr double kLineWidening = 0.2;
/// The inclusion of a vertex on the new surface is tried within that share of the resolution.
constexpr double kInclusionShare = 0.1;
/// A small cross component of a parameter-plane tangent is that share of the resolution over the principal range.
constexpr double kCrossComponentShare = 0.1;

[[noreturn]] void ThrowNoExtrapolation() { throw ZIMTopOpInError(kNoExtrapolationId, kNoExtrapolationKey); }

/// The values of the factory's tolerance that the construction names.
struct Thresholds {
  explicit Thresholds(const ZIMGeoFactory* iFactory)
      : resolution(iFactory ? iFactory->GetResolution() : tolerance.GetResolution()) {}

  const ZIMTolerance& tolerance = ZIMGetDefaultTolerance();
  double resolution;
  double small = tolerance.GetNumericEpsilon();
  double length = tolerance.GetLengthEpsilon();
  double dot = tolerance.GetScalarEpsilon();
  double parametric = tolerance.GetParameterTolerance();
  double relative = tolerance.GetRelativeEpsilon();
  double angular = tolerance.GetAngularResolution();
};

ZIMMathVector UnitOrX(const ZIMMathVector& iVector) { return iVector.Normalized(); }

/// The sign of a value against a threshold: +1 at or above it, -1 at or below its opposite, else iOtherwise.
int SignBeyond(double iValue, double iThreshold, int iOtherwise) {
  if (iValue >= iThreshold) return 1;
  if (iValue <= -iThreshold) return -1;
  return iOtherwise;
}

/// The link edge of a contact, or its upper link edge when it leaves through a vertex.
ZIMEdge* LinkEdgeOf(ZIMCell* iLinkCell, ZIMCell* iUpperLinkCell, bool* oFromUpper = nullptr) {
  if (oFromUpper) *oFromUpper = false;
  if (auto* edge = ZIMCast<ZIMEdge>(iLinkCell)) return edge;
  if (!ZIMCast<ZIMVertex>(iLinkCell)) return nullptr;
  auto* upper = ZIMCast<ZIMEdge>(iUpperLinkCell);
  if (upper && oFromUpper) *oFromUpper = true;
  return upper;
}

/// The basic surface is a cylinder or a cone, whose principal parameter is then u.
bool IsCylinderOrCone(const ZIMSurface* iSurface) {
  const ZIMSurface* basic = iSurface->GetBasicSurface();
  return ZIMCast<ZIMCylinder>(basic) || ZIMCast<ZIMCone>(basic);
}

bool LieOnOneSurface(const ZIMFace* iFaceA, const ZIMFace* iFaceB) {
  const ZIMSurface* surfaceA = iFaceA->GetSurface();
  const ZIMSurface* surfaceB = iFaceB->GetSurface();
  return surfaceA && surfaceB && (surfaceA == surfaceB || surfaceA->HasSameGeometry(surfaceB));
}

/// Appends a point of the surface at the parameter to the macro point; the macro point keeps it alive.
ZIMPointOnSurface* AppendPointOnSurface(ZIMMacroPoint* ioMacroPoint, ZIMSurface* iSurface, const ZIMSurParam& iParam) {
  ZIMGeoFactory* factory = iSurface->GetFactory();
  ZIMPointOnSurface* onSurface = factory->CreatePointOnSurface(iSurface, iParam);
  ioMacroPoint->AddPoint(onSurface);
  factory->Remove(onSurface, ZIMRemoveMode::kAlone);
  return onSurface;
}

/// The vertex's parameter on the face's surface, read through a point of its macro point on an edge curve that has a
/// p-curve there; a point of the surface there is appended. False when there is no such point.
bool TieToFaceSurface(ZIMVertex* iVertex, ZIMFace* iFace, ZIMSurParam& oParam) {
  ZIMSurface* surface = iFace->GetSurface();
  ZIMMacroPoint* macroPoint = iVertex->GetMacroPoint();
  if (!surface || !macroPoint) return false;
  for (ZIMPoint* point : macroPoint->GetPoints()) {
    auto* onEdgeCurve = ZIMCast<ZIMPointOnEdgeCurve>(point);
    ZIMEdgeCurve* edgeCurve = onEdgeCurve ? onEdgeCurve->GetEdgeCurve() : nullptr;
    ZIMPCurve* pcurve = edgeCurve ? edgeCurve->GetPCurve(surface) : nullptr;
    if (!pcurve) continue;
    oParam = pcurve->EvalSurParam(onEdgeCurve->GetParam(pcurve));
    AppendPointOnSurface(macroPoint, surface, oParam);
    return true;
  }
  return false;
}

/// The shell of one face that a skin operator makes on the surface's limits, taken into the creation body.
ZIMShell* MakeShellOnSurface(ZIMSoftwareConfiguration* iConfig, ZIMSurface* iSurface, ZIMBody* iCreationBody) {
  ZIMGeoFactory* factory = iCreationBody->GetFactory();
  ZIMSkinOperator skin(factory, ZIMTopData(iConfig, nullptr), iSurface, iSurface->GetLimits());
  skin.SetFreezeMode(ZIMBodyFreezeMode::kFreezeOff);
  skin.RunOperator();
  ZIMShell* shell = skin.GetShell();
  ZIMBody* result = skin.GetResult();
  if (!shell) ThrowRibbonInternalError();
  iCreationBody->AddDomain(shell, ZIMLocation::kFull);
  if (result) factory->Remove(result);
  return shell;
}

/// Takes a shell made here back out of the creation body and out of the factory.
void DropShell(ZIMBody* iCreationBody, ZIMShell* iShell, ZIMRemoveMode iMode) {
  iCreationBody->RemoveDomain(iShell);
  iCreationBody->GetFactory()->Remove(iShell, iMode);
}

// The spine

/// What the spine knows of one of its ends.
struct SpineEnd {
  ZIMVertex* vertex = nullptr;
  ZIMSurParam param;
  ZIMMathPoint point;
  ZIMMathVector derivU;
  ZIMMathVector derivV;
  /// The end tangent in space, and the edge that gave it; none without one.
  ZIMMathVector tangent;
  ZIMEdge* edge = nullptr;
  bool isFromUpperLink = false;
  /// The tangent in the parameter plane, and the angle by which the tangent leaves the surface.
  ZIMMathVector2D inPlane;
  double angle = 0;
  const ZIMMathVector* given = nullptr;
};

/// The end's frame, inverted, applied to a vector of space: its (u, v) components. False when both derivatives vanish.
bool ToParameterPlane(const SpineEnd& iEnd, const ZIMMathVector& iVector, double iSmall, ZIMMathVector2D& oInPlane) {
  const bool isUShort = iEnd.derivU.Norm() < iSmall;
  const bool isVShort = iEnd.derivV.Norm() < iSmall;
  if (isUShort && isVShort) return false;
  if (isUShort) {
    oInPlane = ZIMMathVector2D(0, Dot(iEnd.derivV, iVector) / iEnd.derivV.SquareNorm());
    return true;
  }
  if (isVShort) {
    oInPlane = ZIMMathVector2D(Dot(iEnd.derivU, iVector) / iEnd.derivU.SquareNorm(), 0);
    return true;
  }
  // The normal is at right angles to both derivatives, so the (u, v) part of the inverse is the least-squares
  // decomposition on them.
  double a = 0;
  double b = 0;
  if (!DecomposeOnTwoVectors(iVector, iEnd.derivU, iEnd.derivV, a, b)) return false;
  oInPlane = ZIMMathVector2D(a, b);
  return true;
}

/// How an end with a given tangent and a small principal component is oriented.
enum class Orientation { kKeep, kReverse, kUndecided, kFailed };

/// The builder of one spine; the two ends are 0 (A) and 1 (B).
/// The four poles of the newer spine shape, from its first end to its last along the principal parameter, and the
/// steps from the end poles to the inner ones.
struct SpinePoles {
  ZIMSurParam a;
  ZIMSurParam b;
  ZIMSurParam first;
  ZIMSurParam second;
  ZIMMathVector2D tangentA;
  ZIMMathVector2D tangentB;
};

class SpineBuilder {
 public:
  SpineBuilder(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMSurface* iSurface, ZIMGeoFactory* iFactory)
      : _Config(iConfig), _Body(iBody), _Surface(iSurface), _Factory(iFactory), _Limits(iFactory) {}

  bool Build(const std::array<SpineEnd, 2>& iEnds, ZIMPCurve*& oPCurve);

 private:
  double Principal(int iEnd) const { return _Ends[iEnd].param[_K]; }
  double Across(int iEnd) const { return _Ends[iEnd].param[_O]; }
  ZIMMathVector Chord() const { return _Ends[1].point - _Ends[0].point; }

  bool ReadEnds();
  void UseChordIfShortAndNormalise(SpineEnd& ioEnd) const;
  bool OrientStabilised();
  Orientation OrientByGivenTangent(int iEnd, double iDelta) const;
  void OrientByPlaceOnEdge(int iEnd);
  void OrientFromR15();
  void OrientOldest();

  ZIMPCurve* MakeStraight() const;
  ZIMPCurve* MakeOldShape() const;
  ZIMPCurve* MakeNewShape();
  void OrientForNewShape();
  void ShortenInnerPoles(SpinePoles& ioPoles) const;
  void HoldInnerPolesInRange(SpinePoles& ioPoles) const;

  ZIMSoftwareConfiguration* _Config;
  ZIMBody* _Body;
  ZIMSurface* _Surface;
  ZIMGeoFactory* _Factory;
  Thresholds _Limits;
  std::array<SpineEnd, 2> _Ends;
  int _K = 1;
  int _O = 0;
  double _SmallCross = 0;
  bool _IsStraight = false;
};

bool SpineBuilder::Build(const std::array<SpineEnd, 2>& iEnds, ZIMPCurve*& oPCurve) {
  _Ends = iEnds;
  if (IsCylinderOrCone(_Surface)) {
    _K = 0;
    _O = 1;
  }
  const double range = std::max(std::abs(Principal(1) - Principal(0)), _Limits.parametric);
  _SmallCross = kCrossComponentShare * _Limits.resolution / range;
  if (!ReadEnds()) return false;

  if (HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRelim_StabilizeOrientations, _Config, "CreateSpineForFillet")) {
    if (!OrientStabilised()) return false;
  } else if (HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRelim_R15GA, _Config, "CreateSpineForFillet")) {
    OrientFromR15();
  } else {
    OrientOldest();
  }

  const bool areAlike = std::abs(std::abs(_Ends[0].inPlane[_O]) - std::abs(_Ends[1].inPlane[_O])) < kStraightSpineAngle;
  const auto isInSurface = [](const SpineEnd& iEnd) {
    return iEnd.angle < kStraightSpineAngle || iEnd.angle > std::numbers::pi - kStraightSpineAngle;
  };
  if (_IsStraight || (areAlike && isInSurface(_Ends[0]) && isInSurface(_Ends[1])))
    oPCurve = MakeStraight();
  else if (HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRelim_NewShape, _Config, "CreateSpineForFillet"))
    oPCurve = MakeNewShape();
  else
    oPCurve = MakeOldShape();
  return oPCurve != nullptr;
}

bool SpineBuilder::ReadEnds() {
  for (int end = 0; end < 2; ++end) {
    SpineEnd& spineEnd = _Ends[end];
    const ZIMSurEvalLocal local = _Surface->Eval(spineEnd.param, 1);
    spineEnd.derivU = local.GetDerivU();
    spineEnd.derivV = local.GetDerivV();
    spineEnd.point = local.GetPoint();
    if (spineEnd.derivU.Norm() < _Limits.small && spineEnd.derivV.Norm() < _Limits.small) {
      ZIMQRXnull();
      return false;
    }
    ZIMMathPoint onEdge;
    ZIMMathVector tangent;
    if (spineEnd.edge && EvalOnEdge(spineEnd.edge, spineEnd.vertex, kCellPointAndDirection, &onEdge, &tangent)) {
      spineEnd.tangent = tangent;
      spineEnd.point = onEdge;
      ZIM_RETURN_IF_NULL(ToParameterPlane(spineEnd, tangent, _Limits.small, spineEnd.inPlane), false);
      const ZIMMathVector inSurface =
          spineEnd.inPlane.GetX() * spineEnd.derivU + spineEnd.inPlane.GetY() * spineEnd.derivV;
      spineEnd.angle = tangent.GetAngleTo(inSurface);
    } else {
      // Without a tangent the end looks along the chord of the parameter plane.
      spineEnd.edge = nullptr;
      spineEnd.isFromUpperLink = false;
      spineEnd.tangent = ZIMMathVector();
      spineEnd.inPlane = _Ends[1].param - _Ends[0].param;
      spineEnd.angle = 0;
    }
  }
  return true;
}

void SpineBuilder::UseChordIfShortAndNormalise(SpineEnd& ioEnd) const {
  if (ioEnd.tangent.SquareNorm() < _Limits.small) ioEnd.tangent = Chord();
  ioEnd.tangent = UnitOrX(ioEnd.tangent);
}

/// Each end's tangent is turned towards the other end: by its principal component when that tells, else by the
/// given tangent and the face its edge bounds, else by where the end lies on its edge.
bool SpineBuilder::OrientStabilised() {
  for (int end = 0; end < 2; ++end) {
    SpineEnd& spineEnd = _Ends[end];
    const double delta = Principal(1 - end) - Principal(end);
    const double principal = spineEnd.inPlane[_K];
    if (std::abs(principal) > _SmallCross) {
      if (delta * principal < 0) spineEnd.tangent = -spineEnd.tangent;
    } else if (spineEnd.given) {
      switch (OrientByGivenTangent(end, delta)) {
        case Orientation::kFailed: ZIMQRXnull(); return false;
        case Orientation::kUndecided: _IsStraight = true; break;
        case Orientation::kReverse: spineEnd.tangent = -spineEnd.tangent; break;
        case Orientation::kKeep: break;
      }
    } else if (spineEnd.edge) {
      OrientByPlaceOnEdge(end);
    }
    UseChordIfShortAndNormalise(spineEnd);
  }
  return true;
}

/// An end at the start vertex of its edge is reversed, one at its end vertex kept; one inside it is turned towards the
/// other end, and the spine is straight when neither way tells.
void SpineBuilder::OrientByPlaceOnEdge(int iEnd) {
  SpineEnd& spineEnd = _Ends[iEnd];
  double distance = -1;
  bool isShared = false;
  ComputeMacroPointsDistance(spineEnd.edge->GetStartVertex(), spineEnd.vertex, distance, isShared);
  const bool isAtStart = distance >= 0 && distance < _Limits.resolution;
  ComputeMacroPointsDistance(spineEnd.edge->GetEndVertex(), spineEnd.vertex, distance, isShared);
  const bool isAtEnd = distance >= 0 && distance < _Limits.resolution;
  if (isAtStart) {
    spineEnd.tangent = -spineEnd.tangent;
  } else if (!isAtEnd) {
    const double alpha = spineEnd.tangent.GetAngleTo(_Ends[1 - iEnd].point - spineEnd.point);
    if (alpha >= std::numbers::pi / 2 + _Limits.angular)
      spineEnd.tangent = -spineEnd.tangent;
    else if (alpha > std::numbers::pi / 2 - _Limits.angular)
      _IsStraight = true;
  }
}

/// The given tangent, turned by the side of the end's edge on the one face that it bounds, tells whether the end's
/// tangent must be reversed.
Orientation SpineBuilder::OrientByGivenTangent(int iEnd, double iDelta) const {
  const SpineEnd& spineEnd = _Ends[iEnd];
  if (!spineEnd.edge || !_Body) return Orientation::kUndecided;
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(spineEnd.edge, _Body, faces);
  if (faces.Size() != 1) return Orientation::kUndecided;
  ZIMFace* face = faces.First();
  ZIMSurface* faceSurface = face->GetSurface();
  ZIMMacroPoint* macroPoint = spineEnd.vertex->GetMacroPoint();
  if (!faceSurface || !macroPoint || macroPoint->GetNbPoints() == 0) return Orientation::kFailed;

  std::unique_ptr<ZIMDistanceMinPtSur> nearest =
      ZIMCreateDistanceMin(_Factory, _Config, spineEnd.vertex->GetMathPoint(), faceSurface);
  if (!nearest) return Orientation::kUndecided;
  nearest->Run();
  if (!nearest->HasResult()) return Orientation::kUndecided;
  ZIMMathVector faceNormal;
  if (!face->EvalNormal(nearest->GetParam(), faceNormal)) return Orientation::kUndecided;
  const short sideOnFace = spineEnd.edge->GetSideOnFace(face);

  const int s1 = SignBeyond(iDelta, _Limits.length, 2) * (_K == 0 ? -1 : 1);
  const ZIMMathVector crossDeriv = _O == 0 ? spineEnd.derivU : spineEnd.derivV;
  const int s2 = SignBeyond(Dot(spineEnd.tangent, crossDeriv), _Limits.dot, 0);
  const ZIMMathVector surfaceNormal = UnitOrX(Cross(spineEnd.derivU, spineEnd.derivV));
  const int s3 = SignBeyond(Dot(surfaceNormal, faceNormal), _Limits.dot, 0);
  const int product = s1 * s2 * s3;
  if (product != 1 && product != -1) return Orientation::kUndecided;
  const ZIMMathVector given = UnitOrX(*spineEnd.given);
  const ZIMMathVector turned = product == sideOnFace ? given : -given;
  return Dot(spineEnd.tangent, turned) <= -_Limits.dot ? Orientation::kReverse : Orientation::kKeep;
}

/// Both tangents are turned towards the growing principal parameter, with the flags of the older rule.
void SpineBuilder::OrientFromR15() {
  const auto isAcross = [&](const SpineEnd& iEnd) {
    return std::abs(iEnd.inPlane[_O]) < _SmallCross ||
           (iEnd.isFromUpperLink && std::abs(iEnd.inPlane[_K]) <= _SmallCross);
  };
  if (isAcross(_Ends[0]) && isAcross(_Ends[1]) && std::abs(Across(1) - Across(0)) < _Limits.resolution) {
    _IsStraight = true;
    return;
  }
  const auto flagOf = [&](const SpineEnd& iEnd) {
    const double principal = iEnd.inPlane[_K];
    if (principal < -_SmallCross) return 1;
    if (principal < _SmallCross) return -1;
    return 0;
  };
  const int flagA = flagOf(_Ends[0]);
  const int flagB = flagOf(_Ends[1]);
  for (SpineEnd& spineEnd : _Ends) UseChordIfShortAndNormalise(spineEnd);
  if (flagA == 1 || (flagA == -1 && flagB != 0)) _Ends[0].tangent = -_Ends[0].tangent;
  if (flagB == 1 || (flagA == 1 && flagB == -1) || (flagA == -1 && flagB != 0)) _Ends[1].tangent = -_Ends[1].tangent;
}

/// The cross components become slopes against the principal parameter, and the tangents look towards its growth.
void SpineBuilder::OrientOldest() {
  for (SpineEnd& spineEnd : _Ends) {
    double& principal = spineEnd.inPlane[_K];
    double& cross = spineEnd.inPlane[_O];
    if (std::abs(principal) > kOldPrincipalComponent) {
      cross /= principal;
    } else if (HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRelim_R14SP2, _Config, "CreateSpineForFillet")) {
      if (std::abs(Across(1) - Across(0)) > _Limits.resolution)
        principal = 1;
      else
        _IsStraight = true;
    } else {
      cross = ZIMSignOf(cross);
    }
    UseChordIfShortAndNormalise(spineEnd);
    if (principal < -_Limits.small) spineEnd.tangent = -spineEnd.tangent;
    principal = 1;
  }
}

ZIMPCurve* SpineBuilder::MakeStraight() const {
  return _Factory->CreatePLine(_Ends[0].param, _Ends[1].param, _Surface);
}

ZIMPCurve* SpineBuilder::MakeOldShape() const {
  const ZIMSurParam a = _Ends[0].param;
  const ZIMSurParam b = _Ends[1].param;
  double first[2];
  double second[2];
  first[_K] = kOldPoleNear * a[_K] + kOldPoleFar * b[_K];
  first[_O] = a[_O] + (first[_K] - a[_K]) * _Ends[0].inPlane[_O];
  second[_K] = kOldPoleNear * b[_K] + kOldPoleFar * a[_K];
  second[_O] = b[_O] + (second[_K] - b[_K]) * _Ends[1].inPlane[_O];
  const std::vector<ZIMSurParam> poles = {a, ZIMSurParam(first[0], first[1]), ZIMSurParam(second[0], second[1]), b};
  return _Factory->CreatePNurbs(_Surface, ZIMKnotVector(3, {0, 1}, {4, 4}), poles);
}

ZIMPCurve* SpineBuilder::MakeNewShape() {
  OrientForNewShape();
  const SpineEnd& endA = _Ends[0];
  const SpineEnd& endB = _Ends[1];
  const double r = _Limits.parametric;
  const double paramLength = (endB.param - endA.param).Norm();
  if (paramLength < r) return MakeStraight();
  const double normTg =
      CalculNormTg(endA.point, endA.point + r * endA.tangent, endB.point - r * endB.tangent, endB.point);
  const double lambda = (endB.point - endA.point).Norm() / paramLength * normTg / 3;
  SpinePoles poles;
  ZIM_RETURN_IF_NULL(ToParameterPlane(endA, lambda * endA.tangent, _Limits.small, poles.tangentA), nullptr);
  ZIM_RETURN_IF_NULL(ToParameterPlane(endB, lambda * endB.tangent, _Limits.small, poles.tangentB), nullptr);

  // With B before A along the principal parameter, the poles are placed from B to A and given back reversed.
  const bool isExchanged = Principal(1) < Principal(0);
  poles.a = endA.param;
  poles.b = endB.param;
  if (isExchanged) {
    std::swap(poles.a, poles.b);
    const ZIMMathVector2D oldA = poles.tangentA;
    poles.tangentA = -1.0 * poles.tangentB;
    poles.tangentB = -1.0 * oldA;
  }
  poles.first = poles.a + poles.tangentA;
  poles.second = poles.b - poles.tangentB;
  ShortenInnerPoles(poles);
  HoldInnerPolesInRange(poles);

  std::vector<ZIMSurParam> list = {poles.a, poles.first, poles.second, poles.b};
  if (isExchanged) std::reverse(list.begin(), list.end());
  return _Factory->CreatePNurbs(_Surface, ZIMKnotVector(3, {0, 1}, {4, 4}), list);
}

/// Turns the end tangents so that they run from A to B.
void SpineBuilder::OrientForNewShape() {
  SpineEnd& endA = _Ends[0];
  SpineEnd& endB = _Ends[1];
  if (HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRelim_StabilizeOrientations, _Config, "CreateSpineForFillet")) {
    endB.tangent = -endB.tangent;
  } else if (Principal(1) < Principal(0)) {
    endA.tangent = -endA.tangent;
    endB.tangent = -endB.tangent;
  }
}

/// Draws back an inner pole that reaches too far along the principal parameter towards the other end.
void SpineBuilder::ShortenInnerPoles(SpinePoles& ioPoles) const {
  const ZIMSurParam& a = ioPoles.a;
  const ZIMSurParam& b = ioPoles.b;
  const double delta = b[_K] - a[_K];
  const double tau = (delta + _Limits.parametric) * _Limits.small;
  if (ioPoles.first[_K] - (a[_K] + kFirstPoleReach * delta) > tau) {
    const double rho = kFirstPoleReach * delta / (ioPoles.first[_K] - a[_K]);
    if (rho < 1) {
      ioPoles.tangentA = rho * ioPoles.tangentA;
      ioPoles.first = a + ioPoles.tangentA;
    }
  }
  if ((a[_K] + kSecondPoleReach * delta) - ioPoles.second[_K] > tau) {
    const double rho = kFirstPoleReach * delta / (b[_K] - ioPoles.second[_K]);
    if (rho < 1) {
      ioPoles.tangentB = rho * ioPoles.tangentB;
      ioPoles.second = b - ioPoles.tangentB;
    }
  }
}

/// Keeps the inner poles within the surface's range of the cross parameter, widened to hold both ends.
void SpineBuilder::HoldInnerPolesInRange(SpinePoles& ioPoles) const {
  const ZIMSurParam& a = ioPoles.a;
  const ZIMSurParam& b = ioPoles.b;
  const double eps = _Limits.small;
  const ZIMSurLimits limits = _Surface->GetLimits();
  double low = std::min({_O == 0 ? limits.GetLowU() : limits.GetLowV(), a[_O], b[_O]});
  double high = std::max({_O == 0 ? limits.GetHighU() : limits.GetHighV(), a[_O], b[_O]});
  const double tau2 = 100 * eps * (high + _Limits.parametric - low);
  const auto holdInside = [&](ZIMSurParam& ioPole, const ZIMSurParam& iFrom, const ZIMMathVector2D& iStep) {
    double bound = 0;
    if (ioPole[_O] > high + tau2)
      bound = high;
    else if (ioPole[_O] < low - tau2)
      bound = low;
    else
      return;
    const double rho = (bound - iFrom[_O]) / iStep[_O];
    if (rho > tau2 && rho < 1 - eps) {
      ioPole = iFrom + rho * iStep;
    } else if (rho <= tau2) {
      if (_O == 0)
        ioPole.SetParamU(bound);
      else
        ioPole.SetParamV(bound);
    }
  };
  holdInside(ioPoles.first, a, ioPoles.tangentA);
  holdInside(ioPoles.second, b, -1.0 * ioPoles.tangentB);
}

// The ends of a contact

/// A contact's end vertex with its parameter on its face, and its point and tangent in space.
struct ContactEnd {
  ZIMVertex* vertex = nullptr;
  ZIMSurParam param;
  ZIMMathPoint point;
  ZIMMathVector tangent;
};

/// The parameter of the point on the surface: by inclusion within the tolerance when one is given, where a point
/// that is not included once throws the missing extrapolation, else by projection. None when neither can be made.
std::optional<ZIMSurParam> ParamOnSurface(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                          const ZIMMathPoint& iPoint, ZIMSurface* iSurface,
                                          std::optional<double> iInclusionTolerance) {
  if (iInclusionTolerance) {
    std::unique_ptr<ZIMInclusionPtSur> inclusion =
        ZIMCreateInclusion(iFactory, iConfig, iPoint, iSurface, *iInclusionTolerance);
    if (!inclusion) return std::nullopt;
    if (inclusion->GetNumberOfPoints() != 1) ThrowNoExtrapolation();
    return inclusion->GetParam();
  }
  std::unique_ptr<ZIMProjectionPtSur> projection = ZIMCreateProjection(iFactory, iConfig, iPoint, iSurface);
  if (projection && projection->GetNumberOfPoints() > 0) return projection->GetParam();
  return std::nullopt;
}

/// The end tangents as directions 1 and 2: the first turned along tangent A, the second against tangent B, both made
/// unit.
void OrientEndTangents(ZIMMathVector iDirectionA, ZIMMathVector iDirectionB, const ZIMMathVector& iTangentA,
                       const ZIMMathVector& iTangentB, ZIMMathVector& oDirectionA, ZIMMathVector& oDirectionB) {
  if (Dot(iDirectionA, iTangentA) < 0) iDirectionA = -iDirectionA;
  if (Dot(iDirectionB, iTangentB) > 0) iDirectionB = -iDirectionB;
  oDirectionA = UnitOrX(iDirectionA);
  oDirectionB = UnitOrX(iDirectionB);
}

/// Each contact's end vertex, its parameter on its face through the track cell (else the link cell), and its point
/// and unit tangent there: those of the link edge at the vertex, unless the tangents are given or there is no such
/// edge, where the vertex's point and tangent A, or minus tangent B, stand. None, reported, without an end vertex or
/// a parameter.
std::optional<std::array<ContactEnd, 2>> ReadContactEnds(ZIMSoftwareConfiguration* iConfig,
                                                         const std::array<const ZIMSupContact*, 2>& iContacts,
                                                         const std::array<ZIMFace*, 2>& iFaces,
                                                         const ZIMMathVector& iTangentA, const ZIMMathVector& iTangentB,
                                                         bool iGivenTangents) {
  std::array<ContactEnd, 2> ends;
  for (int end = 0; end < 2; ++end) {
    const ZIMSupContact& contact = *iContacts[end];
    ContactEnd& contactEnd = ends[end];
    contactEnd.vertex = contact.GetEndVertex();
    ZIM_RETURN_IF_NULL(contactEnd.vertex, std::nullopt);
    ZIMCell* through = contact.GetTrackCell() ? contact.GetTrackCell() : contact.GetLinkCell();
    ZIM_RETURN_IF_NULL(
        TopologicalBasic::GetGeometryOn(iConfig, iFaces[end], through, contactEnd.vertex, contactEnd.param),
        std::nullopt);
    ZIMEdge* edge = iGivenTangents ? nullptr : LinkEdgeOf(contact.GetLinkCell(), contact.GetUpperLinkCell());
    ZIMMathVector tangent;
    if (edge && EvalOnEdge(edge, contactEnd.vertex, kCellPointAndDirection, &contactEnd.point, &tangent)) {
      contactEnd.tangent = tangent.Normalized();
    } else {
      contactEnd.point = contactEnd.vertex->GetMathPoint();
      contactEnd.tangent = end == 0 ? iTangentA : UnitOrX(-iTangentB);
    }
  }
  return ends;
}

/// The direction along which the curve is swept: on one surface the mean of its normals at both ends; else across
/// face A's surface at A (along v on a cylinder or a cone, along u otherwise) crossed with the chord from A to B.
ZIMMathVector SweepDirection(ZIMSurface* iSurfaceA, const std::array<ContactEnd, 2>& iEnds, bool iIsSameSurface) {
  if (iIsSameSurface) {
    ZIMMathVector sum;
    for (const ContactEnd& contactEnd : iEnds) {
      ZIMMathDirection normal;
      if (NormalOnSurface(iSurfaceA, contactEnd.param, normal)) sum += normal.AsVector();
    }
    return UnitOrX(sum);
  }
  const ZIMSurEvalLocal local = iSurfaceA->Eval(iEnds[0].param, 1);
  const ZIMMathVector across = UnitOrX(IsCylinderOrCone(iSurfaceA) ? local.GetDerivV() : local.GetDerivU());
  const ZIMMathVector chord = UnitOrX(iEnds[1].point - iEnds[0].point);
  return UnitOrX(Cross(across, chord));
}

/// The straight curve between the ends' points, its limits widened at both ends.
ZIMCurve* WidenedLineBetween(ZIMGeoFactory* iFactory, const std::array<ContactEnd, 2>& iEnds) {
  ZIMLine* line = iFactory->CreateLine(iEnds[0].point, iEnds[1].point);
  ZIM_RETURN_IF_NULL(line, nullptr);
  const ZIMCrvLimits limits = line->GetLimits();
  const double widening = kLineWidening * limits.GetLength();
  line->SetLimits(line->CreateLimits(limits.GetLowValue() - widening, limits.GetHighValue() + widening));
  return line;
}

// The shell between two vertices

/// The quintic through the two vertices' points, with the first derivatives imposed at both ends when both are given,
/// and the second derivatives likewise.
ZIMCurve* QuinticBetween(ZIMGeoFactory* iFactory, const std::array<ZIMVertex*, 2>& iVertices,
                         const std::array<const ZIMMathVector*, 2>& iFirsts,
                         const std::array<const ZIMMathVector*, 2>& iSeconds) {
  const std::array<ZIMMathPoint, 2> points = {iVertices[0]->GetMathPoint(), iVertices[1]->GetMathPoint()};
  std::array<int, 2> imposed = {0, 0};
  std::array<ZIMMathVector, 2> firsts;
  std::array<ZIMMathVector, 2> seconds;
  if (iFirsts[0] && iFirsts[1]) {
    firsts = {*iFirsts[0], *iFirsts[1]};
    for (int& mask : imposed) mask |= kFirstDerivativeBit;
  }
  if (iSeconds[0] && iSeconds[1]) {
    seconds = {*iSeconds[0], *iSeconds[1]};
    for (int& mask : imposed) mask |= kSecondDerivativeBit;
  }
  return OldDeprecatedZIMCreateCrvQuinticInterpolation(
      iFactory, points, (imposed[0] & kFirstDerivativeBit) ? &firsts : nullptr,
      (imposed[0] & kSecondDerivativeBit) ? &seconds : nullptr, imposed, ZIMSkillValue::kRunAtCreation);
}

/// Ties each vertex to its face's surface, and to its second face's when there is one, and gives the matter normal of
/// the face in the shell at each (zero where the surface has no normal). A face without surface or side in the shell
/// throws the missing extrapolation; a vertex that cannot be tied is reported, and none answered.
std::optional<std::array<ZIMMathVector, 2>> TieEndsToFaces(const std::array<ZIMVertex*, 2>& iVertices,
                                                           const std::array<ZIMFace*, 2>& iFaces,
                                                           const std::array<ZIMFace*, 2>& iSecondFaces,
                                                           ZIMShell& iShell) {
  std::array<ZIMMathVector, 2> normals;
  for (int end = 0; end < 2; ++end) {
    short onSurface = 1;
    ZIMSurface* surface = iFaces[end]->GetSurface(&onSurface);
    short inShell = 0;
    if (!surface || !iShell.Owns(iFaces[end], &inShell) || onSurface * inShell == 0) ThrowNoExtrapolation();
    ZIMSurParam param;
    ZIM_RETURN_IF_NULL(TieToFaceSurface(iVertices[end], iFaces[end], param), std::nullopt);
    ZIMMathDirection normal;
    if (NormalOnSurface(surface, param, normal)) normals[end] = onSurface * inShell * normal.AsVector();
    if (iSecondFaces[end]) {
      ZIMSurParam onSecond;
      ZIM_RETURN_IF_NULL(TieToFaceSurface(iVertices[end], iSecondFaces[end], onSecond), std::nullopt);
    }
  }
  return normals;
}

/// Ties each vertex to the swept surface at the one point that an inclusion within a share of the resolution finds,
/// which gives its parameter out. A vertex without point, already on the surface, or not included once throws the
/// missing extrapolation, after the ties made are taken back and the shell dropped with its surface.
void TieEndsToSweptShell(ZIMSoftwareConfiguration* iConfig, const std::array<ZIMVertex*, 2>& iVertices,
                         ZIMSurface* iSurface, ZIMShell* iShell, ZIMBody* iCreationBody, double iResolution,
                         ZIMSurParam& oParamA, ZIMSurParam& oParamB) {
  ZIMGeoFactory* factory = iCreationBody->GetFactory();
  std::vector<std::pair<ZIMMacroPoint*, ZIMPoint*>> tied;
  try {
    for (int end = 0; end < 2; ++end) {
      ZIMMacroPoint* macroPoint = iVertices[end]->GetMacroPoint();
      if (!macroPoint || macroPoint->GetNbPoints() == 0 || macroPoint->GetPointOnSurface(iSurface))
        ThrowNoExtrapolation();
      std::unique_ptr<ZIMInclusionPtSur> inclusion =
          ZIMCreateInclusion(factory, iConfig, iVertices[end]->GetMathPoint(), iSurface, kInclusionShare * iResolution);
      if (!inclusion || inclusion->GetNumberOfPoints() != 1) ThrowNoExtrapolation();
      const ZIMSurParam param = inclusion->GetParam();
      (end == 0 ? oParamA : oParamB) = param;
      tied.emplace_back(macroPoint, AppendPointOnSurface(macroPoint, iSurface, param));
    }
  } catch (const ZIMError&) {
    for (auto& [macroPoint, point] : tied) macroPoint->RemovePoint(point);
    DropShell(iCreationBody, iShell, ZIMRemoveMode::kWithDependencies);
    throw;
  }
}

/// The p-curve must stay within the surface, to a few relative epsilons of its size and place; it throws that it
/// cannot be extrapolated otherwise.
void RequireWithinSurface(ZIMPCurve& iPCurve, const ZIMSurface& iSurface, ZIMGeoFactory* iFactory) {
  const ZIMSurLimits box = ZIMExactUVBox(&iPCurve, iPCurve.GetLimits());
  const ZIMSurLimits surfaceLimits = iSurface.GetLimits();
  const double relative = ZIMGetTolerance(iFactory).GetRelativeEpsilon();
  const double allowance =
      std::max(surfaceLimits.GetSizeU() * relative * std::max(std::abs(surfaceLimits.GetHighU()), 1.0),
               surfaceLimits.GetSizeV() * relative * std::max(std::abs(surfaceLimits.GetHighV()), 1.0));
  if (!surfaceLimits.IsContaining(box, allowance)) ThrowNoExtrapolation();
}

/// An edge of the body between the vertices on the edge curve made of the p-curve, which it carries; the vertices'
/// macro points take its end points.
ZIMEdge* MakeEdgeOnPCurve(ZIMGeoFactory* iFactory, ZIMBody* iBody, ZIMSimCurve* iEdgeCurve, ZIMPCurve* iPCurve,
                          const std::array<ZIMVertex*, 2>& iVertices) {
  const auto pointAt = [&](const ZIMCrvParam& iOnPCurve) {
    return iFactory->CreatePointOnEdgeCurve(iEdgeCurve, iEdgeCurve->GetEquivalentParam(iOnPCurve, iPCurve, iEdgeCurve));
  };
  ZIMPointOnEdgeCurve* start = pointAt(iPCurve->GetStartLimit());
  ZIMPointOnEdgeCurve* end = pointAt(iPCurve->GetEndLimit());
  for (int side = 0; side < 2; ++side) {
    ZIMPointOnEdgeCurve* point = side == 0 ? start : end;
    if (ZIMMacroPoint* macroPoint = iVertices[side]->GetMacroPoint()) macroPoint->AddPoint(point);
  }
  ZIMEdge* edge = iBody->CreateEdge(iEdgeCurve, iVertices[0], start, iVertices[1], end);
  edge->AddPCurve(iPCurve, 1, start, end);
  iFactory->Remove(start, ZIMRemoveMode::kAlone);
  iFactory->Remove(end, ZIMRemoveMode::kAlone);
  return edge;
}

/// Ties each end vertex's macro point to the surface at the vertex's place on it, found by inclusion within the
/// tolerance when given or else by projection, which oParams get; a vertex whose place cannot be found stays untied.
/// A macro point already on the surface throws that it cannot be extrapolated. The ties made are appended to ioTied.
void TieEndVertices(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                    const std::array<ZIMVertex*, 2>& iVertices, ZIMSurface* iSurface,
                    std::optional<double> iInclusionTolerance, const std::array<ZIMSurParam*, 2>& oParams,
                    std::vector<std::pair<ZIMMacroPoint*, ZIMPoint*>>& ioTied) {
  for (int end = 0; end < 2; ++end) {
    ZIMVertex* vertex = iVertices[end];
    ZIMMacroPoint* macroPoint = vertex->GetMacroPoint();
    if (macroPoint->GetPointOnSurface(iSurface)) ThrowNoExtrapolation();
    const std::optional<ZIMSurParam> param =
        ParamOnSurface(iFactory, iConfig, vertex->GetMathPoint(), iSurface, iInclusionTolerance);
    if (!param) continue;
    *oParams[end] = *param;
    ioTied.emplace_back(macroPoint, AppendPointOnSurface(macroPoint, iSurface, *param));
  }
}

}  // namespace

void ComputeMacroPointsDistance(ZIMVertex* iVertexA, ZIMVertex* iVertexB, double& oDistance, bool& oShared) {
  oDistance = -1;
  oShared = false;
  ZIMMacroPoint* macroA = iVertexA ? iVertexA->GetMacroPoint() : nullptr;
  ZIMMacroPoint* macroB = iVertexB ? iVertexB->GetMacroPoint() : nullptr;
  if (!macroA || !macroB) return;
  for (ZIMPoint* pointA : macroA->GetPoints()) {
    for (ZIMPoint* pointB : macroB->GetPoints()) {
      if (pointA == pointB) {
        oDistance = 0;
        oShared = true;
        return;
      }
      const double distance = pointA->GetMathPoint().DistanceTo(pointB->GetMathPoint());
      if (oDistance < 0 || distance < oDistance) oDistance = distance;
    }
  }
}

void PlaneDirection(ZIMSoftwareConfiguration*, const ZIMSupContact& iContactA, const ZIMSupContact& iContactB,
                    const ZIMMathVector& iTangentA, const ZIMMathVector& iTangentB, ZIMFace*, ZIMFace*,
                    ZIMMathVector& oDirectionA, ZIMMathVector& oDirectionB) {
  const ZIMMathVector tangentA = UnitOrX(iTangentA);
  const ZIMMathVector tangentB = UnitOrX(iTangentB);
  // Without a link edge the direction stays null until the end, so that it is never turned round.
  const auto edgeTangent = [](const ZIMSupContact& iContact) {
    ZIMMathVector tangent;
    auto* edge = ZIMCast<ZIMEdge>(iContact.GetLinkCell());
    if (!edge || !EvalOnEdge(edge, iContact.GetEndVertex(), kCellDirection, nullptr, &tangent)) return ZIMMathVector();
    return tangent.Normalized();
  };
  OrientEndTangents(edgeTangent(iContactA), edgeTangent(iContactB), tangentA, tangentB, oDirectionA, oDirectionB);
}

bool CreateSpineForFillet(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMVertex* iVertexA,
                          const ZIMMathVector* iTangentA, ZIMVertex* iVertexB, const ZIMMathVector* iTangentB,
                          const ZIMSurParam& iParamA, const ZIMSurParam& iParamB, ZIMSurface* iSurface,
                          ZIMGeoFactory* iFactory, const std::array<ZIMCell*, 2>& iLinkCells,
                          const std::array<ZIMVertex*, 2>& iEndVertices, const std::array<ZIMCell*, 2>& iUpperLinkCells,
                          ZIMPCurve*& oPCurve) {
  ZIM_RETURN_IF_NULL(iVertexA && iVertexB && iSurface && iFactory && iLinkCells[0] && iLinkCells[1], false);
  std::array<SpineEnd, 2> ends;
  const std::array<ZIMVertex*, 2> vertices = {iVertexA, iVertexB};
  const std::array<const ZIMMathVector*, 2> given = {iTangentA, iTangentB};
  const std::array<ZIMSurParam, 2> params = {iParamA, iParamB};
  for (int end = 0; end < 2; ++end) {
    ends[end].vertex = iEndVertices[end] ? iEndVertices[end] : vertices[end];
    ends[end].param = params[end];
    ends[end].given = given[end];
    ends[end].edge = LinkEdgeOf(iLinkCells[end], iUpperLinkCells[end], &ends[end].isFromUpperLink);
  }
  SpineBuilder builder(iConfig, iBody, iSurface, iFactory);
  ZIMPCurve* pcurve = nullptr;
  if (!builder.Build(ends, pcurve)) return false;
  oPCurve = pcurve;
  return true;
}

ZIMEdge* CreateHybFilletEdge(ZIMSoftwareConfiguration* iConfig, const ZIMMathVector&, const ZIMMathVector&,
                             const ZIMMathVector* iGivenTangentA, const ZIMMathVector* iGivenTangentB,
                             const ZIMSupContact& iContactA, const ZIMSupContact& iContactB, ZIMFace* iFaceA,
                             ZIMFace* iFaceB, ZIMBody* iBody, int iMode, ZIMPCurve*& oPCurve) {
  ZIM_RETURN_IF_NULL(iFaceA && iFaceB && iBody, nullptr);
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP6, iConfig, "CreateHybFilletEdge")) {
    ZIM_RETURN_IF_NULL(LieOnOneSurface(iFaceA, iFaceB), nullptr);
  }
  std::array<ZIMCell*, 2> links = {iContactA.GetLinkCell(), iContactB.GetLinkCell()};
  const std::array<ZIMCell*, 2> uppers = {iContactA.GetUpperLinkCell(), iContactB.GetUpperLinkCell()};
  const std::array<ZIMVertex*, 2> vertices = {iContactA.GetEndVertex(), iContactB.GetEndVertex()};
  const bool isStraight = iMode == kHybridStraight || iMode == kHybridStraightToo;
  if (!isStraight && iMode != kHybridSpine) return nullptr;
  ZIM_RETURN_IF_NULL(vertices[0] && vertices[1], nullptr);
  ZIMSurParam paramA;
  ZIMSurParam paramB;
  ZIM_RETURN_IF_NULL(
      TopologicalBasic::GetGeometryOn(iConfig, iFaceA, iContactA.GetTrackCell(), vertices[0], paramA) &&
          TopologicalBasic::GetGeometryOn(iConfig, iFaceB, iContactB.GetTrackCell(), vertices[1], paramB),
      nullptr);
  ZIMSurface* surface = iFaceA->GetSurface();
  ZIMGeoFactory* factory = iBody->GetFactory();
  ZIM_RETURN_IF_NULL(surface && factory, nullptr);

  ZIMPCurve* pcurve = nullptr;
  if (isStraight) {
    pcurve = factory->CreatePLine(paramA, paramB, surface);
  } else {
    for (int end = 0; end < 2; ++end)
      if (ZIMCast<ZIMVertex>(links[end]) && ZIMCast<ZIMEdge>(uppers[end])) links[end] = uppers[end];
    if (!CreateSpineForFillet(iConfig, iBody, vertices[0], iGivenTangentA, vertices[1], iGivenTangentB, paramA, paramB,
                              surface, factory, links, vertices, uppers, pcurve))
      return nullptr;
  }
  if (!pcurve) return nullptr;
  ZIMScopedGeometry<ZIMPCurve> made(pcurve);

  RequireWithinSurface(*pcurve, *surface, factory);

  ZIMSimCurve* edgeCurve = factory->CreateSimCurve(pcurve);
  ZIM_RETURN_IF_NULL(edgeCurve, nullptr);
  made.Keep();
  ZIMEdge* edge = MakeEdgeOnPCurve(factory, iBody, edgeCurve, pcurve, vertices);
  oPCurve = pcurve;
  return edge;
}

ZIMCurve* CreateHybFilletCurve(ZIMSoftwareConfiguration* iConfig, const ZIMSupContact& iContactA,
                               const ZIMSupContact& iContactB, const ZIMMathVector& iTangentA,
                               const ZIMMathVector& iTangentB, ZIMFace* iFaceA, ZIMFace* iFaceB, ZIMBody* iBody,
                               int iMode, bool iGivenTangents, ZIMMathVector& oDirection1, ZIMMathVector& oDirection2,
                               ZIMMathVector& oDirection3, bool iSameSurface) {
  ZIM_RETURN_IF_NULL(iFaceA && iFaceB && iBody, nullptr);
  ZIMGeoFactory* factory = iBody->GetFactory();
  ZIMSurface* surfaceA = iFaceA->GetSurface();
  ZIM_RETURN_IF_NULL(factory && surfaceA && iFaceB->GetSurface(), nullptr);
  const bool isSameSurface = iSameSurface && LieOnOneSurface(iFaceA, iFaceB);
  const ZIMMathVector tangentA = UnitOrX(iTangentA);
  const ZIMMathVector tangentB = UnitOrX(iTangentB);

  const std::optional<std::array<ContactEnd, 2>> read =
      ReadContactEnds(iConfig, {&iContactA, &iContactB}, {iFaceA, iFaceB}, tangentA, tangentB, iGivenTangents);
  if (!read) return nullptr;
  const std::array<ContactEnd, 2>& ends = *read;
  oDirection3 = SweepDirection(surfaceA, ends, isSameSurface);
  OrientEndTangents(ends[0].tangent, ends[1].tangent, tangentA, tangentB, oDirection1, oDirection2);

  if (iMode == kHybridStraight || iMode == kHybridStraightToo) return WidenedLineBetween(factory, ends);
  if (iMode != kHybridSpine) return nullptr;
  if (isSameSurface && iContactA.GetLinkCell() && iContactB.GetLinkCell()) {
    ZIMPCurve* spine = nullptr;
    if (CreateSpineForFillet(iConfig, iBody, ends[0].vertex, nullptr, ends[1].vertex, nullptr, ends[0].param,
                             ends[1].param, surfaceA, factory, {iContactA.GetLinkCell(), iContactB.GetLinkCell()},
                             {ends[0].vertex, ends[1].vertex},
                             {iContactA.GetUpperLinkCell(), iContactB.GetUpperLinkCell()}, spine))
      return spine;
  }
  return factory->CreateInterpolation({ends[0].point, ends[1].point}, {oDirection1, oDirection2});
}

ZIMShell* CreateHybFilletShell(const ZIMSupContact& iContactA, const ZIMSupContact& iContactB,
                               const ZIMMathVector& iTangentA, const ZIMMathVector& iTangentB, ZIMFace* iFaceA,
                               ZIMFace* iFaceB, ZIMBody* iBody, ZIMBody* iCreationBody,
                               ZIMSoftwareConfiguration* iConfig, int iMode, bool iGivenTangents, ZIMSurParam& oParamA,
                               ZIMSurParam& oParamB, ZIMMathVector& oDirection1, ZIMMathVector& oDirection2,
                               ZIMMathVector& oDirection3, ZIMSurface* iGivenSurface, bool iSameSurface) {
  const bool isByInclusion =
      !iGivenSurface && HasLevel(ZIMQRXVersionLevel_Fillet_UseInclusionForSmoothRelim, iConfig, "CreateHybFilletShell");
  ZIM_RETURN_IF_NULL(iBody && iCreationBody, nullptr);
  ZIMGeoFactory* factory = iCreationBody->GetFactory();
  ZIM_RETURN_IF_NULL(factory, nullptr);

  ZIMSurface* surface = iGivenSurface;
  if (surface) {
    PlaneDirection(iConfig, iContactA, iContactB, iTangentA, iTangentB, iFaceA, iFaceB, oDirection1, oDirection2);
  } else {
    ZIMScopedGeometry<ZIMCurve> curve(CreateHybFilletCurve(iConfig, iContactA, iContactB, iTangentA, iTangentB, iFaceA,
                                                           iFaceB, iCreationBody, iMode, iGivenTangents, oDirection1,
                                                           oDirection2, oDirection3, iSameSurface));
    ZIM_RETURN_IF_NULL(curve.Get(), nullptr);
    const double length = iBody->GetBoundingBox().GetDiagonal();
    surface = factory->CreateTabulatedCylinder(curve, ZIMMathDirection(oDirection3), -length, length);
    ZIM_RETURN_IF_NULL(surface, nullptr);
    curve.Keep();
  }
  // A surface made here goes with the attempt when it fails; a given one stays.
  const ZIMRemoveMode dropMode = iGivenSurface ? ZIMRemoveMode::kAlone : ZIMRemoveMode::kWithDependencies;
  ZIMVertex* vertexA = iContactA.GetEndVertex();
  ZIMVertex* vertexB = iContactB.GetEndVertex();
  if (!vertexA || !vertexB || !vertexA->GetMacroPoint() || !vertexB->GetMacroPoint()) {
    if (!iGivenSurface) factory->Remove(surface, dropMode);
    ZIM_RETURN_IF_NULL(false, nullptr);
  }

  const bool isShellFirst = !HasLevel(ZIMQRXVersionLevel_Fillet_R18SP5, iConfig, "CreateHybFilletShell");
  const double tolerance = kInclusionShare * factory->GetResolution();
  ZIMShell* shell = nullptr;
  std::vector<std::pair<ZIMMacroPoint*, ZIMPoint*>> tied;
  try {
    if (isShellFirst) shell = MakeShellOnSurface(iConfig, surface, iCreationBody);
    TieEndVertices(factory, iConfig, {vertexA, vertexB}, surface,
                   isByInclusion ? std::optional(tolerance) : std::nullopt, {&oParamA, &oParamB}, tied);
    if (!shell) shell = MakeShellOnSurface(iConfig, surface, iCreationBody);
  } catch (const ZIMError&) {
    // Nothing of the attempt stays: neither the shell, nor a surface made for it, nor the ties to it.
    for (auto& [macroPoint, point] : tied) macroPoint->RemovePoint(point);
    if (shell)
      DropShell(iCreationBody, shell, dropMode);
    else if (!iGivenSurface)
      factory->Remove(surface, dropMode);
    throw;
  }
  return shell;
}

ZIMShell* CreateHybShell(ZIMVertex* iVertexA, ZIMVertex* iVertexB, const ZIMMathVector* iFirstDerivativeA,
                         const ZIMMathVector* iSecondDerivativeA, const ZIMMathVector* iFirstDerivativeB,
                         const ZIMMathVector* iSecondDerivativeB, ZIMShell* iShell, ZIMFace* iFaceA, ZIMFace* iFaceB,
                         ZIMFace* iSecondFaceA, ZIMFace* iSecondFaceB, ZIMBody* iCreationBody,
                         ZIMSoftwareConfiguration* iConfig, ZIMSurParam& oParamA, ZIMSurParam& oParamB,
                         double iLength) {
  ZIM_RETURN_IF_NULL(iVertexA && iVertexB && iFaceA && iFaceB && iShell && iCreationBody, nullptr);
  ZIMGeoFactory* factory = iCreationBody->GetFactory();
  ZIM_RETURN_IF_NULL(factory, nullptr);
  const Thresholds limits(factory);
  const std::array<ZIMVertex*, 2> vertices = {iVertexA, iVertexB};

  ZIMScopedGeometry<ZIMCurve> curve(QuinticBetween(factory, vertices, {iFirstDerivativeA, iFirstDerivativeB},
                                                   {iSecondDerivativeA, iSecondDerivativeB}));
  ZIM_RETURN_IF_NULL(curve.Get(), nullptr);
  const std::optional<std::array<ZIMMathVector, 2>> normals =
      TieEndsToFaces(vertices, {iFaceA, iFaceB}, {iSecondFaceA, iSecondFaceB}, *iShell);
  if (!normals) return nullptr;

  // The curve is swept along the mean of the matter normals at its ends, over the given length or else the creation
  // body's diagonal.
  const double length =
      std::abs(iLength) >= limits.length ? std::abs(iLength) : iCreationBody->GetBoundingBox().GetDiagonal();
  ZIMMathVector sweep = (*normals)[0] + (*normals)[1];
  if (sweep.SquareNorm() < limits.small) ThrowNoExtrapolation();
  sweep.Normalize();
  ZIMSurface* surface = factory->CreateTabulatedCylinder(curve, ZIMMathDirection(sweep), -length, length);
  ZIM_RETURN_IF_NULL(surface, nullptr);
  curve.Keep();
  ZIMScopedGeometry<ZIMSurface> madeSurface(surface, ZIMRemoveMode::kWithDependencies);
  ZIMShell* shell = MakeShellOnSurface(iConfig, surface, iCreationBody);
  madeSurface.Keep();

  TieEndsToSweptShell(iConfig, vertices, surface, shell, iCreationBody, limits.resolution, oParamA, oParamB);
  return shell;
}
