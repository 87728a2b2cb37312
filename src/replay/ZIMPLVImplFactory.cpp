/*
 * Registers, while the module's statics are initialised, the loaders of the library's operators
 * and a dictionary entry that makes its replay factory. The factory lists operator ids and names
 * the library under which the loaders are held; a loader then rebuilds its operator from a stream.
 * Code that knows the factory by name alone goes through ZIMPLVImplFactoryCreate, whose
 * CreateInstance hands over a new factory.
 */
#include "replay/ZIMPLVImplFactory.h"

#include "base/faults.h"
#include "base/process_services.h"
#include "healing/operators/healing_loaders.h"
#include "parallel/corner/ZIMTopCornerBiTgtRad.h"

namespace {

constexpr const char* kLibraryName = "ZIMPLVImpl";
constexpr const char* kFrameworkName = "VovodadezudOdizuduve";

/// The registry holds loaders under one signature, while each answers its own class.
template <auto Load>
void RegisterLoader(const char* iId) {
  // Load is a template argument, so the lambda captures nothing and converts to a plain function
  // pointer; its declared return type turns the loader's own class into the base.
  ZIMOperatorLoader* const loader = [](ZIMQRXStream& ioStream) -> ZIMQRXOperator* { return Load(ioStream); };
  // For the id "GenHeal" the registered name is "ZIMLoadGenHeal".
  ZIMRegisterFunction(kLibraryName, std::string("ZIMLoad") + iId, loader);
}

bool RegisterLibrary() {
  ZIMQRXDeclareLibraryLoading(ZIMQRXLibraryName::kLibraryPLVImpl);
  static const ZIMFillDictionary entry(ZIMPLVImplFactoryCreate::MetaObject(), ZIMICreateInstance::MetaObject(),
                                       CreateTIEZIMICreateInstanceZIMPLVImplFactoryCreate);
  RegisterLoader<ZIMLoadGenHeal>(kGenHealId);
  RegisterLoader<ZIMLoadTopHeal>(kTopHealId);
  RegisterLoader<ZIMLoadFlexibleBRep>(kFlexibleBRepId);
  RegisterLoader<ZIMLoadTopCornerBiTgtRad>(kTopCornerBiTgtRadId);
  return true;
}

// Its initialiser is what runs the registration; the value itself is not read, hence the
// attribute.
[[maybe_unused]] const bool kIsRegistered = RegisterLibrary();

}  // namespace

const ZIMLONG32 ZIMQRXLibrary = 1;

const ZIMMetaClass* ZIMPLVImplFactory::MetaObject() {
  static const ZIMMetaClass* const meta = fct_RetrieveMetaObject(
      "ZIMPLVImplFactory", ZIMTypeOfClass::kImplementation, ZIMExtQRXReplay::MetaObject(), "ZIMNull", kFrameworkName);
  return meta;
}

ZIMExtQRXReplay* ZIMPLVImplFactory::CreateForRecord(short& oLevel, short& oVersion, short iVersion) {
  oLevel = 1;
  oVersion = iVersion;
  return new ZIMPLVImplFactory;
}

long ZIMPLVImplFactory::GetAvailableOperators(ZIMListValZIMString& ioIds) {
  for (const char* id : {kTopParallelId, kTopCornerBiTgtRadId, kGenHealId, kTopHealId, kFlexibleBRepId}) {
    ioIds.Append(id);
  }
  return 0;
}

void ZIMPLVImplFactory::GetSharedlibOfOperator(const char*, std::string& oLibrary) { oLibrary = kLibraryName; }

const ZIMMetaClass* ZIMPLVImplFactoryCreate::MetaObject() {
  static const ZIMMetaClass* const meta =
      fct_RetrieveMetaObject("ZIMPLVImplFactoryCreate", ZIMTypeOfClass::kExtension, ZIMICreateInstance::MetaObject(),
                             ZIMPLVImplFactory::ClassName(), kFrameworkName);
  return meta;
}

ZIMBaseUnknown* ZIMPLVImplFactoryCreate::CreateItself() { return new ZIMPLVImplFactoryCreate; }

// The cast to the base comes before the conversion to void*, because CreateReplayFactory casts the
// void* back to exactly that base.
long ZIMPLVImplFactoryCreate::CreateInstance(void** oInstance) {
  ZIM_RETURN_IF_NULL(oInstance, 0);
  *oInstance = static_cast<ZIMExtQRXReplay*>(new ZIMPLVImplFactory);
  return 0;
}

ZIMBaseUnknown* CreateTIEZIMICreateInstanceZIMPLVImplFactoryCreate() { return ZIMPLVImplFactoryCreate::CreateItself(); }
