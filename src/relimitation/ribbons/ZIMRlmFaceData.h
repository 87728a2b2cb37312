#pragma once

#include <vector>

#include "ribbon/model/ribbon_types.h"

/// One face round a vertex, as the walk round it meets them: the face, its orientation (kNoOrientation when it is not
/// determined), and its edges at the vertex on the side of the previous face and of the next one, when known. A value;
/// it owns nothing.
struct ZIMRlmFaceData {
  ZIMRlmFaceData() = default;
  ZIMRlmFaceData(ZIMFace* iFace, short iOrientation) : face(iFace), orientation(iOrientation) {}

  ZIMFace* face = nullptr;
  short orientation = kNoOrientation;
  /// Shared with the previous record.
  ZIMEdge* firstEdge = nullptr;
  /// Shared with the next record.
  ZIMEdge* secondEdge = nullptr;
};

using ZIMRlmFacesData = std::vector<ZIMRlmFaceData>;
