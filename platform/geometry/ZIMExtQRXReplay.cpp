/*
 * Rebuilds operators from stream records by looking up a registered loader by name and running it
 * while the stream points back to this factory.
 */
#include "geometry/ZIMExtQRXReplay.h"

#include "base/process_services.h"
#include "geometry/ZIMQRXOperator.h"
#include "geometry/ZIMQRXStream.h"

// Saves the earlier factory before replacing it, so nested associations unwind in reverse order.
ZIMExtQRXReplay::Association::Association(ZIMExtQRXReplay& iReplay, ZIMQRXStream& ioStream)
    : _Stream(ioStream), _Previous(ioStream.GetAssociatedQRXReplay()) {
  _Stream.SetAssociatedQRXReplay(&iReplay);
}

ZIMExtQRXReplay::Association::~Association() { _Stream.SetAssociatedQRXReplay(_Previous); }

const ZIMMetaClass* ZIMExtQRXReplay::MetaObject() {
  return fct_RetrieveMetaObject("ZIMExtQRXReplay", ZIMTypeOfClass::kImplementation, ZIMBaseUnknown::MetaObject());
}

long ZIMExtQRXReplay::GetAvailableOperators(ZIMListValZIMString&) { return 0; }

void ZIMExtQRXReplay::GetSharedlibOfOperator(const char*, std::string& oLibrary) { oLibrary.clear(); }

std::unique_ptr<ZIMQRXOperator> ZIMExtQRXReplay::MakeOperator(const char* iId, ZIMQRXStream& ioStream, short,
                                                              short iVersion) {
  ZIM_RETURN_IF_NULL(iId, nullptr);
  std::string library;
  GetSharedlibOfOperator(iId, library);
  ZIMOperatorLoader* const load = ZIMGetFunctionAddress<ZIMOperatorLoader>(library, std::string("ZIMLoad") + iId);
  if (!load) return nullptr;

  // Set before the call because the loader may ask for it through GetRecordVersion.
  _RecordVersion = iVersion;
  // Lives until the loader has returned or thrown, so the stream gets its earlier factory back
  // either way.
  const Association association(*this, ioStream);
  return std::unique_ptr<ZIMQRXOperator>(load(ioStream));
}
