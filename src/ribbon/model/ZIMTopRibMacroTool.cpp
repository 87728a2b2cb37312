/*
 * Gathers the supports of a ribbon run into one creation body and keeps the lists that the run's
 * sections and ribbons register in. Set drives the first part: TakeSupportDomains picks the bodies
 * to copy, DuplicateSupportBody copies each and redirects the supports, and RecordDuplicate notes
 * which domain became which. The support getters then answer from the redirected lists, so they
 * depend on Set having run. Lists count from 1, and a support's number is its position in each
 * support list. Linked and special sections are held as raw pointers that the destructor deletes.
 */
#include "ribbon/model/ZIMTopRibMacroTool.h"

#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMRibTopOp.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopologicalOperator.h"

namespace {

constexpr double kFaceExtrapolRatio = 1.4;
constexpr double kOldFaceExtrapolRatio = 1.2;

// With a size of 3, indices 1 to 3 pass and 0 and 4 fail; with an empty list every index fails.
constexpr bool IsInRange(int iIndex, int iSize) { return iIndex >= 1 && iIndex <= iSize; }

void RequireInRange(int iIndex, int iSize) {
  if (!IsInRange(iIndex, iSize)) ThrowInternalError(kCodeBadSupport);
}

}  // namespace

// The configuration's level decides the starting ratio, 1.4 with the level and 1.2 without, so
// that older levels keep their results. SetFaceExtrapolRatioVsVolumeBox can replace it later.
ZIMTopRibMacroTool::ZIMTopRibMacroTool(ZIMSoftwareConfiguration* iConfig)
    : _Config(iConfig),
      _FaceExtrapolRatio(HasLevel(ZIMQRXVersionLevel_DefaultExtrapolRatioVsVolumeBoxValueChange, iConfig,
                                  "ZIMTopRibMacroTool::ZIMTopRibMacroTool")
                             ? kFaceExtrapolRatio
                             : kOldFaceExtrapolRatio) {}

ZIMTopRibMacroTool::~ZIMTopRibMacroTool() {
  _RibInit = nullptr;
  for (SpecialSection& special : _SpecialSections) {
    // The local owner deletes the section at the end of each pass, even when ClearOutputs throws,
    // and the emptied entry no longer points to it.
    const std::unique_ptr<ZIMTopRibNuplet> section(std::exchange(special.section, nullptr));
    // A destructor is noexcept by default, so an exception that left it would end the program.
    try {
      if (section) section->ClearOutputs();
    } catch (...) {
      ZIMQRXnull();
    }
  }

  // Extra sections are linked too: once detached, each is deleted exactly once.
  for (ZIMTopRibNuplet* section : _LinkedSections)
    if (section)
      for (const int end : kBothEnds) section->ExtractExtraNuplet(end);
  // The slot is emptied before the delete starts. Slots that were already null cost nothing, since
  // deleting null does nothing.
  for (int index = 1; index <= _LinkedSections.Size(); ++index) delete UnLinkNuplet(index);
  // The tools go after the sections, so they still exist while the sections are being deleted.
  _Tools.clear();
  _ExitContacts.clear();
}

void ZIMTopRibMacroTool::Set(ZIMBody* iCreationBody, int iNbSupports, const ZIMListPtrZIMBody* iSupportBodies,
                             const ZIMListPtrZIMDomain* iSupportDomains, const ZIMRawCollint* iOrientations,
                             const ZIMRawCollint* iDuplicationFlags, ZIMRibTopOp* iRibTopOp) {
  // The macro tests a condition here, not a pointer: once the supports are set, a second call
  // leaves before it changes anything.
  ZIM_RETURN_IF_NULL(!_AreSupportsSet);
  _CreationBody = iCreationBody;
  _NbSupports = iNbSupports;
  _RibTopOp = iRibTopOp;
  ZIMListPtrZIMBody bodies = iSupportBodies ? *iSupportBodies : ZIMListPtrZIMBody();
  _SupportBodies.Append(bodies);
  _AdditionalDomains.Resize(_SupportBodies.Size());
  if (iOrientations) _SupportOrientations.Append(*iOrientations);

  ZIM_RETURN_IF_NULL(iSupportDomains);
  ZIMListPtrZIMDomain domains = *iSupportDomains;
  // Without flags each domain gets 1. The cast keeps the low eight bits, so -1 is stored as 255
  // and still counts as set, while 256 becomes 0.
  for (int support = 1; support <= domains.Size(); ++support)
    _DuplicationFlags.Append(iDuplicationFlags ? static_cast<unsigned char>((*iDuplicationFlags)[support]) : 1);

  if (!_CreationBody)
    Trace("WARNING : ZIMTopRibMacroTool sans domaine");
  else if (!TakeSupportDomains(bodies, domains))
    return;

  if (_RibTopOp) _RibTopOp->UpdateSupports(&bodies, _CreationBody, &domains, &_SupportDomains);
  _RelimModes.Resize(_NbSupports, kDefaultRelimMode);
  _AreSupportsSet = true;
}

// Works in two passes, so that a body is copied once however many supports lie on it: with
// supports 1 and 2 on two domains of the same foreign body, toDuplicate holds that body once.
bool ZIMTopRibMacroTool::TakeSupportDomains(const ZIMListPtrZIMBody& iBodies, const ZIMListPtrZIMDomain& iDomains) {
  ZIMListPtrZIMBody toDuplicate;
  for (int support = 1; support <= iDomains.Size(); ++support) {
    ZIMDomain* domain = iDomains[support];
    if (domain && !_SupportDomains.Contains(domain)) {
      ZIMBody* body = iBodies[support];
      // A domain of another body is copied whatever its flag says. One already in the creation
      // body is copied only if it cannot be modified and its flag is set.
      if (body != _CreationBody || (!domain->IsModifiable() && _DuplicationFlags[support])) {
        if (body) domain->Touch(body);
        toDuplicate.AppendIfAbsent(body);
      }
    }
    // Null and repeated domains are appended too, which keeps positions equal to support numbers.
    // DuplicateSupportBody later overwrites the originals that were copied.
    _SupportDomains.Append(domain);
  }
  for (ZIMBody* body : toDuplicate) {
    ZIM_RETURN_IF_NULL(body, false);
    DuplicateSupportBody(body, iBodies, iDomains);
  }
  return true;
}

void ZIMTopRibMacroTool::DuplicateSupportBody(ZIMBody* iBody, const ZIMListPtrZIMBody& iBodies,
                                              const ZIMListPtrZIMDomain& iDomains) {
  // Listed first, because the creation body replaces its own domains in place.
  ZIMListPtrZIMDomain sources;
  for (int index = 1; index <= iBody->GetNbDomains(); ++index) sources.Append(iBody->GetDomain(index));
  const auto duplicator = _CreationBody->CreateSmartDuplicator(iBody, ZIMTopData(_Config));
  duplicator->TransferTouch(true);
  duplicator->Run();
  // Every domain of the body is recorded, not just those that carry supports, so
  // GetDuplicatedDomain can answer for its other domains as well.
  for (ZIMDomain* source : sources) RecordDuplicate(source, duplicator->GetDuplicatedDomain(source));

  // Supports mostly lie on faces of one shell, whose faces are asked about once.
  const auto isAskedBefore = [&](int iSupport) {
    // Compares the input lists, which stay as they were while the loop below rewrites the members.
    // If supports 1 and 3 share a domain, the faces are checked at 1 and skipped at 3.
    for (int earlier = 1; earlier < iSupport; ++earlier)
      if (iBodies[earlier] == iBody && iDomains[earlier] == iDomains[iSupport]) return true;
    return false;
  };
  for (int support = 1; support <= iBodies.Size(); ++support) {
    if (iBodies[support] != iBody) continue;
    _SupportBodies[support] = _CreationBody;
    // There may be fewer domains than bodies, and a domain may be null; such a support still gets
    // its new body.
    if (support > iDomains.Size() || !iDomains[support]) continue;
    _SupportDomains[support] = duplicator->GetDuplicatedDomain(iDomains[support]);
    if (!isAskedBefore(support) && !duplicator->SharesFacesOf(iDomains[support]))
      ThrowInternalError(kCodeImpossibleState);
  }
}

// Keeps the pairs one to one. The same pair again is ignored, but a source with a second copy, or
// a copy with a second source, throws.
void ZIMTopRibMacroTool::RecordDuplicate(ZIMDomain* iSource, ZIMDomain* iCopy) {
  for (const auto& [source, copy] : _DuplicatedDomains) {
    if (source == iSource && copy == iCopy) return;
    if (source == iSource || copy == iCopy) ThrowInternalError(kCodeImpossibleState);
  }
  _DuplicatedDomains.Append(DuplicatedDomain{iSource, iCopy});
}

void ZIMTopRibMacroTool::UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew) {
  if (_CreationBody == iOld) _CreationBody = iNew;
  for (const auto& tool : _Tools)
    if (tool) tool->UpdateWithNewBody(iOld, iNew);
}

// The factory and ZIMTopData are fixed here; later calls of GetTopologicalOperator change only the
// body and the journal.
ZIMTopologicalOperator* ZIMTopRibMacroTool::MakeTopologicalOperator(ZIMBody* iBody, ZIMQRXJournalList* iJournal) {
  _TopologicalOperator = std::make_unique<ZIMTopologicalOperator>(
      iBody->GetFactory(), ZIMTopData(GetSoftwareConfiguration(), iJournal), iBody);
  return _TopologicalOperator.get();
}

ZIMBody* ZIMTopRibMacroTool::GetSupportBody(int iSupport, int) { return _SupportBodies[iSupport]; }

ZIMDomain* ZIMTopRibMacroTool::GetSupportDomain(int iSupport, bool* oIsDuplicated, int) {
  RequireInRange(iSupport, _SupportDomains.Size());
  // This is the flag stored by Set, which permits a copy. Whether one was recorded is what
  // GetDuplicatedDomain tells.
  if (oIsDuplicated) *oIsDuplicated = _DuplicationFlags[iSupport] != 0;
  return _SupportDomains[iSupport];
}

int ZIMTopRibMacroTool::GetSupportOrientation(int iSupport, int) const {
  RequireInRange(iSupport, _SupportOrientations.Size());
  return _SupportOrientations[iSupport];
}

ZIMDomain* ZIMTopRibMacroTool::GetAdditionalDomain(int iSupport) const {
  return IsInRange(iSupport, _AdditionalDomains.Size()) ? _AdditionalDomains[iSupport] : nullptr;
}

ZIMDomain* ZIMTopRibMacroTool::GetDuplicatedDomain(ZIMDomain* iDomain) const {
  for (const auto& [source, copy] : _DuplicatedDomains)
    if (source == iDomain) return copy;
  return nullptr;
}

int ZIMTopRibMacroTool::GetSideToKeep(int iSupport) {
  // Tested before the last position, so a support that is both first and last gets the left side.
  if (iSupport == kFirstSupport) return kSideLeft;
  return iSupport == _SupportBodies.Size() ? kSideRight : kSideUnknown;
}

void ZIMTopRibMacroTool::SetDefaultTypeSol(int iType) {
  _DefaultSolType = iType;
  if (iType != kSolIn && iType != kSolOut && iType != kSolConfused && iType != kSolAny)
    ThrowInternalError(kCodeBadSolutionType);
}

int ZIMTopRibMacroTool::GetSuppPropagType(int iSupport) const {
  if (_PropagTypes.IsEmpty()) return kDefaultPropagType;
  RequireInRange(iSupport, _PropagTypes.Size());
  return _PropagTypes[iSupport];
}

void ZIMTopRibMacroTool::SetSuppPropagType(int iSupport, int iType) {
  RequireInRange(iSupport, GetNbSupports());
  // The first call fills the list with the default. With three supports, setting the second to
  // kPropagAcrossAnyLink gives 2, 0, 2.
  _PropagTypes.Resize(GetNbSupports(), kDefaultPropagType);
  _PropagTypes[iSupport] = iType;
}

int ZIMTopRibMacroTool::GetSupportRelimMode(int iSupport) const {
  return IsInRange(iSupport, _RelimModes.Size()) ? _RelimModes[iSupport] : 0;
}

void ZIMTopRibMacroTool::SetSupportRelimMode(int iSupport, int iMode) {
  if (IsInRange(iSupport, _RelimModes.Size())) _RelimModes[iSupport] = iMode;
}

void ZIMTopRibMacroTool::ForgetSupCell(ZIMTopRibSupport* ioSupport) const {
  ZIM_RETURN_IF_NULL(ioSupport);
  ioSupport->SetSuppCell(nullptr);
}

bool ZIMTopRibMacroTool::ShouldConsiderInternalExits() {
  ZIMQRXnull();
  return false;
}

int ZIMTopRibMacroTool::LinkNuplet(ZIMTopRibNuplet* iSection) {
  _LinkedSections.Append(iSection);
  return _LinkedSections.Size();
}

ZIMTopRibNuplet* ZIMTopRibMacroTool::UnLinkNuplet(int iIndex) {
  RequireInRange(iIndex, _LinkedSections.Size());
  // The slot stays, as null, so the other indices hold: after linking three sections and unlinking
  // index 2, the next one linked gets 4.
  return std::exchange(_LinkedSections[iIndex], nullptr);
}

void ZIMTopRibMacroTool::SetSpecialNuplet(ZIMTopRibNuplet* iSection, const std::array<int, 3>& iTypes, int iScar) {
  _SpecialSections.Append(SpecialSection{iSection, iTypes, iScar});
}

ZIMTopRibNuplet* ZIMTopRibMacroTool::GetSpecialNuplet(int iIndex, std::array<int, 3>& oTypes, int* oScar) const {
  const SpecialSection& special = _SpecialSections[iIndex];
  oTypes = special.types;
  if (oScar) *oScar = special.scar;
  return special.section;
}

void ZIMTopRibMacroTool::RemoveSpecialNuplet(int iFirst, int iLast) {
  // Goes downwards because each removal shifts the later entries. Removing 2 to 3 of four takes 3,
  // then 2, and leaves the old 1 and 4; going upwards would take the old 4 instead of 3. The
  // destructor no longer sees the removed sections, so deleting them falls to the caller.
  for (int index = iLast; index >= iFirst; --index) _SpecialSections.RemovePosition(index);
}

void ZIMTopRibMacroTool::SetSwitchRibbon(ZIMTopRib* iRibbon, int iSide) {
  // A ribbon recorded twice keeps its first side.
  if (iRibbon && !IsASwitchRibbon(iRibbon)) _SwitchRibbons.Append(SwitchRibbon{iRibbon, iSide});
}

ZIMTopRib* ZIMTopRibMacroTool::GetSwitchRibbon(int iIndex, int* oSide) const {
  if (!IsInRange(iIndex, _SwitchRibbons.Size())) return nullptr;
  if (oSide) *oSide = _SwitchRibbons[iIndex].side;
  return _SwitchRibbons[iIndex].ribbon;
}

bool ZIMTopRibMacroTool::IsASwitchRibbon(const ZIMTopRib* iRibbon) const {
  for (const SwitchRibbon& entry : _SwitchRibbons)
    if (entry.ribbon == iRibbon) return true;
  return false;
}

void ZIMTopRibMacroTool::Check() {
  // Holds until Set has supplied a body, since the constructor leaves the creation body null.
  if (!_CreationBody) CheckKO("CreationBody is NULL.", true);
  if (!_Config) CheckKO("SoftwareConfiguration is NULL.", true);
}
