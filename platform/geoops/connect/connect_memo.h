#pragma once

#include <cstdint>
#include <vector>

#include "geometry/shape_edits.h"
#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMConnectStretch.h"
#include "geoops/marching/ZIMMarchSystem.h"

class ZIMGeoFactory;
class ZIMGeometry;

/// While one lives, a connect of the factory that is run again on the same inputs, with the same limits and seeds, on
/// geometry that has not changed since, takes the chains of closed forms that the first run found. Scopes nest; when
/// the outermost one ends, the chains are let go but for those on frozen geometry alone, which a later scope finds
/// again until the factory collects; past a few dozen, those go too. Those kept past a scope hold no reference on the
/// geometry that they read: a removal with dependencies takes it along as if they were gone.
class ZIMConnectMemoScope {
 public:
  explicit ZIMConnectMemoScope(ZIMGeoFactory* iFactory);
  ZIMConnectMemoScope(const ZIMConnectMemoScope&) = delete;
  ZIMConnectMemoScope& operator=(const ZIMConnectMemoScope&) = delete;
  ~ZIMConnectMemoScope();

 private:
  ZIMGeoFactory* _Factory;
};

/// What a connect's chains were found from: the bits of every value it read, and the objects that must not have been
/// relinked or reshaped since.
struct ZIMConnectMemoKey {
  std::vector<std::uint64_t> values;
  std::vector<const ZIMGeometry*> objects;
  /// When the values were read.
  ZIMShapeMoment moment;
};

/// What a connect found: its chains, and what the domain must cover of their pieces.
struct ZIMKeptConnect {
  std::vector<ZIMConnectChain> chains;
  ZIMConnectCoverage covered;
};

/// Whether a scope lives for the factory.
bool IsConnectMemoOn(ZIMGeoFactory* iFactory);
/// An empty key to write, with the room of the last one given back, if any: the keys asked about, most of which find
/// what is kept, then cost no allocation.
ZIMConnectMemoKey TakeConnectMemoKey(ZIMGeoFactory* iFactory);
/// Keeps the room of a key that is no longer needed for the next one taken.
void GiveBackConnectMemoKey(ZIMGeoFactory* iFactory, ZIMConnectMemoKey&& ioKey);
/// What is kept under that key in a live scope, or null.
const ZIMKeptConnect* FindKeptConnect(ZIMGeoFactory* iFactory, const ZIMConnectMemoKey& iKey);
/// Keeps it if a scope lives.
void KeepConnect(ZIMGeoFactory* iFactory, ZIMConnectMemoKey iKey, ZIMKeptConnect iFound);
