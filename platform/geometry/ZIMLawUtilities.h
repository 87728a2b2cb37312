#pragma once

#include <utility>
#include <vector>

class ZIMCompositeLaw;
class ZIMGeoFactory;
class ZIMLaw;
class ZIMSoftwareConfiguration;

/// Makes and cuts laws in a factory. The laws that it makes are the caller's, as those of the factory's creations are.
class ZIMLawUtilities {
 public:
  explicit ZIMLawUtilities(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig = nullptr)
      : _Factory(iFactory), _Config(iConfig) {}

  /// Value i between bounds i and i + 1: a composite of constant laws. Null for sizes that do not fit or bounds that do
  /// not increase.
  ZIMCompositeLaw* CreatePiecewiseConstantLaw(const std::vector<double>& iBounds, const std::vector<double>& iValues);

  /// Two new laws with the values of the law below and above the parameter, the lower first. A parameter within the
  /// tolerance of a joint is taken at the joint. Both are null when the parameter is not inside the bounds by more than
  /// the tolerance. The new laws share the pieces of the law.
  std::pair<ZIMCompositeLaw*, ZIMCompositeLaw*> SplitALaw(double iT, ZIMLaw* iLaw, double iTolerance);

  /// The law itself when it can be streamed; else a new law that can, within the tolerance of it, which the caller
  /// removes with its dependencies. Pieces that can be streamed are shared, and the others replaced by cubic pieces.
  /// Raises when a function cannot be followed within the tolerance.
  ZIMLaw* Stream(ZIMLaw* iLaw, double iTolerance);

  /// Kept for callers; the laws have no scale option.
  void SetScaleOption(int) {}

 private:
  ZIMGeoFactory* _Factory;
  [[maybe_unused]] ZIMSoftwareConfiguration* _Config;
};
