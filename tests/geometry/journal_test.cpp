#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sanitizer.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathPoint.h"

namespace {

using enum ZIMQRXJournal::Type;
using enum ZIMQRXJournalRequest;

const std::map<char, ZIMQRXJournal::Type> kTypeOfSign{{'+', kCreation}, {'>', kModification}, {'/', kSubdivision},
                                                      {'&', kMerge},    {'!', kDeletion},     {'=', kCopy}};

/// Writes and reads journals as text. An item is its sources, the sign of its type, its results and maybe a digit of
/// info: "a/bc b>d7 c!". Small letters are points, capitals are lines.
class Journal : public testing::Test {
 protected:
  ZIMGeometry* Object(char iName) {
    ZIMGeometry*& object = _Objects[iName];
    if (!object && iName >= 'a') object = _Factory->CreateCartesianPoint({0, 0, 0});
    if (!object) object = _Factory->CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(1, 0, 0));
    _Names[object] = iName;
    return object;
  }
  ZIMListPtrZIMGeometry Objects(const std::string& iNames) {
    ZIMListPtrZIMGeometry objects;
    for (const char name : iNames) objects.Append(Object(name));
    return objects;
  }
  std::string Names(const ZIMListPtrZIMGeometry& iObjects) {
    std::string names;
    for (ZIMGeometry* object : iObjects) names += _Names.at(object);
    return names;
  }

  void Write(ZIMQRXJournalList& ioJournal, const std::string& iText) {
    std::istringstream words(iText);
    for (std::string word; words >> word;) {
      ZIMQRXJournalList::Info info;
      if (word.back() >= '0' && word.back() <= '9') {
        info = ZIMQRXJournalInfo(word.back() - '0');
        word.pop_back();
      }
      const std::size_t sign = word.find_first_of("+>/&!=");
      ioJournal.Report(kTypeOfSign.at(word[sign]), Objects(word.substr(0, sign)), Objects(word.substr(sign + 1)), info);
    }
  }
  std::shared_ptr<ZIMQRXJournalList> Make(const std::string& iText) {
    auto journal = std::make_shared<ZIMQRXJournalList>();
    Write(*journal, iText);
    return journal;
  }
  std::string Text(const ZIMQRXJournalItem& iItem) {
    std::string text = Names(iItem.GetFirstObjs());
    for (const auto& [sign, type] : kTypeOfSign)
      if (type == iItem.GetType()) text += sign;
    text += Names(iItem.GetLastObjs());
    if (const auto info = iItem.GetAssociatedInfo()) text += std::to_string(info->GetNumber());
    return text;
  }
  std::string Text(const ZIMQRXJournalList& iJournal) {
    std::string text;
    for (const ZIMQRXJournalItem* item : iJournal.GetItems()) {
      if (!text.empty()) text += ' ';
      text += Text(*item);
    }
    return text;
  }
  std::string Visited(const ZIMQRXJournalList& iJournal, ZIMQRXJournalList::VisitMark& ioMark) {
    std::string text;
    iJournal.ForEachItemSince(
        ioMark, [&](const ZIMQRXJournalItem* iItem) { text += (text.empty() ? "" : " ") + Text(*iItem); });
    return text;
  }

  std::string Lasts(const ZIMQRXJournalList& iJournal, char iName, ZIMQRXJournalRequest iRequest = kReplacements) {
    ZIMListPtrZIMGeometry images;
    iJournal.FindLasts(Object(iName), images, iRequest);
    return Names(images);
  }
  std::string Firsts(const ZIMQRXJournalList& iJournal, char iName, ZIMQRXJournalRequest iRequest = kCreations) {
    ZIMListPtrZIMGeometry origins;
    iJournal.FindFirsts(Object(iName), origins, iRequest);
    return Names(origins);
  }

  std::unique_ptr<ZIMGeoFactory> _Factory = std::make_unique<ZIMGeoFactory>();
  std::map<char, ZIMGeometry*> _Objects;
  std::map<ZIMGeometry*, char> _Names;
};

std::string Sorted(std::string iNames) {
  std::ranges::sort(iNames);
  return iNames;
}

TEST_F(Journal, FindsLastsOfAAndFirstsOfZ) {
  const struct {
    const char* journal;
    ZIMQRXJournalRequest request;
    const char *lasts, *firsts;
  } cases[] = {
      {"b>c", kReplacements, "a", "z"},         {"a! +z", kCreations, "", "z"},
      {"a/bc b>z c!", kReplacements, "z", "a"}, {"a>b a>z", kReplacements, "bz", "a"},
      {"b>z a>b", kReplacements, "b", "b"},     {"a>z z>a", kReplacements, "a", "a"},
      {"a>az", kReplacements, "az", "a"},       {"a=z", kCreations, "a", "z"},
      {"ab+z a>c", kReplacements, "c", "z"},    {"ab+z a>c", kCreations, "zc", "ab"},
      {"ab+z a>c", kImages, "c", "z"},          {"a+b b>z", kImages, "a", "a"},
      {"A+b b>z", kImages, "a", "b"},
  };
  for (const auto& [text, request, lasts, firsts] : cases) {
    const auto journal = Make(text);
    EXPECT_EQ(Lasts(*journal, 'a', request), lasts) << text;
    EXPECT_EQ(Firsts(*journal, 'z', request), firsts) << text;
  }
}

TEST_F(Journal, TracksInfoAndCreationsThroughImages) {
  const auto journal = Make("a>b1 b>c2 c>d d+E3 f>g g+h");
  EXPECT_EQ(journal->TrackObjectInfo(Object('a')), ZIMQRXJournalInfo(2));
  EXPECT_FALSE(journal->TrackObjectInfo(Object('f')));
  EXPECT_FALSE(journal->TrackObjectCreation(Object('a')));
  EXPECT_TRUE(journal->TrackObjectCreation(Object('f')));
}

TEST_F(Journal, ANestedJournalKeepsItsPlaceAndStaysWritable) {
  const auto outer = Make("a>b"), middle = Make(""), inner = Make("");
  outer->InsertJournal(middle);
  Write(*outer, "d>e");
  EXPECT_EQ(Lasts(*outer, 'a'), "b");
  middle->InsertJournal(inner);
  Write(*middle, "c>d");
  Write(*inner, "b>x x>c");
  EXPECT_EQ(Lasts(*outer, 'a'), "e");
  EXPECT_EQ(outer->Next(outer->Next(nullptr)), middle.get());
  EXPECT_EQ(outer->Next(outer->Next(middle.get())), nullptr);
  EXPECT_THROW(inner->InsertJournal(outer), ZIMFatalError);

  inner->Tass();
  EXPECT_EQ(Firsts(*outer, 'e'), "a");
  EXPECT_EQ(Text(*outer->Duplicate()), "a>b b>c c>d d>e");
  outer->Tass();
  Write(*inner, "e!");
  EXPECT_EQ(Text(*outer), "a>e");
  EXPECT_EQ(Lasts(*outer, 'a'), "e");
  EXPECT_EQ(Text(*middle), "b>c e! c>d");
}

// Entries withdrawn past a mark leave the answers as they were at the mark: a journal nested among them is let go and
// goes on by itself, and of two journals that share items, the one that withdraws nothing keeps them all.
TEST_F(Journal, EntriesWithdrawnPastAMarkLeaveTheAnswersAsAtTheMark) {
  const auto journal = Make("a>b");
  EXPECT_EQ(Lasts(*journal, 'a'), "b");
  const std::size_t mark = journal->GetNbEntries();
  const auto nested = Make("b>c");
  journal->InsertJournal(nested);
  Write(*journal, "c/de");
  EXPECT_EQ(Lasts(*journal, 'a'), "de");
  journal->DropEntriesFrom(mark);
  EXPECT_EQ(Text(*journal), "a>b");
  EXPECT_EQ(Lasts(*journal, 'a'), "b");
  Write(*nested, "c>x");
  EXPECT_EQ(Text(*nested), "b>c c>x");
  EXPECT_EQ(Lasts(*journal, 'a'), "b");

  for (const bool dropsFromTheOwner : {true, false}) {
    SCOPED_TRACE(dropsFromTheOwner ? "the owner withdraws" : "the sharer withdraws");
    const auto owner = Make("a>b b>c c>d");
    const auto sharer = std::make_shared<ZIMQRXJournalList>();
    owner->Duplicate(sharer.get());
    ZIMQRXJournalList& dropping = dropsFromTheOwner ? *owner : *sharer;
    ZIMQRXJournalList& keeping = dropsFromTheOwner ? *sharer : *owner;
    dropping.DropEntriesFrom(1);
    EXPECT_EQ(Text(dropping), "a>b");
    EXPECT_EQ(Lasts(dropping, 'a'), "b");
    EXPECT_EQ(Text(keeping), "a>b b>c c>d");
    EXPECT_EQ(Lasts(keeping, 'a'), "d");
    Write(keeping, "d>e");
    EXPECT_EQ(Lasts(keeping, 'a'), "e");
    EXPECT_EQ(Text(dropping), "a>b");
  }
}

// A journal that no longer nests any, once it has dropped the nested one or compacted it into its own items, is flat
// again: it hands its items over, and keeps none, rather than copying them.
TEST_F(Journal, AJournalThatNoLongerNestsAnyHandsItsItemsOver) {
  const std::function<void(ZIMQRXJournalList&, std::size_t)> unnestings[] = {
      [](ZIMQRXJournalList& ioJournal, std::size_t iMark) { ioJournal.DropEntriesFrom(iMark); },
      [](ZIMQRXJournalList& ioJournal, std::size_t) { ioJournal.Tass(); },
  };
  for (const auto& unnest : unnestings) {
    const auto journal = Make("a>b");
    const std::size_t mark = journal->GetNbEntries();
    journal->InsertJournal(Make("b>c"));
    unnest(*journal, mark);
    const std::string text = Text(*journal);
    const auto target = std::make_shared<ZIMQRXJournalList>();
    journal->HandOver(target.get());
    EXPECT_EQ(journal->GetNbEntries(), 0u) << text;
    EXPECT_EQ(Text(*target), text);
  }
}

TEST_F(Journal, AJournalNestedFiveDeepKeepsItsItemsInOrder) {
  // The innermost items lie between an item of the outer journal and one of the second.
  const auto outer = Make("a>b");
  std::vector<std::shared_ptr<ZIMQRXJournalList>> levels{outer};
  for (int depth = 1; depth < 5; ++depth) {
    levels.push_back(Make(""));
    levels[depth - 1]->InsertJournal(levels.back());
  }
  Write(*outer, "d>e");
  Write(*levels[1], "c>d");
  Write(*levels.back(), "b>x x>c");
  EXPECT_EQ(Firsts(*outer, 'e'), "a");
  EXPECT_EQ(Lasts(*outer, 'a'), "e");
  EXPECT_EQ(Lasts(*outer, 'b'), "e");
  // Written once the outer journal has its index.
  Write(*levels.back(), "c>w");
  EXPECT_EQ(Lasts(*outer, 'a'), "we");
  EXPECT_EQ(Firsts(*outer, 'w'), "a");
  EXPECT_EQ(Text(*outer), "a>b b>x x>c c>w c>d d>e");
}

TEST_F(Journal, QueriesSeeEdits) {
  const auto journal = Make("aa/bc b>d c! e+f");
  ZIMListPtrZIMQRXJournalItem items;
  journal->SearchReportsAbout(Object('b'), items);
  ASSERT_EQ(items.Size(), 2);
  items[2]->SetFirstObjs({Object('e'), nullptr});
  EXPECT_EQ(Lasts(*journal, 'a'), "b");
  EXPECT_EQ(Lasts(*journal, 'e'), "d");

  items[2]->SetActiveMode(false);
  EXPECT_EQ(Lasts(*journal, 'e'), "e");
  journal->ForgetObjects(Objects("cf"));
  EXPECT_EQ(Text(*journal), "a/b");
  EXPECT_EQ(journal->Next(items[1]), nullptr);
}

// What a report or an edit names twice, or null, the item holds once, or not at all; its copies and its compaction,
// which take the items' objects as they are, are those of the journal written without them.
TEST_F(Journal, ACopyAndACompactionHoldEachObjectOnceAndNoNull) {
  const auto journal = std::make_shared<ZIMQRXJournalList>();
  journal->Report(kSubdivision, {Object('a'), nullptr, Object('a')}, {Object('b'), Object('c'), nullptr, Object('b')},
                  {});
  Write(*journal, "b>dd c!");
  ZIMListPtrZIMQRXJournalItem items;
  journal->SearchReportsAbout(Object('d'), items);
  ASSERT_EQ(items.Size(), 1);
  items[1]->SetLastObjs({Object('e'), nullptr, Object('e')});
  const std::string clean = "a/bc b>e c!";
  EXPECT_EQ(Text(*journal), clean);
  EXPECT_EQ(Text(*journal->Duplicate()), clean);
  const auto compacted = Make(clean);
  compacted->Tass();
  journal->Tass();
  EXPECT_EQ(Text(*journal), Text(*compacted));
}

TEST_F(Journal, ARepeatedQuerySeesEachKindOfEdit) {
  const auto firstItem = [](ZIMQRXJournalList& ioJournal) { return ioJournal.GetItems().First(); };
  const auto nested = Make("");
  const struct {
    const char* name;
    std::function<void(ZIMQRXJournalList&)> edit;
    const char* after;
  } rows[] = {
      {"a new item", [&](ZIMQRXJournalList& ioJournal) { Write(ioJournal, "b>c"); }, "c"},
      {"a new type", [&](ZIMQRXJournalList& ioJournal) { firstItem(ioJournal)->ChangeType(kCopy); }, "a"},
      {"an item set inactive", [&](ZIMQRXJournalList& ioJournal) { firstItem(ioJournal)->SetActiveMode(false); }, "a"},
      {"new results", [&](ZIMQRXJournalList& ioJournal) { firstItem(ioJournal)->SetLastObjs(Objects("d")); }, "d"},
      {"forgotten objects", [&](ZIMQRXJournalList& ioJournal) { ioJournal.ForgetObjects(Objects("b")); }, "a"},
      {"a nested journal written", [&](ZIMQRXJournalList&) { Write(*nested, "b>e"); }, "e"},
  };
  for (const auto& [name, edit, after] : rows) {
    const auto journal = Make("a>b");
    journal->InsertJournal(nested);
    // Asked twice, so that the second answer may come from memory.
    EXPECT_EQ(Lasts(*journal, 'a'), "b") << name;
    EXPECT_EQ(Lasts(*journal, 'a'), "b") << name;
    edit(*journal);
    EXPECT_EQ(Lasts(*journal, 'a'), after) << name;
  }
}

// Callers ask about a few objects in turn: each answer comes again until the journal changes.
TEST_F(Journal, QuestionsAskedInTurnAreAnsweredAgainUntilAChange) {
  const std::string asked = "aceh";
  const struct {
    const char* written;
    std::vector<std::string> answers;
  } rows[] = {
      {"a>b c>d e/fg h!", {"b", "d", "fg", ""}},
      {"b>i d!", {"i", "", "fg", ""}},
      {"g>j", {"i", "", "fj", ""}},
  };
  const auto journal = Make("");
  for (const auto& [written, answers] : rows) {
    Write(*journal, written);
    for (int round = 0; round < 2; ++round)
      for (std::size_t place = 0; place < asked.size(); ++place)
        EXPECT_EQ(Lasts(*journal, asked[place]), answers[place]) << written << ' ' << asked[place];
  }
}

TEST_F(Journal, ALongWalkAskedAgainSeesEachKindOfEdit) {
  const auto item = [](ZIMQRXJournalList& ioJournal, int iPosition) { return ioJournal.GetItems()[iPosition]; };
  const auto nested = Make("");
  const struct {
    const char* name;
    std::function<void(ZIMQRXJournalList&)> edit;
    const char* after;
  } rows[] = {
      {"an item appended", [&](ZIMQRXJournalList& ioJournal) { Write(ioJournal, "i/jk j>l"); }, "kl"},
      {"an item appended elsewhere", [&](ZIMQRXJournalList& ioJournal) { Write(ioJournal, "m>n"); }, "i"},
      {"a deletion appended", [&](ZIMQRXJournalList& ioJournal) { Write(ioJournal, "i!"); }, ""},
      {"a new type", [&](ZIMQRXJournalList& ioJournal) { item(ioJournal, 1)->ChangeType(kCopy); }, "a"},
      {"an item set inactive", [&](ZIMQRXJournalList& ioJournal) { item(ioJournal, 4)->SetActiveMode(false); }, "d"},
      {"new results", [&](ZIMQRXJournalList& ioJournal) { item(ioJournal, 8)->SetLastObjs(Objects("z")); }, "z"},
      {"forgotten objects", [&](ZIMQRXJournalList& ioJournal) { ioJournal.ForgetObjects(Objects("i")); }, "h"},
      {"a nested journal written before the end", [&](ZIMQRXJournalList&) { Write(*nested, "i>z"); }, "z"},
  };
  for (const auto& [name, edit, after] : rows) {
    const auto journal = Make("a>b b>c c>d d>e e>f f>g g>h h>i");
    journal->InsertJournal(nested);
    Write(*journal, "x>y");
    for (const ZIMQRXJournalRequest request : {kReplacements, kCreations}) {
      EXPECT_EQ(Lasts(*journal, 'a', request), "i") << name;
      // Another query in between, so that the next answer cannot be the last one given.
      EXPECT_EQ(Lasts(*journal, 'x', request), "y") << name;
    }
    edit(*journal);
    for (const ZIMQRXJournalRequest request : {kReplacements, kCreations}) {
      EXPECT_EQ(Lasts(*journal, 'a', request), after) << name;
      EXPECT_EQ(Lasts(*journal->Duplicate(), 'a', request), after) << name;
    }
    nested->ForgetObjects(Objects("iz"));
  }
}

TEST_F(Journal, AVisitFromAMarkSeesTheItemsAppendedSinceAndAllOfThemAfterAnyOtherChange) {
  const auto first = [](ZIMQRXJournalList& ioJournal) { return ioJournal.GetItems().First(); };
  const auto nested = Make("");
  const struct {
    const char* name;
    std::function<void(ZIMQRXJournalList&)> edit;
    const char* visited;
  } rows[] = {
      {"nothing", [](ZIMQRXJournalList&) {}, ""},
      {"items appended", [&](ZIMQRXJournalList& ioJournal) { Write(ioJournal, "e>f +g"); }, "e>f +g"},
      {"a new type", [&](ZIMQRXJournalList& ioJournal) { first(ioJournal)->ChangeType(kMerge); }, "a&b c>d"},
      {"an item set inactive", [&](ZIMQRXJournalList& ioJournal) { first(ioJournal)->SetActiveMode(false); }, "c>d"},
      {"new results", [&](ZIMQRXJournalList& ioJournal) { first(ioJournal)->SetLastObjs(Objects("h")); }, "a>h c>d"},
      {"new info", [&](ZIMQRXJournalList& ioJournal) { first(ioJournal)->SetAssociatedInfo(ZIMQRXJournalInfo(4)); },
       "a>b4 c>d"},
      {"forgotten objects", [&](ZIMQRXJournalList& ioJournal) { ioJournal.ForgetObjects(Objects("b")); }, "c>d"},
      {"a nested journal written", [&](ZIMQRXJournalList&) { Write(*nested, "g>h"); }, "a>b c>d g>h"},
      {"a compaction", [&](ZIMQRXJournalList& ioJournal) { ioJournal.Tass(); }, "a>b c>d"},
      {"its items handed over, then others written",
       [&](ZIMQRXJournalList& ioJournal) {
         ioJournal.HandOver(Make("").get());
         Write(ioJournal, "i>j k>l m>n");
       },
       "i>j k>l m>n"},
  };
  for (const auto& [name, edit, visited] : rows) {
    const auto journal = Make("a>b c>d");
    journal->InsertJournal(nested);
    ZIMQRXJournalList::VisitMark mark;
    EXPECT_EQ(Visited(*journal, mark), Text(*journal)) << name;
    edit(*journal);
    EXPECT_EQ(Visited(*journal, mark), visited) << name;
    // The mark of another journal tells nothing about this one.
    EXPECT_EQ(Visited(*journal->Duplicate(), mark), Text(*journal)) << name;
    nested->ForgetObjects(Objects("gh"));
  }
}

TEST_F(Journal, CompactionLeadsFromFirstObjectsToLast) {
  const std::pair<const char*, const char*> cases[] = {
      {"a>b b>c", "a>c"},
      {"a/bc b/de c!", "a/de"},
      {"a/bc b>d", "a/cd"},
      {"a/bc b! c!", "a!"},
      {"a>c b>d cd&e", "ab&e"},
      {"ab+c1 c>d2 d/ef", "ab+e2 ab+f2"},
      {"a+c b>d cd&e", "b>e a+e"},
      {"a+c b+d c>e d>e", "ab+e"},
      {"a>b b+f b>c", "a+f a>c"},
      {"+a a>b", "+b"},
      {"a+b b!", ""},
      {"+a a! b! +b c=d", "c=d"},
      {"a>ab b>c", "a>a a>c a>a"},
      {"a+c b>d e!", "a+c b>d e!"},
      {"a>b a+c d&e", "a>b a+c d>e"},
      {"a>bc", "a/bc"},
      {"a>b a>c", "a/bc"},
      {"a+bc", "a+b a+c"},
      {"a+c b+c", "ab+c"},
      {"a>b c=d", "a>b c=d"},
      {"a+c b>a a>d", "a+c ba>d"},
  };
  for (const auto& [before, after] : cases) {
    const auto journal = Make(before);
    journal->Tass();
    EXPECT_EQ(Text(*journal), after) << before;
  }
}

// A history of a thousand objects, more than a pass keeps on its stack: each step replaces the last object, every
// tenth also makes a temporary one and deletes it, and the last is split.
TEST_F(Journal, ACompactionOfALongHistoryLeadsFromItsFirstObjectToItsLastOnes) {
  constexpr int kNbSteps = 1000, kTemporaryEvery = 10;
  const auto journal = Make("");
  ZIMGeometry* last = Object('a');
  for (int step = 0; step < kNbSteps; ++step) {
    ZIMGeometry* next = _Factory->CreateCartesianPoint({0, 0, 0});
    journal->Report(kModification, {last}, {next});
    if (step % kTemporaryEvery == 0) {
      ZIMGeometry* temporary = _Factory->CreateCartesianPoint({0, 0, 0});
      journal->Report(kCreation, {}, {temporary});
      journal->ReportDeletion(temporary);
    }
    last = next;
  }
  journal->Report(kSubdivision, {last}, Objects("bc"));
  journal->Tass();
  EXPECT_EQ(Text(*journal), "a/bc");
  EXPECT_EQ(Lasts(*journal, 'a'), "bc");
}

TEST_F(Journal, CompactionKeepsTheAnswersOfRandomHistories) {
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    const std::string firsts = "abcd";
    std::string alive = firsts, text;
    for (char fresh = 'e'; fresh < 'u' && alive.size() > 1;) {
      std::ranges::shuffle(alive, random);
      const char sign = "++>>//&!"[random() % 8];
      const std::string sources = alive.substr(0, sign == '&' ? 2 : sign == '+' ? 1 + random() % 2 : 1);
      std::string results = sign == '>' && random() % 3 == 0 ? sources : "";
      for (int count = sign == '!' ? 0 : sign == '/' ? 2 : 1; count > 0; --count) results += fresh++;
      alive = alive.substr(sign == '+' ? 0 : sources.size()) + results;
      text += sources + sign + results + (random() % 4 ? " " : "1 ");
    }

    const auto journal = Make(text), compacted = journal->Duplicate();
    // A copy never asked answers by a pass over its items; the journal, once asked, from its index: it is asked once
    // first, so that each answer of a pass is held against one of the index.
    Lasts(*journal, firsts[0]);
    for (const ZIMQRXJournalRequest request : {kReplacements, kCreations})
      for (const char first : firsts)
        ASSERT_EQ(Lasts(*journal->Duplicate(), first, request), Lasts(*journal, first, request)) << text << first;
    // Asked at once, with a repeat and a null among them, each object gets the answer it gets alone.
    const std::string asked = firsts + firsts[0] + alive;
    std::vector<ZIMGeometry*> objects;
    for (const char name : asked) objects.push_back(Object(name));
    objects.push_back(nullptr);
    for (const ZIMQRXJournalRequest request : {kReplacements, kCreations}) {
      std::vector<ZIMListPtrZIMGeometry> images;
      journal->FindLastsOfEach(objects, images, request);
      ASSERT_EQ(images.size(), objects.size()) << text;
      for (std::size_t place = 0; place < asked.size(); ++place)
        ASSERT_EQ(Names(images[place]), Lasts(*journal, asked[place], request)) << text << asked[place];
      ASSERT_TRUE(images.back().IsEmpty()) << text;
    }
    for (const char first : firsts) {
      const bool isLast = Lasts(*journal, first).find(first) != std::string::npos;
      ASSERT_EQ(journal->Duplicate()->IsLastImage(Object(first)), isLast) << first;
      ASSERT_EQ(journal->IsLastImage(Object(first)), isLast) << first;
    }
    compacted->Tass();
    const std::string once = Text(*compacted);
    SCOPED_TRACE(text + "became " + once);
    for (const ZIMQRXJournalRequest request : {kReplacements, kCreations})
      for (const char first : firsts)
        ASSERT_EQ(Sorted(Lasts(*compacted, first, request)), Sorted(Lasts(*journal, first, request))) << first;
    for (const char last : alive) ASSERT_EQ(Sorted(Firsts(*compacted, last)), Sorted(Firsts(*journal, last))) << last;
    for (const char name : once) ASSERT_TRUE(name < 'a' || (firsts + alive).find(name) != std::string::npos) << name;
    compacted->Tass();
    ASSERT_EQ(Text(*compacted), once);
  }
}

TEST_F(Journal, LastsFoundBeforehandAreTheJournalsOwnUntilAJournalChanges) {
  const auto journal = Make("a>b b/cd e>f");
  ZIMQRXJournalLasts lasts(*journal);
  ASSERT_TRUE(lasts.WantsObjects());
  lasts.Find({Object('a'), nullptr, Object('e'), Object('a')});
  const auto found = [&](char iName) {
    ZIMListPtrZIMGeometry images;
    lasts.FindLasts(Object(iName), images);
    return Names(images);
  };
  EXPECT_EQ(found('a'), "cd");
  EXPECT_EQ(found('e'), "f");
  // An object not given is asked of the journal, and so is every object once a journal has changed.
  EXPECT_EQ(found('b'), "cd");
  journal->Report(kModification, {Object('f')}, {Object('g')});
  EXPECT_EQ(found('e'), "g");
  // Asked twice, the journal has its index, and answers each question itself.
  EXPECT_FALSE(ZIMQRXJournalLasts(*journal).WantsObjects());
}

TEST_F(Journal, AskedLastsAreTheJournalsOwnUntilAJournalChanges) {
  const auto journal = Make("a>b b/cd a+e f>g");
  ZIMQRXJournalAskedLasts lasts(*journal, kCreations);
  const auto found = [&](char iName) {
    ZIMListPtrZIMGeometry images;
    lasts.FindLasts(Object(iName), images);
    return Names(images);
  };
  // More objects than the journal remembers answers of, each asked twice.
  for (int round = 0; round < 2; ++round)
    for (const char name : std::string("abcdefg")) ASSERT_EQ(found(name), Lasts(*journal, name, kCreations)) << name;
  EXPECT_EQ(found('c'), "c");
  journal->Report(kModification, {Object('c')}, {Object('h')});
  EXPECT_EQ(found('c'), "h");
  EXPECT_EQ(Sorted(found('a')), "deh");
}

// The objects of two factories made in the same order have the same tags: a journal tells them apart all the same, by
// its first pass, its index and its compaction, when more of them than a look through a short list takes are named.
TEST_F(Journal, ObjectsOfTwoFactoriesWithTheSameTagsAreToldApart) {
  ZIMGeoFactory other;
  ZIMListPtrZIMGeometry inputs, outputs;
  ZIMQRXJournalList journal;
  for (int count = 0; count < 20; ++count) {
    inputs.Append(_Factory->CreateCartesianPoint({0, 0, 0}));
    outputs.Append(other.CreateCartesianPoint({0, 0, 0}));
    ASSERT_EQ(inputs.Last()->GetTag(), outputs.Last()->GetTag());
    journal.Report(kModification, {inputs.Last()}, {outputs.Last()});
  }
  std::vector<ZIMListPtrZIMGeometry> byPass;
  journal.FindLastsOfEach(std::span(inputs.begin(), inputs.end()), byPass);
  for (const bool isCompacted : {false, true}) {
    if (isCompacted) journal.Tass();
    for (int pos = 1; pos <= inputs.Size(); ++pos) {
      ZIMListPtrZIMGeometry lasts, firsts;
      journal.FindLasts(inputs[pos], lasts);
      journal.FindFirsts(outputs[pos], firsts);
      EXPECT_EQ(lasts, ZIMListPtrZIMGeometry{outputs[pos]}) << pos;
      EXPECT_EQ(firsts, ZIMListPtrZIMGeometry{inputs[pos]}) << pos;
      EXPECT_EQ(byPass[static_cast<std::size_t>(pos - 1)], ZIMListPtrZIMGeometry{outputs[pos]}) << pos;
      EXPECT_FALSE(journal.IsLastImage(inputs[pos])) << pos;
      EXPECT_TRUE(journal.IsLastImage(outputs[pos])) << pos;
    }
  }
}

// A journal's index keeps the objects that its items no longer name, which a collection may free and a new object then
// take the room of: the index tells the newcomers apart from the objects gone by their own tags, also as it grows.
TEST_F(Journal, AnIndexTellsNewcomersFromTheObjectsGoneWhoseRoomTheyTake) {
  constexpr int kNbGone = 8;
  ZIMQRXJournalList journal;
  ZIMListPtrZIMGeometry gone;
  for (int k = 0; k < kNbGone; ++k) {
    gone.Append(_Factory->CreateCartesianPoint({0, 0, 0}));
    journal.Report(kModification, {_Factory->CreateCartesianPoint({0, 0, 0})}, {gone.Last()});
  }
  // Asked twice, so that the second question builds its index.
  for (int ask = 0; ask < 2; ++ask) {
    ZIMListPtrZIMGeometry firsts;
    journal.FindFirsts(gone[1], firsts);
  }
  journal.ForgetObjects(gone);
  _Factory->Collect();
  std::vector<std::pair<ZIMGeometry*, ZIMGeometry*>> named;
  int nbInRoomOfGone = 0;
  for (int k = 0; k < 200; ++k) {
    ZIMGeometry* source = _Factory->CreateCartesianPoint({0, 0, 0});
    ZIMGeometry* result = _Factory->CreateCartesianPoint({0, 0, 0});
    nbInRoomOfGone += std::ranges::find(gone, result) != gone.end();
    journal.Report(kModification, {source}, {result});
    named.emplace_back(source, result);
  }
  // The store gives freed room to the next objects, but for the sanitizers, which hold freed room back; there the index
  // still grows past the objects gone, which they would tell of if it read them.
  if constexpr (!kIsAddressSanitized) {
    ASSERT_GT(nbInRoomOfGone, 0);
  }
  for (const auto& [source, result] : named) {
    ZIMListPtrZIMGeometry firsts;
    journal.FindFirsts(result, firsts);
    EXPECT_EQ(firsts, ZIMListPtrZIMGeometry{source});
  }
}

// Answers found ahead for a few objects are those that the questions in turn would find, until a journal changes.
TEST_F(Journal, LastsFoundAheadAreThoseOfTheQuestionsInTurn) {
  const char* const text = "a>b b/cd e>f g!";
  const std::string asked = "aex";
  std::vector<std::string> answers;
  const auto written = Make(text);
  for (const char name : asked) answers.push_back(Lasts(*written, name));
  const auto journal = Make(text);
  ZIMGeometry* const objects[] = {Object('a'), Object('e'), nullptr, Object('x')};
  journal->FindLastsAhead(objects);
  for (std::size_t place = 0; place < asked.size(); ++place)
    EXPECT_EQ(Lasts(*journal, asked[place]), answers[place]) << asked[place];
  // Answered from what was found ahead, the questions built no index.
  EXPECT_TRUE(ZIMQRXJournalLasts(*journal).WantsObjects());
  Write(*journal, "f>h");
  EXPECT_EQ(Lasts(*journal, 'e'), "h");
  EXPECT_EQ(Lasts(*journal, 'a'), "cd");
}

// Items made on a thread that ends, some freed there after its shelf of items has gone, some handed over and freed
// here: a journal written there answers as one written here.
TEST_F(Journal, AJournalWrittenOnAThreadThatEndsAnswersAsOneWrittenHere) {
  const char* const text = "a>b b/cd e>f g! c&eh";
  const auto here = Make(text);
  std::shared_ptr<ZIMQRXJournalList> there;
  std::thread([&] {
    // Made before the thread's first item, so released after its shelf.
    thread_local std::shared_ptr<ZIMQRXJournalList> kept;
    Make(text);
    kept = Make(text);
    there = Make(text);
  }).join();
  Write(*there, "i>j");
  Write(*here, "i>j");
  for (const char name : std::string("abcegij")) EXPECT_EQ(Lasts(*there, name), Lasts(*here, name)) << name;
}

TEST_F(Journal, AMergeHandsAFlatJournalOverAndCopiesANestedOne) {
  const auto official = Make("a>b");
  // The official journal's index is built by the second query, and must hear of the items that arrive; the answer that
  // the first one gave, remembered, must not outlive them.
  EXPECT_EQ(Lasts(*official, 'a'), "b");
  EXPECT_EQ(Lasts(*official, 'b'), "b");
  const auto flat = Make("b>c c>d");
  UpdateOfficialJournalWithPrivate(official.get(), flat.get(), false);
  EXPECT_EQ(Text(*official), "a>b b>c c>d");
  EXPECT_EQ(Lasts(*official, 'a'), "d");
  EXPECT_EQ(Text(*flat), "");

  const auto outer = Make(""), nested = Make("d>e");
  outer->InsertJournal(nested);
  UpdateOfficialJournalWithPrivate(official.get(), nested.get(), true);
  EXPECT_EQ(Lasts(*official, 'a'), "e");
  EXPECT_EQ(Lasts(*outer, 'd'), "e");
  Write(*official, "e>f");
  EXPECT_EQ(Lasts(*outer, 'd'), "e");
}

// An empty official journal takes a private journal's items where they stand, with the private index if it was asked
// before: it answers as if they had been written in it, by a pass or from an index, and hears of what is written or
// edited in it afterwards.
TEST_F(Journal, AnEmptyJournalTakesAnotherWhole) {
  const auto second = [](ZIMQRXJournalList& ioJournal) { return ioJournal.GetItems()[2]; };
  const struct {
    const char* name;
    std::function<void(ZIMQRXJournalList&)> edit;
    const char* text;
    char asked;
    const char* lasts;
  } rows[] = {
      {"nothing", [](ZIMQRXJournalList&) {}, "a>b b/cd", 'a', "cd"},
      {"an item written", [&](ZIMQRXJournalList& ioJournal) { Write(ioJournal, "c>e"); }, "a>b b/cd c>e", 'a', "de"},
      {"new sources", [&](ZIMQRXJournalList& ioJournal) { second(ioJournal)->SetFirstObjs(Objects("g")); }, "a>b g/cd",
       'g', "cd"},
      {"new results", [&](ZIMQRXJournalList& ioJournal) { second(ioJournal)->SetLastObjs(Objects("f")); }, "a>b b/f",
       'a', "f"},
      {"an item set inactive", [&](ZIMQRXJournalList& ioJournal) { second(ioJournal)->SetActiveMode(false); }, "a>b",
       'a', "b"},
  };
  for (const auto& [name, edit, text, asked, lasts] : rows) {
    // The official journal is never asked, asked once, or asked twice, so that the second question builds an index of
    // nothing.
    for (const int nbOfficialQuestions : {0, 1, 2}) {
      for (const bool isPrivateIndexed : {true, false}) {
        SCOPED_TRACE(std::string(name) + ", official asked " + std::to_string(nbOfficialQuestions) + " times" +
                     (isPrivateIndexed ? ", from an indexed journal" : ", from a journal with no index"));
        const auto official = Make("");
        for (const char question : std::string("ab").substr(0, nbOfficialQuestions))
          EXPECT_EQ(Lasts(*official, question), std::string(1, question));
        const auto flat = Make("a>b b/cd");
        // Asked twice, so that the second question builds its index.
        if (isPrivateIndexed) {
          EXPECT_EQ(Lasts(*flat, 'a'), "cd");
          EXPECT_EQ(Lasts(*flat, 'b'), "cd");
        }
        UpdateOfficialJournalWithPrivate(official.get(), flat.get(), false);
        EXPECT_EQ(Text(*flat), "");
        EXPECT_EQ(Lasts(*flat, 'a'), "a");
        edit(*official);
        EXPECT_EQ(Text(*official), text);
        EXPECT_EQ(Lasts(*official, asked), lasts);
        // Asked again past an item about other objects, from an index where the first question may have made none.
        Write(*official, "x>y");
        EXPECT_EQ(Lasts(*official, asked), lasts);
      }
    }
  }
}

// An empty journal that takes a private one to be compacted compacts it at its first use: whatever that use is, the
// journal holds and answers what it would have if the private journal had been compacted before the hand-over.
TEST_F(Journal, AJournalTakenWholeToBeCompactedAnswersAsTheCompactedJournalAtItsFirstUse) {
  using Held = std::shared_ptr<ZIMQRXJournalList>;
  const auto itemsAbout = [&](const ZIMQRXJournalList& iJournal, char iName) {
    ZIMListPtrZIMQRXJournalItem items;
    iJournal.SearchReportsAbout(Object(iName), items);
    std::string text;
    for (const ZIMQRXJournalItem* item : items) text += Text(*item) + ' ';
    return text;
  };
  const struct {
    const char* name;
    std::function<std::string(Held&)> use;
  } rows[] = {
      {"its items", [&](Held& ioJournal) { return Text(*ioJournal); }},
      {"the last images of an intermediate", [&](Held& ioJournal) { return Lasts(*ioJournal, 'b'); }},
      {"the last images of a first object, then of an intermediate",
       [&](Held& ioJournal) { return Lasts(*ioJournal, 'a') + '|' + Lasts(*ioJournal, 'b'); }},
      {"whether an intermediate is a last image",
       [&](Held& ioJournal) { return std::to_string(ioJournal->IsLastImage(Object('b'))); }},
      {"the last images of each of several objects",
       [&](Held& ioJournal) {
         ZIMGeometry* const asked[] = {Object('a'), Object('b')};
         std::vector<ZIMListPtrZIMGeometry> images;
         ioJournal->FindLastsOfEach(asked, images);
         return Names(images[0]) + '|' + Names(images[1]);
       }},
      {"the last images found ahead",
       [&](Held& ioJournal) {
         ZIMGeometry* const asked[] = {Object('a'), Object('b')};
         ioJournal->FindLastsAhead(asked);
         return Lasts(*ioJournal, 'b');
       }},
      {"the first objects of a last one", [&](Held& ioJournal) { return Firsts(*ioJournal, 'd'); }},
      {"the items about an intermediate", [&](Held& ioJournal) { return itemsAbout(*ioJournal, 'b'); }},
      {"a visit",
       [&](Held& ioJournal) {
         ZIMQRXJournalList::VisitMark mark;
         return Visited(*ioJournal, mark);
       }},
      {"an item written", [&](Held& ioJournal) { return (Write(*ioJournal, "c>e"), Text(*ioJournal)); }},
      {"objects forgotten",
       [&](Held& ioJournal) { return (ioJournal->ForgetObjects(Objects("c")), Text(*ioJournal)); }},
      {"a copy", [&](Held& ioJournal) { return Text(*ioJournal->Duplicate()); }},
      {"a hand-over to a journal with an item",
       [&](Held& ioJournal) {
         const auto taker = Make("x>y");
         UpdateOfficialJournalWithPrivate(taker.get(), ioJournal.get(), false);
         return Text(*taker) + '|' + Lasts(*taker, 'b');
       }},
      {"a merge into an empty journal that compacts it",
       [&](Held& ioJournal) {
         const auto taker = Make("");
         UpdateOfficialJournalWithPrivate(taker.get(), ioJournal.get(), true);
         return Lasts(*taker, 'b') + '|' + Text(*taker);
       }},
      {"a journal nested in it",
       [&](Held& ioJournal) {
         ioJournal->InsertJournal(Make("d>e"));
         return Text(*ioJournal) + '|' + Lasts(*ioJournal, 'a');
       }},
      {"nested in another",
       [&](Held& ioJournal) {
         const auto outer = Make("x>y");
         outer->InsertJournal(ioJournal);
         return Lasts(*outer, 'b') + '|' + Text(*outer);
       }},
  };
  for (const auto& [name, use] : rows) {
    SCOPED_TRACE(name);
    // The private journal's intermediate, b, is gone from the compacted one, which answers for it as for any object
    // that it does not name.
    Held compacted = Make(""), taken = Make("");
    const auto first = Make("a>b b/cd");
    first->Tass();
    UpdateOfficialJournalWithPrivate(compacted.get(), first.get(), false);
    const std::string expected = use(compacted);
    UpdateOfficialJournalWithPrivate(taken.get(), Make("a>b b/cd").get(), true);
    EXPECT_EQ(use(taken), expected);
  }
  Held taken = Make("");
  UpdateOfficialJournalWithPrivate(taken.get(), Make("a>b b/cd").get(), true);
  EXPECT_EQ(Text(*taken), "a/cd");
}

// A copy into an empty journal shares the items until either journal edits one or hands it out: each answers as a
// journal written with its own text would, after an edit of either, a compaction, a hand-over or the other's end, and
// an edit of the original afterwards is not seen in the copy.
TEST_F(Journal, ACopyAnswersAsItsOwnItemsWouldWhateverEitherJournalDoes) {
  using Held = std::shared_ptr<ZIMQRXJournalList>;
  const auto second = [](ZIMQRXJournalList& ioJournal) { return ioJournal.GetItems()[2]; };
  const auto handOverAndEdit = [&](Held& ioJournal) {
    const auto taker = Make("");
    UpdateOfficialJournalWithPrivate(taker.get(), ioJournal.get(), false);
    second(*taker)->SetLastObjs(Objects("f"));
  };
  const auto answersAsWritten = [&](const Held& iJournal, const char* iText) {
    if (!iText) return;
    EXPECT_EQ(Text(*iJournal), iText);
    for (const char asked : std::string("abcd"))
      EXPECT_EQ(Lasts(*iJournal, asked), Lasts(*Make(iText), asked)) << asked;
  };
  const char* const written = "a>b b/cd";
  const struct {
    const char* name;
    std::function<void(Held&, Held&)> edit;
    /// Null once the journal is gone.
    const char* original;
    const char* copy;
  } rows[] = {
      {"nothing", [](Held&, Held&) {}, written, written},
      {"an item written in the original", [&](Held& ioOriginal, Held&) { Write(*ioOriginal, "c>e"); }, "a>b b/cd c>e",
       written},
      {"new results in the original", [&](Held& ioOriginal, Held&) { second(*ioOriginal)->SetLastObjs(Objects("f")); },
       "a>b b/f", written},
      {"a new type in the original", [&](Held& ioOriginal, Held&) { second(*ioOriginal)->ChangeType(kCopy); },
       "a>b b=cd", written},
      {"an item of the original set inactive",
       [&](Held& ioOriginal, Held&) { second(*ioOriginal)->SetActiveMode(false); }, "a>b", written},
      {"an info in the original",
       [&](Held& ioOriginal, Held&) { second(*ioOriginal)->SetAssociatedInfo(ZIMQRXJournalInfo(7)); }, "a>b b/cd7",
       written},
      {"objects forgotten in the original", [&](Held& ioOriginal, Held&) { ioOriginal->ForgetObjects(Objects("d")); },
       "a>b b/c", written},
      {"the original compacted", [](Held& ioOriginal, Held&) { ioOriginal->Tass(); }, "a/cd", written},
      {"the original handed over", [&](Held& ioOriginal, Held&) { handOverAndEdit(ioOriginal); }, "", written},
      {"the original gone", [](Held& ioOriginal, Held&) { ioOriginal.reset(); }, nullptr, written},
      {"an item written in the copy", [&](Held&, Held& ioCopy) { Write(*ioCopy, "c>e"); }, written, "a>b b/cd c>e"},
      {"new results in the copy", [&](Held&, Held& ioCopy) { second(*ioCopy)->SetLastObjs(Objects("f")); }, written,
       "a>b b/f"},
      {"objects forgotten in the copy", [&](Held&, Held& ioCopy) { ioCopy->ForgetObjects(Objects("d")); }, written,
       "a>b b/c"},
      {"the copy compacted", [](Held&, Held& ioCopy) { ioCopy->Tass(); }, written, "a/cd"},
      {"the copy handed over", [&](Held&, Held& ioCopy) { handOverAndEdit(ioCopy); }, written, ""},
      {"the copy handed over to a journal with an item, then the original edited",
       [&](Held& ioOriginal, Held& ioCopy) {
         const auto taker = Make("x>y");
         UpdateOfficialJournalWithPrivate(taker.get(), ioCopy.get(), false);
         ioOriginal->ForgetObjects(Objects("abcd"));
         answersAsWritten(taker, "x>y a>b b/cd");
       },
       "", ""},
      {"the copy handed over to a nested journal, then the original edited",
       [&](Held& ioOriginal, Held& ioCopy) {
         const auto outer = Make(""), taker = Make("");
         outer->InsertJournal(taker);
         UpdateOfficialJournalWithPrivate(taker.get(), ioCopy.get(), false);
         // Asked twice, so that the outer journal builds its index.
         EXPECT_EQ(Lasts(*outer, 'a'), "cd");
         EXPECT_EQ(Lasts(*outer, 'b'), "cd");
         second(*ioOriginal)->SetLastObjs(Objects("f"));
         answersAsWritten(outer, written);
       },
       "a>b b/f", ""},
      {"the copy handed back to the original, then the original edited",
       [&](Held& ioOriginal, Held& ioCopy) {
         UpdateOfficialJournalWithPrivate(ioOriginal.get(), ioCopy.get(), false);
         EXPECT_EQ(Lasts(*ioOriginal, 'a'), "cd");
         EXPECT_EQ(Lasts(*ioOriginal, 'b'), "cd");
         const ZIMListPtrZIMQRXJournalItem items = ioOriginal->GetItems();
         ASSERT_EQ(items.Size(), 4);
         items[4]->SetLastObjs(Objects("f"));
         // A walk by entries meets each once.
         int nbWalked = 0;
         for (const ZIMQRXJournalEntry* entry = ioOriginal->Next(nullptr); entry && nbWalked < 5;
              entry = ioOriginal->Next(entry))
           ++nbWalked;
         EXPECT_EQ(nbWalked, 4);
       },
       "a>b b/cd a>b b/f", ""},
      {"the copy gone", [](Held&, Held& ioCopy) { ioCopy.reset(); }, written, nullptr},
  };
  for (const auto& [name, edit, original, copy] : rows) {
    for (const bool isCopyIndexed : {false, true}) {
      SCOPED_TRACE(std::string(name) + (isCopyIndexed ? ", the copy indexed" : ""));
      Held originalJournal = Make(written), copyJournal = Make("");
      originalJournal->Duplicate(copyJournal.get());
      // Asked twice, so that the second question builds its index.
      if (isCopyIndexed) {
        EXPECT_EQ(Lasts(*copyJournal, 'a'), "cd");
        EXPECT_EQ(Lasts(*copyJournal, 'b'), "cd");
      }
      edit(originalJournal, copyJournal);
      answersAsWritten(originalJournal, original);
      answersAsWritten(copyJournal, copy);
      if (!originalJournal) continue;
      originalJournal->ForgetObjects(Objects("abcdef"));
      answersAsWritten(copyJournal, copy);
    }
  }
}

TEST_F(Journal, PinsWhatItNamesAndNothingElse) {
  auto journal = Make("a>b b>c");
  _Factory->Collect();
  EXPECT_EQ(_Factory->GetNbStoredObjects(), 3);
  journal->Tass();
  _Factory->Collect();
  EXPECT_EQ(_Factory->GetNbStoredObjects(), 2);
  _Factory.reset();
  EXPECT_EQ(journal->GetItems()[1]->GetConstructedObject()->GetFactory(), nullptr);
}

// A private journal compacted into an empty one lets go of its intermediates at once, as its own compaction would: a
// collection before anything reads the journal frees them.
TEST_F(Journal, AJournalTakenCompactedPinsNoIntermediate) {
  const auto taken = Make("");
  UpdateOfficialJournalWithPrivate(taken.get(), Make("a>b b>c").get(), true);
  _Factory->Collect();
  EXPECT_EQ(_Factory->GetNbStoredObjects(), 2);
  EXPECT_EQ(Text(*taken), "a>c");
}

}  // namespace
