#include <algorithm>
#include <cmath>
#include <optional>

#include "base/fault_injection.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMLeastSquares.h"
#include "geoops/connect/ZIMSectionSystem.h"
#include "geoops/connect/ZIMTrackSystems.h"
#include "geoops/connect/connect_tolerances.h"
#include "geoops/connect/march_vectors.h"
#include "geoops/marching/ZIMCurveTracer.h"

namespace {

constexpr int kMaxIterations = 30;
constexpr double kConverged = 1e-6 * kConnectResolution;
/// Keeps a track that merely grazes the border from sliding far along it.
constexpr double kDamping = 1e-9;
constexpr double kSmallMove = 100 * kConnectResolution;
/// Places along a border tried on either side when the first crossing found lies behind.
constexpr int kAheadTrials = 8;

/// The equations of a section and, if an input is held, those that tie its contact to a border or a parameter.
/// The parameter on the border is one more unknown.
struct HeldSection {
  const ZIMSectionSystem& system;
  const ZIMConnectInput* input;
  const ZIMPCurve* border;
  double param;

  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const {
    oValues = {};
    oJacobian = {};
    if (!system.Evaluate(iPoint, oValues, oJacobian)) return false;
    if (!input) return true;
    const int size = system.GetNbUnknowns();
    const ZIMPCrvEvalLocal target = border ? border->EvalUVAt(iPoint[size], 1) : ZIMPCrvEvalLocal{{param, 0}};
    for (int k = 0; k < input->GetNbParams(); ++k) {
      const int row = size - 1 + k, unknown = input->GetFirstUnknown() + k;
      oValues[row] = iPoint[unknown] - target.param[k];
      oJacobian[row][unknown] = 1;
      oJacobian[row][size] = -target.first[k];
    }
    return true;
  }

  std::optional<ZIMMarchVector> Solve(ZIMMarchVector iPoint) const {
    std::optional<ZIMMarchVector> best;
    double least = kConnectSlack;
    for (int iteration = 0; iteration < kMaxIterations && least > kConverged; ++iteration) {
      ZIMMarchVector values;
      ZIMMarchMatrix jacobian;
      if (!Evaluate(iPoint, values, jacobian)) break;
      if (Length(values) < least) {
        least = Length(values);
        best = iPoint;
      } else if (best) {
        break;
      }
      const ZIMLeastSquares solver(jacobian, kDamping);
      if (!solver.IsValid()) break;
      iPoint = ZIMCurveTracer::Moved(iPoint, solver.Solve(values), -1);
    }
    return best;
  }
};

/// Where the border crosses the parallel more than once, the crossing that lies ahead of the given point along the
/// guide, in the direction of travel, and nearest to it along the border.
ZIMMarchVector PreferAhead(const HeldSection& iHeld, const ZIMMarchVector& iGiven, const ZIMMarchVector& iStart,
                           const ZIMMarchVector& iFound, short iDirection) {
  const int onBorder = iHeld.system.GetNbUnknowns();
  const int guide = iHeld.system.GetInput(0).GetFirstUnknown();
  const auto isAhead = [&](const ZIMMarchVector& iSolution) {
    return (iSolution[guide] - iGiven[guide]) * iDirection >= -kConnectResolution;
  };
  if (isAhead(iFound)) return iFound;
  const ZIMCrvLimits limits = iHeld.border->GetLimits();
  const double step = limits.GetLength() / kAheadTrials;
  std::optional<ZIMMarchVector> best;
  for (int trial = 1; trial <= kAheadTrials; ++trial) {
    for (int sense : {1, -1}) {
      ZIMMarchVector start = iStart;
      start[onBorder] =
          std::clamp(iStart[onBorder] + sense * trial * step, limits.GetLowValue(), limits.GetHighValue());
      iHeld.input->SetParam(iHeld.border->EvalSurParam(start[onBorder]), start);
      const std::optional<ZIMMarchVector> other = iHeld.Solve(start);
      if (!other || !isAhead(*other)) continue;
      if (!best || std::abs((*other)[onBorder] - iStart[onBorder]) < std::abs((*best)[onBorder] - iStart[onBorder]))
        best = other;
    }
    if (best) return *best;
  }
  return iFound;
}

}  // namespace

bool ZIMConnect::Reconverge(ZIMPCurve* iBorder, int iInput, ZIMConnectPoint& ioPoint, ZIMCrvParam& ioParam,
                            bool& oSmallMove, std::optional<ZIMCrvLimits> iLimits) const {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  oSmallMove = false;
  const ZIMConnectInput* input = iInput < 0 ? nullptr : &_System->GetInput(iInput);
  const ZIMPCurve* border = input && input->GetSurface() ? iBorder : nullptr;
  if (input && input->GetSurface() && !border) return false;

  const ZIMMarchVector given = _System->Complete(ioPoint);
  const int onBorder = _System->GetNbUnknowns();
  ZIMMarchVector start = given;
  // The border may lie a period away from the point that was given.
  if (input) input->SetParam(border ? border->EvalSurParam(ioParam) : ZIMSurParam(ioParam.GetValue(), 0), start);
  if (border) start[onBorder] = ioParam.GetValue();
  const HeldSection held{*_System, input, border, ioParam.GetValue()};
  std::optional<ZIMMarchVector> solution = held.Solve(start);
  if (solution && border && _Direction != 0 && _System->GetAsParallelSystem()) {
    solution = PreferAhead(held, given, start, *solution, _Direction);
  }
  if (!solution) return false;

  ioPoint = _System->ToConnectPoint(*solution);
  if (border) ioParam = border->CreateParam((*solution)[onBorder]);
  const ZIMCrossSection before = _System->GetSection(given, {}), after = _System->GetSection(*solution, {});
  const double move = std::max(before.contacts[0].point.DistanceTo(after.contacts[0].point),
                               before.contacts[1].point.DistanceTo(after.contacts[1].point));
  oSmallMove = move <= kSmallMove && (!iLimits || iLimits->IsContaining(ioParam, kConnectResolution));
  return true;
}
