#pragma once

#include <vector>

#include "topology/topology_types.h"

class ZIMLoopExtension;

/// What a relimitation laid on complementary faces, the faces that prolong a support beyond one of its loops. The
/// sewing reads it to know which faces may grow. It owns nothing.
class ZIMSewingCompl {
 public:
  /// One complementary face, and the tracks on it: edges or vertices, each once.
  struct Entry {
    ZIMLoopExtension* extension = nullptr;
    int faceIndex = 0;
    ZIMListPtrZIMCell tracks;
  };

  /// The sewing finds the side of the track by itself, and does not need the orientation.
  void AddComplFace(ZIMLoopExtension* iExtension, int iFaceIndex, ZIMCell* iTrack, short iOrientation);

  /// True when that was the last track on the face, whose entry then goes too. An absent track is harmless.
  bool RemoveEdge(ZIMEdge* iTrack, ZIMLoopExtension* iExtension, int iFaceIndex);

  /// A prolonged edge that the simplification must leave.
  void AddExtrEdgeNoSimplif(ZIMEdge* iEdge);

  const std::vector<Entry>& GetEntries() const { return _Entries; }
  const ZIMListPtrZIMEdge& GetEdgesNotToSimplify() const { return _EdgesNotToSimplify; }

 private:
  std::vector<Entry>::iterator Find(const ZIMLoopExtension* iExtension, int iFaceIndex);

  std::vector<Entry> _Entries;
  ZIMListPtrZIMEdge _EdgesNotToSimplify;
};
