#pragma once

#include <cstdint>

class ZIMGeoFactory;

/// Leaves no cut pending: its destructor makes dormant each cutting record that was made or activated during its life
/// and is still active, wherever it is hosted. Scopes nest. A null factory makes it do nothing.
class ZIMCuttingScope {
 public:
  explicit ZIMCuttingScope(ZIMGeoFactory* iFactory);
  ZIMCuttingScope(const ZIMCuttingScope&) = delete;
  ZIMCuttingScope& operator=(const ZIMCuttingScope&) = delete;
  ~ZIMCuttingScope();

 private:
  ZIMGeoFactory* _Factory;
  std::uint64_t _FirstBirth;
};
