#include "topops/corner/ZIMTopCornerParallelData.h"

#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMBody.h"

void ZIMCornerParallelArrays::Resize(int iSize) {
  const std::size_t size = iSize > 0 ? static_cast<std::size_t>(iSize) : 0;
  laidEdges.assign(size, nullptr);
  parallels.assign(size, nullptr);
  operators.clear();
  inits.clear();
  operators.resize(size);
  inits.resize(size);
}

void ZIMTopCornerParallelData::SetParallDataArray(ZIMCornerParallelArrays&& iArrays, ZIMGeoFactory* iFactory) {
  if (iFactory) DeleteArrayParallelData(iFactory);
  _Arrays = std::move(iArrays);
}

void ZIMTopCornerParallelData::DeleteArrayParallelData(ZIMGeoFactory* iFactory) {
  // An operator refers to its initialisation, so it goes first.
  for (std::unique_ptr<ZIMQRXVirtual>& op : _Arrays.operators) op.reset();
  for (std::unique_ptr<ZIMQRXVirtual>& init : _Arrays.inits) init.reset();
  if (iFactory) {
    for (std::vector<ZIMBody*>* bodies : {&_Arrays.parallels, &_Arrays.laidEdges})
      for (ZIMBody* body : *bodies)
        if (body) iFactory->Remove(body, ZIMRemoveMode::kWithDependencies);
  }
  _Arrays = ZIMCornerParallelArrays{};
  _IsComputed = 0;
}
