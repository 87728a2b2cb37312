/*
 * Carries out the healing, from the options to the new body. RunOperator tests the input, has
 * RunHealingTopo take the stages in a fixed order, and then writes dumps, statistics and timings.
 * The stages pass their results on through the cells of the model in _Container: guides lead to
 * curves, curves to loop corners, corners to points on curves, and these to the new topology. The
 * cells do the computing; the methods here settle which cells are visited and in what order.
 */
#include <utility>

#include "base/debug.h"
#include "geometry/ZIMQRXJournalList.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealLoopCorner.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/operators/ZIMTopHealOpeImp.h"
#include "healing/operators/model_walks.h"
#include "healing/operators/operator_helpers.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

int ZIMTopHealOpeImp::RunOperator() {
  if (_DbgMode) p_Run.Start();
  // Only sketcher mode can do without a shell. Without a model or a needed shell, the run ends
  // before any stage has started.
  ZIM_RETURN_IF_NULL(_Container && (_Shell || _Options.sketcherMode), kNoResult);
  RunHealingTopo();

  _Container->Dump();
  _Context->Dump();
  // Has to follow the stages, because the statistics measure the result.
  DumpStats();
  if (_DbgMode) {
    ZIMPerfTimer::ReportRun({" Perfs p_Run     : ", p_Run},
                            {{" Perfs p_OptInit : ", p_OptInit},
                             {" Perfs p_MdlInit : ", p_MdlInit},
                             {" Perfs p_CptGuid : ", p_CptGuid},
                             {" Perfs p_CptHCrv : ", p_CptHCrv},
                             {" Perfs p_CptHCor : ", p_CptHCor},
                             {" Perfs p_CptHPoec: ", p_CptHPoec},
                             {" Perfs p_CptNTopo: ", p_CptNTopo}},
                            &ZIMPerfTimer::PrintShare);
  }
  Trace("\n\n\nTOPHEAL Fin du Run\n", kBannerLine, "\n", kBannerLine);
  return GetRunStatus();
}

void ZIMTopHealOpeImp::RunHealingTopo() {
  const auto runStage = [this](Stage stage, ZIMPerfTimer& timer, void (ZIMTopHealOpeImp::*step)()) {
    // Set before the step runs, so that if the step throws, _Stage still names the stage that was
    // under way.
    _Stage = stage;
    timer.Measure(_DbgMode, [&] { (this->*step)(); });
  };
  // The order is binding, since a stage reads what the earlier ones left in the model.
  runStage(Stage::kOptions, p_OptInit, &ZIMTopHealOpeImp::OptionInitialization);
  runStage(Stage::kModel, p_MdlInit, &ZIMTopHealOpeImp::ModelInitialization);
  runStage(Stage::kGuides, p_CptGuid, &ZIMTopHealOpeImp::ComputeGuides);
  runStage(Stage::kHealedCurves, p_CptHCrv, &ZIMTopHealOpeImp::ComputeHealedCurves);
  runStage(Stage::kLoopCorners, p_CptHCor, &ZIMTopHealOpeImp::ComputeLoopCorners);
  runStage(Stage::kPointsOnCurves, p_CptHPoec, &ZIMTopHealOpeImp::ComputeHealedPoecs);
  runStage(Stage::kNewTopology, p_CptNTopo, &ZIMTopHealOpeImp::ComputeNewTopo);
  _Stage = Stage::kDebugWrite;
  DbgWrt();
}

// Guides

void ZIMTopHealOpeImp::ComputeGuides() { _Options.sketcherMode ? ComputeGuides_nmf() : ComputeGuides_c(); }

// Sketcher mode computes the guides in a single walk, with no split into sharp and smooth vertices
// and no spreading of frozen cells.
void ZIMTopHealOpeImp::ComputeGuides_nmf() {
  ForEachMovableVertex(*_Container, [](ZIMTopHealVertex& vertex) { vertex.ComputeGuides(); });
}

// Works from the constrained to the flexible: sharp scar vertices and free vertices first, then
// the spreading of what they froze, and smooth scar vertices after that.
void ZIMTopHealOpeImp::ComputeGuides_c() {
  ZIMTopHealContainer& model = *_Container;
  // Taken before anything is frozen, so the trace below can show how many cells left the scar
  // lists. Twelve edges before and nine after mean that three did.
  const int nbScarEdges = model.GetNbScarHEdges();
  const int nbScarVertices = model.GetNbScarHVertices();

  // Smooth vertices come last: they can slide, and so adapt to the edges that the others have frozen.
  ForEachScarVertex(model, [](ZIMTopHealVertex& vertex) {
    if (!vertex.IsLocallyFullSmooth()) vertex.ComputeGuides();
  });
  ForEachFreeVertex(model, [](ZIMTopHealVertex& vertex) { vertex.ComputeGuides(); });
  PropagateFreezing();
  ZIMQRXOutput::GetOut() << "\nRealIntermediateFreezeDone - Edg : NbScar avant = " << nbScarEdges
                         << " NbScar apres = " << model.GetNbScarHEdges()
                         << "\nRealIntermediateFreezeDone - Vtx : NbScar avant = " << nbScarVertices
                         << " NbScar apres = " << model.GetNbScarHVertices();
  ForEachScarVertex(model, [](ZIMTopHealVertex& vertex) {
    if (vertex.IsLocallyFullSmooth()) vertex.ComputeGuides();
  });

  // Needs the guides of both the sharp and the smooth vertices, hence its place after the two
  // walks.
  ForEachMovableEdge(model, [](ZIMTopHealEdge& edge) { edge.CheckLengthWithTP(); });
  // Kept as a walk of its own, so that the guides of all smooth scar vertices exist before the
  // first sector is treated.
  ForEachScarVertex(model, [](ZIMTopHealVertex& vertex) {
    if (vertex.IsLocallyFullSmooth()) vertex.ComputeSmoothSectorGuides();
  });
}

/// A frozen edge freezes its sharp ends, and they their other edges, until nothing more freezes.
void ZIMTopHealOpeImp::PropagateFreezing() {
  ZIMTopHealContainer& model = *_Container;
  const auto countFrozen = [&] { return std::pair(model.GetNbNewFrozHEdges(), model.GetNbNewFrozHVertices()); };
  // Starts at zero for both counts. If nothing has been frozen, the loop is skipped, and
  // PropagFrozenComputation, which throws in that case, is not called.
  std::pair<int, int> frozen;
  // Passes go on until one leaves both counts unchanged. Counts of (2, 1) that grow to (3, 2) take
  // two passes: the first freezes one edge and one vertex more, and the second finds nothing new.
  while (countFrozen() != frozen) {
    frozen = countFrozen();
    // Updates of the edge lists are held back while the walk freezes cells, and allowed again
    // before the counts are compared.
    model.SetHEdgeListsUpdate(false);
    PropagFrozenComputation();
    model.SetHEdgeListsUpdate(true);
  }
  ZIMQRXOutput::GetOut() << "\nIntermediateFreezeDone - Edg : NbComputedFrozEdg = " << frozen.first
                         << "  NbScarEdg = " << model.GetNbScarHEdges() << " NbFreeEdg = " << model.GetNbFreeHEdges()
                         << "\nIntermediateFreezeDone - Vtx : NbComputedFrozVtx = " << frozen.second
                         << "  NbScarVtx = " << model.GetNbScarHVertices()
                         << " NbFreeVtx = " << model.GetNbFreeHVertices();
}

void ZIMTopHealOpeImp::PropagFrozenComputation() {
  if (!_Container->HasNewFrozenObjects()) ThrowBadTopology();
  ForEachMovableVertex(*_Container, [](ZIMTopHealVertex& vertex) { vertex.PropagFrozenComputation(); });
}

// Curves and their ends

void ZIMTopHealOpeImp::ComputeHealedCurves() {
  ForEachMovableEdge(*_Container, [](ZIMTopHealEdge& edge) { edge.ComputeHealedCurve(); });
}

void ZIMTopHealOpeImp::ComputeLoopCorners() {
  GenLoopCorners();
  RunLoopCorners();
}

// Two walks are used so that the corners of all healed edges are prepared before the first edge is
// added to its end vertices. Edges without a healed curve take no part.
void ZIMTopHealOpeImp::GenLoopCorners() {
  ForEachMovableEdge(*_Container, [](ZIMTopHealEdge& edge) {
    if (edge.IsHealed()) edge.PrepareLoopCorners();
  });
  ForEachMovableEdge(*_Container, [](ZIMTopHealEdge& edge) {
    if (edge.IsHealed()) edge.AddToEndVertices();
  });
}

void ZIMTopHealOpeImp::RunLoopCorners() {
  ForEachLoopCorner(*_Container, [](ZIMTopHealLoopCorner& corner) { corner.Run(); });
}

// Runs as a later stage than RunLoopCorners, so every corner has been run before any updates its
// points.
void ZIMTopHealOpeImp::ComputeHealedPoecs() {
  ForEachLoopCorner(*_Container, [](ZIMTopHealLoopCorner& corner) { corner.UpdatePoecs(); });
}

// The result body

void ZIMTopHealOpeImp::ComputeNewTopo() {
  // Points and touches come before the duplication, because the touch decides which cells are
  // copied. A modified vertex touched later would stay shared with the input body.
  GenerateHealedMacroPoints();
  TouchModifiedVertices();
  if (_Options.flexibleMode) TouchFacesWithGivenSurf();

  // The holder keeps the new body until release() below. If a step in between throws, SetResult is
  // not reached and no half-built body becomes the result.
  ZIMScopedBody newBody(GetFactory()->CreateBody());
  SmartDuplicate(newBody.get());
  // Possible only after SmartDuplicate, which has linked the cells of the model to their
  // counterparts in the new body.
  SwitchToHealedGeometry();
  if (_Options.freezeBody) {
    Trace("\nComputeNewTopo - Completed lance");
    newBody->Completed(true, "ZIMTopHealOpeImp::ComputeNewTopo", {GetSoftwareConfiguration()});
  }
  SetResult(newBody.release());
  if (_Options.sketcherMode) UpdateJournal();
}

void ZIMTopHealOpeImp::GenerateHealedMacroPoints() {
  ForEachVertex(*_Container, [](ZIMTopHealVertex& vertex) { vertex.GenerateHealedMacroPoint(); });
}

void ZIMTopHealOpeImp::TouchModifiedVertices() {
  ForEachVertex(*_Container, [](ZIMTopHealVertex& vertex) { vertex.TouchVertex(); });
}

void ZIMTopHealOpeImp::TouchFacesWithGivenSurf() {
  ForEachFace(*_Container, [](ZIMTopHealFace& face) { face.TouchWithGivenSurface(); });
}

/// Copies the touched cells and all that they bound, and shares the rest.
void ZIMTopHealOpeImp::SmartDuplicate(ZIMBody* ioNewBody) {
  // Both settings must be made before Run. The model is updated in this method because the
  // duplicator lives only until its end.
  const auto duplicator = ioNewBody->CreateSmartDuplicator(_Body, GetTopData());
  duplicator->TransferTouch(true);
  duplicator->SetFullDuplication(true);
  duplicator->Run();
  UpdateModel(ioNewBody, duplicator.get());
}

// The model learns of the new body first, and then its cells look up their counterparts. The
// generic lambda serves vertices, edges and faces alike.
void ZIMTopHealOpeImp::UpdateModel(ZIMBody* iNewBody, ZIMSmartBodyDuplicator* iDuplicator) {
  _Container->SetResult(iNewBody, iDuplicator);
  const auto update = [&](auto& object) { object.UpdateFromDuplicator(iDuplicator); };
  ForEachVertex(*_Container, update);
  ForEachEdge(*_Container, update);
  ForEachFace(*_Container, update);
}

// Goes from points to curves to surfaces. The pcurves come last because a pcurve is expressed in
// the parameters of a surface, so a given surface has to be in place before them.
void ZIMTopHealOpeImp::SwitchToHealedGeometry() {
  ZIMTopHealContainer& model = *_Container;
  ForEachVertex(model, [](ZIMTopHealVertex& vertex) { vertex.SwitchToHealedMacroPoint(); });
  ForEachVertex(model, [](ZIMTopHealVertex& vertex) { vertex.SwitchToHealedPOECs(); });
  ForEachEdge(model, [](ZIMTopHealEdge& edge) { edge.SwitchToHealedCurve(); });
  if (_Options.flexibleMode) ForEachFace(model, [](ZIMTopHealFace& face) { face.SwitchToGivenSurface(); });
  ForEachEdge(model, [](ZIMTopHealEdge& edge) { edge.SwitchToHealedPCurves(); });
}

/// The duplicator has reported the faces.
void ZIMTopHealOpeImp::UpdateJournal() {
  ZIMQRXJournalList* journal = GetJournal();
  ZIM_RETURN_IF_NULL(journal);
  ForEachEdge(*_Container, [&](ZIMTopHealEdge& edge) {
    // Free borders are left out of the edge reports even when they were modified.
    if (!edge.IsModified() || edge.IsFreeBorder()) return;
    journal->Report(ZIMQRXJournal::kModification, {edge.GetCell()}, {edge.GetHEdge()});
  });
  ForEachVertex(*_Container, [&](ZIMTopHealVertex& vertex) {
    // A vertex that the result shares with the input has not changed and gives no report.
    if (vertex.GetHVertex() == vertex.GetCell()) return;
    journal->Report(ZIMQRXJournal::kModification, {vertex.GetCell()}, {vertex.GetHVertex()});
  });
}

// Two separate switches are at work: the debug level of the model controls the list of edges, and
// _DbgMode controls the saving of the body.
void ZIMTopHealOpeImp::DbgWrt() {
  if (_Container->GetDebugLevel() > 0) {
    ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
    out << "\n\n---  Correspondance anciennes et nouvelles edges  ---"
        << "\n-----------------------------------------------------";
    ForEachEdge(*_Container, [&](ZIMTopHealEdge& edge) {
      if (edge.IsModified()) out << "\nEdge : " << TagOf(edge.GetCell()) << " devient : " << TagOf(edge.GetHEdge());
    });
    out << "\n\n\n";
  }
  if (_DbgMode) ZIMVY_NQRX::Save(GetOperatorId(), _Container->GetResultBody());
}
