// Where a fillet ribbon stops on its supports: the contacts of its end sections, of the runs in on each support, of
// those ends that lie on sharp edges, and of the free ends of the relimitation ribbons along its borders.

#include <memory>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopSharpness.h"

namespace {

/// The end marks of the contacts: the ribbon's start and its end.
constexpr int kMarkStart = 1;
constexpr int kMarkEnd = 2;

/// A new contact of the section at iSide on the support, appended with its place. A platform error is traced, and
/// thrown on; the contact made for it goes.
void AppendContact(ZIMTopRibNuplet* iNuplet, int iIndex, int iSide, int iSupport, ZIMSupContactList& ioContacts,
                   ZIMRawCollint& ioIndices, ZIMRawCollint& ioSides, ZIMRawCollint* ioSupports) {
  auto contact = std::make_unique<ZIMSupContact>();
  try {
    iNuplet->GetSupContact(iSide, ZIMTopRibPropagation::kNormal, iSupport, contact.get());
  } catch (const ZIMError&) {
    ZIMQRXOutput::GetOut() << "Catch AnalyzeStoppingBlend " << std::endl;
    throw;
  }
  ioContacts.Append(std::move(contact));
  ioIndices.Append(iIndex);
  ioSides.Append(iSide);
  if (ioSupports) ioSupports->Append(iSupport);
}

/// A new contact of the relimitation ribbon's end section at iEnd, on its relimiting support, and the skin face of
/// that section; false, reported, when the section has no face there.
bool MakeRlmEndContact(ZIMRlmRib* iRib, int iEnd, int iSkin, std::unique_ptr<ZIMSupContact>& oContact,
                       ZIMFace*& oFace) {
  ZIMTopRibNuplet* end = iRib->GetNuplet(iRib->GetEndNupletIndex(iEnd));
  oFace = ZIMCast<ZIMFace>(end->GetSupp(iSkin)->GetSuppCell());
  ZIM_RETURN_IF_NULL(oFace, false);
  oContact = std::make_unique<ZIMSupContact>();
  end->GetSupContact(iEnd, ZIMTopRibPropagation::kNormal, 3 - iSkin, oContact.get());
  return true;
}

int SkinOf(ZIMRlmRib* iRib) { return Required(iRib->GetRlmMacroTool())->GetSkinToRlm(); }

}  // namespace

int ZIMBlendRib::GetLastInConsideringSpecMatching(int iDir, int* iSupport) {
  const bool perSupport = HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, GetSoftwareConfiguration(),
                                   "ZIMBlendRib::GetLastInConsideringSpecMatching");
  ZIMRawCollint notMatching;
  for (int index = 1; index <= GetSize(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    if (section->IsSpecMatching()) continue;
    if (!perSupport && section->IsIsoTopoSpecMatching()) continue;
    notMatching.Append(index);
  }
  const int matched = GetLastIn(iDir, iSupport, &notMatching);
  const int any = GetLastIn(iDir, iSupport);
  if (matched == 0 || any == 0 || matched == any || iDir == 0) return any;

  // From the last matching section towards the last one in, while the sections stay in.
  const int step = iDir >= 1 ? 1 : -1;
  int result = matched;
  while (result != any) {
    ZIMTopRibNuplet* next = GetNuplet(result + step);
    const int type = iSupport ? next->GetSolTypeOnSupport(*iSupport) : next->GetSolType(0, nullptr);
    if (!(type & kSolIn)) break;
    result += step;
  }
  return result;
}

void ZIMBlendRib::GetBlendRibContacts(ZIMSupContactList& ioContacts, ZIMRawCollint& ioIndices, ZIMRawCollint& ioSides,
                                      bool iWholeRibbon, ZIMRawCollint* ioSupports) {
  const int first = iWholeRibbon ? GetStartOfRib() : GetLastIn(kBackward);
  const int last = iWholeRibbon ? GetEndOfRib() : GetLastIn(kForward);
  if (first == 0 || last == 0 || first > last) return;
  ZIMTopRibMacroTool* macroTool = Required(_MacroTool);

  for (const int side : kBothEnds) {
    const int endIndex = side == kAtStart ? first : last;
    if (!GetNuplet(endIndex)->HasTool()) ThrowRibbonInternalError();
    for (int support = 1; support <= GetNuplet(endIndex)->GetDimension(); ++support) {
      // Inwards over the sections that are out on the support, or, rolling, beyond the parting element.
      int index = endIndex;
      auto leaves = [&](const ZIMTopRibNuplet* iNuplet) {
        if (iNuplet->GetSolTypeOnSupport(support) & kSolOut) return true;
        return !iWholeRibbon && (macroTool->GetSupportType(support) & kSupportRolling) &&
               (iNuplet->GetTypeVsParting(support) & kPartingOut);
      };
      while (leaves(GetNuplet(index)) && HasIndex(index - side)) index -= side;
      ZIMTopRibNuplet* section = GetNuplet(index);
      if (section->GetSolTypeOnSupport(support) & kSolOut) continue;
      AppendContact(section, index, side, support, ioContacts, ioIndices, ioSides, ioSupports);
      // An undecided section beyond gives its contact too.
      const int beyond = index + side;
      if (HasIndex(beyond) && (GetNuplet(beyond)->GetSolTypeOnSupport(support) & kSolAny))
        AppendContact(GetNuplet(beyond), beyond, side, support, ioContacts, ioIndices, ioSides, ioSupports);
    }
  }
}

void ZIMBlendRib::GetAllBlendRibContacts(ZIMSupContactList& ioContacts, ZIMRawCollint& ioIndices,
                                         ZIMRawCollint& ioSides, bool iWholeRibbon, ZIMRawCollint* ioSupports) {
  const int first = iWholeRibbon ? GetStartOfRib() : GetLastIn(kBackward);
  const int last = iWholeRibbon ? GetEndOfRib() : GetLastIn(kForward);
  ZIM_RETURN_IF_NULL(_MacroTool);
  if (first == 0 || last == 0 || first > last) return;

  for (int support = 1; support <= _MacroTool->GetNbSupports(); ++support) {
    if (!(_MacroTool->GetSupportType(support) & kSupportRolling)) continue;
    auto isOut = [&](int iIndex) { return (GetNuplet(iIndex)->GetSolTypeOnSupport(support) & kSolOut) != 0; };
    auto isParted = [&](int iIndex) { return (GetNuplet(iIndex)->GetTypeVsParting(support) & kPartingOut) != 0; };
    for (int index = first; index <= last; ++index) {
      if (isOut(index) || isParted(index)) continue;
      // A run in: a contact at its start, and at its end when it ends at a section out on the support.
      AppendContact(GetNuplet(index), index, kAtStart, support, ioContacts, ioIndices, ioSides, ioSupports);
      int runEnd = index;
      while (runEnd < last && !isOut(runEnd + 1) && !isParted(runEnd + 1)) ++runEnd;
      if (runEnd < last && isOut(runEnd + 1))
        AppendContact(GetNuplet(runEnd), runEnd, kAtEnd, support, ioContacts, ioIndices, ioSides, ioSupports);
      index = runEnd;
    }
  }
}

void ZIMBlendRib::GetBlendRibContactsOnSharpEdge(ZIMSupContactList& ioContacts, ZIMRawCollint& ioIndices,
                                                 ZIMRawCollint& ioSides, ZIMRawCollint& ioSharpnessValues) {
  ZIMSupContactList candidates;
  ZIMRawCollint indices, sides;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_LongPropagation_Two, GetSoftwareConfiguration(),
               "ZIMBlendRib::GetBlendRibContactsOnSharpEdge"))
    GetAllBlendRibContacts(candidates, indices, sides, true, nullptr);
  else
    GetBlendRibContacts(candidates, indices, sides, true, nullptr);

  ZIMTopRibMacroTool* macroTool = Required(_MacroTool);
  ZIMBody* body = GetCreationBody();
  const int formerSize = ioContacts.Size();
  try {
    for (int position = 1; position <= candidates.Size(); ++position) {
      std::unique_ptr<ZIMSupContact>& contact = candidates[position];
      if (contact->GetContactType() != kContactOnBorder) continue;
      auto* edge = ZIMCast<ZIMEdge>(contact->GetLinkCell());
      if (!edge) continue;
      ZIMListPtrZIMFace faces;
      TopologicalBasic::GetBnddFaces(edge, body, faces);
      faces.RemoveDuplicates();
      if (faces.Size() != 2) continue;
      ZIMTopSharpness sharpness, global;
      double angle = 0.0;
      if (!contact->EvalSharpnessOnAndOfLink(macroTool, sharpness, angle, global) || global.kind != kSharp) continue;
      ioContacts.Append(std::move(contact));
      ioIndices.Append(indices[position]);
      ioSides.Append(sides[position]);
      ioSharpnessValues.Append(global.convexity);
    }
  } catch (const ZIMError&) {
    // The candidates go, with those already kept.
    while (ioContacts.Size() > formerSize) ioContacts.RemovePosition(ioContacts.Size());
    candidates.RemoveAll();
    throw;
  }
}

namespace {

/// Where a border's run in ends: the outermost sections in on the support, and the outermost of those whose track on
/// it is an edge (the same sections before a level, or where none is).
struct BorderEnds {
  int first = 0;
  int last = 0;
  int firstEdge = 0;
  int lastEdge = 0;
};

/// The ends of the border's run in on the support.
BorderEnds FindBorderEnds(ZIMBlendRib& iRib, int iSupport) {
  ZIMSoftwareConfiguration* config = iRib.GetSoftwareConfiguration();
  const char* label = "ZIMBlendRib::GetEndContacts";
  BorderEnds ends;
  if (HasLevel(ZIMQRXVersionLevel_Fillet_SpecMatchingSkinRelimitation, config, label)) {
    ends.first = iRib.GetLastInConsideringSpecMatching(kBackward, &iSupport);
    ends.last = iRib.GetLastInConsideringSpecMatching(kForward, &iSupport);
  } else {
    ends.first = iRib.GetLastIn(kBackward, &iSupport);
    ends.last = iRib.GetLastIn(kForward, &iSupport);
  }
  ends.firstEdge = ends.first;
  ends.lastEdge = ends.last;
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, config, label) || ends.first < 1 || ends.last < ends.first)
    return ends;
  int found = 0, foundLast = 0;
  for (int index = ends.first; index <= ends.last; ++index) {
    if (!iRib.GetNuplet(index)->GetTrackEdge(iSupport)) continue;
    if (found == 0) found = index;
    foundLast = index;
  }
  if (found != 0) {
    ends.firstEdge = found;
    ends.lastEdge = foundLast;
  }
  return ends;
}

/// How the outermost section in may stand for a free end.
enum class OuterContact { kNotHeld, kTaken, kTrackMissing };

/// The walk of GetEndContacts over the relimitation ribbons recorded along one border, and the lists it fills.
struct EndContactWalk {
  ZIMBlendRib& rib;
  ZIMBlendMacroTool& macroTool;
  int support;
  BorderEnds ends;
  ZIMSupContactList& contacts;
  ZIMListPtrZIMFace& faces;
  ZIMListPtrZIMRlmRib* freeRibs;
  ZIMRawCollint* freeDirs;
  ZIMListPtrZIMRlmRib* endRibs;
  ZIMRawCollint* endDirs;
  ZIMRawCollint* endMarks;

  bool ListFreeEnds(ZIMRlmRib* iRlmRib, int iIndex, int iSurface);
  bool ListEndContact(ZIMRlmRib* iRlmRib, int iOrientation, int iEnd, int iRank, int iIndex, int iSurface, int iSkin);
  OuterContact TakeOuterContact(ZIMRlmRib* iRlmRib, int iOrientation, int iEnd, int iBound, int iSurface, int iSkin,
                                std::unique_ptr<ZIMSupContact>& oContact, ZIMFace*& oFace);
};

/// Each free end of the ribbon, listed free; at the border's end sections (or everywhere when the ribbons of the
/// contacts are not asked) with its contact too. False when a track is missing, which ends the walk.
bool EndContactWalk::ListFreeEnds(ZIMRlmRib* iRlmRib, int iIndex, int iSurface) {
  const int orientation = iRlmRib->GetRelativeOrientation();
  const int skin = SkinOf(iRlmRib);
  for (int rank = 0; rank < 2; ++rank) {
    const int end = rank == 0 ? -orientation : orientation;
    if (!iRlmRib->HasFreeEnd(end)) continue;
    const int endSection = rank == 0 ? ends.firstEdge : ends.lastEdge;
    if ((!endRibs || iIndex == endSection) && !ListEndContact(iRlmRib, orientation, end, rank, iIndex, iSurface, skin))
      return false;
    if (freeRibs) freeRibs->Append(iRlmRib);
    if (freeDirs) freeDirs->Append(end);
  }
  return true;
}

/// The contact of a free end and its skin face, taken from the outermost section in where that holds the
/// relimitation track, else from the ribbon's end section. A section without skin face gives no contact; the free
/// end is listed all the same. False when a track is missing.
bool EndContactWalk::ListEndContact(ZIMRlmRib* iRlmRib, int iOrientation, int iEnd, int iRank, int iIndex, int iSurface,
                                    int iSkin) {
  const int endSection = iRank == 0 ? ends.firstEdge : ends.lastEdge;
  std::unique_ptr<ZIMSupContact> contact;
  ZIMFace* face = nullptr;
  bool made = false;
  const int bound = iRank == 0 ? ends.first : ends.last;
  if (endRibs && bound != endSection && rib.HasIndex(bound)) {
    const OuterContact outer = TakeOuterContact(iRlmRib, iOrientation, iEnd, bound, iSurface, iSkin, contact, face);
    if (outer == OuterContact::kTrackMissing) return false;
    made = outer == OuterContact::kTaken;
  }
  if (made || MakeRlmEndContact(iRlmRib, iEnd, iSkin, contact, face)) {
    if (endRibs) {
      endRibs->Append(iRlmRib);
      if (endDirs) endDirs->Append(iEnd);
    }
    contacts.Append(std::move(contact));
    faces.Append(face);
    if (endMarks && iIndex == endSection) endMarks->Append(iRank == 0 ? kMarkStart : kMarkEnd);
  }
  return true;
}

/// The outermost section in may hold the relimitation track: its contact then stands for the end's. A missing track
/// is reported.
OuterContact EndContactWalk::TakeOuterContact(ZIMRlmRib* iRlmRib, int iOrientation, int iEnd, int iBound, int iSurface,
                                              int iSkin, std::unique_ptr<ZIMSupContact>& oContact, ZIMFace*& oFace) {
  ZIMTopRibNuplet* outer = rib.GetNuplet(iBound);
  ZIMTopRibNuplet* rlmEnd = iRlmRib->GetNuplet(iRlmRib->GetEndNupletIndex(iEnd));
  ZIMCell* rlmTrack = rlmEnd->GetTrack(3 - iSkin);
  ZIMCell* outerTrack = outer->GetTrack(support);
  ZIM_RETURN_IF_NULL(rlmTrack && outerTrack, OuterContact::kTrackMissing);
  if (!rlmTrack->LiesOn(outerTrack)) return OuterContact::kNotHeld;
  int left = 0, right = 0;
  macroTool.GetSurfBrdr(iSurface, left, right);
  oContact = std::make_unique<ZIMSupContact>();
  outer->GetSupContact(iEnd * iOrientation, ZIMTopRibPropagation::kNormal, support, oContact.get());
  oFace = AsBlend(outer)->GetFace(left, right, outerTrack);
  return OuterContact::kTaken;
}

}  // namespace

void ZIMBlendRib::GetEndContacts(int iSupport, ZIMSupContactList& ioContacts, ZIMListPtrZIMFace& ioFaces,
                                 ZIMListPtrZIMRlmRib* ioFreeRibs, ZIMRawCollint* ioFreeDirs,
                                 ZIMListPtrZIMRlmRib* ioEndRibs, ZIMRawCollint* ioEndDirs, ZIMRawCollint* ioEndMarks) {
  const BorderEnds ends = FindBorderEnds(*this, iSupport);
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  if (!macroTool) ThrowRibbonInternalError();
  const int nbSurfaces = macroTool->GetNbSurface();
  if (GetStartOfRib() < 1) return;

  EndContactWalk walk{*this,      *macroTool, iSupport,  ends,      ioContacts, ioFaces,
                      ioFreeRibs, ioFreeDirs, ioEndRibs, ioEndDirs, ioEndMarks};
  ZIMRlmRib* taken = nullptr;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    for (int surface = 1; surface <= nbSurfaces; ++surface) {
      ZIMRlmRib* rib = AsBlend(GetNuplet(index))->GetRlmRib(iSupport, surface);
      if (!rib || (!ioEndDirs && rib == taken)) continue;
      taken = rib;
      if (!walk.ListFreeEnds(rib, index, surface)) return;
    }
  }
}

bool ZIMBlendRib::GetEndContactsOnSupportInDirection(int iStart, int iSupport, int iNbSurfaces, int iDir,
                                                     ZIMSupContactList& ioContacts, ZIMListPtrZIMFace& ioFaces,
                                                     ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs) {
  int index = iStart;
  for (int steps = 0; GetNuplet(index)->GetSolTypeOnSupport(iSupport) & kSolOut; ++steps) {
    index = steps < GetSize() ? GetAdjacentNupletIndex(iDir, index, true) : 0;
    if (index == 0) return false;
  }
  bool found = false;
  for (int surface = 1; surface <= iNbSurfaces; ++surface) {
    ZIMRlmRib* rib = AsBlend(GetNuplet(index))->GetRlmRib(iSupport, surface);
    if (!rib) continue;
    const int skin = SkinOf(rib);
    const int end = -(rib->GetRelativeOrientation() * iDir);
    if (!rib->HasFreeEnd(end)) continue;
    std::unique_ptr<ZIMSupContact> contact;
    ZIMFace* face = nullptr;
    if (!MakeRlmEndContact(rib, end, skin, contact, face)) continue;
    ioContacts.Append(std::move(contact));
    ioFaces.Append(face);
    ioRibs.Append(rib);
    ioDirs.Append(end);
    found = true;
  }
  return found;
}

namespace {

/// The one run of out sections of a closed ribbon, walked from a section in: its first and last index. False when
/// there is none or there are several.
template <class IsOut>
bool FindUniqueOutZone(const ZIMBlendRib& iRib, int iStart, IsOut iIsOut, int& oFirst, int& oLast) {
  oFirst = oLast = 0;
  bool left = false;
  for (int index = iRib.GetAdjacentNupletIndex(kForward, iStart, true), steps = 0;
       index != 0 && index != iStart && steps <= iRib.GetSize();
       index = iRib.GetAdjacentNupletIndex(kForward, index, true), ++steps) {
    if (!iIsOut(index)) {
      if (oFirst != 0) left = true;
      continue;
    }
    if (left) return false;
    if (oFirst == 0) oFirst = index;
    oLast = index;
  }
  return oFirst != 0;
}

/// The one zone of sections out of a closed ribbon, from start: with iMaxRelim first those whose rolling supports
/// are all out, else those whose solution is out.
bool FindOutZone(ZIMBlendRib& iRib, int iStart, bool iMaxRelim, int& oFirst, int& oLast) {
  if (iMaxRelim &&
      FindUniqueOutZone(
          iRib, iStart, [&](int iIndex) { return iRib.GetNuplet(iIndex)->AreAllRollingSupportsOut(); }, oFirst, oLast))
    return true;
  return FindUniqueOutZone(
      iRib, iStart, [&](int iIndex) { return (iRib.GetNuplet(iIndex)->GetSolType(0, nullptr) & kSolOut) != 0; }, oFirst,
      oLast);
}

/// Takes the end ribbons from iFrom on, each at its end, out of the free ends: only the first free entry of a ribbon
/// is looked at, or with iEveryEntry each of them.
void DropFromFreeEnds(const ZIMListPtrZIMRlmRib& iRibs, const ZIMRawCollint& iDirs, int iFrom, bool iEveryEntry,
                      ZIMListPtrZIMRlmRib& ioFreeRibs, ZIMRawCollint& ioFreeDirs) {
  for (int position = iFrom; position <= iRibs.Size(); ++position) {
    ZIMRlmRib* rib = iRibs[position];
    const int end = iDirs[position];
    for (int free = 1; free <= ioFreeRibs.Size();) {
      if (ioFreeRibs[free] != rib) {
        ++free;
        continue;
      }
      const bool same = free <= ioFreeDirs.Size() && ioFreeDirs[free] == end;
      if (same) {
        ioFreeRibs.RemovePosition(free);
        ioFreeDirs.RemovePosition(free);
      } else {
        ++free;
      }
      if (!iEveryEntry) break;
    }
  }
}

}  // namespace

bool ZIMBlendRib::GetEndContactsForClosedRibbon(ZIMSupContactList& ioContacts, ZIMListPtrZIMFace& ioFaces,
                                                ZIMRawCollint& ioEndMarks, ZIMListPtrZIMRlmRib& ioRibs,
                                                ZIMRawCollint& ioDirs, ZIMListPtrZIMRlmRib& ioFreeRibs,
                                                ZIMRawCollint& ioFreeDirs, bool iStrict) {
  if (!IsClosed()) return false;
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  if (!macroTool) ThrowRibbonInternalError();
  const bool maxRelim = HasLevel(ZIMQRXVersionLevel_Fillet_NotchesWithMaxRelim, GetSoftwareConfiguration(),
                                 "ZIMBlendRib::GetEndContactsForClosedRibbon");
  const int start = GetLastInConsideringSpecMatching(kBackward, nullptr);
  if (start == 0) return false;

  int first = 0, last = 0;
  if (!FindOutZone(*this, start, maxRelim, first, last)) return false;

  const int formerRibs = ioRibs.Size();
  const int nbSurfaces = macroTool->GetNbSurface();
  for (int support = 1; support <= macroTool->GetNbSupports(); ++support) {
    if (macroTool->GetSupportType(support) != kSupportRolling) continue;
    if (GetEndContactsOnSupportInDirection(first, support, nbSurfaces, kBackward, ioContacts, ioFaces, ioRibs, ioDirs))
      ioEndMarks.Append(kMarkStart);
    if (GetEndContactsOnSupportInDirection(last, support, nbSurfaces, kForward, ioContacts, ioFaces, ioRibs, ioDirs))
      ioEndMarks.Append(kMarkEnd);
  }

  if (iStrict) {
    const bool paired = ioRibs.Size() == 4 && ioEndMarks.Size() >= 4 && ioEndMarks[1] == ioEndMarks[3] &&
                        ioEndMarks[2] == ioEndMarks[4];
    if (!paired) {
      ioRibs.RemoveAll();
      ioFaces.RemoveAll();
      ioDirs.RemoveAll();
      ioContacts.RemoveAll();
      return false;
    }
  }

  // The ends found are no longer free ends for the caller.
  DropFromFreeEnds(ioRibs, ioDirs, formerRibs + 1, maxRelim, ioFreeRibs, ioFreeDirs);
  return true;
}
