#include "topops/ZIMTopProject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ranges>
#include <vector>

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMSimCurve.h"
#include "geometry/ZIMSurface.h"
#include "geometry/spline_fitting.h"
#include "geoops/distance/nearest_point.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_surgery.h"
#include "topology/face_meetings.h"

namespace {

constexpr int kNbNodes = 17;            // knots given to the fitting, enough that no feature of an edge hides
constexpr int kNbDistanceSamples = 64;  // samples of the gap before its largest value is refined
constexpr int kNbRefinements = 60;

/// Projects the edges of one wire onto one face, and measures how far each image lies.
struct FaceProjector {
  ZIMGeoFactory* factory;
  ZIMFace* face;
  ZIMSurface* surface;
  ZIMSurLimits limits;
  double resolution;

  ZIMSurfaceFoot Foot(const ZIMMathPoint& iPoint) const { return NearestOnSurface(iPoint, surface, limits); }

  /// A foot is a normal one when the gap is normal to the surface, or nothing.
  bool IsNormalFoot(const ZIMMathPoint& iPoint, const ZIMSurfaceFoot& iFoot) const {
    if (iFoot.distance <= resolution) return true;
    const ZIMSurEvalLocal local = surface->Eval(iFoot.param, 1);
    const ZIMMathVector gap = iPoint - iFoot.point;
    const auto isNormalTo = [&](const ZIMMathVector& iDerivative) {
      return std::abs(Dot(gap, iDerivative)) <= resolution * iDerivative.Norm();
    };
    return isNormalTo(local.GetDerivU()) && isNormalTo(local.GetDerivV());
  }

  /// The p-curve of the normal feet of the edge, with the edge's own parameter; null when some foot is not normal.
  ZIMPCurve* CreateImage(const ZIMEdge* iEdge, const ZIMCrvLimits& iLimits) const {
    const double low = iLimits.GetLowValue();
    const double high = iLimits.GetHighValue();
    std::array<double, kNbNodes> nodes{};
    std::array<ZIMSurParam, kNbNodes> feet{};
    for (int index = 0; index < kNbNodes; ++index) {
      nodes[index] = std::lerp(low, high, double(index) / (kNbNodes - 1));
      const ZIMMathPoint point = iEdge->EvalPoint(ZIMCrvParam(nodes[index]));
      const ZIMSurfaceFoot foot = Foot(point);
      if (!IsNormalFoot(point, foot)) return nullptr;
      feet[index] = foot.param;
    }
    const bool isStraight = std::ranges::all_of(std::views::iota(0, kNbNodes), [&](int iIndex) {
      const double ratio = double(iIndex) / (kNbNodes - 1);
      const ZIMSurParam onLine(std::lerp(feet.front()[0], feet.back()[0], ratio),
                               std::lerp(feet.front()[1], feet.back()[1], ratio));
      return surface->EvalPoint(onLine).DistanceTo(surface->EvalPoint(feet[iIndex])) <= resolution / 100;
    });
    if (isStraight) return factory->CreatePLine(feet.front(), feet.back(), surface, iLimits);
    const auto sample = [&](double iValue) {
      return ZIMSample2D{iValue, Foot(iEdge->EvalPoint(ZIMCrvParam(iValue))).param};
    };
    const auto spline = ApproximatePCurve(sample, nodes, resolution / 10, ZIMFitOrder::kPoints);
    if (!spline) throw ZIMTopOpIntError("TopOpIntRibbonInternalError");
    return factory->CreatePNurbs(surface, spline->knots, spline->poles, spline->weights);
  }

  /// The largest gap between the edge and the image, over the limits.
  double MeasureGap(const ZIMEdge* iEdge, const ZIMPCurve* iImage, const ZIMCrvLimits& iLimits) const {
    const auto gap = [&](double iValue) {
      return iEdge->EvalPoint(ZIMCrvParam(iValue)).DistanceTo(surface->EvalPoint(iImage->EvalSurParam(iValue)));
    };
    const double low = iLimits.GetLowValue();
    const double high = iLimits.GetHighValue();
    int best = 0;
    double largest = -1;
    for (int index = 0; index <= kNbDistanceSamples; ++index) {
      const double value = gap(std::lerp(low, high, double(index) / kNbDistanceSamples));
      if (value > largest) largest = value, best = index;
    }
    // Golden section between the neighbours of the largest sample.
    double a = std::lerp(low, high, double(std::max(best - 1, 0)) / kNbDistanceSamples);
    double b = std::lerp(low, high, double(std::min(best + 1, kNbDistanceSamples)) / kNbDistanceSamples);
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    for (int step = 0; step < kNbRefinements; ++step) {
      const double c = b - ratio * (b - a);
      const double d = a + ratio * (b - a);
      if (gap(c) > gap(d))
        b = d;
      else
        a = c;
    }
    return std::max(largest, gap((a + b) / 2));
  }
};

/// The wire being made: stretches that follow one another on one face go in one wire.
struct WireInProgress {
  ZIMWire* wire = nullptr;
  const ZIMFace* face = nullptr;
  ZIMVertex* end = nullptr;
  ZIMMathPoint endPoint;
  double distance = 0;
};

/// Turns the stretches of the images into edges of the result, and the edges into wires: a stretch that starts where
/// the wire in progress ends continues it; any other starts a new one.
class WireCollector {
 public:
  WireCollector(ZIMBody* ioResult, double iResolution) : _Result(ioResult), _Resolution(iResolution) {}

  /// Ends the wire in progress: a face is done, or an edge breaks the run.
  void Close() {
    if (_Current.wire) _Wires.push_back(_Current);
    _Current = {};
  }

  /// Appends the stretches of one edge's image in the face, in the edge's direction; iGap is the image's distance.
  void AddStretches(const ZIMFace* iFace, const std::vector<ZIMStretchInFace>& iStretches, bool iIsReversed,
                    double iGap) {
    for (const ZIMStretchInFace& stretch : iStretches) {
      ZIMCrvParam start = stretch.limits.GetLow(), end = stretch.limits.GetHigh();
      if (iIsReversed) std::swap(start, end);
      ZIMVertex* startVertex = StartVertexAt(stretch.curve->EvalPoint(start), iFace);
      ZIMVertex* endVertex = _Result->CreateVertex();
      ZIMEdge* piece =
          _Result->CreateEdge(stretch.curve, startVertex, EnsurePointOnCurve(startVertex, stretch.curve, start),
                              endVertex, EnsurePointOnCurve(endVertex, stretch.curve, end));
      _Current.wire->AddCell(piece, 1);
      _Current.end = endVertex;
      _Current.endPoint = stretch.curve->EvalPoint(end);
      _Current.distance = std::max(_Current.distance, iGap);
    }
  }

  const std::vector<WireInProgress>& GetWires() const { return _Wires; }

 private:
  /// The end vertex of the wire in progress when the stretch starts there; otherwise the start of a new wire.
  ZIMVertex* StartVertexAt(const ZIMMathPoint& iStart, const ZIMFace* iFace) {
    if (_Current.wire && _Current.endPoint.DistanceTo(iStart) <= _Resolution) return _Current.end;
    Close();
    _Current.wire = _Result->CreateWire();
    _Current.face = iFace;
    return _Result->CreateVertex();
  }

  ZIMBody* _Result;
  double _Resolution;
  WireInProgress _Current;
  std::vector<WireInProgress> _Wires;
};

/// Projects each edge onto the face. The feet are sought over the whole surface; the face then keeps what falls
/// inside it, and the image of an edge that has no stretch inside the face is scratch.
void ProjectOntoFace(ZIMGeoFactory* iFactory, const ZIMBody* iProjected, ZIMFace* iFace, WireCollector& ioWires) {
  ZIMSurface* surface = iFace->GetSurface();
  const FaceProjector projector{iFactory, iFace, surface, surface->GetMaxLimits(), iFactory->GetResolution()};
  for (ZIMEdge* edge : iProjected->GetEdges()) {
    const ZIMCrvLimits limits = edge->GetLimits();
    ZIMCreationScope edgeScope(iFactory);
    ZIMPCurve* image = projector.CreateImage(edge, limits);
    if (!image) {
      ioWires.Close();
      continue;
    }
    const double gap = projector.MeasureGap(edge, image, limits);
    ZIMEdgeCurve* curve = iFactory->CreateSimCurve(image);
    const std::vector<ZIMStretchInFace> stretches = ClipToFace(curve, limits, image, iFace);
    if (stretches.empty()) {
      ioWires.Close();
      continue;
    }
    edgeScope.Keep();
    ioWires.AddStretches(iFace, stretches, edge->GetOrientation() < 0, gap);
  }
  ioWires.Close();
}

}  // namespace

ZIMTopProject::ZIMTopProject(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iProjected, ZIMBody* iTarget,
                             const ZIMMathVector* iDirection)
    : ZIMTopOperator(iFactory, iData), _Projected(iProjected), _Target(iTarget) {
  if (iDirection) _Direction = *iDirection;
}

int ZIMTopProject::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  if (_Direction) throw ZIMQRXInputError("ZIMTopProject projects along the normals only, not along a direction.");
  if (!_Projected || _Projected->GetDimension() != kEdgeDimension)
    throw ZIMQRXInputError("ZIMTopProject projects the edges of a wire body only.");
  if (!_Target || _Target->GetDimension() < kFaceDimension)
    throw ZIMQRXInputError("ZIMTopProject projects onto the faces of a shell body only.");
  _Distances.clear();

  // Nothing is left in the factory when nothing projects.
  ZIMCreationScope runScope(_Factory);
  ZIMBody* result = _Factory->CreateBody();
  WireCollector wires(result, _Factory->GetResolution());
  for (ZIMFace* face : _Target->GetFaces()) ProjectOntoFace(_Factory, _Projected, face, wires);
  for (const WireInProgress& wire : wires.GetWires()) {
    result->AddDomain(wire.wire);
    _Distances[wire.wire] = wire.distance;
  }
  if (wires.GetWires().empty()) {
    SetResult(nullptr);
    return -1;
  }
  runScope.Keep();
  result->Completed(GetFreezeMode() == ZIMBodyFreezeMode::kFreezeOn, "ZIMTopProject", GetTopData());
  SetResult(result);
  return 0;
}

double ZIMTopProject::GetDistance(const ZIMDomain* iDomain) const {
  const auto found = _Distances.find(iDomain);
  if (found == _Distances.end()) throw ZIMQRXInputError("ZIMTopProject: that domain is not a projection.");
  return found->second;
}

std::unique_ptr<ZIMTopProject> ZIMCreateTopProject(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                   ZIMBody* iProjected, ZIMBody* iTarget,
                                                   const ZIMMathVector* iDirection) {
  if (!iFactory || !iProjected || !iTarget) return nullptr;
  return std::make_unique<ZIMTopProject>(iFactory, iData, iProjected, iTarget, iDirection);
}
