#include <memory>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCrvLimits.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "relimitation/ribbons/complement_test.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

/// Neither in nor out: confused, or undecided.
bool IsUndecided(int iSolType) { return (iSolType & (kSolAny | kSolConfused)) != 0; }

}  // namespace

void ZIMRlmUtil::NewSupports::Clear() {
  supports.clear();
  orientations.RemoveAll();
  isForced.clear();
  directions.clear();
}

void ZIMRlmUtil::NewSupports::DropDeleted() {
  NewSupports kept;
  for (std::size_t index = 0; index < supports.size(); ++index) {
    if (!supports[index]) continue;
    kept.supports.push_back(std::move(supports[index]));
    kept.orientations.Append(orientations[static_cast<int>(index) + 1]);
    kept.isForced.push_back(isForced[index]);
    kept.directions.push_back(directions[index]);
  }
  *this = std::move(kept);
}

bool ZIMRlmUtil::IsNotGoodForRelimitation(ZIMFace* iFace, ZIMFace* iLastFace,
                                          const ZIMListPtrZIMFace& iNonExtrapolFaces) {
  if (!iNonExtrapolFaces.Contains(iFace)) return false;
  ZIMListPtrZIMFace adjacent;
  GetAllAdjacentFaces(_Config, iFace, _RelimitingBody, _RelimitingDomain, adjacent, kAcrossSmoothEdges);
  return adjacent.Contains(iLastFace);
}

void ZIMRlmUtil::CreateRelimitationSupports(ZIMVertex* iVertex, ZIMEdge* iE1, ZIMEdge* iE2,
                                            ZIMExtrapolationCandidates& ioCandidates,
                                            std::vector<ZIMMathDirection>& oDirections,
                                            std::unique_ptr<ZIMTopRibSupCand>& oSwitch) {
  oSwitch.reset();
  _AreSupportsUpdated = false;
  ZIMFace* relimitingFace = _RelimitingFace;
  const int orientation = _SupportKind == SupportKind::kMadeByCompletion ? -_SupportOrientation : _SupportOrientation;

  // The faces round the vertex, from the edge that leaves it to the one that arrives.
  ZIMRlmFacesData records;
  ZIMListPtrZIMFace smoothFaces;
  ZIMRawCollint onShell;
  GetSurroundingCandidates(_Config, iVertex, relimitingFace, iE2, relimitingFace, iE1, records, smoothFaces, onShell);
  const int nbRecords = static_cast<int>(records.size());
  if (nbRecords == 0) return;

  ZIMFace* lastFace = records.back().face;
  ZIM_RETURN_IF_NULL(_Tool);
  auto* macroTool = ToRlmMacroTool(_Tool->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool);
  const ZIMListPtrZIMFace& nonExtrapolFaces = macroTool->GetListOfNonExtrapolCandidates();
  const ZIMListPtrZIMFace* facesToAvoid = macroTool->GetFacesToAvoidForExtrRib();
  if (!ioCandidates.supports) ioCandidates.supports = std::make_unique<ZIMTopRibSupCand>();
  ZIMTopRibSupCand& candidates = *ioCandidates.supports;
  // Entry k of the directions goes with candidate k, also with candidates made before.
  oDirections.resize(static_cast<std::size_t>(candidates.GetNbSupportCandidates()));

  const bool hasFreeInitLevel = HasLevel(ZIMQRXVersionLevel_Relim_FreeInit_PropagBeforeComplete, _Config,
                                         "ZIMRlmUtil::CreateRelimitationSupports");
  short onSurface = kNoOrientation;
  ZIMSurface* relimitingSurface = relimitingFace->GetSurface(&onSurface);
  int nbShellFacesInRow = 0;
  bool areCandidatesCleared = false;
  for (int index = 1; index <= nbRecords; ++index) {
    const ZIMRlmFaceData& record = records[static_cast<std::size_t>(index) - 1];
    ZIMFace* face = record.face;
    ZIM_RETURN_IF_NULL(face);
    const bool isShellFace = onShell[index] == 1;
    if (face == lastFace && index != nbRecords) continue;

    if (hasFreeInitLevel) {
      // A face of the shell that goes on the relimiting face's own surface, after another face of the shell: what
      // was proposed before it is dropped, with all that goes with it.
      nbShellFacesInRow = isShellFace ? nbShellFacesInRow + 1 : 0;
      short faceOnSurface = kNoOrientation;
      ZIMSurface* faceSurface = face->GetSurface(&faceOnSurface);
      if (faceSurface == relimitingSurface && onSurface != kNoOrientation && faceOnSurface != kNoOrientation &&
          _FaceOrientation != kNoOrientation && record.orientation != kNoOrientation &&
          onSurface * _FaceOrientation == faceOnSurface * record.orientation && nbShellFacesInRow > 1 &&
          !areCandidatesCleared) {
        candidates.ClearSupportCandidates(1, candidates.GetNbSupportCandidates());
        ioCandidates.orientations.RemoveAll();
        ioCandidates.smoothSides.RemoveAll();
        ioCandidates.contacts.clear();
        oDirections.clear();
        areCandidatesCleared = true;
      }
    }

    ZIMFace* bestFace = nullptr;
    int bestValue = 0;
    _Tool->GetBestFaceForExtrRib(bestFace, bestValue);
    const bool isAccepted =
        face == bestFace ||
        ((nbRecords < 3 || !IsNotGoodForRelimitation(face, lastFace, nonExtrapolFaces)) &&
         (!facesToAvoid || !facesToAvoid->Contains(face) || (hasFreeInitLevel && areCandidatesCleared)));
    if (!isAccepted) continue;

    NewSupports made;
    made.supports.push_back(std::make_unique<ZIMTopRibSupport>(
        face, record.orientation * _FaceOrientation * orientation, kSupportGuide, kSolIn));
    made.orientations.Append(0);
    made.isForced.push_back(false);
    made.directions.emplace_back();
    ZIMTopSharpness sharpness;
    ZIMEdge* commonEdge = nullptr;
    int smoothSide = 0;

    // At the ends of the turn, the edge of the relimiting face may be shared with the face.
    if (isShellFace) {
      ZIMEdge* edge = index == 1 && iE2 ? iE2 : index == nbRecords && iE1 ? iE1 : nullptr;
      if (edge && TopologicalBasic::IsOnBorder(edge, face)) commonEdge = edge;
      if (commonEdge) CheckIfVertexAndCommonEdgeCanBeUsed(iVertex, relimitingFace, iE2, &record, commonEdge);
    }
    if (!commonEdge) {
      ComputePropagationDirectionWithoutCommonEdge(iVertex, iE1, iE2, record.firstEdge, face, isShellFace, made);
    } else {
      int sideOfEdge = 0;
      ComputePropagationDirection(iVertex, face, sideOfEdge, sharpness, commonEdge, smoothSide);
      made.orientations[1] = sideOfEdge;
    }

    if (!made.supports.empty() &&
        UpdateNewRelimSupports(made, lastFace, sharpness, commonEdge, iVertex, &record, areCandidatesCleared)) {
      for (std::size_t support = 0; support < made.supports.size(); ++support) {
        if (!candidates.Add(std::move(made.supports[support]), made.isForced[support])) continue;
        ioCandidates.orientations.Append(made.orientations[static_cast<int>(support) + 1]);
        ioCandidates.smoothSides.Append(smoothSide);
        ioCandidates.contacts.push_back(
            std::make_unique<ZIMSupContact>(iVertex, iVertex, commonEdge, face, kContactOnBorder));
        oDirections.push_back(made.directions[support]);
      }
    }
  }

  SortRelimitationSupports(iVertex, iE1, records, smoothFaces, ioCandidates, oDirections, oSwitch);
  for (ZIMTopRibSupport* support : candidates.GetSupportCandidatesList())
    if (support && support->GetSolType() == kSolConfused) support->SetSolType(kSolIn | kSolConfused);
}

bool ZIMRlmUtil::UpdateNewRelimSupports(NewSupports& ioSupports, ZIMFace* iLastFace, ZIMTopSharpness iSharpness,
                                        ZIMEdge* iCommonEdge, ZIMVertex* iVertex, const ZIMRlmFaceData* iRecord,
                                        bool iAreCandidatesCleared) {
  ZIM_RETURN_IF_NULL(_Tool, false);
  auto* macroTool = ToRlmMacroTool(_Tool->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool, false);
  if ((!_Tool->CanSharpEdgesBeExtrapolated() && iSharpness.kind == kSharp) ||
      (macroTool->GetExtrapolateOnlyCommonEdges() && !iCommonEdge)) {
    ioSupports.Clear();
    return false;
  }
  ZIM_RETURN_IF_NULL(iRecord && iRecord->face, false);
  ZIMFace* face = iRecord->face;

  ZIMListPtrZIMFace facesOutToAvoid;
  bool isFacesOutFlag = false;
  macroTool->GetFacesOutToAvoidForExtrRib(facesOutToAvoid, isFacesOutFlag);
  const short level = GetQRXLevel(_Config, "QRX_Versionning_RibRelim4Aretes. ZIMRlmUtil::UpdateNewRelimSupports");
  const bool has4Edges = level >= ZIMQRXVersionLevel_RibRelim4Aretes;
  const bool isParting = _Parting && HasLevel(ZIMQRXVersionLevel_HWK_Q9R7SP5_RelimPartingEnhancement_1, _Config) &&
                         _Parting->IsPartingFace(face);

  NewSupports added;
  const auto add = [&](std::unique_ptr<ZIMTopRibSupport> iSupport, int iOrientation, const ZIMMathDirection& iFrom) {
    added.supports.push_back(std::move(iSupport));
    added.orientations.Append(iOrientation);
    added.isForced.push_back(true);
    added.directions.push_back(iFrom);
  };

  const std::size_t nbSupports = ioSupports.supports.size();
  for (std::size_t index = 0; index < nbSupports; ++index) {
    std::unique_ptr<ZIMTopRibSupport>& support = ioSupports.supports[index];
    ZIM_RETURN_IF_NULL(support, false);
    int orientation = ioSupports.orientations[static_cast<int>(index) + 1];
    ZIMMathDirection& direction = ioSupports.directions[index];

    // In, out or along the border of the face, as the direction leaves the vertex.
    int solType = kSolIn;
    int complement = kSolIn;
    if (!isParting) {
      int tangentSides = 0;
      complement = CheckIfComplementNeeded(_Config, iVertex, face, iRecord->firstEdge, iRecord->secondEdge, iCommonEdge,
                                           direction, nullptr, &tangentSides);
      solType = kSolAny;
      if (complement == (kSolIn | kSolConfused) && !iCommonEdge && !has4Edges) {
        ZIMEdge* tangent = tangentSides == 1 ? iRecord->firstEdge : tangentSides == 2 ? iRecord->secondEdge : nullptr;
        if (tangent)
          solType =
              CheckIfComplementNeeded(_Config, iVertex, tangent, face, _RelimitingFace, direction, _RelimitingBody);
      }
    }
    support->SetSolType(IsUndecided(solType) ? complement : solType);

    if ((support->GetSolType() & kSolOut) && _Parting && _Parting->IsPartingFace(face)) {
      support.reset();
      continue;
    }

    bool isKept = true;
    if (has4Edges && !_Parting && (support->GetSolType() & kSolConfused)) {
      // Along the border the relimitation may go on either side: the copy takes the other.
      auto copy = std::make_unique<ZIMTopRibSupport>(*support);
      if (!(support->GetSolType() & kSolOut)) {
        support->SetSolType(kSolOut | kSolConfused);
      } else {
        copy->SetSolType(kSolIn | kSolConfused);
      }
      add(std::move(copy), orientation, direction);
      if (face == iLastFace) _AreSupportsUpdated = true;
    }
    if (face == iLastFace) {
      if ((support->GetSolType() & kSolIn) && _Tool->CanBadFaceBeUsed()) {
        _AreSupportsUpdated = true;
      } else if (HasLevel(ZIMQRXVersionLevel_Relim_FreeInit_PropagBeforeComplete, _Config) && iAreCandidatesCleared) {
        _AreSupportsUpdated = true;
      } else {
        isKept = false;
      }
    }
    if (!isKept) {
      support.reset();
      continue;
    }

    const bool isOut = (support->GetSolType() & kSolOut) != 0;
    if (!facesOutToAvoid.IsEmpty() && isOut && (!isFacesOutFlag || _Tool->GetCurrentRibDepthLevel() > 0)) {
      auto* cell = ZIMCast<ZIMFace>(support->HasSuppCell() ? support->GetSuppCell() : nullptr);
      if (cell && facesOutToAvoid.Contains(cell)) {
        support.reset();
        continue;
      }
    }

    if (isOut) {
      // Out of the face, the relimitation goes on over its loop extension.
      ZIMEdgeCurve* curve = nullptr;
      ZIMCrvLimits limits;
      const ZIMCrvLimits* trackLimits = nullptr;
      ZIM_RETURN_IF_NULL(_Section, false);
      if (auto* track = ZIMCast<ZIMEdge>(_Section->GetTrack(1))) {
        curve = track->GetCurve();
        limits = track->GetLimits();
        trackLimits = &limits;
      }
      ZIMCell* cell = iRecord->firstEdge;
      if (HasLevel(ZIMQRXVersionLevel_RlmUtilSurfExtrapolationOnVertex, _Config,
                   "QRX_Versionning_RlmUtilSurfExtrapolationOnVertex")) {
        if (!iRecord->firstEdge) {
          cell = iRecord->secondEdge;
        } else if (iRecord->secondEdge) {
          ZIMVertex* common = GetSharedVertex(iRecord->firstEdge, iRecord->secondEdge);
          cell = common ? static_cast<ZIMCell*>(common) : iRecord->firstEdge;
        }
      }
      ZIMListPtrZIMTopRibSupport switched;
      macroTool->SwitchToLoopExtension(support.get(), switched, 3 - _SkinIndex, cell, curve, trackLimits);
      if (switched.Size() > 1 && !HasLevel(ZIMQRXVersionLevel_Rib_Relim_ClosedSurfaceLoopExtension, _Config)) {
        for (int other = 2; other <= switched.Size(); ++other) delete switched[other];
        ZIMQRXnull();
        return false;
      }
      for (int other = 2; other <= switched.Size(); ++other)
        add(std::unique_ptr<ZIMTopRibSupport>(switched[other]), -orientation, direction);
      orientation = -orientation;
    }
    ioSupports.orientations[static_cast<int>(index) + 1] = orientation;
  }

  for (std::size_t index = 0; index < added.supports.size(); ++index) {
    ioSupports.supports.push_back(std::move(added.supports[index]));
    ioSupports.orientations.Append(added.orientations[static_cast<int>(index) + 1]);
    ioSupports.isForced.push_back(added.isForced[index]);
    ioSupports.directions.push_back(added.directions[index]);
  }
  ioSupports.DropDeleted();
  return !ioSupports.supports.empty();
}
