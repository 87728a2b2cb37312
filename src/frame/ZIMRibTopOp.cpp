/*
 * Runs a ribbon operation on one body and controls which domains are left in it. Derived classes
 * supply ComputeRibbon and CreateRibbon; Run calls them, cleans up and, if asked, completes the
 * body. Meanwhile domains are listed to keep or to delete; CleanUp and the destructor apply these
 * lists, and keeping wins over deleting. The loop extensions are owned here, while the
 * initialisations and ribbons are only borrowed.
 */
#include "frame/ZIMRibTopOp.h"

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMRibInit.h"
#include "relimitation/loop/ZIMComplFace.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVolume.h"
#include "topology/ZIMWire.h"
#include "topology/cleaning.h"

struct ZIMRibTopOp::HeldExtension {
  std::unique_ptr<ZIMLoopExtension> extension;
  ZIMListPtrZIMFace referencedFaces;

  ~HeldExtension() {
    // Gives back the reference that CreateLoopExtension took on each face.
    for (ZIMFace* face : referencedFaces) face->Release();
  }
};

namespace {

constexpr int kMaxCompletionDepth = 4;

/// The top-level domains and the shells of lumps.
ZIMListPtrZIMDomain GetDomainsOf(const ZIMBody* iBody) {
  ZIMListPtrZIMDomain domains;
  iBody->GetAllDomains(kVertexDimension, kVolumeDimension, domains);
  return domains;
}

/// Takes the domain out of the body, with the volume and the lump that it leaves empty.
void TakeOut(ZIMBody* ioBody, ZIMDomain* iDomain) {
  ZIMShell* shell = ZIMCast<ZIMShell>(iDomain);
  ZIMVolume* volume = shell ? shell->GetVolume(ioBody) : nullptr;
  // What is not a shell, or is a shell without a volume in this body, is removed directly.
  if (!volume) return ioBody->RemoveDomain(iDomain);

  ZIMLump* lump = volume->GetLump(ioBody);
  if (lump->GetShells().Size() == 1) return ioBody->RemoveDomain(lump);
  // The lump has other shells here. If it has two volumes of one shell each, the lump counts 2 and
  // the volume 1, so the whole volume goes; from a volume with several shells only the shell goes.
  if (volume->GetNbShells() == 1 && lump->IsModifiable()) return lump->RemoveCell(volume);
  if (volume->IsModifiable()) volume->RemoveShell(shell);
}

/// A completed body is left alone.
void ApplyDomainLists(ZIMRibTopOp& ioOperator, ZIMBody* ioBody) {
  if (!ioBody || ioBody->IsRemoved() || !ioBody->IsModifiable()) return;
  // Must come before the loop: it takes the kept domains off the list and, for an isolated result,
  // adds those that are neither remembered nor kept.
  ioOperator.UpdateDomainsToDelete();
  for (int index = 1; index <= ioOperator.GetNumberOfDomsToDelete(); ++index)
    TakeOut(ioBody, ioOperator.GetDomToDelete(index));
}

/// The shell of the body that holds the same faces.
ZIMShell* FindCopyOf(const ZIMShell* iShell, const ZIMBody* iBody) {
  for (ZIMShell* shell : iBody->GetShells()) {
    if (shell->GetFaces() == iShell->GetFaces()) return shell;
  }
  return nullptr;
}

}  // namespace

ZIMRibTopOp::ZIMRibTopOp(ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal, ZIMBody* ioBody)
    : _Body(ioBody), _Journal(iJournal), _Factory(ioBody ? ioBody->GetFactory() : nullptr), _Config(iConfig) {}

ZIMRibTopOp::ZIMRibTopOp(const ZIMTopData& iData, ZIMBody* ioBody)
    : ZIMRibTopOp(iData.GetSoftwareConfiguration(), iData.GetJournal(), ioBody) {}

ZIMRibTopOp::~ZIMRibTopOp() {
  _LoopExtensions.RemoveAll();
  delete _Parting;
  ApplyDomainLists(*this, _Body);
}

// Initialisations

void ZIMRibTopOp::Append(ZIMRibInit* iInit) {
  ZIM_RETURN_IF_NULL(iInit);
  iInit->SetRibTopOp(this);
  iInit->SetMasterOperator(this);
  _RibInits.Append(iInit);
}

void ZIMRibTopOp::Update(ZIMQRXJournalList* iJournal) {
  for (ZIMRibInit* init : _RibInits) init->Update(iJournal);
}

void ZIMRibTopOp::Isolate(bool iWiresOnly) {
  for (ZIMRibInit* init : _RibInits) init->Isolate(iWiresOnly);
}

void ZIMRibTopOp::UpdateSupports(ZIMListPtrZIMBody* iOldBodies, ZIMBody* iNewBody, ZIMListPtrZIMDomain* iOldDomains,
                                 ZIMListPtrZIMDomain* iNewDomains) {
  ZIM_RETURN_IF_NULL(iOldBodies && iNewBody && iOldDomains && iNewDomains);
  // The shells found below are added to these copies, so the caller's lists stay as they are.
  ZIMListPtrZIMBody oldBodies = *iOldBodies;
  ZIMListPtrZIMDomain oldDomains = *iOldDomains;
  ZIMListPtrZIMDomain newDomains = *iNewDomains;
  for (ZIMRibInit* init : _RibInits) {
    ZIMShell* shell = init->GetInitialShell();
    if (!shell || oldDomains.Contains(shell)) continue;
    const auto holder =
        std::ranges::find_if(*iOldBodies, [&](const ZIMBody* iBody) { return iBody && iBody->HasDomain(shell); });
    ZIMShell* copy = holder == iOldBodies->end() ? nullptr : FindCopyOf(shell, _Body);
    if (!copy) continue;
    oldBodies.Append(*holder);
    oldDomains.Append(shell);
    newDomains.Append(copy);
  }
  // Done only after all the shells are collected, so that each initialisation gets the same full
  // lists. If the caller reports shell A and another initialisation stands on shell B of the same
  // old body, both receive A and B with their copies.
  for (ZIMRibInit* init : _RibInits) init->UpdateSupports(&oldBodies, iNewBody, &oldDomains, &newDomains);
}

// Running

void ZIMRibTopOp::Run(int iComplete) {
  ZIM_RETURN_IF_NULL(_Body);
  const ZIMCuttingScope cuttings(_Factory);
  _CompleteBody = iComplete;
  try {
    ComputeRibbon();
    CreateRibbon();
  } catch (...) {
    CleanUp(false);
    throw;
  }
  // Comes before Completed, because the domain lists are not applied to a body that can no longer
  // be modified.
  CleanUp(false);
  if (iComplete == kLeaveIncomplete) return;
  ZIMTopologicalOperator::CleanNewerUnused(_Body);
  _Body->Completed(true, "ZIMRibTopOp::Run", {_Config, _Journal});
}

void ZIMRibTopOp::CleanUp(bool iAbandon) {
  const bool keepsRibbons = ZIMTopCheckRibVersion(ZIMQRXIsolationLevel, _Config, "ZIMQRXIsolateRibbon");
  for (ZIMRibInit* init : _RibInits) keepsRibbons ? init->Isolate(false) : init->CleanUp();
  // They are not owned and may be deleted from now on, so a repeated CleanUp must not find them.
  _RibInits.RemoveAll();
  _Ribs.RemoveAll();
  _LoopExtensions.RemoveAll();
  ZIMSubdBooleanCleaner(_Body);
  if (iAbandon) {
    // The keep list is emptied first; otherwise UpdateDomainsToDelete would take these domains off
    // the deletion list again, and an abandoned run would leave them in the body. Remembered
    // domains stay.
    for (ZIMDomain* domain : std::exchange(_DomainsToKeep, {})) {
      if (!_RememberedDomains || !_RememberedDomains->Contains(domain)) AddShellToDelete(domain);
    }
    _CreatedWires.RemoveAll();
  }
  ApplyDomainLists(*this, _Body);
}

// Domains to keep and to delete

void ZIMRibTopOp::AddShellToDelete(ZIMDomain* iDomain) {
  if (iDomain) _DomainsToDelete.AppendIfAbsent(iDomain);
}

void ZIMRibTopOp::RemoveShellToDelete(ZIMDomain* iDomain) { _DomainsToDelete.RemoveEvery(iDomain); }

void ZIMRibTopOp::AddDomainsToKeep(ZIMDomain* iDomain) {
  if (iDomain) _DomainsToKeep.AppendIfAbsent(iDomain);
  // A later AddShellToDelete does not undo this: UpdateDomainsToDelete takes kept domains off
  // again.
  RemoveShellToDelete(iDomain);
}

void ZIMRibTopOp::AddCreatedWire(ZIMWire* iWire) {
  if (iWire) _CreatedWires.AppendIfAbsent(iWire);
  AddDomainsToKeep(iWire);
}

void ZIMRibTopOp::GetDomainsToKeep(ZIMListPtrZIMDomain& ioDomains) const { ioDomains.Append(_DomainsToKeep); }

void ZIMRibTopOp::AddDomainsToKeep() {
  ZIM_RETURN_IF_NULL(_Body);
  // This is a snapshot, so take it before supports are copied into the body. An empty snapshot
  // differs from none: for an isolated result, it puts every domain that is not kept up for
  // deletion, while without one only the listed domains go.
  _RememberedDomains = GetDomainsOf(_Body);
}

void ZIMRibTopOp::UpdateDomainsToDelete() {
  _DomainsToDelete.Remove(_DomainsToKeep);
  if (_ResultMode != ZIMRibResultMode::kIsolate || !_RememberedDomains) return;
  // If S was remembered, K is kept and the body now holds S, K and C, only C is added.
  for (ZIMDomain* domain : GetDomainsOf(_Body)) {
    // A lump goes with its last shell.
    const bool stays = _RememberedDomains->Contains(domain) || _DomainsToKeep.Contains(domain);
    if (!stays && domain->GetDimension() != kVolumeDimension) AddShellToDelete(domain);
  }
}

// Loop extensions

int ZIMRibTopOp::GetNumberOfLoopExtensions() const { return _LoopExtensions.Size(); }

ZIMLoopExtension* ZIMRibTopOp::GetLoopExtension(int iIndex) const { return _LoopExtensions[iIndex]->extension.get(); }

int ZIMRibTopOp::LocateLoopExtension(const ZIMLoopExtension* iExtension) const {
  for (int index = 1; index <= _LoopExtensions.Size(); ++index) {
    if (GetLoopExtension(index) == iExtension) return index;
  }
  return 0;
}

int ZIMRibTopOp::LocateLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop) const {
  for (int index = 1; index <= _LoopExtensions.Size(); ++index) {
    const ZIMLoopExtension* extension = GetLoopExtension(index);
    if (extension->GetInitialFace() == iFace && extension->GetInitialLoop() == iLoop) return index;
  }
  return 0;
}

int ZIMRibTopOp::LocateLoopExtension(ZIMFace* iComplementaryFace, ZIMLoopExtension*& oExtension) const {
  for (int index = 1; index <= _LoopExtensions.Size(); ++index) {
    ZIMLoopExtension* extension = GetLoopExtension(index);
    if (extension->GetIndexOfComplFace(iComplementaryFace, false) == 0) continue;
    // Set only on success; with the answer 0 the caller's pointer keeps its old value.
    oExtension = extension;
    return index;
  }
  return 0;
}

// Does not look for an existing one: a second call for the same face and loop adds another entry,
// and the search by face and loop still finds the first. Ask LocateLoopExtension before.
int ZIMRibTopOp::CreateLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop, bool iSingle, ZIMSurLimits& iLimits) {
  ZIM_RETURN_IF_NULL(iFace && iLoop, 0);
  auto held = std::make_unique<HeldExtension>();
  held->extension = std::make_unique<ZIMLoopExtension>();
  held->extension->Set(_Body, iFace, iLoop, _Config, iSingle, &iLimits);
  // The complementary faces outlive the clean-up and the completion of the body, until the extension goes.
  for (int index = 1; index <= held->extension->GetNbComplFaces(); ++index) {
    ZIMComplFace* complement = held->extension->GetComplFace(index);
    ZIMFace* face = complement ? complement->GetComplementaryFace() : nullptr;
    if (!face) continue;
    face->AddRef();
    held->referencedFaces.Append(face);
  }
  _LoopExtensions.Append(std::move(held));
  return _LoopExtensions.Size();
}

// Extrapolation and completion

void ZIMRibTopOp::AddNonExtrVertices(const ZIMListPtrZIMVertex* iVertices) {
  if (iVertices) _NonExtrVertices.AppendMissing(*iVertices);
}

void ZIMRibTopOp::AddFacesToAvoidForExtrRib(const ZIMListPtrZIMFace* iFaces) {
  if (iFaces) _FacesToAvoid.AppendMissing(*iFaces);
}

int ZIMRibTopOp::AddExtrSurfAndLimits(ZIMSurface* iSurface, const ZIMSurLimits& iOldLimits) {
  for (int index = 1; index <= _ExtendedSurfaces.Size(); ++index) {
    // The limits of the first call stand. If a surface is added with 0 to 10, extended, and added
    // again with -5 to 15, the index is the same and GetOldMaxLim still gives 0 to 10.
    if (GetExtrSurf(index) == iSurface) return index;
  }
  _ExtendedSurfaces.Append(ExtendedSurface{iSurface, iOldLimits});
  return _ExtendedSurfaces.Size();
}

const ZIMSurLimits* ZIMRibTopOp::GetOldMaxLim(const ZIMSurface* iSurface) const {
  const auto found = std::ranges::find(_ExtendedSurfaces, iSurface, &ExtendedSurface::surface);
  return found == _ExtendedSurfaces.end() ? nullptr : &found->oldLimits;
}

void ZIMRibTopOp::ThrowIfMaxCompletionDepthReached() const {
  // Depth 4 still passes and depth 5 throws. Each NotifyCompleteStarted needs its
  // NotifyCompleteFinished, also after an error, or the depth stays raised for later completions.
  if (_CompletionDepth > kMaxCompletionDepth) ThrowRibbonRelimitationError();
}

// What the sewing is told

void ZIMRibTopOp::AddEdgeToCleanAfterDisconnect(ZIMEdge* iEdge) {
  if (iEdge) _EdgesToCleanAfterDisconnect.AppendIfAbsent(iEdge);
}

void ZIMRibTopOp::AddSupportCut(ZIMEdge* iEdge, short iKeptSense) {
  // Repeats are not filtered out here: each call with an edge adds an entry with its own sense.
  if (iEdge) _SupportCuts.Append(SupportCut{iEdge, iKeptSense});
}

void ZIMRibTopOp::AddCoveredFace(ZIMFace* iFace) {
  if (iFace) _CoveredFaces.AppendIfAbsent(iFace);
}
