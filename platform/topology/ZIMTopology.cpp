/*
 * Answers how an object relates to a body and lets that body note it as touched. The creation body
 * is kept as a tag and looked up in the factory on demand, while touched tags are stored in the
 * body, leaving the object unchanged.
 */
#include "topology/ZIMTopology.h"

#include "topology/ZIMBody.h"
#include "topology/bad_topology.h"

ZIMBody* ZIMTopology::GetCreationBody() const {
  const ZIMGeoFactory* factory = GetFactory();
  return factory && _CreationBodyTag != 0 ? ZIMCast<ZIMBody>(factory->FindByTag(_CreationBodyTag)) : nullptr;
}

bool ZIMTopology::WasCreatedBy(const ZIMBody* iBody) const {
  // Compares the factories too, since an equal tag in another factory would not identify the same
  // body.
  return iBody && iBody->GetTag() == _CreationBodyTag && iBody->GetFactory() == GetFactory();
}

bool ZIMTopology::IsFreeIn(const ZIMBody* iBody) const {
  return WasCreatedBy(iBody) && !IsRemoved() && !IsInBody(iBody);
}

bool ZIMTopology::IsOwnedBy(const ZIMBody* iBody) const {
  return iBody && IsModifiable() && (WasCreatedBy(iBody) || IsInBody(iBody));
}

void ZIMTopology::Touch(ZIMBody* iBody) {
  ZIM_RETURN_IF_NULL(iBody);
  iBody->_TouchedTags.Insert(GetTag());
}

bool ZIMTopology::IsTouched(const ZIMBody* iBody) const { return iBody && iBody->_TouchedTags.Contains(GetTag()); }

void ZIMTopology::RequireModifiable() const {
  if (!IsModifiable()) ThrowBadTopology();
}
