// Tracks without length, and flat solutions, which touch a face at one vertex only.

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geoops/distance/ZIMProjection.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopBooleanOperator.h"

namespace {

/// The parameter of the nearest foot, or at older levels of the first.
template <class Projection>
auto ChooseFoot(const std::unique_ptr<Projection>& iProjection, const ZIMSoftwareConfiguration* iConfig) {
  // Empty when there is no projection or it found no point. Otherwise each foot is compared with
  // the best so far, and on a tie the earlier one stays. With feet at distances 5, 2 and 2, the
  // second is taken, while below the level tested in the loop the walk stops at the first, at
  // distance 5.
  std::optional<decltype(iProjection->GetParam())> foot;
  if (!iProjection) return foot;
  double distance = 0;
  for (iProjection->BeginningPoint(); iProjection->NextPoint();) {
    if (!foot || iProjection->GetDistance() < distance) {
      foot = iProjection->GetParam();
      distance = iProjection->GetDistance();
    }
    if (!HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, iConfig)) break;
  }
  return foot;
}

/// A new point at the foot of the vertex on an edge or a face; null when there is none.
ZIMPoint* CreateFoot(const ZIMVertex* iVertex, ZIMCell* iCell, ZIMGeoFactory* iFactory,
                     const ZIMSoftwareConfiguration* iConfig) {
  // The point is projected on the geometry that carries the cell, and the new point is built on
  // that same curve or surface at the parameter found. A cell that is neither an edge nor a face
  // gives null, as does a projection without a foot.
  const ZIMMathPoint point = iVertex->GetMathPoint();
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) {
    const auto foot = ChooseFoot(ZIMCreateProjection(iFactory, iConfig, point, edge->GetCurve()), iConfig);
    if (foot) return iFactory->CreatePointOnEdgeCurve(edge->GetCurve(), *foot);
  } else if (const ZIMFace* face = ZIMCast<ZIMFace>(iCell)) {
    const auto foot = ChooseFoot(ZIMCreateProjection(iFactory, iConfig, point, face->GetSurface()), iConfig);
    if (foot) return iFactory->CreatePointOnSurface(face->GetSurface(), *foot);
  }
  return nullptr;
}

/// Where two new sections meet. One of them is null at an end of their list.
struct Joint {
  ZIMTopRibNuplet* before;
  ZIMTopRibNuplet* after;
  int direction;

  // The other methods use the result without a test, so a joint must hold at least one section.
  // The caller checks this before it asks for a vertex or a face.
  ZIMTopRibNuplet* Either() const { return before ? before : after; }
  // The joint lies at the far end of the section before it and at the near end of the one after
  // it. With direction 1, that is end 1 of `before` or, when there is none, end -1 of `after`.
  ZIMVertex* GetVertex(int iSupport) const { return Either()->GetEndVertex(before ? direction : -direction, iSupport); }

  /// The support face, when the ribbon is out of it on both sides.
  ZIMFace* GetMissedFace(int iSupport) const {
    // The cell of one section is the reference, and both sections must be out of that same cell.
    // At an end of the list the single section decides alone. A support that is not a face gives
    // null through the cast.
    ZIMCell* cell = Either()->GetSupp(iSupport)->GetSuppCell();
    for (const ZIMTopRibNuplet* section : {before, after})
      if (section &&
          (section->GetSolTypeOnSupport(iSupport) != kSolOut || section->GetSupp(iSupport)->GetSuppCell() != cell))
        return nullptr;
    return ZIMCast<ZIMFace>(cell);
  }
};

/// Puts first, of two link cells, the one through which the ribbon comes. False when that cannot be told.
bool OrderLinkCells(ZIMListPtrZIMCell& ioLinks, ZIMTopRibNuplet* iPrevious, int iDirection, int iSupport) {
  // An order needs exactly two link cells and a previous section. One, or three or more, is
  // refused here, and the caller then gives up the whole transition.
  if (!iPrevious || ioLinks.Size() != 2) return false;
  const ZIMCell* face = iPrevious->GetSupp(iSupport)->GetSuppCell();
  const bool firstBounds = ioLinks[1]->IsOnBoundaryOf(face);
  const bool secondBounds = ioLinks[2]->IsOnBoundaryOf(face);
  int entry = firstBounds ? 1 : secondBounds ? 2 : 0;
  // When both link cells bound the previous face, the boundary test cannot separate them, so the
  // contact of the previous section at its end in the walking direction decides. If only the
  // second bounds it, entry is 2 and the list is reversed.
  if (firstBounds && secondBounds) entry = ioLinks.Locate(iPrevious->GetSupContact(iDirection, iSupport).GetLinkCell());
  if (entry == 2) ioLinks.Reverse();
  return entry != 0;
}

/// The section without length that stands at the joint; null when its link cells cannot be ordered.
std::unique_ptr<ZIMTopRibNuplet> CreateTransition(ZIMTopRibNuplet* iModel, const Joint& iJoint,
                                                  std::span<ZIMListPtrZIMCell> ioLinks) {
  ZIMTopRibTool* tool = iJoint.Either()->GetTool();
  std::unique_ptr<ZIMTopRibNuplet> transition(tool->CreateNuplet());
  ZIM_RETURN_IF_NULL(transition, nullptr);
  transition->DuplicateContents(iModel);
  transition->SetTransition(true);
  // The geometry comes from a neighbour at the joint and not from iModel, which gives the contents
  // copied just before. If a later support fails, the unique pointer destroys the half-built
  // section on return.
  transition->SetGeoNuplet(iJoint.Either()->GetGeoNuplet());

  for (int support = 1; support <= iModel->GetDimension(); ++support) {
    transition->SetSolType(kSolIn, support);
    transition->SwapTrack(support, iJoint.GetVertex(support));
    ZIMListPtrZIMCell& links = ioLinks[support - 1];
    // A support that collected no link cells still gets its solution type and its track at the
    // joint's vertex, but neither link cells nor border contacts.
    if (links.IsEmpty()) continue;
    if (!OrderLinkCells(links, tool->GetPrevNuplet(), iJoint.direction, support)) return nullptr;
    // After the ordering, the first cell is the one the ribbon comes through, so it goes to the
    // end that faces back, and the second to the end that faces onward. With direction 1, links[1]
    // is set at -1 and links[2] at 1.
    transition->SetLinkCell(-iJoint.direction, links[1], support);
    transition->SetLinkCell(iJoint.direction, links[2], support);
    for (const int end : kBothEnds) transition->SetContactType(end, kContactOnBorder, support);
  }
  return transition;
}

}  // namespace

// Degenerate tracks

bool ZIMTopRibNuplet::CreateDegeneratedGeoTrack(int iSupport, ZIMVertex* iVertex, short& oDimension,
                                                ZIMGeometry*& oGeometry) {
  if (!DegeneratedTrackAllowed(iSupport)) return false;
  ZIM_RETURN_IF_NULL(iVertex, false);
  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();
  ZIMGeoFactory* factory = GetFactory();
  ZIMCell* cell = GetSupp(iSupport)->GetSuppCell();
  try {
    // Foot and macro point stay in scoped holders until the track is set, and are kept only then.
    // A failure or an exception before that returns false with both output arguments unwritten.
    ZIMScopedGeometry<ZIMPoint> foot(CreateFoot(iVertex, cell, factory, GetSoftwareConfiguration()));
    if (!foot) return false;
    ZIMScopedGeometry<ZIMMacroPoint> point(factory->CreateMacroPoint({foot.Get()}));
    if (!point) return false;
    // The present track must be read before SetTrack replaces it. On a face support, the vertex's
    // point on that old curve joins the new macro point. Tracks are indexed from 0 and supports
    // from 1, hence the shift.
    const ZIMCurve* curve = ConvertToCurve(geometry->GetTrack(iSupport - 1));
    if (curve && ZIMCast<ZIMFace>(cell) && iVertex->GetMacroPoint())
      point->AddPoint(iVertex->GetMacroPoint()->GetPointOnCurve(curve));

    geometry->SetTrack(iSupport - 1, point.Get());
    foot.Keep();
    oGeometry = point.Keep();
    oDimension = kVertexDimension;
    return true;
  } catch (const ZIMError&) {
    return false;
  }
}

bool ZIMTopRibNuplet::DegenerateTrackEdgeMustBeFixed(int iSupport, bool iUseSectionEnds) {
  const double resolution = GetFactory()->GetResolution();
  const ZIMEdge* edge = GetTrackEdge(iSupport);
  if (!edge) return false;
  if (iUseSectionEnds ? GetEndVertex(kAtStart, iSupport) == GetEndVertex(kAtEnd, iSupport) : edge->IsClosed())
    return true;

  const auto start =
      edge->GetParamOfPoint(iUseSectionEnds ? GetEndPointOnEdgeCurve(kAtStart, iSupport) : edge->GetPoint(kSideStart));
  const auto end =
      edge->GetParamOfPoint(iUseSectionEnds ? GetEndPointOnEdgeCurve(kAtEnd, iSupport) : edge->GetPoint(kSideEnd));
  ZIM_RETURN_IF_NULL(start && end, false);
  // Both tests are needed, because ends can coincide while the curve between them is long. With a
  // resolution of 0.001, ends 0.0004 apart give true for a length of 0.0005, but false when 30
  // units of curve join them. A shared section vertex or a closed edge has already answered true,
  // whatever the length.
  return edge->EvalPoint(*start).DistanceTo(edge->EvalPoint(*end)) < resolution &&
         std::abs(edge->GetCurve()->GetLength(*start, *end)) < resolution;
}

bool ZIMTopRibNuplet::UpdateMergedCurves() {
  ZIMTopRibGeoNuplet* geometry = GetGeoNuplet();
  for (int support = 1; support <= (IsSingleTrack() ? 1 : GetDimension()); ++support) {
    const ZIMEdge* edge = GetTrackEdge(support);
    ZIMMergedCurve* merged = edge ? ZIMCast<ZIMMergedCurve>(edge->GetCurve()) : nullptr;
    // A merged curve that is itself the track held by the geometry nuplet is left alone; only one
    // that differs from it is updated. A single track is visited once, through support 1.
    if (merged && merged != geometry->GetTrack(support - 1)) merged->Update();
  }
  return true;
}

// Flat solutions

bool ZIMTopRibNuplet::FlattenVertexInFace(ZIMVertex* iVertex, ZIMFace* iFace, ZIMListPtrZIMCell* ioLinkCells,
                                          bool iApply) {
  ZIMListPtrZIMCell links;
  GetAllLinkCellsOnBorder(iVertex, iFace, links);
  // The caller's list receives the link cells even when there are too few to flatten and the
  // result is false. Cells are appended, so a caller that reuses its list must empty it first.
  if (ioLinkCells) ioLinkCells->Append(links);
  if (links.Size() < 2) return false;
  // Without iApply the method only answers whether the vertex has at least two link cells on the
  // face's border, and the body is left as it is.
  if (iApply) {
    ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
    ZIMTopBooleanOperator(GetFactory(), ZIMTopData(config), GetCreationBody()).FlattenVertexInFace(iVertex, iFace);
    if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP5, config)) GetMacroTool()->SetUseFullDuplication(true);
  }
  return true;
}

void ZIMTopRibNuplet::ManageFlatSolutions(ZIMFace* iFace, const ZIMEdgePieces& iPieces, const ZIMPieceSides* iSides) {
  if (!iFace || iPieces.empty()) return;
  ZIM_RETURN_IF_NULL(iSides);
  for (std::size_t piece = 0; piece < iPieces.size(); ++piece) {
    // Sides run parallel to pieces, index by index. Null pieces and those outside the face are
    // passed over; for the rest, both end vertices are tried.
    if (!iPieces[piece] || iSides->at(piece) == kPositionOutside) continue;
    for (const short bound : {kSideStart, kSideEnd})
      if (ZIMVertex* vertex = iPieces[piece]->GetVertex(bound)) FlattenVertexInFace(vertex, iFace, nullptr, true);
  }
}

void ZIMTopRibNuplet::InsertDegeneratesForFlatSolutions(int iDirection, ZIMArrayOfNupletsLists& ioLists) {
  if (!HasLevel(ZIMQRXVersionLevel_Rib_FlatDegenNuplet, GetSoftwareConfiguration())) return;
  // The link cells of each joint, emptied for the next one: one list for each support, held here with no allocation.
  if (GetDimension() > kMaxNbSupports) ThrowInternalError(kCodeBadSupportIndex);
  std::array<ZIMListPtrZIMCell, kMaxNbSupports> room;
  const std::span<ZIMListPtrZIMCell> links(room.data(), static_cast<std::size_t>(GetDimension()));
  for (int list = 1; list <= ioLists.GetNbLists(); ++list) {
    ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetList(list);
    const int size = sections.Size();
    if (size == 0) continue;
    for (int position = 1; position <= size + 1; ++position) {
      const Joint joint{position > 1 ? sections[position - 1] : nullptr,
                        position <= size ? sections[position] : nullptr, iDirection};
      ZIM_RETURN_IF_NULL(joint.Either());
      // FlattenVertexInFace appends to these lists. Cells left from the joint before would change
      // the count that OrderLinkCells requires to be two.
      for (ZIMListPtrZIMCell& cells : links) cells.RemoveAll();
      bool isFlat = false;
      for (int support = 1; support <= GetDimension(); ++support) {
        ZIMFace* face = joint.GetMissedFace(support);
        if (face) isFlat = FlattenVertexInFace(joint.GetVertex(support), face, &links[support - 1], true);
      }
      if (!isFlat) continue;
      // Ownership passes to the list through release. A null transition, whose link cells could
      // not be ordered, inserts nothing.
      if (auto transition = CreateTransition(this, joint, links)) sections.InsertAt(position, transition.release());
    }
  }
}
