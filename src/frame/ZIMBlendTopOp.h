#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/ZIMList.h"
#include "base/ZIMQRXVirtual.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMRibTopOp.h"
#include "topology/topology_types.h"

class ZIMBlendRib;
class ZIMFilletCrossPartingLinker;
class ZIMRlmBlend;
class ZIMRlmMacroTool;

/// The ribbon operator of a fillet: runs one packet of fillet initialisations for `ZIMMultiRibbonFillet`, which makes
/// one per face-face initialisation and one per packet of edge initialisations, keeps it until its clean-up and deletes
/// it there.
///
/// `Run` computes the ribbons of its initialisations, exports their skin into one shell of the working body, relimits
/// it against the supports and against the ribbons' crossings, and sews it into the supports (or, in a preview and
/// when no support is trimmed, keeps it apart). The working body is usually new and empty and the support body stays
/// unchanged; after the first packet of a true multi-ribbon or chamfer run it is the support body itself, not frozen.
/// On return the working body holds the result and the journal the items: a blend face is a creation from its
/// supports. With an edge journal (`SetEdgeReporting`), every edge is reported there too: `FindLasts` in it gives
/// nothing for a filleted edge, the kept parts of a shortened one, and an untouched edge itself. On an error nothing is
/// written to either journal; the failure of an initialisation is error 28, and input errors pass unchanged.
///
/// The operator borrows the initialisations, ribbons and blend vertices; it owns a parting made from limiting elements,
/// its relimitation objects (deleted before `Run` returns) and the run's private journal. What `Run` stores for the
/// caller (cutting informations, stored skin faces, loop count, untwist use) stays valid after it, also after a
/// failure.
class ZIMBlendTopOp : public ZIMRibTopOp {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendTopOp);

  /// The journal may be null.
  ZIMBlendTopOp(ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal, ZIMBody* ioWorkingBody);
  /// Deletes the owned parting (never a borrowed one).
  ~ZIMBlendTopOp() override;

  ZIMBlendTopOp* GetAsBlendTopOp() override { return this; }

  // ---- Options ------------------------------------------------------------------------------------------------------

  /// A collision between faces of the trimmed skin then raises "TopOpInDraftCollision_ERR_6154".
  void SetCollisionCheckMode(bool iCheck) { _CollisionCheckMode = iCheck; }
  /// A parting that is already set up; borrowed.
  void SetPartingElement(ZIMParting* iParting);
  /// Makes an owned parting on the domain's faces, or adds the element to it.
  void SetPartingElement(ZIMBody* iBody, ZIMDomain* iDomain, short iOrientation, bool iUntil,
                         ZIMFilletCrossPartingLinker* iLinker);
  /// The journal, not owned, into which every edge is reported.
  void SetEdgeReporting(ZIMQRXJournalList* iEdgeJournal);
  /// The confusions between ribbons are then looked for again after the relimitation.
  void SetRestoreConfusionsAfterRelim(bool iRestore) { _RestoreConfusionsAfterRelim = iRestore; }

  // ---- Vertex blends: borrowed --------------------------------------------------------------------------------------

  void AddBlendVertex(ZIMBlendVertex* iVertex) { _BlendVertices.Append(iVertex); }
  int GetBlendVertexNumber() const { return _BlendVertices.Size(); }
  ZIMBlendVertex* GetBlendVertex(int iIndex) const { return _BlendVertices[iIndex]; }
  /// The switch of the first initialisation's parameters.
  bool GetVertexBlending();

  // ---- What the ribbons ask while the operator runs -----------------------------------------------------------------

  /// Ribbon iIndex as a blend ribbon.
  ZIMBlendRib* GetBlendRib(int iIndex) const;
  /// The ribbon being treated, else the first; never null while a relimitation lives.
  ZIMBlendRib* GetCurrentBlendRib() const;
  /// The shell of the working body that holds the skin; null outside Run.
  ZIMShell* GetSkinBlend() const { return _Skin; }
  /// Every initialisation may ignore a sharp edge, and the parameters ask for it.
  bool GetIsFilletIgnoreSharpEdgeActivated();
  /// One face-face initialisation, on two different shells, gave several ribbons.
  bool IsASkinSkinMultipleOperation() const;

  // ---- Running ------------------------------------------------------------------------------------------------------

  /// Runs the packet; with iComplete the body is completed at the end. Like every run, it leaves no active cutting
  /// record of its own.
  void Run(int iComplete) override;
  /// Grows a ribbon end over extrapolated supports during the relimitation, exports and untwists the new part and
  /// joins its relimitation sections to the old ones. False at the ninth call for one end, and when nothing new was
  /// exported.
  virtual bool ExtrapolBlendRibbon(ZIMBlendRib* iRibbon, int iDirection);
  /// Deletes the relimitation objects and takes the skin out of the body (unless no trim is asked), then the base's
  /// clean-up.
  void CleanUp(bool iAbandon) override;
  /// The skin is passed to the parting's collision check.
  void CheckPartingsCollision(ZIMListPtrZIMShell& iShells, ZIMListPtrZIMShell& iExcluded) override;

  // ---- What Run leaves for the caller -------------------------------------------------------------------------------

  bool IsUntwistFillFunctionUsed() const { return _UntwistFillFunctionUsed; }
  /// Appends the cells whose cuttings on support 1 or 2 must stay (support in mode kNoTrimKeepCuts), with their
  /// informations.
  void GetCuttingInfosOnSupport(int iSupport, ZIMListPtrZIMCell& ioCells, ZIMRawCollint& ioInfos) override;
  /// Empties the outputs, then gives the blend faces of side iSide (+1 or -1) with their journal information numbers;
  /// the two lists have one size. Only side +1 has any.
  void GetStoredSkinFaces(ZIMListPtrZIMFace& oFaces, ZIMRawCollint& oInfos, short iSide) const;

 private:
  /// How many times one ribbon end was extrapolated.
  struct ExtrapolationCount {
    ZIMBlendRib* ribbon = nullptr;
    int direction = 0;
    int count = 0;
  };
  static constexpr int kMaxExtrapolationsPerEnd = 8;

  // The phases of Run, in their order
  void StartRun();
  void SetUpParting();
  /// False when no initialisation gave a ribbon: the run then ends without error.
  bool ComputeRibbons();
  /// Whether the first ribbon, closed, already holds the ribbon's initial section in a way that leaves nothing for
  /// the ribbon to hand on when it is dropped: the ribbon is then left ungrown.
  bool IsHeldByFirstRibbon(ZIMBlendRib* iRib);
  void RemoveRedundantRibbons();
  /// Settles the redundancy of the pairs of ribbons in their order, later against earlier, until one ribbon is
  /// dropped; whether one was.
  bool DropFirstRedundantRibbon();
  /// Hands on what a held or entirely redundant ribbon of the pair carries and drops it; whether one was dropped. The
  /// marks of partial redundancy between the two are cleared either way.
  bool SettleRedundancy(ZIMBlendRib* iEarlier, ZIMBlendRib* iLater);
  /// Under the ribbon checks, where a held ribbon, grown all the same, is dropped: does what the drop of a redundant
  /// ribbon does, and reports a fatal check failure unless the held ribbon is entirely redundant with the first one and
  /// hands it neither matchings nor chains.
  void CheckHeldRibbon(ZIMBlendRib* iFirst, ZIMBlendRib* iHeld);
  /// Drops the ribbon from the run and from its initialisation.
  void DropRibbon(ZIMBlendRib* iRib);
  void ExportSkin();
  void MakeRelimitationObjects();
  void ComputeFirstRelimitationSections();
  void CloseLoopsOnSolid();
  void CloseLoopsOnOpenShell();
  void ReadRelimitation();
  void TrimSkin();
  void CheckSkin();
  void MakeResult();
  void ReleaseRelimitation();
  void WriteJournals();
  /// The error that a failure of the run becomes, located in warning mode 701.
  ZIMError RedefineError(const ZIMError& iCause);
  /// Adds to the error a diagnosis on the bodies that the ribbons' failure analyses give, when there are some.
  void LocateFailure(const ZIMError& ioError);

  /// +1, or -1 for a ribbon that keeps the other side than the first one (always +1 with vertex blending).
  int GetExportOrientation(ZIMBlendRib* iRibbon);
  /// The side of the skin that the sewing keeps.
  short GetSewingOrientation();
  /// The relimitation macro tool of a support shell, shared by every support and ribbon on it.
  ZIMRlmMacroTool* GetRelimitationMacroTool(ZIMShell* iSupportShell);
  /// The parameters of the first initialisation.
  const ZIMBlendParams& GetParams();

  bool _CollisionCheckMode = false;
  bool _PartingIsBorrowed = false;
  bool _RestoreConfusionsAfterRelim = false;
  ZIMListPtrZIMBlendVertex _BlendVertices;
  /// Not owned.
  ZIMQRXJournalList* _EdgeJournal = nullptr;

  // During Run
  ZIMShell* _Skin = nullptr;
  ZIMBlendRib* _CurrentBlendRib = nullptr;
  /// The caller's journal, while the run journal stands in for it.
  ZIMQRXJournalList* _OfficialJournal = nullptr;
  std::unique_ptr<ZIMQRXJournalList> _RunJournal;
  std::unique_ptr<ZIMRlmBlend> _Relimitation;
  /// One per distinct support shell, in step with the shells.
  ZIMList<std::unique_ptr<ZIMRlmMacroTool>> _RelimitationMacroTools;
  ZIMListPtrZIMShell _RelimitationShells;
  std::vector<ExtrapolationCount> _ExtrapolationCounts;
  bool _IsASkinSkinMultipleOperation = false;
  /// The initialisations and their ribbons are being computed: their errors go on unchanged.
  bool _ComputingRibbons = false;
  /// The ribbons left ungrown because the first ribbon holds them; they are dropped with the redundant ones.
  std::vector<ZIMBlendRib*> _HeldRibs;
  /// Some support shell is open, or some initialisation is in skin mode.
  bool _IsOpenRun = false;

  // Left for the caller
  bool _UntwistFillFunctionUsed = false;
  /// Index 0 for support 1, in step with the informations.
  std::array<ZIMListPtrZIMCell, 2> _CuttingCells;
  std::array<ZIMRawCollint, 2> _CuttingInfos;
  ZIMListPtrZIMFace _StoredSkinFaces;
  ZIMRawCollint _StoredSkinFaceInfos;
};
