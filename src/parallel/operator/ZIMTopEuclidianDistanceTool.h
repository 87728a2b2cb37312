#pragma once

#include <memory>
#include <span>

#include "topops/parallel/ZIMTopDistanceTool.h"

class ZIMEuclidianDistanceToolOld;
class ZIMMathPoint;

/// The Euclidean distance tool of the parallels and corners: the parallel point of a wire point lies at the law's
/// distance measured in space, in the plane normal to the wire, on the support, on the tool's side (the left of the
/// wire about the matter normal of the support for side +1).
///
/// Besides the base's questions it tells where the parallel image of a vertex of the wire lies, whether a point is that
/// image, and what the distance is at a vertex. Supports, wires and images are bodies; a vertex may be a body or a
/// ZIMVertex. The image operations make their temporary bodies in the geometry factory, remove them before returning,
/// and hand a new body of points to the caller.
///
/// The tool keeps what it needs of the data at construction, so the caller may delete the data right after. It refers
/// to the factory and the law without owning them.
class ZIMTopEuclidianDistanceTool : public ZIMTopDistanceTool {
 public:
  /// With data, also keeps an old-style tool on the data's configuration.
  ZIMTopEuclidianDistanceTool(ZIMGeoFactory* iFactory, const ZIMTopData* iData, short iSide, ZIMCompositeLaw* iLaw);
  ~ZIMTopEuclidianDistanceTool() override;

  /// kTopEuclidian, plus the base's offset from the level that cleans the input.
  short GetType() const override;
  /// A new tool on the same factory, configuration, side and law, with the same options but the cleaning mode.
  std::unique_ptr<ZIMDistanceTool> DuplicateTool() const override;

  /// 1 when the surface point lies at |iDistance| from the curve point in its normal plane, on the tool's side (about
  /// the matter normal of the face under the curve, times the sign of iDistance); 0 when not; -1 for a missing curve,
  /// surface or factory. oSigned receives the signed measure of the side.
  int ValidateInitSide(ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMSurface* iSurface, const ZIMSurParam& iSurParam,
                       double iDistance, double* oSigned = nullptr) const override;

  /// 1 when the image is the parallel image of the vertex, which is laid on the wire to find where the distance is
  /// read; 0 when not. Missing bodies, or a vertex that does not lie on the wire, answer 1; a missing factory, data or
  /// law 0.
  int IsParallelImage(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMGeometry* iSupport, ZIMGeometry* iWire,
                      std::span<ZIMLaw* const> iMappingLaws, ZIMGeometry* iImage, ZIMGeometry* iVertex) override;
  /// The points of the support at the law's distance from the vertex, in the plane normal to the wire there and on the
  /// tool's side.
  void ComputeParallelImage(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMGeometry* iSupport, ZIMGeometry* iWire,
                            std::span<ZIMLaw* const> iMappingLaws, ZIMBody*& oImage, ZIMGeometry* iVertex) override;
  /// The same at the end vertex, in the plane normal to the given tangent; iWire may also be a wire domain.
  void ComputeParallelImageFromTangent(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMGeometry* iSupport,
                                       ZIMGeometry* iWire, std::span<ZIMLaw* const> iMappingLaws, ZIMBody*& oImage,
                                       ZIMGeometry* iVertexBody, ZIMVertex* iEndVertex,
                                       const ZIMMathVector& iTangent) override;

  /// The points where the circle of that radius about the vertex, in the plane normal to the direction, meets the
  /// support on the tool's side, as a new body (empty when there are none); null for a missing input.
  ZIMBody* ComputeImageByIntersection(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMBody* iSupport,
                                      ZIMBody* iVertexBody, const ZIMMathVector& iDirection, double iRadius);
  /// The law's distance at a vertex of the wire; 0 when it cannot be told.
  double ComputeRadius(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMVertex* iVertex, ZIMBody* iWire,
                       std::span<ZIMLaw* const> iMappingLaws);

 private:
  std::unique_ptr<ZIMEuclidianDistanceToolOld> _OldTool;
};

/// The library's Euclidean distance tool; the caller owns it.
std::unique_ptr<ZIMTopEuclidianDistanceTool> ZIMCreateTopEuclidianDistanceTool(ZIMGeoFactory* iFactory,
                                                                               const ZIMTopData* iData, short iSide,
                                                                               ZIMCompositeLaw* iLaw);
