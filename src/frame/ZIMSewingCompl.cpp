/*
 * Collects, for the sewing, the tracks laid on each pair of loop extension and face index,
 * together with the edges that the simplification must leave; Find keeps each pair to a single
 * entry.
 */
#include "frame/ZIMSewingCompl.h"

#include <algorithm>

#include "base/faults.h"
#include "topology/ZIMEdge.h"

void ZIMSewingCompl::AddComplFace(ZIMLoopExtension* iExtension, int iFaceIndex, ZIMCell* iTrack, short) {
  ZIM_RETURN_IF_NULL(iExtension);
  auto entry = Find(iExtension, iFaceIndex);
  if (entry == _Entries.end()) entry = _Entries.insert(entry, Entry{iExtension, iFaceIndex, {}});
  if (iTrack) entry->tracks.AppendIfAbsent(iTrack);
}

bool ZIMSewingCompl::RemoveEdge(ZIMEdge* iTrack, ZIMLoopExtension* iExtension, int iFaceIndex) {
  const auto entry = Find(iExtension, iFaceIndex);
  // The tests run in order: the track is removed in the second, so the third sees what is left.
  // Removing one of two tracks returns false and keeps the entry.
  if (entry == _Entries.end() || !entry->tracks.RemoveValue(iTrack) || !entry->tracks.IsEmpty()) return false;
  _Entries.erase(entry);
  return true;
}

void ZIMSewingCompl::AddExtrEdgeNoSimplif(ZIMEdge* iEdge) {
  if (iEdge) _EdgesNotToSimplify.AppendIfAbsent(iEdge);
}

std::vector<ZIMSewingCompl::Entry>::iterator ZIMSewingCompl::Find(const ZIMLoopExtension* iExtension, int iFaceIndex) {
  return std::ranges::find_if(
      _Entries, [&](const Entry& entry) { return entry.extension == iExtension && entry.faceIndex == iFaceIndex; });
}
