#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/sanitizer.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_edits.h"
#include "ribbon/propagation/border_verdicts.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopTools.h"
#include "topops/body_builders.h"

namespace {

using Verdicts = ZIMBorderVerdicts;

class BorderVerdictsTest : public testing::Test {
 protected:
  BorderVerdictsTest() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)) { _Box->GetAllCells(kEdgeDimension, _Edges); }

  /// The question of a sharp border at the link of that edge.
  Verdicts::Question AtEdge(int iEdge) const {
    Verdicts::Question question;
    question.body = _Box;
    question.link = _Edges[iEdge];
    return question;
  }

  /// Records a vertex of the box as lying in a face, then withdraws the record: two changes of records, and the box as
  /// it was.
  void ChangeARecord() const {
    ZIMListPtrZIMCell vertices, faces;
    _Box->GetAllCells(kVertexDimension, vertices);
    _Box->GetAllCells(kFaceDimension, faces);
    ZIMTopCutting::Unset(ZIMTopCutting::Set({.guest = vertices[1], .host = faces[1]}));
  }

  /// The verdict that the test would give now, and whether it ran.
  struct Asked {
    bool verdict;
    bool hasRun;
  };
  Asked Ask(const Verdicts::Question& iQuestion, bool iVerdict, bool iLasting = true,
            const std::function<void()>& iWhileTesting = {}) {
    bool hasRun = false;
    const auto test = [&] {
      hasRun = true;
      if (iWhileTesting) iWhileTesting();
      Verdicts::Answer answer;
      answer.verdict = iVerdict;
      answer.isLasting = iLasting;
      return answer;
    };
    bool isKept = false;
    const bool verdict = _Verdicts.Ask(iQuestion, _Edges[1], test, &isKept).verdict;
    EXPECT_EQ(isKept, !hasRun);
    return {verdict, hasRun};
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  ZIMListPtrZIMCell _Edges;
  Verdicts _Verdicts;
};

TEST_F(BorderVerdictsTest, AnAnswerHoldsUntilTheTopologyOrAShapeChanges) {
  ASSERT_GE(_Edges.Size(), 12);
  const struct {
    std::string change;
    std::function<void()> apply;
    bool isAskedAgain;
  } cases[] = {
      {"nothing", [] {}, false},
      {"a cutting record", [&] { ChangeARecord(); }, true},
      {"a new stamp", [&] { _Edges[5]->NoteShapeChange(); }, true},
      {"a relinked shape", [&] { ZIMShapeEdits::Note(_Edges[7], ZIMShapeEdits::Kind::kRelinked); }, true},
      {"a reshaped shape", [&] { ZIMShapeEdits::Note(_Edges[9], ZIMShapeEdits::Kind::kReshaped); }, true},
  };
  for (const auto& [change, apply, isAskedAgain] : cases) {
    SCOPED_TRACE(change);
    _Verdicts = Verdicts();
    ASSERT_TRUE(Ask(AtEdge(1), true).hasRun);
    apply();
    const Asked again = Ask(AtEdge(1), false);
    EXPECT_EQ(again.hasRun, isAskedAgain);
    // A kept answer is the first test's; a new one is the second's, and is kept in its place.
    EXPECT_EQ(again.verdict, !isAskedAgain);
    EXPECT_FALSE(Ask(AtEdge(1), true).hasRun);
  }
}

// A skin's shell bounds no cell, so an edit of it gives no cell a new stamp; nor does a new domain of a body. A free
// border found through either must still be found again once it has changed.
TEST_F(BorderVerdictsTest, AFreeBorderIsFoundAgainOnceTheSkinOrTheBodysDomainsChange) {
  ZIMEdge* edge = ZIMCast<ZIMEdge>(_Edges[1]);
  ZIMFace* faces[2] = {nullptr, nullptr};
  ASSERT_EQ(ZIMTopTools::GetBnddFacesOnShell(edge, nullptr, _Box, faces, 2), 2);
  // A body whose skin holds a copy of one face along the edge, and another shell that holds a copy of the other.
  struct Skins {
    ZIMBody* body;
    ZIMShell* skin;
    ZIMShell* other;
  };
  const auto makeSkins = [&] {
    Skins skins{_Factory.CreateBody(), nullptr, nullptr};
    skins.skin = skins.body->CreateShell();
    skins.skin->AddCell(skins.body->CopyFace(faces[0]));
    skins.body->AddDomain(skins.skin);
    skins.other = skins.body->CreateShell();
    skins.other->AddCell(skins.body->CopyFace(faces[1]));
    return skins;
  };

  const struct {
    std::string change;
    bool isShellAsked;
    std::function<void(const Skins&)> apply;
  } cases[] = {
      {"a face added to the skin", true, [](const Skins& iSkins) { iSkins.skin->AddCell(iSkins.other->GetCell(1)); }},
      {"a domain added to the body", false, [](const Skins& iSkins) { iSkins.body->AddDomain(iSkins.other); }},
  };
  for (const auto& [change, isShellAsked, apply] : cases) {
    SCOPED_TRACE(change);
    _Verdicts = Verdicts();
    const Skins skins = makeSkins();
    Verdicts::Question question = AtEdge(1);
    question.test = Verdicts::Test::kFree;
    question.body = skins.body;
    question.shell = isShellAsked ? skins.skin : nullptr;
    const auto isFree = [&] {
      ZIMFace* found[2] = {nullptr, nullptr};
      return Verdicts::Answer{ZIMTopTools::GetBnddFacesOnShell(edge, question.shell, skins.body, found, 2) < 2};
    };
    ASSERT_TRUE(_Verdicts.Ask(question, edge, isFree).verdict);
    apply(skins);
    ASSERT_FALSE(isFree().verdict);
    EXPECT_FALSE(_Verdicts.Ask(question, edge, isFree).verdict);
  }
}

// A skin that is freed may leave its place to a shell made after it, which may have had as many edits by then: a free
// border found in the first is no answer about the second.
TEST_F(BorderVerdictsTest, AFreeBorderOfAFreedSkinIsNotTakenForOneOfAShellMadeInItsPlace) {
  ZIMEdge* edge = ZIMCast<ZIMEdge>(_Edges[1]);
  ZIMFace* faces[2] = {nullptr, nullptr};
  ASSERT_EQ(ZIMTopTools::GetBnddFacesOnShell(edge, nullptr, _Box, faces, 2), 2);
  ZIMBody* body = _Factory.CreateBody();
  ZIMFace* first = body->CopyFace(faces[0]);
  ZIMFace* second = body->CopyFace(faces[1]);
  // Another body holds the two faces, which outlive the skin.
  ZIMBody* holder = _Factory.CreateBody();
  ZIMShell* held = holder->CreateShell();
  held->AddCell(first);
  held->AddCell(second);
  holder->AddDomain(held);
  Verdicts::Question question = AtEdge(1);
  question.test = Verdicts::Test::kFree;
  question.body = body;
  const auto isFree = [&] {
    ZIMFace* found[2] = {nullptr, nullptr};
    return Verdicts::Answer{ZIMTopTools::GetBnddFacesOnShell(edge, question.shell, body, found, 2) < 2};
  };

  // Two edits leave the first face alone in the skin; the shell made in its place takes both faces in two.
  ZIMShell* skin = body->CreateShell();
  skin->AddCell(second);
  skin->ReplaceCell(second, first);
  body->AddDomain(skin);
  question.shell = skin;
  ASSERT_TRUE(_Verdicts.Ask(question, edge, isFree).verdict);
  body->RemoveDomain(skin);
  _Factory.Remove(skin);
  _Factory.Collect();
  ZIMShell* next = body->CreateShell();
  next->AddCell(first);
  next->AddCell(second);
  body->AddDomain(next);
  // The store gives the freed place to the next shell, but for the sanitizers, which hold freed room back.
  if constexpr (!kIsAddressSanitized) {
    ASSERT_EQ(next, skin);
  }
  question.shell = next;
  ASSERT_FALSE(isFree().verdict);
  EXPECT_FALSE(_Verdicts.Ask(question, edge, isFree).verdict);
}

TEST_F(BorderVerdictsTest, OnlyTheSameQuestionFindsAnAnswer) {
  ASSERT_TRUE(Ask(AtEdge(1), true).hasRun);
  Verdicts::Question free = AtEdge(1);
  free.test = Verdicts::Test::kFree;
  Verdicts::Question otherVertex = AtEdge(1);
  otherVertex.type = kContactOnBorder;
  for (const Verdicts::Question& question : {AtEdge(2), free, otherVertex}) EXPECT_TRUE(Ask(question, false).hasRun);
  EXPECT_TRUE(Ask(AtEdge(1), false).verdict);
}

TEST_F(BorderVerdictsTest, AnAnswerIsKeptOnlyWhenItLastsAndTheTestChangedNothing) {
  EXPECT_TRUE(Ask(AtEdge(1), true, false).hasRun);
  EXPECT_TRUE(Ask(AtEdge(1), true, false).hasRun);
  EXPECT_TRUE(Ask(AtEdge(2), true, true, [&] { ChangeARecord(); }).hasRun);
  EXPECT_TRUE(Ask(AtEdge(2), true).hasRun);
  EXPECT_FALSE(Ask(AtEdge(2), true).hasRun);
}

TEST_F(BorderVerdictsTest, TheOldestAnswerGivesWayToANinth) {
  for (int edge = 1; edge <= 9; ++edge) EXPECT_TRUE(Ask(AtEdge(edge), true).hasRun);
  for (int edge = 3; edge <= 9; ++edge) EXPECT_FALSE(Ask(AtEdge(edge), true).hasRun) << edge;
  EXPECT_TRUE(Ask(AtEdge(1), true).hasRun);
}

}  // namespace
