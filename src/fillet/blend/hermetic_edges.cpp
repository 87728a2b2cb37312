// Hermetic junctions between fillet sections, and the exact points that make consecutive sections of one geometric
// solution end on one another.

#include "fillet/blend/hermetic_edges.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "base/ZIMError.h"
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
      ZIMSetOfCrvParams params;
      params.reserve(static_cast<std::size_t>(last - first + 1));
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
      if (auto* blend = dynamic_cast<ZIMBlendGeoNuplet*>(geometry)) blend->SetConnectExactPoints(params, reference);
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

  // Candidates on the curves.
  ZIMCrvParam t1, t2;
  const double d12 = DistanceToCurve(iFactory, p1, iCurve2, &t2);
  const double d21 = DistanceToCurve(iFactory, p2, iCurve1, &t1);
  std::optional<ZIMSurParam> curveOn1, curveOn2;
  double g = d, h = d;
  if (d21 < d12 && d21 < d) {
    curveOn1 = iCurve1->EvalSurParam(t1);
    g = d21;
    h = iCurve1->EvalPoint(t1).DistanceTo(p1);
  } else if (d12 < d21 && d12 < d) {
    curveOn2 = iCurve2->EvalSurParam(t2);
    g = d12;
    h = iCurve2->EvalPoint(t2).DistanceTo(p2);
  }
  auto acceptCurve = [&] {
    if (curveOn1) ioParam1 = *curveOn1;
    if (curveOn2) ioParam2 = *curveOn2;
    return curveOn1 || curveOn2;
  };
  if (g < res && h < lim) return acceptCurve();

  // Candidates on the surfaces.
  auto project = [&](const ZIMMathPoint& iPoint, ZIMSurface* iSurface, const ZIMSurParam& iInit,
                     ZIMSurParam& oParam) -> std::optional<double> {
    auto distance = ZIMCreateDistanceMin(iFactory, iConfig, iPoint, iSurface, ZIMSkillValue::kRunOnRequest);
    if (!distance) return std::nullopt;
    distance->SetInit(iInit);
    distance->SetLimits(iSurface->GetLimits());
    distance->Run();
    if (!distance->HasResult()) return std::numeric_limits<double>::max();
    oParam = distance->GetParam();
    return distance->GetDistance();
  };
  ZIMSurParam on2, on1;
  const std::optional<double> e1 = project(p1, iSurface2, ioParam2, on2);
  const std::optional<double> e2 = project(p2, iSurface1, ioParam1, on1);
  if (!e1 || !e2) {
    ZIMQRXnull();
    oFailed = true;
    return false;
  }
  std::optional<ZIMSurParam> surfaceOn1, surfaceOn2;
  double m = d, s = d;
  if (*e2 < *e1 && *e2 < d) {
    surfaceOn1 = on1;
    m = *e2;
    s = iSurface1->EvalPoint(on1).DistanceTo(p1);
  } else if (*e1 < *e2 && *e1 < d) {
    surfaceOn2 = on2;
    m = *e1;
    s = iSurface2->EvalPoint(on2).DistanceTo(p2);
  }
  auto acceptSurface = [&] {
    if (surfaceOn1) ioParam1 = *surfaceOn1;
    if (surfaceOn2) ioParam2 = *surfaceOn2;
    return surfaceOn1 || surfaceOn2;
  };
  if (m < res && s < lim) return acceptSurface();
  if (m < 0.99 * g && m < big && s < lim) {
    ioOperator.SetInputTolerance(tolInput + m);
    return acceptSurface();
  }
  if (g < big && h < lim) {
    ioOperator.SetInputTolerance(tolInput + g);
    return acceptCurve();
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
  ZIMSoftwareConfiguration* config = macroTool1->GetSoftwareConfiguration();
  const double res = ZIMGetTolerance(factory).GetResolution();
  const double tolSide = ZIMGetTolerance(factory).GetResolution();

  std::array<Transversal, 2> sides;
  const std::array<ZIMTopRib*, 2> ribs{iRib1, iRib2};
  const std::array<int, 2> indices{iNuplet1, iNuplet2};
  const std::array<int, 2> sideOf{iSide1, iSide2};
  const std::array<std::array<int, 2>, 2> supports{iSupports1, iSupports2};
  for (int k = 0; k < 2; ++k) {
    Transversal& side = sides[static_cast<std::size_t>(k)];
    side.section = static_cast<ZIMBlendNuplet*>(
        ribs[static_cast<std::size_t>(k)]->GetNuplet(indices[static_cast<std::size_t>(k)]));
    const std::array<int, 2>& pair = supports[static_cast<std::size_t>(k)];
    side.face = side.section->GetFace(pair[0], pair[1]);
    if (!side.face) return false;
    side.surface = side.face->GetSurface();
    ZIM_RETURN_IF_NULL(side.surface, false);
  }
  for (ZIMHermetizationInfoForMergeVertices& end : oEnds) end = ZIMHermetizationInfoForMergeVertices{};
  for (int k = 0; k < 2; ++k) {
    Transversal& side = sides[static_cast<std::size_t>(k)];
    ZIMCurve* curve = nullptr;
    side.section->ComputeTransEdge(sideOf[static_cast<std::size_t>(k)], supports[static_cast<std::size_t>(k)], true,
                                   &curve, true);
    side.curve = ZIMCast<ZIMPCurve>(curve);
  }
  ZIM_RETURN_IF_NULL(sides[0].curve && sides[1].curve, false);
  ZIMPCurve* c1 = sides[0].curve;
  ZIMPCurve* c2 = sides[1].curve;

  double gap0 = 0.;
  for (int k = 0; k < 2; ++k) {
    ZIMHermetizationInfoForMergeVertices& end = oEnds[static_cast<std::size_t>(k)];
    end._Support1 = iSupports1[static_cast<std::size_t>(k)];
    end._Support2 = iSupports2[static_cast<std::size_t>(k)];
    end._HasLinkCell = sides[0].section->GetLinkCell(iSide1, end._Support1) != nullptr;
    end._OnFirstCurve = end._OnSecondCurve = true;
    end._Gap = EndPoint(c1, k).DistanceTo(EndPoint(c2, k));
    gap0 = std::max(gap0, end._Gap);
  }

  ZIMPointOnEdgeCurve* start = nullptr;
  ZIMPointOnEdgeCurve* finish = nullptr;
  ZIMEdgeCurve* hermetic =
      ComputeHermeticIntersectionCurve(config, factory, sides[0].surface, sides[1].surface, c1, c2, start, finish);
  bool rejected = false;
  ZIMPCurve* pc1 = nullptr;
  ZIMPCurve* pc2 = nullptr;
  if (hermetic) {
    pc1 = hermetic->GetPCurve(sides[0].surface);
    pc2 = hermetic->GetPCurve(sides[1].surface);
    ZIM_RETURN_IF_NULL(pc1 && pc2 && start && finish, false);
    const std::array<ZIMPointOnEdgeCurve*, 2> ends{start, finish};
    for (int k = 0; k < 2; ++k) {
      ZIMHermetizationInfoForMergeVertices& end = oEnds[static_cast<std::size_t>(k)];
      const ZIMMathPoint x = pc1->EvalPoint(ends[static_cast<std::size_t>(k)]->GetParam(pc1));
      const ZIMMathPoint y = pc2->EvalPoint(ends[static_cast<std::size_t>(k)]->GetParam(pc2));
      end._Gap = x.DistanceTo(y);
      // The hermetic curve must end in the band between the two transversal curves.
      const ZIMMathPoint a = EndPoint(c1, k);
      const ZIMMathPoint b = EndPoint(c2, k);
      const ZIMMathVector join = b - a;
      const double length = join.Norm();
      if (x.DistanceTo(a) > 10. * tolSide && Dot(x - a, join) < -length * tolSide) rejected = true;
      if (y.DistanceTo(b) > 10. * tolSide && Dot(y - b, join) > length * tolSide) rejected = true;
      if (x.DistanceTo(a) > 10. * res && !rejected) end._OnFirstCurve = false;
      if (y.DistanceTo(b) > 10. * res && !rejected) end._OnSecondCurve = false;
    }
    // Nor may it pass farther from a transversal curve's middle than the two curves are from each other.
    for (int k = 0; k < 2 && !rejected; ++k) {
      ZIMPCurve* curve = k == 0 ? c1 : c2;
      ZIMPCurve* other = k == 0 ? c2 : c1;
      const ZIMMathPoint middle = MiddlePoint(curve);
      const double toOther = std::max(DistanceToCurve(factory, middle, other, nullptr), gap0);
      ZIMCrvParam foot;
      if (DistanceToCurve(factory, middle, hermetic, &foot) == std::numeric_limits<double>::infinity()) {
        rejected = true;  // the middle cannot be placed on the curve
        break;
      }
      const double onFirst = middle.DistanceTo(pc1->EvalPoint(hermetic->GetEquivalentParam(foot, hermetic, pc1)));
      const double onSecond = middle.DistanceTo(pc2->EvalPoint(hermetic->GetEquivalentParam(foot, hermetic, pc2)));
      if (toOther < std::max(onFirst, onSecond)) rejected = true;
    }
    if (rejected) {
      factory->Remove(start);
      factory->Remove(finish);
      factory->Remove(hermetic);
      factory->Remove(pc1);
      factory->Remove(pc2);
      hermetic = nullptr;
      start = finish = nullptr;
    }
  }

  if (iAllowMergedCurve && !hermetic) {
    // The two curves already lie within tolerance of each other: one merged curve serves both faces.
    const double middleGap = DistanceToCurve(factory, MiddlePoint(c1), c2, nullptr);
    const double tolerance =
        HasLevel(ZIMQRXVersionLevel_Fillet_IgnoreSharpEdge_PLineBackUp, config, "ComputeHermeticTransversalEdge")
            ? ZIMGetQRXInternalTol(factory).GetJoinTolerance()
            : 10. * res;
    if (middleGap <= tolerance && oEnds[0]._Gap <= tolerance && oEnds[1]._Gap <= tolerance) {
      hermetic = factory->CreateSimCurve(std::vector<ZIMCurve*>{c1, c2});
      ZIM_RETURN_IF_NULL(hermetic, false);
      const ZIMCrvLimits limits = c1->GetLimits();
      start = factory->CreatePointOnEdgeCurve(hermetic, hermetic->GetEquivalentParam(limits.GetLow(), c1, hermetic));
      finish = factory->CreatePointOnEdgeCurve(hermetic, hermetic->GetEquivalentParam(limits.GetHigh(), c1, hermetic));
    }
  }
  if (!hermetic) return false;

  ZIMBody* body = iRib1->GetCreationBody();
  ZIMEdge* edge = body ? body->CreateEdge() : nullptr;
  ZIM_RETURN_IF_NULL(edge && start && finish, false);
  const std::array<ZIMPointOnEdgeCurve*, 2> points{start, finish};
  std::array<ZIMVertex*, 2> vertices{};
  for (int k = 0; k < 2; ++k) {
    ZIMMacroPoint* macroPoint = factory->CreateMacroPoint();
    ZIMVertex* vertex = body->CreateVertex(macroPoint);
    ZIM_RETURN_IF_NULL(vertex && macroPoint, false);
    vertices[static_cast<std::size_t>(k)] = vertex;
    oEnds[static_cast<std::size_t>(k)]._Vertex = vertex;
  }
  edge->SetCurve(hermetic, 1);
  for (int k = 0; k < 2; ++k) {
    vertices[static_cast<std::size_t>(k)]->GetMacroPoint()->AddPoint(points[static_cast<std::size_t>(k)]);
    edge->SetVertex(vertices[static_cast<std::size_t>(k)], k == 0 ? kSideStart : kSideEnd,
                    points[static_cast<std::size_t>(k)]);
  }
  oEdge = edge;
  return true;
}
