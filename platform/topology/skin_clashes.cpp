#include "topology/skin_clashes.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexBoxes.h"
#include "topology/adjacency.h"
#include "topology/cell_boxes.h"
#include "topology/face_meetings.h"

namespace {

/// Pointers held for membership alone, sorted in one short list: a search asks whether one is held, never in what
/// order. A skin and the faces about one of its faces are a few.
template <class T>
class PointerSet {
 public:
  PointerSet() = default;
  /// The pointers of the list, repeats included, which it sorts and rids of the repeats in place.
  template <class List>
  static PointerSet Gather(List&& ioItems) {
    std::ranges::sort(ioItems);
    const auto repeats = std::ranges::unique(ioItems);
    PointerSet set;
    set._Items = Items(std::ranges::begin(ioItems), repeats.begin());
    return set;
  }

  bool contains(const T* iItem) const { return std::ranges::binary_search(_Items, iItem); }
  bool empty() const { return _Items.empty(); }
  template <class Predicate>
  void EraseIf(Predicate iTest) {
    erase_if(_Items, iTest);
  }

 private:
  using Items = ZIMInlineVector<const T*, 16>;
  Items _Items;
};

/// The surfaces of the faces.
PointerSet<ZIMSurface> GetSurfaces(const ZIMListPtrZIMFace& iFaces) {
  ZIMInlineVector<const ZIMSurface*, 16> surfaces;
  surfaces.reserve(static_cast<std::size_t>(iFaces.Size()));
  for (const ZIMFace* face : iFaces) surfaces.push_back(face->GetSurface());
  return PointerSet<ZIMSurface>::Gather(surfaces);
}

/// The faces of the first list on a surface that no face of the second lies on.
ZIMListPtrZIMFace GetFacesOnOtherSurfaces(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMFace& iOthers) {
  const PointerSet<ZIMSurface> surfaces = GetSurfaces(iOthers);
  ZIMListPtrZIMFace found = iFaces;
  found.RemoveIf([&](const ZIMFace* iFace) { return surfaces.contains(iFace->GetSurface()); });
  return found;
}

/// The faces that share an edge or a vertex with the face, and maybe others.
PointerSet<ZIMFace> GetFacesAround(const ZIMFace* iFace) {
  // Each face about it comes once for each cell they share, but not twice in a row.
  ZIMInlineVector<const ZIMFace*, 64> around;
  const auto addFacesOf = [&](const ZIMEdge* iEdge) {
    for (const ZIMCellUse* use : iEdge->GetUses()) {
      for (const ZIMCell* bounded : use->domain->GetBoundedCells()) {
        const auto* face = ZIMCast<ZIMFace>(bounded);
        if (face && (around.empty() || around.back() != face)) around.push_back(face);
      }
    }
  };
  const auto addFacesAt = [&](const ZIMVertex* iVertex) {
    if (!iVertex) return;
    for (const ZIMEdge* other : iVertex->GetAllEdges()) addFacesOf(other);
  };
  // The edges are read from the loops where they lie; one met again, as a seam is, only repeats its faces. A vertex
  // where a use arrives is where the next one departs, and where the first departs when it is the last: it is asked
  // once.
  for (const ZIMDomain* loop : iFace->GetBoundingDomains()) {
    const ZIMVertex* firstDeparture = nullptr;
    const ZIMVertex* arrival = nullptr;
    for (int position = 1; position <= loop->GetNbCells(); ++position) {
      const ZIMCellUse& use = loop->GetUse(position);
      const auto* edge = static_cast<const ZIMEdge*>(use.cell);
      addFacesOf(edge);
      const ZIMVertex* departure = edge->GetVertex(use.orientation);
      if (position == 1) {
        firstDeparture = departure;
        addFacesAt(departure);
      } else if (departure != arrival) {
        addFacesAt(departure);
      }
      arrival = edge->GetVertex(static_cast<short>(-use.orientation));
      const bool closesLoop = position == loop->GetNbCells() && arrival == firstDeparture;
      if (arrival != departure && !closesLoop) addFacesAt(arrival);
    }
  }
  return PointerSet<ZIMFace>::Gather(around);
}

/// The faces, other than those of the skin, that share a cell with every face of the skin: all their pairs with it are
/// left untried, so they need no box.
PointerSet<ZIMFace> FindFacesBesideAllSkin(const ZIMListPtrZIMFace& iSkin, const PointerSet<ZIMFace>& iSkinSet) {
  PointerSet<ZIMFace> beside = GetFacesAround(iSkin.First());
  // A removed face is reached by no upward link, so it is never taken as beside.
  beside.EraseIf([&](const ZIMFace* iFace) { return iSkinSet.contains(iFace) || iFace->IsRemoved(); });
  for (const ZIMFace* skinFace : iSkin) {
    if (beside.empty()) break;
    beside.EraseIf([&](const ZIMFace* iFace) { return !IsSharingTopology(skinFace, iFace); });
  }
  return beside;
}

/// The faces of a result that may clash with the skin, and the box that pairs each; the skin's boxes among them.
struct PairingBoxes {
  ZIMListPtrZIMFace others;
  std::vector<ZIMMathBox> boxes;
  std::vector<ZIMMathBox> skinBoxes;
};

/// A face beside all the skin is left out. A face of the skin, or one made after the input's latest, is paired by its
/// clash reach where it has one; any other by its own box.
PairingBoxes GetPairingBoxes(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMFace& iSkin,
                             const PointerSet<ZIMFace>& iSkinSet, const PointerSet<ZIMFace>& iBeside, int iLatestInput,
                             ZIMVertexBoxes& ioVertexBoxes) {
  PairingBoxes pairing;
  pairing.boxes.reserve(static_cast<std::size_t>(iFaces.Size()));
  pairing.skinBoxes.reserve(static_cast<std::size_t>(iSkin.Size()));
  for (ZIMFace* face : iFaces) {
    if (iBeside.contains(face)) continue;
    pairing.others.Append(face);
    const bool isSkin = iSkinSet.contains(face);
    const std::optional<ZIMMathBox> reach =
        isSkin || face->GetTag() > iLatestInput ? FindClashReach(face) : std::nullopt;
    pairing.boxes.push_back(reach ? *reach : face->GetBoundingBox(ioVertexBoxes));
    if (isSkin) pairing.skinBoxes.push_back(pairing.boxes.back());
  }
  return pairing;
}

/// The pairs of a skin's faces with the other faces of its result, and with the faces of the input that the result has
/// lost, tried in that order; the clashes found, and the curves that show where they cross.
class ClashSearch {
 public:
  ClashSearch(const ZIMListPtrZIMFace& iSkin, ZIMListPtrZIMBody& oCrossings)
      : _Skin(iSkin),
        _SkinSet(PointerSet<ZIMFace>::Gather(ZIMInlineVector<const ZIMFace*, 16>(iSkin.begin(), iSkin.end()))),
        _Factory(iSkin.First()->GetFactory()),
        _Gap(_Factory->GetResolution()),
        _Crossings(oCrossings) {}

  /// Each box is worked out once, and only for a face that some pair may need. A face that the fillet made, whose
  /// clashes lie where FindClashReach says, is paired by that box, which takes less to work out than its own; its own
  /// is then asked only of a pair that shares no cell, which is tried as before only where the faces' own boxes meet.
  /// A face of the input mostly keeps its own box; the faces made since have later tags. Inline in its one caller.
  [[gnu::always_inline]] void PairWithResult(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMFace& iInputFaces) {
    const PointerSet<ZIMFace> beside = FindFacesBesideAllSkin(_Skin, _SkinSet);
    const int latestInput = iInputFaces.IsEmpty() ? 0 : std::ranges::max(iInputFaces, {}, &ZIMFace::GetTag)->GetTag();
    PairingBoxes pairing = GetPairingBoxes(iFaces, _Skin, _SkinSet, beside, latestInput, _VertexBoxes);
    _SkinBoxes = std::move(pairing.skinBoxes);
    // Read once for all the pairs, rather than through the search at each.
    const ZIMListPtrZIMFace& skin = _Skin;
    const PointerSet<ZIMFace>& skinSet = _SkinSet;
    for (const auto& [skinIndex, otherIndex] : ZIMBoxTree::FindPairs(_SkinBoxes, pairing.boxes, _Gap)) {
      ZIMFace* skinFace = skin[skinIndex + 1];
      ZIMFace* other = pairing.others[otherIndex + 1];
      // Two faces of the skin are met once each way, and tried from the elder; the faces that it borders are where
      // its relimitation ran.
      if (skinFace == other || (skinSet.contains(other) && other->GetTag() < skinFace->GetTag())) continue;
      if (!IsSharingTopology(skinFace, other) && AreBoxesNear(skinFace, other) && FindClash(skinFace, other))
        Record(skinFace, other);
    }
  }

  /// A face of the input that the result has lost lay wholly where the skin took matter away, which the skin bounds:
  /// a skin that passes through it, as through the walls of a pocket that opens under it, has lost a part that stayed.
  /// After PairWithResult, whose boxes of the skin it reads.
  void PairWithRemoved(const ZIMListPtrZIMFace& iRemoved) {
    for (const auto& [skinIndex, removedIndex] : ZIMBoxTree::FindPairs(_SkinBoxes, GetBoxes(iRemoved), _Gap)) {
      ZIMFace* skinFace = _Skin[skinIndex + 1];
      ZIMFace* removedFace = iRemoved[removedIndex + 1];
      if (AreBoxesNear(skinFace, removedFace) && FindCrossing(skinFace, removedFace)) Record(skinFace, removedFace);
    }
  }

  bool HasClashes() const { return _Clashes; }

 private:
  // Inline, as every pair asks it.
  [[gnu::always_inline]] bool AreBoxesNear(const ZIMFace* iFirst, const ZIMFace* iSecond) {
    return iFirst->GetBoundingBox(_VertexBoxes).IsIntersecting(iSecond->GetBoundingBox(_VertexBoxes), _Gap);
  }

  // Out of line: the pairs are many, and clashes few.
  [[gnu::noinline]] void Record(ZIMFace* iSkinFace, ZIMFace* iOther) {
    _Clashes = true;
    // The curves are kept only when they show where the faces cross.
    for (const ZIMStretchInFace& stretch : FindFaceCrossings(iSkinFace, iOther)) {
      if (ZIMBody* body = CreateBodyOfStretch(stretch, _Factory)) _Crossings.Append(body);
    }
  }

  const ZIMListPtrZIMFace& _Skin;
  const PointerSet<ZIMFace> _SkinSet;
  ZIMGeoFactory* const _Factory;
  const double _Gap;
  ZIMListPtrZIMBody& _Crossings;
  // Faces side by side meet at their corners, whose boxes are worked out once.
  ZIMVertexBoxes _VertexBoxes;
  std::vector<ZIMMathBox> _SkinBoxes;
  bool _Clashes = false;
};

}  // namespace

bool FindSkinClashes(const ZIMBody* iInput, const ZIMBody* iResult, ZIMListPtrZIMBody& oCrossings) {
  if (!iInput || !iResult) return false;
  const ZIMListPtrZIMFace inputFaces = iInput->GetFaces();
  const ZIMListPtrZIMFace faces = iResult->GetFaces();
  const ZIMListPtrZIMFace skin = GetFacesOnOtherSurfaces(faces, inputFaces);
  if (skin.IsEmpty()) return false;
  ClashSearch search(skin, oCrossings);
  search.PairWithResult(faces, inputFaces);
  const ZIMListPtrZIMFace removed = GetFacesOnOtherSurfaces(inputFaces, faces);
  if (!removed.IsEmpty()) search.PairWithRemoved(removed);
  return search.HasClashes();
}
