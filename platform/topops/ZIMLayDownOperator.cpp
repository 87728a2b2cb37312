// Laying points and wires down on a carrier that they lie on already: each cell of the result rests on one cell of
// the carrier, with its geometry there.

#include "topops/ZIMLayDownOperator.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMergedCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/nearest_point.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topology/cell_surgery.h"
#include "topology/face_meetings.h"

namespace {

/// The cell of the carrier that holds a point, the lowest in dimension, with the point's geometry on it.
struct CarrierPlace {
  ZIMCell* host = nullptr;
  ZIMFace* face = nullptr;  ///< The face where it was found, for a host face.
  ZIMSurParam param;        ///< On that face's surface.
  ZIMEdge* edge = nullptr;  ///< A host edge.
  ZIMCrvParam edgeParam;    ///< On the host edge's curve.
};

/// A stretch of an input edge that rests on one cell of the carrier, in the edge's own parameter.
struct RestingStretch {
  ZIMStretchInFace stretch;
  ZIMFace* face = nullptr;
  double low = 0;
  double high = 0;
};

/// The run of one lay-down: the images made so far and the records they get.
class LayDownWork {
 public:
  LayDownWork(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCarrier, ZIMBody* iResult)
      : _Operator(iFactory, iData, iResult),
        _Carrier(iCarrier),
        _Result(iResult),
        _Resolution(iFactory->GetResolution()),
        _Faces(iCarrier->GetFaces()),
        _Edges(iCarrier->GetEdges()),
        _Vertices(iCarrier->GetVertices()) {
    _Operator.SetEdgeReporting(true);
    _Operator.SetVertexReporting(true);
  }

  /// The cells that were found on the carrier, and those that were not.
  int GetNbLaid() const { return _NbLaid; }
  int GetNbOff() const { return _NbOff; }
  /// Whether something had to be laid, rather than found lying there already.
  bool HasLaidAnew() const { return _HasLaidAnew; }

  /// The lay-down of one domain of the input: the domains of the result that it gives, in order.
  std::vector<ZIMDomain*> LayDomain(ZIMDomain* iDomain) {
    if (iDomain->GetDimension() == kVertexDimension) return LayPoints(iDomain);
    if (iDomain->GetDimension() == kEdgeDimension) return LayWire(static_cast<ZIMWire*>(iDomain));
    throw ZIMQRXInputError("ZIMLayDownOperator lays points and wires only.");
  }

 private:
  // ---- Points

  std::vector<ZIMDomain*> LayPoints(ZIMDomain* iDomain) {
    ZIMDomain* laid = nullptr;
    for (ZIMVertex* vertex : iDomain->GetVertices()) {
      ZIMVertex* image = ImageOf(vertex);
      if (!image) continue;
      if (!laid) laid = _Result->CreateVertexInVolume();
      laid->AddCell(image);
    }
    if (!laid) return {};
    return {laid};
  }

  /// The vertex on its host, made once per input vertex; null when it is off the carrier.
  ZIMVertex* ImageOf(ZIMVertex* iVertex) {
    if (const auto known = _Images.find(iVertex); known != _Images.end()) return known->second;
    ZIMVertex* image = nullptr;
    if (IsLaidAlready(iVertex)) {
      image = iVertex;
    } else if (const std::optional<CarrierPlace> place = Locate(iVertex->GetMathPoint())) {
      image = _Result->CopyVertex(iVertex);
      PutOn(image, *place);
      _HasLaidAnew = true;
    }
    if (image) {
      ++_NbLaid;
      _Operator.ReportImages(iVertex, {image});
    } else {
      ++_NbOff;
    }
    _Images[iVertex] = image;
    return image;
  }

  /// The cell already has a record on exactly one cell of the carrier.
  bool IsLaidAlready(const ZIMCell* iCell) const {
    ZIMListPtrZIMCell hosts;
    _Operator.GetAllCellSupports(iCell, hosts, true);
    int count = 0;
    for (ZIMCell* host : hosts)
      if (host->IsInBody(_Carrier)) ++count;
    return count == 1;
  }

  /// The carrier's cell under the point, the lowest in dimension: a vertex before an edge before a face.
  std::optional<CarrierPlace> Locate(const ZIMMathPoint& iPoint) const {
    BestPlace best;
    if (!_Faces.IsEmpty()) {
      OfferOnFaces(iPoint, best);
      return best.place;
    }
    OfferOnEdges(iPoint, best);
    OfferOnVertices(iPoint, best);
    return best.place;
  }

  /// The place of lowest dimension offered so far.
  struct BestPlace {
    std::optional<CarrierPlace> place;
    /// Above that of any place until one is offered.
    int dimension = kVolumeDimension;

    void Offer(const CarrierPlace& iPlace, int iDimension) {
      if (iDimension < dimension) place = iPlace, dimension = iDimension;
    }
    bool IsVertex() const { return dimension == kVertexDimension; }
  };

  /// On a face within the resolution: the vertex or the border edge it touches there, else the face where it lies
  /// inside the border.
  void OfferOnFaces(const ZIMMathPoint& iPoint, BestPlace& ioBest) const {
    for (ZIMFace* face : _Faces) {
      if (ioBest.IsVertex()) return;
      OfferOnFace(face, iPoint, ioBest);
    }
  }

  /// The same on one face.
  void OfferOnFace(ZIMFace* iFace, const ZIMMathPoint& iPoint, BestPlace& ioBest) const {
    ZIMSurface* surface = iFace->GetSurface();
    const ZIMSurLimits* limits = iFace->GetLimits();
    if (!surface || !limits) return;
    const ZIMSurfaceFoot foot = NearestOnSurface(iPoint, surface, *limits);
    if (foot.distance > _Resolution) return;
    const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(iFace);
    if (const std::optional<ZIMFaceBorder::Contact> contact = border->FindContact(foot.param)) {
      if (ZIMVertex* corner = contact->GetVertex())
        ioBest.Offer({corner, nullptr, foot.param, nullptr, {}}, kVertexDimension);
      else
        ioBest.Offer({contact->arc->edge, nullptr, foot.param, contact->arc->edge, contact->GetParamOnEdge()},
                     kEdgeDimension);
    } else if (border->Encloses(foot.param)) {
      ioBest.Offer({iFace, iFace, foot.param, nullptr, {}}, kFaceDimension);
    }
  }

  /// On an edge within the resolution: its end vertex there, else the edge.
  void OfferOnEdges(const ZIMMathPoint& iPoint, BestPlace& ioBest) const {
    for (ZIMEdge* edge : _Edges) {
      if (ioBest.IsVertex()) return;
      const ZIMCrvParam param = edge->GetCurve()->FindNearestParam(iPoint, edge->GetLimits());
      if (edge->EvalPoint(param).DistanceTo(iPoint) > _Resolution) continue;
      if (ZIMVertex* end = FindEndAt(edge, param))
        ioBest.Offer({end, nullptr, {}, nullptr, {}}, kVertexDimension);
      else
        ioBest.Offer({edge, nullptr, {}, edge, param}, kEdgeDimension);
    }
  }

  void OfferOnVertices(const ZIMMathPoint& iPoint, BestPlace& ioBest) const {
    for (ZIMVertex* vertex : _Vertices) {
      if (ioBest.IsVertex()) return;
      if (vertex->GetMathPoint().DistanceTo(iPoint) <= _Resolution)
        ioBest.Offer({vertex, nullptr, {}, nullptr, {}}, kVertexDimension);
    }
  }

  /// Records the vertex on its host, with its point on the host's surface or curve.
  void PutOn(ZIMVertex* ioVertex, const CarrierPlace& iPlace) {
    ZIMGeometry* point = nullptr;
    if (iPlace.face)
      point = _Result->GetFactory()->CreatePointOnSurface(iPlace.face->GetSurface(), iPlace.param);
    else if (iPlace.edge)
      point = EnsurePointOnCurve(ioVertex, iPlace.edge->GetCurve(), iPlace.edgeParam);
    _Operator.SetLyingOn(ioVertex, iPlace.host, point);
  }

  // ---- Wires

  /// The wire's edges split where they pass from one cell of the carrier to another. Edges that lie on it already stay
  /// as they are. A part that is off the carrier ends a wire; what follows starts another.
  std::vector<ZIMDomain*> LayWire(ZIMWire* iWire) {
    WireChain chain{_Result};
    for (int position = 1; position <= iWire->GetNbCells(); ++position) {
      short orientation = 1;
      ZIMEdge* edge = iWire->GetEdge(position, &orientation);
      const std::vector<std::vector<ZIMEdge*>> runs = LayEdge(edge);
      if (runs.empty()) {
        chain.Close();
        continue;
      }
      // Runs follow the edge's own direction; the wire may travel it backwards.
      if (orientation > 0) {
        for (const auto& run : runs) chain.Append(run, orientation);
      } else {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) chain.Append(*run, orientation);
      }
    }
    chain.Close();
    return chain.wires;
  }

  /// The wires made of the laid runs: a run continues the current wire where it starts at that wire's end, and starts
  /// a new one otherwise.
  struct WireChain {
    ZIMBody* result;
    std::vector<ZIMDomain*> wires{};
    ZIMWire* current = nullptr;
    ZIMVertex* currentEnd = nullptr;

    /// Ends the current wire, if any.
    void Close() {
      if (current) wires.push_back(current);
      current = nullptr;
      currentEnd = nullptr;
    }

    /// Adds the run, given in its edge's direction, as the wire travels it: backwards when iOrientation is negative.
    void Append(const std::vector<ZIMEdge*>& iRun, short iOrientation) {
      ZIMVertex* first = iOrientation > 0 ? iRun.front()->GetStartVertex() : iRun.back()->GetEndVertex();
      if (!current || currentEnd != first) {
        Close();
        current = result->CreateWire();
      }
      if (iOrientation > 0) {
        for (ZIMEdge* piece : iRun) current->AddCell(piece, 1);
        currentEnd = iRun.back()->GetEndVertex();
      } else {
        for (auto piece = iRun.rbegin(); piece != iRun.rend(); ++piece) current->AddCell(*piece, -1);
        currentEnd = iRun.front()->GetStartVertex();
      }
    }
  };

  /// The pieces of the edge on the carrier, in the edge's direction, grouped in runs without gaps between them.
  std::vector<std::vector<ZIMEdge*>> LayEdge(ZIMEdge* iEdge) {
    if (const auto known = _Pieces.find(iEdge); known != _Pieces.end()) return known->second;
    std::vector<std::vector<ZIMEdge*>> runs;
    if (IsLaidAlready(iEdge) && IsLaidAlready(iEdge->GetStartVertex()) && IsLaidAlready(iEdge->GetEndVertex())) {
      ImageOf(iEdge->GetStartVertex());
      ImageOf(iEdge->GetEndVertex());
      runs.push_back({iEdge});
      ++_NbLaid;
    } else {
      runs = SplitOnCarrier(iEdge);
      std::vector<ZIMCell*> images;
      for (const auto& run : runs) images.insert(images.end(), run.begin(), run.end());
      if (images.empty()) {
        ++_NbOff;
      } else {
        _HasLaidAnew = true;
        ++_NbLaid;
        if (!IsWhole(iEdge, runs)) ++_NbOff;
        _Operator.ReportImages(iEdge, images);
      }
    }
    _Pieces[iEdge] = runs;
    return runs;
  }

  bool IsWhole(const ZIMEdge* iEdge, const std::vector<std::vector<ZIMEdge*>>& iRuns) const {
    if (iRuns.size() != 1) return false;
    const auto imageOf = [&](const ZIMVertex* iVertex) -> ZIMVertex* {
      const auto known = _Images.find(iVertex);
      return known == _Images.end() ? nullptr : known->second;
    };
    const auto& run = iRuns.front();
    ZIMVertex* start = imageOf(iEdge->GetStartVertex());
    ZIMVertex* end = imageOf(iEdge->GetEndVertex());
    return start && end && run.front()->GetStartVertex() == start && run.back()->GetEndVertex() == end;
  }

  /// The stretches of the edge on the faces of the carrier, one per stretch of the edge: a stretch along a border
  /// edge, which both its faces give, is taken once.
  std::vector<RestingStretch> FindStretches(ZIMEdge* iEdge) const {
    std::vector<RestingStretch> stretches;
    for (ZIMFace* face : _Faces) {
      for (const ZIMStretchInFace& stretch : FindEdgeOnFace(iEdge, face, _Resolution)) {
        const RestingStretch resting{stretch, face, stretch.limits.GetLowValue(), stretch.limits.GetHighValue()};
        const auto same = std::ranges::find_if(stretches, [&](const RestingStretch& iKnown) {
          return iKnown.stretch.along && iKnown.stretch.along == stretch.along && iKnown.high > resting.low &&
                 resting.high > iKnown.low;
        });
        if (same == stretches.end()) {
          stretches.push_back(resting);
        } else if (ZIMPCurve* pcurve = stretch.curve->GetPCurve(face->GetSurface());
                   pcurve && !same->stretch.curve->GetPCurve(face->GetSurface())) {
          // The piece along the border gets its p-curve on the second face too, on a curve of its own: the first
          // face's curve may be the edge's, or be shared with the other stretches on that face.
          ZIMEdgeCurve* merged = _Result->GetFactory()->CreateMergedCurve(same->stretch.curve);
          merged->AddCurve(pcurve, 0);
          same->stretch.curve = merged;
        }
      }
    }
    std::ranges::sort(stretches, {}, &RestingStretch::low);
    return stretches;
  }

  /// A stretch of the edge on the carrier between the vertices of its ends, in the curve's order.
  struct Piece {
    const RestingStretch* stretch;
    ZIMVertex* low;
    ZIMVertex* high;
  };

  /// The edge's pieces on the carrier, in the edge's direction, grouped in runs without gaps between them.
  std::vector<std::vector<ZIMEdge*>> SplitOnCarrier(ZIMEdge* iEdge) {
    const std::vector<RestingStretch> stretches = FindStretches(iEdge);
    const std::optional<ZIMCrvParam> startParam = iEdge->GetParam(kSideStart);
    const std::optional<ZIMCrvParam> endParam = iEdge->GetParam(kSideEnd);
    if (stretches.empty() || !startParam || !endParam) return {};
    const bool reversed = startParam->GetValue() > endParam->GetValue();

    // Pieces in the curve's order, then turned to the edge's direction.
    std::vector<std::vector<Piece>> runs = GroupPieces(iEdge, stretches, *startParam, *endParam);
    if (reversed) {
      std::ranges::reverse(runs);
      for (auto& run : runs) std::ranges::reverse(run);
    }
    std::vector<std::vector<ZIMEdge*>> pieces;
    for (const auto& run : runs) {
      std::vector<ZIMEdge*>& laid = pieces.emplace_back();
      for (const Piece& piece : run) laid.push_back(CreatePieceEdge(piece, reversed));
    }
    return pieces;
  }

  /// The pieces of the stretches, in runs: a stretch that starts where the previous one ends shares its vertex and
  /// continues its run. A stretch without a vertex at an end is dropped and ends the run.
  std::vector<std::vector<Piece>> GroupPieces(ZIMEdge* iEdge, const std::vector<RestingStretch>& iStretches,
                                              const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd) {
    std::vector<std::vector<Piece>> runs;
    ZIMVertex* previous = nullptr;
    double previousHigh = 0;
    for (const RestingStretch& resting : iStretches) {
      const bool follows =
          previous &&
          iEdge->EvalPoint(ZIMCrvParam(previousHigh)).DistanceTo(iEdge->EvalPoint(ZIMCrvParam(resting.low))) <=
              _Resolution;
      ZIMVertex* low = follows ? previous : VertexAt(iEdge, resting.low, iStart, iEnd);
      ZIMVertex* high = VertexAt(iEdge, resting.high, iStart, iEnd);
      if (!low || !high) {
        previous = nullptr;
        continue;
      }
      if (!follows) runs.emplace_back();
      runs.back().push_back({&resting, low, high});
      previous = high;
      previousHigh = resting.high;
    }
    return runs;
  }

  /// The new edge of the piece, in the edge's direction, recorded on the border edge it runs along or on its face.
  ZIMEdge* CreatePieceEdge(const Piece& iPiece, bool iReversed) {
    ZIMEdgeCurve* curve = iPiece.stretch->stretch.curve;
    const ZIMCrvParam low(iPiece.stretch->low);
    const ZIMCrvParam high(iPiece.stretch->high);
    ZIMVertex* start = iReversed ? iPiece.high : iPiece.low;
    ZIMVertex* end = iReversed ? iPiece.low : iPiece.high;
    ZIMEdge* edge = _Result->CreateEdge(curve, start, EnsurePointOnCurve(start, curve, iReversed ? high : low), end,
                                        EnsurePointOnCurve(end, curve, iReversed ? low : high));
    if (ZIMEdge* along = iPiece.stretch->stretch.along)
      _Operator.SetLyingOn(edge, along);
    else
      _Operator.SetLyingOn(edge, iPiece.stretch->face, edge->GetPCurve(iPiece.stretch->face));
    return edge;
  }

  /// The vertex of a piece's end: the image of the edge's own vertex at its bounds, else a new vertex on the cell of
  /// the carrier that it crosses there.
  ZIMVertex* VertexAt(ZIMEdge* iEdge, double iValue, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd) {
    const ZIMMathPoint point = iEdge->EvalPoint(ZIMCrvParam(iValue));
    for (const auto& [bound, vertex] : {std::pair{iStart, iEdge->GetStartVertex()}, {iEnd, iEdge->GetEndVertex()}})
      if (iEdge->EvalPoint(bound).DistanceTo(point) <= _Resolution) return ImageOf(vertex);
    const std::optional<CarrierPlace> place = Locate(point);
    if (!place) return nullptr;
    ZIMVertex* vertex = _Result->CreateVertex();
    EnsurePointOnCurve(vertex, iEdge->GetCurve(), ZIMCrvParam(iValue));
    PutOn(vertex, *place);
    return vertex;
  }

  ZIMTopologicalOperator _Operator;
  ZIMBody* _Carrier;
  ZIMBody* _Result;
  double _Resolution;
  ZIMListPtrZIMFace _Faces;
  ZIMListPtrZIMEdge _Edges;
  ZIMListPtrZIMVertex _Vertices;
  std::map<const ZIMVertex*, ZIMVertex*> _Images;
  std::map<const ZIMEdge*, std::vector<std::vector<ZIMEdge*>>> _Pieces;
  int _NbLaid = 0;
  int _NbOff = 0;
  bool _HasLaidAnew = false;
};

}  // namespace

ZIMLayDownOperator::ZIMLayDownOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                                       ZIMBody* iCarrier)
    : ZIMTopOperator(iFactory, iData), _Body(iBody), _Carrier(iCarrier) {}

int ZIMLayDownOperator::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  if (!_Body || !_Carrier) throw ZIMQRXInputError("ZIMLayDownOperator needs a body and a carrier.");
  if (_Body->GetDimension() > kEdgeDimension) throw ZIMQRXInputError("ZIMLayDownOperator lays points and wires only.");
  if (_Body->GetDimension() == kEdgeDimension && _Carrier->GetDimension() < kFaceDimension)
    throw ZIMQRXInputError("ZIMLayDownOperator lays wires on shells only.");
  _Diagnostic = 0;

  // Nothing is left in the factory when nothing is laid.
  ZIMCreationScope scope(_Factory);
  ZIMBody* result = _Factory->CreateBody();
  LayDownWork work(_Factory, GetTopData(), _Carrier, result);
  for (int index = 1; index <= _Body->GetNbDomains(); ++index)
    for (ZIMDomain* laid : work.LayDomain(_Body->GetDomain(index))) result->AddDomain(laid);

  if (work.GetNbLaid() == 0) {
    _Diagnostic = kNotOnCarrier;
    SetResult(nullptr);
    return 0;
  }
  _Diagnostic = work.GetNbOff() > 0 ? kPartlyOnCarrier : work.HasLaidAnew() ? kLaid : kAlreadyLaid;
  scope.Keep();
  // The result shares the input's cells and points, which stay as modifiable as they were.
  result->Completed(GetFreezeMode() == ZIMBodyFreezeMode::kFreezeOn && !_Body->IsModifiable(), "ZIMLayDownOperator",
                    GetTopData());
  SetResult(result);
  return 0;
}

std::unique_ptr<ZIMLayDownOperator> ZIMCreateTopLayDown(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                        ZIMBody* iBody, ZIMBody* iCarrier) {
  if (!iFactory) return nullptr;
  return std::make_unique<ZIMLayDownOperator>(iFactory, iData, iBody, iCarrier);
}

std::unique_ptr<ZIMLayDownOperator> ZIMCreateTopPoseSur(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                        ZIMBody* iWire, ZIMBody* iSupport) {
  return ZIMCreateTopLayDown(iFactory, iData, iWire, iSupport);
}
