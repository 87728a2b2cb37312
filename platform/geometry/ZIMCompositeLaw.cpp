/*
 * Evaluates, bounds, solves, copies and streams laws of one parameter. A law holds either one
 * function of its own or a row of slots, each a piece and the stretch of it in use, laid on the
 * span between two neighbouring bounds; a scale multiplies either. Evaluation finds the piece,
 * maps the parameter onto its stretch and asks the piece in turn, and ranges and roots go through
 * the same map. The factory's creators test the bounds before a law is made, and Read tests them
 * again.
 */
#include "geometry/ZIMCompositeLaw.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_numerics.h"
#include "math/ZIMMathPolynomialX.h"
#include "math/ZIMMathSetOfPointsND.h"

ZIM_STREAMABLE(ZIMCompositeLaw);
ZIM_STREAMABLE(ZIMConstantLaw);

namespace {

// The numbers go into the stream, so changing them would make laws already written unreadable.
enum class Format : int { kOwnFunction = 0, kPieces = 1 };

/// Bounds that a law can have: finite and strictly increasing.
bool AreUsableBounds(const std::vector<double>& iBounds) {
  if (iBounds.size() < 2) return false;
  for (std::size_t k = 0; k < iBounds.size(); ++k) {
    if (!std::isfinite(iBounds[k]) || !IsBounded(iBounds[k])) return false;
    // Equal neighbours are refused too, since PieceParameter and PieceFactor divide by the length
    // of a span.
    if (k > 0 && !(iBounds[k] > iBounds[k - 1])) return false;
  }
  return true;
}

// Disjoint intervals give a low above the high, which callers test for: [0, 1] and [2, 3] give [2,
// 1]. Intervals that touch give a single point, which is not empty.
ZIMMathInterval Intersection(ZIMMathInterval iA, ZIMMathInterval iB) {
  return {std::max(iA.low, iB.low), std::min(iA.high, iB.high)};
}

/// A function minus a value, for the root search of a general function.
class ShiftedFunction final : public ZIMMathFunctionX {
 public:
  ShiftedFunction(const ZIMMathFunctionX& iFunction, double iValue) : _Function(iFunction), _Value(iValue) {}
  double Eval(double iT) const override { return _Function.Eval(iT) - _Value; }
  double EvalFirstDeriv(double iT) const override { return _Function.EvalFirstDeriv(iT); }
  double EvalSecondDeriv(double iT) const override { return _Function.EvalSecondDeriv(iT); }
  double EvalThirdDeriv(double iT) const override { return _Function.EvalThirdDeriv(iT); }
  bool IsOption(unsigned iOption) const override { return _Function.IsOption(iOption); }
  const char* IsA() const override { return "ShiftedFunction"; }
  std::unique_ptr<ZIMMathFunctionX> Duplicate() const override { return nullptr; }

 private:
  // Borrowed, so the function must outlive this object; Solve builds one as a temporary and drops
  // it in the same statement.
  const ZIMMathFunctionX& _Function;
  double _Value;
};

/// Two parameters on a span are one root when closer than this share of the span, or than this share of the size of
/// its end, past 1.
constexpr double kRootMergeShare = 1e-9;
constexpr double kRootMergeRelative = 1e-12;

/// Two parameters closer than this on a span are one root.
double MergeDistance(ZIMMathInterval iSpan) {
  // On [0, 10] the share of the length rules and gives 1e-8. On [1000000, 1000001] the size of the
  // end rules and gives about 1e-6. A span of no length still gets at least 1e-12.
  return std::max(iSpan.GetLength() * kRootMergeShare, kRootMergeRelative * std::max(1.0, std::abs(iSpan.high)));
}

std::vector<double> SortedAndMerged(std::vector<double> ioRoots, ZIMMathInterval iSpan) {
  std::sort(ioRoots.begin(), ioRoots.end());
  std::vector<double> merged;
  for (double root : ioRoots) {
    // Each root is compared with the last one kept, not with its neighbour, so a chain of close
    // roots is not swallowed whole: with a distance of 1, the roots 0, 0.6 and 1.2 leave 0 and
    // 1.2.
    if (merged.empty() || root - merged.back() > MergeDistance(iSpan)) merged.push_back(root);
  }
  return merged;
}

}  // namespace

/// The law seen as a function. It refers to the law, which outlives it.
class ZIMCompositeLaw::View final : public ZIMMathFunctionX {
 public:
  explicit View(const ZIMCompositeLaw& iLaw) : _Law(iLaw) {}
  double Eval(double iT) const override { return _Law.EvalAt(iT, 0); }
  double EvalFirstDeriv(double iT) const override { return _Law.EvalAt(iT, 1); }
  double EvalSecondDeriv(double iT) const override { return _Law.EvalAt(iT, 2); }
  double EvalThirdDeriv(double iT) const override { return _Law.EvalAt(iT, 3); }
  const char* IsA() const override { return "ZIMLawFunction"; }
  // The copy refers to the same law and not to a copy of it, so it too must not outlive the law.
  std::unique_ptr<ZIMMathFunctionX> Duplicate() const override { return std::make_unique<View>(_Law); }
  ZIMMathInterval GetRange(ZIMMathInterval iInterval) const override { return _Law.GetValueRange(iInterval); }
  bool Solve(ZIMMathInterval iInterval, ZIMMathSetOfPointsND& oRoots, double iTolerance) const override {
    // The negated test also catches a NaN end. False means an unusable interval; a search that
    // finds no root still answers true.
    if (!(iInterval.low <= iInterval.high)) return false;
    for (double root : _Law.Solve(0, iTolerance, iInterval)) oRoots.Add(std::span<const double>(&root, 1));
    return true;
  }

 private:
  const ZIMCompositeLaw& _Law;
};

// ---- Creation -------------------------------------------------------------------------------------------------------

ZIMConstantLaw* ZIMGeoFactory::CreateConstantLaw(double iLow, double iHigh, double iValue) {
  if (!AreUsableBounds({iLow, iHigh}) || !std::isfinite(iValue)) return nullptr;
  return Make<ZIMConstantLaw>(ZIMMathInterval{iLow, iHigh}, iValue);
}

ZIMCompositeLaw* ZIMGeoFactory::CreateLinearLaw(double iT0, double iV0, double iT1, double iV1) {
  // The ends may come in either order: through (5, 1) and (2, 4) the law is bounded by [2, 5], and
  // the line still takes the value 1 at 5.
  const double low = std::min(iT0, iT1), high = std::max(iT0, iT1);
  if (!AreUsableBounds({low, high}) || !std::isfinite(iV0) || !std::isfinite(iV1)) return nullptr;
  return Make<ZIMCompositeLaw>(ZIMMathInterval{low, high},
                               std::make_unique<ZIMMathPolynomialX>(ZIMMathPolynomialX::Through(iT0, iV0, iT1, iV1)));
}

ZIMCompositeLaw* ZIMGeoFactory::CreateLaw(double iLow, double iHigh, const ZIMMathFunctionX& iFunction) {
  if (!AreUsableBounds({iLow, iHigh})) return nullptr;
  // The law keeps a copy, never the caller's own function; one that answers no copy gives no law.
  std::unique_ptr<ZIMMathFunctionX> function = iFunction.Duplicate();
  if (!function) return nullptr;
  return Make<ZIMCompositeLaw>(ZIMMathInterval{iLow, iHigh}, std::move(function));
}

ZIMCompositeLaw* ZIMGeoFactory::CreateCompositeLaw(std::vector<double> iBounds, std::vector<ZIMLaw*> iPieces) {
  if (iPieces.empty() || iBounds.size() != iPieces.size() + 1 || !AreUsableBounds(iBounds)) return nullptr;
  std::vector<ZIMCompositeLaw::Slot> slots;
  for (ZIMLaw* piece : iPieces) {
    if (!piece) return nullptr;
    // Null pieces and unusable bounds answer null, but a piece of another factory raises.
    if (piece->GetFactory() != this) throw ZIMGeometricObjectsInternalError("A piece of a law is of another factory");
    // The whole of the piece is used, stretched over its span: a piece bounded by [0, 1] and laid
    // on [10, 14] runs four times slower.
    slots.push_back({piece, piece->GetBounds()});
  }
  return Make<ZIMCompositeLaw>(std::move(iBounds), std::move(slots));
}

// ---- Construction ---------------------------------------------------------------------------------------------------

ZIMCompositeLaw::ZIMCompositeLaw(ZIMGeoFactory* iFactory) : ZIMLaw(iFactory), _View(std::make_unique<View>(*this)) {}

ZIMCompositeLaw::ZIMCompositeLaw(ZIMGeoFactory* iFactory, ZIMMathInterval iBounds,
                                 std::unique_ptr<ZIMMathFunctionX> iFunction, double iScale)
    : ZIMLaw(iFactory),
      _Bounds{iBounds.low, iBounds.high},
      _Function(std::move(iFunction)),
      _Scale(iScale),
      _View(std::make_unique<View>(*this)) {}

// Expects increasing bounds, one more than there are slots, as the evaluation indexes both by the
// number of the piece.
ZIMCompositeLaw::ZIMCompositeLaw(ZIMGeoFactory* iFactory, std::vector<double> iBounds, std::vector<Slot> iSlots,
                                 double iScale)
    : ZIMLaw(iFactory),
      _Bounds(std::move(iBounds)),
      _Slots(std::move(iSlots)),
      _Scale(iScale),
      _View(std::make_unique<View>(*this)) {}

ZIMCompositeLaw::~ZIMCompositeLaw() = default;

// The value is kept as a polynomial of degree 0 in the law's own function, so a constant law has
// no slots.
ZIMConstantLaw::ZIMConstantLaw(ZIMGeoFactory* iFactory, ZIMMathInterval iBounds, double iValue, double iScale)
    : ZIMCompositeLaw(iFactory, iBounds, std::make_unique<ZIMMathPolynomialX>(iValue), iScale) {}

// The polynomial has the same value everywhere, so 0 serves even when it lies outside the bounds.
// A value of 3 with a scale of 2 gives 6.
double ZIMConstantLaw::GetValue() const { return GetScale() * GetOwnFunction()->Eval(0); }

// ---- Pieces ---------------------------------------------------------------------------------------------------------

std::vector<ZIMLaw*> ZIMCompositeLaw::GetPieces() const {
  std::vector<ZIMLaw*> pieces;
  for (const Slot& slot : _Slots) pieces.push_back(slot.piece);
  return pieces;
}

double ZIMCompositeLaw::GetJointParam(int iJoint) const {
  if (iJoint < 0 || iJoint >= GetNbJoints()) throw ZIMGeometricObjectsInternalError("A law has no such joint");
  // Joint k lies between pieces k and k + 1, hence the step past the low end: with bounds 0, 1, 3,
  // joint 0 is at 1.
  return _Bounds[iJoint + 1];
}

// Compares the value, then the first and second derivatives, from both sides, with one tolerance
// for the three. Answers the last order that agrees before the first that differs: -1 for a jump
// in value, 0 for a kink, and 2 at most.
int ZIMCompositeLaw::GetContinuity(int iJoint, double iTolerance) const {
  const double t = GetJointParam(iJoint);
  for (int order = 0; order <= 2; ++order) {
    // Both sides are asked for by piece number, because FindPiece would give the upper piece for
    // each.
    const double below = EvalPiece(iJoint, t, order), above = EvalPiece(iJoint + 1, t, order);
    if (std::abs(below - above) > iTolerance) return order - 1;
  }
  return 2;
}

// With bounds 0, 1, 3, the parameter 0.5 gives piece 0 and 1 gives piece 1. A parameter outside
// the law goes to the nearest end piece: -2 to piece 0, 9 to piece 1.
int ZIMCompositeLaw::FindPiece(double iT) const {
  if (_Slots.size() < 2) return 0;
  // The interior bounds at or below the parameter: a joint belongs to the piece above it.
  return static_cast<int>(std::upper_bound(_Bounds.begin() + 1, _Bounds.end() - 1, iT) - (_Bounds.begin() + 1));
}

double ZIMCompositeLaw::PieceParameter(int iPiece, double iT) const {
  const double low = _Bounds[iPiece], high = _Bounds[iPiece + 1];
  const ZIMMathInterval& used = _Slots[iPiece].used;
  // When the stretch is the span itself, the parameter goes through untouched, so no rounding
  // creeps in.
  if (used.low == low && used.high == high) return iT;
  // For the stretch [0, 1] on the span [10, 14], 13 gives 0 + 3 * (1 / 4) = 0.75.
  return used.low + (iT - low) * (used.GetLength() / (high - low));
}

// The derivative of PieceParameter: 0.25 for the stretch [0, 1] on the span [10, 14].
double ZIMCompositeLaw::PieceFactor(int iPiece) const {
  const double low = _Bounds[iPiece], high = _Bounds[iPiece + 1];
  const ZIMMathInterval& used = _Slots[iPiece].used;
  return used.low == low && used.high == high ? 1.0 : used.GetLength() / (high - low);
}

double ZIMCompositeLaw::EvalPiece(int iPiece, double iT, int iOrder) const {
  // A law with its own function has no slots, so any piece number is refused here.
  if (iPiece < 0 || iPiece >= static_cast<int>(_Slots.size())) {
    throw ZIMGeometricObjectsInternalError("A law has no such piece");
  }
  const double value = _Slots[iPiece].piece->EvalAt(PieceParameter(iPiece, iT), iOrder);
  // By the chain rule the factor comes in once for each order: 0.25 multiplies a second derivative
  // by 0.0625, and a value by 1. The piece has already applied its own scale, so the scales of
  // nested laws multiply.
  return _Scale * std::pow(PieceFactor(iPiece), iOrder) * value;
}

// ---- The law --------------------------------------------------------------------------------------------------------

double ZIMCompositeLaw::EvalAt(double iT, int iOrder) const {
  // The parameter is not clamped to the bounds; the function is asked where the caller asks.
  if (_Function) return _Scale * _Function->EvalAt(iT, iOrder);
  return EvalPiece(FindPiece(iT), iT, iOrder);
}

ZIMMathInterval ZIMCompositeLaw::GetValueRange(ZIMMathInterval iWithin) const {
  ZIMMathInterval within = Intersection(iWithin, GetBounds());
  // An interval wholly outside the law shrinks to the nearest end: over [0, 1], [2, 3] becomes the
  // point 1. The loop below thus always meets at least one piece, and the range is set.
  if (within.low > within.high) within.low = within.high = std::clamp(iWithin.low, GetLow(), GetHigh());
  ZIMMathInterval range;
  if (_Function) {
    range = _Function->GetRange(within);
  } else {
    bool first = true;
    for (int piece = 0; piece < static_cast<int>(_Slots.size()); ++piece) {
      const ZIMMathInterval part = Intersection(within, {_Bounds[piece], _Bounds[piece + 1]});
      // Only an empty part is skipped. A span that touches the interval at one point still counts,
      // so at a joint with a jump the range takes in the values of both sides.
      if (part.low > part.high) continue;
      const double from = PieceParameter(piece, part.low), to = PieceParameter(piece, part.high);
      const ZIMMathInterval own = _Slots[piece].piece->GetValueRange({std::min(from, to), std::max(from, to)});
      range = first ? own : ZIMMathInterval{std::min(range.low, own.low), std::max(range.high, own.high)};
      first = false;
    }
  }
  if (_Scale >= 0) return {_Scale * range.low, _Scale * range.high};
  // A negative scale swaps the ends: [1, 3] scaled by -2 gives [-6, -2].
  return {_Scale * range.high, _Scale * range.low};
}

// Takes this law's scale out of the value and the tolerance, has the function or each piece within
// reach find its own roots, and brings these back to this law's parameter, sorted and without
// duplicates.
std::vector<double> ZIMCompositeLaw::Solve(double iValue, double iTolerance, ZIMMathInterval iWithin) const {
  const ZIMMathInterval within = Intersection(iWithin, GetBounds());
  if (within.low > within.high) return {};
  // A zero scale makes the law 0 everywhere, and could not be divided out below. Either nothing
  // solves it or the whole interval does, and then the ends of the interval stand for it.
  if (_Scale == 0) {
    if (std::abs(iValue) > iTolerance) return {};
    return SortedAndMerged({within.low, within.high}, within);
  }
  // With a scale of -2, finding 6 within 0.2 becomes finding -3 within 0.1. The absolute value
  // keeps the tolerance positive.
  const double target = iValue / _Scale, tolerance = iTolerance / std::abs(_Scale);
  std::vector<double> roots;
  if (_Function) {
    ZIMMathSetOfPointsND found(1);
    // A shifted polynomial is still a polynomial and keeps its own Solve; any other function is
    // wrapped and left to the general search.
    if (const auto* polynomial = dynamic_cast<const ZIMMathPolynomialX*>(_Function.get())) {
      polynomial->Shifted(target).Solve(within, found, tolerance);
    } else {
      ShiftedFunction(*_Function, target).Solve(within, found, tolerance);
    }
    for (int k = 0; k < found.Size(); ++k) roots.push_back(found[k][0]);
    return SortedAndMerged(std::move(roots), within);
  }
  for (int piece = 0; piece < static_cast<int>(_Slots.size()); ++piece) {
    const double low = _Bounds[piece], high = _Bounds[piece + 1];
    const ZIMMathInterval part = Intersection(within, {low, high});
    if (part.low > part.high) continue;
    const ZIMMathInterval& used = _Slots[piece].used;
    const double from = PieceParameter(piece, part.low), to = PieceParameter(piece, part.high);
    // The piece's own scale is in its values; only this law's is taken out of the target.
    for (double own : _Slots[piece].piece->Solve(target, tolerance, {std::min(from, to), std::max(from, to)})) {
      const bool identity = used.low == low && used.high == high;
      // The inverse of PieceParameter: for the stretch [0, 1] on the span [10, 14], the piece's
      // root 0.75 comes back as 10 + 0.75 * 4 = 13.
      roots.push_back(identity ? own : low + (own - used.low) * ((high - low) / used.GetLength()));
    }
  }
  // Both neighbours may find a root at their joint; the merge leaves one.
  return SortedAndMerged(std::move(roots), within);
}

void ZIMCompositeLaw::Scale(double iFactor) {
  RequireModifiable("scaling a law");
  if (!std::isfinite(iFactor)) throw ZIMGeometricObjectsInternalError("A law is scaled by a number that is not finite");
  // Factors multiply up: 2 and then 3 make 6. The pieces are not touched, so other laws that share
  // them keep their values.
  _Scale *= iFactor;
  ZIMShapeEdits::Note(this, ZIMShapeEdits::Kind::kReshaped);
}

// Tells beforehand whether Write can take the law: its own function must be a polynomial, and the
// pieces are asked in turn, down to the last level.
bool ZIMCompositeLaw::IsStreamable() const {
  if (_Function) return dynamic_cast<const ZIMMathPolynomialX*>(_Function.get()) != nullptr;
  return std::all_of(_Slots.begin(), _Slots.end(), [](const Slot& iSlot) { return iSlot.piece->IsStreamable(); });
}

// ---- Structure, copies and streams ----------------------------------------------------------------------------------

void ZIMCompositeLaw::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  // A piece laid in two slots is visited twice, and a law with its own function visits nothing.
  for (const Slot& slot : _Slots) iVisit(slot.piece);
}

ZIMGeometry* ZIMCompositeLaw::Duplicate(const ZIMImages& iImages) const {
  if (_Function) {
    std::unique_ptr<ZIMMathFunctionX> function = _Function->Duplicate();
    if (!function) throw ZIMGeometricObjectsInternalError("The function of a law cannot be copied");
    // The function's values leave out the scale, so the scale has to be passed on beside it.
    return GetFactory()->Make<ZIMCompositeLaw>(GetBounds(), std::move(function), _Scale);
  }
  std::vector<Slot> slots = _Slots;
  // Only the piece changes; its image is used over the same stretch.
  for (Slot& slot : slots) slot.piece = iImages(slot.piece);
  return GetFactory()->Make<ZIMCompositeLaw>(_Bounds, std::move(slots), _Scale);
}

ZIMGeometry* ZIMConstantLaw::Duplicate(const ZIMImages&) const {
  // The value goes in without the scale, as the scale is passed too; GetValue here would apply it
  // twice.
  return GetFactory()->Make<ZIMConstantLaw>(GetBounds(), GetOwnFunction()->Eval(0), GetScale());
}

// Read takes the fields in this same order, so the two must change together: format, scale,
// bounds, then the function's data or the slots.
void ZIMCompositeLaw::Write(ZIMQRXStream& ioStream) const {
  if (_Function) {
    const auto* polynomial = dynamic_cast<const ZIMMathPolynomialX*>(_Function.get());
    // Tested before the first field is put, so a refused law leaves nothing of its own in the
    // stream.
    if (!polynomial) {
      throw ZIMGeometricObjectsInternalError("A law of a general function is streamed; stream its approximation");
    }
    ioStream.PutInt(static_cast<int>(Format::kOwnFunction));
    ioStream.PutDouble(_Scale);
    ioStream.PutDoubles(_Bounds);
    ioStream.PutDouble(polynomial->GetOrigin());
    const auto& coefficients = polynomial->GetCoefficients();
    ioStream.PutDoubles(std::vector<double>(coefficients.begin(), coefficients.end()));
    return;
  }
  ioStream.PutInt(static_cast<int>(Format::kPieces));
  ioStream.PutDouble(_Scale);
  ioStream.PutDoubles(_Bounds);
  for (const Slot& slot : _Slots) {
    ioStream.WriteLink(slot.piece);
    ioStream.PutDouble(slot.used.low);
    ioStream.PutDouble(slot.used.high);
  }
}

void ZIMCompositeLaw::Read(ZIMQRXStream& ioStream) {
  const auto format = static_cast<Format>(ioStream.TakeInt(0, 1));
  _Scale = ioStream.TakeDouble();
  _Bounds = ioStream.TakeDoubles();
  // Must come before the slots are counted: an empty list of bounds would make the size minus one
  // wrap to a huge number.
  ZIMQRXStream::Require(AreUsableBounds(_Bounds));
  if (format == Format::kOwnFunction) return ReadOwnFunction(ioStream);
  // The number of slots is not in the stream; three bounds make two slots.
  _Slots.resize(_Bounds.size() - 1);
  for (Slot& slot : _Slots) {
    slot.piece = ioStream.ReadLink<ZIMLaw>();
    slot.used.low = ioStream.TakeDouble();
    slot.used.high = ioStream.TakeDouble();
    // An empty stretch would make Solve divide by zero when it brings roots back. A NaN end fails
    // this test as well.
    ZIMQRXStream::Require(slot.used.low < slot.used.high);
  }
}

void ZIMCompositeLaw::ReadOwnFunction(ZIMQRXStream& ioStream) {
  // One function covers one span, so just a low and a high bound are allowed.
  ZIMQRXStream::Require(_Bounds.size() == 2);
  const double origin = ioStream.TakeDouble();
  const std::vector<double> coefficients = ioStream.TakeDoubles();
  // The copy below does not check the end of the fixed array, so the length is tested first.
  ZIMQRXStream::Require(coefficients.size() == ZIMMathPolynomialX::kMaxDegree + 1);
  ZIMMathPolynomialX::Coefficients own{};
  std::copy(coefficients.begin(), coefficients.end(), own.begin());
  _Function = std::make_unique<ZIMMathPolynomialX>(origin, own);
}

void ZIMConstantLaw::Read(ZIMQRXStream& ioStream) {
  ZIMCompositeLaw::Read(ioStream);
  const auto* polynomial = dynamic_cast<const ZIMMathPolynomialX*>(GetOwnFunction());
  // Refuses a law of pieces, whose own function is null, and a polynomial that varies, since
  // GetValue reads the function at 0 alone.
  ZIMQRXStream::Require(polynomial && polynomial->GetDegree() == 0);
}

// ---- Laws in general ------------------------------------------------------------------------------------------------

void ZIMLaw::GetBounds(double& oLow, double& oHigh) const {
  oLow = GetLow();
  oHigh = GetHigh();
}

void ZIMLaw::GetValueRange(double& oMin, double& oMax) const {
  const ZIMMathInterval range = GetValueRange(GetBounds());
  oMin = range.low;
  oMax = range.high;
}

namespace {

/// Copies a law into a factory; a piece met twice is copied once.
ZIMLaw* CloneLaw(const ZIMLaw* iLaw, ZIMGeoFactory* iFactory, std::unordered_map<const ZIMLaw*, ZIMLaw*>& ioCopies) {
  if (const auto found = ioCopies.find(iLaw); found != ioCopies.end()) return found->second;
  const auto* law = ZIMCast<ZIMCompositeLaw>(iLaw);
  if (!law) throw ZIMGeometricObjectsInternalError("A law of an unknown kind is cloned");
  ZIMLaw* copy = nullptr;
  // A constant law also has its own function, so it is tested first; the next branch would turn it
  // into a plain ZIMCompositeLaw.
  if (const auto* constant = ZIMCast<ZIMConstantLaw>(law)) {
    copy = iFactory->Make<ZIMConstantLaw>(law->GetBounds(), constant->GetOwnFunction()->Eval(0), law->GetScale());
  } else if (law->GetOwnFunction()) {
    std::unique_ptr<ZIMMathFunctionX> function = law->GetOwnFunction()->Duplicate();
    if (!function) throw ZIMGeometricObjectsInternalError("The function of a law cannot be copied");
    copy = iFactory->Make<ZIMCompositeLaw>(law->GetBounds(), std::move(function), law->GetScale());
  } else {
    std::vector<ZIMCompositeLaw::Slot> slots = law->GetSlots();
    // The pieces are cloned before their holder and into the same factory, and keep their
    // stretches.
    for (ZIMCompositeLaw::Slot& slot : slots) slot.piece = CloneLaw(slot.piece, iFactory, ioCopies);
    copy = iFactory->Make<ZIMCompositeLaw>(law->GetPieceBounds(), std::move(slots), law->GetScale());
  }
  ioCopies.emplace(iLaw, copy);
  return copy;
}

}  // namespace

ZIMLaw* ZIMLaw::Clone(ZIMGeoFactory* iFactory) const {
  std::unordered_map<const ZIMLaw*, ZIMLaw*> copies;
  // A null factory means the law's own. The map lasts for this call only, so two calls give two
  // separate copies.
  return CloneLaw(this, iFactory ? iFactory : GetFactory(), copies);
}

// The view asks the law at each evaluation, so it includes the scale and follows later calls of
// Scale, while GetOwnFunction leaves the scale out.
const ZIMMathFunctionX& ZIMCompositeLaw::GetFunction() const { return *_View; }
