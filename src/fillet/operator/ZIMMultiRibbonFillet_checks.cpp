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

}  // namespace

// ---- Vertex blends --------------------------------------------------------------------------------------------------

void ZIMMultiRibbonFillet::CheckVertexBlendCoherency(ZIMRibbonsReorder* iReorder) {
  ZIM_RETURN_IF_NULL(!_Inits.IsEmpty() && _Inits.First() && iReorder);
  const ZIMBlendParams* params = _Inits.First()->GetSkinOptions();
  ZIM_RETURN_IF_NULL(params);
  ZIMBody* firstInput = _InputBodies.IsEmpty() ? nullptr : _InputBodies.First();

  // The meeting points of the ribbons, and every edge of the super edges that meet there.
  ZIMListPtrZIMVertex meetingPoints;
  ZIMListPtrZIMEdge ribbonEdges;
  for (const ZIMRibbonsReorder::VertexRecord& record : iReorder->GetVertexRecords()) {
    meetingPoints.AppendIfAbsent(record.vertex);
    for (ZIMExtendedSuperEdge* superEdge : record.superEdges) {
      ZIM_RETURN_IF_NULL(superEdge);
      const ZIMListPtrZIMEdge* edges = superEdge->getListOfEdge();
      ZIM_RETURN_IF_NULL(edges);
      ribbonEdges.AppendMissing(*edges);
    }
  }

  bool incoherent = false;
  ZIMListPtrZIMEdge edgesToShow;
  ZIMListPtrZIMVertex verticesToShow;
  for (int pos = 1; pos <= params->GetBlendVertexNumber(); ++pos) {
    ZIMBlendVertex* blend = params->GetBlendVertex(pos);
    ZIM_RETURN_IF_NULL(blend);
    ZIMListPtrZIMEdge specified;
    ZIMListPtrZIMEdge notFound;
    ZIMVertex* vertex = blend->RetrieveCommonVertex(&specified, &notFound);
    if (!vertex) {
      incoherent = true;
      edgesToShow.Append(notFound);
      continue;
    }
    if (!meetingPoints.Contains(vertex)) {
      incoherent = true;
      verticesToShow.Append(vertex);
    }
    meetingPoints.RemoveValue(vertex);
    for (ZIMEdge* edge : specified)
      if (!ribbonEdges.Contains(edge)) {
        incoherent = true;
        edgesToShow.Append(edge);
      }
    // A sharp edge at the blend's vertex that the blend does not name is left unfilleted by it.
    std::unique_ptr<ZIMVertexIterator> around = CreateRadialIterator(vertex, firstInput, ZIMTopData(_Config));
    ZIM_RETURN_IF_NULL(around);
    ZIM_RETURN_IF_NULL(_Config);
    while (ZIMEdge* edge = around->NextEdge()) {
      ZIMListPtrZIMFace faces;
      TopologicalBasic::GetBnddFaces(edge, firstInput, faces);
      if (faces.Size() != 2) throw VovodadezudOdizuduveInternalError(kCodeBadRadius);
      ZIMTopSharpness sharpness;
      GetGlobalSharpness(_Config, edge, faces[1], faces[2], sharpness);
      if (sharpness.kind == kSharp && !specified.Contains(edge)) {
        incoherent = true;
        edgesToShow.Append(edge);
      }
    }
  }
  // Ribbons that meet where no vertex blend is.
  for (ZIMVertex* vertex : meetingPoints) {
    verticesToShow.Append(vertex);
    for (const ZIMRibbonsReorder::VertexRecord& record : iReorder->GetVertexRecords()) {
      if (record.vertex != vertex) continue;
      for (ZIMExtendedSuperEdge* superEdge : record.superEdges) {
        const ZIMListPtrZIMEdge* edges = superEdge ? superEdge->getListOfEdge() : nullptr;
        if (!edges) continue;
        for (ZIMEdge* edge : *edges)
          if (edge && (edge->GetStartVertex() == vertex || edge->GetEndVertex() == vertex)) edgesToShow.Append(edge);
      }
    }
  }
  if (!incoherent && meetingPoints.IsEmpty()) return;

  const std::string_view key = incoherent ? "TopOpInVertexBlendAllEdgesMustBeFilleted_ERR_6133"
                                          : "TopOpInVertexBlendFilletsCannotCollide_ERR_6134";
  ZIM_RETURN_IF_NULL(_WorkingBody && _WorkingBody->GetFactory());
  ZIMGeoFactory* factory = _WorkingBody->GetFactory();
  edgesToShow.RemoveDuplicates();
  verticesToShow.RemoveDuplicates();
  ZIMListPtrZIMBody location;
  if (!verticesToShow.IsEmpty()) {
    ZIMBody* body = CreateBodyFromVertices(factory, verticesToShow);
    ZIM_RETURN_IF_NULL(body);
    location.Append(body);
  }
  if (!edgesToShow.IsEmpty()) {
    ZIMBody* body = CreateBodyFromEdges(factory, edgesToShow);
    ZIM_RETURN_IF_NULL(body);
    location.Append(body);
  }
  const ZIMTopOpInError error(key);
  error.SetDiagnosisList({MakeDiagnosis(key, location)});
  error.Raise();
}

// ---- Edges left after the packets -----------------------------------------------------------------------------------

bool ZIMMultiRibbonFillet::CheckIfAllEdgeFilletsDone(bool iWarnOnly) {
  constexpr const char* kLabel = "ZIMMultiRibbonFillet::CheckIfAllEdgeFilletsDone";
  const bool corrections2 =
      HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForMultiRibbonCorrections_2, _Config, kLabel);
  if (!_CurrentEdgeReport && !corrections2) return true;
  ZIM_RETURN_IF_NULL(_WorkingBody, false);
  if (corrections2) {
    if (_SkinMode) return true;
    if (_TrueMultiRibbon && !HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon, _Config, kLabel))
      return true;
    if (_ChamferAppended) return true;
    if (!_CurrentEdgeReport && _PacketAlreadyRun) {
      ZIMQRXnull();
      return false;
    }
  }
  if (!_PacketAlreadyRun) throw ZIMTopOpInError("TopOpInMultiRibbonInitialization_ERR_6101");

  const std::unique_ptr<ZIMCellHashTable> cells = _WorkingBody->GetCellHashTable(1);
  bool allDone = true;
  ZIMListPtrZIMBody remaining;
  for (const auto& init : _Inits) {
    ZIMEdgeRibbon* ribbon = init ? init->GetRibbon() : nullptr;
    if (!ribbon || ribbon->GetPropagationMode() == ZIMBody::ZIMPropagationTypePr3::kMinimal) continue;
    if (ribbon->AllEdgesDone(_WorkingBody, _CurrentEdgeReport.get(), cells.get())) continue;
    // The bodies that show the edges are made only for the diagnosis that uses them: none is left unused.
    if (!iWarnOnly) {
      ribbon->CreateBodiesWithEdges(remaining);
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
  if (allDone) return true;
  const ZIMTopOpInError error("TopOpInMultiRibbonInitialization_ERR_6101");
  if (!remaining.IsEmpty())
    error.SetDiagnosisList({MakeDiagnosis("TopOpInMultiRibbonImpossibleSelection_ERR_6140", remaining)});
  error.Raise();
}

// ---- Skins that cross -----------------------------------------------------------------------------------------------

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
      try {
        std::vector<ZIMScar> scars;
        ZIMBody* crossing = topOperator.IntersectShells(shell1, shell2, _WorkingBody, _WorkingBody, scars);
        if (crossing && crossing->GetNbDomains() == 0) {
          factory->Remove(crossing);
        } else if (crossing) {
          ZIMTopCutting::DesactivateCutting(crossing);
          collisions.Append(crossing);
        }
      } catch (const ZIMError&) {
        // Shells that cannot be intersected are not reported as crossing.
      }
      topOperator.CleanDisconnectInfo(shell1);
      topOperator.CleanDisconnectInfo(shell2);
      topOperator.RecalculateTouched(_WorkingBody, shell1);
      topOperator.RecalculateTouched(_WorkingBody, shell2);
    }
  if (!collisions.IsEmpty()) AppendWarning(MakeDiagnosis("TopOpInMultiRibbonImpossibleSelection_ERR_6145", collisions));
}
