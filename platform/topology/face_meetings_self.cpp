// A face against itself.

#include <algorithm>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMBoxTree.h"
#include "math/ZIMMath3x3Matrix.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMFaceBorder.h"
#include "topology/face_meetings.h"

namespace {

constexpr ZIMTolerance kTolerance;
constexpr int kLeastGridSteps = 16;
constexpr int kMaxIterations = 20;

/// An analytic surface is regular and simple all over its maximal limits, but for a pole or an apex on their border.
bool IsSurelySound(const ZIMFace* iFace) {
  const ZIMSurface* surface = iFace->GetSurface();
  return surface->GetCanonicalSurface() &&
         surface->GetMaxLimits().IsContaining(*iFace->GetLimits(), kTolerance.GetResolution());
}

/// Nodes over the box of a face. The outer ones stay just inside, clear of a pole or a seam.
class Grid {
 public:
  explicit Grid(const ZIMFace* iFace)
      : _Limits(*iFace->GetLimits()),
        _NbU(GetNbSteps(iFace->GetSurface()->GetBreaksU(_Limits))),
        _NbV(GetNbSteps(iFace->GetSurface()->GetBreaksV(_Limits))) {}

  int GetNbCells() const { return _NbU * _NbV; }
  /// At ratios from 0 to 1 across a cell.
  ZIMSurParam GetParam(int iCell, double iAlongU, double iAlongV) const {
    constexpr double kInset = 1e-3;
    return {std::clamp((iCell / _NbV + iAlongU) / _NbU, kInset, 1 - kInset),
            std::clamp((iCell % _NbV + iAlongV) / _NbV, kInset, 1 - kInset), _Limits};
  }
  bool AreNeighbours(int iA, int iB) const {
    return std::abs(iA / _NbV - iB / _NbV) <= 1 && std::abs(iA % _NbV - iB % _NbV) <= 1;
  }

 private:
  static int GetNbSteps(const std::vector<double>& iBreaks) {
    return std::max(kLeastGridSteps, static_cast<int>(iBreaks.size()));
  }

  ZIMSurLimits _Limits;
  int _NbU;
  int _NbV;
};

ZIMMathVector GetRawNormal(const ZIMSurface* iSurface, const ZIMSurParam& iParam) {
  const ZIMSurEvalLocal local = iSurface->Eval(iParam, 1);
  return Cross(local.GetDerivU(), local.GetDerivV());
}

/// The place between the two where the normal turns over at once, as it does not round a tight bend.
std::optional<ZIMSurParam> FindFold(const ZIMSurface* iSurface, ZIMSurParam iFrom, ZIMSurParam iTo) {
  for (int count = 0; count < kMaxIterations; ++count) {
    const ZIMMathVector from = GetRawNormal(iSurface, iFrom);
    if (Dot(from, GetRawNormal(iSurface, iTo)) > 0) return std::nullopt;
    const ZIMSurParam middle(0.5, 0.5, iFrom, iTo);
    (Dot(from, GetRawNormal(iSurface, middle)) > 0 ? iFrom : iTo) = middle;
  }
  return iFrom;
}

/// Moves two parameters to one point of the surface, the first along iStep only. False when there is none nearby.
bool ConvergeOnDoublePoint(const ZIMSurface* iSurface, const ZIMMathVector2D& iStep, ZIMSurParam& ioFirst,
                           ZIMSurParam& ioSecond) {
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    const ZIMSurEvalLocal first = iSurface->Eval(ioFirst, 1);
    const ZIMSurEvalLocal second = iSurface->Eval(ioSecond, 1);
    const ZIMMathVector gap = second.GetPoint() - first.GetPoint();
    if (gap.Norm() <= kTolerance.GetLengthEpsilon()) return iSurface->AreDistinct(ioFirst, ioSecond);
    const ZIMMathVector along = iStep[0] * first.GetDerivU() + iStep[1] * first.GetDerivV();
    const auto inverse = ZIMMath3x3Matrix(along, -second.GetDerivU(), -second.GetDerivV()).Inverse();
    if (!inverse) return false;
    const ZIMMathVector move = *inverse * gap;
    ioFirst = ioFirst + move[0] * iStep;
    ioSecond = ioSecond + ZIMMathVector2D(move[1], move[2]);
  }
  return false;
}

}  // namespace

std::optional<ZIMMathPoint> FindTwist(const ZIMFace* iFace) {
  if (IsSurelySound(iFace)) return std::nullopt;
  const ZIMSurface* surface = iFace->GetSurface();
  const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(iFace);
  const Grid grid(iFace);
  for (int cell = 0; cell < grid.GetNbCells(); ++cell) {
    for (double level : {0.0, 1.0}) {
      for (const std::optional<ZIMSurParam>& fold :
           {FindFold(surface, grid.GetParam(cell, 0, level), grid.GetParam(cell, 1, level)),
            FindFold(surface, grid.GetParam(cell, level, 0), grid.GetParam(cell, level, 1))}) {
        if (fold && border->Encloses(*fold)) return surface->EvalPoint(*fold);
      }
    }
  }
  return std::nullopt;
}

std::optional<ZIMMathPoint> FindSelfCrossing(const ZIMFace* iFace) {
  if (IsSurelySound(iFace)) return std::nullopt;
  const ZIMSurface* surface = iFace->GetSurface();
  const Grid grid(iFace);
  std::vector<ZIMMathBox> boxes(grid.GetNbCells());
  for (int cell = 0; cell < grid.GetNbCells(); ++cell) {
    for (double u : {0.0, 1.0}) {
      for (double v : {0.0, 1.0}) boxes[cell].AddInside(surface->EvalPoint(grid.GetParam(cell, u, v)));
    }
  }

  const std::shared_ptr<const ZIMFaceBorder> border = ZIMFaceBorder::Of(iFace);
  const auto isInside = [&](const ZIMSurParam& iParam) {
    return border->Encloses(iParam) && !border->FindContact(iParam);
  };
  const auto normalIn = [&](int iCell) { return GetRawNormal(surface, grid.GetParam(iCell, 0.5, 0.5)); };
  for (const auto& [cell1, cell2] : ZIMBoxTree(boxes).FindSelfPairs()) {
    // A surface must turn well round before it can come back through itself.
    if (grid.AreNeighbours(cell1, cell2) || normalIn(cell1).GetAngleTo(normalIn(cell2)) < ZIMPIBY4 / 2) continue;
    for (const ZIMMathVector2D& step : {ZIMMathVector2D(1, 0), ZIMMathVector2D(0, 1)}) {
      ZIMSurParam first = grid.GetParam(cell1, 0.5, 0.5);
      ZIMSurParam second = grid.GetParam(cell2, 0.5, 0.5);
      if (ConvergeOnDoublePoint(surface, step, first, second) && isInside(first) && isInside(second))
        return surface->EvalPoint(first);
    }
  }
  return std::nullopt;
}
