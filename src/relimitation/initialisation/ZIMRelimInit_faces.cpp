// The initial faces completed along their surfaces, the covered faces of a reflect-line draft, and the border sets
// that a draft whose parting is its neutral element leaves out.

#include <vector>

#include "base/faults.h"
#include "draft/ribbon/ZIMDrftRib.h"
#include "draft/ribbon/ZIMNtrlDrftRibNuplet.h"
#include "frame/ZIMSupContact.h"
#include "relimitation/initialisation/ZIMRelimInit.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/adjacency.h"
#include "topops/ZIMTopPropagationFace.h"

namespace {

/// The edges of the face's outer loops.
ZIMListPtrZIMEdge OuterEdges(const ZIMFace* iFace) {
  ZIMListPtrZIMEdge edges;
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    ZIMLoop* loop = iFace->GetLoop(index);
    if (!loop || loop->GetLocation() != ZIMLocation::kOuter) continue;
    for (int pos = 1; pos <= loop->GetNbCells(); ++pos)
      if (auto* edge = ZIMCast<ZIMEdge>(loop->GetCell(pos))) edges.Append(edge);
  }
  return edges;
}

/// Whether the propagated face lies beside the initial face along one curve: across an outer edge of the propagated
/// face lies another face, and across another outer edge of the initial face on that same curve lies an initial face.
bool IsBeside(ZIMFace* iPropagated, ZIMFace* iInitial, const ZIMListPtrZIMFace& iInitialFaces, ZIMBody* iBody,
              ZIMShell* iShell) {
  const ZIMListPtrZIMEdge initialEdges = OuterEdges(iInitial);
  for (ZIMEdge* edge : OuterEdges(iPropagated)) {
    ZIMFace* across = GetAdjFace(edge, iPropagated, iBody, iShell);
    if (!across || across == iInitial) continue;
    for (ZIMEdge* twin : initialEdges) {
      if (twin == edge || twin->GetCurve() != edge->GetCurve()) continue;
      ZIMFace* acrossTwin = GetAdjFace(twin, iInitial, iBody, iShell);
      if (acrossTwin && iInitialFaces.Contains(acrossTwin)) return true;
    }
  }
  return false;
}

/// The pairs of positions of a propagated face, not an initial one, and of the first initial face on its surface that
/// it lies beside.
std::vector<std::pair<int, int>> PairsBeside(const ZIMListPtrZIMFace& iPropagated,
                                             const ZIMListPtrZIMFace& iInitialFaces, ZIMBody* iBody, ZIMShell* iShell) {
  std::vector<std::pair<int, int>> pairs;
  for (int propagatedPos = 1; propagatedPos <= iPropagated.Size(); ++propagatedPos) {
    ZIMFace* candidate = iPropagated[propagatedPos];
    if (!candidate || iInitialFaces.Contains(candidate)) continue;
    ZIMSurface* surface = candidate->GetSurface();
    for (int initialPos = 1; initialPos <= iInitialFaces.Size(); ++initialPos) {
      ZIMFace* initial = iInitialFaces[initialPos];
      if (!initial || initial->GetSurface() != surface) continue;
      if (IsBeside(candidate, initial, iInitialFaces, iBody, iShell)) {
        pairs.emplace_back(propagatedPos, initialPos);
        break;
      }
    }
  }
  return pairs;
}

/// The shell of the first of the faces that lies in one of the body's shells, or null.
ZIMShell* FirstShellOf(const ZIMListPtrZIMFace& iFaces, ZIMBody* iBody) {
  for (ZIMFace* face : iFaces) {
    ZIMShell* shell = face ? ZIMTopTools::GetShell(face, iBody) : nullptr;
    if (shell) return shell;
  }
  return nullptr;
}

/// Takes the mark of the given key off the faces when it goes out of scope, unless told to keep it.
struct Unmark {
  ZIMListPtrZIMFace& faces;
  ZIMLONG32 key;
  bool isKept = false;
  ~Unmark() {
    if (isKept) return;
    for (ZIMFace* face : faces) face->RemoveAttribute(key);
  }
};

}  // namespace

void ZIMRelimInit::CompleteListOfInitialFaces(ZIMListPtrZIMFace& ioFaces, ZIMLONG32 iMarkKey) {
  ZIMListPtrZIMFace faces = ioFaces;
  ZIM_RETURN_IF_NULL(_Body);

  ZIMListPtrZIMFace propagated;
  {
    std::unique_ptr<ZIMTopPropagationFace> propagation =
        ZIMCreatePropagationFace(_Body->GetFactory(), ZIMTopData(_Config, nullptr), _RelimitedBody, faces);
    ZIM_RETURN_IF_NULL(propagation);
    propagation->Run();
    propagation->GetResult(propagated);
  }
  if (faces.IsEmpty()) return;
  ZIMShell* shell = FirstShellOf(faces, _Body);
  if (!shell) return;
  const std::vector<std::pair<int, int>> pairs = PairsBeside(propagated, faces, _Body, shell);

  ZIMListPtrZIMFace appended;
  // The appended faces lose their marks unless the completion holds, also when an error passes through.
  Unmark unmark{appended, iMarkKey};

  const ZIMListPtrZIMFace initialFaces = faces;
  for (const auto& [propagatedPos, initialPos] : pairs) {
    if (propagatedPos < 1 || propagatedPos > propagated.Size() || initialPos < 1 || initialPos > initialFaces.Size())
      ThrowInternalError(kCodeImpossibleState);
    ZIMFace* initial = initialFaces[initialPos];
    ZIMFace* candidate = propagated[propagatedPos];
    const ZIMAttributeValue* data = initial->GetAttribute(iMarkKey);
    if (!data) ThrowInternalError(kCodeImpossibleState);
    const ZIMAttributeValue copy = *data;
    faces.Append(candidate);
    if (!candidate->GetAttribute(iMarkKey)) appended.Append(candidate);
    candidate->PutAttribute(iMarkKey, copy);
  }
  if (pairs.empty()) return;

  ZIM_RETURN_IF_NULL(_RelimitedBody);
  ZIMListPtrZIMCell grouped;
  std::vector<int> sizes;
  ZIMBody::GetConnectedSets(ZIMListPtrZIMCell(faces), grouped, sizes);
  if (sizes.size() == 1) {
    unmark.isKept = true;
    ioFaces = faces;
  }
}

void ZIMRelimInit::AddInitFacesForDRL(ZIMListPtrZIMFace& ioFaces) {
  ZIM_RETURN_IF_NULL(_DraftRibbon);
  ZIMListPtrZIMFace covered;
  ZIMRawCollint sides;
  _DraftRibbon->SearchDRLCoveredFaces(ioFaces, covered, sides, nullptr);
  covered.RemoveDuplicates();
  ioFaces.Append(covered);
}

namespace {

/// The edges met walking a face's pseudo loop from one contact of the section to the other, on the kept side.
bool WalkBetweenContacts(ZIMTopRibNuplet* iSection, int iIndex, int iSide, ZIMListPtrZIMEdge& ioWalked) {
  // Out of range the section throws kCodeBadSupportIndex; a missing support is a ribbon internal error.
  ZIMTopRibSupport* support = iSection->GetSupp(iIndex);
  ZIMCell* cell = support->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, false);
  auto* face = ZIMCast<ZIMFace>(cell);
  if (!face) return true;
  const short walkingSide = static_cast<short>(support->GetOrientation() == -1 ? -iSide : iSide);

  ZIMListPtrZIMEdge pseudoLoop;
  ZIMRawCollint loopNumbers;
  int nbLoops = 0;
  GetPseudoLoop(face, pseudoLoop, &loopNumbers, &nbLoops);
  ZIMSupContact atEnd;
  ZIMSupContact atStart;
  iSection->GetSupContact(kAtEnd, ZIMTopRibPropagation::kNormal, iIndex, &atEnd);
  iSection->GetSupContact(kAtStart, ZIMTopRibPropagation::kNormal, iIndex, &atStart);
  auto* start = ZIMCast<ZIMEdge>(atEnd.GetLinkCell());
  auto* stop = ZIMCast<ZIMEdge>(atStart.GetLinkCell());
  if (!start || !stop) return true;
  const int startPos = pseudoLoop.Locate(start);
  const int stopPos = pseudoLoop.Locate(stop);
  if (startPos == 0 || stopPos == 0 || loopNumbers[startPos] != 1 || loopNumbers[stopPos] != 1) return true;

  ZIMEdge* current = start;
  for (int step = 0; step < pseudoLoop.Size(); ++step) {
    current = GetNextInPseudoLoop(current, pseudoLoop, loopNumbers, nbLoops, walkingSide);
    if (!current || current == stop || current == start) break;
    ioWalked.AppendIfAbsent(current);
  }
  return true;
}

/// The border's connected sets of cells, each eligible unless one of its cells holds a contact.
struct BorderSets {
  ZIMListPtrZIMCell grouped;
  std::vector<int> sizes;
  std::vector<bool> isEligible;
  /// The set of each cell of the grouped list, by its position.
  std::vector<int> setOfPosition;

  BorderSets(const ZIMListPtrZIMCell& iBorder, ZIMLONG32 iContactKey) {
    ZIMBody::GetConnectedSets(iBorder, grouped, sizes);
    setOfPosition.assign(static_cast<std::size_t>(grouped.Size()) + 1, 0);
    int pos = 1;
    for (std::size_t set = 0; set < sizes.size(); ++set) {
      bool eligible = true;
      for (int count = 0; count < sizes[set]; ++count, ++pos) {
        setOfPosition[static_cast<std::size_t>(pos)] = static_cast<int>(set);
        if (grouped[pos]->GetAttribute(iContactKey)) eligible = false;
      }
      isEligible.push_back(eligible);
    }
  }

  bool HasEligibleSet() const {
    return !sizes.empty() && std::find(isEligible.begin(), isEligible.end(), true) != isEligible.end();
  }

  /// Removes from the border the eligible sets that hold a walked edge; a single set goes whole at the first walked
  /// edge on the border.
  void RemoveMetSets(const ZIMListPtrZIMEdge& iWalked, ZIMListPtrZIMCell& ioBorder) const {
    for (ZIMEdge* edge : iWalked) {
      const int borderPos = ioBorder.Locate(edge);
      if (borderPos == 0) continue;
      if (sizes.size() == 1) {
        ioBorder.RemoveAll();
        return;
      }
      const int groupedPos = grouped.Locate(edge);
      if (groupedPos == 0) continue;
      const int set = setOfPosition[static_cast<std::size_t>(groupedPos)];
      if (!isEligible[static_cast<std::size_t>(set)]) continue;
      for (int cellPos = 1; cellPos <= grouped.Size(); ++cellPos)
        if (setOfPosition[static_cast<std::size_t>(cellPos)] == set) ioBorder.RemoveValue(grouped[cellPos]);
    }
  }
};

/// Walks along each drafted face of the draft ribbon's sections that are not out, from one contact to the other on
/// the side the draft keeps for the neutral section's initial support; false, after a report, when a walk fails or
/// that side is unknown.
bool WalkDraftedFaces(ZIMDrftRib& iDraftRibbon, ZIMTopRibMacroTool& iMacroTool, ZIMListPtrZIMEdge& oWalked) {
  int index = 0;
  int side = 0;
  for (int number = iDraftRibbon.GetStartOfRib(); number <= iDraftRibbon.GetEndOfRib(); ++number) {
    ZIMTopRibNuplet* section = iDraftRibbon.GetNuplet(number);
    if (section->GetSolType(0, nullptr) & kSolOut) continue;
    if (index == 0) {
      auto* neutral = dynamic_cast<ZIMNtrlDrftRibNuplet*>(section);
      ZIM_RETURN_IF_NULL(neutral, false);
      index = neutral->GetInitialSupportIndex();
      side = iMacroTool.GetSideToKeep(index);
      if (side == kSideUnknown) return false;
    }
    if (!WalkBetweenContacts(section, index, side, oWalked)) return false;
  }
  return true;
}

}  // namespace

void ZIMRelimInit::PartingEqNtrlTtmt(ZIMListPtrZIMCell& ioBorder, ZIMLONG32 iContactKey) {
  if (!_IsPartingEqualToNeutral) ThrowInternalError(kCodeImpossibleState);
  ZIM_RETURN_IF_NULL(_RelimitedBody);
  BorderSets sets(ioBorder, iContactKey);
  if (!sets.HasEligibleSet()) return;
  ZIM_RETURN_IF_NULL(_DraftRibbon);
  ZIMTopRibMacroTool* macroTool = _DraftRibbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);

  ZIMListPtrZIMEdge walked;
  if (!WalkDraftedFaces(*_DraftRibbon, *macroTool, walked)) return;
  sets.RemoveMetSets(walked, ioBorder);
}
