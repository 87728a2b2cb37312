#pragma once

#include <map>
#include <memory>
#include <optional>

#include "math/ZIMMathVector.h"
#include "topology/ZIMTopOperator.h"

/// The normal projection of the edges of a wire body onto the faces of a shell body. Each stretch of an edge whose
/// normal foot runs inside one face becomes an edge of the result that lies on that face, with a p-curve on its
/// surface; the stretches that follow one another on a face make one wire, and each wire is one projection. The
/// result is null when nothing projects. Neither input changes.
class ZIMTopProject : public ZIMTopOperator {
 public:
  ZIMTopProject(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iProjected, ZIMBody* iTarget,
                const ZIMMathVector* iDirection = nullptr);

  /// Throws a ZIMQRXInputError for a point body, a wire target or a direction, which it does not project.
  int RunOperator() override;

  /// The largest distance, along the curves, between the projected edges and their images in that domain of the
  /// result. Throws a ZIMQRXInputError for a domain that is not the result's.
  double GetDistance(const ZIMDomain* iDomain) const;

 private:
  ZIMBody* _Projected;
  ZIMBody* _Target;
  std::optional<ZIMMathVector> _Direction;
  std::map<const ZIMDomain*, double> _Distances;
};

/// Null when a body is null.
std::unique_ptr<ZIMTopProject> ZIMCreateTopProject(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                   ZIMBody* iProjected, ZIMBody* iTarget,
                                                   const ZIMMathVector* iDirection = nullptr);
