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
    if (iSection->GetContactType(iSide, support) != iNew->GetContactType(iNewSide, support)) return true;
  return false;
}

double Largest(const ZIMRawColldouble& iGaps) {
  double largest = 0;
  for (const double gap : iGaps) largest = std::max(largest, gap);
  return largest;
}

}  // namespace

/// The search for the section that a new section continues. The joints are tried in a fixed order: on the confused
/// run beyond the index, at the index (or one section back, when that joint is the better one), then on a degenerate
/// section beyond it; the first that holds stands, and the record describes it.
class ZIMTopRib::JointSearch {
 public:
  JointSearch(ZIMTopRib& iRib, int iIndex, int iDir, ZIMTopRibNuplet& iNew, ZIMJointRecord& oRecord,
              const ZIMRawCollint* iSkipped, ZIMTopRibPropagation iMode, bool iRollingOnly)
      : _Rib(iRib),
        _Config(iRib.GetSoftwareConfiguration()),
        _Index(iIndex),
        _Dir(iDir),
        _New(iNew),
        _Record(oRecord),
        _Skipped(iSkipped),
        _Mode(iMode),
        _RollingOnly(iRollingOnly) {}

  /// The index of the section that the new one continues, or 0. iWhere is a set of the kJoin bits.
  int Run(int iWhere);

 private:
  bool Joins(ZIMTopRibNuplet* iRibbonSection, ZIMJointRecord& oJoint, ZIMRawColldouble* oGaps) const;
  /// Whether the new section starts, on every support, at the end vertices of the section at the index.
  bool StartsAtIndex() const;
  int JoinOnConfusedRun();
  /// Whether the joint at the index may rather be one section back: the new section changed its contact type.
  bool MayJoinPrevious(ZIMTopRibNuplet* iSection) const;
  /// Tries the section before the index; true when its joint is the better one, and the record then describes it.
  bool JoinsPreviousBetter(ZIMTopRibNuplet* iSection, const ZIMRawColldouble& iGaps);
  /// Whether the section after the index may be taken as collapsed onto its linked support's vertex.
  bool NextMayCollapse(ZIMTopRibNuplet* iNext, int& oLinked, ZIMEdge*& oEdge) const;
  int JoinDegenerateNext();

  ZIMTopRib& _Rib;
  ZIMSoftwareConfiguration* const _Config;
  const int _Index;
  const int _Dir;
  ZIMTopRibNuplet& _New;
  ZIMJointRecord& _Record;
  const ZIMRawCollint* const _Skipped;
  const ZIMTopRibPropagation _Mode;
  const bool _RollingOnly;
};

int ZIMTopRib::AdvCheckContinuity(int iIndex, int iDir, int iWhere, ZIMTopRibNuplet* iNew, ZIMJointRecord& oRecord,
                                  const ZIMRawCollint* iSkipped, ZIMTopRibPropagation iMode, bool iRollingOnly) {
  ZIM_RETURN_IF_NULL(iNew, 0);
  return JointSearch(*this, iIndex, iDir, *iNew, oRecord, iSkipped, iMode, iRollingOnly).Run(iWhere);
}

int ZIMTopRib::JointSearch::Run(int iWhere) {
  const bool startsAtIndex = StartsAtIndex();
  int result = 0;
  if ((iWhere & kJoinConfusedRun) && !startsAtIndex) result = JoinOnConfusedRun();

  if ((iWhere & kJoinAtIndex) && result == 0) {
    ZIMTopRibNuplet* section = _Rib.GetNuplet(_Index);
    ZIMRawColldouble gaps;
    if (Joins(section, _Record, &gaps)) {
      result = _Index;
      // The joint one section back does without the check of the degenerate series.
      if (MayJoinPrevious(section) && JoinsPreviousBetter(section, gaps)) return _Index - _Dir;
      if (HasLevel(ZIMQRXVersionLevel_ReflectLine_Concatenation_Improvement, _Config,
                   "ZIMTopRib::AdvCheckContinuity") &&
          _Rib.CheckIfOppositeConnectionIsBetter(_Dir, section, &_New, gaps)) {
        _Record.reset();
        result = 0;
      }
    }
  }

  if ((iWhere & kJoinDegenerateNext) && result == 0 && _Rib.HasIndex(_Index + _Dir) &&
      Required(_Rib.GetMacroTool())->GetNbRollingSupp() == 2)
    result = JoinDegenerateNext();

  if (result != 0 && !_Rib.CheckDegenNupletsSeries(_Dir, result, &_New, _Record))
    ZIMQRXOutput::GetOut() << "MUV -> avant R12SP4, le fillet se serait arrete\n";
  return result;
}

bool ZIMTopRib::JointSearch::Joins(ZIMTopRibNuplet* iRibbonSection, ZIMJointRecord& oJoint,
                                   ZIMRawColldouble* oGaps) const {
  const OrderedJoint joint = Order(_Dir, iRibbonSection, &_New);
  return _Rib.CheckContinuity(joint.first, joint.firstSide, joint.second, joint.secondSide, oJoint, _Skipped,
                              _RollingOnly, oGaps);
}

bool ZIMTopRib::JointSearch::StartsAtIndex() const {
  ZIMTopRibNuplet* atIndex = _Rib.HasIndex(_Index) ? _Rib._Nuplets[_Index] : nullptr;
  bool coincides = true;
  for (int support = 1; support <= _New.GetDimension() && coincides; ++support)
    coincides = _New.GetEndVertex(-_Dir, support) == (atIndex ? atIndex->GetEndVertex(_Dir, support) : nullptr);
  return coincides;
}

int ZIMTopRib::JointSearch::JoinOnConfusedRun() {
  // From the far end of the run back towards the index, so that the nearest joint that holds stands.
  int result = 0;
  int first = 0, last = 0;
  _Rib.GetConfusedPart(_Dir, _Index, first, last);
  for (int index = last; index * _Dir >= first * _Dir; index -= _Dir) {
    ZIMJointRecord record;
    if (!Joins(_Rib.GetNuplet(index), record, nullptr)) continue;
    _Record = std::move(record);
    result = index;
  }
  return result;
}

bool ZIMTopRib::JointSearch::MayJoinPrevious(ZIMTopRibNuplet* iSection) const {
  return _Rib._StartOfRib != 0 && _Rib.IsInEffectivePart(_Index - _Dir) &&
         HasLevel(ZIMQRXVersionLevel_Ribbon_Edge_High_Incidence_Crossing, _Config, "ZIMTopRib::AdvCheckContinuity") &&
         ContactTypesDiffer(iSection, _Dir, &_New, -_Dir) &&
         !(HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, _Config, "ZIMTopRib::AdvCheckContinuity") &&
           (_Rib.GetCandid(iSection) || _Rib.GetCandid(&_New)));
}

bool ZIMTopRib::JointSearch::JoinsPreviousBetter(ZIMTopRibNuplet* iSection, const ZIMRawColldouble& iGaps) {
  // The new section may rather follow the one before: it left the support by the border that this one missed.
  ZIMTopRibNuplet* previous = _Rib.GetNuplet(_Index - _Dir);
  ZIMRawCollint merged;
  ZIMListPtrZIMCell formerLinks;
  ZIMRawCollint formerTypes;
  const bool hasMerged =
      _Rib.BeforeCheckContinuity(_Dir, merged, formerLinks, formerTypes, iSection, previous, &_New, _Record.get());
  if (_Mode != ZIMTopRibPropagation::kNone)
    _Rib.UpdateCandidatesForCheckContinuity(previous, _Dir, &_New, -_Dir, _Mode);
  ZIMJointRecord previousRecord;
  ZIMRawColldouble previousGaps;
  const bool joinsPrevious = Joins(previous, previousRecord, &previousGaps);
  if (hasMerged) {
    for (int support = 1; support <= merged.Size(); ++support) {
      if (!merged[support]) continue;
      _New.SetLinkCell(-_Dir, formerLinks[support], support);
      _New.SetContactType(-_Dir, formerTypes[support], support);
    }
  }
  const double resolution = Required(_Rib.GetCreationBody()->GetContainer())->GetResolution();
  const bool isBetter =
      joinsPrevious && (!HasLevel(ZIMQRXVersionLevel_Fillet_R16SP3, _Config,
                                  "ZIMTopRib::AdvCheckContinuity according to Fillet_R16SP3") ||
                        !ContactTypesDiffer(previous, _Dir, &_New, -_Dir) || Largest(iGaps) > Largest(previousGaps) ||
                        Largest(previousGaps) < 10 * resolution);
  if (isBetter) _Record = std::move(previousRecord);
  return isBetter;
}

bool ZIMTopRib::JointSearch::NextMayCollapse(ZIMTopRibNuplet* iNext, int& oLinked, ZIMEdge*& oEdge) const {
  ZIMTopRibMacroTool* macroTool = _Rib.GetMacroTool();
  ZIMTopRibNuplet* section = _Rib.GetNuplet(_Index);
  int linked = 0, free = 0;
  for (int rank = 1; rank <= 2; ++rank) {
    const int support = macroTool->GetPosRolling(rank);
    (section->GetLinkCell(_Dir, support) ? linked : free) = support;
  }
  double gap = 0;
  const bool hasGap = linked != 0 && free != 0 && iNext->GetGapMax(_Dir, gap);
  oLinked = linked;
  oEdge = iNext->GetTrackEdge(linked == 0 ? 1 : linked);
  return linked != 0 && free != 0 &&
         (!HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, _Config, "ZIMTopRib::AdvCheckContinuity") ||
          hasGap) &&
         iNext->IsDegenerate(gap, ZIMTopRibNuplet::kAllSupports) && oEdge;
}

int ZIMTopRib::JointSearch::JoinDegenerateNext() {
  ZIMTopRibNuplet* next = _Rib.GetNuplet(_Index + _Dir);
  int linked = 0;
  ZIMEdge* edge = nullptr;
  if (!NextMayCollapse(next, linked, edge)) return 0;

  // The next section is tried as if its track on the linked support had shrunk to its vertex.
  int result = 0;
  ZIMTopRibNuplet::AddReference(edge);
  try {
    next->AddTrack(next->GetEndVertex(-_Dir, linked), linked);
    next->SetSolType(kSolIn, linked);
    const bool joins = Joins(next, _Record, nullptr);
    if (joins) result = _Index + _Dir;
    next->AddTrack(edge, linked);
    if (joins) _Rib.ReplaceEdgeByVertex(-_Dir, _Index + _Dir, linked, false);
  } catch (...) {
    ZIMTopRibNuplet::ReleaseReference(edge, _Config, false);
    throw;
  }
  ZIMTopRibNuplet::ReleaseReference(edge, _Config, false);
  return result;
}

bool ZIMTopRib::CheckIfOppositeConnectionIsBetter(int iDir, ZIMTopRibNuplet* iFirst, ZIMTopRibNuplet* iSecond,
                                                  const ZIMRawColldouble& iGaps) {
  ZIM_RETURN_IF_NULL(IsADirection(iDir) && iFirst && iSecond, false);

  // The ordinary joint links the first's end to the second's start; a special one links two ends of the same name.
  ZIMRawCollint pairs;
  for (int support = 1; support <= iSecond->GetDimension(); ++support) {
    const ZIMTopRibNuplet::ContactCells firstBack = iFirst->GetContactCells(-iDir, support),
                                        firstAhead = iFirst->GetContactCells(iDir, support);
    const ZIMTopRibNuplet::ContactCells secondAhead = iSecond->GetContactCells(iDir, support);
    const ZIMTopRibNuplet::ContactCells secondBack = iSecond->GetContactCells(-iDir, support);
    ZIMCell* firstBackLink = firstBack.link;
    ZIMCell* firstAheadLink = firstAhead.link;
    ZIMCell* secondAheadLink = secondAhead.link;
    ZIMCell* secondBackLink = secondBack.link;

    std::optional<int> side;
    if (firstAhead.base == secondBack.base) {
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
