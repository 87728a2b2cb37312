/*
 * Reads a record's heading, obtains a replay factory through the dictionary and has it rebuild the
 * operator from the same stream, in that order, since the heading supplies the id, level and
 * version.
 */
#include "replay/ZIMReplayOperator.h"

#include "base/ZIMBaseUnknown.h"
#include "base/faults.h"
#include "geometry/ZIMExtQRXReplay.h"
#include "geometry/ZIMQRXStream.h"

namespace {

std::unique_ptr<ZIMExtQRXReplay, ZIMReleaser> CreateReplayFactory() {
  const std::unique_ptr<ZIMBaseUnknown, ZIMReleaser> maker(
      ZIMQueryDictionary("ZIMPLVImplFactory", ZIMICreateInstance::MetaObject()->IsA()));
  void* instance = nullptr;
  // A null maker, or one of another class, fails the cast and leaves the instance null, which
  // ZIMReplayOperator turns into a null result.
  if (auto* creator = dynamic_cast<ZIMICreateInstance*>(maker.get())) creator->CreateInstance(&instance);
  return std::unique_ptr<ZIMExtQRXReplay, ZIMReleaser>(static_cast<ZIMExtQRXReplay*>(instance));
}

}  // namespace

std::unique_ptr<ZIMQRXOperator> ZIMReplayOperator(ZIMQRXStream& ioStream) {
  ZIMRecordHeading heading;
  if (!heading.Read(ioStream)) return nullptr;
  const auto factory = CreateReplayFactory();
  ZIM_RETURN_IF_NULL(factory, nullptr);

  auto replayed = factory->MakeOperator(heading.operatorId.c_str(), ioStream, heading.level, heading.version);
  // A loader goes on with its presets after a failed read.
  if (ioStream.HasFailed()) return nullptr;
  return replayed;
}
