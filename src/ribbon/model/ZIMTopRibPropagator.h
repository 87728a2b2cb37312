/*
 * Holds the ribbon, the direction and the configuration that a concrete propagator uses in its own
 * Run. The pointers are kept as given and not deleted here.
 */
#pragma once

#include "frame/ZIMTopRibObject.h"
#include "ribbon/model/ribbon_types.h"

/// A way of growing a ribbon in one direction.
class ZIMTopRibPropagator : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibPropagator);

  ZIMTopRibPropagator(ZIMTopRib* iRibbon, int iDirection, ZIMSoftwareConfiguration* iConfig)
      : _Ribbon(iRibbon), _Direction(iDirection), _Config(iConfig) {}

  virtual bool Run() = 0;

 protected:
  ZIMTopRib* _Ribbon;
  int _Direction;
  ZIMSoftwareConfiguration* _Config;
};
