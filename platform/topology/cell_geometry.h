#pragma once

// Points, directions and gaps of cells. These queries are geometric: they also work for a cell that only lies on
// another, and for an edge that runs outside a face on its surface. Outputs given by pointer may be null, and all are
// left alone when the answer is false. See also `TopologicalBasic::GetGeometryOn`.

#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

/// What an evaluation is asked for: the point, the direction, or both.
inline constexpr int kCellPoint = 1;
inline constexpr int kCellDirection = 2;
inline constexpr int kCellPointAndDirection = kCellPoint | kCellDirection;

/// The edge's curve, and the vertex's parameter on it; null when the vertex has no point there.
ZIMEdgeCurve* GetParamOnEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge, ZIMCrvParam& oParam);
/// The edge's ordered interval on its curve, or on that member of it.
bool GetLimits(const ZIMEdge* iEdge, ZIMCrvLimits& oLimits, const ZIMCurve* iCurve = nullptr);

/// The direction is the unit face normal. The two derivatives are those of the surface.
bool EvalOnFace(const ZIMFace* iFace, const ZIMSurParam& iParam, int iMask, ZIMMathPoint* oPoint,
                ZIMMathVector* oNormal, ZIMMathVector* oDu = nullptr, ZIMMathVector* oDv = nullptr);
/// The direction is the unit tangent, from the edge's start to its end.
bool EvalOnEdge(const ZIMEdge* iEdge, const ZIMCrvParam& iParam, int iMask, ZIMMathPoint* oPoint,
                ZIMMathVector* oTangent);
bool EvalOnEdge(const ZIMEdge* iEdge, const ZIMVertex* iVertex, int iMask, ZIMMathPoint* oPoint,
                ZIMMathVector* oTangent);
/// The unit tangent of the edge at the vertex, pointing away from it: along the edge at its start vertex, against it
/// elsewhere. False when the vertex has no point on the edge or the edge no tangent there.
bool EvalLeavingTangent(const ZIMEdge* iEdge, const ZIMVertex* iVertex, ZIMMathVector& oTangent);
/// Evaluates a face, an edge, or a vertex for its point alone, at the vertex as located through another cell. False
/// when the vertex has no position there.
bool EvalOnCell(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex, const ZIMCell* iThrough,
                const ZIMCell* iOn, int iMask, ZIMMathPoint* oPoint, ZIMMathVector* oDirection);

/// Whether two vertices, which may be one, coincide when each is evaluated as by `EvalOnCell`.
///
/// `oCellGap` is the gap that the body has there already: the curve's when both pass through one edge, the vertex's
/// when through one vertex, else 0. `oGap` is the distance beyond that, at right angles to it; they coincide when it is
/// within the resolution. `oAcrossSeam` says that they lie about a period apart on one closed surface, and `oSeamGap`
/// is then the length of the way round. All outputs are always written. Throws "TopOpIntBadTopology" when a vertex
/// cannot be located.
bool ComputeGap(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex1, const ZIMCell* iThrough1,
                const ZIMCell* iOn1, const ZIMVertex* iVertex2, const ZIMCell* iThrough2, const ZIMCell* iOn2,
                double& oGap, double& oCellGap, bool* oAcrossSeam = nullptr, double* oSeamGap = nullptr);
/// The largest distance between the vertex's positions on the p-curves of its edges, in the shell when one is given.
/// For a free vertex or a null body, between the points of its macro point.
void ComputeGapOnVertex(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex, const ZIMBody* iBody,
                        double& oGap, const ZIMDomain* iShell = nullptr);
/// The largest distance from the point to those positions.
void ComputeGapOnVertex(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex, const ZIMMathPoint& iPoint,
                        const ZIMBody* iBody, double& oGap, const ZIMDomain* iShell = nullptr);

/// It has a curve and two distinct points on it, in the order of its orientation.
void CheckEdgeIsValid(const ZIMEdge* iEdge, bool& oValid);
/// The face is everywhere thinner than the tolerance.
bool IsFaceCanBeDegenerated(const ZIMFace* iFace, double iTolerance, const ZIMBody* iBody = nullptr,
                            const ZIMSoftwareConfiguration* iConfig = nullptr);
/// Appends the face's edges that are shorter than the resolution; true when there are some.
bool CheckFace(const ZIMBody* iBody, const ZIMTopData& iData, const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges);

/// 1 when the edge's p-curve on the face has a constant u, 2 when it has a constant v, else 0.
int CheckVtxIsopar(const ZIMEdge* iEdge, const ZIMFace* iFace);
/// Answers of IsCovered.
inline constexpr int kCornerOnDirectionSide = -1;
inline constexpr int kCornerOffDirectionSide = 1;
inline constexpr int kCornerAlongPlane = 2;
/// Where the face's corner at the vertex lies against the plane through the point normal to the direction: on the
/// +direction side, tangent to the plane, or else on the other side (also when the corner cannot be evaluated).
int IsCovered(const ZIMSoftwareConfiguration* iConfig, const ZIMVertex* iVertex, const ZIMFace* iFace,
              const ZIMMathVector& iDirection, const ZIMMathPoint& iPoint);
