#pragma once

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "base/ZIMOrderedMap.h"
#include "healing/model/healing_types.h"

/// Files heal vertices, or heal edges, in one list for each cell type. A move takes constant time; reading a list by
/// position after some have left it costs one pass over it.
template <class Object>
class ZIMTopHealFiling {
 public:
  /// Files a new object under its type.
  void Add(Object* iObject);
  int GetCount(ZIMTopHealCellType iType) const { return _Lists[iType].count; }
  /// From 1, in order of arrival.
  Object* Get(ZIMTopHealCellType iType, int iPosition) const;

  /// To the scar, free or frozen list; queued while updates are off.
  void Move(Object* ioObject, ZIMTopHealCellType iType);
  /// Switching on applies the queued moves: to scar, then to free, then to frozen.
  void SetUpdate(bool iIsOn);

  /// Applies the queued moves, and notes what is frozen now. What `Freeze` adds afterwards is new.
  void StoreInitialFrozen();
  void Freeze(Object* ioObject);
  bool IsNewFrozen(const Object* iObject) const { return _NewFrozen.Contains(iObject); }
  int GetNbNewFrozen() const { return _NewFrozen.Size(); }

  void Clear();

 private:
  /// An object that leaves is replaced by a null, until the list is next read.
  struct List {
    std::vector<Object*> slots;
    int count = 0;
  };

  mutable std::array<List, ZIMTopHealBorder + 1> _Lists;
  mutable std::unordered_map<const Object*, std::size_t> _Slots;
  std::array<ZIMOrderedSet<Object*>, ZIMTopHealFrozen + 1> _Pending;
  bool _IsUpdateOn = true;
  ZIMOrderedSet<const Object*> _InitFrozen;
  ZIMOrderedSet<const Object*> _NewFrozen;
};

extern template class ZIMTopHealFiling<ZIMTopHealVertex>;
extern template class ZIMTopHealFiling<ZIMTopHealEdge>;
