/*
 * Checks, measures and writes out a finished triangle mesh. The checks and sums walk the groups'
 * triangles, whose indices count from 0 into the shared point list. Both ways of writing OBJ, and
 * the debug writer registered here, end in the stream overload.
 */
#include "topology/ZIMMesh.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <ostream>
#include <utility>

#include "base/ZIMError.h"
#include "base/debug.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMTopology.h"

namespace {

/// With the fewest digits that read back exactly, whatever the stream's locale.
template <class Number>
void WriteNumber(std::ostream& ioStream, Number iNumber) {
  // The leading blank separates the numbers; the 31 characters left hold the longest shortest-form
  // double, which takes 24.
  std::array<char, 32> text{' '};
  const char* end = std::to_chars(text.data() + 1, text.data() + text.size(), iNumber).ptr;
  ioStream.write(text.data(), end - text.data());
}

template <class Indices>
void WriteElement(std::ostream& ioStream, char iKind, const Indices& iIndices) {
  ioStream << iKind;
  // OBJ counts points from 1.
  for (const int index : iIndices) WriteNumber(ioStream, index + 1);
  ioStream << '\n';
}

bool WriteDebugMesh(std::ostream& ioObj, const ZIMGeometry* iObject) {
  if (!ZIMCast<ZIMBody>(iObject) && !ZIMCast<ZIMTopology>(iObject)) return false;
  ZIMMesh(iObject, {.isLenient = true}).WriteObj(ioObj);
  return true;
}

[[maybe_unused]] const ZIMDebugObjectWriter kEarlierDebugWriter = ZIMSetDebugObjectWriter(WriteDebugMesh);

}  // namespace

bool ZIMMesh::IsWatertight() const {
  std::vector<std::pair<int, int>> sides;
  for (const Group& group : _Groups) {
    // Triangle (0, 1, 2) gives the directed sides (0, 1), (1, 2) and (2, 0), so its neighbours
    // must supply (1, 0), (2, 1) and (0, 2).
    for (const auto& [a, b, c] : group.triangles) sides.insert(sides.end(), {{a, b}, {b, c}, {c, a}});
  }
  std::sort(sides.begin(), sides.end());
  // Equal neighbours after sorting mean that two triangles run a side the same way; both searches
  // rely on that sort.
  return !sides.empty() && std::adjacent_find(sides.begin(), sides.end()) == sides.end() &&
         std::all_of(sides.begin(), sides.end(), [&](const std::pair<int, int>& iSide) {
           return std::binary_search(sides.begin(), sides.end(), std::pair(iSide.second, iSide.first));
         });
}

double ZIMMesh::ComputeArea() const {
  double sum = 0;
  for (const Group& group : _Groups) {
    for (const auto& [a, b, c] : group.triangles) sum += Cross(_Points[b] - _Points[a], _Points[c] - _Points[a]).Norm();
  }
  return sum / 2;
}

double ZIMMesh::ComputeVolume() const {
  double sum = 0;
  for (const Group& group : _Groups) {
    for (const auto& [a, b, c] : group.triangles) {
      // Six times the signed volume of the tetrahedron from the first point to the triangle.
      // Inward winding makes the total negative; without triangles it is 0.
      sum += Dot(_Points[a] - _Points.front(), Cross(_Points[b] - _Points[a], _Points[c] - _Points[a]));
    }
  }
  return sum / 6;
}

void ZIMMesh::WriteObj(std::ostream& ioStream) const {
  for (const ZIMMathPoint& point : _Points) {
    ioStream << 'v';
    for (int axis = 0; axis < 3; ++axis) WriteNumber(ioStream, point[axis]);
    ioStream << '\n';
  }
  for (const Group& group : _Groups) {
    ioStream << "g " << group.name << '\n';
    for (const Triangle& triangle : group.triangles) WriteElement(ioStream, 'f', triangle);
    if (!group.polyline.empty()) WriteElement(ioStream, group.polyline.size() == 1 ? 'p' : 'l', group.polyline);
  }
}

void ZIMMesh::WriteObj(const std::string& iPath) const {
  std::ofstream file(iPath);
  WriteObj(file);
  // Closing flushes the buffer, so the test after it catches late write errors as well as a failed
  // opening.
  file.close();
  if (!file) throw ZIMQRXInputError("The file " + iPath + " cannot be written.");
}
