#include "fillet/variants/FilCstNuplet.h"

#include <array>
#include <cmath>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "fillet/ends/ZIMPointedBlendUtilities.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/sharpness.h"

namespace {

/// The ends of the edge ribbon, null without one: a vertex inside a chain, or on a closed one, is not one of its ends.
struct ChainEnds {
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  bool isGiven = false;

  bool IsInsideChain(const ZIMVertex* iVertex) const {
    return isGiven && (start == end || (iVertex != start && iVertex != end));
  }
};

/// What the tangency test at a vertex of an edge between the two support faces reads.
struct PointedCheck {
  ZIMBody* body = nullptr;
  ZIMSoftwareConfiguration* config = nullptr;
  short level = 0;
  const ChainEnds& chain;
  double radius = 0.;
};

/// Whether the faces are tangent at the vertex of the edge, at iParam on it: by the edge's local sharpness, and from a
/// level on by the topology, outside the chain, or by a chord below resolution.
bool IsTangentAt(ZIMEdge& iEdge, ZIMVertex* iVertex, const ZIMCrvParam& iParam, const std::array<ZIMFace*, 2>& iFaces,
                 const PointedCheck& iCheck) {
  ZIMTopSharpness local;
  const double turn = iEdge.EvalSharpness(iParam, iFaces[0], iFaces[1], &local);
  if (local.kind == kSmooth) return true;
  if (iCheck.level < ZIMQRXVersionLevel_Fillet_SnappingVertex) return false;
  // The local angle is the cosine of that same turn.
  const double cosine = std::cos(turn);
  // Inside the chain the faces meet along the fillet's own edges, where only the geometry can tell.
  const bool skipsTopology =
      iCheck.level >= ZIMQRXVersionLevel_Fillet_NoGeoPointedSnappingInsideSA && iCheck.chain.IsInsideChain(iVertex);
  if (!skipsTopology &&
      ZIMPointedBlendUtilities::TopoPointedCheck(iCheck.body, iCheck.config, iVertex, &iEdge, iFaces, nullptr))
    return true;
  return ZIMPointedBlendUtilities::IsChordBelowResolution(iCheck.body, iCheck.config, cosine, iCheck.radius,
                                                          !skipsTopology);
}

/// Appends each end of the edge at which the faces are tangent, with its orientation along the first face; an end
/// listed already is not appended again, and has its orientation cleared. Answers the number appended.
int AppendTangentEnds(ZIMEdge& iEdge, const std::array<ZIMFace*, 2>& iFaces, int iFirstOrientation,
                      const PointedCheck& iCheck, ZIMListPtrZIMVertex& ioVertices, ZIMRawCollint& ioOrientations) {
  int nbAppended = 0;
  for (const short edgeSide : {kSideStart, kSideEnd}) {
    ZIMVertex* vertex = iEdge.GetVertex(edgeSide);
    const ZIMPointOnEdgeCurve* onEdge = vertex ? vertex->GetPointOnEdge(&iEdge, edgeSide) : nullptr;
    if (!onEdge) continue;
    const ZIMCrvParam param = onEdge->GetParam();

    if (!IsTangentAt(iEdge, vertex, param, iFaces, iCheck)) continue;

    if (const int known = ioVertices.Locate(vertex)) {
      ioOrientations[known] = 0;
      continue;
    }
    const int inFirstFace = iEdge.GetSideOnFace(iFaces[0]) == kSideLeft ? -1 : 1;
    ioVertices.Append(vertex);
    ioOrientations.Append(edgeSide * iFirstOrientation * inFirstFace);
    ++nbAppended;
  }
  return nbAppended;
}

}  // namespace

FilCstNuplet::FilCstNuplet() : FilNuplet(2) {}

FilCstNuplet::~FilCstNuplet() = default;

// ---- Pointed fillets

bool FilCstNuplet::IsPointedBlendDetectionAfterComputationActivated() { return true; }

bool FilCstNuplet::CheckTwistIfSplitEdgePb() { return true; }

bool FilCstNuplet::AnalyzeIfPointedBlend(int iEnd, ZIMVertex*& oVertex, bool& ioFlag) {
  oVertex = nullptr;
  ZIMListPtrZIMVertex vertices;
  ZIMRawCollint orientations;
  bool severalCommonCells = false;
  ZIMPointedBlendUtilities::GetTopoPointedVertices(this, iEnd, vertices, orientations, ioFlag, severalCommonCells);
  ioFlag = ioFlag && severalCommonCells;
  if (vertices.Size() != 1) return false;
  oVertex = vertices[1];
  return true;
}

void FilCstNuplet::CheckIfPointedBlend(int iEnd) {
  ZIMListPtrZIMVertex vertices;
  ZIMRawCollint orientations;
  bool isPointed = false;
  bool severalCommonCells = false;
  ZIMPointedBlendUtilities::GetTopoPointedVertices(this, iEnd, vertices, orientations, isPointed, severalCommonCells);

  ZIMBlendTool* tool = GetBlendTool();
  // Every track of the section ends at the vertex, which is its link cell on each support.
  const auto contactsAt = [&](ZIMVertex* iVertex) {
    ZIMSupContacts contacts;
    for (int support = 1; support <= GetDimension(); ++support)
      contacts.emplace_back(iVertex, iVertex, nullptr, GetSupp(support)->GetSuppCell(), kContactOnBorder);
    return contacts;
  };
  const auto record = [&](ZIMVertex* iVertex, int iSide) {
    int contact = kInitContact;
    if (iSide == kAtStart)
      tool->SetInitContact(contactsAt(iVertex));
    else
      contact = tool->SetExitContact(contactsAt(iVertex), iSide != 0);
    if (isPointed) {
      tool->PointedBlend_SetDirection(iSide);
      tool->PointedBlend_SetPointed(true);
    }
    tool->SetSingular(contact, true);
  };

  if (vertices.Size() == 1) {
    record(vertices[1], orientations[1] * iEnd);
    return;
  }
  // Of several vertices, only one may start the ribbon, and none once the ribbon has gone past its start.
  bool hasStart = false;
  for (int i = 1; i <= vertices.Size(); ++i) {
    const int side = orientations[i] * iEnd;
    if (side == kAtStart && (tool->GetPrevNuplet() || hasStart)) continue;
    hasStart = hasStart || side == kAtStart;
    record(vertices[i], side);
  }
}

void FilCstNuplet::AreTangents(const std::array<ZIMTopRibSupport*, 2>& iSupports, ZIMBody* iBody, ZIMShell* iShell,
                               ZIMListPtrZIMCell& iCells, ZIMListPtrZIMVertex& ioVertices,
                               ZIMRawCollint& ioOrientations) {
  if (!iSupports[0] || !iSupports[1]) ThrowRibbonInternalError();
  auto* firstFace = ZIMCast<ZIMFace>(iSupports[0]->GetSuppCell());
  auto* secondFace = ZIMCast<ZIMFace>(iSupports[1]->GetSuppCell());
  ZIM_RETURN_IF_NULL(iSupports[0]->GetSuppCell() && iSupports[1]->GetSuppCell());
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "FilCstNuplet::AreTangents");

  ZIMBlendTool* tool = GetBlendTool();
  const ZIMConnectTool* connectTool = tool->GetConnectTool();
  const ZIMConstantFilletTool* law = connectTool ? connectTool->GetAsConstantFilletTool() : nullptr;
  ZIM_RETURN_IF_NULL(law);
  const double radius = law->GetRadius();

  if (iCells.IsEmpty()) {
    const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
    if (macroTool && !tool->GetSA() && macroTool->GetNbExitContact() < 1)
      ZIMPointedBlendUtilities::CreateGeoPointedVertices(iBody, config, iSupports, radius, ioVertices, ioOrientations);
    return;
  }

  ZIM_RETURN_IF_NULL(firstFace && secondFace);
  ChainEnds chain;
  if (const ZIMEdgeRibbon* edgeRibbon = tool->GetSA())
    chain = {edgeRibbon->GetStartVertex(), edgeRibbon->GetEndVertex(), true};
  const int firstOrientation = iSupports[0]->GetOrientation();
  const std::array<ZIMFace*, 2> faces = {firstFace, secondFace};
  const PointedCheck check{iBody, config, level, chain, radius};

  for (ZIMCell* cell : iCells) {
    int orientation = firstOrientation;
    if (iShell) {
      const short side = GetSideFaceVsShell(iShell, firstFace);
      if (side != kSideUnknown) orientation *= side;
    }
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge) continue;
    ZIMTopSharpness global;
    GetGlobalSharpness(config, edge, firstFace, secondFace, global, nullptr, iShell);
    if (orientation * global.convexity == -1) continue;

    const int nbAppended = AppendTangentEnds(*edge, faces, firstOrientation, check, ioVertices, ioOrientations);
    // An edge along which the faces are tangent throughout gives no pointed end.
    if (nbAppended == 2 &&
        GetGlobalSharpness(config, edge, firstFace, secondFace, global, nullptr, iShell) == kSmooth) {
      for (int i = 0; i < 2; ++i) {
        ioVertices.RemovePosition(ioVertices.Size());
        ioOrientations.RemovePosition(ioOrientations.Size());
      }
    }
  }
}
