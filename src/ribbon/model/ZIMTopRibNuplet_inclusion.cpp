// Whether a known contact lies on the tracks that the geometric section computed, and where.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMInclusion.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/track_parameters.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

/// Below this cosine, half a degree from a right angle, the start direction tells nothing.
constexpr double kLeastStartCosine = ZIMHalfDegree;
/// In resolutions: nearer than this to the closing point of a track, a solution may belong to either end.
constexpr double kClosingPointMargin = 10;

/// Null unless that track, from 0, is a curve.
ZIMCurve* CurveTrack(ZIMTopRibGeoNuplet* iGeometry, int iTrack) {
  return iGeometry->GetTrackDimension(iTrack) == kEdgeDimension ? ZIMCast<ZIMCurve>(iGeometry->GetTrack(iTrack))
                                                                : nullptr;
}

// Gives 1 when both run the same way, -1 when they run opposite, and 0 when the track has no edge
// curve to compare them on. For example, 1 for the curve and -1 for the track multiply to -1. The
// 0 carries through the product in IsParamInsideLimitsOfSolCurve, where it means that the side of
// a limit cannot be told.
short RelativeOrientation(const ZIMCurve* iCurve, const ZIMCurve* iTrack) {
  if (iCurve == iTrack) return 1;
  const ZIMEdgeCurve* common = iTrack->GetEdgeCurve();
  return common ? common->GetOrientation(iCurve) * common->GetOrientation(iTrack) : 0;
}

/// The search for one point of a support on its curve track.
struct TrackSearch {
  ZIMTopRibNuplet& section;
  int support;
  ZIMCurve* track;
  double tolerance;
  // Chooses the source of the limits: the end parameters of the section itself, or those that its
  // geometry gives for inclusion tests.
  bool usesEndParams;
  // Optional memory of the caller, null when nothing is to be kept. A stored range is recognised
  // by its curve and by the choice of end parameters alone, so it may be reused only while the
  // section, the support and the ends stay the same.
  ZIMTopRibNuplet::TrackRange* range;

  ZIMCrvLimits RangeOn(const ZIMCurve* iCurve) const {
    if (range && range->curve == iCurve && range->usesEndParams == usesEndParams) return range->limits;
    const ZIMCrvLimits limits = WorkOutRangeOn(iCurve);
    if (range) *range = {iCurve, usesEndParams, limits};
    return limits;
  }

  ZIMCrvLimits WorkOutRangeOn(const ZIMCurve* iCurve) const {
    ZIMCrvParam start, end;
    if (usesEndParams) {
      section.GetEndParam(kAtStart, support, start);
      section.GetEndParam(kAtEnd, support, end);
    } else {
      section.GetGeoNuplet()->GetParamsForInclusionTest(support - 1, start, end);
    }
    // Both ends are parameters of the track, while the search runs on iCurve, which may be a
    // pcurve with its own parameters. They have to be carried over before they can serve as
    // limits.
    return {CarryTrackParam(start, track, iCurve), CarryTrackParam(end, track, iCurve)};
  }

  // Searches in the parameter space of the face, so the solutions are parameters of the pcurve,
  // not of the track. A caller that needs them on the track must carry them over from the curve
  // returned in oCurve.
  int OnFace(const ZIMFace* iFace, const ZIMSurParam& iPoint, ZIMTopRibNuplet::TrackSolutions* oParams,
             ZIMCurve** oCurve) const {
    const ZIMEdgeCurve* edgeCurve = track->GetEdgeCurve();
    ZIMPCurve* pcurve = edgeCurve ? edgeCurve->GetPCurve(iFace->GetSurface()) : nullptr;
    // A curve track with no pcurve on its support face is treated as a broken model and raises an
    // error, unlike a point that is merely off the track, which gives 0.
    if (!pcurve) ThrowInternalError(kCodeMissingGeometry);
    if (oCurve) *oCurve = pcurve;

    ZIMInclusionPtPCrv inclusion(iPoint, pcurve, nullptr, tolerance);
    inclusion.SetLimits(RangeOn(pcurve));
    inclusion.Run();
    while (oParams && inclusion.NextPoint()) oParams->push_back(inclusion.GetParam());
    return inclusion.GetNumberOfPoints();
  }

  // Searches in space, and gives its solution as a parameter of the track itself. At most one
  // solution is stored even when the count is higher, so the count, not the length of oParams,
  // tells whether the answer is ambiguous.
  int OnEdge(const ZIMEdge* iEdge, const ZIMCrvParam& iPoint, ZIMTopRibNuplet::TrackSolutions* oParams,
             ZIMCurve** oCurve) const {
    const ZIMEdgeCurve* curve = iEdge->GetCurve();
    ZIM_RETURN_IF_NULL(curve, 0);
    if (oCurve) *oCurve = track;

    // When the edge lies on the very curve of the track, the given parameter is already the one
    // and only solution and no search is run.
    ZIMCrvParam solution = iPoint;
    int count = 1;
    if (curve != track) {
      const ZIMSoftwareConfiguration* config = section.GetSoftwareConfiguration();
      ZIMInclusionPtCrv inclusion(curve->EvalPoint(iPoint), track->GetEdgeCurve(), track, tolerance);
      // Below this level the search is not limited beforehand, and the test against the ends of
      // the track further down is what rejects a point outside them.
      if (HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Two, config, "ZIMTopRibNuplet::IsPointIncludedOnTrack"))
        inclusion.SetLimits(RangeOn(track));
      inclusion.Run();
      if (!inclusion.HasSolution()) return 0;
      count = inclusion.GetNumberOfPoints();
      solution = inclusion.GetParam();
    }
    // This may also move the solution: one slightly beyond an end but within tolerance is set on
    // that end, and the moved value is what gets stored.
    if (!section.IsParamInsideLimitsOfSolCurve(solution, track, support, tolerance, true)) return 0;
    if (oParams) oParams->push_back(solution);
    return count;
  }
};

// Evaluates the contact on its support, an edge or a face, and compares it with the point in
// space. Squares are compared to spare a root: with a tolerance of 0.1, a distance of 0.05 gives
// 0.0025 < 0.01 and passes. A distance equal to the tolerance fails.
bool IsOnPointTrack(const ZIMPoint* iTrack, const ZIMCell* iCell, ZIMXParam& ioPoint, double iTolerance) {
  ZIM_RETURN_IF_NULL(iTrack, false);
  ZIMMathPoint point;
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) {
    ZIM_RETURN_IF_NULL(edge->GetCurve(), false);
    point = edge->GetCurve()->EvalPoint(ioPoint.AsCrvParam());
  } else if (const ZIMFace* face = ZIMCast<ZIMFace>(iCell)) {
    ZIM_RETURN_IF_NULL(face->GetSurface(), false);
    point = face->GetSurface()->EvalPoint(ioPoint.AsSurParam());
  } else {
    return false;
  }
  return point.SquareDistanceTo(iTrack->GetMathPoint()) < iTolerance * iTolerance;
}

bool IsNearClosingPoint(const ZIMCurve* iTrack, std::span<const ZIMCrvParam> iSolutions, double iResolution) {
  const ZIMMathPoint start = iTrack->EvalPoint(iTrack->GetStartLimit());
  const ZIMMathPoint end = iTrack->EvalPoint(iTrack->GetEndLimit());
  // An open track has no closing point, so the answer is false wherever the solutions lie.
  if (start.DistanceTo(end) >= iResolution) return false;
  return std::ranges::any_of(iSolutions, [&](const ZIMCrvParam& iSolution) {
    const ZIMMathPoint point = iTrack->EvalPoint(iSolution);
    return std::min(point.DistanceTo(start), point.DistanceTo(end)) < kClosingPointMargin * iResolution;
  });
}

/// One entry for each track of a section, held inside the list: a section has at most four.
template <class T>
using PerTrack = ZIMInlineVector<T, kMaxNbSupports>;

template <class T>
PerTrack<T> MakePerTrack(int iSize) {
  PerTrack<T> items;
  items.resize(static_cast<std::size_t>(iSize));
  return items;
}

/// One attempt to make a contact an end of a section. Its arrays have one entry per track.
class ContactInclusion {
 public:
  // Keeps references to the section and to the contacts, so both must outlive this object. The
  // contacts are changed in place.
  ContactInclusion(ZIMTopRibNuplet& ioSection, ZIMSupContacts& ioContacts, double iTolerance)
      : _Section(ioSection), _Contacts(ioContacts), _Tolerance(iTolerance) {}

  // The order matters. The gaps set the tolerance of Locate; ChooseSolutions fixes the reference
  // track that the later steps index with; and the kept parameters must be final before
  // AttachVertices records them as points. A false answer from ChooseSolutions comes before the
  // contacts or the section's end vertices are touched.
  bool Run(int iEnd, int iContact) {
    if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_GestionInitExit, _Config, kGapLabel)) MeasureVertexGaps();
    for (int track = 0; track < _Size; ++track) Locate(iContact, track);
    if (!ChooseSolutions()) return false;
    // Has to come before ManageErrorOnInclusion, which reads the common orientation to choose
    // between the lowest and the highest place.
    if (iContact == kInitContact) OrientTracks();
    _Section.ManageErrorOnInclusion(_Contacts, _Kept, _Curves, _Counts, _Reference + 1, iEnd);
    _Section.SetInitOrExitVertices(iEnd, &_Contacts);
    return AttachVertices(iEnd);
  }

 private:
  static constexpr const char* kGapLabel = "ZIMTopRibNuplet::SetInitAndExitOnGeometry";
  static constexpr const char* kLabel = "ZIMTopRibNuplet::IncludeContact";

  bool HasGapPerSupport() const { return HasLevel(ZIMQRXVersionLevel_Rib_GestionInitExitGap, _Config, kGapLabel); }
  // Below the level, the vertex of the first contact stands for all the tracks.
  const ZIMVertex* GapVertex(int iTrack) const { return _Contacts[HasGapPerSupport() ? iTrack : 0].GetEndVertex(); }
  // A shell is given only when the contact is linked to its end vertex itself; in the other cases
  // the gap is computed without one.
  const ZIMShell* GapShell(int iTrack) const {
    if (!HasGapPerSupport() || _Contacts[iTrack].GetLinkCell() != _Contacts[iTrack].GetEndVertex()) return nullptr;
    return ZIMCast<ZIMShell>(_Section.GetSupportDomain(iTrack + 1));
  }

  void MeasureVertexGaps() {
    for (int track = 0; track < _Size; ++track)
      ComputeGapOnVertex(_Config, GapVertex(track), _Body, _Gaps[track], GapShell(track));
    ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
    for (const double gap : _Gaps) {
      if (gap < _Resolution || !out.IsActive()) continue;
      out << "YKE_ZIMTopRibNuplet_SetInitExitOnGeometry : GapVertex = ";
      for (const double each : _Gaps) out << each << ' ';
      out << std::endl;
    }
  }

  void Locate(int iContact, int iTrack) {
    ZIMXParam* point = _Section.GetTool()->GetContactXParam(iContact, iTrack + 1);
    // With no point for this support, the count, solutions and curve of the track stay as they
    // were made.
    if (!point) return;
    const bool hasGap = _Gaps[iTrack] >= _Resolution;
    // A gap at the vertex widens the tolerance, but never below the one asked for. With a
    // resolution of 0.001 and a tolerance of 0.01, a gap of 0.02 gives 0.021, while a gap of 0.005
    // gives 0.006 and so leaves 0.01.
    const double tolerance = hasGap ? std::max(_Resolution + _Gaps[iTrack], _Tolerance) : _Tolerance;
    _Counts[iTrack] =
        _Section.IsPointIncludedOnTrack(*point, iTrack + 1, tolerance, &_Solutions[iTrack], &_Curves[iTrack], false);
    // A provisional choice: when there are several solutions, ChooseSolutions replaces it or gives
    // up.
    if (!_Solutions[iTrack].empty()) _Kept[iTrack] = _Solutions[iTrack].front();
    // The widened tolerance may accept a point that lies further from the vertex than the gap
    // justifies. Setting the count to 0 makes ChooseSolutions refuse the whole contact.
    if (hasGap && _Counts[iTrack] > 0 && _Curves[iTrack] && WidensGap(iTrack)) _Counts[iTrack] = 0;
  }

  // Computes the gap again with the solution's own point included, and compares it with the first
  // one. With a gap of 0.02 and an epsilon of 0.001, a new gap of 0.0205 is accepted and one of
  // 0.022 is not.
  bool WidensGap(int iTrack) const {
    double gap = 0;
    ComputeGapOnVertex(_Config, GapVertex(iTrack), _Curves[iTrack]->EvalPoint(_Kept[iTrack]), _Body, gap,
                       GapShell(iTrack));
    const double epsilon = HasLevel(ZIMQRXVersionLevel_PCurvePCurveSignature, _Config, kLabel)
                               ? _Resolution
                               : ZIMGetTolerance(_Factory).GetLengthEpsilon();
    return gap > _Gaps[iTrack] + epsilon;
  }

  /// Leaves one solution on each track, or answers false.
  bool ChooseSolutions() {
    while (_Reference < _Size && !(_Counts[_Reference] == 1 && _Curves[_Reference])) ++_Reference;
    // Without one unambiguous solution on a curve there is nothing from which the other tracks
    // could be worked out. Point tracks cannot serve, as they return no curve.
    if (_Reference == _Size) return false;

    int total = std::accumulate(_Counts.begin(), _Counts.end(), 0);
    if (total > _Size && !_Section.IsSingleTrack()) {
      // The selection overwrites the counts, so this copy is what shows afterwards on which tracks
      // the parameter was replaced.
      const PerTrack<int> found = _Counts;
      _Section.SelectIncludedPointUsingReport(_Reference, _Counts, _Solutions, _Kept, total);
      // What it reports is a parameter of the track, which the found curve need not share.
      for (int track = 0; track < _Size; ++track)
        if (_Counts[track] != found[track])
          _Kept[track] = CarryTrackParam(_Kept[track], CurveTrack(_Geometry, track), _Curves[track]);
    }
    // The selection lowers the total when it succeeds, so a total still above the number of tracks
    // means an ambiguity that remains. The zeros need their own test, since counts of 1, 2 and 0
    // also add up to 3 on three tracks.
    if (total > _Size || std::ranges::count(_Counts, 0) > 0) return false;
    return _Section.SolveUnknownParam(_Kept, _Curves, _Counts, _Reference + 1);
  }

  void OrientTracks() {
    if (_Geometry->GetCommonTrackOrientation() != kNoOrientation) return;
    // The directions may be missing, or fewer than the tracks. The orientation is then left
    // undecided.
    const std::vector<ZIMMathDirection>* directions = nullptr;
    _Section.GetTool()->GetInitContact(&directions);
    if (!directions || _Reference >= std::ssize(*directions)) return;
    const ZIMMathVector tangent =
        _Curves[_Reference]->Eval(_Kept[_Reference], ZIMCrvEvalCommand::EvalFirstDerivative).first;
    // The tolerance as least divisor avoids a division by zero where the derivative vanishes; the
    // cosine then comes out as 0 and decides nothing.
    const double cosine = Dot(tangent, (*directions)[_Reference]) / std::max(tangent.Norm(), _Tolerance);
    // A cosine of 0.7 sets 1 and one of -0.7 sets -1, while 0.001 is too close to a right angle
    // and sets nothing.
    if (std::abs(cosine) > kLeastStartCosine) _Geometry->SetCommonTrackOrientation(cosine > 0 ? 1 : -1);
  }

  // Replaces the vertex of each contact by the one that the section uses at this end, and records
  // the solution on it where the track is a curve. A missing vertex stops the loop with false,
  // after the earlier tracks have been dealt with.
  bool AttachVertices(int iEnd) {
    ZIMVertex* first = nullptr;
    for (int track = 0; track < _Size; ++track) {
      ZIMSupContact& contact = _Contacts[track];
      if (!contact.GetEndVertex()) continue;
      contact.SetEndVertex(_Section.GetEndVertex(iEnd, track + 1));
      ZIMCurve* curve = CurveTrack(_Geometry, track);
      // A later point track that shares the first vertex needs no more work, as its contact has
      // just been given that vertex. A curve track goes on even then, because its own solution
      // must still be recorded.
      if (!first)
        first = contact.GetEndVertex();
      else if (contact.GetEndVertex() == first && !curve)
        continue;

      ZIMVertex* former = nullptr;
      ZIMVertex* vertex = _Section.GetVertexInNuplet(iEnd, track + 1, &former);
      // The contact was set from the section a few steps above, so any other former vertex means
      // that the two no longer agree.
      if (contact.GetEndVertex() != former) ThrowInternalError(kCodeBadTopology);
      // Keeps the comparison for the later tracks on the vertex now in use, in case the first one
      // has been exchanged.
      if (first == former) first = vertex;
      contact.SetEndVertex(vertex);
      ZIM_RETURN_IF_NULL(vertex, false);
      if (curve) RecordPoint(track, curve, vertex);
    }
    return true;
  }

  bool AreAllTracksOneCurve() const {
    for (int track = 1; track < _Size; ++track)
      if (CurveTrack(_Geometry, track) != CurveTrack(_Geometry, 0)) return false;
    return true;
  }

  void RecordPoint(int iTrack, const ZIMCurve* iTrackCurve, ZIMVertex* ioVertex) {
    // When all the tracks are one curve, they share a single point, and each further track adds
    // its own curve and parameter to it instead of creating a second point at the same place.
    if (_FirstPoint && AreAllTracksOneCurve()) return _FirstPoint->AddPair(_Curves[iTrack], _Kept[iTrack]);
    ZIM_RETURN_IF_NULL(ioVertex->GetMacroPoint());
    ZIMPointOnEdgeCurve* point =
        _Factory->CreatePointOnEdgeCurve(_Curves[iTrack], _Kept[iTrack], iTrackCurve->GetEdgeCurve());
    if (!_FirstPoint) _FirstPoint = point;
    // Must come before the removal below, since the macro point is the user that keeps the point
    // in being, also for the pairs that later tracks may add.
    ioVertex->GetMacroPoint()->AddPoint(point);
    // It goes with its last user.
    _Factory->Remove(point);
  }

  ZIMTopRibNuplet& _Section;
  ZIMSupContacts& _Contacts;
  const double _Tolerance;
  // Members are initialised in the order of their declaration. This one has to stay ahead of the
  // arrays sized by it, just as _Factory has to stay ahead of _Resolution.
  const int _Size = _Section.GetDimension();
  ZIMTopRibGeoNuplet* const _Geometry = _Section.GetGeoNuplet();
  ZIMGeoFactory* const _Factory = _Section.GetFactory();
  const ZIMBody* const _Body = _Section.GetCreationBody();
  const ZIMSoftwareConfiguration* const _Config = _Section.GetSoftwareConfiguration();
  const double _Resolution = _Factory->GetResolution();

  PerTrack<double> _Gaps = MakePerTrack<double>(_Size);
  PerTrack<int> _Counts = MakePerTrack<int>(_Size);
  std::vector<ZIMTopRibNuplet::TrackSolutions> _Solutions = std::vector<ZIMTopRibNuplet::TrackSolutions>(_Size);
  // Each parameter belongs to the curve at the same index in _Curves, which may be a pcurve or the
  // track. The two must be changed together.
  PerTrack<ZIMCrvParam> _Kept = MakePerTrack<ZIMCrvParam>(_Size);
  /// The curves that the solutions are on.
  PerTrack<ZIMCurve*> _Curves = MakePerTrack<ZIMCurve*>(_Size);
  /// The first track with a single solution on a curve.
  int _Reference = 0;
  ZIMPointOnEdgeCurve* _FirstPoint = nullptr;
};

}  // namespace

// Missing data, such as no geometry or a contact without an end vertex, gives false with the
// contacts unchanged. A wrong end, a negative contact or too short a list raises an error instead.
bool ZIMTopRibNuplet::IncludeContact(int iEnd, int iContact, ZIMSupContacts& ioContacts, double iTolerance) {
  Required(_Tool);
  ZIM_RETURN_IF_NULL(GetCreationBody() && GetFactory(), false);
  if (!_GeoNuplet) return false;
  if (!IsADirection(iEnd) || iContact < 0 || std::ssize(ioContacts) < GetDimension())
    ThrowInternalError(kCodeBadTopology);
  for (int track = 0; track < GetDimension(); ++track)
    if (!ioContacts[track].GetEndVertex()) return false;
  return ContactInclusion(*this, ioContacts, iTolerance).Run(iEnd, iContact);
}

// Returns the number of solutions. The outputs are cleared first, so nothing from an earlier call
// remains when the answer is 0. On a point track the answer is 1 or 0, and neither a parameter nor
// a curve is given.
int ZIMTopRibNuplet::IsPointIncludedOnTrack(ZIMXParam& ioPoint, int iSupport, double iTolerance,
                                            ZIMTopRibNuplet::TrackSolutions* oParams, ZIMCurve** oCurve,
                                            bool iUseEndParams, TrackRange* ioRange) {
  const int track = SlotIndex(iSupport);
  if (oParams) oParams->clear();
  if (oCurve) *oCurve = nullptr;
  ZIMGeometry* geometry = GetGeoNuplet()->GetTrack(track);
  ZIM_RETURN_IF_NULL(geometry, 0);
  const ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  if (!cell) return 0;

  if (_GeoNuplet->GetTrackDimension(track) == kVertexDimension)
    return IsOnPointTrack(ZIMCast<ZIMPoint>(geometry), cell, ioPoint, iTolerance) ? 1 : 0;
  const TrackSearch search{*this, iSupport, CurveTrack(_GeoNuplet, track), iTolerance, iUseEndParams, ioRange};
  if (!search.track) return 0;
  if (const ZIMFace* face = ZIMCast<ZIMFace>(cell)) return search.OnFace(face, ioPoint.AsSurParam(), oParams, oCurve);
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) return search.OnEdge(edge, ioPoint.AsCrvParam(), oParams, oCurve);
  return 0;
}

// Tests the parameter against both ends of the track, each carried over to iCurve. With iSnap, a
// parameter beyond an end but within tolerance is moved onto it, and the other end is then tested
// with the moved value.
bool ZIMTopRibNuplet::IsParamInsideLimitsOfSolCurve(ZIMCrvParam& ioParam, ZIMCurve* iCurve, int iSupport,
                                                    double iTolerance, bool iSnap) {
  const ZIMCurve* track = ConvertToCurve(GetGeoNuplet()->GetTrack(iSupport - 1));
  ZIM_RETURN_IF_NULL(track && iCurve, false);
  const short conventional = ComputeConventionalOrientation();
  const int sense = RelativeOrientation(iCurve, track) * _GeoNuplet->GetTrackOrientation(iSupport - 1) * conventional;

  for (const int end : kBothEnds) {
    // The conventional orientation is already a factor of the sense, so the ends are exchanged
    // along with it. Changing one without the other would test each limit from the wrong side.
    const ZIMCrvParam* onTrack = _GeoNuplet->GetEndParam(iSupport - 1, conventional == -1 ? -end : end);
    // An end without a parameter sets no limit on that side.
    if (!onTrack) continue;
    const ZIMCrvParam limit = CarryTrackParam(*onTrack, track, iCurve);
    // Turns the difference of parameters into an approximate length, to compare it with a
    // tolerance in space. A parameter of 5.02 against a limit of 5, where the derivative has a
    // norm of 2, gives 0.04.
    const double length =
        (ioParam - limit) * iCurve->Eval(ioParam, ZIMCrvEvalCommand::EvalFirstDerivative).first.Norm();
    const bool isBeyond = length * sense * end > 0;
    if (std::abs(length) > iTolerance) {
      // Without a known sense, inside and outside cannot be told apart, so a limit further away
      // than the tolerance refuses the parameter on either side.
      if (isBeyond || !IsADirection(sense)) return false;
    } else if (iSnap && isBeyond && IsADirection(sense)) {
      ioParam = limit;
    }
  }
  return true;
}

// Settles the ambiguous tracks from the single solution on the reference track. It acts when every
// other track has several solutions: counts of 1, 2, 2 become 1, 1, 1 with a total of 3, while 1,
// 2, 1 is left as it is. When any condition fails, nothing is changed and the caller still sees
// the high total.
void ZIMTopRibNuplet::SelectIncludedPointUsingReport(int iReferenceTrack, std::span<int> ioCounts,
                                                     std::span<const TrackSolutions> iSolutions,
                                                     std::span<ZIMCrvParam> ioKept, int& ioTotal) {
  const ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  const ZIMTopRibSupport* support = GetSupp(iReferenceTrack + 1);
  const ZIMTopRibMacroTool* macroTool = GetMacroTool();
  for (int rank = 1; rank <= macroTool->GetNbGuideSupp(); ++rank)
    if (macroTool->GetPosGuide(rank) == iReferenceTrack + 1) return;
  // On an edge support the kept parameter is already one of the track, which is what
  // GetPointOnTrack is given below.
  if (!ZIMCast<ZIMEdge>(support->GetSuppCell()) || !_GeoNuplet) return;
  for (int track = 0; track < GetDimension(); ++track)
    if (track != iReferenceTrack && ioCounts[track] <= 1) return;

  const ZIMCurve* reference = CurveTrack(_GeoNuplet, iReferenceTrack);
  ZIM_RETURN_IF_NULL(reference);
  // On a closed track the same place has a parameter at each end, and the wrong one could put the
  // other tracks at the opposite end of the section.
  if (IsNearClosingPoint(reference, iSolutions[iReferenceTrack], factory->GetResolution())) return;

  for (int track = 0; track < GetDimension(); ++track) {
    if (track == iReferenceTrack) continue;
    _GeoNuplet->GetPointOnTrack(iReferenceTrack, ioKept[iReferenceTrack], track, ioKept[track]);
    ioCounts[track] = 1;
  }
  ioTotal = GetDimension();
}

// Replaces the ambiguous solutions by the places that correspond to the reference solution. A
// track with no solution makes the answer false, but the loop still completes the others.
bool ZIMTopRibNuplet::SolveUnknownParam(std::span<ZIMCrvParam> ioKept, std::span<ZIMCurve*> ioCurves,
                                        std::span<const int> iCounts, int iReferenceSupport) {
  if (!_GeoNuplet || iReferenceSupport == 0 || ioKept.empty() || ioCurves.empty()) return false;
  const int reference = SlotIndex(iReferenceSupport);
  const ZIMCrvParam param = CarryTrackParam(ioKept[reference], ioCurves[reference], CurveTrack(_GeoNuplet, reference));

  bool areAllIncluded = true;
  for (int track = 0; track < GetDimension(); ++track) {
    if (iCounts[track] < 1) areAllIncluded = false;
    if (iCounts[track] < 2) continue;
    _GeoNuplet->GetPointOnTrack(reference, param, track, ioKept[track]);
    // The new parameter is one of the track, so the curve has to change with it.
    ioCurves[track] = ConvertToCurve(_GeoNuplet->GetTrack(track));
  }
  return areAllIncluded;
}

// Brings the tracks to one common place when their solutions disagree along the section. All the
// solutions are first compared on the reference track; then the rolling supports whose contact is
// not on a border are moved to the chosen place.
void ZIMTopRibNuplet::ManageErrorOnInclusion(const ZIMSupContacts& iContacts, std::span<ZIMCrvParam> ioKept,
                                             std::span<ZIMCurve*> ioCurves, std::span<const int> iCounts,
                                             int iReferenceSupport, int iEnd) {
  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();
  const int reference = SlotIndex(iReferenceSupport);
  const bool needsTrueBorder = HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, GetSoftwareConfiguration(),
                                        "ZIMTopRibNuplet::ManageErrorOnInclusion");
  const auto isFound = [&](int iTrack) { return iCounts[iTrack] == 1 && ioCurves[iTrack]; };
  const auto isRolling = [&](int iTrack) { return (GetSupp(iTrack + 1)->GetSupportType() & kSupportRolling) != 0; };
  const auto isOnBorder = [&](int iTrack) {
    const ZIMSupContact& contact = iContacts[iTrack];
    if (!needsTrueBorder) return contact.GetLinkCell() != nullptr;
    return contact.IsOnBorder() && contact.GetLinkCell() != GetSupp(iTrack + 1)->GetSuppCell();
  };

  // All the places, seen on the reference track.
  ZIMCrvParam low = ioKept[reference], high = low, chosen = low, atBorder;
  int nbBorders = 0, nbRolling = 0;
  for (int track = 0; track < GetDimension(); ++track) {
    if (!isFound(track)) continue;
    const ZIMCrvParam onTrack = CarryTrackParam(ioKept[track], ioCurves[track], CurveTrack(geometry, track));
    try {
      geometry->GetPointOnTrack(track, onTrack, reference, chosen);
    } catch (const ZIMError&) {
      // Nothing has been written yet at this point, so a track that cannot be compared leaves all
      // the solutions as they were found.
      return;
    }
    if (track == 0 || chosen < low) low = chosen;
    if (track == 0 || chosen > high) high = chosen;
    if (isRolling(track)) ++nbRolling;
    if (!isOnBorder(track)) continue;
    ++nbBorders;
    atBorder = chosen;
  }
  if (geometry->IsEqual(low, reference, high, reference) || iEnd == kAtNoEnd) return;
  // A single border decides the place, whatever the number of rolling supports. Otherwise the two
  // counts must be equal: two rolling supports and no border give no ground for moving anything.
  if (nbBorders != 1 && nbRolling != nbBorders) return;

  // A border prevails over the orientation. Without one, the place furthest towards the end being
  // treated is taken: orientation 1 at kAtEnd gives the highest, orientation -1 the lowest. With
  // no orientation, the place of the last track found remains.
  if (nbBorders == 1)
    chosen = atBorder;
  else if (const short orientation = geometry->GetCommonTrackOrientation(); orientation != kNoOrientation)
    chosen = orientation * iEnd == kAtEnd ? high : low;

  for (int track = 0; track < GetDimension(); ++track) {
    if (!isFound(track) || !isRolling(track) || isOnBorder(track)) continue;
    ioCurves[track] = ConvertToCurve(geometry->GetTrack(track));
    ioKept[track] = chosen;
    // The chosen place is a parameter of the reference track, so that track takes it directly and
    // the others take its image.
    if (track != reference) geometry->GetPointOnTrack(reference, chosen, track, ioKept[track]);
  }
}
