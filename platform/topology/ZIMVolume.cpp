/*
 * Treats a volume as a thin layer over its list of shells: adding, removing, copying and streaming
 * all go through the shared domain operations, and its box is gathered from the shells.
 */
#include "topology/ZIMVolume.h"

#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMShell.h"

ZIM_STREAMABLE(ZIMVolume);

// Has no geometry of its own, and leaves the orientation argument unwritten.
ZIMGeometry* ZIMVolume::GetGeometry(short*) const { return nullptr; }

ZIMMathBox ZIMVolume::GetBoundingBox() const {
  ZIMMathBox box;
  for (const ZIMDomain* shell : GetBoundingDomains()) box.AddInside(shell->GetBoundingBox());
  return box;
}

ZIMShell* ZIMVolume::GetShell(int iIndex) const { return static_cast<ZIMShell*>(GetDomain(iIndex)); }

void ZIMVolume::AddShell(ZIMShell* iShell, ZIMLocation iLocation) { AttachDomain(iShell, iLocation); }

void ZIMVolume::RemoveShell(ZIMShell* iShell) { DetachDomain(iShell); }

ZIMLump* ZIMVolume::GetLump(const ZIMBody* iBody) const {
  ZIMListPtrZIMDomain lumps;
  ZIMList<short> orientations;
  GetDomainsInBody(iBody, lumps, orientations);
  // When several lumps of the body hold it, the first one found is given.
  return lumps.IsEmpty() ? nullptr : static_cast<ZIMLump*>(lumps.First());
}

bool ZIMVolume::CheckOwnData() const { return GetNbShells() > 0; }

ZIMGeometry* ZIMVolume::Duplicate(const ZIMImages& iImages) const {
  ZIMVolume* clone = MakeClone<ZIMVolume>();
  CloneDomainsTo(clone, iImages);
  return clone;
}

void ZIMVolume::Write(ZIMQRXStream& ioStream) const { WriteDomains(ioStream); }

void ZIMVolume::Read(ZIMQRXStream& ioStream) { ReadDomains(ioStream, kShellType); }
