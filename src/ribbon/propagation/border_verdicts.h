#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class ZIMBody;
class ZIMCell;
class ZIMDomain;
class ZIMSoftwareConfiguration;
class ZIMSupContact;
class ZIMVertex;

/// What a ribbon's border tests found from the contact of an end: whether its link lies on a sharp or a free border of
/// the support. Beyond the contact, those tests read only the cells, records and shapes about its cells, the support's
/// body and shell, the creation body and the software levels, so an answer holds while neither the topology (the
/// topology clock), nor the support's shell (its stamp, which a skin's shell alone takes for an edit of it; without a
/// shell, the faces are those that the body reaches, which the domain clock follows), nor the geometry (the factory's
/// in-place edits) has changed anywhere. A ribbon asks the same ends again at each step of its growth and each search
/// of its part to export, most often with nothing changed between.
class ZIMBorderVerdicts {
 public:
  enum class Test : std::uint8_t { kSharp, kFree, kFreeAlongTrack };

  /// What a test reads besides the topology and the geometry.
  struct Question {
    Test test = Test::kSharp;
    const ZIMSoftwareConfiguration* config = nullptr;
    const ZIMBody* body = nullptr;
    const ZIMDomain* shell = nullptr;
    const ZIMBody* creationBody = nullptr;
    const ZIMVertex* vertex = nullptr;
    const ZIMCell* link = nullptr;
    const ZIMCell* track = nullptr;
    const ZIMCell* base = nullptr;
    int type = 0;

    bool operator==(const Question&) const = default;
    /// The question iTest about the end that iContact tells, in the body and shell given.
    static Question About(Test iTest, const ZIMSoftwareConfiguration* iConfig, const ZIMBody* iBody,
                          const ZIMDomain* iShell, const ZIMBody* iCreationBody, const ZIMSupContact& iContact);
  };

  /// The state of the topology, of the support's shell and of the geometry when a test was made.
  struct Moment {
    std::uint64_t topology = 0;
    std::uint64_t shell = 0;
    std::uint64_t shapes = 0;

    bool operator==(const Moment&) const = default;
    /// Now, for the shell of iQuestion, in the factory of iCell.
    static Moment Now(const Question& iQuestion, const ZIMCell* iCell);
  };

  struct Answer {
    bool verdict = false;
    /// The test asked the macro tool for its topological operator, which sets the operator's body and journal: an
    /// answer read again asks for it too.
    bool tookOperator = false;
    /// False when the test read what the moment does not follow, such as a kind of sharpness stored on an edge: the
    /// answer is not kept.
    bool isLasting = true;
  };

  /// The answer to iQuestion: the one kept when nothing has changed since it was found, else that of iTest (a callable
  /// that answers an Answer), kept when the test itself has changed nothing. oIsKept tells which; iCell gives the
  /// factory.
  template <class Test>
  Answer Ask(const Question& iQuestion, const ZIMCell* iCell, Test&& iTest, bool* oIsKept = nullptr) {
    const Moment before = Moment::Now(iQuestion, iCell);
    const Answer* kept = Find(iQuestion, before);
    if (oIsKept) *oIsKept = kept != nullptr;
    if (kept) return *kept;
    const Answer answer = iTest();
    if (answer.isLasting && Moment::Now(iQuestion, iCell) == before) Keep(iQuestion, before, answer);
    return answer;
  }

  /// The answer found at iMoment, or null.
  const Answer* Find(const Question& iQuestion, const Moment& iMoment) const;
  /// Keeps an answer found at iMoment in place of the oldest one.
  void Keep(const Question& iQuestion, const Moment& iMoment, const Answer& iAnswer);

 private:
  struct Entry {
    Question question;
    Moment moment;
    Answer answer;
  };
  static constexpr std::size_t kCapacity = 8;

  std::array<Entry, kCapacity> _Entries{};
  std::size_t _Size = 0;
  std::size_t _Next = 0;
};
