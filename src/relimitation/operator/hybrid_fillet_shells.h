#pragma once

// Hybrid shells between two fillet ends that no face of the body joins: a curve from one end to the other that leaves
// each end along the given directions, swept into a surface and made a shell of the creation body, with both end
// vertices tied to the new surface. The fillet relimitation hands these shells to the planar ribbon maker as ready-made
// ending shells. What is made belongs to the creation body and its factory. Missing inputs are reported and give null
// (or false); geometric impossibilities are the input error "TopOpIntRibbonNoExtrapolation", which a caller may catch
// to choose another ending.

#include <array>

#include "frame/ZIMSupContact.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathVector.h"
#include "topology/topology_types.h"

/// The modes of the connection between the two ends.
inline constexpr int kHybridStraight = 1;
inline constexpr int kHybridStraightToo = 2;
inline constexpr int kHybridSpine = 4;

/// A quintic curve through the two vertices, with the derivatives given at both ends (each may be null), swept along
/// the sum of the ends' normals over the given length (or the creation body's diagonal); the vertices' parameters on
/// it come back. A skin operator without result throws "TopOpIntRibbonInternalError". The support body and the
/// direction out that callers hold are not asked for: nothing here reads or writes them.
ZIMShell* CreateHybShell(ZIMVertex* iVertexA, ZIMVertex* iVertexB, const ZIMMathVector* iFirstDerivativeA,
                         const ZIMMathVector* iSecondDerivativeA, const ZIMMathVector* iFirstDerivativeB,
                         const ZIMMathVector* iSecondDerivativeB, ZIMShell* iShell, ZIMFace* iFaceA, ZIMFace* iFaceB,
                         ZIMFace* iSecondFaceA, ZIMFace* iSecondFaceB, ZIMBody* iCreationBody,
                         ZIMSoftwareConfiguration* iConfig, ZIMSurParam& oParamA, ZIMSurParam& oParamB, double iLength);

/// The shell on the given surface, or on the curve of CreateHybFilletCurve swept along its third direction; both end
/// vertices are tied to it, and their parameters come back.
ZIMShell* CreateHybFilletShell(const ZIMSupContact& iContactA, const ZIMSupContact& iContactB,
                               const ZIMMathVector& iTangentA, const ZIMMathVector& iTangentB, ZIMFace* iFaceA,
                               ZIMFace* iFaceB, ZIMBody* iBody, ZIMBody* iCreationBody,
                               ZIMSoftwareConfiguration* iConfig, int iMode, bool iGivenTangents, ZIMSurParam& oParamA,
                               ZIMSurParam& oParamB, ZIMMathVector& oDirection1, ZIMMathVector& oDirection2,
                               ZIMMathVector& oDirection3, ZIMSurface* iGivenSurface, bool iSameSurface);

/// The curve between the ends: a line (modes 1 and 2), or the spine (mode 4), a p-curve when both ends lie on one
/// surface; null for another mode. Directions 1 and 2 are the oriented end tangents, direction 3 the sweeping
/// direction.
ZIMCurve* CreateHybFilletCurve(ZIMSoftwareConfiguration* iConfig, const ZIMSupContact& iContactA,
                               const ZIMSupContact& iContactB, const ZIMMathVector& iTangentA,
                               const ZIMMathVector& iTangentB, ZIMFace* iFaceA, ZIMFace* iFaceB, ZIMBody* iBody,
                               int iMode, bool iGivenTangents, ZIMMathVector& oDirection1, ZIMMathVector& oDirection2,
                               ZIMMathVector& oDirection3, bool iSameSurface);

/// An edge on face A between the two contacts, with its p-curve; null for another mode. A p-curve outside the
/// surface's limits is removed and throws "TopOpIntRibbonNoExtrapolation".
ZIMEdge* CreateHybFilletEdge(ZIMSoftwareConfiguration* iConfig, const ZIMMathVector& iTangentA,
                             const ZIMMathVector& iTangentB, const ZIMMathVector* iGivenTangentA,
                             const ZIMMathVector* iGivenTangentB, const ZIMSupContact& iContactA,
                             const ZIMSupContact& iContactB, ZIMFace* iFaceA, ZIMFace* iFaceB, ZIMBody* iBody,
                             int iMode, ZIMPCurve*& oPCurve);

/// The p-curve of the spine on the surface between the two parameters: a p-line, or a cubic Bezier whose inner poles
/// follow the end tangents. The given tangents may be null.
bool CreateSpineForFillet(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMVertex* iVertexA,
                          const ZIMMathVector* iTangentA, ZIMVertex* iVertexB, const ZIMMathVector* iTangentB,
                          const ZIMSurParam& iParamA, const ZIMSurParam& iParamB, ZIMSurface* iSurface,
                          ZIMGeoFactory* iFactory, const std::array<ZIMCell*, 2>& iLinkCells,
                          const std::array<ZIMVertex*, 2>& iEndVertices, const std::array<ZIMCell*, 2>& iUpperLinkCells,
                          ZIMPCurve*& oPCurve);

/// The end tangents of the two contacts' link edges, turned to agree with tangent A and to oppose tangent B.
void PlaneDirection(ZIMSoftwareConfiguration* iConfig, const ZIMSupContact& iContactA, const ZIMSupContact& iContactB,
                    const ZIMMathVector& iTangentA, const ZIMMathVector& iTangentB, ZIMFace* iFaceA, ZIMFace* iFaceB,
                    ZIMMathVector& oDirectionA, ZIMMathVector& oDirectionB);

/// The smallest distance between the point representations of the two vertices (-1 without any), and whether they
/// share one (distance 0).
void ComputeMacroPointsDistance(ZIMVertex* iVertexA, ZIMVertex* iVertexB, double& oDistance, bool& oShared);
