/*
 * Hands a connect piece its smoothing request, which the piece then owns.
 */
#include "geoops/connect/ZIMSmoothPlaneDirCurve.h"

#include <utility>

#include "geoops/connect/ZIMConnectPiece.h"

void ZIMConnectPiece::SetSmoothingCurve(std::unique_ptr<ZIMSmoothPlaneDirCurve> iCurve) {
  _SmoothingCurve = std::move(iCurve);
}
