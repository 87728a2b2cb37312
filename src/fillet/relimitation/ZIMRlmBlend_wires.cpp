// What the blend operator reads of the relimitation once it ran: the support ribbons as wires, splitting cells and
// cuttings per support, the faces beyond a splitting edge, and the edges made, named in the journal.

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerAutoFillet.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmRibEdgesNamerSkin.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/adjacency.h"

// ---- Support ribbons, per support -----------------------------------------------------------------------------------

void ZIMRlmBlend::CreateWireOnSupport(ZIMQRXJournalList* iJournal, int iSupport, ZIMListPtrZIMDomain& ioDomains,
                                      const ZIMListPtrZIMRlmRib* iOnly) {
  // The scar numbers link a support to its ribbons. Without a current blend rib or its macro tool
  // the list stays empty, so no ribbon is exported. A null iOnly means no further filter, whereas
  // an empty list would exclude every ribbon.
  ZIMRawCollint scars;
  GetNumScarFromSupport(iSupport, scars);
  for (SupportRib& entry : _SupportRibs) {
    ZIMRlmRib* ribbon = entry.rib.get();
    if (!ribbon || !scars.Contains(ribbon->GetNumScar()) || (iOnly && !iOnly->Contains(ribbon))) continue;
    // The support opposite the skin, 3 minus the skin's index, also for a ribbon whose family names no skin (skin 0):
    // the export of such a ribbon, which has two supports, fails on support 3 rather than taking both.
    ribbon->ExportRibbonTracks(iJournal, ioDomains, ZIMTrackSelection::kEveryTrack, 0, 0, nullptr, false,
                               3 - SkinIndexOf(ribbon), false);
    // The ribbon is remembered once, however many supports or calls export it.
    _KeepCuttingRibs.AppendIfAbsent(ribbon);
  }
}

// Collects splitting cells and, in step with them, the side to keep for each. ioCells and ioSides
// must already match position by position on entry, because a cell found in the first is checked
// against the same position in the second. Results are added to what the lists hold, and a missing
// current blend rib throws.
void ZIMRlmBlend::GetSplittingCell(int iSupport, ZIMListPtrZIMCell& ioCells, ZIMRawCollint& ioSides,
                                   ZIMListPtrZIMRlmRib& oRibs, bool iSupportRibsOnly) {
  ZIMRawCollint scars;
  GetNumScarFromSupport(iSupport, scars);
  ZIMBlendRib* current = _BlendTopOp ? _BlendTopOp->GetCurrentBlendRib() : nullptr;
  if (!current) ThrowInternalError(kCodeBadArgument);
  int sideToKeep = current->GetSideToKeep(iSupport);
  // Without options the side is kept as the ribbon gives it.
  const ZIMBlendParams* options = current->GetSkinOptions(true);
  if (!options) ZIMQRXnull();
  // A non-zero sewing option reverses the side for all cells of this call: a side to keep of 1
  // becomes -1, so a ribbon side of 1 is recorded as -1 instead of 1.
  if (options && options->GetSewingOption() != 0) sideToKeep = -sideToKeep;

  const auto addCells = [&](ZIMRlmRib* iRib) {
    ZIMListPtrZIMCell cells;
    ZIMRawCollint sides;
    iRib->GetSplittingCell(RelimitingIndexOf(iRib), cells, sides);
    // The ribbon is listed even when it gives no cells.
    oRibs.Append(iRib);
    for (int index = 1; index <= cells.Size(); ++index) {
      const int side = sides[index] * sideToKeep;
      const int known = ioCells.Locate(cells[index]);
      // Positions start at 1, so 0 means the cell is new. A cell shared by two ribbons is stored
      // once if both agree on its side; opposite sides, such as 1 and -1, cannot both be honoured
      // and throw.
      if (known == 0) {
        ioCells.Append(cells[index]);
        ioSides.Append(side);
      } else if (ioSides[known] != side) {
        ThrowInternalError(kCodeBadArgument);
      }
    }
  };
  if (!iSupportRibsOnly) {
    // Closing ribbons, held in _MinRibs, are left out even if their scar matches, since they run
    // on the skin and not on the support being split.
    for (int position = 1; position <= GetNumberOfRibs(); ++position) {
      ZIMRlmRib* ribbon = GetRlmRib(position);
      if (ribbon && !_MinRibs.Contains(ribbon) && scars.Contains(ribbon->GetNumScar())) addCells(ribbon);
    }
  }
  for (SupportRib& entry : _SupportRibs)
    if (entry.rib && scars.Contains(entry.rib->GetNumScar())) addCells(entry.rib.get());
}

// Selects the same ribbons as GetSplittingCell does when it is not limited to support ribbons,
// then passes the finished list to the overload below.
void ZIMRlmBlend::UnsetCutting(int iSupport, bool iDestroyVertices, bool iCleanDisconnect, bool iRecalculate,
                               bool iDeactivateOnly) {
  ZIMRawCollint scars;
  GetNumScarFromSupport(iSupport, scars);
  ZIMListPtrZIMRlmRib ribs;
  for (int position = 1; position <= GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = GetRlmRib(position);
    if (ribbon && !_MinRibs.Contains(ribbon) && scars.Contains(ribbon->GetNumScar())) ribs.Append(ribbon);
  }
  for (SupportRib& entry : _SupportRibs)
    if (entry.rib && scars.Contains(entry.rib->GetNumScar())) ribs.Append(entry.rib.get());
  UnsetCutting(ribs, iDestroyVertices, iCleanDisconnect, iRecalculate, iDeactivateOnly);
}

// The cutting is undone only on the index that each ribbon relimits, which is worked out per
// ribbon because it can differ within the list. Null entries are skipped.
void ZIMRlmBlend::UnsetCutting(const ZIMListPtrZIMRlmRib& iRibs, bool iDestroyVertices, bool iCleanDisconnect,
                               bool iRecalculate, bool iDeactivateOnly) {
  for (ZIMRlmRib* ribbon : iRibs)
    if (ribbon)
      ribbon->UnsetCutting(RelimitingIndexOf(ribbon), iDestroyVertices, iCleanDisconnect, iRecalculate, iDeactivateOnly,
                           true);
}

// Finds the faces to discard beyond a splitting edge: the face on iSide of the edge is the bad
// one, and the faces gathered from it within the shell are added to ioFaces. The face on the other
// side is the one to keep.
void ZIMRlmBlend::GetAllBadFacesForSplittingEdge(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge,
                                                 ZIMShell* iShell, short iSide, ZIMListPtrZIMFace& ioFaces) {
  ZIM_RETURN_IF_NULL(iBody && iEdge && iShell);
  ZIMListPtrZIMFace bounded;
  TopologicalBasic::GetBnddFaces(iEdge, iBody, bounded);
  // The filter comes before the count, so an edge that bounds three faces of the body is still
  // accepted when only two of them belong to iShell.
  bounded.RemoveIf([iShell](const ZIMFace* iFace) { return !iShell->Contains(iFace); });
  bounded.RemoveDuplicates();
  if (bounded.Size() > 2) throw ZIMTopOpInError("TopOpInNonManifold");

  ZIMFace* bad = nullptr;
  ZIMFace* good = nullptr;
  for (ZIMFace* face : bounded) (iEdge->GetSideOnFace(face) == iSide ? bad : good) = face;
  // With no face on iSide, ioFaces is left untouched, and even the good face stays in it if it was
  // there.
  if (!bad) return;
  ZIMListPtrZIMFace neighbours;
  GetAllAdjacentFaces(iConfig, bad, iBody, iShell, neighbours);
  neighbours.RemoveDuplicates();
  // The good face touches the bad one along the edge, so the adjacency search can reach it. It is
  // also taken out of ioFaces, where an earlier call for another edge may have put it.
  if (good) {
    neighbours.RemoveValue(good);
    ioFaces.RemoveValue(good);
  }
  ioFaces.Append(neighbours);
}

// ---- Journal naming of the edges made
// ---------------------------------------------------------------------------------

void ZIMRlmBlend::AttributeEdgesNamer(const ZIMBlendParams* iParams) {
  // Ribbons keep whatever namer they have unless the parameters ask for support information in the
  // journal.
  if (!iParams || !iParams->ShouldAddSupportJournalInfo()) return;
  for (int position = 1; position <= GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = GetRlmRib(position);
    ZIM_RETURN_IF_NULL(ribbon);
    // Each ribbon receives its own namer and owns it. RecordCreatedOutEdges reads it back, so this
    // has to run first for these names to be used there.
    ribbon->SetEdgesNamer(std::make_unique<ZIMRlmRibEdgesNamerAutoFillet>());
  }
}

void ZIMRlmBlend::RecordCreatedInEdges(ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& ioEdges) {
  if (!_BlendTopOp) ThrowRibbonInternalError();
  const short level = GetQRXLevel(GetSoftwareConfiguration(), "ZIMRlmBlend::RecordCreatedInEdges");
  for (int position = 1; position <= GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = GetRlmRib(position);
    ZIMRlmMacroTool* macroTool = ribbon ? ribbon->GetRlmMacroTool() : nullptr;
    ZIM_RETURN_IF_NULL(macroTool);
    // Stays null below the version level, without a parting element, or when the parting writes to
    // iJournal itself, so the same journal is not passed twice for one ribbon.
    ZIMQRXJournalList* partingJournal = nullptr;
    if (level >= ZIMQRXVersionLevel_NewJournalForFilletWithLimiting)
      if (ZIMParting* parting = macroTool->GetPartingElement())
        if (parting->GetPartingJournal() != iJournal) partingJournal = parting->GetPartingJournal();
    // A closing ribbon runs on the skin; the others on the support that they relimit.
    const int support = _MinRibs.Contains(ribbon) ? macroTool->GetSkinToRlm() : macroTool->GetRelimitingSupport();
    ribbon->RecordCreatedEdges(iJournal, support, &ioEdges, partingJournal);
  }
  // Support ribbons are recorded on the support they relimit, with no parting journal.
  for (SupportRib& entry : _SupportRibs) {
    ZIMRlmMacroTool* macroTool = entry.rib ? entry.rib->GetRlmMacroTool() : nullptr;
    ZIM_RETURN_IF_NULL(macroTool);
    entry.rib->RecordCreatedEdges(iJournal, macroTool->GetRelimitingSupport(), &ioEdges, nullptr);
  }
}

// Reports the tracks of the special nuplets at the relimiting support, each with its support cell
// as parent. Unlike the recording above, it works per macro tool and leaves the support ribbons
// out.
void ZIMRlmBlend::RecordCreatedOutEdges(ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& ioEdges) {
  ZIMList<ZIMRlmMacroTool*> visited;
  ZIMListPtrZIMCell reported;
  for (int position = 1; position <= GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = GetRlmRib(position);
    ZIMRlmMacroTool* macroTool = ribbon ? ribbon->GetRlmMacroTool() : nullptr;
    ZIM_RETURN_IF_NULL(macroTool);
    // Ribbons can share a macro tool, whose special nuplets need reading only once.
    if (visited.Contains(macroTool)) continue;
    const int relimiting = macroTool->GetRelimitingSupport();
    for (int special = 1; special <= macroTool->GetNbSpecialNuplet(); ++special) {
      std::array<int, 3> types{};
      int value = 0;
      ZIMTopRibNuplet* section = macroTool->GetSpecialNuplet(special, types, &value);
      ZIM_RETURN_IF_NULL(section);
      // Tracks and supports are numbered from 1 to the section's dimension, so the index is
      // checked before either is read: 3 on a section of dimension 2 throws.
      if (relimiting < 1 || relimiting > section->GetDimension()) ThrowInternalError(kCodeBadSupportIndex);
      ZIMCell* track = section->GetTrack(relimiting);
      ZIMCell* cell = section->GetSupp(relimiting)->GetSuppCell();
      if (!cell) ZIMQRXnull();
      // Neighbouring sections may carry the same track, which is reported once. With a null
      // journal, ioEdges receives nothing either.
      if (!track || !cell || reported.Contains(track) || !iJournal) continue;
      reported.Append(track);
      // A track that is not an edge still goes to the journal but not into ioEdges.
      if (auto* edge = ZIMCast<ZIMEdge>(track)) ioEdges.Append(edge);
      ZIMListPtrZIMGeometry parents{cell};
      if (ZIMRlmRibEdgesNamer* namer = ribbon->ReadEdgesNamer())
        namer->ReportCreationForOutNuplet(iJournal, parents, track, value);
      else
        ZIMRlmRibEdgesNamerSkin().ReportCreationForOutNuplet(iJournal, parents, track, value);
    }
    visited.Append(macroTool);
  }
}

// Appends to oScars without clearing it, and leaves it as it was when there is no current blend
// rib or macro tool.
void ZIMRlmBlend::GetNumScarFromSupport(int iSupport, ZIMRawCollint& oScars) const {
  ZIMBlendRib* current = _BlendTopOp ? _BlendTopOp->GetCurrentBlendRib() : nullptr;
  ZIMBlendMacroTool* macroTool = current ? current->GetBlendMacroTool() : nullptr;
  if (!macroTool) return;
  for (const ZIMBlendMacroTool::ScarEntry& entry : macroTool->GetNumScarFromSupport(iSupport))
    oScars.Append(entry.scar);
}
