#pragma once

#include "topology/ZIMCell.h"

/// A cell of dimension 3: the matter inside one outer shell and outside any number of inner ones.
class ZIMVolume final : public ZIMCell {
 public:
  static constexpr ZIMGeometricType kType = kVolumeType;

  explicit ZIMVolume(ZIMGeoFactory* iFactory) : ZIMCell(iFactory, kVolumeDimension) {}

  ZIMGeometry* GetGeometry(short* oOrientation = nullptr) const override;
  ZIMMathBox GetBoundingBox() const override;

  int GetNbShells() const { return GetNbDomains(); }
  /// From 1, the outer shell first; null out of range.
  ZIMShell* GetShell(int iIndex) const;
  /// Shares the shell, and sets its location if it is modifiable.
  void AddShell(ZIMShell* iShell, ZIMLocation iLocation = ZIMLocation::kOuter);
  void RemoveShell(ZIMShell* iShell);

  /// The lump that holds it in that body, or null.
  ZIMLump* GetLump(const ZIMBody* iBody) const;

  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  bool CheckOwnData() const override;
};
