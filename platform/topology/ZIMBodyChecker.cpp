/*
 * Judges a body in stages and gathers what is wrong in one report, which is then put into words.
 * Check creates the report and hands it by reference to RunTests, whose groups of tests append
 * their faults to it. Between stages the report itself decides whether to go on: one fault of
 * whatever kind ends the run before the next stage. The text of a fault is built when it is added,
 * so GetText only joins stored strings.
 */
#include "topology/ZIMBodyChecker.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "base/ZIMError.h"
#include "math/ZIMMathPoint.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/checker/body_tests.h"

namespace {

constexpr std::size_t kNbFaultsInText = 5;

// A face without loops passes, as nothing in it is open.
bool AreLoopsClosed(const ZIMFace* iFace) {
  for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
    if (!iFace->GetLoop(index)->IsClosed()) return false;
  }
  return true;
}

void RunTests(const ZIMBody* iBody, const ZIMBodyCheckOptions& iOptions, ZIMBodyCheckReport& ioReport) {
  CheckCompleteness(iBody, ioReport);
  if (!ioReport.IsValid()) return;

  CheckConnections(iBody, iOptions, ioReport);
  CheckGaps(iBody, iOptions.tolerance, ioReport);
  for (const ZIMFace* face : iBody->GetFaces()) {
    // An open loop bounds no region, so its face is left out here while the other faces are still
    // tested.
    if (AreLoopsClosed(face)) CheckFaceRegion(face, iOptions.tolerance, ioReport);
  }
  // Faults of the three groups above add up before this exit, so one run can report a free border
  // and a gap together.
  if (!ioReport.IsValid()) return;

  // How the faces lie in space as a whole can be judged only when each is sound and they are properly joined.
  CheckMatterSide(iBody, ioReport);
  CheckCrossings(iBody, iOptions.tolerance, ioReport);
}

/// In words, such as "free border".
const char* ToString(ZIMBodyFaultKind iKind) {
  switch (iKind) {
    case ZIMBodyFaultKind::kEmpty: return "empty";
    case ZIMBodyFaultKind::kIncomplete: return "incomplete";
    case ZIMBodyFaultKind::kBadEdge: return "bad edge";
    case ZIMBodyFaultKind::kVertexOffEdge: return "vertex off its edge";
    case ZIMBodyFaultKind::kEdgeOffFace: return "edge off its face";
    case ZIMBodyFaultKind::kOpenLoop: return "open loop";
    case ZIMBodyFaultKind::kBrokenWire: return "broken wire";
    case ZIMBodyFaultKind::kOutsideSurface: return "face outside its surface";
    case ZIMBodyFaultKind::kDegenerateLoop: return "degenerate loop";
    case ZIMBodyFaultKind::kLoopSense: return "loop runs the wrong way";
    case ZIMBodyFaultKind::kLoopsCross: return "loops cross";
    case ZIMBodyFaultKind::kMisplacedHole: return "misplaced hole";
    case ZIMBodyFaultKind::kFreeBorder: return "free border";
    case ZIMBodyFaultKind::kNonManifoldEdge: return "non-manifold edge";
    case ZIMBodyFaultKind::kNonManifoldVertex: return "non-manifold vertex";
    case ZIMBodyFaultKind::kFlippedFace: return "flipped face";
    case ZIMBodyFaultKind::kInsideOut: return "inside out";
    case ZIMBodyFaultKind::kFaceCrossesItself: return "face crosses itself";
    case ZIMBodyFaultKind::kFacesCross: return "faces cross";
  }
  // Reached only by a value that is no enumerator, since each one has its case.
  return "unknown fault";
}

}  // namespace

std::string NameOf(const ZIMGeometry* iObject) {
  return iObject ? iObject->GetClassName() + (' ' + std::to_string(iObject->GetTag())) : "null";
}

std::string DescribePlace(const ZIMMathPoint& iPoint) {
  std::ostringstream text;
  text << "at " << iPoint;
  return text.str();
}

std::string DescribeGap(double iGap, const ZIMMathPoint& iPoint) {
  std::ostringstream text;
  text << "by " << iGap << ' ' << DescribePlace(iPoint);
  return text.str();
}

bool ZIMBodyCheckReport::Has(ZIMBodyFaultKind iKind) const {
  return std::any_of(_Faults.begin(), _Faults.end(), [&](const ZIMBodyFault& iFault) { return iFault.kind == iKind; });
}

std::string ZIMBodyCheckReport::GetText() const {
  if (IsValid()) return "valid";
  std::string text = _Faults.front().text;
  // With 8 faults, 5 texts are joined and "; and 3 more" follows; with exactly 5, nothing follows.
  const std::size_t shown = std::min(_Faults.size(), kNbFaultsInText);
  for (std::size_t index = 1; index < shown; ++index) text += "; " + _Faults[index].text;
  if (shown < _Faults.size()) text += "; and " + std::to_string(_Faults.size() - shown) + " more";
  return text;
}

void ZIMBodyCheckReport::AddFault(ZIMBodyFaultKind iKind, const ZIMGeometry* iObject, const std::string& iDetail) {
  // The parentheses make a std::string first, as two plain character pointers cannot be added.
  std::string text = ToString(iKind) + (": " + NameOf(iObject));
  if (!iDetail.empty()) text += ' ' + iDetail;
  _Faults.push_back({iKind, iObject, std::move(text)});
}

void ZIMBodyCheckReport::AddGap(double iGap) { _LargestGap = std::max(_LargestGap, iGap); }

std::ostream& operator<<(std::ostream& ioStream, const ZIMBodyCheckReport& iReport) {
  return ioStream << iReport.GetText();
}

ZIMBodyCheckReport ZIMBodyChecker::Check(const ZIMBody* iBody) const {
  ZIMBodyCheckReport report;
  try {
    RunTests(iBody, _Options, report);
  } catch (const ZIMError& error) {
    // Faults found before the throw stay in the report, which lives outside the try block; this
    // one joins them and makes the report invalid. Only ZIMError is turned into a fault, and other
    // exceptions reach the caller.
    report.AddFault(ZIMBodyFaultKind::kIncomplete, iBody, std::string("cannot be evaluated: ") + error.what());
  }
  return report;
}
