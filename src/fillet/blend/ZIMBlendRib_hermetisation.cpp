// Hermetisation of the faces of a fillet skin: the parameter range and the corners of a face moved onto the points
// where the tracks of the neighbouring sections meet its own, the straight transversal border between two moved
// corners, and the journal and list of the transversal edges.

#include <array>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/hermetisation.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

ZIMEdge* EdgeTrack(ZIMTopRibNuplet* iNuplet, int iSupport) {
  return ZIMCast<ZIMEdge>(iNuplet->GetTrack(iSupport, nullptr));
}

const std::optional<ZIMCrvParam>* ParamOf(const ZIMRibHermetisationEnd& iEnd, int iSupport) {
  if (!iEnd.hasData || iSupport < 1 || iSupport > static_cast<int>(iEnd.params.size())) return nullptr;
  const std::optional<ZIMCrvParam>& param = iEnd.params[static_cast<std::size_t>(iSupport - 1)];
  return param ? &param : nullptr;
}

/// The parameter of the curve nearest to the point; the given guess when it already lies within tolSq.
ZIMCrvParam NearestOn(ZIMGeoFactory* iFactory, ZIMCurve* iCurve, const ZIMMathPoint& iPoint,
                      std::optional<ZIMCrvParam> iGuess) {
  const double tolSq = ZIMGetTolerance(iFactory).GetSquaredLengthEpsilon();
  if (iGuess && iCurve->EvalPoint(*iGuess).SquareDistanceTo(iPoint) <= tolSq) return *iGuess;
  ZIMCrvParam foot;
  if (!ZIMTopRibDistanceMin(iFactory, iPoint, iCurve, foot)) return iGuess ? *iGuess : foot;
  if (iGuess && iCurve->EvalPoint(*iGuess).SquareDistanceTo(iPoint) <= iCurve->EvalPoint(foot).SquareDistanceTo(iPoint))
    return *iGuess;
  return foot;
}

/// Where a corner of the hermetised face lies on its boundary: at the foot of the point, or at the guess (see
/// NearestOn).
ZIMSurParam CornerOn(ZIMGeoFactory* iFactory, ZIMPCurve* iBoundary, const ZIMMathPoint& iPoint,
                     std::optional<ZIMCrvParam> iGuess) {
  return iBoundary->EvalSurParam(NearestOn(iFactory, iBoundary, iPoint, iGuess));
}

/// A corner of the hermetised face: the end of the ribbon, with its section, and the support on whose side it lies,
/// with the boundary there.
struct HermetisedCorner {
  int side;
  const ZIMRibHermetisationEnd& end;
  ZIMBlendNuplet* section;
  int support;
  ZIMPCurve* boundary;
};

/// Hands iPlace the four corners in order, at the start on either support and then at the end, and writes where it
/// places each. False at the first that it cannot place, or at a null section.
template <class Place>
bool PlaceCorners(const ZIMRibHermetisationEnd& iStart, const ZIMRibHermetisationEnd& iEnd, int iSupportA,
                  int iSupportB, ZIMBlendNuplet* iStartNuplet, ZIMBlendNuplet* iEndNuplet,
                  const std::array<ZIMPCurve*, 4>& iBoundary, std::array<ZIMSurParam, 4>& oCorners, Place iPlace) {
  std::size_t corner = 0;
  for (const int side : kBothEnds) {
    const ZIMRibHermetisationEnd& end = side == kAtStart ? iStart : iEnd;
    ZIMBlendNuplet* section = side == kAtStart ? iStartNuplet : iEndNuplet;
    ZIM_RETURN_IF_NULL(section, false);
    for (const int support : {iSupportA, iSupportB}) {
      const std::optional<ZIMSurParam> placed =
          iPlace(HermetisedCorner{side, end, section, support, iBoundary[support == iSupportA ? 0 : 2]});
      if (!placed) return false;
      oCorners[corner++] = *placed;
    }
  }
  return true;
}

/// The widening of a hermetised face's parameter range on the reference track to the ends of the ribbon: a bound
/// moves only outward, the start against the direction and the end along it.
struct RangeWidening {
  ZIMBlendGeoNuplet* geoNuplet;
  int refSupport;
  int dir;
  double tolParam;
  /// Whether a section's own end is read from the section rather than from its end vertex on the track.
  bool sectionEnds;

  /// The parameter on the reference track of the point at iParam on the support's track.
  ZIMCrvParam OnReference(int iSupport, const ZIMCrvParam& iParam) const {
    if (iSupport == refSupport) return iParam;
    ZIMCrvParam converted;
    geoNuplet->GetPointOnTrack(iSupport - 1, iParam, refSupport - 1, converted);
    return converted;
  }

  bool Widens(int iSide, double iValue, double iBound) const {
    return iSide == kAtStart ? (dir == 1 ? iValue < iBound : iValue > iBound)
                             : (dir == 1 ? iValue > iBound : iValue < iBound);
  }

  /// To the parameter that the ribbon's end gives on the support.
  void WidenToEnd(int iSide, int iSupport, const ZIMCrvParam& iParam, ZIMCrvParam& ioBound) const {
    const ZIMCrvParam converted = OnReference(iSupport, iParam);
    if (Widens(iSide, converted.GetValue(), ioBound.GetValue())) ioBound = converted;
  }

  /// To the end of the section's own track edge on the support, by no more than the parameter tolerance; nothing
  /// when the track is not an edge, its end has no point on it, or the parameter cannot be carried over.
  void WidenToSectionEnd(ZIMBlendNuplet* iSection, int iSide, int iSupport, ZIMCrvParam& ioBound) const {
    ZIMEdge* track = iSection ? EdgeTrack(iSection, iSupport) : nullptr;
    if (!track) return;
    ZIMCrvParam own;
    if (sectionEnds) {
      iSection->GetEndParam(iSide, iSupport, own);
    } else {
      ZIMVertex* vertex = iSection->GetEndVertex(iSide, iSupport);
      ZIMPointOnEdgeCurve* point = vertex ? TopologicalBasic::GetGeometryOn(vertex, track) : nullptr;
      if (!point) return;
      own = point->GetParam();
    }
    std::optional<ZIMCrvParam> converted;
    try {
      converted = OnReference(iSupport, own);
    } catch (const ZIMError&) {
      Trace("HERM3_TZO_22 : ZIMBlendRib::InitForHermetisation : iGeoNuplet->GetPointOnTrack() Failed");
    }
    if (converted && Widens(iSide, converted->GetValue(), ioBound.GetValue()) &&
        std::abs(converted->GetValue() - ioBound.GetValue()) < tolParam)
      ioBound = *converted;
  }
};

}  // namespace

void ZIMBlendRib::InitForHermetisation(const ZIMRibHermetisationEnd& iStart, const ZIMRibHermetisationEnd& iEnd,
                                       int iSupportA, int iSupportB, int iRefSupport, ZIMBlendGeoNuplet* iGeoNuplet,
                                       ZIMBlendNuplet* iStartNuplet, ZIMBlendNuplet* iEndNuplet, ZIMCrvParam& ioStart,
                                       ZIMCrvParam& ioEnd) {
  ZIM_RETURN_IF_NULL(iGeoNuplet);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool newLevel =
      HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config, "ZIMBlendRib::InitForHermetisation");
  int dir = iGeoNuplet->GetCommonTrackOrientation();
  if (newLevel) {
    dir = ioStart.GetValue() < ioEnd.GetValue() ? 1 : -1;
    if (GetTraceOption(kBlendTraceChannel) &&
        dir != iGeoNuplet->GetTrackOrientation(iRefSupport - 1) * iGeoNuplet->GetCommonTrackOrientation())
      Trace("HERM3_TZO_21 : ZIMBlendRib::InitForHermetisation : Orientation not correct");
  }
  const RangeWidening widening{iGeoNuplet, iRefSupport, dir, ZIMGetTolerance(GetFactory()).GetParameterTolerance(),
                               HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_4, config)};
  for (const int side : kBothEnds) {
    const ZIMRibHermetisationEnd& end = side == kAtStart ? iStart : iEnd;
    ZIMBlendNuplet* section = side == kAtStart ? iStartNuplet : iEndNuplet;
    ZIMCrvParam& bound = side == kAtStart ? ioStart : ioEnd;
    for (const int support : {iSupportA, iSupportB}) {
      if (const std::optional<ZIMCrvParam>* param = ParamOf(end, support)) {
        widening.WidenToEnd(side, support, **param, bound);
        continue;
      }
      widening.WidenToSectionEnd(section, side, support, bound);
    }
  }
}

bool ZIMBlendRib::UpdateAfterHermetisation(ZIMGeoFactory* iFactory, const ZIMRibHermetisationEnd& iStart,
                                           const ZIMRibHermetisationEnd& iEnd, int iSupportA, int iSupportB,
                                           ZIMBlendNuplet* iStartNuplet, ZIMBlendNuplet* iEndNuplet,
                                           const std::array<ZIMPCurve*, 4>& iBoundary,
                                           std::array<ZIMSurParam, 4>& oCorners) {
  if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2, GetSoftwareConfiguration(),
               "ZIMBlendRib::UpdateAfterHermetisation"))
    return UpdateAfterHermetisationNew(iFactory, iStart, iEnd, iSupportA, iSupportB, iStartNuplet, iEndNuplet,
                                       iBoundary, oCorners);

  return PlaceCorners(iStart, iEnd, iSupportA, iSupportB, iStartNuplet, iEndNuplet, iBoundary, oCorners,
                      [&](const HermetisedCorner& iCorner) -> std::optional<ZIMSurParam> {
                        ZIMEdge* track = EdgeTrack(iCorner.section, iCorner.support);
                        ZIMTopRibSupport* own = iCorner.section->GetSupp(iCorner.support);
                        if (!track || !iCorner.boundary || !own->HasSuppCell() || own->GetDimension() != kFaceDimension)
                          return std::nullopt;
                        ZIMEdgeCurve* curve = track->GetCurve();
                        ZIMVertex* vertex = iCorner.section->GetEndVertex(iCorner.side, iCorner.support);
                        ZIMPointOnEdgeCurve* point = vertex ? TopologicalBasic::GetGeometryOn(vertex, track) : nullptr;
                        ZIM_RETURN_IF_NULL(curve && point, std::nullopt);
                        if (const std::optional<ZIMCrvParam>* param = ParamOf(iCorner.end, iCorner.support)) {
                          // The parameter is given on the track's curve on the support face; the point follows it.
                          auto* face = static_cast<ZIMFace*>(own->GetSuppCell());
                          ZIMPCurve* onSupport =
                              TopologicalBasic::GetGeometryOn(GetSoftwareConfiguration(), track, face);
                          if (onSupport && curve->IsContaining(onSupport))
                            point->SetParam(point->GetCurrentCurve(),
                                            curve->GetEquivalentParam(**param, onSupport, point->GetCurrentCurve()));
                        }
                        return CornerOn(iFactory, iCorner.boundary, vertex->GetMathPoint(), std::nullopt);
                      });
}

bool ZIMBlendRib::UpdateAfterHermetisationNew(ZIMGeoFactory* iFactory, const ZIMRibHermetisationEnd& iStart,
                                              const ZIMRibHermetisationEnd& iEnd, int iSupportA, int iSupportB,
                                              ZIMBlendNuplet* iStartNuplet, ZIMBlendNuplet* iEndNuplet,
                                              const std::array<ZIMPCurve*, 4>& iBoundary,
                                              std::array<ZIMSurParam, 4>& oCorners) {
  const bool withMacroPoint = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP5, GetSoftwareConfiguration(),
                                       "ZIMBlendRib::UpdateAfterHermetisationNew according to Fillet_R17SP5");
  return PlaceCorners(
      iStart, iEnd, iSupportA, iSupportB, iStartNuplet, iEndNuplet, iBoundary, oCorners,
      [&](const HermetisedCorner& iCorner) -> std::optional<ZIMSurParam> {
        ZIMCell* track = iCorner.section->GetTrack(iCorner.support, nullptr);
        if (!track || !iCorner.boundary) return std::nullopt;
        if (track->GetDimension() == kVertexDimension)
          return CornerOn(iFactory, iCorner.boundary, static_cast<ZIMVertex*>(track)->GetMathPoint(), std::nullopt);
        if (track->GetDimension() != kEdgeDimension ||
            iCorner.section->DegenerateTrackEdgeMustBeFixed(iCorner.support, false))
          return std::nullopt;
        auto* edge = static_cast<ZIMEdge*>(track);
        ZIMEdgeCurve* curve = edge->GetCurve();
        ZIMVertex* vertex = iCorner.section->GetEndVertex(iCorner.side, iCorner.support);
        ZIMPointOnEdgeCurve* point = vertex ? TopologicalBasic::GetGeometryOn(vertex, edge) : nullptr;
        ZIM_RETURN_IF_NULL(curve && point, std::nullopt);
        if (const std::optional<ZIMCrvParam>* param = ParamOf(iCorner.end, iCorner.support))
          UpdatePoecWithParam(curve, **param, point, withMacroPoint ? vertex->GetMacroPoint() : nullptr);
        const ZIMMathPoint position = point->GetMathPoint();
        std::optional<ZIMCrvParam> guess;
        if (curve->IsContaining(iCorner.boundary))
          guess = curve->GetEquivalentParam(point->GetParam(), curve, iCorner.boundary);
        return CornerOn(iFactory, iCorner.boundary, position, guess);
      });
}

void ZIMBlendRib::GetTransEdgeHermetisation(ZIMGeoFactory* iFactory, ZIMSurface* iSurface,
                                            const std::array<ZIMSurParam, 4>& iCorners, int iEnd,
                                            const std::array<bool, 2>& iHermetised, int iOrder, ZIMPLine*& oLine,
                                            std::array<ZIMCrvLimits, 4>& ioLimits) {
  ZIM_RETURN_IF_NULL(iSurface && iFactory);
  oLine = nullptr;
  std::array<int, 2> corners{};
  if (iEnd == 0 && iHermetised[0])
    corners = {0, 1};
  else if (iEnd == 1 && iHermetised[1])
    corners = {2, 3};
  else
    return;
  if (iOrder != 0) std::swap(corners[0], corners[1]);
  oLine = iFactory->CreatePLine(iCorners[static_cast<std::size_t>(corners[0])],
                                iCorners[static_cast<std::size_t>(corners[1])], iSurface);
  if (oLine) ioLimits[iEnd == 0 ? 1 : 3] = oLine->GetLimits();
}

void ZIMBlendRib::RecordCreatedTransversalEdges(ZIMQRXJournalList* ioJournal, ZIMListPtrZIMEdge& ioEdges) {
  if (IsClosed()) return;
  for (const int side : kBothEnds) {
    auto* section = AsBlend(GetEndNuplet(side));
    ZIM_RETURN_IF_NULL(section);
    ZIMListPtrZIMEdge edges;
    ZIMListPtrZIMFace faces;
    section->GetTransEdges(side, edges, faces);
    for (int rank = 1; rank <= edges.Size() && rank <= faces.Size(); ++rank) {
      if (!edges[rank] || !faces[rank] || !ioJournal) continue;
      ioJournal->Report(ZIMQRXJournal::kCreation, ZIMListPtrZIMGeometry{faces[rank]},
                        ZIMListPtrZIMGeometry{edges[rank]}, ZIMQRXJournalInfo(1));
      ioEdges.Append(edges[rank]);
    }
  }
}

void ZIMBlendRib::GetTransversalEdges(ZIMListPtrZIMEdge& ioEdges) {
  if (GetStartOfRib() < 1) return;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    for (const int side : kBothEnds) {
      ZIMListPtrZIMEdge edges;
      ZIMListPtrZIMFace faces;
      auto* section = AsBlend(GetNuplet(index));
      if (!section) {
        ZIMQRXnull();
        continue;
      }
      section->GetTransEdges(side, edges, faces);
      for (int rank = 1; rank <= edges.Size() && rank <= faces.Size(); ++rank)
        if (edges[rank] && faces[rank]) ioEdges.Append(edges[rank]);
    }
  }
  ioEdges.RemoveDuplicates();
}
