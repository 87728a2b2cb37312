#pragma once

#include <compare>
#include <iosfwd>
#include <vector>

class ZIMCrvLimits;
class ZIMCurve;

/// A place on a curve: a value, and a reference that says whose parametrisation the value belongs to.
/// The reference is the tag of a leaf curve. Evaluation, ordering and transfer go by the value alone.
class ZIMCrvParam {
 public:
  /// The reference of a parameter that belongs to no curve in particular.
  static constexpr int kNoReference = 0;

  /// Unset: equal to no real parameter. It evaluates as 0.
  ZIMCrvParam() = default;
  /// A bare value; ZIMCurve::CreateParam gives one that refers to its curve.
  explicit ZIMCrvParam(double iValue, int iReference = kNoReference) : _Value(iValue), _Reference(iReference) {}
  /// iA + iRatio (iB - iA), also outside [0, 1], with the reference of iA. Exact at the ratios 0 and 1.
  ZIMCrvParam(double iRatio, const ZIMCrvParam& iA, const ZIMCrvParam& iB)
      : ZIMCrvParam(iA.WithValue(iRatio == 1 ? iB._Value : iA._Value + iRatio * (iB._Value - iA._Value))) {}
  ZIMCrvParam(double iRatio, const ZIMCrvLimits& iLimits);

  bool IsSet() const { return _Reference != kUnset; }
  double GetValue() const { return _Value; }
  int GetReference() const { return _Reference; }
  /// Another value with the same reference.
  ZIMCrvParam WithValue(double iValue) const { return ZIMCrvParam(iValue, IsSet() ? _Reference : kNoReference); }

  void SetParam(double iValue) { *this = WithValue(iValue); }
  void SetParam(double iRatio, const ZIMCrvParam& iA, const ZIMCrvParam& iB) { *this = ZIMCrvParam(iRatio, iA, iB); }
  void SetParam(double iRatio, const ZIMCrvLimits& iLimits) { *this = ZIMCrvParam(iRatio, iLimits); }

  bool RefersTo(const ZIMCurve* iCurve) const;
  bool HasSameReference(const ZIMCrvParam& iOther) const { return _Reference == iOther._Reference; }

  bool operator==(const ZIMCrvParam& iOther) const { return IsSet() == iOther.IsSet() && _Value == iOther._Value; }
  std::partial_ordering operator<=>(const ZIMCrvParam& iOther) const { return _Value <=> iOther._Value; }
  double operator-(const ZIMCrvParam& iOther) const { return _Value - iOther._Value; }
  ZIMCrvParam operator+(double iStep) const { return WithValue(_Value + iStep); }
  ZIMCrvParam operator-(double iStep) const { return WithValue(_Value - iStep); }

 private:
  static constexpr int kUnset = -1;

  double _Value = 0;
  int _Reference = kUnset;
};

using ZIMSetOfCrvParams = std::vector<ZIMCrvParam>;

/// Whether the two parameters are one place on the curve, within its resolution (ZIMCurve::CompareParams). Without a
/// curve, whether their values are equal.
bool IsEqualForCrvParam(const ZIMCrvParam& iA, const ZIMCrvParam& iB, const ZIMCurve* iCurve);

std::ostream& operator<<(std::ostream& ioStream, const ZIMCrvParam& iParam);
