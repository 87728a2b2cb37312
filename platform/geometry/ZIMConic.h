#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMFrame.h"
#include "math/ZIMMathPlane.h"

/// A circle or an ellipse about the origin of its plane. The parameter is the major radius × the angle from the plane's
/// first direction; the maximal limits are one turn, centred on the range created.
class ZIMConic : public ZIMCurve {
 public:
  static constexpr ZIMGeometricType kType = kConicType;

  ZIMMathPlane GetPlane() const { return _Frame.GetPlane(); }
  const ZIMMathPoint& GetCenter() const { return _Frame.origin; }
  double GetMajorRadius() const { return _MajorRadius; }
  double GetMinorRadius() const { return _MinorRadius; }

  /// What defines a conic. The turn is a range of parameters.
  struct Definition {
    ZIMFrame frame;
    double majorRadius;
    double minorRadius;
    ZIMCrvLimits turn;
  };

  ZIMCrvLimits GetMaxLimits() const override;
  ZIMCrvEvalLocal EvalAt(double iValue, int iOrder) const override;
  ZIMMathBox GetBox(const ZIMCrvLimits& iLimits) const override;
  std::optional<ZIMMathCircle> GetMathCircle() const override;
  /// Of the same kind, with the same centre, directions, radii and turn to the last bit: every evaluation gives the
  /// same.
  bool IsIdenticalTo(const ZIMConic& iOther) const;
  /// The same but for the second direction and the turn, which are the other's negated: the point at a parameter is
  /// the other's at the opposite parameter, to the last bit.
  bool IsMirrorOf(const ZIMConic& iOther) const;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 protected:
  explicit ZIMConic(ZIMGeoFactory* iFactory) : ZIMCurve(iFactory) {}
  ZIMConic(ZIMGeoFactory* iFactory, const Definition& iDefinition);

  Definition GetDefinition() const { return {_Frame, _MajorRadius, _MinorRadius, _Turn}; }

 private:
  bool HasSameDefinition(const ZIMCurve& iOther) const override;
  /// The bits of what evaluations read: the centre, the two directions, the radii and the turn; with iMirrored, those
  /// of the mirror's.
  std::array<std::uint64_t, 13> GetDefinitionBits(bool iMirrored) const;

  ZIMFrame _Frame;
  double _MajorRadius = 1;
  double _MinorRadius = 1;
  ZIMCrvLimits _Turn;
};
