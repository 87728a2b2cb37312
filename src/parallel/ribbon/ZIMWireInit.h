#pragma once

#include <array>
#include <memory>

#include "base/ZIMList.h"
#include "frame/ZIMRibInit.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/propagation/propagation_types.h"
#include "topology/topology_types.h"

class ZIMTopRib;
class ZIMTopRibMacroTool;

/// The initialisation of every ribbon that follows a wire lying on a shell: the parallel of a wire, and the corner,
/// sweep and develop initialisations that derive from it.
///
/// Its ribbons have two supports: support 1, the guide, is a cell of the wire (an edge, or the vertex of a wire reduced
/// to a point); support 2, the rolling support, is a face or an edge of the search shell. It looks for the first
/// sections on the first wire cell and a face under it, widens the search face ring by face ring and wire cell by wire
/// cell until a usable initial solution turns up, keeps the further solutions, and hands out one ribbon per usable
/// solution.
///
/// The framework calls Init once, then GetNextRib until it answers null; the first GetNextRib answers the ribbon that
/// Init made. A derived Init sets the current cell and face and the macro tool, appends its first ribbon, and calls
/// FirstFaceInit and then OtherFacesInit or AllOtherFacesInit.
///
/// The initialisation owns its ribbons (through the base) and the sections of the initial solutions that it has not
/// handed over; it owns none of the bodies, domains or cells it is given. The working body, made on demand, is removed
/// by CleanBodies, not by the destructor.
class ZIMWireInit : public ZIMRibInit {
 public:
  /// The searched body and shell are the support body and shell. iInputBody is the body the ribbons create in; its
  /// factory makes the working body.
  ZIMWireInit(ZIMQRXJournalList* iJournal, ZIMBody* iInputBody, ZIMBody* iWireBody, ZIMDomain* iWire,
              ZIMBody* iSupportBody, ZIMShell* iSupportShell);
  /// The same, with faces and internal edges searched in another body and shell.
  ZIMWireInit(ZIMQRXJournalList* iJournal, ZIMBody* iInputBody, ZIMBody* iWireBody, ZIMDomain* iWire,
              ZIMBody* iSupportBody, ZIMShell* iSupportShell, ZIMBody* iSearchBody, ZIMShell* iSearchShell);
  /// Deletes the sections of the initial solutions still held.
  ~ZIMWireInit() override;

  // ---- Framework ---------------------------------------------------------------------------------------------------

  /// Starts on the first wire cell and a face under it. False when the wire is missing or no face supports its first
  /// cell, or when no solution was found.
  bool Init() override;
  /// The ribbon made by Init first; then one per further usable solution, or one found on other faces while the
  /// search is not done; null at the end.
  ZIMTopRib* GetNextRib() override;

  /// Checks the inputs, and throws an input error when they cannot be offset. Does nothing here.
  virtual void CheckBodies() {}
  /// Removes the working body, if one was made.
  virtual void CleanBodies();
  /// The family of the initialisation's tool.
  enum class ToolType { kWire = 0, kParallel = 1, kCorner = 2 };
  virtual ToolType GetTypeOfTool() { return ToolType::kWire; }

  // ---- Search of initial solutions ---------------------------------------------------------------------------------

  /// The initial sections on the current cell and the current face; true when a solution was accepted and given to
  /// the last ribbon. A platform error is thrown on.
  virtual bool FirstFaceInit();
  /// Breadth-first over the faces around those tried, moving along the wire cell by cell when a ring is exhausted or
  /// the wire cell is already covered.
  virtual bool OtherFacesInit();
  /// The exhaustive variant: every face connected to the current face gives its solutions.
  virtual bool AllOtherFacesInit();
  /// On the internal edges of the search body whose gap is at least the resolution, when no face gives a solution.
  virtual bool OtherEdgesInit();

  /// Appends the cells and then the internal edges whose gap reaches the factory's resolution; those edges also go to
  /// the rolling candidates and to oKeptEdges. True when one was kept.
  virtual bool GetSupportEdges(const ZIMListPtrZIMCell& iCells, const ZIMListPtrZIMEdge& iEdges,
                               ZIMRibStartSlots& ioSupports, ZIMRawCollint& oOrientations,
                               ZIMListPtrZIMEdge& oKeptEdges);

  /// The first face under the current cell, with the orientations of its geometry when asked; without one, the first
  /// face of the search shell. The current face is cleared.
  virtual ZIMFace* FindFaceSupport(short* oOrientation1, short* oOrientation2);

  /// A new ribbon of the family on the macro tool; a ZIMParallelRib here.
  virtual std::unique_ptr<ZIMTopRib> CreateNewRib(ZIMTopRibMacroTool* iMacroTool);

  /// Accepts the first usable solution from the current list on, and gives it to the last ribbon; the refused lists
  /// before it are emptied. True when one was accepted.
  virtual bool InitValidation();

  /// The rolling candidates get the faces; ioSupports gets the cells (when given) and the faces (when given).
  virtual void GetSupports(const ZIMListPtrZIMCell* iCells, const ZIMListPtrZIMFace* iFaces,
                           ZIMRibStartSlots& ioSupports, ZIMRawCollint& oOrientations);
  /// Restarts the two candidate lists with the current cell and the current face, and appends both.
  virtual void GetSupports(ZIMRibStartSlots& oSupports, ZIMRawCollint& oOrientations);

  /// The first section of the usable piece of list iListNumber (from 1), or 0; oStart and oEnd bound that piece.
  virtual int RibbonAnalysis(ZIMListPtrZIMTopRibNuplet& iList, int& oStart, int& oEnd, int iListNumber);

  /// Gives the accepted list to the last ribbon with those bounds (one entry per list), and empties those before it.
  virtual void SetInitSolution(const ZIMRawCollint& iStarts, const ZIMRawCollint& iEnds);

  /// The faces around the ring that are not in iVisited; 1 when there are any.
  virtual int NewAdjLevelInit(ZIMListPtrZIMFace* iRing, ZIMListPtrZIMFace iVisited, ZIMListPtrZIMFace* oNextRing);

  /// Non-zero when the list (counted from 0) repeats what the ribbons already hold, or is empty.
  virtual int BelongToARib(int iListIndex);

  // ---- Inputs ------------------------------------------------------------------------------------------------------

  ZIMDomain* GetWire() const { return _Wire; }
  ZIMBody* GetSupportBody() const { return _SupportBody; }
  ZIMShell* GetSupportShell() const { return _SupportShell; }

 protected:
  /// Made once, empty, from the factory of the input body; null when that body has no factory.
  ZIMBody* GetWorkingBody();

  ZIMBody* _WireBody = nullptr;
  ZIMDomain* _Wire = nullptr;
  ZIMBody* _SupportBody = nullptr;
  ZIMShell* _SupportShell = nullptr;
  ZIMBody* _SearchBody = nullptr;
  ZIMShell* _SearchShell = nullptr;
  /// The wire cell being initialised; it only moves forward along the wire.
  ZIMCell* _CurrentCell = nullptr;
  ZIMFace* _CurrentFace = nullptr;
  /// Entry 0: the guide cells; entry 1: the rolling candidates tried so far.
  std::array<ZIMListPtrZIMCell, 2> _SupportLists;
  /// One list of sections per initial solution. Lists are emptied when refused or handed over, never removed.
  ZIMArrayOfNupletsLists _InitLists;
  /// Per list, the first and the last section of its usable piece, from 1.
  ZIMRawCollint _StartIndices;
  ZIMRawCollint _EndIndices;
  /// In place of a list: none.
  static constexpr int kNoList = -1;
  /// The list accepted by the last validation, from 0; kNoList for none.
  int _ValidatedList = kNoList;
  /// The first list, from 0, that validation examines.
  int _CurrentList = 0;
  /// Set once there is no further wire cell or face to try; it stops the widening search. A corner sets it when its
  /// start points are imposed.
  bool _SearchDone = false;
  ZIMBody* _WorkingBody = nullptr;

 private:
  /// Whether the ribbons handed out so far cover the current wire edge from end to end.
  bool CellBelongToARib();

  /// Appends the initial solutions that ribbon 1 finds on the supports. A platform error is thrown on from here.
  void FindInitialSolutions(const ZIMRibStartSlots& iSupports, const ZIMRawCollint& iOrientations);
  /// Orders the sections of each initial solution and splits those of several pieces; unless iAlways, only from the
  /// level that orders them.
  void SortInitialSolutions(const char* iLabel, bool iAlways);
  /// Moves the current cell to the next cell of the wire, and the current face under it; false at the last cell.
  bool MoveToNextCell();
};
