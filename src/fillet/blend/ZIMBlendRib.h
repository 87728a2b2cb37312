#pragma once

#include "ribbon/propagation/ZIMTopRib.h"

class ZIMEdgeRibbon;

/// The ribbon of a fillet.
class ZIMBlendRib : public ZIMTopRib {
 public:
  ZIMBlendRib* GetAsBlendRib() override { return this; }

  /// The chain of edges that it rolls along; not owned.
  ZIMEdgeRibbon* GetSA(int iIndex = 0) const;
  /// The face of the other support that faces the relimiting face and the skin face along the ribbon; null for null
  /// faces.
  ZIMFace* GetOtherSupportFace(ZIMFace* iRelimitingFace, ZIMFace* iSkinFace);
};
