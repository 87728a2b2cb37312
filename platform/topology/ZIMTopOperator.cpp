/*
 * Holds what operators on bodies share: one result body, the inputs declared for a record, and the
 * writing and reading of that record. A result stays the operator's to remove until GetResult
 * hands it out; after that, replacing it or destroying the operator leaves it alone. WriteInput
 * and LoadInOutput are two halves of one format, so a field added, dropped or moved in one must
 * change in the other. A replay calls LoadInOutput first, builds an operator from what it gives,
 * then passes the lists and the output to DefineInputAndOutputObjects.
 */
#include "topology/ZIMTopOperator.h"

#include <memory>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMTopologicalOperator.h"

namespace {

/// What a replayed operator runs in.
struct ReplayContext {
  // Members are destroyed in reverse order, so the journal goes before the configuration it was
  // built with, and the factory goes last.
  ZIMGeoFactory factory;
  std::optional<ZIMSoftwareConfiguration> config;
  std::optional<ZIMQRXJournalList> journal;
};

void WriteObject(ZIMQRXStream& ioStream, const ZIMGeometry* iObject) {
  ioStream.WriteGeometryQ9("Object", iObject);
  // A null object still writes its flag, as false, because ReadObject reads both fields whatever
  // the first one gave.
  ioStream.WriteBoolean("Frozen", iObject && !iObject->IsModifiable());
}

template <class T>
void WriteObjects(ZIMQRXStream& ioStream, const char* iLabel, const ZIMList<T*>& iObjects) {
  ioStream.WriteLong(iLabel, iObjects.Size());
  for (const T* object : iObjects) WriteObject(ioStream, object);
}

/// An object of another class fails the stream.
template <class T>
T* ReadObject(ZIMQRXStream& ioStream, ZIMGeoFactory* iFactory) {
  ZIMGeometry* object = ioStream.ReadGeometryQ9("Object", iFactory);
  bool isFrozen = false;
  ioStream.ReadBoolean("Frozen", isFrozen);
  if (object && isFrozen) object->Freeze();
  // A null object does not fail the stream here: the output body may be null, and ReadObjects
  // makes its own check.
  if (object && !ZIMCast<T>(object)) ioStream.SetFailed();
  return ZIMCast<T>(object);
}

template <class T>
ZIMList<T*> ReadObjects(ZIMQRXStream& ioStream, const char* iLabel, ZIMGeoFactory* iFactory) {
  ZIMList<T*> objects;
  ZIMLONG32 count = 0;
  ioStream.ReadCount(iLabel, count);
  while (objects.Size() < count && !ioStream.HasFailed()) {
    objects.Append(ReadObject<T>(ioStream, iFactory));
    // Recording drops nulls, so a null inside a list means a bad record. The failure also ends the
    // loop, leaving a partial list that LoadInOutput discards.
    if (!objects.Last()) ioStream.SetFailed();
  }
  return objects;
}

}  // namespace

ZIMTopOperator::ZIMTopOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBodyFreezeMode iFreezeMode)
    : _Factory(iFactory),
      _Journal(iData.GetJournal()),
      _Config(iData.GetSoftwareConfiguration()),
      _FreezeMode(iFreezeMode) {}

ZIMTopOperator::~ZIMTopOperator() { SetResult(nullptr); }

// The result

void ZIMTopOperator::SetResult(ZIMBody* iResult) {
  // Setting the same body again must neither remove it nor forget that it was read.
  if (iResult == _ResultBody) return;
  // After SetResult(A) then SetResult(B), A is removed; with a GetResult between the two, A stays
  // in the factory.
  if (_ResultBody && !_IsResultBodyRead && _Factory) _Factory->Remove(_ResultBody, ZIMRemoveMode::kWithDependencies);
  _ResultBody = iResult;
  _IsResultBodyRead = false;
}

ZIMBody* ZIMTopOperator::GetResult() {
  _IsResultBodyRead = _ResultBody != nullptr;
  return _ResultBody;
}

ZIMBody* ZIMTopOperator::GetResult(ZIMQRXJournalList* ioJournal) {
  ZIMBody* result = GetResult();
  if (result && _Journal && ioJournal != _Journal) _Journal->Duplicate(ioJournal);
  return result;
}

void ZIMTopOperator::CleanNewerUnused(ZIMBody* iBody) { ZIMTopologicalOperator::CleanNewerUnused(iBody); }

// Recording

void ZIMTopOperator::AddInputBody(ZIMBody* iBody, int) {
  if (iBody) _RecordedBodies.Append(iBody);
}

void ZIMTopOperator::AddInputObject(ZIMGeometry* iObject, int) {
  if (iObject) _RecordedObjects.Append(iObject);
}

void ZIMTopOperator::DefineInputAndOutputObjects(const ZIMListPtrZIMGeometry& iObjects,
                                                 const ZIMListPtrZIMBody& iBodies, ZIMBody* iOutput) {
  _RecordedObjects = iObjects;
  _RecordedBodies = iBodies;
  // Nulls are dropped from the copies, which gives the same state as the AddInput methods, while
  // the caller's lists keep theirs.
  _RecordedObjects.RemoveNulls();
  _RecordedBodies.RemoveNulls();
  _RecordedOutput = iOutput;
}

void ZIMTopOperator::WriteInput(ZIMQRXStream& ioStream) {
  const ZIMStreamHeader header = ioStream.OpenWriteStreamHeader();
  ioStream.WriteBoolean("HasConfiguration", _Config != nullptr);
  // The 0 written without a configuration only fills the place; HasConfiguration tells it from a
  // real level 0.
  ioStream.WriteLong("Level", _Config ? _Config->GetLevel() : 0);
  // Only the presence of a journal is recorded, not its items, so a replay starts with a newly
  // built one.
  ioStream.WriteBoolean("HasJournal", _Journal != nullptr);
  ioStream.WriteBoolean("Freezes", _FreezeMode == ZIMBodyFreezeMode::kFreezeOn);
  WriteObjects(ioStream, "NbBodies", _RecordedBodies);
  WriteObjects(ioStream, "NbObjects", _RecordedObjects);
  WriteObject(ioStream, _RecordedOutput);
  ioStream.CloseWriteStreamHeader(header);
}

void ZIMTopOperator::LoadInOutput(ZIMQRXStream& ioStream, ZIMGeoFactory*& oFactory, ZIMTopData& oData,
                                  ZIMBodyFreezeMode& oFreezeMode, ZIMListPtrZIMGeometry& oObjects,
                                  ZIMListPtrZIMBody& oBodies, ZIMBody*& oOutput) {
  // Set before anything is read, so that the early return on a failed stream leaves the null that
  // tells the caller.
  oFactory = nullptr;
  const auto context = std::make_shared<ReplayContext>();
  // The stream shares ownership of the context, which keeps the raw pointers given out below valid
  // after this function returns.
  ioStream.KeepAlive(context);

  bool hasConfig = false, hasJournal = false, freezes = true;
  ZIMLONG32 level = 0;
  const ZIMStreamHeader header = ioStream.OpenReadStreamHeader();
  ioStream.ReadBoolean("HasConfiguration", hasConfig);
  ioStream.ReadLong("Level", level);
  ioStream.ReadBoolean("HasJournal", hasJournal);
  ioStream.ReadBoolean("Freezes", freezes);
  const ZIMListPtrZIMBody bodies = ReadObjects<ZIMBody>(ioStream, "NbBodies", &context->factory);
  const ZIMListPtrZIMGeometry objects = ReadObjects<ZIMGeometry>(ioStream, "NbObjects", &context->factory);
  ZIMBody* output = ReadObject<ZIMBody>(ioStream, &context->factory);
  ioStream.CloseReadStreamHeader(header);
  // Past this point nothing can fail the read, so the other outputs are either all filled or all
  // left as they were.
  if (ioStream.HasFailed()) return;

  ZIMSoftwareConfiguration* config = hasConfig ? &context->config.emplace(level) : nullptr;
  oFactory = &context->factory;
  oData = ZIMTopData(config, hasJournal ? &context->journal.emplace(config) : nullptr);
  oFreezeMode = freezes ? ZIMBodyFreezeMode::kFreezeOn : ZIMBodyFreezeMode::kFreezeOff;
  // Both lists are appended to, so whatever the caller already had in them stays in front.
  oBodies.Append(bodies);
  oObjects.Append(objects);
  oOutput = output;
}
