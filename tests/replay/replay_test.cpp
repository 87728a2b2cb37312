#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <variant>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMGenericHealing.h"
#include "frame/ZIMTopFlexibleBRep.h"
#include "frame/ZIMTopHealOperator.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMSurface.h"
#include "replay/ZIMPLVImplFactory.h"
#include "replay/ZIMReplayOperator.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "support/logging_base_healing.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

using Bytes = std::vector<std::byte>;
using Operator = std::unique_ptr<ZIMTopOperator>;

std::string DumpOf(ZIMQRXOperator& ioOperator) {
  std::ostringstream text;
  ZIMQRXOutput out(&text);
  ioOperator.Dump(out);
  return text.str();
}

Bytes Record(ZIMQRXOperator& ioOperator) {
  ZIMQRXStream stream;
  EXPECT_TRUE(ZIMRecordOperator(ioOperator, stream));
  return stream.GetBytes();
}

std::vector<ZIMMathPoint> CornersOf(const ZIMBody* iBody) {
  std::vector<ZIMMathPoint> corners;
  for (const ZIMVertex* vertex : iBody->GetVertices()) corners.push_back(vertex->GetMathPoint());
  return corners;
}

class ReplayTest : public testing::Test {
 protected:
  struct Scenario {
    const char* name;
    std::function<Operator()> create;
    /// Of the result; 0 when it keeps gaps.
    double volume;
  };

  std::unique_ptr<ZIMTopHealOperator> Healing() { return ZIMCreateTopHealOperator(&factory, {&config}, raised, shell); }
  std::unique_ptr<ZIMGenericHealing> Generic() {
    auto healing = ZIMCreateGenericHealing(&factory, {&config}, raised, shell);
    healing->SetBaseHealing(ZIMGetBaseHealing(&factory, {&config}, raised));
    return healing;
  }
  Operator Flexible(bool iByFace) {
    auto flexible = ZIMCreateFlexibleBRepOperator(&factory, {&config}, cube);
    ZIMFace* top = FaceCenteredAt(cube, {5, 5, 10});
    const ZIMMathVector lift(0, 0, 0.5);
    if (!iByFace) {
      flexible->ReplaceWith(top->GetSurface(), CreateShiftedPlane(top, lift));
      return flexible;
    }
    flexible->Set3DSketcherMode();
    flexible->ReplaceWith(top, CreateShiftedPlane(top, lift));
    for (ZIMVertex* vertex : top->GetVertices()) flexible->SetTargetPoint(vertex, vertex->GetMathPoint() + lift);
    return flexible;
  }

  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  const LoggingBaseHealing::Registration registration;
  ZIMBody* cube = ZIMCreateBox(&factory, 10, 10, 10);
  ZIMBody* raised = CreateRaisedCube(&factory);
  ZIMShell* shell = raised->GetFirstShell();
  ZIMFace* raisedTop = FaceCenteredAt(raised, {5, 5, 10});
  ZIMEdge* gapped = EdgeCenteredAt(raised, {5, 0, 10});

  const std::vector<Scenario> scenarios{
      {"global healing",
       [this] {
         auto healing = Healing();
         healing->SetGlobalHealing();
         healing->SetSharpAndSmoothMode();
         healing->SetFreezeOff();
         return healing;
       },
       1001},
      {"local healing",
       [this] {
         auto healing = Healing();
         healing->AddScarEdge(gapped);
         healing->AddFrozenEdge(EdgeCenteredAt(raised, {5, 10, 10}));
         healing->AddScarVertex(gapped->GetEndVertex());
         return healing;
       },
       0},
      {"sketcher healing",
       [this] {
         auto healing = ZIMCreateTopHealOperator(&factory, {&config}, raised, nullptr);
         healing->Set3DSketcherMode();
         healing->SetFlexibleSurfaces({raisedTop->GetSurface()});
         for (ZIMVertex* vertex : raisedTop->GetVertices()) {
           const ZIMMathPoint at = vertex->GetMathPoint();
           healing->AddScarVertex(vertex);
           healing->SetTargetPoint(vertex, {at.GetX(), at.GetY(), 10.01}, {at.GetX(), at.GetY(), 10});
         }
         return healing;
       },
       1001},
      {"global generic healing",
       [this] {
         auto healing = Generic();
         healing->SetGlobalHealing(ZIMGenericHealing::kGlobalG0);
         return healing;
       },
       1001},
      {"local generic healing",
       [this] {
         auto healing = Generic();
         healing->SetMaxG0Tolerance(0.05);
         healing->SetAdjustPCurve(1);
         healing->AddG1ScarEdge(gapped);
         healing->KeepEdgeSharpness(EdgeCenteredAt(raised, {0, 0, 5}));
         healing->SetFace(raisedTop, false, true);
         return healing;
       },
       0},
      {"flexible surface", [this] { return Flexible(false); }, 1050},
      {"flexible face", [this] { return Flexible(true); }, 1050},
  };
};

TEST_F(ReplayTest, AReplayedOperatorGivesTheSameBody) {
  for (const auto& [name, create, volume] : scenarios) {
    SCOPED_TRACE(name);
    const Operator original = create();
    ZIMQRXStream stream(Record(*original));
    ASSERT_EQ(original->Run(), 0);
    const std::vector<std::string> calls = std::exchange(LoggingBaseHealing::log, {});

    const std::unique_ptr<ZIMQRXOperator> replayed = ZIMReplayOperator(stream);
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(DumpOf(*replayed), DumpOf(*original));
    ASSERT_EQ(replayed->Run(), 0);
    EXPECT_EQ(std::exchange(LoggingBaseHealing::log, {}), calls);

    const ZIMBody* expected = original->GetResult();
    const ZIMBody* result = dynamic_cast<ZIMTopOperator&>(*replayed).GetResult();
    EXPECT_NE(result->GetFactory(), &factory);
    EXPECT_EQ(CornersOf(result), CornersOf(expected));
    EXPECT_EQ(MeasureGap(result), MeasureGap(expected));
    EXPECT_EQ(result->IsModifiable(), expected->IsModifiable());
    if (volume > 0) ExpectValidSolid(result, volume);
  }
}

TEST_F(ReplayTest, TheFactoryNamesItsOperatorsAndTheLibraryExportsTheirLoaders) {
  short level = 0, version = 0;
  const std::unique_ptr<ZIMExtQRXReplay, ZIMReleaser> replay(Healing()->IsRecordable(level, version));
  EXPECT_STREQ(replay->IsA(), "ZIMPLVImplFactory");
  ZIMListValZIMString ids{"Earlier"};
  replay->GetAvailableOperators(ids);
  EXPECT_EQ(ids,
            (ZIMListValZIMString{"Earlier", "TopParallel", "TopCornerBiTgtRad", "GenHeal", "TopHeal", "FlexibleBRep"}));
  for (const char* name : {"ZIMLoadTopHeal", "ZIMLoadGenHeal", "ZIMLoadFlexibleBRep", "ZIMQRXLibrary"}) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
}

TEST_F(ReplayTest, HandWrittenRecordsLoadOnlyWhenSound) {
  using Value = std::variant<int, double>;
  const auto generic = [](int version, int nbScars, int nbFaces) {
    return std::vector<Value>{version, 0, nbScars, 0, 0, 0, nbFaces, 1, 0, 0, 1, -1.0, -1.0, -1.0, -1.0, 0.001, -1};
  };
  ZIMSurface* oldPlane = raisedTop->GetSurface();
  ZIMSurface* newPlane = CreateShiftedPlane(raisedTop, {0, 0, 1});
  ZIMVertex* vertex = gapped->GetStartVertex();
  constexpr int kHuge = 2'000'000'000;
  const struct {
    const char* id;
    ZIMListPtrZIMGeometry objects;
    std::vector<Value> values;
    /// A line of the operator's dump; null when the record must be refused.
    const char* dumped;
  } cases[] = {
      {"TopHeal", {shell}, {1, 0, 0, 0, 1}, "GlobalHealing   : TRUE"},
      {"TopHeal",
       {shell},
       {5, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1},
       "3DSketcherMode  : FALSE\n- FlexibleMode    : TRUE"},
      {"TopHeal", {shell, gapped}, {6, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, "GlobalHealing   : FALSE"},
      {"TopHeal", {shell, gapped}, {7, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, nullptr},
      {"TopHeal", {shell, vertex}, {6, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, kHuge, kHuge}, nullptr},
      {"TopHeal", {shell}, {0, 0, 0, 0, 1}, nullptr},
      {"TopHeal", {shell}, {2, 0, 0, 0, 1}, nullptr},
      {"TopHeal", {}, {1, 0, 0, 0, 1}, nullptr},
      {"TopHeal", {shell, gapped}, {1, 0, 0, 0, 0}, nullptr},
      {"TopHeal", {shell, gapped}, {1, 2, -1, 0, 0}, nullptr},
      {"TopHeal", {shell, vertex}, {1, 1, 0, 0, 0}, nullptr},
      {"TopHeal", {gapped}, {1, 0, 0, 0, 1}, nullptr},
      {"GenHeal", {shell, gapped}, generic(1, 1, 0), "ZIMGenericHealing"},
      {"GenHeal", {shell, gapped}, generic(2, 1, 0), nullptr},
      {"GenHeal", {shell, gapped}, generic(1, 2, 0), nullptr},
      {"GenHeal", {shell, gapped}, generic(1, 1, kHuge), nullptr},
      {"GenHeal", {shell, raisedTop}, generic(1, 1, 0), nullptr},
      {"FlexibleBRep", {oldPlane, newPlane}, {1, 1, 1, 1, 1}, "3DSketcherMode  : TRUE"},
      {"FlexibleBRep", {oldPlane, newPlane}, {4, 1, 1, 1, 0, 0, 0, 0, 0}, nullptr},
      {"FlexibleBRep", {oldPlane, newPlane}, {1, 2, 0, 1, 0}, nullptr},
      {"FlexibleBRep", {oldPlane, newPlane}, {2, 1, 1, 1, 0, 0, kHuge}, nullptr},
      {"FlexibleBRep", {oldPlane, raisedTop}, {1, 1, 1, 1, 0}, nullptr},
      {"Unknown", {shell}, {1, 0, 0, 0, 1}, nullptr},
  };
  for (const auto& record : cases) {
    SCOPED_TRACE(&record - cases);
    ZIMQRXStream written;
    ZIMRecordHeading{record.id, 1, 1}.Write(written);
    ZIMTopOperator common(&factory, {&config});
    common.DefineInputAndOutputObjects(record.objects, {raised}, nullptr);
    common.WriteInput(written);
    const ZIMStreamHeader header = written.OpenWriteStreamHeader();
    for (const Value& value : record.values) {
      value.index() == 0 ? written.WriteLong("", std::get<int>(value))
                         : written.WriteDouble("", std::get<double>(value));
    }
    written.CloseWriteStreamHeader(header);

    ZIMQRXStream stream(written.GetBytes());
    const std::unique_ptr<ZIMQRXOperator> replayed = ZIMReplayOperator(stream);
    EXPECT_EQ(replayed != nullptr, record.dumped != nullptr);
    if (replayed && record.dumped) {
      EXPECT_THAT(DumpOf(*replayed), testing::HasSubstr(record.dumped));
    }
  }
}

/// The values under a checksum that fits them, as a forger would store them.
Bytes Signed(Bytes iValues) {
  std::uint64_t sum = 0xcbf29ce484222325;
  for (const std::byte byte : iValues) sum = (sum ^ static_cast<std::uint64_t>(byte)) * 0x100000001b3;
  for (int shift = 0; shift < 64; shift += 8) iValues.push_back(static_cast<std::byte>(sum >> shift));
  return iValues;
}

bool Loads(const Bytes& iRecord) {
  ZIMQRXStream stream(iRecord);
  return ZIMReplayOperator(stream) != nullptr;
}

TEST_F(ReplayTest, DamagedRecordsAreRefusedWithoutACrash) {
  std::mt19937 random(5);
  int nbForgeriesRefused = 0;
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    const Bytes record = Record(*scenario.create());
    const Bytes values(record.begin(), record.end() - sizeof(std::uint64_t));
    ASSERT_EQ(Signed(values), record);
    for (int trial = 0; trial < 40; ++trial) {
      // Half of the damage goes to the operator's own values, which are at the end.
      const std::size_t position = values.size() - 1 - random() % (trial % 2 ? values.size() : 120);
      const Bytes truncated(values.begin(), values.begin() + position);
      EXPECT_FALSE(Loads(truncated));
      EXPECT_FALSE(Loads(Signed(truncated)));

      Bytes mutated = record;
      mutated[position] ^= static_cast<std::byte>(1 + random() % 255);
      EXPECT_FALSE(Loads(mutated));

      // Under a fitting checksum it may well be the record of another run, which then ends in a body or an error.
      mutated.resize(values.size());
      ZIMQRXStream forged(Signed(mutated));
      try {
        const std::unique_ptr<ZIMQRXOperator> replayed = ZIMReplayOperator(forged);
        replayed ? void(replayed->Run()) : void(++nbForgeriesRefused);
      } catch (const ZIMError&) {
      }
    }
  }
  EXPECT_GT(nbForgeriesRefused, 100);
}

}  // namespace
