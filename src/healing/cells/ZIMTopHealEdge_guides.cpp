// The guide points of an edge: where its healed curve must end on each of its surfaces.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealSmoothSector.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/cell_tools.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "math/ZIMMathPlane.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

namespace {

// Lengths, in resolutions.
constexpr double kShortestSharpEdge = 2;
// Below this length between its target points, CheckLengthWithTP treats an edge as collapsed and
// either stretches or freezes it.
constexpr double kCollapsedLength = 1.1;
// Twice kStretch: a vertex that moves by 5 resolutions takes at most 5 from a neighbour, so one
// that starts with 10 keeps at least 5.
constexpr double kShortestYieldingEdge = 10;
constexpr double kStretch = 5;

constexpr double kOddAngleInDegrees = 1;
constexpr int kVerboseDumpLevel = 2;
/// A stored angle that is not above this has not been computed.
constexpr double kUnsetAngleBound = -10;

bool MeasureGuideGap(const ZIMTopHealGuidePoint* iGuide, const ZIMSurface* iSurface1, const ZIMSurface* iSurface2,
                     double& oGap) {
  // Cleared first, so a missing guide or a failed evaluation leaves 0. ComputeGuideTolerance
  // relies on this when it takes the larger of the two gaps.
  oGap = 0;
  if (!iGuide || !iSurface1 || !iSurface2) return false;
  return Succeeds(
      [&] { oGap = iSurface1->EvalPoint(iGuide->param1).DistanceTo(iSurface2->EvalPoint(iGuide->param2)); });
}

/// How far a point lies from a target, along a unit normal and across it.
struct Offset {
  double distance;
  double normal;
  double tangent;
};

// The tangential part comes from Pythagoras. An offset of (3, 0, 4) with the normal (0, 0, 1) has
// distance 5 and normal part 4, so the square is 25 - 16 = 9 and the tangential part 3. The normal
// part keeps its sign.
Offset SplitOffset(const ZIMMathVector& iOffset, const ZIMMathVector& iNormal, const ZIMTolerance& iTolerance) {
  const double normal = Dot(iNormal, iOffset), square = iOffset.SquareNorm() - normal * normal;
  // Rounding can make the square slightly negative, and it is then taken as zero. A larger
  // negative value cannot arise with a unit normal, so it throws.
  if (square < -iTolerance.GetSquaredLengthEpsilon()) ThrowBadTopology();
  return {iOffset.Norm(), normal, std::sqrt(std::max(square, 0.0))};
}

/// Reports a guide at a smooth vertex whose faces are not tangent there, or which is off the target point.
void TraceSmoothGuide(ZIMTopHealEdge& iEdge, ZIMTopHealVertex& iVertex, const ZIMTopHealGuidePoint& iGuide,
                      bool iVerbose) {
  ZIMMathVector normal1, normal2;
  if (!iEdge.GetFace1()->GetCell()->EvalNormal(iGuide.param1, normal1) ||
      !iEdge.GetFace2()->GetCell()->EvalNormal(iGuide.param2, normal2))
    return Trace("--- Eval normales KO!!!\n");

  const double angle = normal1.GetAngleTo(normal2) * ZIMRadianToDegree;
  const auto traceHeader = [&] {
    Trace("\n----- Evaluation pts guides\n", " Edge : ", iEdge.GetCellTag(), " et Vertex : ", iVertex.GetCellTag());
  };
  // Normals may be opposed and the faces still tangent, so the distance to 180 degrees counts as
  // well: 179.5 is within the limit, 90 is not.
  const bool isAngleTraced = iVerbose || std::min(angle, 180 - angle) > kOddAngleInDegrees;
  if (isAngleTraced) {
    traceHeader();
    Trace("  Angle trouve : ", angle);
  }

  if (!iVertex.HasTargetPoint()) return;
  ZIMListPtrZIMTopOpSmoothSector sectors;
  iVertex.GetSmoothSectors(sectors);
  // The caller traces only vertices that are smooth all round, where a single sector is expected,
  // and its normal serves both faces.
  if (sectors.Size() != 1) ThrowBadTopology();
  const ZIMTopHealSmoothSector* sector = ZIMTopHealSmoothSector::Cast(sectors.First());
  ZIM_RETURN_IF_NULL(sector);
  const ZIMMathVector normal = sector->GetNormal().Normalized();
  const ZIMMathPoint target = iVertex.GetTargetPoint();
  const ZIMTolerance& tolerance = ZIMGetTolerance(iEdge.GetFactory());
  const Offset on1 = SplitOffset(iGuide.surface1->EvalPoint(iGuide.param1) - target, normal, tolerance);
  const Offset on2 = SplitOffset(iGuide.surface2->EvalPoint(iGuide.param2) - target, normal, tolerance);
  if (!iVerbose && std::max({on1.normal, on2.normal, on1.tangent, on2.tangent}) <= iEdge.GetResolution()) return;
  // The header is printed once, whether the angle or the offsets caused the report.
  if (!isAngleTraced) traceHeader();
  Trace(" DNor1 = ", on1.normal, " ; DTgt1 = ", on1.tangent);
  Trace(" DNor2 = ", on2.normal, " ; DTgt2 = ", on2.tangent);
  Trace(" dist MT1 = ", on1.distance, " dist MT2 = ", on2.distance);
}

// Being too close on one surface is enough, since the healed curve has to run between the guides
// on both.
bool AreTooClose(const ZIMTopHealGuidePoint& iStart, const ZIMTopHealGuidePoint& iEnd, double iLeast) {
  return iStart.surface1->EvalPoint(iStart.param1).DistanceTo(iEnd.surface1->EvalPoint(iEnd.param1)) < iLeast ||
         iStart.surface2->EvalPoint(iStart.param2).DistanceTo(iEnd.surface2->EvalPoint(iEnd.param2)) < iLeast;
}

/// The edges that follow one round a vertex.
std::vector<ZIMTopHealEdge*> OtherEdgesAround(ZIMTopHealVertex& iVertex, ZIMTopHealEdge& iEdge) {
  std::vector<ZIMTopHealEdge*> others;
  // The walk stops when it comes back to the edge, or at null when the edges do not close round
  // the vertex.
  for (ZIMTopHealEdge* other = iVertex.GetNextHEdge(&iEdge); other && other != &iEdge;
       other = iVertex.GetNextHEdge(other))
    others.push_back(other);
  return others;
}

/// Whether the vertex may give way to lengthen an edge, its other edges being long enough to lose some length.
bool IsMovable(ZIMTopHealVertex& iVertex, ZIMTopHealEdge& iEdge) {
  if (!iVertex.IsScar() || !iVertex.HasTargetPoint() || !iVertex.IsLocallyFullSmooth()) return false;
  return std::ranges::all_of(OtherEdgesAround(iVertex, iEdge), [&](ZIMTopHealEdge* other) {
    // The length must be checked before it is read, because GetLengthWithTP throws otherwise. This
    // can recurse through neighbouring short edges; _LengthChecked stops it from coming back to an
    // edge already visited.
    other->CheckLengthWithTP();
    return other->GetLengthWithTP() >= kShortestYieldingEdge * iEdge.GetResolution();
  });
}

// The fallback for a collapsed edge with no end that can move: it freezes both ends, the edge
// itself, and the edges around each end that are not neutral.
void FreezeNeighbourhood(ZIMTopHealEdge& ioEdge) {
  ZIMTopHealContainer* container = ioEdge.GetHealContainer();
  ZIM_RETURN_IF_NULL(container);
  const auto ends = HealEndsOf(ioEdge);
  for (ZIMTopHealVertex* end : ends) container->SetFrozHVertex(end);
  container->SetFrozHEdge(&ioEdge);
  for (ZIMTopHealVertex* end : ends) {
    end->OrderAsNeutral();
    for (ZIMTopHealEdge* other : OtherEdgesAround(*end, ioEdge))
      if (!other->IsNtrl()) container->SetFrozHEdge(other);
  }
}

}  // namespace

// Takes ownership of the guide of one end. Each end accepts one guide, and a second one throws
// rather than replacing the first.
void ZIMTopHealEdge::SetGuidePoint(ZIMTopHealVertex* iVertex, std::unique_ptr<ZIMTopHealGuidePoint> iGuide) {
  // The equality rejects two cases at once: a vertex that is at neither end, and a closed edge
  // whose vertex is at both, where the end would be ambiguous.
  if (!iVertex || !iGuide || IsStartVertex(iVertex) == IsEndVertex(iVertex) || !HasFaces()) ThrowBadTopology();
  // The guide's parameters have meaning only on the edge's current surfaces. On a free border the
  // second surface is not compared.
  if (iGuide->surface1 != _Surf1 || (!IsFreeBorder() && iGuide->surface2 != _Surf2)) ThrowBadTopology();
  std::unique_ptr<ZIMTopHealGuidePoint>& guide = IsStartVertex(iVertex) ? _StartGuide : _EndGuide;
  if (guide) ThrowBadTopology();
  guide = std::move(iGuide);
  if (_FlexibleMode) return;

  // Takes effect once the second guide arrives, and only if both ends are sharp. With a resolution
  // of 0.001, guides 0.0015 apart on either surface are below the limit of 0.002, and both ends
  // are frozen because sharp healing needs a longer stretch.
  if (_StartGuide && _EndGuide && !IsLocallySmooth(_StVertex) && !IsLocallySmooth(_EnVertex) &&
      AreTooClose(*_StartGuide, *_EndGuide, kShortestSharpEdge * _Resolution)) {
    for (ZIMTopHealVertex* end : HealEndsOf(*this)) {
      ZIM_RETURN_IF_NULL(end);
      if (_DbgMode) Trace("\nFreeze de ", end->GetCellTag(), " car dist pts obj trop faible pour HealSharp");
      end->Freeze();
    }
  }
  if (_DbgMode && !IsFreeBorder() && iVertex->IsComplete() && iVertex->IsLocallyFullSmooth())
    TraceSmoothGuide(*this, *iVertex, *guide, _DumpLevel >= kVerboseDumpLevel);
}

void ZIMTopHealEdge::CreateGuidePointFromPCurves(ZIMTopHealVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex);
  if ((IsFreeBorder() && !_HealFreeBorders) || !_Face1 || !_Face2) ThrowBadTopology();
  const std::optional<ZIMSurParam> on1 = FindInputParam(*iVertex, *this, *_Face1);
  ZIM_RETURN_IF_NULL(on1);
  // The same face on both sides is accepted only for a free border with a single surface. The
  // parameter found for the first side then serves the second too.
  if (_Face2 == _Face1 && (!IsFreeBorder() || _Surf1 != _Surf2)) ThrowBadTopology();
  const std::optional<ZIMSurParam> on2 = _Face2 == _Face1 ? on1 : FindInputParam(*iVertex, *this, *_Face2);
  ZIM_RETURN_IF_NULL(on2);
  SetGuidePoint(iVertex, MakeGuidePoint(_Surf1, _Surf2, *on1, *on2));
}

bool ZIMTopHealEdge::GetStartGuideGap(double& oGap) const {
  return MeasureGuideGap(_StartGuide.get(), _Surf1, _Surf2, oGap);
}

bool ZIMTopHealEdge::GetEndGuideGap(double& oGap) const {
  return MeasureGuideGap(_EndGuide.get(), _Surf1, _Surf2, oGap);
}

double ZIMTopHealEdge::ComputeAngleWithGivenSurface(const ZIMTopOpVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex && _Face1 && _Face2 && _Surf1 && _Surf2, 0);
  // The angle is meant for edges that touch at least one face with a given surface.
  if (!_Face1->HasGivenSurface() && !_Face2->HasGivenSurface()) ThrowBadTopology();
  const bool atStart = IsStartVertex(iVertex);
  if (atStart == IsEndVertex(iVertex)) ThrowBadTopology();

  // A reference to the stored angle of that end, so the result is kept for later calls. Without a
  // guide the method returns 0 and stores nothing, and a later call can still compute the angle.
  double& angle = atStart ? _StAngle : _EnAngle;
  if (angle > kUnsetAngleBound) return angle;
  const ZIMTopHealGuidePoint* guide = (atStart ? _StartGuide : _EndGuide).get();
  ZIM_RETURN_IF_NULL(guide, 0);
  angle = AngleBetweenNormals(*_Surf1, guide->param1, *_Surf2, guide->param2);
  return angle;
}

// Moves the mean vertex position along the edge's tangent onto the plane through iPoint. With
// iPoint at the origin, the tangent (1, 0, 0) and a mean of (2, 1, 0), the result is (0, 1, 0). A
// null vertex gives iPoint back.
ZIMMathPoint ZIMTopHealEdge::ProjectOnNormalPlane(const ZIMMathPoint& iPoint, ZIMTopHealVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex, iPoint);
  if (!IsStartVertex(iVertex) && !IsEndVertex(iVertex)) ThrowBadTopology();
  // The projection is affine, so the mean of the two sides is projected in their stead.
  return ZIMMathPlane(iPoint, GetTangentAtVertex(iVertex)).Project(Centroid(GetVertexPoints(iVertex)));
}

// Returns the mean of the closest points on the edge's p-curves, or iPoint itself when there are
// none.
ZIMMathPoint ZIMTopHealEdge::ProjectOnPCurves(const ZIMMathPoint& iPoint) {
  std::vector<ZIMMathPoint> feet;
  ResetPCurveIterator();
  while (ZIMPCurve* pcurve = NextPCurve()) {
    ZIMCrvParam param;
    Succeeds([&] {
      const auto distance = CreateDistanceMin(GetFactory(), iPoint, pcurve, ZIMSkillValue::kRunOnRequest);
      // Keeps the foot on the part of the p-curve that its limits span.
      distance->SetLimits(pcurve->GetLimits());
      distance->Run();
      param = distance->GetParam();
    });
    feet.push_back(pcurve->EvalPoint(param));
  }
  ZIM_RETURN_IF_NULL(!feet.empty(), iPoint);
  return Centroid(feet);
}

// Looks for an edge that its target points would collapse, before any curve is computed for it. An
// edge already healed, or not ready, throws.
void ZIMTopHealEdge::CheckLengthWithTP() {
  if (_LengthChecked) return;
  if (!HasLevel(ZIMQRXVersionLevel_TopHeal_AvoidInvalidElt, GetSoftwareConfiguration(), "CheckLengthWithTP")) return;
  if (_Healed || !IsReady()) ThrowBadTopology();
  const auto [start, end] = HealEndsOf(*this);
  ZIM_RETURN_IF_NULL(start && end);
  // An end without a target point counts with its present position.
  const ZIMMathPoint startPoint = start->HasTargetPoint() ? start->GetTargetPoint() : GetVertexPoint(start);
  const ZIMMathPoint endPoint = end->HasTargetPoint() ? end->GetTargetPoint() : GetVertexPoint(end);
  _LengthWithTP = startPoint.DistanceTo(endPoint);
  // Set before the neighbours are visited: IsMovable checks their lengths, and they may ask about
  // this edge in turn.
  _LengthChecked = true;
  if (_LengthWithTP >= kCollapsedLength * _Resolution) return;

  // Both answers are taken before either end moves, so moving the start cannot alter the decision
  // for the end.
  const bool isStartMovable = IsMovable(*start, *this), isEndMovable = IsMovable(*end, *this);
  if (!isStartMovable && !isEndMovable) return FreezeNeighbourhood(*this);
  // Points that coincide give no direction, but the edge still has one.
  const bool coincide = _LengthWithTP <= ZIMGetTolerance(GetFactory()).GetLengthEpsilon();
  // The direction runs from start to end. The sign of the tangent is turned to match, which takes
  // the tangent at the start as pointing out of the edge.
  const ZIMMathVector direction = coincide ? -GetTangentAtVertex(start) : (endPoint - startPoint).Normalized();
  // Each movable end is pushed outwards by 5 resolutions. With a resolution of 0.001 and ends
  // 0.0005 apart, moving both gives a length of 0.0105 and moving one gives 0.0055.
  if (isStartMovable) start->ImposeTargetPoint(startPoint - kStretch * _Resolution * direction);
  if (isEndMovable) end->ImposeTargetPoint(endPoint + kStretch * _Resolution * direction);
}

// Stays false when the version level leaves the check out; GetLengthWithTP would then throw.
bool ZIMTopHealEdge::IsLengthChecked() const { return _LengthChecked; }

double ZIMTopHealEdge::GetLengthWithTP() const {
  if (!_LengthChecked) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(_LengthWithTP >= 0, 0);
  return _LengthWithTP;
}
