// Vertex-blend specifications on real tangent chains: which end of a fillet ribbon's chain a specification starts
// from, its stream form read back into the same factory, the shell of its edge and the dump of its modes.
//
// The chains are the top edges of two prisms: an open one (straight, half circle, straight, ending at the square side
// x = 0) and a closed stadium (straight, half circle, straight, half circle). A specification whose direction agrees
// with its edge's sense in the chain points to the chain's start, so its blended vertex must be the chain's own start
// vertex; otherwise the chain's end vertex.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "geometry/ZIMGeoFactory.h"
#include "stream/ZIMMathStream.h"
#include "support/error_codes.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopTools.h"
#include "topops/ZIMTopPropagationEdge.h"
#include "topops/body_builders.h"

namespace {

constexpr double kHeight = 40;

class BlendVertexSpecOnChain : public testing::Test {
 protected:
  /// The tangent chain through the top edge at the point.
  std::unique_ptr<ZIMTopPropagationEdge> ChainAt(ZIMBody* iBody, const ZIMMathPoint& iPoint) {
    ZIMEdge* seed = EdgeAt(iBody, iPoint);
    EXPECT_TRUE(seed);
    auto chain = std::make_unique<ZIMTopPropagationEdge>(&_Factory, ZIMTopData(&_Config));
    chain->Set(iBody, seed, ZIMTopPropagationEdge::Type::kTangency);
    chain->RunOperator();
    return chain;
  }
  ZIMBody* OpenPrism() {
    return ZIMCreatePrism(&_Factory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}},
                          kHeight);
  }
  ZIMBody* Stadium() {
    return ZIMCreatePrism(
        &_Factory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}, ZIMProfile::Arc(-30, 30)},
        kHeight);
  }
  /// The sense in the chain of the chain's edge that holds the cell.
  static int SenseInChain(const ZIMTopPropagationEdge& iChain, ZIMEdge* iEdge) {
    return iChain.GetOrientations()[iChain.GetEdges().Locate(iEdge)];
  }

  ZIMSoftwareConfiguration _Config;
  ZIMGeoFactory _Factory;
};

TEST_F(BlendVertexSpecOnChain, OnAnOpenChainTheBlendedVertexIsTheChainEndThatTheDirectionPointsTo) {
  ZIMBody* prism = OpenPrism();
  ASSERT_TRUE(prism);
  const std::unique_ptr<ZIMTopPropagationEdge> chain = ChainAt(prism, {130, 30, kHeight});
  ASSERT_EQ(chain->GetEdges().Size(), 3);
  ASSERT_FALSE(chain->IsClosed());
  ZIMEdge* arc = EdgeAt(prism, {130, 30, kHeight});
  const int sense = SenseInChain(*chain, arc);
  for (const int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    ZIMBlendVertexSpec spec(arc, 0.5, direction, 3.0);
    ZIMListPtrZIMDynFilletBlendVertexSpec specs{&spec};
    spec.AttachSA(&_Config, chain.get(), specs);
    ZIMEdge* startEdge = nullptr;
    ZIMVertex* vertex = spec.RetrieveStartVertex(startEdge);
    const bool towardsStart = direction * sense > 0;
    EXPECT_EQ(startEdge, towardsStart ? chain->GetEdges().First() : chain->GetEdges().Last());
    EXPECT_EQ(vertex, towardsStart ? chain->GetStartVertex() : chain->GetEndVertex());
    // The chain ends on the square side x = 0.
    ASSERT_TRUE(vertex);
    EXPECT_NEAR(vertex->GetMathPoint().GetX(), 0, 1e-9);
  }
}

TEST_F(BlendVertexSpecOnChain, OnAClosedChainTwoSpecificationsOfOneBlendStartAtOppositeEnds) {
  ZIMBody* stadium = Stadium();
  ASSERT_TRUE(stadium);
  const std::unique_ptr<ZIMTopPropagationEdge> chain = ChainAt(stadium, {50, 0, kHeight});
  ASSERT_EQ(chain->GetEdges().Size(), 4);
  ASSERT_TRUE(chain->IsClosed());
  ZIMEdge* front = EdgeAt(stadium, {50, 0, kHeight});
  ZIMEdge* back = EdgeAt(stadium, {50, 60, kHeight});
  // Both specifications point the same way along the chain, each from its own edge.
  ZIMBlendVertexSpec first(front, 0.5, SenseInChain(*chain, front), 0);
  ZIMBlendVertexSpec second(back, 0.5, SenseInChain(*chain, back), 0);
  ZIMListPtrZIMDynFilletBlendVertexSpec specs{&first, &second};

  // Below the level a closed chain has no end to start from.
  ZIMSoftwareConfiguration older(ZIMQRXVersionLevel_Fillet_SmoothRibWithHybShell - 1);
  int orientation = 0;
  EXPECT_EQ(first.RetrieveStartEdge(&older, orientation, chain.get(), specs), nullptr);

  int firstOrientation = 0, secondOrientation = 0;
  ZIMEdge* firstStart = first.RetrieveStartEdge(&_Config, firstOrientation, chain.get(), specs);
  ZIMEdge* secondStart = second.RetrieveStartEdge(&_Config, secondOrientation, chain.get(), specs);
  ASSERT_TRUE(firstStart && secondStart);
  EXPECT_NE(firstStart, secondStart);
  EXPECT_TRUE(firstStart == chain->GetEdges().First() || firstStart == chain->GetEdges().Last());
  EXPECT_TRUE(secondStart == chain->GetEdges().First() || secondStart == chain->GetEdges().Last());
  // Both ends of a closed chain are one vertex: the two specifications meet there, from either side.
  first.AttachSA(&_Config, chain.get(), specs);
  second.AttachSA(&_Config, chain.get(), specs);
  ZIMBlendVertex blend(ZIMDynFilletBlendVertex::SpecMode::kRatio, specs);
  // The vertex blend holds clones, which are not attached.
  EXPECT_EQ(blend.RetrieveCommonVertex(nullptr, nullptr), nullptr);
  ZIMEdge* edge = nullptr;
  EXPECT_EQ(first.RetrieveStartVertex(edge), chain->GetStartVertex());
  EXPECT_EQ(second.RetrieveStartVertex(edge), chain->GetStartVertex());
}

TEST_F(BlendVertexSpecOnChain, SpecificationsAttachedAtTwoVerticesHaveNoCommonVertex) {
  ZIMBody* prism = OpenPrism();
  ASSERT_TRUE(prism);
  const std::unique_ptr<ZIMTopPropagationEdge> chain = ChainAt(prism, {130, 30, kHeight});
  ZIMEdge* arc = EdgeAt(prism, {130, 30, kHeight});
  ZIMBlendVertexSpec towardsStart(arc, 0.5, SenseInChain(*chain, arc), 0);
  ZIMBlendVertexSpec towardsEnd(arc, 0.5, -SenseInChain(*chain, arc), 0);
  ZIMListPtrZIMDynFilletBlendVertexSpec specs{&towardsStart, &towardsEnd};
  ZIMBlendVertex blend(ZIMDynFilletBlendVertex::SpecMode::kRatio, specs);
  for (int index = 1; index <= blend.GetSpecNumber(); ++index)
    blend.GetSpec(index)->AttachSA(&_Config, chain.get(), specs);
  ZIMListPtrZIMEdge found, notFound;
  EXPECT_EQ(blend.RetrieveCommonVertex(&found, &notFound), nullptr);
  EXPECT_EQ(found, (ZIMListPtrZIMEdge{chain->GetEdges().First(), chain->GetEdges().Last()}));
  EXPECT_TRUE(notFound.IsEmpty());

  // One of them alone has its vertex, the chain's start.
  ZIMListPtrZIMDynFilletBlendVertexSpec alone{&towardsStart};
  ZIMBlendVertex single(ZIMDynFilletBlendVertex::SpecMode::kRatio, alone);
  single.GetSpec(1)->AttachSA(&_Config, chain.get(), alone);
  EXPECT_EQ(single.RetrieveCommonVertex(nullptr, nullptr), chain->GetStartVertex());
}

TEST_F(BlendVertexSpecOnChain, ADirectionOtherThanPlusOrMinusOneIsAnInternalError) {
  ZIMBody* prism = OpenPrism();
  ASSERT_TRUE(prism);
  const std::unique_ptr<ZIMTopPropagationEdge> chain = ChainAt(prism, {130, 30, kHeight});
  ZIMBlendVertexSpec spec(EdgeAt(prism, {130, 30, kHeight}), 0.5, 2, 0);
  ZIMListPtrZIMDynFilletBlendVertexSpec specs{&spec};
  int orientation = 0;
  EXPECT_EQ(CodeOf<VovodadezudOdizuduveInternalError>(
                [&] { spec.RetrieveStartEdge(&_Config, orientation, chain.get(), specs); }),
            kCodeBadArgument);
  // An edge that is not in the chain.
  ZIMBlendVertexSpec outside(EdgeAt(prism, {0, 30, kHeight}), 0.5, 1, 0);
  EXPECT_EQ(CodeOf<VovodadezudOdizuduveInternalError>(
                [&] { outside.RetrieveStartEdge(&_Config, orientation, chain.get(), specs); }),
            kCodeBadArgument);
}

TEST_F(BlendVertexSpecOnChain, AVertexBlendReadBackFromItsStreamKeepsEverythingAndFindsItsEdges) {
  ZIMBody* prism = OpenPrism();
  ASSERT_TRUE(prism);
  ZIMEdge* arc = EdgeAt(prism, {130, 30, kHeight});
  ZIMBlendVertexSpec onArc(arc, 0.1 + 0.2, -1, 1.0 / 3.0);
  ZIMBlendVertexSpec withoutCell(nullptr, 0.75, 1, 2.5);
  ZIMBlendVertex blend(static_cast<ZIMDynFilletBlendVertex::SpecMode>(1),
                       ZIMListPtrZIMDynFilletBlendVertexSpec{&onArc, &withoutCell});
  blend.SetCornerMode(ZIMDynFilletBlendVertex::CornerMode::kEnabledMayFail);
  blend.SetMultiConvexityMode(false);

  ZIMMathStream stream;
  blend.WriteInput(stream);
  ZIMMathStream reader(stream.GetBytes());
  const std::unique_ptr<ZIMBlendVertex> read = ZIMBlendVertex::CreateFromStream(reader, _Factory);
  ASSERT_TRUE(read);
  EXPECT_FALSE(reader.HasFailed());
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(read->GetSpecMode(), blend.GetSpecMode());
  EXPECT_EQ(read->GetCornerMode(), ZIMDynFilletBlendVertex::CornerMode::kEnabledMayFail);
  EXPECT_FALSE(read->GetMultiConvexityMode());
  EXPECT_TRUE(read->GetTangentCorrectionMode());
  ASSERT_EQ(read->GetSpecNumber(), 2);
  EXPECT_EQ(read->GetSpec(1)->GetEdge(), arc);
  EXPECT_EQ(read->GetSpec(1)->GetRatio(), 0.1 + 0.2);
  EXPECT_EQ(read->GetSpec(1)->GetDirection(), -1);
  EXPECT_EQ(read->GetSpec(1)->GetSetback(), 1.0 / 3.0);
  EXPECT_EQ(read->GetSpec(2)->GetCell(), nullptr);
  EXPECT_EQ(read->GetSpec(2)->GetRatio(), 0.75);

  // A nonzero boolean written by another writer reads as set.
  ZIMMathStream other;
  for (const char* label : {"NbBlendVertexSpec", "SpecMode", "CornerMode"}) other.WriteLong(label, 0);
  other.WriteLong("MultiConvexityMode", 7);
  other.WriteLong("TangentCorrectionMode", 0);
  ZIMMathStream otherReader(other.GetBytes());
  const std::unique_ptr<ZIMBlendVertex> fromOther = ZIMBlendVertex::CreateFromStream(otherReader, _Factory);
  ASSERT_TRUE(fromOther);
  EXPECT_TRUE(fromOther->GetMultiConvexityMode());
  EXPECT_FALSE(fromOther->GetTangentCorrectionMode());
  EXPECT_EQ(fromOther->GetCornerMode(), ZIMDynFilletBlendVertex::CornerMode::kDisabled);

  // A stream that ends before the second of its two specifications gives no vertex blend, and says so.
  ZIMMathStream cut;
  cut.WriteLong("NbBlendVertexSpec", 2);
  for (const char* label : {"SpecMode", "CornerMode", "MultiConvexityMode", "TangentCorrectionMode"})
    cut.WriteLong(label, 1);
  onArc.WriteInput(cut);
  ZIMMathStream cutReader(cut.GetBytes());
  const std::size_t reports = ZIMGetNullReportCount();
  EXPECT_EQ(ZIMBlendVertex::CreateFromStream(cutReader, _Factory), nullptr);
  EXPECT_TRUE(cutReader.HasFailed());
  EXPECT_GT(ZIMGetNullReportCount(), reports);
}

TEST_F(BlendVertexSpecOnChain, TheShellOfTheEdgeAndTheDump) {
  ZIMBody* prism = OpenPrism();
  ASSERT_TRUE(prism);
  ZIMEdge* arc = EdgeAt(prism, {130, 30, kHeight});
  ZIMBlendVertexSpec spec(arc, 0.5, 1, 0);
  ZIMBlendVertex blend(ZIMDynFilletBlendVertex::SpecMode::kRatio, ZIMListPtrZIMDynFilletBlendVertexSpec{&spec});
  ZIMShell* shell = blend.FindShell(prism);
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell, ZIMTopTools::GetShell(arc, prism));

  std::ostringstream text;
  ZIMQRXOutput output(&text);
  blend.SetCornerMode(static_cast<ZIMDynFilletBlendVertex::CornerMode>(3));
  blend.Dump(output);
  EXPECT_EQ(text.str(),
            "CornerMode = \nMultiConvexityMode = TRUE\nTangentCorrectionMode = TRUE\nNumber of edges : 1\n");
}

}  // namespace
