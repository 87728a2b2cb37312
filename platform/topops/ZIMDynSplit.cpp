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

/// The result's shell: it shares the faces of the input's shell.
ZIMShell* CopyShell(ZIMBody* ioResult, ZIMShell* iShell) {
  ZIMShell* copy = ioResult->CreateShell(iShell->GetLocation());
  ioResult->AddDomain(copy);
  for (int position = 1; position <= iShell->GetNbCells(); ++position) {
    short orientation = 1;
    ZIMCell* cell = iShell->GetCell(position, &orientation);
    copy->AddCell(cell, orientation);
  }
  return copy;
}

/// Cuts the copy along the splitting shell: the faces that the cutter crosses become the result's own, and the copy
/// is disconnected along the scars, which it answers.
std::vector<ZIMScar> CutCopy(ZIMTopologicalOperator& ioTopOp, ZIMShell* ioCopy, ZIMShell* iCutter, ZIMBody* iResult,
                             ZIMBody* iSplittingBody, ZIMQRXJournalList* ioJournal) {
  std::vector<ZIMScar> scars;
  RemoveScarBody(*ioTopOp.GetFactory(), ioTopOp.IntersectShells(ioCopy, iCutter, iResult, iSplittingBody, scars),
                 iResult);
  if (scars.empty()) return scars;
  for (ZIMFace* face : ioCopy->GetFaces()) {
    ZIMListPtrZIMCell cuts;
    ioTopOp.DumpCutting(face, cuts);
    if (!cuts.IsEmpty()) face->SmartDuplicate(iResult, ioCopy, ioJournal);
  }
  ioTopOp.DisconnectShell(ioCopy, true);
  return scars;
}

/// Each group of faces bounded by the cut lies wholly on one side: oDropped gets the faces of the groups that are not
/// on the kept one. False, with oDropped empty, when a group that no cut bounds, or whose cuts disagree, has no side
/// that the splitting shell tells.
bool FindDroppedFaces(ZIMTopologicalOperator& ioTopOp, ZIMShell* iCopy, short iKeptPosition,
                      ZIMListPtrZIMFace& oDropped) {
  ZIMListPtrZIMFace classified;
  for (ZIMFace* face : iCopy->GetFaces()) {
    if (classified.Contains(face)) continue;
    short position = 0;
    short sign = 0;
    const std::vector<ZIMFace*> group = ioTopOp.PropagatePositionVsDisconnector(face, iCopy, &position, &sign);
    if (group.empty() || position == kPositionUndetermined) {
      oDropped.RemoveAll();
      return false;
    }
    for (ZIMFace* member : group) {
      classified.AppendIfAbsent(member);
      if (position != iKeptPosition) oDropped.AppendIfAbsent(member);
    }
  }
  return true;
}

/// Removes the dropped faces from the copy and forgets the marks of the cut: the disconnection of the copy, and the
/// cuttings that the splitting shell left on the scars' edges.
void KeepSide(ZIMTopologicalOperator& ioTopOp, ZIMShell* ioCopy, ZIMShell* iCutter, const std::vector<ZIMScar>& iScars,
              const ZIMListPtrZIMFace& iDropped, ZIMQRXJournalList* ioJournal) {
  for (ZIMFace* face : iDropped) {
    ioCopy->RemoveCell(face);
    if (ioJournal) ioJournal->ReportDeletion(face);
  }
  ioTopOp.CleanDisconnectInfo(ioCopy);
  for (const ZIMScar& scar : iScars)
    for (ZIMEdge* edge : scar.edges) ioTopOp.UnsetCutting(static_cast<ZIMDomain*>(iCutter), edge);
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
      ZIMShell* copy = CopyShell(result, shell);
      const std::vector<ZIMScar> scars = CutCopy(topOp, copy, cutter, result, _SplittingBody, journal);
      ZIMListPtrZIMFace dropped;
      const bool isPlaced = FindDroppedFaces(topOp, copy, keptPosition, dropped);
      KeepSide(topOp, copy, cutter, scars, dropped, journal);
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
