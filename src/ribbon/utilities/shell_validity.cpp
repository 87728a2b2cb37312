/*
 * Judges whether the boundaries of a face, or of all faces of a shell, meet themselves in a way
 * that a check level does not tolerate. Both public checks go through one template, which runs the
 * boundary intersection checker and has its diagnoses filtered by level. The edges found faulty
 * then serve to locate the error, against the remaining edges of the same cell.
 */
#include "ribbon/utilities/shell_validity.h"

#include <algorithm>
#include <type_traits>

#include "base/faults.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/adjacency.h"
#include "topology/small_bodies.h"
#include "topops/ZIMChecker.h"

namespace {

constexpr std::string_view kInvalidRelimitationKey = "TopOpInDraftRelimitation_ERR_6156";

/// From which check level on a meeting of two boundary edges is a fault.
int GetFaultLevel(int iKind) {
  // For example, a touching is tolerated at level 2, since 2 < 3, and is a fault at level 3. A
  // kind outside both ranges gets the lowest level, so it is a fault at every level.
  if (iKind >= kTouching && iKind <= kLastTouching) return kLevelOfTouchings;
  if (iKind >= kOverlapping && iKind <= kLastOverlapping) return kLevelOfOverlaps;
  return kLowestLevel;
}

/// The error of an invalid cell, located on its faulty edges and on its others.
template <class Cell>
ZIMError MakeInvalidityError(ZIMGeoFactory* iFactory, const Cell* iCell, const ZIMListPtrZIMEdge& iFaulty) {
  ZIMListPtrZIMEdge others;
  if constexpr (std::is_same_v<Cell, ZIMShell>) {
    GetShellEdges(iCell, others);
  } else {
    GetFaceEdges(iCell, others);
  }
  others.Remove(iFaulty);
  const ZIMQRXDiagnosis diagnosis(kInvalidRelimitationKey);
  ZIMListPtrZIMBody faultyBody{CreateBodyFromEdges(iFactory, iFaulty)};
  ZIMListPtrZIMBody otherBody{CreateBodyFromEdges(iFactory, others)};
  // A body may come back null, and the location must hold none.
  faultyBody.RemoveNulls();
  otherBody.RemoveNulls();
  diagnosis.SetLocation(faultyBody, otherBody);
  const ZIMTopOpInError error(kInvalidRelimitationKey);
  error.SetDiagnosisList({diagnosis});
  return error;
}

/// Runs the checker on the cell and judges it. The error, when asked, is located on the faulty edges and on the others.
template <class Cell>
bool CheckValidity(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, Cell* iCell, int iLevel,
                   std::optional<ZIMError>* oError) {
  const int level = std::max(iLevel, kLowestLevel);
  ZIM_RETURN_IF_NULL(iConfig && iBody && iCell, false);
  ZIMGeoFactory* factory = iBody->GetFactory();
  const auto checker = ZIMCreateFaceBoundaryIntersectionChecker(factory, ZIMTopData(iConfig), iBody);
  ZIM_RETURN_IF_NULL(checker, false);
  checker->SetDiagnosisMode(true);
  // Below that level, the meetings of edges with a common vertex are not judged, so they need not be found.
  checker->SetTriesEdgesSharingAVertex(level >= kLevelOfEdgesSharingAVertex);
  if constexpr (std::is_same_v<Cell, ZIMShell>) {
    checker->SetShellToCheck(iCell);
  } else {
    checker->SetFaceToCheck(iCell);
  }
  try {
    checker->Run();
  } catch (const ZIMError&) {
    // A checker that throws makes the cell invalid, but oError stays as it was. A caller can thus
    // get false without an error, as with null arguments.
    return false;
  }

  ZIMListPtrZIMEdge faulty;
  if (!AnalyzeFaceBoundaryIntersectionCheckerDiag(checker.get(), level, faulty)) return true;
  if (oError) *oError = MakeInvalidityError(factory, iCell, faulty);
  return false;
}

}  // namespace

bool CheckShellValidity(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell, int iLevel,
                        std::optional<ZIMError>* oError) {
  return CheckValidity(iConfig, iBody, iShell, iLevel, oError);
}

bool CheckFaceValidity(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMFace* iFace, int iLevel,
                       std::optional<ZIMError>* oError) {
  return CheckValidity(iConfig, iBody, iFace, iLevel, oError);
}

bool AnalyzeFaceBoundaryIntersectionCheckerDiag(const ZIMFaceBoundaryIntersectionChecker* iChecker, int iLevel,
                                                ZIMListPtrZIMEdge& oFaulty) {
  ZIM_RETURN_IF_NULL(iChecker, false);
  bool hasFault = false;
  for (const ZIMCheckDiagnosis& diagnosis : iChecker->GetDiagnoses()) {
    // A diagnosis of another type is a fault at every level and names no edges, so the answer can
    // be true with oFaulty empty.
    if (diagnosis.type != kBoundaryEdgesMeet) {
      hasFault = true;
      continue;
    }
    ZIMEdge* first = ZIMCast<ZIMEdge>(diagnosis.cells[0]);
    ZIMEdge* second = ZIMCast<ZIMEdge>(diagnosis.cells[1]);
    ZIM_RETURN_IF_NULL(first && second, false);
    // Tested here as well because a caller may pass a checker that was set to try such edges. At
    // level 1 a common vertex excuses any kind of meeting.
    if (iLevel < kLevelOfEdgesSharingAVertex && GetSharedVertex(first, second)) continue;
    if (iLevel < GetFaultLevel(diagnosis.kind)) continue;
    hasFault = true;
    // An edge in several faults is listed once.
    oFaulty.AppendIfAbsent(first);
    oFaulty.AppendIfAbsent(second);
  }
  return hasFault;
}

void GetShellEdges(const ZIMShell* iShell, ZIMListPtrZIMEdge& oEdges) {
  ZIM_RETURN_IF_NULL(iShell);
  oEdges.RemoveAll();
  for (int position = 1; position <= iShell->GetNbCells(); ++position) {
    const ZIMFace* face = ZIMCast<ZIMFace>(iShell->GetCell(position));
    ZIM_RETURN_IF_NULL(face);
    // A list of its own for each face, because GetFaceEdges empties the one it is given.
    ZIMListPtrZIMEdge faceEdges;
    GetFaceEdges(face, faceEdges);
    oEdges.AppendMissing(faceEdges);
  }
}

void GetFaceEdges(const ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges) {
  ZIM_RETURN_IF_NULL(iFace);
  oEdges.RemoveAll();
  for (const ZIMCellIterator::Entry& border : iFace->GetBoundary()) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(border.cell);
    ZIM_RETURN_IF_NULL(edge);
    // Nothing is filtered here: an edge that the boundary runs through twice, such as a seam, is
    // listed twice.
    oEdges.Append(edge);
  }
}
