/*
 * Finds where a parallel of a wire can start on its support, and tells whether start solutions are
 * already held by a ribbon. Init takes the first cell of the wire, collects the faces that can
 * support it, builds the macro tool and one ribbon, and then tries the faces in turn before wider
 * searches. The current cell, the current face, the macro tool and the ribbon list are members
 * that pass state between these steps, so their order matters. CheckBodies is a separate test that
 * throws when the wire is not tangent continuous enough for the distance in use. BelongToARib
 * compares the sections of one list of start solutions with the ribbons built so far.
 */
#include "parallel/ribbon/ZIMParallelInit.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLawUtilities.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMScopedGeometry.h"
#include "math/constants.h"
#include "parallel/corner/corner_errors.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelRib.h"
#include "parallel/ribbon/distance_tool_types.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMWire.h"
#include "topops/parallel/ZIMSelectCurveParallelTool.h"
#include "topops/parallel/ZIMTopDistanceTool.h"
#include "topops/parallel/ZIMWireAnalysis.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

/// The smallest angle under which two edges of a wire to offset are taken as tangent: half a degree.
constexpr double kMinAngleTolerance = ZIMHalfDegree;

/// The distance tool as one that knows the support, or null.
ZIMTopDistanceTool* AsTopDistanceTool(ZIMDistanceTool* iTool) { return dynamic_cast<ZIMTopDistanceTool*>(iTool); }

/// The orientations of the supports under the first candidate face, before the hermetisation: the wire's against the
/// face (none for a self-supporting distance), and the face's.
ZIMRawCollint FirstFaceOrientations(const ZIMRawCollint& iFirst, const ZIMRawCollint& iSecond, short iWireOrientation,
                                    bool iSelfSupporting) {
  // The lists are indexed from 1, and an empty one counts as orientation 1. With a first
  // orientation of -1, a wire orientation of -1 and an empty second list, the result is {1, 1}; a
  // self-supporting distance gives {0, 1}.
  const int second = iSecond.Size() >= 1 ? iSecond[1] : 1;
  const int first = iFirst.Size() >= 1 ? iFirst[1] : 1;
  return {iSelfSupporting ? 0 : first * iWireOrientation, second};
}

/// Whether one of the ribbons holds the section; none, reported, at a null ribbon.
std::optional<bool> IsInARibbon(const ZIMList<std::unique_ptr<ZIMTopRib>>& iRibs, ZIMTopRibNuplet* iSection) {
  for (const std::unique_ptr<ZIMTopRib>& rib : iRibs) {
    // A null ribbon gives no answer rather than false, so that the caller can tell a broken list
    // from a section that is not held.
    ZIM_RETURN_IF_NULL(rib, std::nullopt);
    if (rib->Contains(iSection, nullptr, ZIMTopRib::kIgnoreConfusion, 0, 0, nullptr, false)) return true;
  }
  return false;
}

}  // namespace

ZIMParallelInit::ZIMParallelInit(ZIMQRXJournalList* iJournal, ZIMBody* iInputBody, ZIMBody* iWireBody, ZIMWire* iWire,
                                 ZIMBody* iSupportBody, ZIMShell* iSupportShell, ZIMDistanceTool* iDistanceTool,
                                 std::span<ZIMLaw* const> iLaws)
    : ZIMWireInit(iJournal, iInputBody, iWireBody, iWire, iSupportBody, iSupportShell),
      _InputWire(iWire),
      _Laws(iLaws),
      _DistanceTool(iDistanceTool),
      _Law(iDistanceTool ? iDistanceTool->GetLaw() : nullptr) {}

ZIMParallelInit::~ZIMParallelInit() = default;

// ---- Tangent continuity ------------------------------------------------------------------------------------------

void ZIMParallelInit::CheckBodies() {
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(_WireBody && _DistanceTool && factory);
  try {
    ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
    const bool hermetisation =
        HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, "ZIMParallelInit::CheckBodies");
    std::optional<double> angle;
    // The angle stays empty for types up to geodesic and for tools that do not know the support;
    // the check then runs without a law, at the half-degree tolerance.
    if (_DistanceTool->GetType() > ZIMDistanceTool::kGeodesic) {
      if (const ZIMTopDistanceTool* tool = AsTopDistanceTool(_DistanceTool)) angle = tool->GetAngleTolerance();
    }

    // With a tolerance, a vertex is a corner also where the angle, seen from the parallel, opens a gap.
    ZIMScopedGeometry<ZIMCompositeLaw> law;
    // Declared after the law, whose raw pointer it is given, so that it is destroyed before the
    // law.
    std::optional<ZIMWireAnalysis> analysis;
    const bool withLaw = angle && hermetisation;
    if (!withLaw) {
      analysis.emplace(_InputWire, nullptr);
    } else {
      // Raising the angle to half a degree first also keeps the division below away from zero.
      angle = std::max(*angle, kMinAngleTolerance);
      // At distance d, a small turn of angle a separates the offset ends by about d * a. The
      // distance chosen makes that gap equal to the resolution at the tolerance angle: a
      // resolution of 0.001 and an angle of 0.01 give 0.1.
      const double distance = factory->GetResolution() / *angle;
      law = ZIMScopedGeometry<ZIMCompositeLaw>(
          ZIMLawUtilities(factory, config)
              .CreatePiecewiseConstantLaw({-ZIMMathInfinite, ZIMMathInfinite}, {distance, distance}));
      analysis.emplace(_InputWire, law.Get());
      analysis->AcceptSmoothVertices(true);
    }
    // Lives outside the block that fills it, because the analysis is handed its address and IsG1
    // runs after that block.
    std::optional<ZIMSelectCurveParallelTool> selectTool;
    if (HasLevel(ZIMQRXVersionLevel_Parallel_CurveConsistency, config, "ZIMParallelInit::CheckBodies")) {
      selectTool.emplace(_WireBody->GetFactory(), ZIMTopData(config), _WireBody, _SearchBody, _DistanceTool);
      analysis->SetSelectTool(&*selectTool);
    }
    // The tool's angle serves only together with the law. If the hermetisation level is off, the
    // half-degree tolerance applies even when the tool has supplied an angle.
    if (!analysis->IsG1(withLaw ? *angle : kMinAngleTolerance)) {
      const ZIMTopOpInError error(100, "TopOpInDiscontinuousGeometry");
      error.SetParameters({"ZIMWire", "0", "ZIMParallel", "1"});
      throw error;
    }
  } catch (const ZIMError& error) {
    error.Raise();
  }
}

// ---- Initialisation ----------------------------------------------------------------------------------------------

void ZIMParallelInit::FindCandidateFaces(const ZIMSelectCurveParallelTool& iSelectTool, ZIMListPtrZIMFace& oFaces,
                                         ZIMRawCollint& oFirstOrientations, ZIMRawCollint& oSecondOrientations) {
  const short type = _DistanceTool->GetType();
  if (type >= kFirstSelfSupportingType) {
    if (const ZIMTopDistanceTool* tool = AsTopDistanceTool(_DistanceTool)) {
      tool->FindSupportFaces(_CurrentCell, oFaces, oSecondOrientations);
      // A self-supporting distance has no wire orientation against the face; zeros keep this list
      // as long as the list of faces.
      oFirstOrientations.Resize(oFaces.Size(), 0);
    }
    return;
  }
  if (!HasLevel(ZIMQRXVersionLevel_Parallel_ComputeInitFace, GetSoftwareConfiguration(), "ZIMParallelInit::Init")) {
    ZIMListPtrZIMCell cells;
    ZIMListPtrZIMGeometry geometries;
    FindFacesSupport(_CurrentCell, _SearchBody, _SearchShell, cells, geometries, oFirstOrientations,
                     oSecondOrientations);
    for (ZIMCell* cell : cells) oFaces.Append(ZIMCast<ZIMFace>(cell));
    return;
  }
  ZIMCurve* curve = nullptr;
  short sense = kNoOrientation;
  short side = kNoOrientation;
  ZIMCrvLimits limits;
  ZIMFace* face = nullptr;
  iSelectTool.GetSupports(ZIMCast<ZIMEdge>(_CurrentCell), curve, sense, limits, face, side);
  // At most one face comes from this path. Without one the three lists stay as they were, and Init
  // reports an empty face list as a wire not lying on the support.
  if (!face) return;
  oFaces.Append(face);
  oFirstOrientations.Append(sense);
  oSecondOrientations.Append(side);
}

void ZIMParallelInit::CreateMacroToolAndRibbon(const ZIMRawCollint& iOrientations) {
  ZIMBody* workingBody = GetWorkingBody();
  // Bodies and domains go in the same order: the wire's body with the wire, then the support's
  // body with the shell.
  const ZIMListPtrZIMBody bodies = {_WireBody, _SearchBody};
  const ZIMListPtrZIMDomain domains = {_Wire, _SearchShell};
  auto macroTool = std::make_unique<ZIMParallelMacroTool>(
      GetSoftwareConfiguration(), workingBody ? workingBody->GetFactory() : nullptr, _DistanceTool, _Laws, workingBody,
      bodies, domains, iOrientations, nullptr);
  if (_CheckCurvature != ZIMParallelTwistCheck::kThrow) macroTool->SetCheckCurvature(_CheckCurvature);
  macroTool->SetRibInit(this);
  macroTool->SetRibTopOp(GetRibTopOp());
  // The ribbon gets a raw pointer to the macro tool, so the member must own the tool before the
  // ribbon is made, and must keep it while the ribbon uses it.
  _MacroTool = std::move(macroTool);
  _Ribs.Append(std::make_unique<ZIMParallelRib>(_MacroTool.get()));
}

bool ZIMParallelInit::Init() {
  ZIM_RETURN_IF_NULL(_DistanceTool && _WireBody && _Wire, false);
  short wireOrientation = 1;
  _CurrentCell = _Wire->GetCell(1, &wireOrientation);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  bool found = false;
  try {
    const ZIMSelectCurveParallelTool selectTool(_WireBody->GetFactory(), ZIMTopData(config), _WireBody, _SearchBody,
                                                _DistanceTool);
    ZIMListPtrZIMFace faces;
    ZIMRawCollint firstOrientations;
    ZIMRawCollint secondOrientations;
    FindCandidateFaces(selectTool, faces, firstOrientations, secondOrientations);
    faces.RemoveNulls();
    // The code below reads faces[1], so it needs at least one face left once the nulls are gone.
    if (faces.IsEmpty()) ThrowNotLyingOn();

    // The macro tool keeps the orientations found under the first face; later faces use them too.
    const bool hermetisation = HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, "ZIMParallelInit::Init");
    const bool selfSupporting = _DistanceTool->GetType() >= kFirstSelfSupportingType;
    _CurrentFace = faces[1];
    CreateMacroToolAndRibbon(
        hermetisation ? ZIMRawCollint{1, 1}
                      : FirstFaceOrientations(firstOrientations, secondOrientations, wireOrientation, selfSupporting));
    // Stops at the first face that gives a start, leaving that face as the current one. The macro
    // tool and the ribbon are not rebuilt between candidates.
    for (int candidate = 1; candidate <= faces.Size() && !found; ++candidate) {
      _CurrentFace = faces[candidate];
      found = FirstFaceInit();
    }
    if (!found) found = OtherFacesInit();

    // A parallel that runs exactly along an edge of the shell with a gap starts on that edge.
    auto* macroTool = static_cast<ZIMParallelMacroTool*>(_MacroTool.get());
    if (!found && macroTool && ZIMCast<ZIMEdge>(_CurrentCell) &&
        HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "ZIMParallelInit::Init")) {
      // The mode is on only for this last search, which is reached when neither the candidate
      // faces nor the other faces gave a start.
      macroTool->SetEdgeInitMode(true);
      found = OtherEdgesInit();
      macroTool->SetEdgeInitMode(false);
    }
  } catch (const ZIMError& error) {
    error.Raise();
  }
  return found;
}

// ---- Repeated solutions ------------------------------------------------------------------------------------------

bool ZIMParallelInit::IsCoveredOnGuide(ZIMTopRibNuplet* iSection, double iTolerance, bool& oHasNull) {
  // Compares parameter intervals on the guide's edge curve. A missing end or a null ribbon sets
  // oHasNull, and the false returned with it is then no verdict; the caller must read the flag
  // first.
  ZIMPointOnEdgeCurve* start = iSection->GetEndPointOnEdgeCurve(kAtStart, 1);
  ZIMPointOnEdgeCurve* end = iSection->GetEndPointOnEdgeCurve(kAtEnd, 1);
  if (!start || !end) {
    oHasNull = true;
    return false;
  }
  ZIMEdgeCurve* curve = start->GetEdgeCurve();
  const double first = start->GetParam(curve).GetValue();
  const double last = end->GetParam(curve).GetValue();
  // A section may run against its curve, so its ends are sorted before intervals are compared.
  const double low = std::min(first, last);
  const double high = std::max(first, last);
  for (const std::unique_ptr<ZIMTopRib>& rib : _Ribs) {
    if (!rib) {
      oHasNull = true;
      return false;
    }
    for (int index = 1; index <= rib->GetSize(); ++index) {
      ZIMTopRibNuplet* other = rib->GetNuplet(index);
      ZIMPointOnEdgeCurve* otherStart = other->GetEndPointOnEdgeCurve(kAtStart, 1);
      ZIMPointOnEdgeCurve* otherEnd = other->GetEndPointOnEdgeCurve(kAtEnd, 1);
      // Parameters compare only on one and the same edge curve; sections on another curve, or
      // lacking an end, cannot cover this one.
      if (!otherStart || !otherEnd || otherStart->GetEdgeCurve() != curve) continue;
      const double otherFirst = otherStart->GetParam(curve).GetValue();
      const double otherLast = otherEnd->GetParam(curve).GetValue();
      // The length common to both intervals, negative when they are apart. For a section from 2 to
      // 5 and another running from 7 to 4, it is min(5, 7) - max(2, 4) = 1. Sections that merely
      // touch give 0 and do not count as covered.
      const double overlap =
          std::min(high, std::max(otherFirst, otherLast)) - std::max(low, std::min(otherFirst, otherLast));
      if (overlap > iTolerance) return true;
    }
  }
  return false;
}

// Returns 0 as soon as one section of the list is a new start, and 1 when none is. An empty list,
// a null factory, a null section or a null ribbon also gives 1, so nothing is started from them.
int ZIMParallelInit::BelongToARib(int iListIndex) {
  const short type = _DistanceTool ? _DistanceTool->GetType() : 0;
  const bool parameterMode = type == ZIMDistanceTool::kGeodesic;
  const bool skipsOut =
      ZIMDistanceTool::IsEuclidianKind(type) &&
      HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, GetSoftwareConfiguration(), "ZIMParallelInit::BelongToARib");
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory, 1);

  // The index received counts from 0, while the lists count from 1.
  for (ZIMTopRibNuplet* section : _InitLists.GetList(iListIndex + 1)) {
    ZIM_RETURN_IF_NULL(section, 1);
    if (skipsOut && (section->GetSolType(1) & kSolOut) != 0) continue;
    bool covered = false;
    if (parameterMode) {
      double tolerance = factory->GetResolution();
      // The working body's resolution takes precedence over that of the general factory as the
      // overlap tolerance.
      if (ZIMBody* workingBody = GetWorkingBody(); workingBody && workingBody->GetFactory())
        tolerance = workingBody->GetFactory()->GetResolution();
      bool hasNull = false;
      covered = IsCoveredOnGuide(section, tolerance, hasNull);
      if (hasNull) {
        ZIMQRXnull();
        return 1;
      }
    } else {
      const std::optional<bool> isInRibbon = IsInARibbon(_Ribs, section);
      if (!isInRibbon) return 1;
      covered = *isInRibbon;
    }
    // An uncovered section still does not count as new when its solution on the rolling support is
    // marked out; the search goes on to the next one.
    if (!covered && (section->GetSolTypeOnSupport(ZIMParallelNuplet::kRolling) & kSolOut) == 0) return 0;
  }
  return 1;
}
