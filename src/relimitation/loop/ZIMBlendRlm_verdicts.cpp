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

bool IsVertex(const ZIMCell* iCell) { return iCell && iCell->GetDimension() == kVertexDimension; }
bool IsEdge(const ZIMCell* iCell) { return iCell && iCell->GetDimension() == kEdgeDimension; }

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
    auto* exit = iNuplet2->GetRlmType() == ZIMRlmNuplet::kRlmOut ? ToRlmOutNuplet(iNuplet2) : nullptr;
    if ((HasLevel(ZIMQRXVersionLevel_Rib_InNupletCompletionForCheckIfEnded, config, "ZIMBlendRlm::CanBeConnected") ||
         exit) &&
        iRib1->InNupletHasToBeCompleted(iDir1, ToRlmInNuplet(iNuplet1), exit, false))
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

namespace {

/// A section of the confused part at the end, and the ribbons its end may have run into.
struct EndSection {
  int index = 0;
  ZIMRlmNuplet* section = nullptr;
  ZIMSupContact skinContact;
  ZIMSupContact relimitingContact;
  /// The ribbon whose exit holds the end vertex, or 0.
  int origin = 0;
  /// The ribbons that meet at the end vertex, when the end was extrapolated along an edge.
  ZIMRawCollint candidates;
  bool isThroughVertex = false;
  /// The cells that the section is in or confused with on the skin.
  ZIMListPtrZIMCell cells;
  bool areConnectionsTested = true;
};

}  // namespace

/// The working state of one call of CheckIfEnded: the ribbon's end towards the direction, the confused part before it,
/// and the verdict reached so far.
class ZIMBlendRlm::EndVerdict {
 public:
  EndVerdict(ZIMBlendRlm& ioBlend, ZIMRlmRib& ioRibbon, ZIMRlmMacroTool& iMacroTool, int iDirection,
             bool iCheckConnection, bool iVertexTrackJoins)
      : blend(ioBlend),
        ribbon(&ioRibbon),
        macroTool(iMacroTool),
        config(iMacroTool.GetSoftwareConfiguration()),
        level(GetQRXLevel(config, "ZIMBlendRlm::CheckIfEnded")),
        direction(iDirection),
        skin(iMacroTool.GetSkinToRlm()),
        relimiting(3 - skin),
        checkConnection(iCheckConnection),
        vertexTrackJoins(iVertexTrackJoins) {}

  /// The end and the sections confused with it; false when the ribbon has no end.
  bool FindConfusedPart();
  /// Joins the end of section iIndex to the ribbons it ran into; a verdict when one is reached.
  std::optional<int> JoinSection(int iIndex);
  /// The end reached no ribbon by propagation: its validity decides, unless it goes on.
  std::optional<int> JudgeByValidity();
  /// Sections beyond the confused part that lead onto another ribbon's start are handed over to that ribbon; true when
  /// they were and the end is to be judged again.
  bool HandOverBeyondConfusedPart();

  int end = 0;
  /// The farthest section confused with the end: the examination starts there and comes back to the end.
  int confused = 0;
  int verdict = kEndGoesOn;

 private:
  /// The ribbon that the end may have run into: the one whose exit holds the end vertex. False when an extrapolated
  /// end has no link cell.
  bool FindRunInto(EndSection& ioAt);
  /// The numbers of the ribbons to examine: the candidates, the origin, or else every ribbon.
  ZIMRawCollint RibbonsToExamine(const EndSection& iAt) const;
  /// Joins the end to the ribbon of rank iRank among those examined; a verdict when one is reached.
  std::optional<int> JoinRibbon(EndSection& ioAt, const ZIMRawCollint& iExamined, int iRank);
  /// The section of the other ribbon that the end continues beyond its facing end iFacing.
  std::optional<Join> FindContinuity(EndSection& ioAt, ZIMRlmRib* iOther, int iFacing);
  /// Whether the continuity with the facing section is not to be looked for: the end vertex is the far one of the
  /// facing section, or the facing track is the vertex the end is linked to.
  bool SkipsContinuity(const EndSection& iAt, ZIMRlmNuplet* iFacing) const;
  /// Along the other ribbon's track, from its facing end, to the section on whose track the end lies.
  std::optional<int> WalkOtherTrack(EndSection& ioAt, ZIMRlmRib* iOther, int iNumber, bool iAreCandidatesLeft,
                                    std::optional<Join>& oJoin);
  /// The end crosses the other ribbon at section iIndex, met on the walk; oJoin is set unless a verdict is reached.
  std::optional<int> CrossAt(EndSection& ioAt, ZIMRlmRib* iOther, int iNumber, int iIndex, ZIMRlmNuplet* iMet,
                             bool iIsFacing, bool iAreCandidatesLeft, std::optional<Join>& oJoin);
  /// Both sides of the crossing survive: the other ribbon is duplicated at the section met.
  void DuplicateAtCrossing(const EndSection& iAt, ZIMRlmRib* iOther, int iIndex, ZIMRlmNuplet* iMet, ZIMCell* iLink);
  /// The two ends are joined, the end whose direction is +1 first; a verdict when one is reached.
  std::optional<int> ConnectEnds(EndSection& ioAt, ZIMRlmRib* iOther, int iNumber, Join& ioJoin,
                                 bool iAreCandidatesLeft);
  /// Where the ends were joined through a vertex, the end's link is that vertex and the contacts are computed again.
  void LinkThroughVertex(const EndSection& iAt, const Join& iJoin);
  /// The connexion holds: the propagations and activations of both ribbons are brought up to date.
  void RecordConnexion(ZIMRlmRib* iOther);
  /// Moves the sections from the farthest one to just beyond the confused part onto the start of the other ribbon;
  /// false when its new facing end must still be completed.
  bool MoveOnto(ZIMRlmRib* iOther, int iOtherNumber, int iExtreme);

  ZIMBlendRlm& blend;
  ZIMRlmRib* ribbon;
  ZIMRlmMacroTool& macroTool;
  const ZIMSoftwareConfiguration* config;
  short level;
  int direction;
  int skin;
  int relimiting;
  bool checkConnection;
  bool vertexTrackJoins;
  ZIMRlmNuplet* lastExamined = nullptr;
};

int ZIMBlendRlm::CheckIfEnded(int iRibIndex, int iDirection, bool iCheckConnection, bool iVertexTrackJoins) {
  ZIMRlmRib* ribbon = GetRlmRib(iRibIndex);
  if (!ribbon) return kEndUndecided;
  ZIMRlmMacroTool* macroTool = ribbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, kEndUndecided);
  EndVerdict check(*this, *ribbon, *macroTool, iDirection, iCheckConnection, iVertexTrackJoins);
  ZIM_RETURN_IF_NULL(check.FindConfusedPart(), kEndUndecided);

  // The sections confused with the end are examined too, from the farthest one back.
  for (int k = check.confused;; k -= iDirection) {
    if (const std::optional<int> decided = check.JoinSection(k)) return *decided;
    if (k == check.end) break;
  }
  if (const std::optional<int> decided = check.JudgeByValidity()) return *decided;
  if (!check.HandOverBeyondConfusedPart()) return check.verdict;
  return CheckIfEnded(iRibIndex, iDirection, true, false);
}

bool ZIMBlendRlm::EndVerdict::FindConfusedPart() {
  end = ribbon->GetEndNupletIndex(direction);
  if (end == 0) return false;
  int confusedFirst = end;
  confused = end;
  ribbon->GetConfusedPart(direction, end, confusedFirst, confused);
  if (confused != end && level >= ZIMQRXVersionLevel_Rib_Relim_DeactivateComplFaceCheck &&
      !ribbon->GetRlmNuplet(end)->IsComplete(direction, relimiting))
    confused = end;
  return true;
}

std::optional<int> ZIMBlendRlm::EndVerdict::JoinSection(int iIndex) {
  EndSection at;
  at.index = iIndex;
  at.section = ribbon->GetRlmNuplet(iIndex);
  lastExamined = at.section;
  at.skinContact = at.section->GetSupContact(direction, skin);
  at.relimitingContact = at.section->GetSupContact(direction, relimiting);
  if (!FindRunInto(at)) return kEndUndecided;
  const ZIMRawCollint examined = RibbonsToExamine(at);
  at.section->IsInOrConfused(skin, &at.cells);
  for (int rank = 1; rank <= examined.Size(); ++rank)
    if (const std::optional<int> decided = JoinRibbon(at, examined, rank)) return decided;
  return std::nullopt;
}

bool ZIMBlendRlm::EndVerdict::FindRunInto(EndSection& ioAt) {
  if (!(ioAt.skinContact.GetContactType() & kExtrapolationContact)) {
    ioAt.origin = macroTool.GetOriginalRib(ioAt.skinContact.GetEndVertex(), -direction);
    return true;
  }
  ZIMCell* link = ioAt.skinContact.GetLinkCell();
  ZIM_RETURN_IF_NULL(link, false);
  if (IsEdge(link)) {
    ioAt.origin = macroTool.GetOriginalRib(ioAt.skinContact.GetEndVertex(), -direction, &ioAt.candidates);
    ioAt.isThroughVertex = true;
  } else if (IsVertex(link)) {
    ioAt.origin = macroTool.GetOriginalRib(static_cast<ZIMVertex*>(link), -direction);
    ioAt.isThroughVertex = ioAt.origin == 0;
  }
  return true;
}

ZIMRawCollint ZIMBlendRlm::EndVerdict::RibbonsToExamine(const EndSection& iAt) const {
  ZIMRawCollint examined;
  if (!iAt.candidates.IsEmpty()) {
    examined = iAt.candidates;
  } else if (iAt.origin != 0) {
    examined.Append(iAt.origin);
  } else {
    for (int number = 1; number <= blend.GetNumberOfRibs(); ++number) examined.Append(number);
  }
  return examined;
}

std::optional<int> ZIMBlendRlm::EndVerdict::JoinRibbon(EndSection& ioAt, const ZIMRawCollint& iExamined, int iRank) {
  const bool areCandidatesLeft = !ioAt.candidates.IsEmpty() && iRank < iExamined.Size();
  const int number = iExamined[iRank];
  ZIMRlmRib* other = blend.GetRlmRib(number);
  if (!other) return kEndUndecided;
  if (other->GetTypeOfRlmRib() == 0 || !blend.HasCompatibleNumScar(other, ribbon)) return std::nullopt;

  const int facing = other->GetEndNupletIndex(-direction);
  std::optional<Join> join = FindContinuity(ioAt, other, facing);
  if (!join) {
    if (other == ribbon && facing == end) ribbon->SetType(ZIMRibClosure::kRuledOut);
    if (ioAt.origin != 0 || ioAt.isThroughVertex)
      if (const std::optional<int> decided = WalkOtherTrack(ioAt, other, number, areCandidatesLeft, join))
        return decided;
  }
  if (!join || other->GetTypeOfRlmRib() != ZIMRlmRib::kTypeFromNewSection) return std::nullopt;
  return ConnectEnds(ioAt, other, number, *join, areCandidatesLeft);
}

std::optional<Join> ZIMBlendRlm::EndVerdict::FindContinuity(EndSection& ioAt, ZIMRlmRib* iOther, int iFacing) {
  const int facing = iFacing;
  const bool isSingleSelf = iOther == ribbon && iOther->GetSize() == 1;
  if (isSingleSelf) ioAt.areConnectionsTested = false;
  if (isSingleSelf || !ioAt.areConnectionsTested || facing == 0 || !iOther->HasValidEndExceptFor(-direction, 1))
    return std::nullopt;
  if (SkipsContinuity(ioAt, iOther->GetRlmNuplet(facing))) return std::nullopt;
  // The end continues the other ribbon beyond its facing end, that is from it against the direction.
  ZIMJointRecord record;
  const int found = iOther->AdvCheckContinuity(facing, -direction, kJoinSearch, ioAt.section, record, nullptr,
                                               ZIMTopRibPropagation::kNone, false);
  if (found == 0 || (record && record->HasDefGeo())) return std::nullopt;
  return Join{found, iOther->GetRlmNuplet(found), std::move(record), ioAt.isThroughVertex};
}

bool ZIMBlendRlm::EndVerdict::SkipsContinuity(const EndSection& iAt, ZIMRlmNuplet* iFacing) const {
  ZIMVertex* vertex = iAt.section->GetEndVertex(direction, 1);
  if (vertex && vertex != iFacing->GetEndVertex(-direction, 1) && vertex == iFacing->GetEndVertex(direction, 1))
    return true;
  if (!vertexTrackJoins ||
      !HasLevel(ZIMQRXVersionLevel_Relim_InhibitGapInVertexOnTrackConnection, config, "ZIMBlendRlm::CheckIfEnded"))
    return false;
  ZIMCell* track = iFacing->GetTrack(1);
  return IsVertex(track) && track == iAt.skinContact.GetLinkCell();
}

std::optional<int> ZIMBlendRlm::EndVerdict::WalkOtherTrack(EndSection& ioAt, ZIMRlmRib* iOther, int iNumber,
                                                           bool iAreCandidatesLeft, std::optional<Join>& oJoin) {
  const int from = iOther->GetEndNupletIndex(-direction), to = iOther->GetEndNupletIndex(direction);
  for (int index = from; from != 0; index += direction) {
    ZIMRlmNuplet* met = iOther->GetRlmNuplet(index);
    if (!ioAt.cells.Contains(met->GetTrack(skin)) && ioAt.section->IsOnTrack(direction, met, -direction, skin, nullptr))
      return CrossAt(ioAt, iOther, iNumber, index, met, index == from, iAreCandidatesLeft, oJoin);
    if (index == to) break;
  }
  return std::nullopt;
}

std::optional<int> ZIMBlendRlm::EndVerdict::CrossAt(EndSection& ioAt, ZIMRlmRib* iOther, int iNumber, int iIndex,
                                                    ZIMRlmNuplet* iMet, bool iIsFacing, bool iAreCandidatesLeft,
                                                    std::optional<Join>& oJoin) {
  ZIMCell* link =
      ioAt.skinContact.GetLinkCell() ? ioAt.skinContact.GetLinkCell() : ioAt.relimitingContact.GetLinkCell();
  ZIM_RETURN_IF_NULL(link, verdict);
  const int connection = checkConnection
                             ? blend.CanBeConnected(ribbon, ioAt.section, direction, iOther, iMet, -direction, true)
                             : kEndConnected;
  const bool isBeyondEnd = direction == kForward ? ioAt.index > end : ioAt.index < end;
  if (connection == kEndInvalid && isBeyondEnd) {
    ribbon->SetInvalidEnd(direction, ZIMRlmRib::kInvalidReason2);
    if (ioAt.section->IsComplete(direction, relimiting)) return kEndGoesOn;
    return kEndInvalid;
  }
  if (connection == kEndGoesOn) {
    if (IsVertex(link)) {
      int at = ioAt.index, atOther = iIndex;
      ribbon->ConnectNuplet(ribbon->GetNupletList(), direction, at, iOther->GetNupletList(), -direction, atOther,
                            nullptr);
      blend.SetContactForExtrapolation(direction, ribbon, end, iNumber, iIndex);
    }
    if (!iAreCandidatesLeft) return kEndGoesOn;
    oJoin = Join{iIndex, iMet, nullptr, true};
    return std::nullopt;
  }
  if (connection != kEndConnected) {
    ribbon->SetInvalidEnd(direction, ZIMRlmRib::kInvalidReason2);
    return kEndInvalid;
  }
  if (!IsVertex(link) || !iIsFacing) DuplicateAtCrossing(ioAt, iOther, iIndex, iMet, link);
  oJoin = Join{iIndex, iMet, nullptr, true};
  return std::nullopt;
}

void ZIMBlendRlm::EndVerdict::DuplicateAtCrossing(const EndSection& iAt, ZIMRlmRib* iOther, int iIndex,
                                                  ZIMRlmNuplet* iMet, ZIMCell* iLink) {
  ZIMRlmRib* duplicate = blend.DuplicateRlmRib(-direction, iOther, iIndex, ribbon, end);
  if (IsEdge(iLink)) {
    ZIMVertex* vertex = iAt.skinContact.GetEndVertex();
    for (int support = 1; support <= iMet->GetDimension(); ++support) iMet->SwapEndVertex(vertex, support, -direction);
    if (ZIMRlmNuplet* duplicateEnd = RibbonEndNuplet(duplicate, direction))
      for (int support = 1; support <= duplicateEnd->GetDimension(); ++support)
        duplicateEnd->SwapEndVertex(vertex, support, direction);
  }
  if (duplicate && level >= ZIMQRXVersionLevel_Fillet_DuplicationWithNoFreeEnd) duplicate->UnsetFreeDir(direction);
  ShowRibbon(iOther, "Ruban Initial Modifie");
  ShowRibbon(duplicate, "Ruban Duplique Modifie");
}

std::optional<int> ZIMBlendRlm::EndVerdict::ConnectEnds(EndSection& ioAt, ZIMRlmRib* iOther, int iNumber, Join& ioJoin,
                                                        bool iAreCandidatesLeft) {
  int at = ioAt.index, atOther = ioJoin.index;
  const bool isJoined = direction == kForward
                            ? blend.ConnectRibWithRib(ribbon, at, kForward, iOther, atOther, kBackward,
                                                      ioJoin.record.get(), checkConnection)
                            : blend.ConnectRibWithRib(iOther, atOther, kForward, ribbon, at, kBackward,
                                                      ioJoin.record.get(), checkConnection);
  if (!isJoined) return std::nullopt;
  if (ioJoin.isThroughVertex) LinkThroughVertex(ioAt, ioJoin);
  if (ioAt.areConnectionsTested) {
    const int connection = checkConnection ? blend.CanBeConnected(ribbon, ioAt.section, direction, iOther,
                                                                  ioJoin.section, -direction, false)
                                           : kEndConnected;
    if (connection != kEndConnected) {
      ioJoin.record.reset();
      blend.SetContactForExtrapolation(direction, ribbon, end, iNumber, ioJoin.index);
      if (!iAreCandidatesLeft) return kEndGoesOn;
      return std::nullopt;
    }
  }
  RecordConnexion(iOther);
  verdict = iOther == ribbon ? kEndClosed : kEndConnected;
  ioJoin.record.reset();
  if (level >= ZIMQRXVersionLevel_Fillet_R17SP4) blend.CheckForUnpropag();
  if (!iAreCandidatesLeft) return verdict;
  return std::nullopt;
}

void ZIMBlendRlm::EndVerdict::LinkThroughVertex(const EndSection& iAt, const Join& iJoin) {
  ZIMVertex* joint = iJoin.section->GetEndVertex(-direction, skin);
  iAt.section->SetLinkCell(direction, joint, skin);
  // Where both ends are that one vertex, the link holds: computed again, it would be whatever border cell of the
  // skin face lies within the tolerance of the vertex.
  if (joint && joint == iAt.skinContact.GetEndVertex())
    iAt.section->SetContactType(direction, iAt.skinContact.GetContactType(), skin);
  iAt.section->SetContactType(direction, kJoinedContact, relimiting);
  iJoin.section->SetContactType(-direction, kJoinedContact, relimiting);
}

void ZIMBlendRlm::EndVerdict::RecordConnexion(ZIMRlmRib* iOther) {
  blend.UnsetPropagationOnConnectedRibbons(direction, ribbon, end, iOther);
  if (level >= ZIMQRXVersionLevel_Fillet_InitialChoiceOfShiftedTracks || iOther->IsInactiveBecauseOfSpecs(-direction))
    blend.PropagateActivationBecauseOfSpecs(iOther, direction, ribbon);
  iOther->UnsetInactiveBecauseOfSpecs(-direction);
  iOther->SetTouched();
  if (direction == kForward)
    blend.SetConnexion(ribbon, iOther);
  else
    blend.SetConnexion(iOther, ribbon);
}

std::optional<int> ZIMBlendRlm::EndVerdict::JudgeByValidity() {
  end = ribbon->GetEndNupletIndex(direction);
  ZIM_RETURN_IF_NULL(end != 0, kEndUndecided);
  const bool checksConnection = checkConnection || !lastExamined->IsComplete(direction, relimiting);
  ZIMRlmNuplet* endSection = ribbon->GetRlmNuplet(end);
  ZIMSupContact endContact = endSection->GetSupContact(direction, skin);
  const int validity = blend.CheckIfValid(direction, &macroTool, ribbon, end, endSection, endContact, checksConnection);
  if (validity != kEndUndecided && (validity != kEndInvalid || endSection->IsComplete(direction, relimiting)))
    verdict = validity;
  if (verdict != kEndGoesOn) return verdict;
  return std::nullopt;
}

bool ZIMBlendRlm::EndVerdict::HandOverBeyondConfusedPart() {
  const int extreme = direction == kForward ? ribbon->GetSize() : 1;
  if (direction == kForward ? confused >= extreme : confused <= extreme) return false;
  ZIMRlmNuplet* farthest = ribbon->GetRlmNuplet(extreme);
  ZIMVertex* farVertex = farthest->GetSupContact(direction, skin).GetEndVertex();
  const int otherNumber = macroTool.GetOriginalRib(farVertex, -direction);
  ZIMRlmRib* other = otherNumber != 0 ? blend.GetRlmRib(otherNumber) : nullptr;
  if (!other) return false;
  int backFirst = extreme, backLast = extreme;
  ribbon->GetConfusedPart(-direction, extreme, backFirst, backLast);
  const int otherExtreme = direction == kForward ? 1 : ribbon->GetSize();
  if (backLast == otherExtreme) return false;

  const int beforeConfused = backLast - direction;
  if ((farthest->GetSolType() & kSolIn) ||
      (ribbon->HasIndex(beforeConfused) && (ribbon->GetNuplet(beforeConfused)->GetSolType() & kSolIn)))
    ribbon->SetContactOnInitialFaceOfLoopExtension(direction, relimiting, ribbon->GetEndNupletIndex(-direction),
                                                   extreme, nullptr);
  if (!farthest->IsComplete(direction, relimiting)) return false;
  if (level >= ZIMQRXVersionLevel_Fillet_R17SP4 && macroTool.GetPartingElement()) {
    bool hasChanged = false;
    macroTool.UpdatePartingTypesOfNuplets(ribbon, &hasChanged);
    if (hasChanged) return false;
    if (!(farthest->GetTypeVsParting(1) & kPartingIn)) return false;
  }
  ZIMRlmNuplet* otherFacing = RibbonEndNuplet(other, -direction);
  if (!otherFacing || otherFacing->GetEndVertex(-direction, 1) != farVertex) return false;
  if ((direction == kBackward ? blend._FirstMembers : blend._SecondMembers).Contains(other)) return false;
  return MoveOnto(other, otherNumber, extreme);
}

bool ZIMBlendRlm::EndVerdict::MoveOnto(ZIMRlmRib* iOther, int iOtherNumber, int iExtreme) {
  int at = iOther->GetEndNupletIndex(-direction), first = iExtreme, last = confused + direction;
  iOther->InsertAt(at, -direction, nullptr, ribbon->GetNupletList(), first, last, false, nullptr);
  iOther->ZIMTopRib::SetExit(direction, nullptr, iOtherNumber);
  if (level < ZIMQRXVersionLevel_Relim_RibInsertRemoveManagement || iOther != ribbon) {
    int from = confused;
    ribbon->RemoveFrom(from, direction, false);
  }
  if (level >= ZIMQRXVersionLevel_Rib_Relim_DeactivateComplFaceCheck) {
    ZIMRlmNuplet* newFacing = RibbonEndNuplet(iOther, -direction);
    ZIM_RETURN_IF_NULL(newFacing, false);
    for (const int side : kBothEnds) newFacing->SetExtrapolationContactCell(side, relimiting, nullptr, false);
    if (!newFacing->IsComplete(-direction, relimiting)) return false;
  }
  return true;
}

// ---- The verdict on an end that reached no ribbon -------------------------------------------------------------------

namespace {

/// Whether the ribbon's end in that direction has to be completed, or is not confused on a loop.
bool NeedsComplement(ZIMRlmRib& iRibbon, int iDirection, int iRelimiting) {
  bool isComplete = false, isConfusedOnLoop = false;
  return iRibbon.HasToBeCompleted(iDirection, iRelimiting, isComplete, &isConfusedOnLoop) || !isConfusedOnLoop;
}

}  // namespace

/// The working state of one call of CheckIfValid: the end, and the other ribbon with the index of its section at
/// which the end joins it.
class ZIMBlendRlm::ValidityCheck {
 public:
  ValidityCheck(ZIMBlendRlm& ioBlend, int iDirection, ZIMRlmMacroTool& iMacroTool, ZIMRlmRib* iRib, int iEndIndex,
                ZIMRlmNuplet& iNuplet, ZIMSupContact& iContact, bool iCheckConnection)
      : _Blend(ioBlend),
        _Direction(iDirection),
        _MacroTool(iMacroTool),
        _Rib(iRib),
        _EndIndex(iEndIndex),
        _Nuplet(iNuplet),
        _Contact(iContact),
        _CheckConnection(iCheckConnection),
        _Relimiting(iMacroTool.GetRelimitingSupport()),
        _Config(iMacroTool.GetSoftwareConfiguration()) {}

  int Run();

 private:
  /// Whether the end may be invalidated: not while it still has to be completed.
  bool MayInvalidate();
  /// An end on the track of a special section gets that section's verdict; none when it lies on none.
  std::optional<int> SpecialSectionVerdict();
  /// Whether an in-section between the last exported one and the end has support candidates ahead.
  bool HasCandidatesBehindEnd();
  /// The ribbon that starts at the end vertex, and its section there; a verdict when there is none.
  std::optional<int> FindOther();
  /// The extrapolation ended on a face; an in-section pair of some ribbon on that face may take the end.
  std::optional<int> FindOtherOnExtrapolationFace();
  void JoinOnFace(ZIMRlmRib& ioCandidate, int iRelimiting, ZIMCell* iFace);
  /// A connexion already taken on either side, or a join inside the part of the other ribbon that is exported.
  bool IsJoinRefused();
  /// Whether the ends may be connected once their complements are settled.
  bool CanConnect();
  int Join();

  ZIMBlendRlm& _Blend;
  const int _Direction;
  ZIMRlmMacroTool& _MacroTool;
  ZIMRlmRib* _Rib;
  const int _EndIndex;
  ZIMRlmNuplet& _Nuplet;
  ZIMSupContact& _Contact;
  const bool _CheckConnection;
  const int _Relimiting;
  const ZIMSoftwareConfiguration* _Config;
  bool _MayInvalidate = false;
  ZIMRlmRib* _Other = nullptr;
  int _Found = 0;
};

int ZIMBlendRlm::CheckIfValid(int iDirection, ZIMRlmMacroTool* iMacroTool, ZIMRlmRib* iRib, int iEndIndex,
                              ZIMRlmNuplet* iNuplet, ZIMSupContact& iContact, bool iCheckConnection) {
  RequireDirection(iDirection);
  ZIM_RETURN_IF_NULL(iMacroTool && iNuplet, kEndInvalid);
  return ValidityCheck(*this, iDirection, *iMacroTool, iRib, iEndIndex, *iNuplet, iContact, iCheckConnection).Run();
}

int ZIMBlendRlm::ValidityCheck::Run() {
  _MayInvalidate = MayInvalidate();
  if (const std::optional<int> special = SpecialSectionVerdict()) return *special;
  if (!_Rib) return kEndUndecided;
  if (const std::optional<int> none = FindOther()) return *none;
  if (_Found < _Other->GetStartOfRib() || _Found > _Other->GetEndOfRib()) return kEndUndecided;
  if (_MayInvalidate && IsJoinRefused()) {
    _Rib->SetInvalidEnd(_Direction, ZIMRlmRib::kInvalidReason4);
    return kEndInvalid;
  }
  if (_CheckConnection && !CanConnect()) return kEndUndecided;
  return Join();
}

bool ZIMBlendRlm::ValidityCheck::MayInvalidate() {
  bool mayInvalidate = _Nuplet.IsComplete(_Direction, _Relimiting);
  if (!_Rib) return mayInvalidate;
  _Rib->SetContactOnInitialFaceOfLoopExtension(_Direction, _Relimiting,
                                               _Direction == kForward ? _Rib->GetStartOfRib() : _Rib->GetEndOfRib(),
                                               _EndIndex, nullptr);
  if (HasLevel(ZIMQRXVersionLevel_Rib_CutTracksAgainWithSupports, _Config, "ZIMBlendRlm::CheckIfValid")) {
    bool isComplete = false, isConfusedOnLoop = false;
    const bool toComplete = _Rib->HasToBeCompleted(_Direction, _Relimiting, isComplete, &isConfusedOnLoop);
    mayInvalidate = !toComplete && !isConfusedOnLoop;
  }
  return mayInvalidate;
}

std::optional<int> ZIMBlendRlm::ValidityCheck::SpecialSectionVerdict() {
  for (int special = 1; special <= _MacroTool.GetNbSpecialNuplet(); ++special) {
    std::array<int, 3> info{};
    ZIMTopRibNuplet* specialSection = _MacroTool.GetSpecialNuplet(special, info);
    if (!specialSection || !_Nuplet.IsOnTrack(_Direction, specialSection, 0, 0, nullptr)) continue;
    ZIM_RETURN_IF_NULL(_Rib, kEndInvalid);
    if (HasCandidatesBehindEnd() || _Nuplet.GetRlmType() != ZIMRlmNuplet::kRlmIn) {
      if (_MayInvalidate) _Rib->SetInvalidEnd(_Direction, ZIMRlmRib::kInvalidReason1);
      return info[1];
    }
  }
  return std::nullopt;
}

bool ZIMBlendRlm::ValidityCheck::HasCandidatesBehindEnd() {
  bool hasCandidates = false;
  const int lastExported = _Rib->LastExported(_Direction) != 0 ? _Rib->LastExported(_Direction) : _EndIndex;
  for (int index = std::min(lastExported, _EndIndex); index <= std::max(lastExported, _EndIndex); ++index) {
    ZIMRlmNuplet* section = _Rib->GetRlmNuplet(index);
    if (section->GetRlmType() != ZIMRlmNuplet::kRlmIn) continue;
    ZIMTopRibNupletCand* next = _Rib->GetSupportCandidates(_Direction, ZIMTopRibPropagation::kNormal, section, false);
    hasCandidates = hasCandidates || (next && next->HasCandidate());
  }
  return hasCandidates;
}

std::optional<int> ZIMBlendRlm::ValidityCheck::FindOther() {
  const int origin = _MacroTool.GetOriginalRib(_Contact.GetEndVertex(), -_Direction);
  if (origin == 0) return FindOtherOnExtrapolationFace();
  _Other = _Blend.GetRlmRib(origin);
  ZIM_RETURN_IF_NULL(_Other, kEndInvalid);
  for (int index = 1; index <= _Other->GetSize() && _Found == 0; ++index)
    if (_Other->GetNuplet(index)->GetEndVertex(-_Direction, 1) == _Contact.GetEndVertex()) _Found = index;
  return std::nullopt;
}

std::optional<int> ZIMBlendRlm::ValidityCheck::FindOtherOnExtrapolationFace() {
  auto* out = ToRlmOutNuplet(&_Nuplet);
  if (!HasLevel(ZIMQRXVersionLevel_Rib_Relim_ActivateNonCompulsoryPropag, _Config, "ZIMBlendRlm::CheckIfValid") ||
      !_MayInvalidate || !out || !out->QueryEdgeExtrapolationDone(_Direction, _Relimiting))
    return kEndUndecided;
  ZIMTopRibNuplet* extrapolationEnd = out->GetLastExtrapolationEdgeNuplet(_Direction, _Relimiting);
  if (!extrapolationEnd) return kEndUndecided;
  ZIMCell* ownCell = _Nuplet.GetSupp(_Relimiting)->GetSuppCell();
  ZIMCell* cell1 = extrapolationEnd->GetSupp(1)->GetSuppCell();
  ZIMCell* cell2 = extrapolationEnd->GetSupp(2)->GetSuppCell();
  ZIM_RETURN_IF_NULL((cell1 == ownCell) != (cell2 == ownCell), kEndUndecided);
  ZIMCell* face = cell1 == ownCell ? cell2 : cell1;
  for (int number = 1; number <= _Blend.GetNumberOfRibs() && !_Other; ++number) {
    ZIMRlmRib* candidate = _Blend.GetRlmRib(number);
    if (!candidate) continue;
    const int candidateRelimiting = RelimitingIndexOf(candidate);
    if (candidateRelimiting != 0) JoinOnFace(*candidate, candidateRelimiting, face);
  }
  if (!_Other) return kEndUndecided;
  return std::nullopt;
}

void ZIMBlendRlm::ValidityCheck::JoinOnFace(ZIMRlmRib& ioCandidate, int iRelimiting, ZIMCell* iFace) {
  for (int index = 1; index < ioCandidate.GetSize() && !_Other; ++index) {
    ZIMRlmNuplet* first = ioCandidate.GetRlmNuplet(index);
    ZIMRlmNuplet* second = ioCandidate.GetRlmNuplet(index + 1);
    if (first->GetRlmType() != ZIMRlmNuplet::kRlmIn || second->GetRlmType() != ZIMRlmNuplet::kRlmIn) continue;
    const bool isOnFace = (_Direction == kForward ? second : first)->GetSupp(iRelimiting)->GetSuppCell() == iFace;
    if (!isOnFace) continue;
    ZIMJointRecord record;
    const int joined = _Direction == kForward
                           ? ioCandidate.AdvCheckContinuity(index + 1, kBackward, kJoinSearch, &_Nuplet, record,
                                                            nullptr, ZIMTopRibPropagation::kNone, false)
                           : ioCandidate.AdvCheckContinuity(index, kForward, kJoinSearch, &_Nuplet, record, nullptr,
                                                            ZIMTopRibPropagation::kNone, false);
    if (joined == 0 || (record && record->HasDefGeo())) continue;
    int at = joined, atEnd = _EndIndex;
    if (_Blend.ConnectRibWithRib(&ioCandidate, at, -_Direction, _Rib, atEnd, _Direction, record.get(),
                                 _CheckConnection)) {
      _Other = &ioCandidate;
      _Found = at;
    }
  }
}

bool ZIMBlendRlm::ValidityCheck::IsJoinRefused() {
  const bool isTaken =
      _Direction == kForward ? _Blend._FirstMembers.Contains(_Rib) : _Blend._SecondMembers.Contains(_Rib);
  const bool isOtherTaken =
      _Direction == kForward ? _Blend._SecondMembers.Contains(_Other) : _Blend._FirstMembers.Contains(_Other);
  bool isBlocked = isTaken;
  if (!isBlocked && isOtherTaken) {
    ZIMListPtrZIMRlmRib visited;
    ZIMRlmRib* chainEnd = nullptr;
    _Blend.GetNextRibs(-_Direction, _Other, visited, chainEnd);
    isBlocked = chainEnd != _Rib && chainEnd && !HasNonCompulsoryPropag(*chainEnd, _Direction);
  }
  const bool isInsideExport =
      _Direction == kForward ? _Found > _Other->LastExported(kBackward) : _Found < _Other->LastExported(kForward);
  return isBlocked || isInsideExport;
}

bool ZIMBlendRlm::ValidityCheck::CanConnect() {
  if (!NeedsComplement(*_Rib, _Direction, _Relimiting) && !NeedsComplement(*_Other, -_Direction, _Relimiting))
    return true;
  if (UpdateStateOnComplement(_Rib, _EndIndex, _Direction, _Other, _Found, -_Direction, true)) return true;
  ZIMRlmNuplet* endSection = _Rib->GetRlmNuplet(_EndIndex);
  ZIMRlmNuplet* otherSection = _Other->GetRlmNuplet(_Found);
  return _Rib->TestConnexionForExtrapolationRibbon(endSection, _Direction, otherSection, -_Direction, nullptr);
}

int ZIMBlendRlm::ValidityCheck::Join() {
  const bool joins =
      _Direction == kForward ? _Found <= _Other->LastExported(kBackward) : _Found >= _Other->LastExported(kForward);
  if (!joins) return kEndInvalid;
  _Other->SplitTrackOnNuplet(-_Direction, _Found, false, false, nullptr);
  _Other->RemoveFrom(_Found, -_Direction, true);
  _Other->UnsetFreeDir(-_Direction);
  _Other->SetTouched();
  if (_Direction == kForward)
    _Blend.SetConnexion(_Rib, _Other);
  else
    _Blend.SetConnexion(_Other, _Rib);
  return _Other == _Rib ? kEndClosed : kEndConnected;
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
  const int skin = macroTool->GetSkinToRlm(), relimiting = macroTool->GetRelimitingSupport();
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
