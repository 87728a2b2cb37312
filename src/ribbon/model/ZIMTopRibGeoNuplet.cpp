/*
 * Sections cut from one solution share this base, which links geometries into chains and compares
 * places across their tracks. Each link is also recorded in the neighbour's _LinkedFrom, so that a
 * destroyed geometry can clear the links that still point to it. GetPointOnTrack carries a
 * parameter from one track to another; IsEqual builds on it to decide whether two places are one,
 * and AnalyzeParams builds on both to group coinciding points.
 */
#include "ribbon/model/ZIMTopRibGeoNuplet.h"

#include <cmath>

#include "base/ZIMQRXOutput.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/distance/ZIMConfusion.h"
#include "topology/ZIMTopologicalOperator.h"

namespace {

// Compared with 0 and not with 1, because the remainder of a negative odd side, such as the
// default -1, is -1 in C++.
bool JoinsSameEnd(int iLinkSide) { return iLinkSide % 2 != 0; }

void DumpEdgeCurve(ZIMQRXOutput& ioOut, ZIMTopRibGeoNuplet& iGeoNuplet, int iTrack, const ZIMEdgeCurve* iCurve) {
  for (const int end : kBothEnds) {
    ioOut << (end == kAtStart ? " from " : " to ");
    if (const ZIMCrvParam* param = iGeoNuplet.GetEndParam(iTrack, end)) {
      ioOut << param->GetValue();
    } else {
      ioOut << "undefined";
    }
  }
  ioOut << std::endl << " Containing Curves: ";
  ZIMEdgeCurveIterator components(iCurve);
  while (const ZIMCurve* component = components.Next()) ioOut << component->GetTag() << " ";
}

}  // namespace

// Tracks are not taken over, as each family holds its own. The links go through SetLink, so the
// neighbours record the copy and can clear its links when they are destroyed.
ZIMTopRibGeoNuplet::ZIMTopRibGeoNuplet(const ZIMTopRibGeoNuplet* iModel) {
  ZIM_RETURN_IF_NULL(iModel);
  _CommonTrackOrientation = iModel->_CommonTrackOrientation;
  _UsedInit = iModel->_UsedInit;
  _UsedExit = iModel->_UsedExit;
  _HasFold = iModel->_HasFold;
  _IsClosed = iModel->_IsClosed;
  for (const int end : kBothEnds) SetLink(end, iModel->_Links[end].neighbour, iModel->_Links[end].side);
}

ZIMTopRibGeoNuplet::~ZIMTopRibGeoNuplet() {
  if (_NbUsers != 0) ZIMQRXnull();
  for (const int end : kBothEnds) {
    // Taken by value, because SetLink clears the entry while its neighbour and side are still
    // needed.
    const Link link = _Links[end];
    if (!link.neighbour) continue;
    SetLink(end, nullptr, 0);
    // An end link with an even side joined the neighbour by its start, so the neighbour's start
    // link is cleared; with an odd side it is the end link.
    if ((JoinsSameEnd(link.side) ? end : -end) == kAtStart) {
      link.neighbour->SetStartLink(nullptr, 0);
    } else {
      link.neighbour->SetEndLink(nullptr, 0);
    }
  }
  // A copy links to its model's neighbours, which do not link back.
  while (!_LinkedFrom.IsEmpty()) {
    // Clearing the other's link also takes its record off _LinkedFrom, which is what brings this
    // loop to its end.
    ZIMTopRibGeoNuplet* other = _LinkedFrom.Last();
    other->SetLink(other->_Links.start.neighbour == this ? kAtStart : kAtEnd, nullptr, 0);
  }
}

// Neighbours

ZIMTopRibGeoNuplet* ZIMTopRibGeoNuplet::GetStartLink(int& oSide) {
  oSide = _Links.start.side;
  return _Links.start.neighbour;
}

ZIMTopRibGeoNuplet* ZIMTopRibGeoNuplet::GetEndLink(int& oSide) {
  oSide = _Links.end.side;
  return _Links.end.neighbour;
}

void ZIMTopRibGeoNuplet::SetStartLink(ZIMTopRibGeoNuplet* iNeighbour, int iSide) {
  SetLink(kAtStart, iNeighbour, iSide);
}

void ZIMTopRibGeoNuplet::SetEndLink(ZIMTopRibGeoNuplet* iNeighbour, int iSide) { SetLink(kAtEnd, iNeighbour, iSide); }

// Every change of a link passes here, so that _Links and the neighbour's _LinkedFrom agree: the
// former neighbour forgets this geometry before the new one records it. A null neighbour just
// removes the link, and a refused self-link leaves the present one in place.
void ZIMTopRibGeoNuplet::SetLink(int iEnd, ZIMTopRibGeoNuplet* iNeighbour, int iSide) {
  if (iNeighbour == this) return CheckKO("Self-chaining GeoNuplet\n", true);
  if (ZIMTopRibGeoNuplet* former = _Links[iEnd].neighbour) former->_LinkedFrom.RemoveValue(this);
  _Links[iEnd] = {iNeighbour, iSide};
  if (iNeighbour) iNeighbour->_LinkedFrom.Append(this);
}

void ZIMTopRibGeoNuplet::SetFold(int iEnd) {
  // _HasFold has a place for the two ends only, so any other value must not index it.
  if (IsADirection(iEnd)) _HasFold[iEnd] = true;
}

// Places along the section

void ZIMTopRibGeoNuplet::GetParamsForInclusionTest(int iTrack, ZIMCrvParam& oStart, ZIMCrvParam& oEnd) {
  // For a point track both parameters are left as the caller had them.
  if (GetTrackDimension(iTrack) != kEdgeDimension) return;
  const ZIMCurve* curve = ConvertToCurve(GetTrack(iTrack));
  ZIM_RETURN_IF_NULL(curve);

  const bool isReversed = GetTrackOrientation(iTrack) == -1;
  const auto paramAt = [&](int iEnd) {
    if (const ZIMCrvParam* recorded = GetEndParam(iTrack, iEnd)) return *recorded;
    // On a reversed track the start in the common direction is the curve's end limit, and the
    // other way round. Each end is settled on its own, so one may be recorded and the other come
    // from the curve.
    return (iEnd == kAtStart) != isReversed ? curve->GetStartLimit() : curve->GetEndLimit();
  };
  oStart = paramAt(kAtStart);
  oEnd = paramAt(kAtEnd);
}

// The value passes unchanged and is only made into a parameter of the target curve, so the source
// track does not matter here. A family whose tracks are parameterized differently has to override
// this.
void ZIMTopRibGeoNuplet::GetPointOnTrack(int /*iFrom*/, const ZIMCrvParam& iParam, int iTo, ZIMCrvParam& oParam) {
  if (GetTrackDimension(iTo) != kEdgeDimension) {
    oParam = iParam;
    return;
  }
  const ZIMCurve* curve = ConvertToCurve(GetTrack(iTo));
  ZIM_RETURN_IF_NULL(curve);
  oParam = curve->CreateParam(iParam.GetValue());
}

bool ZIMTopRibGeoNuplet::IsEqual(const ZIMCrvParam& iParam1, int iTrack1, const ZIMCrvParam& iParam2, int iTrack2) {
  const auto areConfusedOn = [this](const ZIMCurve* iCurve, int iTrack, const ZIMCrvParam& iOwn, int iOtherTrack,
                                    const ZIMCrvParam& iOther) {
    ZIMCrvParam carried;
    GetPointOnTrack(iOtherTrack, iOther, iTrack, carried);
    // Whatever the curve does not call distinct counts as equal.
    return iCurve->CompareParams(iOwn, carried) != ZIMParamRelation::kDistinct;
  };

  const ZIMCurve* curve1 = nullptr;
  // A point track has no say: two point tracks are always equal, and with one curve and one point
  // the curve alone decides. When the first is the point, curve1 stays null, so the last line
  // requires both answers and this true leaves the second to settle it.
  bool isEqualOnFirst = true;
  if (GetTrackDimension(iTrack1) == kEdgeDimension) {
    curve1 = ConvertToCurve(GetTrack(iTrack1));
    ZIM_RETURN_IF_NULL(curve1, false);
    isEqualOnFirst = areConfusedOn(curve1, iTrack1, iParam1, iTrack2, iParam2);
  }
  if (GetTrackDimension(iTrack2) != kEdgeDimension) return isEqualOnFirst;

  const ZIMCurve* curve2 = ConvertToCurve(GetTrack(iTrack2));
  ZIM_RETURN_IF_NULL(curve2, false);
  // On one curve either track's confusion answers, on two both must. The second carrying may fail where the first
  // has answered, and its error stands: it is skipped only where it would carry a place onto its own track, once the
  // first says equal.
  if (iTrack1 == iTrack2 && isEqualOnFirst) return true;
  const bool isEqualOnSecond = areConfusedOn(curve2, iTrack2, iParam2, iTrack1, iParam1);
  return curve1 == curve2 ? isEqualOnFirst || isEqualOnSecond : isEqualOnFirst && isEqualOnSecond;
}

bool ZIMTopRibGeoNuplet::IsEqual(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex1,
                                 ZIMVertex* iVertex2) {
  if (iVertex1 == iVertex2) return true;
  ZIMListPtrZIMVertex hosts1, hosts2;
  GetAllLastSupportCells(iBody, iConfig, iVertex1, hosts1);
  GetAllLastSupportCells(iBody, iConfig, iVertex2, hosts2);
  // Both must stand on exactly one vertex, and the same one. Equal lists that are empty or hold
  // several do not count.
  return hosts1.Size() == 1 && hosts1 == hosts2;
}

bool ZIMTopRibGeoNuplet::IsDegenerate(ZIMSoftwareConfiguration* /*iConfig*/, int iTrack, const ZIMCrvParam& iStart,
                                      const ZIMCrvParam& iEnd) {
  const short dimension = GetTrackDimension(iTrack);
  if (dimension != kEdgeDimension) return dimension == kVertexDimension;
  ZIMCurve* curve = ConvertToCurve(GetTrack(iTrack));
  ZIM_RETURN_IF_NULL(curve, false);
  ZIMGeoFactory* factory = Required(curve->GetFactory());

  const ZIMEdgeCurve* edgeCurve = ZIMCast<ZIMEdgeCurve>(curve);
  if (!edgeCurve) {
    // The length is estimated as the speed at the middle parameter times the parameter span: a
    // speed of 2 over a span of 0.001 gives 0.002, which is held against the resolution. An edge
    // curve goes to the confusion operator below instead.
    const double speed =
        curve->Eval(ZIMCrvParam(0.5, iStart, iEnd), ZIMCrvEvalCommand::EvalFirstDerivative).first.Norm();
    return speed * std::abs(iEnd - iStart) < factory->GetResolution();
  }
  // The confusion lasts for this one question.
  ZIMConfusionPtOnCrv confusion(iStart, iEnd, edgeCurve, factory->GetResolution());
  confusion.Run();
  return confusion.GetConfusion();
}

std::vector<ZIMTopRibGeoNuplet::Coincidence> ZIMTopRibGeoNuplet::AnalyzeParams(ZIMBody* iBody,
                                                                               ZIMSoftwareConfiguration* iConfig,
                                                                               std::span<const ZIMCrvParam> iParams,
                                                                               const ZIMListPtrZIMVertex& iVertices,
                                                                               std::span<const int> iTracks) {
  // Points of one track are ruled out before any geometry is compared. The vertex list counts from
  // 1, hence the shift.
  const auto coincide = [&](int iA, int iB) {
    return iTracks[iA] != iTracks[iB] && (IsEqual(iParams[iA], iTracks[iA], iParams[iB], iTracks[iB]) ||
                                          IsEqual(iBody, iConfig, iVertices[iA + 1], iVertices[iB + 1]));
  };

  std::vector<Coincidence> runs;
  std::optional<int> reference;
  bool isRunOpen = false;
  for (int point = 0; point < static_cast<int>(iParams.size()); ++point) {
    // A skipped point neither ends a run nor becomes the reference: on tracks 0, -1 and 1, with
    // the outer points coinciding, the run goes from 0 to 2.
    if (iTracks[point] < 0) continue;
    if (!reference || !coincide(point, *reference)) {
      isRunOpen = false;
      reference = point;
    } else if (isRunOpen) {
      runs.back().last = point;
      // Each point is compared with the last one accepted, not with the first of the run. On
      // tracks 0, 1 and 0, points 0 and 2 can therefore share a run through point 1, though they
      // are never compared directly.
      reference = point;
    } else {
      runs.push_back({*reference, point, {}});
      isRunOpen = true;
    }
  }

  for (Coincidence& run : runs) {
    ZIMCrvParam last;
    // The last point is first carried to the track of the first, since a middle has meaning on one
    // track only: 0.4 and 0.6 there give 0.5.
    GetPointOnTrack(iTracks[run.last], iParams[run.last], iTracks[run.first], last);
    run.middle = ZIMCrvParam(0.5, iParams[run.first], last);
  }
  return runs;
}

// Only a family that overrides this can be deformed.
int ZIMTopRibGeoNuplet::Deform(const std::vector<ZIMPerEnd<EndDeformation>>& /*iTracks*/) {
  Trace("SetDeformationData: Not implemented yet for that type of Ribbon.");
  ThrowInternalError(kCodeNoDeformation);
}

// Dump and check

void ZIMTopRibGeoNuplet::Dump(ZIMQRXOutput& ioOut) {
  ioOut << " GeoNuplet: Tag " << GetTag() << " Dimension=" << GetDimension() << " Type=" << (_IsClosed ? 1 : 0)
        << " CommonTrackOrientation=" << _CommonTrackOrientation << std::endl;
  ioOut << " NbOfUsers=" << _NbUsers << " IndexOfUsedExit=" << _UsedExit << std::endl;
  for (int track = 0; track < GetDimension(); ++track) {
    // The try is inside the loop, so a track whose geometry no longer exists is written as deleted
    // and the dump goes on with the next.
    try {
      const ZIMGeometry* geometry = GetTrack(track);
      ZIMMemoryCheck(geometry);
      ioOut << " Track " << track << " = ";
      // A geometry that has no container is shown like an absent one.
      if (!geometry || !geometry->GetContainer()) {
        ioOut << "NULL";
      } else {
        ioOut << geometry->GetClassName() << " " << geometry->GetTag();
        if (const auto* curve = ZIMCast<ZIMEdgeCurve>(geometry)) DumpEdgeCurve(ioOut, *this, track, curve);
      }
    } catch (const ZIMError&) {
      ioOut << "Deleted";
    }
    ioOut << std::endl;
  }
}

void ZIMTopRibGeoNuplet::Check() {
  for (int track = 0; track < GetDimension(); ++track) {
    try {
      const ZIMGeometry* geometry = GetTrack(track);
      // A track not yet set is no error. Validity is asked of edge curves alone; other geometry
      // only has to be alive.
      if (!geometry) continue;
      ZIMMemoryCheck(geometry);
      const ZIMEdgeCurve* curve = ZIMCast<ZIMEdgeCurve>(geometry);
      if (curve && !curve->IsValid()) CheckKO("Wrong Geometric Track", true);
    } catch (const ZIMError&) {
      CheckKO("Deleted Geometric Track", false);
    }
  }
}
