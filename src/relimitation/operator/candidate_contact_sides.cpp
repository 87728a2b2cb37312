// The side test of a candidate contact: a 3D direction against two edges of a face, in the face's parameter plane.

#include "relimitation/operator/candidate_contact_sides.h"

#include <cmath>
#include <limits>

#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathVector2D.h"
#include "math/ZIMTolerance.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// A general failure, as the platform's status codes have it.
constexpr bool kDecompositionFailed = false;

struct EdgeOnFace {
  ZIMPCurve* pcurve = nullptr;
  ZIMCrvParam param;
  short sideInFace = 1;
  short sign = 1;
};

EdgeOnFace ReadEdge(ZIMFace* iFace, ZIMVertex* iVertex, ZIMEdge* iEdge) {
  EdgeOnFace read;
  iEdge->IsOnBoundaryOf(iFace, &read.sideInFace);
  read.pcurve = TopologicalBasic::GetGeometryOn(nullptr, iVertex, iEdge, iFace, read.param);
  short curveOrientation = 1;
  ZIMEdgeCurve* curve = iEdge->GetCurve(&curveOrientation);
  const short pcurveOrientation = curve && read.pcurve ? curve->GetOrientation(read.pcurve) : 1;
  read.sign = static_cast<short>(read.sideInFace * curveOrientation * pcurveOrientation);
  return read;
}

double Cross2D(double iXu, double iXv, double iYu, double iYv) { return iXu * iYv - iXv * iYu; }

/// The cross product, taken as 0 when the two are parallel within the angular epsilon.
double CrossOrZero(const ZIMMathVector2D& iX, double iU, double iV) {
  const double cross = Cross2D(iX.GetX(), iX.GetY(), iU, iV);
  const double scale = std::hypot(iX.GetX(), iX.GetY()) * std::hypot(iU, iV);
  return std::abs(cross) <= ZIMGetDefaultTolerance().GetAngleEpsilon() * scale ? 0.0 : cross;
}

/// At a seam, where the two p-curves reach the vertex at different places of the parameter plane: the side of the
/// direction (a, b) against the step between them.
void SidesAcrossSeam(double iA, double iB, double iDu, double iDv, int iCombinedSign, short& ioSide1, short& ioSide2) {
  const double cross = iA * iDv - iB * iDu;
  if (cross < 0)
    ioSide2 = -1;
  else if (cross == 0)
    ioSide1 = ioSide2 = 0;
  else
    ioSide1 = -1;
  if (iCombinedSign != 1) std::swap(ioSide1, ioSide2);
}

/// Where the two p-curves meet at the vertex: the sides of the direction (a, b) against their tangents there, turned
/// by their signs.
void SidesBetweenTangents(const CandidateContactData& iData, const ZIMMathVector2D& iTangentA,
                          const ZIMMathVector2D& iTangentB, double iA, double iB, short& oSide1, short& oSide2) {
  ZIMMathVector2D tA = iTangentA;
  ZIMMathVector2D tB = iTangentB;
  if (iData.sign1 != -1) tA = -1.0 * tA;
  if (iData.sign2 != 1) tB = -1.0 * tB;
  if (iData.combinedSign != 1) {
    const ZIMMathVector2D oldA = tA;
    tA = -1.0 * tB;
    tB = -1.0 * oldA;
  }
  const short sigma = Cross2D(tA.GetX(), tA.GetY(), tB.GetX(), tB.GetY()) > 0 ? -1 : 1;
  const double cA = CrossOrZero(tA, iA, iB);
  const double cB = CrossOrZero(tB, iA, iB);
  auto set = [&](short iFirst, short iSecond) {
    oSide1 = iFirst;
    oSide2 = iSecond;
  };
  if (cA == 0 && cB == 0)
    set(0, 0);
  else if (cA == 0)
    tA.GetX() * iA + tA.GetY() * iB > 0 ? set(sigma, 0) : set(0, sigma);
  else if (cB == 0)
    tB.GetX() * iA + tB.GetY() * iB <= 0 ? set(sigma, 0) : set(0, sigma);
  else if (cA > 0 && cB > 0)
    set(sigma, -1);
  else if (cA < 0 && cB < 0)
    set(-1, sigma);
  else if (cA > 0 && cB < 0)
    set(1, sigma);
  else
    set(sigma, 1);
}

}  // namespace

void BuildCandidateContactData(CandidateContactData& oData, ZIMFace* iFace, ZIMVertex* iVertex, ZIMEdge* iEdge1,
                               ZIMEdge* iEdge2) {
  ZIM_RETURN_IF_NULL(iFace && iVertex && iEdge1 && iEdge2);
  const EdgeOnFace first = ReadEdge(iFace, iVertex, iEdge1);
  const EdgeOnFace second = ReadEdge(iFace, iVertex, iEdge2);
  oData.param1 = first.param;
  oData.param2 = second.param;
  oData.sign1 = first.sign;
  oData.sign2 = second.sign;
  // Without both p-curves the record's pointers stay null, so that the side tests refuse it.
  ZIM_RETURN_IF_NULL(first.pcurve && second.pcurve);
  oData.pcurve1 = first.pcurve;
  oData.pcurve2 = second.pcurve;
  oData.vertex = iVertex;
  oData.surface = first.pcurve->GetSurface();
  // The vertex's own sign is its orientation, which the platform always answers as +1.
  oData.combinedSign =
      static_cast<short>(second.sideInFace * iVertex->GetSideOnEdge(iEdge2) * iVertex->GetOrientation());
}

bool DecomposeOnTwoVectors(const ZIMMathVector& iW, const ZIMMathVector& iU, const ZIMMathVector& iV, double& oA,
                           double& oB) {
  const double uu = iU.SquareNorm();
  const double vv = iV.SquareNorm();
  const double uv = Dot(iU, iV);
  const double determinant = uu * vv - uv * uv;
  if (std::abs(determinant) < 1 && std::abs(determinant) * std::numeric_limits<double>::max() < 1) {
    oA = 0;
    oB = 0;
    return kDecompositionFailed;
  }
  const double wu = Dot(iW, iU);
  const double wv = Dot(iW, iV);
  oA = (wu * vv - wv * uv) / determinant;
  oB = (wv * uu - wu * uv) / determinant;
  return true;
}

void EvalCandidateContactSides(const CandidateContactData& iData, const ZIMMathVector& iDirection, short& oSide1,
                               short& oSide2) {
  oSide1 = 0;
  oSide2 = 0;
  ZIM_RETURN_IF_NULL(iData.pcurve1 && iData.surface);
  const ZIMSurParam param = iData.pcurve1->EvalSurParam(iData.param1);
  const ZIMSurEvalLocal local = iData.surface->Eval(param, 1);
  double a = 0;
  double b = 0;
  if (!DecomposeOnTwoVectors(iDirection, local.GetDerivU(), local.GetDerivV(), a, b)) return;
  DecideCandidateContactSides(iData, a, b, oSide1, oSide2);
}

void DecideCandidateContactSides(const CandidateContactData& iData, double iA, double iB, short& oSide1,
                                 short& oSide2) {
  oSide1 = 1;
  oSide2 = 1;
  ZIM_RETURN_IF_NULL(iData.pcurve1 && iData.pcurve2);
  const ZIMPCrvEvalLocal atA = iData.pcurve1->EvalUVAt(iData.param1.GetValue(), 1);
  const ZIMPCrvEvalLocal atB = iData.pcurve2->EvalUVAt(iData.param2.GetValue(), 1);
  const double du = atB.param.GetParamU() - atA.param.GetParamU();
  const double dv = atB.param.GetParamV() - atA.param.GetParamV();
  const double squareA = atA.param.GetParamU() * atA.param.GetParamU() + atA.param.GetParamV() * atA.param.GetParamV();
  const ZIMTolerance& tolerance = ZIMGetDefaultTolerance();

  if (du * du + dv * dv > (squareA + tolerance.GetNumericEpsilon()) * tolerance.GetSquaredLengthEpsilon())
    SidesAcrossSeam(iA, iB, du, dv, iData.combinedSign, oSide1, oSide2);
  else
    SidesBetweenTangents(iData, atA.first, atB.first, iA, iB, oSide1, oSide2);
}
