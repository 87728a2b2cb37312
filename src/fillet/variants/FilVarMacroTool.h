#pragma once

#include <array>

#include "fillet/variants/FilMacroTool.h"

class ZIMEdgeFilletRibbon;
class ZIMLaw;

/// The macro tool of the variable edge fillet. Its supports are 1 the skin (rolling 1), 2 the edge chain (guide 1), 3
/// the skin again (rolling 2) and, with an external spine, 4 the spine (guide 2); the chain's radius law is followed
/// edge by edge, so every section gets a new tool on the laws restricted to its edge.
///
/// The rolling and guide positions must be set before the first GetTool, GetPosRolling or GetPosGuide. Setting guide 2
/// also marks the external spine of the blend macro tool with its position. It refers to the law source and owns
/// nothing of it; the tools it makes are the base's to delete. Misuse throws kCodeBadSupportIndex.
class FilVarMacroTool : public FilMacroTool {
 public:
  ZIM_POOLED_ALLOCATION(FilVarMacroTool);

  /// The supports: the two faces at 1 and 3, the edge chain, guide 1, between them, and an external spine, guide 2,
  /// after them.
  static constexpr int kChainPosition = 2;
  static constexpr int kSpinePosition = 4;
  static constexpr int kNbSupports = 3;
  static constexpr int kNbSupportsWithSpine = 4;

  /// The fillet macro tool on the configuration, then the base's Set with the variable-fillet duplication flags and no
  /// guide positions yet. iNbSupports is kNbSupports, or kNbSupportsWithSpine with an external spine.
  FilVarMacroTool(ZIMSoftwareConfiguration* iConfig, int iNbSupports, ZIMEdgeFilletRibbon* iLawSource,
                  ZIMFilletRadiusType iRadiusType, ZIMBody* iCreationBody, const ZIMListPtrZIMBody* iSupportBodies,
                  const ZIMListPtrZIMDomain* iSupportDomains, const ZIMRawCollint* iOrientations,
                  ZIMBlendTopOp* iBlendTopOp);
  /// Forgets the law source.
  ~FilVarMacroTool() override;

  // ---- Positions, ranks 1 and 2

  void SetPosRolling(int iRank, int iPosition);
  /// Guide 1 lies at position 2; guide 2 needs four supports.
  void SetPosGuide(int iRank, int iPosition);
  int GetPosRolling(int iRank) const override;
  int GetPosGuide(int iRank) const override;
  /// 2, and 2 guides with an external spine, else 1.
  int GetNbRollingSupp() const override;
  int GetNbGuideSupp() const override;
  /// kSupportGuide at a guide position, else kSupportRolling.
  int GetSupportType(int iSupport) const override;
  /// One surface, between the two rolling supports.
  int GetNbSurface() const override;
  void GetSurfBrdr(int iSurface, int& oLeft, int& oRight) const override;

  // ---- The family

  /// A new tool on the edge under the section (the cell at guide position 1) and the radius laws restricted to it:
  /// FilCircleTool along an external spine, else FilVarTool. Null, reported, without creation body, law source or
  /// cell; a law that cannot be restricted, or a spine law without spine, throws kCodeBadSupportIndex.
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& iSupports) override;
  /// The law source, when set; else the base's.
  ZIMEdgeRibbon* GetSA() const override;
  /// The radius law over the law source's chain; null before it is computed or without law source.
  ZIMLaw* GetLaw() const;
  /// 2.
  int GetBlendType() const override;
  /// kSmoothTracks for a rank other than 0; for rank 0, kSharpTracks for a conic section, else kSmoothTracks in the
  /// smooth continuity mode and kSharpTracks without.
  int GetEdgeSharpness(int iRollingRank) const override;
  /// True.
  bool ShouldExtrapolShortRibbon() override;
  /// The parameters' continuity mode; 0 until set.
  void SetContinuityMode(int iMode) { _ContinuityMode = iMode; }
  int GetContinuityMode() const override { return _ContinuityMode; }
  /// 1.
  int GetG1CheckMode() const override;
  ZIMFilletRadiusType GetRadiusType() const override { return _RadiusType; }

 private:
  ZIMFilletRadiusType _RadiusType;
  int _ContinuityMode = 0;
  std::array<int, 2> _RollingPositions{};
  std::array<int, 2> _GuidePositions{};
  ZIMEdgeFilletRibbon* _LawSource;
};
