/*
 * Links an implementation to the public operator that owns it: the front's constructor sets the
 * back pointer, its run calls the implementation's, and it then freezes the body stored there. A
 * result belongs to the implementation until GetResult hands it out; up to then, replacing it or
 * destroying the implementation removes it from the factory.
 */
#include "topops/ZIMExtTopOperator.h"

#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "topology/ZIMBody.h"

ZIMExtTopOperator::~ZIMExtTopOperator() { SetResult(nullptr); }

void ZIMExtTopOperator::SetFreezeMode(ZIMBodyFreezeMode iMode) {
  _FreezeMode = iMode;
  if (_Operator) _Operator->SetFreezeMode(iMode);
}

ZIMBody* ZIMExtTopOperator::GetResult() {
  _IsResultRead = _Result != nullptr;
  return _Result;
}

void ZIMExtTopOperator::SetResult(ZIMBody* iResult) {
  // Setting the same body again must neither remove it nor clear its read flag.
  if (iResult == _Result) return;
  if (_Result && !_IsResultRead) _Factory->Remove(_Result, ZIMRemoveMode::kWithDependencies);
  _Result = iResult;
  _IsResultRead = false;
}

void ZIMExtTopOperator::WriteInput(ZIMQRXStream& ioStream) {
  ZIM_RETURN_IF_NULL(_Operator);
  // The qualified call bypasses virtual dispatch: the front's override calls back into this
  // method, so a plain call would recurse without end.
  _Operator->ZIMTopOperator::WriteInput(ioStream);
}

void ZIMExtTopOperator::Dump(ZIMQRXOutput& ioOut) {
  ioOut << "- Level : " << GetQRXLevel(GetSoftwareConfiguration()) << "\n";
}

void ZIMExtTopOperator::AddInputBody(ZIMBody* iBody) {
  ZIM_RETURN_IF_NULL(_Operator);
  _Operator->AddInputBody(iBody, static_cast<int>(ZIMQRXJournal::kInputBody));
}

void ZIMExtTopOperator::AddInputObject(ZIMGeometry* iObject) {
  ZIM_RETURN_IF_NULL(_Operator);
  _Operator->AddInputObject(iObject, static_cast<int>(ZIMQRXJournal::kInputObject));
}

ZIMTopOperatorFront::ZIMTopOperatorFront(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                         std::unique_ptr<ZIMExtTopOperator> iImplementation)
    : ZIMTopOperator(iFactory, iData), _Implementation(std::move(iImplementation)) {
  ZIM_ASSERT(_Implementation);
  _Implementation->_Operator = this;
  // Brings over a mode set while _Operator was still null; later changes are forwarded by the
  // implementation's SetFreezeMode.
  SetFreezeMode(_Implementation->_FreezeMode);
}

int ZIMTopOperatorFront::RunOperator() {
  const int status = _Implementation->RunOperator();
  // Reads the field, since GetResult would mark the body as read and so end its removal by the
  // implementation.
  ZIMBody* result = _Implementation->_Result;
  if (result && result->IsModifiable() && GetFreezeMode() == ZIMBodyFreezeMode::kFreezeOn) {
    result->Completed(true, GetOperatorId(), {GetSoftwareConfiguration()});
  }
  return status;
}

ZIMExtQRXReplay* ZIMTopOperatorFront::IsRecordable(short& oLevel, short& oVersion) {
  return _Implementation->IsRecordable(oLevel, oVersion);
}

void ZIMTopOperatorFront::RequireDefinitionOfInputAndOutputObjects() {
  _Implementation->RequireDefinitionOfInputAndOutputObjects();
}
