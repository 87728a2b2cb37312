#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/spline_fitting.h"
#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/connect/ZIMConnectPiece.h"

namespace {

/// The track is sampled over at least this many spans to be fitted again.
constexpr int kDeformSpans = 32;

/// The cubic Hermite bases on [0, 1] and their derivatives: h00 leaves 1 at 0, h01 reaches 1 at 1, h11 has the slope 1
/// at 1; every other value and slope at the ends is 0.
struct HermiteBases {
  double h00, h01, h11, d00, d01, d11;
  explicit HermiteBases(double iS)
      : h00(2 * iS * iS * iS - 3 * iS * iS + 1),
        h01(-2 * iS * iS * iS + 3 * iS * iS),
        h11(iS * iS * iS - iS * iS),
        d00(6 * iS * iS - 6 * iS),
        d01(-6 * iS * iS + 6 * iS),
        d11(3 * iS * iS - 2 * iS) {}
};

/// The displacement of a track that blends from its kept end, which goes to a given place, to its moved end, which
/// reaches the new end with the slope asked for; both ends keep their parameters.
struct EndDeformation {
  double kept;
  double rate;
  ZIMMathVector2D shift, keptShift, slopeChange;

  EndDeformation(const ZIMPCurve& iTrack, double iMoved, double iKept, const ZIMSurParam& iNewEnd,
                 const std::optional<ZIMMathVector2D>& iTangent, const ZIMSurParam& iKeptEnd)
      : kept(iKept), rate(1 / (iMoved - iKept)) {
    const ZIMPCrvEvalLocal atEnd = iTrack.EvalUVAt(iMoved, 1);
    shift = iNewEnd - atEnd.param;
    keptShift = iKeptEnd - iTrack.EvalSurParam(iKept);
    if (iTangent && iTangent->Norm() > 0) slopeChange = atEnd.first.Norm() / iTangent->Norm() * *iTangent - atEnd.first;
  }

  /// The deformed track's place and slope at a parameter.
  ZIMSample2D Deform(const ZIMPCurve& iTrack, double iParam) const {
    const ZIMPCrvEvalLocal local = iTrack.EvalUVAt(iParam, 1);
    const HermiteBases bases((iParam - kept) * rate);
    const ZIMSurParam place = local.param + bases.h00 * keptShift + bases.h01 * shift + bases.h11 / rate * slopeChange;
    const ZIMMathVector2D slope =
        local.first + rate * (bases.d00 * keptShift + bases.d01 * shift) + bases.d11 * slopeChange;
    return {iParam, place, slope};
  }
};

}  // namespace

void ZIMConnectPiece::DeformEnd(short iSide, const ZIMSurParam& iNewEnd, const std::optional<ZIMMathVector2D>& iTangent,
                                const ZIMSurParam& iOtherEnd) {
  int input = -1;
  for (int index = 0; index < _Stretch.path->GetSystem().GetNbInputs() && input < 0; ++index) {
    if (GetInput(index).GetSurface() && _Stretch.trackMoves[index]) input = index;
  }
  if (input < 0) throw ZIMGeometricObjectsInternalError("The piece has no track on a surface to deform.");
  ZIMSurface* surface = GetInput(input).GetSurface();
  const auto* track = ZIMCast<ZIMEdgeCurve>(GetTrack(input));
  const ZIMPCurve* old = track ? track->GetPCurve(surface) : nullptr;
  if (!old) throw ZIMGeometricObjectsInternalError("The track of the piece has no curve on its surface.");

  const double moved = iSide < 0 ? _Stretch.range.low : _Stretch.range.high;
  const double kept = iSide < 0 ? _Stretch.range.high : _Stretch.range.low;
  const EndDeformation deformation(*old, moved, kept, iNewEnd, iTangent, iOtherEnd);
  std::vector<ZIMSample2D> samples;
  for (double param : _Stretch.path->GetSamples(_Stretch.range, kDeformSpans)) {
    samples.push_back(deformation.Deform(*old, param));
  }
  const ZIMSpline2D spline = FitSpline(samples, ZIMFitOrder::kFirstDerivative);
  ZIMPCurve* deformed = _Factory->CreatePNurbs(surface, spline.knots, spline.poles);
  if (!deformed) throw ZIMGeometricObjectsInternalError("The deformed track cannot be built.");
  deformed->SetLimits(deformed->CreateLimits(_Stretch.range.low, _Stretch.range.high));
  ZIMGeometry* replacement = _Factory->CreateSimCurve(deformed);
  replacement->AddRef();
  _Tracks[input]->Release();
  _Tracks[input] = replacement;
}
