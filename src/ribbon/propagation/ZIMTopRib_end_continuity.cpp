// Where a new section joins the ribbon that it continues: at the given section, on the confused run beyond it, on a
// degenerate section beyond it, or one section back when that joint is the better one.

#include <algorithm>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

/// The sections of a joint in the ribbon's order: the ribbon section first in direction +1, the new one first in -1.
struct OrderedJoint {
  ZIMTopRibNuplet* first;
  int firstSide;
  ZIMTopRibNuplet* second;
  int secondSide;
};

OrderedJoint Order(int iDir, ZIMTopRibNuplet* iRibbonSection, ZIMTopRibNuplet* iNew) {
  if (iDir == kForward) return {iRibbonSection, kAtEnd, iNew, kAtStart};
  return {iNew, kAtEnd, iRibbonSection, kAtStart};
}

bool ContactTypesDiffer(ZIMTopRibNuplet* iSection, int iSide, ZIMTopRibNuplet* iNew, int iNewSide) {
  for (int support = 1; support <= iNew->GetDimension(); ++support)
    if (iSection->GetSupContact(iSide, support).GetContactType() !=
        iNew->GetSupContact(iNewSide, support).GetContactType())
      return true;
  return false;
}

double Largest(const ZIMRawColldouble& iGaps) {
  double largest = 0;
  for (const double gap : iGaps) largest = std::max(largest, gap);
  return largest;
}

}  // namespace

int ZIMTopRib::AdvCheckContinuity(int iIndex, int iDir, int iWhere, ZIMTopRibNuplet* iNew, ZIMJointRecord& oRecord,
                                  const ZIMRawCollint* iSkipped, ZIMTopRibPropagation iMode, bool iRollingOnly) {
  ZIM_RETURN_IF_NULL(iNew, 0);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const auto check = [&](ZIMTopRibNuplet* iRibbonSection, ZIMJointRecord& oJoint, ZIMRawColldouble* oGaps) {
    const OrderedJoint joint = Order(iDir, iRibbonSection, iNew);
    return CheckContinuity(joint.first, joint.firstSide, joint.second, joint.secondSide, oJoint, iSkipped, iRollingOnly,
                           oGaps);
  };

  ZIMTopRibNuplet* atIndex = HasIndex(iIndex) ? _Nuplets[iIndex] : nullptr;
  bool coincides = true;
  for (int support = 1; support <= iNew->GetDimension() && coincides; ++support)
    coincides = iNew->GetEndVertex(-iDir, support) == (atIndex ? atIndex->GetEndVertex(iDir, support) : nullptr);

  int result = 0;
  if ((iWhere & kJoinConfusedRun) && !coincides) {
    // From the far end of the run back towards the index, so that the nearest joint that holds stands.
    int first = 0, last = 0;
    GetConfusedPart(iDir, iIndex, first, last);
    for (int index = last; index * iDir >= first * iDir; index -= iDir) {
      ZIMJointRecord record;
      if (!check(GetNuplet(index), record, nullptr)) continue;
      oRecord = std::move(record);
      result = index;
    }
  }

  if ((iWhere & kJoinAtIndex) && result == 0) {
    ZIMTopRibNuplet* section = GetNuplet(iIndex);
    ZIMRawColldouble gaps;
    if (check(section, oRecord, &gaps)) {
      result = iIndex;
      const int previousIndex = iIndex - iDir;
      if (_StartOfRib != 0 && IsInEffectivePart(previousIndex) &&
          HasLevel(ZIMQRXVersionLevel_Ribbon_Edge_High_Incidence_Crossing, config, "ZIMTopRib::AdvCheckContinuity") &&
          ContactTypesDiffer(section, iDir, iNew, -iDir) &&
          !(HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "ZIMTopRib::AdvCheckContinuity") &&
            (GetCandid(section) || GetCandid(iNew)))) {
        // The new section may rather follow the one before: it left the support by the border that this one missed.
        ZIMTopRibNuplet* previous = GetNuplet(previousIndex);
        ZIMRawCollint merged;
        ZIMListPtrZIMCell formerLinks;
        ZIMRawCollint formerTypes;
        const bool hasMerged =
            BeforeCheckContinuity(iDir, merged, formerLinks, formerTypes, section, previous, iNew, oRecord.get());
        if (iMode != ZIMTopRibPropagation::kNone)
          UpdateCandidatesForCheckContinuity(previous, iDir, iNew, -iDir, iMode);
        ZIMJointRecord previousRecord;
        ZIMRawColldouble previousGaps;
        const bool joinsPrevious = check(previous, previousRecord, &previousGaps);
        if (hasMerged) {
          for (int support = 1; support <= merged.Size(); ++support) {
            if (!merged[support]) continue;
            iNew->SetLinkCell(-iDir, formerLinks[support], support);
            iNew->SetContactType(-iDir, formerTypes[support], support);
          }
        }
        const double resolution = Required(GetCreationBody()->GetContainer())->GetResolution();
        const bool isBetter =
            joinsPrevious && (!HasLevel(ZIMQRXVersionLevel_Fillet_R16SP3, config,
                                        "ZIMTopRib::AdvCheckContinuity according to Fillet_R16SP3") ||
                              !ContactTypesDiffer(previous, iDir, iNew, -iDir) ||
                              Largest(gaps) > Largest(previousGaps) || Largest(previousGaps) < 10 * resolution);
        if (isBetter) {
          oRecord = std::move(previousRecord);
          return previousIndex;
        }
      }
      if (HasLevel(ZIMQRXVersionLevel_ReflectLine_Concatenation_Improvement, config, "ZIMTopRib::AdvCheckContinuity") &&
          CheckIfOppositeConnectionIsBetter(iDir, section, iNew, gaps)) {
        oRecord.reset();
        result = 0;
      }
    }
  }

  if ((iWhere & kJoinDegenerateNext) && result == 0 && HasIndex(iIndex + iDir) &&
      Required(GetMacroTool())->GetNbRollingSupp() == 2) {
    ZIMTopRibMacroTool* macroTool = GetMacroTool();
    ZIMTopRibNuplet* section = GetNuplet(iIndex);
    int linked = 0, free = 0;
    for (int rank = 1; rank <= 2; ++rank) {
      const int support = macroTool->GetPosRolling(rank);
      (section->GetLinkCell(iDir, support) ? linked : free) = support;
    }
    ZIMTopRibNuplet* next = GetNuplet(iIndex + iDir);
    double gap = 0;
    const bool hasGap = linked != 0 && free != 0 && next->GetGapMax(iDir, gap);
    ZIMEdge* edge = next->GetTrackEdge(linked == 0 ? 1 : linked);
    const bool mayCollapse =
        linked != 0 && free != 0 &&
        (!HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config, "ZIMTopRib::AdvCheckContinuity") ||
         hasGap) &&
        next->IsDegenerate(gap, ZIMTopRibNuplet::kAllSupports) && edge;
    if (mayCollapse) {
      // The next section is tried as if its track on the linked support had shrunk to its vertex.
      ZIMTopRibNuplet::AddReference(edge);
      try {
        next->AddTrack(next->GetEndVertex(-iDir, linked), linked);
        next->SetSolType(kSolIn, linked);
        const bool joins = check(next, oRecord, nullptr);
        if (joins) result = iIndex + iDir;
        next->AddTrack(edge, linked);
        if (joins) ReplaceEdgeByVertex(-iDir, iIndex + iDir, linked, false);
      } catch (...) {
        ZIMTopRibNuplet::ReleaseReference(edge, config, false);
        throw;
      }
      ZIMTopRibNuplet::ReleaseReference(edge, config, false);
    }
  }

  if (result != 0 && !CheckDegenNupletsSeries(iDir, result, iNew, oRecord))
    ZIMQRXOutput::GetOut() << "MUV -> avant R12SP4, le fillet se serait arrete\n";
  return result;
}

bool ZIMTopRib::CheckIfOppositeConnectionIsBetter(int iDir, ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                                  const ZIMRawColldouble& iGaps) {
  ZIM_RETURN_IF_NULL(IsADirection(iDir) && iFirst && iSecond, false);

  // The ordinary joint links the first's end to the second's start; a special one links two ends of the same name.
  ZIMRawCollint pairs;
  for (int support = 1; support <= iSecond->GetDimension(); ++support) {
    const ZIMSupContact firstBack = iFirst->GetSupContact(-iDir, support),
                        firstAhead = iFirst->GetSupContact(iDir, support);
    const ZIMSupContact secondAhead = iSecond->GetSupContact(iDir, support);
    const ZIMSupContact secondBack = iSecond->GetSupContact(-iDir, support);
    ZIMCell* firstBackLink = firstBack.GetLinkCell();
    ZIMCell* firstAheadLink = firstAhead.GetLinkCell();
    ZIMCell* secondAheadLink = secondAhead.GetLinkCell();
    ZIMCell* secondBackLink = secondBack.GetLinkCell();

    std::optional<int> side;
    if (firstAhead.GetBaseCell() == secondBack.GetBaseCell()) {
      if (secondBackLink != firstAheadLink) {
        if (secondBackLink && firstAheadLink == secondAheadLink)
          side = iDir;
        else if (firstAheadLink && secondBackLink == firstBackLink)
          side = -iDir;
      }
    } else {
      if (firstAheadLink && secondBackLink != firstAheadLink && secondAheadLink == firstAheadLink) side = iDir;
      if (secondBackLink && firstAheadLink != secondBackLink && firstBackLink == secondBackLink) side = -iDir;
    }
    if (!side || pairs.Contains(*side)) continue;
    if (firstAheadLink && secondBackLink) Trace("Special Connection found!");
    pairs.Append(*side);
  }
  return std::ranges::any_of(
      pairs, [&](int iSide) { return CheckBetterContinuity(iFirst, iSide, iSecond, iSide, iGaps, nullptr, false); });
}
