/*
 * Averages the unit normals of a sector's faces into one normal, draws a line along it through the
 * vertex's target point, and moves each edge to guide onto that line in the surfaces of its faces.
 * `ComputeSmoothGuidePoints` drives this: it computes the normal first, since both per-edge
 * methods build their line from it, then walks the edges and picks the method for a free border or
 * for a smooth edge. Both methods go through `MoveOntoLine`, which may extend a surface on the
 * way. The walks share the two cursors of the object, which must be put back to 0 before each
 * walk.
 */
#include "healing/cells/ZIMTopHealSmoothSector.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMSurface.h"
#include "geoops/extrapolation/ZIMExtrapolAndReconvergeSharpCrvSur.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/cell_tools.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "healing/model/dump_output.h"
#include "math/ZIMMathLine.h"
#include "math/constants.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/bad_topology.h"

namespace {

// How far a surface may be extended: in resolutions for an interior edge, in tolerances for a free border.
constexpr double kLeastExtension = 50;
// The extension follows the distance to cover and is held between these two bounds: with a
// resolution of 0.001, between 0.05 and 0.5.
constexpr double kLargestExtension = 500;
constexpr double kBorderExtension = 0.05;

/// In tolerances.
constexpr double kShortestNormal = 1e-15;
constexpr double kLeastGrowth = 1e-10;

void TraceLimits(const char* iLabel, const ZIMSurface& iSurface) {
  const ZIMSurLimits limits = iSurface.GetLimits();
  Trace(iLabel, iSurface.GetTag(), "] ", "Umin = ", limits.GetLowU(), " Vmin = ", limits.GetLowV(),
        " Umax = ", limits.GetHighU(), " Vmax = ", limits.GetHighV());
}

// Checks the operator's own flag against the change in the limits, and traces a line when the two
// disagree. Nothing but the trace depends on it.
void TraceExtension(const ZIMSurface& iSurface, const ZIMSurLimits& iBefore, bool iIsExtended) {
  TraceLimits("\n ApresExtrap [", iSurface);
  Trace("\nSurfaceHasBeenExtrapolated =", TrueOrFalse(iIsExtended));
  const bool hasGrown = !iBefore.IsContaining(iSurface.GetLimits(), kLeastGrowth);
  if (hasGrown != iIsExtended) Trace("\n***** Pourtant IsExtrap = ", hasGrown ? 1 : 0, "\n");
}

/// The mean of the usable unit normals of a face at those places, turned to the matter; nothing when none is usable.
std::optional<ZIMMathVector> MatterNormal(const ZIMFace& iFace, const ZIMShell& iShell,
                                          std::initializer_list<ZIMSurParam> iParams, double iShortest) {
  // The side is known only through the shell that owns the face, so a face outside that shell
  // throws.
  short side = kSideUnknown;
  if (!iShell.Owns(&iFace, &side)) ThrowBadTopology();
  ZIMMathVector sum;
  int count = 0;
  for (const ZIMSurParam& param : iParams) {
    ZIMMathVector normal;
    if (!iFace.EvalNormal(param, normal)) ThrowBadTopology();
    // A normal this short has no usable direction. It is left out of the count too, so the mean is
    // taken over the usable ones alone.
    if (normal.Norm() <= iShortest) continue;
    sum += normal.Normalized();
    ++count;
  }
  if (count == 0) return std::nullopt;
  // The mean is not normalised again: two unit normals at a right angle give a length of about
  // 0.71.
  return (side == -1 ? -sum : sum) / count;
}

}  // namespace

ZIMTopHealSmoothSector::ZIMTopHealSmoothSector(ZIMTopHealContainer* iContainer, ZIMTopOpVertex* iVertex,
                                               const ZIMListPtrZIMTopOpEdge& iEdges,
                                               const ZIMListPtrZIMTopOpFace& iFaces)
    : ZIMTopOpSmoothSector(iContainer, iVertex, iEdges, iFaces),
      _VtxTag(iVertex ? iVertex->GetCellTag() : 0),
      _Tol(GetTolerance()) {
  // `Cast` tests this kind before its static cast.
  _Kind = ZIMTopOpKind::kHeal;
}

ZIMTopHealSmoothSector::~ZIMTopHealSmoothSector() = default;

ZIMTopHealSmoothSector* ZIMTopHealSmoothSector::Cast(ZIMTopOpObject* iObject) {
  ZIM_RETURN_IF_NULL(iObject && iObject->IsKind(ZIMTopOpKind::kHeal) && iObject->IsType(ZIMTopOpType::kSmoothSector),
                     nullptr);
  return static_cast<ZIMTopHealSmoothSector*>(iObject);
}

ZIMShell* ZIMTopHealSmoothSector::GetShell() const {
  const ZIMTopHealContainer* container = GetHealContainer();
  ZIM_RETURN_IF_NULL(container && container->HasShell(), nullptr);
  return container->GetShell();
}

ZIMMathVector ZIMTopHealSmoothSector::GetNormal() const {
  if (!_NormalIsComputed) ThrowBadTopology();
  return _Normal;
}

// The cursor is raised before it is read, so a walk starts from 0 and the first edge is at 1. A
// negative cursor throws. `_NbEdg` may be smaller than the list, in which case the entries past it
// are not visited.
ZIMTopOpEdge* ZIMTopHealSmoothSector::NextEdge() {
  if (++_EdgCursor < 1 || _NbEdg > _EdgList.Size()) ThrowBadTopology();
  return _EdgCursor > _NbEdg ? nullptr : _EdgList[_EdgCursor];
}

// Face k lies between edges k and k + 1, so the list of edges must hold one more entry than that
// of the faces: 3 faces need 4 entries. Past the last face, both edges come back null as well.
ZIMTopHealFace* ZIMTopHealSmoothSector::NextFace(ZIMTopHealEdge** oPrevious, ZIMTopHealEdge** oNext) {
  if (++_FacCursor < 1 || _EdgList.Size() != _FacList.Size() + 1) ThrowBadTopology();
  ZIMTopHealFace* face = _FacCursor > _FacList.Size() ? nullptr : ZIMTopHealFace::Cast(_FacList[_FacCursor]);
  if (oPrevious) *oPrevious = face ? ZIMTopHealEdge::Cast(_EdgList[_FacCursor]) : nullptr;
  if (oNext) *oNext = face ? ZIMTopHealEdge::Cast(_EdgList[_FacCursor + 1]) : nullptr;
  return face;
}

void ZIMTopHealSmoothSector::ComputeSmoothGuidePoints() {
  if (!_Vtx || _NbFac < 1 || _NbEdg < _NbFac || !_Vtx->IsComplete()) ThrowBadTopology();
  if (!_Vtx->IsLocallyFullSmooth() && !_Vtx->IsMixed()) ThrowBadTopology();
  // This throws on a second call, which makes the whole method a one-time step. When it returns
  // early for a null, the normal stays unknown and `GetNormal` throws at the first edge that needs
  // it.
  ComputeNormal();

  // A free border always counts as smooth, so a smooth vertex and a mixed one are served alike.
  _EdgCursor = 0;
  while (ZIMTopOpEdge* next = NextEdge()) {
    ZIMTopHealEdge* edge = ZIMTopHealEdge::Cast(next);
    // Frozen edges get no guide point here, and neither do sharp ones, which match no branch
    // below.
    if (!edge || edge->IsFrozen()) continue;
    if (edge->IsFreeBorder()) {
      if (edge->GetHealFreeBorders())
        ComputeSmoothGuidePointForBorder(edge, edge->GetHealFace(ZIMTopOpEdge::kFirstFace));
    } else if (edge->IsLocallySmooth(_Vtx)) {
      ZIMTopHealFace *face1 = nullptr, *face2 = nullptr;
      edge->GetHealFaces(face1, face2);
      ComputeSmoothGuidePointWithExtr1(edge, face1, face2);
    }
  }
}

void ZIMTopHealSmoothSector::ComputeNormal() {
  if (_NormalIsComputed) ThrowBadTopology();
  ZIMTopHealVertex* vertex = ZIMTopHealVertex::Cast(_Vtx);
  const ZIMShell* shell = GetShell();
  ZIM_RETURN_IF_NULL(vertex && shell);
  if (!vertex->HasTargetPoint()) ThrowBadTopology();

  ZIMMathVector sum;
  int count = 0;
  ZIMTopHealEdge *previous = nullptr, *next = nullptr;
  _FacCursor = 0;
  while (ZIMTopHealFace* face = NextFace(&previous, &next)) {
    ZIM_RETURN_IF_NULL(previous && next);
    // The vertex is looked up on both edges that bound the face there, as the two places may
    // differ when the edges do not quite meet.
    const std::optional<ZIMSurParam> first = FindInputParam(*vertex, *previous, *face);
    const std::optional<ZIMSurParam> second = FindInputParam(*vertex, *next, *face);
    ZIM_RETURN_IF_NULL(first && second);
    std::optional<ZIMMathVector> normal =
        MatterNormal(*face->GetCell(), *shell, {*first, *second}, kShortestNormal * _Tol);
    if (!normal) continue;
    // Two faces folded onto each other would cancel out.
    if (++count == 2 && _NbFac == 2 && std::abs(ZIMPI - sum.GetAngleTo(*normal)) < 2 * GetAngularTolerance()) {
      // The sum holds only the first normal at this point, so the angle is between the two faces.
      // Normals (0, 0, 1) and (0, 0, -1) would add up to nothing; with the second one turned,
      // their mean is (0, 0, 1).
      normal = -*normal;
      Trace("\n\nZIMTopHealSmoothSector : Inversion du second vecteur pour vtx ", _VtxTag, "\n");
    }
    sum += *normal;
  }
  if (count == 0) ThrowBadTopology();
  // Each face with a usable normal weighs the same, whatever its size. The more the faces differ,
  // the shorter the result.
  _Normal = sum / count;
  _NormalIsComputed = true;
}

bool ZIMTopHealSmoothSector::IsVerbose() const {
  const ZIMTopHealContext* context = ContextOf(*this);
  return context && context->GetDbgMode() && _DumpLevel > 1;
}

ZIMSurParam ZIMTopHealSmoothSector::MoveOntoLine(ZIMTopHealEdge& iEdge, ZIMTopHealFace& iFace, const ZIMMathLine& iLine,
                                                 double iExtension) {
  // The operator gets the surface itself, not a copy, so an extension stays for whatever uses that
  // surface next. The limits are therefore kept beforehand for the trace to compare.
  ZIMSurface& surface = *iFace.GetCell()->GetSurface();
  const ZIMSurLimits limitsBefore = surface.GetLimits();
  if (IsVerbose()) TraceLimits("\n Surface     [", surface);

  ZIMSurParam param = iEdge.GetVertexPointOnFace(_Vtx, &iFace);
  const auto reconvergence = ZIMCreateExtrapolAndReconvergeSharpCrvSur(GetFactory(), GetSoftwareConfiguration(),
                                                                       &surface, param, iLine, iExtension);
  reconvergence->Run();
  if (IsVerbose()) {
    // Both lists grow together, as `Dump` reads them with one index. They are filled only in
    // verbose mode, and a face met from two edges appears twice.
    _FacTags.Append(iFace.GetCellTag());
    _FacExtrapolated.Append(reconvergence->SurfaceHasBeenExtrapolated());
    TraceExtension(surface, limitsBefore, reconvergence->SurfaceHasBeenExtrapolated());
  }
  // The starting place is overwritten by the one found on the line. A failure throws, so the start
  // is never taken for a result.
  if (!reconvergence->GetReconvergedSurParam(param)) ThrowBadTopology();
  return param;
}

void ZIMTopHealSmoothSector::ComputeSmoothGuidePointWithExtr1(ZIMTopHealEdge* iEdge, ZIMTopHealFace* iFace1,
                                                              ZIMTopHealFace* iFace2) {
  ZIMTopHealVertex* vertex = ZIMTopHealVertex::Cast(_Vtx);
  ZIM_RETURN_IF_NULL(vertex && iEdge && iFace1 && iFace2 && iFace1->GetCell() && iFace2->GetCell());
  ZIMSurface *surface1 = iFace1->GetCell()->GetSurface(), *surface2 = iFace2->GetCell()->GetSurface();
  ZIM_RETURN_IF_NULL(surface1 && surface2);
  const ZIMMathLine line(vertex->GetTargetPoint(), GetNormal());
  // Faces whose normals nearly cancel leave a mean too short to direct the line.
  if (GetNormal().Norm() < GetResolution()) {
    Trace("\n\nInvalid Input model near vertex ", _VtxTag, "\n\n");
    ThrowBadTopology();
  }

  // Takes the longest way from the edge's positions at the vertex to the target, then applies the
  // bounds. With a resolution of 0.001, a distance of 0.2 is kept, 0.01 becomes 0.05 and 3 becomes
  // 0.5.
  double extension = kLeastExtension * GetResolution();
  for (const ZIMMathPoint& position : iEdge->GetVertexPoints(vertex))
    extension = std::max(extension, position.DistanceTo(line.GetOrigin()));
  extension = std::min(extension, kLargestExtension * GetResolution());

  if (IsVerbose())
    Trace("\nHSec->ComputeSmoothGuidePointWithExtr1(iHEdg,iHFac1,iHFac2)\n[", _VtxTag,
          "]->ComputeSmoothGuidePointWithExtr1( ", iEdge->GetCellTag(), " , ", iFace1->GetCellTag(), " , ",
          iFace2->GetCellTag(), " )");
  // Both surfaces are brought to the same line, so what still separates the two points lies along
  // the normal.
  const ZIMSurParam param1 = MoveOntoLine(*iEdge, *iFace1, line, extension);
  const ZIMSurParam param2 = MoveOntoLine(*iEdge, *iFace2, line, extension);
  iEdge->SetGuidePoint(vertex, MakeGuidePoint(surface1, surface2, param1, param2));
}

void ZIMTopHealSmoothSector::ComputeSmoothGuidePointForBorder(ZIMTopHealEdge* iEdge, ZIMTopHealFace* iFace) {
  ZIMTopHealVertex* vertex = ZIMTopHealVertex::Cast(_Vtx);
  ZIM_RETURN_IF_NULL(vertex && iEdge && iFace && iFace->GetCell() && iFace->GetCell()->GetSurface());
  ZIMSurface* surface = iFace->GetCell()->GetSurface();
  const ZIMMathLine line(vertex->GetTargetPoint(), GetNormal());
  if (IsVerbose())
    Trace("\nHSec->ComputeSmoothGuidePointForBorder(iHEdg,iHFac)\n[", _VtxTag, "]->ComputeSmoothGuidePointForBorder( ",
          iEdge->GetCellTag(), " , ", iFace->GetCellTag(), " )");
  // The extension is fixed here instead of measured: with a tolerance of 0.1 it is 0.005.
  const ZIMSurParam param = MoveOntoLine(*iEdge, *iFace, line, kBorderExtension * _Tol);
  // A border has a single face, whose surface and parameter stand for both sides of the guide
  // point.
  iEdge->SetGuidePoint(vertex, MakeGuidePoint(surface, surface, param, param));
}

void ZIMTopHealSmoothSector::Dump() {
  ZIMTopOpSmoothSector::Dump();
  const DumpOutput dump(*this, _DumpLevel);
  if (!dump.IsOn()) return;
  ZIMQRXOutput& out = dump.Get();
  out << "\n                                               -- HealSector --"
      << "\n  _NormalIsComputed  : " << TrueOrFalse(_NormalIsComputed);
  for (int pos = 1; pos <= _FacTags.Size(); ++pos)
    out << "\n  Face : " << _FacTags[pos] << (_FacExtrapolated[pos] ? " a ete extrapolee" : " n'a pas ete extrapolee");
}
