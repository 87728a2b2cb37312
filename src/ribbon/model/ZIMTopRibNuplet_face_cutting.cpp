// Cutting a track edge with the border of its support face.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMCheckCurve.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/track_on_face.h"

namespace {

int SolTypeOfSide(short iSide) {
  if (iSide == kPositionInside) return kSolIn;
  if (iSide == kPositionOutside) return kSolOut;
  if (iSide == kPositionOnBorder) return kSolOnBorder;
  ThrowInternalError(kCodeBadSide);
}

void CheckCurveOf(const ZIMEdge* iEdge, const ZIMSoftwareConfiguration* iConfig) {
  const auto checker = ZIMCreateCheckCurve(iEdge->GetFactory(), iConfig, iEdge->GetCurve());
  if (!checker) return;
  const short low = iEdge->GetOrientation() == 1 ? kSideStart : kSideEnd;
  checker->SetEdgeCurveLimits(iEdge->GetPoint(low), iEdge->GetPoint(static_cast<short>(-low)));
  checker->Run();
  const std::vector<ZIMError> errors = checker->GetErrors();
  for (const ZIMError& error : errors) Trace(error.what());
  if (!errors.empty()) ZIMTopRibObject::CheckKO("Wrong Geometry under Edge to be trimmed", false);
}

void ShowPieces(const ZIMEdgePieces& iPieces, const ZIMPieceSides& iSides) {
  const bool isAllOut = iPieces.size() == 1 && iSides.front() == kPositionOutside;
  if (GetTopRibDebug(kCuttingChannel)) {
    for (std::size_t piece = 0; piece < iPieces.size(); ++piece) {
      Trace("ZIMTopRibNuplet::CutEdgeWithFace - edge resu ", iPieces[piece]->GetTag());
      const char* label = iSides[piece] == kPositionInside    ? "EdgeResu IN"
                          : isAllOut                          ? "EdgeRes OUT unique"
                          : iSides[piece] == kPositionOutside ? "EdgeRes OUT"
                                                              : "EdgeRes KO location";
      DebugStop(kCuttingChannel, label, iPieces[piece]);
    }
  }
  if (isAllOut && ZIMTopRibObject::GetTraceOption())
    Trace("ZIMTopRibNuplet::CutEdgeWithFace : Attention, cette edge resultante est OUT et unique !!!");
}

struct PlacedPiece {
  ZIMEdge* edge;
  short side;
  ZIMFace* face = nullptr;
};
/// A track is mostly cut into a few pieces, which these lists keep inside them.
using PlacedPieces = ZIMInlineVector<PlacedPiece, 4>;

void AppendPieces(const ZIMEdgePieces& iEdges, const ZIMPieceSides& iSides, ZIMFace* iFace, PlacedPieces& ioPieces) {
  for (std::size_t piece = 0; piece < iEdges.size(); ++piece) ioPieces.push_back({iEdges[piece], iSides[piece], iFace});
}

void Unzip(const PlacedPieces& iPieces, ZIMEdgePieces& oEdges, ZIMPieceSides& oSides) {
  oEdges.clear();
  oSides.clear();
  oEdges.reserve(iPieces.size());
  oSides.reserve(iPieces.size());
  for (const PlacedPiece& piece : iPieces) {
    oEdges.push_back(piece.edge);
    oSides.push_back(piece.side);
  }
}

/// The edge split with the face's border by the platform, from the placing of its track that the shortcut read when
/// it has one.
ZIMEdgePieces SplitWithBorder(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge, ZIMFace* iFace,
                              const std::optional<ZIMTrackOnFace>& iTrack, ZIMPieceSides* oSides, ZIMLoop* iLoop) {
  if (iTrack) return SplitEdgeOnFace(ioOperator, iEdge, iFace, *iTrack, oSides);
  return ioOperator.SplitEdge(iEdge, iFace, oSides, iLoop);
}

/// The faces of a domain with their surfaces and places in it, kept while the domain's stamp stands still: every edit
/// of its uses, or of a cell in it at any depth, a face's surface among them, moves it. The tracks that a packet splits
/// on the faces of one shell set records only, so that a shell of many faces is read once for them all.
struct KeptDomainFaces : ZIMFactoryState {
  struct Entry {
    int position;
    const ZIMSurface* surface;
    ZIMFace* face;
  };
  const ZIMDomain* domain = nullptr;
  int tag = 0;
  std::uint64_t stamp = 0;
  std::vector<Entry> faces;

  void OnCollect(const ZIMGeoFactory& iFactory) override {
    if (!domain || iFactory.FindByTag(tag) == domain) return;
    domain = nullptr;
    faces = {};
  }

  const std::vector<Entry>& Of(const ZIMDomain* iDomain) {
    if (iDomain == domain && iDomain->GetTag() == tag && iDomain->GetShapeStamp() == stamp) return faces;
    faces.clear();
    for (int position = 1; position <= iDomain->GetNbCells(); ++position) {
      ZIMCell* cell = iDomain->GetCell(position);
      if (!cell) ThrowInternalError(kCodeImpossibleState);
      if (ZIMFace* face = ZIMCast<ZIMFace>(cell)) faces.push_back({position, face->GetSurface(), face});
    }
    domain = iDomain;
    tag = iDomain->GetTag();
    stamp = iDomain->GetShapeStamp();
    return faces;
  }
};

/// Below this many cells, a domain is walked again for each track.
constexpr int kCellsForKeptFaces = 32;

/// The faces of the domain on the surface, with their places in it, in its order.
struct FaceInDomain {
  int position;
  ZIMFace* face;
};
ZIMInlineVector<FaceInDomain, 4> GetFacesOnSurface(const ZIMDomain* iDomain, const ZIMSurface* iSurface) {
  ZIMInlineVector<FaceInDomain, 4> found;
  for (const KeptDomainFaces::Entry& entry : iDomain->GetFactory()->GetState<KeptDomainFaces>().Of(iDomain)) {
    if (entry.surface == iSurface) found.push_back({entry.position, entry.face});
  }
  return found;
}

/// Splits with the face the pieces that no face holds yet. A piece whose split gives no pieces was removed by it, as
/// when a gap of the face's border takes it whole: it leaves the list, and no face is offered it again. Answers whether
/// any was tried with success.
bool SplitOutsidePieces(ZIMTopRibNuplet& ioSection, ZIMFace* iFace, ZIMLoop* iLoop, PlacedPieces& ioPieces) {
  bool isSplit = false;
  for (const PlacedPiece& piece : std::exchange(ioPieces, PlacedPieces{})) {
    if (piece.side != kPositionOutside) {
      ioPieces.push_back(piece);
      continue;
    }
    ZIMPieceSides sides;
    const ZIMEdgePieces edges = ioSection.SplitEdge(piece.edge, iFace, &sides, iLoop);
    isSplit = true;
    if (edges.size() == 1 && edges.front() == piece.edge && sides.front() == kPositionOutside) {
      ioPieces.push_back(piece);
    } else {
      AppendPieces(edges, sides, iFace, ioPieces);
    }
  }
  return isSplit;
}

/// The split of a track with the faces of a domain that lie on its support's surface: the support face, and the others
/// that share no border cell with it. Each piece that no face holds yet is offered to the next face.
struct SplitOnSurface {
  ZIMTopRibNuplet& section;
  ZIMFace* face;
  ZIMLoop* loop;
  PlacedPieces pieces;
  /// Whether any face split a piece.
  bool isSplit = false;
  /// Whether a face other than the support face took part.
  bool isOtherFaceUsed = false;

  void SplitOn(ZIMFace* iOther) {
    if (iOther != face) {
      if (iOther->HasCommonBoundary(face, kEdgeDimension)) return;
      isOtherFaceUsed = true;
    }
    if (SplitOutsidePieces(section, iOther, loop, pieces)) isSplit = true;
  }

  /// In a domain of many cells, the faces on the surface are taken from those kept, in the order of the domain, as long
  /// as the splits leave it as it was; should they change it, the walk goes on from the cells as they are then.
  void SplitWithFacesOf(const ZIMDomain& iDomain, const ZIMSurface* iSurface) {
    const std::uint64_t stamp = iDomain.GetShapeStamp();
    const bool isKept = iDomain.GetNbCells() > kCellsForKeptFaces;
    int position = 0;
    if (isKept) {
      for (const FaceInDomain& found : GetFacesOnSurface(&iDomain, iSurface)) {
        if (iDomain.GetShapeStamp() != stamp) break;
        position = found.position;
        SplitOn(found.face);
      }
    }
    if (isKept && iDomain.GetShapeStamp() == stamp) return;
    for (++position; position <= iDomain.GetNbCells(); ++position) {
      ZIMCell* cell = iDomain.GetCell(position);
      if (!cell) ThrowInternalError(kCodeImpossibleState);
      ZIMFace* other = ZIMCast<ZIMFace>(cell);
      if (other && other->GetSurface() == iSurface) SplitOn(other);
    }
  }
};

}  // namespace

void ZIMTopRibNuplet::CutEdgeWithFace(ZIMEdge* iEdge, ZIMCurve* /*iTrackCurve*/, ZIMFace* iFace,
                                      ZIMListPtrZIMCell& ioPieces, ZIMRawCollint& oSolTypes, ZIMLoop* iLoop,
                                      ZIMListPtrZIMCell* ioFaces, bool* oIsOtherFaceUsed) {
  ZIM_RETURN_IF_NULL(iEdge && iFace);
  if (GetTopRibDebug(kCuttingChannel))
    Trace("ZIMTopRibNuplet::CutEdgeWithFace - face ", iFace->GetTag(), " - Edge ", iEdge->GetTag());
  DebugStop(kCuttingChannel, "CutEdgeWithFace", iFace, iEdge);
  ZIMVertex* start = iEdge->GetStartVertex();
  ZIMVertex* end = iEdge->GetEndVertex();
  if (GetCheckOption()) CheckCurveOf(iEdge, GetSoftwareConfiguration());

  ZIMEdgePieces pieces;
  ZIMPieceSides sides;
  ZIMListPtrZIMCell faces;
  if (GetMacroTool()->GetLookForEdgesOnFacesOnSupportSurfaceActivated(iFace)) {
    int support = 1;
    while (support <= GetDimension() && GetTrack(support) != iEdge) ++support;
    ZIM_RETURN_IF_NULL(support <= GetDimension());
    pieces = SplitEdgeWithFacesOnSurface(iEdge, iFace->GetSurface(), iFace, GetMacroTool()->GetSupportDomain(support),
                                         &sides, &faces, iLoop, oIsOtherFaceUsed);
  } else {
    pieces = SplitEdge(iEdge, iFace, &sides, iLoop);
  }
  if (pieces.empty()) return;

  if (ZIMVertex* now = pieces.front()->GetStartVertex(); now != start)
    GetTool()->UpdateExit(start, now, GetDimension());
  if (ZIMVertex* now = pieces.back()->GetEndVertex(); now != end) GetTool()->UpdateExit(end, now, GetDimension());
  ShowPieces(pieces, sides);

  for (ZIMEdge* piece : pieces) ioPieces.Append(piece);
  oSolTypes.RemoveAll();
  for (const short side : sides) oSolTypes.Append(SolTypeOfSide(side));
  if (ioFaces && faces.Size() == std::ssize(pieces)) ioFaces->Append(faces);
}

ZIMEdgePieces ZIMTopRibNuplet::SplitEdge(ZIMEdge* iEdge, ZIMFace* iFace, ZIMPieceSides* oSides, ZIMLoop* iLoop) {
  ZIM_RETURN_IF_NULL(iEdge && iFace, {});
  const ZIMEdgeCurve* formerCurve = iEdge->GetCurve();
  if (HasLevel(ZIMQRXVersionLevel_DestroyEdge_UpdateTouch, GetSoftwareConfiguration()) && !GetTool()->QueryDoTouch())
    GetTool()->SetNeedForUpdateTouchOnShells(true);

  ZIMEdgePieces pieces;
  std::optional<ZIMTrackOnFace> track;
  if (!SimpleSplitEdge(iEdge, iFace, pieces, oSides, &track))
    pieces = SplitWithBorder(*GetTopologicalOperator(), iEdge, iFace, track, oSides, iLoop);
  if (GetCheckOption())
    for (const ZIMEdge* piece : pieces)
      if (const ZIMEdgeCurve* curve = piece->GetCurve(); !curve || (curve != formerCurve && !curve->IsValid()))
        CheckKO("Invalid Edges Returned from Split Edge Method", true);

  if (!pieces.empty() && !ManageMixedSolutions(pieces, oSides)) {
    for (ZIMEdge* piece : pieces) GetTopologicalOperator()->DestroyEdge(piece);
    ThrowInternalError(kCodeImpossibleState);
  }
  ManageFlatSolutions(iFace, pieces, oSides);
  CutEdgeWithFaceBorder(iFace, iEdge, pieces, oSides);
  return pieces;
}

bool ZIMTopRibNuplet::SimpleSplitEdge(ZIMEdge* iEdge, ZIMFace* iFace, ZIMEdgePieces& oPieces, ZIMPieceSides* oSides,
                                      std::optional<ZIMTrackOnFace>* oTrack) {
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  if (!HasLevel(ZIMQRXVersionLevel_RibPerfo_SplitEdgeInhibitor, config) || !DoCutAgain()) return false;
  ZIMTopologicalOperator* topOperator = GetTopologicalOperator();
  if (!IsEdgeInsideFace(config, topOperator, iEdge, iFace, oTrack)) return false;
  ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(config, iEdge, iFace);
  if (!pcurve) return false;

  topOperator->SetCutting(iFace, iEdge, pcurve);
  oPieces = {iEdge};
  if (oSides) *oSides = {kPositionInside};
  return true;
}

ZIMEdgePieces ZIMTopRibNuplet::SplitEdgeWithFacesOnSurface(ZIMEdge* iEdge, ZIMSurface* iSurface, ZIMFace* iFace,
                                                           ZIMDomain* iDomain, ZIMPieceSides* oSides,
                                                           ZIMListPtrZIMCell* oFaces, ZIMLoop* iLoop,
                                                           bool* oIsOtherFaceUsed) {
  ZIM_RETURN_IF_NULL(oSides && iDomain && oFaces, {});
  if (oIsOtherFaceUsed) *oIsOtherFaceUsed = false;
  oSides->clear();
  oFaces->RemoveAll();

  SplitOnSurface split{*this, iFace, iLoop, {{iEdge, kPositionOutside}}};
  split.SplitWithFacesOf(*iDomain, iSurface);
  // Where no face of the domain was offered the track, the support face alone splits it. A track that a gap of the
  // support face's border took whole was offered, and is not split again once removed: it has no pieces.
  if (!split.isSplit) return SplitEdge(iEdge, iFace, oSides, iLoop);

  if (oIsOtherFaceUsed) *oIsOtherFaceUsed = split.isOtherFaceUsed;
  for (const PlacedPiece& piece : split.pieces) oFaces->Append(piece.face);
  ZIMEdgePieces edges;
  Unzip(split.pieces, edges, *oSides);
  return edges;
}

void ZIMTopRibNuplet::CutEdgeWithFaceBorder(ZIMFace* iFace, ZIMEdge* iEdge, ZIMEdgePieces& ioPieces,
                                            ZIMPieceSides* ioSides) {
  ZIM_RETURN_IF_NULL(ioSides);
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  if (ioPieces.empty() || !HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config)) return;

  if (!HasLevel(ZIMQRXVersionLevel_Rib_InitVertexGapEval_Enhancement2, config)) {
    ZIMEdgePieces edges;
    ZIMPieceSides sides;
    if (ioPieces.size() == 1 && ioSides->front() == kPositionOutside &&
        IsEdgeLocationInEdgeGap(iFace, iEdge, edges, sides)) {
      ioPieces = std::move(edges);
      *ioSides = std::move(sides);
    }
    return;
  }

  // Only a piece outside may lie in a gap, and the face's edges tell once for all the pieces whether any gap could
  // take one: most faces have no gap edge.
  const auto isRemoved = [](const PlacedPiece& iPiece) { return iPiece.edge->IsRemoved(); };
  if (std::ranges::find(*ioSides, kPositionOutside) == ioSides->end() || !HasGapEdgeOn(iFace)) {
    if (std::ranges::none_of(ioPieces, &ZIMEdge::IsRemoved)) return;
    PlacedPieces kept;
    AppendPieces(ioPieces, *ioSides, iFace, kept);
    erase_if(kept, isRemoved);
    return Unzip(kept, ioPieces, *ioSides);
  }

  PlacedPieces original, replaced;
  AppendPieces(ioPieces, *ioSides, iFace, original);
  bool isAnyInGap = false;
  for (const PlacedPiece& piece : original) {
    ZIMEdgePieces edges;
    ZIMPieceSides sides;
    if (piece.side == kPositionOutside && IsEdgeLocationInEdgeGap(iFace, piece.edge, edges, sides)) {
      AppendPieces(edges, sides, iFace, replaced);
      isAnyInGap = true;
    } else {
      replaced.push_back(piece);
    }
  }
  // Pieces that no gap took, none of them removed, stay as they are.
  if (!isAnyInGap && std::ranges::none_of(original, isRemoved)) return;
  PlacedPieces& result = replaced.empty() ? original : replaced;
  erase_if(result, isRemoved);
  Unzip(result, ioPieces, *ioSides);
}
