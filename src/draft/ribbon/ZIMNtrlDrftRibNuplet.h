#pragma once

#include "relimitation/ribbons/ZIMRlmInNuplet.h"

/// A section of a neutral draft ribbon, on the face to draft and the draft face. So far only what the relimitation
/// asks of it is declared.
class ZIMNtrlDrftRibNuplet : public ZIMRlmInNuplet {
 public:
  ZIM_POOLED_ALLOCATION(ZIMNtrlDrftRibNuplet);

  ZIMNtrlDrftRibNuplet* GetAsNtrlDrftRibNuplet() override { return this; }
  /// The support (from 1) of the face to draft; 0 without macro tool.
  virtual int GetInitialSupportIndex() const;
  /// On which side of its track the draft is built, computed once and cached.
  SupportEdgeType GetEdgeType(int iMode, int iStore);
};
