/*
 * Manages the ribbons of a relimitation loop and keeps two other records in step with them: the
 * connexions between ribbons and the sewing complement _Compl. Ribbons enter through Append or
 * InitINRelimWithNewRlmNuplet. RemovePosition, RemoveRib and RemoveAll withdraw a ribbon's tracks
 * from the complement before it leaves, while RemoveEmptyRibs removes its connexions instead.
 * GetCompl adds the faces used by extrapolations to the complement, and UpdateWithJournal carries
 * later topological changes into the ribbons and connexions. Positions count from 1, and 0 stands
 * for "none".
 */
#include "relimitation/loop/ZIMBlendRlm.h"

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/loop/ZIMTopReorderedRibMgr.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/connection.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"

// ---- Lifetime -------------------------------------------------------------------------------------------------------

ZIMBlendRlm::ZIMBlendRlm(ZIMRibTopOp* iRibTopOp, bool iRelimitSkin)
    : _RibTopOp(iRibTopOp), _RelimitSkin(iRelimitSkin) {}

ZIMBlendRlm::~ZIMBlendRlm() {
  // The qualified call makes plain that this class's own Clean runs, as virtual dispatch inside a
  // destructor would not reach a derived override anyway.
  ZIMBlendRlm::Clean();
  // Clean has deleted the ribbons by now, so entries of these two lists may be dropped but no
  // longer dereferenced.
  _FirstMembers.RemoveAll();
  _SecondMembers.RemoveAll();
}

void ZIMBlendRlm::Clean() {
  _ReorderedRibMgr.reset();
  // The loop owns its ribbons. Iterating by reference puts the null into the list itself, so
  // ZIMMultiRib::Clean, which runs last, meets no dangling pointer, and a second Clean would
  // delete nothing twice.
  for (ZIMTopRib*& ribbon : _Ribs) {
    delete ribbon;
    ribbon = nullptr;
  }
  _SelfIntersect.reset();
  _EdgesToKeep.reset();
  // These two pointers are only forgotten, not deleted: the loop does not own what they point to.
  _CollectingMacroTool = nullptr;
  _RibTopOp = nullptr;
  ZIMMultiRib::Clean();
}

// ---- The ribbon list ------------------------------------------------------------------------------------------------

int ZIMBlendRlm::Append(ZIMRlmRib* iRib) {
  // The new count serves as the position of the added ribbon, which holds as long as Add puts it
  // at the end.
  Add(iRib);
  return GetNumberOfRibs();
}

// The cast is unchecked, so a ribbon in this list must really be a ZIMRlmRib; a null entry stays
// null.
ZIMRlmRib* ZIMBlendRlm::GetRlmRib(int iIndex) const { return static_cast<ZIMRlmRib*>(GetRib(iIndex)); }

void ZIMBlendRlm::RemovePosition(int iPosition) {
  // The tracks go first because the ribbon is looked up by its position: after the removal that
  // position would name the next ribbon or none.
  RemoveRibTracksFromSewingCompl(iPosition);
  ZIMMultiRib::RemovePosition(iPosition);
}

void ZIMBlendRlm::RemoveRibTracksFromSewingCompl(int iPosition) {
  RemoveRibTracksFromSewingCompl(GetRlmRib(iPosition));
}

void ZIMBlendRlm::RemoveRib(ZIMRlmRib* iRib) {
  const int position = Locate(iRib);
  // Locate gives 0 for a ribbon that is not in the loop; asking to remove such a ribbon is an
  // internal error, not a silent no-op.
  if (position == 0) ThrowRibbonInternalError();
  RemovePosition(position);
}

void ZIMBlendRlm::RemoveAll() {
  // Works from the last position down, so no remaining ribbon has to change its position.
  while (GetNumberOfRibs() > 0) {
    const int last = GetNumberOfRibs();
    RemoveRibTracksFromSewingCompl(last);
    RemovePosition(last);
  }
}

void ZIMBlendRlm::RemoveEmptyRibs() {
  for (ZIMTopRib*& entry : _Ribs) {
    // The list is expected to hold no null on entry: one ends the pass at that point, before the
    // compaction below.
    ZIM_RETURN_IF_NULL(entry);
    if (entry->GetSize() >= 1) continue;
    // Later steps read the connexions, which must not name a ribbon that is gone.
    ZIMRlmRib* ribbon = static_cast<ZIMRlmRib*>(entry);
    RemoveConnexion(ribbon);
    delete ribbon;
    // The slot is only nulled here and the list compacted after the loop, so the iteration is not
    // disturbed. With ribbons of sizes 3, 0 and 2 the second slot becomes null, then RemoveNulls
    // moves the third ribbon to position 2; positions kept from before the call are no longer
    // valid.
    entry = nullptr;
  }
  _Ribs.RemoveNulls();
}

// The first ribbon answers for the whole loop; 0 means that there is none to ask.
int ZIMBlendRlm::GetPosSkinToRlm() const {
  if (GetNumberOfRibs() == 0) return 0;
  ZIMRlmRib* first = GetRlmRib(1);
  if (!first) return 0;
  return SkinIndexOf(first);
}

ZIMRlmRib* ZIMBlendRlm::LocateCell(ZIMCell* iCell, ZIMCell* iCell2, int& oNupletIndex, int& oSupport,
                                   const ZIMListPtrZIMRlmRib* iExcluded) const {
  // The first match in list order wins. The two outputs mean something only when a ribbon is
  // returned, and with a null iCell they are not written at all.
  if (!iCell) return nullptr;
  for (ZIMTopRib* entry : _Ribs) {
    ZIMRlmRib* ribbon = static_cast<ZIMRlmRib*>(entry);
    if (!ribbon || (iExcluded && iExcluded->Contains(ribbon))) continue;
    // LocateNuplet takes the support before the section index, the reverse of this method's own
    // parameter order.
    if (ribbon->LocateNuplet(iCell, iCell2, oSupport, oNupletIndex, 0)) return ribbon;
  }
  return nullptr;
}

bool ZIMBlendRlm::HasCommonVertices(ZIMRlmRib* iRib, bool& oAtStart, bool& oAtEnd) const {
  oAtStart = oAtEnd = false;
  ZIM_RETURN_IF_NULL(iRib, false);
  for (ZIMTopRib* entry : _Ribs) {
    ZIMRlmRib* other = static_cast<ZIMRlmRib*>(entry);
    if (!other) continue;
    // Fresh flags for each ribbon, combined by "or" below, so a later ribbon without common
    // vertices cannot clear what an earlier one found.
    bool atEnd = false, atStart = false;
    iRib->HasCommonVertices(other, atEnd, atStart);
    oAtStart = oAtStart || atStart;
    oAtEnd = oAtEnd || atEnd;
  }
  return oAtStart || oAtEnd;
}

void ZIMBlendRlm::GetFreeRibbons(ZIMListPtrZIMTopRib& ioRibs, ZIMRawCollint& ioDirections) const {
  for (ZIMTopRib* ribbon : _Ribs) {
    if (!ribbon) continue;
    for (const int direction : kBothEnds) {
      if (!ribbon->HasToPropag(direction)) continue;
      // The two lists run in parallel: a position found in ioRibs indexes ioDirections, so they
      // must have equal lengths on entry. They are added to, not cleared.
      const int position = ioRibs.Locate(ribbon);
      if (position == 0) {
        ioRibs.Append(ribbon);
        // A ribbon free at both ends is appended with the first direction; on the second pass its
        // stored direction is the opposite of the current one, so the entry becomes
        // kBothDirections instead of a duplicate. An entry that already has the current direction
        // stays as it is.
        ioDirections.Append(direction);
      } else if (ioDirections[position] == -direction) {
        ioDirections[position] = kBothDirections;
      }
    }
  }
}

// Takes ownership of the list and frees the one held before; a null argument leaves the loop
// without a list.
void ZIMBlendRlm::AddEdgeToKeep(std::unique_ptr<ZIMListPtrZIMEdge> iEdges) { _EdgesToKeep = std::move(iEdges); }

// ---- Journal and sewing complement ----------------------------------------------------------------------------------

namespace {

/// Whether an end of the ribbon, on support 1, is one of the vertices.
bool EndsAtOneOf(const ZIMRlmRib* iRibbon, const ZIMListPtrZIMVertex& iVertices) {
  for (const int end : kBothEnds)
    if (ZIMVertex* vertex = RibbonEndVertex(iRibbon, end, 1); vertex && iVertices.Contains(vertex)) return true;
  return false;
}

/// Gathers into the complement the complementary faces that the extrapolation edge ribbons of the out-section used
/// on the relimiting support, at both its ends, and marks those ribbons exported whole.
void GatherExtrapolationCompl(ZIMRlmNuplet& iOut, int iRelimiting, ZIMSewingCompl& ioCompl) {
  for (const int side : kBothEnds) {
    // An end without an extrapolation ribbon of the relimitation kind gives null here and adds
    // nothing.
    auto* extrapolation = ToRlmRib(iOut.GetExtrapolationEdgeRibbon(side, iRelimiting));
    if (!extrapolation) continue;
    extrapolation->GetCompl(ioCompl);
    for (const int direction : kBothEnds)
      extrapolation->UpdateExportedPart(direction, extrapolation->GetStartOfRib(), extrapolation->GetEndOfRib(), false);
  }
}

}  // namespace

void ZIMBlendRlm::UpdateWithJournal(ZIMQRXJournalList* iJournal, bool iWithSelfIntersection) {
  for (ZIMTopRib* ribbon : _Ribs)
    if (ribbon) ribbon->UpdateRibbonWithJournal(iJournal, _Compl, iWithSelfIntersection);
  // Without a self-intersection to update, no vertex can have been given up, so the connexions
  // stay as they are.
  if (!_SelfIntersect || !iWithSelfIntersection) return;

  ZIMListPtrZIMVertex removed;
  _SelfIntersect->UpdateWithJournal(iJournal, _Compl, removed);
  // A connexion made at a vertex that the self-intersection gave up no longer joins anything.
  for (int index = GetNbConnexion(); index >= 1; --index) {
    ZIMRlmRib* first = nullptr;
    ZIMRlmRib* second = nullptr;
    bool coincident = false;
    GetConnexion(index, first, second, &coincident);
    // A connexion with a missing member is reported and kept, as its ends cannot be compared.
    if (!first || !second) {
      ZIMQRXnull();
      continue;
    }
    // Only connexions flagged coincident are candidates. The index runs downwards because a
    // removal renumbers those behind it: removing number 3 of 5 shifts the old 4 and 5, which have
    // been examined already, and leaves 2 and 1 in place.
    if (coincident && (EndsAtOneOf(first, removed) || EndsAtOneOf(second, removed))) RemoveConnexion(index);
  }
}

ZIMSewingCompl* ZIMBlendRlm::GetCompl() {
  for (ZIMTopRib* entry : _Ribs) {
    ZIMRlmRib* ribbon = static_cast<ZIMRlmRib*>(entry);
    // One missing ribbon makes the whole call return null, although faces gathered from earlier
    // ribbons are already in _Compl.
    ZIM_RETURN_IF_NULL(ribbon, nullptr);
    const int relimiting = RelimitingIndexOf(ribbon);
    // Ribbons without a relimiting support or without a valid start are passed over. The range
    // below includes both bounds: start 2 and end 4 visit sections 2, 3 and 4.
    if (relimiting == 0 || ribbon->GetStartOfRib() < 1) continue;
    for (int index = ribbon->GetStartOfRib(); index <= ribbon->GetEndOfRib(); ++index) {
      ZIMRlmNuplet* nuplet = ribbon->GetRlmNuplet(index);
      if (nuplet && nuplet->GetRlmType() == ZIMRlmNuplet::kRlmOut)
        GatherExtrapolationCompl(*nuplet, relimiting, _Compl);
    }
  }
  // Points to the loop's own member, so the caller must not delete it or use it after the loop is
  // gone.
  return &_Compl;
}

void ZIMBlendRlm::RemoveRibTracksFromSewingCompl(ZIMRlmRib* iRib) {
  ZIM_RETURN_IF_NULL(iRib);
  if (iRib->GetStartOfRib() < 1 || iRib->GetEndOfRib() < 1) return;
  const int relimiting = RelimitingIndexOf(iRib);
  if (relimiting == 0) return;
  for (int index = iRib->GetStartOfRib(); index <= iRib->GetEndOfRib(); ++index) {
    ZIMRlmNuplet* nuplet = iRib->GetRlmNuplet(index);
    // The extrapolation ribbons of an out section have tracks of their own, which
    // RemoveExtrapolationTracksFromSewingCompl withdraws by calling back into this method for each
    // of them.
    if (nuplet->GetRlmType() == ZIMRlmNuplet::kRlmOut) RemoveExtrapolationTracksFromSewingCompl(*nuplet);

    ZIMTopRibSupport* support = nuplet->GetSupp(relimiting);
    ZIMLoopExtension* extension = support->GetLoopExtension();
    // Only a section whose support was extended with complementary faces can have a track sewn to
    // one.
    if (!extension || !extension->HasComplFace()) continue;
    ZIMEdge* track = nuplet->GetTrackEdge(1);
    if (!track) continue;
    const int faceIndex = extension->GetIndexOfComplFace(support->GetComplementaryFace(), true);
    // When this returns false the face stays exported and the loop goes on with the next section.
    if (!_Compl.RemoveEdge(track, extension, faceIndex)) continue;
    // The face carries no track any more, so it is not to be sewn; only a single face can be withdrawn so.
    if (extension->GetNbComplFaces() != 1) ThrowInternalError(kCodeImpossibleState);
    // Index 1 is the single face that the check above has established; faceIndex serves only the
    // removal of the edge.
    extension->UnExportComplementaryFace(1);
  }
}

void ZIMBlendRlm::RemoveExtrapolationTracksFromSewingCompl(ZIMRlmNuplet& iOut) {
  // Looks at both supports at each end, up to four ribbons, whereas GatherExtrapolationCompl reads
  // the relimiting support alone. ToRlmRib filters out absent ribbons, so the call gets no null.
  for (const int side : kBothEnds)
    for (int support = 1; support <= 2; ++support)
      if (auto* extrapolation = ToRlmRib(iOut.GetExtrapolationEdgeRibbon(side, support)))
        RemoveRibTracksFromSewingCompl(extrapolation);
}

// ---- Hooks ----------------------------------------------------------------------------------------------------------

std::unique_ptr<ZIMSelfIntersect> ZIMBlendRlm::CreateSelfIntersect() {
  // The caller receives ownership; _SelfIntersect is not set here. The new object is given this
  // loop, which should outlive it.
  return std::make_unique<ZIMSelfIntersect>(this, _RibTopOp);
}

bool ZIMBlendRlm::HasCompatibleNumScar(ZIMRlmRib* iRib1, ZIMRlmRib* iRib2) {
  ZIM_RETURN_IF_NULL(iRib1 && iRib2, false);
  // Compares the macro tools by identity, not any scar number: two ribbons are compatible when
  // they share the same tool, and also when neither has one.
  return iRib1->GetRlmMacroTool() == iRib2->GetRlmMacroTool();
}

bool ZIMBlendRlm::ConnectRibWithRib(ZIMTopRib* iRib1, int& ioIndex1, int iDir1, ZIMTopRib* iRib2, int& ioIndex2,
                                    int iDir2, ZIMTopRibNupletConnexion* iConnexion, bool iWithResult) {
  if (!iWithResult) {
    // Without iWithResult no outcome is asked for, so the true returned next says only that the
    // call was made.
    ConnectRib(iRib1, ioIndex1, iDir1, iRib2, ioIndex2, iDir2, iConnexion, nullptr);
    return true;
  }
  // Starts as true, so the connection counts as successful unless ConnectRib writes otherwise.
  bool result = true;
  ConnectRib(iRib1, ioIndex1, iDir1, iRib2, ioIndex2, iDir2, iConnexion, &result);
  return result;
}

void ZIMBlendRlm::UnsetPropagationOnConnectedRibbons(int iDirection, ZIMRlmRib* /*iRib1*/, int /*iIndex1*/,
                                                     ZIMRlmRib* iRib2) {
  ZIM_RETURN_IF_NULL(iRib2);
  // The ends that meet face opposite ways: going forward into the second ribbon uses up its
  // backward end, hence the minus sign. The first ribbon is left unchanged.
  iRib2->UnsetFreeDir(-iDirection);
}

namespace {

/// In place of a support of RecalculateTouchFlags: all of them, and the partings.
constexpr int kEverySupport = 0;

/// Recalculates the touched flags of the shell of the support, or with kEverySupport of the shells of all supports and
/// of the parting shells of the macro tool.
void RecalculateTouchFlags(ZIMRlmMacroTool* iMacroTool, int iSupport) {
  // The macro tool must have a creation body, since the operator is built from that body's
  // factory.
  ZIMBody* body = iMacroTool->GetCreationBody();
  const ZIMTopData data(iMacroTool->GetSoftwareConfiguration());
  ZIMTopologicalOperator topOperator(body->GetFactory(), data, body);
  // A single support gives a range of one, for example 2 to 2; kEverySupport with three supports
  // gives 1 to 3. The value 0 can stand for "every" because supports count from 1. Supports
  // without a domain are skipped.
  const int first = iSupport == kEverySupport ? 1 : iSupport;
  const int last = iSupport == kEverySupport ? iMacroTool->GetNbSupports() : iSupport;
  for (int support = first; support <= last; ++support)
    if (ZIMDomain* domain = iMacroTool->GetSupportDomain(support, nullptr, 0))
      topOperator.RecalculateTouched(body, domain);
  // Parting shells are not tied to one support, so they are refreshed only when everything is
  // asked for.
  if (iSupport != kEverySupport) return;
  if (ZIMParting* parting = iMacroTool->GetPartingElement()) {
    ZIMListPtrZIMShell shells;
    parting->GetAllPartingShells(shells);
    for (ZIMShell* shell : shells) topOperator.RecalculateTouched(body, shell);
  }
}

/// Connects a new ribbon to its neighbour when the loop may: the neighbour's end flows into the new start for side 1,
/// the new end into the neighbour's start otherwise. From a level on, the ends that meet are no longer free.
void ConnectToNeighbour(ZIMBlendRlm& ioLoop, ZIMRlmRib* iRib, ZIMRlmRib* iNeighbour, int iNeighbourSide, short iLevel) {
  ZIMRlmRib* before = iNeighbourSide == kForward ? iNeighbour : iRib;
  ZIMRlmRib* after = iNeighbourSide == kForward ? iRib : iNeighbour;
  const int verdict = ioLoop.CanBeConnected(before, RibbonEndNuplet(before, kAtEnd), kForward, after,
                                            RibbonEndNuplet(after, kAtStart), kBackward, false);
  // Only an undecided verdict prevents the connexion; with any other the ribbons are joined.
  if (verdict == ZIMBlendRlm::kEndUndecided) return;
  // The order matters: the ribbon that ends at the junction is the first member and the one that
  // starts there the second, shown as left and right by Dump.
  ioLoop.SetConnexion(before, after);
  if (iLevel >= ZIMQRXVersionLevel_Fillet_RelimOnUntwistedTracks) {
    before->UnsetFreeDir(kForward);
    after->UnsetFreeDir(kBackward);
  }
}

/// The macro tool of the first ribbon, which holds the supports of them all: null without ribbons, and null, reported,
/// when the first ribbon or its macro tool is missing.
ZIMRlmMacroTool* FirstMacroTool(const ZIMBlendRlm& iRelimitation) {
  if (iRelimitation.GetNumberOfRibs() == 0) return nullptr;
  ZIMRlmRib* first = iRelimitation.GetRlmRib(1);
  ZIM_RETURN_IF_NULL(first, nullptr);
  ZIMRlmMacroTool* macroTool = first->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  return macroTool;
}

}  // namespace

void ZIMBlendRlm::UpdateTouchFlagsOnShells() {
  if (ZIMRlmMacroTool* macroTool = FirstMacroTool(*this)) RecalculateTouchFlags(macroTool, kEverySupport);
}

void ZIMBlendRlm::UpdateTouchFlagsOnSkinShell() {
  // Restricts the update to the support of the skin, as the macro tool of the first ribbon numbers
  // it.
  if (ZIMRlmMacroTool* macroTool = FirstMacroTool(*this)) RecalculateTouchFlags(macroTool, macroTool->GetSkinToRlm());
}

// ---- New ribbons from sections --------------------------------------------------------------------------------------

void ZIMBlendRlm::InitINRelimWithNewRlmNuplet(ZIMRlmRib*& ioRib, ZIMRlmNuplet* iNuplet, int iIndex, int iOrientation,
                                              ZIMTopRib* iRibToRelimit, ZIMRlmMacroTool* iMacroTool, int iNumScar,
                                              ZIMRlmRib* iNeighbour, int iNeighbourSide, int iDirection, int& oIndex) {
  // Works in two ways: with a null ioRib it creates a ribbon around the section and returns it
  // through ioRib, otherwise it inserts the section into the given ribbon. The orientation, scar
  // number, ribbon to relimit and neighbour matter only for a new ribbon, and oIndex is written
  // only on insertion.
  ZIM_RETURN_IF_NULL(iNuplet && iMacroTool);
  ZIMListPtrZIMTopRibNuplet sections{iNuplet};
  const short level = GetQRXLevel(iMacroTool->GetSoftwareConfiguration(), "ZIMBlendRlm::InitINRelimWithNewRlmNuplet");

  if (!ioRib) {
    // Held by a unique_ptr while it is being set up, so an exception in one of these calls frees
    // it. After release, Append hands it to the loop, which deletes it in Clean; ioRib is then
    // just a reference to it for the caller.
    auto ribbon = std::make_unique<ZIMRlmRib>(iRibToRelimit, iOrientation);
    ribbon->SetMacroTool(iMacroTool);
    ribbon->SetList(sections, 1, 1, kForward);
    ribbon->SetTypeOfRlmRib(ZIMRlmRib::kTypeFromNewSection);
    ribbon->SetNumScar(iNumScar);
    ioRib = ribbon.release();
    Append(ioRib);

    if (iNeighbour) ConnectToNeighbour(*this, ioRib, iNeighbour, iNeighbourSide, level);
  } else {
    // The list holds just iNuplet, so the first and last sections to insert are both 1.
    int index = iIndex, first = 1, last = 1;
    oIndex = ioRib->InsertAt(index, iDirection, nullptr, sections, first, last, false, nullptr);
    ioRib->UnsetDirection(iDirection);
  }

  // Runs after either branch and reads the bounds afresh, because an insertion may have changed
  // them; the exported part then covers the new section too.
  ioRib->UpdateExportedPart(iDirection, ioRib->GetStartOfRib(), ioRib->GetEndOfRib(), false);
  // A section may have no track on the skin, in which case there is no edge to register.
  if (ZIMEdge* track = iNuplet->GetTrackEdge(iMacroTool->GetSkinToRlm())) iMacroTool->AddEdgeForOutNuplet(track);
}

// ---- Debugging ------------------------------------------------------------------------------------------------------

void ZIMBlendRlm::Dump(ZIMQRXOutput& ioOut) {
  ioOut << "----------------------------------------------------------------" << std::endl;
  for (int index = 1; index <= GetNbConnexion(); ++index) {
    // The two lists are parallel: entries with the same index form one connexion. A missing member
    // ends the dump there, before any ribbon is written.
    ZIMRlmRib* first = _FirstMembers[index];
    ZIMRlmRib* second = _SecondMembers[index];
    ZIM_RETURN_IF_NULL(first && second);
    ioOut << "Connexion " << index << " : LeftRib = " << first->GetTag() << " RightRib = " << second->GetTag()
          << std::endl;
  }
  for (ZIMTopRib* ribbon : _Ribs) {
    ZIM_RETURN_IF_NULL(ribbon);
    ribbon->Dump(ioOut);
  }
}
