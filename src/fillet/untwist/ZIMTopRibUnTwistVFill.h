#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/topology_types.h"
#include "topops/ZIMFillFunction.h"
#include "topops/ZIMFilletRadius.h"

class ZIMBlendMacroTool;
class ZIMBlendRib;
class ZIMEdgeFilletRibbon;
class ZIMPlanarRibMaker;
class ZIMRlmRib;
class ZIMSupContact;
class ZIMSurEvalLocal;
class ZIMTopRib;
class ZIMTopFillingInput;
class ZIMTopRibMacroTool;
class ZIMTopRibNuplet;
class ZIMZipEdgeMerger;

/// The repair of one twisted zone of a fillet ribbon: the sections iFirstNuplet to iLastNuplet, through the ribbon's
/// adjacent indices, whose rolling section turns over. It rebuilds the zone's skin by one of three ways, tried in
/// order: a reconfigured fillet ribbon run across the zone (zipped onto the body when the zone is planar, or used as
/// the border of a filling surface), straight ribbons from both borders bounding a filling surface, or, for an inner
/// twist, a filling surface across the whole zone. Every filling surface is made by the blend parameters' fill
/// function; without it only the zip can succeed.
///
/// Calling order: construct, Run once, read the getters, delete. The outcome is a failure type (0 success, else one of
/// FailureType), reported and never thrown; only the internal errors of a broken ribbon are thrown. The ribbon, the
/// shells, the contacts and the journal are the caller's and must outlive the fill. On success the zone's faces are in
/// the fill shell and the edges returned by the getters stay valid until the fill is deleted. What the fill made and
/// dropped (reconfigured, circular and straight ribbons, their makers and macro tools, the variable-radius spine) it
/// owns and deletes; the geometry it took a reference on is released by the destructor.
/// The zone's two contacts come as one pointer to a pair.
class ZIMTopRibUnTwistVFill : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibUnTwistVFill);

  /// The outcomes of Run; their names are printed by the untwisting's failure legend.
  enum FailureType {
    kSuccess = 0,
    kNoCircularityFound = 1,
    kReconfigFilletCouldNotRun = 2,
    kReconfigFilletIsTwisted = 3,
    kReconfigFilletDoesNotMatchExpectedEnd = 4,
    kPlanarRibDoesNotMatchExpectedEnd = 5,
    kReconfigFilletIsNotPointed = 6,
    kZipFailed = 7,
    kFillFailed = 8,
    kFillSpecNotFullfilled = 9,
    kInvalidInput = 10,
    kInternalError = 11,
    kTracksDoNotIntersect = 12,
    kFillRequiredButNotAvailable = 13,
    kFoldingTwistNotSupportedYet = 14,
    kUnspecifiedTwistNotSupportedYet = 15,
    kConfigurationNotSupportedYet = 16
  };

  /// iSide is kept and not consulted. iContacts, when given, points to the two support contacts where the repaired
  /// skin must arrive, side 0 then side 1. iSmoothSupport is the support whose track was smoothed, or the zone's kind
  /// when no one support causes it (ZIMBlendGeoNuplet::kTwistInner, kTwistFlat or kTwistOther). A null ribbon or shell
  /// is reported, and Run then does nothing.
  ZIMTopRibUnTwistVFill(ZIMBlendRib* iRib, short iSide, ZIMShell* iShell, ZIMShell* iFillShell, int iFirstNuplet,
                        int iLastNuplet, ZIMSupContact* iContacts, int iSmoothSupport, bool iInnerFlag,
                        ZIMFillFunction iFillFunction, bool iInnerTwistFill, ZIMQRXJournalList* iJournal);
  ZIMTopRibUnTwistVFill(const ZIMTopRibUnTwistVFill&) = delete;
  ZIMTopRibUnTwistVFill& operator=(const ZIMTopRibUnTwistVFill&) = delete;
  /// Deletes what the fill made and kept (the reconfigured ribbon's faces too, when they were put in the fill shell
  /// and then dropped) and releases the geometry it referenced.
  ~ZIMTopRibUnTwistVFill() override;

  // ---- Running and outcome

  /// The whole repair of the zone; the outcome is GetFailureType.
  void Run();
  int GetFailureType() const { return _FailureType; }
  /// Whether the zone's skin was made, at least partly, by the fill function.
  bool IsFillFunctionUsed() const { return _FillFunctionUsed; }

  // ---- Edges for the untwisting and the relimitation

  /// Appends the border edges of the rebuilt skin on side iSide (0 or 1); answers their orientation, kNoOrientation
  /// when unset.
  short GetSideFillEdges(int iSide, ZIMListPtrZIMEdge& ioEdges) const;
  /// Appends the new border edges and their faces as cells (and supports, when asked), then the zone's fill edges
  /// with their bounding cells (and supports). The supports stay the fill's.
  void GetFillEdgesForRlm(ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMCell& ioCells,
                          ZIMListPtrZIMTopRibSupport* ioSupports) const;
  /// The rolling support at the other end from iSupport, which must be the first or the last rolling support (else
  /// the internal error kCodeUndeterminedValue); 0 without macro tool.
  static int GetOtherRollingSupport(ZIMTopRibMacroTool* iMacroTool, int iSupport);

  // ---- Export by fill

  /// Exports sections iFirst to iLast of the ribbon into iShell as filling surfaces: one between the borders of each
  /// blend surface when the blend type is kBothSidesDraftBlend, else one between the first and last rolling supports.
  /// iOrientation is the side wanted of the faces when no neighbouring face decides it; iLocalInner cuts the fill along
  /// an inner twist first. iTolerances (G0 then G1 limit), iEndEdges and iEndFaces may be null. The faces replace those
  /// of the sections, which are marked as computed without twist. False at the first failure, which leaves no face
  /// behind; oFailure gets the failure type of the last fill. Errors raised while the boundary is built are thrown on.
  static bool ExportRibByFill(ZIMBlendRib* iRib, int iFirst, int iLast, ZIMBody* iBody, ZIMShell* iShell,
                              ZIMFillFunction iFillFunction, ZIMQRXJournalList* iJournal,
                              ZIMQRXJournalList* iPartingJournal, bool iOrientation, bool iLocalInner,
                              const std::vector<double>* iTolerances, ZIMListPtrZIMEdge* iEndEdges,
                              ZIMListPtrZIMFace* iEndFaces, int* oFailure);
  /// The same, for one fill bounded by the tracks on the support positions iPositions, that replaces the faces of the
  /// blend surfaces iSurfaces.
  static bool ExportByFill(ZIMBlendRib* iRib, int iFirst, int iLast, const std::array<int, 2>& iPositions,
                           const ZIMRawCollint& iSurfaces, ZIMBody* iBody, ZIMShell* iShell,
                           ZIMFillFunction iFillFunction, ZIMQRXJournalList* iJournal,
                           ZIMQRXJournalList* iPartingJournal, bool iOrientation, bool iLocalInner,
                           const std::vector<double>* iTolerances, ZIMListPtrZIMEdge* iEndEdges,
                           ZIMListPtrZIMFace* iEndFaces, int* oFailure);
  /// Runs the fill function on the input and judges its report: 0 with the faces in oFaces (and in iShell), or a
  /// failure type (8 the function failed or gave no report, 9 a face is twisted or strays beyond the limits, 11 missing
  /// data or an error in the fill, 16 another face count than iExpectedFaces, 0 meaning any), with oFaces empty and
  /// the rejected faces out of iShell. iFillType asks for the fill of a twisted zone. The limits are iTolerances (G0
  /// then G1) when given, else the resolutions widened by the input's own gaps. Never throws for a failed fill.
  static int FillEdges(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMShell* iShell,
                       ZIMFillFunction iFillFunction, ZIMTopFillingInput& iInput, ZIMQRXJournalList* iJournal,
                       int iExpectedFaces, bool iFillType, ZIMListPtrZIMFace& oFaces,
                       const std::vector<double>* iTolerances);

 private:
  /// A side of the zone: 0 at the first section, 1 at the last.
  static constexpr int kSides = 2;

  // ---- Steps of Run

  /// The inner twist, filled across the whole zone.
  void RunInnerTwist();
  /// The reconfigured ribbon and, when it fails, the straight ribbons.
  void RunReconfiguration();
  /// _SupportBody, _SupportDomain, _OtherRolling and _PartnerSupport.
  void PrepareSupports();
  /// The reconfigured ribbon, zipped or filled; false when it gave no skin.
  bool TryReconfiguredRib();
  /// Runs the reconfigured ribbon through the candidates; at the end, true on success.
  bool LoopOnCandidates();
  /// The zip path: exports the reconfigured ribbon's skin into the fill shell and zips or fills it.
  void ZipOrFillReconfiguredSkin();
  /// Straight ribbons from both borders bounding a filling surface.
  void RunFallback();
  /// Marks every section of the zone, once repaired, as computed without twist.
  void MarkZoneUntwisted();

  // ---- Fill edges, borders and cleaning

  /// The zone's tracks on the smoothed support (or the circular ribbon's), with their bounding cells and supports.
  void ComputeFillEdgesForRlm();
  /// The fill edges of a zone bordered by the circular or planar ribbon: that ribbon's tracks on its support.
  void TakeCircRibTracksAsFillEdges();
  /// Appends a track of the smoothed support as a fill edge with its support and bounding cell; an edge bound stands
  /// for the bumper face of the support that the ribbon does not cover, when the support tells which.
  void AppendFillEdge(ZIMEdge* iTrack, ZIMTopRibSupport* iSupport, ZIMCell* iBound);
  /// The border edges and faces of the given ribbon on the support, for side iSide.
  void CollectRibBorders(int iSide, ZIMTopRib* iRib, int iSupport);
  /// Destroys the tracks strictly inside the zone's borders.
  void DestroyInnerTrackEdges();
  void CleanReconfigRib();
  void CleanCircRib();
  void CleanStraightRibs();
  void ClearFillEdges();

  // ---- Initialisation of the reconfigured ribbon

  /// The border of the zone at one end section, on the smoothed support. False when the track there is not an edge on
  /// a face; oMoved tells that the border must move outward.
  bool ComputeZoneEndData(ZIMTopRibNuplet* iNuplet, int iDirection, ZIMVertex*& oVertex, unsigned char& oMoved,
                          ZIMCell*& oTrack, ZIMFace*& oFace, ZIMSurParam& oParam, ZIMSurface*& oSurface,
                          ZIMMathVector& oDirection);
  /// The default border data of both sides, from the border sections; false when they are not edges on faces.
  bool InitZoneBorders();
  /// Whether one circular section goes through both borders; sets the radius, its slope and the spine direction.
  bool CheckInitForReconfig(ZIMVertex** iVertices, ZIMCell** iEdges, ZIMFace** iFaces);
  /// At each side's vertex, the surface of its face evaluated up to its second derivatives, with the border point and
  /// unit normal kept. False when a vertex has no parameter on its face; an edge without curve, or a face without
  /// surface or p-curve of the edge, throws kCodeMissingCurve.
  bool ReadBorderFrames(ZIMVertex** iVertices, ZIMCell** iEdges, ZIMFace** iFaces,
                        std::array<ZIMSurEvalLocal, kSides>& oLocal);
  /// How the radius of the section through both borders changes along the spine direction, from the turning of the
  /// borders' normals there; iW is the difference of the signed normals.
  double RadiusSlopeAlongSpine(const std::array<ZIMSurEvalLocal, kSides>& iLocal, const ZIMMathVector& iW) const;
  /// The circular isoparametric directions of the surface at the parameter (0, 1 or 2), the more curved first.
  int ComputeCircularDirections(ZIMSurface* iSurface, const ZIMSurParam& iParam, double* oRadii,
                                ZIMMathDirection* oFirst, ZIMMathDirection* oSecond);
  /// The start of the reconfigured ribbon: the default one or a circular ribbon cut in a zip plane.
  bool SearchInitialization();
  /// Each end of the zone: its border vertex, track and face, its surface parameter, and the spine's direction; the
  /// border section moves outwards when the end moved. False when an end gives none.
  bool ReadZoneEnds(std::array<ZIMSurParam, kSides>& oParams, std::array<ZIMSurface*, kSides>& oSurfaces);
  /// Whether the zone's tracks on the smoothed support lie in one plane, which the zip path then takes.
  void CheckZonePlanarity();
  /// The circular ribbon cut in a zip plane through the border ahead, along a circular direction of its support;
  /// true once its start is checked.
  bool SearchCircularInitialization(const std::array<ZIMSurface*, 2>& iSurfaces,
                                    const std::array<ZIMSurParam, 2>& iParams);
  bool MakeCircularRib(const ZIMMathVector& iFirst, const ZIMMathVector& iSecond);
  bool CheckCircularStart();
  /// Whether the zone is planar, so that the reconfigured ribbon's skin can be zipped.
  void CheckPlanarZip();
  /// Records the splitting edges of sections iFrom to iTo for the reconfigured ribbon.
  void CollectSplittingEdges(int iFrom, int iTo);

  // ---- Zip

  /// Sews the reconfigured ribbon's start onto the zone's fill edges; false when the zip failed or is not smooth.
  bool ZipReconfigRib();
  /// The merged edges replace the fill edges, each with the cell, flag and support of the fill edge it took in.
  void TakeMergedEdges(ZIMZipEdgeMerger& ioMerger);
  /// Whether every zipped edge is smooth between its face in the creation body and the support's face.
  bool AreZippedEdgesSmooth();
  /// Whether the edge is smooth between the two faces, to half a degree.
  static bool IsMergedEdgeSmooth(ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge, ZIMFace* iFirst, ZIMFace* iSecond);

  // ---- Fill and runs

  /// A filling surface bounded by the side edges and the fill edges; true on success.
  bool FillZone();
  /// The side edges, the fill edges and the new edges, with their faces, as the fill's border; the faces it comes from.
  ZIMListPtrZIMGeometry AppendFillBorder(ZIMTopFillingInput& ioInput) const;
  /// Orients the fill in the fill shell as the first side face is oriented in its shell.
  void OrientFillInShell(ZIMFace* ioFill);
  /// The reconfigured ribbon's sections take the fill in place of their faces, which are removed.
  void GiveFillToReconfigRib(ZIMFace* iFill);
  /// Every section of the zone takes the fill as its face on every blend surface.
  void GiveFillToZone(ZIMFace* iFill, ZIMBlendMacroTool& iMacroTool);
  /// A fillet ribbon rolling on the two border faces from the start vertices, which must end at the zone's contacts,
  /// or pointed without them; true on success, else the failure type says why.
  bool RunReconfigRib();
  // The steps of RunReconfigRib.
  struct ReconfigSupports;
  /// The side of each border face that the ball lies on, and whether the supports are swapped.
  void OrientBorders(ZIMSoftwareConfiguration* iConfig);
  void PlaceRollingSupports(ReconfigSupports& ioSupports);
  /// The constant or variable macro tool of the reconfigured ribbon, with its exits and splitting edges.
  std::unique_ptr<ZIMBlendMacroTool> MakeReconfigMacroTool(ZIMSoftwareConfiguration* iConfig, bool iVariable,
                                                           ZIMBlendMacroTool& iTwisted, ReconfigSupports& ioSupports);
  /// The first section and the propagation forward; false when either fails.
  bool PropagateReconfigRib(ZIMBlendMacroTool& ioTool, const ReconfigSupports& iSupports);
  /// Whether the ribbon is untwisted and ends where it must; else the failure type is set.
  bool ReachesExpectedEnd();
  bool CheckReconfigRibInit();
  /// The spine of a variable radius: a curve from the centre of the border's section to the contact, extended back,
  /// its wire and edge, and an edge ribbon whose law goes from the radius to the end radius, whose first clean edge
  /// becomes the spine edge. False, with the data cleaned, when the contact, the curve or the law is missing.
  bool ComputeVariableRadiusSpine();
  /// The spine's wire and edge in the creation body, the edge on the whole spine curve and bounded at both its ends.
  void LaySpineEdge(ZIMEdgeCurve* iSpine);
  void CleanVariableRadiusData();
  bool ComputeContactPointAndNormal(ZIMMathPoint& oPoint, ZIMMathVector* oNormal);
  bool RunStraightRibs();
  /// Lets go of the references that the straight ribbons' trials hold on the start vertices.
  void ReleaseStartVertices();
  /// The straight ribbon of one side, trial after trial until it reaches the zone's contact; false, with the ribbons
  /// cleaned and the start vertices let go, when none does.
  bool LayStraightRib(int iSide, const std::array<ZIMMathPoint, 2>& iPoints, const ZIMMathPoint& iContactPoint);
  /// One trial; whether it reached the contact (a zone without contacts has none to reach). A platform error that the
  /// filter drops fails the trial; another lets the start vertices go and passes on.
  bool TryStraightRib(int iSide, int iTrial, const std::array<ZIMMathPoint, 2>& iPoints,
                      const ZIMMathPoint& iContactPoint);
  /// The second direction of trial iTrial (1 to 4) of the straight ribbon of side iSide, from the border points and
  /// the contact point; none for the first trial and when it cannot be made.
  std::optional<ZIMMathVector> StraightSecondDirection(int iSide, int iTrial,
                                                       const std::array<ZIMMathPoint, 2>& iPoints,
                                                       const ZIMMathPoint& iContactPoint);

  // ---- Inputs

  ZIMBlendRib* _Rib;
  short _Side;
  ZIMShell* _Shell;
  ZIMShell* _FillShell;
  int _FirstNuplet;
  int _LastNuplet;
  /// Two contacts, or null.
  ZIMSupContact* _Contacts;
  int _SmoothSupport;
  bool _InnerFlag;
  ZIMFillFunction _FillFunction;
  bool _InnerTwistFill;
  ZIMQRXJournalList* _Journal;

  // ---- Derived at construction

  ZIMBlendMacroTool* _MacroTool = nullptr;
  ZIMBody* _CreationBody = nullptr;
  ZIMGeoFactory* _Factory = nullptr;
  short _Level = 0;

  // ---- Working state

  ZIMBody* _SupportBody = nullptr;
  ZIMDomain* _SupportDomain = nullptr;
  int _OtherRolling = 0;
  int _PartnerSupport = 0;
  int _FailureType = kInternalError;
  bool _FillFunctionUsed = false;

  std::array<int, kSides> _BorderNuplet{};
  std::array<ZIMVertex*, kSides> _BorderVertex{};
  std::array<ZIMCell*, kSides> _BorderTrack{};
  std::array<ZIMFace*, kSides> _BorderFace{};
  std::array<ZIMVertex*, kSides> _StartVertex{};
  std::array<ZIMEdge*, kSides> _BorderEdge{};
  std::array<ZIMFace*, kSides> _BorderFaceOfBlend{};
  std::array<ZIMDomain*, kSides> _BorderDomain{};
  std::array<ZIMMathPoint, kSides> _BorderPoint{};
  std::array<ZIMMathVector, kSides> _BorderNormal{};
  std::array<int, kSides> _NormalSign{};
  ZIMMathVector _SpineDirection{1, 0, 0};
  ZIMMathVector _PlaneNormal{};
  double _Radius = 0;
  double _RadiusSlope = 0;
  bool _VariableRadius = false;
  bool _Synchronous = true;
  int _SideAhead = 0;
  bool _DefaultInit = true;
  bool _ZipPath = false;

  /// The circular ribbon and its maker, with the next supports around its end.
  std::unique_ptr<ZIMRlmRib> _CircRib;
  std::unique_ptr<ZIMPlanarRibMaker> _CircRibMaker;
  ZIMListPtrZIMEdge _CandidateEdges;
  ZIMListPtrZIMFace _CandidateFaces;
  /// 1-based; 0 = none.
  int _Candidate = 0;

  std::unique_ptr<ZIMBlendRib> _ReconfigRib;
  std::unique_ptr<ZIMTopRibMacroTool> _ReconfigMacroTool;
  std::array<int, kSides> _ReconfigPos{1, 2};
  int _ReconfigGuidePos = 2;
  /// The zone's contact of side 1 maps to the reconfigured ribbon's first rolling support.
  bool _Swapped = false;
  /// The reconfigured ribbon's faces were put into the fill shell and go when it is dropped.
  bool _FacesCreated = false;

  std::array<std::unique_ptr<ZIMPlanarRibMaker>, kSides> _StraightRibMaker;

  std::unique_ptr<ZIMEdgeFilletRibbon> _SpineRibbon;
  ZIMEdge* _SpineEdge = nullptr;
  ZIMDomain* _SpineWire = nullptr;
  /// The radius at the spine's two ends, which the spine ribbon refers to without owning them.
  std::vector<std::unique_ptr<ZIMFilletRadius>> _SpineRadii;

  ZIMListPtrZIMEdge _SplittingEdges;
  ZIMListPtrZIMFace _SplittingFaces;
  ZIMRawCollint _SplittingSides;

  ZIMListPtrZIMEdge _FillEdges;
  ZIMListPtrZIMCell _FillCells;
  ZIMRawCollint _FillFlags;
  /// Clones, owned.
  std::vector<std::unique_ptr<ZIMTopRibSupport>> _FillSupports;

  std::array<ZIMListPtrZIMEdge, kSides> _SideEdges;
  std::array<ZIMListPtrZIMFace, kSides> _SideFaces;
  std::array<short, kSides> _SideOrientation{kNoOrientation, kNoOrientation};

  ZIMListPtrZIMEdge _NewEdges;
  ZIMListPtrZIMFace _NewFaces;
  /// Not owned.
  ZIMListPtrZIMTopRibSupport _NewSupports;

  /// Geometry on which the fill took a reference.
  ZIMListPtrZIMGeometry _KeptGeometry;
};
