// Turning the meeting of a relimitation ribbon with an extrapolation ribbon into ribbon geometry: the crossing of a
// range of each cuts one of them, and both end there; and the bounded loop that propagates, completes and rewinds the
// extrapolation edge ribbon of an end until it cuts that end.

#include <algorithm>
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/end_sections.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

using State = ZIMTopRibNuplet::StateOfNuplet;

/// No split loop runs more passes than that.
constexpr int kMaxPasses = 2003;
/// The passes allowed before rewinding, and with a recursive completion at its first depth.
constexpr int kPassLimit = 3;
constexpr int kRecursivePassLimit = 6;
/// From that pass on, with the larger limit, the growth of the extrapolation ribbon is watched.
constexpr int kFirstWatchedPass = 3;
constexpr int kAllowedGrowth = 2;

/// Deletes the pairs that a cut found, on every way out.
class PairsOwner {
 public:
  PairsOwner() = default;
  PairsOwner(const PairsOwner&) = delete;
  PairsOwner& operator=(const PairsOwner&) = delete;
  ~PairsOwner() {
    for (ZIMContactPair* pair : pairs) delete pair;
  }

  ZIMContactPairs pairs;
};

/// The sides of the track edge: its start and end, in the edge's direction.
ZIMVertex* TrackEndAt(const ZIMEdge* iEdge, bool iAtEnd) {
  return iEdge ? (iAtEnd ? iEdge->GetEndVertex() : iEdge->GetStartVertex()) : nullptr;
}

}  // namespace

// ---- Cutting at the crossing of two ranges

namespace {

/// The ribbon that the crossing cuts, its index and the direction of its end there; and the other one.
struct CutSide {
  ZIMTopRib* ribbon = nullptr;
  int index = 0;
  int dir = 0;
  int support = 0;
  /// The range that was intersected, and the crossing's contact on the ribbon.
  int low = 0;
  int high = 0;
  ZIMSupContact* contact = nullptr;
};

/// The pieces of the track edge that the crossings recorded on it cut, in the order in which the ribbon runs in iDir.
std::vector<ZIMEdge*> SplitTrackAtCrossings(ZIMTopRibNuplet& ioNuplet, ZIMEdge* iTrack, const ZIMSupContact& iContact,
                                            int iDir) {
  auto* face = ZIMCast<ZIMFace>(iContact.GetBaseCell());
  std::vector<ZIMEdge*> pieces = ioNuplet.SplitCuttingEdge(face, iTrack, nullptr, 1, true);
  if (ioNuplet.GetOrientation() * iDir < 0) std::reverse(pieces.begin(), pieces.end());
  return pieces;
}

/// Cuts the ribbon at its crossing section: the section keeps the first piece of its track, and the others go into new
/// sections after it, beyond the end that is set there.
void CutAtCrossing(const CutSide& iCut, int iRelimiting, bool iDone) {
  ZIMTopRib& ribbon = *iCut.ribbon;
  int index = iCut.index;
  ribbon.RemoveFrom(index, iCut.dir, true);
  ZIMTopRibNuplet* nuplet = ribbon.GetNuplet(index);
  ZIMEdge* track = ZIMCast<ZIMEdge>(iCut.contact->GetTrackCell());
  if (!track) track = nuplet->GetTrackEdge(iCut.support);

  // The supports that share the track follow the pieces together.
  std::vector<int> onTrack;
  for (int support = 1; support <= nuplet->GetDimension(); ++support)
    if (nuplet->GetTrack(support) == track) onTrack.push_back(support);

  const std::vector<ZIMEdge*> pieces = SplitTrackAtCrossings(*nuplet, track, *iCut.contact, iCut.dir);
  if (!pieces.empty()) {
    for (const int support : onTrack) {
      if (pieces.front() != track) nuplet->SwapTrack(support, pieces.front(), track);
      nuplet->SetContactType(iCut.dir, kContactNotComputed, support);
    }
  }
  ZIMListPtrZIMTopRibNuplet beyond;
  for (std::size_t piece = 1; piece < pieces.size(); ++piece) {
    ZIMTopRibNuplet* section = nuplet->Clone();
    if (!section) {
      ZIMQRXnull();
      break;
    }
    beyond.Append(section);
    for (int support = 1; support <= section->GetDimension(); ++support)
      for (const int end : kBothEnds) section->SwapEndVertex(nullptr, support, end);
    for (const int support : onTrack) section->SwapTrack(support, pieces[piece]);
  }

  for (int support = 1; support <= nuplet->GetDimension(); ++support)
    for (const int end : kBothEnds) nuplet->SwapEndVertex(nullptr, support, end);
  if (!beyond.IsEmpty()) {
    int first = 1, last = beyond.Size();
    ribbon.InsertAt(index, iCut.dir, nullptr, beyond, first, last, true, nullptr);
    // What the ribbon did not take is still the caller's.
    for (ZIMTopRibNuplet* left : beyond) delete left;
  }

  // The end goes to the crossing; at a section boundary, onto the section before it when it lies on the same face.
  // The intersected range moved with the section, when sections went in or out before it.
  const int kept = ribbon.GetNupletIndex(nuplet);
  const int shift = kept - iCut.index;
  const int before = kept - iCut.dir;
  int newEnd = kept;
  if (iDone && before >= iCut.low + shift && before <= iCut.high + shift && ribbon.IsInEffectivePart(before) &&
      ribbon.GetNuplet(before)->GetSupp(iRelimiting)->GetSuppCell() == nuplet->GetSupp(iRelimiting)->GetSuppCell()) {
    ZIMTopRibNuplet* previous = ribbon.GetNuplet(before);
    for (int support = 1; support <= previous->GetDimension(); ++support)
      previous->SetContactType(iCut.dir, kContactNotComputed, support);
    previous->DeleteNupletCand(iCut.dir);
    newEnd = before;
  }
  ribbon.SetEndOfRib(newEnd, iCut.dir);
  ribbon.UpdateLocation(iCut.dir, newEnd);
}

}  // namespace

bool ZIMRlmRib::CutRibWithExtrapolationRib(int iDir, int iSupport, ZIMRlmRib* iExtrRib, int iExtrDir, int iExtrSupport,
                                           bool& oDone, int iForcedDir) {
  ZIM_RETURN_IF_NULL(iExtrRib, false);
  oDone = false;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  // The range of the extrapolation ribbon, with the undetermined sections at its ends.
  int unused = 0, extrLow = 0, extrHigh = 0;
  iExtrRib->GetConfusedPart(kBackward, iExtrRib->GetStartOfRib(), unused, extrLow);
  iExtrRib->GetConfusedPart(kForward, iExtrRib->GetEndOfRib(), unused, extrHigh);

  // The range of this ribbon: past the sections of one kind from the walked end, then back from the end at iDir over
  // the run on one relimiting support that is not complete.
  const int walk = iForcedDir != 0 ? iForcedDir : iDir;
  const int kind = iForcedDir != 0 ? ZIMRlmNuplet::kRlmOut : ZIMRlmNuplet::kRlmIn;
  int low = GetStartOfRib(), high = GetEndOfRib();
  int reached = walk == kForward ? low : high;
  while (IsInEffectivePart(reached + walk)) {
    const ZIMRlmNuplet* section = GetRlmNuplet(reached);
    if (!section || section->GetRlmType() != kind) break;
    reached += walk;
  }
  (walk == kForward ? low : high) = reached;
  const int bound = iDir == kForward ? high : low;
  ZIM_RETURN_IF_NULL(HasIndex(bound), false);
  const ZIMTopRibSupport* boundSupport = GetNuplet(bound)->GetSupp(iSupport);
  int far = bound;
  for (int index = bound - iDir; index >= low && index <= high; index -= iDir) {
    ZIMRlmNuplet* section = GetRlmNuplet(index);
    if (!section) break;
    const ZIMTopRibSupport* support = section->GetSupp(iSupport);
    const bool isSameSupport = boundSupport->HasLoopExtension() && support->HasLoopExtension()
                                   ? support->GetLoopExtension() == boundSupport->GetLoopExtension()
                                   : support->GetSuppCell() == boundSupport->GetSuppCell();
    if (!isSameSupport || section->IsComplete(iDir, iSupport)) break;
    far = index;
  }
  (iDir == kForward ? low : high) = far;

  // The crossings of the two ranges; [0] of each pair lies on the extrapolation ribbon.
  PairsOwner found;
  ZIMRawCollint extrIndices, ownIndices;
  ZIMIntersectRib intersector(iExtrRib, iExtrDir, extrLow, extrHigh, iExtrSupport, 0);
  intersector.SetVsRib(this, iForcedDir, low, high, iSupport, iDir);
  intersector.Run(found.pairs, extrIndices, ownIndices);
  if (found.pairs.IsEmpty() || !found.pairs.First() || found.pairs.First()->size() != 2) return false;
  ZIMContactPair& pair = *found.pairs.First();
  const int ownIndex = ownIndices.First();
  const int extrIndex = extrIndices.First();

  // The ribbon to cut: this one, unless forced or the crossing lies in its exported part.
  CutSide own{this, ownIndex, iDir, iSupport, low, high, &pair[1]};
  CutSide extr{iExtrRib, extrIndex, iExtrDir, iExtrSupport, extrLow, extrHigh, &pair[0]};
  const int exported = LastExported(iDir);
  const bool cutsExtr = iForcedDir != 0 || (exported != 0 && exported * iDir >= ownIndex * iDir);
  const CutSide& cut = cutsExtr ? extr : own;
  const CutSide& other = cutsExtr ? own : extr;

  // Two extrapolation ribbons may only cut each other where the second does not run across the skin.
  if (HasLevel(ZIMQRXVersionLevel_Rib_ValidRecursiveCompletion, config, "ZIMRlmRib::CutRibWithExtrapolationRib") &&
      _IsExtrRib && iExtrRib->GetIsExtrRib()) {
    const int from = iExtrDir == kForward ? extrIndex : iExtrRib->GetStartOfRib();
    const int to = iExtrDir == kForward ? iExtrRib->GetEndOfRib() : extrIndex;
    if (!IsRecurExtrapRibbonAvailable(iDir, iSupport, iExtrRib, iExtrDir, from, to, found.pairs)) {
      if (ZIMComplementairesFixed(config))
        for (int index = low; index <= high; ++index) GetNuplet(index)->SetRelimState(iDir, iSupport, State::kComplete);
      oDone = true;
      return false;
    }
  }

  // Whether the crossing falls on the boundary of this ribbon's section, and whether it completes the end.
  ZIM_RETURN_IF_NULL(HasIndex(ownIndex), false);
  ZIMTopRibNuplet* crossed = GetNuplet(ownIndex);
  const ZIMSupContact& onOwn = pair[1];
  auto* ownTrack = ZIMCast<ZIMEdge>(crossed->GetTrack(1));
  const int sense = crossed->GetOrientation() == -1 ? -iDir : iDir;
  auto* ownLink = ZIMCast<ZIMVertex>(onOwn.GetLinkCell());
  const bool isAtBoundary =
      ownLink && ownTrack && onOwn.GetTrackCell() == ownTrack && ownLink == TrackEndAt(ownTrack, sense == kBackward);
  bool isDone = isAtBoundary;
  if (cutsExtr) {
    const ZIMSupContact& onExtr = pair[0];
    auto* extrTrack = ZIMCast<ZIMEdge>(onExtr.GetTrackCell());
    isDone =
        extrTrack && onExtr.GetEndVertex() && onExtr.GetEndVertex() == TrackEndAt(extrTrack, iExtrDir == kBackward);
  }

  // At the boundary of the far section of the range, on its own track, there is nothing to cut.
  const int farIndex = iDir == kForward ? low : high;
  if (isAtBoundary && HasIndex(farIndex) && GetNuplet(farIndex)->GetTrack(iSupport) == onOwn.GetTrackCell()) {
    oDone = true;
    return false;
  }

  const int relimiting = macroTool->GetRelimitingSupport();
  CutAtCrossing(cut, relimiting, isDone);

  // The other ribbon ends at its crossing, on the vertex found on the extrapolation ribbon.
  ZIMTopRib& otherRibbon = *other.ribbon;
  otherRibbon.SetEndOfRib(other.index, other.dir);
  otherRibbon.UpdateLocation(other.dir, other.index);
  ZIMTopRibNuplet* otherEnd = otherRibbon.GetNuplet(other.index);
  for (int support = 1; support <= std::min(2, otherEnd->GetDimension()); ++support)
    otherEnd->SwapEndVertex(pair[0].GetEndVertex(), support, other.dir);

  oDone = isDone;
  return true;
}

// ---- Splitting the end with the extrapolation edge ribbon

namespace {

/// What the passes of the split loop share.
struct SplitPasses {
  int limit = kPassLimit;
  int counter = 0;
  bool isCutFailed = true;
  bool isDone = false;
  bool isRewindFailed = false;
  bool hasOrientationProblem = false;
  bool isLastPass = false;
  int sizeAtFirstPass = 0;
};

}  // namespace

bool ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon(int iDir, int& oIndex, ZIMRlmOutNuplet* iOut, int iExtrDir,
                                                           bool iNoForce) {
  oIndex = GetEndNupletIndex(iDir);
  ZIMRlmOutNuplet* out = iOut ? iOut : HasIndex(oIndex) ? AsOutNuplet(GetNuplet(oIndex)) : nullptr;
  const int extrDir = iExtrDir != 0 ? iExtrDir : iDir;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(out && macroTool, false);
  if (!out->HasTool()) ThrowRibbonInternalError();
  const int relimiting = 3 - out->GetSkinIndex();

  int ribbonEnd = 0;
  short ribbonKind = kNoOrientation;
  ZIMRlmRib* extrRib = GetExtrapolationRlmRib(out, extrDir, relimiting, &ribbonEnd, &ribbonKind);
  ZIMTopRibNuplet* far = out->GetLastExtrapolationEdgeNuplet(extrDir, relimiting);
  ZIM_RETURN_IF_NULL(extrRib && far, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  ZIMVertex* farVertex = far->GetEndVertex(ribbonEnd, 1);
  ZIMTopRibNuplet* end = GetLastNupletInList(iDir);
  ZIM_RETURN_IF_NULL(end, false);
  ZIMVertex* endVertex = end->GetEndVertex(iDir, 1);

  const bool isRecursive = macroTool->GetRecursiveCompletionAllowed();
  const int depth = macroTool->GetCompletionDepth();
  SplitPasses passes;
  if (isRecursive && depth == 1) passes.limit = kRecursivePassLimit;
  const bool sharpEdgesExtrapolated = macroTool->CanSharpEdgesBeExtrapolated();
  const bool runsPasses =
      farVertex != endVertex || HasLevel(ZIMQRXVersionLevel_Rib_Relim_DeactivateComplFaceCheck, config,
                                         " ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon");
  if (!runsPasses) passes.isCutFailed = false;

  // While the end section is cut, it does not hold the extrapolation ribbon, which is recorded again on the new end.
  const auto recordOnEnd = [&] {
    oIndex = GetEndNupletIndex(iDir);
    if (iOut) return;
    ZIMRlmOutNuplet* newEnd = HasIndex(oIndex) ? AsOutNuplet(GetNuplet(oIndex)) : nullptr;
    if (newEnd) out = newEnd;
    out->SetExtrapolationEdgeRibbon(extrDir, relimiting, extrRib, ribbonEnd, ribbonKind);
  };

  for (int pass = 1; runsPasses && pass <= kMaxPasses; ++pass) {
    ++passes.counter;
    if (pass == 1) passes.sizeAtFirstPass = extrRib->GetSize();
    ZIMRlmMacroTool* extrMacroTool = extrRib->GetRlmMacroTool();
    ZIM_RETURN_IF_NULL(extrMacroTool, false);
    const int extrSkin = extrMacroTool->GetSkinToRlm();
    const int cutSupport = iOut ? 3 - extrSkin : extrSkin;
    if (!iOut) out->StealExtrapolationEdgeRibbon(extrDir, relimiting);

    bool isCut = false;
    passes.isDone = false;
    try {
      bool mustComplete = false;
      if (!passes.isLastPass && isRecursive && depth < 2 && passes.counter <= passes.limit) {
        bool isComplete = false;
        mustComplete = extrRib->HasToBeCompleted(ribbonEnd, 3 - extrSkin, isComplete);
      }
      if (!mustComplete) {
        const int forced = iNoForce ? 0 : iExtrDir;
        isCut = CutRibWithExtrapolationRib(iDir, relimiting, extrRib, ribbonEnd, cutSupport, passes.isDone, forced);
        if (!isCut && farVertex == endVertex) isCut = true;
      }
    } catch (const ZIMError&) {
      recordOnEnd();
      throw;
    }
    recordOnEnd();
    passes.isCutFailed = !isCut;
    if (passes.isLastPass) break;

    if (passes.isCutFailed && !passes.isDone) {
      // One more step of the extrapolation ribbon, avoiding the skin face of the end and the faces to avoid.
      if (ZIMRlmOutNuplet* farOut = AsOutNuplet(far); farOut && (depth > 1 || !isRecursive))
        farOut->SetRelimState(ribbonEnd, farOut->GetRlmIndex(), State::kComplete);
      ZIMFace* skinFace = out->GetSkinFace();
      extrMacroTool->SetSurfaceToAvoidForRecursiveCompl(skinFace ? skinFace->GetSurface() : nullptr);
      ZIMListPtrZIMFace facesOut;
      bool facesOutFlag = false;
      macroTool->GetFacesOutToAvoidForExtrRib(facesOut, facesOutFlag);
      extrMacroTool->SetFacesOutToAvoidForExtrRib(facesOut, facesOutFlag);
      extrRib->StepOver(ribbonEnd, 1);
      extrMacroTool->SetSurfaceToAvoidForRecursiveCompl(nullptr);

      far = extrRib->GetLastNupletInList(ribbonEnd);
      ZIM_RETURN_IF_NULL(far, false);
      farVertex = far->GetEndVertex(ribbonEnd, 1);
      passes.isCutFailed = farVertex != endVertex;
      if (!passes.isCutFailed && HasLevel(ZIMQRXVersionLevel_Relim_ExtrRibInvalidationForReverseOri, config,
                                          "ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon")) {
        auto* endSection = ToRlmNuplet(GetLastNupletInList(iDir));
        auto* farSection = ToRlmNuplet(far);
        if (endSection && farSection)
          CheckPbOriWithExtrRib(endSection, iDir, farSection, ribbonEnd, passes.hasOrientationProblem);
      }
      if (passes.isCutFailed && passes.counter >= passes.limit)
        TryRewind(ribbonEnd, extrDir, extrRib, out, ToRlmNuplet(far), passes.isRewindFailed);
    } else if (passes.isCutFailed) {
      // The crossing completes the end without a cut: no step, and the passes are over.
      passes.counter = passes.limit;
      passes.isRewindFailed = true;
    }

    // Whether another pass follows.
    bool another = true;
    const int growth = extrRib->GetSize() - passes.sizeAtFirstPass;
    if (!passes.isCutFailed || !sharpEdgesExtrapolated || (passes.counter >= passes.limit && passes.isRewindFailed)) {
      another = false;
    } else if (passes.limit == kRecursivePassLimit && pass >= kFirstWatchedPass) {
      if (growth > kAllowedGrowth) {
        another = false;
        if (!passes.isRewindFailed) {
          TryRewind(ribbonEnd, extrDir, extrRib, out, ToRlmNuplet(far), passes.isRewindFailed);
          if (!passes.isRewindFailed) {
            passes.counter = passes.limit;
            another = true;
          }
        }
      }
    } else if (passes.limit == kPassLimit && depth > 1) {
      another = extrRib->GetSize() <= 1;
    }

    if (!another && passes.isCutFailed && growth > 0 && sharpEdgesExtrapolated &&
        HasLevel(ZIMQRXVersionLevel_Relim_CompletionPropag, config,
                 "ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon")) {
      passes.isLastPass = true;
      another = true;
    }
    if (!another) break;
  }

  if (passes.isCutFailed || passes.hasOrientationProblem) return false;
  out->SetRelimState(extrDir, relimiting, State::kComplete);
  return true;
}
