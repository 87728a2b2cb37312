/*
 * Builds the skins and turned-over bodies from the platform's builders, and computes the height of
 * the bicubic sheet without asking the surface. CreateBicubicSheet and BicubicSheetHeight share
 * one layout of the 16 heights, x index running fastest, so a change to either must be made in
 * both.
 */
#include "support/relimitation_skins.h"

#include <cmath>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMNurbsSurface.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMProfile.h"
#include "topops/sewing/shell_parts.h"

namespace {

constexpr int kDegree = 3;

/// The cubic Bernstein polynomials at t.
std::array<double, kDegree + 1> Bernstein(double iT) {
  const double s = 1 - iT;
  return {s * s * s, 3 * iT * s * s, 3 * iT * iT * s, iT * iT * iT};
}

}  // namespace

ZIMBody* CreateCappedCylinderSkin(ZIMGeoFactory* ioFactory, double iCenterX, double iCenterY, double iRadius,
                                  double iLowZ, double iHighZ, CylinderCap iCap) {
  ZIMBody* upright = ZIMCreatePrism(ioFactory, ZIMProfile::Circle(iCenterX, iCenterY, iRadius), iHighZ - iLowZ);
  // The prism is built with its height only, so the placed copy lifts its base to iLowZ.
  ZIMBody* solid = ZIMCreatePlacedCopy(upright, ZIMMathTransformation::Translation({0, 0, iLowZ}));
  ioFactory->Remove(upright, ZIMRemoveMode::kWithDependencies);

  // The disc at the open end goes: every vertex of it lies at that height.
  const double openZ = iCap == CylinderCap::kAtTop ? iLowZ : iHighZ;
  ZIMListPtrZIMFace faces = solid->GetFaces();
  // One vertex away from openZ is enough to keep a face: the side wall reaches the other end and
  // stays, as does the disc there.
  faces.RemoveIf([openZ](const ZIMFace* iFace) {
    for (const ZIMVertex* vertex : iFace->GetVertices())
      if (std::abs(vertex->GetMathPoint().GetZ() - openZ) > 1e-9) return false;
    return true;
  });
  ZIMBody* skin = ZIMCreateOpenShell(solid, faces);
  return skin;
}

ZIMBody* CreateBicubicSheet(ZIMGeoFactory* ioFactory, double iLowX, double iLowY, double iSize,
                            const std::array<double, 16>& iHeights) {
  // The first parameter runs along y and the second along x, so that S = dS/du x dS/dv points down.
  std::vector<ZIMMathPoint> poles;
  // With iSize 30 and a low corner at the origin, i = 1 and j = 2 put iHeights[9] at (10, 20). The
  // even spacing makes x and y linear in the parameters, which BicubicSheetHeight relies on.
  for (int j = 0; j <= kDegree; ++j)
    for (int i = 0; i <= kDegree; ++i)
      poles.emplace_back(iLowX + iSize * i / kDegree, iLowY + iSize * j / kDegree, iHeights[4 * j + i]);
  // Knots from 0 to iSize make each parameter a length measured from the low corner.
  const ZIMKnotVector knots = ZIMKnotVector::Clamped(kDegree, {0, iSize});
  ZIMNurbsSurface* surface = ioFactory->CreateNurbsSurface(knots, knots, poles);
  return ZIMCreateSheet(surface, ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(iSize, iSize)));
}

double BicubicSheetHeight(double iLowX, double iLowY, double iSize, const std::array<double, 16>& iHeights, double iX,
                          double iY) {
  const std::array<double, kDegree + 1> alongX = Bernstein((iX - iLowX) / iSize);
  const std::array<double, kDegree + 1> alongY = Bernstein((iY - iLowY) / iSize);
  double height = 0;
  for (int j = 0; j <= kDegree; ++j)
    for (int i = 0; i <= kDegree; ++i) height += alongX[i] * alongY[j] * iHeights[4 * j + i];
  return height;
}

ZIMBody* CreateWithInvertedFaces(ZIMBody* iBody) {
  ZIMBody* body = iBody->GetFactory()->CreateBody();
  ZIMListPtrZIMShell shells;
  for (ZIMShell* original : iBody->GetShells()) {
    ZIMShell* shell = body->CreateShell();
    for (ZIMFace* face : original->GetFaces()) {
      ZIMFace* copy = body->CopyFace(face);
      copy->Invert();
      // Inverting the copy and negating its side cancel out, so the matter does not move.
      shell->AddCell(copy, static_cast<short>(-original->GetCellOrientation(face)));
    }
    if (EnclosesSpace(shell)) {
      ArrangeIntoLumps(body, {shell});
    } else {
      body->AddDomain(shell);
    }
  }
  body->Freeze();
  return body;
}
