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
/// The end is to be relimited.
constexpr State kToRelimit = static_cast<State>(0);
/// The default: the end is left as it is.
constexpr State kLeft = State::kUnset;
/// The convexity of the loop's chains whose extrapolation vertices are asked for.
constexpr short kConvex = 1;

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

}  // namespace

void SetInitialNupletsStatus(ZIMSoftwareConfiguration* iConfig, ZIMListPtrZIMTopRibNuplet& ioSections, int iSupport,
                             ZIMRelimCandidateFaces* iLoop, bool iRelimitAll, int iStart, int iEnd, bool* oChanged) {
  if (oChanged) *oChanged = false;
  const bool isPartingMode =
      ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Draft_Junctions_NeutralEqParting, iConfig, "SetInitialNupletsStatus");
  const int other = 3 - iSupport;
  const int start = iStart >= 1 && iStart <= ioSections.Size() ? iStart : 1;
  const int end = iEnd >= 1 && iEnd <= ioSections.Size() ? iEnd : ioSections.Size();

  // With a single run of initial sections, the links at its ends tell where the relimitation must close.
  ZIMCell* firstLink = nullptr;
  ZIMCell* lastLink = nullptr;
  if (!iRelimitAll) {
    int last = -1;
    int nbIn = 0;
    int inPackage = 0;
    const std::optional<std::vector<ZIMFilletPaquage>> packages =
        SortInAndOutNuplets(ioSections, start, end, last, nbIn, inPackage, iConfig, true, nullptr);
    ZIM_RETURN_IF_NULL(packages);
    if (nbIn == 1 && !packages->empty()) {
      const ZIMFilletPaquage& package = packages->front();
      firstLink = Required(ioSections[package.First])->GetSupContact(kAtStart, other).GetLinkCell();
      lastLink = Required(ioSections[package.Last])->GetSupContact(kAtEnd, other).GetLinkCell();
    }
  }

  for (int position = start; position <= end; ++position) {
    ZIMTopRibNuplet* nuplet = ioSections[position];
    ZIM_RETURN_IF_NULL(nuplet);
    if (nuplet->GetSolType(ZIMTopRibNuplet::kAllSupports, nullptr) & kSolOut) continue;
    ZIMTopRibSupport* support = nuplet->GetSupp(other);
    if (!support->HasSuppCell()) {
      ZIMQRXnull();
      continue;
    }
    auto* out = ToRlmOutNuplet(nuplet);
    if (!out) continue;
    ZIM_RETURN_IF_NULL(iLoop);
    SectionStatus status{*out, other};

    if (iRelimitAll || iLoop->GetNumberOfDifferentRelimFaces() < 2) {
      status.SetStates(kToRelimit, kToRelimit);
      continue;
    }

    ZIMLoopExtension* extension = support->GetLoopExtension();
    ZIMFace* face = nullptr;
    if (extension)
      face = extension->GetInitialFace();
    else if (auto* partingFace = ZIMCast<ZIMFace>(support->GetSuppCell()); isPartingMode && partingFace)
      face = iLoop->GetRelimFaceForPartingFace(partingFace);
    ZIMVertex* startVertex = nullptr;
    ZIMVertex* endVertex = nullptr;
    if (!face || !iLoop->GetFirstExtrapolationVertices(kConvex, face, startVertex, endVertex)) {
      const State state = extension ? kToRelimit : kLeft;
      status.SetStates(state, state);
      continue;
    }

    const auto liesOnFace = [&](ZIMCell* iCell) {
      if (!iCell) return false;
      return extension ? extension->IsCellOnLink(iCell) != nullptr : TopologicalBasic::IsOnBorder(iCell, face);
    };
    const bool hasLink = liesOnFace(firstLink) || liesOnFace(lastLink);
    const int orientation = support->GetOrientation();
    if ((orientation == 1 && iSupport == 2) || (orientation == -1 && iSupport == 1)) std::swap(startVertex, endVertex);

    // Each end's vertex, extrapolated from the other one, must lead back to it.
    ZIMVertex* endFromStart = status.Reach(kAtEnd, startVertex);
    ZIMVertex* startFromEnd = status.Reach(kAtStart, endVertex);
    if (!hasLink) {
      if (startVertex && endFromStart && !endVertex) {
        endVertex = endFromStart;
        startFromEnd = status.Reach(kAtStart, endVertex);
        if (startFromEnd != startVertex) endVertex = startFromEnd = nullptr;
        status.isAdjusted = true;
      }
      if (startFromEnd && !startVertex) {
        startVertex = startFromEnd;
        endFromStart = status.Reach(kAtEnd, startVertex);
        if (endFromStart != endVertex) startVertex = endFromStart = nullptr;
        status.isAdjusted = true;
      }
    }
    if (!startVertex || !endVertex) {
      status.SetStates(kLeft, kLeft);
      continue;
    }

    if (!extension && startFromEnd && endFromStart) {
      if (endFromStart != endVertex && status.Reach(kAtStart, endVertex) == startFromEnd) {
        if (ZIMVertex* repaired = status.Reach(kAtEnd, startFromEnd); repaired == endFromStart) endVertex = repaired;
      }
      if (startFromEnd != startVertex && status.Reach(kAtEnd, startVertex) == endFromStart) {
        if (ZIMVertex* repaired = status.Reach(kAtStart, endFromStart); repaired == startFromEnd)
          startVertex = repaired;
      }
    }

    if (endFromStart == endVertex && startFromEnd == startVertex) {
      out->SetExtrapolationContactCell(kAtStart, other, startVertex, false, nullptr, false);
      out->SetExtrapolationContactCell(kAtEnd, other, endVertex, false, nullptr, false);
      status.SetStates(kLeft, kLeft);
      if (oChanged && status.isAdjusted) *oChanged = true;
    } else if (endFromStart != endVertex) {
      status.SetStates(startFromEnd != startVertex ? kToRelimit : kLeft, kToRelimit);
    } else {
      status.SetStates(kToRelimit, kLeft);
    }
  }
}
