#pragma once

#include "fillet/variants/FilNuplet.h"

/// The section of a variable fillet: two rolling faces, the edge chain as guide 1 and, with an external spine, the
/// spine as guide 2, both curves. It adapts the blend section where guides matter: the guide curves are their own
/// tracks, the connect's limits on the guides are extended, an open chain does not weigh the guides in the solution
/// type, edge matching measures the distance along the chain, and a pointed end becomes a singular start or exit whose
/// contact on the chain lies at the chain's clean ends. The contacts that it builds are handed to the tool.
class FilVarNuplet : public FilNuplet {
 public:
  ZIM_POOLED_ALLOCATION(FilVarNuplet);

  /// 3 supports, or 4 with a spine.
  explicit FilVarNuplet(int iNbSupports);
  ~FilVarNuplet() override;

  /// The ribbon model's raw track, on every support.
  ZIMCell* CreateRawTrack(int iSupport) override;
  /// Over the whole section of an open chain, the rolling supports' type alone.
  int GetSolType(int iNbSupports = kAllSupports, const int* iSupports = nullptr) const override;
  /// Any solution on a guide of an open chain.
  bool IsSolOkOnSupport(int iSupport, int iType1, int iType2) const override;
  /// The model's matching; a match keeps the smaller first distance, and takes as second the distance between the
  /// middles of the guide track and of the edge when that is smaller beyond the tolerance.
  bool EdgeMatching(ZIMEdge* iEdge, double& ioDistance, double& ioSecondDistance) override;
  /// -1 from level Fillet_IsotopoSpecsOnSupports, 0 below it.
  int EdgeMatchingTopo(ZIMEdge* iEdge, int iSupport, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd, bool* ioCyclic,
                       bool iUnused) override;
  /// The blend section's connect, with the guides as its inputs after the two faces and their limits extended.
  std::unique_ptr<ZIMConnect> CreateOpConnect(int iDirection) override;
  /// Near the start contact's place on the chain, else the middle of the edge.
  void ComputeParamOnCommonCurve(int iDirection, ZIMEdge* iEdge, ZIMCrvParam& oParam) override;
  /// The tool's, with the guides' curves as their tracks, stopped by a singularity at an end where the piece is
  /// blocked. A guide that is not an edge throws kCodeImpossibleState.
  ZIMBlendGeoNuplet* CreateGeoNuplet(ZIMConnectPiece* iPiece) override;
  /// As for the constant fillet, with the radius law's values at the chain's ends in place of the radius.
  void AreTangents(const std::array<ZIMTopRibSupport*, 2>& iSupports, ZIMBody* iBody, ZIMShell* iShell,
                   ZIMListPtrZIMCell& iCells, ZIMListPtrZIMVertex& ioVertices, ZIMRawCollint& ioOrientations) override;

 protected:
  /// True from level VariableFillet_NewTwistDetection; below it, in the smooth continuity mode.
  bool CheckTwistIfSplitEdgePb() override;

 private:
  /// Each pointed vertex at that end that is an end of the chain becomes the tool's start contact (side -1) or an
  /// exit contact, marked singular.
  void CheckIfPointedBlend(int iEnd) override;
  /// Below level Fillet_R16SP2: the vertices where the rolling supports become tangent, from the faces' common cells,
  /// or where an edge support touches the face support within half a degree.
  void FindPointedVertices(int iEnd, ZIMListPtrZIMVertex& oVertices, ZIMRawCollint& oOrientations);
  /// The chain is open, or there is no chain.
  bool IsOnOpenChain() const;
  /// The connect's limits on each guide that is an edge: the edge's, extended.
  void SetGuideLimits(ZIMConnect& ioConnect);
};
