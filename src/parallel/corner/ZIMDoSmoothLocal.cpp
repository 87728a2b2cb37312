#include "parallel/corner/ZIMDoSmoothLocal.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "math/ZIMTolerance.h"
#include "parallel/corner/corner_errors.h"
#include "parallel/corner/corner_topology.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/small_bodies.h"
#include "topops/ZIMHybDisconnect.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopDuplicateDomains.h"
#include "topops/ZIMTopSplitWire.h"
#include "topops/parallel/ZIMTopAssemble.h"

namespace {

/// Runs a clean-up when the scope ends, however it ends.
template <class CleanUp>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(CleanUp iCleanUp) : _CleanUp(std::move(iCleanUp)) {}
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;
  ~AtScopeEnd() { _CleanUp(); }

 private:
  CleanUp _CleanUp;
};

/// The literal level of the unit, under its label: from 1 on, joined wires are checked and kept as assembled.
constexpr short kCheckedJoinLevel = 1;

/// The unit tangent of the wire's edge at that position, at one of its ends, along the wire.
ZIMMathVector TangentAlongWire(const ZIMWire* iWire, int iPosition, const ZIMVertex* iAt) {
  short orientation = 1;
  const ZIMEdge* edge = iWire->GetEdge(iPosition, &orientation);
  if (!edge) return {};
  const short side = edge->GetStartVertex() == iAt ? kSideStart : kSideEnd;
  const std::optional<ZIMCrvParam> param = edge->GetParam(side);
  ZIMMathVector tangent;
  if (!param || !edge->EvalTangent(*param, tangent)) return {};
  return tangent * static_cast<double>(orientation);
}

/// An end of a wire: its vertex and the tangent there, along the wire.
struct WireEnd {
  ZIMVertex* vertex = nullptr;
  ZIMMathPoint point;
  ZIMMathVector tangent;
};

/// The two ends of a wire. A wire that has no end vertex of its own (a closed one) ends at its vertex 0 at both,
/// with the tangents of its first and its last edge there.
std::array<WireEnd, 2> EndsOf(const ZIMWire* iWire) {
  std::array<WireEnd, 2> ends;
  const int count = iWire->GetNbCells();
  ends[0].vertex = iWire->GetVertex(0);
  ends[1].vertex = iWire->IsClosed() ? ends[0].vertex : iWire->GetVertex(count);
  for (int k = 0; k < 2; ++k) {
    if (!ends[k].vertex) continue;
    ends[k].point = ends[k].vertex->GetMathPoint();
    ends[k].tangent = TangentAlongWire(iWire, k == 0 ? 1 : count, ends[k].vertex);
  }
  return ends;
}

/// The directions agree within the angle tolerance.
bool AreTangent(const ZIMMathVector& iFirst, const ZIMMathVector& iSecond, double iEpsilon) {
  return iFirst.Norm() * iSecond.Norm() * (1 - iEpsilon) - Dot(iFirst, iSecond) <= 0;
}

/// Where a trim point falls on its curve: the position of the edge there in the curve's wire, that edge with its
/// orientation, and the tangent of the curve at the point, along the wire.
struct TrimPlace {
  int position = 0;
  ZIMMathVector tangent;
};

/// Lays the trim point on the curve and reads where it falls; nothing when it falls on no cell of the curve. The laid
/// body is kept in ioLaid for the caller to remove.
std::optional<TrimPlace> FindTrimPlace(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iPoint,
                                       ZIMBody* iCurve, ZIMBody*& ioLaid) {
  const ZIMWire* wire = GetFirstWire(iCurve);
  ZIMVertex* point = FirstVertexOf(iPoint);
  if (!wire || !point) return std::nullopt;
  const ZIMTopData noJournal(iData.GetSoftwareConfiguration(), nullptr);
  if (std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(iFactory, noJournal, iPoint, iCurve)) {
    layDown->Run();
    ioLaid = layDown->GetResult();
  }
  ZIMVertex* laid = FirstVertexOf(ioLaid);
  if (!laid) return std::nullopt;

  int position = 0;
  if (wire->GetVertexIndex(laid) >= 0) {
    position = std::max(wire->GetVertexIndex(laid), 1);
  } else {
    ZIMListPtrZIMCell hosts;
    laid->GetCarriers(iCurve, hosts);
    for (ZIMCell* host : hosts) {
      if (host->GetDimension() == kEdgeDimension && wire->GetCellIndex(host) > 0) {
        position = wire->GetCellIndex(host);
        break;
      }
      if (host->GetDimension() == kVertexDimension && wire->GetVertexIndex(static_cast<ZIMVertex*>(host)) >= 0) {
        position = std::max(wire->GetVertexIndex(static_cast<ZIMVertex*>(host)), 1);
        break;
      }
    }
  }
  short orientation = 1;
  ZIMEdge* edge = position > 0 ? wire->GetEdge(position, &orientation) : nullptr;
  if (!edge) return std::nullopt;

  const ZIMMathPoint at = point->GetMathPoint();
  std::unique_ptr<ZIMDistanceMinPtCrv> distance =
      ZIMCreateDistanceMin(iFactory, iData.GetSoftwareConfiguration(), at, edge->GetCurve());
  distance->SetLimits(edge->GetLimits());
  distance->Run();
  ZIMMathVector tangent;
  if (distance->HasResult()) edge->EvalTangent(distance->GetParam(), tangent);
  return TrimPlace{position, tangent * static_cast<double>(orientation)};
}

/// Removes the body through a topological operator, unless it is null.
void RemoveWithOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody) {
  if (!iBody) return;
  ZIMTopologicalOperator(iFactory, iData).RemoveBody(iBody);
}

/// The inner vertices of the wire, and the vertex that closes it, each reported created from nothing and then deleted.
void ReportInnerVerticesOf(const ZIMWire& iWire, ZIMQRXJournalList* ioJournal) {
  const int last = iWire.GetNbCells() - 1 + (iWire.IsClosed() ? 1 : 0);
  for (int index = 1; index <= last; ++index) {
    ZIMVertex* vertex = iWire.GetVertex(index);
    if (!vertex) continue;
    ioJournal->ReportCreation({}, vertex);
    ioJournal->ReportDeletion(vertex);
  }
}

/// The inner vertices of the wire domains of the bodies, each reported created from nothing and then deleted.
void ReportInnerVertices(const std::array<ZIMBody*, 2>& iBodies, ZIMQRXJournalList* ioJournal) {
  for (const ZIMBody* body : iBodies) {
    for (int d = 1; d <= body->GetNbDomains(); ++d) {
      const ZIMDomain* domain = body->GetDomain(d);
      if (domain && domain->IsATypeOf(kWireType))
        ReportInnerVerticesOf(*static_cast<const ZIMWire*>(domain), ioJournal);
    }
  }
}

/// A new body of the factory holding reversed copies of the wires of the body.
ZIMBody* ReversedCopyOf(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody) {
  ZIMBody* copy = iFactory->CreateBody();
  ZIMListPtrZIMDomain domains;
  ZIMCreateTopToolsDuplicateDomains(iBody, kEdgeDimension, ZIMLocation::kFull, domains, iData, copy, true);
  return copy;
}

/// The part of the curve beyond the point that the split mode keeps, a new body; null when none. With private
/// journals the split reports into a journal of its own, inserted into the data's only when a part is kept.
ZIMBody* SplitAtPoint(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iPoint, ZIMBody* iCurve,
                      ZIMHybSelectionMode iMode, bool iHasPrivateJournals) {
  ZIMQRXJournalList* journal = iData.GetJournal();
  ZIMTopData data(iData.GetSoftwareConfiguration(), journal);
  std::shared_ptr<ZIMQRXJournalList> splitJournal;
  if (iHasPrivateJournals) {
    splitJournal = std::make_shared<ZIMQRXJournalList>(iData.GetSoftwareConfiguration());
    data.SetJournal(splitJournal.get());
  }
  ZIMBody* piece = nullptr;
  if (std::unique_ptr<ZIMTopSplitWire> split = ZIMCreateTopSplitWire(iFactory, data, iCurve, iPoint, iMode)) {
    split->Run();
    piece = split->GetResult();
  }
  if (splitJournal && piece) journal->InsertJournal(splitJournal);
  return piece;
}

/// Reports the edges of the wire and its end vertices deleted.
void ReportWireDeleted(ZIMQRXJournalList& ioJournal, const ZIMWire* iWire) {
  for (ZIMEdge* edge : iWire->GetEdges()) ioJournal.ReportDeletion(edge);
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  iWire->GetExtremities(start, end);
  for (ZIMVertex* vertex : {start, end}) {
    if (vertex) ioJournal.ReportDeletion(vertex);
  }
}

/// The assembly of the piece and the body, a new body; null when none is made. With private journals the assembly
/// reports into a journal of its own, with the vertices it leaves inside, inserted into the data's.
ZIMBody* AssembleWithPiece(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iPiece, ZIMBody* iBody,
                           bool iHasPrivateJournals) {
  ZIMQRXJournalList* journal = iData.GetJournal();
  ZIMTopData data(iData.GetSoftwareConfiguration(), journal);
  std::shared_ptr<ZIMQRXJournalList> assemblyJournal;
  if (iHasPrivateJournals) {
    assemblyJournal = std::make_shared<ZIMQRXJournalList>(iData.GetSoftwareConfiguration());
    data.SetJournal(assemblyJournal.get());
  }
  ZIMBody* assembled = nullptr;
  if (std::unique_ptr<ZIMTopAssemble> assembly = ZIMCreateTopAssemble(iFactory, data, {iPiece, iBody})) {
    assembly->Run();
    assembled = assembly->GetResult();
  }
  if (assemblyJournal) {
    ReportInnerVertices({iPiece, iBody}, assemblyJournal.get());
    journal->InsertJournal(assemblyJournal);
  }
  return assembled;
}

/// How curve 1 is split at its trim point, and on which side of the point the kept piece then stands.
struct FirstCurveTrim {
  ZIMHybSelectionMode mode;
  int side;
  /// Whether the trim point is nearer the arc's start than its end.
  bool isNearStart;
};

/// The split of curve 1 follows from the arc's end that the trim point is nearer to, and from whether the curve runs
/// with the arc there; a positive mode keeps the piece that the arc does not run into.
FirstCurveTrim TrimOfFirstCurve(const TrimPlace& iPlace, const ZIMMathPoint& iAt,
                                const std::array<WireEnd, 2>& iArcEnds, int iMode) {
  using enum ZIMHybSelectionMode;
  const bool isNearStart = iAt.DistanceTo(iArcEnds[0].point) < iAt.DistanceTo(iArcEnds[1].point);
  const bool isAlong = Dot(iPlace.tangent, iArcEnds[isNearStart ? 0 : 1].tangent) > 0;
  const bool keepsGiven = iMode > 0;
  if (isNearStart) {
    return {isAlong ? (keepsGiven ? kBefore : kAfterToo) : (keepsGiven ? kAfter : kBeforeToo), isAlong ? -1 : 1, true};
  }
  return {isAlong ? (keepsGiven ? kAfterToo : kBefore) : (keepsGiven ? kBeforeToo : kAfter), isAlong ? 1 : -1, false};
}

/// The split of curve 2, from whether it runs with the arc at the end that curve 1 leaves free (the start when curve
/// 1 is near the end, or missing), the sign of its mode, and the side that curve 1 keeps (1 without a curve 1).
ZIMHybSelectionMode TrimOfSecondCurve(const TrimPlace& iPlace, const std::array<WireEnd, 2>& iArcEnds,
                                      bool iFirstIsNearStart, int iFirstSide, int iMode) {
  using enum ZIMHybSelectionMode;
  const bool sameWay =
      iFirstIsNearStart ? Dot(iPlace.tangent, iArcEnds[1].tangent) > 0 : Dot(iPlace.tangent, iArcEnds[0].tangent) <= 0;
  const int sign = sameWay ? 1 : -1;
  if (sign * iMode < 0) return iFirstSide >= 0 ? kBefore : kBeforeToo;
  return iFirstSide <= 0 ? kAfterToo : kAfter;
}

/// How each curve given is split at its trim point.
struct TrimModes {
  std::optional<FirstCurveTrim> first;
  std::optional<ZIMHybSelectionMode> second;
};

/// The splits of the curves given (either may be null, with its point), curve 1 first, for the second follows from it.
/// None, after a null report, when a trim point falls on no cell of its curve. The trim points laid on their curves
/// are left in ioLaid, for the caller to remove.
std::optional<TrimModes> FindTrimModes(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                       const std::array<WireEnd, 2>& iArcEnds, const std::array<ZIMBody*, 2>& iCurves,
                                       const std::array<ZIMBody*, 2>& iPoints, const std::array<int, 2>& iModes,
                                       std::array<ZIMBody*, 2>& ioLaid) {
  TrimModes modes;
  if (iCurves[0]) {
    const std::optional<TrimPlace> place = FindTrimPlace(iFactory, iData, iPoints[0], iCurves[0], ioLaid[0]);
    ZIM_RETURN_IF_NULL(place, std::nullopt);
    modes.first = TrimOfFirstCurve(*place, FirstVertexOf(iPoints[0])->GetMathPoint(), iArcEnds, iModes[0]);
  }
  if (iCurves[1]) {
    const std::optional<TrimPlace> place = FindTrimPlace(iFactory, iData, iPoints[1], iCurves[1], ioLaid[1]);
    ZIM_RETURN_IF_NULL(place, std::nullopt);
    const std::optional<FirstCurveTrim>& first = modes.first;
    modes.second = TrimOfSecondCurve(*place, iArcEnds, first && first->isNearStart, first ? first->side : 1, iModes[1]);
  }
  return modes;
}

/// Whether the result's wire starts away from the curve's start and ends away from its end; false when either is no
/// wire or lacks its end vertices.
bool EndsApartFromCurve(const ZIMBody* iResult, const ZIMBody* iCurve, double iTolerance) {
  const ZIMWire* resultWire = GetFirstWire(iResult);
  const ZIMWire* curveWire = GetFirstWire(iCurve);
  if (!resultWire || !curveWire) return false;
  const std::array<WireEnd, 2> resultEnds = EndsOf(resultWire);
  const std::array<WireEnd, 2> curveEnds = EndsOf(curveWire);
  return resultEnds[0].vertex && curveEnds[0].vertex &&
         resultEnds[0].point.DistanceTo(curveEnds[0].point) > iTolerance &&
         resultEnds[1].point.DistanceTo(curveEnds[1].point) > iTolerance;
}

/// Where the arc meets the curve cut at a trim point: the vertex of the cut wire, its position in the wire, its
/// place, and the curve's tangent there.
struct CurveMeeting {
  ZIMVertex* vertex = nullptr;
  int position = 0;
  ZIMMathPoint place;
  ZIMMathVector tangent;
};

/// The meetings at the two trim points: the vertex that the disconnection made of each cutter, else the cut wire's
/// vertex at the cutter's place. None when one is missing.
std::optional<std::array<CurveMeeting, 2>> FindCurveMeetings(const ZIMHybDisconnect& iDisconnection,
                                                             const ZIMWire* iWire,
                                                             const std::array<ZIMVertex*, 2>& iCutters,
                                                             double iTolerance) {
  const int count = iWire->GetNbCells();
  std::array<CurveMeeting, 2> meetings;
  for (int k = 0; k < 2; ++k) {
    ZIMVertex* vertex = iDisconnection.GetCorrespondingCell(iCutters[k]);
    for (int index = 0; !vertex && index <= count; ++index) {
      ZIMVertex* candidate = iWire->GetVertex(index);
      if (candidate && candidate->GetMathPoint().DistanceTo(iCutters[k]->GetMathPoint()) <= iTolerance) {
        vertex = candidate;
      }
    }
    ZIM_RETURN_IF_NULL(vertex, std::nullopt);
    const int position = iWire->GetVertexIndex(vertex);
    meetings[k] = {vertex, position, vertex->GetMathPoint(),
                   TangentAlongWire(iWire, position == count ? count : position + 1, vertex)};
  }
  return meetings;
}

/// Disconnects the curve at the points into oCut, a new body, reporting to the data's journal, and answers where the
/// cut wire meets the two cutters. Throws "TopOpInNull" when no cut is made; none, after a null report, when a
/// cutter has no vertex in the cut.
std::optional<std::array<CurveMeeting, 2>> CutCurveAtPoints(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                            ZIMBody* iCurve, ZIMBody* iPoints,
                                                            const std::array<ZIMVertex*, 2>& iCutters,
                                                            double iTolerance, ZIMBody*& oCut) {
  std::unique_ptr<ZIMHybDisconnect> disconnection = ZIMCreateTopDisconnectWire(iFactory, iData, iCurve, iPoints);
  if (disconnection) {
    disconnection->Run();
    oCut = disconnection->GetResult();
  }
  if (!oCut) ThrowCornerNull();
  return FindCurveMeetings(*disconnection, GetFirstWire(oCut), iCutters, iTolerance);
}

/// Whether the curve keeps its two outer parts rather than the middle one. Which point goes with which end of the arc,
/// and whether the arc leaves the curve and comes back to it the same way, decide it; an arc that would leave and
/// come back against the curve at the two cannot be joined, and that is an error.
bool TakesOuterParts(const std::array<CurveMeeting, 2>& iMeetings, const std::array<WireEnd, 2>& iArcEnds) {
  const double crossed =
      iMeetings[1].place.DistanceTo(iArcEnds[0].point) + iMeetings[0].place.DistanceTo(iArcEnds[1].point);
  const double straight =
      iMeetings[0].place.DistanceTo(iArcEnds[0].point) + iMeetings[1].place.DistanceTo(iArcEnds[1].point);
  const bool firstBeforeSecond = iMeetings[0].position < iMeetings[1].position;
  const bool secondBeforeFirst = iMeetings[1].position < iMeetings[0].position;
  if (crossed <= straight) {
    const double along = Dot(iArcEnds[1].tangent, iMeetings[0].tangent);
    if (Dot(iMeetings[1].tangent, iArcEnds[0].tangent) * along <= 0) {
      throw ZIMTopOpInError("TopOpInConnectImpossibleTrim_ERR_6310");
    }
    return (firstBeforeSecond && along < 0) || (secondBeforeFirst && along > 0);
  }
  const double along = Dot(iArcEnds[0].tangent, iMeetings[0].tangent);
  if (Dot(iArcEnds[1].tangent, iMeetings[1].tangent) * along <= 0) {
    throw ZIMTopOpInError("TopOpInConnectImpossibleTrim_ERR_6310");
  }
  return (firstBeforeSecond && along > 0) || (secondBeforeFirst && along < 0);
}

/// A journal that reports the trim points created, and, from the level on, the cut wire's vertices at them created
/// from both.
std::shared_ptr<ZIMQRXJournalList> CutCellsJournal(ZIMSoftwareConfiguration* iConfig,
                                                   const std::array<ZIMVertex*, 2>& iCutters,
                                                   const std::array<CurveMeeting, 2>& iMeetings) {
  const auto journal = std::make_shared<ZIMQRXJournalList>(iConfig);
  for (ZIMVertex* cutter : iCutters) journal->ReportCreation({}, cutter);
  if (HasLevel(ZIMQRXVersionLevel_SimilarCurve_Journal, iConfig, "SimilarCurve_Journal")) {
    for (const CurveMeeting& meeting : iMeetings) journal->ReportCreation({iCutters[0], iCutters[1]}, meeting.vertex);
  }
  return journal;
}

/// A new body of one wire through the edges iFrom to iTo of the wire, oriented as there; the edges are shared.
ZIMBody* WirePiece(ZIMGeoFactory* iFactory, const ZIMWire* iWire, int iFrom, int iTo) {
  ZIMBody* piece = iFactory->CreateBody();
  ZIMWire* pieceWire = piece->CreateWire();
  for (int position = iFrom; position <= iTo; ++position) {
    short orientation = 1;
    ZIMEdge* edge = iWire->GetEdge(position, &orientation);
    pieceWire->AddCell(edge, orientation);
  }
  piece->AddDomain(pieceWire, ZIMLocation::kFull);
  return piece;
}

/// The parts of the cut wire that join the arc, as new bodies, the outer ones or the middle one; the edges left out
/// are reported deleted in the journal.
ZIMListPtrZIMBody KeptPieces(ZIMGeoFactory* iFactory, const ZIMWire* iWire,
                             const std::array<CurveMeeting, 2>& iMeetings, bool iTakesOuter,
                             ZIMQRXJournalList& ioJournal) {
  const int count = iWire->GetNbCells();
  const int low = std::min(iMeetings[0].position, iMeetings[1].position);
  const int high = std::max(iMeetings[0].position, iMeetings[1].position);
  const auto reportDeleted = [&](int iFrom, int iTo) {
    for (int position = iFrom; position <= iTo; ++position) ioJournal.ReportDeletion(iWire->GetEdge(position));
  };
  ZIMListPtrZIMBody pieces;
  if (iTakesOuter) {
    if (low >= 1) pieces.Append(WirePiece(iFactory, iWire, 1, low));
    if (high < count) pieces.Append(WirePiece(iFactory, iWire, high + 1, count));
    reportDeleted(low + 1, high);
  } else {
    pieces.Append(WirePiece(iFactory, iWire, low + 1, high));
    reportDeleted(1, low);
    reportDeleted(high + 1, count);
  }
  return pieces;
}

/// The bodies assembled into one, or null when no assembly can be made.
ZIMBody* Assemble(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMListPtrZIMBody& ioBodies) {
  std::unique_ptr<ZIMTopAssemble> assembly = ZIMCreateTopAssemble(iFactory, iData, ioBodies);
  if (!assembly) return nullptr;
  assembly->Run();
  return assembly->GetResult();
}

/// The journal takes the private journals of the steps in their order, and is compacted.
void HandJournalsOver(ZIMQRXJournalList& ioJournal,
                      const std::array<std::shared_ptr<ZIMQRXJournalList>, 3>& iStepJournals) {
  for (const std::shared_ptr<ZIMQRXJournalList>& step : iStepJournals) ioJournal.InsertJournal(step);
  ioJournal.Tass();
}

}  // namespace

void DoSmoothLocal(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iArc, ZIMBody* iCurve1, ZIMBody* iPoint1,
                   ZIMBody* iCurve2, ZIMBody* iPoint2, ZIMBody*& ioResult, int iMode1, int iMode2) {
  ZIM_RETURN_IF_NULL(iFactory && iArc && iCurve1 && iPoint1);
  ZIM_RETURN_IF_NULL(!iCurve2 || iPoint2);
  if (iCurve1 == iCurve2) {
    ZIMSmoothOneCurve(iFactory, iData, iArc, iCurve1, iPoint1, iPoint2, ioResult, iMode1, iMode2);
  } else {
    ZIMSmoothTgtsImpl(iFactory, iData, iArc, iCurve1, iPoint1, iCurve2, iPoint2, ioResult, iMode1, iMode2);
  }
}

void ZIMSmoothTgtsImpl(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iArc, ZIMBody* iCurve1,
                       ZIMBody* iPoint1, ZIMBody* iCurve2, ZIMBody* iPoint2, ZIMBody*& ioResult, int iMode1,
                       int iMode2) {
  ZIM_RETURN_IF_NULL(iFactory && iArc);
  ZIM_RETURN_IF_NULL(!iCurve1 == !iPoint1 && !iCurve2 == !iPoint2 && (iCurve1 || iCurve2));
  ZIMQRXJournalList* journal = iData.GetJournal();
  const double tolerance = iFactory->GetResolution();
  ZIMTopData data = iData;
  const short level = GetQRXLevel(iData.GetSoftwareConfiguration(), "a");

  const ZIMWire* arc = GetFirstWire(iArc);
  ZIM_RETURN_IF_NULL(arc && arc->GetNbCells() > 0);
  const std::array<WireEnd, 2> arcEnds = EndsOf(arc);
  ZIM_RETURN_IF_NULL(arcEnds[1].vertex);

  std::array<ZIMBody*, 2> laid{};
  const AtScopeEnd removeLaid([&] {
    for (ZIMBody* body : laid) {
      if (body && body != iPoint1 && body != iPoint2) iFactory->Remove(body);
    }
  });
  std::optional<ZIMError> heldError;
  try {
    const std::optional<TrimModes> modes =
        FindTrimModes(iFactory, data, arcEnds, {iCurve1, iCurve2}, {iPoint1, iPoint2}, {iMode1, iMode2}, laid);
    if (!modes) return;
    const std::optional<FirstCurveTrim>& trim1 = modes->first;
    const std::optional<ZIMHybSelectionMode>& mode2 = modes->second;

    data.SetJournal(journal);
    ZIMBody* joined = iArc;
    if (iCurve2) {
      ZIMBody* trimmed2 = nullptr;
      ZIMBody* given = iArc;
      TrimAndAssemble(iFactory, data, iPoint2, iCurve2, given, *mode2, trimmed2);
      if (!iCurve1) ioResult = trimmed2;
      joined = trimmed2;
    }
    if (iCurve1) {
      data.SetJournal(journal);
      ZIMBody* given = joined;
      TrimAndAssemble(iFactory, data, iPoint1, iCurve1, given, trim1->mode, ioResult);
      // Nothing joined to curve 1: the result is made a body of its own unless it ends where the curve does.
      if (ioResult == joined && level >= kCheckedJoinLevel && EndsApartFromCurve(ioResult, iCurve1, tolerance)) {
        ioResult = ReversedCopyOf(iFactory, iData, joined);
        ioResult->Completed(true, "MyOperator()", iData);
      }
      if (joined && joined != ioResult && joined != iArc && joined != iCurve2) {
        RemoveWithOperator(iFactory, data, joined);
      }
      if (ioResult && ioResult->GetNbDomains() != 1) {
        iFactory->Remove(ioResult, ZIMRemoveMode::kWithDependencies);
        ioResult = nullptr;
      }
    }
    if (level >= kCheckedJoinLevel && ioResult &&
        ZIMSmoothValidationImpl(iFactory, ioResult, iCurve1, iCurve2) != kSmoothValid) {
      ThrowCornerNullInput();
    }
  } catch (const ZIMError& error) {
    heldError = error;
  }
  if (heldError) heldError->Raise();
}

void TrimAndAssemble(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iPoint, ZIMBody* iCurve,
                     ZIMBody*& ioBody, ZIMHybSelectionMode iMode, ZIMBody*& oResult) {
  ZIM_RETURN_IF_NULL(iFactory && iCurve);
  ZIMQRXJournalList* journal = iData.GetJournal();
  ZIMSoftwareConfiguration* config = iData.GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "a");
  const ZIMWire* curve = GetFirstWire(iCurve);
  if (curve && curve->IsClosed()) throw ZIMTopOpInError("TopOpInConnectClosedTrim_ERR_6311");
  const bool hasPrivateJournals = journal && HasLevel(ZIMQRXVersionLevel_Corner_Journal, config, "Corner_Journal");

  ZIMBody* piece = SplitAtPoint(iFactory, iData, iPoint, iCurve, iMode, hasPrivateJournals);
  if (!piece || !ioBody) {
    oResult = ioBody;
    if (journal && curve) ReportWireDeleted(*journal, curve);
  } else {
    short firstOrientation = 1;
    if (const ZIMWire* pieceWire = GetFirstWire(piece)) pieceWire->GetCell(1, &firstOrientation);
    ZIMBody* assembled = AssembleWithPiece(iFactory, iData, piece, ioBody, hasPrivateJournals);
    if (level >= kCheckedJoinLevel) {
      oResult = assembled;
    } else if (firstOrientation == -1 && assembled) {
      // Below the level, a joined wire whose first piece runs backwards is given the other way.
      oResult = ReversedCopyOf(iFactory, ZIMTopData(config, nullptr), assembled);
      iFactory->Remove(assembled, ZIMRemoveMode::kWithDependencies);
    } else {
      oResult = assembled;
    }
  }
  if (piece) iFactory->Remove(piece, ZIMRemoveMode::kWithDependencies);
}

void ZIMSmoothOneCurve(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iArc, ZIMBody* iCurve,
                       ZIMBody* iPoint1, ZIMBody* iPoint2, ZIMBody*& oResult, int, int) {
  oResult = nullptr;
  ZIM_RETURN_IF_NULL(iFactory && iCurve && iPoint1 && iPoint2 && iArc);
  ZIM_RETURN_IF_NULL(iCurve->GetNbDomains() == 1 && iArc->GetNbDomains() == 1);
  const ZIMWire* arc = GetFirstWire(iArc);
  ZIM_RETURN_IF_NULL(arc && GetFirstWire(iCurve));
  const double tolerance = iFactory->GetResolution();
  ZIMSoftwareConfiguration* config = iData.GetSoftwareConfiguration();
  ZIMQRXJournalList* journal = iData.GetJournal();
  ZIMTopData data = iData;

  std::array<ZIMVertex*, 2> cutters{FirstVertexOf(iPoint1), FirstVertexOf(iPoint2)};
  ZIM_RETURN_IF_NULL(cutters[0] && cutters[1]);
  ZIMBody* points = iFactory->CreateBody();
  for (ZIMBody* point : {iPoint1, iPoint2}) points->AddDomain(point->GetDomain(1), ZIMLocation::kFull);

  ZIMBody* cut = nullptr;
  const AtScopeEnd removeCut([&] {
    if (cut) iFactory->Remove(cut, ZIMRemoveMode::kWithDependencies);
    iFactory->Remove(points);
  });
  std::optional<ZIMError> heldError;
  try {
    const auto disconnectionJournal = std::make_shared<ZIMQRXJournalList>(config);
    data.SetJournal(disconnectionJournal.get());
    const std::optional<std::array<CurveMeeting, 2>> meetings =
        CutCurveAtPoints(iFactory, data, iCurve, points, cutters, tolerance, cut);
    if (!meetings) return;
    const ZIMWire* wire = GetFirstWire(cut);

    const std::array<WireEnd, 2> arcEnds = EndsOf(arc);
    ZIM_RETURN_IF_NULL(arcEnds[0].vertex && arcEnds[1].vertex);
    if (arc->IsClosed()) throw ZIMTopOpInError("TopOpInConnectTrimForClosedConnect_ERR_6317");
    const bool takesOuter = TakesOuterParts(*meetings, arcEnds);

    const std::shared_ptr<ZIMQRXJournalList> cellsJournal = CutCellsJournal(config, cutters, *meetings);
    ZIMListPtrZIMBody bodies = KeptPieces(iFactory, wire, *meetings, takesOuter, *cellsJournal);
    const ZIMListPtrZIMBody pieces = bodies;
    bodies.Append(iArc);

    const auto assemblyJournal = std::make_shared<ZIMQRXJournalList>(config);
    data.SetJournal(assemblyJournal.get());
    oResult = Assemble(iFactory, data, bodies);
    for (ZIMBody* piece : pieces) iFactory->Remove(piece);
    if (journal) HandJournalsOver(*journal, {disconnectionJournal, cellsJournal, assemblyJournal});
  } catch (const ZIMError& error) {
    heldError = error;
  }
  if (heldError) heldError->Raise();
}

int ZIMSmoothValidationImpl(ZIMGeoFactory* iFactory, ZIMBody* iJoined, ZIMBody* iCurve1, ZIMBody*) {
  if (!iFactory || !iJoined) return kSmoothNotTangent;
  const ZIMWire* joined = iJoined->GetNbDomains() == 1 ? GetFirstWire(iJoined) : nullptr;
  if (!joined || joined->GetNbCells() == 0) return kSmoothNotOneWire;
  const std::array<WireEnd, 2> r = EndsOf(joined);
  std::optional<std::array<WireEnd, 2>> c;
  if (iCurve1) {
    const ZIMWire* curve = GetFirstWire(iCurve1);
    if (!curve || curve->GetNbCells() == 0) return kSmoothNoCurveExtremity;
    c = EndsOf(curve);
    if (!(*c)[0].vertex) return kSmoothNoCurveExtremity;
  }
  const double tolerance = iFactory->GetResolution();
  const double epsilon = ZIMGetTolerance(iFactory).GetAngularResolution();
  const auto tangent = [&](const ZIMMathVector& iU, const ZIMMathVector& iV) {
    return AreTangent(iU, iV, epsilon) ? kSmoothValid : kSmoothNotTangent;
  };
  if (!c) return kSmoothValid;
  const WireEnd& sR = r[0];
  const WireEnd& eR = r[1];
  const WireEnd& sC = (*c)[0];
  const WireEnd& eC = (*c)[1];
  const bool isCurveOpen = sC.vertex != eC.vertex;

  if (sR.vertex != eR.vertex) {
    if (sC.vertex != sR.vertex && eC.vertex != eR.vertex) {
      if (sC.vertex == eR.vertex || eC.vertex == sR.vertex) return kSmoothNotTangent;
      if (sR.point.DistanceTo(sC.point) <= tolerance || eR.point.DistanceTo(eC.point) <= tolerance) {
        return kSmoothValid;
      }
      return kSmoothNotTangent;
    }
    if (sC.vertex == sR.vertex) return isCurveOpen ? kSmoothValid : tangent(sC.tangent, sR.tangent);
    return isCurveOpen ? kSmoothValid : tangent(eC.tangent, eR.tangent);
  }

  // A closed joined wire.
  if (sC.vertex == sR.vertex) {
    if (tangent(sC.tangent, sR.tangent) == kSmoothValid) return kSmoothValid;
    if (eC.vertex != eR.vertex) return kSmoothNotTangent;
    return tangent(eC.tangent, eR.tangent);
  }
  if (eC.vertex == eR.vertex) return tangent(eC.tangent, eR.tangent);
  if (sR.point.DistanceTo(sC.point) < tolerance) {
    if (tangent(sC.tangent, sR.tangent) == kSmoothValid) return kSmoothValid;
    return tangent(eC.tangent, eR.tangent);
  }
  if (eR.point.DistanceTo(eC.point) >= tolerance) return kSmoothValid;
  return tangent(eC.tangent, eR.tangent);
}
