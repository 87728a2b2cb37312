/*
 * Grows the seed list in place, breadth first across smooth edges, so one list serves as input,
 * work queue and result.
 */
#include "topops/ZIMTopPropagationFace.h"

#include <unordered_set>

#include "topology/adjacency.h"

std::unique_ptr<ZIMTopPropagationFace> ZIMCreatePropagationFace(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                ZIMBody* iBody, const ZIMListPtrZIMFace& iSeeds) {
  return std::make_unique<ZIMTopPropagationFace>(iFactory, iData, iBody, iSeeds);
}

int ZIMTopPropagationFace::RunOperator() {
  _Faces.RemoveNulls();
  _Faces.RemoveDuplicates();
  std::unordered_set<const ZIMFace*> met(_Faces.begin(), _Faces.end());
  // The size is read again at each step, so the faces appended below are expanded in their turn.
  for (int position = 1; position <= _Faces.Size(); ++position) {
    ZIMListPtrZIMFace neighbours;
    GetAllAdjacentFaces(GetSoftwareConfiguration(), _Faces[position], _Body, nullptr, neighbours, kAcrossSmoothEdges);
    for (ZIMFace* neighbour : neighbours) {
      // Without this test two smoothly adjacent faces would append each other forever.
      if (met.insert(neighbour).second) _Faces.Append(neighbour);
    }
  }
  return 0;
}
