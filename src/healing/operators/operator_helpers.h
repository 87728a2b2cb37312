#pragma once

// What the three healing operators share.

#include <memory>
#include <string_view>

#include "base/ZIMList.h"
#include "base/ZIMQRXOutput.h"
#include "geometry/ZIMGeometry.h"
#include "ribbon/model/ribbon_types.h"

class ZIMBody;

/// Whether the debug facility is on and the switch has exactly that value.
bool IsDebugSwitch(const char* iName, std::string_view iValue);

struct ZIMBodyRemover {
  void operator()(ZIMBody* iBody) const;
};
/// Removes a body that an operator has made, with all that only it uses, unless it is released first.
using ZIMScopedBody = std::unique_ptr<ZIMBody, ZIMBodyRemover>;

/// Lines that frame the traces.
inline constexpr const char* kBannerLine =
    "===========================================================================================";
inline constexpr const char* kDashLine = "\n---------------------------------------------------------------";

/// 0 for null.
inline int TagOf(const ZIMGeometry* iObject) { return iObject ? iObject->GetTag() : 0; }

/// Writes one line: the label, then the tags.
void DumpTags(ZIMQRXOutput& ioOut, const char* iLabel, const ZIMListPtrZIMGeometry& iObjects);
