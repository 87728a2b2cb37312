#pragma once

#include <utility>
#include <vector>

#include "base/ZIMError.h"

/// The results of an operator, and the position of its caller among them, in a list of them of type Results.
template <class Result, class Results = std::vector<Result>>
class ZIMResultCursor {
 public:
  /// Replaces the results and goes before the first.
  void Assign(Results iResults) {
    _Results = std::move(iResults);
    Beginning();
  }
  int Size() const { return static_cast<int>(_Results.size()); }

  void Beginning() { _Position = -1; }
  bool Next() {
    if (_Position < Size()) ++_Position;
    return HasCurrent();
  }
  bool HasCurrent() const { return _Position >= 0 && _Position < Size(); }

  /// The current result; the first one as long as Next() has not been called. Throws when there is none.
  const Result& Current() const {
    const int position = _Position < 0 ? 0 : _Position;
    if (position >= Size()) throw ZIMGeometricObjectsInternalError("The operator has no current result");
    return _Results[position];
  }

 private:
  Results _Results;
  int _Position = -1;
};
