/*
 * Declares the operator that collects healing options, checks them and drives two healers. Setters
 * come first, then RunOperator, then the result queries. Restricted operations share one gate,
 * SecureUsage, which throws in secure mode and otherwise lets a fixed answer through. The input
 * members are also the source for recording, so a new option has to be added to the written record
 * and its reader as well.
 */
#pragma once

#include <memory>
#include <vector>

#include "healing/operators/ZIMPerfTimer.h"
#include "topops/ZIMBaseHealing.h"
#include "topops/ZIMExtTopOperator.h"

class ZIMTopHealOperator;

/// The implementation of `ZIMGenericHealing`, which documents the operations.
class ZIMGenHealOpeImp final : public ZIMExtTopOperator {
 public:
  ZIM_POOLED_ALLOCATION(ZIMGenHealOpeImp);

  // The gaps between the numbers carry no meaning for the code shown here: the stages are set one
  // after the other by name.
  enum class Stage {
    kNotRun = 0,
    kOptions = 1,
    kInputAnalysis = 10,
    kTopologicalHealing = 20,
    kResultAnalysis = 30,
    kGeometricHealing = 40,
    kDone = 80
  };

  ZIMGenHealOpeImp(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMShell* iShell);
  ~ZIMGenHealOpeImp() override;

  // Inputs and options

  void SetBaseHealing(std::unique_ptr<ZIMBaseHealing> iBaseHealing);
  void SetBodyToHeal(ZIMBody* iBody);
  void SetShellToHeal(ZIMShell* iShell);
  void SetFreezeOff();
  void SetGlobalHealing(short iMode);
  void SetEdgeGapTriggerValue(double iGap);
  void SetMaxG0Tolerance(double iLength);
  void SetMaxG1Tolerance(double iDegrees);
  void SetG1Tolerance(double iDegrees);
  void SetSharpnessTolerance(double iDegrees);
  void AddG1ScarEdge(ZIMEdge* iEdge);
  void KeepEdgeSharpness(ZIMEdge* iEdge);
  int SetFace(ZIMFace* iFace, bool iGeometryFree, bool iTypeFree);
  int SetFace(const ZIMListPtrZIMFace& iFaces, bool iGeometryFree, bool iTypeFree);
  int SetAdjustPCurve(short iMode);

  // Operations that are only refused

  void AddG0ScarEdge(ZIMEdge*) { SecureUsage(); }
  void AddG0ScarVertex(ZIMVertex*) { SecureUsage(); }
  void AddFrozenEdge(ZIMEdge*) { SecureUsage(); }
  // Outside secure mode the answer is -1, which is not a measured error.
  double G0MaxError() { return SecureUsage(-1.0); }
  double G1MaxError() { return SecureUsage(-1.0); }
  bool IsSatisfied() { return SecureUsage(false); }
  // The output argument is left untouched, so the caller must look at the return value first.
  int G0MaxError(ZIMEdge*, double&) { return SecureUsage(kUnavailable); }
  int G1MaxError(ZIMEdge*, double&) { return SecureUsage(kUnavailable); }
  int IsSatisfied(ZIMEdge*, bool&) { return SecureUsage(kUnavailable); }
  int SetFace(unsigned, bool, bool) { return SecureUsage(kUnavailable); }
  int SetCanonic(bool, bool) { return SecureUsage(kUnavailable); }
  int Add(ZIMVertex*, ZIMEdge*, short) { return SecureUsage(kUnavailable); }
  int SetVertex(ZIMVertex*, ZIMEdge*, short) { return SecureUsage(kUnavailable); }
  int GetSharpEdges(ZIMListPtrZIMEdge&) { return SecureUsage(kUnavailable); }

  // Run

  int RunOperator() override;
  /// After an error, the stage that failed.
  Stage GetStage() const { return _Stage; }
  // Answers kUnavailable and leaves oDeformation alone when there is no base healing.
  int GetMaxDeformationOnEdge(ZIMEdge* iEdge, double& oDeformation);

  // Recording

  static const char* GetDefaultOperatorId();
  const char* GetOperatorId() override { return GetDefaultOperatorId(); }
  ZIMExtQRXReplay* IsRecordable(short& oLevel, short& oVersion) override;
  void RequireDefinitionOfInputAndOutputObjects() override;
  void WriteInput(ZIMQRXStream& ioStream) override;
  void Dump(ZIMQRXOutput& ioOut) override;

 private:
  static constexpr int kUnavailable = -1;
  // Below zero, so that the replay, which applies only tolerances above zero, leaves the option
  // out.
  static constexpr double kNotGiven = -1;

  // One face with the freedoms asked for it. Repeated calls for the same face add further entries,
  // kept in call order.
  struct InputFace {
    ZIMFace* face;
    bool isGeometryFree;
    bool isTypeFree;
  };

  /// Raises, unless the restricted operations are allowed.
  void SecureUsage() const;
  // Lets a refused operation be written as one return statement: it throws in secure mode, or else
  // gives back iAnswer unchanged.
  template <class T>
  T SecureUsage(T iAnswer) const {
    SecureUsage();
    return iAnswer;
  }
  /// It lies on the shell, and has no role yet.
  bool IsNewEdgeOfShell(ZIMEdge* iEdge) const;

  void RunGenericHealing();
  void AnalyseInput();
  void TraceInput() const;
  void RunLocalG1Healing();
  void RunGlobalMode();
  void RunGlobalG0Healing();

  // Body and shell are plain pointers that the destructor does not delete; they have to stay alive
  // until the run is over.
  ZIMBody* _BodyToHeal;
  ZIMShell* _ShellToHeal;
  // An edge is in at most one of these two lists, which IsNewEdgeOfShell ensures on insertion.
  ZIMListPtrZIMEdge _InputG1ScarEdges;
  ZIMListPtrZIMEdge _InputKeepEdges;
  std::vector<InputFace> _InputFaces;

  bool _GlobalHealingG0 = false;
  bool _GlobalHealingG1 = false;
  bool _FreezeBody = true;
  bool _SecureMode = true;
  short _AdjustPCrv = -1;
  double _MaxG0Tol = kNotGiven;
  double _MaxG1Tol = kNotGiven;
  double _G1Tol = kNotGiven;
  double _SharpnessTol = kNotGiven;
  // The constructor replaces this zero with the resolution of the factory.
  double _EdgTriggerGap = 0;

  // Both healers are owned here. The first is handed in by the caller, the second is created by
  // the first run and used again by later ones.
  std::unique_ptr<ZIMBaseHealing> _BaseHealing;
  std::unique_ptr<ZIMTopHealOperator> _TopHealOperator;

  Stage _Stage = Stage::kNotRun;
  ZIMPerfTimer t_Total, t_Run, t_OptInit, t_InpAnal, t_TopHeal, t_TopAnal, t_GeoHeal;
};
