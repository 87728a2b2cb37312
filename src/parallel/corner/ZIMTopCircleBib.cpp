#include "parallel/corner/ZIMTopCircleBib.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/process_services.h"
#include "base/version_levels.h"
#include "frame/ZIMWireTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "parallel/corner/ZIMCornerInit.h"
#include "parallel/corner/corner_errors.h"
#include "parallel/ribbon/close_wire.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topology/cleaning.h"
#include "topology/small_bodies.h"
#include "topops/ZIMDistanceMinBodyBody.h"
#include "topops/ZIMHybDisconnect.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopModify.h"
#include "topops/ZIMTopVertex.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

// Answers of CheckInput.
constexpr int kInputAccepted = 0;
constexpr int kNoSupport = 1;
constexpr int kNoCentre = 2;
constexpr int kCentreNotOnSupport = 4;
constexpr int kFirstLimitNotOnSupport = 5;
constexpr int kLastLimitNotOnSupport = 6;
constexpr int kFirstLimitNotAtRadius = 7;
constexpr int kLastLimitNotAtRadius = 8;

// Answers of Run.
constexpr int kRunDone = 0;
constexpr int kInputRefused = 1;
constexpr int kMissingCell = 999;

// Journal infos of the circle's ends.
constexpr int kStartVertexInfo = 1;
constexpr int kEndVertexInfo = 2;

constexpr const char* kToDoKey = "pbCircleBibToDo";
constexpr const char* kDoneKey = "CircleDone";
constexpr const char* kLevelLabel = "Corner_SearchingEndingPoints";

/// As GetPointVertex, for a body that must be a point.
ZIMVertex* RequiredPointVertex(const ZIMBody* iBody) {
  ZIMVertex* vertex = GetPointVertex(iBody);
  if (!vertex) ThrowCornerNull();
  return vertex;
}

/// Removes a body made from iKept unless it is iKept itself.
void RemoveUnless(ZIMGeoFactory* iFactory, ZIMBody* iBody, const ZIMBody* iKept) {
  if (iBody && iBody != iKept) iFactory->Remove(iBody, ZIMRemoveMode::kWithDependencies);
}

/// The result of laying iBody on iCarrier; null when it gives none.
ZIMBody* LayDown(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMBody* iCarrier) {
  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(iFactory, iData, iBody, iCarrier);
  ZIM_RETURN_IF_NULL(layDown, nullptr);
  layDown->Run();
  return layDown->GetResult();
}

/// The limit laid down on each of the bodies in turn, from iLimit, with each one that gives way removed unless it is
/// iLimit. A lay-down that fails leaves the limit where the last one left it.
ZIMBody* LayDownOnEach(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iLimit,
                       const ZIMListPtrZIMBody& iBodies) {
  ZIMBody* limit = iLimit;
  for (ZIMBody* body : iBodies) {
    try {
      if (ZIMBody* laid = LayDown(iFactory, iData, limit, body)) {
        if (laid != limit) RemoveUnless(iFactory, limit, iLimit);
        limit = laid;
      }
    } catch (const ZIMError&) {
      // The limit stays where the last lay-down left it.
    }
  }
  return limit;
}

/// Each face of the shell holding the vertex, in the shell's order, with the vertex's parameters on it; only the
/// first unless iAll.
void SearchOnFaces(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMListPtrZIMFace iFaces, ZIMVertex* iVertex,
                   bool iAll, std::vector<ZIMSurParam>& oParams, std::vector<ZIMFace*>& oFaces) {
  while (!iFaces.IsEmpty()) {
    ZIMSurParam param;
    int index = 0;
    ZIMSearchPointOnFaces(iFactory, iData, iFaces, iVertex, param, index);
    if (index < 1) break;
    oParams.push_back(param);
    oFaces.push_back(iFaces[index]);
    iFaces.RemovePosition(index);
    if (!iAll) break;
  }
}

/// The closed wire made of an open wire whose ends meet, in a new body; null when the wire is closed already or its
/// ends are apart.
ZIMBody* CloseIfNeeded(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody) {
  ZIMWire* wire = GetFirstWire(iBody);
  if (!wire || wire->IsClosed()) return nullptr;
  ZIMBody* closed = nullptr;
  if (ZIMParallelCloseWire(iFactory, iData, wire, closed) != ZIMCloseWireAnswer::kClosed) return nullptr;
  ZIM_RETURN_IF_NULL(closed, nullptr);
  return closed;
}

/// The rank in the cut wire of the vertex made for the cutter, else of the wire's vertex at the point; -1 for none.
int RankOfCutter(const ZIMHybDisconnect& iDisconnection, const ZIMWire* iWire, const ZIMVertex* iCutter,
                 const ZIMMathPoint& iPoint, double iTolerance) {
  if (const ZIMVertex* vertex = iDisconnection.GetCorrespondingCell(iCutter)) return iWire->GetVertexIndex(vertex);
  for (int rank = 0; rank <= iWire->GetNbCells(); ++rank)
    if (iWire->GetVertex(rank)->GetMathPoint().DistanceTo(iPoint) <= iTolerance) return rank;
  return -1;
}

/// A new body of one wire: the edges of the closed wire that follow its vertex of rank iFirst, up to its vertex of
/// rank iLast, in the wire's direction, round past its end when need be. The edges are shared.
ZIMBody* CreateArcBetween(ZIMGeoFactory* iFactory, const ZIMWire* iWire, int iFirst, int iLast) {
  const int nbEdges = iWire->GetNbCells();
  ZIMBody* arc = iFactory->CreateBody();
  ZIMWire* arcWire = arc->CreateWire();
  for (int position = iFirst + 1;; ++position) {
    if (position > nbEdges) position = 1;
    short orientation = 1;
    ZIMEdge* edge = iWire->GetEdge(position, &orientation);
    arcWire->AddCell(edge, orientation);
    if (position == iLast) break;
  }
  arc->AddDomain(arcWire);
  return arc;
}

/// The bodies that the cut of the circle into an arc makes on its way: the limits laid down on the circle, the cutter
/// made of them and the cut circle. They go once the arc is made, or the cut has failed.
struct CutBodies {
  ZIMGeoFactory* factory;
  ZIMBody* firstLimit;
  ZIMBody* lastLimit;
  ZIMBody* laidFirst = nullptr;
  ZIMBody* laidLast = nullptr;
  ZIMBody* cutter = nullptr;
  ZIMBody* cut = nullptr;

  /// Lays a vertex of the circle under each limit, and makes the cutter of the two; answers their vertices.
  std::array<ZIMVertex*, 2> MakeCutter(const ZIMTopData& iData, ZIMBody* iCircle) {
    laidFirst = LayDown(factory, iData, firstLimit, iCircle);
    laidLast = LayDown(factory, iData, lastLimit, iCircle);
    ZIMVertex* cutterFirst = GetPointVertex(laidFirst);
    ZIMVertex* cutterLast = GetPointVertex(laidLast);
    if (!cutterFirst || !cutterLast) ThrowCornerNull();
    cutter = factory->CreateBody();
    cutter->AddDomain(laidFirst->GetDomain(1));
    cutter->AddDomain(laidLast->GetDomain(1));
    return {cutterFirst, cutterLast};
  }
  void CleanUp() {
    RemoveUnless(factory, laidFirst, firstLimit);
    RemoveUnless(factory, laidLast, lastLimit);
    for (ZIMBody* body : {cutter, cut}) RemoveUnless(factory, body, nullptr);
  }
};

/// The ranks in the cut wire of the vertices that begin and end the arc.
struct ArcEnds {
  int first = 0;
  int last = 0;
};

/// The ranks of the two cutters' vertices in the cut wire, the arc running from the first to the last in the wire's
/// direction; none when one has no vertex there. Both at one rank throws that the corner is degenerate.
std::optional<ArcEnds> FindArcEnds(const ZIMHybDisconnect& iDisconnection, const ZIMWire* iWire,
                                   const std::array<ZIMVertex*, 2>& iCutters,
                                   const std::array<ZIMMathPoint, 2>& iPoints, double iTolerance) {
  const int nbEdges = iWire->GetNbCells();
  int firstRank = RankOfCutter(iDisconnection, iWire, iCutters[0], iPoints[0], iTolerance);
  int lastRank = RankOfCutter(iDisconnection, iWire, iCutters[1], iPoints[1], iTolerance);
  if (firstRank == lastRank) ThrowCornerDegenerated();
  if (firstRank == nbEdges) firstRank = 0;
  if (lastRank == 0) lastRank = nbEdges;
  if (firstRank < 0 || lastRank < 0) return std::nullopt;
  return ArcEnds{firstRank, lastRank};
}

}  // namespace

/// What one run shares among its steps.
struct ZIMTopCircleBib::RunState {
  ZIMGeoFactory* factory = nullptr;
  ZIMTopData data;
  double tolerance = 0;
  short level = 0;
  /// The first error of the trials, thrown when none succeeds.
  std::optional<ZIMError> heldError;
  /// Set to an answer of Run when a step ends the run early.
  std::optional<int> answer;
};

ZIMTopCircleBib::ZIMTopCircleBib(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCentre, ZIMBody* iSupport,
                                 double iRadius)
    : ZIMTopCircle(iFactory, iData), _Support(iSupport), _Centre(iCentre), _Radius(iRadius) {}

ZIMTopCircleBib::~ZIMTopCircleBib() {
  ZIMGeoFactory* factory = _Factory ? _Factory->GetWorkingFactory() : nullptr;
  if (!factory) {
    ZIMQRXnull();
    return;
  }
  if (!_IsResultGiven) RemoveUnless(factory, _Result, nullptr);
  RemoveLaidCentre(factory);
}

// ---- Limits and unsupported data ----------------------------------------------------------------------------------

void ZIMTopCircleBib::SetFirstLimit(ZIMBody* iLimit, const ZIMListPtrZIMBody* iBodies) {
  _FirstLimit = iLimit;
  _FirstLimitBodies.reset();
  if (iLimit && iBodies && !iBodies->IsEmpty()) _FirstLimitBodies = std::make_unique<ZIMListPtrZIMBody>(*iBodies);
}

void ZIMTopCircleBib::SetLastLimit(ZIMBody* iLimit, const ZIMListPtrZIMBody* iBodies) {
  _LastLimit = iLimit;
  _LastLimitBodies.reset();
  if (iLimit && iBodies && !iBodies->IsEmpty()) _LastLimitBodies = std::make_unique<ZIMListPtrZIMBody>(*iBodies);
}

void ZIMTopCircleBib::SetAngleOrigin(const ZIMMathPoint&) { ThrowCornerNull(); }
void ZIMTopCircleBib::GetAngleOrigin(ZIMMathPoint&) const { ThrowCornerNull(); }
void ZIMTopCircleBib::SetFirstAngle(double) { ThrowCornerNull(); }
double ZIMTopCircleBib::GetFirstAngle(int&) const { ThrowCornerNull(); }
void ZIMTopCircleBib::SetLastAngle(double) { ThrowCornerNull(); }
double ZIMTopCircleBib::GetLastAngle(int&) const { ThrowCornerNull(); }
void ZIMTopCircleBib::GetCircularData(ZIMMathPoint&, double&, ZIMMathDirection&, ZIMMathDirection&, double&,
                                      double&) const {
  ThrowCornerNull();
}

// ---- Result and journal -------------------------------------------------------------------------------------------

ZIMBody* ZIMTopCircleBib::GetResult() { return GetResult(nullptr); }

ZIMBody* ZIMTopCircleBib::GetResult(ZIMQRXJournalList* ioJournal) {
  _IsResultGiven = true;
  if (ioJournal && _Result) ioJournal->InsertJournal(_RunJournal);
  return _Result;
}

void ZIMTopCircleBib::ClearJournal() { _RunJournal.reset(); }

void ZIMTopCircleBib::RemoveLaidCentre(ZIMGeoFactory* iFactory) {
  RemoveUnless(iFactory, _LaidCentre, _Centre);
  _LaidCentre = nullptr;
}

// ---- Input check --------------------------------------------------------------------------------------------------

int ZIMTopCircleBib::LayCentreDown(ZIMGeoFactory* iFactory, const ZIMTopData& iData, int iLevel) {
  RemoveLaidCentre(iFactory);
  if (iLevel >= ZIMQRXVersionLevel_Linear_Simplification) {
    ZIMShell* shell = ZIMSupportShellOf(_Support);
    ZIMVertex* vertex = GetPointVertex(_Centre);
    if (shell && vertex) {
      const ZIMListPtrZIMFace faces = shell->GetFaces();
      ZIMSurParam param;
      int index = 0;
      ZIMSearchPointOnFaces(iFactory, iData, faces, vertex, param, index);
      ZIMSurface* surface = index >= 1 ? faces[index]->GetSurface() : nullptr;
      if (surface) {
        // The vertex at the centre's foot on the face is laid down too, so that it rests on the face.
        ZIMBody* foot = ZIMCreateVertex(iFactory, iData, iFactory->CreatePointOnSurface(surface, param));
        _LaidCentre = LayDown(iFactory, iData, foot, _Support);
        RemoveUnless(iFactory, foot, _LaidCentre);
      }
    }
  }
  if (!_LaidCentre) _LaidCentre = LayDown(iFactory, iData, _Centre, _Support);
  return _LaidCentre ? kInputAccepted : kCentreNotOnSupport;
}

bool ZIMTopCircleBib::CanLayDown(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iLimit) const {
  ZIMBody* laid = LayDown(iFactory, iData, iLimit, _Support);
  RemoveUnless(iFactory, laid, iLimit);
  return laid != nullptr;
}

int ZIMTopCircleBib::CheckInput() {
  ZIMGeoFactory* factory = _Factory ? _Factory->GetWorkingFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory, kInputAccepted);
  if (!_Support) return kNoSupport;
  if (!_Centre) return kNoCentre;
  const bool hasLimits = _FirstLimit || _LastLimit;

  const ZIMTopData data(GetSoftwareConfiguration());
  const short level = GetQRXLevel(GetSoftwareConfiguration(), kLevelLabel);
  int code = LayCentreDown(factory, data, level);
  if (code == kInputAccepted && hasLimits) {
    if (!_FirstLimit) ThrowCornerNull();
    if (!CanLayDown(factory, data, _FirstLimit)) code = kFirstLimitNotOnSupport;
    if (code == kInputAccepted && _LastLimit && !CanLayDown(factory, data, _LastLimit)) code = kLastLimitNotOnSupport;
  }
  if (code != kInputAccepted || !hasLimits) return code;

  const double tolerance = _Support->GetFactory()->GetResolution();
  const ZIMMathPoint centre = RequiredPointVertex(_Centre)->GetMathPoint();
  const auto isAtRadius = [&](const ZIMBody* iLimit) {
    return std::abs(_Radius - centre.DistanceTo(RequiredPointVertex(iLimit)->GetMathPoint())) <= tolerance;
  };
  if (!isAtRadius(_FirstLimit)) return kFirstLimitNotAtRadius;
  if (_LastLimit && !isAtRadius(_LastLimit)) return kLastLimitNotAtRadius;
  return kInputAccepted;
}

// ---- Run ----------------------------------------------------------------------------------------------------------

int ZIMTopCircleBib::Run() {
  ZIM_RETURN_IF_NULL(_Factory, kRunDone);
  ZIMVY_NQRX::Save(kToDoKey, _Centre, _Support, _FirstLimit, _LastLimit);
  RunState state;
  state.factory = _Factory->GetWorkingFactory();
  ZIM_RETURN_IF_NULL(state.factory, kRunDone);
  state.data = ZIMTopData(GetSoftwareConfiguration());
  state.tolerance = state.factory->GetResolution();

  // A new run drops what the last one made.
  if (!_IsResultGiven) RemoveUnless(state.factory, _Result, nullptr);
  _Result = nullptr;
  _IsResultGiven = false;
  _RunJournal.reset();

  if (CheckInput() > kInputAccepted) return kInputRefused;

  auto runJournal = std::make_shared<ZIMQRXJournalList>(GetSoftwareConfiguration());
  try {
    state.level = GetQRXLevel(GetSoftwareConfiguration(), kLevelLabel);
    RunTrials(state);
    if (!state.answer) FinishCircle(state);
  } catch (const ZIMError& error) {
    RemoveUnless(state.factory, std::exchange(_Result, nullptr), nullptr);
    RemoveLaidCentre(state.factory);
    error.Raise();
  }
  if (state.answer) {
    RemoveLaidCentre(state.factory);
    return *state.answer;
  }

  CutToArc(state);
  if (state.answer) return *state.answer;
  ZIM_RETURN_IF_NULL(_Result, kRunDone);
  // The only freeze of the result: its ends have taken their lying on the limit bodies.
  _Result->Freeze();

  state.data.SetJournal(runJournal.get());
  const int reported = ReportRun(state);
  if (reported != kRunDone) {
    RemoveLaidCentre(state.factory);
    return reported;
  }
  _RunJournal = std::move(runJournal);

  RemoveLaidCentre(state.factory);
  ZIMVY_NQRX::Save(kDoneKey, _Centre, _Support, _FirstLimit, _LastLimit ? _LastLimit : _FirstLimit, _Result);
  return kRunDone;
}

/// Where the circle must stop, and where it may start: the places of the limits on every face that holds them.
struct ZIMTopCircleBib::LimitPlaces {
  std::vector<ZIMSurParam> endingParams, startingParams;
  std::vector<ZIMFace*> endingFaces, startingFaces;
};

void ZIMTopCircleBib::RunTrials(RunState& ioState) {
  ZIMShell* shell = ZIMSupportShellOf(_Support);
  LimitPlaces places;
  if (!FindLimitPlaces(ioState, shell, places)) {
    ZIMQRXnull();
    ioState.answer = kMissingCell;
    return;
  }
  const int nbTrials = std::max<int>(static_cast<int>(places.startingParams.size()), 1);
  bool succeeded = false;
  for (int trial = 0; trial < nbTrials && !succeeded; ++trial) {
    const std::optional<bool> outcome = RunTrial(ioState, shell, places, trial);
    if (!outcome) return;
    succeeded = *outcome;
  }
  if (!succeeded && ioState.heldError) ioState.heldError->Raise();
}

bool ZIMTopCircleBib::FindLimitPlaces(RunState& ioState, ZIMShell* iShell, LimitPlaces& oPlaces) {
  // A limit without its point stops the run.
  const ZIMListPtrZIMFace faces = iShell ? iShell->GetFaces() : ZIMListPtrZIMFace();
  const auto searchLimit = [&](const ZIMBody* iLimit, bool iSearchAll, std::vector<ZIMSurParam>& oParams,
                               std::vector<ZIMFace*>& oFaces) {
    if (!iLimit || iLimit->GetNbDomains() == 0) return true;
    ZIMVertex* vertex = GetPointVertex(iLimit);
    if (!vertex) return false;
    SearchOnFaces(ioState.factory, ioState.data, faces, vertex, iSearchAll, oParams, oFaces);
    return true;
  };
  const bool searchAll = ioState.level >= ZIMQRXVersionLevel_Corner_SearchingEndingPoints;
  return searchLimit(_LastLimit, searchAll, oPlaces.endingParams, oPlaces.endingFaces) &&
         searchLimit(_FirstLimit, true, oPlaces.startingParams, oPlaces.startingFaces);
}

std::optional<bool> ZIMTopCircleBib::RunTrial(RunState& ioState, ZIMShell* iShell, const LimitPlaces& iPlaces,
                                              int iTrial) {
  ZIMGeoFactory* factory = ioState.factory;
  ZIMBody* result = _Factory->CreateBody();
  ZIMQRXJournalList privateJournal(GetSoftwareConfiguration());
  bool failed = false;
  try {
    if (!_LaidCentre) {
      ZIMQRXnull();
      ioState.answer = kRunDone;
      factory->Remove(result, ZIMRemoveMode::kWithDependencies);
      return std::nullopt;
    }
    const bool hasStart = !iPlaces.startingParams.empty();
    RunCornerRibbon(ioState, result, &privateJournal, iShell,
                    hasStart ? std::optional(iPlaces.startingParams[iTrial]) : std::nullopt,
                    hasStart ? iPlaces.startingFaces[iTrial] : nullptr, iPlaces.endingParams, iPlaces.endingFaces);
    ZIMVY_NQRX::Save(kToDoKey, result, _Centre, _Support, _FirstLimit, _LastLimit);
    failed = MissesLimits(ioState, result);
  } catch (const ZIMError& error) {
    ZIMVY_NQRX::Save(kToDoKey, result, _Centre, _Support, _FirstLimit, _LastLimit);
    if (!ioState.heldError) ioState.heldError = error;
    failed = true;
  }

  const bool succeeded = !failed && result->GetNbDomains() >= 1;
  if (succeeded) {
    _Result = result;
  } else {
    factory->Remove(result, ZIMRemoveMode::kWithDependencies);
  }
  // Whatever the outcome, the faces of the support shell that the trial touched are classified again.
  if (iShell) {
    ZIMTopologicalOperator(factory, ioState.data).RecalculateTouched(_Support, iShell);
    ZIMSubdBooleanCleaner(_Support);
  }
  return succeeded;
}

void ZIMTopCircleBib::FinishCircle(RunState& ioState) {
  ZIMGeoFactory* factory = ioState.factory;
  if (!_Result || _Result->GetNbDomains() != 1) ThrowCornerTooManySolutions();

  if (ZIMBody* closed = CloseIfNeeded(factory, ioState.data, _Result)) {
    factory->Remove(_Result, ZIMRemoveMode::kWithDependencies);
    _Result = closed;
  }

  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(factory, ioState.data, _Result, _Support);
  if (!layDown) {
    ZIMQRXnull();
    ioState.answer = kRunDone;
    return;
  }
  layDown->Run();
  ZIMBody* laid = layDown->GetResult();
  if (!laid) ThrowCornerNull();
  if (ZIMBody* closed = CloseIfNeeded(factory, ioState.data, laid)) {
    RemoveUnless(factory, laid, _Result);
    laid = closed;
  }
  if (laid != _Result) {
    factory->Remove(_Result, ZIMRemoveMode::kWithDependencies);
    _Result = laid;
  }

  if (_FirstLimitBodies) Reconverge(ioState, _FirstLimit, *_FirstLimitBodies);
  if (_LastLimitBodies) Reconverge(ioState, _LastLimit, *_LastLimitBodies);
}

void ZIMTopCircleBib::Reconverge(RunState& ioState, ZIMBody* iLimit, const ZIMListPtrZIMBody& iBodies) {
  ZIMGeoFactory* factory = ioState.factory;
  ZIMBody* const limit = ioState.level >= ZIMQRXVersionLevel_Corner_LyingSupportForReconvergence
                             ? LayDownOnEach(factory, ioState.data, iLimit, iBodies)
                             : iLimit;
  std::unique_ptr<ZIMTopModify> modify = ZIMCreateModify(_Result, ioState.data, ZIMTopModify::kVertexAtPoint);
  modify->SetVertex(limit);
  for (ZIMBody* body : iBodies) modify->AddCarrier(body);
  modify->Run();
  ZIMBody* modified = modify->GetResult();
  if (modified && modified != _Result) {
    factory->Remove(_Result, ZIMRemoveMode::kWithDependencies);
    _Result = modified;
  }
  RemoveUnless(factory, limit, iLimit);
}

void ZIMTopCircleBib::RunCornerRibbon(RunState& ioState, ZIMBody* ioResult, ZIMQRXJournalList* ioJournal,
                                      ZIMShell* iShell, const std::optional<ZIMSurParam>& iStart, ZIMFace* iStartFace,
                                      const std::vector<ZIMSurParam>& iEndings,
                                      const std::vector<ZIMFace*>& iEndingFaces) {
  auto* centreDomain = ZIMCast<ZIMVertexInVolume>(_LaidCentre->GetDomain(1));
  ZIMCornerInit init(ioJournal, ioResult, _LaidCentre, centreDomain, _Support, iShell, _Radius);
  if (iStart) init.SetStartingPoints({*iStart}, iStartFace);
  init.SetEndingPoints(iEndings, iEndingFaces);
  ZIMWireTopOp ribbons(GetSoftwareConfiguration(), ioState.factory, ioJournal, ioResult);
  ribbons.Append(&init);
  // The ribbon's run would complete the result frozen, and a frozen vertex takes no lying on the limit bodies: the
  // result is completed here as the run would, left modifiable, and the circle's run freezes it once it is finished.
  ribbons.Run(ZIMWireTopOp::kLeaveIncomplete);
  ZIMTopologicalOperator::CleanNewerUnused(ioResult);
  ioResult->Completed(false, "ZIMWireTopOp", ZIMTopData(GetSoftwareConfiguration(), ioJournal));
}

bool ZIMTopCircleBib::MissesLimits(RunState& ioState, ZIMBody* iResult) const {
  const auto misses = [&](ZIMBody* iLimit) {
    std::unique_ptr<ZIMDistanceMinBodyBody> distance =
        ZIMCreateDistanceMinTopo(ioState.factory, ioState.data, iResult, iLimit);
    return distance->GetDistance() > ioState.tolerance;
  };
  const bool hasDomain = iResult->GetNbDomains() > 0;
  if (ioState.level >= ZIMQRXVersionLevel_Corner_CheckOnStartVertex && _FirstLimit && hasDomain &&
      misses(_FirstLimit)) {
    return true;
  }
  return _LastLimit && misses(_LastLimit);
}

void ZIMTopCircleBib::CutToArc(RunState& ioState) {
  ZIMGeoFactory* factory = ioState.factory;
  ZIMWire* circle = GetFirstWire(_Result);
  if (!_FirstLimit || !_LastLimit || _Result->GetNbDomains() != 1 || !circle || !circle->IsClosed()) return;
  const ZIMVertex* firstVertex = GetPointVertex(_FirstLimit);
  const ZIMVertex* lastVertex = GetPointVertex(_LastLimit);
  if (!firstVertex || !lastVertex) return;
  const ZIMMathPoint firstPoint = firstVertex->GetMathPoint();
  const ZIMMathPoint lastPoint = lastVertex->GetMathPoint();
  if (firstPoint.DistanceTo(lastPoint) < ioState.tolerance) return;

  CutBodies bodies{factory, _FirstLimit, _LastLimit};
  try {
    const std::array<ZIMVertex*, 2> cutterVertices = bodies.MakeCutter(ioState.data, _Result);
    ZIMQRXJournalList cutJournal(GetSoftwareConfiguration());
    const ZIMTopData cutData(GetSoftwareConfiguration(), &cutJournal);
    std::unique_ptr<ZIMHybDisconnect> disconnect = ZIMCreateTopDisconnectWire(factory, cutData, _Result, bodies.cutter);
    if (!disconnect) ThrowCornerNull();
    disconnect->Run();
    bodies.cut = disconnect->GetResult();
    ZIMWire* wire = GetFirstWire(bodies.cut);
    if (!wire) ThrowCornerNull();

    const std::optional<ArcEnds> ends =
        FindArcEnds(*disconnect, wire, cutterVertices, {firstPoint, lastPoint}, ioState.tolerance);
    if (!ends) {
      ZIMQRXnull();
      bodies.CleanUp();
      ioState.answer = kRunDone;
      return;
    }
    ZIMBody* arc = CreateArcBetween(factory, wire, ends->first, ends->last);
    factory->Remove(_Result, ZIMRemoveMode::kWithDependencies);
    _Result = arc;
    bodies.CleanUp();
  } catch (const ZIMError& error) {
    bodies.CleanUp();
    RemoveUnless(factory, std::exchange(_Result, nullptr), nullptr);
    RemoveLaidCentre(factory);
    error.Raise();
  }
}

int ZIMTopCircleBib::ReportRun(RunState& ioState) {
  ZIMQRXJournalList* journal = ioState.data.GetJournal();
  journal->ReportCopy(_Support, _Result);
  for (ZIMEdge* edge : _Result->GetEdges()) {
    ZIM_RETURN_IF_NULL(edge, kMissingCell);
    ZIMListPtrZIMCell carriers;
    edge->GetCarriers(_Support, carriers);
    ZIMListPtrZIMGeometry sources;
    for (ZIMCell* carrier : carriers) sources.Append(carrier);
    journal->Report(ZIMQRXJournal::kCreation, sources, {edge});
  }
  ZIMWire* wire = GetFirstWire(_Result);
  if (_Result->GetNbDomains() == 0) ThrowCornerTooManySolutions();
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  if (wire) wire->GetExtremities(start, end);
  if (start) journal->Report(ZIMQRXJournal::kCreation, {}, {start}, ZIMQRXJournalInfo(kStartVertexInfo));
  if (end) journal->Report(ZIMQRXJournal::kCreation, {}, {end}, ZIMQRXJournalInfo(kEndVertexInfo));
  return kRunDone;
}

// ---- Creation -----------------------------------------------------------------------------------------------------

std::unique_ptr<ZIMTopCircle> ZIMCreateTopCircleNoOnWire(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                         ZIMBody* iCentre, ZIMBody* iSupport, double iRadius) {
  auto circle = std::make_unique<ZIMTopCircleBib>(iFactory, iData, iCentre, iSupport, iRadius);
  circle->NoLayDownReported(1);
  return circle;
}

namespace {

ZIMTopCircle* MakeCircle(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCentre, ZIMBody* iSupport,
                         double iRadius) {
  return new ZIMTopCircleBib(iFactory, iData, iCentre, iSupport, iRadius);
}

// The platform's ZIMCreateTopCircle finds the library's circle under this name.
[[maybe_unused]] const bool kIsCircleRegistered =
    (ZIMRegisterFunction<ZIMTopCircleMaker>(kTopCircleMakerLibrary, kTopCircleMakerName, &MakeCircle), true);

}  // namespace
