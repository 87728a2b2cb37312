/*
 * Holds a border as four parallel lists of edge, initial face, relimitation face and optional
 * sharpness, where one position describes one element. The adding methods fill the lists, then
 * SortBorderElements chains the elements by shared vertices and records the orientation that
 * closure, navigation and contact location depend on. Sharpness is evaluated on first need and
 * kept per element, then merged over the whole border or over a run of elements on one
 * relimitation face. Closure and global sharpness are kept once found, so filling and sorting come
 * before those questions. Positions count from 1, except in the sharpness vector, which counts
 * from 0.
 */
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/sharpness.h"

namespace {

/// What the travel sign of an element is made of, and why it may be missing.
enum class SignStatus { kValid, kNull, kBadSign };

// The sign is 1 or -1 only when the status is kValid. Both failures carry 0, so test the status
// before using the sign.
struct TravelSign {
  SignStatus status = SignStatus::kValid;
  int sign = 1;
};

bool BoundsEdge(ZIMVertex* iVertex, ZIMEdge* iEdge) { return iVertex && iEdge && iEdge->HasVertex(iVertex); }

/// The vertex at which the element is left, travelled with that sign.
ZIMVertex* ExitVertex(ZIMEdge* iEdge, int iSign) {
  return iSign == 1 ? iEdge->GetEndVertex() : iEdge->GetStartVertex();
}

/// Merges one record into the accumulated one: a kind that differs becomes unknown, a convexity that differs none. True
/// when both are so.
bool Accumulate(std::optional<ZIMTopSharpness>& ioAccumulated, const ZIMTopSharpness& iRecord) {
  // Unknown kind and no convexity both absorb: once reached, no later record can change them. That
  // is why callers may stop as soon as this returns true. Records of equal convexity but different
  // kinds give an unknown kind with the convexity kept, which is not yet final.
  if (!ioAccumulated) {
    ioAccumulated = iRecord;
  } else {
    if (ioAccumulated->kind != iRecord.kind) ioAccumulated->kind = kUnknownSharpness;
    if (ioAccumulated->convexity != iRecord.convexity) ioAccumulated->convexity = kNoConvexity;
  }
  return ioAccumulated->kind == kUnknownSharpness && ioAccumulated->convexity == kNoConvexity;
}

}  // namespace

// ---- Construction and set-up ---------------------------------------------------------------------------------------

ZIMRelimCandidateFaces::ZIMRelimCandidateFaces(ZIMSoftwareConfiguration* iConfig) : _Config(iConfig) {
  if (!iConfig) ZIMQRXnull();
}

ZIMRelimCandidateFaces::~ZIMRelimCandidateFaces() = default;

void ZIMRelimCandidateFaces::SetConfig(ZIMSoftwareConfiguration* iConfig) {
  // A null configuration leaves the previous one in place.
  ZIM_RETURN_IF_NULL(iConfig);
  _Config = iConfig;
}

// ---- Filling -------------------------------------------------------------------------------------------------------

void ZIMRelimCandidateFaces::AddBorderElement(ZIMEdge* iEdge, ZIMFace* iInitialFace, ZIMFace* iRelimFace,
                                              std::optional<ZIMTopSharpness> iSharpness) {
  // The edge and the initial face are required, while a null relimitation face is accepted and
  // recorded through _HasRelimFaces. The check comes before the first append, so a refused element
  // cannot leave the lists with different lengths.
  ZIM_RETURN_IF_NULL(iEdge && iInitialFace);
  const bool wasEmpty = _BorderEdges.IsEmpty();
  _BorderEdges.Append(iEdge);
  _InitialFaces.Append(iInitialFace);
  _RelimFaces.Append(iRelimFace);
  _Sharpnesses.push_back(iSharpness);
  // One missing face turns the flag off for good: adding face A, then null, then face B gives
  // true, false, false. Only an add to an empty border can turn it on.
  if (!iRelimFace)
    _HasRelimFaces = false;
  else if (wasEmpty)
    _HasRelimFaces = true;
}

void ZIMRelimCandidateFaces::AddBorderElementsLists(const ZIMListPtrZIMEdge& iEdges,
                                                    const ZIMListPtrZIMFace& iInitialFaces,
                                                    const ZIMListPtrZIMFace& iRelimFaces,
                                                    const std::vector<std::optional<ZIMTopSharpness>>* iSharpnesses) {
  // Must be read before the appends, as the flag below depends on whether the border was empty at
  // entry.
  const bool wasEmpty = _BorderEdges.IsEmpty();
  _BorderEdges.Append(iEdges);
  _InitialFaces.Append(iInitialFaces);
  _RelimFaces.Append(iRelimFaces);
  // One record is pushed per edge, whatever the length of the given vector. With three edges and
  // one record, the first element takes it and the other two stay empty, to be evaluated later.
  // The two face lists must be as long as the edge list, since nothing here pads them.
  for (int pos = 1; pos <= iEdges.Size(); ++pos) {
    const auto index = static_cast<std::size_t>(pos - 1);
    _Sharpnesses.push_back(iSharpnesses && index < iSharpnesses->size() ? (*iSharpnesses)[index] : std::nullopt);
  }
  if (iRelimFaces.Contains(static_cast<ZIMFace*>(nullptr)))
    _HasRelimFaces = false;
  else if (wasEmpty)
    _HasRelimFaces = true;
}

// The lists are appended while the single fields are overwritten, so the result matches the source
// only if this object was empty. The configuration is not taken over, and _HasRelimFaces is worked
// out again by the append.
void ZIMRelimCandidateFaces::DuplicateContents(const ZIMRelimCandidateFaces& iOther) {
  _Body = iOther._Body;
  _Shell = iOther._Shell;
  _Parting = iOther._Parting;
  AddBorderElementsLists(iOther._BorderEdges, iOther._InitialFaces, iOther._RelimFaces, &iOther._Sharpnesses);
  _Orientation = iOther._Orientation;
  _HasBeenUsed = iOther._HasBeenUsed;
  _Closure = iOther._Closure;
  _GlobalSharpness = iOther._GlobalSharpness;
  _JunctionVertices.Append(iOther._JunctionVertices);
  _InitFacesOfDraftFaces.Append(iOther._InitFacesOfDraftFaces);
  _HighDraftFaces.Append(iOther._HighDraftFaces);
  _LowDraftFaces.Append(iOther._LowDraftFaces);
}

bool ZIMRelimCandidateFaces::AddJunctionVertex(ZIMVertex* iVertex) {
  if (!iVertex) ThrowRibbonInternalError();
  if (_JunctionVertices.Contains(iVertex)) return false;
  // A junction must bound exactly two border edges, so the edges have to be added first. The free
  // end of an open chain counts one and a branching point three or more, and both are refused.
  const auto nbEnding = std::count_if(_BorderEdges.begin(), _BorderEdges.end(),
                                      [iVertex](ZIMEdge* iEdge) { return BoundsEdge(iVertex, iEdge); });
  if (nbEnding != 2) return false;
  _JunctionVertices.Append(iVertex);
  return true;
}

bool ZIMRelimCandidateFaces::AddJunctionVertexList(const ZIMListPtrZIMVertex& iVertices) {
  bool isAdded = false;
  // Vertices that are refused are passed over, but a null one throws and leaves those before it
  // added.
  for (ZIMVertex* vertex : iVertices)
    if (AddJunctionVertex(vertex)) isAdded = true;
  return isAdded;
}

bool ZIMRelimCandidateFaces::IsJunctionVertex(ZIMVertex* iVertex) const {
  if (!iVertex) ThrowRibbonInternalError();
  return _JunctionVertices.Contains(iVertex);
}

// ---- Order ---------------------------------------------------------------------------------------------------------

namespace {

/// The travel sign of a border element: its edge's sign (the parting's for a cutting edge, else its side on the
/// initial face), times the initial face's side in the shell, times the requested orientation.
TravelSign ComputeTravelSign(ZIMParting* iParting, ZIMDomain* iShell, ZIMEdge* iEdge, ZIMFace* iInitialFace,
                             int iOrientation) {
  if (!iEdge || !iShell) {
    ZIMQRXnull();
    return {SignStatus::kNull, 0};
  }
  short edgeSign = 0;
  short cuttingOrientation = 0;
  // For a cutting edge the orientation comes from the parting, and the side on the initial face is
  // not consulted.
  if (iParting && iParting->IsCuttingEdge(iEdge, nullptr, &cuttingOrientation))
    edgeSign = cuttingOrientation;
  else
    edgeSign = iEdge->GetSideOnFace(iInitialFace);
  const short faceSign = GetSideFaceVsShell(iShell, iInitialFace);
  // Each factor must be a real direction before multiplying, or the product would not be a usable
  // sign. For example, edge sign -1, face sign 1 and orientation -1 give 1, so the edge is left at
  // its end vertex.
  if (!IsADirection(edgeSign) || !IsADirection(faceSign)) return {SignStatus::kBadSign, 0};
  return {SignStatus::kValid, edgeSign * faceSign * iOrientation};
}

}  // namespace

bool ZIMRelimCandidateFaces::SortBorderElements(short iOrientation) {
  if (!IsADirection(iOrientation)) return false;
  // Asking again for the current orientation keeps the present order and does no work.
  if (iOrientation == _Orientation) return true;

  const int nbElements = GetNumberOfBorderEdges();
  // Slot 0 is unused, so that signs[k] belongs to the element at position k of the lists.
  std::vector<int> signs(static_cast<std::size_t>(nbElements) + 1, 0);
  // All signs are computed before anything moves, so an element without a valid sign makes the
  // sort fail with the order untouched.
  for (int element = 1; element <= nbElements; ++element) {
    const TravelSign sign =
        ComputeTravelSign(_Parting, _Shell, _BorderEdges[element], _InitialFaces[element], iOrientation);
    if (sign.status != SignStatus::kValid) return false;
    signs[static_cast<std::size_t>(element)] = sign.sign;
  }

  // Chains are built from the front; a finished chain is rotated behind the elements still to chain. Fewer than two
  // elements are a chain already.
  int toChain = nbElements;
  int last = 1;
  // Elements 1 to last form the chain being built, last + 1 to toChain are still free, and those
  // after toChain belong to finished chains. Each pass either lengthens the chain or shrinks the
  // free part, so the loop ends.
  while (last < toChain) {
    ZIMEdge* edge = _BorderEdges[last];
    ZIMVertex* exit = edge ? ExitVertex(edge, signs[static_cast<std::size_t>(last)]) : nullptr;
    ZIM_RETURN_IF_NULL(exit, false);
    int found = 0;
    // The first free element touching the exit vertex is taken, whichever of its own ends touches
    // it.
    for (int candidate = last + 1; candidate <= toChain && found == 0; ++candidate)
      if (BoundsEdge(exit, _BorderEdges[candidate])) found = candidate;
    if (found == 0) {
      // With five elements and a chain of two that finds no follower, 1 2 3 4 5 becomes 3 4 5 1 2
      // and toChain drops to 3. The next chain ends up directly before this one, so pieces of a
      // single path found back to front still join in the right order.
      MoveBorderElementsToEnd(1, last, toChain);
      // The signs must follow exactly the same rotation, with the old toChain, or later exit
      // vertices would be read for the wrong edges.
      std::rotate(signs.begin() + 1, signs.begin() + 1 + last, signs.begin() + 1 + toChain);
      toChain -= last;
      last = 1;
      continue;
    }
    if (found != last + 1) {
      SwapBorderElements(last + 1, found);
      std::swap(signs[static_cast<std::size_t>(last + 1)], signs[static_cast<std::size_t>(found)]);
    }
    ++last;
  }
  // Set only after full success, so a failed sort is not mistaken for a finished one by the early
  // return above.
  _Orientation = iOrientation;
  return true;
}

bool ZIMRelimCandidateFaces::IsClosed() const {
  // Closure has a meaning only for sorted elements. Neither this answer nor the one for an empty
  // border is stored, so the question can be asked again after filling and sorting.
  if (!IsADirection(_Orientation)) return false;
  if (_Closure != Closure::kUnknown) return _Closure == Closure::kClosed;
  if (_BorderEdges.IsEmpty()) return false;
  ZIMEdge* first = _BorderEdges.First();
  ZIMEdge* last = _BorderEdges.Last();
  ZIM_RETURN_IF_NULL(first && last, false);
  // The first and last elements are compared through either end of the first edge, because an edge
  // may run against the travel direction.
  const bool isClosed = BoundsEdge(first->GetStartVertex(), last) || BoundsEdge(first->GetEndVertex(), last);
  _Closure = isClosed ? Closure::kClosed : Closure::kOpen;
  return isClosed;
}

// Gives 1 when the edge runs from start to end along the sorted chain and -1 when it runs
// backwards, judged by which end touches a neighbour. For element 3, an end vertex that also
// bounds edge 2 gives -1. If neither end touches, the elements do not form a chain there and this
// throws.
int ZIMRelimCandidateFaces::GetBrdrEdgeOrient(int iIndex) const {
  if (!IsADirection(_Orientation)) ThrowBadTopology();
  const int nbElements = GetNumberOfBorderEdges();
  if (nbElements < 2) return 1;
  if (iIndex < 1 || iIndex > nbElements) {
    ZIMQRXnull();
    return 1;
  }
  ZIMEdge* edge = _BorderEdges[iIndex];
  ZIMEdge* neighbour = _BorderEdges[iIndex == 1 ? 2 : iIndex - 1];
  ZIM_RETURN_IF_NULL(edge && neighbour, 1);
  // The first element looks forward to the second one: it runs towards it.
  ZIMVertex* along = iIndex == 1 ? edge->GetEndVertex() : edge->GetStartVertex();
  ZIMVertex* against = iIndex == 1 ? edge->GetStartVertex() : edge->GetEndVertex();
  // Tested first, so when both ends touch the neighbour, as with two edges forming a loop, the
  // answer is 1.
  if (BoundsEdge(along, neighbour)) return 1;
  if (BoundsEdge(against, neighbour)) return -1;
  ThrowBadTopology();
}

void ZIMRelimCandidateFaces::SwapBorderElements(int iFirst, int iSecond) {
  const int nbElements = GetNumberOfBorderEdges();
  if (iFirst < 1 || iFirst > nbElements || iSecond < 1 || iSecond > nbElements || iFirst == iSecond) return;
  // All four lists must be exchanged together, or an edge would be paired with the faces and
  // sharpness of another element.
  std::swap(_BorderEdges[iFirst], _BorderEdges[iSecond]);
  std::swap(_InitialFaces[iFirst], _InitialFaces[iSecond]);
  std::swap(_RelimFaces[iFirst], _RelimFaces[iSecond]);
  std::swap(_Sharpnesses[static_cast<std::size_t>(iFirst - 1)], _Sharpnesses[static_cast<std::size_t>(iSecond - 1)]);
}

// Moves the block between the two positions, given in either order, behind the elements up to
// iLast. Elements after iLast stay where they are. For positions 1 and 2 with iLast 5, A B C D E F
// becomes C D E A B F. A block already reaching iLast, or a range outside the border, changes
// nothing.
void ZIMRelimCandidateFaces::MoveBorderElementsToEnd(int iFirst, int iSecond, int iLast) {
  const int nbElements = GetNumberOfBorderEdges();
  const int low = std::min(iFirst, iSecond);
  const int high = std::max(iFirst, iSecond);
  if (low < 1 || iLast > nbElements || high >= iLast) return;
  auto rotate = [&](auto& ioItems) {
    std::rotate(ioItems.begin() + (low - 1), ioItems.begin() + high, ioItems.begin() + iLast);
  };
  rotate(_BorderEdges);
  rotate(_InitialFaces);
  rotate(_RelimFaces);
  rotate(_Sharpnesses);
}

// ---- Sharpness -----------------------------------------------------------------------------------------------------

namespace {

/// The record of one element, computed on first need; null after a report.
const ZIMTopSharpness* ElementSharpness(ZIMSoftwareConfiguration* iConfig, ZIMShell* iShell, ZIMEdge* iEdge,
                                        ZIMFace* iInitialFace, ZIMFace* iRelimFace,
                                        std::optional<ZIMTopSharpness>& ioRecord) {
  // A record that is present wins, whether computed earlier or supplied by the caller. Const
  // queries reach this function too, so asking for a sharpness may fill the element's stored
  // record.
  if (ioRecord) return &*ioRecord;
  if (!iRelimFace) {
    ioRecord = ZIMTopSharpness{kUnknownSharpness, 2};
    return &*ioRecord;
  }
  ZIM_RETURN_IF_NULL(iEdge && iConfig, nullptr);
  ZIMTopSharpness record;
  short unused = 0;
  GetGlobalSharpness(iConfig, iEdge, iInitialFace, iRelimFace, record, &unused, iShell);
  // A smooth edge without convexity gets a second evaluation on the relimitation face alone. Other
  // results are kept as they are.
  if (record.kind == kSmooth && record.convexity == kNoConvexity)
    EvalGlobalConvexityOnFace(iConfig, iEdge, iRelimFace, record.convexity, iShell);
  // Stored only now, so the null exit above leaves the record empty and a later call tries again.
  // The returned pointer refers to the stored record and does not outlive changes to the vector
  // holding it.
  ioRecord = record;
  return &*ioRecord;
}

}  // namespace

ZIMTopSharpness ZIMRelimCandidateFaces::GetGlobalSharpness() const {
  if (_GlobalSharpness) return *_GlobalSharpness;
  std::optional<ZIMTopSharpness> global;
  for (int k = 1; k <= GetNumberOfBorderEdges(); ++k) {
    const ZIMTopSharpness* record = ElementSharpness(_Config, _Shell, _BorderEdges[k], _InitialFaces[k], _RelimFaces[k],
                                                     _Sharpnesses[static_cast<std::size_t>(k - 1)]);
    // A failed element gives an unknown result that is not stored as the global one, so the next
    // call evaluates again.
    if (!record) return ZIMTopSharpness{kUnknownSharpness, 0};
    // Elements after this point may keep empty records, since they could no longer change the
    // merged result.
    if (Accumulate(global, *record)) break;
  }
  if (!global) return ZIMTopSharpness{kUnknownSharpness, 0};
  _GlobalSharpness = global;
  return *global;
}

void ZIMRelimCandidateFaces::SetGlobalSharpness(const ZIMTopSharpness& iSharpness) {
  _GlobalSharpness = iSharpness;
  // The records of all elements are overwritten as well, so that local queries agree with the
  // imposed value.
  for (auto& record : _Sharpnesses) record = iSharpness;
}

// Merges the records of the neighbouring elements that share the relimitation face of iIndex,
// going round past either end of the list. With faces A A B A and index 1, the forward walk takes
// 1 and 2, the backward walk 1 and 4. When an element cannot be evaluated, ioSharpness is left
// unchanged.
void ZIMRelimCandidateFaces::GetLocalSharpness(int iIndex, ZIMTopSharpness& ioSharpness) const {
  if (!_HasRelimFaces) ThrowBadTopology();
  const int nbElements = GetNumberOfBorderEdges();
  std::optional<ZIMTopSharpness> accumulated;
  ZIMRawCollint visited;

  // Visits one element; false after a null report.
  auto visit = [&](int iElement, bool& oIsDone) {
    visited.AppendIfAbsent(iElement);
    const ZIMTopSharpness* record =
        ElementSharpness(_Config, _Shell, _BorderEdges[iElement], _InitialFaces[iElement], _RelimFaces[iElement],
                         _Sharpnesses[static_cast<std::size_t>(iElement - 1)]);
    if (!record) return false;
    oIsDone = Accumulate(accumulated, *record);
    return true;
  };
  auto walk = [&](int iStep) {
    int current = iIndex;
    for (int count = 0; count < nbElements; ++count) {
      bool isDone = false;
      if (!visit(current, isDone)) return false;
      if (isDone) return true;
      current += iStep;
      if (current > nbElements) current = 1;
      if (current < 1) current = nbElements;
      // Stops after a full turn or at the first element on another face, so equal faces beyond a
      // different one are reached only from the other side.
      if (current == iIndex || _RelimFaces[current] != _RelimFaces[iIndex]) return true;
    }
    return true;
  };
  auto isAnyNonZero = [&] {
    return accumulated && (accumulated->kind != kUnknownSharpness || accumulated->convexity != kNoConvexity);
  };

  if (iIndex >= 1 && iIndex <= nbElements) {
    if (!walk(1)) return;
    // The backward walk is skipped once kind and convexity are both lost. It visits iIndex a
    // second time, which is harmless because merging the same record again changes nothing.
    if (isAnyNonZero() && !walk(-1)) return;
  }
  ZIMTopSharpness result = accumulated.value_or(ZIMTopSharpness{kUnknownSharpness, 0});

  // At a single junction, a mixed run answers the element's own record.
  if (HasLevel(ZIMQRXVersionLevel_Relim_RCFSharpnessForUnkResults, _Config, "RCF::Sharpness") &&
      _JunctionVertices.Size() == 1 && (result.kind == kUnknownSharpness || result.convexity == kNoConvexity) &&
      visited.Size() >= 2) {
    ZIMVertex* junction = _JunctionVertices.First();
    const bool touches = std::any_of(visited.begin(), visited.end(),
                                     [&](int iElement) { return BoundsEdge(junction, _BorderEdges[iElement]); });
    if (touches) {
      // Two visited elements imply that iIndex passed the range test, so this access is within
      // bounds, and the first visit has already filled the record.
      const auto& own = _Sharpnesses[static_cast<std::size_t>(iIndex - 1)];
      ZIM_RETURN_IF_NULL(own);
      result = *own;
    }
  }
  ioSharpness = result;
}

// ---- Elements ------------------------------------------------------------------------------------------------------

void ZIMRelimCandidateFaces::GetBorderElementsLists(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace& oInitialFaces,
                                                    ZIMListPtrZIMFace& oRelimFaces) const {
  if (!_HasRelimFaces) ThrowBadTopology();
  oEdges = _BorderEdges;
  oInitialFaces = _InitialFaces;
  oRelimFaces = _RelimFaces;
}

void ZIMRelimCandidateFaces::GetListOfRelimFaces(ZIMListPtrZIMFace& oFaces) const {
  if (!_HasRelimFaces) ThrowBadTopology();
  oFaces = _RelimFaces;
}

int ZIMRelimCandidateFaces::GetNumberOfDifferentRelimFaces(ZIMListPtrZIMFace* oFaces) const {
  if (!_HasRelimFaces) ThrowBadTopology();
  // Works on a copy, because removing duplicates from the member would break its match with the
  // other lists.
  ZIMListPtrZIMFace distinct = _RelimFaces;
  distinct.RemoveDuplicates();
  if (oFaces) *oFaces = distinct;
  return distinct.Size();
}

void ZIMRelimCandidateFaces::GetRelimCandidateFace(int iIndex, ZIMFace*& oFace, ZIMTopSharpness& oSharpness) const {
  // Outputs are reset before the check that may throw, so the caller is not left with stale
  // values. An index out of range keeps these defaults without an error.
  oFace = nullptr;
  oSharpness = {0, 0};
  if (!_HasRelimFaces) ThrowBadTopology();
  if (iIndex < 1 || iIndex > GetNumberOfBorderEdges()) return;
  oFace = _RelimFaces[iIndex];
  GetLocalSharpness(iIndex, oSharpness);
}

void ZIMRelimCandidateFaces::GetRCFBorderEdge(int iIndex, ZIMEdge*& oEdge, ZIMTopSharpness* oSharpness) const {
  oEdge = nullptr;
  if (oSharpness) *oSharpness = {0, 0};
  if (!_HasRelimFaces) ThrowBadTopology();
  if (iIndex < 1 || iIndex > GetNumberOfBorderEdges()) return;
  oEdge = _BorderEdges[iIndex];
  // The run around the element is evaluated only if the caller wants the sharpness.
  if (oSharpness) GetLocalSharpness(iIndex, *oSharpness);
}

ZIMFace* ZIMRelimCandidateFaces::GetInitialFace(ZIMEdge* iEdge) const {
  const int pos = _BorderEdges.Locate(iEdge);
  return pos == 0 ? nullptr : _InitialFaces[pos];
}

ZIMEdge* ZIMRelimCandidateFaces::GetEdgeFromBothFaces(ZIMFace* iInitialFace, ZIMFace* iRelimFace, int* ioCount) const {
  if (!_HasRelimFaces) ThrowBadTopology();
  // Below this version level the answer is null and ioCount is not touched.
  if (!ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Relim_MultipleSolFilterForIsotopInit, _Config,
                             "ZIMRelimCandidateFaces::GetEdgeFromBothFaces"))
    return nullptr;
  ZIMEdge* result = nullptr;
  for (int k = 1; k <= GetNumberOfBorderEdges(); ++k) {
    if (_InitialFaces[k] != iInitialFace || _RelimFaces[k] != iRelimFace) continue;
    if (!result) result = _BorderEdges[k];
    // Without a counter the first match is enough. With one, the scan continues but still returns
    // the first edge. The counter is increased, not reset: starting at 0 with two matches it ends
    // at 2.
    if (!ioCount) break;
    ++*ioCount;
  }
  return result;
}

bool ZIMRelimCandidateFaces::ContainsInitialFaces(const ZIMListPtrZIMFace& iFaces) const {
  return std::any_of(iFaces.begin(), iFaces.end(), [this](ZIMFace* iFace) { return _InitialFaces.Contains(iFace); });
}

int ZIMRelimCandidateFaces::GetNbInitialFacesOnRelimFace(int iIndex, ZIMListPtrZIMFace* ioFaces) const {
  if (!_HasRelimFaces) ThrowBadTopology();
  ZIMListPtrZIMFace local;
  // Faces already in the caller's list are kept and counted in the result. Start with an empty
  // list to count only those of this run.
  ZIMListPtrZIMFace& faces = ioFaces ? *ioFaces : local;
  const int nbElements = GetNumberOfBorderEdges();
  if (iIndex < 1 || iIndex > nbElements) return faces.Size();
  // Walks the run on one relimitation face in both directions, with the same wrap and stop rules
  // as GetLocalSharpness. Both walks begin at iIndex, hence the append that skips faces already
  // present.
  for (int step : {1, -1}) {
    int current = iIndex;
    for (int count = 0; count < nbElements; ++count) {
      faces.AppendIfAbsent(_InitialFaces[current]);
      current += step;
      if (current > nbElements) current = 1;
      if (current < 1) current = nbElements;
      if (current == iIndex || _RelimFaces[current] != _RelimFaces[iIndex]) break;
    }
  }
  return faces.Size();
}

void ZIMRelimCandidateFaces::GetAdjBorderEdges(ZIMVertex* iVertex, ZIMListPtrZIMEdge& ioEdges) const {
  for (ZIMEdge* edge : _BorderEdges)
    if (BoundsEdge(iVertex, edge)) ioEdges.Append(edge);
}

// Collects the edges around the vertex that lie in the body but not on the border, with one
// bounded face for each at the same position. Old contents of both outputs are dropped, even if
// the vertex turns out to be null.
void ZIMRelimCandidateFaces::GetBnddEdges(ZIMVertex* iVertex, ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges,
                                          ZIMListPtrZIMFace& oFaces) const {
  oEdges.RemoveAll();
  oFaces.RemoveAll();
  ZIM_RETURN_IF_NULL(iVertex);
  ZIMListPtrZIMCell cells;
  TopologicalBasic::GetBnddCells(iVertex, _Body, cells);

  ZIMListPtrZIMEdge cutEdges;
  ZIMRawCollint cutTypes;
  // Without a parting or a face the cut list stays empty, so the parting test below excludes
  // nothing.
  if (_Parting && iFace) _Parting->GetCutEdgesOfInitialFace(iFace, cutEdges, cutTypes, true);

  for (ZIMCell* cell : cells) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    if (!edge || _BorderEdges.Contains(edge)) continue;
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(edge, _Body, faces);
    const auto nbInitial = std::count_if(faces.begin(), faces.end(),
                                         [this](ZIMFace* iBounded) { return _InitialFaces.Contains(iBounded); });
    // An edge between two initial faces lies inside the initial region and is left out. The empty
    // test also protects the Last() call below.
    if (nbInitial >= 2 || faces.IsEmpty()) continue;
    if (_Parting) {
      const int pos = cutEdges.Locate(edge);
      if (pos != 0 && pos <= cutTypes.Size() && cutTypes[pos] == kPartingOut) continue;
    }
    oEdges.Append(edge);
    oFaces.Append(faces.Last());
  }
}

bool ZIMRelimCandidateFaces::IsSpecialFace(ZIMFace* iFace) const {
  if (!_Parting || !iFace) return false;
  return _Parting->IsPartingFace(iFace) || _Parting->GetConfusedPartingFace(iFace) != nullptr;
}

ZIMFace* ZIMRelimCandidateFaces::GetRelimFaceForPartingFace(ZIMFace* iPartingFace) const {
  if (!iPartingFace || !_Parting || !_Parting->IsPartingFace(iPartingFace)) return nullptr;
  // A parting face that is itself a relimitation face answers directly. Otherwise the search looks
  // for the relimitation face whose outer parting face, seen from its own border edge, is the
  // requested one.
  if (_RelimFaces.Contains(iPartingFace)) return iPartingFace;
  ZIMFace* proposed = nullptr;
  for (int k = 1; k <= GetNumberOfBorderEdges(); ++k) {
    ZIMFace* relimFace = _RelimFaces[k];
    if (!relimFace || !_Parting->IsPartingFace(relimFace)) continue;
    if (_Parting->GetOutPartingFace(relimFace, _BorderEdges[k]) != iPartingFace) continue;
    // Several elements may propose the same face, but two different proposals are ambiguous and
    // give null.
    if (proposed && proposed != relimFace) return nullptr;
    proposed = relimFace;
  }
  return proposed;
}

// ---- Navigation ----------------------------------------------------------------------------------------------------

int ZIMRelimCandidateFaces::GetNextIndexAndFace(int iDirection, int iIndex, ZIMFace** oFace) const {
  if (!_HasRelimFaces || !IsADirection(iDirection)) ThrowBadTopology();
  const int nbElements = GetNumberOfBorderEdges();
  int next = iIndex + iDirection;
  // Only a closed border wraps: with four elements, 4 steps forward to 1 and 1 steps back to 4. An
  // unsorted border counts as not closed, so it does not wrap.
  if (next > nbElements && IsClosed()) next = 1;
  if (next < 1 && IsClosed()) next = nbElements;
  if (next >= 1 && next <= nbElements) {
    if (oFace) *oFace = _RelimFaces[next];
    return next;
  }
  // Leaving an open border is an error unless _NoThrowForOutIndexes is set. In that case it
  // answers index 0 and a null face.
  if (!_NoThrowForOutIndexes) ThrowBadTopology();
  if (oFace) *oFace = nullptr;
  return 0;
}

// Steps over the elements sharing the relimitation face of iIndex and returns the first one on
// another face. With faces A A B, going forward from 1 gives 3. A full turn without a change gives
// 0, while running off an open end follows the rule of GetNextIndexAndFace.
int ZIMRelimCandidateFaces::GetNextRelimCandidateIndex(int iDirection, int iIndex) const {
  if (!_HasRelimFaces || !IsADirection(iDirection)) ThrowBadTopology();
  const int nbElements = GetNumberOfBorderEdges();
  if (iIndex < 1 || iIndex > nbElements) return 0;
  int current = iIndex;
  for (int count = 0; count < nbElements; ++count) {
    ZIMFace* face = nullptr;
    current = GetNextIndexAndFace(iDirection, current, &face);
    if (current == 0 || current == iIndex) return 0;
    if (face != _RelimFaces[iIndex]) return current;
  }
  return 0;
}

// ---- Contacts of relimitation sections -----------------------------------------------------------------------------

int ZIMRelimCandidateFaces::LocateBorderCell(int iSide, ZIMCell* iCell) const {
  if (!IsADirection(iSide) || !iCell) return 0;
  // An edge is looked up directly, without regard to the side. Only a vertex needs the travel
  // direction.
  if (auto* edge = ZIMCast<ZIMEdge>(iCell)) return _BorderEdges.Locate(edge);
  if (!ZIMCast<ZIMVertex>(iCell)) return 0;
  for (int k = 1; k <= GetNumberOfBorderEdges(); ++k) {
    ZIMEdge* edge = _BorderEdges[k];
    ZIM_RETURN_IF_NULL(edge && _Shell, 0);
    // Side 1 follows the sorted direction and side -1 reverses it, which selects the opposite end
    // of the edge. With edge, face and orientation signs all 1, side -1 gives -1 and so the start
    // vertex.
    const TravelSign sign = ComputeTravelSign(_Parting, _Shell, edge, _InitialFaces[k], _Orientation * iSide);
    if (sign.status != SignStatus::kValid) continue;
    if (ExitVertex(edge, sign.sign) == iCell) return k;
  }
  return 0;
}

// Tries the contact's own cell first, then the elements on the relimiting support's face, and
// finally the vertices next to the contact. The answer is a position, 0 when nothing can be
// decided, or kSeveralElements when several elements fit and there is no cell to separate them.
int ZIMRelimCandidateFaces::LocateContact(int iSide, ZIMSupContact* iContact, ZIMRlmNuplet* iSection) const {
  if (!_HasRelimFaces) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(iContact && iSection, 0);
  auto* tool = ToRlmTool(iSection->GetTool());
  if (!tool) ThrowRibbonInternalError();
  const int rlmIndex = tool->GetRelimitingSupport();

  ZIMCell* contactCell = iContact->GetLinkCell();
  // Once the extrapolation on this side is done, its vertex replaces the contact's linked cell.
  // The type test must come first, as the cast below depends on it.
  if (iSection->GetRlmType() == ZIMRlmNuplet::kRlmOut && iSection->QueryEdgeExtrapolationDone(iSide, rlmIndex))
    contactCell = static_cast<ZIMRlmOutNuplet*>(iSection)->GetExtrapolationVertex(iSide);
  if (const int located = LocateBorderCell(iSide, contactCell); located != 0) return located;

  // Which elements lie on the relimiting support's face, the one its loop extension replaced first.
  ZIMTopRibSupport* support = iSection->GetSupp(rlmIndex);
  ZIMCell* supportCell = support->GetOldSuppCell();
  if (!supportCell) {
    supportCell = support->GetSuppCell();
    ZIM_RETURN_IF_NULL(supportCell, 0);
  }
  auto* face = ZIMCast<ZIMFace>(supportCell);
  int nbOnFace = 0;
  int onFace = 0;
  for (int k = 1; k <= GetNumberOfBorderEdges(); ++k) {
    // If the support cell is not a face, nothing matches and the answer is 0.
    if (!face || _RelimFaces[k] != face) continue;
    ++nbOnFace;
    onFace = k;
  }
  if (nbOnFace == 0) return 0;
  if (nbOnFace == 1) return onFace;
  if (!contactCell) return kSeveralElements;

  // Tell them apart by the two vertices around the contact cell.
  ZIMVertex* vertices[2] = {nullptr, nullptr};
  if (auto* edge = ZIMCast<ZIMEdge>(contactCell)) {
    vertices[0] = edge->GetStartVertex();
    vertices[1] = edge->GetEndVertex();
  } else if (auto* vertex = ZIMCast<ZIMVertex>(contactCell)) {
    ZIMListPtrZIMEdge edges;
    ZIMTopTools::GetBnddEdgesOnFace(vertex, face, edges);
    // Exactly two edges of the face must meet at the vertex, one on each side. Their far ends are
    // then the two vertices to compare.
    if (edges.Size() != 2) return 0;
    for (int pos = 1; pos <= 2; ++pos) {
      ZIM_RETURN_IF_NULL(edges[pos], 0);
      vertices[pos - 1] = GetOtherVertex(edges[pos], vertex);
      if (!vertices[pos - 1]) return 0;
    }
  } else {
    return 0;
  }
  const int first = LocateBorderCell(iSide, vertices[0]);
  const int second = LocateBorderCell(iSide, vertices[1]);
  // Exactly one vertex must lead to an element. Results 3 and 0 give 3, while 3 and 4, or 0 and 0,
  // do not settle the choice and give 0.
  if ((first != 0) == (second != 0)) return 0;
  return first != 0 ? first : second;
}
