/*
 * Keeps an ordered list of edges with their settings, and calls Locate before each insertion so
 * that no edge appears twice. Positions count from 1, which lets 0 mean absent and serve as false
 * in the tests.
 */
#include "frame/ZIMListOfKeepEdges.h"

#include "base/faults.h"

void ZIMListOfKeepEdges::AppendExplicit(ZIMEdge* iEdge, bool iExclusive, int iGroup) {
  ZIM_RETURN_IF_NULL(iEdge);
  const Entry entry{.edge = iEdge, .exclusive = iExclusive, .group = iGroup};
  if (const int position = Locate(iEdge))
    _Entries[position] = entry;
  else
    _Entries.Append(entry);
}

void ZIMListOfKeepEdges::AppendImplicit(ZIMEdge* iEdge) {
  ZIM_RETURN_IF_NULL(iEdge);
  // An edge already listed is left untouched, so an explicit entry is never downgraded to
  // implicit.
  if (!Locate(iEdge)) _Entries.Append(Entry{.edge = iEdge, .implicit = true});
}

void ZIMListOfKeepEdges::RemoveAnyImplicit() {
  _Entries.RemoveIf([](const Entry& entry) { return entry.implicit; });
}

void ZIMListOfKeepEdges::Replace(ZIMEdge* iEdge, const ZIMListPtrZIMEdge& iImages) {
  int position = Locate(iEdge);
  if (position == 0) return;
  // Copied before the removal, since the images inherit these settings.
  Entry entry = _Entries[position];
  _Entries.RemovePosition(position);
  for (ZIMEdge* image : iImages) {
    entry.edge = image;
    // Replacing position 2 by two new images puts them at 2 and 3, in order. A null or already
    // listed image is skipped without advancing the position.
    if (image && !Locate(image)) _Entries.InsertAt(position++, entry);
  }
}

int ZIMListOfKeepEdges::Locate(const ZIMEdge* iEdge) const {
  for (int position = 1; position <= Size(); ++position)
    if (_Entries[position].edge == iEdge) return position;
  return 0;
}

void ZIMListOfKeepEdges::Read(int iPosition, ZIMEdge*& oEdge, bool& oExclusive, int& oGroup) const {
  // The position is not checked here; pass 1 to Size(), not a 0 from Locate.
  const Entry& entry = _Entries[iPosition];
  oEdge = entry.edge;
  oExclusive = entry.exclusive;
  oGroup = entry.group;
}

void ZIMListOfKeepEdges::Read(ZIMListPtrZIMEdge& ioEdges) const {
  for (const Entry& entry : _Entries) ioEdges.Append(entry.edge);
}

ZIMListPtrZIMEdge ZIMListOfKeepEdges::GetCopyOfEdgeList() const {
  ZIMListPtrZIMEdge edges;
  Read(edges);
  return edges;
}
