// Upkeep and questions of a fillet ribbon once it exists: the specification matching spread over the sections in, the
// edge chain of absorbed sections, extrapolation at an end, the curvature along the tracks, keep-edge convexity, the
// box of the input bodies, the supports across the ribbon and the smoothness of the track edges.

#include <array>
#include <cstdlib>
#include <optional>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMRibInit.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMLocalAnalysis.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/sharpness.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

// Works on the sections of an existing fillet ribbon, either to update their matching state or to
// answer a question about the ribbon as a whole. Sections are numbered from 1 and read through
// AsBlend, while the macro tool supplies the supports, the absorbed edge chain and the ribbon's
// initialiser. Matching state lives on the sections: UpdateSpecMatchingStatus spreads it from a
// neighbour, and UpdateOriginalSA passes an edge chain from another ribbon's section to its
// partner here. CheckCurvatureAlongTracks relies on two local helpers, one that finds a track with
// its two faces and one that compares curvatures there. Sharpness is handled in two passes, one
// collecting objects from the sections and one handing them the journal's results.
inline constexpr int kAbsorptionChannel = 21;
// Number of intervals, not of points: the sampling loop includes both ends, so it evaluates 11
// positions at ratios 0, 0.1, up to 1.
inline constexpr int kNbCurvatureSamples = 10;

// Tests one bit of the solution type, so a section carrying further flags still counts as in. The
// pointer is dereferenced directly, so index loops check HasIndex first.
bool IsInside(ZIMTopRibNuplet* iNuplet) { return iNuplet->GetSolType() & kSolIn; }

/// A rolling support's track edge between the skin face along it and the support's face.
struct TrackBetweenFaces {
  ZIMEdge* edge;
  ZIMFace* skinFace;
  ZIMFace* supportFace;
};

/// The track of the support, when it is in, is an edge, and runs between a skin face and a support face; none
/// otherwise. A support without cell is reported; a missing support throws the ribbon internal error.
std::optional<TrackBetweenFaces> TrackBetweenFacesOf(ZIMBlendNuplet& iSection, int iSupport) {
  // The solution is asked for this support alone, because a section can be out on one support and
  // in on another.
  if (iSection.GetSolTypeOnSupport(iSupport) & kSolOut) return std::nullopt;
  ZIMCell* track = iSection.GetTrack(iSupport, nullptr);
  if (!track || track->GetDimension() != kEdgeDimension) return std::nullopt;
  ZIMTopRibSupport* supportObject = iSection.GetSupp(iSupport);
  if (!supportObject) ThrowRibbonInternalError();
  ZIMCell* supportCell = supportObject->HasSuppCell() ? supportObject->GetSuppCell() : nullptr;
  if (!supportCell) ZIMQRXnull();
  ZIMFace* skinFace = iSection.GetFace(1, 2, track);
  if (!skinFace || !supportCell || supportCell->GetDimension() != kFaceDimension) return std::nullopt;
  return TrackBetweenFaces{static_cast<ZIMEdge*>(track), skinFace, static_cast<ZIMFace*>(supportCell)};
}

/// Whether, at one of the samples along the section's stretch of the track, the skin curves across the track the
/// way the support does there and no more than it (within iTolerance): the fillet is then no rounder than its
/// support. Null, reported, when a curve, a surface or a p-curve is missing.
std::optional<bool> CurvesNoMoreThanSupport(ZIMBlendNuplet& iSection, int iSupport, const TrackBetweenFaces& iTrack,
                                            ZIMSoftwareConfiguration* iConfig, bool iOrientTangents,
                                            double iTolerance) {
  // The stretch runs from the section's backward end to its forward end on this support, so the
  // test covers this section's part of the edge and not the whole edge.
  ZIMCrvParam startParam, endParam;
  iSection.GetEndParam(kBackward, iSupport, startParam);
  iSection.GetEndParam(kForward, iSupport, endParam);
  ZIMEdgeCurve* curve = iTrack.edge->GetCurve();
  ZIMSurface* skinSurface = iTrack.skinFace->GetSurface();
  ZIMSurface* supportSurface = iTrack.supportFace->GetSurface();
  ZIMPCurve* onSkin = TopologicalBasic::GetGeometryOn(iConfig, iTrack.edge, iTrack.skinFace);
  ZIMPCurve* onSupport = TopologicalBasic::GetGeometryOn(iConfig, iTrack.edge, iTrack.supportFace);
  ZIM_RETURN_IF_NULL(curve && skinSurface && supportSurface && onSkin && onSupport, std::nullopt);

  // The edge curve and its p-curves need not share a parametrisation. A parameter of the edge
  // curve has to be converted before a p-curve is evaluated, otherwise the skin and support points
  // would not be the same point of the track.
  auto carried = [&](ZIMPCurve* iPCurve, const ZIMCrvParam& iParam) {
    return curve->GetEquivalentParam(iParam, curve, iPCurve);
  };
  // Whether the two faces' normals agree, at the middle of the stretch.
  const ZIMCrvParam middle(0.5, startParam, endParam);
  // The sign of a curvature depends on the surface normal, and the two faces may have opposite
  // ones. With opposite normals sense is -1, so a support curvature of 0.2 is compared as -0.2. If
  // either normal cannot be evaluated, sense is 0 and the support is read as flat. One evaluation
  // at the middle serves all the samples.
  const std::optional<ZIMMathDirection> skinNormal =
      skinSurface->EvalNormal(onSkin->EvalSurParam(carried(onSkin, middle)));
  const std::optional<ZIMMathDirection> supportNormal =
      supportSurface->EvalNormal(onSupport->EvalSurParam(carried(onSupport, middle)));
  const int sense =
      skinNormal && supportNormal ? ZIMSignOf(Dot(ZIMMathVector(*skinNormal), ZIMMathVector(*supportNormal))) : 0;

  for (int sample = 0; sample <= kNbCurvatureSamples; ++sample) {
    const ZIMCrvParam at(static_cast<double>(sample) / kNbCurvatureSamples, startParam, endParam);
    // The p-curve gives both the uv point on the skin and the uv derivative there. The derivative
    // is needed to build the track's tangent in space.
    const ZIMPCrvEvalLocal local = onSkin->EvalUV(carried(onSkin, at), ZIMCrvEvalCommand::EvalFirstDerivative);
    const ZIMSurEvalLocal skinLocal = skinSurface->Eval(local.param, 1);
    ZIMMathVector su = skinLocal.GetDerivU();
    ZIMMathVector sv = skinLocal.GetDerivV();
    // Chain rule: the track's 3D tangent is u' times the U derivative plus v' times the V
    // derivative, taken at the same skin point.
    const ZIMMathVector tangent = local.first.GetX() * su + local.first.GetY() * sv;
    const ZIMSurParam pointOnSupport = onSupport->EvalSurParam(carried(onSupport, at));
    // Turns both isoparametric tangents to the track's side, so that the angles below measure how
    // far each departs from the track's line. Say su is at 170 degrees from the tangent and sv at
    // 80. Unturned, su wins although it lies almost along the track. Turned, su is at 10 degrees
    // and sv is rightly taken as the more transverse.
    if (iOrientTangents) {
      if (Dot(su, tangent) < 0.) su *= -1.;
      if (Dot(sv, tangent) < 0.) sv *= -1.;
    }
    // The isoparametric direction making the larger angle with the track stands for the direction
    // across it; on a tie su is kept. It need not be perpendicular to the track.
    const ZIMMathVector direction = sv.GetAngleTo(tangent) > su.GetAngleTo(tangent) ? sv : su;
    const ZIMLocalAnalysis2D skinAnalysis(skinSurface, local.param);
    const ZIMLocalAnalysis2D supportAnalysis(supportSurface, pointOnSupport);
    // The same space direction is projected by each surface's own analysis, so both curvatures are
    // measured along matching directions at the same track point.
    const double skinCurvature = skinAnalysis.GetCurvatureAlongDirection(skinAnalysis.ProjectVector(direction));
    const double supportCurvature =
        sense * supportAnalysis.GetCurvatureAlongDirection(supportAnalysis.ProjectVector(direction));
    // Both curvatures must have the same sign, with the skin's magnitude below the support's plus
    // the tolerance. Skin 0.1 against support 0.2 satisfies this; skin 0.5 against 0.2 does not,
    // nor does skin -0.1 against 0.2. Two flat sides satisfy it too when the tolerance is
    // positive. One such sample settles the answer for the whole stretch.
    if (ZIMSignOf(skinCurvature) == ZIMSignOf(supportCurvature) &&
        std::abs(supportCurvature) + iTolerance > std::abs(skinCurvature))
      return true;
  }
  return false;
}

}  // namespace

// ---- Specification matching

void ZIMBlendRib::UpdateSpecMatchingStatus(int iIndex, int iDir) {
  // Copies the matching state of the section next to iIndex on the iDir side, then walks away from
  // it. With iIndex 5 and iDir 1 away from the ends, section 6 is read and sections 5, 4, 3 and so
  // on are written.
  int reference = iIndex + iDir;
  int current = iIndex;
  const bool typed = GetType() != ZIMRibClosure::kUndecided;
  // Once the closure type is decided, an index at or past one end takes its state from the section
  // at the opposite end. In a ribbon of sections 1 to 8, index 1 reads section 8 and the walk
  // begins at 1.
  if (typed && iIndex <= GetStartOfRib()) {
    reference = GetEndOfRib();
    current = GetStartOfRib();
  } else if (typed && iIndex >= GetEndOfRib()) {
    reference = GetStartOfRib();
    current = GetEndOfRib();
  }
  // Without a neighbour that is in, there is no state to spread and the sections keep theirs.
  if (!HasIndex(reference) || !IsInside(GetNuplet(reference))) return;
  const bool matching = AsBlend(GetNuplet(reference))->IsSpecMatching();
  // The walk stops at the first section that is not in, or where the indices end, so sections
  // beyond a gap are left alone.
  while (HasIndex(current) && IsInside(GetNuplet(current))) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(current));
    if (matching)
      section->SetSpecMatching(0.0, 0.0);
    else
      section->UnsetSpecMatching();
    if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kEdgeMatchingChannel)) {
      // Blue when the section now matches, red when it does not.
      ZIMTopDbgAttribut colour = matching ? ZIMTopDbgAttribut{0, 0, 15} : ZIMTopDbgAttribut{13, 0, 0};
      section->ShowTrack(GetFactory(), debug, &colour);
    }
    current -= iDir;
  }
}

// Leaves the whole update to the ribbon's initialiser, and does nothing when there is no macro
// tool or no initialiser.
void ZIMBlendRib::UpdateSpecMatchingStatus() {
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  if (ZIMRibInit* init = macroTool ? macroTool->GetBlendInit() : nullptr) init->UpdateIsoTopoSpecmatchings(this);
}

void ZIMBlendRib::ShowTrackWithIsotopoMatching() {
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kAbsorptionChannel);
  // A start index below 1 is handled as a ribbon without sections; the loops over sections in this
  // code use the same guard or one on the end index.
  if (!debug || GetStartOfRib() < 1) return;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index)
    if (auto* section = AsBlend(GetNuplet(index))) {
      // Blue while undecided, red when not matching, green when matching.
      const int reading = section->IsNewIsoTopoSpecMatching(true);
      ZIMTopDbgAttribut colour = reading == ZIMBlendNuplet::kIsoTopoUnset         ? ZIMTopDbgAttribut{0, 0, 15}
                                 : reading == ZIMBlendNuplet::kIsoTopoNotMatching ? ZIMTopDbgAttribut{15, 0, 0}
                                                                                  : ZIMTopDbgAttribut{0, 15, 0};
      section->ShowTrackWithTag(GetFactory(), debug, &colour);
    }
}

// Gives a section that does not match the edge chain of its partner in iOther, provided the
// partner matches. Sections that are out or already match are passed over.
void ZIMBlendRib::UpdateOriginalSA(ZIMBlendRib* iOther) {
  ZIM_RETURN_IF_NULL(iOther);
  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kAbsorptionChannel)) {
    ShowTrackWithIsotopoMatching();
    if (ZIMEdgeRibbon* chain = macroTool ? macroTool->GetSA() : nullptr) {
      ZIMTopDbgAttribut blue{0, 0, 15};
      chain->Show(GetFactory(), debug, &blue);
    }
    DebugStop(kAbsorptionChannel, "Absorbtion Initial ribbon");
    CleanDebug(true);
  }
  if (GetStartOfRib() < 1) return;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    if (!IsInside(section) || section->IsNewIsoTopoSpecMatching(true) == ZIMBlendNuplet::kIsoTopoMatching) continue;
    // An undecided section is first tested against this ribbon's own absorbed chain. The test can
    // settle the state held by the section, which is why it is read again just below; a section
    // still undecided after that is skipped.
    if (section->IsNewIsoTopoSpecMatching(true) == ZIMBlendNuplet::kIsoTopoUnset && macroTool && macroTool->GetSA())
      section->TestIsoTopoSpecMatchingWithSA(macroTool->GetSA());
    if (section->IsNewIsoTopoSpecMatching(true) != ZIMBlendNuplet::kIsoTopoNotMatching) continue;

    ZIMBlendNuplet* partner = nullptr;
    // GetRedundantRib returns the other ribbon and fills partner with its section. Both must fit:
    // the ribbon has to be iOther itself, and the partner has to be matching already.
    ZIMBlendRib* redundant = section->GetRedundantRib(partner);
    if (redundant != iOther || !partner || partner->IsNewIsoTopoSpecMatching(true) != ZIMBlendNuplet::kIsoTopoMatching)
      continue;

    ZIMEdgeRibbon* own = section->GetOriginalSA();
    ZIMEdgeRibbon* source = partner->GetOriginalSA();
    // The partner may not have a chain of its own yet; the chain absorbed by the other ribbon's
    // macro tool then stands in.
    if (!source) {
      ZIMBlendMacroTool* otherTool = iOther->GetBlendMacroTool();
      source = otherTool ? otherTool->GetSA() : nullptr;
    }
    // A section may receive the same chain again, but replacing a different one is an error, as is
    // finding no chain at all. The throw leaves sections handled earlier in the loop with their
    // new chain.
    if (!source || (own && own != source)) ThrowInternalError(kCodeBadArgument);
    if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kAbsorptionChannel)) {
      ZIMTopDbgAttribut blue{0, 0, 15}, green{0, 15, 0}, red{15, 0, 0};
      section->ShowTrack(GetFactory(), debug, &blue);
      partner->ShowTrack(GetFactory(), debug, &green);
      source->Show(GetFactory(), debug, &red);
    }
    DebugStop(kAbsorptionChannel, "Absorbtion ");
    section->SetOriginalSA(source);
  }
}

// ---- Support queries

void ZIMBlendRib::GetOppositeSideOfRibbon(int iIndex, int iSupport, int& oSupport, int& oSolType) {
  // Zero means that no opposite support was found. In that case oSolType is not written, so
  // callers must look at oSupport before reading it.
  oSupport = 0;
  ZIMBlendMacroTool* macroTool = Required(GetBlendMacroTool());
  const auto own = macroTool->GetNumScarFromSupport(iSupport);
  // Pairing is decided by a single scar number, so a support with none or several cannot be placed
  // on a side and is refused.
  if (own.size() != 1) ThrowInternalError(kCodeBadArgument);
  const int scar = own.front().scar;
  for (int support = 1; support <= macroTool->GetNbSupports() && oSupport == 0; ++support) {
    // Candidates for the opposite side are the other rolling supports, in increasing order, and
    // the first that fits ends the loop.
    if (support == iSupport || macroTool->GetSupportType(support) != kSupportRolling) continue;
    const auto other = macroTool->GetNumScarFromSupport(support);
    if (other.size() != 1) ThrowInternalError(kCodeBadArgument);
    const int otherScar = other.front().scar;
    // Scar numbers pair as 1 and 2, 3 and 4: the smaller is odd and the other follows it.
    const int smaller = std::min(scar, otherScar);
    // Being neighbours is not enough: 3 and 4 pair because the smaller is odd, while 2 and 3
    // differ by 1 but belong to different pairs. A scar number of 0 on either side is accepted
    // with any other.
    const bool paired = std::abs(scar - otherScar) == 1 && smaller % 2 == 1;
    if (scar == 0 || otherScar == 0 || paired) {
      oSupport = support;
      oSolType = GetNuplet(iIndex)->GetSolTypeOnSupport(support);
    }
  }
}

// Finds the face facing iSupportFace across iSkinFace. The whole ribbon is read, because the
// answer holds only if the sections concerned agree on it; a second, different opposite cell makes
// the result null.
ZIMFace* ZIMBlendRib::GetOtherSupportFace(ZIMFace* iSupportFace, ZIMFace* iSkinFace) {
  ZIM_RETURN_IF_NULL(iSupportFace && iSkinFace, nullptr);
  ZIMFace* answer = nullptr;
  if (GetStartOfRib() < 1) return nullptr;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    ZIM_RETURN_IF_NULL(section, nullptr);
    // "The other support" has a meaning only with exactly two supports, so one section with
    // another count ends the search for the whole ribbon. The same goes for a section with one
    // cell on both sides.
    if (section->GetTool()->GetNbSupports() != 2) return nullptr;
    ZIMTopRibSupport* first = section->GetSupp(1);
    ZIMTopRibSupport* second = section->GetSupp(2);
    ZIMCell* cell1 = first->HasSuppCell() ? first->GetSuppCell() : nullptr;
    ZIMCell* cell2 = second->HasSuppCell() ? second->GetSuppCell() : nullptr;
    if (!cell1 || !cell2) ZIMQRXnull();
    if (cell1 == cell2) return nullptr;
    if (iSupportFace != cell1 && iSupportFace != cell2) continue;
    ZIMListPtrZIMFace faces;
    section->GetFaces(1, 2, faces);
    // The section counts only when its skin is a single face and that face is iSkinFace. The list
    // is indexed from 1.
    if (faces.Size() != 1 || faces[1] != iSkinFace) continue;
    ZIMCell* other = iSupportFace == cell1 ? cell2 : cell1;
    if (answer && answer != other) return nullptr;
    ZIM_RETURN_IF_NULL(other, nullptr);
    // An opposite support that is not a face, such as an edge, gives no answer by itself, yet it
    // still conflicts with a face found in an earlier section.
    if (other->GetDimension() == kFaceDimension) answer = static_cast<ZIMFace*>(other);
  }
  return answer;
}

bool ZIMBlendRib::VertexInsideBoundingBox(ZIMVertex* iVertex, double iScale) {
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  ZIMRibInit* init = macroTool ? macroTool->GetBlendInit() : nullptr;
  ZIM_RETURN_IF_NULL(init && iVertex, false);
  ZIMListPtrZIMBody bodies;
  init->GetAllInitialBodies(bodies);
  ZIMMathBox box;
  for (ZIMBody* body : bodies) {
    ZIM_RETURN_IF_NULL(body, false);
    // The bodies' boxes are merged before scaling, so iScale acts on the common box and not on
    // each body's own.
    box.AddInside(body->GetBoundingBox());
  }
  box.LocalScale(iScale);
  return box.IsContaining(iVertex->GetMathPoint(), 0.0);
}

// ---- Extrapolation at an end

bool ZIMBlendRib::CanExtrapolate(int iDir, ZIMCell* iCell) {
  // Tells whether a rolling support has a new support to go on to in direction iDir. Without a
  // cell the question is about the ribbon's end; with a cell, about the free end lying on that
  // cell, and the answer is no if there is none.
  ZIMTopRibNuplet* section = nullptr;
  if (!iCell) {
    const int end = iDir == kForward ? GetEndOfRib() : GetStartOfRib();
    ZIM_RETURN_IF_NULL(HasIndex(end), false);
    section = GetNuplet(end);
  } else {
    bool allOut = false;
    ZIMBlendNuplet* found = nullptr;
    if (!IsOnFreeEnd(iDir, iCell, allOut, &found) || !found) return false;
    section = found;
  }
  const ZIMTopRibPropagation mode = HasLevel(ZIMQRXVersionLevel_Fillet_CoarseExtrapolBeforeRelim,
                                             GetSoftwareConfiguration(), "ZIMBlendRib::CanExtrapolate")
                                        ? ZIMTopRibPropagation::kCoarse
                                        : ZIMTopRibPropagation::kNormal;
  ZIMTopRibTool* tool = Required(section->GetTool());
  // Candidates are looked up on the section before its supports are visited, because the loop
  // reads them back through GetSupCand.
  GetSupportCandidates(iDir, mode, section, false);
  if (tool->GetNbRollingSupp() < 1) return false;

  bool answer = false;
  for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) {
    int support = tool->GetPosRolling(rank);
    ZIMTopRibNuplet* onSupport = section;
    // At the ribbon's end each support is judged at its own last section that is in, since the
    // supports need not stop at the same section.
    if (!iCell) {
      const int last = GetLastIn(iDir, &support);
      ZIM_RETURN_IF_NULL(HasIndex(last), false);
      onSupport = GetNuplet(last);
    }
    ZIMTopRibSupCand* candidates = nullptr;
    // Coarse candidates are looked up anew for each support. Normal ones are reused while up to
    // date, and looked up again only when stale.
    if (mode == ZIMTopRibPropagation::kCoarse) {
      GetSupportCandidates(iDir, ZIMTopRibPropagation::kCoarse, onSupport, false);
      candidates = onSupport->GetSupCand(iDir, support);
    } else {
      candidates = onSupport->GetSupCand(iDir, support);
      if (!candidates) continue;
      if (!candidates->IsUpToDate(ZIMTopRibPropagation::kNormal)) {
        GetSupportCandidates(iDir, ZIMTopRibPropagation::kNormal, onSupport, false);
        candidates = onSupport->GetSupCand(iDir, support);
      }
    }
    if (!candidates) continue;
    // The loop goes on after a first yes, so that the candidates of the remaining supports are
    // unlocked as well.
    if (candidates->HasNewSupport() != 0) answer = true;
    // The next propagation looks for the candidates again.
    candidates->UnLock();
  }
  return answer;
}

// ---- Geometric checks

bool ZIMBlendRib::CheckCurvatureAlongTracks(ZIMListPtrZIMEdge* oEdges) {
  // True means no track was flagged. False has two causes: tracks where the skin curves no more
  // than its support, which are listed in oEdges, or missing geometry, which ends the check at
  // once and leaves oEdges untouched.
  bool answer = true;
  ZIMListPtrZIMEdge flagged;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const bool orientTangents =
      HasLevel(ZIMQRXVersionLevel_Fillet_R17SP6, config, "ZIMBlendRib::CheckCurvatureAlongTracks");
  const double tolerance = ZIMGetTolerance(GetFactory()).GetCurvatureTolerance();
  if (GetStartOfRib() < 1) return true;

  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index) {
    ZIMBlendNuplet* section = AsBlend(GetNuplet(index));
    ZIMTopRibTool* tool = section->GetTool();
    // The comparison is made only for sections rolling on exactly two supports; others are passed
    // over without affecting the answer.
    if (tool->GetNbRollingSupp() != 2) continue;
    for (int rank = 1; rank <= 2; ++rank) {
      const int support = tool->GetPosRolling(rank);
      const std::optional<TrackBetweenFaces> track = TrackBetweenFacesOf(*section, support);
      if (!track) continue;
      const std::optional<bool> curvesLess =
          CurvesNoMoreThanSupport(*section, support, *track, config, orientTangents, tolerance);
      if (!curvesLess) return false;
      if (!*curvesLess) continue;
      answer = false;
      flagged.Append(track->edge);
    }
  }
  if (!answer && oEdges) {
    // Successive sections can run along the same edge, which would then be flagged several times.
    // Edges are added to what oEdges already holds.
    flagged.RemoveDuplicates();
    for (ZIMEdge* edge : flagged) oEdges->Append(edge);
  }
  return answer;
}

bool ZIMBlendRib::CheckKeepEdgeConvexity(ZIMEdge* iEdge, int iSupport, ZIMCell* iFace) {
  ZIM_RETURN_IF_NULL(iEdge, false);
  ZIMBlendMacroTool* macroTool = Required(GetBlendMacroTool());
  bool exclusive = false;
  bool sameConvexity = false;
  // An edge that is not one of the macro tool's keep edges gets no as its answer.
  if (!macroTool->HasKeepEdge(iEdge, &exclusive, &sameConvexity, nullptr)) return false;

  ZIMBody* body = macroTool->GetSupportBody(iSupport, 0);
  ZIMDomain* domain = macroTool->GetSupportDomain(iSupport, nullptr, 0);
  // Convexity needs a face on each side of the edge. When the support domain is not made of faces,
  // or the edge does not have two faces in it, there is nothing to compare and the edge is
  // accepted, even with a null iFace.
  if (!domain || domain->GetDimension() != kFaceDimension) return true;
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, domain, body, faces, 2);
  if (!faces[0] || !faces[1]) return true;
  ZIM_RETURN_IF_NULL(iFace, false);

  // The faces are ordered so that iFace comes first when it is faces[0] or faces[1], whatever
  // order the shell returned them in.
  ZIMFace* first = faces[0] == iFace ? faces[0] : faces[1];
  ZIMFace* second = first == faces[0] ? faces[1] : faces[0];
  ZIMTopSharpness record;
  short auxiliary = 0;
  GetGlobalSharpness(GetSoftwareConfiguration(), iEdge, first, second, record, &auxiliary, ZIMCast<ZIMShell>(domain));
  const int convexity = record.convexity;

  bool answer = true;
  ZIMEdgeRibbon* chain = macroTool->GetSA();
  if (chain) {
    ZIMTopSharpness chainRecord;
    // The edge passes when its convexity is opposite to that of the absorbed chain: 1 and -1 give
    // -1 and are accepted, 1 and 1 give 1 and are refused, and a 0 on either side is refused too.
    // Without a chain or a sharpness for it, the edge stays accepted.
    if (chain->GetSA() && chain->GetSharpness(chainRecord)) answer = chainRecord.convexity * convexity == -1;
  }
  if (!exclusive) {
    ZIMRibInit* init = macroTool->GetBlendInit();
    // When the keep edge is not exclusive and the initialiser accepts every convexity, a refused
    // edge is let through after all, but it is recorded in the macro tool as having the same
    // convexity.
    if (init && init->EveryKeepEdgeConvexityMode()) {
      if (!answer) macroTool->AddSameConvexityKeepEdge(iEdge);
      answer = true;
    }
  }
  return answer;
}

// ---- Track edges after sewing

void ZIMBlendRib::AppendSharpnessQuestions(std::vector<ZIMGeometry*>& ioObjects) const {
  // Gathering is best effort: a ZIMError from one section ends the loop, and the objects already
  // appended stay in ioObjects for the caller.
  try {
    if (GetEndOfRib() > 0)
      for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index)
        AsBlend(GetNuplet(index))->AppendSharpnessQuestions(ioObjects);
  } catch (const ZIMError&) {
    // The sections not gathered ask the journal themselves.
  }
}

void ZIMBlendRib::SetTrackEdgesSharpness(const ZIMQRXJournalLasts& iLasts) {
  // A ZIMError stops the pass at the failing section without reaching the caller, so later
  // sections may be left without flags from this call.
  try {
    if (GetEndOfRib() > 0)
      for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index)
        AsBlend(GetNuplet(index))->SetTrackEdgesSharpness(iLasts);
  } catch (const ZIMError&) {
    // The sections already treated keep their flags.
  }
}
