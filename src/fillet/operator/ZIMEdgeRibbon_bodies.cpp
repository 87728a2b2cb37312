// The edge ribbon when its body changes: following the initial edges, growing the chain again, what is left to
// fillet, and the debug views of the chain.

#include <algorithm>
#include <memory>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/debug_display.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopJournalTools.h"
#include "topology/ZIMTopTools.h"
#include "topology/sharpness.h"
#include "topology/small_bodies.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// Whether the face was made by a creation that the journal records, as the faces of an earlier fillet are.
bool IsCreatedFace(const ZIMQRXJournalList& iFlatJournal, ZIMFace* iFace) {
  // The face may appear in reports in another role, so a creation counts only when the face is
  // among its last objects. A face that a creation merely used does not match.
  ZIMListPtrZIMQRXJournalItem items;
  iFlatJournal.SearchReportsAbout(iFace, items);
  for (const ZIMQRXJournalItem* item : items)
    if (item && item->GetType() == ZIMQRXJournal::kCreation && item->GetLastObjs().Contains(iFace)) return true;
  return false;
}

/// Whether an image of an initial edge stays an initial edge: a sharp edge between two faces, and with iChecksCreated
/// not between faces that a creation of the journal made. None when the flat journal cannot be made. More than two
/// faces throw kCodeBadTopology. oShell takes the image's shell in the body where it has two faces, else null.
std::optional<bool> IsKeptImage(ZIMEdge* iImage, ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, bool iChecksCreated,
                                ZIMQRXJournalList& iJournal, std::shared_ptr<ZIMQRXJournalList>& ioFlatJournal,
                                ZIMShell*& oShell) {
  // Reset first, so that an edge with fewer than two faces hands back null rather than a shell
  // from an earlier call.
  oShell = nullptr;
  // One slot more than a kept edge needs, so that an edge with a third face can be told from a
  // proper one.
  ZIMFace* faces[3] = {nullptr, nullptr, nullptr};
  const int nbFaces = ZIMTopTools::GetBnddFacesOnShell(iImage, nullptr, iBody, faces, 3);
  if (nbFaces > 2) ThrowInternalError(kCodeBadTopology);
  // An edge with one face or none lies on a border or outside the body. It is dropped quietly,
  // unlike an edge with too many faces.
  if (nbFaces < 2) return false;
  // The configuration is needed only for the sharpness test, so a null one is an error only once
  // an edge with two faces is met.
  if (!iConfig) ThrowRibbonInternalError();
  ZIMTopSharpness sharpness;
  oShell = ZIMTopTools::GetShell(iImage, iBody);
  GetGlobalSharpness(iConfig, iImage, faces[0], faces[1], sharpness, nullptr, oShell);
  if (sharpness.kind == kSmooth) return false;
  if (!iChecksCreated) return true;
  // The flat journal is made at the first image that needs it and handed back through the
  // reference, so later images reuse it. Tass works on a duplicate, which leaves the caller's
  // journal as it was.
  if (!ioFlatJournal) {
    ioFlatJournal = iJournal.Duplicate();
    ZIM_RETURN_IF_NULL(ioFlatJournal, std::nullopt);
    ioFlatJournal->Tass();
  }
  // One created face is enough to reject the edge; both must be free of a creation for it to stay.
  return !IsCreatedFace(*ioFlatJournal, faces[0]) && !IsCreatedFace(*ioFlatJournal, faces[1]);
}

/// Shows the edge, from its start to its end, on each of the faces that is not null.
void ShowOnFaces(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, ZIMEdge* iEdge,
                 std::initializer_list<ZIMFace*> iFaces, ZIMTopDbgAttribut* iAttribute) {
  for (ZIMFace* face : iFaces)
    if (face)
      ShowEdgeOnFace(iConfig, iFactory, iEdge, face, kNoBreak, kKeepShown, kColourDefault, iEdge->GetStartVertex(),
                     iEdge->GetEndVertex(), nullptr, iAttribute, 1, "EdgeRibbon");
}

}  // namespace

// Only the initial body changes here. The support body, the initial edges and the chain stay as
// they are.
void ZIMEdgeRibbon::UpdateInputBody(ZIMBody* iBody) { _InitialBody = iBody; }

// Moves the ribbon from one body to another. Initial edges that the new body lacks are traced back
// through the journal to origins it does hold, then the held body pointers are switched.
void ZIMEdgeRibbon::UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList* iJournal,
                                      ZIMQRXJournalList* iSecondJournal, ZIMQRXJournalList* iThirdJournal) {
  ZIM_RETURN_IF_NULL(iOld && iNew);
  if (HasLevel(ZIMQRXVersionLevel_Fillet_WithParting_JournalCorrection, _Config, "ZIMEdgeRibbon::UpdateWithNewBody") &&
      iJournal && iSecondJournal) {
    const std::unique_ptr<ZIMCellHashTable> cells = iNew->GetCellHashTable(kEdgeDimension);
    ZIM_RETURN_IF_NULL(cells);
    // The third journal, when given, is the one searched; the first then only helps to open this
    // step.
    const ZIMQRXJournalList* journal = iThirdJournal ? iThirdJournal : iJournal;
    bool isReplaced = false;
    // The count is fixed before the loop because origins may be appended. With 3 edges, if edge 2
    // has two origins in the new body, the first takes place 2 and the second becomes edge 4,
    // which the loop does not visit.
    const int count = _InitialEdges.Size();
    for (int i = 1; i <= count; ++i) {
      ZIMEdge* edge = _InitialEdges[i];
      if (!edge || cells->Contains(edge)) continue;
      ZIMListPtrZIMGeometry origins;
      journal->FindFirsts(edge, origins, ZIMQRXJournalRequest::kImages);
      bool isFirst = true;
      for (ZIMGeometry* origin : origins) {
        ZIMEdge* found = ConvertToEdge(origin);
        if (!found || !cells->Contains(found)) continue;
        // The first origin takes the old edge's place, which keeps the order of the list. If no
        // origin is in the new body, the old edge stays.
        if (isFirst)
          _InitialEdges[i] = found;
        else
          _InitialEdges.Append(found);
        isFirst = false;
        isReplaced = true;
      }
    }
    // The gathered chain was built from the replaced edges, so it can no longer be used.
    if (isReplaced) _ChainEdges.RemoveAll();
  }
  // Two edges may lead back to the same origin, which would then stand in the list twice.
  _InitialEdges.RemoveDuplicates();
  // Each pointer moves only if it pointed to the old body; one that refers to another body is
  // kept.
  if (_CleanEdgesBody == iOld) _CleanEdgesBody = iNew;
  if (_InitialBody == iOld) _InitialBody = iNew;
  if (_SupportBody == iOld) _SupportBody = iNew;
  // The chain is grown again on the new body by GetInitEdge or Set.
  _PropagationOperators.RemoveAll();
}

// Works in three steps: replace the initial edges by their images, grow one chain from the first
// of them, then check that the others belong to that chain or were removed by the parting.
void ZIMEdgeRibbon::Set(ZIMBody* iBody, ZIMQRXJournalList* iJournal, const ZIMCellHashTable* iCells) {
  // Assigned before the null check, so the support body changes even when the call stops there for
  // want of a journal.
  _SupportBody = iBody;
  if (_Parting) CheckIfAlive(_Parting);
  ZIM_RETURN_IF_NULL(iJournal && iBody);

  // Each initial edge gives way to its images that are still sharp edges between two faces.
  const bool dropsCreatedFaces =
      HasLevel(ZIMQRXVersionLevel_Rib_Relim_ActivateNonCompulsoryPropag, _Config, "ZIMEdgeRibbon::Set");
  // Shared by all the initial edges, so the journal is duplicated at most once in a call.
  std::shared_ptr<ZIMQRXJournalList> flatJournal;
  KeptShells shells;
  const int count = _InitialEdges.Size();
  for (int i = 1; i <= count; ++i)
    if (_InitialEdges[i] && !TakeKeptImages(i, iBody, *iJournal, iCells, dropsCreatedFaces, flatJournal, shells))
      return;

  // The old operators must go before the loop below, which grows a chain only while this list is
  // empty. With edges a, b and c, a grows the chain and b and c are only looked up in it.
  _PropagationOperators.RemoveAll();
  _InitialEdges.RemoveDuplicates();

  ZIMListPtrZIMEdge removedNow;
  for (ZIMEdge*& edge : _InitialEdges) {
    if (!edge) continue;
    if (_PropagationOperators.IsEmpty() && !GrowChainFrom(edge, FindShellOf(shells, edge), iBody, iJournal, removedNow))
      return;
    const ZIMListPtrZIMEdge& chain = _PropagationOperators.First()->GetEdges();
    const bool isRemoved = removedNow.Contains(edge);
    // The initial edges must form a single chain. An edge that is neither in it nor removed by the
    // parting cannot be filleted with the others.
    if (!chain.Contains(edge) && !isRemoved) throw ZIMTopOpInError("TopOpInMultiRibbonImpossibleSelection_ERR_6137");
    // A removed edge is dropped only when the parting left nothing of the chain. While some of the
    // chain remains, it stays as an initial edge.
    if (isRemoved && chain.IsEmpty()) edge = nullptr;
  }

  // Takes out the places whose edge had no kept image as well as those cleared just above.
  _InitialEdges.RemoveNulls();
  // If the list is empty merely because no image was kept, nothing was removed by the parting and
  // the flag is not raised.
  if (_InitialEdges.IsEmpty() && !removedNow.IsEmpty()) {
    _EmptyBecauseOfParting = true;
    Trace("ZIMEdgeRibbon : Attention EdgeRibbon du cote oppose au parting !");
  }
}

// Returns false only when the flat journal cannot be made, and Set then stops. An edge without a
// kept image is no failure.
bool ZIMEdgeRibbon::TakeKeptImages(int iPosition, ZIMBody* iBody, ZIMQRXJournalList& iJournal,
                                   const ZIMCellHashTable* iCells, bool iDropsCreatedFaces,
                                   std::shared_ptr<ZIMQRXJournalList>& ioFlatJournal, KeptShells& ioShells) {
  ZIMListPtrZIMGeometry images;
  iJournal.FindLasts(_InitialEdges[iPosition], images, ZIMQRXJournalRequest::kReplacements);
  // The images are read before this line clears the place. It stays null if none is kept, until
  // Set removes the nulls.
  _InitialEdges[iPosition] = nullptr;
  bool isFirst = true;
  for (ZIMGeometry* image : images) {
    ZIMEdge* found = ConvertToEdge(image);
    if (!found || (iCells && !iCells->Contains(found))) continue;
    ZIMShell* shell = nullptr;
    // Created faces matter only when the edge has at least two images. A sole image between two
    // fillet faces is kept; with two images, the one that touches a created face is dropped.
    const std::optional<bool> isKept =
        IsKeptImage(found, iBody, _Config, iDropsCreatedFaces && images.Size() >= 2, iJournal, ioFlatJournal, shell);
    if (!isKept) return false;
    if (!*isKept) continue;
    // The shell is remembered with the edge so that the propagation can later start in it without
    // another search.
    ioShells.push_back({found, shell});
    if (isFirst)
      _InitialEdges[iPosition] = found;
    else
      _InitialEdges.Append(found);
    isFirst = false;
  }
  return true;
}

ZIMShell* ZIMEdgeRibbon::FindShellOf(const KeptShells& iShells, const ZIMEdge* iEdge) {
  for (const KeptShell& kept : iShells)
    if (kept.edge == iEdge) return kept.shell;
  // Null tells the propagation that no shell is known for this edge.
  return nullptr;
}

bool ZIMEdgeRibbon::GrowChainFrom(ZIMEdge* iEdge, ZIMShell* iShell, ZIMBody* iBody, ZIMQRXJournalList* iJournal,
                                  ZIMListPtrZIMEdge& ioRemoved) {
  std::unique_ptr<ZIMTopPropagationEdge> propagation = MakePropagationOperator(iBody, iJournal);
  ZIM_RETURN_IF_NULL(propagation, false);
  // The chain is forgotten only once an operator exists, so a failure to make one leaves the old
  // chain in place.
  ForgetChain();
  propagation->Set(_SupportBody, iEdge, GetPropagationMode(), iShell);
  propagation->Init();
  propagation->Run();
  _InitialShell = propagation->GetShell();
  if (PartingIsSetUp()) {
    // The parting works on the finished propagation and adds the edges it takes away to the
    // caller's list. This must come before the move below, after which the local pointer is null.
    _Parting->UpdateSA(propagation.get(), &ioRemoved);
    UpdateInfoOnRemovedEdges(ioRemoved, iJournal);
  }
  _PropagationOperators.Append(std::move(propagation));
  return true;
}

// Tells whether nothing is left to fillet on the body. It is not a plain question: it calls Set,
// which moves the ribbon to that body and replaces its edges.
bool ZIMEdgeRibbon::AllEdgesDone(ZIMBody* iBody, ZIMQRXJournalList* iJournal, const ZIMCellHashTable* iCells) {
  if (_InitialEdges.IsEmpty()) return true;
  try {
    Set(iBody, iJournal, iCells);
  } catch (const ZIMError&) {
    // What is left is judged from the chain as it stands.
  }
  // Tested again because Set may have emptied the list.
  if (_EmptyBecauseOfParting || _InitialEdges.IsEmpty()) return true;
  try {
    // The removed edges must be brought up to date too, since they are compared below with edges
    // of the current body.
    UpdateEdgesListWithJournal(_RemovedByParting, iJournal);
  } catch (const ZIMError&) {
    // The removed edges stay as they were.
  }
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon, _Config, "ZIMEdgeRibbon::AllEdgesDone")) {
    // At this level the answer comes from the initial edges, and the list itself is reduced. With
    // a and b initial and a removed, b is left and the answer is false.
    _InitialEdges.Remove(_RemovedByParting);
    return _InitialEdges.IsEmpty();
  }
  // Anything but exactly one chain counts as done, including no chain at all.
  if (_PropagationOperators.Size() != 1) return true;
  // One chain edge that the parting did not remove means work is left. An empty chain gives true.
  for (ZIMEdge* edge : _PropagationOperators.First()->GetEdges())
    if (!_RemovedByParting.Contains(edge)) return false;
  return true;
}

void ZIMEdgeRibbon::AppendDoneQuestions(ZIMInlineVector<ZIMGeometry*, 4>& ioObjects) const {
  for (ZIMEdge* edge : _InitialEdges)
    if (edge) ioObjects.push_back(edge);
}

// The whole chain must lie in one shell, whose location gives the answer. An empty chain throws,
// so the shell is set when the switch is reached.
bool ZIMEdgeRibbon::IsOnSkinSupport() {
  const ZIMListPtrZIMEdge* chain = GetMacroEdge(false);
  ZIM_RETURN_IF_NULL(chain, false);
  if (chain->IsEmpty()) ThrowInternalError(kCodeBadTopology);
  ZIMShell* shell = nullptr;
  for (ZIMEdge* edge : *chain) {
    ZIMShell* edgeShell = ZIMTopTools::GetShell(edge, _SupportBody);
    ZIM_RETURN_IF_NULL(edgeShell, false);
    if (shell && edgeShell != shell) ThrowInternalError(kCodeBadTopology);
    shell = edgeShell;
  }
  switch (shell->GetLocation()) {
    case ZIMLocation::kFull: return true;
    case ZIMLocation::kOuter:
    case ZIMLocation::kInner: return false;
    default: ThrowInternalError(kCodeBadTopology);
  }
}

bool ZIMEdgeRibbon::Contains(ZIMEdgeRibbon* iOther) {
  ZIM_RETURN_IF_NULL(iOther, false);
  return Contains(static_cast<const ZIMListPtrZIMEdge*>(iOther->GetMacroEdge(false)));
}

// A quick test before Contains: false means the other ribbon's first edge is in none of the
// propagated chains, while true only means that the full test is needed.
bool ZIMEdgeRibbon::MayContain(const ZIMEdgeRibbon* iOther) const {
  // Where Contains would report a null, or the other ribbon would work its chain out, Contains must run.
  if (!iOther || !iOther->_Valid || iOther->_ChainEdges.IsEmpty() || iOther->_ChainOrientations.IsEmpty()) return true;
  ZIMEdge* const first = iOther->_ChainEdges.First();
  return std::ranges::any_of(_PropagationOperators, [&](const std::unique_ptr<ZIMTopPropagationEdge>& iPropagation) {
    const ZIMListPtrZIMEdge& edges = iPropagation->GetEdges();
    // A propagation without edges proves nothing, so it counts as a possible match.
    return edges.IsEmpty() || edges.Contains(first);
  });
}

// Throws whatever the body; no list of clean edges can be had from this ribbon.
ZIMListPtrZIMEdge& ZIMEdgeRibbon::GetCleanEdges(ZIMBody*) { ThrowInternalError(kCodeBadArgument); }

// The flag makes a second call do nothing. Once the parting is cleared, Set no longer checks that
// it is alive.
void ZIMEdgeRibbon::CleanUp(ZIMQRXJournalList*) {
  if (_CleanedUp) return;
  _CleanedUp = true;
  _Parting = nullptr;
}

void ZIMEdgeRibbon::Show(ZIMGeoFactory* iFactory, ZIMQRXActivateDebug*, ZIMTopDbgAttribut* iAttribute) {
  try {
    const ZIMListPtrZIMEdge* chain = GetMacroEdge(false);
    ZIM_RETURN_IF_NULL(chain);
    for (ZIMEdge* edge : *chain) {
      ZIMFace* first = nullptr;
      ZIMFace* second = nullptr;
      // An edge whose sides cannot be ordered ends the view; the edges before it are already
      // shown.
      if (!OrderBySideOne(edge, first, second)) return;
      ShowOnFaces(_Config, iFactory, edge, {first, second}, iAttribute);
    }
  } catch (const ZIMError&) {
    // A view never stops the operation.
  }
}

void ZIMEdgeRibbon::CreateBodiesWithEdges(ZIMListPtrZIMBody& ioBodies) {
  // Before the chain is gathered the initial edges stand in for it, so there is something to show
  // at that stage too.
  const ZIMListPtrZIMEdge& edges = _ChainEdges.IsEmpty() ? _InitialEdges : _ChainEdges;
  for (ZIMEdge* edge : edges) {
    // A null edge or one without both vertices ends the loop; bodies already appended stay in the
    // list.
    ZIM_RETURN_IF_NULL(edge && edge->GetStartVertex() && edge->GetEndVertex());
    ZIMPointOnEdgeCurve* start = nullptr;
    ZIMPointOnEdgeCurve* end = nullptr;
    // The two points bound the curve, so that the body covers the edge and not the whole curve
    // under it.
    edge->GetPoints(start, end);
    ZIMBody* body = CreateBodyMonoWireMonoEdge(edge->GetCurve(), start, end, edge->GetFactory());
    if (body) ioBodies.Append(body);
  }
}
