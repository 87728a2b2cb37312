#pragma once

#include <memory>
#include <optional>

#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurParam.h"
#include "geoops/connect/connect_types.h"
#include "math/ZIMMathVector2D.h"
#include "ribbon/model/ZIMTopRibNuplet.h"

class ZIMArrayOfNupletsLists;
class ZIMConnect;
class ZIMCouplingParallel;
class ZIMConnectPiece;
class ZIMMathSetOfPointsND;
class ZIMParallelConnectTool;
class ZIMParallelGeoNuplet;
class ZIMParallelMacroTool;
class ZIMParallelTool;
class ZIMXParam;

/// A section of a parallel ribbon: the stretch of the parallel of one wire cell on one face of the shell.
///
/// Support 1 is the guide, an edge of the wire or the vertex of a wire reduced to a point (a corner); support 2 is the
/// face on which the parallel is computed, or an edge of the shell where the ribbon runs along a face border. Track 1
/// is the piece of the guide, track 2 the parallel. Their geometry is a ZIMParallelGeoNuplet.
///
/// The section builds a connect that rolls the tool's connect tool between the guide and the face's surface; each
/// solution makes one section. The connect belongs to the macro tool, which deletes it; a change of support drops it so
/// that the next computation builds another. A transition section carries a parallel imposed as a straight segment in
/// the face's parameters; a connection section joins two sections that do not meet. An imposed geometric section (of a
/// transition, or from a coupling) is held as one more use of it, and replaces the computed solutions.
///
/// Its tool is a ZIMParallelTool and its macro tool a ZIMParallelMacroTool. A missing tool throws the ribbon internal
/// error; other missing data is reported and gives null or false.
///
/// Where this differs from the slot forms: ComputeSolOnNuplet fills the caller's list, as the base's slot does;
/// CreateOpConnect keeps the connect it makes as the section's, registered with the macro tool; the coupling parameters
/// are held by value.
class ZIMParallelNuplet : public ZIMTopRibNuplet {
 public:
  ZIM_POOLED_ALLOCATION(ZIMParallelNuplet);

  /// The supports: the guide (an edge of the wire, or the vertex of a point) and the face or edge it is offset on.
  static constexpr int kGuide = 1;
  static constexpr int kRolling = 2;

  /// Two supports, nothing else set.
  ZIMParallelNuplet();
  /// Lets go of the imposed geometric section; the connect and the starting points are only forgotten.
  ~ZIMParallelNuplet() override;

  // ---- Context

  ZIMParallelTool* GetParallelTool() const;
  /// Null, reported, without tool or macro tool.
  ZIMParallelMacroTool* GetParallelMacroTool() const;
  /// Null when the section has none.
  ZIMParallelGeoNuplet* GetParallelGeoNuplet() const;
  ZIMConnect* GetConnect() const { return _Connect; }

  // ---- Data of the ribbon

  /// The starting points of a corner ribbon; not owned.
  void SetStartingPoints(const ZIMMathSetOfPointsND* iPoints) { _StartingPoints = iPoints; }
  /// The side of the parallel that the connect was given.
  int GetSide() const { return _Side; }
  /// Whether the connect found its solution twisted.
  bool IsTwisted() const { return _Twisted; }
  /// The two parameters of a coupling between the guide and a face edge.
  void SetCouplingParams(const ZIMCrvParam& iFirst, const ZIMCrvParam& iSecond);
  /// False, and nothing written, when none are set.
  bool GetCouplingParams(ZIMCrvParam& oFirst, ZIMCrvParam& oSecond) const;
  bool IsOtherCandidatesDone() const { return _OtherCandidatesDone; }
  void SetOtherCandidatesDone() { _OtherCandidatesDone = true; }
  void SetEdgeTolerance(double iTolerance) { _EdgeTolerance = iTolerance; }
  double GetEdgeTolerance() const { return _EdgeTolerance; }
  void SetTransitionRefused() { _TransitionRefused = true; }
  void SetIsConnection(bool iIsConnection) { _IsConnection = iIsConnection; }
  /// The given one takes the place of the former, which is deleted when nobody else uses it. Null only lets go.
  void SetImposedGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet);

  /// The two faces of the support shell bounded by the edge; true when there are two. When ioFirst holds null it gets
  /// the first one; oSecond gets the one that is not ioFirst.
  bool GetFacesAroundCell(ZIMCell* iEdge, ZIMFace*& ioFirst, ZIMFace*& oSecond);
  /// Whether two faces of the support shell are bounded by the edge.
  bool GetFacesAroundCell(ZIMCell* iEdge);

  // ---- Supports, raw tracks and geometric section

  /// Drops the connect first.
  void SetSupport(int iSupport, const ZIMTopRibSupport& iModel) override;
  /// The base's tracks, refused when both degenerate.
  bool CreateRawTracks(int iDirection, bool iCheckTangents) override;
  /// Track 1 from the guide edge between the section's ends; track 2 the base's.
  ZIMCell* CreateRawTrack(int iSupport) override;
  /// A connection section never turns against the guide.
  short ComputeConventionalOrientation() override;
  /// The base's copy, and the twist.
  void DuplicateContents(ZIMTopRibNuplet* iFrom) override;
  bool DegeneratedTrackAllowed(int /*iSupport*/) override { return true; }
  /// Never for the guide.
  bool DegenerateTrackEdgeMustBeFixed(int iSupport, bool iUseSectionEnds) override;
  /// On the solution, or with null one that carries only the guide. The caller's until a section takes it; null when
  /// a support, cell, curve or point is missing.
  virtual ZIMParallelGeoNuplet* CreateGeoNuplet(ZIMConnectPiece* iSolution);

  // ---- Cuts, contacts and gaps

  void CutEdgeWithEdge(ZIMEdge* iEdgeToCut, ZIMEdge* iCuttingEdge, int iDirection, ZIMTopRibSupport* iSupport,
                       ZIMListPtrZIMCell& ioPieces, ZIMRawCollint& oSolTypes) override;
  /// The base's cut; a corner's circle that does not close is marked out beyond the first piece that leaves.
  void CutEdgeWithFace(ZIMEdge* iEdge, ZIMCurve* iTrackCurve, ZIMFace* iFace, ZIMListPtrZIMCell& ioPieces,
                       ZIMRawCollint& oSolTypes, ZIMLoop* iLoop = nullptr, ZIMListPtrZIMCell* ioFaces = nullptr,
                       bool* oIsOtherFaceUsed = nullptr) override;
  /// On the guide edge, its end vertex when the section reaches it.
  ZIMCell* SupportBrdrContact(int iEnd, ZIMTopRibSupport* iSupport, ZIMVertex* iVertex, ZIMCell** oUpperCell,
                              int iSupportIndex) override;
  /// Refused when a linked geometric section holds the contact much better.
  bool IncludeContact(int iEnd, int iContact, ZIMSupContacts& ioContacts, double iTolerance) override;
  using ZIMTopRibNuplet::GetGapMax;
  /// Grows with the distance, the turning of the guide and its curvature.
  bool GetGapMax(int iEnd, double& oGap) override;

  /// The gap between the parallels of the guide edge and of the next wire edge at the guide's end on that side. When
  /// asked, oGap gets it corrected for the guide's curvature, when it exceeds the resolution.
  double ComputeEndGap(int iSide, double* oGap = nullptr);
  /// The parallel distance at that parameter of a wire edge.
  double GetLocalDistance(ZIMEdge* iEdge, const ZIMCrvParam& iParam);
  /// Moves the section's end on that side to the new surface parameter of the face, along the tangent when given. The
  /// track edge and its end vertices follow the deformed parallel.
  void Deform(int iSide, const ZIMSurParam& iNewEnd, const ZIMMathVector2D* iTangent = nullptr);

  // ---- Computation

  /// The section's connect, made on first need; null when the guide's parallel cannot reach the face.
  ZIMConnect* CreateOpConnect();
  /// This section and one new section per further solution, in order, when there are several. The contacts used are
  /// none, except the start for an imposed geometric section.
  void ComputeSolOnNuplet(int iDirection, ZIMListPtrZIMTopRibNuplet& oSolutions, int& ioUsedInit,
                          int& ioUsedExit) override;
  /// Whether the parallel leaving through a border of the face was carried onto an edge of that border. When it was
  /// not and a transition is made, oNewSupport gets the support on the edge. Contacts and parameters have one entry per
  /// support; iGuideSupport is 0 when the guide's parameter is not to be set.
  bool ReportOnNextByEdge(int iSupport, int iOtherSupport, int iGuideSupport, ZIMSupContacts& ioContacts,
                          ZIMXParam* ioParams, int iDirection, std::unique_ptr<ZIMTopRibSupport>& oNewSupport);
  /// Makes this section a transition on the curve (between its limits), or on nothing but the guide.
  void ComputeTransitionNuplet(int iDirection, ZIMCurve* iCurve, ZIMArrayOfNupletsLists& ioLists);
  bool ComputeInitAndExitData(int iDirection) override;

 private:
  /// The inputs of the connect: the guide curve, or the point, and the surface.
  static constexpr int kGuideInput = 0;
  static constexpr int kSurfaceInput = 1;

  // The gap
  struct GuideEnd;
  /// The base's gap serves a section refused as a transition, one on an edge, or one whose distance tool is even or
  /// older than the hermetisation.
  bool TakesBaseGap() const;
  /// The largest gap on the two supports, the guide's widened by the turn of its tangent at the parallel's distance,
  /// which oDistance gets. False when neither support has one.
  bool MeasureSupportGaps(int iEnd, const GuideEnd& iGuideEnd, double& ioGap, std::optional<double>& oDistance);
  /// The sine of the rolling contact's incidence on its border, kept away from 0.
  double GetIncidenceSine(int iEnd);
  /// Above 1 where the guide curves about as tightly as the distance.
  double GetCurvatureFactor(const GuideEnd& iGuideEnd, std::optional<double> iDistance);

  struct ConnectBuild;
  struct GuideRun;
  struct OffsetSupport;
  struct BorderReport;
  struct CouplingStep;

  bool IsOddDistanceTool() const;
  ZIMParallelGeoNuplet* ReadParallelGeoNuplet() const;
  ZIMEdge* CreateGuideTrack(ZIMEdge* iGuide, ZIMTopRibGeoNuplet& ioGeometry);
  struct GuideEnds;
  /// The parameters and vertices of the guide track's ends; nothing when an end has no parameter.
  std::optional<GuideEnds> FindGuideEnds(ZIMEdge* iGuide, ZIMTopRibGeoNuplet& iGeometry, ZIMEdgeCurve* iCurve,
                                         short iOrientation, int iInCommonDirection);
  /// An end that the section did not give keeps the guide edge's vertex only where that vertex stands at the end.
  void KeepGuideVertices(ZIMEdge* iGuide, ZIMTopRibGeoNuplet& iGeometry, ZIMEdgeCurve* iCurve, GuideEnds& ioEnds);
  void MoveTrackOnto(ZIMEdge* ioTrack, ZIMEdgeCurve* iCurve, int iMovedEnd, const ZIMCrvParam& iMoved,
                     const std::optional<ZIMCrvParam>& iStaying);

  // The connect
  std::unique_ptr<ZIMConnect> BuildConnect();
  std::unique_ptr<ZIMConnect> BuildGuideConnect(ConnectBuild& ioBuild, ZIMEdge* iGuide);
  /// The edge's own curve and limits. False when it has no curve.
  bool ReadGuide(ZIMEdge* iGuide, short iInWire, GuideRun& oRun);
  /// The support's geometry, the guide extended over the gaps at its ends and the face over the gaps of its border.
  bool ReadExtendedGuide(ConnectBuild& ioBuild, ZIMEdge* iGuide, GuideRun& oRun);
  /// Moves the run onto the curve that the selection of parallel supports offsets, when it is another.
  OffsetSupport SelectOffsetCurve(const ConnectBuild& iBuild, ZIMEdge* iGuide, GuideRun& ioRun) const;
  /// Gives the law its side, the face and the surface of the offset curve. False when either is missing.
  bool PrepareLaw(const ConnectBuild& iBuild, ZIMParallelConnectTool* ioLaw, short iOrientation,
                  const OffsetSupport& iSupport);
  void SetCornerEnds(const ConnectBuild& iBuild, ZIMConnect& ioConnect);
  /// The macro tool deletes it.
  void DropConnect();

  // The start and the exits
  /// Reads one start or exit contact into the tool's parameters, and reports it onto the border when it lies there.
  void ReadContact(int iContact, int iDirection);
  /// The parameters of the contact on each support; whether it may be reported onto a border. Nothing, with a bad
  /// topological quality, when a support has no cell or its contact no end vertex.
  std::optional<bool> ReadContactParams(int iContact, const ZIMSupContacts& iContacts, ZIMXParam* oParams,
                                        bool iIsMissingSolTask);
  /// The contact's parameter on the edge of the support; on a closed guide, the end of the curve the ribbon goes on
  /// from.
  void ReadParamOnEdge(int iSupport, const ZIMSupContact& iContact, ZIMEdge* iEdge, bool iIsMissingSolTask,
                       ZIMCrvParam& ioOnEdge);
  /// Carries the contact onto the next face across the border edge it lies on; whether it was carried.
  bool ReportContactOnBorder(ZIMSupContacts& ioContacts, ZIMXParam* ioParams, int iDirection);
  /// Whether the parallel was carried onto that border edge; nothing when the edge cannot take it.
  std::optional<bool> ReportOnEdge(BorderReport& ioReport, ZIMEdge* iEdge,
                                   std::unique_ptr<ZIMTopRibSupport>& oNewSupport);
  /// Gives the section a connect of its own for the edge, run the way the ribbon goes, which carries the report's point
  /// onto the edge's p-curve from the vertex: oPoint and the report's parameters take the crossing, oIsInside whether
  /// it lies within the edge. Null when the connect cannot be made or cannot carry the point.
  ZIMConnect* ReconvergeOnEdge(BorderReport& ioReport, ZIMEdge* iEdge, ZIMPCurve* iPCurve, ZIMConnectPoint& oPoint,
                               bool& oIsInside);
  /// Where the crossing lies out of the edge: true, with this section and the tool's previous one marked as having
  /// refused a transition, unless the crossing lies behind the previous parallel's end on a gapped edge.
  bool RefusesTransition(const BorderReport& iReport, ZIMEdge* iEdge, const ZIMParallelNuplet* iPrevious,
                         const ZIMSurParam& iCrossing, double iResolution);
  /// Whether the crossing and the previous end both lie in the gap at a corner of the face's border.
  bool IsCrossingInCorner(const BorderReport& iReport, ZIMEdge* iEdge, ZIMPCurve* iPCurve,
                          const ZIMSurParam& iCrossing);
  void MakeTransition(const BorderReport& iReport, ZIMEdge* iEdge, const ZIMSurParam& iCrossing,
                      std::unique_ptr<ZIMTopRibSupport>& oNewSupport);
  /// On a gapped edge of the shell, the parallel's geometry from its coupling with that edge.
  bool ComputeCouplingOnEdge(int iDirection);
  bool RunCoupling(int iDirection, CouplingStep& ioStep);
  /// The gapped edge of the coupling, with its faces in the edge's own mode: the support edge then; else the link edge
  /// of the initial contact, or the support edge when the contact lies on a vertex or an edge, with the contact's base
  /// face and its parameter on the guide. False when the initial contacts cannot be read.
  bool FindCouplingEdge(int iDirection, ZIMParallelTool& iTool, ZIMParallelMacroTool& iMacroTool, ZIMEdge* iSupportEdge,
                        CouplingStep& ioStep);
  /// The faces round the coupling edge from its base face; false without one, or without faces round the edge.
  bool FindFacesAcross(CouplingStep& ioStep);
  /// The coupling's limits on the guide and the edge, and its guide support and parallel; false without a face under
  /// the guide.
  bool SetUpCoupling(ZIMCouplingParallel& ioCoupling, CouplingStep& ioStep, ZIMSurface* iSurface1,
                     ZIMSurface* iSurface2);
  /// The section's geometry runs along the coupled edge between the bridge's ends; false, reported, without one.
  bool TakeCoupledGeometry(ZIMCouplingParallel& iCoupling, const CouplingStep& iStep, ZIMPCurve* iReference,
                           std::array<ZIMPointOnEdgeCurve*, 2> iBridgeEnds, bool iIsGuideReplaced);

  const ZIMMathSetOfPointsND* _StartingPoints = nullptr;
  int _Side = 0;
  /// The macro tool's.
  ZIMConnect* _Connect = nullptr;
  ZIMTopRibGeoNuplet* _ImposedGeoNuplet = nullptr;
  bool _Twisted = false;
  std::unique_ptr<ZIMCrvParam> _CouplingFirst;
  std::unique_ptr<ZIMCrvParam> _CouplingSecond;
  bool _TransitionRefused = false;
  bool _IsConnection = false;
  bool _OtherCandidatesDone = false;
  double _EdgeTolerance = 0;
};
