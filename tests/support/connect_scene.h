#pragma once

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "geometry/ZIMCone.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSimCurve.h"
#include "geometry/ZIMSphere.h"
#include "geometry/ZIMTorus.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConstantFilletTool.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "math/ZIMMathTransformation.h"
#include "math/constants.h"

inline constexpr ZIMMathVector kAlongX{1, 0, 0}, kAlongY{0, 1, 0}, kAlongZ{0, 0, 1};

/// Supports for a rolling ball, given in local coordinates and placed at random; the seed 0 leaves them where they are.
/// The normal of a plane is u x v, and that of every other surface points outwards or up.
struct ConnectScene {
  ZIMGeoFactory factory;
  ZIMMathTransformation place;

  explicit ConnectScene(unsigned iSeed = 0) {
    if (iSeed == 0) return;
    std::mt19937 random(iSeed);
    const auto draw = [&] { return random() * 2.0 / std::mt19937::max() - 1; };
    const ZIMMathVector axis{draw(), draw(), draw()}, shift{draw(), draw(), draw()};
    place =
        ZIMMathTransformation::Translation(500 * shift) * ZIMMathTransformation::Rotation({{}, axis}, ZIMPI * draw());
  }

  ZIMMathPoint ToLocal(const ZIMMathPoint& iPoint) const { return place.Inverse() * iPoint; }
  ZIMMathAxis Axes(const ZIMMathPoint& iOrigin, const ZIMMathVector& iX = kAlongX,
                   const ZIMMathVector& iY = kAlongY) const {
    return {place * iOrigin, place * iX, place * iY};
  }

  ZIMSurface* Plane(const ZIMMathPoint& iOrigin, const ZIMMathVector& iU, const ZIMMathVector& iV,
                    const ZIMSurLimits& iLimits) {
    ZIMSurface* plane = factory.CreatePlane(Axes(iOrigin, iU, iV).GetPlane());
    plane->SetLimits(iLimits);
    return plane;
  }
  /// A horizontal square about the z axis.
  ZIMSurface* Level(double iZ, double iHalfSide = 60) {
    return Plane({0, 0, iZ}, kAlongX, kAlongY, {-iHalfSide, -iHalfSide, iHalfSide, iHalfSide});
  }
  ZIMSurface* Upright(double iRadius, double iLow, double iHigh, double iY = 0) {
    return factory.CreateCylinder(Axes({0, iY, 0}), iRadius, iLow, iHigh, 0, ZIM2PI);
  }
  /// About the x axis, with its seam underneath.
  ZIMSurface* Lying(double iRadius, double iHalfLength) {
    return factory.CreateCylinder(Axes({}, -kAlongZ, kAlongY), iRadius, -iHalfLength, iHalfLength, 0, ZIM2PI);
  }
  /// A bicubic patch over [0, 100] x [0, 60], whose parameters are x and y.
  ZIMSurface* Patch(const std::vector<double>& iHeights = {40, 48, 33, 42, 43, 50, 38, 39, 37, 36, 47, 44, 41, 34, 45,
                                                           40}) {
    std::vector<ZIMMathPoint> poles;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) poles.push_back(place * ZIMMathPoint(100.0 * i / 3, 20.0 * j, iHeights[4 * j + i]));
    }
    return factory.CreateNurbsSurface(ZIMKnotVector::Clamped(3, {0, 100}), ZIMKnotVector::Clamped(3, {0, 60}), poles);
  }

  /// The edge of two p-curves that have one parameter.
  ZIMEdgeCurve* Edge(ZIMPCurve* iFirst, ZIMPCurve* iSecond) {
    return factory.CreateSimCurveWithOneParameter({iFirst, iSecond});
  }
  ZIMPCurve* Segment(ZIMSurface* iSurface, const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    return factory.CreatePLine(iFrom, iTo, iSurface, ZIMCrvLimits(0, iFrom.DistanceTo(iTo)));
  }

  std::unique_ptr<ZIMConnect> Connect(ZIMSurface* iFirst, short iSide0, ZIMSurface* iSecond, short iSide1,
                                      double iRadius) {
    const ZIMConstantFilletTool law(iRadius);
    return CreateConnect(&factory, nullptr, iFirst, iSide0, iSecond, iSide1, &law);
  }
};

inline void StartAt(ZIMConnect& ioConnect, const std::vector<ZIMConnectPoint>& iPoints) {
  ZIMMathSetOfPointsND points(8);
  for (const ZIMConnectPoint& point : iPoints) points.Add(point);
  ioConnect.SetStartingPoints(points);
}

inline std::vector<ZIMConnectPiece*> RunConnect(ZIMConnect& ioConnect) {
  ioConnect.Run();
  std::vector<ZIMConnectPiece*> pieces;
  while (ioConnect.NextPiece()) pieces.push_back(ioConnect.GetPiece());
  return pieces;
}

/// The blend between two ratios of a piece, measured on one of its tracks.
inline ZIMConnectSurface BlendOf(ZIMConnectPiece& ioPiece, double iFrom = 0, double iTo = 1, int iTrack = 1) {
  const ZIMCrvParam start = ioPiece.GetStartParam(iTrack), end = ioPiece.GetEndParam(iTrack);
  return ioPiece.ComputeSurface(ZIMCrvParam(iFrom, start, end), ZIMCrvParam(iTo, start, end), iTrack,
                                kConnectAllBorders, 0, 1);
}
