/*
 * Works out where two sections meet on a support and how sharp the edge between them is. The first
 * entry point compares the contacts at two chosen ends and falls back on intersecting the cells by
 * which each may leave. The second expects sections in order, the end of the first meeting the
 * start of the second: it describes their shared link cell as a crossing, finds the vertex's
 * parameter on the crossed edge, and evaluates the sharpness there. Crossings through an edge and
 * through a vertex fill the same structure, so the measurement is common to both, but only the
 * former can have its angle rectified.
 */
#include "ribbon/utilities/link_cells.h"

#include <algorithm>
#include <cmath>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMSupContact.h"
#include "math/ZIMMathVector.h"
#include "math/constants.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMVertex.h"

namespace {

/// The cells through which the contact may leave its base face: its link cell, else the cells at its end vertex.
ZIMListPtrZIMCell GetPossibleLinks(ZIMTopRibNuplet& iSection, const ZIMSupContact& iContact) {
  // The list stays empty when the contact has no link cell and either its base is not a face or it
  // has no end vertex; the intersection in the caller is then empty too.
  ZIMListPtrZIMCell links;
  if (ZIMCell* link = iContact.GetLinkCell()) {
    links.Append(link);
  } else if (auto* face = ZIMCast<ZIMFace>(iContact.GetBaseCell()); face && iContact.GetEndVertex()) {
    iSection.GetAllLinkCellsOnBorder(iContact.GetEndVertex(), face, links);
  }
  return links;
}

}  // namespace

ZIMCell* GetBestLinkCell(ZIMTopRibNuplet* iFirst, int iFirstEnd, ZIMTopRibNuplet* iSecond, int iSecondEnd,
                         int iSupport) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, nullptr);
  ZIMSupContact first;
  ZIMSupContact second;
  iFirst->GetSupContact(iFirstEnd, ZIMTopRibPropagation::kNormal, iSupport, &first);
  iSecond->GetSupContact(iSecondEnd, ZIMTopRibPropagation::kNormal, iSupport, &second);
  ZIMCell* firstLink = first.GetLinkCell();
  ZIMCell* secondLink = second.GetLinkCell();
  if (firstLink && firstLink == secondLink) return firstLink;
  // Two different link cells contradict each other, and no search is made for a compromise. Past
  // this line at least one contact lacks a link cell.
  if (firstLink && secondLink) return nullptr;
  if (first.GetBaseCell() == second.GetBaseCell()) return nullptr;

  const ZIMListPtrZIMCell common =
      ZIMListPtrZIMCell::Intersection(GetPossibleLinks(*iFirst, first), GetPossibleLinks(*iSecond, second));
  // If one contact has link edge A and the other may leave by A or B, the answer is A. If both may
  // leave by A or B, two cells remain and the answer is null.
  return common.Size() == 1 ? common.First() : nullptr;
}

namespace {

/// What the two sections cross where they meet.
struct Crossing {
  ZIMEdge* edge = nullptr;
  // Index 0 belongs to the support of the first section and index 1 to that of the second.
  ZIMFace* faces[2] = {nullptr, nullptr};
  // The point of the edge at which the sharpness is evaluated. For an edge crossing it comes from
  // the first section's end and can be null, which the caller of FindCrossing tests.
  ZIMVertex* vertex = nullptr;
  /// Across an edge rather than through a vertex.
  bool isEdgeCrossing = false;
  // Set for an edge crossing only; a vertex crossing leaves it as constructed.
  ZIMMathVector tangent;
};

/// The faces that stand for the support cell: itself, or for an edge support its covered bumper.
ZIMFace* GetFaceOfSupport(ZIMTopRibSupport& iSupport) {
  ZIMCell* cell = iSupport.GetSuppCell();
  if (auto* face = ZIMCast<ZIMFace>(cell)) return face;
  return ZIMCast<ZIMFace>(iSupport.GetBumper(iSupport.GetCoveredBumper()));
}

/// False when the crossing cannot be described; an error.
bool FindCrossing(ZIMTopRibNuplet& iFirst, ZIMTopRibNuplet& iSecond, int iFirstSupport, int iSecondSupport,
                  Crossing& oCrossing) {
  // Both sections must name the same cell, at the end of one and the start of the other, so
  // exchanging the arguments asks about a different pair of ends.
  ZIMCell* link = iFirst.GetContactLinkCell(kAtEnd, iFirstSupport);
  if (!link || link != iSecond.GetContactLinkCell(kAtStart, iSecondSupport)) return false;
  ZIMCell* firstCell = iFirst.GetSupp(iFirstSupport)->GetSuppCell();
  ZIMCell* secondCell = iSecond.GetSupp(iSecondSupport)->GetSuppCell();

  if (auto* edge = ZIMCast<ZIMEdge>(link)) {
    // An edge crossing needs faces as support cells; the substitution of a bumper for an edge
    // support is made only in the vertex case below.
    auto* firstFace = ZIMCast<ZIMFace>(firstCell);
    auto* secondFace = ZIMCast<ZIMFace>(secondCell);
    ZIM_RETURN_IF_NULL(firstFace && secondFace, false);
    oCrossing.edge = edge;
    oCrossing.faces[0] = firstFace;
    oCrossing.faces[1] = secondFace;
    oCrossing.vertex = iFirst.GetEndVertex(kAtEnd, iFirstSupport);
    iFirst.EvalTangentOnNuplet(kAtEnd, iFirstSupport, oCrossing.tangent);
    oCrossing.isEdgeCrossing = true;
    return true;
  }

  auto* vertex = ZIMCast<ZIMVertex>(link);
  if (!vertex) return false;
  ZIM_RETURN_IF_NULL(firstCell && secondCell, false);
  // A face support meeting an edge support is refused, since the faces on the two sides are found
  // in different ways.
  if (firstCell->GetDimension() != secondCell->GetDimension()) return false;
  if (firstCell->GetDimension() == kFaceDimension) {
    oCrossing.faces[0] = ZIMCast<ZIMFace>(firstCell);
    oCrossing.faces[1] = ZIMCast<ZIMFace>(secondCell);
  } else if (firstCell->GetDimension() == kEdgeDimension) {
    oCrossing.faces[0] = GetFaceOfSupport(*iFirst.GetSupp(iFirstSupport));
    oCrossing.faces[1] = GetFaceOfSupport(*iSecond.GetSupp(iSecondSupport));
    if (!oCrossing.faces[0] || !oCrossing.faces[1]) return false;
  } else {
    return false;
  }
  oCrossing.vertex = vertex;

  // The one edge between the two faces that passes through the vertex.
  ZIMListPtrZIMCell shared;
  TopologicalBasic::GetCommonBorderCells(oCrossing.faces[0], oCrossing.faces[1], 1, shared);
  for (ZIMCell* cell : shared) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge || !TopologicalBasic::IsOnBorder(vertex, edge)) continue;
    // A second common edge at the vertex makes the choice ambiguous. Common edges that do not
    // touch the vertex were skipped and do not count.
    if (oCrossing.edge) return false;
    oCrossing.edge = edge;
  }
  return oCrossing.edge != nullptr;
}

/// The angle between the faces, seen across the track rather than across the edge: what the ball feels.
double RectifyAngle(double iAngle, const ZIMMathVector& iTangent, const ZIMMathVector& iAlongEdge) {
  // Folded into 0 to 90 degrees, because the direction in which the edge runs is irrelevant: 120
  // degrees becomes 60.
  double across = iTangent.GetAngleTo(iAlongEdge);
  if (across > ZIMPIBY2) across = ZIMPI - across;
  // Zero when the track is square to the edge, which leaves an acute angle unchanged; it grows as
  // the track turns along the edge, which drives the result towards 0. For a track at 45 degrees
  // and an angle of 30, u is 1, w squared is 1/3, the cosine is the root of 6/7, and the result is
  // about 22.2 degrees.
  const double u = std::tan(ZIMPIBY2 - across);
  const double w = std::tan(iAngle);
  // Rounding could push the root slightly above 1, where acos returns NaN.
  const double cosine = std::clamp(std::sqrt((u * u + 1) / (w * w + u * u + 1)), -1., 1.);
  const double rectified = std::acos(cosine);
  ZIMQRXOutput::GetOut() << "RECTIFIED SHARPNESS ANGLE : " << iAngle * 180 / ZIMPI << " degree becomes "
                         << rectified * 180 / ZIMPI << " degree"
                         << "\n";
  return rectified;
}

}  // namespace

bool ComputeSharpnessBetweenNupletWithCommonLinkCell(ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                                     int iFirstSupport, int iSecondSupport, ZIMTopSharpness& oSharpness,
                                                     double iTolerance, double* oAngle) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, false);
  Crossing crossing;
  if (!FindCrossing(*iFirst, *iSecond, iFirstSupport, iSecondSupport, crossing)) return false;
  ZIM_RETURN_IF_NULL(crossing.vertex && crossing.edge && crossing.faces[0] && crossing.faces[1], false);

  ZIMCrvParam param;
  try {
    TopologicalBasic::GetGeometryOn(crossing.vertex, crossing.edge, param);
  } catch (const ZIMError&) {
    return false;
  }

  auto* shell = ZIMCast<ZIMShell>(iFirst->GetSupportDomain(iFirstSupport));
  if (!shell || !iFirst->GetTool()->GetMacroTool()) return false;
  double angle = crossing.edge->EvalSharpness(param, crossing.faces[0], crossing.faces[1], &oSharpness, nullptr, shell,
                                              iTolerance);

  // The rectification happens only when the caller asks for the angle, and only below 45 degrees.
  // The tangent is squared in the formula, so an obtuse angle would come back as an acute one.
  if (oAngle) {
    if (crossing.isEdgeCrossing && angle < ZIMPIBY4 &&
        HasLevel(ZIMQRXVersionLevel_Filllet_IgnoreSharpEdgeEnhancedSwitch, iFirst->GetSoftwareConfiguration(),
                 "Filllet_IgnoreSharpEdgeEnhancedSwitch"))
      angle = RectifyAngle(angle, crossing.tangent, crossing.edge->EvalDerivative(param));
    *oAngle = angle;
  }
  // This comes after the rectification, so a rectified angle is the one compared with the
  // tolerance. Only the kind changes; the angle already handed out stays as it is.
  if (oSharpness.kind == kSharp && std::abs(angle) <= iTolerance) oSharpness.kind = kSmooth;
  return true;
}
