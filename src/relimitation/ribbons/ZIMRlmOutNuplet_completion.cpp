/*
 * Judges whether an end of a section still needs completion on its relimiting support, completes
 * it, and undoes that again. The judgement goes from stored states to the geometry at the
 * extrapolation vertex, and for a link off the way it has the candidates made by a completion
 * without ribbon, so the two halves call each other. Completing finds the vertex, fills the
 * candidates there, and records the ribbon it obtains. The vertex seen last guards against making
 * the same supports twice, so it must be cleared whenever the tangents and switch candidates are.
 */
#include <memory>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCrvParam.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/bad_topology.h"
#include "topology/cell_geometry.h"

// ---- Whether an end needs completion

namespace {

/// The parameter of the contact's end vertex on the link cell; false when the link is no edge, the contact has no end
/// vertex, or the vertex has no parameter on the edge.
bool ReadLinkParam(const ZIMSupContact& iContact, ZIMCell* iLink, ZIMCrvParam& oParam) {
  auto* edge = ZIMCast<ZIMEdge>(iLink);
  if (!edge || !iContact.GetEndVertex()) return false;
  return TopologicalBasic::GetGeometryOn(iContact.GetEndVertex(), edge, oParam) != nullptr;
}

}  // namespace

struct ZIMRlmOutNuplet::ExtrapolationWay {
  ZIMCell* link = nullptr;
  ZIMCell* otherCell = nullptr;
  ZIMVertex* vertex = nullptr;
  ZIMEdge* arriving = nullptr;
  ZIMEdge* leaving = nullptr;
  int location = kCellNotLocated;
};

// False comes from three places: a stored state other than complete, a link off the loop although
// a vertex exists, and a link away from the way that fails its further test.
bool ZIMRlmOutNuplet::IsComplete(int iSide, int iSupport, bool* oFlag) {
  if (oFlag) *oFlag = false;
  ZIMRlmTool& tool = GetRlmTool();
  ZIMTopRibMacroTool* macroTool = tool.GetMacroTool();
  if (macroTool && !macroTool->IsCompletionAllowed()) return true;
  const int rlm = GetRlmIndex();
  if (iSupport != rlm) return true;
  ZIMTopRibSupport* relimiting = GetSupp(rlm);
  // The null test is needed because two supports without an allowed face would compare equal and
  // pass as complete.
  if (relimiting->GetAllowedCovFace() &&
      relimiting->GetAllowedCovFace() == GetSupp(GetSkinIndex())->GetAllowedCovFace())
    return true;

  // A stored state wins over all that is computed below, so an end is judged afresh only after its
  // state went back to kUnset.
  if (const StateOfNuplet state = GetRelimState(iSide, iSupport); state != StateOfNuplet::kUnset)
    return state == StateOfNuplet::kComplete;
  if (QueryEdgeExtrapolationDone(iSide, iSupport) && !IsConfusedOnComplLoop()) return true;

  ExtrapolationWay way;
  const ZIMSupContact contact = GetSupContact(iSide, rlm);
  way.link = contact.GetLinkCell();
  ZIMCrvParam linkParam;
  const bool isLinkParamValid = ReadLinkParam(contact, way.link, linkParam);
  // Read before GetExtrapolationVertex, which may itself record a contact cell for the other end.
  way.otherCell = OtherEndCellOnRelimitingFace(iSide, rlm);
  const bool isOnLoop = IsCellOnRlmComplLoop(way.link);
  try {
    way.vertex = GetExtrapolationVertex(iSide, &way.arriving, &way.leaving, way.link, &linkParam, isLinkParamValid,
                                        &way.location);
  } catch (const ZIMError&) {
    // The contact of this end is cleared before the error goes on to the caller, so a failed
    // search does not leave it behind.
    ClearContact(iSide, rlm);
    throw;
  }
  // Off the loop the vertex alone decides: when there is one, the relimitation has still to be
  // carried on from it.
  if (!isOnLoop) return way.vertex == nullptr;
  if (!way.otherCell) return true;

  // The flag does not change the answer: a link located at kCellOnTheWay sets it to true, skips
  // the next test and still ends in true.
  if (way.location == kCellOnTheWay && oFlag) *oFlag = true;
  if (way.location == kCellAwayFromTheWay && way.vertex && !IsCompleteAwayFromTheWay(iSide, iSupport, tool, way))
    return false;
  // An existing record is kept. The link is recorded only when it is the vertex or there is none;
  // for a vertex apart from the link, Complete records the vertex instead.
  if (!GetExtrapolationContactCell(iSide, rlm) && (!way.vertex || way.link == way.vertex))
    SetExtrapolationContactCell(iSide, rlm, way.link, true);
  return true;
}

ZIMCell* ZIMRlmOutNuplet::OtherEndCellOnRelimitingFace(int iSide, int iRlm) {
  ZIMCell* otherCell = GetExtrapolationContactCell(-iSide, iRlm);
  if (!otherCell) otherCell = GetSupContact(-iSide, iRlm).GetLinkCell();
  if (!otherCell) return nullptr;
  ZIMTopRibSupport* relimiting = GetSupp(iRlm);
  ZIMCell* face = relimiting->HasSuppCell() ? relimiting->GetSuppCell() : nullptr;
  if (!face) ZIMQRXnull();
  if (!face || !TopologicalBasic::IsOnBorder(otherCell, face)) return nullptr;
  return otherCell;
}

bool ZIMRlmOutNuplet::IsCompleteAwayFromTheWay(int iSide, int iSupport, ZIMRlmTool& iTool,
                                               const ExtrapolationWay& iWay) {
  if (iTool.GetExtrapolEdge()) return IsConfusedOnComplLoop();
  // This test can change the end, since it runs Complete to get the candidates, which may record
  // the vertex as the contact cell and keep the supports made.
  if (IsIntersecting(iSide, iSupport)) return false;
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R18SP2, GetSoftwareConfiguration(), "ZIMRlmOutNuplet::IsComplete"))
    return true;
  ZIMTopRibSupport* relimiting = GetSupp(iSupport);
  auto* face = ZIMCast<ZIMFace>(relimiting->HasSuppCell() ? relimiting->GetSuppCell() : nullptr);
  if (!relimiting->HasSuppCell()) ZIMQRXnull();
  // A support cell that is missing or is no face leaves no path to judge, and the end counts as
  // complete.
  return !face || CheckPathBetweenContactsOnRlmFac(iSide, iWay.otherCell, iWay.link, iWay.vertex, iWay.arriving,
                                                   iWay.leaving, face);
}

// ---- Completing an end

void ZIMRlmOutNuplet::Complete(int iSide, int iSupport, bool iMakeRibbon, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind,
                               bool& oOnOtherEnd) {
  // Set first because several returns below leave without a ribbon, and callers read these values
  // after each of them.
  oRib = nullptr;
  oRibEnd = 0;
  oKind = kNoOrientation;
  oOnOtherEnd = false;
  RequireDirection(iSide);
  ZIMRlmTool& tool = GetRlmTool();
  const int rlm = GetRlmIndex();
  if (iSupport != rlm) ThrowInternalError(kCodeImpossibleState);

  if (TakeRecordedEdgeRibbon(iSide, rlm, oRib, oRibEnd, oKind)) return;
  GetSupp(rlm);
  GetSupp(GetSkinIndex());

  ZIMEdge* arriving = nullptr;
  ZIMEdge* leaving = nullptr;
  ZIMVertex* vertex = GetExtrapolationVertex(iSide, &arriving, &leaving);
  if (!vertex) return;
  // Recorded before the other end is compared, so the vertex stays this end's contact cell even
  // when no supports are made for it.
  SetExtrapolationContactCell(iSide, rlm, vertex, true);

  const ZIMSupContact otherContact = GetSupContact(-iSide, rlm);
  // The vertex may be where the other contact ends or the cell through which it leaves. Either way
  // nothing is left to extrapolate between the ends, and IsIntersecting takes it as no
  // intersection.
  oOnOtherEnd = vertex == otherContact.GetEndVertex() || vertex == otherContact.GetLinkCell();
  if (oOnOtherEnd) return;

  ZIMExtrapolationCandidates& candidates = *GetExtrapolationCandidates(iSide, true);
  // Handed over once: the section forgets the face here, so a later completion of either end does
  // not set it on the tool again.
  if (_BestFace) {
    tool.SetBestFaceForExtrRib(_BestFace, _BestFaceCode);
    SetBestFaceForExtrRib(nullptr, kNoBestFace);
  }
  const ZIMTopRibSupCand* switchCandidates = OfferSupportsAt(iSide, tool, vertex, arriving, leaving, candidates);
  // Supports for a switch take precedence over a ribbon. A call from IsIntersecting also stops
  // here, with the candidates made.
  if (switchCandidates || !iMakeRibbon) return;

  GetNextExtrapolationEdgeRibbon(iSide, oRib, oRibEnd, oKind);
  // Once recorded, the ribbon is given back by TakeRecordedEdgeRibbon on the next call, instead of
  // a further strategy being tried.
  if (oRib) SetExtrapolationEdgeRibbon(iSide, rlm, oRib, oRibEnd, oKind);
}

// The outputs are written only when a ribbon is found, so on false the empty values set by
// Complete stand.
bool ZIMRlmOutNuplet::TakeRecordedEdgeRibbon(int iSide, int iRlm, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind) {
  int ribbonEnd = 0;
  short kind = kNoOrientation;
  ZIMTopRib* recorded = GetExtrapolationEdgeRibbon(iSide, iRlm, &ribbonEnd, &kind);
  const bool isEndSet = IsADirection(ribbonEnd);
  const bool isKindSet = IsADirection(kind);
  if (recorded) {
    auto* ribbon = ToRlmRib(recorded);
    if (!ribbon || !isEndSet || !isKindSet) ThrowInternalError(kCodeImpossibleState);
    oRib = ribbon;
    oRibEnd = ribbonEnd;
    oKind = kind;
    return true;
  }
  // An end or a kind without a ribbon is half a record and throws, just as a ribbon lacking either
  // does above.
  if (isEndSet || isKindSet) ThrowInternalError(kCodeImpossibleState);
  return false;
}

ZIMTopRibSupCand* ZIMRlmOutNuplet::OfferSupportsAt(int iSide, ZIMRlmTool& ioTool, ZIMVertex* iVertex,
                                                   ZIMEdge* iArriving, ZIMEdge* iLeaving,
                                                   ZIMExtrapolationCandidates& ioCandidates) {
  auto* macroTool = ToRlmMacroTool(ioTool.GetMacroTool());
  if (!macroTool) ZIMQRXnull();
  const bool isFreeBorder = macroTool && macroTool->GetFreeBorderCompletion() && macroTool->IsBorderVertex(iVertex);

  // The supports of the vertex seen last were made already.
  if (iVertex == GetPrevExtrVertex(iSide)) return GetSupportForSwitch(iSide);
  // Null tells Complete to go on to the ribbon. The vertex is not noted as seen here, so a later
  // call makes the single support again, which replaces the one in the list.
  if (isFreeBorder && FreeBorderSupportCreation(iVertex, iArriving, iLeaving, ioCandidates)) return nullptr;
  ZIMRlmUtil util;
  ioTool.SetUpRlmUtil(util, this, iSide);
  std::vector<ZIMMathDirection> tangents;
  std::unique_ptr<ZIMTopRibSupCand> made;
  util.CreateRelimitationSupports(iVertex, iArriving, iLeaving, ioCandidates, tangents, made);
  // The results are stored together and only after the supports were made. If making them throws,
  // the vertex is not noted and the next call tries again.
  SetExtrapolationTangents(iSide, std::move(tangents));
  SetSupportForSwitch(iSide, std::move(made));
  SetPrevExtrVertex(iSide, iVertex);
  return GetSupportForSwitch(iSide);
}

bool ZIMRlmOutNuplet::UnsetCompletion(int iSide, int iSupport) {
  // The ribbon is removed only from an end that is complete, hence the order of the two tests. The
  // answer is true on every path, so it does not tell whether anything was undone.
  if (!IsComplete(iSide, iSupport, nullptr) || !RemoveExtrapolationEdgeRibbon(iSide, iSupport, true)) return true;
  ZIMCell* otherLink = GetSupContact(-iSide, iSupport).GetLinkCell();
  // Only a vertex is cleared, and only while the other end still has a contact cell or a link to
  // start from; a recorded link edge stays.
  if (ZIMCast<ZIMVertex>(GetExtrapolationContactCell(iSide, iSupport)) &&
      (GetExtrapolationContactCell(-iSide, iSupport) || otherLink))
    SetExtrapolationContactCell(iSide, iSupport, nullptr, false);
  _Tangents[iSide].clear();
  // If the vertex were kept, OfferSupportsAt would take its supports as made and answer with the
  // switch candidates cleared below.
  _PrevExtrVertex[iSide] = nullptr;
  _SwitchCandidates[iSide].reset();
  SetRelimState(iSide, iSupport, StateOfNuplet::kUnset);
  DestroyExtrapolData(iSide);
  // From kNone the next request for a ribbon begins again at the first strategy of the order.
  _Strategies[iSide] = StrategyForExtrapolation::kNone;
  return true;
}

// ---- Candidates at the extrapolation vertex

bool ZIMRlmOutNuplet::IsIntersecting(int iSide, int iSupport) {
  ZIMRlmRib* ribbon = nullptr;
  int ribbonEnd = 0;
  short kind = kNoOrientation;
  bool isOnOtherEnd = false;
  // No ribbon is asked for, only the candidates. At an end that already has a ribbon, Complete
  // returns at once and the candidates made earlier are used.
  Complete(iSide, iSupport, false, ribbon, ribbonEnd, kind, isOnOtherEnd);
  if (isOnOtherEnd) return false;
  ZIMExtrapolationCandidates* candidates = GetExtrapolationCandidates(iSide, false);
  if (!candidates || !candidates->supports) return false;

  ZIMVertex* vertex = GetExtrapolationVertex(iSide);
  ZIM_RETURN_IF_NULL(vertex, false);
  ZIMTopRibSupport* relimiting = GetSupp(GetRlmIndex());
  ZIM_RETURN_IF_NULL(relimiting->HasSuppCell(), false);
  auto* face = ZIMCast<ZIMFace>(relimiting->GetSuppCell());
  ZIM_RETURN_IF_NULL(face, false);

  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMMathPoint point;
  ZIMMathVector normal;
  if (!EvalOnCell(config, vertex, face, face, kCellPointAndDirection, &point, &normal)) return false;
  // The face normal is turned to the side of the support: a normal (0, 0, 1) with orientation -1
  // gives (0, 0, -1).
  ZIMMathVector direction = normal * static_cast<double>(relimiting->GetOrientation());
  // A zero normal or orientation gives length 0, which must not be divided by; the x axis then
  // serves as direction.
  if (direction.Norm() > 0)
    direction = direction / direction.Norm();
  else
    direction = ZIMMathVector(1, 0, 0);

  const bool countsSmooth =
      HasLevel(ZIMQRXVersionLevel_Rib_Relim_IsCoveredOnSmoothEdge, config, "ZIMRlmOutNuplet::IsIntersecting");
  ZIMTopRibSupCand& supports = *candidates->supports;
  for (int candidate = 1; candidate <= supports.GetNbSupportCandidates(); ++candidate) {
    ZIMTopRibSupport* support = supports.ReadSupportCandidate(candidate);
    ZIM_RETURN_IF_NULL(support, false);
    ZIMCell* cell = support->GetOldSuppCell();
    if (!cell) cell = support->HasSuppCell() ? support->GetSuppCell() : nullptr;
    ZIM_RETURN_IF_NULL(cell, false);
    auto* candidateFace = ZIMCast<ZIMFace>(cell);
    ZIM_RETURN_IF_NULL(candidateFace, false);
    // One covering candidate is enough. A corner along the plane counts only from the level read
    // above: with it kCornerAlongPlane answers true, below it the loop goes on to the next
    // candidate.
    const int coverage = IsCovered(config, vertex, candidateFace, direction, point);
    if (coverage == kCornerOnDirectionSide || (coverage == kCornerAlongPlane && countsSmooth)) return true;
  }
  return false;
}

bool ZIMRlmOutNuplet::FreeBorderSupportCreation(ZIMVertex* iVertex, ZIMEdge* /*iE1*/, ZIMEdge* /*iE2*/,
                                                ZIMExtrapolationCandidates& ioCandidates) {
  ZIM_RETURN_IF_NULL(iVertex, false);
  auto* macroTool = ToRlmMacroTool(GetTool()->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool, false);
  // Checked here again, so the method does not depend on its caller's test; on false
  // OfferSupportsAt falls back to the supports made round the vertex.
  if (!macroTool->GetFreeBorderCompletion() || !macroTool->IsBorderVertex(iVertex)) return false;
  ZIMFace* initialFace = GetRlmInitFace();
  ZIM_RETURN_IF_NULL(initialFace, false);

  // The free border of the initial face at the vertex: an edge of its shell that only that face bounds.
  ZIMBody* body = macroTool->GetCreationBody();
  ZIMShell* shell = ZIMTopTools::GetShell(initialFace, body);
  std::unique_ptr<ZIMVertexIterator> cells =
      CreateRadialIterator(iVertex, body, ZIMTopData(GetSoftwareConfiguration()));
  ZIM_RETURN_IF_NULL(cells, false);
  ZIMEdge* border = nullptr;
  ZIMDomain* domain = nullptr;
  while (ZIMCell* cell = cells->Next(nullptr, &domain)) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    // The iterator walks the whole body round the vertex, so edges reached through a shell other
    // than the initial face's are skipped.
    if (!edge || !shell || domain != shell) continue;
    ZIMFace* faces[2] = {nullptr, nullptr};
    ZIMTopTools::GetBnddFacesOnShell(edge, shell, body, faces, 2);
    // There is room for two faces so that a neighbour shows: the initial face followed by null is
    // a free border, while a second face means that the edge is shared.
    if (faces[0] == initialFace && !faces[1]) {
      border = edge;
      break;
    }
  }
  cells.reset();
  if (!border) ThrowBadTopology();

  ZIMTopRibSupport* relimiting = GetSupp(GetRlmIndex());
  ZIMLoopExtension* extension = relimiting->GetLoopExtension();
  ZIM_RETURN_IF_NULL(extension, false);
  // The extension must stem from the very face whose free border was found, or the candidate would
  // join an extension to a border of another face.
  if (relimiting->GetOldSuppCell() != initialFace) ThrowBadTopology();
  // The candidate repeats the cell, orientation and loop extension of the present relimiting
  // support, so at a free border the relimitation goes on along the same extension.
  auto support = std::make_unique<ZIMTopRibSupport>(relimiting->GetSuppCell(), relimiting->GetOrientation(),
                                                    kSupportGuide, relimiting->GetSolType());
  support->SetLoopExtension(extension);

  // The one candidate replaces all others, and so do the entries that go with it.
  if (!ioCandidates.supports) ioCandidates.supports = std::make_unique<ZIMTopRibSupCand>();
  ZIMTopRibSupCand& supports = *ioCandidates.supports;
  // Candidates are numbered from 1; for a list just made the range is 1 to 0, which names none.
  supports.ClearSupportCandidates(1, supports.GetNbSupportCandidates());
  ioCandidates.orientations.RemoveAll();
  ioCandidates.smoothSides.RemoveAll();
  ioCandidates.contacts.clear();
  supports.Add(std::move(support), false);
  if (!TopologicalBasic::IsOnBorder(iVertex, border)) ThrowBadTopology();

  // These lists run parallel to the candidates, so each gets exactly one entry for the one
  // support; a missing or extra entry would shift the data of the candidates.
  ioCandidates.orientations.Append(0);
  ioCandidates.smoothSides.Append(ZIMExtrapolationCandidates::kFreeBorderSide);
  ioCandidates.contacts.push_back(
      std::make_unique<ZIMSupContact>(iVertex, iVertex, border, initialFace, kContactOnBorder));
  return true;
}
