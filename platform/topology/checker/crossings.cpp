/*
 * Looks for a twist or self-crossing in each face, then for a clash in each pair of faces that lie
 * near each other.
 */
#include "geoops/intersection/surfaces/ZIMSurfacePatch.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/cell_boxes.h"
#include "topology/checker/body_tests.h"
#include "topology/face_meetings.h"

void CheckCrossings(const ZIMBody* iBody, double iTolerance, ZIMBodyCheckReport& ioReport) {
  const ZIMListPtrZIMFace faces = iBody->GetFaces();
  for (const ZIMFace* face : faces) {
    std::optional<ZIMMathPoint> place = FindTwist(face);
    // Runs only when no twist was found, so a face gets at most one fault of this kind.
    if (!place) place = FindSelfCrossing(face);
    if (place) ioReport.AddFault(ZIMBodyFaultKind::kFaceCrossesItself, face, DescribePlace(*place));
  }
  // A face near several others is sampled once for all of them.
  const ZIMSharedPatchesScope sharedPatches;
  for (const auto& [first, second] : FindNearPairs(faces, iTolerance)) {
    // A pair yields one place at most, filed under its first face.
    if (const std::optional<ZIMMathPoint> place = FindClash(first, second)) {
      ioReport.AddFault(ZIMBodyFaultKind::kFacesCross, first, "and " + NameOf(second) + ' ' + DescribePlace(*place));
    }
  }
}
