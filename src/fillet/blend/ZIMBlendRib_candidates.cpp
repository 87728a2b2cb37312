// What a fillet ribbon tells the core during a step: whether it rolls over a cell, where other candidates come from,
// which section found next to the end or in a new list it takes, how new sections inherit the specification
// matching, and whether two sections must still propagate before they may be joined.

#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/compare_curvatures.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"

namespace {

// Adds the blend's own rules to the decisions of the general ribbon, mostly by asking ZIMTopRib
// first and then refusing, widening or completing its answer. The helpers before the methods turn
// supports into plain values, so that combinations from two enumerations can be compared after the
// enumerations have moved on. The methods that extend the ribbon share the long propagation state
// of each direction: it opens the extra searches, and an acceptance that rested on candidates
// switches it off. Sections also carry state between calls, namely their specification matching,
// their stopping face direction and the mark that they were tested for a junction.
inline constexpr int kInsertionChannel = 16;

/// A support of a candidate combination, as it stands when the enumeration gives it out.
struct SupportValue {
  ZIMCell* cell = nullptr;
  int orientation = 0;
  int solType = 0;
  // False when the support has no cell. Such a value matches nothing, not even another absent one.
  bool present = false;
};
/// A value per support of a section.
using Combination = ZIMInlineVector<SupportValue, kMaxNbSupports>;

Combination ReadCombination(const ZIMListPtrZIMTopRibSupport& iSupports) {
  Combination combination;
  for (ZIMTopRibSupport* support : iSupports) {
    SupportValue value;
    if (support && support->HasSuppCell()) {
      value = {support->GetSuppCell(), support->GetOrientation(), support->GetSolType(), true};
    }
    // A null support or one without a cell still takes its place, so that entry k stays the value
    // of support k + 1 and Matches compares like with like.
    combination.push_back(value);
  }
  return combination;
}

Combination ReadSupports(const ZIMTopRibNuplet& iNuplet) {
  Combination combination;
  for (int support = 1; support <= iNuplet.GetDimension(); ++support) {
    ZIMTopRibSupport* supp = iNuplet.GetSupp(support);
    combination.push_back({supp->HasSuppCell() ? supp->GetSuppCell() : nullptr, supp->GetOrientation(),
                           supp->GetSolType(), supp->HasSuppCell()});
  }
  return combination;
}

/// Support by support the same; in the coarse mode the cell and the orientation suffice.
bool Matches(const Combination& iFirst, const Combination& iSecond, ZIMTopRibPropagation iMode) {
  // Combinations of different dimensions never match; two empty ones do, since no pair is left to
  // refuse.
  if (iFirst.size() != iSecond.size()) return false;
  for (std::size_t k = 0; k < iFirst.size(); ++k) {
    const SupportValue& a = iFirst[k];
    const SupportValue& b = iSecond[k];
    if (!a.present || !b.present) return false;
    // With the same cell and orientation but solution types 1 and 2, the pair is refused in the
    // normal mode and accepted in the coarse one. Another cell or orientation is refused in both.
    const bool sameSide = a.cell == b.cell && a.orientation == b.orientation;
    if (!(sameSide && (a.solType == b.solType || iMode == ZIMTopRibPropagation::kCoarse))) return false;
  }
  return true;
}

/// Whether two supports of the section reach the same vertex at that side.
bool HasSharedLinkVertex(ZIMTopRibNuplet& iNuplet, int iSide, ZIMTopRibPropagation iMode) {
  ZIMInlineVector<ZIMVertex*, kMaxNbSupports> vertices;
  for (int support = 1; support <= iNuplet.GetDimension(); ++support) {
    ZIMSupContact contact;
    iNuplet.GetSupContact(iSide, iMode, support, &contact);
    // A link that is not a vertex is kept as null. The comparison below skips nulls, so two
    // supports that both end on edges do not count as sharing a vertex.
    vertices.push_back(ZIMCast<ZIMVertex>(contact.GetLinkCell()));
  }
  for (std::size_t a = 0; a < vertices.size(); ++a)
    for (std::size_t b = a + 1; b < vertices.size(); ++b)
      if (vertices[a] && vertices[a] == vertices[b]) return true;
  return false;
}

/// The candidate combinations of an enumeration, until one matches iOther; true when one does.
bool CollectCandidates(ZIMTopRibNupletCand& ioCandidates, const Combination& iOther, ZIMTopRibPropagation iMode,
                       std::vector<Combination>& oKept) {
  // Only the supports' cells, sides and types are read: the enumeration's own supports are read without a copy when
  // it has given none out.
  const bool inPlace = ioCandidates.CanReadInPlace();
  ZIMListPtrZIMTopRibSupport supports;
  // The way of reading is chosen once, before the loop, so that the first and the next candidates
  // come from the same pair of calls.
  for (bool more = inPlace ? ioCandidates.ReadFirstCandidate(supports)
                           : ioCandidates.GetFirstCandidate(supports, false);
       more;
       more = inPlace ? ioCandidates.ReadNextCandidate(supports) : ioCandidates.GetNextCandidate(supports, false)) {
    // The values are taken out before the next call refills the same list; the kept combinations
    // therefore outlive the step that gave them.
    Combination combination = ReadCombination(supports);
    // On a match oKept holds only the combinations met before it, and the enumeration stays where
    // it stopped. The caller has to save and restore its index.
    if (Matches(combination, iOther, iMode)) return true;
    oKept.push_back(std::move(combination));
  }
  return false;
}

/// The new sections from iFirst to iLast inherit the specification matching of the section they join (1 matching, 0
/// not, -1 unknown); a section out stops the inheritance for those after it. False, with nothing changed, when one of
/// them is missing.
bool InheritSpecMatching(int iMatching, bool iNewer, ZIMTopRibMacroTool* iMacroTool, ZIMListPtrZIMTopRibNuplet& ioList,
                         int iFirst, int iLast) {
  // The range may run either way and includes both ends: from 3 to 1 the step is -1, the positions
  // are 3, 2 and 1, and the loop stops on reaching 0.
  const int step = iFirst <= iLast ? 1 : -1;
  // All positions are checked in a pass of their own before any section is changed; a missing one
  // found during the second pass would leave the list half updated.
  for (int position = iFirst; position != iLast + step; position += step)
    ZIM_RETURN_IF_NULL(position >= 1 && position <= ioList.Size() && ioList[position], false);
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(iMacroTool);
  const bool checked = iNewer && macroTool && macroTool->ActivatePropagSpecMatchingCheck();
  int matching = iMatching;
  for (int position = iFirst; position != iLast + step; position += step) {
    ZIMBlendNuplet* section = AsBlend(ioList[position]);
    // With the check active and matching 1, sections in, out, in give: the first is set, the
    // second is left alone and turns matching to -1, the third is left alone too. Any section
    // without the kSolIn bit has this effect, not only one marked out. Without the check, every
    // section of the range is set.
    const bool isIn = (section->GetSolType() & kSolIn) != 0;
    if (matching == 1 && (isIn || !checked)) {
      section->SetSpecMatching(0, 0);
    } else if (matching == 0) {
      // A value of 0 is passed on to sections in and out alike and is never stopped.
      section->UnsetSpecMatching();
    } else if (!isIn) {
      // A section out stops the inheritance for those after it.
      matching = -1;
    }
    if (GetTopRibDebug(kEdgeMatchingChannel))
      DebugStop(kEdgeMatchingChannel, section->IsSpecMatching() ? "SpecMatching" : "NotSpecMatching",
                section->GetTrack(1));
  }
  return true;
}

}  // namespace

// Rolling

bool ZIMBlendRib::IsNextRolling(int iDir, ZIMTopRibNuplet* iNuplet, int iSupport, ZIMSupContact* iContact,
                                ZIMCell* iCandidate, bool iSameDomain, int& ioOrientation) {
  ZIM_RETURN_IF_NULL(iContact, false);
  ZIMBlendMacroTool* macroTool = ToBlendMacroTool(_MacroTool);
  auto* edge = ZIMCast<ZIMEdge>(iCandidate);
  // The ribbon does not roll across a non-keep edge that it stands on.
  if (edge && !(macroTool && macroTool->HasKeepEdge(edge)) && iContact->GetLinkCell() == edge &&
      (!iNuplet || !iNuplet->IsTransition()))
    return false;
  // The general test comes before the blend's further conditions, which can only turn its
  // acceptance into a refusal.
  if (!ZIMTopRib::IsNextRolling(iDir, iNuplet, iSupport, iContact, iCandidate, iSameDomain, ioOrientation))
    return false;
  // A candidate of another domain needs nothing more. The tests below concern the same domain and
  // need a section, which may be null up to here.
  if (!iSameDomain) return true;

  auto* face = ZIMCast<ZIMFace>(iCandidate);
  if (ZIMEdgeRibbon* chain = macroTool ? macroTool->GetSA() : nullptr) {
    if (face && chain->GetStoppingFaces().Contains(face)) {
      ZIM_RETURN_IF_NULL(iNuplet, false);
      // The refusal is also recorded on the section, with its direction, so that a stop at a
      // stopping face can be told from an ordinary one.
      AsBlend(iNuplet)->SetStoppingFaceDirection(iDir);
      return false;
    }
  }

  ZIM_RETURN_IF_NULL(iNuplet, false);
  ZIMCell* base = iContact->GetBaseCell();
  ZIMCell* link = iContact->GetLinkCell();
  ZIMVertex* vertex = iContact->GetEndVertex();
  ZIM_RETURN_IF_NULL(link && base && iCandidate, false);

  // An edge met from a face is decided by its convexity alone, unless the section is a transition.
  // The minimal propagation test below is for faces only.
  if (edge && ZIMCast<ZIMFace>(base) && !iNuplet->IsTransition()) return CheckKeepEdgeConvexity(edge, iSupport, base);
  if (_PropagationType == ZIMBody::ZIMPropagationTypePr3::kMinimal && face) {
    // The contact must not have changed under the tests above.
    if (iContact->GetLinkCell() != link || iContact->GetBaseCell() != base || iContact->GetEndVertex() != vertex)
      ThrowRibbonInternalError();
    return CannotBeStopped(iNuplet->GetSupp(iSupport), *iContact, iSupport, face, ioOrientation);
  }
  return true;
}

// True means that the ribbon must roll on. Every missing or unusable piece of data answers true,
// so a stop needs a complete comparison of the curvatures of both faces across the link edge.
bool ZIMBlendRib::CannotBeStopped(ZIMTopRibSupport* iSupport, ZIMSupContact& iContact, int iSupportIndex,
                                  ZIMFace* iFace, int iSide) {
  if (!iFace) return true;
  auto* baseFace = ZIMCast<ZIMFace>(iContact.GetBaseCell());
  auto* linkEdge = ZIMCast<ZIMEdge>(iContact.GetLinkCell());
  ZIMVertex* vertex = iContact.GetEndVertex();
  if (!baseFace || !linkEdge || !vertex || !iSupport || !(iSupport->GetSupportType() & kSupportRolling)) return true;

  // Faces on one surface continue each other.
  ZIMSurface* baseSurface = baseFace->GetSurface();
  ZIMSurface* faceSurface = iFace->GetSurface();
  if (baseSurface && faceSurface && (baseSurface == faceSurface || baseSurface->HasSameGeometry(faceSurface)))
    return true;

  // Both curvatures are evaluated at the same point, the end vertex on the link edge; otherwise
  // they could not be compared.
  ZIMCrvParam param;
  if (!TopologicalBasic::GetGeometryOn(vertex, linkEdge, param)) return true;
  double baseCurvature = 0, faceCurvature = 0;
  if (!ZIMTopTools::EvalTransversalCurvature(linkEdge, param, baseFace, baseCurvature) ||
      !ZIMTopTools::EvalTransversalCurvature(linkEdge, param, iFace, faceCurvature))
    return true;

  ZIMDomain* shell = Required(GetMacroTool())->GetSupportDomain(iSupportIndex);
  if (!shell || !iSupport->HasSuppCell()) return true;
  short cellOrientation = 0, faceOrientation = 0;
  // An index of 0 means that the cell is not in the shell, and its orientation then has no use.
  if (shell->GetCellIndex(iSupport->GetSuppCell(), &cellOrientation) == 0 ||
      shell->GetCellIndex(baseFace, &faceOrientation) == 0)
    return true;
  // Brings both curvatures to the side of the support. With cell orientation 1, face orientation
  // -1 and support orientation 1, sign is -1; for side -1, sideSign is 1. Curvatures of 0.2 on the
  // candidate face and 0.5 on the base face are then compared as 0.2 and -0.5.
  const int sign = (cellOrientation == faceOrientation ? 1 : -1) * iSupport->GetOrientation();
  const int sideSign = sign * iSide;
  ZIMGeoFactory* factory = Required(iFace->GetContainer());
  // Negated, because a permitted relimitation is what allows the ribbon to stop here.
  return !CurvaturePermitsRelimitation(faceCurvature * sideSign, baseCurvature * sign, factory);
}

bool ZIMBlendRib::CurvaturePermitsRelimitation(double iFirst, double iSecond, ZIMGeoFactory* iFactory) {
  return ZIMTopCurvaturePermitsRelimitation(GetSoftwareConfiguration(), iFirst, iSecond, iFactory);
}

// Candidates

bool ZIMBlendRib::FindOtherCandidates(int iDir, ZIMTopRibPropagation iMode, int iIndex) {
  if (ZIMTopRib::FindOtherCandidates(iDir, iMode, iIndex)) return true;
  if (!HasIndex(iIndex)) return false;
  ZIMBlendNuplet* section = AsBlend(GetNuplet(iIndex));
  // A support stopped by a bumper is offered again.
  const int support = section->WasStoppedByABumper(iDir);
  // The value is a support number; one outside the section's dimension means that there is no
  // support to offer again.
  if (support < 1 || support > section->GetDimension()) return false;
  ZIMTopRibSupCand* candidates = section->GetSupCand(iDir, support);
  ZIM_RETURN_IF_NULL(candidates, false);
  return candidates->AddIfNew(*section->GetSupp(support), 0);
}

int ZIMBlendRib::AddSolIfFound(int iDir, int& ioIndex, ZIMTopRibNuplet* iReference, ZIMTopRibPropagation iMode) {
  // Any answer other than 0 from the general search is final. It takes ioIndex by reference, so
  // the neighbour below is computed only after it.
  const int found = ZIMTopRib::AddSolIfFound(iDir, ioIndex, iReference, iMode);
  if (found != 0) return found;
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  if (!macroTool->ShouldBeLongPropagated() || !NeedLongPropagation(iDir)) return 0;
  const int next = ioIndex + iDir;
  if (!HasIndex(next)) return 0;
  ZIM_RETURN_IF_NULL(iReference, 0);
  ZIMBlendNuplet* section = AsBlend(GetNuplet(next));
  const bool noneIn = !HasNupletIn();
  bool useCandidates = false;
  if (!section->IsSolOkWithLongPropag(*iReference, iDir, true, noneIn, noneIn, useCandidates)) return 0;
  // The neighbour already belongs to the ribbon, so accepting it only moves the end: from index 5
  // in direction -1 the end becomes 4. ioIndex is left alone and the new end is the returned
  // value.
  SetEndOfRib(next, iDir);
  if (useCandidates) SetLongPropagation(iDir, false);
  section->UpdateLocation();
  return next;
}

// Insertion

int ZIMBlendRib::InsertAt(int& ioIndex, int iDir, ZIMJointRecord iRecord, ZIMListPtrZIMTopRibNuplet& ioList,
                          int& ioFirst, int& ioLast, bool iFlag, ZIMJointRecord iRecordAfter) {
  // An insertion inside the ribbon, or one with no section at the index, has no single section to
  // inherit from.
  if (iDir != kInsideRibbon && HasIndex(ioIndex)) {
    const bool newer = HasLevel(ZIMQRXVersionLevel_Ribbon_BlendPropagationSpecMatching, GetSoftwareConfiguration(),
                                "ZIMBlendRib::InsertAt");
    ZIMBlendNuplet* joined = AsBlend(GetNuplet(ioIndex));
    const int solType = joined->GetSolType();
    const int matching = joined->IsSpecMatchingKnown() ? (joined->IsSpecMatching() ? 1 : 0) : -1;
    // The two rules differ for a section marked neither in nor out: the newer one lets it pass its
    // matching on, the older one does not.
    const bool inherits = newer ? !(solType & kSolOut) : (solType & kSolIn) != 0;
    // Done before the general insertion, while the new sections still stand in ioList at the given
    // positions. A failure returns 0 with the ribbon untouched.
    if (inherits && !InheritSpecMatching(matching, newer, _MacroTool, ioList, ioFirst, ioLast)) return 0;
  }
  return ZIMTopRib::InsertAt(ioIndex, iDir, std::move(iRecord), ioList, ioFirst, ioLast, iFlag,
                             std::move(iRecordAfter));
}

void ZIMBlendRib::CheckNupletForInsertion(ZIMTopRibPropagation iMode, ZIMTopRibNuplet& iReference,
                                          ZIMListPtrZIMTopRibNuplet& iList, int iEndIndex, int iDir, int& oInsertIndex,
                                          int& oSectionIndex, ZIMJointRecord& ioRecord) {
  ZIMTopRib::CheckNupletForInsertion(iMode, iReference, iList, iEndIndex, iDir, oInsertIndex, oSectionIndex, ioRecord);
  if (iList.IsEmpty()) return;
  ZIMTopRibMacroTool* macroTool = Required(GetMacroTool());
  // Only a search on the faces of the support surface, or a normal step that the long propagation asks for, looks
  // further; the second is asked only where the first is not made.
  const bool looksOnFaces = macroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr);
  // The general result stands as it is when neither reason to look further applies.
  if (!looksOnFaces &&
      (iMode == ZIMTopRibPropagation::kCoarse || !macroTool->ShouldBeLongPropagated() || !NeedLongPropagation(iDir)))
    return;

  if (oInsertIndex == 0) {
    oSectionIndex = 0;
    for (int position = 1; position <= iList.Size(); ++position) {
      ZIMTopRibNuplet* section = iList[position];
      ZIM_RETURN_IF_NULL(section);
      bool useCandidates = false;
      int result = 0;
      // A fresh record for each section, so that one which is refused leaves nothing in ioRecord.
      ZIMJointRecord record;
      if (AsBlend(section)->IsSolOkWithLongPropag(iReference, iDir, true, !HasNupletIn(), true, useCandidates)) {
        result = AdvCheckContinuity(iEndIndex, iDir, kJoinAnywhere, section, record, nullptr, iMode, false);
        // A section confused with the ribbon keeps its place but with a negative sign: 4 becomes
        // -4. This is still not 0, so the search ends here and the caller receives -4.
        if (result != 0 && CheckIfNupletConfusedWithRibbon(iMode, iList, position, result, iDir)) result = -result;
      }
      if (result == 0) {
        DebugStop(kInsertionChannel, "KONupletInsert", section->GetTrack(1));
        continue;
      }
      DebugStop(kInsertionChannel, "OKNupletInsert", section->GetTrack(1));
      // The first section accepted in list order wins, and only its acceptance may switch off the
      // long propagation.
      oInsertIndex = result;
      oSectionIndex = position;
      if (useCandidates) SetLongPropagation(iDir, false);
      ioRecord = std::move(record);
      return;
    }
    return;
  }
  if (oSectionIndex < 1 || oSectionIndex > iList.Size()) {
    ZIMQRXnull();
    return;
  }
  // The ribbon has reached itself.
  if (JunctionReached(iList[oSectionIndex], _StartOfRib, _EndOfRib)) oInsertIndex = 0;
}

bool ZIMBlendRib::CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation iMode, ZIMListPtrZIMTopRibNuplet& iList,
                                                  int iPosition, int iInsertIndex, int iDir) {
  // Below this level no confusion is reported, so the insertion index keeps its sign.
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_CorrectionsForClosedRibbon, GetSoftwareConfiguration(),
                "ZIMBlendRib::CheckIfNupletConfusedWithRibbon"))
    return false;
  return ZIMTopRib::CheckIfNupletConfusedWithRibbon(iMode, iList, iPosition, iInsertIndex, iDir);
}

// Joints

bool ZIMBlendRib::CheckIfNupletsNeedPropagationForConnection(ZIMTopRibNuplet* iFirst, int iFirstSide,
                                                             ZIMTopRibNuplet* iSecond, int iSecondSide,
                                                             ZIMTopRibPropagation iMode) {
  ZIM_RETURN_IF_NULL(iFirst && iSecond, false);
  if (!IsADirection(iFirstSide) || !IsADirection(iSecondSide) || iFirst->GetDimension() != iSecond->GetDimension())
    ThrowInternalError(kCodeBadArgument);
  // A section whose supports meet at one vertex on its side is not propagated for the joint.
  if (HasSharedLinkVertex(*iFirst, iFirstSide, iMode) || HasSharedLinkVertex(*iSecond, iSecondSide, iMode))
    return false;

  ZIMTopRibNupletCand* firstCandidates = GetSupportCandidates(iFirstSide, iMode, iFirst, false);
  ZIMTopRibNupletCand* secondCandidates = GetSupportCandidates(iSecondSide, iMode, iSecond, false);
  if (!firstCandidates || !secondCandidates) return false;
  // Both indices are saved before the enumerations below move them, and restored before any result
  // is returned, so that a later step finds its candidates where it left them.
  firstCandidates->SaveIndex();
  secondCandidates->SaveIndex();

  // Whether either section sees the other directly, and what else each one sees.
  std::vector<Combination> firstKept, secondKept;
  // If the first section sees the second, the second enumeration is not run at all. Both lists are
  // complete only when direct is false, which is the only case that reads them.
  const bool direct = CollectCandidates(*firstCandidates, ReadSupports(*iSecond), iMode, firstKept) ||
                      CollectCandidates(*secondCandidates, ReadSupports(*iFirst), iMode, secondKept);
  firstCandidates->ResetToPrevCandidate();
  secondCandidates->ResetToPrevCandidate();
  if (direct) return false;
  // A combination seen from both sides is a section that could stand between them: if the first
  // keeps A and B and the second B and C, B makes the answer true.
  for (const Combination& first : firstKept)
    for (const Combination& second : secondKept)
      if (Matches(first, second, iMode)) return true;
  return false;
}

bool ZIMBlendRib::JunctionReached(ZIMTopRibNuplet* iNew, int iStart, int iEnd) {
  ZIM_RETURN_IF_NULL(iNew, false);
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  if (!macroTool || !macroTool->ShouldBeLongPropagated()) return false;
  ZIMBlendNuplet* section = AsBlend(iNew);
  if (section->TestedForJunction()) return false;
  // The mark is set before the search and whatever its result, so a section is searched for once
  // and later calls answer false. Without long propagation the mark is not set.
  section->SetTestedForJunction();
  return Contains(iNew, nullptr, kIgnoreConfusion, iStart, iEnd, nullptr, true);
}
