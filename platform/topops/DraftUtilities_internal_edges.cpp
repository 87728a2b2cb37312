/*
 * Collects the edges along which two different faces of a body's only shell meet.
 */
#include <array>

#include "topology/ZIMBody.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topops/DraftUtilities.h"

bool DraftUtilities::GetInternalEdgesOfShellBody(const ZIMBody* iBody, ZIMListPtrZIMEdge& oEdges, ZIMShell*& oShell) {
  // Both outputs are cleared before any test, so a false answer carries nothing over from an
  // earlier call.
  oEdges.RemoveAll();
  oShell = nullptr;
  if (!iBody) return false;
  const ZIMListPtrZIMShell shells = iBody->GetShells();
  if (shells.Size() != 1) return false;
  oShell = shells.First();
  for (ZIMEdge* edge : oShell->GetEdges()) {
    // A seam is used twice by one face: it bounds one face only.
    std::array<ZIMFace*, 2> faces{};
    // An edge on the shell's rim bounds one face and is left out.
    if (ZIMTopTools::GetBnddFacesOnShell(edge, oShell, iBody, faces.data(), 2) == 2 && faces[0] != faces[1])
      oEdges.Append(edge);
  }
  return true;
}
