#pragma once

#include <vector>

#include "base/ZIMPooledAllocator.h"
#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMPin.h"

/// Locks geometry against removal for as long as it lives. A removal asked for meanwhile waits.
class ZIMQRXFormol {
 public:
  ZIMQRXFormol() = default;
  ZIMQRXFormol(const ZIMQRXFormol&) = delete;
  ZIMQRXFormol& operator=(const ZIMQRXFormol&) = delete;
  ~ZIMQRXFormol();

  /// Takes one use of the object, however often it is called for it. Null is ignored.
  void Lock(ZIMGeometry* iObject);

 private:
  /// By tag. A ribbon's lock holds a few objects, in a block of the thread's shelves.
  std::vector<ZIMPin<ZIMGeometry>, ZIMPooledAllocator<ZIMPin<ZIMGeometry>>> _Locked;
};
