#pragma once

#include "topology/topology_types.h"

class ZIMSoftwareConfiguration;

/// Links a corner of a parting's border to the body: at the corner of two border edges of a parting, the edges of the
/// body that leave the corner and are filleted across the parting. A caller may give a parting its own linker; without
/// one the fillet makes this one.
class ZIMFilletCrossPartingLinker {
 public:
  /// The configuration is not owned and may be null.
  explicit ZIMFilletCrossPartingLinker(ZIMSoftwareConfiguration* iConfig) : _Config(iConfig) {}
  virtual ~ZIMFilletCrossPartingLinker() = default;

  /// Appends to oEdges the sharp edges of the body at the corner other than the two border edges and than edges that
  /// leave the corner along one of them, in the order of their tags; there are usually one or two. When the corner
  /// is not a vertex of the body, ioVertex becomes the body's vertex within the resolution of it, if there is one;
  /// otherwise nothing is appended. Nothing is changed in the body.
  virtual void GetEdges(ZIMBody* iBody, ZIMVertex*& ioVertex, ZIMEdge* iEdgeA, ZIMEdge* iEdgeB,
                        ZIMListPtrZIMEdge& oEdges);

 private:
  ZIMSoftwareConfiguration* _Config;
};
