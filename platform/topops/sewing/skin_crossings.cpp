#include "topops/sewing/skin_crossings.h"

#include <algorithm>
#include <vector>

#include "base/ZIMFewMap.h"
#include "base/ZIMInlineVector.h"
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

/// The parts of a skin: faces joined by the edges of the skin that are no crossings of the shell. A skin has a few
/// faces as a rule.
struct SkinParts {
  using Faces = ZIMInlineVector<ZIMFace*, 16>;

  SkinParts(const ZIMShell* iSkin, const ZIMShell* iShell) : skin(iSkin), shell(iShell) {}

  const ZIMShell* skin;
  const ZIMShell* shell;
  ZIMFewMap<const ZIMFace*, int> partOf;
  std::vector<bool> isOpen;       ///< Per part: it reaches a border that lies on nothing.
  std::vector<ZIMShellUse> uses;  // One list serves every edge.
  bool crosses = false;

  void Gather(const ZIMListPtrZIMFace& iFaces) {
    for (ZIMFace* seed : iFaces) {
      if (!partOf.Contains(seed)) Walk(seed);
    }
  }

  /// Makes a new part of the seed and of every face that it reaches.
  void Walk(ZIMFace* iSeed) {
    const int part = static_cast<int>(isOpen.size());
    isOpen.push_back(false);
    // Taken in the order found; those found while walking go at the end.
    Faces pending{iSeed};
    partOf.Insert(iSeed, part);
    // The edges are read from the loops where they lie: one met again, as a seam is, adds nothing more.
    for (std::size_t next = 0; next < pending.size(); ++next) {
      for (const ZIMDomain* loop : pending[next]->GetBoundingDomains()) {
        for (int position = 1; position <= loop->GetNbCells(); ++position)
          Follow(static_cast<ZIMEdge*>(loop->GetUse(position).cell), part, pending);
      }
    }
  }

  /// Notes a border that lies on nothing or a crossing, or else takes the faces beyond the edge into the part.
  void Follow(ZIMEdge* iEdge, int iPart, Faces& ioPending) {
    GetUsesInShell(iEdge, skin, uses);
    if (uses.size() == 1) {
      if (LiesOnNothing(iEdge, shell)) isOpen[static_cast<std::size_t>(iPart)] = true;
      return;
    }
    if (IsRecordedOn(iEdge, shell)) {
      crosses = true;
      return;
    }
    for (const ZIMShellUse& use : uses) {
      if (partOf.Insert(use.face, iPart)) ioPending.push_back(use.face);
    }
  }

  /// Whether the crossings leave some parts open and some closed, so that the open ones can go.
  bool CutsOffSome() const {
    const auto nbOpen = std::ranges::count(isOpen, true);
    return crosses && nbOpen != 0 && nbOpen != static_cast<std::ptrdiff_t>(isOpen.size());
  }
};

}  // namespace

ZIMListPtrZIMFace FindSkinPartsCutOffAtCrossings(const ZIMShell* iSkin, const ZIMShell* iShell) {
  if (!iSkin || !iShell) return {};
  const ZIMListPtrZIMFace faces = iSkin->GetFaces();
  SkinParts parts(iSkin, iShell);
  parts.Gather(faces);
  if (!parts.CutsOffSome()) return {};
  ZIMListPtrZIMFace cutOff;
  for (ZIMFace* face : faces) {
    if (parts.isOpen[static_cast<std::size_t>(*parts.partOf.Find(face))]) cutOff.Append(face);
  }
  return cutOff;
}

bool IsCrossing(const ZIMEdge* iInnerEdge, const ZIMShell* iShell) { return IsRecordedOn(iInnerEdge, iShell); }
