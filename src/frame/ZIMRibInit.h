#pragma once

#include <memory>
#include <vector>

#include "base/ZIMList.h"
#include "base/ZIMOrderedMap.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMFilletPaquage.h"
#include "frame/ZIMTopRibObject.h"
#include "topology/topology_types.h"

ZIM_DECLARE_LIST(ZIMTopRibNuplet);

class ZIMEdgeRibbon;
class ZIMParting;
class ZIMRibTopOp;
class ZIMTopRib;
class ZIMTopRibMacroTool;

/// Turns one request (these edges, that radius) into ribbons that hold their first sections. An operator calls Run
/// once, then GetNextRib until there is none left, and propagates each ribbon that it gets.
///
/// A derived class supplies Init, which makes the macro tool and the ribbons; the initialisation owns both. It also
/// answers what the ribbons ask about the request, and follows the changes that the operator makes to the body.
class ZIMRibInit : public ZIMTopRibObject {
 public:
  /// Answers of IsCovered.
  static constexpr int kCoverageUnknown = 0;
  static constexpr int kCovered = 4;
  static constexpr int kNotCovered = 8;

  /// The journal may be null.
  ZIMRibInit(ZIMQRXJournalList* iJournal, ZIMBody* iWorkingBody);
  ZIMRibInit(const ZIMRibInit&) = delete;
  ZIMRibInit& operator=(const ZIMRibInit&) = delete;
  ~ZIMRibInit() override;

  // ---- Setting -----------------------------------------------------------------------------------------------------

  /// Called by ZIMRibTopOp::Append. The operator also gives the configuration, which outlives it.
  void SetRibTopOp(ZIMRibTopOp* iOperator);
  ZIMRibTopOp* GetRibTopOp() const { return _RibTopOp; }
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Config; }
  ZIMGeoFactory* GetFactory() const;

  /// Copies the parameters. On an open shell, an end that is not to be closed stops the ribbon with its supports.
  void SetSkinOptions(const ZIMBlendParams* iParams);
  /// Neither is ever null.
  ZIMBlendParams* GetSkinOptions() { return &_SkinOptions; }
  ZIMListOfKeepEdges* GetKeepEdges() { return &_SkinOptions.GetKeepEdges(); }
  bool EveryKeepEdgeConvexityMode() const { return _SkinOptions.GetKeepEdges().GetEveryConvexityMode(); }

  /// True when the support shell is open.
  bool GetSkinMode() const { return _SkinMode; }

  /// The bodies that the request came from.
  void SetOriginalBodies(const ZIMListPtrZIMBody& iBodies) { _OriginalBodies = iBodies; }
  void AppendOriginalBody(ZIMBody* iBody);

  /// The limiting element, which is not owned.
  virtual void SetParting(ZIMParting* iParting) { _Parting = iParting; }

  /// The chain of edges to fillet; null for the kinds that have none.
  virtual ZIMEdgeRibbon* GetRibbon() { return nullptr; }
  virtual void SetRibbon(ZIMEdgeRibbon* /*iRibbon*/) {}

  // ---- Running -----------------------------------------------------------------------------------------------------

  /// Calls Init, and passes its answer and its errors on. False means that no start was found.
  virtual bool Run();
  virtual bool Init() { return false; }
  bool Done() const { return _Done; }
  void SetDone() { _Done = true; }

  ZIMTopRibMacroTool* GetMacroTool() const { return _MacroTool.get(); }
  virtual ZIMTopRib* GetRib(int iIndex);

  /// The next ribbon not yet handed out; else, if several are allowed, one made from a solution that no ribbon has
  /// covered; else null.
  virtual ZIMTopRib* GetNextRib();
  virtual bool MultipleRibbonsAllowed() { return false; }
  /// Sets the index to such a solution, if there is one.
  virtual void StillValidInitalSolution(int& /*ioIndex*/) {}
  virtual ZIMTopRib* GetNewInitialRibbon(int /*iIndex*/) { return nullptr; }

  /// Deletes the ribbon.
  void RemoveRib(ZIMTopRib* iRib);

  /// Detaches each ribbon from the body, and keeps it for later queries.
  virtual void Isolate(bool iWiresOnly);

  /// Deletes the ribbons, then the macro tool. May be repeated.
  virtual void CleanUp();

  // ---- Following the body ------------------------------------------------------------------------------------------

  virtual void Update(ZIMQRXJournalList* /*iJournal*/) {}

  /// Replaces each keep edge by its last images; by those in the table, when there is one. Only the body is required.
  virtual void Update(ZIMBody* iBody, ZIMDomain* iDomain, ZIMQRXJournalList* iJournal, ZIMCellHashTable* iCells,
                      ZIMQRXJournalList* iOtherJournal);

  virtual void UpdateWkBody(ZIMBody* iBody) { _Body = iBody; }

  /// Replaces a body, as the working body and among the original ones. The journals may be null.
  virtual void UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew, ZIMQRXJournalList* iJournal,
                                 ZIMQRXJournalList* iSecondJournal, ZIMQRXJournalList* iThirdJournal);

  /// It becomes the only original body.
  virtual void UpdateInputBody(ZIMBody* iBody);

  /// The old domains, of the old bodies, were copied into iNewBody.
  virtual void UpdateSupports(ZIMListPtrZIMBody* /*iOldBodies*/, ZIMBody* /*iNewBody*/,
                              ZIMListPtrZIMDomain* /*iOldDomains*/, ZIMListPtrZIMDomain* /*iNewDomains*/) {}
  virtual void UpdateParting(ZIMParting* iParting) { _Parting = iParting; }
  virtual void UpdateIsoTopoSpecmatchings(ZIMTopRib* /*iRib*/) {}

  // ---- The request -------------------------------------------------------------------------------------------------

  virtual double GetRadius() { return 0.; }
  virtual ZIMShell* GetInitialShell() { return nullptr; }
  /// The first original body.
  virtual ZIMBody* GetInitialBody();

  /// These append: the original bodies, the cells to start on, those that the result loses, those whose images must be
  /// followed, and wires that show the initial solutions.
  virtual void GetAllInitialBodies(ZIMListPtrZIMBody& ioBodies);
  virtual void GetListOfInitCells(ZIMListPtrZIMCell& /*ioCells*/) {}
  virtual void GetListOfRemoveCells(ZIMListPtrZIMCell& /*ioCells*/) {}
  virtual void GetAllCellsToWatch(ZIMListPtrZIMCell& /*ioCells*/, ZIMBody* /*iBody*/) {}
  virtual void CreateWires(ZIMListPtrZIMDomain& /*ioWires*/) {}

  /// Not 0 for a cell to start on.
  virtual int IsInitCell(ZIMCell* /*iCell*/) { return 0; }

  /// Whether a section lies along what was asked for.
  virtual bool IsMatching(ZIMTopRibNuplet* /*iNuplet*/, int /*iDir*/) { return true; }
  virtual bool IsMatching(ZIMTopRibNuplet* /*iNuplet*/, ZIMEdge** /*oEdge*/, bool* /*oFlag*/) { return true; }

  /// Whether the ribbon covers the edges asked for, at one of its ends.
  virtual int IsCovered(int /*iDir*/, ZIMTopRib* /*iRib*/) { return kCoverageUnknown; }

  /// Whether a ribbon that rolls on the edge covers that face of it.
  virtual bool IsCoveredBumper(ZIMCell* /*iEdge*/, ZIMCell* /*iBumper*/) { return false; }

  virtual bool ImplicitKeepEdgesMode() { return _SkinOptions.GetKeepEdges().GetImplicitMode(); }
  virtual bool IsImplicitKeepInitialisationDone() { return false; }
  virtual bool IsEmptyBecauseOfParting() { return false; }
  virtual bool ShouldBeInvertedForSewing() { return false; }
  virtual bool CanIgnoreSharpEdge() { return false; }
  virtual bool IsSpineCriticalForInit() { return false; }

  /// Limiting elements that the request places by itself, at a distance along the ribbon. Here there is none, and
  /// asking for one is an input error.
  virtual int GetNumberOfLimitingElements() { return 0; }
  virtual void GetLimitingElement(int iIndex, double iDistance, ZIMBody*& oElement, short& oOrientation,
                                  ZIMQRXJournalList* iJournal, ZIMListPtrZIMBody* iManualElements,
                                  ZIMRawCollint* iManualOrientations, double* oValues);

  /// Cuts a range of a solution into packages. oLast is the last package (-1: none), oNbIn the number of those that
  /// hold a section that is in, and oInPackage one of these; packages are counted from 0.
  virtual std::vector<ZIMFilletPaquage> SortListOfNuplets(ZIMListPtrZIMTopRibNuplet& iNuplets, int iStart, int iEnd,
                                                          int& oLast, int& oNbIn, int& oInPackage);

 protected:
  ZIMQRXJournalList* _Journal;
  ZIMBody* _Body;
  ZIMListPtrZIMBody _OriginalBodies;
  ZIMParting* _Parting = nullptr;
  ZIMBlendParams _SkinOptions;
  ZIMTopRibPropagation _PropagationMode = ZIMTopRibPropagation::kNormal;
  bool _SkinMode = false;

  /// The macro tool comes first, so that it outlives the ribbons.
  std::unique_ptr<ZIMTopRibMacroTool> _MacroTool;
  ZIMList<std::unique_ptr<ZIMTopRib>> _Ribs;
  ZIMTopRib* _CurrentRib = nullptr;  ///< one of _Ribs
  int _NbRibsHandedOut = 0;

 private:
  ZIMRibTopOp* _RibTopOp = nullptr;
  ZIMSoftwareConfiguration* _Config = nullptr;
  bool _Done = false;
};
