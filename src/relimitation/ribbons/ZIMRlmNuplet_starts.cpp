// Grading the starts and exits of a relimitation section's tool, and moving a start onto the other surface along a
// border edge when the two surfaces do not meet at it.

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMReportCrvSur.h"
#include "geoops/extrapolation/surface_limits.h"
#include "geoops/intersection/surface_contact.h"
#include "math/ZIMMathVector.h"
#include "math/constants.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ZIMXParam.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

constexpr const char* kLevelLabel = "ZIMRlmNuplet::ComputeInitAndExitData";
/// How far the other face's limits are extended, within its surface, for a start moved along an edge.
constexpr double kReportLimitRatio = 0.2;

/// Whether the two surfaces, which meet at the start, are tangent there.
bool AreTangentAt(const ZIMSurface& iFirst, const ZIMSurParam& iFirstParam, const ZIMSurface& iSecond,
                  const ZIMSurParam& iSecondParam) {
  const std::optional<ZIMMathDirection> first = iFirst.EvalNormal(iFirstParam);
  const std::optional<ZIMMathDirection> second = iSecond.EvalNormal(iSecondParam);
  if (!first || !second) return false;
  return Cross(*first, *second).Norm() <= std::sin(ZIMHalfDegree);
}

/// Places each contact of the start on the face of its support, in ioParams, and gives the faces' surfaces. Whether
/// both supports are faces with a contact; none when a face has no surface, which it reported.
std::optional<bool> PlaceOnSupportFaces(const ZIMTopRibNuplet& iSection, ZIMSoftwareConfiguration* iConfig,
                                        const ZIMSupContacts& iContacts, ZIMXParam* ioParams,
                                        std::array<ZIMSurface*, 2>& oSurfaces) {
  bool isGood = true;
  for (int support = 1; support <= 2; ++support) {
    auto* face = ZIMCast<ZIMFace>(iSection.GetSupp(support)->GetSuppCell());
    const ZIMSupContact& onSupport = iContacts[support - 1];
    if (!face || !onSupport.GetEndVertex()) {
      isGood = false;
      continue;
    }
    onSupport.GetSurParam(iConfig, face, ioParams[support - 1].AsSurParam());
    oSurfaces[support - 1] = face->GetSurface();
    ZIM_RETURN_IF_NULL(oSurfaces[support - 1], std::nullopt);
  }
  return isGood;
}

}  // namespace

bool ZIMRlmNuplet::ComputeInitAndExitData(int iDirection) {
  ZIMTopRibTool* tool = GetTool();
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const int nbExits = tool->GetNbExitContact();
  ZIMSupContacts contacts(static_cast<std::size_t>(GetDimension()));
  // The ends of the contacts, which the intersection's starting points ask again if nothing changes meanwhile.
  ContactEnds ends = BeginContactEnds(iDirection);

  for (int contact = kInitContact; contact <= nbExits; ++contact) {
    const bool isTopological = tool->GetContacts(contact, iDirection, this, contacts, nullptr);
    ends.ends.push_back(isTopological ? contacts[0].GetEndVertex() : nullptr);
    tool->SetTopQuality(contact, isTopological);
    if (!isTopological) continue;

    // Both ends of the start must lie on faces, where the contacts are placed.
    ZIMXParam* params = tool->GetContactXParam(contact);
    std::array<ZIMSurface*, 2> surfaces = {nullptr, nullptr};
    const std::optional<bool> isPlaced = PlaceOnSupportFaces(*this, config, contacts, params, surfaces);
    if (!isPlaced) return false;
    bool isGood = *isPlaced;
    if (!isGood || ReadGeoNuplet()) {
      tool->SetMathQuality(contact, isGood);
      continue;
    }

    if (ZIMIntersectionIsNull(surfaces[0], surfaces[1], params[0].GetSurParam(), params[1].GetSurParam())) {
      if (AreTangentAt(*surfaces[0], params[0].GetSurParam(), *surfaces[1], params[1].GetSurParam()))
        tool->SetSingular(contact, true);
      tool->SetMathQuality(contact, true);
      continue;
    }

    // The start lies on one surface only: it is moved along the border edge through which a contact leaves.
    isGood = MoveStartAlongBorder(contacts, params);

    if (isGood && HasLevel(ZIMQRXVersionLevel_Rib_Relim_GestionInitExit, config, kLevelLabel) &&
        !ZIMIntersectionIsNull(surfaces[0], surfaces[1], params[0].GetSurParam(), params[1].GetSurParam())) {
      isGood = false;
      if (GetTraceOption()) Trace("YKE_EchecReconvECSurf");
    }
    tool->SetMathQuality(contact, isGood);
  }
  KeepContactEnds(std::move(ends));
  return true;
}

bool ZIMRlmNuplet::MoveStartAlongBorder(ZIMSupContacts& ioContacts, ZIMXParam* ioParams) {
  ZIMRlmNuplet* unused = nullptr;
  const bool isOnBorder1 = ioContacts[0].IsOnBorder();
  const bool isOnBorder2 = ioContacts[1].IsOnBorder();
  if (isOnBorder1 && isOnBorder2) {
    const bool firstLeavesByItsVertex = ioContacts[0].GetLinkCell() == ioContacts[0].GetEndVertex();
    const int first = firstLeavesByItsVertex ? 1 : 2;
    return ReportOnNextByEdge(first, ioContacts, ioParams, unused) ||
           ReportOnNextByEdge(3 - first, ioContacts, ioParams, unused);
  }
  if (isOnBorder1) return ReportOnNextByEdge(1, ioContacts, ioParams, unused);
  if (isOnBorder2) return ReportOnNextByEdge(2, ioContacts, ioParams, unused);
  return true;
}

namespace {

/// The edges along which the start may be carried: the link edge, or those of the link vertex on both faces, the
/// track of the contact last; false when a contact through a vertex has no track edge.
bool GetCarryingEdges(const ZIMSupContact& iContact, ZIMEdge* iLinkEdge, ZIMVertex* iVertex, ZIMFace* iSupportFace,
                      ZIMFace* iBaseFace, ZIMListPtrZIMEdge& oEdges) {
  if (iLinkEdge) {
    oEdges.Append(iLinkEdge);
    return true;
  }
  ZIMTopTools::GetBnddEdgesOnFace(iVertex, iSupportFace, oEdges);
  const int nbOnSupport = oEdges.Size();
  ZIMTopTools::GetBnddEdgesOnFace(iVertex, iBaseFace, oEdges);
  if (nbOnSupport > 0 && oEdges.Size() > nbOnSupport) oEdges.RemoveDuplicates();
  auto* track = ZIMCast<ZIMEdge>(iContact.GetTrackCell());
  if (!track) return false;
  const int position = oEdges.Locate(track);
  if (position > 0 && position < oEdges.Size()) oEdges.Swap(position, oEdges.Size());
  return true;
}

/// What may separate the other contact from the other face where it leaves its own face, when it leaves it through
/// another cell than the edge.
double GapOfOtherContact(ZIMSoftwareConfiguration* iConfig, const ZIMSupContact& iOtherContact, ZIMEdge* iEdge,
                         ZIMFace* iOtherFace) {
  ZIMCell* otherLink = iOtherContact.GetLinkCell();
  if (!iOtherContact.IsOnBorder() || !otherLink || otherLink == iEdge || otherLink == iOtherContact.GetEndVertex())
    return 0;
  double beyond = 0, ofCell = 0;
  ComputeGap(iConfig, iOtherContact.GetEndVertex(), otherLink, iOtherContact.GetBaseCell(),
             iOtherContact.GetEndVertex(), otherLink, iOtherFace, beyond, ofCell);
  return beyond + ofCell;
}

/// The report of a start onto the other support's surface across the edges that may carry it from the contact's base
/// face onto the section's support face.
struct EdgeReport {
  enum class Outcome { kNotAcross, kReported, kFailed };

  ZIMRlmNuplet& section;
  ZIMSoftwareConfiguration* config;
  const ZIMSupContact& contact;
  const ZIMSupContact& otherContact;
  ZIMVertex* vertex;
  ZIMFace* baseFace;
  ZIMFace* supportFace;
  ZIMFace* otherFace;
  ZIMSurface* otherSurface;
  const ZIMSurLimits& limits;

  /// Reports the start across the edge, within the limits on the other surface: reported, with the parameters on the
  /// other surface and on the support face set; not across, for an edge without p-curves on both faces or without an
  /// isolated solution; failed, reported, when the edge lacks its geometry or no report can be made.
  Outcome Try(ZIMEdge* iEdge, ZIMXParam& ioOnSupport, ZIMXParam& ioOnOther) const {
    ZIMPCurve* onBase = TopologicalBasic::GetGeometryOn(config, iEdge, baseFace);
    ZIMPCurve* onSupport = TopologicalBasic::GetGeometryOn(config, iEdge, supportFace);
    if (!onBase || !onSupport) return Outcome::kNotAcross;
    ZIMPointOnEdgeCurve* crossing = TopologicalBasic::GetGeometryOn(vertex, iEdge);
    short orientation = 1;
    ZIMEdgeCurve* curve = iEdge->GetCurve(&orientation);
    ZIMPointOnEdgeCurve* start = iEdge->GetPoint(kSideStart);
    ZIMPointOnEdgeCurve* end = iEdge->GetPoint(kSideEnd);
    ZIM_RETURN_IF_NULL(crossing && curve && start && end, Outcome::kFailed);
    if (orientation < 0) std::swap(start, end);

    const double gap = GapOfOtherContact(config, otherContact, iEdge, otherFace);

    ZIMSurParam& onOther = ioOnOther.AsSurParam();
    const std::unique_ptr<ZIMReportCrvSur> report = ZIMCreateReportCrvSur(
        section.GetFactory(), config, curve, start, end, onBase, onSupport, otherSurface, crossing, onOther, gap);
    ZIM_RETURN_IF_NULL(report, Outcome::kFailed);
    if (vertex != contact.GetEndVertex()) report->SetNoAddSpecOnPOEC();
    report->SetLimits(limits);
    report->Run();
    if (!report->IsIsolatedSolution()) return Outcome::kNotAcross;
    onOther = report->GetSurParam();
    TopologicalBasic::GetGeometryOn(config, supportFace, iEdge, vertex, ioOnSupport.AsSurParam());
    return Outcome::kReported;
  }
};

}  // namespace

bool ZIMRlmNuplet::ReportOnNextByEdge(int iSupport, ZIMSupContacts& ioContacts, ZIMXParam* ioParams,
                                      ZIMRlmNuplet*& oSection) {
  oSection = nullptr;
  ZIM_RETURN_IF_NULL(ioParams && ioContacts.size() >= 2, false);
  const ZIMSupContact& contact = ioContacts[iSupport - 1];
  ZIMCell* link = contact.GetLinkCell();
  ZIM_RETURN_IF_NULL(link, false);
  ZIMEdge* linkEdge = ZIMCast<ZIMEdge>(link);
  ZIMVertex* vertex = linkEdge ? contact.GetEndVertex() : ZIMCast<ZIMVertex>(link);
  if (!linkEdge && !vertex) ThrowInternalError(kCodeBadDirection);

  ZIMCell* base = contact.GetBaseCell();
  ZIM_RETURN_IF_NULL(base, false);
  auto* baseFace = ZIMCast<ZIMFace>(base);
  auto* supportFace = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell());
  if (!baseFace || !supportFace) ThrowInternalError(kCodeBadDirection);
  if (baseFace == supportFace || baseFace == GetSupp(iSupport)->GetOldSuppCell()) return false;

  // The edges along which the start may be carried: the link edge, or those of the link vertex on both faces, the
  // track of the contact last.
  ZIMListPtrZIMEdge edges;
  if (!GetCarryingEdges(contact, linkEdge, vertex, supportFace, baseFace, edges)) return false;

  const int other = 3 - iSupport;
  auto* otherFace = ZIMCast<ZIMFace>(GetSupp(other)->GetSuppCell());
  if (!otherFace) ThrowInternalError(kCodeBadDirection);
  ZIMSurface* otherSurface = otherFace->GetSurface();
  ZIM_RETURN_IF_NULL(otherSurface, false);
  const ZIMSurLimits* faceLimits = otherFace->GetLimits();
  if (!faceLimits) return false;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMSurLimits limits;
  if (!ZIMExtandSurLimits(config, *faceLimits, otherSurface->GetLimits(), kReportLimitRatio, limits)) return false;

  const EdgeReport report{.section = *this,
                          .config = config,
                          .contact = contact,
                          .otherContact = ioContacts[other - 1],
                          .vertex = vertex,
                          .baseFace = baseFace,
                          .supportFace = supportFace,
                          .otherFace = otherFace,
                          .otherSurface = otherSurface,
                          .limits = limits};
  for (ZIMEdge* edge : edges) {
    const EdgeReport::Outcome outcome = report.Try(edge, ioParams[iSupport - 1], ioParams[other - 1]);
    if (outcome == EdgeReport::Outcome::kFailed) return false;
    if (outcome == EdgeReport::Outcome::kReported) return true;
  }
  return false;
}
