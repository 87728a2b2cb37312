#include "relimitation/initialisation/relimitation_status.h"

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/package_sorting.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

using State = ZIMTopRibNuplet::StateOfNuplet;
/// The end is to be relimited: its relimitation ribbon counts it complete and completes it no further.
constexpr State kToRelimit = State::kComplete;
/// The default: the end is left as it is.
constexpr State kLeft = State::kUnset;

/// The status of one out section on its relimiting support.
struct SectionStatus {
  ZIMRlmOutNuplet& section;
  int support;
  bool isAdjusted = false;

  void SetStates(State iAtStart, State iAtEnd) {
    section.SetRelimState(kAtStart, support, iAtStart);
    section.SetRelimState(kAtEnd, support, iAtEnd);
  }

  /// The extrapolation vertex reached at one end when the extrapolation starts at the cell, from the other end.
  ZIMVertex* Reach(int iEnd, ZIMVertex* iFrom) {
    if (!iFrom) return nullptr;
    section.SetExtrapolationContactCell(-iEnd, support, iFrom, false, nullptr, false);
    ZIMVertex* reached = section.GetExtrapolationVertex(iEnd);
    section.SetExtrapolationContactCell(-iEnd, support, nullptr, false, nullptr, false);
    return reached;
  }
};

/// The extrapolation vertices of a section's two ends, and those that each one reaches from the other.
struct EndVertices {
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  ZIMVertex* endFromStart = nullptr;
  ZIMVertex* startFromEnd = nullptr;
};

/// One setting of the relimitation states of the out sections of a range: the relimiting support, the loop, and the
/// links at the ends of a single run of initial sections.
class StatusSetting {
 public:
  StatusSetting(ZIMSoftwareConfiguration* iConfig, ZIMListPtrZIMTopRibNuplet& ioSections, int iSupport,
                ZIMRelimCandidateFaces* iLoop, bool iRelimitAll, bool* oChanged)
      : _Config(iConfig),
        _Sections(ioSections),
        _Support(iSupport),
        _Other(3 - iSupport),
        _Loop(iLoop),
        _RelimitAll(iRelimitAll),
        _Changed(oChanged) {}

  void Run(int iStart, int iEnd);

 private:
  /// With a single run of initial sections, the links at its ends tell where the relimitation must close; false
  /// when the sections cannot be sorted.
  bool FindRunLinks(int iStart, int iEnd);
  /// False when the loop is missing.
  bool SetStatusOf(ZIMTopRibNuplet& ioNuplet);
  /// The relimiting face that the support stands for: the initial face of its loop extension, or the loop's face for
  /// a parting face; null without one.
  ZIMFace* RelimFaceOf(ZIMTopRibSupport& iSupport, ZIMLoopExtension* iExtension) const;
  bool LiesOnFace(ZIMCell* iCell, ZIMLoopExtension* iExtension, ZIMFace* iFace) const;
  /// Each end's vertex, extrapolated from the other one, must lead back to it.
  void JudgeEnds(SectionStatus& ioStatus, const ZIMTopRibSupport& iSupport, ZIMLoopExtension* iExtension,
                 ZIMFace* iFace, EndVertices& ioVertices);
  /// Without a link on the face, a missing vertex is the one that the other reaches, when that leads back.
  static void CompleteMissingVertex(SectionStatus& ioStatus, EndVertices& ioVertices);
  /// An end that does not lead back is replaced by what the other end reaches, when that closes the round.
  static void RepairVertices(SectionStatus& ioStatus, EndVertices& ioVertices);
  void SetFinalStates(SectionStatus& ioStatus, const EndVertices& iVertices);

  ZIMSoftwareConfiguration* _Config;
  ZIMListPtrZIMTopRibNuplet& _Sections;
  const int _Support;
  const int _Other;
  ZIMRelimCandidateFaces* _Loop;
  const bool _RelimitAll;
  bool* _Changed;
  bool _IsPartingMode = false;
  ZIMCell* _FirstLink = nullptr;
  ZIMCell* _LastLink = nullptr;
};

void StatusSetting::Run(int iStart, int iEnd) {
  _IsPartingMode =
      ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Draft_Junctions_NeutralEqParting, _Config, "SetInitialNupletsStatus");
  const int start = iStart >= 1 && iStart <= _Sections.Size() ? iStart : 1;
  const int end = iEnd >= 1 && iEnd <= _Sections.Size() ? iEnd : _Sections.Size();
  if (!_RelimitAll && !FindRunLinks(start, end)) return;
  for (int position = start; position <= end; ++position) {
    ZIMTopRibNuplet* nuplet = _Sections[position];
    ZIM_RETURN_IF_NULL(nuplet);
    if (!SetStatusOf(*nuplet)) return;
  }
}

bool StatusSetting::FindRunLinks(int iStart, int iEnd) {
  int last = -1;
  int nbIn = 0;
  int inPackage = 0;
  const std::optional<std::vector<ZIMFilletPaquage>> packages =
      SortInAndOutNuplets(_Sections, iStart, iEnd, last, nbIn, inPackage, _Config, true, nullptr);
  ZIM_RETURN_IF_NULL(packages, false);
  if (nbIn == 1 && !packages->empty()) {
    const ZIMFilletPaquage& package = packages->front();
    _FirstLink = Required(_Sections[package.First])->GetSupContact(kAtStart, _Other).GetLinkCell();
    _LastLink = Required(_Sections[package.Last])->GetSupContact(kAtEnd, _Other).GetLinkCell();
  }
  return true;
}

bool StatusSetting::SetStatusOf(ZIMTopRibNuplet& ioNuplet) {
  if (ioNuplet.GetSolType(ZIMTopRibNuplet::kAllSupports, nullptr) & kSolOut) return true;
  ZIMTopRibSupport* support = ioNuplet.GetSupp(_Other);
  if (!support->HasSuppCell()) {
    ZIMQRXnull();
    return true;
  }
  auto* out = ToRlmOutNuplet(&ioNuplet);
  if (!out) return true;
  ZIM_RETURN_IF_NULL(_Loop, false);
  SectionStatus status{*out, _Other};

  if (_RelimitAll || _Loop->GetNumberOfDifferentRelimFaces() < 2) {
    status.SetStates(kToRelimit, kToRelimit);
    return true;
  }

  ZIMLoopExtension* extension = support->GetLoopExtension();
  ZIMFace* face = RelimFaceOf(*support, extension);
  EndVertices vertices;
  if (!face || !_Loop->GetFirstExtrapolationVertices(kConvexEdge, face, vertices.start, vertices.end)) {
    const State state = extension ? kToRelimit : kLeft;
    status.SetStates(state, state);
    return true;
  }
  JudgeEnds(status, *support, extension, face, vertices);
  return true;
}

ZIMFace* StatusSetting::RelimFaceOf(ZIMTopRibSupport& iSupport, ZIMLoopExtension* iExtension) const {
  if (iExtension) return iExtension->GetInitialFace();
  if (auto* partingFace = ZIMCast<ZIMFace>(iSupport.GetSuppCell()); _IsPartingMode && partingFace)
    return _Loop->GetRelimFaceForPartingFace(partingFace);
  return nullptr;
}

bool StatusSetting::LiesOnFace(ZIMCell* iCell, ZIMLoopExtension* iExtension, ZIMFace* iFace) const {
  if (!iCell) return false;
  return iExtension ? iExtension->IsCellOnLink(iCell) != nullptr : TopologicalBasic::IsOnBorder(iCell, iFace);
}

void StatusSetting::JudgeEnds(SectionStatus& ioStatus, const ZIMTopRibSupport& iSupport, ZIMLoopExtension* iExtension,
                              ZIMFace* iFace, EndVertices& ioVertices) {
  const bool hasLink = LiesOnFace(_FirstLink, iExtension, iFace) || LiesOnFace(_LastLink, iExtension, iFace);
  const int orientation = iSupport.GetOrientation();
  if ((orientation == 1 && _Support == 2) || (orientation == -1 && _Support == 1))
    std::swap(ioVertices.start, ioVertices.end);

  ioVertices.endFromStart = ioStatus.Reach(kAtEnd, ioVertices.start);
  ioVertices.startFromEnd = ioStatus.Reach(kAtStart, ioVertices.end);
  if (!hasLink) CompleteMissingVertex(ioStatus, ioVertices);
  if (!ioVertices.start || !ioVertices.end) {
    ioStatus.SetStates(kLeft, kLeft);
    return;
  }
  if (!iExtension && ioVertices.startFromEnd && ioVertices.endFromStart) RepairVertices(ioStatus, ioVertices);
  SetFinalStates(ioStatus, ioVertices);
}

void StatusSetting::CompleteMissingVertex(SectionStatus& ioStatus, EndVertices& ioVertices) {
  if (ioVertices.start && ioVertices.endFromStart && !ioVertices.end) {
    ioVertices.end = ioVertices.endFromStart;
    ioVertices.startFromEnd = ioStatus.Reach(kAtStart, ioVertices.end);
    if (ioVertices.startFromEnd != ioVertices.start) ioVertices.end = ioVertices.startFromEnd = nullptr;
    ioStatus.isAdjusted = true;
  }
  if (ioVertices.startFromEnd && !ioVertices.start) {
    ioVertices.start = ioVertices.startFromEnd;
    ioVertices.endFromStart = ioStatus.Reach(kAtEnd, ioVertices.start);
    if (ioVertices.endFromStart != ioVertices.end) ioVertices.start = ioVertices.endFromStart = nullptr;
    ioStatus.isAdjusted = true;
  }
}

void StatusSetting::RepairVertices(SectionStatus& ioStatus, EndVertices& ioVertices) {
  if (ioVertices.endFromStart != ioVertices.end &&
      ioStatus.Reach(kAtStart, ioVertices.end) == ioVertices.startFromEnd) {
    if (ZIMVertex* repaired = ioStatus.Reach(kAtEnd, ioVertices.startFromEnd); repaired == ioVertices.endFromStart)
      ioVertices.end = repaired;
  }
  if (ioVertices.startFromEnd != ioVertices.start &&
      ioStatus.Reach(kAtEnd, ioVertices.start) == ioVertices.endFromStart) {
    if (ZIMVertex* repaired = ioStatus.Reach(kAtStart, ioVertices.endFromStart); repaired == ioVertices.startFromEnd)
      ioVertices.start = repaired;
  }
}

void StatusSetting::SetFinalStates(SectionStatus& ioStatus, const EndVertices& iVertices) {
  if (iVertices.endFromStart == iVertices.end && iVertices.startFromEnd == iVertices.start) {
    ioStatus.section.SetExtrapolationContactCell(kAtStart, _Other, iVertices.start, false, nullptr, false);
    ioStatus.section.SetExtrapolationContactCell(kAtEnd, _Other, iVertices.end, false, nullptr, false);
    ioStatus.SetStates(kLeft, kLeft);
    if (_Changed && ioStatus.isAdjusted) *_Changed = true;
  } else if (iVertices.endFromStart != iVertices.end) {
    ioStatus.SetStates(iVertices.startFromEnd != iVertices.start ? kToRelimit : kLeft, kToRelimit);
  } else {
    ioStatus.SetStates(kToRelimit, kLeft);
  }
}

}  // namespace

void SetInitialNupletsStatus(ZIMSoftwareConfiguration* iConfig, ZIMListPtrZIMTopRibNuplet& ioSections, int iSupport,
                             ZIMRelimCandidateFaces* iLoop, bool iRelimitAll, int iStart, int iEnd, bool* oChanged) {
  if (oChanged) *oChanged = false;
  StatusSetting(iConfig, ioSections, iSupport, iLoop, iRelimitAll, oChanged).Run(iStart, iEnd);
}
