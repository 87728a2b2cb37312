#include "geometry/ZIMQRXStream.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMGeometryStore.h"

// One call of WriteGeometryQ9 makes one record, under a header:
//   the number of its first object, and how many there are;
//   for each, its type, its tag and its flags;
//   for each, its own data;
//   the number of the object that was asked for.
// Objects are numbered from 1 through the whole stream, each after its essential links. A link is a number; 0 is null.

namespace {

constexpr int kFrozenFlag = 1;
constexpr int kExplicitFlag = 2;
constexpr int kAllFlags = kFrozenFlag | kExplicitFlag;
/// The number of a null link; objects count from 1.
constexpr int kNullLink = 0;
/// Leaves room for the tags and numbers that follow.
constexpr int kHighestTag = 1 << 30;

std::map<ZIMGeometricType, ZIMQRXStream::Creator>& Creators() {
  static std::map<ZIMGeometricType, ZIMQRXStream::Creator> creators;
  return creators;
}

int FlagsOf(const ZIMGeometry& iObject) {
  return (iObject.IsModifiable() ? 0 : kFrozenFlag) |
         (iObject.GetMode() == ZIMObjectMode::kExplicit ? kExplicitFlag : 0);
}

}  // namespace

/// The objects of one record. They stay outside the factory until all of them are read.
class ZIMQRXStream::Batch {
 public:
  Batch(ZIMQRXStream& ioStream, ZIMGeoFactory* iFactory)
      : _Stream(ioStream), _Factory(iFactory), _Store(*iFactory->_Store), _LastTagBefore(_Store.GetLastTag()) {
    _Stream._Batch = this;
  }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  ~Batch() {
    _Stream._Batch = nullptr;
    if (_IsCommitted) return;
    for (ZIMGeometry* blank : _Objects) ZIMGeometryStore::Discard(blank);
    if (_Store.GetObjectsAfter(_LastTagBefore).empty()) _Store.SetLastTag(_LastTagBefore);
  }

  void Read() {
    _FirstNumber = _Stream.TakeInt(1, kHighestTag);
    for (int left = _Stream.TakeCount(); left > 0; --left) CreateBlank();
    GiveTags();
    for (; _NbRead < _Objects.size(); ++_NbRead) _Objects[_NbRead]->Read(_Stream);
  }

  /// The object of that number, in this record or an earlier one; null when there is none.
  ZIMGeometry* Find(int iNumber, bool iMustBeRead) const {
    if (iNumber >= _FirstNumber) {
      const auto index = static_cast<std::size_t>(iNumber - _FirstNumber);
      return index < (iMustBeRead ? _NbRead : _Objects.size()) ? _Objects[index] : nullptr;
    }
    const auto earlier = _Stream._Read.find(iNumber);
    return earlier != _Stream._Read.end() && earlier->second->GetFactory() == _Factory ? earlier->second.Get()
                                                                                       : nullptr;
  }

  void Commit() {
    _IsCommitted = true;
    _Store.AdoptAll(_Objects);
    int number = _FirstNumber;
    for (std::size_t i = 0; i < _Objects.size(); ++i) {
      if (_Entries[i].flags & kExplicitFlag) _Objects[i]->SetMode(ZIMObjectMode::kExplicit);
      if (_Entries[i].flags & kFrozenFlag) _Objects[i]->Freeze();
      _Stream._Read[number++] = _Objects[i];
    }
  }

 private:
  struct Entry {
    ZIMGeometricType type;
    int tag;
    int flags;
  };

  void CreateBlank() {
    const Entry entry{static_cast<ZIMGeometricType>(_Stream.TakeInt()), _Stream.TakeInt(1, kHighestTag),
                      _Stream.TakeInt(0, kAllFlags)};
    const auto creator = Creators().find(entry.type);
    Require(creator != Creators().end());
    _Entries.push_back(entry);
    _Objects.push_back(creator->second(_Factory));
  }

  /// The recorded tags if they are to be kept and are all free; else new ones, in the same order.
  void GiveTags() {
    std::vector<std::size_t> order(_Entries.size());
    std::iota(order.begin(), order.end(), 0);
    const auto tagOf = [this](std::size_t iIndex) { return _Entries[iIndex].tag; };
    std::ranges::sort(order, {}, tagOf);
    Require(std::ranges::adjacent_find(order, {}, tagOf) == order.end());

    const auto isTaken = [this](const Entry& iEntry) { return _Store.Find(iEntry.tag) != nullptr; };
    const bool keepsTags = _Stream._KeepsTags && std::ranges::none_of(_Entries, isTaken);
    int lastTag = _LastTagBefore;
    for (const std::size_t index : order) {
      const int tag = keepsTags ? tagOf(index) : lastTag + 1;
      ZIMGeometryStore::Identify(_Objects[index], _Entries[index].type, tag);
      lastTag = std::max(lastTag, tag);
    }
    _Store.SetLastTag(lastTag);
  }

  ZIMQRXStream& _Stream;
  ZIMGeoFactory* _Factory;
  ZIMGeometryStore& _Store;
  const int _LastTagBefore;
  int _FirstNumber = 1;
  std::vector<Entry> _Entries;
  std::vector<ZIMGeometry*> _Objects;
  std::size_t _NbRead = 0;
  bool _IsCommitted = false;
};

bool ZIMQRXStream::RegisterCreator(ZIMGeometricType iType, Creator iCreator) {
  Creators()[iType] = iCreator;
  return true;
}

void ZIMQRXStream::WriteGeometryQ9(const char*, const ZIMGeometry* iObject) {
  const ZIMStreamHeader header = OpenWriteStreamHeader();
  PutInt(static_cast<int>(_Written.size()) + 1);
  const std::vector<const ZIMGeometry*> objects = NumberNewObjects(iObject);
  PutInt(static_cast<int>(objects.size()));
  for (const ZIMGeometry* object : objects) {
    PutInt(static_cast<int>(object->GetGeometricType()));
    PutInt(object->GetTag());
    PutInt(FlagsOf(*object));
  }
  for (const ZIMGeometry* object : objects) object->Write(*this);
  WriteLink(iObject);
  CloseWriteStreamHeader(header);
}

std::vector<const ZIMGeometry*> ZIMQRXStream::NumberNewObjects(const ZIMGeometry* iRoot) {
  std::vector<const ZIMGeometry*> objects;
  const auto number = [&](const auto& iRecurse, const ZIMGeometry* iObject) -> void {
    if (!_Numbers.try_emplace(iObject, 0).second) return;
    iObject->VisitEssential([&](ZIMGeometry* iUsed) { iRecurse(iRecurse, iUsed); });
    objects.push_back(iObject);
    _Written.emplace_back(iObject);
    _Numbers[iObject] = static_cast<int>(_Written.size());
  };
  if (iRoot) number(number, iRoot);

  // The loose links may lead back to their holder, so they come after it.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    objects[i]->VisitUsed([&](ZIMGeometry* iUsed) { number(number, iUsed); });
  }
  return objects;
}

ZIMGeometry* ZIMQRXStream::ReadGeometryQ9(const char*, ZIMGeoFactory* iFactory) {
  const ZIMStreamHeader header = OpenReadStreamHeader();
  if (!header.IsValid()) return nullptr;

  ZIMGeometry* object = nullptr;
  try {
    object = ReadRecord(iFactory);
  } catch (const ZIMError&) {
    SetFailed();
  }
  CloseReadStreamHeader(header);
  return object;
}

ZIMGeometry* ZIMQRXStream::ReadRecord(ZIMGeoFactory* iFactory) {
  Require(iFactory != nullptr);
  if (_Read.empty()) _KeepsTags = iFactory->GetLastTag() == 0;
  const bool hadFailed = HasFailed();

  Batch batch(*this, iFactory);
  batch.Read();
  ZIMGeometry* root = ReadOptionalLink<ZIMGeometry>();
  Require(IsAtEnd() && HasFailed() == hadFailed);
  batch.Commit();
  return root;
}

void ZIMQRXStream::Rewind() {
  ZIMMathStream::Rewind();
  _Read.clear();
}

void ZIMQRXStream::WriteLink(const ZIMGeometry* iObject) {
  if (!iObject) return PutInt(kNullLink);
  const auto found = _Numbers.find(iObject);
  if (found == _Numbers.end()) {
    throw ZIMGeometricObjectsInternalError(std::string("A link to a ") + iObject->GetClassName() +
                                           " is written but not counted as a use");
  }
  PutInt(found->second);
}

ZIMGeometry* ZIMQRXStream::TakeLink(ZIMGeometricType iType, bool iMustBeRead) {
  const int number = TakeInt(kNullLink);
  if (number == kNullLink) return nullptr;
  ZIMGeometry* object = _Batch ? _Batch->Find(number, iMustBeRead) : nullptr;
  Require(object && object->IsATypeOf(iType));
  return object;
}

void ZIMQRXStream::Require(bool iCondition) {
  if (!iCondition) throw ZIMGeometricObjectsInternalError("The stream's geometry is damaged or incomplete");
}

void ZIMQRXStream::PutInt(int iValue) { WriteLong("", iValue); }

void ZIMQRXStream::PutDouble(double iValue) { WriteDouble("", iValue); }

void ZIMQRXStream::PutPoint(const ZIMMathPoint& iPoint) { WritePoint("", iPoint); }

void ZIMQRXStream::PutDoubles(const std::vector<double>& iValues) { WriteDoubles("", iValues); }

int ZIMQRXStream::TakeInt(int iLow, int iHigh) {
  ZIMLONG32 value = 0;
  Require(ReadLong("", value) && value >= iLow && value <= iHigh);
  return value;
}

int ZIMQRXStream::TakeCount(int iLeast) {
  ZIMLONG32 count = 0;
  Require(ReadCount("", count) && count >= iLeast);
  return count;
}

short ZIMQRXStream::TakeSign() {
  const int sign = TakeInt(-1, 1);
  Require(sign != 0);
  return static_cast<short>(sign);
}

double ZIMQRXStream::TakeDouble() {
  double value = 0;
  Require(ReadDouble("", value) && std::isfinite(value));
  return value;
}

ZIMMathPoint ZIMQRXStream::TakePoint() {
  ZIMMathPoint point;
  Require(ReadPoint("", point) && point.IsFinite());
  return point;
}

std::vector<double> ZIMQRXStream::TakeDoubles() {
  std::vector<double> values;
  Require(ReadDoubles("", values) && std::ranges::all_of(values, [](double iValue) { return std::isfinite(iValue); }));
  return values;
}
