/*
 * Brings a target body in line with a source by copying what was touched and whatever holds it,
 * and by sharing the rest. `Run` first climbs from the touched objects and collects in `_Pending`
 * each one that may be copied, then descends from the source's domains, copying pending objects
 * and swapping the copies into their holders. `_Images` maps originals to their copies during one
 * run, while the target's `_CopyTags` carries the same relation to later duplicators. Unless
 * source and target are one body, a last pass freezes what both now reach. The lookups by cell or
 * domain read the same images, so they tell of copies once `Run` is over.
 */
#include "topology/ZIMSmartBodyDuplicator.h"

#include <algorithm>

#include "base/ZIMError.h"
#include "base/ZIMInlineVector.h"
#include "base/fault_injection.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topology/ZIMWire.h"
#include "topology/bad_topology.h"

namespace {

/// Whether a domain of that type in the body holds the cell directly.
bool IsHeldBy(const ZIMCell* iCell, ZIMGeometricType iType, const ZIMBody* iBody) {
  return std::ranges::any_of(iCell->GetUses(), [&](const ZIMCellUse* use) {
    return use->domain->IsATypeOf(iType) && use->domain->IsInBody(iBody);
  });
}

// Only the two extreme positions count: a wire of three edges is asked for its vertices 0 and 3,
// and a vertex between two of its edges gives false.
bool IsEndOfWire(const ZIMVertex* iVertex, const ZIMBody* iBody) {
  for (const ZIMEdge* edge : iVertex->GetAllEdges()) {
    for (const ZIMCellUse* use : edge->GetUses()) {
      const ZIMWire* wire = ZIMCast<ZIMWire>(use->domain);
      if (!wire || !wire->IsInBody(iBody)) continue;
      if (wire->GetVertex(0) == iVertex || wire->GetVertex(wire->GetNbCells()) == iVertex) return true;
    }
  }
  return false;
}

/// Puts a new cell or domain in the place of an old one, directly under the holder.
void ReplacePart(ZIMTopology* ioHolder, ZIMTopology* iOld, ZIMTopology* iNew) {
  // An edge is a cell too, so it must be tested before the last branch: its parts are vertices,
  // whereas other cells hold domains.
  if (ZIMDomain* domain = ZIMCast<ZIMDomain>(ioHolder)) {
    domain->ReplaceCell(static_cast<ZIMCell*>(iOld), static_cast<ZIMCell*>(iNew));
  } else if (ZIMEdge* edge = ZIMCast<ZIMEdge>(ioHolder)) {
    edge->ReplaceVertex(static_cast<ZIMVertex*>(iOld), static_cast<ZIMVertex*>(iNew));
  } else {
    static_cast<ZIMCell*>(ioHolder)->ReplaceDomain(static_cast<ZIMDomain*>(iOld), static_cast<ZIMDomain*>(iNew));
  }
}

}  // namespace

ZIMSmartBodyDuplicator::ZIMSmartBodyDuplicator(ZIMBody* ioTarget, ZIMBody* iSource, const ZIMTopData& iData)
    : _Target(ioTarget), _Source(iSource), _Data(iData) {
  // Copies are remembered by tag and found again through the target's factory, so both bodies must
  // belong to it.
  if (!_Target || !_Source || _Target->GetFactory() != _Source->GetFactory()) {
    throw ZIMTopObjInputError("A duplication needs a source and a target in one factory.");
  }
  if (!_Target->IsModifiable()) ThrowBadTopology();
}

void ZIMSmartBodyDuplicator::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  // The marks are gathered before they are cleared; from here on `_Pending` alone says what is to
  // be copied.
  for (const ZIMTopology* touched : _Source->GetTouched()) MarkUpwards(touched);
  _Source->ClearTouchMarks();

  for (int index = 1; index <= _Source->GetNbDomains(); ++index) {
    ZIMLocation location = ZIMLocation::kFull;
    ZIMDomain* domain = _Source->GetDomain(index, &location);
    // Read before `Duplicate`, which may record a newer image: this is what the target may still
    // hold from an earlier run, and what the new image replaces.
    ZIMDomain* present = static_cast<ZIMDomain*>(GetPresentImage(domain));
    ZIMDomain* image = static_cast<ZIMDomain*>(Duplicate(domain));
    _Target->ReplaceDomain(present, image);
    _Target->AddDomain(image, location);
  }
  if (!IsInPlace()) FreezeWhatIsShared();
}

ZIMCell* ZIMSmartBodyDuplicator::GetDuplicatedCell(const ZIMCell* iCell) const {
  return static_cast<ZIMCell*>(FindImage(iCell));
}

ZIMDomain* ZIMSmartBodyDuplicator::GetDuplicatedDomain(const ZIMDomain* iDomain) const {
  return static_cast<ZIMDomain*>(FindImage(iDomain));
}

bool ZIMSmartBodyDuplicator::SharesFacesOf(const ZIMDomain* iDomain) const {
  if (!iDomain) return true;
  // The faces that a shell of the source holds directly are in the source with it: only their images are asked.
  if (iDomain->GetDimension() == kFaceDimension && iDomain->IsInBody(_Source)) {
    for (int position = 1; position <= iDomain->GetNbCells(); ++position) {
      const ZIMCell* face = iDomain->GetCell(position);
      if (GetPresentImage(face) != face) return false;
    }
    return true;
  }
  return std::ranges::all_of(iDomain->GetFaces(), [&](const ZIMFace* iFace) { return FindImage(iFace) == iFace; });
}

ZIMTopology* ZIMSmartBodyDuplicator::FindImage(const ZIMTopology* iObject) const {
  // An original replaced in place may have left the source, but `_Images` still knows it.
  const bool isKnown = iObject && (_Images.Contains(iObject) || iObject->IsInBody(_Source));
  return isKnown ? GetPresentImage(iObject) : nullptr;
}

// Marking

bool ZIMSmartBodyDuplicator::MayBeCopied(const ZIMTopology* iObject) const {
  if (!iObject->IsInBody(_Source)) return false;
  if (_IsFull) return true;
  // An edge that both a wire and a loop hold may be copied, but the climb then marks the wire and
  // not the loop, which the last line refuses.
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iObject)) return IsHeldBy(edge, kWireType, _Source);
  if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iObject)) {
    return IsHeldBy(vertex, kVertexInVolumeType, _Source) ||
           std::ranges::any_of(vertex->GetAllEdges(), [&](const ZIMEdge* edge) { return MayBeCopied(edge); });
  }
  return !iObject->IsATypeOf(kFaceType) && !iObject->IsATypeOf(kLoopType);
}

void ZIMSmartBodyDuplicator::MarkUpwards(const ZIMTopology* iObject) {
  // Objects reached again by another path stop here, and so does the climb at one that may not be
  // copied. Each holder has to be marked as well, since `Duplicate` does not look into an object
  // that is not pending.
  if (_Pending.Contains(iObject) || !MayBeCopied(iObject)) return;
  _Pending.Insert(iObject);
  if (const ZIMDomain* domain = ZIMCast<ZIMDomain>(iObject)) {
    for (const ZIMCell* bounded : domain->GetBoundedCells()) MarkUpwards(bounded);
    return;
  }
  for (const ZIMCellUse* use : static_cast<const ZIMCell*>(iObject)->GetUses()) MarkUpwards(use->domain);
  // Edges hold their vertices without a domain between them, so the uses alone would miss them.
  if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iObject)) {
    for (const ZIMEdge* edge : vertex->GetAllEdges()) MarkUpwards(edge);
  }
}

// Copying

/// What stands for the object in the target so far: its image from this duplication or an earlier one, else itself.
ZIMTopology* ZIMSmartBodyDuplicator::GetPresentImage(const ZIMTopology* iObject) const {
  if (ZIMTopology* const* image = _Images.Find(iObject)) return *image;
  // The tag may lead to nothing, or to a copy that has since left the target; the object then
  // stands for itself again.
  if (const auto tag = _Target->_CopyTags.find(iObject->GetTag()); tag != _Target->_CopyTags.end()) {
    ZIMTopology* copy = ZIMCast<ZIMTopology>(_Target->GetFactory()->FindByTag(tag->second));
    if (copy && copy->IsInBody(_Target)) return copy;
  }
  return const_cast<ZIMTopology*>(iObject);
}

ZIMTopology* ZIMSmartBodyDuplicator::Duplicate(ZIMTopology* iObject) {
  ZIMTopology* image = GetPresentImage(iObject);
  // Taken out before its parts are visited, so an object under several holders is copied once and
  // the later holders get the same image.
  if (!_Pending.Remove(iObject)) return image;
  // A modifiable earlier copy is updated as it stands; a frozen one serves as the model for a new
  // copy.
  const bool isTargetsOwn = (image != iObject || IsInPlace()) && image->IsModifiable();
  if (!isTargetsOwn) image = Copy(iObject, image);

  // The image still holds the parts of the original.
  ZIMInlineVector<ZIMTopology*, 8> parts;
  // Collected first, because in place the image can be the object itself, whose parts the
  // replacements below change.
  iObject->VisitUsed([&](ZIMGeometry* used) {
    ZIMTopology* part = ZIMCast<ZIMTopology>(used);
    if (part && (_Pending.Contains(part) || _Images.Contains(part))) parts.push_back(part);
  });
  for (ZIMTopology* part : parts) {
    ZIMTopology* present = GetPresentImage(part);
    ZIMTopology* partImage = Duplicate(part);
    // A fresh copy holds the original part, but one made from an earlier copy may hold that copy's
    // part. If face F became F1 in an earlier run and becomes F2 now, the holder's image may have
    // F or F1, and either must give way to F2.
    if (partImage != part) ReplacePart(image, part, partImage);
    if (partImage != present && present != part) ReplacePart(image, present, partImage);
  }
  return image;
}

/// Copies the model, which is the original or a frozen earlier copy of it, with the same parts.
ZIMTopology* ZIMSmartBodyDuplicator::Copy(ZIMTopology* iOriginal, ZIMTopology* iModel) {
  if (const ZIMDomain* domain = ZIMCast<ZIMDomain>(iModel)) {
    SetImage(iOriginal, _Target->CopyDomain(domain));
    return *_Images.Find(iOriginal);
  }
  ZIMCell* original = static_cast<ZIMCell*>(iOriginal);
  ZIMCell* model = static_cast<ZIMCell*>(iModel);
  ZIMCell* copy = CopyCell(original, model);
  SetImage(original, copy);
  ZIMTopCutting::PassToCopy(model, copy);
  // Whether to report is judged on the original, which has its place in the source, but the
  // journal names the model, which may be an earlier copy. The original must still be under its
  // wire or volume here; its holder is changed only after `Duplicate` returns.
  if (ZIMQRXJournalList* journal = _Data.GetJournal(); journal && IsReported(original)) {
    journal->Report(ZIMQRXJournal::Type::kModification, {model}, {copy});
  }
  return copy;
}

ZIMCell* ZIMSmartBodyDuplicator::CopyCell(const ZIMCell* iOriginal, const ZIMCell* iModel) {
  if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iModel)) return _Target->CopyVertex(vertex);
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iModel)) return _Target->CopyEdge(edge);
  if (const ZIMVolume* volume = ZIMCast<ZIMVolume>(iModel)) return _Target->CopyVolume(volume);
  ZIMFace* copy = _Target->CopyFace(static_cast<const ZIMFace*>(iModel));
  // The face's copy comes with domains of its own, paired here by position with the original's.
  // `Duplicate` then finds these images and does not copy the loops a second time.
  for (int index = 1; index <= std::min(iOriginal->GetNbDomains(), copy->GetNbDomains()); ++index) {
    SetImage(iOriginal->GetDomain(index), copy->GetDomain(index));
  }
  return copy;
}

void ZIMSmartBodyDuplicator::SetImage(const ZIMTopology* iOriginal, ZIMTopology* iImage) {
  _Images[iOriginal] = iImage;
  if (!IsInPlace()) _Target->_CopyTags[iOriginal->GetTag()] = iImage->GetTag();
}

bool ZIMSmartBodyDuplicator::IsReported(const ZIMCell* iCell) const {
  if (const ZIMVertex* vertex = ZIMCast<ZIMVertex>(iCell)) {
    return IsHeldBy(vertex, kVertexInVolumeType, _Source) || IsEndOfWire(vertex, _Source);
  }
  return iCell->IsATypeOf(kFaceType) || IsHeldBy(iCell, kWireType, _Source);
}

void ZIMSmartBodyDuplicator::FreezeWhatIsShared() {
  const auto freezeIfShared = [&](ZIMGeometry* object) {
    if (!object->IsModifiable()) return;
    const ZIMTopology* part = ZIMCast<ZIMTopology>(object);
    // Geometry that is not topology is shared by original and copy, so it is frozen without asking
    // for an image.
    if (!part || GetPresentImage(part) == part) object->Freeze();
  };
  _Source->VisitUsed(freezeIfShared);
  // Originals that were copied stay modifiable, so what they hold has to be visited separately.
  for (const auto& [original, image] : _Images) {
    if (original->IsModifiable()) original->VisitUsed(freezeIfShared);
  }
}
