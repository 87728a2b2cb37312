#pragma once

// The tests that ZIMBodyChecker runs. Each adds its findings to the report.

#include <string>

#include "topology/ZIMBodyChecker.h"

class ZIMMathPoint;

/// Domains hold something, and cells have all their geometry and bounds. Every other test relies on this one.
void CheckCompleteness(const ZIMBody* iBody, ZIMBodyCheckReport& ioReport);

/// Loops and wires chain up, each edge has two faces that agree, and each vertex has one fan.
void CheckConnections(const ZIMBody* iBody, const ZIMBodyCheckOptions& iOptions, ZIMBodyCheckReport& ioReport);

/// Edges have a length, and vertices, edges and faces meet within the tolerance.
void CheckGaps(const ZIMBody* iBody, double iTolerance, ZIMBodyCheckReport& ioReport);

/// The loops of the face, which chain up, bound one region of its surface and have it on their left.
void CheckFaceRegion(const ZIMFace* iFace, double iTolerance, ZIMBodyCheckReport& ioReport);

/// The shells of solids, which are closed and coherent, have the matter on the right side.
void CheckMatterSide(const ZIMBody* iBody, ZIMBodyCheckReport& ioReport);

/// No face passes through itself or another, or rests on another.
void CheckCrossings(const ZIMBody* iBody, double iTolerance, ZIMBodyCheckReport& ioReport);

/// An edge of no length that stands for a whole stretch of its face's (u, v).
bool IsPoleEdge(const ZIMEdge* iEdge, const ZIMFace* iFace, double iTolerance);

/// For the texts of faults: "ZIMEdge 12", "at (1, 2, 3)", "by 0.01 at (1, 2, 3)".
std::string NameOf(const ZIMGeometry* iObject);
std::string DescribePlace(const ZIMMathPoint& iPoint);
std::string DescribeGap(double iGap, const ZIMMathPoint& iPoint);
