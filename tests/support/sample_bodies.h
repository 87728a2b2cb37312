#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "geometry/ZIMSurParam.h"
#include "topology/ZIMDomain.h"

/// A solid whose measures are known in closed form.
struct SampleSolid {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory*)> build;
  double volume;
  double area;
};

std::ostream& operator<<(std::ostream& ioStream, const SampleSolid& iSample);

/// Every kind of surface and builder, with holes, poles, apexes and seams.
const std::vector<SampleSolid>& GetSampleSolids();

/// Makes a modifiable body of one shell by hand, sound or not.
class BodySketch {
 public:
  using Loop = std::vector<ZIMOrientedCell>;

  explicit BodySketch(ZIMGeoFactory* ioFactory);

  ZIMBody* GetBody() const { return _Body; }
  ZIMShell* GetShell() const { return _Shell; }

  /// An edge over the limits of curves that have one parameter. Ends at one place get one vertex.
  ZIMEdge* AddEdge(const std::vector<ZIMCurve*>& iCurves);
  /// New edges round a closed polygon of (u, v).
  Loop AddPolygon(ZIMSurface* iSurface, const std::vector<ZIMSurParam>& iCorners);
  /// A new edge on a circle of (u, v), travelled counter-clockwise for side +1.
  ZIMOrientedCell AddArc(ZIMSurface* iSurface, const ZIMSurParam& iCenter, double iRadius, double iStartAngle,
                         double iEndAngle, short iSide);
  ZIMOrientedCell AddLine(ZIMSurface* iSurface, const ZIMSurParam& iStart, const ZIMSurParam& iEnd);
  /// The first loop is the outer one. The surface's normal points out of the matter.
  ZIMFace* AddFace(ZIMSurface* iSurface, const std::vector<Loop>& iLoops);
  /// Shares the faces of another body, on the same sides or, for iSide -1, on the opposite ones.
  void AddFacesOf(const ZIMBody* iBody, short iSide = 1);
  /// Puts the shell into a volume.
  ZIMVolume* MakeSolid();

 private:
  ZIMVertex* GetVertexAt(ZIMPointOnEdgeCurve* iPoint);

  ZIMGeoFactory* _Factory;
  ZIMBody* _Body;
  ZIMShell* _Shell;
  std::vector<ZIMVertex*> _Vertices;
};
