/*
 * Turns the text of a case file into FilletCase records. CaseReader takes it line by line: a line
 * is cut at `#`, split into a Statement and, for a step, passed by its keyword to the function
 * that makes it, after which the reader checks the step's place in the case. The helpers throw a
 * LineError that knows nothing of its position, and Read turns it into a CaseSyntaxError with the
 * file and line, which ends the reading. The pieces of a statement are views into the line buffer,
 * so what a case keeps is copied out before the next line is read.
 */
#include "cases/case_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "base/ZIMError.h"
#include "math/ZIMMathLine.h"
#include "math/constants.h"

namespace {

// Must equal the length of WaveStep::heights, into which ToWave copies this many numbers.
constexpr int kNbWaveHeights = 16;

/// A fault of the line being read; the reader adds the file and the line.
class LineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns a view into the same text, empty when it is all blanks. Dropping `\r` lets files with
// Windows line ends read alike.
std::string_view Trim(std::string_view iText) {
  const std::size_t first = iText.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return iText.substr(first, iText.find_last_not_of(" \t\r") - first + 1);
}

// Gives one part more than there are separators, so never an empty list: "a,,b" gives three parts,
// the second empty, and an empty text gives one empty part. Callers rely on this when they take
// front().
std::vector<std::string_view> Split(std::string_view iText, char iSeparator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = iText.find(iSeparator, start);
    parts.push_back(Trim(iText.substr(start, end - start)));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Unlike Split, gives no empty parts, and an empty list for a blank text.
std::vector<std::string_view> Words(std::string_view iText) {
  std::vector<std::string_view> words;
  for (std::size_t start = iText.find_first_not_of(" \t"); start != std::string_view::npos;
       start = iText.find_first_not_of(" \t", start)) {
    const std::size_t end = iText.find_first_of(" \t", start);
    words.push_back(iText.substr(start, end - start));
    start = end;
  }
  return words;
}

// The whole word must be read: "3x" is refused, as is "1.5" for an int, a leading plus or a value
// out of range. For a double, from_chars also takes "nan" and "inf".
template <class Number>
Number ToNumber(std::string_view iWord) {
  Number value{};
  const auto [end, fault] = std::from_chars(iWord.data(), iWord.data() + iWord.size(), value);
  if (fault != std::errc() || end != iWord.data() + iWord.size()) {
    throw LineError("'" + std::string(iWord) + "' is not a number");
  }
  return value;
}

/// Exactly iCount numbers, or any count for -1.
std::vector<double> Numbers(std::string_view iText, int iCount, std::string_view iWhat) {
  std::vector<double> numbers;
  for (const std::string_view word : Words(iText)) numbers.push_back(ToNumber<double>(word));
  if (iCount >= 0 && std::ssize(numbers) != iCount) {
    throw LineError(std::string(iWhat) + " takes " + std::to_string(iCount) + " numbers, not " +
                    std::to_string(numbers.size()));
  }
  return numbers;
}

ZIMMathPoint ToPoint(std::string_view iItem) {
  const std::vector<double> xyz = Numbers(iItem, 3, "a point");
  return {xyz[0], xyz[1], xyz[2]};
}

// An empty list or a trailing comma leaves an empty item, which ToPoint refuses, so the result has
// one point at least.
std::vector<ZIMMathPoint> Points(std::string_view iList) {
  std::vector<ZIMMathPoint> points;
  for (const std::string_view item : Split(iList, ',')) points.push_back(ToPoint(item));
  return points;
}

CaseProfile ToProfile(std::string_view iField) {
  CaseProfile profile;
  const std::vector<std::string_view> items = Split(iField, ',');
  // An empty field has no words and falls to the list branch, where it is refused as a corner of 0
  // numbers.
  if (const std::vector<std::string_view> words = Words(items.front()); !words.empty() && words[0] == "circle") {
    if (items.size() != 1) throw LineError("a circle is a whole profile");
    const std::vector<double> circle = Numbers(items.front().substr(words[0].size()), 3, "a circle");
    profile = {true, circle[0], circle[1], circle[2], {}};
  } else {
    for (std::string_view item : items) {
      const bool isOnArc = item.starts_with("arc ");
      if (isOnArc) item.remove_prefix(4);
      const std::vector<double> xy = Numbers(item, 2, isOnArc ? "an arc point" : "a corner");
      profile.items.push_back({xy[0], xy[1], isOnArc});
    }
  }
  // The profile is made here only to find its faults while the line is known; the result is
  // dropped and the numbers are kept.
  try {
    (void)profile.Make();
  } catch (const ZIMError& error) {
    throw LineError("the profile cannot be made: " + error.GetMessage());
  }
  return profile;
}

/// A statement split into its keyword, the numbers that follow it, and its further fields.
struct Statement {
  std::string_view keyword;
  std::string_view head;  ///< What follows the keyword in the first field.
  std::vector<std::string_view> fields;

  void RequireFields(std::size_t iCount) const {
    if (fields.size() != iCount) {
      throw LineError(std::string(keyword) + " takes " + std::to_string(iCount) + " field(s) after ':', not " +
                      std::to_string(fields.size()));
    }
  }
  std::vector<double> HeadNumbers(int iCount) const { return Numbers(head, iCount, keyword); }
};

// For "prism 5 : circle 0 0 2" the keyword is "prism", the head "5" and the one field "circle 0 0
// 2". A line without ':' has no fields.
Statement ToStatement(std::string_view iLine) {
  std::vector<std::string_view> fields = Split(iLine, ':');
  const std::string_view first = fields.front();
  const std::size_t end = first.find_first_of(" \t");
  Statement statement{
      first.substr(0, end), end == std::string_view::npos ? std::string_view() : Trim(first.substr(end)), {}};
  statement.fields.assign(fields.begin() + 1, fields.end());
  return statement;
}

CaseStep ToBox(const Statement& iStatement) {
  iStatement.RequireFields(0);
  const std::vector<double> sizes = iStatement.HeadNumbers(3);
  return BoxStep{sizes[0], sizes[1], sizes[2]};
}

CaseStep ToPrism(const Statement& iStatement) {
  iStatement.RequireFields(1);
  return PrismStep{iStatement.HeadNumbers(1)[0], ToProfile(iStatement.fields[0])};
}

CaseStep ToRevolve(const Statement& iStatement) {
  iStatement.RequireFields(1);
  // Called only for its check, which refuses anything between the keyword and the ':'.
  iStatement.HeadNumbers(0);
  return RevolveStep{ToProfile(iStatement.fields[0])};
}

CaseStep ToBoss(const Statement& iStatement) {
  iStatement.RequireFields(1);
  const std::vector<double> numbers = iStatement.HeadNumbers(2);
  return BossStep{numbers[0], numbers[1], ToProfile(iStatement.fields[0])};
}

CaseStep ToPolyhedron(const Statement& iStatement) {
  iStatement.RequireFields(2);
  iStatement.HeadNumbers(0);
  PolyhedronStep polyhedron{Points(iStatement.fields[0]), {}};
  for (const std::string_view item : Split(iStatement.fields[1], ',')) {
    std::vector<int>& face = polyhedron.faces.emplace_back();
    for (const std::string_view word : Words(item)) face.push_back(ToNumber<int>(word));
    if (face.size() < 3) throw LineError("a face needs three points at least");
  }
  return polyhedron;
}

CaseStep ToWave(const Statement& iStatement) {
  iStatement.RequireFields(1);
  const std::vector<double> sizes = iStatement.HeadNumbers(2);
  const std::vector<double> heights = Numbers(iStatement.fields[0], kNbWaveHeights, "the heights of a wave");
  WaveStep wave{sizes[0], sizes[1], {}};
  // Numbers has refused any other count than 16, so the copy fills the array exactly.
  std::copy(heights.begin(), heights.end(), wave.heights.begin());
  return wave;
}

CaseStep ToTee(const Statement& iStatement) {
  iStatement.RequireFields(0);
  const std::vector<double> numbers = iStatement.HeadNumbers(5);
  return TeeStep{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
}

CaseStep ToPlace(const Statement& iStatement) {
  iStatement.RequireFields(0);
  const std::vector<double> numbers = iStatement.HeadNumbers(7);
  const ZIMMathVector axis(numbers[0], numbers[1], numbers[2]);
  // The negated form refuses a NaN norm too, for which `<= 0` would be false.
  if (!(axis.Norm() > 0)) throw LineError("the axis of a place has no direction");
  return PlaceStep{axis, numbers[3], {numbers[4], numbers[5], numbers[6]}};
}

CaseStep ToFillet(const Statement& iStatement) {
  iStatement.RequireFields(1);
  return FilletStep{iStatement.HeadNumbers(1)[0], Points(iStatement.fields[0])};
}

CaseStep ToRun(const Statement& iStatement) {
  iStatement.RequireFields(0);
  iStatement.HeadNumbers(0);
  return RunStep{};
}

// A step type added to CaseStep counts as a builder unless it is listed here.
bool IsBuilder(const CaseStep& iStep) {
  return !std::holds_alternative<BossStep>(iStep) && !std::holds_alternative<PlaceStep>(iStep) &&
         !std::holds_alternative<FilletStep>(iStep) && !std::holds_alternative<RunStep>(iStep);
}

/// Reads the lines of one file into cases, checking the order of the statements within each.
class CaseReader {
 public:
  explicit CaseReader(std::string iFileName) : _FileName(std::move(iFileName)) {}

  // Good for one call: the cases are moved out, while the line count and the names stay behind.
  std::vector<FilletCase> Read(std::istream& iText) {
    std::string line;
    while (std::getline(iText, line)) {
      ++_Line;
      try {
        ReadLine(std::string_view(line).substr(0, line.find('#')));
      } catch (const LineError& error) {
        Fail(error.what());
      }
    }
    // The last case has no following `case` to close it; its faults carry the number of the last
    // line read.
    try {
      Close();
    } catch (const LineError& error) {
      Fail(error.what());
    }
    return std::move(_Cases);
  }

 private:
  [[noreturn]] void Fail(const std::string& iWhat) const {
    throw CaseSyntaxError(_FileName + ':' + std::to_string(_Line) + ": " + iWhat);
  }

  void ReadLine(std::string_view iLine) {
    const std::string_view text = Trim(iLine);
    if (text.empty()) return;
    const Statement statement = ToStatement(text);
    if (statement.keyword == "case") return Open(statement);
    if (_Cases.empty() || _IsClosed) throw LineError("'" + std::string(statement.keyword) + "' outside a case");
    if (statement.keyword == "expect") return Expect(statement);
    Add(ToStep(statement));
  }

  CaseStep ToStep(const Statement& iStatement) const {
    // The readers share one signature, so a new statement needs a reader, an entry here and a type
    // in CaseStep. `case` and `expect` never come here, as ReadLine handles them first.
    static const std::map<std::string_view, std::function<CaseStep(const Statement&)>> readers{
        {"box", ToBox},   {"prism", ToPrism},           {"revolve", ToRevolve},
        {"boss", ToBoss}, {"polyhedron", ToPolyhedron}, {"wave", ToWave},
        {"tee", ToTee},   {"place", ToPlace},           {"fillet", ToFillet},
        {"run", ToRun}};
    const auto reader = readers.find(iStatement.keyword);
    if (reader == readers.end()) throw LineError("unknown statement '" + std::string(iStatement.keyword) + "'");
    return reader->second(iStatement);
  }

  void Open(const Statement& iStatement) {
    // Closing comes first, since it looks at the last case and its flags, which the lines below
    // replace. A fault of the former case is thus reported at the line of the new one.
    if (!_Cases.empty()) Close();
    const std::vector<std::string_view> words = Words(iStatement.head);
    if (words.size() != 1 || !iStatement.fields.empty()) throw LineError("a case takes one name");
    if (!_Names.insert(std::string(words[0])).second) throw LineError("a second case '" + std::string(words[0]) + "'");
    _Cases.push_back({std::string(words[0]), _FileName, _Line, {}, CaseExpectation::kSound, 0, 0});
    _IsClosed = false;
    _HasExpectation = false;
    _IsPlaced = false;
  }

  void Add(CaseStep iStep) {
    std::vector<CaseStep>& steps = _Cases.back().steps;
    // One comparison holds two rules: with no steps yet the step must be a builder, and with steps
    // it must not be. A second `box` gives true != false and is refused.
    if (IsBuilder(iStep) != steps.empty()) {
      throw LineError(steps.empty() ? "a case starts by building its body" : "a case has one body");
    }
    // A boss lies on a horizontal face, which a turn would no longer leave horizontal.
    if (std::holds_alternative<BossStep>(iStep) && _IsPlaced) throw LineError("a boss comes before any place");
    if (std::holds_alternative<PlaceStep>(iStep)) _IsPlaced = true;
    steps.push_back(std::move(iStep));
  }

  void Expect(const Statement& iStatement) {
    if (_HasExpectation) throw LineError("a case has one expectation");
    iStatement.RequireFields(0);
    FilletCase& current = _Cases.back();
    const std::vector<std::string_view> words = Words(iStatement.head);
    const std::string_view kind = words.empty() ? std::string_view() : words[0];
    // For "volume 125 0.5" kind is "volume" and rest "125 0.5"; the head is trimmed, so kind
    // starts it.
    const std::string_view rest = Trim(iStatement.head.substr(kind.size()));
    if (kind == "volume") {
      const std::vector<double> numbers = Numbers(rest, 2, "expect volume");
      current.expectation = CaseExpectation::kVolume;
      current.volume = numbers[0];
      current.tolerance = numbers[1];
      if (!(current.tolerance >= 0)) throw LineError("a tolerance is not negative");
    } else if (kind == "refusal" || kind == "sound") {
      Numbers(rest, 0, "this expectation");
      current.expectation = kind == "refusal" ? CaseExpectation::kRefusal : CaseExpectation::kSound;
    } else {
      throw LineError("expect volume, refusal or sound");
    }
    _HasExpectation = true;
  }

  /// The end of a case implies a run of the fillets given since the last one.
  void Close() {
    if (_Cases.empty() || _IsClosed) return;
    _IsClosed = true;
    FilletCase& current = _Cases.back();
    if (current.steps.empty()) throw LineError("case '" + current.name + "' builds no body");
    if (!_HasExpectation) throw LineError("case '" + current.name + "' expects nothing");
    // Steps box, fillet, fillet end as box, fillet, fillet, run. The call of back() needs the
    // check for an empty list above.
    if (std::holds_alternative<FilletStep>(current.steps.back())) current.steps.push_back(RunStep{});
  }

  std::string _FileName;
  int _Line = 0;
  std::vector<FilletCase> _Cases;
  // Owned copies, as the views of a name end with its line.
  std::set<std::string> _Names;
  bool _IsClosed = false;
  bool _HasExpectation = false;
  // Stays set for the rest of the case once a place is added.
  bool _IsPlaced = false;
};

}  // namespace

ZIMProfile CaseProfile::Make() const {
  if (isCircle) return ZIMProfile::Circle(centerX, centerY, radius);
  std::vector<ZIMProfile::Item> corners;
  for (const CaseProfileItem& item : items) corners.push_back({item.x, item.y, item.isOnArc});
  return ZIMProfile(corners);
}

ZIMMathTransformation PlaceStep::GetMotion() const {
  // The right factor acts first. With the z axis, 180 degrees and a shift of (10, 0, 0), the point
  // (1, 0, 0) goes to (-1, 0, 0), then to (9, 0, 0); the other order would give (-11, 0, 0).
  return ZIMMathTransformation::Translation(shift) *
         ZIMMathTransformation::Rotation(ZIMMathLine(ZIMMathPoint(), axis), degrees * ZIMDegreeToRadian);
}

// Each call has a new reader, so names must differ within one file only.
std::vector<FilletCase> ParseCases(std::istream& iText, const std::string& iFileName) {
  return CaseReader(iFileName).Read(iText);
}

std::vector<FilletCase> ReadCaseFile(const std::string& iPath) {
  std::ifstream file(iPath);
  if (!file) throw CaseSyntaxError(iPath + ": cannot be read");
  return ParseCases(file, iPath);
}
