#pragma once

#include <memory>
#include <optional>
#include <span>

#include "base/ZIMError.h"
#include "base/ZIMList.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMSurLimits.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"
#include "topops/sewing/ZIMShellSewer.h"

ZIM_DECLARE_LIST(ZIMRibInit);
ZIM_DECLARE_LIST(ZIMSurface);
ZIM_DECLARE_LIST(ZIMTopRib);

class ZIMBlendRlm;
class ZIMBlendTopOp;
class ZIMIntRibNuplet;
class ZIMLoopExtension;
class ZIMParting;
class ZIMSewingCompl;

/// One run of ribbons on one body, which is modified in place and is the result. It drives the initialisations, holds
/// what their ribbons share, and sews the skin that they make into the supports.
///
/// It never deletes an initialisation, a ribbon or a macro tool, and its destructor does not touch them. It owns its
/// loop extensions, and the parting that it holds when it dies. Things are deleted in this order: relimitation ribbons,
/// their macro tools, the ribbons they relimited, those ribbons' macro tools, loop extensions, parting. A dying section
/// destroys the tracks that nothing else uses, so the result must hold its tracks by then.
class ZIMRibTopOp : public ZIMTopRibObject {
 public:
  /// The journal may be null.
  ZIMRibTopOp(ZIMSoftwareConfiguration* iConfig, ZIMQRXJournalList* iJournal, ZIMBody* ioBody);
  ZIMRibTopOp(const ZIMTopData& iData, ZIMBody* ioBody);
  ZIMRibTopOp(const ZIMRibTopOp&) = delete;
  ZIMRibTopOp& operator=(const ZIMRibTopOp&) = delete;
  ~ZIMRibTopOp() override;

  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }
  ZIMGeoFactory* GetFactory() const { return _Factory; }
  ZIMQRXJournalList* GetJournal() const { return _Journal; }
  virtual ZIMBlendTopOp* GetAsBlendTopOp() { return nullptr; }

  // ---- Options -----------------------------------------------------------------------------------------------------

  void SetPrevisu(ZIMTopOpPrevisualization iPrevisu) { _Previsu = iPrevisu; }
  ZIMTopOpPrevisualization GetPrevisu() const { return _Previsu; }
  void SetNoTrim(bool iNoTrim) { _NoTrim = iNoTrim; }
  bool GetNoTrim() const { return _NoTrim; }
  void SetUseFullDuplication(bool iFull) { _UseFullDuplication = iFull; }
  bool UseFullDuplication() const { return _UseFullDuplication; }

  /// Other runs come before or after this one on the same body.
  virtual void SetMultiOperationContext(bool iMulti) { _MultiOperationContext = iMulti; }

  // ---- Initialisations and ribbons ---------------------------------------------------------------------------------

  /// Makes this the initialisation's operator and master.
  void Append(ZIMRibInit* iInit);
  int GetNbRibInits() const { return _RibInits.Size(); }
  ZIMRibInit* GetRibInit(int iIndex) const { return _RibInits[iIndex]; }

  void Append(ZIMTopRib* iRib) { _Ribs.Append(iRib); }
  int GetNbRib() const { return _Ribs.Size(); }
  ZIMTopRib* GetRib(int iIndex) const { return _Ribs[iIndex]; }

  /// Passed on to each initialisation.
  void Update(ZIMQRXJournalList* iJournal);
  void Isolate(bool iWiresOnly);

  /// Told by a macro tool that has copied support domains into the body. All initialisations follow, also those on
  /// other shells of the same old bodies, so that a support body is copied once in a run.
  void UpdateSupports(ZIMListPtrZIMBody* iOldBodies, ZIMBody* iNewBody, ZIMListPtrZIMDomain* iOldDomains,
                      ZIMListPtrZIMDomain* iNewDomains);

  // ---- Running -----------------------------------------------------------------------------------------------------

  /// What a run asks of the body at the end: to be left as the ribbons made it, or completed and frozen.
  static constexpr int kLeaveIncomplete = 0;
  static constexpr int kCompleteAndFreeze = 1;
  /// ComputeRibbon, CreateRibbon and CleanUp; then, with kCompleteAndFreeze, completes and freezes the body. It cleans
  /// up after an error too, and like every run that replaces it leaves no active cutting record of its own.
  virtual void Run(int iComplete);
  virtual void ComputeRibbon() {}
  virtual void CreateRibbon() {}

  /// Cleans and forgets the initialisations and ribbons, deletes the loop extensions, and takes the domains to delete
  /// out of the body; with iAbandon, all the domains that this run made. May be repeated.
  virtual void CleanUp(bool iAbandon);
  virtual void RemoveInfo() {}

  virtual void GetNbRelimitationLoops(int& oNbLoops) { oNbLoops = _NbRelimitationLoops; }

  // ---- Domains to keep and to delete -------------------------------------------------------------------------------

  /// Any kind of domain; null, repeated and absent ones are tolerated.
  void AddShellToDelete(ZIMDomain* iDomain);
  void RemoveShellToDelete(ZIMDomain* iDomain);
  int GetNumberOfDomsToDelete() const { return _DomainsToDelete.Size(); }
  ZIMDomain* GetDomToDelete(int iIndex) const { return _DomainsToDelete[iIndex]; }

  /// Makes a domain part of the result, even if it was listed for deletion.
  void AddDomainsToKeep(ZIMDomain* iDomain);
  void AddCreatedWire(ZIMWire* iWire);
  void GetDomainsToKeep(ZIMListPtrZIMDomain& ioDomains) const;

  /// Remembers the domains that the body has now, as not being copies of supports.
  void AddDomainsToKeep();

  /// Takes the kept domains off the list to delete. When the skin is not sewn, puts on it every domain that is neither
  /// remembered nor kept.
  void UpdateDomainsToDelete();

  // ---- Loop extensions: the faces that prolong a support beyond one of its loops -----------------------------------

  /// Answers its index, which is stable; 0 means none. Its faces live as long as it does.
  int CreateLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop, bool iSingle, ZIMSurLimits& iLimits);
  int GetNumberOfLoopExtensions() const;
  ZIMLoopExtension* GetLoopExtension(int iIndex) const;

  /// By identity, by its initial face and loop, or by one of its complementary faces.
  int LocateLoopExtension(const ZIMLoopExtension* iExtension) const;
  int LocateLoopExtension(ZIMFace* iFace, ZIMLoop* iLoop) const;
  int LocateLoopExtension(ZIMFace* iComplementaryFace, ZIMLoopExtension*& oExtension) const;

  /// A scratch shell of the body, made once and listed for deletion.
  ZIMShell* CreateComplementaryShell();

  /// Does nothing: Sewing copies the faces that grow.
  void TouchOnUsedLoopExtensions(std::span<ZIMBlendRlm* const> /*iRelimitations*/) {}

  // ---- Extrapolation and completion --------------------------------------------------------------------------------

  /// Both lists are null while they are empty. Callers may append to the second.
  ZIMListPtrZIMVertex* GetNonExtrVertices() { return _NonExtrVertices.IsEmpty() ? nullptr : &_NonExtrVertices; }
  void AddNonExtrVertices(const ZIMListPtrZIMVertex* iVertices);
  void ResetNonExtrVertices() { _NonExtrVertices.RemoveAll(); }
  ZIMListPtrZIMFace* GetFacesToAvoidForExtrRib() { return _FacesToAvoid.IsEmpty() ? nullptr : &_FacesToAvoid; }
  void AddFacesToAvoidForExtrRib(const ZIMListPtrZIMFace* iFaces);
  void RemoveFaceToAvoidForExtrRib(ZIMFace* iFace) { _FacesToAvoid.RemoveEvery(iFace); }

  /// Surfaces that were extended in place, with the limits they had at first. Adding one answers its index. None is
  /// ever shrunk back.
  int AddExtrSurfAndLimits(ZIMSurface* iSurface, const ZIMSurLimits& iOldLimits);
  int GetExtrSurfSize() const { return _ExtendedSurfaces.Size(); }
  ZIMSurface* GetExtrSurf(int iIndex) const { return _ExtendedSurfaces[iIndex].surface; }
  const ZIMSurLimits* GetOldMaxLim(int iIndex) const { return &_ExtendedSurfaces[iIndex].oldLimits; }
  /// Null for a surface that is not listed.
  const ZIMSurLimits* GetOldMaxLim(const ZIMSurface* iSurface) const;

  /// Marks the surfaces of a section as needing their extension. The unmarked ones are the candidates.
  void NeedExtrSurf(ZIMIntRibNuplet* iNuplet);
  bool IsCandToDesextrapol(const ZIMSurface* iSurface) const;
  void GetCandSurfsAndLimits(ZIMListPtrZIMSurface& ioSurfaces, ZIMList<ZIMSurLimits>& ioLimits) const;

  /// A completion may call for another one, but not without end.
  void NotifyCompleteStarted() { ++_CompletionDepth; }
  void NotifyCompleteFinished() { --_CompletionDepth; }
  int GetCompletionDepth() const { return _CompletionDepth; }
  void ThrowIfMaxCompletionDepthReached() const;
  void SetRecursiveCompletionAllowed(bool iAllowed) { _RecursiveCompletionAllowed = iAllowed; }
  bool GetRecursiveCompletionAllowed() const { return _RecursiveCompletionAllowed; }

  // ---- Cuttings ----------------------------------------------------------------------------------------------------

  /// Cuttings were laid without touch marks. A relimitation loop may set this, so ask again after one.
  void SetNeedForUpdateTouchOnShells(bool iNeeded) { _UpdateTouchOnShellsNeeded = iNeeded; }
  bool IsUpdateTouchOnShellsNeeded() const { return _UpdateTouchOnShellsNeeded; }

  /// Sewing drops the records that are still on this edge once the shell is disconnected.
  void AddEdgeToCleanAfterDisconnect(ZIMEdge* iEdge);

  /// Appends the cells whose cuttings on a support must stay, and their sides.
  virtual void GetCuttingInfosOnSupport(int /*iSupport*/, ZIMListPtrZIMCell& /*ioCells*/, ZIMRawCollint& /*ioSides*/) {}

  // ---- Limiting elements -------------------------------------------------------------------------------------------

  /// Gives the parting to each initialisation, which also follows its cut of the initial shell (null: own journal).
  virtual void UpdateInitsWithParting(ZIMQRXJournalList* iJournal, bool iFlag);
  virtual void CheckPartingsCollision(ZIMListPtrZIMShell& /*iShells*/, ZIMListPtrZIMShell& /*iExcluded*/) {}

  /// Adds to the skin the faces of the parting that cap it.
  virtual void UpdateSkinToSew(ZIMShell* ioSkin, std::span<ZIMBlendRlm* const> iRelimitations,
                               ZIMQRXJournalList* iJournal);

  // ---- Making the result -------------------------------------------------------------------------------------------

  /// Replaces the part of ioShell that the skin covers by the skin's own faces, turned over for orientation +1, and
  /// journals the change, through the operator's one sewer. Both shells are in the body. The skin is trimmed and
  /// coherently oriented, and its borders are cuttings or edges of ioShell or of the complementary faces in iPlus and
  /// iMinus; where it goes on through a closed ioShell instead, the parts that end in mid-air are dropped
  /// (`FindSkinPartsCutOffAtCrossings`). *oLump is null for an open shell.
  ///
  /// With iReplaces, a skin of one face is journaled as the image of iReplacedFaces. iFreeBorderReached allows the
  /// result to be open, and with iRemoveIdenticalFaces a skin face gives way to an identical covered one. The result
  /// is simplified, also at iSimplifyEdges but not at iTangencyEdges nor, with iKeepSkinFaces, inside the skin; with
  /// iNoSimplification, only at iCoveringEdges. iAlignMode and iSplitAtConvexityChange change nothing.
  void Sewing(ZIMShell* iSkin, ZIMShell* ioShell, short iOrientation, ZIMLump** oLump = nullptr,
              ZIMSewingCompl* iPlus = nullptr, ZIMSewingCompl* iMinus = nullptr,
              const ZIMListPtrZIMFace* iReplacedFaces = nullptr, bool iReplaces = false, bool iAlignMode = false,
              bool iNoSimplification = false, bool iKeepSkinFaces = false, bool iFreeBorderReached = false,
              bool iSplitAtConvexityChange = false, bool iRemoveIdenticalFaces = false,
              const ZIMListPtrZIMEdge* iCoveringEdges = nullptr, const ZIMListPtrZIMEdge* iTangencyEdges = nullptr,
              const ZIMListPtrZIMEdge* iSimplifyEdges = nullptr);

  /// Among the cells that this run made or cut, and iEdges: merges a skin face with a support face (with iSkinFaces,
  /// also a skin face) on the same surface, then edges that continue one curve. May be repeated.
  virtual void Simplify(ZIMShell* ioShell, const ZIMListPtrZIMEdge* iEdges, bool iSkinFaces);

  /// Instead of sewing: takes the support out of the body and keeps the skin, one shell for each connected part, less
  /// what sewing into a closed support would drop where the skin goes on through it.
  void IsolateSkin(ZIMShell* ioSkin, ZIMShell* iSupport);

  /// Splits the skin in the same way and appends the shells. With iCheckTwist a twisted face is an error.
  void BuildDomains(ZIMShell* ioSkin, bool iCheckTwist, ZIMListPtrZIMDomain& ioDomains);

  // ---- Checks and errors -------------------------------------------------------------------------------------------

  /// Whether two faces of the skin cross elsewhere than on a common cell; the bodies show where.
  bool IntersectSkinFaces(ZIMShell* iSkin, ZIMListPtrZIMBody& oCrossings);

  /// Warns of gaps above the resolution.
  void WarningMaxGapOnListOfDomain(const ZIMListPtrZIMDomain& iDomains);

  /// The error to throw in place of iCause, located on the free ends of the relimitations, which may be null.
  ZIMError MakeRelimError(const ZIMError& iCause, std::span<ZIMBlendRlm* const> iRelimitations);

 protected:
  /// For Sewing: an edge that cuts a support without being a border of the skin, with the sense in which the part to
  /// keep uses it; and a face that is to go although no cut may reach it.
  void AddSupportCut(ZIMEdge* iEdge, short iKeptSense);
  void AddCoveredFace(ZIMFace* iFace);

  ZIMBody* _Body;
  ZIMQRXJournalList* _Journal;
  ZIMGeoFactory* _Factory = nullptr;
  ZIMSoftwareConfiguration* _Config;

  ZIMListPtrZIMRibInit _RibInits;
  ZIMListPtrZIMTopRib _Ribs;
  int _LastExhaustedInit = 0;

  ZIMRibResultMode _ResultMode = ZIMRibResultMode::kIsolate;
  int _CompleteBody = kLeaveIncomplete;
  int _NbRelimitationLoops = 0;
  bool _EdgeReporting = false;
  bool _MultiOperationContext = false;

  /// Deleted with the operator: a derived class that only borrows it sets this to null first.
  ZIMParting* _Parting = nullptr;

  ZIMListPtrZIMDomain _DomainsToKeep;
  ZIMListPtrZIMWire _CreatedWires;

 private:
  /// A loop extension, with its hold on its complementary faces.
  struct HeldExtension;

  struct ExtendedSurface {
    ZIMSurface* surface = nullptr;
    ZIMSurLimits oldLimits;
    bool needed = false;
  };

  struct SupportCut {
    ZIMEdge* edge = nullptr;
    short keptSense = 0;
  };

  /// The sewer of this operator, made on first use; its simplifier knows the cells that the runs made or cut.
  ZIMShellSewer& GetSewer();

  ZIMTopOpPrevisualization _Previsu = ZIMTopOpPrevisualization::kOff;
  bool _NoTrim = false;
  bool _UseFullDuplication = false;

  ZIMListPtrZIMDomain _DomainsToDelete;
  std::optional<ZIMListPtrZIMDomain> _RememberedDomains;

  ZIMList<std::unique_ptr<HeldExtension>> _LoopExtensions;
  ZIMShell* _ComplementaryShell = nullptr;

  ZIMListPtrZIMVertex _NonExtrVertices;
  ZIMListPtrZIMFace _FacesToAvoid;
  ZIMList<ExtendedSurface> _ExtendedSurfaces;
  int _CompletionDepth = 0;
  bool _RecursiveCompletionAllowed = false;

  bool _UpdateTouchOnShellsNeeded = false;
  ZIMListPtrZIMEdge _EdgesToCleanAfterDisconnect;
  ZIMList<SupportCut> _SupportCuts;
  ZIMListPtrZIMFace _CoveredFaces;
  std::unique_ptr<ZIMShellSewer> _Sewer;
};

// Errors for the caller to throw.

/// Codes of MakeDiagError.
inline constexpr int kErrorInitialization = 5004;
inline constexpr int kErrorTangentIntersection = 6166;
inline constexpr int kErrorLocalAmbiguity = 6167;

/// A failed initialisation, located on those of the cells that still exist.
ZIMError MakeDiagError(int iCode, ZIMGeoFactory* iFactory, const ZIMListPtrZIMCell& iCells);
ZIMError MakeCollisionError(ZIMShell* iSkin, const ZIMListPtrZIMBody& iCrossings, ZIMGeoFactory* iFactory);
ZIMError MakeTwistError(ZIMShell* iSkin, const ZIMListPtrZIMFace& iFaces, ZIMGeoFactory* iFactory);
ZIMError CreateMultiRibbonError();

/// For previews: chains the edges into wires of the body, which become part of the operator's result.
void AddEdgesInsideBody(const ZIMListPtrZIMEdge& iEdges, ZIMBody* ioBody, ZIMRibTopOp* ioOperator);
