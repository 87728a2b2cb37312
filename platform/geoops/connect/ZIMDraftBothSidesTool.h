#pragma once

/// The cross-section law of a both-sides draft: two rulings, one per drafted side, meet on the middle surface. Only
/// its enumeration is declared so far; the law comes with the drafts.
class ZIMDraftBothSidesTool {
 public:
  /// How the lead passes from one ruling to the other.
  enum class ZIMMixingFunctionType {
    /// The piece is cut.
    kSharp = 0,
    kSmooth = 1,
    /// Rounded over about the ideal radius.
    kRadius = 2
  };
};
