#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCone.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMTabulatedCylinder.h"
#include "geometry/ZIMTorus.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathPlane.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topops/ZIMTopFillingReport.h"
#include "topops/body_builders.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/// A face on a surface and the signed offset that moves it towards the centre of its curvature (inward) by a length.
struct OffsetCase {
  std::string name;
  std::function<ZIMSurface*(ZIMGeoFactory&)> surface;
  /// The point from which "outward" leaves the face; none for a plane.
  std::function<ZIMMathPoint(const ZIMMathPoint&)> centreOf;
  double inward;  ///< the length towards the centre; negative lengths go away from it
  bool offsetable;
  /// The face's rectangle of parameters; the surface's limits when none.
  std::optional<ZIMSurLimits> limits = std::nullopt;
};

TEST(FillingReport, FaceIsOffsetableWhileNoPrincipalRadiusIsCrossed) {
  const ZIMMathAxis zAxis(ZIMMathPoint(0, 0, 0), ZIMMathVector(1, 0, 0), ZIMMathVector(0, 1, 0));
  const auto onAxis = [](const ZIMMathPoint& iPoint) { return ZIMMathPoint(0, 0, iPoint.GetZ()); };
  const auto origin = [](const ZIMMathPoint&) { return ZIMMathPoint(0, 0, 0); };
  // The centre of the torus's tube nearest the point: major radius 30 in the plane z = 0.
  const auto tubeCentre = [](const ZIMMathPoint& iPoint) {
    const double r = std::hypot(iPoint.GetX(), iPoint.GetY());
    return ZIMMathPoint(30 * iPoint.GetX() / r, 30 * iPoint.GetY() / r, 0);
  };
  const auto cylinder = [&](ZIMGeoFactory& f) -> ZIMSurface* { return f.CreateCylinder(zAxis, 10, 0, 20, 0, kPi); };
  const auto sphere = [&](ZIMGeoFactory& f) -> ZIMSurface* { return f.CreateSphere(zAxis, 10); };
  // Round the whole tube but a sliver, so that the inner equator, nearer the axis, is on the face.
  const auto torus = [&](ZIMGeoFactory& f) -> ZIMSurface* { return f.CreateTorus(zAxis, 30, 10, 0, kPi, 0.2, 6.0); };
  // The outer half of the tube only.
  const auto outerTorus = [&](ZIMGeoFactory& f) -> ZIMSurface* {
    return f.CreateTorus(zAxis, 30, 10, 0, kPi, -1.2, 1.2);
  };
  // Radius 10 at its narrow end, widening by 30 degrees: the parallel's curvature there is cos 30 / 10.
  const auto cone = [&](ZIMGeoFactory& f) -> ZIMSurface* { return f.CreateCone(zAxis, 10, kPi / 6, 0, 20, 0, kPi); };
  // A cylinder that is not canonical: a half circle of radius 10 swept along z, answered by the sampled grid.
  const auto swept = [&](ZIMGeoFactory& f) -> ZIMSurface* {
    return f.CreateTabulatedCylinder(
        f.CreateCircle(10, ZIMMathPlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1)), 0, kPi),
        ZIMMathDirection(0, 0, 1), 0, 20);
  };
  const auto plane = [&](ZIMGeoFactory& f) -> ZIMSurface* {
    return f.CreatePlane(ZIMMathPoint(0, 0, 0), ZIMMathVector(0, 0, 1));
  };
  const double coneLimit = 10 / std::cos(kPi / 6);
  // Half the sphere's longitudes, a band of latitudes of a radian each way.
  const ZIMSurLimits kBand(0, -10, 10 * kPi, 10);

  const OffsetCase cases[] = {
      {"plane", plane, nullptr, 1e4, true, ZIMSurLimits(-10, -10, 10, 10)},
      {"plane backwards", plane, nullptr, -1e4, true, ZIMSurLimits(-10, -10, 10, 10)},
      {"cylinder inward short of its radius", cylinder, onAxis, 9.5, true},
      {"cylinder inward beyond its radius", cylinder, onAxis, 10.5, false},
      {"cylinder outward", cylinder, onAxis, -100, true},
      {"sphere inward short of its radius", sphere, origin, 9.9, true, kBand},
      {"sphere inward beyond its radius", sphere, origin, 10.1, false, kBand},
      {"sphere outward", sphere, origin, -100, true, kBand},
      {"torus inward short of the tube", torus, tubeCentre, 9.5, true},
      {"torus inward beyond the tube", torus, tubeCentre, 10.5, false},
      {"torus outward short of the axis", torus, tubeCentre, -19.5, true},
      {"torus outward beyond the axis", torus, tubeCentre, -20.5, false},
      {"outer half of a torus outward", outerTorus, tubeCentre, -100, true},
      {"cone inward short of its narrow end", cone, onAxis, coneLimit - 0.5, true},
      {"cone inward beyond its narrow end", cone, onAxis, coneLimit + 0.5, false},
      {"swept circle inward short of its radius", swept, onAxis, 9.5, true},
      {"swept circle inward beyond its radius", swept, onAxis, 10.5, false},
      {"swept circle outward", swept, onAxis, -100, true},
  };
  for (const OffsetCase& row : cases) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMSurface* surface = row.surface(factory);
    ZIMBody* sheet = ZIMCreateSheet(surface, row.limits.value_or(surface->GetLimits()));
    ZIMFace* face = sheet->GetFaces().First();
    ZIMTopFillingReport report;
    report.AddFace(face);

    // The sign of the offset follows the face's normal N, whichever way the surface was made.
    double towardsCentre = 1;
    if (row.centreOf) {
      const ZIMSurParam middle(0.5 * (face->GetLimits()->GetLowU() + face->GetLimits()->GetHighU()),
                               0.5 * (face->GetLimits()->GetLowV() + face->GetLimits()->GetHighV()));
      const ZIMMathPoint point = surface->EvalPoint(middle);
      ZIMMathVector normal;
      ASSERT_TRUE(face->EvalNormal(middle, normal));
      towardsCentre = Dot(normal, row.centreOf(point) - point) > 0 ? 1 : -1;
    }
    EXPECT_EQ(report.IsFaceOffsetable(1, towardsCentre * row.inward, nullptr), row.offsetable);
  }
}

TEST(FillingReport, NoFaceIsNotOffsetable) {
  ZIMTopFillingReport report;
  EXPECT_FALSE(report.IsFaceOffsetable(1, 1, nullptr));
}

}  // namespace
