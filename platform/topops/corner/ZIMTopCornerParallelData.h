#pragma once

#include <memory>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "topology/topology_types.h"

/// The parallels of one input curve on one side, edge by edge: entry e (from 0, in the order of the edges of the
/// curve's first domain) holds the edge laid on the support, its parallel, and the wire ribbon operator and
/// initialisation of the run that made it. Any entry may be null.
///
/// The operators and initialisations are owned; an operator goes before its initialisation. The bodies live in the
/// working factory and are removed by DeleteArrayParallelData only.
struct ZIMCornerParallelArrays {
  std::vector<ZIMBody*> laidEdges;
  std::vector<ZIMBody*> parallels;
  // Declared before the operators, so that the operators are destroyed first.
  std::vector<std::unique_ptr<ZIMQRXVirtual>> inits;
  std::vector<std::unique_ptr<ZIMQRXVirtual>> operators;

  /// The number of edges, N; all four arrays have it.
  int Size() const { return static_cast<int>(laidEdges.size()); }
  /// Four arrays of iSize null entries.
  void Resize(int iSize);
};

/// The parallels of one input curve on one side, kept by a corner operator so that later orientation pairs and runs
/// reuse them.
class ZIMTopCornerParallelData {
 public:
  ZIMTopCornerParallelData() = default;
  ZIMTopCornerParallelData(const ZIMTopCornerParallelData&) = delete;
  ZIMTopCornerParallelData& operator=(const ZIMTopCornerParallelData&) = delete;
  /// Deletes the operators and initialisations still held; the bodies are left to DeleteArrayParallelData.
  ~ZIMTopCornerParallelData() = default;

  /// The curve, 0 for curve 1 and 1 for curve 2.
  void SetIndWire(int iCurve) { _Curve = iCurve; }
  /// The side, 0 for orientation -1 and 1 for orientation +1.
  void SetOrient(int iSide) { _Side = iSide; }
  /// Non-zero once the arrays hold the parallels.
  void SetIsCompute(int iIsComputed) { _IsComputed = iIsComputed; }
  int GetIsCompute() const { return _IsComputed; }

  /// Takes the arrays, in place of those held, which are deleted with DeleteArrayParallelData(iFactory) first when
  /// a factory is given, and otherwise only dropped.
  void SetParallDataArray(ZIMCornerParallelArrays&& iArrays, ZIMGeoFactory* iFactory = nullptr);
  const ZIMCornerParallelArrays& GetParallDataArray() const { return _Arrays; }
  /// Deletes the operators, then the initialisations, removes the laid edges and the parallels from the factory, and
  /// empties the arrays. The computed flag is cleared. A null factory removes no body.
  void DeleteArrayParallelData(ZIMGeoFactory* iFactory);

  /// The slot of curve iCurve (0 or 1) and side iSide (0 or 1) in a table of iNbSides sides per curve: 0 to 3 for two
  /// sides.
  static int GetIndTab(int iCurve, int iSide, int iNbSides = 2) { return iCurve * iNbSides + iSide; }

 private:
  int _Curve = 0;
  int _Side = 0;
  int _IsComputed = 0;
  ZIMCornerParallelArrays _Arrays;
};
