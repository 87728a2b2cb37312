// The run of the shell corner: the orientation pairs, the parallels of both curves, their crossings, the arcs, and the
// decision on the errors of the pairs.

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMWireTopOp.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLawUtilities.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/distance/ZIMEuclidianDistanceToolOld.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "parallel/corner/ZIMTopCornerBiTgtRad.h"
#include "parallel/corner/corner_run_support.h"
#include "parallel/corner/corner_topology.h"
#include "parallel/operator/ZIMTopEuclidianDistanceTool.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cleaning.h"
#include "topops/corner/ZIMTopSolution.h"

namespace {

/// The orientations that one curve runs through, from low to high in steps of 2.
struct OrientationRange {
  // Both bounds are included. {-1, 1} gives the two sides -1 and 1, as the step of 2 passes over
  // 0, and {1, 1} gives a single turn.
  short low;
  short high;
};

/// A wire runs on both sides when asked for 0; a point runs on one side only, which changed with a level.
OrientationRange RangeOf(short iOrientation, const ZIMBody* iCurve, short iLevel) {
  if (FirstDomainDimension(iCurve) == kEdgeDimension) {
    if (iOrientation == 0) return {-1, 1};
    return {iOrientation, iOrientation};
  }
  // The requested orientation has no effect here: below the level a point gets side 1, from the
  // level on side -1.
  const short side = iLevel < ZIMQRXVersionLevel_CornerOnSupport_OffsetOrient ? 1 : -1;
  return {side, side};
}

/// The distance tool of the parallels on the side of the orientation, at the law: the older tool below the level.
std::unique_ptr<ZIMDistanceTool> CreateDistanceTool(ZIMGeoFactory* iWorking, ZIMSoftwareConfiguration* iConfig,
                                                    const ZIMTopData& iData, short iLevel, short iOrientation,
                                                    ZIMCompositeLaw* iLaw) {
  // Any orientation other than 1 counts as side -1. The side has to be given to the tool, because
  // the law carries the radius without its sign.
  const short side = iOrientation == 1 ? 1 : -1;
  if (iLevel < ZIMQRXVersionLevel_Parallel_SinglePoint)
    return std::make_unique<ZIMEuclidianDistanceToolOld>(iWorking, iConfig, side, iLaw);
  return std::make_unique<ZIMTopEuclidianDistanceTool>(iWorking, &iData, side, iLaw);
}

const char* CircleModeName(ZIMCircleMode iMode) {
  switch (iMode) {
    case ZIMCircleMode::kDirect: return "Direct";
    case ZIMCircleMode::kComplementary: return "Complementary";
    case ZIMCircleMode::kAngular: return "Angular";
    default: return "Complete";
  }
}

/// The tag of a body, or "undefined".
struct TagOf {
  // Lets Dump write a body that may be null within one chain of output.
  const ZIMBody* body;
};

ZIMQRXOutput& operator<<(ZIMQRXOutput& ioOut, const TagOf& iTag) {
  if (iTag.body) return ioOut << iTag.body->GetTag();
  return ioOut << "undefined";
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------------------

ZIMTopCornerBiTgtRad::ZIMTopCornerBiTgtRad(ZIMGeoFactory* iFactory, ZIMBody* iCurve1, ZIMBody* iCurve2,
                                           ZIMBody* iSupport, double iRadius, const ZIMTopData& iData)
    : ZIMTopCornerVy2(iFactory, iData, iCurve1, iCurve2, iSupport, iRadius, 2) {
  SetCornerType(ZIMTopCornerType::kOnShell);
  // With both orientations at 1, two wires give a single pair, (1, 1). The caller has to ask for 0
  // to get both sides of a wire.
  SetCurvatureOrientation(1, 1);
  SetCurvatureOrientation(1, 2);
  _Curve1 = iCurve1;
  _Curve2 = iCurve2;
}

ZIMTopCornerBiTgtRad::~ZIMTopCornerBiTgtRad() {
  // Without a factory there is no working factory to remove bodies from, so the relimitation
  // domains and the parallels are skipped.
  if (_Factory) {
    ZIMGeoFactory* working = GetWorkingFactory();
    for (std::unique_ptr<ZIMDistanceTool>& tool : _DistTool) tool.reset();
    RemoveRelimitDomains();
    for (std::unique_ptr<ZIMTopCornerParallelData>& data : _ParallelData) {
      if (!data) continue;
      // The arrays need the working factory to be emptied, which the destructor of the data is not
      // given, so this comes before the reset.
      data->DeleteArrayParallelData(working);
      data.reset();
    }
  }
  // Has to run while _Curve1 and _Curve2 are still set: it compares each body with them, and would
  // otherwise remove an input curve that also stands in the point arrays.
  RemoveCornerPoints();
  _Solutions.clear();
  _Curve1 = nullptr;
  _Curve2 = nullptr;
  ClearConfusionIni();
}

// ---- Options and queries -----------------------------------------------------------------------------------------

void ZIMTopCornerBiTgtRad::SetOffsetOrientation(int iOrientation1, int iOrientation2, int) {
  // Values other than 1 and -1 become 0, which means both sides for a wire: 3 is stored as 0. The
  // third argument is ignored.
  const auto sideOf = [](int iValue) -> short { return iValue == 1 || iValue == -1 ? static_cast<short>(iValue) : 0; };
  _CurvOrient1 = sideOf(iOrientation1);
  _CurvOrient2 = sideOf(iOrientation2);
  SetCurvatureOrientation(_CurvOrient1, 1);
  SetCurvatureOrientation(_CurvOrient2, 2);
}

void ZIMTopCornerBiTgtRad::GetOffsetOrientation(int& oOrientation1, int& oOrientation2, int& oOrientation3) const {
  oOrientation1 = GetCurvatureOrientation(1);
  oOrientation2 = GetCurvatureOrientation(2);
  oOrientation3 = 0;
}

void ZIMTopCornerBiTgtRad::GetCenterRadius(ZIMMathPoint& oCentre, double& oRadius) {
  const int corner = GetNumCur();
  // The current corner is an index from 0, so with two results 0 and 1 are accepted, and 2 or a
  // negative index throws.
  if (corner < 0 || corner >= GetNumberOfResults()) ThrowBadTopology();
  oRadius = _Radius;
  ZIMBody* centre = corner < static_cast<int>(_Centres.size()) ? _Centres[corner] : nullptr;
  // Without a vertex to read, oCentre keeps the value the caller passed in, while oRadius has
  // already been set.
  if (const ZIMVertex* vertex = FirstVertexOf(centre)) oCentre = vertex->GetMathPoint();
}

void ZIMTopCornerBiTgtRad::Dump(ZIMQRXOutput& ioOut) {
  ZIMTopCornerVy2::Dump(ioOut);
  ioOut << "Top Corner Bi Tangent Radius operator ( non planar )\n";
  ioOut << "- Support body : " << TagOf{_Support} << "\n";
  ioOut << "- Radius : " << _Radius << "\n";
  ioOut << "- Curve body : " << TagOf{_Curve1} << "    " << TagOf{_Curve2} << "\n";
  ioOut << "- Curvature Orientation  : " << GetCurvatureOrientation(1) << "    " << GetCurvatureOrientation(2) << "\n";
  ioOut << "- Tangent Orientation    : " << GetTangentOrientation(1) << "    " << GetTangentOrientation(2) << "\n";
  ioOut << "- Begin of corner : " << GetBeginOfCorner() << "\n";
  ioOut << "- Circle Mode : " << CircleModeName(_CircleMode) << "\n";
  ioOut << "- Trim mode : " << _Trims[0] << "\n";
}

// ---- The run -----------------------------------------------------------------------------------------------------

int ZIMTopCornerBiTgtRad::RunCornerByType() {
  ZIM_RETURN_IF_NULL(_Factory && _Curve1 && _Curve2, kCornerRunNullInput);
  // A radius below the resolution, whatever its sign, ends the run before any pair is tried and
  // before earlier results are released.
  if (_Factory->GetResolution() > std::abs(_Radius)) return 0;

  // The orientations are read again at each run, so a later SetCurvatureOrientation overrides what
  // SetOffsetOrientation stored in these two fields.
  _CurvOrient1 = static_cast<short>(GetCurvatureOrientation(1));
  _CurvOrient2 = static_cast<short>(GetCurvatureOrientation(2));
  ClearConfusionIni();
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMQRXUpdateConfiguration(config, "a");
  ZIMVY_NQRX::Save("CornerBiTgtRadiusEntrees", _Support, _Curve1, _Curve2);

  const short level = GetQRXLevel(config, "corner orientations");
  ClearIndexData();
  const OrientationRange range1 = RangeOf(_CurvOrient1, _Curve1, level);
  const OrientationRange range2 = RangeOf(_CurvOrient2, _Curve2, level);

  InitParallelData();
  // The corners of an earlier run go, with all that was made for them; the kept parallels stay.
  RemoveCornerPoints();
  RemoveRelimitDomains();
  _Solutions.clear();
  ReleaseResults();

  // The three lists have one entry per pair, in the order of the loops, and
  // GestionErreursRunCorner relies on the shared index. Two wires asked for 0 give four pairs:
  // (-1, -1), (-1, 1), (1, -1), (1, 1).
  std::vector<std::optional<ZIMError>> errors;
  std::vector<std::optional<ZIMQRXDiagnosis>> diagnoses;
  std::vector<bool> productive;
  int mostResults = 0;
  for (short orientation1 = range1.low; orientation1 <= range1.high; orientation1 += 2) {
    for (short orientation2 = range2.low; orientation2 <= range2.high; orientation2 += 2) {
      // The empty entries are added before the pair runs, so that the lists stay aligned whether
      // it throws or not.
      errors.emplace_back();
      diagnoses.emplace_back();
      try {
        RunCornerByTypeAndOrientation(orientation1, orientation2);
      } catch (const ZIMQRXDiagnosis& diagnosis) {
        // A failed pair does not stop the loops: what it threw is stored, and the decision waits
        // until the other pairs have had their turn.
        diagnoses.back() = diagnosis;
      } catch (const ZIMError& error) {
        errors.back() = error;
      }
      const int nbResults = GetNumberOfResults();
      // Results add up over the pairs, so a pair is productive when it raises the highest count so
      // far. Counts of 1, 1, 2, 2 give true, false, true, false.
      productive.push_back(nbResults > mostResults);
      if (nbResults > mostResults) mostResults = nbResults;
    }
  }

  // This may raise, and the indices of the corners are then not computed.
  GestionErreursRunCorner(errors, diagnoses, productive);
  InitIndexData();
  ComputeIndexOfCorner();
  return 0;
}

// What the steps of one pair share. It lives in RunCornerByTypeAndOrientation and not in
// ComputePairCorners, so that the law and the owned arrays can still be released after a throw,
// and solutionsMade tells the cleanup how far the pair got.
struct ZIMTopCornerBiTgtRad::PairRun {
  std::array<short, 2> orientations;
  ZIMSoftwareConfiguration* config;
  const ZIMTopData& data;
  short level;
  ZIMGeoFactory* working;
  double resolution;
  ZIMCompositeLaw* law = nullptr;
  ZIMCornerParallelArrays owned1{}, owned2{};
  ZIMCornerPairLists lists{};
  bool solutionsMade = false;
};

// Runs one pair and adds its corners behind those of the earlier pairs. An error is held back
// until the temporary bodies are released and the journal is attached again, and is raised at the
// end.
int ZIMTopCornerBiTgtRad::RunCornerByTypeAndOrientation(short iOrientation1, short iOrientation2) {
  ZIM_RETURN_IF_NULL(_Factory && _Curve1 && _Curve2, 0);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  std::optional<ZIMError> keptError;
  {
    std::optional<ZIMCornerJournalDetach> detach(std::in_place, _Journal);
    // The pair's corners take the indices from _FirstCorner up to, but not including, _EndCorner.
    // With two results from earlier pairs both start at 2, and the corners 0 and 1 are not touched
    // by this pair.
    _FirstCorner = _EndCorner = GetNumberOfResults();
    const ZIMTopData data(config, nullptr);
    const short level = GetQRXLevel(config, "journal corner");
    ZIMGeoFactory* working = GetWorkingFactory();
    ZIM_RETURN_IF_NULL(working, 0);

    PairRun run{{iOrientation1, iOrientation2}, config, data, level, working, working->GetResolution()};
    try {
      run.law = CreateCompositeLawForCorner(_Radius);
      ComputePairCorners(run);
    } catch (const ZIMError& error) {
      keptError = error;
      for (std::unique_ptr<ZIMDistanceTool>& tool : _DistTool) tool.reset();
      // Takes back this pair's corners alone, so the results of earlier pairs survive its failure.
      DropPairCorners(run.solutionsMade);
    }
    ReleaseArrays(run.owned1);
    ReleaseArrays(run.owned2);
    // The operator's journal is back before the law goes and the support is cleaned.
    detach.reset();
    if (run.law) working->Remove(run.law, ZIMRemoveMode::kWithDependencies);
    BooleanCleanerForParallel(working, data, _Support);
  }

  // The count covers the earlier pairs too: with trimming on, one corner from the first pair and
  // one from the second make the second pair throw.
  if (!keptError && GetNumberOfResults() > 1 && (_Trims[0] != kUntrimmed || _Trims[1] != kUntrimmed))
    throw ZIMTopOpInError("TopOpInTrimmedCorner_ERR_6300");
  if (keptError) {
    ZIMTopOpErrorConverter(*keptError);
    keptError->Raise();
  }
  return 0;
}

// Lays the parallels of both curves at the radius, takes their crossings as candidate centres,
// drops the redundant ones, then builds the arcs and keeps those that pass. Each step works on the
// lists and parallels left by the one before.
void ZIMTopCornerBiTgtRad::ComputePairCorners(PairRun& ioRun) {
  // With a radius of 5 and a resolution of 0.001, each box grows by 5.001.
  const double margin = std::abs(ioRun.resolution + _Radius);
  const ZIMMathBox box1 = Inflated(_Curve1->GetBoundingBox(), margin);
  const ZIMMathBox box2 = Inflated(_Curve2->GetBoundingBox(), margin);
  const auto [orientation1, orientation2] = ioRun.orientations;

  _DistTool[0].reset();
  _DistTool[0] = CreateDistanceTool(ioRun.working, ioRun.config, ioRun.data, ioRun.level, orientation1, ioRun.law);
  // The boxes are crossed: the parallels of curve 1 are given the inflated box of curve 2, and
  // those of curve 2 the box of curve 1, since a centre has to lie near both curves.
  const ZIMCornerParallelArrays& parallels1 =
      CreateAndStockParall(_Curve1, orientation1, ioRun.law, box2, ioRun.owned1, _DistTool[0].get(), 0);
  _DistTool[1].reset();
  _DistTool[1] = CreateDistanceTool(ioRun.working, ioRun.config, ioRun.data, ioRun.level, orientation2, ioRun.law);
  const ZIMCornerParallelArrays& parallels2 =
      CreateAndStockParall(_Curve2, orientation2, ioRun.law, box1, ioRun.owned2, _DistTool[1].get(), 1);
  ZIMVY_NQRX::Save("CornerBiTgtRadius_AvantParallelIntersect", _Support, _Curve1, _Curve2, parallels1.parallels,
                   parallels2.parallels);

  FindCentres(ioRun.data, ioRun.lists, parallels1, parallels2);
  // Receives solutionsMade by reference, and DropPairCorners later reads it to know whether
  // _Solutions has entries of this pair to reset.
  DeleteRedondantSolutions(ioRun.data, ioRun.lists, {_Curve1, _Curve2}, ioRun.solutionsMade);
  KeepArcs(ioRun.data, ioRun.lists, orientation1, orientation2, parallels1, parallels2);
}

void ZIMTopCornerBiTgtRad::FindCentres(const ZIMTopData& iData, ZIMCornerPairLists& ioLists,
                                       const ZIMCornerParallelArrays& iParallels1,
                                       const ZIMCornerParallelArrays& iParallels2) {
  const std::vector<ZIMWireTopOp*> operators1 = WireOperatorsOf(iParallels1);
  const std::vector<ZIMWireTopOp*> operators2 = WireOperatorsOf(iParallels2);
  // Tries each edge of one side against each of the other: 2 and 3 edges make 6 calls, all adding
  // to the same lists.
  for (int edge1 = 0; edge1 < iParallels1.Size(); ++edge1) {
    for (int edge2 = 0; edge2 < iParallels2.Size(); ++edge2) {
      ComputeCornerOnShell(iData, edge1, edge2, ioLists, iParallels1.laidEdges, iParallels2.laidEdges,
                           iParallels1.parallels, iParallels2.parallels, operators1, operators2);
    }
  }
}

void ZIMTopCornerBiTgtRad::KeepArcs(const ZIMTopData& iData, ZIMCornerPairLists& ioLists, short iOrientation1,
                                    short iOrientation2, const ZIMCornerParallelArrays& iParallels1,
                                    const ZIMCornerParallelArrays& iParallels2) {
  // The candidates whose arcs pass the filters move down to the next kept index, and become results.
  std::vector<int> positions(static_cast<std::size_t>(_EndCorner), 0);
  // Stays at or below the candidate index, so moving down cannot overwrite a candidate still to be
  // read. With candidates 2, 3 and 4 and 3 rejected, 2 stays, 4 moves to 3, and kept ends at 4.
  int kept = _FirstCorner;
  for (int corner = _FirstCorner; corner < _EndCorner; ++corner) {
    int position = 0;
    ZIMBody* arc = nullptr;
    CreateCornerBodyOnShell(iData, corner, position, ioLists, iOrientation1, iOrientation2, iParallels1.laidEdges,
                            iParallels2.laidEdges, iParallels1.parallels, iParallels2.parallels, arc);
    // Remembers the index before the check, which receives kept by reference. An unchanged kept
    // means the arc was rejected, and the rest of the step is skipped.
    const int target = kept;
    CheckTangencyOrientation(corner, position, kept, positions, arc);
    if (kept == target) continue;
    std::shared_ptr<ZIMQRXJournalList> journal = CreateCornerJournal(corner, arc);
    ZIMSubdBooleanCleaner(arc);
    AddCurOrients(arc, journal, {iOrientation1, iOrientation2, 1});
    PosagePointsAppuis(iData, corner, kept, arc);
    MoveCentre(corner, target);
    if (target != corner && corner < static_cast<int>(_Solutions.size()))
      _Solutions[target] = std::move(_Solutions[corner]);
  }
  // The range shrinks to the kept corners before the calls below, which take _EndCorner as their
  // bound.
  _EndCorner = kept;
  if (kept == _FirstCorner) return;
  InitPt(_EndCorner, _Centres, _TangenciesOnCurve1, _TangenciesOnCurve2);
  AssertPosOfWire(_EndCorner, positions);
}

// Moves the centre of a candidate to its kept index. The two indices may be equal, and a centre
// without any tangency point at the kept index moves as the same body.
void ZIMTopCornerBiTgtRad::MoveCentre(int iCorner, int iKept) {
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIMBody* centre = iCorner < static_cast<int>(_Centres.size()) ? _Centres[iCorner] : nullptr;
  const bool hasTangency = _TangenciesOnCurve1[iKept] || _TangenciesOnCurve2[iKept];
  if (hasTangency && centre && centre->GetNbDomains() > 0) {
    // The kept centre lives in a body of its own, so that nothing of the candidate's remains.
    ZIMBody* moved = working->CreateBody();
    // The domain is taken from the old body, so that body can be removed only afterwards.
    moved->AddDomain(centre->GetDomain(1));
    working->Remove(centre);
    centre = moved;
  }
  // The old entry is cleared first: when both indices are equal, the reverse order would lose the
  // centre.
  _Centres[iCorner] = nullptr;
  _Centres[iKept] = centre;
}

void ZIMTopCornerBiTgtRad::DropPairCorners(bool iSolutionsMade) {
  // The points first: dropping the results also shortens the per-corner arrays.
  ZIMGeoFactory* working = GetWorkingFactory();
  std::vector<ZIMBody*> removed;
  for (std::vector<ZIMBody*>* bodies : {&_TangenciesOnCurve1, &_TangenciesOnCurve2, &_Centres}) {
    for (int corner = _FirstCorner; corner < static_cast<int>(bodies->size()); ++corner) {
      ZIMBody*& body = (*bodies)[corner];
      // One body may stand in several entries, and a tangency body may be the input curve itself.
      // The list prevents a second removal, and the comparison keeps the caller's curves.
      if (body && body != _Curve1 && body != _Curve2 && std::ranges::find(removed, body) == removed.end()) {
        working->Remove(body);
        removed.push_back(body);
      }
      body = nullptr;
    }
  }
  // Results are counted from 1 here and corners from 0: with _FirstCorner at 2, results 1 and 2
  // stay and the release starts at 3.
  ReleaseResultsFrom(_FirstCorner + 1);
  if (iSolutionsMade) {
    for (int corner = _FirstCorner; corner < static_cast<int>(_Solutions.size()); ++corner) _Solutions[corner].reset();
  }
  // Leaves the pair with an empty range.
  _EndCorner = _FirstCorner;
}

void ZIMTopCornerBiTgtRad::RemoveCornerPoints() {
  // Without a factory the entries are just set to null and no body is removed. The arrays keep
  // their length in both cases.
  ZIMGeoFactory* working = _Factory ? GetWorkingFactory() : nullptr;
  std::vector<ZIMBody*> removed;
  for (std::vector<ZIMBody*>* bodies : {&_TangenciesOnCurve1, &_TangenciesOnCurve2, &_Centres, &_LastLimits}) {
    for (ZIMBody*& body : *bodies) {
      if (working && body && body != _Curve1 && body != _Curve2 && std::ranges::find(removed, body) == removed.end()) {
        working->Remove(body);
        removed.push_back(body);
      }
      body = nullptr;
    }
  }
}

void ZIMTopCornerBiTgtRad::RemoveRelimitDomains() {
  ZIMGeoFactory* working = _Factory ? GetWorkingFactory() : nullptr;
  std::vector<ZIMBody*> removed;
  for (ZIMBody* body : _RelimitDomains) {
    // The same domain may be listed more than once, and is removed once.
    if (working && body && std::ranges::find(removed, body) == removed.end()) {
      working->Remove(body);
      removed.push_back(body);
    }
  }
  _RelimitDomains.clear();
}

void ZIMTopCornerBiTgtRad::ReleaseArrays(ZIMCornerParallelArrays& ioArrays) {
  ZIMGeoFactory* working = GetWorkingFactory();
  for (std::unique_ptr<ZIMQRXVirtual>& op : ioArrays.operators) op.reset();
  for (std::unique_ptr<ZIMQRXVirtual>& init : ioArrays.inits) init.reset();
  for (ZIMBody* body : ioArrays.laidEdges) {
    // An edge that needed no laying may be the input curve itself, which belongs to the caller and
    // has to stay.
    if (body != _Curve1 && body != _Curve2) working->Remove(body);
  }
  for (ZIMBody* body : ioArrays.parallels) working->Remove(body);
  // Empties the arrays, so that no pointer to a removed body remains in them.
  ioArrays.Resize(0);
}

// Decides whether the run fails or its errors become warnings. It raises at most one error, and
// only if no pair counts as a success.
void ZIMTopCornerBiTgtRad::GestionErreursRunCorner(std::vector<std::optional<ZIMError>>& ioErrors,
                                                   std::vector<std::optional<ZIMQRXDiagnosis>>& ioDiagnoses,
                                                   const std::vector<bool>& iProductive) {
  const short level = GetQRXLevel(GetSoftwareConfiguration(), "corner orientations");
  const std::size_t nbPairs = ioErrors.size();
  bool raise = true;
  for (std::size_t pair = 0; pair < nbPairs; ++pair) {
    if (!ioErrors[pair] && !ioDiagnoses[pair]) {
      // Below the level, a pair without an error is a success even if it found nothing. From the
      // level on it must also have added results, so an empty pair no longer hides the error of
      // another.
      if (level < ZIMQRXVersionLevel_Corner_ThrowOfError_NewMethod || iProductive[pair]) raise = false;
    }
    // Brings the first error, and below the first diagnosis, to entry 0, where the choice is made.
    // If pairs 1 and 2 failed and pair 0 did not, the error of pair 1 moves to 0 and that of pair
    // 2 stays in place.
    if (pair >= 1 && ioErrors[pair] && !ioErrors[0]) ioErrors[0] = std::exchange(ioErrors[pair], std::nullopt);
    if (pair >= 1 && ioDiagnoses[pair] && !ioDiagnoses[0])
      ioDiagnoses[0] = std::exchange(ioDiagnoses[pair], std::nullopt);
  }

  std::optional<ZIMError> toThrow;
  if (raise && nbPairs > 0) {
    // An error goes before a diagnosis, even if the diagnosis came from an earlier pair. The
    // chosen one leaves its list, so the loops below do not report it as a warning too.
    if (ioErrors[0]) {
      toThrow = std::exchange(ioErrors[0], std::nullopt);
    } else if (ioDiagnoses[0]) {
      toThrow = std::exchange(ioDiagnoses[0], std::nullopt);
    }
  }
  for (const std::optional<ZIMError>& error : ioErrors) {
    if (error) AddWarning(*error);
  }
  for (const std::optional<ZIMQRXDiagnosis>& diagnosis : ioDiagnoses) {
    if (!diagnosis) continue;
    if (GetWarningMode() == kCollectWarnings) {
      AppendWarning(*diagnosis);
    } else {
      AddWarning(*diagnosis);
    }
  }
  // Also reached when all pairs ended without error and without results: there is nothing to
  // raise, and the run goes on with no corner.
  if (!toThrow) return;
  ZIMTopOpErrorConverter(*toThrow);
  DeleteWarning();
  toThrow->Raise();
}

// Builds the law that gives the parallels their distance, constant over the whole range. The
// caller has to remove it, which RunCornerByTypeAndOrientation does once the pair is finished.
ZIMCompositeLaw* ZIMTopCornerBiTgtRad::CreateCompositeLawForCorner(double iRadius) {
  const short level = GetQRXLevel(GetSoftwareConfiguration(), "journal corner");
  const double infinite = level < ZIMQRXVersionLevel_Corner_ReplaceZIMMathInfiniteByFactoryInfinite
                              ? ZIMMathInfinite
                              : ZIMGetDefaultTolerance().GetInfiniteLength();
  ZIMGeoFactory* working = GetWorkingFactory();
  // The sign of the radius is dropped, so -5 and 5 give the same law; the side comes from the
  // orientation given to the distance tool.
  ZIMConstantLaw* constant = working->CreateConstantLaw(-infinite, infinite, std::abs(iRadius));
  // A constant law is a single piece of itself.
  ZIMCompositeLaw* law = working->CreateCompositeLaw({-infinite, infinite}, {constant});
  ZIMLawUtilities(working, GetSoftwareConfiguration()).SetScaleOption(1);
  // The constant law is an input of the composite one, so it is removed only after that has been
  // created.
  working->Remove(constant);
  return law;
}
