#include "topops/ZIMDynSplit.h"

#include <vector>

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"

namespace {

/// Where PropagatePositionVsDisconnector places a group of faces against the splitting shell.
constexpr short kOnMatterSide = -1;
constexpr short kOnOtherSide = 1;

/// The intersection's own body goes; its edges live on in the records of the two shells.
void RemoveScarBody(ZIMGeoFactory& ioFactory, ZIMBody* iScars, const ZIMBody* iResult) {
  if (!iScars || iScars == iResult) return;
  for (int position = iScars->GetNbDomains(); position >= 1; --position) {
    ZIMDomain* domain = iScars->GetDomain(position);
    for (int cell = domain->GetNbCells(); cell >= 1; --cell) domain->RemoveCell(domain->GetCell(cell));
    iScars->RemoveDomain(domain);
  }
  ioFactory.Remove(iScars);
}

}  // namespace

ZIMDynSplit::ZIMDynSplit(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, int iKeptSide)
    : ZIMTopOperator(iFactory, iData), _Body(iBody), _KeptSide(iKeptSide) {}

int ZIMDynSplit::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  if (!_Body || !_SplittingBody) throw ZIMTopObjInputError("The split needs a body and a splitting body.");
  ZIMShell* cutter = _SplittingBody->GetFirstShell();
  if (!cutter) throw ZIMTopObjInputError("The splitting body holds no shell.");
  ZIMGeoFactory* factory = GetFactory();
  ZIMQRXJournalList* journal = GetJournal();
  const short keptPosition = _KeptSide == kKeepSide1 ? kOnOtherSide : kOnMatterSide;

  ZIMBody* result = factory->CreateBody();
  ZIMTopologicalOperator topOp(factory, GetTopData(), result);
  // A split that fails leaves no result behind.
  try {
    for (ZIMShell* shell : _Body->GetShells()) {
      // The result's shell shares the faces of the input; those that the splitting shell cuts become its own.
      ZIMShell* copy = result->CreateShell(shell->GetLocation());
      result->AddDomain(copy);
      for (int position = 1; position <= shell->GetNbCells(); ++position) {
        short orientation = 1;
        ZIMCell* cell = shell->GetCell(position, &orientation);
        copy->AddCell(cell, orientation);
      }
      std::vector<ZIMScar> scars;
      RemoveScarBody(*factory, topOp.IntersectShells(copy, cutter, result, _SplittingBody, scars), result);
      if (!scars.empty()) {
        for (ZIMFace* face : copy->GetFaces()) {
          ZIMListPtrZIMCell cuts;
          topOp.DumpCutting(face, cuts);
          if (!cuts.IsEmpty()) face->SmartDuplicate(result, copy, journal);
        }
        topOp.DisconnectShell(copy, true);
      }

      // Each group of faces bounded by the cut lies wholly on one side.
      ZIMListPtrZIMFace classified;
      ZIMListPtrZIMFace dropped;
      bool isPlaced = true;
      for (ZIMFace* face : copy->GetFaces()) {
        if (classified.Contains(face)) continue;
        short position = 0;
        short sign = 0;
        const std::vector<ZIMFace*> group = topOp.PropagatePositionVsDisconnector(face, copy, &position, &sign);
        // A group that no cut bounds, or whose cuts disagree, has no side that the splitting shell tells.
        if (group.empty() || position == kPositionUndetermined) {
          isPlaced = false;
          break;
        }
        for (ZIMFace* member : group) {
          classified.AppendIfAbsent(member);
          if (position != keptPosition) dropped.AppendIfAbsent(member);
        }
      }
      if (!isPlaced) dropped.RemoveAll();
      for (ZIMFace* face : dropped) {
        copy->RemoveCell(face);
        if (journal) journal->ReportDeletion(face);
      }
      topOp.CleanDisconnectInfo(copy);
      for (const ZIMScar& scar : scars)
        for (ZIMEdge* edge : scar.edges) topOp.UnsetCutting(static_cast<ZIMDomain*>(cutter), edge);
      if (!isPlaced) throw ZIMTopObjInternalError("A face of the split could not be placed.");
    }
  } catch (...) {
    factory->Remove(result);
    throw;
  }
  SetResult(result);
  return 0;
}

std::unique_ptr<ZIMDynSplit> ZIMCreateDynSplit(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                                               int iKeptSide) {
  if (iKeptSide != ZIMDynSplit::kKeepSide1 && iKeptSide != ZIMDynSplit::kKeepSide2)
    throw VovodadezudOdizuduveInternalError(kCodeBadArgument);
  return std::make_unique<ZIMDynSplit>(iFactory, iData, iBody, iKeptSide);
}
