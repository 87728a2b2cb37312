#pragma once

#include <memory>
#include <optional>

#include "healing/cells/ZIMTopHealEdge.h"

class ZIMMultiTabDouble;

/// Where the healed curve of a non-manifold edge must end, on each of its faces.
class ZIMTopMHealGuidePoint final : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopMHealGuidePoint);

  explicit ZIMTopMHealGuidePoint(int iCapacity);

  /// Throws for a face that it has, and beyond its capacity.
  void AddFace(ZIMTopOpFace* iFace, const ZIMSurParam& iParam);
  void GetFaceParam(const ZIMTopOpFace* iFace, ZIMSurface*& oSurface, ZIMSurParam& oParam) const;

 private:
  int _Capacity;
  ZIMListPtrZIMTopOpFace _Faces;
  ZIMList<ZIMSurParam> _Params;
};

/// An edge of three faces or more, one in each shell. It is healed in the flexible mode only, and between planes.
class ZIMTopMHealEdge final : public ZIMTopHealEdge {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopMHealEdge);

  ZIMTopMHealEdge(ZIMEdge* iEdge, ZIMTopHealContainer* iContainer, ZIMTopHealCellType iType);
  ~ZIMTopMHealEdge() override;
  /// Null, which is reported, for anything else.
  static ZIMTopMHealEdge* Cast(ZIMTopOpObject* iObject);

  bool IsNonManifold() const override { return true; }
  bool IsFreeBorder() override { return false; }
  void SetStartVertex(ZIMTopOpVertex* iVertex) override;
  void SetEndVertex(ZIMTopOpVertex* iVertex) override;

  // Faces

  /// Ignored once it has faces.
  void SetMFaces(const ZIMListPtrZIMTopOpFace& iFaces, const ZIMListPtrZIMShell& iShells);
  bool HasFaces() override;
  int GetNbFaces() override;
  ZIMTopOpFace* GetFace(int iIndex) const override;
  short GetSideInFace(const ZIMTopOpFace* iFace) const override;
  int GetNbCommonFaces(ZIMTopOpEdge* iOther) override;
  ZIMTopOpFace* GetCommonFace(ZIMTopOpEdge* iOther) override;
  void SetSurface(ZIMTopOpFace* iFace, ZIMSurface* iSurface) override;
  ZIMPCurve* NextPCurve() override;
  ZIMPCurve* GetPCurve(const ZIMTopOpFace* iFace) const override;
  ZIMPCurve* GetPCurveByIndex(int iIndex, short* oOrientation = nullptr, ZIMCrvParam* oStart = nullptr,
                              ZIMCrvParam* oEnd = nullptr) const override;

  // Healing

  void ComputeGaps() override;
  /// Once for each end.
  void SetMGuidePoint(ZIMTopOpVertex* iVertex, std::unique_ptr<ZIMTopMHealGuidePoint> iGuide);
  void CheckLengthWithTP() override {}
  /// The two faces whose surfaces are intersected; nulls when the only two surfaces are tangent.
  void ChooseHealFaces(ZIMTopOpFace*& oFace1, ZIMTopOpFace*& oFace2);
  /// Between their normals at the guide of that end.
  double GetFaceAngleAtVertex(ZIMTopOpVertex* iVertex, ZIMTopOpFace* iFace1, ZIMTopOpFace* iFace2);
  bool ComputeHealedCurve() override;
  ZIMPCurve* GetHealedPCurve(const ZIMTopOpFace* iFace) const override;
  void ComputePOEC(ZIMTopOpVertex* iVertex) override;
  void SwitchToHealedPCurves() override;
  void Dump() override;

  // What only a two-sided edge can do. `IsLocallySmooth` throws; the others are reported and answer a neutral value.

  ZIMShell* GetShell() const override;
  void SetShell(ZIMShell* iShell) override;
  void LinkFaces() override;
  void SetFaces(ZIMTopOpFace* iFace1, ZIMTopOpFace* iFace2) override;
  ZIMTopOpFace* GetFace1() const override;
  ZIMTopOpFace* GetFace2() const override;
  void GetHealFaces(ZIMTopHealFace*& oFace1, ZIMTopHealFace*& oFace2) const override;
  ZIMSurface* GetSurf1() const override;
  ZIMSurface* GetSurf2() const override;
  bool GetCommonFaces(ZIMTopOpEdge* iOther, std::array<ZIMTopOpFace*, 2>& oFaces) override;
  ZIMPCurve* GetPCurveInFace(const ZIMTopOpFace* iFace, short* oOrientation = nullptr, ZIMCrvParam* oStart = nullptr,
                             ZIMCrvParam* oEnd = nullptr) const override;
  ZIMPCurve* GetPCurveAndLimits(int iIndex, short* oOrientation, ZIMCrvLimits* oLimits) const override;
  std::vector<ZIMMathPoint> GetVertexPoints(const ZIMTopOpVertex* iVertex) override;
  ZIMMathPoint GetVertexPoint(const ZIMTopOpVertex* iVertex) override;
  ZIMSurParam GetVertexPointOnFace(const ZIMTopOpVertex* iVertex, const ZIMTopOpFace* iFace) const override;
  bool IsLocallySmooth(const ZIMTopOpVertex* iVertex) override;
  double GetAngleAtVertex(const ZIMTopOpVertex* iVertex) override;
  bool IsSmooth() override;
  void SetGuidePoint(ZIMTopHealVertex* iVertex, std::unique_ptr<ZIMTopHealGuidePoint> iGuide) override;
  void CreateGuidePointFromPCurves(ZIMTopHealVertex* iVertex) override;
  bool GetStartGuideGap(double& oGap) const override;
  bool GetEndGuideGap(double& oGap) const override;
  ZIMMathPoint ProjectOnNormalPlane(const ZIMMathPoint& iPoint, ZIMTopHealVertex* iVertex) override;
  bool IsLengthChecked() const override;
  double GetLengthWithTP() const override;

 private:
  void CompleteFreeBorder() override;
  void RecoverStoredEndPoints() override;
  void HealSharp() override;
  void HealSmooth(bool iSmoothAtStart, bool iSmoothAtEnd) override;
  bool InvalidateHealSmooth() override;
  void AssignSameSurfacePCurves() override;
  void ComputePOECFreeBorder(ZIMTopOpVertex* iVertex) override;
  void CheckMissingCorners(ZIMTopOpVertex* iVertex, ZIMTopHealLoopCorner* iCorner1,
                           ZIMTopHealLoopCorner* iCorner2) override;

  void ComputeSketcherGaps() override;
  bool SkipHealSharp() override { return false; }
  bool HealFlexible() override;
  ZIMEdgeCurve* GetUpdatedHealedCurve() override;
  void ChooseSquarestFaces();
  void ComputeHealedPCurves(ZIMTopOpFace* iFace1, ZIMTopOpFace* iFace2);
  bool LayDownOnFace(ZIMTopOpFace* iFace);
  bool TryLayDownOnFace(ZIMTopOpFace* iFace);
  bool MergeLaidDownPCurves();

  // Each list is empty, or has one entry for each face.
  ZIMListPtrZIMTopOpFace _MFaces;
  ZIMListPtrZIMShell _MShells;
  ZIMList<ZIMSurface*> _MSurfaces;
  ZIMList<short> _MOrientations;
  ZIMList<ZIMPCurve*> _MPCurves;
  ZIMList<ZIMPCurve*> _MHealedPCurves;
  ZIMList<ZIMCrvLimits> _MPCurveLimits;  // Of the p-curves that were laid down.

  std::unique_ptr<ZIMTopMHealGuidePoint> _StartMGuide;
  std::unique_ptr<ZIMTopMHealGuidePoint> _EndMGuide;
  std::unique_ptr<ZIMMultiTabDouble> _StartAngles;
  std::unique_ptr<ZIMMultiTabDouble> _EndAngles;
  ZIMTopOpFace* _HealFace1 = nullptr;
  ZIMTopOpFace* _HealFace2 = nullptr;
  bool _InHealSharp = false;
  std::optional<ZIMCrvLimits> _HealedCurveLimits;
};

/// The object when it is a non-manifold vertex or edge; else null, which is reported.
ZIMTopOpObject* ZIMTopMHealObjectCast(ZIMTopOpObject* iObject);
