// The fillet relimitation's life, its context and the simpler hooks of the relimitation loop.

#include "fillet/relimitation/ZIMRlmBlend.h"

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMSupContact.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/connection.h"
#include "ribbon/utilities/relimitation_conversions.h"

namespace {

// Ribbons are compared by address. The lists count from 1, so the loop has to include Size()
// itself.
bool IsListed(const ZIMListPtrZIMTopRib& iList, const ZIMTopRib* iRib) {
  for (int index = 1; index <= iList.Size(); ++index)
    if (iList[index] == iRib) return true;
  return false;
}

/// The cuttings that the clean-up of a support ribbon withdraws.
void UnsetSupportRibCuttings(ZIMRlmRib* ioRib, const ZIMListPtrZIMTopRib& iKept) {
  if (!IsListed(iKept, ioRib)) ioRib->UnsetCutting(1, false, true, false, false, true);
}

}  // namespace

// ---- Life -----------------------------------------------------------------------------------------------------------

ZIMRlmBlend::ZIMRlmBlend(bool iRelimitSkin, ZIMBlendTopOp* iBlendTopOp)
    : ZIMBlendRlm(iBlendTopOp, iRelimitSkin), _BlendTopOp(iBlendTopOp) {}

// The call is qualified because virtual dispatch in a destructor stops at this class anyway. The
// base's destructor runs after it, and a Clean already done by the caller does no harm.
ZIMRlmBlend::~ZIMRlmBlend() { ZIMRlmBlend::Clean(); }

// The order follows ownership: self-intersection pieces first, then ribbons made by makers, then
// the ribbons of the list if vertex blends exist, and only then the plain members and the base.
// The operator pointer and the keep list are dropped late because the steps before may still
// consult them.
void ZIMRlmBlend::Clean() {
  // Support ribbons kept from the self-intersection are this object's alone.
  std::erase_if(_SupportRibs, [this](SupportRib& ioEntry) {
    // Ribbons made by a planar ribbon maker stay in the vector here; the loop over the makers
    // below takes them out one by one.
    if (ioEntry.origin != SupportRibOrigin::kSelfIntersection) return false;
    // Returning true destroys the entry and its ribbon with it, so the cuttings must be withdrawn
    // while the ribbon is still alive.
    if (ioEntry.rib) UnsetSupportRibCuttings(ioEntry.rib.get(), _KeepCuttingRibs);
    return true;
  });

  // A maker owns the macro tool of the ribbon it made, so that ribbon goes before the maker.
  for (std::unique_ptr<ZIMPlanarRibMaker>& maker : _PlanarRibMakers) {
    if (ZIMRlmRib* made = maker ? maker->ReadRib() : nullptr) ForgetMadeRib(made);
    maker.reset();
  }
  _PlanarRibMakers.clear();

  // The vertex blends keep the ribbons of the list until their driver goes.
  if (_VertexBlending) {
    // The pointers are copied first because RemoveAll empties the list that GetRlmRib reads.
    // Connexions go while both their ribbons still exist, and the driver is reset last, after the
    // ribbons it works on are deleted.
    std::vector<ZIMRlmRib*> ribbons;
    for (int index = 1; index <= GetNumberOfRibs(); ++index) ribbons.push_back(GetRlmRib(index));
    RemoveAllConnexions();
    RemoveAll();
    _MinRibs.RemoveAll();
    for (ZIMRlmRib* ribbon : ribbons) delete ribbon;
    _VertexBlending.reset();
  }

  _BlendTopOp = nullptr;
  _EdgeReportingJournal = nullptr;
  // This list may be emptied only now: both ways of dropping a support ribbon above look in it to
  // decide whether cuttings stay.
  _KeepCuttingRibs.RemoveAll();
  _SupportRibs.clear();
  _ReachedEnds.clear();
  _ReachedExits.clear();
  _IgnoreSharpEdgeContacts.clear();
  ZIMBlendRlm::Clean();
}

// A made ribbon can be in the relimitation list, among the support ribbons, in both or in neither.
// It is first detached from everything that refers to it, and then released once by whichever
// owner holds it.
void ZIMRlmBlend::ForgetMadeRib(ZIMRlmRib* iMade) {
  const auto support = std::find_if(_SupportRibs.begin(), _SupportRibs.end(), [iMade](const SupportRib& iEntry) {
    return iEntry.rib.get() == iMade && iEntry.origin == SupportRibOrigin::kPlanarRibMaker;
  });
  const int position = Locate(iMade);
  // Connexions are removed before the ribbon leaves the list or is destroyed, so none is left
  // pointing to a dead ribbon.
  if (position > 0 || support != _SupportRibs.end()) RemoveConnexion(iMade);
  if (position > 0) {
    RemoveFromList(iMade);
    _MinRibs.RemoveValue(iMade);
  }
  // The support entry holds a unique_ptr, so erasing it deletes the ribbon. The explicit delete is
  // therefore only for a ribbon that was in the list alone; doing both would free it twice.
  if (support != _SupportRibs.end()) {
    UnsetSupportRibCuttings(iMade, _KeepCuttingRibs);
    _SupportRibs.erase(support);
  } else if (position > 0) {
    delete iMade;
  }
}

// ---- Context --------------------------------------------------------------------------------------------------------

ZIMSoftwareConfiguration* ZIMRlmBlend::GetSoftwareConfiguration() const {
  ZIM_RETURN_IF_NULL(_BlendTopOp, nullptr);
  return _BlendTopOp->GetSoftwareConfiguration();
}

ZIMBody* ZIMRlmBlend::GetCreationBody() const {
  ZIM_RETURN_IF_NULL(_BlendTopOp, nullptr);
  ZIMBlendRib* current = _BlendTopOp->GetCurrentBlendRib();
  ZIM_RETURN_IF_NULL(current, nullptr);
  ZIMTopRibMacroTool* macroTool = current->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  return macroTool->GetCreationBody();
}

std::unique_ptr<ZIMSelfIntersect> ZIMRlmBlend::CreateSelfIntersect() {
  return std::make_unique<ZIMFilSelfIntersect>(this, _BlendTopOp);
}

// ---- Scars, connexions and extrapolation ----------------------------------------------------------------------------

bool ZIMRlmBlend::HasCompatibleNumScar(ZIMRlmRib* iRib1, ZIMRlmRib* iRib2) {
  ZIM_RETURN_IF_NULL(iRib1 && iRib2, false);
  const int scar1 = iRib1->GetNumScar();
  const int scar2 = iRib2->GetNumScar();
  // The scar test applies only to two different ribbons that both have a number; a scar of 0 sets
  // no condition, and the support domains alone then decide.
  if (scar1 != 0 && scar2 != 0 && iRib1 != iRib2) {
    const int smaller = std::min(scar1, scar2);
    const bool sameScar = scar1 == scar2 && iRib1->GetRelativeOrientation() == iRib2->GetRelativeOrientation();
    // The two scars of one fillet ribbon end are numbered 2k - 1 and 2k.
    const bool pairedScars = std::max(scar1, scar2) == smaller + 1 && smaller % 2 == 1;
    // Scars 3 and 4 pass, as the smaller is odd, whatever their orientations; 2 and 3 are refused
    // because they belong to different pairs. Two equal scars pass only with equal relative
    // orientations.
    if (!sameScar && !pairedScars) return false;
  }
  ZIMTopRibMacroTool* macroTool1 = iRib1->GetMacroTool();
  ZIMTopRibMacroTool* macroTool2 = iRib2->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool1 && macroTool2, false);
  // Domains are compared side by side, 1 with 1 and 2 with 2, never crosswise; one match is
  // enough.
  return macroTool1->GetSupportDomain(1) == macroTool2->GetSupportDomain(1) ||
         macroTool1->GetSupportDomain(2) == macroTool2->GetSupportDomain(2);
}

int ZIMRlmBlend::CanBeConnected(ZIMRlmRib* iRib1, ZIMRlmNuplet* iNuplet1, int iDir1, ZIMRlmRib* iRib2,
                                ZIMRlmNuplet* iNuplet2, int iDir2, bool iCheckSelfClosing) {
  // The base is asked first because its verdict is the answer wherever the tests below do not
  // replace it, missing links included.
  const int verdict = ZIMBlendRlm::CanBeConnected(iRib1, iNuplet1, iDir1, iRib2, iNuplet2, iDir2, iCheckSelfClosing);
  ZIM_RETURN_IF_NULL(iRib1 && iRib2 && iNuplet1 && iNuplet2, verdict);
  ZIMTopRibMacroTool* macroTool1 = iRib1->GetMacroTool();
  ZIMTopRibMacroTool* macroTool2 = iRib2->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool1 && macroTool2, verdict);

  // One out-section is enough for the domain test. Its result replaces the base's verdict,
  // whatever that was.
  const bool anyOut =
      iNuplet1->GetRlmType() == ZIMRlmNuplet::kRlmOut || iNuplet2->GetRlmType() == ZIMRlmNuplet::kRlmOut;
  if (anyOut &&
      macroTool1->GetSupportDomain(RelimitingIndexOf(iRib1)) != macroTool2->GetSupportDomain(RelimitingIndexOf(iRib2)))
    return kEndGoesOn;

  if (!HasLevel(ZIMQRXVersionLevel_Rib_RelimComplEnhancement, iRib1->GetSoftwareConfiguration(),
                "ZIMRlmBlend::CanBeConnected") ||
      iRib1 == iRib2 || iRib1->GetNumScar() != iRib2->GetNumScar())
    return verdict;

  // From here on, each early return keeps the base's verdict; kEndInvalid is reached only when no
  // test has let the join pass.
  const int relimiting = RelimitingIndexOf(iRib1);
  if (iNuplet1->GetRlmType() != ZIMRlmNuplet::kRlmIn) {
    if (!iNuplet1->IsComplete(iDir1, relimiting)) return verdict;
  } else if (iNuplet2->GetRlmType() == ZIMRlmNuplet::kRlmOut &&
             iRib1->InNupletHasToBeCompleted(iDir1, ToRlmInNuplet(iNuplet1), ToRlmOutNuplet(iNuplet2), false)) {
    return verdict;
  }
  // A last exported index of 0 is taken as nothing exported in that direction, so there is no
  // range to collide with.
  if (iRib2->LastExported(iDir2) == 0) return verdict;

  // A join inside the part of the second ribbon that is already exported would cut the skin twice.
  ZIMSupContact contact;
  // Only the contact that the call fills in is used; its answer is not looked at.
  iNuplet1->IsOnTrack(iDir1, iNuplet2, iDir2, SkinIndexOf(iRib1), &contact);
  const int index2 = iRib2->GetNupletIndex(iNuplet2);
  const int lastExported = iRib2->LastExported(iDir2);
  // Multiplying by the direction makes one test serve both ends. With iDir2 = -1 and a last
  // exported index of 5, section 3 gives (3 - 5) * -1 = 2, beyond the exported part, and the
  // verdict stands; section 7 gives -2 and goes on towards refusal.
  if ((index2 - lastExported) * iDir2 > 0) return verdict;
  const ZIMCell* link = contact.GetLinkCell();
  // Exactly at the last exported section, the join is refused only if the contact's link cell is
  // an edge.
  if (index2 == lastExported && !(link && link->GetDimension() == kEdgeDimension)) return verdict;
  return kEndInvalid;
}

int ZIMRlmBlend::CanBeConnected(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond) {
  return CanBeConnected(iFirst, RibbonEndNuplet(iFirst, kForward), kForward, iSecond,
                        RibbonEndNuplet(iSecond, kBackward), kBackward, false);
}

bool ZIMRlmBlend::SkinCanBeExtrapolated(ZIMRlmRib* iRib, int iDirection) {
  ZIM_RETURN_IF_NULL(iRib, false);
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_ExtrapolationBeforeRelimitation, iRib->GetSoftwareConfiguration(),
                "ZIMRlmBlend::SkinCanBeExtrapolated"))
    return false;
  if (!iRib->HasToPropag(iDirection) || !iRib->HasToExtrPropag(iDirection)) return false;

  ZIMTopRib* relimited = iRib->GetRibToRelimit();
  ZIMBlendRib* skinRib = relimited ? relimited->GetAsBlendRib() : nullptr;
  ZIMRlmNuplet* last = RibbonEndNuplet(iRib, iDirection);
  ZIM_RETURN_IF_NULL(skinRib && last, false);
  const ZIMSupContact contact = last->GetSupContact(iDirection, SkinIndexOf(iRib));
  // The contact type is a set of bits, so the border bit is masked out rather than compared for
  // equality.
  if ((contact.GetContactType() & kContactOnBorder) == 0) return false;
  // The relative orientation turns the relimitation ribbon's direction into the skin ribbon's:
  // with orientation -1, the end +1 here is the end -1 there.
  return skinRib->CanExtrapolate(iRib->GetRelativeOrientation() * iDirection, contact.GetLinkCell());
}

bool ZIMRlmBlend::ShouldBeExtrapolatedInThisDirection(ZIMRlmRib* iRib, int iDirection, ZIMRlmRib*, int) {
  ZIM_RETURN_IF_NULL(iRib, true);
  if (!iRib->HasToPropag(iDirection) || !EndsOnFreeBorder(*iRib, iDirection)) return true;
  ZIMTopRib* relimited = iRib->GetRibToRelimit();
  ZIMBlendRib* skinRib = relimited ? relimited->GetAsBlendRib() : nullptr;
  const ZIMBlendParams* options = skinRib ? skinRib->GetSkinOptions() : nullptr;
  ZIM_RETURN_IF_NULL(options, false);
  // Orientation -1 with direction -1 gives a product of 1 and so skin end 2; orientation 1 with
  // direction -1 gives skin end 1.
  const int end = iRib->GetRelativeOrientation() * iDirection > 0 ? 2 : 1;
  return !(options->GetRelimitationMode(end) == ZIMBlendParams::kRelimitationMin &&
           options->GetMinOption(end) == ZIMBlendParams::kMinNoExtension);
}

void ZIMRlmBlend::UpdateCuttingsAndMerge() {
  ZIMBlendRlm::UpdateCuttingsAndMerge();
  for (SupportRib& entry : _SupportRibs) {
    if (entry.origin != SupportRibOrigin::kPlanarRibMaker || !entry.rib) continue;
    entry.rib->UpdateInternalCutting(ZIMTopRib::kEffectiveEnd, ZIMTopRib::kEffectiveEnd, ZIMTopRibNuplet::kAllSupports);
    entry.rib->UpdateEndCutting(kBothDirections);
  }
}

bool ZIMRlmBlend::ConnectRibWithRib(ZIMTopRib* iRib1, int& ioIndex1, int iDir1, ZIMTopRib* iRib2, int& ioIndex2,
                                    int iDir2, ZIMTopRibNupletConnexion* iConnexion, bool) {
  UpdateStateOnComplement(iRib1, ioIndex1, iDir1, iRib2, ioIndex2, iDir2, false);
  ConnectRib(iRib1, ioIndex1, iDir1, iRib2, ioIndex2, iDir2, iConnexion, nullptr);
  return true;
}

void ZIMRlmBlend::UnsetPropagationOnConnectedRibbons(int iDirection, ZIMRlmRib* iRib1, int iIndex1, ZIMRlmRib* iRib2) {
  ZIMBlendRlm::UnsetPropagationOnConnectedRibbons(iDirection, iRib1, iIndex1, iRib2);
  if (!iRib2) return;
  ZIMListPtrZIMRlmRib passed;
  ZIMRlmRib* last = nullptr;
  // The walk starts at iRib2 and goes against iDirection. A closed chain, or one that passes no
  // ribbon, has no outer end to settle and is left alone.
  const bool isOpen = GetNextRibs(-iDirection, iRib2, passed, last);
  if (!isOpen || !last || passed.IsEmpty()) return;
  // This is the section at the end of the last ribbon that faces -iDirection, the same end whose
  // freedom may be withdrawn below.
  const int lastIndex = iDirection == kForward ? last->GetStartOfRib() : last->GetEndOfRib();
  int connexionIndex = 0;
  if (!CanDuplicateRlmRib(-iDirection, last, lastIndex, iRib1, iIndex1, connexionIndex))
    last->UnsetFreeDir(-iDirection);
}

bool ZIMRlmBlend::NewNotchesActivated(ZIMRlmRib*) {
  return HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_One, GetSoftwareConfiguration(),
                  "ZIMRlmBlend::NewNotchesActivated");
}

// Selections are appended behind whatever the caller's list already holds. The pointers are
// borrowed and die with the next Clean.
void ZIMRlmBlend::GetContactsForIgnoreSharpEdge(ZIMListPtrZIMLocalSelection& oSelections) const {
  for (const std::unique_ptr<ZIMLocalSelection>& selection : _IgnoreSharpEdgeContacts)
    oSelections.Append(selection.get());
}
