#pragma once

#include <memory>

#include "relimitation/ribbons/extrapolation_candidates.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"

class ZIMRelimCandidateFaces;
class ZIMRlmNuplet;
class ZIMRlmRib;
class ZIMRlmTool;
class ZIMRlmUtil;
ZIM_DECLARE_LIST(ZIMRelimCandidateFaces);
ZIM_DECLARE_LIST(ZIMRlmRib);

/// What the relimitation ribbons of one relimitation share: which of their two supports is the skin to relimit (1 or
/// 2; the other is the relimiting support), the roles that the callers give faces, edges and vertices before
/// propagation, the loops of relimitation candidate faces, the modes that propagation and completion read, and the
/// decisions common to all its ribbons.
///
/// Whoever runs the relimitation makes, sets and owns it. It owns its tools, one per relimitation type and relimiting
/// shell, and the list of candidate-face loops, not the loops; it owns the faces to avoid for extrapolation ribbons
/// only when it made that list. Lists given by reference are copied, and the adders do not look for duplicates unless
/// they say so. Types are the relimitation types: kSolIn (on a face of the relimiting shell), kSolOut (on a support
/// made by completion), kSolConfused (both, in align mode) and kSolAny (none).
class ZIMRlmMacroTool : public ZIMTopRibMacroTool {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmMacroTool);

  explicit ZIMRlmMacroTool(ZIMSoftwareConfiguration* iConfig);
  ~ZIMRlmMacroTool() override;

  ZIMRlmMacroTool* GetAsRlmMacroTool() override { return this; }

  /// Two supports, no ribbon operator. iBestType is the type tried first among candidates that are not on a parting.
  void Set(ZIMBody* iCreationBody, int iSkinToRlm, short iBestType, const ZIMListPtrZIMBody* iSupportBodies,
           const ZIMListPtrZIMDomain* iSupportDomains, const ZIMRawCollint* iOrientations,
           const ZIMRawCollint* iDuplicationFlags, bool iDoTouch);

  // ---- Supports

  int GetNbRollingSupp() const override { return 2; }
  int GetNbGuideSupp() const override { return 0; }
  int GetPosRolling(int iRank) const override { return iRank; }
  int GetPosGuide(int /*iRank*/) const override { return 0; }
  /// 1 or 2.
  virtual int GetSkinToRlm() const { return _SkinToRlm; }
  /// The relimiting support: the one that is not the skin to relimit.
  int GetRelimitingSupport() const { return 3 - GetSkinToRlm(); }
  virtual bool IsSkinToRlm(int iSupport) const { return iSupport == _SkinToRlm; }
  virtual short GetBestType() const { return _BestType; }
  /// kSideLeft for support 1 and kSideRight for support 2, both reversed by ReverseSides; kSideUnknown for any other.
  int GetSideToKeep(int iSupport) override;
  void ReverseSides() { _AreSidesReversed = !_AreSidesReversed; }
  /// The skin's shell, for the relimiting support when the two domains differ; else null. A support other than 1 and
  /// 2 throws kCodeBadSupport.
  ZIMShell* GetShellToCross(int iSupport) override;
  /// The skin stops at a free edge.
  bool IsStoppedByFreeEdge(int iSupport) override { return _SkinToRlm == 0 || iSupport == _SkinToRlm; }
  bool QueryDoTouch() override { return _DoTouch; }
  bool ShouldConsiderInternalExits() override { return _ConsidersInternalExits; }
  void SetConsiderInternalExits() { _ConsidersInternalExits = true; }

  // ---- Decisions

  /// The tool of the relimitation type and relimiting shell that those two supports call for, made on first need and
  /// cleared when it is taken again. Other than two supports throws kCodeBadSupportCount; a null relimiting support is
  /// reported, and gives null.
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport& iSupports) override;
  /// The relimitation type of a candidate that would follow the section on that support through the contact.
  int GetTypeOfRlm(int iSide, ZIMTopRibNuplet* iSection, int iSupport, ZIMSupContact* iContact,
                   ZIMTopRibSupport* iCandidate);
  /// The type of a support reached through the contact: kSolOut on an edge for out-sections, or through the
  /// isotopological information; else the default solution type.
  virtual int GetTypeSol(int iSide, ZIMSupContact* iContact);
  /// Orders the candidates after position iStart: parting faces, in-faces and out-faces as the parting and the best
  /// type ask, each group in its own order, and non-extrapolation faces last.
  void ReorderCandidates(ZIMTopRibNuplet* iSection, int iSupport, int iStart, ZIMTopRibSupCand* ioCandidates);
  /// The number of the ribbon that the vertex belongs to, among the exit sections at that side; 0 for none. oRibs, when
  /// given, gets the numbers of all.
  int GetOriginalRib(ZIMVertex* iVertex, int iSide, ZIMRawCollint* oRibs = nullptr);
  void SetOriginalRibForVertex(int iRibbon, ZIMVertex* iVertex);
  /// Moves a support that runs off its face at that cell onto a complementary face of the face's loop extension, made
  /// when needed. The list gets that support, then new ones, which are the caller's, for further faces.
  void SwitchToLoopExtension(ZIMTopRibSupport* ioSupport, ZIMListPtrZIMTopRibSupport& oSupports, int iSupport,
                             ZIMCell* iCell, ZIMEdgeCurve* iCurve, const ZIMCrvLimits* iLimits);
  /// The same onto the complementary faces of a given loop extension that the cell bounds (iFace chooses among
  /// several). In and out are exchanged and the orientation switched. An extension without complementary face throws
  /// kCodeImpossibleState.
  void SwitchToLoopExtension(ZIMTopRibSupport* ioSupport, ZIMListPtrZIMTopRibSupport& oSupports,
                             ZIMLoopExtension* iExtension, ZIMCell* iCell, ZIMCell* iFace);
  /// Sets the utility up on the section and end, with the parting, and inverts its search when asked to.
  virtual void SetUpRlmUtil(ZIMRlmUtil& ioUtil, ZIMRlmNuplet* iSection, int iSide);
  /// The special sections follow the journal.
  void UpdateWithJournal(ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& ioExcluded);

  // ---- Faces and edges

  virtual void AddNonRelimitingFace(ZIMFace* iFace) { _NonRelimitingFaces.Append(iFace); }
  virtual const ZIMListPtrZIMFace& GetListOfNonRelimitingFaces() const { return _NonRelimitingFaces; }
  virtual bool FaceIsNonRelimiting(ZIMFace* iFace) const { return _NonRelimitingFaces.Contains(iFace); }
  void ResetListOfNonRelimitingFaces() { _NonRelimitingFaces.RemoveAll(); }
  virtual void AddRelimitingFace(ZIMFace* iFace) { _RelimitingFaces.Append(iFace); }
  virtual const ZIMListPtrZIMFace& GetListOfRelimitingFaces() const { return _RelimitingFaces; }
  virtual bool FaceIsRelimiting(ZIMFace* iFace) const { return _RelimitingFaces.Contains(iFace); }
  void ResetListOfRelimitingFaces() { _RelimitingFaces.RemoveAll(); }
  /// Candidate faces that are not to be taken for extrapolation; tried last once SetBadFacesAtEnd was called.
  virtual void AddNonExtrapolCandidates(ZIMFace* iFace) { _NonExtrapolCandidates.Append(iFace); }
  virtual const ZIMListPtrZIMFace& GetListOfNonExtrapolCandidates() const { return _NonExtrapolCandidates; }
  void SetBadFacesAtEnd() override { _HasBadFacesAtEnd = true; }
  bool GetBadFacesAtEnd() override { return _HasBadFacesAtEnd; }
  void DoNotUseBadFace() { _DoesNotUseBadFace = true; }
  bool CanBadFaceBeUsed() const { return !_DoesNotUseBadFace; }
  /// Edges on which a section is an out-section.
  virtual void AddEdgeForOutNuplet(ZIMEdge* iEdge) { _EdgesForOutNuplet.Append(iEdge); }
  virtual const ZIMListPtrZIMEdge& GetListOfEdgesForOutNuplet() const { return _EdgesForOutNuplet; }
  virtual bool EdgeIsForOutNuplet(ZIMEdge* iEdge) const { return _EdgesForOutNuplet.Contains(iEdge); }
  void ResetListOfEdgesForOutNuplet() { _EdgesForOutNuplet.RemoveAll(); }
  /// The skin faces that the operation covers.
  void SetCoveredFaces(const ZIMListPtrZIMFace& iFaces, bool iFlag);
  const ZIMListPtrZIMFace& GetCoveredFaces() const { return _CoveredFaces; }
  /// The faces, and the value of each (0: high priority), of the skin that come first among candidates.
  void AddPriorityFacesOnSkin(ZIMListPtrZIMFace& ioFaces, int iValue);
  void AddPriorityFacesOnSkin(const ZIMListPtrZIMFace& iFaces, const ZIMRawCollint& iValues);
  void GetPriorityFacesOnSkin(ZIMListPtrZIMFace& ioFaces, ZIMRawCollint& ioValues) const;
  bool FaceIsHighPriorityFace(ZIMFace* iFace) const;
  /// Replaced, and copied out.
  void SetListOfBrdrEdgesOfRelimitFaces(const ZIMListPtrZIMEdge& iEdges) { _BorderEdgesOfRelimitingFaces = iEdges; }
  void GetListOfBrdrEdgesOfRelimitFaces(ZIMListPtrZIMEdge& oEdges) const { oEdges = _BorderEdgesOfRelimitingFaces; }
  /// The faces and border edges of the candidate-face loops that align mode allows, without duplicates.
  void GetListOfFacesAndBorderEdgesAllowedForAlign(ZIMListPtrZIMFace& ioFaces, ZIMListPtrZIMEdge& ioEdges) const;
  void GetListOfBorderEdges(ZIMListPtrZIMEdge& ioEdges) const;
  /// These two record a face once; a null face is reported, and tests false.
  void AddRlmFacWithBadPathBetweenContacts(ZIMFace* iFace);
  bool IsRlmFacWithBadPathBetweenContacts(ZIMFace* iFace) const;
  void AddRlmFacWithMultiContacts(ZIMFace* iFace);
  bool IsRlmFacWithMultiContacts(ZIMFace* iFace) const;
  /// False without parting element; a null is reported, and gives false.
  bool IsPartingFace(ZIMFace* iFace) const;
  bool IsCuttingEdge(ZIMEdge* iEdge) const;
  void SetSkinShell(ZIMShell* iShell) { _SkinShell = iShell; }
  ZIMShell* GetSkinShell() const { return _SkinShell; }

  // ---- Extrapolation ribbons

  /// The faces that extrapolation ribbons avoid: the ribbon operator's list, with, from a level on, the initial faces
  /// of the candidate-face loops, then those added one by one; null when there are none.
  ZIMListPtrZIMFace* GetFacesToAvoidForExtrRib();
  void AddFaceToAvoidForExtrRib(ZIMFace* iFace) { _AddedFacesToAvoid.Append(iFace); }
  void SetDoNotAvoidRelimCandidateFacesForExtrRib() { _DoesNotAvoidCandidateFaces = true; }
  /// The faces out to avoid beyond the relimiting shell: appended, and the flag recorded.
  void SetFacesOutToAvoidForExtrRib(const ZIMListPtrZIMFace& iFaces, bool iFlag);
  void GetFacesOutToAvoidForExtrRib(ZIMListPtrZIMFace& ioFaces, bool& oFlag) const;
  /// The best face for extrapolation ribbons and its mode, kBestOnFace by default. A recorded face may only be
  /// recorded again with the same value (else kCodeImpossibleState); null replaces it.
  void SetBestFaceForExtrRib(ZIMFace* iFace, int iValue);
  void GetBestFaceForExtrRib(ZIMFace*& oFace, int& oValue) const {
    oFace = _BestFaceForExtrRib;
    oValue = _BestFaceValue;
  }
  void SetSurfaceToAvoidForRecursiveCompl(ZIMSurface* iSurface) { _SurfaceToAvoid = iSurface; }
  ZIMSurface* GetSurfaceToAvoidForRecursiveCompl() const { return _SurfaceToAvoid; }
  /// Vertices at which no extrapolation may start.
  void AddNonExtrapolVertices(const ZIMListPtrZIMVertex& iVertices);
  bool IsNonExtrapolVertex(ZIMVertex* iVertex) const;

  // ---- Candidate-face loops

  /// Appended once each; the loops are not owned.
  void AddRelimCandidateFaces(ZIMRelimCandidateFaces* iLoop);
  /// Null before the first loop is added.
  ZIMListPtrZIMRelimCandidateFaces* GetListOfRelimCandidateFaces() const { return _RelimCandidateFaces.get(); }
  /// The border edges and initial faces of the loops decide which out-sections keep their topology.
  void SetIsotopoInfoForOutNuplet(const ZIMListPtrZIMRelimCandidateFaces& iLoops);
  void SetIsotopoInfoForOutNuplet(const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iFaces);
  void GetIsotopoInfoForOutNuplet(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace& oFaces) const;

  // ---- Vertices

  /// Appended once each.
  void AddJunctionVertexOnSkin(const ZIMListPtrZIMVertex& iVertices);
  /// A null vertex throws the ribbon internal error.
  bool IsJunctionVertexOnSkin(ZIMVertex* iVertex) const;
  /// These two record a vertex once; a null vertex is reported, and tests false.
  void AddBorderVertex(ZIMVertex* iVertex);
  bool IsBorderVertex(ZIMVertex* iVertex) const;

  // ---- Ribbons that propagate before they are completed; not owned

  void SetPropagateBeforeCompletion(ZIMRlmRib* iRibbon) { _PropagateBeforeCompletion.Append(iRibbon); }
  /// Removes the first occurrence.
  void UnsetPropagateBeforeCompletion(ZIMRlmRib* iRibbon);
  bool QueryPropagateBeforeCompletion(ZIMRlmRib* iRibbon) const { return _PropagateBeforeCompletion.Contains(iRibbon); }

  // ---- Modes

  void SetExtrapolEdge(bool iIsOn) { _ExtrapolatesEdge = iIsOn; }
  bool GetExtrapolEdge() const { return _ExtrapolatesEdge; }
  /// Whether sharp edges may be extrapolated.
  void SetSharpEdgesMode(bool iIsOn) { _CanExtrapolateSharpEdges = iIsOn; }
  bool CanSharpEdgesBeExtrapolated() const { return _CanExtrapolateSharpEdges; }
  void SetGiveExitForSmoothEdgeExtrapol(bool iIsOn) { _GivesExitForSmoothEdge = iIsOn; }
  bool GetGiveExitForSmoothEdgeExtrapol() const { return _GivesExitForSmoothEdge; }
  void InvertExtrapolVertexSearchDirection() { _IsVertexSearchInverted = !_IsVertexSearchInverted; }
  void SetExtrapolateOnlyCommonEdges(bool iIsOn) { _ExtrapolatesOnlyCommonEdges = iIsOn; }
  bool GetExtrapolateOnlyCommonEdges() const { return _ExtrapolatesOnlyCommonEdges; }
  void Set3DBoxesFilter(bool iIsOn) { _Has3DBoxesFilter = iIsOn; }
  bool Is3DBoxesFilterActive() const { return _Has3DBoxesFilter; }
  void SetFaceTypeFilter(bool iIsOn) { _HasFaceTypeFilter = iIsOn; }
  bool IsFaceTypeFilterActive() const { return _HasFaceTypeFilter; }
  void SetAlignMode(bool iIsOn) { _IsAlignMode = iIsOn; }
  bool IsAlignMode() const { return _IsAlignMode; }
  void SetSearchExtrapolationVertexOnRCF(bool iIsOn) { _SearchesVertexOnCandidateFaces = iIsOn; }
  bool DoSearchExtrapolationVertexOnRCF() const { return _SearchesVertexOnCandidateFaces; }
  void SetFreeBorderCompletion() { _CompletesFreeBorders = true; }
  bool GetFreeBorderCompletion() const { return _CompletesFreeBorders; }
  /// Also forgets the vertex of SetOriginalRibForVertex.
  void ClearExitNuplet() override;

 private:
  // The steps of GetTool; each is false when the relimiting support is null, which it reported.
  /// The relimitation type that the relimiting support calls for (ioType keeps its value where it calls for none),
  /// and the parting shell of the relimiting face when it is a parting face.
  bool GetRelimitationTypeOfSupports(const ZIMListPtrZIMTopRibSupport& iSupports, int& ioType,
                                     ZIMShell*& oPartingShell);
  /// A tool made before of that type whose relimiting domain is the parting shell, or, without one, is no parting
  /// shell; null when there is none.
  ZIMRlmTool* FindToolOfType(int iType, ZIMShell* iPartingShell);
  /// The support domains of a new tool: the skin's and the parting shell, or those of the macro tool, but for a
  /// recursive completion on a parting shell, which runs on the shell of the relimiting face.
  bool GetDomainsOfNewTool(const ZIMListPtrZIMTopRibSupport& iSupports, ZIMShell* iPartingShell,
                           ZIMListPtrZIMDomain& oDomains);
  /// Whether the contact leaves its base face through an isotopological edge, or a vertex of one.
  virtual bool IsotopoInfoIncludesContact(ZIMSupContact* iContact);

  ZIMListPtrZIMFace _NonRelimitingFaces;
  ZIMListPtrZIMFace _RelimitingFaces;
  ZIMListPtrZIMFace _NonExtrapolCandidates;
  ZIMListPtrZIMEdge _EdgesForOutNuplet;
  ZIMVertex* _OriginRibVertex = nullptr;
  int _OriginRibNumber = 0;
  bool _AreSidesReversed = false;
  std::unique_ptr<ZIMListPtrZIMRelimCandidateFaces> _RelimCandidateFaces;
  bool _IsVertexSearchInverted = false;
  ZIMListPtrZIMEdge _IsotopologicalEdges;
  ZIMListPtrZIMFace _IsotopologicalFaces;
  /// The list in use, computed on demand; it is _OwnFacesToAvoid when the macro tool made it.
  ZIMListPtrZIMFace* _FacesToAvoidForExtrRib = nullptr;
  std::unique_ptr<ZIMListPtrZIMFace> _OwnFacesToAvoid;
  ZIMListPtrZIMFace _FacesOutToAvoid;
  bool _FacesOutFlag = false;
  ZIMListPtrZIMFace _CoveredFaces;
  ZIMListPtrZIMFace _AddedFacesToAvoid;
  /// What GetFacesToAvoidForExtrRib answers when faces were added.
  ZIMListPtrZIMFace _CombinedFacesToAvoid;
  bool _HasBadFacesAtEnd = false;
  bool _GivesExitForSmoothEdge = true;
  ZIMListPtrZIMVertex _NonExtrapolVertices;
  ZIMSurface* _SurfaceToAvoid = nullptr;
  bool _IsAlignMode = false;
  ZIMListPtrZIMFace _PriorityFaces;
  ZIMRawCollint _PriorityValues;
  bool _DoesNotUseBadFace = false;
  ZIMListPtrZIMRlmRib _PropagateBeforeCompletion;
  bool _Has3DBoxesFilter = false;
  bool _HasFaceTypeFilter = false;
  bool _DoTouch = true;
  int _SkinToRlm = 0;
  short _BestType = kSolIn;
  bool _ExtrapolatesEdge = true;
  bool _CanExtrapolateSharpEdges = true;
  bool _ExtrapolatesOnlyCommonEdges = false;
  ZIMListPtrZIMVertex _JunctionVerticesOnSkin;
  ZIMFace* _BestFaceForExtrRib = nullptr;
  int _BestFaceValue = kBestOnFace;
  bool _DoesNotAvoidCandidateFaces = false;
  ZIMListPtrZIMEdge _BorderEdgesOfRelimitingFaces;
  ZIMShell* _SkinShell = nullptr;
  bool _SearchesVertexOnCandidateFaces = false;
  ZIMListPtrZIMFace _FacesWithBadPath;
  ZIMListPtrZIMFace _FacesWithMultiContacts;
  bool _CompletesFreeBorders = false;
  ZIMListPtrZIMVertex _BorderVertices;
  bool _ConsidersInternalExits = false;
};
