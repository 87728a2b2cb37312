#pragma once

#include <vector>

#include "geoops/operands.h"
#include "math/ZIMFunctionRef.h"

/// Ascending values over the limits, close enough to follow any smooth quantity along the curve.
std::vector<double> GetDenseSamples(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits);

/// The largest value of the function at the samples or, with iRefine, between the neighbours of the best one.
double FindLargest(ZIMFunctionRef<double(double)> iFunction, const std::vector<double>& iSamples, bool iRefine = true);
