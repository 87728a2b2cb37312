#pragma once

#include "frame/ZIMTopRibObject.h"
#include "ribbon/model/ribbon_types.h"

class ZIMRlmMacroTool;
class ZIMRlmNuplet;
class ZIMRlmRib;

/// Builds a relimitation ribbon from known geometry, without propagation: each appended section has a given edge as
/// its track on both supports, between two given faces.
///
/// Neither the macro tool nor the ribbon is owned; the sections are the macro tool's until the ribbon takes them.
/// Without macro tool, or when no tool or section can be made, the answer is null, and reported.
class ZIMRlmGenerateRib : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmGenerateRib);

  explicit ZIMRlmGenerateRib(ZIMRlmMacroTool* iMacroTool);
  ZIMRlmGenerateRib(const ZIMRlmGenerateRib&) = delete;
  ZIMRlmGenerateRib& operator=(const ZIMRlmGenerateRib&) = delete;
  ~ZIMRlmGenerateRib() override;

  /// A computed section on the two faces, in with support type rolling, inserted first when iPosition is below 1, else
  /// appended.
  ZIMRlmNuplet* AppendNuplet(int iPosition, ZIMEdge* iTrack, ZIMFace* iFace1, ZIMFace* iFace2, int iOrientation1,
                             int iOrientation2, int iSectionOrientation);
  /// The ribbon of the sections appended so far, made at the first call; later calls give the same ribbon, and what was
  /// appended since is not in it. It is the caller's.
  ZIMRlmRib* GetRib();

 private:
  ZIMListPtrZIMTopRibNuplet _Sections;
  ZIMRlmMacroTool* _MacroTool;
  ZIMRlmRib* _Rib = nullptr;
};
