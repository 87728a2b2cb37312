#pragma once

#include <vector>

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
  std::vector<ZIMPin<ZIMGeometry>> _Locked;  // by tag
};
