#include "geoops/connect/connect_memo.h"

#include <algorithm>
#include <utility>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_edits.h"

namespace {

/// Enough for the sections of one packet of ribbons.
constexpr std::size_t kMaxKept = 256;

class ConnectMemo : public ZIMFactoryState {
 public:
  struct Entry {
    ZIMConnectMemoKey key;
    ZIMKeptConnect found;
  };

  int depth = 0;
  std::vector<Entry> entries;

  /// Collecting may free what the kept paths read; nothing is kept outside a scope anyway.
  void OnCollect(const ZIMGeoFactory&) override { entries.clear(); }
};

bool IsUnchangedSince(const ZIMConnectMemoKey& iKey, const ZIMShapeMoment& iMoment) {
  if (iKey.objects.empty() || ZIMShapeEdits::IsReshapedSince(iKey.objects.front(), iMoment)) return false;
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
  if (--memo.depth == 0) std::vector<ConnectMemo::Entry>().swap(memo.entries);
}

bool IsConnectMemoOn(ZIMGeoFactory* iFactory) { return iFactory && iFactory->GetState<ConnectMemo>().depth > 0; }

const ZIMKeptConnect* FindKeptConnect(ZIMGeoFactory* iFactory, const ZIMConnectMemoKey& iKey) {
  if (!iFactory) return nullptr;
  ConnectMemo& memo = iFactory->GetState<ConnectMemo>();
  if (memo.depth == 0) return nullptr;
  for (const ConnectMemo::Entry& entry : memo.entries) {
    if (entry.key.values == iKey.values && entry.key.objects == iKey.objects &&
        IsUnchangedSince(iKey, entry.key.moment))
      return &entry.found;
  }
  return nullptr;
}

void KeepConnect(ZIMGeoFactory* iFactory, ZIMConnectMemoKey iKey, ZIMKeptConnect iFound) {
  if (!iFactory || iKey.objects.empty()) return;
  ConnectMemo& memo = iFactory->GetState<ConnectMemo>();
  if (memo.depth == 0 || memo.entries.size() >= kMaxKept) return;
  memo.entries.push_back({std::move(iKey), std::move(iFound)});
}
