// The point common to three surfaces near a vertex, and the limits on how far a vertex may move.

#include <algorithm>
#include <array>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMSurface.h"
#include "geoops/intersection/ZIMHomotopy3Sur.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/vertex_guide_tools.h"
#include "healing/model/ZIMTopHealContext.h"
#include "topology/bad_topology.h"

namespace {

/// How far beyond its gap a vertex may move, in resolutions.
constexpr double kLargestExtraMove = 50;

using Surfaces = std::array<const ZIMSurface*, 3>;
using Params = std::array<ZIMSurParam, 3>;
using Points = std::array<ZIMMathPoint, 3>;

Points Evaluate(const Surfaces& iSurfaces, const Params& iParams) {
  return {iSurfaces[0]->EvalPoint(iParams[0]), iSurfaces[1]->EvalPoint(iParams[1]),
          iSurfaces[2]->EvalPoint(iParams[2])};
}

double Spread(const Points& iPoints) {
  return std::max(
      {iPoints[0].DistanceTo(iPoints[1]), iPoints[1].DistanceTo(iPoints[2]), iPoints[2].DistanceTo(iPoints[0])});
}

void TraceAngles(int iTag, const Surfaces& iSurfaces, const Params& iParams) {
  std::array<ZIMMathDirection, 3> normals;
  for (int i = 0; i < 3; ++i) NormalOnSurface(iSurfaces[i], iParams[i], normals[i]);
  const auto angle = [&](int iA, int iB) { return TracedDegrees(normals[iA].GetAngleTo(normals[iB])); };
  Trace("\nHVtx::RunHomotopy - Vtx_", iTag, " Ag12 = ", angle(0, 1), " Ag23 = ", angle(1, 2), " Ag31 = ", angle(2, 0));
}

void TraceDistances(const char* iHeader, int iTag, const Points& iPoints) {
  Trace(iHeader, iTag, " d12 = ", iPoints[0].DistanceTo(iPoints[1]), " d23 = ", iPoints[1].DistanceTo(iPoints[2]),
        " d31 = ", iPoints[2].DistanceTo(iPoints[0]));
}

/// The longest of the three moves that exceed iFreeMove; -1 when none does.
double LongestMove(const Points& iBefore, const Points& iAfter, double iFreeMove, bool iTrace) {
  // The value -1 says that no move went beyond iFreeMove, and with a gap of zero or more it passes
  // both limits in IsMoveAcceptable.
  double longest = -1;
  for (int i = 0; i < 3; ++i) {
    const double move = iBefore[i].DistanceTo(iAfter[i]);
    if (move <= iFreeMove) continue;
    longest = std::max(longest, move);
    if (iTrace) Trace("\nZIMTopHealVertex::RunHomotopy zarbi : dist MPi", i + 1, "/MPo", i + 1, " = ", move);
  }
  return longest;
}

/// Whether the gap, which is known, and the edges of the vertex allow it to go from one set of points to the other.
bool IsMoveAcceptable(ZIMTopHealVertex& iVertex, const Points& iBefore, const Points& iAfter, bool iTrace) {
  // With a gap of 0.1 and a resolution of 0.001, moves up to 0.101 are free and moves above 0.15
  // are refused. In between, say at 0.12, each edge at the vertex must have a chord of at least
  // 0.12. The three end points must also lie within 0.101 of each other.
  const double gap = iVertex.GetGap(), resolution = iVertex.GetResolution();
  const double spread = Spread(iAfter);
  const bool isSpread = spread > gap + resolution;
  if (iTrace && isSpread) Trace("\nZIMTopHealVertex::RunHomotopy zarbi : maxd MPos = ", spread, " > _Gap = ", gap);

  const double move = LongestMove(iBefore, iAfter, gap + resolution, iTrace);
  if (move > gap + kLargestExtraMove * resolution) {
    if (iTrace) Trace("\nZIMTopHealVertex::RunHomotopy - invalidation car maxdist = ", move, " >> _Gap = ", gap, "\n");
    return false;
  }
  if (isSpread) {
    if (iTrace) Trace("\nZIMTopHealVertex::RunHomotopy - invalidation car maxd = ", " > _Gap = ", gap);
    return false;
  }
  // A move that LongestMove reports is already larger than the gap plus a resolution, so this exit
  // is taken by its -1 and spares the edge test.
  if (move <= gap) return true;
  for (ZIMTopHealEdge* edge : EdgesAround(iVertex)) {
    if (edge->GetChord() >= move) continue;
    Trace("\nZIMTopHealVertex::RunHomotopy - invalidation car length = ", edge->GetChord(), " < maxdist = ", move,
          " pour l'edge : ", edge->GetCellTag(), "\n");
    return false;
  }
  return true;
}

}  // namespace

// A search over three surfaces from three start parameters, followed by a test of the move. A
// false result covers a missing surface, a search that did not converge and a move too large for
// the vertex; the callers for mixed vertices answer it by freezing the vertex.
bool ZIMTopHealVertex::RunHomotopy(ZIMSurface* iSurface1, ZIMSurface* iSurface2, ZIMSurface* iSurface3,
                                   const ZIMSurParam& iStart1, const ZIMSurParam& iStart2, const ZIMSurParam& iStart3,
                                   ZIMSurParam& oParam1, ZIMSurParam& oParam2, ZIMSurParam& oParam3) {
  ZIM_RETURN_IF_NULL(iSurface1 && iSurface2 && iSurface3, false);
  const Surfaces surfaces{iSurface1, iSurface2, iSurface3};
  const ZIMInitialPoint3Sur start(iStart1, iStart2, iStart3);
  const Points before = Evaluate(surfaces, start.params);
  if (_DbgMode) {
    TraceAngles(GetCellTag(), surfaces, start.params);
    TraceDistances("\nHVtx::RunHomotopy en entree - Vtx_", GetCellTag(), before);
  }

  // A vertex with three edges, all sharp, may be solved only once, so finding an earlier _Homotopy
  // there is an error. Other vertices can run several times, and each run replaces _Homotopy.
  if (_Homotopy && GetNbEdges() == 3 && IsLocallyFullSharp()) ThrowBadTopology();
  _Homotopy = CreateHomotopy3Sur(GetFactory(), GetSoftwareConfiguration(), iSurface1, 0, 0, iSurface2, 0, 0, iSurface3,
                                 0, 0, start, ZIMSkillValue::kRunOnRequest);
  ZIM_RETURN_IF_NULL(_Homotopy, false);
  // kRunOnRequest leaves the search idle after creation, so it has to be started here before its
  // diagnostic is read.
  _Homotopy->Run();
  if (const ZIMHomotopyDiag diagnostic = _Homotopy->GetDiagnostic(); diagnostic != ZIMHomotopyDiag::kConverged) {
    if (_DbgMode) Trace("\nZIMHomotopyDiag = ", static_cast<int>(diagnostic), " pour HVtx = ", GetCellTag(), "\n");
    return false;
  }

  // The results are written before the move is judged, so the output parameters may have changed
  // even when the answer is false. Without convergence they are left as they were.
  oParam1 = _Homotopy->GetSurParam(1);
  oParam2 = _Homotopy->GetSurParam(2);
  oParam3 = _Homotopy->GetSurParam(3);
  const Points after = Evaluate(surfaces, {oParam1, oParam2, oParam3});
  if (_DbgMode) TraceDistances("\nHVtx::RunHomotopy en sortie - Vtx_", GetCellTag(), after);

  if (!_GapIsComputed) ComputeGap(true, false);
  // The limits are all measured against the gap, so without one the converged point is accepted as
  // it is.
  return !_GapIsComputed || IsMoveAcceptable(*this, before, after, _DbgMode);
}

// Only frozen edges count: with a _Gap of 0.3, a frozen edge with a chord of 0.2 freezes the
// vertex, while an edge of the same length that is not frozen does not. A chord equal to the gap
// is long enough.
bool ZIMTopHealVertex::FreezeForBigGapAndSmallEdge() {
  ZIM_RETURN_IF_NULL(_Context && _Context->GetLevel() != 0, false);
  // Below this level the rule is off, and the gap is not computed here.
  if (_Context->GetLevel() < ZIMQRXVersionLevel_TopHeal_R17SP3) return false;
  if (!IsScar()) ThrowBadTopology();

  ComputeGap(true, false);
  for (ZIMTopHealEdge* edge : EdgesAround(*this)) {
    if (!edge->IsFrozen() || edge->GetChord() >= _Gap) continue;
    Trace("\nZIMTopHealVertex::FreezeForBigGapAndSmallEdge - freeze car length = ", edge->GetChord(),
          " < _Gap = ", _Gap, " pour l'edge : ", edge->GetCellTag(), "\n");
    FreezeBecause("FreezeForBigGapAndSmallEdge");
    return true;
  }
  return false;
}
