/*
 * Times two uses of a journal: finding the last images of one object, and duplicating the journal
 * to call Tass on the copy. WriteHistory fills the journal before the loop; an argument of 100
 * gives 200 reports on 400 points.
 */
#include <benchmark/benchmark.h>

#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathPoint.h"

namespace {

/// Splits iCount objects in two, then modifies one piece of each. Answers the last of them.
ZIMGeometry* WriteHistory(ZIMGeoFactory& ioFactory, ZIMQRXJournalList& ioJournal, long iCount) {
  const auto make = [&]() -> ZIMGeometry* { return ioFactory.CreateCartesianPoint({0, 0, 0}); };
  ZIMGeometry* first = nullptr;
  for (long i = 0; i < iCount; ++i) {
    first = make();
    ZIMGeometry* piece = make();
    ioJournal.Report(ZIMQRXJournal::kSubdivision, {first}, {piece, make()});
    ioJournal.Report(ZIMQRXJournal::kModification, {piece}, {make()});
  }
  // This object was split last: one piece is left as it was, the other is replaced by a new point.
  // With a count of 0 the answer is null.
  return first;
}

void JournalFindLasts(benchmark::State& ioState) {
  ZIMGeoFactory factory;
  ZIMQRXJournalList journal;
  ZIMGeometry* first = WriteHistory(factory, journal, ioState.range(0));
  for (auto _ : ioState) {
    // A new list each time, so that no call appends to the images of the one before.
    ZIMListPtrZIMGeometry images;
    journal.FindLasts(first, images);
    benchmark::DoNotOptimize(images);
  }
}
BENCHMARK(JournalFindLasts)->Arg(100)->Arg(10000);

void JournalCopyAndTass(benchmark::State& ioState) {
  ZIMGeoFactory factory;
  ZIMQRXJournalList journal;
  WriteHistory(factory, journal, ioState.range(0));
  for (auto _ : ioState) journal.Duplicate()->Tass();
}
BENCHMARK(JournalCopyAndTass)->Arg(100)->Arg(10000);

}  // namespace
