/*
 * Copies a graph of objects from the bottom up. Add queues an object or records an imposed image;
 * Run then settles what each queued object uses before the object itself, because Duplicate is
 * handed this manager to look up the images of the parts. _Images keeps the results from run to
 * run, and _Met the objects walked, by which ReadImage tells a shared object from one that was not
 * reached.
 */
#include "geometry/ZIMCloneManager.h"

#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMMacroPoint.h"

namespace {

/// Whether the image can stand where the object does.
bool IsOfSameNature(const ZIMGeometry& iObject, const ZIMGeometry& iImage) {
  // These two kinds ask for the exact type, so they are tested before the families, where one kind
  // of point may replace another.
  if (iObject.IsATypeOf(kMacroPointType) || iObject.IsATypeOf(kPointOnEdgeCurveType)) {
    return iObject.GetGeometricType() == iImage.GetGeometricType();
  }
  for (const ZIMGeometricType family : {kPointType, kCurveType, kSurfaceType, kLawType}) {
    if (iObject.IsATypeOf(family)) return iImage.IsATypeOf(family);
  }
  return iObject.GetGeometricType() == iImage.GetGeometricType();
}

/// The copy of the holder must have a copy of the part.
bool IsOwnPart(const ZIMGeometry& iHolder, const ZIMGeometry& iPart) {
  return (iHolder.IsATypeOf(kVertexType) && iPart.IsATypeOf(kMacroPointType)) ||
         (iHolder.IsATypeOf(kFaceType) && iPart.IsATypeOf(kLoopType)) ||
         (iHolder.IsATypeOf(kVolumeType) && iPart.IsATypeOf(kShellType));
}

ZIMMacroPoint* MacroPointOf(const ZIMGeometry* iVertex) {
  ZIMMacroPoint* found = nullptr;
  iVertex->VisitUsed([&](ZIMGeometry* iUsed) {
    if (!found) found = ZIMCast<ZIMMacroPoint>(iUsed);
  });
  return found;
}

}  // namespace

void ZIMCloneManager::Add(ZIMGeometry* iObject, ZIMGeometry* iImage) {
  if (!iObject) return;
  if (iObject->GetFactory() != _Factory || (iImage && iImage->GetFactory() != _Factory)) {
    throw ZIMGeometricObjectsInternalError("An object to clone belongs to another factory");
  }
  if (!iImage) return _ToCopy.push_back(iObject);
  if (!IsOfSameNature(*iObject, *iImage)) {
    throw ZIMGeometricObjectsInternalError("An imposed image is not of the nature of its object");
  }
  // An object that already has an image, imposed or copied by an earlier run, keeps it, and is not
  // marked as imposed now.
  if (_Images.try_emplace(iObject, iImage).second) _Imposed.insert(iObject);
}

void ZIMCloneManager::Run() {
  const std::vector<ZIMGeometry*> toCopy = std::exchange(_ToCopy, {});
  const ObjectSet added(toCopy.begin(), toCopy.end());
  ObjectSet visited;
  for (ZIMGeometry* object : toCopy) Resolve(object, added, visited);
  _Met.merge(visited);
}

ZIMGeometry* ZIMCloneManager::Find(const ZIMGeometry* iObject) const {
  const auto found = _Images.find(iObject);
  return found == _Images.end() ? nullptr : found->second;
}

/// Settles what lies under the object, then the object itself. Returns whether another object stands for it.
bool ZIMCloneManager::Resolve(ZIMGeometry* iObject, const ObjectSet& iAdded, ObjectSet& ioVisited) {
  // An object imposed as its own image counts as unchanged, so it does not force a copy of what
  // holds it.
  if (const ZIMGeometry* image = Find(iObject)) return image != iObject;
  // An object visited but without an image is shared so far, so a second path to it answers false.
  // Marking it before the descent also ends any cycle.
  if (!ioVisited.insert(iObject).second) return false;
  const bool isAdded = iAdded.contains(iObject);
  const bool isSurface = iObject->IsATypeOf(kSurfaceType);
  if (isSurface && !isAdded) return false;

  bool isAboveImage = false;
  // The |= does not stop at the first true, so each used object is settled even when an earlier
  // one has an image.
  const auto resolve = [&](ZIMGeometry* iUsed) { isAboveImage |= Resolve(iUsed, iAdded, ioVisited); };
  if (isSurface) {
    iObject->VisitEssential(resolve);
  } else {
    iObject->VisitUsed(resolve);
  }
  if (!isAdded && !isAboveImage && _Type == ZIMCloneType::kShallow) return false;
  Copy(iObject);
  return true;
}

void ZIMCloneManager::Copy(ZIMGeometry* iObject) {
  // A shallow walk may have left the holder's own parts shared. They are copied first, so that
  // Duplicate finds their images.
  iObject->VisitUsed([&](ZIMGeometry* iUsed) {
    if (IsOwnPart(*iObject, *iUsed) && !Find(iUsed)) Copy(iUsed);
  });
  ZIMGeometry* image = iObject->Duplicate(*this);
  _Images[iObject] = image;
  _Copied.push_back(iObject);
  if (iObject->IsATypeOf(kEdgeType) && !_Imposed.empty()) GivePointsToImposedVertices(iObject);
}

// For each imposed vertex of the edge, takes the edge's points that lie in the old vertex's macro
// point, and adds their images to the macro point of the new vertex.
void ZIMCloneManager::GivePointsToImposedVertices(const ZIMGeometry* iEdge) const {
  iEdge->VisitUsed([&](ZIMGeometry* iVertex) {
    if (!iVertex->IsATypeOf(kVertexType) || !_Imposed.contains(iVertex)) return;
    const ZIMMacroPoint* source = MacroPointOf(iVertex);
    ZIMMacroPoint* target = MacroPointOf(Find(iVertex));
    if (!source || !target) return;
    iEdge->VisitUsed([&](ZIMGeometry* iUsed) {
      ZIMPoint* point = ZIMCast<ZIMPoint>(iUsed);
      if (point && source->IsContaining(point)) target->AddPoint((*this)(point));
    });
  });
}

void ZIMCloneManager::WriteReport(ZIMQRXJournalList* ioJournal, ZIMQRXJournal::Type iType, ZIMGeometry* iObject) const {
  if (!ioJournal) return;
  const auto report = [&](ZIMGeometry* iSource) {
    if (ZIMGeometry* image = Find(iSource)) ioJournal->Report(iType, {iSource}, {image});
  };
  if (iObject) return report(iObject);
  for (ZIMGeometry* copied : _Copied) {
    if (copied->IsATypeOf(kFaceType)) report(copied);
  }
}
