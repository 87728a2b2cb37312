/*
 * Meshes sample solids, single cells and awkward faces, and compares the result with known
 * volumes, areas and OBJ texts. The sample solids run through three sags, from coarse to fine,
 * with tolerances that shrink along with the sag. OBJ output is mostly judged by a census of line
 * types, which does not depend on the order or the coordinates of the points. A face whose border
 * crosses itself must make the mesh throw, while the debug writer still draws its edges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "base/ZIMError.h"
#include "base/debug.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathPlane.h"
#include "support/sample_bodies.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMMesh.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

using Census = std::map<char, int>;

/// How many lines of an OBJ text start with each letter.
Census CountLines(const std::string& iObj) {
  Census census;
  std::istringstream lines(iObj);
  // at() throws on an empty line, so a blank line in the text fails the test instead of going
  // uncounted.
  for (std::string line; std::getline(lines, line);) ++census[line.at(0)];
  return census;
}

std::string ToObj(const ZIMMesh& iMesh) {
  std::ostringstream text;
  iMesh.WriteObj(text);
  return text.str();
}

class MeshedSolid : public testing::TestWithParam<SampleSolid> {};

// No triangle is much farther from its face than the sag, which bounds the error of the volume.
TEST_P(MeshedSolid, IsWatertightAndConverges) {
  ZIMGeoFactory factory;
  const ZIMBody* body = GetParam().build(&factory);
  for (const double sag : {10.0, 0.3, 0.03}) {
    SCOPED_TRACE(sag);
    const ZIMMesh mesh(body, {.sag = sag, .angle = 1.5});
    EXPECT_TRUE(mesh.IsWatertight());
    // Each face of the body has a group of its own, however coarse the mesh.
    EXPECT_EQ(std::ssize(mesh.GetGroups()), body->GetFaces().Size());
    EXPECT_NEAR(mesh.ComputeVolume(), GetParam().volume, sag * GetParam().area);
    EXPECT_NEAR(mesh.ComputeArea(), GetParam().area, 0.2 * sag * GetParam().area);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, MeshedSolid, testing::ValuesIn(GetSampleSolids()), testing::PrintToStringParamName());

TEST(Mesh, KeepsShallowEdgesBetweenTheSameVerticesApart) {
  ZIMGeoFactory factory;
  // At this coarse sag, edges that join the same two vertices need few points, and if two of them
  // fell on one chord the mesh would not be watertight.
  const ZIMBody* spindle = ZIMCreateRevolve(&factory, {{0, -20}, ZIMProfile::Arc(1, 0), {0, 20}});
  EXPECT_TRUE(ZIMMesh(spindle, {.sag = 5, .angle = 1.5}).IsWatertight());
}

TEST(Mesh, FollowsACuspWhoseChordsCross) {
  ZIMGeoFactory factory;
  BodySketch sketch(&factory);
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  // The tip lies on the circle of radius 9.9 about (0, 9.9), at 0.1 radians from its lowest point:
  // about (0.988, 0.049). Both circles touch the origin with a horizontal tangent, so the face
  // narrows to a cusp there, and coarse chords of the two arcs can cross.
  const ZIMSurParam tip(9.9 * std::sin(0.1), 9.9 - 9.9 * std::cos(0.1));
  const ZIMFace* face = sketch.AddFace(
      plane, {{sketch.AddArc(plane, {0, 10}, 10, -ZIMPIBY2, ZIMPIBY2, 1), sketch.AddLine(plane, {0, 20}, tip),
               sketch.AddArc(plane, {0, 9.9}, 9.9, -ZIMPIBY2, 0.1 - ZIMPIBY2, -1)}});
  EXPECT_NEAR(ZIMMesh(face).ComputeArea(), ComputeArea(face), 0.01 * ComputeArea(face));
}

TEST(Mesh, WritesBodiesAndSingleCellsAsObj) {
  ZIMGeoFactory factory;
  const ZIMBody* box = ZIMCreateBox(&factory, 1, 2, 3);
  // The corners are shared between faces, so 8 points and not 24; each of the 6 faces is a group
  // of two triangles.
  EXPECT_EQ(CountLines(ToObj(ZIMMesh(box))), (Census{{'v', 8}, {'g', 6}, {'f', 12}}));
  EXPECT_NEAR(ZIMMesh(box->GetDomain(1)).ComputeVolume(), 6, 1e-12);
  EXPECT_NEAR(ZIMMesh(box->GetFirstShell()).ComputeVolume(), 6, 1e-12);
  EXPECT_EQ(CountLines(ToObj(ZIMMesh(box->GetFaces()[1]))), (Census{{'v', 4}, {'g', 1}, {'f', 2}}));
  EXPECT_FALSE(ZIMMesh(box->GetFaces()[1]).IsWatertight());
  EXPECT_EQ(CountLines(ToObj(ZIMMesh(box->GetVertices()[1]))), (Census{{'v', 1}, {'g', 1}, {'p', 1}}));

  const ZIMBody* wire = ZIMCreatePolyline(&factory, {{0, 0, 0}, {0, -2.5, 0}});
  EXPECT_EQ(ToObj(ZIMMesh(wire)),
            "v 0 0 0\nv 0 -2.5 0\ng edge_" + std::to_string(wire->GetEdges()[1]->GetTag()) + "\nl 1 2\n");
  EXPECT_THROW(ZIMMesh(box).WriteObj("no such folder/box.obj"), ZIMError);
  EXPECT_THROW(ZIMMesh(box, {.sag = NAN}), ZIMError);
  EXPECT_THROW(ZIMMesh(nullptr), ZIMError);
}

TEST(Mesh, ABrokenFaceIsAnErrorButTheDebugDisplayDrawsItsEdges) {
  ZIMGeoFactory factory;
  BodySketch sketch(&factory);
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPlane());
  // The last side, from (5, 6) back to (0, 0), crosses the side from (9, 0) to (4, 7) near (4.85,
  // 5.82), so the border bounds no proper region.
  const ZIMFace* bowTie = sketch.AddFace(plane, {sketch.AddPolygon(plane, {{0, 0}, {9, 0}, {4, 7}, {5, 6}})});
  EXPECT_THROW(ZIMMesh{bowTie}, ZIMError);

  // The setter hands back the writer that was installed, so setting null reads it; the next line
  // must put it back, or later debug output would have no writer.
  const ZIMDebugObjectWriter writer = ZIMSetDebugObjectWriter(nullptr);
  ZIMSetDebugObjectWriter(writer);
  std::ostringstream obj;
  ASSERT_TRUE(writer && writer(obj, bowTie));
  EXPECT_EQ(CountLines(obj.str())['l'], 4);
  // A surface is not something this writer draws, and it says so by returning false.
  EXPECT_FALSE(writer(obj, plane));
}

}  // namespace
