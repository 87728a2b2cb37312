#pragma once

#include <utility>

class ZIMLaw;

/// A law read through a mapping, law(mapping(w)), with a null mapping for the identity. It holds a reference on both
/// while it lives.
class ZIMMappedLaw {
 public:
  ZIMMappedLaw(const ZIMLaw* iLaw, const ZIMLaw* iMapping);
  ZIMMappedLaw(const ZIMMappedLaw&) = delete;
  ZIMMappedLaw& operator=(const ZIMMappedLaw&) = delete;
  ~ZIMMappedLaw();

  bool HasLaw() const { return _Law != nullptr; }
  /// The value at w and its derivative along w. Needs a law.
  std::pair<double, double> Eval(double iParam) const;

 private:
  const ZIMLaw* _Law;
  const ZIMLaw* _Mapping;
};
