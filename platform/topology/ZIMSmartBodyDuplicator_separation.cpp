// Separating a shell from another with which it shares cells.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/faults.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

/// Gives a shell copies of the cells that it shares with another, and of the cells above them that it may not edit.
/// A cell that only this shell uses, and that the body owns, is edited in place.
class ShellSeparator {
 public:
  ShellSeparator(ZIMBody* ioBody, ZIMShell* ioOther, ZIMQRXJournalList* iJournal,
                 std::vector<std::pair<ZIMFace*, ZIMFace*>>* oReplacedFaces)
      : _Body(ioBody), _Other(ioOther), _Journal(iJournal), _ReplacedFaces(oReplacedFaces) {}

  void Run(const ZIMShell* iShell) {
    for (const ZIMFace* face : iShell->GetFaces()) _Shared.insert(face);
    for (const ZIMEdge* edge : iShell->GetEdges()) _Shared.insert(edge);
    for (const ZIMVertex* vertex : iShell->GetVertices()) _Shared.insert(vertex);

    const ZIMListPtrZIMFace faces = _Other->GetFaces();
    for (const ZIMFace* face : faces) _OtherFaces.insert(face);
    for (ZIMVertex* vertex : _Other->GetVertices()) {
      if (_Shared.contains(vertex)) CopyVertex(vertex);
    }
    for (ZIMEdge* edge : _Other->GetEdges()) UpdateEdge(edge);
    for (ZIMFace* face : faces) UpdateFace(face);
  }

 private:
  /// Only this shell uses it, the body owns it, and its loops may change.
  bool IsOwnFace(const ZIMFace* iFace) const {
    if (!iFace->IsOwnedBy(_Body)) return false;
    const auto& uses = iFace->GetUses();
    if (!std::ranges::all_of(uses, [&](const ZIMCellUse* use) { return use->domain == _Other; })) return false;
    return std::ranges::all_of(iFace->GetBoundingDomains(), &ZIMDomain::IsModifiable);
  }

  /// The body owns it, and it bounds only faces of this shell that may be edited.
  bool IsOwnEdge(const ZIMEdge* iEdge) const {
    if (!iEdge->IsOwnedBy(_Body)) return false;
    return std::ranges::all_of(iEdge->GetUses(), [&](const ZIMCellUse* use) {
      return std::ranges::all_of(use->domain->GetBoundedCells(), [&](const ZIMCell* bounded) {
        const ZIMFace* face = ZIMCast<ZIMFace>(bounded);
        return face && _OtherFaces.contains(face) && !_Shared.contains(face) && IsOwnFace(face);
      });
    });
  }

  ZIMCell* GetImage(const ZIMCell* iCell) const {
    const auto image = _Images.find(iCell);
    return image == _Images.end() ? nullptr : image->second;
  }

  void SetImage(const ZIMCell* iOriginal, ZIMCell* iCopy) {
    _Images.emplace(iOriginal, iCopy);
    // The copy lies where the original lies; what lies on the original stays with it, in the other shell.
    ZIMTopCutting::InheritAsGuest(iOriginal, iCopy);
  }

  void CopyVertex(ZIMVertex* iVertex) { SetImage(iVertex, _Body->CopyVertex(iVertex)); }

  void UpdateEdge(ZIMEdge* iEdge) {
    ZIMVertex* ends[] = {iEdge->GetStartVertex(), iEdge->GetEndVertex()};
    const bool hasNewEnd = std::ranges::any_of(ends, [&](const ZIMVertex* end) { return end && GetImage(end); });
    ZIMEdge* target = iEdge;
    if (_Shared.contains(iEdge) || (hasNewEnd && !IsOwnEdge(iEdge))) {
      target = _Body->CopyEdge(iEdge);
      SetImage(iEdge, target);
    }
    for (ZIMVertex* end : ends) {
      if (ZIMCell* image = end ? GetImage(end) : nullptr) target->ReplaceVertex(end, static_cast<ZIMVertex*>(image));
    }
  }

  void UpdateFace(ZIMFace* iFace) {
    const ZIMListPtrZIMEdge edges = iFace->GetEdges();
    const bool hasNewEdge = std::ranges::any_of(edges, [&](const ZIMEdge* edge) { return GetImage(edge); });
    ZIMFace* target = iFace;
    if (_Shared.contains(iFace) || (hasNewEdge && !IsOwnFace(iFace))) {
      target = _Body->CopyFace(iFace);
      SetImage(iFace, target);
    }
    for (const ZIMEdge* edge : edges) {
      ZIMCell* image = GetImage(edge);
      if (!image) continue;
      for (ZIMDomain* loop : target->GetBoundingDomains()) loop->ReplaceCell(edge, image);
    }
    if (target == iFace) return;
    _Other->ReplaceCell(iFace, target);
    if (_ReplacedFaces) _ReplacedFaces->emplace_back(iFace, target);
    if (_Journal) _Journal->Report(ZIMQRXJournal::Type::kModification, {iFace}, {target});
  }

  ZIMBody* _Body;
  ZIMShell* _Other;
  ZIMQRXJournalList* _Journal;
  std::vector<std::pair<ZIMFace*, ZIMFace*>>* _ReplacedFaces;
  std::unordered_set<const ZIMCell*> _Shared;
  std::unordered_set<const ZIMFace*> _OtherFaces;
  std::unordered_map<const ZIMCell*, ZIMCell*> _Images;
};

bool IsTopLevelIn(const ZIMDomain* iDomain, const ZIMBody* iBody) {
  return std::ranges::find(iDomain->GetBodies(), iBody) != iDomain->GetBodies().end();
}

}  // namespace

void SeparateShells(ZIMBody* ioBody, ZIMShell* iShell, ZIMQRXJournalList* iJournal, ZIMSoftwareConfiguration* iConfig,
                    ZIMShell*& ioOther, std::vector<std::pair<ZIMFace*, ZIMFace*>>* oReplacedFaces) {
  (void)iConfig;
  ZIM_RETURN_IF_NULL(ioBody && iShell && ioOther);
  if (!ioBody->IsModifiable()) ThrowBadTopology();

  if (ioOther == iShell) {
    // One shell: the other becomes a new shell of the body, which the separation then fills with copies.
    ZIMShell* copy = static_cast<ZIMShell*>(ioBody->CopyDomain(iShell));
    copy->SetLocation(ZIMLocation::kFull);
    ioBody->AddDomain(copy);
    ioOther = copy;
  } else if (!ioOther->IsModifiable()) {
    if (!IsTopLevelIn(ioOther, ioBody)) ThrowBadTopology();
    ZIMShell* copy = static_cast<ZIMShell*>(ioBody->CopyDomain(ioOther));
    ioBody->ReplaceDomain(ioOther, copy);
    ioOther = copy;
  }
  ShellSeparator(ioBody, ioOther, iJournal, oReplacedFaces).Run(iShell);
}
