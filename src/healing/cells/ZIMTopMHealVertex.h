#pragma once

#include "healing/cells/ZIMTopHealVertex.h"

/// A vertex where several shells meet. Its edges and faces have no rotation order, and it can only stay where it is or
/// go to a target point that the caller gave.
class ZIMTopMHealVertex final : public ZIMTopHealVertex {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopMHealVertex);

  ZIMTopMHealVertex(ZIMVertex* iVertex, ZIMTopHealContainer* iContainer, ZIMTopHealCellType iType);
  /// Null, which is reported, for anything else.
  static ZIMTopMHealVertex* Cast(ZIMTopOpObject* iObject);

  bool IsNonManifold() const override { return true; }
  bool CheckIsOK() const override { return true; }
  void Complete() override;
  /// Completes it, and only marks it as ordered.
  void Order() override;
  /// Without outputs only.
  ZIMTopOpEdge* NextEdge(ZIMTopOpFace** oFace = nullptr, ZIMTopOpEdge** oNextEdge = nullptr) override;
  ZIMTopHealEdge* NextHEdge(ZIMTopHealFace** oFace = nullptr, ZIMTopHealEdge** oNextEdge = nullptr) override;
  void CreateHLoopCorners(ZIMTopHealEdge* iEdge) override;
  void ComputeGuides() override;
  void Dump() override;

  // These need a single fan, and throw.

  void ComputeSmoothSectors() override;
  bool IsMixed() override;
  void CountEdges(int& oNbSmooth, int& oNbSharp, int& oNbFree) override;
  std::vector<ZIMMathPoint> GetVertexPoints() override;

  // These are reported, and answer a neutral value.

  ZIMShell* GetShell() const override;
  void SetShell(ZIMShell* iShell) override;
  void GetSmoothSectors(ZIMListPtrZIMTopOpSmoothSector& oSectors) const override;
  ZIMTopOpEdge* GetPreviousEdge(const ZIMTopOpEdge* iEdge) const override;
  ZIMTopOpEdge* GetNextEdge(const ZIMTopOpEdge* iEdge) const override;
  ZIMTopOpFace* GetPreviousFace(const ZIMTopOpFace* iFace) const override;
  ZIMTopOpFace* GetNextFace(const ZIMTopOpFace* iFace) const override;
  ZIMTopOpEdge* GetAdjacentEdgeInFace(const ZIMTopOpEdge* iEdge, const ZIMTopOpFace* iFace) const override;
  void CreateBorderHLoopCorner(ZIMTopHealEdge* iEdge) override;
  bool FreezeForBigGapAndSmallEdge() override;
  void Freeze() override;

 private:
  void GetHEdges(const ZIMListPtrZIMEdge& iCells, ZIMListPtrZIMTopOpEdge& oEdges) override;
  void ComputeFreeGuides() override;
  void SetEdgeGuidesFromFaceParams() override;

  void ComputeGuidesForSmoothCase() override;
  void GetInitEdgeAndFaceOnBorder(ZIMEdge*& oEdge, ZIMFace*& oFace) override;
  ZIMFace* GetBorderFace(const ZIMEdge* iEdge) const override;
  ZIMEdge* GetFirstEdgeInLoop(ZIMEdge* iEdge1, ZIMEdge* iEdge2, const ZIMFace* iFace, bool& oBoth) const override;
  ZIMEdge* GetInitEdge() override;
  ZIMFace* GetInitFace(ZIMEdge* iEdge) const override;
};
