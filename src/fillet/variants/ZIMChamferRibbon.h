#pragma once

#include "fillet/operator/ZIMEdgeRibbon.h"

/// The edge ribbon of a chamfer: its chain, its two values as radius specifications, and what they measure. It is
/// always constant, and its ribbon type is kChamfer.
///
/// Only what the fillet operator needs is declared here; the rest comes with the chamfer.
class ZIMChamferRibbon : public ZIMEdgeRibbon {
 public:
  ZIM_POOLED_ALLOCATION(ZIMChamferRibbon);

  /// Without seed edge.
  ZIMChamferRibbon(ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody, ZIMSoftwareConfiguration* iConfig,
                   ZIMDynTypeChamfer iType, ZIMBody::ZIMPropagationTypePr3 iPropagation, const ZIMBlendParams* iParams,
                   ZIMParting* iParting);
  ~ZIMChamferRibbon() override;

  ZIMDynTypeChamfer GetChamferType() const { return _ChamferType; }

  using ZIMEdgeRibbon::AddSpec;
  /// Appends the specification when its location lies on the chain; the ribbon stays constant. False (reported) for
  /// null.
  bool AddSpec(ZIMFilletRadius* iRadius);

 private:
  ZIMDynTypeChamfer _ChamferType;
};
