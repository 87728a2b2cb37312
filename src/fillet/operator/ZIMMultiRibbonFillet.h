#pragma once

#include <array>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "base/ZIMList.h"
#include "frame/ZIMTopRibObject.h"
#include "frame/ribbon_modes.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/connect/ZIMDraftBothSidesTool.h"
#include "topology/ZIMBody.h"
#include "topology/topology_types.h"

ZIM_DECLARE_LIST(ZIMRibInit);
ZIM_DECLARE_LIST(ZIMExtendedSuperEdge);

class ZIMBlendParams;
class ZIMBlendTopOp;
class ZIMCompositeLaw;
class ZIMDraftParams;
class ZIMEdgeRibbon;
class ZIMFilletCrossPartingLinker;
class ZIMFilletVariousParameters;
class ZIMParting;
class ZIMRibbonsReorder;

/// What the run knows of one ordered edge initialisation, and of the ribbons it is bound to.
struct InterBlendRelation {
  /// Not owned.
  ZIMRibInit* init = nullptr;
  /// The fillet faces made for it, kept up to date through the journals.
  ZIMListPtrZIMFace generatedFaces;
  /// Positions (from 1) of the relations bound to this one because the super edge of one stops on the other's.
  ZIMRawCollint relatedEntries;
  /// Its extended super edge is null.
  bool nullSuperEdge = false;
  /// That of its extended super edge: relations with the same identifier other than 0 form one wire group, which is
  /// cleared once the group has been taken.
  int superEdgeId = 0;
  /// The convexity of the ribbon's sharpness, when its parameters ask for automatic propagation mode 1; else 0.
  short sharpness = 0;
};

/// The fillet operator of the library. A caller (the public fillet operators) builds it on a working body, appends one
/// specification per ribbon (edge fillets, variable fillets, chamfers, face-face, two-distance, hold-curve and
/// tritangent fillets, both-sides drafts), sets options, calls `Run` once, reads the result body, journal and warnings,
/// and deletes it. The appends never run geometry: each turns its arguments into one ribbon initialisation, unless an
/// earlier edge initialisation absorbs the new edge ribbon.
///
/// `Run` sorts the initialisations (marks their seed edges, orders them so that a ribbon that another stops on comes
/// first), runs each face-face initialisation in a blend operator of its own, then the edge initialisations packet by
/// packet, each in a new blend operator. Around each packet it saves the working body and journal, restores them when
/// the packet fails, or merges the packet's journal into the official one when it succeeds. It ends by checking that
/// every edge of every ribbon was filleted.
///
/// The body given to the constructor is the working body, which the run may replace and remove from the factory: a
/// caller that needs its input afterwards passes a new empty body as the working body, and reads the result with
/// `GetResultBody`. The journal is the caller's; a private journal stands in for it while a packet runs. The operator
/// owns its initialisations, the edge ribbons that it makes itself, its blend operators, its relation table, its
/// private and edge-report journals and its hold on the watched objects. It is neither copied nor assigned.
///
/// The previous edge-report journal is moved back, never shared, when a packet is undone, so that it is deleted once.
class ZIMMultiRibbonFillet : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMMultiRibbonFillet);

  /// iBody is the working body; there is no input body yet.
  ZIMMultiRibbonFillet(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal,
                       bool iTrueMultiRibbon);
  /// A non-null iInputBody becomes the first input body.
  ZIMMultiRibbonFillet(ZIMBody* iInputBody, ZIMBody* iWorkingBody, ZIMSoftwareConfiguration* iConfig,
                       ZIMQRXJournalList* iJournal, bool iTrueMultiRibbon);
  ZIMMultiRibbonFillet(const ZIMMultiRibbonFillet&) = delete;
  ZIMMultiRibbonFillet& operator=(const ZIMMultiRibbonFillet&) = delete;
  /// Cleans up, releases the watched objects, deletes what it owns and drops the working context.
  ~ZIMMultiRibbonFillet() override;

  // ---- Edge specifications ------------------------------------------------------------------------------------------

  /// A constant or law edge fillet on the ribbon, which stays the caller's. Without parameters no skin rule applies
  /// and no vertex blend is attached. A chain that borders a parting face is "TopOpInPartingCannotBeUsed_ERR_6105";
  /// a ribbon without chain, or a skin on both sides that is not the only specification, throws kCodeBadRadius.
  void AppendEdgeFillet(ZIMEdgeRibbon* iRibbon, const ZIMBlendParams* iParams);
  /// A variable-radius edge fillet; the ribbon is an edge fillet ribbon.
  void AppendVariableFillet(ZIMEdgeRibbon* iRibbon, const ZIMBlendParams* iParams);
  /// A chamfer; the ribbon is a chamfer ribbon.
  void AppendChamfer(ZIMEdgeRibbon* iRibbon, const ZIMBlendParams* iParams);
  /// Edge fillets by radius and edge, on the first input body, with ribbons that the operator makes and owns. The list
  /// form takes the shorter list's count of pairs and puts each edge that the current ribbon accepts into it.
  void AppendEdgeFilletLazy(double iRadius, ZIMEdge* iEdge, ZIMBody::ZIMPropagationTypePr3 iPropagation);
  void AppendEdgeFilletLazy(const ZIMRawColldouble& iRadii, const ZIMListPtrZIMEdge& iEdges,
                            ZIMBody::ZIMPropagationTypePr3 iPropagation);

  // ---- Specifications between faces ---------------------------------------------------------------------------------
  //
  // Each checks its support bodies against the input bodies (the first is appended to an empty list, the second to a
  // list of one, the third to a list of two; a body that should be there and is not throws kCodeBadRadius), builds
  // one initialisation without edge ribbon and applies the skin rule to the parameters, which may be null.

  /// A constant face-face fillet, or a hold-curve fillet when a hold body is given. Both domains are required.
  void AppendFaceFaceFillet(double iRadius, ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1,
                            ZIMBody* iBody2, ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2,
                            const ZIMBlendParams* iParams, ZIMRawCollint* iOrientations,
                            ZIMBody::ZIMPropagationTypePr3 iPropagation, ZIMBody* iHoldBody, ZIMDomain* iHoldDomain,
                            ZIMBody* iThirdBody);
  /// The same on the shells that hold the first face of each list, without parameters nor hold curve.
  void AppendFaceFaceFillet(double iRadius, ZIMBody* iBody1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2,
                            ZIMListPtrZIMFace* iFaces2, ZIMRawCollint* iOrientations,
                            ZIMBody::ZIMPropagationTypePr3 iPropagation);
  /// A two-distance variable face-face fillet along the spine; its third and fourth laws must pass
  /// CheckRadiusLawValidity.
  void AppendFaceFaceFillet(ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2,
                            ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2, const ZIMBlendParams* iParams,
                            ZIMRawCollint* iOrientations, ZIMBody::ZIMPropagationTypePr3 iPropagation,
                            ZIMBody* iSpineBody, ZIMCompositeLaw* iLaw1, ZIMCompositeLaw* iLaw2, ZIMCompositeLaw* iLaw3,
                            ZIMCompositeLaw* iLaw4, ZIMFilletVariousParameters* iVarious);
  /// A variable face-face fillet along the spine; the second law must pass CheckRadiusLawValidity, the first may be
  /// null.
  void AppendFaceFaceFillet(ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2,
                            ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2, ZIMBody* iSpineBody,
                            ZIMCompositeLaw* iLaw1, ZIMCompositeLaw* iLaw2, const ZIMBlendParams* iParams,
                            ZIMRawCollint* iOrientations, ZIMBody::ZIMPropagationTypePr3 iPropagation);
  /// A tritangent fillet; its three bodies join the input bodies when absent. The short form takes the shells that
  /// hold the first face of each list.
  void AppendTritgFillet(ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2,
                         ZIMDomain* iDomain2, ZIMListPtrZIMFace* iFaces2, ZIMBody* iBody3, ZIMDomain* iDomain3,
                         ZIMListPtrZIMFace* iFaces3, const ZIMBlendParams* iParams, ZIMRawCollint* iOrientations,
                         ZIMBody::ZIMPropagationTypePr3 iPropagation);
  void AppendTritgFillet(ZIMBody* iBody1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2, ZIMListPtrZIMFace* iFaces2,
                         ZIMBody* iBody3, ZIMListPtrZIMFace* iFaces3, ZIMRawCollint* iOrientations,
                         ZIMBody::ZIMPropagationTypePr3 iPropagation, const ZIMBlendParams* iParams);
  /// A both-sides draft between two drafted supports (faces 1 with draft 1, faces 3 with draft 2) and a third support
  /// (faces 5); faces 2 and 4 are the neutral faces of the drafted sides, both empty or both given. One empty neutral
  /// list throws error 14 "TopOpIntNotImplemented".
  void AppendBothSidesDraft(ZIMBody* iBody1, ZIMDomain* iDomain1, ZIMListPtrZIMFace* iFaces1, ZIMBody* iBody2,
                            ZIMDomain* iDomain2, ZIMListPtrZIMFace* iNeutralFaces1, ZIMDraftParams& iDraft1,
                            ZIMBody* iBody3, ZIMDomain* iDomain3, ZIMListPtrZIMFace* iFaces3, ZIMBody* iBody4,
                            ZIMDomain* iDomain4, ZIMListPtrZIMFace* iNeutralFaces3, ZIMDraftParams& iDraft2,
                            ZIMBody* iBody5, ZIMDomain* iDomain5, ZIMListPtrZIMFace* iFaces5,
                            const ZIMBlendParams* iParams, ZIMDraftBothSidesTool::ZIMMixingFunctionType iMixing,
                            double iMixingValue, ZIMRawCollint* iOrientations,
                            ZIMBody::ZIMPropagationTypePr3 iPropagation);
  /// From a level on, the smooth continuity mode of the parameters makes the run collect the stored skin faces.
  void UpdateContinuityLevel(const ZIMBlendParams* iParams);

  // ---- Options ------------------------------------------------------------------------------------------------------

  /// Not owned.
  void SetParting(ZIMParting* iParting) { _Parting = iParting; }
  void SetCrossPartingLinker(ZIMFilletCrossPartingLinker* iLinker) { _CrossPartingLinker = iLinker; }
  /// Handed to every blend operator.
  void SetCollisionCheckMode(bool iCheck) { _CollisionCheckMode = iCheck; }
  /// With several ribbons, edges left unfilleted are then warnings instead of an error.
  void SetMultiRibbonSafeMode(bool iSafe) { _SafeMode = iSafe; }
  bool IsMultiRibbonSafeModeActive() const { return _SafeMode; }
  /// kFreezeOn (the default) completes the result body frozen at the end of the run.
  void SetFreezeMode(ZIMBodyFreezeMode iMode) { _FreezeMode = iMode; }
  ZIMBodyFreezeMode GetFreezeMode() const { return _FreezeMode; }
  /// A limiting element: the domain of the body, with its side and its "until" flag.
  void AddLimitingElement(ZIMBody* iBody, ZIMDomain* iDomain, short iSide, bool iUntil);

  /// Limiting elements that the only initialisation places by itself; with not exactly one initialisation, the input
  /// error "TopOpInDraftAutomaticLimiting_ERR_6176".
  int GetNumberOfLimitingElements();
  void GetLimitingElement(int iIndex, double iDistance, ZIMBody*& oElement, short& oOrientation,
                          ZIMQRXJournalList* iJournal, ZIMListPtrZIMBody* iManualElements,
                          ZIMRawCollint* iManualOrientations, double* oValues);

  // ---- Running and results ------------------------------------------------------------------------------------------

  /// Fillets every specification; with kPreview, the trimmed skins alone. An error leaves the operator cleaned up,
  /// the input bodies cleaned and nothing new unused in the working body, and is thrown on.
  void Run(ZIMTopOpPrevisualization iPrevisu);

  /// The working body: after the run, the result. It may be another body than the one given.
  ZIMBody* GetResultBody() const { return _WorkingBody; }
  /// Copies the input bodies into the list; nothing for null.
  void GetInputBodyList(ZIMListPtrZIMBody* oBodies) const;
  /// Sets the body to null when it is not one of the input bodies.
  void UpdateInputBody(ZIMBody*& ioBody) const;
  /// Cleared by the run when fewer than two initialisations were appended.
  bool IsTrueMultiRibbon() const { return _TrueMultiRibbon; }
  /// Some blend operator of the run used its untwist fill function.
  bool IsUntwistFillFunctionUsed() const { return _UntwistFillFunctionUsed; }
  /// The largest relimitation loop count of the run's blend operators.
  void GetNbRelimitationLoops(int& oCount) const { oCount = _NbRelimitationLoops; }
  /// Whether some initialisation's edge ribbon is variable.
  bool IsFilletVariable();

  /// Appends the cells whose cuttings on a support stay, with their side (1 or 2) and their information, as the blend
  /// operators gave them at the clean-up.
  void GetCuttingInfosOnSupport(ZIMRawCollint& ioSides, ZIMListPtrZIMCell& ioCells, ZIMRawCollint& ioInfos) const;

  // ---- Stored skin faces: side +1 or -1, any other throws kCodeImpossibleState --------------------------------------

  /// Adds the face once per side with its information; a null face is skipped.
  void AddSkinFace(ZIMFace* iFace, short iInfo, short iSide);
  /// The two lists must have one size, else kCodeBadRadius.
  void AddSkinFaces(const ZIMListPtrZIMFace& iFaces, const ZIMRawCollint& iInfos, short iSide);
  /// Empties the outputs, then copies the side's faces and informations into them.
  void GetStoredSkinFaces(ZIMListPtrZIMFace& oFaces, ZIMRawCollint& oInfos, short iSide) const;

  // ---- Watched objects: the blend operators report what becomes of them ---------------------------------------------

  /// Takes one reference on an object newly watched; nothing for null.
  void AppendObjectToWatch(ZIMGeometry* iObject);
  /// Releases every reference and forgets the table.
  void ClearObjectsToWatch();

  // ---- Sorting and packets (steps of Run) ---------------------------------------------------------------------------

  /// Splits the initialisations into edge and face-face ones, marks the seed edges and drops a repeated specification,
  /// orders the edge initialisations with the ribbons reorder, and builds the relation table. Conflicting
  /// specifications on one seed edge throw kCodeBadRadius, a ribbon without radius
  /// "TopOpInPartingCannotBeUsed_ERR_6105"; errors of the reorder pass, and leave the marks for CleanUpAttributes.
  void Sort(ZIMListPtrZIMRibInit& oEdgeInits, ZIMListPtrZIMRibInit& oFaceFaceInits);
  /// Removes the seed-edge marks and frees their records.
  void CleanUpAttributes();
  /// Moves the next packet from the remaining initialisations to oPacket: every one of the first's initial shell when
  /// grouping by shell (that shell is given back), else in true multi-ribbon mode the first's wire group chained end to
  /// end, else the first alone. A group with a variable fillet that cannot be chained is the input error 52
  /// "TopOpInRibbonVariableSelection".
  void GetInitSpecificationsToBePerformed(ZIMListPtrZIMRibInit& ioRemaining, ZIMListPtrZIMRibInit& oPacket,
                                          bool iGroupByShell, ZIMShell*& oShell);
  /// The first initialisation's wire group, of super edge identifier iGroup, chained end to end into oPacket, else in
  /// the order of their common faces from a level on; false, with the first alone in the packet, when neither chains.
  /// A group with a variable fillet that cannot be chained end to end is the input error 52.
  bool ChainWireGroup(ZIMRibInit* iFirst, int iOwn, int iGroup, ZIMListPtrZIMRibInit& oPacket);
  /// Chains the candidates end to end into oOrdered, trying each again while the budget lasts; false when they cannot
  /// be chained.
  bool DefineWireOrderOfInits(ZIMListPtrZIMRibInit& ioCandidates, ZIMListPtrZIMRibInit& oOrdered, int& ioBudget);
  /// Places the initialisation after the last ordered one, or before the first, when their chains meet there, with
  /// its reference faces and inversion; false when they do not. A ribbon without propagation edge is
  /// "TopOpInMultiRibbonInitialization_ERR_6101", a missing ribbon kCodeBadRadius.
  bool LastInWireOrderOfInits(ZIMRibInit* iInit, ZIMListPtrZIMRibInit& ioOrdered);
  bool FirstInWireOrderOfInits(ZIMRibInit* iInit, ZIMListPtrZIMRibInit& ioOrdered);
  /// Takes the candidates in order when every ribbon was sorted with a common face; false otherwise.
  bool DefineOrderOfInitsWithCommonFace(ZIMListPtrZIMRibInit& ioCandidates, ZIMListPtrZIMRibInit& oOrdered);
  /// Some ribbon is a variable edge fillet not sorted with a common face.
  bool AnyVariableFilletInTheWire(const ZIMListPtrZIMRibInit& iInits);

  // ---- Blend operator runs (steps of Run) ---------------------------------------------------------------------------

  /// Runs each face-face initialisation, the first one left each time, in a blend operator of its own.
  void PerformAllFaceFaceOperations(ZIMListPtrZIMRibInit& ioFaceFaceInits, ZIMTopOpPrevisualization iPrevisu);
  /// Runs the operator, then brings the remaining face-face initialisations up to date through the journals.
  void RunFaceFaceFillets(ZIMBlendTopOp* iOperator, ZIMListPtrZIMRibInit& ioRemaining);
  /// Runs the edge initialisations packet by packet, with the working context saved around each, and checks at the end
  /// that every edge was filleted.
  void PerformAllEdgeOperations(ZIMListPtrZIMRibInit& ioEdgeInits, ZIMTopOpPrevisualization iPrevisu);
  /// Gives each initialisation of the packet the stopping faces of its related ribbons and the body of before the
  /// packet; false when one of them lost its initial edge to earlier packets. oRelation is the last one found.
  bool UpdateOperateur(ZIMBlendTopOp* iOperator, InterBlendRelation*& oRelation, ZIMBody* iBody,
                       ZIMQRXJournalList* iJournal, bool iFirstRound);
  /// The first step of UpdateOperateur: each ribbon stops at the faces that the packets of its related ribbons made,
  /// followed through the journal. False for a null initialisation.
  bool SetStoppingFacesOfRelated(ZIMBlendTopOp* iOperator, InterBlendRelation*& oRelation, ZIMQRXJournalList* iJournal);
  /// The second: the operator and its initialisations are brought up to date on the body. False for one without a
  /// ribbon, and for one whose edge earlier packets filleted.
  bool UpdateInitsOnBody(ZIMBlendTopOp* iOperator, const InterBlendRelation* iRelation, ZIMBody* iBody,
                         ZIMQRXJournalList* iJournal, bool iFirstRound);
  /// Runs a packet; false when it failed and its error was dropped, as the failure's identifier, the previsualisation
  /// and the levels decide.
  bool RunEdgeFillet(ZIMBlendTopOp* iOperator, ZIMListPtrZIMRibInit& ioRemaining, ZIMTopOpPrevisualization iPrevisu,
                     bool iMulti);
  /// The faces that the creations of the journal's items since the last visit for generated faces make, in the order
  /// of the items, and where that visit ended.
  struct CreatedFaces {
    std::vector<ZIMFace*> faces;
    ZIMQRXJournalList::VisitMark end;
  };
  CreatedFaces ReadCreatedFaces() const;
  /// Records the faces that the journal says were created for the relation, then follows them (through ioLasts, when
  /// given, as UpdateGeneratedFaces does). The created faces are read into ioCreated when it is empty, and read there
  /// otherwise: the caller empties it whenever the journal may have changed.
  void SetGeneratedFaces(InterBlendRelation* ioRelation, ZIMListPtrZIMFace& ioFaces,
                         std::optional<CreatedFaces>& ioCreated, ZIMQRXJournalAskedLasts* ioLasts = nullptr);
  /// Replaces each generated face of the relation by its latest images in the journal (the operator's when null). The
  /// new images go to ioFaces, or straight among the generated faces when it is null. When given, ioLasts, made for
  /// that journal and for creations, is asked in its place, for callers that follow the same faces for several
  /// relations.
  void UpdateGeneratedFaces(InterBlendRelation* ioRelation, ZIMListPtrZIMFace* ioFaces, ZIMQRXJournalList* iJournal,
                            ZIMQRXJournalAskedLasts* ioLasts = nullptr);
  /// Adds them to the generated faces.
  void AddGeneratedFaces(const ZIMListPtrZIMFace& iFaces) { _GeneratedFaces.insert(iFaces.begin(), iFaces.end()); }
  /// Records the generated faces of every relation of the packet's initialisations.
  void UpdateCurrentRelations(ZIMBlendTopOp* iOperator, const ZIMListPtrZIMRibInit& iPacket);

  // ---- Checks -------------------------------------------------------------------------------------------------------

  /// True when the radius law suits its spine: periodic on a closed spine, never negative, zero only at its ends; else
  /// the input errors 6142, 6141 and 6143. A missing law or spine throws kCodeBadRadius.
  bool CheckRadiusLawValidity(ZIMCompositeLaw* iLaw, ZIMBody* iSpineBody);
  /// Compares the vertex blends with the vertices where ribbons meet:
  /// "TopOpInVertexBlendAllEdgesMustBeFilleted_ERR_6133" or "TopOpInVertexBlendFilletsCannotCollide_ERR_6134", with a
  /// diagnosis on the vertices and edges concerned.
  void CheckVertexBlendCoherency(ZIMRibbonsReorder* iReorder);
  /// Whether every edge of every ribbon was filleted; with iWarnOnly a remaining edge is a warning (in warning mode
  /// 701), else "TopOpInMultiRibbonInitialization_ERR_6101" with a diagnosis on the edges. True also when the test
  /// does not apply.
  bool CheckIfAllEdgeFilletsDone(bool iWarnOnly);
  /// In warning mode 701, warns "TopOpInMultiRibbonImpossibleSelection_ERR_6145" when skins of the result cross.
  void CheckIfCollision();

  // ---- Working context (steps of Run) -------------------------------------------------------------------------------

  /// Before a packet: saves the working body (replacing it by a new one) and the journal (replacing it by a private
  /// one), and rotates the edge-report journals, as the mode and the levels ask. Nothing in skin mode.
  void SaveWorkingContext(bool iMulti, bool iFirstPacket);
  /// After a successful packet: merges the private journal into the official one and the current edge-report journal
  /// into the previous one, and removes the saved body. The operator is not used.
  void UpdateWorkingContext(ZIMBlendTopOp* iOperator);
  /// After a failed packet: cleans the operator, brings back the saved body and journal and the previous edge-report
  /// journal, and removes the failed body. A body still listed as an input body throws kCodeBadRadius.
  void RestoreWorkingContext(ZIMBlendTopOp* iOperator, bool iMulti, bool iFirstPacket);
  /// At destruction: drops the saved journal, body and previous edge-report journal.
  void CleanWorkingContext();
  /// Passes a body replacement to every initialisation and to the parting.
  void UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList* iJournal, ZIMQRXJournalList* iSecondJournal,
                         ZIMQRXJournalList* iThirdJournal);
  /// Gives every initialisation the working body as its input body; the argument is not used.
  void UpdateInputBodyInInits(ZIMBody* iBody);
  /// Gathers the cutting informations, deletes the blend operators (isolated first at the newest level, unless the
  /// initialisations go) and, when asked or below that level, the initialisations; cleans the parting.
  void CleanUp(bool iDeleteInits, bool iIsolateArg);

 private:
  /// The mark that Sort puts on the seed edge of each edge ribbon.
  struct SeedEdgeMark {
    ZIMFace* firstFace = nullptr;
    ZIMFace* secondFace = nullptr;
    double radius = 0.;
    int reserved = 0;
    ZIMBody::ZIMPropagationTypePr3 propagation = ZIMBody::ZIMPropagationTypePr3::kMinimal;
    ZIMRibInit* init = nullptr;
  };

  using BlendOperators = ZIMList<std::unique_ptr<ZIMBlendTopOp>>;
  using OwnedInits = ZIMList<std::unique_ptr<ZIMRibInit>>;

  // Appends

  /// Whether the initialisation absorbs the new edge ribbon, keeping the larger one, merging initial edges and, for a
  /// variable ribbon, the radii.
  bool CompareAndModify(ZIMRibInit* iInit, ZIMEdgeRibbon* iRibbon);
  /// The skin rule: the initialisation takes the parameters, the sides not trimmed give their support bodies to the
  /// skin side bodies, and ioSkinMode is set when both sides ask for a skin.
  void UpdateSkinOptions(ZIMRibInit* iInit, const ZIMBlendParams* iParams, ZIMBody* iBody1, ZIMBody* iBody2,
                         bool& ioSkinMode);
  /// The skin rule of an edge specification, on the ribbon's support body: a skin on both sides may only start with
  /// the first specification, and may not be mixed with others (kCodeBadRadius).
  void ApplyEdgeSkinRule(ZIMRibInit* iInit, const ZIMBlendParams* iParams, ZIMBody* iSupportBody);
  /// Gives the ribbon's propagation edge to each vertex-blend specification on one of its edges.
  void AttachSAsToBlendVertexSpec(ZIMEdgeRibbon* iRibbon, const ZIMBlendParams* iParams);
  /// The input bodies of a specification between faces; a null third body is not checked.
  void ApplyInputBodyRule(ZIMBody* iBody1, ZIMBody* iBody2, ZIMBody* iThirdBody);
  void AppendInit(std::unique_ptr<ZIMRibInit> iInit);

  // Sorting

  /// Marks the seed edge of an edge initialisation, unless it is marked already or does not bound two faces; true for
  /// a conflict with the earlier mark.
  bool MarkSeedEdge(ZIMRibInit* iInit);
  /// Lists each initialisation as an edge or a face-face one and marks the seed edge of each edge one; oSeedOf keeps,
  /// in step with oEdgeInits, the edge that it marked (null for none). Answers the count of conflicting marks.
  int SplitAndMarkInits(ZIMListPtrZIMRibInit& oEdgeInits, ZIMListPtrZIMRibInit& oFaceFaceInits,
                        ZIMListPtrZIMEdge& oSeedOf);
  /// One relation per ordered seed edge, with its initialisation put back in oEdgeInits, the stop relations and the
  /// wire identifier of the super edge at its position. The marked edges stay listed.
  void BuildRelations(const ZIMListPtrZIMEdge& iOrdered, ZIMListPtrZIMExtendedSuperEdge& iOrder,
                      const ZIMRawCollint& iPositions, ZIMListPtrZIMRibInit& oEdgeInits);
  /// The position (from 1) of the first relation of the initialisation; 0 for none.
  int FindRelation(const ZIMRibInit* iInit) const;
  /// Places the initialisation at the end of the wire, or at its start, when their chains meet there.
  bool PlaceInWire(ZIMRibInit* iInit, ZIMListPtrZIMRibInit& ioOrdered, bool iAtEnd);
  /// A new blend operator on the working body, listed in ioOperators, with the collision mode, this as master and the
  /// parting (when iWithParting) or else the limiting elements.
  ZIMBlendTopOp* MakeBlendOperator(BlendOperators& ioOperators, bool iWithParting, ZIMTopOpPrevisualization iPrevisu);

  // Runs

  /// How the run of one packet of edges ended: a missing shell or vertex blend ends the edge operations.
  enum class PacketRun { kMissing, kNotRun, kFailed, kDone };
  /// Appends the next packet of edge initialisations to the operator, with the vertex blends of its shell, and runs
  /// it when its initialisations can be brought up to date. A missing shell or vertex blend is reported.
  PacketRun RunNextPacket(ZIMBlendTopOp* ioOperator, ZIMListPtrZIMRibInit& ioEdgeInits,
                          ZIMTopOpPrevisualization iPrevisu, bool iMulti, bool iFirstPacket, bool iTrueMultiJournal,
                          bool& ioCheckAtEnd);
  /// Whether the packet takes the edges of one shell: with vertex blends (which then leave the final check, with the
  /// journal of a true multi-ribbon), with the forced true multi-ribbon on stopping faces, or in intersection mode.
  bool GroupsByShell(const ZIMBlendParams* iParams, bool iVertexBlending, bool iTrueMultiJournal,
                     bool& ioCheckAtEnd) const;
  /// Adds to the operator the vertex blends that lie on the shell; false, reported, when one is missing.
  bool AddVertexBlendsOfShell(ZIMBlendTopOp* ioOperator, const ZIMBlendParams& iParams, ZIMShell* iShell) const;
  /// Decides what a failed packet becomes: true when its error was dropped.
  bool DropPacketFailure(const ZIMError& iError, ZIMBlendTopOp& ioOperator, ZIMTopOpPrevisualization iPrevisu,
                         bool iMulti);
  /// When an error leaves the run: cleans up, cleans the input bodies against the working body, and drops what is new
  /// and unused in it.
  void AbandonRun(ZIMListPtrZIMRibInit& ioEdgeInits, ZIMListPtrZIMRibInit& ioFaceFaceInits);
  /// The end of a successful run: cleans the working body, checks the skin side bodies and completes the result.
  void CompleteResultBody(ZIMTopOpPrevisualization iPrevisu);
  /// Adds the operator's stored skin faces of both sides to the fillet's.
  void CollectStoredSkinFaces(ZIMBlendTopOp* iOperator);

  // Checks

  /// What CheckIfAllEdgeFilletsDone answers when its test does not apply, or cannot be made; nothing when it is made.
  std::optional<bool> AnswerWithoutEdgeCheck() const;
  /// Has the edge-report journal, when there is one, find ahead the last images of the edges that the ribbons ask
  /// about.
  void AskEdgeReportAhead() const;
  /// Asks each ribbon whether its edges were all filleted in the working body. Those that were not make bodies that
  /// show the edges left: into oRemaining without iWarnOnly, else into a warning in warning mode 701. True when no
  /// ribbon left an edge, or each only warned.
  bool ShowEdgesLeft(bool iWarnOnly, const ZIMCellHashTable* iCells, ZIMListPtrZIMBody& oRemaining);

  // Working context and clean-up

  /// Drops the saved body in favour of iNew: the input bodies that named it become null, the initialisations and the
  /// parting follow, and it is removed from its factory.
  void DropSavedBody(ZIMBody* iNew);
  /// The saved journal is in use again, the private one deleted.
  void RestoreJournal();
  /// The current edge-report journal becomes the previous one, and a new one the current one.
  void RotateEdgeReportJournals();
  /// Merges the current edge-report journal into the previous one, which becomes the current one again.
  void MergeEdgeReportJournals();
  /// A new private journal on the configuration.
  std::unique_ptr<ZIMQRXJournalList> MakeJournal() const;
  /// Where a blend operator reports its edges: without the corrections of the edge journaling, a new private journal,
  /// which oPrivate keeps; with them, the current edge-report journal, made if there is none.
  ZIMQRXJournalList* EdgeReportFor(bool iCorrections, std::unique_ptr<ZIMQRXJournalList>& oPrivate);
  /// Appends each operator's cutting informations, side 1 then side 2, edge operators before face-face ones.
  void GetCuttingInfosOnSupportFromOperator();
  void CleanUpBlendTopOp(BlendOperators& ioOperators, bool iIsolate, bool iIsolateArg);

  /// The attribute key of the seed-edge marks.
  static const int MultiRibbonKey;
  /// The debug switch "ForceTrueMultiRibbon": packets then group by shell in automatic propagation mode 1.
  static const int _ForceTrueMultiRibbon;

  // Journals. The two edge-report journals are never one object.
  /// Where the blend operators report the fate of the edges still to be filleted.
  std::unique_ptr<ZIMQRXJournalList> _CurrentEdgeReport;
  /// The current one of before the packet.
  std::unique_ptr<ZIMQRXJournalList> _PreviousEdgeReport;
  /// The journal in use: the caller's, or the private one while a packet runs.
  ZIMQRXJournalList* _Journal = nullptr;
  std::unique_ptr<ZIMQRXJournalList> _PrivateJournal;
  /// The caller's journal while a packet runs; not owned.
  ZIMQRXJournalList* _SavedJournal = nullptr;

  // What the run works on
  ZIMSoftwareConfiguration* _Config = nullptr;
  ZIMBody* _WorkingBody = nullptr;
  /// The working body of before the packet; removed from its factory when dropped.
  ZIMBody* _SavedBody = nullptr;
  ZIMListPtrZIMBody _InputBodies;
  /// The skin bodies of ribbon sides left untrimmed, one per side; the debug cleaner checks them at the end of the run.
  ZIMListPtrZIMBody _SkinSideBodies;

  // Specifications
  OwnedInits _Inits;
  /// Made by AppendEdgeFilletLazy.
  ZIMList<std::unique_ptr<ZIMEdgeRibbon>> _OwnedEdgeRibbons;
  BlendOperators _FaceFaceOperators;
  BlendOperators _EdgeOperators;

  // Sorting
  std::vector<InterBlendRelation> _Relations;
  int _NbRelations = 0;
  ZIMListPtrZIMEdge _MarkedEdges;
  ZIMList<std::unique_ptr<SeedEdgeMark>> _MarkRecords;
  /// The faces made by the packets run so far; only asked whether it holds a face.
  std::unordered_set<const ZIMFace*> _GeneratedFaces;
  /// Where the last visit of the journal for generated faces ended: the faces of the items before it are all among
  /// the generated faces.
  ZIMQRXJournalList::VisitMark _GeneratedFacesVisited;
  /// Each object in it holds one reference taken by the operator.
  std::unique_ptr<ZIMQRXJournalFilter> _ObjectsToWatch;

  // Flags
  bool _SkinMode = false;
  bool _TrueMultiRibbon = false;
  bool _PacketAlreadyRun = false;
  bool _UntwistFillFunctionUsed = false;
  /// 1 once a both-sides draft asked for the smooth continuity mode: the stored skin faces are then collected.
  int _Continuity = 0;
  bool _ChamferAppended = false;
  bool _SafeMode = false;
  ZIMBodyFreezeMode _FreezeMode = ZIMBodyFreezeMode::kFreezeOn;
  bool _CollisionCheckMode = false;
  int _NbRelimitationLoops = 0;
  /// 1 once an edge fillet's parameters asked for the fillet intersection mode.
  int _FilletIntersectionMode = 0;
  bool _PropagationType0Present = false;

  /// Index 0 for side +1, 1 for side -1; the informations run parallel to the faces.
  std::array<ZIMListPtrZIMFace, 2> _StoredSkinFaces;
  std::array<ZIMRawCollint, 2> _StoredSkinFaceInfos;

  // Limiting elements, in four parallel lists
  ZIMListPtrZIMBody _LimitingBodies;
  ZIMListPtrZIMDomain _LimitingDomains;
  ZIMRawCollint _LimitingSides;
  ZIMRawCollint _LimitingUntils;
  ZIMFilletCrossPartingLinker* _CrossPartingLinker = nullptr;
  ZIMParting* _Parting = nullptr;

  // Cuttings gathered from the blend operators at the clean-up, in three parallel lists
  ZIMListPtrZIMCell _CuttingCells;
  ZIMRawCollint _CuttingInfos;
  ZIMRawCollint _CuttingSides;
};
