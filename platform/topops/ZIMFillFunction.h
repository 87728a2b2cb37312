#pragma once

#include <memory>

class ZIMBody;
class ZIMGeoFactory;
class ZIMShell;
class ZIMTopData;
class ZIMTopFillingInput;
class ZIMTopFillingReport;
class ZIMTopFillingTool;

/// Fills a hole with new faces, which it puts in the shell. Answers 0 on success, and then gives a report.
using ZIMFillFunction = int (*)(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool*, ZIMBody*, ZIMShell*,
                                ZIMTopFillingInput*, std::unique_ptr<ZIMTopFillingReport>& oReport);
