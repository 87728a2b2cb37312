// The twisted zones of a fillet ribbon: registration, renumbering, queries, and the edits of the ribbon that keep the
// zone indices valid.

#include <cmath>
#include <cstdlib>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/utilities/ZIMRibTrackSmoother.h"
#include "ribbon/utilities/shell_cleaning.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMWire.h"

namespace {

/// A zone's index that a section edit moved.
void ShiftIfAbove(int& ioIndex, int iThreshold, int iBy) {
  // The comparison is strict, so an index equal to the threshold stays put. With threshold 5 and a
  // step of 1, index 5 remains 5 and index 6 becomes 7.
  if (ioIndex > iThreshold) ioIndex += iBy;
}

}  // namespace

// ---- Creation

ZIMTopRibUnTwist::ZIMTopRibUnTwist(ZIMBlendRib* iRib, short iSideToKeep) : _Rib(iRib), _SideToKeep(iSideToKeep) {
  ZIM_RETURN_IF_NULL(_Rib);
  // The configuration comes from the rib's macro tool and is what the later HasLevel tests read,
  // so it is fetched once here.
  if (ZIMTopRibMacroTool* macroTool = _Rib->GetMacroTool()) _Config = macroTool->GetSoftwareConfiguration();
}

// Zones go from the highest number down because each removal renumbers the zones behind it;
// counting up would skip some. The shell in _Shell is merely forgotten, while the one in
// _FillShell is cleaned and taken out of the creation body, which needs the rib to be still alive.
ZIMTopRibUnTwist::~ZIMTopRibUnTwist() {
  for (int zone = GetNbZones(); zone >= 1; --zone) RemoveTwistedPart(zone);
  _ExtraEdges.RemoveAll();
  _ExtraFaces.RemoveAll();
  _Shell = nullptr;
  if (_Rib && _FillShell) {
    if (ZIMBody* body = _Rib->GetCreationBody()) CleanAndRemove(body, _FillShell);
  }
  _FillShell = nullptr;
}

// ---- Zones

ZIMTopRibUnTwist::Zone& ZIMTopRibUnTwist::At(int iZone) {
  // Zone numbers start at 1 and the vector at 0, hence the subtraction. The reference returned
  // becomes invalid once a zone is inserted or erased.
  ZIM_ASSERT(iZone > 0 && iZone <= GetNbZones());
  return _Zones[iZone - 1];
}

const ZIMTopRibUnTwist::Zone& ZIMTopRibUnTwist::GetZone(int iZone) const {
  ZIM_ASSERT(iZone > 0 && iZone <= GetNbZones());
  return _Zones[iZone - 1];
}

ZIMTopRibUnTwistVFill& ZIMTopRibUnTwist::FillOf(int iZone) {
  ZIMTopRibUnTwistVFill* fill = At(iZone).fill.get();
  // Callers of this accessor need a fill that already exists; the queries below test the pointer
  // themselves and accept a zone without one.
  if (!fill) ThrowRibbonInternalError();
  return *fill;
}

int ZIMTopRibUnTwist::OtherSupport(int iZone) {
  ZIM_RETURN_IF_NULL(_Rib, 0);
  return ZIMTopRibUnTwistVFill::GetOtherRollingSupport(_Rib->GetMacroTool(), At(iZone).kind);
}

// Grows a neighbouring zone of the same kind if there is one, otherwise inserts a new zone. With a
// zone 4..6, adding 7..8 of its kind gives 4..8, and adding 2..3 gives 2..6. A different kind next
// to it stays a separate zone, since a zone holds a single kind.
void ZIMTopRibUnTwist::AddTwistedPart(int iFirst, int iLast, int iKind) {
  ZIM_RETURN_IF_NULL(_Rib);
  for (Zone& zone : _Zones) {
    if (zone.last == iFirst - 1 && zone.kind == iKind) {
      zone.last = iLast;
      return;
    }
  }
  // Backwards through the ribbon's neighbour rule, so that on a closed ribbon a zone continues over the end.
  const int next = _Rib->GetAdjacentNupletIndex(kForward, iLast, true);
  for (Zone& zone : _Zones) {
    if (zone.first == next && zone.kind == iKind) {
      zone.first = iFirst;
      return;
    }
  }
  Zone added;
  added.first = iFirst;
  added.last = iLast;
  added.kind = iKind;
  added.innerFill = iKind == ZIMBlendGeoNuplet::kTwistInner;
  // The new zone goes in front of the first one that starts at iLast or later, so zones behind it
  // get a number one higher. Zone numbers held by a caller are stale after this.
  auto place = _Zones.begin();
  while (place != _Zones.end() && place->first < iLast) ++place;
  _Zones.insert(place, std::move(added));
}

// Recovers the zone indices from the remembered section pointers after the ribbon has been
// renumbered. An index without a pointer, or whose section the ribbon no longer finds, keeps its
// value.
void ZIMTopRibUnTwist::Update() {
  ZIM_RETURN_IF_NULL(_Rib);
  const bool keep = HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP2, _Config, "ZIMTopRibUnTwist::Update");
  auto renumber = [&](int& ioIndex, ZIMTopRibNuplet*& ioNuplet) {
    if (!ioNuplet) return;
    const int index = _Rib->GetNupletIndex(ioNuplet);
    if (index <= 0) return;
    ioIndex = index;
    // Below this level a pointer serves for a single successful renumbering; a later Update then
    // leaves that index alone until the pointer is set again.
    if (!keep) ioNuplet = nullptr;
  };
  for (Zone& zone : _Zones) {
    renumber(zone.first, zone.firstPtr);
    renumber(zone.last, zone.lastPtr);
    renumber(zone.beforeCrossing, zone.beforeCrossingPtr);
    renumber(zone.afterCrossing, zone.afterCrossingPtr);
  }
}

// ---- Queries

int ZIMTopRibUnTwist::IsNupletInTwist(int iNupletIndex, int* oKind) {
  // Returns the zone's number, or 0 outside every zone, in which case oKind is not written.
  // Following the neighbours rather than comparing with first and last handles wrapping: on a
  // closed ribbon of 10 sections, zone 9..2 is walked as 9, 10, 1, 2.
  ZIM_RETURN_IF_NULL(_Rib, 0);
  for (int number = 1; number <= GetNbZones(); ++number) {
    const Zone& zone = _Zones[number - 1];
    // A wrapping zone is walked across the end of a closed ribbon; the walk stops at a section already met.
    int index = zone.first;
    const int bound = _Rib->GetSize() + 1;
    for (int steps = 0; index > 0 && steps <= bound; ++steps) {
      if (index == iNupletIndex) {
        if (oKind) *oKind = zone.kind;
        return number;
      }
      if (index == zone.last) break;
      index = _Rib->GetAdjacentNupletIndex(kForward, index, true);
    }
  }
  return 0;
}

void ZIMTopRibUnTwist::GetTwistKindAndContact(int iZone, int& oKind, ZIMSupContact*& oContact) {
  // An unknown zone number leaves both outputs untouched, so the caller must initialise them. The
  // contact handed out is the first of the zone's pair, still held by the zone, and must not be
  // used after ClearZoneIntersection.
  if (iZone < 1 || iZone > GetNbZones()) return;
  const Zone& zone = _Zones[iZone - 1];
  oKind = zone.kind;
  oContact = zone.contacts.get();
}

int ZIMTopRibUnTwist::GetFailureType(int iZone) {
  // Zone 0 stands for the whole ribbon: the first zone in list order that has no fill or a failed
  // one decides the answer. Without any zones the answer is success.
  if (iZone == 0) {
    for (const Zone& zone : _Zones) {
      if (!zone.fill) return ZIMTopRibUnTwistVFill::kInternalError;
      if (const int type = zone.fill->GetFailureType()) return type;
    }
    return ZIMTopRibUnTwistVFill::kSuccess;
  }
  const Zone& zone = At(iZone);
  return zone.fill ? zone.fill->GetFailureType() : ZIMTopRibUnTwistVFill::kInvalidInput;
}

bool ZIMTopRibUnTwist::IsFillFunctionUsed() {
  for (const Zone& zone : _Zones)
    if (zone.fill && zone.fill->IsFillFunctionUsed()) return true;
  return false;
}

void ZIMTopRibUnTwist::CollectTwistedTracks(ZIMListPtrZIMDomain& ioTracks) {
  ZIM_RETURN_IF_NULL(_Rib);
  for (int number = 1; number <= GetNbZones(); ++number) {
    if (GetFailureType(number) == ZIMTopRibUnTwistVFill::kSuccess) continue;
    const Zone& zone = _Zones[number - 1];
    // A last index below the first means the zone runs over the end of a closed ribbon. Zone 9..2
    // of 10 sections is collected as 9..10 and 1..2, each run with its own wires.
    if (zone.last < zone.first) {
      AppendTrackWires(ioTracks, _Rib, zone.first, _Rib->GetEndOfRib());
      AppendTrackWires(ioTracks, _Rib, _Rib->GetStartOfRib(), zone.last);
    } else {
      AppendTrackWires(ioTracks, _Rib, zone.first, zone.last);
    }
  }
}

void ZIMTopRibUnTwist::CollectTwistedTracksOfRib(ZIMBlendRib* iRib, ZIMListPtrZIMDomain& ioTracks) {
  ZIM_RETURN_IF_NULL(iRib);
  // Works from the sections' own state and needs no registered zones. Each twisted section is
  // passed as a range of one, so neighbouring twisted sections end up in separate wires.
  for (int index = iRib->GetStartOfRib(); index >= 1 && index <= iRib->GetEndOfRib(); ++index) {
    auto* section = ToBlendNuplet(iRib->GetNuplet(index));
    if (section && (section->GetGlobalSolType() & kSolIn) && section->IsTwisted())
      AppendTrackWires(ioTracks, iRib, index, index);
  }
}

void ZIMTopRibUnTwist::AppendTrackWires(ZIMListPtrZIMDomain& ioTracks, ZIMBlendRib* iRib, int iFirst, int iLast) {
  ZIM_RETURN_IF_NULL(iRib && iRib->HasIndex(iFirst) && iRib->HasIndex(iLast));
  try {
    // The tracks are split at both ends of the range first, so that the edges collected below do
    // not run on past it. An error that FilteredFlush does not accept is thrown on.
    iRib->SplitTrackOnNuplet(kBackward, iFirst, false, false, nullptr);
    iRib->SplitTrackOnNuplet(kForward, iLast, false, false, nullptr);
  } catch (const ZIMError& error) {
    if (!ZIMTopRibObject::FilteredFlush(error)) throw;
  }
  ZIMBody* body = iRib->GetCreationBody();
  ZIM_RETURN_IF_NULL(body);
  const int nbSupports = iRib->GetNuplet(iFirst)->GetDimension();
  // Supports count from 1, so slot 0 stays empty. A wire is created when its support yields a
  // first edge, which avoids adding empty domains to the body.
  std::vector<ZIMWire*> wires(nbSupports + 1, nullptr);
  ZIMListPtrZIMCell taken;
  auto alreadyInOutput = [&](ZIMCell* iTrack) {
    for (int pos = 1; pos <= ioTracks.Size(); ++pos)
      if (ioTracks[pos] && ioTracks[pos]->Contains(iTrack)) return true;
    return false;
  };
  for (int index = iFirst; index <= iLast; ++index) {
    ZIMTopRibNuplet* section = iRib->GetNuplet(index);
    if (!section) continue;
    for (int support = 1; support <= nbSupports && support <= section->GetDimension(); ++support) {
      int orientation = 1;
      ZIMCell* track = section->GetTrack(support, &orientation);
      // Several sections can share one track, so an edge is taken once per call, and edges already
      // in a domain of ioTracks from an earlier call are passed over too.
      if (!ZIMCast<ZIMEdge>(track) || taken.Contains(track) || alreadyInOutput(track)) continue;
      taken.Append(track);
      if (!wires[support]) wires[support] = body->CreateWire();
      wires[support]->AddCell(track, static_cast<short>(orientation));
    }
  }
  for (int support = 1; support <= nbSupports; ++support) {
    if (!wires[support]) continue;
    body->AddDomain(wires[support], ZIMLocation::kFull);
    ioTracks.Append(wires[support]);
  }
}

void ZIMTopRibUnTwist::CollectFillCells(ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMCell& ioCells) {
  for (const Zone& zone : _Zones)
    if (zone.fill) zone.fill->GetFillEdgesForRlm(ioEdges, ioCells, nullptr);
}

// ---- Editing the ribbon without losing the zones

bool ZIMTopRibUnTwist::SplitNuplet(int iIndex, ZIMCrvParam& ioParam, int iSupport, ZIMQRXJournalList* iJournal,
                                   bool iJoins) {
  ZIM_RETURN_IF_NULL(_Rib, false);
  if (GetCheckOption()) _Rib->Check();
  int before = 0, after = 0;
  // The zones are renumbered only after the ribbon has accepted the split; on a refusal their
  // indices still match it.
  if (!_Rib->Split(iIndex, ioParam, iSupport, before, after, true, iJournal, !iJoins)) return false;
  if (GetCheckOption()) _Rib->Check();
  for (Zone& zone : _Zones) {
    ShiftIfAbove(zone.first, iIndex, 1);
    // Section iIndex becomes iIndex and iIndex + 1. For a zone 4..6, splitting 5 gives 4..7;
    // splitting 6 gives 4..7 if the new section joins the zone, and 4..6 if it does not.
    if (zone.last > iIndex || (zone.last == iIndex && iJoins)) ++zone.last;
  }
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R16SP4, _Config, "ZIMTopRibUnTwist::SplitNuplet")) {
    for (Zone& zone : _Zones) {
      ShiftIfAbove(zone.beforeCrossing, iIndex, 1);
      ShiftIfAbove(zone.afterCrossing, iIndex, 1);
    }
    // Must follow the shifts above, because the contacts are found through the crossing indices in
    // the new numbering.
    RelinkContacts(iIndex);
  }
  return true;
}

bool ZIMTopRibUnTwist::SimplifyNuplet(int iIndex, int iDirection, ZIMQRXJournalList* /*iJournal*/) {
  ZIM_RETURN_IF_NULL(_Rib, false);
  if (GetCheckOption()) _Rib->Check();
  if (!_Rib->Simplify(iIndex, iDirection)) return false;
  if (GetCheckOption()) _Rib->Check();
  const bool crossings = HasLevel(ZIMQRXVersionLevel_Fillet_R16SP4, _Config, "ZIMTopRibUnTwist::SimplifyNuplet");
  for (Zone& zone : _Zones) {
    ShiftIfAbove(zone.first, iIndex, -1);
    // The ribbon has one section fewer, so an end at iIndex moves down as well, while a start at
    // iIndex stays. Zone 4..6 becomes 4..5 after simplifying 5.
    if (zone.last >= iIndex) --zone.last;
    if (crossings) {
      ShiftIfAbove(zone.beforeCrossing, iIndex, -1);
      if (zone.afterCrossing >= iIndex) --zone.afterCrossing;
    }
  }
  RelinkContacts(iIndex);
  return true;
}

bool ZIMTopRibUnTwist::SplitNupletAtMiddle(int iIndex, ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(_Rib && _Rib->HasIndex(iIndex), false);
  ZIMTopRibNuplet* section = _Rib->GetNuplet(iIndex);
  ZIMCrvParam low, high;
  int support = 0, unused = 0;
  section->GetEndParam(kBackward, low, &support);
  section->GetEndParam(kForward, high, &unused);
  ZIMCrvParam middle(0.5, low, high);
  // The cut uses the support reported for the backward end. Passing false for iJoins means that a
  // zone ending at iIndex keeps only the first of the two resulting sections.
  return SplitNuplet(iIndex, middle, support, iJournal, false);
}

bool ZIMTopRibUnTwist::SmoothZShapedTrack(int iZone, int iSupport, bool iCheck) {
  ZIM_RETURN_IF_NULL(_Rib, false);
  Zone& zone = At(iZone);
  ZIMRibTrackSmoother smoother(_Rib, iSupport);
  ZIMRibTrackSmoother::Range range{zone.first, zone.last};
  const int lastBefore = range[1];
  const int code = smoother.Smooth(range, iCheck);
  // The smoother reports inserted sections by raising the end of the range, and the zones are
  // shifted whatever its return code. If zone 4..6 comes back as 4..8, a zone starting at 10 now
  // starts at 12.
  if (range[1] > lastBefore) {
    const int inserted = range[1] - lastBefore;
    for (Zone& other : _Zones) {
      ShiftIfAbove(other.first, range[0], inserted);
      ShiftIfAbove(other.last, range[0], inserted);
    }
  }
  if (code != 0 && GetTraceOption())
    ZIMQRXOutput::GetOut() << "ZIMTopRibUnTwist::SmoothZShapedTrack. Warning: Smoothing tracks returned " << code
                           << std::endl;
  return code == 0;
}

void ZIMTopRibUnTwist::RelinkContacts(int iIndex) {
  ZIM_RETURN_IF_NULL(_Rib);
  if (!_Rib->HasIndex(iIndex)) return;
  int shared = iIndex;
  _Rib->SameGeometry(iIndex, shared, kForward);
  for (int number = 1; number <= GetNbZones(); ++number) {
    Zone& zone = _Zones[number - 1];
    // Only contacts still waiting for their fill are relinked; a zone that has its fill, has no
    // contacts or is of the inner kind is skipped.
    if (zone.fill || !zone.contacts || zone.kind == ZIMBlendGeoNuplet::kTwistInner) continue;
    const int other = OtherSupport(number);
    // The contact before the zone is the first of the pair, the one after it the second.
    auto relink = [&](int iCrossing, ZIMSupContact& ioContact) {
      // A crossing matters only if it lies between the edited section and the end of the run
      // reported by SameGeometry, as the other contacts keep their link.
      if (iIndex <= iCrossing && iCrossing <= shared && _Rib->HasIndex(iCrossing))
        ioContact.SetLinkCell(_Rib->GetNuplet(iCrossing)->GetTrack(other));
    };
    relink(zone.beforeCrossing, zone.contacts[0]);
    relink(zone.afterCrossing, zone.contacts[1]);
  }
}

void ZIMTopRibUnTwist::ClearZoneIntersection(int iZone) {
  Zone& zone = At(iZone);
  zone.contacts.reset();
  zone.beforeCrossing = kNoSection;
  zone.afterCrossing = kNoSection;
  zone.beforeCrossingPtr = nullptr;
  zone.afterCrossingPtr = nullptr;
}

// Lowers the number of each later zone by one, so loops that remove several zones must run from
// the highest number down.
void ZIMTopRibUnTwist::RemoveTwistedPart(int iZone) {
  ClearZoneIntersection(iZone);
  _Zones[iZone - 1].fill.reset();
  _Zones.erase(_Zones.begin() + (iZone - 1));
}

bool ZIMTopRibUnTwist::GetTwistNeighbourRanges(ZIMBlendRib* iRib, int iPrevious, int iFirst, int iLast, int iNext,
                                               int oLows[2], int oHighs[2]) {
  ZIM_RETURN_IF_NULL(iRib, false);
  int& low0 = oLows[0];
  int& low1 = oLows[1];
  int& high0 = oHighs[0];
  int& high1 = oHighs[1];
  // The ranges are low0..high0 before the zone and low1..high1 after it. Both inner ends are the
  // zone's direct neighbours; the code below finds the outer ends.
  high0 = iRib->GetAdjacentNupletIndex(kBackward, iFirst, true);
  low1 = iRib->GetAdjacentNupletIndex(kForward, iLast, true);
  high1 = 0;

  if (iPrevious == kNoSection) {
    low0 = iRib->GetStartOfRib() == iFirst ? kNoSection : iRib->GetStartOfRib();
  } else {
    low0 = iRib->GetAdjacentNupletIndex(kForward, iPrevious, true);
    // The previous zone touches this one, leaving no section between them: with iPrevious 3 and
    // iFirst 4, low0 would be 4. The outputs are then only partly set, so the caller must test the
    // result first.
    if (low0 == iFirst) {
      low0 = high0 = 0;
      return false;
    }
  }
  if (iNext == kNoSection) {
    high1 = iRib->GetEndOfRib() == iLast ? kNoSection : iRib->GetEndOfRib();
  } else {
    high1 = iRib->GetAdjacentNupletIndex(kBackward, iNext, true);
    if (high1 == iLast) {
      high1 = low1 = 0;
      return false;
    }
  }

  if (iRib->GetType() == ZIMRibClosure::kClosed) {
    if ((low0 == kNoSection || high1 == kNoSection) && low1 != high0) {
      // The rest of the ring is shared out between the two ranges.
      high1 = static_cast<int>(std::floor((low1 + high0) * 0.5 + 0.25));
      low0 = high1 + 1;
    } else if (low0 != kNoSection && high1 != kNoSection &&
               iRib->GetAdjacentNupletIndex(kForward, high1, true) == low0) {
      // The two ranges meet across the ring: their shared boundary moves into the longer one.
      const int ring = iRib->GetEndOfRib() - iRib->GetStartOfRib() + 1;
      int length0 = high0 - low0 + 1;
      int length1 = high1 - low1 + 1;
      // A range that wraps gives a negative difference: 9..2 on a ring of 10 yields -6, corrected
      // to 4.
      if (length0 < 0) length0 += ring;
      if (length1 < 0) length1 += ring;
      // Moving the boundary by half the difference evens out the lengths. For zone 3..4 on a ring
      // of 10, ranges 1..2 and 5..10 give a shift of -2, so they become 9..2 and 5..8, four
      // sections each.
      const int shift = (length0 - length1) / 2;
      const int dir = shift > 0 ? kForward : kBackward;
      for (int step = 0; step < std::abs(shift); ++step) {
        low0 = iRib->GetAdjacentNupletIndex(dir, low0, true);
        high1 = iRib->GetAdjacentNupletIndex(dir, high1, true);
      }
    }
  }
  return high1 >= 1 && low0 >= 1;
}
