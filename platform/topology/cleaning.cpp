#include "topology/cleaning.h"

#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopCutting.h"

void ZIMSubdBooleanCleaner(ZIMBody* iBody) {
  if (!iBody) return;
  for (ZIMCutting* record : ZIMTopCutting::GetActiveCuttings(iBody->GetFactory())) {
    // Through its context, a record on a guest of the body is hosted in the body too.
    const ZIMFace* context = record->GetContext();
    if (record->GetHost()->IsInBody(iBody) || (context && context->IsInBody(iBody)))
      ZIMTopCutting::SetActive(record, false);
  }
  iBody->ClearTouchMarks();
}

void ZIMSubdBooleanCleaner(const ZIMListPtrZIMBody& iBodies) {
  for (ZIMBody* body : iBodies) ZIMSubdBooleanCleaner(body);
}

void BooleanCleanerForParallel(ZIMGeoFactory*, const ZIMTopData&, ZIMBody* iBody) { ZIMSubdBooleanCleaner(iBody); }

void ZIMQRXTouchedGarbageCollector::Run() {
  if (_Body) _Body->ClearTouchMarks();
}
