// Positions, tangents and sharpness at the ends of an edge.

#include <cmath>

#include "geometry/ZIMPCurve.h"
#include "healing/model/ZIMInfoTopObject.h"
#include "healing/model/ZIMTopOpContainer.h"
#include "healing/model/ZIMTopOpEdge.h"
#include "healing/model/ZIMTopOpFace.h"
#include "healing/model/ZIMTopOpVertex.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/bad_topology.h"
#include "topology/sharpness.h"

std::vector<ZIMMathPoint> ZIMTopOpEdge::GetVertexPoints(const ZIMTopOpVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex, {});
  std::vector<ZIMMathPoint>& known = IsAtStart(iVertex) ? _StPoints : _EnPoints;
  if (!HasFaces()) LinkFaces();
  if (!_IsReady) ThrowBadTopology();
  if (_StPoints.empty() && _EnPoints.empty()) RecoverStoredEndPoints();
  if (!known.empty()) return known;

  std::vector<ZIMMathPoint> points;
  for (const ZIMTopOpFace* face : {_Face1, _Face2}) {
    if (!face) continue;
    ZIMCrvParam param;
    const ZIMPCurve* pcurve =
        TopologicalBasic::GetGeometryOn(GetSoftwareConfiguration(), iVertex->GetCell(), _Edge, face->GetCell(), param);
    ZIM_RETURN_IF_NULL(pcurve, points);
    points.push_back(pcurve->EvalPoint(param));
  }
  known = points;
  return points;
}

void ZIMTopOpEdge::RecoverStoredEndPoints() {
  if (!_StPoints.empty() || !_EnPoints.empty()) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(GetContainer());
  if (auto* record = static_cast<ZIMInfoTopEdge*>(GetContainer()->GetInfoObject(_Edge))) {
    _StPoints = record->TakeStartPoints();
    _EnPoints = record->TakeEndPoints();
  }
}

ZIMMathPoint ZIMTopOpEdge::GetVertexPoint(const ZIMTopOpVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex && iVertex->GetCell(), {});
  const std::vector<ZIMMathPoint> points = GetVertexPoints(iVertex);
  if (points.size() == 2) return Middle(points[0], points[1]);
  if (points.empty() || !IsFreeBorder()) ThrowBadTopology();
  return points[0];
}

ZIMSurParam ZIMTopOpEdge::GetVertexPointOnFace(const ZIMTopOpVertex* iVertex, const ZIMTopOpFace* iFace) const {
  ZIM_RETURN_IF_NULL(iVertex && iFace, {});
  if (!_IsReady || (iVertex != _StVertex && iVertex != _EnVertex) || (iFace != _Face1 && iFace != _Face2))
    ThrowBadTopology();
  ZIMCrvParam param;
  const ZIMPCurve* pcurve =
      TopologicalBasic::GetGeometryOn(GetSoftwareConfiguration(), iVertex->GetCell(), _Edge, iFace->GetCell(), param);
  ZIM_RETURN_IF_NULL(pcurve, {});
  return pcurve->EvalSurParam(param);
}

ZIMMathVector ZIMTopOpEdge::GetTangentAtVertex(const ZIMTopOpVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex, {});
  if (!_IsReady) ThrowBadTopology();
  const bool atStart = IsAtStart(iVertex);
  std::optional<ZIMMathVector>& tangent = atStart ? _StTangent : _EnTangent;
  if (!tangent) {
    const std::optional<ZIMMathVector> inwards = _Edge->GetLeavingTangent(atStart ? kSideStart : kSideEnd);
    ZIM_RETURN_IF_NULL(inwards, {});
    tangent = -*inwards;
  }
  return *tangent;
}

double ZIMTopOpEdge::GetChord() {
  if (!_Chord) _Chord = GetVertexPoint(_StVertex).DistanceTo(GetVertexPoint(_EnVertex));
  return *_Chord;
}

double ZIMTopOpEdge::ComputeAngleWithGivenSurface(const ZIMTopOpVertex*) {
  ZIMQRXnull();
  return 0;
}

bool ZIMTopOpEdge::IsLocallySmooth(const ZIMTopOpVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex && _IsReady, false);
  if (_StVertex == _EnVertex) ThrowBadTopology();
  const bool atStart = IsAtStart(iVertex);
  std::optional<bool>& isSmooth = atStart ? _StVertexIsLocallySmooth : _EnVertexIsLocallySmooth;
  if (isSmooth) return *isSmooth;
  if (IsFreeBorder()) {
    _StVertexIsLocallySmooth = _EnVertexIsLocallySmooth = true;
    return true;
  }

  ZIM_RETURN_IF_NULL(_Face1 && _Face2, false);
  double& angle = atStart ? _StAngle : _EnAngle;
  if (_Face1->HasGivenSurface() || _Face2->HasGivenSurface()) {
    angle = ComputeAngleWithGivenSurface(iVertex);
  } else {
    const std::optional<ZIMCrvParam> param = _Edge->GetParam(atStart ? kSideStart : kSideEnd);
    ZIM_RETURN_IF_NULL(param && _Face1->GetCell() && _Face2->GetCell(), false);
    angle = _Edge->EvalSharpness(*param, _Face1->GetCell(), _Face2->GetCell());
  }
  isSmooth = std::abs(angle) < GetAngularTolerance();
  return *isSmooth;
}

double ZIMTopOpEdge::GetAngleAtVertex(const ZIMTopOpVertex* iVertex) {
  ZIM_RETURN_IF_NULL(iVertex, 0);
  if (!_IsReady) ThrowBadTopology();
  IsLocallySmooth(iVertex);
  const double angle = IsAtStart(iVertex) ? _StAngle : _EnAngle;
  if (angle == kUnsetMeasure) ThrowBadTopology();
  return angle;
}

bool ZIMTopOpEdge::IsSmooth() {
  if (_IsSmooth) return *_IsSmooth;
  if (IsFreeBorder()) return *(_IsSmooth = true);
  ZIMFace* face = _Face1 ? _Face1->GetCell() : nullptr;
  if (!face && GetShell()) ZIMTopTools::GetBnddFacesOnShell(_Edge, GetShell(), GetBody(), &face, 1);
  ZIM_RETURN_IF_NULL(face, false);
  _IsSmooth = IsSmoothEdge(GetSoftwareConfiguration(), _Edge, face, GetBody());
  return *_IsSmooth;
}
