// The wire of the tracks of one support, measured by arc length.

#include <algorithm>

#include "base/faults.h"
#include "geometry/ZIMCrvParam.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/WireUtilities.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

bool ZIMTopRib::CreateWireUtilities(int iSupport) {
  _WireUtilities.reset();
  _WireEdgeToNuplet.RemoveAll();
  _NupletToWireEdge.RemoveAll();

  // One wire edge per run of sections on the same track edge. A vertex track lies on the edge before it, or on the
  // first one when no edge comes before it.
  ZIMListPtrZIMEdge edges;
  ZIMRawCollint orientations;
  bool failed = false;
  for (int index = _StartOfRib, position = 1; index >= 1 && index <= _EndOfRib && !failed; ++index, ++position) {
    int orientation = 1;
    // GetNuplet raises kCodeBadSectionIndex for a position outside the list.
    ZIMCell* track = GetNuplet(index)->GetTrack(iSupport, &orientation);
    if (auto* edge = ZIMCast<ZIMEdge>(track); edge && edge->GetCurve()) {
      if (edges.IsEmpty() || edges.Last() != edge) {
        edges.Append(edge);
        orientations.Append(orientation == 1 ? 1 : -1);
        _WireEdgeToNuplet.Append(edges.Size() == 1 ? 1 : position);
      }
      _NupletToWireEdge.Append(edges.Size());
    } else if (ZIMCast<ZIMVertex>(track)) {
      _NupletToWireEdge.Append(std::max(edges.Size(), 1));
    } else {
      failed = true;
    }
  }
  if (!failed && !edges.IsEmpty()) {
    _WireUtilities = WireUtilities::CreateWireUtilities(edges, orientations, _StartOfRib - 1, GetFactory(),
                                                        GetSoftwareConfiguration());
  }
  if (!_WireUtilities) {
    _WireEdgeToNuplet.RemoveAll();
    _NupletToWireEdge.RemoveAll();
  }
  return _WireUtilities != nullptr;
}

bool ZIMTopRib::MoveAlongWire(int iIndex, const ZIMCrvParam& iParam, double iLength, int& ioDir, int& oIndex,
                              ZIMCrvParam& oParam) {
  ZIM_RETURN_IF_NULL(_WireUtilities, false);
  // The maps count from the effective start, and the wire's edges from the start index.
  const int offset = _StartOfRib - 1;
  const int position = iIndex - offset;
  if (position < 1 || position > _NupletToWireEdge.Size()) ThrowInternalError(kCodeBadSectionIndex);

  int reached = 0;
  if (!_WireUtilities->CalcPosition(_NupletToWireEdge[position] + offset, iParam, iLength, ioDir, reached, oParam)) {
    return false;
  }
  const int wireEdge = reached - offset;
  if (wireEdge < 1 || wireEdge > _WireEdgeToNuplet.Size()) ThrowInternalError(kCodeBadSectionIndex);
  oIndex = _WireEdgeToNuplet[wireEdge] + offset;
  return true;
}
