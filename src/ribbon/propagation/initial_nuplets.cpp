// Which sections of each computed solution are the initial ones.

#include "ribbon/propagation/initial_nuplets.h"

#include <memory>
#include <optional>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/cut_tracks.h"
#include "ribbon/propagation/connection.h"
#include "ribbon/propagation/continuity.h"
#include "ribbon/utilities/track_utilities.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMWire.h"
#include "topology/cleaning.h"

namespace {

/// The run of initial sections of one solution, by positions from 1; 0 and 0 for none.
struct Range {
  int first = 0;
  int last = 0;
};

int DimensionOf(const ZIMTopRibSupport& iSupport) { return iSupport.HasSuppCell() ? iSupport.GetDimension() : 0; }

/// Finds the initial sections of the solutions of one computation.
class InitialRangeFinder {
 public:
  InitialRangeFinder(int iSolType, ZIMArrayOfNupletsLists& ioSolutions) : _SolType(iSolType), _Solutions(ioSolutions) {}

  /// The first run of sections that are in, brought to the front of a closed solution. Empty without a tool body.
  std::optional<Range> FindInRange(ZIMListPtrZIMTopRibNuplet& ioSections);
  /// The first run of confused sections, which become initial ones.
  Range FindConfusedRange(ZIMListPtrZIMTopRibNuplet& ioSections) const;
  bool KeepsOrderedRanges() const;

 private:
  static Range ScanIn(const ZIMListPtrZIMTopRibNuplet& iSections);
  bool ClosesOnItself(const ZIMListPtrZIMTopRibNuplet& iSections);
  bool IsDegenerateOnFace(ZIMTopRibNuplet& iSection);
  /// False when the tool has no body.
  bool Rotate(ZIMListPtrZIMTopRibNuplet& ioSections, int iLastIn);
  void SplitStartOfLast(ZIMListPtrZIMTopRibNuplet& ioSections, int iSupport, int iLastIn, ZIMBody& ioBody);

  const int _SolType;
  ZIMArrayOfNupletsLists& _Solutions;
  /// Read once, at the first section that needs it: -1 until then.
  int _FixesDegenerateOrientation = -1;
};

std::optional<Range> InitialRangeFinder::FindInRange(ZIMListPtrZIMTopRibNuplet& ioSections) {
  const int size = ioSections.Size();
  Range range = ScanIn(ioSections);
  // A closed solution may hold the rest of its initial run at its end. Each turn carries its last section to the front.
  for (int turn = 1; turn < size && range.first == 1 && range.last < size && ClosesOnItself(ioSections); ++turn) {
    if (!Rotate(ioSections, range.last)) return {};
    range = ScanIn(ioSections);
  }
  return range;
}

Range InitialRangeFinder::ScanIn(const ZIMListPtrZIMTopRibNuplet& iSections) {
  Range range;
  for (int position = 1; position <= iSections.Size(); ++position) {
    const ZIMTopRibNuplet* section = Required(iSections[position]);
    if (!(section->GetSolType() & kSolIn)) {
      if (range.first != 0) break;
      continue;
    }
    if (range.first == 0) range.first = position;
    range.last = position;
  }
  return range;
}

/// Whether the last section joins the first one of the same geometric solution, and so closes it.
bool InitialRangeFinder::ClosesOnItself(const ZIMListPtrZIMTopRibNuplet& iSections) {
  ZIMTopRibNuplet* last = iSections.Last();
  ZIMTopRibNuplet* first = iSections.First();
  if (!last || !first) return false;
  if (last->GetGeoNuplet() != first->GetGeoNuplet()) return false;
  if (!last->IsSolOk(*first, false, ZIMTopRibPropagation::kNormal, nullptr)) return false;
  ZIMJointRecord record;
  if (!ZIMTopRibCheckContinuity(nullptr, first, kAtStart, last, kAtEnd, record, nullptr, false, nullptr)) return false;
  return !last->IsSingleTrack() && !IsDegenerateOnFace(*last);
}

/// A section from a point or an edge to a face, confused with the face: its orientation says nothing of a closure.
bool InitialRangeFinder::IsDegenerateOnFace(ZIMTopRibNuplet& iSection) {
  if (iSection.GetDimension() != 2) return false;
  const int first = DimensionOf(*iSection.GetSupp(1));
  if (DimensionOf(*iSection.GetSupp(2)) != kFaceDimension || !(iSection.GetSolType() & kSolConfused)) return false;
  if (first == kVertexDimension) return true;
  if (_FixesDegenerateOrientation < 0)
    _FixesDegenerateOrientation = HasLevel(ZIMQRXVersionLevel_Parallel_DegenerateNupletOrientationFix,
                                           iSection.GetSoftwareConfiguration(), "::ZIMTopRibDetermineInitNupletList");
  return first == kEdgeDimension && _FixesDegenerateOrientation == 1;
}

/// Moves the last section to the front, cutting its tracks where it starts so that what lies before it stays with the
/// sections that end the solution.
bool InitialRangeFinder::Rotate(ZIMListPtrZIMTopRibNuplet& ioSections, int iLastIn) {
  const int size = ioSections.Size();
  ZIMTopRibNuplet* last = ioSections[size];
  for (int support = 1; support <= last->GetDimension(); ++support) {
    if (!last->IsTrackToSplit(kAtStart, support)) continue;
    ZIMBody* body = last->GetTool()->GetCreationBody();
    ZIM_RETURN_IF_NULL(body, false);
    SplitStartOfLast(ioSections, support, iLastIn, *body);
  }

  int firstIndex = 1, lastIndex = size;
  ZIMTopRibConnectNuplet(ioSections, kAtStart, firstIndex, ioSections, kAtEnd, lastIndex, nullptr);
  ioSections.RemovePosition(size);
  ioSections.InsertAt(1, last);
  return true;
}

void InitialRangeFinder::SplitStartOfLast(ZIMListPtrZIMTopRibNuplet& ioSections, int iSupport, int iLastIn,
                                          ZIMBody& ioBody) {
  const int size = ioSections.Size();
  ZIMTopRibNuplet* last = ioSections[size];
  ZIMWire* wire = nullptr;
  const auto removeWire = [&] {
    if (!wire) return;
    const std::unique_ptr<ZIMReverseTopology> reverse = ZIMReverseTopology::Create(&ioBody);
    ioBody.RemoveDomain(std::exchange(wire, nullptr));
  };
  try {
    ZIMCell* kept = nullptr;
    ZIMCell* beyond = nullptr;
    if (last->SplitTrackOnSupport(kAtStart, iSupport, kept, beyond, wire)) {
      UpdateTrack(ioSections, size, iSupport, kept, kForward);
      if (beyond) UpdateTrack(ioSections, size - 1, iSupport, beyond, kBackward);
      last->SwapEndVertex(nullptr, iSupport, kAtStart);

      // The sections after the initial run get a geometry of their own, which the front can no longer share.
      ZIMTopRibGeoNuplet* clone = last->GetTool()->CloneGeoNuplet(last->GetGeoNuplet());
      ZIMGeometrySwitches switched, deferred;
      for (const bool gatherOnly : {true, false})
        for (int position = size; position > iLastIn; --position)
          Required(ioSections[position])->SwitchToNewGeoNuplet(clone, &switched, &deferred, gatherOnly);
    }
  } catch (const ZIMError&) {
    removeWire();
    throw;
  }
  removeWire();
}

Range InitialRangeFinder::FindConfusedRange(ZIMListPtrZIMTopRibNuplet& ioSections) const {
  Range range;
  for (int position = 1; position <= ioSections.Size(); ++position) {
    ZIMTopRibNuplet* section = ioSections[position];
    if (!section) continue;
    const int type = section->GetSolType();
    const bool isTaken = (type & kSolConfused) && ((_SolType & kSolConfused) || !(type & kSolOut));
    if (!isTaken) {
      if (range.first != 0) break;
      continue;
    }
    section->UpdateConfusionSolTypes(kSolIn);
    range.last = position;
    if (range.first == 0) range.first = position;
  }
  return range;
}

bool InitialRangeFinder::KeepsOrderedRanges() const {
  for (int list = 1; list <= _Solutions.GetNbLists(); ++list)
    for (const ZIMTopRibNuplet* section : _Solutions.GetList(list))
      if (section)
        return HasLevel(ZIMQRXVersionLevel_Parallel_OrderedNuplets, section->GetSoftwareConfiguration(),
                        "::ZIMTopRibDetermineInitNupletList");
  return false;
}

}  // namespace

void ZIMTopRibDetermineInitNupletList(int iSolType, ZIMArrayOfNupletsLists& ioSolutions, ZIMRawCollint& ioStarts,
                                      ZIMRawCollint& ioEnds, bool iUseConfused) {
  if (ioSolutions.IsEmpty()) return;
  InitialRangeFinder finder(iSolType, ioSolutions);
  const int offset = ioStarts.Size();

  bool hasInitial = false;
  for (int list = 1; list <= ioSolutions.GetNbLists(); ++list) {
    const std::optional<Range> range = finder.FindInRange(ioSolutions.GetList(list));
    if (!range) return;
    ioStarts.Append(range->first);
    ioEnds.Append(range->last);
    if (range->first != 0 || range->last != 0) hasInitial = true;
  }
  if (!iUseConfused && hasInitial) return;

  // Confused sections stand in for initial ones where the caller asks for it, or where nothing is in.
  const bool keepsOrdered = finder.KeepsOrderedRanges();
  for (int list = 1; list <= ioSolutions.GetNbLists(); ++list) {
    const Range confused = finder.FindConfusedRange(ioSolutions.GetList(list));
    int& start = ioStarts[offset + list];
    int& end = ioEnds[offset + list];
    if (keepsOrdered && (start != 0 || end != 0)) continue;
    start = confused.first;
    end = confused.last;
  }
}
