/*
 * Turns a fillet case into the text of one case-file block. The name comes first, then any comment
 * lines, one statement per step in the order of the steps, and the expectation. A visitor writes
 * the steps to the same stream as the rest, while small helpers format numbers, points and
 * profiles alike for all of them. Keywords, separators and the order of the numbers are the file's
 * syntax, so a change here needs the same change in the reader.
 */
#include "cases/case_writer.h"

#include <cstdio>
#include <sstream>

namespace {

std::string Number(double iValue) {
  char text[40];
  // Fifteen significant digits keep short decimals short: 0.1 comes out as 0.1, not with a tail of
  // further digits. The longest result, with sign, point and a three-digit exponent, has 22
  // characters and fits the buffer.
  std::snprintf(text, sizeof text, "%.15g", iValue);
  return text;
}

std::string Point(const ZIMMathPoint& iPoint) {
  return Number(iPoint.GetX()) + ' ' + Number(iPoint.GetY()) + ' ' + Number(iPoint.GetZ());
}

std::string Profile(const CaseProfile& iProfile) {
  // A circle is written from its centre and radius alone; its items are not looked at.
  if (iProfile.isCircle) {
    return "circle " + Number(iProfile.centerX) + ' ' + Number(iProfile.centerY) + ' ' + Number(iProfile.radius);
  }
  std::string text;
  for (const CaseProfileItem& item : iProfile.items) {
    // Each item adds text, so the text is empty just before the first one and no comma leads the
    // list. A profile may read "25 15, arc 75 15, 75 45".
    if (!text.empty()) text += ", ";
    if (item.isOnArc) text += "arc ";
    text += Number(item.x) + ' ' + Number(item.y);
  }
  return text;
}

// Holds the stream by reference, so the writer must not outlive it, and the const operators can
// still write to it.
struct StepWriter {
  std::ostream& out;

  void operator()(const BoxStep& iStep) const {
    out << "box " << Number(iStep.sizeX) << ' ' << Number(iStep.sizeY) << ' ' << Number(iStep.sizeZ) << '\n';
  }
  void operator()(const PrismStep& iStep) const {
    out << "prism " << Number(iStep.height) << " : " << Profile(iStep.profile) << '\n';
  }
  void operator()(const RevolveStep& iStep) const { out << "revolve : " << Profile(iStep.profile) << '\n'; }
  void operator()(const BossStep& iStep) const {
    out << "boss " << Number(iStep.level) << ' ' << Number(iStep.height) << " : " << Profile(iStep.profile) << '\n';
  }
  void operator()(const PolyhedronStep& iStep) const {
    out << "polyhedron :";
    for (std::size_t index = 0; index < iStep.points.size(); ++index) {
      out << (index ? ", " : " ") << Point(iStep.points[index]);
    }
    out << " :";
    for (std::size_t index = 0; index < iStep.faces.size(); ++index) {
      // The comma has no space after it because each point index brings its own in front. Faces
      // {0, 1, 2} and {0, 2, 3} give " : 0 1 2, 0 2 3".
      out << (index ? "," : "");
      for (const int point : iStep.faces[index]) out << ' ' << point;
    }
    out << '\n';
  }
  void operator()(const WaveStep& iStep) const {
    out << "wave " << Number(iStep.sizeX) << ' ' << Number(iStep.sizeY) << " :";
    for (const double height : iStep.heights) out << ' ' << Number(height);
    out << '\n';
  }
  void operator()(const TeeStep& iStep) const {
    out << "tee " << Number(iStep.radius) << ' ' << Number(iStep.length) << ' ' << Number(iStep.branchRadius) << ' '
        << Number(iStep.height) << ' ' << Number(iStep.offset) << '\n';
  }
  void operator()(const PlaceStep& iStep) const {
    // Seven numbers in a fixed order: axis, degrees, shift. A turn of 30 degrees about z with a
    // shift of 5 along x is "place 0 0 1 30 5 0 0".
    out << "place " << Number(iStep.axis.GetX()) << ' ' << Number(iStep.axis.GetY()) << ' ' << Number(iStep.axis.GetZ())
        << ' ' << Number(iStep.degrees) << ' ' << Number(iStep.shift.GetX()) << ' ' << Number(iStep.shift.GetY()) << ' '
        << Number(iStep.shift.GetZ()) << '\n';
  }
  void operator()(const FilletStep& iStep) const {
    out << "fillet " << Number(iStep.radius) << " :";
    for (std::size_t index = 0; index < iStep.points.size(); ++index) {
      out << (index ? ", " : " ") << Point(iStep.points[index]);
    }
    out << '\n';
  }
  void operator()(const RunStep&) const { out << "run\n"; }
};

}  // namespace

std::string WriteCase(const FilletCase& iCase, const std::string& iComment) {
  std::ostringstream out;
  out << "case " << iCase.name << '\n';
  std::istringstream comment(iComment);
  // Each line of the comment gets its own '#', or its second line would stand in the block as a
  // statement. An empty comment writes nothing.
  for (std::string line; std::getline(comment, line);) out << "# " << line << '\n';
  for (const CaseStep& step : iCase.steps) std::visit(StepWriter{out}, step);
  // The volume and tolerance are written for a volume expectation alone; the other two kinds leave
  // them out.
  switch (iCase.expectation) {
    case CaseExpectation::kVolume:
      out << "expect volume " << Number(iCase.volume) << ' ' << Number(iCase.tolerance) << '\n';
      break;
    case CaseExpectation::kRefusal: out << "expect refusal\n"; break;
    case CaseExpectation::kSound: out << "expect sound\n"; break;
  }
  out << '\n';
  return out.str();
}
