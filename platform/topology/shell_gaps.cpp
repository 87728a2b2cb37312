#include "topology/shell_gaps.h"

#include "base/faults.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMTopTools.h"
#include "topology/small_bodies.h"

namespace {

constexpr std::string_view kGapKey = "TopOpInTangencyMaxGapDetection_ERR_5013";

/// Whether the edge has exactly two distinct faces in the shell and they meet there other than smoothly.
bool IsSharpInShell(const ZIMEdge* iEdge, const ZIMShell* iShell, const ZIMBody* iBody) {
  ZIMFace* faces[2] = {nullptr, nullptr};
  if (ZIMTopTools::GetBnddFacesOnShell(iEdge, iShell, iBody, faces, 2) != 2) return false;
  // A seam joins its face to itself: there is no crease across it.
  if (!faces[0] || !faces[1] || faces[0] == faces[1]) return false;
  return iEdge->GetSharpness(faces[0], faces[1], iShell).kind != kSmooth;
}

}  // namespace

void CheckMaxGapOnShell(ZIMBody* iBody, ZIMShell* iShell, int iMode, ZIMListPtrZIMEdge& oEdges,
                        std::optional<ZIMQRXDiagnosis>* oDiagnosis) {
  ZIM_RETURN_IF_NULL(iBody && iShell);
  if (iMode != kSharpEdgesGapMode) throw VovodadezudOdizuduveInternalError(kCodeNotImplemented);

  ZIMListPtrZIMCell cells;
  iShell->GetAllCells(kEdgeDimension, cells);
  ZIMListPtrZIMEdge found;
  for (ZIMCell* cell : cells) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
    if (edge && !found.Contains(edge) && IsSharpInShell(edge, iShell, iBody)) found.Append(edge);
  }
  oEdges.Append(found);
  if (!oDiagnosis || found.IsEmpty()) return;

  // Each edge is shown by a body of its own, which stays the factory's.
  ZIMListPtrZIMBody location;
  for (ZIMEdge* edge : found) {
    if (ZIMBody* body = CreateBodyMonoWireMonoEdge(edge, iBody->GetFactory())) location.Append(body);
  }
  const ZIMQRXDiagnosis diagnosis(kGapKey);
  diagnosis.SetLocation(location);
  *oDiagnosis = diagnosis;
}
