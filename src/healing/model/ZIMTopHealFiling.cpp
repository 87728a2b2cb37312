/*
 * Keeps heal vertices or heal edges grouped by cell type, so that a caller can walk one type by
 * position. Add records the slot an object takes, Move uses that slot to blank the old entry, and
 * Get closes the blanks when it next reads the list. While updates are off, Move just queues, so
 * types and lists hold still until SetUpdate applies the queue.
 */
#include "healing/model/ZIMTopHealFiling.h"

#include <utility>

#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "topology/bad_topology.h"

template <class Object>
void ZIMTopHealFiling<Object>::Add(Object* iObject) {
  List& list = _Lists[iObject->GetCellType()];
  _Slots[iObject] = list.slots.size();
  list.slots.push_back(iObject);
  ++list.count;
}

template <class Object>
Object* ZIMTopHealFiling<Object>::Get(ZIMTopHealCellType iType, int iPosition) const {
  List& list = _Lists[iType];
  if (iPosition < 1 || iPosition > list.count) ThrowBadTopology();
  // With slots {a, null, c} and a count of 2, the null goes and c takes slot 1, so position 2
  // returns c. Move finds its entry through _Slots, so the slots must be renumbered too.
  if (std::ssize(list.slots) != list.count) {
    std::erase(list.slots, nullptr);
    for (std::size_t slot = 0; slot < list.slots.size(); ++slot) _Slots[list.slots[slot]] = slot;
  }
  return list.slots[iPosition - 1];
}

template <class Object>
void ZIMTopHealFiling<Object>::Move(Object* ioObject, ZIMTopHealCellType iType) {
  ZIM_RETURN_IF_NULL(ioObject);
  const ZIMTopHealCellType present = ioObject->GetCellType();
  if (present == ZIMTopHealFrozen && iType == ZIMTopHealFrozen) return;
  if (!_IsUpdateOn) {
    _Pending[iType].Insert(ioObject);
    return;
  }

  const auto slot = _Slots.find(ioObject);
  ZIM_RETURN_IF_NULL(slot != _Slots.end());
  // A scar can leave for the frozen list alone. Moving a scar to scar throws as well, since this
  // test comes before the one for an unchanged type.
  if (present == ZIMTopHealNtrl || (present == ZIMTopHealScar && iType != ZIMTopHealFrozen)) ThrowBadTopology();
  if (present == iType) return;
  List& list = _Lists[present];
  ZIM_RETURN_IF_NULL(slot->second < list.slots.size() && list.slots[slot->second] == ioObject);
  list.slots[slot->second] = nullptr;
  --list.count;
  ioObject->SetCellType(iType);
  Add(ioObject);
}

template <class Object>
void ZIMTopHealFiling<Object>::SetUpdate(bool iIsOn) {
  _IsUpdateOn = iIsOn;
  if (!iIsOn) return;
  for (const ZIMTopHealCellType type : {ZIMTopHealScar, ZIMTopHealFree, ZIMTopHealFrozen}) {
    if (_Pending[type].IsEmpty()) continue;
    for (Object* object : std::exchange(_Pending[type], {})) Move(object, type);
  }
}

template <class Object>
void ZIMTopHealFiling<Object>::StoreInitialFrozen() {
  const bool wasOn = _IsUpdateOn;
  SetUpdate(true);
  SetUpdate(wasOn);
  for (const Object* object : _Lists[ZIMTopHealFrozen].slots)
    if (object) _InitFrozen.Insert(object);
}

template <class Object>
void ZIMTopHealFiling<Object>::Freeze(Object* ioObject) {
  ZIM_RETURN_IF_NULL(ioObject);
  Move(ioObject, ZIMTopHealFrozen);
  // Noted at once, even if the move was queued; what was frozen initially does not count as new.
  if (!_InitFrozen.Contains(ioObject)) _NewFrozen.Insert(ioObject);
}

template <class Object>
void ZIMTopHealFiling<Object>::Clear() {
  *this = {};
}

template class ZIMTopHealFiling<ZIMTopHealVertex>;
template class ZIMTopHealFiling<ZIMTopHealEdge>;
