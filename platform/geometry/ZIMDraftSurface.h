#pragma once

#include <array>
#include <memory>
#include <vector>

#include "geometry/ZIMDerivedSurface.h"

/// What a draft on both sides of a parting element records on each surface that it makes: the three elements that the
/// surface was built on, each with its orientation, and the side of the parting element that it lies on. Two surfaces
/// made as complements of each other have the same elements and different sides. A value; it owns nothing.
class ZIMDraftSurfaceCreationData {
 public:
  struct Support {
    ZIMGeometry* element = nullptr;
    short orientation = 0;
  };
  static constexpr int kNbSupports = 3;
  using Supports = std::array<Support, kNbSupports>;

  /// The kinds of creation data, as GetType answers them.
  static constexpr int kBothSides = 1;
  static constexpr int kBothSidesNeutralNeutral = 3;

  virtual ~ZIMDraftSurfaceCreationData() = default;

  /// A record of that kind; null for another kind.
  static std::unique_ptr<ZIMDraftSurfaceCreationData> Create(int iType, const Supports& iSupports, short iSide);

  int GetType() const { return _Type; }
  /// From 0 to 2; another index raises.
  void GetSupport(int iIndex, ZIMGeometry*& oSupport, short& oOrientation) const;
  const Supports& GetSupports() const { return _Supports; }
  short GetSide() const { return _Side; }

 protected:
  ZIMDraftSurfaceCreationData(int iType, const Supports& iSupports, short iSide)
      : _Type(iType), _Supports(iSupports), _Side(iSide) {}

 private:
  int _Type;
  Supports _Supports;
  short _Side;
};

/// A draft on both sides of a parting element.
class ZIMDraftBothSidesSurfaceCreationData final : public ZIMDraftSurfaceCreationData {
 public:
  ZIMDraftBothSidesSurfaceCreationData(const Supports& iSupports, short iSide)
      : ZIMDraftSurfaceCreationData(kBothSides, iSupports, iSide) {}
};

/// A draft on both sides whose two neutral elements are given.
class ZIMDraftBothSidesNeutralNeutralSurfaceCreationData final : public ZIMDraftSurfaceCreationData {
 public:
  ZIMDraftBothSidesNeutralNeutralSurfaceCreationData(const Supports& iSupports, short iSide)
      : ZIMDraftSurfaceCreationData(kBothSidesNeutralNeutral, iSupports, iSide) {}
};

/// The surface of a draft that is neither a plane nor a cone, or of a draft on both sides. It evaluates as its basic
/// surface; a draft on both sides also keeps its creation data, and so uses the elements named there.
class ZIMDraftSurface final : public ZIMDerivedSurface {
 public:
  static constexpr ZIMGeometricType kType = kDraftSurfaceType;

  explicit ZIMDraftSurface(ZIMGeoFactory* iFactory) : ZIMDerivedSurface(iFactory) {}
  ZIMDraftSurface(ZIMGeoFactory* iFactory, ZIMSurface* iBasic, std::vector<ZIMSurfaceSupport> iSupports,
                  std::unique_ptr<ZIMDraftSurfaceCreationData> iCreationData);

  /// Null unless the surface was made by a draft on both sides. It lives as long as the surface.
  const ZIMDraftSurfaceCreationData* GetCreationData() const { return _CreationData.get(); }

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  std::unique_ptr<ZIMDraftSurfaceCreationData> _CreationData;
};
