#pragma once

#include <algorithm>
#include <iosfwd>

#include "geometry/ZIMSurParam.h"

class ZIMMathBox2D;

/// A mask of the sides of a ZIMSurLimits.
using ZIMSurSides = int;
inline constexpr ZIMSurSides kNoSurSides = 0;
inline constexpr ZIMSurSides kLowU = 1;
inline constexpr ZIMSurSides kHighU = 2;
inline constexpr ZIMSurSides kLowV = 4;
inline constexpr ZIMSurSides kHighV = 8;

/// A closed rectangle of surface parameters; empty by default. A segment or a single point is not empty.
class ZIMSurLimits {
 public:
  ZIMSurLimits() = default;
  explicit ZIMSurLimits(const ZIMSurParam& iParam) : _Low(iParam), _High(iParam) {}
  /// Two opposite corners, in any order.
  ZIMSurLimits(const ZIMSurParam& iA, const ZIMSurParam& iB) { SetExtremities(iA, iB); }
  ZIMSurLimits(double iLowU, double iLowV, double iHighU, double iHighV) {
    SetExtremities(iLowU, iLowV, iHighU, iHighV);
  }

  ZIMSurParam GetLow() const { return _Low; }
  ZIMSurParam GetHigh() const { return _High; }
  double GetLowU() const { return _Low.GetParamU(); }
  double GetLowV() const { return _Low.GetParamV(); }
  double GetHighU() const { return _High.GetParamU(); }
  double GetHighV() const { return _High.GetParamV(); }
  void GetExtremities(ZIMSurParam& oLow, ZIMSurParam& oHigh) const;
  void GetExtremities(double& oLowU, double& oLowV, double& oHighU, double& oHighV) const;
  /// 0 when empty.
  double GetSizeU() const { return IsEmpty() ? 0 : GetHighU() - GetLowU(); }
  double GetSizeV() const { return IsEmpty() ? 0 : GetHighV() - GetLowV(); }
  bool IsEmpty() const { return !(GetLowU() <= GetHighU() && GetLowV() <= GetHighV()); }
  ZIMMathBox2D GetBox() const;
  /// The nearest parameter within these limits, which must not be empty.
  ZIMSurParam Clamp(const ZIMSurParam& iParam) const;

  /// Both forms order each coordinate.
  void SetExtremities(const ZIMSurParam& iA, const ZIMSurParam& iB);
  void SetExtremities(double iLowU, double iLowV, double iHighU, double iHighV);
  void SetEmpty() { *this = ZIMSurLimits(); }
  // The boxes of arcs and loops are gathered by the thousand: the two are read inline.
  void AddInside(const ZIMSurParam& iParam) {
    if (IsEmpty()) _Low = _High = iParam;
    _Low = Lower(_Low, iParam);
    _High = Upper(_High, iParam);
  }
  // The same as adding its two corners in turn, without asking twice whether this box is empty. Its high corner
  // cannot lower the low one; the two are still both taken into the high corner, which keeps the sign of a zero.
  void AddInside(const ZIMSurLimits& iLimits) {
    if (iLimits.IsEmpty()) return;
    if (IsEmpty()) {
      _Low = iLimits._Low;
      _High = Upper(iLimits._Low, iLimits._High);
      return;
    }
    _Low = Lower(_Low, iLimits._Low);
    _High = Upper(Upper(_High, iLimits._Low), iLimits._High);
  }
  /// Moves every side outwards. Empty limits stay empty; negative amounts may empty them.
  void Widen(double iDu, double iDv);
  /// This may be one of the arguments.
  void SetToUnion(const ZIMSurLimits& iA, const ZIMSurLimits& iB);
  /// This may be one of the arguments. Limits that only touch meet on their common side; empty ones meet nothing.
  // Read inline: the domain of each connect and each pair of surfaces ask it several times.
  void SetToIntersection(const ZIMSurLimits& iA, const ZIMSurLimits& iB) {
    const bool meets = !iA.IsEmpty() && !iB.IsEmpty() && iB._Low[0] <= iA._High[0] && iB._High[0] >= iA._Low[0] &&
                       iB._Low[1] <= iA._High[1] && iB._High[1] >= iA._Low[1];
    if (!meets) {
      SetEmpty();
      return;
    }
    const ZIMSurParam low = Upper(iA._Low, iB._Low);
    _High = Lower(iA._High, iB._High);
    _Low = low;
  }

  /// The border counts. Empty limits contain and meet nothing, and are contained in nothing.
  bool IsContaining(const ZIMSurParam& iParam, double iTolerance = 0) const {
    return !IsEmpty() && iParam[0] >= _Low[0] - iTolerance && iParam[0] <= _High[0] + iTolerance &&
           iParam[1] >= _Low[1] - iTolerance && iParam[1] <= _High[1] + iTolerance;
  }
  bool IsContaining(const ZIMSurLimits& iLimits, double iTolerance = 0) const;
  bool IsIntersecting(const ZIMSurLimits& iLimits, double iTolerance = 0) const;

  bool operator==(const ZIMSurLimits&) const = default;

 private:
  static ZIMSurParam Lower(const ZIMSurParam& iA, const ZIMSurParam& iB) {
    return {std::min(iA[0], iB[0]), std::min(iA[1], iB[1])};
  }
  static ZIMSurParam Upper(const ZIMSurParam& iA, const ZIMSurParam& iB) {
    return {std::max(iA[0], iB[0]), std::max(iA[1], iB[1])};
  }

  ZIMSurParam _Low{1, 1};
  ZIMSurParam _High{0, 0};
};

std::ostream& operator<<(std::ostream& ioStream, const ZIMSurLimits& iLimits);
