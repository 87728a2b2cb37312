#pragma once

#include <memory>

#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

/// Makes dormant each active record hosted in those bodies, and clears their touch marks. Nulls are passed over.
void ZIMSubdBooleanCleaner(const ZIMListPtrZIMBody& iBodies);
void ZIMSubdBooleanCleaner(ZIMBody* iBody);
void BooleanCleanerForParallel(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody);

/// A guard that clears a body's touch marks, on `Run` and when it goes.
class ZIMQRXTouchedGarbageCollector {
 public:
  explicit ZIMQRXTouchedGarbageCollector(ZIMBody* iBody) : _Body(iBody) {}
  ZIMQRXTouchedGarbageCollector(const ZIMQRXTouchedGarbageCollector&) = delete;
  ZIMQRXTouchedGarbageCollector& operator=(const ZIMQRXTouchedGarbageCollector&) = delete;
  ~ZIMQRXTouchedGarbageCollector() { Run(); }

  void Run();

 private:
  ZIMBody* _Body;
};

/// Marks a scope that looks upwards in a body. It has nothing to do, since upward links are always there.
class ZIMReverseTopology {
 public:
  static std::unique_ptr<ZIMReverseTopology> Create(const ZIMBody*) { return std::make_unique<ZIMReverseTopology>(); }
  void Close() {}
};
