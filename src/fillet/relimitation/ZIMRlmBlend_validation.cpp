// Whether a skin contact at a free end can be joined by the max relimitation: it must leave its support through a free
// border, and it then gets its place on the face.

#include <string_view>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "math/ZIMMathVector.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/vertex_geometry.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

/// The only contact type that max accepts: on the border of its support.
constexpr int kBorderContactType = 16;

bool Refuse(std::string_view iReason) {
  Trace("ZIMRlmBlend::ValidateContactOnSupport - Echec Mode Max en extremite ", iReason);
  return false;
}

int CountFaces(const ZIMEdge* iEdge, const ZIMBody* iBody) {
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, iBody, faces);
  return faces.Size();
}

/// A free border edge at the link vertex.
struct BorderCandidate {
  ZIMEdge* edge;
  bool boundsOneFace;
};

/// The free edges about the link vertex: those that bound one face of the body, and, when the vertex has no other
/// cell about it, one that bounds none.
std::vector<BorderCandidate> GatherBorderCandidates(ZIMBody* iBody, const ZIMListPtrZIMCell& iAround) {
  std::vector<BorderCandidate> candidates;
  for (ZIMCell* cell : iAround) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) continue;
    const int nbFaces = CountFaces(edge, iBody);
    if (nbFaces >= 2 || (nbFaces == 0 && iAround.Size() != 1)) continue;
    candidates.push_back({edge, nbFaces == 1});
  }
  return candidates;
}

/// Drops the candidates that the track lies on.
void DropTrackHosts(ZIMCell* iTrack, ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                    std::vector<BorderCandidate>& ioCandidates) {
  const ZIMTopData data(iConfig);
  ZIMTopologicalOperator topOperator(iBody->GetFactory(), data, iBody);
  ZIMListPtrZIMCell supports;
  topOperator.GetAllCellSupports(iTrack, supports);
  for (ZIMCell* support : supports)
    if (!support) ThrowRibbonInternalError();
  std::erase_if(ioCandidates, [&](const BorderCandidate& iCandidate) { return supports.Contains(iCandidate.edge); });
}

/// Of several borders that bound one face, the first that does not run against the inside of the fillet at the
/// ribbon's end; the first of all when none is found so.
ZIMEdge* BorderAwayFromInside(ZIMRlmBlend& ioRelimitation, ZIMBody* iBody, ZIMRlmRib* iRib, int iDirection,
                              ZIMVertex* iLinkVertex, const std::vector<ZIMEdge*>& iBorders) {
  const double resolution = iBody->GetFactory()->GetResolution(ZIMResolutionKind::kLength);
  ZIMMathVector inside, second;
  try {
    ioRelimitation.GetGeoDirection(iRib, iDirection, inside, second);
  } catch (const ZIMError&) {
    inside = ZIMMathVector();
  }
  ZIMRlmNuplet* end = RibbonEndNuplet(iRib, iDirection);
  ZIMMathVector skinTangent;
  if (inside.SquareNorm() <= resolution * resolution || !end ||
      !end->EvalTangentOnNuplet(iDirection, SkinIndexOf(iRib), skinTangent))
    return iBorders.front();
  for (ZIMEdge* edge : iBorders) {
    ZIMMathVector tangent;
    if (!EvalOnEdge(edge, iLinkVertex, kCellDirection, nullptr, &tangent)) continue;
    // The way the edge runs into the vertex.
    if (edge->GetStartVertex() == iLinkVertex) tangent = -tangent;
    if (Dot(tangent, inside) > -resolution && tangent.SquareNorm() > resolution * resolution) return edge;
  }
  return iBorders.front();
}

}  // namespace

bool ZIMRlmBlend::ValidateContactOnSupport(ZIMBody* iBody, ZIMRlmRib* iRib, int iDirection, ZIMSupContact& ioContact,
                                           ZIMFace* iFace, ZIMSurParam& oParam, ZIMSurface*& oSurface,
                                           ZIMMacroPoint*& oPoint, ZIMVertex*& oVertex) {
  ZIM_RETURN_IF_NULL(iBody && iFace && _BlendTopOp, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "ZIMRlmBlend::ValidateContactOnSupport");
  ZIMCell* base = ioContact.GetBaseCell();
  if (!base) ThrowInternalError(kCodeImpossibleState);
  ZIMCell* link = ioContact.GetLinkCell();
  ZIM_RETURN_IF_NULL(link, false);

  if (ioContact.GetContactType() != kBorderContactType) return Refuse(" (contact non bord sur support 1)");
  auto* linkEdge = ZIMCast<ZIMEdge>(link);
  auto* linkVertex = ZIMCast<ZIMVertex>(link);
  const bool baseIsFace = base->GetDimension() == kFaceDimension;
  if (linkEdge && base->GetDimension() == kEdgeDimension) return Refuse(" (support=linkcell=edge sur support 1)");
  if (linkEdge && CountFaces(linkEdge, iBody) != 1) return Refuse(" (Nb faces voisines >=2 sur support 1)");
  if (linkVertex) {
    ZIMListPtrZIMCell around;
    TopologicalBasic::GetBnddCells(linkVertex, iBody, around);
    around.RemoveDuplicates();
    if (!baseIsFace) {
      if (around.Size() > 1) return Refuse(" (2 edges autour de l'extremite sur support 1)");
    } else if (!ChooseUpperLinkCell(iBody, iRib, iDirection, ioContact, linkVertex, around, level)) {
      return Refuse(" (pas bord libre sur support 1)");
    }
  }

  ZIMVertex* vertex = ioContact.GetEndVertex();
  ZIMCell* track = ioContact.GetTrackCell();
  ZIM_RETURN_IF_NULL(vertex && track, false);
  if (track->GetDimension() == kVertexDimension && level >= ZIMQRXVersionLevel_Fillet_R18SP1) {
    GetVertexGeometryOnFace(vertex, iFace, oParam, &oSurface);
  } else {
    if (track->GetDimension() != kEdgeDimension) return Refuse(" (trace non edge sur support 1)");
    oSurface = iFace->GetSurface();
    ioContact.GetSurParam(config, iFace, oParam);
  }
  oPoint = dynamic_cast<ZIMMacroPoint*>(vertex->GetGeometry());
  if (!oPoint) return Refuse(" (pas de macro point sur support 1)");
  oVertex = vertex;
  return true;
}

bool ZIMRlmBlend::ChooseUpperLinkCell(ZIMBody* iBody, ZIMRlmRib* iRib, int iDirection, ZIMSupContact& ioContact,
                                      ZIMVertex* iLinkVertex, const ZIMListPtrZIMCell& iAround, short iLevel) {
  std::vector<BorderCandidate> candidates = GatherBorderCandidates(iBody, iAround);
  if (candidates.empty()) return false;
  if (iLevel < ZIMQRXVersionLevel_Fillet_MaxRelimitationOnVertexLink) return true;

  // An edge that carries the track itself is not a border that the skin leaves through.
  if (ZIMCell* track = ioContact.GetTrackCell()) DropTrackHosts(track, iBody, GetSoftwareConfiguration(), candidates);
  if (candidates.empty()) return false;

  if (iLevel < ZIMQRXVersionLevel_Fillet_R18SP3) {
    if (candidates.front().boundsOneFace) ioContact.SetUpperLinkCell(candidates.front().edge);
    return true;
  }
  std::vector<ZIMEdge*> oneFace;
  for (const BorderCandidate& candidate : candidates)
    if (candidate.boundsOneFace) oneFace.push_back(candidate.edge);
  if (oneFace.empty()) return true;
  if (oneFace.size() == 1) {
    ioContact.SetUpperLinkCell(oneFace.front());
    return true;
  }
  ioContact.SetUpperLinkCell(BorderAwayFromInside(*this, iBody, iRib, iDirection, iLinkVertex, oneFace));
  return true;
}
