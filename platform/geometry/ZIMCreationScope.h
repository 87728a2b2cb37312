#pragma once

#include "geometry/ZIMGeoFactory.h"

/// Removes, at the end of the scope, every object that the factory made during it, unless Keep was called. It makes a
/// construction all or nothing, and clears scratch geometry away.
class ZIMCreationScope {
 public:
  explicit ZIMCreationScope(ZIMGeoFactory* iFactory) : _Factory(iFactory), _LastOlderTag(iFactory->GetLastTag()) {}
  ZIMCreationScope(const ZIMCreationScope&) = delete;
  ZIMCreationScope& operator=(const ZIMCreationScope&) = delete;
  ~ZIMCreationScope() {
    if (!_Factory) return;
    _Factory->VisitObjectsSince(_LastOlderTag, [this](ZIMGeometry* iObject) { _Factory->Remove(iObject); });
  }

  void Keep() { _Factory = nullptr; }

 private:
  ZIMGeoFactory* _Factory;
  int _LastOlderTag;
};
