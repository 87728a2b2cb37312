#pragma once

#include <memory>

#include "base/ZIMInlineVector.h"
#include "base/ZIMList.h"
#include "base/ZIMOrderedMap.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMTopRibObject.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/topology_types.h"

ZIM_DECLARE_LIST(ZIMFilletRadius);

class ZIMEdgeFilletRibbon;
class ZIMParting;
class ZIMQRXActivateDebug;
class ZIMTopPropagationEdge;
struct ZIMTopDbgAttribut;

/// The input of one fillet or chamfer ribbon: the edges that the caller selected (the *initial edges*), the tangent
/// chain that the edge propagation operator grows from them on the support body, that chain trimmed by the parting, and
/// what the caller attaches to it: radius specifications, a copy of the blend parameters, reference faces (which side
/// of the chain is the reference side), stopping faces and an external spine.
///
/// The chain is computed by the ribbon's own propagation operator (in practice one), and cached with its edge
/// orientations on first demand; the caches are emptied only when the chain is rebuilt (`Set`, `GetInitEdge`) or an
/// initial edge is replaced. When the body under the chain is replaced by the result of an earlier packet,
/// `UpdateWithNewBody` follows the initial edges and drops the operator, and the next `GetInitEdge` or `Set` makes it
/// again on the new body.
///
/// Ownership: the ribbon owns its propagation operators, its reference-face list, the radius specifications that it
/// made itself (`AddSpec` with a value) and one reference on each edge that the parting removed, so that those survive
/// body changes. It does not own the specifications it is given, the bodies, the parting or the spine. It is never
/// copied.
///
/// `GetOriEdge` and `GetStoppingFaces` return references, since they are never null. A direction is -1 or +1.
class ZIMEdgeRibbon : public ZIMTopRibObject {
 public:
  /// Which class the ribbon is; the values are stable.
  enum class RibbonType : std::int32_t { kEdge = 0, kEdgeFillet = 1, kChamfer = 2 };

  /// A ribbon without initial edge: the first `AddEdge` or `AddInitialEdge` seeds its chain. The support body is also
  /// the initial body; the clean-edges body receives the clean wire of a variable fillet. The parameters (which may be
  /// null) are copied; their keep edges are given to the propagation operator. A null support body, or an operator
  /// that cannot be made, is reported to the null hook and leaves the ribbon not valid.
  ZIMEdgeRibbon(ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody, ZIMSoftwareConfiguration* iConfig,
                ZIMBody::ZIMPropagationTypePr3 iType, const ZIMBlendParams* iParams, ZIMParting* iParting);
  /// The same, with the chain propagated at once from iEdge and trimmed by the parting. A failure of the platform
  /// there is swallowed: the ribbon is then left without operator and not valid.
  ZIMEdgeRibbon(ZIMEdge* iEdge, ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody, ZIMSoftwareConfiguration* iConfig,
                ZIMBody::ZIMPropagationTypePr3 iType, const ZIMBlendParams* iParams, ZIMParting* iParting);
  ZIMEdgeRibbon(const ZIMEdgeRibbon&) = delete;
  ZIMEdgeRibbon& operator=(const ZIMEdgeRibbon&) = delete;
  /// Deletes the operators, the owned specifications and the reference list, and releases the held edges.
  ~ZIMEdgeRibbon() override;

  RibbonType GetRibbonType() const { return _RibbonType; }
  /// This ribbon as an edge fillet ribbon, or null.
  virtual ZIMEdgeFilletRibbon* CastToEdgeFilletRibbon() { return nullptr; }
  /// True once a constructor made the propagation operator.
  bool IsValid() const { return _Valid; }
  /// A null configuration throws error 23 "TopOpIntRibbonInternalError".
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const;

  // ---- The chain ----------------------------------------------------------------------------------------------------

  /// Whether the edge lies on the chain, which is seeded (from the edge, which also becomes the first initial edge)
  /// when it is not computed yet. With iBeforeParting and a parting, whether the chain propagated from the edge without
  /// the parting holds every initial edge instead.
  bool AddEdge(ZIMEdge* iEdge, bool iBeforeParting);
  /// Seeds the chain when needed, then records the edge as an initial edge when it lies on the chain. An edge off the
  /// chain throws kCodeMissingCell without parting, and is ignored with one (the parting may have removed it).
  void AddInitialEdge(ZIMEdge* iEdge);
  /// AddEdge without iBeforeParting.
  bool IsLyingOn(ZIMEdge* iEdge) { return AddEdge(iEdge, false); }

  /// The chain, in chain order. With iBeforeParting and a parting, the chain propagated again from the first initial
  /// edge without the parting (empty without initial edge; null, reported, when it cannot be made). A ribbon that is
  /// not valid throws kCodeBadArgument, an operator without edges kCodeMissingCell.
  ZIMListPtrZIMEdge* GetMacroEdge(bool iBeforeParting = false);
  /// +1 or -1 per chain edge, against the chain. An operator without orientations throws kCodeMissingCell.
  const ZIMRawCollint& GetOriEdge();
  /// The first propagation operator, or null; the ribbon keeps it.
  ZIMTopPropagationEdge* GetSA() const;
  /// The start vertex of the first operator's chain, and the end vertex of the last one's; null without operator.
  ZIMVertex* GetStartVertex() const;
  ZIMVertex* GetEndVertex() const;
  /// Copies the first operator's sharpness record; false without operator.
  bool GetSharpness(ZIMTopSharpness& oSharpness) const;
  /// Whether the clean curve of the chain is closed (set by the edge fillet ribbon's law).
  bool IsClosed() const { return _Closed; }

  /// The first initial edge that is not null, with its two faces on the initial shell, the one on the chain's first
  /// side first; null for none. Makes the propagation operator again, on the support body, when the body was replaced.
  ZIMEdge* GetInitEdge(ZIMFace*& oFirstFace, ZIMFace*& oSecondFace);
  ZIMEdge* GetInitEdge();
  /// The neighbour of an edge along the first operator's chain towards iDirection, with its two faces ordered as for
  /// the initial edge and then by `SwapSup`; null at the end of the chain or when one of its faces is a stopping face.
  /// An edge off the chain counts as standing before the first one.
  ZIMEdge* GetNextAuthorizedEdge(ZIMEdge* iEdge, int iDirection, ZIMFace*& oFirstFace, ZIMFace*& oSecondFace);
  /// Edges that an initialisation must not take as bounding edges: those that bound the chain grown from the first
  /// bounding edge of an open chain, less those that bound this chain. Cached; null (reported) when a bounding cell is
  /// not an edge.
  ZIMListPtrZIMEdge* GetForbiddenBoundingEdgesForInit();

  // ---- Radius specifications ----------------------------------------------------------------------------------------

  /// Adds a specification, not owned, when `AddEdge` of its location (with iBeforeParting) answers true. A second
  /// radius that differs from the first by the resolution or more makes the ribbon variable. False for a null
  /// specification, and (reported) when the support body is missing.
  bool AddSpec(ZIMFilletRadius* iRadius, bool iBeforeParting);
  /// Makes and keeps a specification of that radius on the edge, and adds it without iBeforeParting.
  bool AddSpec(double iRadius, ZIMEdge* iEdge);
  /// Copies the specifications, in the order given, into the list.
  void GetRadii(ZIMListPtrZIMFilletRadius& ioRadii) const;

  bool IsVariable() const { return !_Constant; }
  /// Makes the ribbon variable; keep edges apply only to constant ribbons, so every operator loses them.
  void SetVariable();

  /// Read from the blend parameters.
  ZIMFilletRadiusType GetRadiusType() const;
  int GetGeomToolType() const;
  /// The first propagation type given.
  ZIMBody::ZIMPropagationTypePr3 GetPropagationMode() const;

  // ---- Reference and stopping faces ---------------------------------------------------------------------------------

  /// Makes the owned reference list, a copy of the faces. A second call throws kCodeMissingCell; null leaves an empty
  /// list and is reported.
  void SetRefElements(const ZIMListPtrZIMFace* iFaces);
  /// Null until set.
  const ZIMListPtrZIMFace* GetRefElements() const { return _RefFaces.get(); }
  /// Appends to the contextual list, which must be empty (else kCodeMissingCell); null is reported.
  void SetContextualRefElements(const ZIMListPtrZIMFace* iFaces);
  /// 1 or 2: the support that holds the reference side, as the last contextual face found in a list says.
  int GetRefSupport() const;
  /// Orders two faces so that the reference face comes first; true when they were exchanged. Two reference faces throw
  /// kCodeImpossibleState.
  virtual bool SwapSup(ZIMListPtrZIMFace& ioFaces);
  /// Follows the reference and contextual faces into their last images in the journal; nothing without journal.
  virtual void Update(ZIMQRXJournalList* iJournal);

  /// Appends the faces at which the walk along the chain stops.
  void SetStoppingFaces(const ZIMListPtrZIMFace& iFaces) { _StoppingFaces.Append(iFaces); }
  const ZIMListPtrZIMFace& GetStoppingFaces() const { return _StoppingFaces; }

  // ---- Parting ------------------------------------------------------------------------------------------------------

  /// Not owned; may be null.
  void SetParting(ZIMParting* iParting) { _Parting = iParting; }
  ZIMParting* GetParting() const { return _Parting; }
  /// A parting is set and initialised.
  bool PartingIsSetUp() const;
  /// Every initial edge was removed by the parting.
  bool IsEmptyBecauseOfParting() const { return _EmptyBecauseOfParting; }
  void SetIsEmptyBecauseOfParting(bool iIsEmpty) { _EmptyBecauseOfParting = iIsEmpty; }
  /// False for null.
  bool IsRemovedByParting(ZIMEdge* iEdge) const;
  /// Follows the removed edges through the journal, then adds the new ones of the list, each held by a reference.
  void UpdateInfoOnRemovedEdges(const ZIMListPtrZIMEdge& iEdges, ZIMQRXJournalList* iJournal);

  // ---- Bodies -------------------------------------------------------------------------------------------------------

  void SetSupportBody(ZIMBody* iBody) { _SupportBody = iBody; }
  ZIMBody* GetSupportBody() const { return _SupportBody; }
  ZIMBody* GetInitialBody() const { return _InitialBody; }
  ZIMBody* GetCleanEdgesBody() const { return _CleanEdgesBody; }
  /// It becomes the initial body.
  virtual void UpdateInputBody(ZIMBody* iBody);
  void SetInitialShell(ZIMShell* iShell) { _InitialShell = iShell; }
  ZIMShell* GetInitialShell() const { return _InitialShell; }

  /// iOld was replaced by iNew: from a level on (with the first two journals) the initial edges that are not in iNew
  /// are replaced by their origins in iNew found in the third journal, else the first; the bodies equal to iOld become
  /// iNew; the propagation operator is dropped. A null body is only reported.
  virtual void UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList* iJournal,
                                 ZIMQRXJournalList* iSecondJournal, ZIMQRXJournalList* iThirdJournal);
  /// Rebuilds the chain on a new body: each initial edge is replaced by its last images that are sharp edges of two
  /// faces (and in the table, when one is given), and the chain is grown and trimmed again. Initial edges on two chains
  /// throw "TopOpInMultiRibbonImpossibleSelection_ERR_6137"; initial edges that the parting all removed leave the
  /// ribbon empty because of the parting.
  void Set(ZIMBody* iBody, ZIMQRXJournalList* iJournal, const ZIMCellHashTable* iCells);
  /// Whether nothing of the chain is left to fillet in the new body, after `Set` there (whose platform errors are
  /// dropped). True without initial edges.
  bool AllEdgesDone(ZIMBody* iBody, ZIMQRXJournalList* iJournal, const ZIMCellHashTable* iCells);
  /// Appends the objects that AllEdgesDone asks the journal about first, in the order asked: the initial edges.
  void AppendDoneQuestions(ZIMInlineVector<ZIMGeometry*, 4>& ioObjects) const;

  /// Whether the chain lies on a skin, an open shell. Throws kCodeBadTopology for an empty chain, a chain on several
  /// shells or a shell of unknown kind.
  virtual bool IsOnSkinSupport();

  // ---- Containment --------------------------------------------------------------------------------------------------

  /// Whether some propagation operator's chain holds every chain edge of the other ribbon; false (reported) for null.
  virtual bool Contains(ZIMEdgeRibbon* iOther);
  /// False only when Contains would answer false without working out or reporting anything: the other ribbon's chain
  /// is known, and its first edge lies in none of this ribbon's chains. It reads no more than a few lists.
  bool MayContain(const ZIMEdgeRibbon* iOther) const;

  // ---- Clean edges of a variable fillet -----------------------------------------------------------------------------

  /// The wire of the clean edges; null here.
  virtual ZIMWire* GetCleanEdgesWire() const { return nullptr; }
  /// The clean edges; only the edge fillet ribbon computes them, so here it throws kCodeBadArgument.
  virtual ZIMListPtrZIMEdge& GetCleanEdges(ZIMBody* iBody);
  /// The 1-based position of the edge among the clean edges, 0 when absent.
  int IsLyingOnClean(ZIMEdge* iEdge) const { return _CleanEdges.Locate(iEdge); }

  // ---- Spine, orientation, order ------------------------------------------------------------------------------------

  /// Not owned.
  void SetExternalSpine(ZIMBody* iSpine) { _ExternalSpineBody = iSpine; }
  ZIMBody* GetExternalSpine() const { return _ExternalSpineBody; }
  void SetExternalSpineWire(ZIMWire* iWire) { _ExternalSpineWire = iWire; }
  ZIMWire* GetExternalSpineWire() const { return _ExternalSpineWire; }
  /// Toggles the inversion of the chain within a wire of ribbons.
  void SetInversion() { _Inverted = !_Inverted; }
  bool IsInversed() const { return _Inverted; }
  /// Set by the ribbons reorder.
  void SetIsSortedWithCommonFace(bool iIsSorted) { _SortedWithCommonFace = iIsSorted; }
  bool IsSortedWithCommonFace() const { return _SortedWithCommonFace; }

  // ---- End of a run -------------------------------------------------------------------------------------------------

  /// Runs once; forgets the parting.
  virtual void CleanUp(ZIMQRXJournalList* iJournal);
  /// Drops what a run computed for itself; nothing here.
  virtual void CleanProvi() {}

  // ---- Debug --------------------------------------------------------------------------------------------------------

  /// Shows each chain edge on its faces; errors inside are dropped.
  void Show(ZIMGeoFactory* iFactory, ZIMQRXActivateDebug* iDebug, ZIMTopDbgAttribut* iAttribute);
  /// Appends a one-edge wire body per chain edge (per initial edge when the chain is empty), made from copies of its
  /// curve and vertex points; stops, reported, at an edge without vertex.
  void CreateBodiesWithEdges(ZIMListPtrZIMBody& ioBodies);

 protected:
  /// For the derived classes' constructors: their own type, and their radius kept with the others.
  void SetRibbonType(RibbonType iType) { _RibbonType = iType; }
  void AppendRadius(ZIMFilletRadius* iRadius) { _Radii.Append(iRadius); }
  void SetConstant(bool iIsConstant) { _Constant = iIsConstant; }
  void SetClosed(bool iIsClosed) { _Closed = iIsClosed; }
  ZIMListPtrZIMEdge& GetCleanEdgesList() { return _CleanEdges; }
  const ZIMListPtrZIMFilletRadius& ReadRadii() const { return _Radii; }
  const ZIMBlendParams& GetBlendParams() const { return _BlendParams; }

 private:
  using PropagationOperators = ZIMList<std::unique_ptr<ZIMTopPropagationEdge>>;

  /// A new operator on the body's factory, with the keep edges of a constant ribbon; the top data holds the
  /// configuration and, when given, the journal. Null, reported, without factory.
  std::unique_ptr<ZIMTopPropagationEdge> MakePropagationOperator(ZIMBody* iBody, ZIMQRXJournalList* iJournal) const;
  /// The chain grown from the seed on the initial body, without keep edges nor parting; null, reported, when it
  /// cannot be made or is empty.
  std::unique_ptr<ZIMTopPropagationEdge> PropagateWithoutParting(ZIMEdge* iSeed) const;
  /// Trims the operator's chain with the parting, the removed edges going to the removed list when asked.
  void TrimWithParting(ZIMTopPropagationEdge& ioOperator, bool iCollectRemoved);
  /// Step of AddEdge and AddInitialEdge: seeds a lone operator that has no edges yet, and answers the chain. With
  /// iStrict another operator without edges throws kCodeMissingCell, else it is reported and null is answered.
  ZIMListPtrZIMEdge* GatherChain(ZIMEdge* iSeed, bool iStrict);
  /// Orders the two faces of the edge on the initial shell so that the first is among the first operator's side-one
  /// faces; false, reported, without side-one list.
  bool OrderBySideOne(ZIMEdge* iEdge, ZIMFace*& oFirstFace, ZIMFace*& oSecondFace) const;
  /// Whether some operator's edge list holds every edge of the list; an empty list is held.
  bool Contains(const ZIMListPtrZIMEdge* iEdges) const;
  /// Empties the chain caches.
  void ForgetChain();
  /// The shells of the kept images in the support body, found while they are judged, which the chain grown from one
  /// of them is grown in. Read within one Set, on the body it judged them on.
  struct KeptShell {
    const ZIMEdge* edge;
    ZIMShell* shell;
  };
  using KeptShells = ZIMInlineVector<KeptShell, 4>;
  /// The shell kept for the edge, or null, which lets the chain find it.
  static ZIMShell* FindShellOf(const KeptShells& iShells, const ZIMEdge* iEdge);
  /// Step of Set: the initial edge at iPosition gives way to its images in the journal that are kept (in the table,
  /// when one is given); the first takes its place, the others are appended, and none leaves it null. False when an
  /// image cannot be judged, which ends Set.
  bool TakeKeptImages(int iPosition, ZIMBody* iBody, ZIMQRXJournalList& iJournal, const ZIMCellHashTable* iCells,
                      bool iDropsCreatedFaces, std::shared_ptr<ZIMQRXJournalList>& ioFlatJournal, KeptShells& ioShells);
  /// Step of Set: the chain grown from the edge on the support body, in the shell given (found from the edge when
  /// null), trimmed by a parting that is set up, the edges it removes going to ioRemoved; false, reported, when no
  /// operator can be made.
  bool GrowChainFrom(ZIMEdge* iEdge, ZIMShell* iShell, ZIMBody* iBody, ZIMQRXJournalList* iJournal,
                     ZIMListPtrZIMEdge& ioRemoved);

  ZIMBody* _SupportBody = nullptr;
  ZIMBody* _CleanEdgesBody = nullptr;
  ZIMBody* _InitialBody = nullptr;
  ZIMShell* _InitialShell = nullptr;
  ZIMListPtrZIMEdge _InitialEdges;
  /// Only the first is used.
  ZIMList<ZIMBody::ZIMPropagationTypePr3> _PropagationTypes;
  ZIMListPtrZIMEdge _ChainEdges;
  ZIMRawCollint _ChainOrientations;
  ZIMBlendParams _BlendParams;
  ZIMListPtrZIMEdge _CleanEdges;
  RibbonType _RibbonType = RibbonType::kEdge;
  bool _Closed = false;
  ZIMListPtrZIMFace _StoppingFaces;
  /// In the order given; not owned.
  ZIMListPtrZIMFilletRadius _Radii;
  bool _Constant = true;
  ZIMListPtrZIMEdge _ForbiddenBoundingEdges;
  PropagationOperators _PropagationOperators;
  ZIMBody* _ExternalSpineBody = nullptr;
  ZIMWire* _ExternalSpineWire = nullptr;
  /// Those made by AddSpec with a value.
  std::vector<std::unique_ptr<ZIMFilletRadius>> _OwnedRadii;
  ZIMSoftwareConfiguration* _Config = nullptr;
  std::unique_ptr<ZIMListPtrZIMFace> _RefFaces;
  bool _Inverted = false;
  ZIMListPtrZIMFace _ContextualRefFaces;
  ZIMParting* _Parting = nullptr;
  bool _EmptyBecauseOfParting = false;
  ZIMListPtrZIMEdge _FullChain;
  bool _Valid = false;
  bool _SortedWithCommonFace = false;
  bool _CleanedUp = false;
  ZIMListPtrZIMEdge _RemovedByParting;
  /// The removed edges, each holding one reference, released by the destructor.
  ZIMListPtrZIMCell _HeldCells;
};
