#pragma once

#include "base/ZIMQRXVirtual.h"
#include "ribbon/model/ribbon_types.h"

class ZIMBlendRlm;
class ZIMRlmRib;
ZIM_DECLARE_LIST(ZIMRlmRib);

/// The ribbon ends that a relimitation runs again, in order, during its first propagation: the current order, which
/// the run works through, and the next order, which the fillet's hook fills meanwhile. The run then makes the next
/// order current, under a bound on the number of passes.
///
/// One per relimitation, made by its first propagation and deleted by its Clean. It refers to the ribbons and their
/// end sections without owning them. Positions count from 1; a bad position, a direction other than -1 and +1, a null
/// ribbon or a ribbon that the relimitation does not hold throw "TopOpIntInvalidInput" where the operation says so.
class ZIMTopReorderedRibMgr : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopReorderedRibMgr);

  /// A null relimitation is a fatal assertion.
  explicit ZIMTopReorderedRibMgr(ZIMBlendRlm* iRelimitation);
  ZIMTopReorderedRibMgr(const ZIMTopReorderedRibMgr&) = delete;
  ZIMTopReorderedRibMgr& operator=(const ZIMTopReorderedRibMgr&) = delete;
  ~ZIMTopReorderedRibMgr() override;

  // ---- The current order

  /// The next order becomes the current one, and the next order is empty.
  void SwitchToNextOrder();
  int GetNbCurRibs() const { return _Current.ribs.Size(); }
  ZIMRlmRib* GetRib(int iPosition) const;
  int GetDirection(int iPosition) const;
  /// The end section that the first current entry of that ribbon and direction had when it was scheduled; null when
  /// there is no such entry.
  ZIMTopRibNuplet* GetStoredEndNuplet(ZIMRlmRib* iRib, int iDirection) const;
  /// Whether the ribbon's present end section in that direction is still the stored one.
  bool IsEndNupletUnchanged(ZIMRlmRib* iRib, int iDirection) const;

  // ---- Scheduling in the next order

  bool IsInNextOrder(ZIMRlmRib* iRib, int iDirection) const;
  /// Appends the pair with the ribbon's present end section in that direction. A pair that is already scheduled
  /// throws "TopOpIntInvalidInput", like a ribbon that is not in the relimitation.
  void AppendRib(ZIMRlmRib* iRib, int iDirection);
  /// Schedules the ribbon in the opposite direction, unless it already runs after the reference end in the current
  /// order (or, with an empty current order, stands after the reference ribbon in the relimitation). A reference pair
  /// missing from a non-empty current order is a fatal assertion.
  void InsertRibAfter(ZIMRlmRib* iRib, ZIMRlmRib* iRefRib, int iDirection);

 private:
  /// Three parallel lists. The end sections are one per entry: a ribbon without end section in that direction has
  /// a null entry, so that the lists stay parallel.
  struct Order {
    ZIMListPtrZIMRlmRib ribs;
    ZIMRawCollint directions;
    ZIMListPtrZIMTopRibNuplet endNuplets;
  };

  ZIMBlendRlm* _Relimitation;
  Order _Current;
  Order _Next;
};
