#include "geometry/ZIMLawUtilities.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ZIMError.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathPolynomialX.h"

namespace {

/// The deepest halving of a span, and the most pieces, in following a function with cubics.
constexpr int kMaxHalvings = 24;
constexpr int kMaxCubicPieces = 4096;
/// The interior points, in eighths of a span, where a cubic is compared with the function.
constexpr int kCheckPoints = 8;

/// Cubic pieces that follow a function within a tolerance, each with the values and slopes of the function at its ends.
class CubicFollower {
 public:
  CubicFollower(const ZIMMathFunctionX& iFunction, double iTolerance) : _Function(iFunction), _Tolerance(iTolerance) {}

  void Follow(double iLow, double iHigh, int iDepth = 0) {
    ZIMMathPolynomialX cubic =
        ZIMMathPolynomialX::Hermite(iLow, _Function.Eval(iLow), _Function.EvalFirstDeriv(iLow), iHigh,
                                    _Function.Eval(iHigh), _Function.EvalFirstDeriv(iHigh));
    if (Deviation(cubic, iLow, iHigh) <= _Tolerance) {
      if (static_cast<int>(pieces.size()) >= kMaxCubicPieces) Fail();
      if (bounds.empty()) bounds.push_back(iLow);
      bounds.push_back(iHigh);
      pieces.push_back(cubic);
      return;
    }
    if (iDepth >= kMaxHalvings) Fail();
    const double middle = (iLow + iHigh) / 2;
    Follow(iLow, middle, iDepth + 1);
    Follow(middle, iHigh, iDepth + 1);
  }

  std::vector<double> bounds;
  std::vector<ZIMMathPolynomialX> pieces;

 private:
  double Deviation(const ZIMMathPolynomialX& iCubic, double iLow, double iHigh) const {
    double deviation = 0;
    for (int k = 1; k < kCheckPoints; ++k) {
      const double t = iLow + (iHigh - iLow) * k / kCheckPoints;
      deviation = std::max(deviation, std::abs(iCubic.Eval(t) - _Function.Eval(t)));
    }
    return deviation;
  }
  [[noreturn]] static void Fail() {
    throw ZIMGeometricObjectsInternalError("A law cannot be followed by cubic pieces within the tolerance");
  }

  const ZIMMathFunctionX& _Function;
  double _Tolerance;
};

/// A law that can be streamed and stays within the tolerance of the law.
ZIMCompositeLaw* Approximate(ZIMGeoFactory* iFactory, const ZIMCompositeLaw* iLaw, double iTolerance) {
  // The law's scale multiplies its pieces' deviations.
  const double scale = iLaw->GetScale();
  const double tolerance = scale == 0 ? iTolerance : iTolerance / std::abs(scale);
  if (const ZIMMathFunctionX* function = iLaw->GetOwnFunction()) {
    CubicFollower follower(*function, tolerance);
    follower.Follow(iLaw->GetLow(), iLaw->GetHigh());
    std::vector<ZIMCompositeLaw::Slot> slots;
    for (std::size_t k = 0; k < follower.pieces.size(); ++k) {
      const ZIMMathInterval span{follower.bounds[k], follower.bounds[k + 1]};
      ZIMLaw* piece = iFactory->Make<ZIMCompositeLaw>(span, std::make_unique<ZIMMathPolynomialX>(follower.pieces[k]));
      slots.push_back({piece, span});
    }
    return iFactory->Make<ZIMCompositeLaw>(std::move(follower.bounds), std::move(slots), scale);
  }
  std::vector<ZIMCompositeLaw::Slot> slots = iLaw->GetSlots();
  for (ZIMCompositeLaw::Slot& slot : slots) {
    if (slot.piece->IsStreamable()) continue;
    slot.piece = Approximate(iFactory, ZIMCast<ZIMCompositeLaw>(slot.piece), tolerance);
  }
  return iFactory->Make<ZIMCompositeLaw>(iLaw->GetPieceBounds(), std::move(slots), scale);
}

/// The two laws of a composite of pieces on either side of iT: a parameter near a joint is cut there, so that no
/// sliver of a piece is left; else the piece under it lends its lower part to one law and its upper part to the other.
std::pair<ZIMCompositeLaw*, ZIMCompositeLaw*> SplitPieces(const ZIMCompositeLaw& iLaw, double iT, double iTolerance,
                                                          ZIMGeoFactory& ioFactory, double iScale) {
  const std::vector<double>& bounds = iLaw.GetPieceBounds();
  const std::vector<ZIMCompositeLaw::Slot>& slots = iLaw.GetSlots();
  for (int joint = 0; joint < iLaw.GetNbJoints(); ++joint) {
    if (std::abs(iLaw.GetJointParam(joint) - iT) <= iTolerance) iT = iLaw.GetJointParam(joint);
  }
  const int cut = iLaw.FindPiece(iT);
  std::vector<double> lowerBounds(bounds.begin(), bounds.begin() + cut + 1);
  std::vector<ZIMCompositeLaw::Slot> lowerSlots(slots.begin(), slots.begin() + cut);
  std::vector<double> upperBounds{iT};
  std::vector<ZIMCompositeLaw::Slot> upperSlots;
  if (iT == bounds[cut]) {
    upperSlots.assign(slots.begin() + cut, slots.end());
    upperBounds.insert(upperBounds.end(), bounds.begin() + cut + 1, bounds.end());
  } else {
    // The piece under the parameter lends its lower part to one law and its upper part to the other.
    const ZIMCompositeLaw::Slot& slot = slots[cut];
    const double low = bounds[cut], high = bounds[cut + 1];
    const bool identity = slot.used.low == low && slot.used.high == high;
    const double own = identity ? iT : slot.used.low + (iT - low) * (slot.used.GetLength() / (high - low));
    lowerBounds.push_back(iT);
    lowerSlots.push_back({slot.piece, {slot.used.low, own}});
    upperSlots.push_back({slot.piece, {own, slot.used.high}});
    upperSlots.insert(upperSlots.end(), slots.begin() + cut + 1, slots.end());
    upperBounds.insert(upperBounds.end(), bounds.begin() + cut + 1, bounds.end());
  }
  return {ioFactory.Make<ZIMCompositeLaw>(std::move(lowerBounds), std::move(lowerSlots), iScale),
          ioFactory.Make<ZIMCompositeLaw>(std::move(upperBounds), std::move(upperSlots), iScale)};
}

}  // namespace

ZIMCompositeLaw* ZIMLawUtilities::CreatePiecewiseConstantLaw(const std::vector<double>& iBounds,
                                                             const std::vector<double>& iValues) {
  if (!_Factory || iValues.empty() || iBounds.size() != iValues.size() + 1) return nullptr;
  std::vector<ZIMLaw*> pieces;
  for (std::size_t k = 0; k < iValues.size(); ++k) {
    ZIMLaw* piece = _Factory->CreateConstantLaw(iBounds[k], iBounds[k + 1], iValues[k]);
    if (!piece) {
      for (ZIMLaw* made : pieces) _Factory->Remove(made);
      return nullptr;
    }
    pieces.push_back(piece);
  }
  ZIMCompositeLaw* law = _Factory->CreateCompositeLaw(iBounds, pieces);
  // The composite now holds its pieces; they go with it.
  for (ZIMLaw* piece : pieces) _Factory->Remove(piece);
  return law;
}

std::pair<ZIMCompositeLaw*, ZIMCompositeLaw*> ZIMLawUtilities::SplitALaw(double iT, ZIMLaw* iLaw, double iTolerance) {
  const auto* law = ZIMCast<ZIMCompositeLaw>(iLaw);
  if (!_Factory || !law || !(iT > law->GetLow() + iTolerance && iT < law->GetHigh() - iTolerance)) return {};
  ZIMGeoFactory* factory = law->GetFactory();
  const double scale = law->GetScale();
  if (const auto* constant = ZIMCast<ZIMConstantLaw>(law)) {
    const double value = constant->GetOwnFunction()->Eval(0);
    return {factory->Make<ZIMConstantLaw>(ZIMMathInterval{law->GetLow(), iT}, value, scale),
            factory->Make<ZIMConstantLaw>(ZIMMathInterval{iT, law->GetHigh()}, value, scale)};
  }
  if (const ZIMMathFunctionX* function = law->GetOwnFunction()) {
    std::unique_ptr<ZIMMathFunctionX> lowerFunction = function->Duplicate(), upperFunction = function->Duplicate();
    if (!lowerFunction || !upperFunction) return {};
    return {factory->Make<ZIMCompositeLaw>(ZIMMathInterval{law->GetLow(), iT}, std::move(lowerFunction), scale),
            factory->Make<ZIMCompositeLaw>(ZIMMathInterval{iT, law->GetHigh()}, std::move(upperFunction), scale)};
  }

  return SplitPieces(*law, iT, iTolerance, *factory, scale);
}

ZIMLaw* ZIMLawUtilities::Stream(ZIMLaw* iLaw, double iTolerance) {
  if (!iLaw || iLaw->IsStreamable()) return iLaw;
  const auto* law = ZIMCast<ZIMCompositeLaw>(iLaw);
  if (!law) throw ZIMGeometricObjectsInternalError("A law of an unknown kind is streamed");
  if (!(iTolerance > 0)) throw ZIMGeometricObjectsInternalError("A law is approximated without a tolerance");
  return Approximate(iLaw->GetFactory(), law, iTolerance);
}
