#pragma once

#include <utility>

class ZIMGeometry;

/// The counting behind ZIMPin.
class ZIMPinBase {
 protected:
  static void Pin(const ZIMGeometry* iObject);
  static void Unpin(const ZIMGeometry* iObject) noexcept;
};

/// A pointer that keeps the storage of its object, and of all that it links to, through Collect and beyond the end of
/// the factory. It is not a use: the object can still be removed.
template <class T>
class ZIMPin : private ZIMPinBase {
 public:
  ZIMPin() = default;
  ZIMPin(T* iObject) : _Object(iObject) { Pin(_Object); }
  ZIMPin(const ZIMPin& iOther) : ZIMPin(iOther._Object) {}
  ZIMPin(ZIMPin&& ioOther) noexcept : _Object(std::exchange(ioOther._Object, nullptr)) {}
  ZIMPin& operator=(ZIMPin iOther) noexcept {
    std::swap(_Object, iOther._Object);
    return *this;
  }
  ~ZIMPin() { Unpin(_Object); }

  T* Get() const { return _Object; }
  T* operator->() const { return _Object; }
  operator T*() const { return _Object; }

 private:
  T* _Object = nullptr;
};
