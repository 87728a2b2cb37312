// A non-manifold edge is healed as a sharp edge between two of its faces; the other faces then take the new curve.

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/ZIMLayDownCrvSur.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealLoopCorner.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "healing/cells/ZIMTopMHealEdge.h"
#include "healing/cells/cell_tools.h"
#include "healing/model/ZIMMultiTabDouble.h"
#include "math/constants.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

namespace {

/// Fills a table of angles; an entry that is not below the bound has not been computed.
constexpr double kUnsetAngle = 100;
// The bound lies between the largest real angle, about 3.14, and the filler of 100, so a computed
// entry is recognised without comparing doubles for equality.
constexpr double kUnsetAngleBound = 99;

/// The first face on each surface. All must be planar.
ZIMListPtrZIMTopOpFace OneFacePerSurface(const ZIMListPtrZIMTopOpFace& iFaces) {
  ZIMList<ZIMSurface*> surfaces;
  ZIMListPtrZIMTopOpFace faces;
  for (ZIMTopOpFace* face : iFaces) {
    if (!face->IsSurfaceOfType6090004()) ThrowBadTopology();
    // Faces that share a surface cannot be intersected with each other, so one stands for them
    // all. Four faces on surfaces A, B, A, B give the first two.
    if (surfaces.AppendIfAbsent(face->GetSurface())) faces.Append(face);
  }
  return faces;
}

// Reduces a guide over many faces to the two-sided form that the base class works with. Both faces
// must have been added to the guide, or GetFaceParam throws.
std::unique_ptr<ZIMTopHealGuidePoint> GuideOfPair(const ZIMTopMHealGuidePoint& iGuide, ZIMTopOpFace* iFace1,
                                                  ZIMTopOpFace* iFace2) {
  ZIMSurface *surface1 = nullptr, *surface2 = nullptr;
  ZIMSurParam param1, param2;
  iGuide.GetFaceParam(iFace1, surface1, param1);
  iGuide.GetFaceParam(iFace2, surface2, param2);
  return MakeGuidePoint(surface1, surface2, param1, param2);
}

}  // namespace

// The pair is stored at the first successful choice, so ComputePOEC later gets the same two faces
// that were healed. With more than two distinct surfaces the squarest pair is taken; with exactly
// two, they must cross by at least the angular tolerance at both ends, or both outputs stay null.
void ZIMTopMHealEdge::ChooseHealFaces(ZIMTopOpFace*& oFace1, ZIMTopOpFace*& oFace2) {
  oFace1 = oFace2 = nullptr;
  // The negations turn the pointers into booleans, so this throws when just one of the two is set.
  if (!_HealFace1 != !_HealFace2) ThrowBadTopology();
  if (!_HealFace1) {
    const ZIMListPtrZIMTopOpFace candidates = OneFacePerSurface(_MFaces);
    if (candidates.Size() < 2) ThrowBadTopology();
    if (candidates.Size() > 2) {
      ChooseSquarestFaces();
    } else if (GetFaceAngleAtVertex(_StVertex, candidates[1], candidates[2]) >= GetAngularTolerance() &&
               GetFaceAngleAtVertex(_EnVertex, candidates[1], candidates[2]) >= GetAngularTolerance()) {
      _HealFace1 = candidates[1];
      _HealFace2 = candidates[2];
    }
  }
  oFace1 = _HealFace1;
  oFace2 = _HealFace2;
}

// Looks for the pair that meets most nearly at a right angle, where an intersection is best
// conditioned. The angles at the start vertex alone decide.
void ZIMTopMHealEdge::ChooseSquarestFaces() {
  // The returned angles are ignored: the calls are made to fill _StartAngles. Four faces give six
  // pairs, all above the diagonal of the table.
  for (int first = 1; first < _MFaces.Size(); ++first)
    for (int second = first + 1; second <= _MFaces.Size(); ++second)
      GetFaceAngleAtVertex(_StVertex, _MFaces[first], _MFaces[second]);
  ZIM_RETURN_IF_NULL(_StartAngles && _StartMGuide);
  int row = 0, column = 0;
  // Entries never computed, such as the diagonal, still hold 100 and are about 98 away from a
  // right angle. A real angle is at most about 1.57 away, so it wins.
  _StartAngles->FindNearest(ZIMPIBY2, row, column);
  _HealFace1 = _MFaces[row];
  _HealFace2 = _MFaces[column];
}

double ZIMTopMHealEdge::GetFaceAngleAtVertex(ZIMTopOpVertex* iVertex, ZIMTopOpFace* iFace1, ZIMTopOpFace* iFace2) {
  ZIM_RETURN_IF_NULL(iVertex && iFace1 && iFace2, 1.0);
  if (iVertex != _StVertex && iVertex != _EnVertex) ThrowInvalidInput();
  // Sorting makes the table symmetric in use: faces 3 and 1 share the entry of faces 1 and 3. The
  // braces matter, since that overload returns values; std::minmax with two plain arguments would
  // return references to temporaries that are gone after this line.
  const auto [row, column] = std::minmax({_MFaces.Locate(iFace1), _MFaces.Locate(iFace2)});
  // Row 0 means that at least one face is not on this edge; equal positions mean the same face was
  // passed twice.
  if (row == 0 || row == column) ThrowBadTopology();

  std::unique_ptr<ZIMMultiTabDouble>& angles = iVertex == _StVertex ? _StartAngles : _EndAngles;
  if (!angles) {
    angles = std::make_unique<ZIMMultiTabDouble>(_MFaces.Size(), _MFaces.Size());
    angles->Fill(kUnsetAngle);
  }
  if (const double known = angles->GetValue(row, column); known < kUnsetAngleBound) return known;

  const ZIMTopMHealGuidePoint* guide = (iVertex == _StVertex ? _StartMGuide : _EndMGuide).get();
  // The 1.0 answered on failure is not written to the table, so a later call computes the angle
  // once the guide exists.
  ZIM_RETURN_IF_NULL(guide, 1.0);
  const std::unique_ptr<ZIMTopHealGuidePoint> pair = GuideOfPair(*guide, iFace1, iFace2);
  ZIM_RETURN_IF_NULL(pair->surface1 && pair->surface2, 1.0);
  const double angle = AngleBetweenNormals(*pair->surface1, pair->param1, *pair->surface2, pair->param2);
  angles->SetValue(row, column, angle);
  return angle;
}

// Needs a ready edge, not healed yet, with a guide at both ends. The work is done by HealFlexible;
// this method guards its entry and checks its outcome.
bool ZIMTopMHealEdge::ComputeHealedCurve() {
  if (_Healed || !IsReady() || !_StartMGuide || !_EndMGuide) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(!_ExternalInfo, false);
  if (!_FlexibleMode) ThrowBadTopology();
  const bool isHealed = HealFlexible();
  // As for a two-sided edge, a failed intersection must not pass for a success.
  if (_NbKO != 0) ThrowBadTopology();
  return isHealed;
}

bool ZIMTopMHealEdge::HealFlexible() {
  ZIM_RETURN_IF_NULL(!_ExternalInfo && _FlexibleMode, false);
  ZIMTopOpFace *face1 = nullptr, *face2 = nullptr;
  ChooseHealFaces(face1, face2);
  // No pair was found because the only two surfaces are tangent. Nothing is intersected then, and
  // success depends on a curve being there already.
  if (!face1 || !face2) return _HealedCurve != nullptr;
  // The two-sided guides must still be empty, since they are about to be filled from the chosen
  // pair.
  ZIM_RETURN_IF_NULL(_StartMGuide && _EndMGuide && !_StartGuide && !_EndGuide, false);
  _StartGuide = GuideOfPair(*_StartMGuide, face1, face2);
  _EndGuide = GuideOfPair(*_EndMGuide, face1, face2);

  // For as long as this lives, the edge is a two-sided one between the pair.
  struct TwoSides {
    ZIMTopMHealEdge& edge;
    // A destructor does the clean-up because HealSharp and the p-curve step can throw. Without it,
    // an exception would leave the edge looking like a two-sided one.
    ~TwoSides() {
      edge._InHealSharp = false;
      edge._Face1 = edge._Face2 = nullptr;
      edge._Surf1 = edge._Surf2 = nullptr;
    }
  } const twoSides{*this};
  _Face1 = face1;
  _Face2 = face2;
  _Surf1 = _StartGuide->surface1;
  _Surf2 = _StartGuide->surface2;
  _InHealSharp = true;
  // The sides, surfaces and guides above must be in place before this call, and the p-curves can
  // be computed only after it, since they are derived from the healed curve.
  ZIMTopHealEdge::HealSharp();
  ComputeHealedPCurves(face1, face2);
  return _HealedCurve != nullptr;
}

ZIMEdgeCurve* ZIMTopMHealEdge::GetUpdatedHealedCurve() {
  // Outside HealFlexible the two sides are null, so the base method has no pair to work on.
  ZIM_RETURN_IF_NULL(_InHealSharp, nullptr);
  return ZIMTopHealEdge::GetUpdatedHealedCurve();
}

// Gives every face its p-curve on the new curve. If the pair is on surfaces A and B and a third
// face is on C, the first two read theirs from the curve, while the third has the curve laid down
// on C and merged in afterwards.
void ZIMTopMHealEdge::ComputeHealedPCurves(ZIMTopOpFace* iFace1, ZIMTopOpFace* iFace2) {
  ZIM_RETURN_IF_NULL(iFace1 && iFace2 && _HealedCurve && _MHealedPCurves.IsEmpty() && _MPCurveLimits.IsEmpty());
  _MHealedPCurves.Resize(_MFaces.Size());
  _MPCurveLimits.Resize(_MFaces.Size());
  ZIM_RETURN_IF_NULL(iFace1->GetSurface() && iFace2->GetSurface());

  bool isAnyLaidDown = false;
  // The ascending order matters: LayDownOnFace looks for a p-curve to share among earlier
  // positions only.
  for (int pos = 1; pos <= _MFaces.Size(); ++pos) {
    const ZIMSurface* surface = _MFaces[pos]->GetSurface();
    if (surface == iFace1->GetSurface() || surface == iFace2->GetSurface()) {
      _MHealedPCurves[pos] = _HealedCurve->GetPCurve(surface);
      ZIM_RETURN_IF_NULL(_MHealedPCurves[pos]);
      continue;
    }
    if (!TryLayDownOnFace(_MFaces[pos])) ThrowBadTopology();
    isAnyLaidDown = true;
  }
  // The laid-down p-curves must become part of the healed curve, because SwitchToHealedPCurves
  // asks that curve for them by surface.
  if (isAnyLaidDown && !MergeLaidDownPCurves() && _FlexibleMode) ThrowBadTopology();
}

bool ZIMTopMHealEdge::LayDownOnFace(ZIMTopOpFace* iFace) {
  ZIM_RETURN_IF_NULL(_HealedCurve && iFace && iFace->GetSurface(), false);
  const int pos = _MFaces.Locate(iFace);
  if (pos == 0 || pos > _MHealedPCurves.Size()) ThrowBadTopology();
  // The limits are taken once, from the curve as it was before merging, so every laying down and
  // the merge work on the same range.
  if (!_HealedCurveLimits) _HealedCurveLimits = _HealedCurve->GetLimits();

  // Faces on one surface share its p-curve: the curve may hold only one on each surface.
  ZIMSurface* surface = iFace->GetSurface();
  for (int other = 1; other < pos; ++other) {
    if (!_MHealedPCurves[other] || _MFaces[other]->GetSurface() != surface) continue;
    _MHealedPCurves[pos] = _MHealedPCurves[other];
    _MPCurveLimits[pos] = _MPCurveLimits[other];
    return true;
  }

  const auto layDown = ZIMCreateLayDownCrvSur(GetFactory(), GetSoftwareConfiguration(), _HealedCurve,
                                              *_HealedCurveLimits, surface, surface->GetLimits());
  // Exactly one resulting curve is accepted. None gives false, which the caller turns into an
  // exception; a second one throws below, as it would be unclear which belongs to the face.
  if (!layDown->NextCurve()) return false;
  _MHealedPCurves[pos] = layDown->GetPCurve(_MPCurveLimits[pos]);
  if (!_MHealedPCurves[pos] || layDown->NextCurve()) ThrowBadTopology();
  return true;
}

bool ZIMTopMHealEdge::TryLayDownOnFace(ZIMTopOpFace* iFace) {
  return Succeeds([&] { return LayDownOnFace(iFace); });
}

// Works on a local curve and stores it at the end, so a failed merge leaves _HealedCurve
// untouched.
bool ZIMTopMHealEdge::MergeLaidDownPCurves() {
  ZIM_RETURN_IF_NULL(_HealedCurve && _HealedCurveLimits && _HealFace1 && _HealFace2, false);
  ZIMEdgeCurve* merged = _HealedCurve;
  for (int pos = 1; pos <= _MHealedPCurves.Size(); ++pos) {
    // Skips the p-curves of the healed pair, which the curve already has, and those shared by
    // several faces after their first merge.
    if (merged->IsContaining(_MHealedPCurves[pos])) continue;
    merged = GetFactory()->CreateMergedCurve(merged, *_HealedCurveLimits, _MHealedPCurves[pos], _MPCurveLimits[pos]);
    ZIM_RETURN_IF_NULL(merged, false);
  }
  _HealedCurve = merged;
  return true;
}

// Before healing, null is a normal answer and is not reported. A face of another edge throws, and
// a missing p-curve on a healed edge is reported.
ZIMPCurve* ZIMTopMHealEdge::GetHealedPCurve(const ZIMTopOpFace* iFace) const {
  ZIM_RETURN_IF_NULL(iFace, nullptr);
  if (!_Healed) return nullptr;
  const int pos = _MFaces.Locate(iFace);
  if (pos == 0) ThrowInvalidInput();
  if (pos > _MHealedPCurves.Size()) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(_MHealedPCurves[pos], nullptr);
  return _MHealedPCurves[pos];
}

void ZIMTopMHealEdge::ComputePOEC(ZIMTopOpVertex* iVertex) {
  ZIM_RETURN_IF_NULL(GetCell() && iVertex);
  if (!IsReady()) ThrowBadTopology();
  // A reference, so that the assignment at the end fills the member for the right end. A point
  // already there is kept, which makes repeated calls harmless.
  ZIMPointOnEdgeCurve*& point = IsAtStart(iVertex) ? _HealedStartPOEC : _HealedEndPOEC;
  if (point) return;
  if (!_Healed) ThrowBadTopology();
  ZIMTopOpFace *face1 = nullptr, *face2 = nullptr;
  ChooseHealFaces(face1, face2);
  if (!face1 || !face2 || !_HealedCurve || _MHealedPCurves.Size() != _MFaces.Size()) ThrowBadTopology();
  ZIMPCurve *pcurve1 = GetHealedPCurve(face1), *pcurve2 = GetHealedPCurve(face2);
  if (!pcurve1 || !pcurve2) return;

  ZIMTopHealLoopCorner* corner1 = FindLoopCorner(*iVertex, *this, face1);
  ZIMTopHealLoopCorner* corner2 = FindLoopCorner(*iVertex, *this, face2);
  if (!corner1 || !corner2) return CheckMissingCorners(iVertex, corner1, corner2);
  if (!_3DSketcherMode) ThrowBadTopology();
  const ZIMCrvParam param = corner1->GetParamOnPCurve(pcurve1);
  // Asked only because it raises when the second corner is not computed, or not on that p-curve.
  corner2->GetParamOnPCurve(pcurve2);
  // One point is created, on the first p-curve of the pair and tied to the healed curve, at the
  // parameter that the first corner found.
  point = GetFactory()->CreatePointOnEdgeCurve(pcurve1, param, _HealedCurve);
}

void ZIMTopMHealEdge::SwitchToHealedPCurves() {
  ZIM_RETURN_IF_NULL(GetCell());
  if (!_Healed) return;
  ZIM_RETURN_IF_NULL(_HEdge && _HealedCurve);
  for (ZIMTopOpFace* face : _MFaces) {
    ZIMFace* result = ResultFaceOf(face);
    ZIM_RETURN_IF_NULL(result);
    ZIMPCurve* pcurve = _HealedCurve->GetPCurve(result->GetSurface());
    // Asks for a further p-curve on the same surface after the one just found. There must be none,
    // or the choice for this face would be ambiguous; this is why faces on one surface share a
    // p-curve.
    if (pcurve && _HealedCurve->GetPCurve(result->GetSurface(), pcurve)) ThrowBadTopology();
    _HEdge->SetPCurve(result, GetSideInFace(face), pcurve);
  }
  if (_Sharpness && GetCell()->HasSharpness()) ThrowBadTopology();
}

// Stored gaps take precedence. They are computed only when none were recovered and the sketcher
// mode is on; if there is still no gap, that is reported.
void ZIMTopMHealEdge::ComputeGaps() {
  ZIM_RETURN_IF_NULL(GetCell());
  RecoverStoredGaps();
  if (!_GapComputed && _3DSketcherMode) ComputeSketcherGaps();
  ZIM_RETURN_IF_NULL(_GapComputed);
}

void ZIMTopMHealEdge::ComputeSketcherGaps() {
  if (_GapComputed) ThrowBadTopology();
  ZIM_RETURN_IF_NULL(!_MSurfaces.IsEmpty());
  // Leaving here keeps _GapComputed false, so ComputeGaps reports the missing gap.
  if (!std::ranges::all_of(_MSurfaces, [](const ZIMSurface* surface) { return surface->IsATypeOf(kPlaneType); }))
    return;
  if (!ZIMTopMHealObjectCast(_StVertex) || !ZIMTopMHealObjectCast(_EnVertex)) return;
  const auto [start, end] = HealEndsOf(*this);
  start->ComputeGap(true, false);
  end->ComputeGap(true, false);
  // The edge takes the worse of its two ends, which is why both vertices are computed first. Ends
  // with gaps 0.02 and 0.05 give 0.05 for all three values, while _TgtGap is set to 0.
  _Gap = _AbsTgtGap = _EvalTgtGap = std::max(start->GetGap(), end->GetGap());
  _TgtGap = 0;
  _GapComputed = _SketcherGap = true;
}
