#pragma once

// The fillet case files: a table of bodies, fillets and expected results, one statement a line. `#` starts a
// comment, `:` separates the fields of a statement and `,` the items of a list. Reading checks the whole grammar, and
// the profiles too, so that a case that reads well can only fail in the geometry.

#include <array>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "math/ZIMMathPoint.h"
#include "math/ZIMMathTransformation.h"
#include "math/ZIMMathVector.h"
#include "topops/builders/ZIMProfile.h"

/// One item of a profile: a corner, or a point through which the side between its two neighbours is an arc.
struct CaseProfileItem {
  double x = 0;
  double y = 0;
  bool isOnArc = false;
  bool operator==(const CaseProfileItem&) const = default;
};

/// `circle X Y R`, or a closed counter-clockwise list of items.
struct CaseProfile {
  bool isCircle = false;
  double centerX = 0;
  double centerY = 0;
  double radius = 0;
  std::vector<CaseProfileItem> items;

  /// Throws the ZIMTopObjInputError of ZIMProfile for an outline that is not simple.
  ZIMProfile Make() const;
  bool operator==(const CaseProfile&) const = default;
};

// The statements that build and change the body of a case

struct BoxStep {
  double sizeX, sizeY, sizeZ;
  bool operator==(const BoxStep&) const = default;
};
struct PrismStep {
  double height;
  CaseProfile profile;
  bool operator==(const PrismStep&) const = default;
};
struct RevolveStep {
  CaseProfile profile;
  bool operator==(const RevolveStep&) const = default;
};
/// A boss for a positive height, a pocket for a negative one, on the horizontal face at that level.
struct BossStep {
  double level, height;
  CaseProfile profile;
  bool operator==(const BossStep&) const = default;
};
/// Faces list point numbers from 1, counter-clockwise from outside.
struct PolyhedronStep {
  std::vector<ZIMMathPoint> points;
  std::vector<std::vector<int>> faces;
  bool operator==(const PolyhedronStep&) const = default;
};
struct WaveStep {
  double sizeX, sizeY;
  std::array<double, 16> heights;
  bool operator==(const WaveStep&) const = default;
};
struct TeeStep {
  double radius, length, branchRadius, height, offset;
  bool operator==(const TeeStep&) const = default;
};
/// A turn about an axis through the origin, then a shift.
struct PlaceStep {
  ZIMMathVector axis;
  double degrees;
  ZIMMathVector shift;

  ZIMMathTransformation GetMotion() const;
  bool operator==(const PlaceStep&) const = default;
};
/// A ribbon of the coming run: one radius, tangent propagation, on the edge through each point. The points are given
/// as before every `place`.
struct FilletStep {
  double radius;
  std::vector<ZIMMathPoint> points;
  bool operator==(const FilletStep&) const = default;
};
/// One fillet operator on the ribbons given since the last run.
struct RunStep {
  bool operator==(const RunStep&) const = default;
};

using CaseStep = std::variant<BoxStep, PrismStep, RevolveStep, BossStep, PolyhedronStep, WaveStep, TeeStep, PlaceStep,
                              FilletStep, RunStep>;

enum class CaseExpectation {
  kVolume,   ///< A solid, of that volume within the tolerance.
  kRefusal,  ///< Refused.
  kSound,    ///< A solid or refused.
};

/// One case. Its first step builds the body, and its last is a run whenever fillets were given after the last `run`.
struct FilletCase {
  std::string name;
  std::string file;
  int line = 0;  ///< Of the `case` statement.
  std::vector<CaseStep> steps;
  CaseExpectation expectation = CaseExpectation::kSound;
  double volume = 0;
  double tolerance = 0;
};

/// A fault of a case file, located as "file:line: what is wrong".
class CaseSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The cases of a file, in order. Throws a CaseSyntaxError at the first fault, for which iFileName names the file.
std::vector<FilletCase> ParseCases(std::istream& iText, const std::string& iFileName);
/// The same for a file on disk; a file that cannot be read is a CaseSyntaxError too.
std::vector<FilletCase> ReadCaseFile(const std::string& iPath);
