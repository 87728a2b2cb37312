// Which supports may come after a section, and in which combinations.

#include <algorithm>
#include <array>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/rolling.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

constexpr const char* kLevelLabel = "ZIMTopRib::GetSupportCandidates";

/// The search on one slot may have asked that the candidates of another be dropped.
void HonourClearRequest(ZIMTopRibNuplet& ioNuplet, int iDir) {
  // Slots are numbered from 1 up to and including the dimension, here and in the other loops of
  // the file.
  for (int support = 1; support <= ioNuplet.GetDimension(); ++support) {
    int target = 0;
    // HasClearCand fills target with the number of the slot to empty, which can differ from the
    // slot that holds the request.
    if (!ioNuplet.GetSupCand(iDir, support)->HasClearCand(target)) continue;
    ZIMTopRibSupCand* candidates = ioNuplet.GetSupCand(iDir, target);
    candidates->ClearSupportCandidates(1, candidates->GetNbSupportCandidates());
    candidates->ClearCand(false, 0);
    // One call handles a single request, the first one met in slot order.
    return;
  }
}

/// Has the slots whose track runs along a border searched again; true when there is one.
bool UnlockConfusedSlots(ZIMTopRibNuplet& ioNuplet, int iDir, bool iOnlyWithoutCandidate) {
  bool hasUnlocked = false;
  for (int support = 1; support <= ioNuplet.GetDimension(); ++support) {
    const ZIMTopRibSupport& current = *ioNuplet.GetSupp(support);
    // A slot qualifies only when its support is a face and the kSolConfused bit is set in its
    // solution type; other slots stay locked and keep their candidates.
    if (!ZIMCast<ZIMFace>(current.GetSuppCell()) || !(current.GetSolType() & kSolConfused)) continue;
    ZIMTopRibSupCand* candidates = ioNuplet.GetSupCand(iDir, support);
    if (iOnlyWithoutCandidate && candidates->GetNbSupportCandidates() > 0) continue;
    candidates->UnLock();
    hasUnlocked = true;
  }
  return hasUnlocked;
}

/// Adds the candidates that the ribbon would have if its track ended on a vertex of its link edge, within the gap.
bool AddCandidatesOfNearVertices(ZIMTopRib& iRib, int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet& ioNuplet,
                                 int iSupport, const ZIMSupContact& iContact, double iMaxGap) {
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(iContact.GetLinkCell());
  if (!edge) return false;

  bool hasAdded = false;
  for (ZIMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
    // The gap goes in as the limit and is read back after the call, so it is seeded anew for each
    // vertex; otherwise the result for the start vertex would become the limit for the end vertex.
    double gap = iMaxGap, cellGap = 0;
    const bool coincide = ComputeGap(iRib.GetSoftwareConfiguration(), iContact.GetEndVertex(), edge, edge, vertex, edge,
                                     edge, gap, cellGap);
    // A coincident vertex passes whatever the gap. Any other must be strictly nearer than the
    // limit: with a limit of 0.1, a gap of 0.04 passes and one left at 0.1 is skipped.
    if (!coincide && gap >= iMaxGap) continue;

    // The trial works on a copy, so the caller's contact keeps its own end vertex.
    ZIMSupContact atVertex = iContact;
    atVertex.SetLinkCell(iContact.GetLinkCell());
    atVertex.SetEndVertex(vertex);
    ZIMTopRibSupCand found;
    // The search fills a local list, and only the candidates that AddIfNew accepts are then merged
    // into the slot. This keeps what the slot already holds and lets the result tell whether
    // anything was gained.
    iRib.GetSupportCandidates(iDir, iMode, &ioNuplet, &atVertex, iSupport, &found, false);
    if (ioNuplet.GetSupCand(iDir, iSupport)->AddIfNew(found.GetSupportCandidatesList(), false) > 0) hasAdded = true;
  }
  return hasAdded;
}

/// Whether the candidate is an edge that the confused track of the contact runs along, or a face of such an edge.
bool IsAlongTrack(ZIMTopRib& iRib, int iSupport, const ZIMSupContact& iContact, const ZIMCell* iCandidate,
                  const ZIMEdge* iOnlyEdge, bool iFacesAllowed) {
  ZIMListPtrZIMCell hosts;
  ZIMTopologicalOperator(iRib.GetFactory(), iRib.GetSoftwareConfiguration(), iRib.GetCreationBody())
      .GetAllCellSupports(iContact.GetTrackCell(), hosts);
  // An edge is judged by the track alone: neither iOnlyEdge nor iFacesAllowed changes the answer
  // for it.
  if (ZIMCast<ZIMEdge>(iCandidate)) return hosts.Contains(iCandidate);

  ZIMTopRibMacroTool& macroTool = *Required(iRib.GetMacroTool());
  // A face counts as along the track only while such faces are not allowed and the macro tool has
  // a side to keep for this support.
  if (!ZIMCast<ZIMFace>(iCandidate) || iFacesAllowed || macroTool.GetSideToKeep(iSupport) == kNoOrientation)
    return false;
  return std::ranges::any_of(hosts, [&](const ZIMCell* host) {
    const ZIMEdge* edge = ZIMCast<ZIMEdge>(host);
    // When iOnlyEdge is given, the other host edges are ignored, so a face that borders only those
    // is not reported.
    if (!edge || (iOnlyEdge && edge != iOnlyEdge)) return false;
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(edge, macroTool.GetSupportBody(iSupport), faces);
    return faces.Contains(iCandidate);
  });
}

}  // namespace

/// Keeps the long-propagation need for the supports of one search, and forgets it when the search ends.
class SearchLongNeedScope {
 public:
  // _Outer copies the state before the body overwrites it. This relies on _Kept being declared
  // first, since members are initialised in declaration order.
  SearchLongNeedScope(ZIMTopRib& ioRib, int iDir) : _Kept(ioRib._SearchLongNeed), _Outer(_Kept) {
    _Kept = {true, iDir, std::nullopt};
  }
  // The enclosing search gets back its flag and direction but not its stored need, which is left
  // empty.
  ~SearchLongNeedScope() { _Kept = {_Outer.inSearch, _Outer.dir, std::nullopt}; }
  SearchLongNeedScope(const SearchLongNeedScope&) = delete;
  SearchLongNeedScope& operator=(const SearchLongNeedScope&) = delete;

 private:
  ZIMTopRib::SearchLongNeed& _Kept;
  const ZIMTopRib::SearchLongNeed _Outer;
};

// Fills the slots one by one, then returns the combinations the nuplet builds from them. A result
// already up to date for the mode is returned at once, whatever iConfusedAllowed says.
ZIMTopRibNupletCand* ZIMTopRib::GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                                     bool iConfusedAllowed) {
  ZIM_RETURN_IF_NULL(iNuplet && _MacroTool, nullptr);
  if (ZIMTopRibNupletCand* known = iNuplet->GetNupletCand(iDir); known && known->IsUpToDate(iMode)) return known;

  {
    // The inner block ends the scope before the steps below, so the stored need is already dropped
    // when a second search starts.
    const SearchLongNeedScope longNeed(*this, iDir);
    for (int support = 1; support <= iNuplet->GetDimension(); ++support) {
      ZIMSupContact contact;
      iNuplet->GetSupContact(iDir, iMode, support, &contact);
      ZIMTopRibSupCand* candidates = iNuplet->GetSupCand(iDir, support);
      // A contact without a link is searched only in coarse mode or when the macro tool asks for
      // long propagation.
      const bool mayChange = contact.GetContactType() != kContactNoLink || iMode == ZIMTopRibPropagation::kCoarse ||
                             _MacroTool->ShouldBeLongPropagated();
      if (!candidates->IsUpToDate(iMode) && mayChange && !iNuplet->IsSigmaNuplet(iDir))
        GetSupportCandidates(iDir, iMode, iNuplet, &contact, support, candidates, iConfusedAllowed);
      // Slots that were skipped are locked for the mode too, not just those that were searched.
      candidates->Lock(iMode);
    }
  }

  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  // This waits until the loop is over because a request may concern any slot: one raised by slot 3
  // can empty slot 1, which was filled earlier.
  if (HasLevel(ZIMQRXVersionLevel_Rib_ClearUnknownCandOnAllSupports, config, kLevelLabel) &&
      _MacroTool->GetDefaultTypeSol() == kSolAny)
    HonourClearRequest(*iNuplet, iDir);

  // Read again here because the pointer obtained on entry was either null or out of date for this
  // mode.
  ZIMTopRibNupletCand* combinations = iNuplet->GetNupletCand(iDir);
  ZIM_RETURN_IF_NULL(combinations, nullptr);

  // A family may ask for a second search, which also accepts the faces that a confused track runs along.
  ConfusedCandidateIsValidAsNext(iConfusedAllowed);
  if (!iConfusedAllowed) return combinations;
  const bool slotBySlot = HasLevel(ZIMQRXVersionLevel_Rib_PropagSingleConfCandidate, config, kLevelLabel);
  // Without the level, a second search needs an empty set of combinations and reopens all confused
  // face slots. With it, only those without a candidate are reopened, even if combinations exist:
  // if slots 1 and 2 are confused and only slot 2 is empty, slot 1 keeps its list.
  if ((!combinations->HasCandidate() || slotBySlot) && UnlockConfusedSlots(*iNuplet, iDir, slotBySlot))
    return GetSupportCandidates(iDir, iMode, iNuplet, true);
  return combinations;
}

// This is not a plain query: it runs the search when needed and leaves the results in the nuplet.
bool ZIMTopRib::HasCandidate(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet) {
  ZIMTopRibNupletCand* combinations = GetSupportCandidates(iDir, iMode, iNuplet, false);
  ZIM_RETURN_IF_NULL(combinations, false);
  return combinations->HasCandidate();
}

bool ZIMTopRib::HasCandidatesInGap(int iDir, ZIMTopRibPropagation iMode, int iFirst, int iLast) {
  // At least one section must lie strictly between the two. With iDir 1, indices 3 and 5 give 2
  // and go on, while 3 and 4 give 1 and stop; with iDir -1, going from 5 to 3 also gives 2.
  if ((iLast - iFirst) * iDir < 2) return false;
  ZIMTopRibNupletCand* afterFirst = GetSupportCandidates(iDir, iMode, GetNuplet(iFirst), false);
  ZIMTopRibNupletCand* beforeLast = GetSupportCandidates(-iDir, iMode, GetNuplet(iLast), false);
  ZIM_RETURN_IF_NULL(afterFirst && beforeLast, false);

  // True only when the searches from both ends, run towards each other, found nothing. It must be
  // read before the loop below clears the slots of both.
  const bool hasNone = !afterFirst->HasCandidate() && !beforeLast->HasCandidate();
  for (int support = 1; support <= _MacroTool->GetNbSupports(); ++support) {
    afterFirst->ClearSupCand(support);
    beforeLast->ClearSupCand(support);
  }
  return hasNone;
}

bool ZIMTopRib::FindOtherCandidates(int iDir, ZIMTopRibPropagation iMode, int iIndex) {
  ZIMTopRibNuplet& nuplet = *GetNuplet(iIndex);
  double maxGap = 0;
  if (!nuplet.GetGapMax(iDir, maxGap)) return false;

  bool hasAdded = false;
  for (int support = 1; support <= nuplet.GetDimension(); ++support) {
    const ZIMSupContact contact = nuplet.GetSupContact(iDir, support);
    // Only contacts on a border and without the kContactOwnCell bit are tried again from the
    // vertices.
    if (!contact.IsOnBorder() || (contact.GetContactType() & kContactOwnCell)) continue;
    ZIM_RETURN_IF_NULL(contact.GetLinkCell(), false);
    if (AddCandidatesOfNearVertices(*this, iDir, iMode, nuplet, support, contact, maxGap)) hasAdded = true;
  }
  // The jump is a fallback, tried only when no vertex brought a new candidate and a next section
  // exists.
  if (hasAdded || !HasIndex(iIndex + iDir)) return hasAdded;

  // A next section that is shorter than the gap can be jumped over.
  ZIMTopRibNuplet& next = *GetNuplet(iIndex + iDir);
  // The next section must be degenerate within the gap and must not pass IsSolOk against the
  // current one.
  if (!next.IsDegenerate(maxGap) || next.IsSolOk(nuplet, true)) return false;
  ZIM_RETURN_IF_NULL(GetSupportCandidates(iDir, iMode, &next, false), false);
  // Candidates found beyond the next section are merged slot by slot, so slot numbers must mean
  // the same support in both sections.
  for (int support = 1; support <= nuplet.GetDimension(); ++support)
    if (nuplet.GetSupCand(iDir, support)->AddIfNew(next.GetSupCand(iDir, support)->GetSupportCandidatesList(), true) >
        0)
      hasAdded = true;
  return hasAdded;
}

bool ZIMTopRib::IsNextRolling(int iDir, ZIMTopRibNuplet* iNuplet, int iSupport, ZIMSupContact* iContact,
                              ZIMCell* iCandidate, bool iSameDomain, int& oOrientation) {
  return ZIMTopRibIsNextRolling(this, iDir, iNuplet, iSupport, iContact, iCandidate, iSameDomain, oOrientation);
}

bool ZIMTopRib::IsValidAsNext(int iSupport, ZIMTopRibSupport* iCurrent, ZIMSupContact* iContact, ZIMCell* iCandidate,
                              ZIMTopRibSupCand*, ZIMEdge* iEdge, bool& oConfused, bool iConfusedAllowed) {
  // Set before the null check, so the caller reads a defined value even on an early return.
  oConfused = false;
  ZIM_RETURN_IF_NULL(iCurrent && iContact && iContact->GetBaseCell() && iCandidate, false);
  const ZIMCell* base = iContact->GetBaseCell();

  // Going back to the old support, the base cell or the current support is refused, which keeps
  // the propagation from returning to a cell it is leaving.
  const bool isBeingLeft =
      iCandidate == iCurrent->GetOldSuppCell() || iCandidate == base || iCandidate == iCurrent->GetSuppCell();
  const bool runsAlongBorder =
      ZIMCast<ZIMFace>(base) && (iCurrent->GetSolType() & kSolConfused) && ZIMCast<ZIMEdge>(iContact->GetTrackCell());
  // The topological query in IsAlongTrack runs only for a face base with a confused track on an
  // edge. For a track on edge E, E itself is refused, while a face bordering E can pass once
  // iConfusedAllowed is set.
  const bool isValid = !isBeingLeft && !(runsAlongBorder &&
                                         IsAlongTrack(*this, iSupport, *iContact, iCandidate, iEdge, iConfusedAllowed));

  if (GetTopRibDebug(kCandidatesChannel)) {
    Trace("ZIMTopRib::IsValidAsNext : ", base->GetTag());
    Trace(isValid ? "ZIMTopRib::IsValidAsNext : resu OK" : "ZIMTopRib::IsValidAsNext : resu KO");
  }
  return isValid;
}

int ZIMTopRib::ComputeBumpers(int iSupport, ZIMCell* iCell, std::array<ZIMCell*, 2>& oBumpers,
                              std::array<int, 2>& oOrientations, std::array<int, 2>& oCovered) {
  oCovered = {};
  ZIM_RETURN_IF_NULL(_MacroTool, 0);
  return _MacroTool->ComputeBumpers(iSupport, iCell, 0, &oBumpers, &oOrientations);
}
