// The initial relimitation sections of a ribbon's sections, filed into runs side by side.

#include <memory>

#include "base/faults.h"
#include "draft/ribbon/ZIMDrftRib.h"
#include "relimitation/initialisation/ZIMRelimInit.h"
#include "relimitation/ribbons/ZIMRlmInNuplet.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMFace.h"
#include "topology/bad_topology.h"

namespace {

constexpr int kSideA = 0;
constexpr int kSideB = 1;

/// The odd solution type next to it: an even one is raised by 1.
int MadeOdd(int iSolType) { return iSolType % 2 == 0 ? iSolType + 1 : iSolType; }

/// What one call shares between the two sides.
struct SectionBuilder {
  const ZIMRelimInit::InitialSectionSides& sides;
  ZIMRelimInit::InitialSectionRuns& runs;
  int sideSign;

  /// Builds the section of one side and files it into the last run; false when a macro tool or a tool is missing.
  bool Build(int iSide, const ZIMRelimInit::InitialSection& iSection, ZIMTopRibNuplet* iDraftSection) const {
    if (iDraftSection && sides.draftRibbon) sides.draftRibbon->SetNupletRelimStatus(iDraftSection, true);
    std::unique_ptr<ZIMTopRibNuplet> created = MakeSection(iSide, iSection);
    auto* section = ToRlmNuplet(created.get());
    ZIM_RETURN_IF_NULL(section, false);
    SetUp(*section, iSide, iSection, iDraftSection);
    File(iSide, std::move(created));
    return true;
  }

 private:
  /// The section of the side on the skin face and the relimiting cell, the face in its position, made by the tool
  /// that the side's macro tool gives for those supports, which it holds; null, reported, without either.
  std::unique_ptr<ZIMTopRibNuplet> MakeSection(int iSide, const ZIMRelimInit::InitialSection& iSection) const {
    const bool isSideA = iSide == kSideA;
    const int facePosition = sides.facePosition[static_cast<std::size_t>(iSide)];
    const int faceOrientation = isSideA ? sides.faceOrientation : -sides.faceOrientation;
    const int cellOrientation = isSideA ? iSection.cellOrientation : -iSection.cellOrientation;
    ZIMTopRibSupport faceSupport(sides.faces[static_cast<std::size_t>(iSide)], faceOrientation, kSupportRolling,
                                 iSection.faceSolType);
    ZIMTopRibSupport cellSupport(iSection.relimitingCell, cellOrientation, kSupportRolling,
                                 MadeOdd(iSection.cellSolType));
    ZIMListPtrZIMTopRibSupport supports;
    if (facePosition == 2) {
      supports.Append(&cellSupport);
      supports.Append(&faceSupport);
    } else {
      supports.Append(&faceSupport);
      supports.Append(&cellSupport);
    }

    ZIMRlmMacroTool* macroTool = sides.macroTools[static_cast<std::size_t>(iSide)];
    ZIM_RETURN_IF_NULL(macroTool, nullptr);
    ZIMTopRibTool* tool = macroTool->GetTool(supports);
    ZIM_RETURN_IF_NULL(tool, nullptr);
    std::unique_ptr<ZIMTopRibNuplet> created(tool->CreateNuplet(supports));
    if (ZIMRlmNuplet* section = ToRlmNuplet(created.get())) section->SetTool(tool);
    return created;
  }

  /// The section's initial section and relimiting cell, the types of its supports, its orientation (side B runs the
  /// other way) and its track on both supports, its solution then locked.
  void SetUp(ZIMRlmNuplet& ioSection, int iSide, const ZIMRelimInit::InitialSection& iSection,
             ZIMTopRibNuplet* iDraftSection) const {
    const bool isSideA = iSide == kSideA;
    const int facePosition = sides.facePosition[static_cast<std::size_t>(iSide)];
    if (ioSection.GetRlmType() == ZIMRlmNuplet::kRlmIn)
      static_cast<ZIMRlmInNuplet&>(ioSection).SetInitialNuplet(iDraftSection);
    ioSection.SetInitialSuppCellForRlm(iSection.relimitingCell);
    int cellPosition = 3 - facePosition;
    int facePositionArgument = facePosition;
    ioSection.SetType(sides.faceType, &facePositionArgument);
    ioSection.SetType(sides.cellType, &cellPosition);

    int orientation = iSection.orientationFactor * sideSign;
    if (isSideA == sides.isReversed) orientation = -orientation;
    ioSection.SetOrientation(orientation);
    ioSection.SwapTrack(1, iSection.track, nullptr, false);
    ioSection.SwapTrack(2, iSection.track, nullptr, false);
    ioSection.LockSol();
  }

  /// Files the section into the side's last run, which a side without runs opens: at its front or at its back, as
  /// the side and the sign have it.
  void File(int iSide, std::unique_ptr<ZIMTopRibNuplet> iSection) const {
    const bool isSideA = iSide == kSideA;
    auto& sideRuns = runs.runs[static_cast<std::size_t>(iSide)];
    if (sideRuns.empty()) sideRuns.emplace_back();
    const int frontSign = isSideA ? -1 : 1;
    const bool isAtFront = sides.isReversed ? sideSign == -frontSign : sideSign == frontSign;
    if (isAtFront) {
      sideRuns.back().InsertAt(1, iSection.release());
      runs.isPutAtFront[static_cast<std::size_t>(iSide)] = true;
    } else {
      sideRuns.back().Append(iSection.release());
    }
    ++runs.nbCreated[static_cast<std::size_t>(iSide)];
  }
};

}  // namespace

void ZIMRelimInit::CreateInitialRelimNuplets(int iFirst, int iLast, std::span<const InitialSection> iSections,
                                             const InitialSectionSides& iSides, InitialSectionRuns& ioRuns) {
  if (iSides.side != 1 && iSides.side != -1) ThrowBadTopology();
  const SectionBuilder builder{iSides, ioRuns, iSides.side == 1 ? 1 : -1};
  ioRuns.nbCreated = {0, 0};
  if (iFirst > iLast) return;

  for (int k = 1; k <= iLast - iFirst + 1; ++k) {
    ZIM_RETURN_IF_NULL(k <= static_cast<int>(iSections.size()));
    const InitialSection& section = iSections[static_cast<std::size_t>(k - 1)];
    const int number = iFirst - 1 + k;
    ZIMTopRibNuplet* draftSection = iSides.draftRibbon ? iSides.draftRibbon->GetNuplet(number) : nullptr;

    const bool isToRelimit[2] = {(section.status[kSideA] & kSectionToRelimit) != 0,
                                 (section.status[kSideB] & kSectionToRelimit) != 0};
    if (isToRelimit[kSideA] || isToRelimit[kSideB]) {
      // A side whose last section was not relimited opens a new run.
      for (int side : {kSideA, kSideB})
        if ((ioRuns.statusInEffect[static_cast<std::size_t>(side)] & kSectionNotRelimited) && isToRelimit[side] &&
            iSides.isBuilt[static_cast<std::size_t>(side)])
          ioRuns.runs[static_cast<std::size_t>(side)].emplace_back();

      if (!section.track || section.track->GetDimension() != kEdgeDimension) ThrowBadTopology();
      for (int side : {kSideA, kSideB})
        if (iSides.isBuilt[static_cast<std::size_t>(side)] && isToRelimit[side] &&
            !builder.Build(side, section, draftSection))
          return;
    }
    ioRuns.statusInEffect = section.status;
  }
}
