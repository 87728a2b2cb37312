// The topological and geometric questions that the ribbon, its relimitation and its export ask of a blend section.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/distance/ZIMInclusion.h"
#include "geoops/extrapolation/surface_limits.h"
#include "geoops/intersection/ZIMIntersectionCrvCrv.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/c1_cuts.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"

namespace {

constexpr int kShellDimension = 2;
constexpr const char* kInterferenceLabel = "ZIMBlendNuplet::IsInterferingWith";
/// A fillet mostly rolls on two supports, three at a tritangent section.
constexpr std::size_t kUsualRollingSupports = 3;

/// Whether the vertex has a point on the edge's curve.
bool LiesOnEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  // A null vertex lies on no edge, which lets callers add up the answers for two ends as 0 or 1
  // without testing them first.
  return iVertex && TopologicalBasic::GetGeometryOn(iVertex, iEdge) != nullptr;
}

/// How many points the ends of the track's limits have on the edge's curve within its limits, the second end tested
/// only when the first has none; nothing when the edge has no curve.
std::optional<int> CountTrackEndsOnEdge(ZIMGeoFactory* iFactory, ZIMEdgeCurve* iTrackCurve,
                                        const ZIMCrvLimits& iTrackLimits, ZIMEdgeCurve* iEdgeCurve,
                                        const ZIMCrvLimits& iEdgeLimits) {
  // Nothing is not the same as zero: on zero the caller goes on to compare vertices, on nothing it
  // gives up with no interference.
  ZIM_RETURN_IF_NULL(iEdgeCurve, std::nullopt);
  ZIMCrvParam low, high;
  iTrackLimits.GetExtremities(low, high);
  int count = 0;
  for (const ZIMCrvParam& param : {low, high}) {
    if (count) break;
    // The inclusion lasts for this one question.
    ZIMInclusionPtCrv inclusion(iTrackCurve->EvalPoint(param), iEdgeCurve, iEdgeCurve,
                                ZIMGetTolerance(iFactory).GetResolution());
    inclusion.SetLimits(iEdgeLimits);
    inclusion.Run();
    count = inclusion.GetNumberOfPoints();
  }
  return count;
}

/// How many points the track's curve and the edge's curve have in common within their limits; nothing when an
/// intersection cannot be made.
std::optional<int> CountCrossings(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                  ZIMEdgeCurve* iTrackCurve, const ZIMCrvLimits& iTrackLimits, ZIMEdgeCurve* iEdgeCurve,
                                  const ZIMCrvLimits& iEdgeLimits) {
  std::unique_ptr<ZIMIntersectionCrvCrv> intersection =
      ZIMCreateIntersection(iFactory, iConfig, iTrackCurve, iEdgeCurve);
  ZIM_RETURN_IF_NULL(intersection, std::nullopt);
  // The limits have to be set before Run for the count to be confined to the two stretches.
  intersection->SetLimits(iTrackLimits, iEdgeLimits);
  intersection->Run();
  return intersection->GetNumberOfPoints();
}

/// The parameter of the end point on the track's curve.
ZIMCrvParam EndParamOnTrack(const ZIMEdge* iTrack, const ZIMPointOnEdgeCurve* iPoint) {
  // A missing end point, or one without a parameter on the track, is an internal error and not a
  // plain "no", so callers need both ends of the section to lie on the track's curve.
  if (!iPoint) ThrowInternalError(kCodeBadArgument);
  const std::optional<ZIMCrvParam> param = iTrack->GetParamOfPoint(iPoint);
  if (!param) ThrowInternalError(kCodeBadArgument);
  return *param;
}

}  // namespace

// ---- Geometric sections

ZIMBlendGeoNuplet* ZIMBlendNuplet::CreateGeoNupletOnGuides(ZIMConnectPiece* iPiece, bool iGuidesAreEdges) {
  // A missing blend tool is an error, while a tool that makes no geometric section gives null,
  // which callers have to test.
  ZIMBlendTool* tool = Required(GetBlendTool());
  ZIMBlendGeoNuplet* geoNuplet = tool->CreateGeoNuplet(iPiece, GetCreationBody()->GetFactory());
  ZIM_RETURN_IF_NULL(geoNuplet, nullptr);
  for (int rank = 1; rank <= tool->GetNbGuideSupp(); ++rank) {
    const int position = tool->GetPosGuide(rank);
    // Supports count from 1 in this class and from 0 in the geometric section, so a guide at
    // position 2 is passed as 1. The rank is passed unchanged.
    geoNuplet->SetPosGuide(position - 1, rank);
    ZIMEdge* guide = ZIMCast<ZIMEdge>(GetSupp(position)->GetSuppCell());
    // When the guides need not be edges, a guide of another kind gets its position but no track.
    if (!guide && iGuidesAreEdges) ThrowInternalError(kCodeImpossibleState);
    if (guide) geoNuplet->SetTrack(position - 1, guide->GetCurve());
  }
  return geoNuplet;
}

ZIMBlendGeoNuplet* ZIMBlendNuplet::CreateGeoNuplet(ZIMConnectPiece* iPiece) {
  ZIMBlendGeoNuplet* geoNuplet = CreateGeoNupletOnGuides(iPiece, false);
  if (!geoNuplet) return nullptr;

  // The piece turns back at a keep edge of the fillet's convexity: its end there is a fold.
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  const ZIMRibInit* init = macroTool ? macroTool->GetBlendInit() : nullptr;
  // Folds matter only in this mode; otherwise the section goes back as it was made on its guides.
  if (!init || !init->EveryKeepEdgeConvexityMode()) return geoNuplet;
  bool isOnFoldingKeepEdge = false;
  for (int support = 1; support <= GetDimension() && !isOnFoldingKeepEdge; ++support) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(GetSupp(support)->GetSuppCell());
    bool isExclusive = false, isSameConvexity = false;
    // HasKeepEdge fills the two flags, so they must stay to its right in the condition. A keep
    // edge that is exclusive, or not of the same convexity, does not count, and the loop stops at
    // the first one that does.
    isOnFoldingKeepEdge =
        edge && macroTool->HasKeepEdge(edge, &isExclusive, &isSameConvexity) && !isExclusive && isSameConvexity;
  }
  if (!isOnFoldingKeepEdge) return geoNuplet;
  ZIM_RETURN_IF_NULL(iPiece, nullptr);
  const std::array<ZIMConnectCut, 2> cuts = iPiece->GetCuttingTypes();
  // The first cut belongs to the start of the piece and the second to its end. They are tested
  // apart, so one section can fold at both.
  if (cuts[0] == ZIMConnectCut::kFold) {
    geoNuplet->SetFold(kAtStart);
    if (GetTraceOption()) Trace(" ZIMBlendNuplet = EndWithFold Backward sur GeoNuplet ");
  }
  if (cuts[1] == ZIMConnectCut::kFold) {
    geoNuplet->SetFold(kAtEnd);
    if (GetTraceOption()) Trace(" ZIMBlendNuplet = EndWithFold Forward sur GeoNuplet ");
  }
  return geoNuplet;
}

void ZIMBlendNuplet::ManageC1Connexity(ZIMListPtrZIMTopRibNuplet& ioSections) {
  ZIMBlendTool* tool = GetBlendTool();
  ZIMConnect* connect = tool ? tool->GetConnect() : nullptr;
  // Without a tool or a connect there are no cuts to read, and the list of sections stays as it
  // is.
  if (!connect) return;
  ZIMRawCollZIMLONG32 startCuts, endCuts;
  GetGeometryCuttingInfoFromConnect(connect, startCuts, endCuts);
  ManageConnexity(startCuts, endCuts, &ioSections);
}

bool ZIMBlendNuplet::GetIsoparametricCurve(int iTrack, const ZIMCrvParam& iParam, int iFromSupport, int iToSupport,
                                           ZIMCurve*& oCurve, ZIMCrvLimits& oLimits, short& oOrientation) {
  oCurve = nullptr;
  ZIMBlendGeoNuplet* geoNuplet = Required(GetBlendGeoNuplet());
  try {
    // The track and both supports are given from 1 and passed on from 0: track 1 from support 1 to
    // support 2 becomes 0, 0, 1.
    geoNuplet->ComputeCurve(iParam, iTrack - 1, iFromSupport - 1, iToSupport - 1, oCurve, oLimits, oOrientation);
  } catch (const ZIMError& error) {
    // Only errors that FilteredFlush takes are turned into a false answer; the others go on to the
    // caller unchanged.
    if (!FilteredFlush(error)) throw;
    return false;
  }
  // A computation that ends without an error but leaves no curve is a failure too.
  return oCurve != nullptr;
}

// The parameter is built with the ratio 0.5 from the edge's two end parameters. It is left
// untouched when the edge is null or has no parameters, so the caller should give it a value
// first.
void ZIMBlendNuplet::ComputeParamOnCommonCurve(int /*iDirection*/, ZIMEdge* iEdge, ZIMCrvParam& oParam) {
  ZIM_RETURN_IF_NULL(iEdge);
  ZIMCrvParam start, end;
  if (iEdge->GetParams(start, end)) oParam = ZIMCrvParam(0.5, start, end);
}

short ZIMBlendNuplet::GetEdgeSideToKeep(int iSupport) {
  // The geometric section is not used in the product below, but its absence is an error.
  Required(ReadGeoNuplet());
  // The macro tool's side is turned by the orientation of the section and by that of the support.
  // With side 1 and both orientations -1 the result is 1; with just one of them -1 it is -1.
  return static_cast<short>(GetMacroTool()->GetSideToKeep(iSupport) * GetOrientation() *
                            GetSupp(iSupport)->GetOrientation());
}

// ---- Journals

void ZIMBlendNuplet::UpdateWithJournal(ZIMQRXJournalList* iJournal, const ZIMListPtrZIMEdge& iExcluded,
                                       ZIMShell* iShell) {
  // The base class brings its own data up to date first; the face records are kept here and need
  // their own pass.
  ZIMTopRibNuplet::UpdateWithJournal(iJournal, iExcluded, iShell);
  UpdateFacesWithJournal(iJournal);
}

void ZIMBlendNuplet::UpdateFacesWithJournal(ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(iJournal);
  UpdateFacesWithLasts(ZIMQRXJournalLasts(*iJournal));
}

void ZIMBlendNuplet::UpdateFacesWithLasts(const ZIMQRXJournalLasts& iLasts) {
  // Each pair of supports, in the order of its first record, takes the faces that its faces became, those of its last
  // record first, each once; a pair whose faces all went leaves the list. A section holds few records, mostly one.
  ZIMInlineVector<FaceRecord, 4> updated;
  for (std::size_t head = 0; head < _Faces.size(); ++head) {
    const int first = _Faces[head].first;
    const int second = _Faces[head].second;
    // The pair has no order: records for supports 1, 2 and 2, 1 belong together.
    const auto isOfPair = [first, second](const FaceRecord& iRecord) {
      return (iRecord.first == first && iRecord.second == second) ||
             (iRecord.first == second && iRecord.second == first);
    };
    // A pair is dealt with in full at its first record, so its later records are passed over here.
    if (std::any_of(_Faces.begin(), _Faces.begin() + static_cast<std::ptrdiff_t>(head), isOfPair)) continue;
    // Duplicates are looked for from this point on only, so one face may still be listed under two
    // different pairs.
    const std::size_t firstOfPair = updated.size();
    // Counts down from the last record to head inclusive without taking the unsigned index below
    // zero. For records F on 1, 2, then G on 2, 3, then H on 2, 1, head 0 takes what H became and
    // then what F became, head 1 takes G's, and head 2 is skipped.
    for (std::size_t record = _Faces.size(); record-- > head;) {
      if (!isOfPair(_Faces[record]) || !_Faces[record].face) continue;
      ZIMListPtrZIMGeometry lasts;
      iLasts.FindLasts(_Faces[record].face, lasts);
      for (ZIMGeometry* last : lasts) {
        // An image that is not a face is dropped.
        ZIMFace* face = ZIMCast<ZIMFace>(last);
        const auto isListed = [face](const FaceRecord& iRecord) { return iRecord.face == face; };
        // The support order of the pair's first record is kept, so what H became in a 2, 1 record
        // is stored under 1, 2.
        if (face && std::none_of(updated.begin() + static_cast<std::ptrdiff_t>(firstOfPair), updated.end(), isListed))
          updated.push_back({face, first, second});
      }
    }
  }
  // The references are taken on the images before those on the former faces go, which may be the same faces.
  for (const FaceRecord& record : updated) record.face->AddRef();
  // A record without a face holds no reference, so there is nothing to release.
  for (const FaceRecord& record : _Faces)
    if (record.face) record.face->Release();
  _Faces.assign(updated.begin(), updated.end());
}

// ---- Interference with an edge

bool ZIMBlendNuplet::IsInterferingWith(ZIMEdge* iEdge, bool iKeepEdgesFirst, bool iWholeTrack, bool* oBlocked) {
  if (!iEdge) return false;
  const ZIMTopRibTool* tool = GetTool();
  ZIMBlendTool* blendTool = GetBlendTool();
  const int count = tool->GetNbRollingSupp();
  // Indexed by rank, which starts at 1, hence one slot more than there are rolling supports; slot
  // 0 stays unused.
  ZIMInlineVector<bool, kUsualRollingSupports + 1> isExcluded;
  isExcluded.resize(count + 1, false);

  // A touch on a keep edge that the fillet rolls on is no interference.
  if (iKeepEdgesFirst)
    for (int rank = 1; rank <= count; ++rank) {
      const int position = tool->GetPosRolling(rank);
      ZIMEdge* keepEdge = ZIMCast<ZIMEdge>(GetSupp(position)->GetSuppCell());
      if (!keepEdge || !blendTool || !blendTool->HasKeepEdge(keepEdge)) continue;
      // A touch here settles the whole question with false, even if another support would
      // interfere. The output oBlocked may already have been set to true by then.
      if (IsInterferingWith(position, iEdge, iWholeTrack, oBlocked)) return false;
      // This keep edge has been tested without a touch, so the second pass need not ask again.
      isExcluded[rank] = true;
    }

  for (int rank = 1; rank <= count; ++rank) {
    if (isExcluded[rank]) continue;
    const int position = tool->GetPosRolling(rank);
    const ZIMCell* cell = GetSupp(position)->GetSuppCell();
    // A rolling support without a cell ends the search with no interference; the supports after it
    // are not tested.
    if (!cell) {
      ZIMQRXnull();
      ZIMQRXnull();
      return false;
    }
    // A face support is tested only against edges of its own boundary; edge and vertex supports
    // are tested against whatever edge is given.
    if (ZIMCast<ZIMFace>(cell) && !iEdge->IsOnBoundaryOf(cell)) continue;
    if (IsInterferingWith(position, iEdge, iWholeTrack, oBlocked)) return true;
  }
  return false;
}

// Tests one support, first by geometry and then by shared vertices. The output oBlocked is only
// ever set to true, so the caller has to clear it beforehand.
bool ZIMBlendNuplet::IsInterferingWith(int iSupport, ZIMEdge* iEdge, bool iWholeTrack, bool* oBlocked) {
  ZIM_RETURN_IF_NULL(iEdge, false);
  ZIMCell* track = GetTrack(iSupport);
  if (!track) return false;
  // A track reduced to a vertex needs only a point test. This return comes before the blocked ball
  // is looked at, so oBlocked stays as it was.
  if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(track)) return LiesOnEdge(vertex, iEdge);
  ZIMEdge* trackEdge = ZIMCast<ZIMEdge>(track);
  if (!trackEdge) return false;

  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMGeoFactory* factory = GetFactory();
  int count = 0;
  // Boxes that do not meet spare the curve computations. The count then stays 0, but the blocked
  // ball below is still considered.
  if (CheckCellBoxesIntersection(trackEdge, iEdge, 0)) {
    ZIMEdgeCurve* edgeCurve = iEdge->GetCurve();
    ZIMCrvLimits edgeLimits;
    GetLimits(iEdge, edgeLimits);
    // On a face support the edge must have a curve on that face's surface; without one there is no
    // interference, whatever the curves do in space.
    if (const ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell()))
      if (!edgeCurve || !edgeCurve->GetPCurve(face->GetSurface())) return false;

    ZIMEdgeCurve* trackCurve = trackEdge->GetCurve();
    ZIMCrvLimits trackLimits;
    if (iWholeTrack) {
      GetLimits(trackEdge, trackLimits);
    } else {
      const ZIMCrvParam start = EndParamOnTrack(trackEdge, GetEndPointOnEdgeCurve(kAtStart, iSupport));
      const ZIMCrvParam end = EndParamOnTrack(trackEdge, GetEndPointOnEdgeCurve(kAtEnd, iSupport));
      // The section may run against its track's curve: ends at 0.8 and 0.2 give the limits 0.2 to
      // 0.8.
      trackLimits = ZIMCrvLimits(std::min(start, end), std::max(start, end));
    }

    std::optional<int> found;
    // From this level on a partial track is judged by its two ends, so a crossing strictly between
    // them is not counted. Whole tracks, and all tracks below the level, go through a real
    // intersection.
    if (!iWholeTrack && HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP2, config,
                                 "ZIMBlendNuplet::IsInterferingWith according to Fillet_UnTwistR15SP2"))
      found = CountTrackEndsOnEdge(factory, trackCurve, trackLimits, edgeCurve, edgeLimits);
    else
      found = CountCrossings(factory, config, trackCurve, trackLimits, edgeCurve, edgeLimits);
    // A test that could not be made ends here, before the vertices and the blocked ball are looked
    // at.
    if (!found) return false;
    count = *found;
    // Curves can miss each other numerically where the topology shares a point, so a count of zero
    // is checked again with the end vertices. Each end adds 0 or 1.
    if (count == 0)
      count +=
          iWholeTrack
              ? LiesOnEdge(trackEdge->GetStartVertex(), iEdge) + LiesOnEdge(trackEdge->GetEndVertex(), iEdge)
              : LiesOnEdge(GetEndVertex(kAtStart, iSupport), iEdge) + LiesOnEdge(GetEndVertex(kAtEnd, iSupport), iEdge);
  }

  // A ball blocked at the edge turns round it while its centre stays.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_Init_BlockedSphere, config, kInterferenceLabel) && oBlocked) {
    // The state of the piece counts only when the caller passes oBlocked, so the same edge can
    // give false without that pointer and true with it.
    const ZIMConnectPiece* piece = GetConnectPiece();
    if (piece && piece->GetState() == ZIMConnectState::kBlockedSphere) {
      *oBlocked = true;
      count = std::max(count, 1);
    }
  }
  return count > 0;
}

// ---- The track ends on the edge between the supports

ZIMVertex* ZIMBlendNuplet::GetTrackVsEdgeIntersection(int iEnd, int& oSupport, bool iOnlyOutOrConfused) {
  // Two supports are needed because the search reads the cells of the first and the second.
  if (GetDimension() < 2) ThrowInternalError(kCodeBadSupportIndex);
  ZIMBody* body = GetCreationBody();
  ZIMTopData data(GetSoftwareConfiguration());
  ZIMTopologicalOperator topOp(body->GetFactory(), data, body);
  const std::array<ZIMCell*, 2> cells = {GetSupp(kFirstSupport)->GetSuppCell(), GetSupp(kSecondSupport)->GetSuppCell()};

  // The cell of a support face that carries the vertex, when there is exactly one and the vertex is inside it.
  const auto carrier = [&](ZIMVertex* iVertex, ZIMCell* iFace) -> ZIMCell* {
    // An error while looking for the carrier is treated as having none, so one difficult vertex
    // does not stop the search.
    try {
      int nbCarriers = 0;
      ZIMCell* cell = topOp.GetCellSupport(iVertex, iFace, &nbCarriers);
      if (!cell || nbCarriers > 1 || iVertex->IsOnBoundaryOf(cell)) return nullptr;
      return cell;
    } catch (const ZIMError&) {
      return nullptr;
    }
  };

  for (int support = 1; support <= GetDimension(); ++support) {
    // One of the two bits is enough. With the flag set, a track that is neither outside its
    // support nor confused with its border is skipped.
    if (iOnlyOutOrConfused && !(GetSolTypeOnSupport(support) & (kSolOut | kSolConfused))) continue;
    ZIMVertex* vertex = GetEndVertex(iEnd, support);
    if (!vertex) continue;
    ZIMCell* onFirst = carrier(vertex, cells[0]);
    ZIMCell* onSecond = carrier(vertex, cells[1]);
    // The carrier must be an edge that also bounds the other support's cell and belongs to the
    // creation body, which makes it an edge between the two supports.
    if (ZIMCast<ZIMEdge>(onFirst) && cells[1] && onFirst->IsOnBoundaryOf(cells[1]) && onFirst->IsInBody(body)) {
      // This names the support on which the edge was found, not the one whose track ends there:
      // the vertex of support 2 can give kFirstSupport. When both carriers qualify, the first
      // wins.
      oSupport = kFirstSupport;
      return vertex;
    }
    if (ZIMCast<ZIMEdge>(onSecond) && cells[0] && onSecond->IsOnBoundaryOf(cells[0]) && onSecond->IsInBody(body)) {
      oSupport = kSecondSupport;
      return vertex;
    }
  }
  // On null, oSupport has not been written.
  return nullptr;
}

// ---- Transversal edges of the blend faces at an end

void ZIMBlendNuplet::GetTransEdges(int iEnd, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace& oFaces) {
  // Both lists are emptied before the first return, so a section without a macro tool gives empty
  // lists and not old contents.
  oEdges.RemoveAll();
  oFaces.RemoveAll();
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  for (int surface = 1; surface <= macroTool->GetNbSurface(); ++surface) {
    int left = 0, right = 0;
    macroTool->GetSurfBrdr(surface, left, right);
    const ZIMVertex* leftVertex = GetEndVertex(iEnd, left);
    const ZIMVertex* rightVertex = GetEndVertex(iEnd, right);
    const ZIMCell* leftTrack = GetTrack(left);
    const ZIMCell* rightTrack = GetTrack(right);
    const auto isEnd = [&](const ZIMVertex* iVertex) {
      // A null vertex is never an end; otherwise an edge without vertices would match a track that
      // has no end vertex here.
      return iVertex && (iVertex == leftVertex || iVertex == rightVertex);
    };
    ZIMListPtrZIMFace faces;
    GetFaces(left, right, faces);
    for (ZIMFace* face : faces) {
      ZIMListPtrZIMEdge edges;
      ZIMTopTools::GetAllEdges(face, edges);
      for (ZIMEdge* edge : edges) {
        // The tracks also touch the end vertices but run along the blend, so they have to be taken
        // out by identity.
        if (edge == leftTrack || edge == rightTrack) continue;
        if (!isEnd(edge->GetStartVertex()) && !isEnd(edge->GetEndVertex())) continue;
        // The two lists grow together, so an edge and its face have the same rank. An edge reached
        // through two of the faces is appended once for each.
        oEdges.Append(edge);
        oFaces.Append(face);
      }
    }
  }
}

// ---- Keep edges and free borders

bool ZIMBlendNuplet::IsOnKeepEdge() {
  // Only supports that are edges can be keep edges, and one is enough for the whole section.
  const ZIMBlendTool* tool = GetBlendTool();
  if (!tool) return false;
  for (int support = 1; support <= GetDimension(); ++support)
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(GetSupp(support)->GetSuppCell()); edge && tool->HasKeepEdge(edge)) return true;
  return false;
}

// Asks the macro tool about whatever edge is given, while IsOnKeepEdge asks the blend tool about
// the section's own supports.
bool ZIMBlendNuplet::IsKeepEdge(ZIMEdge* iEdge) {
  if (!iEdge) return false;
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  return macroTool && macroTool->HasKeepEdge(iEdge);
}

bool ZIMBlendNuplet::IsOnFreeBorder(int iSupport) {
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  const ZIMBody* body = macroTool->GetSupportBody(iSupport);
  const ZIMDomain* domain = macroTool->GetSupportDomain(iSupport);
  // A missing domain is let through, but one that is not a shell has no free border in this sense.
  if (domain && domain->GetDimension() != kShellDimension) return false;
  ZIMCell* border = nullptr;
  // The track has to be confused with the border, and that border has to be an edge; a vertex does
  // not count.
  if (!IsConfused(iSupport, &border)) return false;
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(border);
  if (!edge) return false;
  ZIMFace* faces[2] = {};
  // A free border bounds exactly one face. Room for two faces is enough to tell one from several.
  return ZIMTopTools::GetBnddFacesOnShell(edge, domain, body, faces, 2) == 1;
}

// ---- Limits of the supports for the connect

bool ZIMBlendNuplet::ShouldExtandGeoLimits(int iSupport) {
  const ZIMTopRibSupport* support = GetSupp(iSupport);
  // The support's own refusal is heeded only while ZIMExtrapolationFixed() holds; otherwise the
  // macro tool decides.
  if (ZIMExtrapolationFixed() && support->DoNotExtendSurface()) return false;
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);

  ZIMInlineVector<ZIMFace*, 2> faces;
  if (ZIMFace* face = ZIMCast<ZIMFace>(support->GetSuppCell())) {
    faces.push_back(face);
  } else {
    // An edge support stands for the faces it bumps into, two at most. Bumpers that are not faces
    // are left out, and with no faces at all the answer is false.
    if (support->GetNumberOfBumpers() > 2) ThrowInternalError(kCodeBadArgument);
    for (int bumper = 1; bumper <= support->GetNumberOfBumpers(); ++bumper)
      if (ZIMFace* face = ZIMCast<ZIMFace>(support->GetBumper(bumper))) faces.push_back(face);
  }
  // One face that asks for the extension is enough.
  for (ZIMFace* face : faces)
    if (macroTool->ShouldExtandGeoLimits(face, iSupport)) return true;
  return false;
}

// Both bumpers have to be faces. On false, oEdge may already hold the curve and the first bumper,
// so the caller must not use it.
bool ZIMBlendNuplet::GetBumperGeoInformations(ZIMTopRibSupport* iSupport, ZIMEdge* iEdge, ZIMConnectEdge& oEdge) {
  if (!iSupport || !iEdge) ThrowInternalError(kCodeBadArgument);
  const int covered = iSupport->GetCoveredBumper();
  const bool isSwapped = covered == 2;
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  oEdge.curve = iEdge->GetCurve();
  for (int bumper = 1; bumper <= 2; ++bumper) {
    // The covered bumper always goes first: when it is bumper 2, bumper 1 goes to index 1 and
    // bumper 2 to index 0; otherwise they keep their order.
    ZIMConnectEdge::Bumper& out = oEdge.bumpers[isSwapped ? 2 - bumper : bumper - 1];
    int orientation = 1;
    const ZIMFace* face = ZIMCast<ZIMFace>(iSupport->GetBumper(bumper, &orientation));
    if (!face) return false;
    short onEdge = 1;
    out.pcurve = TopologicalBasic::GetGeometryOn(config, iEdge, face, &onEdge);
    // The side of the edge on the face, restated for the edge's curve, then about the surface's oriented normal.
    const short side = iEdge->GetSideOnFace(face);
    if (!IsADirection(side)) ThrowInternalError(kCodeBadArgument);
    short curveSide = static_cast<short>(side * iEdge->GetOrientation());
    short bumperOrientation = static_cast<short>(orientation);
    // A reversed face flips both values, so the product below does not change and only the stored
    // orientation does. Side 1 on an edge of orientation -1 gives -1; with bumper orientation 1
    // and a reversed face these become 1 and -1, and the stored side is still -1.
    if (face->GetOrientation() < 0) {
      curveSide = static_cast<short>(-curveSide);
      bumperOrientation = static_cast<short>(-bumperOrientation);
    }
    out.orientation = bumperOrientation;
    out.side = static_cast<short>(curveSide * bumperOrientation);
  }
  // Any covered bumper sets this flag; which one it was shows only in the order of the two
  // entries.
  oEdge.covered = covered != 0;
  return true;
}

// Widens the limits so that the section's initial contact on the support falls inside them, when
// the surface reaches that far.
void ZIMBlendNuplet::ResizeSurDomainToIncludeInitContact(int iEnd, int iSupport, const ZIMSurLimits& iLimits,
                                                         ZIMSurLimits& ioLimits, double iRatio) {
  ZIM_RETURN_IF_NULL(iSupport >= 1 && iSupport <= GetDimension());
  // Copied first, so that the returns below leave the given limits as the result. A support number
  // out of range returns earlier and leaves ioLimits as it was.
  ioLimits = iLimits;
  ZIMTopRibTool* tool = GetTool();
  ZIMSupContacts contacts;
  if (!tool->GetContacts(kInitContact, iEnd, this, contacts)) return;
  ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell());
  // Contacts are stored from 0, so support 2 needs at least two of them.
  if (!face || static_cast<int>(contacts.size()) < iSupport) return;

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMSurParam param;
  try {
    // A contact without a parameter on the face is no error here; the limits just stay as given.
    contacts[iSupport - 1].GetSurParam(config, face, param);
  } catch (const ZIMError&) {
    return;
  }
  ZIMSurface* surface = face->GetSurface();
  const ZIMSurLimits surfaceLimits = surface->GetLimits();
  // Nothing is to be done when the contact is already inside, and a contact beyond the surface's
  // own limits is not followed.
  if (ioLimits.IsContaining(param) || !surfaceLimits.IsContaining(param)) return;
  // In one direction, limits 0 to 10 with a contact at 12 on a surface from 0 to 20 become 0 to
  // 12.
  ioLimits.AddInside(param);
  // The grown limits are copied because ioLimits is also the output of the next call, which would
  // otherwise read and write the same object.
  const ZIMSurLimits grown = ioLimits;
  ZIMExtandSurLimits(config, grown, surfaceLimits, iRatio, ioLimits);
}
