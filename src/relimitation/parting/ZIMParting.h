#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMOrderedMap.h"
#include "frame/ZIMTopRibObject.h"
#include "ribbon/model/ribbon_types.h"

class ZIMDistanceMinPtSur;
class ZIMFilletCrossPartingLinker;
class ZIMPlane;
class ZIMTopPropagationEdge;
class ZIMTopologicalOperator;
struct ZIMScar;

/// The parting (limiting) elements of one operation, and where faces, edges and sections stand against them.
///
/// A parting is a set of faces of a limiting shell, with an orientation, an "until" flag, a smart-cross mode and a
/// report kind; one object holds one or several, numbered from 1 in the order given. It is set up against the
/// *initial shell*, the shell whose ribbons the partings limit: SetInitialData brings all shells into one working
/// body, IntersectWithInitialShell cuts each parting with it and, when some do meet it, DisconnectParting and
/// DisconnectInitialEdges type every piece of the partings by its side and record the edges of the initial shell that
/// a parting cuts. From then on the queries answer from those tables: *typed mode*. While no parting meets the initial
/// shell (typed count 0) every listed face counts as kPartingOut and every parting shell as a side-2 shell; before the
/// intersection no face is a parting face for the typed queries.
///
/// Parting types are the kParting bits: kPartingIn (side 1, where the parting's oriented normal points), kPartingOut
/// (side 2), kPartingCross (on the parting or its border, with the side beside it when combined), kPartingUnknown.
///
/// It refers to its bodies, shells, faces, configuration and operator without owning them; it owns its tables, the
/// distance operator it last made, its journal when that is private, and the references it holds on the scar edges.
/// CleanUp releases all that; the destructor runs it. Broken preconditions throw kCodeImpossibleState; a null met while
/// walking a list is reported, and the operation answers a neutral value.
class ZIMParting : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMParting);

  /// Smart-cross modes; any other non-zero value is a smart cross parting.
  static constexpr int kPlainParting = 0;
  static constexpr int kSmartCrossOnBoundary = 2;
  /// Report kinds: a parting's face duplications are journaled as modifications (item 23), or as creations (21).
  static constexpr int kReportDuplicationAsModification = 1;
  static constexpr int kReportDuplicationAsCreation = 2;
  /// Which ends of an edge lie on a parting. Bits.
  static constexpr int kNoEndOnParting = 0;
  static constexpr int kStartOnParting = 1;
  static constexpr int kEndOnParting = 2;
  static constexpr int kBothEndsOnParting = kStartOnParting | kEndOnParting;
  /// In place of the index of a parting: any of them.
  static constexpr int kAnyParting = 0;

  /// Registers parting 1 as Add does, and traces "ZIMParting : iPartingOri = " with the orientation. A null body or an
  /// empty face list is reported, and leaves the object empty.
  ZIMParting(ZIMBody* iWorkingBody, ZIMBody* iPartingBody, const ZIMListPtrZIMFace& iFaces, short iOrientation,
             ZIMQRXJournalList* iJournal, int iReportKind, bool iUntil, int iSmartCrossMode,
             ZIMFilletCrossPartingLinker* iLinker);
  ZIMParting(const ZIMParting&) = delete;
  ZIMParting& operator=(const ZIMParting&) = delete;
  /// CleanUp.
  ~ZIMParting() override;

  // ---- Partings and set-up -----------------------------------------------------------------------------------------

  /// Appends a parting, and makes the object untyped again. Traces "ZIMParting : iOrientation = ". A null body or an
  /// empty face list throws kCodeImpossibleState.
  void Add(ZIMBody* iPartingBody, const ZIMListPtrZIMFace& iFaces, short iOrientation, int iReportKind, bool iUntil,
           int iSmartCrossMode, ZIMFilletCrossPartingLinker* iLinker);
  /// Also switches on the memory of cut-edge types from a level on.
  void SetSoftwareConfiguration(ZIMSoftwareConfiguration* iConfig);
  /// A null operator throws "TopOpIntRibbonInternalError".
  void SetRibTopOp(ZIMRibTopOp* iOperator);
  /// Replaces the journal of every change the parting makes; the first form takes it over.
  void SetPrivateJournal(std::unique_ptr<ZIMQRXJournalList> iJournal);
  void SetPrivateJournal(ZIMQRXJournalList* iJournal);
  ZIMQRXJournalList* GetPartingJournal() const { return _Journal; }
  /// A second journal, for the edges made when the initial shell is disconnected.
  void SetEdgeReporting(ZIMQRXJournalList* iJournal) { _EdgeReportingJournal = iJournal; }
  void UnsetEdgeReporting() { _EdgeReportingJournal = nullptr; }
  /// A configuration and an initial shell are set.
  bool IsInitialised() const;

  /// Brings the initial shell and every parting shell into the working body (copying those of other bodies), and
  /// separates them. With iInternal a copied initial shell is the parting's, which CleanUp removes. A released error
  /// becomes "TopOpInPartingCannotBeUsed_ERR_6105".
  void SetInitialData(ZIMBody* iBody, ZIMShell* iInitialShell, bool iInternal);
  /// Intersects each parting with the initial shell, once, and answers how many meet it. With iDanglingMeansNone a
  /// parting whose scars all dangle does not count. A released error becomes "TopOpInPartingCannotBeUsed_ERR_6105".
  int IntersectWithInitialShell(bool iDanglingMeansNone);
  /// Disconnects each parting shell that meets the initial shell, in the working body.
  void DisconnectParting();
  /// Disconnects the initial shell along the scars, types the parting faces and records the cutting edges. A piece on
  /// side 1 of a parting without orientation, or pieces on the shell that disagree, throw
  /// "TopOpInPartingOrientation_ERR_6160"; an undetermined piece "TopOpInLimitingVsInitialBody_ERR_6103".
  void DisconnectInitialEdges();
  /// Duplicates the parting faces of the mask (but the excluded) that are shared, journaled in iJournal (null: the
  /// parting's), and puts the copies in their place.
  void SmartDuplicatePartingFaces(int iMask = kPartingIn | kPartingOut | kPartingCross,
                                  const ZIMListPtrZIMFace* iExcluded = nullptr, ZIMQRXJournalList* iJournal = nullptr);

  // ---- Modes -------------------------------------------------------------------------------------------------------

  /// Of parting 1, or of parting iIndex.
  bool IsPartingUntil() const;
  bool IsPartingUntil(int iIndex) const;
  void ForcePartingUntil() { _IsUntilForced = true; }
  void UnforcePartingUntil() { _IsUntilForced = false; }
  /// Forced, and parting 1 is "until".
  bool IsPartingUntilForced() const;
  /// With kAnyParting, whether any parting is.
  bool IsSmartCrossParting(int iIndex) const;
  /// Whether parting iIndex is kSmartCrossOnBoundary; oLinker gets the linker.
  bool IsCrossPartingOnBoundary(int iIndex, ZIMFilletCrossPartingLinker** oLinker = nullptr) const;
  void SetSpecialProrityMode(bool iIsOn) { _IsSpecialPriorityMode = iIsOn; }
  bool GetSpecialProrityMode() const { return _IsSpecialPriorityMode; }
  /// The parting types of a ribbon's sections changed side.
  bool DoesPartingCutOneRib() const { return _CutsOneRib; }
  /// Two parting shells cross each other.
  bool CollisionHasBeenDetected() const { return _IsCollisionDetected; }
  /// CleanUp then leaves the initial shell alone.
  void UnsetInitialShellIsInternal() { _IsInitialShellInternal = false; }

  // ---- Orientation -------------------------------------------------------------------------------------------------

  /// -1, +1, or 0 while not set.
  short GetOrientation(int iIndex) const;
  /// A change of a set orientation turns the pieces that lie on the initial shell over: types 5 and 6 exchange, and
  /// their shells change list.
  void SetOrientation(int iIndex, short iOrientation);
  /// For a face of a parting shell: the parting's orientation for kPartingIn in the mode, its opposite for kPartingOut;
  /// else kNoOrientation. A null face throws kCodeImpossibleState.
  short GetRelativeOrientation(int iMode, ZIMFace* iFace) const;

  // ---- Faces, shells and cutting edges -----------------------------------------------------------------------------

  /// With its type.
  bool IsPartingFace(ZIMFace* iFace, int* oType = nullptr) const;
  /// kPartingUnknown for a face that is none.
  int GetPartingFaceType(ZIMFace* iFace) const;
  /// kPartingIn for a side-1 shell, kPartingOut for a side-2 shell.
  bool IsPartingShell(ZIMShell* iShell, int* oType = nullptr) const;
  int GetPartingShellType(ZIMShell* iShell) const;
  /// The shell that holds the parting face, with its parting's index; null for a face that is none.
  ZIMShell* GetPartingShell(ZIMFace* iFace, int* oIndex = nullptr) const;
  /// Appends the side-1 shells for a mask with kPartingIn (or 0), then the side-2 ones for kPartingOut (or 0).
  void GetAllPartingShells(ZIMListPtrZIMShell& ioShells, int iMask = 0) const;
  /// The parting of the shell. A null shell is reported and gives 0; a shell of no parting throws kCodeImpossibleState.
  int GetNumParting(ZIMShell* iShell) const;
  ZIMShell* GetInitialShell() const { return _InitialShell; }
  /// The working body once an initial shell is set; else null.
  ZIMBody* GetBodyOfInitialShell() const;
  /// The body of the face's parting, or null.
  ZIMBody* GetBodyOfPartingShell(ZIMFace* iFace) const;
  /// Appends parting iIndex's faces as given, each with its orientation in its shell of the caller's body.
  void GetInitialPartingFaces(int iIndex, ZIMListPtrZIMFace& ioFaces, ZIMRawCollint& ioOrientations) const;
  /// Appends the typed parting faces whose type shares a bit with the mask (not the side-1 faces of a parting on the
  /// boundary); untyped, all of them for a mask with kPartingOut.
  void GetPartingFaces(int iMask, ZIMListPtrZIMFace& ioFaces) const;
  /// Empties the list, then lists the faces of exactly that type in parting iIndex.
  void GetPartingFaces(int iType, int iIndex, ZIMListPtrZIMFace& oFaces) const;
  /// With the face of the initial shell that it cuts, and its orientation against the parting pieces (0 when they
  /// disagree).
  bool IsCuttingEdge(ZIMEdge* iEdge, ZIMCell** oCell = nullptr, short* oOrientation = nullptr) const;
  /// Appends the cutting edges on the face, in table order, their orientations, and the number of edges in each wire
  /// (0 when none matched; nothing at all without cutting edges).
  void GetCuttingEdges(ZIMFace* iFace, ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint* ioOrientations = nullptr,
                       ZIMRawCollint* ioGroupSizes = nullptr) const;
  /// Whether the cell lies on the boundary of a typed parting face.
  bool IsBorderOfPartingFace(ZIMCell* iCell) const;
  /// The face of the initial shell that a parting face lies on; null for a face without record.
  ZIMFace* GetSupportFaceOnInitialShell(ZIMFace* iFace, int* oType = nullptr) const;
  /// Whether the face has a record, whose type and support face it then sets.
  bool SetSupportFaceOnInitialShell(ZIMFace* iFace, int iType, ZIMFace* iSupport);
  /// The parting face that lies on that face of the initial shell (the last in table order), with its type.
  ZIMFace* GetConfusedPartingFace(ZIMFace* iFace, int* oType = nullptr) const;
  /// The parting face across the edge on the other side from the given face (or from the parting face lying on it);
  /// with iSwap, from side 2 towards the pieces on the shell.
  ZIMFace* GetOutPartingFace(ZIMFace* iFace, ZIMEdge* iEdge, ZIMShell** oShell = nullptr, bool iSwap = false) const;

  // ---- Maintenance -------------------------------------------------------------------------------------------------

  /// The new body replaces the old one everywhere; the initial shell stops being internal.
  void UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew);
  /// Forgets a shell that was removed.
  void UpdateWithRemovedShell(ZIMShell* iShell);
  /// Releases the scars, the tables, the typed shells and the copies that the parting made, and forgets everything.
  /// Errors of the error family met while cleaning disconnect information are dropped. Nothing without a working body.
  void CleanUp();

  // ---- Lying on the partings, and the types of ribbons -------------------------------------------------------------

  /// The parting that the vertex lies on (1 for any, below a level), or 0. Appends the parting faces met, and gives the
  /// edge or vertex through which it touches a parting border. An ambiguous contact, or one on two partings, throws
  /// "TopOpInPartingCannotBeUsed_ERR_6105".
  int IsLyingOnParting(ZIMVertex* iVertex, ZIMListPtrZIMFace& ioFaces, ZIMEdge*& oEdge, ZIMVertex*& oVertex);
  /// Which ends lie on a parting: kNoEndOnParting, kStartOnParting, kEndOnParting or kBothEndsOnParting; oType is the
  /// side that the edge runs on, or kPartingCross when it lies on the parting. Null ends stand for the edge's own.
  int IsLyingOnParting(ZIMEdge* iEdge, ZIMVertex* iStart, ZIMVertex* iEnd, int& oType);
  /// The types of an edge chain (orientations 1 or -1), propagated from where it meets a parting; edges that meet none
  /// keep their preset types.
  void GetPartingTypesForWire(const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iOrientations,
                              ZIMRawCollint& ioTypes);
  /// Whether the edge, as a chain of its own, runs elsewhere than on side 2.
  bool EdgeIsInOrUnknown(ZIMEdge* iEdge);
  /// Removes from an edge propagation the edges of side 2, appended to ioRemoved. An empty propagation throws
  /// "TopOpInPartingCannotBeUsed_ERR_6105".
  void UpdateSA(ZIMTopPropagationEdge* ioPropagation, ZIMListPtrZIMEdge* ioRemoved);
  /// Sets the parting type of every section on that support, propagated along the ribbon. A section that lies on a
  /// parting where the types do not allow it sets oHasFailed, or throws "TopOpInPartingCannotBeUsed_ERR_6105" without.
  void UpdatePartingTypesOfNuplets(ZIMTopRib* iRibbon, int iSupport, bool* oHasFailed);
  void UpdatePartingTypesOfNuplets(const ZIMListPtrZIMTopRibNuplet& iSections, int iSupport);
  /// One type per section 1..iLast on the support: kPartingUnknown before iFirst, and from it the sections' types,
  /// completed from the cut faces and propagated. A range outside the ribbon throws kCodeImpossibleState.
  ZIMRawCollint GetPartingTypesOfNuplets(int iFirst, int iLast, int iSupport, ZIMTopRib* iRibbon);
  /// Records whether two parting shells cross.
  void CheckPartingsCollision();
  /// When partings collide: a shell among iShells (not excluded, and not on a surface of theirs) that meets iShell
  /// throws "TopOpInMultiLimitingIntersection_ERR_6164".
  void CheckPartingsCollision(ZIMShell* iShell, const ZIMListPtrZIMShell& iShells, const ZIMListPtrZIMShell& iExcluded);
  /// Adds to ioBox the box of each parting: of its plane, about the images of iBox's corners (along iDirection when
  /// given), scaled by 4; else of its body.
  void ComputePartingBox(const ZIMMathBox& iBox, ZIMMathBox& ioBox, const ZIMMathVector* iDirection) const;

  // ---- Cut edges of the initial faces ------------------------------------------------------------------------------

  /// The modes of the classification at one vertex: the first, at the vertices of a cut edge, or again at those of an
  /// edge along a parting's border, which also takes a parting face of side 1 at the edge.
  static constexpr int kFirstClassification = 0;
  static constexpr int kClassificationAlongBorder = 1;
  /// Classifies the face's edges at one vertex of a cut edge, appending them and, with ioTypes, their types.
  void GetCutEdgesOfInitialFaceSingle(ZIMFace* iFace, ZIMEdge* iCutEdge, ZIMVertex* iVertex, ZIMListPtrZIMEdge& ioEdges,
                                      ZIMRawCollint* ioTypes, int iMode);
  /// The cut edges of one face of the initial shell with their types; with iCheck a type left kPartingUnknown throws
  /// kCodeImpossibleState.
  void GetCutEdgesOfInitialFace(ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges, ZIMRawCollint& oTypes, bool iCheck);
  /// The same for the whole initial shell.
  void GetAllCutEdgesOfInitialBody(ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint* ioTypes = nullptr);
  /// The edges of the face's pseudo loop, each with its position against the partings (kPartingUnknown when the face
  /// is not cut, which oIsNotCut then says), their loop numbers and the number of loops.
  void GetEdgesPositionVsParting(ZIMFace* iFace, bool& oIsNotCut, bool& oIsConfused, ZIMListPtrZIMEdge& oEdges,
                                 ZIMRawCollint& oTypes, ZIMRawCollint* oLoopNumbers, int* oNbLoops);
  /// The edges of the face that a parting face shares. A null face throws "TopOpIntRibbonInternalError".
  ZIMListPtrZIMEdge GetConfusedEdges(ZIMFace* iFace);
  /// The modes of the search for surrounding candidates: among the cut edges only, or, when none is found, on along
  /// the face that a parting piece lies on as well.
  static constexpr int kAmongCutEdges = 0;
  static constexpr int kAlongConfusedParting = 1;
  /// At a vertex of the edge, the next edge of the wanted type, with the face it lies on and the face across it.
  bool GetSurroundingCandidatesOfInitialShell(ZIMEdge* iEdge, ZIMVertex* iVertex, int iWantedType, ZIMEdge*& oEdge,
                                              ZIMFace*& oFace, ZIMFace*& oOther, int iMode);
  /// Appends the faces of the initial shell along the cutting edges at a vertex or a cutting edge, with their edges.
  void GetSupportCandidatesOfInitialShell(ZIMCell* iCell, ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMFace& ioFaces);
  /// The cutting edges at the vertex on each side of the edge, with their parting faces when asked.
  void GetDataForExtrSupport(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iFace, ZIMFace* iSecondFace,
                             ZIMListPtrZIMEdge& oEdges1, ZIMListPtrZIMEdge& oEdges2,
                             ZIMListPtrZIMFace* oFaces1 = nullptr, ZIMListPtrZIMFace* oFaces2 = nullptr);

 private:
  /// Whether a parting meets the initial shell, once its intersection is computed; one that meets it counts 1.
  static constexpr int kIntersectionNotComputed = -1;
  static constexpr int kMissesInitialShell = 0;
  static constexpr int kMeetsInitialShell = 1;

  /// One parting, in the order given.
  struct Entry {
    /// The working body once set up, else the body that holds it.
    ZIMBody* body = nullptr;
    ZIMBody* callerBody = nullptr;
    /// Its first face in the parting faces, from 1.
    int firstFace = 0;
    /// Null until set up, and again once cut into typed pieces or removed.
    ZIMShell* shell = nullptr;
    short orientation = 0;
    int smartCrossMode = kPlainParting;
    int intersectionState = kIntersectionNotComputed;
    bool isUntil = false;
    /// The plane of its one planar face; else null.
    ZIMPlane* plane = nullptr;
    int reportKind = 0;
  };
  struct FaceRecord {
    int type = kPartingUnknown;
    /// The face of the initial shell it lies on; the face itself on a boundary parting; else null.
    ZIMFace* supportFace = nullptr;
    int partingIndex = 0;
  };
  struct CuttingEdgeRecord {
    /// The face of the initial shell that it runs on.
    ZIMCell* cell = nullptr;
    short orientation = 0;
    /// The chain of cutting edges it belongs to, from 1.
    int wireIndex = 0;
  };

  /// Appends the parting and makes the object untyped again; false, after a report, for a parting of one null face,
  /// which is appended but changes nothing else.
  bool RegisterParting(ZIMBody* iPartingBody, const ZIMListPtrZIMFace& iFaces, short iOrientation, int iReportKind,
                       bool iUntil, int iSmartCrossMode, ZIMFilletCrossPartingLinker* iLinker);
  const Entry& GetEntry(int iIndex) const;
  Entry& GetEntry(int iIndex);
  int GetNbPartings() const;
  /// The position of parting iIndex's last face in the parting faces.
  int GetLastFace(int iIndex) const;
  /// The intersection found no parting that meets the initial shell.
  bool IsUntypedMode() const;
  /// The shells typed on either side go out of the parting bodies that hold them, and the side lists are emptied.
  void TakeTypedShellsOut(ZIMTopologicalOperator& ioOperator);
  /// Destroys the scar edges, dropping the references held on them.
  void ReleaseScarEdges(ZIMTopologicalOperator& ioOperator);
  void RemoveInternalInitialShell();
  /// Unsets the pieces of the scars that dangle inside a parting face; answers how many scars dangle whole.
  int RemoveDanglingScarPieces(ZIMTopologicalOperator& ioOperator, ZIMShell* iPartingShell,
                               const std::vector<ZIMScar>& iScars);
  /// The position of a face against the volume the initial shell bounds, from its free vertices and edges.
  short PositionOfUndeterminedFace(ZIMTopologicalOperator& ioOperator, ZIMFace* iFace) const;
  /// Cleans, empties and removes the shell of a parting whose pieces are typed.
  void DismantlePartingShell(ZIMTopologicalOperator& ioOperator, Entry& ioEntry, bool iFromFactory);
  /// The one face of the initial shell that the edge runs on, if it is a cutting edge; else null.
  ZIMFace* SingleFaceSupport(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge) const;
  /// The normal of the parting face at the vertex, located through the cell, turned by the face's side in its parting
  /// shell and by its parting's orientation: it points to side 1. Throws kCodeImpossibleState when it cannot be made.
  ZIMMathVector GetOrientedNormal(ZIMFace* iPartingFace, const ZIMCell* iThrough, ZIMVertex* iVertex) const;
  /// The faces of the initial shell that a cutting edge runs on: its record's face, or the two faces it bounds.
  ZIMListPtrZIMFace GetFacesOfCuttingEdge(ZIMEdge* iEdge, const CuttingEdgeRecord& iRecord) const;
  /// The side of the partings that a border edge of the face leaves the vertex to, against the pieces along the cut
  /// edge and their oriented normals; by the curvatures where it is tangent, and by the distance test when allowed.
  int ClassifyLeavingEdge(ZIMFace* iFace, ZIMEdge* iCutEdge, ZIMVertex* iVertex, ZIMEdge* iEdge,
                          const ZIMListPtrZIMFace& iPartingFaces, const std::vector<ZIMMathVector>& iNormals,
                          double iTolerance, bool iHasSignature);
  /// Where the edge leaves the vertex tangent to the parting face: -1 when the parting bends more towards side 1 than
  /// the face across the edge, +1 when that face does, 0 when they bend alike or there is no face across.
  double SideByCurvatures(ZIMFace* iFace, ZIMEdge* iCutEdge, ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iPartingFace,
                          const ZIMMathVector& iDirection, const ZIMMathVector& iNormal);
  /// The side of the parting face that the edge runs to, from the first of its points beyond the gaps.
  int SideByDistance(ZIMEdge* iEdge, ZIMVertex* iVertex, ZIMFace* iPartingFace, const ZIMMathVector& iNormal,
                     double iTolerance);
  /// The pieces of the partings along the cut edge that the face's edges at its vertex are typed against: those of side
  /// 2, or else one of side 1 in the mode along a border. False when there is nothing to type against in the first
  /// mode, or, with the memory of cut-edge types, in any; throws kCodeImpossibleState for none otherwise, or for more
  /// than two.
  bool FindPartingFacesAlongCutEdge(ZIMEdge* iCutEdge, int iMode, ZIMListPtrZIMFace& oPartingFaces) const;
  /// Appends the border edges of the face that leave the vertex, once each, but the cut edge, cutting edges and closed
  /// edges; with oTypes, each with the side of the partings it leaves to (kPartingCross along a parting's border).
  void GatherLeavingBorderEdges(ZIMFace* iFace, ZIMEdge* iCutEdge, ZIMVertex* iVertex,
                                const ZIMListPtrZIMFace& iPartingFaces, const std::vector<ZIMMathVector>& iNormals,
                                double iTolerance, bool iHasSignature, ZIMListPtrZIMEdge& oEdges,
                                ZIMRawCollint* oTypes);
  /// The type of the parting pieces that the edge rests on: of side 2 for a convex edge, of side 1 for a concave one;
  /// none for an edge with fewer than two faces on the initial shell or that is neither. An edge of unknown sharpness
  /// throws kCodeImpossibleState.
  std::optional<int> PartingTypeRestingOn(ZIMEdge* iEdge);
  /// The first parting face of that type among the faces that the edge bounds and the face of its cutting record,
  /// which oExamined gets; null unless one of them lies on the initial shell. A cutting record on no face throws
  /// kCodeImpossibleState.
  ZIMFace* FindPartingFaceBeside(ZIMEdge* iEdge, int iWantedType, ZIMListPtrZIMFace& oExamined) const;
  /// Merges the types found at one vertex into the result, through the memory of cut-edge types when it is on.
  void MergeCutEdgeTypes(const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iTypes, ZIMListPtrZIMEdge& ioEdges,
                         ZIMRawCollint& ioTypes);

  // Set-up steps, per parting
  void SetInitialData(int iIndex, ZIMBody* iBody, ZIMShell* iInitialShell);
  /// The copy takes the place of the original among the faces of parting iIndex.
  void ReplacePartingFace(int iIndex, ZIMFace* iOriginal, ZIMFace* iCopy);
  int IntersectWithInitialShell(int iIndex, bool iDanglingMeansNone);
  /// Keeps every scar edge, with a reference.
  void SaveIntersectionScar(const ZIMListPtrZIMEdge& iEdges);
  void DisconnectParting(int iIndex);
  /// Types the pieces of one cut parting shell, and dismantles the shell.
  void UpdateCutPartingFaces(int iIndex);
  /// Sorts the faces of a parting on the boundary of the initial shell.
  void UpdateCutPartingFacesOnBoundary(int iIndex);
  /// The typing of every parting that meets the initial shell.
  void UpdateCutPartingFaces();
  /// A new typed shell of the group, which gets face records.
  void InsertFaces(const ZIMListPtrZIMFace& iFaces, int iType, int iIndex);
  // The steps of GetAllCutEdgesOfInitialBody; each is false when it met a null, which it reported.
  /// The edges of the initial faces about each cutting edge, typed from its pieces; those that cross a parting lie on
  /// it and go to ioLyingEdges.
  bool CollectCutEdgesRoundCuttingEdges(ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint& ioTypes,
                                        ZIMListPtrZIMEdge& ioLyingEdges);
  /// The edges that the side-2 pieces share with faces that are not parting faces: they lie on the partings.
  bool CollectEdgesOnPartings(ZIMListPtrZIMEdge& ioLyingEdges);
  /// Whether the edge, not a cutting edge, bounds more than two faces, one of them not a parting face.
  bool BoundsAFaceBesideThePartings(ZIMEdge* iEdge) const;
  /// Round each lying edge, the edges of the initial faces that it bounds, typed from its pieces.
  void CollectCutEdgesRoundLyingEdges(const ZIMListPtrZIMEdge& iLyingEdges, ZIMListPtrZIMEdge& ioEdges,
                                      ZIMRawCollint& ioTypes);

  // The steps of IsLyingOnParting(ZIMVertex*, ...).
  /// Appends the parting faces round a vertex of the body: all of them, or the first.
  void CollectPartingFacesAround(ZIMVertex* iCentre, bool iAll, ZIMListPtrZIMFace& ioFound);
  /// Appends the parting faces along the border edge of a parting: without iAll the piece of side 2, or else the
  /// first parting face; with iAll every one. None is impossible (kCodeImpossibleState).
  void CollectPartingFacesAlongBorder(ZIMEdge* iEdge, bool iAll, ZIMListPtrZIMFace& ioFound);
  /// The one parting that all the faces belong to, 0 when none does; two throw "TopOpInPartingCannotBeUsed_ERR_6105".
  int GetSinglePartingOfFaces(const ZIMListPtrZIMFace& iFaces);

  // The steps of IsLyingOnParting(ZIMEdge*, ...).
  /// What the vertex test found at one end of an edge: the parting faces, and the edge or vertex of their border.
  struct EndContact;
  /// Whether the edge runs on a parting face or along the border of one: through the cells it is recorded on, or, with
  /// none, itself, as an edge that a parting shares.
  bool RunsOnParting(ZIMEdge* iEdge) const;
  /// The side to which the edge leaves an end that lies on a parting, its tangent turned back with iBackwards, against
  /// the parting faces found there (the first only, without iAll); iCurrent where none tells. Faces that tell opposite
  /// sides throw "TopOpInPartingCannotBeUsed_ERR_6105", a tangent that cannot be evaluated kCodeImpossibleState.
  int SideLeftAt(ZIMEdge* iEdge, const EndContact& iEnd, bool iBackwards, int iCurrent, bool iAll,
                 double iTolerance) const;

  /// The typing of a ribbon's sections afresh, when the propagated types leave some unknown.
  class SectionTyping;

  /// The cutting-edge table, chained into wires.
  void UpdateCuttingEdges();
  struct CuttingEdgeCollection;
  /// Collects the cutting edges of the typed shells of one side, iPassFactor being 1 for side 2 and -1 for side 1.
  void CollectCuttingEdges(ZIMTopologicalOperator& ioOperator, const ZIMListPtrZIMShell& iShells, int iPassFactor,
                           CuttingEdgeCollection& ioCollection);
  /// Collects the cutting edges among the edges of the face's loops.
  void CollectCuttingEdgesOfFace(ZIMTopologicalOperator& ioOperator, ZIMFace* iFace, short iFaceOrientation,
                                 int iPassFactor, CuttingEdgeCollection& ioCollection);
  /// Records an edge, used with the sign iLocalSign in a face of the parting of orientation iPartingOrientation, when
  /// it runs on one face of the initial shell (another face for an edge met before throws kCodeImpossibleState). An
  /// edge met again keeps its orientation only when the two meetings agree, else its orientation becomes 0.
  void NoteCuttingEdge(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge, int iLocalSign, short iPartingOrientation,
                       int iPassFactor, CuttingEdgeCollection& ioCollection);
  /// Chains the collected edges into wires, whose rank numbers the chains, and enters them in the cutting-edge table
  /// in the order of their wires; the wires are then removed.
  void ChainCuttingEdges(CuttingEdgeCollection& ioCollection);
  /// The per-section step of the typing of a ribbon's sections.
  void UpdatePartingTypesOfNuplets(ZIMTopRibNuplet* iNuplet, int iSupport, int& ioRunningType,
                                   const ZIMListPtrZIMTopRibNuplet& iSections, int& ioFirstPending, int iIndex,
                                   bool* oHasFailed, ZIMListPtrZIMGeometry* ioShown);

  ZIMBody* _WorkingBody = nullptr;
  std::vector<Entry> _Partings;
  /// The faces of all partings, in parting order; entries are replaced when a face is duplicated.
  ZIMListPtrZIMFace _PartingFaces;
  /// The faces as the callers gave them, never replaced.
  ZIMListPtrZIMFace _CallerFaces;
  ZIMShell* _InitialShell = nullptr;
  ZIMOrderedMap<ZIMFace*, FaceRecord> _FaceRecords;
  ZIMOrderedMap<ZIMEdge*, CuttingEdgeRecord> _CuttingEdges;
  ZIMListPtrZIMShell _Side2Shells;
  ZIMListPtrZIMShell _Side1Shells;
  ZIMFilletCrossPartingLinker* _Linker = nullptr;
  /// -1 before the intersection; then the number of partings that meet the initial shell, 0 being untyped mode.
  int _TypedCount = -1;
  bool _AreShellsDuplicated = false;
  ZIMRibTopOp* _RibTopOp = nullptr;
  /// Each holds one reference.
  ZIMListPtrZIMEdge _ScarEdges;
  bool _IsCollisionDetected = false;
  /// The last one made by the cut-edge classification.
  std::unique_ptr<ZIMDistanceMinPtSur> _DistanceOperator;
  ZIMQRXJournalList* _Journal = nullptr;
  std::unique_ptr<ZIMQRXJournalList> _OwnedJournal;
  ZIMQRXJournalList* _EdgeReportingJournal = nullptr;
  ZIMSoftwareConfiguration* _Config = nullptr;
  bool _IsSpecialPriorityMode = false;
  bool _IsUntilForced = false;
  bool _CutsOneRib = false;
  bool _HasCutEdgeTypeMemory = false;
  ZIMListPtrZIMEdge _RememberedCutEdges;
  ZIMRawCollint _RememberedCutEdgeTypes;
  bool _IsInitialShellInternal = false;
  bool _IsDestroyed = false;
};
