// The multi form of the loop extension: on a surface closed in u or in v, the surface box is split once in each closed
// direction along a free band, and each box gets its own complementary face, so that none wraps round the closure.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/initialisation/ZIMRelimInit.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr int kMaxNbBoxes = 4;
/// How far, in tolerances, a far cut stays from a surface limit and from the occupied range.
constexpr double kFarCutMargin = 100.0;
constexpr double kFullTurnDegrees = 360.0;
/// The band kept free beside the closure of a cone, in degrees.
constexpr double kConeBandDegrees = 10.0;

// The side slots of a box, in the order low u, high u, low v, high v.
constexpr int kSlotLowU = 0;
constexpr int kSlotHighU = 1;
constexpr int kSlotLowV = 2;
constexpr int kSlotHighV = 3;

/// Gives a value back what it held when the scope ends.
template <class T>
class Restored {
 public:
  Restored(T& ioValue, T iTemporary) : _Value(ioValue), _Saved(std::exchange(ioValue, std::move(iTemporary))) {}
  Restored(const Restored&) = delete;
  Restored& operator=(const Restored&) = delete;
  ~Restored() { _Value = std::move(_Saved); }

 private:
  T& _Value;
  T _Saved;
};

/// The supports that the region is described from; deleted with the list.
struct OwnedSupports {
  ZIMListPtrZIMTopRibSupport list;
  OwnedSupports() = default;
  OwnedSupports(const OwnedSupports&) = delete;
  OwnedSupports& operator=(const OwnedSupports&) = delete;
  ~OwnedSupports() {
    for (ZIMTopRibSupport* support : list) delete support;
  }
};

/// The disjoint parameter intervals, in increasing order, that the areas of the region occupy in one direction, the
/// surface's two limit points added. `isInside` tells whether the last interval offered fell inside them, touching
/// neither outer end.
struct OccupiedIntervals {
  ZIMRawColldouble starts;
  ZIMRawColldouble ends;
  bool isInside = false;
  /// From the first start to the last end, as the areas alone leave them.
  std::optional<std::pair<double, double>> range;

  /// An interval that overlaps one already listed is not listed; a limit point (iIsLimit) that touches an outer end
  /// of the occupied intervals does not count as inside.
  void Offer(double iLow, double iHigh, double iTolerance, bool iIsLimit) {
    if (starts.IsEmpty()) {
      starts.Append(iLow);
      ends.Append(iHigh);
      return;
    }
    isInside = true;
    const int count = starts.Size();
    for (int position = 2; position <= count; ++position) {
      if (iHigh < starts[position] - iTolerance && iLow > ends[position - 1] + iTolerance) {
        starts.InsertAt(position, iLow);
        ends.InsertAt(position, iHigh);
        isInside = false;
        return;
      }
    }
    if (iHigh < starts[1] - iTolerance) {
      starts.InsertAt(1, iLow);
      ends.InsertAt(1, iHigh);
      isInside = false;
    } else if (iLow > ends[count] + iTolerance) {
      starts.Append(iLow);
      ends.Append(iHigh);
      isInside = false;
    } else if (iIsLimit && (std::abs(iLow - starts[1]) <= iTolerance || std::abs(iLow - ends[count]) <= iTolerance)) {
      isInside = false;
    }
  }

  void NoteRange() {
    if (!starts.IsEmpty()) range = std::make_pair(starts.First(), ends.Last());
  }

  /// Where to cut: the ideal parameter when a gap between two intervals holds it, else the middle of the gap whose
  /// middle is nearest to it. None when the last interval offered fell inside, or there is no gap.
  std::optional<double> ChooseCut(double iIdeal, double iTolerance, double iWidth) const {
    if (starts.Size() < 2 || isInside) return std::nullopt;
    std::optional<double> cut;
    double nearest = iWidth;
    for (int gap = 1; gap < starts.Size(); ++gap) {
      if (ends[gap] + iTolerance < iIdeal && iIdeal < starts[gap + 1] - iTolerance) return iIdeal;
      const double middle = (starts[gap + 1] + ends[gap]) * 0.5;
      if (std::abs(middle - iIdeal) < nearest) {
        nearest = std::abs(middle - iIdeal);
        cut = middle;
      }
    }
    return cut;
  }
};

/// The parameter box of each connected area of the region; false, reported, for an area with a face that has none.
bool GetAreaBoxes(const ZIMRelimInit& iData, std::vector<ZIMSurLimits>& oBoxes) {
  for (int area = 1; area <= iData.GetNumberOfConnectedAreas(); ++area) {
    ZIMListPtrZIMFace faces;
    iData.GetFacesOfConnectedArea(area, faces);
    ZIM_RETURN_IF_NULL(!faces.IsEmpty(), false);
    ZIMSurLimits box;
    for (ZIMFace* face : faces) {
      const ZIMSurLimits* limits = face ? face->GetLimits() : nullptr;
      ZIM_RETURN_IF_NULL(limits, false);
      box.AddInside(*limits);
    }
    oBoxes.push_back(box);
  }
  return true;
}

/// Whether the region is one area with one free outer loop, all its loops closed and none in contact.
bool FitsInBoxes(const ZIMRelimInit& iData) {
  if (iData.GetNbInnerContactLoops() != 0 || iData.GetNbOuterContactLoops() != 0) return false;
  for (ZIMRelimInit::LoopKind kind : {ZIMRelimInit::LoopKind::kFreeInner, ZIMRelimInit::LoopKind::kFreeOuter}) {
    for (ZIMRelimCandidateFaces* loop : iData.GetLoops(kind)) {
      ZIM_RETURN_IF_NULL(loop, false);
      if (!loop->IsClosed()) return false;
    }
  }
  return iData.GetNbFreeOuterLoops() == 1 && iData.GetNumberOfConnectedAreas() == 1;
}

/// Gives box iBox (from 1) the sides it shares with the boxes before it, across a cut or across the closure of the
/// surface: iShare(target, source) makes the target side use the source side's edges.
template <class Sides, class Share>
void ShareSides(int iBox, int iNbBoxes, bool iIsClosedInU, std::array<Sides, kMaxNbBoxes>& ioSides, Share iShare) {
  const auto shareU = [&](int iTarget, int iSource) {
    iShare(ioSides[iTarget - 1][kSlotLowU], ioSides[iSource - 1][kSlotHighU]);
    iShare(ioSides[iTarget - 1][kSlotHighU], ioSides[iSource - 1][kSlotLowU]);
  };
  const auto shareV = [&](int iTarget, int iSource) {
    iShare(ioSides[iTarget - 1][kSlotLowV], ioSides[iSource - 1][kSlotHighV]);
    iShare(ioSides[iTarget - 1][kSlotHighV], ioSides[iSource - 1][kSlotLowV]);
  };
  if (iBox == 2) {
    iIsClosedInU ? shareU(2, 1) : shareV(2, 1);
  } else if (iBox == 3 && iNbBoxes == kMaxNbBoxes) {
    shareV(3, 1);
  } else if (iBox == 4 && iNbBoxes == kMaxNbBoxes) {
    shareU(4, 3);
    shareV(4, 2);
  }
}

/// The slot of the box side that a zone of the border reaches: the first of low u, high u, low v and high v that one
/// of its ends lies on; none for a zone strictly inside.
std::optional<int> GetSlotOfZone(const ZIMRelimCandidateFaces::InsideZone& iZone) {
  constexpr std::array<std::pair<int, int>, 4> kSides = {
      {{kLowU, kSlotLowU}, {kHighU, kSlotHighU}, {kLowV, kSlotLowV}, {kHighV, kSlotHighV}}};
  for (const auto& [code, slot] : kSides)
    if ((iZone.startCode & code) || (iZone.endCode & code)) return slot;
  return std::nullopt;
}

/// Puts the border edges of the zone into the side list, beside the first edge of the list that is no border edge
/// and has an end on the zone's first or last edge, so that the side goes round the region there. False when no edge
/// of the list meets the zone, or one lacks a vertex (reported).
bool InsertZone(ZIMListPtrZIMEdge& ioSide, const ZIMListPtrZIMEdge& iBorderEdges,
                const ZIMRelimCandidateFaces::InsideZone& iZone) {
  ZIM_RETURN_IF_NULL(iZone.first >= 1 && iZone.last >= iZone.first && iZone.last <= iBorderEdges.Size(), false);
  ZIMEdge* firstEdge = iBorderEdges[iZone.first];
  ZIMEdge* lastEdge = iBorderEdges[iZone.last];
  ZIM_RETURN_IF_NULL(firstEdge && lastEdge, false);
  ZIMListPtrZIMEdge forward;
  for (int element = iZone.first; element <= iZone.last; ++element) forward.Append(iBorderEdges[element]);
  ZIMListPtrZIMEdge backward = forward;
  backward.Reverse();

  for (int position = 1; position <= ioSide.Size(); ++position) {
    ZIMEdge* edge = ioSide[position];
    ZIMVertex* first = edge ? edge->GetVertex(kSideStart) : nullptr;
    ZIMVertex* second = edge ? edge->GetVertex(kSideEnd) : nullptr;
    ZIM_RETURN_IF_NULL(first && second, false);
    if (iBorderEdges.Contains(edge)) continue;
    if (second->IsOnBoundaryOf(firstEdge)) {
      ioSide.InsertAt(position, backward);
    } else if (second->IsOnBoundaryOf(lastEdge)) {
      ioSide.InsertAt(position, forward);
    } else if (first->IsOnBoundaryOf(firstEdge)) {
      ioSide.InsertAt(position + 1, forward);
    } else if (first->IsOnBoundaryOf(lastEdge)) {
      ioSide.InsertAt(position + 1, backward);
    } else {
      continue;
    }
    return true;
  }
  return false;
}

/// Whether one end of the edge lies on the first edge and the other on the second.
bool Bridges(ZIMVertex* iStart, ZIMVertex* iEnd, const ZIMEdge* iFirst, const ZIMEdge* iSecond) {
  if (!iFirst || !iSecond) return false;
  return (iStart->IsOnBoundaryOf(iFirst) && iEnd->IsOnBoundaryOf(iSecond)) ||
         (iEnd->IsOnBoundaryOf(iFirst) && iStart->IsOnBoundaryOf(iSecond));
}

/// Puts a border edge that lies on the closure into the side list, after the first edge of the list from which it
/// leads to the next edge of the list, or to the next frontier edge. A list with no such place does not get it.
void InsertFrontierEdge(ZIMListPtrZIMEdge& ioSide, ZIMEdge* iEdge, ZIMVertex* iStart, ZIMVertex* iEnd,
                        const ZIMEdge* iNextFrontierEdge) {
  for (int position = 1; position < ioSide.Size(); ++position) {
    if (Bridges(iStart, iEnd, ioSide[position], ioSide[position + 1]) ||
        Bridges(iStart, iEnd, ioSide[position], iNextFrontierEdge)) {
      ioSide.InsertAt(position + 1, iEdge);
      return;
    }
  }
}

/// Puts the loop's border edges on the closure of the surface, in u and in v, into the two side lists of their
/// direction. False, reported, for a frontier element without edge or vertices.
bool PlaceFrontierEdges(const ZIMRelimCandidateFaces& iLoop, ZIMLoopExtension::SideEdgeLists& ioWork) {
  ZIMListPtrZIMEdge border;
  iLoop.GetListOfBorderEdges(border);
  const auto place = [&](const ZIMRawCollint& iElements, ZIMListPtrZIMEdge& ioLow, ZIMListPtrZIMEdge& ioHigh) {
    for (int position = 1; position <= iElements.Size(); ++position) {
      const int element = iElements[position];
      ZIMEdge* edge = element >= 1 && element <= border.Size() ? border[element] : nullptr;
      ZIMVertex* start = edge ? edge->GetVertex(kSideStart) : nullptr;
      ZIMVertex* end = edge ? edge->GetVertex(kSideEnd) : nullptr;
      ZIM_RETURN_IF_NULL(start && end, false);
      const bool hasNext = position < iElements.Size();
      const int nextElement = hasNext ? iElements[position + 1] : 0;
      const ZIMEdge* next = nextElement >= 1 && nextElement <= border.Size() ? border[nextElement] : nullptr;
      InsertFrontierEdge(ioLow, edge, start, end, next);
      InsertFrontierEdge(ioHigh, edge, start, end, next);
    }
    return true;
  };
  ZIMRawCollint frontierU;
  ZIMRawCollint frontierV;
  iLoop.GetListOfEdgeOnFrontierU(frontierU);
  iLoop.GetListOfEdgeOnFrontierV(frontierV);
  return place(frontierU, ioWork[kSlotLowU], ioWork[kSlotHighU]) &&
         place(frontierV, ioWork[kSlotLowV], ioWork[kSlotHighV]);
}

/// Puts each inside zone of the loop into the side list of the box side it reaches. The loop must have one zone, or
/// two that join across its start. False when a zone reaches no side with edges, or finds no place there.
bool InsertInsideZones(ZIMRelimCandidateFaces& ioLoop, ZIMLoopExtension::SideEdgeLists& ioWork) {
  const int nbZones = ioLoop.GetNbInsideZones();
  if (nbZones != 1 && !(nbZones == 2 && ioLoop.AreFirstAndLastInsideZonesConnected())) return false;
  ZIMListPtrZIMEdge border;
  ioLoop.GetListOfBorderEdges(border);
  for (int zone = 1; zone <= nbZones; ++zone) {
    const ZIMRelimCandidateFaces::InsideZone data = ioLoop.GetInsideZoneData(zone);
    const std::optional<int> slot = GetSlotOfZone(data);
    ZIM_RETURN_IF_NULL(slot, false);
    ZIMListPtrZIMEdge& side = ioWork[static_cast<std::size_t>(*slot)];
    if (side.IsEmpty() || !InsertZone(side, border, data)) return false;
    ioLoop.SetInsideZoneIsUsed(zone);
  }
  return true;
}

}  // namespace

bool ZIMLoopExtension::CreateMultiCompl(ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop,
                                        ZIMListPtrZIMLoop* ioPreviousLoops, ZIMListPtrZIMLoop* ioCopiedLoops) {
  ZIMGeoFactory* factory = _Body ? _Body->GetFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory, false);
  const double tolerance = factory->GetResolution();
  if (!IsOuterOrInner(_LoopPosition)) ThrowInternalError(kCodeBadSide);

  bool isBuilt = false;
  if (_LoopPosition == ZIMLocation::kOuter) {
    const std::optional<bool> built =
        CreateComplFacesInBoxes(tolerance, iPreviousFace, iPreviousLoop, ioPreviousLoops, ioCopiedLoops);
    if (!built) return false;
    isBuilt = *built;
  }
  if (!isBuilt) {
    UndoComplFaces();
    return false;
  }
  CheckDegenerateEdge();
  return true;
}

std::optional<bool> ZIMLoopExtension::CreateComplFacesInBoxes(double iTolerance, ZIMFace* iPreviousFace,
                                                              ZIMLoop* iPreviousLoop,
                                                              ZIMListPtrZIMLoop* ioPreviousLoops,
                                                              ZIMListPtrZIMLoop* ioCopiedLoops) {
  // The region is the initial face alone, described as a relimitation would see it on the shell.
  OwnedSupports supports;
  GetAllFaceSupportsOnSurface(supports.list);
  ZIM_RETURN_IF_NULL(_Shell, std::nullopt);
  short orientation = 0;
  if (!_Shell->Owns(_InitialFace, &orientation)) ThrowInternalError(kCodeBadSide);
  ZIMRelimInit data(_Body, _Config, nullptr, false, false, false);
  data.SetCreationLoopExtension(true);
  data.InitializeRelimitationData(_Body, _Shell, nullptr, 1, &supports.list, nullptr, orientation == -1 ? 1 : -1,
                                  false);

  int nbBoxes = 1;
  std::array<ZIMSurLimits, kMaxNbBoxes> boxes;
  std::array<ZIMRawCollint, kMaxNbBoxes> areas;
  if (!ComputeBoundingBoxes(data, iTolerance, nbBoxes, boxes, areas) || !FitsInBoxes(data)) return false;
  // Whether the region reaches the closure of the surface inside the box that holds it.
  const bool checksFrontier = HasLevel(ZIMQRXVersionLevel_Rib_Relim_ClosedSurfaceLoopExtension, _Config,
                                       "ZIMLoopExtension::CreateMultiCompl") ||
                              (_IsCone && _HandlesCone);
  bool isOnClosure = false;
  for (int box = 1; box <= nbBoxes && !isOnClosure; ++box) {
    if (areas[box - 1].Size() != 1 || !data.FindElementsOnBoxLimits(boxes[box - 1], iTolerance)) continue;
    isOnClosure = !checksFrontier || data.CheckElementsAreOnClosureFrontier();
  }
  if (!isOnClosure)
    return CreateComplFacesWithoutElementsOnClosureFrontier(nbBoxes, boxes, areas, data, iPreviousFace, iPreviousLoop,
                                                            ioPreviousLoops, ioCopiedLoops);
  if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_ClosedSurfaceLoopExtension, _Config, "ZIMLoopExtension::CreateMultiCompl"))
    return CreateComplFacesWithElementsOnClosureFrontier(nbBoxes, boxes, areas, data, iPreviousFace, iPreviousLoop,
                                                         ioPreviousLoops, ioCopiedLoops);
  return false;
}

void ZIMLoopExtension::UndoComplFaces() {
  // Nothing of the attempt stays: its faces go, with the edges that only they bound, and the initial face keeps its
  // own edges as they were.
  for (int index = 1; index <= GetNbComplFaces(); ++index) {
    ZIMComplFace* complement = GetComplFace(index);
    if (!complement) ThrowInternalError(kCodeImpossibleState);
    _FacesAdjInitialFace.RemoveValue(complement->GetComplementaryFace());
  }
  _ComplFaces.clear();
  DestroyCreatedElements();
}

namespace {

/// Boxes 0 and 2 end at the cut in u, boxes 1 and 3 start there.
void SplitInU(std::array<ZIMSurLimits, 4>& ioBoxes, double iCut) {
  for (const int box : {0, 2})
    ioBoxes[box].SetExtremities(ioBoxes[box].GetLowU(), ioBoxes[box].GetLowV(), iCut, ioBoxes[box].GetHighV());
  for (const int box : {1, 3})
    ioBoxes[box].SetExtremities(iCut, ioBoxes[box].GetLowV(), ioBoxes[box].GetHighU(), ioBoxes[box].GetHighV());
}

/// Each of the first iNbBoxes boxes ends at the cut in v, and its copy iNbBoxes further on starts there.
void SplitInV(std::array<ZIMSurLimits, 4>& ioBoxes, int iNbBoxes, double iCut) {
  for (int box = 0; box < iNbBoxes; ++box) {
    ZIMSurLimits& below = ioBoxes[static_cast<std::size_t>(box)];
    ZIMSurLimits& above = ioBoxes[static_cast<std::size_t>(box + iNbBoxes)];
    below.SetExtremities(below.GetLowU(), below.GetLowV(), below.GetHighU(), iCut);
    above.SetExtremities(above.GetLowU(), iCut, above.GetHighU(), above.GetHighV());
  }
}

/// Each area belongs to the last box that holds it.
void AssignAreas(const std::array<ZIMSurLimits, 4>& iBoxes, int iNbBoxes, const std::vector<ZIMSurLimits>& iAreaBoxes,
                 double iTolerance, std::array<ZIMRawCollint, 4>& ioAreas) {
  for (ZIMRawCollint& areas : ioAreas) areas.RemoveAll();
  for (int area = 1; area <= static_cast<int>(iAreaBoxes.size()); ++area) {
    for (int box = iNbBoxes; box >= 1; --box) {
      if (!iBoxes[static_cast<std::size_t>(box - 1)].IsContaining(iAreaBoxes[static_cast<std::size_t>(area - 1)],
                                                                  iTolerance))
        continue;
      ioAreas[static_cast<std::size_t>(box - 1)].Append(area);
      break;
    }
  }
}

/// One box, the whole surface, holding every connected area.
void TakeWholeSurface(const ZIMSurLimits& iSurfaceLimits, int iNbAreas, int& oNbBoxes,
                      std::array<ZIMSurLimits, 4>& oBoxes, std::array<ZIMRawCollint, 4>& oAreas) {
  oNbBoxes = 1;
  oBoxes.fill(iSurfaceLimits);
  for (ZIMRawCollint& areas : oAreas) {
    areas.RemoveAll();
    for (int area = 1; area <= iNbAreas; ++area) areas.Append(area);
  }
}

/// The bands of parameters that the areas occupy in u and in v, their range noted from the level on, and whether the
/// surface's corners, its low and its high limits, fall inside them.
void OfferOccupiedBands(ZIMSoftwareConfiguration* iConfig, const std::vector<ZIMSurLimits>& iAreaBoxes,
                        const std::array<ZIMSurParam, 2>& iCorners, double iTolerance, OccupiedIntervals& ioInU,
                        OccupiedIntervals& ioInV) {
  for (const ZIMSurLimits& box : iAreaBoxes) {
    ioInU.Offer(box.GetLowU(), box.GetHighU(), iTolerance, false);
    ioInV.Offer(box.GetLowV(), box.GetHighV(), iTolerance, false);
  }
  const bool usesFarIdeal = HasLevel(ZIMQRXVersionLevel_Ribbon_ComplFaceEdgeLocationChange, iConfig,
                                     "ZIMLoopExtension::ComputeBoundingBoxes");
  if (usesFarIdeal) {
    ioInU.NoteRange();
    ioInV.NoteRange();
  }
  for (const ZIMSurParam& corner : iCorners) {
    ioInU.Offer(corner[0], corner[0], iTolerance, true);
    ioInV.Offer(corner[1], corner[1], iTolerance, true);
  }
}

}  // namespace

bool ZIMLoopExtension::ComputeBoundingBoxes(ZIMRelimInit& iData, double iTolerance, int& ioNbBoxes,
                                            std::array<ZIMSurLimits, 4>& ioBoxes,
                                            std::array<ZIMRawCollint, 4>& ioAreas) {
  TakeWholeSurface(_SurfaceLimits, iData.GetNumberOfConnectedAreas(), ioNbBoxes, ioBoxes, ioAreas);
  if (!_IsClosedInU && !_IsClosedInV) return true;

  std::vector<ZIMSurLimits> areaBoxes;
  if (!GetAreaBoxes(iData, areaBoxes)) return true;

  const ZIMSurParam low = _SurfaceLimits.GetLow();
  const ZIMSurParam high = _SurfaceLimits.GetHigh();
  OccupiedIntervals inU;
  OccupiedIntervals inV;
  OfferOccupiedBands(_Config, areaBoxes, {low, high}, iTolerance, inU, inV);

  // One cut in each closed direction, through a free band, as near as may be to the ideal place.
  const auto chooseCut = [&](const OccupiedIntervals& iIntervals, double iLow, double iHigh, bool iConeAllowed) {
    double ideal = (iLow + iHigh) * 0.5;
    if (iIntervals.range)
      ComputeFarIdealParam(iIntervals.isInside, iIntervals.range->first, iIntervals.range->second, iLow, iHigh,
                           iTolerance, iConeAllowed, ideal);
    return iIntervals.ChooseCut(ideal, iTolerance, iHigh - iLow);
  };
  bool isSplit = true;
  if (_IsClosedInU) {
    const std::optional<double> cut = chooseCut(inU, low[0], high[0], true);
    isSplit = cut && 2 * ioNbBoxes <= kMaxNbBoxes;
    if (isSplit) {
      SplitInU(ioBoxes, *cut);
      ioNbBoxes *= 2;
    }
  }
  if (_IsClosedInV && isSplit) {
    const std::optional<double> cut = chooseCut(inV, low[1], high[1], false);
    isSplit = cut && 2 * ioNbBoxes <= kMaxNbBoxes;
    if (isSplit) {
      SplitInV(ioBoxes, ioNbBoxes, *cut);
      ioNbBoxes *= 2;
    }
  }
  if (!isSplit) return false;

  if (ioNbBoxes > 1) AssignAreas(ioBoxes, ioNbBoxes, areaBoxes, iTolerance, ioAreas);
  return true;
}

void ZIMLoopExtension::ComputeFarIdealParam(bool iSkip, double iOccupiedLow, double iOccupiedHigh, double iLimitLow,
                                            double iLimitHigh, double iTolerance, bool iConeAllowed,
                                            double& ioIdeal) const {
  if (iSkip) return;
  const double half = (iLimitHigh - iLimitLow) * 0.5;
  const double middle = (iOccupiedLow + iOccupiedHigh) * 0.5;
  ZIMGeoFactory* factory = _Body ? _Body->GetFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory);

  // Half a period away from the middle of the occupied range: above it first, then below.
  struct Try {
    double parameter;
    double limit;
    double farEnd;
    double sign;
  };
  const std::array<Try, 2> tries = {
      {{middle + half, iLimitHigh, iOccupiedHigh, -1.0}, {middle - half, iLimitLow, iOccupiedLow, 1.0}}};
  bool isAbove = false;
  for (std::size_t attempt = 0; attempt < tries.size(); ++attempt) {
    const Try& tried = tries[attempt];
    double parameter = tried.parameter;
    if ((parameter - tried.limit) * tried.sign < 0) continue;
    if (std::abs(tried.limit - parameter) < iTolerance) parameter += tried.sign * kFarCutMargin * iTolerance;
    if ((tried.farEnd - parameter) * tried.sign > kFarCutMargin * iTolerance) {
      ioIdeal = parameter;
      isAbove = attempt == 0;
      break;
    }
  }

  // On a wide region of a cone the cut keeps to a narrow band beside the closure.
  if (!_IsCone || !_HandlesCone || !iConeAllowed) return;
  const double degreesPerUnit = kFullTurnDegrees / (iLimitHigh - iLimitLow);
  const double band = kConeBandDegrees / degreesPerUnit;
  const double angularTolerance = ZIMGetTolerance(factory).GetAngularResolution();
  ZIM_RETURN_IF_NULL(angularTolerance > 0);
  if ((iOccupiedHigh - iOccupiedLow) * degreesPerUnit <= band / angularTolerance) return;
  if (isAbove) {
    const double nearClosure = iLimitHigh - band;
    if (nearClosure > iOccupiedHigh && nearClosure < ioIdeal) ioIdeal = nearClosure;
  } else {
    const double nearClosure = iLimitLow + band;
    if (nearClosure < iOccupiedLow && nearClosure > ioIdeal) ioIdeal = nearClosure;
  }
}

bool ZIMLoopExtension::CreateComplFacesWithoutElementsOnClosureFrontier(
    int iNbBoxes, const std::array<ZIMSurLimits, 4>& iBoxes, const std::array<ZIMRawCollint, 4>& iAreas,
    ZIMRelimInit& iData, ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop, ZIMListPtrZIMLoop* ioPreviousLoops,
    ZIMListPtrZIMLoop* ioCopiedLoops) {
  std::array<SideEdges, kMaxNbBoxes> sides{};
  const auto share = [](ZIMEdge*& ioTarget, ZIMEdge* iSource) { ioTarget = iSource; };
  for (int box = 1; box <= iNbBoxes; ++box) {
    ShareSides(box, iNbBoxes, _IsClosedInU, sides, share);
    // The face of a box is bounded by its box, whatever limits the extension was given.
    const Restored<ZIMSurLimits> limits(_SurfaceLimits, iBoxes[static_cast<std::size_t>(box - 1)]);
    const Restored<std::optional<ZIMSurLimits>> given(_GivenLimits, std::nullopt);
    const ZIMRawCollint& areas = iAreas[static_cast<std::size_t>(box - 1)];
    SideEdges& boxSides = sides[static_cast<std::size_t>(box - 1)];

    if (areas.IsEmpty()) {
      CreateSingleCompl(nullptr, nullptr, iPreviousFace, iPreviousLoop, ioPreviousLoops, ioCopiedLoops, boxSides);
      continue;
    }
    if (areas.Size() != 1 || iNbBoxes <= 1 || (!_IsClosedInU && !_IsClosedInV)) return false;
    ZIMListPtrZIMFace faces;
    iData.GetFacesOfConnectedArea(areas[1], faces);
    if (faces.Size() != 1 || !faces[1]) return false;
    ZIMLoop* loop = faces[1]->GetLoop(1);
    ZIM_RETURN_IF_NULL(loop, false);
    CreateSingleCompl(faces[1], loop, iPreviousFace, iPreviousLoop, ioPreviousLoops, ioCopiedLoops, boxSides);
  }
  return true;
}

bool ZIMLoopExtension::CreateComplFacesWithElementsOnClosureFrontier(
    int iNbBoxes, const std::array<ZIMSurLimits, 4>& iBoxes, const std::array<ZIMRawCollint, 4>& iAreas,
    ZIMRelimInit& iData, ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop, ZIMListPtrZIMLoop* ioPreviousLoops,
    ZIMListPtrZIMLoop* ioCopiedLoops) {
  std::array<SideEdgeLists, kMaxNbBoxes> sides;
  const auto share = [](ZIMListPtrZIMEdge& ioTarget, const ZIMListPtrZIMEdge& iSource) { ioTarget.Append(iSource); };
  bool isBuilt = true;
  for (int box = 1; box <= iNbBoxes && isBuilt; ++box) {
    ShareSides(box, iNbBoxes, _IsClosedInU, sides, share);
    const ZIMSurLimits& limits = iBoxes[static_cast<std::size_t>(box - 1)];
    const Restored<ZIMSurLimits> boxLimits(_SurfaceLimits, limits);
    const Restored<std::optional<ZIMSurLimits>> given(_GivenLimits, std::nullopt);
    SideEdgeLists& boxSides = sides[static_cast<std::size_t>(box - 1)];

    // The boxes that reach a closure first get the edges that fill the stretches of it that the region leaves free.
    const bool reachesClosure = box == 1 || (box == 3 && _IsClosedInU && iNbBoxes == kMaxNbBoxes) ||
                                (box == 2 && _IsClosedInV && iNbBoxes == kMaxNbBoxes);
    if (reachesClosure) {
      int sideU = 0;
      int sideV = 0;
      ZIMListPtrZIMEdge edgesU;
      ZIMListPtrZIMEdge edgesV;
      isBuilt = iData.CreateEdgesOnBoxLimits(limits, sideU, edgesU, sideV, edgesV);
      const auto file = [&](const ZIMListPtrZIMEdge& iEdges, int iSide, int iLowCode, int iLowSlot, int iHighSlot) {
        if (iEdges.IsEmpty()) return;
        ZIM_RETURN_IF_NULL(iSide == iLowCode || iSide == 2 * iLowCode);
        boxSides[static_cast<std::size_t>(iSide == iLowCode ? iLowSlot : iHighSlot)].Append(iEdges);
      };
      if (_IsClosedInU) file(edgesU, sideU, kLowU, kSlotLowU, kSlotHighU);
      if (_IsClosedInV) file(edgesV, sideV, kLowV, kSlotLowV, kSlotHighV);
    }
    if (!isBuilt) break;

    const ZIMRawCollint& areas = iAreas[static_cast<std::size_t>(box - 1)];
    ZIMFace* face = nullptr;
    ZIMLoop* loop = nullptr;
    if (areas.Size() == 1) {
      ZIMListPtrZIMFace faces;
      iData.GetFacesOfConnectedArea(areas[1], faces);
      if (faces.IsEmpty() || !faces[1]) return false;
      face = faces[1];
      loop = face->GetLoop(1);
      ZIM_RETURN_IF_NULL(loop, false);
    }
    isBuilt = CreateSingleComplWithMultiEdgeOnFrontier(limits, iData, face, loop, iPreviousFace, iPreviousLoop,
                                                       ioPreviousLoops, ioCopiedLoops, boxSides);
  }
  return isBuilt;
}

bool ZIMLoopExtension::CreateSingleComplWithMultiEdgeOnFrontier(const ZIMSurLimits& iLimits, ZIMRelimInit& iData,
                                                                ZIMFace* iFace, ZIMLoop* iLoop, ZIMFace* iPreviousFace,
                                                                ZIMLoop* iPreviousLoop,
                                                                ZIMListPtrZIMLoop* ioPreviousLoops,
                                                                ZIMListPtrZIMLoop* ioCopiedLoops,
                                                                SideEdgeLists& ioSides) {
  ZIM_RETURN_IF_NULL(!iFace == !iLoop, false);
  ZIM_RETURN_IF_NULL(_Body, false);
  ZIMFace* face = _Body->CreateFace();
  ZIM_RETURN_IF_NULL(face, false);
  // Until it is complete the face is the attempt's, which removes it on failure.
  const int position = AddCreatedElement(face);
  face->SetSurface(_Surface, _SurfaceOrientation);

  bool isBuilt = true;
  for (ZIMRelimCandidateFaces* region : iData.GetLoops(ZIMRelimInit::LoopKind::kFreeOuter)) {
    ZIM_RETURN_IF_NULL(region, false);
    // The sides start with the edges that the closed directions share; the region's border goes round on them.
    SideEdgeLists work;
    if (_IsClosedInU) {
      work[kSlotLowU] = ioSides[kSlotLowU];
      work[kSlotHighU] = ioSides[kSlotHighU];
    }
    if (_IsClosedInV) {
      work[kSlotLowV] = ioSides[kSlotLowV];
      work[kSlotHighV] = ioSides[kSlotHighV];
    }
    if (!(iFace ? InsertInsideZones(*region, work) : PlaceFrontierEdges(*region, work))) return false;

    ZIMLoop* border = _Body->CreateLoop(ZIMLocation::kOuter);
    face->AddLoop(border, ZIMLocation::kNoLocation);
    isBuilt = region->CreateBorderOnBoxLimits(iLimits, work[kSlotLowV], work[kSlotHighU], work[kSlotHighV],
                                              work[kSlotLowU], border, face);
    // The boxes built later take these sides as they are now.
    for (std::size_t slot = 0; slot < ioSides.size(); ++slot)
      if (ioSides[slot].IsEmpty()) ioSides[slot] = work[slot];
    if (!isBuilt) return false;
  }

  RemoveCreatedElements(position);
  auto complement = std::make_unique<ZIMComplFace>(_Body, _InitialFace, _InitialLoop, _Config, face, face->GetLoop(1),
                                                   iFace != nullptr);
  complement->SetLoopExtension(this);
  ZIMComplFace* kept = complement.get();
  _ComplFaces.push_back(std::move(complement));
  if (iPreviousFace) CreatePrevLoops(kept, iPreviousFace, iPreviousLoop, true, ioPreviousLoops, ioCopiedLoops);
  _FacesAdjInitialFace.Append(face);
  return true;
}
