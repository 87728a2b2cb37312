// Two tracks of one ribbon on one curve, sharing an end: they follow each other, or the ribbon folds back and the
// two overlap, in which case the shorter is given the other's p-curves and split on its faces.

#include <cmath>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"

namespace {

/// The curve that both edge curves stand on: their reference curve, or from the later level a leaf of the first that
/// the second holds.
ZIMCurve* FindCommonCurve(const ZIMEdgeCurve& iFirst, const ZIMEdgeCurve& iSecond, bool iSearchLeaves) {
  ZIMCurve* reference = iFirst.GetRefCurve();
  if (reference && reference == iSecond.GetRefCurve()) return reference;
  if (!iSearchLeaves) return nullptr;
  ZIMEdgeCurveIterator leaves(&iFirst, true);
  while (ZIMCurve* leaf = leaves.Next())
    if (iSecond.IsContaining(leaf)) return leaf;
  return nullptr;
}

/// Puts back the former end vertices of the edge on whatever the split made of it.
void KeepEndVertices(ZIMTopologicalOperator& ioOperator, const ZIMEdgePieces& iPieces, ZIMVertex* iStart,
                     ZIMVertex* iEnd) {
  if (iPieces.empty()) return;
  const auto restore = [&](ZIMEdge* iPiece, short iSide, ZIMVertex* iFormer) {
    ZIMVertex* now = iPiece->GetVertex(iSide);
    if (!iFormer || now == iFormer) return;
    if (now) {
      ioOperator.MergeVertices(iFormer, now);
      if (iPiece->GetVertex(iSide) == now) iPiece->RemoveVertex(now);
    }
    if (iPiece->GetVertex(iSide) != iFormer) iPiece->SetVertex(iFormer, iSide);
  };
  restore(iPieces.front(), kSideStart, iStart);
  restore(iPieces.back(), kSideEnd, iEnd);
}

/// The parameters on the common curve of the shared vertex and of the far ends of the track and of the cutting edge.
struct FarEnds {
  double shared = 0;
  double track = 0;
  double cutting = 0;
};

/// Reads where the shared vertex and both far ends lie on the common curve; none when one has no point on its edge.
std::optional<FarEnds> ReadFarEnds(ZIMCurve* iCommon, ZIMVertex* iShared, ZIMVertex* iTrackFar, ZIMVertex* iCuttingFar,
                                   ZIMEdge* iTrack, ZIMEdge* iCutting) {
  const ZIMPointOnEdgeCurve* pointA = TopologicalBasic::GetGeometryOn(iShared, iTrack);
  const ZIMPointOnEdgeCurve* pointB = TopologicalBasic::GetGeometryOn(iTrackFar, iTrack);
  const ZIMPointOnEdgeCurve* pointG = TopologicalBasic::GetGeometryOn(iCuttingFar, iCutting);
  ZIM_RETURN_IF_NULL(pointA && pointB && pointG, std::nullopt);
  const double pa = pointA->GetParam(iCommon).GetValue();
  const double pb = pointB->GetParam(iCommon).GetValue();
  const double pg = pointG->GetParam(iCommon).GetValue();
  return FarEnds{pa, pb, pg};
}

/// Two overlapping tracks: the edge to split at the far vertex of the other, and the edge that stays the track.
struct Overlap {
  ZIMEdge* toSplit = nullptr;
  ZIMVertex* vertex = nullptr;
  ZIMEdge* kept = nullptr;
};

/// The shorter of the two overlapping tracks is split, unless both end at one far vertex, when the longer is.
Overlap ChooseEdgeToSplit(const FarEnds& iFar, ZIMVertex* iTrackFar, ZIMVertex* iCuttingFar, ZIMEdge* iTrack,
                          ZIMEdge* iCutting) {
  bool isTrackShorter = std::abs(iFar.track - iFar.shared) <= std::abs(iFar.cutting - iFar.shared);
  if (iTrackFar == iCuttingFar) isTrackShorter = !isTrackShorter;
  if (isTrackShorter) return {iTrack, iTrackFar, iCutting};
  return {iCutting, iCuttingFar, iTrack};
}

/// Gives the edge to split the kept edge's p-curves and splits it on each face that the kept edge bounds, face after
/// face, each time splitting the pieces that the faces before made of it.
void SplitOnKeptFaces(ZIMTopologicalOperator& ioOperator, ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory& iFactory,
                      ZIMBody* iBody, ZIMTopRibNuplet* iSection, ZIMTopRibSupport* iSupport, ZIMFace* iFace,
                      ZIMVertex* iShared, const Overlap& iOverlap) {
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iOverlap.kept, iBody, faces);
  const bool isNewer = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R17SP2, iConfig,
                                             "ZIMIntersectRib::WithEdgeInConfusion according to Fillet_R17SP2");
  // What stands for the edge to split: the edge itself, then the pieces that each face has made of it.
  ZIMEdgePieces current = {iOverlap.toSplit};
  for (ZIMFace* face : faces) {
    if (ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(iConfig, iOverlap.kept, face))
      for (ZIMEdge* piece : current) AddPCurveToEdge_2(iConfig, pcurve, piece, iFactory.GetResolution());

    ZIMCell* border = iSection->SupportBrdrContact(kAtEnd, iSupport, iShared, nullptr, 0);
    if (ZIMEdge* borderEdge = ZIMCast<ZIMEdge>(border)) {
      for (ZIMEdge* piece : current) ioOperator.UnsetCutting(borderEdge, piece, nullptr);
      if (!isNewer) ioOperator.UnsetCutting(iFace, borderEdge, kSideUnknown, iOverlap.vertex);
    }

    ZIMEdgePieces next;
    for (ZIMEdge* piece : current) {
      ZIMVertex* formerStart = piece->GetStartVertex();
      ZIMVertex* formerEnd = piece->GetEndVertex();
      ZIMPieceSides sides;
      const ZIMEdgePieces pieces = ioOperator.SplitEdge(piece, face, &sides);
      KeepEndVertices(ioOperator, pieces, formerStart, formerEnd);
      if (pieces.empty()) next.push_back(piece);
      next.insert(next.end(), pieces.begin(), pieces.end());
    }
    current = std::move(next);
  }
}

}  // namespace

bool ZIMIntersectRib::WithEdgeInConfusion(ZIMTopologicalOperator& ioOperator, ZIMBody* iBody, ZIMTopRibNuplet* iSection,
                                          ZIMTopRibSupport* iSupport, ZIMFace* iFace, ZIMVertex* iStart,
                                          ZIMVertex* iEnd, int iShared, ZIMEdge*& ioTrack) {
  ZIMEdge* cutting = _CuttingEdge;
  ZIM_RETURN_IF_NULL(iBody && cutting && iSection && iSupport && iFace && ioTrack, false);
  ZIMGeoFactory* factory = iBody->GetFactory();
  ZIM_RETURN_IF_NULL(factory, false);
  ZIMSoftwareConfiguration* config = ioOperator.GetSoftwareConfiguration();

  short cuttingOrientation = 1;
  short trackOrientation = 1;
  const ZIMEdgeCurve* cuttingCurve = cutting->GetCurve(&cuttingOrientation);
  const ZIMEdgeCurve* trackCurve = ioTrack->GetCurve(&trackOrientation);
  ZIM_RETURN_IF_NULL(cuttingCurve && trackCurve, false);
  const bool searchesLeaves = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Fillet_R17SP1, config,
                                                    "ZIMIntersectRib::WithEdgeInConfusion according to Fillet_R17SP1");
  ZIMCurve* common = FindCommonCurve(*cuttingCurve, *trackCurve, searchesLeaves);
  if (!common) return false;

  // Tracks that run the same way along the curve follow each other.
  const int alongCutting = cuttingOrientation * cuttingCurve->GetOrientation(common);
  const int alongTrack = trackOrientation * trackCurve->GetOrientation(common);
  if (alongCutting == alongTrack) return true;

  // The fold-back: both leave the shared vertex; where do their far ends lie?
  ZIMVertex* atShared = iShared == 1 ? iStart : iEnd;
  ZIMVertex* trackFar = iShared == 1 ? iEnd : iStart;
  ZIMVertex* cuttingFar = iShared == 1 ? _CuttingVertex[0] : _CuttingVertex[1];
  const std::optional<FarEnds> far = ReadFarEnds(common, atShared, trackFar, cuttingFar, ioTrack, cutting);
  if (!far) return false;
  if ((far->cutting - far->shared) * (far->track - far->shared) <= 0) return true;

  const Overlap overlap = ChooseEdgeToSplit(*far, trackFar, cuttingFar, ioTrack, cutting);
  ioTrack = overlap.kept;
  if (_Debug) Trace("Edge consecutive trouvee en confusion", overlap.toSplit->GetTag());
  SplitOnKeptFaces(ioOperator, config, *factory, iBody, iSection, iSupport, iFace, atShared, overlap);
  return true;
}
