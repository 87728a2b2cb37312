#pragma once

#include <memory>

#include "math/ZIMMathDirection.h"
#include "math/ZIMMathPoint.h"
#include "topology/ZIMTopOperator.h"

/// The circle of a radius around a centre point on a support, or its arc from a first limit point to a last one. The
/// centre and the limits are bodies of one vertex; each limit may come with bodies that the circle is brought back
/// onto there. Run answers below 1 on success; GetResult hands the circle or arc over.
class ZIMTopCircle : public ZIMTopOperator {
 public:
  ZIMTopCircle(ZIMGeoFactory* iFactory, const ZIMTopData& iData) : ZIMTopOperator(iFactory, iData) {}

  /// 0 when the input can be used.
  int CheckInput() override = 0;

  /// The limits are not owned; the list, when given and not empty, is copied.
  virtual void SetFirstLimit(ZIMBody* iLimit, const ZIMListPtrZIMBody* iBodies) = 0;
  virtual ZIMBody* GetFirstLimit() const = 0;
  virtual void SetLastLimit(ZIMBody* iLimit, const ZIMListPtrZIMBody* iBodies) = 0;
  virtual ZIMBody* GetLastLimit() const = 0;

  virtual void SetAngleOrigin(const ZIMMathPoint& iOrigin) = 0;
  virtual void GetAngleOrigin(ZIMMathPoint& oOrigin) const = 0;
  virtual void SetFirstAngle(double iAngle) = 0;
  virtual double GetFirstAngle(int& oIsSet) const = 0;
  virtual void SetLastAngle(double iAngle) = 0;
  virtual double GetLastAngle(int& oIsSet) const = 0;
  /// Centre, radius, normal, origin direction, first and last angles.
  virtual void GetCircularData(ZIMMathPoint& oCentre, double& oRadius, ZIMMathDirection& oNormal,
                               ZIMMathDirection& oOrigin, double& oFirstAngle, double& oLastAngle) const = 0;

  /// Lets the journal of the last run go.
  virtual void ClearJournal() = 0;
};

/// The library's circle on a shell around the centre, on the support, of that radius; the caller owns it. Null, after
/// a report to the null hook, when the library has not registered its maker.
std::unique_ptr<ZIMTopCircle> ZIMCreateTopCircle(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCentre,
                                                 ZIMBody* iSupport, double iRadius);

/// The maker that the library registers at load (ZIMRegisterFunction) under kTopCircleMakerLibrary and
/// kTopCircleMakerName; it answers a new operator, which ZIMCreateTopCircle hands to its caller.
using ZIMTopCircleMaker = ZIMTopCircle*(ZIMGeoFactory*, const ZIMTopData&, ZIMBody*, ZIMBody*, double);
inline constexpr const char* kTopCircleMakerLibrary = "ZIMPLVImpl";
inline constexpr const char* kTopCircleMakerName = "ZIMCreateTopCircle";
