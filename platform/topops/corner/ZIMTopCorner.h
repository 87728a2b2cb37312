#pragma once

#include <array>
#include <memory>
#include <vector>

#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "topology/ZIMTopOperator.h"

/// How much of the circle a corner keeps between its two tangency points.
enum class ZIMCircleMode {
  /// The arc that turns directly from one tangency to the other.
  kDirect = 0,
  /// The rest of the circle.
  kComplementary = 1,
  kAngular = 2,
  kComplete = 3
};

/// What a corner operator is tangent to, or where its centres lie.
enum class ZIMTopCornerType { kPlanar = 2, kCentreAtPoint = 4, kCentreOnCurve = 5, kOnShell = 6 };

/// Base of the corner operators: the circular arcs of a radius between two input curves (bodies of wires, or single
/// points) on a support. Run computes every corner, for each pair of orientations that the options allow; the corners
/// are then read one at a time from BeginningCorner on. A corner's body is a result of the operator: once read with
/// GetResult it belongs to the caller. The inputs must outlive the operator and are not changed, save where a trimming
/// mode asks for the curves to be trimmed on their corner.
///
/// Orientations are +1 or -1, and 0 for both or any. The curvature orientation of curve i is the side of that curve on
/// which the centres lie; its tangent orientation is the direction that a corner must have where it touches the curve.
class ZIMTopCornerVy2 : public ZIMTopOperator {
 public:
  /// On curves 1 and 2, a support and a radius; iNbInputWires is the number of input curves. Curvature orientations
  /// +1, any tangent orientation, any begin of corner, no trimming, circle mode kComplete.
  ZIMTopCornerVy2(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCurve1, ZIMBody* iCurve2,
                  ZIMBody* iSupport, double iRadius, int iNbInputWires);

  /// Runs the corner computation of the derived operator, then makes each corner's result. 0 is success; errors pass
  /// through.
  int Run() override;

  // ---- Options, set before Run -------------------------------------------------------------------------------------

  /// iCurve is 1 or 2.
  void SetCurvatureOrientation(int iValue, int iCurve);
  int GetCurvatureOrientation(int iCurve) const;
  void SetTangentOrientation(int iValue, int iCurve);
  int GetTangentOrientation(int iCurve) const;
  /// Both curvature orientations at once; the third value is ignored by the corners on two curves.
  virtual void SetOffsetOrientation(int iOrientation1, int iOrientation2, int iOrientation3);
  virtual void GetOffsetOrientation(int& oOrientation1, int& oOrientation2, int& oOrientation3) const;
  /// Keeps only the corners whose position (1 or 2) is that; 0 keeps any.
  virtual void SetBeginOfCorner(int iPosition);
  virtual int GetBeginOfCorner() const;
  /// The two values qualify the mode; callers of the direct mode pass 0.
  virtual void SetCircleMode(ZIMCircleMode iMode, double iValue1, double iValue2);
  /// Sets the trimming of both curves on their corner: 0 none, else the side of each curve that is kept.
  virtual void SetSupportTrimmingMode(int iMode);
  virtual void SetDirection(const ZIMMathVector& iDirection);
  virtual ZIMMathVector GetDirection() const;
  virtual void SetTension(double iTension);

  // ---- Results, after Run ------------------------------------------------------------------------------------------

  virtual int GetNumberOfCorners() const;
  /// Makes the first corner current; false when there is none.
  virtual bool BeginningCorner();
  /// Makes the next corner current; false after the last.
  virtual bool NextCorner();
  /// The body of the current corner, which stays the operator's; null when there is none.
  virtual ZIMBody* GetCorner() const;
  /// Of the current corner, from 0.
  virtual int GetIndCurCorner() const;
  /// The orientations of curves 1 and 2 under which the current corner was found.
  virtual void GetCurOrients(int& oOrientation1, int& oOrientation2) const;
  /// The position (1 or 2) of the current corner.
  virtual int GetCurBeginOfCorner() const;
  /// +1 when the current corner's wire runs from its tangency on curve 1 to its tangency on curve 2, else -1.
  virtual int GetOrientationOnWire() const;
  /// The centre and radius of the current corner; the centre is left alone when the corner has no centre point.
  virtual void GetCenterRadius(ZIMMathPoint& oCentre, double& oRadius);

 protected:
  /// The computation of the derived operator: 0 when done, 99 for a null input.
  virtual int RunCornerByType() = 0;
  /// A new body, the caller's, on which the result of corner iCorner (from 0) is relimited.
  virtual ZIMBody* GetRelimitDomain(int iCorner) = 0;

  ZIMBody* _Curve1 = nullptr;
  ZIMBody* _Curve2 = nullptr;
  ZIMBody* _Support = nullptr;
  double _Radius = 0;
  ZIMTopCornerType _CornerType = ZIMTopCornerType::kOnShell;
  int _NbInputWires = 2;
  /// Per curve.
  std::array<int, 2> _CurvatureOrientations{1, 1};
  std::array<int, 2> _TangentOrientations{};
  int _BeginOfCorner = 0;
  /// Per curve: 0 none, else the side kept.
  std::array<int, 2> _Trims{};
  ZIMCircleMode _CircleMode = ZIMCircleMode::kComplete;
  /// Per corner; entries may be null or repeat, and are not owned.
  std::vector<ZIMBody*> _TangenciesOnCurve1;
  std::vector<ZIMBody*> _TangenciesOnCurve2;
  std::vector<ZIMBody*> _Centres;
};

/// The name under which callers see the corner operators.
using ZIMTopCorner = ZIMTopCornerVy2;

/// The corner of the radius between curves 1 and 2 on the support, tangent to both. The caller owns the operator.
std::unique_ptr<ZIMTopCorner> ZIMCreateTopCorner(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCurve1,
                                                 ZIMBody* iCurve2, ZIMBody* iSupport, double iRadius);
