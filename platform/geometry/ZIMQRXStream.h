#pragma once

#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMPin.h"
#include "math/ZIMMathPoint.h"
#include "stream/ZIMMathStream.h"

class ZIMExtQRXReplay;

/// A recording stream that also holds factory objects. Each is written once, so sharing survives, also between
/// separate calls. The stream pins the objects that it has written or read.
class ZIMQRXStream : public ZIMMathStream {
 public:
  using ZIMMathStream::ZIMMathStream;

  /// Writes the object, which may be null, with all that it uses and that the stream does not hold yet.
  void WriteGeometryQ9(const char* iLabel, const ZIMGeometry* iObject);
  /// Reads what one WriteGeometryQ9 wrote. A factory that is new at the stream's first read gives the objects their
  /// recorded tags. For damaged data it answers null, sets HasFailed and leaves the factory as it was.
  ZIMGeometry* ReadGeometryQ9(const char* iLabel, ZIMGeoFactory* iFactory);
  /// Back to the start; reading again makes new objects.
  void Rewind() override;

  /// Owns something that was made to read it into, such as a factory, for as long as it lives.
  void KeepAlive(std::shared_ptr<void> iOwned) { _Owned.push_back(std::move(iOwned)); }

  ZIMExtQRXReplay* GetAssociatedQRXReplay() const { return _Replay; }
  void SetAssociatedQRXReplay(ZIMExtQRXReplay* iReplay) { _Replay = iReplay; }

  // For ZIMGeometry::Write and Read. Each Take or link read undoes one Put or WriteLink, and throws a ZIMError when
  // the data is missing or out of range; ReadGeometryQ9 catches it.

  void PutInt(int iValue);
  void PutDouble(double iValue);
  void PutPoint(const ZIMMathPoint& iPoint);
  void PutDoubles(const std::vector<double>& iValues);
  /// The object is null or one that the writer's VisitUsed lists.
  void WriteLink(const ZIMGeometry* iObject);

  int TakeInt(int iLow = std::numeric_limits<int>::min(), int iHigh = std::numeric_limits<int>::max());
  /// The size of a list written with PutInt; never more than the values that are left.
  int TakeCount(int iLeast = 0);
  /// +1 or -1, written with PutInt.
  short TakeSign();
  /// Always finite.
  double TakeDouble();
  ZIMMathPoint TakePoint();
  std::vector<double> TakeDoubles();

  /// A T that is completely read; never null.
  template <class T>
  T* ReadLink() {
    T* object = ReadOptionalLink<T>();
    Require(object != nullptr);
    return object;
  }
  /// The same, or null.
  template <class T>
  T* ReadOptionalLink() {
    return static_cast<T*>(TakeLink(T::kType, true));
  }
  /// For a link that VisitEssential leaves out: null, or a T that may still be blank and must only be stored.
  template <class T>
  T* ReadLooseLink() {
    return static_cast<T*>(TakeLink(T::kType, false));
  }
  /// Refuses the data unless the condition holds.
  static void Require(bool iCondition);

  /// Makes a blank object in the factory, for Read to fill.
  using Creator = ZIMGeometry* (*)(ZIMGeoFactory*);
  /// Returns true, so that it can initialise a static; see ZIM_STREAMABLE.
  static bool RegisterCreator(ZIMGeometricType iType, Creator iCreator);

 private:
  class Batch;

  ZIMGeometry* TakeLink(ZIMGeometricType iType, bool iMustBeRead);
  std::vector<const ZIMGeometry*> NumberNewObjects(const ZIMGeometry* iRoot);
  ZIMGeometry* ReadRecord(ZIMGeoFactory* iFactory);

  std::vector<std::shared_ptr<void>> _Owned;
  std::unordered_map<const ZIMGeometry*, int> _Numbers;  // of the objects written, from 1
  std::vector<ZIMPin<const ZIMGeometry>> _Written;
  std::unordered_map<int, ZIMPin<ZIMGeometry>> _Read;  // by number
  Batch* _Batch = nullptr;                             // the objects being read
  bool _KeepsTags = false;
  ZIMExtQRXReplay* _Replay = nullptr;
};

/// One line in the source file of a concrete class, outside any function: lets streams create its objects.
#define ZIM_STREAMABLE(Class)                                                                \
  [[maybe_unused]] static const bool k##Class##IsStreamable = ZIMQRXStream::RegisterCreator( \
      Class::kType, [](ZIMGeoFactory* iFactory) -> ZIMGeometry* { return iFactory->MakeBlank<Class>(); })
