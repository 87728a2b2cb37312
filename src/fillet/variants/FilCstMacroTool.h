#pragma once

#include "fillet/variants/FilMacroTool.h"

/// The macro tool of the constant edge fillet, constant radius or constant chord: two rolling supports, the two faces
/// along the chain, and no guide; one blend surface between them. Its one tool, which every section of every ribbon
/// shares, is made on the first GetTool and cleared at each later one.
///
/// The tool is given the macro tool's lists of bodies and domains, as the blend tool takes them.
class FilCstMacroTool : public FilMacroTool {
 public:
  ZIM_POOLED_ALLOCATION(FilCstMacroTool);

  explicit FilCstMacroTool(ZIMSoftwareConfiguration* iConfig);
  ~FilCstMacroTool() override;

  /// Two supports and no duplication flags, then the radius (the chord for kChord) and its type.
  void Set(double iRadius, ZIMFilletRadiusType iRadiusType, ZIMBody* iCreationBody,
           const ZIMListPtrZIMBody* iSupportBodies, const ZIMListPtrZIMDomain* iSupportDomains,
           const ZIMRawCollint* iOrientations, ZIMBlendTopOp* iBlendTopOp);

  // ---- The roles of the supports

  /// 2 and 0.
  int GetNbRollingSupp() const override;
  int GetNbGuideSupp() const override;
  /// The rank itself.
  int GetPosRolling(int iRank) const override;
  /// There is no guide: throws kCodeBadSupportIndex.
  int GetPosGuide(int iRank) const override;
  /// One surface, between supports 1 and 2.
  int GetNbSurface() const override;
  void GetSurfBrdr(int iSurface, int& oLeft, int& oRight) const override;

  // ---- The family

  /// The one tool, made with the radius or cleared; the supports are not looked at. A null entry in the tool list is
  /// reported, and gives null.
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& iSupports) override;
  /// 1.
  int GetBlendType() const override;
  /// From level ChordalFillet_LogicalSharpness on: 1 for rank 0 of a chordal or conic fillet, 3 otherwise; below it 1
  /// for a conic section, 3 otherwise.
  int GetEdgeSharpness(int iRollingRank) const override;
  /// True.
  bool ShouldExtrapolShortRibbon() override;
  ZIMFilletRadiusType GetRadiusType() const override { return _RadiusType; }

 private:
  double _Radius = 0;
  ZIMFilletRadiusType _RadiusType = ZIMFilletRadiusType::kRadius;
};
