#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMList.h"
#include "base/ZIMQRXVirtual.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/topology_types.h"

class ZIMMacroPoint;
class ZIMMathVector2D;
class ZIMPCurve;
class ZIMParallelNuplet;
class ZIMSurParam;
class ZIMVertexInVolume;

/// The ribbon of the parallel family. Its sections are parallel sections with two supports: support 1, the guide, a
/// cell of the wire (an edge, or the vertex of a point wire); support 2, the rolling support, a face or an internal
/// edge of the support shell. Track 2 of a section is the piece of the parallel laid on the shell.
///
/// It departs from the core ribbon in what may come next (GetSupportCandidates, FindOtherCandidates), when it stops
/// (CheckIfEnded, on a closed wire or at the ending point of a point wire), how it bridges two sections that meet at a
/// wire vertex without continuing into each other (CheckContinuity, by a transition section), and how it joins two
/// sections across a junction edge of the shell (FindCouplingECrvSurface, ConnectNuplet, by a connection section on
/// the coupled edge curve). A step never chooses among several branches: the core's best-list choice is off.
///
/// It is run once (Run) and then exported piece by piece: a piece is a run of sections that are in or confused.
/// NextWire finds and cleans the next piece and makes it the window; GetWire hands its parallel out as edges of a
/// wire. The edges handed out stay referenced until the ribbon dies, when their cuttings are deactivated.
///
/// It owns its sections (through the core), the lists of twisted edges it made; not its macro tool.
class ZIMParallelRib : public ZIMTopRib {
 public:
  ZIM_POOLED_ALLOCATION(ZIMParallelRib);

  ZIMParallelRib();
  /// The macro tool also becomes the ribbon's master.
  explicit ZIMParallelRib(ZIMTopRibMacroTool* iMacroTool);
  /// Deactivates the cuttings of the exported edges.
  ~ZIMParallelRib() override;

  // ---- Runs and export ---------------------------------------------------------------------------------------------

  /// Propagates the ribbon both ways from its initial sections, then from each further piece; the window is left on
  /// the first piece. A ribbon without start is the internal error kCodeBadArgument.
  void Run();
  /// 1 when a further piece was found and made the window, else 0. With iFix, transition sections across a face edge
  /// are removed and the neighbours deformed; from the level of missing solutions, connection sections too short to
  /// count are removed.
  int NextWire(int iFix);
  /// Adds the parallel of the window to the wire, journals where each edge comes from, records the twisted edges, and
  /// moves the window to the next piece. A piece made only of vertex tracks gives its first vertex to
  /// ioVertexInVolume. Answers the number of edges added; 1 when an argument or the macro tool is missing.
  int GetWire(ZIMQRXJournalList* iJournal, ZIMWire* ioWire, ZIMVertexInVolume* ioVertexInVolume);
  /// The number of sections left to export; 0 for none.
  int HasSolutions();
  /// The positions, from 1 among the edges added by the last GetWire, of those made by twisted sections. Null before
  /// the first GetWire; the list stays the ribbon's.
  const ZIMRawCollint* GetTwistedEdgesOfWire() const { return _TwistedEdges; }
  /// The first section of the part not yet put into an outside body.
  void InitOutside(int iIndex) { _OutsideStart = iIndex; }
  /// Puts the parallel of the sections from the outside start up to the part to export into the body, one wire per
  /// edge.
  void InsertOutSide(ZIMBody* ioBody);

  // ---- Propagation rules -------------------------------------------------------------------------------------------

  using ZIMTopRib::GetSupportCandidates;
  /// A transition keeps its rolling support; across a border edge of the shell the faces around it are the candidates.
  ZIMTopRibNupletCand* GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                            bool iConfusedAllowed) override;
  /// The core's, then the edges of the face left, then the junction edges at the contact.
  bool FindOtherCandidates(int iDir, ZIMTopRibPropagation iMode, int iIndex) override;
  /// The opposite of what is given.
  void ConfusedCandidateIsValidAsNext(bool& ioAllowed) override { ioAllowed = !ioAllowed; }
  /// The core's test, then a bridge by a transition section between two sections that end at one wire vertex on one
  /// face. A null first section is the ribbon internal error.
  bool CheckContinuity(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond, int iSecondSide,
                       ZIMJointRecord& oRecord, const ZIMRawCollint* iSkipped, bool iRollingOnly,
                       ZIMRawColldouble* oGaps) override;
  /// Closure of the ribbon, or of the wire, or the ending point of a point wire reached.
  bool CheckIfEnded(int iDir, ZIMTopRibPropagation iMode, int& ioIndex, bool iConnect, bool iSkipSolutionTest) override;
  /// With a record from a coupling, inserts the connection section between the two, when both joints hold.
  void ConnectNuplet(ZIMListPtrZIMTopRibNuplet& ioFirstList, int iFirstSide, int& ioFirstIndex,
                     ZIMListPtrZIMTopRibNuplet& ioSecondList, int iSecondSide, int& ioSecondIndex,
                     ZIMTopRibNupletConnexion* iRecord) override;
  /// Whether two sections can be joined across a junction edge of the shell; fills the record.
  bool FindCouplingECrvSurface(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond, int iSecondSide,
                               ZIMJointRecord& oRecord) override;
  void IncludeNextNupletInRibbon(int iDir, ZIMTopRibNuplet*& ioReference, int& ioIndex, int& ioNewIndex,
                                 bool iForce) override;
  /// A closed list of sections around a point: merges its two end vertices and turns the list so that the section at
  /// iPosition comes first.
  bool RearrangeNupletsInsideList(ZIMListPtrZIMTopRibNuplet& ioList, int iDir, int iPosition) override;
  /// True for a section on an edge whose parallel has explicit limits.
  bool GetCandid(ZIMTopRibNuplet* iNuplet) override;

 protected:
  /// Never: a new section is not taken as confused with the ribbon.
  bool CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation iMode, ZIMListPtrZIMTopRibNuplet& iList, int iPosition,
                                       int iInsertIndex, int iDir) override;

  /// Whether the face edge between the p-curves is a junction edge: false when its length between the two vertices is
  /// not above the resolution. oShellGap is the mean distance between the p-curves at the two vertices. Writes a trace
  /// on every call.
  bool CheckForJunctionEdge(ZIMPCurve* iFirstPCurve, ZIMPCurve* iSecondPCurve, ZIMVertex* iFirstVertex,
                            ZIMVertex* iSecondVertex, ZIMEdge* iEdge, double& oShellGap);

  /// The connection section described by the record, which runs along its coupled edge curve; the caller's. Null
  /// when the record describes none.
  std::unique_ptr<ZIMTopRibNuplet> CreateConnexionNuplet(ZIMTopRibNuplet* iFirst, int iFirstDir,
                                                         ZIMTopRibNupletConnexion* iRecord, ZIMTopRibNuplet* iSecond);

 private:
  // Candidates
  bool AddFacesAroundBorderEdge(ZIMTopRibNuplet* iNuplet, ZIMTopRibNupletCand* ioCandidates,
                                ZIMTopRibSupCand* ioSupportCandidates, ZIMSupContact& iContact);
  bool ShouldRetryWithConfused(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                               ZIMTopRibNupletCand* iCandidates);
  int AddEdgesOfFaceLeft(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet, ZIMSupContact& ioContact,
                         ZIMTopRibSupCand* ioCandidates);
  int AddJunctionEdgesAtContact(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                ZIMTopRibSupCand* ioCandidates);

  // Ends
  bool IsClosedWireEnd(int iDir, ZIMTopRibPropagation iMode, int iIndex, bool iAfterLevel);
  bool IsPointWireEnd(int iDir, int iIndex, bool iStartingPoint);

  // Bridges and their removal
  /// Removes the transition section at iIndex and deforms its neighbours so that they meet in the middle of the crossed
  /// edge.
  void SupressAndDeform(int iIndex);
  struct LinkCrossing;
  /// The crossed edge's curves on the neighbours' faces and the middle of the crossing; nothing when one is missing.
  std::optional<LinkCrossing> ReadLinkCrossing(ZIMEdge* iLink, ZIMTopRibNuplet& iNext, ZIMTopRibNuplet& iPrevious,
                                               ZIMVertex* iStartVertex, ZIMVertex* iEndVertex) const;
  /// False when a cleaning Euclidean distance tool keeps the neighbours' shape.
  bool NeighboursDeform() const;
  /// Deforms both neighbours so that they meet in the middle of the crossing.
  void DeformNeighbours(int iIndex, const LinkCrossing& iCrossing, int iOrientation, ZIMParallelNuplet& ioNext,
                        ZIMParallelNuplet& ioPrevious);
  /// Moves the points of the transition's end vertices on the crossed edge to the middle, and drops those on the
  /// transition's own parallel. False, reported, when a point of the end vertex has a pair without a curve; one of the
  /// start vertex raises the ribbon internal error.
  bool MoveCrossingPoints(const LinkCrossing& iCrossing, ZIMParallelNuplet& iTransition, ZIMMacroPoint* iStartPoints,
                          ZIMMacroPoint* iEndPoints, bool iDeforms);
  /// The tangents, on the faces of the neighbours of iIndex, at which they are to meet. 1 when both agree with the
  /// neighbours' own to within 0.02 rad.
  int GetTangentForDeformation(int iIndex, const ZIMSurParam& iEndNext, const ZIMSurParam& iEndPrevious,
                               ZIMMathVector2D& oTangentNext, ZIMMathVector2D& oTangentPrevious);

  // Pieces
  struct WireExport;
  /// Adds the section's track to the wire and journals it. False, reported, when its track or guide is missing.
  bool ExportSection(WireExport& ioState, int iIndex);
  /// The track edge goes into the wire, in the section's orientation, and among the twisted edges when it is twisted.
  void AddTrackEdge(WireExport& ioState, ZIMTopRibNuplet& iSection, ZIMEdge* iTrack, int iIndex);
  /// The track's cutting is withdrawn, and its face and the faces across its link edges are to be classified again.
  void ReclassifyFacesUnder(WireExport& ioState, ZIMTopRibNuplet& iSection, ZIMCell* iTrack);
  bool IsInOrConfusedSection(int iIndex) const;
  void RemoveShortConnections(int iStart, int& ioEnd);
  /// Whether a section of the window before iEnd was coupled, each one traced.
  bool HoldsCoupledSection(int iEnd) const;
  /// Whether the section's track is too short for the gaps it bridges (the neighbours' edges', then its own).
  bool IsShortConnection(ZIMTopRibNuplet& iSection, double iLength, const std::array<double, 3>& iTolerances,
                         bool iWrong) const;
  /// Removes the run of iCount sections that ends at iIndex and joins the sections around it.
  void RemoveShortRun(int iIndex, int iCount, int& ioEnd);
  void RemoveShortEndSections(int iStart, int& ioEnd);
  /// The hermetisation data between consecutive sections of the window: iMode bit 1 on their common support, bit 2
  /// through their link cell.
  void ComputeDataForHermetisationNew(int iMode);
  void FixDegeneratedTracksOfPieces();
  /// The journal reports of the guide's end vertex at one end of the piece.
  void ReportGuideEnd(ZIMQRXJournalList* iJournal, ZIMTopRibNuplet* iNuplet, ZIMEdge* iGuide, int iSide, int iSigma);
  void MoveWindowToNextPiece(int iStart, int iEnd);

  // Couplings
  struct CouplingSearch;

  /// Every edge handed out; their cuttings are deactivated when the ribbon dies.
  ZIMListPtrZIMEdge _ExportedEdges;
  /// The twisted edges of the last export: the last of the lists below.
  ZIMRawCollint* _TwistedEdges = nullptr;
  std::vector<std::unique_ptr<ZIMRawCollint>> _TwistedEdgeLists;
  /// The first section not yet put into an outside body.
  int _OutsideStart = 0;
};
