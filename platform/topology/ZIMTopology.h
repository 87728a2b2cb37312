#pragma once

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMGeometry.h"
#include "math/ZIMMathBox.h"
#include "topology/topology_types.h"

/// What cells and domains have in common.
///
/// Both may be shared between bodies, so whatever looks upwards is asked relative to a body. Editing checks no
/// consistency, but changing the links or the geometry of a frozen object throws "TopOpIntBadTopology".
class ZIMTopology : public ZIMGeometry {
 public:
  static constexpr ZIMGeometricType kType = kTopologyType;

  /// The body that created it; null once that body is removed.
  ZIMBody* GetCreationBody() const;

  /// Whether a chain of upward links reaches the body, or any body when it is null.
  virtual bool IsInBody(const ZIMBody* iBody) const = 0;
  /// Created by that body, live, and in none of its domains.
  bool IsFreeIn(const ZIMBody* iBody) const;
  /// Whether an operator on that body may edit it in place: it is modifiable, and in the body or created by it.
  bool IsOwnedBy(const ZIMBody* iBody) const;

  /// Encloses it and its gaps; empty without geometry.
  virtual ZIMMathBox GetBoundingBox() const = 0;

  /// Asks the next smart duplication of that body to copy it. Allowed on a frozen object.
  void Touch(ZIMBody* iBody);
  bool IsTouched(const ZIMBody* iBody) const;

 protected:
  using ZIMGeometry::ZIMGeometry;

  bool WasCreatedBy(const ZIMBody* iBody) const;
  /// A new object of the same class, remembering the same creation body until a cloned body claims it.
  template <class T, class... Arguments>
  T* MakeClone(Arguments... iArguments) const;
  /// Throws when it is frozen.
  void RequireModifiable() const;

 private:
  friend class ZIMBody;

  int _CreationBodyTag = 0;  // A tag, because the body's storage may go first.
  bool _AwaitsBody = true;   // Cloned or read, and not yet claimed by a body that was cloned or read with it.
};

template <class T, class... Arguments>
T* ZIMTopology::MakeClone(Arguments... iArguments) const {
  T* clone = GetFactory()->template Make<T>(iArguments...);
  static_cast<ZIMTopology*>(clone)->_CreationBodyTag = _CreationBodyTag;
  return clone;
}
