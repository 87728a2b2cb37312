/*
 * Common ground of the healing tests: each test gets its own factory and configuration, from which
 * the fixture makes local and global healing operators. RunOn checks a run that must succeed, and
 * RaisedId turns an expected error into a number to compare. DebugSwitches changes the state of
 * the whole process, so it is kept to a scope and undone at its end.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "frame/ZIMTopHealOperator.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

inline constexpr double kResolution = 0.001;
inline constexpr int kBadTopology = 15;
inline constexpr int kInvalidInput = 51;

/// The id of the error that the action raises; 0 when it raises none.
template <class Action>
int RaisedId(const Action& iAction) {
  // Only ZIMError is caught; any other exception goes on to the test framework and fails the test.
  try {
    iAction();
  } catch (const ZIMError& error) {
    return error.GetId();
  }
  return 0;
}

/// Turns the debug facility on, with those environment variables, for as long as it lives.
class DebugSwitches {
 public:
  DebugSwitches(std::initializer_list<std::pair<const char*, const char*>> iSwitches) {
    for (const auto& [name, value] : iSwitches) {
      const char* old = std::getenv(name);
      // The old value is copied before setenv may overwrite it, and nullopt tells an unset
      // variable from an empty one. Name each variable once: a second entry would save, and later
      // restore, the value set by the first.
      _Old.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name, value, 1);
    }
    ZIMMathDebug::SetActive(true);
  }
  ~DebugSwitches() {
    for (const auto& [name, old] : _Old) old ? setenv(name, old->c_str(), 1) : unsetenv(name);
    ZIMMathDebug::SetActive(_WasActive);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> _Old;
  // Initialized before the constructor's body turns the facility on, so it holds the former state.
  bool _WasActive = ZIMMathDebug::IsActive();
};

class HealingFixture : public testing::Test {
 protected:
  std::unique_ptr<ZIMTopHealOperator> Healing(ZIMBody* iBody) {
    return ZIMCreateTopHealOperator(&factory, {&config}, iBody, iBody->GetFirstShell());
  }
  std::unique_ptr<ZIMTopHealOperator> GlobalHealing(ZIMBody* iBody) {
    auto healing = Healing(iBody);
    healing->SetGlobalHealing();
    return healing;
  }

  /// Runs the operator, which must succeed and leave its input alone.
  static ZIMBody* RunOn(const ZIMBody* iInput, ZIMTopOperator& ioOperator) {
    const BodySnapshot snapshot(iInput);
    EXPECT_EQ(ioOperator.Run(), 0);
    EXPECT_TRUE(snapshot.IsUnchanged());
    EXPECT_NE(ioOperator.GetResult(), iInput);
    // The checks do not stop the test, so after a failed run the caller may still receive null.
    return ioOperator.GetResult();
  }

  static ZIMListPtrZIMEdge RecomputedInputEdges(ZIMTopHealOperator& ioHealing) {
    bool isAvailable = false;
    ZIMListPtrZIMEdge edges, inputEdges;
    ioHealing.GetRecomputedEdges(isAvailable, edges, &inputEdges);
    EXPECT_TRUE(isAvailable);
    return inputEdges;
  }

  // Members of derived fixtures are built after the factory and destroyed before it, so they may
  // use it in their initializers.
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
};
