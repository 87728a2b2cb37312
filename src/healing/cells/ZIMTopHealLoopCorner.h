#pragma once

#include <memory>

#include "geometry/ZIMCrvParam.h"
#include "healing/model/ZIMTopOpLoopCorner.h"

class ZIMDistanceMinCrvCrv;
class ZIMDistanceMinPtCrv;
class ZIMIntersectionPCrvPCrv;
class ZIMPointOnCurve;

/// Finds where the two edges of a corner meet again in their face. It works on their healed p-curves if they have some
/// when it is made, else on the input ones that the corner holds.
class ZIMTopHealLoopCorner final : public ZIMTopOpLoopCorner {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopHealLoopCorner);

  ZIMTopHealLoopCorner(ZIMTopHealContainer* iContainer, ZIMTopOpVertex* iVertex, ZIMTopOpEdge* iEdge1,
                       ZIMTopOpEdge* iEdge2, ZIMTopOpFace* iFace);
  ~ZIMTopHealLoopCorner() override;
  /// Null, which is reported, for anything else.
  static ZIMTopHealLoopCorner* Cast(ZIMTopOpObject* iObject);

  /// Once. A corner that no method solves throws only when its parameters are read.
  void Run();
  ZIMCrvParam GetParamOnPCurve(const ZIMPCurve* iPCurve) const;
  /// Has its edges that are not neutral make their end points.
  void UpdatePoecs();
  /// Between the tangents of its edges, from 0 at a cusp to pi.
  double GetCornerAngle();
  /// What remains between its two points; -1 while they are unknown.
  double GetGapCorner() const;
  /// Frees its operators and its debug points.
  void Clean();
  void Dump();

 private:
  void RunLight();
  void RunStandard();
  bool RunXPCrvPCrv();
  bool RunSpecialX();
  bool RunDistPtPCrv();
  bool RunDistPCrvPCrv();
  bool TryRunXPCrvPCrv();
  bool TryRunSpecialX();
  bool TryRunDistPtPCrv();
  bool TryRunDistPCrvPCrv();
  void RecoverFromRejectedX();
  bool FallBackOnDistance();
  bool FollowsNewerRule() const;
  bool IsTangentCorner();
  bool IsNearVertex();
  double MeasureGap() const;
  /// In the debug mode, the first points that a method finds on the two p-curves, made by its operator (iMake of a
  /// p-curve), are kept for display.
  bool WantsDebugPoints() const { return _DbgMode && !_Poc1 && !_Poc2; }
  template <class Make>
  void KeepDebugPoints(const Make& iMake);
  void KeepIntersectionPoints();

  double _Res;
  short _Level = 0;
  bool _DbgMode = false;
  ZIMPCurve* _PCrv1 = nullptr;
  ZIMPCurve* _PCrv2 = nullptr;
  ZIMEdgeCurve* _EdgCrv1 = nullptr;
  ZIMEdgeCurve* _EdgCrv2 = nullptr;
  bool _LightFor2EDges = false;
  bool _LightForHealedEdges = false;
  bool _CheckDist = true;
  double _CornerAngle = -1;

  ZIMCrvParam _Param1;
  ZIMCrvParam _Param2;
  bool _IsComputed = false;
  bool _IsRun = false;

  std::unique_ptr<ZIMIntersectionPCrvPCrv> _XOpe;
  std::unique_ptr<ZIMDistanceMinCrvCrv> _DistPCrvPCrvOpe;
  /// Set only while the projections of the vertex run: one that is still set tells of a projection that failed.
  std::unique_ptr<ZIMDistanceMinPtCrv> _DistPtPCrvOpe1;
  std::unique_ptr<ZIMDistanceMinPtCrv> _DistPtPCrvOpe2;
  double _distMin = -1;
  double _distMin1 = -1;
  double _distMin2 = -1;
  int _NbX = -1;
  ZIMPointOnCurve* _Poc1 = nullptr;  // In the debug mode only.
  ZIMPointOnCurve* _Poc2 = nullptr;
};
