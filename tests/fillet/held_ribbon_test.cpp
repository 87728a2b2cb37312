// The top loop of the box [0, 100] x [0, 60] x [0, 40] with its four upright edges, all in one fillet of radius 8:
// each upright is rounded in a packet of its own, and then the tangent chain of each top edge is the whole loop, so
// that each of the loop packet's initialisations makes a ribbon that runs right round it, and the later ones, whose
// initial sections the first ribbon holds, are left ungrown. With the ribbons' checks on, each such ribbon is grown
// all the same and dropped as a redundant one, and the check fails unless it was entirely redundant and handed the
// kept ribbon nothing: the result must be the same either way, and the trace free of the check's failures. With one
// upright left sharp, the tangent chain of each top edge runs round three corners and stops at the fourth: the first
// ribbon is open, so none is held and each is grown, with the same result under the checks. Variable
// radii on the uprights or round the loop are refused before any ribbon is made (a variable ribbon meets the others
// where no vertex blend joins them), with and without the checks.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "frame/ZIMTopRibObject.h"
#include "support/fillet_runs.h"
#include "topology/measures.h"

namespace {

/// A radius given at the end of an edge nearest to a corner of the box.
struct RadiusAtCorner {
  double radius;
  double x, y, z;
};

/// One fillet ribbon: the edge through the point, and its radii (none: the row's constant radius).
struct LoopRibbon {
  double x, y, z;
  std::vector<RadiusAtCorner> radii;
};

struct Outcome {
  std::optional<double> volume;
  int nbFaces = 0;
  std::string error;
};

/// The uprights and the loop's ribbons in one fillet, which runs each upright in a packet of its own before the
/// loop's packet; a valid solid, or the error's key.
Outcome FilletTheLoop(const std::vector<LoopRibbon>& iRibbons, double iRadius) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  // The ratios that the radii point to must stay where they are until the run.
  std::deque<double> ratios;
  std::vector<ZIMDynEdgeFilletRibbon> ribbons;
  for (const LoopRibbon& each : iRibbons) {
    ZIMEdge* edge = EdgeAt(box, {each.x, each.y, each.z});
    EXPECT_TRUE(edge);
    if (!edge) return {};
    std::vector<ZIMDynFilletRadius> radii;
    for (const RadiusAtCorner& at : each.radii) {
      const ZIMMathPoint corner(at.x, at.y, at.z);
      const bool isStart = edge->GetStartVertex()->GetMathPoint().DistanceTo(corner) <
                           edge->GetEndVertex()->GetMathPoint().DistanceTo(corner);
      ratios.push_back(isStart ? 0 : 1);
      radii.emplace_back(at.radius, edge, &ratios.back());
    }
    if (radii.empty()) radii.emplace_back(iRadius);
    ribbons.emplace_back(ZIMListPtrZIMEdge{edge}, radii, ZIMBody::ZIMPropagationTypePr3::kTangency);
  }
  std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), box, true);
  for (const ZIMDynEdgeFilletRibbon& ribbon : ribbons) fillet->Append(&ribbon);
  Outcome outcome;
  try {
    EXPECT_EQ(fillet->Run(), 0);
  } catch (const ZIMError& error) {
    outcome.error = error.GetMsgId();
    return outcome;
  }
  ZIMBody* result = fillet->GetResult();
  EXPECT_TRUE(result);
  if (!result) return outcome;
  EXPECT_TRUE(IsValidSolid(result));
  outcome.volume = ComputeVolume(result);
  outcome.nbFaces = result->GetFaces().Size();
  return outcome;
}

TEST(HeldRibbon, GrownUnderTheChecksItIsEntirelyRedundantAndHandsNothing) {
  struct Row {
    std::string name;
    std::vector<LoopRibbon> ribbons;
  };
  const std::vector<LoopRibbon> uprights{{0, 0, 20, {}}, {100, 0, 20, {}}, {100, 60, 20, {}}, {0, 60, 20, {}}};
  const std::vector<LoopRibbon> loop{{50, 0, 40, {}}, {100, 30, 40, {}}, {50, 60, 40, {}}, {0, 30, 40, {}}};
  auto with = [](std::vector<LoopRibbon> iFirst, const std::vector<LoopRibbon>& iThen) {
    iFirst.insert(iFirst.end(), iThen.begin(), iThen.end());
    return iFirst;
  };
  const std::vector<LoopRibbon> variableUprights{{0, 0, 20, {{6, 0, 0, 0}, {10, 0, 0, 40}}},
                                                 {100, 0, 20, {{6, 100, 0, 0}, {10, 100, 0, 40}}},
                                                 {100, 60, 20, {{6, 100, 60, 0}, {10, 100, 60, 40}}},
                                                 {0, 60, 20, {{6, 0, 60, 0}, {10, 0, 60, 40}}}};
  const std::vector<LoopRibbon> variableLoop{{50, 0, 40, {{4, 0, 0, 40}, {6, 100, 0, 40}}},
                                             {100, 30, 40, {{6, 100, 0, 40}, {4, 100, 60, 40}}},
                                             {50, 60, 40, {{4, 100, 60, 40}, {6, 0, 60, 40}}},
                                             {0, 30, 40, {{6, 0, 60, 40}, {4, 0, 0, 40}}}};
  const std::vector<LoopRibbon> threeUprights(uprights.begin(), uprights.end() - 1);
  const std::vector<Row> rows{
      {"Constant", with(uprights, loop)},
      {"OneUprightSharp", with(threeUprights, loop)},
      {"VariableUprights", with(variableUprights, loop)},
      {"VariableLoop", with(uprights, variableLoop)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome held = FilletTheLoop(row.ribbons, 8);
    std::string trace;
    Outcome grown;
    {
      const RibbonChecksOn checks;
      grown = FilletTheLoop(row.ribbons, 8);
      trace = checks.GetText();
    }
    EXPECT_EQ(trace.find("CheckHeldRibbon"), std::string::npos) << trace;
    EXPECT_EQ(held.error, grown.error);
    ASSERT_EQ(held.volume.has_value(), grown.volume.has_value());
    if (held.volume) {
      EXPECT_EQ(*held.volume, *grown.volume);
    }
    EXPECT_EQ(held.nbFaces, grown.nbFaces);
  }
}

}  // namespace
