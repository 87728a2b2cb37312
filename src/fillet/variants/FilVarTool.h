#pragma once

#include <memory>

#include "fillet/blend/ZIMBlendTool.h"

class FilVarMacroTool;
class ZIMCurve;
class ZIMLaw;

/// The tool of one section of a variable fillet without spine: it owns the section law of the edge under the section,
/// a ZIMVariableFilletTool of the radius, or a ZIMVariableChordalFilletTool of the chord, on the edge's curve, the
/// chain's law and the edge's mapping, and makes the empty sections. The macro tool makes a new one for every section
/// and owns it.
class FilVarTool : public ZIMBlendTool {
 public:
  ZIM_POOLED_ALLOCATION(FilVarTool);

  /// The law follows the macro tool's radius type, conic when its section is; another radius type leaves no law and
  /// throws kCodeBadArgument. A null macro tool is reported, and leaves no law.
  FilVarTool(ZIMCurve* iCurve, ZIMLaw* iLaw, ZIMLaw* iMapping, FilVarMacroTool* iMacroTool, ZIMBody* iCreationBody,
             const ZIMListPtrZIMBody& iSupportBodies, const ZIMListPtrZIMDomain& iSupportDomains);
  FilVarTool(const FilVarTool&) = delete;
  ~FilVarTool() override;

  /// A FilVarNuplet of the macro tool's supports; the caller's.
  ZIMTopRibNuplet* CreateNuplet() override;
  /// For a fillet of two face supports, whether their boxes meet when extended by twice the law's largest value; true
  /// for another number of faces. False for a blend type other than kConstantBlend and kVariableBlend, and, reported,
  /// without law.
  bool DoBoxesIntersect(const ZIMListPtrZIMTopRibSupport& iSupports) override;
  /// The owned law; null when there is none.
  ZIMConnectTool* GetConnectTool() override;

 private:
  std::unique_ptr<ZIMConnectTool> _SectionLaw;
};
