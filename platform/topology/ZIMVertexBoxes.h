#pragma once

#include <array>
#include <cstddef>

#include "math/ZIMMathBox.h"

class ZIMVertex;

/// The boxes of the vertices that a walk of cells has met, each worked out once for as long as the walk edits nothing:
/// consecutive edges of a loop meet at a vertex, a closed edge meets its one vertex twice, and faces side by side meet
/// at their corners. It holds the first vertex met and the last few others, which is what a walk round a loop or about
/// a few faces meets again.
class ZIMVertexBoxes {
 public:
  /// The vertex's box, worked out when the walk has not met it lately.
  const ZIMMathBox& Of(const ZIMVertex* iVertex);

 private:
  static constexpr std::size_t kRoom = 16;
  struct Met {
    const ZIMVertex* vertex;
    ZIMMathBox box;
  };
  /// A place is set only when a vertex is met: most walks are of one edge whose box is kept.
  union Place {
    Place() {}
    Met met;
  };
  std::array<Place, kRoom> _Places;
  std::size_t _NbMet = 0;
};
