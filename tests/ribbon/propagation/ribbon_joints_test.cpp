#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "support/ribbon_on_box.h"

namespace {

using EndDeformation = ZIMTopRibGeoNuplet::EndDeformation;

/// A geometry that records what it is asked to become, and answers as told.
class DeformableGeoNuplet : public OffsetGeoNuplet {
 public:
  DeformableGeoNuplet(short iOrientation, int iResult) : _Result(iResult) { SetCommonTrackOrientation(iOrientation); }

  int Deform(const std::vector<ZIMPerEnd<EndDeformation>>& iTracks) override {
    asked.push_back(iTracks);
    return _Result;
  }

  std::vector<std::vector<ZIMPerEnd<EndDeformation>>> asked;

 private:
  int _Result;
};

/// A ribbon of three sections; the joint before section i is record i.
class RibbonJointsTest : public RibbonOnBoxTest {
 protected:
  static constexpr double kOnTrack = 4.5;

  RibbonJointsTest() : _Ribbon(MakeRibbon(MakeSections(3))) {}

  /// The record of a joint that says where one side of the joint must go on a support.
  void SetDeformation(int iJoint, int iSupport, int iSide, double iOnTrack, bool iAlsoOtherSide = false) {
    ZIMJointRecord& record = _Ribbon.GetJoint(iJoint);
    if (!record) record = std::make_unique<ZIMTopRibNupletConnexion>(2);
    record->hasDeformationData = true;
    auto supportRecord = std::make_unique<ZIMTopRibSuppConnexion>(nullptr, nullptr);
    for (const int side : kBothEnds) {
      if (side != iSide && !iAlsoOtherSide) continue;
      const ZIMCrvParam onTrack(iOnTrack + side);
      const ZIMSurParam target(iOnTrack, side);
      if (side == kAtStart)
        supportRecord->SetDataForDeformationStart(onTrack, target);
      else
        supportRecord->SetDataForDeformationEnd(onTrack, target);
    }
    record->SetSupp(iSupport - 1, std::move(supportRecord));
  }

  OpenRib& _Ribbon;
};

TEST_F(RibbonJointsTest, TheRecordsOfAJointSayWhereItsTracksMustMeet) {
  const ZIMCrvParam start(1.5), end(2.5);
  EXPECT_FALSE(_Ribbon.SetConnexionData(2, 1, start, end, kRecordGapFlagOnly, false));
  EXPECT_FALSE(_Ribbon.SetConnexionData(4, 1, start, end, kRecordBothParams, false));
  EXPECT_FALSE(_Ribbon.GetJoint(2));

  // A large gap alone leaves a record that asks for healing and holds no parameter.
  ASSERT_TRUE(_Ribbon.SetConnexionData(2, 1, start, end, kRecordGapFlagOnly, true));
  ZIMSupportFlags healed{};
  ASSERT_TRUE(_Ribbon.GetJoint(2));
  EXPECT_TRUE(_Ribbon.GetJoint(2)->IsHealingNeeded(healed));
  EXPECT_TRUE(healed[0] && !healed[1]);
  EXPECT_FALSE(_Ribbon.GetJoint(2)->hasHermetisationData);

  ASSERT_TRUE(_Ribbon.SetConnexionData(3, 2, start, end, kRecordBothParams, false));
  ASSERT_TRUE(_Ribbon.SetConnexionData(1, 1, start, end, kRecordStartParam, false));

  // A geometric section meets the joint before it at the joint's end parameters, the one after at its start ones.
  using Params = std::vector<std::optional<ZIMCrvParam>>;
  const Params none = {std::nullopt, std::nullopt};
  const struct {
    int first, last;
    bool isClosed;
    std::optional<Params> atStart, atEnd;
    bool isStartHealed, isEndHealed;
  } reads[] = {
      {1, 2, false, none, Params{std::nullopt, start}, false, false},
      {2, 2, false, std::nullopt, Params{std::nullopt, start}, true, false},
      {3, 3, false, Params{std::nullopt, end}, std::nullopt, false, false},
      {3, 3, true, Params{std::nullopt, end}, Params{start, std::nullopt}, false, false},
      {1, 1, false, none, std::nullopt, false, true},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(testing::Message() << read.first << " " << read.last << " " << read.isClosed);
    _Ribbon.SetType(read.isClosed ? ZIMRibClosure::kClosed : ZIMRibClosure::kUndecided);
    ZIMRibHermetisationEnd atStart, atEnd;
    EXPECT_EQ(_Ribbon.ComputeHermetisation(nullptr, read.first, read.last, atStart, atEnd), read.atStart || read.atEnd);
    EXPECT_EQ(atStart.needsHealing, read.isStartHealed);
    EXPECT_EQ(atEnd.needsHealing, read.isEndHealed);
    ASSERT_EQ(atStart.hasData, read.atStart.has_value());
    ASSERT_EQ(atEnd.hasData, read.atEnd.has_value());
    EXPECT_EQ(atStart.params, read.atStart.value_or(Params()));
    EXPECT_EQ(atEnd.params, read.atEnd.value_or(Params()));
  }

  // Removing the last support record of a joint removes the joint.
  EXPECT_TRUE(_Ribbon.SetConnexionData(3, 2, start, end, kRecordNothing, false));
  EXPECT_FALSE(_Ribbon.GetJoint(3));
  EXPECT_TRUE(_Ribbon.SetConnexionData(1, 0, start, end, kRecordNothing, false));
  EXPECT_FALSE(_Ribbon.GetJoint(1));
}

TEST_F(RibbonJointsTest, DeformationDataStayUntilADeformationUsesThem) {
  // Nothing asked: nothing done.
  DeformableGeoNuplet untouched(1, 1);
  EXPECT_FALSE(_Ribbon.ComputeDeformation(&untouched, 2, 2));
  EXPECT_TRUE(untouched.asked.empty());

  // The section's start on support 1 goes where joint 2 puts its end; the section's end on support 2 where joint 3 puts
  // its start.
  SetDeformation(2, 1, kAtEnd, kOnTrack);
  SetDeformation(3, 2, kAtStart, 2 * kOnTrack, true);
  for (const short orientation : {1, -1}) {
    SCOPED_TRACE(orientation);
    DeformableGeoNuplet refusing(orientation, -2);
    EXPECT_TRUE(_Ribbon.ComputeDeformation(&refusing, 2, 2));
    ASSERT_EQ(refusing.asked.size(), 1u);
    const std::vector<ZIMPerEnd<EndDeformation>>& tracks = refusing.asked.front();
    ASSERT_EQ(tracks.size(), 2u);
    // The geometry runs against the ribbon when its orientation is -1.
    const EndDeformation& start = orientation == 1 ? tracks[0].start : tracks[0].end;
    const EndDeformation& end = orientation == 1 ? tracks[1].end : tracks[1].start;
    ASSERT_TRUE(start.onTrack && start.target && end.onTrack);
    EXPECT_EQ(start.onTrack->GetValue(), kOnTrack + 1);
    EXPECT_EQ(start.target->GetParamV(), 1);
    EXPECT_EQ(end.onTrack->GetValue(), 2 * kOnTrack - 1);
    EXPECT_FALSE((orientation == 1 ? tracks[0].end : tracks[0].start).onTrack);
    // A refused deformation leaves its data for a later try.
    ASSERT_TRUE(_Ribbon.GetJoint(2) && _Ribbon.GetJoint(3));
    EXPECT_TRUE(_Ribbon.GetJoint(2)->GetSupp(0)->deformation.end);
  }

  // A geometry without orientation is not deformed, and the data are used up: all of joint 2, and the start of
  // joint 3, whose end is for the next section.
  DeformableGeoNuplet flat(0, 1);
  EXPECT_TRUE(_Ribbon.ComputeDeformation(&flat, 2, 2));
  EXPECT_TRUE(flat.asked.empty());
  EXPECT_FALSE(_Ribbon.GetJoint(2));
  ASSERT_TRUE(_Ribbon.GetJoint(3) && _Ribbon.GetJoint(3)->GetSupp(1));
  EXPECT_FALSE(_Ribbon.GetJoint(3)->GetSupp(1)->deformation.start);
  EXPECT_TRUE(_Ribbon.GetJoint(3)->GetSupp(1)->deformation.end);

  // Data of a joint that also waits for hermetisation stay.
  SetDeformation(2, 1, kAtEnd, kOnTrack);
  _Ribbon.GetJoint(2)->hasHermetisationData = true;
  EXPECT_TRUE(_Ribbon.ComputeDeformation(&flat, 2, 2));
  ASSERT_TRUE(_Ribbon.GetJoint(2));
  EXPECT_TRUE(_Ribbon.GetJoint(2)->GetSupp(0)->deformation.end);
}

}  // namespace
