#pragma once

#include <span>

#include "geoops/connect/ZIMParallelConnectTool.h"
#include "topology/topology_types.h"

class ZIMDistanceTool;
class ZIMError;
class ZIMLaw;
class ZIMRibInit;
class ZIMTopData;
class ZIMWireTopOp;

/// Runs the ribbon engine once on one input: the parallel of a tangent-continuous wire at the distance tool's law, or
/// the circle about a point at the mean of that law. The initialisation that fits the input is appended to a new wire
/// ribbon operator, which is run with iRunMode into a new empty body of the factory.
///
/// The operator, the initialisation and the result body are handed to the caller, who deletes the initialisation
/// after the operator. iCheckCurvature and iLaws (one mapping law per wire edge, or none) serve a wire only.
///
/// Null inputs, or a point without a law, go to the null hook and leave the outputs as they are. When the run fails
/// with a library error, nothing is left behind, the outputs become null and the error is thrown again, possibly
/// replaced by "TopOpInParallelNotComputed_ERR_6313" located on the input.
void RunParallelRibbon(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMBody* iInput, ZIMBody* iSupport,
                       ZIMParallelTwistCheck iCheckCurvature, int iRunMode, ZIMDistanceTool* iDistanceTool,
                       std::span<ZIMLaw* const> iLaws, ZIMWireTopOp*& oOperator, ZIMRibInit*& oInit, ZIMBody*& oResult);

/// Heals every wire of a raw parallel and keeps its per-domain start and end statuses in step: each healed wire gets
/// the default status, and those that carry the raw wire's own ends take its values back. ioParallel is replaced by
/// the healed body when that has a domain, and the old one removed; the lists are always replaced. The data may be
/// null; iPiece, the input of the parallel, only locates a failure.
///
/// A failure of the healer leaves the parallel and the lists as they were, and is thrown again.
void HealParallelWires(ZIMGeoFactory* iFactory, ZIMTopData* iData, ZIMBody* iPiece, ZIMBody*& ioParallel,
                       ZIMRawCollint& ioStartStatuses, ZIMRawCollint& ioEndStatuses);

/// Gives the converter of the platform the chance to replace the error. When it raises another library error and a
/// body is given, that error is flushed and "TopOpInParallelNotComputed_ERR_6313" is thrown instead, located on a new
/// body that holds every domain of iBody; otherwise what it raised is thrown again. When it raises nothing this
/// returns, and the caller throws its own error.
void AddErrInList(const ZIMError& iError, ZIMBody* iBody);
