/*
 * Picks out the faces of a shell that have a surface and on which FindTwist reports something.
 */
#include "topops/skin_analysis.h"

#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/face_meetings.h"

bool CheckTwistedSkin(const ZIMShell* iShell, const ZIMSoftwareConfiguration*, ZIMListPtrZIMFace* oFaces) {
  bool isTwisted = false;
  // A null shell is walked as an empty list, so the answer is false.
  for (ZIMFace* face : iShell ? iShell->GetFaces() : ZIMListPtrZIMFace()) {
    if (!face->GetSurface() || !FindTwist(face)) continue;
    // Without a list to fill, the first hit settles the answer.
    if (!oFaces) return true;
    oFaces->Append(face);
    isTwisted = true;
  }
  return isTwisted;
}
