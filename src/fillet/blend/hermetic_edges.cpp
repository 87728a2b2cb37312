// Hermetic junctions between fillet sections, and the exact points that make consecutive sections of one geometric
// solution end on one another.

#include "fillet/blend/hermetic_edges.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/ZIMSkillValue.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "geoops/intersection/ZIMIntersectionSurSurTg.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/propagation/hermetisation.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

inline constexpr int kNbRollingForCommonSupport = 2;

ZIMCell* SupportCell(ZIMTopRibNuplet* iNuplet, int iSupport) {
  ZIMTopRibSupport* support = iNuplet->GetSupp(iSupport);
  if (!support->HasSuppCell()) {
    ZIMQRXnull();
    return nullptr;
  }
  return support->GetSuppCell();
}

}  // namespace

bool FindCommonSupportOfNuplets(ZIMTopRib* iRib1, int iNuplet1, ZIMTopRib* iRib2, int iNuplet2, int& oSupport1,
                                int& oSupport2) {
  ZIM_RETURN_IF_NULL(iRib1 && iRib2, false);
  ZIMTopRibMacroTool* tool1 = iRib1->GetMacroTool();
  ZIMTopRibMacroTool* tool2 = iRib2->GetMacroTool();
  ZIM_RETURN_IF_NULL(tool1 && tool2, false);
  if (tool1->GetNbRollingSupp() != kNbRollingForCommonSupport ||
      tool2->GetNbRollingSupp() != kNbRollingForCommonSupport) {
    ZIMQRXnull();
    return false;
  }
  ZIMTopRibNuplet* first = iRib1->GetNuplet(iNuplet1);
  ZIMTopRibNuplet* second = iRib2->GetNuplet(iNuplet2);
  for (int rank1 = 1; rank1 <= kNbRollingForCommonSupport; ++rank1) {
    const int support1 = tool1->GetPosRolling(rank1);
    ZIMCell* cell1 = SupportCell(first, support1);
    for (int rank2 = 1; rank2 <= kNbRollingForCommonSupport; ++rank2) {
      const int support2 = tool2->GetPosRolling(rank2);
      ZIMCell* cell2 = SupportCell(second, support2);
      if (cell1 && cell1 == cell2) {
        oSupport1 = support1;
        oSupport2 = support2;
        return true;
      }
    }
  }
  return false;
}

bool ComputeHermeticEdgeBetweenRollingSupports(ZIMTopRib* iRib1, int iNuplet1, int iSide1, ZIMTopRib* iRib2,
                                               int iNuplet2, int iSide2, ZIMEdge*& oEdge,
                                               std::span<ZIMHermetizationInfoForMergeVertices, 2> oEnds) {
  ZIM_RETURN_IF_NULL(iRib1 && iRib2, false);
  ZIMTopRibMacroTool* tool1 = iRib1->GetMacroTool();
  ZIMTopRibMacroTool* tool2 = iRib2->GetMacroTool();
  ZIM_RETURN_IF_NULL(tool1 && tool2, false);
  const std::array<int, 2> supports1{tool1->GetPosRolling(1), tool1->GetPosRolling(tool1->GetNbRollingSupp())};
  const std::array<int, 2> supports2{tool2->GetPosRolling(1), tool2->GetPosRolling(tool2->GetNbRollingSupp())};
  return ComputeHermeticTransversalEdge(iRib1, iNuplet1, iSide1, supports1, iRib2, iNuplet2, iSide2, supports2, true,
                                        oEdge, oEnds);
}

bool ComputeHermeticEdgeOnCommonSupport(ZIMTopRib* iRib1, int iNuplet1, int iSide1, ZIMTopRib* iRib2, int iNuplet2,
                                        int iSide2, ZIMEdge*& oEdge,
                                        std::span<ZIMHermetizationInfoForMergeVertices, 2> oEnds) {
  ZIM_RETURN_IF_NULL(iRib1 && iRib2, false);
  oEdge = nullptr;
  int support1 = 0, support2 = 0;
  if (!FindCommonSupportOfNuplets(iRib1, iNuplet1, iRib2, iNuplet2, support1, support2)) return false;
  // The two tracks first meet on the support they share.
  const ZIMRibTrackEnd first{iRib1, iNuplet1, support1, iSide1};
  const ZIMRibTrackEnd second{iRib2, iNuplet2, support2, iSide2};
  if (!ComputeHermetizationOnCommonSupport(first, second, ZIMHermetisationMode::kDeform)) return false;
  return ComputeHermeticEdgeBetweenRollingSupports(iRib1, iNuplet1, iSide1, iRib2, iNuplet2, iSide2, oEdge, oEnds) &&
         oEdge;
}

void SetExactPointsOfGeoNuplets(ZIMArrayOfNupletsLists& ioLists, int iDirection) {
  for (int list = 1; list <= ioLists.GetNbLists(); ++list) {
    ZIMListPtrZIMTopRibNuplet& sections = ioLists.GetList(list);
    int first = 1;
    while (first <= sections.Size()) {
      ZIMTopRibNuplet* section = sections[first];
      if (!section || !section->ReadGeoNuplet()) ThrowRibbonInternalError();
      ZIMTopRibGeoNuplet* geometry = section->ReadGeoNuplet();
      int last = first;
      while (last < sections.Size()) {
        ZIMTopRibNuplet* next = sections[last + 1];
        if (!next || !next->ReadGeoNuplet()) ThrowRibbonInternalError();
        if (next->ReadGeoNuplet() != geometry) break;
        ++last;
      }

      // The run shares one solution: each section ends exactly where the next begins.
      const int reference = geometry->GetSuppReference();
      // The start of each section of the run and the end of the last, mostly a few.
      ZIMInlineVector<ZIMCrvParam, 8> params;
      for (int index = first; index <= last; ++index) {
        ZIMCrvParam param;
        sections[index]->GetEndParam(-iDirection, reference + 1, param);
        params.push_back(param);
      }
      ZIMCrvParam param;
      sections[last]->GetEndParam(iDirection, reference + 1, param);
      params.push_back(param);
      for (int index = first; index <= last; ++index)
        sections[index]->SetVertexIsOnExactInterpol(true, kBothDirections);
      if (auto* blend = ToBlendGeoNuplet(geometry)) blend->SetConnectExactPoints(params, reference);
      first = last + 1;
    }
  }
}

namespace {

// A section's transversal curve, and its blend face and that face's surface.
struct Transversal {
  ZIMBlendNuplet* section = nullptr;
  ZIMFace* face = nullptr;
  ZIMSurface* surface = nullptr;
  ZIMPCurve* curve = nullptr;
};

ZIMMathPoint EndPoint(const ZIMCurve* iCurve, int iEnd) {
  const ZIMCrvLimits limits = iCurve->GetLimits();
  return iCurve->EvalPoint(iEnd == 0 ? limits.GetLow() : limits.GetHigh());
}

ZIMMathPoint MiddlePoint(const ZIMCurve* iCurve) {
  const ZIMCrvLimits limits = iCurve->GetLimits();
  return iCurve->EvalPoint(ZIMCrvParam(0.5, limits.GetLow(), limits.GetHigh()));
}

double DistanceToCurve(ZIMGeoFactory* iFactory, const ZIMMathPoint& iPoint, ZIMCurve* iCurve, ZIMCrvParam* oFoot) {
  ZIMCrvParam foot;
  double distance = 0.;
  const ZIMCrvLimits limits = iCurve->GetLimits();
  // No foot found: the curve offers no candidate, which no comparison then prefers.
  if (!ZIMTopRibDistanceMin(iFactory, iPoint, iCurve, foot, &limits, &distance))
    return std::numeric_limits<double>::infinity();
  if (oFoot) *oFoot = foot;
  return distance;
}

/// The move of one end of the intersection's start onto the other side: the side that moves and where to, the gap that
/// is left between the two ends, and how far the moved end goes.
struct EndMove {
  std::optional<ZIMSurParam> on1, on2;
  double gap;
  double shift;

  /// False when neither side moves.
  bool Apply(ZIMSurParam& ioParam1, ZIMSurParam& ioParam2) const {
    if (on1) ioParam1 = *on1;
    if (on2) ioParam2 = *on2;
    return on1 || on2;
  }
};

/// The nearer of the two moves, if it is nearer than the ends' gap iGap: side 1 onto the place iOnto1 away from the
/// point of side 2, or side 2 onto the place iOnto2 away from the point of side 1. iLand(side) answers the moved side's
/// parameter and its point there.
template <class Land>
EndMove ChooseMove(double iGap, double iOnto1, double iOnto2, const ZIMMathPoint& iPoint1, const ZIMMathPoint& iPoint2,
                   Land iLand) {
  EndMove move{std::nullopt, std::nullopt, iGap, iGap};
  if (iOnto1 < iOnto2 && iOnto1 < iGap) {
    const auto [param, point] = iLand(1);
    move.on1 = param;
    move.gap = iOnto1;
    move.shift = point.DistanceTo(iPoint1);
  } else if (iOnto2 < iOnto1 && iOnto2 < iGap) {
    const auto [param, point] = iLand(2);
    move.on2 = param;
    move.gap = iOnto2;
    move.shift = point.DistanceTo(iPoint2);
  }
  return move;
}

/// The move of the start with the candidates on the curves: each end's foot on the other curve.
EndMove MoveOnCurves(ZIMGeoFactory* iFactory, double iGap, const ZIMMathPoint& iPoint1, const ZIMMathPoint& iPoint2,
                     ZIMPCurve* iCurve1, ZIMPCurve* iCurve2) {
  ZIMCrvParam t1, t2;
  const double d12 = DistanceToCurve(iFactory, iPoint1, iCurve2, &t2);
  const double d21 = DistanceToCurve(iFactory, iPoint2, iCurve1, &t1);
  return ChooseMove(iGap, d21, d12, iPoint1, iPoint2, [&](int iSide) {
    ZIMPCurve* curve = iSide == 1 ? iCurve1 : iCurve2;
    const ZIMCrvParam& foot = iSide == 1 ? t1 : t2;
    return std::pair{curve->EvalSurParam(foot), curve->EvalPoint(foot)};
  });
}

/// The distance of the point to the surface, from iInit within its limits, with the foot in oParam; the largest
/// double when no foot is found, nothing when no distance can be made.
std::optional<double> ProjectOnSurface(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                       const ZIMMathPoint& iPoint, ZIMSurface* iSurface, const ZIMSurParam& iInit,
                                       ZIMSurParam& oParam) {
  auto distance = ZIMCreateDistanceMin(iFactory, iConfig, iPoint, iSurface, ZIMSkillValue::kRunOnRequest);
  if (!distance) return std::nullopt;
  distance->SetInit(iInit);
  distance->SetLimits(iSurface->GetLimits());
  distance->Run();
  if (!distance->HasResult()) return std::numeric_limits<double>::max();
  oParam = distance->GetParam();
  return distance->GetDistance();
}

/// The move of the start with the candidates on the surfaces: each end's foot on the other surface, from that side's
/// start parameter. Nothing when a distance cannot be made.
std::optional<EndMove> MoveOnSurfaces(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, double iGap,
                                      const ZIMMathPoint& iPoint1, const ZIMMathPoint& iPoint2, ZIMSurface* iSurface1,
                                      ZIMSurface* iSurface2, const ZIMSurParam& iParam1, const ZIMSurParam& iParam2) {
  ZIMSurParam on2, on1;
  const std::optional<double> e1 = ProjectOnSurface(iFactory, iConfig, iPoint1, iSurface2, iParam2, on2);
  const std::optional<double> e2 = ProjectOnSurface(iFactory, iConfig, iPoint2, iSurface1, iParam1, on1);
  if (!e1 || !e2) return std::nullopt;
  return ChooseMove(iGap, *e2, *e1, iPoint1, iPoint2, [&](int iSide) {
    ZIMSurface* surface = iSide == 1 ? iSurface1 : iSurface2;
    const ZIMSurParam& param = iSide == 1 ? on1 : on2;
    return std::pair{param, surface->EvalPoint(param)};
  });
}

/// The start of one end of the intersection moved onto the other curve or surface; false when nothing is accepted.
bool RepairStart(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, ZIMIntersectionSurSurTg& ioOperator,
                 ZIMSurface* iSurface1, ZIMSurface* iSurface2, ZIMPCurve* iCurve1, ZIMPCurve* iCurve2, int iEnd,
                 ZIMSurParam& ioParam1, ZIMSurParam& ioParam2, bool& oFailed) {
  oFailed = false;
  const double res = ZIMGetTolerance(iFactory).GetResolution();
  const double tolInput = ZIMGetTolerance(iFactory).GetResolution();
  const ZIMMathPoint p1 = EndPoint(iCurve1, iEnd);
  const ZIMMathPoint p2 = EndPoint(iCurve2, iEnd);
  const double d = p1.DistanceTo(p2);
  const double big = 100. * res;
  const double lim = std::min(2. * d, big);
  if (d <= res) return false;

  const EndMove onCurve = MoveOnCurves(iFactory, d, p1, p2, iCurve1, iCurve2);
  if (onCurve.gap < res && onCurve.shift < lim) return onCurve.Apply(ioParam1, ioParam2);
  const std::optional<EndMove> onSurfaceMove =
      MoveOnSurfaces(iFactory, iConfig, d, p1, p2, iSurface1, iSurface2, ioParam1, ioParam2);
  if (!onSurfaceMove) {
    ZIMQRXnull();
    oFailed = true;
    return false;
  }
  const EndMove& onSurface = *onSurfaceMove;
  if (onSurface.gap < res && onSurface.shift < lim) return onSurface.Apply(ioParam1, ioParam2);
  if (onSurface.gap < 0.99 * onCurve.gap && onSurface.gap < big && onSurface.shift < lim) {
    ioOperator.SetInputTolerance(tolInput + onSurface.gap);
    return onSurface.Apply(ioParam1, ioParam2);
  }
  if (onCurve.gap < big && onCurve.shift < lim) {
    ioOperator.SetInputTolerance(tolInput + onCurve.gap);
    return onCurve.Apply(ioParam1, ioParam2);
  }
  return false;
}

}  // namespace

ZIMEdgeCurve* ComputeHermeticIntersectionCurve(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory,
                                               ZIMSurface* iSurface1, ZIMSurface* iSurface2, ZIMPCurve* iCurve1,
                                               ZIMPCurve* iCurve2, ZIMPointOnEdgeCurve*& oStart,
                                               ZIMPointOnEdgeCurve*& oEnd) {
  ZIM_RETURN_IF_NULL(iFactory && iSurface1 && iSurface2 && iCurve1 && iCurve2, nullptr);
  ZIMIntersectionSurSurTg intersection(iFactory, iConfig, iSurface1, iSurface2, iCurve1, iCurve2,
                                       iSurface1->GetLimits(), iSurface2->GetLimits(), iCurve1->GetLimits(),
                                       iCurve2->GetLimits(), ZIMSkillValue::kRunOnRequest);
  std::array<ZIMSurParam, 2> params1{}, params2{};
  for (int end = 0; end < 2; ++end) {
    const ZIMCrvLimits limits1 = iCurve1->GetLimits();
    const ZIMCrvLimits limits2 = iCurve2->GetLimits();
    params1[static_cast<std::size_t>(end)] = iCurve1->EvalSurParam(end == 0 ? limits1.GetLow() : limits1.GetHigh());
    params2[static_cast<std::size_t>(end)] = iCurve2->EvalSurParam(end == 0 ? limits2.GetLow() : limits2.GetHigh());
  }
  const bool newer =
      HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_2, iConfig, "ComputeHermeticIntersectionCurve");

  try {
    for (int end = 0; end < 2; ++end) {
      ZIMSurParam& param1 = params1[static_cast<std::size_t>(end)];
      ZIMSurParam& param2 = params2[static_cast<std::size_t>(end)];
      const int status = intersection.SmoothSharpStatus(end);
      int answer = intersection.CheckAndReconvergeInit(end, status, param1, param2);
      if (!(answer & ZIMIntersectionSurSurTg::kInitConverged) && newer) {
        bool failed = false;
        const bool accepted = RepairStart(iConfig, iFactory, intersection, iSurface1, iSurface2, iCurve1, iCurve2, end,
                                          param1, param2, failed);
        if (failed) return nullptr;
        if (accepted) answer = intersection.CheckAndReconvergeInit(end, status, param1, param2);
      }
      if (!(answer & ZIMIntersectionSurSurTg::kInitConverged)) return nullptr;
      intersection.SetInitType(end, status);
      if (status == ZIMIntersectionSurSurTg::kSharpEnd) intersection.SetInit(end, param1, param2);
    }
    intersection.Run();
    return intersection.GetEdgeCurve(oStart, oEnd);
  } catch (const ZIMError&) {
    return nullptr;
  }
}

namespace {

/// The making of the hermetic edge between the transversal curves of two sections: the two sides, the curve that joins
/// them with its end points, and what its ends tell the merge of vertices.
class HermeticEdgeBuild {
 public:
  HermeticEdgeBuild(ZIMTopRib& iRib1, ZIMGeoFactory& iFactory, ZIMSoftwareConfiguration* iConfig,
                    std::span<ZIMHermetizationInfoForMergeVertices, 2> oEnds)
      : _Rib1(iRib1),
        _Factory(iFactory),
        _Config(iConfig),
        _Resolution(ZIMGetTolerance(&iFactory).GetResolution()),
        _SideTolerance(ZIMGetTolerance(&iFactory).GetResolution()),
        _Ends(oEnds) {}

  /// The section, face, surface and transversal curve of each side; false when one is missing.
  bool ReadSides(const std::array<ZIMTopRib*, 2>& iRibs, const std::array<int, 2>& iIndices,
                 const std::array<int, 2>& iSides, const std::array<std::array<int, 2>, 2>& iSupports);
  /// What each end starts with: its supports, its link and the gap between the two curves there.
  void StartEnds(int iSide1, const std::array<int, 2>& iSupports1, const std::array<int, 2>& iSupports2);
  /// The intersection curve of the two surfaces between the transversal curves, unless it leaves the band between
  /// them; false at a curve without p-curves or end points.
  bool IntersectSurfaces();
  /// The two curves already lie within tolerance of each other: one merged curve serves both faces. False when it
  /// cannot be made.
  bool MergeCurves();
  bool HasCurve() const { return _Hermetic != nullptr; }
  /// The edge on the hermetic curve, with a new vertex at each end; null when it cannot be made.
  ZIMEdge* MakeEdge();

 private:
  /// Whether the hermetic curve ends outside the band between the two transversal curves; the ends learn whether they
  /// lie on the curves.
  bool EndsOutsideBand();
  /// Nor may it pass farther from a transversal curve's middle than the two curves are from each other.
  bool PassesTooFar() const;
  void RemoveHermeticCurve();

  ZIMTopRib& _Rib1;
  ZIMGeoFactory& _Factory;
  ZIMSoftwareConfiguration* _Config;
  const double _Resolution;
  const double _SideTolerance;
  std::span<ZIMHermetizationInfoForMergeVertices, 2> _Ends;
  std::array<Transversal, 2> _Sides;
  ZIMPCurve* _Curve1 = nullptr;
  ZIMPCurve* _Curve2 = nullptr;
  /// The largest gap between the ends of the two transversal curves.
  double _Gap = 0.;
  ZIMEdgeCurve* _Hermetic = nullptr;
  ZIMPointOnEdgeCurve* _Start = nullptr;
  ZIMPointOnEdgeCurve* _Finish = nullptr;
  ZIMPCurve* _OnFirst = nullptr;
  ZIMPCurve* _OnSecond = nullptr;
};

bool HermeticEdgeBuild::ReadSides(const std::array<ZIMTopRib*, 2>& iRibs, const std::array<int, 2>& iIndices,
                                  const std::array<int, 2>& iSides,
                                  const std::array<std::array<int, 2>, 2>& iSupports) {
  for (std::size_t rank = 0; rank < 2; ++rank) {
    Transversal& side = _Sides[rank];
    side.section = static_cast<ZIMBlendNuplet*>(iRibs[rank]->GetNuplet(iIndices[rank]));
    const std::array<int, 2>& pair = iSupports[rank];
    side.face = side.section->GetFace(pair[0], pair[1]);
    if (!side.face) return false;
    side.surface = side.face->GetSurface();
    ZIM_RETURN_IF_NULL(side.surface, false);
  }
  for (ZIMHermetizationInfoForMergeVertices& end : _Ends) end = ZIMHermetizationInfoForMergeVertices{};
  for (std::size_t rank = 0; rank < 2; ++rank) {
    Transversal& side = _Sides[rank];
    ZIMCurve* curve = nullptr;
    side.section->ComputeTransEdge(iSides[rank], iSupports[rank], true, &curve, true);
    side.curve = ZIMCast<ZIMPCurve>(curve);
  }
  ZIM_RETURN_IF_NULL(_Sides[0].curve && _Sides[1].curve, false);
  _Curve1 = _Sides[0].curve;
  _Curve2 = _Sides[1].curve;
  return true;
}

void HermeticEdgeBuild::StartEnds(int iSide1, const std::array<int, 2>& iSupports1,
                                  const std::array<int, 2>& iSupports2) {
  for (std::size_t rank = 0; rank < 2; ++rank) {
    ZIMHermetizationInfoForMergeVertices& end = _Ends[rank];
    end._Support1 = iSupports1[rank];
    end._Support2 = iSupports2[rank];
    end._HasLinkCell = _Sides[0].section->GetLinkCell(iSide1, end._Support1) != nullptr;
    end._OnFirstCurve = end._OnSecondCurve = true;
    end._Gap = EndPoint(_Curve1, static_cast<int>(rank)).DistanceTo(EndPoint(_Curve2, static_cast<int>(rank)));
    _Gap = std::max(_Gap, end._Gap);
  }
}

bool HermeticEdgeBuild::IntersectSurfaces() {
  _Hermetic = ComputeHermeticIntersectionCurve(_Config, &_Factory, _Sides[0].surface, _Sides[1].surface, _Curve1,
                                               _Curve2, _Start, _Finish);
  if (!_Hermetic) return true;
  _OnFirst = _Hermetic->GetPCurve(_Sides[0].surface);
  _OnSecond = _Hermetic->GetPCurve(_Sides[1].surface);
  ZIM_RETURN_IF_NULL(_OnFirst && _OnSecond && _Start && _Finish, false);
  if (EndsOutsideBand() || PassesTooFar()) RemoveHermeticCurve();
  return true;
}

bool HermeticEdgeBuild::EndsOutsideBand() {
  bool rejected = false;
  const std::array<ZIMPointOnEdgeCurve*, 2> points{_Start, _Finish};
  for (std::size_t rank = 0; rank < 2; ++rank) {
    ZIMHermetizationInfoForMergeVertices& end = _Ends[rank];
    const ZIMMathPoint onFirst = _OnFirst->EvalPoint(points[rank]->GetParam(_OnFirst));
    const ZIMMathPoint onSecond = _OnSecond->EvalPoint(points[rank]->GetParam(_OnSecond));
    end._Gap = onFirst.DistanceTo(onSecond);
    const ZIMMathPoint first = EndPoint(_Curve1, static_cast<int>(rank));
    const ZIMMathPoint second = EndPoint(_Curve2, static_cast<int>(rank));
    const ZIMMathVector join = second - first;
    const double length = join.Norm();
    if (onFirst.DistanceTo(first) > 10. * _SideTolerance && Dot(onFirst - first, join) < -length * _SideTolerance)
      rejected = true;
    if (onSecond.DistanceTo(second) > 10. * _SideTolerance && Dot(onSecond - second, join) > length * _SideTolerance)
      rejected = true;
    if (onFirst.DistanceTo(first) > 10. * _Resolution && !rejected) end._OnFirstCurve = false;
    if (onSecond.DistanceTo(second) > 10. * _Resolution && !rejected) end._OnSecondCurve = false;
  }
  return rejected;
}

bool HermeticEdgeBuild::PassesTooFar() const {
  for (ZIMPCurve* curve : {_Curve1, _Curve2}) {
    ZIMPCurve* other = curve == _Curve1 ? _Curve2 : _Curve1;
    const ZIMMathPoint middle = MiddlePoint(curve);
    const double toOther = std::max(DistanceToCurve(&_Factory, middle, other, nullptr), _Gap);
    ZIMCrvParam foot;
    // A middle that cannot be placed on the hermetic curve rejects it too.
    if (DistanceToCurve(&_Factory, middle, _Hermetic, &foot) == std::numeric_limits<double>::infinity()) return true;
    const double onFirst =
        middle.DistanceTo(_OnFirst->EvalPoint(_Hermetic->GetEquivalentParam(foot, _Hermetic, _OnFirst)));
    const double onSecond =
        middle.DistanceTo(_OnSecond->EvalPoint(_Hermetic->GetEquivalentParam(foot, _Hermetic, _OnSecond)));
    if (toOther < std::max(onFirst, onSecond)) return true;
  }
  return false;
}

void HermeticEdgeBuild::RemoveHermeticCurve() {
  _Factory.Remove(_Start);
  _Factory.Remove(_Finish);
  _Factory.Remove(_Hermetic);
  _Factory.Remove(_OnFirst);
  _Factory.Remove(_OnSecond);
  _Hermetic = nullptr;
  _Start = _Finish = nullptr;
}

bool HermeticEdgeBuild::MergeCurves() {
  const double middleGap = DistanceToCurve(&_Factory, MiddlePoint(_Curve1), _Curve2, nullptr);
  const double tolerance =
      HasLevel(ZIMQRXVersionLevel_Fillet_IgnoreSharpEdge_PLineBackUp, _Config, "ComputeHermeticTransversalEdge")
          ? ZIMGetQRXInternalTol(&_Factory).GetJoinTolerance()
          : 10. * _Resolution;
  if (middleGap > tolerance || _Ends[0]._Gap > tolerance || _Ends[1]._Gap > tolerance) return true;
  _Hermetic = _Factory.CreateSimCurve(std::vector<ZIMCurve*>{_Curve1, _Curve2});
  ZIM_RETURN_IF_NULL(_Hermetic, false);
  const ZIMCrvLimits limits = _Curve1->GetLimits();
  _Start =
      _Factory.CreatePointOnEdgeCurve(_Hermetic, _Hermetic->GetEquivalentParam(limits.GetLow(), _Curve1, _Hermetic));
  _Finish =
      _Factory.CreatePointOnEdgeCurve(_Hermetic, _Hermetic->GetEquivalentParam(limits.GetHigh(), _Curve1, _Hermetic));
  return true;
}

ZIMEdge* HermeticEdgeBuild::MakeEdge() {
  ZIMBody* body = _Rib1.GetCreationBody();
  ZIMEdge* edge = body ? body->CreateEdge() : nullptr;
  ZIM_RETURN_IF_NULL(edge && _Start && _Finish, nullptr);
  const std::array<ZIMPointOnEdgeCurve*, 2> points{_Start, _Finish};
  std::array<ZIMVertex*, 2> vertices{};
  for (std::size_t rank = 0; rank < 2; ++rank) {
    ZIMMacroPoint* macroPoint = _Factory.CreateMacroPoint();
    ZIMVertex* vertex = body->CreateVertex(macroPoint);
    ZIM_RETURN_IF_NULL(vertex && macroPoint, nullptr);
    vertices[rank] = vertex;
    _Ends[rank]._Vertex = vertex;
  }
  edge->SetCurve(_Hermetic, 1);
  for (std::size_t rank = 0; rank < 2; ++rank) {
    vertices[rank]->GetMacroPoint()->AddPoint(points[rank]);
    edge->SetVertex(vertices[rank], rank == 0 ? kSideStart : kSideEnd, points[rank]);
  }
  return edge;
}

}  // namespace

bool ComputeHermeticTransversalEdge(ZIMTopRib* iRib1, int iNuplet1, int iSide1, const std::array<int, 2>& iSupports1,
                                    ZIMTopRib* iRib2, int iNuplet2, int iSide2, const std::array<int, 2>& iSupports2,
                                    bool iAllowMergedCurve, ZIMEdge*& oEdge,
                                    std::span<ZIMHermetizationInfoForMergeVertices, 2> oEnds) {
  ZIM_RETURN_IF_NULL(iRib1 && iRib2, false);
  ZIMGeoFactory* factory = iRib1->GetFactory();
  ZIMTopRibMacroTool* macroTool1 = iRib1->GetMacroTool();
  ZIMTopRibMacroTool* macroTool2 = iRib2->GetMacroTool();
  ZIM_RETURN_IF_NULL(factory && macroTool1 && macroTool2 && iRib1->HasIndex(iNuplet1) && iRib2->HasIndex(iNuplet2),
                     false);
  oEdge = nullptr;
  HermeticEdgeBuild build(*iRib1, *factory, macroTool1->GetSoftwareConfiguration(), oEnds);
  if (!build.ReadSides({iRib1, iRib2}, {iNuplet1, iNuplet2}, {iSide1, iSide2}, {iSupports1, iSupports2})) return false;
  build.StartEnds(iSide1, iSupports1, iSupports2);
  if (!build.IntersectSurfaces()) return false;
  if (iAllowMergedCurve && !build.HasCurve() && !build.MergeCurves()) return false;
  if (!build.HasCurve()) return false;
  oEdge = build.MakeEdge();
  return oEdge != nullptr;
}
