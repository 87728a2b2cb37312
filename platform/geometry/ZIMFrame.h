#pragma once

#include "math/ZIMMathAxis.h"
#include "math/ZIMMathPlane.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

class ZIMQRXStream;

/// The origin and the three orthonormal directions that place an analytic curve or surface. Unlike an axis system it
/// may be left-handed, and it is never normalised again, so copies and recordings evaluate to the same bits.
struct ZIMFrame {
  ZIMMathPoint origin{};
  ZIMMathVector x{1, 0, 0};
  ZIMMathVector y{0, 1, 0};
  ZIMMathVector z{0, 0, 1};

  static ZIMFrame From(const ZIMMathPlane& iPlane);
  /// A sense of -1 negates the second direction.
  static ZIMFrame From(const ZIMMathAxis& iAxes, short iSense);
  /// Refuses a frame that is not valid.
  static ZIMFrame Read(ZIMQRXStream& ioStream);
  void Write(ZIMQRXStream& ioStream) const;

  /// Finite and orthonormal.
  bool IsValid() const;
  /// Equal but for rounding.
  bool IsSameAs(const ZIMFrame& iOther) const;
  /// +1 when right-handed, else -1.
  short GetSense() const { return Dot(Cross(x, y), z) > 0 ? 1 : -1; }
  ZIMMathPlane GetPlane() const { return ZIMMathPlane(origin, x, y); }
};
