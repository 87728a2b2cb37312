// What the generic healer does to special results before it heals them: long chamfer faces, and drafts on both sides.

#include <cmath>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMDraftSurface.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMLocalAnalysis.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/ZIMTopRibGenHealer.h"

ZIM_DECLARE_LIST(ZIMSurface);
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topops/DraftUtilities.h"

namespace {

/// A face is long when it is that many times longer than wide, and its track edges are split that far from the scar.
constexpr double kLongFaceRatio = 10.0;
constexpr double kSplitRatio = 1.2;

/// Where a track edge starts from a vertex of the scar: the vertex's parameter, and the way along the curve into it.
struct TrackStart {
  ZIMCrvParam param;
  int direction = 0;
};

std::optional<TrackStart> GetTrackStart(ZIMEdge* iTrack, ZIMVertex* iVertex) {
  const short orientation = iTrack->GetOrientation();
  if (iTrack->GetStartVertex() == iVertex) {
    const std::optional<ZIMCrvParam> param = iTrack->GetParam(kSideStart);
    if (param) return TrackStart{*param, orientation};
  } else if (iTrack->GetEndVertex() == iVertex) {
    const std::optional<ZIMCrvParam> param = iTrack->GetParam(kSideEnd);
    if (param) return TrackStart{*param, -orientation};
  }
  return std::nullopt;
}

/// The first track edge from the scar's vertex gets a vertex near the scar, so that the healing bends only its end:
/// kSplitRatio widths of the face along it, when the side has two track edges or the track is long; the split is
/// journaled where the journal already reports on the track. False, reported, when the track has no start at the
/// vertex, no curve, no length or no parameters.
bool SplitTrackNearScar(ZIMSoftwareConfiguration* iConfig, const ZIMTopologicalOperator& iOperator,
                        ZIMQRXJournalList& ioJournal, ZIMListPtrZIMEdge& ioTracks, ZIMVertex* iVertex, double iWidth,
                        double iResolution, double iLengthTolerance) {
  ZIMEdge* track = ioTracks.First();
  const std::optional<TrackStart> start = GetTrackStart(track, iVertex);
  ZIM_RETURN_IF_NULL(start && track->GetCurve(), false);
  const std::unique_ptr<ZIMMassProperties1D> lengths = ZIMDynCreateMassProperties1D(iConfig, track->GetCurve());
  ZIM_RETURN_IF_NULL(lengths, false);
  ZIMCrvParam low, high;
  ZIM_RETURN_IF_NULL(track->GetParams(low, high), false);
  const double length = std::abs(lengths->GetLength(low, high));
  const bool isLong = length > kLongFaceRatio * iWidth + iLengthTolerance;
  const double offset = ioTracks.Size() == 2 || isLong ? kSplitRatio * iWidth * start->direction : 0.;
  if (std::abs(offset) < iResolution) return true;

  const ZIMCrvParam at = lengths->GetParamFromLength(start->param, offset);
  ZIMListPtrZIMEdge pieces;
  if (!DraftUtilities::SplitEdge(iConfig, iOperator, track, at, iVertex, pieces)) return true;
  ZIMListPtrZIMQRXJournalItem reports;
  ioJournal.SearchReportsAbout(track, reports);
  if (!reports.IsEmpty())
    ioJournal.Report(ZIMQRXJournal::kSubdivision, {track}, ZIMListPtrZIMGeometry(pieces), ZIMQRXJournalInfo(1));
  ioTracks.RemovePosition(1);
  for (int position = pieces.Size(); position >= 1; --position) ioTracks.InsertAt(1, pieces[position]);
  return true;
}

/// What the split of the track edges near a scar needs beyond the tracks.
struct ScarSplit {
  ZIMSoftwareConfiguration* config;
  const ZIMTopologicalOperator& topOperator;
  ZIMQRXJournalList& journal;
  double resolution;
  double lengthTolerance;

  /// The first track edge of each side gets a vertex near the scar, so that the healing bends only their end. The
  /// lists are the caller's copies.
  bool SplitBothSides(ZIMListPtrZIMEdge iBackward, ZIMVertex* iFirst, ZIMListPtrZIMEdge iForward, ZIMVertex* iSecond,
                      double iWidth) const {
    std::pair<ZIMListPtrZIMEdge, ZIMVertex*> runs[] = {{std::move(iBackward), iFirst}, {std::move(iForward), iSecond}};
    for (auto& [tracks, vertex] : runs)
      if (!tracks.IsEmpty() &&
          !SplitTrackNearScar(config, topOperator, journal, tracks, vertex, iWidth, resolution, lengthTolerance))
        return false;
    return true;
  }
};

/// A face with one track edge on each side of the scar is short when its span in u is within kLongFaceRatio widths.
bool IsShortFace(ZIMFace* iFace, bool iHasOneTrackEachSide, double iWidth) {
  if (!iHasOneTrackEachSide) return false;
  const ZIMSurLimits* limits = iFace->GetLimits();
  return limits && kLongFaceRatio * iWidth >= limits->GetHighU() - limits->GetLowU();
}

/// Appends to ioFrozen the edges along which the two faces meet; false when they share none.
bool FreezeSharedEdges(ZIMFace* iFace, ZIMFace* iOther, ZIMListPtrZIMEdge& ioFrozen) {
  ZIMListPtrZIMCell shared;
  TopologicalBasic::GetCommonBorderCells(iFace, iOther, 1, shared);
  bool hasSharedEdge = false;
  for (ZIMCell* cell : shared) {
    if (auto* edge = ZIMCast<ZIMEdge>(cell)) {
      ioFrozen.Append(edge);
      hasSharedEdge = true;
    }
  }
  return hasSharedEdge;
}

}  // namespace

bool ZIMTopRibGenHealer::PreprocessBodyToHeal(ZIMListPtrZIMFace& /*iCreatedFaces*/) {
  ZIM_RETURN_IF_NULL(_BodyToHeal && _Data && _Factory && _ShellToHeal, false);
  ZIMSoftwareConfiguration* config = _Data->GetSoftwareConfiguration();
  if (GetQRXLevel(config, "ZIMTopRibGenHealer::IsG1HealingNeeded()") < ZIMQRXVersionLevel_Chamfer_G1HealingLongFace)
    return true;

  ZIMQRXJournalList* journal = _Data->GetJournal();
  if (!journal) ThrowRibbonInternalError();
  const ZIMTopologicalOperator topOperator(_Factory, ZIMTopData(config, nullptr), _BodyToHeal);
  const ScarSplit split{config, topOperator, *journal, _Factory->GetResolution(),
                        ZIMGetTolerance(_Factory).GetResolution()};

  bool isChamfer = false;
  for (int scarIndex = 1; scarIndex <= _G1ScarEdges.Size(); ++scarIndex) {
    for (const int position : {2 * scarIndex, 2 * scarIndex - 1}) {
      ZIMEdge* scar = _G1ScarEdges[scarIndex];
      ZIMFace* face = position <= _SharpEdgeFaces.Size() ? _SharpEdgeFaces[position] : nullptr;
      ZIM_RETURN_IF_NULL(scar && face && face->GetSurface(), false);
      if (scarIndex == 1 && position == 2) {
        ZIMSurface* surface = _SharpEdgeFaces.Size() >= 2 ? _SharpEdgeFaces[2]->GetSurface() : nullptr;
        isChamfer = surface && surface->IsATypeOf(kChamferSurfaceType);
      }

      const std::optional<FaceSides> sides = WalkFromScar(scar, face);
      ZIM_RETURN_IF_NULL(sides, false);
      ZIMVertex* first = scar->GetStartVertex();
      ZIMVertex* second = scar->GetEndVertex();
      if (sides->scarOrientation == -1) std::swap(first, second);
      const bool isShort = IsShortFace(face, sides->forward.Size() == 1 && sides->backward.Size() == 1, sides->width);

      if (isChamfer && !isShort) {
        if (!split.SplitBothSides(sides->backward, first, sides->forward, second, sides->width)) return false;
      } else if (!isChamfer && !_IsDraftBothSides) {
        for (ZIMEdge* edge : sides->backward) _EdgesToKeepSharp.AppendIfAbsent(edge);
        for (ZIMEdge* edge : sides->forward) _EdgesToKeepSharp.AppendIfAbsent(edge);
      }
    }
  }
  return true;
}

/// Walks the outer loop of the face both ways from the scar edge. Forward, the track edges up to the first other edge,
/// whose chords measure the width up to the next track edge; backward, the track edges up to the first other edge.
std::optional<ZIMTopRibGenHealer::FaceSides> ZIMTopRibGenHealer::WalkFromScar(ZIMEdge* iScar, ZIMFace* iFace) const {
  ZIMLoop* loop = nullptr;
  for (int index = 1; ZIMLoop* candidate = iFace->GetLoop(index); ++index)
    if (candidate->GetLocation() == ZIMLocation::kOuter) {
      loop = candidate;
      break;
    }
  if (!loop) return std::nullopt;
  const short orientation = loop->GetCellOrientation(iScar);
  if (!IsADirection(orientation)) return std::nullopt;

  FaceSides sides;
  sides.scarOrientation = orientation;
  const double chord = DraftUtilities::DistanceVertexVertex(iScar->GetStartVertex(), iScar->GetEndVertex());
  double across = 0;
  bool isPastTracks = false;
  for (ZIMEdge* edge = iScar->GetNextEdge(iFace); edge && edge != iScar; edge = edge->GetNextEdge(iFace)) {
    const bool isTrack = IsTrackEdge(edge);
    if (!isPastTracks && isTrack) {
      sides.forward.Append(edge);
      continue;
    }
    if (isPastTracks && isTrack) break;
    isPastTracks = true;
    across += DraftUtilities::DistanceVertexVertex(edge->GetStartVertex(), edge->GetEndVertex());
  }
  sides.width = isPastTracks ? std::min(chord, across) : 0.;

  for (ZIMEdge* edge = iScar->GetPreviousEdge(iFace); edge && edge != iScar; edge = edge->GetPreviousEdge(iFace)) {
    if (!IsTrackEdge(edge)) break;
    sides.backward.Append(edge);
  }
  return sides;
}

bool ZIMTopRibGenHealer::IsTrackEdge(ZIMEdge* iEdge) const {
  ZIMEdgeCurve* curve = iEdge ? iEdge->GetCurve() : nullptr;
  if (!curve || !curve->IsATypeOf(kMergedCurveType)) return false;

  ZIMListPtrZIMSurface surfaces;
  int nbSpaceCurves = 0;
  ZIMEdgeCurveIterator leaves(curve, true);
  while (ZIMCurve* leaf = leaves.Next()) {
    if (auto* onSurface = ZIMCast<ZIMPCurve>(leaf))
      surfaces.AppendIfAbsent(onSurface->GetSurface());
    else if (!leaf->IsATypeOf(kEdgeCurveType))
      ++nbSpaceCurves;
  }
  return surfaces.Size() >= 2 || (surfaces.Size() == 1 && nbSpaceCurves >= 1);
}

bool ZIMTopRibGenHealer::HasCurvatureDiscontinuity(ZIMCurve* iCurve, const ZIMCrvParam& iFirst,
                                                   const ZIMCrvParam& iSecond) const {
  ZIM_RETURN_IF_NULL(iCurve && _Data && _Factory, false);
  const ZIMCrvParam low = iFirst <= iSecond ? iFirst : iSecond;
  const ZIMCrvParam high = iFirst <= iSecond ? iSecond : iFirst;
  std::unique_ptr<ZIMLocalAnalysis1D> analysis = ZIMCreateLocalAnalysis(_Data->GetSoftwareConfiguration(), iCurve, low);
  ZIM_RETURN_IF_NULL(analysis, false);

  // A curvature radius below the resolution counts as high.
  const ZIMTolerance& tolerance = ZIMGetTolerance(_Factory);
  const double small = tolerance.GetScalarEpsilon();
  const double threshold = small / tolerance.GetProductEpsilon();
  const auto directionNow = [&] {
    const ZIMMathVector normal = analysis->GetMainNormal();
    const double norm = normal.Norm();
    return norm > 0 ? normal / norm : ZIMMathVector(1, 0, 0);
  };

  bool isHigh = std::abs(analysis->GetCurvature()) > threshold;
  ZIMMathVector previous = directionNow();
  constexpr int kNbSamples = 10;
  for (int i = 1; i <= kNbSamples; ++i) {
    analysis->SetParam(ZIMCrvParam(static_cast<double>(i) / kNbSamples, low, high));
    isHigh = isHigh || std::abs(analysis->GetCurvature()) > threshold;
    const ZIMMathVector direction = directionNow();
    if (Dot(direction, previous) < -0.5 - small) return isHigh;
    previous = direction;
  }
  return false;
}

// ---- Drafts on both sides ------------------------------------------------------------------------------------------

bool ZIMTopRibGenHealer::GetCompCreatedFacesAndFindFrozenEdges(ZIMListPtrZIMFace& ioCreatedFaces,
                                                               ZIMListPtrZIMFace& oComplements) {
  if (ioCreatedFaces.IsEmpty()) return false;
  if (oComplements.Size() != ioCreatedFaces.Size()) {
    oComplements.RemoveAll();
    for (int position = 1; position <= ioCreatedFaces.Size(); ++position) oComplements.Append(nullptr);
  }

  // What each draft face was made from, and on which side of the parting element it lies. The creation data stays the
  // surface's.
  std::vector<ZIMDraftSurfaceCreationData::Supports> supports;
  std::vector<short> sides;
  for (int position = 1; position <= ioCreatedFaces.Size();) {
    oComplements[position] = nullptr;
    ZIMFace* face = Required(ioCreatedFaces[position]);
    ZIMSurface* surface = Required(face->GetSurface());
    const auto* draft = ZIMCast<ZIMDraftSurface>(surface);
    if (!draft) {
      ioCreatedFaces.RemovePosition(position);
      oComplements.RemovePosition(position);
      continue;
    }
    const ZIMDraftSurfaceCreationData* data = Required(draft->GetCreationData());
    if (data->GetType() != ZIMDraftSurfaceCreationData::kBothSides &&
        data->GetType() != ZIMDraftSurfaceCreationData::kBothSidesNeutralNeutral)
      return false;
    supports.push_back(data->GetSupports());
    sides.push_back(data->GetSide());
    ++position;
  }

  // A face and its complement stand on the same elements, on either side of the parting, and meet along edges that
  // the healing must not move.
  const auto haveSameSupports = [&](int iFirst, int iSecond) {
    for (int index = 0; index < ZIMDraftSurfaceCreationData::kNbSupports; ++index)
      if (supports[iFirst - 1][index].element != supports[iSecond - 1][index].element) return false;
    return true;
  };
  for (int first = 1; first <= ioCreatedFaces.Size(); ++first) {
    if (oComplements[first]) continue;
    for (int second = first + 1; second <= ioCreatedFaces.Size(); ++second) {
      if (!haveSameSupports(first, second) || sides[first - 1] == sides[second - 1]) continue;
      if (!FreezeSharedEdges(ioCreatedFaces[first], ioCreatedFaces[second], _FrozenEdges)) continue;
      oComplements[first] = ioCreatedFaces[second];
      oComplements[second] = ioCreatedFaces[first];
      break;
    }
  }
  return true;
}
