/*
 * Keeps nested boxes of the parameters of each input of a connect, and answers whether a point of
 * the unknowns lies in the region they form. The constructor fills the boxes, growing inputs where
 * that is allowed; the queries then pick each input's parameters out of the point and test them
 * against its boxes. Of the boxes, PushReach changes only the reach, so a caller that copied the
 * reaches must read them again once it returns true. AddCovered gathers points without touching an
 * input, and Cover later grows the inputs to hold them.
 */
#include "geoops/connect/ZIMConnectDomain.h"

#include <algorithm>
#include <optional>

#include "geoops/connect/ZIMConnectInput.h"
#include "geoops/connect/connect_tolerances.h"

namespace {

constexpr double kModelSize = ZIMGetDefaultTolerance().GetModelSize();
/// A branch that runs along a side is inside by this much.
constexpr double kSideTolerance = kConnectResolution / 2;
/// A spline grows by this part of its wanted size at a time.
constexpr double kPushRatio = 0.25;

ZIMSurLimits Common(const ZIMSurLimits& iA, const ZIMSurLimits& iB) {
  ZIMSurLimits common;
  common.SetToIntersection(iA, iB);
  return common;
}

/// The parameters that a connect may reach at most, made once.
const ZIMSurLimits kModelLimits(-kModelSize, -kModelSize, kModelSize, kModelSize);

ZIMSurLimits InModel(const ZIMSurLimits& iLimits) { return Common(iLimits, kModelLimits); }

/// The distance inside a box, leaving out the sides that it shares with the reach.
double GetDepth(const ZIMSurParam& iParam, const ZIMSurLimits& iBox, const ZIMSurLimits& iReach) {
  // Negative outside the box, and infinite when the box shares all its sides with the reach. For a
  // box from 1 to 7 in a reach from 0 to 10, in both parameters, (3, 3) gives min(2, 4) = 2 and
  // (8, 3) gives -1.
  double depth = ZIMMathInfinite;
  for (int k = 0; k < 2; ++k) {
    if (iBox.GetLow()[k] > iReach.GetLow()[k]) depth = std::min(depth, iParam[k] - iBox.GetLow()[k]);
    if (iBox.GetHigh()[k] < iReach.GetHigh()[k]) depth = std::min(depth, iBox.GetHigh()[k] - iParam[k]);
  }
  return depth;
}

}  // namespace

// iLimits must have an entry for each input, in the same order, as it is indexed without a check.
ZIMConnectDomain::ZIMConnectDomain(const std::vector<ZIMConnectInput>& iInputs,
                                   std::span<const ZIMConnectLimits> iLimits)
    : _Inputs(iInputs) {
  _Boxes.resize(iInputs.size());
  for (std::size_t index = 0; index < iInputs.size(); ++index) {
    const ZIMConnectInput& input = iInputs[index];
    const ZIMConnectLimits& given = iLimits[index];
    Boxes& boxes = _Boxes[index];
    const ZIMSurLimits wanted = InModel(given.wanted.IsEmpty() ? input.GetLimits() : given.wanted);
    boxes.isExtendable = given.isExtendable;
    if (given.isExtendable) {
      // The maximal limits are read again only once the input has grown.
      ZIMSurLimits maxLimits = input.GetMaxLimits();
      if (!wanted.IsEmpty() && !maxLimits.IsContaining(wanted)) {
        input.Extend(wanted);
        maxLimits = input.GetMaxLimits();
      }
      boxes.reach = InModel(maxLimits);
    } else {
      // Here the reach and the wanted box come out equal: 0 to 10 wanted on an input that runs
      // from 2 to 8 gives 2 to 8 for both. GetDepth then counts no side of the wanted box, and the
      // reach test alone bounds this input.
      boxes.reach = Common(wanted, input.GetLimits());
    }
    // An extension may fall short of what was asked, so the wanted box is cut to the reach, and
    // the cell to the wanted box.
    boxes.wanted = Common(wanted, boxes.reach);
    boxes.cell = Common(given.cell, boxes.wanted);
    if (boxes.cell.IsEmpty()) continue;
    // Each side lies halfway between those of the cell and the wanted box: a cell from 2 to 4 in 0
    // to 10 gives 1 to 7. Without a cell this box stays empty, which GetSides and GetMargin skip.
    boxes.nearCell = {ZIMSurParam(0.5, 0.5, boxes.cell.GetLow(), boxes.wanted.GetLow()),
                      ZIMSurParam(0.5, 0.5, boxes.cell.GetHigh(), boxes.wanted.GetHigh())};
  }
}

bool ZIMConnectDomain::IsEmpty() const {
  return std::ranges::any_of(_Boxes, [](const Boxes& iBoxes) { return iBoxes.wanted.IsEmpty(); });
}

ZIMInlineVector<double, 6> ZIMConnectDomain::GetSides(int iInput, int iCoordinate) const {
  const Boxes& boxes = _Boxes[iInput];
  ZIMInlineVector<double, 6> sides;
  // A side that two boxes share is listed twice.
  for (const ZIMSurLimits& box : {boxes.reach, boxes.wanted, boxes.nearCell}) {
    if (box.IsEmpty()) continue;
    sides.push_back(box.GetLow()[iCoordinate]);
    sides.push_back(box.GetHigh()[iCoordinate]);
  }
  return sides;
}

double ZIMConnectDomain::GetMargin(const ZIMMarchVector& iPoint) const {
  // The least depth is an intersection, as a point must be within the wanted box of every input;
  // the greatest is a union, as being near one cell is enough. The infinite starting values are
  // neutral for each.
  double inAll = ZIMMathInfinite, nearOne = -ZIMMathInfinite;
  for (std::size_t index = 0; index < _Boxes.size(); ++index) {
    const Boxes& boxes = _Boxes[index];
    const ZIMSurParam param = _Inputs[index].GetParam(iPoint);
    inAll = std::min(inAll, GetDepth(param, boxes.wanted, boxes.reach));
    if (!boxes.nearCell.IsEmpty()) nearOne = std::max(nearOne, GetDepth(param, boxes.nearCell, boxes.reach));
  }
  return std::max(inAll, nearOne);
}

bool ZIMConnectDomain::IsContaining(const ZIMMarchVector& iPoint) const {
  for (std::size_t index = 0; index < _Boxes.size(); ++index) {
    // The margin ignores sides shared with the reach, so they have to be tested here.
    if (!_Boxes[index].reach.IsContaining(_Inputs[index].GetParam(iPoint), kSideTolerance)) return false;
  }
  return GetMargin(iPoint) >= -kSideTolerance;
}

bool ZIMConnectDomain::IsWanted(const ZIMMarchVector& iPoint) const {
  for (std::size_t index = 0; index < _Boxes.size(); ++index) {
    if (!_Boxes[index].wanted.IsContaining(_Inputs[index].GetParam(iPoint), kSideTolerance)) return false;
  }
  return true;
}

int ZIMConnectDomain::CountCells(const ZIMMarchVector& iPoint) const {
  int count = 0;
  for (std::size_t index = 0; index < _Boxes.size(); ++index) {
    count += _Boxes[index].cell.IsContaining(_Inputs[index].GetParam(iPoint), kSideTolerance);
  }
  return count;
}

std::optional<ZIMMarchVector> ZIMConnectDomain::CrossSeams(const ZIMMarchVector& iPoint) const {
  ZIMMarchVector crossed = iPoint;
  for (std::size_t index = 0; index < _Boxes.size(); ++index) {
    const ZIMConnectInput& input = _Inputs[index];
    const ZIMMathPoint place = input.Eval(input.GetParam(iPoint)).point;
    for (int coordinate = 0; coordinate < input.GetNbParams(); ++coordinate) {
      const int k = input.GetFirstUnknown() + coordinate;
      const double low = _Boxes[index].reach.GetLow()[coordinate], high = _Boxes[index].reach.GetHigh()[coordinate];
      if (std::min(iPoint[k] - low, high - iPoint[k]) > kSideTolerance) continue;
      // Mirrors the parameter in the middle of the reach: with 0 to 6, a value of 6 becomes 0. A
      // change kept for u stays in place while v is tried, so a point at a corner can cross both
      // seams.
      crossed[k] = low + high - iPoint[k];
      // Only where the input closes on itself do both sides give the same place; otherwise the
      // parameter is put back.
      if (input.Eval(input.GetParam(crossed)).point.DistanceTo(place) > kConnectResolution) crossed[k] = iPoint[k];
    }
  }
  return crossed == iPoint ? std::nullopt : std::optional(crossed);
}

bool ZIMConnectDomain::PushReach(const ZIMMarchVector& iPoint, int iUnknown, bool iHigh) {
  for (std::size_t index = 0; index < _Boxes.size(); ++index) {
    const ZIMConnectInput& input = _Inputs[index];
    Boxes& boxes = _Boxes[index];
    const int coordinate = iUnknown - input.GetFirstUnknown();
    if (coordinate < 0 || coordinate >= input.GetNbParams()) continue;
    // The point's own cell is taken off the count. Once the reach passes the wanted box, that side
    // starts to count in the margin, and only the cell of another input keeps the branch inside
    // the region.
    const int otherCells = CountCells(iPoint) - boxes.cell.IsContaining(input.GetParam(iPoint), kSideTolerance);
    if (otherCells == 0 || !boxes.isExtendable || !input.CanGrowIn(coordinate)) return false;

    const ZIMMathVector2D size = boxes.wanted.GetHigh() - boxes.wanted.GetLow();
    ZIMMathVector2D push;
    // The step is measured on the wanted box, which does not grow, so repeated pushes keep the
    // same size: 0 to 10 wanted moves a high side from 12 to 14.5.
    push[coordinate] = kPushRatio * size[coordinate];
    const ZIMSurLimits before = boxes.reach;
    input.Extend(iHigh ? ZIMSurLimits(before.GetLow(), before.GetHigh() + push)
                       : ZIMSurLimits(before.GetLow() - push, before.GetHigh()));
    boxes.reach = InModel(input.GetMaxLimits());
    // The reach stays as it was if the input did not grow or already fills the model limits, and
    // the caller must then stop.
    return boxes.reach != before;
  }
  return false;
}

void ZIMConnectDomain::AddCovered(const ZIMMarchVector& iPoint, ZIMConnectCoverage& ioCoverage) const {
  if (ioCoverage.empty()) ioCoverage.resize(_Boxes.size());
  for (std::size_t index = 0; index < _Boxes.size(); ++index) {
    if (!_Boxes[index].isExtendable) continue;
    const ZIMSurParam param = _Boxes[index].reach.Clamp(_Inputs[index].GetParam(iPoint));
    // As the limits take a point one after the other: a side moves only past what it holds, never to a NaN.
    ZIMConnectCoverBox& box = ioCoverage[index];
    // The side already held has to be the first argument: std::min and std::max return the first
    // one when a comparison with NaN fails.
    box.lowU = std::min(box.lowU, param[0]);
    box.lowV = std::min(box.lowV, param[1]);
    box.highU = std::max(box.highU, param[0]);
    box.highV = std::max(box.highV, param[1]);
  }
}

void ZIMConnectDomain::Cover(const ZIMConnectCoverage& iCoverage) const {
  // The coverage is empty if no point was added, and then nothing is extended.
  for (std::size_t index = 0; index < std::min(_Boxes.size(), iCoverage.size()); ++index) {
    if (!_Boxes[index].isExtendable) continue;
    // The limits of an input always hold something, which the box's sides move past as the points would one by one.
    const ZIMSurLimits current = _Inputs[index].GetLimits();
    const ZIMConnectCoverBox& box = iCoverage[index];
    const ZIMSurLimits needed(std::min(current.GetLowU(), box.lowU), std::min(current.GetLowV(), box.lowV),
                              std::max(current.GetHighU(), box.highU), std::max(current.GetHighV(), box.highV));
    if (needed != current) _Inputs[index].Extend(needed);
  }
}
