#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "geometry/ZIMSurParam.h"
#include "geoops/analysis/compare_curvatures.h"
#include "math/constants.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"
#include "topops/cell_measures.h"

namespace {

/// Half a degree, for angles and for the dot products of unit vectors alike.
constexpr double kAngleTolerance = 0.0087266463;
constexpr int kDisplayChannel = 7;
/// The bits of the mode of the macro tool's best face: the support to move first lies on the face itself, or on a
/// loop extension of it.
constexpr int kBestOnFace = 1;
constexpr int kBestOnExtension = 2;

bool IsZeroAngle(double iAngle) {
  return std::abs(iAngle) <= kAngleTolerance || std::abs(ZIM2PI - iAngle) <= kAngleTolerance;
}

/// One support in the sort, with where it was made and what it is sorted by. Its other entries stay in the caller's
/// lists at its creation index until the order is applied.
struct SortEntry {
  int creation = 0;
  /// The position among the surrounding-face records of the support's initial face.
  int record = 0;
  double angle = 0;
};

/// The support's face: the one its loop extension replaces, else its cell.
ZIMFace* FaceOf(const ZIMTopRibSupport& iSupport) {
  if (ZIMFace* replaced = iSupport.GetOldSuppCell()) return replaced;
  return ZIMCast<ZIMFace>(iSupport.HasSuppCell() ? iSupport.GetSuppCell() : nullptr);
}

}  // namespace

int ZIMRlmUtil::BestChoiceOfSupports(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex,
                                     const ZIMMathVector& iReference, ZIMFace* iFace1, const ZIMMathVector& iDirection1,
                                     ZIMFace* iFace2, const ZIMMathVector& iDirection2) {
  ZIM_RETURN_IF_NULL(iFace1, 0);
  ZIMGeoFactory* factory = iFace1->GetFactory();
  if (!factory) ThrowRibbonInternalError();
  const double first = GetCurvatureOfFace(iConfig, iFace1, iFace1, iVertex, iDirection1, iReference);
  const double second = GetCurvatureOfFace(iConfig, iFace2, iFace2, iVertex, iDirection2, iReference);
  return static_cast<int>(CompareCurvaturesWithDefaultTol(first, second, factory));
}

void ZIMRlmUtil::SortRelimitationSupports(ZIMVertex* iVertex, ZIMEdge* iEdge, const ZIMRlmFacesData& iRecords,
                                          ZIMListPtrZIMFace iSmoothFaces, ZIMExtrapolationCandidates& ioCandidates,
                                          std::vector<ZIMMathDirection>& ioDirections,
                                          std::unique_ptr<ZIMTopRibSupCand>& oSwitch) {
  oSwitch.reset();
  ZIM_RETURN_IF_NULL(_Tool);
  auto* macroTool = ToRlmMacroTool(_Tool->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool);
  const auto resetBestFace = [macroTool] {
    ZIMFace* best = nullptr;
    int mode = 1;
    macroTool->GetBestFaceForExtrRib(best, mode);
    if (best) macroTool->SetBestFaceForExtrRib(nullptr, 1);
  };
  ZIMListPtrZIMTopRibSupport* list =
      ioCandidates.supports ? &ioCandidates.supports->GetSupportCandidatesList() : nullptr;
  const int nbSupports = list ? list->Size() : 0;
  if (nbSupports < 2) {
    resetBestFace();
    return;
  }
  ZIM_RETURN_IF_NULL(ioCandidates.orientations.Size() == nbSupports && ioCandidates.smoothSides.Size() == nbSupports &&
                     static_cast<int>(ioCandidates.contacts.size()) == nbSupports &&
                     static_cast<int>(ioDirections.size()) == nbSupports);
  ZIMListPtrZIMTopRibSupport& supports = *list;
  const auto supportOf = [&](const SortEntry& iEntry) { return supports[iEntry.creation + 1]; };
  const auto directionOf = [&](const SortEntry& iEntry) {
    return ioDirections[static_cast<std::size_t>(iEntry.creation)];
  };

  // Every entry of a support moves with it, on every way out.
  std::vector<SortEntry> entries;
  struct ApplyOrder {
    std::vector<SortEntry>& entries;
    ZIMExtrapolationCandidates& candidates;
    ZIMListPtrZIMTopRibSupport& supports;
    std::vector<ZIMMathDirection>& directions;
    ~ApplyOrder() {
      if (entries.size() != static_cast<std::size_t>(supports.Size())) return;
      const ZIMListPtrZIMTopRibSupport oldSupports = supports;
      const ZIMRawCollint oldOrientations = candidates.orientations;
      const ZIMRawCollint oldSmoothSides = candidates.smoothSides;
      std::vector<std::unique_ptr<ZIMSupContact>> oldContacts = std::move(candidates.contacts);
      const std::vector<ZIMMathDirection> oldDirections = directions;
      candidates.contacts.clear();
      for (std::size_t position = 0; position < entries.size(); ++position) {
        const int from = entries[position].creation;
        supports[static_cast<int>(position) + 1] = oldSupports[from + 1];
        candidates.orientations[static_cast<int>(position) + 1] = oldOrientations[from + 1];
        candidates.smoothSides[static_cast<int>(position) + 1] = oldSmoothSides[from + 1];
        candidates.contacts.push_back(std::move(oldContacts[static_cast<std::size_t>(from)]));
        directions[position] = oldDirections[static_cast<std::size_t>(from)];
      }
    }
  } applyOrder{entries, ioCandidates, supports, ioDirections};

  // The reference frame: T leaves the vertex along the edge, N is the relimiting face's normal there.
  ZIM_RETURN_IF_NULL(iEdge);
  ZIMMathPoint point;
  ZIMMathVector reference;
  ZIMMathVector normal;
  if (!EvalOnCell(_Config, iVertex, iEdge, iEdge, kCellPointAndDirection, &point, &reference))
    ThrowInternalError(kCodeImpossibleState);
  const int sign = iEdge->GetStartVertex() == iVertex ? 1 : -1;
  reference = reference * static_cast<double>(sign);
  if (!EvalOnCell(_Config, iVertex, iEdge, _RelimitingFace, kCellDirection, &point, &normal))
    ThrowInternalError(kCodeImpossibleState);
  if (iEdge->GetSideOnFace(_RelimitingFace) * sign == -1) normal = -normal;

  ZIMQRXActivateDebug* debug = GetTopRibDebug(kDisplayChannel);
  if (debug) debug->CheckPoint("Sort des support Plan ref");
  if (debug) debug->CheckPoint("Sort  :Tgn Ref");
  std::vector<SortEntry> made;
  for (int index = 0; index < nbSupports; ++index) {
    ZIMTopRibSupport* support = supports[index + 1];
    ZIM_RETURN_IF_NULL(support);
    SortEntry entry;
    entry.creation = index;
    entry.angle = ioDirections[static_cast<std::size_t>(index)].GetAngleTo(reference, normal);
    ZIMFace* initial = support->GetInitialFace();
    for (std::size_t record = 0; record < iRecords.size(); ++record)
      if (initial && iRecords[record].face == initial) entry.record = static_cast<int>(record);
    if (debug) debug->CheckPoint("Sort  :Tgn");
    made.push_back(entry);
  }
  entries = std::move(made);

  // Angular selection, with the rules for ties.
  const bool hasR18SP5 =
      GetQRXLevel(_Config, "QRX_Versionning_Fillet_R18SP5. ZIMRlmUtil::SortRelimitationSupports 2") >=
      ZIMQRXVersionLevel_Fillet_R18SP5;
  const auto wins = [&](const SortEntry& iBest, const SortEntry& iOther) {
    const bool isOtherZero = IsZeroAngle(iOther.angle);
    const bool isBestZero = IsZeroAngle(iBest.angle);
    if (isOtherZero) return iBest.creation < iOther.creation || !isBestZero;
    if (isBestZero) return false;

    const SortEntry& low = iBest.creation < iOther.creation ? iBest : iOther;
    const SortEntry& high = iBest.creation < iOther.creation ? iOther : iBest;
    ZIMTopRibSupport* lowSupport = supportOf(low);
    ZIMTopRibSupport* highSupport = supportOf(high);
    if (high.creation - low.creation >= 2 && lowSupport->HasLoopExtension() && !highSupport->HasLoopExtension()) {
      // The faces met between the two must all turn towards the loop extension's side for the angle to decide.
      ZIMMathVector cellNormal;
      bool isAllOnSide =
          EvalOnCell(_Config, iVertex, nullptr, lowSupport->GetSuppCell(), kCellDirection, &point, &cellNormal);
      cellNormal = cellNormal * static_cast<double>(lowSupport->GetOrientation());
      for (int record = low.record + 1; isAllOnSide && record < high.record; ++record) {
        ZIMEdge* edge = iRecords[static_cast<std::size_t>(record)].secondEdge;
        ZIMMathVector tangent;
        if (!edge || !EvalOnCell(_Config, iVertex, edge, edge, kCellDirection, &point, &tangent)) {
          isAllOnSide = false;
          break;
        }
        double product = Dot(tangent, cellNormal);
        if (edge->GetStartVertex() != iVertex) product = -product;
        isAllOnSide = product > kAngleTolerance;
      }
      if (!isAllOnSide) return &high == &iOther;
    }

    if (std::abs(iOther.angle - iBest.angle) > kAngleTolerance &&
        std::abs(iOther.angle + iBest.angle - ZIM2PI) > kAngleTolerance)
      return iOther.angle <= iBest.angle + kAngleTolerance;

    // The same angle: the fillet's other support face, or the face that bends more, comes first.
    int choice = 0;
    if (hasR18SP5 && nbSupports == 2 && _Section) {
      ZIMRlmRib* owner = _Section->GetOwnerRib();
      ZIMTopRib* toRelimit = owner ? owner->GetRibToRelimit() : nullptr;
      ZIMBlendRib* blend = toRelimit ? toRelimit->GetAsBlendRib() : nullptr;
      const int exported = owner ? owner->LastExported(_Side) : 0;
      auto* section = blend && exported > 0 ? ToRlmNuplet(owner->GetNuplet(exported)) : nullptr;
      if (section) {
        ZIMFace* other = blend->GetOtherSupportFace(section->GetRlmFace(), section->GetSkinFace());
        if (other && other == supportOf(iBest)->GetSuppCell())
          choice = 1;
        else if (other && other == supportOf(iOther)->GetSuppCell())
          choice = 2;
      }
    }
    if (choice == 0) {
      choice = BestChoiceOfSupports(_Config, iVertex, reference, ZIMCast<ZIMFace>(supportOf(iBest)->GetSuppCell()),
                                    directionOf(iBest), ZIMCast<ZIMFace>(supportOf(iOther)->GetSuppCell()),
                                    directionOf(iOther));
      if (choice == 0 && iOther.creation > iBest.creation) return true;
    }
    return choice == 2;
  };
  for (std::size_t position = 0; position + 1 < entries.size(); ++position) {
    std::size_t best = position;
    for (std::size_t other = position + 1; other < entries.size(); ++other)
      if (wins(entries[best], entries[other])) best = other;
    if (best != position) std::swap(entries[position], entries[best]);
  }

  // Along the reference edge, a support on a loop extension whose face meets the relimiting face transversally may be
  // switched.
  const bool has4Edges = HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, _Config,
                                  "QRX_Versionning_RibRelim4Aretes. ZIMRlmUtil::SortRelimitationSupports 1");
  for (std::size_t position = 0; position + 1 < entries.size() && IsZeroAngle(entries[position].angle); ++position) {
    const SortEntry& entry = entries[position];
    std::unique_ptr<ZIMTopRibSupport> copy = supportOf(entry)->Clone();
    ZIMFace* face = nullptr;
    ZIMCell* through = iVertex;
    if (entry.creation == 0 && !iRecords.empty()) {
      const ZIMRlmFaceData& record = iRecords[static_cast<std::size_t>(entry.record)];
      face = record.face;
      if (record.firstEdge && TopologicalBasic::IsOnBorder(record.firstEdge, _RelimitingFace))
        through = record.firstEdge;
    } else {
      face = FaceOf(*copy);
    }
    ZIM_RETURN_IF_NULL(face);
    ZIMFace* relimiting = _RelimitingFace;
    if (has4Edges && !iRecords.empty() && iRecords.back().face != _RelimitingFace) relimiting = iRecords.back().face;
    ZIMSurParam onFace;
    ZIMSurParam onRelimiting;
    TopologicalBasic::GetGeometryOn(_Config, face, through, iVertex, onFace);
    TopologicalBasic::GetGeometryOn(_Config, relimiting, through, iVertex, onRelimiting);
    ZIMMathDirection directions[2];
    ZIMTopSharpness sharpness;
    if (GetInitDataOnIntersection(relimiting->GetSurface(), onRelimiting, face->GetSurface(), onFace, directions,
                                  sharpness, _Config) == 1 &&
        copy->GetOldSuppCell()) {
      if (!oSwitch) oSwitch = std::make_unique<ZIMTopRibSupCand>();
      oSwitch->AddIfNew(std::move(copy), 0);
    }
  }

  // The macro tool's best face for extrapolation ribbons comes first.
  if (HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, _Config,
               "QRX_Versionning_RibRelim4Aretes. ZIMRlmUtil::SortRelimitationSupports 2")) {
    ZIMFace* best = nullptr;
    int mode = 1;
    macroTool->GetBestFaceForExtrRib(best, mode);
    if (best && HasLevel(ZIMQRXVersionLevel_Relim_BadAndBestCandidate, _Config) && !iRecords.empty() &&
        best == iRecords.back().face) {
      ZIMListPtrZIMCell bounded;
      TopologicalBasic::GetBnddCells(iVertex, _RelimitingBody, bounded);
      if (bounded.Size() == 3) {
        // It stays best only across a smooth edge with the relimiting face.
        ZIMShell* shell = ZIMTopTools::GetShell(best, _RelimitingBody);
        bool isKept = false;
        for (ZIMCell* cell : bounded) {
          auto* edge = ZIMCast<ZIMEdge>(cell);
          ZIMFace* faces[2] = {nullptr, nullptr};
          if (!edge || ZIMTopTools::GetBnddFacesOnShell(edge, shell, _RelimitingBody, faces, 2) != 2) continue;
          const bool isBetween =
              (faces[0] == best && faces[1] == _RelimitingFace) || (faces[1] == best && faces[0] == _RelimitingFace);
          isKept = isKept || (isBetween && IsSmoothEdge(_Config, edge, best, _RelimitingBody));
        }
        if (!isKept) best = nullptr;
      }
    }
    if (best) {
      for (std::size_t position = 1; position < entries.size(); ++position) {
        ZIMTopRibSupport* support = supportOf(entries[position]);
        if (FaceOf(*support) != best) continue;
        const bool isOnExtension = support->HasLoopExtension();
        if (((mode & kBestOnFace) && !isOnExtension) || ((mode & kBestOnExtension) && isOnExtension))
          std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(position),
                      entries.begin() + static_cast<std::ptrdiff_t>(position) + 1);
        break;
      }
    }
  }
  macroTool->SetBestFaceForExtrRib(nullptr, 1);

  // The faces of the smooth run at the end of the turn come last.
  if (!_AreSupportsUpdated && HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, _Config))
    std::stable_partition(entries.begin(), entries.end(),
                          [&](const SortEntry& iEntry) { return !iSmoothFaces.Contains(FaceOf(*supportOf(iEntry))); });

  // Against a parting: its faces first, unless they only tie with the faces of the shell.
  if (_Parting) {
    std::vector<SortEntry> partingFirst;
    std::vector<SortEntry> others;
    std::vector<SortEntry> tied;
    int nbOnExtension = 0;
    for (std::size_t start = 0; start < entries.size();) {
      std::size_t end = start + 1;
      while (end < entries.size() && std::abs(entries[end].angle - entries[start].angle) <= kAngleTolerance) ++end;
      std::vector<SortEntry> onParting;
      bool hasOther = false;
      for (std::size_t position = start; position < end; ++position) {
        ZIMTopRibSupport* support = supportOf(entries[position]);
        auto* cell = ZIMCast<ZIMFace>(support->HasSuppCell() ? support->GetSuppCell() : nullptr);
        if (cell && _Parting->IsPartingFace(cell)) {
          onParting.push_back(entries[position]);
          continue;
        }
        hasOther = true;
        others.push_back(entries[position]);
        if (support->HasLoopExtension()) ++nbOnExtension;
      }
      std::vector<SortEntry>& target = end - start > 1 && hasOther && nbOnExtension == 0 ? tied : partingFirst;
      target.insert(target.end(), onParting.begin(), onParting.end());
      start = end;
    }
    if (!partingFirst.empty() || !tied.empty()) {
      entries = std::move(partingFirst);
      entries.insert(entries.end(), others.begin(), others.end());
      entries.insert(entries.end(), tied.begin(), tied.end());
      oSwitch.reset();
    }
  }
}
