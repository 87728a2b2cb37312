#pragma once

#include <optional>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMGeometry.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathCircle.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"

class ZIMEdgeCurve;

/// The highest derivative wanted; the lower ones come with it. The value is the order.
enum class ZIMCrvEvalCommand {
  EvalPoint = 0,
  EvalFirstDerivative = 1,
  EvalUpToFirstDerivative = 1,
  EvalSecondDerivative = 2,
  EvalThirdDerivative = 3
};

/// A point of a curve with its derivatives, not normalised. Those above the order asked for are zero.
struct ZIMCrvEvalLocal {
  ZIMMathPoint point{};
  ZIMMathVector first{};
  ZIMMathVector second{};
  ZIMMathVector third{};

  ZIMMathPoint GetPoint() const { return point; }
  ZIMMathVector GetFirstDeriv() const { return first; }
  ZIMMathVector GetSecondDeriv() const { return second; }
};

/// How far apart two parameters are along their curve.
enum class ZIMParamRelation {
  kSame = 0,      ///< Under a hundredth of the resolution.
  kConfused = 1,  ///< Up to the resolution.
  kDistinct = 2
};

/// A curve in space, parametrised close to arc length. Its current limits, the part in service, lie inside its
/// maximal limits, where it is defined and regular today. No parameter is ever wrapped, and evaluation never fails:
/// beyond the maximal limits a formula goes on and a spline continues its end span.
class ZIMCurve : public ZIMGeometry {
 public:
  static constexpr ZIMGeometricType kType = kCurveType;

  int GetDimension() const override { return 1; }

  // Limits

  ZIMCrvLimits GetLimits() const { return CreateLimits(_Low, _High); }
  ZIMCrvParam GetStartLimit() const { return CreateParam(_Low); }
  ZIMCrvParam GetEndLimit() const { return CreateParam(_High); }
  virtual ZIMCrvLimits GetMaxLimits() const = 0;
  /// Takes the part of iLimits within the maximal limits; edges already on the curve are not affected.
  /// Raises when nothing is left, or when it would narrow a frozen curve.
  virtual void SetLimits(const ZIMCrvLimits& iLimits);
  /// Grows the current and maximal limits to hold iLimits; every old parameter keeps its point. False when it falls
  /// short (of a full turn, of a fold), having gone as far as it can. Legal on a frozen curve.
  virtual bool Extend(const ZIMCrvLimits& iLimits);

  // Parameters

  ZIMCrvParam CreateParam(double iValue) const { return ZIMCrvParam(iValue, GetParamReference()); }
  /// Limits of this curve from two values in any order.
  ZIMCrvLimits CreateLimits(double iA, double iB) const { return {CreateParam(iA), CreateParam(iB)}; }
  /// The tag of the leaf curve whose parametrisation this one has.
  virtual int GetParamReference() const { return GetTag(); }
  /// By the length along the curve, so the ends of a full circle are distinct.
  ZIMParamRelation CompareParams(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const;
  /// The foot, within iLimits, of a point that is on or near the curve; with iStart, the one reached from there.
  ZIMCrvParam FindNearestParam(const ZIMMathPoint& iPoint, const ZIMCrvLimits& iLimits,
                               std::optional<ZIMCrvParam> iStart = std::nullopt) const;

  // Evaluation

  /// The point and the derivatives up to iOrder (0 to 3) at a parameter value. Allocates nothing.
  virtual ZIMCrvEvalLocal EvalAt(double iValue, int iOrder) const = 0;
  ZIMCrvEvalLocal Eval(const ZIMCrvParam& iParam, ZIMCrvEvalCommand iCommand) const {
    return EvalAt(iParam.GetValue(), static_cast<int>(iCommand));
  }
  /// The point of EvalAt at order 0, to the bit; a curve that can give it without the room of the derivatives does.
  virtual ZIMMathPoint EvalPointAt(double iValue) const { return EvalAt(iValue, 0).point; }
  ZIMMathPoint EvalPoint(const ZIMCrvParam& iParam) const { return EvalPointAt(iParam.GetValue()); }
  ZIMMathPoint EvalPoint(double iValue) const { return EvalPointAt(iValue); }
  /// The first derivative of EvalAt at order 1, to the bit; a curve that can give it without the point does.
  virtual ZIMMathVector EvalFirstAt(double iValue) const { return EvalAt(iValue, 1).first; }

  // Shape

  /// The arc length between two parameters, never negative.
  virtual double GetLength(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const;
  /// Holds the curve over iLimits, also beyond the maximal limits; may be loose.
  virtual ZIMMathBox GetBox(const ZIMCrvLimits& iLimits) const = 0;
  /// The values strictly inside iLimits where spans meet, ascending. The curve is smooth between them.
  virtual std::vector<double> GetBreaks(const ZIMCrvLimits& iLimits) const;
  /// Ascending values from one end of iLimits to the other, with every break, between which the curve turns little.
  std::vector<double> GetSampleValues(const ZIMCrvLimits& iLimits) const;
  /// The ends of the current limits coincide, and the curve goes somewhere in between.
  bool IsClosed() const;
  /// The line that the curve is exactly. It runs with the curve, and its origin is the point of parameter 0.
  virtual std::optional<ZIMMathLine> GetMathLine() const { return std::nullopt; }
  /// The circle that the curve is exactly. It runs with the curve, whose angle on it is proportional to the
  /// parameter; only a ZIMCircle is sure to have the circle's own parameter.
  virtual std::optional<ZIMMathCircle> GetMathCircle() const { return std::nullopt; }
  /// The same reference curve, or equal definitions with equal parameters, whatever the limits.
  bool HasSameGeometry(const ZIMCurve* iOther) const;
  /// The leaf that gives this curve its points: itself, unless it is an edge curve.
  virtual const ZIMCurve* GetLeadingLeaf() const { return this; }

  // The edge curves above

  /// The live edge curve that took it last as a direct component, or null.
  ZIMEdgeCurve* GetParentEdgeCurve() const { return _Parents.empty() ? nullptr : _Parents.back(); }
  /// Itself if it is an edge curve, else its parent.
  ZIMEdgeCurve* GetEdgeCurve() const;
  /// The live edge curves that hold it directly, in the order in which they took it.
  const ZIMStoredVector<ZIMEdgeCurve*>& GetParents() const { return _Parents; }
  int GetNbParents() const { return static_cast<int>(_Parents.size()); }
  /// For ZIMEdgeCurve, which keeps these links right. Adding a parent again makes it the last.
  void AddParent(ZIMEdgeCurve* iParent);
  void RemoveParent(const ZIMEdgeCurve* iParent);

 protected:
  explicit ZIMCurve(ZIMGeoFactory* iFactory) : ZIMGeometry(iFactory) {}

  /// Sets the current limits without any check.
  void SetRange(double iLow, double iHigh) {
    _Low = iLow;
    _High = iHigh;
  }
  /// Gives a new copy of this curve the same current limits, and returns it.
  template <class T>
  T* WithSameRange(T* ioCopy) const {
    static_cast<ZIMCurve*>(ioCopy)->SetRange(_Low, _High);
    return ioCopy;
  }
  /// The current limits, for Write and Read. ReadRange comes last, since it checks them against the maximal limits.
  void WriteRange(ZIMQRXStream& ioStream) const;
  void ReadRange(ZIMQRXStream& ioStream);

  /// Pushes the maximal limits out towards [iLow, iHigh], moving no point. By default they are fixed.
  virtual void GrowMaxLimits(double iLow, double iHigh);
  /// iOther is another leaf of the same class.
  virtual bool HasSameDefinition(const ZIMCurve& iOther) const;

  /// Tells the parents that this curve gained range or, with iMoved, that points of it moved.
  void NotifyParents(bool iMoved);
  /// What an edge curve hears from NotifyParents of a direct component.
  virtual void OnComponentChanged(bool iMoved);

 private:
  double _Low = 0;
  double _High = 0;
  ZIMStoredVector<ZIMEdgeCurve*> _Parents = ZIMStoredVector<ZIMEdgeCurve*>(GetStorageAllocator());
};

/// The unit tangent, towards increasing parameters; false when there is no direction.
bool TangentToCurve(const ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMMathDirection& oTangent);
