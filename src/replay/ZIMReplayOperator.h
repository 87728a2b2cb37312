#pragma once

#include <memory>

#include "geometry/ZIMQRXOperator.h"

/// Rebuilds, not yet run, the operator that `ZIMRecordOperator` wrote at the stream's cursor; null when the record is
/// refused. The operator works in a factory that the stream owns, so the stream must outlive it and its result.
/// An error that the operator raises for a recorded option passes through.
std::unique_ptr<ZIMQRXOperator> ZIMReplayOperator(ZIMQRXStream& ioStream);
