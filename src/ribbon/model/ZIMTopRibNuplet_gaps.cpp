// How far a section must jump at one end to reach the supports beyond a border.

#include <algorithm>
#include <cmath>

#include "base/ZIMSoftwareConfiguration.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"

namespace {

constexpr const char* kGapLabel = "ZIMTopRibNuplet::GetGapMax";

// The answers of GetGapMaxExact.
constexpr short kGapFound = 1;
constexpr short kNoGap = 0;
constexpr short kGapUnknown = -1;

/// A section's end on its own support. It has either the normal or, on an edge, the tangent; the other is zero.
struct OwnEnd {
  const ZIMCell* cell = nullptr;
  ZIMMathPoint point{};
  ZIMMathVector normal{};
  ZIMMathVector tangent{};

  /// The turn onto a face of that normal, or an edge of that tangent. Its norm is the angular gap.
  ZIMMathVector TurnTo(const ZIMCell* iNext, const ZIMMathVector& iDirection) const {
    // With unit directions the norm is the sine of the angle between the two normals, so opposite
    // normals give no turn. An end on an edge has a zero normal and gets a zero turn here.
    if (ZIMCast<ZIMFace>(iNext)) return Cross(normal, iDirection);
    if (!ZIMCast<ZIMEdge>(iNext)) return {};
    // Between a face and an edge the gap is how far the edge leaves the face's tangent plane. For
    // the normal (0, 0, 1) and the direction (0, 0.6, 0.8), the norm is 0.8; an edge lying in the
    // plane gives 0.
    if (ZIMCast<ZIMFace>(cell)) return std::abs(Dot(iDirection, normal)) * iDirection;
    return Cross(tangent, iDirection);
  }
};

// Tries the section's own evaluation first, then falls back to the vertex on the support's cell.
// Only a missing point makes the end unusable.
std::optional<OwnEnd> EvalOwnEnd(const ZIMTopRibNuplet& iSection, int iEnd, int iSupport, int iAsked,
                                 const ZIMVertex* iVertex) {
  OwnEnd own{iSection.GetSupp(iSupport)->GetSuppCell()};
  if (iSection.EvalOnNuplet(iEnd, iSupport, iAsked, own.point, own.normal)) return own;

  const ZIMSoftwareConfiguration* config = iSection.GetSoftwareConfiguration();
  if (!EvalOnCell(config, iVertex, own.cell, own.cell, kCellPoint, &own.point, nullptr)) return std::nullopt;
  // The failed evaluation above was handed this normal as an output, so it is cleared to keep the
  // rule that just one of the two directions is set.
  own.normal = {};
  EvalOnCell(config, iVertex, own.cell, own.cell, kCellDirection, nullptr, &own.tangent);
  return own;
}

// iLink must not be null, whereas a null iNext is simply not reached. A candidate that is the link
// cell itself counts only from the propagation level on.
bool IsReachedThrough(const ZIMCell* iNext, const ZIMCell* iLink, const ZIMSoftwareConfiguration* iConfig) {
  if (iNext == iLink) return HasLevel(ZIMQRXVersionLevel_KeepEdgeFillet_Propagation, iConfig, kGapLabel);
  return iNext && iLink->IsOnBoundaryOf(iNext);
}

}  // namespace

// Measures the jump and turn from the section's own end to each candidate support beyond the
// border, keeping the largest. Both gaps are zeroed first, so they read 0 on an early exit.
bool ZIMTopRibNuplet::GetGapMax(int iEnd, int iSupport, int iAsked, double& oGap, double& oAngularGap,
                                ZIMMathVector* oGapVector, ZIMMathVector* oAngularVector) {
  oGap = oAngularGap = 0;
  const ZIMSupContact contact = GetSupContact(iEnd, iSupport);
  if (!contact.IsOnBorder()) return false;
  const ZIMTopRibNupletCand* enumeration = GetNupletCand(iEnd);
  const ZIMTopRibSupCand* candidates = enumeration ? enumeration->ReadSupCandidate(iSupport - 1) : nullptr;
  ZIM_RETURN_IF_NULL(candidates, false);
  const std::optional<OwnEnd> own = EvalOwnEnd(*this, iEnd, iSupport, iAsked, contact.GetEndVertex());
  if (!own) return false;

  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const ZIMCell* link = contact.GetLinkCell();
  bool isMeasured = false;
  for (int index = 1; index <= candidates->GetNbSupportCandidates(); ++index) {
    const ZIMTopRibSupport* candidate = candidates->ReadSupportCandidate(index);
    ZIM_RETURN_IF_NULL(candidate, false);
    const ZIMCell* next = candidate->GetSuppCell();
    if (!link || link == own->cell || !IsReachedThrough(next, link, config)) continue;
    ZIMMathPoint point;
    ZIMMathVector direction;
    // A candidate that cannot be evaluated at the vertex is passed over, and the others still
    // count.
    if (!EvalOnCell(config, contact.GetEndVertex(), link, next, iAsked, &point, &direction)) continue;

    const ZIMMathVector jump = point - own->point;
    const ZIMMathVector turn = iAsked & kAskNormal ? own->TurnTo(next, direction) : ZIMMathVector();
    // The vectors must be stored before the maxima are raised: afterwards oGap would already
    // include this jump, and the test could never hold.
    if (oGapVector && jump.Norm() > oGap) *oGapVector = jump;
    if (oAngularVector && turn.Norm() > oAngularGap) *oAngularVector = turn;
    // The turn's norm is added to the length: a jump of 0.3 with a turn of 0.1 counts as 0.4.
    oGap = std::max(oGap, jump.Norm() + turn.Norm());
    oAngularGap = std::max(oAngularGap, turn.Norm());
    isMeasured = true;
  }

  // Below this level a measured candidate is enough for true, even with a zero gap. From it on,
  // one of the gaps must exceed its tolerance.
  if (!HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config, kGapLabel)) return isMeasured;
  const ZIMTolerance& tolerance = ZIMGetTolerance(GetFactory());
  return oGap > tolerance.GetLengthEpsilon() || oAngularGap > tolerance.GetAngleEpsilon();
}

bool ZIMTopRibNuplet::GetGapMax(int iEnd, double& oGap) {
  if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, GetSoftwareConfiguration(), kGapLabel)) {
    const short exact = GetGapMaxExact(iEnd, 1, oGap);
    // Only an unknown answer falls through to the largest of the gaps measured per support.
    if (exact != kGapUnknown) return exact == kGapFound;
  }

  oGap = 0;
  bool isFound = false;
  for (int support = 1; support <= GetDimension(); ++support) {
    double gap = 0;
    if (!GetGapMax(iEnd, support, gap)) continue;
    oGap = std::max(oGap, gap);
    isFound = true;
  }
  return isFound;
}

// Collects the jumps and turns of the supports that have a gap and lets ComputeMaxGap combine
// them. oGap is written only when kGapFound is returned.
short ZIMTopRibNuplet::GetGapMaxExact(int iEnd, int iSupport, double& oGap) {
  ZIMMathSetOfLongs supports;
  ZIMMathSetOfVectors jumps, turns, normals;
  for (int support = 1; support <= GetDimension(); ++support) {
    double gap = 0, angularGap = 0, incidence = 0;
    ZIMMathVector jump, turn, normal;
    if (!GetGapMax(iEnd, support, kAskPointAndNormal, gap, angularGap, &jump, &turn)) continue;
    GetSupContact(iEnd, support).EvalAngleOfIncidence(incidence, &normal);
    // The four collections run in parallel, one entry for each support with a gap, so they must be
    // filled together.
    supports.Add(support);
    jumps.Add(jump);
    turns.Add(turn);
    // Under a negligible angle of incidence the fixed direction (1, 0, 0) stands in for the
    // normal.
    normals.Add(incidence < ZIMGetTolerance(GetFactory()).GetAngleEpsilon() ? ZIMMathVector(1, 0, 0) : normal);
  }
  if (supports.IsEmpty()) return kNoGap;

  ZIMRawColldouble gaps;
  try {
    if (!ComputeMaxGap(iEnd, supports, jumps, turns, normals, gaps)) return kGapUnknown;
  } catch (const ZIMError&) {
    return kGapUnknown;
  }
  ZIM_RETURN_IF_NULL(iSupport >= 1 && iSupport <= gaps.Size(), kNoGap);
  oGap = gaps[iSupport];
  return kGapFound;
}

// The section is degenerate when, on each support looked at, the track's two ends are confused or
// closer than iTolerance. A gap equal to iTolerance is already too wide.
bool ZIMTopRibNuplet::IsDegenerate(double iTolerance, int iSupport) {
  const int first = iSupport == kAllSupports ? 1 : iSupport;
  const int last = iSupport == kAllSupports ? GetDimension() : iSupport;
  for (int support = first; support <= last; ++support) {
    if (!GetTrack(support)) ZIMQRXnull();
    const ZIMEdge* track = GetTrackEdge(support);
    // A support without a track edge has no say, so a section with none at all counts as
    // degenerate.
    if (!track) continue;
    double gap = 0, cellGap = 0;
    const bool areConfused = ComputeGap(GetSoftwareConfiguration(), GetEndVertex(kAtStart, support), track, track,
                                        GetEndVertex(kAtEnd, support), track, track, gap, cellGap);
    if (!areConfused && gap >= iTolerance) return false;
  }
  return true;
}
