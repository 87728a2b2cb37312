#pragma once

#include "base/ZIMOrderedMap.h"
#include "healing/operators/ZIMPerfTimer.h"
#include "math/ZIMMathPoint.h"
#include "topops/ZIMExtTopOperator.h"

ZIM_DECLARE_LIST(ZIMSurface);
class ZIMSimplifyManager;

/// The implementation of `ZIMTopFlexibleBRep`, which documents the operations.
class ZIMTopFlexibleBRepImp final : public ZIMExtTopOperator {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopFlexibleBRepImp);

  enum class Stage { kNotRun = 0, kOptions = 1, kReplacement = 10, kHealing = 20, kNewTopology = 60, kDone = 80 };

  ZIMTopFlexibleBRepImp(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody);
  ~ZIMTopFlexibleBRepImp() override;

  // Inputs and options

  void ReplaceWith(ZIMSurface* iOld, ZIMSurface* iNew);
  void ReplaceWith(ZIMFace* iFace, ZIMSurface* iSurface);
  void SetTargetPoint(ZIMVertex* iVertex, const ZIMMathPoint& iTarget);
  void SetResCurve(ZIMEdge*, ZIMCurve*) { _BadInput = true; }
  void SetFreezeOff();
  void Set3DSketcherMode() { _3DSketcherMode = true; }
  void FreezeInputBody();

  // Run

  int RunOperator() override;
  /// After an error, the stage that failed.
  Stage GetStage() const { return _Stage; }

  // Recording

  static const char* GetDefaultOperatorId();
  const char* GetOperatorId() override { return GetDefaultOperatorId(); }
  ZIMExtQRXReplay* IsRecordable(short& oLevel, short& oVersion) override;
  void RequireDefinitionOfInputAndOutputObjects() override;
  void WriteInput(ZIMQRXStream& ioStream) override;
  void Dump(ZIMQRXOutput& ioOut) override;

 private:
  void RunFlexibleBRep();
  void OptionInitialization();
  void PreproHealing();
  void ReplaceSurfacesInBody();
  bool ReportMovedBorders(const ZIMSimplifyManager& iManager, ZIMQRXJournalList& ioJournal);
  void ReplaceSurfaceOfFace();
  void HealBody();
  void CompleteNewTopo();
  void CleanBody();
  void RemoveNewBody();

  ZIMBody* _Part = nullptr;
  ZIMListPtrZIMSurface _OldSurfs;
  ZIMListPtrZIMSurface _NewSurfs;
  ZIMListPtrZIMFace _OldFaces;
  ZIMListPtrZIMSurface _FacSurfs;
  /// The vertices with a target point, and those points.
  ZIMListPtrZIMVertex _LVtx;
  ZIMList<ZIMMathPoint> _LTPs;
  bool _FreezeBody = true;
  bool _3DSketcherMode = false;
  bool _BadInput = false;

  /// The body to heal: a copy on the new surfaces, or the input itself when faces were given.
  ZIMBody* _NewBody = nullptr;
  ZIMOrderedSet<ZIMVertex*> _ScarVertices;
  /// For each of `_LVtx`: where it was, and what stands for it in `_NewBody`.
  ZIMList<ZIMMathPoint> _InitPoints;
  ZIMListPtrZIMVertex _TPVertices;
  ZIMBody* _HealedBody = nullptr;

  Stage _Stage = Stage::kNotRun;
  bool _DebugMode = false;
  bool _ForFreeze = false;
  bool _TimersOn = false;
  ZIMPerfTimer p_Total, p_Run, p_OptInit, p_TrfoMgr, p_TopHeal, p_CptNTopo;
};
