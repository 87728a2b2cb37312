#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/ZIMSurLimits.h"

class ZIMBody;
class ZIMError;
class ZIMFace;
class ZIMGeoFactory;

/// The body is made of solids only and passes the checker. For `EXPECT_TRUE(IsValidSolid(body))`.
testing::AssertionResult IsValidSolid(const ZIMBody* iBody);
/// The body passes the checker, free borders allowed: skins and wires.
testing::AssertionResult IsValidOpenBody(const ZIMBody* iBody);

/// Expects a valid solid.
void ExpectValidSolid(const ZIMBody* iBody);
/// Expects a valid solid of that volume, within iTolerance; 0 stands for 1e-9 of the volume.
void ExpectValidSolid(const ZIMBody* iBody, double iVolume, double iTolerance = 0);

/// The (u, v) box of the p-curves of the face's outer loop, worked out afresh from their exact boxes.
ZIMSurLimits ComputeOuterLimits(const ZIMFace* iFace);

/// Records a body, to prove later that an operator left it alone: the same cells, linked and oriented alike, on the
/// same geometry, with the same point at each parameter. Range, components and users that it gained do not count.
class BodySnapshot {
 public:
  /// One cell: the tags and orientations of what it holds, and its parameters and sample points.
  struct Record {
    std::string name;
    std::vector<int> links;
    std::vector<double> numbers;
  };

  explicit BodySnapshot(const ZIMBody* iBody);

  /// For `EXPECT_TRUE(snapshot.IsUnchanged())`; a failure names the first difference.
  testing::AssertionResult IsUnchanged() const;

 private:
  const ZIMBody* _Body;
  std::vector<Record> _Records;
};

/// Counts what a factory gains. It calls `Collect()` when made and when asked, so no operator may exist at those
/// times, and only what bodies hold survives.
class FactoryLeakCheck {
 public:
  explicit FactoryLeakCheck(ZIMGeoFactory* ioFactory);

  /// How many more objects the factory stores than at first. Remove the results and delete the journal before.
  int CountLeaks() const;
  /// For `EXPECT_TRUE(leaks.IsClean())`; a failure lists the classes of the new objects.
  testing::AssertionResult IsClean() const;

 private:
  ZIMGeoFactory* _Factory;
  int _NbObjects;
  int _LastTag;
};

/// Removes, with what only they use, the bodies that locate a refusal: those of the error's diagnoses and, when the
/// error is a diagnosis itself, its own, but for iKept, the body the operator ran on. Then the factory holds again no
/// more than before the run.
void RemoveErrorLocations(ZIMGeoFactory& ioFactory, const ZIMError& iError, const ZIMBody* iKept = nullptr);
