// The supports that the search of a wire initialisation starts from: the face under a wire cell, the edges of the
// shell with a gap, and the wire edges that the ribbons already cover.

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeometry.h"
#include "parallel/ribbon/ZIMWireInit.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/DraftUtilities.h"
#include "topops/parallel/parallel_utilities.h"

ZIMFace* ZIMWireInit::FindFaceSupport(short* oOrientation1, short* oOrientation2) {
  ZIMListPtrZIMCell cells;
  ZIMListPtrZIMGeometry geometries;
  ZIMRawCollint orientations1;
  ZIMRawCollint orientations2;
  FindFacesSupport(_CurrentCell, _SearchBody, _SearchShell, cells, geometries, orientations1, orientations2);
  _CurrentFace = nullptr;
  if (!cells.IsEmpty()) {
    if (oOrientation1 && !orientations1.IsEmpty()) *oOrientation1 = static_cast<short>(orientations1.First());
    if (oOrientation2 && !orientations2.IsEmpty()) *oOrientation2 = static_cast<short>(orientations2.First());
    return ZIMCast<ZIMFace>(cells.First());
  }
  if (!_SearchShell) return nullptr;
  for (int position = 1; position <= _SearchShell->GetNbCells(); ++position) {
    if (ZIMFace* face = ZIMCast<ZIMFace>(_SearchShell->GetCell(position))) return face;
  }
  return nullptr;
}

bool ZIMWireInit::OtherEdgesInit() {
  ZIMListPtrZIMEdge edges;
  ZIMShell* shell = nullptr;
  if (!DraftUtilities::GetInternalEdgesOfShellBody(_SearchBody, edges, shell) || !shell) return false;

  ZIMRibStartSlots supports;
  ZIMRawCollint orientations;
  ZIMListPtrZIMEdge keptEdges;
  if (!GetSupportEdges(_SupportLists[0], edges, supports, orientations, keptEdges)) return false;
  ZIM_RETURN_IF_NULL(!_Ribs.IsEmpty() && _Ribs.First(), false);
  FindInitialSolutions(supports, orientations);
  SortInitialSolutions("ZIMWireInit::OtherEdgesInit", true);
  return _ValidatedList == kNoList && InitValidation();
}

namespace {

/// A section from iStart to iEnd, along iTrack, over the wire edge: the open ends of the edge that either of its ends
/// meets are covered, and each of its ends that meets none is open in turn.
void CoverWithSection(ZIMVertex* iStart, ZIMVertex* iEnd, ZIMGeoFactory* iFactory,
                      const ZIMSoftwareConfiguration* iConfig, ZIMEdge* iTrack, ZIMEdge* iWireEdge,
                      ZIMListPtrZIMVertex& ioOpenEnds) {
  const auto matches = [&](ZIMVertex* iEntry, ZIMVertex* iVertex) {
    return iEntry == iVertex || AreSameVerticesOnEdge(iFactory, iEntry, iVertex, iTrack, iWireEdge, iConfig);
  };
  bool startMatched = false;
  bool endMatched = false;
  for (int position = ioOpenEnds.Size(); position >= 1; --position) {
    ZIMVertex* entry = ioOpenEnds[position];
    if (matches(entry, iStart)) {
      ioOpenEnds.RemovePosition(position);
      startMatched = true;
    } else if (matches(entry, iEnd)) {
      ioOpenEnds.RemovePosition(position);
      endMatched = true;
    }
  }
  if (!startMatched) ioOpenEnds.Append(iStart);
  if (!endMatched) ioOpenEnds.Append(iEnd);
}

}  // namespace

bool ZIMWireInit::CellBelongToARib() {
  ZIMEdge* wireEdge = ZIMCast<ZIMEdge>(_CurrentCell);
  if (!wireEdge) return false;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMBody* workingBody = GetWorkingBody();
  ZIMGeoFactory* factory = workingBody ? workingBody->GetFactory() : nullptr;
  const bool skipsVertexTracks =
      HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, "ZIMWireInit::CellBelongToARib");

  // The ends of the wire edge that no section covers yet. A section covers from its start to its end, and an end
  // that meets the start or the end of another closes that gap.
  ZIMListPtrZIMVertex openEnds = {wireEdge->GetStartVertex(), wireEdge->GetEndVertex()};
  for (int rank = 1; rank <= _NbRibsHandedOut && rank <= _Ribs.Size(); ++rank) {
    ZIMTopRib* rib = _Ribs[rank].get();
    ZIM_RETURN_IF_NULL(rib, false);
    ZIMRawCollint indices;
    ZIMRawCollint supports;
    rib->NupletsUsingCell(wireEdge, indices, supports);
    for (const int index : indices) {
      ZIMTopRibNuplet* section = rib->GetNuplet(index);
      if ((section->GetSolType(2) & (kSolIn | kSolConfused)) == 0) continue;
      ZIMCell* track = section->GetTrack(1);
      ZIM_RETURN_IF_NULL(track, false);
      ZIMEdge* trackEdge = ZIMCast<ZIMEdge>(track);
      if (!trackEdge) {
        if (skipsVertexTracks && ZIMCast<ZIMVertex>(track)) continue;
        ZIMQRXnull();
        return false;
      }
      const int orientation = section->GetOrientation() * trackEdge->GetOrientation() * wireEdge->GetOrientation();
      ZIMVertex* start = section->GetEndVertex(-orientation, 1);
      ZIMVertex* end = section->GetEndVertex(orientation, 1);
      CoverWithSection(start, end, factory, config, trackEdge, wireEdge, openEnds);
      if (openEnds.IsEmpty()) return true;
    }
  }
  return false;
}
