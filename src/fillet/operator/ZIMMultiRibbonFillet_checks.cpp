// The checks of the fillet operator: vertex blends against the meeting points of ribbons, edges left unfilleted
// after the packets, and skins that cross.

#include <memory>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMExtendedSuperEdge.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "fillet/operator/ZIMRibbonsReorder.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/sharpness.h"
#include "topology/small_bodies.h"

namespace {

/// A diagnosis with that key, located on the bodies.
ZIMQRXDiagnosis MakeDiagnosis(std::string_view iKey, const ZIMListPtrZIMBody& iBodies) {
  ZIMQRXDiagnosis diagnosis(iKey);
  diagnosis.SetLocation(iBodies, {});
  return diagnosis;
}

/// What the check of the vertex blends against the meeting points of the ribbons finds: the meeting points that no
/// blend has taken yet, every edge of the ribbons that meet there, and the cells that show what is wrong.
struct VertexBlendCheck {
  ZIMListPtrZIMVertex meetingPoints;
  ZIMListPtrZIMEdge ribbonEdges;
  /// A blend names a vertex, or an edge, that no ribbon meets at, or leaves a sharp edge out.
  bool isIncoherent = false;
  ZIMListPtrZIMEdge edgesToShow;
  ZIMListPtrZIMVertex verticesToShow;
};

/// The meeting points of the ribbons, and every edge of the super edges that meet there. False, after a report, at a
/// null super edge or edge list.
bool CollectMeetingPoints(const ZIMRibbonsReorder& iReorder, VertexBlendCheck& ioCheck) {
  for (const ZIMRibbonsReorder::VertexRecord& record : iReorder.GetVertexRecords()) {
    ioCheck.meetingPoints.AppendIfAbsent(record.vertex);
    for (ZIMExtendedSuperEdge* superEdge : record.superEdges) {
      ZIM_RETURN_IF_NULL(superEdge, false);
      const ZIMListPtrZIMEdge* edges = superEdge->getListOfEdge();
      ZIM_RETURN_IF_NULL(edges, false);
      ioCheck.ribbonEdges.AppendMissing(*edges);
    }
  }
  return true;
}

/// Checks one vertex blend: its vertex must be a meeting point, which it takes, the edges that it names must be the
/// ribbons', and every sharp edge at its vertex must be named. False, after a report, when the radial iterator cannot
/// be made or the configuration is null.
bool CheckBlendVertex(ZIMBlendVertex& iBlend, ZIMBody* iInput, ZIMSoftwareConfiguration* iConfig,
                      VertexBlendCheck& ioCheck) {
  ZIMListPtrZIMEdge specified;
  ZIMListPtrZIMEdge notFound;
  ZIMVertex* vertex = iBlend.RetrieveCommonVertex(&specified, &notFound);
  if (!vertex) {
    ioCheck.isIncoherent = true;
    ioCheck.edgesToShow.Append(notFound);
    return true;
  }
  if (!ioCheck.meetingPoints.Contains(vertex)) {
    ioCheck.isIncoherent = true;
    ioCheck.verticesToShow.Append(vertex);
  }
  ioCheck.meetingPoints.RemoveValue(vertex);
  for (ZIMEdge* edge : specified)
    if (!ioCheck.ribbonEdges.Contains(edge)) {
      ioCheck.isIncoherent = true;
      ioCheck.edgesToShow.Append(edge);
    }
  // A sharp edge at the blend's vertex that the blend does not name is left unfilleted by it.
  std::unique_ptr<ZIMVertexIterator> around = CreateRadialIterator(vertex, iInput, ZIMTopData(iConfig));
  ZIM_RETURN_IF_NULL(around, false);
  ZIM_RETURN_IF_NULL(iConfig, false);
  while (ZIMEdge* edge = around->NextEdge()) {
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(edge, iInput, faces);
    if (faces.Size() != 2) ThrowInternalError(kCodeBadRadius);
    ZIMTopSharpness sharpness;
    GetGlobalSharpness(iConfig, edge, faces[1], faces[2], sharpness);
    if (sharpness.kind == kSharp && !specified.Contains(edge)) {
      ioCheck.isIncoherent = true;
      ioCheck.edgesToShow.Append(edge);
    }
  }
  return true;
}

/// Appends to ioEdges the edges of the super edge, if any, that end at the vertex.
void AppendEdgesEndingAt(const ZIMExtendedSuperEdge* iSuperEdge, const ZIMVertex* iVertex, ZIMListPtrZIMEdge& ioEdges) {
  const ZIMListPtrZIMEdge* edges = iSuperEdge ? iSuperEdge->getListOfEdge() : nullptr;
  if (!edges) return;
  for (ZIMEdge* edge : *edges)
    if (edge && edge->HasVertex(iVertex)) ioEdges.Append(edge);
}

/// Shows the meeting points that no vertex blend took, with the ribbons' edges that end there.
void ShowMeetingsWithoutBlend(const ZIMRibbonsReorder& iReorder, VertexBlendCheck& ioCheck) {
  for (ZIMVertex* vertex : ioCheck.meetingPoints) {
    ioCheck.verticesToShow.Append(vertex);
    for (const ZIMRibbonsReorder::VertexRecord& record : iReorder.GetVertexRecords()) {
      if (record.vertex != vertex) continue;
      for (ZIMExtendedSuperEdge* superEdge : record.superEdges)
        AppendEdgesEndingAt(superEdge, vertex, ioCheck.edgesToShow);
    }
  }
}

/// Raises the error of the check, located on bodies made of the cells that it shows; returns, after a report, when
/// one of those bodies cannot be made.
void RaiseVertexBlendError(ZIMGeoFactory* iFactory, VertexBlendCheck& ioCheck) {
  const std::string_view key = ioCheck.isIncoherent ? "TopOpInVertexBlendAllEdgesMustBeFilleted_ERR_6133"
                                                    : "TopOpInVertexBlendFilletsCannotCollide_ERR_6134";
  ioCheck.edgesToShow.RemoveDuplicates();
  ioCheck.verticesToShow.RemoveDuplicates();
  ZIMListPtrZIMBody location;
  if (!ioCheck.verticesToShow.IsEmpty()) {
    ZIMBody* body = CreateBodyFromVertices(iFactory, ioCheck.verticesToShow);
    ZIM_RETURN_IF_NULL(body);
    location.Append(body);
  }
  if (!ioCheck.edgesToShow.IsEmpty()) {
    ZIMBody* body = CreateBodyFromEdges(iFactory, ioCheck.edgesToShow);
    ZIM_RETURN_IF_NULL(body);
    location.Append(body);
  }
  const ZIMTopOpInError error(key);
  error.SetDiagnosisList({MakeDiagnosis(key, location)});
  error.Raise();
}

}  // namespace

// ---- Vertex blends --------------------------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::CheckVertexBlendCoherency(ZIMRibbonsReorder* iReorder) {
  ZIM_RETURN_IF_NULL(!_Inits.IsEmpty() && _Inits.First() && iReorder);
  const ZIMBlendParams* params = _Inits.First()->GetSkinOptions();
  ZIM_RETURN_IF_NULL(params);
  ZIMBody* firstInput = _InputBodies.IsEmpty() ? nullptr : _InputBodies.First();

  VertexBlendCheck check;
  if (!CollectMeetingPoints(*iReorder, check)) return;
  for (int pos = 1; pos <= params->GetBlendVertexNumber(); ++pos) {
    ZIMBlendVertex* blend = params->GetBlendVertex(pos);
    ZIM_RETURN_IF_NULL(blend);
    if (!CheckBlendVertex(*blend, firstInput, _Config, check)) return;
  }
  // Ribbons that meet where no vertex blend is.
  ShowMeetingsWithoutBlend(*iReorder, check);
  if (!check.isIncoherent && check.meetingPoints.IsEmpty()) return;

  ZIM_RETURN_IF_NULL(_WorkingBody && _WorkingBody->GetFactory());
  RaiseVertexBlendError(_WorkingBody->GetFactory(), check);
}

// ---- Edges left after the packets -----------------------------------------------------------------------------------

namespace {

constexpr const char* kEdgeCheckLabel = "ZIMMultiRibbonFillet::CheckIfAllEdgeFilletsDone";

/// The edge ribbon of the initialisation, when the last check asks about its edges: not for a ribbon of minimal
/// propagation.
ZIMEdgeRibbon* GetCheckedRibbon(const std::unique_ptr<ZIMRibInit>& iInit) {
  ZIMEdgeRibbon* ribbon = iInit ? iInit->GetRibbon() : nullptr;
  return ribbon && ribbon->GetPropagationMode() != ZIMBody::ZIMPropagationTypePr3::kMinimal ? ribbon : nullptr;
}

}  // namespace

bool ZIMMultiRibbonFillet::CheckIfAllEdgeFilletsDone(bool iWarnOnly) {
  if (const std::optional<bool> answer = AnswerWithoutEdgeCheck()) return *answer;
  if (!_PacketAlreadyRun) throw ZIMTopOpInError("TopOpInMultiRibbonInitialization_ERR_6101");

  const std::unique_ptr<ZIMCellHashTable> cells = _WorkingBody->GetCellHashTable(kEdgeDimension);
  AskEdgeReportAhead();
  ZIMListPtrZIMBody remaining;
  if (ShowEdgesLeft(iWarnOnly, cells.get(), remaining)) return true;
  const ZIMTopOpInError error("TopOpInMultiRibbonInitialization_ERR_6101");
  if (!remaining.IsEmpty())
    error.SetDiagnosisList({MakeDiagnosis("TopOpInMultiRibbonImpossibleSelection_ERR_6140", remaining)});
  error.Raise();
}

std::optional<bool> ZIMMultiRibbonFillet::AnswerWithoutEdgeCheck() const {
  const bool corrections2 =
      HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections_2, _Config, kEdgeCheckLabel);
  if (!_CurrentEdgeReport && !corrections2) return true;
  ZIM_RETURN_IF_NULL(_WorkingBody, false);
  if (!corrections2) return std::nullopt;
  if (_SkinMode) return true;
  if (_TrueMultiRibbon &&
      !HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon, _Config, kEdgeCheckLabel))
    return true;
  if (_ChamferAppended) return true;
  if (!_CurrentEdgeReport && _PacketAlreadyRun) {
    ZIMQRXnull();
    return false;
  }
  return std::nullopt;
}

void ZIMMultiRibbonFillet::AskEdgeReportAhead() const {
  if (!_CurrentEdgeReport) return;
  // The ribbons ask the edge journal in turn about their initial edges.
  ZIMInlineVector<ZIMGeometry*, 4> asked;
  for (const auto& init : _Inits)
    if (const ZIMEdgeRibbon* ribbon = GetCheckedRibbon(init)) ribbon->AppendDoneQuestions(asked);
  _CurrentEdgeReport->FindLastsAhead({asked.data(), asked.size()});
}

bool ZIMMultiRibbonFillet::ShowEdgesLeft(bool iWarnOnly, const ZIMCellHashTable* iCells,
                                         ZIMListPtrZIMBody& oRemaining) {
  bool allDone = true;
  for (const auto& init : _Inits) {
    ZIMEdgeRibbon* ribbon = GetCheckedRibbon(init);
    if (!ribbon || ribbon->AllEdgesDone(_WorkingBody, _CurrentEdgeReport.get(), iCells)) continue;
    // The bodies that show the edges are made only for the diagnosis that uses them: none is left unused.
    if (!iWarnOnly) {
      ribbon->CreateBodiesWithEdges(oRemaining);
      allDone = false;
    } else if (GetWarningMode() == kCollectWarnings) {
      ZIMListPtrZIMBody shown;
      ribbon->CreateBodiesWithEdges(shown);
      if (!shown.IsEmpty())
        AppendWarning(MakeDiagnosis(_Inits.Size() < 2 ? "TopOpInFilletRemainingSharpEdges_ERR_8060"
                                                      : "TopOpInMultiRibbonImpossibleSelection_ERR_6140",
                                    shown));
    }
  }
  return allDone;
}

// ---- Skins that cross -----------------------------------------------------------------------------------------------

namespace {

/// Intersects two shells of the body and appends to ioCollisions the body of their crossing, with its cuttings
/// deactivated, when there is one; then clears what the intersection left on both shells.
void AppendCrossing(ZIMTopologicalOperator& ioOperator, ZIMBody* iBody, ZIMShell* iShell1, ZIMShell* iShell2,
                    ZIMListPtrZIMBody& ioCollisions) {
  try {
    std::vector<ZIMScar> scars;
    ZIMBody* crossing = ioOperator.IntersectShells(iShell1, iShell2, iBody, iBody, scars);
    if (crossing && crossing->GetNbDomains() == 0) {
      iBody->GetFactory()->Remove(crossing);
    } else if (crossing) {
      ZIMTopCutting::DesactivateCutting(crossing);
      ioCollisions.Append(crossing);
    }
  } catch (const ZIMError&) {
    // Shells that cannot be intersected are not reported as crossing.
  }
  ioOperator.CleanDisconnectInfo(iShell1);
  ioOperator.CleanDisconnectInfo(iShell2);
  ioOperator.RecalculateTouched(iBody, iShell1);
  ioOperator.RecalculateTouched(iBody, iShell2);
}

}  // namespace

void ZIMMultiRibbonFillet::CheckIfCollision() {
  if (GetWarningMode() != kCollectWarnings) return;
  ZIM_RETURN_IF_NULL(_WorkingBody);
  ZIMGeoFactory* factory = _WorkingBody->GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  ZIMListPtrZIMShell shells;
  if (_WorkingBody->GetNbDomains() > 1) shells = _WorkingBody->GetShells();

  ZIMTopologicalOperator topOperator(factory, ZIMTopData(_Config), _WorkingBody);
  topOperator.SetFreezeResultBody(false);
  ZIMListPtrZIMBody collisions;
  for (int first = 1; first <= shells.Size(); ++first)
    for (int second = first + 1; second <= shells.Size(); ++second) {
      ZIMShell* shell1 = shells[first];
      ZIMShell* shell2 = shells[second];
      if (!shell1 || !shell2 || shell1 == shell2) continue;
      AppendCrossing(topOperator, _WorkingBody, shell1, shell2, collisions);
    }
  if (!collisions.IsEmpty()) AppendWarning(MakeDiagnosis("TopOpInMultiRibbonImpossibleSelection_ERR_6145", collisions));
}
