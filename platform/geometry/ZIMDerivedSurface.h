#pragma once

#include <optional>
#include <vector>

#include "geometry/ZIMSurface.h"

/// One of the elements on which a derived surface was built.
struct ZIMSurfaceSupport {
  ZIMSurface* surface = nullptr;  ///< The support face's own surface object; null for an edge support.
  short orientation = 0;          ///< As given to the connect; 0 for an edge support.
  ZIMCurve* curve = nullptr;      ///< The track's p-curve on that surface, or the edge support's edge curve.
};

/// A basic surface of its own, to which it forwards evaluation, limits and extension, and a record of how it was made.
/// It has the parameters of the basic surface but does not pass its type test.
class ZIMDerivedSurface : public ZIMSurface {
 public:
  static constexpr ZIMGeometricType kType = kDerivedSurfaceType;

  /// A surface that is not itself derived, and two or three supports, each with a surface or a curve.
  static bool CanBeBuiltOn(const ZIMSurface* iBasic, const std::vector<ZIMSurfaceSupport>& iSupports);

  int GetNbSupports() const { return static_cast<int>(_Supports.size()); }
  /// From 0; raises for another index.
  const ZIMSurfaceSupport& GetSupport(int iIndex) const;
  ZIMSurface* GetSupportSurface(int iIndex) const { return GetSupport(iIndex).surface; }
  /// The surface, or else the edge curve; never null.
  ZIMGeometry* GetSupportElement(int iIndex) const;

  ZIMSurLimits GetLimits() const override { return _Basic->GetLimits(); }
  ZIMSurLimits GetMaxLimits() const override { return _Basic->GetMaxLimits(); }
  /// The limits are the basic surface's; a change of them is told of this surface too.
  void SetLimits(const ZIMSurLimits& iLimits) override;
  bool Extend(const ZIMSurLimits& iLimits) override;
  bool IsClosedInU() const override { return _Basic->IsClosedInU(); }
  bool IsClosedInV() const override { return _Basic->IsClosedInV(); }
  double GetPeriodU() const override { return _Basic->GetPeriodU(); }
  double GetPeriodV() const override { return _Basic->GetPeriodV(); }
  ZIMSurEvalLocal EvalAt(double iU, double iV, int iOrder) const override { return _Basic->EvalAt(iU, iV, iOrder); }
  std::optional<ZIMMathDirection> EvalNormal(const ZIMSurParam& iParam) const override;
  std::vector<ZIMSurParam> GetParams(const ZIMMathPoint& iPoint) const override;
  std::optional<ZIMSurParam> InvertNear(const ZIMMathPoint& iPoint, const ZIMSurParam& iNear) const override;
  ZIMSurface* GetBasicSurface() const override { return _Basic; }
  ZIMSurface* GetCanonicalSurface() const override { return _Basic->GetCanonicalSurface(); }
  ZIMIsoDirection GetCircularDirections() const override { return _Basic->GetCircularDirections(); }
  std::optional<ZIMMathCircle> GetIsoCircle(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const override;
  std::optional<ZIMMathLine> GetIsoLine(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const override;
  ZIMMathBox GetBox(const ZIMSurLimits& iLimits) const override { return _Basic->GetBox(iLimits); }
  std::vector<double> GetBreaksU(const ZIMSurLimits& iLimits) const override { return _Basic->GetBreaksU(iLimits); }
  std::vector<double> GetBreaksV(const ZIMSurLimits& iLimits) const override { return _Basic->GetBreaksV(iLimits); }

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  void VisitEssential(const ZIMGeometryVisitor& iVisit) const override { iVisit(_Basic); }
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 protected:
  explicit ZIMDerivedSurface(ZIMGeoFactory* iFactory) : ZIMSurface(iFactory) {}
  ZIMDerivedSurface(ZIMGeoFactory* iFactory, ZIMSurface* iBasic, std::vector<ZIMSurfaceSupport> iSupports);

  /// The supports that a copy has.
  std::vector<ZIMSurfaceSupport> GetSupportImages(const ZIMImages& iImages) const;

 private:
  ZIMSurface* _Basic = nullptr;
  std::vector<ZIMSurfaceSupport> _Supports;
};

/// The surface that evaluates for iSurface: the basic surface of a derived surface, else iSurface itself. No kind of
/// derived surface gives another basic surface, so that the call need not be virtual.
inline const ZIMSurface* ZIMEvaluatingSurface(const ZIMSurface* iSurface) {
  const ZIMDerivedSurface* derived = ZIMCast<ZIMDerivedSurface>(iSurface);
  return derived ? derived->ZIMDerivedSurface::GetBasicSurface() : iSurface;
}
