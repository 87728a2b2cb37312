#pragma once

#include "fillet/variants/FilNuplet.h"

/// The section of a constant fillet, radius or chord, on two rolling supports. It finds where the fillet becomes
/// pointed because its two faces become tangent, and makes each such place a singular start or exit contact of the
/// ribbon on its tool. The contacts that it builds are handed to the tool, which keeps them.
class FilCstNuplet : public FilNuplet {
 public:
  ZIM_POOLED_ALLOCATION(FilCstNuplet);

  /// Two supports.
  FilCstNuplet();
  ~FilCstNuplet() override;

  // ---- Pointed fillets

  /// True: the pointed vertices are looked for after each computation.
  bool IsPointedBlendDetectionAfterComputationActivated() override;
  /// Whether the section is pointed at exactly one vertex at that end, which oVertex receives. ioFlag tells whether the
  /// vertices were sought between two faces that share more than one cell.
  bool AnalyzeIfPointedBlend(int iEnd, ZIMVertex*& oVertex, bool& ioFlag) override;
  /// Appends the vertices where the two faces become tangent across the cells they share, each with its signed side
  /// (0 for a vertex met from two edges); without cells, the geometric pointed vertices when the tool has no edge
  /// ribbon and no exit. A missing support throws "TopOpIntRibbonInternalError"; without law nothing is appended.
  void AreTangents(const std::array<ZIMTopRibSupport*, 2>& iSupports, ZIMBody* iBody, ZIMShell* iShell,
                   ZIMListPtrZIMCell& iCells, ZIMListPtrZIMVertex& ioVertices, ZIMRawCollint& ioOrientations) override;

 protected:
  /// True.
  bool CheckTwistIfSplitEdgePb() override;

 private:
  /// Each pointed vertex at that end becomes, on the tool, the start contact (side -1, once) or an exit contact,
  /// marked singular; the tool records the pointed blend when the vertices were found between two faces.
  /// The vertices follow from the two support cells, the cells they share, the turns of the faces at the ends of those
  /// cells, the topology about each end that is not inside the chain, the chain's ends and the radius; the start is
  /// recorded besides only on a tool with no previous section. Even between the same two faces of a ribbon of constant
  /// radius the topology about the ends may move from one section to the next, as the splits of the tracks make cells,
  /// so the answer is worked out for each section.
  void CheckIfPointedBlend(int iEnd) override;
};
