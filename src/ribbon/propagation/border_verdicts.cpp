/*
 * Remembers the latest answers of the border tests, each stored with its question and the moment
 * at which it was found. Ask, in the header, takes a Moment and calls Find; on a miss it runs the
 * test, then passes the answer to Keep if the moment is still the same. A topological change needs
 * no clearing here, because a stale entry no longer equals the present moment and is skipped.
 */
#include "ribbon/propagation/border_verdicts.h"

#include "frame/ZIMSupContact.h"
#include "geometry/shape_edits.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMDomain.h"
#include "topology/topology_clock.h"

ZIMBorderVerdicts::Moment ZIMBorderVerdicts::Moment::Now(const Question& iQuestion, const ZIMCell* iCell) {
  // The field holds either a shell's stamp or the domain clock. The two are never compared with
  // each other, since moments are compared only between equal questions, which have the same
  // shell.
  const std::uint64_t shell = iQuestion.shell ? iQuestion.shell->GetShapeStamp() : ZIMDomainClock();
  return {ZIMTopologyClock(), shell, ZIMShapeEdits::Now(iCell).time};
}

namespace {

/// The link and the end vertex tell most questions of a ribbon apart, which share the rest: they are compared first.
bool IsSameQuestion(const ZIMBorderVerdicts::Question& iFirst, const ZIMBorderVerdicts::Question& iSecond) {
  return iFirst.link == iSecond.link && iFirst.vertex == iSecond.vertex && iFirst == iSecond;
}

}  // namespace

// The pointer leads into the array itself, so a later Keep may overwrite what it shows; Ask copies
// the answer at once.
const ZIMBorderVerdicts::Answer* ZIMBorderVerdicts::Find(const Question& iQuestion, const Moment& iMoment) const {
  for (std::size_t index = 0; index < _Size; ++index) {
    const Entry& entry = _Entries[index];
    if (IsSameQuestion(entry.question, iQuestion) && entry.moment == iMoment) return &entry.answer;
  }
  return nullptr;
}

void ZIMBorderVerdicts::Keep(const Question& iQuestion, const Moment& iMoment, const Answer& iAnswer) {
  // An answer to the same question at an older moment no longer holds: it gives its place.
  for (std::size_t index = 0; index < _Size; ++index) {
    if (IsSameQuestion(_Entries[index].question, iQuestion)) {
      // Refreshing in place keeps at most one entry per question and leaves _Next where it was.
      _Entries[index] = {iQuestion, iMoment, iAnswer};
      return;
    }
  }
  // With eight slots, the ninth distinct question finds _Next back at 0 and replaces the first
  // entry, while _Size stays at 8.
  _Entries[_Next] = {iQuestion, iMoment, iAnswer};
  _Next = (_Next + 1) % kCapacity;
  if (_Size < kCapacity) ++_Size;
}

ZIMBorderVerdicts::Question ZIMBorderVerdicts::Question::About(Test iTest, const ZIMSoftwareConfiguration* iConfig,
                                                               const ZIMBody* iBody, const ZIMDomain* iShell,
                                                               const ZIMBody* iCreationBody,
                                                               const ZIMSupContact& iContact) {
  // The values follow the order in which Question declares its fields. Several neighbours have the
  // same pointer type, so a swap would compile unnoticed.
  return {iTest,
          iConfig,
          iBody,
          iShell,
          iCreationBody,
          iContact.GetEndVertex(),
          iContact.GetLinkCell(),
          iContact.GetTrackCell(),
          iContact.GetBaseCell(),
          iContact.GetContactType()};
}
