// Cutting each raw track with its support and the splitting edges, and classifying the pieces again afterwards.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The share of the unit length below which the span of a track is worth a trace.
constexpr double kSuspectSpanRatio = 1e-3;

bool IsKept(int iSolType) { return (iSolType & (kSolIn | kSolConfused)) != 0; }

bool IsAnyTrackCut(const ZIMCutTracks& iTracks) {
  return std::ranges::any_of(iTracks, [](const ZIMCutTrack& iTrack) { return iTrack.pieces.Size() > 1; });
}

/// The border that a loop extension gave to the support's complementary face, or null.
ZIMLoop* GetCreatedLoop(const ZIMTopRibSupport* iSupport) {
  ZIMLoopExtension* extension = iSupport->GetLoopExtension();
  return extension && extension->HasComplFace() ? extension->GetCreatedLoop() : nullptr;
}

/// A created loop is no true border: the ends of the track must not stop on it.
void ReleaseEndsFromLoop(ZIMTopologicalOperator& ioOperator, const ZIMListPtrZIMCell& iPieces, ZIMFace* iFace,
                         const ZIMLoop* iLoop) {
  if (iPieces.IsEmpty()) return;
  for (const short bound : {kSideStart, kSideEnd}) {
    const ZIMEdge* piece = ZIMCast<ZIMEdge>(bound == kSideStart ? iPieces.First() : iPieces.Last());
    ZIM_RETURN_IF_NULL(piece);
    ZIMVertex* end = piece->GetVertex(bound);
    ZIMListPtrZIMCell hosts;
    ioOperator.GetAllCellSupports(end, hosts);
    for (ZIMCell* host : hosts) {
      if (!host->IsInDomain(iLoop)) continue;
      if (ZIMEdge* edge = ZIMCast<ZIMEdge>(host)) ioOperator.UnsetCutting(iFace, edge, kSideUnknown, end);
      if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(host)) ioOperator.UnsetCutting(iFace, vertex, end);
    }
  }
}

void RemovePiece(ZIMCutTrack& ioTrack, int iPosition) {
  ioTrack.pieces.RemovePosition(iPosition);
  ioTrack.solTypes.RemovePosition(iPosition);
  if (!ioTrack.faces.IsEmpty()) ioTrack.faces.RemovePosition(iPosition);
}

/// When a solution between an edge and a face has no length on the edge, only its inside piece on the face counts.
void TrimDegenerateSolution(const ZIMTopRibNuplet& iSection, ZIMCutTrack& ioTrack) {
  if (!HasLevel(ZIMQRXVersionLevel_Parallel_DegenerateSolutionDeletion, iSection.GetSoftwareConfiguration())) return;
  if (iSection.GetDimension() != 2 || iSection.GetSupp(1)->GetDimension() != kEdgeDimension ||
      iSection.GetSupp(1)->GetNumberOfBumpers() != 0 || iSection.GetSupp(2)->GetDimension() != kFaceDimension)
    return;

  const ZIMCrvParam* start = iSection.GetGeoNuplet()->GetEndParam(0, kAtStart);
  const ZIMCrvParam* end = iSection.GetGeoNuplet()->GetEndParam(0, kAtEnd);
  const double span = start && end ? std::abs(*start - *end) : std::numeric_limits<double>::max();
  const ZIMTolerance& tolerance = ZIMGetTolerance(iSection.GetFactory());
  if (span < kSuspectSpanRatio * tolerance.GetUnitLength())
    Trace("problem!! (small deltaparam)(ZIMTopRibNuplet::CutTrackWithSupport)");

  ZIMRawCollint& types = ioTrack.solTypes;
  if (span >= tolerance.GetLengthEpsilon() || types.Size() < 2 || types.Size() > 3 ||
      std::ranges::count(types, kSolIn) != 1)
    return;
  Trace("IR619794_fix_activated");
  while (types.Last() == kSolOut) RemovePiece(ioTrack, types.Size());
  while (types.First() == kSolOut) RemovePiece(ioTrack, 1);
}

void CutOnFace(ZIMTopRibNuplet& ioSection, int iDirection, int iSupport, ZIMFace* iFace, ZIMCurve* iCurve,
               ZIMCutTrack& ioTrack, bool* oIsOtherFaceUsed) {
  const ZIMTopRibSupport* support = ioSection.GetSupp(iSupport);
  ZIMEdge* edge = ioSection.GetTrackEdge(iSupport);
  if (support->IsSplitWithFaceMode()) {
    ZIMLoop* loop = GetCreatedLoop(support);
    ioSection.CutEdgeWithFace(edge, iCurve, iFace, ioTrack.pieces, ioTrack.solTypes, loop, &ioTrack.faces,
                              oIsOtherFaceUsed);
    if (loop) ReleaseEndsFromLoop(*ioSection.GetTopologicalOperator(), ioTrack.pieces, iFace, loop);
  } else {
    ZIMPCurve* pcurve = ioSection.GetGeoNuplet()->GetReference(iSupport - 1);
    if (!pcurve) pcurve = TopologicalBasic::GetGeometryOn(ioSection.GetSoftwareConfiguration(), edge, iFace);
    ioSection.GetTopologicalOperator()->SetCutting(iFace, edge, pcurve);
    ioTrack.pieces.Append(edge);
    ioTrack.solTypes = {kSolIn};
  }
  ioSection.CutWithCuttingEdges(iDirection, iFace, ioTrack.pieces, ioTrack.solTypes, &ioTrack.faces);
  TrimDegenerateSolution(ioSection, ioTrack);
}

void CutOnEdge(ZIMTopRibNuplet& ioSection, int iDirection, int iSupport, ZIMEdge* iEdge, ZIMCutTrack& ioTrack) {
  ZIMTopRibSupport* support = ioSection.GetSupp(iSupport);
  ioSection.CutEdgeWithEdge(ioSection.GetTrackEdge(iSupport), iEdge, iDirection, support, ioTrack.pieces,
                            ioTrack.solTypes);
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, ioSection.GetSoftwareConfiguration())) return;
  for (int bumper = 1; bumper <= support->GetNumberOfBumpers(); ++bumper)
    if (ZIMFace* face = ZIMCast<ZIMFace>(support->GetBumper(bumper)))
      ioSection.CutWithCuttingEdges(iDirection, face, ioTrack.pieces, ioTrack.solTypes, &ioTrack.faces);
}

void LocateVertexTrack(ZIMTopRibNuplet& ioSection, ZIMVertex* iTrack, ZIMCell* iCell, ZIMCutTrack& ioTrack) {
  ZIMListPtrZIMCell located;
  if (ZIMFace* face = ZIMCast<ZIMFace>(iCell)) {
    ioSection.GetVertexLocationInFace(iTrack, face, located, ioTrack.solTypes);
  } else if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) {
    ioSection.GetVertexLocationInEdge(iTrack, edge, located, ioTrack.solTypes);
  } else if (ZIMCast<ZIMVertex>(iCell)) {
    located.Append(iTrack);
    ioTrack.solTypes = {kSolIn};
  } else {
    ThrowInternalError(kCodeBadCellKind);
  }
  if (located.Size() != 1) ThrowInternalError(kCodeTracksNotSynchronized);
  ioTrack.pieces.Append(located);
}

/// Whether a piece that its face kept was found in a face with splitting edges, or in none. The pieces of a track that
/// no splitting edge can reach stay as they are.
bool MayBeSplitOnOwnFaces(const ZIMTopRibTool& iTool, const ZIMListPtrZIMCell& iPieces, const ZIMRawCollint& iSolTypes,
                          const ZIMListPtrZIMCell& iFaces) {
  if (iFaces.Size() != iPieces.Size() || iSolTypes.Size() != iPieces.Size()) return true;
  for (int position = 1; position <= iPieces.Size(); ++position) {
    if (!IsKept(iSolTypes[position])) continue;
    ZIMFace* face = ZIMCast<ZIMFace>(iFaces[position]);
    if (!face || iTool.GetNbCuttingEdges(face) > 0) return true;
  }
  return false;
}

/// Cuts each piece with the splitting edges of the face that it was found in.
void CutWithEdgesOfOwnFaces(ZIMTopRibNuplet& ioSection, int iDirection, ZIMListPtrZIMCell& ioPieces,
                            ZIMRawCollint& ioSolTypes, ZIMListPtrZIMCell& ioFaces) {
  if (!MayBeSplitOnOwnFaces(*ioSection.GetTool(), ioPieces, ioSolTypes, ioFaces)) return;
  ZIMCutTrack result;
  for (int position = 1; position <= ioPieces.Size(); ++position) {
    ZIMListPtrZIMCell pieces{ioPieces[position]};
    ZIMRawCollint types{ioSolTypes[position]};
    if (IsKept(types.First()))
      ioSection.CutWithCuttingEdges(iDirection, ZIMCast<ZIMFace>(ioFaces[position]), pieces, types);
    result.pieces.Append(pieces);
    result.solTypes.Append(types);
    result.faces.Resize(result.pieces.Size(), ioFaces[position]);
  }
  ioPieces = std::move(result.pieces);
  ioSolTypes = std::move(result.solTypes);
  ioFaces = std::move(result.faces);
}

/// A splitting edge of a face, with the side of it to keep and whether it is flagged, as the tool gives them.
struct SplittingEdge {
  ZIMEdge* edge = nullptr;
  short side = kSideUnknown;
  bool isFlagged = false;
};

SplittingEdge GetSplittingEdge(const ZIMTopRibTool& iTool, ZIMFace* iFace, int iRank) {
  SplittingEdge splitting;
  splitting.edge = iTool.GetCuttingEdge(iFace, iRank, &splitting.side, &splitting.isFlagged);
  return splitting;
}

/// The pieces that a splitting edge cut a piece into, in its direction, each with its side of that edge.
struct SplitPiece {
  ZIMEdgePieces edges;
  ZIMPieceSides sides;
};

/// The piece cut where it crosses the splitting edge on the face.
SplitPiece SplitAcross(ZIMTopologicalOperator& ioOperator, ZIMFace* iFace, ZIMEdge* iSplitting, ZIMEdge* iPiece) {
  ZIMListPtrZIMVertex crossings;
  ioOperator.IntersectCuttingEdges(iFace, iSplitting, iPiece, crossings, true, true);
  SplitPiece split;
  split.edges = ioOperator.SplitCuttingEdge(iFace, iPiece, &split.sides, ZIMTopologicalOperator::kSideOfOtherGuest);
  return split;
}

/// The pieces of a track on a face as the splitting edges cut them, with their solution types. The type that each
/// piece had on the face itself decides whether it is offered to a splitting edge: a piece that one splitting edge
/// puts out is still offered to the next.
struct PiecesOnFace {
  PiecesOnFace(ZIMListPtrZIMCell& ioPieces, ZIMRawCollint& ioSolTypes)
      : pieces(ioPieces), solTypes(ioSolTypes), typesOnFace(ioSolTypes) {}

  ZIMListPtrZIMCell& pieces;
  ZIMRawCollint& solTypes;
  ZIMRawCollint typesOnFace;

  /// The piece at that position, when it is an edge that the face kept; null otherwise.
  ZIMEdge* OfferedAt(int iPosition) const {
    ZIMEdge* piece = ZIMCast<ZIMEdge>(pieces[iPosition]);
    return piece && IsKept(typesOnFace[iPosition]) ? piece : nullptr;
  }

  /// Puts the edges in place of the piece at that position, each with the types of the piece; an empty list leaves the
  /// piece. Returns the position of the last edge.
  int Replace(int iPosition, const ZIMEdgePieces& iEdges) {
    for (std::size_t i = 0; i < iEdges.size(); ++i) {
      if (i > 0) {
        ++iPosition;
        pieces.InsertAt(iPosition, iEdges[i]);
        solTypes.InsertAt(iPosition, solTypes[iPosition - 1]);
        typesOnFace.InsertAt(iPosition, typesOnFace[iPosition - 1]);
      }
      pieces[iPosition] = iEdges[i];
    }
    return iPosition;
  }
};

/// Classifies one piece again. It must stay whole and, strictly, must not turn out to be outside.
void SplitAgain(ZIMTopRibNuplet& ioSection, int iSupport, bool iStrict, std::size_t iPiece, ZIMEdgePieces& ioPieces,
                ZIMPieceSides* ioSides) {
  const ZIMTopRibSupport* support = ioSection.GetSupp(iSupport);
  ZIMFace* face = ZIMCast<ZIMFace>(support->GetSuppCell());
  ZIMEdge* piece = ioPieces[iPiece];
  if (!CheckCutAgain(ioSection.GetSoftwareConfiguration(), piece, face, iStrict)) return;

  ZIMPieceSides sides;
  const ZIMEdgePieces edges = ioSection.SplitEdge(piece, face, &sides, GetCreatedLoop(support));
  if (edges.size() == 1 && (!iStrict || sides.front() == kPositionInside || sides.front() == kPositionOnBorder)) {
    // One edge stands for several pieces where another track made the cut.
    for (std::size_t i = 0; i < ioPieces.size(); ++i) {
      if (ioPieces[i] != piece) continue;
      ioPieces[i] = edges.front();
      if (ioSides) ioSides->at(i) = sides.front();
    }
    return;
  }

  for (ZIMEdge* edge : edges) {
    try {
      if (edge != piece) ioSection.GetTopologicalOperator()->DestroyEdge(edge);
    } catch (const ZIMError&) {
      // The piece is being given up in any case.
    }
  }
  if (piece->IsRemoved()) ioPieces[iPiece] = nullptr;
  ThrowInternalError(kCodeBadGeometry);
}

/// The side of the support face that a piece of that solution type stands on.
short SideOfSolType(int iType) {
  if (iType == kSolIn) return kPositionInside;
  return (iType & kSolConfused) ? kPositionOnBorder : kPositionOutside;
}

/// A piece found on the border is confused, and stays in or out as it was.
int ConfusedSolType(int iType) {
  return kSolConfused | ((iType & kSolIn) ? kSolIn : (iType & kSolOut) ? kSolOut : kSolAny);
}

/// Classifies the inside pieces of the track again on its support face, each in place. The pieces are kept, as far as
/// the classification went, when it throws.
void ClassifyTrackAgain(ZIMTopRibNuplet& ioSection, int iSupport, ZIMCutTrack& ioTrack) {
  ZIMEdgePieces edges;
  ZIMPieceSides sides;
  for (ZIMCell* piece : ioTrack.pieces) edges.push_back(ZIMCast<ZIMEdge>(piece));
  for (const int type : ioTrack.solTypes) sides.push_back(SideOfSolType(type));

  try {
    ioSection.CutAgain(ZIMCast<ZIMFace>(ioSection.GetSupp(iSupport)->GetSuppCell()), ioSection.GetTrackEdge(iSupport),
                       edges, &sides, true, true, true, true);
  } catch (const ZIMError&) {
    ioTrack.pieces = ZIMListPtrZIMCell::From(edges);
    throw;
  }
  ioTrack.pieces = ZIMListPtrZIMCell::From(edges);
  for (int position = 1; position <= ioTrack.solTypes.Size(); ++position) {
    int& type = ioTrack.solTypes[position];
    if (sides[position - 1] == kPositionOnBorder) type = ConfusedSolType(type);
  }
}

}  // namespace

void ZIMTopRibNuplet::CutTrackWithSupport(int iDirection, int iSupport, ZIMCutTrack& ioTrack, bool* oIsOtherFaceUsed) {
  RequireDirection(iDirection);
  if (!_GeoNuplet) ThrowInternalError(kCodeMissingGeometry);
  Required(_Tool);
  ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  ZIMCell* track = GetTrack(iSupport);
  ZIM_RETURN_IF_NULL(track);
  if (track->GetDimension() != _GeoNuplet->GetTrackDimension(iSupport - 1)) ThrowInternalError(kCodeBadCellKind);
  for (const int end : kBothEnds) AddEndVertex(end, nullptr, iSupport);
  if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(track)) return LocateVertexTrack(*this, vertex, cell, ioTrack);

  ZIMCurve* curve = ConvertToCurve(_GeoNuplet->GetTrack(iSupport - 1));
  ZIM_RETURN_IF_NULL(curve);
  if (ZIMFace* face = ZIMCast<ZIMFace>(cell)) {
    CutOnFace(*this, iDirection, iSupport, face, curve, ioTrack, oIsOtherFaceUsed);
  } else if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) {
    CutOnEdge(*this, iDirection, iSupport, edge, ioTrack);
  } else {
    ThrowInternalError(kCodeBadCellKind);
  }
}

void ZIMTopRibNuplet::CutWithCuttingEdges(int iDirection, ZIMFace* iFace, ZIMListPtrZIMCell& ioPieces,
                                          ZIMRawCollint& ioSolTypes, ZIMListPtrZIMCell* ioFaces) {
  ZIM_RETURN_IF_NULL(iFace);
  if (ioFaces && !ioFaces->IsEmpty()) return CutWithEdgesOfOwnFaces(*this, iDirection, ioPieces, ioSolTypes, *ioFaces);

  const int count = GetTool()->GetNbCuttingEdges(iFace);
  if (count == 0) return;
  PiecesOnFace track(ioPieces, ioSolTypes);
  for (int rank = 1; rank <= count; ++rank) {
    const SplittingEdge splitting = GetSplittingEdge(*GetTool(), iFace, rank);
    for (int position = 1; position <= ioPieces.Size(); ++position) {
      ZIMEdge* piece = track.OfferedAt(position);
      if (!piece) continue;
      const SplitPiece split = SplitAcross(*GetTopologicalOperator(), iFace, splitting.edge, piece);
      const int formerType = ioSolTypes[position];
      const short usedSide =
          split.edges.size() > 1 ? static_cast<short>(splitting.side * iFace->GetOrientation()) : splitting.side;
      const int first = position;
      position = track.Replace(position, split.edges);
      for (std::size_t i = 0; i < split.edges.size(); ++i)
        UpdateInOutInfoOfTrack(formerType, split.sides[i], usedSide, splitting.isFlagged, iDirection, iFace,
                               split.edges[i], splitting.edge, ioSolTypes[first + static_cast<int>(i)]);
    }
  }
}

// Classifying again

void ZIMTopRibNuplet::CutAgain(ZIMFace* iFace, ZIMEdge* iEdge, ZIMEdgePieces& ioPieces, ZIMPieceSides* ioSides,
                               bool iSameFaceOnly, bool iInsideOnly, bool iSameTrackOnly, bool iStrict) {
  const auto takesPart = [&](int iSupport) {
    const bool isPlainlyIn = (GetSolTypeOnSupport(iSupport) & (kSolIn | kSolConfused)) == kSolIn;
    if (iStrict && !iInsideOnly && !isPlainlyIn) return false;
    const ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell());
    if (!face || (iSameFaceOnly && face != iFace)) return false;
    if (iSameTrackOnly && (!iEdge || GetTrackEdge(iSupport) != iEdge)) return false;
    return GetSupContact(kAtStart, iSupport).GetLinkCell() || GetSupContact(kAtEnd, iSupport).GetLinkCell();
  };
  ZIMRawCollint supports;
  for (int support = 1; support <= GetDimension(); ++support)
    if (takesPart(support)) supports.Append(support);

  for (const int support : supports) {
    ZIM_RETURN_IF_NULL(ioSides || !iInsideOnly);
    for (std::size_t piece = 0; piece < ioPieces.size(); ++piece) {
      if (iInsideOnly && ioSides->at(piece) != kPositionInside) continue;
      ZIM_RETURN_IF_NULL(ioPieces[piece]);
      SplitAgain(*this, support, iStrict, piece, ioPieces, ioSides);
    }
  }
}

void ZIMTopRibNuplet::CutAgainWithSupports(ZIMCutTracks& ioTracks, int iSupport) {
  if (!DoCutAgain() || !HasLevel(ZIMQRXVersionLevel_Rib_CutTracksAgainWithSupports, GetSoftwareConfiguration()) ||
      !IsAnyTrackCut(ioTracks))
    return;

  for (int support = 1; support <= GetDimension(); ++support) {
    if ((iSupport != kAllSupports && support != iSupport) || !GetTrackEdge(support)) continue;
    ClassifyTrackAgain(*this, support, ioTracks[support - 1]);
  }
}

// Closed tracks

bool ZIMTopRibNuplet::ClosedTrackShouldBeCut(const ZIMCutTracks& iTracks) {
  const bool isOnlyWhenWhole = HasLevel(ZIMQRXVersionLevel_Ribbon_ClosedTrack_RareSplit, GetSoftwareConfiguration()) ||
                               ZIMMathDebug::_integerGetEnv("Fillet_FaceFaceMultiRib") == 1;
  return !isOnlyWhenWhole || !IsAnyTrackCut(iTracks);
}

void ZIMTopRibNuplet::CutClosedTrack(int /*iDirection*/, int iSupport, ZIMCutTrack& ioTrack) {
  if (ioTrack.pieces.Size() != 1 || !(GetSupp(iSupport)->GetSupportType() & kSupportRolling)) return;
  if (!_Tool || !_Tool->CutClosedEdge()) return;
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(ioTrack.pieces.First())) CutClosedEdge(edge, ioTrack);
}

void ZIMTopRibNuplet::CutClosedEdge(ZIMEdge* iEdge, ZIMCutTrack& ioTrack) {
  ZIM_RETURN_IF_NULL(iEdge);
  ZIMCrvParam start, end;
  if (iEdge->IsClosed() || !iEdge->GetParams(start, end)) return;
  const double resolution = GetFactory()->GetResolution();
  const ZIMMathPoint origin = iEdge->EvalPoint(start);
  if (origin.DistanceTo(iEdge->EvalPoint(end)) >= resolution) return;
  const ZIMCrvParam middle(0.5, start, end);
  if (origin.DistanceTo(iEdge->EvalPoint(middle)) <= resolution) return;

  ioTrack.pieces = ZIMListPtrZIMCell::From(GetTopologicalOperator()->SplitEdge(iEdge, middle));
  ioTrack.solTypes.Resize(ioTrack.pieces.Size(), ioTrack.solTypes.First());
  if (!ioTrack.faces.IsEmpty()) ioTrack.faces.Resize(ioTrack.pieces.Size(), ioTrack.faces.First());
  GetGeoNuplet()->SetClosed();
}
