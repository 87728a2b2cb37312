// The skin relimitation of the fillet at the free ends of its ribbons: the min closing ribbons across the skin, the
// gathering of the end contacts of one skin ribbon, the none option, and the exits that closing ribbons may reach.

#include <algorithm>
#include <optional>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/relimitation/skin_ribbon.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ribbon_modes.h"
#include "math/ZIMMathVector.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMFace.h"

namespace {

/// The support type of a rolling support.
constexpr int kRollingSupport = 1;

/// The skin end (1 its start, 2 its end) that a ribbon end in that direction lies at.
int SkinEndOfDirection(int iDirection) { return iDirection < 0 ? 1 : 2; }

/// Whether the ribbon end still propagates and lies on a free border of its relimiting support.
bool IsActiveFreeEnd(ZIMRlmRib& iRib, int iDirection) {
  return iRib.HasToPropag(iDirection) && EndsOnFreeBorder(iRib, iDirection);
}

/// The end ribbons of a guide support of the skin: their free ends are not closed, but, with iWakes, each active one
/// wakes up the ends of its skin end, whose side joins ioSidesToActivate (a missing ribbon is reported and ends that).
/// Those that lie on a free border of the relimiting support stop being free.
void SettleGuideEnds(const ZIMListPtrZIMRlmRib& iEndRibs, const ZIMRawCollint& iEndDirs, const ZIMRawCollint& iEndSides,
                     bool iWakes, ZIMRawCollint& ioSidesToActivate) {
  // The sides gathered here are not woken at once. The caller hands them to CheckAndActivate,
  // which looks for ends of that side among the ribbons of the rolling supports, so an active free
  // end on a guide support wakes its counterpart there.
  if (iWakes) {
    for (int index = 1; index <= iEndRibs.Size(); ++index) {
      ZIMRlmRib* ribbon = iEndRibs[index];
      if (!ribbon) {
        ZIMQRXnull();
        break;
      }
      if (IsActiveFreeEnd(*ribbon, iEndDirs[index])) ioSidesToActivate.AppendIfAbsent(iEndSides[index]);
    }
  }
  // This pass runs whatever iWakes says, and it skips a missing ribbon where the pass above stops
  // at it.
  for (int index = 1; index <= iEndRibs.Size(); ++index)
    if (ZIMRlmRib* ribbon = iEndRibs[index]; ribbon && EndsOnFreeBorder(*ribbon, iEndDirs[index]))
      ribbon->UnsetFreeDir(iEndDirs[index]);
}

/// The ribbon and the section whose direction the min closing ribbon at the end takes: the end section itself, but on
/// a degenerate track, which gives no direction, the section before it, or the end of the ribbon before.
std::pair<ZIMRlmRib*, int> FindDirectionReference(ZIMRlmBlend& ioRelimitation, ZIMRlmRib* iRib, int iDirection,
                                                  ZIMRlmNuplet& iSection, int iEndIndex) {
  // Only the first track is looked at. A vertex as track means it has shrunk to a point; a missing
  // track is treated like a normal one and keeps the end section.
  ZIMCell* track = iSection.GetTrack(1);
  if (!track || track->GetDimension() != kVertexDimension) return {iRib, iEndIndex};
  const int stepBack = iEndIndex - iDirection;
  // The step goes inward, against the end's direction: for a forward end at section 5 it tries
  // section 4. With a single section at index 1 it gives 0, which is outside the ribbon, so the
  // neighbouring ribbon is tried next.
  if (stepBack >= iRib->GetLastIn(kBackward) && stepBack <= iRib->GetLastIn(kForward)) return {iRib, stepBack};
  // The neighbour is looked up behind the ribbon, and its last section in iDirection is the one
  // nearest to the ribbon.
  if (ZIMRlmRib* previous = ioRelimitation.GetNextRib(-iDirection, iRib, false, false))
    return {previous, previous->GetLastIn(iDirection)};
  // With no section behind and no ribbon before, the degenerate end section is used after all.
  return {iRib, iEndIndex};
}

/// Gives the maker the valid exits of the skin support, but for one at the end vertex, where the closing ribbon
/// starts.
void AppendExitsOfSupport(ZIMRlmBlend& ioRelimitation, ZIMRlmRib* iRib, int iSkin, ZIMVertex* iEndVertex,
                          ZIMPlanarRibMaker& ioMaker) {
  ZIMSupContactList exits;
  ioRelimitation.GetAllValidExitContactsForSupport(iRib, exits, iSkin);
  for (const std::unique_ptr<ZIMSupContact>& exit : exits) {
    if (exit->GetEndVertex() == iEndVertex)
      Trace("Eviter a donner l'exit meme que l'init");
    else
      ioMaker.AppendExit(*exit);
  }
}

/// Whether the min ribbon's maker snaps: as asked under the newer snapping, or on the faces given for the min, which
/// it is handed; but never, under the newer snapping, where the relimited section at the end points. Nothing,
/// reported, without the skin ribbon that the newer snapping asks.
std::optional<bool> MinRibSnaps(ZIMPlanarRibMaker& ioMaker, const ZIMBlendParams* iParams, ZIMBlendRib* iSkinRib,
                                ZIMRlmRib* iRib, int iDirection, bool iNewSnap, bool iSnap) {
  // Under the older snapping iSnap is left out of the result here. CloseEndWithMinRib brings it
  // back when it decides whether to propagate.
  bool snap = iNewSnap && iSnap;
  if (iParams && !iParams->GetFacesForMin().IsEmpty()) {
    ioMaker.SetSnappingFaces(iParams->GetFacesForMin());
    snap = true;
  }
  if (iNewSnap) {
    ZIM_RETURN_IF_NULL(iSkinRib, std::nullopt);
    // This test comes last so that it overrides both the caller's request and the faces given for
    // the min. The faces stay set on the maker even when the answer becomes false.
    if (iSkinRib->PointingDegeneratedNuplet(iRib, iDirection)) snap = false;
  }
  return snap;
}

}  // namespace

// ---- Min
// --------------------------------------------------------------------------------------------------------------

bool ZIMRlmBlend::CompleteSkinRelimitation(const ZIMBlendParams* iParams, bool iSnap) {
  ZIM_RETURN_IF_NULL(_BlendTopOp, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "ZIMRlmBlend::CompleteSkinRelimitation");
  bool isOk = true;

  // A maker may yield no ribbon, and then the end keeps its direction active. Without this list
  // such an end would be found again on each pass and the outer loop would not finish.
  ZIMListPtrZIMRlmRib treated;
  for (bool anyEnd = true; anyEnd && isOk;) {
    anyEnd = false;
    // The number of ribbons is read again at each step because closing an end appends a ribbon to
    // the same list. The closing ribbons are skipped through _MinRibs, so they are not closed in
    // their turn.
    for (int position = 1; position <= GetNumberOfRibs() && isOk; ++position) {
      ZIMRlmRib* ribbon = GetRlmRib(position);
      if (!ribbon || _MinRibs.Contains(ribbon) || treated.Contains(ribbon)) continue;
      // Both ends are handled in the same visit. The ribbon enters the treated list at its first
      // active end, and a later visit would skip it with its second end still open.
      for (const int direction : {kBackward, kForward}) {
        if (!isOk || !ribbon->HasToPropag(direction)) continue;
        anyEnd = true;
        treated.AppendIfAbsent(ribbon);
        isOk = CloseEndWithMinRib(ribbon, direction, iParams, iSnap, level);
      }
    }
  }

  // The removal is written first so that it also runs after a failed closing; the other order
  // would skip it when isOk is false.
  return RemoveDanglingMinRibs() && isOk;
}

// Builds one closing ribbon from the end section of iRib: it finds the contact on the skin
// support, takes a direction from the ribbon, runs a planar maker from the contact's vertex and
// attaches what the maker gives. False means that no closing could be tried, and it stops the
// caller's loop.
bool ZIMRlmBlend::CloseEndWithMinRib(ZIMRlmRib* iRib, int iDirection, const ZIMBlendParams* iParams, bool iSnap,
                                     short iLevel) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const int endIndex = iRib->GetEndNupletIndex(iDirection);
  ZIMRlmNuplet* section = iRib->GetRlmNuplet(endIndex);
  ZIMRlmMacroTool* macroTool = iRib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(section && macroTool, false);
  const int skin = macroTool->GetSkinToRlm();
  // The index is checked before it is used to read the support and the contact, since it comes
  // from the macro tool and not from the section.
  if (skin < 1 || skin > section->GetDimension()) ThrowInternalError(kCodeBadSupportIndex);
  // An empty slot is the ribbon internal error.
  ZIMTopRibSupport* support = section->GetSupp(skin);
  ZIMCell* supportCell = support->HasSuppCell() ? support->GetSuppCell() : nullptr;
  ZIM_RETURN_IF_NULL(supportCell, false);
  // The closing ribbon runs across a face, so a support reduced to an edge or a vertex ends the
  // closing with false, without an internal error.
  if (supportCell->GetDimension() != kFaceDimension) return false;

  const ZIMSupContact contact = section->GetSupContact(iDirection, skin);
  ZIMVertex* endVertex = contact.GetEndVertex();
  ZIMBody* creationBody = macroTool->GetCreationBody();
  ZIMBody* supportBody = macroTool->GetSupportBody(skin);
  ZIMDomain* supportDomain = macroTool->GetSupportDomain(skin);

  // The direction may come from another section or even another ribbon, but the start vertex, the
  // contact and the support orientation are still those of the end section itself.
  const auto [reference, referenceIndex] = FindDirectionReference(*this, iRib, iDirection, *section, endIndex);
  ZIMBlendRib* skinRib = SkinRibOf(iRib);
  ZIMMathVector mainDirection, secondDirection;
  ZIMPlanarRibMaker::GetFilletInsideDirection(skinRib, reference, referenceIndex, endVertex, skin, mainDirection,
                                              secondDirection);

  auto owned = std::make_unique<ZIMPlanarRibMaker>(config, _BlendTopOp, supportBody, supportDomain, skin, creationBody,
                                                   mainDirection, iDirection, false);
  // The plain pointer stays usable after the ownership moves to _PlanarRibMakers below. If the
  // snapping cannot be settled, the maker has not been handed over yet and goes with the local
  // owner.
  ZIMPlanarRibMaker* maker = owned.get();
  maker->SetMasterOperator(this);
  maker->SetSecondDirection(secondDirection);

  const bool isNewSnap = iLevel >= ZIMQRXVersionLevel_Fillet_RelimitationMinOnUntwistedTracks;
  const std::optional<bool> snaps = MinRibSnaps(*maker, iParams, skinRib, iRib, iDirection, isNewSnap, iSnap);
  if (!snaps) return false;
  const bool snap = *snaps;
  _PlanarRibMakers.push_back(std::move(owned));

  ZIMFace* baseFace = ZIMCast<ZIMFace>(contact.GetBaseCell());
  // The track cell of the contact goes to one of two neighbouring arguments depending on the
  // level, and the other one is null. The two calls must not be merged, or older levels would
  // start from different data.
  if (iLevel < ZIMQRXVersionLevel_Fillet_R16SP5)
    maker->SetInit(endVertex, baseFace, contact.GetTrackCell(), nullptr, support->GetOrientation());
  else
    maker->SetInit(endVertex, baseFace, nullptr, contact.GetTrackCell(), support->GetOrientation());
  // Under the newer snapping the settled answer decides alone, so a pointing section stops the
  // propagation. Under the older one either flag is enough: with iSnap true and no faces for the
  // min, snap is false but the ribbon still propagates.
  const bool propagate = isNewSnap ? snap : (iSnap || snap);

  // Exits are places where a propagating ribbon may stop, so they are given only when it
  // propagates, and before the run that uses them.
  if (propagate && iLevel >= ZIMQRXVersionLevel_Fillet_PropagCoarseForTritangentOnSkin)
    AppendExitsOfSupport(*this, iRib, skin, endVertex, *maker);

  maker->Run(propagate);
  std::unique_ptr<ZIMRlmRib> made = maker->GetRib();
  // A run that gives no ribbon is not a failure: the end stays as it was and the method still
  // answers true.
  if (made) AttachMinRib(std::move(made), iRib, iDirection, skin, iParams);
  DebugStop(kSkinRelimitationChannel, "Min relimitation");
  return true;
}

// Takes the closing ribbon into the relimitation, connects it to the ribbon it closes and lets it
// run on if its far end is not finished. The warning at the end changes nothing in the result.
void ZIMRlmBlend::AttachMinRib(std::unique_ptr<ZIMRlmRib> iClosing, ZIMRlmRib* iRib, int iDirection, int iSkin,
                               const ZIMBlendParams* iParams) {
  ZIMRlmRib* closing = iClosing.get();
  // The list keeps a plain pointer from here on, so whoever takes the ribbon out must delete it,
  // as RemoveDanglingMinRibs does. The position is what the end check and the propagation need
  // below.
  const int position = Append(iClosing.release());
  _MinRibs.Append(closing);
  // In a connexion the forward end of the first ribbon meets the backward end of the second.
  // Closing a forward end therefore puts iRib first, and closing a backward end puts it second.
  if (iDirection == kForward)
    SetConnexion(iRib, closing);
  else
    SetConnexion(closing, iRib);
  // The end is now closed, so it must no longer ask to propagate; otherwise later passes over the
  // ribbons would take it as still open.
  iRib->UnsetDirection(iDirection);
  closing->SetNumScar(iRib->GetNumScar());
  closing->SetTypeOfRlmRib(kClosingRibType);
  SetSplitSkinToRlm();
  // RunAway takes 0 for the backward direction and 1 for the forward one.
  if (CheckIfEnded(position, iDirection, true, true) == kEndGoesOn) RunAway(iDirection == kForward ? 1 : 0, position);
  // The expression gives the other of two supports: 2 for skin 1, and 1 for skin 2. It holds only
  // for a skin index of 1 or 2.
  closing->UnsetCutting(3 - iSkin, false, false, false, false, true);

  // The user asked for max at that end, and gets a min closing.
  if (GetWarningMode() != kCollectWarnings || !iParams ||
      iParams->GetRelimitationMode(SkinEndOfDirection(iDirection)) != ZIMBlendParams::kRelimitationMax ||
      _BlendTopOp->GetPrevisu() != ZIMTopOpPrevisualization::kOff)
    return;
  // This point is reached only when warnings are collected, the user asked for max at this end and
  // no previsualization is on. The bodies made here serve to locate the warning; without any for
  // the closing ribbon, none is given.
  ZIMListPtrZIMBody closingBodies, ribbonBodies;
  closing->CreateBodiesWithTracksOnSupport(iSkin, closingBodies, false);
  iRib->CreateBodiesWithTracksOnSupport(iSkin, ribbonBodies, false);
  if (closingBodies.IsEmpty()) return;
  const ZIMQRXDiagnosis warning("TopOpInSupportRelimitationNotAsExpected_6116");
  warning.SetLocation(closingBodies, ribbonBodies);
  AppendWarning(warning);
}

// A closing ribbon dangles when it is connected on one side only and its other end is still free.
// Such ribbons are removed if at least one min ribbon takes part in a loop; if none does, nothing
// is removed and the answer is false.
bool ZIMRlmBlend::RemoveDanglingMinRibs() {
  struct Dangling {
    ZIMRlmRib* closing;
    int direction;
    ZIMRlmRib* partner;
  };
  // The ribbons are collected first and removed later, because removing connexions during the scan
  // would shift the indices it walks on.
  std::vector<Dangling> dangling;
  // Tells whether a ribbon stands in some connexion at the given place, first or second. A min
  // ribbon found as first is dangling only if it is nowhere second, which would mean that its
  // backward end is connected too.
  const auto isMember = [this](ZIMRlmRib* iRib, bool iAsFirst) {
    for (int index = 1; index <= GetNbConnexion(); ++index) {
      ZIMRlmRib *first = nullptr, *second = nullptr;
      GetConnexion(index, first, second);
      if ((iAsFirst ? first : second) == iRib) return true;
    }
    return false;
  };
  for (int index = 1; index <= GetNbConnexion(); ++index) {
    ZIMRlmRib *first = nullptr, *second = nullptr;
    GetConnexion(index, first, second);
    // The direction stored is that of the connected end, towards the partner, and not that of the
    // free end.
    if (first && _MinRibs.Contains(first) && !isMember(first, false) && first->HasFreeEnd(kBackward))
      dangling.push_back({first, kForward, second});
    if (second && _MinRibs.Contains(second) && !isMember(second, true) && second->HasFreeEnd(kForward))
      dangling.push_back({second, kBackward, first});
  }
  if (dangling.empty()) return true;

  bool anyInLoop = false;
  for (const ZIMListPtrZIMTopRib& loop : GetAllRelimitationLoops())
    for (ZIMRlmRib* closing : _MinRibs) anyInLoop = anyInLoop || loop.Contains(closing);
  if (!anyInLoop) return false;

  for (const Dangling& entry : dangling) {
    // The same closing ribbon can be collected from two connexions. Once deleted it is no longer
    // in _MinRibs, and this test compares pointers without reading the ribbon.
    if (!_MinRibs.Contains(entry.closing)) continue;
    // The partner's end that faced the closing ribbon becomes active again. For a closing ribbon
    // connected at its forward end, that is the partner's backward end.
    if (entry.partner) entry.partner->SetDirection(-entry.direction);
    // The ribbon leaves the connexions, the ribbon list and _MinRibs before it is deleted, so that
    // none of them keeps a pointer to it.
    RemoveConnexion(entry.closing);
    RemoveRib(entry.closing);
    _MinRibs.RemoveValue(entry.closing);
    delete entry.closing;
  }
  return true;
}

// ---- One skin ribbon: end contacts, activation, none and max
// ---------------------------------------------------------

bool ZIMRlmBlend::CompleteSkinRelimitation(ZIMBody* iBody, ZIMBlendRib* iSkinRib, ZIMListPtrZIMRlmRib& oFreeRibs,
                                           ZIMRawCollint& oFreeDirs, ZIMListPtrZIMRlmRib& oEndRibs,
                                           ZIMRawCollint& oEndDirs, ZIMRawCollint& oEndSides) {
  ZIM_RETURN_IF_NULL(iSkinRib && _BlendTopOp, false);
  const bool isClosed = iSkinRib->IsClosed();
  const ZIMBlendParams* options = iSkinRib->GetSkinOptions(false);
  ZIMBlendMacroTool* macroTool = iSkinRib->GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  const short level = GetQRXLevel(GetSoftwareConfiguration(), "ZIMRlmBlend::CompleteSkinRelimitation");

  SkinEnds ends;
  // Filled from the guide supports only, and used once the ends of all supports are known, since
  // the ribbons to wake may belong to a support visited later.
  ZIMRawCollint sidesToActivate;
  GatherEndContacts(*iSkinRib, *macroTool, isClosed, level, ends, sidesToActivate, oFreeRibs, oFreeDirs);
  if (isClosed) TakeEndsOfClosedRibbon(*iSkinRib, options, level, ends, oFreeRibs, oFreeDirs);
  // The caller's lists are filled before the none option runs, because that step empties entries
  // of ends.ribs. The caller thus still receives the ribbons that it connects.
  oEndRibs.Append(ends.ribs);
  oEndDirs.Append(ends.dirs);
  oEndSides.Append(ends.sides);

  for (const int side : sidesToActivate) CheckAndActivate(side, ends.ribs, ends.dirs, ends.sides);

  try {
    CompleteMaxRelimWithNoneOption(ends.ribs, ends.dirs, ends.contacts, ends.sides, options, isClosed);
    const bool result = CompleteSkinRelimitation(iBody, ends.contacts, ends.faces, ends.ribs, ends.dirs, ends.sides,
                                                 options, isClosed, macroTool->GetTolForMaxEdges());
    DebugStop(kSkinRelimitationChannel, "Max Relimitation");
    return result;
  } catch (const ZIMError&) {
    // The caller must not go on with ends from a relimitation that failed, so all five lists are
    // emptied, including what they held on entry, before the error goes on.
    oFreeRibs.RemoveAll();
    oFreeDirs.RemoveAll();
    oEndRibs.RemoveAll();
    oEndDirs.RemoveAll();
    oEndSides.RemoveAll();
    throw;
  }
}

void ZIMRlmBlend::GatherEndContacts(ZIMBlendRib& iSkinRib, ZIMBlendMacroTool& iMacroTool, bool iClosed, short iLevel,
                                    SkinEnds& ioEnds, ZIMRawCollint& ioSidesToActivate, ZIMListPtrZIMRlmRib& oFreeRibs,
                                    ZIMRawCollint& oFreeDirs) {
  for (int support = 1; support <= iMacroTool.GetNbSupports(); ++support) {
    ZIMSupContactList supportContacts;
    ZIMListPtrZIMFace supportFaces;
    ZIMListPtrZIMRlmRib freeRibs, supportEndRibs;
    ZIMRawCollint freeDirs, supportEndDirs, supportEndSides;
    iSkinRib.GetEndContacts(support, supportContacts, supportFaces, &freeRibs, &freeDirs, &supportEndRibs,
                            &supportEndDirs, &supportEndSides);
    // Only rolling supports feed the end lists. For the other supports the contacts, faces and
    // free ends read above are dropped, and only the end ribbons are settled.
    if (iMacroTool.GetSupportType(support) == kRollingSupport) {
      // For a closed ribbon the contacts and faces are left out here, because
      // TakeEndsOfClosedRibbon asks for them in another way.
      if (!iClosed) {
        for (std::unique_ptr<ZIMSupContact>& contact : supportContacts) ioEnds.contacts.Append(std::move(contact));
        ioEnds.faces.Append(supportFaces);
      }
      ioEnds.ribs.Append(supportEndRibs);
      ioEnds.dirs.Append(supportEndDirs);
      ioEnds.sides.Append(supportEndSides);
      // The end lists already include this support's ends at this point, which lets AddFreeEnds
      // leave out a free end that is also an end ribbon.
      AddFreeEnds(freeRibs, freeDirs, iClosed, ioEnds.ribs, ioEnds.dirs, oFreeRibs, oFreeDirs);
      continue;
    }

    SettleGuideEnds(supportEndRibs, supportEndDirs, supportEndSides,
                    iLevel >= ZIMQRXVersionLevel_Fillet_PropagCoarseForTritangentOnSkin, ioSidesToActivate);
  }
}

// Replaces the ends gathered support by support with those the ribbon gives for its closed form.
// Contacts and faces need no emptying, since GatherEndContacts adds none for a closed ribbon.
void ZIMRlmBlend::TakeEndsOfClosedRibbon(ZIMBlendRib& iSkinRib, const ZIMBlendParams* iOptions, short iLevel,
                                         SkinEnds& ioEnds, ZIMListPtrZIMRlmRib& oFreeRibs, ZIMRawCollint& oFreeDirs) {
  ioEnds.ribs.RemoveAll();
  ioEnds.dirs.RemoveAll();
  ioEnds.sides.RemoveAll();
  // Below this level the lists stay empty, so the activation and the none option that follow find
  // nothing to do.
  if (iLevel < ZIMQRXVersionLevel_Fillet_ClosedRibOnSkin_RelimEnhancement) return;
  // One end is enough: with end 1 on max with the none option and end 2 on max with another
  // option, the flag is true.
  bool maxNotNone = false;
  for (const int end : {1, 2})
    if (iOptions && iOptions->GetRelimitationMode(end) == ZIMBlendParams::kRelimitationMax &&
        iOptions->GetMaxOption(end) != ZIMBlendParams::kMaxNone)
      maxNotNone = true;
  iSkinRib.GetEndContactsForClosedRibbon(ioEnds.contacts, ioEnds.faces, ioEnds.sides, ioEnds.ribs, ioEnds.dirs,
                                         oFreeRibs, oFreeDirs, maxNotNone);
}

void ZIMRlmBlend::AddFreeEnds(const ZIMListPtrZIMRlmRib& iFreeRibs, const ZIMRawCollint& iFreeDirs, bool iClosed,
                              const ZIMListPtrZIMRlmRib& iEndRibs, const ZIMRawCollint& iEndDirs,
                              ZIMListPtrZIMRlmRib& ioFreeRibs, ZIMRawCollint& ioFreeDirs) {
  for (int index = 1; index <= iFreeRibs.Size(); ++index) {
    ZIMRlmRib* ribbon = iFreeRibs[index];
    const int direction = iFreeDirs[index];
    bool isEndRib = false;
    for (int end = 1; end <= iEndRibs.Size(); ++end)
      isEndRib = isEndRib || (iEndRibs[end] == ribbon && iEndDirs[end] == direction);
    // On an open ribbon an end is either an end ribbon or free, not both. On a closed one it is
    // kept as free even when it is also listed as an end.
    if (!iClosed && isEndRib) continue;

    // A ribbon may be listed twice, once per end.
    int listed = 0;
    bool sameDirection = false;
    for (int free = 1; free <= ioFreeRibs.Size(); ++free) {
      if (ioFreeRibs[free] != ribbon) continue;
      ++listed;
      sameDirection = sameDirection || ioFreeDirs[free] == direction;
    }
    // A ribbon listed forward can still be added backward, but a second forward entry or a third
    // entry is refused.
    if (listed >= 2 || sameDirection) continue;
    ioFreeRibs.Append(ribbon);
    ioFreeDirs.Append(direction);
  }
}

// Makes sure that a skin end has an active ribbon. If one of its ribbons already propagates
// nothing changes; otherwise the skin ribbon chooses one to wake.
void ZIMRlmBlend::CheckAndActivate(int iEndSide, ZIMListPtrZIMRlmRib& iEndRibs, ZIMRawCollint& iEndDirs,
                                   ZIMRawCollint& iEndSides) {
  // These two lists run in parallel and hold only the present ribbons of that side, so the index
  // chosen below refers to them and not to the lists received.
  ZIMListPtrZIMRlmRib ribs;
  ZIMRawCollint dirs;
  for (int index = 1; index <= iEndRibs.Size(); ++index) {
    if (iEndSides[index] != iEndSide || !iEndRibs[index]) continue;
    ribs.Append(iEndRibs[index]);
    dirs.Append(iEndDirs[index]);
  }
  if (ribs.IsEmpty()) return;
  for (int index = 1; index <= ribs.Size(); ++index)
    if (ribs[index]->HasToPropag(dirs[index])) return;

  ZIMBlendRib* skinRib = SkinRibOf(ribs[1]);
  ZIM_RETURN_IF_NULL(skinRib);
  const int chosen = skinRib->GetSmallestRlmRib(dirs, ribs, kBackward);
  // An index outside the list means that no ribbon was chosen. Only a tritangent blend then goes
  // on, and it wakes every ribbon of the side that ends on a free border, possibly several.
  if (chosen >= 1 && chosen <= ribs.Size()) {
    ribs[chosen]->SetDirection(dirs[chosen]);
    return;
  }
  ZIMBlendMacroTool* macroTool = skinRib->GetBlendMacroTool();
  if (!macroTool || macroTool->GetBlendType() != kTritangentBlend) return;
  for (int index = 1; index <= ribs.Size(); ++index)
    if (EndsOnFreeBorder(*ribs[index], dirs[index])) ribs[index]->SetDirection(dirs[index]);
}

bool ZIMRlmBlend::IsAnyLocalEndRibActive(ZIMListPtrZIMRlmRib& iRibs, ZIMRawCollint& iDirs, ZIMRawCollint& iSides,
                                         ZIMRawCollint& ioSides) {
  bool isAnyActive = false;
  for (int index = 1; index <= iRibs.Size(); ++index) {
    ZIM_RETURN_IF_NULL(iRibs[index], false);
    // The loop does not stop at the first active end, because the sides of all of them are wanted
    // in ioSides.
    if (!IsActiveFreeEnd(*iRibs[index], iDirs[index])) continue;
    isAnyActive = true;
    ioSides.AppendIfAbsent(iSides[index]);
  }
  return isAnyActive;
}

// ---- None
// ---------------------------------------------------------------------------------------------------------------

bool ZIMRlmBlend::CompleteMaxRelimWithNoneOption(ZIMListPtrZIMRlmRib& ioEndRibs, ZIMRawCollint& iEndDirs,
                                                 const ZIMSupContactList&, ZIMRawCollint& iEndSides,
                                                 const ZIMBlendParams* iParams, bool iClosed) {
  // Entries i and i + step are one skin end seen from the two supports.
  const int count = ioEndRibs.Size();
  // With four entries the pairs are 1 with 3 and 2 with 4; with two entries, 1 with 2. Any other
  // count cannot be paired and leaves everything unchanged.
  const int step = count == 4 ? 2 : (count == 2 ? 1 : 0);
  if (step == 0 || !iParams) return true;
  for (int first = 1; first <= step; ++first) {
    const int second = first + step;
    const int side = iEndSides[first];
    if (iParams->GetRelimitationMode(side) != ZIMBlendParams::kRelimitationMax ||
        iParams->GetMaxOption(side) != ZIMBlendParams::kMaxNone)
      continue;
    // The two entries of a pair must name the same skin end, or the pairing is wrong. A closed
    // ribbon is exempt, as its two entries may carry different sides.
    if (iEndSides[second] != side && !iClosed) ThrowInternalError(kCodeBadArgument);
    ZIMRlmRib* firstRib = ioEndRibs[first];
    ZIMRlmRib* secondRib = ioEndRibs[second];
    ZIM_RETURN_IF_NULL(firstRib && secondRib, false);
    const int firstDir = iEndDirs[first];
    const int secondDir = iEndDirs[second];
    // The two ribbons are joined directly, with no closing ribbon between them, when both end on a
    // free border or when the relimitation is disabled.
    if ((EndsOnFreeBorder(*firstRib, firstDir) && EndsOnFreeBorder(*secondRib, secondDir)) ||
        iParams->IsRelimitationDisabled()) {
      // Keeps the connexion order used elsewhere: the ribbon that arrives by its forward end comes
      // first.
      if (firstDir == kForward)
        SetConnexion(firstRib, secondRib);
      else
        SetConnexion(secondRib, firstRib);
      firstRib->UnsetFreeDir(firstDir);
      secondRib->UnsetFreeDir(secondDir);
    }
    // The pair is emptied even when it was not connected, so the max relimitation that follows
    // finds no ribbon for it. The entries are not removed, which keeps the directions and sides
    // aligned with the ribbons.
    ioEndRibs[first] = nullptr;
    ioEndRibs[second] = nullptr;
  }
  return true;
}

// ---- Exits
// ------------------------------------------------------------------------------------------------------------

void ZIMRlmBlend::GetAllValidExitContactsForSupport(ZIMRlmRib* iRib, ZIMSupContactList& oExits, int iSupport) {
  ZIM_RETURN_IF_NULL(iRib);
  ZIMTopRibMacroTool* macroTool = iRib->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMDomain* domain = macroTool->GetSupportDomain(iSupport);
  for (int position = 1; position <= GetNumberOfRibs(); ++position) {
    ZIMRlmRib* other = GetRlmRib(position);
    // Besides the ribbon itself, those whose scar number does not match are left out, so a closing
    // ribbon is not offered an exit on an unrelated one.
    if (!other || other == iRib || !HasCompatibleNumScar(iRib, other)) continue;
    ZIMTopRibMacroTool* otherMacroTool = other->GetMacroTool();
    // Both ribbons are compared at the same support index, and only a ribbon lying on the same
    // domain there can offer an exit.
    if (!otherMacroTool || otherMacroTool->GetSupportDomain(iSupport) != domain) continue;
    for (const int direction : {kForward, kBackward})
      if (ZIMRlmNuplet* end = RibbonEndNuplet(other, direction))
        oExits.Append(std::make_unique<ZIMSupContact>(end->GetSupContact(direction, iSupport)));
  }
}

// Unlike the search by support, this one goes through the connexions and offers only connected
// ends. New exits are added to what oExits already holds.
void ZIMRlmBlend::GetAllValidExitContacts(ZIMRlmRib* iRib, ZIMSupContactList& oExits, int iSkipConnexion) {
  ZIM_RETURN_IF_NULL(iRib && iRib->GetMacroTool());
  ZIMDomain* domain = iRib->GetMacroTool()->GetSupportDomain(RelimitingIndexOf(iRib));
  const auto addExit = [&](ZIMRlmRib* iMember, int iDirection) {
    if (!iMember || !iMember->GetMacroTool()) return;
    // Each ribbon is read at its own relimiting index, which may differ from that of iRib; the
    // domains are compared, not the indices.
    const int relimiting = RelimitingIndexOf(iMember);
    if (iMember->GetMacroTool()->GetSupportDomain(relimiting) != domain) return;
    if (ZIMRlmNuplet* end = RibbonEndNuplet(iMember, iDirection))
      oExits.Append(std::make_unique<ZIMSupContact>(end->GetSupContact(iDirection, relimiting)));
  };
  for (int index = 1; index <= GetNbConnexion(); ++index) {
    // Connexions are counted from 1, so a skip index of 0 leaves none out.
    if (index == iSkipConnexion) continue;
    ZIMRlmRib *first = nullptr, *second = nullptr;
    GetConnexion(index, first, second);
    // These are the two ends that meet in the connexion, so one connexion gives up to two exits.
    addExit(first, kForward);
    addExit(second, kBackward);
  }
}
