// The draft faces of a boundary loop: a drafted initial face stands, on each side of the draft, for its draft face,
// on which the relimitation ribbons run.

#include <algorithm>

#include "base/faults.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

// ---- Filling -------------------------------------------------------------------------------------------------------

void ZIMRelimCandidateFaces::AddInitFaceOfDraftFace(ZIMFace* iFace) {
  if (!iFace) ThrowRibbonInternalError();
  _InitFacesOfDraftFaces.Append(iFace);
}

// The k-th call here belongs to the k-th AddInitFaceOfDraftFace, as the lists are matched by
// position alone. A side whose count differs from that of the drafted faces is passed over by the
// activation and the queries below.
void ZIMRelimCandidateFaces::AddHighDraftFace(ZIMFace* iFace) {
  if (!iFace) ThrowRibbonInternalError();
  _HighDraftFaces.Append(iFace);
}

void ZIMRelimCandidateFaces::AddLowDraftFace(ZIMFace* iFace) {
  if (!iFace) ThrowRibbonInternalError();
  _LowDraftFaces.Append(iFace);
}

// ---- Activation ----------------------------------------------------------------------------------------------------

void ZIMRelimCandidateFaces::ActivateDraftFacesIndexes(ZIMRlmRib* iRib, bool iCheck) {
  if (!iRib) ThrowRibbonInternalError();
  const int nbElements = GetNumberOfBorderEdges();
  _DraftFacesOfElements.RemoveAll();
  // Null marks an element without draft face. The list takes its full length before the early
  // return below, because GetPreciseIndex refuses one whose length differs from the number of
  // elements.
  _DraftFacesOfElements.Resize(nbElements, nullptr);

  // The side that the ribbon runs on; where both sides exist, its first section's skin face tells.
  bool isHigh = !_HighDraftFaces.IsEmpty();
  const bool isLow = !_LowDraftFaces.IsEmpty();
  if (!isHigh && !isLow) return;
  if (isHigh && isLow) {
    auto* section = ToRlmNuplet(iRib->GetNuplet(iRib->GetStartOfRib()));
    if (!section) ThrowRibbonInternalError();
    ZIMFace* skinFace = section->GetSkinFace();
    const bool isOnHigh = _HighDraftFaces.Contains(skinFace);
    // Equal answers mean that the skin face is on both sides or on neither, so it cannot tell
    // which one the ribbon runs on.
    if (isOnHigh == _LowDraftFaces.Contains(skinFace)) ThrowBadTopology();
    isHigh = isOnHigh;
  }
  const ZIMListPtrZIMFace& active = isHigh ? _HighDraftFaces : _LowDraftFaces;

  // With unequal lengths a position in one list says nothing about the other, so the entries stay
  // null. Otherwise, if element 5 lies on the second drafted face, entry 5 becomes active[2].
  if (active.Size() == _InitFacesOfDraftFaces.Size()) {
    for (int k = 1; k <= nbElements; ++k)
      if (const int drafted = _InitFacesOfDraftFaces.Locate(_InitialFaces[k]); drafted != 0)
        _DraftFacesOfElements[k] = active[drafted];
  }
  if (iCheck && _DraftFacesOfElements.Contains(static_cast<ZIMFace*>(nullptr))) ThrowBadTopology();
}

// Passing false lets an earlier ribbon leave gaps, since only the state after the last ribbon is
// checked.
void ZIMRelimCandidateFaces::ActivateDraftFacesIndexes(ZIMBlendRlm* iRelimitation) {
  if (!iRelimitation) ThrowRibbonInternalError();
  // Each activation starts afresh, so the last ribbon's draft faces remain.
  for (int index = 1; index <= iRelimitation->GetNumberOfRibs(); ++index)
    ActivateDraftFacesIndexes(ToRlmRib(iRelimitation->GetRib(index)), false);
  // The size test catches a relimitation without ribbons: the list may then never have been
  // filled, and an empty list contains no null to find.
  if (_DraftFacesOfElements.Size() < GetNumberOfBorderEdges() ||
      _DraftFacesOfElements.Contains(static_cast<ZIMFace*>(nullptr)))
    ThrowBadTopology();
}

// ---- Queries -------------------------------------------------------------------------------------------------------

bool ZIMRelimCandidateFaces::IsDraftFaceSeen(ZIMFace* iFace) const {
  // Null must not reach the search, where it would match the elements that have no draft face.
  if (!iFace) ThrowRibbonInternalError();
  return _DraftFacesOfElements.Contains(iFace);
}

// One pass builds at most two runs. With 10 elements and matches at 1, 2, 9 and 10, the first run
// is 1 to 2 and the second 9 to 10, which gives oStart = 9 and oEnd = 2. Matches at 3, 4 and 7 are
// refused, because a second run is accepted only when the first starts at element 1.
bool ZIMRelimCandidateFaces::GetPreciseIndex(ZIMRlmNuplet* iSection, int& oStart, int& oEnd) const {
  if (!_HasRelimFaces) ThrowBadTopology();
  if (!iSection) ThrowRibbonInternalError();
  oStart = 0;
  oEnd = 0;
  const int nbElements = GetNumberOfBorderEdges();
  if (_DraftFacesOfElements.Size() != nbElements) return false;

  // The run of elements between the section's relimiting face and its skin face, which may wrap round from the loop's
  // end to its start: then it is found as two runs, the second one ending the loop.
  ZIMFace* relimFace = iSection->GetRlmInitFace();
  ZIMFace* skinFace = iSection->GetSkinFace();
  int wrapStart = 0;
  int wrapEnd = 0;
  for (int k = 1; k <= nbElements; ++k) {
    if (_RelimFaces[k] != relimFace || _DraftFacesOfElements[k] != skinFace) continue;
    if (oStart == 0) {
      oStart = oEnd = k;
    } else if (wrapStart == 0 && k == oEnd + 1) {
      oEnd = k;
    } else if (oStart == 1 && wrapStart == 0) {
      wrapStart = wrapEnd = k;
    } else if (oStart == 1 && k == wrapEnd + 1) {
      wrapEnd = k;
    } else {
      // The outputs keep the partial run here, so they mean something only when the answer is
      // true.
      return false;
    }
  }
  if (oStart == 0) return false;
  if (wrapStart != 0) {
    if (wrapEnd != nbElements) return false;
    // oEnd stays at the end of the first run, where the wrapped run finishes.
    oStart = wrapStart;
  }
  return true;
}

bool ZIMRelimCandidateFaces::CheckIfGoodCombination(ZIMFace* iInitialFace, ZIMFace* iDraftFace, ZIMFace* iFace) const {
  if (!iInitialFace || !iDraftFace || !iFace) return false;
  const int nbDrafted = _InitFacesOfDraftFaces.Size();
  const bool hasHigh = _HighDraftFaces.Size() == nbDrafted;
  const bool hasLow = _LowDraftFaces.Size() == nbDrafted;

  for (int j = 1; j <= nbDrafted; ++j) {
    if (_InitFacesOfDraftFaces[j] != iInitialFace) continue;
    if ((hasHigh && _HighDraftFaces[j] == iDraftFace) || (hasLow && _LowDraftFaces[j] == iDraftFace)) return true;
  }
  // The draft face of another drafted face that touches the face.
  for (const ZIMListPtrZIMFace* side : {&_HighDraftFaces, &_LowDraftFaces}) {
    // This keeps index j valid in both lists; iInitialFace plays no part in this second search.
    if (side->Size() != nbDrafted) continue;
    for (int j = 1; j <= nbDrafted; ++j) {
      if ((*side)[j] != iDraftFace) continue;
      // A new list for each pair, so that a non-empty result can only come from this drafted face.
      ZIMListPtrZIMCell common;
      TopologicalBasic::GetCommonBorderCells(iFace, _InitFacesOfDraftFaces[j], 1, common);
      if (!common.IsEmpty()) return true;
    }
  }
  return false;
}

ZIMEdge* ZIMRelimCandidateFaces::GetUniqueBorderEdge(ZIMFace* iDraftFace, ZIMFace* iRelimFace) const {
  if (!iDraftFace || !iRelimFace) return nullptr;
  const int nbDrafted = _InitFacesOfDraftFaces.Size();
  ZIMEdge* found = nullptr;
  for (const ZIMListPtrZIMFace* side : {&_HighDraftFaces, &_LowDraftFaces}) {
    if (side->Size() != nbDrafted) continue;
    for (int j = 1; j <= nbDrafted; ++j) {
      ZIMFace* drafted = _InitFacesOfDraftFaces[j];
      if ((*side)[j] != iDraftFace || !drafted) continue;
      // GetEdgeFromBothFaces adds to the count without resetting it, so it must restart at 0 for
      // each drafted face.
      int count = 0;
      ZIMEdge* edge = GetEdgeFromBothFaces(drafted, iRelimFace, &count);
      // Each drafted face behind the draft face must give exactly one edge, and the same one. A
      // single face with none or two makes the answer null, even if another has already given an
      // edge.
      if (count != 1 || (found && edge != found)) return nullptr;
      found = edge;
    }
  }
  return found;
}
