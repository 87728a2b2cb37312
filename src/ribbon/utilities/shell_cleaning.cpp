/*
 * Works out which faces of a shell lie on the wrong side of cutting edges and takes them out, with
 * the edges that nothing kept needs. DisconnectionShell gathers splitting edges from the
 * relimitations, runs the disconnection, sorts the edges into lists by side and hands them to
 * RemoveBadFaces. That builds a BadFaceRemoval for one run, which settles the bad faces first,
 * then the edges to spare, and then passes the faces one by one to CleanAndRemove. The order
 * matters because removing a face destroys edges, so all that must survive has to be known before
 * the first face goes.
 */
#include "ribbon/utilities/shell_cleaning.h"

#include <array>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/adjacency.h"

namespace {

/// Any face of the edge, whatever its side against the shell.
constexpr int kAnySide = 2;
/// The value given with each free edge.
constexpr int kFreeEdgeValue = 2;
/// Only the first lists of cutting edges may have a side for each edge.
constexpr std::size_t kNbListsWithEdgeSides = 3;

/// The faces of the edge in the shell, at most iCapacity; more throws "TopOpInNonManifold".
ZIMListPtrZIMFace GetFacesOfEdge(const ZIMEdge* iEdge, const ZIMShell* iShell, const ZIMBody* iBody, int iCapacity) {
  // iCapacity must not exceed these three slots. The callers pass 3 to find bad faces and 2 to
  // protect cutting edges.
  std::array<ZIMFace*, 3> faces{};
  const int count = ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces.data(), iCapacity);
  if (count > iCapacity) throw ZIMTopOpInError("TopOpInNonManifold");
  ZIMListPtrZIMFace result;
  // The slots are read up to the capacity and nulls are skipped, so the test below can tell a
  // wrong count: a count of 2 with a single slot filled throws.
  for (int slot = 0; slot < iCapacity; ++slot) {
    if (faces[slot]) result.Append(faces[slot]);
  }
  if (result.Size() != count) ThrowInternalError(kCodeBadArgument);
  return result;
}

/// The removal of the bad faces of one shell, step by step.
class BadFaceRemoval {
 public:
  // iRemoval is held by reference and must outlive the object, which is meant for a single run.
  BadFaceRemoval(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMShell* ioShell,
                 const ZIMBadFaceRemoval& iRemoval)
      : _Body(iBody), _Config(iConfig), _Shell(ioShell), _Removal(iRemoval) {}

  // Each step needs the one before: the kept edges depend on the final set of bad faces, and the
  // removal depends on the kept and protected edges. When FindKeptEdges meets a null it stops the
  // run before any face is removed, and allFacesBad keeps the caller's value.
  void Run(std::span<const ZIMCuttingEdges> iCuttingEdges) {
    FindBadFacesFromCuttingEdges(iCuttingEdges);
    if (_Removal.facesToRemove) _BadFaces.AppendMissing(*_Removal.facesToRemove);
    if (_Removal.disconnector) AddFacesBeyondDisconnection();
    if (!FindKeptEdges()) return;
    // Only a caller that gives allFacesBad gets this early exit, and then no free edge is listed
    // either. Without it, a shell whose faces are all bad is emptied.
    if (_Removal.allFacesBad) {
      *_Removal.allFacesBad = false;
      // Comparing sizes relies on every bad face being listed once and belonging to this shell. A
      // shell without faces and without bad ones also counts as all bad, since 0 equals 0.
      if (_BadFaces.Size() == _Shell->GetNbCells()) {
        *_Removal.allFacesBad = true;
        return;
      }
    }
    ProtectCuttingEdges();
    for (ZIMFace* face : _BadFaces) RemoveFace(face);
  }

 private:
  void FindBadFacesFromCuttingEdges(std::span<const ZIMCuttingEdges> iCuttingEdges) {
    for (std::size_t list = 0; list < iCuttingEdges.size(); ++list) {
      const ZIMCuttingEdges& cutting = iCuttingEdges[list];
      if (!cutting.edges) continue;
      // Edges of a list for both sides are left out here, so ProtectCuttingEdges neither protects
      // them nor reports them as free.
      if (cutting.side != ZIMCuttingEdges::kBothSides) _CuttingEdges.AppendMissing(*cutting.edges);
      const bool hasEdgeSides = _Removal.usePerEdgeSides && list < kNbListsWithEdgeSides && cutting.edgeSides;
      for (int position = 1; position <= cutting.edges->Size(); ++position) {
        const ZIMEdge* edge = (*cutting.edges)[position];
        if (!edge) continue;
        // edgeSides runs parallel to edges, with positions from 1, so both need the same length.
        const int edgeSide = hasEdgeSides ? (*cutting.edgeSides)[position] : kAnySide;
        for (ZIMFace* face : GetFacesOfEdge(edge, _Shell, _Body, 3)) {
          // A side given for the edge says for which side of the face in the shell its orientation holds.
          short orientation = edge->GetSideOnFace(face);
          // For example, an edge value of 1 and a face of side -1 in the shell turn an orientation
          // of 1 into -1: the face is then bad for a list of side -1 and not for one of side 1.
          // With kAnySide the orientation is never turned.
          if (edgeSide != kAnySide && edgeSide != GetSideFaceVsShell(_Shell, face)) orientation = -orientation;
          if (cutting.side == ZIMCuttingEdges::kBothSides || orientation == cutting.side)
            _BadFaces.AppendIfAbsent(face);
        }
      }
    }
  }

  void AddFacesBeyondDisconnection() {
    // A copy, because the loop appends to _BadFaces. The faces found beyond are not used as seeds
    // themselves.
    const ZIMListPtrZIMFace seeds = _BadFaces;
    for (ZIMFace* face : seeds) {
      for (ZIMFace* beyond : _Removal.disconnector->PropagatePositionVsDisconnector(face, _Shell)) {
        _BadFaces.AppendIfAbsent(beyond);
      }
    }
    // The option of the newer level, to clean the cuttings as well, is one with the plain call in this platform.
    _Removal.disconnector->CleanDisconnectInfo(_Shell);
  }

  /// The edges of every face that stays, in the cut shell and the others. False on a null shell or face.
  bool FindKeptEdges() {
    // An edge shared by a bad face and a staying one must be in this list, or removing the bad
    // face would destroy it under its neighbour.
    ZIMListPtrZIMShell shells{_Shell};
    if (_Removal.otherShells) shells.AppendMissing(*_Removal.otherShells);
    for (const ZIMShell* shell : shells) {
      ZIM_RETURN_IF_NULL(shell, false);
      for (const ZIMFace* face : shell->GetFaces()) {
        ZIM_RETURN_IF_NULL(face, false);
        // Bad faces are skipped in the cut shell only; a face met in another shell keeps its edges
        // even when it is bad here.
        if (shell == _Shell && _BadFaces.Contains(face)) continue;
        _KeptEdges.AppendMissing(face->GetEdges());
      }
    }
    if (_Removal.edgesToKeep) _KeptEdges.AppendMissing(*_Removal.edgesToKeep);
    return true;
  }

  /// A cutting edge that a kept face still uses must stay; so must one whose only face goes, which becomes free.
  void ProtectCuttingEdges() {
    for (ZIMEdge* edge : _CuttingEdges) {
      const ZIMListPtrZIMFace faces = GetFacesOfEdge(edge, _Shell, _Body, 2);
      int nbBad = 0;
      // With two faces and one bad, 1 < 2 protects the edge and it is not free. With both bad, 2 <
      // 2 fails and the edge may go, unless it is among the kept ones. With a single bad face, 1 <
      // 1 fails too, so the lines after it protect the edge. An edge without faces in the shell is
      // passed over.
      for (const ZIMFace* face : faces) nbBad += _BadFaces.Contains(face);
      if (nbBad < faces.Size()) _ProtectedEdges.AppendIfAbsent(edge);
      if (faces.Size() != 1 || nbBad != 1) continue;
      _ProtectedEdges.AppendIfAbsent(edge);
      // The two lists are filled together so that they stay parallel. An edge that also bounds the
      // neighbour shell is still protected, only not reported.
      if (_Removal.freeEdges && _Removal.freeEdgeValues && !BoundsNeighbourShell(edge)) {
        _Removal.freeEdges->Append(edge);
        _Removal.freeEdgeValues->Append(kFreeEdgeValue);
      }
    }
  }

  bool BoundsNeighbourShell(const ZIMEdge* iEdge) const {
    if (!_Removal.neighbourShell) return false;
    std::array<ZIMFace*, 2> faces{};
    // Only the count is used; the array is there to receive the faces.
    return ZIMTopTools::GetBnddFacesOnShell(iEdge, _Removal.neighbourShell, _Body, faces.data(), 2) > 0;
  }

  void RemoveFace(ZIMFace* iFace) {
    // Journaled while the face is still in the shell and the body. Faces handed back are not
    // deleted, so they get no report.
    if (_Removal.journal && !_Removal.facesHandedBack) JournalRemoval(iFace);
    _Shell->RemoveCell(iFace);
    // The face report is switched off because JournalRemoval has already dealt with the deletion;
    // edges are still reported on request. With facesHandedBack the face has left the shell but
    // stays in the body.
    CleanAndRemove(_Body, _Config, iFace, &_ProtectedEdges, &_KeptEdges, _Removal.journal, _Removal.reportEdges, false,
                   _Removal.facesHandedBack);
  }

  /// A face that the journal has as modified into something else is no deletion: those items go out of sight instead.
  void JournalRemoval(ZIMFace* iFace) {
    ZIMQRXJournalList& journal = *_Removal.journal;
    // Below the level, and for a face without items, the deletion is reported. From the level on,
    // a face with modifications only is not reported as deleted, while one modification beside an
    // item of another type hides the first and still reports the deletion.
    bool isDeleted = true;
    if (HasLevel(ZIMQRXVersionLevel_Draft_R16SP4, _Config, "RemoveBadFaces")) {
      ZIMListPtrZIMQRXJournalItem items;
      journal.SearchReportsAbout(iFace, items);
      isDeleted = items.IsEmpty();
      for (ZIMQRXJournalItem* item : items) {
        if (item && item->GetType() == ZIMQRXJournal::kModification) {
          item->SetActiveMode(false);
        } else {
          isDeleted = true;
        }
      }
    }
    if (isDeleted) journal.Report(ZIMQRXJournal::kDeletion, {iFace}, {});
  }

  ZIMBody* _Body;
  ZIMSoftwareConfiguration* _Config;
  ZIMShell* _Shell;
  const ZIMBadFaceRemoval& _Removal;
  ZIMListPtrZIMFace _BadFaces;
  ZIMListPtrZIMEdge _CuttingEdges;
  // Edges of staying faces and those the caller wants kept. CleanAndRemove takes this list and
  // _ProtectedEdges as its two lists of edges to spare.
  ZIMListPtrZIMEdge _KeptEdges;
  ZIMListPtrZIMEdge _ProtectedEdges;
};

/// The splitting edges of the relimitations, split by side, each with its side for the faces of +1 in the shell.
struct SplittingEdges {
  ZIMListPtrZIMEdge edges;
  ZIMRawCollint sides;
};

// Changes the ribbons as well as reading them: unused nuplets go before the splitting edges are
// asked for, and the exported parts are reset after that. Ranks start at 1, and null ribbons are
// skipped.
void CollectFromRelimitation(ZIMBlendRlm& ioRelimitation, const ZIMShellDisconnection& iDisconnection,
                             SplittingEdges& ioSplitting, ZIMListPtrZIMEdge& ioEdgesToKeep) {
  for (int rank = 1; rank <= ioRelimitation.GetNumberOfRibs(); ++rank) {
    if (ZIMTopRib* ribbon = ioRelimitation.GetRib(rank)) ribbon->RemoveUnusedNuplets(ZIMTopRib::kBothWays, true, true);
  }
  if (const ZIMListPtrZIMEdge* keep = ioRelimitation.GetEdgeToKeep()) ioEdgesToKeep.AppendMissing(*keep);
  ioRelimitation.GetSplittingEdge(ioSplitting.edges, &ioSplitting.sides, true, iDisconnection.splittingEdgeOption,
                                  iDisconnection.usePerEdgeSides);
  // What is exported from now on is the whole of each ribbon.
  for (int rank = 1; rank <= ioRelimitation.GetNumberOfRibs(); ++rank) {
    ZIMTopRib* ribbon = ioRelimitation.GetRib(rank);
    if (!ribbon) continue;
    ribbon->UpdateExportedPart(kAtStart, ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), false);
    ribbon->UpdateExportedPart(kAtEnd, ribbon->GetStartOfRib(), ribbon->GetEndOfRib(), false);
  }
}

/// The lists of side kSideLeft, kSideRight and both; a splitting edge has the per-edge value 1, an edge given by the
/// caller 2.
struct CuttingLists {
  std::array<ZIMListPtrZIMEdge, 3> edges;
  std::array<ZIMRawCollint, 3> edgeSides;
  // Only the first nbLists lists are handed out. A later list brings the earlier ones along, even
  // empty: edges given for both sides alone make it 3.
  std::size_t nbLists = 1;

  void Fill(const SplittingEdges& iSplitting, const ZIMShellDisconnection& iDisconnection) {
    if (iSplitting.edges.Size() != iSplitting.sides.Size()) ThrowInternalError(kCodeImpossibleState);
    constexpr int kSplittingEdgeValue = 1;
    for (int position = 1; position <= iSplitting.edges.Size(); ++position) {
      const int side = iSplitting.sides[position];
      if (side != kSideLeft && side != kSideRight) ThrowInternalError(kCodeImpossibleState);
      const std::size_t list = side == kSideLeft ? 0 : 1;
      edges[list].Append(iSplitting.edges[position]);
      // This value makes FindBadFacesFromCuttingEdges take the edge's orientation as it is in
      // faces of side 1 and reversed in the others. The caller's edges get kAnySide below, so
      // theirs is taken as it is in every face.
      edgeSides[list].Append(kSplittingEdgeValue);
      if (side == kSideRight) nbLists = std::max<std::size_t>(nbLists, 2);
    }
    const std::array<const ZIMListPtrZIMEdge*, 3> given = {iDisconnection.edgesOfSide, iDisconnection.edgesOfOtherSide,
                                                           iDisconnection.edgesOfBothSides};
    for (std::size_t list = 0; list < given.size(); ++list) {
      if (!given[list]) continue;
      for (ZIMEdge* edge : *given[list]) {
        edges[list].Append(edge);
        edgeSides[list].Append(kAnySide);
      }
      nbLists = std::max(nbLists, list + 1);
    }
  }

  std::vector<ZIMCuttingEdges> GetLists() const {
    constexpr std::array<short, 3> kSides = {kSideLeft, kSideRight, ZIMCuttingEdges::kBothSides};
    std::vector<ZIMCuttingEdges> lists;
    // The entries point into this object, which must therefore outlive their use.
    for (std::size_t list = 0; list < nbLists; ++list) lists.push_back({&edges[list], kSides[list], &edgeSides[list]});
    return lists;
  }
};

}  // namespace

void RemoveBadFaces(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMShell* ioShell,
                    std::span<const ZIMCuttingEdges> iCuttingEdges, const ZIMBadFaceRemoval& iRemoval) {
  ZIM_RETURN_IF_NULL(ioShell);
  BadFaceRemoval(iBody, iConfig, ioShell, iRemoval).Run(iCuttingEdges);
}

void DisconnectionShell(ZIMShell* ioShell, ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                        std::span<ZIMBlendRlm* const> iRelimitations, const ZIMShellDisconnection& iDisconnection) {
  SplittingEdges splitting;
  ZIMListPtrZIMEdge edgesToKeep;
  for (ZIMBlendRlm* relimitation : iRelimitations) {
    // A null relimitation ends the call before the shell is cut, but the ribbons of those before
    // it are already updated.
    ZIM_RETURN_IF_NULL(relimitation);
    CollectFromRelimitation(*relimitation, iDisconnection, splitting, edgesToKeep);
  }
  if (iDisconnection.edgesToKeep) edgesToKeep.AppendMissing(*iDisconnection.edgesToKeep);
  ZIM_RETURN_IF_NULL(iBody);

  // Must live until RemoveBadFaces returns, since the removal holds its address and asks it for
  // the faces beyond the cut.
  ZIMTopologicalOperator disconnector(iBody->GetFactory(), ZIMTopData(iConfig, iDisconnection.journal), iBody);
  if (iDisconnection.reportEdges) disconnector.SetEdgeReporting(true);
  disconnector.DisconnectShell(ioShell, iDisconnection.disconnect);

  CuttingLists lists;
  lists.Fill(splitting, iDisconnection);
  ZIMListPtrZIMFace facesToRemove;
  for (ZIMBlendRlm* relimitation : iRelimitations) {
    // These faces are bad without any cutting edge pointing at them; Run adds them to those it
    // finds.
    relimitation->ComputeSelfRelimFacesToDelete(iDisconnection.journal, &facesToRemove, iDisconnection.reportEdges);
  }
  ZIMBadFaceRemoval removal;
  removal.journal = iDisconnection.journal;
  removal.edgesToKeep = &edgesToKeep;
  // Without a disconnection the bad faces do not spread: only those touching a cutting edge and
  // those in facesToRemove go.
  removal.disconnector = iDisconnection.disconnect ? &disconnector : nullptr;
  removal.facesToRemove = &facesToRemove;
  removal.reportEdges = iDisconnection.reportEdges;
  removal.allFacesBad = iDisconnection.allFacesBad;
  removal.otherShells = iDisconnection.otherShells;
  removal.neighbourShell = iDisconnection.neighbourShell;
  removal.freeEdges = iDisconnection.freeEdges;
  removal.freeEdgeValues = iDisconnection.freeEdgeValues;
  removal.usePerEdgeSides = iDisconnection.usePerEdgeSides;
  removal.facesHandedBack = iDisconnection.facesHandedBack;
  RemoveBadFaces(iBody, iConfig, ioShell, lists.GetLists(), removal);

  // An empty shell is accepted when other shells are given. Otherwise the message is written at
  // every level, and the throw depends on the level.
  if (ioShell && !iDisconnection.otherShells && ioShell->GetNbCells() == 0) {
    ZIMQRXOutput::GetOut() << "Après disconnection, il ne reste plus de faces dans le shell "
                           << "\n";
    if (HasLevel(ZIMQRXVersionLevel_Rib_Relim_DisconnectGivesEmptyShell, iConfig, "DisconnectionShell")) {
      ThrowInternalError(kCodeImpossibleState);
    }
  }
}

void CleanAndRemove(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMFace* iFace,
                    const ZIMListPtrZIMEdge* iEdgesToKeep, const ZIMListPtrZIMEdge* iMoreEdgesToKeep,
                    ZIMQRXJournalList* iJournal, bool iReportEdges, bool iReportFaces,
                    ZIMListPtrZIMFace* ioHandedBack) {
  ZIM_RETURN_IF_NULL(iBody && iFace);
  ZIMTopologicalOperator cleaner(iBody->GetFactory(), ZIMTopData(iConfig), iBody);
  const bool reportsFaces = iJournal && iReportFaces;
  if (iJournal && (iReportEdges || iReportFaces)) {
    cleaner.SetJournal(iJournal);
    cleaner.SetEdgeReporting(iReportEdges);
    cleaner.SetFaceReporting(iReportFaces);
  }

  ZIMListPtrZIMEdge edges;
  // The edges are collected before any is destroyed, so the loop does not walk the face's boundary
  // while it changes.
  ZIMTopTools::GetAllEdges(iFace, edges);
  for (ZIMEdge* edge : edges) {
    const bool isKept =
        (iEdgesToKeep && iEdgesToKeep->Contains(edge)) || (iMoreEdgesToKeep && iMoreEdgesToKeep->Contains(edge));
    if (!isKept) cleaner.DestroyEdge(edge);
  }

  // A face that the journal numbers as modified is not reported again as deleted: its items go out of sight.
  if (reportsFaces && HasLevel(ZIMQRXVersionLevel_Draft_PbJournal_RI0345467, iConfig, "CleanAndRemove")) {
    ZIMListPtrZIMQRXJournalItem items;
    iJournal->SearchReportsAbout(iFace, items);
    for (ZIMQRXJournalItem* item : items) {
      ZIM_RETURN_IF_NULL(item);
      const auto info = item->GetAssociatedInfo();
      // Only a modification with a number above 0 counts. With number 0 the item stays active and
      // the face is still reported as deleted.
      if (item->GetType() != ZIMQRXJournal::kModification || !info || info->GetNumber() <= 0) continue;
      item->SetActiveMode(false);
      cleaner.SetFaceReporting(false);
    }
  }

  // Edges that no list keeps have been destroyed by now, even for a face that is handed back.
  if (ioHandedBack) {
    ioHandedBack->Append(iFace);
  } else {
    cleaner.RemoveCell(iFace);
  }
}

void CleanAndRemove(ZIMBody* iBody, ZIMShell* iShell) {
  Required(iBody);
  // The body lets go of the shell before the factory removes it, so that it does not refer to a
  // removed object.
  iBody->RemoveDomain(iShell);
  Required(iBody->GetFactory())->Remove(iShell);
}
