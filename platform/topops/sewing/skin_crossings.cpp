#include "topops/sewing/skin_crossings.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/shell_uses.h"

namespace {

bool IsRecordedOn(const ZIMEdge* iEdge, const ZIMShell* iShell) {
  return std::ranges::any_of(iEdge->GetGuestCuttings(), [&](const ZIMCutting* record) {
    const ZIMCell* where = record->GetContext() ? record->GetContext() : record->GetHost();
    return record->IsActive() && iShell->Contains(where);
  });
}

/// A border that ends the skin in mid-air. A pole, which has no length, ends nothing.
bool LiesOnNothing(const ZIMEdge* iEdge, const ZIMShell* iShell) {
  return !iShell->Contains(iEdge) && !IsRecordedOn(iEdge, iShell) &&
         iEdge->GetLength() > iEdge->GetFactory()->GetResolution();
}

}  // namespace

ZIMListPtrZIMFace FindSkinPartsCutOffAtCrossings(const ZIMShell* iSkin, const ZIMShell* iShell) {
  if (!iSkin || !iShell) return {};
  const ZIMListPtrZIMFace faces = iSkin->GetFaces();

  // The parts: faces joined by the edges of the skin that are no crossings.
  std::unordered_map<const ZIMFace*, int> partOf;
  std::vector<bool> isOpen;
  std::vector<ZIMShellUse> uses;  // One list serves every edge.
  bool crosses = false;
  for (ZIMFace* seed : faces) {
    if (partOf.contains(seed)) continue;
    const int part = static_cast<int>(isOpen.size());
    isOpen.push_back(false);
    // Taken in the order found; those found while walking go at the end.
    std::vector<ZIMFace*> pending{seed};
    partOf.emplace(seed, part);
    for (std::size_t next = 0; next < pending.size(); ++next) {
      for (ZIMEdge* edge : pending[next]->GetEdges()) {
        GetUsesInShell(edge, iSkin, uses);
        if (uses.size() == 1) {
          if (LiesOnNothing(edge, iShell)) isOpen[static_cast<std::size_t>(part)] = true;
          continue;
        }
        if (IsRecordedOn(edge, iShell)) {
          crosses = true;
          continue;
        }
        for (const ZIMShellUse& use : uses) {
          if (partOf.emplace(use.face, part).second) pending.push_back(use.face);
        }
      }
    }
  }

  const auto nbOpen = std::ranges::count(isOpen, true);
  if (!crosses || nbOpen == 0 || nbOpen == static_cast<std::ptrdiff_t>(isOpen.size())) return {};
  ZIMListPtrZIMFace cutOff;
  for (ZIMFace* face : faces) {
    if (isOpen[static_cast<std::size_t>(partOf.at(face))]) cutOff.Append(face);
  }
  return cutOff;
}
