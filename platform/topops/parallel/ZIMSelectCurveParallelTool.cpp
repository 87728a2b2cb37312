#include "topops/parallel/ZIMSelectCurveParallelTool.h"

#include "base/faults.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geoops/distance/ZIMDistanceTool.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMWire.h"
#include "topology/cell_geometry.h"
#include "topology/small_bodies.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

/// +1 when the edge runs with the host edge that carries it, -1 against it.
short DirectionOnHost(const ZIMEdge* iEdge, const ZIMEdge* iHost) {
  for (ZIMCutting* record : iEdge->GetGuestCuttings()) {
    if (record->GetHost() == iHost) return record->GetDirection();
  }
  return 1;
}

/// The side of the parallel about the matter normal, as the tool and the sign of its law ask.
short ParallelSide(const ZIMDistanceTool* iTool) {
  if (!iTool) return 1;
  short side = iTool->GetSide() < 0 ? -1 : 1;
  if (const ZIMCompositeLaw* law = iTool->GetCompositeLaw()) {
    double low = 0, high = 0;
    law->GetValueRange(low, high);
    if (high < 0) side = static_cast<short>(-side);
  }
  return side;
}

/// The edge of the shell that carries the edge, or the edge itself when it is the shell's; null when neither.
ZIMEdge* HostInShell(ZIMEdge* iEdge, ZIMBody* iShellBody, const ZIMShell* iShell) {
  if (!iShell) return nullptr;
  ZIMListPtrZIMCell hosts;
  iEdge->GetCarriers(iShellBody, hosts);
  for (ZIMCell* cell : hosts) {
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell); edge && iShell->Contains(edge)) return edge;
  }
  return iShell->Contains(iEdge) ? iEdge : nullptr;
}

/// Along an edge of the shell, the position among iFaces of the face on the side iWanted of the wire, about its matter
/// normal; 1 when none is.
int FaceOnSide(const ZIMListPtrZIMCell& iFaces, const ZIMEdge* iEdge, const ZIMEdge* iHost, const ZIMShell& iShell,
               short iInWire, short iWanted) {
  for (int index = 1; index <= iFaces.Size(); ++index) {
    ZIMFace* face = ZIMCast<ZIMFace>(iFaces[index]);
    const short sideOnFace = iHost->GetSideOnFace(face);
    if (sideOnFace != kSideLeft && sideOnFace != kSideRight) continue;
    const short inShell = iShell.GetCellOrientation(face);
    const short side = static_cast<short>(sideOnFace * inShell * DirectionOnHost(iEdge, iHost) * iInWire);
    if (side == iWanted) return index;
  }
  return 1;
}

}  // namespace

ZIMSelectCurveParallelTool::ZIMSelectCurveParallelTool(ZIMGeoFactory*, const ZIMTopData&, ZIMBody* iWire,
                                                       ZIMBody* iShell, ZIMDistanceTool* iDistanceTool)
    : _Wire(iWire), _Shell(iShell), _DistanceTool(iDistanceTool) {}

bool ZIMSelectCurveParallelTool::GetCurve(ZIMEdge* iEdge, ZIMCurve*& oCurve, short& oSense) const {
  ZIM_RETURN_IF_NULL(iEdge, false);
  short sense = 1;
  ZIMEdgeCurve* curve = iEdge->GetCurve(&sense);
  if (!curve) return false;
  oCurve = curve;
  oSense = sense;
  return true;
}

bool ZIMSelectCurveParallelTool::GetSupports(ZIMEdge* iEdge, ZIMCurve*& oCurve, short& oSense, ZIMCrvLimits& oLimits,
                                             ZIMFace*& oFace, short& oSurfaceInShell) const {
  ZIMCurve* curve = nullptr;
  short sense = 1;
  ZIMCrvLimits limits;
  if (!GetCurve(iEdge, curve, sense) || !GetLimits(iEdge, limits)) return false;
  oCurve = curve;
  oSense = sense;
  oLimits = limits;
  oFace = nullptr;
  oSurfaceInShell = 0;

  ZIMShell* shell = _Shell ? _Shell->GetFirstShell() : nullptr;
  ZIMListPtrZIMCell faces;
  ZIMListPtrZIMGeometry geometries;
  ZIMRawCollint onCell, toMatter;
  FindFacesSupport(iEdge, _Shell, shell, faces, geometries, onCell, toMatter);
  if (faces.IsEmpty()) return true;

  int chosen = 1;
  if (faces.Size() > 1) {
    // Along an edge of the shell: the face on the parallel's side of the wire.
    ZIMEdge* host = HostInShell(iEdge, _Shell, shell);
    short inWire = 1;
    if (const ZIMWire* wire = GetFirstWire(_Wire)) wire->Owns(iEdge, &inWire);
    if (host) chosen = FaceOnSide(faces, iEdge, host, *shell, inWire, ParallelSide(_DistanceTool));
  }
  oFace = ZIMCast<ZIMFace>(faces[chosen]);
  oSurfaceInShell = static_cast<short>(toMatter[chosen]);
  return true;
}
