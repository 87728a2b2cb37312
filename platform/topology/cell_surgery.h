#pragma once

// The steps that splitting, merging and disconnection have in common. They report nothing.

#include <span>

#include "topology/topology_types.h"

class ZIMCutting;
class ZIMPoint;

/// A vertex with its point on the curve of an edge: a place to split it, or one of its bounds.
struct ZIMEdgeCut {
  ZIMVertex* vertex = nullptr;
  ZIMPointOnEdgeCurve* point = nullptr;
};

/// New free edges on the edge's curve between its bounds and the cuts, which come in the edge's direction. No cut
/// gives one copy. The edge is not touched.
ZIMEdgePieces CreateEdgePieces(ZIMBody* iBody, const ZIMEdge* iEdge, std::span<const ZIMEdgeCut> iCuts);
/// Puts the pieces, which follow each other in the edge's direction and run with it, in the place of each use of the
/// edge in the body's own loops and wires, or in that one domain.
void ReplaceEdgeByPieces(const ZIMBody* iBody, const ZIMEdge* iEdge, std::span<ZIMEdge* const> iPieces,
                         const ZIMDomain* iOnlyIn = nullptr);
/// Each piece inherits the records of which the edge is the guest. A hosted vertex goes to the piece that holds it,
/// or to the vertex between two pieces when it falls there; a hosted edge to each piece that it runs along. Dormant
/// hosted records stay with an edge that lives on.
void PassRecordsToPieces(const ZIMEdge* iEdge, std::span<ZIMEdge* const> iPieces, bool iEdgeLivesOn);
/// All three; the edge is then retired if it is the body's own. No cut gives the edge itself.
ZIMEdgePieces SplitEdgeAtCuts(ZIMBody* iBody, ZIMEdge* iEdge, std::span<const ZIMEdgeCut> iCuts);

/// Adds the point, or those of a macro point, to the vertex's macro point, which is made if need be.
void AddPointToVertex(ZIMVertex* ioVertex, ZIMPoint* iPoint);
/// The vertex's point at that parameter of the curve; one is made and added if it has none there.
ZIMPointOnEdgeCurve* EnsurePointOnCurve(ZIMVertex* ioVertex, ZIMEdgeCurve* iCurve, const ZIMCrvParam& iParam);
/// Puts the vertex at the centre of the spread of its points, where the curves and surfaces that it bounds meet as
/// nearly as they do, when that spread is within twice the resolution: every point is then within the resolution of
/// it. A frozen vertex or point, or a wider spread, keeps its place. Returns whether the vertex was placed.
bool CentreAmidItsPoints(ZIMVertex* ioVertex);
/// The parameter, on the host edge's curve, of the vertex that the record puts on it.
ZIMCrvParam GetParamOnHost(const ZIMCutting* iRecord);
/// The end vertex of the edge that is within the resolution of that parameter, along the curve; else null.
ZIMVertex* FindEndAt(const ZIMEdge* iEdge, const ZIMCrvParam& iParam);
/// The same for the edge's limits, read beforehand by a caller that asks about several parameters of one edge.
ZIMVertex* FindEndAt(const ZIMEdge* iEdge, const ZIMCrvLimits& iLimits, const ZIMCrvParam& iParam);

/// Gives a new stamp to every live edge on the curve, or on a curve that contains it, as a frozen curve that takes a
/// component asks: the copies of a frozen edge share its curve, and no curve knows its edges, so the factory's objects
/// are searched.
void NoteEdgesOnCurve(ZIMEdgeCurve* iCurve);
/// +1 when an edge that lies along the other runs with it, else -1; found from their geometry.
short FindDirectionAlong(const ZIMEdge* iEdge, const ZIMEdge* iHost);
/// Gives an edge that lies along the host, in that relative direction, a curve that contains the host's too, unless it
/// has one. The edge keeps its parameters and its orientation, and its vertices gain points on the new curve. A frozen
/// edge keeps its curve, which gains the host's as a component.
void MergeCurveWithHost(ZIMEdge* ioEdge, const ZIMEdge* iHost, short iDirection);
