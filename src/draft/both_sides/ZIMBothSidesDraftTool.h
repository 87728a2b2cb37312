#pragma once

#include "fillet/blend/ZIMBlendTool.h"

/// The tool of a both-sides draft ribbon, a blend tool on three supports whose section law mixes the two drafts.
/// Only its box pre-check, which the face-based fillet tools share, is declared so far.
class ZIMBothSidesDraftTool : public ZIMBlendTool {
 public:
  /// False only when every one of the iNbSupports supports lies on a face and two of those faces have bounding boxes
  /// that do not meet when widened by iGap plus the resolution of the first face's factory; true in every other case,
  /// also when an error inside is released by the filtered flush (other errors are thrown on). A null support raises
  /// error 23 inside the check, which that flush releases; a support without cell is reported and gives true. The
  /// configuration is not read.
  static bool CheckBoxesInterfere(ZIMSoftwareConfiguration* iConfig, int iNbSupports, ZIMTopRibSupport** iSupports,
                                  double iGap);
};
