#include "geometry/angle_table.h"

#include "geometry/ZIMGeoFactory.h"

namespace {

/// A factory serves one thread at a time, and so does its table. It keeps numbers only, which no edit changes.
struct SharedAngles : ZIMFactoryState {
  /// Provided, so that the factory's value-initialisation fills the slots once, as the table sets them, and does not
  /// clear the whole table to zero first.
  SharedAngles() {}
  ZIMAngleTable table;
};

}  // namespace

ZIMCosSin ZIMCosSinOf(double iAngle) { return {std::cos(iAngle), std::sin(iAngle)}; }

ZIMAngleTable* ZIMGetAngleTable(ZIMGeoFactory* iFactory) {
  return iFactory ? &iFactory->GetState<SharedAngles>().table : nullptr;
}
