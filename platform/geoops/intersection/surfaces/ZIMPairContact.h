#pragma once

#include <array>
#include <optional>
#include <vector>

#include "geoops/intersection/surfaces/ZIMSurfacePair.h"
#include "math/ZIMMathVector2D.h"

/// A symmetric form in the plane: the second derivatives of a height.
struct ZIMQuadraticForm {
  double xx = 0, xy = 0, yy = 0;

  ZIMMathVector2D operator*(const ZIMMathVector2D& iVector) const {
    return {xx * iVector[0] + xy * iVector[1], xy * iVector[0] + yy * iVector[1]};
  }
};

/// How far a place of a surface strays from a contact's picture of that surface.
struct ZIMContactStray {
  double height = 0;     ///< the error of its height over the plane
  double rise = 0;       ///< the same error with its sign, along the first surface's normal
  ZIMMathVector2D foot;  ///< the move in the plane from the first point to the place's foot
  double slope = 0;      ///< the error of its slope
  double distance = 0;   ///< from the contact's place on that surface
};

/// How two surfaces lie against each other near a pair of places, to the second order. Both are read as heights over
/// the tangent plane of the first, in which the 2D vectors are; the gap is the first height less the second.
class ZIMPairContact {
 public:
  ZIMPairContact(const ZIMSurfacePair& iPair, const ZIMPairPoint& iPoint);

  const ZIMPairPoint& GetPoint() const { return _Point; }
  /// The sine of the angle of the normals; 1 at a pole.
  double GetSine() const { return _Sine; }
  /// The surfaces are nearly enough parallel for heights to make sense. The queries below need that.
  bool IsShallow() const { return _IsShallow; }
  /// The normals agree, or would after a move over which the gap changes by less than the tangency gap.
  bool IsTangent() const;

  double GetGap() const { return _Gap; }
  const ZIMMathVector2D& GetSlope() const { return _Slope; }
  /// How the slope changes over a move.
  ZIMMathVector2D GetSlopeChange(const ZIMMathVector2D& iMove) const;
  /// From the second point to the first.
  const ZIMMathVector2D& GetOffset() const { return _Offset; }

  /// The principal curvatures of the gap, the stronger one being the greater in absolute value, and their directions.
  double GetStrongCurvature() const { return _Strong; }
  double GetWeakCurvature() const { return _Weak; }
  const ZIMMathVector2D& GetStrongDirection() const { return _StrongDirection; }
  ZIMMathVector2D GetWeakDirection() const { return _StrongDirection.TurnedLeft(); }
  /// About the greatest curvature that either surface has here.
  double GetSurfaceCurvature() const;
  /// Both surfaces have the same curvature in every direction.
  bool IsOsculating() const;
  /// Even the weak curvature is too great to be an error of the surfaces, so the two tell the shape of the gap.
  bool HasClearCurvatures() const;
  /// The unit directions, one of each opposite two, along which the gap has no curvature: two at a saddle, one where
  /// the weak curvature is negligible, none otherwise and none where the strong one is too.
  std::vector<ZIMMathVector2D> GetFlatDirections() const;
  /// The signature of a branch that leaves a saddle in that direction.
  int GetSignature(const ZIMMathVector2D& iDirection) const;

  /// The change of the four parameters for a move in the plane.
  ZIMMarchVector Lift(const ZIMMathVector2D& iMove) const;
  /// The places that face each other after that move from the first point, to the first order.
  ZIMPairPoint MovedBy(const ZIMMathVector2D& iMove) const;
  /// The move in the plane that a change of the parameters makes on the first surface.
  ZIMMathVector2D Flatten(const ZIMMarchVector& iChange) const;

  /// How a place of one surface, with its normal there (of any length), lies against this contact's second-order
  /// picture of that surface. Nothing where the surface stands steep over the plane there.
  std::optional<ZIMContactStray> GetStray(int iSurface, const ZIMMathPoint& iPoint, const ZIMMathVector& iNormal) const;
  /// The error of the height of a place of one surface over the contact's picture of it, along the first normal.
  double GetRiseError(int iSurface, const ZIMMathPoint& iPoint) const;

  /// The gap that the picture gives after a move in the plane from the first point.
  double GetGapAt(const ZIMMathVector2D& iMove) const {
    return _Gap + Dot(_Slope, iMove) + 0.5 * Dot(iMove, GetSlopeChange(iMove));
  }
  /// The part of a vector along the first surface's normal, the way the gap is measured.
  double GetRise(const ZIMMathVector& iVector) const { return Dot(iVector, _Frame[2]); }

  /// The equations of a curve of tangency: no offset, and no slope in the strong direction.
  void GetValleyEquations(ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const;

 private:
  /// One surface over the plane.
  struct Height {
    ZIMMathVector2D alongU, alongV;  // the moves for a unit of u and v
    ZIMMathVector2D toU, toV;        // the gradients of u and v
    ZIMMathVector2D slope;
    ZIMQuadraticForm curvature;
    ZIMMathPoint origin;
  };

  static Height ReadHeight(const ZIMSurEvalLocal& iLocal, const std::array<ZIMMathVector, 3>& iFrame);

  ZIMPairPoint _Point;
  double _Sine = 1;
  bool _IsShallow = false;
  int _Alignment = 1;
  std::array<Height, 2> _Heights;
  std::array<ZIMMathVector, 3> _Frame;
  double _Gap = 0;
  ZIMMathVector2D _Offset, _Slope, _StrongDirection;
  double _Strong = 0, _Weak = 0;
};

/// The contact within iReach of iStart at which the normals are parallel, whatever the gap there. Where such places
/// form a curve, the one abreast of the start.
std::optional<ZIMPairContact> FindParallelContact(const ZIMSurfacePair& iPair, const ZIMPairContact& iStart,
                                                  double iReach);

/// The curves along which the gap between two surfaces has no slope across: where it is 0, they are tangent.
class ZIMValleySystem final : public ZIMMarchSystem {
 public:
  explicit ZIMValleySystem(const ZIMSurfacePair& iPair) : _Pair(iPair) {}

  int GetNbUnknowns() const override { return ZIMSurfacePair::kNbUnknowns; }
  bool Evaluate(const ZIMPairPoint& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override;

 private:
  const ZIMSurfacePair& _Pair;
};

/// Brings a given pair of places onto the intersection inside the tracer's box. Where the surfaces are tangent, or
/// one has a pole, a pair within the resolution stays where it is. Nothing when there is no intersection nearby.
std::optional<ZIMPairPoint> ConvergeGivenPoint(const ZIMSurfacePair& iPair, const ZIMCurveTracer& iTracer,
                                               const ZIMPairPoint& iPoint);
