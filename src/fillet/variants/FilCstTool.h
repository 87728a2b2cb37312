#pragma once

#include <array>
#include <memory>

#include "fillet/blend/ZIMBlendTool.h"

class ChamferMacroTool;
class FilCstMacroTool;

/// The tool of the constant edge fillet, and of the chamfer: it owns the cross-section law of the family (a constant
/// ball, a constant chord, or a chamfer), made at construction and deleted with it, and makes the empty sections. The
/// macro tool makes it, owns it and clears it between ribbons.
///
/// The lists of bodies and domains are the blend tool's.
class FilCstTool : public ZIMBlendTool {
 public:
  ZIM_POOLED_ALLOCATION(FilCstTool);

  /// The fillet tool: a ZIMConstantFilletTool of that radius for the radius type kRadius, a ZIMChordalFilletTool of
  /// that chord for kChord, conic when the macro tool's section is. Another radius type leaves no law and throws
  /// kCodeBadArgument; a null macro tool is reported, and leaves no law.
  FilCstTool(double iRadius, FilCstMacroTool* iMacroTool, ZIMBody* iCreationBody,
             const ZIMListPtrZIMBody& iSupportBodies, const ZIMListPtrZIMDomain& iSupportDomains);
  /// The chamfer tool: a ZIMChamferTool on the two values and the macro tool's chamfer law type. Without values or
  /// macro tool: reported, no law.
  FilCstTool(const std::array<double, 2>* iValues, ChamferMacroTool* iMacroTool, ZIMBody* iCreationBody,
             const ZIMListPtrZIMBody& iSupportBodies, const ZIMListPtrZIMDomain& iSupportDomains);
  FilCstTool(const FilCstTool&) = delete;
  ~FilCstTool() override;

  /// 2 and 0, the rank itself; there is no guide: GetPosGuide throws kCodeBadArgument.
  int GetNbRollingSupp() const override;
  int GetNbGuideSupp() const override;
  int GetPosRolling(int iRank) const override;
  int GetPosGuide(int iRank) const override;

  /// A FilCstNuplet for the fillet, the caller's; the chamfer's sections are not built.
  ZIMTopRibNuplet* CreateNuplet() override;
  /// False only for a fillet of two face supports whose boxes, extended by the reach of the law (twice the radius, or
  /// the chord) and the resolution, do not meet. Another radius type throws kCodeBadArgument.
  bool DoBoxesIntersect(const ZIMListPtrZIMTopRibSupport& iSupports) override;
  /// The owned law; null when there is none.
  ZIMConnectTool* GetConnectTool() override;

 private:
  std::unique_ptr<ZIMConnectTool> _SectionLaw;
  bool _IsFillet = false;
};
