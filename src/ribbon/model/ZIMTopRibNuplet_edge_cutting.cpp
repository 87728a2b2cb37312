// Cutting a track that runs along an edge support at the ends of that edge.

#include <array>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/distance/ZIMConfusion.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/track_parameters.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_surgery.h"

namespace {

// Compares a track with the support edge it runs along, and cuts it where the support ends.
// Classify must succeed first, since it fills the two ends that the other steps read. A track that
// is all outside needs only its touching ends tied. Otherwise CreateInsidePiece must come before
// the recording and AppendPieces, because it sets the inside piece and the points on the support
// that they use. CompleteTrackVertices comes last in both cases.
class TrackAlongEdge {
 public:
  TrackAlongEdge(const ZIMTopRibNuplet& iSection, ZIMEdge* iTrack, ZIMEdge* iSupport)
      : _Operator(*iSection.GetTopologicalOperator()),
        _Config(iSection.GetSoftwareConfiguration()),
        _Body(iSection.GetCreationBody()),
        _Track(iTrack),
        _Support(iSupport) {
    TopologicalBasic::GetBnddFaces(iSupport, _Body, _Faces);
  }

  /// Places both ends of the track against the support. False when one of the two edges is not complete.
  bool Classify() { return Classify(_Ends[0]) && Classify(_Ends[1]); }

  bool IsAllOutside() const {
    const auto& [start, end] = _Ends;
    // Ends on different sides mean that the track spans the support, so part of it is inside. Take
    // a support from 0 to 10 with orientation 1: a track from 12 to 15 is outside, one from 10 to
    // 15 only touches, and one from -2 to 12 is not outside.
    if (start.place == Place::kWithin || end.place == Place::kWithin || start.side != end.side) return false;
    // Here both ends lie on the same side. If both are on the same vertex, with neither beyond it,
    // the track counts as outside only below this level.
    return start.place == Place::kBeyond || end.place == Place::kBeyond ||
           !HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, _Config);
  }

  /// For a track that only touches the support: records the end that does.
  void TieTouchingEnds() {
    for (const End& end : _Ends) {
      if (end.place != Place::kOnVertex) continue;
      ZIMVertex* vertex = _Track->GetVertex(end.bound);
      ZIMVertex* host = _Support->GetVertex(end.side);
      ZIMListPtrZIMCell hosts;
      _Operator.GetAllCellSupports(vertex, hosts);
      // A vertex already tied to this support vertex is not recorded again. Otherwise there is one
      // record for each face that the support bounds in the body, so a support without faces gets
      // none.
      if (hosts.Contains(host)) continue;
      for (ZIMFace* face : _Faces) _Operator.SetCutting(face, host, vertex, _Track);
    }
  }

  void CreateInsidePiece() {
    const bool overhangs = _Ends[0].place == Place::kBeyond || _Ends[1].place == Place::kBeyond;
    // A track without overhang serves as the inside piece itself, and later changes to the piece
    // then change the track. With an overhang, a new edge is made on the track's curve and the
    // track remains apart.
    _Inside = overhangs ? CreatePiece() : _Track;
    ZIMCloneManager cloner(_Body->GetFactory());
    for (End& end : _Ends) {
      const ZIMVertex* own = _Track->GetVertex(end.bound);
      // An end beyond the support stops at a copy of the support's vertex. So does an end that
      // uses the support's very own vertex, which leaves the piece with a vertex distinct from it.
      // Other ends keep the track's vertex.
      if (end.place == Place::kBeyond || (end.place == Place::kOnVertex && own == _Support->GetVertex(end.side))) {
        BoundAtSupportEnd(end, cloner);
      } else {
        BoundAtOwnEnd(end);
      }
    }
  }

  void RecordInShell(ZIMShell* iShell) {
    // From this level on, an inside piece shorter than the resolution leaves no record in the
    // shell, though AppendPieces still lists it as inside.
    if (HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, _Config) && _Inside->GetLength() < GetResolution()) return;
    std::array<ZIMCell*, 2> hosts{};
    std::array<ZIMPointOnEdgeCurve*, 2> points{};
    for (std::size_t i = 0; i < _Ends.size(); ++i) {
      // Host and point must agree: an end within the support is hosted by the edge, at the point
      // found on it, and any other end by the support's vertex, at that vertex's own point.
      const bool isWithin = _Ends[i].place == Place::kWithin;
      hosts[i] = isWithin ? static_cast<ZIMCell*>(_Support) : _Support->GetVertex(_Ends[i].side);
      points[i] = isWithin ? _Ends[i].onSupport : _Support->GetPoint(_Ends[i].side);
    }
    _Operator.SetCutting(iShell, nullptr, _Support, kSideUnknown, _Inside, hosts[0], hosts[1], points[0], points[1]);
  }

  void RecordOnWire(ZIMBody* iSupportBody) {
    for (const End& end : _Ends) {
      int result = ZIMTopologicalOperator::kVertexRecorded;
      _Operator.SplitVertex(iSupportBody, _Support, _Inside->GetVertex(end.bound), end.onSupport, result);
      if (result == ZIMTopologicalOperator::kVertexOutsideEdge) ThrowInternalError(kCodeBadGeometry);
    }
  }

  void AppendPieces(ZIMListPtrZIMCell& ioPieces, ZIMRawCollint& ioSolTypes) {
    const auto appendOverhang = [&](const End& iEnd) {
      if (iEnd.place != Place::kBeyond) return;
      ioPieces.Append(CreateOverhang(iEnd.bound));
      ioSolTypes.Append(kSolOut);
    };
    // Pieces follow the track from its start to its end, and each takes its solution type in the
    // same step, so the two lists keep the same order. On a support from 0 to 10, a track from -2
    // to 12 gives out, in, out, and one from 3 to 12 gives in, out.
    appendOverhang(_Ends[0]);
    ioPieces.Append(_Inside);
    ioSolTypes.Append(kSolIn);
    appendOverhang(_Ends[1]);
  }

  /// Leaves both vertices of the track with a point on the support's curve.
  void CompleteTrackVertices() {
    ZIMEdgeCurve* curve = _Support->GetCurve();
    for (const End& end : _Ends) {
      ZIMMacroPoint* point = _Track->GetVertex(end.bound)->GetMacroPoint();
      ZIM_RETURN_IF_NULL(point);
      // The point is added only when the macro point has none on this curve, so an end completed
      // while the inside piece was bounded gets no second one.
      if (!point->GetPointOnCurve(curve)) point->AddPoint(TransferTrackPoint(_Track->GetPoint(end.bound), curve));
    }
  }

 private:
  enum class Place { kWithin, kBeyond, kOnVertex };

  struct End {
    short bound;
    Place place = Place::kWithin;
    /// The bound of the support that it is on, or beyond.
    short side = kSideUnknown;
    /// Where the inside piece ends, on the support's curve.
    ZIMPointOnEdgeCurve* onSupport = nullptr;
  };

  double GetResolution() const { return _Body->GetFactory()->GetResolution(); }
  bool SharesCurve() const { return _Track->GetCurve() == _Support->GetCurve(); }

  bool Classify(End& ioEnd) const {
    const ZIMEdgeCurve* curve = _Support->GetCurve();
    const ZIMPointOnEdgeCurve* point = _Track->GetPoint(ioEnd.bound);
    if (!curve || !point || !_Track->GetVertex(ioEnd.bound)) return false;
    const ZIMCrvParam param = TransferTrackParam(point->GetParam(), point->GetEdgeCurve(), curve);
    // The vertices are tried before the limits, so an end that lies slightly past the support but
    // within the resolution counts as on the vertex, and no tiny overhang is cut.
    for (const short side : {kSideStart, kSideEnd}) {
      const auto limit = _Support->GetParam(side);
      if (!limit || !_Support->GetVertex(side)) return false;
      if (ZIMCreateConfusion(_Body->GetFactory(), _Config, *limit, param, curve, GetResolution())->GetConfusion()) {
        ioEnd.place = Place::kOnVertex;
        ioEnd.side = side;
        return true;
      }
    }
    if (const ZIMCrvLimits limits = _Support->GetLimits(); !limits.IsContaining(param)) {
      ioEnd.place = Place::kBeyond;
      // The low limit is the start only for orientation 1. With limits 0 and 10, a parameter of 12
      // is beyond the end for orientation 1, and beyond the start for the reverse.
      ioEnd.side = (param < limits.GetLow()) == (_Support->GetOrientation() == 1) ? kSideStart : kSideEnd;
    }
    return true;
  }

  ZIMEdge* CreatePiece() const {
    ZIMEdge* piece = _Body->CreateEdge();
    piece->SetCurve(_Track->GetCurve(), _Track->GetOrientation());
    return piece;
  }

  /// Ends the inside piece at a copy of the support's vertex.
  void BoundAtSupportEnd(End& ioEnd, ZIMCloneManager& ioCloner) {
    ZIMMacroPoint* model = _Support->GetVertex(ioEnd.side)->GetMacroPoint();
    ioCloner.Add(model);
    ioCloner.Run();
    ZIMVertex* vertex = _Body->CreateVertex(ioCloner.ReadImage(model));
    ioEnd.onSupport = _Support->GetPoint(ioEnd.side);

    ZIMPointOnEdgeCurve* point = ioEnd.onSupport;
    // The piece lies on the track's curve, so its bound needs a point there. With a shared curve
    // the support's point serves as it is. Otherwise it is carried over for an end beyond the
    // support, while an end on the vertex uses the track's own point.
    if (!SharesCurve())
      point =
          ioEnd.place == Place::kBeyond ? TransferTrackPoint(point, _Track->GetCurve()) : _Track->GetPoint(ioEnd.bound);
    AddPointToVertex(vertex, point);
    _Inside->SetVertex(vertex, ioEnd.bound, point);
  }

  void BoundAtOwnEnd(End& ioEnd) {
    ZIMVertex* vertex = _Track->GetVertex(ioEnd.bound);
    ZIMPointOnEdgeCurve* point = _Track->GetPoint(ioEnd.bound);
    ioEnd.onSupport = SharesCurve() ? point : TransferTrackPoint(point, _Support->GetCurve());
    if (!SharesCurve()) AddPointToVertex(vertex, ioEnd.onSupport);
    // When the track is the inside piece, it already has this vertex and point. A separate piece
    // takes over the track's vertex, and from the level below the track gets a new vertex on the
    // same macro point instead.
    if (_Inside == _Track) return;

    _Inside->SetVertex(vertex, ioEnd.bound, point);
    if (HasLevel(ZIMQRXVersionLevel_RibSweep_SupportExtrapolation, _Config))
      _Track->SetVertex(_Body->CreateVertex(vertex->GetMacroPoint()), ioEnd.bound, point);
  }

  /// The piece between one bound of the track and the inside piece.
  ZIMEdge* CreateOverhang(short iBound) const {
    ZIMEdge* piece = CreatePiece();
    piece->SetVertex(_Track->GetVertex(iBound), iBound, _Track->GetPoint(iBound));
    // The overhang meets the inside piece at that piece's own vertex, which joins the two. The
    // bound is negated because the start overhang ends where the inside piece starts, so the
    // inside piece must be bounded first.
    piece->SetVertex(_Inside->GetVertex(iBound), static_cast<short>(-iBound), _Inside->GetPoint(iBound));
    ZIMPCurve* pcurve = _Faces.IsEmpty() ? nullptr : TopologicalBasic::GetGeometryOn(_Config, _Support, _Faces.First());
    if (pcurve && !piece->GetCurve()->IsContaining(pcurve))
      piece->AddPCurve(pcurve, kNoOrientation, piece->GetPoint(kSideStart), piece->GetPoint(kSideEnd));
    return piece;
  }

  ZIMTopologicalOperator& _Operator;
  const ZIMSoftwareConfiguration* _Config;
  ZIMBody* _Body;
  ZIMEdge* _Track;
  ZIMEdge* _Support;
  ZIMListPtrZIMFace _Faces;
  std::array<End, 2> _Ends = {End{kSideStart}, End{kSideEnd}};
  ZIMEdge* _Inside = nullptr;
};

void ShowCut(const ZIMEdge* iTrack, const ZIMEdge* iSupport, const ZIMListPtrZIMCell& iPieces) {
  if (!GetTopRibDebug(kCuttingChannel)) return;
  Trace("ZIMTopRibNuplet::CutEdgeWithEdge - Edge To Cut = ", iTrack->GetTag());
  DebugStop(kCuttingChannel, "EdgeToCut", iTrack);
  Trace("ZIMTopRibNuplet::CutEdgeWithEdge - Cutting Edge = ", iSupport->GetTag());
  DebugStop(kCuttingChannel, "CuttingEdge", iSupport);
  for (const ZIMCell* piece : iPieces) {
    Trace("ZIMTopRibNuplet::CutEdgeWithEdge - Edge Resu = ", piece->GetTag());
    DebugStop(kCuttingChannel, "EdgeResu", piece);
  }
}

}  // namespace

void ZIMTopRibNuplet::CutEdgeWithEdge(ZIMEdge* iEdgeToCut, ZIMEdge* iCuttingEdge, int /*iDirection*/,
                                      ZIMTopRibSupport* iSupport, ZIMListPtrZIMCell& ioPieces,
                                      ZIMRawCollint& oSolTypes) {
  // The types are emptied, while ioPieces keeps what it held and is only appended to.
  oSolTypes.RemoveAll();
  ZIM_RETURN_IF_NULL(iEdgeToCut && iCuttingEdge);
  TrackAlongEdge cut(*this, iEdgeToCut, iCuttingEdge);
  ZIM_RETURN_IF_NULL(cut.Classify());

  if (cut.IsAllOutside()) {
    ioPieces.Append(iEdgeToCut);
    oSolTypes.Append(kSolOut);
    cut.TieTouchingEnds();
  } else {
    // The support is required only from here on; a track that is all outside is handled without
    // it.
    ZIM_RETURN_IF_NULL(iSupport);
    cut.CreateInsidePiece();
    const int support = GetSuppIndex(iSupport);
    ZIMShell* shell = ZIMCast<ZIMShell>(GetSupportDomain(support));
    // A record in the shell needs both a shell as support domain and the rolling bit in the
    // support type. Any other case splits the support in its body at the ends of the inside piece.
    if (shell && (iSupport->GetSupportType() & kSupportRolling)) {
      cut.RecordInShell(shell);
    } else {
      cut.RecordOnWire(GetSupportBody(support));
    }
    cut.AppendPieces(ioPieces, oSolTypes);
  }
  cut.CompleteTrackVertices();
  ShowCut(iEdgeToCut, iCuttingEdge, ioPieces);
}
