#pragma once

#include <array>
#include <memory>
#include <vector>

#include "fillet/blend/ZIMBlendRib.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMSurParam.h"
#include "relimitation/loop/ZIMBlendRlm.h"

class ZIMBlendMacroTool;
class ZIMBlendParams;
class ZIMBlendSmoothIntersect;
class ZIMBlendTopOp;
class ZIMFilletRlmPunch;
class ZIMPlane;
class ZIMPlanarRibMaker;
class ZIMRlmNuplet;
ZIM_DECLARE_LIST(ZIMBlendRib);
ZIM_DECLARE_LIST(ZIMLocalSelection);

/// The relimitation of a fillet run: the relimitation ribbons that trim the fillet skin against the body, closed into
/// loops by the multi-ribbon relimitation loop, and what the blend operator asks of them around that loop. At a free
/// end of a fillet ribbon it closes the skin (min: a planar closing ribbon across the skin; max: an edge or a ribbon
/// joining the two skin contacts on the body; none: the two relimitation ribbons joined directly), cuts the supports
/// from the end across the face (support ribbons, or one punch for all ends), lengthens ribbons that meet on an ignored
/// sharp edge, runs the vertex blends, and names the edges it made in the journal.
///
/// The blend operator makes one per run, is its master, and must outlive it; the operator calls the entry points in
/// the order it chooses, and the base's Run calls the hooks. Like the base it owns the ribbons of its list (closing
/// ribbons among them). It also owns its planar ribbon makers, its support ribbons, the copies of the exit contacts
/// reached, the ignore-sharp-edge selections and the vertex-blend driver; Clean releases all of them, undoing the
/// cuttings of support ribbons that the operator did not ask to keep, and may be repeated. Directions and ends are -1
/// or +1; skin ends are 1 (the skin ribbon's start) and 2 (its end). Missing links are reported and answer false or
/// nothing; the internal errors are those that each operation names.
///
/// Contacts made for the caller come in a ZIMSupContactList, which owns them. A support ribbon is kept with its origin,
/// and a reached ribbon end with its direction. The ending-shell function and its data come in the blend parameters
/// that hold them (null: none). The max relimitation keeps one MaxContact for each end of its pair. RunAway is given 0
/// for the backward direction and 1 for the forward one.
class ZIMRlmBlend : public ZIMBlendRlm {
 public:
  /// Where a support ribbon comes from.
  enum class SupportRibOrigin {
    /// Made by one of the planar ribbon makers of the support or punch relimitation.
    kPlanarRibMaker = 0,
    /// Kept from the self-intersection of the support ribbons.
    kSelfIntersection = 1
  };

  /// One entry of a pair of the max relimitation: the skin contact once validated on its support, with the face,
  /// parameter, surface, point and vertex that the validation found. Nothing is owned.
  struct MaxContact {
    ZIMSupContact contact;
    ZIMFace* face = nullptr;
    ZIMSurParam param;
    ZIMSurface* surface = nullptr;
    ZIMMacroPoint* point = nullptr;
    ZIMVertex* vertex = nullptr;
  };

  /// The relimitation ribbon type of closing ribbons (SetTypeOfRlmRib).
  static constexpr int kClosingRibType = 4;

  /// The base on (iBlendTopOp, iRelimitSkin); all lists empty, no journal, no vertex-blend driver. The operator may be
  /// null: the relimitation then answers the questions that need none.
  explicit ZIMRlmBlend(bool iRelimitSkin = true, ZIMBlendTopOp* iBlendTopOp = nullptr);
  /// Clean, then the base.
  ~ZIMRlmBlend() override;

  /// Deletes the support ribbons (unsetting their cuttings unless they are kept for the operator), the planar ribbon
  /// makers with the ribbons they made, the ribbons of the list when vertex blending was computed, the driver, the
  /// reached contacts and the selections; forgets the operator and the journal; then the base's Clean. A second call
  /// finds everything empty.
  void Clean() override;

  // ---- Context -----------------------------------------------------------------------------------------------------

  /// Null after Clean.
  ZIMBlendTopOp* GetBlendTopOp() const { return _BlendTopOp; }
  /// The operator's; null, and reported, without operator.
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const;
  /// The creation body of the macro tool of the operator's current blend ribbon; null, and reported, when a link is
  /// missing.
  ZIMBody* GetCreationBody() const;
  /// The journal that receives the edges created, which is not owned.
  void SetEdgeReporting(ZIMQRXJournalList* iJournal) { _EdgeReportingJournal = iJournal; }

  // ---- Hooks of the relimitation loop ------------------------------------------------------------------------------

  /// From level Fillet_R18SP4 on, with the ordered re-propagation active: true when the ribbon's end iDirection and the
  /// end -iDirection of exactly one other relimitation ribbon of its skin ribbon are both free and waiting, and the
  /// skin ribbon finds that other one the less propagated; that one then propagates first. An index out of range
  /// throws "TopOpIntInvalidInput".
  bool CheckIfAnotherRibIsToActivate(int iRibIndex, int iDirection) override;
  /// A new fillet self-intersection on this relimitation and its operator.
  std::unique_ptr<ZIMSelfIntersect> CreateSelfIntersect() override;
  /// The base's answer; when it has none and iAcrossSkin is set, the first other ribbon met by walking along the skin
  /// ribbon from where the ribbon's track on support 1 touches it, twisted steps skipped. iAcrossSkin is the base's
  /// third flag (only coincident connexions) and is passed on to it as such. With iSameScar a ribbon of another scar
  /// number is not answered.
  ZIMRlmRib* GetNextRib(int iDirection, ZIMRlmRib* iRib, bool iAcrossSkin, bool iSameScar) override;
  /// Set scar numbers must be equal with equal relative orientations, or consecutive with an odd smaller one; then the
  /// macro tools must share support domain 1 or support domain 2.
  bool HasCompatibleNumScar(ZIMRlmRib* iRib1, ZIMRlmRib* iRib2) override;
  /// The base's verdict, turned into kEndGoesOn across different relimiting domains at an out-section, and into
  /// kEndInvalid (from level Rib_RelimComplEnhancement on) when two ribbons of one scar would join inside the second's
  /// exported range.
  int CanBeConnected(ZIMRlmRib* iRib1, ZIMRlmNuplet* iNuplet1, int iDir1, ZIMRlmRib* iRib2, ZIMRlmNuplet* iNuplet2,
                     int iDir2, bool iCheckSelfClosing) override;
  /// The verdict on the end +1 of the first joining the start -1 of the second.
  int CanBeConnected(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond);
  /// The base's answer; when it is not closed and its progress is 0 or holds kWaitingEndActivated, a ribbon end on a
  /// free end of its skin ribbon has the skin extrapolated by the operator and its skin relimitation completed again
  /// (progress + 4), or an end kept waiting by the specifications is released (progress + 6). An error of id 32 in
  /// that completion becomes "TopOpIntRibbonRelimitation".
  bool CheckIfClosed(int& ioProgress) override;
  /// From level Fillet_ExtrapolationBeforeRelimitation on: whether the ribbon still propagates and extrapolates in
  /// that direction, on a border contact of the skin, where the skin ribbon can be extrapolated.
  bool SkinCanBeExtrapolated(ZIMRlmRib* iRib, int iDirection) override;
  /// False only at a free border of the relimiting support whose skin end is to be closed by min with option 1.
  bool ShouldBeExtrapolatedInThisDirection(ZIMRlmRib* iRib, int iDirection, ZIMRlmRib* iOther,
                                           int iOtherDirection) override;
  /// The base's, then the internal and end cuttings of each support ribbon made by a maker.
  void UpdateCuttingsAndMerge() override;
  /// Updates the relimitation states of both end sections on their complements, then joins the ends with the
  /// connexion; always true. iWithResult is not used.
  bool ConnectRibWithRib(ZIMTopRib* iRib1, int& ioIndex1, int iDir1, ZIMTopRib* iRib2, int& ioIndex2, int iDir2,
                         ZIMTopRibNupletConnexion* iConnexion, bool iWithResult) override;
  /// The base's; then the last ribbon of the open chain before iRib2 stops being free at -iDirection when it may not be
  /// duplicated there.
  void UnsetPropagationOnConnectedRibbons(int iDirection, ZIMRlmRib* iRib1, int iIndex1, ZIMRlmRib* iRib2) override;
  /// From level Fillet_NewNotches_One on.
  bool NewNotchesActivated(ZIMRlmRib* iRib) override;
  /// The base's without support ribbons; else the touch flags of every shell of the support domains (first ribbon's
  /// macro tool, parting element, each support ribbon's macro tool), each once.
  void UpdateTouchFlagsOnShells() override;
  /// With more than two ribbons: per skin ribbon, the ribbons of scars 1 and 2 that run round it alone stop
  /// propagating or extrapolating.
  void CheckForUnpropag() override;

  // ---- Skin relimitation: min, none and max ------------------------------------------------------------------------

  /// Min: every relimitation ribbon end still to propagate gets a planar closing ribbon across the skin, connected
  /// after or before it; closing ribbons left dangling beside a relimitation loop are removed again. False when an end
  /// lies on a support that is not a face. In warning mode 701 a closing ribbon made at an end whose mode is max adds
  /// the warning "TopOpInSupportRelimitationNotAsExpected_6116".
  bool CompleteSkinRelimitation(const ZIMBlendParams* iParams, bool iSnap);
  /// One skin ribbon: gathers its end contacts on each support, activates the ends to activate, then runs the none
  /// option and the max relimitation. Appends the free ribbon ends and the ribbon ends at the skin ends (with their
  /// skin end, 1 or 2), which the support relimitation takes next.
  bool CompleteSkinRelimitation(ZIMBody* iBody, ZIMBlendRib* iSkinRib, ZIMListPtrZIMRlmRib& oFreeRibs,
                                ZIMRawCollint& oFreeDirs, ZIMListPtrZIMRlmRib& oEndRibs, ZIMRawCollint& oEndDirs,
                                ZIMRawCollint& oEndSides);
  /// None: the two ribbons of each skin end whose mode is max with option 1 are joined when both end on free borders,
  /// or when the relimitation is disabled; the entries of every pair examined are cleared. Pairs with different skin
  /// ends throw kCodeBadArgument on an open ribbon.
  bool CompleteMaxRelimWithNoneOption(ZIMListPtrZIMRlmRib& ioEndRibs, ZIMRawCollint& iEndDirs,
                                      const ZIMSupContactList& iContacts, ZIMRawCollint& iEndSides,
                                      const ZIMBlendParams* iParams, bool iClosed);
  /// When no ribbon of that skin end still propagates, the skin ribbon's smallest one propagates again; for a
  /// tritangent, every one that lies on a free border of its relimiting support.
  void CheckAndActivate(int iEndSide, ZIMListPtrZIMRlmRib& iEndRibs, ZIMRawCollint& iEndDirs, ZIMRawCollint& iEndSides);
  /// Whether one of the ribbons still propagates and ends on a free border of its relimiting support; their skin ends
  /// are added to ioSides, each once.
  bool IsAnyLocalEndRibActive(ZIMListPtrZIMRlmRib& iRibs, ZIMRawCollint& iDirs, ZIMRawCollint& iSides,
                              ZIMRawCollint& ioSides);
  /// New contacts, on support iSupport, of both ends of every other ribbon of a compatible scar on the same support
  /// domain.
  void GetAllValidExitContactsForSupport(ZIMRlmRib* iRib, ZIMSupContactList& oExits, int iSupport);
  /// New contacts of both members of every connexion but iSkipConnexion (0: none skipped), on their relimiting
  /// supports, when those lie on the ribbon's relimiting domain.
  void GetAllValidExitContacts(ZIMRlmRib* iRib, ZIMSupContactList& oExits, int iSkipConnexion);

  /// Max: joins the two skin contacts of each skin end, on the body, by an edge split into the support face when both
  /// lie on one surface, else by a closing ribbon on a hybrid fillet shell. The contacts, faces, ribbons, directions
  /// and skin ends are parallel; pairs are entries i and i + step. The ribbons and directions of skipped pairs are
  /// cleared. False for a count of contacts that pairs nothing, or when a coplanar pair that must succeed fails.
  bool CompleteSkinRelimitation(ZIMBody* iBody, const ZIMSupContactList& iContacts, const ZIMListPtrZIMFace& iFaces,
                                ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs, const ZIMRawCollint& iSides,
                                const ZIMBlendParams* iParams, bool iClosed, double iTolerance);
  /// Whether the contact leaves through a free border of its support, and then its parameter, surface, point and vertex
  /// on the face; it may get an upper link cell. A refusal is traced with its reason.
  bool ValidateContactOnSupport(ZIMBody* iBody, ZIMRlmRib* iRib, int iDirection, ZIMSupContact& ioContact,
                                ZIMFace* iFace, ZIMSurParam& oParam, ZIMSurface*& oSurface, ZIMMacroPoint*& oPoint,
                                ZIMVertex*& oVertex);
  /// Whether the link cell of the contact is one of the edges for max, or meets them as the level allows. A cell that
  /// is not the contact's link cell throws kCodeImpossibleState.
  bool ValidateCellForMax(const ZIMListPtrZIMEdge& iMaxEdges, ZIMCell* iCell, const ZIMSupContact& iContact,
                          double iTolerance);
  /// Whether both link edges lie in one plane that the face normals cross; the plane is then made in the body's
  /// factory for the caller, who removes it. oPlane is null on a refusal.
  bool IsCoplanar(ZIMBody* iBody, const ZIMSupContact* iFirst, const ZIMSupContact* iSecond, ZIMPlane*& oPlane);
  /// The edge path of the pair (entries iFirst and iSecond): a hybrid fillet edge split into the face(s) and recorded
  /// as a splitting edge, then the two ribbons joined. True, with nothing changed, when no edge can be made.
  bool CompleteRelimitationWithEdge(ZIMBody* iBody, const ZIMSupContactList& iContacts, const ZIMListPtrZIMFace& iFaces,
                                    int iFirst, int iSecond, ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs,
                                    int iMaxOption, std::array<MaxContact, 2>& ioPair);
  /// The ribbon path of the pair: a closing ribbon on a hybrid fillet shell (through iPlane when given) from the first
  /// contact to the second, joined to both ribbons. The shell is removed from the body on every path.
  bool CompleteRelimitationWithRib(ZIMBody* iBody, const ZIMSupContactList& iContacts, const ZIMListPtrZIMFace& iFaces,
                                   int iFirst, int iSecond, ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs,
                                   int iMaxOption, std::array<MaxContact, 2>& ioPair, ZIMPlane* iPlane);
  /// Takes the closing ribbon that runs from the first ribbon's end (iFirst towards iFirstDirection) to the second's,
  /// as a min ribbon of the skin, and joins it to both ends, running it away from the first where that end goes on.
  void JoinClosingRib(std::unique_ptr<ZIMRlmRib> iClosing, ZIMRlmRib* iFirst, int iFirstDirection, ZIMRlmRib* iSecond,
                      int iSecondDirection);

  // ---- Support relimitation and punches ----------------------------------------------------------------------------

  /// Cuts the supports at every connexion: a support ribbon from each closing ribbon's partner, or between two
  /// ribbons of different scars; with a punch asked (mode min with option 2), one punch for all ends. Then support
  /// ribbons that cross one another are cut at the crossings, and those whose ends touch no relimitation ribbon end
  /// are deleted. True only when every connexion and the punch succeeded.
  bool CompleteSupportRelimitation(ZIMListPtrZIMRlmRib& iEndRibs, ZIMRawCollint& iEndDirs, ZIMRawCollint& iEndSides,
                                   const ZIMBlendParams* iParams);
  /// At connexion iConnexion of the closing ribbon, whose connexion side is iDirection.
  bool SupportRelimitationWithSkinRelimRibbon(int iConnexion, ZIMRlmRib* iClosingRib, int iDirection,
                                              ZIMListPtrZIMRlmRib& iEndRibs, ZIMRawCollint& iEndDirs,
                                              ZIMRawCollint& iEndSides, ZIMFilletRlmPunch* iPunch);
  /// Where the end of the first meets the start of the second; true only when both ends that need one got their
  /// support ribbon.
  bool SupportRelimitationWithNonSkinRelimRibbon(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond, ZIMFilletRlmPunch* iPunch);
  /// One support ribbon at the end iDirection of the ribbon, from its end vertex across the faces of the relimiting
  /// support, towards the other ribbon and the exits; with a punch, a punch vertex instead. iEndingShellOptions gives
  /// the ending-shell function and its data (null: none), iEndSide the skin end. Errors of the makers are thrown on;
  /// a punch vertex without other ribbon throws kCodeBadArgument.
  bool CompleteSupportRelimitation(ZIMRlmRib* iRib, int iDirection, const ZIMBlendParams* iEndingShellOptions,
                                   int iEndSide, const ZIMMathVector* iMainDirection,
                                   const ZIMMathVector* iSecondDirection, ZIMRlmRib* iOtherRib,
                                   const ZIMSupContactList* iExits, ZIMFilletRlmPunch* iPunch);
  /// The punch ribbons of every punch vertex; false when a vertex at -1 that is not ignored is left unreached. A punch
  /// vertex whose ribbon end has no face as skin support throws kCodeBadArgument.
  bool CompletePunchRelimitationOfSupports(ZIMFilletRlmPunch* iPunch);
  /// Whether that end was reached by a support ribbon, directly or through one of the exit contacts reached.
  bool InactiveSupportRib(ZIMRlmRib* iRib, int iDirection);
  /// Whether the junction of the end of the first and the start of the second is left open on the supports.
  bool IncompleteRelim(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond);
  /// Whether the ribbon lies wholly on free border edges of support iSupport (or the support is not a shell of faces).
  bool ConfusedWithFreeBrdrOfSupport(ZIMRlmRib* iRib, int iSupport);
  /// The fillet inside directions at the skin contact of the ribbon's end section in that direction.
  void GetGeoDirection(ZIMRlmRib* iRib, int iDirection, ZIMMathVector& oMain, ZIMMathVector& oSecond);

  // ---- The support ribbons, for the operator -----------------------------------------------------------------------

  /// Whether the max relimitation split a support, and the edges that split it with the side of the split face to
  /// delete (-1 or +1), in two parallel lists.
  bool HasSplittingEdges() const { return !_SplittingEdges.IsEmpty(); }
  const ZIMListPtrZIMEdge& GetSplittingEdges() const { return _SplittingEdges; }
  const ZIMRawCollint& GetSideToDel() const { return _SideToDel; }
  /// Exports into ioDomains the tracks, on their relimiting supports, of the support ribbons of the scars of support
  /// iSupport (only those of iOnly when given); their cuttings are then kept by Clean.
  void CreateWireOnSupport(ZIMQRXJournalList* iJournal, int iSupport, ZIMListPtrZIMDomain& ioDomains,
                           const ZIMListPtrZIMRlmRib* iOnly);
  /// Appends the splitting cells, with their sides times the side to keep, of the relimitation ribbons (unless
  /// iSupportRibsOnly) and of the support ribbons of the scars of support iSupport, and those ribbons to oRibs. One
  /// cell with two sides throws kCodeBadArgument.
  void GetSplittingCell(int iSupport, ZIMListPtrZIMCell& ioCells, ZIMRawCollint& ioSides, ZIMListPtrZIMRlmRib& oRibs,
                        bool iSupportRibsOnly);
  /// The ribbons of the scars of support iSupport (relimitation ribbons but closing ones, and support ribbons), or
  /// those of the list, withdraw their cuttings on their relimiting supports.
  void UnsetCutting(int iSupport, bool iDestroyVertices, bool iCleanDisconnect, bool iRecalculate,
                    bool iDeactivateOnly);
  void UnsetCutting(const ZIMListPtrZIMRlmRib& iRibs, bool iDestroyVertices, bool iCleanDisconnect, bool iRecalculate,
                    bool iDeactivateOnly);
  /// Appends the neighbours in the shell of the face on side iSide of the edge (not its other face). An edge of more
  /// than two faces of the shell is the input error "TopOpInNonManifold".
  static void GetAllBadFacesForSplittingEdge(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge,
                                             ZIMShell* iShell, short iSide, ZIMListPtrZIMFace& ioFaces);

  // ---- Journal naming of the edges made ----------------------------------------------------------------------------

  /// When the parameters ask for support journal information, every ribbon gets an auto-fillet namer.
  void AttributeEdgesNamer(const ZIMBlendParams* iParams);
  /// Reports the edges made by the ordinary sections of the relimitation ribbons, then of the support ribbons, and
  /// appends them. Without operator, "TopOpIntRibbonInternalError".
  void RecordCreatedInEdges(ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& ioEdges);
  /// Reports, once each, the track edges of the out-sections that the relimitation macro tools hold, and appends them.
  void RecordCreatedOutEdges(ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& ioEdges);
  /// The scar numbers that the current blend ribbon's macro tool gives to the borders of that support.
  void GetNumScarFromSupport(int iSupport, ZIMRawCollint& oScars) const;

  // ---- Sharp edges, ribbon ends and checks -------------------------------------------------------------------------

  /// From level Fillet_ExtrapolForMultiRibbon on, with two blend ribbons or more: the contacts of the ribbons on sharp
  /// edges are paired; a pair on an ignored sharp edge that is continuous is kept for the self-intersection, and the
  /// ribbon ends of the pairs that must go on are extrapolated by the operator.
  void CheckAndModifyBlendRibsLength(const ZIMListPtrZIMBlendRib& iBlendRibs);
  /// Files each contact of the ribbon into the selection of its link cell that still lacks that side, or a new one.
  void UpdateListeOfContactsBetweenRibbons(ZIMBlendRib* iRib,
                                           std::vector<std::unique_ptr<ZIMLocalSelection>>& ioSelections,
                                           const ZIMSupContactList& iContacts, const ZIMRawCollint& iIndices,
                                           const ZIMRawCollint& iDirs, const ZIMRawCollint& iData);
  /// Whether the two fillets of the selection run on across the edge: its sharpness is 2 within the angle tolerance,
  /// and the first ribbon's continuity check reaches the second. Traced either way.
  bool CheckContinuityForIgnoreSharpEdge(ZIMLocalSelection* iSelection);
  /// In warning mode 701: "TopOpInRelimitationNoContactOnASupport_6119" on every closed loop of one scar.
  void WarningNoContactOnASupport();
  /// From level Fillet_RelimOnSkinErrors on: a support ribbon that crosses a relimitation ribbon elsewhere than at its
  /// own ends is the input error "TopOpInImpossibleTrim_ERR_6138". The macro tools keep their topological operators.
  void CheckSupportRibsCollisionWithTraces();
  /// Moves every propagating end off its out-sections, and marks it free; a ribbon reduced to one section throws
  /// kCodeBadSectionIndex. True.
  bool RemoveOutEndings();
  /// Each ribbon end on a free border of its relimiting support stops being free.
  void UnsetFreeDirections(const ZIMListPtrZIMRlmRib& iRibs, const ZIMRawCollint& iDirs);
  /// The end vertex of each ribbon end on a free border, else null, so that the ends survive the loop's deletions.
  /// Lists of different sizes throw kCodeBadArgument.
  void ConvertRibAndDirToVertex(const ZIMListPtrZIMRlmRib& iRibs, const ZIMRawCollint& iDirs,
                                ZIMListPtrZIMVertex& oVertices);
  /// The first ribbon end on a free border at each vertex, or (null, 0).
  void ConvertVertexToRibAndDir(const ZIMListPtrZIMVertex& iVertices, ZIMListPtrZIMRlmRib& oRibs, ZIMRawCollint& oDirs);
  /// Appends, once each, the support cells of each support ribbon that an earlier support ribbon also had; nothing
  /// without a list.
  void GetCellsToFollowAndCheckAfterSewing(ZIMListPtrZIMCell* oCells);
  /// The two faces of the keep edge that the section's track on support 1 lies on, each once.
  void AddNonRlmFaces(ZIMRlmNuplet* iSection, ZIMBlendMacroTool* iMacroTool, ZIMListPtrZIMFace& ioFaces);
  /// The selections kept for the fillet self-intersection; copies of the pointers, which stay this object's.
  void GetContactsForIgnoreSharpEdge(ZIMListPtrZIMLocalSelection& oSelections) const;

  // ---- Vertex blends -----------------------------------------------------------------------------------------------

  /// Makes the vertex-blend driver on the body, journal and skin shell, keeps it, has it make its corners and answers
  /// its run. Without operator, kCodeBadArgument.
  int ComputeVertexBlending(ZIMBody* iBody, ZIMShell* iShell, ZIMQRXJournalList* iJournal);
  /// Passed on to the driver, when there is one.
  void AddVertexBlendingFaceIntoShell();
  void CleanVertexBlendingCuttings();

 private:
  /// The debug channel that follows the relimitation of the skin's ends and supports.
  static constexpr int kSkinRelimitationChannel = 12;

  struct SupportRib {
    std::unique_ptr<ZIMRlmRib> rib;
    SupportRibOrigin origin = SupportRibOrigin::kPlanarRibMaker;
  };
  /// Takes a ribbon that a planar ribbon maker made out of the relimitation: out of its connexions, of the list and
  /// of the minimal ribbons, and out of the support ribbons when it is one, which owns it; else the ribbon is deleted
  /// when it was in the list.
  void ForgetMadeRib(ZIMRlmRib* iMade);
  /// A relimitation ribbon end that a support ribbon reached.
  struct ReachedEnd {
    ZIMRlmRib* rib = nullptr;
    int direction = 0;
  };

  /// A ribbon end whose support is cut, with what the planar ribbon makers there are made with.
  struct SupportRibEnd;
  /// A planar ribbon maker from the ribbon end across its relimiting support, with this relimitation as its master.
  std::unique_ptr<ZIMPlanarRibMaker> MakePlanarRibMaker(const SupportRibEnd& iEnd);
  /// Appends to the punch a vertex at the ribbon end that reaches the other ribbon's end. Without other ribbon throws
  /// kCodeBadArgument; false, reported, when the other ribbon has no end section.
  bool AppendPunchVertex(ZIMFilletRlmPunch& ioPunch, const SupportRibEnd& iEnd);
  /// The support ribbon from the ribbon end across the first of its faces that gives one, kept with what it reached;
  /// oIsMade tells whether a face gave one. False, reported, when the other ribbon has no end section: the end then
  /// fails whatever else it has.
  bool MakeSupportRibOnFaces(const SupportRibEnd& iEnd, bool& oIsMade);
  /// Keeps the support ribbon that the maker made from the end iDirection of iRib (the skin support iSkin), with the
  /// end of iOtherRib and the exits it reached, and, with iNamesEdges, the namer of its edges at iEndSide.
  void KeepSupportRib(std::unique_ptr<ZIMRlmRib> iMade, ZIMPlanarRibMaker& iMaker, ZIMRlmRib* iRib, int iDirection,
                      int iEndSide, ZIMRlmRib* iOtherRib, const ZIMSupContactList* iExits, int iSkin, bool iNamesEdges);
  /// Keeps the punch ribbon that the maker of punch vertex iIndex made from the end iDirection of iRibbon on iFace,
  /// with the exits it reached; a ribbon end whose skin support is no face throws kCodeBadArgument.
  void KeepPunchRib(std::unique_ptr<ZIMRlmRib> iMade, ZIMPlanarRibMaker& iMaker, ZIMFilletRlmPunch& ioPunch, int iIndex,
                    ZIMRlmRib* iRibbon, int iDirection, ZIMFace* iFace);
  /// With at least three ribbons and exactly one on one side, the ribbons stop propagating (three ribbons round one
  /// neighbour) or extrapolating, when that one's neighbours both lie on the other side.
  void CheckForUnpropagByRib(const ZIMListPtrZIMRlmRib& iScar1Ribs, const ZIMListPtrZIMRlmRib& iScar2Ribs);
  /// At a link vertex on a face: the free border edges there; false when none is left. From a level on the first that
  /// does not run against the fillet's inside becomes the contact's upper link cell.
  bool ChooseUpperLinkCell(ZIMBody* iBody, ZIMRlmRib* iRib, int iDirection, ZIMSupContact& ioContact,
                           ZIMVertex* iLinkVertex, const ZIMListPtrZIMCell& iAround, short iLevel);
  /// One pair of the max relimitation: the contacts validated and joined by an edge or a ribbon. False when the pair
  /// is skipped; ioResult becomes false when a coplanar pair that had to succeed failed.
  bool CloseSkinEndOnBody(ZIMBody* iBody, const ZIMSupContactList& iContacts, const ZIMListPtrZIMFace& iFaces,
                          int iFirst, int iSecond, ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs,
                          const ZIMBlendParams* iParams, int iMaxOption, const ZIMListPtrZIMEdge& iMaxEdges,
                          double iTolerance, short iLevel, bool& ioResult);
  /// Cuts the support ribbons where they cross, and keeps those pieces that touch an end of a relimitation ribbon.
  bool KeepSupportRibsAfterSelfIntersection();
  /// Whether an end vertex of the support ribbon is the end vertex of some relimitation ribbon end.
  bool TouchesRelimitationEnd(ZIMRlmRib* iSupportRib) const;
  /// Takes the pieces that a self-intersection cut from the support ribbons, last first: those that touch a
  /// relimitation ribbon end join the support ribbons, the others are deleted. False when a piece is null.
  bool KeepPiecesTouchingEnds(const std::vector<ZIMRlmRib*>& iPieces);
  /// Splits the tracks of each support ribbon kept from a self-intersection at both its ends, last first.
  void SplitSelfIntersectionPiecesAtEnds();
  /// The min closing ribbon at one relimitation ribbon end; false when the skin support there is not a face.
  bool CloseEndWithMinRib(ZIMRlmRib* iRib, int iDirection, const ZIMBlendParams* iParams, bool iSnap, short iLevel);
  /// Takes the closing ribbon over, joins it to the end and runs it on; warns in mode 701 when the end asked for max.
  void AttachMinRib(std::unique_ptr<ZIMRlmRib> iClosing, ZIMRlmRib* iRib, int iDirection, int iSkin,
                    const ZIMBlendParams* iParams);
  /// Deletes the closing ribbons left hanging from one connexion when some closing ribbon is in a loop; their partners
  /// propagate again. False when such ribbons are left.
  bool RemoveDanglingMinRibs();
  /// The end contacts of a skin ribbon and their faces, with the relimitation ribbons at its ends, their directions
  /// and the sides of the skin ends.
  struct SkinEnds {
    ZIMSupContactList contacts;
    ZIMListPtrZIMFace faces;
    ZIMListPtrZIMRlmRib ribs;
    ZIMRawCollint dirs;
    ZIMRawCollint sides;
  };
  /// The end contacts of each support of the skin ribbon: a rolling support's go to ioEnds (its contacts and faces
  /// only on an open ribbon) and its free ends to the free lists; a guide support's end ribbons are settled, and the
  /// sides they wake join ioSidesToActivate.
  static void GatherEndContacts(ZIMBlendRib& iSkinRib, ZIMBlendMacroTool& iMacroTool, bool iClosed, short iLevel,
                                SkinEnds& ioEnds, ZIMRawCollint& ioSidesToActivate, ZIMListPtrZIMRlmRib& oFreeRibs,
                                ZIMRawCollint& oFreeDirs);
  /// On a closed skin ribbon the end ribbons gathered go; from a level on, those of the closed ribbon take their
  /// place.
  static void TakeEndsOfClosedRibbon(ZIMBlendRib& iSkinRib, const ZIMBlendParams* iOptions, short iLevel,
                                     SkinEnds& ioEnds, ZIMListPtrZIMRlmRib& oFreeRibs, ZIMRawCollint& oFreeDirs);
  /// Adds the free ends of one support to the free lists: not an end ribbon's end of an open skin ribbon, and a ribbon
  /// at most twice, once per direction.
  static void AddFreeEnds(const ZIMListPtrZIMRlmRib& iFreeRibs, const ZIMRawCollint& iFreeDirs, bool iClosed,
                          const ZIMListPtrZIMRlmRib& iEndRibs, const ZIMRawCollint& iEndDirs,
                          ZIMListPtrZIMRlmRib& ioFreeRibs, ZIMRawCollint& ioFreeDirs);
  /// After the operator extrapolated the skin ribbon: the ribbons follow the journal, their ends may find new
  /// candidates, and the skin relimitation of that skin ribbon is completed again. False on a missing macro tool.
  bool CompleteExtrapolatedSkin(ZIMBlendRib* iSkinRib);
  /// CheckIfClosed's treatment of an end that still has to propagate: at a free end of its skin ribbon, the skin
  /// ribbon is extrapolated there when it may be; an end that the specifications kept inactive is activated. Either
  /// sets ioProgress to iEntryProgress plus what it did. False when a section is missing (reported) or the
  /// extrapolated skin cannot be completed.
  bool SettleOpenEnd(ZIMRlmRib* iRibbon, int iDirection, int iEntryProgress, int& ioProgress);
  /// Of two validated contacts on different surfaces, replaces the inner one by its image on the face of the section
  /// between them when that lies on the outer one's surface.
  bool FindBetterContact(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond, std::array<MaxContact, 2>& ioPair);

  ZIMBlendTopOp* _BlendTopOp;
  std::vector<std::unique_ptr<ZIMPlanarRibMaker>> _PlanarRibMakers;
  /// Closing ribbons of the min relimitation and of the max relimitation's ribbon path; they are in the list too.
  ZIMListPtrZIMRlmRib _MinRibs;
  std::vector<SupportRib> _SupportRibs;
  std::vector<ReachedEnd> _ReachedEnds;
  /// Copies of the exit contacts that support or punch ribbons reached.
  std::vector<ZIMSupContact> _ReachedExits;
  ZIMListPtrZIMEdge _SplittingEdges;
  /// Parallel to _SplittingEdges.
  ZIMRawCollint _SideToDel;
  ZIMQRXJournalList* _EdgeReportingJournal = nullptr;
  /// Ribbons whose cuttings Clean leaves.
  ZIMListPtrZIMTopRib _KeepCuttingRibs;
  std::unique_ptr<ZIMBlendSmoothIntersect> _VertexBlending;
  std::vector<std::unique_ptr<ZIMLocalSelection>> _IgnoreSharpEdgeContacts;
};
