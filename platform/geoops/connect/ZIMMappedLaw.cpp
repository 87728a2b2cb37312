/*
 * Takes a reference on each law given, returns it on destruction, and evaluates the two composed.
 */
#include "geoops/connect/ZIMMappedLaw.h"

#include "geometry/ZIMLaw.h"

ZIMMappedLaw::ZIMMappedLaw(const ZIMLaw* iLaw, const ZIMLaw* iMapping) : _Law(iLaw), _Mapping(iMapping) {
  if (_Law) _Law->AddRef();
  if (_Mapping) _Mapping->AddRef();
}

ZIMMappedLaw::~ZIMMappedLaw() {
  if (_Law) _Law->Release();
  if (_Mapping) _Mapping->Release();
}

std::pair<double, double> ZIMMappedLaw::Eval(double iParam) const {
  const double mapped = _Mapping ? _Mapping->EvalAt(iParam, 0) : iParam;
  const double mappedRate = _Mapping ? _Mapping->EvalAt(iParam, 1) : 1;
  // Chain rule: with mapping 2w and law v * v, w = 3 gives 36 and rate 12 * 2 = 24.
  return {_Law->EvalAt(mapped, 0), _Law->EvalAt(mapped, 1) * mappedRate};
}
