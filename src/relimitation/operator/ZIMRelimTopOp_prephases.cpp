// The initial edges of the shell relimitation, where the skin meets the covered faces (by intersection, by lay-down or
// already laid on the skin), and the set-up of its parting.

#include <cmath>
#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/constants.h"
#include "relimitation/operator/ZIMRelimTopOp.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/utilities/shell_cleaning.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"
#include "topops/ZIMTopTouchDownSkin.h"

namespace {

/// The faces of the skin and the covered face meet at less than this along an edge that only widens a gap.
constexpr double kTangencyAngle = ZIMHalfDegree;

/// A cutting of a skin face that the disconnection along the border edges must not apply, to be laid again after it.
struct RemovedCutting {
  ZIMFace* face = nullptr;
  ZIMEdge* edge = nullptr;
  ZIMPCurve* pcurve = nullptr;
};

/// The laid edges that lie along an edge of the skin, each held until the skin is cut there, and among them those
/// under an edge that the skin uses with orientation -1, seen from the laid edge, and those under one used with +1.
struct BorderEdges {
  ZIMListPtrZIMEdge all;
  ZIMListPtrZIMEdge first;
  ZIMListPtrZIMEdge second;
};

/// Whether the laid edge lies along an edge of the skin; oOrientation takes the orientation, seen from the laid edge,
/// of the last such edge in the last skin face that it bounds, and stays 0 when there is none.
bool LiesAlongSkinEdge(ZIMTopologicalOperator& ioRecords, ZIMEdge* iEdge, ZIMShell* iSkin, ZIMBody* iBody,
                       short& oOrientation) {
  ZIMListPtrZIMCell supports;
  ioRecords.GetAllCellSupports(iEdge, supports);
  bool isBorder = false;
  for (ZIMCell* cell : supports) {
    ZIMEdge* host = ZIMCast<ZIMEdge>(cell);
    if (!host) continue;
    isBorder = true;
    const short relative = GetRelativeEdgeOrientation(iEdge, host);
    ZIMFace* faces[2] = {nullptr, nullptr};
    ZIMTopTools::GetBnddFacesOnShell(host, iSkin, iBody, faces, 2);
    for (ZIMFace* face : faces)
      if (face) {
        // A side that cannot be turned is taken as it is.
        const short side = host->GetSideOnFace(face);
        oOrientation = SideThroughRelativeOrientation(side, relative).value_or(side);
      }
  }
  return isBorder;
}

/// The border edges among the laid edges of the groups; each gains a reference, which the caller releases.
BorderEdges FindBorderEdges(ZIMTopologicalOperator& ioRecords, const std::vector<ZIMListPtrZIMEdge>& iGroups,
                            ZIMShell* iSkin, ZIMBody* iBody) {
  BorderEdges border;
  for (const ZIMListPtrZIMEdge& group : iGroups) {
    for (ZIMEdge* edge : group) {
      short orientation = 0;
      if (!edge || !LiesAlongSkinEdge(ioRecords, edge, iSkin, iBody, orientation)) continue;
      edge->AddRef();
      border.all.Append(edge);
      if (orientation == -1) border.first.Append(edge);
      if (orientation == 1) border.second.Append(edge);
    }
  }
  return border;
}

/// Moves every face of one shell into the other, with its orientation; answers the faces moved.
ZIMListPtrZIMFace MoveFaces(ZIMShell* ioFrom, ZIMShell* ioTo) {
  const ZIMListPtrZIMFace faces = ioFrom->GetFaces();
  for (ZIMFace* face : faces) {
    ioTo->AddCell(face, ioFrom->GetCellOrientation(face));
    ioFrom->RemoveCell(face);
  }
  return faces;
}

/// Withdraws the cuttings of the faces whose edges are not border edges, to be laid again after the disconnection.
std::vector<RemovedCutting> WithdrawOtherCuttings(ZIMTopologicalOperator& ioRecords, const ZIMListPtrZIMFace& iFaces,
                                                  const ZIMListPtrZIMEdge& iBorderEdges,
                                                  ZIMSoftwareConfiguration* iConfig) {
  std::vector<RemovedCutting> removed;
  for (ZIMFace* face : iFaces) {
    ZIMListPtrZIMCell cuttings;
    ioRecords.DumpCutting(face, cuttings);
    for (ZIMCell* cell : cuttings) {
      ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
      if (!edge || iBorderEdges.Contains(edge)) continue;
      removed.push_back({face, edge, TopologicalBasic::GetGeometryOn(iConfig, edge, face)});
      ioRecords.UnsetCutting(face, edge);
    }
  }
  return removed;
}

/// Disconnects the shell along its cuttings, a failure being traced and passed over, then releases the border
/// edges; one that the disconnection left without a container is impossible.
void DisconnectAlongBorderEdges(ZIMTopologicalOperator& ioDisconnector, ZIMShell* ioShell,
                                const ZIMListPtrZIMEdge& iBorderEdges) {
  try {
    ioDisconnector.DisconnectShell(ioShell, true);
  } catch (const ZIMError&) {
    ZIMQRXOutput::GetOut() << "TrimSew: Internal Error in Disconnect of SkinShell with border edges" << std::endl;
  }
  bool isAnyEdgeLost = false;
  for (ZIMEdge* edge : iBorderEdges) {
    edge->Release();
    if (!edge->GetContainer()) isAnyEdgeLost = true;
  }
  if (isAnyEdgeLost) ThrowInternalError(kCodeImpossibleState);
}

/// The single last image of the face; none when it has none, and more than one is impossible.
ZIMFace* GetSingleImage(ZIMQRXJournalList* iJournal, ZIMFace* iFace, ZIMQRXJournalRequest iRequest) {
  ZIMListPtrZIMGeometry images;
  iJournal->FindLasts(iFace, images, iRequest);
  if (images.Size() > 1) ThrowInternalError(kCodeImpossibleState);
  return images.IsEmpty() ? nullptr : ZIMCast<ZIMFace>(images.First());
}

/// Lays the withdrawn cuttings again on what became of their faces, when that is still in the skin.
void RestoreCuttings(ZIMTopologicalOperator& ioRecords, ZIMShell* iSkin, const std::vector<RemovedCutting>& iCuttings,
                     ZIMQRXJournalList* iJournal) {
  for (const RemovedCutting& cutting : iCuttings) {
    ZIMFace* face = cutting.face;
    if (iJournal) {
      if (ZIMFace* image = GetSingleImage(iJournal, cutting.face, ZIMQRXJournalRequest::kReplacements)) face = image;
    }
    if (iSkin->Owns(face)) ioRecords.SetCutting(face, cutting.edge, cutting.pcurve);
  }
}

/// Records the edge as a cutting of each face on which it has a p-curve.
void RecordCuttingOnFaces(ZIMTopologicalOperator& ioRecords, const ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge,
                          const ZIMListPtrZIMFace& iFaces) {
  for (ZIMFace* face : iFaces) {
    if (ZIMPCurve* pcurve = TopologicalBasic::GetGeometryOn(iConfig, iEdge, face))
      ioRecords.SetCutting(face, iEdge, pcurve);
  }
}

/// Appends the runs of the group's edges between its null entries, in their order; empty runs are left out.
void AppendRuns(const ZIMListPtrZIMEdge& iGroup, std::vector<ZIMListPtrZIMEdge>& ioRuns) {
  ZIMListPtrZIMEdge run;
  for (ZIMEdge* edge : iGroup) {
    if (edge) {
      run.Append(edge);
    } else if (!run.IsEmpty()) {
      ioRuns.push_back(std::exchange(run, {}));
    }
  }
  if (!run.IsEmpty()) ioRuns.push_back(std::move(run));
}

}  // namespace

// ---- Intersection ---------------------------------------------------------------------------------------------------

bool ZIMRelimTopOp::IntersectSkinWithCoveredFaces() {
  ZIM_RETURN_IF_NULL(_Body, false);
  EdgeGroups groups;
  {
    ZIMTopologicalOperator context(_Body->GetFactory(), ZIMTopData(_Config, _Journal), _Body);
    std::vector<ZIMScar> scars;
    ZIMBody* crossing = context.IntersectShells(_SkinShell, _RelimitingShell, _Body, _Body, scars, &_CoveredFaces);
    if (crossing) {
      // The crossing holds wires only: faces that overlap cannot start a relimitation.
      if (crossing->GetDimension() > kEdgeDimension) ThrowInternalError(kCodeImpossibleState);
      context.RemoveBody(crossing);
    }
    for (ZIMScar& scar : scars) groups.push_back(std::move(scar.edges));
  }
  return GenerateEdgeAndConvexityLists(groups, nullptr);
}

// ---- Lay-down -------------------------------------------------------------------------------------------------------

bool ZIMRelimTopOp::LayDownSkinOnCoveredFaces() {
  ZIM_RETURN_IF_NULL(_Body, false);
  ZIMGeoFactory* factory = _Body->GetFactory();
  const double resolution = factory->GetResolution();
  const std::unique_ptr<ZIMTopTouchDownSkin> touchDown =
      ZIMCreateTouchDownSkin(factory, ZIMTopData(_Config, _Journal), _Body, _RelimitingShell, _Body, _SkinShell);
  ZIM_RETURN_IF_NULL(touchDown, false);
  touchDown->SetFacesToTouch(_CoveredFaces);
  if (_LaysDownOnExistingGeometryOnly) {
    if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Projection_ProjEdgeEdge, _Config, "ZIMRelimTopOp::LayDown"))
      touchDown->SetTolerance(resolution);
    touchDown->UseExistingGeometryOnly();
  }
  touchDown->Run();
  EdgeGroups groups;
  touchDown->GetResult(groups);
  _LayDownToleranceFlag = touchDown->GetToleranceFlag();

  DestroyUselessEdges(groups);
  DisconnectShellWithBorderEdges(_SkinShell, groups);
  _LayDownResult = GenerateEdgeAndConvexityLists(groups, nullptr);
  return _LayDownResult;
}

void ZIMRelimTopOp::DestroyUselessEdges(EdgeGroups& ioGroups) {
  if (!ZIMTopCheckRibVersion(ZIMQRXVersionLevel_RelimTopOp_Init_DestroyUselessEdges, _Config,
                             "ZIMRelimTopOp::DestroyUselessEdges"))
    return;
  ZIM_RETURN_IF_NULL(_Body);
  const double resolution = _Body->GetFactory()->GetResolution();
  ZIMTopologicalOperator context(_Body->GetFactory(), ZIMTopData(_Config, _Journal), _Body);
  bool isAnyDestroyed = false;
  for (ZIMListPtrZIMEdge& group : ioGroups) {
    for (ZIMEdge*& edge : group) {
      if (!edge || !IsUselessLaidEdge(edge, resolution)) continue;
      context.DestroyEdge(edge);
      edge = nullptr;
      isAnyDestroyed = true;
    }
  }
  if (!isAnyDestroyed) return;

  // A destroyed edge splits its group; groups left empty vanish.
  EdgeGroups groups;
  for (const ZIMListPtrZIMEdge& group : ioGroups) AppendRuns(group, groups);
  ioGroups = std::move(groups);
}

bool ZIMRelimTopOp::IsUselessLaidEdge(ZIMEdge* iEdge, double iResolution) {
  // A laid edge where the skin only touches the covered face, and whose own gap and a vertex gap exceed the
  // resolution, only widens the gaps.
  EdgeFaces faces;
  if (!GetCoveredAndSkinFaces(iEdge, faces, true) || !faces.covered[0]) return false;
  ZIMFace* skinFace = faces.skin[0] ? faces.skin[0] : faces.skin[1];
  double angle = 0;
  if (!skinFace || !EvalSharpnessAngle(_Config, iEdge, faces.covered[0], skinFace, _RelimitingShell, _SkinShell, angle))
    return false;
  const bool isTangent = std::abs(angle) < kTangencyAngle || std::abs(std::abs(angle) - ZIMPI) < kTangencyAngle;
  if (!isTangent || !iEdge->GetCurve() || iEdge->GetTolerance() <= iResolution) return false;
  for (ZIMVertex* vertex : {iEdge->GetStartVertex(), iEdge->GetEndVertex()}) {
    double gap = 0;
    if (vertex) ComputeGapOnVertex(_Config, vertex, _Body, gap);
    if (gap > iResolution) return true;
  }
  return false;
}

void ZIMRelimTopOp::DisconnectShellWithBorderEdges(ZIMShell* ioSkin, const EdgeGroups& iGroups) {
  ZIM_RETURN_IF_NULL(ioSkin && _Body);
  ZIMTopologicalOperator records(_Body->GetFactory(), ZIMTopData(_Config, _Journal), _Body);
  BorderEdges border = FindBorderEdges(records, iGroups, ioSkin, _Body);

  // The faces are cut in a shell of their own, without the cuttings that are not border edges.
  ZIMShell* cutShell = _Body->CreateShell();
  _Body->AddDomain(cutShell);
  const ZIMListPtrZIMFace skinFaces = MoveFaces(ioSkin, cutShell);
  const std::vector<RemovedCutting> removedCuttings = WithdrawOtherCuttings(records, skinFaces, border.all, _Config);
  if (ZIMTopCheckRibVersion(ZIMQRXVersionLevel_AutoFillet_SkinJournal, _Config,
                            "ZIMRelimTopOp::DisconnectShellWithBorderEdges") &&
      _Body->GetJournalMode() == ZIMBody::kTrimmedJournal)
    _TrimsJournal = true;

  ZIMTopologicalOperator disconnector(_Body->GetFactory(), ZIMTopData(_Config, _Journal), _Body);
  disconnector.SetFaceReporting(true);
  if (_TrimsJournal) disconnector.SetEdgeReporting(true);
  DisconnectAlongBorderEdges(disconnector, cutShell, border.all);

  // The faces on the side that goes of each border edge are removed; a list alone is handed on by itself.
  std::vector<ZIMCuttingEdges> cuttingEdges;
  if (!border.first.IsEmpty() || border.second.IsEmpty()) cuttingEdges.push_back({&border.first, kSideLeft});
  if (!border.second.IsEmpty()) cuttingEdges.push_back({&border.second, kSideRight});
  ZIMBadFaceRemoval removal;
  removal.journal = _Journal;
  removal.disconnector = &disconnector;
  removal.reportEdges = true;
  RemoveBadFaces(_Body, _Config, cutShell, cuttingEdges, removal);

  MoveFaces(cutShell, ioSkin);
  CleanAndRemove(_Body, cutShell);
  RestoreCuttings(records, ioSkin, removedCuttings, _Journal);
  if (!_Journal) return;
  for (ZIMFace*& face : _PriorityFaces) face = GetSingleImage(_Journal, face, ZIMQRXJournalRequest::kImages);
}

// ---- Edges already laid on the skin ---------------------------------------------------------------------------------

bool ZIMRelimTopOp::AlreadyLaidOnEdgesOnSkin() {
  ZIM_RETURN_IF_NULL(_Body && _SkinShell, false);
  ZIMTopologicalOperator records(_Body->GetFactory(), ZIMTopData(_Config, _Journal), _Body);
  const ZIMListPtrZIMFace skinFaces = _SkinShell->GetFaces();
  for (const ZIMListPtrZIMEdge& group : _AlreadyLaidEdges) {
    for (ZIMEdge* edge : group) {
      if (!edge) continue;
      if (!_LaidEdgesCarryGeometry) {
        ZIMTopCutting::ActivateCutting(edge, _Body);
        continue;
      }
      RecordCuttingOnFaces(records, _Config, edge, skinFaces);
    }
  }
  EdgeGroups groups = _AlreadyLaidEdges;
  return GenerateEdgeAndConvexityLists(groups, &_AlreadyLaidConvexities);
}

// ---- Parting --------------------------------------------------------------------------------------------------------

void ZIMRelimTopOp::SetupParting() {
  for (int index = 1; index <= _PartingShells.Size(); ++index) {
    ZIMShell* shell = _PartingShells[index];
    ZIM_RETURN_IF_NULL(shell);
    const ZIMListPtrZIMFace faces = shell->GetFaces();
    const short orientation = _PartingOrientations[static_cast<std::size_t>(index - 1)];
    if (!_Parting) {
      _Parting = new ZIMParting(_Body, _Body, faces, orientation, _Journal,
                                ZIMParting::kReportDuplicationAsModification, true, ZIMParting::kPlainParting, nullptr);
      _Parting->SetSpecialProrityMode(true);
    } else {
      _Parting->Add(_Body, faces, orientation, ZIMParting::kReportDuplicationAsModification, true,
                    ZIMParting::kPlainParting, nullptr);
    }
  }
  ZIM_RETURN_IF_NULL(_Parting);
  // The parting knows the configuration before it brings the shells together.
  _Parting->SetSoftwareConfiguration(_Config);
  _Parting->SetInitialData(_Body, _RelimitingShell, false);
  if (_Parting->IntersectWithInitialShell(false) == 0) return;
  _Parting->DisconnectParting();
  _Parting->DisconnectInitialEdges();
  FollowFaceListsToImages();
}

void ZIMRelimTopOp::FollowFaceListsToImages() {
  // The set-up gives faces new images; the caller's face lists follow them, a face without an image in the body stays.
  if (!_Journal || !_Body) return;
  const auto follow = [&](ZIMListPtrZIMFace& ioFaces) {
    ZIMListPtrZIMFace followed;
    for (ZIMFace* face : ioFaces) {
      ZIMListPtrZIMGeometry images;
      if (face) _Journal->FindLasts(face, images);
      bool hasImage = false;
      for (ZIMGeometry* image : images) {
        auto* imageFace = ZIMCast<ZIMFace>(image);
        if (!imageFace || !imageFace->IsInBody(_Body)) continue;
        followed.AppendIfAbsent(imageFace);
        hasImage = true;
      }
      if (!hasImage) followed.Append(face);
    }
    ioFaces = followed;
  };
  follow(_CoveredFaces);
  follow(_PriorityFaces);
  follow(_NonRelimitingFaces);
  follow(_RelimitingFaces);
}

void ZIMRelimTopOp::SetOrientationParting(std::span<const short> iOrientations) {
  if (_PartingShells.IsEmpty()) return;
  ZIM_RETURN_IF_NULL(_Parting && !iOrientations.empty());
  for (std::size_t index = 0; index < _PartingOrientations.size() && index < iOrientations.size(); ++index) {
    _PartingOrientations[index] = iOrientations[index];
    _Parting->SetOrientation(static_cast<int>(index) + 1, iOrientations[index]);
  }
  AppendPartingSupportFaces(nullptr);
}

void ZIMRelimTopOp::AppendPartingSupportFaces(ZIMListPtrZIMFace* ioFaces) {
  // The faces of the side-2 partings that lie on the relimiting shell stand on their support faces.
  ZIMListPtrZIMShell shells;
  _Parting->GetAllPartingShells(shells, kPartingOut);
  for (ZIMShell* shell : shells) {
    ZIM_RETURN_IF_NULL(shell);
    for (ZIMFace* face : shell->GetFaces()) {
      ZIM_RETURN_IF_NULL(face);
      if (!(_Parting->GetPartingFaceType(face) & kPartingCross)) continue;
      if (ioFaces) ioFaces->Append(face);
      _PartingSupportFaces.Append(_Parting->GetSupportFaceOnInitialShell(face));
    }
  }
}

void ZIMRelimTopOp::IntersectAndDisconnectShells(ZIMListPtrZIMShell& ioShells, ZIMListPtrZIMFace& ioFaces) {
  if (_PartingShells.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  SetACheckPoint();
  SetupParting();
  SetACheckPoint();
  ZIM_RETURN_IF_NULL(_Parting);
  ZIMListPtrZIMShell shells;
  _Parting->GetAllPartingShells(shells, kPartingIn);
  for (ZIMShell* shell : shells) {
    ZIM_RETURN_IF_NULL(shell);
    for (ZIMFace* face : shell->GetFaces()) {
      ZIM_RETURN_IF_NULL(face);
      if (_Parting->GetPartingFaceType(face) & kPartingCross) ioFaces.Append(face);
    }
  }
  AppendPartingSupportFaces(&ioFaces);
  ZIMListPtrZIMShell sideTwoShells;
  _Parting->GetAllPartingShells(sideTwoShells, kPartingOut);
  shells.Append(sideTwoShells);
  ioShells.Append(shells);
  _ProducedPartingShells.Append(shells);
}

void ZIMRelimTopOp::GetListOfEdgesOfRelimShellToSimplify(ZIMListPtrZIMEdge& ioEdges) {
  if (_Parting) _Parting->GetAllCutEdgesOfInitialBody(ioEdges, nullptr);
}
