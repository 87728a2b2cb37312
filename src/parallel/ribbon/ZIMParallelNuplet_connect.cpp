// The parallel section's connect and its solutions.

#include <cmath>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/connect/ZIMEuclidianCornerTool.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "geoops/intersection/box_tests.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelTool.h"
#include "parallel/ribbon/distance_tool_types.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/track_parameters.h"
#include "ribbon/propagation/c1_cuts.h"
#include "ribbon/utilities/error_definition.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topops/parallel/ZIMSelectCurveParallelTool.h"
#include "topops/parallel/ZIMTopDistanceTool.h"

namespace {

/// The extension of a face whose border has gaps, as a share of its size.
constexpr double kGappedFaceExtension = 0.01;

// U and V are compared separately and strictly, so the tolerance bounds a square, not a disc: with
// 0.001, a difference of 0.0009 in both passes. iB must hold at least two values, U first.
bool AreSameSurParams(const ZIMSurParam& iA, std::span<const double> iB, double iTolerance) {
  return std::abs(iA.GetParamU() - iB[0]) < iTolerance && std::abs(iA.GetParamV() - iB[1]) < iTolerance;
}

}  // namespace

/// What the building of a connect reads of the section's face.
struct ZIMParallelNuplet::ConnectBuild {
  ZIMParallelTool* tool = nullptr;
  ZIMParallelMacroTool* macroTool = nullptr;
  ZIMSoftwareConfiguration* config = nullptr;
  ZIMGeoFactory* factory = nullptr;
  // Stays infinite without a factory. No guide length then reaches it and no gap or border
  // tolerance exceeds it, so neither the guide nor the face is extended.
  double resolution = ZIMMathInfinite;
  ZIMFace* face = nullptr;
  ZIMSurface* surface = nullptr;
  ZIMSurLimits surfaceLimits;
  ZIMMathBox faceBox;
  /// The surface's orientation in the shell.
  short surfaceOrientation = 1;
};

// True for a distance tool of the Euclidian kind, false without a macro tool or a distance tool.
// BuildGuideConnect needs it true before it reads the extended guide.
bool ZIMParallelNuplet::IsOddDistanceTool() const {
  const ZIMParallelMacroTool* macroTool = GetParallelMacroTool();
  const ZIMDistanceTool* distanceTool = macroTool ? macroTool->GetDistanceTool() : nullptr;
  return distanceTool && ZIMDistanceTool::IsEuclidianKind(distanceTool->GetType());
}

// The connect is kept once made, but a failure is not remembered: after a null answer the next
// call builds again.
ZIMConnect* ZIMParallelNuplet::CreateOpConnect() {
  if (_Connect) return _Connect;
  std::unique_ptr<ZIMConnect> connect = BuildConnect();
  if (!connect) return nullptr;
  _Connect = connect.release();
  // The macro tool owns it from now on.
  Required(GetParallelTool())->AddConnect(_Connect);
  return _Connect;
}

// Reads the face first, then lets the type of the guide's cell choose the law: an edge goes
// through BuildGuideConnect, a vertex takes the corner tool. A cell of another type gives null
// without a report.
std::unique_ptr<ZIMConnect> ZIMParallelNuplet::BuildConnect() {
  ConnectBuild build;
  build.tool = Required(GetParallelTool());
  build.macroTool = GetParallelMacroTool();
  ZIM_RETURN_IF_NULL(build.macroTool, nullptr);
  build.config = GetSoftwareConfiguration();
  // Law 0 serves the corner branch below; a guide edge takes the law of its own index in the wire.
  ZIMConnectTool* law = build.tool->GetConnectTool(0);

  build.face = ZIMCast<ZIMFace>(GetSupp(kRolling)->GetSuppCell());
  ZIM_RETURN_IF_NULL(build.face, nullptr);
  build.faceBox = build.face->GetBoundingBox();
  short surfaceOnFace = 1;
  build.surface = build.face->GetSurface(&surfaceOnFace);
  ZIM_RETURN_IF_NULL(build.surface, nullptr);
  const ZIMDomain* shell = GetSupportDomain(kRolling);
  ZIM_RETURN_IF_NULL(shell, nullptr);
  const short faceInShell = shell->GetCellOrientation(build.face);
  build.surfaceLimits = build.surface->GetLimits();
  // Two reversals cancel: a face at -1 in the shell whose surface is at -1 on the face gives 1.
  build.surfaceOrientation = static_cast<short>(faceInShell * surfaceOnFace);
  build.factory = build.tool->GetCreationBody()->GetFactory();
  if (build.factory) build.resolution = ZIMGetTolerance(build.factory).GetResolution();

  std::unique_ptr<ZIMConnect> connect;
  ZIMCell* guideCell = GetSupp(kGuide)->GetSuppCell();
  ZIM_RETURN_IF_NULL(guideCell, nullptr);
  // A platform error leaves nothing behind: the connect made so far goes with it.
  if (auto* guide = ZIMCast<ZIMEdge>(guideCell)) {
    connect = BuildGuideConnect(build, guide);
  } else if (auto* vertex = ZIMCast<ZIMVertex>(guideCell)) {
    // A wire reduced to a point: the circle about it.
    auto* corner = dynamic_cast<ZIMEuclidianCornerTool*>(law);
    ZIM_RETURN_IF_NULL(corner, nullptr);
    // The side is turned with the surface: a tool side of 1 on a surface of orientation -1 gives
    // _Side -1. The law must have it before the connect is created on that law.
    _Side = build.surfaceOrientation < 0 ? -build.tool->GetSide() : build.tool->GetSide();
    corner->SetSide(static_cast<short>(_Side));
    connect = CreateConnect(build.factory, build.config, vertex->GetMacroPoint(), build.surface,
                            build.surfaceOrientation, corner, ZIMSkillValue::kRunOnRequest);
    if (connect) SetCornerEnds(build, *connect);
  }
  // Set last because ReadExtendedGuide may have replaced these limits with those of the extended
  // face.
  if (connect) connect->SetLimits(kSurfaceInput, build.surfaceLimits);
  return connect;
}

void ZIMParallelNuplet::SetCornerEnds(const ConnectBuild& iBuild, ZIMConnect& ioConnect) {
  if (_StartingPoints) ioConnect.SetStartingPoints(*_StartingPoints, ZIMConnectStartMode::kPassThrough);
  ZIMSurParam ending;
  if (!iBuild.macroTool->GetEndingPointOfFace(iBuild.face, ending)) return;
  // An arc that ends where it starts is the whole circle.
  const double tolerance = ZIMGetTolerance(iBuild.factory).GetParameterTolerance();
  // The null and empty tests must come before First. A corner without starting points skips the
  // comparison and takes the ending point as it is.
  if (_StartingPoints && !_StartingPoints->IsEmpty() && AreSameSurParams(ending, _StartingPoints->First(), tolerance))
    return;
  ioConnect.SetEndingPoint(ending);
}

/// The guide as the connect runs it, and whether its parallel can reach the section's face.
struct ZIMParallelNuplet::GuideRun {
  // Curve, orientation and limits belong together: limits are parameters on this very curve, so
  // whoever changes the curve must change them too, as SelectOffsetCurve does.
  ZIMCurve* curve = nullptr;
  short orientation = 1;
  ZIMCrvLimits limits;
  // True once at least one end has a gap above the resolution. It decides whether a change of
  // curve carries the present limits over or takes the selection's own.
  bool isExtended = false;
  bool isNear = false;
};

/// The face under the curve that is really offset, and the sense in which the selection reads it.
struct ZIMParallelNuplet::OffsetSupport {
  // Null until the selection gives one; PrepareLaw refuses null for the distance tools that need a
  // face under the curve.
  ZIMFace* face = nullptr;
  // PrepareLaw reads just the sign of its product with the orientation. The initial 2 is positive,
  // so if the selection leaves it, the orientation alone decides the side.
  short mode = 2;
};

namespace {

/// The largest distance of the parallel's law; without a law the box test lets everything through.
double ParallelReach(ZIMParallelTool& iTool) {
  double reach = ZIMMathInfinite;
  if (auto* first = dynamic_cast<ZIMParallelConnectTool*>(iTool.GetConnectTool(0)); first && first->GetRadius()) {
    double low = 0, high = 0;
    first->GetRadius()->GetValueRange(low, high);
    // A law may go negative, so the lower bound counts by its size: a range from -5 to 3 reaches
    // 5, one from 2 to 7 reaches 7.
    reach = std::max(std::abs(low), high);
  }
  return reach;
}

/// A face whose border has a gapped edge is extended, so that the parallel does not stop short in the gap.
std::optional<double> GappedFaceExtension(ZIMFace* iFace, double iResolution) {
  ZIMListPtrZIMEdge borders;
  ZIMTopTools::GetAllEdges(iFace, borders);
  for (ZIMEdge* border : borders)
    if (border && border->GetTolerance() > iResolution) return kGappedFaceExtension;
  // Nothing rather than 0, because the caller also uses the presence of a value as the flag that
  // asks for an extended face.
  return std::nullopt;
}

/// A piece of a connect's solution, and whether it is twisted; no piece for a section of imposed geometry.
struct ConnectSolution {
  ZIMConnectPiece* piece = nullptr;
  bool isTwisted = false;
};

/// Runs the connect, and answers its pieces in their order.
std::vector<ConnectSolution> RunForSolutions(ZIMConnect& ioConnect) {
  std::vector<ConnectSolution> solutions;
  ioConnect.Run();
  ioConnect.BeginningPiece();
  while (ioConnect.NextPiece()) solutions.push_back({ioConnect.GetPiece(), ioConnect.IsTwisted()});
  return solutions;
}

/// The number of solutions whose piece holds more than one point.
int CountLongSolutions(const std::vector<ConnectSolution>& iSolutions) {
  // A null piece is not counted. An imposed section therefore counts 0, which keeps
  // ComputeSolOnNuplet from selecting by length and reading points from a null piece.
  int nbLong = 0;
  for (const ConnectSolution& solution : iSolutions)
    if (solution.piece && solution.piece->GetNumberOfPoints() > 1) ++nbLong;
  return nbLong;
}

}  // namespace

std::unique_ptr<ZIMConnect> ZIMParallelNuplet::BuildGuideConnect(ConnectBuild& ioBuild, ZIMEdge* iGuide) {
  ZIMSoftwareConfiguration* config = ioBuild.config;
  ZIMDomain* wire = GetSupportDomain(kGuide);
  const double reach = ParallelReach(*ioBuild.tool);
  // A law of another type gives null here, which PrepareLaw reports and refuses.
  auto* law = dynamic_cast<ZIMParallelConnectTool*>(ioBuild.tool->GetConnectTool(wire->GetCellIndex(iGuide)));
  const short inWire = wire->GetCellOrientation(iGuide);

  GuideRun run;
  const bool readsExtended = IsOddDistanceTool() && HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config,
                                                             "ZIMParallelNuplet::CreateOpConnect");
  if (!(readsExtended ? ReadExtendedGuide(ioBuild, iGuide, run) : ReadGuide(iGuide, inWire, run))) return nullptr;
  // Tested on the guide as it was read, before SelectOffsetCurve may put another curve in the run.
  // The answer is used further down, once the side and orientation are set, so a section out of
  // reach of its face has both although it gets no connect.
  run.isNear = ZIMIsBoxIntersecting(run.curve, run.limits, ioBuild.faceBox, reach);

  const OffsetSupport support = SelectOffsetCurve(ioBuild, iGuide, run);
  if (!PrepareLaw(ioBuild, law, run.orientation, support)) return nullptr;

  if (HasLevel(ZIMQRXVersionLevel_Parallel_Of_PCurve, config, "ZIMParallelNuplet::CreateOpConnect")) {
    short onEdge = 1;
    iGuide->GetCurve(&onEdge);
    // Goes back to the edge's sense in the wire, whatever sense the selection gave. This must
    // follow PrepareLaw, which derives the side from the selection's sense.
    run.orientation = static_cast<short>(inWire * onEdge);
  }
  SetOrientation(run.orientation);

  if (!run.isNear) return nullptr;
  std::unique_ptr<ZIMConnect> connect =
      CreateConnect(ioBuild.factory, config, run.curve, 1, ioBuild.surface, 1, law, ZIMSkillValue::kRunOnRequest);
  if (connect) connect->SetLimits(kGuideInput, run.limits);
  return connect;
}

bool ZIMParallelNuplet::ReadGuide(ZIMEdge* iGuide, short iInWire, GuideRun& oRun) {
  short onEdge = 1;
  oRun.curve = iGuide->GetCurve(&onEdge);
  ZIM_RETURN_IF_NULL(oRun.curve, false);
  oRun.orientation = static_cast<short>(iInWire * onEdge);
  // The edge's limits, since its curve may run beyond the edge.
  oRun.limits = iGuide->GetLimits();
  return true;
}

bool ZIMParallelNuplet::ReadExtendedGuide(ConnectBuild& ioBuild, ZIMEdge* iGuide, GuideRun& oRun) {
  ZIMSoftwareConfiguration* config = ioBuild.config;
  // The guide is extended beyond an end where the next wire edge's parallel leaves a gap.
  std::array<double, 2> ratios{0, 0};
  const double length = iGuide->GetLength();
  // Keeps a guide shorter than the resolution out of the division below.
  if (length >= ioBuild.resolution) {
    for (const int side : {kAtEnd, kAtStart}) {
      // Must start at 0: ComputeEndGap writes it only for a gap above the resolution, and an end
      // without one has to fail the test below.
      double gap = 0;
      ComputeEndGap(side, &gap);
      if (gap <= ioBuild.resolution) continue;
      // Twice the gap, as a share of the guide's length: a gap of 0.5 on a length of 100 gives
      // 0.01. Slot 0 is the start and slot 1 the end, whichever side is measured first.
      ratios[side == kAtStart ? 0 : 1] = gap * 2 / length;
      oRun.isExtended = true;
    }
  }
  ZIMEdge* edge = nullptr;
  ZIMEdgeCurve* edgeCurve = nullptr;
  GetSupp(kGuide)->GetGeometry(config, edge, edgeCurve, oRun.orientation, 0, oRun.limits, oRun.isExtended, &ratios[0],
                               &ratios[1]);
  ZIM_RETURN_IF_NULL(edge && edgeCurve, false);
  oRun.curve = edgeCurve;
  // Not tested for null: BuildGuideConnect comes here only when IsOddDistanceTool is true, which
  // requires a distance tool.
  ZIMDistanceTool* distanceTool = ioBuild.macroTool->GetDistanceTool();
  if (oRun.isExtended && distanceTool->GetType() > ZIMDistanceTool::kGeodesic)
    if (auto* topTool = dynamic_cast<ZIMTopDistanceTool*>(distanceTool)) topTool->ExpandMaps(edge, oRun.limits);

  std::optional<double> faceExtension;
  if (!HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "ZIMParallelNuplet::CreateOpConnect"))
    faceExtension = GappedFaceExtension(ioBuild.face, ioBuild.resolution);
  ZIMFace* face = nullptr;
  ZIMSurface* surface = nullptr;
  short surfaceOrientation = 1;
  // What is kept of this call is the limits, written into the build. The face, surface and
  // orientation are local, and the connect still runs on the surface read by BuildConnect.
  GetSupp(kRolling)->GetGeometry(faceExtension.value_or(0), config, face, surface, surfaceOrientation,
                                 ioBuild.surfaceLimits, faceExtension.has_value());
  ZIM_RETURN_IF_NULL(surface, false);
  return true;
}

ZIMParallelNuplet::OffsetSupport ZIMParallelNuplet::SelectOffsetCurve(const ConnectBuild& iBuild, ZIMEdge* iGuide,
                                                                      GuideRun& ioRun) const {
  OffsetSupport support;
  ZIMCurve* selected = nullptr;
  short selectedSense = 1;
  ZIMCrvLimits selectedLimits;
  const ZIMSelectCurveParallelTool selection(iBuild.factory, ZIMTopData(iBuild.config), GetSupportBody(kGuide),
                                             GetSupportBody(kRolling), iBuild.macroTool->GetDistanceTool());
  // When the selection answers the curve already in the run, the run stays as it is, but the face
  // and mode it gave still go back to PrepareLaw.
  if (selection.GetSupports(iGuide, selected, selectedSense, selectedLimits, support.face, support.mode) && selected &&
      selected != ioRun.curve) {
    // An extended run carries its two ends over to the new curve, as the selection's own limits
    // would lose the extension. This must come before the curve is replaced, because the
    // parameters are carried from the old one.
    ioRun.limits = ioRun.isExtended ? ZIMCrvLimits(CarryTrackParam(ioRun.limits.GetLow(), ioRun.curve, selected),
                                                   CarryTrackParam(ioRun.limits.GetHigh(), ioRun.curve, selected))
                                    : selectedLimits;
    ioRun.curve = selected;
    ioRun.orientation = selectedSense;
  }
  return support;
}

bool ZIMParallelNuplet::PrepareLaw(const ConnectBuild& iBuild, ZIMParallelConnectTool* ioLaw, short iOrientation,
                                   const OffsetSupport& iSupport) {
  ZIMSoftwareConfiguration* config = iBuild.config;
  int side = iBuild.tool->GetSide();
  // The two rules can differ. With orientation -1 on a surface of orientation -1, the older
  // product is 1 and the side stays; with mode 2 the newer one is -2 and a side of 1 becomes -1.
  const bool flips = HasLevel(ZIMQRXVersionLevel_Parallel_SurfaceToCurve, config, "Parallel_SurfaceToCurve")
                         ? iSupport.mode * iOrientation < 0
                         : iOrientation * iBuild.surfaceOrientation < 0;
  if (flips) side = -side;
  // Stored before the checks that can fail, so GetSide answers the computed side even when no
  // connect results.
  _Side = side;
  ZIM_RETURN_IF_NULL(ioLaw, false);
  ioLaw->SetSide(static_cast<short>(side));
  ioLaw->SetVariableAttribute(iBuild.face);
  const ZIMDistanceTool* distanceTool = iBuild.macroTool->GetDistanceTool();
  // A missing distance tool is treated like the types below the bound: the offset curve must then
  // have a face under it.
  if (!distanceTool || distanceTool->GetType() < kFirstSelfSupportingType) {
    ZIM_RETURN_IF_NULL(iSupport.face, false);
    if (HasLevel(ZIMQRXVersionLevel_Parallel_SurfaceToCurve, config, "Parallel_SurfaceToCurve"))
      ioLaw->SetOriginCurveSupport(iSupport.face->GetSurface(), 1);
  }
  return true;
}

void ZIMParallelNuplet::ComputeSolOnNuplet(int /*iDirection*/, ZIMListPtrZIMTopRibNuplet& oSolutions, int& ioUsedInit,
                                           int& ioUsedExit) {
  ioUsedInit = ioUsedExit = kNoContact;
  Required(GetParallelTool());
  // Called even when a geometric section is imposed: building the connect also sets the side and
  // the orientation of this section. A null answer is not an error here; without an imposed
  // section it just leaves no solutions.
  ZIMConnect* connect = CreateOpConnect();

  std::vector<ConnectSolution> solutions;
  if (_ImposedGeoNuplet) {
    // One solution without a piece stands for the imposed section, so the loop below handles it
    // like the others.
    solutions.push_back({});
    ioUsedInit = kInitContact;
  } else if (connect) {
    solutions = RunForSolutions(*connect);
  }

  // A solution of a single point says nothing where others run: those make the sections.
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool keepsLongOnes = !ZIMCheckEnvOrVersion("TarvelGI01", config);
  const int nbLong = CountLongSolutions(solutions);
  // Short solutions are dropped only if a long one exists. Pieces of 4 and 1 points keep the
  // first; pieces of 1 and 1 points are both kept.
  const bool selects = keepsLongOnes && nbLong > 0;

  ZIMListPtrZIMTopRibNuplet made;
  ZIMRawCollZIMLONG32 startCuts;
  ZIMRawCollZIMLONG32 endCuts;
  for (const ConnectSolution& solution : solutions) {
    if (selects && solution.piece->GetNumberOfPoints() <= 1) continue;
    ZIMTopRibGeoNuplet* geometry = solution.piece ? CreateGeoNuplet(solution.piece) : _ImposedGeoNuplet;
    // A solution whose geometry cannot be made is passed over, so there may be fewer sections than
    // solutions.
    if (!geometry) continue;
    // The first section made is this one; each later one is a new section that starts as a copy of
    // it.
    ZIMParallelNuplet* target = this;
    if (!made.IsEmpty()) {
      target = new ZIMParallelNuplet();
      target->DuplicateContents(this);
    }
    // Must follow DuplicateContents, which copies the twist of this section over the target's.
    target->_Twisted = solution.isTwisted;
    target->SetGeoNuplet(geometry);
    made.Append(target);
    if (solution.piece) {
      // Both cuts are appended in the same pass as the section, so entry i of each list belongs to
      // section i of those made.
      const std::array<int, 2> cuts = solution.piece->GetCutIdentifiers();
      startCuts.Append(cuts[0]);
      endCuts.Append(cuts[1]);
    }
  }
  // With a single solution the caller's list is left untouched; the result is then this section
  // itself.
  if (made.Size() > 1) oSolutions = made;

  const int count = selects ? nbLong : static_cast<int>(solutions.size());
  // Two sections or more also passed the test above, so the list handed over is filled, in the
  // same order as the cuts.
  if (made.Size() >= 2 && count >= 2 &&
      HasLevel(ZIMQRXVersionLevel_Parallel_LogicForSmallEdge, config, "Parallel_SurfaceToCurve"))
    ManageConnexity(startCuts, endCuts, &oSolutions);
}

void ZIMParallelNuplet::ComputeTransitionNuplet(int iDirection, ZIMCurve* iCurve, ZIMArrayOfNupletsLists& ioLists) {
  // The answer is not read: a guide whose parallel cannot reach the face still gets its
  // transition, built below without a piece.
  CreateOpConnect();
  ZIMParallelGeoNuplet* geometry = CreateGeoNuplet(nullptr);
  ZIM_RETURN_IF_NULL(geometry);
  // Has to be in place before ComputeNuplets: ComputeSolOnNuplet then answers this geometry
  // instead of running the connect.
  SetImposedGeoNuplet(geometry);
  if (iCurve) {
    // Tracks are counted from 0 here: 0 is the guide and 1 the parallel. Without a curve the
    // parallel track and its ends are not set.
    geometry->SetTrack(1, iCurve);
    geometry->SetEndParam(ZIMParallelGeoNuplet::kParallelTrack, kAtStart, iCurve->GetStartLimit());
    geometry->SetEndParam(ZIMParallelGeoNuplet::kParallelTrack, kAtEnd, iCurve->GetEndLimit());
  }
  // A guide track that is not a curve, such as a corner's vertex, has no limits to give, and its
  // end parameters are left alone.
  if (const auto* guide = ZIMCast<ZIMCurve>(geometry->GetTrack(0))) {
    geometry->SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtStart, guide->GetStartLimit());
    geometry->SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtEnd, guide->GetEndLimit());
  }
  ComputeNuplets(iDirection, ioLists, nullptr);
  SetTransition(true);
}
