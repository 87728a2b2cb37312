#pragma once

#include <array>
#include <memory>

#include "ribbon/model/ribbon_types.h"

class ZIMIgnoreSharpEdgeLocalIntersection;
class ZIMRlmMacroTool;
class ZIMRlmRib;
class ZIMTopRib;

/// One contact between two fillet ribbons at a vertex of the body: the two blend ribbons, with the section of each
/// that reaches the contact, the link cells (sharp edges, normally) through which they reach it, the relimitation
/// ribbons that may bound the two skins there, and the choice made among them.
///
/// The *first side* is the ribbon that reaches the contact at the end +1 of its section, the *second side* the one
/// that reaches it at the end -1. Candidates 1 and 2 relimit the first ribbon, 3 and 4 the second; 1 and 3 reach the
/// contact vertex at their oriented end (the end at their relative orientation), 2 and 4 at the other end. The skins
/// are joined either by pair A (candidates 1 and 4) or by pair B (candidates 2 and 3).
///
/// The fillet relimitation fills one per contact across an ignored sharp edge; the fillet self-intersection makes its
/// own at crossings, completes and decides them; the ignore-sharp-edge local intersection writes back the contact
/// vertex and the contact ribbon it generates. A plain record: it refers to ribbons, cells, vertices and sections,
/// and owns only its debug lists. Integers start at 0, the opposite solution types at kSolAny.
class ZIMLocalSelection {
 public:
  /// Both candidate pairs.
  static constexpr int kNbCandidates = 4;

  ZIMLocalSelection() = default;
  /// A null vertex is reported, and the selection is made without it.
  explicit ZIMLocalSelection(ZIMVertex* iContactVertex);
  ZIMLocalSelection(const ZIMLocalSelection&) = delete;
  ZIMLocalSelection& operator=(const ZIMLocalSelection&) = delete;
  /// Removes the debug geometry that Show made.
  virtual ~ZIMLocalSelection();

  // ---- The contact

  ZIMVertex* GetContactVertex() const { return _ContactVertex; }
  void SetContactVertex(ZIMVertex* iVertex) { _ContactVertex = iVertex; }
  /// The relimitation ribbon that starts at the contact: its start is its end at -oSide.
  ZIMRlmRib* GetContactRib(int& oSide) const {
    oSide = _ContactRibSide;
    return _ContactRib;
  }
  void SetContactRib(ZIMRlmRib* iRibbon, int iSide) {
    _ContactRib = iRibbon;
    _ContactRibSide = iSide;
  }
  /// Whether an ignore-sharp-edge local intersection was made for the contact, or copied from one that had it.
  bool IsLocalIntersectionCreated() const { return _IsLocalIntersectionCreated; }
  void SetLocalIntersectionCreated(bool iIsCreated = true) { _IsLocalIntersectionCreated = iIsCreated; }

  // ---- The two sides: blend ribbon, link cell, base cell of the contact, contact section (from 1)

  ZIMTopRib* GetFirstRib() const { return _Sides[0].ribbon; }
  void SetFirstRib(ZIMTopRib* iRibbon) { _Sides[0].ribbon = iRibbon; }
  ZIMTopRib* GetSecondRib() const { return _Sides[1].ribbon; }
  void SetSecondRib(ZIMTopRib* iRibbon) { _Sides[1].ribbon = iRibbon; }
  ZIMCell* GetFirstLinkCell() const { return _Sides[0].linkCell; }
  void SetFirstLinkCell(ZIMCell* iCell) { _Sides[0].linkCell = iCell; }
  ZIMCell* GetSecondLinkCell() const { return _Sides[1].linkCell; }
  void SetSecondLinkCell(ZIMCell* iCell) { _Sides[1].linkCell = iCell; }
  ZIMCell* GetFirstBaseCell() const { return _Sides[0].baseCell; }
  void SetFirstBaseCell(ZIMCell* iCell) { _Sides[0].baseCell = iCell; }
  ZIMCell* GetSecondBaseCell() const { return _Sides[1].baseCell; }
  void SetSecondBaseCell(ZIMCell* iCell) { _Sides[1].baseCell = iCell; }
  int GetFirstNupletIndex() const { return _Sides[0].nupletIndex; }
  void SetFirstNupletIndex(int iIndex) { _Sides[0].nupletIndex = iIndex; }
  int GetSecondNupletIndex() const { return _Sides[1].nupletIndex; }
  void SetSecondNupletIndex(int iIndex) { _Sides[1].nupletIndex = iIndex; }

  /// The support of the contact section that holds the link cell. When it is 0 and the link cell is set, it is found
  /// once (FindSuppFromLinkCell) and kept; it stays 0 when no support has that link cell.
  int GetFirstSupportIndex();
  int GetSecondSupportIndex();
  void SetFirstSupportIndex(int iSupport) { _Sides[0].supportIndex = iSupport; }
  void SetSecondSupportIndex(int iSupport) { _Sides[1].supportIndex = iSupport; }

  /// The convexity of the link edge as seen from that side, +1 or -1; 0 when none was recorded.
  int GetFirstContactData() const { return _Sides[0].convexity; }
  void SetFirstContactData(int iConvexity) { _Sides[0].convexity = iConvexity; }
  int GetSecondContactData() const { return _Sides[1].convexity; }
  void SetSecondContactData(int iConvexity) { _Sides[1].convexity = iConvexity; }

  /// The solution type of the contact section on the support opposite to the one touched: kSolIn, kSolOut, or kSolAny
  /// until set.
  int GetFirstOppositeSolType() const { return _Sides[0].oppositeSolType; }
  void SetFirstOppositeSolType(int iType) { _Sides[0].oppositeSolType = iType; }
  int GetSecondOppositeSolType() const { return _Sides[1].oppositeSolType; }
  void SetSecondOppositeSolType(int iType) { _Sides[1].oppositeSolType = iType; }

  // ---- Candidate relimitation ribbons, slots 1 to 4

  ZIMRlmRib* GetFirstRlmRibCandidate() const { return _Candidates[0]; }
  ZIMRlmRib* GetSecondRlmRibCandidate() const { return _Candidates[1]; }
  ZIMRlmRib* GetThirdRlmRibCandidate() const { return _Candidates[2]; }
  ZIMRlmRib* GetFourthRlmRibCandidate() const { return _Candidates[3]; }
  /// The same by slot; a slot outside 1..4 throws kCodeImpossibleState.
  ZIMRlmRib* GetRlmRibCandidate(int iSlot) const;
  void SetRlmRibCandidate(int iSlot, ZIMRlmRib* iRibbon);

  // ---- The relimitation ribbon of each side that reaches that side's link cell

  /// Keeps the ribbon, the index, the end (+1 or -1) at the link cell and the section at the index. A null ribbon is
  /// reported and changes nothing.
  void SetFirstSelected(ZIMRlmRib* iRibbon, int iNupletIndex, int iEnd);
  void SetSecondSelected(ZIMRlmRib* iRibbon, int iNupletIndex, int iEnd);
  /// The ribbon kept, with the present index of the section kept (which follows insertions made since) and the end.
  ZIMRlmRib* GetFirstSelected(int& oNupletIndex, int& oEnd) const;
  ZIMRlmRib* GetSecondSelected(int& oNupletIndex, int& oEnd) const;

  // ---- Queries

  /// Whether the two link cells may bound one contact: the same cell, or, from the level
  /// Fillet_SelfIntersectWithCompatibleLinkEdges on, two edges of one tangent chain. False when either is null.
  bool AreLinkCellsCompatible() const;
  /// Whether the two contact sections reach the same base face through their first rolling face support whose
  /// contact leaves by another link cell than the side's (first section at its end +1, second at its end -1). False
  /// unless both ribbons and both indices are set.
  bool AreOnSameFace() const;
  /// Complete enough to be decided: the contact vertex, both ribbons and link cells, compatible link cells, a first
  /// convexity, all four candidates, and two different candidates on each side.
  bool IsValid() const;
  /// The skin face, at the free end, of the pair made of the two relimitation ribbons, which must be candidates (else
  /// kCodeImpossibleState): that of the ribbon of the pair that reaches the contact vertex from the contact ribbon's
  /// side. Null arguments, or a missing section or cell, are reported and give null.
  ZIMFace* GetSkinFaceAtFreeEnd(ZIMRlmRib* iRibbonA, ZIMRlmRib* iRibbonB) const;
  /// The sharpness and angle between the two contact sections across their common link cell. False, reported, when a
  /// ribbon is missing; otherwise the answer of ComputeSharpnessBetweenNupletWithCommonLinkCell.
  bool ComputeSharpness(double iAngleTolerance, short& oSharpness, double& oAngle);
  /// A new ignore-sharp-edge local intersection of this contact, whose relimitation ribbon is made by the macro tool.
  /// Marks the selection as having one. The caller owns the result.
  std::unique_ptr<ZIMIgnoreSharpEdgeLocalIntersection> CreateLocalIntersection(ZIMRlmMacroTool* iMacroTool);

  // ---- Debug display, by the callers on debug channel 13

  /// Shows the common link edge, when the two link cells are one edge, and the tracks of both contact sections.
  void Show();
  /// Removes what Show made, also from the sections shown; a null section is reported and stops it.
  void CleanDebug();

 private:
  struct Side {
    ZIMTopRib* ribbon = nullptr;
    ZIMCell* linkCell = nullptr;
    ZIMCell* baseCell = nullptr;
    int nupletIndex = 0;
    /// 0 until computed.
    int supportIndex = 0;
    int convexity = 0;
    int oppositeSolType = kSolAny;
    ZIMRlmRib* selected = nullptr;
    /// The index given with the selected ribbon, and the section found there.
    int selectedIndex = 0;
    ZIMTopRibNuplet* selectedNuplet = nullptr;
    int selectedEnd = 0;
  };

  /// The lazy support index of one side.
  int GetSupportIndex(Side& ioSide);
  void SetSelected(Side& ioSide, ZIMRlmRib* iRibbon, int iNupletIndex, int iEnd);
  ZIMRlmRib* GetSelected(const Side& iSide, int& oNupletIndex, int& oEnd) const;

  ZIMVertex* _ContactVertex = nullptr;
  ZIMRlmRib* _ContactRib = nullptr;
  int _ContactRibSide = 0;
  std::array<Side, 2> _Sides;
  std::array<ZIMRlmRib*, kNbCandidates> _Candidates = {};
  ZIMListPtrZIMGeometry _DebugGeometry;
  ZIMListPtrZIMTopRibNuplet _ShownNuplets;
  bool _IsLocalIntersectionCreated = false;
};

ZIM_DECLARE_LIST(ZIMLocalSelection);
