/*
 * Gives tests their checks on whole bodies and on the factory that stores them. Validity is left
 * to CheckBody, whose report becomes a test result. A snapshot turns a body into records of tags
 * and numbers, and later describes it again by the same path and compares the two lists in order.
 * The leak check compares the factory's object counts after a collection on both occasions. The
 * last two functions recompute a face's limits and remove the bodies that an error holds.
 */
#include "support/body_checks.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMSurface.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMTrimCurve.h"
#include "topology/ZIMVertex.h"
#include "topology/measures.h"

namespace {

constexpr double kRelativeVolumeTolerance = 1e-9;
// Extending a spline may round the last bits of its old points.
constexpr double kSnapshotTolerance = 1e-9;

testing::AssertionResult ToResult(const ZIMBodyCheckReport& iReport) {
  return iReport.IsValid() ? testing::AssertionSuccess() : testing::AssertionFailure() << iReport.GetText();
}

using Record = BodySnapshot::Record;

// A missing object is written as tag 0, so each link takes two entries and the later ones keep
// their places.
void AddLink(const ZIMGeometry* iObject, int iOrientation, Record& ioRecord) {
  ioRecord.links.insert(ioRecord.links.end(), {iObject ? iObject->GetTag() : 0, iOrientation});
}

void AddPoint(const ZIMMathPoint& iPoint, Record& ioRecord) {
  ioRecord.numbers.insert(ioRecord.numbers.end(), {iPoint[0], iPoint[1], iPoint[2]});
}

// The range itself is recorded with the points, so a changed parameter shows even if the shape is
// the same. From 2 to 4 the samples lie at 2, 2.2, 2.8, 3.4 and 4; std::lerp hits both ends
// exactly.
void AddCurvePoints(const ZIMCurve* iCurve, double iFrom, double iTo, Record& ioRecord) {
  ioRecord.numbers.insert(ioRecord.numbers.end(), {iFrom, iTo});
  for (const double ratio : {0.0, 0.1, 0.4, 0.7, 1.0})
    AddPoint(iCurve->EvalPoint(std::lerp(iFrom, iTo, ratio)), ioRecord);
}

// The uses are recorded in their order, so the same cells in another order count as a change.
void AddDomain(const ZIMDomain* iDomain, Record& ioRecord) {
  AddLink(iDomain, static_cast<int>(iDomain->GetLocation()), ioRecord);
  for (int position = 1; position <= iDomain->GetNbCells(); ++position) {
    AddLink(iDomain->GetUse(position).cell, iDomain->GetUse(position).orientation, ioRecord);
  }
}

// The box spans only the start points of the trimmed curves, not the whole face. That is enough,
// because it just has to give the same spot again while the p-curves stay: starts at the corners
// of [0, 10] x [0, 5] give (4, 3). The surface point there shows a change of the surface inside
// its borders.
void AddFaceShape(const ZIMFace* iFace, Record& ioRecord) {
  ZIMSurLimits box;
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    for (const ZIMTrimCurve& trim : GetTrimCurves(iFace, iFace->GetLoop(index))) {
      AddLink(trim.pcurve, trim.side, ioRecord);
      AddCurvePoints(trim.pcurve, trim.from, trim.to, ioRecord);
      box.AddInside(trim.pcurve->EvalSurParam(trim.from));
    }
  }
  AddPoint(iFace->GetSurface()->EvalPoint(ZIMSurParam(0.4, 0.6, box)), ioRecord);
}

Record Describe(const ZIMCell* iCell) {
  Record record{iCell->GetClassName() + (' ' + std::to_string(iCell->GetTag())), {}, {}};
  short orientation = 0;
  const ZIMGeometry* geometry = iCell->GetGeometry(&orientation);
  AddLink(geometry, orientation, record);
  for (int index = 1; index <= iCell->GetNbDomains(); ++index) AddDomain(iCell->GetDomain(index), record);
  if (const auto* vertex = ZIMCast<ZIMVertex>(iCell)) AddPoint(vertex->GetMathPoint(), record);
  if (const auto* face = ZIMCast<ZIMFace>(iCell)) AddFaceShape(face, record);
  if (const auto* edge = ZIMCast<ZIMEdge>(iCell)) {
    for (const short side : {kSideStart, kSideEnd}) AddLink(edge->GetVertex(side), side, record);
    // An edge that answers no parameters is recorded by its links alone.
    if (ZIMCrvParam start, end; edge->GetParams(start, end)) {
      AddCurvePoints(edge->GetCurve(), start.GetValue(), end.GetValue(), record);
    }
  }
  return record;
}

std::vector<Record> Describe(const ZIMBody* iBody) {
  // The first record stands for the body, and its removed flag is a link, so a removal shows as a
  // difference. The cells follow from volumes down to vertices, the order that IsUnchanged relies
  // on.
  std::vector<Record> records{{"the body", {iBody->IsRemoved()}, {}}};
  for (int index = 1; index <= iBody->GetNbDomains(); ++index) AddDomain(iBody->GetDomain(index), records.front());
  for (int dimension = kVolumeDimension; dimension >= kVertexDimension; --dimension) {
    ZIMListPtrZIMCell cells;
    iBody->GetAllCells(dimension, cells);
    for (const ZIMCell* cell : cells) records.push_back(Describe(cell));
  }
  return records;
}

}  // namespace

testing::AssertionResult IsValidSolid(const ZIMBody* iBody) {
  // A null body skips the loop and is left to CheckBody, as is a body without domains.
  for (int index = 1; iBody && index <= iBody->GetNbDomains(); ++index) {
    if (iBody->GetDomain(index)->GetDimension() != kVolumeDimension) {
      return testing::AssertionFailure() << "domain " << index << " is not a solid";
    }
  }
  return ToResult(CheckBody(iBody));
}

testing::AssertionResult IsValidOpenBody(const ZIMBody* iBody) {
  return ToResult(CheckBody(iBody, {.allowFreeBorders = true}));
}

void ExpectValidSolid(const ZIMBody* iBody) { EXPECT_TRUE(IsValidSolid(iBody)); }

void ExpectValidSolid(const ZIMBody* iBody, double iVolume, double iTolerance) {
  // The assertion leaves this function only, not the calling test, and spares an invalid body the
  // volume computation.
  ASSERT_TRUE(IsValidSolid(iBody));
  // A box of 100 x 60 x 40 has the volume 240000 and so a default tolerance of 2.4e-4. The default
  // grows with iVolume, so an expected volume near 0 needs its own iTolerance.
  EXPECT_NEAR(ComputeVolume(iBody), iVolume, iTolerance > 0 ? iTolerance : kRelativeVolumeTolerance * iVolume);
}

// Only the pointer is kept, so the body object must still exist when IsUnchanged describes it
// again.
BodySnapshot::BodySnapshot(const ZIMBody* iBody) : _Body(iBody), _Records(Describe(iBody)) {}

// Holders come before what they hold, so a lost or a new cell shows in the links of an earlier record.
testing::AssertionResult BodySnapshot::IsUnchanged() const {
  const std::vector<Record> records = Describe(_Body);
  const auto isNear = [](double iA, double iB) { return std::abs(iA - iB) <= kSnapshotTolerance; };
  for (std::size_t index = 0; index < std::min(records.size(), _Records.size()); ++index) {
    const Record &before = _Records[index], &after = records[index];
    // Links are compared exactly and before the numbers, since points of differently linked cells
    // say little. Numbers of unequal count also differ, and a NaN is near nothing, so both are
    // reported as moved.
    if (before.links != after.links) return testing::AssertionFailure() << before.name << " has other links";
    if (!std::ranges::equal(before.numbers, after.numbers, isNear)) {
      return testing::AssertionFailure() << before.name << " has moved";
    }
  }
  return testing::AssertionSuccess();
}

FactoryLeakCheck::FactoryLeakCheck(ZIMGeoFactory* ioFactory) : _Factory(ioFactory) {
  // What nothing holds any more must go before the count; otherwise its later collection would
  // lower the number and hide a gain.
  _Factory->Collect();
  _NbObjects = _Factory->GetNbStoredObjects();
  _LastTag = _Factory->GetLastTag();
}

int FactoryLeakCheck::CountLeaks() const {
  _Factory->Collect();
  return _Factory->GetNbStoredObjects() - _NbObjects;
}

testing::AssertionResult FactoryLeakCheck::IsClean() const {
  const int count = CountLeaks();
  // A negative count fails as well: it means that the factory lost objects it had at first.
  if (count == 0) return testing::AssertionSuccess();
  std::map<std::string, int> classes;
  for (const ZIMGeometry* object : _Factory->GetObjectsSince(_LastTag)) ++classes[object->GetClassName()];
  testing::AssertionResult failure = testing::AssertionFailure() << "the factory stores " << count << " more objects;";
  for (const auto& [name, number] : classes) failure << ' ' << number << ' ' << name;
  return failure;
}

// Each p-curve adds its whole box over the edge's range, not just its ends, so a border that
// bulges between two vertices is covered. The side selects the p-curve of this use of the edge, as
// a loop may use a seam twice.
ZIMSurLimits ComputeOuterLimits(const ZIMFace* iFace) {
  ZIMSurLimits limits;
  const ZIMLoop* outer = iFace->GetLoop(1);
  for (int position = 1; position <= outer->GetNbCells(); ++position) {
    short side = 0;
    const ZIMEdge* edge = outer->GetEdge(position, &side);
    ZIMCrvParam low, high;
    const ZIMPCurve* pcurve = edge->GetPCurve(iFace, side, nullptr, &low, &high);
    limits.AddInside(ZIMExactUVBox(pcurve, ZIMCrvLimits(low, high)));
  }
  return limits;
}

void RemoveErrorLocations(ZIMGeoFactory& ioFactory, const ZIMError& iError, const ZIMBody* iKept) {
  // The error may carry a list of diagnoses, be one itself, or both. The working list is a copy,
  // so adding the error to it leaves iError alone.
  ZIMListPtrZIMQRXDiagnosis diagnoses = iError.GetDiagnosisList();
  if (const auto* diagnosis = dynamic_cast<const ZIMQRXDiagnosis*>(&iError)) diagnoses.Append(*diagnosis);
  for (const ZIMQRXDiagnosis& diagnosis : diagnoses) {
    for (const ZIMListPtrZIMBody* bodies : {&diagnosis.GetFirstLocation(), &diagnosis.GetSecondLocation()}) {
      for (ZIMBody* body : *bodies) {
        if (body != iKept) ioFactory.Remove(body, ZIMRemoveMode::kWithDependencies);
      }
    }
  }
}
