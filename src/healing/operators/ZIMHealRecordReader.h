#pragma once

#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMTopOperator.h"

/// Reads the frame that the records of the healing operators share: the common part with its input objects, then a
/// header with the version and the operator's own values, whose counts cut the objects into groups.
///
/// Nothing in a record is trusted. A bad count or object reads as none, and makes `IsSound` false.
class ZIMHealRecordReader {
 public:
  explicit ZIMHealRecordReader(ZIMQRXStream& ioStream) : _Stream(ioStream) {}

  /// Reads up to the version; false without a factory, or for a version that is not from 1 to the newest.
  bool Open(short iNewestVersion);
  void Close() { _Stream.CloseReadStreamHeader(_Header); }

  short GetVersion() const { return _Version; }
  ZIMGeoFactory* GetFactory() const { return _Factory; }
  const ZIMTopData& GetTopData() const { return _Data; }
  /// The first input body, or null.
  ZIMBody* GetBody() const { return _Bodies.IsEmpty() ? nullptr : _Bodies.First(); }
  bool HasObjects() const { return !_Objects.IsEmpty(); }

  /// The size of a group of objects.
  int ReadCount(const char* iLabel);
  bool ReadFlag(const char* iLabel, bool iPreset);
  ZIMMathPoint ReadPoint();

  /// The next input objects, which must all be of that class.
  template <class T>
  ZIMListPtr<T> Take(int iCount) {
    ZIMListPtr<T> group;
    while (_IsSound && group.Size() < iCount) {
      T* object = _NbTaken < _Objects.Size() ? ZIMCast<T>(_Objects[++_NbTaken]) : nullptr;
      _IsSound = object != nullptr;
      if (object) group.Append(object);
    }
    return group;
  }

  /// Every value was read, there is a body, and the groups have taken exactly the input objects.
  bool IsSound() const { return _IsSound && !_Stream.HasFailed() && GetBody() && _NbTaken == _Objects.Size(); }
  /// Tells the rebuilt operator what the record held.
  void DeclareInputs(ZIMTopOperator& ioOperator) const;

 private:
  ZIMQRXStream& _Stream;
  ZIMStreamHeader _Header;
  ZIMGeoFactory* _Factory = nullptr;
  ZIMTopData _Data;
  ZIMListPtrZIMGeometry _Objects;
  ZIMListPtrZIMBody _Bodies;
  ZIMBody* _Output = nullptr;
  short _Version = -1;
  int _NbTaken = 0;
  bool _IsSound = true;
};
