/*
 * Keeps two orders of ribbon and direction pairs for a relimitation: one being read, one being
 * filled. AppendRib is the single way into the next order, and it records the end section the
 * ribbon has at that moment. SwitchToNextOrder then makes that order current, after which
 * GetStoredEndNuplet and IsEndNupletUnchanged can compare the recorded section with the present
 * one. InsertRibAfter reads the current order to decide whether a ribbon needs another turn.
 */
#include "relimitation/loop/ZIMTopReorderedRibMgr.h"

#include "base/faults.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ribbon_types.h"

namespace {

void RequireRibbonDirection(int iDirection) {
  if (!IsADirection(iDirection)) ThrowInvalidInput();
}

/// The ribbon's present end section in that direction, null when it has no effective part there.
ZIMTopRibNuplet* PresentEndNuplet(ZIMRlmRib* iRib, int iDirection) {
  return iRib->GetEndNupletIndex(iDirection) != 0 ? iRib->GetEndNuplet(iDirection) : nullptr;
}

}  // namespace

ZIMTopReorderedRibMgr::ZIMTopReorderedRibMgr(ZIMBlendRlm* iRelimitation) : _Relimitation(iRelimitation) {
  if (!iRelimitation) ZIMFailAssertion("iBlendRlm");
}

ZIMTopReorderedRibMgr::~ZIMTopReorderedRibMgr() { _Relimitation = nullptr; }

void ZIMTopReorderedRibMgr::SwitchToNextOrder() {
  _Current = std::move(_Next);
  // The moved-from lists are replaced by a fresh Order, so that scheduling starts from empty lists
  // whatever the move left behind.
  _Next = Order{};
}

ZIMRlmRib* ZIMTopReorderedRibMgr::GetRib(int iPosition) const {
  if (iPosition < 1 || iPosition > _Current.ribs.Size()) ThrowInvalidInput();
  return _Current.ribs[iPosition];
}

int ZIMTopReorderedRibMgr::GetDirection(int iPosition) const {
  if (iPosition < 1 || iPosition > _Current.directions.Size()) ThrowInvalidInput();
  return _Current.directions[iPosition];
}

ZIMTopRibNuplet* ZIMTopReorderedRibMgr::GetStoredEndNuplet(ZIMRlmRib* iRib, int iDirection) const {
  ZIM_RETURN_IF_NULL(iRib, nullptr);
  RequireRibbonDirection(iDirection);
  // The first match is the only one, since AppendRib refuses a pair that its order already holds.
  for (int position = 1; position <= _Current.ribs.Size(); ++position)
    if (_Current.ribs[position] == iRib && _Current.directions[position] == iDirection)
      return _Current.endNuplets[position];
  return nullptr;
}

bool ZIMTopReorderedRibMgr::IsEndNupletUnchanged(ZIMRlmRib* iRib, int iDirection) const {
  if (!iRib) ThrowInvalidInput();
  RequireRibbonDirection(iDirection);
  // Sections are compared by pointer, not by content. Two nulls count as unchanged, so a pair
  // without a current entry gives true as long as the ribbon has no end section there.
  return PresentEndNuplet(iRib, iDirection) == GetStoredEndNuplet(iRib, iDirection);
}

bool ZIMTopReorderedRibMgr::IsInNextOrder(ZIMRlmRib* iRib, int iDirection) const {
  ZIM_RETURN_IF_NULL(iRib, false);
  RequireRibbonDirection(iDirection);
  for (int position = 1; position <= _Next.ribs.Size(); ++position)
    if (_Next.ribs[position] == iRib && _Next.directions[position] == iDirection) return true;
  return false;
}

void ZIMTopReorderedRibMgr::AppendRib(ZIMRlmRib* iRib, int iDirection) {
  ZIM_RETURN_IF_NULL(_Relimitation);
  if (!iRib) ThrowInvalidInput();
  RequireRibbonDirection(iDirection);
  // All checks come before the first Append, so a refused pair leaves the three lists at equal
  // length.
  if (_Relimitation->Locate(iRib) == 0 || IsInNextOrder(iRib, iDirection)) ThrowInvalidInput();

  _Next.ribs.Append(iRib);
  _Next.directions.Append(iDirection);
  // An entry for every ribbon, null for one without end section, so that the three lists stay parallel.
  ZIMTopRibNuplet* end = PresentEndNuplet(iRib, iDirection);
  if (!end) ZIMQRXnull();
  _Next.endNuplets.Append(end);
}

void ZIMTopReorderedRibMgr::InsertRibAfter(ZIMRlmRib* iRib, ZIMRlmRib* iRefRib, int iDirection) {
  if (!iRib || !iRefRib) ThrowInvalidInput();
  RequireRibbonDirection(iDirection);
  ZIM_RETURN_IF_NULL(_Relimitation);
  if (_Relimitation->Locate(iRefRib) == 0) ThrowInvalidInput();

  if (_Current.ribs.IsEmpty()) {
    // Nothing runs yet: the relimitation's own order decides.
    if (_Relimitation->Locate(iRib) < _Relimitation->Locate(iRefRib)) AppendRib(iRib, -iDirection);
    return;
  }

  const auto positionInCurrent = [this](ZIMRlmRib* iRibbon, int iDir) {
    for (int position = 1; position <= _Current.ribs.Size(); ++position)
      if (_Current.ribs[position] == iRibbon && _Current.directions[position] == iDir) return position;
    return 0;
  };
  // The ribbon is sought in the opposite direction and the reference in the given one. With
  // iDirection 1, a ribbon at position 2 with -1 and a reference at position 5 with +1 give 2 < 5,
  // and the ribbon is scheduled again with -1; at position 6 it would be left alone.
  const int position = positionInCurrent(iRib, -iDirection);
  if (position == 0) {
    // AppendRib throws on a pair already in the next order, so a caller that may ask twice has to
    // test IsInNextOrder with the opposite direction first.
    AppendRib(iRib, -iDirection);
    return;
  }
  const int referencePosition = positionInCurrent(iRefRib, iDirection);
  if (referencePosition == 0) ZIMFailAssertion("posRef <= NbCurRibs");
  // A ribbon that already runs after the reference end needs no second turn.
  if (position < referencePosition) AppendRib(iRib, -iDirection);
}
