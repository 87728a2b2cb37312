/*
 * Builds flat strips of three faces whose surfaces carry different draft data, and checks which
 * faces the healer pairs and which shared edges it freezes. The fixture makes the surfaces and the
 * strip, and fills the faces and edges vectors through which the tests turn table positions into
 * pointers. PairingHealer opens the pairing step and the frozen list, so that the step runs on its
 * own, without Run. The last test goes through Run, on faces with no draft data. Positions in the
 * tables and in the ZIM lists start at 1, those in the vectors at 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMDraftSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/utilities/ZIMTopRibGenHealer.h"
#include "support/body_checks.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"

namespace {

using Supports = ZIMDraftSurfaceCreationData::Supports;

/// Opens the pairing of the faces of a draft on both sides.
class PairingHealer : public ZIMTopRibGenHealer {
 public:
  using ZIMTopRibGenHealer::GetCompCreatedFacesAndFindFrozenEdges;
  using ZIMTopRibGenHealer::ZIMTopRibGenHealer;
  const ZIMListPtrZIMEdge& GetFrozenEdges() const { return _FrozenEdges; }
};

/// How a draft on both sides made a face: none for a face of a plain plane.
struct Made {
  // Type 0 makes MakeSurface return the ground plane before it reads supports, so supports may be
  // null only with this type.
  int type = 0;
  const Supports* supports = nullptr;
  short side = 0;
};

class GenericHealerTest : public testing::Test {
 protected:
  ZIMSurface* MakeSurface(const Made& iMade) {
    if (iMade.type == 0) return ground;
    return factory.CreateDraftSurface(ground, {{neutral, 1}, {parting, -1}},
                                      ZIMDraftSurfaceCreationData::Create(iMade.type, *iMade.supports, iMade.side));
  }

  /// Three rectangles of 5 by 10 side by side along x on the plane z = 0, sharing the edges at x = 5 and x = 10.
  ZIMBody* MakeStrip(const Made (&iMade)[3]) {
    BodySketch sketch(&factory);
    ZIMSurface* surfaces[3] = {MakeSurface(iMade[0]), MakeSurface(iMade[1]), MakeSurface(iMade[2])};
    ZIMEdge* between[2];
    for (int k = 0; k < 2; ++k) {
      const double x = 5.0 * (k + 1);
      // A shared edge carries one curve for each of its two faces, the same line written in the
      // parameters of surfaces k and k + 1.
      between[k] = sketch.AddEdge(
          {factory.CreatePLine({x, 0}, {x, 10}, surfaces[k]), factory.CreatePLine({x, 0}, {x, 10}, surfaces[k + 1])});
    }
    for (int k = 0; k < 3; ++k) {
      const double low = 5.0 * k;
      const double high = low + 5;
      ZIMSurface* surface = surfaces[k];
      BodySketch::Loop loop{sketch.AddLine(surface, {low, 0}, {high, 0})};
      // The shared edge runs from y = 0 to y = 10, so the face on its left takes it forwards, as
      // its right side.
      loop.push_back(k < 2 ? ZIMOrientedCell{between[k], 1} : sketch.AddLine(surface, {high, 0}, {high, 10}));
      loop.push_back(sketch.AddLine(surface, {high, 10}, {low, 10}));
      // The face on the right takes the same edge backwards, from y = 10 to y = 0, which closes
      // its loop of bottom, right, top and left.
      loop.push_back(k > 0 ? ZIMOrientedCell{between[k - 1], -1} : sketch.AddLine(surface, {low, 10}, {low, 0}));
      faces.push_back(sketch.AddFace(surface, {loop}));
    }
    // The edges are replaced by each strip, whereas the faces are appended to those already there.
    edges = {between[0], between[1]};
    return sketch.GetBody();
  }

  // The order of these members matters: the journal takes the address of config, data those of
  // both, and the planes come from the factory.
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMQRXJournalList journal{&config};
  ZIMTopData data{&config, &journal};
  ZIMPlane* ground = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  ZIMPlane* neutral = factory.CreatePlane(ZIMMathPlane({0, 0, 4}, {1, 0, 0}, {0, 1, 0}));
  ZIMPlane* parting = factory.CreatePlane(ZIMMathPlane({0, 0, 2}, {1, 0, 0}, {0, 1, 0}));
  ZIMPlane* wall = factory.CreatePlane(ZIMMathPlane({0, 20, 0}, {1, 0, 0}, {0, 0, 1}));
  const Supports both{{{ground, 1}, {neutral, 1}, {parting, -1}}};
  const Supports other{{{ground, 1}, {wall, 1}, {parting, -1}}};
  std::vector<ZIMFace*> faces;
  std::vector<ZIMEdge*> edges;
};

TEST_F(GenericHealerTest, DraftFacesPairWithTheirComplementAcrossAnEdge) {
  constexpr int kBoth = ZIMDraftSurfaceCreationData::kBothSides;
  constexpr int kNeutrals = ZIMDraftSurfaceCreationData::kBothSidesNeutralNeutral;
  struct Row {
    const char* name;
    Made made[3];
    /// Positions, from 1, of the complements of the faces kept, 0 for none; the edges, from 1, frozen.
    std::vector<int> complements;
    std::vector<int> frozen;
  };
  // In the first row faces 1 and 2 share supports and have sides 1 and -1, so each is the other's
  // complement and edge 1 is frozen. In the second, faces 1 and 2 are both on side 1, and face 2
  // pairs with face 3 although their types differ.
  const Row rows[] = {
      {"other sides of one draft, and a plain face", {{kBoth, &both, 1}, {kBoth, &both, -1}, {}}, {2, 1}, {1}},
      {"the same side never pairs", {{kBoth, &both, 1}, {kBoth, &both, 1}, {kNeutrals, &both, -1}}, {0, 3, 2}, {2}},
      {"other elements never pair", {{kBoth, &both, 1}, {kBoth, &other, -1}, {kNeutrals, &both, -1}}, {0, 0, 0}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, the second row would read the faces of the first strip, as MakeStrip only
    // appends.
    faces.clear();
    ZIMBody* strip = MakeStrip(row.made);
    ASSERT_TRUE(IsValidOpenBody(strip));
    PairingHealer healer(&factory, &data, strip, nullptr);
    ZIMListPtrZIMFace created{faces[0], faces[1], faces[2]};
    ZIMListPtrZIMFace complements;
    ASSERT_TRUE(healer.GetCompCreatedFacesAndFindFrozenEdges(created, complements));

    // The call shortens the list it is given: the first row enters with three faces and keeps two,
    // since the plain one drops out.
    ASSERT_EQ(created.Size(), static_cast<int>(row.complements.size()));
    ASSERT_EQ(complements.Size(), created.Size());
    for (int position = 1; position <= created.Size(); ++position) {
      EXPECT_EQ(created[position], faces[static_cast<std::size_t>(position - 1)]);
      const int complement = row.complements[static_cast<std::size_t>(position - 1)];
      EXPECT_EQ(complements[position], complement == 0 ? nullptr : created[complement]) << position;
    }
    ASSERT_EQ(healer.GetFrozenEdges().Size(), static_cast<int>(row.frozen.size()));
    for (std::size_t k = 0; k < row.frozen.size(); ++k)
      EXPECT_EQ(healer.GetFrozenEdges()[static_cast<int>(k) + 1], edges[static_cast<std::size_t>(row.frozen[k] - 1)]);
    EXPECT_TRUE(IsValidOpenBody(strip));
  }
}

TEST_F(GenericHealerTest, WithoutAHealingNothingIsHealed) {
  const Made plain[3] = {};
  ZIMBody* strip = MakeStrip(plain);
  ZIMTopRibGenHealer healer(&factory, &data, strip, nullptr);
  EXPECT_EQ(healer.Run(), 1);
  EXPECT_EQ(healer.GetResult(), nullptr);
}

}  // namespace
