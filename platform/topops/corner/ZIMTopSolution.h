#pragma once

#include <memory>
#include <vector>

#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"
#include "topops/corner/ZIMOpeSupport.h"

class ZIMTopCornerSolution;

/// A solution of a tangent-curve operator: how it touches each of its input curves. It owns no body.
class ZIMTopSolution {
 public:
  virtual ~ZIMTopSolution() = default;

  /// This solution as a corner solution; null for another kind.
  virtual ZIMTopCornerSolution* GetCornerSolution() { return nullptr; }
  /// A new solution equal to this one, the caller's.
  virtual std::unique_ptr<ZIMTopSolution> Clone() const = 0;

  /// The number of curves it touches.
  int GetNbSupportSolutions() const { return static_cast<int>(_Supports.size()); }
  /// How it touches curve iCurve (from 1); null outside.
  const ZIMOpeSupport* GetSupportSolution(int iCurve) const;
  /// The same, in parts: false, and the outputs null and 0, outside.
  bool GetSupportSolution(int iCurve, ZIMBody*& oCurve, int& oEdgeIndex, ZIMBody*& oTangency) const;
  /// The cells of curve iCurve (from 1) that carry it: oCount cell indices (from 1) of domain oDomain (from 1) of the
  /// curve oBody. Outside, a count of 0 and a null body.
  void GetAllSupportSolution(int iCurve, int& oDomain, int& oCount, std::vector<int>& oCellIndices,
                             ZIMBody*& oBody) const;

 protected:
  ZIMTopSolution() = default;
  explicit ZIMTopSolution(std::vector<ZIMOpeSupport> iSupports) : _Supports(std::move(iSupports)) {}
  ZIMTopSolution(const ZIMTopSolution&) = default;
  ZIMTopSolution& operator=(const ZIMTopSolution&) = default;

  std::vector<ZIMOpeSupport> _Supports;
};

/// A corner: its centre and where it touches its curves. It owns no body.
class ZIMTopCornerSolution : public ZIMTopSolution {
 public:
  /// The first iNbSupports (1 or 2) of the two descriptions are kept; the data is not.
  ZIMTopCornerSolution(const ZIMTopData& iData, const ZIMOpeSupport& iSupport1, const ZIMOpeSupport& iSupport2,
                       int iNbSupports, ZIMBody* iCentre);

  ZIMTopCornerSolution* GetCornerSolution() override { return this; }
  std::unique_ptr<ZIMTopSolution> Clone() const override;

  /// The body of the centre point.
  ZIMBody* GetCenter() const { return _Centre; }

 private:
  ZIMBody* _Centre = nullptr;
};
