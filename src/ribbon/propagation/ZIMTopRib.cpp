// A ribbon's accessors, directions and diagnostics.

#include "ribbon/propagation/ZIMTopRib.h"

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMQRXFormol.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/utilities/WireUtilities.h"
#include "topology/ZIMBody.h"

namespace {

// Any value but +1 gives the bit of -1, so the public operations check the direction before they
// use it.
unsigned DirectionBit(int iDir) { return iDir == kForward ? 2u : 1u; }

/// Reports each way in which two consecutive sections fail to meet on a support.
void CheckJoint(ZIMTopRibNuplet& iFirst, ZIMTopRibNuplet& iSecond, int iIndex, int iSupport) {
  const auto fail = [&](const char* iText) {
    Trace("ZIMTopRib::Check failed between Nuplet ", iIndex, " and next one on support ", iSupport);
    ZIMTopRibObject::CheckKO(iText, false);
  };
  bool firstIsBounding = false, secondIsBounding = false;
  const ZIMVertex* end = iFirst.GetEndVertex(kAtEnd, iSupport, &firstIsBounding);
  const ZIMVertex* start = iSecond.GetEndVertex(kAtStart, iSupport, &secondIsBounding);

  if (end != start) fail("Adjacent nuplets have different end vertices.");
  if (firstIsBounding != secondIsBounding)
    fail("Adjacent nuplets have incompatible (Bounding Vertex versus Cutting Vertex) end vertices.");
  // At a bounding vertex one track edge may end and another begin. A cutting vertex lies within an
  // edge, so there both sections must share the same track.
  if (!firstIsBounding && !secondIsBounding && iFirst.GetTrack(iSupport) != iSecond.GetTrack(iSupport))
    fail("Adjacent nuplets have different track edges while having a Cutting Vertex.");
}

}  // namespace

ZIMTopRib::ZIMTopRib() = default;

// Family

void ZIMTopRib::SetMacroTool(ZIMTopRibMacroTool* iMacroTool) {
  _MacroTool = iMacroTool;
  SetMasterOperator(iMacroTool);
}

ZIMBody* ZIMTopRib::GetCreationBody() const {
  ZIM_RETURN_IF_NULL(_MacroTool, nullptr);
  return _MacroTool->GetCreationBody();
}

ZIMGeoFactory* ZIMTopRib::GetFactory() const {
  // A missing macro tool already comes back as a null body, so one test covers the body and its
  // container.
  const ZIMBody* body = GetCreationBody();
  ZIM_RETURN_IF_NULL(body && body->GetContainer(), nullptr);
  return body->GetContainer();
}

WireUtilities* ZIMTopRib::GetWireUtilites() const {
  ZIM_RETURN_IF_NULL(_WireUtilities, nullptr);
  // The ribbon keeps ownership: the pointer is no longer valid after RemoveWireUtilities.
  return _WireUtilities.get();
}

void ZIMTopRib::RemoveWireUtilities() { _WireUtilities.reset(); }

// Sections and effective part

void ZIMTopRib::SetStartOfRib(int iIndex) { SetEndOfRib(iIndex, kBackward); }

void ZIMTopRib::SetEndOfRib(int iIndex, int iDir) {
  int& end = iDir == kForward ? _EndOfRib : _StartOfRib;
  // Setting the same index again must not lose a closure that was already decided.
  if (end == iIndex) return;
  end = iIndex;
  _Type = ZIMRibClosure::kUndecided;
  // The remembered need for long propagation was worked out with the former end.
  ForgetSearchLongNeed();
}

ZIMTopRibNuplet* ZIMTopRib::GetEndNuplet(int iDir, int* oIndex) const {
  const int index = GetEndNupletIndex(iDir);
  if (oIndex) *oIndex = index;
  return GetNuplet(index);
}

ZIMTopRibNuplet* ZIMTopRib::GetLastNupletInList(int iDir, int* oIndex) const {
  const int index = GetEndNupletIndex(iDir);
  if (oIndex) *oIndex = index;
  // Unlike GetNuplet, this accepts index 0, which stands for a ribbon without an effective part.
  return HasIndex(index) ? _Nuplets[index] : nullptr;
}

int ZIMTopRib::GetAdjacentNupletIndex(int iDir, int iIndex, bool iEffectiveOnly) const {
  const bool forward = iDir == kForward;
  const int next = forward ? iIndex + 1 : iIndex - 1;
  // For an effective part 3 to 6 in a list of 7, forward from 6 gives 3 when the ribbon is closed.
  // When it is open the answer is 7, or 0 with iEffectiveOnly.
  if (forward ? next <= _EndOfRib : next >= _StartOfRib) return next;
  if (IsClosed()) return forward ? _StartOfRib : _EndOfRib;
  return !iEffectiveOnly && HasIndex(next) ? next : 0;
}

// Directions

void ZIMTopRib::CheckDirection(int iDir) {
  if (!IsADirection(iDir)) ThrowInternalError(kCodeBadArgument);
}

void ZIMTopRib::SetDirection(int iDir, bool iCompulsory) {
  CheckDirection(iDir);
  _PropagMask |= DirectionBit(iDir);
  // The bit is only ever added here, so a later call without iCompulsory leaves a compulsory
  // direction compulsory.
  if (iCompulsory) _CompulsoryPropagMask |= DirectionBit(iDir);
}

void ZIMTopRib::UnsetDirection(int iDir) {
  // This call also checks the direction. A compulsory direction is always set in _PropagMask too,
  // so returning here leaves no compulsory bit behind.
  if (!HasToPropag(iDir)) return;
  _PropagMask &= ~DirectionBit(iDir);
  _CompulsoryPropagMask &= ~DirectionBit(iDir);
}

bool ZIMTopRib::HasToPropag(int iDir, bool* oCompulsory) const {
  CheckDirection(iDir);
  if (oCompulsory) *oCompulsory = (_CompulsoryPropagMask & DirectionBit(iDir)) != 0;
  return (_PropagMask & DirectionBit(iDir)) != 0;
}

// Diagnostics

void ZIMTopRib::Check() {
  // Without an effective part both ends are 0, and GetNuplet would raise for that index.
  if (_StartOfRib == 0) return;
  for (int index = _StartOfRib; index <= _EndOfRib; ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    nuplet->Check();
    // The last section has no next one in the range. The joint from it back to the start of a
    // closed ribbon is not tested.
    if (index == _EndOfRib) break;
    for (int support = 1; support <= nuplet->GetDimension(); ++support)
      CheckJoint(*nuplet, *GetNuplet(index + 1), index, support);
  }
}

void ZIMTopRib::Dump(ZIMQRXOutput& ioOutput) {
  ioOutput << "Start Dumping Rib " << this << " from nuplet " << _StartOfRib << " to nuplet " << _EndOfRib << std::endl;
  // The heading is still written for a ribbon without an effective part, but there is no section
  // to dump.
  if (_StartOfRib == 0) return;
  for (int index = _StartOfRib; index <= _EndOfRib; ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    ioOutput << "Start Dumping nuplet " << nuplet << " number " << index << std::endl;
    nuplet->Dump(ioOutput);
  }
}

void DeleteWithMacroTool(ZIMTopRib* iRibbon) {
  if (!iRibbon) return;
  // Fetched first, since the ribbon cannot be asked once it is deleted. The ribbon goes before the
  // macro tool, which must outlive it.
  ZIMTopRibMacroTool* macroTool = iRibbon->GetMacroTool();
  delete iRibbon;
  delete macroTool;
}
