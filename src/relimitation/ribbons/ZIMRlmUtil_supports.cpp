/*
 * Builds the support candidates with which a relimitation can go on from one vertex of the
 * relimiting face. CreateRelimitationSupports gathers the faces round the vertex, filters them,
 * and has ProposeSupportsOfFace start a support for each accepted face; a SupportUpdate then
 * classes it as in, out or along the border, and may drop, double or switch it. Survivors go to
 * AddCandidates, and the whole set is sorted at the end. Supports, orientations, smooth sides,
 * contacts and directions run in parallel and must grow and shrink together. The list classes
 * count from 1 and the standard vectors from 0, so indexes shift by one between them.
 */
#include <memory>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCrvLimits.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "relimitation/ribbons/complement_test.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

/// Neither in nor out: confused, or undecided.
bool IsUndecided(int iSolType) { return (iSolType & (kSolAny | kSolConfused)) != 0; }

/// Whether the face of the record lies on the relimiting face's surface, and turns on it as the relimiting face does.
bool GoesOnSameSurface(const ZIMRlmFaceData& iRecord, short iFaceOrientation, ZIMSurface* iRelimitingSurface,
                       short iOnSurface) {
  short faceOnSurface = kNoOrientation;
  ZIMSurface* faceSurface = iRecord.face->GetSurface(&faceOnSurface);
  // An unknown orientation on either side means no match. Otherwise the products are compared, not
  // the single signs: 1 * -1 for the relimiting face matches -1 * 1 for the record, since two
  // reversals cancel out.
  return faceSurface == iRelimitingSurface && iOnSurface != kNoOrientation && faceOnSurface != kNoOrientation &&
         iFaceOrientation != kNoOrientation && iRecord.orientation != kNoOrientation &&
         iOnSurface * iFaceOrientation == faceOnSurface * iRecord.orientation;
}

/// Drops the candidates proposed so far, with all that goes with them.
void ClearCandidates(ZIMExtrapolationCandidates& ioCandidates, std::vector<ZIMMathDirection>& ioDirections) {
  ZIMTopRibSupCand& candidates = *ioCandidates.supports;
  // The range covers the whole list, so candidates that the caller brought from before this vertex
  // go too.
  candidates.ClearSupportCandidates(1, candidates.GetNbSupportCandidates());
  ioCandidates.orientations.RemoveAll();
  ioCandidates.smoothSides.RemoveAll();
  ioCandidates.contacts.clear();
  // Left filled, the next direction pushed would no longer have the index of its candidate.
  ioDirections.clear();
}

/// A support only confused is taken as in and confused.
void MarkConfusedSupportsIn(ZIMTopRibSupCand& ioCandidates) {
  // The test is for equality, not for a bit: a support that is out and confused keeps its type. A
  // support confused alone can come from AddOtherSide, whose copy keeps the type of its original.
  for (ZIMTopRibSupport* support : ioCandidates.GetSupportCandidatesList())
    if (support && support->GetSolType() == kSolConfused) support->SetSolType(kSolIn | kSolConfused);
}

/// A face of the shell that goes on the relimiting face's own surface, after another face of the shell: what was
/// proposed before it is dropped, with all that goes with it, once.
struct SameSurfaceRestart {
  // Length of the current run of shell faces, the present one included. Shell flags 1, 0, 1, 1
  // give 1, 0, 1, 2, so only the fourth face could trigger the clearing.
  int nbShellFacesInRow = 0;
  // Stays true for the rest of the turn, where it also loosens the tests on the faces that follow.
  bool isCleared = false;

  // Has to be called before the face is proposed, so that the clearing drops earlier candidates
  // but not those of the face itself. It also has to see faces that are refused afterwards, or the
  // run would be miscounted.
  void Offer(const ZIMRlmFaceData& iRecord, bool iIsShellFace, short iFaceOrientation, ZIMSurface* iRelimitingSurface,
             short iOnSurface, ZIMExtrapolationCandidates& ioCandidates, std::vector<ZIMMathDirection>& ioDirections) {
    nbShellFacesInRow = iIsShellFace ? nbShellFacesInRow + 1 : 0;
    if (GoesOnSameSurface(iRecord, iFaceOrientation, iRelimitingSurface, iOnSurface) && nbShellFacesInRow > 1 &&
        !isCleared) {
      ClearCandidates(ioCandidates, ioDirections);
      isCleared = true;
    }
  }
};

}  // namespace

void ZIMRlmUtil::NewSupports::Clear() {
  supports.clear();
  orientations.RemoveAll();
  isForced.clear();
  directions.clear();
}

// Rebuilds the four sequences without the entries whose support was reset, keeping their order:
// supports A, null, C become A, C, and the orientation of C moves from entry 3 to entry 2.
void ZIMRlmUtil::NewSupports::DropDeleted() {
  NewSupports kept;
  for (std::size_t index = 0; index < supports.size(); ++index) {
    if (!supports[index]) continue;
    kept.supports.push_back(std::move(supports[index]));
    kept.orientations.Append(orientations[static_cast<int>(index) + 1]);
    kept.isForced.push_back(isForced[index]);
    kept.directions.push_back(directions[index]);
  }
  *this = std::move(kept);
}

// True only for a face listed as non-extrapolable that also has the last face of the turn among
// its neighbours across smooth edges; the list alone does not rule a face out.
bool ZIMRlmUtil::IsNotGoodForRelimitation(ZIMFace* iFace, ZIMFace* iLastFace,
                                          const ZIMListPtrZIMFace& iNonExtrapolFaces) {
  if (!iNonExtrapolFaces.Contains(iFace)) return false;
  ZIMListPtrZIMFace adjacent;
  GetAllAdjacentFaces(_Config, iFace, _RelimitingBody, _RelimitingDomain, adjacent, kAcrossSmoothEdges);
  return adjacent.Contains(iLastFace);
}

void ZIMRlmUtil::CreateRelimitationSupports(ZIMVertex* iVertex, ZIMEdge* iE1, ZIMEdge* iE2,
                                            ZIMExtrapolationCandidates& ioCandidates,
                                            std::vector<ZIMMathDirection>& oDirections,
                                            std::unique_ptr<ZIMTopRibSupCand>& oSwitch) {
  // Both results of an earlier call are reset before the first possible return, so a call that
  // stops early does not leave them standing. The flag is raised again by SupportUpdate when it
  // deals with the last face.
  oSwitch.reset();
  _AreSupportsUpdated = false;
  ZIMFace* relimitingFace = _RelimitingFace;
  const int orientation = _SupportKind == SupportKind::kMadeByCompletion ? -_SupportOrientation : _SupportOrientation;

  // The faces round the vertex, from the edge that leaves it to the one that arrives.
  ZIMRlmFacesData records;
  ZIMListPtrZIMFace smoothFaces;
  ZIMRawCollint onShell;
  GetSurroundingCandidates(_Config, iVertex, relimitingFace, iE2, relimitingFace, iE1, records, smoothFaces, onShell);
  const int nbRecords = static_cast<int>(records.size());
  // The turn built next reads records.back(), which needs at least one record.
  if (nbRecords == 0) return;

  const VertexTurn turn{iVertex, iE1, iE2, relimitingFace, orientation, nbRecords, records.back().face};
  ZIMFace* lastFace = turn.lastFace;
  ZIM_RETURN_IF_NULL(_Tool);
  auto* macroTool = ToRlmMacroTool(_Tool->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool);
  const ZIMListPtrZIMFace& nonExtrapolFaces = macroTool->GetListOfNonExtrapolCandidates();
  const ZIMListPtrZIMFace* facesToAvoid = macroTool->GetFacesToAvoidForExtrRib();
  if (!ioCandidates.supports) ioCandidates.supports = std::make_unique<ZIMTopRibSupCand>();
  // Its count sizes oDirections below: with 3 earlier candidates and an empty oDirections, three
  // default directions are put in first, so that the first new one goes with candidate 4.
  ZIMTopRibSupCand& candidates = *ioCandidates.supports;
  // Entry k of the directions goes with candidate k, also with candidates made before.
  oDirections.resize(static_cast<std::size_t>(candidates.GetNbSupportCandidates()));

  const bool hasFreeInitLevel = HasLevel(ZIMQRXVersionLevel_Relim_FreeInit_PropagBeforeComplete, _Config,
                                         "ZIMRlmUtil::CreateRelimitationSupports");
  short onSurface = kNoOrientation;
  ZIMSurface* relimitingSurface = relimitingFace->GetSurface(&onSurface);
  SameSurfaceRestart restart;
  for (int index = 1; index <= nbRecords; ++index) {
    const ZIMRlmFaceData& record = records[static_cast<std::size_t>(index) - 1];
    ZIMFace* face = record.face;
    ZIM_RETURN_IF_NULL(face);
    const bool isShellFace = onShell[index] == 1;
    // The last face can turn up more than once round the vertex; it is handled only at the final
    // record. An earlier occurrence is skipped before the restart sees it, so it neither lengthens
    // nor breaks a run of shell faces.
    if (face == lastFace && index != nbRecords) continue;
    if (hasFreeInitLevel)
      restart.Offer(record, isShellFace, _FaceOrientation, relimitingSurface, onSurface, ioCandidates, oDirections);
    // Read after the offer, so the face that triggers the clearing already benefits from it. Below
    // the required level nothing is offered and this stays false.
    const bool areCandidatesCleared = restart.isCleared;

    if (!IsFaceAcceptedRound(turn, face, nonExtrapolFaces, facesToAvoid, hasFreeInitLevel && areCandidatesCleared))
      continue;
    ProposeSupportsOfFace(turn, record, index, isShellFace, areCandidatesCleared, ioCandidates, oDirections);
  }

  SortRelimitationSupports(iVertex, iE1, records, smoothFaces, ioCandidates, oDirections, oSwitch);
  MarkConfusedSupportsIn(candidates);
}

bool ZIMRlmUtil::IsFaceAcceptedRound(const VertexTurn& iTurn, ZIMFace* iFace,
                                     const ZIMListPtrZIMFace& iNonExtrapolFaces, const ZIMListPtrZIMFace* iFacesToAvoid,
                                     bool iMayTakeAvoided) {
  ZIMFace* bestFace = nullptr;
  int bestValue = 0;
  _Tool->GetBestFaceForExtrRib(bestFace, bestValue);
  // The best face of the tool passes whatever the lists say. For another face both tests must
  // hold: the non-extrapolable one applies only from 3 records up, and a face to avoid passes only
  // once the earlier candidates have been cleared.
  return iFace == bestFace ||
         ((iTurn.nbRecords < 3 || !IsNotGoodForRelimitation(iFace, iTurn.lastFace, iNonExtrapolFaces)) &&
          (!iFacesToAvoid || !iFacesToAvoid->Contains(iFace) || iMayTakeAvoided));
}

void ZIMRlmUtil::ProposeSupportsOfFace(const VertexTurn& iTurn, const ZIMRlmFaceData& iRecord, int iIndex,
                                       bool iIsShellFace, bool iAreCandidatesCleared,
                                       ZIMExtrapolationCandidates& ioCandidates,
                                       std::vector<ZIMMathDirection>& ioDirections) {
  ZIMFace* face = iRecord.face;
  NewSupports made;
  // The support begins as in, with a sign that is the product of three orientations: -1 * 1 * -1
  // gives 1. Its type is worked out again in SupportUpdate::Run.
  made.supports.push_back(std::make_unique<ZIMTopRibSupport>(
      face, iRecord.orientation * _FaceOrientation * iTurn.orientation, kSupportGuide, kSolIn));
  made.orientations.Append(0);
  made.isForced.push_back(false);
  made.directions.emplace_back();
  ZIMTopSharpness sharpness;
  ZIMEdge* commonEdge = nullptr;
  // Stays 0 when there is no common edge, as only the common-edge path passes it on to be
  // computed.
  int smoothSide = 0;

  // At the ends of the turn, the edge of the relimiting face may be shared with the face.
  if (iIsShellFace) {
    // The first record looks at the leaving edge and the last at the arriving one; records in
    // between have none. With a single record the leaving edge wins, and the arriving one serves
    // only if there is no leaving edge.
    ZIMEdge* edge = iIndex == 1 && iTurn.leaving                  ? iTurn.leaving
                    : iIndex == iTurn.nbRecords && iTurn.arriving ? iTurn.arriving
                                                                  : nullptr;
    if (edge && TopologicalBasic::IsOnBorder(edge, face)) commonEdge = edge;
    if (commonEdge)
      CheckIfVertexAndCommonEdgeCanBeUsed(iTurn.vertex, iTurn.relimitingFace, iTurn.leaving, &iRecord, commonEdge);
  }
  if (!commonEdge) {
    ComputePropagationDirectionWithoutCommonEdge(iTurn.vertex, iTurn.arriving, iTurn.leaving, iRecord.firstEdge, face,
                                                 iIsShellFace, made);
  } else {
    int sideOfEdge = 0;
    ComputePropagationDirection(iTurn.vertex, face, sideOfEdge, sharpness, commonEdge, smoothSide);
    // Replaces the 0 put in above; entry 1 belongs to the single support made so far.
    made.orientations[1] = sideOfEdge;
  }

  // The propagation step may leave no support at all, and the update may refuse the rest; in both
  // cases the face adds no candidate.
  if (!made.supports.empty() && UpdateNewRelimSupports(made, iTurn.lastFace, sharpness, commonEdge, iTurn.vertex,
                                                       &iRecord, iAreCandidatesCleared)) {
    AddCandidates(made, smoothSide, iTurn.vertex, commonEdge, face, ioCandidates, ioDirections);
  }
}

void ZIMRlmUtil::AddCandidates(NewSupports& ioMade, int iSmoothSide, ZIMVertex* iVertex, ZIMEdge* iCommonEdge,
                               ZIMFace* iFace, ZIMExtrapolationCandidates& ioCandidates,
                               std::vector<ZIMMathDirection>& ioDirections) {
  ZIMTopRibSupCand& candidates = *ioCandidates.supports;
  for (std::size_t support = 0; support < ioMade.supports.size(); ++support) {
    // A refused support must skip the appends below too. If the second of three is refused, the
    // third takes the next free entry in every sequence and stays in step with its candidate.
    if (!candidates.Add(std::move(ioMade.supports[support]), ioMade.isForced[support])) continue;
    ioCandidates.orientations.Append(ioMade.orientations[static_cast<int>(support) + 1]);
    ioCandidates.smoothSides.Append(iSmoothSide);
    ioCandidates.contacts.push_back(
        std::make_unique<ZIMSupContact>(iVertex, iVertex, iCommonEdge, iFace, kContactOnBorder));
    ioDirections.push_back(ioMade.directions[support]);
  }
}

/// The update of the supports made for one face round the vertex: the face and its record, the faces to avoid, and
/// the supports that the update adds.
class ZIMRlmUtil::SupportUpdate {
 public:
  // Keeps references to the supports and the record, so it must not outlive the call that made it;
  // UpdateNewRelimSupports uses it as a temporary for one Run.
  SupportUpdate(ZIMRlmUtil& ioUtil, ZIMRlmMacroTool& ioMacroTool, NewSupports& ioSupports, ZIMFace* iLastFace,
                ZIMEdge* iCommonEdge, ZIMVertex* iVertex, const ZIMRlmFaceData& iRecord, bool iAreCandidatesCleared)
      : _Util(ioUtil),
        _Config(ioUtil._Config),
        _MacroTool(ioMacroTool),
        _Supports(ioSupports),
        _LastFace(iLastFace),
        _CommonEdge(iCommonEdge),
        _Vertex(iVertex),
        _Record(iRecord),
        _Face(iRecord.face),
        _AreCandidatesCleared(iAreCandidatesCleared) {}

  bool Run();

 private:
  /// In, out or along the border of the face, as the direction leaves the vertex.
  int SolTypeOf(ZIMMathDirection& ioDirection);
  /// Whether the support stays; along the border, a copy for the other side is added first.
  bool Keeps(ZIMTopRibSupport& ioSupport, int iOrientation, const ZIMMathDirection& iDirection);
  /// Along the border the relimitation may go on either side: the copy takes the other.
  void AddOtherSide(ZIMTopRibSupport& ioSupport, int iOrientation, const ZIMMathDirection& iDirection);
  /// On the last face round the vertex, whether the support stays there; when it does, the supports count as updated.
  bool KeepsOnLastFace(const ZIMTopRibSupport& iSupport);
  bool IsFaceOutToAvoid(const ZIMTopRibSupport& iSupport) const;
  /// Out of the face, the relimitation goes on over its loop extension; the other switched supports are added with
  /// the reversed orientation. False at a missing section, or at several switched supports before closed surfaces.
  bool SwitchToLoopExtension(ZIMTopRibSupport& ioSupport, int iOrientation, const ZIMMathDirection& iDirection);
  /// The cell of the record that the switch goes through.
  ZIMCell* SwitchCell() const;
  void Add(std::unique_ptr<ZIMTopRibSupport> iSupport, int iOrientation, const ZIMMathDirection& iFrom);
  void AppendAdded();

  ZIMRlmUtil& _Util;
  ZIMSoftwareConfiguration* _Config;
  ZIMRlmMacroTool& _MacroTool;
  NewSupports& _Supports;
  ZIMFace* _LastFace;
  ZIMEdge* _CommonEdge;
  ZIMVertex* _Vertex;
  const ZIMRlmFaceData& _Record;
  ZIMFace* _Face;
  const bool _AreCandidatesCleared;
  ZIMListPtrZIMFace _FacesOutToAvoid;
  bool _IsFacesOutFlag = false;
  bool _Has4Edges = false;
  bool _IsParting = false;
  // Supports created during the loop wait here. Run holds references into the vectors of
  // _Supports, and a push_back there could move their storage.
  NewSupports _Added;
};

bool ZIMRlmUtil::UpdateNewRelimSupports(NewSupports& ioSupports, ZIMFace* iLastFace, ZIMTopSharpness iSharpness,
                                        ZIMEdge* iCommonEdge, ZIMVertex* iVertex, const ZIMRlmFaceData* iRecord,
                                        bool iAreCandidatesCleared) {
  ZIM_RETURN_IF_NULL(_Tool, false);
  auto* macroTool = ToRlmMacroTool(_Tool->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool, false);
  // Two cases refuse the face as a whole: a sharp edge when sharp edges may not be extrapolated,
  // and no common edge when only common edges are wanted.
  if ((!_Tool->CanSharpEdgesBeExtrapolated() && iSharpness.kind == kSharp) ||
      (macroTool->GetExtrapolateOnlyCommonEdges() && !iCommonEdge)) {
    ioSupports.Clear();
    return false;
  }
  ZIM_RETURN_IF_NULL(iRecord && iRecord->face, false);
  return SupportUpdate(*this, *macroTool, ioSupports, iLastFace, iCommonEdge, iVertex, *iRecord, iAreCandidatesCleared)
      .Run();
}

// Classes each support, drops or switches it, then appends the added ones. A false return from
// inside the loop leaves the supports half updated, and the caller then adds none of them; those
// waiting in _Added are freed with this object.
bool ZIMRlmUtil::SupportUpdate::Run() {
  _MacroTool.GetFacesOutToAvoidForExtrRib(_FacesOutToAvoid, _IsFacesOutFlag);
  const short level = GetQRXLevel(_Config, "QRX_Versionning_RibRelim4Aretes. ZIMRlmUtil::UpdateNewRelimSupports");
  _Has4Edges = level >= ZIMQRXVersionLevel_RibRelim4Aretes;
  _IsParting = _Util._Parting && HasLevel(ZIMQRXVersionLevel_HWK_Q9R7SP5_RelimPartingEnhancement_1, _Config) &&
               _Util._Parting->IsPartingFace(_Face);

  // Fixed before the loop: added supports already have their type and side, and do not go through
  // these steps.
  const std::size_t nbSupports = _Supports.supports.size();
  for (std::size_t index = 0; index < nbSupports; ++index) {
    std::unique_ptr<ZIMTopRibSupport>& support = _Supports.supports[index];
    ZIM_RETURN_IF_NULL(support, false);
    int orientation = _Supports.orientations[static_cast<int>(index) + 1];
    ZIMMathDirection& direction = _Supports.directions[index];
    // The type has to be set before Keeps, which reads it.
    support->SetSolType(SolTypeOf(direction));
    if (!Keeps(*support, orientation, direction)) {
      support.reset();
      continue;
    }
    // The type is read afresh because Keeps may have changed it: a support in and confused can
    // come back as out and confused, and then needs the switch.
    if (support->GetSolType() & kSolOut) {
      if (!SwitchToLoopExtension(*support, orientation, direction)) return false;
      // Matches the reversed sign given to the other switched supports; an orientation of 0 stays
      // 0.
      orientation = -orientation;
    }
    _Supports.orientations[static_cast<int>(index) + 1] = orientation;
  }
  AppendAdded();
  _Supports.DropDeleted();
  // Can be true even if every original was dropped, when an added support remains.
  return !_Supports.supports.empty();
}

// The test against the face decides, unless it says in and confused with no common edge, below the
// four-edge level. Then the tangent edge is tested, and its answer counts only if decided: out
// replaces the first result, confused leaves it standing.
int ZIMRlmUtil::SupportUpdate::SolTypeOf(ZIMMathDirection& ioDirection) {
  if (_IsParting) return kSolIn;
  int tangentSides = 0;
  const int complement = CheckIfComplementNeeded(_Config, _Vertex, _Face, _Record.firstEdge, _Record.secondEdge,
                                                 _CommonEdge, ioDirection, nullptr, &tangentSides);
  int solType = kSolAny;
  if (complement == (kSolIn | kSolConfused) && !_CommonEdge && !_Has4Edges) {
    ZIMEdge* tangent = tangentSides == 1 ? _Record.firstEdge : tangentSides == 2 ? _Record.secondEdge : nullptr;
    if (tangent)
      solType = CheckIfComplementNeeded(_Config, _Vertex, tangent, _Face, _Util._RelimitingFace, ioDirection,
                                        _Util._RelimitingBody);
  }
  return IsUndecided(solType) ? complement : solType;
}

bool ZIMRlmUtil::SupportUpdate::Keeps(ZIMTopRibSupport& ioSupport, int iOrientation,
                                      const ZIMMathDirection& iDirection) {
  // Matters only below the level that sets _IsParting, since above it a parting face is always
  // classed as in. It comes before the doubling, so no copy is made for a dropped support.
  if ((ioSupport.GetSolType() & kSolOut) && _Util._Parting && _Util._Parting->IsPartingFace(_Face)) return false;
  if (_Has4Edges && !_Util._Parting && (ioSupport.GetSolType() & kSolConfused))
    AddOtherSide(ioSupport, iOrientation, iDirection);
  // Tested after the doubling: an original refused on the last face still leaves its copy behind.
  if (_Face == _LastFace && !KeepsOnLastFace(ioSupport)) return false;
  return !IsFaceOutToAvoid(ioSupport);
}

// Whichever side the support had, it ends as out and the copy as the other side. From in and
// confused, the copy keeps that type and the original becomes out and confused.
void ZIMRlmUtil::SupportUpdate::AddOtherSide(ZIMTopRibSupport& ioSupport, int iOrientation,
                                             const ZIMMathDirection& iDirection) {
  auto copy = std::make_unique<ZIMTopRibSupport>(ioSupport);
  if (!(ioSupport.GetSolType() & kSolOut)) {
    ioSupport.SetSolType(kSolOut | kSolConfused);
  } else {
    copy->SetSolType(kSolIn | kSolConfused);
  }
  Add(std::move(copy), iOrientation, iDirection);
  if (_Face == _LastFace) _Util._AreSupportsUpdated = true;
}

bool ZIMRlmUtil::SupportUpdate::KeepsOnLastFace(const ZIMTopRibSupport& iSupport) {
  // Being in is enough only if the tool lets the bad face be used; after a clearing, at the
  // required level, the type no longer matters.
  const bool isKept =
      ((iSupport.GetSolType() & kSolIn) && _Util._Tool->CanBadFaceBeUsed()) ||
      (HasLevel(ZIMQRXVersionLevel_Relim_FreeInit_PropagBeforeComplete, _Config) && _AreCandidatesCleared);
  if (isKept) _Util._AreSupportsUpdated = true;
  return isKept;
}

bool ZIMRlmUtil::SupportUpdate::IsFaceOutToAvoid(const ZIMTopRibSupport& iSupport) const {
  const bool isOut = (iSupport.GetSolType() & kSolOut) != 0;
  // Only supports going out are concerned. When the flag is set, the list counts only at a rib
  // depth level above 0.
  if (_FacesOutToAvoid.IsEmpty() || !isOut || (_IsFacesOutFlag && _Util._Tool->GetCurrentRibDepthLevel() <= 0))
    return false;
  // The cell of the support is compared, not the face of the record; without a cell, or with one
  // that is not a face, nothing is avoided.
  auto* cell = ZIMCast<ZIMFace>(iSupport.HasSuppCell() ? iSupport.GetSuppCell() : nullptr);
  return cell && _FacesOutToAvoid.Contains(cell);
}

bool ZIMRlmUtil::SupportUpdate::SwitchToLoopExtension(ZIMTopRibSupport& ioSupport, int iOrientation,
                                                      const ZIMMathDirection& iDirection) {
  ZIMEdgeCurve* curve = nullptr;
  // Declared outside the block because trackLimits points to it during the switch. If the track is
  // not an edge, curve and limits are passed as null.
  ZIMCrvLimits limits;
  const ZIMCrvLimits* trackLimits = nullptr;
  ZIM_RETURN_IF_NULL(_Util._Section, false);
  if (auto* track = ZIMCast<ZIMEdge>(_Util._Section->GetTrack(1))) {
    curve = track->GetCurve();
    limits = track->GetLimits();
    trackLimits = &limits;
  }
  ZIMListPtrZIMTopRibSupport switched;
  // 3 minus the skin index picks the other skin: 1 gives 2, and 2 gives 1.
  _MacroTool.SwitchToLoopExtension(&ioSupport, switched, 3 - _Util._SkinIndex, SwitchCell(), curve, trackLimits);
  if (switched.Size() > 1 && !HasLevel(ZIMQRXVersionLevel_Rib_Relim_ClosedSurfaceLoopExtension, _Config)) {
    // The list holds raw pointers, and this method owns the entries from 2 on: it deletes them
    // here or hands them to Add below. Entry 1 is left alone.
    for (int other = 2; other <= switched.Size(); ++other) delete switched[other];
    ZIMQRXnull();
    return false;
  }
  for (int other = 2; other <= switched.Size(); ++other)
    Add(std::unique_ptr<ZIMTopRibSupport>(switched[other]), -iOrientation, iDirection);
  return true;
}

ZIMCell* ZIMRlmUtil::SupportUpdate::SwitchCell() const {
  if (!HasLevel(ZIMQRXVersionLevel_RlmUtilSurfExtrapolationOnVertex, _Config,
                "QRX_Versionning_RlmUtilSurfExtrapolationOnVertex"))
    return _Record.firstEdge;
  if (!_Record.firstEdge) return _Record.secondEdge;
  if (!_Record.secondEdge) return _Record.firstEdge;
  // With both edges present, their shared vertex is preferred; the first edge serves if they share
  // none.
  ZIMVertex* common = GetSharedVertex(_Record.firstEdge, _Record.secondEdge);
  return common ? static_cast<ZIMCell*>(common) : _Record.firstEdge;
}

void ZIMRlmUtil::SupportUpdate::Add(std::unique_ptr<ZIMTopRibSupport> iSupport, int iOrientation,
                                    const ZIMMathDirection& iFrom) {
  _Added.supports.push_back(std::move(iSupport));
  _Added.orientations.Append(iOrientation);
  // Added supports are forced when offered as candidates, unlike the one made at the start for the
  // face.
  _Added.isForced.push_back(true);
  _Added.directions.push_back(iFrom);
}

void ZIMRlmUtil::SupportUpdate::AppendAdded() {
  for (std::size_t index = 0; index < _Added.supports.size(); ++index) {
    _Supports.supports.push_back(std::move(_Added.supports[index]));
    _Supports.orientations.Append(_Added.orientations[static_cast<int>(index) + 1]);
    _Supports.isForced.push_back(_Added.isForced[index]);
    _Supports.directions.push_back(_Added.directions[index]);
  }
}
