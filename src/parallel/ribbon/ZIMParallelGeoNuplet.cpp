/*
 * Answers for one section of a parallel: its guide and parallel tracks, their ends and directions,
 * and how a place on one is carried to the other. Tracks are fetched at the first request into a
 * reference-counted cache that copies of the section share. With a connect piece as solution, ends
 * and transfers come from the piece, carried between its own curves and the cached tracks; without
 * one, recorded ends or the limits of the parallel's curve stand in. Deforming an end changes the
 * piece first, then replaces the cached parallel by the piece's new track.
 */
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"

#include <array>
#include <cmath>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPoint.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/distance/ZIMInclusion.h"
#include "geoops/distance/ZIMProjection.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "ribbon/model/ZIMXParam.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/model/track_parameters.h"

namespace {

/// The first curve under an edge curve, when it is a p-curve.
ZIMPCurve* FirstPCurve(ZIMCurve* iCurve) {
  if (auto* pcurve = ZIMCast<ZIMPCurve>(iCurve)) return pcurve;
  const auto* edgeCurve = ZIMCast<ZIMEdgeCurve>(iCurve);
  if (!edgeCurve || edgeCurve->GetNbComponents() == 0) return nullptr;
  // Later members are not looked at: an edge curve whose first member is of another kind gives
  // null even if a p-curve follows.
  return ZIMCast<ZIMPCurve>(edgeCurve->GetMembers()[0].curve);
}

/// The track curve's p-curve on the surface.
ZIMPCurve* PCurveOn(ZIMCurve* iCurve, const ZIMSurface* iSurface) {
  // The surface is compared by address, so a p-curve lying on another surface object gives null.
  if (auto* pcurve = ZIMCast<ZIMPCurve>(iCurve)) return pcurve->GetSurface() == iSurface ? pcurve : nullptr;
  const auto* edgeCurve = ZIMCast<ZIMEdgeCurve>(iCurve);
  return edgeCurve ? edgeCurve->GetPCurve(iSurface) : nullptr;
}

/// +1 when the two curves run the same way, -1 when not: through their common edge curve, or else by their tangents
/// where they come closest.
short RelativeOrientation(const ZIMCurve* iA, const ZIMCurve* iB) {
  for (const ZIMEdgeCurve* common : {iA->GetEdgeCurve(), iB->GetEdgeCurve()}) {
    if (!common || !common->IsRelatedTo(iA) || !common->IsRelatedTo(iB)) continue;
    const short a = common->GetOrientation(iA);
    const short b = common->GetOrientation(iB);
    // An orientation of 0 settles nothing; the other curve's edge curve is then tried, and after
    // it the tangents.
    if (a != 0 && b != 0) return a == b ? 1 : -1;
  }
  const ZIMCrvParam middle(0.5, iB->GetLimits());
  const ZIMCrvEvalLocal onB = iB->EvalAt(middle.GetValue(), 1);
  const ZIMCrvParam nearest = iA->FindNearestParam(onB.GetPoint(), iA->GetLimits());
  const ZIMCrvEvalLocal onA = iA->EvalAt(nearest.GetValue(), 1);
  // Tangents at a right angle, or a null one, count as running the same way.
  return Dot(onA.GetFirstDeriv(), onB.GetFirstDeriv()) < 0 ? -1 : 1;
}

void Hold(ZIMGeometry* iGeometry) {
  if (iGeometry) iGeometry->AddRef();
}

// Nulls the pointer after giving the reference back, so that letting go of the same place twice
// releases once.
template <class T>
void LetGo(T*& ioGeometry) {
  if (ioGeometry) ioGeometry->Release();
  ioGeometry = nullptr;
}

std::unique_ptr<ZIMCrvParam> Copy(const ZIMCrvParam& iParam) { return std::make_unique<ZIMCrvParam>(iParam); }

/// A point track meets the contact, on the support surface or curve, within the tolerance: 1 with the distance, or 0.
int TestContactOnPoint(const ZIMPoint& iPoint, const ZIMXParam& iContact, const ZIMSurface* iSurface,
                       const ZIMCurve* iCurve, double iTolerance, double& oDistance) {
  std::optional<ZIMMathPoint> contact;
  if (iSurface && iContact.GetDimension() == ZIMXParam::kOnSurface)
    contact = iSurface->EvalPoint(iContact.GetSurParam());
  else if (iCurve && iContact.GetDimension() == ZIMXParam::kOnCurve)
    contact = iCurve->EvalPoint(iContact.GetCrvParam());
  if (!contact) return 0;
  const double distance = iPoint.GetMathPoint().DistanceTo(*contact);
  // A distance equal to the tolerance is no contact, and oDistance then keeps the value the caller
  // gave it.
  if (distance >= iTolerance) return 0;
  oDistance = distance;
  return 1;
}

/// The places of the track, between the limits of its inclusion test, at the contact on the support surface: found
/// on the track's p-curve there, carried onto the track, with the least distance. Their number.
int TestContactOnSurfaceTrack(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, const ZIMXParam& iContact,
                              const ZIMSurface& iSurface, ZIMCurve* iTrack, const std::array<ZIMCrvParam, 2>& iLimits,
                              double iTolerance, double& oDistance, std::vector<ZIMCrvParam>& oParams) {
  ZIMPCurve* pcurve = PCurveOn(iTrack, &iSurface);
  if (!pcurve) ThrowInternalError(kCodeMissingGeometry);
  std::unique_ptr<ZIMInclusionPtPCrv> inclusion =
      ZIMCreateInclusion(iFactory, iConfig, iContact.GetSurParam(), pcurve, iTolerance, ZIMSkillValue::kRunOnRequest);
  ZIM_RETURN_IF_NULL(inclusion, 0);
  // The test runs on the p-curve, whose parameters may differ from the track's, so the limits are
  // carried onto it first. They must be set before Run, which does the search.
  inclusion->SetLimits(
      ZIMCrvLimits(CarryTrackParam(iLimits[0], iTrack, pcurve), CarryTrackParam(iLimits[1], iTrack, pcurve)));
  inclusion->Run();
  const ZIMMathPoint contact = iSurface.EvalPoint(iContact.GetSurParam());
  inclusion->BeginningPoint();
  while (inclusion->NextPoint()) {
    const ZIMCrvParam onPCurve = inclusion->GetParam();
    oParams.push_back(CarryTrackParam(onPCurve, pcurve, iTrack));
    // Takes the minimum with what oDistance already holds, so the caller has to start it at a
    // large value: from infinity, places at 0.004 and then 0.001 leave 0.001.
    oDistance = std::min(oDistance, pcurve->EvalPoint(onPCurve).DistanceTo(contact));
  }
  return inclusion->GetNumberOfPoints();
}

/// The place of the track at the contact on the support curve: the contact's own parameter on a track that is the
/// support curve, else the first place of the track at the contact's point, moved onto the track's ends within the
/// tolerance. 1 with its distance, or 0.
int TestContactOnCurveTrack(ZIMParallelGeoNuplet& ioSection, ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                            const ZIMXParam& iContact, ZIMCurve* iSupportCurve, ZIMCurve* iTrack, int iTrackRank,
                            double iTolerance, double& oDistance, std::vector<ZIMCrvParam>& oParams) {
  const ZIMMathPoint contact = iSupportCurve->EvalPoint(iContact.GetCrvParam());
  ZIMCrvParam onTrack = iContact.GetCrvParam();
  // When the support curve is the track itself, the contact's parameter is already one of the
  // track and no search is needed.
  if (iSupportCurve != iTrack) {
    std::unique_ptr<ZIMInclusionPtCrv> inclusion = ZIMCreateInclusion(iFactory, iConfig, contact, iTrack, iTolerance);
    ZIM_RETURN_IF_NULL(inclusion, 0);
    inclusion->BeginningPoint();
    if (!inclusion->NextPoint()) return 0;
    onTrack = inclusion->GetParam();
  }
  ZIMCrvParam adjusted;
  if (!ioSection.AdjustParamToTrackEnds(onTrack, iTrack, iTrackRank, iTolerance, adjusted)) return 0;
  // Measured after the move onto the track's end, so the distance belongs to the parameter handed
  // back and not to the one first found.
  oDistance = iTrack->EvalPoint(adjusted).DistanceTo(contact);
  oParams.push_back(adjusted);
  return 1;
}

}  // namespace

// ---- Construction

ZIMParallelGeoNuplet::ZIMParallelGeoNuplet(ZIMConnectPiece* iSolution, ZIMGeoFactory* iFactory, ZIMCurve* iGuide,
                                           int iOrientation)
    : ZIMParallelGeoNuplet(kGuideCurve, iSolution, iFactory, iOrientation) {
  // The cache owns one reference for each pointer it stores, and TrackCache::Release gives it
  // back. The delegated constructor has already made the cache at this point.
  Hold(iGuide);
  _Tracks->curves[kGuideTrack] = iGuide;
}

ZIMParallelGeoNuplet::ZIMParallelGeoNuplet(ZIMConnectPiece* iSolution, ZIMGeoFactory* iFactory, ZIMPoint* iGuide,
                                           int iOrientation)
    : ZIMParallelGeoNuplet(kGuidePoint, iSolution, iFactory, iOrientation) {
  Hold(iGuide);
  _Tracks->points[kGuideTrack] = iGuide;
}

// The section shares ownership of the piece through shared_from_this, so a given piece must
// already be held by a shared pointer. The factory is kept as a plain pointer.
ZIMParallelGeoNuplet::ZIMParallelGeoNuplet(int iGuideKind, ZIMConnectPiece* iSolution, ZIMGeoFactory* iFactory,
                                           int iOrientation)
    : _GuideKind(iGuideKind),
      _Tracks(std::make_shared<TrackCache>()),
      _Solution(iSolution ? iSolution->shared_from_this() : nullptr),
      _Factory(iFactory),
      _Orientation(iOrientation) {}

ZIMParallelGeoNuplet::ZIMParallelGeoNuplet(const ZIMParallelGeoNuplet* iSource) : ZIMTopRibGeoNuplet(iSource) {
  // A section made from no source still gets an empty cache, because the track methods use _Tracks
  // without testing it.
  if (!iSource) {
    _Tracks = std::make_shared<TrackCache>();
    return;
  }
  _GuideKind = iSource->_GuideKind;
  // The cache is shared and not duplicated: a track set, fetched or released through one section
  // changes for its copies too.
  _Tracks = iSource->_Tracks;
  _Solution = iSource->_Solution;
  _Factory = iSource->_Factory;
  _Orientation = iSource->_Orientation;
}

ZIMParallelGeoNuplet::~ZIMParallelGeoNuplet() = default;

// Runs when the last section sharing the cache is gone, which is when the references still held on
// the tracks are given back.
ZIMParallelGeoNuplet::TrackCache::~TrackCache() {
  for (int track = 0; track < 2; ++track) Release(track);
}

// Both places are emptied because a track may be a curve or a point; at most one of the two is set
// at a time.
void ZIMParallelGeoNuplet::TrackCache::Release(int iTrack) {
  LetGo(curves[iTrack]);
  LetGo(points[iTrack]);
}

// Guards the indexing of the two-place cache arrays, and hands the index back so that the check
// can stand inside a call.
int ZIMParallelGeoNuplet::CheckedTrack(int iTrack) {
  if (iTrack != kGuideTrack && iTrack != kParallelTrack) ThrowInternalError(kCodeBadSupportIndex);
  return iTrack;
}

// ---- Tracks

ZIMGeometry* ZIMParallelGeoNuplet::ComputeTrack(int iTrack) {
  // The parallel can be fetched from the piece, while the guide has no source but the cache: once
  // its place is emptied, this gives null for it.
  if (iTrack == kParallelTrack) {
    ZIM_RETURN_IF_NULL(_Solution, nullptr);
    return _Solution->GetTrack(kParallelTrack);
  }
  if (_GuideKind == kGuidePoint) return _Tracks->points[kGuideTrack];
  return _Tracks->curves[kGuideTrack];
}

void ZIMParallelGeoNuplet::Cache(int iTrack, ZIMGeometry* iGeometry) {
  // The new one may be one of the old ones.
  Hold(iGeometry);
  // Emptying both places first keeps a track that turns from a curve into a point from leaving its
  // old curve behind, which GetTrack would find first.
  _Tracks->Release(iTrack);
  if (!iGeometry) return;
  if (auto* curve = ZIMCast<ZIMCurve>(iGeometry)) {
    _Tracks->curves[iTrack] = curve;
  } else if (auto* point = ZIMCast<ZIMPoint>(iGeometry)) {
    _Tracks->points[iTrack] = point;
  } else {
    // The reference taken above is given back before the throw. The former track is already gone
    // by then, so the place stays empty.
    iGeometry->Release();
    ThrowInvalidInput();
  }
}

ZIMGeometry* ZIMParallelGeoNuplet::GetTrack(int iTrack) {
  CheckedTrack(iTrack);
  if (ZIMCurve* curve = _Tracks->curves[iTrack]) return curve;
  if (ZIMPoint* point = _Tracks->points[iTrack]) return point;
  ZIMGeometry* computed = ComputeTrack(iTrack);
  // A null answer is not remembered, so the next call asks again.
  if (computed) Cache(iTrack, computed);
  return computed;
}

// Setting null empties the place; for the parallel, the next GetTrack then fetches the piece's
// track again.
void ZIMParallelGeoNuplet::SetTrack(int iTrack, ZIMGeometry* iGeometry) { Cache(CheckedTrack(iTrack), iGeometry); }

short ZIMParallelGeoNuplet::GetTrackDimension(int iTrack) {
  CheckedTrack(iTrack);
  if (_Tracks->curves[iTrack]) return kEdgeDimension;
  if (_Tracks->points[iTrack]) return kVertexDimension;
  GetTrack(iTrack);
  // A track that cannot be found also answers the vertex dimension, so a caller that goes on to
  // use the point has to test it for null.
  return _Tracks->curves[iTrack] ? kEdgeDimension : kVertexDimension;
}

ZIMPCurve* ZIMParallelGeoNuplet::GetReference(int iTrack) {
  // The parallel's dimension decides for both tracks: where it shrinks to a point, the guide has
  // no reference either.
  if (_GuideKind != kGuideCurve || GetTrackDimension(kParallelTrack) != kEdgeDimension) return nullptr;
  ZIMPCurve* pcurve = FirstPCurve(ZIMCast<ZIMCurve>(GetTrack(iTrack)));
  // A p-curve given to SetReferencePCurve counts under explicit limits alone; otherwise the
  // track's own first p-curve answers.
  if (!_HasExplicitLimits) return pcurve;
  return _ReferencePCurve ? _ReferencePCurve : pcurve;
}

void ZIMParallelGeoNuplet::SetReferencePCurve(ZIMPCurve* iPCurve) {
  // The first p-curve given stays; later calls change nothing.
  if (!_ReferencePCurve) _ReferencePCurve = iPCurve;
}

// ---- Ends and orientations

short ZIMParallelGeoNuplet::GetTrackOrientation(int iTrack) {
  // Two recorded guide ends win over the piece, and their order gives the direction: from 2 to 8
  // answers 1, from 8 to 2 answers -1. With neither a piece nor both ends, the guide answers 1.
  const bool hasGuideEnds = _GuideStart && _GuideEnd;
  if (iTrack == kGuideTrack && (hasGuideEnds || !_Solution)) return hasGuideEnds && *_GuideEnd < *_GuideStart ? -1 : 1;
  if (!_Solution)
    return _HasExplicitLimits && _ParallelStart && _ParallelEnd && *_ParallelEnd < *_ParallelStart ? -1 : 1;

  // The piece's own direction is the common one; its guide track may run against it.
  short orientation = _Solution->GetTrackOrientation(iTrack);
  // The connect may have run on another curve than the guide's own, chosen to be offset in its place.
  ZIMCurve* solutionGuide = ZIMCast<ZIMCurve>(_Solution->GetInputGeometry(kGuideTrack));
  // Read straight from the cache, so a point guide gives null here and the piece's answer stands.
  // For a guide that runs against the piece's guide curve, a piece orientation of 1 becomes -1.
  ZIMCurve* guide = _Tracks->curves[kGuideTrack];
  if (solutionGuide && guide && solutionGuide != guide)
    orientation = static_cast<short>(orientation * RelativeOrientation(guide, solutionGuide));
  // Whatever is not -1, 0 included, is given as 1, so callers may multiply by the result.
  return orientation == -1 ? -1 : 1;
}

int ZIMParallelGeoNuplet::GetSide(int /*iTrack*/) {
  // The parallel's side of the guide, seen along the common direction: it changes where the piece runs against the
  // guide.
  const short along = _Solution && !(_GuideStart && _GuideEnd) ? GetTrackOrientation(kGuideTrack) : 1;
  // With _Orientation 1 the answer is -1 along the guide and 1 where the piece runs against it.
  // Recorded guide ends keep the factor at 1, even when they are in reverse order.
  return _Orientation * along == 1 ? -1 : 1;
}

// Each parameter gets its own allocation, so pointers handed out earlier stay valid as the list
// grows. GetPointOnTrack depends on this, since it holds four of them at once.
ZIMCrvParam* ZIMParallelGeoNuplet::KeepParam(const ZIMCrvParam& iParam) {
  _EndParams.push_back(Copy(iParam));
  return _EndParams.back().get();
}

const ZIMCrvParam* ZIMParallelGeoNuplet::GetEndParam(int iTrack, int iSide) {
  CheckedTrack(iTrack);
  // A positive side means the end and a negative one the start, counted along the section. On a
  // parallel of orientation -1, side 1 therefore asks for the start. Explicit limits are recorded
  // by side in SetEndParam and are not turned.
  if (!_HasExplicitLimits && GetTrackOrientation(kParallelTrack) == -1) iSide = -iSide;
  if (_GuideKind != kGuideCurve) return nullptr;

  if (GetTrackDimension(kParallelTrack) != kEdgeDimension) {
    // The parallel degenerates to a point: only the solution knows where the guide ends.
    if (iTrack != kGuideTrack || !_Solution) return nullptr;
    return KeepParam(iSide > 0 ? _Solution->GetEndParam(kGuideTrack) : _Solution->GetStartParam(kGuideTrack));
  }

  std::optional<ZIMCrvParam> onParallel;
  // The parallel's end comes from the piece if there is one, then from the explicit limits, then
  // from the curve's own limits. An explicit end that was never recorded answers null and does not
  // fall back on the curve.
  if (_Solution) {
    onParallel = iSide > 0 ? _Solution->GetEndParam(kParallelTrack) : _Solution->GetStartParam(kParallelTrack);
  } else if (_HasExplicitLimits && iTrack == kParallelTrack) {
    const std::unique_ptr<ZIMCrvParam>& recorded = iSide > 0 ? _ParallelEnd : _ParallelStart;
    if (!recorded) return nullptr;
    onParallel = *recorded;
  } else {
    const ZIMCurve* curve = ZIMCast<ZIMCurve>(GetTrack(kParallelTrack));
    ZIM_RETURN_IF_NULL(curve, nullptr);
    onParallel = iSide > 0 ? curve->GetEndLimit() : curve->GetStartLimit();
  }
  if (iTrack == kParallelTrack) return KeepParam(*onParallel);

  std::optional<ZIMCrvParam> onGuide;
  ZIMCrvParam carried;
  if (_Solution) {
    // The guide's end is the parallel's end carried across, which keeps the two matched. This goes
    // through GetPointOnTrack only with a solution; without one, that method calls back here for
    // the ends, and the branch below ends the exchange by reading the recorded values.
    GetPointOnTrack(kParallelTrack, *onParallel, kGuideTrack, carried);
    onGuide = carried;
  } else {
    // Without solution the guide's ends are the recorded ones, matched end to end.
    const std::unique_ptr<ZIMCrvParam>& recorded = iSide > 0 ? _GuideEnd : _GuideStart;
    if (recorded) onGuide = *recorded;
  }
  return onGuide ? KeepParam(*onGuide) : nullptr;
}

void ZIMParallelGeoNuplet::SetEndParam(int iTrack, int iSide, const ZIMCrvParam& iParam) {
  CheckedTrack(iTrack);
  // A guide end is only recorded; the guide curve keeps its limits.
  if (iTrack == kGuideTrack) {
    (iSide == kAtStart ? _GuideStart : _GuideEnd) = Copy(iParam);
    return;
  }
  if (GetTrackDimension(kParallelTrack) != kEdgeDimension) return;
  if (_HasExplicitLimits) {
    (iSide == kAtStart ? _ParallelStart : _ParallelEnd) = Copy(iParam);
    return;
  }
  ZIMCurve* curve = ZIMCast<ZIMCurve>(GetTrack(kParallelTrack));
  ZIM_RETURN_IF_NULL(curve);
  // With orientation -1, the section's end (side 1) gives -1 and moves the curve's start limit;
  // with orientation 1, it moves the end limit. The opposite limit is kept.
  const bool atStartLimit = GetTrackOrientation(kParallelTrack) * iSide == -1;
  const auto moveLimit = [&](ZIMCurve* ioCurve, const ZIMCrvParam& iValue) {
    const ZIMCrvLimits limits = ioCurve->GetLimits();
    ioCurve->SetLimits(atStartLimit ? ZIMCrvLimits(iValue, limits.GetHigh()) : ZIMCrvLimits(limits.GetLow(), iValue));
  };
  ZIMPCurve* reference = GetReference(kParallelTrack);
  moveLimit(curve, iParam);
  // The p-curve under the track has to stop at the same place, so it gets the parameter in its own
  // terms. When the track is itself that p-curve, its limit has already been moved.
  if (reference && reference != curve) moveLimit(reference, CarryTrackParam(iParam, curve, reference));
}

// ---- Places along the section

void ZIMParallelGeoNuplet::GetPointOnTrack(int iFrom, const ZIMCrvParam& iParam, int iTo, ZIMCrvParam& oParam) {
  ZIM_RETURN_IF_NULL(_Factory);
  if (iFrom == iTo) {
    oParam = iParam;
    return;
  }
  CheckedTrack(iFrom);
  CheckedTrack(iTo);
  // Besides refusing a track that is a point, in which case oParam stays untouched, these calls
  // fill the cache from which the curves are read directly below.
  if (GetTrackDimension(iFrom) != kEdgeDimension || GetTrackDimension(iTo) != kEdgeDimension) return;

  if (!_Solution) {
    // Only the ends are known: the nearer end of one track stands for the same end of the other.
    const ZIMCrvParam* fromStart = GetEndParam(iFrom, kAtStart);
    const ZIMCrvParam* fromEnd = GetEndParam(iFrom, kAtEnd);
    const ZIMCrvParam* toStart = GetEndParam(iTo, kAtStart);
    const ZIMCrvParam* toEnd = GetEndParam(iTo, kAtEnd);
    if (!fromStart || !fromEnd || !toStart || !toEnd) return;
    // Everything is drawn to an end: with ends at 0 and 10, a parameter of 4 gives the other
    // track's start, 6 its end, and the tie at 5 also its end.
    oParam = std::abs(iParam - *fromEnd) <= std::abs(iParam - *fromStart) ? *toEnd : *toStart;
    return;
  }

  // The piece speaks of its own curves, which may differ from the cached tracks.
  const auto solutionCurve = [&](int iTrack) {
    return iTrack == kGuideTrack ? ZIMCast<ZIMCurve>(_Solution->GetInputGeometry(kGuideTrack))
                                 : ZIMCast<ZIMCurve>(_Solution->GetTrack(kParallelTrack));
  };
  ZIMCurve* fromCurve = _Tracks->curves[iFrom];
  ZIMCurve* toCurve = _Tracks->curves[iTo];
  // The transfer takes three steps: from the cached curve to the piece's curve, across the piece,
  // and back onto the cached curve of the other track. Passing iParam directly would misplace it
  // where the curves have different parameters.
  const ZIMCrvParam onSolution = CarryTrackParam(iParam, fromCurve, solutionCurve(iFrom));
  oParam = _Solution->TransferParam(iFrom, onSolution, iTo);
  if (toCurve) oParam = CarryTrackParam(oParam, solutionCurve(iTo), toCurve);
  // Writes a report when the debug setting asks for it; the result is not changed.
  if (ZIMMathDebug::IsActive() && ZIMMathDebug::_integerGetEnv("ZIMParallelCheckReport"))
    CheckReport(iFrom, iParam, iTo, oParam);
}

// Projects the starting point onto the other track and reports success if at least one projection
// lies within the resolution of the carried point. A point may have several projections, so one
// match is enough.
void ZIMParallelGeoNuplet::CheckReport(int iFrom, const ZIMCrvParam& iParam, int iTo, const ZIMCrvParam& iReported) {
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  out << "CheckReport\n";
  ZIMCurve* from = ZIMCast<ZIMCurve>(GetTrack(iFrom));
  ZIMCurve* to = ZIMCast<ZIMCurve>(GetTrack(iTo));
  if (!from || !to) return;
  ZIMSoftwareConfiguration config;
  std::unique_ptr<ZIMProjectionPtCrv> projection = ZIMCreateProjection(_Factory, &config, from->EvalPoint(iParam), to);
  if (!projection) return;
  const ZIMMathPoint reported = to->EvalPoint(iReported);
  bool isOk = false;
  projection->BeginningPoint();
  while (projection->NextPoint()) {
    const double distance = to->EvalPoint(projection->GetParam()).DistanceTo(reported);
    out << "distance entre point projete et point reporte=" << distance << "\n";
    isOk = isOk || distance <= ZIMGetTolerance(_Factory).GetResolution();
  }
  out << (isOk ? "Report OK" : "Report Failure") << "\n";
}

bool ZIMParallelGeoNuplet::AdjustParamToTrackEnds(const ZIMCrvParam& iParam, ZIMCurve* iCurve, int iTrack,
                                                  double iTolerance, ZIMCrvParam& oParam) {
  // Set before the tests, so that an accepted parameter which needs no move comes back unchanged.
  oParam = iParam;
  ZIM_RETURN_IF_NULL(iCurve, false);
  const ZIMCrvParam* start = GetEndParam(iTrack, kAtStart);
  const ZIMCrvParam* end = GetEndParam(iTrack, kAtEnd);
  // Without both ends there is nothing to hold the parameter against, and it is accepted as it is.
  if (!start || !end) return true;

  ZIMCurve* trackCurve = ZIMCast<ZIMCurve>(GetTrack(iTrack));
  ZIMCrvParam low = CarryTrackParam(*start, trackCurve, iCurve);
  ZIMCrvParam high = CarryTrackParam(*end, trackCurve, iCurve);
  // The track may run against iCurve, while the tests below need low to be the smaller.
  if (high < low) std::swap(low, high);
  // Distances along the curve, to first order.
  const double speed = iCurve->EvalAt(iParam.GetValue(), 1).GetFirstDeriv().Norm();
  // At speed 2 with low at 1 and a tolerance of 0.01, a parameter of 0.996 is -0.008 away and
  // moves to 1, while 1.004 is 0.008 away and stays. A parameter of 0.99 is -0.02 away and is
  // refused.
  const double fromLow = (iParam - low) * speed;
  const double fromHigh = (iParam - high) * speed;
  if (std::abs(fromLow) <= iTolerance) {
    if (fromLow < 0) oParam = low;
    return true;
  }
  if (std::abs(fromHigh) <= iTolerance) {
    if (fromHigh > 0) oParam = high;
    return true;
  }
  return fromLow > 0 && fromHigh < 0;
}

// ---- Contacts and deformation

int ZIMParallelGeoNuplet::TestContactOnTrack(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                             const ZIMXParam& iContact, int iTrack, double iTolerance,
                                             double& oDistance, std::vector<ZIMCrvParam>& oParams, ZIMCurve** oCurve) {
  CheckedTrack(iTrack);
  // Infinity is the starting value that the search on a surface takes its minimum from, and what
  // the caller reads when no contact is found.
  oDistance = ZIMMathInfinite;
  ZIMGeometry* support = _Solution ? _Solution->GetInputGeometry(iTrack) : nullptr;
  auto* surface = dynamic_cast<ZIMSurface*>(support);
  auto* supportCurve = ZIMCast<ZIMCurve>(support);
  // Without a solution there is no support, and each path below then answers 0 whatever the
  // contact is.
  const bool onSurface = surface ? true : !supportCurve && iContact.GetDimension() == ZIMXParam::kOnSurface;

  if (GetTrackDimension(iTrack) != kEdgeDimension) {
    const auto* point = ZIMCast<ZIMPoint>(GetTrack(iTrack));
    ZIM_RETURN_IF_NULL(point, 0);
    // A point track has no parameter to give: a contact answers 1 with its distance, and oParams
    // gets nothing.
    return TestContactOnPoint(*point, iContact, surface, supportCurve, iTolerance, oDistance);
  }

  ZIMCurve* track = ZIMCast<ZIMCurve>(GetTrack(iTrack));
  ZIM_RETURN_IF_NULL(track, 0);
  // Tells the caller which curve the parameters in oParams belong to; it is set even when no
  // contact follows.
  if (oCurve) *oCurve = track;
  ZIMCrvParam start;
  ZIMCrvParam end;
  GetParamsForInclusionTest(iTrack, start, end);

  if (onSurface) {
    if (!surface || iContact.GetDimension() != ZIMXParam::kOnSurface) return 0;
    return TestContactOnSurfaceTrack(iFactory, iConfig, iContact, *surface, track, {start, end}, iTolerance, oDistance,
                                     oParams);
  }
  if (!supportCurve || iContact.GetDimension() != ZIMXParam::kOnCurve) return 0;
  return TestContactOnCurveTrack(*this, iFactory, iConfig, iContact, supportCurve, track, iTrack, iTolerance, oDistance,
                                 oParams);
}

void ZIMParallelGeoNuplet::DeformEnd(int iSide, const ZIMCrvParam& iParam, const ZIMSurParam& iNewEnd,
                                     const ZIMMathVector2D* iTangent) {
  ZIM_RETURN_IF_NULL(_Solution);
  ZIMCurve* track = ZIMCast<ZIMCurve>(GetTrack(kParallelTrack));
  ZIMPCurve* pcurve = FirstPCurve(track);
  // The opposite end is read before the deformation, as the track it lies on is replaced
  // afterwards. The piece receives it as a place on the surface, which does not depend on the
  // track's parameters.
  const ZIMCrvParam* other = GetEndParam(kParallelTrack, -iSide);
  ZIM_RETURN_IF_NULL(pcurve && other);
  const ZIMSurParam otherEnd = pcurve->EvalSurParam(CarryTrackParam(*other, track, pcurve));

  // The piece speaks of its own direction.
  const short orientation = GetTrackOrientation(kParallelTrack);
  std::optional<ZIMMathVector2D> tangent;
  // On a parallel of orientation -1 both the tangent and the side are reversed for the piece: side
  // 1 is passed as -1.
  if (iTangent) tangent = orientation == -1 ? -*iTangent : *iTangent;
  _Solution->DeformEnd(static_cast<short>(iSide * orientation), iNewEnd, tangent, otherEnd);
  // The piece made its track again: the cached one is the former.
  _Tracks->Release(kParallelTrack);
  // The new track is fetched before its end is set, so that iParam moves the limit of the new
  // curve. The former curve may be gone after the release, so track and pcurve must not be used
  // from here on.
  GetTrack(kParallelTrack);
  SetEndParam(kParallelTrack, iSide, iParam);
}
