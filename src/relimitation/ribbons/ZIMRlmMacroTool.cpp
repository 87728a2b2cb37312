/*
 * Carries a ribbon support past the border of its face, onto a complementary face of a loop
 * extension. The overload that takes a support number finds the loop being crossed, then finds or
 * makes the extension of that loop, and hands both support and extension to the other overload,
 * which picks the face and flips the support. Extensions are looked up by face and loop in the
 * macro tool, so a later support that leaves through the same loop meets the same extension,
 * widened if need be.
 */
#include "relimitation/ribbons/ZIMRlmMacroTool.h"

#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMSurLimits.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// In and out exchange; the other bits stay.
int SwitchedSolType(int iType) {
  // Stepping by one is an exchange only while kSolIn and kSolOut are the neighbouring bits 1 and
  // 2: then 6 becomes 5 and 5 becomes 6, with bit 4 untouched.
  if (iType & kSolOut) return iType - 1;
  if (iType & kSolIn) return iType + 1;
  return iType;
}

// The orientation is toggled, not set, so this must run exactly once per support moved.
void MoveOnto(ZIMTopRibSupport& ioSupport, ZIMFace* iFace, int iSolType, ZIMLoopExtension* iExtension) {
  ioSupport.SetSuppCell(iFace);
  ioSupport.SwitchOrientation();
  ioSupport.SetSolType(iSolType);
  ioSupport.SetLoopExtension(iExtension);
}

/// The complementary faces of the extension that the cell bounds must be one, or several on a closed surface from the
/// level on.
void RequireAdjacentComplFaces(ZIMLoopExtension& iExtension, ZIMCell* iCell, ZIMSoftwareConfiguration* iConfig) {
  if (!iExtension.HasComplFace()) ThrowInternalError(kCodeImpossibleState);
  ZIMListPtrZIMFace adjacent;
  iExtension.GetAdjComplFaces(iCell, adjacent);
  const bool isSeveralAllowed = HasLevel(ZIMQRXVersionLevel_Rib_Relim_ClosedSurfaceLoopExtension, iConfig,
                                         "ZIMRlmMacroTool::SwitchToLoopExtension");
  // One adjacent face passes, none throws, and two pass only from the level on.
  if (adjacent.Size() != 1 && !(adjacent.Size() > 1 && isSeveralAllowed)) ThrowInternalError(kCodeImpossibleState);
}

/// The loop of the face that the cell borders: at a vertex, through the first edge it bounds on the face; else, for
/// a piece of a border edge, through one of the edges that carry it, which then stands for the cell. Null when none.
ZIMLoop* FindLoopOfBorderCell(ZIMTopRibMacroTool& ioMacroTool, ZIMFace* iFace, ZIMCell*& ioCell,
                              ZIMCell*& ioBorderCell) {
  // At a vertex only the border cell becomes an edge; ioCell stays the vertex, and the adjacent
  // faces are later looked up with it.
  if (auto* vertex = ZIMCast<ZIMVertex>(ioCell)) {
    ZIMListPtrZIMEdge edges;
    ZIMTopTools::GetBnddEdgesOnFace(vertex, iFace, edges);
    if (edges.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
    ioBorderCell = edges.First();
  }
  if (ZIMLoop* loop = TopologicalBasic::GetDomainOfBorderCell(ioBorderCell, iFace)) return loop;
  ZIMListPtrZIMCell supports;
  ioMacroTool.GetTopologicalOperator()->GetAllCellSupports(ioBorderCell, supports);
  // The first supporting edge that lies on a loop of the face wins and replaces both cells, so
  // that later steps work on an edge the face really has.
  for (ZIMCell* support : supports) {
    if (!ZIMCast<ZIMEdge>(support)) continue;
    if (ZIMLoop* loop = TopologicalBasic::GetDomainOfBorderCell(support, iFace)) {
      ioCell = ioBorderCell = support;
      return loop;
    }
  }
  return nullptr;
}

}  // namespace

void ZIMRlmMacroTool::SwitchToLoopExtension(ZIMTopRibSupport* ioSupport, ZIMListPtrZIMTopRibSupport& oSupports,
                                            ZIMLoopExtension* iExtension, ZIMCell* iCell, ZIMCell* iFace) {
  ZIM_RETURN_IF_NULL(iExtension && ioSupport);
  if (!iExtension->HasComplFace()) ThrowInternalError(kCodeImpossibleState);

  ZIMListPtrZIMFace adjacent;
  iExtension->GetAdjComplFaces(iCell, adjacent);
  ZIMFace* target = nullptr;
  // A single adjacent face is taken whatever iFace says; iFace counts only when it is itself among
  // several adjacent ones.
  if (adjacent.Size() == 1)
    target = adjacent.First();
  else if (auto* face = ZIMCast<ZIMFace>(iFace); face && adjacent.Contains(face))
    target = face;
  // Read before MoveOnto overwrites the type, since the copies made below need the same value.
  const int type = SwitchedSolType(ioSupport->GetSolType());

  if (target) {
    MoveOnto(*ioSupport, target, type, iExtension);
    oSupports.Append(ioSupport);
    return;
  }

  // Reached when the cell bounds no complementary face, or several among which iFace did not
  // choose. A lone complementary face is then accepted only if the caller named it.
  const int nbFaces = iExtension->GetNbComplFaces();
  if (nbFaces == 1) {
    ZIMFace* only = iExtension->GetComplementaryFace(1);
    if (!iFace || only != iFace) ThrowInternalError(kCodeImpossibleState);
    MoveOnto(*ioSupport, only, type, iExtension);
    oSupports.Append(ioSupport);
    return;
  }
  if (!HasLevel(ZIMQRXVersionLevel_Rib_Relim_ClosedSurfaceLoopExtension, GetSoftwareConfiguration(),
                "ZIMRlmMacroTool::SwitchToLoopExtension"))
    ThrowInternalError(kCodeImpossibleState);

  // On a closed surface every complementary face may carry the support on: the first takes it, each other a copy.
  MoveOnto(*ioSupport, iExtension->GetComplementaryFace(1), type, iExtension);
  oSupports.Append(ioSupport);
  // With three complementary faces the list gains three supports: the given one and two copies.
  for (int face = 2; face <= nbFaces; ++face) {
    // Copied after the move, so the orientation is already switched; switching it again here would
    // undo that.
    auto copy = std::make_unique<ZIMTopRibSupport>(*ioSupport);
    copy->SetSuppCell(iExtension->GetComplementaryFace(face));
    copy->SetSolType(type);
    copy->SetLoopExtension(iExtension);
    oSupports.Append(copy.release());
  }
}

void ZIMRlmMacroTool::SwitchToLoopExtension(ZIMTopRibSupport* ioSupport, ZIMListPtrZIMTopRibSupport& oSupports,
                                            int iSupport, ZIMCell* iCell, ZIMEdgeCurve* iCurve,
                                            const ZIMCrvLimits* iLimits) {
  ZIM_RETURN_IF_NULL(ioSupport);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMShell* domainShell = ZIMCast<ZIMShell>(GetSupportDomain(iSupport));
  ZIMShell* shellToCross = GetShellToCross(iSupport);
  auto* face = ZIMCast<ZIMFace>(ioSupport->HasSuppCell() ? ioSupport->GetSuppCell() : nullptr);
  // True below the level. It decides when the extrapolation runs: before the extension is looked
  // up, for every loop, or afterwards and for outer loops only. The two cases exclude each other,
  // so it runs at most once.
  const bool isBefore =
      !HasLevel(ZIMQRXVersionLevel_Draft_RCFforPartingEqNtrlCases, config, "ZIMTopRib::PartingEqNtrl");
  if (!face || !iCell) ThrowInternalError(kCodeImpossibleState);

  ZIMCell* cell = iCell;
  ZIMCell* borderCell = cell;
  ZIMLoop* loop = FindLoopOfBorderCell(*this, face, cell, borderCell);
  if (!loop) ThrowInternalError(kCodeImpossibleState);

  ZIMSurLimits limits;
  bool isExtended = false;
  // Captures by reference, so it sees the cells as FindLoopOfBorderCell left them, and fills
  // limits and isExtended for the steps below.
  const auto extrapolate = [&] {
    ioSupport->ExtrapolOnBorder(1.0, cell, borderCell, config, GetFaceExtrapolRatioVsVolumeBox(), iCurve, iLimits,
                                domainShell, shellToCross, &isExtended, &limits);
  };
  if (isBefore) extrapolate();

  ZIMLoopExtension* extension = nullptr;
  // Index 0 means that this loop has no extension yet.
  if (const int index = LocateLoopExtension(face, loop); index != 0) {
    extension = GetLoopExtension(index);
    if (!extension) ThrowInternalError(kCodeImpossibleState);
    // Made where the relimitation first left the loop, it may not reach across the border met here.
    if (!isBefore && loop->GetLocation() == ZIMLocation::kOuter) extrapolate();
    if (isExtended) extension->Widen(limits);
  } else {
    // Must come before the creation, which takes the limits as they stand.
    if (!isBefore && loop->GetLocation() == ZIMLocation::kOuter) extrapolate();
    extension = GetLoopExtension(CreateLoopExtension(face, loop, limits));
    if (!extension) ThrowInternalError(kCodeImpossibleState);
  }
  RequireAdjacentComplFaces(*extension, cell, config);

  // No face is named, so where several are adjacent the support goes onto every complementary
  // face.
  SwitchToLoopExtension(ioSupport, oSupports, extension, cell, nullptr);
}
