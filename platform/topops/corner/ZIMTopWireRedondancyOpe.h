#pragma once

#include <vector>

#include "topology/topology_types.h"

class ZIMTopSolution;

/// Merges the corner solutions that have the same centre, keeping the first of each group in the order given. Two
/// centres are the same within the resolution of the factory of the first one. A solution that is not a corner
/// solution, or has no centre point, is never merged.
class ZIMTopWireRedondancyOpe {
 public:
  /// The solutions are not owned and must outlive the operator; the curves are those the solutions touch, and are not
  /// kept.
  ZIMTopWireRedondancyOpe(int iNbCurves, ZIMBody* const* iCurves, const std::vector<ZIMTopSolution*>& iSolutions);

  void RunElimination();
  /// The number of solutions kept; all of them before RunElimination.
  int GetNbSolutions() const { return static_cast<int>(_Kept.size()); }
  /// Kept solution iRank (from 1): its index (from 1) in the solutions given, and the solution itself (still the
  /// caller's). False, index 0 and null, outside.
  bool GetSolutions(int iRank, int& oIndex, ZIMTopSolution*& oSolution) const;

 private:
  std::vector<ZIMTopSolution*> _Solutions;
  /// Indices, from 0, of the kept solutions.
  std::vector<int> _Kept;
};
