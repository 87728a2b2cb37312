#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMPooledAllocator.h"
#include "geoops/connect/ZIMConnectMarcher.h"
#include "geoops/connect/ZIMConnectStretch.h"
#include "math/ZIMFunctionRef.h"

/// Gathers the chains of a connect that its seeds ask for, each once. It picks among the closed forms where there are
/// some, and otherwise marches from each seed.
class ZIMConnectSolver {
 public:
  using Filter = ZIMFunctionRef<bool(const ZIMMarchVector&)>;

  /// The domain must outlive the solver.
  ZIMConnectSolver(std::shared_ptr<const ZIMSectionSystem> iSystem, ZIMConnectDomain& ioDomain,
                   const std::vector<ZIMMarchVector>& iSingulars);

  /// Adds the chain through the solution nearest to a guess, if iAccepts that solution. False when there is none.
  bool AddThrough(const ZIMMarchVector& iGuess, Filter iAccepts);
  /// Adds the chains that leave the singular points.
  void AddAroundSingulars();
  /// Adds all those that enter the limits wanted.
  void AddAll();

  bool HasChains() const { return !_Chosen.empty(); }
  /// The closed forms gave every path; nothing was marched.
  bool IsClosedForm() const { return !_Marcher; }
  /// The chains added, in that order, taken out of the solver, which then has no chains left.
  std::vector<ZIMConnectChain> TakeChains();

 private:
  void TraceAll();
  void Adopt(const std::shared_ptr<const ZIMConnectPath>& iPath);
  bool IsTraced(const ZIMMarchVector& iSolution, double iTolerance) const;
  bool ChooseNearest(const ZIMMarchVector& iPoint, double iReach, Filter iAccepts);
  void Choose(int iChain);

  std::shared_ptr<const ZIMSectionSystem> _System;
  ZIMConnectDomain& _Domain;
  /// None when the closed forms gave every path.
  std::optional<ZIMConnectMarcher> _Marcher;
  /// Mostly one path or two, and a chain or two chosen.
  std::vector<std::shared_ptr<const ZIMConnectPath>, ZIMPooledAllocator<std::shared_ptr<const ZIMConnectPath>>> _Paths;
  std::vector<ZIMConnectChain> _Chains;
  ZIMInlineVector<int, 4> _Chosen;
};
