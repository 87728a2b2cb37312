// What the self-intersection answers once the relimitation loop has run with its ribbons: the faces that go beside
// each self-relimitation ribbon, the update with the sewing journal, and the removal of the ribbons left unconnected.

#include <algorithm>
#include <array>

#include "base/ZIMQRXOutput.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

namespace {

/// Appends the image on the side that goes: the first when its side is iSideToDelete, else the second.
void AppendImageToDelete(const std::array<ZIMFace*, 2>& iImages, const ZIMEdge* iTrack, int iOrientation,
                         short iSupportOrientation, int iSideToDelete, ZIMListPtrZIMFace& ioFaces) {
  if (!iImages[0]) return;
  const int side = iTrack->GetSideOnFace(iImages[0]) * iOrientation * iSupportOrientation;
  ZIMFace* face = side == iSideToDelete ? iImages[0] : iImages[1];
  if (face) ioFaces.AppendIfAbsent(face);
}

/// Which support of the sections lies on the skin face taken as reference at the crossing: the first section that
/// tells decides; none raises.
int SupportOnReference(const ZIMListPtrZIMTopRibNuplet& iSections, const ZIMCell* iReference) {
  for (ZIMTopRibNuplet* section : iSections) {
    if (!section) continue;
    if (section->GetSupp(1)->GetSuppCell() == iReference) return 1;
    if (section->GetSupp(2)->GetSuppCell() == iReference) return 2;
  }
  ThrowInternalError(kCodeImpossibleState);
}

/// Whether the ribbon meets another of the list, at its start and at its end.
void MeetsOthers(ZIMRlmRib& iRibbon, const std::vector<std::unique_ptr<ZIMRlmRib>>& iRibbons, bool& ioAtStart,
                 bool& ioAtEnd) {
  for (const std::unique_ptr<ZIMRlmRib>& other : iRibbons) {
    if (other.get() == &iRibbon || !other) continue;
    bool otherAtEnd = false, otherAtStart = false;
    iRibbon.HasCommonVertices(other.get(), otherAtEnd, otherAtStart);
    ioAtStart = ioAtStart || otherAtStart;
    ioAtEnd = ioAtEnd || otherAtEnd;
  }
}

}  // namespace

std::array<ZIMFace*, 2> ImagesBoundedByTrack(const ZIMQRXJournalList& iJournal, ZIMFace* iFace, const ZIMEdge* iTrack) {
  ZIMListPtrZIMGeometry images;
  iJournal.FindLasts(iFace, images);
  std::array<ZIMFace*, 2> bounded{};
  std::size_t count = 0;
  for (ZIMGeometry* image : images) {
    auto* face = ZIMCast<ZIMFace>(image);
    if (!face || !iTrack->IsOnBoundaryOf(face) || std::ranges::find(bounded, face) != bounded.end()) continue;
    if (count == bounded.size()) ThrowInternalError(kCodeImpossibleState);
    bounded[count++] = face;
  }
  return bounded;
}

void ZIMSelfIntersect::ComputeFacesToDelete(ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace& ioFaces, bool) {
  if (_SelfRelimRibs.empty()) return;
  const int nbRibbons = static_cast<int>(_SelfRelimRibs.size());
  for (int position = 1; position <= nbRibbons; ++position)
    if (!AppendSidesToDelete(position, iJournal, ioFaces)) return;

  for (const std::unique_ptr<ZIMRlmRib>& ribbon : _SelfRelimRibs) {
    ZIM_RETURN_IF_NULL(ribbon);
    ribbon->UpdateExportedPart(kAtStart, ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), false);
    ribbon->UpdateExportedPart(kAtEnd, ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), false);
  }

  if (_FacesToDelete.IsEmpty()) return;
  ZIM_RETURN_IF_NULL(_BlendRlm);
  ZIMRlmRib* firstRibbon = _BlendRlm->GetRlmRib(1);
  ZIMRlmMacroTool* macroTool = firstRibbon ? firstRibbon->GetRlmMacroTool() : nullptr;
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMDomain* skin = macroTool->GetSupportDomain(macroTool->GetSkinToRlm(), nullptr, 0);
  ZIM_RETURN_IF_NULL(skin);
  for (ZIMFace* face : _FacesToDelete)
    if (face && face->IsInDomain(skin)) ioFaces.AppendIfAbsent(face);
}

bool ZIMSelfIntersect::AppendSidesToDelete(int iPosition, ZIMQRXJournalList* iJournal, ZIMListPtrZIMFace& ioFaces) {
  ZIMRlmRib* ribbon = _SelfRelimRibs[iPosition - 1].get();
  ZIM_RETURN_IF_NULL(ribbon, false);
  const int direction = _SelfRelimDirections[iPosition];
  ZIMCell* reference = iPosition <= _SelfRelimCells.Size() ? _SelfRelimCells[iPosition] : nullptr;
  // A ribbon kept without a cell names no skin face at its crossing: it has no side to delete.
  if (!reference) return true;
  int lastIndex = 0;
  ribbon->GetLastNupletInList(kAtEnd, &lastIndex);

  // Which support of the ribbon lies on the skin face taken as reference at its crossing.
  ZIMListPtrZIMTopRibNuplet examined;
  if (_SelfRelimEndStates[iPosition] == kEndAtCrossing) {
    examined = ribbon->GetNupletList();
  } else {
    examined.Append(ribbon->GetLastNupletInList(-direction));
  }
  const int first = SupportOnReference(examined, reference);
  const int second = 3 - first;

  for (int index = 1; index <= lastIndex; ++index) {
    ZIMTopRibNuplet* section = ribbon->GetNuplet(index);
    ZIMTopRibSupport* firstSupport = section->GetSupp(first);
    ZIMTopRibSupport* secondSupport = section->GetSupp(second);
    auto* firstFace = ZIMCast<ZIMFace>(firstSupport->GetSuppCell());
    auto* secondFace = ZIMCast<ZIMFace>(secondSupport->GetSuppCell());
    auto* track = ZIMCast<ZIMEdge>(section->GetTrack(firstSupport));
    if (!firstFace || !secondFace || !track || track != section->GetTrack(secondSupport))
      ThrowInternalError(kCodeImpossibleState);
    ZIM_RETURN_IF_NULL(iJournal, false);
    const std::array<ZIMFace*, 2> firstImages = ImagesBoundedByTrack(*iJournal, firstFace, track);
    const std::array<ZIMFace*, 2> secondImages = ImagesBoundedByTrack(*iJournal, secondFace, track);
    // The two skins go on opposite sides of the track, as the ribbon's direction from its crossing says.
    const int orientation = section->GetOrientation();
    AppendImageToDelete(firstImages, track, orientation, static_cast<short>(firstSupport->GetOrientation()),
                        direction == kForward ? kSideRight : kSideLeft, ioFaces);
    AppendImageToDelete(secondImages, track, orientation, static_cast<short>(secondSupport->GetOrientation()),
                        direction == kForward ? kSideLeft : kSideRight, ioFaces);
  }
  return true;
}

void ZIMSelfIntersect::UpdateWithJournal(ZIMQRXJournalList* iJournal, ZIMSewingCompl& ioComplement,
                                         ZIMListPtrZIMVertex& ioVertices) {
  for (const std::unique_ptr<ZIMRlmRib>& ribbon : _SelfRelimRibs) {
    if (!ribbon) continue;
    ZIMVertex* start = RibEndVertex(ribbon.get(), kAtStart);
    ZIMVertex* end = RibEndVertex(ribbon.get(), kAtEnd);
    ribbon->UpdateRibbonWithJournal(iJournal, ioComplement, true);
    if (ribbon->GetEndOfRib() != 0 && ribbon->GetEndOfRib() >= ribbon->GetStartOfRib()) continue;
    if (start) ioVertices.Append(start);
    if (end) ioVertices.Append(end);
  }
}

void ZIMSelfIntersect::RemoveUnusedRibbons() {
  const int nbRibbons = static_cast<int>(_SelfRelimRibs.size());
  std::vector<ZIMRlmRib*> unconnected;
  for (int position = 1; position <= nbRibbons; ++position) {
    ZIMRlmRib* ribbon = _SelfRelimRibs[position - 1].get();
    bool atStart = false, atEnd = false;
    if (ribbon) {
      ZIM_RETURN_IF_NULL(_BlendRlm);
      _BlendRlm->HasCommonVertices(ribbon, atStart, atEnd);
      // One joined to the relimitation at one end only goes, whatever meets its other end.
      if (!atStart && !atEnd) MeetsOthers(*ribbon, _SelfRelimRibs, atStart, atEnd);
    }
    if (!atStart || !atEnd) unconnected.push_back(ribbon);
  }

  int rank = 0;
  for (ZIMRlmRib* ribbon : unconnected) {
    ++rank;
    if (GetTraceOption()) Trace("ZIMSelfIntersect::RemoveUnusedRibbons [", rank, "]");
    int position = 1;
    while (position <= static_cast<int>(_SelfRelimRibs.size()) && _SelfRelimRibs[position - 1].get() != ribbon)
      ++position;
    if (position > static_cast<int>(_SelfRelimRibs.size())) continue;
    _SelfRelimDirections.RemovePosition(position);
    _SelfRelimEndStates.RemovePosition(position);
    if (position <= _SelfRelimCells.Size()) _SelfRelimCells.RemovePosition(position);
    _SelfRelimRibs.erase(_SelfRelimRibs.begin() + (position - 1));
  }
}
