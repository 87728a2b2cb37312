#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/ZIMError.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "topops/corner/ZIMTopCorner.h"
#include "topops/corner/ZIMTopCornerParallelData.h"

class ZIMCompositeLaw;
class ZIMDistanceTool;
class ZIMExtQRXReplay;
class ZIMQRXJournalList;
class ZIMQRXOutput;
class ZIMQRXStream;
class ZIMTopCircle;
class ZIMTopSolution;
class ZIMWireTopOp;

/// What one orientation pair knows of its candidate corners, indexed by corner index less the pair's first index.
struct ZIMCornerPairLists {
  /// The 0-based edges of curve 1 and of curve 2 on which the candidate is tangent.
  std::vector<int> edges1;
  std::vector<int> edges2;
  /// The kinds of candidate: its arc is built on the shell later, or was built on a plane already.
  static constexpr short kBuiltOnShell = 0;
  static constexpr short kBuiltOnPlane = 1;
  /// kBuiltOnShell or kBuiltOnPlane.
  std::vector<short> kinds;
  /// Per curve: 1 when the tangency on that curve lies on a twisted edge of its parallel.
  std::array<std::vector<int>, 2> flags;
  /// The body of a corner already built, else null.
  std::vector<ZIMBody*> cornerBodies;

  int Size() const { return static_cast<int>(edges1.size()); }
  /// Makes room for entry iIndex, keeping the others; new entries are zero or null.
  void Reserve(int iIndex);
};

/// The corner of a radius between two curves lying on a shell: every arc of that radius on the support that is
/// tangent to both. A centre is a point of the support at the radius from each curve, as the parallels measure it:
/// a crossing of a parallel of curve 1 with a parallel of curve 2. An input may also be a single point, which the
/// corner then passes through. Each centre that survives the redundancy removal and the orientation filters gives
/// one corner; the base serves them one at a time.
///
/// Curvature orientation i (+1, -1, or 0 for both) is the side of curve i on which its parallel, and so the centres,
/// lie. The orientation pairs are run in the order (-1, -1), (-1, +1), (+1, -1), (+1, +1); the errors of one pair
/// never stop the others.
///
/// Parallels are computed once per curve and side and kept for the life of the operator, so that later pairs and
/// runs reuse them. The inputs must outlive the operator.
class ZIMTopCornerBiTgtRad : public ZIMTopCornerVy2 {
 public:
  /// Curvature orientations +1 on both curves.
  ZIMTopCornerBiTgtRad(ZIMGeoFactory* iFactory, ZIMBody* iCurve1, ZIMBody* iCurve2, ZIMBody* iSupport, double iRadius,
                       const ZIMTopData& iData);
  /// Removes the kept parallels, the bodies the relimitation worked on, the centre and tangency bodies, and the
  /// solutions.
  ~ZIMTopCornerBiTgtRad() override;

  // ---- Identity and recording ----------------------------------------------------------------------------------

  /// "TopCornerBiTgtRad".
  static const char* GetDefaultOperatorId();
  const char* GetOperatorId() override;
  void Dump(ZIMQRXOutput& ioOut) override;
  /// Both values 1, and a new replay factory of the library, which the caller releases.
  ZIMExtQRXReplay* IsRecordable(short& oLevel, short& oVersion) override;
  /// Curve 1, curve 2, the support, then what the base declares.
  void RequireDefinitionOfInputAndOutputObjects() override;
  /// The common part, then the radius, the orientations, the begin of corner, the circle mode and the trimming of
  /// curve 1.
  void WriteInput(ZIMQRXStream& ioStream) override;

  // ---- Options -------------------------------------------------------------------------------------------------

  /// A value other than +1 or -1 is stored as 0 (both sides); the third is ignored.
  void SetOffsetOrientation(int iOrientation1, int iOrientation2, int iOrientation3) override;
  /// The curvature orientations of the two curves; the third is 0.
  void GetOffsetOrientation(int& oOrientation1, int& oOrientation2, int& oOrientation3) const override;
  /// 1 builds the arcs without laying them on the input wires.
  void NoLayDownOnWires(int iValue) { _NoLayDownOnWires = iValue; }

  // ---- Results -------------------------------------------------------------------------------------------------

  /// Of the current corner. Throws ZIMTopOpIntError 15 "TopOpIntBadTopology" when there is no current corner; the
  /// centre is left alone when the corner has no centre point.
  void GetCenterRadius(ZIMMathPoint& oCentre, double& oRadius) override;

 protected:
  // ---- The run -------------------------------------------------------------------------------------------------

  /// Every orientation pair that the options allow. 0 when done (also with no corner), 99 for a null input.
  int RunCornerByType() override;
  /// The corners of one orientation pair, appended to the results; errors are thrown. Returns 0.
  int RunCornerByTypeAndOrientation(short iOrientation1, short iOrientation2);
  /// What the steps of one orientation pair's run share: its inputs, the law of the radius, the parallels it owns,
  /// the candidates, and whether the solutions were made.
  struct PairRun;
  /// The parallels of both curves on the pair's sides, their crossings and the arcs kept. Errors are thrown; what the
  /// run made stays in ioRun for the caller to release.
  void ComputePairCorners(PairRun& ioRun);
  /// Decides, once every pair has run, whether to throw the first error kept (else the first diagnosis), and turns
  /// the others into warnings. Entry k of each vector belongs to pair k; errors and diagnoses are taken from them.
  void GestionErreursRunCorner(std::vector<std::optional<ZIMError>>& ioErrors,
                               std::vector<std::optional<ZIMQRXDiagnosis>>& ioDiagnoses,
                               const std::vector<bool>& iProductive);
  /// A constant composite law of |radius| over the whole line, in the working factory; the caller removes it.
  ZIMCompositeLaw* CreateCompositeLawForCorner(double iRadius);
  /// The candidates of every couple of edges that have parallels, curve 1's edges outer.
  void FindCentres(const ZIMTopData& iData, ZIMCornerPairLists& ioLists, const ZIMCornerParallelArrays& iParallels1,
                   const ZIMCornerParallelArrays& iParallels2);
  /// The arcs of the pair's candidates: those that pass the filters become results, in their order, with their
  /// journals, points and positions; the end index becomes the first plus their number.
  void KeepArcs(const ZIMTopData& iData, ZIMCornerPairLists& ioLists, short iOrientation1, short iOrientation2,
                const ZIMCornerParallelArrays& iParallels1, const ZIMCornerParallelArrays& iParallels2);
  /// A kept corner's centre goes from corner index iCorner to kept index iKept, in a body of its own when the corner
  /// has a tangency point there.
  void MoveCentre(int iCorner, int iKept);
  /// After a failed pair: drops its results, removes its tangency and centre bodies and, when it made them, its
  /// solutions.
  void DropPairCorners(bool iSolutionsMade);
  /// Removes the tangency, centre and last limit bodies of every corner index, and clears those entries.
  void RemoveCornerPoints();
  /// Removes the result bodies that the relimitation worked on, which became the operator's, and forgets them.
  void RemoveRelimitDomains();
  /// Deletes the operators and initialisations of parallels owned by a pair, removes their bodies, and empties them.
  void ReleaseArrays(ZIMCornerParallelArrays& ioArrays);

  // ---- Parallels of the curves ---------------------------------------------------------------------------------

  /// Makes the four entries of kept parallels, once, when they are kept.
  void InitParallelData();
  /// The parallels of the curve on the side of the orientation. When parallels are kept they are computed once and
  /// the answer is the kept entry's, which the operator owns (ioOwned is left alone); otherwise they are computed into
  /// ioOwned, the caller's, which is the answer. An edge whose box, inflated by the radius, misses iOtherBox gets
  /// none. Errors other than those of the corner (6300 to 6349) and 35 become "TopOpInCornerParallelError_ERR_6325".
  const ZIMCornerParallelArrays& CreateAndStockParall(ZIMBody* iCurve, short iOrientation, ZIMCompositeLaw* iLaw,
                                                      const ZIMMathBox& iOtherBox, ZIMCornerParallelArrays& ioOwned,
                                                      ZIMDistanceTool* iTool, int iCurveIndex);
  /// Computes those parallels: each edge laid on the support, then the ribbon run with the tool. oArrays, emptied
  /// first, is the caller's. An empty iOtherBox lets every edge through. On an error nothing is left behind.
  void CreateParall(ZIMBody* iCurve, short iOrientation, ZIMCompositeLaw* iLaw, const ZIMMathBox& iOtherBox,
                    ZIMCornerParallelArrays& oArrays, ZIMDistanceTool* iTool);
  /// The older way to one laid edge: the cell alone, laid on the support. Throws "TopOpInNotLyingOn" (35) when it
  /// does not lie on it wholly.
  ZIMBody* LayDownOneCell(ZIMGeoFactory* iWorking, ZIMCell* iCell);

  // ---- Centres and tangency points -----------------------------------------------------------------------------

  /// Appends, as new corner indices of the pair, the centres where the parallel of edge iEdge1 of curve 1 crosses
  /// that of edge iEdge2 of curve 2, with their tangency points. Throws a diagnosis when the parallels overlap.
  void ComputeCornerOnShell(const ZIMTopData& iData, int iEdge1, int iEdge2, ZIMCornerPairLists& ioLists,
                            std::span<ZIMBody* const> iLaidEdges1, std::span<ZIMBody* const> iLaidEdges2,
                            std::span<ZIMBody* const> iParallels1, std::span<ZIMBody* const> iParallels2,
                            std::span<ZIMWireTopOp* const> iOperators1, std::span<ZIMWireTopOp* const> iOperators2);
  /// The tangency point, on the curve, of the corner centred at iCentre (null when none is found), and whether it
  /// lies on a twisted edge of the parallel.
  void GetReport(ZIMQRXJournalList* iJournal, ZIMBody* iSupport, ZIMBody* iCurve, ZIMBody* iCentre, ZIMWireTopOp* iOp,
                 ZIMDistanceTool* iTool, ZIMBody* iLaidEdge, ZIMBody* iParallel, ZIMBody*& oTangency, int& oTwisted);
  /// For a parallel reduced to a point: the point of the laid edge where the bisector of its two ends, seen from the
  /// centre, cuts it, when the centre is the image of both ends; else null.
  ZIMBody* TangencyAmidArc(const ZIMTopData& iData, ZIMBody* iSupport, ZIMBody* iCurve, ZIMBody* iCentre,
                           ZIMDistanceTool* iTool, ZIMBody* iLaidEdge);
  /// The base's per-corner arrays hold at least iSize entries.
  void GrowCornerArrays(int iSize);
  /// A new body of one domain holding the cell with its orientation in the domain: where a failure is shown.
  ZIMBody* CreateLocationBody(ZIMDomain* iDomain, ZIMCell* iCell);

  // ---- Arcs, filters and journal -------------------------------------------------------------------------------

  /// Merges the candidates of the pair that share a centre, keeping the first, and fills the solutions. oDone is
  /// set when the solutions of the pair were made.
  void DeleteRedondantSolutions(const ZIMTopData& iData, ZIMCornerPairLists& ioLists,
                                const std::array<ZIMBody*, 2>& iCurves, bool& oDone);
  /// A solution per candidate of the pair, in order, on the two curves at its tangency points and edges.
  std::vector<std::unique_ptr<ZIMTopSolution>> CreateCandidateSolutions(const ZIMTopData& iData,
                                                                        const ZIMCornerPairLists& iLists,
                                                                        const std::array<ZIMBody*, 2>& iCurves);
  /// Moves the candidates that have a kept solution (per candidate, null for a dropped one) down to the pair's first
  /// indices, with their solutions, tangency points and centres, and removes the bodies of the others.
  void CompactKeptCandidates(ZIMCornerPairLists& ioLists, const std::vector<ZIMTopSolution*>& iKept);
  /// The arc of corner index iCorner on the support, and its position (1 or 2). Throws the diagnosis
  /// "TopOpInCornerOutsideSupport" when the arc leaves the support.
  void CreateCornerBodyOnShell(const ZIMTopData& iData, int iCorner, int& oPosition, ZIMCornerPairLists& ioLists,
                               short iOrientation1, short iOrientation2, std::span<ZIMBody* const> iLaidEdges1,
                               std::span<ZIMBody* const> iLaidEdges2, std::span<ZIMBody* const> iParallels1,
                               std::span<ZIMBody* const> iParallels2, ZIMBody*& oCorner);
  /// The limits of the circle of corner index iCorner at its tangency points, each brought back onto its curve, as the
  /// circle mode, the sign of the turn from the tangency on curve 1 and the level ask.
  void SetArcLimits(ZIMTopCircle& ioCircle, int iCorner, double iTurn, short iLevel);
  /// Throws the diagnosis "TopOpInCornerOutsideSupport", located on the two edges (from 0) and on the arc when there
  /// is one.
  [[noreturn]] void RaiseOutsideSupport(int iEdge1, int iEdge2, ZIMBody* iArc);
  /// Removes the centre and tangency bodies of a candidate, and clears its entries.
  void RemoveCandidateBodies(int iCorner);
  /// The arc is missing, is not a wire, or is not the single or closed curve that the mode asks for.
  bool IsOutsideSupport(const ZIMBody* iCorner, short iLevel) const;
  /// The tangent of the parallel (or, for a parallel reduced to a point, of the circle) at the centre; left alone
  /// when it cannot be found.
  void GetTangentOnParallel(const ZIMTopData& iData, ZIMBody* iCentre, ZIMBody* iTangency, ZIMBody* iParallel,
                            ZIMBody* iLaidEdge, ZIMBody* iSupport, ZIMMathVector& ioTangent);
  /// The support's normal at the centre, in the shell's sense; left alone when no face carries the centre.
  void GetNormaleOnShell(const ZIMTopData& iData, ZIMBody* iCentre, ZIMBody* iSupport, ZIMMathVector& ioNormal);
  /// Keeps corner iCorner as kept index ioKept (recording its position in ioPositions and counting it), or removes
  /// it with its centre, tangency points and solution. ioPosition is 0 afterwards.
  void CheckTangencyOrientation(int iCorner, int& ioPosition, int& ioKept, std::vector<int>& ioPositions,
                                ZIMBody*& ioCorner);
  /// Lays the tangency points of corner iCorner on its arc, and stores them at index iKept - 1.
  void PosagePointsAppuis(const ZIMTopData& iData, int iCorner, int iKept, ZIMBody* iCornerBody);
  /// The journal of a kept arc, the caller's; null without a corner.
  std::shared_ptr<ZIMQRXJournalList> CreateCornerJournal(int iCorner, ZIMBody* iCornerBody);

  // ---- Relimitation, cells and trimming, asked by the base corner by corner (iCorner from 1) --------------------

  /// A new body of the working factory, the caller's: the wire to relimit with; null when there is none.
  ZIMBody* GetRelimitDomain(int iCorner) override;
  /// The cells of curve 1, then of curve 2, bounded by the tangency points of the corner.
  void GetSupportCells(int iCorner, ZIMListPtrZIMCell& oCells) override;
  /// The edges of curve 1, then of curve 2, on which the corner is tangent.
  void GetBuildingCells(int iCorner, ZIMListPtrZIMCell& oCells) override;
  /// The corner joined with the curve pieces trimmed to it.
  void SetTrim(ZIMBody* iCorner, ZIMBody*& oResult) override;

  // ---- Data ----------------------------------------------------------------------------------------------------

  /// The steps of the centre search of one couple of edges.
  struct CentreSearch;

  /// The tools of curve 1 and curve 2, rebuilt for each orientation pair.
  std::array<std::unique_ptr<ZIMDistanceTool>, 2> _DistTool;
  /// Per corner index.
  std::vector<std::unique_ptr<ZIMTopSolution>> _Solutions;
  /// Per corner index: the result body worked on by the relimitation, removed by the destructor.
  std::vector<ZIMBody*> _RelimitDomains;
  /// Working copies of the curvature orientations.
  short _CurvOrient1 = 1;
  short _CurvOrient2 = 1;
  int _NoLayDownOnWires = 0;
  bool _KeepParallels = true;
  /// Per curve and side, at the base's table index; null until made, and never made when parallels are not kept.
  std::array<std::unique_ptr<ZIMTopCornerParallelData>, 4> _ParallelData;
};

extern "C" {
/// Rebuilds a shell corner from the record at the stream's cursor. The caller owns the answer, which is null when
/// the record's version is unknown or the corner cannot be created.
ZIMTopCorner* ZIMLoadTopCornerBiTgtRad(ZIMQRXStream& ioStream);
}
