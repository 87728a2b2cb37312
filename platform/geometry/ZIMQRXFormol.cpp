#include "geometry/ZIMQRXFormol.h"

#include <algorithm>
#include <cstddef>

ZIMQRXFormol::~ZIMQRXFormol() {
  for (ZIMGeometry* object : _Locked) object->ReleaseUse();
}

namespace {

/// A lock mostly holds two or three objects, and some near ten: room for four at the first spares the list
/// most of its regrowths.
constexpr std::size_t kFirstRoom = 4;

}  // namespace

void ZIMQRXFormol::Lock(ZIMGeometry* iObject) {
  if (!iObject) return;
  if (_Locked.capacity() == 0) _Locked.reserve(kFirstRoom);
  const auto [first, last] = std::equal_range(_Locked.begin(), _Locked.end(), iObject, ZIMTagLess());
  if (std::find(first, last, iObject) != last) return;
  _Locked.insert(last, iObject);
  iObject->AddUse();
}
