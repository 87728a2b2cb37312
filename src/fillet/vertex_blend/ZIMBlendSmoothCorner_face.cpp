// The face of a vertex-blend corner: the chain of its boundary tracks, the fill through the application's function, the
// judgement of what it made, the emergency faces when it cannot be filled, and the bodies that show the boundary.

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothCorner.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "fillet/vertex_blend/ZIMBlendSmoothLink.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopFillingInput.h"
#include "topops/ZIMTopFillingReport.h"
#include "topops/ZIMTopFillingTool.h"

namespace {

constexpr std::string_view kSurfaceCreationError = "TopOpInVertexBlendSurfaceCreation_ERR_6131";
constexpr std::string_view kTrackCreationError = "TopOpInVertexBlendTrackCreation_ERR_6130";

/// The largest deviations a corner face may have from its boundary: a length, and an angle in degrees.
constexpr double kMaxG0Deviation = 0.1;
constexpr double kMaxG1DeviationDegrees = 2.0;

/// The boundary tracks of a corner, chained head to tail, with the faces they lie on.
struct TrackChain {
  ZIMListPtrZIMEdge edges;
  ZIMRawCollint orientations;
  ZIMListPtrZIMFace faces;
};

/// Orders the track edges into one chain from the first, run forwards: each next edge starts (or, run backwards, ends)
/// at the free vertex of the chain's last edge. False, reported, when the chain breaks or a piece is missing.
bool ChainTracks(const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iFaces, TrackChain& oChain) {
  // A boundary without tracks has no first edge to start from.
  ZIM_RETURN_IF_NULL(!iEdges.IsEmpty(), false);
  std::vector<bool> used(iEdges.Size(), false);
  ZIM_RETURN_IF_NULL(iEdges[1] && iFaces[1], false);
  oChain.edges.Append(iEdges[1]);
  oChain.orientations.Append(1);
  oChain.faces.Append(iFaces[1]);
  used[0] = true;
  for (int count = 1; count < iEdges.Size(); ++count) {
    const ZIMEdge* last = oChain.edges.Last();
    const ZIMVertex* free = oChain.orientations.Last() == 1 ? last->GetEndVertex() : last->GetStartVertex();
    int found = 0;
    int orientation = 0;
    for (int index = 1; index <= iEdges.Size() && !found; ++index) {
      if (used[index - 1]) continue;
      ZIM_RETURN_IF_NULL(iEdges[index], false);
      if (iEdges[index]->GetStartVertex() == free) {
        found = index;
        orientation = 1;
      } else if (iEdges[index]->GetEndVertex() == free) {
        found = index;
        orientation = -1;
      }
    }
    ZIM_RETURN_IF_NULL(found && iFaces[found], false);
    used[found - 1] = true;
    oChain.edges.Append(iEdges[found]);
    oChain.orientations.Append(orientation);
    oChain.faces.Append(iFaces[found]);
  }
  return true;
}

/// A new body of the creation body's factory, holding the wires; each is also given to the operator as a created wire.
ZIMBody* NewBodyOfWires(ZIMBody& iCreationBody, ZIMBlendTopOp& ioBlendTopOp, const std::vector<ZIMWire*>& iWires) {
  ZIMBody* body = iCreationBody.GetFactory()->CreateBody();
  ZIM_RETURN_IF_NULL(body, nullptr);
  for (ZIMWire* wire : iWires) {
    body->AddDomain(wire);
    ioBlendTopOp.AddCreatedWire(wire);
  }
  return body;
}

/// What became of the fill: a face, no face, a face of poor quality, or a report that lacks a face.
enum class FillOutcome { kFilled, kNoFace, kPoorFace, kBrokenReport };

/// The fill of one corner face and its judgement.
struct CornerFill {
  ZIMBlendSmoothCorner& corner;
  ZIMBlendSmoothIntersect& driver;
  ZIMBlendTopOp& blendTopOp;
  ZIMBlendVertexDiag& diagnosis;
  const TrackChain& chain;

  /// The diagnosis is filled as soon as there is a report.
  FillOutcome Run(ZIMFillFunction iFill, const ZIMBlendParams& iParams) {
    ZIMBody* body = driver.GetCreationBody();
    ZIMSoftwareConfiguration* config = blendTopOp.GetSoftwareConfiguration();
    ZIMQRXJournalList* journal = driver.GetJournal();
    const ZIMTopData data(config);
    ZIMTopFillingTool tool(ZIMTopFillingTool::kCornerFill);
    ZIMTopFillingInput input(body, config);
    for (int index = 1; index <= chain.edges.Size(); ++index)
      input.Append(chain.edges[index], static_cast<short>(chain.orientations[index]), chain.faces[index],
                   ZIMTopFillingInput::kPlainSide, 0);
    // Without trimming, the boundary edges are reported as made from their faces.
    if (iParams.GetSegmentationMode(0) == ZIMDynSegmentationMode::kNoTrim)
      for (int index = 1; index <= chain.edges.Size(); ++index)
        journal->ReportCreation({chain.faces[index]}, chain.edges[index]);

    if (ZIMTopRibObject::GetTraceOption() && ZIMQRXOutput::GetOut().IsActive() && ZIMQRXOutput::GetOut().GetSink())
      input.Dump(*ZIMQRXOutput::GetOut().GetSink());
    if (ZIMVY_NQRX::GetDebug("Dravonicet")) input.Save("Dravonicet");
    if (ZIMTopRibObject::GetCheckOption() && !input.Check())
      ZIMTopRibObject::CheckKO("ZIMBlendSmoothCorner::BuildFace: bad filling input", false);

    std::unique_ptr<ZIMTopFillingReport> report;
    try {
      const int answer = iFill(body->GetFactory(), data, &tool, body, driver.GetResultShell(), &input, report);
      if (!report && answer != 0) {
        // A second try, as for a twisted zone.
        tool.SetFillType(ZIMTopFillingTool::kTwistZoneFill);
        iFill(body->GetFactory(), data, &tool, body, driver.GetResultShell(), &input, report);
      }
    } catch (const ZIMError&) {
      // The fill function's own failure is flushed: the corner falls back as its mode says.
      report.reset();
    }
    if (!report) return FillOutcome::kNoFace;
    return Judge(*report, config, journal);
  }

  /// Fills the diagnosis from the report and reports the faces.
  FillOutcome Judge(const ZIMTopFillingReport& iReport, ZIMSoftwareConfiguration* iConfig,
                    ZIMQRXJournalList* iJournal) {
    diagnosis.SetHasBeenCreated(true);
    const double g0 = iReport.GetG0MaxDeviation();
    const double g1 = iReport.GetG1MaxDeviation() * 180 / std::numbers::pi;
    diagnosis.SetG0Deviation(g0);
    diagnosis.SetG1Deviation(g1);

    // A face that cannot be offset by half the smallest radius either way would not survive a later shell.
    const double radius = corner.GetMinRadius();
    ZIMListPtrZIMGeometry supports;
    for (ZIMFace* face : chain.faces) supports.AppendIfAbsent(face);
    bool offsetable = true;
    bool twisted = false;
    for (int index = 1; index <= iReport.GetNumberOfFaces(); ++index) {
      ZIMFace* face = iReport.GetFace(index);
      ZIM_RETURN_IF_NULL(face, FillOutcome::kBrokenReport);
      if (offsetable)
        offsetable = iReport.IsFaceOffsetable(index, radius / 2, iConfig) &&
                     iReport.IsFaceOffsetable(index, -radius / 2, iConfig);
      if (iJournal) iJournal->ReportCreation(supports, face);
      if (iReport.IsFaceTwisted(index)) twisted = true;
    }
    diagnosis.SetIsOffsetabilityAcceptable(offsetable);
    const bool isGood = g0 <= kMaxG0Deviation && g1 <= kMaxG1DeviationDegrees && !twisted;
    return isGood ? FillOutcome::kFilled : FillOutcome::kPoorFace;
  }
};

/// The fill function of the skin's options, and those options; nulls without them.
std::pair<ZIMFillFunction, ZIMBlendParams*> FindFillFunction(ZIMBlendTopOp& iBlendTopOp) {
  ZIMBlendRib* firstRib = iBlendTopOp.GetNbRib() > 0 ? iBlendTopOp.GetBlendRib(1) : nullptr;
  ZIMBlendMacroTool* macroTool = firstRib ? firstRib->GetBlendMacroTool() : nullptr;
  ZIMRibInit* init = macroTool ? macroTool->GetBlendInit() : nullptr;
  ZIMBlendParams* params = init ? init->GetSkinOptions() : nullptr;
  return {params ? params->GetReconfigFillFunction() : nullptr, params};
}

/// A previsualisation shows the tracks, each as a kept wire.
void ShowTracks(const ZIMListPtrZIMEdge& iTrackEdges, ZIMBody* ioBody, ZIMBlendTopOp& ioBlendTopOp) {
  for (ZIMEdge* edge : iTrackEdges) {
    ZIMWire* wire = ioBody->CreateWire();
    wire->AddCell(edge, 1);
    ioBody->AddDomain(wire);
    ioBlendTopOp.AddDomainsToKeep(wire);
    ioBlendTopOp.AddCreatedWire(wire);
  }
}

}  // namespace

// ---- The face

void ZIMBlendSmoothCorner::BuildFace() {
  ZIM_RETURN_IF_NULL(_Driver && _BlendVertex);
  ZIMBlendVertexDiag& diagnosis = _BlendVertex->GetDiag();
  diagnosis.SetHasBeenCreated(false);

  ZIMListPtrZIMEdge trackEdges;
  ZIMListPtrZIMFace trackFaces;
  for (ZIMBlendSmoothLink* link : _Boundary) {
    ZIM_RETURN_IF_NULL(link);
    link->GetTrackEdgesWithSupports(&trackEdges, &trackFaces);
  }
  ZIMBlendTopOp* blendTopOp = _Driver->GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp);
  if (_Driver->IsPrevisu()) {
    ShowTracks(trackEdges, _Driver->GetCreationBody(), *blendTopOp);
    return;
  }

  TrackChain chain;
  if (!ChainTracks(trackEdges, trackFaces, chain)) return;
  using enum ZIMDynFilletBlendVertex::CornerMode;
  const ZIMDynFilletBlendVertex::CornerMode mode = _BlendVertex->GetCornerMode();
  if (mode != kDisabled) {
    const auto [fill, params] = FindFillFunction(*blendTopOp);
    ZIM_RETURN_IF_NULL(fill && _Driver->GetJournal());
    CornerFill corner{*this, *_Driver, *blendTopOp, diagnosis, chain};
    const FillOutcome outcome = corner.Run(fill, *params);
    if (outcome == FillOutcome::kFilled || outcome == FillOutcome::kBrokenReport) return;
    // A face of poor quality is an error whatever the mode; no face at all only where the fill must succeed.
    if (outcome == FillOutcome::kPoorFace || mode == kEnabledMustSucceed) {
      blendTopOp->SetNoTrim(true);
      ZIMTopOpInError error(kSurfaceCreationError, kOperatorCatalogue);
      ZIMQRXDiagnosis located(kTrackCreationError, kOperatorCatalogue);
      located.SetLocation({CreateMonoWireBorderBody(chain.edges, chain.orientations, 1)});
      error.SetDiagnosisList({located});
      CleanCuttings();
      error.Raise();
    }
  }
  CloseWithEmergencyFaces();
}

void ZIMBlendSmoothCorner::CloseWithEmergencyFaces() {
  // Disabled, or failed where it may: each fillet end closes the corner with its emergency face.
  ZIMShell* resultShell = _Driver->GetResultShell();
  ZIMQRXJournalList* journal = _Driver->GetJournal();
  for (const auto& blendEdge : _BlendEdges) {
    ZIMFace* face = blendEdge->BuildEmergencyFace();
    if (!face) continue;
    if (journal) journal->ReportCreation({}, face);
    ZIM_RETURN_IF_NULL(resultShell);
    resultShell->AddCell(face);
  }
  for (const auto& link : _Links) link->RemoveUselessCuttings(true);
}

// ---- Bodies that show the boundary

ZIMBody* ZIMBlendSmoothCorner::CreateBorderBody() {
  ZIM_RETURN_IF_NULL(_Driver, nullptr);
  ZIMBlendTopOp* blendTopOp = _Driver->GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp, nullptr);
  ZIMBody* creationBody = _Driver->GetCreationBody();

  ZIMListPtrZIMEdge edges;
  ZIMListPtrZIMFace faces;
  for (ZIMBlendSmoothLink* link : _Boundary) {
    ZIM_RETURN_IF_NULL(link, nullptr);
    link->GetTrackEdgesWithSupports(&edges, &faces);
  }
  std::vector<ZIMWire*> wires;
  for (ZIMEdge* edge : edges) {
    ZIMWire* wire = creationBody->CreateWire();
    ZIM_RETURN_IF_NULL(wire && edge, nullptr);
    wire->AddCell(edge, 1);
    wires.push_back(wire);
  }
  return NewBodyOfWires(*creationBody, *blendTopOp, wires);
}

ZIMBody* ZIMBlendSmoothCorner::CreateMonoWireBorderBody(ZIMListPtrZIMEdge& iEdges, ZIMRawCollint& iOrientations,
                                                        int /*iUnused*/) {
  ZIM_RETURN_IF_NULL(_Driver && iEdges.Size() == iOrientations.Size(), nullptr);
  ZIMBlendTopOp* blendTopOp = _Driver->GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp, nullptr);
  ZIMBody* creationBody = _Driver->GetCreationBody();
  ZIMWire* wire = creationBody->CreateWire();
  ZIM_RETURN_IF_NULL(wire, nullptr);
  for (int index = 1; index <= iEdges.Size(); ++index)
    wire->AddCell(iEdges[index], static_cast<short>(iOrientations[index]));
  return NewBodyOfWires(*creationBody, *blendTopOp, {wire});
}
