#pragma once

#include <array>
#include <memory>
#include <vector>

#include "frame/ZIMRibInit.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/propagation/propagation_types.h"

class FilCstMacroTool;
class ZIMBlendNuplet;
class ZIMBlendRib;
class ZIMCoveredBumper;
class ZIMEdgeRibbon;

/// The initialisation of one edge fillet. Given an edge ribbon with its radius specifications, `Init` makes the
/// fillet's macro tool and its first blend ribbon, and finds the initial section from which that ribbon propagates
/// along the chain. The blend operator calls it through the slots of `ZIMRibInit` while it runs a packet.
///
/// The initial section is found by a cascade of strategies, tried in a fixed order until one leaves the current ribbon
/// with an initial solution: the faces adjacent to an initial edge of the chain, then pairs of levels of faces around
/// the chain, then the solutions set aside on the way (secondary solutions, box-extension trials). Each strategy asks
/// the ribbon core for candidate sections (`ZIMTopRib::FindInitialNuplet`) and judges them with `RibbonAnalysis`; a
/// chosen list of sections becomes a ribbon through `SetInitSolution`.
///
/// The initialisation refers to its edge ribbon, which stays the operator's, and owns the macro tool and ribbons of the
/// base, its covered bumpers, its secondary solutions and its box-extension trials until one of them is adopted into
/// the ribbon list. The chamfer and the variable fillet derive from it and replace `Init`, and the variable one the
/// support and radius operations.
///
/// Supports are handed to the section search as a `ZIMRibStartSlots`, one list of candidates per support slot; each
/// candidate list has its `SolutionRange` (indexed by list, from 0), and `FindNextInitialEdge` answers true when no
/// edge is left. `RibbonAnalysis` gives its start, end and match range as one `SolutionRange`, and the steps of the
/// analysis share an `AnalysisState`.
class ZIMFilletEdge : public ZIMRibInit {
 public:
  ZIM_POOLED_ALLOCATION(ZIMFilletEdge);

  /// Where a list of candidate sections stands against the chain; the last argument of SetInitSolution.
  static constexpr int kNoInterference = 0;
  static constexpr int kInterferes = 1;
  /// It interferes, and a section reported that this blocks it: the solution is only kept as a fallback.
  static constexpr int kBlocks = 2;

  /// Answers of SetLeftAndRightAdjCells.
  static constexpr int kRecordedAsGiven = 1;
  static constexpr int kRecordedCrossed = 2;
  static constexpr int kNotRecorded = 4;

  /// For one list of candidate sections: the first and last section of the package chosen in it, and the first and
  /// last of its range that matches the chain (0 for none). Indices count from 1 in the list.
  struct SolutionRange {
    int start = 0;
    int end = 0;
    int matchStart = 0;
    int matchEnd = 0;
  };

  /// With a ribbon, the skin mode becomes whether its chain lies on an open shell, and its initial body is the only
  /// original body. An external spine whose tool type is not ZIMBlendParams::kToolExternalSpine throws
  /// kCodeNotImplemented. A null ribbon is reported.
  ZIMFilletEdge(ZIMEdgeRibbon* iRibbon, ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal);
  /// CleanUp, then forgets everything.
  ~ZIMFilletEdge() override;

  // ---- The edge ribbon ----------------------------------------------------------------------------------------------

  /// Not owned.
  ZIMEdgeRibbon* GetRibbon() override { return _Ribbon; }
  void SetRibbon(ZIMEdgeRibbon* iRibbon) override { _Ribbon = iRibbon; }

  // ---- Running ------------------------------------------------------------------------------------------------------

  /// Makes the constant fillet macro tool (radius of the first specification, supports oriented by the convexity of
  /// the initial edge) and the first blend ribbon, then runs the cascade. False when nothing was found, and without
  /// error for a ribbon that the parting emptied. A ribbon without specification, or without initial edge while the
  /// parting left it some, throws kCodeImpossibleState.
  bool Init() override;
  /// Step of Init: the constant fillet macro tool of that radius, its two supports oriented by the convexity of the
  /// initial edge between the bounding faces, set up for this initialisation; sets the orientation tuning.
  std::unique_ptr<FilCstMacroTool> MakeMacroTool(ZIMEdge* iInitialEdge, double iRadius);
  /// The cascade of strategies; true when the current ribbon holds an adopted initial solution.
  bool RunInitialisation();

  /// Deletes the support arrays, the covered bumpers, the secondary solutions and the box-extension trials, cleans the
  /// edge ribbon with the journal, then runs the base's clean-up.
  void CleanUp() override;
  /// Detaches the edge ribbon from its parting, then isolates the ribbons.
  void Isolate(bool iWiresOnly) override;

  // ---- Supports for the section search ------------------------------------------------------------------------------

  /// The two bounding faces of the initial edge, one per slot, with the macro tool's support orientations. Nothing,
  /// reported, without current ribbon.
  virtual void GetSupports(ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations);
  /// For a box-extension trial on that ribbon: its macro tool's orientations and GetSupportsFromRib.
  virtual void GetSupports(ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations, ZIMBlendRib* iTrial);
  /// For a pair of levels: the two cell lists (both required, no null cell) as supports 1 and 2.
  virtual void GetSupports(const ZIMListPtrZIMCell* iLeftCells, const ZIMListPtrZIMCell* iRightCells,
                           ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations);
  /// For a trial ribbon without in-section: the support on which its first in-section is in, and the other one
  /// extended over the 2D box of its track edge. Nothing for a ribbon with an in-section, or without two rolling
  /// supports.
  virtual void GetSupportsFromRib(ZIMRibStartSlots& oSupports, ZIMBlendRib* iTrial);

  // ---- The initial edge and the faces tried -------------------------------------------------------------------------

  virtual ZIMEdge* GetInitialEdge() const { return _InitialEdge; }
  virtual void SetInitialEdge(ZIMEdge* iEdge) { _InitialEdge = iEdge; }
  /// Passed to the section search: whether both orientations of the supports are tried.
  virtual bool GetOrientationTuning() const { return _OrientationTuning; }
  /// The two faces of the initial edge, reordered by the ribbon's `SwapSup` on every call.
  virtual ZIMListPtrZIMFace& GetBoundingFaces();
  virtual void SetBoundingFaces(const ZIMListPtrZIMFace& iFaces) { _BoundingFaces = iFaces; }
  /// Every face met on the first and on the second side of the initial edges tried; a cell is appended once.
  virtual void SetLeftAdjCells(ZIMCell* iCell) { _LeftAdjCells.AppendIfAbsent(iCell); }
  virtual void SetRightAdjCells(ZIMCell* iCell) { _RightAdjCells.AppendIfAbsent(iCell); }
  virtual const ZIMListPtrZIMCell& GetLeftAdjCells() const { return _LeftAdjCells; }
  virtual const ZIMListPtrZIMCell& GetRightAdjCells() const { return _RightAdjCells; }

  /// Moves to the next edge of the chain not yet tried, walking from the current one towards +1, then -1; true when
  /// none is left. The trial counter is the callers' and is not read.
  bool FindNextInitialEdge(int& ioTrial);
  /// Records a pair of faces on the two sides, crossed when the first is already a right cell or the second a left
  /// one; kRecordedAsGiven, kRecordedCrossed, or kNotRecorded when both are.
  int SetLeftAndRightAdjCells(ZIMCell* iFirst, ZIMCell* iSecond);

  // ---- The request --------------------------------------------------------------------------------------------------

  /// From a level on, 1 for a cell handed to the section search as a support, else 0; before it, the position of the
  /// cell among the left adjacent cells, else among the right ones, else 0.
  int IsInitCell(ZIMCell* iCell) override;
  /// Appends the faces on both sides of the chain.
  void GetListOfInitCells(ZIMListPtrZIMCell& ioCells) override;
  /// The ribbon's initial shell, support body and initial body; without ribbon they throw kCodeBadArgument.
  ZIMShell* GetInitialShell() override;
  ZIMBody* GetInitialBody() override;
  void GetAllInitialBodies(ZIMListPtrZIMBody& ioBodies) override;
  /// The base's cells, the chain's edges, then the keep edges. Without ribbon, kCodeBadArgument.
  void GetAllCellsToWatch(ZIMListPtrZIMCell& ioCells, ZIMBody* iBody) override;
  /// The radius of the first specification; 0 (reported) for a null one. No ribbon or no specification throws
  /// kCodeBadArgument.
  double GetRadius() override;
  bool IsEmptyBecauseOfParting() override;
  /// A fillet may ignore a sharp edge.
  bool CanIgnoreSharpEdge() override { return true; }

  /// A spine body and wire and its edge are set.
  bool HasExternalSpine() const;
  /// The ribbon's spine and its one edge (into the list, emptied first, when given); false without spine. A tool type
  /// other than 1 throws kCodeNotImplemented, a wire of other than one edge kCodeImpossibleState.
  bool GetExternalSpine(ZIMBody*& oBody, ZIMWire*& oWire, ZIMListPtrZIMCell* oCells);

  /// Whether a section that is not out matches an edge of the chain: the initial edge, else the first of the chain,
  /// walking from it, that matches; that edge is given back. A missing initial edge throws kCodeBadArgument.
  bool IsMatching(ZIMTopRibNuplet* iNuplet, ZIMEdge** oEdge, bool* oFlag) override;
  /// The tolerant matching of the section with that edge, with the ratio 0.9 for mode 1 and 0.1 otherwise.
  bool IsMatching(ZIMTopRibNuplet* iNuplet, int iMode) override;

  /// Set when the levels search recorded implicit keep edges.
  void SetImplicitKeepInitialisation() { _ImplicitKeepInitialisationDone = true; }
  bool IsImplicitKeepInitialisationDone() override { return _ImplicitKeepInitialisationDone; }

  // ---- Following the body -------------------------------------------------------------------------------------------

  /// The ribbon follows its reference faces.
  void Update(ZIMQRXJournalList* iJournal) override;
  /// The base's update, then the ribbon's `Set` with the body, the first journal and the table.
  void Update(ZIMBody* iBody, ZIMDomain* iDomain, ZIMQRXJournalList* iJournal, ZIMCellHashTable* iCells,
              ZIMQRXJournalList* iOtherJournal) override;
  /// The base's operation, then the ribbon's.
  void UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList* iJournal, ZIMQRXJournalList* iSecondJournal,
                         ZIMQRXJournalList* iThirdJournal) override;
  void UpdateInputBody(ZIMBody* iBody) override;
  /// The ribbon's support body and initial shell follow the copy of the old domains.
  void UpdateSupports(ZIMListPtrZIMBody* iOldBodies, ZIMBody* iNewBody, ZIMListPtrZIMDomain* iOldDomains,
                      ZIMListPtrZIMDomain* iNewDomains) override;
  /// The base's operation; the ribbon takes the new parting.
  void UpdateParting(ZIMParting* iParting) override;

  // ---- Adjacent faces: the first strategy ---------------------------------------------------------------------------

  /// Looks for the initial section between the two faces of an initial edge, moving along the chain until a solution
  /// is adopted or no edge is left; with a trial ribbon, once on the supports taken from it. True when the current
  /// ribbon holds an adopted solution. The extension is handed to the section search.
  bool AdjacentFacesInit(ZIMStartExtension iExtension, ZIMBlendRib* iTrial);

  // ---- Adopting candidate sections ----------------------------------------------------------------------------------

  /// Makes list iBest (from 0; -1 for none) the current ribbon's sections, between its match range, keeping the other
  /// lists as its last solutions; with iBlocking kBlocks the ribbon goes to the secondary solutions instead. The start
  /// then moves to the first in-section and the end to the end of that run. Without best list, every section is
  /// deleted.
  void SetInitSolution(ZIMArrayOfNupletsLists& ioLists, const std::vector<SolutionRange>& iRanges, int iBest,
                       double iInDistance, double iOutDistance, int iBlocking);
  /// Makes list iBest a new ribbon kept as a fallback, in the pending list when asked; the sections of the other lists
  /// are deleted.
  void SetInitSecondarySolution(ZIMArrayOfNupletsLists& ioLists, const std::vector<SolutionRange>& iRanges, int iBest,
                                double iInDistance, double iOutDistance, bool iPending);
  /// Makes every list with exactly one shifted track in a ribbon to retry with an extended support; deletes the others.
  void SetInitSecondarySolutionForBoxExtensionTrial(ZIMArrayOfNupletsLists& ioLists,
                                                    const std::vector<SolutionRange>& iRanges);
  /// Adopts the first secondary solution as the only ribbon of the list, deleting the others and the ribbons there
  /// before; there must be one. Answers it.
  ZIMBlendRib* GetSecondarySolution();
  /// Runs the adjacent-faces strategy on each box-extension trial in turn; true at the first success.
  bool TryWithBoxExtension();
  /// From a level on: when the in-sections between ioStart and ioEnd lie on different supports by runs, keeps the one
  /// run that the candidates beyond it single out; else leaves both as they are.
  void SelectBestShiftedTrack(ZIMBlendRib* iRibbon, int& ioStart, int& ioEnd);

  // ---- Location and iso-topological matchings of an initial ribbon --------------------------------------------------

  /// Recomputes the solution types of a ribbon of several sections. A null ribbon throws error 23.
  void LocalConfusionUpdate(ZIMBlendRib* iRibbon);
  /// Marks the ribbon as needing iso-topology and updates its sections' matchings, or marks every section of its
  /// effective part as matching, as its in-range asks.
  void UpdateIsoTopoSpecmatchings(ZIMTopRib* iRibbon) override;
  void ForceIsoTopoSpecMatching(ZIMBlendRib* iRibbon);

  // ---- Levels of faces around the chain: the second strategy --------------------------------------------------------

  /// The levels of one side of the chain, level 1 first: each a list of faces, or of the kept edges met on the way.
  using Levels = std::vector<ZIMListPtrZIMCell>;
  /// Which pairs of levels were tried: [left level - 1][right level - 1]. Pair (1, 1), the adjacent faces, is tried
  /// from the start.
  using TriedPairs = std::vector<std::vector<bool>>;
  /// A side stops growing once a new level of faces brings it to that many levels.
  static constexpr int kMaxNbLevels = 20;

  /// One run that rejects interfering solutions; when it adopts nothing, the implicit keep edges are dropped from the
  /// keep edges and a second run is made, which accepts interfering solutions only below the level
  /// Fillet_IsotopoInitForNonAdjFaces. True when an in-solution was adopted. iExtension goes to the section search.
  bool NonAdjacentFacesInit(bool iImplicitKeep, ZIMStartExtension iExtension);
  /// One run: builds the levels, then tries pairs of levels (left, right) as the two supports, in zig-zag order,
  /// until one yields an adopted in-solution, or, while the meeting of the two sides counts (below the level
  /// Fillet_InitialisationPerformanceOptimisation), until every pair was tried, a later solution replacing an earlier
  /// one. Errors are thrown on after the levels are freed. True when an in-solution was adopted at some pair.
  bool NonAdjacentFacesInitLow(bool iImplicitKeep, ZIMStartExtension iExtension, bool iAcceptInterference);
  /// Builds both sides' levels, growing them in turn until both stop, and the pairs to try (left levels by right
  /// levels; empty when a side is). With iImplicitKeep and the implicit keep mode, implicit keep edges that lie on the
  /// boundary of the other levels become the last level of their side and implicit keep edges of the base. Answers
  /// whether the two sides met.
  bool NonAdjLevelsInit(TriedPairs& oPairs, Levels& oLeft, Levels& oRight, bool iImplicitKeep);
  /// The implicit level of a side, its last, keeps the cells that bound the other levels of both sides; an emptied
  /// one is taken out, and the edges of those that stay become implicit keep edges.
  void KeepImplicitLevelsOnBoundary(Levels& ioLeft, bool iLeftImplicit, Levels& ioRight, bool iRightImplicit);
  /// Grows one side by one level. It stops when its last level meets the other side (which sets ioTouch), when no new
  /// face is found, or at kMaxNbLevels. Kept edges met become a level of their own, are saved as covered bumpers with
  /// the faces of the level they were met from (from the level Fillet_KeepEdgeNewSearchForBumbers on) and leave
  /// ioKeepNotMet; implicit keep edges found become a last level once the side stops, which sets oImplicitLevel.
  void SearchForNewlevel(ZIMBody* iBody, Levels& ioLevels, const Levels& iOtherLevels, bool& ioStop, bool& ioTouch,
                         ZIMListPtrZIMFace& ioStoppingFaces, ZIMListPtrZIMEdge* iForbiddenEdges,
                         ZIMListPtrZIMEdge* ioKeepNotMet, ZIMListPtrZIMEdge* ioImplicitKeep, bool& oImplicitLevel);
  /// Marks and gives the next pair not yet tried (levels from 1): with turn 1 row by row, with turn 2 column by column;
  /// the turn alternates, starting at 1. False when every pair was tried.
  static bool TryNewNonAdjLevels(TriedPairs& ioPairs, int& oLeft, int& oRight, int& ioTurn);
  /// Whether a cell of the first list is in the second; a null first list is reported and gives false.
  static bool IdenticalSupports(const ZIMListPtrZIMCell* iFirst, const ZIMListPtrZIMCell* iSecond);

  // ---- Analysis of candidate initial sections -----------------------------------------------------------------------

  /// Answers of RibbonAnalysis.
  static constexpr int kNoSolution = 0;
  static constexpr int kInSolution = 1;
  static constexpr int kConfusedSolution = 2;

  /// Which part of a list of candidate sections (iFirst to iLast, from 1) is a valid initial solution along an edge of
  /// iEdges: the package of in-sections whose matching is best, else one whose confused range matches. With
  /// iInterferenceCheck, solutions that interfere with the chain are rejected; with iIsoTest, from the level
  /// Fillet_IsotopoOverGeoTest on, iso-topological matches alone are tried first. The matching range of the answer is
  /// marked on its sections with the distances. ioInDistance and ioOutDistance come in as the best distances of the
  /// lists already analysed in the same search and come back improved; oRange gets the package and the matching
  /// range. oInterference and oBlocked may be null. kNoSolution, kInSolution or kConfusedSolution. A first section
  /// without tool throws error 23, more than four rolling supports under a parting kCodeBadSupportIndex.
  int RibbonAnalysis(ZIMListPtrZIMEdge& iEdges, int iNbLists, ZIMListPtrZIMTopRibNuplet& iSections, int iFirst,
                     int iLast, double& ioInDistance, double& ioOutDistance, SolutionRange& oRange,
                     bool iInterferenceCheck, bool iIsoTest, bool* oInterference, bool* oBlocked);
  /// The same against one edge.
  int RibbonAnalysis(ZIMEdge* iEdge, int iNbLists, ZIMListPtrZIMTopRibNuplet& iSections, int iFirst, int iLast,
                     double& ioInDistance, double& ioOutDistance, SolutionRange& oRange, bool iInterferenceCheck,
                     bool iIsoTest, bool* oInterference, bool* oBlocked);
  /// One pass of the analysis; with iIsoOnly only iso-topological matches count.
  int RibbonAnalysisLow(ZIMListPtrZIMEdge& iEdges, int iNbLists, ZIMListPtrZIMTopRibNuplet& iSections, int iFirst,
                        int iLast, double& ioInDistance, double& ioOutDistance, SolutionRange& oRange,
                        bool iInterferenceCheck, bool iIsoTest, bool* oInterference, bool* oBlocked, bool iIsoOnly);
  /// Whether the section interferes with an edge of the chain (ZIMBlendNuplet::IsInterferingWith with the two flags
  /// and oBlocked); false without first propagation operator. A missing section or edge ribbon is reported: false.
  bool IsInterferingWithSA(ZIMBlendNuplet* iSection, bool iKeepEdgesFirst, bool iWholeTrack, bool* oBlocked);
  /// Whether one of the sections iFirst to iLast (from 1) interferes with the chain.
  bool IsInterferingWithSA(ZIMListPtrZIMTopRibNuplet& iSections, int iFirst, int iLast, bool iKeepEdgesFirst,
                           bool* oBlocked);

  // ---- Covered ends and covered bumpers -----------------------------------------------------------------------------

  /// Whether the fillet ribbon's end in direction iDir has reached the end of the chain: kCovered (4) when its end
  /// section lies on the last pair of faces of the chain, 8 when it lies on an earlier pair and no rolling support
  /// leaves, near the end, through an edge at the chain's end vertex; otherwise 0, also for a chain that closes (from
  /// the level MinimalPropagationStoppingConditionLevel2 on).
  int IsCovered(int iDir, ZIMTopRib* iRib) override;
  /// Without saved bumpers, whether IsInitCell of the support cell is not 0; otherwise whether a bumper of the edge
  /// holds the support cell among its faces.
  bool IsCoveredBumper(ZIMCell* iEdge, ZIMCell* iSupportCell) override;
  /// Whether a bumper of the edge is saved; one saved with other faces throws kCodeBadArgument. Null arguments are
  /// reported and give false.
  bool AlreadyDefinedBumper(ZIMEdge* iEdge, const ZIMListPtrZIMFace* iFaces);
  /// Saves a covered bumper, with a copy of the faces, for each edge that has none yet, and traces it. Null lists are
  /// reported; a null edge is reported and ends the saving.
  void SaveBumpersForEdges(const ZIMListPtrZIMEdge* iEdges, const ZIMListPtrZIMFace* iFaces);

 private:
  using OwnedRibbons = ZIMList<std::unique_ptr<ZIMBlendRib>>;

  /// A new empty blend ribbon on the macro tool, the ribbon's propagation type and the base's propagation mode.
  std::unique_ptr<ZIMBlendRib> MakeBlendRib() const;
  /// The ribbon that takes a solution: the current one while it is empty and the solution does not block; else a new
  /// one, kept among the secondary solutions when it blocks, or put in the current one's place as the current ribbon.
  /// Null, reported, when the current ribbon is not a blend ribbon.
  ZIMBlendRib* RibbonForSolution(int iBlocking);
  /// Moves the pending secondary solutions to the end of the secondary solutions.
  void AdoptPendingSecondarySolutions();
  void DeleteSecondarySolutions();
  void DeleteBoxExtensionTrials();

  /// What the steps of one analysis of candidate sections share.
  struct AnalysisState {
    ZIMListPtrZIMEdge* edges = nullptr;
    int nbLists = 0;
    ZIMListPtrZIMTopRibNuplet* sections = nullptr;
    /// From SortListOfNuplets: packages 0 to lastPackage, the number of those that hold in-sections, and one of them.
    std::vector<ZIMFilletPaquage> packages;
    int lastPackage = -1;
    int nbInPackages = 0;
    int inPackage = 0;
    /// The best first and second distances (b1, b2), the caller's second distance at entry (b3), which bounds the
    /// guide rule, and the caller's first distance at entry (b0), which the confused search compares with.
    double bestDistance = 0.;
    double bestSecondDistance = 0.;
    double entrySecondDistance = 0.;
    double entryFirstDistance = 0.;
    SolutionRange range;
    /// -1 until a package is chosen.
    int chosenPackage = -1;
    bool interferenceCheck = false;
    bool isoTest = false;
    bool isoOnly = false;
    /// The tool of the first section has guide supports: the second distance decides first.
    bool guideMode = false;
    /// The factory's resolution.
    double resolution = 0.;
    bool* interference = nullptr;
    bool* blocked = nullptr;
  };
  /// The in-solution search, then the confused one; kNoSolution, kInSolution or kConfusedSolution.
  int FindValidInSolution(AnalysisState& ioState);
  /// The walk of the in-solution search over the packages, their sections in and the chain's edges.
  class InSearch;
  /// The search among the packages' confused ranges, when no in-solution was found; kNoSolution or
  /// kConfusedSolution. It leaves the state's distances as they are.
  int FindValidConfusedSolution(AnalysisState& ioState);
  /// The walk of the confused search over the packages, their weighed sections and the chain's edges.
  class ConfusedSearch;
  /// The tolerance t of the second-distance rule for a second distance iSecond.
  double GetSecondDistanceTolerance(const AnalysisState& iState, double iSecond) const;
  /// The result of the searches, or kInSolution when a lone package of sections in is forced at the oldest levels.
  int ForceLonePackage(AnalysisState& ioState, int iResult, int iFirst, int iLast);
  /// Marks the sections of the matching range of an in-solution with the best distances, narrowed first to the
  /// iso-topological matches and widened over the sections in beside it.
  void MarkMatchingRange(AnalysisState& ioState, bool iIsoTest);

  /// What one call of the section search found and how its lists were judged: the candidate lists with their starts
  /// and ends, the range of each, the best list (-1 for none), and what kinds of solution were met.
  struct Candidates {
    ZIMArrayOfNupletsLists lists;
    ZIMRawCollint starts;
    ZIMRawCollint ends;
    std::vector<SolutionRange> ranges;
    int best = -1;
    bool inFound = false;
    bool confusedFound = false;

    /// Deletes the sections of every list and the lists themselves, for a search given up on an error.
    void Drop();
  };

  /// One run of the levels strategy: how its pairs of levels are searched and judged, and its best distances.
  struct LevelPairPass;
  /// The candidate lists of the section search on a pair of levels as the two supports, each judged against the
  /// chain, with the iso-topological test when the pair has a side's first level. On an error the lists are dropped
  /// and the error thrown on.
  void FindLevelPairCandidates(LevelPairPass& ioPass, const ZIMListPtrZIMCell& iLeft, const ZIMListPtrZIMCell& iRight,
                               bool iOnFirstLevel, Candidates& oFound);
  /// Adopts the best list of a pair, or keeps it as a secondary solution when only confused solutions were found;
  /// the lists of a pair whose in-solution was not adopted are cleaned.
  void AdoptLevelPairCandidate(LevelPairPass& ioPass, Candidates& ioFound);

  /// One pass of the adjacent-faces strategy, on the supports of one initial edge.
  struct AdjacentPass;
  /// The candidate lists of the section search, judged with the interference check and, without an in-solution,
  /// without it. False when the strategy must end: the lists are then emptied.
  bool FindAdjacentCandidates(AdjacentPass& ioPass, const ZIMRibStartSlots& iSupports,
                              const ZIMRawCollint& iOrientations);
  /// Judges each candidate list against the initial edge; false at a list whose middle section is no blend section.
  bool AnalyseAdjacentCandidates(AdjacentPass& ioPass, bool iInterferenceCheck);
  /// Adopts the best list, or keeps the lists as a fallback or a box-extension trial; true when one was adopted.
  bool AdoptAdjacentCandidate(AdjacentPass& ioPass);

  ZIMEdgeRibbon* _Ribbon = nullptr;
  ZIMEdge* _InitialEdge = nullptr;
  bool _OrientationTuning = false;
  /// Reference face first.
  ZIMListPtrZIMFace _BoundingFaces;
  ZIMListPtrZIMCell _LeftAdjCells;
  ZIMListPtrZIMCell _RightAdjCells;
  /// The supports of the adjacent-faces strategy, one list per side.
  std::array<ZIMListPtrZIMCell, 2> _AdjacentSupports;
  ZIMListPtrZIMEdge _TriedInitialEdges;
  ZIMListPtrZIMCell _ExternalSpineCells;
  ZIMBody* _ExternalSpineBody = nullptr;
  ZIMWire* _ExternalSpineWire = nullptr;
  /// Every cell handed to the section search as support 1 or 2.
  ZIMListPtrZIMCell _LeftSupportCells;
  ZIMListPtrZIMCell _RightSupportCells;
  /// The supports of a box-extension trial, one list per slot; they are the trial ribbon's.
  std::array<ZIMListPtrZIMTopRibSupport, 2> _SupportsFromRib;
  ZIMList<std::unique_ptr<ZIMCoveredBumper>> _CoveredBumpers;
  OwnedRibbons _SecondarySolutions;
  OwnedRibbons _PendingSecondarySolutions;
  OwnedRibbons _BoxExtensionTrials;
  bool _AdjacentMode = false;
  bool _ImplicitKeepInitialisationDone = false;
};
