#include "geometry/ZIMQRXOperator.h"

#include <memory>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "geometry/ZIMExtQRXReplay.h"
#include "geometry/ZIMQRXStream.h"

int ZIMQRXOperator::Run() { return RunOperator(); }

int ZIMQRXOperator::RunOperator() { throw ZIMFatalError("The operator overrides neither Run nor RunOperator."); }

const char* ZIMQRXOperator::GetOperatorId() { return ""; }

void ZIMQRXOperator::Dump(ZIMQRXOutput& ioOut) { ioOut << "Operator " << GetOperatorId() << std::endl; }

int ZIMQRXOperator::CheckInput() { return 0; }

bool ZIMQRXOperator::AdditionalCheckOutput(ZIMQRXOutput&) { return true; }

ZIMExtQRXReplay* ZIMQRXOperator::IsRecordable(short&, short&) { return nullptr; }

void ZIMQRXOperator::RequireDefinitionOfInputAndOutputObjects() {}

void ZIMQRXOperator::WriteInput(ZIMQRXStream&) {}

void ZIMQRXOperator::AppendWarning(const ZIMQRXDiagnosis& iWarning) {
  if (_WarningMode == kCollectWarnings) _Warnings.Append(iWarning);
}

bool ZIMRecordOperator(ZIMQRXOperator& ioOperator, ZIMQRXStream& ioStream) {
  ZIMRecordHeading heading;
  const std::unique_ptr<ZIMExtQRXReplay, ZIMReleaser> replay(ioOperator.IsRecordable(heading.level, heading.version));
  if (!replay) return false;
  heading.operatorId = ioOperator.GetOperatorId();
  heading.Write(ioStream);

  if (!std::exchange(ioOperator._HasDefinedObjects, true)) ioOperator.RequireDefinitionOfInputAndOutputObjects();
  const ZIMExtQRXReplay::Association association(*replay, ioStream);
  ioOperator.WriteInput(ioStream);
  return true;
}

void ZIMRecordHeading::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteString("OperatorId", operatorId);
  ioStream.WriteShort("Level", level);
  ioStream.WriteShort("Version", version);
}

bool ZIMRecordHeading::Read(ZIMQRXStream& ioStream) {
  return ioStream.ReadString("OperatorId", operatorId) && ioStream.ReadShort("Level", level) &&
         ioStream.ReadShort("Version", version);
}
