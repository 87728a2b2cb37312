// The Euclidean distance tool: where the parallel image of a wire vertex lies, and whether a point is that image.

#include "parallel/operator/ZIMTopEuclidianDistanceTool.h"

#include <cmath>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMEuclidianDistanceToolOld.h"
#include "geoops/distance/ZIMProjection.h"
#include "math/ZIMMathPlane.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/small_bodies.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopCreateDomains.h"
#include "topops/ZIMTopIntersect.h"
#include "topops/ZIMTopWire.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

/// Where a vertex stands on the wire: the edge that carries it, from 1 in the wire, its orientation there, the
/// parameter on its curve, and the law's distance.
struct WirePlace {
  ZIMEdge* edge = nullptr;
  // 0 means that no edge has been found yet.
  int index = 0;
  short orientation = 1;
  // Stays empty until the vertex has been projected on the curve of the edge; EdgeUnder does not
  // fill it.
  std::optional<ZIMCrvParam> param;
  double distance = 0;
};

/// The first vertex of a point body, or the vertex itself.
ZIMVertex* VertexOf(ZIMGeometry* iGeometry) {
  if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(iGeometry)) return vertex;
  const ZIMBody* body = ZIMCast<ZIMBody>(iGeometry);
  const ZIMDomain* domain = body && body->GetNbDomains() > 0 ? body->GetDomain(1) : nullptr;
  // Only the first domain is looked at, so a body that starts with a wire or a shell gives null
  // even if points follow. Domains and cells count from 1.
  return domain && domain->GetDimension() == kVertexDimension ? ZIMCast<ZIMVertex>(domain->GetCell(1)) : nullptr;
}

/// The bodies that the tool makes for itself, removed in every case unless kept.
class TemporaryBodies {
 public:
  explicit TemporaryBodies(ZIMGeoFactory* iFactory) : _Factory(iFactory) {}
  // A copy would remove the same objects a second time.
  TemporaryBodies(const TemporaryBodies&) = delete;
  TemporaryBodies& operator=(const TemporaryBodies&) = delete;
  // Runs on each way out of the scope, early returns and exceptions included, which is why the
  // methods below can leave at any step without cleaning up.
  ~TemporaryBodies() {
    for (ZIMGeometry* object : _Objects) _Factory->Remove(object);
  }
  template <class T>
  T* Add(T* iObject) {
    // Null is passed through without being recorded, so the result of a call can be wrapped
    // directly and tested afterwards.
    if (iObject) _Objects.push_back(iObject);
    return iObject;
  }

 private:
  ZIMGeoFactory* _Factory;
  std::vector<ZIMGeometry*> _Objects;
};

/// A body holding only the vertex, made as the parallel operator makes its own.
ZIMBody* WrapVertex(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMVertex* iVertex) {
  // If the domain builder cannot be created the body stays empty, and VertexOf then finds no
  // vertex in it. Completed comes last, once the domain is in place.
  ZIMBody* body = iFactory->CreateBody();
  ZIMListPtrZIMDomain domains;
  ZIMRawCollint orientations;
  orientations.Append(1);
  if (auto builder = ZIMCreateTopCreateDomains(body, {iVertex}, &orientations, domains, iData)) builder->Run();
  body->Completed(false, "ZIMTopParallelVy2", iData);
  return body;
}

/// A body of points as given, or one made for a lone vertex.
ZIMBody* PointBody(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMGeometry* iGeometry,
                   TemporaryBodies& ioTemporaries) {
  // A body that was passed in is not recorded among the temporaries, as it belongs to the caller;
  // only the wrapper made for a lone vertex is.
  if (ZIMBody* body = ZIMCast<ZIMBody>(iGeometry)) return body;
  ZIMVertex* vertex = ZIMCast<ZIMVertex>(iGeometry);
  return vertex ? ioTemporaries.Add(WrapVertex(iFactory, iData, vertex)) : nullptr;
}

/// The law's distance at the place, as the mapping law of the edge turns its parameter into one of the law.
double DistanceAt(const ZIMCompositeLaw* iLaw, std::span<ZIMLaw* const> iMappingLaws, int iIndex,
                  const ZIMCrvParam& iParam, double iResolution, bool iMeanWithoutMapping) {
  // Gives the mean of the law's range when the law is constant within the resolution or when there
  // are no mapping laws at all: a range of 5 to 15 without mapping laws gives 10. If there are
  // mapping laws but none for this edge, the flag decides between that mean and 0. IsParallelImage
  // passes true, the methods that build an image or a radius pass false.
  double low = 0, high = 0;
  iLaw->GetValueRange(low, high);
  // Edges count from 1 and the span from 0: edge 3 reads iMappingLaws[2].
  const ZIMLaw* mapping =
      iIndex >= 1 && iIndex <= static_cast<int>(iMappingLaws.size()) ? iMappingLaws[iIndex - 1] : nullptr;
  if (high - low <= iResolution || iMappingLaws.empty() || (iMeanWithoutMapping && !mapping)) return (low + high) * 0.5;
  if (!mapping) return 0;
  // Two steps: the mapping law turns the edge parameter into a parameter of the composite law,
  // which then gives the distance.
  return iLaw->Eval(mapping->Eval(iParam.GetValue()));
}

/// The edge of the wire that the vertex stands on: the edge it lies in, else the one that a vertex of the wire at
/// its place gives.
bool EdgeUnder(ZIMVertex* iVertex, ZIMBody* iWireBody, WirePlace& oPlace) {
  // Candidates are tried in order and the first that belongs to the wire wins. The vertex itself
  // comes first when it is already a cell of the wire body, then the cells that carry it. On
  // failure the caller must not use the place.
  ZIMWire* wire = GetFirstWire(iWireBody);
  if (!wire || wire->GetNbCells() == 0) return false;
  ZIMListPtrZIMCell cells;
  if (iVertex->IsInBody(iWireBody)) cells.Append(iVertex);
  iVertex->GetCarriers(iWireBody, cells);
  for (ZIMCell* cell : cells) {
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) {
      const int index = wire->GetCellIndex(edge, &oPlace.orientation);
      // The edge is in the body but not in its first wire, so the next candidate is tried.
      if (index < 1) continue;
      oPlace.edge = edge;
      oPlace.index = index;
      return true;
    }
    if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(cell)) {
      const int rank = wire->GetVertexIndex(vertex);
      if (rank < 0) continue;
      // An inner vertex takes the edge that ends at it, and the first vertex takes edge 1, having
      // none before it. In a wire of 3 edges the ranks 0, 1, 2, 3 give the edges 1, 1, 2, 3; the
      // cap keeps a larger rank on the last edge.
      oPlace.index = rank == 0 ? 1 : std::min(rank, wire->GetNbCells());
      oPlace.edge = wire->GetEdge(oPlace.index, &oPlace.orientation);
      return oPlace.edge != nullptr;
    }
  }
  return false;
}

/// The parameter of the point on the edge's curve: the first normal foot nearer than the resolution.
std::optional<ZIMCrvParam> ProjectOnEdge(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                         const ZIMMathPoint& iPoint, const ZIMEdge* iEdge) {
  // The whole curve is projected on, without the limits of the edge. An empty answer means that no
  // foot is near enough, which includes a point beyond an end of the curve where no normal foot
  // exists; ComputeRadius has a fallback for that, the other callers give up.
  auto projection = ZIMCreateProjection(iFactory, iConfig, iPoint, iEdge->GetCurve());
  if (!projection) return std::nullopt;
  for (projection->BeginningPoint(); projection->NextPoint();) {
    if (projection->GetDistance() < iFactory->GetResolution()) return projection->GetParam();
  }
  return std::nullopt;
}

/// The oriented normal of the support at the point: the matter normal of the face that holds it; zero off the
/// support. The support's shell is its first domain, or the outer shell of a solid's first lump.
ZIMMathVector SupportNormalAt(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iSupport, ZIMVertex* iVertex) {
  ZIMShell* shell = ZIMSupportShellOf(iSupport);
  const ZIMListPtrZIMFace faces = iSupport ? iSupport->GetFaces() : ZIMListPtrZIMFace();
  ZIMSurParam param;
  int index = 0;
  // Reports the face by its index from 1 in the list, together with the surface parameters of the
  // point on it; an index below 1 means that no face holds the point.
  ZIMSearchPointOnFaces(iFactory, iData, faces, iVertex, param, index);
  ZIMMathVector normal;
  // A zero normal makes the side vector of the callers zero as well, so IsParallelImage answers 0
  // and ComputeImageByIntersection keeps no point.
  if (index < 1 || !faces[index]->EvalNormal(param, normal)) return {};
  // The face gives its own normal; it is turned round when the shell uses the face reversed, so
  // that the side does not change from one face of the shell to the next.
  if (shell && shell->GetCellOrientation(faces[index]) < 0) normal = -normal;
  return normal;
}

}  // namespace

ZIMTopEuclidianDistanceTool::ZIMTopEuclidianDistanceTool(ZIMGeoFactory* iFactory, const ZIMTopData* iData, short iSide,
                                                         ZIMCompositeLaw* iLaw)
    : ZIMTopDistanceTool(iFactory, iData, iSide, iLaw) {
  // The older tool needs the software configuration, which is read from the data, so without data
  // it stays null.
  if (iData)
    _OldTool = std::make_unique<ZIMEuclidianDistanceToolOld>(iFactory, iData->GetSoftwareConfiguration(), iSide, iLaw);
}

// Defined here because deleting the older tool through its unique_ptr needs the complete class,
// which this source includes.
ZIMTopEuclidianDistanceTool::~ZIMTopEuclidianDistanceTool() = default;

short ZIMTopEuclidianDistanceTool::GetType() const {
  // The type reported depends on the configuration: below the InputClean level it is the plain
  // Euclidean type, and from that level on the offset is added. Code that compares types must
  // allow for both.
  const short level = GetQRXLevel(_Data.GetSoftwareConfiguration(), "ZIMTopEuclidianDistanceTool::GetType");
  if (level < ZIMQRXVersionLevel_Parallel_InputClean) return kTopEuclidian;
  return static_cast<short>(kTopEuclidian + _TypeOffset);
}

std::unique_ptr<ZIMDistanceTool> ZIMTopEuclidianDistanceTool::DuplicateTool() const {
  // The constructor arguments carry the factory, data, side and law over; what was set on the tool
  // later comes through CopyOptionsTo, which therefore has to follow the creation.
  std::unique_ptr<ZIMTopEuclidianDistanceTool> copy =
      ZIMCreateTopEuclidianDistanceTool(_Factory, &_Data, GetSide(), GetCompositeLaw());
  // The cleaning mode is the parallel operator's to set again.
  if (copy) CopyOptionsTo(*copy);
  return copy;
}

// Answers -1 for missing input, 0 when the surface point is not the offset of the curve point, and
// 1 when it is. The tests run from distance to normal plane to side, and the side is measured only
// once the others have passed.
int ZIMTopEuclidianDistanceTool::ValidateInitSide(ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMSurface* iSurface,
                                                  const ZIMSurParam& iSurParam, double iDistance,
                                                  double* oSigned) const {
  ZIM_RETURN_IF_NULL(iCurve && iSurface, -1);
  ZIMGeoFactory* factory = iCurve->GetFactory();
  ZIM_RETURN_IF_NULL(factory, -1);
  const ZIMTolerance& tolerance = ZIMGetTolerance(factory);
  const double scale = tolerance.GetScale();
  // Preset to a negative value, so that a rejection before the side is measured still reads as the
  // wrong side.
  if (oSigned) *oSigned = -scale;
  const double resolution = factory->GetResolution();

  const ZIMMathPoint curvePoint = iCurve->EvalPoint(iParam);
  const ZIMMathVector offset = iSurface->EvalPoint(iSurParam) - curvePoint;
  const double length = offset.Norm();
  // A zero distance asks for two points that coincide.
  if (std::abs(iDistance) < resolution && length > resolution) return 0;

  ZIMMathVector tangent = iCurve->EvalAt(iParam.GetValue(), 1).first;
  // The side is defined along the wire and not along the curve, so the tangent follows the wire's
  // direction. Without a known direction there is no side to judge, and the point is refused.
  const short alongWire = GetCurve3DOrientation(iCurve, iParam);
  if (alongWire == kNoOrientation) return 0;
  if (alongWire < 0) tangent = -tangent;

  // Only the size of the distance counts here: -20 accepts a length of 20. Its sign comes back in
  // the side test.
  if (std::abs(length - std::abs(iDistance)) >= resolution) return 0;
  const double speed = tangent.Norm();
  // Keeps the division below away from a zero tangent or a zero offset.
  if (speed * length <= tolerance.GetProductEpsilon()) return 0;
  // The point lies in the normal plane of the curve.
  if (Dot(offset, tangent) / (speed * length) >= resolution) return 0;

  ZIMListPtrZIMCell faces;
  ZIMRawCollint sides;
  std::vector<ZIMSurParam> params;
  // Fills three parallel lists, of which the first entry is used. The platform lists count from 1
  // and the vector from 0, so faces[1], sides[1] and params.front() belong together.
  FindSupportFaces(iCurve, iParam, faces, sides, &params);
  if (faces.IsEmpty()) return 0;
  const ZIMFace* face = ZIMCast<ZIMFace>(faces[1]);
  ZIMSurface* surface = face ? face->GetSurface() : nullptr;
  short onSurface = 1;
  if (face) face->GetSurface(&onSurface);
  std::optional<ZIMMathDirection> natural = surface ? surface->EvalNormal(params.front()) : std::nullopt;
  ZIMMathVector normal = natural ? natural->AsVector() : ZIMMathVector(1, 0, 0);
  // The matter normal: the side is taken about it.
  if (onSurface * sides[1] < 0) normal = -normal;

  const double sideSign = iDistance < 0 ? -1 : 1;
  // Positive on the tool's side. With normal (0, 0, 1) and tangent (1, 0, 0) the cross product is
  // (0, 1, 0), so for side 1 an offset of (0, 20, 0) measures 20 with distance 20, and -20 with
  // distance -20. The tangent is not normalized, so the value grows with the curve's speed.
  const double measure = Dot(Cross(normal, tangent), offset) * GetSide() * sideSign;
  if (oSigned) *oSigned = measure;
  return std::abs(measure) >= resolution * resolution / scale && measure > 0 ? 1 : 0;
}

// Lays the vertex on the wire, reads the law's distance there, and compares the image with it in
// length, side and direction. A failed test answers 0. The answer is 1 for a confirmed image, but
// also when the support, wire, image or vertex is missing or the laid vertex finds no edge of the
// wire.
int ZIMTopEuclidianDistanceTool::IsParallelImage(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMGeometry* iSupport,
                                                 ZIMGeometry* iWire, std::span<ZIMLaw* const> iMappingLaws,
                                                 ZIMGeometry* iImage, ZIMGeometry* iVertex) {
  ZIMCompositeLaw* law = GetCompositeLaw();
  ZIM_RETURN_IF_NULL(iFactory && iData && law, 0);
  ZIMBody* support = ZIMCast<ZIMBody>(iSupport);
  ZIMBody* wire = ZIMCast<ZIMBody>(iWire);
  ZIM_RETURN_IF_NULL(support && wire && iImage && iVertex, 1);
  // Built from the configuration alone, so nothing else that the caller's data carries reaches the
  // operators run here.
  const ZIMTopData data(iData->GetSoftwareConfiguration());
  const double resolution = iFactory->GetResolution();

  // Declared outside the try block, so the temporaries outlive the handler and go when the method
  // is left.
  TemporaryBodies temporaries(iFactory);
  try {
    ZIMBody* vertexBody = PointBody(iFactory, data, iVertex, temporaries);
    ZIMVertex* image = VertexOf(iImage);
    ZIM_RETURN_IF_NULL(vertexBody && image, 1);
    // Where the vertex stands on the wire tells where the distance is read.
    auto layDown = ZIMCreateTopLayDown(iFactory, data, vertexBody, wire);
    ZIM_RETURN_IF_NULL(layDown, 1);
    layDown->Run();
    ZIMBody* laid = layDown->GetResult();
    // The lay-down may answer its input. Recording that would remove a body of the caller, or
    // remove the wrapper twice.
    if (laid != vertexBody) temporaries.Add(laid);
    ZIMVertex* vertex = VertexOf(laid);
    WirePlace place;
    ZIM_RETURN_IF_NULL(vertex && EdgeUnder(vertex, wire, place), 1);
    place.param = ProjectOnEdge(iFactory, data.GetSoftwareConfiguration(), vertex->GetMathPoint(), place.edge);
    if (!place.param) return 0;
    const double distance = DistanceAt(law, iMappingLaws, place.index, *place.param, resolution, true);

    const ZIMMathPoint vertexPoint = vertex->GetMathPoint();
    const ZIMMathVector offset = image->GetMathPoint() - vertexPoint;
    const double length = offset.Norm();
    // Without a distance the image has to coincide with the vertex. This is settled first, as an
    // offset of no length has neither a side nor a direction to test.
    if (distance < resolution) return length < resolution ? 1 : 0;
    if (std::abs(length - distance) >= resolution) return 0;

    ZIMMathVector tangent;
    if (!place.edge->EvalTangent(*place.param, tangent)) return 0;
    // The edge's tangent is turned to the direction of the wire, which the side refers to.
    tangent = tangent * place.orientation;
    const ZIMMathVector normal = SupportNormalAt(iFactory, data, support, vertex);
    const double side = GetSide() * Dot(Cross(normal, tangent), offset);
    if (std::abs(side) < resolution || side <= 0) return 0;
    return Dot(offset, tangent) / (tangent.Norm() * length) < resolution ? 1 : 0;
  } catch (const ZIMError& error) {
    error.Raise();
  }
}

// Every point of the support at distance iRadius from the vertex, within the plane normal to
// iDirection, lies on one circle, so the circle is intersected with the support and the crossings
// on the wrong side are dropped. The caller owns the body answered; it is empty when nothing is
// left, and null only when an input or the operator is missing.
ZIMBody* ZIMTopEuclidianDistanceTool::ComputeImageByIntersection(ZIMGeoFactory* iFactory, ZIMTopData* iData,
                                                                 ZIMBody* iSupport, ZIMBody* iVertexBody,
                                                                 const ZIMMathVector& iDirection, double iRadius) {
  ZIM_RETURN_IF_NULL(iFactory && iData && iSupport && iVertexBody, nullptr);
  ZIMVertex* centre = VertexOf(iVertexBody);
  ZIM_RETURN_IF_NULL(centre, nullptr);
  const ZIMTopData data(iData->GetSoftwareConfiguration());
  const double resolution = iFactory->GetResolution();

  TemporaryBodies temporaries(iFactory);
  ZIMBody* result = nullptr;
  try {
    const ZIMMathPoint origin = centre->GetMathPoint();
    ZIMCircle* circle = temporaries.Add(iFactory->CreateCircle(iRadius, ZIMMathPlane(origin, iDirection)));
    ZIMBody* circleWire = temporaries.Add(ZIMCreateWire(iFactory, data, {circle}, {circle->GetLimits()}, {1}));
    auto intersection = ZIMCreateTopIntersect(iFactory, data, circleWire, iSupport);
    ZIM_RETURN_IF_NULL(intersection, nullptr);
    intersection->Run();
    ZIMBody* crossings = temporaries.Add(intersection->GetResult());

    // Kept out of the temporaries because it is handed to the caller; the handler removes it if a
    // later step throws.
    result = iFactory->CreateBody();
    if (!crossings) return result;
    // Only the points on the tool's side of the plane through the guide and the support normal.
    const ZIMMathVector side = GetSide() * Cross(SupportNormalAt(iFactory, data, iSupport, centre), iDirection);
    for (int index = 1; index <= crossings->GetNbDomains(); ++index) {
      ZIMDomain* domain = crossings->GetDomain(index);
      // Where the circle runs along the support the intersection gives wires, which are no image
      // points.
      if (domain->GetDimension() != kVertexDimension) continue;
      const ZIMVertex* point = ZIMCast<ZIMVertex>(domain->GetCell(1));
      // The result takes the domain in before the crossings body that held it is removed on
      // return.
      if (point && Dot(point->GetMathPoint() - origin, side) >= resolution) result->AddDomain(domain);
    }
    return result;
  } catch (const ZIMError& error) {
    iFactory->Remove(result);
    error.Raise();
  }
}

// Follows the path of IsParallelImage up to the distance, then builds the image instead of testing
// one. oImage stays null when no place, foot or tangent is found on the wire; an empty body means
// that those were found but the circle met the support nowhere on the tool's side.
void ZIMTopEuclidianDistanceTool::ComputeParallelImage(ZIMGeoFactory* iFactory, ZIMTopData* iData,
                                                       ZIMGeometry* iSupport, ZIMGeometry* iWire,
                                                       std::span<ZIMLaw* const> iMappingLaws, ZIMBody*& oImage,
                                                       ZIMGeometry* iVertex) {
  oImage = nullptr;
  ZIMCompositeLaw* law = GetCompositeLaw();
  ZIMBody* support = ZIMCast<ZIMBody>(iSupport);
  ZIMBody* wire = ZIMCast<ZIMBody>(iWire);
  ZIM_RETURN_IF_NULL(iFactory && iData && law && support && wire && iVertex);
  const ZIMTopData data(iData->GetSoftwareConfiguration());

  TemporaryBodies temporaries(iFactory);
  try {
    ZIMBody* vertexBody = PointBody(iFactory, data, iVertex, temporaries);
    ZIM_RETURN_IF_NULL(vertexBody);
    auto layDown = ZIMCreateTopLayDown(iFactory, data, vertexBody, wire);
    ZIM_RETURN_IF_NULL(layDown);
    layDown->Run();
    ZIMBody* laid = layDown->GetResult();
    if (laid != vertexBody) temporaries.Add(laid);
    ZIMVertex* vertex = VertexOf(laid);
    WirePlace place;
    ZIM_RETURN_IF_NULL(vertex && EdgeUnder(vertex, wire, place));
    place.param = ProjectOnEdge(iFactory, data.GetSoftwareConfiguration(), vertex->GetMathPoint(), place.edge);
    if (!place.param) return;
    const double distance = DistanceAt(law, iMappingLaws, place.index, *place.param, iFactory->GetResolution(), false);
    ZIMMathVector tangent;
    if (!place.edge->EvalTangent(*place.param, tangent)) return;
    // The distance and the tangent are read at the laid vertex, but the circle is centred on the
    // vertex as it was given.
    oImage = ComputeImageByIntersection(iFactory, iData, support, vertexBody, tangent * place.orientation, distance);
  } catch (const ZIMError& error) {
    // The output is cleared as the body is removed, so the caller is not left with a pointer to it
    // when the error goes on.
    iFactory->Remove(std::exchange(oImage, nullptr));
    error.Raise();
  }
}

// The variant for a direction that the caller already knows: the plane of the circle comes from
// iTangent, the radius from the place of iEndVertex on the wire, and the centre from iVertexBody.
void ZIMTopEuclidianDistanceTool::ComputeParallelImageFromTangent(ZIMGeoFactory* iFactory, ZIMTopData* iData,
                                                                  ZIMGeometry* iSupport, ZIMGeometry* iWire,
                                                                  std::span<ZIMLaw* const> iMappingLaws,
                                                                  ZIMBody*& oImage, ZIMGeometry* iVertexBody,
                                                                  ZIMVertex* iEndVertex,
                                                                  const ZIMMathVector& iTangent) {
  oImage = nullptr;
  ZIM_RETURN_IF_NULL(iFactory && iData);
  const ZIMTopData data(iData->GetSoftwareConfiguration());
  TemporaryBodies temporaries(iFactory);
  try {
    ZIMBody* support = ZIMCast<ZIMBody>(iSupport);
    ZIMBody* wire = ZIMCast<ZIMBody>(iWire);
    // A bare wire domain is accepted too, but the search for the edge works on bodies, so it is
    // wrapped in a temporary one.
    if (ZIMWire* domain = ZIMCast<ZIMWire>(iWire)) {
      wire = temporaries.Add(iFactory->CreateBody());
      wire->AddDomain(domain, ZIMLocation::kFull);
    }
    ZIMBody* vertexBody = PointBody(iFactory, data, iVertexBody, temporaries);
    ZIM_RETURN_IF_NULL(support && wire && vertexBody && iEndVertex);
    const double radius = ComputeRadius(iFactory, iData, iEndVertex, wire, iMappingLaws);
    oImage = ComputeImageByIntersection(iFactory, iData, support, vertexBody, iTangent, radius);
  } catch (const ZIMError& error) {
    iFactory->Remove(std::exchange(oImage, nullptr));
    error.Raise();
  }
}

// Answers 0 when the input is incomplete, when the vertex has no place on the wire and when a step
// throws, so a caller cannot tell these cases from a law whose value is 0.
double ZIMTopEuclidianDistanceTool::ComputeRadius(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMVertex* iVertex,
                                                  ZIMBody* iWire, std::span<ZIMLaw* const> iMappingLaws) {
  ZIMCompositeLaw* law = GetCompositeLaw();
  ZIM_RETURN_IF_NULL(iFactory && iData && iVertex && iWire && law, 0.);
  try {
    WirePlace place;
    if (!EdgeUnder(iVertex, iWire, place)) return 0;
    place.param = ProjectOnEdge(iFactory, iData->GetSoftwareConfiguration(), iVertex->GetMathPoint(), place.edge);
    if (!place.param) {
      // The vertex off its edge: the end of the edge where the wire starts, or else where it ends.
      const ZIMWire* wire = GetFirstWire(iWire);
      ZIMVertex* start = place.edge->GetStartVertex();
      ZIMVertex* end = place.edge->GetEndVertex();
      // The fallback applies only if the edge has at least one end among the vertices of the wire.
      if (wire->GetVertexIndex(start) < 0 && wire->GetVertexIndex(end) < 0) return 0;
      // In a wire of 3 edges, edge 1 gives its start, and edges 2 and 3 give their ends; a wire of
      // one edge gives its start.
      place.param = place.edge->GetParam(place.index == 1 ? kSideStart : kSideEnd);
      if (!place.param) return 0;
    }
    return DistanceAt(law, iMappingLaws, place.index, *place.param, iFactory->GetResolution(), false);
  } catch (const ZIMError&) {
    return 0;
  }
}

std::unique_ptr<ZIMTopEuclidianDistanceTool> ZIMCreateTopEuclidianDistanceTool(ZIMGeoFactory* iFactory,
                                                                               const ZIMTopData* iData, short iSide,
                                                                               ZIMCompositeLaw* iLaw) {
  // Nothing is checked here, and the answer is never null, since make_unique throws when memory
  // runs out.
  return std::make_unique<ZIMTopEuclidianDistanceTool>(iFactory, iData, iSide, iLaw);
}
