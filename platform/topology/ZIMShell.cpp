#include "topology/ZIMShell.h"

#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVolume.h"

ZIM_STREAMABLE(ZIMShell);

ZIMFace* ZIMShell::GetFace(int iPosition, short* oSide) const {
  return static_cast<ZIMFace*>(GetCell(iPosition, oSide));
}

ZIMVolume* ZIMShell::GetVolume(const ZIMBody* iBody) const {
  const bool isFree = IsFreeIn(iBody);
  for (ZIMCell* volume : GetBoundedCells()) {
    if (isFree ? volume->IsFreeIn(iBody) : volume->IsInBody(iBody)) return static_cast<ZIMVolume*>(volume);
  }
  return nullptr;
}

bool ZIMShell::IsClosed() const {
  if (_FrozenIsClosed) return *_FrozenIsClosed;
  if (_KeptIsClosed && _KeptIsClosed->first == GetShapeStamp() && !IsRemoved()) return _KeptIsClosed->second;
  const bool isClosed = !ZIMBody::HasBorderCells(this);
  if (!IsModifiable()) {
    _FrozenIsClosed = isClosed;
  } else if (!IsRemoved()) {
    _KeptIsClosed = std::pair(GetShapeStamp(), isClosed);
  }
  return isClosed;
}
