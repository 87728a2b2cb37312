/*
 * Turns lists of candidate sections into relimitation ribbons, leaving the geometric work to hooks
 * that derived creators fill in. Run calls the hooks that find the supports, sections and ranges,
 * then walks the lists, turns a usable range into a ribbon in the container, and finally sets
 * directions, type and orientation. Section ownership moves along the way: from the creator's
 * lists to a ribbon, or to the caller through GetInitialRlmNupletsLists. Results must be read
 * before Clean, which also runs on destruction.
 */
#include "relimitation/initialisation/ZIMCreatRlmRib.h"

#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "draft/ribbon/ZIMDrftRib.h"
#include "relimitation/initialisation/ZIMRelimInit.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/bad_topology.h"

namespace {

/// The level label names the closed-ribbon creator, for which the test was first made.
constexpr const char* kRunLabel = "ZIMCreatRlmRibOnClosedRibbon::Run";

/// Whether a ribbon of the container already holds one of the sections iFirst to iLast of the list.
bool IsHeldByARibbon(const ZIMListPtrZIMRlmRib& iRibbons, const ZIMListPtrZIMTopRibNuplet& iList, int iFirst,
                     int iLast) {
  for (ZIMRlmRib* ribbon : iRibbons) {
    for (int index = iFirst; index <= iLast; ++index)
      if (ribbon->Contains(iList[index], nullptr, ZIMTopRib::kCheckConfusion, 0, 0, nullptr, false)) return true;
  }
  return false;
}

void DeleteSections(ZIMListPtrZIMTopRibNuplet& ioList) {
  // Each entry is nulled as it is deleted, so the list never holds a dangling pointer; a null
  // entry is harmless.
  for (ZIMTopRibNuplet*& section : ioList) delete std::exchange(section, nullptr);
  ioList.RemoveAll();
}

}  // namespace

// ---- Life and set-up -----------------------------------------------------------------------------------------------

ZIMCreatRlmRib::ZIMCreatRlmRib(ZIMBody* iCreationBody, ZIMBody* iInitialBody, ZIMShell* iRelimitingShell,
                               ZIMShell* iSkinShell, short iShellOrientation, short iSide, bool iConnect)
    : _CreationBody(iCreationBody),
      _InitialBody(iInitialBody),
      _RelimitingShell(iRelimitingShell),
      _SkinShell(iSkinShell),
      _Side(iSide),
      _Starts(std::in_place),
      _Ends(std::in_place),
      _Connects(iConnect),
      _ShellOrientation(iShellOrientation) {}

ZIMCreatRlmRib::~ZIMCreatRlmRib() {
  // Lists that still hold sections the creator does not own break the creator's contract; a destructor can only
  // report it.
  try {
    // The call is qualified because the derived part is already destroyed here: a derived creator
    // must release its own state in its own destructor.
    ZIMCreatRlmRib::Clean();
  } catch (const ZIMError&) {
    ZIMQRXnull();
  }
}

void ZIMCreatRlmRib::SetParting(ZIMParting* iParting, bool iIsUsable) {
  _Parting = iParting;
  _IsPartingUsable = iIsUsable;
}

void ZIMCreatRlmRib::SetDraftRibbon(ZIMDrftRib* iDraftRibbon) {
  _DraftRibbon = iDraftRibbon;
  // An index set earlier wins, as when the closed-ribbon creator sets it in its constructor; a
  // null draft ribbon is then accepted without a report.
  if (_DraftSupportIndex != 0) return;
  ZIM_RETURN_IF_NULL(_DraftRibbon);
  _DraftSupportIndex = _Side == ZIMRelimInit::kConvexSide ? _DraftRibbon->GetConvexRlmDrftSpprtIndex()
                                                          : _DraftRibbon->GetConcavRlmDrftSpprtIndex();
}

ZIMSoftwareConfiguration* ZIMCreatRlmRib::GetSoftwareConfiguration() const {
  if (_MacroTool) return _MacroTool->GetSoftwareConfiguration();
  ZIM_RETURN_IF_NULL(_DraftRibbon, nullptr);
  ZIMTopRibMacroTool* draftMacroTool = _DraftRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(draftMacroTool, nullptr);
  return draftMacroTool->GetSoftwareConfiguration();
}

// ---- Creation ------------------------------------------------------------------------------------------------------

void ZIMCreatRlmRib::Run() {
  // Made before the hooks, which may compute with it and need its macro tool.
  _WorkingRib = std::make_unique<ZIMRlmRib>(nullptr, 0);
  ZIM_RETURN_IF_NULL(_MacroTool);
  _WorkingRib->SetMacroTool(_MacroTool);

  SetSupportCellsAndOrientations();
  // The loop below depends on this hook for the lists, their ranges and the choice of a container.
  UpdateInitialNuplets();
  UpdateRlmMacroTool();

  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool recomputesConfusedStates = GetQRXLevel(config, kRunLabel) < ZIMQRXVersionLevel_Fillet_R18SP5;
  bool isFirst = true;
  for (int index = 0; index < _InitialNuplets.GetNbLists(); ++index) {
    // Without the container, only the first usable list makes a ribbon; the others stay as alternatives to it.
    if (!isFirst && !_UseInitsContainer) break;
    const int position = index + 1;
    // Both arrays need an entry for this list: at index 2, position is 3, so each must hold at
    // least three. Clean is virtual, so derived state is released too before the throw.
    if (!_Starts || !_Ends || _Starts->Size() < position || _Ends->Size() < position) {
      Clean();
      ThrowBadTopology();
    }
    const int start = (*_Starts)[position];
    const int end = (*_Ends)[position];
    if (recomputesConfusedStates) SetNupletStatusIfConfused(index);

    ZIMListPtrZIMTopRibNuplet& list = _InitialNuplets.GetList(position);
    const int size = list.Size();
    // A range outside the list marks it as unusable: with 5 sections, start 0 and end 3 skip it.
    // Its sections stay in place, and the next list can still become the first.
    if (start < 1 || start > size || end < 1 || end > size) continue;

    // Created only once a list passes the range test, so a missing container means that no list
    // was usable; the closed-ribbon creator relies on this to decide on its retry.
    if (!_Container) _Container.emplace();
    for (ZIMRlmRib* ribbon : *_Container) ZIM_RETURN_IF_NULL(ribbon);
    // For a duplicate, the whole list is deleted, not only the sections from start to end.
    if (!IsHeldByARibbon(*_Container, list, start, end))
      AppendRibbonOfList(position, list, start, end);
    else
      DeleteSections(list);

    if (isFirst) {
      _FirstListIndex = index;
      isFirst = false;
    }
  }

  if (!_Container) _WorkingRib.reset();
  UpdateExportedPart();
  // An index of 0 or more means that a list passed the range test; UpdateInitRibbons would report
  // a missing container.
  if (_FirstListIndex >= 0) UpdateInitRibbons();
}

void ZIMCreatRlmRib::AppendRibbonOfList(int iPosition, ZIMListPtrZIMTopRibNuplet& ioList, int iStart, int iEnd) {
  auto ribbon = std::make_unique<ZIMRlmRib>(nullptr, 0);
  ribbon->SetMacroTool(_MacroTool);
  ribbon->SetList(ioList, iStart, iEnd, kForward);
  // The flags are optional and may be fewer than the lists; a list without a flag counts as 0. The
  // query avoids setting a ribbon that is already set.
  if (_PropagateBeforeCompletion && iPosition <= _PropagateBeforeCompletion->Size() &&
      (*_PropagateBeforeCompletion)[iPosition] != 0 && !_MacroTool->QueryPropagateBeforeCompletion(ribbon.get()))
    _MacroTool->SetPropagateBeforeCompletion(ribbon.get());
  // Must come before the list is emptied, since the draft ribbon is given the sections through it.
  if (_DraftRibbon) _DraftRibbon->RemoveList(ioList);
  // The ribbon owns the sections now.
  ioList.RemoveAll();
  _Container->Append(ribbon.release());
}

void ZIMCreatRlmRib::UpdateInitRibbons() {
  // Comes first because the loop copies the resulting _RibOrientation to each ribbon.
  UpdateOrientForRlmRib();
  ZIM_RETURN_IF_NULL(_Container);
  for (ZIMRlmRib* ribbon : *_Container) {
    ZIM_RETURN_IF_NULL(ribbon);
    if (!_Connects) {
      ribbon->SetDirection(kForward, true);
      ribbon->SetDirection(kBackward, true);
    }
    ribbon->SetTypeOfRlmRib(ZIMRlmRib::kTypeFromNewSection);
    ribbon->SetOrientation(_RibOrientation);
  }
}

// ---- Results -------------------------------------------------------------------------------------------------------

ZIMRlmRib* ZIMCreatRlmRib::GetFirstAndSoleRlmRib() const {
  // An empty container is reported like a missing one, so First is never asked of an empty list.
  ZIM_RETURN_IF_NULL(_Container && !_Container->IsEmpty(), nullptr);
  return _Container->First();
}

void ZIMCreatRlmRib::GetInitialRlmNupletsLists(ZIMArrayOfNupletsLists& oLists, int& oFirstIndex, ZIMRawCollint& oStarts,
                                               ZIMRawCollint& oEnds) {
  oLists.StealData(_InitialNuplets);
  oFirstIndex = std::exchange(_FirstListIndex, -1);
  oStarts = _Starts ? std::move(*_Starts) : ZIMRawCollint();
  oEnds = _Ends ? std::move(*_Ends) : ZIMRawCollint();
  // Moving out of an optional leaves it engaged; the resets make the ranges truly absent, which
  // Run tests for.
  _Starts.reset();
  _Ends.reset();
}

// The pointer leads into the creator itself, so it is valid only until Clean or destruction; copy
// the ribbon pointers out before then.
ZIMListPtrZIMRlmRib* ZIMCreatRlmRib::GetInitialRibsContainer(bool& oSingleBestSkinFace, bool& oSeveralBestSkinFaces) {
  oSingleBestSkinFace = _HasSingleBestSkinFace;
  oSeveralBestSkinFaces = _HasSeveralBestSkinFaces;
  return _Container ? &*_Container : nullptr;
}

// ---- Lifetime ------------------------------------------------------------------------------------------------------

void ZIMCreatRlmRib::Clean() {
  _Starts.reset();
  _Ends.reset();
  _WorkingRib.reset();
  _Container.reset();
  _PropagateBeforeCompletion.reset();

  // Owned sections are deleted while the lists still hold them; the next call then empties the
  // array itself.
  if (_DeletesNupletsOnClean) _InitialNuplets.CleanNuplets(ZIMArrayOfNupletsLists::kKeepNone, false);
  _InitialNuplets.Clean(true, ZIMArrayOfNupletsLists::kKeepNone);

  _CreationBody = nullptr;
  _InitialBody = nullptr;
  _RelimitingShell = nullptr;
  _SkinShell = nullptr;
  _Parting = nullptr;
  _MacroTool = nullptr;
  _DraftRibbon = nullptr;
  _FirstListIndex = -1;
}

// Faces and orientations are parallel lists, so they are emptied together; clearing one alone
// would pair later faces with stale orientations.
void ZIMCreatRlmRib::ResetData() {
  _RelimitingFaces.RemoveAll();
  _ComplementaryFaces.RemoveAll();
  _SkinFaces.RemoveAll();
  _RelimitingOrientations.RemoveAll();
  _ComplementaryOrientations.RemoveAll();
  _SkinOrientations.RemoveAll();
}
