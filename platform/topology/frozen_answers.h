#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_edits.h"
#include "topology/topology_clock.h"

/// Answers worked out from the cells of live frozen bodies alone, kept as a factory's state, the latest last. Nothing
/// that such an answer reads changes but what a frozen edit moves the count of (the kinds stored on frozen edges, the
/// domains of a frozen body, the order of the users of its cells, which a revival may change) and, for answers that
/// read the places of frozen objects, what a relinking of a frozen place changes. All hold while the count stays what
/// it was when the first was begun and, for those that read places, no frozen place has been relinked since; else all
/// go, as they do once there are kCapacity of them and at every collection, which may free a body or a cell and give
/// its storage to a new one.
template <class Answer, std::size_t kCapacity>
class ZIMFrozenAnswers : public ZIMFactoryState {
 public:
  /// When an answer about to be worked out begins: what it reads is as it was then.
  struct Start {
    std::uint64_t edits;
    ZIMShapeMoment moment;
  };
  /// iObject gives the factory.
  static Start Begin(const ZIMGeometry* iObject) { return {ZIMFrozenEditClock(), ZIMShapeEdits::Now(iObject)}; }

  /// Those kept that still hold; iObject gives the factory.
  const std::vector<Answer>& GetHolding(const ZIMGeometry* iObject, bool iReadsPlaces) {
    if (_Answers.empty()) return _Answers;
    if (_Edits != ZIMFrozenEditClock() || (iReadsPlaces && ZIMShapeEdits::IsFrozenPlaceRelinkedSince(iObject, _Moment)))
      _Answers.clear();
    return _Answers;
  }
  /// Keeps an answer worked out, or to be worked out in place, from what was as it was at the start; it stays where it
  /// is until the next one is kept.
  Answer& Keep(const Start& iStart, Answer iAnswer) {
    if (_Answers.size() >= kCapacity) _Answers.clear();
    if (_Answers.empty()) {
      _Edits = iStart.edits;
      _Moment = iStart.moment;
    }
    return _Answers.emplace_back(std::move(iAnswer));
  }

  void OnCollect(const ZIMGeoFactory&) override { _Answers.clear(); }

 private:
  std::vector<Answer> _Answers;
  std::uint64_t _Edits = 0;
  ZIMShapeMoment _Moment;
};
