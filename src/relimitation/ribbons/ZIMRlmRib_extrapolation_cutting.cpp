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
#include "topology/ZIMTopologicalOperator.h"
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
ZIMEdgePieces SplitTrackAtCrossings(ZIMTopRibNuplet& ioNuplet, ZIMEdge* iTrack, const ZIMSupContact& iContact,
                                    int iDir) {
  auto* face = ZIMCast<ZIMFace>(iContact.GetBaseCell());
  ZIMEdgePieces pieces =
      ioNuplet.SplitCuttingEdge(face, iTrack, nullptr, ZIMTopologicalOperator::kSideOfOtherGuest, true);
  if (ioNuplet.GetOrientation() * iDir < 0) std::reverse(pieces.begin(), pieces.end());
  return pieces;
}

/// The supports of the section whose track is the edge.
std::vector<int> SupportsOnTrack(const ZIMTopRibNuplet& iNuplet, const ZIMEdge* iTrack) {
  std::vector<int> onTrack;
  for (int support = 1; support <= iNuplet.GetDimension(); ++support)
    if (iNuplet.GetTrack(support) == iTrack) onTrack.push_back(support);
  return onTrack;
}

/// The section's supports on the track take its first piece, their contacts at the end in iDir to be computed again.
void KeepFirstPiece(ZIMTopRibNuplet& ioNuplet, const ZIMEdgePieces& iPieces, ZIMEdge* iTrack,
                    const std::vector<int>& iOnTrack, int iDir) {
  if (iPieces.empty()) return;
  for (const int support : iOnTrack) {
    if (iPieces.front() != iTrack) ioNuplet.SwapTrack(support, iPieces.front(), iTrack);
    ioNuplet.SetContactType(iDir, kContactNotComputed, support);
  }
}

/// Lets go of the end vertices of every support of the section, at both ends.
void ForgetEndVertices(ZIMTopRibNuplet& ioNuplet) {
  for (int support = 1; support <= ioNuplet.GetDimension(); ++support)
    for (const int end : kBothEnds) ioNuplet.SwapEndVertex(nullptr, support, end);
}

/// A copy of the section for each piece of the track after the first, on that piece and without end vertices.
ZIMListPtrZIMTopRibNuplet CloneOnPiecesBeyond(ZIMTopRibNuplet& iNuplet, const ZIMEdgePieces& iPieces,
                                              const std::vector<int>& iOnTrack) {
  ZIMListPtrZIMTopRibNuplet beyond;
  for (std::size_t piece = 1; piece < iPieces.size(); ++piece) {
    ZIMTopRibNuplet* section = iNuplet.Clone();
    if (!section) {
      ZIMQRXnull();
      break;
    }
    beyond.Append(section);
    ForgetEndVertices(*section);
    for (const int support : iOnTrack) section->SwapTrack(support, iPieces[piece]);
  }
  return beyond;
}

/// The end goes to the crossing; at a section boundary, onto the section before it when it lies on the same face.
/// The intersected range moved with the section, when sections went in or out before it.
void MoveEndToCrossing(const CutSide& iCut, ZIMTopRibNuplet* iNuplet, int iRelimiting, bool iDone) {
  ZIMTopRib& ribbon = *iCut.ribbon;
  const int kept = ribbon.GetNupletIndex(iNuplet);
  const int shift = kept - iCut.index;
  const int before = kept - iCut.dir;
  int newEnd = kept;
  if (iDone && before >= iCut.low + shift && before <= iCut.high + shift && ribbon.IsInEffectivePart(before) &&
      ribbon.GetNuplet(before)->GetSupp(iRelimiting)->GetSuppCell() == iNuplet->GetSupp(iRelimiting)->GetSuppCell()) {
    ZIMTopRibNuplet* previous = ribbon.GetNuplet(before);
    for (int support = 1; support <= previous->GetDimension(); ++support)
      previous->SetContactType(iCut.dir, kContactNotComputed, support);
    previous->DeleteNupletCand(iCut.dir);
    newEnd = before;
  }
  ribbon.SetEndOfRib(newEnd, iCut.dir);
  ribbon.UpdateLocation(iCut.dir, newEnd);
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
  const std::vector<int> onTrack = SupportsOnTrack(*nuplet, track);
  const ZIMEdgePieces pieces = SplitTrackAtCrossings(*nuplet, track, *iCut.contact, iCut.dir);
  KeepFirstPiece(*nuplet, pieces, track, onTrack, iCut.dir);
  ZIMListPtrZIMTopRibNuplet beyond = CloneOnPiecesBeyond(*nuplet, pieces, onTrack);
  ForgetEndVertices(*nuplet);
  if (!beyond.IsEmpty()) {
    int first = 1, last = beyond.Size();
    ribbon.InsertAt(index, iCut.dir, nullptr, beyond, first, last, true, nullptr);
    // What the ribbon did not take is still the caller's.
    for (ZIMTopRibNuplet* left : beyond) delete left;
  }
  MoveEndToCrossing(iCut, nuplet, iRelimiting, iDone);
}

/// The range of the extrapolation ribbon, with the undetermined sections at its ends.
void RangeWithUndeterminedEnds(const ZIMTopRib& iExtrRib, int& oLow, int& oHigh) {
  int unused = 0;
  iExtrRib.GetConfusedPart(kBackward, iExtrRib.GetStartOfRib(), unused, oLow);
  iExtrRib.GetConfusedPart(kForward, iExtrRib.GetEndOfRib(), unused, oHigh);
}

/// The index reached from iFrom, walking in iWalk past the sections of the kind.
int PastSectionsOfKind(ZIMRlmRib& iRib, int iFrom, int iWalk, int iKind) {
  int reached = iFrom;
  while (iRib.IsInEffectivePart(reached + iWalk)) {
    const ZIMRlmNuplet* section = iRib.GetRlmNuplet(reached);
    if (!section || section->GetRlmType() != iKind) break;
    reached += iWalk;
  }
  return reached;
}

/// The farthest section back from iBound, within [iLow, iHigh], of the run on the bound's relimiting support that is
/// not complete at iDir.
int StartOfIncompleteRun(ZIMRlmRib& iRib, int iBound, int iDir, int iSupport, int iLow, int iHigh) {
  const ZIMTopRibSupport* boundSupport = iRib.GetNuplet(iBound)->GetSupp(iSupport);
  int far = iBound;
  for (int index = iBound - iDir; index >= iLow && index <= iHigh; index -= iDir) {
    ZIMRlmNuplet* section = iRib.GetRlmNuplet(index);
    if (!section) break;
    const ZIMTopRibSupport* support = section->GetSupp(iSupport);
    const bool isSameSupport = boundSupport->HasLoopExtension() && support->HasLoopExtension()
                                   ? support->GetLoopExtension() == boundSupport->GetLoopExtension()
                                   : support->GetSuppCell() == boundSupport->GetSuppCell();
    if (!isSameSupport || section->IsComplete(iDir, iSupport)) break;
    far = index;
  }
  return far;
}

/// The range of the ribbon to intersect: past the sections of one kind from the walked end, then back from the end at
/// iDir over the run on one relimiting support that is not complete. False without a section at that end.
bool RangeToIntersect(ZIMRlmRib& iRib, int iDir, int iSupport, int iForcedDir, int& oLow, int& oHigh) {
  const int walk = iForcedDir != 0 ? iForcedDir : iDir;
  const int kind = iForcedDir != 0 ? ZIMRlmNuplet::kRlmOut : ZIMRlmNuplet::kRlmIn;
  oLow = iRib.GetStartOfRib();
  oHigh = iRib.GetEndOfRib();
  int& walked = walk == kForward ? oLow : oHigh;
  walked = PastSectionsOfKind(iRib, walked, walk, kind);
  const int bound = iDir == kForward ? oHigh : oLow;
  ZIM_RETURN_IF_NULL(iRib.HasIndex(bound), false);
  const int far = StartOfIncompleteRun(iRib, bound, iDir, iSupport, oLow, oHigh);
  (iDir == kForward ? oLow : oHigh) = far;
  return true;
}

/// Whether the contact on the crossed section lies at the end of its track that the ribbon reaches going iDir.
bool IsAtTrackBoundary(ZIMTopRibNuplet& iCrossed, const ZIMSupContact& iOnOwn, int iDir) {
  auto* ownTrack = ZIMCast<ZIMEdge>(iCrossed.GetTrack(1));
  const int sense = iCrossed.GetOrientation() == -1 ? -iDir : iDir;
  auto* ownLink = ZIMCast<ZIMVertex>(iOnOwn.GetLinkCell());
  return ownLink && ownTrack && iOnOwn.GetTrackCell() == ownTrack &&
         ownLink == TrackEndAt(ownTrack, sense == kBackward);
}

/// Whether the contact ends at the end of its track edge that a ribbon reaches going iDir.
bool ReachesTrackEnd(const ZIMSupContact& iContact, int iDir) {
  auto* track = ZIMCast<ZIMEdge>(iContact.GetTrackCell());
  return track && iContact.GetEndVertex() && iContact.GetEndVertex() == TrackEndAt(track, iDir == kBackward);
}

/// The ribbon that is not cut ends at its crossing, on the vertex found on the extrapolation ribbon.
void EndAtCrossing(const CutSide& iSide, ZIMVertex* iVertex) {
  ZIMTopRib& ribbon = *iSide.ribbon;
  ribbon.SetEndOfRib(iSide.index, iSide.dir);
  ribbon.UpdateLocation(iSide.dir, iSide.index);
  ZIMTopRibNuplet* end = ribbon.GetNuplet(iSide.index);
  for (int support = 1; support <= std::min(2, end->GetDimension()); ++support)
    end->SwapEndVertex(iVertex, support, iSide.dir);
}

}  // namespace

bool ZIMRlmRib::CutRibWithExtrapolationRib(int iDir, int iSupport, ZIMRlmRib* iExtrRib, int iExtrDir, int iExtrSupport,
                                           bool& oDone, int iForcedDir) {
  ZIM_RETURN_IF_NULL(iExtrRib, false);
  oDone = false;
  ZIMRlmMacroTool* macroTool = GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  int extrLow = 0, extrHigh = 0;
  RangeWithUndeterminedEnds(*iExtrRib, extrLow, extrHigh);

  int low = 0, high = 0;
  if (!RangeToIntersect(*this, iDir, iSupport, iForcedDir, low, high)) return false;

  // The crossings of the two ranges; [0] of each pair lies on the extrapolation ribbon.
  PairsOwner found;
  ZIMRawCollint extrIndices, ownIndices;
  ZIMIntersectRib intersector(iExtrRib, iExtrDir, extrLow, extrHigh, iExtrSupport, ZIMIntersectRib::kNoSelection);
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

  if (RefusesRecursiveCut(config, iDir, iSupport, iExtrRib, iExtrDir, extrIndex, low, high, found.pairs)) {
    oDone = true;
    return false;
  }

  // Whether the crossing falls on the boundary of this ribbon's section, and whether it completes the end.
  ZIM_RETURN_IF_NULL(HasIndex(ownIndex), false);
  const ZIMSupContact& onOwn = pair[1];
  const bool isAtBoundary = IsAtTrackBoundary(*GetNuplet(ownIndex), onOwn, iDir);
  const bool isDone = cutsExtr ? ReachesTrackEnd(pair[0], iExtrDir) : isAtBoundary;

  // At the boundary of the far section of the range, on its own track, there is nothing to cut.
  const int farIndex = iDir == kForward ? low : high;
  if (isAtBoundary && HasIndex(farIndex) && GetNuplet(farIndex)->GetTrack(iSupport) == onOwn.GetTrackCell()) {
    oDone = true;
    return false;
  }

  const int relimiting = macroTool->GetRelimitingSupport();
  CutAtCrossing(cut, relimiting, isDone);
  EndAtCrossing(other, pair[0].GetEndVertex());
  oDone = isDone;
  return true;
}

bool ZIMRlmRib::RefusesRecursiveCut(ZIMSoftwareConfiguration* iConfig, int iDir, int iSupport, ZIMRlmRib* iExtrRib,
                                    int iExtrDir, int iExtrIndex, int iLow, int iHigh, ZIMContactPairs& ioPairs) {
  // Two extrapolation ribbons may only cut each other where the second does not run across the skin.
  if (!HasLevel(ZIMQRXVersionLevel_Rib_ValidRecursiveCompletion, iConfig, "ZIMRlmRib::CutRibWithExtrapolationRib") ||
      !_IsExtrRib || !iExtrRib->GetIsExtrRib())
    return false;
  const int from = iExtrDir == kForward ? iExtrIndex : iExtrRib->GetStartOfRib();
  const int to = iExtrDir == kForward ? iExtrRib->GetEndOfRib() : iExtrIndex;
  if (IsRecurExtrapRibbonAvailable(iDir, iSupport, iExtrRib, iExtrDir, from, to, ioPairs)) return false;
  if (ZIMComplementairesFixed(iConfig))
    for (int index = iLow; index <= iHigh; ++index) GetNuplet(index)->SetRelimState(iDir, iSupport, State::kComplete);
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

/// One split of the end section of a relimitation ribbon by the extrapolation edge ribbon recorded on it: the end
/// section, the extrapolation ribbon with its far section, and the passes.
class ExtrapolationSplit {
 public:
  ExtrapolationSplit(ZIMRlmRib& ioRib, int iDir, int& oIndex, ZIMRlmOutNuplet* iOut, int iExtrDir, bool iNoForce)
      : _Rib(ioRib),
        _Dir(iDir),
        _Index(oIndex),
        _GivenOut(iOut),
        _ExtrDir(iExtrDir != 0 ? iExtrDir : iDir),
        _ForcedDir(iNoForce ? 0 : iExtrDir) {}

  /// Whether the end section is cut; false as well at a missing section or tool.
  bool Run();

 private:
  /// Finds the end section, the extrapolation ribbon and the vertices at their ends; false at a missing one.
  bool Start();
  /// Cuts the end section with the extrapolation ribbon, which is recorded again on the end afterwards; false at a
  /// missing tool.
  bool CutOnce(int iPass, ZIMRlmMacroTool*& oExtrMacroTool);
  bool CutEnd(int iExtrSkin, int iCutSupport);
  /// One more step of the extrapolation ribbon, and a rewind once the passes run out; false at a missing section.
  bool StepExtrapolationRibbon(ZIMRlmMacroTool& ioExtrMacroTool);
  bool HasAnotherPass(int iPass);
  /// The extrapolation ribbon grew too much: a rewind, after which the passes end. Whether it succeeded.
  bool RewindAfterGrowth();
  void RecordOnEnd();

  ZIMRlmRib& _Rib;
  const int _Dir;
  int& _Index;
  ZIMRlmOutNuplet* const _GivenOut;
  const int _ExtrDir;
  const int _ForcedDir;
  ZIMRlmOutNuplet* _Out = nullptr;
  ZIMRlmMacroTool* _MacroTool = nullptr;
  ZIMSoftwareConfiguration* _Config = nullptr;
  int _Relimiting = 0;
  int _RibbonEnd = 0;
  short _RibbonKind = kNoOrientation;
  ZIMRlmRib* _ExtrRib = nullptr;
  ZIMTopRibNuplet* _Far = nullptr;
  ZIMVertex* _FarVertex = nullptr;
  ZIMVertex* _EndVertex = nullptr;
  bool _IsRecursive = false;
  int _Depth = 0;
  bool _SharpEdgesExtrapolated = false;
  bool _RunsPasses = false;
  SplitPasses _Passes;
};

bool ExtrapolationSplit::Run() {
  if (!Start()) return false;
  for (int pass = 1; _RunsPasses && pass <= kMaxPasses; ++pass) {
    ZIMRlmMacroTool* extrMacroTool = nullptr;
    if (!CutOnce(pass, extrMacroTool)) return false;
    if (_Passes.isLastPass) break;
    if (_Passes.isCutFailed && !_Passes.isDone) {
      if (!StepExtrapolationRibbon(*extrMacroTool)) return false;
    } else if (_Passes.isCutFailed) {
      // The crossing completes the end without a cut: no step, and the passes are over.
      _Passes.counter = _Passes.limit;
      _Passes.isRewindFailed = true;
    }
    if (!HasAnotherPass(pass)) break;
  }

  if (_Passes.isCutFailed || _Passes.hasOrientationProblem) return false;
  _Out->SetRelimState(_ExtrDir, _Relimiting, State::kComplete);
  return true;
}

bool ExtrapolationSplit::Start() {
  _Index = _Rib.GetEndNupletIndex(_Dir);
  _Out = _GivenOut ? _GivenOut : _Rib.HasIndex(_Index) ? ToRlmOutNuplet(_Rib.GetNuplet(_Index)) : nullptr;
  _MacroTool = _Rib.GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(_Out && _MacroTool, false);
  if (!_Out->HasTool()) ThrowRibbonInternalError();
  _Relimiting = 3 - _Out->GetSkinIndex();

  _ExtrRib = GetExtrapolationRlmRib(_Out, _ExtrDir, _Relimiting, &_RibbonEnd, &_RibbonKind);
  _Far = _Out->GetLastExtrapolationEdgeNuplet(_ExtrDir, _Relimiting);
  ZIM_RETURN_IF_NULL(_ExtrRib && _Far, false);
  _Config = _Rib.GetSoftwareConfiguration();

  _FarVertex = _Far->GetEndVertex(_RibbonEnd, 1);
  ZIMTopRibNuplet* end = _Rib.GetLastNupletInList(_Dir);
  ZIM_RETURN_IF_NULL(end, false);
  _EndVertex = end->GetEndVertex(_Dir, 1);

  _IsRecursive = _MacroTool->GetRecursiveCompletionAllowed();
  _Depth = _MacroTool->GetCompletionDepth();
  if (_IsRecursive && _Depth == 1) _Passes.limit = kRecursivePassLimit;
  _SharpEdgesExtrapolated = _MacroTool->CanSharpEdgesBeExtrapolated();
  _RunsPasses = _FarVertex != _EndVertex || HasLevel(ZIMQRXVersionLevel_Rib_Relim_DeactivateComplFaceCheck, _Config,
                                                     " ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon");
  if (!_RunsPasses) _Passes.isCutFailed = false;
  return true;
}

bool ExtrapolationSplit::CutOnce(int iPass, ZIMRlmMacroTool*& oExtrMacroTool) {
  ++_Passes.counter;
  if (iPass == 1) _Passes.sizeAtFirstPass = _ExtrRib->GetSize();
  oExtrMacroTool = _ExtrRib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(oExtrMacroTool, false);
  const int extrSkin = oExtrMacroTool->GetSkinToRlm();
  const int cutSupport = _GivenOut ? 3 - extrSkin : extrSkin;
  // While the end section is cut, it does not hold the extrapolation ribbon, which is recorded again on the new end.
  if (!_GivenOut) _Out->StealExtrapolationEdgeRibbon(_ExtrDir, _Relimiting);

  bool isCut = false;
  _Passes.isDone = false;
  try {
    isCut = CutEnd(extrSkin, cutSupport);
  } catch (const ZIMError&) {
    RecordOnEnd();
    throw;
  }
  RecordOnEnd();
  _Passes.isCutFailed = !isCut;
  return true;
}

// The extrapolation ribbon may first have to be completed, and then does not cut in this pass.
bool ExtrapolationSplit::CutEnd(int iExtrSkin, int iCutSupport) {
  if (!_Passes.isLastPass && _IsRecursive && _Depth < 2 && _Passes.counter <= _Passes.limit) {
    bool isComplete = false;
    if (_ExtrRib->HasToBeCompleted(_RibbonEnd, 3 - iExtrSkin, isComplete)) return false;
  }
  const bool isCut =
      _Rib.CutRibWithExtrapolationRib(_Dir, _Relimiting, _ExtrRib, _RibbonEnd, iCutSupport, _Passes.isDone, _ForcedDir);
  return isCut || _FarVertex == _EndVertex;
}

void ExtrapolationSplit::RecordOnEnd() {
  _Index = _Rib.GetEndNupletIndex(_Dir);
  if (_GivenOut) return;
  ZIMRlmOutNuplet* newEnd = _Rib.HasIndex(_Index) ? ToRlmOutNuplet(_Rib.GetNuplet(_Index)) : nullptr;
  if (newEnd) _Out = newEnd;
  _Out->SetExtrapolationEdgeRibbon(_ExtrDir, _Relimiting, _ExtrRib, _RibbonEnd, _RibbonKind);
}

// The step avoids the skin face of the end and the faces to avoid.
bool ExtrapolationSplit::StepExtrapolationRibbon(ZIMRlmMacroTool& ioExtrMacroTool) {
  if (ZIMRlmOutNuplet* farOut = ToRlmOutNuplet(_Far); farOut && (_Depth > 1 || !_IsRecursive))
    farOut->SetRelimState(_RibbonEnd, farOut->GetRlmIndex(), State::kComplete);
  ZIMFace* skinFace = _Out->GetSkinFace();
  ioExtrMacroTool.SetSurfaceToAvoidForRecursiveCompl(skinFace ? skinFace->GetSurface() : nullptr);
  ZIMListPtrZIMFace facesOut;
  bool facesOutFlag = false;
  _MacroTool->GetFacesOutToAvoidForExtrRib(facesOut, facesOutFlag);
  ioExtrMacroTool.SetFacesOutToAvoidForExtrRib(facesOut, facesOutFlag);
  _ExtrRib->StepOver(_RibbonEnd, 1);
  ioExtrMacroTool.SetSurfaceToAvoidForRecursiveCompl(nullptr);

  _Far = _ExtrRib->GetLastNupletInList(_RibbonEnd);
  ZIM_RETURN_IF_NULL(_Far, false);
  _FarVertex = _Far->GetEndVertex(_RibbonEnd, 1);
  _Passes.isCutFailed = _FarVertex != _EndVertex;
  if (!_Passes.isCutFailed && HasLevel(ZIMQRXVersionLevel_Relim_ExtrRibInvalidationForReverseOri, _Config,
                                       "ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon")) {
    auto* endSection = ToRlmNuplet(_Rib.GetLastNupletInList(_Dir));
    auto* farSection = ToRlmNuplet(_Far);
    if (endSection && farSection)
      _Rib.CheckPbOriWithExtrRib(endSection, _Dir, farSection, _RibbonEnd, _Passes.hasOrientationProblem);
  }
  if (_Passes.isCutFailed && _Passes.counter >= _Passes.limit)
    _Rib.TryRewind(_RibbonEnd, _ExtrDir, _ExtrRib, _Out, ToRlmNuplet(_Far), _Passes.isRewindFailed);
  return true;
}

bool ExtrapolationSplit::HasAnotherPass(int iPass) {
  bool another = true;
  const int growth = _ExtrRib->GetSize() - _Passes.sizeAtFirstPass;
  if (!_Passes.isCutFailed || !_SharpEdgesExtrapolated ||
      (_Passes.counter >= _Passes.limit && _Passes.isRewindFailed)) {
    another = false;
  } else if (_Passes.limit == kRecursivePassLimit && iPass >= kFirstWatchedPass) {
    if (growth > kAllowedGrowth) another = RewindAfterGrowth();
  } else if (_Passes.limit == kPassLimit && _Depth > 1) {
    another = _ExtrRib->GetSize() <= 1;
  }

  if (!another && _Passes.isCutFailed && growth > 0 && _SharpEdgesExtrapolated &&
      HasLevel(ZIMQRXVersionLevel_Relim_CompletionPropag, _Config,
               "ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon")) {
    _Passes.isLastPass = true;
    another = true;
  }
  return another;
}

bool ExtrapolationSplit::RewindAfterGrowth() {
  if (_Passes.isRewindFailed) return false;
  _Rib.TryRewind(_RibbonEnd, _ExtrDir, _ExtrRib, _Out, ToRlmNuplet(_Far), _Passes.isRewindFailed);
  if (_Passes.isRewindFailed) return false;
  _Passes.counter = _Passes.limit;
  return true;
}

}  // namespace

bool ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon(int iDir, int& oIndex, ZIMRlmOutNuplet* iOut, int iExtrDir,
                                                           bool iNoForce) {
  return ExtrapolationSplit(*this, iDir, oIndex, iOut, iExtrDir, iNoForce).Run();
}
