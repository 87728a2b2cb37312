#pragma once

#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMSurLimits.h"
#include "geoops/marching/ZIMMarchSystem.h"

class ZIMConnectInput;

/// What the caller of a connect says of one input. The limits of a curve have v = 0; empty ones were not given.
struct ZIMConnectLimits {
  ZIMSurLimits wanted;
  ZIMSurLimits cell;
  bool isExtendable = false;
};

/// The least and the greatest of each parameter of the points covered on an input, each the first point's to reach it;
/// a parameter that is not a number is passed by, so that the other one of its point still counts. Before any point,
/// each side is infinite the other way, which adds nothing to any limits.
struct ZIMConnectCoverBox {
  double lowU = std::numeric_limits<double>::infinity(), lowV = std::numeric_limits<double>::infinity();
  double highU = -std::numeric_limits<double>::infinity(), highV = -std::numeric_limits<double>::infinity();
};

/// Of each input that a connect may extend, the box of the parameters that its current limits must hold, each taken
/// within the input's reach; one that adds nothing for another input, and none before the first point.
using ZIMConnectCoverage = ZIMInlineVector<ZIMConnectCoverBox, 2>;

/// The region of the unknowns in which a connect follows its branches: within the reach of every input, and either
/// within the limits wanted on all of them or near the cell of one.
class ZIMConnectDomain {
 public:
  /// Extends the inputs that allow it and do not reach the limits wanted. The inputs must outlive the domain.
  ZIMConnectDomain(const std::vector<ZIMConnectInput>& iInputs, std::span<const ZIMConnectLimits> iLimits);

  bool IsEmpty() const;
  const ZIMSurLimits& GetWanted(int iInput) const { return _Boxes[iInput].wanted; }
  /// As far as the input can be evaluated and may be used.
  const ZIMSurLimits& GetReach(int iInput) const { return _Boxes[iInput].reach; }
  /// The values of one parameter of an input at which a branch may enter or leave the region: the two sides of each
  /// of its three boxes that is not empty.
  ZIMInlineVector<double, 6> GetSides(int iInput, int iCoordinate) const;

  /// Positive inside the region and continuous, with no regard to the reaches.
  double GetMargin(const ZIMMarchVector& iPoint) const;
  bool IsContaining(const ZIMMarchVector& iPoint) const;
  /// Within the limits wanted on every input.
  bool IsWanted(const ZIMMarchVector& iPoint) const;
  /// The number of inputs on which the point is in the cell limits.
  int CountCells(const ZIMMarchVector& iPoint) const;
  /// The same place on the other side of the seams that a point is on; nothing when it is on none.
  std::optional<ZIMMarchVector> CrossSeams(const ZIMMarchVector& iPoint) const;

  /// Extends a spline input at the bound of an unknown where a branch stopped, if that is allowed and the branch is
  /// still in the cell of another input. False when the reach did not grow.
  bool PushReach(const ZIMMarchVector& iPoint, int iUnknown, bool iHigh);
  /// Makes the coverage hold the point too.
  void AddCovered(const ZIMMarchVector& iPoint, ZIMConnectCoverage& ioCoverage) const;
  /// Makes the current limits of the extendable inputs hold their boxes of the coverage: the same limits as adding the
  /// points one by one would make, since the least and the greatest of each parameter (the first of equal ones) do not
  /// depend on how the points are grouped.
  void Cover(const ZIMConnectCoverage& iCoverage) const;

 private:
  struct Boxes {
    ZIMSurLimits wanted, reach, cell;
    /// The cell and half of what is wanted beyond it, so that no piece ends on the very border of a face.
    ZIMSurLimits nearCell;
    bool isExtendable = false;
  };

  const std::vector<ZIMConnectInput>& _Inputs;
  /// Of each input; a connect mostly has two.
  ZIMInlineVector<Boxes, 2> _Boxes;
};
