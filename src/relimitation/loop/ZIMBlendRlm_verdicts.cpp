// The verdicts on the end of a relimitation ribbon that has grown: it goes on, joins another ribbon, closes on itself,
// or is invalid.

#include <algorithm>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/relimitation_conversions.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr int kPropagationChannel = 12;

/// The contact of a section's end that an extrapolation made on the border of its support.
constexpr int kExtrapolationContact = kContactOnBorder;
/// Where two ribbons were joined through a vertex: the contact is to be computed again.
constexpr int kJoinedContact = kContactNotComputed;
/// What AdvCheckContinuity looks at for the end verdicts: the confused run and the section itself.
constexpr int kJoinSearch = 3;

bool IsVertex(const ZIMCell* iCell) { return iCell && iCell->GetDimension() == 0; }
bool IsEdge(const ZIMCell* iCell) { return iCell && iCell->GetDimension() == 1; }

/// A section of the other ribbon at which the end is to be joined.
struct Join {
  int index = 0;
  ZIMRlmNuplet* section = nullptr;
  ZIMJointRecord record;
  bool isThroughVertex = false;
};

/// Whether the ribbon has a propagation left in that direction that is not compulsory.
bool HasNonCompulsoryPropag(ZIMTopRib& iRib, int iDir) {
  bool isCompulsory = false;
  return iRib.HasToPropag(iDir, &isCompulsory) && !isCompulsory;
}

/// Moves the extrapolation edge ribbons of the sections of the range from one ribbon to its clone, but for the side
/// iKeptSide of section iKeptIndex.
void MoveExtrapolationRibbons(ZIMRlmRib& ioFrom, ZIMRlmRib& ioTo, int iFirst, int iLast, int iKeptIndex,
                              int iKeptSide) {
  for (int index = iFirst; index <= iLast; ++index) {
    if (!ioFrom.HasIndex(index) || !ioTo.HasIndex(index)) continue;
    ZIMTopRibNuplet* from = ioFrom.GetNuplet(index);
    ZIMTopRibNuplet* to = ioTo.GetNuplet(index);
    for (int support = 1; support <= from->GetDimension(); ++support) {
      for (const int side : kBothEnds) {
        if (index == iKeptIndex && side == iKeptSide) continue;
        int ribEnd = 0;
        short orientation = kNoOrientation;
        if (ZIMTopRib* extrapolation = from->StealExtrapolationEdgeRibbon(side, support, &ribEnd, &orientation))
          to->SetExtrapolationEdgeRibbon(side, support, extrapolation, ribEnd, orientation);
      }
    }
  }
}

void ShowRibbon(ZIMTopRib* iRib, std::string_view iLabel) {
  if (!ZIMMathDebug::IsActive()) [[likely]]
    return;
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kPropagationChannel); debug && iRib) {
    iRib->ShowTrack(iRib->GetFactory(), debug, nullptr);
    debug->CheckPoint(iLabel);
  }
}

}  // namespace

// ---- Joining two ends -----------------------------------------------------------------------------------------------

int ZIMBlendRlm::CanBeConnected(ZIMRlmRib* iRib1, ZIMRlmNuplet* iNuplet1, int iDir1, ZIMRlmRib* iRib2,
                                ZIMRlmNuplet* iNuplet2, int iDir2, bool iCheckSelfClosing) {
  ZIM_RETURN_IF_NULL(iNuplet1 && iNuplet2 && iRib1 && iRib2, kEndInvalid);
  const int skin = SkinIndexOf(iRib1);
  const ZIMSoftwareConfiguration* config = iRib1->GetSoftwareConfiguration();

  // An end that must still be completed cannot be joined yet.
  if (iNuplet1->GetRlmType() == ZIMRlmNuplet::kRlmIn) {
    auto* exit = iNuplet2->GetRlmType() == ZIMRlmNuplet::kRlmOut ? dynamic_cast<ZIMRlmOutNuplet*>(iNuplet2) : nullptr;
    if ((GetQRXLevel(config, "ZIMBlendRlm::CanBeConnected") >=
             ZIMQRXVersionLevel_Rib_InNupletCompletionForCheckIfEnded ||
         exit) &&
        iRib1->InNupletHasToBeCompleted(iDir1, dynamic_cast<ZIMRlmInNuplet*>(iNuplet1), exit, false))
      return kEndGoesOn;
  } else if (!iNuplet1->IsComplete(iDir1, 3 - skin)) {
    return kEndGoesOn;
  }

  if (!iCheckSelfClosing || iRib1 != iRib2) return kEndConnected;

  // A ribbon that meets itself may close only outside the part it has exported.
  const int position = iRib1->GetNupletIndex(iNuplet2);
  const int exportStart = iRib1->LastExported(kBackward), exportEnd = iRib1->LastExported(kForward);
  if (HasLevel(ZIMQRXVersionLevel_Rib_RelimComplEnhancement, config, "ZIMBlendRlm::CanBeConnected")) {
    ZIMSupContact contact;
    iNuplet1->IsOnTrack(iDir1, iNuplet2, iDir2, skin, &contact);
    const bool isEdgeLink = IsEdge(contact.GetLinkCell());
    if (iDir2 == kForward && (position < exportEnd || (position == exportEnd && isEdgeLink))) return kEndInvalid;
    if (iDir2 == kBackward && (position > exportStart || (position == exportStart && isEdgeLink))) return kEndInvalid;
    return kEndConnected;
  }
  if (exportStart < position && position < exportEnd) return kEndInvalid;
  if (position <= exportStart && (position < exportEnd || exportStart == exportEnd))
    return iDir2 == kForward ? kEndInvalid : kEndConnected;
  if (position >= exportEnd && position > exportStart) return iDir2 == kForward ? kEndConnected : kEndInvalid;
  return kEndConnected;
}

// ---- The verdict on a grown end -------------------------------------------------------------------------------------

int ZIMBlendRlm::CheckIfEnded(int iRibIndex, int iDirection, bool iCheckConnection, bool iVertexTrackJoins) {
  const int direction = iDirection;
  ZIMRlmRib* ribbon = GetRlmRib(iRibIndex);
  if (!ribbon) return kEndUndecided;
  ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, kEndUndecided);
  const ZIMSoftwareConfiguration* config = macroTool->GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "ZIMBlendRlm::CheckIfEnded");
  const int skin = macroTool->GetSkinToRlm();
  const int relimiting = 3 - skin;

  int end = ribbon->GetEndNupletIndex(direction);
  ZIM_RETURN_IF_NULL(end != 0, kEndUndecided);
  // The sections confused with the end are examined too, from the farthest one back.
  int confusedFirst = end, confused = end;
  ribbon->GetConfusedPart(direction, end, confusedFirst, confused);
  if (confused != end && level >= ZIMQRXVersionLevel_Rib_Relim_DeactivateComplFaceCheck &&
      !ribbon->GetRlmNuplet(end)->IsComplete(direction, relimiting))
    confused = end;

  int verdict = kEndGoesOn;
  ZIMRlmNuplet* lastExamined = nullptr;
  for (int k = confused;; k -= direction) {
    ZIMRlmNuplet* section = ribbon->GetRlmNuplet(k);
    lastExamined = section;
    const ZIMSupContact skinContact = section->GetSupContact(direction, skin);
    const ZIMSupContact relimitingContact = section->GetSupContact(direction, relimiting);

    // The ribbon that the end may have run into: the one whose exit holds the end vertex.
    int origin = 0;
    ZIMRawCollint candidates;
    bool isThroughVertex = false;
    if (!(skinContact.GetContactType() & kExtrapolationContact)) {
      origin = macroTool->GetOriginalRib(skinContact.GetEndVertex(), -direction);
    } else {
      ZIMCell* link = skinContact.GetLinkCell();
      ZIM_RETURN_IF_NULL(link, kEndUndecided);
      if (IsEdge(link)) {
        origin = macroTool->GetOriginalRib(skinContact.GetEndVertex(), -direction, &candidates);
        isThroughVertex = true;
      } else if (IsVertex(link)) {
        origin = macroTool->GetOriginalRib(static_cast<ZIMVertex*>(link), -direction);
        isThroughVertex = origin == 0;
      }
    }
    ZIMRawCollint examined;
    if (!candidates.IsEmpty()) {
      examined = candidates;
    } else if (origin != 0) {
      examined.Append(origin);
    } else {
      for (int number = 1; number <= GetNumberOfRibs(); ++number) examined.Append(number);
    }

    ZIMListPtrZIMCell cells;
    section->IsInOrConfused(skin, &cells);
    bool areConnectionsTested = true;

    for (int rank = 1; rank <= examined.Size(); ++rank) {
      const bool areCandidatesLeft = !candidates.IsEmpty() && rank < examined.Size();
      const int number = examined[rank];
      ZIMRlmRib* other = GetRlmRib(number);
      if (!other) return kEndUndecided;
      if (other->GetTypeOfRlmRib() == 0 || !HasCompatibleNumScar(other, ribbon)) continue;

      // The continuity of the end with the facing end of the other ribbon.
      std::optional<Join> join;
      bool walks = false;
      const bool isSingleSelf = other == ribbon && other->GetSize() == 1;
      if (isSingleSelf) areConnectionsTested = false;
      const int facing = other->GetEndNupletIndex(-direction);
      if (!isSingleSelf && areConnectionsTested && facing != 0 && other->HasValidEndExceptFor(-direction, 1)) {
        ZIMRlmNuplet* facingSection = other->GetRlmNuplet(facing);
        ZIMVertex* vertex = section->GetEndVertex(direction, 1);
        bool skipsContinuity = vertex && vertex != facingSection->GetEndVertex(-direction, 1) &&
                               vertex == facingSection->GetEndVertex(direction, 1);
        if (!skipsContinuity && iVertexTrackJoins &&
            HasLevel(ZIMQRXVersionLevel_Relim_InhibitGapInVertexOnTrackConnection, config,
                     "ZIMBlendRlm::CheckIfEnded")) {
          ZIMCell* track = facingSection->GetTrack(1);
          skipsContinuity = IsVertex(track) && track == skinContact.GetLinkCell();
        }
        if (!skipsContinuity) {
          // The end continues the other ribbon beyond its facing end, that is from it against the direction.
          ZIMJointRecord record;
          const int found = other->AdvCheckContinuity(facing, -direction, kJoinSearch, section, record, nullptr,
                                                      ZIMTopRibPropagation::kNone, false);
          if (found != 0 && !(record && record->HasDefGeo()))
            join = Join{found, other->GetRlmNuplet(found), std::move(record), isThroughVertex};
        }
      }
      if (!join) {
        if (other == ribbon && facing == end) ribbon->SetType(ZIMRibClosure::kRuledOut);
        walks = origin != 0 || isThroughVertex;
      }

      if (walks) {
        // Along the other ribbon's track, from its facing end, to the section on whose track the end lies.
        const int from = other->GetEndNupletIndex(-direction), to = other->GetEndNupletIndex(direction);
        for (int index = from; from != 0; index += direction) {
          ZIMRlmNuplet* met = other->GetRlmNuplet(index);
          if (!cells.Contains(met->GetTrack(skin)) && section->IsOnTrack(direction, met, -direction, skin, nullptr)) {
            ZIMCell* link = skinContact.GetLinkCell() ? skinContact.GetLinkCell() : relimitingContact.GetLinkCell();
            ZIM_RETURN_IF_NULL(link, verdict);
            const int connection = iCheckConnection
                                       ? CanBeConnected(ribbon, section, direction, other, met, -direction, true)
                                       : kEndConnected;
            const bool isBeyondEnd = direction == kForward ? k > end : k < end;
            if (connection == kEndInvalid && isBeyondEnd) {
              ribbon->SetInvalidEnd(direction, ZIMRlmRib::kInvalidReason2);
              if (section->IsComplete(direction, relimiting)) return kEndGoesOn;
              return kEndInvalid;
            }
            if (connection == kEndGoesOn) {
              if (IsVertex(link)) {
                int at = k, atOther = index;
                ribbon->ConnectNuplet(ribbon->GetNupletList(), direction, at, other->GetNupletList(), -direction,
                                      atOther, nullptr);
                SetContactForExtrapolation(direction, ribbon, end, number, index);
              }
              if (!areCandidatesLeft) return kEndGoesOn;
              join = Join{index, met, nullptr, true};
              break;
            }
            if (connection != kEndConnected) {
              ribbon->SetInvalidEnd(direction, ZIMRlmRib::kInvalidReason2);
              return kEndInvalid;
            }
            // Both sides of the crossing survive: the other ribbon is duplicated at the section met.
            if (!IsVertex(link) || index != from) {
              ZIMRlmRib* duplicate = DuplicateRlmRib(-direction, other, index, ribbon, end);
              if (IsEdge(link)) {
                ZIMVertex* vertex = skinContact.GetEndVertex();
                for (int support = 1; support <= met->GetDimension(); ++support)
                  met->SwapEndVertex(vertex, support, -direction);
                if (ZIMRlmNuplet* duplicateEnd = RibbonEndNuplet(duplicate, direction))
                  for (int support = 1; support <= duplicateEnd->GetDimension(); ++support)
                    duplicateEnd->SwapEndVertex(vertex, support, direction);
              }
              if (duplicate && level >= ZIMQRXVersionLevel_Fillet_DuplicationWithNoFreeEnd)
                duplicate->UnsetFreeDir(direction);
              ShowRibbon(other, "Ruban Initial Modifie");
              ShowRibbon(duplicate, "Ruban Duplique Modifie");
            }
            join = Join{index, met, nullptr, true};
            break;
          }
          if (index == to) break;
        }
      }

      if (!join || other->GetTypeOfRlmRib() != ZIMRlmRib::kTypeFromNewSection) continue;

      // The two ends are joined, the end whose direction is +1 first.
      int at = k, atOther = join->index;
      const bool isJoined = direction == kForward ? ConnectRibWithRib(ribbon, at, kForward, other, atOther, kBackward,
                                                                      join->record.get(), iCheckConnection)
                                                  : ConnectRibWithRib(other, atOther, kForward, ribbon, at, kBackward,
                                                                      join->record.get(), iCheckConnection);
      if (!isJoined) continue;
      if (join->isThroughVertex) {
        ZIMVertex* joint = join->section->GetEndVertex(-direction, skin);
        section->SetLinkCell(direction, joint, skin);
        // Where both ends are that one vertex, the link holds: computed again, it would be whatever border cell of the
        // skin face lies within the tolerance of the vertex.
        if (joint && joint == skinContact.GetEndVertex())
          section->SetContactType(direction, skinContact.GetContactType(), skin);
        section->SetContactType(direction, kJoinedContact, relimiting);
        join->section->SetContactType(-direction, kJoinedContact, relimiting);
      }
      if (areConnectionsTested) {
        const int connection = iCheckConnection
                                   ? CanBeConnected(ribbon, section, direction, other, join->section, -direction, false)
                                   : kEndConnected;
        if (connection != kEndConnected) {
          join->record.reset();
          SetContactForExtrapolation(direction, ribbon, end, number, join->index);
          if (!areCandidatesLeft) return kEndGoesOn;
          continue;
        }
      }
      UnsetPropagationOnConnectedRibbons(direction, ribbon, end, other);
      if (level >= ZIMQRXVersionLevel_Fillet_InitialChoiceOfShiftedTracks ||
          other->IsInactiveBecauseOfSpecs(-direction))
        PropagateActivationBecauseOfSpecs(other, direction, ribbon);
      other->UnsetInactiveBecauseOfSpecs(-direction);
      other->SetTouched();
      if (direction == kForward)
        SetConnexion(ribbon, other);
      else
        SetConnexion(other, ribbon);
      verdict = other == ribbon ? kEndClosed : kEndConnected;
      join->record.reset();
      if (level >= ZIMQRXVersionLevel_Fillet_R17SP4) CheckForUnpropag();
      if (!areCandidatesLeft) return verdict;
    }
    if (k == end) break;
  }

  // The end reached no ribbon by propagation: its validity decides.
  end = ribbon->GetEndNupletIndex(direction);
  ZIM_RETURN_IF_NULL(end != 0, kEndUndecided);
  const bool checksConnection = iCheckConnection || !lastExamined->IsComplete(direction, relimiting);
  ZIMRlmNuplet* endSection = ribbon->GetRlmNuplet(end);
  ZIMSupContact endContact = endSection->GetSupContact(direction, skin);
  const int validity = CheckIfValid(direction, macroTool, ribbon, end, endSection, endContact, checksConnection);
  if (validity != kEndUndecided && (validity != kEndInvalid || endSection->IsComplete(direction, relimiting)))
    verdict = validity;
  if (verdict != kEndGoesOn) return verdict;

  // Sections beyond the confused part that lead onto another ribbon's start are handed over to that ribbon.
  const int extreme = direction == kForward ? ribbon->GetSize() : 1;
  if (direction == kForward ? confused >= extreme : confused <= extreme) return verdict;
  ZIMRlmNuplet* farthest = ribbon->GetRlmNuplet(extreme);
  ZIMVertex* farVertex = farthest->GetSupContact(direction, skin).GetEndVertex();
  const int otherNumber = macroTool->GetOriginalRib(farVertex, -direction);
  ZIMRlmRib* other = otherNumber != 0 ? GetRlmRib(otherNumber) : nullptr;
  if (!other) return verdict;
  int backFirst = extreme, backLast = extreme;
  ribbon->GetConfusedPart(-direction, extreme, backFirst, backLast);
  const int otherExtreme = direction == kForward ? 1 : ribbon->GetSize();
  if (backLast == otherExtreme) return verdict;

  const int beforeConfused = backLast - direction;
  if ((farthest->GetSolType() & kSolIn) ||
      (ribbon->HasIndex(beforeConfused) && (ribbon->GetNuplet(beforeConfused)->GetSolType() & kSolIn)))
    ribbon->SetContactOnInitialFaceOfLoopExtension(direction, relimiting, ribbon->GetEndNupletIndex(-direction),
                                                   extreme, nullptr);
  if (!farthest->IsComplete(direction, relimiting)) return verdict;
  if (level >= ZIMQRXVersionLevel_Fillet_R17SP4 && macroTool->GetPartingElement()) {
    bool hasChanged = false;
    macroTool->UpdatePartingTypesOfNuplets(ribbon, &hasChanged);
    if (hasChanged) return verdict;
    if (!(farthest->GetTypeVsParting(1) & kPartingIn)) return verdict;
  }
  ZIMRlmNuplet* otherFacing = RibbonEndNuplet(other, -direction);
  if (!otherFacing || otherFacing->GetEndVertex(-direction, 1) != farVertex) return verdict;
  if ((direction == kBackward ? _FirstMembers : _SecondMembers).Contains(other)) return verdict;

  int at = other->GetEndNupletIndex(-direction), first = extreme, last = confused + direction;
  other->InsertAt(at, -direction, nullptr, ribbon->GetNupletList(), first, last, false, nullptr);
  other->ZIMTopRib::SetExit(direction, nullptr, otherNumber);
  if (level < ZIMQRXVersionLevel_Relim_RibInsertRemoveManagement || other != ribbon) {
    int from = confused;
    ribbon->RemoveFrom(from, direction, false);
  }
  if (level >= ZIMQRXVersionLevel_Rib_Relim_DeactivateComplFaceCheck) {
    ZIMRlmNuplet* newFacing = RibbonEndNuplet(other, -direction);
    ZIM_RETURN_IF_NULL(newFacing, verdict);
    for (const int side : kBothEnds) newFacing->SetExtrapolationContactCell(side, relimiting, nullptr, false);
    if (!newFacing->IsComplete(-direction, relimiting)) return verdict;
  }
  return CheckIfEnded(iRibIndex, direction, true, false);
}

// ---- The verdict on an end that reached no ribbon -------------------------------------------------------------------

int ZIMBlendRlm::CheckIfValid(int iDirection, ZIMRlmMacroTool* iMacroTool, ZIMRlmRib* iRib, int iEndIndex,
                              ZIMRlmNuplet* iNuplet, ZIMSupContact& iContact, bool iCheckConnection) {
  const int direction = iDirection;
  RequireDirection(direction);
  ZIM_RETURN_IF_NULL(iMacroTool && iNuplet, kEndInvalid);
  int verdict = kEndUndecided;
  const int relimiting = 3 - iMacroTool->GetSkinToRlm();
  const ZIMSoftwareConfiguration* config = iMacroTool->GetSoftwareConfiguration();

  // Whether the end may be invalidated: not while it still has to be completed.
  bool mayInvalidate = iNuplet->IsComplete(direction, relimiting);
  if (iRib) {
    iRib->SetContactOnInitialFaceOfLoopExtension(
        direction, relimiting, direction == kForward ? iRib->GetStartOfRib() : iRib->GetEndOfRib(), iEndIndex, nullptr);
    if (HasLevel(ZIMQRXVersionLevel_Rib_CutTracksAgainWithSupports, config, "ZIMBlendRlm::CheckIfValid")) {
      bool isComplete = false, isConfusedOnLoop = false;
      const bool toComplete = iRib->HasToBeCompleted(direction, relimiting, isComplete, &isConfusedOnLoop);
      mayInvalidate = !toComplete && !isConfusedOnLoop;
    }
  }

  // An end on the track of a special section gets that section's verdict.
  for (int special = 1; special <= iMacroTool->GetNbSpecialNuplet(); ++special) {
    std::array<int, 3> info{};
    ZIMTopRibNuplet* specialSection = iMacroTool->GetSpecialNuplet(special, info);
    if (!specialSection || !iNuplet->IsOnTrack(direction, specialSection, 0, 0, nullptr)) continue;
    ZIM_RETURN_IF_NULL(iRib, kEndInvalid);
    bool hasCandidates = false;
    const int lastExported = iRib->LastExported(direction) != 0 ? iRib->LastExported(direction) : iEndIndex;
    for (int index = std::min(lastExported, iEndIndex); index <= std::max(lastExported, iEndIndex); ++index) {
      ZIMRlmNuplet* section = iRib->GetRlmNuplet(index);
      if (section->GetRlmType() != ZIMRlmNuplet::kRlmIn) continue;
      ZIMTopRibNupletCand* next = iRib->GetSupportCandidates(direction, ZIMTopRibPropagation::kNormal, section, false);
      hasCandidates = hasCandidates || (next && next->HasCandidate());
    }
    if (hasCandidates || iNuplet->GetRlmType() != ZIMRlmNuplet::kRlmIn) {
      if (mayInvalidate) iRib->SetInvalidEnd(direction, ZIMRlmRib::kInvalidReason1);
      return info[1];
    }
  }
  if (!iRib) return verdict;

  // The ribbon that starts at the end vertex, and its section there.
  ZIMRlmRib* other = nullptr;
  int found = 0;
  if (const int origin = iMacroTool->GetOriginalRib(iContact.GetEndVertex(), -direction); origin != 0) {
    other = GetRlmRib(origin);
    ZIM_RETURN_IF_NULL(other, kEndInvalid);
    for (int index = 1; index <= other->GetSize() && found == 0; ++index)
      if (other->GetNuplet(index)->GetEndVertex(-direction, 1) == iContact.GetEndVertex()) found = index;
  } else {
    auto* out = dynamic_cast<ZIMRlmOutNuplet*>(iNuplet);
    ZIMTopRibNuplet* extrapolationEnd = nullptr;
    if (!HasLevel(ZIMQRXVersionLevel_Rib_Relim_ActivateNonCompulsoryPropag, config, "ZIMBlendRlm::CheckIfValid") ||
        !mayInvalidate || !out || !out->QueryEdgeExtrapolationDone(direction, relimiting) ||
        !(extrapolationEnd = out->GetLastExtrapolationEdgeNuplet(direction, relimiting)))
      return verdict;
    // The extrapolation ended on a face; an in-section pair of some ribbon on that face may take the end.
    ZIMCell* ownCell = iNuplet->GetSupp(relimiting)->GetSuppCell();
    ZIMCell* cell1 = extrapolationEnd->GetSupp(1)->GetSuppCell();
    ZIMCell* cell2 = extrapolationEnd->GetSupp(2)->GetSuppCell();
    ZIM_RETURN_IF_NULL((cell1 == ownCell) != (cell2 == ownCell), kEndUndecided);
    ZIMCell* face = cell1 == ownCell ? cell2 : cell1;
    for (int number = 1; number <= GetNumberOfRibs() && !other; ++number) {
      ZIMRlmRib* candidate = GetRlmRib(number);
      if (!candidate) continue;
      const int candidateRelimiting = RelimitingIndexOf(candidate);
      if (candidateRelimiting == 0) continue;
      for (int index = 1; index < candidate->GetSize() && !other; ++index) {
        ZIMRlmNuplet* first = candidate->GetRlmNuplet(index);
        ZIMRlmNuplet* second = candidate->GetRlmNuplet(index + 1);
        if (first->GetRlmType() != ZIMRlmNuplet::kRlmIn || second->GetRlmType() != ZIMRlmNuplet::kRlmIn) continue;
        const bool isOnFace =
            (direction == kForward ? second : first)->GetSupp(candidateRelimiting)->GetSuppCell() == face;
        if (!isOnFace) continue;
        ZIMJointRecord record;
        const int joined = direction == kForward
                               ? candidate->AdvCheckContinuity(index + 1, kBackward, kJoinSearch, iNuplet, record,
                                                               nullptr, ZIMTopRibPropagation::kNone, false)
                               : candidate->AdvCheckContinuity(index, kForward, kJoinSearch, iNuplet, record, nullptr,
                                                               ZIMTopRibPropagation::kNone, false);
        if (joined == 0 || (record && record->HasDefGeo())) continue;
        int at = joined, atEnd = iEndIndex;
        if (ConnectRibWithRib(candidate, at, -direction, iRib, atEnd, direction, record.get(), iCheckConnection)) {
          other = candidate;
          found = at;
        }
      }
    }
    if (!other) return verdict;
  }
  if (found < other->GetStartOfRib() || found > other->GetEndOfRib()) return verdict;

  if (mayInvalidate) {
    // A connexion already taken on either side.
    const bool isTaken = direction == kForward ? _FirstMembers.Contains(iRib) : _SecondMembers.Contains(iRib);
    const bool isOtherTaken = direction == kForward ? _SecondMembers.Contains(other) : _FirstMembers.Contains(other);
    bool isBlocked = isTaken;
    if (!isBlocked && isOtherTaken) {
      ZIMListPtrZIMRlmRib visited;
      ZIMRlmRib* chainEnd = nullptr;
      GetNextRibs(-direction, other, visited, chainEnd);
      isBlocked = chainEnd != iRib && chainEnd && !HasNonCompulsoryPropag(*chainEnd, direction);
    }
    // A join inside the part of the other ribbon that is exported.
    const bool isInsideExport =
        direction == kForward ? found > other->LastExported(kBackward) : found < other->LastExported(kForward);
    if (isBlocked || isInsideExport) {
      iRib->SetInvalidEnd(direction, ZIMRlmRib::kInvalidReason4);
      return kEndInvalid;
    }
  }

  if (iCheckConnection) {
    const auto needsComplement = [&](ZIMRlmRib& iRibbon, int iDir) {
      bool isComplete = false, isConfusedOnLoop = false;
      return iRibbon.HasToBeCompleted(iDir, relimiting, isComplete, &isConfusedOnLoop) || !isConfusedOnLoop;
    };
    if ((needsComplement(*iRib, direction) || needsComplement(*other, -direction)) &&
        !UpdateStateOnComplement(iRib, iEndIndex, direction, other, found, -direction, true)) {
      ZIMRlmNuplet* endSection = iRib->GetRlmNuplet(iEndIndex);
      ZIMRlmNuplet* otherSection = other->GetRlmNuplet(found);
      if (!iRib->TestConnexionForExtrapolationRibbon(endSection, direction, otherSection, -direction, nullptr))
        return verdict;
    }
  }

  const bool joins =
      direction == kForward ? found <= other->LastExported(kBackward) : found >= other->LastExported(kForward);
  if (!joins) return kEndInvalid;
  other->SplitTrackOnNuplet(-direction, found, false, false, nullptr);
  other->RemoveFrom(found, -direction, true);
  other->UnsetFreeDir(-direction);
  other->SetTouched();
  if (direction == kForward)
    SetConnexion(iRib, other);
  else
    SetConnexion(other, iRib);
  return other == iRib ? kEndClosed : kEndConnected;
}

// ---- Duplication at a crossing --------------------------------------------------------------------------------------

bool ZIMBlendRlm::CanDuplicateRlmRib(int iDirection, ZIMRlmRib* iRib, int iIndex, ZIMRlmRib* iOther, int iOtherIndex,
                                     int& oConnexionIndex) {
  const int direction = iDirection;
  ZIM_RETURN_IF_NULL(iRib && iRib->GetRlmMacroTool(), false);

  const int lastExported = iRib->LastExported(direction);
  bool isInRange = direction == kBackward ? iIndex >= lastExported : iIndex <= lastExported;
  if (isInRange && iIndex == lastExported) {
    ZIM_RETURN_IF_NULL(iOther, false);
    ZIMVertex* otherVertex =
        iOther->HasIndex(iOtherIndex) ? iOther->GetNuplet(iOtherIndex)->GetEndVertex(-direction, 1) : nullptr;
    isInRange = RibbonEndVertex(iRib, direction, 1) != otherVertex;
  }

  const short level = GetQRXLevel(iRib->GetSoftwareConfiguration(), "ZIMBlendRlm::DuplicateRlmRib");
  const auto isUsable = [&](ZIMRlmRib& iCandidate) {
    if (!iCandidate.HasFreeEnd(-direction)) return false;
    if (level < ZIMQRXVersionLevel_Fillet_InitialChoiceOfShiftedTracks) {
      if (!iCandidate.HasToPropag(kBackward) && !iCandidate.HasToPropag(kForward) &&
          iCandidate.IsInactiveBecauseOfSpecs(kBackward) && iCandidate.IsInactiveBecauseOfSpecs(kForward))
        return false;
    } else if (!iCandidate.HasToPropag(-direction) && iCandidate.IsInactiveBecauseOfSpecs(-direction)) {
      return false;
    }
    // One already joined to the ribbon in this orientation does not count.
    for (int index = 1; index <= GetNbConnexion(); ++index) {
      const bool isJoined = direction == kForward
                                ? _FirstMembers[index] == &iCandidate && _SecondMembers[index] == iRib
                                : _SecondMembers[index] == &iCandidate && _FirstMembers[index] == iRib;
      if (isJoined) return false;
    }
    return true;
  };

  bool isFound = false;
  if (iRib->HasToPropag(direction) && iRib->HasValidEnd(direction, 0) && isInRange) {
    for (ZIMTopRib* entry : _Ribs) {
      auto* candidate = static_cast<ZIMRlmRib*>(entry);
      if (!candidate || candidate == iRib || candidate == iOther) continue;
      if ((isFound = isUsable(*candidate))) break;
    }
  }

  oConnexionIndex = (direction == kForward ? _FirstMembers : _SecondMembers).Locate(iRib);
  if (oConnexionIndex != 0 && (direction == kForward ? _SecondMembers : _FirstMembers)[oConnexionIndex] != iOther)
    return true;
  if (isFound || !isInRange) return isFound;
  for (ZIMTopRib* entry : _Ribs) {
    ZIM_RETURN_IF_NULL(entry, false);
    if (entry != iRib && entry != iOther && entry->HasToPropag(-direction)) return true;
  }
  return false;
}

ZIMRlmRib* ZIMBlendRlm::DuplicateRlmRib(int iDirection, ZIMRlmRib* iRib, int iIndex, ZIMRlmRib* iOther,
                                        int iOtherIndex) {
  const int direction = iDirection;
  if (!iRib) return nullptr;
  int connexion = 0;
  if (!CanDuplicateRlmRib(direction, iRib, iIndex, iOther, iOtherIndex, connexion)) return nullptr;
  std::unique_ptr<ZIMRlmRib> clone = iRib->CloneRlmRib();
  ZIM_RETURN_IF_NULL(clone, nullptr);

  // The clone takes the ribbon's part beyond iIndex in the direction, with the connexion that leaves it there.
  if (connexion != 0) (direction == kForward ? _FirstMembers : _SecondMembers)[connexion] = clone.get();
  clone->UnsetFreeDir(-direction);
  const int exportStart = iRib->LastExported(kBackward), exportEnd = iRib->LastExported(kForward);
  clone->RazExportedPart();
  iRib->RazExportedPart();
  if (direction == kForward) {
    clone->UpdateExportedPart(kForward, iIndex, std::max(exportEnd, iIndex), false);
    if (exportStart != 0) iRib->UpdateExportedPart(kForward, exportStart, std::min(exportEnd, iIndex), false);
    clone->SetStartOfRib(iIndex);
    MoveExtrapolationRibbons(*iRib, *clone, clone->GetStartOfRib(), clone->GetEndOfRib(), clone->GetStartOfRib(),
                             kForward);
  } else {
    clone->UpdateExportedPart(kBackward, std::min(exportStart, iIndex), iIndex, false);
    if (exportEnd != 0) iRib->UpdateExportedPart(kBackward, std::max(exportStart, iIndex), exportEnd, false);
    clone->SetEndOfRib(iIndex, kForward);
    MoveExtrapolationRibbons(*iRib, *clone, clone->GetStartOfRib(), clone->GetEndOfRib(), clone->GetEndOfRib(),
                             kBackward);
  }
  clone->SetFreeEnd(-direction);
  clone->UnsetDirection(-direction);
  clone->RemoveUnusedNuplets(-direction, true, true);

  ZIMRlmRib* duplicate = clone.release();
  Append(duplicate);
  ShowRibbon(duplicate, "Ruban duplique");
  return duplicate;
}

// ---- Extrapolation contacts and activations -------------------------------------------------------------------------

void ZIMBlendRlm::SetContactForExtrapolation(int iDirection, ZIMRlmRib* iRib, int iEndIndex, int iOtherRibIndex,
                                             int iOtherIndex) {
  ZIMRlmRib* other = GetRlmRib(iOtherRibIndex);
  ZIM_RETURN_IF_NULL(iRib && other);
  ZIMRlmMacroTool* macroTool = iRib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int skin = macroTool->GetSkinToRlm(), relimiting = 3 - skin;
  ZIMRlmNuplet* section = iRib->GetRlmNuplet(iEndIndex);
  ZIMRlmNuplet* met = other->GetRlmNuplet(iOtherIndex);

  ZIMSupContact skinContact = section->GetSupContact(iDirection, skin);
  if (!skinContact.GetLinkCell()) skinContact.SetLinkCell(skinContact.GetEndVertex());
  ZIMVertex* vertex = skinContact.GetEndVertex();
  ZIMCell* link = skinContact.GetLinkCell();
  auto pair = std::make_unique<ZIMSupContacts>();
  pair->push_back(ZIMSupContact(vertex, nullptr, skinContact.GetTrackCell(),
                                section->GetSupp(relimiting)->GetSuppCell(), kContactNoLink));
  pair->push_back(ZIMSupContact(vertex, link, IsVertex(link) ? met->GetTrack(relimiting) : nullptr,
                                met->GetSupp(skin)->GetSuppCell(), kExtrapolationContact));
  section->SetContactForExtrapolation(iDirection, std::move(pair));
  macroTool->SetOriginalRibForVertex(iOtherRibIndex, vertex);
}

void ZIMBlendRlm::PropagateActivationBecauseOfSpecs(ZIMRlmRib* iRib, int iDirection, ZIMRlmRib* iOther) {
  ZIM_RETURN_IF_NULL(iOther);
  ZIMListPtrZIMRlmRib visited;
  ZIMRlmRib* last = nullptr;
  if (!GetNextRibs(iDirection, iRib, visited, last)) return;
  ZIM_RETURN_IF_NULL(last);

  if (last != iOther && !last->HasToPropag(iDirection)) {
    const ZIMSoftwareConfiguration* config = last->GetSoftwareConfiguration();
    if (!last->IsInactiveBecauseOfSpecs(iDirection)) {
      const ZIMRlmMacroTool* macroTool = last->GetRlmMacroTool();
      const bool isAlignWithoutScar = macroTool && macroTool->IsAlignMode() && last->GetNumScar() == 0;
      if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_ActivateNonCompulsoryPropag, config,
                   "ZIMBlendRlm::PropagateActivationBecauseOfSpecs") &&
          last->GetNumScar() == iOther->GetNumScar() &&
          !(HasLevel(ZIMQRXVersionLevel_Rib_Relim_ActivateNonCompulsoryPropag2, config,
                     "ZIMBlendRlm::PropagateActivationBecauseOfSpecs") &&
            isAlignWithoutScar))
        last->SetDirection(iDirection, false);
    } else if (!HasLevel(ZIMQRXVersionLevel_Fillet_CorrectActivationOfRlmRibs, config,
                         "ZIMBlendRlm::PropagateActivationBecauseOfSpecs ")) {
      last->SetDirection(iDirection, true);
    } else if (last->GetNumScar() == iOther->GetNumScar() ||
               (last->GetRibToRelimit() && last->GetRibToRelimit()->HasInitiallyShiftedTracks())) {
      last->SetDirection(iDirection, true);
    }
  }
  if (last != iRib) iRib->UnsetInactiveBecauseOfSpecs(iDirection);
}

void ZIMBlendRlm::RemoveNonPriorityCandidates(ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirections) {
  if (ioRibs.Size() < 2) return;
  ZIMListPtrZIMRlmRib selected;
  ZIMRawCollint selectedDirections;
  for (int index = 1; index <= ioRibs.Size(); ++index) {
    ZIM_RETURN_IF_NULL(ioRibs[index]);
    if (ioRibs[index]->IsInactiveBecauseOfSpecs(ioDirections[index])) continue;
    selected.Append(ioRibs[index]);
    selectedDirections.Append(ioDirections[index]);
  }
  if (selected.IsEmpty()) return;
  ioRibs = std::move(selected);
  ioDirections = std::move(selectedDirections);
}

void ZIMBlendRlm::ComputeErrDiags(ZIMRlmRib* iRib) {
  ZIM_RETURN_IF_NULL(iRib);
  for (const int direction : {kForward, kBackward}) {
    if (!iRib->HasToPropag(direction)) continue;
    ZIMTopRibNuplet* last = iRib->GetLastNupletInList(direction);
    ZIM_RETURN_IF_NULL(last);
    const int skin = SkinIndexOf(iRib);
    if (skin == 0) return;
    MarkForDiagnosis(last->GetSupContact(direction, skin).GetBaseCell());
    return;
  }
}
