/*
 * Reads the vertex as cell 1 of the domain, positions counting from 1.
 */
#include "topology/ZIMVertexInVolume.h"

#include "geometry/ZIMQRXStream.h"
#include "topology/ZIMVertex.h"

ZIM_STREAMABLE(ZIMVertexInVolume);

ZIMVertex* ZIMVertexInVolume::GetVertex() const { return static_cast<ZIMVertex*>(GetCell(1)); }
