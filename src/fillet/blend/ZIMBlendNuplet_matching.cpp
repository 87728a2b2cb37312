/*
 * Decides whether a blend section agrees with the specifications of its fillet, and keeps the
 * answers in a cached answer from the initialisation, a mark for the section and a mark on each
 * support. Edge matching goes over the rolling supports and, from a version level on, writes its
 * answer on them; the mark readers then combine what was written. Two callers feed it lists of
 * edges under a BorderRunSharing scope. Face matching looks for the rolling supports' faces in two
 * lists and can write the same support marks.
 */
#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "frame/ZIMRibInit.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMFace.h"

namespace {

// Null stands both for a section without a macro tool and for a macro tool without an
// initialisation.
ZIMRibInit* InitOf(const ZIMBlendNuplet& iSection) {
  const ZIMBlendMacroTool* macroTool = iSection.GetBlendMacroTool();
  return macroTool ? macroTool->GetBlendInit() : nullptr;
}

}  // namespace

// ---- Specification matching with the initialisation

bool ZIMBlendNuplet::IsSpecMatching(bool iRecompute) {
  // This tests whether an answer is stored, not what it is: a stored false is returned at once
  // too.
  if (_SpecMatching && !iRecompute) return *_SpecMatching;
  ZIMRibInit* init = InitOf(*this);
  // Without an initialisation the section counts as matching, and that answer is stored as well,
  // so one that appears later is only asked when iRecompute is true.
  _SpecMatching = init ? init->IsMatching(this, nullptr, nullptr) : true;
  return *_SpecMatching;
}

// Nothing is cached here, and a section without an initialisation does not match, the reverse of
// the other overload.
bool ZIMBlendNuplet::IsSpecMatching(int iIndex) {
  ZIMRibInit* init = InitOf(*this);
  return init && init->IsMatching(this, iIndex);
}

// ---- Iso-topological marks

void ZIMBlendNuplet::SetIsoTopoSpecMatching(int iSupport, int iValue) {
  GetSupp(iSupport)->SetIsoTopoSpecMatching(iValue);
}

bool ZIMBlendNuplet::IsIsoTopoSpecMatching(int iSupport) const { return GetSupp(iSupport)->IsIsoTopoSpecMatching(); }

bool ZIMBlendNuplet::IsIsoTopoSpecMatchingSet(int iSupport) { return GetSupp(iSupport)->IsIsoTopoSpecMatchingSet(); }

// Writes the section's mark and the marks of its supports together, so that readers of either kind
// see a match.
void ZIMBlendNuplet::SetIsoTopoSpecMatching() {
  _IsIsoTopoSpecMatching = true;
  for (int support = 1; support <= GetDimension(); ++support) SetIsoTopoSpecMatching(support, kIsoTopoMatching);
}

bool ZIMBlendNuplet::IsIsoTopoSpecMatching() const {
  // From that level on each support has its own mark, and the section's mark is stale.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, GetSoftwareConfiguration(),
               "ZIMBlendNuplet::IsIsoTopoSpecMatching"))
    ThrowInternalError(kCodeBadArgument);
  return _IsIsoTopoSpecMatching;
}

// Only matches are taken over: with iOther marked matching, not matching and unset, support 1
// alone changes here. The loop runs to this section's dimension, so iOther needs at least as many
// supports.
void ZIMBlendNuplet::SetIsoTopoSpecMatching(ZIMBlendNuplet* iOther) {
  ZIM_RETURN_IF_NULL(iOther);
  for (int support = 1; support <= GetDimension(); ++support)
    if (iOther->IsIsoTopoSpecMatchingSet(support) && iOther->IsIsoTopoSpecMatching(support))
      SetIsoTopoSpecMatching(support, kIsoTopoMatching);
}

// Unset marks have no say. For matching, unset, not matching, the answer is kIsoTopoMatching when
// iAll is false, found at support 1, and kIsoTopoNotMatching when it is true, found at support 3.
int ZIMBlendNuplet::IsNewIsoTopoSpecMatching(bool iAll) {
  bool isAnySet = false;
  bool isAnyMatching = false;
  bool isAnyNotMatching = false;
  for (int support = 1; support <= GetDimension(); ++support) {
    if (!IsIsoTopoSpecMatchingSet(support)) continue;
    isAnySet = true;
    if (IsIsoTopoSpecMatching(support)) {
      isAnyMatching = true;
      if (!iAll) return kIsoTopoMatching;
    } else {
      isAnyNotMatching = true;
      if (iAll) return kIsoTopoNotMatching;
    }
  }
  // A section without marks is told apart from one that was tested and failed.
  if (!isAnySet) return kIsoTopoUnset;
  const bool matches = iAll ? !isAnyNotMatching : isAnyMatching;
  return matches ? kIsoTopoMatching : kIsoTopoNotMatching;
}

// True when at least one rolling support matches. The loop does not stop at the first match,
// because the supports after it may still need their marks.
bool ZIMBlendNuplet::EdgeMatchingTopo(ZIMEdge* iEdge, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd, bool* ioCyclic,
                                      bool iSetMarks, bool iPassed, bool iSkipMatched) {
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  constexpr const char* kLabel = "ZIMBlendNuplet::EdgeMatchingTopo";
  const bool marksSupports = HasLevel(ZIMQRXVersionLevel_Fillet_IsotopoSpecsOnSupports, config, kLabel);
  const bool skipsMatched = HasLevel(ZIMQRXVersionLevel_Fillet_NewNotches_Three, config, kLabel) && iSkipMatched;

  bool isMatching = false;
  const int nbRolling = GetTool()->GetNbRollingSupp();
  for (int rank = 1; rank <= nbRolling; ++rank) {
    const int support = GetTool()->GetPosRolling(rank);
    ZIMTopRibSupport* supp = GetSupp(support);
    // A support that already matches keeps its mark and counts as a match without a new test.
    if (skipsMatched && supp->IsIsoTopoSpecMatching()) {
      isMatching = true;
      continue;
    }
    // Only a track inside the support, and not along its border, tells anything.
    const int solType = supp->GetSolType();
    // The type is a set of bits: kSolIn together with kSolConfused is skipped as well. A skipped
    // support keeps the mark it had.
    if (marksSupports && ((solType & kSolIn) == 0 || (solType & kSolConfused) != 0)) continue;
    const int answer = EdgeMatchingTopo(iEdge, support, iNuplets, iStart, iEnd, ioCyclic, iPassed);
    // With marks on the supports only a definite match counts; below that level any answer but
    // kIsoTopoNotMatching does.
    if (marksSupports ? answer == kIsoTopoMatching : answer != kIsoTopoNotMatching) isMatching = true;
    // A failed answer is written too, so without the skip above a later edge could replace a match
    // found by an earlier one.
    if (iSetMarks && marksSupports) supp->SetIsoTopoSpecMatching(answer);
  }
  return isMatching;
}

void ZIMBlendNuplet::TestIsoTopoSpecMatchingWithSA(ZIMEdgeRibbon* iSA) {
  ZIM_RETURN_IF_NULL(iSA);
  const ZIMListPtrZIMEdge* edges = iSA->GetMacroEdge(false);
  if (!edges) return;
  const BorderRunSharing sharing(*this);
  for (ZIMEdge* edge : *edges) {
    ZIM_RETURN_IF_NULL(edge);
    // One matching edge settles the question, so the remaining edges are not tried.
    if (EdgeMatchingTopo(edge, nullptr, nullptr, nullptr, nullptr, true, true, true)) return;
  }
}

// The start, end and cyclic flag are copies whose addresses go to each test: a change made for one
// edge reaches the next edge but not the caller. No match ends the loop early.
void ZIMBlendNuplet::UpdateIsoTopoSpecmatchings(ZIMListPtrZIMEdge* iEdges, ZIMRawCollPV* iNuplets, int iStart, int iEnd,
                                                bool iCyclic, bool iPassed) {
  ZIM_RETURN_IF_NULL(iEdges && iNuplets && iStart != 0 && iEnd != 0);
  const BorderRunSharing sharing(*this);
  for (ZIMEdge* edge : *iEdges) {
    ZIM_RETURN_IF_NULL(edge);
    EdgeMatchingTopo(edge, iNuplets, &iStart, &iEnd, &iCyclic, true, iPassed, true);
  }
}

// ---- Face matching, for face-face fillets

namespace {

/// The faces that stand for a support: its face, or the faces that an edge support bumps into.
ZIMListPtrZIMFace CandidateFaces(const ZIMTopRibSupport& iSupport) {
  ZIMListPtrZIMFace faces;
  ZIMCell* cell = iSupport.GetSuppCell();
  if (!cell) return faces;
  // A support that is neither a face nor an edge gives an empty list, and so can fill no position
  // in FaceMatching.
  if (ZIMFace* face = ZIMCast<ZIMFace>(cell)) {
    faces.Append(face);
  } else if (cell->GetDimension() == kEdgeDimension) {
    for (int bumper = 1; bumper <= iSupport.GetNumberOfBumpers(); ++bumper)
      if (ZIMFace* face = ZIMCast<ZIMFace>(iSupport.GetBumper(bumper))) faces.Append(face);
  }
  return faces;
}

}  // namespace

// The order of the supports does not matter: if the first one's face is in iFaces2 and the second
// one's in iFaces1, both positions are filled.
bool ZIMBlendNuplet::FaceMatching(const ZIMListPtrZIMFace& iFaces1, const ZIMListPtrZIMFace& iFaces2,
                                  const ZIMListPtrZIMFace& iAccepted, bool iSetMarks) {
  const int nbRolling = GetTool()->GetNbRollingSupp();
  if (nbRolling > 2) ThrowInternalError(kCodeBadSupportIndex);
  int position1 = 0;
  int position2 = 0;
  for (int rank = 1; rank <= nbRolling; ++rank) {
    for (ZIMFace* face : CandidateFaces(*GetSupp(GetPosRolling(rank)))) {
      // The first list is looked in until a face of it is found.
      if (const int found = position1 == 0 ? iFaces1.Locate(face) : 0) {
        position1 = found;
        break;
      }
      if (const int found = iFaces2.Locate(face)) {
        position2 = found;
        break;
      }
      // An accepted face ends the search for this support without filling a position, so its
      // further bumpers are not looked at.
      if (iAccepted.Contains(face)) break;
    }
  }

  ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  if (iSetMarks && macroTool && macroTool->GetLookForEdgesOnFacesOnSupportSurfaceActivated(nullptr)) {
    for (int rank = 1; rank <= nbRolling; ++rank) {
      ZIMTopRibSupport* support = GetSupp(GetPosRolling(rank));
      ZIMFace* face = ZIMCast<ZIMFace>(support->GetSuppCell());
      // Only supports that are faces are marked here, not edges through their bumpers. An accepted
      // face that is in neither list keeps its mark.
      if (!face) continue;
      if (iFaces1.Contains(face) || iFaces2.Contains(face))
        support->SetIsoTopoSpecMatching(kIsoTopoMatching);
      else if (!iAccepted.Contains(face))
        support->SetIsoTopoSpecMatching(kIsoTopoNotMatching);
    }
  }
  // A support fills one position at most, so two rolling supports are needed for a match.
  return position1 != 0 && position2 != 0;
}

bool ZIMBlendNuplet::FaceMatching(const ZIMListPtrZIMFace& iFaces1, const ZIMListPtrZIMFace& iFaces2, bool iSetMarks) {
  return FaceMatching(iFaces1, iFaces2, ZIMListPtrZIMFace(), iSetMarks);
}
