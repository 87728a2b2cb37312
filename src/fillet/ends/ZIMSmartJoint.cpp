// The joint end of a stopped fillet ribbon: two border edges, one on each support face, run from the last sections to
// a joint vertex, or to two vertices that a spline on the support shell joins.

#include "fillet/ends/ZIMSmartJoint.h"

#include <optional>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geoops/distance/ZIMInclusion.h"
#include "math/ZIMTolerance.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/ZIMSplineOnShell.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_builders.h"

namespace {

/// The parameter of a place of the surface on a p-line through it, within the resolution.
std::optional<ZIMCrvParam> ParamOnLine(ZIMPLine* iLine, const ZIMSurParam& iParam, double iResolution) {
  // The place is looked up in the surface's own parameters, so the answer is a parameter on the
  // line. The iteration has to be started and advanced once before GetParam reads a solution; only
  // the first one is used.
  ZIMInclusionPtPCrv inclusion(iParam, iLine, nullptr, iResolution);
  inclusion.Run();
  if (!inclusion.HasSolution()) return std::nullopt;
  inclusion.BeginningPoint();
  inclusion.NextPoint();
  return inclusion.GetParam();
}

/// The edge of a face's border that carries the vertex, through the family's topological operator; null when the
/// carrier is not an edge.
ZIMEdge* CarryingEdge(ZIMTopologicalOperator* iOperator, ZIMVertex* iVertex, ZIMFace* iFace) {
  if (!iOperator || !iVertex) return nullptr;
  ZIMCell* carrier = iOperator->GetCellSupport(iVertex, iFace);
  if (!carrier || carrier->GetDimension() != kEdgeDimension) return nullptr;
  return ZIMCast<ZIMEdge>(carrier);
}

}  // namespace

// The four parameters come in pairs, one pair per side: side 0 runs from iParams[0] to iParams[1],
// side 1 from iParams[2] to iParams[3]. The first of a pair lies at the last section, the second
// towards the joint. Faces, vertices and edge ribbon are kept as plain pointers.
ZIMSmartJoint::ZIMSmartJoint(ZIMBlendRib* iRib, int iDirection, const std::array<int, 2>& iLast,
                             const std::array<ZIMVertex*, 2>& iEndVertices, const std::array<ZIMFace*, 2>& iFaces,
                             const std::array<ZIMSurParam, 4>& iParams, const std::array<bool, 2>& iTargets,
                             ZIMEdgeRibbon* iEdgeRibbon, ZIMVertex* iJointVertex, double iSize, bool iSplineMode)
    : ZIMSmartTargetRibEnd(iRib, iDirection),
      _Params(iParams),
      _Faces(iFaces),
      _EndVertices(iEndVertices),
      _JointVertex(iJointVertex),
      _Size(iSize),
      _IsSplineMode(iSplineMode) {
  _LastIndices = iLast;
  for (int side = 0; side < 2; ++side)
    if (iTargets[side]) SetTargetFlag(side, true);
  SetEdgeRibbon(iEdgeRibbon);
}

ZIMSmartJoint::~ZIMSmartJoint() {
  _Faces = {};
  _EndVertices = {};
}

int ZIMSmartJoint::GetType() const { return kJoint; }

// The component copied is the one that stays constant along the iso direction; the target keeps
// its other component. A direction that is neither constant U nor constant V throws.
void ZIMSmartJoint::CopySurParamComponent(ZIMSurParam& oTarget, const ZIMSurParam& iSource,
                                          ZIMIsoDirection iComponent) {
  if (iComponent == ZIMIsoDirection::kConstantU)
    oTarget.SetParamU(iSource.GetParamU());
  else if (iComponent == ZIMIsoDirection::kConstantV)
    oTarget.SetParamV(iSource.GetParamV());
  else
    ThrowInternalError(kCodeUndeterminedValue);
}

// Reads the last section of each side from the ribbon again, replacing the indices given to the
// constructor, and refuses unless both sides still stop at their expected end vertices.
int ZIMSmartJoint::PrepareRibbon() {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, 0);
  for (int k = 0; k < 2; ++k) {
    const int position = _MacroTool->GetPosRolling(k + 1);
    _LastIndices[k] = _Rib->GetLastIn(_Direction, &position);
    // Index 0 means that no section was found, so it is tested before the section is fetched.
    if (_LastIndices[k] == 0 || _Rib->GetNuplet(_LastIndices[k])->GetEndVertex(_Direction, position) != _EndVertices[k])
      return kNotAtEndVertex;
  }
  // The start lies one section past the last one of the side that stops first. Forward, last
  // indices 7 and 9 give 8; backward, 3 and 5 give 4.
  _StartIndex = _Direction == kForward ? 1 + std::min(_LastIndices[0], _LastIndices[1])
                                       : -1 + std::max(_LastIndices[0], _LastIndices[1]);
  return 0;
}

int ZIMSmartJoint::ComputeTargetDef() {
  // A missing link refuses the strategy: answering 0 would make it apply.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _Factory, kNoNewEdge);
  const double resolution = ZIMGetTolerance(_Factory).GetResolution();

  // Without a spline the borders end on the joint vertex itself, so they are given a clone and the
  // original stays out of the new edges. The member then points to the clone. With a spline only
  // the vertex's position is used.
  if (!_IsSplineMode && _JointVertex) {
    ZIMCloneManager clones(_Factory);
    clones.Add(_JointVertex);
    clones.Run();
    _JointVertex = clones.ReadImage(_JointVertex);
  }
  ZIM_RETURN_IF_NULL(_JointVertex, kNoNewEdge);
  const ZIMMathPoint jointPoint = _JointVertex->GetMathPoint();

  std::array<Border, 2> borders;
  std::array<SplineEnd, 2> splineEnds;
  ZIMTopologicalOperator* topOp = _MacroTool->GetTopologicalOperator();
  // Both borders come before the spline, which starts from the end vertices, edges and faces that
  // they record in splineEnds.
  for (int i = 0; i < 2; ++i) {
    const int code = BuildBorder(i, jointPoint, resolution, topOp, borders[i], splineEnds[i]);
    if (code != kApplies) return code;
  }
  if (_IsSplineMode) {
    const int code = JoinBySpline(splineEnds, jointPoint, resolution);
    if (code != kApplies) return code;
  }

  // A side without a border is still entered, with null edge, face and line, so that there are two
  // entries whatever the sides gave.
  InsertEdgeEntry(borders[0].edge, borders[0].edge ? _Faces[0] : nullptr, borders[0].line, 1);
  InsertEdgeEntry(borders[1].edge, borders[1].edge ? _Faces[1] : nullptr, borders[1].line, 0);
  SetEdgeOrder(1);
  return kApplies;
}

// A side with no face or surface, no line, or an end not found on its line is skipped, not
// refused: it answers kApplies and leaves oBorder empty. In spline mode its end stays empty too,
// and JoinBySpline then answers kNoPCurve.
int ZIMSmartJoint::BuildBorder(int iSide, const ZIMMathPoint& iJointPoint, double iResolution,
                               ZIMTopologicalOperator* iOperator, Border& oBorder, SplineEnd& oSplineEnd) {
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  ZIMBody* body = _MacroTool->GetCreationBody();
  const int position = _MacroTool->GetPosRolling(iSide + 1);
  ZIMFace* face = _Faces[iSide];
  if (!face || !face->GetSurface()) return kApplies;
  const ZIMSurParam& start = _Params[2 * iSide];
  const ZIMSurParam& end = _Params[2 * iSide + 1];
  ZIMPLine* line = _Factory->CreatePLine(start, end, face->GetSurface());
  if (!line) return kApplies;
  const std::optional<ZIMCrvParam> startParam = ParamOnLine(line, start, iResolution);
  const std::optional<ZIMCrvParam> endParam = ParamOnLine(line, end, iResolution);
  if (!startParam || !endParam) {
    _Factory->Remove(line);
    return kApplies;
  }

  // The border edge, on a curve of the line, running from the last section towards the joint.
  ZIMEdge* edge = body->CreateEdge();
  if (!edge) return kNoNewEdge;
  ZIMEdgeCurve* curve = _Factory->CreateSimCurve(line);
  // The orientation makes the edge run from the section to the joint whatever the line's own
  // sense: a start at 0.8 and an end at 0.2 give -1.
  edge->SetCurve(curve, endParam->GetValue() < startParam->GetValue() ? -1 : 1);
  _Factory->Remove(line);
  _Factory->Remove(curve);

  ZIMTopRibNuplet* section = _Rib->GetNuplet(_LastIndices[iSide]);
  // A null vertex is an end still to be determined by CreateBorder, which gets both pointers by
  // address: the start on a target side, the joint end in spline mode. The steps below read them
  // back, so they must follow this call.
  ZIMVertex* first = IsTargetSet(iSide) ? nullptr : section->GetEndVertex(_Direction, position);
  ZIMVertex* second = _IsSplineMode ? nullptr : _JointVertex;
  CreateBorder(body, config, edge, &*startParam, &*endParam, face, &first, &second, line);
  if (!ClipEdgeOnFace(edge, face)) return kNotClipped;

  if (IsTargetSet(iSide)) {
    const int code = SetTargetAtBorderStart(iSide, first, section, position, face, iJointPoint, iResolution, iOperator);
    if (code != kApplies) return code;
  }
  if (_IsSplineMode) {
    const int code = FindSplineEnd(second, face, body, iOperator, oSplineEnd);
    if (code != kApplies) return code;
  }
  oBorder = {edge, line};
  return kApplies;
}

int ZIMSmartJoint::SetTargetAtBorderStart(int iSide, ZIMVertex* iStart, ZIMTopRibNuplet* iSection, int iPosition,
                                          ZIMFace* iFace, const ZIMMathPoint& iJointPoint, double iResolution,
                                          ZIMTopologicalOperator* iOperator) {
  SetTargetVertex(iSide, iStart, false);
  // The start vertex has to lie on an edge of the face's border, since that edge becomes the
  // target cell and gives the target direction.
  ZIMEdge* carrier = CarryingEdge(iOperator, iStart, iFace);
  if (!carrier) return kTargetNotOnEdge;
  SetTargetCell(iSide, carrier);
  ZIMTopRibSupport* support = iSection->GetSupp(iPosition);
  ZIMCell* supportCell = support ? support->GetSuppCell() : nullptr;
  ZIM_RETURN_IF_NULL(supportCell, kSupportNotFace);
  // The target face is taken from the section's support, not from iFace.
  auto* supportFace = ZIMCast<ZIMFace>(supportCell);
  if (!supportFace) return kSupportNotFace;
  SetTargetFace(iSide, supportFace);

  // The target direction follows the carrier away from the joint, then the strategy's direction.
  ZIMCrvParam param;
  ZIMMathVector tangent(1, 0, 0);
  if (TopologicalBasic::GetGeometryOn(iStart, carrier, param)) carrier->EvalTangent(param, tangent);
  // With the joint at the origin, a start at (5, 0, 0) and a tangent (-1, 0, 0), the product is -5
  // and the tangent turns to (1, 0, 0). If the vertex has no parameter on the carrier, the initial
  // X direction goes through the same test.
  if (Dot(iStart->GetMathPoint() - iJointPoint, tangent) < iResolution) tangent = -tangent;
  SetTargetDirection(iSide, ZIMMathDirection(tangent.Normalized() * _Direction));
  return kApplies;
}

int ZIMSmartJoint::FindSplineEnd(ZIMVertex* iEnd, ZIMFace* iFace, ZIMBody* iBody, ZIMTopologicalOperator* iOperator,
                                 SplineEnd& oSplineEnd) {
  oSplineEnd.vertex = iEnd;
  oSplineEnd.edge = CarryingEdge(iOperator, iEnd, iFace);
  if (!oSplineEnd.edge) return kSplineEndNotOnEdge;
  ZIMListPtrZIMFace bounded;
  TopologicalBasic::GetBnddFaces(oSplineEnd.edge, iBody, bounded);
  // The list counts from 1. Only an edge between exactly two faces has a definite face opposite
  // iFace; otherwise the face stays null and JoinBySpline refuses.
  if (bounded.Size() == 2) oSplineEnd.face = bounded[1] == iFace ? bounded[2] : bounded[1];
  return kApplies;
}

int ZIMSmartJoint::JoinBySpline(const std::array<SplineEnd, 2>& iEnds, const ZIMMathPoint& iJointPoint,
                                double iResolution) {
  ZIMSoftwareConfiguration* config = _MacroTool->GetSoftwareConfiguration();
  ZIMBody* body = _MacroTool->GetCreationBody();
  // The shell is that of the first rolling support, and the one spline laid on it serves both
  // sides.
  auto* shell = ZIMCast<ZIMShell>(_MacroTool->GetSupportDomain(_MacroTool->GetPosRolling(1)));
  if (!shell) return kNoSupportShell;
  std::array<ZIMMathVector, 2> tangents;
  for (int i = 0; i < 2; ++i) {
    ZIMCrvParam param;
    // The tangent is taken along the carrying edge, from its curve on the face across it, where
    // the spline is to run.
    ZIMPCurve* pcurve =
        iEnds[i].edge && iEnds[i].face
            ? TopologicalBasic::GetGeometryOn(config, iEnds[i].vertex, iEnds[i].edge, iEnds[i].face, param)
            : nullptr;
    if (!pcurve) return kNoPCurve;
    const ZIMCrvEvalLocal local = pcurve->EvalAt(param.GetValue(), 1);
    tangents[i] = local.GetFirstDeriv().Normalized();
    const double along = Dot(iJointPoint - local.GetPoint(), tangents[i]);
    // The first tangent must point to the joint and the second away from it, so that the spline
    // keeps one sense of travel. With the joint at x = 0 and ends at x = -4 and x = 4, both
    // tangents become +X.
    if (i == 0 ? along < iResolution : along >= iResolution) tangents[i] = -tangents[i];
  }
  ZIMSplineOnShell spline;
  spline.Set(shell, body, nullptr, config);
  spline.SetStart(iEnds[0].vertex, &tangents[0], iEnds[0].face, nullptr, nullptr, nullptr);
  spline.SetEnd(iEnds[1].vertex, &tangents[1], iEnds[1].face, nullptr);
  spline.SetSize(3 * _Size);
  spline.Run(false);
  int support = 0;
  // The retrieved ribbon is owned here and deleted on return, so its edges are collected before
  // that. A track that crosses a sharp edge of the support is refused.
  std::unique_ptr<ZIMRlmRib> track(spline.RetrieveRib(&support));
  if (!track || track->IsCrossingSharpEdge(support, nullptr)) return kNoSpline;
  CollectEdgeTracks(track.get(), support);
  return kApplies;
}
