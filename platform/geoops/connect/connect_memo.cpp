#include "geoops/connect/connect_memo.h"
#include "base/hash_spread.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_edits.h"
#include "geoops/connect/ZIMConnectPath.h"

namespace {

/// Enough for the sections of one packet of ribbons.
constexpr std::size_t kMaxKept = 256;
/// Of those, how many the next packets and fillets may find again, on frozen geometry alone; past them all go.
constexpr std::size_t kMaxKeptBeyond = 32;

class ConnectMemo : public ZIMFactoryState {
 public:
  struct Entry {
    std::uint64_t hash;
    ZIMConnectMemoKey key;
    ZIMKeptConnect found;
  };

  int depth = 0;
  std::vector<Entry> entries;
  /// The room of the last key given back, which holds no value that anything reads.
  ZIMConnectMemoKey spare;

  /// Collecting may free what the kept paths read.
  void OnCollect(const ZIMGeoFactory&) override { entries.clear(); }
};

/// Of the objects, which tell apart the connects of different supports by one comparison.
std::uint64_t HashOf(const ZIMConnectMemoKey& iKey) {
  std::uint64_t hash = iKey.objects.size();
  for (const ZIMGeometry* object : iKey.objects)
    hash = (hash ^ reinterpret_cast<std::uintptr_t>(object)) * kGoldenSpread;
  return hash;
}

/// A connect on frozen surfaces and curves, which no edit of a fillet changes but the relinking of a frozen place, is
/// found again by a fillet made again on the same body, as a drag of the radius makes it.
bool IsOnFrozenAlone(const ZIMConnectMemoKey& iKey) {
  return std::ranges::none_of(iKey.objects,
                              [](const ZIMGeometry* iObject) { return iObject && iObject->IsModifiable(); });
}

/// The systems of its chains take the references on their inputs again, or let them go: those kept past a scope claim
/// nothing of the geometry that they read, which a removal of it with its dependencies takes along, until they serve in
/// a later scope.
void HoldInputs(const ConnectMemo::Entry& iEntry, bool iIsHolding) {
  for (const ZIMConnectChain& chain : iEntry.found.chains) {
    for (const ZIMConnectStretch& stretch : chain.stretches) stretch.path->GetSystem().HoldInputs(iIsHolding);
  }
}

bool IsUnchangedSince(const ZIMConnectMemoKey& iKey, const ZIMShapeMoment& iMoment) {
  if (iKey.objects.empty() || ZIMShapeEdits::IsReshapedSince(iKey.objects.front(), iMoment) ||
      ZIMShapeEdits::IsFrozenPlaceRelinkedSince(iKey.objects.front(), iMoment))
    return false;
  return std::ranges::none_of(
      iKey.objects, [&](const ZIMGeometry* iObject) { return ZIMShapeEdits::IsRelinkedSince(iObject, iMoment); });
}

}  // namespace

ZIMConnectMemoScope::ZIMConnectMemoScope(ZIMGeoFactory* iFactory) : _Factory(iFactory) {
  if (_Factory) ++_Factory->GetState<ConnectMemo>().depth;
}

ZIMConnectMemoScope::~ZIMConnectMemoScope() {
  if (!_Factory) return;
  ConnectMemo& memo = _Factory->GetState<ConnectMemo>();
  if (--memo.depth > 0) return;
  // In place, so that the entries kept from before move no more than the new ones do.
  std::erase_if(memo.entries, [](const ConnectMemo::Entry& iEntry) { return !IsOnFrozenAlone(iEntry.key); });
  if (memo.entries.size() > kMaxKeptBeyond) std::vector<ConnectMemo::Entry>().swap(memo.entries);
  for (const ConnectMemo::Entry& entry : memo.entries) HoldInputs(entry, false);
}

bool IsConnectMemoOn(ZIMGeoFactory* iFactory) { return iFactory && iFactory->GetState<ConnectMemo>().depth > 0; }

ZIMConnectMemoKey TakeConnectMemoKey(ZIMGeoFactory* iFactory) {
  if (!iFactory) return {};
  ZIMConnectMemoKey key = std::move(iFactory->GetState<ConnectMemo>().spare);
  key.values.clear();
  key.objects.clear();
  return key;
}

void GiveBackConnectMemoKey(ZIMGeoFactory* iFactory, ZIMConnectMemoKey&& ioKey) {
  if (iFactory) iFactory->GetState<ConnectMemo>().spare = std::move(ioKey);
}

const ZIMKeptConnect* FindKeptConnect(ZIMGeoFactory* iFactory, const ZIMConnectMemoKey& iKey) {
  if (!iFactory) return nullptr;
  ConnectMemo& memo = iFactory->GetState<ConnectMemo>();
  if (memo.depth == 0) return nullptr;
  const std::uint64_t hash = HashOf(iKey);
  for (const ConnectMemo::Entry& entry : memo.entries) {
    if (entry.hash == hash && entry.key.objects == iKey.objects && entry.key.values == iKey.values &&
        IsUnchangedSince(iKey, entry.key.moment)) {
      HoldInputs(entry, true);
      return &entry.found;
    }
  }
  return nullptr;
}

void KeepConnect(ZIMGeoFactory* iFactory, ZIMConnectMemoKey iKey, ZIMKeptConnect iFound) {
  if (!iFactory || iKey.objects.empty()) return;
  ConnectMemo& memo = iFactory->GetState<ConnectMemo>();
  if (memo.depth == 0 || memo.entries.size() >= kMaxKept) return;
  const std::uint64_t hash = HashOf(iKey);
  memo.entries.push_back({hash, std::move(iKey), std::move(iFound)});
}
