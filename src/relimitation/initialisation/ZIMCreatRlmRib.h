#pragma once

#include <memory>
#include <optional>

#include "base/ZIMQRXVirtual.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ribbon_types.h"

class ZIMDrftRib;
class ZIMRlmMacroTool;
class ZIMRlmRib;
ZIM_DECLARE_LIST(ZIMRlmRib);

/// The abstract creator of relimitation ribbons from lists of initial relimitation sections. A derived creator finds
/// the sections, one list per candidate ribbon with the range of it that makes the ribbon; Run makes one ribbon per
/// list, skips a list some section of which a ribbon already made holds, and gives the ribbons their type,
/// orientation and directions.
///
/// The ribbons come in one of two forms: a container with one ribbon per list, when the derived creator asks for it;
/// or a first and sole ribbon from the first usable list, the other lists staying as alternative initial solutions
/// that the caller takes (GetInitialRlmNupletsLists).
///
/// It lives on its caller's stack for one creation: set up, Run, read the results, destroyed. The ribbons of the
/// container and what GetInitialRlmNupletsLists hands over are the caller's; the creator never deletes the macro tool,
/// the parting, the draft ribbon, the bodies or the shells. Lists count from 0 here, their sections from 1.
class ZIMCreatRlmRib : public ZIMQRXVirtual {
 public:
  /// iSide is ZIMRelimInit::kConvexSide or kConcaveSide; iShellOrientation signs the side of each skin face in its
  /// shell. With iConnect the caller connects the single ribbon to itself, and the ribbons keep their constructor's
  /// directions.
  ZIMCreatRlmRib(ZIMBody* iCreationBody, ZIMBody* iInitialBody, ZIMShell* iRelimitingShell, ZIMShell* iSkinShell,
                 short iShellOrientation, short iSide, bool iConnect);
  ZIMCreatRlmRib(const ZIMCreatRlmRib&) = delete;
  ZIMCreatRlmRib& operator=(const ZIMCreatRlmRib&) = delete;
  /// Clean.
  ~ZIMCreatRlmRib() override;

  // ---- Set-up ------------------------------------------------------------------------------------------------------

  /// The parting of the operation; the closed-ribbon creator starts from it only when iIsUsable.
  void SetParting(ZIMParting* iParting, bool iIsUsable);
  void SetRlmMacroTool(ZIMRlmMacroTool* iMacroTool) { _MacroTool = iMacroTool; }
  ZIMRlmMacroTool* GetRlmMacroTool() const { return _MacroTool; }
  /// Also sets the draft support index from it when none is set.
  void SetDraftRibbon(ZIMDrftRib* iDraftRibbon);
  /// The relimitation macro tool's, else the draft ribbon's macro tool's; reported and null without either.
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const;

  // ---- Creation ----------------------------------------------------------------------------------------------------

  /// Makes the ribbons. Missing index arrays (a second run) clean the creator and throw "TopOpIntBadTopology"; the
  /// derived operations' errors pass through.
  virtual void Run();

  // ---- Results -----------------------------------------------------------------------------------------------------

  /// The container's first ribbon; reported and null without container.
  ZIMRlmRib* GetFirstAndSoleRlmRib() const;
  /// Moves the initial sections into the caller's empty array, with the first list used and the range of each list;
  /// the creator keeps none of it. A second call hands over nothing.
  void GetInitialRlmNupletsLists(ZIMArrayOfNupletsLists& oLists, int& oFirstIndex, ZIMRawCollint& oStarts,
                                 ZIMRawCollint& oEnds);
  /// The container, which the creator deletes in Clean (its ribbons are the caller's), or null; and whether a single
  /// best skin face was kept, or several.
  ZIMListPtrZIMRlmRib* GetInitialRibsContainer(bool& oSingleBestSkinFace, bool& oSeveralBestSkinFaces);
  /// Whether the ribbons come as a container.
  bool UseInitsContainer() const { return _UseInitsContainer; }

  // ---- Lifetime ----------------------------------------------------------------------------------------------------

  /// Releases everything, deleting the sections still held when the creator owns them; after it the creator cannot
  /// run again. Derived creators call the base first.
  virtual void Clean();
  /// Empties the face and orientation lists for a new attempt; keeps the sections, ranges and container.
  virtual void ResetData();

 protected:
  // The hooks of a derived creator, in the order Run calls them.

  /// Fills the three face lists and their orientations.
  virtual void SetSupportCellsAndOrientations() = 0;
  /// Fills the initial sections with a range per list, optionally the propagate-before-completion flags, and decides
  /// the form of the result. May use the working ribbon.
  virtual void UpdateInitialNuplets() = 0;
  /// Registers on the relimitation macro tool what the new ribbons need.
  virtual void UpdateRlmMacroTool() = 0;
  /// Adjusts the exported part of the ribbons made.
  virtual void UpdateExportedPart() = 0;
  /// Sets the ribbon orientation.
  virtual void UpdateOrientForRlmRib() = 0;
  /// Below a level, may recompute the relimitation states of list iListIndex (from 0).
  virtual void SetNupletStatusIfConfused(int iListIndex) = 0;
  /// Final settings of the ribbons made: directions (both, unless the ribbons connect), type kTypeFromNewSection,
  /// orientation.
  virtual void UpdateInitRibbons();
  /// Step of Run: a ribbon made of the sections iStart to iEnd of initial list iPosition (from 1), which it takes over,
  /// goes into the container, propagating before its completion when the caller asked it for that list.
  void AppendRibbonOfList(int iPosition, ZIMListPtrZIMTopRibNuplet& ioList, int iStart, int iEnd);

  /// Faces used directly as relimiting supports (only the first orientation counts), faces beyond a free border
  /// (complementary faces, or faces beyond the parting) and skin faces, each with an orientation.
  ZIMListPtrZIMCell _RelimitingFaces;
  ZIMListPtrZIMCell _ComplementaryFaces;
  ZIMListPtrZIMCell _SkinFaces;
  ZIMRawCollint _RelimitingOrientations;
  ZIMRawCollint _ComplementaryOrientations;
  ZIMRawCollint _SkinOrientations;
  /// Which support of a relimitation section (1 or 2) lies on the skin; the other is the relimiting support. 0 unset.
  int _DraftSupportIndex = 0;
  int _RibOrientation = 0;
  ZIMBody* _CreationBody;
  ZIMBody* _InitialBody;
  ZIMShell* _RelimitingShell;
  ZIMShell* _SkinShell;
  short _Side;
  ZIMArrayOfNupletsLists _InitialNuplets;
  /// The first list that passed the range test, from 0; -1 for none.
  int _FirstListIndex = -1;
  /// Clean then deletes the sections still in the lists.
  bool _DeletesNupletsOnClean = false;
  /// One flag per list: its ribbon propagates before it is completed.
  std::optional<ZIMRawCollint> _PropagateBeforeCompletion;
  /// The range of each list, from 1; none once handed over or cleaned.
  std::optional<ZIMRawCollint> _Starts;
  std::optional<ZIMRawCollint> _Ends;
  /// A ribbon with the macro tool, for the derived creators' computations; remade by every Run.
  std::unique_ptr<ZIMRlmRib> _WorkingRib;
  /// The ribbons made; the list is the creator's, the ribbons the caller's.
  std::optional<ZIMListPtrZIMRlmRib> _Container;
  bool _UseInitsContainer = false;
  bool _HasSingleBestSkinFace = true;
  bool _HasSeveralBestSkinFaces = false;
  ZIMRlmMacroTool* _MacroTool = nullptr;
  bool _Connects;
  ZIMParting* _Parting = nullptr;
  bool _IsPartingUsable = false;
  ZIMDrftRib* _DraftRibbon = nullptr;
  short _ShellOrientation;
};
