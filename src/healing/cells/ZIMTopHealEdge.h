#pragma once

#include <memory>
#include <optional>

#include "healing/cells/ZIMTopHealGuidePoint.h"
#include "healing/model/ZIMTopOpEdge.h"
#include "topology/ZIMTopSharpness.h"

class ZIMCurve;
class ZIMIntersectionSurSurWithInits;
class ZIMTryConfusionCrvCrv;

/// An edge to heal. Its ends give it guide points; it computes a new curve between them, takes its end points from the
/// loop corners, and hands all that to its copy in the result. The geometry that it makes belongs to the factory.
class ZIMTopHealEdge : public ZIMTopOpEdge {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopHealEdge);

  ZIMTopHealEdge(ZIMEdge* iEdge, ZIMTopHealContainer* iContainer, ZIMTopHealCellType iType);
  ~ZIMTopHealEdge() override;
  /// Null, which is reported, for anything else.
  static ZIMTopHealEdge* Cast(ZIMTopOpObject* iObject);

  // Type and options

  ZIMTopHealCellType GetCellType() const { return _CellType; }
  /// For the container, which keeps its lists in step.
  void SetCellType(ZIMTopHealCellType iType) { _CellType = iType; }
  bool IsScar() const { return _CellType == ZIMTopHealScar; }
  bool IsFree() const { return _CellType == ZIMTopHealFree; }
  bool IsFrozen() const { return _CellType == ZIMTopHealFrozen; }
  bool IsNtrl() const { return _CellType == ZIMTopHealNtrl; }
  bool GetHealFreeBorders() const { return _HealFreeBorders; }
  /// The result curve that the caller gave.
  void SetExternalInfo(ZIMCurve* iCurve);

  // Shell and faces

  /// Used when the container has none.
  virtual void SetShell(ZIMShell* iShell);
  ZIMShell* GetShell() const override;
  void LinkFaces() override;
  int GetNbFaces() override;
  ZIMTopOpFace* GetFace(int iIndex) const override;
  virtual ZIMTopHealFace* GetHealFace(int iIndex) const;
  virtual void GetHealFaces(ZIMTopHealFace*& oFace1, ZIMTopHealFace*& oFace2) const;
  /// Replaces the list, and answers its size.
  int GetCommonHealFaces(ZIMTopHealEdge* iOther, ZIMList<ZIMTopHealFace*>& oFaces);
  virtual void SetSurface(ZIMTopOpFace* iFace, ZIMSurface* iSurface);

  // Gaps. They are computed once; reading one that is neither computed nor stored throws.

  virtual void ComputeGaps();
  bool IsGapComputed() const { return _GapComputed; }
  double GetGap();
  /// Known only when the gap is above the resolution.
  double GetTangentGap();
  bool IsGapAboveTolerance();
  bool HasSketcherGap() const;
  void ComputeResultGap();
  /// -1 for an edge that the healing did not try.
  double GetResultGap();
  /// Moves the gaps and the positions of the ends into a new information record.
  virtual void StoreInInfo();
  void RecoverStoredGaps();

  // Guide points

  /// Once for each end. Guides too close together for a sharp edge freeze both ends.
  virtual void SetGuidePoint(ZIMTopHealVertex* iVertex, std::unique_ptr<ZIMTopHealGuidePoint> iGuide);
  /// Keeps that end where it is.
  virtual void CreateGuidePointFromPCurves(ZIMTopHealVertex* iVertex);
  /// The distance between the two sides of a guide; false and 0 without one.
  virtual bool GetStartGuideGap(double& oGap) const;
  virtual bool GetEndGuideGap(double& oGap) const;
  /// That end, slid along its tangent to the level of the point.
  virtual ZIMMathPoint ProjectOnNormalPlane(const ZIMMathPoint& iPoint, ZIMTopHealVertex* iVertex);
  /// The mean of the nearest points of the input p-curves.
  ZIMMathPoint ProjectOnPCurves(const ZIMMathPoint& iPoint);
  /// When the targets of its ends would collapse the edge, moves them apart or else freezes the neighbourhood.
  virtual void CheckLengthWithTP();
  virtual bool IsLengthChecked() const;
  virtual double GetLengthWithTP() const;

  // Healing

  /// Whether it is healed. A geometric failure is counted and freezes the edge; in the flexible mode it throws.
  virtual bool ComputeHealedCurve();
  bool IsHealed() const { return _Healed; }
  bool IsHealedSharp() const { return _Healed && _HealedSharp; }
  int GetNbKO() const { return _NbKO; }
  /// 1 when it was left alone for want of a guide.
  int GetNbInvalidations() const { return _Invalidated ? 1 : 0; }
  ZIMEdgeCurve* GetHealedCurve() const { return _HealedCurve; }
  virtual ZIMPCurve* GetHealedPCurve(const ZIMTopOpFace* iFace) const;
  /// On the healed curve; they throw when unset.
  ZIMCrvParam GetStartParam() const;
  ZIMCrvParam GetEndParam() const;
  ZIMCrvParam GetParamAtVertex(const ZIMTopOpVertex* iVertex) const;
  bool HasParamAtVertex(const ZIMTopOpVertex* iVertex) const;

  // Ends

  /// Orders both ends, which `AddToEndVertices` then asks for the corners of this edge.
  void PrepareLoopCorners();
  void AddToEndVertices();
  /// Adds range to the input curve of an unhealed edge, so that it spans the gap of that end.
  void Extrapolate(ZIMTopHealVertex* iVertex);
  /// Makes the new point of that end from its loop corners.
  virtual void ComputePOEC(ZIMTopOpVertex* iVertex);
  /// The new point, or null. `ZIMTopOpEdge::GetPOEC` answers the input one.
  ZIMPointOnEdgeCurve* GetPOEC(const ZIMTopOpVertex* iVertex, short* oSide = nullptr) const;
  ZIMPointOnEdgeCurve* GetHealedStartPOEC() const { return _HealedStartPOEC; }
  ZIMPointOnEdgeCurve* GetHealedEndPOEC() const { return _HealedEndPOEC; }

  // Result

  void UpdateFromDuplicator(ZIMSmartBodyDuplicator* iDuplicator);
  ZIMEdge* GetHEdge() const;
  /// The result has a copy of the edge rather than the edge itself.
  bool IsModified() const;
  void SwitchToHealedCurve();
  virtual void SwitchToHealedPCurves();

  void Dump() override;

 protected:
  /// When free borders are healed, the second side becomes a copy of the first.
  void CompleteFreeBorder() override;
  double ComputeAngleWithGivenSurface(const ZIMTopOpVertex* iVertex) override;
  virtual void ComputeSketcherGaps();

  virtual void HealSharp();
  virtual bool SkipHealSharp();
  virtual void HealSmooth(bool iSmoothAtStart, bool iSmoothAtEnd);
  virtual bool InvalidateHealSmooth();
  virtual bool HealFlexible();
  virtual bool HealFlexibleFreeBorder();
  virtual ZIMEdgeCurve* GetUpdatedHealedCurve();
  virtual void AssignSameSurfacePCurves();
  virtual void ComputePOECFreeBorder(ZIMTopOpVertex* iVertex);
  virtual void CheckMissingCorners(ZIMTopOpVertex* iVertex, ZIMTopHealLoopCorner* iCorner1,
                                   ZIMTopHealLoopCorner* iCorner2);

  ZIMTopHealCellType _CellType;
  double _Resolution;
  double _Tolerance;
  double _EdgeTolerance = 0;
  bool _HealFreeBorders = false;
  bool _KeepFPCforBorder = false;
  bool _RecupGapStocke = false;
  bool _FlexibleMode = false;
  bool _3DSketcherMode = false;
  bool _DbgMode = false;
  ZIMShell* _Shell = nullptr;
  ZIMCurve* _ExternalInfo = nullptr;

  double _Gap = kUnsetEdgeGap;
  double _TgtGap = kUnsetEdgeGap;
  double _AbsTgtGap = kUnsetEdgeGap;
  double _EvalTgtGap = kUnsetEdgeGap;
  bool _GapComputed = false;
  bool _SketcherGap = false;
  double _ResultGap = kUnsetGap;
  bool _ResultGapComputed = false;
  bool _NoResultGap = false;

  std::unique_ptr<ZIMTopHealGuidePoint> _StartGuide;
  std::unique_ptr<ZIMTopHealGuidePoint> _EndGuide;
  double _LengthWithTP = kUnsetEdgeGap;
  bool _LengthChecked = false;

  std::unique_ptr<ZIMIntersectionSurSurWithInits> _Intersection;
  std::unique_ptr<ZIMTryConfusionCrvCrv> _Confusion;
  int _NbCurves = 0;
  int _NbKO = 0;
  bool _Invalidated = false;
  bool _Healed = false;
  bool _HealedSmooth = false;
  bool _HealedSharp = false;
  ZIMEdgeCurve* _HealedCurve = nullptr;
  int _HOriRel = 0;  // Of the healed curve on the input one; 0 until known.
  short _HOri = 1;   // Of the result edge on the healed curve.
  ZIMPCurve* _HealedPCurve1 = nullptr;
  ZIMPCurve* _HealedPCurve2 = nullptr;
  bool _SeamPCurvesSet = false;
  ZIMCrvParam _StartParam;
  ZIMCrvParam _EndParam;
  std::optional<ZIMTopSharpness> _Sharpness;

  bool _StartExtrapolated = false;
  bool _EndExtrapolated = false;
  ZIMPointOnEdgeCurve* _HealedStartPOEC = nullptr;
  ZIMPointOnEdgeCurve* _HealedEndPOEC = nullptr;
  ZIMEdge* _HEdge = nullptr;

 private:
  void ComputeTangentGaps(const ZIMPCurve* iPCurve1, const ZIMPCurve* iPCurve2);
  bool HasSidesAndGuides() const;
  bool IsOutsideGivenSurfaces();
  void CreateIntersection();
  void HoldDomainNearFaces();
  void HoldFlexibleSharpDomain();
  double ComputeGuideTolerance();
  std::optional<int> GuideByInputPCurves();
  bool RunIntersection(const char* iFailureReason);
  bool ReadSharpExits();
  void ReadSmoothExits(int iLowExit);
  bool JoinGuidesByLines();
  ZIMEdgeCurve* AddForeignPCurves(ZIMEdgeCurve& iIntersection);
  void CountFailure(const char* iReason);
  void ForgetHealedCurve();
  bool TellsSeamSidesApart() const;
  /// The healed curve's p-curve on the surface, for the face of rank iSide, kFirstFace or kSecondFace: on a seam, that
  /// of its side.
  ZIMPCurve* ChooseResultPCurve(const ZIMSurface* iSurface, int iSide) const;
};

/// The object when it is a heal object, manifold or not; else null, which is reported.
ZIMTopOpObject* ZIMTopHealObjectCast(ZIMTopOpObject* iObject);
