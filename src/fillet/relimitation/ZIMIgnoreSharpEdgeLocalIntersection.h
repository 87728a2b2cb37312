#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "ribbon/intersection/ZIMLocalIntersection.h"
#include "ribbon/model/ribbon_types.h"

class ZIMLocalSelection;
class ZIMRlmMacroTool;
struct ZIMHermetizationInfoForMergeVertices;

/// The meeting of two fillet ribbons face to face across a sharp edge that the blend operator ignores, at a contact
/// that the fillet relimitation recorded as a local selection. It takes the place of the general ribbon/ribbon
/// intersection there: the two ribbons' ends are made to meet on their common support (hermetisation), one
/// relimitation ribbon is generated along the hermetic edge between the two skins, the meeting vertices are merged,
/// the tracks are recorded as cut on their supports at those vertices, and the contact couples and the ribbon are
/// handed to the self-intersection.
///
/// Side 1 is the selection's first ribbon, reached at the end +1 of its contact section; side 2 its second, at the end
/// -1. Per side it records, for each rolling support (by rolling rank), the end vertex, whether it was replaced by a
/// merged vertex, the support cell, the track (on which it holds a reference) and the relimitation ribbon of the blend
/// section there.
///
/// The self-intersection makes it, the local intersection collection owns it. IntersectTracks runs once; the other
/// operations answer from what it recorded. Nothing throws an input error: a step that fails marks the object as
/// failed, after which it asks for the general intersection of every pair, hands over no ribbon and no couple and
/// declares no contact invalid. The internal errors kCodeBadSupportIndex and 23 come from the skin support lookup.
/// It refers to the selection, the ribbons and the macro tool, and owns its couples and the generated ribbon until
/// CreateIntersectionRib hands it over.
///
/// CreateIntersectionRib fills the self-intersection's lists with the base's signature, and hands the ribbon over. The
/// hermetisation data are two ZIMHermetizationInfoForMergeVertices passed between the steps, not kept.
class ZIMIgnoreSharpEdgeLocalIntersection : public ZIMLocalIntersection {
 public:
  ZIM_POOLED_ALLOCATION(ZIMIgnoreSharpEdgeLocalIntersection);

  /// Empty, not failed, not switched; neither is owned.
  ZIMIgnoreSharpEdgeLocalIntersection(ZIMLocalSelection* iSelection, ZIMRlmMacroTool* iMacroTool);
  /// Deletes the couples and a generated ribbon that was not handed over, and releases the held tracks.
  ~ZIMIgnoreSharpEdgeLocalIntersection() override;

  // ---- The local intersection

  /// Records the two contact sections, finds their common support, decides whether the sides are switched, makes the
  /// hermetic edge, generates the relimitation ribbon, merges the vertices, records the cuttings and makes the couples;
  /// each step only while none has failed.
  void IntersectTracks(ZIMBlendRlm* iRelimitation) override;
  /// True when failed; otherwise false only when both ribbons are relimitation ribbons recorded here.
  bool IsRibRibIntersectionNeeded(ZIMRlmRib* iRibbon1, ZIMRlmRib* iRibbon2) override;
  /// Unless failed: gives the generated ribbon and the orientation to the local selection as its contact ribbon, then
  /// appends the ribbon (now the caller's), the orientation (negated when switched) and the end state kEndElsewhere.
  void CreateIntersectionRib(std::vector<std::unique_ptr<ZIMRlmRib>>& ioRibs, ZIMRawCollint& ioDirections,
                             ZIMRawCollint& ioEndStates) override;
  /// Appends the couples, which stay this object's.
  void GetCouples(ZIMListPtrZIMRibContactCouple& ioCouples) override;
  /// Unless failed: whether a recorded couple joins the same two sections as the given one.
  bool IsContactInvalid(ZIMRibContactCouple* iCouple) override;
  /// False for every couple.
  virtual bool IsContactInvalidEnhanced(ZIMRibContactCouple* iCouple);

  /// The hermetisation step alone: the hermetic edge on the common support and the two end records. False when it
  /// cannot be made.
  bool CallHermetization(std::span<ZIMHermetizationInfoForMergeVertices, 2> ioEnds);

  /// +1 when the common support is the first rolling support, -1 the second, 0 before it is known.
  int GetOrientation() const { return _Orientation; }

 private:
  /// What is recorded of one side, per rolling rank from 0.
  struct Side {
    ZIMTopRib* ribbon = nullptr;
    int nupletIndex = 0;
    /// +1 for side 1, -1 for side 2.
    int end = 0;
    ZIMTopRibNuplet* section = nullptr;
    ZIMListPtrZIMVertex endVertices;
    ZIMRawCollint mergedFlags;
    ZIMListPtrZIMCell supportCells;
    /// Each holds a reference, released by the destructor.
    ZIMListPtrZIMCell trackCells;
    ZIMListPtrZIMRlmRib rlmRibs;
  };

  // The steps of IntersectTracks; each answers false on failure.
  bool FillInInternalData(ZIMBlendRlm* iRelimitation);
  /// Switched when side 1's relimitation ribbon at the common rank does not stand before side 2's in the relimitation.
  void CheckSwitch();
  bool GenerateRibbon(std::span<ZIMHermetizationInfoForMergeVertices, 2> ioEnds);
  bool MergeVertices(std::span<ZIMHermetizationInfoForMergeVertices, 2> ioEnds);
  bool SetCuttingOnSupport();
  bool CreateCouples();

  ZIMLocalSelection* _Selection;
  std::array<Side, 2> _Sides;
  ZIMBlendRlm* _BlendRlm = nullptr;
  /// The position of the common support in the sections, and its rolling rank from 1 (0: none found).
  int _CommonSupportPosition = 0;
  int _CommonRollingIndex = 0;
  std::vector<std::unique_ptr<ZIMRibContactCouple>> _Couples;
  ZIMEdge* _HermeticEdge = nullptr;
  ZIMRlmMacroTool* _RlmMacroTool;
  std::unique_ptr<ZIMRlmRib> _GeneratedRib;
  int _Orientation = 0;
  bool _IsFailed = false;
  bool _IsSwitched = false;
};
