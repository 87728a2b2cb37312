// The new curve of an edge: the intersection of its surfaces when it is sharp, their line of contact when it is smooth.

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMSurface.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/cell_tools.h"
#include "healing/model/ZIMTopHealContainer.h"
#include "healing/model/ZIMTopHealContext.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

namespace {

// Lengths, in resolutions.
constexpr double kLeastSearchedGap = 5;
// Compared with the straight distance between the ends, not with the length along the curve.
constexpr double kShortestHealedCurve = 5;
constexpr double kOddShift = 100;

// Shares of the model's tolerance.
constexpr double kGuideToleranceShare = 0.1;
constexpr double kGuideSlackShare = 0.01;

// The numbers of the starting points of an intersection.
constexpr int kStartExit = 0;
// These numbers follow the order in which CreateIntersection gives the points: the start guide
// first, then the end guide.
constexpr int kEndExit = 1;

// Works on its own copy of the limits, so the caller's box is unchanged.
ZIMSurLimits Holding(ZIMSurLimits iLimits, const ZIMSurParam& iStart, const ZIMSurParam& iEnd) {
  iLimits.AddInside(iStart);
  iLimits.AddInside(iEnd);
  return iLimits;
}

/// The box of a face and two guide parameters, widened by a length in space as far as the surface goes.
ZIMSurLimits WidenedBox(const ZIMFace& iFace, const ZIMSurface& iSurface, const ZIMSurParam& iStart,
                        const ZIMSurParam& iEnd, double iLength) {
  const double epsilon = ZIMGetTolerance(iSurface.GetFactory()).GetLengthEpsilon();
  // Turns a length in space into a parameter step by dividing by the speed of the surface: a
  // length of 0.01 with a U derivative of norm 2 gives 0.005. Where a derivative vanishes, as at a
  // pole, the length itself is used instead of dividing by almost zero.
  const auto marginAt = [&](const ZIMSurParam& iParam) {
    const ZIMSurEvalLocal local = iSurface.Eval(iParam, 1);
    const double speedU = local.GetDerivU().Norm(), speedV = local.GetDerivV().Norm();
    return ZIMMathVector2D(speedU > epsilon ? iLength / speedU : iLength,
                           speedV > epsilon ? iLength / speedV : iLength);
  };
  ZIMSurLimits box = Holding(*iFace.GetLimits(), iStart, iEnd);
  box.SetExtremities(box.GetLow() - marginAt(iStart), box.GetHigh() + marginAt(iEnd));
  // The widened box may pass the end of the surface's definition, so it is cut back to the largest
  // limits the surface allows.
  box.SetToIntersection(box, iSurface.GetMaxLimits());
  return box;
}

/// Whether a healed stretch has slid away from its guides as a whole, or has collapsed.
bool IsOddResult(const std::array<ZIMMathPoint, 2>& iGuides, const std::array<ZIMMathPoint, 2>& iEnds,
                 double iResolution, int iTag, bool iTrace) {
  const double startShift = iEnds[0].DistanceTo(iGuides[0]), endShift = iEnds[1].DistanceTo(iGuides[1]);
  const double limit = kOddShift * iResolution, chord = iEnds[0].DistanceTo(iEnds[1]);
  // Both ends must have moved far and by a similar amount. With a resolution of 0.001 the limit is
  // 0.1: shifts of 0.5 and 0.52 count as a slide, while 0.5 and 0.02 do not, since one end stayed
  // near its guide.
  const bool hasSlid = startShift > limit && endShift > limit && std::abs(startShift - endShift) < limit;
  const bool hasCollapsed = chord < kShortestHealedCurve * iResolution;
  constexpr const char* kHeader = "\n\nZIMTopHealEdge::HealSharp Zarbi pour Edge_";
  if (iTrace && hasSlid)
    Trace(kHeader, iTag, "  dMP1MQ1 = ", startShift, " dMP2MQ2 = ", endShift,
          " dMP2MP1 = ", iGuides[0].DistanceTo(iGuides[1]), "\n\n");
  if (iTrace && hasCollapsed) Trace(kHeader, iTag, "  dMP2MP1 = ", chord, "\n\n");
  return hasSlid || hasCollapsed;
}

// The flexible path replaces the edge by a straight p-curve between its guides. That keeps the
// shape only if the input p-curve was straight as well, so anything else throws.
void RequireLineOnPlane(ZIMTopOpFace& iFace, const ZIMPCurve* iPCurve) {
  if (!iFace.IsSurfaceOfType6090004() || !iPCurve || !iPCurve->IsATypeOf(kPLineType)) ThrowBadTopology();
}

}  // namespace

// Picks the way to heal the edge and reports whether it now has a new curve. The edge must be
// ready and not yet healed, and a free border is accepted only when free borders are to be healed.
bool ZIMTopHealEdge::ComputeHealedCurve() {
  if (_Healed || !IsReady() || (IsFreeBorder() && !_HealFreeBorders)) ThrowBadTopology();
  // A missing guide is tolerated only in a smooth-only run and only at a frozen vertex. The edge
  // is then marked invalidated and stays without a new curve; any other case throws.
  if (!_StartGuide || !_EndGuide) {
    const ZIMTopHealContext* context = ContextOf(*this);
    const auto [start, end] = HealEndsOf(*this);
    ZIM_RETURN_IF_NULL(context && start && end, false);
    if (!context->GetSmoothOnly() || (!_StartGuide && !start->IsFrozen()) || (!_EndGuide && !end->IsFrozen()))
      ThrowBadTopology();
    _Invalidated = true;
    return false;
  }

  // One smooth end is enough for the smooth method; the sharp one needs both ends sharp.
  const bool isSmoothAtStart = IsLocallySmooth(_StVertex), isSmoothAtEnd = IsLocallySmooth(_EnVertex);
  if (isSmoothAtStart || isSmoothAtEnd)
    HealSmooth(isSmoothAtStart, isSmoothAtEnd);
  else
    HealSharp();
  // Kept for every edge, the intersections would take a quarter of the healing's memory.
  if (_Healed) _Intersection.reset();
  // In flexible mode a failure cannot be passed over quietly, so a counted one becomes an error
  // for the caller.
  if (_FlexibleMode && _NbKO != 0) ThrowBadTopology();
  return _Healed;
}

// Steps that the sharp and the smooth healing share

bool ZIMTopHealEdge::HasSidesAndGuides() const {
  return _Face1 && _Face2 && _Surf1 && _Surf2 && _StartGuide && _EndGuide;
}

void ZIMTopHealEdge::CreateIntersection() {
  // An edge gets a single intersection attempt; a leftover object or curve count means that it was
  // already tried.
  if (_Intersection || _NbCurves != 0) ThrowBadTopology();
  _Intersection =
      std::make_unique<ZIMIntersectionSurSurWithInits>(GetFactory(), GetSoftwareConfiguration(), _Surf1, _Surf2);
  _Intersection->SetStartingPoints({_StartGuide->param1, _EndGuide->param1}, {_StartGuide->param2, _EndGuide->param2},
                                   {}, true);
}

void ZIMTopHealEdge::HoldDomainNearFaces() {
  // The margin below needs _AbsTgtGap, which ComputeGaps fills in when the gap exceeds the
  // resolution.
  if (!_GapComputed) ComputeGaps();
  // Twice the tangential gap, but never less than ten resolutions. With a resolution of 0.001, a
  // gap of 0.02 gives 0.04 and a gap of 0.002 gives 0.01.
  const double margin = 2 * std::max(_AbsTgtGap, kLeastSearchedGap * _Resolution);
  _Intersection->HoldDomain(WidenedBox(*_Face1->GetCell(), *_Surf1, _StartGuide->param1, _EndGuide->param1, margin),
                            WidenedBox(*_Face2->GetCell(), *_Surf2, _StartGuide->param2, _EndGuide->param2, margin));
}

// Records that no usable curve was found and has the container freeze the edge. The count is
// raised first, so it holds even without a container.
void ZIMTopHealEdge::CountFailure(const char* iReason) {
  ++_NbKO;
  if (_DbgMode) Trace(iReason, GetCellTag());
  ZIMTopHealContainer* container = GetHealContainer();
  ZIM_RETURN_IF_NULL(container);
  container->SetFrozHEdge(this);
}

// Clears the curve, its p-curves and the healed flags together, so that no flag outlives the curve
// it describes. The failure count is left alone.
void ZIMTopHealEdge::ForgetHealedCurve() {
  _Healed = _HealedSharp = _HealedSmooth = false;
  _HealedCurve = nullptr;
  _HealedPCurve1 = _HealedPCurve2 = nullptr;
}

// Runs the prepared intersection and, on success, leaves its curve in _HealedCurve with _Healed
// set. The domain and the options must be set beforehand. After false the edge is unhealed, and
// the callers stop there.
bool ZIMTopHealEdge::RunIntersection(const char* iFailureReason) {
  if (!Succeeds([&] { _Intersection->Run(); })) {
    // A replaced surface cannot keep its old edges, so there the caller must hear of the failure.
    if (_FlexibleMode) ++_NbKO;
    return false;
  }
  _NbCurves = _Intersection->GetNumberOfCurves();
  // Exactly one curve is accepted: none leaves nothing to use, and several leave no way to choose
  // between them.
  if (_NbCurves != 1) {
    CountFailure(iFailureReason);
    return false;
  }
  // Places the intersection on its single curve before the healed curve is built.
  _Intersection->BeginningCurve();
  if (!_Intersection->NextCurve()) ThrowBadTopology();
  _HealedCurve = GetUpdatedHealedCurve();
  // A failure counted by now, including during the update of the curve, discards the result even
  // though a curve was found.
  if (_NbKO != 0) {
    ForgetHealedCurve();
    return false;
  }
  ZIM_RETURN_IF_NULL(_HealedCurve, false);
  _Healed = true;
  return true;
}

// Sharp edges

bool ZIMTopHealEdge::SkipHealSharp() {
  ZIM_RETURN_IF_NULL(GetCell(), false);
  if (_FlexibleMode) return IsOutsideGivenSurfaces();
  ZIM_RETURN_IF_NULL(HasSidesAndGuides(), false);
  if (IsFreeBorder()) ThrowBadTopology();
  return false;
}

bool ZIMTopHealEdge::IsOutsideGivenSurfaces() {
  if (!_FlexibleMode) ThrowInvalidInput();
  for (int index = 1; index <= GetNbFaces(); ++index) {
    const ZIMTopHealFace* face = GetHealFace(index);
    // A missing face counts as outside, so the edge is then left alone.
    ZIM_RETURN_IF_NULL(face, true);
    if (face->IsFlexible()) return false;
  }
  return true;
}

void ZIMTopHealEdge::HoldFlexibleSharpDomain() {
  ZIMSurLimits box1 = _Surf1->GetLimits(), box2 = _Surf2->GetLimits();
  // The new ends may lie outside the present limits, so the boxes are stretched to hold the guides
  // and then widened by twice the guides' distance in parameters. Guides at (0, 0) and (3, 4) on
  // the first surface give a margin of 10, used on both sides.
  if (_Face1->IsSurfaceOfType6090004() && _Face2->IsSurfaceOfType6090004()) {
    const double margin = 2 * _StartGuide->param1.DistanceTo(_EndGuide->param1);
    box1 = Holding(box1, _StartGuide->param1, _EndGuide->param1);
    box2 = Holding(box2, _StartGuide->param2, _EndGuide->param2);
    box1.Widen(margin, margin);
    box2.Widen(margin, margin);
  }
  _Intersection->HoldDomain(box1, box2);
}

// Finds where the edge starts and ends on the healed curve. Fewer than two exits throw, whereas an
// exit without a point, or a parameter that cannot be carried over, returns false and lets
// HealSharp count a failure.
bool ZIMTopHealEdge::ReadSharpExits() {
  const ZIMMathSetOfLongs& exits = _Intersection->GetExitNumero();
  if (exits.Size() < 2) ThrowBadTopology();
  ZIMCrvParam start, end;
  if (!_Intersection->GetExitPoint(kStartExit, start) || !_Intersection->GetExitPoint(kEndExit, end)) return false;

  // An exit parameter may belong to either p-curve, so the one that the start refers to is taken
  // as the source for converting both ends to the healed curve.
  const ZIMPCurve* source = start.RefersTo(_HealedPCurve1) ? _HealedPCurve1 : _HealedPCurve2;
  _StartParam = _HealedCurve->GetEquivalentParam(start, source, _HealedCurve);
  _EndParam = _HealedCurve->GetEquivalentParam(end, source, _HealedCurve);
  if (_StartParam.RefersTo(_HealedCurve) && _EndParam.RefersTo(_HealedCurve)) return true;
  if (_DbgMode) Trace(" \n ZIMTopHealEdge : Parametres encore pourris!");
  return false;
}

// Intersects the two surfaces between the guides, then checks the result in stages: a single
// curve, p-curves on both surfaces, readable ends, and ends that stay plausibly near the guides. A
// failure at the ends drops the curve that was already found.
void ZIMTopHealEdge::HealSharp() {
  const ZIMTopHealContext* context = ContextOf(*this);
  if ((context && context->GetSmoothOnly()) || _KeepFPCforBorder) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(GetCell() && HasSidesAndGuides());
  if (SkipHealSharp()) return;

  CreateIntersection();
  // In flexible mode the search box comes from the surfaces' own limits, so the old gap plays no
  // part in it.
  if (_FlexibleMode)
    HoldFlexibleSharpDomain();
  else
    HoldDomainNearFaces();
  short inputOrientation = 1;
  // The call also fills inputOrientation, which is needed at the end to relate the new curve to
  // the old one.
  ZIM_RETURN_IF_NULL(GetCell()->GetCurve(&inputOrientation) && GetPCurveByIndex(kFirstFace) &&
                     GetPCurveByIndex(kSecondFace));
  _Intersection->SetNonCutting(true);
  if (!RunIntersection("\nHealSharp : pas de courbe trouvee pour l'edge ")) return;
  _HealedSharp = true;
  _HealedPCurve1 = _HealedCurve->GetPCurve(_Surf1);
  _HealedPCurve2 = _HealedCurve->GetPCurve(_Surf2);
  ZIM_RETURN_IF_NULL(_HealedPCurve1 && _HealedPCurve2);

  if (!ReadSharpExits()) {
    // The curve is dropped before the failure is counted, so a frozen edge does not keep half a
    // result.
    ForgetHealedCurve();
    return CountFailure("\nHealSharp : pas de recv des inits/exits pour l'edge ");
  }
  if (IsOddResult({_Surf1->EvalPoint(_StartGuide->param1), _Surf1->EvalPoint(_EndGuide->param1)},
                  {_HealedCurve->EvalPoint(_StartParam), _HealedCurve->EvalPoint(_EndParam)}, _Resolution, GetCellTag(),
                  _DbgMode)) {
    ForgetHealedCurve();
    return CountFailure("\nHealSharp : HealSharp Zarbi conduit a invalider l'edge ");
  }
  // The edge runs along the new curve when its start has the lower parameter, and against it
  // otherwise.
  _HOri = _StartParam < _EndParam ? 1 : -1;
  // Compares the new curve with the input curve: if the edge runs against both, -1 times -1 gives
  // 1, and the two curves run the same way.
  _HOriRel = inputOrientation * _HOri;
  if (_DbgMode) Trace("\nHealSharp : courbe std trouvee pour l'edge ", GetCellTag(), "                ");
}

// Smooth edges

bool ZIMTopHealEdge::InvalidateHealSmooth() {
  ZIM_RETURN_IF_NULL(GetCell(), false);
  if (_FlexibleMode) return IsOutsideGivenSurfaces();
  const auto [start, end] = HealEndsOf(*this);
  ZIM_RETURN_IF_NULL(HasSidesAndGuides() && start && end, false);
  if (start->IsTargetPointImposed() || end->IsTargetPointImposed() || IsScar()) return false;
  if (!IsFree()) ThrowBadTopology();

  // Both gaps must be computed before they are compared with the tolerance below.
  start->ComputeGap(true, true);
  end->ComputeGap(true, true);
  if (start->IsGapAboveTolerance() || end->IsGapAboveTolerance()) return false;
  if (_DbgMode) Trace("\n Invalidation du HealSmooth sur ", GetCellTag(), " par recup du gap de vertex!");
  return true;
}

// Sets how far the result may stray from the input p-curves. It starts at a tenth of _Tolerance
// and grows to cover the gaps at the guides. With a _Tolerance of 0.01 it starts at 0.001; a start
// gap of 0.003 raises it to 0.0031, and an end gap of 0.002 then changes nothing.
double ZIMTopHealEdge::ComputeGuideTolerance() {
  const double slack = kGuideSlackShare * _Tolerance;
  double tolerance = kGuideToleranceShare * _Tolerance, startGap = 0, endGap = 0;
  if (GetStartGuideGap(startGap) && startGap > tolerance) tolerance = slack + startGap;
  if (GetEndGuideGap(endGap) && endGap > tolerance) tolerance = slack + endGap;

  ZIM_RETURN_IF_NULL(_StVertex && _EnVertex && GetCell(), 0);
  // Vertices this close mean either a tiny edge or a closed one, and the length below tells the
  // two apart.
  if (_StVertex->GetBarycentre().DistanceTo(_EnVertex->GetBarycentre()) > tolerance) return tolerance;
  const double length = GetCell()->GetLength(), gap = std::max(startGap, endGap);
  // For an edge of almost no length the tolerance is at least two resolutions.
  if (length <= slack) return _Resolution + std::max(gap, _Resolution);
  // A long closed edge keeps the tolerance. For a short one it is lowered so that it does not
  // cover the whole edge: with a slack of 0.0001, a resolution of 0.0002, no gap and a length of
  // 0.0008, it drops from 0.001 to 0.0002.
  return length > tolerance ? tolerance : std::max(_Resolution + gap, slack);
}

// Gives the intersection the input p-curves to follow and returns the number of the exit at their
// low end, which ReadSmoothExits needs to tell the direction of the result. Empty means that an
// input curve is missing.
std::optional<int> ZIMTopHealEdge::GuideByInputPCurves() {
  short curveOnEdge = 1, pcurve1OnEdge = 1, pcurve2OnEdge = 1;
  ZIMCrvLimits limits1, limits2;
  const ZIMEdgeCurve* curve = GetCell()->GetCurve(&curveOnEdge);
  ZIM_RETURN_IF_NULL(curve, std::nullopt);
  const ZIMPCurve* pcurve1 = GetPCurveAndLimits(kFirstFace, &pcurve1OnEdge, &limits1);
  const ZIMPCurve* pcurve2 = GetPCurveAndLimits(kSecondFace, &pcurve2OnEdge, &limits2);
  ZIM_RETURN_IF_NULL(pcurve1 && pcurve2, std::nullopt);
  const short relative = static_cast<short>(pcurve1OnEdge * pcurve2OnEdge);
  // The p-curves' relative direction is found both through the edge and through its curve; if the
  // two disagree, the exits could not be matched to the ends.
  if (relative != curve->GetOrientation(pcurve1) * curve->GetOrientation(pcurve2)) ThrowBadTopology();

  // If the first p-curve runs along its curve but the curve runs against the edge, 1 times -1
  // gives -1: the low end is then at the edge's end, and lowExit is 1.
  const bool runsWithEdge = curve->GetOrientation(pcurve1) * curveOnEdge != -1;
  const int lowExit = runsWithEdge ? kStartExit : kEndExit, highExit = runsWithEdge ? kEndExit : kStartExit;
  _Intersection->UseGuidePCurves(pcurve1, pcurve2, limits1, limits2, relative, ComputeGuideTolerance(), lowExit,
                                 highExit);
  return lowExit;
}

void ZIMTopHealEdge::ReadSmoothExits(int iLowExit) {
  const ZIMMathSetOfLongs exits = _Intersection->GetExitNumero();
  if (exits.Size() != 2 || (exits[0] != kStartExit && exits[0] != kEndExit)) ThrowBadTopology();
  short curveOnEdge = 1;
  const ZIMEdgeCurve* input = GetCell()->GetCurve(&curveOnEdge);
  // The orientation of the healed curve against the input curve, on the assumption that the healed
  // stretch runs the same way as the guide.
  const int alongGuide =
      _HealedCurve->GetOrientation(_HealedPCurve1) * input->GetOrientation(GetPCurveByIndex(kFirstFace));
  // Meeting the guide's low end first confirms that assumption; meeting the other end first means
  // the stretch runs backwards, so the sign is turned.
  _HOriRel = exits[0] == iLowExit ? alongGuide : -alongGuide;
  // Multiplying by the input curve's orientation on the edge turns the relation to that curve into
  // a relation to the edge.
  _HOri = static_cast<short>(_HOriRel * curveOnEdge);

  // The update of a free border may have set them, on a curve of another parameter than the intersection's.
  if (_StartParam.IsSet() && _EndParam.IsSet()) return;
  _Intersection->GetExitPoint(kStartExit, _StartParam);
  _Intersection->GetExitPoint(kEndExit, _EndParam);
}

// Follows the input p-curves along the contact of the two surfaces. An edge whose vertices already
// close is left alone, and in flexible mode a straight join of the guides is tried before any
// intersection is made.
void ZIMTopHealEdge::HealSmooth(bool iSmoothAtStart, bool iSmoothAtEnd) {
  ZIM_RETURN_IF_NULL(GetCell());
  if (!iSmoothAtStart && !iSmoothAtEnd) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(HasSidesAndGuides());
  if (InvalidateHealSmooth() || (_FlexibleMode && HealFlexible())) return;
  if (!_3DSketcherMode && !IsFreeBorder()) {
    const ZIMTopSharpness sharpness = GetCell()->GetSharpness(_Face1->GetCell(), _Face2->GetCell());
    // An unknown sharpness does not overwrite the value that the edge already has.
    if (sharpness.kind != kUnknownSharpness) _Sharpness = sharpness;
  }

  CreateIntersection();
  _Intersection->SetCheckSurfsOverlap(false);
  if (_FlexibleMode)
    _Intersection->HoldDomain(_Surf1->GetLimits(), _Surf2->GetLimits());
  else
    HoldDomainNearFaces();
  _Intersection->SetOnlyTangentComputation(true);
  // Comes after the intersection is created and before it runs, since the guides are set on that
  // object.
  const std::optional<int> lowExit = GuideByInputPCurves();
  if (!lowExit || !RunIntersection("\nHealSmooth : pas de courbe trouvee pour l'edge ")) return;
  _HealedSmooth = true;

  // With one surface on both sides, a search by surface cannot tell the two p-curves apart, so
  // they are assigned separately.
  if (_Surf1 == _Surf2 && TellsSeamSidesApart()) {
    AssignSameSurfacePCurves();
  } else {
    _HealedPCurve1 = _HealedCurve->GetPCurve(_Surf1);
    _HealedPCurve2 = _HealedCurve->GetPCurve(_Surf2);
  }
  ZIM_RETURN_IF_NULL(_HealedPCurve1 && _HealedPCurve2);
  // Needs _HealedPCurve1, which gives the direction of the healed curve.
  ReadSmoothExits(*lowExit);
  if (_DbgMode) Trace("\nHealSmooth : courbe std trouvee pour l'edge ", GetCellTag(), "                    ");
}

// Straight edges of planar faces whose surface is replaced

bool ZIMTopHealEdge::HealFlexible() {
  ZIM_RETURN_IF_NULL(_FlexibleMode && !_Healed, false);
  if (IsFreeBorder()) return HealFlexibleFreeBorder();
  ZIM_RETURN_IF_NULL(_Face1 && _Face2, false);
  ResetPCurveIterator();
  // The p-curves come in the order of the faces, so each one is tested against its own face.
  RequireLineOnPlane(*_Face1, NextPCurve());
  RequireLineOnPlane(*_Face2, NextPCurve());
  return JoinGuidesByLines();
}

bool ZIMTopHealEdge::HealFlexibleFreeBorder() {
  ZIM_RETURN_IF_NULL(_FlexibleMode && !_Healed && IsFreeBorder() && _Face1, false);
  ResetPCurveIterator();
  RequireLineOnPlane(*_Face1, NextPCurve());
  return JoinGuidesByLines();
}

bool ZIMTopHealEdge::JoinGuidesByLines() {
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory && _StartGuide && _EndGuide, false);
  ZIMPCurve* line1 = factory->CreatePLine(_StartGuide->param1, _EndGuide->param1, _Surf1);
  // A free border may have no second surface; the single line then stands for both sides, and the
  // curve is built on it alone.
  const bool hasOneSurface = !_Surf2 || _Surf2 == _Surf1;
  ZIMPCurve* line2 = hasOneSurface ? line1 : factory->CreatePLine(_StartGuide->param2, _EndGuide->param2, _Surf2);
  ZIM_RETURN_IF_NULL(line1 && line2, false);
  // Both lines run from the start guide to the end guide, hence the orientation 1 for each.
  _HealedCurve = hasOneSurface ? factory->CreateSimCurve(line1) : factory->CreateSimCurve({line1, line2}, {1, 1});
  ZIM_RETURN_IF_NULL(_HealedCurve, false);
  _HealedPCurve1 = line1;
  _HealedPCurve2 = line2;
  _Healed = _HealedSmooth = true;
  // Provisional: the switch to the healed curve settles the orientation from the points at its ends.
  _HOriRel = 1;
  _HOri = GetCell()->GetOrientation();
  return true;
}
