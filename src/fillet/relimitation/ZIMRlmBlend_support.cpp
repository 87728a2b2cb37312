// The relimitation of the supports at the ends of the fillet: a support ribbon across the support face from each
// ribbon end that needs one, or one punch for all of them, and then the crossings of the support ribbons.

#include <algorithm>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerMin.h"
#include "fillet/relimitation/ZIMRlmRibEdgesNamerPunch.h"
#include "fillet/relimitation/ZIMSelfIntersectOfSupportRibs.h"
#include "fillet/relimitation/skin_ribbon.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMSupContact.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/operator/ZIMFilletRlmPunch.h"
#include "relimitation/operator/ZIMFilletRlmPunchVertex.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/end_sections.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

namespace {

/// The end vertex that an end section reaches: that of the last section of its extrapolation edge ribbon, if any.
ZIMVertex* ReachedEndVertex(ZIMRlmNuplet* iSection, int iDirection, int iSupport) {
  // The ribbon is asked for twice: here to learn whether it exists, and again below with ribEnd,
  // which then selects the end of the far section whose vertex is wanted. A section that is not
  // kRlmOut, has no such ribbon or has no last section falls back to the vertex of its own
  // contact.
  if (iSection->GetRlmType() == ZIMRlmNuplet::kRlmOut && iSection->GetExtrapolationEdgeRibbon(iDirection, iSupport)) {
    int ribEnd = 0;
    if (ZIMTopRibNuplet* far = iSection->GetLastExtrapolationEdgeNuplet(iDirection, iSupport, nullptr)) {
      iSection->GetExtrapolationEdgeRibbon(iDirection, iSupport, &ribEnd);
      return far->GetEndVertex(ribEnd, 1);
    }
  }
  return iSection->GetSupContact(iDirection, iSupport).GetEndVertex();
}

/// The faces of the support shell that the edge bounds.
int CountFacesOfEdgeInDomain(ZIMBody* iBody, ZIMEdge* iEdge, ZIMDomain* iDomain) {
  // The edge may also bound faces of the body that lie outside the domain, so the faces are
  // gathered over the whole body and then filtered. A count of 1 means that the edge is a border
  // of the domain, and 2 or more that it lies inside it.
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, iBody, faces);
  return static_cast<int>(
      std::count_if(faces.begin(), faces.end(), [iDomain](const ZIMFace* iFace) { return iDomain->Contains(iFace); }));
}

/// The directions of the planar ribbon that completes the support relimitation at the end iDirection of the ribbon:
/// without a main direction given, the fillet's inside direction there and its second one; else the given one crossed
/// with the derivative of the relimiting track at the end (turned over at the forward end), and the given second one.
/// False when the section cannot be evaluated there.
bool PlanarRibDirections(ZIMRlmRib* iRib, int iDirection, int iEndIndex, ZIMRlmNuplet& iSection, ZIMVertex* iEndVertex,
                         int iSkin, int iRelimiting, const ZIMMathVector* iMainDirection,
                         const ZIMMathVector* iSecondDirection, ZIMMathVector& oMain, ZIMMathVector& oSecond) {
  if (!iMainDirection) {
    ZIMPlanarRibMaker::GetFilletInsideDirection(SkinRibOf(iRib), iRib, iEndIndex, iEndVertex, iSkin, oMain, oSecond);
    return true;
  }
  // The sign of the cross product depends on the sense of the track, so the forward end is turned
  // over to make both ends follow one convention. oSecond is left untouched when no second
  // direction is given, and the caller must then not use it.
  ZIMMathPoint point;
  ZIMMathVector normal, derivative;
  if (!iSection.EvalOnNuplet(iDirection, iRelimiting, kAskNormal, point, normal, &derivative)) return false;
  oMain = Cross(*iMainDirection, derivative);
  if (iDirection == kForward) oMain = -oMain;
  if (iSecondDirection) oSecond = *iSecondDirection;
  return true;
}

}  // namespace

// ---- Driver ---------------------------------------------------------------------------------------------------------

bool ZIMRlmBlend::CompleteSupportRelimitation(ZIMListPtrZIMRlmRib& iEndRibs, ZIMRawCollint& iEndDirs,
                                              ZIMRawCollint& iEndSides, const ZIMBlendParams* iParams) {
  // The punch is shared by the whole loop below: connexions with skin relimitation ribbons add
  // their vertices to it, and it runs once after the loop, when it knows all the contacts that its
  // ribbons may reach.
  std::unique_ptr<ZIMFilletRlmPunch> punch;
  if (iParams &&
      (iParams->GetRelimitationMode(1) == ZIMBlendParams::kRelimitationMin ||
       iParams->GetRelimitationMode(2) == ZIMBlendParams::kRelimitationMin) &&
      (iParams->GetMinOption(1) == ZIMBlendParams::kMinPunch ||
       iParams->GetMinOption(2) == ZIMBlendParams::kMinPunch)) {
    ZIMBody* body = GetCreationBody();
    ZIM_RETURN_IF_NULL(body, false);
    punch = std::make_unique<ZIMFilletRlmPunch>(body, GetSoftwareConfiguration());
    if (iParams->GetCreateShellForPunchFunction())
      punch->SetEndingShellFunction(iParams->GetCreateShellForPunchFunction(), iParams->GetDataForShellForPunch());
  }

  // The loop stops at the first connexion that fails. When both ribbons of a connexion are in
  // _MinRibs, the first one is taken as the closing ribbon.
  bool isOk = true;
  for (int index = 1; index <= GetNbConnexion() && isOk; ++index) {
    ZIMRlmRib *first = nullptr, *second = nullptr;
    GetConnexion(index, first, second);
    if (first && _MinRibs.Contains(first))
      isOk = SupportRelimitationWithSkinRelimRibbon(index, first, kForward, iEndRibs, iEndDirs, iEndSides, punch.get());
    else if (second && _MinRibs.Contains(second))
      isOk =
          SupportRelimitationWithSkinRelimRibbon(index, second, kBackward, iEndRibs, iEndDirs, iEndSides, punch.get());
    else
      isOk = SupportRelimitationWithNonSkinRelimRibbon(first, second, punch.get());
  }

  // The punch must succeed too: a failed connexion is not forgiven by it.
  if (punch) {
    // The punch runs even when a connexion has failed. A ZIMError raised by it becomes a plain
    // failure of the relimitation, while exceptions of other types still leave the method.
    bool punched = false;
    try {
      punched = CompletePunchRelimitationOfSupports(punch.get());
    } catch (const ZIMError&) {
      punched = false;
    }
    isOk = isOk && punched;
    // The makers whose ribbons were kept have already moved to _PlanarRibMakers, so dropping the
    // punch here does not take them away before the self-intersection step.
    punch.reset();
  }
  DebugStop(kSkinRelimitationChannel, "Support Relimitation");

  // The crossings are looked for last, once the ribbons of the connexions and of the punch are all
  // in _SupportRibs, and are skipped after a failure.
  if (!_SupportRibs.empty() && isOk) isOk = KeepSupportRibsAfterSelfIntersection();
  return isOk;
}

// Takes over a ribbon that iMaker has just made and records what it reached. InactiveSupportRib
// later reads these records, so that an end already joined by this ribbon does not get a second
// one coming back. The maker must have run before this call.
void ZIMRlmBlend::KeepSupportRib(std::unique_ptr<ZIMRlmRib> iMade, ZIMPlanarRibMaker& iMaker, ZIMRlmRib* iRib,
                                 int iDirection, int iEndSide, ZIMRlmRib* iOtherRib, const ZIMSupContactList* iExits,
                                 int iSkin, bool iNamesEdges) {
  if (iOtherRib && iMaker.WasExitReached(nullptr)) _ReachedEnds.push_back({iOtherRib, -iDirection});
  // Reached exits are stored as copies, because the caller's list is a local of the connexion step
  // and is gone by the time the records are read.
  if (iExits)
    for (const std::unique_ptr<ZIMSupContact>& exit : *iExits)
      if (iMaker.WasExitReached(exit.get())) _ReachedExits.push_back(*exit);
  iMade->SetNumScar(iRib->GetNumScar());
  if (iNamesEdges) iMade->SetEdgesNamer(std::make_unique<ZIMRlmRibEdgesNamerMin>(iDirection, iEndSide));
  iMade->RemoveUnusedNuplets(ZIMTopRib::kBothWays, true, true);
  iMade->UnsetCutting(iSkin, false, false, false, false, true);
  // The origin matters later: entries marked kPlanarRibMaker are the ones handed to the
  // self-intersection check, and the ones removed from the list if that check cuts them.
  _SupportRibs.push_back({std::move(iMade), SupportRibOrigin::kPlanarRibMaker});
}

// Takes ownership of all the pieces; those that touch no relimitation ribbon end are deleted as
// the loop goes. The walk is backwards, so the kept order is reversed: from A, B, C with B
// touching nothing, C and then A are appended.
bool ZIMRlmBlend::KeepPiecesTouchingEnds(const std::vector<ZIMRlmRib*>& iPieces) {
  bool isOk = true;
  std::vector<std::unique_ptr<ZIMRlmRib>> kept;
  for (auto piece = iPieces.rbegin(); piece != iPieces.rend(); ++piece) {
    std::unique_ptr<ZIMRlmRib> ribbon(*piece);
    // A null piece makes the result false, but the loop goes on so that the remaining pieces still
    // get an owner.
    if (!ribbon) {
      ZIMQRXnull();
      isOk = false;
      continue;
    }
    if (TouchesRelimitationEnd(ribbon.get())) kept.push_back(std::move(ribbon));
  }
  for (std::unique_ptr<ZIMRlmRib>& ribbon : kept)
    _SupportRibs.push_back({std::move(ribbon), SupportRibOrigin::kSelfIntersection});
  return isOk;
}

// Cuts the tracks of the kept pieces at their first and last sections. The start index is read
// after the forward split, so it takes account of whatever that split did to the ribbon. Ribbons
// straight from a planar ribbon maker are skipped.
void ZIMRlmBlend::SplitSelfIntersectionPiecesAtEnds() {
  for (auto entry = _SupportRibs.rbegin(); entry != _SupportRibs.rend(); ++entry) {
    if (entry->origin != SupportRibOrigin::kSelfIntersection) continue;
    entry->rib->SplitTrackOnNuplet(kForward, entry->rib->GetEndOfRib(), false, false, nullptr);
    entry->rib->SplitTrackOnNuplet(kBackward, entry->rib->GetStartOfRib(), false, false, nullptr);
  }
}

// Lends the support ribbons to a temporary relimitation, lets the checker cut them where they
// cross, and compares the number of ribbons before and after. If it has changed, the pieces
// replace the ribbons in _SupportRibs. Ownership is the delicate part: at each exit, a ribbon must
// belong either to _SupportRibs or to the temporary, not to both.
bool ZIMRlmBlend::KeepSupportRibsAfterSelfIntersection() {
  ZIMRlmBlend temporary(false, nullptr);
  for (SupportRib& entry : _SupportRibs)
    if (entry.origin == SupportRibOrigin::kPlanarRibMaker && entry.rib) temporary.Append(entry.rib.get());
  const int count = temporary.GetNumberOfRibs();

  // The temporary relimitation only borrows the ribbons: it must never delete them.
  const auto releaseAll = [&temporary] {
    // The connexions go first, then the ribbons, which are taken out of the list without being
    // deleted.
    temporary.RemoveAllConnexions();
    temporary.RemoveAll();
  };
  // The ribbons given to the temporary relimitation are cut, and the cut ones deleted, by the checker.
  const auto releaseGiven = [this] {
    // The pointer is released before the entry is erased. Erasing alone would delete a ribbon that
    // the checker may already have deleted or that the temporary still holds.
    std::erase_if(_SupportRibs, [](SupportRib& ioEntry) {
      if (ioEntry.origin != SupportRibOrigin::kPlanarRibMaker) return false;
      (void)ioEntry.rib.release();
      return true;
    });
  };
  // The checker works on the address of the temporary, so it must not outlive it. It is held by
  // pointer so that each path below can choose when it goes.
  auto checker = std::make_unique<ZIMSelfIntersectOfSupportRibs>(&temporary, _BlendTopOp);
  try {
    checker->Run(ZIMSelfIntersect::kWholeRibbons);
  } catch (const ZIMError&) {
    // What the checker left in the temporary relimitation goes with it.
    releaseGiven();
    checker.reset();
    throw;
  }

  // An unchanged count is the sign that nothing was cut: 3 ribbons lent and 3 found means that the
  // entries of _SupportRibs are still valid and still own them, so the temporary just lets go.
  if (temporary.GetNumberOfRibs() == count) {
    checker.reset();
    releaseAll();
    DebugStop(kSkinRelimitationChannel, "Support Relimitation");
    return true;
  }

  // The ribbons came out cut and duplicated: the temporary's list is now the support ribbons, and only those that
  // touch a relimitation ribbon end are kept.
  releaseGiven();
  // The pointers are copied out before releaseAll empties the temporary. Between that call and
  // KeepPiecesTouchingEnds nothing owns them, so no step that can return early may be put in
  // between.
  std::vector<ZIMRlmRib*> pieces;
  for (int index = 1; index <= temporary.GetNumberOfRibs(); ++index) pieces.push_back(temporary.GetRlmRib(index));
  releaseAll();
  if (!KeepPiecesTouchingEnds(pieces)) return false;
  SplitSelfIntersectionPiecesAtEnds();
  // The checker is kept until the pieces have been sorted and split, and dropped only then.
  checker.reset();
  DebugStop(kSkinRelimitationChannel, "Support Relimitation");
  return true;
}

namespace {

/// Whether a ribbon of the loop ends at the vertex on its relimiting support.
bool AnyRibbonEndsAt(const ZIMRlmBlend& iLoop, const ZIMVertex* iVertex) {
  // Vertices are compared by identity, not by position. The vertex must not be null, because a
  // ribbon end whose contact has no vertex would then count as a match.
  for (int position = 1; position <= iLoop.GetNumberOfRibs(); ++position) {
    ZIMRlmRib* ribbon = iLoop.GetRlmRib(position);
    if (!ribbon) continue;
    for (const int direction : {kBackward, kForward}) {
      ZIMRlmNuplet* ribbonEnd = RibbonEndNuplet(ribbon, direction);
      if (ribbonEnd && ribbonEnd->GetSupContact(direction, RelimitingIndexOf(ribbon)).GetEndVertex() == iVertex)
        return true;
    }
  }
  return false;
}

}  // namespace

bool ZIMRlmBlend::TouchesRelimitationEnd(ZIMRlmRib* iSupportRib) const {
  // One end is enough to keep a ribbon. An end without a section, or whose contact has no vertex,
  // matches nothing, so a piece cut off on both sides by crossings is rejected.
  const int relimiting = RelimitingIndexOf(iSupportRib);
  for (const int end : {kBackward, kForward}) {
    ZIMRlmNuplet* section = RibbonEndNuplet(iSupportRib, end);
    ZIMVertex* vertex = section ? section->GetSupContact(end, relimiting).GetEndVertex() : nullptr;
    if (vertex && AnyRibbonEndsAt(*this, vertex)) return true;
  }
  return false;
}

// ---- At each connexion ----------------------------------------------------------------------------------------------

bool ZIMRlmBlend::SupportRelimitationWithSkinRelimRibbon(int iConnexion, ZIMRlmRib* iClosingRib, int iDirection,
                                                         ZIMListPtrZIMRlmRib& iEndRibs, ZIMRawCollint& iEndDirs,
                                                         ZIMRawCollint& iEndSides, ZIMFilletRlmPunch* iPunch) {
  // Handles the gap left by a closing ribbon: its two neighbours are previous and next, and the
  // ends that face it are looked at. With iDirection at +1, these are the end of previous at -1
  // and the end of next at +1. The support ribbon starts from previous and may reach next.
  ZIM_RETURN_IF_NULL(_BlendTopOp, false);
  ZIMRlmRib* previous = GetNextRib(iDirection, iClosingRib, false, false);
  ZIMRlmRib* next = GetNextRib(-iDirection, iClosingRib, false, false);
  ZIM_RETURN_IF_NULL(previous, false);
  const bool isNewLevel = HasLevel(ZIMQRXVersionLevel_Fillet_EndingShellForZeroRadiusBend, GetSoftwareConfiguration(),
                                   "ZIMRlmBlend::SupportRelimitationWithSkinRelimRibbon");

  // The ends must lie on a free border of the relimiting support, not merely be joined to no other ribbon.
  const int relimiting = RelimitingIndexOf(previous);
  const bool previousOnFree = previous->IsOnFreeBrdr(-iDirection, relimiting, false);
  const bool nextOnFree = next && next->IsOnFreeBrdr(iDirection, relimiting, false);
  // Below the new level, ends that all lie on free borders need nothing. If neither end is on a
  // free border the connexion fails; a missing next counts as not on one.
  if (!isNewLevel && previousOnFree && (!next || nextOnFree)) return true;
  if (!previousOnFree && !nextOnFree) return false;

  ZIMBlendRib* skinRib = SkinRibOf(previous);
  const ZIMBlendParams* options = skinRib ? skinRib->GetSkinOptions(false) : nullptr;
  ZIM_RETURN_IF_NULL(options, false);
  // A ribbon made for an earlier connexion may already have arrived at this end, in which case it
  // is complete.
  if (InactiveSupportRib(previous, -iDirection)) return true;
  // From the new level on, ends on free borders are still left alone unless an ending shell or a
  // punch gives the support ribbon something to do.
  if (isNewLevel && previousOnFree && (!next || nextOnFree) && !options->GetCreateEndingShellFunction() && !iPunch)
    return true;

  // The side recorded for previous wins, and next is searched only while the side is still 0. With
  // iDirection at +1 the searches are for previous at -1, then next at +1. If neither is listed, 0
  // is passed on.
  int endSide = 0;
  for (int index = 1; index <= iEndRibs.Size() && endSide == 0; ++index)
    if (iEndRibs[index] == previous && iEndDirs[index] == -iDirection) endSide = iEndSides[index];
  for (int index = 1; index <= iEndRibs.Size() && endSide == 0; ++index)
    if (next && iEndRibs[index] == next && iEndDirs[index] == iDirection) endSide = iEndSides[index];

  // The list lives for the duration of the call below, which receives its address and must not
  // keep it.
  ZIMSupContactList exits;
  GetAllValidExitContacts(previous, exits, iConnexion);
  return CompleteSupportRelimitation(previous, -iDirection, options, endSide, nullptr, nullptr, next, &exits, iPunch);
}

bool ZIMRlmBlend::SupportRelimitationWithNonSkinRelimRibbon(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond, ZIMFilletRlmPunch*) {
  // Here the two ribbons meet directly, first at its forward end and second at its backward end.
  // Each end is completed on its own, without the other as an exit, an ending shell or a punch, so
  // an end on a free border gets no ribbon.
  ZIM_RETURN_IF_NULL(iFirst && iSecond, false);
  if (iFirst->GetNumScar() == iSecond->GetNumScar() || !IncompleteRelim(iFirst, iSecond)) return true;

  ZIMMathVector main, second;
  const ZIMMathVector* firstMain = nullptr;
  // When the last exported section is not the end of the ribbon, the main direction is taken from
  // the facing end of the other ribbon. Otherwise it stays null and PlanarRibDirections uses the
  // ribbon's own inside direction. The second direction computed here is not passed on.
  if (iFirst->LastExported(kForward) != iFirst->GetEndOfRib()) {
    GetGeoDirection(iSecond, kBackward, main, second);
    firstMain = &main;
  }
  if (!CompleteSupportRelimitation(iFirst, kForward, nullptr, 0, firstMain, nullptr, nullptr, nullptr, nullptr))
    return false;

  ZIMMathVector otherMain, otherSecond;
  const ZIMMathVector* secondMain = nullptr;
  // The same choice is mirrored for the second ribbon, with separate vectors, and is reached only
  // if the first end succeeded.
  if (iSecond->LastExported(kBackward) != iSecond->GetStartOfRib()) {
    GetGeoDirection(iFirst, kForward, otherMain, otherSecond);
    secondMain = &otherMain;
  }
  return CompleteSupportRelimitation(iSecond, kBackward, nullptr, 0, secondMain, nullptr, nullptr, nullptr, nullptr);
}

// ---- One support ribbon
// -----------------------------------------------------------------------------------------------

namespace {

/// Adds the faces of the end's support candidates on the relimiting support, computed first with iComputes, when
/// they are up to date.
void AddCandidateFaces(ZIMRlmRib& iRib, ZIMRlmNuplet& iSection, int iDirection, int iRelimiting, bool iComputes,
                       ZIMListPtrZIMFace& ioFaces) {
  // Without iComputes, candidates count only if an earlier step left them on the section and they
  // are still up to date.
  if (iComputes) iRib.GetSupportCandidates(iDirection, ZIMTopRibPropagation::kNormal, &iSection, false);
  ZIMTopRibSupCand* candidates = iSection.HasSupCand(iDirection, iRelimiting);
  if (!candidates || !candidates->IsUpToDate(ZIMTopRibPropagation::kNormal)) return;
  // Candidates lying on something other than a face are skipped, and a face already in the list is
  // not added again, so that it is not tried twice.
  for (ZIMTopRibSupport* candidate : candidates->GetSupportCandidatesList())
    if (auto* face = candidate ? ZIMCast<ZIMFace>(candidate->GetSuppCell()) : nullptr) ioFaces.AppendIfAbsent(face);
}

/// Starts the maker from the end contact on the face, at iWithLink from its link cell, and gives it the other
/// ribbon's end and the exits away from the end vertex as exits; false when the other ribbon has no end section.
bool SetUpMaker(ZIMPlanarRibMaker& ioMaker, bool iWithLink, const ZIMSupContact& iContact, ZIMFace* iFace,
                int iOrientation, ZIMRlmRib* iOtherRib, int iDirection, const ZIMSupContactList* iExits) {
  ZIMVertex* endVertex = iContact.GetEndVertex();
  if (!iWithLink)
    ioMaker.SetInit(endVertex, iFace, iContact.GetTrackCell(), nullptr, iOrientation);
  else
    ioMaker.SetInit(endVertex, iFace, iContact.GetLinkCell(), iContact.GetTrackCell(), iOrientation);
  // The exit is the end of the other ribbon that faces this one, hence the opposite direction,
  // read on that ribbon's own relimiting support, whose index may differ from this one's.
  if (iOtherRib) {
    ZIMRlmNuplet* otherEnd = RibbonEndNuplet(iOtherRib, -iDirection);
    ZIM_RETURN_IF_NULL(otherEnd, false);
    const ZIMSupContact exit = otherEnd->GetSupContact(-iDirection, RelimitingIndexOf(iOtherRib));
    ioMaker.SetExit(exit.GetEndVertex(), ZIMCast<ZIMFace>(exit.GetBaseCell()), nullptr, exit.GetTrackCell(),
                    kContactNotComputed);
  }
  // An exit at the starting vertex is left out, since the ribbon would already stand on it before
  // leaving.
  if (iExits)
    for (const std::unique_ptr<ZIMSupContact>& exit : *iExits)
      if (exit->GetEndVertex() != endVertex) ioMaker.AppendExit(*exit);
  return true;
}

}  // namespace

/// One ribbon end whose support is cut: the end's section contact on the relimiting support and the faces to cut from,
/// the support's orientation, body and domain, the planar ribbon's directions and ending shell, and the other ribbon
/// and exits that the ribbon may reach.
struct ZIMRlmBlend::SupportRibEnd {
  ZIMRlmRib* rib = nullptr;
  int direction = 0;
  int endSide = 0;
  int skin = 0;
  int relimiting = 0;
  ZIMSupContact contact;
  // Tried in order: the face under the end contact first, if there is one, then the support
  // candidates.
  ZIMListPtrZIMFace faces;
  int orientation = 0;
  ZIMBody* supportBody = nullptr;
  ZIMDomain* supportDomain = nullptr;
  ZIMBody* creationBody = nullptr;
  ZIMMathVector main;
  ZIMMathVector second;
  // False when second was not filled in; the maker is then not given a second direction.
  bool givesSecond = false;
  // Comes from endingShellOptions, so whenever it is set the options are set too, and
  // MakePlanarRibMaker relies on this to fetch the function's data.
  ZIMEndingShellFunction endingShell = nullptr;
  const ZIMBlendParams* endingShellOptions = nullptr;
  bool isOnFreeBorder = false;
  // May be null when the ribbon has no facing end to reach, but a punch vertex requires it.
  // Neither it nor the exits are owned.
  ZIMRlmRib* otherRib = nullptr;
  const ZIMSupContactList* exits = nullptr;
  short level = 0;
};

// Gathers what is known of the end into a SupportRibEnd, then either leaves a vertex with the
// punch or makes the ribbon at once. True does not prove that a ribbon was made: the end may need
// none, or the punch may make it later.
bool ZIMRlmBlend::CompleteSupportRelimitation(ZIMRlmRib* iRib, int iDirection,
                                              const ZIMBlendParams* iEndingShellOptions, int iEndSide,
                                              const ZIMMathVector* iMainDirection,
                                              const ZIMMathVector* iSecondDirection, ZIMRlmRib* iOtherRib,
                                              const ZIMSupContactList* iExits, ZIMFilletRlmPunch* iPunch) {
  ZIM_RETURN_IF_NULL(_BlendTopOp && iRib, false);
  SupportRibEnd end;
  end.level = GetQRXLevel(GetSoftwareConfiguration(), "ZIMRlmBlend::CompleteSupportRelimitation");
  end.rib = iRib;
  end.direction = iDirection;
  const int endIndex = iRib->GetEndNupletIndex(iDirection);
  ZIMRlmNuplet* section = iRib->GetRlmNuplet(endIndex);
  ZIMRlmMacroTool* macroTool = iRib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(section && macroTool, false);
  end.skin = macroTool->GetSkinToRlm();
  end.relimiting = macroTool->GetRelimitingSupport();
  end.contact = section->GetSupContact(iDirection, end.relimiting);
  // The contact may rest on a cell that is not a face, in which case the candidates alone supply
  // the faces.
  if (auto* face = ZIMCast<ZIMFace>(end.contact.GetBaseCell())) end.faces.Append(face);
  end.supportBody = macroTool->GetSupportBody(end.relimiting);
  end.supportDomain = macroTool->GetSupportDomain(end.relimiting);
  end.orientation = section->GetSupp(end.relimiting)->GetOrientation();
  end.creationBody = macroTool->GetCreationBody();

  // On a free border of the support, an end needs a support ribbon only to an ending shell or a punch.
  end.endingShell = iEndingShellOptions ? iEndingShellOptions->GetCreateEndingShellFunction() : nullptr;
  end.endingShellOptions = iEndingShellOptions;
  end.endSide = iEndSide;
  const bool isNewLevel = end.level >= ZIMQRXVersionLevel_Fillet_EndingShellForZeroRadiusBend;
  end.isOnFreeBorder = EndsOnFreeBorder(*iRib, iDirection);
  if (end.isOnFreeBorder && (!isNewLevel || (!end.endingShell && !iPunch))) return true;

  if (!PlanarRibDirections(iRib, iDirection, endIndex, *section, end.contact.GetEndVertex(), end.skin, end.relimiting,
                           iMainDirection, iSecondDirection, end.main, end.second))
    return false;
  // The second direction is known when the caller gave one, or when both directions came from the
  // fillet itself. With just a main direction given, it is not.
  end.givesSecond = iSecondDirection || !iMainDirection;

  AddCandidateFaces(*iRib, *section, iDirection, end.relimiting,
                    end.level >= ZIMQRXVersionLevel_Fillet_MoreCandForSupportRelim, end.faces);
  if (end.faces.IsEmpty()) return false;

  end.otherRib = iOtherRib;
  end.exits = iExits;
  if (iPunch) return AppendPunchVertex(*iPunch, end);
  bool isMade = false;
  if (!MakeSupportRibOnFaces(end, isMade)) return false;
  // Having no ribbon is a failure, except at the new level with an ending shell, where it is
  // accepted.
  return isMade || (isNewLevel && end.endingShell);
}

std::unique_ptr<ZIMPlanarRibMaker> ZIMRlmBlend::MakePlanarRibMaker(const SupportRibEnd& iEnd) {
  // Each call builds a fresh maker that has not been given its starting point. The direct path
  // then sets it up for one face, while the punch path stores it with the vertex and starts it
  // later.
  auto maker =
      std::make_unique<ZIMPlanarRibMaker>(GetSoftwareConfiguration(), _BlendTopOp, iEnd.supportBody, iEnd.supportDomain,
                                          iEnd.relimiting, iEnd.creationBody, iEnd.main, iEnd.direction, false);
  maker->SetMasterOperator(this);
  if (iEnd.givesSecond) maker->SetSecondDirection(iEnd.second);
  if (iEnd.endingShell)
    maker->SetEndingShellFunction(iEnd.endingShell, iEnd.endingShellOptions->GetDataForEndingShell(), iEnd.endSide);
  return maker;
}

bool ZIMRlmBlend::AppendPunchVertex(ZIMFilletRlmPunch& ioPunch, const SupportRibEnd& iEnd) {
  // The facing end of the other ribbon becomes the contact stored on the vertex, so a missing
  // ribbon is an internal error here and not an ordinary failure.
  if (!iEnd.otherRib) ThrowInternalError(kCodeBadArgument);
  auto vertex =
      std::make_unique<ZIMFilletRlmPunchVertex>(iEnd.supportBody, GetSoftwareConfiguration(), iEnd.contact, iEnd.main,
                                                iEnd.endSide, MakePlanarRibMaker(iEnd), iEnd.faces, iEnd.orientation);
  // The ribbon and direction are stored so that CompletePunchRelimitationOfSupports can tell the
  // forward ends, which start a ribbon, from the backward ones, which must be reached.
  vertex->SetCurrentRlmRib(iEnd.rib, iEnd.direction);
  ZIMRlmNuplet* otherEnd = RibbonEndNuplet(iEnd.otherRib, -iEnd.direction);
  ZIM_RETURN_IF_NULL(otherEnd, false);
  const ZIMSupContact reached = otherEnd->GetSupContact(-iEnd.direction, RelimitingIndexOf(iEnd.otherRib));
  vertex->SetContact(reached.GetEndVertex(), reached.GetLinkCell());
  if (iEnd.isOnFreeBorder) vertex->SetIsOnFreeBrdr(true);
  ioPunch.Append(std::move(vertex));
  return true;
}

bool ZIMRlmBlend::MakeSupportRibOnFaces(const SupportRibEnd& iEnd, bool& oIsMade) {
  // The result and oIsMade answer different questions: false means that a maker could not be set
  // up, while true with oIsMade false means that every face was tried and none gave a ribbon.
  oIsMade = false;
  const bool isFromLink = iEnd.level >= ZIMQRXVersionLevel_Fillet_MoreCandForSupportRelim;
  for (ZIMFace* face : iEnd.faces) {
    // The maker is stored before it runs, so the last entry is the one in use. It stays there
    // beside the ribbon it made, and is popped when its face gives nothing and the next one is
    // tried.
    _PlanarRibMakers.push_back(MakePlanarRibMaker(iEnd));
    ZIMPlanarRibMaker* maker = _PlanarRibMakers.back().get();
    if (!SetUpMaker(*maker, isFromLink, iEnd.contact, face, iEnd.orientation, iEnd.otherRib, iEnd.direction,
                    iEnd.exits))
      return false;

    maker->Run(true);
    std::unique_ptr<ZIMRlmRib> made = maker->GetRib();
    // A ribbon along the free border that the end lies on cuts nothing.
    if (made && iEnd.isOnFreeBorder && ConfusedWithFreeBrdrOfSupport(made.get(), iEnd.relimiting)) made.reset();
    if (!made) {
      _PlanarRibMakers.pop_back();
      continue;
    }
    KeepSupportRib(std::move(made), *maker, iEnd.rib, iEnd.direction, iEnd.endSide, iEnd.otherRib, iEnd.exits,
                   iEnd.skin, iEnd.level >= ZIMQRXVersionLevel_Fillet_Journal_EndingShellEdges);
    oIsMade = true;
    return true;
  }
  return true;
}

// ---- Punches --------------------------------------------------------------------------------------------------------

namespace {

/// Runs the planar ribbon maker of a punch contact from the contact's end vertex on iFace, and hands over the ribbon
/// it made, if any. On a free border, an error that the operator filters leaves the maker without a ribbon.
std::unique_ptr<ZIMRlmRib> RunPunchMaker(ZIMPlanarRibMaker& ioMaker, ZIMFilletRlmPunch& ioPunch,
                                         const ZIMSupContact& iContact, ZIMFace* iFace, int iOrientation,
                                         bool iIsOnFreeBorder, short iLevel) {
  // The same maker serves for one face after another, so what the previous run left is wiped
  // first.
  ioMaker.Clean();
  if (iLevel < ZIMQRXVersionLevel_Fillet_R16SP5)
    ioMaker.SetInit(iContact.GetEndVertex(), iFace, iContact.GetTrackCell(), nullptr, iOrientation);
  else
    ioMaker.SetInit(iContact.GetEndVertex(), iFace, nullptr, iContact.GetTrackCell(), iOrientation);
  ioMaker.SetPunchTypeRelimitation(&ioPunch);
  try {
    ioMaker.Run(true);
  } catch (const ZIMError& error) {
    // Away from a free border every error goes on to the caller. On one, an error that the filter
    // accepts is absorbed and the attempt simply counts as having given no ribbon.
    if (!iIsOnFreeBorder || !ZIMTopRibObject::FilteredFlush(error)) throw;
  }
  return ioMaker.GetRib();
}

}  // namespace

bool ZIMRlmBlend::CompletePunchRelimitationOfSupports(ZIMFilletRlmPunch* iPunch) {
  ZIM_RETURN_IF_NULL(iPunch, false);
  const short level = GetQRXLevel(GetSoftwareConfiguration(), "ZIMRlmBlend::CompleteRelimitationWithRib");
  // First runs a maker for each active forward contact, then checks the backward ones. With
  // contact 1 forward and contact 2 backward, a ribbon from 1 that arrives at 2 is recorded by
  // KeepPunchRib; the second loop then finds 2 inactive and the result is true. If it does not
  // arrive, the result is false.
  bool isOk = true;
  for (int index = 1; index <= iPunch->GetNbContacts() && isOk; ++index) {
    int direction = 0;
    ZIMRlmRib* ribbon = iPunch->GetCurrentRlmRib(index, direction);
    ZIM_RETURN_IF_NULL(ribbon, false);
    const ZIMSupContact contact = iPunch->GetSupContact(index);
    const bool isOnFreeBorder = iPunch->GetIsOnFreeBrdr(index);
    ZIMPlanarRibMaker* maker = nullptr;
    ZIMListPtrZIMFace faces;
    int orientation = 0;
    iPunch->GetPlanarRibMaker(index, maker, faces, orientation);

    // Backward ends, ends already reached and contacts without a maker start nothing, so their
    // maker is dropped. On a free border the vertex is also ignored, which exempts it from the
    // final check.
    if (direction != kForward || InactiveSupportRib(ribbon, kForward) || !maker) {
      iPunch->DeletePlanarRibMaker(index);
      if (isOnFreeBorder) iPunch->VertexShouldBeIgnored(index);
      continue;
    }

    // Success has to be earned by a face: if the list is empty or no face gives a ribbon, the flag
    // stays false and the outer loop ends.
    isOk = false;
    for (int faceIndex = 1; faceIndex <= faces.Size(); ++faceIndex) {
      if (std::unique_ptr<ZIMRlmRib> made =
              RunPunchMaker(*maker, *iPunch, contact, faces[faceIndex], orientation, isOnFreeBorder, level)) {
        KeepPunchRib(std::move(made), *maker, *iPunch, index, ribbon, direction, faces[faceIndex]);
        isOk = true;
        break;
      }
      // On a free border a punch ribbon is optional, so the first face without one settles the
      // matter: the contact is ignored and the remaining faces are not tried.
      if (isOnFreeBorder) {
        isOk = true;
        iPunch->DeletePlanarRibMaker(index);
        iPunch->VertexShouldBeIgnored(index);
        break;
      }
    }
  }
  if (!isOk) return false;

  // Every end at -1 must have been reached by the punch ribbon of some end at +1.
  for (int index = 1; index <= iPunch->GetNbContacts(); ++index) {
    int direction = 0;
    ZIMRlmRib* ribbon = iPunch->GetCurrentRlmRib(index, direction);
    if (direction == kBackward && !iPunch->ShouldIgnoreVertex(index) && !InactiveSupportRib(ribbon, kBackward))
      return false;
  }
  return true;
}

void ZIMRlmBlend::KeepPunchRib(std::unique_ptr<ZIMRlmRib> iMade, ZIMPlanarRibMaker& iMaker, ZIMFilletRlmPunch& ioPunch,
                               int iIndex, ZIMRlmRib* iRibbon, int iDirection, ZIMFace* iFace) {
  // The exits are identified by the address of the punch's own contacts, so the punch must still
  // be alive here. Copies are recorded, which lets InactiveSupportRib use them after the punch is
  // gone.
  for (int other = 1; other <= ioPunch.GetNbContacts(); ++other)
    if (iMaker.WasExitReached(&ioPunch.GetSupContact(other))) _ReachedExits.push_back(ioPunch.GetSupContact(other));
  iMade->SetNumScar(iRibbon->GetNumScar());
  ZIMRlmNuplet* end = RibbonEndNuplet(iRibbon, iDirection);
  const int skin = SkinIndexOf(iRibbon);
  // The edges are named from the pair formed by the fillet's skin face and the support face that
  // was cut, so an end that does not lie on a skin face cannot be named and is an internal error.
  ZIMCell* skinCell = end ? end->GetSupp(skin)->GetSuppCell() : nullptr;
  if (!skinCell || skinCell->GetDimension() != kFaceDimension) ThrowInternalError(kCodeBadArgument);
  iMade->SetEdgesNamer(
      std::make_unique<ZIMRlmRibEdgesNamerPunch>(end->GetSupContact(iDirection, skin).GetBaseCell(), iFace));
  iMade->RemoveUnusedNuplets(ZIMTopRib::kBothWays, true, true);
  iMade->UnsetCutting(skin, false, false, false, false, true);
  _SupportRibs.push_back({std::move(iMade), SupportRibOrigin::kPlanarRibMaker});
  // Ownership of the maker passes from the punch to _PlanarRibMakers, as for ribbons made without
  // a punch, so that it outlives the punch.
  _PlanarRibMakers.push_back(ioPunch.CleanPlanarRibMaker(iIndex));
}

// ---- Questions on ends ----------------------------------------------------------------------------------------------

bool ZIMRlmBlend::InactiveSupportRib(ZIMRlmRib* iRib, int iDirection) {
  ZIM_RETURN_IF_NULL(iRib && iRib->GetRlmMacroTool(), false);
  // An end is inactive if a support ribbon has already arrived at it. Direct ribbons record the
  // ribbon and direction reached; other arrivals are known only by their contact, which is
  // compared below.
  for (const ReachedEnd& reached : _ReachedEnds)
    if (reached.rib == iRib && reached.direction == iDirection) return true;
  ZIMRlmNuplet* end = RibbonEndNuplet(iRib, iDirection);
  if (!end) return false;
  const ZIMSupContact contact = end->GetSupContact(iDirection, RelimitingIndexOf(iRib));
  // All five parts must agree, since sharing the end vertex alone does not make two contacts the
  // same.
  for (const ZIMSupContact& exit : _ReachedExits)
    if (exit.GetEndVertex() == contact.GetEndVertex() && exit.GetLinkCell() == contact.GetLinkCell() &&
        exit.GetBaseCell() == contact.GetBaseCell() && exit.GetTrackCell() == contact.GetTrackCell() &&
        exit.GetContactType() == contact.GetContactType())
      return true;
  return false;
}

bool ZIMRlmBlend::IncompleteRelim(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond) {
  // Tells whether the first ribbon's forward end and the second's backward end leave the support
  // open between them. The tests run from the cases known to be closed to the general one, and the
  // first that applies decides.
  if (!iFirst || !iSecond) ThrowRibbonInternalError();
  ZIMRlmNuplet* firstEnd = RibbonEndNuplet(iFirst, kForward);
  ZIMRlmNuplet* secondEnd = RibbonEndNuplet(iSecond, kBackward);
  ZIMTopRibMacroTool* firstTool = iFirst->GetMacroTool();
  ZIMTopRibMacroTool* secondTool = iSecond->GetMacroTool();
  if (!firstEnd || !secondEnd || !firstTool || !secondTool) ThrowRibbonInternalError();
  const int firstRelimiting = RelimitingIndexOf(iFirst);
  const int secondRelimiting = RelimitingIndexOf(iSecond);
  const ZIMSupContact firstContact = firstEnd->GetSupContact(kForward, firstRelimiting);
  const ZIMSupContact secondContact = secondEnd->GetSupContact(kBackward, secondRelimiting);
  ZIMDomain* firstDomain = firstTool->GetSupportDomain(firstRelimiting);
  ZIMDomain* secondDomain = secondTool->GetSupportDomain(secondRelimiting);

  const bool firstOnBorder = (firstContact.GetContactType() & kContactOnBorder) != 0;
  // Both ends on a border are closed when they stop on the same link cell, or when they lie on
  // different domains.
  if (firstOnBorder && firstContact.GetLinkCell() && (secondContact.GetContactType() & kContactOnBorder) != 0 &&
      (secondContact.GetLinkCell() == firstContact.GetLinkCell() || secondDomain != firstDomain))
    return false;
  if (firstDomain == secondDomain) return false;
  const bool bothIn = firstEnd->GetRlmType() == ZIMRlmNuplet::kRlmIn && secondEnd->GetRlmType() == ZIMRlmNuplet::kRlmIn;
  // Two inner ends that stop within the same support cell, away from any border, also meet.
  if (!firstContact.GetLinkCell() && !firstOnBorder && bothIn &&
      firstEnd->GetSupp(firstRelimiting)->GetSuppCell() == secondEnd->GetSupp(secondRelimiting)->GetSuppCell())
    return false;
  if (firstEnd->GetRlmType() != ZIMRlmNuplet::kRlmOut && secondEnd->GetRlmType() != ZIMRlmNuplet::kRlmOut) return true;
  // At least one end is extrapolated here, so the vertices finally reached are compared. If the
  // first ribbon's extrapolation ends at vertex V and the second's contact ends at V too, the
  // relimitation is complete.
  return ReachedEndVertex(firstEnd, kForward, firstRelimiting) !=
         ReachedEndVertex(secondEnd, kBackward, secondRelimiting);
}

bool ZIMRlmBlend::ConfusedWithFreeBrdrOfSupport(ZIMRlmRib* iRib, int iSupport) {
  ZIM_RETURN_IF_NULL(iRib, false);
  ZIMTopRibMacroTool* macroTool = iRib->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMDomain* domain = macroTool->GetSupportDomain(iSupport);
  // A support domain that is not made of faces has no interior to cut, so the ribbon counts as
  // lying on the border.
  if (domain && domain->GetDimension() != kFaceDimension) return true;
  ZIMBody* body = macroTool->GetSupportBody(iSupport);
  for (int index = iRib->GetStartOfRib(); index >= 1 && index <= iRib->GetEndOfRib(); ++index) {
    ZIMTopRibNuplet* section = iRib->GetNuplet(index);
    ZIMCell* confused = nullptr;
    // One section that is off the borders of the support is enough to show that the ribbon really
    // crosses it.
    if (!section || !section->IsConfused(iSupport, &confused)) return false;
    auto* edge = ZIMCast<ZIMEdge>(confused);
    // An edge with two faces of the domain is an inner edge, and a ribbon along it does separate
    // them. With one face it is a free border and the walk goes on.
    if (edge && domain && body && CountFacesOfEdgeInDomain(body, edge, domain) >= 2) return false;
  }
  return true;
}

void ZIMRlmBlend::GetGeoDirection(ZIMRlmRib* iRib, int iDirection, ZIMMathVector& oMain, ZIMMathVector& oSecond) {
  // Gives the fillet's inside directions at one end, starting from the vertex of the skin contact
  // and not that of the relimiting support. Both outputs keep their values if the ribbon or its
  // end section is missing.
  ZIM_RETURN_IF_NULL(iRib);
  const int endIndex = iRib->GetEndNupletIndex(iDirection);
  ZIMRlmNuplet* section = iRib->GetRlmNuplet(endIndex);
  ZIM_RETURN_IF_NULL(section);
  const int skin = SkinIndexOf(iRib);
  ZIMVertex* vertex = section->GetSupContact(iDirection, skin).GetEndVertex();
  ZIMPlanarRibMaker::GetFilletInsideDirection(SkinRibOf(iRib), iRib, endIndex, vertex, skin, oMain, oSecond);
}
