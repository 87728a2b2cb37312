#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geometry/ZIMSurParam.h"
#include "topops/corner/ZIMTopCircle.h"

/// The circle of a radius around a centre point on a shell, traced across the faces of the shell by the ribbon of a
/// corner initialisation; or its arc from a first limit point to a last one, brought back at each limit onto the
/// bodies given with it.
///
/// The centre and the limits are bodies of one vertex, the support a body whose first domain is the shell; all stay
/// the caller's. The result belongs to the operator until GetResult, which hands it over; a result not handed over is
/// removed by the next run or by the destructor. The journal of a run is the operator's until ClearJournal or the
/// next run; GetResult inserts it into the caller's journal.
class ZIMTopCircleBib : public ZIMTopCircle {
 public:
  ZIMTopCircleBib(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCentre, ZIMBody* iSupport,
                  double iRadius);
  ~ZIMTopCircleBib() override;

  /// 0 when done, 1 when CheckInput refused the input, 999 when a limit's vertex or an edge of the result is missing.
  /// Errors are thrown: "TopOpIntCornerTooManySolutions" (48) when the ribbon does not give one wire,
  /// "TopOpInCornerDegenerated" (44) when the limits fall on one vertex of the circle.
  int Run() override;
  /// The circle or arc, frozen, which becomes the caller's; a given journal receives the operator's. Null when there is
  /// none.
  ZIMBody* GetResult() override;
  ZIMBody* GetResult(ZIMQRXJournalList* ioJournal) override;

  /// 0 accepted; 1 no support; 2 no centre; 4, 5, 6: the centre, the first or the last limit cannot be laid on the
  /// support; 7, 8: the first or the last limit is not at the radius from the centre.
  int CheckInput() override;

  void SetFirstLimit(ZIMBody* iLimit, const ZIMListPtrZIMBody* iBodies) override;
  ZIMBody* GetFirstLimit() const override { return _FirstLimit; }
  void SetLastLimit(ZIMBody* iLimit, const ZIMListPtrZIMBody* iBodies) override;
  ZIMBody* GetLastLimit() const override { return _LastLimit; }

  // Angles and circular data are not supported: each throws ZIMTopOpIntError 0 "TopOpInNull".
  void SetAngleOrigin(const ZIMMathPoint& iOrigin) override;
  void GetAngleOrigin(ZIMMathPoint& oOrigin) const override;
  void SetFirstAngle(double iAngle) override;
  double GetFirstAngle(int& oIsSet) const override;
  void SetLastAngle(double iAngle) override;
  double GetLastAngle(int& oIsSet) const override;
  void GetCircularData(ZIMMathPoint& oCentre, double& oRadius, ZIMMathDirection& oNormal, ZIMMathDirection& oOrigin,
                       double& oFirstAngle, double& oLastAngle) const override;

  void ClearJournal() override;
  /// Kept, and consulted by nothing.
  void NoLayDownReported(int iValue) { _NoLayDownReported = iValue; }

 private:
  struct RunState;

  /// Brings the centre onto the support into _LaidCentre; kCentreNotOnSupport when it cannot be, else kInputAccepted.
  int LayCentreDown(ZIMGeoFactory* iFactory, const ZIMTopData& iData, int iLevel);
  /// Whether the limit can be laid on the support; removes what the test made.
  bool CanLayDown(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iLimit) const;
  /// The ribbon trials, one per starting face, until one gives the circle; the result is left in _Result.
  void RunTrials(RunState& ioState);
  struct LimitPlaces;
  /// The places of the last limit, where the circle stops, and of the first, where it may start, on the shell's
  /// faces; false when a limit has no point.
  bool FindLimitPlaces(RunState& ioState, ZIMShell* iShell, LimitPlaces& oPlaces);
  /// One trial from the iTrial-th starting place; whether it gave the circle, which is then the result. Nothing, with
  /// the run done, without a laid centre.
  std::optional<bool> RunTrial(RunState& ioState, ZIMShell* iShell, const LimitPlaces& iPlaces, int iTrial);
  /// Runs the corner ribbon of one trial round the laid centre into the result, from the starting point on its face
  /// when there is one, to the ending points.
  void RunCornerRibbon(RunState& ioState, ZIMBody* ioResult, ZIMQRXJournalList* ioJournal, ZIMShell* iShell,
                       const std::optional<ZIMSurParam>& iStart, ZIMFace* iStartFace,
                       const std::vector<ZIMSurParam>& iEndings, const std::vector<ZIMFace*>& iEndingFaces);
  /// Whether the result stops short of a limit that it must reach: the last one, and from the level on the first one
  /// when the result has a domain.
  bool MissesLimits(RunState& ioState, ZIMBody* iResult) const;
  /// Closes, lays on the support and brings back onto the limit bodies the circle found.
  void FinishCircle(RunState& ioState);
  /// Brings the circle back onto the bodies given with a limit.
  void Reconverge(RunState& ioState, ZIMBody* iLimit, const ZIMListPtrZIMBody& iBodies);
  /// Keeps only the arc from the first limit to the last.
  void CutToArc(RunState& ioState);
  /// The items of the run's journal; 999 for a null edge, else 0.
  int ReportRun(RunState& ioState);
  /// Removes the laid centre unless it is the centre itself.
  void RemoveLaidCentre(ZIMGeoFactory* iFactory);

  ZIMBody* _Result = nullptr;
  /// The journal of the last run.
  std::shared_ptr<ZIMQRXJournalList> _RunJournal;
  ZIMBody* _Support = nullptr;
  ZIMBody* _Centre = nullptr;
  ZIMBody* _LaidCentre = nullptr;
  ZIMBody* _FirstLimit = nullptr;
  ZIMBody* _LastLimit = nullptr;
  double _Radius = 0;
  bool _IsResultGiven = false;
  int _NoLayDownReported = 0;
  std::unique_ptr<ZIMListPtrZIMBody> _FirstLimitBodies;
  std::unique_ptr<ZIMListPtrZIMBody> _LastLimitBodies;
};

/// A circle on a shell of the library, made as the corner operators want it; the caller owns it.
std::unique_ptr<ZIMTopCircle> ZIMCreateTopCircleNoOnWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                         ZIMBody* iCentre, ZIMBody* iSupport, double iRadius);
