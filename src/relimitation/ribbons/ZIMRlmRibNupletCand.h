#pragma once

#include "ribbon/model/ZIMTopRibNupletCand.h"

class ZIMRlmNuplet;

/// The combinations of supports that may follow a relimitation section. A combination that stays on the relimiting
/// face of a section already complete at that end, whose extrapolation is done, is put off: it is handed out after all
/// the others, each such one once.
class ZIMRlmRibNupletCand : public ZIMTopRibNupletCand {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmRibNupletCand);

  /// A null section is reported.
  ZIMRlmRibNupletCand(int iDirection, ZIMTopRibNuplet* iSection);
  ~ZIMRlmRibNupletCand() override;

  bool GetNextCandidate(ZIMListPtrZIMTopRibSupport& oSupports, bool iSave) override;
  /// From a level on, a combination whose candidate sets are settled is also worth trying when the section's track on
  /// support 1 bounds neither support cell.
  bool IsNewIndexValid() override;

 private:
  ZIMRlmNuplet* _Section;
  /// The relimiting and skin supports of each combination put off, in step, and 1 once it was handed out. They belong
  /// to the enumeration.
  ZIMListPtrZIMTopRibSupport _PostponedRelimiting;
  ZIMListPtrZIMTopRibSupport _PostponedSkin;
  ZIMRawCollint _PostponedUsed;
};
