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
    if ((GetQRXLevel(config, "ZIMBlendRlm::CanBeConnected") >=
             ZIMQRXVersionLevel_Rib_InNupletCompletionForCheckIfEnded ||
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

int ZIMBlendRlm::CheckIfValid(int iDirection, ZIMRlmMacroTool* iMacroTool, ZIMRlmRib* iRib, int iEndIndex,
                              ZIMRlmNuplet* iNuplet, ZIMSupContact& iContact, bool iCheckConnection) {
  const int direction = iDirection;
  RequireDirection(direction);
  ZIM_RETURN_IF_NULL(iMacroTool && iNuplet, kEndInvalid);
  int verdict = kEndUndecided;
  const int relimiting = iMacroTool->GetRelimitingSupport();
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
    auto* out = ToRlmOutNuplet(iNuplet);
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
