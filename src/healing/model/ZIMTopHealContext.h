#pragma once

#include <unordered_set>

#include "base/ZIMQRXVirtual.h"
#include "healing/model/healing_types.h"

/// The options of one healing run. Heal objects copy most of them when they are made.
class ZIMTopHealContext final : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopHealContext);

  /// Takes the debug level and the tolerances from the container.
  void Init(ZIMTopHealContainer* iContainer);

  /// Sharp edges are frozen instead of healed.
  void SetSmoothOnly(bool iIsOn) { _SmoothOnly = iIsOn; }
  bool GetSmoothOnly() const { return _SmoothOnly; }
  /// Some scar edge was frozen for being sharp.
  void SetFreezeDoneForInputRemoval(bool iIsOn) { _FreezeDoneForInputRemoval = iIsOn; }
  bool GetFreezeDoneForInputRemoval() const { return _FreezeDoneForInputRemoval; }
  void SetHealSpecifiedEdgesOnly(bool iIsOn) { _HealSpecifiedEdgesOnly = iIsOn; }
  bool GetHealSpecifiedEdgesOnly() const { return _HealSpecifiedEdgesOnly; }
  void SetHealFreeBorders(bool iIsOn) { _HealFreeBorders = iIsOn; }
  bool GetHealFreeBorders() const { return _HealFreeBorders; }
  /// A healed free border keeps its p-curves on faces of other shells.
  void SetKeepFPCforBorder(bool iIsOn) { _KeepFPCforBorder = iIsOn; }
  bool GetKeepFPCforBorder() const { return _KeepFPCforBorder; }
  /// A small gap that an edge curve has stored is trusted.
  void SetRecupGapStocke(bool iIsOn) { _RecupGapStocke = iIsOn; }
  bool GetRecupGapStocke() const { return _RecupGapStocke; }
  /// The data come from outside: input curves are not extended.
  void SetSTEPMode(bool iIsOn) { _STEPMode = iIsOn; }
  bool GetSTEPMode() const { return _STEPMode; }
  /// Sharp and smooth edges are both healed, whatever the level.
  void SetSASMode(bool iIsOn) { _SASMode = iIsOn; }
  bool GetSASMode() const { return _SASMode; }
  void SetFlexibleMode(bool iIsOn) { _FlexibleMode = iIsOn; }
  bool GetFlexibleMode() const { return _FlexibleMode; }
  void Set3DSketcherMode(bool iIsOn) { _3DSketcherMode = iIsOn; }
  bool Get3DSketcherMode() const { return _3DSketcherMode; }
  void SetDbgMode(bool iIsOn) { _DbgMode = iIsOn; }
  bool GetDbgMode() const { return _DbgMode; }

  bool GetSurfaceAnalyse() const { return _SurfaceAnalyse; }
  bool GetOffsetAnalyse() const { return _OffsetAnalyse; }
  bool GetIsoparAnalyse() const { return _IsoparAnalyse; }
  bool GetEdgeGapAnalyse() const { return _EdgeGapAnalyse; }
  double GetEdgeTolerance() const { return _EdgeTolerance; }
  double GetVertexTolerance() const { return _VertexTolerance; }

  void SetLevel(short iLevel) { _Level = iLevel; }
  /// 0, which is reported, until it is set.
  short GetLevel() const;

  /// Throws "TopOpIntInvalidInput" when there are some already.
  void SetFlexibleSurfaces(const ZIMList<ZIMSurface*>& iSurfaces);
  bool IsFlexibleSurface(const ZIMSurface* iSurface) const;

  void Dump() const;

 private:
  ZIMTopHealContainer* _Container = nullptr;
  bool _SmoothOnly = true;
  bool _FreezeDoneForInputRemoval = false;
  bool _HealSpecifiedEdgesOnly = false;
  bool _HealFreeBorders = false;
  bool _KeepFPCforBorder = false;
  bool _RecupGapStocke = false;
  bool _STEPMode = false;
  bool _SASMode = false;
  bool _FlexibleMode = false;
  bool _3DSketcherMode = false;
  bool _DbgMode = false;
  bool _SurfaceAnalyse = false;
  bool _OffsetAnalyse = false;
  bool _IsoparAnalyse = false;
  bool _EdgeGapAnalyse = false;
  double _EdgeTolerance = kUnsetEdgeGap;
  double _VertexTolerance = kUnsetEdgeGap;
  short _Level = 0;
  int _DumpLevel = 0;
  std::unordered_set<const ZIMSurface*> _FlexibleSurfaces;
};
