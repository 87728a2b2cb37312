#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMOrderedMap.h"
#include "healing/operators/ZIMPerfTimer.h"
#include "math/ZIMMathPoint.h"
#include "topops/ZIMExtTopOperator.h"

ZIM_DECLARE_LIST(ZIMSurface);
class ZIMSmartBodyDuplicator;
class ZIMTopHealContainer;
class ZIMTopHealContext;
class ZIMTopHealEdge;
struct ZIMEdgeGaps;

/// The switches of a healing run.
struct ZIMTopHealOptions {
  bool globalHealing = false;
  bool freezeBody = true;
  bool keepFPC = false;  ///< Free borders keep their foreign p-curves.
  bool healFreeBorders = true;
  bool healEdgesOnly = false;
  bool stepMode = false;  ///< The body comes from external data.
  bool sasMode = false;   ///< Sharp and smooth.
  bool genHealMode = false;
  bool sketcherMode = false;
  bool flexibleMode = false;
};

/// The implementation of `ZIMTopHealOperator`, which documents the public operations.
///
/// The run builds a model of the cells round the gaps. Its vertices find where they must go and give each edge its
/// ends; the edges find their curves; the corners of the faces place the vertices on those curves; and a copy of the
/// body is switched to the new geometry.
class ZIMTopHealOpeImp final : public ZIMExtTopOperator {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopHealOpeImp);

  enum class Stage {
    kNotRun = 0,
    kOptions = 1,
    kModel = 10,
    kGuides = 20,
    kHealedCurves = 30,
    kLoopCorners = 40,
    kPointsOnCurves = 50,
    kNewTopology = 60,
    kDebugWrite = 80
  };

  /// Without a factory or a body the operator has no model, and its operations only report to the null hook.
  ZIMTopHealOpeImp(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMShell* iShell);
  ~ZIMTopHealOpeImp() override;

  // Modes

  void SetGlobalHealing() { _Options.globalHealing = true; }
  void SetFreezeOff();
  void FreezeInputBody();
  void SetEdgeGapTriggerValue(double iGap) { SetTrigger(_EdgeGapTrigger, iGap); }
  void SetVertexGapTriggerValue(double iGap) { SetTrigger(_VertexGapTrigger, iGap); }
  void KeepForeignPCurvesOfBorderEdges();
  void SetNoHealForFreeBorders();
  void SetHealEdgesOnly();
  void SetSharpAndSmoothMode();
  void SetExternalDataMode();
  void SetGenHealMode();
  void SetFlexibleMode();
  void Set3DSketcherMode();

  // Cells

  void AddScarEdge(ZIMEdge* iEdge);
  void AddScarVertex(ZIMVertex* iVertex);
  void AddFrozenEdge(ZIMEdge* iEdge);
  void SetFlexibleSurfaces(const ZIMListPtrZIMSurface& iSurfaces);
  void SetNewSurfsOfFaces(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMSurface& iSurfaces);
  void SetTargetPoint(ZIMVertex* iVertex, const ZIMMathPoint& iTarget, const ZIMMathPoint& iInitial);
  void SetResCurve(ZIMEdge* iEdge, ZIMCurve* iCurve);

  // Run

  int RunOperator() override;
  /// After an error, the stage that failed.
  Stage GetStage() const { return _Stage; }

  // Results

  ZIMBody* GetResultBody();
  void GetRecomputedEdges(bool& oAvailable, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges,
                          ZIMRawColldouble* oResultGaps, ZIMRawColldouble* oInputGaps);
  void GetModifiedEdges(bool& oAvailable, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges);
  void GetResidualGapEdges(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges, ZIMRawColldouble* oGaps,
                           ZIMRawColldouble* oNormalGaps);
  int GetNbResidualGapEdges() { return GetResidual().edges.Size(); }
  void GetResidualNormalGapEdges(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMEdge* oInputEdges);
  int GetNbResidualNormalGapEdges() { return GetResidual().normalGapEdges.Size(); }
  int GetNbIntersectionsKO();

  int GetNbEdgeGaps() { return EvalResults().edges.count; }
  int GetNbVertexGaps() { return EvalResults().vertices.count; }
  double GetEdgeMaxGap() { return EvalResults().edges.max; }
  double GetVertexMaxGap() { return EvalResults().vertices.max; }
  double GetEdgeSumGaps() { return EvalResults().edges.sum; }
  double GetVertexSumGaps() { return EvalResults().vertices.sum; }
  bool CheckResult();

  // Recording

  static const char* GetDefaultOperatorId();
  const char* GetOperatorId() override { return GetDefaultOperatorId(); }
  ZIMExtQRXReplay* IsRecordable(short& oLevel, short& oVersion) override;
  void RequireDefinitionOfInputAndOutputObjects() override;
  void WriteInput(ZIMQRXStream& ioStream) override;
  void Dump(ZIMQRXOutput& ioOut) override;

 private:
  struct Target {
    ZIMMathPoint target;
    ZIMMathPoint initial;
  };
  /// Parallel lists, about the edges that got a new curve.
  struct RecomputedEdges {
    ZIMListPtrZIMEdge edges, inputEdges;
    ZIMRawColldouble resultGaps, inputGaps;
  };
  /// Parallel lists about the edges that are still open, and the first two again for those with a normal gap.
  struct ResidualEdges {
    ZIMListPtrZIMEdge edges, inputEdges;
    ZIMRawColldouble gaps, normalGaps;
    ZIMListPtrZIMEdge normalGapEdges, normalGapInputEdges;
  };
  /// The number and the sum of the gaps above the resolution, and the largest of all; -1 until evaluated.
  struct GapCounters {
    int count = -1;
    double sum = -1;
    double max = -1;

    void Count(const std::vector<double>& iGaps, double iResolution);
  };
  struct Evaluation {
    GapCounters edges, vertices;
    bool isDone = false;
  };

  // Options

  void ReadDebugSwitches();
  void SetTrigger(double& oTrigger, double iGap) const;
  bool IsNewEdgeOfShell(ZIMEdge* iEdge) const;
  void OptionInitialization();
  void DebugInit();
  double GetResolution() const;

  // The cells to heal

  void GenScarLists();
  void GenInternalLists();
  void SelectScarEdges();
  void SelectScarVertices();
  void GenGlobalLists();
  void GenGlobalLists_c();
  void GenGlobalLists_nmf();
  void SelectGappedCells();
  bool IsWorthHealing(ZIMTopHealEdge& ioEdge, bool& oIsSmooth);
  bool NoteIncurableEdge(ZIMTopHealEdge& ioEdge, bool iIsSmooth);
  void FreezeForFlattenedFaces();

  // The model

  void ModelInitialization();
  void GenScarHEdges();
  void GenFrozHEdges();
  void GenScarHVertices();
  void GenBordHVertices();
  void RemoveSharpObjectsFromLists();
  void GenFrozHVertices();
  void Propagate();
  void FreezeSharpObjects();
  void AddExternalInfos();
  void GenSmoothSectors();

  // The healing

  void RunHealingTopo();
  void ComputeGuides();
  void ComputeGuides_c();
  void ComputeGuides_nmf();
  void PropagateFreezing();
  void PropagFrozenComputation();
  void ComputeHealedCurves();
  void ComputeLoopCorners();
  void GenLoopCorners();
  void RunLoopCorners();
  void ComputeHealedPoecs();

  // The result body

  void ComputeNewTopo();
  void GenerateHealedMacroPoints();
  void TouchModifiedVertices();
  void TouchFacesWithGivenSurf();
  void SmartDuplicate(ZIMBody* ioNewBody);
  void UpdateModel(ZIMBody* iNewBody, ZIMSmartBodyDuplicator* iDuplicator);
  void SwitchToHealedGeometry();
  void UpdateJournal();
  void DbgWrt();

  // Analyses of the result

  void RequireResult() const;
  ZIMEdgeGaps AnalyseResultEdge(ZIMEdge* iEdge, bool iTrace) const;
  double GetResultCurveQuality(ZIMEdge* iEdge, double iPreset) const;
  double GetResultVertexGap(const ZIMVertex* iVertex) const;
  ZIMListPtrZIMVertex GetResultScarVertices() const;
  bool IsLeftOutAsSharp(ZIMTopHealEdge& ioEdge) const;
  RecomputedEdges ImpactedGapEdgesAnalysis();
  ResidualEdges ResidualGapEdgesAnalysis();
  const ResidualEdges& GetResidual();
  int GetNbInvalidations();
  const Evaluation& EvalResults();
  void EvalGlobalResults();
  void EvalLocalResults();
  void EvalEdgResults(const ZIMListPtrZIMEdge& iEdges);
  void EvalVtxResults(const ZIMListPtrZIMVertex& iVertices);
  bool CheckGlobalResult();
  bool CheckLocalResult();
  bool CheckSmoEdgResult(const ZIMListPtrZIMEdge& iEdges) const;
  bool CheckShaEdgResult(const ZIMListPtrZIMEdge& iEdges) const;
  bool CheckVtxResult(const ZIMListPtrZIMVertex& iVertices) const;
  void DumpStats();
  void DumpStats2();

  ZIMBody* _Body = nullptr;
  ZIMShell* _Shell = nullptr;
  ZIMTopHealOptions _Options;
  double _EdgeGapTrigger = 0;
  double _VertexGapTrigger = 0;

  // What the caller named
  ZIMOrderedSet<ZIMEdge*> _ScarEdges;
  ZIMOrderedSet<ZIMEdge*> _FrozenEdges;
  ZIMOrderedSet<ZIMVertex*> _ScarVertices;
  ZIMListPtrZIMSurface _FlexibleSurfaces;
  ZIMListPtrZIMFace _FacesWithNewSurfaces;
  ZIMListPtrZIMSurface _NewSurfaces;
  ZIMOrderedMap<ZIMVertex*, Target> _Targets;
  ZIMOrderedMap<ZIMEdge*, ZIMCurve*> _ResCurves;

  // What the model is built from
  ZIMOrderedSet<ZIMEdge*> _UsefulScarEdges;
  ZIMOrderedSet<ZIMEdge*> _UsefulFrozenEdges;
  /// The first `_NbUsefulScarVertices` were named by the caller.
  ZIMOrderedSet<ZIMVertex*> _UsefulScarVertices;
  int _NbUsefulScarVertices = 0;
  /// Ends of scar edges that are not scars themselves.
  ZIMOrderedSet<ZIMVertex*> _ExtraEndVertices;
  ZIMListPtrZIMEdge _IncurableGapEdges;

  /// Both are there, or neither. The container reads the context, so it dies first.
  std::unique_ptr<ZIMTopHealContext> _Context;
  std::unique_ptr<ZIMTopHealContainer> _Container;

  std::optional<RecomputedEdges> _Recomputed;
  std::optional<ResidualEdges> _Residual;
  std::optional<int> _NbIntersectionsKO;
  std::optional<int> _NbInvalidations;
  Evaluation _Evaluation;
  bool _ResultChecked = false;

  Stage _Stage = Stage::kNotRun;
  bool _PerfoMode = true;
  /// It also runs the timers.
  bool _DbgMode = false;
  bool _ForFreeze = false;
  /// Empty unless the dumps go to a file.
  std::filesystem::path _DebugFilePath;
  ZIMPerfTimer p_Total, p_Run, p_OptInit, p_MdlInit, p_CptGuid, p_CptHCrv, p_CptHCor, p_CptHPoec, p_CptNTopo;
};
