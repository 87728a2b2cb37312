#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "relimitation/ribbons/ZIMVertexOnNuplet.h"
#include "ribbon/intersection/contact_pairs.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"

class ZIMRelimCandidateFaces;
class ZIMRlmInNuplet;
class ZIMRlmMacroTool;
class ZIMRlmNuplet;
class ZIMRlmOutNuplet;
class ZIMRlmRibEdgesNamer;

/// A relimitation ribbon: the chain of sections along which a skin meets the faces that trim it. Each section has a
/// skin support, of the ribbon being relimited, and a relimiting support, and its track is where the two meet.
///
/// It grows along the relimiting faces by its own propagation step, is completed where those faces run out (by an
/// out-section on a next support, or by extrapolation edge ribbons, which are relimitation ribbons of their own), can
/// be rewound, cut and split, and reports the edges that it creates to the journal. The multi-ribbon relimitation owns
/// the ribbons, connects them end to end and reads the states of their ends kept here.
///
/// Every section in the list knows this ribbon as its owner; the editing operations keep that so, and clear it on the
/// sections taken out. The ribbon owns its sections and its edges namer, not the ribbon to relimit. A direction d
/// stands for the end at d: +1 for the end, any other value for the start, except where an operation throws
/// kCodeBadArgument. The skin index s is the macro tool's, and the relimiting index 3 - s.
class ZIMRlmRib : public ZIMTopRib {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmRib);

  /// The reasons for which an end is invalid, which the multi-ribbon relimitation gives and reads. Bits.
  static constexpr int kInvalidReason1 = 1;
  static constexpr int kInvalidReason2 = 2;
  static constexpr int kInvalidReason4 = 4;
  /// The type of ribbons made from a new relimitation section by the initialisers.
  static constexpr int kTypeFromNewSection = 4;
  /// Rewinding more sections than that, over the ribbon's life, is an input error.
  static constexpr int kMaxRewoundNuplets = 1000;

  /// Both ends free and to be extrapolated, orientation +1, scar number 0.
  explicit ZIMRlmRib(ZIMTopRib* iRibToRelimit = nullptr, int iRelativeOrientation = 0);
  /// Makes the ribbon to relimit forget every reference to this one, then deletes the namer.
  ~ZIMRlmRib() override;

  ZIMRlmRib* GetAsRlmRib() override { return this; }

  // ---- Copies

  /// A new relimitation ribbon on the same ribbon to relimit, with clones of the sections (of those between the two
  /// indices, in either order). A platform error deletes the half-made copy and goes on.
  std::unique_ptr<ZIMTopRib> CloneRib() override;
  std::unique_ptr<ZIMTopRib> CloneRib(int iFirst, int iLast) override;
  std::unique_ptr<ZIMRlmRib> CloneRlmRib();
  std::unique_ptr<ZIMRlmRib> CloneRlmRib(int iFirst, int iLast);
  /// The base's duplication, then the relimitation members: free and inactive ends, scar number, type, orientation, a
  /// clone of the namer, the flags and counters. Not copied: the invalid ends, the relative orientation, the ribbon to
  /// relimit, the candidate faces and the extrapolation mark. The range form also takes the directions to propagate.
  void DuplicateContents(ZIMTopRib* iSource) override;
  void DuplicateContents(ZIMTopRib* iSource, int iFirst, int iLast) override;

  // ---- Ends

  /// Free: not connected to another ribbon. UnsetFreeDir also unsets the direction to propagate.
  void SetFreeEnd(int iDir);
  void UnsetFreeDir(int iDir);
  bool HasFreeEnd(int iDir) const;
  /// Adds a reason, kInvalidReason1, 2 or 4.
  void SetInvalidEnd(int iDir, int iReason);
  /// Clears the reasons of the mask (0: all).
  void UnsetInvalidEnd(int iDir, int iMask);
  /// Whether none of the reasons of the mask (0: any) is set at that end.
  bool HasValidEnd(int iDir, int iMask) const;
  /// Whether none but the reasons of the mask is set at that end.
  bool HasValidEndExceptFor(int iDir, int iMask) const;
  /// The direction that stands for the whole ribbon, and for both its ends, where an operation says that it takes it.
  static constexpr int kWholeRibbon = 0;
  /// Inactive because of the operator's specifications, at one end or, for kWholeRibbon, for the whole ribbon and at
  /// both ends.
  void SetInactiveBecauseOfSpecs(int iDir);
  void UnsetInactiveBecauseOfSpecs(int iDir);
  /// For kWholeRibbon, the ribbon's mark; else that end's bit, 1 or 2, or 0.
  int IsInactiveBecauseOfSpecs(int iDir) const;
  /// The directions still to be propagated by extrapolation. A direction other than -1 and +1 throws kCodeBadArgument.
  void SetExtrDirection(int iDir);
  void UnsetExtrDirection(int iDir);
  bool HasToExtrPropag(int iDir) const;

  // ---- Marks

  void SetTypeOfRlmRib(int iType) { _TypeOfRlmRib = iType; }
  int GetTypeOfRlmRib() const { return _TypeOfRlmRib; }
  /// Not owned; may be null.
  void SetRibToRelimit(ZIMTopRib* iRibbon) { _RibToRelimit = iRibbon; }
  ZIMTopRib* GetRibToRelimit() const { return _RibToRelimit; }
  void SetTouched() { _Touched = true; }
  bool IsTouched() const { return _Touched; }
  /// +1 or -1.
  void SetOrientation(int iOrientation) { _Orientation = iOrientation; }
  int GetOrientation() const { return _Orientation; }
  /// Against the ribbon to relimit.
  void SetRelativeOrientation(int iOrientation) { _RelativeOrientation = iOrientation; }
  int GetRelativeOrientation() const { return _RelativeOrientation; }
  /// The skin scar that it relimits.
  void SetNumScar(int iScar) { _NumScar = iScar; }
  int GetNumScar() const { return _NumScar; }
  /// An extrapolation ribbon, made by the relimitation utility to carry a completion on.
  void SetIsExtrRib(bool iIsExtrapolation) { _IsExtrRib = iIsExtrapolation; }
  bool GetIsExtrRib() const { return _IsExtrRib; }
  void ToggleNupletsToCompleteFlag() { _NupletsToComplete = !_NupletsToComplete; }
  bool QueryAnyNupletsToComplete() const { return _NupletsToComplete; }
  void SetExportedPartInfosAreForRelimOnly(bool iIsOn) { _ExportedPartInfosAreForRelimOnly = iIsOn; }
  bool ExportedPartInfosAreForRelimOnly() const { return _ExportedPartInfosAreForRelimOnly; }
  /// A direction other than -1 and +1 changes nothing.
  void SetRelimCandidateIndex(int iDir, int iIndex);
  /// Initialised from relimitation candidate faces.
  void SetRibIsInitFromRCF(int iIsFromCandidateFaces) { _RibIsInitFromRCF = iIsFromCandidateFaces; }
  int GetRibIsInitFromRCF() const { return _RibIsInitFromRCF; }
  /// The number of sections rewound so far.
  void SetNbRewNup(int iCount) { _NbRewNup = iCount; }
  int GetNbRewNup() const { return _NbRewNup; }
  /// Takes the namer over, deleting the former one.
  void SetEdgesNamer(std::unique_ptr<ZIMRlmRibEdgesNamer> iNamer);
  ZIMRlmRibEdgesNamer* ReadEdgesNamer() const { return _EdgesNamer.get(); }

  // ---- Sections and owner links

  /// GetNuplet, as a relimitation section.
  ZIMRlmNuplet* GetRlmNuplet(int iIndex) const;
  /// Null without one.
  ZIMRlmMacroTool* GetRlmMacroTool() const;
  /// A ribbon that holds sections already throws kCodeBadSectionList.
  void SetList(const ZIMListPtrZIMTopRibNuplet& iList, int iFirst, int iLast, int iDir) override;
  int InsertAt(int& ioIndex, int iDir, ZIMJointRecord iRecord, ZIMListPtrZIMTopRibNuplet& ioList, int& ioFirst,
               int& ioLast, bool iFlag, ZIMJointRecord iRecordAfter) override;
  void RemoveFrom(int& ioIndex, int iDir, bool iKeepAsExtra) override;
  ZIMListPtrZIMTopRibNuplet ExtractFrom(int& ioIndex, int iDir, int& oStart, int& oEnd) override;
  void ExtractNuplets(ZIMListPtrZIMTopRibNuplet& ioList) override;
  /// Gives every section of the list that owner.
  void SetOwnerRib(ZIMRlmRib* iOwner);
  /// Merges, on every section of the effective part, the skin contact's end vertex into its link vertex.
  void MergeEndVertexWithLinkCell();
  /// The base's initial section; an out-section at the start gets the cell as extrapolation contact cell.
  bool MakeAndAddNupletWithInits(int iDir, std::span<const ZIMRibSupportInit> iInits, ZIMCell* iCell,
                                 bool iCheckStart) override;
  /// The completion data of the relimiting side pass from the superseded section to the one that replaces it.
  void TransferComplementData(int iDir, ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo) override;

  // ---- Propagation step

  /// First lets each support's end be completed where the relimiting faces run out, then moves onto a section that
  /// already stands in the list, and only then runs the ribbon's ordinary step; once more with completion put off when
  /// nothing came. Answers the index of the new end section, or what the completion answered, or 0.
  int GetNewNuplets(int iDir, ZIMTopRibPropagation iMode) override;
  // The steps of GetNewNuplets; those that answer a bool are false when a section or its candidates are missing
  // (reported), which ends the step with 0.
  /// The completion of the end on the support, whose answer is oResult; ioStop and ioNoBaseStep gather what the
  /// completions say. A stop moves the start; a relimiting face that ran out passes to its neighbouring candidate.
  bool CompleteEnd(int iDir, int iSupport, int iRelimiting, bool& ioStop, int& oResult, bool& ioNoBaseStep);
  /// The end moves onto the next section of the list, a solution on the same relimiting face, whose index is oResult.
  bool StepOntoConfusedSection(int iDir, ZIMTopRibPropagation iMode, int iRelimiting, int& oResult);
  /// The ribbon's ordinary step, taken back when the new section turns back; the index of the new end section or 0.
  int TakeOrdinaryStep(int iDir, ZIMTopRibPropagation iMode, ZIMRlmMacroTool& iMacroTool);
  /// The candidates of the section, from the ribbon's search reordered for tweak and align modes; at a junction vertex
  /// of the skin, the reversed relimiting support alone.
  ZIMTopRibNupletCand* GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                            bool iConfusedAllowed) override;
  /// The candidates of one support, typed in or out, with the next support of an extrapolation edge ribbon, the
  /// isotopological support and the priority support, filtered and ordered by the macro tool.
  void GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet, ZIMSupContact* iContact,
                            int iSupport, ZIMTopRibSupCand* ioCandidates, bool iConfusedAllowed) override;
  /// Only from face to face, not onto a non-relimiting face, nor from a fillet skin onto one of its supports.
  bool IsNextRolling(int iDir, ZIMTopRibNuplet* iNuplet, int iSupport, ZIMSupContact* iContact, ZIMCell* iCandidate,
                     bool iSameDomain, int& oOrientation) override;
  /// False on an extrapolation ribbon and below a level; from it on, the given answer inverted.
  void ConfusedCandidateIsValidAsNext(bool& ioAllowed) override;
  bool CheckCandidateForVtxTrack(int iDir, ZIMTopRibNuplet* iNuplet, ZIMSupContact* iContact, ZIMFace* iCandidate,
                                 int iSupport, ZIMTopRibPropagation iMode) override;
  /// False only when, on the skin of a fillet ribbon, the last exported section is the last one in on exactly one of
  /// the fillet's supports.
  bool FreezePossible(int iSupport, int iDir) override;
  /// False for a candidate face that turning round the contact's vertex, from the skin side, cannot reach on the
  /// relimiting side before the relimiting body closes off.
  bool IsCandidateConnected(ZIMTopRibNuplet* iNuplet, ZIMSupContact* iContact, int iDir,
                            ZIMTopRibSupport* iCandidate) const;

  // ---- Relimitation candidate faces and align mode

  /// The loop of candidate faces on which the contact of the section's end lies, and its border index (0 for none),
  /// recorded on the section too.
  void GetRelimCandFacesFromMacroTool(int iDir, ZIMRlmNuplet* iSection, ZIMSupContact* iContact,
                                      ZIMRelimCandidateFaces*& oFaces, int& oIndex);
  /// The same, found once per direction and cached; by default from the end section and its relimiting contact.
  void GetSetRelimCandFacesFromMacroTool(int iDir, ZIMRlmNuplet* iSection = nullptr, ZIMSupContact* iContact = nullptr,
                                         ZIMRelimCandidateFaces** oFaces = nullptr, int* oIndex = nullptr);
  /// Adds, with iAdd, the relimiting support of the next border element of the loop; true when one was added.
  bool GetIsotopRelimSupports(int iDir, ZIMRlmNuplet* iSection, ZIMSupContact* iContact, ZIMTopRibSupCand* ioCandidates,
                              int& oNbAdded, int& oSolType, int& oIndex, bool& oIsAlign, bool iAdd);
  /// The support of the next border element, or null. A direction other than -1 and +1 throws kCodeImpossibleState.
  void GetNextRelimSupportFromIsotopCandidates(int iDir, ZIMRlmNuplet* iSection, ZIMSupContact* iContact,
                                               std::unique_ptr<ZIMTopRibSupport>& oSupport, bool& oIsAlign);
  /// The face, type, orientation and support type of the support on a border element; solution type kSolAny for none.
  void GetSupportDataForIsotopRelimFace(ZIMFace*& ioFace, ZIMEdge* iBorderEdge, short& ioSharpness,
                                        ZIMRlmNuplet* iSection, int& oSolType, int& oOrientation, int& oSupportType);
  /// Removes the candidates that align mode does not allow; ioCount becomes the new number, and ioFirst 0 unless
  /// aligned.
  void KeepGoodSupportsForAlignMode(ZIMSupContact* iContact, ZIMCell* iTrack, ZIMTopRibSupCand* ioCandidates,
                                    bool iIsAlign, int& ioCount, int& ioFirst);
  /// In align mode, takes in the sections that follow along border edges, converting between in and out.
  void AddFollowingNupletsForAlign(int iDir, int& ioEndIndex);
  /// Drops candidates on covered faces and, at a border vertex that the skin cannot pass, offers the relimiting support
  /// reversed, restricted to the covering face.
  void ModifyOrderOfCandForTweakAndAlign(int iDir, ZIMTopRibNuplet* iNuplet);

  // ---- Insertion and continuity

  bool CheckReturnBack(ZIMTopRibNuplet* iEnd, int iDir, ZIMTopRibNuplet* iNew) override;
  /// A U-turn across an extrapolation ribbon of one section.
  bool CheckIfNupletReturnedBack(ZIMTopRibNuplet* iEnd, int iDir, ZIMTopRibNuplet* iNew) override;
  bool CheckIfNupletReturnedOnInitial(ZIMTopRibNuplet* iNew) override;
  bool CheckIfNupletWasIsotopologicallyInvalid(ZIMTopRibNuplet* iEnd, int iDir, ZIMTopRibNuplet* iNew) override;
  /// With a joint record, no end vertex is merged.
  bool BeforeCheckContinuity(int iDir, ZIMRawCollint& oMerged, ZIMListPtrZIMCell& oFormerLinks,
                             ZIMRawCollint& oFormerTypes, ZIMTopRibNuplet* iEnd, ZIMTopRibNuplet* iPrevious,
                             ZIMTopRibNuplet* iNext, ZIMTopRibNupletConnexion* iRecord) override;
  /// From a level on, a section on the common curve of the record goes in between; the extrapolation edge ribbons of
  /// the two ends are reconciled.
  void ConnectNuplet(ZIMListPtrZIMTopRibNuplet& ioFirstList, int iFirstSide, int& ioFirstIndex,
                     ZIMListPtrZIMTopRibNuplet& ioSecondList, int iSecondSide, int& ioSecondIndex,
                     ZIMTopRibNupletConnexion* iRecord) override;
  /// Removes a middle section when those on either side of it couple directly.
  void CheckContinuityInListOfNuplet(int iDir, int& ioIndex) override;
  /// Whether the two ribbons share the start or end vertex of a track on support 1.
  bool HasCommonVertices(ZIMRlmRib* iOther, bool& oAtEnd, bool& oAtStart);
  /// Appends the sections of the effective part that are tangent designs, with the side: -1, +1, or kBothDirections.
  void GetTangentDesignNuplets(ZIMListPtrZIMTopRibNuplet& ioSections, ZIMRawCollint& ioSides);

  // ---- Coupling and loop extensions

  /// Couples two sections whose tracks meet across an edge, through the merged curve of that edge with the face between
  /// them, which becomes the common geometry of the record (made when null).
  bool FindCouplingECrvSurface(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond, int iSecondSide,
                               ZIMJointRecord& ioRecord) override;
  /// Turns the end section into in-sections on the loop of a multi-face loop extension; ioNext may be deleted, and is
  /// then null.
  bool CanConvertNupletOnLoopExtension(int iDir, ZIMTopRibNuplet* iReference, ZIMTopRibNuplet*& ioNext,
                                       int& ioIndex) override;

  // ---- Cutting and splitting

  /// Pieces of the ribbon between the vertices, each a clone of a range of sections with the cut vertices as end
  /// vertices, from the start to the end; the ribbon itself is not changed. The records come back sorted along the
  /// ribbon. Empty when no piece remains. A platform error deletes the pieces and goes on.
  std::vector<std::unique_ptr<ZIMRlmRib>> CutRib(ZIMVerticesOnNuplet& ioVertices);
  /// Between sections iIndex and iIndex + 1: this ribbon keeps the first part, oSecond gets the rest. The inner ends
  /// are neither free nor to be propagated.
  void SplitRibbonAtIndex(int iIndex, std::unique_ptr<ZIMRlmRib>& oSecond);
  /// The same at each pair (i, i + 1) of the list; the later entries follow the cuts. The pieces after this ribbon are
  /// appended, in order.
  void MultiSplitRibbonAtIndex(ZIMRawCollint& ioIndices, std::vector<std::unique_ptr<ZIMRlmRib>>& oPieces);
  /// Appends each track edge of the effective part on the support whose cell is a face, with the side to keep times its
  /// orientation.
  void GetSplittingCell(int iSupport, ZIMListPtrZIMCell& ioCells, ZIMRawCollint& ioOrientations);
  /// Adds to the wire the relimiting tracks of the sections whose solution type is their relimitation type. A null wire
  /// throws kCodeMissingWire, a skin index other than 1 and 2 kCodeBadSupport.
  virtual void PutEdgesInWire(ZIMDomain* ioWire);

  // ---- Journal and supports

  /// Reports each distinct track edge of the effective part, on the support (0: those of support type rolling), with
  /// the faces it comes from, traced back through the previous journal when given; appends it to ioEdges. Nothing
  /// without journal.
  void RecordCreatedEdges(ZIMQRXJournalList* iJournal, int iSupport, ZIMListPtrZIMEdge* ioEdges,
                          ZIMQRXJournalList* iPreviousJournal);
  /// Adds the relimiting supports that it covers, the initial faces of the loop extensions that it runs on, and the
  /// border edges at its section ends.
  void GetCoveredRelimitationSupports(ZIMListPtrZIMTopRibSupport& ioSupports, ZIMListPtrZIMFace& ioFaces,
                                      ZIMListPtrZIMEdge* ioEdges);
  /// Adds each skin support object once.
  void GetRelimitedSupports(ZIMListPtrZIMTopRibSupport& ioSupports);
  /// Adds the complementary faces that its tracks run on to the sewing, and exports them from their loop extensions.
  void GetCompl(ZIMSewingCompl& ioComplement);

  // ---- Deciding completion

  /// Whether the end must be completed on the support; oComplete says whether the last section is complete there, and
  /// oConfusedOnLoop, when given, that it lies confused on a complementary loop with the section before it. On its way
  /// it may set the end's contact on the initial face of a loop extension, mark an end on a junction vertex of the
  /// skin complete on both supports, prepare an in-section's turn round a sharp corner, and unset the states of the
  /// run at the end that is to be propagated before it is completed.
  bool HasToBeCompleted(int iDir, int iSupport, bool& oComplete, bool* oConfusedOnLoop = nullptr);
  /// The same for a ribbon that propagates before it is completed.
  bool HasToBeCompletedIfPropagateBeforeCompletion(int iDir, int iSupport);
  /// For an extrapolation ribbon: true at an end on a parting face. A direction other than -1 and +1 throws
  /// kCodeImpossibleState.
  bool ExtrRibHasToBeCompleted(int iDir, int iSupport);
  /// Whether the in-section at the end must be completed towards the next face of its loop of candidate faces, round a
  /// sharp corner; unless iQueryOnly, prepares it.
  bool InNupletHasToBeCompleted(int iDir, ZIMRlmInNuplet* iIn, ZIMRlmOutNuplet* iExit, bool iQueryOnly);
  /// Offers the section, at that end, a support on the next face (or on the faces of its loop extension); true when
  /// one was added.
  bool PrepareCompletion(int iDir, ZIMRlmNuplet* ioSection, ZIMCell* iCell, ZIMFace* iNextFace, ZIMEdge* iEdge,
                         int iSupport);
  /// Undoes the completion of the sections at the end that share the last one's relimiting support; false at the first
  /// refusal.
  bool UnsetCompletionOfLastNuplets(int iDir, int iSupport);
  /// The direction in which the ribbon is best propagated first, or 0.
  int GetBestDirection();

  // ---- Extrapolation ribbons at the ends

  /// Reconciles the extrapolation edge ribbons of two facing ends; false when they disagree. Ribbons dropped are
  /// deleted with their macro tools.
  bool TestConnexionForExtrapolationRibbon(ZIMRlmNuplet*& ioFirst, int iFirstSide, ZIMRlmNuplet*& ioSecond,
                                           int iSecondSide, ZIMTopRibNupletConnexion* iRecord);
  /// False, and that ribbon dropped, when only one end has an extrapolation edge ribbon and the other's contact reaches
  /// its extrapolation vertex.
  bool TestValidityOfConnexionWithExtrapolationRibbon(ZIMRlmNuplet*& ioFirst, int iFirstSide, ZIMRlmNuplet*& ioSecond,
                                                      int iSecondSide, ZIMTopRibNupletConnexion* iRecord);
  /// Whether the extrapolation ribbon, between those sections, may complete this end: false when its tracks cross the
  /// skin, and then the pairs are deleted and the list emptied.
  bool IsRecurExtrapRibbonAvailable(int iDir, int iSupport, ZIMRlmRib* iExtrRib, int iExtrDir, int iFrom, int iTo,
                                    ZIMContactPairs& ioPairs);
  /// Sets oProblem when the two tracks leave their ends in opposite directions; never clears it.
  void CheckPbOriWithExtrRib(ZIMRlmNuplet* iFirst, int iFirstSide, ZIMRlmNuplet* iSecond, int iSecondSide,
                             bool& oProblem);
  /// Of the sections that the end section turned into, those the ribbon does not hold yet get their extrapolation
  /// contact on the loop extension's initial face; the first one it holds ends the list, and with it the end section
  /// when it is the first. Answers whether a section was kept.
  bool KeepConvertedSectionsNotInRibbon(int iDir, int iSupport, ZIMListPtrZIMTopRibNuplet& ioConverted,
                                        ZIMTopRibNuplet*& ioNext, int& ioIndex);
  /// Gives the section at iIndex (or iTarget) an extrapolation contact cell on the link of its loop extension, taken
  /// from the sections behind it.
  void SetContactOnInitialFaceOfLoopExtension(int iDir, int iSupport, int iOtherEnd, int iIndex,
                                              ZIMTopRibNuplet* iTarget);
  /// Extrapolates an extrapolation section onto the complementary faces of the same loop, and answers the index of the
  /// section reused, or 0.
  int ReUseLastGeoNupletForExtrapolation(int iDir, int iIndex, ZIMTopRibNuplet* iPrototype,
                                         ZIMTopRibPropagation iMode) override;

  // ---- Rewinding

  /// Moves the end back to the nearest section that has candidates, never before the last export; true when it did.
  /// More than kMaxRewoundNuplets rewound throws "TopOpInDraftRelimitation_ERR_6156".
  bool Rewind(int iDir);
  /// Makes the section chosen from iFrom and the last export the end, when it has candidates none of which is on the
  /// surface of its relimiting face. iFrom outside the ribbon throws kCodeImpossibleState.
  bool RewindFrom(int iDir, int iFrom);
  /// Rewinds the other ribbon at its far end and makes one step; oFailed says that either failed.
  void TryRewind(int iDir, int iExtrDir, ZIMRlmRib* ioRibbon, ZIMRlmNuplet* iFirst, ZIMRlmNuplet* iSecond,
                 bool& oFailed);
  /// The index of the section of the ribbon to relimit that the exported part touches at that end, 0 for none, with
  /// the orientation and the support.
  int FindOriginalNuplet(int iDir, int& oOrientation, int* oSupport, bool iAll);

  // ---- Completing an end

  /// Completes the end on the support: on the skin side by a switch ribbon, on the relimiting side by an out-section
  /// or by extrapolation edge ribbons. Answers the index of the section that now ends the ribbon there, or 0. The
  /// ribbon operator counts the depth, and throws at its limit; starts and finishes are notified in pairs.
  int Complete(int iDir, int iSupport, bool& ioStop, bool iFlag);
  /// Tries the extrapolation candidates of the in-section one by one, and inserts the best next section; its index, or
  /// 0. iVertex, the cell from which each temporary out-section is completed, is a vertex or an edge.
  int ComputeAndComplete(int iDir, int iIndex, ZIMCell* iVertex, bool iFlag);

  // ---- Cutting with extrapolation ribbons

  /// Intersects the end run of this ribbon with the extrapolation ribbon and cuts one of them at the crossing; true
  /// when it cut. oDone says that the end needs nothing more.
  bool CutRibWithExtrapolationRib(int iDir, int iSupport, ZIMRlmRib* iExtrRib, int iExtrDir, int iExtrSupport,
                                  bool& oDone, int iForcedDir);
  /// Cuts the end with the extrapolation edge ribbon of the out-section (by default the end section), propagating,
  /// completing and rewinding that ribbon in a bounded loop; oIndex gets the end index. True on success.
  bool SplitLastNupletWithExtrapolationEdgeRibbon(int iDir, int& oIndex, ZIMRlmOutNuplet* iOut, int iExtrDir,
                                                  bool iNoForce);

  // ---- Debugging

  /// With iLevel above 0 the base's dump, else a short listing of the sections and their tracks.
  void Dump(ZIMQRXOutput& ioOut, int iLevel);
  using ZIMTopRib::Dump;

 protected:
  void CheckNupletForInsertion(ZIMTopRibPropagation iMode, ZIMTopRibNuplet& iReference,
                               ZIMListPtrZIMTopRibNuplet& iList, int iEndIndex, int iDir, int& oInsertIndex,
                               int& oSectionIndex, ZIMJointRecord& ioRecord) override;
  bool CheckIfNupletConfusedWithRibbon(ZIMTopRibPropagation iMode, ZIMListPtrZIMTopRibNuplet& iList, int iPosition,
                                       int iInsertIndex, int iDir) override;
  /// A section on the common edge curve of the record, between the section and the next; null when there is none.
  void CreateConnexionNuplet(ZIMTopRibNuplet* iSection, int iDir, ZIMTopRibNupletConnexion* iRecord,
                             std::unique_ptr<ZIMTopRibNuplet>& oResult);

 private:
  /// The bit of an end in _FreeEnd, _InactiveEnds and _ExtrDirection.
  static constexpr unsigned EndBit(int iDir) { return iDir == kForward ? 2u : 1u; }

  /// Of an extrapolation ribbon's end: false, with oComplete, where the operator forbids completing inside a
  /// completion; true for an unset special completion on a parting face; none where the general rules decide.
  std::optional<bool> DecideExtrRibEnd(ZIMRlmMacroTool& iMacroTool, int iDir, int iSupport, bool& oComplete);
  /// Where the end section's skin contact ends on a junction vertex of the skin, which is never completed, marks the
  /// section complete on both supports and answers true.
  bool CompleteAtSkinJunction(ZIMRlmMacroTool& iMacroTool, ZIMRlmNuplet& ioLast, int iDir, int iSkin);
  /// Whether an end that is not complete on the support must be completed: where nothing can be extrapolated, when
  /// it has no candidate or is the skin's, or when a valid section follows its confused part; else as a propagation
  /// before completion decides, unsetting the states of the run at the end when it must.
  /// Whether nothing but a completion can follow the out-section at the end: it has no skin cell or no candidate, or,
  /// with the fixed complements, the ribbon closes.
  bool HasNothingButCompletionToFollow(int iDir, int iSkin, ZIMRlmOutNuplet& iLast);
  /// The in-section before the run on the relimiting support switches onto the supports that the completion offered
  /// for a switch, and is completed; the index it answers, or 0 without offer or in-section.
  int SwitchInSectionBeforeRun(int iDir, int iLastIndex, int iRelimiting, ZIMRlmOutNuplet& ioLast);
  /// Splits the end with the out-section's extrapolation edge ribbons, the given one first and then the next ones,
  /// until one splits it; the end index then, or 0. Without a split, a next ribbon is tried only where candidates
  /// remain and the ribbon is propagated before it is completed.
  int SplitWithEdgeRibbons(ZIMRlmMacroTool& ioMacroTool, int iDir, int iRelimiting, bool iHasNoCandidate,
                           ZIMRlmRib* iEdgeRibbon, ZIMRlmOutNuplet& ioLast);
  bool IncompleteEndHasToBeCompleted(ZIMRlmMacroTool& iMacroTool, ZIMRlmNuplet* iLast, int iLastIndex, int iDir,
                                     int iSupport, int iSkin);
  /// Whether the two extrapolation ribbons may not cut each other, the other's tracks from its crossing section on
  /// crossing the skin; the run's sections are then complete at the end, with the fixed complements, and the pairs
  /// gone.
  bool RefusesRecursiveCut(ZIMSoftwareConfiguration* iConfig, int iDir, int iSupport, ZIMRlmRib* iExtrRib, int iExtrDir,
                           int iExtrIndex, int iLow, int iHigh, ZIMContactPairs& ioPairs);

  void DuplicateRlmRibContents(ZIMRlmRib* iSource);
  /// Moves the end back when a step only cut the last out-section into pieces of its track.
  void RemoveSplitUpNuplets(int iDir, int iSizeBefore, ZIMRlmNuplet* iLastBefore, int& ioLastIndex,
                            int& ioNewLastIndex);
  /// Gives the run of out-sections on the same relimiting cell, from iIndex, the state or the extrapolation contact
  /// cell; both given throws kCodeImpossibleState.
  void UpdateNupletsOnSameSupport(int iIndex, int iDir, int iSide, const ZIMTopRibNuplet::StateOfNuplet* iState,
                                  ZIMCell* iCell);
  /// The steps of Complete: the skin side, the relimiting side of an out-section, and the insertion of what a
  /// temporary out-section of ComputeAndComplete computes once the end was split with its extrapolation edge ribbon.
  int CompleteBySwitchRibbon(int iDir, int iSupport, ZIMRlmNuplet& ioLast);
  int CompleteOutNuplet(int iDir, int iSupport, int iLastIndex, ZIMRlmOutNuplet& ioLast, bool& ioStop);
  /// oAbandoned says that the chosen section could not be read, which ends the completion with 0.
  int InsertCompletion(int iDir, ZIMRlmOutNuplet& ioOut, int iOutRelimiting, bool iFlag, bool& oAbandoned);
  /// The section that InsertCompletion inserts, and where: its list (from 1, 0 for none), position and insertion
  /// index, with the joint record of its continuity.
  struct CompletionChoice;
  /// Below the enhanced level: the first section of the first list that continues the end at iIndex, marked with the
  /// out-section's solution type; the lists passed are cleaned.
  CompletionChoice ChooseFirstContinuingSection(int iDir, int iIndex, ZIMRlmOutNuplet& ioOut,
                                                ZIMArrayOfNupletsLists& ioLists);
  /// From the enhanced level on: the best insertion among the lists; none found throws kCodeNoSolutionChosen, and an
  /// empty choice kCodeImpossibleState.
  CompletionChoice ChooseBestInsertion(int iDir, int iIndex, ZIMRlmOutNuplet& ioOut, ZIMArrayOfNupletsLists& ioLists);

  int _TypeOfRlmRib = 0;
  unsigned _FreeEnd = 3;
  /// Reason r of end d is the bit f·r·r, with f = 2 for +1 and 1 for -1.
  unsigned _InvalidEnd = 0;
  bool _Touched = false;
  int _NumScar = 0;
  int _Orientation = 1;
  int _RelativeOrientation;
  ZIMTopRib* _RibToRelimit;
  bool _NupletsToComplete = false;
  bool _ExportedPartInfosAreForRelimOnly = false;
  /// Raised around the one extra step that GetNewNuplets may make.
  int _GetNewNupletsDepth = 0;
  /// The loop of candidate faces that each end reached, and its border index there; not owned.
  ZIMPerEnd<ZIMRelimCandidateFaces*> _RelimCandFaces;
  ZIMPerEnd<int> _RelimCandidateIndex;
  bool _InactiveBecauseOfSpecs = false;
  unsigned _InactiveEnds = 0;
  bool _IsExtrRib = false;
  std::unique_ptr<ZIMRlmRibEdgesNamer> _EdgesNamer;
  int _RibIsInitFromRCF = 0;
  int _NbRewNup = 0;
  unsigned _ExtrDirection = 3;
};
