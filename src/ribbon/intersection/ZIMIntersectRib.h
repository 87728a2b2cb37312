#pragma once

#include <array>
#include <optional>

#include "frame/ZIMTopRibObject.h"
#include "ribbon/intersection/contact_pairs.h"
#include "ribbon/model/ribbon_types.h"

class ZIMRlmMacroTool;

/// Where a range of sections of a ribbon, taken by their tracks on one support, crosses something else: the same
/// support of a range of another ribbon (or of the same one), a given edge on a face, or the track of one section.
///
/// Operand 0 is the range given to the constructor, operand 1 the ribbon of SetVsRib or the cutting edge of SetVsEdge
/// or SetVsEdgeOfNuplet. The direction kAllCrossings walks the whole range towards kForward and intersects every
/// section; kForward or kBackward stops at the first section that crosses. Each crossing is a new vertex of the
/// creation body, recorded as cuttings in the topological operator of the ribbon's macro tool, and comes back as a
/// contact pair with the index of its section.
///
/// Use: construct (on the stack), set operand 1 and the options, Run once, read the confusion edges. Run appends to the
/// caller's lists and never clears them; the pairs it appends are the caller's. On an error the pairs of the list are
/// deleted, but for the exit contacts of the macro tool given by SetMacroTool, and the error goes on. A closed ribbon
/// whose range passes its end throws kCodeBadSectionIndex. A null ribbon, macro tool, section or support is reported,
/// and the run returns with what it has appended.
class ZIMIntersectRib : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMIntersectRib);

  /// In place of a direction: every crossing, over the whole range, and on a cutting edge all of its crossings.
  static constexpr int kAllCrossings = 0;
  /// In place of a selection direction: none.
  static constexpr int kNoSelection = 0;

  /// Operand 0: sections iStart to iEnd of the ribbon, on iSupport. Among several crossings on the cutting edge, the
  /// one kept is chosen along the ribbon in iSelectDir, when that is kBackward or kForward.
  ZIMIntersectRib(ZIMTopRib* iRibbon, int iDirection, int iStart, int iEnd, int iSupport, int iSelectDir);
  ZIMIntersectRib(const ZIMIntersectRib&) = delete;
  ZIMIntersectRib& operator=(const ZIMIntersectRib&) = delete;
  /// Leaves the confusion edges alone.
  ~ZIMIntersectRib() override;

  // ---- Operand 1

  /// A range of a ribbon, as in the constructor.
  void SetVsRib(ZIMTopRib* iRibbon, int iDirection, int iStart, int iEnd, int iSupport, int iSelectDir);
  /// An edge of the face, with its two end vertices. With a direction, a single crossing remains on it.
  void SetVsEdge(ZIMEdge* iEdge, int iDirection, ZIMVertex* iStartVertex, ZIMVertex* iEndVertex, ZIMFace* iFace);
  /// The track of a section on a support; with a direction, its contacts give the end vertices and link cells. A null
  /// section, or support 0, is reported.
  void SetVsEdgeOfNuplet(ZIMTopRibNuplet* iSection, int iSupport, int iDirection);

  // ---- Options

  /// Also the extra sections chained at the ends of the ranges.
  void SetExtrapol(bool iIsOn) { _Extrapol = iIsOn; }
  /// Also sections that are out, and curves whose support cells are not found on the face.
  void SearchForOutIntersections() { _SearchOut = true; }
  /// Keeps tangent crossings.
  void SearchForTangentIntersections() { _SearchTangent = true; }
  /// Lets the platform handle overlaps between the edges, and keeps the overlapping edges. On by default.
  void SetConfusionManagement(bool iIsOn) { _ConfusionManagement = iIsOn; }
  /// Merges each crossing with the coincident end vertices of the two edges. On by default.
  void SetDefaultVertexMerge(bool iIsOn) { _DefaultVertexMerge = iIsOn; }
  /// The cutting edge is a track of the walked ribbon itself.
  void SetSameRib(bool iIsOn) { _SameRib = iIsOn; }
  /// Both relimitation ribbons relimit the same ribbon.
  void SetSameRibToRelimit(bool iIsOn) { _SameRibToRelimit = iIsOn; }
  /// Only tracks on the cutting edge's face.
  void SetOnlySameSupport(bool iIsOn) { _OnlySameSupport = iIsOn; }
  /// Its exit contacts survive an error of Run; null for none.
  void SetMacroTool(ZIMRlmMacroTool* iMacroTool) { _MacroTool = iMacroTool; }

  // ---- Running

  /// Operand 0 against the cutting edge: one pair ([0] on the edge, [1] on the track) and one section index per
  /// crossing.
  void Run(ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices);
  /// Operand 0 against operand 1: [0] of each pair and the first index list are on operand 0, whichever is walked. The
  /// sections that crossed, and those walked after them, get their contacts on the support recomputed.
  void Run(ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices0, ZIMRawCollint& ioIndices1);
  /// Appends the edges found to overlap the cutting edges, and kept; none unless confusion management is on.
  void GetConfusionEdges(ZIMListPtrZIMEdge& ioEdges) const;

 private:
  /// The crossings found on the walked sections, in step.
  struct NewVertices {
    ZIMListPtrZIMVertex vertices;
    ZIMRawCollint indices;
    ZIMListPtrZIMTopRibNuplet sections;
  };

  /// The sections of a range in walk order, with their indices; closed ribbons wrap.
  void WalkRange(int iOperand, ZIMListPtrZIMTopRibNuplet& oSections, ZIMRawCollint& oIndices);
  /// Adds twice each extra section chained at the ends, while its support is in.
  void ExtrapolationInWithEdge(ZIMTopologicalOperator* iOperator, int iSupport, ZIMListPtrZIMTopRibNuplet* ioSections,
                               ZIMRawCollint* ioIndices, int iDirection);
  /// Intersects the track of each section of the range with the cutting edge.
  void WithEdge(ZIMTopRib* iRibbon, int iDirection, int iStart, int iEnd, int iSupport, ZIMContactPairs& ioPairs,
                ZIMRawCollint& ioIndices, int iSelectDir);

  // The steps of WithEdge.
  struct EdgeWalk;
  struct CrossedTrack;
  /// Where the walk goes after one section: on to the next, stopped with the crossings found, or out of WithEdge.
  enum class WalkStep { kNext, kStop, kQuit };
  /// Crosses the track of one walked section with the cutting edge, unless it follows the edge in confusion.
  WalkStep CrossWalkedSection(EdgeWalk& ioWalk, ZIMTopRibNuplet* iSection, int iIndex, int iDirection);
  /// The crossings of a track on the cutting edge's own face, kept as they are valid; false when the two do not lie on
  /// the face and none is searched outside.
  bool CrossOnSameFace(EdgeWalk& ioWalk, CrossedTrack& ioTrack);
  /// On a face that touches the cutting edge's: a crossing for each end of the track and end of the cutting edge that
  /// leave by one link cell.
  void CrossAtCommonLinks(EdgeWalk& ioWalk, const CrossedTrack& iTrack);
  /// Whether an end of the track and an end of the cutting edge that leave by a link edge or face make no crossing:
  /// their gap cannot be computed, or across an edge it is over the tolerance while they have a common neighbour
  /// (and, with fixed complements, both lie in the body).
  bool IsRefusedAtLink(const EdgeWalk& iWalk, const CrossedTrack& iTrack, ZIMCell* iLink, ZIMVertex* iCuttingVertex,
                       ZIMVertex* iTrackVertex);
  /// The crossing of the two ends: a vertex on the points of both, which cuts both faces and is recorded.
  void CrossAtLink(EdgeWalk& ioWalk, const CrossedTrack& iTrack, ZIMVertex* iCuttingVertex, ZIMVertex* iTrackVertex);
  /// Else, a crossing for each end of one that lies on the support edge of the other; false when a parameter is
  /// missing, which ends the intersection.
  bool CrossOnSupportEdges(EdgeWalk& ioWalk, const CrossedTrack& iTrack);
  /// On a face that touches the cutting edge's, where the track reaches that face: the crossings at the common links,
  /// else on the support edges. Nothing when the face does not touch it; false when a missing parameter ends the
  /// intersection.
  std::optional<bool> CrossOnTouchingFace(EdgeWalk& ioWalk, const CrossedTrack& iTrack);
  /// Of several crossings on one track, the best along the cutting edge or the track when a direction says which.
  void KeepOneCrossingOfTrack(EdgeWalk& ioWalk, const CrossedTrack& iTrack, int iDirection);
  /// Of the crossings along the cutting edge, the one farthest along the ribbon in the selection direction.
  void KeepFarthestCrossingAlongCuttingEdge(EdgeWalk& ioWalk, int iSelectDir);
  /// The section of the crossing at that position; raises when there is none.
  static ZIMTopRibNuplet* CrossedSection(const EdgeWalk& iWalk, int iPosition);
  /// A contact pair for each crossing, as found.
  void PairCrossings(EdgeWalk& ioWalk, ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices);
  /// A contact pair for each crossing, which becomes the end of either edge that it lies on.
  void MergeCrossingsIntoEnds(EdgeWalk& ioWalk, ZIMContactPairs& ioPairs, ZIMRawCollint& ioIndices);
  /// Whether the track, sharing an end with the cutting edge on one curve, needs no intersection: it follows the edge,
  /// or folds back over it, in which case the shorter of the two is split on the other's faces and ioTrack may become
  /// the cutting edge. iShared is 1 when the shared vertex is the cutting edge's second, 0 for its first.
  bool WithEdgeInConfusion(ZIMTopologicalOperator& ioOperator, ZIMBody* iBody, ZIMTopRibNuplet* iSection,
                           ZIMTopRibSupport* iSupport, ZIMFace* iFace, ZIMVertex* iStart, ZIMVertex* iEnd, int iShared,
                           ZIMEdge*& ioTrack);
  /// Two edges through their p-curves on the face, where the platform's intersection of guests cannot serve.
  void IntersectOutEdges(ZIMTopologicalOperator& ioOperator, ZIMBody* iBody, ZIMFace* iFace, ZIMEdge* iEdge1,
                         ZIMEdge* iEdge2, ZIMListPtrZIMVertex& oVertices);
  /// Sorts the crossings of one track into new vertices and vertices to remove. iEnds[j] holds the ends j of the
  /// cutting edge ([0]) and of the track ([1]); ioNbToRemove counts the removals.
  void CheckValidityOfSolutions(ZIMSoftwareConfiguration* iConfig, ZIMTopologicalOperator* iOperator, ZIMFace* iFace,
                                ZIMEdge* iTrack, const std::array<std::array<ZIMVertex*, 2>, 2>& iEnds,
                                const ZIMListPtrZIMVertex& iSolutions, const ZIMListPtrZIMEdge& iConfusionEdges,
                                double iTolerance, int iSupport, int iIndex, ZIMTopRibNuplet* iSection,
                                ZIMListPtrZIMVertex& ioToRemove, int& ioNbToRemove, NewVertices& ioNew);
  /// Hands the intersector of a walked section this one's search options, and whether both operands are one range.
  void HandOptionsTo(ZIMIntersectRib& ioSub, bool iIsSameRange) const;
  /// "dump" lines of the members on the trace stream, for debug channel 13.
  void DumpMembers(const char* iTitle) const;

  std::array<ZIMTopRib*, 2> _Rib{};
  std::array<int, 2> _Direction{};
  std::array<int, 2> _Start{};
  std::array<int, 2> _End{};
  std::array<int, 2> _Support{};
  std::array<int, 2> _SelectDir{};
  bool _Extrapol = false;
  bool _SearchOut = false;
  bool _SearchTangent = false;
  bool _SameRib = false;
  bool _SameRibToRelimit = false;
  ZIMTopRibNuplet* _CuttingNuplet = nullptr;
  ZIMEdge* _CuttingEdge = nullptr;
  int _CuttingDir = 0;
  std::array<ZIMVertex*, 2> _CuttingVertex{};
  ZIMFace* _CuttingBase = nullptr;
  std::array<ZIMCell*, 2> _CuttingLinkCell{};
  ZIMRlmMacroTool* _MacroTool = nullptr;
  /// Debug channel 13.
  bool _Debug = false;
  bool _OnlySameSupport = false;
  ZIMListPtrZIMEdge _ConfusionEdges;
  bool _ConfusionManagement = true;
  bool _DefaultVertexMerge = true;
};
