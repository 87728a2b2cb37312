/*
 * Ties each cell of a model to its object and its information record through two attributes, whose
 * keys are drawn afresh for each container. The setters attach a pointer after checking its type
 * and that the place is free, and the getters read it back. Removal walks the owned objects to
 * reach their cells, so it has to come before those objects are deleted. Clear and
 * DeleteInfoObjects keep that order, each for its own half.
 */
#include "healing/model/ZIMTopOpContainer.h"

#include "base/process_services.h"
#include "healing/model/ZIMInfoTopObject.h"
#include "healing/model/ZIMTopOpEdge.h"
#include "healing/model/ZIMTopOpFace.h"
#include "healing/model/ZIMTopOpLoopCorner.h"
#include "healing/model/ZIMTopOpSmoothSector.h"
#include "healing/model/ZIMTopOpVertex.h"
#include "math/ZIMTolerance.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"

namespace {

ZIMTopOpType TypeOf(const ZIMCell& iCell) {
  switch (iCell.GetDimension()) {
    case kVertexDimension: return ZIMTopOpType::kVertex;
    case kEdgeDimension: return ZIMTopOpType::kEdge;
    case kFaceDimension: return ZIMTopOpType::kFace;
    default: ThrowBadTopology();
  }
}

template <class Object>
Object* FindAttached(const ZIMCell& iCell, int iKey) {
  const ZIMAttributeValue* value = iCell.GetAttribute(iKey);
  // The pointer was stored as a void*, so Object must be the very type it had when it was
  // attached: ZIMTopOpObject under the object key, ZIMInfoTopObject under the record key.
  return value ? static_cast<Object*>(std::get<void*>(*value)) : nullptr;
}

template <class Objects>
void Detach(const Objects& iObjects, int iKey) {
  for (const auto& object : iObjects)
    if (ZIMCell* cell = object->GetCell()) cell->RemoveAttribute(iKey);
}

}  // namespace

ZIMTopOpContainer::ZIMTopOpContainer(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody)
    : _Body(iBody),
      _Factory(iFactory),
      _TopData(iData),
      _ObjectKey(ZIMGiveUniqueAttributeKey()),
      _InfoKey(ZIMGiveUniqueAttributeKey()) {
  // Without a factory or a body the three tolerances stay at 0.
  ZIM_RETURN_IF_NULL(iFactory && iBody);
  _Resolution = iFactory->GetResolution();
  _AngularTolerance = ZIMGetQRXInternalTol(iFactory).GetSmoothAngle();
  _Tolerance = ZIMGetTolerance(iFactory).GetUnitLength();
}

ZIMTopOpContainer::~ZIMTopOpContainer() {
  // The members still exist here, so the cells can be reached through them; afterwards the cells
  // would keep pointers to deleted objects.
  ZIMTopOpContainer::RemoveModelAttributes();
  ZIMTopOpContainer::RemoveInfoAttributes();
}

ZIMBody* ZIMTopOpContainer::GetBody() const {
  ZIM_RETURN_IF_NULL(_Body, nullptr);
  return _Body;
}

ZIMGeoFactory* ZIMTopOpContainer::GetFactory() const {
  ZIM_RETURN_IF_NULL(_Factory, nullptr);
  return _Factory;
}

ZIMSoftwareConfiguration* ZIMTopOpContainer::GetSoftwareConfiguration() const {
  ZIM_RETURN_IF_NULL(_TopData.GetSoftwareConfiguration(), nullptr);
  return _TopData.GetSoftwareConfiguration();
}

ZIMTopOpObject* ZIMTopOpContainer::GetTopOpObject(const ZIMCell* iCell) const {
  ZIM_RETURN_IF_NULL(iCell, nullptr);
  if (iCell->GetDimension() > kFaceDimension) ThrowBadTopology();
  return FindAttached<ZIMTopOpObject>(*iCell, _ObjectKey);
}

void ZIMTopOpContainer::SetTopOpObject(ZIMCell* ioCell, ZIMTopOpObject* iObject) {
  ZIM_RETURN_IF_NULL(ioCell && iObject);
  if (HasTopOpObject(ioCell) || !iObject->IsType(TypeOf(*ioCell))) ThrowBadTopology();
  // Set before the attribute is put, so that a removal is not skipped if putting it fails halfway.
  _AreObjectsAttached = true;
  ioCell->PutAttribute(_ObjectKey, static_cast<void*>(iObject));
}

ZIMInfoTopObject* ZIMTopOpContainer::GetInfoObject(const ZIMCell* iCell) const {
  ZIM_RETURN_IF_NULL(iCell, nullptr);
  return FindAttached<ZIMInfoTopObject>(*iCell, _InfoKey);
}

void ZIMTopOpContainer::SetInfoObject(ZIMCell* ioCell, ZIMInfoTopObject* iRecord) {
  ZIM_RETURN_IF_NULL(ioCell && iRecord);
  if (GetInfoObject(ioCell) || !iRecord->IsOfType(TypeOf(*ioCell))) ThrowBadTopology();
  _AreRecordsAttached = true;
  ioCell->PutAttribute(_InfoKey, static_cast<void*>(iRecord));
}

void ZIMTopOpContainer::RemoveModelAttributes() {
  // The flag is cleared as it is read, so a second call, such as the destructor's after Clear,
  // does not walk the objects again.
  if (!std::exchange(_AreObjectsAttached, false)) return;
  Detach(_Vertices, _ObjectKey);
  Detach(_Edges, _ObjectKey);
  Detach(_Faces, _ObjectKey);
}

void ZIMTopOpContainer::RemoveInfoAttributes() {
  if (std::exchange(_AreRecordsAttached, false)) Detach(_InfoObjects, _InfoKey);
}

void ZIMTopOpContainer::Clear() {
  // Must come first: once the vectors are empty, no cell can be found to detach.
  RemoveModelAttributes();
  _Vertices.clear();
  _Edges.clear();
  _Faces.clear();
  _LoopCorners.clear();
  _SmoothSectors.clear();
}

void ZIMTopOpContainer::DeleteInfoObjects() {
  RemoveInfoAttributes();
  _InfoObjects.clear();
}
