// The fault-injection facility: it counts the points passed, fails the armed one once with the error of its kind,
// and does nothing when off.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/ZIMError.h"
#include "base/fault_injection.h"

namespace {

/// Passes three points of that kind; answers how many of them asked their operation to fail.
int PassThree(ZIMFaultKind iKind) {
  int nbAnswers = 0;
  for (int point = 0; point < 3; ++point) {
    if (iKind == ZIMFaultKind::kAnswer) {
      nbAnswers += ZIM_FAULT_ANSWER();
    } else {
      ZIM_FAULT_POINT(iKind);
    }
  }
  return nbAnswers;
}

}  // namespace

TEST(FaultInjection, TheArmedPointFailsOnceWithTheErrorOfItsKind) {
  struct Case {
    ZIMFaultKind kind;
    const char* errorClass;  // null: the point answers instead
    int id;
  };
  const Case cases[] = {{ZIMFaultKind::kGeometric, "ZIMGeometricObjectsInternalError", -1},
                        {ZIMFaultKind::kTopological, "ZIMTopObjInternalError", -1},
                        {ZIMFaultKind::kBadTopology, "ZIMTopOpIntError", 15},
                        {ZIMFaultKind::kAnswer, nullptr, 0}};
  for (const Case& item : cases) {
    SCOPED_TRACE(item.errorClass ? item.errorClass : "answer");
    // Off, nothing is counted and nothing fails.
    EXPECT_FALSE(ZIMFaultInjection::IsOn());
    EXPECT_EQ(PassThree(item.kind), 0);

    ZIMFaultInjection::StartCounting();
    EXPECT_EQ(PassThree(item.kind), 0);
    EXPECT_EQ(ZIMFaultInjection::Stop(), 3);
    EXPECT_FALSE(ZIMFaultInjection::HasFired());

    ZIMFaultInjection::Arm(2);
    if (item.errorClass) {
      try {
        PassThree(item.kind);
        ADD_FAILURE() << "the armed point did not fail";
      } catch (const ZIMError& error) {
        EXPECT_EQ(std::string(error.IsA()), item.errorClass);
        EXPECT_EQ(error.GetId(), item.id);
        EXPECT_EQ(error.GetSourceLocation().line(), ZIMFaultInjection::GetFiredLocation().line());
      }
      EXPECT_EQ(ZIMFaultInjection::GetNbPassed(), 2);
      // The run goes on past the failed point: the later points are counted and pass.
      EXPECT_EQ(PassThree(item.kind), 0);
    } else {
      EXPECT_EQ(PassThree(item.kind), 1);
      EXPECT_EQ(PassThree(item.kind), 0);
    }
    EXPECT_TRUE(ZIMFaultInjection::HasFired());
    EXPECT_EQ(ZIMFaultInjection::Stop(), item.errorClass ? 5 : 6);
    EXPECT_EQ(PassThree(item.kind), 0);
  }
}
