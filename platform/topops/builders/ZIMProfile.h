#pragma once

#include <initializer_list>
#include <vector>

#include "math/ZIMMathPoint2D.h"

class ZIMGeoFactory;
class ZIMPCurve;

/// One side of a profile: a segment or a circular arc.
struct ZIMProfileSide {
  ZIMMathPoint2D start{};
  ZIMMathPoint2D end{};
  // Of an arc. The sweep is positive counter-clockwise, and 0 on a segment.
  ZIMMathPoint2D center{};
  double radius = 0;
  double startAngle = 0;
  double sweep = 0;

  static ZIMProfileSide Segment(const ZIMMathPoint2D& iStart, const ZIMMathPoint2D& iEnd) { return {iStart, iEnd}; }
  /// The three points must not be in line.
  static ZIMProfileSide Arc(const ZIMMathPoint2D& iStart, const ZIMMathPoint2D& iThrough, const ZIMMathPoint2D& iEnd);

  bool IsArc() const { return sweep != 0; }
  double GetEndAngle() const { return startAngle + sweep; }
  double GetLength() const;
  ZIMMathPoint2D GetMiddle() const;
};

/// A closed, counter-clockwise outline of segments and circular arcs:
///
///     ZIMProfile slot{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}};
///
/// Making one throws a ZIMTopObjInputError for a coordinate that is not a number, a side of no length, an arc that is
/// straight, and an outline that turns clockwise or meets itself.
class ZIMProfile {
 public:
  /// A corner, or a point through which the side between the neighbouring corners curves.
  struct Item {
    double x = 0;
    double y = 0;
    bool isOnArc = false;
  };

  explicit ZIMProfile(const std::vector<Item>& iItems);
  ZIMProfile(std::initializer_list<Item> iItems) : ZIMProfile(std::vector<Item>(iItems)) {}

  static Item Arc(double iX, double iY) { return {iX, iY, true}; }
  static ZIMProfile Rectangle(double iLowX, double iLowY, double iHighX, double iHighY);
  /// Two half circles, which meet on the line through the centre along x.
  static ZIMProfile Circle(double iCenterX, double iCenterY, double iRadius);

  /// Each side ends where the next starts.
  const std::vector<ZIMProfileSide>& GetSides() const { return _Sides; }
  bool IsCircle() const { return _IsCircle; }
  double GetArea() const;

 private:
  ZIMProfile() = default;
  void RequireSimple() const;
  /// Throws unless the curves of sides iFirst and iSecond, laid in the plane, meet at most at a corner that they share,
  /// without crossing there.
  void RequireApart(const std::vector<ZIMPCurve*>& iCurves, std::size_t iFirst, std::size_t iSecond) const;

  std::vector<ZIMProfileSide> _Sides;
  bool _IsCircle = false;
};
