/*
 * Keeps the rarely needed state of ribbon objects in a separate block that is made on first use,
 * so that a plain object carries just two pointers of its own. Warnings and their mode live in the
 * block of the topmost master, whereas tags and deletion links belong to each object. Interruption
 * and trace settings are shared by the whole process.
 */
#include "frame/ZIMTopRibObject.h"

#include "base/ZIMQRXOutput.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"

struct ZIMTopRibObject::Extras {
  int tag = 0;
  int warningMode = 0;
  ZIMListPtrZIMQRXDiagnosis warnings;
  /// Who deletes this object, and what this object deletes.
  ZIMTopRibObject* owner = nullptr;
  ZIMList<ZIMTopRibObject*> owned;
};

ZIMTopRibObject::Extras& ZIMTopRibObject::GetExtras() const {
  if (!_Extras) _Extras = new Extras;
  return *_Extras;
}

// Needs an existing block. Unlinking from the owner comes first, so that the owner does not delete
// this object a second time.
void ZIMTopRibObject::DropExtras() noexcept {
  LinkForDelete(nullptr);
  // Each takes itself off the list, and may delete others of it.
  while (!_Extras->owned.IsEmpty()) delete _Extras->owned.Last();
  delete _Extras;
}

void ZIMTopRibObject::LinkForDelete(ZIMTopRibObject* iOwner) {
  ZIMTopRibObject*& owner = GetExtras().owner;
  // The old owner's block surely exists, since linking to it created the block.
  if (owner) owner->_Extras->owned.RemoveValue(this);
  // Owning itself would make the object delete itself again during its destruction, so that counts
  // as no owner.
  owner = iOwner == this ? nullptr : iOwner;
  if (owner) owner->GetExtras().owned.Append(this);
}

int ZIMTopRibObject::GetTag() const {
  static std::atomic<int> lastTag = 0;
  int& tag = GetExtras().tag;
  // Zero means not yet numbered: the first two objects asked get 1 and 2, and keep them.
  if (tag == 0) tag = ++lastTag;
  return tag;
}

const ZIMTopRibObject& ZIMTopRibObject::GetTop() const {
  const ZIMTopRibObject* top = this;
  while (top->_Master && top->_Master != top) top = top->_Master;
  return *top;
}

void ZIMTopRibObject::SetWarningMode(int iMode) { GetTop().GetExtras().warningMode = iMode; }

int ZIMTopRibObject::GetWarningMode() const {
  // Reads the block directly, so that asking for the mode does not allocate one; without a block
  // the mode is 0.
  const Extras* extras = GetTop()._Extras;
  return extras ? extras->warningMode : 0;
}

void ZIMTopRibObject::AppendWarning(const ZIMQRXDiagnosis& iWarning) {
  if (GetWarningMode() == kCollectWarnings) GetTop().GetExtras().warnings.Append(iWarning);
}

const ZIMListPtrZIMQRXDiagnosis& ZIMTopRibObject::GetWarnings() const { return GetTop().GetExtras().warnings; }

void ZIMTopRibObject::Interrupt() {
  // The exchange clears the request as it reads it, so if several threads get here for one
  // request, only one throws.
  if (_IsInterruptionRequested.exchange(false)) throw ZIMInterruption();
}

void ZIMTopRibObject::SetTraceOption(int iChannel, bool iIsOn) {
  if (iIsOn) {
    _TraceChannels |= ChannelBit(iChannel);
  } else {
    // Channel 3 has the bit 8, and only that bit is cleared. A channel outside 0 to 31 has the bit
    // 0, which changes nothing.
    _TraceChannels &= ~ChannelBit(iChannel);
  }
}

void ZIMTopRibObject::CheckKO(const char* iText, bool iFatal) {
  Trace(iFatal ? "Fatal check failure: " : "Check failure: ", iText);
  ZIMQRXnull();
}

void ZIMTopRibObject::CheckIfAlive(const ZIMTopRibObject* iObject) { ZIM_RETURN_IF_NULL(iObject); }

ZIMCurve* ZIMTopRibObject::ConvertToCurve(ZIMGeometry* iObject) { return ZIMCast<ZIMCurve>(iObject); }
ZIMMacroPoint* ZIMTopRibObject::ConvertToMacroPoint(ZIMGeometry* iObject) { return ZIMCast<ZIMMacroPoint>(iObject); }
ZIMEdge* ZIMTopRibObject::ConvertToEdge(ZIMGeometry* iObject) { return ZIMCast<ZIMEdge>(iObject); }
ZIMShell* ZIMTopRibObject::ConvertToShell(ZIMGeometry* iObject) { return ZIMCast<ZIMShell>(iObject); }
