// The result of a ribbon operator: the skin sewn into the supports, or isolated from them.

#include <algorithm>
#include <vector>

#include "base/faults.h"
#include "frame/ZIMRibTopOp.h"
#include "frame/ZIMSewingCompl.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topology/measures.h"
#include "topops/sewing/shell_parts.h"
#include "topops/sewing/skin_crossings.h"
#include "topops/skin_analysis.h"

namespace {

/// The complementary faces that a relimitation exported, with the tracks laid on them.
void AppendComplements(const ZIMRibTopOp& iOperator, const ZIMSewingCompl* iComplement,
                       std::vector<ZIMSewingComplement>& ioComplements, ZIMListPtrZIMEdge& ioSpared) {
  if (!iComplement) return;
  for (const ZIMSewingCompl::Entry& entry : iComplement->GetEntries()) {
    ZIMLoopExtension* extension = entry.extension;
    // An entry whose face has not been exported adds nothing here, but the edges to spare are
    // still collected after the loop.
    if (!extension || !extension->HasComplFaceBeenExported(entry.faceIndex)) continue;
    ZIMFace* face = extension->GetComplementaryFace(entry.faceIndex);
    // Both relimitations may lay tracks on one face, which is added once with all of them.
    const auto listed = std::ranges::find(ioComplements, face, &ZIMSewingComplement::face);
    // If the first relimitation laid tracks a and b on a face and the second laid b and c, the
    // face keeps one entry with a, b and c, and its support and extension index stay those of the
    // first.
    if (listed != ioComplements.end()) {
      listed->tracks.AppendMissing(entry.tracks);
      continue;
    }
    ioComplements.push_back(
        {face, extension->GetInitialFace(), iOperator.LocateLoopExtension(extension), entry.tracks});
  }
  ioSpared.AppendMissing(iComplement->GetEdgesNotToSimplify());
}

/// Takes the shell out of the body, with the volume and the lump that it leaves empty.
void TakeOutOfBody(ZIMBody* ioBody, ZIMShell* iShell) {
  // A shell without a volume is a domain of the body itself. Otherwise the largest holder that
  // would be left empty goes: the lump if this is its only shell, the volume if the lump has other
  // shells, and just the shell if the volume has others. A volume with an outer shell and a void
  // therefore loses one shell and stays.
  ZIMVolume* volume = iShell->GetVolume(ioBody);
  if (!volume) return ioBody->RemoveDomain(iShell);
  ZIMLump* lump = volume->GetLump(ioBody);
  if (lump->GetShells().Size() == 1) return ioBody->RemoveDomain(lump);
  if (volume->GetNbShells() == 1 && lump->IsModifiable()) return lump->RemoveCell(volume);
  if (volume->IsModifiable()) volume->RemoveShell(iShell);
}

}  // namespace

// ---- Sewing ---------------------------------------------------------------------------------------------------------

ZIMShellSewer& ZIMRibTopOp::GetSewer() {
  // Built on first use and then kept, so that Sewing and a later Simplify work with the same
  // simplifier and the edges it was told to spare.
  if (!_Sewer) _Sewer = std::make_unique<ZIMShellSewer>(_Body, ZIMTopData(_Config, _Journal));
  return *_Sewer;
}

void ZIMRibTopOp::Sewing(ZIMShell* iSkin, ZIMShell* ioShell, short iOrientation, ZIMLump** oLump, ZIMSewingCompl* iPlus,
                         ZIMSewingCompl* iMinus, const ZIMListPtrZIMFace* iReplacedFaces, bool iReplaces,
                         bool /*iAlignMode*/, bool iNoSimplification, bool iKeepSkinFaces, bool iFreeBorderReached,
                         bool /*iSplitAtConvexityChange*/, bool iRemoveIdenticalFaces,
                         const ZIMListPtrZIMEdge* iCoveringEdges, const ZIMListPtrZIMEdge* iTangencyEdges,
                         const ZIMListPtrZIMEdge* iSimplifyEdges) {
  ZIM_RETURN_IF_NULL(iSkin && ioShell && _Body);
  ZIMSewingInput input;
  input.skin = iSkin;
  input.shell = ioShell;
  // Only the value 1 turns the skin over; 0 and -1 both leave it as it is.
  input.turnsSkinOver = iOrientation == 1;
  ZIMListPtrZIMEdge spared;
  AppendComplements(*this, iPlus, input.complements, spared);
  AppendComplements(*this, iMinus, input.complements, spared);
  for (const SupportCut& cut : _SupportCuts) input.cuts.push_back({cut.edge, cut.keptSense});
  input.coveredFaces = _CoveredFaces;
  input.edgesToClean = _EdgesToCleanAfterDisconnect;
  // The list counts only together with the flag; a list passed with iReplaces false is ignored.
  if (iReplaces && iReplacedFaces) input.replacedFaces = *iReplacedFaces;
  input.allowsFreeBorders = iFreeBorderReached;
  input.dropsIdenticalFaces = iRemoveIdenticalFaces;
  input.reportsEdges = _EdgeReporting;

  ZIMShellSewer& sewer = GetSewer();
  ZIMLump* lump = sewer.Sew(input);
  if (oLump) *oLump = lump;
  RemoveShellToDelete(ioShell);

  if (iTangencyEdges) spared.AppendMissing(*iTangencyEdges);
  // The edges must be spared before either simplification below runs, or prolonged and tangency
  // edges could be merged away.
  sewer.GetSimplifier().Spare(spared);
  // There are three outcomes: the general simplification, one limited to the covering edges when
  // the general one is refused, or none when it is refused and no covering edges are given.
  if (!iNoSimplification) {
    Simplify(ioShell, iSimplifyEdges, !iKeepSkinFaces);
  } else if (iCoveringEdges) {
    sewer.GetSimplifier().SimplifyOnly(ioShell, *iCoveringEdges);
  }
}

void ZIMRibTopOp::Simplify(ZIMShell* ioShell, const ZIMListPtrZIMEdge* iEdges, bool iSkinFaces) {
  ZIM_RETURN_IF_NULL(ioShell);
  GetSewer().GetSimplifier().Simplify(ioShell, iEdges, iSkinFaces);
}

// ---- Isolation ------------------------------------------------------------------------------------------------------

void ZIMRibTopOp::IsolateSkin(ZIMShell* ioSkin, ZIMShell* iSupport) {
  ZIM_RETURN_IF_NULL(ioSkin && iSupport && _Body);
  // Where the skin passes through a closed support, what it would be sewn to decides which side stays, as in Sewing.
  if (ioSkin->IsModifiable() && (iSupport->GetVolume(_Body) || EnclosesSpace(iSupport))) {
    // The crossings are searched while the skin still holds all its faces and the support is still
    // in the body.
    const ZIMListPtrZIMFace cutOff = FindSkinPartsCutOffAtCrossings(ioSkin, iSupport);
    ZIMListPtrZIMCell cells;
    for (ZIMFace* face : cutOff) cells.Append(face);
    // The faces leave the skin before any is removed from the factory, so the skin does not refer
    // to a removed face.
    ioSkin->RemoveCells(cells);
    for (ZIMFace* face : cutOff) {
      // The deletion is reported while the face still exists. A face that the body does not own is
      // only dropped from the skin.
      if (_Journal) _Journal->ReportDeletion(face);
      if (face->IsOwnedBy(_Body)) _Factory->Remove(face, ZIMRemoveMode::kWithDependencies);
    }
  }
  // The skin no longer cuts the support, which leaves the body.
  ZIMTopologicalOperator records(_Factory, ZIMTopData(_Config, _Journal), _Body);
  // These loops come after the cut-off parts have gone, so they visit only the edges and vertices
  // that the skin keeps.
  for (ZIMEdge* edge : ioSkin->GetEdges()) records.UnsetCutting(iSupport, edge);
  for (ZIMVertex* vertex : ioSkin->GetVertices()) records.UnsetCutting(iSupport, vertex);
  // A face shared by the skin and the support lives on in the skin, so it is not reported as
  // deleted.
  const ZIMListPtrZIMFace skinFaces = ioSkin->GetFaces();
  if (_Journal) {
    for (ZIMFace* face : iSupport->GetFaces()) {
      if (!skinFaces.Contains(face)) _Journal->ReportDeletion(face);
    }
  }
  TakeOutOfBody(_Body, iSupport);
  RemoveShellToDelete(iSupport);
  // Removing parts may leave the skin in several pieces; each connected piece becomes a domain to
  // keep.
  for (ZIMShell* shell : SplitIntoConnectedShells(_Body, ioSkin)) AddDomainsToKeep(shell);
}

void ZIMRibTopOp::BuildDomains(ZIMShell* ioSkin, bool iCheckTwist, ZIMListPtrZIMDomain& ioDomains) {
  ZIM_RETURN_IF_NULL(ioSkin && _Body);
  // The twist check comes before the split, so its error is raised before the body is changed or a
  // domain is added. The results are appended to what ioDomains already holds.
  if (iCheckTwist) {
    ZIMListPtrZIMFace twisted;
    if (CheckTwistedSkin(ioSkin, _Config, &twisted)) MakeTwistError(ioSkin, twisted, _Factory).Raise();
  }
  for (ZIMShell* shell : SplitIntoConnectedShells(_Body, ioSkin)) ioDomains.Append(shell);
}
