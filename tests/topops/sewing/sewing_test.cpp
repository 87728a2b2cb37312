/*
 * Lays skins of faces by hand over copies of solids, sews them into the shell and compares the
 * outcome with volumes, areas and counts worked out by hand. A workshop owns the working body, the
 * journal and the sewer; a test finds faces by a point, lays edges and then faces on them, which
 * fills the sewing input, and only then sews, cleans up and measures. Laid edges share vertices by
 * position, which is what lets the faces of a skin join. The last tests take the steps that split
 * a shell into connected parts and arrange these into lumps without a sewer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMTorus.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"
#include "topology/measures.h"
#include "topops/body_builders.h"
#include "topops/sewing/ZIMShellSewer.h"
#include "topops/sewing/shell_parts.h"

namespace {

using Point = ZIMMathPoint;
using Vector = ZIMMathVector;
constexpr double kPi = std::numbers::pi;
constexpr double kRadius = 10;
// Area between a square corner and the quarter circle that rounds it: 100 * (1 - pi / 4), about
// 21.46. Times the length of a straight edge, it is the volume that rounding takes away or, in a
// concave corner, adds.
constexpr double kSection = kRadius * kRadius * (1 - kPi / 4);
constexpr double kNear = 1e-6;

/// A working body over an input solid, in which a skin is laid by hand, as ribbons would lay it.
class Workshop {
 public:
  // The shell is touched before the duplicator runs, and the working body then has its own shell
  // to be changed. Its faces are still those of the input: ExpectSewn looks for them in the
  // working body after the sewing.
  explicit Workshop(ZIMBody* iInput)
      : factory(iInput->GetFactory()), work(factory->CreateBody()), op(factory, {}, work), _Scope(factory) {
    iInput->GetFirstShell()->Touch(iInput);
    work->CreateSmartDuplicator(iInput)->Run();
    input.shell = work->GetFirstShell();
    input.skin = work->CreateShell();
    // The journal tests count on this: they expect entries for cut and covered edges beside those
    // for faces.
    input.reportsEdges = true;
    work->AddDomain(input.skin);
    // Taken once, before anything is sewn, so that FaceAt keeps searching the faces of the input
    // even after the shell has changed.
    _Faces = input.shell->GetFaces();
  }

  /// The face of the input that has the point inside.
  ZIMFace* FaceAt(const Point& iPoint) const {
    // The distance test rejects surfaces that miss the point, and the position test rejects faces
    // whose surface passes through it but whose border leaves it out. A point on an edge is not
    // inside, so callers pass one well within the face; null means that no face matched.
    for (ZIMFace* face : _Faces) {
      const ZIMSurParam place = PlaceOn(face->GetSurface(), iPoint, *face->GetLimits());
      if (face->GetSurface()->EvalPoint(place).DistanceTo(iPoint) < kNear &&
          op.CalculatePosition(face, place) == kPositionInside)
        return face;
    }
    return nullptr;
  }

  /// Lets a planar face grow into its hole, or without one beyond its outer loop.
  ZIMFace* Complement(ZIMFace* iFace) {
    // The new face shares the surface and orientation of the old one and covers what that one
    // leaves free. With a hole, the last loop becomes the outer border, so a 60 x 60 hole gives a
    // 60 x 60 complement; any further hole is not looked at. Without a hole, the outer loop
    // becomes a hole in a square reaching from -500 to 500, which must be larger than the skin.
    ZIMFace* complement = work->CreateFace();
    complement->SetSurface(iFace->GetSurface(), iFace->GetOrientation());
    const bool hasHole = iFace->GetNbLoops() > 1;
    const ZIMSurParam low(-500, -500), high(500, 500);
    if (!hasHole) CreateBorder(work, nullptr, complement, &low, &high);
    auto* loop = static_cast<ZIMLoop*>(work->CopyDomain(iFace->GetLoop(iFace->GetNbLoops())));
    // The matter of the complement lies on the other side of the same border, so the copied loop
    // has to run the other way.
    loop->Invert();
    complement->AddLoop(loop, hasHole ? ZIMLocation::kOuter : ZIMLocation::kInner);
    // The numbers count from 1 in the order of the calls. LayProlongedEnd relies on that order
    // when it finds the complement of side i at index i.
    input.complements.push_back({complement, iFace, static_cast<int>(input.complements.size()) + 1});
    return complement;
  }

  /// An edge of the skin on those surfaces, recorded on each support.
  ZIMEdge* Edge(ZIMCurve* iCurve, const std::vector<ZIMSurface*>& iSurfaces,
                const std::vector<ZIMFace*>& iSupports = {}) {
    // The curve in space comes first, followed by one image for each surface and each support. The
    // middle of the curve is placed on the surface first, to tell the projection which part of the
    // surface to start from.
    std::vector<ZIMCurve*> curves{iCurve};
    const Point middle = iCurve->EvalPoint(ZIMCrvParam(0.5, iCurve->GetLimits()));
    const auto addImage = [&](ZIMSurface* surface, const ZIMSurLimits& box) {
      curves.push_back(factory->CreatePImage(iCurve, surface, PlaceOn(surface, middle, box)));
    };
    for (ZIMSurface* surface : iSurfaces) addImage(surface, surface->GetLimits());
    for (ZIMFace* support : iSupports) addImage(support->GetSurface(), *support->GetLimits());
    ZIMEdge* edge = work->CreateEdge();
    edge->SetCurve(factory->CreateSimCurveWithOneParameter(curves), 1);
    // Null where no vertex is known yet. The pointers are handed over by address and stored after
    // the border is made, so the next edge that ends at the same point gets the same vertex; two
    // edges with separate vertices there could not be chained by Face.
    ZIMVertex *start = VertexAt(iCurve->EvalPoint(iCurve->GetStartLimit())),
              *end = VertexAt(iCurve->EvalPoint(iCurve->GetEndLimit()));
    CreateBorder(work, nullptr, edge, nullptr, nullptr, nullptr, &start, &end);
    _Vertices.insert(_Vertices.end(), {start, end});
    // A laid edge must stay in one piece on each support, since Face is given the edge itself and
    // not its parts.
    for (ZIMFace* support : iSupports) EXPECT_EQ(op.SplitEdge(edge, support), ZIMEdgePieces{edge});
    return edge;
  }

  /// A face of the skin, with the surface's normal, within edges that follow each other.
  ZIMFace* Face(ZIMSurface* iSurface, const std::vector<ZIMEdge*>& iEdges) {
    ZIMFace* face = work->CreateFace();
    face->SetSurface(iSurface, 1);
    ZIMLoop* loop = work->CreateLoop();
    // Starts at the end of the first edge that the second one does not touch, so that the walk
    // leads into the second edge. For the first section of the torus, from radius 30 up to radius
    // 20, the next track touches its start: the walk begins at its end and takes it backwards. At
    // least two edges are needed.
    ZIMVertex* at = iEdges[0]->GetVertex(iEdges[0]->GetEndVertex()->IsOnBoundaryOf(iEdges[1]) ? kSideStart : kSideEnd);
    for (ZIMEdge* edge : iEdges) {
      const short side = at->GetSideOnEdge(edge);
      face->AddEdge(edge, side, loop);
      at = edge->GetVertex(static_cast<short>(-side));
    }
    // The area is signed by the sense of the loop, so a negative one means that the edges were
    // listed the wrong way round; callers may list them in either sense.
    if (ComputeArea(face) < 0) loop->Invert();
    input.skin->AddCell(face);
    return face;
  }

  /// Rounds the edge of length 100 from a corner along iIntoSecond x iIntoFirst; these lead into its two faces. The
  /// cylinder's normal points away from its axis.
  ZIMFace* LayQuarterCylinder(const Point& iCorner, const Vector& iIntoFirst, const Vector& iIntoSecond,
                              bool iIsConcave) {
    // For the corner (100, 0, 40) with (0, 0, -1) leading into the front and (0, 1, 0) into the
    // top, the cross product is (-1, 0, 0), so the edge runs from x = 100 to x = 0. The axis then
    // passes through (100, 10, 30), one radius inside both faces.
    const Vector along = Cross(iIntoSecond, iIntoFirst) * 100, first = iIntoFirst * kRadius,
                 second = iIntoSecond * kRadius;
    const Point center = iCorner + first + second;
    // With these axes angle 0 lies at the corner plus first and angle pi / 2 at the corner plus
    // second, which is where the two tracks run. Swapping them would turn the axis round, and the
    // cylinder would leave the edge.
    ZIMSurface* cylinder = factory->CreateCylinder(ZIMMathAxis(center, -second, -first), kRadius, 0, 100, 0, kPi / 2);
    const auto track = [&](const Vector& offset) {
      return Edge(factory->CreateLine(iCorner + offset, iCorner + offset + along), {cylinder},
                  {FaceAt(iCorner + offset * 0.5 + along * 0.5)});
    };
    const auto arc = [&](double ratio) {
      // A tenth of the radius off the corner, on the side where the end face has matter: towards
      // the axis for a convex edge, away from it for a concave one. In the concave case the arc
      // lies outside the end face, so its support is the complement.
      ZIMFace* end = FaceAt(iCorner + along * ratio + (first + second) * (iIsConcave ? -0.1 : 0.1));
      return Edge(factory->CreateCircle(kRadius, ZIMMathPlane(center + along * ratio, -second, -first), 0, kPi / 2),
                  {cylinder}, {iIsConcave ? Complement(end) : end});
    };
    // As laid, the skin should have its normals pointing into the matter that is kept. The
    // cylinder's normal does so in a concave corner, but points out of the matter on a convex
    // edge.
    input.turnsSkinOver = !iIsConcave;
    // The order follows the border round: along the first track, across the far end, back along
    // the second track and across the near end.
    return Face(cylinder, {track(first), arc(1), track(second), arc(0)});
  }

  /// The skin's edges then end at the input's own vertices where they reach them, as the tracks of a ribbon that ends
  /// at a corner do.
  void EndAtInputVertices() {
    for (ZIMVertex* vertex : input.shell->GetVertices()) _Vertices.push_back(vertex);
  }

  ZIMLump* Sew() { return sewer.Sew(input); }
  // Comes after the sewing and any simplification, and before the body is measured: unused newer
  // cells are cleaned out first, and no cutting may be left active when the body is completed.
  void Finish() {
    ZIMTopologicalOperator::CleanNewerUnused(work);
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(factory), 0);
    work->Completed(true);
  }
  ZIMListPtrZIMGeometry GetImages(ZIMCell* iCell) const {
    ZIMListPtrZIMGeometry images;
    journal.FindLasts(iCell, images);
    return images;
  }

  ZIMGeoFactory* factory;
  ZIMBody* work;
  ZIMTopologicalOperator op;
  // Must stay ahead of the sewer, which is built with its address.
  ZIMQRXJournalList journal;
  ZIMShellSewer sewer{work, ZIMTopData(nullptr, &journal)};
  ZIMSewingInput input;

 private:
  // The middle of the box serves as the starting guess. The result is dereferenced at once, so the
  // point must have a solution on the surface.
  static ZIMSurParam PlaceOn(const ZIMSurface* iSurface, const Point& iPoint, const ZIMSurLimits& iBox) {
    return *iSurface->InvertNear(iPoint, ZIMSurParam(0.5, 0.5, iBox));
  }
  ZIMVertex* VertexAt(const Point& iPoint) const {
    const auto found = std::ranges::find_if(
        _Vertices, [&](const ZIMVertex* vertex) { return vertex->GetMathPoint().DistanceTo(iPoint) < kNear; });
    return found == _Vertices.end() ? nullptr : *found;
  }

  // Declared after the operator and the sewer, so it ends before they are destroyed.
  ZIMCuttingScope _Scope;
  ZIMListPtrZIMFace _Faces;
  std::vector<ZIMVertex*> _Vertices;
};

/// The same solid with every face turned over on its surface and in its shell.
ZIMBody* WithInvertedFaces(ZIMBody* iBody) {
  ZIMBody* body = iBody->GetFactory()->CreateBody();
  ZIMShell* shell = body->CreateShell();
  for (ZIMFace* face : iBody->GetFaces()) {
    ZIMFace* copy = body->CopyFace(face);
    copy->Invert();
    shell->AddCell(copy, static_cast<short>(-iBody->GetFirstShell()->GetCellOrientation(face)));
  }
  ArrangeIntoLumps(body, {shell});
  body->Freeze();
  return body;
}

/// Lays and sews a skin, and checks all that any sewing promises.
template <class Lay>
void ExpectSewn(ZIMBody* iInput, const Lay& iLay, double iVolumeChange, int iNbFaces, int iNbEdges, int iNbShared) {
  ZIMGeoFactory* factory = iInput->GetFactory();
  // Both are taken before the workshop exists, and checked after its block has ended and the
  // working body has been removed, so that everything the sewing made is due to be gone by then.
  const BodySnapshot snapshot(iInput);
  const FactoryLeakCheck leaks(factory);
  {
    Workshop shop(iInput);
    iLay(shop);
    EXPECT_NE(shop.Sew(), nullptr);
    // Without this step faces that continue each other on one surface would still count separately
    // below.
    shop.sewer.GetSimplifier().Simplify(shop.input.shell, nullptr, true);
    shop.Finish();
    ExpectValidSolid(shop.work, ComputeVolume(iInput) + iVolumeChange);
    EXPECT_EQ(shop.work->GetFaces().Size(), iNbFaces);
    EXPECT_EQ(shop.work->GetEdges().Size(), iNbEdges);
    EXPECT_EQ(std::ranges::count_if(iInput->GetFaces(), [&](const ZIMFace* face) { return face->IsInBody(shop.work); }),
              iNbShared);
    // No cell of the input may keep a cutting, and images of its edges and faces must be cells of
    // the finished body, not intermediate ones. Vertices are checked for cuttings only.
    for (const int dimension : {kVertexDimension, kEdgeDimension, kFaceDimension}) {
      ZIMListPtrZIMCell cells;
      iInput->GetAllCells(dimension, cells);
      for (ZIMCell* cell : cells) {
        EXPECT_TRUE(cell->GetHostedCuttings().empty());
        if (dimension == kVertexDimension) continue;
        for (ZIMGeometry* image : shop.GetImages(cell)) EXPECT_TRUE(static_cast<ZIMCell*>(image)->IsInBody(shop.work));
      }
    }
    factory->Remove(shop.work, ZIMRemoveMode::kWithDependencies);
  }
  EXPECT_TRUE(snapshot.IsUnchanged());
  // Newer cells may exist, such as those of the inverted solid made beside the box, but each must
  // still belong to some body.
  for (const ZIMGeometry* object : factory->GetObjectsSince(iInput->GetTag())) {
    const auto* cell = ZIMCast<ZIMCell>(object);
    EXPECT_TRUE(!cell || cell->IsInBody(nullptr));
  }
  EXPECT_TRUE(leaks.IsClean());
}

// One face is added to 6. The rounded edge goes and two tracks and two arcs come, so 12 - 1 + 4 =
// 15 edges. The top, the front and both ends are cut, which leaves the bottom and the back shared.
TEST(Sewing, AQuarterCylinderTrimsABox) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  EXPECT_NEAR(ComputeVolume(box) - 100 * kSection, 237853.98, 0.005);
  for (ZIMBody* input : {box, WithInvertedFaces(box)}) {
    ExpectSewn(
        input,
        [](Workshop& shop) {
          shop.LayQuarterCylinder({100, 0, 40}, {0, 0, -1}, {0, 1, 0}, false);
        },
        -100 * kSection, 7, 15, 2);
  }
}

// The prism has 8 faces and 18 edges, so the skin makes it 9 and 18 - 1 + 4 = 21. The two faces at
// the inner corner are cut and the two ends grow, which leaves 4 shared; the volume grows because
// the corner is filled.
TEST(Sewing, EndFacesGrowUnderAConcaveQuarterCylinder) {
  ZIMGeoFactory factory;
  ZIMBody* angle = ZIMCreatePrism(&factory, {{-20, -20}, {60, -20}, {60, 0}, {0, 0}, {0, 40}, {-20, 40}}, 100);
  for (ZIMBody* input : {angle, WithInvertedFaces(angle)}) {
    ExpectSewn(
        input,
        [](Workshop& shop) {
          shop.LayQuarterCylinder({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true);
        },
        100 * kSection, 9, 21, 4);
  }
}

// Here the complement of each end is the square hole itself, not the region beyond the outer
// border. The tube has 10 faces and 24 edges, which become 11 and 27.
TEST(Sewing, EndFacesGrowIntoTheirHoles) {
  ZIMGeoFactory factory;
  ZIMBody* tube =
      ZIMCreateBoss(ZIMCreateBox(&factory, 100, 100, 100), ZIMProfile::Rectangle(20, 20, 80, 80), 100, -100);
  const auto lay = [](Workshop& shop) { shop.LayQuarterCylinder({20, 20, 0}, {0, 1, 0}, {1, 0, 0}, true); };
  ExpectSewn(tube, lay, 100 * kSection, 11, 27, 6);
}

// The second track falls on the far edge of the top, so the blend replaces the top and the count
// stays at 6. Three edges go, the rounded one and the two short ones of the top, and one track and
// two arcs take their place.
TEST(Sewing, AFaceAsNarrowAsTheRadiusIsCoveredWhole) {
  ZIMGeoFactory factory;
  const auto lay = [](Workshop& shop) { shop.LayQuarterCylinder({100, 0, 40}, {0, 0, -1}, {0, 1, 0}, false); };
  ExpectSewn(ZIMCreateBox(&factory, 100, kRadius, 40), lay, -100 * kSection, 6, 12, 1);
}

TEST(Sewing, AClosedRibbonRoundsTheRimOfACylinder) {
  ZIMGeoFactory factory;
  constexpr double kOuter = 30, kInner = kOuter - kRadius, kHeight = 50;
  const auto lay = [&](Workshop& shop) {
    const Point center(0, 0, kHeight - kRadius);
    const Vector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    std::vector<ZIMSurface*> tori;
    for (const double start : {0.0, kPi})
      tori.push_back(factory.CreateTorus(ZIMMathAxis(center), kInner, kRadius, start, start + kPi, 0, kPi / 2));
    std::vector<ZIMEdge*> sections;
    // Each section borders both halves of the torus, so it is laid once, on both surfaces, and
    // used by both faces.
    for (const Vector& out : {x, -x}) {
      sections.push_back(
          shop.Edge(factory.CreateCircle(kRadius, ZIMMathPlane(center + out * kInner, out, z), 0, kPi / 2), tori));
    }
    for (const int half : {0, 1}) {
      const auto track = [&](const Point& origin, double radius) {
        ZIMCurve* arc = factory.CreateCircle(radius, ZIMMathPlane(origin, x, y), half * kPi, (half + 1) * kPi);
        // The point lies halfway along the arc: at +y for the half from 0 to pi and at -y for the
        // other. It therefore falls inside the right half of the wall, and inside the top for the
        // smaller radius.
        return shop.Edge(arc, {tori[half]}, {shop.FaceAt(origin + y * (half ? -radius : radius))});
      };
      shop.Face(tori[half], {sections[0], track(center, kOuter), sections[1], track(center + z * kRadius, kInner)});
    }
    shop.input.turnsSkinOver = true;
  };
  // By Pappus, the volume removed is the section times the path of its centroid. Square less
  // quarter disc gives (r^3 / 2 - r^3 / 3) / (r^2 * (1 - pi / 4)) = 2r / (3 * (4 - pi)), about
  // 7.77 from the centre of the arc, hence about 27.77 from the axis.
  const double centroid = kInner + kRadius * 2 / (3 * (4 - kPi));
  ExpectSewn(ZIMCreatePrism(&factory, ZIMProfile::Circle(0, 0, kOuter), kHeight), lay, -2 * kPi * centroid * kSection,
             6, 10, 1);
}

TEST(Sewing, TheJournalLeadsToWhatIsKept) {
  ZIMGeoFactory factory;
  Workshop shop(ZIMCreateBox(&factory, 100, 60, 40));
  ZIMFace *top = shop.FaceAt({50, 30, 40}), *front = shop.FaceAt({50, 0, 20});
  // Fetched before the sewing, while the top and the front still have this edge in common.
  ZIMListPtrZIMCell rounded;
  top->GetCommonBoundary(front, kEdgeDimension, rounded);
  const ZIMFace* blend = shop.LayQuarterCylinder({100, 0, 40}, {0, 0, -1}, {0, 1, 0}, false);
  shop.Sew();
  EXPECT_TRUE(shop.input.shell->Owns(blend));
  EXPECT_TRUE(shop.GetImages(rounded.First()).IsEmpty());
  ASSERT_EQ(shop.GetImages(top).Size(), 1);
  EXPECT_NEAR(ComputeArea(ZIMCast<ZIMFace>(shop.GetImages(top).First())), 5000, kNear);
  EXPECT_EQ(shop.journal.GetItems().Size(), 4 + 4 + 1);  // The faces cut, the edges cut, and the edge covered.
}

TEST(Sewing, AnOpenShellKeepsItsFreeBorders) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMListPtrZIMFace faces = box->GetFaces();
  // Drops the bottom, the one face with all its vertices at z = 0.
  faces.RemoveIf([](const ZIMFace* face) {
    return std::ranges::all_of(face->GetVertices(),
                               [](const ZIMVertex* vertex) { return vertex->GetMathPoint().GetZ() < kNear; });
  });
  Workshop shop(ZIMCreateOpenShell(box, faces));
  shop.LayQuarterCylinder({100, 0, 40}, {0, 0, -1}, {0, 1, 0}, false);
  // An open shell bounds no volume, so there is no lump to return although the skin is sewn in.
  EXPECT_EQ(shop.Sew(), nullptr);
  shop.Finish();
  EXPECT_TRUE(IsValidOpenBody(shop.work));
  // The box has 24800 of area, 18800 without the bottom. Each end loses one section, and two
  // strips of 100 x 10 give way to an arc of length 10 * pi / 2 along the edge.
  EXPECT_NEAR(ComputeArea(shop.work), 18800 - 2 * kSection - 100 * kRadius * (2 - kPi / 2), kNear);
}

TEST(Sewing, AThroughHoleUnderTheSkinIsAnError) {
  ZIMGeoFactory factory;
  // The hole's mouth spans y = 3 to 7, wholly within the strip of the top that the skin cuts off
  // at y = 10. No laid edge crosses its wall, which leads on to the bottom.
  ZIMBody* drilled = ZIMCreateBoss(ZIMCreateBox(&factory, 100, 60, 40), ZIMProfile::Circle(30, 5, 2), 40, -40);
  const BodySnapshot snapshot(drilled);
  {
    Workshop shop(drilled);
    shop.LayQuarterCylinder({100, 0, 40}, {0, 0, -1}, {0, 1, 0}, false);
    EXPECT_THROW(shop.Sew(), ZIMTopOpInError);
    EXPECT_TRUE(shop.journal.GetItems().IsEmpty());
  }
  // Counted after the workshop is gone, since the failed sewing never reaches Finish.
  EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&factory), 0);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

// The end x = 100 of a box moves out by 20: four sides that continue the faces there, and a cap. With complements, the
// sides grow into them; else the skin holds the four sides' prolongations.
void LayProlongedEnd(Workshop& ioShop, bool iUsesComplements) {
  ZIMGeoFactory& factory = *ioShop.factory;
  // Side i lies between corner i and the next one: the bottom, the back at y = 60, the top and the
  // front.
  const Point corners[] = {{100, 0, 0}, {100, 60, 0}, {100, 60, 40}, {100, 0, 40}};
  const Vector out(20, 0, 0);
  const auto next = [](int i) { return (i + 1) % 4; };
  ZIMSurface* capPlane = factory.CreatePlane(corners[0] + out, out);
  std::vector<ZIMFace*> sides;
  std::vector<ZIMEdge*> rims(4), rails(4);
  for (int i = 0; i < 4; ++i) sides.push_back(ioShop.FaceAt(corners[i] + (corners[next(i)] - corners[i]) * 0.5 - out));
  // From here on the list holds the complements, so the rims and rails below are recorded on them.
  if (iUsesComplements)
    std::ranges::transform(sides, sides.begin(), [&](ZIMFace* side) { return ioShop.Complement(side); });
  // Beyond x = 100 the original sides do not reach, so without complements only their surfaces are
  // used and nothing is recorded on a face.
  const auto edgeOn = [&](ZIMCurve* line, std::vector<ZIMSurface*> surfaces, const std::vector<ZIMFace*>& faces) {
    if (iUsesComplements) return ioShop.Edge(line, surfaces, faces);
    for (const ZIMFace* face : faces) surfaces.push_back(face->GetSurface());
    return ioShop.Edge(line, surfaces);
  };
  for (int i = 0; i < 4; ++i) {
    rims[i] = edgeOn(factory.CreateLine(corners[i] + out, corners[next(i)] + out), {capPlane}, {sides[i]});
    // The rail from a corner belongs to the two sides that meet there. Setting it under the next
    // index means that rails[0] is made last, so the sides have to wait for a second loop.
    rails[next(i)] =
        edgeOn(factory.CreateLine(corners[next(i)], corners[next(i)] + out), {}, {sides[i], sides[next(i)]});
  }
  ioShop.Face(capPlane, rims);
  ioShop.input.turnsSkinOver = true;
  for (int i = 0; i < 4; ++i) {
    if (iUsesComplements) {
      ioShop.input.complements[i].tracks = {rails[i], rails[next(i)]};
      continue;
    }
    ZIMEdge* root = ioShop.Edge(factory.CreateLine(corners[i], corners[next(i)]), {}, {sides[i]});
    ZIMFace* side = ioShop.Face(sides[i]->GetSurface(), {root, rails[next(i)], rims[i], rails[i]});
    // The new side has orientation 1 on the surface, so the product of the old side's two signs
    // gives its sense there. The minus is needed because the whole skin is turned over.
    ioShop.input.skin->AddCell(
        side, static_cast<short>(-sides[i]->GetOrientation() * ioShop.input.shell->GetCellOrientation(sides[i])));
  }
}

// Both ways must end in a plain box of length 120, with 6 faces and 12 edges; only the end at x =
// 0 stays shared.
TEST(Sewing, ProlongedFacesAndEdgesBecomeOne) {
  ZIMGeoFactory factory;
  for (const bool usesComplements : {false, true}) {
    SCOPED_TRACE(usesComplements);
    ExpectSewn(
        ZIMCreateBox(&factory, 100, 60, 40), [&](Workshop& shop) { LayProlongedEnd(shop, usesComplements); },
        20 * 60 * 40, 6, 12, 1);
  }
}

// The sides, which the disconnection leaves as they are, are copied to take in the pieces of their complements.
TEST(Sewing, TheJournalLeadsAFaceThatGrowsToTheFaceItBecomes) {
  ZIMGeoFactory factory;
  Workshop shop(ZIMCreateBox(&factory, 100, 60, 40));
  const std::vector<ZIMFace*> sides{shop.FaceAt({50, 0, 20}), shop.FaceAt({50, 60, 20}), shop.FaceAt({50, 30, 0}),
                                    shop.FaceAt({50, 30, 40})};
  std::vector<double> areas;
  for (const ZIMFace* side : sides) areas.push_back(std::abs(ComputeArea(side)));
  // Must precede the laying, so that the rails start at the box's own corners.
  shop.EndAtInputVertices();
  LayProlongedEnd(shop, true);
  shop.Sew();
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const ZIMListPtrZIMGeometry images = shop.GetImages(sides[i]);
    ASSERT_EQ(images.Size(), 1);
    const ZIMFace* grown = ZIMCast<ZIMFace>(images.First());
    EXPECT_TRUE(shop.input.shell->Owns(grown));
    // The sides grow from length 100 to 120, hence the factor 1.2; the sign of an area depends on
    // orientation and is dropped.
    EXPECT_NEAR(std::abs(ComputeArea(grown)), areas[i] * 1.2, kNear);
  }
  shop.Finish();
}

// The skin is a wall across the box at x = 30. A support cut at x = 70 saves the far end, which is left open.
TEST(Sewing, ASupportCutEndsWhatIsCovered) {
  for (const bool allowsFreeBorders : {true, false}) {
    ZIMGeoFactory factory;
    Workshop shop(ZIMCreateBox(&factory, 100, 60, 40));
    const auto layRing = [&](double x, const std::vector<ZIMSurface*>& surfaces) {
      const Point corners[] = {{x, 0, 0}, {x, 60, 0}, {x, 60, 40}, {x, 0, 40}};
      std::vector<ZIMEdge*> ring;
      for (int i = 0; i < 4; ++i) {
        const Point &from = corners[i], &to = corners[(i + 1) % 4];
        ring.push_back(shop.Edge(factory.CreateLine(from, to), surfaces, {shop.FaceAt(from + (to - from) * 0.5)}));
      }
      return ring;
    };
    // The normal points towards x < 30, the part that is kept as a solid.
    ZIMSurface* wall = factory.CreatePlane(Point(30, 0, 0), Vector(-1, 0, 0));
    shop.Face(wall, layRing(30, {wall}));
    // About the matter normal, the ring has the far end on its right.
    for (ZIMEdge* edge : layRing(70, {})) shop.input.cuts.push_back({edge, kSideRight});
    shop.input.coveredFaces = {shop.FaceAt({50, 30, 40})};  // Its ends are kept all the same.
    shop.input.allowsFreeBorders = allowsFreeBorders;
    if (!allowsFreeBorders) {
      EXPECT_THROW(shop.Sew(), ZIMTopOpIntError);
      continue;
    }
    shop.Sew();
    shop.Finish();
    EXPECT_TRUE(IsValidOpenBody(shop.work));
    EXPECT_EQ(shop.work->GetNbDomains(), 2);
    // Only the part up to x = 30 encloses a volume. The area adds three cross sections of 2400, at
    // x = 0, 30 and 100, to 30 + 30 of length times the perimeter of 200.
    EXPECT_NEAR(ComputeVolume(shop.work), 30 * 2400, kNear);
    EXPECT_NEAR(ComputeArea(shop.work), 3 * 2400 + 60 * 200, kNear);
    EXPECT_EQ(shop.GetImages(shop.input.coveredFaces.First()).Size(), 2);
  }
}

// The shell is the top and the bottom of a box, and the skin a copy of the top, which no cut leads from to the bottom.
TEST(Sewing, CoveredReplacedAndIdenticalFaces) {
  for (const bool dropsIdenticalFaces : {false, true}) {
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    // These workshops last for this statement only and serve to look faces up by a point; the
    // faces belong to the box and outlive them.
    ZIMFace *top = Workshop(box).FaceAt({50, 30, 40}), *bottom = Workshop(box).FaceAt({50, 30, 0});
    Workshop shop(ZIMCreateOpenShell(box, {top, bottom}));
    ZIMFace* copy = shop.work->CopyFace(top);
    shop.input.skin->AddCell(copy, shop.input.shell->GetCellOrientation(top));
    shop.input.coveredFaces = {bottom};
    shop.input.replacedFaces = {top};
    shop.input.dropsIdenticalFaces = dropsIdenticalFaces;
    shop.Sew();
    // When identical faces are dropped the original top stays and is its own image; otherwise the
    // copy takes its place and the journal leads to it.
    ZIMFace* left = dropsIdenticalFaces ? top : copy;
    EXPECT_EQ(shop.work->GetFaces(), ZIMListPtrZIMFace{left});
    EXPECT_EQ(shop.GetImages(top), ZIMListPtrZIMGeometry{left});
    EXPECT_TRUE(shop.GetImages(bottom).IsEmpty());
  }
}

TEST(ShellParts, BecomeLumpsVoidsAndSkins) {
  ZIMGeoFactory factory;
  ZIMBody* body = factory.CreateBody();
  ZIMShell* shell = body->CreateShell();
  body->AddDomain(shell);
  // Adds the first faces of a cube to the one shell; side -1 turns them over to bound a void, and
  // 5 faces instead of 6 leave the cube open.
  const auto addCube = [&](double size, double offset, int side, int nbFaces) {
    const ZIMShell* cube = ZIMCreatePlacedCopy(ZIMCreateBox(&factory, size, size, size),
                                               ZIMMathTransformation::Translation(Vector(offset, offset, offset)))
                               ->GetFirstShell();
    for (int i = 1; i <= nbFaces; ++i)
      shell->AddCell(cube->GetFace(i), static_cast<short>(side * cube->GetUse(i).orientation));
  };
  addCube(2, 104, -1, 6);
  addCube(5, 0, 1, 6);
  addCube(10, 100, 1, 6);
  addCube(1, 50, 1, 5);
  const ZIMListPtrZIMShell parts = SplitIntoConnectedShells(body, shell);
  ASSERT_EQ(parts.Size(), 4);
  ArrangeIntoLumps(body, parts);
  // The cube of 5 and the cube of 10 become lumps, and the open one a skin. The cube of 2 spans
  // 104 to 106 inside the one from 100 to 110 and becomes its void, although it was added first.
  EXPECT_EQ(body->GetNbDomains(), 3);
  EXPECT_EQ(shell->GetVolume(body), parts[3]->GetVolume(body));
  EXPECT_EQ(parts[4]->GetVolume(body), nullptr);
  EXPECT_TRUE(IsValidOpenBody(body));
  EXPECT_NEAR(ComputeVolume(body), 125 + 1000 - 8, kNear);
}

TEST(ShellParts, FacesJoinThroughSharedEdgesOnly) {
  ZIMGeoFactory factory;
  const ZIMBody* body = ZIMCreateBoss(ZIMCreateBox(&factory, 100, 60, 40), ZIMProfile::Circle(30, 30, 5), 40, 20);
  const ZIMListPtrZIMFace faces = body->GetFirstShell()->GetFaces();
  // The top of the box holds the boss in a second loop: of all faces, it alone joins a side of the box to the boss.
  ZIMFace* top = *std::ranges::find_if(faces, [](const ZIMFace* face) { return face->GetNbLoops() == 2; });
  ZIMFace* wall =
      *std::ranges::find_if(faces, [](const ZIMFace* face) { return face->GetSurface()->IsATypeOf(kCylinderType); });
  const ZIMEdge* rim = top->GetLoop(1)->GetEdge(1);
  ZIMFace* side =
      *std::ranges::find_if(faces, [&](const ZIMFace* face) { return face != top && rim->IsOnBoundaryOf(face); });
  ZIMListPtrZIMCell all, allButTop;
  for (ZIMFace* face : faces) {
    all.Append(face);
    if (face != top) allButTop.Append(face);
  }
  const struct {
    ZIMListPtrZIMCell cells;
    bool areConnected;
  } rows[] = {
      {{}, true},
      {{top}, true},
      {{side, side}, true},
      {{side, wall}, false},
      {{side, top, wall}, true},
      {{wall, side, top}, true},
      {all, true},
      {allButTop, false},
  };
  // No faces and a repeated face count as connected, and the order does not matter: the side and
  // the wall are joined only once the top is in the list, even if it comes last.
  for (const auto& row : rows) EXPECT_EQ(AreConnected(row.cells), row.areConnected) << row.cells.Size();
}

}  // namespace
