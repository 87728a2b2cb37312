#include "frame/skin_clashes.h"

#include <functional>
#include <unordered_set>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/adjacency.h"
#include "topology/cell_boxes.h"
#include "topology/face_meetings.h"
#include "topology/small_bodies.h"

namespace {

/// The surfaces of the faces.
std::unordered_set<const ZIMSurface*> GetSurfaces(const ZIMListPtrZIMFace& iFaces) {
  std::unordered_set<const ZIMSurface*> surfaces;
  for (const ZIMFace* face : iFaces) surfaces.insert(face->GetSurface());
  return surfaces;
}

/// The faces of the first list on a surface that no face of the second lies on.
ZIMListPtrZIMFace GetFacesOnOtherSurfaces(const ZIMListPtrZIMFace& iFaces, const ZIMListPtrZIMFace& iOthers) {
  const std::unordered_set<const ZIMSurface*> surfaces = GetSurfaces(iOthers);
  ZIMListPtrZIMFace found = iFaces;
  found.RemoveIf([&](const ZIMFace* iFace) { return surfaces.contains(iFace->GetSurface()); });
  return found;
}

}  // namespace

bool FindSkinClashes(const ZIMBody* iInput, const ZIMBody* iResult, ZIMListPtrZIMBody& oCrossings) {
  if (!iInput || !iResult) return false;
  const ZIMListPtrZIMFace inputFaces = iInput->GetFaces();
  const ZIMListPtrZIMFace faces = iResult->GetFaces();
  // The skin's boxes are those of the result's faces, each worked out once.
  const std::unordered_set<const ZIMSurface*> inputSurfaces = GetSurfaces(inputFaces);
  std::vector<ZIMMathBox> boxes, skinBoxes;
  ZIMListPtrZIMFace skin;
  boxes.reserve(static_cast<std::size_t>(faces.Size()));
  for (ZIMFace* face : faces) {
    boxes.push_back(face->GetBoundingBox());
    if (inputSurfaces.contains(face->GetSurface())) continue;
    skin.Append(face);
    skinBoxes.push_back(boxes.back());
  }
  if (skin.IsEmpty()) return false;
  ZIMGeoFactory* factory = skin.First()->GetFactory();
  const double gap = factory->GetResolution();

  bool clashes = false;
  const auto record = [&](ZIMFace* iSkinFace, ZIMFace* iOther) {
    clashes = true;
    // The curves are kept only when they show where the faces cross.
    for (const ZIMStretchInFace& stretch : FindFaceCrossings(iSkinFace, iOther)) {
      if (ZIMBody* body = CreateBodyMonoWireMonoEdge(stretch.curve, nullptr, nullptr, factory)) oCrossings.Append(body);
    }
  };

  const std::unordered_set<const ZIMFace*> skinSet(skin.begin(), skin.end());
  const ZIMBoxTree skinTree(skinBoxes);
  for (const auto& [skinIndex, otherIndex] : skinTree.FindPairs(ZIMBoxTree(boxes), gap)) {
    ZIMFace* skinFace = skin[skinIndex + 1];
    ZIMFace* other = faces[otherIndex + 1];
    // Two faces of the skin are met once each way; the faces that it borders are where its relimitation ran.
    if (skinFace == other || (skinSet.contains(other) && std::less<>()(other, skinFace))) continue;
    if (!IsSharingTopology(skinFace, other) && FindClash(skinFace, other)) record(skinFace, other);
  }
  // A face of the input that the result has lost lay wholly where the skin took matter away, which the skin bounds: a
  // skin that passes through it, as through the walls of a pocket that opens under it, has lost a part that stayed.
  const ZIMListPtrZIMFace removed = GetFacesOnOtherSurfaces(inputFaces, faces);
  if (removed.IsEmpty()) return clashes;
  for (const auto& [skinIndex, removedIndex] : skinTree.FindPairs(MakeBoxTree(removed), gap)) {
    ZIMFace* skinFace = skin[skinIndex + 1];
    ZIMFace* removedFace = removed[removedIndex + 1];
    if (FindCrossing(skinFace, removedFace)) record(skinFace, removedFace);
  }
  return clashes;
}
