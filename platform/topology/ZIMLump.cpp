/*
 * Reads a lump's cells as volumes and gathers their bounding shells volume by volume, without
 * removing duplicates: a shell bounding two volumes would appear twice.
 */
#include "topology/ZIMLump.h"

#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVolume.h"

ZIM_STREAMABLE(ZIMLump);

ZIMVolume* ZIMLump::GetVolume(int iPosition) const { return static_cast<ZIMVolume*>(GetCell(iPosition)); }

ZIMListPtrZIMShell ZIMLump::GetShells() const {
  ZIMListPtrZIMShell shells;
  for (int position = 1; position <= GetNbCells(); ++position) {
    for (ZIMDomain* shell : GetVolume(position)->GetBoundingDomains()) shells.Append(static_cast<ZIMShell*>(shell));
  }
  return shells;
}
