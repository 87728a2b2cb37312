// The crossings of the folded tracks of the twisted zones: where the track laid before a zone meets the track laid
// after it, on the rolling support that folds back.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/find_nuplet.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The passes 1 to 4 run without, 5 to 8 with, the search of crossings outside the supports.
constexpr int kPassesPerRound = 4;
/// The passes that look for the crossing of one zone at a time.
constexpr int kSingleZonePass = 1;
// Extrapolation is switched on for the passes above kMergePass, so 3 and 4 extrapolate while 1 and
// 2 do not. Renumbering the passes changes that as well.
constexpr int kSingleZoneExtrapolatedPass = 3;
constexpr int kMergePass = 2;
constexpr int kWidenPass = 4;
/// A crossing projected on the zone's chord is kept within these multiples of the chord before and after it.
constexpr double kLowestChordRatio = -5;
// Ratio 0 is the zone's start and 1 its end, so the bounds -5 and 6 leave five chords on either
// side.
constexpr double kHighestChordRatio = 6;
/// Below the level, the crossing must lie within this many chord lengths of one end of the zone.
constexpr double kOlderChordFactor = 5;

/// A new pair of two contacts, copied from the intersector's pair.
std::unique_ptr<ZIMSupContact[]> MakePair(const ZIMSupContact& iFirst, const ZIMSupContact& iSecond) {
  // The copies let the result outlive the intersector's pairs, which OwnedPairs deletes when the
  // search returns.
  auto pair = std::make_unique<ZIMSupContact[]>(2);
  pair[0] = iFirst;
  pair[1] = iSecond;
  return pair;
}

/// The first face that the section records on the ribbon's first blend surface, null when none.
ZIMFace* BlendFaceOf(ZIMBlendRib* iRib, ZIMTopRibNuplet* iSection) {
  auto* blend = ToBlendNuplet(iSection);
  ZIMBlendMacroTool* blendTool = iRib->GetBlendMacroTool();
  // Both conversions can fail, for a section or a ribbon that is not a blend; the caller then gets
  // a contact without a face.
  if (!blend || !blendTool) return nullptr;
  int left = 0, right = 0;
  blendTool->GetSurfBrdr(1, left, right);
  ZIMListPtrZIMFace faces;
  return blend->GetFaces(left, right, faces) > 0 ? faces.First() : nullptr;
}

/// The intersector's pairs, which are ours; the one kept is copied.
struct OwnedPairs {
  ZIMContactPairs pairs;
  // Deletes the pairs on every way out of the search, early returns and exceptions included. An
  // instance must not be copied, since both copies would delete the same pairs.
  ~OwnedPairs() {
    for (ZIMContactPair* pair : pairs) delete pair;
  }
};

/// The track of the ribbon's range before a twisted zone, walked backwards from it, crossed with that of the range
/// after it, on the support iSupport.
void IntersectNeighbourTracks(ZIMBlendRib* iRib, const ZIMSoftwareConfiguration* iConfig, int iSupport,
                              bool iExtrapolate, bool iSearchOut, const int iLows[2], const int iHighs[2],
                              ZIMContactPairs& oPairs, ZIMRawCollint& oIndices0, ZIMRawCollint& oIndices1) {
  // Each range is given by its lowest and highest section: index 0 holds the range before the
  // zone, index 1 the range after it. The walk goes backward in the first and forward in the
  // second, so both start at the zone.
  ZIMIntersectRib intersector(iRib, kBackward, iLows[0], iHighs[0], iSupport, ZIMIntersectRib::kNoSelection);
  intersector.SetVsRib(iRib, kForward, iLows[1], iHighs[1], iSupport, ZIMIntersectRib::kNoSelection);
  intersector.SetExtrapol(iExtrapolate);
  if (iSearchOut) intersector.SearchForOutIntersections();
  // The tangent search is left out when the section after the second range is the first one of the
  // range before the zone. The two ranges then touch round the back of the ring, where their
  // tracks follow one another.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_FlatTwist, iConfig, "ZIMTopRibUnTwist::IntersectTrack") &&
      iRib->GetAdjacentNupletIndex(kForward, iHighs[1], true) != iLows[0])
    intersector.SearchForTangentIntersections();
  intersector.Run(oPairs, oIndices0, oIndices1);
}

/// Whether a crossing lies near the twisted zone that runs from start to end. From a level on, its projection on the
/// chord falls within a range about it, and a chord below the resolution takes any; before, it lies within a few
/// chords of either end.
bool LiesNearZone(const ZIMMathPoint& iPoint, const ZIMMathPoint& iStart, const ZIMMathPoint& iEnd, bool iNewer,
                  ZIMGeoFactory* iFactory) {
  const double chord = iStart.DistanceTo(iEnd);
  // The comparison is strict, so a zone whose two ends coincide accepts nothing here, whereas the
  // newer rule below accepts any point for it.
  if (!iNewer)
    return iPoint.DistanceTo(iStart) < kOlderChordFactor * chord || iPoint.DistanceTo(iEnd) < kOlderChordFactor * chord;
  // This test also protects the division by the squared chord that follows.
  if (chord < ZIMGetTolerance(iFactory).GetResolution()) return true;
  // Only the position along the chord counts, not the distance to its side. With a chord of 10, a
  // point 40 before the start gives -400 / 100 = -4 and is kept; one 70 after the start gives 7
  // and is rejected.
  const double ratio = Dot(iPoint - iStart, iEnd - iStart) / (chord * chord);
  return ratio >= kLowestChordRatio && ratio <= kHighestChordRatio;
}

/// Whether the crossing vertex is the end of the contacts of another zone than the one of iContacts.
bool IsCrossingOfAnotherZone(const ZIMTopRibUnTwist& iUnTwist, const ZIMVertex* iCrossing,
                             const ZIMSupContact* iContacts) {
  // Zones are told apart by the address of their contacts, so a pair not yet stored in a zone is
  // compared with the stored pairs of all zones. Vertices are compared by identity, not by
  // position.
  for (int zone = 1; zone <= iUnTwist.GetNbZones(); ++zone) {
    const ZIMTopRibUnTwist::Zone& other = iUnTwist.GetZone(zone);
    if (other.contacts && other.contacts.get() != iContacts &&
        (other.contacts[0].GetEndVertex() == iCrossing || other.contacts[1].GetEndVertex() == iCrossing))
      return true;
  }
  return false;
}

}  // namespace

// ---- The passes --------------------------------------------------------------------------------------------------

bool ZIMTopRibUnTwist::IntersectTracks(int iPass, ZIMQRXJournalList* iJournal) {
  // Runs one pass over the zones that still lack a crossing; what earlier passes found is kept.
  // Pass 7, for example, is pass 3 of the second round: single zones, with extrapolation and with
  // the search outside the supports. The result is false as soon as one zone tried here ends
  // without contacts.
  ZIM_RETURN_IF_NULL(_Rib, false);
  const bool out = iPass > kPassesPerRound;
  const int pass = out ? iPass - kPassesPerRound : iPass;
  const bool extrapolate = pass > kMergePass;
  const bool closed = _Rib->IsClosed();

  bool result = true;
  for (int zone = 1; zone <= GetNbZones(); ++zone) {
    {
      // The reference lives in its own block because the calls below can remove zones, after which
      // it must not be used.
      const Zone& candidate = At(zone);
      if (candidate.fill || candidate.contacts || candidate.kind < 1) continue;
    }
    const int kind = At(zone).kind;

    if (pass == kSingleZonePass || pass == kSingleZoneExtrapolatedPass) {
      IntersectSingleZone(zone, kind, pass, extrapolate, out, closed, iJournal);
    } else if (pass == kMergePass) {
      // The zone number is passed by reference: a merge round a ring can remove zones of lower
      // number, and the loop must go on from the merged zone's new position.
      MergeWithFollowingZones(zone, kind, out, closed, iJournal);
    } else if (pass == kWidenPass) {
      WidenZone(zone, kind, extrapolate, out, closed, iJournal);
    }

    // The zone is looked up again by number, since its contacts may have been set, cleared or
    // moved by the pass.
    if (zone >= 1 && zone <= GetNbZones() && !At(zone).contacts) result = false;
  }
  return result;
}

// Searches the crossing of one zone between its two neighbours, then drops it again if it
// conflicts with one found for another zone. A dropped zone has no contacts, so a later pass tries
// it again.
void ZIMTopRibUnTwist::IntersectSingleZone(int iZone, int iKind, int iPass, bool iExtrapolate, bool iOut, bool iClosed,
                                           ZIMQRXJournalList* iJournal) {
  int previous = kNoSection, next = kNoSection;
  // The sparing of a section between two zones of a ring is asked for only without extrapolation.
  // The call may split a section and so shift the numbering, hence the zone's limits are read
  // after it.
  if (GetAdjacentTwistsLimits(iZone, iZone, iClosed, !iExtrapolate, iJournal, previous, next)) {
    Zone& current = At(iZone);
    current.contacts = IntersectTrack(iKind, iExtrapolate, iOut, previous, current.first, current.last, next,
                                      current.beforeCrossing, current.afterCrossing);
  }

  // Two zones of a ring that found one crossing between them, each the other way round: one is enough.
  if (iClosed && iPass == kSingleZoneExtrapolatedPass && GetNbZones() == 2 && At(iZone).contacts) {
    // The section before one crossing must be the section after the other, and the reverse. The
    // points are compared by position, as each search may have made its own vertex. This zone
    // gives up its crossing and the other one keeps it.
    const int otherZone = iZone == 1 ? 2 : 1;
    const Zone& current = At(iZone);
    const Zone& other = At(otherZone);
    if (other.contacts && other.beforeCrossing == current.afterCrossing &&
        other.afterCrossing == current.beforeCrossing && other.contacts[0].GetEndVertex() &&
        current.contacts[0].GetEndVertex() &&
        other.contacts[0].GetEndVertex()->GetMathPoint().DistanceTo(
            current.contacts[0].GetEndVertex()->GetMathPoint()) <= _Rib->GetFactory()->GetResolution())
      ClearZoneIntersection(iZone);
  }

  // Two consecutive zones of one kind whose crossings come out of order along the ribbon lose both.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP1, _Config, "ZIMTopRibUnTwist::IntersectTracks")) {
    // The zone before zone 1 is the last one on a ring, and none on an open ribbon. On a ring with
    // a single zone this gives the zone itself, which the next test excludes.
    const int before = iZone > 1 ? iZone - 1 : (iClosed ? GetNbZones() : 0);
    if (before >= 1 && before != iZone && At(before).kind == iKind && At(before).contacts && At(iZone).contacts) {
      // The track after the previous zone must be left before the track leading to this zone is,
      // so the previous zone's second contact has to lie strictly before this zone's first one.
      const double here = GetContactPosition(iKind, At(iZone).beforeCrossing, &At(iZone).contacts[0]);
      double there = GetContactPosition(At(before).kind, At(before).afterCrossing, &At(before).contacts[1]);
      // For zone 1 the previous zone lies at the far end of the numbering, so its position is
      // moved back by one turn. With sections 1 to 10, position 8.4 becomes -1.6 and can be
      // compared with 0.7.
      if (iZone == 1) there -= _Rib->GetEndOfRib() - _Rib->GetStartOfRib() + 1;
      if (here <= there) {
        ClearZoneIntersection(iZone);
        ClearZoneIntersection(before);
      }
    }
  }
  DisplayTwistIntersection(iZone);
}

// Extends the group by one following zone at a time and searches the crossing of the whole group,
// from the first section of the zone to the last of the group. The first group that crosses is
// merged into the zone; when none does, the zones stay as they were.
void ZIMTopRibUnTwist::MergeWithFollowingZones(int& ioZone, int iKind, bool iOut, bool iClosed,
                                               ZIMQRXJournalList* iJournal) {
  // The zone merged with the following zones of the same kind, when the group's tracks cross.
  std::vector<int> group;
  int other = ioZone;
  while (true) {
    if (other < GetNbZones()) {
      ++other;
    } else if (iClosed) {
      other = 1;
    } else {
      break;
    }
    // The group ends on coming back to its own zone, at a zone already filled, or at one of
    // another kind, since one crossing can serve only zones that fold on the same support.
    if (other == ioZone || At(other).fill || At(other).kind != iKind) break;
    group.push_back(other);
    int previous = kNoSection, next = kNoSection;
    // Without limits for this group the search goes on with a longer one; the zone just added
    // stays in the group.
    if (!GetAdjacentTwistsLimits(ioZone, other, iClosed, true, iJournal, previous, next)) continue;
    int beforeCrossing = kNoSection, afterCrossing = kNoSection;
    std::unique_ptr<ZIMSupContact[]> pair = IntersectTrack(iKind, false, iOut, previous, At(ioZone).first,
                                                           At(other).last, next, beforeCrossing, afterCrossing);
    DisplayTwistIntersection(ioZone);
    if (!pair) continue;

    // The sections between the two zones lose their faces and join the zone.
    const int gapEnd = _Rib->GetAdjacentNupletIndex(kBackward, At(other).first, true);
    int section = _Rib->GetAdjacentNupletIndex(kForward, At(ioZone).last, true);
    if (section > 0) _Rib->RemoveFaces(section, iJournal, 0);
    while (section > 0 && section != gapEnd && section != At(other).first) {
      section = _Rib->GetAdjacentNupletIndex(kForward, section, true);
      if (section <= 0 || section == At(other).first) break;
      _Rib->RemoveFaces(section, iJournal, 0);
    }
    // From here the zone covers the whole group. Its last section must be copied before the
    // group's zones are removed below.
    Zone& merged = At(ioZone);
    merged.last = At(other).last;
    merged.contacts = std::move(pair);
    merged.beforeCrossing = beforeCrossing;
    merged.afterCrossing = afterCrossing;
    // While SimplifyNuplet succeeds the index stays and the same section is tried again; otherwise
    // the walk moves on. The zone's last section is read afresh at each turn instead of being kept
    // in a variable.
    for (int index = At(ioZone).first; index != At(ioZone).last && index > 0;) {
      if (!SimplifyNuplet(index, kForward, iJournal)) index = _Rib->GetAdjacentNupletIndex(kForward, index, true);
    }
    // Zones are removed from the highest number down, so that a removal does not shift the numbers
    // still to be removed.
    std::sort(group.rbegin(), group.rend());
    for (const int removed : group) {
      ClearZoneIntersection(removed);
      RemoveTwistedPart(removed);
      // Each removal below the merged zone shifts it down by one. If zone 3 of 4 on a ring has
      // taken in 4 and 1, zone 4 goes first, then zone 1, and the merged zone becomes number 2.
      if (removed < ioZone) --ioZone;
    }
    break;
  }
}

// Lets the zone grow on both sides, then searches the crossing with the wider limits. The zone
// itself is changed only once a crossing is found, so a failed attempt leaves its limits and the
// faces of its neighbours alone.
void ZIMTopRibUnTwist::WidenZone(int iZone, int iKind, bool iExtrapolate, bool iOut, bool iClosed,
                                 ZIMQRXJournalList* iJournal) {
  int previous = kNoSection, next = kNoSection;
  if (GetAdjacentTwistsLimits(iZone, iZone, iClosed, true, iJournal, previous, next)) {
    // These are read after GetAdjacentTwistsLimits, which may split a section and renumber those
    // behind it.
    const int oldFirst = At(iZone).first;
    const int oldLast = At(iZone).last;
    int first = oldFirst;
    int last = oldLast;
    // A section that does not exist gives a null cell. The support read is the one numbered by the
    // zone's kind, not the other one, on which the crossing is searched.
    auto cellOf = [&](int iIndex) {
      ZIMTopRibNuplet* section = _Rib->HasIndex(iIndex) ? _Rib->GetNuplet(iIndex) : nullptr;
      return section ? section->GetSupp(iKind)->GetSuppCell() : nullptr;
    };
    // Sections that rest on the same support cell of the smooth support as the zone's end join the zone.
    for (int before = _Rib->GetAdjacentNupletIndex(kBackward, first, true);
         before > 0 && before != previous && before != last && cellOf(before) == cellOf(first);
         before = _Rib->GetAdjacentNupletIndex(kBackward, first, true))
      first = before;
    // Growth stops at the neighbouring zone's limit, and at the section reached on the other side,
    // so that on a ring the two ends cannot pass each other.
    for (int after = _Rib->GetAdjacentNupletIndex(kForward, last, true);
         after > 0 && after != next && after != first && cellOf(after) == cellOf(last);
         after = _Rib->GetAdjacentNupletIndex(kForward, last, true))
      last = after;
    // When neither end has moved there is no wider zone to try, and the pass leaves the zone
    // alone.
    if (first != oldFirst || last != oldLast) {
      int beforeCrossing = kNoSection, afterCrossing = kNoSection;
      std::unique_ptr<ZIMSupContact[]> pair =
          IntersectTrack(iKind, iExtrapolate, iOut, previous, first, last, next, beforeCrossing, afterCrossing);
      // The crossing was found for the wide zone but is measured against the original limits, so
      // that widening does not also widen the distance allowed. A rejected pair is reset to null,
      // which the next test relies on.
      if (pair && HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP3, _Config, "ZIMTopRibUnTwist::IntersectTracks"))
        CheckIntersectionWithinTwistArea(oldFirst, oldLast, OtherSupport(iZone), pair);
      if (pair) {
        Zone& widened = At(iZone);
        widened.first = first;
        widened.last = last;
        widened.contacts = std::move(pair);
        widened.beforeCrossing = beforeCrossing;
        widened.afterCrossing = afterCrossing;
        // Only the added sections lose their faces. Each walk runs from a new end to the old one
        // and stops before it, so the original sections of the zone are not touched here.
        for (int index = first; index != oldFirst && index > 0;
             index = _Rib->GetAdjacentNupletIndex(kForward, index, true))
          _Rib->RemoveFaces(index, iJournal, 0);
        for (int index = last; index != oldLast && index > 0;
             index = _Rib->GetAdjacentNupletIndex(kBackward, index, true))
          _Rib->RemoveFaces(index, iJournal, 0);
        DisplayTwistIntersection(iZone);
      }
    }
  }
}

// ---- The crossing of one zone --------------------------------------------------------------------------------------

std::unique_ptr<ZIMSupContact[]> ZIMTopRibUnTwist::IntersectTrack(int iKind, bool iRetryExtrapolated, bool iSearchOut,
                                                                  int iPrevious, int iFirst, int iLast, int iNext,
                                                                  int& oBefore, int& oAfter) {
  // Finds the neighbouring ranges, then the crossing on the support opposite to the kind. Null
  // means that there is no usable crossing, and the caller owns the pair returned.
  ZIM_RETURN_IF_NULL(_Rib && iKind >= 1, nullptr);
  // The outputs are often the zone's own fields, so a search that finds nothing also wipes the
  // section numbers of an earlier one.
  oBefore = kNoSection;
  oAfter = kNoSection;
  ZIMTopRibMacroTool* macroTool = _Rib->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  const int support = ZIMTopRibUnTwistVFill::GetOtherRollingSupport(macroTool, iKind);

  int lows[2] = {0, 0};
  int highs[2] = {0, 0};
  if (!GetTwistNeighbourRanges(_Rib, iPrevious, iFirst, iLast, iNext, lows, highs)) return nullptr;

  // The degenerate tracks that the search may have left are repaired whatever its outcome.
  std::unique_ptr<ZIMSupContact[]> pair;
  try {
    pair = CrossFoldedTrack(support, iRetryExtrapolated, iSearchOut, iFirst, iLast, lows, highs, oBefore, oAfter);
  } catch (const ZIMError&) {
    _Rib->FixDegeneratedTracks(0, 0, false);
    throw;
  }
  _Rib->FixDegeneratedTracks(0, 0, false);
  return pair;
}

// Tries the cheapest answer first: the middle of a keep edge, then a vertex that both neighbouring
// tracks already share, and last a real intersection of the tracks.
std::unique_ptr<ZIMSupContact[]> ZIMTopRibUnTwist::CrossFoldedTrack(int iSupport, bool iRetryExtrapolated,
                                                                    bool iSearchOut, int iFirst, int iLast,
                                                                    const int iLows[2], const int iHighs[2],
                                                                    int& oBefore, int& oAfter) {
  int before = kNoSection, after = kNoSection;
  std::unique_ptr<ZIMSupContact[]> pair;
  // Along a keep edge the other two ways are not tried, even when the middle gives no crossing.
  if (RollsAlongKeepEdge(iSupport, iFirst, iLast)) {
    pair = CrossInKeepEdgeMiddle(iSupport, iFirst, iLast, iLows, iHighs, before, after);
  } else {
    ZIMTopRibNuplet* lastBefore = _Rib->HasIndex(iHighs[0]) ? _Rib->GetNuplet(iHighs[0]) : nullptr;
    ZIMTopRibNuplet* firstAfter = _Rib->HasIndex(iLows[1]) ? _Rib->GetNuplet(iLows[1]) : nullptr;
    ZIM_RETURN_IF_NULL(lastBefore && firstAfter, nullptr);
    // The last section of the range before the zone and the first of the range after it are the
    // two that can share a vertex at the zone.
    pair = MeetingOfNeighbourTracks(iSupport, lastBefore, firstAfter);
    if (pair) {
      before = iHighs[0];
      after = iLows[1];
    } else {
      pair =
          CrossNeighbourTracks(iSupport, iRetryExtrapolated, iSearchOut, iFirst, iLast, iLows, iHighs, before, after);
    }
  }
  if (!pair) return nullptr;
  pair[0].AddRefOnEndVertex(_Rib->GetMacroTool());
  // The section numbers are handed over only with a valid pair, so they stay at kNoSection on a
  // null result.
  oBefore = before;
  oAfter = after;
  return pair;
}

// True only if every section from first to last rests on an edge on this support. Running off the
// end of the ribbon gives an index without a section and ends the walk with false.
bool ZIMTopRibUnTwist::RollsAlongKeepEdge(int iSupport, int iFirst, int iLast) {
  for (int index = iFirst;; index = _Rib->GetAdjacentNupletIndex(kForward, index, true)) {
    ZIMTopRibNuplet* section = _Rib->HasIndex(index) ? _Rib->GetNuplet(index) : nullptr;
    if (!section || !ZIMCast<ZIMEdge>(section->GetSupp(iSupport)->GetSuppCell())) return false;
    if (index == iLast) return true;
  }
}

// Places the crossing halfway along the zone by count of sections, not by length, then finds the
// section of each neighbouring range whose track contains that point and cuts both tracks there
// with one common vertex.
std::unique_ptr<ZIMSupContact[]> ZIMTopRibUnTwist::CrossInKeepEdgeMiddle(int iSupport, int iFirst, int iLast,
                                                                         const int iLows[2], const int iHighs[2],
                                                                         int& oBefore, int& oAfter) {
  int count = 1;
  for (int index = iFirst; index != iLast && index > 0; index = _Rib->GetAdjacentNupletIndex(kForward, index, true))
    ++count;
  int middle = iFirst;
  // Five sections take two steps, to the third, and cross at its middle, ratio 0.5. Four also take
  // two steps to the third, but cross at its start, ratio 0, with two sections on either side.
  for (int step = 0; step < count / 2; ++step) middle = _Rib->GetAdjacentNupletIndex(kForward, middle, true);
  ZIMTopRibNuplet* section = _Rib->HasIndex(middle) ? _Rib->GetNuplet(middle) : nullptr;
  ZIM_RETURN_IF_NULL(section, nullptr);
  ZIMCrvParam atEnd, atStart;
  ZIMCurve* curve = nullptr;
  if (!section->GetEndParam(kAtEnd, iSupport, atEnd, &curve) ||
      !section->GetEndParam(kAtStart, iSupport, atStart, &curve))
    return nullptr;
  // An even count crosses at the joint of the two middle sections, which is where the middle one starts.
  const ZIMCrvParam point(count % 2 == 0 ? 0.0 : 0.5, atStart, atEnd);
  int beforeIndex = 0, afterIndex = 0;
  ZIMCrvParam beforeParam, afterParam;
  // The point must lie on a track in both ranges. If one of them does not reach it, the method
  // returns before any vertex has been created.
  if (!FindNupletContainingTrackParam(_Rib, iSupport, iLows[0], iHighs[0], curve, point, beforeIndex, beforeParam) ||
      !FindNupletContainingTrackParam(_Rib, iSupport, iLows[1], iHighs[1], curve, point, afterIndex, afterParam))
    return nullptr;
  ZIMTopRibNuplet* before = _Rib->GetNuplet(beforeIndex);
  ZIMTopRibNuplet* after = _Rib->GetNuplet(afterIndex);
  ZIMEdge* beforeTrack = before->GetTrackEdge(iSupport);
  ZIMEdge* afterTrack = after->GetTrackEdge(iSupport);
  ZIMBody* body = _Rib->GetCreationBody();
  ZIM_RETURN_IF_NULL(body && beforeTrack && afterTrack, nullptr);
  ZIMVertex* kept = TopologicalBasic::CreateVertexOnEdge(body, beforeTrack, beforeParam);
  ZIMVertex* removed = TopologicalBasic::CreateVertexOnEdge(body, afterTrack, afterParam);
  ZIM_RETURN_IF_NULL(kept && removed, nullptr);
  ZIMTopologicalOperator* topOperator = _Rib->GetMacroTool()->GetTopologicalOperator(body);
  ZIM_RETURN_IF_NULL(topOperator, nullptr);
  // Each track got its own vertex at the same point. Merging them leaves only the kept one, so
  // both contacts below must refer to it and the removed one must not be used any more.
  topOperator->MergeVertices(kept, removed);
  ZIMFace* beforeFace = BlendFaceOf(_Rib, before);
  ZIMFace* afterFace = BlendFaceOf(_Rib, after);
  std::unique_ptr<ZIMSupContact[]> pair =
      MakePair(ZIMSupContact(kept, beforeTrack, beforeTrack, beforeFace, kContactOnBorder),
               ZIMSupContact(kept, afterTrack, afterTrack, afterFace, kContactOnBorder));
  oBefore = beforeIndex;
  oAfter = afterIndex;
  return pair;
}

// No geometry is computed here: the tracks meet only if the end of one and the start of the other
// are the very same vertex. Two distinct vertices at one point are left to the intersection.
std::unique_ptr<ZIMSupContact[]> ZIMTopRibUnTwist::MeetingOfNeighbourTracks(int iSupport, ZIMTopRibNuplet* iLastBefore,
                                                                            ZIMTopRibNuplet* iFirstAfter) {
  ZIMVertex* meeting = iLastBefore->GetEndVertex(kAtEnd, iSupport);
  if (!meeting || meeting != iFirstAfter->GetEndVertex(kAtStart, iSupport)) return nullptr;
  ZIMCell* beforeTrack = iLastBefore->GetTrack(iSupport);
  ZIMCell* afterTrack = iFirstAfter->GetTrack(iSupport);
  return MakePair(
      ZIMSupContact(meeting, beforeTrack, beforeTrack, iLastBefore->GetSupp(iSupport)->GetSuppCell(), kContactOnBorder),
      ZIMSupContact(meeting, afterTrack, afterTrack, iFirstAfter->GetSupp(iSupport)->GetSuppCell(), kContactOnBorder));
}

// Accepts a crossing only when it is the only one. Several are ambiguous and give null at once;
// none at all allows a second search with extrapolated tracks, if the caller asked for it.
std::unique_ptr<ZIMSupContact[]> ZIMTopRibUnTwist::CrossNeighbourTracks(int iSupport, bool iRetryExtrapolated,
                                                                        bool iSearchOut, int iFirst, int iLast,
                                                                        const int iLows[2], const int iHighs[2],
                                                                        int& oBefore, int& oAfter) {
  OwnedPairs found;
  ZIMRawCollint indices0, indices1;
  IntersectNeighbourTracks(_Rib, _Config, iSupport, false, iSearchOut, iLows, iHighs, found.pairs, indices0, indices1);
  if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Rib intersection found ", found.pairs.Size(), " point(s).");
  std::unique_ptr<ZIMSupContact[]> result;
  if (found.pairs.Size() == 1) {
    ZIMContactPair* only = found.pairs.First();
    ZIM_RETURN_IF_NULL(only && only->size() == 2, nullptr);
    result = MakePair((*only)[0], (*only)[1]);
    // The check can delete the crossing's vertex and empties the pair, so nothing may be read from
    // the result after a refusal.
    if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, _Config, "ZIMTopRibUnTwist::IntersectTrack") &&
        !CheckIntersectionWithinTwistArea(iFirst, iLast, iSupport, result))
      return nullptr;
  } else if (iRetryExtrapolated && found.pairs.IsEmpty()) {
    OwnedPairs extrapolated;
    // The section numbers must belong to the second search alone, because First is read from these
    // lists at the end.
    indices0.RemoveAll();
    indices1.RemoveAll();
    IntersectNeighbourTracks(_Rib, _Config, iSupport, true, iSearchOut, iLows, iHighs, extrapolated.pairs, indices0,
                             indices1);
    if (extrapolated.pairs.Size() != 1) return nullptr;
    ZIMContactPair* only = extrapolated.pairs.First();
    ZIM_RETURN_IF_NULL(only && only->size() == 2, nullptr);
    if (GetTraceOption()) Trace("ZIMTopRibUnTwist: Rib intersection with extrapolation found ", 1, " point(s).");
    result = MakePair((*only)[0], (*only)[1]);
    if (HasLevel(ZIMQRXVersionLevel_Fillet_UnTwist_Sharpness_Check, _Config, "ZIMTopRibUnTwist::IntersectTrack") &&
        !CheckIntersectionWithinTwistArea(iFirst, iLast, iSupport, result))
      return nullptr;
    // Done only after the crossing is accepted, so that the edges of a rejected one are not
    // recorded.
    KeepExtrapolatedTrackEdges(iSupport, {indices0.First(), indices1.First()}, result.get());
  } else {
    return nullptr;
  }
  oBefore = indices0.First();
  oAfter = indices1.First();
  return result;
}

// Records the track edges that the extrapolated search made in place of the sections' own tracks,
// each with the face it lies on.
void ZIMTopRibUnTwist::KeepExtrapolatedTrackEdges(int iSupport, const std::array<int, 2>& iSections,
                                                  const ZIMSupContact* iContacts) {
  for (int contact = 0; contact < 2; ++contact) {
    ZIMTopRibNuplet* section = _Rib->HasIndex(iSections[contact]) ? _Rib->GetNuplet(iSections[contact]) : nullptr;
    auto* edge = ZIMCast<ZIMEdge>(iContacts[contact].GetTrackCell());
    // A contact that still lies on the section's own track needs no record.
    if (!section || !edge || edge == section->GetTrack(iSupport)) continue;
    // The two lists grow together, and an edge and its face share one position. The face entry is
    // null when the section's support is not a face.
    _ExtraEdges.Append(edge);
    _ExtraFaces.Append(ZIMCast<ZIMFace>(section->GetSupp(iSupport)->GetSuppCell()));
  }
}

// Takes the pair by reference because a refusal empties it: true leaves the pair as it was, false
// means that it is null on return.
bool ZIMTopRibUnTwist::CheckIntersectionWithinTwistArea(int iFirst, int iLast, int iSupport,
                                                        std::unique_ptr<ZIMSupContact[]>& ioContacts) {
  if (!ioContacts) return false;
  ZIM_RETURN_IF_NULL(_Rib, false);
  // The zone is represented by two points of its track on the given support: the start of its
  // first section and the end of its last one.
  ZIMVertex* crossing = ioContacts[0].GetEndVertex();
  ZIMTopRibNuplet* first = _Rib->HasIndex(iFirst) ? _Rib->GetNuplet(iFirst) : nullptr;
  ZIMTopRibNuplet* last = _Rib->HasIndex(iLast) ? _Rib->GetNuplet(iLast) : nullptr;
  ZIMVertex* startVertex = first ? first->GetEndVertex(kAtStart, iSupport) : nullptr;
  ZIMVertex* endVertex = last ? last->GetEndVertex(kAtEnd, iSupport) : nullptr;
  const bool newer = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP2, _Config, "ZIMTopRibUnTwist::CheckIntersection");
  bool accepted = false;
  if (!crossing || !startVertex || !endVertex) {
    // A crossing that cannot be placed against the zone is rejected, like a far one.
    ZIMQRXnull();
  } else {
    accepted = LiesNearZone(crossing->GetMathPoint(), startVertex->GetMathPoint(), endVertex->GetMathPoint(), newer,
                            _Rib->GetFactory());
  }
  if (accepted) return true;

  if (GetTraceOption())
    Trace("ZIMTopRibUnTwist: Rib intersection eliminated because it is located too far from twist.");
  // Below the level a refused crossing loses its contacts, but its vertex stays in the body.
  if (newer) {
    ZIMBody* body = _Rib->GetCreationBody();
    if (body && crossing) {
      // The vertex stays while another zone's crossing is made of it.
      if (!IsCrossingOfAnotherZone(*this, crossing, ioContacts.get())) {
        ZIMTopologicalOperator destroyer(_Rib->GetFactory(), ZIMTopData(_Config), body);
        destroyer.DestroyVertex(crossing);
      }
    } else {
      ioContacts[0].DestroyVertex();
    }
  }
  ioContacts.reset();
  return false;
}

// ---- Limits and positions -------------------------------------------------------------------------------------------

bool ZIMTopRibUnTwist::GetAdjacentTwistsLimits(int iZone1, int iZone2, bool iClosed, bool iSpare,
                                               ZIMQRXJournalList* iJournal, int& oPrevious, int& oNext) {
  // Gives the sections that bound the search on either side: the last one of the zone before the
  // group and the first one of the zone after it. kNoSection means that no other zone bounds that
  // side. False is returned only when a needed split fails.
  oPrevious = kNoSection;
  oNext = kNoSection;
  const int zones = GetNbZones();
  // A group that passes the end of the ring has iZone2 below iZone1. With 5 zones, from 4 to 1,
  // the count is (5 - 4 + 1) + 1 = 3: zones 4, 5 and 1.
  const int count = iZone2 >= iZone1 ? iZone2 - iZone1 + 1 : (zones - iZone1 + 1) + iZone2;

  if (iZone1 > 1) {
    oPrevious = At(iZone1 - 1).last;
  } else if (iClosed && count < zones) {
    oPrevious = At(zones).last;
  }
  if (iZone2 < zones) {
    oNext = At(iZone2 + 1).first;
  } else if (!iClosed) {
    // On an open ribbon nothing follows the last zone, and the sparing below concerns rings only.
    return true;
  } else if (count < zones) {
    oNext = At(1).first;
  }

  // On a ring shared by the group and one other zone, a section is spared between them.
  if (iClosed && iSpare && count == zones - 1 && oPrevious > 0 && oNext > 0) {
    // Counts the sections strictly between two others, going forward and round the ring if needed.
    auto sectionsBetween = [&](int iFrom, int iTo) {
      int between = 0;
      for (int index = _Rib->GetAdjacentNupletIndex(kForward, iFrom, true); index > 0 && index != iTo;
           index = _Rib->GetAdjacentNupletIndex(kForward, index, true))
        ++between;
      return between;
    };
    const int groupFirst = At(iZone1).first;
    const int groupLast = At(iZone2).last;
    // Moving a limit takes one section, so the gap must hold at least two. With the group ending
    // at 5 and the other zone starting at 8, sections 6 and 7 lie between; the limit becomes 7 and
    // 6 remains. The gap after the group is tried first, then the one before it.
    if (sectionsBetween(groupLast, oNext) > 1) {
      oNext = _Rib->GetAdjacentNupletIndex(kBackward, oNext, true);
    } else if (sectionsBetween(oPrevious, groupFirst) > 1) {
      oPrevious = _Rib->GetAdjacentNupletIndex(kForward, oPrevious, true);
    } else if (HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR14SP2, _Config,
                        "ZIMTopRibUnTwist::GetAdjacentTwistsLimits")) {
      // When neither gap can give up a section, the one after the previous zone is cut in two: its
      // first half becomes the limit and the second is left for the search.
      const int spared = _Rib->GetAdjacentNupletIndex(kForward, oPrevious, true);
      if (!SplitNupletAtMiddle(spared, iJournal)) return false;
      oPrevious = spared;
      // The split adds a section and shifts the following numbers by one. This limit is a local
      // copy, so it has to be shifted here.
      if (oNext >= spared) ++oNext;
    }
  }
  return true;
}

// Turns a contact into one number that grows along the ribbon, so that crossings in different
// sections can be compared. A quarter of the way along section 4 gives 3 + 0.25 = 3.25.
double ZIMTopRibUnTwist::GetContactPosition(int iKind, int iNuplet, ZIMSupContact* iContact) {
  ZIM_RETURN_IF_NULL(_Rib && iContact, 0);
  ZIMTopRibNuplet* section = _Rib->HasIndex(iNuplet) ? _Rib->GetNuplet(iNuplet) : nullptr;
  ZIM_RETURN_IF_NULL(section, 0);
  const int support = ZIMTopRibUnTwistVFill::GetOtherRollingSupport(_Rib->GetMacroTool(), iKind);
  int orientation = 1;
  auto* track = ZIMCast<ZIMEdge>(section->GetTrack(support, &orientation));
  double ratio = 0;
  if (track) {
    ZIMCrvParam param;
    iContact->GetCrvParam(track, param);
    const ZIMCrvLimits limits = track->GetLimits();
    const double length = limits.GetHighValue() - limits.GetLowValue();
    // The share is taken on the curve parameter, not on arc length: limits 2 and 10 with parameter
    // 4 give 2 / 8 = 0.25. An empty range counts as the section's start, as does a section without
    // a track edge.
    ratio = length > 0 ? (param.GetValue() - limits.GetLowValue()) / length : 0;
    // An edge that runs against the ribbon is measured from its other end, so 0.25 becomes 0.75.
    // Without this the order of two crossings in one section could come out reversed.
    if (orientation * track->GetOrientation() < 0) ratio = 1 - ratio;
  }
  return (iNuplet - 1) + ratio;
}

// Only shows the outcome for debugging and changes nothing, so it may be called whether or not the
// zone has contacts.
void ZIMTopRibUnTwist::DisplayTwistIntersection(int iZone) {
  if (!ZIMMathDebug::IsActive()) [[likely]]
    return;
  if (!_Rib || !GetTopRibDebug(kTracksChannel) || iZone < 1 || iZone > GetNbZones()) return;
  const Zone& zone = At(iZone);
  if (zone.kind <= 0) return;
  const int support = OtherSupport(iZone);
  ZIMTopRibNuplet* first = _Rib->HasIndex(zone.first) ? _Rib->GetNuplet(zone.first) : nullptr;
  ZIMTopRibNuplet* last = _Rib->HasIndex(zone.last) ? _Rib->GetNuplet(zone.last) : nullptr;
  if (!first || !last) return;
  ZIMVertex* start = first->GetEndVertex(kAtStart, support);
  ZIMVertex* end = last->GetEndVertex(kAtEnd, support);
  // Without contacts only the two ends of the folded track are shown; otherwise the crossing, as
  // each contact holds it, is shown with them.
  if (!zone.contacts) {
    DebugStop(kTracksChannel, "self intersect KO", start, end);
  } else {
    DebugStop(kTracksChannel, "Twist to process", start, zone.contacts[0].GetEndVertex(), end,
              zone.contacts[1].GetEndVertex());
  }
}
