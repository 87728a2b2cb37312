// The p-curves and the end points of the healed curve, and their transfer to the edge of the result.

#include <array>
#include <cmath>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealLoopCorner.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/cell_tools.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

namespace {

/// The steps in (u, v) from one side of an edge to the other, at its two ends.
using EndSteps = std::array<ZIMMathVector2D, 2>;

/// Whether the p-curves lie on either side of the seam across that coordinate, as the faces then do.
bool CrossesSeam(const EndSteps& iOfPCurves, const EndSteps& iOfFaces, int iAxis, double iPeriod) {
  // A step longer than half the period means that the two sides lie at opposite ends of the
  // domain. With a period of 360, a step of 358 crosses the seam and a step of 2 does not.
  const auto crosses = [&](const ZIMMathVector2D& iStep) { return std::abs(iStep[iAxis]) > iPeriod / 2; };
  const bool answer = crosses(iOfPCurves[0]);
  // P-curves and faces, at both ends, must give the same answer. A mixed result would leave no
  // sound way to pair p-curves with faces.
  if (crosses(iOfPCurves[1]) != answer || crosses(iOfFaces[0]) != answer || crosses(iOfFaces[1]) != answer)
    ThrowBadTopology();
  return answer;
}

// Turns an unset parameter into an error, so that GetStartParam and GetEndParam never hand one
// out. HasParamAtVertex is the test to make beforehand.
ZIMCrvParam Required(const ZIMCrvParam& iParam) {
  if (!iParam.IsSet()) ThrowBadTopology();
  return iParam;
}

}  // namespace

bool ZIMTopHealEdge::TellsSeamSidesApart() const {
  return _3DSketcherMode ||
         HasLevel(ZIMQRXVersionLevel_Fillet_R17SP5, GetSoftwareConfiguration(), "SwitchToHealedPCurves");
}

// Pairs the p-curves of the healed curve with the two faces when both lie on one surface. With a
// single p-curve both sides share it; with two, the step from one p-curve to the other is compared
// with the step from _Face1 to _Face2. It runs once, before either healed p-curve is set.
void ZIMTopHealEdge::AssignSameSurfacePCurves() {
  ZIM_RETURN_IF_NULL(_HealedCurve && !_HealedPCurve1 && !_HealedPCurve2 && _Surf1 && _Surf1 == _Surf2);
  const std::vector<ZIMPCurve*> pcurves = _HealedCurve->GetPCurves(_Surf1);
  ZIM_RETURN_IF_NULL(pcurves.size() == 1 || pcurves.size() == 2);
  _HealedPCurve1 = _HealedPCurve2 = pcurves[0];
  if (pcurves.size() == 1) return;
  // Records that there were two p-curves, even for a free border, where both sides keep the first.
  // ChooseResultPCurve refuses to tell the sides apart without this flag.
  _SeamPCurvesSet = true;
  if (IsFreeBorder()) return;
  _HealedPCurve2 = pcurves[1];
  const std::array<bool, 2> isClosed{_Surf1->IsClosedInU(), _Surf1->IsClosedInV()};
  // On a surface that is closed in neither direction there is no seam to compare across, and the
  // order given by the curve stands.
  if (!isClosed[0] && !isClosed[1]) return;

  const auto stepOfPCurves = [&](const ZIMCrvParam& iParam) {
    // The two p-curves need not share a parametrization, so the parameter of the edge curve is
    // converted for each before the (u, v) positions are subtracted.
    const auto placeOn = [&](const ZIMPCurve* iPCurve) {
      return iPCurve->EvalSurParam(_HealedCurve->GetEquivalentParam(iParam, _HealedCurve, iPCurve));
    };
    return placeOn(pcurves[1]) - placeOn(pcurves[0]);
  };
  const auto stepOfFaces = [&](ZIMTopOpVertex& iVertex) {
    return GetVertexPointOnFace(&iVertex, _Face2) - GetVertexPointOnFace(&iVertex, _Face1);
  };
  const EndSteps ofPCurves{stepOfPCurves(_HealedCurve->GetStartLimit()), stepOfPCurves(_HealedCurve->GetEndLimit())};
  const EndSteps ofFaces{stepOfFaces(*_StVertex), stepOfFaces(*_EnVertex)};
  const std::array<double, 2> periods{_Surf1->GetLimits().GetSizeU(), _Surf1->GetLimits().GetSizeV()};
  // The first closed direction in which the seam is crossed decides. If the p-curves step by +350
  // in u and the faces by -350, the product is negative and the p-curves are swapped, which puts
  // _HealedPCurve1 on the side of _Face1. If no direction is crossed, the order stays.
  for (int axis = 0; axis < 2; ++axis) {
    if (!isClosed[axis] || !CrossesSeam(ofPCurves, ofFaces, axis, periods[axis])) continue;
    if (ofPCurves[0][axis] * ofFaces[0][axis] <= 0) std::swap(_HealedPCurve1, _HealedPCurve2);
    return;
  }
}

// Makes the point that ends the healed curve at this vertex, from the parameters that the loop
// corners of the two faces have computed. Those corners must have been run, as GetParamOnPCurve
// throws otherwise.
void ZIMTopHealEdge::ComputePOEC(ZIMTopOpVertex* iVertex) {
  ZIM_RETURN_IF_NULL(GetCell() && iVertex);
  if (!IsReady()) ThrowBadTopology();
  if (IsFreeBorder()) return ComputePOECFreeBorder(iVertex);
  const bool atStart = IsAtStart(iVertex);
  ZIMPointOnEdgeCurve*& point = atStart ? _HealedStartPOEC : _HealedEndPOEC;
  // The point of an end is made once; the corners on both sides of the edge may each ask for it.
  if (point) return;

  ZIMEdgeCurve* curve = _HealedCurve ? _HealedCurve : GetCell()->GetCurve();
  // The iterator is run to its end for what it leaves in _PCrv1 and _PCrv2, which are read just
  // below.
  if (!_Healed && (!_PCrv1 || !_PCrv2)) {
    ResetPCurveIterator();
    while (NextPCurve()) continue;
  }
  ZIMPCurve* pcurve1 = _HealedPCurve1 ? _HealedPCurve1 : _PCrv1;
  ZIMPCurve* pcurve2 = _HealedPCurve2 ? _HealedPCurve2 : _PCrv2;
  ZIM_RETURN_IF_NULL(curve && pcurve1 && pcurve2);
  ZIMTopHealLoopCorner* corner1 = FindLoopCorner(*iVertex, *this, _Face1);
  ZIMTopHealLoopCorner* corner2 = FindLoopCorner(*iVertex, *this, _Face2);
  // Without both corners no point is made; the call only checks that their absence is legitimate.
  if (!corner1 || !corner2) return CheckMissingCorners(iVertex, corner1, corner2);

  // Of the two places that the corners give to the end, the outer one is kept, so that the edge reaches both.
  ZIM_RETURN_IF_NULL(GetFactory());
  const ZIMCrvParam param1 = corner1->GetParamOnPCurve(pcurve1), param2 = corner2->GetParamOnPCurve(pcurve2);
  // Parameters of different p-curves cannot be compared, so the second is first expressed on
  // pcurve1.
  const ZIMCrvParam param2On1 = curve->GetEquivalentParam(param2, pcurve2, pcurve1);
  // At the start the smaller parameter is the outer one, at the end the larger. With 0.2 and 0.1
  // at the start, the second is kept.
  bool keepsFirst = atStart ? param1 < param2On1 : param1 > param2On1;
  // When pcurve1 runs against the edge, its parameters fall from start to end and the choice is
  // reversed: of 0.2 and 0.1 at the start, 0.2 is then the outer one.
  if (_HOri * curve->GetOrientation(pcurve1) == -1) keepsFirst = !keepsFirst;
  point = GetFactory()->CreatePointOnEdgeCurve(keepsFirst ? pcurve1 : pcurve2, keepsFirst ? param1 : param2, curve);
  ZIM_RETURN_IF_NULL(point);
}

// A free border has one face, so the corner of _Face1 alone fixes the end and there is nothing to
// compare.
void ZIMTopHealEdge::ComputePOECFreeBorder(ZIMTopOpVertex* iVertex) {
  ZIM_RETURN_IF_NULL(GetCell() && iVertex);
  if (!IsReady()) ThrowBadTopology();
  ZIMPointOnEdgeCurve*& point = IsAtStart(iVertex) ? _HealedStartPOEC : _HealedEndPOEC;
  const ZIMTopHealLoopCorner* corner = FindLoopCorner(*iVertex, *this, _Face1);
  ZIM_RETURN_IF_NULL(corner);
  ZIMPCurve* pcurve = _HealedPCurve1 ? _HealedPCurve1 : (_PCrv1 ? _PCrv1 : GetPCurve(_Face1));
  ZIMEdgeCurve* curve = _HealedCurve ? _HealedCurve : GetCell()->GetCurve();
  ZIM_RETURN_IF_NULL(pcurve && curve && GetFactory());
  point = GetFactory()->CreatePointOnEdgeCurve(pcurve, corner->GetParamOnPCurve(pcurve), curve);
  ZIM_RETURN_IF_NULL(point);
}

// A corner may be missing only at an ordered vertex, beside an unhealed edge whose neighbour in
// that face is unhealed too. Anything else throws; the traces at the end change nothing.
void ZIMTopHealEdge::CheckMissingCorners(ZIMTopOpVertex* iVertex, ZIMTopHealLoopCorner* iCorner1,
                                         ZIMTopHealLoopCorner* iCorner2) {
  ZIMTopHealVertex* vertex = ZIMTopHealVertex::Cast(iVertex);
  if (!vertex) return;
  if (_Healed || !vertex->IsOrdered()) ThrowBadTopology();
  ZIMTopHealEdge *across1 = vertex->GetPreviousHEdge(this), *across2 = vertex->GetNextHEdge(this);
  ZIM_RETURN_IF_NULL(across1 && across2);
  // At a vertex with two edges, previous and next are the same edge, which must then share both
  // faces with this one.
  if (across1 == across2) {
    if (GetNbCommonFaces(across1) != 2) ThrowBadTopology();
  } else {
    // The order around the vertex does not say which neighbour lies in which face, so the pair is
    // lined up with _Face1 and _Face2 before each is checked against its own corner.
    if (GetCommonFace(across1) != _Face1) std::swap(across1, across2);
    if (GetCommonFace(across1) != _Face1 || GetCommonFace(across2) != _Face2) ThrowBadTopology();
  }
  if ((!iCorner1 && across1->IsHealed()) || (!iCorner2 && across2->IsHealed())) ThrowBadTopology();

  if (!_DbgMode || vertex->IsBorder()) return;
  if (!vertex->HasGap())
    Trace("\n  Pb corner sur edge non soignee pour un vertex a priori sans trou!");
  else if (vertex->GetGap() > _Resolution)
    Trace("\n  Pb corner sur edge non soignee pour un vertex a trou! gap = ", vertex->GetGap());
  else
    return;
  Trace("\n  tag ZIMEdge   : ", GetCellTag(), "\n  tag ZIMVertex : ", vertex->GetCellTag());
}

// The result is null until ComputePOEC has run for that end. If one vertex is both start and end,
// the start is returned.
ZIMPointOnEdgeCurve* ZIMTopHealEdge::GetPOEC(const ZIMTopOpVertex* iVertex, short* oSide) const {
  ZIM_RETURN_IF_NULL(iVertex && (iVertex == _StVertex || iVertex == _EnVertex), nullptr);
  if (oSide) *oSide = iVertex == _StVertex ? kSideStart : kSideEnd;
  return iVertex == _StVertex ? _HealedStartPOEC : _HealedEndPOEC;
}

ZIMCrvParam ZIMTopHealEdge::GetStartParam() const { return Required(_StartParam); }

ZIMCrvParam ZIMTopHealEdge::GetEndParam() const { return Required(_EndParam); }

ZIMCrvParam ZIMTopHealEdge::GetParamAtVertex(const ZIMTopOpVertex* iVertex) const {
  ZIM_RETURN_IF_NULL(iVertex, {});
  return IsAtStart(iVertex) ? GetStartParam() : GetEndParam();
}

bool ZIMTopHealEdge::HasParamAtVertex(const ZIMTopOpVertex* iVertex) const {
  ZIM_RETURN_IF_NULL(iVertex, false);
  return (IsAtStart(iVertex) ? _StartParam : _EndParam).IsSet();
}

void ZIMTopHealEdge::SwitchToHealedCurve() {
  if (!_HealedCurve || _HealedCurve == GetEdgeCurve()) return;
  if (std::abs(_HOriRel) != 1) {
    Trace("\n\n _HOriRel non defini!!\n\n");
    ThrowBadTopology();
  }
  ZIM_RETURN_IF_NULL(_HEdge && _HealedStartPOEC && _HealedEndPOEC);
  // From start to end, the parameter must grow when _HOri is 1 and fall when it is -1. With a
  // start at 5, an end at 2 and _HOri at 1, the product is -3 and _HOri becomes -1 before it is
  // passed on with the curve.
  if ((_HealedEndPOEC->GetParam(_HealedCurve) - _HealedStartPOEC->GetParam(_HealedCurve)) * _HOri < 0) {
    _HOri = static_cast<short>(-_HOri);
    if (_DbgMode) Trace("\n\n _HOriRel retoque pour Edge << ", GetCellTag(), "\n\n");
  }
  _HEdge->SetCurve(_HealedCurve, _HOri);
}

// A sole p-curve on the surface serves whichever side asks. Several are expected only when both
// faces share the surface, and then the pairing made by AssignSameSurfacePCurves decides.
ZIMPCurve* ZIMTopHealEdge::ChooseResultPCurve(const ZIMSurface* iSurface, int iSide) const {
  const auto [first, hasAnother] = _HealedCurve->GetFirstPCurve(iSurface);
  if (!hasAnother) return first;
  if (_Surf1 != _Surf2) ThrowBadTopology();
  if (!TellsSeamSidesApart()) {
    // When the sides are not told apart, taking the first is only right if both sides hold the
    // same p-curve.
    if (_HealedPCurve1 != _HealedPCurve2) ThrowBadTopology();
    return first;
  }
  if (!_SeamPCurvesSet) ThrowBadTopology();
  return iSide == kFirstFace ? _HealedPCurve1 : _HealedPCurve2;
}

void ZIMTopHealEdge::SwitchToHealedPCurves() {
  ZIM_RETURN_IF_NULL(GetCell());
  if (!_HealedCurve || _HealedCurve == GetEdgeCurve()) return;
  ZIM_RETURN_IF_NULL(_HEdge);
  for (const int side : {kFirstFace, kSecondFace}) {
    ZIMTopOpFace* face = GetFace(side);
    // The second side of a healed free border is _Face1 again, whose p-curve was set in the first
    // pass.
    if (side == kSecondFace && _HealFreeBorders && IsFreeBorder()) {
      if (face != _Face1) ThrowBadTopology();
    } else if (face) {
      ZIMFace* result = ResultFaceOf(face);
      ZIM_RETURN_IF_NULL(result);
      _HEdge->SetPCurve(result, GetSideInFace(face), ChooseResultPCurve(result->GetSurface(), side));
    }
  }

  // The sharpness describes the passage between two faces, so it is written only if the input edge
  // had one and both faces exist.
  if (!_Sharpness || !GetCell()->HasSharpness() || IsFreeBorder() || !_Face1 || !_Face2) return;
  ZIMTopHealContainer* container = GetHealContainer();
  ZIM_RETURN_IF_NULL(container);
  _HEdge->SetSharpness(_Face1->GetCell(), _Face2->GetCell(), _Sharpness->kind, _Sharpness->convexity,
                       container->GetResultShell());
}
