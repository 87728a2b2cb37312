#include "topology/measures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMFunctionRef.h"
#include "math/ZIMTolerance.h"
#include "math/quadrature.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTrimCurve.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

// Bounds the estimated error of an integral, which is far above the true one.
constexpr double kAccuracy = 1e-11;
// The rounding noise of a coordinate, as a fraction of it, in units of kAccuracy.
constexpr double kCoordinateNoise = 1e-3;
// Exact to rounding over half a turn of an analytic surface.
constexpr int kCurvedOrder = 12;
constexpr int kLeastSplineStrips = 4;

template <class T>
const T* Require(const T* iObject) {
  if (!iObject) throw ZIMQRXInputError("There is nothing to measure.");
  return iObject;
}

/// The integral from iFrom to iTo, taken span by span of the curve.
double IntegrateAlong(const ZIMCurve& iCurve, double iFrom, double iTo, ZIMFunctionRef<double(double)> iFunction,
                      double iAbsolute) {
  const ZIMCrvLimits limits = iCurve.CreateLimits(iFrom, iTo);
  std::vector<double> ends = iCurve.GetBreaks(limits);
  ends.push_back(limits.GetHighValue());
  double sum = 0, start = limits.GetLowValue();
  for (const double end : ends) {
    sum += IntegrateAdaptive(iFunction, start, end, kAccuracy, iAbsolute);
    start = end;
  }
  return iFrom <= iTo ? sum : -sum;
}

/// Integrates a density over a face by Green's theorem: its primitive along one coordinate, the inner one, is
/// integrated round the loops against the other. Counter-clockwise loops count as positive.
class FaceIntegrator {
 public:
  /// Of the point and the unnormalised surface normal.
  using Density = ZIMFunctionRef<double(const ZIMMathPoint&, const ZIMMathVector&)>;

  explicit FaceIntegrator(const ZIMFace* iFace);

  const ZIMMathPoint& GetCentre() const { return _Centre; }
  double GetRoughArea() const { return _RoughArea; }
  /// iMagnitude is the size of a result against which errors are weighed.
  double Integrate(Density iDensity, double iMagnitude) const;

 private:
  void ChooseStrips(const ZIMSurLimits& iBox, bool iIsPlanar);
  double EvalPrimitive(Density iDensity, const ZIMSurParam& iPlace) const;
  /// Adds the form's integral along the trim, then along the straight segment from its end to the start of the next.
  void AddAlongTrim(Density iDensity, const ZIMTrimCurve& iTrim, const ZIMTrimCurve& iNext, double iAbsolute,
                    double& ioSum) const;

  const ZIMSurface* _Surface;
  std::vector<std::vector<ZIMTrimCurve>> _Loops;
  ZIMMathPoint _Centre;
  double _RoughArea = 0;
  int _Inner = 0;
  int _Order = kCurvedOrder;
  double _Start = 0;          // The inner coordinate at which the primitive is zero.
  std::vector<double> _Cuts;  // The inner coordinates between which one Gauss rule is enough.
};

FaceIntegrator::FaceIntegrator(const ZIMFace* iFace) : _Surface(Require(iFace)->GetSurface()) {
  if (!_Surface || iFace->IsInfinite()) ThrowBadTopology();
  ZIMSurLimits box;
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    _Loops.push_back(GetTrimCurves(iFace, iFace->GetLoop(index)));
    for (const ZIMTrimCurve& trim : _Loops.back()) {
      box.AddInside(trim.pcurve->GetUVBox(trim.pcurve->CreateLimits(trim.from, trim.to)));
    }
  }
  if (box.IsEmpty()) ThrowBadTopology();
  const ZIMSurEvalLocal centre = _Surface->Eval(ZIMSurParam(0.5, 0.5, box), 1);
  _Centre = centre.GetPoint();
  _RoughArea = centre.GetDerivU().Norm() * centre.GetDerivV().Norm() * box.GetSizeU() * box.GetSizeV();
  ChooseStrips(box, _Surface->GetBasicSurface()->IsATypeOf(kPlaneType));
}

// The inner coordinate is the one with fewer spans: across a ribbon rather than along it.
void FaceIntegrator::ChooseStrips(const ZIMSurLimits& iBox, bool iIsPlanar) {
  const std::vector<double> breaksU = _Surface->GetBreaksU(iBox), breaksV = _Surface->GetBreaksV(iBox);
  _Inner = breaksU.size() < breaksV.size() ? 0 : 1;
  _Cuts = _Inner == 0 ? breaksU : breaksV;
  const double low = iBox.GetLow()[_Inner], high = iBox.GetHigh()[_Inner];
  _Start = (low + high) / 2;
  if (iIsPlanar) _Order = 1;
  if (_Surface->GetCanonicalSurface()) return;
  for (int strip = 1; strip < kLeastSplineStrips; ++strip) {
    _Cuts.push_back(low + (high - low) * strip / kLeastSplineStrips);
  }
  std::sort(_Cuts.begin(), _Cuts.end());
}

double FaceIntegrator::EvalPrimitive(Density iDensity, const ZIMSurParam& iPlace) const {
  const auto density = [&](double iValue) {
    const ZIMSurEvalLocal local =
        _Inner == 0 ? _Surface->EvalAt(iValue, iPlace[1], 1) : _Surface->EvalAt(iPlace[0], iValue, 1);
    return iDensity(local.GetPoint(), Cross(local.GetDerivU(), local.GetDerivV()));
  };
  double low = std::min(_Start, iPlace[_Inner]), sum = 0;
  const double high = std::max(_Start, iPlace[_Inner]);
  for (const double cut : _Cuts) {
    if (cut <= low || cut >= high) continue;
    sum += IntegrateGauss(density, low, cut, _Order);
    low = cut;
  }
  sum += IntegrateGauss(density, low, high, _Order);
  return iPlace[_Inner] >= _Start ? sum : -sum;
}

double FaceIntegrator::Integrate(Density iDensity, double iMagnitude) const {
  const double absolute = kAccuracy * iMagnitude;
  double sum = 0;
  for (const std::vector<ZIMTrimCurve>& loop : _Loops) {
    for (std::size_t index = 0; index < loop.size(); ++index) {
      AddAlongTrim(iDensity, loop[index], loop[(index + 1) % loop.size()], absolute, sum);
    }
  }
  return sum;
}

void FaceIntegrator::AddAlongTrim(Density iDensity, const ZIMTrimCurve& iTrim, const ZIMTrimCurve& iNext,
                                  double iAbsolute, double& ioSum) const {
  const auto form = [&](const ZIMSurParam& iPlace, const ZIMMathVector2D& iVelocity) {
    const double rate = _Inner == 0 ? iVelocity[1] : -iVelocity[0];
    return rate == 0 ? 0 : rate * EvalPrimitive(iDensity, iPlace);
  };
  const auto alongTrim = [&](double iValue) {
    const ZIMPCrvEvalLocal local = iTrim.pcurve->EvalUVAt(iValue, 1);
    return form(local.param, local.first);
  };
  ioSum += IntegrateAlong(*iTrim.pcurve, iTrim.from, iTrim.to, alongTrim, iAbsolute);

  // A straight segment closes the loop across a gap, or along a pole.
  const ZIMSurParam end = iTrim.pcurve->EvalSurParam(iTrim.to);
  const ZIMMathVector2D jump = iNext.pcurve->EvalSurParam(iNext.from) - end;
  const auto alongJump = [&](double iRatio) { return form(end + iRatio * jump, jump); };
  ioSum += jump.Norm() <= ZIMGetDefaultTolerance().GetResolution()
               ? alongJump(0.5)
               : IntegrateAdaptive(alongJump, 0, 1, kAccuracy, iAbsolute);
}

double SumLengths(const ZIMListPtrZIMEdge& iEdges) {
  double sum = 0;
  for (const ZIMEdge* edge : iEdges) sum += ComputeLength(edge);
  return sum;
}

double SumAreas(const ZIMListPtrZIMFace& iFaces) {
  double sum = 0;
  for (const ZIMFace* face : iFaces) sum += ComputeArea(face);
  return sum;
}

}  // namespace

bool EnclosesSpace(const ZIMShell* iShell) {
  if (iShell->IsClosed()) return true;
  ZIMListPtrZIMCell faces, border;
  iShell->GetAllCells(kFaceDimension, faces);
  ZIMBody::GetBorderCells(faces, border);
  return std::all_of(border.begin(), border.end(), [](const ZIMCell* iEdge) {
    return ComputeLength(static_cast<const ZIMEdge*>(iEdge)) <= ZIMGetDefaultTolerance().GetResolution();
  });
}

double ComputeLength(const ZIMEdge* iEdge) {
  const ZIMCurve* curve = Require(iEdge)->GetCurve();
  const ZIMCrvLimits limits = iEdge->GetLimits();
  if (!curve || limits.IsEmpty()) ThrowBadTopology();
  const auto speed = [&](double iValue) { return curve->EvalAt(iValue, 1).first.Norm(); };
  return IntegrateAlong(*curve, limits.GetLowValue(), limits.GetHighValue(), speed, kAccuracy * limits.GetLength());
}

double ComputeLength(const ZIMBody* iBody) { return SumLengths(Require(iBody)->GetEdges()); }

double ComputeArea(const ZIMFace* iFace) {
  const FaceIntegrator integrator(iFace);
  const auto density = [](const ZIMMathPoint&, const ZIMMathVector& iNormal) { return iNormal.Norm(); };
  return iFace->GetOrientation() * integrator.Integrate(density, integrator.GetRoughArea());
}

double ComputeArea(const ZIMDomain* iDomain) { return SumAreas(Require(iDomain)->GetFaces()); }
double ComputeArea(const ZIMBody* iBody) { return SumAreas(Require(iBody)->GetFaces()); }

// The face's orientation turns both its normal and the sense of its loops, so it cancels.
double ComputeConeVolume(const ZIMFace* iFace, const ZIMMathPoint& iApex) {
  const FaceIntegrator integrator(iFace);
  const auto density = [&](const ZIMMathPoint& iPoint, const ZIMMathVector& iNormal) {
    return Dot(iApex - iPoint, iNormal) / 3;
  };
  const double area = integrator.GetRoughArea();
  const double height =
      iApex.DistanceTo(integrator.GetCentre()) + std::sqrt(area) + kCoordinateNoise * iApex.AsVector().Norm();
  return integrator.Integrate(density, area * height);
}

double ComputeVolume(const ZIMShell* iShell) {
  const ZIMListPtrZIMVertex vertices = Require(iShell)->GetVertices();
  if (vertices.IsEmpty() || !EnclosesSpace(iShell)) ThrowBadTopology();
  const ZIMMathPoint apex = vertices[1]->GetMathPoint();
  double sum = 0;
  for (int position = 1; position <= iShell->GetNbCells(); ++position) {
    short side = 0;
    const ZIMFace* face = iShell->GetFace(position, &side);
    sum += side * ComputeConeVolume(face, apex);
  }
  return sum;
}

double ComputeVolume(const ZIMBody* iBody) {
  double sum = 0;
  for (const ZIMShell* shell : Require(iBody)->GetShells()) {
    if (shell->GetNbCells() == 0) continue;
    if (shell->GetVolume(iBody) || EnclosesSpace(shell)) sum += ComputeVolume(shell);
  }
  return sum;
}
