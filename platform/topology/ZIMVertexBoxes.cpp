#include "topology/ZIMVertexBoxes.h"

#include <algorithm>
#include <memory>

#include "topology/ZIMVertex.h"

const ZIMMathBox& ZIMVertexBoxes::Of(const ZIMVertex* iVertex) {
  const std::size_t nbSet = std::min(_NbMet, kRoom);
  for (std::size_t place = 0; place < nbSet; ++place) {
    if (_Places[place].met.vertex == iVertex) return _Places[place].met.box;
  }
  // The first vertex met stays, as a loop's walk ends there; the others take turns in the rest of the room.
  Place& place = _Places[_NbMet < kRoom ? _NbMet : 1 + (_NbMet - kRoom) % (kRoom - 1)];
  ++_NbMet;
  std::construct_at(&place.met, Met{iVertex, iVertex->GetBoundingBox()});
  return place.met.box;
}
