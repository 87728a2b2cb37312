#pragma once

#include <optional>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMFrame.h"
#include "math/ZIMMathPlane.h"

class ZIMAngleTable;

/// A circle or an ellipse about the origin of its plane. The parameter is the major radius × the angle from the plane's
/// first direction; the maximal limits are one turn, centred on the range created.
class ZIMConic : public ZIMCurve {
 public:
  static constexpr ZIMGeometricType kType = kConicType;

  ZIMMathPlane GetPlane() const { return _Frame.GetPlane(); }
  /// The origin is the centre, the first direction that of the major radius, the second that of the minor one.
  const ZIMFrame& GetFrame() const { return _Frame; }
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
  /// Of the same kind, with the same centre and radii, and each direction the other's or its negation, to the last
  /// digit: the two pass through the same points.
  bool HasSamePointsAs(const ZIMConic& iOther) const;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 protected:
  explicit ZIMConic(ZIMGeoFactory* iFactory);
  ZIMConic(ZIMGeoFactory* iFactory, const Definition& iDefinition);

  Definition GetDefinition() const { return {_Frame, _MajorRadius, _MinorRadius, _Turn}; }

 private:
  bool HasSameDefinition(const ZIMCurve& iOther) const override;

  ZIMFrame _Frame;
  double _MajorRadius = 1;
  double _MinorRadius = 1;
  ZIMCrvLimits _Turn;
  /// The factory's cosines and sines: a conic is evaluated again and again at the ends of its edges, and conics about
  /// one axis meet the same angles.
  ZIMAngleTable* _Angles = nullptr;
};
