#pragma once

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "geoops/connect/connect_types.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/ZIMTopSharpness.h"

class ZIMBlendGeoNuplet;
class ZIMBlendMacroTool;
class ZIMBlendRib;
class ZIMBlendTool;
class ZIMConnect;
class ZIMConnectPiece;
class ZIMEdgeRibbon;
class ZIMQRXJournalLasts;
class ZIMRlmMacroTool;
class ZIMTopRibUnTwist;
ZIM_DECLARE_LIST(ZIMRlmRib);

/// The trace channel of the fillet's sections and ribbons as they are made, made hermetic and given faces and
/// transversal edges.
inline constexpr int kBlendTraceChannel = 6;

/// A section of a fillet ribbon: one cross-section over one combination of supports, whose geometry is a
/// ZIMBlendGeoNuplet cut from one piece of the connect's solution. It is the base of the sections of every fillet
/// variant, of the sweep, the develop and the both-sides draft, which their tools make.
///
/// Besides the base section it records the blend faces made for each pair of supports (it holds a reference on each),
/// the relimitation ribbons along each support border, the ends that snapped onto existing faces or stopped at a
/// singularity, the relimitation ribbons that end pointed on it, whether it matches the fillet that was asked for, its
/// twist, the ribbon it is redundant with, its convexity, and a few marks of the propagation. It owns the two
/// singularity errors; the relimitation ribbons, pointed vertices, redundant ribbon and section, and edge chain are
/// not owned.
///
/// Its tool is a ZIMBlendTool, whose macro tool is a ZIMBlendMacroTool, and its geometric section a ZIMBlendGeoNuplet.
/// Supports, surfaces and list positions count from 1; blend surface s lies between the macro tool's GetSurfBrdr(s).
/// An end is -1 or +1: another one given to a per-end mark throws kCodeBadArgument, unless the operation says
/// otherwise. A missing tool, or geometric section where one is needed, throws the ribbon internal error.
///
/// Where this differs from the slot forms:
/// - the supports are given after construction, as in the base (SetSupport), not to the constructor;
/// - a singularity error is held by value, in a std::optional that IsStoppedBySingularity hands over;
/// - CreateOpConnect answers a std::unique_ptr and has no geometric-section output, which was always null;
/// - ComputeSolOnNuplet fills the caller's list with this section and the new ones, as the base's slot does, rather
///   than making a list; ManageC1Connexity then takes that list by reference;
/// - SetInitDataOnConnect has no direction, which it did not read; MarkIfTwisted has no list of faces, which it did
///   not read;
/// - a parameter vector of the connect is a ZIMConnectPoint, and the parameter slots of one contact are given as the
///   first of them (ZIMTopRibTool::GetContactXParam(contact, 1));
/// - GetBumperGeoInformations fills the bumpers and the covered flag of a ZIMConnectEdge; ComputeTransEdge takes its
///   two supports as a std::array; ResizeSurDomainToIncludeInitContact takes references;
/// - the base's GetGapMax of five arguments stands for the slot of that form;
/// - every flag is a bool, and the specification matching a bool, with std::nullopt while it is not computed.
class ZIMBlendNuplet : public ZIMTopRibNuplet {
 public:
  /// The twist cache: not computed yet, and computed without twist. Any other value is the twist found.
  static constexpr int kTwistNotComputed = -999;
  static constexpr int kNotTwisted = -99;
  /// The relimitation ribbons: two per support, one for each side of the support border.
  static constexpr int kNbRlmRibs = 8;

  ZIMBlendNuplet(const ZIMBlendNuplet&) = delete;
  ZIMBlendNuplet& operator=(const ZIMBlendNuplet&) = delete;
  /// Releases the faces, forgets the relimitation ribbons, the pointed ends, the redundancy and the chain, drops the
  /// singularity errors, and then destroys the base.
  ~ZIMBlendNuplet() override;

  bool IsSortOfBlendNuplet() const override { return true; }
  ZIMBlendNuplet* GetAsBlendNuplet() override { return this; }

  // ---- Tool and geometry

  /// The tool's macro tool. A tool without macro tool is reported, and gives null.
  ZIMBlendMacroTool* GetBlendMacroTool() const;
  ZIMBlendTool* GetBlendTool() const;
  ZIMBlendGeoNuplet* GetBlendGeoNuplet() const;
  ZIMConnectPiece* GetConnectPiece() const;
  /// One on the piece: the tool's, with the guides set, the tracks of edge guides set to their curves, and the folds of
  /// the piece's ends on keep edges. The caller's until a section takes it; null when it cannot be made.
  virtual ZIMBlendGeoNuplet* CreateGeoNuplet(ZIMConnectPiece* iPiece);

  // ---- Copies

  /// The base's, then the blend convexity. A null section is reported.
  void DuplicateContents(ZIMTopRibNuplet* iFrom) override;
  /// The base's, then the specification-matching state (without its measures) and the snapping of both ends.
  void DuplicateOutputs(ZIMTopRibNuplet* iFrom) override;

  // ---- Blend faces, recorded for unordered pairs of supports

  int GetNbFaces() const { return static_cast<int>(_Faces.size()); }
  /// Empties the list, then appends in record order the faces of the pair that still belong to their factory and, when
  /// a cell is given, have it in their boundary. Answers their number.
  int GetFaces(int iSupport1, int iSupport2, ZIMListPtrZIMFace& oFaces, ZIMCell* iCell = nullptr) const;
  /// The one face that GetFaces gives; null for none. Several throw kCodeBadArgument.
  ZIMFace* GetFace(int iSupport1, int iSupport2, ZIMCell* iCell = nullptr) const;
  /// The first record of the pair takes the face, and the pair's other records go; with a null face all go. A pair
  /// without record gets one.
  void SetFace(ZIMFace* iFace, int iSupport1, int iSupport2);
  /// The pair's records go, and one per face of the list is appended, in order.
  void SetFace(const ZIMListPtrZIMFace& iFaces, int iSupport1, int iSupport2);
  /// Every record of the old face takes the new one.
  void SwapFace(ZIMFace* iNew, ZIMFace* iOld);
  /// Follows the journal: the faces of each pair are replaced by their last images that are faces.
  virtual void UpdateFacesWithJournal(ZIMQRXJournalList* iJournal);
  /// The same, with last images found beforehand.
  void UpdateFacesWithLasts(const ZIMQRXJournalLasts& iLasts);
  /// The base's update of supports and tracks, then UpdateFacesWithJournal.
  void UpdateWithJournal(ZIMQRXJournalList* iJournal, const ZIMListPtrZIMEdge& iExcluded, ZIMShell* iShell) override;
  using ZIMTopRibNuplet::UpdateWithJournal;
  /// Marks the section twisted (1 for the pair of supports 1 and 2, 3 for 2 and 3, the later pair winning) when the
  /// face of that pair is among the twisted faces.
  void MarkIfTwisted(const ZIMListPtrZIMFace& iTwistedFaces);

  // ---- Relimitation ribbons along the support borders, not owned

  /// The ribbon on the side of the support that faces surface iSurface. A support that borders neither side throws
  /// kCodeBadSupportIndex.
  void SetRlmRib(ZIMRlmRib* iRib, int iSupport, int iSurface);
  /// For a support that borders neither side: null when iSurface is not 0, kCodeBadArgument when it is.
  ZIMRlmRib* GetRlmRib(int iSupport, int iSurface) const;
  bool HasRlmRib() const;
  /// The ribbon is no longer the relimitation ribbon of any support on either side.
  void ForgetRlmRib(const ZIMTopRib* iRib);
  /// Records that a relimitation ribbon of that relative orientation ends pointed at the vertex.
  void SetPointed(int iSide, ZIMVertex* iVertex) { _PointedRlmRibs.push_back({iSide, iVertex}); }
  /// The vertex of the first one of that orientation.
  bool HasPointedRlmRib(int iSide, ZIMVertex*& oVertex) const;
  /// Makes the relimitation sections of the border between support iSupport and surface iSurface (from 0): one on
  /// the section's track, or inside a twisted zone that the untwisting filled, one per edge of the fill on that side.
  /// They are appended to ioRlmNuplets, and belong to the relimitation macro tool; their tracks go to ioTracks, and a
  /// track already there is not relimited again. True when some track was relimited. iSkinIndex (0 or 1) is the place
  /// of the skin support in the new sections, iNupletIndex the section's index in its ribbon.
  bool CreateNupletOfRlm(int iSupport, int iSurface, short iConvexity, int iSkinIndex, ZIMTopRibUnTwist* iUnTwist,
                         int iNupletIndex, ZIMRlmMacroTool* iRlmMacroTool, int iOrientation,
                         ZIMListPtrZIMTopRibNuplet& ioRlmNuplets, ZIMListPtrZIMCell& ioTracks);

  // ---- Ends: cycles, snapping, singularities, stopping faces

  bool IsTestedForCycle(int iEnd) const;
  void SetTestedForCycle(int iEnd);
  /// Whether that end snapped onto existing faces; oFaces, when given, gets them.
  bool IsSnapped(int iEnd, ZIMListPtrZIMFace* oFaces = nullptr) const;
  /// Whether the snapped end's tracks all run along cells of the snapped faces; oFaces, when given, gets those faces
  /// once each.
  bool IsConfusedWithExistingBlendBorders(int iEnd, ZIMListPtrZIMFace* oFaces = nullptr);
  /// Hands the error that stopped that end at a singularity over to the caller, and answers true; false, with no
  /// error, when none is held or for another end.
  bool IsStoppedBySingularity(int iEnd, std::optional<ZIMQRXInputError>& oError);
  /// Any end other than +1 counts as -1.
  void SetStoppingFaceDirection(int iEnd) { _HasStoppingFace[iEnd] = true; }
  bool HasStoppingFace(int iEnd) const { return _HasStoppingFace[iEnd]; }
  /// Whether the end snaps onto the candidates, so that the ribbon stops; false here.
  virtual bool CheckIfSnapped(int /*iEnd*/, ZIMTopRibNupletCand* /*iCandidates*/) { return false; }

  // ---- Specification matching: whether the section lies on the fillet that was asked for

  /// The cached answer, computed by the initialisation when unknown or asked to; true without initialisation.
  bool IsSpecMatching(bool iRecompute = false);
  /// The initialisation's answer for that index, not cached; false without initialisation.
  bool IsSpecMatching(int iIndex);
  /// Matching, with the two measures given; the measures are the callers'.
  void SetSpecMatching(double iMeasure1, double iMeasure2) {
    _SpecMatching = true;
    _SpecMeasures = {iMeasure1, iMeasure2};
  }
  void UnsetSpecMatching() {
    _SpecMatching = false;
    _SpecMeasures = {kNoMeasure, kNoMeasure};
  }
  bool IsSpecMatchingKnown() const { return _SpecMatching.has_value(); }
  void SetOriginalSA(ZIMEdgeRibbon* iChain) { _OriginalSA = iChain; }
  ZIMEdgeRibbon* GetOriginalSA() const { return _OriginalSA; }

  // ---- Iso-topological matching: whether each support lies on the specified edges or faces. From a level on each
  // support has its own mark, and the section's mark must no longer be read.

  void SetIsoTopoSpecMatching(int iSupport, int iValue);
  bool IsIsoTopoSpecMatching(int iSupport) const;
  bool IsIsoTopoSpecMatchingSet(int iSupport) override;
  /// Marks the section and every support matching.
  void SetIsoTopoSpecMatching();
  /// From a level on, throws kCodeBadArgument.
  bool IsIsoTopoSpecMatching() const;
  /// Marks matching each support that is set and matching on the other section.
  void SetIsoTopoSpecMatching(ZIMBlendNuplet* iOther);
  /// What IsNewIsoTopoSpecMatching reads over the supports whose matching is set.
  static constexpr int kIsoTopoUnset = -1;
  static constexpr int kIsoTopoNotMatching = 0;
  static constexpr int kIsoTopoMatching = 1;
  /// kIsoTopoUnset when no support is set; with iAll, kIsoTopoMatching when all that are match; without, when one does;
  /// else kIsoTopoNotMatching.
  int IsNewIsoTopoSpecMatching(bool iAll);
  /// Whether some rolling support's border reaches the edge, the supports' marks set on the way when iSetMarks.
  virtual bool EdgeMatchingTopo(ZIMEdge* iEdge, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd, bool* ioCyclic,
                                bool iSetMarks, bool iPassed, bool iSkipMatched);
  /// Whether the border of one face support reaches the edge, walking the face's pseudo loop from the link cells of the
  /// border contacts: kIsoTopoMatching, kIsoTopoNotMatching, or kIsoTopoUnset when undecided (from a level on). The
  /// last argument is not read.
  int EdgeMatchingTopo(ZIMEdge* iEdge, int iSupport, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd, bool* ioCyclic,
                       bool iUnused) override;
  /// Tests the chain's edges in order until one matches, setting the marks.
  void TestIsoTopoSpecMatchingWithSA(ZIMEdgeRibbon* iSA);
  /// Tests every edge of the list, setting the marks. Nothing with a null list or a start or end of 0.
  void UpdateIsoTopoSpecmatchings(ZIMListPtrZIMEdge* iEdges, ZIMRawCollPV* iNuplets, int iStart, int iEnd, bool iCyclic,
                                  bool iPassed);
  /// For face-face fillets: whether one rolling support lies on the first list of faces and another on the second;
  /// a support on an accepted face lies on neither, but keeps its mark.
  bool FaceMatching(const ZIMListPtrZIMFace& iFaces1, const ZIMListPtrZIMFace& iFaces2,
                    const ZIMListPtrZIMFace& iAccepted, bool iSetMarks);
  bool FaceMatching(const ZIMListPtrZIMFace& iFaces1, const ZIMListPtrZIMFace& iFaces2, bool iSetMarks);

  // ---- Start and exit data of the connect

  /// Creates the connect and hands it to the tool, fills the contact parameters (moved off seams and closing points,
  /// singular starts marked), carries a start beside a support over onto it, and gives the connect its smooth limits
  /// and the previous supports' types. False when no connect could be made.
  bool ComputeInitAndExitData(int iDirection) override;
  /// Re-converges the start onto support iSupport; true when it moved only a little. ioParams are the start's
  /// parameter slots, which take the new place.
  bool ReportInit(int iSupport, const ZIMSupContacts& iContacts, ZIMXParam* ioParams);
  /// Gives the connect the start and exit points that are valid, and a pointed end's new point. oInitSet and oExitSet
  /// say whether a start and an exit were given. False when no point was accepted.
  bool SetInitDataOnConnect(ZIMConnect* iConnect, bool& oInitSet, bool& oExitSet);
  /// The rolling support at which the section ended against a bumper at that end; 0 for none, for two, or when a face
  /// support reached its border.
  int WasStoppedByABumper(int iEnd);
  /// The base's, except that a singular contact whose given contacts all end at one vertex is refused.
  bool IncludeContact(int iEnd, int iContact, ZIMSupContacts& ioContacts, double iTolerance) override;
  /// Whether the rolling support at iSupport, or with kAllSupports any of them, has a candidate on another cell.
  bool HasNewCandidates(int iDirection, int iSupport) override;
  /// Unlocks the candidates of the rolling support at iSupport, or with kAllSupports of all of them.
  virtual void UnLockSuppCand(int iDirection, int iSupport);

  // ---- Where the solution lies

  /// Decides the undecided rolling supports from the section's own contacts.
  void UpdateLocation();
  /// Decides them from a previous section on the same tracks; true when all could be.
  bool PropagLocation(ZIMBlendNuplet* iPrevious);
  /// kSolIn, kSolOut or kSolAny.
  int GetGlobalSolType() override;
  int GetSupportInOrConfused(bool* oAreAllIn = nullptr) override;
  /// Against the parting element: kPartingIn, kPartingOut or kPartingUnknown.
  int GetGlobalTypeVsParting();
  /// Whether a solution found by long propagation is acceptable beside the other section, and whether the other's
  /// candidates are to be used.
  bool IsSolOkWithLongPropag(ZIMTopRibNuplet& iOther, int iDirection, bool iCheckCandidates, bool iAcceptAllOut,
                             bool iForce, bool& oUseCandidates);
  /// Whether the radius lies where it should between two rolling supports and a guide edge.
  bool CheckRadiusLocation();

  // ---- Gaps, radius, twist

  /// From a level on, the exact gap; otherwise the largest gap of the supports, grown with the discontinuity of the
  /// normals and the incidence, and never below ten times the resolution.
  bool GetGapMax(int iEnd, double& oGap) override;
  using ZIMTopRibNuplet::GetGapMax;
  /// At that end; 0 without connect piece (from a level on).
  virtual double GetLocalRadius(int iEnd);
  /// Computed once, unless set; a transition is not twisted and leaves the cache alone. oTwist gets the twist found.
  virtual bool IsTwisted(int* oTwist = nullptr);
  void SetTwisted(int iTwist) { _Twist = iTwist; }
  int GetTwisted() const { return _Twist; }
  bool IsDegenerated() const { return _IsDegenerated; }
  void SetIsDegenerated() { _IsDegenerated = true; }
  void SetBlendConvexity(short iConvexity) { _BlendConvexity = iConvexity; }
  short GetBlendConvexity() const { return _BlendConvexity; }
  virtual void ComputeBlendConvexity() { _BlendConvexity = kConvexEdge; }

  // ---- Topology and geometry queries

  /// Whether the section's tracks cross or touch the edge; with iKeepEdgesFirst, a touch on a keep-edge support makes
  /// it not interfering. oBlocked, when given, is set when the ball is blocked there.
  bool IsInterferingWith(ZIMEdge* iEdge, bool iKeepEdgesFirst, bool iWholeTrack, bool* oBlocked = nullptr);
  /// An end vertex at that end that lies on an edge of one support face bounding the other; oSupport gets kFirstSupport
  /// or kSecondSupport, the support whose face carries that edge.
  ZIMVertex* GetTrackVsEdgeIntersection(int iEnd, int& oSupport, bool iOnlyOutOrConfused);
  /// The edges of the blend faces, other than the tracks, that leave an end vertex at that end, with their faces.
  void GetTransEdges(int iEnd, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace& oFaces);
  /// Whether some support lies on a keep edge.
  bool IsOnKeepEdge();
  bool IsKeepEdge(ZIMEdge* iEdge) override;
  /// Whether the track runs along a free edge of the support's shell.
  bool IsOnFreeBorder(int iSupport);
  bool GetIsoparametricCurve(int iTrack, const ZIMCrvParam& iParam, int iFromSupport, int iToSupport, ZIMCurve*& oCurve,
                             ZIMCrvLimits& oLimits, short& oOrientation) override;
  /// The middle of the edge between its vertices.
  virtual void ComputeParamOnCommonCurve(int iDirection, ZIMEdge* iEdge, ZIMCrvParam& oParam);
  /// Regroups the sections cut from the connect by the connexity of their geometry.
  void ManageC1Connexity(ZIMListPtrZIMTopRibNuplet& ioSections);
  /// The limiting element that the section meets; the both-sides draft's own. Here it throws the internal error 14.
  virtual ZIMBody* GetLimitingElement(int iEnd, ZIMCrvParam& oParam, ZIMMathPoint* oPoint);

  // ---- Transversal edges, which close a blend face across the ribbon

  /// The existing edge of the pair's face that joins the end vertices at that side, with those vertices.
  virtual void GetTransEdge(int iSide, int iSupport1, int iSupport2, ZIMEdge*& oEdge, ZIMVertex*& oVertex1,
                            ZIMVertex*& oVertex2);
  /// A new edge from the end vertex on the first support to that on the second, on the isoparametric curve or, with
  /// iOnFace, on a line of the blend face; null when the ends are one vertex or the geometry cannot be made. oCurve,
  /// when given, gets the curve, also with iNoEdge, which makes no edge.
  ZIMEdge* ComputeTransEdge(int iSide, const std::array<int, 2>& iSupports, bool iOnFace, ZIMCurve** oCurve = nullptr,
                            bool iNoEdge = false);
  /// Appends a new body that holds the transversal edge of the two rolling supports at that side.
  void CreateBodyWithTransEdge(int iSide, ZIMListPtrZIMBody& ioBodies);
  /// Appends the bodies of the tracks, then that of the transversal edge: where a diagnosis points.
  void CreateBodies(int iSide, ZIMListPtrZIMBody& ioBodies);
  /// Appends the objects whose last images SetTrackEdgesSharpness asks for: the faces of the section's records and its
  /// support faces whose track edges may be made smooth.
  void AppendSharpnessQuestions(std::vector<ZIMGeometry*>& ioObjects) const;
  /// The support face at that rolling rank whose track edges may be made smooth once sewn, with its position; null
  /// when the rank's tracks are not asked smooth or its support is no face that the section lies in.
  ZIMFace* SmoothTrackFace(const ZIMBlendMacroTool& iMacroTool, int iRank, int& oPosition) const;
  /// Once the skin is sewn, makes smooth the track edges whose support face was sewn onto the blend face as one face.
  void SetTrackEdgesSharpness(const ZIMQRXJournalLasts& iLasts);

  // ---- Computation

  /// The connect of the section, configured and not run; null when none can be made.
  virtual std::unique_ptr<ZIMConnect> CreateOpConnect(int iDirection);
  /// The ribbon model's computation, recovering from errors that twists cause, marking sections to simplify, setting
  /// the exact points, and computing again through a new point when the fillet ends in a point.
  void ComputeNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists,
                      ZIMSupportFlags* ioSplitFlags = nullptr) override;
  /// Runs the connect and makes one section per piece; ioUsedInit and ioUsedExit become -1.
  void ComputeSolOnNuplet(int iDirection, ZIMListPtrZIMTopRibNuplet& oSolutions, int& ioUsedInit,
                          int& ioUsedExit) override;
  virtual bool IsPointedBlendDetectionAfterComputationActivated() { return false; }
  /// Whether the section is pointed at that end, and at which vertex; false here.
  virtual bool AnalyzeIfPointedBlend(int /*iEnd*/, ZIMVertex*& oVertex, bool& oFlag) {
    oVertex = nullptr;
    oFlag = false;
    return false;
  }
  /// For two face supports: the vertices where the faces become tangent, with their orientations; nothing here.
  virtual void AreTangents(const std::array<ZIMTopRibSupport*, 2>& /*iSupports*/, ZIMBody* /*iBody*/,
                           ZIMShell* /*iShell*/, ZIMListPtrZIMCell& /*iCells*/, ZIMListPtrZIMVertex& /*oVertices*/,
                           ZIMRawCollint& /*oOrientations*/) {}
  virtual bool IsSutableCandidateForALE() { return true; }
  bool GetShouldBeSimplified() const { return _ShouldBeSimplified; }

  // ---- Degenerate tracks

  bool DegeneratedTrackAllowed(int /*iSupport*/) override { return true; }
  /// True for a guide support.
  bool DontCareAboutDegeneratedTrackOnSupport(int iSupport) override;

  // ---- Redundancy and marks of the propagation

  /// The section given is recorded only when it is not null.
  void SetRedundantWithRib(ZIMBlendRib* iRib, ZIMBlendNuplet* iNuplet);
  ZIMBlendRib* GetRedundantRib(ZIMBlendNuplet*& oNuplet) const {
    oNuplet = _RedundantNuplet;
    return _RedundantRib;
  }
  void SetAdjacentModeOfInit() { _IsAdjacentModeOfInit = true; }
  void SetTestedForJunction() { _IsTestedForJunction = true; }
  bool TestedForJunction() const { return _IsTestedForJunction; }

 protected:
  /// With no geometric section, its supports set later, and the fields as the class comment says.
  explicit ZIMBlendNuplet(int iNbSupports);

  /// The trace and debug channel of the connect's making.
  static constexpr int kConnectTraceChannel = 9;
  /// The support at that position; a position outside 1 to GetDimension() throws kCodeBadSupportIndex.
  ZIMTopRibSupport* GetSuppChecked(int iPosition) const;

  /// Records that end as snapped onto the faces, once each.
  void SetSnapped(int iEnd, const ZIMListPtrZIMFace& iFaces);
  /// Takes the error, dropping the one held before; for another end it is dropped.
  void SetStoppedBySingularity(int iEnd, ZIMQRXInputError iError);
  /// The tool's geometric section on the piece, with the guides set and each edge guide its own track. With
  /// iGuidesAreEdges a guide that is no edge throws kCodeImpossibleState; otherwise it is given no track. Null, after a
  /// report, when the tool makes none.
  ZIMBlendGeoNuplet* CreateGeoNupletOnGuides(ZIMConnectPiece* iPiece, bool iGuidesAreEdges);

  /// The connect's parameter vector from the contact's parameter slots, in the connect's support order, and back.
  virtual void GetGeoParamFromXParam(ZIMConnect* iConnect, ZIMXParam* iParams, ZIMConnectPoint& oPoint);
  virtual void GetXParamFromGeoParam(ZIMConnect* iConnect, const ZIMConnectPoint& iPoint, ZIMXParam* oParams);
  /// Changes a start point before the connect gets it; nothing here.
  virtual void UpdatePointGeom(ZIMConnectPoint& /*ioPoint*/) {}
  /// The length of the parameter vector: 2 per face support, 1 per edge support.
  virtual int GetGeoPointDimension();
  /// Whether an error of the computation is to be blamed on a twist; false here.
  virtual bool CheckTwistIfSplitEdgePb() { return false; }

  /// Whether the limits of the support's surface, or of an edge support's faces, must be extended.
  bool ShouldExtandGeoLimits(int iSupport);
  /// The p-curves of the edge on its two bumper faces, with their orientations and sides, the covered one first, and
  /// whether one is covered; false when a bumper is missing or not a face.
  bool GetBumperGeoInformations(ZIMTopRibSupport* iSupport, ZIMEdge* iEdge, ZIMConnectEdge& oEdge);
  /// Grows ioLimits, a copy of iLimits, to hold the start contact on the face support, towards the surface's limits.
  void ResizeSurDomainToIncludeInitContact(int iEnd, int iSupport, const ZIMSurLimits& iLimits, ZIMSurLimits& ioLimits,
                                           double iRatio);

 private:
  /// Gives the split flags of the computation to the sections of a single list; a blend section split with more than
  /// one face at its start is to be simplified.
  static void MarkSplitSections(ZIMArrayOfNupletsLists& ioLists, const ZIMSupportFlags& iFlags);
  /// After an error of the computation: when a section is twisted, or while the ribbon's start is searched a support
  /// is bad through a confusion that the split of the edge did not see, the sections computed are flushed and the
  /// error is dropped. False when the error must go on.
  bool FlushesAfterError(const ZIMError& iError, ZIMArrayOfNupletsLists& ioLists);
  /// Whether a twist explains an error of the computation: this section, or from the level Fillet_R17SP4 on a
  /// section of the lists, is twisted. An error of the test itself means no twist.
  bool IsTwistBehindError(const ZIMArrayOfNupletsLists& iLists);

  // The workers of the long operations, in the files of their topics.
  class ConnectBuilder;
  class ContactReading;
  class InitReport;

  /// A face made for an unordered pair of supports; the section holds a reference on it.
  struct FaceRecord {
    ZIMFace* face = nullptr;
    int first = 0;
    int second = 0;
  };
  /// A relimitation ribbon that ends pointed on the section.
  struct PointedRlmRib {
    int side = 0;
    ZIMVertex* vertex = nullptr;
  };

  static constexpr double kNoMeasure = std::numeric_limits<double>::max();

  /// Nullopt while not computed.
  std::optional<bool> GetSpecMatching() const { return _SpecMatching; }
  void SetShouldBeSimplified() { _ShouldBeSimplified = true; }
  /// The section's own position of a rolling rank, which overrides the tool's; ranks beyond the section's list are the
  /// tool's.
  void SetPosRolling(int iRank, int iPosition);
  int GetPosRolling(int iRank) const;
  /// The side of the support on which the skin lies, as an edge of the support sees it.
  virtual short GetEdgeSideToKeep(int iSupport);
  /// Called first by ComputeInitAndExitData; nothing here.
  virtual void CheckIfPointedBlend(int /*iEnd*/) {}

  void SetSmoothLimitingOnConnect(int iSupport);
  /// Appends the support's parameters of that contact at ioCount, which it advances.
  void GetContactParam(int iSupport, int iContact, ZIMConnectPoint& ioPoint, int& ioCount) const;
  /// Walks the sections of the list from this one, in that direction, to the first contact on the support's border.
  void GetNextBorderContact(int iDirection, int iSupport, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd, bool iCyclic,
                            int iIndex, int& oIndex, ZIMSupContact& oContact);
  /// For a contact whose link cell is a vertex: the first edge of the base face at it, else the vertex.
  ZIMCell* GetNewLinkCellFromVertex(const ZIMSupContact& iContact);

  /// What the walk of a face support's border by EdgeMatchingTopo finds before it looks for the edge. First the link
  /// cells of the two border contacts, which match an edge at once, with the cells that the walk goes from and to
  /// (an edge of the face in place of a link at a vertex, when the macro tool looks for edges on the support surface);
  /// then, for any other edge, either one answer or the face's pseudo loop with the walk's ends and way.
  struct BorderRun {
    enum class Stage { kNone, kExits, kWalk };
    Stage stage = Stage::kNone;
    int undecided = 0;
    ZIMCell *afterLink = nullptr, *beforeLink = nullptr, *from = nullptr, *to = nullptr;
    std::optional<int> answer;
    // The walk: from the walker to the stop round the loop of the walker's number, the way given, or once round.
    ZIMEdge* walker = nullptr;
    const ZIMEdge* stop = nullptr;
    ZIMListPtrZIMEdge loop;
    ZIMRawCollint loopNumbers;
    int nbLoops = 0, walkerLoop = 0, offLoop = 0;
    short way = 1;
    bool goesRound = false;
  };

  /// The walks that the edges of one test share (see BorderRunSharing), one a support, with the sections they were
  /// walked along.
  struct SharedBorderRuns {
    bool isKeyed = false;
    ZIMRawCollPV* nuplets = nullptr;
    int start = 0;
    int end = 0;
    bool isCyclic = false;
    std::array<BorderRun, kMaxNbSupports + 1> runs;
  };
  /// While it lives, EdgeMatchingTopo keeps the walk of each support's border that it makes on the section, and reads
  /// it again for the next edges tested along the same sections: between the edges of one test nothing that a walk
  /// reads changes (only the supports' marks are set). Its end drops them. Not under the debug displays of the walks.
  class BorderRunSharing {
   public:
    explicit BorderRunSharing(ZIMBlendNuplet& ioSection);
    BorderRunSharing(const BorderRunSharing&) = delete;
    BorderRunSharing& operator=(const BorderRunSharing&) = delete;
    ~BorderRunSharing() {
      if (_Section._SharedBorderRuns == &_Runs) _Section._SharedBorderRuns = nullptr;
    }

   private:
    ZIMBlendNuplet& _Section;
    SharedBorderRuns _Runs;
  };
  /// The shared walk of the support along those sections, or null when none may be kept for them.
  BorderRun* FindSharedBorderRun(int iSupport, ZIMRawCollPV* iNuplets, const int* iStart, const int* iEnd,
                                 bool iCyclic);
  /// The walk's first stage, for the support along those sections.
  void FindBorderExits(int iSupport, ZIMRawCollPV* iNuplets, int* iStart, int* iEnd, bool iCyclic, BorderRun& oRun);
  /// The walk's second stage, for an edge that neither link is. False, with the run left as it was, where a null is
  /// reported (which each edge then reports again); it may throw, as the walk does.
  bool FindBorderWalk(int iSupport, BorderRun& ioRun);
  bool IsInterferingWith(int iSupport, ZIMEdge* iEdge, bool iWholeTrack, bool* oBlocked);

  ZIMPerEnd<bool> _IsTestedForCycle;
  ZIMPerEnd<bool> _IsSnapped;
  ZIMPerEnd<ZIMListPtrZIMFace> _SnappedFaces;
  ZIMPerEnd<std::optional<ZIMQRXInputError>> _SingularityErrors;
  /// Empty unless overridden; a stored 0 counts.
  ZIMRawCollint _RollingPositions;
  std::optional<bool> _SpecMatching;
  std::array<double, 2> _SpecMeasures{kNoMeasure, kNoMeasure};
  int _Twist = kTwistNotComputed;
  /// The section's own mark, of the older levels.
  bool _IsIsoTopoSpecMatching = false;
  ZIMPerEnd<bool> _HasStoppingFace;
  std::vector<FaceRecord> _Faces;
  /// Support s, side k (1 or 2) at 2 s - 3 + k.
  std::array<ZIMRlmRib*, kNbRlmRibs> _RlmRibs{};
  short _BlendConvexity = kConvexEdge;
  bool _IsDegenerated = false;
  std::vector<PointedRlmRib> _PointedRlmRibs;
  ZIMBlendRib* _RedundantRib = nullptr;
  ZIMBlendNuplet* _RedundantNuplet = nullptr;
  ZIMEdgeRibbon* _OriginalSA = nullptr;
  bool _ShouldBeSimplified = false;
  bool _IsAdjacentModeOfInit = false;
  bool _IsTestedForJunction = false;
  /// While ComputeNuplets runs: where the section as it came goes, once the start finds the fillet pointed, for the
  /// computation through the pointed end. Null at other times.
  std::unique_ptr<ZIMTopRibNuplet>* _PointedRestart = nullptr;
  /// While a BorderRunSharing lives: its walks. Null at other times.
  SharedBorderRuns* _SharedBorderRuns = nullptr;
};
