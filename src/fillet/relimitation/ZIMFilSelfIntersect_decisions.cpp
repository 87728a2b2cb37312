// The decision of each local selection of a skin-skin fillet by a small planar test ribbon shot from a selected
// relimitation ribbon: in an outside contact the pair that it crosses joins the skins, in an inside contact it goes.

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMFilSelfIntersect.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathVector.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/intersection/self_intersection_utilities.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

using Self = ZIMFilSelfIntersect;

namespace {

/// The colour in which a test ribbon is shown.
constexpr int kTestRibColour = kColourTeal;

/// The skin face of the ribbon's last section at its start; null, reported, without section.
ZIMCell* SkinFaceAtStart(ZIMRlmRib* iRibbon) {
  // A section whose skin support has no cell also gives null, so a caller cannot tell the two
  // cases apart from the result.
  ZIM_RETURN_IF_NULL(iRibbon, nullptr);
  const ZIMTopRibNuplet* section = iRibbon->GetLastNupletInList(kAtStart);
  ZIM_RETURN_IF_NULL(section, nullptr);
  ZIMRlmMacroTool* macroTool = Required(iRibbon->GetRlmMacroTool());
  ZIMTopRibSupport* skin = section->GetSupp(macroTool->GetSkinToRlm());
  return skin->HasSuppCell() ? skin->GetSuppCell() : nullptr;
}

/// Whether the two opposite solution types agree on the bit.
bool AreBothOppositeTypes(const ZIMLocalSelection& iSelection, int iBit) {
  // The types must be equal as well as carry the bit: two different types that both contain iBit
  // give false.
  const int first = iSelection.GetFirstOppositeSolType();
  return first == iSelection.GetSecondOppositeSolType() && (first & iBit) != 0;
}

}  // namespace

// Matches each local selection to its ribbon in _SelfRelimRibs, lets the test ribbon methods sort
// the candidates into ioRemove and ioKeep and choose a cell, and finally removes the ribbons whose
// selection is invalid or absent. ioUncertain is left untouched.
void Self::NewSelectionOfRibs(ZIMListPtrZIMRlmRib& iCandidates, ZIMListPtrZIMRlmRib& ioRemove,
                              ZIMListPtrZIMRlmRib& ioKeep, ZIMListPtrZIMRlmRib& /*ioUncertain*/) {
  const int nbSelf = static_cast<int>(_SelfRelimRibs.size());
  ZIMListPtrZIMVertex starts;
  // Gathered while all the ribbons still exist, since RemoveRibsAndKeepVertices needs these
  // vertices at the end.
  GetStartVerticesOfRibs(starts);
  // The cells of this call follow those already listed, one for each ribbon and null until a
  // selection decides. With 3 cells present, the ribbon at position 2 owns entry 5.
  const int firstCell = _SelfRelimCells.Size();
  for (int index = 1; index <= nbSelf; ++index) _SelfRelimCells.Append(nullptr);

  ZIMRawCollint deletion, handled;
  for (const std::unique_ptr<ZIMLocalSelection>& selection : _LocalSelections) {
    ZIM_RETURN_IF_NULL(selection);
    int contactSide = 0;
    ZIMRlmRib* contactRib = selection->GetContactRib(contactSide);
    int position = 0;
    // rank counts from 0 as the vector does and position from 1 as the lists do, which leaves
    // position 0 free to mean that the contact ribbon was not found.
    for (int rank = 0; rank < nbSelf && position == 0; ++rank)
      if (contactRib && _SelfRelimRibs[static_cast<std::size_t>(rank)].get() == contactRib) position = rank + 1;
    ZIM_RETURN_IF_NULL(position != 0);
    if (!selection->IsValid()) {
      // An entry in deletion is final: another, valid selection of the same ribbon does not take
      // it out again.
      deletion.AppendIfAbsent(position);
      continue;
    }
    handled.AppendIfAbsent(position);
    if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel)) {
      selection->Show();
      debug->CheckPoint("Contact Between Ribs");
      selection->CleanDebug();
    }
    // A reference into the list, so that the face chosen by either method below lands directly in
    // the ribbon's own entry.
    ZIMCell*& cell = _SelfRelimCells[firstCell + position];
    // The two methods ask for different first contact data, convex here and concave in the second,
    // so at most one of them decides. When neither does, the ribbon still counts as handled and
    // stays, with a null cell.
    if (!SelectByTestRibForOutContact(selection.get(), ioRemove, ioKeep, cell))
      SelectByTestRibForInContact(selection.get(), ioRemove, ioKeep, cell);
  }
  for (int index = 1; index <= nbSelf; ++index)
    if (!handled.Contains(index)) deletion.AppendIfAbsent(index);

  // This also holds when there are no ribbons at all, 0 being equal to 0, and the candidates are
  // then treated in the same way.
  if (deletion.Size() == nbSelf) {
    // No contact decides: every ribbon is deactivated, or, before the level, all are kept.
    for (ZIMRlmRib* candidate : iCandidates) {
      if (!candidate) continue;
      ZIMRlmMacroTool* macroTool = candidate->GetRlmMacroTool();
      ZIM_RETURN_IF_NULL(macroTool);
      if (HasLevel(ZIMQRXVersionLevel_Fillet_CorrectActivationOfRlmRibs, macroTool->GetSoftwareConfiguration(),
                   "ZIMFilSelfIntersect::NewSelectionOfRibs ")) {
        ioRemove.Append(candidate);
      } else {
        ioKeep.Append(candidate);
      }
    }
  }
  // Removal comes last because the positions in deletion refer to _SelfRelimRibs as it stood while
  // the selections were being matched.
  RemoveRibsAndKeepVertices(deletion, starts);
}

// Works on the pairs 1-4 and 2-3 of the four candidates. If the test ribbon crosses candidate 1,
// then 1 and 4 are kept and 2 and 3 removed; if it crosses candidate 2, the roles are exchanged.
// False means that the contact is of another kind or that something needed was null.
bool Self::SelectByTestRibForOutContact(ZIMLocalSelection* iSelection, ZIMListPtrZIMRlmRib& ioRemove,
                                        ZIMListPtrZIMRlmRib& ioKeep, ZIMCell*& oCell) {
  ZIM_RETURN_IF_NULL(iSelection, false);
  oCell = nullptr;
  if (iSelection->GetFirstContactData() != kConvexEdge) return false;
  if (!AreBothOppositeTypes(*iSelection, kSolOut) && !iSelection->IsLocalIntersectionCreated()) return false;

  int index = 0, end = 0;
  ZIMRlmRib* selected = iSelection->GetFirstSelected(index, end);
  ZIM_RETURN_IF_NULL(selected, false);
  // Declared before the test ribbon so that an early return destroys the ribbon first and its
  // maker second.
  std::unique_ptr<ZIMPlanarRibMaker> maker;
  std::unique_ptr<ZIMRlmRib> test = CreateTestRib(selected, index, end, maker);

  ZIMRlmRib* candidate1 = iSelection->GetFirstRlmRibCandidate();
  ZIMRlmRib* candidate2 = iSelection->GetSecondRlmRibCandidate();
  ZIMRlmRib* candidate3 = iSelection->GetThirdRlmRibCandidate();
  ZIMRlmRib* candidate4 = iSelection->GetFourthRlmRibCandidate();
  // Keeps the first pair, takes the face at the start of the kept face ribbon, and removes the second pair.
  const auto decide = [&](ZIMRlmRib* iKept1, ZIMRlmRib* iKept2, ZIMRlmRib* iFaceRibbon, ZIMRlmRib* iRemoved1,
                          ZIMRlmRib* iRemoved2) {
    ioKeep.Append(iKept1);
    ioKeep.Append(iKept2);
    ZIM_RETURN_IF_NULL(iFaceRibbon && iFaceRibbon->GetLastNupletInList(kAtStart), false);
    oCell = SkinFaceAtStart(iFaceRibbon);
    ioRemove.Append(iRemoved1);
    ioRemove.Append(iRemoved2);
    return true;
  };

  // Candidate 1 takes precedence when both are crossed. DoRibsIntersect is false for a null
  // candidate, so the one that it accepts can be dereferenced.
  if (DoRibsIntersect(test.get(), candidate1)) {
    ZIMRlmRib* faceRibbon = candidate1->GetRelativeOrientation() == -1 ? candidate1 : candidate4;
    if (!decide(candidate1, candidate4, faceRibbon, candidate2, candidate3)) return false;
  } else if (DoRibsIntersect(test.get(), candidate2)) {
    // The choice is mirrored with respect to the other pair: an orientation of -1 selects the
    // partner, candidate 3, and not the crossed ribbon itself.
    ZIMRlmRib* faceRibbon = candidate2->GetRelativeOrientation() == -1 ? candidate3 : candidate2;
    if (!decide(candidate2, candidate3, faceRibbon, candidate1, candidate4)) return false;
  } else {
    test.reset();
    maker.reset();
    // In an outside contact the test ribbon must cross candidate 1 or 2. The inside contact is
    // more lenient and answers false when nothing is crossed.
    ThrowInternalError(kCodeImpossibleState);
  }
  // The ribbon goes before the maker that holds its macro tool.
  test.reset();
  maker.reset();
  return true;
}

// Here the crossed pair is the one removed. The first selected ribbon is tested against candidates
// 1 and 2, and only if it crosses neither is the second tested against 3 and 4. Crossing 1 or 4
// removes 1 and 4; crossing 2 or 3 removes 2 and 3.
bool Self::SelectByTestRibForInContact(ZIMLocalSelection* iSelection, ZIMListPtrZIMRlmRib& ioRemove,
                                       ZIMListPtrZIMRlmRib& ioKeep, ZIMCell*& oCell) {
  ZIM_RETURN_IF_NULL(iSelection, false);
  oCell = nullptr;
  if (iSelection->GetFirstContactData() != kConcaveEdge) return false;
  if (!AreBothOppositeTypes(*iSelection, kSolIn) && !iSelection->IsLocalIntersectionCreated()) return false;

  ZIMRlmRib* candidate1 = iSelection->GetFirstRlmRibCandidate();
  ZIMRlmRib* candidate2 = iSelection->GetSecondRlmRibCandidate();
  ZIMRlmRib* candidate3 = iSelection->GetThirdRlmRibCandidate();
  ZIMRlmRib* candidate4 = iSelection->GetFourthRlmRibCandidate();
  // Removes the first pair, keeps the second, and takes the kept pair's face at the free end.
  const auto decide = [&](ZIMRlmRib* iRemoved1, ZIMRlmRib* iRemoved2, ZIMRlmRib* iKept1, ZIMRlmRib* iKept2) {
    ioRemove.Append(iRemoved1);
    ioRemove.Append(iRemoved2);
    ioKeep.Append(iKept1);
    ioKeep.Append(iKept2);
    oCell = iSelection->GetSkinFaceAtFreeEnd(iKept1, iKept2);
  };

  for (const bool isFirstPass : {true, false}) {
    int index = 0, end = 0;
    ZIMRlmRib* selected =
        isFirstPass ? iSelection->GetFirstSelected(index, end) : iSelection->GetSecondSelected(index, end);
    // Without a first selected ribbon the search ends at once, and the second pass is not tried.
    if (!selected) return false;
    std::unique_ptr<ZIMPlanarRibMaker> maker;
    std::unique_ptr<ZIMRlmRib> test = CreateTestRib(selected, index, end, maker);
    bool isDecided = true;
    if (isFirstPass && DoRibsIntersect(test.get(), candidate1)) {
      decide(candidate1, candidate4, candidate2, candidate3);
    } else if (isFirstPass && DoRibsIntersect(test.get(), candidate2)) {
      decide(candidate2, candidate3, candidate1, candidate4);
    } else if (!isFirstPass && DoRibsIntersect(test.get(), candidate3)) {
      decide(candidate3, candidate2, candidate1, candidate4);
    } else if (!isFirstPass && DoRibsIntersect(test.get(), candidate4)) {
      // The same pairs as for candidate 1 in the first pass, but with the kept ribbons handed to
      // GetSkinFaceAtFreeEnd as 3, 2 instead of 2, 3.
      decide(candidate4, candidate1, candidate3, candidate2);
    } else {
      isDecided = false;
    }
    test.reset();
    maker.reset();
    if (isDecided) return true;
  }
  return false;
}

// Shoots a planar ribbon from one end of the given section, on the skin to relimit, into the
// fillet. The caller owns both results and must keep oMaker alive as long as it uses the ribbon,
// whose macro tool DoRibsIntersect reads. A null ribbon makes DoRibsIntersect answer false.
std::unique_ptr<ZIMRlmRib> Self::CreateTestRib(ZIMRlmRib* iRibbon, int iNupletIndex, int iEnd,
                                               std::unique_ptr<ZIMPlanarRibMaker>& oMaker) {
  // Cleared first, so that an early return does not leave the caller with the maker of a previous
  // shot.
  oMaker.reset();
  ZIM_RETURN_IF_NULL(iRibbon, nullptr);
  ZIMRlmMacroTool* macroTool = iRibbon->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  const int skin = macroTool->GetSkinToRlm();
  ZIMDomain* domain = macroTool->GetSupportDomain(skin, nullptr, 0);
  ZIM_RETURN_IF_NULL(domain, nullptr);
  ZIMBody* body = macroTool->GetCreationBody();
  ZIM_RETURN_IF_NULL(body, nullptr);
  ZIMTopRibNuplet* section = iRibbon->HasIndex(iNupletIndex) ? iRibbon->GetNuplet(iNupletIndex) : nullptr;
  ZIM_RETURN_IF_NULL(section, nullptr);

  const ZIMSupContact contact = section->GetSupContact(iEnd, skin);
  ZIMMathVector first, second;
  // Gives both directions of the shot at the contact's end vertex: the first goes to the maker's
  // constructor, the second to SetSecondDirection.
  ZIMPlanarRibMaker::GetFilletInsideDirection(ToBlendRib(iRibbon->GetRibToRelimit()), iRibbon, iNupletIndex,
                                              contact.GetEndVertex(), skin, first, second);

  oMaker = std::make_unique<ZIMPlanarRibMaker>(macroTool->GetSoftwareConfiguration(), _BlendTopOp, body, domain, 1,
                                               body, first, 1, false);
  // The master operator, the second direction and the starting contact must all be set before Run,
  // and the ribbon can be fetched only after it.
  oMaker->SetMasterOperator(this);
  oMaker->SetSecondDirection(second);
  oMaker->SetInit(contact, true);
  oMaker->Run(true);
  std::unique_ptr<ZIMRlmRib> test = oMaker->GetRib();

  if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kSelfIntersectionChannel); debug && test) {
    ZIMListPtrZIMGeometry shown;
    ShowRibbon(test->GetFactory(), test.get(), 0, kNoBreak, kKeepShown, kTestRibColour, &shown);
    debug->CheckPoint("Test Rib");
    ClearDebugGeometry(shown);
  }
  return test;
}

// Answers by really intersecting the two ribbons over their whole length and then undoing what the
// intersection created. A null ribbon counts as no crossing.
bool Self::DoRibsIntersect(ZIMRlmRib* iTestRib, ZIMRlmRib* iRibbon) {
  ZIM_RETURN_IF_NULL(iTestRib && iRibbon, false);
  ZIMRlmMacroTool* macroTool = iTestRib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMBody* body = macroTool->GetCreationBody();
  ZIM_RETURN_IF_NULL(body, false);
  ZIMGeoFactory* factory = body->GetFactory();
  ZIM_RETURN_IF_NULL(factory, false);
  ZIMTopologicalOperator topOperator(factory, ZIMTopData(macroTool->GetSoftwareConfiguration()), body);

  bool isFound = false;
  // The support is that of iRibbon; the test ribbon is taken on 1 both times. Support 2 is
  // searched only when support 1 gave no crossing.
  for (int support = 1; support <= 2 && !isFound; ++support) {
    ZIMIntersectRib intersector(iTestRib, kForward, iTestRib->GetStartOfRib(), iTestRib->GetEndOfRib(), 1,
                                ZIMIntersectRib::kNoSelection);
    intersector.SetVsRib(iRibbon, ZIMIntersectRib::kAllCrossings, iRibbon->GetStartOfRib(), iRibbon->GetEndOfRib(),
                         support, ZIMIntersectRib::kNoSelection);
    intersector.SearchForOutIntersections();
    ZIMContactPairs pairs;
    ZIMRawCollint indices0, indices1;
    intersector.Run(pairs, indices0, indices1);
    // Only the answer is wanted: the crossings leave nothing in the body.
    for (ZIMContactPair* pair : pairs) {
      if (!pair) continue;
      // No break here: the remaining pairs still have to be cleaned up and deleted, although the
      // answer is already known.
      isFound = true;
      ZIMVertex* first = pair->size() > 0 ? (*pair)[0].GetEndVertex() : nullptr;
      ZIMVertex* second = pair->size() > 1 ? (*pair)[1].GetEndVertex() : nullptr;
      if (first) topOperator.DestroyVertex(first);
      // Both contacts of a pair can end at the same vertex, which must be destroyed only once.
      if (second && second != first) topOperator.DestroyVertex(second);
      // The list holds plain pointers, so each pair is freed here, after its vertices have been
      // read.
      delete pair;
    }
  }
  return isFound;
}
