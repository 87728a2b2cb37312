// What the joint records of a ribbon say about where consecutive tracks must meet, and the deformation of a geometric
// section that makes them meet.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMPCurve.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/hermetisation.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

using EndDeformation = ZIMTopRibGeoNuplet::EndDeformation;

bool NeedsHealing(const ZIMTopRibNupletConnexion* iRecord, ZIMSupportFlags& oSupports) {
  oSupports = {};
  return iRecord && iRecord->IsHealingNeeded(oSupports);
}

bool NeedsHealing(const ZIMTopRibNupletConnexion* iRecord) {
  ZIMSupportFlags supports{};
  return NeedsHealing(iRecord, supports);
}

int CountSupportRecords(const ZIMTopRibNupletConnexion& iRecord) {
  int count = 0;
  for (int slot = 0; slot < iRecord.GetNbSupports(); ++slot)
    if (iRecord.GetSupp(slot)) ++count;
  return count;
}

/// The place of a section's end vertex on its track edge, and on the surface of its face: what the deformation keeps
/// at an end that no record moves.
void ReadCurrentEnd(ZIMTopRibNuplet& iNuplet, int iEnd, int iSupport, const ZIMSoftwareConfiguration* iConfig,
                    EndDeformation& oEnd) {
  const ZIMVertex* vertex = iNuplet.GetEndVertex(iEnd, iSupport);
  const ZIMEdge* track = iNuplet.GetTrackEdge(iSupport);
  const ZIMTopRibSupport* support = iNuplet.GetSupp(iSupport);
  const ZIMFace* face = support->HasSuppCell() ? ZIMCast<ZIMFace>(support->GetSuppCell()) : nullptr;
  if (!vertex || !track || !face) return;

  ZIMCrvParam param;
  const ZIMPCurve* curve = TopologicalBasic::GetGeometryOn(iConfig, vertex, track, face, param);
  if (!curve) return;
  oEnd.onTrack = param;
  oEnd.target = curve->EvalUV(param, ZIMCrvEvalCommand::EvalPoint).GetSurParam();
}

/// Moves the points of the vertex on the edge's curve to the parameter, and those on the curves related to it.
void MovePointsOfVertex(ZIMVertex* iVertex, ZIMEdge* iEdge, const ZIMCrvParam& iParam) {
  ZIM_RETURN_IF_NULL(iVertex && iEdge);
  UpdatePoecWithParam(iEdge->GetCurve(), iParam, TopologicalBasic::GetGeometryOn(iVertex, iEdge),
                      iVertex->GetMacroPoint());
}

using Deformation = ZIMTopRibSuppConnexion::Deformation;

/// Where the record puts that side of its joint on the support; none without record.
std::optional<Deformation> DeformationOf(const ZIMTopRibNupletConnexion* iRecord, int iSupport, int iSide) {
  const ZIMTopRibSuppConnexion* record = iRecord ? iRecord->GetSupp(iSupport - 1) : nullptr;
  return record ? record->deformation[iSide] : std::optional<Deformation>();
}

/// The ends of each support's track where the records put them: the start where the record before puts the end of
/// its joint, and the end where the record after puts the start of its joint.
std::vector<ZIMPerEnd<EndDeformation>> RecordedEnds(const ZIMTopRibNupletConnexion* iBefore,
                                                    const ZIMTopRibNupletConnexion* iAfter, int iNbSupports) {
  std::vector<ZIMPerEnd<EndDeformation>> tracks(iNbSupports);
  for (int support = 1; support <= iNbSupports; ++support) {
    ZIMPerEnd<EndDeformation>& track = tracks[support - 1];
    if (const std::optional<Deformation> start = DeformationOf(iBefore, support, kAtEnd)) {
      track.start.onTrack = start->onTrack;
      track.start.target = start->target;
    }
    if (const std::optional<Deformation> end = DeformationOf(iAfter, support, kAtStart)) {
      track.end.onTrack = end->onTrack;
      track.end.target = end->target;
    }
  }
  return tracks;
}

/// A side without record keeps its ends where they are.
void KeepUnrecordedEnds(ZIMTopRibNuplet& iFirst, ZIMTopRibNuplet& iLast, bool iDeformsStart, bool iDeformsEnd,
                        const ZIMSoftwareConfiguration* iConfig, std::vector<ZIMPerEnd<EndDeformation>>& ioTracks) {
  for (int support = 1; support <= static_cast<int>(ioTracks.size()); ++support) {
    ZIMPerEnd<EndDeformation>& track = ioTracks[support - 1];
    if (!iDeformsStart && track.end.onTrack) ReadCurrentEnd(iFirst, kAtStart, support, iConfig, track.start);
    if (!iDeformsEnd && track.start.onTrack) ReadCurrentEnd(iLast, kAtEnd, support, iConfig, track.end);
  }
}

/// Moves the end vertices of the first and the last section onto their deformed tracks, and onto their link edges
/// where the records place them there. False, reported, when a link or track edge that the end needs is missing.
bool MoveDeformedEnds(ZIMTopRibNuplet& iFirst, ZIMTopRibNuplet& iLast, const ZIMTopRibNupletConnexion* iBefore,
                      const ZIMTopRibNupletConnexion* iAfter, const std::vector<ZIMPerEnd<EndDeformation>>& iTracks) {
  for (int support = 1; support <= static_cast<int>(iTracks.size()); ++support) {
    const ZIMPerEnd<EndDeformation>& track = iTracks[support - 1];
    if (const std::optional<Deformation> start = DeformationOf(iBefore, support, kAtEnd)) {
      const ZIMSupContact contact = iFirst.GetSupContact(kAtStart, support);
      if (ZIMEdge* link = ZIMCast<ZIMEdge>(contact.GetLinkCell()); link && start->onEdgeCurve)
        MovePointsOfVertex(contact.GetEndVertex(), link, *start->onEdgeCurve);
      if (ZIMEdge* edge = ZIMCast<ZIMEdge>(contact.GetTrackCell()); edge && track.start.onTrack)
        MovePointsOfVertex(contact.GetEndVertex(), edge, *track.start.onTrack);
    }
    if (const std::optional<Deformation> end = DeformationOf(iAfter, support, kAtStart)) {
      const ZIMSupContact contact = iLast.GetSupContact(kAtEnd, support);
      if (end->onEdgeCurve) {
        ZIMEdge* link = ZIMCast<ZIMEdge>(contact.GetLinkCell());
        ZIM_RETURN_IF_NULL(link, false);
        MovePointsOfVertex(contact.GetEndVertex(), link, *end->onEdgeCurve);
      }
      if (track.end.onTrack) {
        ZIMEdge* edge = ZIMCast<ZIMEdge>(contact.GetTrackCell());
        ZIM_RETURN_IF_NULL(edge, false);
        MovePointsOfVertex(contact.GetEndVertex(), edge, *track.end.onTrack);
      }
    }
  }
  return true;
}

/// The record lets go of the deformation data of that side of its joint, unless the joint also waits for
/// hermetisation or healing; a support record left without data goes, and so does a record left without any.
void ConsumeDeformation(ZIMJointRecord& ioRecord, int iSide) {
  if (!ioRecord || !ioRecord->hasDeformationData || ioRecord->hasHermetisationData || NeedsHealing(ioRecord.get()))
    return;
  for (int slot = 0; slot < ioRecord->GetNbSupports(); ++slot) {
    ZIMTopRibSuppConnexion* supportRecord = ioRecord->GetSupp(slot);
    if (!supportRecord || !supportRecord->deformation[iSide]) continue;
    if (iSide == kAtEnd)
      supportRecord->RemoveDataForDeformationEnd();
    else
      supportRecord->RemoveDataForDeformationStart();
    if (!supportRecord->deformation[-iSide]) ioRecord->RemoveSupp(slot);
  }
  if (CountSupportRecords(*ioRecord) == 0) ioRecord.reset();
}

}  // namespace

// Recording

bool ZIMTopRib::SetConnexionData(int iIndex, int iSupport, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd,
                                 int iWhat, bool iLargeGap) {
  if (iIndex < 1 || iIndex > _Connexions.Size()) return false;
  if (iWhat == kRecordGapFlagOnly && !iLargeGap) return false;
  ZIM_RETURN_IF_NULL(HasIndex(_StartOfRib) && _Nuplets[_StartOfRib], false);
  const int nbSupports = _Nuplets[_StartOfRib]->GetDimension();
  ZIMJointRecord& record = _Connexions[iIndex];

  if (iWhat == kRecordNothing) {
    if (iSupport == ZIMTopRibNuplet::kAllSupports) {
      record.reset();
    } else if (record && iSupport >= 1 && iSupport <= nbSupports) {
      record->RemoveSupp(iSupport - 1);
      if (CountSupportRecords(*record) == 0) record.reset();
    }
    return true;
  }

  ZIM_RETURN_IF_NULL(iSupport >= 1 && iSupport <= nbSupports, false);
  if (!record) record = std::make_unique<ZIMTopRibNupletConnexion>(nbSupports);
  ZIMTopRibSuppConnexion* supportRecord = record->GetSupp(iSupport - 1);
  if (!supportRecord) {
    record->SetSupp(iSupport - 1, std::make_unique<ZIMTopRibSuppConnexion>(nullptr, nullptr));
    supportRecord = record->GetSupp(iSupport - 1);
  }
  if (iWhat > 0) {
    record->hasHermetisationData = true;
    if (iWhat & kRecordStartParam) supportRecord->SetDataForHermetisationStart(iStart);
    if (iWhat & kRecordEndParam) supportRecord->SetDataForHermetisationEnd(iEnd);
  }
  supportRecord->needsHealing = iLargeGap;
  return true;
}

void ZIMTopRib::ComputeDataForHermetisationNew(int iJoints, int iFrom, int iTo) {
  const int from = iFrom < 1 ? _StartOfRib : iFrom, to = iTo < 1 ? _EndOfRib : iTo;
  const ZIMTopRibNuplet* first = Required(HasIndex(from) ? _Nuplets[from] : nullptr);
  const int nbSupports = first->GetDimension();

  for (int index = from; index <= to; ++index) {
    int next = index + 1;
    if (index == _EndOfRib) {
      if (!IsClosed()) break;
      // The joint of a closed ribbon, which the records count as the first.
      if (_StartOfRib != 1) ThrowInternalError(kCodeBadArgument);
      next = _StartOfRib;
    }
    for (int support = 1; support <= nbSupports; ++support) {
      const ZIMRibTrackEnd before{this, index, support, kAtEnd}, after{this, next, support, kAtStart};
      if ((iJoints & kJointsOnCommonSupport) &&
          ComputeHermetizationOnCommonSupport(before, after, ZIMHermetisationMode::kRecord))
        continue;
      if (iJoints & kJointsOnLink) ComputeHermetizationOnLink(before, after, ZIMHermetisationMode::kRecord);
    }
  }
}

// Reading

bool ZIMTopRib::ComputeHermetisation(ZIMTopRibGeoNuplet*, int iFirst, int iLast, ZIMRibHermetisationEnd& oStart,
                                     ZIMRibHermetisationEnd& oEnd) {
  oStart = oEnd = {};
  const ZIMTopRibNupletConnexion* before = _Connexions[iFirst].get();
  const ZIMTopRibNupletConnexion* after = nullptr;
  if (iLast + 1 <= _EndOfRib)
    after = _Connexions[iLast + 1].get();
  else if (IsClosed())
    after = _Connexions[1].get();

  oStart.needsHealing = NeedsHealing(before, oStart.healingSupports);
  oEnd.needsHealing = NeedsHealing(after, oEnd.healingSupports);
  const bool hasBefore = before && before->hasHermetisationData;
  const bool hasAfter = after && after->hasHermetisationData;
  if (!hasBefore && !hasAfter) return false;

  // Each end of this geometry meets its neighbour where the record of that joint says for this side of it.
  const int nbSupports = GetNuplet(iFirst)->GetDimension();
  const auto read = [nbSupports](const ZIMTopRibNupletConnexion& iRecord, int iSide, ZIMRibHermetisationEnd& oEnd) {
    oEnd.hasData = true;
    oEnd.params.assign(nbSupports, std::nullopt);
    for (int support = 1; support <= nbSupports; ++support)
      if (const ZIMTopRibSuppConnexion* record = iRecord.GetSupp(support - 1))
        oEnd.params[support - 1] = record->hermetisation[iSide];
  };
  if (hasBefore) read(*before, kAtEnd, oStart);
  if (hasAfter) read(*after, kAtStart, oEnd);
  return oStart.hasData || oEnd.hasData;
}

// Deforming

bool ZIMTopRib::ComputeDeformation(ZIMTopRibGeoNuplet* iGeoNuplet, int iFirst, int iLast) {
  ZIM_RETURN_IF_NULL(iGeoNuplet, false);
  ZIMTopRibNuplet* first = GetNuplet(iFirst);
  ZIMTopRibNuplet* last = GetNuplet(iLast);
  const short orientation = iGeoNuplet->GetCommonTrackOrientation();
  const int nbSupports = first->GetDimension();
  const int afterIndex = iLast + 1 <= _EndOfRib ? iLast + 1 : IsClosed() ? 1 : 0;
  ZIMTopRibNupletConnexion* before = _Connexions[iFirst].get();
  ZIMTopRibNupletConnexion* after = afterIndex != 0 ? _Connexions[afterIndex].get() : nullptr;
  const bool deformsStart = before && before->hasDeformationData;
  const bool deformsEnd = after && after->hasDeformationData;
  if (!deformsStart && !deformsEnd) return false;

  // The start of this geometry goes where the record before it puts the end of the joint, and its end where the
  // record after it puts the start of the joint.
  const ZIMTopRibNupletConnexion* startRecord = deformsStart ? before : nullptr;
  const ZIMTopRibNupletConnexion* endRecord = deformsEnd ? after : nullptr;
  std::vector<ZIMPerEnd<EndDeformation>> tracks = RecordedEnds(startRecord, endRecord, nbSupports);
  if (orientation != 0) {
    KeepUnrecordedEnds(*first, *last, deformsStart, deformsEnd, GetSoftwareConfiguration(), tracks);
    std::vector<ZIMPerEnd<EndDeformation>> geometryTracks = tracks;
    if (orientation < 0)
      for (ZIMPerEnd<EndDeformation>& track : geometryTracks) std::swap(track.start, track.end);
    if (const int result = iGeoNuplet->Deform(geometryTracks); result != 1) {
      Trace("Deformation non realisee avec diagnostique = ", result);
      // The data that a failed deformation leaves stay for a later call.
      return true;
    }
    if (!MoveDeformedEnds(*first, *last, startRecord, endRecord, tracks)) return false;
  }

  // The data of a joint that also waits for hermetisation or healing stay too.
  ConsumeDeformation(_Connexions[iFirst], kAtEnd);
  if (afterIndex != 0) ConsumeDeformation(_Connexions[afterIndex], kAtStart);
  return true;
}
