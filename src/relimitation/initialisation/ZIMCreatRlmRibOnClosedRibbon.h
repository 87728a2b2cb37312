#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "relimitation/initialisation/ZIMCreatRlmRib.h"
#include "relimitation/initialisation/ZIMRelimInit.h"
#include "ribbon/propagation/propagation_types.h"

class ZIMLoopExtension;
class ZIMRelimCandidateFaces;
struct ZIMRuleLineForRelimInit;

/// The creator of the first relimitation ribbons of one side of a closed ribbon: a boundary loop of the skin from
/// which no free end could start one. The initial relimitation faces come from one of three sources, tried in order:
/// a rule line of the draft, the candidate faces of the boundary loop, the parting faces. From them it makes the
/// supports (faces used directly, and the faces beyond a free border: beyond the parting, or complementary faces of a
/// loop extension), searches the initial sections from each skin face with the working ribbon, places the range of
/// each list on its "in" sections, and lets the base make the ribbons.
///
/// The relimitation initialisation builds one per side and start on its stack, runs it inside a try block (cleaning
/// it on an error before passing it on) and destroys it. It deletes the sections still in its lists when it is
/// cleaned. The rule line, the candidate faces and the draft ribbon are not owned. No usable source cleans it and
/// throws "TopOpIntBadTopology".
class ZIMCreatRlmRibOnClosedRibbon : public ZIMCreatRlmRib {
 public:
  // The types of the border elements.

  /// The relimitation runs on the relimitation face itself.
  static constexpr int kOnRelimFace = -1;
  /// It runs beyond the face's free border: on the face beyond the parting, or on the loop extension's faces.
  static constexpr int kBeyondBorder = 1;

  using Supports = std::vector<std::unique_ptr<ZIMTopRibSupport>>;

  /// The draft support index is 1 for side +1, else 2; the initial faces are copied.
  ZIMCreatRlmRibOnClosedRibbon(ZIMBody* iCreationBody, ZIMBody* iInitialBody, ZIMShell* iRelimitingShell,
                               ZIMShell* iSkinShell, short iShellOrientation, const ZIMListPtrZIMFace& iInitialFaces,
                               short iSide, bool iConnect);
  ~ZIMCreatRlmRibOnClosedRibbon() override;

  // ---- Set-up ------------------------------------------------------------------------------------------------------

  void SetRuleLine(ZIMRuleLineForRelimInit* iRuleLine) { _RuleLine = iRuleLine; }
  void SetRelimInitType(ZIMRelimInit::RelimInitType iType) { _InitType = iType; }
  /// The one boundary loop, replacing an earlier one.
  void AddRelimCandidates(ZIMRelimCandidateFaces* iLoop) { _CandidateFaces = iLoop; }
  void SetSecondaryRelimMode() { _IsSecondary = true; }
  /// Appends both, which stay parallel.
  void SetReplacingFacesBijection(const ZIMListPtrZIMFace& iReplaced, const ZIMListPtrZIMFace& iReplacing);

  // ---- Creation ----------------------------------------------------------------------------------------------------

  /// Picks the source, and runs the base on the faces it found; when that made no container, a last attempt starts
  /// again from the rule line when one and candidate faces are set and CheckRuleLineAndRCF allows it.
  void Run() override;

  /// The base's Clean, then the loop extensions found and the face lists.
  void Clean() override;
  /// Empties the face, type, loop and edge lists; the bijection and the faces dropped by the parting filter stay.
  void ResetData() override;

 protected:
  // ---- Sources of the initial relimitation faces; each answers whether it found some -------------------------------

  /// The faces that the draft's closed-ribbon initialiser finds along the rule line's curve, with their sides as
  /// types. Needs candidate faces.
  bool GetInitFacesFromRuleLine();
  /// One face per border element of the loop, typed by the sharpness of the loop or of its border edges; with a
  /// parting, the elements off the parting are dropped.
  bool GetInitFacesFromCandidates();
  /// The parting faces of side 2; none throws "TopOpIntBadTopology".
  bool GetInitFacesFromParting();
  /// The skin faces that the initial sections may lie on: the draft's faces of that side off sigma sections, or the
  /// skin shell's faces; oInitialFaces gets the draft's replacement of the initial faces. A non-empty oSkinFaces, or no
  /// face left after the candidates' filter, throws "TopOpIntBadTopology".
  void GetNecessarySkinFacesForRelim(short iSide, std::optional<ZIMListPtrZIMFace>& oInitialFaces,
                                     ZIMListPtrZIMFace& oSkinFaces);
  /// The side's necessary skin faces become faces to start from, and the draft's replacement the initial faces; false
  /// when there is no such skin face.
  bool TakeSkinFacesToStartFrom();
  /// For a loop with junction vertices: drops the elements on outer loops when both kinds occur, types the others by
  /// their border edge, and drops the faces typed both ways. True when elements remain.
  bool ChangeRCFforJunctionIfNeeded();
  /// Whether the retry from the rule line is allowed.
  virtual bool CheckRuleLineAndRCF();
  /// Forgets the loop extensions found.
  void DeltaClean();

  // ---- Supports and orientations -----------------------------------------------------------------------------------

  /// The relimiting faces, the complementary faces with their loop extensions and border edges, and the skin faces,
  /// each with its orientation. A second call, or a relimitation face off the relimiting shell and off the partings,
  /// cleans the creator and throws "TopOpIntBadTopology".
  void SetSupportCellsAndOrientations() override;
  /// New supports on the skin, relimiting and complementary faces, after the choice of the best skin faces.
  void CreateSupports(Supports& oSkin, Supports& oRelimiting, Supports& oComplementary);
  /// The positions (from 1) among the skin faces that a ray from the face's first extrapolation vertex meets first.
  void GetBestSkinFaceIndex(ZIMFace* iFace, int iOrientation, ZIMRelimCandidateFaces* iCandidates,
                            ZIMRawCollint& oIndices);
  /// The positions (from 1) among the skin faces of those that a ray from the point in the direction meets first, from
  /// the side that the relimitation keeps; none when the ray cannot be made or the run fails.
  void CastRayOnSkinFaces(const ZIMMathPoint& iPoint, const ZIMMathVector& iDirection, ZIMRawCollint& oIndices);
  /// Keeps the skin faces that replace initial faces of the candidates; true when some but not all were kept. Bad
  /// input throws "TopOpIntInvalidInput".
  bool FilterSkinFaces(int& ioCount);
  /// CreateSupports, or one support per face without selection when it gives too few. Without junction vertices,
  /// "TopOpIntBadTopology".
  void CreateSupportsForJunction(Supports& oSkin, Supports& oRelimiting, Supports& oComplementary);

  // ---- Initial sections and in indices -----------------------------------------------------------------------------

  /// Searches the initial sections from each skin support, places the ranges, and gives the retained lists their
  /// relimitation states; the others lose their sections.
  void UpdateInitialNuplets() override;
  /// Places the range of each list on its "in" sections where they meet the border edge, filters the lists that
  /// meet one relimiting support, and puts the best list first.
  void UpdateInIndices();
  void SetNupletStatusIfConfused(int iListIndex) override;

  void UpdateRlmMacroTool() override {}
  void UpdateExportedPart() override {}
  /// Then toggles each ribbon's sections-to-complete flag.
  void UpdateInitRibbons() override;
  /// -1 when the draft support index is 1, else +1.
  void UpdateOrientForRlmRib() override;

  ZIMListPtrZIMFace _SkinFacesToStartFrom;
  ZIMListPtrZIMFace _InitialFaces;
  /// One entry per border element, in the four parallel lists below.
  ZIMListPtrZIMFace _InitialRelimFaces;
  /// kOnRelimFace or kBeyondBorder.
  ZIMRawCollint _Types;
  /// The loop of the relimitation face that holds the border edge.
  ZIMListPtrZIMLoop _Loops;
  /// Null from a rule line; empty from the parting.
  ZIMListPtrZIMEdge _BorderEdges;
  /// One entry per complementary face, null for a face beyond the parting; none before the supports are made.
  std::optional<std::vector<ZIMLoopExtension*>> _LoopExtensions;
  /// Parallel to the base's relimiting and complementary faces.
  ZIMListPtrZIMEdge _RelimitingBorderEdges;
  ZIMListPtrZIMEdge _ComplementaryBorderEdges;
  ZIMRuleLineForRelimInit* _RuleLine = nullptr;
  ZIMRelimCandidateFaces* _CandidateFaces = nullptr;
  /// Every list makes its own ribbon, and no best skin face is chosen.
  bool _NoSelection = false;
  bool _IsSecondary = false;
  /// The elements of the junction lie on both outer and inner loops of their adjacent faces.
  bool _IsInnerAndOuterJunction = false;
  bool _NoDraftFacesForClosedInit = true;
  ZIMRelimInit::RelimInitType _InitType = ZIMRelimInit::RelimInitType::kNotSet;
  /// Relimitation faces that are neither parting faces nor lie on one; once each.
  ZIMListPtrZIMFace _FacesRemovedByPartingFilter;
  ZIMListPtrZIMFace _ReplacedFaces;
  ZIMListPtrZIMFace _ReplacingFaces;

 private:
  /// The working state of one call of UpdateInIndices.
  class InRanges;
  // The steps of SetSupportCellsAndOrientations.
  /// Enters element iElement of the initial relimitation faces: its face among the relimiting faces, or, beyond its
  /// border, the faces there among the complementary faces, each with its orientation. oIsKept stays false for an
  /// element that brings no new face. False when a null was met (reported), which ends the set-up.
  bool AddRelimitationElement(int iElement, bool& oIsKept);
  /// Appends the faces beyond the border of the element on iFace that are new: the face across the border edge when
  /// the macro tool gives one, else the complementary faces of the loop's extension (none throws
  /// "TopOpIntBadTopology"); oNbAppended counts them and oLastAppended is the last. False after a report.
  bool AppendFacesBeyondBorder(ZIMFace* iFace, ZIMLoop* iLoop, ZIMEdge* iEdge, int& oNbAppended,
                               ZIMFace*& oLastAppended);
  /// The orientation of an element: its face's side in its shell, or that of the parting face it stands for, turned
  /// over for a support in slot 2. A face off the relimiting shell and off the partings cleans the creator and throws
  /// "TopOpIntBadTopology".
  int ElementOrientation(ZIMFace* iFace, int iType, ZIMFace* iLastAppended);
  /// With a single element kept, out of elements that are all on faces of their own, every list makes its ribbon.
  void NoteSingleKeptElement(int iNbElements, int iNbKept);
  /// The skin faces to start from, with their orientations.
  void AddSkinFacesToStartFrom();
  // The steps of CreateSupports; each is false when it met a null, which it reported and which ends CreateSupports.
  /// The skin faces that start: the best ones that a complementary entry (of the first iNbEntries) chooses, put first,
  /// that entry becoming the first; ioNbSkin becomes their count, or 1 or 0 (one entry or several) when none fits.
  bool StartFromBestSkinFaces(int iNbEntries, int& ioNbSkin);
  /// The best skin faces of the first complementary entry that has some, the entries on closed surfaces tried last;
  /// oChosen is that entry, 0 when none has.
  bool FindBestSkinFaces(int iNbEntries, ZIMRawCollint& oBest, int& oChosen);
  /// The complementary entry whose extended face has a neighbour on the surface of the single skin face; the first
  /// when none has.
  bool ChooseComplementaryBesideSkin(int& oChosen);
  /// Whether a face across an edge of the face's pseudo-loop lies on the same surface.
  bool HasNeighbourOnSurface(ZIMFace* iFace, ZIMSurface* iSurface) const;
  /// The macro tool's loop extension of the face beyond that loop, made when there is none; null after a report.
  ZIMLoopExtension* FindOrMakeLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop);
  /// The skin faces at those positions (from 1) first, in that order, then the others as they were.
  void PutSkinFacesFirst(const ZIMRawCollint& iPositions);
  /// Exchanges two entries of the complementary faces and of the lists parallel to them.
  void SwapComplementaryEntries(int iFirst, int iSecond);
  /// Turns the orientation of each complementary face by its side in the relimiting support's domain; false after a
  /// report of a missing support or macro tool.
  bool OrientComplementaryFaces(const Supports& iComplementary, int iRelimitingSlot);
  /// Each slot's orientation for the skin support of that rank (from 1), on the side of its first support in its
  /// domain.
  ZIMRawCollint SlotOrientations(int iSkinRank, const ZIMRibStartSlots& iSlots, int iRelimitingSlot);
  /// The initial sections from each skin support against the relimiting and complementary ones. False when a report
  /// ended the search; an error of the search cleans the creator and passes on.
  bool SearchInitialNuplets(Supports& ioSkin, Supports& ioRelimiting, Supports& ioComplementary);
  /// Gives the lists that keep a range their relimitation states and the flag of propagating first; the others lose
  /// their sections.
  void KeepUsableLists(const Supports& iSkin, const Supports& iRelimiting, const Supports& iComplementary);
};
