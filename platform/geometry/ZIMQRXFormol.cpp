#include "geometry/ZIMQRXFormol.h"

#include <algorithm>

ZIMQRXFormol::~ZIMQRXFormol() {
  for (ZIMGeometry* object : _Locked) object->ReleaseUse();
}

void ZIMQRXFormol::Lock(ZIMGeometry* iObject) {
  if (!iObject) return;
  const auto [first, last] = std::equal_range(_Locked.begin(), _Locked.end(), iObject, ZIMTagLess());
  if (std::find(first, last, iObject) != last) return;
  _Locked.insert(last, iObject);
  iObject->AddUse();
}
