#pragma once

#include <utility>

#include "geometry/ZIMGeoFactory.h"

/// Holds a temporary object and removes it at the end of the scope, unless Keep was called.
template <class T>
class ZIMScopedGeometry {
 public:
  explicit ZIMScopedGeometry(T* iObject = nullptr, ZIMRemoveMode iMode = ZIMRemoveMode::kAlone)
      : _Object(iObject), _Mode(iMode) {}
  ZIMScopedGeometry(ZIMScopedGeometry&& ioOther) noexcept
      : _Object(std::exchange(ioOther._Object, nullptr)), _Mode(ioOther._Mode), _IsKept(ioOther._IsKept) {}
  ZIMScopedGeometry& operator=(ZIMScopedGeometry ioOther) noexcept {
    std::swap(_Object, ioOther._Object);
    std::swap(_Mode, ioOther._Mode);
    std::swap(_IsKept, ioOther._IsKept);
    return *this;
  }
  ~ZIMScopedGeometry() {
    if (_IsKept || !_Object) return;
    if (ZIMGeoFactory* factory = _Object->GetFactory()) factory->Remove(_Object, _Mode);
  }

  /// Lets the object outlive the scope, and returns it.
  T* Keep() {
    _IsKept = true;
    return _Object;
  }
  T* Get() const { return _Object; }
  T* operator->() const { return _Object; }
  operator T*() const { return _Object; }

 private:
  T* _Object;
  ZIMRemoveMode _Mode;
  bool _IsKept = false;
};
