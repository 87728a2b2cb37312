// Where a ribbon that has just grown runs back over itself, or its two fronts meet: the ribbon is cut at the first
// overlap, and its fronts are joined.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/hash_combine.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geometry/shape_edits.h"
#include "math/ZIMMathTransformation2D.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/topology_clock.h"

namespace {

inline constexpr int kSelfIntersectionChannel = 4;

template <class... Values>
std::string Format(const char* iPattern, Values... iValues) {
  char text[128];
  std::snprintf(text, sizeof text, iPattern, iValues...);
  return text;
}

/// The behaviours that the configuration asks for, read once per call.
struct Levels {
  bool newer = false;
  bool newerSupportComparison = false;
  bool symmetric = false;
  bool closesWhatever = false;
};

/// What the overlap test of two sections found. The range section is Ref, the compared one Cur.
struct Overlap {
  bool sameSupports = true;
  bool sameTracks = true;
  /// The reference track, from 1, on which the overlap is measured.
  int track = 0;
  ZIMCrvLimits limits;
  bool found = false;
  /// A geometry that must exist is missing: the whole removal gives up.
  bool abort = false;
  /// Which attempt succeeded: Ref within Cur, or Cur within Ref.
  bool refWithinCur = false;
  bool curWithinRef = false;
};

/// Ref's track curves and support geometries, which every comparison of Ref reads.
struct RefGeometry {
  ZIMListPtrZIMGeometry tracks;
  ZIMListPtrZIMGeometry supports;
};

/// The objects that the witness of an inclusion reads of a section of that many supports. Those of two supports lie
/// inside it.
constexpr std::size_t NbWitnessReads(int iNbSupports) { return 1 + 12 * static_cast<std::size_t>(iNbSupports); }

/// What an end inclusion of one section's ends on another's tracks reads besides the topology and the geometry: the
/// inner section's contacts at both ends and its confusions, the outer one's geometric section, its track cells and
/// the curves or points of its tracks, its orientation and its support cells. ZIMTopRibNuplet::IncludeEndsNuplet reads
/// nothing else of the two, so that its answer holds while these, the topology clock and the factory's in-place edits
/// stand still. A track may be swapped for a cell that exists already, with the geometric section's track, and need
/// move no clock. A cell or a curve keeps its address until a collection, but a section's block may go to a new one.
class InclusionWitness {
 public:
  InclusionWitness() = default;
  InclusionWitness(ZIMTopRibNuplet& iOuter, ZIMTopRibNuplet& iInner) {
    _Topology = ZIMTopologyClock();
    _Shapes = ShapesOf(iOuter);
    _Reads.reserve(NbWitnessReads(iOuter.GetDimension()));
    _Confusions.reserve(static_cast<std::size_t>(iOuter.GetDimension()));
    _Orientation = iOuter.ComputeConventionalOrientation();
    Visit(
        iOuter, iInner, [&](const void* iObject) { _Reads.push_back(iObject); },
        [&](bool iIsConfused) { _Confusions.push_back(iIsConfused); });
  }
  /// Whether a witness made now would equal this one. It reads what a new one would, in the same order, so that the
  /// contacts worked out on the way are the same, but keeps none of it.
  bool Holds(ZIMTopRibNuplet& iOuter, ZIMTopRibNuplet& iInner) const {
    const std::size_t nbSupports = static_cast<std::size_t>(iOuter.GetDimension());
    bool holds = _Topology == ZIMTopologyClock() && _Shapes == ShapesOf(iOuter) &&
                 _Orientation == iOuter.ComputeConventionalOrientation() &&
                 _Reads.size() == NbWitnessReads(iOuter.GetDimension()) && _Confusions.size() == nbSupports;
    std::size_t read = 0, confusion = 0;
    Visit(
        iOuter, iInner, [&](const void* iObject) { holds = holds && _Reads[read++] == iObject; },
        [&](bool iIsConfused) { holds = holds && _Confusions[confusion++] == iIsConfused; });
    return holds;
  }

 private:
  static std::uint64_t ShapesOf(ZIMTopRibNuplet& iOuter) {
    const ZIMCell* cell = iOuter.GetSupp(1)->GetSuppCell();
    return cell ? ZIMShapeEdits::Now(cell).time : 0;
  }
  /// Hands over, in one order, every object read and every confusion.
  template <class OnRead, class OnConfusion>
  static void Visit(ZIMTopRibNuplet& iOuter, ZIMTopRibNuplet& iInner, const OnRead& iOnRead,
                    const OnConfusion& iOnConfusion) {
    iOnRead(iOuter.GetGeoNuplet());
    for (int support = 1; support <= iOuter.GetDimension(); ++support) {
      for (const void* object : {static_cast<const void*>(iOuter.GetSupp(support)->GetSuppCell()),
                                 static_cast<const void*>(iOuter.GetTrack(support)),
                                 static_cast<const void*>(iOuter.GetGeoNuplet()->GetTrack(support - 1))})
        iOnRead(object);
      for (const int end : {kAtStart, kAtEnd}) {
        const ZIMSupContact contact = iInner.GetSupContact(end, support);
        for (const void* object :
             {static_cast<const void*>(contact.GetBaseCell()), static_cast<const void*>(contact.GetEndVertex()),
              static_cast<const void*>(contact.GetTrackCell()), static_cast<const void*>(contact.GetLinkCell())})
          iOnRead(object);
      }
      ZIMCell* along = nullptr;
      iOnConfusion(iInner.IsConfused(support, &along));
      iOnRead(along);
    }
  }

  std::uint64_t _Topology = 0;
  std::uint64_t _Shapes = 0;
  short _Orientation = 0;
  ZIMInlineVector<const void*, NbWitnessReads(2)> _Reads;
  ZIMInlineVector<bool, 2> _Confusions;
};

/// Where the ends of one section lie on the tracks of another. Each pass of the removal asks it again of the same
/// pairs; the answers hold while no section moves, and are forgotten before anything that may move one. Across the
/// closing test, which moves a section only in what the witness of an answer reads, an answer is kept with its witness.
class EndInclusions {
 public:
  /// As ZIMTopRibNuplet::IncludeEndNuplet at the start and then at the end of the inner section, which leaves a
  /// parameter as it was when its end is not included. Both ends are asked together, and kept together.
  std::array<bool, 2> IncludeEnds(ZIMTopRibNuplet* iOuter, ZIMTopRibNuplet* iInner, int iTrack, ZIMCrvParam& oStart,
                                  ZIMCrvParam& oEnd) {
    const Key startKey{iOuter, iInner, kAtStart, iTrack}, endKey{iOuter, iInner, kAtEnd, iTrack};
    const Answer* start = Find(startKey);
    const Answer* end = start ? Find(endKey) : nullptr;
    if (start && end && start->witness && !start->witness->Holds(*iOuter, *iInner)) {
      // What the closing test moved may have changed any answer.
      Forget();
      start = end = nullptr;
    }
    std::array<bool, 2> included{};
    std::array<ZIMCrvParam, 2> params;
    if (start && end) {
      included = {start->isIncluded, end->isIncluded};
      params = {start->param, end->param};
    } else {
      included = iOuter->IncludeEndsNuplet(iInner, iTrack, params);
      for (std::size_t side = 0; side < 2; ++side) {
        Keep(Answer{side == 0 ? startKey : endKey, included[side], included[side] ? params[side] : ZIMCrvParam(), {}});
      }
    }
    if (included[0]) oStart = params[0];
    if (included[1]) oEnd = params[1];
    return included;
  }
  void Forget() {
    _Answers.clear();
    _Index.clear();
  }
  /// Before the closing test: each answer found since the last one takes its witness, by which it holds from now on.
  void Witness() {
    const Answer* previous = nullptr;
    for (Answer& answer : _Answers) {
      if (answer.witness) {
        previous = nullptr;
        continue;
      }
      // The two ends of a pair are kept one after the other, and share their witness.
      const bool isSamePair =
          previous && previous->key.outer == answer.key.outer && previous->key.inner == answer.key.inner;
      answer.witness = isSamePair ? previous->witness
                                  : InclusionWitness(*const_cast<ZIMTopRibNuplet*>(answer.key.outer),
                                                     *const_cast<ZIMTopRibNuplet*>(answer.key.inner));
      previous = &answer;
    }
  }

 private:
  struct Key {
    const ZIMTopRibNuplet* outer;
    const ZIMTopRibNuplet* inner;
    int end;
    int track;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& iKey) const noexcept {
      const std::size_t hash =
          ZIMCombineHash(std::hash<const void*>()(iKey.outer), std::hash<const void*>()(iKey.inner));
      return hash * 8u ^ static_cast<std::size_t>(iKey.track * 2 + (iKey.end > 0 ? 1 : 0));
    }
  };
  struct Answer {
    Key key;
    bool isIncluded = false;
    ZIMCrvParam param;
    /// What it read, once a closing test may have moved it.
    std::optional<InclusionWitness> witness;
  };
  /// A removal asks of each pair of a range's sections with the ribbon's others, which a long ribbon makes many: past a
  /// few answers, they are found by their key. The index is only looked up, never walked, so no answer depends on where
  /// a section lies.
  static constexpr std::size_t kAnswersForIndex = 16;

  const Answer* Find(const Key& iKey) const {
    if (_Index.empty()) {
      const auto found = std::ranges::find(_Answers, iKey, &Answer::key);
      return found == _Answers.end() ? nullptr : &*found;
    }
    const auto found = _Index.find(iKey);
    return found == _Index.end() ? nullptr : &_Answers[found->second];
  }
  const Answer& Keep(const Answer& iAnswer) {
    _Answers.push_back(iAnswer);
    if (_Answers.size() == kAnswersForIndex) {
      for (std::size_t index = 0; index < _Answers.size(); ++index) _Index.emplace(_Answers[index].key, index);
    } else if (_Answers.size() > kAnswersForIndex) {
      _Index.emplace(iAnswer.key, _Answers.size() - 1);
    }
    return _Answers.back();
  }

  std::vector<Answer> _Answers;
  std::unordered_map<Key, std::size_t, KeyHash> _Index;
};

/// The labels under which a section's track and end vertices are traced.
struct SectionLabels {
  const char* track;
  const char* forward;
  const char* backward;
};
inline constexpr SectionLabels kRefLabels = {
    "TrackCell de RefNuplet de Tag = ", "Vertex Forward de RefNuplet de Tag = ",
    "Vertex Backward de RefNuplet de Tag = "};
inline constexpr SectionLabels kCurLabels = {
    "TrackCell de CurNuplet de Tag = ", "Vertex Forward de CurNuplet de Tag = ",
    "Vertex Backward de CurNuplet de Tag = "};

void TraceSection(const SectionLabels& iLabels, ZIMTopRibNuplet& iSection, int iSupport) {
  const auto traceTag = [](const char* iText, const ZIMGeometry* iCell) {
    if (iCell) Trace(iText, static_cast<unsigned>(iCell->GetTag()));
  };
  traceTag(iLabels.track, iSection.GetTrack(iSupport));
  traceTag(iLabels.forward, iSection.GetEndVertex(kAtEnd, iSupport));
  traceTag(iLabels.backward, iSection.GetEndVertex(kAtStart, iSupport));
  Trace("-----------------");
}

/// The overlap test of one pair of sections.
class OverlapTest {
 public:
  OverlapTest(ZIMTopRib& iRibbon, const Levels& iLevels, const RefGeometry& iRefGeometry, ZIMTopRibNuplet* iRef,
              int iRefIndex, ZIMTopRibNuplet* iCur, int iCurIndex, int iDir, EndInclusions& ioInclusions)
      : _Ribbon(iRibbon),
        _Levels(iLevels),
        _Geometry(iRefGeometry),
        _Ref(iRef),
        _RefIndex(iRefIndex),
        _Cur(iCur),
        _CurIndex(iCurIndex),
        _Dir(iDir),
        _Inclusions(ioInclusions) {}

  /// Whether the two sections lie on the same supports, and share their track curves.
  void CompareSupports(Overlap& ioResult) const;
  /// Whether one of them lies within the other along the tracks, and over which stretch.
  void Measure(Overlap& ioResult) const;

 private:
  bool IsNeighbourOnBothSides() const;
  /// The parameters of the two ends of a section.
  struct Ends {
    ZIMCrvParam start;
    ZIMCrvParam end;
  };
  bool Attempt(ZIMTopRibNuplet* iOuter, ZIMTopRibNuplet* iInner, bool iSameTracks, int& oTrack, Ends& oOuter,
               Ends& oInner) const;
  void TraceSecondAttempt() const;
  /// The stretches of the reference track between Ref's ends, in the order in which they are compared with Cur's span.
  /// Empty or cut short, and the result aborted, when Cur's track curve is missing.
  std::vector<ZIMCrvLimits> RefStretches(const Ends& iRef, Overlap& ioResult) const;
  ZIMCurve* CurTrackCurve(int iTrack) const { return ZIMCast<ZIMCurve>(_Cur->GetGeoNuplet()->GetTrack(iTrack - 1)); }

  ZIMTopRib& _Ribbon;
  const Levels& _Levels;
  const RefGeometry& _Geometry;
  ZIMTopRibNuplet* _Ref;
  int _RefIndex;
  ZIMTopRibNuplet* _Cur;
  int _CurIndex;
  int _Dir;
  EndInclusions& _Inclusions;
};

void OverlapTest::CompareSupports(Overlap& ioResult) const {
  ZIMTopRibGeoNuplet* curGeo = _Cur->GetGeoNuplet();
  const int nbSupports = _Geometry.tracks.Size();
  for (int support = 1; support <= nbSupports && (ioResult.sameTracks || ioResult.sameSupports); ++support) {
    if (curGeo->GetTrack(support - 1) != _Geometry.tracks[support]) ioResult.sameTracks = false;
    ZIMCell* cell = _Cur->GetSupp(support)->GetSuppCell();
    ZIMGeometry* geometry = cell ? cell->GetGeometry() : nullptr;
    ZIMGeometry* refGeometry = _Geometry.supports[support];
    if (!geometry || !refGeometry) {
      ZIMQRXnull();
      ioResult.abort = true;
      return;
    }

    bool isSame = geometry == refGeometry;
    const ZIMSurface* surface = ZIMCast<ZIMSurface>(geometry);
    const ZIMSurface* refSurface = ZIMCast<ZIMSurface>(refGeometry);
    if (!isSame && surface && refSurface && refSurface->HasSameGeometry(surface)) {
      // The comparison gives the parameter transformation between the two, which must be the identity.
      const ZIMMathTransformation2D parameters;
      isSame = (_Levels.newer && _Levels.newerSupportComparison) || IsIdentity2D(parameters);
    }
    if (!isSame) ioResult.sameSupports = false;
  }
}

bool OverlapTest::IsNeighbourOnBothSides() const {
  const int start = _Ribbon.GetStartOfRib(), end = _Ribbon.GetEndOfRib();
  const bool closed = _Ribbon.IsClosed();
  const int before = _RefIndex - 1 < start ? (closed ? end : 0) : _RefIndex - 1;
  const int after = _RefIndex + 1 > end ? (closed ? start : 0) : _RefIndex + 1;
  return _CurIndex == before && _CurIndex == after;
}

/// Whether the inner section lies within the outer one: the ends of both on the outer's reference track, whose number
/// comes back with the parameters.
bool OverlapTest::Attempt(ZIMTopRibNuplet* iOuter, ZIMTopRibNuplet* iInner, bool iSameTracks, int& oTrack, Ends& oOuter,
                          Ends& oInner) const {
  int startTrack = 0, endTrack = 0;
  iOuter->GetEndParam(kAtStart, oOuter.start, &startTrack);
  iOuter->GetEndParam(kAtEnd, oOuter.end, &endTrack);
  if (startTrack != endTrack) return false;
  oTrack = startTrack;
  if (iSameTracks) {
    iInner->GetEndParam(kAtStart, oInner.start, &startTrack);
    iInner->GetEndParam(kAtEnd, oInner.end, &endTrack);
    return startTrack == oTrack && endTrack == oTrack;
  }
  const std::array<bool, 2> included = _Inclusions.IncludeEnds(iOuter, iInner, oTrack, oInner.start, oInner.end);
  return included[0] && included[1];
}

void OverlapTest::TraceSecondAttempt() const {
  // The sections are read only to be shown.
  for (int support = 1; ZIMQRXOutput::GetOut().IsActive() && support <= _Geometry.tracks.Size(); ++support) {
    Trace("Support ", support);
    Trace("-----------------");
    TraceSection(kRefLabels, *_Ref, support);
    TraceSection(kCurLabels, *_Cur, support);
  }
  SetACheckPoint();
}

std::vector<ZIMCrvLimits> OverlapTest::RefStretches(const Ends& iRef, Overlap& ioResult) const {
  const ZIMCrvParam &refStart = iRef.start, &refEnd = iRef.end;
  const int track = ioResult.track;
  ZIMTopRibGeoNuplet* curGeo = _Cur->GetGeoNuplet();
  std::vector<ZIMCrvLimits> candidates;
  const auto trackLimits = [&](ZIMCrvLimits& oLimits) {
    ZIMCurve* curve = CurTrackCurve(track);
    if (!curve) {
      ZIMQRXnull();
      ioResult.abort = true;
      return false;
    }
    oLimits = curve->GetLimits();
    return true;
  };
  if (_Levels.newer && _Levels.newerSupportComparison) {
    const int orientation = curGeo->GetTrackOrientation(track - 1) * curGeo->GetCommonTrackOrientation();
    const bool crossesSeam = (orientation == 1 && refStart > refEnd) || (orientation == -1 && refStart < refEnd);
    if (crossesSeam) {
      ZIMCrvLimits whole;
      if (!trackLimits(whole)) return candidates;
      const ZIMCrvParam& first = orientation == 1 ? refEnd : refStart;
      const ZIMCrvParam& second = orientation == 1 ? refStart : refEnd;
      candidates.push_back(ZIMCrvLimits(whole.GetLow(), first));
      candidates.push_back(ZIMCrvLimits(second, whole.GetHigh()));
    } else {
      candidates.push_back(ZIMCrvLimits(refStart, refEnd));
    }
  } else {
    const int orientation = curGeo->GetCommonTrackOrientation();
    ZIMCrvLimits stretch;
    stretch.SetLow(orientation == 1 ? refStart : refEnd);
    stretch.SetHigh(orientation == 1 ? refEnd : refStart);
    candidates.push_back(stretch);
    if (refStart < refEnd && IsADirection(orientation)) {
      ZIMCrvLimits whole;
      if (!trackLimits(whole)) return candidates;
      // The older rule sets only the low end of this one, which leaves it empty.
      ZIMCrvLimits fromLow;
      fromLow.SetLow(whole.GetLow());
      if (orientation * _Dir == kForward)
        candidates.push_back(fromLow);
      else
        candidates.insert(candidates.begin(), fromLow);
    }
  }
  return candidates;
}

void OverlapTest::Measure(Overlap& ioResult) const {
  // The parameters of Ref's ends, and of Cur's, on the reference track.
  Ends ref, cur;
  int track = 0;
  // A closed ribbon of two sections: each lies between the ends of the other, which tells nothing, so that Ref is not
  // sought within Cur. What that search would leave in the ends and the track, the search the other way sets anew.
  const bool isEachWithinOther = _Levels.newer && !ioResult.sameTracks && IsNeighbourOnBothSides();
  ioResult.refWithinCur = !isEachWithinOther && Attempt(_Cur, _Ref, ioResult.sameTracks, track, cur, ref);
  if (!ioResult.refWithinCur && _Levels.symmetric) {
    ioResult.curWithinRef = Attempt(_Ref, _Cur, ioResult.sameTracks, track, ref, cur);
    if (ioResult.curWithinRef) TraceSecondAttempt();
  }
  if (!ioResult.refWithinCur && !ioResult.curWithinRef) return;
  ioResult.track = track;

  const std::vector<ZIMCrvLimits> candidates = RefStretches(ref, ioResult);
  if (ioResult.abort) return;
  const ZIMCrvLimits curSpan(cur.start, cur.end);
  ZIMTopRibGeoNuplet* curGeo = _Cur->GetGeoNuplet();
  for (const ZIMCrvLimits& candidate : candidates) {
    ZIMCrvLimits overlap;
    overlap.SetToIntersection(candidate, curSpan);
    ZIMGeometry* onCurve =
        _Levels.newer && ioResult.refWithinCur ? curGeo->GetTrack(track - 1) : _Geometry.tracks[track];
    if (!onCurve) {
      ZIMQRXnull();
      ioResult.abort = true;
      return;
    }
    const ZIMEdgeCurve* curve = ZIMCast<ZIMEdgeCurve>(onCurve);
    if (!overlap.IsEmpty() && curve &&
        curve->CompareParams(overlap.GetLow(), overlap.GetHigh()) == ZIMParamRelation::kDistinct) {
      ioResult.limits = overlap;
      ioResult.found = true;
      return;
    }
  }
}

/// What one cut did.
enum class CutResult { kNone, kCut, kAbort };

/// The removal itself, pass after pass.
class SelfIntersectionRemoval {
 public:
  SelfIntersectionRemoval(ZIMTopRib& ioRibbon, int iNbRanges, const int* iDirs, int* ioRanges, bool iCheckOutside)
      : _Ribbon(ioRibbon), _NbRanges(iNbRanges), _Dirs(iDirs), _Ranges(ioRanges), _CheckOutside(iCheckOutside) {}

  /// False when nothing was cut or closed, and when a geometry was missing.
  bool Run();

 private:
  /// The state of one pass.
  struct Pass {
    int range = 0;
    int dir = kForward;
    int scanDir = kForward;
    bool isBetweenRanges = false;
    int first = 0;
    int last = 0;
    int scanFrom = 0;
    int scanTo = 0;
  };
  /// The pair being examined, which a cut may move.
  struct Pair {
    ZIMTopRibNuplet* ref = nullptr;
    int refIndex = 0;
    ZIMTopRibNuplet* cur = nullptr;
    int curIndex = 0;
    bool isWholeRangeGone = false;
  };
  enum class PairResult { kGoOn, kDone, kAbort };

  /// kDone when the pass cut or closed the ribbon.
  PairResult RunPass(const Pass& iPass);
  /// Compares the supports of the pair, then treats a pair on the same supports in the older or the newer way.
  PairResult ProcessPair(const Pass& iPass, Pair& ioPair, const RefGeometry& iGeometry);
  PairResult ProcessOlder(const Pass& iPass, Pair& ioPair, const OverlapTest& iTest, Overlap& ioOverlap);
  PairResult ProcessNewer(const Pass& iPass, Pair& ioPair, const OverlapTest& iTest, Overlap& ioOverlap);
  CutResult Cut(const Pass& iPass, Pair& ioPair, const Overlap& iOverlap);
  /// Cuts the pair where it overlaps and keeps the books of the cut; kDone when it cut.
  PairResult CutOverlap(const Pass& iPass, Pair& ioPair, const Overlap& iOverlap);
  bool PutVertexInMiddle(const Pass& iPass, const Pair& iPair, const Overlap& iOverlap);
  /// Whether the ribbon closed.
  bool Bookkeep(const Pass& iPass, const Pair& iPair);
  bool ClosingTest(const Pass& iPass, const Pair& iPair);
  void ShowRemoval(const Pair& iPair) const;

  bool IsInside(int iIndex) const { return _Ribbon.GetStartOfRib() != 0 && _Ribbon.IsInEffectivePart(iIndex); }
  bool AreEndSections(const Pair& iPair) const {
    const int start = _Ribbon.GetStartOfRib(), end = _Ribbon.GetEndOfRib();
    return (iPair.refIndex == start && iPair.curIndex == end) || (iPair.refIndex == end && iPair.curIndex == start);
  }
  bool IsContinuous(const Pass& iPass, const Pair& iPair) {
    ZIMJointRecord record;
    return _Ribbon.CheckContinuity(iPair.ref, iPass.dir, iPair.cur, iPass.scanDir, record, nullptr, false, nullptr);
  }

  ZIMTopRib& _Ribbon;
  int _NbRanges;
  const int* _Dirs;
  int* _Ranges;
  bool _CheckOutside;
  Levels _Levels;
  bool _IsFacing = false;
  EndInclusions _Inclusions;
};

bool SelfIntersectionRemoval::Run() {
  if (_NbRanges < 1 || _NbRanges > 2) return false;
  ZIMSoftwareConfiguration* config = _Ribbon.GetSoftwareConfiguration();
  const char* label = "ZIMTopRib::RemoveSelfIntersecting";
  _Levels.newer = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_NewNotches_Two, config, label);
  _Levels.closesWhatever = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_LongPropagation_One, config, label);
  _Levels.symmetric = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Rib_SymetricOverlapDetection, config, label);
  _Levels.newerSupportComparison = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R17SP5, config, label);

  // A ribbon without effective part yet has only its two fronts, which face each other.
  int nbPasses = 2 * _NbRanges - 1;
  _IsFacing = _Levels.symmetric && _Ribbon.GetStartOfRib() == 0 && _Ribbon.GetEndOfRib() == 0;
  if (_IsFacing) nbPasses = _NbRanges == 1 ? 0 : 1;
  if (nbPasses < 1) return false;

  bool hasCut = false;
  for (int pass = 1; pass <= nbPasses; ++pass) {
    Pass plan;
    plan.range = pass < nbPasses || (nbPasses == 1 && _IsFacing) ? 0 : _NbRanges - 1;
    plan.dir = _Dirs[plan.range];
    plan.first = _Ranges[2 * plan.range];
    plan.last = _Ranges[2 * plan.range + 1];
    plan.isBetweenRanges = (nbPasses >= 2 && pass == 1) || (_IsFacing && nbPasses == 1);
    if (plan.isBetweenRanges) {
      if (_Dirs[1] != -_Dirs[0]) continue;
      plan.scanDir = -plan.dir;
      plan.scanFrom = _Ranges[2 * plan.range + 2];
      plan.scanTo = _Ranges[2 * plan.range + 3];
    } else {
      plan.scanDir = plan.dir;
      plan.scanFrom = plan.dir == kForward ? _Ribbon.GetStartOfRib() : _Ribbon.GetEndOfRib();
      plan.scanTo = plan.dir == kForward ? plan.first - 1 : plan.first + 1;
    }
    // A range that a former cut removed designates no section.
    if (!_Ribbon.HasIndex(plan.first) || !_Ribbon.HasIndex(plan.last)) continue;

    const PairResult result = RunPass(plan);
    if (result == PairResult::kAbort) return false;
    if (result == PairResult::kDone) hasCut = true;
  }
  return hasCut;
}

SelfIntersectionRemoval::PairResult SelfIntersectionRemoval::RunPass(const Pass& iPass) {
  RefGeometry geometry;
  int nbSupports = -1;
  for (int refIndex = iPass.first; (iPass.last - refIndex) * iPass.dir >= 0; refIndex += iPass.dir) {
    ZIMTopRibNuplet* ref = _Ribbon.GetNuplet(refIndex);
    if (nbSupports < 0) nbSupports = ref->GetDimension();
    geometry.tracks.RemoveAll();
    geometry.supports.RemoveAll();
    for (int support = 1; support <= nbSupports; ++support) {
      geometry.tracks.Append(ref->GetGeoNuplet()->GetTrack(support - 1));
      ZIMCell* cell = ref->GetSupp(support)->GetSuppCell();
      ZIM_RETURN_IF_NULL(cell, PairResult::kAbort);
      geometry.supports.Append(cell->GetGeometry());
    }

    if (iPass.scanFrom < 1 || iPass.scanTo < 1) continue;
    for (int curIndex = iPass.scanFrom; (iPass.scanTo - curIndex) * iPass.scanDir >= 0; curIndex += iPass.scanDir) {
      Pair pair{ref, refIndex, _Ribbon.GetNuplet(curIndex), curIndex};
      if (pair.cur->GetGeoNuplet() == ref->GetGeoNuplet()) continue;
      if (iPass.isBetweenRanges && !(_Levels.newer && AreEndSections(pair)) &&
          !(pair.cur->IsSolOk(*ref, false, ZIMTopRibPropagation::kNormal, nullptr) &&
            ref->IsSolOk(*pair.cur, false, ZIMTopRibPropagation::kNormal, nullptr)))
        continue;

      const PairResult result = ProcessPair(iPass, pair, geometry);
      if (result != PairResult::kGoOn) return result;
    }
  }
  return PairResult::kGoOn;
}

SelfIntersectionRemoval::PairResult SelfIntersectionRemoval::ProcessPair(const Pass& iPass, Pair& ioPair,
                                                                         const RefGeometry& iGeometry) {
  const OverlapTest test(_Ribbon, _Levels, iGeometry, ioPair.ref, ioPair.refIndex, ioPair.cur, ioPair.curIndex,
                         iPass.dir, _Inclusions);
  Overlap overlap;
  test.CompareSupports(overlap);
  if (overlap.abort) return PairResult::kAbort;
  if (!overlap.sameSupports) return PairResult::kGoOn;
  return _Levels.newer ? ProcessNewer(iPass, ioPair, test, overlap) : ProcessOlder(iPass, ioPair, test, overlap);
}

SelfIntersectionRemoval::PairResult SelfIntersectionRemoval::ProcessOlder(const Pass& iPass, Pair& ioPair,
                                                                          const OverlapTest& iTest,
                                                                          Overlap& ioOverlap) {
  // Two fronts that simply meet are joined where they meet.
  if (iPass.isBetweenRanges) {
    const int start = _Ribbon.GetStartOfRib(), end = _Ribbon.GetEndOfRib();
    const bool closesRibbon = iPass.dir == kForward ? ioPair.refIndex == end && ioPair.curIndex == start
                                                    : ioPair.refIndex == start && ioPair.curIndex == end;
    const bool isOutside = !_CheckOutside && !IsInside(ioPair.curIndex) && !IsInside(ioPair.refIndex);
    if (!closesRibbon && !isOutside) _Inclusions.Forget();
    if (!closesRibbon && !isOutside && IsContinuous(iPass, ioPair)) {
      Bookkeep(iPass, ioPair);
      return PairResult::kDone;
    }
  }

  iTest.Measure(ioOverlap);
  if (ioOverlap.abort) return PairResult::kAbort;
  if (!ioOverlap.found) return PairResult::kGoOn;
  return CutOverlap(iPass, ioPair, ioOverlap);
}

SelfIntersectionRemoval::PairResult SelfIntersectionRemoval::ProcessNewer(const Pass& iPass, Pair& ioPair,
                                                                          const OverlapTest& iTest,
                                                                          Overlap& ioOverlap) {
  iTest.Measure(ioOverlap);
  if (ioOverlap.abort) return PairResult::kAbort;
  if (ioOverlap.found) return CutOverlap(iPass, ioPair, ioOverlap);
  return ClosingTest(iPass, ioPair) ? PairResult::kDone : PairResult::kGoOn;
}

SelfIntersectionRemoval::PairResult SelfIntersectionRemoval::CutOverlap(const Pass& iPass, Pair& ioPair,
                                                                        const Overlap& iOverlap) {
  switch (Cut(iPass, ioPair, iOverlap)) {
    case CutResult::kAbort: return PairResult::kAbort;
    case CutResult::kNone: return PairResult::kGoOn;
    case CutResult::kCut: break;
  }
  Bookkeep(iPass, ioPair);
  return PairResult::kDone;
}

bool SelfIntersectionRemoval::ClosingTest(const Pass& iPass, const Pair& iPair) {
  if (!iPass.isBetweenRanges || !AreEndSections(iPair)) return false;
  if (!_CheckOutside && !IsInside(iPair.curIndex) && !IsInside(iPair.refIndex)) return false;
  _Inclusions.Witness();
  if (!IsContinuous(iPass, iPair) && !_Levels.closesWhatever) return false;
  _Ribbon.SetType(ZIMRibClosure::kUndecided);
  if (_Levels.closesWhatever) return _Ribbon.ZIMTopRib::CheckIfClosed(ZIMTopRibPropagation::kCoarse, true, true);
  return _Ribbon.CheckIfClosed(ZIMTopRibPropagation::kCoarse, true, false);
}

bool SelfIntersectionRemoval::PutVertexInMiddle(const Pass& iPass, const Pair& iPair, const Overlap& iOverlap) {
  ZIMBody* body = Required(_Ribbon.GetCreationBody());
  ZIMGeoFactory* factory = body->GetContainer();
  ZIM_RETURN_IF_NULL(factory, false);
  const ZIMCrvParam middle(0.5, iOverlap.limits);
  ZIMTopRibGeoNuplet* curGeo = iPair.cur->GetGeoNuplet();
  for (int support = 1; support <= iPair.ref->GetDimension(); ++support) {
    if (curGeo->GetTrackDimension(support - 1) != kEdgeDimension) continue;
    ZIMCrvParam param;
    curGeo->GetPointOnTrack(iOverlap.track - 1, middle, support - 1, param);
    ZIMCurve* curve = ZIMCast<ZIMCurve>(curGeo->GetTrack(support - 1));
    ZIMEdge* trackEdge = iPair.cur->GetTrackEdge(support);
    ZIM_RETURN_IF_NULL(curve && trackEdge && trackEdge->GetCurve(), false);
    ZIMPointOnEdgeCurve* point = factory->CreatePointOnEdgeCurve(curve, param, trackEdge->GetCurve());
    ZIMMacroPoint* macroPoint = factory->CreateMacroPoint({point});
    iPair.cur->SwapEndVertex(body->CreateVertex(macroPoint), support, iPass.scanDir);
  }
  return true;
}

CutResult SelfIntersectionRemoval::Cut(const Pass& iPass, Pair& ioPair, const Overlap& iOverlap) {
  _Inclusions.Forget();
  const int dir = iPass.dir, scanDir = iPass.scanDir;
  if (iPass.isBetweenRanges && !PutVertexInMiddle(iPass, ioPair, iOverlap)) return CutResult::kAbort;

  if (iOverlap.sameTracks) {
    ZIMTopRibGeoNuplet* curGeo = ioPair.cur->GetGeoNuplet();
    for (int support = 1; support <= ioPair.ref->GetDimension(); ++support)
      if (curGeo->GetTrackDimension(support - 1) == kEdgeDimension)
        ioPair.ref->SwapEndVertex(ioPair.cur->GetEndVertex(scanDir, support), support, dir);
    return CutResult::kCut;
  }
  if (iPass.isBetweenRanges)
    return ioPair.ref->IncludeEndNuplet(-scanDir, ioPair.cur, dir) ? CutResult::kCut : CutResult::kNone;

  bool isWhole = false;
  if (!ioPair.ref->IncludeEndNuplet(-scanDir, ioPair.cur, dir, nullptr, nullptr, nullptr, &isWhole, false,
                                    ZIMTopRibNuplet::kEveryTrack))
    return CutResult::kNone;
  if (!isWhole) return CutResult::kCut;

  // Nothing of Ref remains: it goes with all beyond it, and the section before it ends where Cur does.
  ShowRemoval(ioPair);
  const int kept = ioPair.refIndex - dir;
  int keptIndex = kept;
  _Ribbon.RemoveFrom(keptIndex, dir, true);
  const int lastEntry = 2 * iPass.range + 1;
  if ((ioPair.refIndex - iPass.first) * dir > 0)
    _Ranges[lastEntry] = kept;
  else
    ioPair.isWholeRangeGone = true;
  if (dir == kBackward) {
    // The list now starts at the kept section.
    const int shift = ioPair.refIndex;
    for (int entry = 0; entry < 2 * _NbRanges; ++entry) _Ranges[entry] -= shift;
    ioPair.curIndex -= shift;
  } else if (ioPair.isWholeRangeGone) {
    _Ranges[lastEntry - 1] = _Ranges[lastEntry] = 0;
  }
  ioPair.refIndex = keptIndex;
  ioPair.ref = _Ribbon.GetNuplet(keptIndex);
  ioPair.ref->IncludeEndNuplet(-scanDir, ioPair.cur, dir);
  return CutResult::kCut;
}

bool SelfIntersectionRemoval::Bookkeep(const Pass& iPass, const Pair& iPair) {
  _Inclusions.Forget();
  const int nbEntries = 2 * _NbRanges;
  std::vector<ZIMTopRibNuplet*> kept(nbEntries, nullptr);
  for (int entry = 0; entry < nbEntries; ++entry)
    if (_Ranges[entry] > 1) kept[entry] = _Ribbon.GetNuplet(_Ranges[entry]);

  _Ribbon.SetEndOfRib(iPair.refIndex, iPass.dir);
  if (!iPair.isWholeRangeGone) kept[2 * iPass.range + 1] = iPair.ref;
  bool isClosed = false;
  if (iPass.isBetweenRanges) {
    _Ribbon.SetEndOfRib(iPair.curIndex, iPass.scanDir);
    _Ribbon.SetType(ZIMRibClosure::kUndecided);
    kept[2 * iPass.range + 3] = iPair.cur;
    isClosed = _Ribbon.CheckIfClosed(ZIMTopRibPropagation::kCoarse, true, false);
  }
  if (_Levels.newer && !isClosed) isClosed = ClosingTest(iPass, iPair);
  if (!isClosed) _Ribbon.RemoveUnusedNuplets(iPass.dir, true, true);

  for (int entry = 0; entry < nbEntries; ++entry)
    if (kept[entry]) _Ranges[entry] = _Ribbon.GetNupletList().Locate(kept[entry]);
  return isClosed;
}

void SelfIntersectionRemoval::ShowRemoval(const Pair& iPair) const {
  if (!ZIMMathDebug::IsActive()) [[likely]]
    return;
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel);
  if (!debug) return;
  ZIMGeoFactory* factory = _Ribbon.GetCreationBody()->GetContainer();
  const int start = _Ribbon.GetStartOfRib(), end = _Ribbon.GetEndOfRib();
  ZIMListPtrZIMGeometry shown;
  std::string text;
  try {
    for (int index = start; index >= 1 && index <= end; ++index) {
      ZIMTopRibNuplet* section = _Ribbon.GetNuplet(index);
      Trace("ZIMTopRib:RemoveSelfIntersecting Nuplet ", index, " = ", static_cast<const void*>(section));
      const bool isCur = index == iPair.curIndex;
      const std::string label = Format(isCur ? "    = %d" : "%d", index);
      for (int support = 1; support <= 2 && support <= section->GetDimension(); ++support)
        ShowNuplet(factory, section, support, kNoBreak, kKeepShown, isCur ? kColourByDepth : kColourTeal, label.c_str(),
                   &shown);
    }
    text = Format("SelfInt %d %d", start, end);
  } catch (const ZIMError&) {
    text = Format("Debug Error SelfInt %d %d", iPair.refIndex, iPair.curIndex);
  }
  debug->CheckPoint(text);
  iPair.ref->CleanDebug(&shown);
}

}  // namespace

bool ZIMTopRib::RemoveSelfIntersecting(int iNbRanges, const int* iDirs, int* ioRanges, bool iCheckOutside) {
  ZIM_RETURN_IF_NULL(iDirs && ioRanges, false);
  return SelfIntersectionRemoval(*this, iNbRanges, iDirs, ioRanges, iCheckOutside).Run();
}
