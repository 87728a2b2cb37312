#pragma once

#include <memory>
#include <vector>

#include "geometry/ZIMSurParam.h"
#include "healing/model/ZIMTopOpVertex.h"

class ZIMHomotopy3Sur;
class ZIMPoint;
struct RotationStep;

/// A vertex to heal. It grows the model around itself, decides where it must go and tells its edges by guide points,
/// and in the end gathers their new end points into the macro point of its copy in the result.
class ZIMTopHealVertex : public ZIMTopOpVertex {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopHealVertex);

  ZIMTopHealVertex(ZIMVertex* iVertex, ZIMTopHealContainer* iContainer, ZIMTopHealCellType iType);
  ~ZIMTopHealVertex() override;
  /// Null, which is reported, for anything else.
  static ZIMTopHealVertex* Cast(ZIMTopOpObject* iObject);

  ZIMShell* GetShell() const override;
  bool IsShellGiven() const override;
  void SetShell(ZIMShell* iShell) override;
  bool HasFlexibleFace() const override;

  // Type and freezing

  ZIMTopHealCellType GetCellType() const { return _Type; }
  /// For the container, which keeps its lists in step.
  void SetCellType(ZIMTopHealCellType iType) { _Type = iType; }
  bool IsScar() const { return _Type == ZIMTopHealScar; }
  bool IsFree() const { return _Type == ZIMTopHealFree; }
  bool IsFrozen() const { return _Type == ZIMTopHealFrozen; }
  /// It was made as a border vertex, whatever it has become.
  bool IsBorder() const { return _IsBorder; }
  /// With all its edges.
  virtual void Freeze();
  /// One of its edges was frozen during the run.
  bool IsLinkedByIntermediateFrozenEdge() const;
  /// Freezes it in that case, unless it is free or smooth.
  void PropagFrozenComputation();
  /// Freezes it when its gap is longer than one of its frozen edges; true when it did.
  virtual bool FreezeForBigGapAndSmallEdge();

  // Neighbourhood

  /// A vertex that is neither scar nor border takes the type of a scar or free edge.
  void AddHEdge(ZIMTopHealEdge* iEdge);
  /// Complete a scar or border vertex with free objects; a border vertex with frozen ones.
  void Propagate();
  void PropagateBorder();
  /// Orders it, with neutral objects for what is missing.
  void OrderAsNeutral();
  /// Once. Cuts the rotation at each sharp edge and free border.
  void ComputeSmoothSectors() override;
  /// The corners that the edge makes with its neighbours.
  virtual void CreateHLoopCorners(ZIMTopHealEdge* iEdge);
  virtual void CreateBorderHLoopCorner(ZIMTopHealEdge* iEdge);
  /// As `NextEdge`, `GetNextEdge` and `GetPreviousEdge`.
  virtual ZIMTopHealEdge* NextHEdge(ZIMTopHealFace** oFace = nullptr, ZIMTopHealEdge** oNextEdge = nullptr);
  ZIMTopHealEdge* GetNextHEdge(const ZIMTopOpEdge* iEdge) const;
  ZIMTopHealEdge* GetPreviousHEdge(const ZIMTopOpEdge* iEdge) const;

  // Gap: the largest distance between its positions on the p-curves of its edges

  /// Over the edges known so far or, with iComplete, over all; iAsNeutral then makes the missing ones neutral.
  void ComputeGap(bool iComplete, bool iAsNeutral);
  bool HasGap() const;
  /// These throw before it is computed.
  double GetGap() const;
  bool IsGapAboveTolerance() const { return GetGap() > _Resolution; }
  void StoreGapInInfo();
  void RecoverStoredGap();

  // Target point

  /// The caller's target, and the position that it replaces; each is taken once.
  void SetExternalInfo1(const ZIMMathPoint& iTarget);
  void SetExternalInfo2(const ZIMMathPoint& iOrigin);
  bool HasExternalInfo1() const { return _InputTPGiven; }
  bool HasTargetPoint() const { return _TargetIsComputed || _InputTPGiven; }
  /// The computed one, else the caller's; throws without either.
  ZIMMathPoint GetTargetPoint() const;
  /// These throw when one is computed already, and the second also outside the flexible mode.
  void SetTargetPoint(const ZIMMathPoint& iPoint);
  void SetFlexibleTargetPoint(const ZIMMathPoint& iPoint);
  /// Overrides any other.
  void ImposeTargetPoint(const ZIMMathPoint& iPoint);
  bool IsTargetPointImposed() const { return _TargetIsImposed; }

  // Guides

  /// Gives the edges their guide points, or freezes. A smooth scar only finds its target point, and guides its edges
  /// later, in `ComputeSmoothSectorGuides`.
  virtual void ComputeGuides();
  void ComputeSmoothSectorGuides();
  /// The point common to three surfaces; false when there is none, or when it is too far for this vertex.
  bool RunHomotopy(ZIMSurface* iSurface1, ZIMSurface* iSurface2, ZIMSurface* iSurface3, const ZIMSurParam& iStart1,
                   const ZIMSurParam& iStart2, const ZIMSurParam& iStart3, ZIMSurParam& oParam1, ZIMSurParam& oParam2,
                   ZIMSurParam& oParam3);

  // Result, in calling order. A vertex none of whose edges got a new end point is left alone.

  void GenerateHealedMacroPoint();
  /// Marks the input cell for duplication.
  void TouchVertex();
  void UpdateFromDuplicator(ZIMSmartBodyDuplicator* iDuplicator);
  void SwitchToHealedMacroPoint();
  void SwitchToHealedPOECs();
  ZIMVertex* GetHVertex() const;

  void Dump() override;

 protected:
  void GetHEdges(const ZIMListPtrZIMEdge& iCells, ZIMListPtrZIMTopOpEdge& oEdges) override;
  void GetHFaces(const ZIMListPtrZIMFace& iCells, ZIMListPtrZIMTopOpFace& oFaces) override;
  /// `Complete`, giving that type to the objects that it makes.
  void CompleteAs(ZIMTopHealCellType iType);
  /// Throws unless new objects are to be free, frozen or neutral.
  void CheckTypeForObjCreation() const;
  /// Makes this vertex its end of the edge, and brings in the other end, as a non-manifold vertex when the edge is
  /// non-manifold. False when that fails; throws for a closed edge.
  bool LinkEnds(ZIMTopHealEdge& ioEdge);

  virtual void ComputeFreeGuides();
  void ComputeGuidesWithInputTP();
  virtual void SetEdgeGuidesFromFaceParams();
  void SetEdgeGuideFromFaceParams(ZIMTopHealEdge& ioEdge);
  ZIMSurParam GetFaceParam(ZIMTopOpFace* iFace) const;
  virtual void ComputeGuidesForSmoothCase();

  ZIMTopHealCellType _TypeForObjCreation = ZIMTopHealFree;
  bool _DbgMode = false;
  bool _InputTPGiven = false;
  /// One for each of `_Faces`.
  std::vector<ZIMSurParam> _FaceParams;

 private:
  void ComputeTargetPoint();
  void ComputeGuidesForSharpCase();
  void ComputeGuidesForSharpCase_2();
  void ComputeGuidesForSharpCase_3();
  void ComputeGuidesForSharpCaseFreeLinked_3();
  void ComputeGuidesForSharpCase_4();
  void ComputeGuidesForMixCase();
  void ComputeGuidesForMixCase_1sharp();
  void ComputeGuidesForMixCase_2sharps();
  void ComputeGuidesForMixCase_3sharps();
  ZIMSurParam GetStartOnFace(const RotationStep& iStep, const char* iCase);
  void FreezeBecause(const char* iReason);

  void AddSmoothSector(const ZIMListPtrZIMTopOpEdge& iEdges, const ZIMListPtrZIMTopOpFace& iFaces);
  std::vector<ZIMPoint*> RetrieveLyingOnOrCuttingPoints() const;
  bool HasMacroPointChanged() const;

  ZIMTopHealCellType _Type;
  bool _IsBorder;
  ZIMTopHealContext* _Context = nullptr;
  bool _FlexibleMode = false;
  double _Resolution;
  ZIMShell* _Shell = nullptr;

  ZIMMathPoint _InputTP;
  ZIMMathPoint _OrigMP;
  bool _OrigMPGiven = false;
  ZIMMathPoint _TargetPoint;
  bool _TargetIsComputed = false;
  bool _TargetIsImposed = false;

  double _Gap = kUnsetGap;
  bool _GapIsComputed = false;  // Over all its edges.
  int _NbEdgForGapCompute = 0;  // Of the last partial computation.

  std::unique_ptr<ZIMHomotopy3Sur> _Homotopy;
  ZIMVertex* _HVertex = nullptr;
  ZIMMacroPoint* _HMacroPoint = nullptr;
};
