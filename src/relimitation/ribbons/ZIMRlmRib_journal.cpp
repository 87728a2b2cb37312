// What a final relimitation ribbon tells its owners: the edges that it creates, for the journal, the relimiting and
// skin supports that it covers, and the complementary faces that it runs on, for the sewing.

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMSewingCompl.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmRibEdgesNamerSkin.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"

namespace {

/// The cell that a support of the section stands for in the journal: the face that its loop extension continues,
/// else its own, traced back to the input through the previous journal when one is given.
ZIMGeometry* GetParentCell(const ZIMTopRibSupport& iSupport, ZIMQRXJournalList* iPreviousJournal) {
  ZIMCell* cell = iSupport.GetOldSuppCell();
  if (!cell) cell = iSupport.GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, nullptr);
  if (!iPreviousJournal) return cell;

  ZIMListPtrZIMGeometry origins;
  iPreviousJournal->FindFirsts(cell, origins, ZIMQRXJournalRequest::kImages);
  if (origins.Size() != 1) ThrowInternalError(kCodeBadArgument);
  return origins.First();
}

/// The edges of a contact's link cell on the support's cell: the link itself when it is an edge, those of the cell
/// that a link vertex bounds.
void AppendLinkEdges(ZIMCell* iLink, ZIMCell* iCell, ZIMListPtrZIMEdge& ioEdges) {
  if (auto* edge = ZIMCast<ZIMEdge>(iLink)) {
    ioEdges.AppendIfAbsent(edge);
  } else if (auto* vertex = ZIMCast<ZIMVertex>(iLink)) {
    ZIMListPtrZIMEdge atVertex;
    if (auto* face = ZIMCast<ZIMFace>(iCell)) ZIMTopTools::GetBnddEdgesOnFace(vertex, face, atVertex);
    ioEdges.AppendMissing(atVertex);
  }
}

}  // namespace

void ZIMRlmRib::RecordCreatedEdges(ZIMQRXJournalList* iJournal, int iSupport, ZIMListPtrZIMEdge* ioEdges,
                                   ZIMQRXJournalList* iPreviousJournal) {
  if (!iJournal) return;
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const bool isCleaned =
      HasLevel(ZIMQRXVersionLevel_Fillet_JournalCleaning, GetSoftwareConfiguration(), "ZIMRlmRib::RecordCreatedEdges");
  ZIMRawCollint supports;
  if (iSupport != 0) {
    supports.Append(iSupport);
  } else {
    for (int support = 1; support <= macroTool->GetNbSupports(); ++support) supports.Append(support);
  }
  ZIMRlmRibEdgesNamerSkin skinNamer;
  ZIMRlmRibEdgesNamer* namer = _EdgesNamer ? _EdgesNamer.get() : &skinNamer;

  if (GetStartOfRib() < 1) return;
  ZIMListPtrZIMEdge reported;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    for (const int support : supports) {
      const ZIMTopRibSupport* onSupport = nuplet->GetSupp(support);
      if (iSupport == 0 && !(onSupport->GetSupportType() & kSupportRolling)) continue;
      // What lies outside its support is not part of the result: before the level, only what is in was reported.
      const int solType = onSupport->GetSolType();
      if (isCleaned ? (solType & kSolOut) != 0 : (solType & kSolIn) == 0) continue;

      ZIMEdge* track = nuplet->GetTrackEdge(support);
      if (!track || !reported.AppendIfAbsent(track)) continue;
      if (ioEdges) ioEdges->Append(track);

      ZIMListPtrZIMGeometry parents;
      auto* relimitation = ToRlmNuplet(nuplet);
      ZIMCell* initialCell = relimitation ? relimitation->GetInitialSuppCellForRlm() : nullptr;
      for (const int parentSupport : supports) {
        ZIMGeometry* parent = ZIMCast<ZIMEdge>(initialCell)
                                  ? initialCell
                                  : GetParentCell(*nuplet->GetSupp(parentSupport), iPreviousJournal);
        if (parent) parents.AppendIfAbsent(parent);
      }
      namer->ReportCreation(iJournal, parents, track, this, index);
    }
  }
}

void ZIMRlmRib::GetCoveredRelimitationSupports(ZIMListPtrZIMTopRibSupport& ioSupports, ZIMListPtrZIMFace& ioFaces,
                                               ZIMListPtrZIMEdge* ioEdges) {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int relimiting = macroTool->GetRelimitingSupport();
  ZIMDomain* domain = macroTool->GetSupportDomain(relimiting, nullptr, 0);
  ZIM_RETURN_IF_NULL(domain);
  if (GetStartOfRib() < 1) return;

  bool isCoveredBefore = false;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    ZIMTopRibSupport* support = nuplet->GetSupp(relimiting);
    ZIMCell* cell = support->GetSuppCell();
    if (!cell) ZIMQRXnull();

    // On a complementary face, the face that the loop extension continues is covered, and no support on it counts.
    if (ZIMFace* initial = support->GetOldSuppCell()) {
      if (ioFaces.AppendIfAbsent(initial))
        ioSupports.RemoveIf([&](ZIMTopRibSupport* iListed) { return iListed && iListed->GetSuppCell() == initial; });
      continue;
    }
    if (!cell || !domain->Contains(cell)) continue;
    if (!ioSupports.Contains(support) && !ioFaces.Contains(ZIMCast<ZIMFace>(cell))) ioSupports.Append(support);

    if (ioEdges) {
      for (const int side : kBothEnds) {
        if (side == kAtStart && index != GetStartOfRib() && isCoveredBefore) continue;
        AppendLinkEdges(nuplet->GetSupContact(side, relimiting).GetLinkCell(), cell, *ioEdges);
      }
    }
    isCoveredBefore = true;
  }
}

void ZIMRlmRib::GetRelimitedSupports(ZIMListPtrZIMTopRibSupport& ioSupports) {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int skin = macroTool->GetSkinToRlm();
  if (GetStartOfRib() < 1) return;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index)
    ioSupports.AppendIfAbsent(GetNuplet(index)->GetSupp(skin));
}

void ZIMRlmRib::GetCompl(ZIMSewingCompl& ioComplement) {
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int skin = macroTool->GetSkinToRlm();
  if (skin == 0 || GetStartOfRib() < 1) return;

  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    // The relimiting support first; the skin only when that one runs on no complementary face.
    for (const int support : {3 - skin, skin}) {
      ZIMTopRibSupport* onSupport = nuplet->GetSupp(support);
      ZIMLoopExtension* extension = onSupport->GetLoopExtension();
      if (!extension || !extension->HasComplFace()) continue;

      int orientation = macroTool->GetSideToKeep(support) * onSupport->GetOrientation();
      if (onSupport->IsSwitchForAlignMode()) orientation = -orientation;
      const int faceIndex = extension->GetIndexOfComplFace(onSupport->GetComplementaryFace(), true);
      if (ZIMEdge* track = nuplet->GetTrackEdge(support)) {
        ioComplement.AddComplFace(extension, faceIndex, track, static_cast<short>(orientation));
        auto* relimitation = ToRlmNuplet(nuplet);
        if (relimitation && relimitation->DoNoSimplif()) ioComplement.AddExtrEdgeNoSimplif(track);
        extension->ExportComplementaryFace(faceIndex);
      }
      break;
    }
  }
}
