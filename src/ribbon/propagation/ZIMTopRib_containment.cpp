// Whether a new section is already part of the ribbon, whether the ribbon ends on or crosses sharp edges, whether it
// crosses itself, and whether it is too short to have closed.

#include <algorithm>
#include <array>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/nuplet_supports.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/sharpness.h"

namespace {

/// The two faces of the shell along the edge; null when it does not bound exactly two.
std::array<ZIMFace*, 2> FacesAlong(const ZIMEdge* iEdge, const ZIMShell* iShell, const ZIMBody* iBody) {
  std::array<ZIMFace*, 2> faces{};
  if (ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces.data(), 2) != 2) return {};
  return faces;
}

bool IsSharpBetween(const ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iEdge,
                    const std::array<ZIMFace*, 2>& iFaces, const ZIMShell* iShell) {
  ZIMTopSharpness sharpness;
  return GetGlobalSharpness(iConfig, iEdge, iFaces[0], iFaces[1], sharpness, nullptr, iShell) == kSharp;
}

/// The faces of a support in two consecutive sections, which must both be faces.
bool GetFacesOfPair(ZIMTopRibNuplet& iFirst, ZIMTopRibNuplet& iSecond, int iSupport, ZIMFace*& oFirst,
                    ZIMFace*& oSecond) {
  oFirst = ZIMCast<ZIMFace>(iFirst.GetSupp(iSupport)->GetSuppCell());
  oSecond = ZIMCast<ZIMFace>(iSecond.GetSupp(iSupport)->GetSuppCell());
  ZIM_RETURN_IF_NULL(oFirst && oSecond, false);
  return true;
}

/// Whether two faces of a ribbon meet at that link other than smoothly.
bool IsNotSmooth(const ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iLink, const ZIMFace* iFirst,
                 const ZIMFace* iSecond) {
  ZIMTopSharpness sharpness;
  return GetGlobalSharpness(iConfig, iLink, iFirst, iSecond, sharpness) != kSmooth;
}

/// Whether the link edge of a contact on a border is sharp between the two faces of the shell along it, or, through
/// the end vertex, another edge that it stands on is. A sharpness over a whole edge may be a kind stored on it, which
/// no moment follows: an answer that read one does not last.
ZIMBorderVerdicts::Answer IsSharpLinkEdge(ZIMTopRibMacroTool& iMacroTool, const ZIMSoftwareConfiguration* iConfig,
                                          const ZIMSupContact& iContact, const ZIMEdge* iEdge, const ZIMShell* iShell,
                                          const ZIMBody* iBody) {
  ZIMBorderVerdicts::Answer answer;
  const std::array<ZIMFace*, 2> faces = FacesAlong(iEdge, iShell, iBody);
  if (!faces[0] || !faces[1]) return answer;
  ZIMTopSharpness sharpness;
  double angle = 0;
  if (iContact.EvalSharpnessOnLink(&iMacroTool, sharpness, angle)) {
    answer.verdict = sharpness.kind == kSharp;
  } else {
    answer.isLasting = false;
    answer.verdict = IsSharpBetween(iConfig, iEdge, faces, iShell);
  }
  if (answer.verdict) return answer;

  // The end may also stand on other edges, through its vertex.
  answer.tookOperator = true;
  ZIMListPtrZIMCell hosts;
  try {
    iMacroTool.GetTopologicalOperator()->GetAllCellSupports(iContact.GetEndVertex(), hosts);
  } catch (const ZIMError&) {
    // Not kept: an answer read again asks for the operator outside this guard.
    answer.isLasting = false;
    return answer;
  }
  for (ZIMCell* host : hosts) {
    const ZIMEdge* other = ZIMCast<ZIMEdge>(host);
    if (!other || other == iEdge) continue;
    const std::array<ZIMFace*, 2> otherFaces = FacesAlong(other, iShell, iBody);
    if (!otherFaces[0] || !otherFaces[1]) return answer;
    answer.isLasting = false;
    if (IsSharpBetween(iConfig, other, otherFaces, iShell)) {
      answer.verdict = true;
      return answer;
    }
  }
  return answer;
}

/// Whether, on some support, one of two sections runs along an edge and the other does not, or along another edge.
bool RunAlongDifferentEdges(const ZIMTopRibNuplet& iFirst, const ZIMTopRibNuplet& iSecond) {
  if (iFirst.GetDimension() != iSecond.GetDimension()) ThrowInternalError(kCodeImpossibleState);
  for (int support = 1; support <= iSecond.GetDimension(); ++support) {
    ZIMCell* firstEdge = nullptr;
    ZIMCell* secondEdge = nullptr;
    const bool isFirstConfused = iFirst.IsConfused(support, &firstEdge);
    const bool isSecondConfused = iSecond.IsConfused(support, &secondEdge);
    if (isFirstConfused != isSecondConfused || (isFirstConfused && firstEdge != secondEdge)) return true;
  }
  return false;
}

}  // namespace

// Containment of a new section

/// The search of a ribbon's sections for one that holds a new section: one that the new section continues at both
/// ends, crossing from support to support between two sections or included in one, section after section.
class ZIMTopRib::ContainmentSearch {
 public:
  ContainmentSearch(ZIMTopRib& ioRibbon, const ZIMSoftwareConfiguration* iConfig, ZIMTopRibNuplet& iNew,
                    bool iNoCrossing)
      : _UsesAlmostIdentical(
            HasLevel(ZIMQRXVersionLevel_Fillet_MultiSolutionsWithConfusedTraces, iConfig, "ZIMTopRib::Contains")),
        _IgnoresConnected(HasLevel(ZIMQRXVersionLevel_Fillet_ConfusionsOnFreeEdges, iConfig, "ZIMTopRib::Contains")),
        _UsesContains(HasLevel(ZIMQRXVersionLevel_Fillet_CorrectionsForClosedRibbon, iConfig,
                               "ZIMBlendRib::Run according to Fillet_NoPropagCoarseIfCycling")),
        _Ribbon(ioRibbon),
        _New(iNew),
        _NoCrossing(iNoCrossing) {}

  /// The first section from iFrom to iTo that holds the new section, or null; iIsInNewList also takes one that it
  /// meets at either end.
  ZIMTopRibNuplet* FindFrom(int iFrom, int iTo, bool iIsInNewList) {
    for (int index = iFrom; index <= iTo; ++index) {
      ZIMTopRibNuplet* nuplet = _Ribbon.GetNuplet(index);
      if (Holds(nuplet, iIsInNewList)) return nuplet;
    }
    return nullptr;
  }

  /// Whether the section holds the new section, the sections before it walked already.
  bool Holds(ZIMTopRibNuplet* iNuplet, bool iIsInNewList) {
    const bool bothIn = iNuplet->GetSolType() == kSolIn && _New.GetSolType() == kSolIn;
    const ZIMTopRibPropagation mode =
        _Ribbon.CheckSupportForInclusion() && bothIn ? ZIMTopRibPropagation::kCoarse : ZIMTopRibPropagation::kNormal;
    const bool isSameSolution = iNuplet->IsSolOk(_New, false, mode) || _New.IsSolOk(*iNuplet, false, mode);

    // The new section continues this one by their ends +1, unless it already follows it.
    bool meetsAtEnd = isSameSolution && Meets(kAtEnd, iNuplet, kAtEnd);
    const bool meetsForNext = meetsAtEnd;
    if (meetsAtEnd && _IgnoresConnected && CheckIfAlreadyConnected(iNuplet, kAtEnd, &_New, kAtStart))
      meetsAtEnd = false;

    // Between a section that it met and one that it does not, the new section may cross from support to support.
    if (!_NoCrossing && !meetsAtEnd && _PreviousMeets && _Previous && _New.CheckSupportCrossing(_Previous, iNuplet))
      _IsCrossing = true;

    if (!_NoCrossing && !_IsCrossing && !meetsAtEnd && isSameSolution && HaveSameSupports(iNuplet))
      meetsAtEnd = Includes(iNuplet, kAtEnd);

    bool isFound = false;
    if (meetsAtEnd || _IsCrossing) {
      isFound = Meets(kAtStart, iNuplet, kAtStart);
      if (isFound && !_IsCrossing && _IgnoresConnected && CheckIfAlreadyConnected(iNuplet, kAtStart, &_New, kAtEnd))
        isFound = false;
      _IsCrossing = isFound && _IsCrossing;
    }
    if (!_NoCrossing && !_IsCrossing && !isFound && meetsAtEnd && HaveSameSupports(iNuplet))
      isFound = Includes(iNuplet, kAtStart);
    if (iIsInNewList && !isFound) isFound = Meets(kAtEnd, iNuplet, kAtEnd) || Meets(kAtStart, iNuplet, kAtStart);

    _Previous = iNuplet;
    _PreviousMeets = meetsForNext;
    return isFound;
  }

  /// Whether the section found holds the new section by a crossing from support to support.
  bool IsCrossing() const { return _IsCrossing; }

 private:
  bool Meets(int iNewSide, ZIMTopRibNuplet* iOld, int iOldSide) {
    ZIMJointRecord record;
    return _Ribbon.CheckContinuity(&_New, iNewSide, iOld, iOldSide, record, nullptr, false, nullptr);
  }
  bool HaveSameSupports(const ZIMTopRibNuplet* iOld) const {
    return _UsesAlmostIdentical ? NupletSupportsAreAlmostIdentical(iOld, &_New)
                                : NupletSupportsAreIdentical(iOld, &_New);
  }
  bool Includes(ZIMTopRibNuplet* iOld, int iEnd) {
    return _UsesContains ? iOld->Contains(iEnd, &_New)
                         : iOld->IncludeEndNuplet(iEnd, &_New, kAtNoEnd, nullptr, nullptr, nullptr, nullptr, true,
                                                  ZIMTopRibNuplet::kEveryTrack);
  }

  /// The levels, read once in this order.
  const bool _UsesAlmostIdentical;
  const bool _IgnoresConnected;
  const bool _UsesContains;
  ZIMTopRib& _Ribbon;
  ZIMTopRibNuplet& _New;
  const bool _NoCrossing;
  ZIMTopRibNuplet* _Previous = nullptr;
  bool _PreviousMeets = false;
  bool _IsCrossing = false;
};

bool ZIMTopRib::Contains(ZIMTopRibNuplet* iNew, const ZIMListPtrZIMTopRibNuplet* iNewList, int iCheckConfusion,
                         int iFrom, int iTo, ZIMTopRibNuplet** oFound, bool iNoCrossing) {
  ZIM_RETURN_IF_NULL(iNew, false);
  ContainmentSearch search(*this, GetSoftwareConfiguration(), *iNew, iNoCrossing);
  const int from = std::max(iFrom, 1);
  const int to = iTo > GetSize() || from > iTo ? GetSize() : iTo;
  const bool isInNewList = iNewList && iNewList->Contains(iNew);

  ZIMTopRibNuplet* found = search.FindFrom(from, to, isInNewList);
  const bool isCrossing = search.IsCrossing();

  if (found && iCheckConfusion >= kCheckConfusion && !isCrossing && RunAlongDifferentEdges(*found, *iNew))
    found = nullptr;
  if (!found) return false;

  if (oFound) *oFound = found;
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kCandidatesChannel)) {
    try {
      ShowTrack(GetFactory(), nullptr, nullptr);
      iNew->ShowTrack();
      debug->CheckPoint("ZIMTopRib::Contains");
    } catch (const ZIMError&) {
      debug->CheckPoint("Debug Error ZIMTopRib::Contains");
    }
  }
  return true;
}

// Sharp borders and edges

// The three ways of an end onto a sharp border, kept inline in the end test, which every step of a growth asks.

[[gnu::always_inline]] inline bool ZIMTopRib::RefusesCandidates(ZIMCell* iCell) {
  ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell);
  return edge && !CanAcceptCandidate(edge);
}

[[gnu::always_inline]] inline bool ZIMTopRib::IsTrackAlongSharpEdge(const ZIMSoftwareConfiguration* iConfig,
                                                                    ZIMTopRibNuplet& iNuplet, int iSupport,
                                                                    const ZIMShell* iShell, ZIMBody* iBody) {
  ZIMCell* along = nullptr;
  if (!iNuplet.IsConfused(iSupport, &along) || !RefusesCandidates(along)) return false;
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(along);
  const std::array<ZIMFace*, 2> faces = FacesAlong(edge, iShell, iBody);
  return faces[0] && faces[1] && IsSharpBetween(iConfig, edge, faces, iShell);
}

[[gnu::always_inline]] inline bool ZIMTopRib::IsLinkEdgeSharp(ZIMTopRibMacroTool& iMacroTool,
                                                              const ZIMSoftwareConfiguration* iConfig,
                                                              const ZIMSupContact& iContact, ZIMEdge* iEdge,
                                                              const ZIMShell* iShell, ZIMBody* iBody) {
  if (CanAcceptCandidate(iEdge)) return false;
  const ZIMBorderVerdicts::Question question = ZIMBorderVerdicts::Question::About(
      ZIMBorderVerdicts::Test::kSharp, iConfig, iBody, iShell, iMacroTool.ReadCreationBody(), iContact);
  const auto test = [&] { return IsSharpLinkEdge(iMacroTool, iConfig, iContact, iEdge, iShell, iBody); };
  bool isKept = false;
  const ZIMBorderVerdicts::Answer answer = _BorderVerdicts.Ask(question, iEdge, test, &isKept);
  if (isKept && answer.tookOperator) iMacroTool.GetTopologicalOperator();
  return answer.verdict;
}

[[gnu::always_inline]] inline bool ZIMTopRib::IsSharpAroundLinkVertex(const ZIMSoftwareConfiguration* iConfig,
                                                                      const ZIMSupContact& iContact, ZIMCell* iLink,
                                                                      const ZIMShell* iShell, ZIMBody* iBody) {
  // On a face, some edge there must be sharp; on an edge support, two others.
  const ZIMFace* baseFace = ZIMCast<ZIMFace>(iContact.GetBaseCell());
  const ZIMEdge* baseEdge = ZIMCast<ZIMEdge>(iContact.GetBaseCell());
  if (!baseFace && !baseEdge) return false;
  ZIMListPtrZIMCell around;
  TopologicalBasic::GetBnddCells(iLink, iBody, around);
  around.RemoveDuplicates();
  int nbSharp = 0;
  for (ZIMCell* cell : around) {
    if (cell == baseEdge || !RefusesCandidates(cell)) continue;
    const ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
    const std::array<ZIMFace*, 2> faces = FacesAlong(edge, iShell, iBody);
    if (!faces[0] || !faces[1]) return false;
    if (IsSharpBetween(iConfig, edge, faces, iShell)) ++nbSharp;
  }
  return nbSharp >= (baseFace ? 1 : 2);
}

bool ZIMTopRib::IsOnSharpBrdr(int iDir, int iSupport) {
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBody* body = macroTool->GetSupportBody(iSupport);
  const ZIMShell* shell = ZIMCast<ZIMShell>(macroTool->GetSupportDomain(iSupport));

  // The section examined is the outermost one that is in, within the effective part.
  const int lastIn = GetLastIn(iDir, &iSupport, nullptr, &_StartOfRib, &_EndOfRib);
  int index = _StartOfRib;
  if (iDir == kForward) {
    if (lastIn == 0) return false;
    index = std::min(_EndOfRib, lastIn);
  } else if (iDir == kBackward) {
    index = std::max(_StartOfRib, lastIn);
  }
  ZIMTopRibNuplet* nuplet = GetNuplet(index);
  const ZIMSupContact contact = nuplet->GetSupContact(iDir, iSupport);
  // A track that runs along an edge ends on it as on a border.
  if (!contact.IsOnBorder()) return IsTrackAlongSharpEdge(config, *nuplet, iSupport, shell, body);

  ZIMCell* link = contact.GetLinkCell();
  ZIM_RETURN_IF_NULL(link, false);
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(link)) return IsLinkEdgeSharp(*macroTool, config, contact, edge, shell, body);
  if (!ZIMCast<ZIMVertex>(link)) return false;
  return IsSharpAroundLinkVertex(config, contact, link, shell, body);
}

bool ZIMTopRib::IsCrossingSharpEdge(int iSupport, const ZIMListPtrZIMGeometry* iIgnored) const {
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  for (int index = 1; index < GetSize(); ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    ZIMFace *face = nullptr, *next = nullptr;
    if (!GetFacesOfPair(*nuplet, *GetNuplet(index + 1), iSupport, face, next)) return false;
    ZIMCell* link = nuplet->GetContactLinkCell(kAtEnd, iSupport);
    if (!link || (iIgnored && iIgnored->Contains(link))) continue;
    const ZIMEdge* edge = ZIMCast<ZIMEdge>(link);
    ZIM_RETURN_IF_NULL(edge, false);
    if (IsNotSmooth(config, edge, face, next)) return true;
  }
  return false;
}

bool ZIMTopRib::IsCrossingSharpEdgeOnSupport(int iSupport, const ZIMListPtrZIMGeometry* iIgnored) const {
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  for (int index = 1; index < GetSize(); ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    ZIMFace *face = nullptr, *next = nullptr;
    if (!GetFacesOfPair(*nuplet, *GetNuplet(index + 1), iSupport, face, next)) return false;
    const ZIMSupContact contact = nuplet->GetSupContact(kAtEnd, iSupport);
    if (contact.GetContactType() != kContactOnBorder) continue;
    const ZIMEdge* edge = ZIMCast<ZIMEdge>(contact.GetLinkCell());
    if (!edge || (iIgnored && iIgnored->Contains(contact.GetLinkCell()))) continue;
    if (IsNotSmooth(config, edge, face, next)) return true;
  }
  return false;
}

bool ZIMTopRib::IsCrossingEdge(int iSupport, ZIMEdge* iEdge) const {
  if (!iEdge) return false;
  for (int index = 1; index < GetSize(); ++index) {
    const ZIMSupContact contact = GetNuplet(index)->GetSupContact(kAtEnd, iSupport);
    const ZIMCell* link = contact.GetLinkCell();
    if (contact.GetContactType() != kContactOnBorder || !link) continue;
    if (link == iEdge || link == iEdge->GetStartVertex() || link == iEdge->GetEndVertex()) return true;
  }
  return false;
}

// Crossings of the ribbon with itself

bool ZIMTopRib::IsAutoIntersecting(int iSupport, int iFrom, int iTo) {
  const int from = std::max(iFrom, 1);
  const int to = iTo < 1 ? GetSize() : iTo;

  ZIMIntersectRib intersection(this, kForward, from, to, iSupport, ZIMIntersectRib::kNoSelection);
  intersection.SetVsRib(this, kForward, from, to, iSupport, ZIMIntersectRib::kNoSelection);
  ZIMContactPairs pairs;
  ZIMRawCollint indices, otherIndices;
  intersection.Run(pairs, indices, otherIndices);
  const bool hasCrossings = !pairs.IsEmpty();
  for (ZIMContactPair* pair : pairs) delete pair;
  if (hasCrossings) return true;

  for (int index = from; index <= to; ++index)
    if (GetNuplet(index)->IsAutoIntersecting(iSupport)) return true;
  return false;
}

bool ZIMTopRib::RibbonIsSmallerThanGap() const {
  const ZIMTopRibNuplet* start = GetNuplet(_StartOfRib);
  const ZIMTopRibNuplet* end = GetNuplet(_EndOfRib);
  const auto pointAt = [](const ZIMTopRibNuplet& iNuplet, int iEnd, int iSupport, ZIMMathPoint& oPoint) {
    ZIMMathVector unused;
    return iNuplet.EvalOnNuplet(iEnd, iSupport, kAskPoint, oPoint, unused);
  };

  for (int support = 1; support <= start->GetDimension(); ++support) {
    ZIMMathPoint first, last;
    if (!pointAt(*start, kAtStart, support, first) || !pointAt(*end, kAtEnd, support, last)) return true;
    const double gap = first.DistanceTo(last);

    // The tracks are summed until they are longer than the gap, or the sections run out: the ribbon is long enough
    // only when the section that takes it past the gap also takes it past twice the gap. The first section starts
    // where the gap does.
    double length = 0;
    for (int index = _StartOfRib; index <= _EndOfRib && length <= gap; ++index) {
      const ZIMTopRibNuplet& nuplet = *GetNuplet(index);
      ZIMMathPoint from = first, to;
      if ((index != _StartOfRib && !pointAt(nuplet, kAtStart, support, from)) || !pointAt(nuplet, kAtEnd, support, to))
        return true;
      length += from.DistanceTo(to);
    }
    if (length > 2 * gap) return false;
  }
  return true;
}
