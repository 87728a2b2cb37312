// Collisions between the parting shells, and the box of the partings.

#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMMathPlane.h"
#include "relimitation/parting/ZIMParting.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"

// Intersects the parting shells with one another and computes a box round the partings. The
// pairwise check only raises _IsCollisionDetected; the overload that takes a shell does nothing
// until that flag is set, so the pairwise check has to come first. That overload then throws when
// the shell meets a candidate that its filters let through. The box method is independent of the
// flag and merges into the box it is given.
void ZIMParting::CheckPartingsCollision() {
  if (GetNbPartings() < 2 || !_WorkingBody) return;
  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config), _WorkingBody);
  for (int first = 1; first <= GetNbPartings(); ++first) {
    // Entries count from 1 and a pair is tried once: three partings give (1,2), (1,3) and (2,3).
    for (int second = first + 1; second <= GetNbPartings(); ++second) {
      ZIMShell* shell1 = GetEntry(first).shell;
      ZIMShell* shell2 = GetEntry(second).shell;
      if (!shell1 || !shell2) continue;
      if (XShellsAndClean(shell1, shell2, _WorkingBody, _WorkingBody, &topOp)) _IsCollisionDetected = true;
    }
  }
}

void ZIMParting::CheckPartingsCollision(ZIMShell* iShell, const ZIMListPtrZIMShell& iShells,
                                        const ZIMListPtrZIMShell& iExcluded) {
  ZIM_RETURN_IF_NULL(iShell);
  if (!_IsCollisionDetected) return;

  // Shells that lie on the surfaces of the excluded ones are not collisions.
  std::vector<const ZIMSurface*> excludedSurfaces;
  for (ZIMShell* shell : iExcluded) {
    ZIM_RETURN_IF_NULL(shell);
    for (ZIMFace* face : shell->GetFaces()) {
      // A null here ends the whole check, not just this face's turn.
      ZIM_RETURN_IF_NULL(face && face->GetSurface());
      excludedSurfaces.push_back(face->GetSurface());
    }
  }
  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config), _WorkingBody);
  for (ZIMShell* candidate : iShells) {
    if (!candidate || iExcluded.Contains(candidate) || candidate->GetNbCells() == 0) continue;
    ZIMFace* first = ZIMCast<ZIMFace>(candidate->GetCell(1));
    // The first cell's type decides for the whole shell; the empty-shell test above keeps
    // GetCell(1) valid.
    if (!first || (GetPartingFaceType(first) & kPartingCross)) continue;
    bool isOnExcludedSurface = false;
    // Surfaces are compared by pointer, and one shared surface is enough to exempt the candidate.
    for (ZIMFace* face : candidate->GetFaces())
      if (std::ranges::find(excludedSurfaces, face->GetSurface()) != excludedSurfaces.end()) isOnExcludedSurface = true;
    if (isOnExcludedSurface) continue;
    if (XShellsAndClean(iShell, candidate, _WorkingBody, _WorkingBody, &topOp))
      throw ZIMTopOpInError("TopOpInMultiLimitingIntersection_ERR_6164");
  }
}

void ZIMParting::ComputePartingBox(const ZIMMathBox& iBox, ZIMMathBox& ioBox, const ZIMMathVector* iDirection) const {
  if (iDirection) ZIM_RETURN_IF_NULL(_WorkingBody);
  for (const Entry& entry : _Partings) {
    ZIMMathBox box;
    if (entry.plane) {
      const ZIMMathPlane plane = entry.plane->GetMathPlane();
      // The corners' images on the plane, along the direction when one is given.
      for (const ZIMMathPoint& corner : iBox.GetCorners()) {
        // Stays empty without a direction or when XPlaneLine gives no value; the corner is then
        // projected onto the plane instead.
        std::optional<double> along;
        const ZIMMathLine line(corner, iDirection ? *iDirection : ZIMMathVector(plane.GetNormal()));
        if (iDirection) along = XPlaneLine(plane, line);
        box.AddInside(along ? line.EvalPoint(*along) : plane.Project(corner));
      }
      // Only boxes made from planes are scaled; a body's box is merged as it is.
      box.LocalScale(4.0);
    } else if (entry.body) {
      box = entry.body->GetBoundingBox();
    }
    ioBox.AddInside(box);
  }
}
