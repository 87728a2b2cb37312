#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathDirection.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/topology_types.h"

class ZIMBlendMacroTool;
class ZIMBlendRib;
class ZIMBlendRlm;
class ZIMTopRib;

/// A ribbon-end strategy: it reshapes the end of a fillet ribbon that stops on the body, before the skin is exported.
/// It analyses the last sections, changes the ribbon over a range of sections at the end (new start index, split
/// sections, tracks replaced by smooth tracks towards targets), and collects the edges that close the end on the
/// support faces, from which the relimitation starts its relimitation ribbon there.
///
/// ZIMSmartRibEndCreate chooses one for an end; the ribbon owns it, computes it once (Compute), runs it once (Run) and
/// then only reads its edges and asks for its relimitation section. The ribbon, its macro tool and its factory must
/// outlive it. It holds a reference on each collected edge until the edges are handed out, and owns the body that
/// keeps them (removed from the factory, with every edge that nothing else uses, when the edges are cleared).
///
/// The changed range runs from the start index, seen from the ribbon's inside, to the farther of the last indices of
/// the two sides (side 1 the first rolling support, side 2 the second). Edge entries count from 1 and run in the
/// ribbon's direction GetEdgeOrder. Missing ribbon, macro tool or factory are reported and the operation does nothing,
/// or answers false, null or 0. Each collected edge is kept in one entry with its face and its curve.
class ZIMSmartRibEnd : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartRibEnd);

  /// The kinds of strategy, which GetType answers.
  static constexpr int kCrossParting = 1;
  static constexpr int kSnapping = 2;
  static constexpr int kFlatEnding = 3;
  static constexpr int kPointingKeepEdge = 4;
  static constexpr int kChordLength = 5;
  static constexpr int kPointing = 6;
  static constexpr int kJoint = 7;

  /// The answer of Compute and of ComputeTargetDef when the strategy applies.
  static constexpr int kApplies = 0;
  /// The refusals of Compute, and the offset that it adds to a refusal of ComputeTargetDef.
  static constexpr int kNoMacroTool = 1;
  static constexpr int kNotTwoRollingSupports = 2;
  static constexpr int kAlreadyComputed = 3;
  static constexpr int kTargetDefOffset = 10;
  /// The refusal of ComputeRibDeformation when no smoother can be made, and the offset of a smoothing code.
  static constexpr int kNoSmoother = 1;
  static constexpr int kSmoothingOffset = 10;

  /// The end iDirection, -1 (the ribbon's start) or +1 (its end), of the ribbon, whose macro tool and factory it
  /// takes. No indices, no entries; it holds edge references and may build a relimitation section.
  ZIMSmartRibEnd(ZIMBlendRib* iRib, int iDirection);
  ZIMSmartRibEnd(const ZIMSmartRibEnd&) = delete;
  ZIMSmartRibEnd& operator=(const ZIMSmartRibEnd&) = delete;
  /// ClearEdges.
  ~ZIMSmartRibEnd() override;

  // ---- What each strategy says -------------------------------------------------------------------------------------

  virtual int GetType() const = 0;
  /// The analysis of the end: 0 when the strategy applies, else a code of the strategy's own.
  virtual int ComputeTargetDef() = 0;
  /// The strategy's changes to the ribbon before it is split at the start index; 0 here.
  virtual int PrepareRibbon();
  /// Where side iSide (1 or 2) is to be smoothed to: a vertex, the cell it lies on, a face and a direction (none when
  /// not given); the support cells that the smooth track may not use are appended. False here: the side is not
  /// smoothed.
  virtual bool GetSmoothingTarget(int iSide, ZIMVertex*& oVertex, ZIMCell*& oCell, ZIMFace*& oFace,
                                  std::optional<ZIMMathDirection>& oDirection, ZIMListPtrZIMCell& ioForbidden);
  /// Whether the edges are handed out with their faces; true here.
  virtual bool HasEdgeFaces() const;
  /// The shell on which the relimitation section lies, with a factor for the orientation; here none, and 2.
  virtual ZIMShell* GetShellForRlm(short& oOrientation);
  /// Replaces the tracks of each side over its range by smooth tracks towards its target, gives the shorter side's end
  /// vertex to the sections beyond it, and trims the end sections left without real track. 0, kNoSmoother, or
  /// kSmoothingOffset + the smoother's code.
  virtual int ComputeRibDeformation();

  // ---- Computing and running ---------------------------------------------------------------------------------------

  /// kNoMacroTool, kNotTwoRollingSupports, kAlreadyComputed (a start index or edges already there), or
  /// ComputeTargetDef's code + kTargetDefOffset; 0 when the strategy applies.
  int Compute();
  /// PrepareRibbon, a split of the ribbon at the start of the changed range, ComputeRibDeformation, and a new surface
  /// for every section of the range; the first non-zero code is the answer. Without ribbon: reported, 0.
  int Run();

  // ---- Indices that follow the changes of the ribbon ---------------------------------------------------------------

  /// Registers a section index with a tag (-1, +1 or the end's direction).
  void AddIndexToUpdate(int iIndex, int iTag);
  /// The registered index i, from 1, as updated.
  int GetUpdatedIndex(int iIndex) const;
  /// The changed range, oFirst before oLast along the ribbon.
  void GetModifiedRange(int& oFirst, int& oLast) const;
  /// Keeps every index up to date after iCount sections were inserted at iPosition (removed, for a negative count).
  void ShiftIndices(int iCount, int iPosition);
  /// Places the start index about iLength (within iTolerance) of mean track before the end, no farther than a third of
  /// the ribbon (the whole of it up to a keep edge), nor past a turn of the tracks by more than 0.4 pi; with iSplit the
  /// ribbon is split there. Answers the chord at the split parameter, 0 on a failure.
  double LocateStartAtLength(double iLength, double iTolerance, bool iSplit);

  int GetStartIndex() const { return _StartIndex; }
  /// Side 1 or 2.
  int GetLastIndex(int iSide) const { return _LastIndices[iSide - 1]; }
  ZIMBlendRib* GetRib() const { return _Rib; }
  int GetDirection() const { return _Direction; }

  // ---- The edges that close the end --------------------------------------------------------------------------------

  /// Inserts an entry before iPosition (0 appends); answers its position.
  int InsertEdgeEntry(ZIMEdge* iEdge, ZIMFace* iFace, ZIMPCurve* iCurve, int iPosition);
  void SetEdgeEntry(int iPosition, ZIMEdge* iEdge, ZIMFace* iFace, ZIMPCurve* iCurve);
  void SetEdge(int iPosition, ZIMEdge* iEdge);
  void SetEdgeFace(int iPosition, ZIMFace* iFace);
  /// An entry may be empty: a null edge.
  ZIMEdge* GetEdge(int iPosition) const;
  ZIMFace* GetEdgeFace(int iPosition) const;
  ZIMPCurve* GetEdgePCurve(int iPosition) const;
  int GetNbEdges() const { return static_cast<int>(_EdgeEntries.size()); }
  /// The direction (-1 or +1) in which the entries run; 0 until set.
  void SetEdgeOrder(int iOrder) { _EdgeOrder = iOrder; }
  int GetEdgeOrder() const { return _EdgeOrder; }
  /// Appends a copy of the last entry; answers its position.
  int DuplicateLastEdgeEntry();
  /// Appends the track edges of the ribbon on that support that lie on a face of it, and keeps them in the edge body;
  /// answers the number of entries.
  int CollectEdgeTracks(ZIMTopRib* iRib, int iSupport);
  /// Removes the edge body, and every held edge that nothing uses any more, from the factory; empties the entries.
  void ClearEdges();
  /// No relimitation section will be built.
  void DisableRelimitation() { _IsRelimitationAllowed = false; }
  /// Appends the edges, which it stops holding, and their faces, giving each edge its curve on its face where the
  /// face's cuttings lack it; for a strategy without edge faces, the edges once each and as many null faces.
  void GetRibEndEdges(ZIMListPtrZIMEdge& ioEdges, ZIMListPtrZIMFace& ioFaces);
  /// Replaces every entry edge by a clone, made with a clone manager of the factory (with its vertices, from level
  /// Fillet_R17SP4 on).
  void CloneRibEndEdges();
  /// Splits the edge by the face and keeps the first piece inside; false, with a null edge, when none is.
  bool ClipEdgeOnFace(ZIMEdge*& ioEdge, ZIMFace* iFace);
  /// Makes the edge, with that curve, a cutting of the face (already one: true), then clips it on the face.
  bool AttachEdgeToFace(ZIMEdge*& ioEdge, ZIMFace* iFace, ZIMPCurve* iCurve);
  /// For a fillet face, the face of the body across its border on each of its two support surfaces; none where there
  /// are two. False for another face.
  static bool GetAdjacentSupportFaces(ZIMFace* iFace, ZIMBody* iBody, std::array<ZIMFace*, 2>& oFaces);
  /// The vertex's parameter on a fillet face, the local radius there and the direction of the surface's cross-sections
  /// (kBothIso answered as kNotIso); false, with kNotIso, for another face.
  static bool GetFilletRadiusAt(ZIMSoftwareConfiguration* iConfig, ZIMFace* iFace, ZIMVertex* iVertex, ZIMCell* iCell,
                                ZIMSurParam& oParam, double& oRadius, ZIMIsoDirection& oKind);
  /// The shell path from the start to iEnd on the support shell of side iSide + 1 (iSide 0 or 1): when there is exactly
  /// one, its edges with their faces become the entries (before the others for side 0, after them for side 1), the
  /// last trimmed at the start, and are cloned. A missing node of the path throws "TopOpIntRibbonInternalError".
  bool BuildPathOnSupport(int iSide, ZIMCell* iStart, ZIMVertex* iStartVertex, ZIMFace* iStartFace, ZIMVertex* iEnd);
  /// Builds from the entries, in edge order, the relimitation ribbon at the end and joins it to the two relimitation
  /// ribbons of the ribbon's end; nothing when relimitation is disabled. Entries that do not chain from the ribbon's
  /// end throw kCodeBadTopology.
  void CreateNupletOfRlm(ZIMBlendRlm* iBlendRlm);

 protected:
  struct EdgeEntry {
    ZIMEdge* edge = nullptr;
    ZIMFace* face = nullptr;
    ZIMPCurve* curve = nullptr;
  };

  /// Made on first use, in the ribbon's factory, with one domain.
  ZIMBody* GetEdgeBody();

  /// With their tags, parallel.
  ZIMRawCollint _UpdatedIndices;
  ZIMRawCollint _IndexTags;
  bool _HoldsEdgeReferences = true;
  bool _IsRelimitationAllowed = true;
  std::vector<EdgeEntry> _EdgeEntries;
  int _EdgeOrder = 0;
  /// By side, from 0.
  std::array<int, 2> _LastIndices{};
  int _StartIndex = 0;
  ZIMBody* _EdgeBody = nullptr;
  ZIMBlendRib* _Rib;
  int _Direction;
  ZIMBlendMacroTool* _MacroTool = nullptr;
  ZIMGeoFactory* _Factory = nullptr;

 private:
  struct RlmEndBuild;
  struct LengthStop;
  struct SideSmoothing;

  // The deformation of the tracks towards the targets; a side is 1 or 2, a position that of its rolling support.
  /// From the start index to the side's last section.
  std::array<int, 2> GetSideRange(int iSide) const;
  /// Computes the smooth ribbon of a side that has a target; the smoother's answer, 0 for a side without target.
  int SmoothSide(int iSide, const std::array<int, 2>& iPositions, SideSmoothing& oSmoothing);
  /// Adds sections to the side's range, as many as the smooth ribbon has more, and shifts the indices for them.
  void MakeRoomForSmoothRib(int iSide, SideSmoothing& ioSmoothing);
  /// The side's tracks take the smooth ribbon's while no side has failed (iCode 0), and the smoothing goes; an
  /// unsmoothed side confused out of its support is taken as in. The code of the first failure.
  int ReplaceSideTracks(int iSide, int iPosition, SideSmoothing& ioSmoothing, int iCode);
  /// The sections after the side's last one take its end vertex as their track on the side's support.
  void EndShorterSideInPoint(int iSide, int iPosition);
  /// Removes the end sections beyond both sides' last sections, or with vertex tracks only.
  void RemoveEndSectionsBeyondSides();

  // The start at a length
  /// The mean track length that the end offers to the start.
  double GetAvailableLength(const std::array<int, 2>& iPositions) const;
  /// Moves the start index back from the end section by section until the length is reached, or the tracks turn too
  /// far; nothing when a section out on a support, or the ribbon's end, comes first.
  std::optional<LengthStop> WalkStartAlong(double iLength, double iTolerance, const std::array<int, 2>& iPositions);
  /// The parameter of the start section at the length left, from the end of the section on the ribbon's end side.
  ZIMCrvParam ParamAtLength(ZIMTopRibNuplet& iSection, const LengthStop& iStop, double iTolerance, int& oSupport) const;
  /// The distance between the two rolling tracks of the section at the parameter.
  double ChordAt(ZIMTopRibNuplet& iSection, const ZIMCrvParam& iParam, int iSupport,
                 const std::array<int, 2>& iPositions) const;

  // The relimitation ribbon at the end
  /// The ends of the two relimitation ribbons and the supports of the new one; nothing when they are missing.
  std::optional<RlmEndBuild> StartRlmEnd(ZIMBlendRlm* iBlendRlm);
  /// A section on the entry's edge, laid on its face and appended to the new ribbon; nothing for an entry whose face
  /// is outside the shell or whose edge misses the face.
  void AppendEdgeSection(RlmEndBuild& ioBuild, int iPosition);
  /// Connects the end of the new ribbon to the start of the second one, when they may be connected.
  void JoinSecondRlmRib(RlmEndBuild& ioBuild);
  /// Each end of the new ribbon takes the link cell of its neighbour's facing end.
  void TakeNeighbourLinkCells(RlmEndBuild& ioBuild);
};

/// The strategy for one end of the ribbon, the first of those that the parameters and levels allow (pointing on a
/// keep edge, cross parting, snapping, flat ending, chord length, pointing) whose Compute accepts it; null without
/// ribbon, without reconfiguration fill function, or when none applies. The caller owns it. A platform error while a
/// candidate computes deletes it and those after it, and passes on.
std::unique_ptr<ZIMSmartRibEnd> ZIMSmartRibEndCreate(ZIMBlendRib* iRib, int iDirection);
/// For an end of an open ribbon that stopped during its propagation: a snapping or a joint end, under the debug switch
/// "ZIMFilletSmartJoint" alone; else null. The caller owns it.
std::unique_ptr<ZIMSmartRibEnd> ZIMSmartRibEndCreateOnStop(ZIMBlendRib* iRib, int iDirection);
