// The pointing end of a fillet ribbon that rolls on a keep edge: the end section is replaced by two edges, along the
// keep edge and along the face's border edge, that meet at one new vertex at the pointed end.

#include "fillet/ends/ZIMSmartPointingKeepEdge.h"

#include <array>
#include <vector>

#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// The point of an edge at the pointed vertex, which must bound it; null when it does not.
ZIMPointOnEdgeCurve* EndAtVertex(ZIMEdge* iEdge, ZIMVertex* iVertex) {
  if (iEdge->GetStartVertex() == iVertex) return iEdge->GetPoint(kSideStart);
  if (iEdge->GetEndVertex() == iVertex) return iEdge->GetPoint(kSideEnd);
  return nullptr;
}

/// The point of a section's end vertex on an edge that the track follows: its own point on the edge, else the track's
/// end point, which lies on the same curve.
ZIMPointOnEdgeCurve* PointOnEdge(ZIMTopRibNuplet* iSection, int iEnd, int iSupport, ZIMVertex* iVertex,
                                 ZIMEdge* iEdge) {
  if (ZIMPointOnEdgeCurve* point = TopologicalBasic::GetGeometryOn(iVertex, iEdge)) return point;
  return iSection->GetEndPointOnEdgeCurve(iEnd, iSupport);
}

}  // namespace

ZIMSmartPointingKeepEdge::ZIMSmartPointingKeepEdge(ZIMBlendRib* iRib, int iDirection)
    : ZIMSmartRibEnd(iRib, iDirection) {}

ZIMSmartPointingKeepEdge::~ZIMSmartPointingKeepEdge() = default;

int ZIMSmartPointingKeepEdge::GetType() const { return kPointingKeepEdge; }

int ZIMSmartPointingKeepEdge::ComputeTargetDef() {
  // A missing link refuses the strategy: answering 0 would make it apply.
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, kAlreadyPointed);

  const int end = _Rib->GetEndNupletIndex(_Direction);
  ZIMTopRibNuplet* section = _Rib->GetNuplet(end);
  const std::array<int, 2> positions = {_MacroTool->GetPosRolling(1), _MacroTool->GetPosRolling(2)};
  ZIMVertex* firstEnd = section->GetEndVertex(_Direction, positions[0]);
  if (firstEnd && firstEnd == section->GetEndVertex(_Direction, positions[1])) return kAlreadyPointed;

  // The keep side: an edge support that the section is in, whose end contact is not on a border.
  for (int s = 0; s < 2 && _KeepSide < 0; ++s) {
    auto* edge = ZIMCast<ZIMEdge>(section->GetSupp(positions[s])->GetSuppCell());
    if (!edge || !(section->GetSolTypeOnSupport(positions[s]) & kSolIn)) continue;
    _KeepEdge = edge;
    if (!(section->GetSupContact(_Direction, positions[s]).GetContactType() & kContactOnBorder)) _KeepSide = s;
  }
  if (_KeepSide < 0) return kNoKeepEdge;

  // The other side rolls on a face and leaves the section across its border edge.
  const int other = 1 - _KeepSide;
  auto* face = ZIMCast<ZIMFace>(section->GetSupp(positions[other])->GetSuppCell());
  if (face && (section->GetSolTypeOnSupport(positions[other]) & kSolIn)) _Face = face;
  const ZIMSupContact inner = section->GetSupContact(-_Direction, positions[other]);
  if (inner.GetContactType() & kContactOnBorder) _BorderEdge = ZIMCast<ZIMEdge>(inner.GetLinkCell());
  if (!_Face || !_BorderEdge) return kNoFaceOrBorderEdge;

  ZIMListPtrZIMCell common;
  TopologicalBasic::GetCommonBorderCells(_BorderEdge, _KeepEdge, common);
  if (common.Size() != 1 || !ZIMCast<ZIMVertex>(common[1])) return kNoSingleCommonVertex;
  _PointedVertex = static_cast<ZIMVertex*>(common[1]);

  ZIMBlendNuplet* blendSection = ToBlendNuplet(section);
  ZIMVertex* point = nullptr;
  bool flag = false;
  if (!blendSection || !blendSection->AnalyzeIfPointedBlend(_Direction, point, flag) || point != _PointedVertex)
    return kNotPointedThere;

  _LastIndices = {end, end};
  _StartIndex = end;
  return kApplies;
}

int ZIMSmartPointingKeepEdge::ComputeRibDeformation() {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool && _Factory && _BorderEdge && _KeepEdge, 0);

  ZIMPointOnEdgeCurve* borderEnd = EndAtVertex(_BorderEdge, _PointedVertex);
  if (!borderEnd) return kBorderEdgeNotAtPoint;
  ZIMPointOnEdgeCurve* keepEnd = EndAtVertex(_KeepEdge, _PointedVertex);
  if (!keepEnd) return kKeepEdgeNotAtPoint;

  // Where the two new edges start: the inner ends of the last sections of the two sides.
  const int other = 1 - _KeepSide;
  const int keepPosition = _MacroTool->GetPosRolling(_KeepSide + 1);
  const int otherPosition = _MacroTool->GetPosRolling(other + 1);
  const int keepIndex = _LastIndices[_KeepSide];
  const int otherIndex = _LastIndices[other];
  ZIMTopRibNuplet* keepSection = _Rib->GetNuplet(keepIndex);
  ZIMTopRibNuplet* otherSection = _Rib->GetNuplet(otherIndex);
  ZIMVertex* startOnKeep = keepSection->GetEndVertex(-_Direction, keepPosition);
  ZIMVertex* startOnBorder = otherSection->GetEndVertex(-_Direction, otherPosition);
  // A side without a start gives no new edge: a failure, not a deformation done.
  ZIMPointOnEdgeCurve* keepStart =
      startOnKeep ? PointOnEdge(keepSection, -_Direction, keepPosition, startOnKeep, _KeepEdge) : nullptr;
  // The other side's track lies on the face, not along the border edge: only the vertex's own point on it will do.
  ZIMPointOnEdgeCurve* borderStart =
      startOnBorder ? TopologicalBasic::GetGeometryOn(startOnBorder, _BorderEdge) : nullptr;
  if (!keepStart) return kKeepEdgeNotAtPoint;
  if (!borderStart) return kBorderEdgeNotAtPoint;

  // The new vertex at the pointed end lies on both curves. Each new edge runs from its start to it, against its edge's
  // sense when that edge starts at the pointed vertex.
  ZIMBody* body = _MacroTool->GetCreationBody();
  ZIMVertex* point = body->CreateVertex(_Factory->CreateMacroPoint({borderEnd, keepEnd}));
  ZIMEdge* alongKeep = body->CreateEdge(_KeepEdge->GetCurve(), startOnKeep, keepStart, point, keepEnd);
  ZIMEdge* alongBorder = body->CreateEdge(_BorderEdge->GetCurve(), startOnBorder, borderStart, point, borderEnd);

  _Rib->SplitTrackOnNuplet(-_Direction, keepIndex, false, false, nullptr);
  _Rib->SplitTrackOnNuplet(-_Direction, otherIndex, false, false, nullptr);
  keepSection->AddTrack(alongKeep, keepPosition, true);
  keepSection->SetOrientation(_Direction);
  ZIMListPtrZIMCell pieces;
  ZIMRawCollint solTypes;
  keepSection->CutEdgeWithEdge(alongKeep, _KeepEdge, _Direction, keepSection->GetSupp(keepPosition), pieces, solTypes);
  if (pieces.Size() != 1) return kCutNotSingle;

  otherSection->AddTrack(alongBorder, otherPosition, true);
  InsertEdgeEntry(alongBorder, _Face, _BorderEdge->GetPCurve(_Face), 0);
  SetEdgeOrder(1);
  return 0;
}
