/*
 * Turns the results that a derived corner computation appends into corners that callers read one
 * at a time, each with a body and a journal. A run drops the old corners, lets the derived class
 * compute, then makes one corner for each result, so that corner index k goes with result k + 1.
 * Result bodies and corner bodies have separate owners: the base removes a result body only until
 * its relimited domain has been asked for, and a corner body only until GetResult has handed it
 * out. The reading methods share one current index, which the derived computation can set before
 * the corners exist.
 */
#include "topops/corner/ZIMTopCorner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "base/faults.h"
#include "base/process_services.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/small_bodies.h"

namespace {

/// Where a point comes nearest to a wire: the edge, its orientation in the wire and the parameter on its curve.
struct WireFoot {
  ZIMEdge* edge = nullptr;
  short orientation = 1;
  ZIMCrvParam param;
  double distance = std::numeric_limits<double>::infinity();
};

// Measures the point against the edges in wire order and replaces the foot only by a strictly
// nearer one, so on a tie, as at a vertex shared by two edges, the edge met first wins. There is
// no value when the wire is null or empty, or when no edge gives a distance.
std::optional<WireFoot> NearestOnWire(const ZIMWire* iWire, const ZIMMathPoint& iPoint) {
  std::optional<WireFoot> nearest;
  for (int position = 1; iWire && position <= iWire->GetNbCells(); ++position) {
    short orientation = 1;
    ZIMEdge* edge = iWire->GetEdge(position, &orientation);
    ZIMEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve) continue;
    ZIMDistanceMinPtCrv distance(iPoint, curve);
    // The curve may run on past the ends of the edge; without the limits the foot could fall on a
    // part that is not in the wire.
    distance.SetLimits(edge->GetLimits());
    distance.Run();
    if (!distance.HasResult()) continue;
    if (!nearest || distance.GetDistance() < nearest->distance)
      nearest = WireFoot{edge, orientation, distance.GetParam(), distance.GetDistance()};
  }
  return nearest;
}

/// The unit tangent of the wire, in its own direction, at its point nearest iPoint.
std::optional<ZIMMathVector> WireTangentNear(const ZIMWire* iWire, const ZIMMathPoint& iPoint) {
  const std::optional<WireFoot> foot = NearestOnWire(iWire, iPoint);
  ZIMMathVector tangent;
  if (!foot || !foot->edge->EvalTangent(foot->param, tangent)) return std::nullopt;
  // The tangent is evaluated on the edge, whatever its use in the wire, so an edge that the wire
  // runs through backwards needs its tangent turned round.
  return foot->orientation > 0 ? tangent : -tangent;
}

double DistanceToPoint(const ZIMVertex* iVertex, const ZIMMathPoint& iPoint) {
  return iVertex ? iVertex->GetMathPoint().DistanceTo(iPoint) : std::numeric_limits<double>::infinity();
}

}  // namespace

// Nothing is checked or computed here; a null input is left for RunCornerByType to answer.
ZIMTopCornerVy2::ZIMTopCornerVy2(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCurve1, ZIMBody* iCurve2,
                                 ZIMBody* iSupport, double iRadius, int iNbInputWires)
    : ZIMTopOperator(iFactory, iData),
      _Curve1(iCurve1),
      _Curve2(iCurve2),
      _Support(iSupport),
      _Radius(iRadius),
      _NbInputWires(iNbInputWires) {}

// Both calls remove bodies through the working factory, so the factory must outlive the operator.
ZIMTopCornerVy2::~ZIMTopCornerVy2() {
  DropCorners();
  ReleaseResults();
}

ZIMGeoFactory* ZIMTopCornerVy2::GetWorkingFactory() const { return _Factory ? _Factory->GetWorkingFactory() : nullptr; }

// ---- Run ------------------------------------------------------------------------------------------------------------

int ZIMTopCornerVy2::Run() {
  // Only corners and warnings are dropped here. The results of an earlier run are still in place
  // when RunCornerByType starts.
  DropCorners();
  DeleteWarning();
  const int status = RunCornerByType();
  // On an error the results appended so far stay, but no corner is made from them, so
  // GetNumberOfCorners answers 0.
  if (status != 0) return status;
  MakeCorners();
  return 0;
}

void ZIMTopCornerVy2::MakeCorners() {
  ZIMGeoFactory* factory = GetWorkingFactory();
  ZIM_RETURN_IF_NULL(factory);
  const int count = GetNumberOfResults();
  // Each result gets a corner, even when its body turns out null, which keeps corner index k
  // paired with result k + 1. With three results and no body for the second, there are still three
  // corners, and GetCorner answers null on the second.
  _Corners.assign(count, Corner{});
  for (int number = 1; number <= count; ++number) {
    // From here on, the result and any body that replaces it during the call are the derived class's.
    _Corners[number - 1].body = GetRelimitDomain(number);
    // ReleaseResultsFrom skips a result marked this way, so a body that the derived class now owns
    // is not removed a second time by the base.
    _Results[number - 1].isDerived = true;
  }

  // A side on either curve is enough to ask for the trim, but it is made only for a single corner;
  // with two or more, the modes change nothing here.
  const bool trims = _Trims[0] != kUntrimmed || _Trims[1] != kUntrimmed;
  if (trims && count == 1 && _Corners[0].body) {
    ZIMBody* trimmed = nullptr;
    SetTrim(_Corners[0].body, trimmed);
    // A null answer, which the default SetTrim gives, or the same body keeps the corner as it is.
    // Otherwise the relimited body was made for the base and no caller has seen it yet, so it is
    // removed before its pointer is overwritten.
    if (trimmed && trimmed != _Corners[0].body) {
      factory->Remove(_Corners[0].body, ZIMRemoveMode::kWithDependencies);
      _Corners[0].body = trimmed;
    }
  }

  // The journals are made after the trim because they report the edges of the body that callers
  // will see; made earlier, they would name edges of the body just removed.
  for (int index = 0; index < count; ++index) {
    if (!_Corners[index].body) continue;
    _Corners[index].journal = MakeCornerJournal(index, _Corners[index].body);
    if (_Journal && _Corners[index].journal) _Corners[index].journal->Duplicate(_Journal);
  }
}

std::shared_ptr<ZIMQRXJournalList> ZIMTopCornerVy2::MakeCornerJournal(int iCorner, ZIMBody* iBody) {
  auto journal = std::make_shared<ZIMQRXJournalList>(GetSoftwareConfiguration());
  // The derived class's items are copied, so the creations added below go into the corner's
  // journal and leave the one kept with the result unchanged.
  if (ZIMQRXJournalList* given = GetNumJournal(iCorner + 1)) given->Duplicate(journal.get());

  // The sources are the cells of the input bodies that the corner stands on.
  ZIMListPtrZIMBody inputs;
  GetSupportBodies(inputs);
  ZIMListPtrZIMCell cells;
  ZIMListPtrZIMCell buildingCells;
  GetSupportCells(iCorner + 1, cells);
  GetBuildingCells(iCorner + 1, buildingCells);
  cells.Append(buildingCells);
  ZIMListPtrZIMGeometry sources;
  for (ZIMCell* cell : cells) {
    // The derived class may list cells of other bodies, such as intermediate ones; a cell counts
    // as a source only when it lies in one of the support bodies.
    const bool isInput = std::any_of(inputs.begin(), inputs.end(),
                                     [cell](const ZIMBody* input) { return input && cell && cell->IsInBody(input); });
    if (isInput) sources.Append(cell);
  }
  // A cell listed both as support cell and as building cell would otherwise stand twice among the
  // sources of one edge.
  sources.RemoveDuplicates();

  // An edge that the derived class's items name already keeps what they say of it.
  for (ZIMEdge* edge : iBody->GetEdges()) {
    ZIMListPtrZIMQRXJournalItem items;
    journal->SearchReportsAbout(edge, items);
    if (items.IsEmpty()) journal->ReportCreation(sources, edge);
  }
  return journal;
}

// Bodies handed out by GetResult are left alone, as they belong to the caller. Pointers taken from
// GetCorner without a GetResult, and those from GetCurReport, must not be used after this.
void ZIMTopCornerVy2::DropCorners() {
  ZIMGeoFactory* factory = GetWorkingFactory();
  for (Corner& corner : _Corners)
    if (corner.body && !corner.isRead && factory) factory->Remove(corner.body, ZIMRemoveMode::kWithDependencies);
  _Corners.clear();
  _CurrentCorner = -1;
}

// ---- Default overrides ----------------------------------------------------------------------------------------------

void ZIMTopCornerVy2::GetSupportCells(int, ZIMListPtrZIMCell& oCells) { oCells.RemoveAll(); }

// When both cell lists stay empty, as in the base, MakeCornerJournal still reports the creation of
// an edge that no item names, but with no source.
void ZIMTopCornerVy2::GetBuildingCells(int, ZIMListPtrZIMCell& oCells) { oCells.RemoveAll(); }

void ZIMTopCornerVy2::GetSupportBodies(ZIMListPtrZIMBody& oBodies) {
  // Either curve may be null; MakeCornerJournal skips null bodies when it looks for the owner of a
  // cell.
  oBodies.RemoveAll();
  oBodies.Append(_Curve1);
  oBodies.Append(_Curve2);
}

void ZIMTopCornerVy2::SetTrim(ZIMBody*, ZIMBody*& oResult) { oResult = nullptr; }

// ---- Options --------------------------------------------------------------------------------------------------------

void ZIMTopCornerVy2::SetCurvatureOrientation(int iValue, int iCurve) {
  // The macro takes a false condition as null, so an iCurve of 0 or 3 leaves here, before iCurve -
  // 1 can index outside the array of two.
  ZIM_RETURN_IF_NULL(iCurve == 1 || iCurve == 2);
  _CurvatureOrientations[iCurve - 1] = iValue;
}

int ZIMTopCornerVy2::GetCurvatureOrientation(int iCurve) const {
  ZIM_RETURN_IF_NULL(iCurve == 1 || iCurve == 2, 0);
  return _CurvatureOrientations[iCurve - 1];
}

void ZIMTopCornerVy2::SetTangentOrientation(int iValue, int iCurve) {
  ZIM_RETURN_IF_NULL(iCurve == 1 || iCurve == 2);
  _TangentOrientations[iCurve - 1] = iValue;
}

int ZIMTopCornerVy2::GetTangentOrientation(int iCurve) const {
  ZIM_RETURN_IF_NULL(iCurve == 1 || iCurve == 2, 0);
  return _TangentOrientations[iCurve - 1];
}

void ZIMTopCornerVy2::SetOffsetOrientation(int iOrientation1, int iOrientation2, int) {
  SetCurvatureOrientation(iOrientation1, 1);
  SetCurvatureOrientation(iOrientation2, 2);
}

void ZIMTopCornerVy2::GetOffsetOrientation(int& oOrientation1, int& oOrientation2, int& oOrientation3) const {
  oOrientation1 = _CurvatureOrientations[0];
  oOrientation2 = _CurvatureOrientations[1];
  oOrientation3 = 0;
}

// The base only stores this option, like the circle mode, direction and tension below; it is for
// the derived computation to act on them.
void ZIMTopCornerVy2::SetBeginOfCorner(int iPosition) { _BeginOfCorner = iPosition; }

int ZIMTopCornerVy2::GetBeginOfCorner() const { return _BeginOfCorner; }

void ZIMTopCornerVy2::SetCircleMode(ZIMCircleMode iMode, double iValue1, double iValue2) {
  _CircleMode = iMode;
  _CircleModeValues = {iValue1, iValue2};
}

ZIMCircleMode ZIMTopCornerVy2::GetCircleMode() const { return _CircleMode; }

void ZIMTopCornerVy2::GetCircleMode(ZIMCircleMode& oMode, double& oValue1, double& oValue2) const {
  oMode = _CircleMode;
  oValue1 = _CircleModeValues[0];
  oValue2 = _CircleModeValues[1];
}

void ZIMTopCornerVy2::SetSupportTrimmingMode(int iMode) { _Trims = {iMode, iMode}; }

// This tells nothing about curve 2: after SetSupportTrimmingSideAndMode(0, 1) it answers 0, though
// MakeCorners still asks for a trim.
int ZIMTopCornerVy2::GetSupportTrimmingMode() const { return _Trims[0]; }

void ZIMTopCornerVy2::SetSupportTrimmingSideAndMode(int iTrim1, int iTrim2) { _Trims = {iTrim1, iTrim2}; }

void ZIMTopCornerVy2::GetSupportTrimmingSideAndMode(int& oTrim1, int& oTrim2) const {
  oTrim1 = _Trims[0];
  oTrim2 = _Trims[1];
}

void ZIMTopCornerVy2::SetDirection(const ZIMMathVector& iDirection) { _Direction = iDirection; }

ZIMMathVector ZIMTopCornerVy2::GetDirection() const { return _Direction; }

void ZIMTopCornerVy2::SetTension(double iTension) { _Tension = iTension; }

// ---- Results --------------------------------------------------------------------------------------------------------

const ZIMTopCornerVy2::Corner* ZIMTopCornerVy2::CurrentCorner() const {
  // The index is checked against the corners because InitIndexData sets it from the results: while
  // the derived computation runs, or after it fails, the index can be 0 with no corner in the
  // list.
  const bool isCurrent = _CurrentCorner >= 0 && _CurrentCorner < static_cast<int>(_Corners.size());
  return isCurrent ? &_Corners[_CurrentCorner] : nullptr;
}

int ZIMTopCornerVy2::GetNumberOfCorners() const { return static_cast<int>(_Corners.size()); }

bool ZIMTopCornerVy2::BeginningCorner() {
  _CurrentCorner = _Corners.empty() ? -1 : 0;
  return _CurrentCorner == 0;
}

bool ZIMTopCornerVy2::NextCorner() {
  // With three corners the index goes 0, 1, 2 and then -1. From there further calls keep answering
  // false; BeginningCorner starts the reading again.
  if (_CurrentCorner < 0 || _CurrentCorner + 1 >= static_cast<int>(_Corners.size())) {
    _CurrentCorner = -1;
    return false;
  }
  ++_CurrentCorner;
  return true;
}

ZIMBody* ZIMTopCornerVy2::GetCorner() const {
  const Corner* corner = CurrentCorner();
  return corner ? corner->body : nullptr;
}

ZIMBody* ZIMTopCornerVy2::GetResult() {
  if (_CurrentCorner < 0 || _CurrentCorner >= static_cast<int>(_Corners.size())) return nullptr;
  Corner& corner = _Corners[_CurrentCorner];
  // This mark passes the body to the caller, since DropCorners removes only unread bodies. A
  // second call on the same corner answers the same body, which is still to be removed only once.
  corner.isRead = corner.body != nullptr;
  return corner.body;
}

ZIMBody* ZIMTopCornerVy2::GetResult(ZIMQRXJournalList* ioJournal) {
  ZIMBody* body = GetResult();
  const Corner* corner = CurrentCorner();
  // The operator's own journal received this corner's items in MakeCorners, and a second copy
  // would double them. The corner cannot be null when there is a body, since GetResult answers one
  // only for a current corner.
  if (body && ioJournal && ioJournal != _Journal && corner->journal) corner->journal->Duplicate(ioJournal);
  return body;
}

int ZIMTopCornerVy2::GetIndCurCorner() const { return CurrentCorner() ? _CurrentCorner : -1; }

void ZIMTopCornerVy2::GetCurOrients(int& oOrientation1, int& oOrientation2) const {
  const std::array<int, 3> orients = CurrentCorner() ? GetNumOrients(_CurrentCorner + 1) : std::array<int, 3>{};
  oOrientation1 = orients[0];
  oOrientation2 = orients[1];
}

int ZIMTopCornerVy2::GetCurBeginOfCorner() const {
  // The results are checked apart from the corners, because ReleaseResultsFrom can shorten them
  // while the corners stay.
  return CurrentCorner() && _CurrentCorner < GetNumberOfResults() ? _Results[_CurrentCorner].position : 0;
}

const ZIMQRXJournalList* ZIMTopCornerVy2::GetCurReport() const {
  const Corner* corner = CurrentCorner();
  return corner ? corner->journal.get() : nullptr;
}

void ZIMTopCornerVy2::GetCurReportVertices(ZIMBody*& oOnCurve1, ZIMBody*& oOnCurve2) const {
  oOnCurve1 = oOnCurve2 = nullptr;
  if (!CurrentCorner()) return;
  const auto at = [this](const std::vector<ZIMBody*>& iBodies) {
    // The tangency arrays are filled through InitPt and can be shorter than the list of corners; a
    // missing entry reads as null.
    return _CurrentCorner < static_cast<int>(iBodies.size()) ? iBodies[_CurrentCorner] : nullptr;
  };
  oOnCurve1 = at(_TangenciesOnCurve1);
  oOnCurve2 = at(_TangenciesOnCurve2);
}

int ZIMTopCornerVy2::GetOrientationOnWire() const {
  ZIMBody* onCurve1 = nullptr;
  ZIMBody* onCurve2 = nullptr;
  GetCurReportVertices(onCurve1, onCurve2);
  const ZIMVertex* tangency1 = GetPointVertex(onCurve1);
  const ZIMVertex* tangency2 = GetPointVertex(onCurve2);
  const ZIMWire* wire = GetFirstWire(GetCorner());
  if (!wire || !tangency1 || !tangency2 || wire->GetNbCells() == 0) return 0;

  // Vertices of the wire are numbered from 0 and its cells from 1, so the vertex numbered
  // GetNbCells is the far end.
  const ZIMVertex* start = wire->GetVertex(0);
  const ZIMVertex* end = wire->GetVertex(wire->GetNbCells());
  const ZIMMathPoint point1 = tangency1->GetMathPoint();
  const ZIMMathPoint point2 = tangency2->GetMathPoint();
  // The wire runs from curve 1 to curve 2 when its ends match the tangencies better that way round.
  const double forward = DistanceToPoint(start, point1) + DistanceToPoint(end, point2);
  // Take tangencies at 0 and 10 on a line and a wire from 9 to 1: forward is 9 + 9 = 18, backward
  // is 1 + 1 = 2, so the answer is -1.
  const double backward = DistanceToPoint(start, point2) + DistanceToPoint(end, point1);
  // On a closed wire, whose start and end coincide, the two sums are equal and the answer is +1.
  return forward <= backward ? 1 : -1;
}

int ZIMTopCornerVy2::GetDiscriminationIndex() const {
  return CurrentCorner() && _CurrentCorner < GetNumberOfResults() ? _Results[_CurrentCorner].discriminationIndex : 0;
}

void ZIMTopCornerVy2::GetCenterRadius(ZIMMathPoint& oCentre, double& oRadius) {
  // The radius is the one given to the operator and is written even when no corner is current.
  oRadius = _Radius;
  if (!CurrentCorner() || _CurrentCorner >= static_cast<int>(_Centres.size())) return;
  if (const ZIMVertex* centre = GetPointVertex(_Centres[_CurrentCorner])) oCentre = centre->GetMathPoint();
}

// ---- Results of the derived computation -----------------------------------------------------------------------------

ZIMBody* ZIMTopCornerVy2::GetNumBody(int iNumber) const {
  return iNumber >= 1 && iNumber <= GetNumberOfResults() ? _Results[iNumber - 1].body : nullptr;
}

ZIMQRXJournalList* ZIMTopCornerVy2::GetNumJournal(int iNumber) const {
  return iNumber >= 1 && iNumber <= GetNumberOfResults() ? _Results[iNumber - 1].journal.get() : nullptr;
}

std::array<int, 3> ZIMTopCornerVy2::GetNumOrients(int iNumber) const {
  return iNumber >= 1 && iNumber <= GetNumberOfResults() ? _Results[iNumber - 1].orients : std::array<int, 3>{};
}

bool ZIMTopCornerVy2::ReplaceResult(int iNumber, ZIMBody* iBody, std::shared_ptr<ZIMQRXJournalList> iJournal) {
  if (iNumber < 1 || iNumber > GetNumberOfResults()) return false;
  Result& result = _Results[iNumber - 1];
  // The isDerived mark stays as it was: once Run has asked for the relimited domain of this
  // result, a body put in here is not removed by the base either.
  result.body = iBody;
  if (iJournal) result.journal = std::move(iJournal);
  return true;
}

void ZIMTopCornerVy2::ReleaseResults() { ReleaseResultsFrom(1); }

void ZIMTopCornerVy2::ReleaseResultsFrom(int iNumber) {
  // With five results, ReleaseResultsFrom(3) keeps 2 and drops results 3 to 5. A number below 1
  // counts as 1; one past the end changes nothing, the per-corner arrays included.
  const int kept = std::max(iNumber - 1, 0);
  if (kept >= GetNumberOfResults()) return;
  ZIMGeoFactory* factory = GetWorkingFactory();
  for (auto result = _Results.begin() + kept; result != _Results.end(); ++result)
    if (result->body && !result->isDerived && factory) factory->Remove(result->body, ZIMRemoveMode::kWithDependencies);
  _Results.resize(kept);
  // The arrays are only cut, since a plain resize would pad a shorter one with nulls. Their bodies
  // are forgotten, not removed, because they are the derived class's.
  for (std::vector<ZIMBody*>* bodies : {&_TangenciesOnCurve1, &_TangenciesOnCurve2, &_Centres, &_LastLimits})
    if (static_cast<int>(bodies->size()) > kept) bodies->resize(kept);
  if (static_cast<int>(_PointCorners.size()) > kept) _PointCorners.resize(kept);
}

int ZIMTopCornerVy2::AddCurOrients(ZIMBody* iBody, std::shared_ptr<ZIMQRXJournalList> iJournal,
                                   const std::array<int, 3>& iOrients) {
  // The position and the discrimination index start at 0, until AssertPosOfWire and
  // ComputeIndexOfCorner fill them in.
  Result result;
  result.body = iBody;
  result.journal = std::move(iJournal);
  result.orients = iOrients;
  _Results.push_back(std::move(result));
  return GetNumberOfResults();
}

// ---- Per-corner points and positions --------------------------------------------------------------------------------

void ZIMTopCornerVy2::InitPt(int iCount, const std::vector<ZIMBody*>& iCentres,
                             const std::vector<ZIMBody*>& iTangencies1, const std::vector<ZIMBody*>& iTangencies2,
                             const std::vector<ZIMBody*>* iFurther) {
  // Cuts or pads a list to iCount entries: with 3, {a, b} becomes {a, b, null}; with 1, it becomes
  // {a}. A negative count gives an empty list.
  const auto firsts = [iCount](const std::vector<ZIMBody*>& iBodies) {
    std::vector<ZIMBody*> kept(std::max(iCount, 0), nullptr);
    std::copy_n(iBodies.begin(), std::min<std::size_t>(kept.size(), iBodies.size()), kept.begin());
    return kept;
  };
  // Copies first, since the arrays given may be these.
  std::vector<ZIMBody*> centres = firsts(iCentres);
  std::vector<ZIMBody*> tangencies1 = firsts(iTangencies1);
  std::vector<ZIMBody*> tangencies2 = firsts(iTangencies2);
  if (iFurther) _LastLimits = firsts(*iFurther);
  // The members are overwritten only once the copies are made; had _Centres been assigned first, a
  // tangency list that refers to _Centres would be read after its change.
  _Centres = std::move(centres);
  _TangenciesOnCurve1 = std::move(tangencies1);
  _TangenciesOnCurve2 = std::move(tangencies2);
}

void ZIMTopCornerVy2::AssertPosOfWire(int iEnd, const std::vector<int>& iPositions) {
  // The smallest of the three bounds keeps both indices in range: with iEnd 5, three results and
  // four positions, only indices 0 to 2 are visited. A position of 0 leaves what the result had.
  const int end = std::min({iEnd, GetNumberOfResults(), static_cast<int>(iPositions.size())});
  for (int index = 0; index < end; ++index)
    if (iPositions[index] != 0) _Results[index].position = iPositions[index];
}

// The results and their number stay; only the ranks and the current index are reset.
void ZIMTopCornerVy2::ClearIndexData() {
  _CurrentCorner = -1;
  for (Result& result : _Results) result.discriminationIndex = 0;
}

// The results are tested, not the corners, because this is called within the derived computation,
// before MakeCorners fills the list. MakeCorners leaves the index alone, so the value set here
// still holds when Run returns.
void ZIMTopCornerVy2::InitIndexData() { _CurrentCorner = _Results.empty() ? -1 : 0; }

void ZIMTopCornerVy2::ComputeIndexOfCorner() {
  std::map<std::pair<int, int>, int> counts;
  // Results under (1, 1), (1, -1) and (1, 1) get the ranks 1, 1 and 2; the third orientation value
  // plays no part. The counts start afresh at each call, so it can be repeated after results are
  // added or released.
  for (Result& result : _Results) result.discriminationIndex = ++counts[{result.orients[0], result.orients[1]}];
}

int ZIMTopCornerVy2::ComputeTangencyOrientation(ZIMBody* iCorner, int iCurve, int iCornerIndex, ZIMBody* iTangency,
                                                int) {
  const std::vector<ZIMBody*>& tangencies = iCurve == 1 ? _TangenciesOnCurve1 : _TangenciesOnCurve2;
  ZIMBody* tangencyBody = iTangency;
  // The stored tangency is only a fallback: when iTangency is given, iCornerIndex is not used.
  if (!tangencyBody && iCornerIndex >= 0 && iCornerIndex < static_cast<int>(tangencies.size()))
    tangencyBody = tangencies[iCornerIndex];
  const ZIMVertex* tangency = GetPointVertex(tangencyBody);
  const ZIMWire* curve = GetFirstWire(GetCurve(iCurve));
  const ZIMWire* corner = GetFirstWire(iCorner);
  if (!tangency || !curve || !corner) return 0;

  const ZIMMathPoint point = tangency->GetMathPoint();
  // Both directions are taken near the same tangency point, since on a curved wire the direction
  // changes along the way and a comparison elsewhere could give the other sign.
  const std::optional<ZIMMathVector> alongCorner = WireTangentNear(corner, point);
  const std::optional<ZIMMathVector> alongCurve = WireTangentNear(curve, point);
  if (!alongCorner || !alongCurve) return 0;
  const double dot = Dot(*alongCorner, *alongCurve);
  // Only the sign counts, with no tolerance: unit tangents (1, 0, 0) and (-0.8, 0.6, 0) have the
  // dot product -0.8 and give -1. Exactly perpendicular directions give 0, like an orientation
  // that cannot be told.
  return dot > 0 ? 1 : dot < 0 ? -1 : 0;
}

void ZIMTopCornerVy2::AddConfusionsIniCells(ZIMCell* iCell1, int iIndex1, ZIMCell* iCell2, int iIndex2) {
  // Run drops the warnings but not this list, which grows until ClearConfusionIni is called.
  _Confusions.push_back({iCell1, iIndex1, iCell2, iIndex2});
}

// ---- Creation -------------------------------------------------------------------------------------------------------

std::unique_ptr<ZIMTopCorner> ZIMCreateTopCorner(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCurve1,
                                                 ZIMBody* iCurve2, ZIMBody* iSupport, double iRadius) {
  // The base class is abstract, so no operator can be built from it here; the concrete one comes
  // from the maker registered under these two names, which must be there before the call.
  ZIMTopCornerMaker* maker = ZIMGetFunctionAddress<ZIMTopCornerMaker>(kTopCornerMakerLibrary, kTopCornerMakerName);
  ZIM_RETURN_IF_NULL(maker, nullptr);
  return std::unique_ptr<ZIMTopCorner>(maker(iFactory, iData, iCurve1, iCurve2, iSupport, iRadius));
}

std::unique_ptr<ZIMTopCorner> CreateTopOpCorner(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCurve1,
                                                ZIMBody* iCurve2, ZIMBody* iSupport, double iRadius) {
  return ZIMCreateTopCorner(iFactory, iData, iCurve1, iCurve2, iSupport, iRadius);
}
