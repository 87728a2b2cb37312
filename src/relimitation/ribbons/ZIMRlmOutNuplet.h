#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "math/ZIMMathDirection.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/intersection/contact_pairs.h"

class ZIMRlmTool;

/// Where a cell lies against the vertex at which a relimitation leaves its face: not located, on the way to the vertex
/// from the other end's contact cell, away from that way, or the vertex itself.
inline constexpr int kCellNotLocated = 0;
inline constexpr int kCellOnTheWay = -1;
inline constexpr int kCellAwayFromTheWay = 1;
inline constexpr int kCellIsTheVertex = 2;

/// How an extrapolation edge ribbon is made at an extrapolation vertex: along the edge curve that leaves the vertex,
/// up to its end or extrapolated, or by propagation alone. Forward and backward force the side of the ribbon that
/// carries the relimitation on.
enum class StrategyForExtrapolation : int {
  /// None tried yet for the current candidate.
  kNone = 0,
  kCurveToEnd = 1,
  kCurveToEndForward = 2,
  kCurveToEndBackward = 3,
  kCurveExtrapolatedForward = 4,
  kCurveExtrapolatedBackward = 5,
  kPropagationForward = 6,
  kPropagationBackward = 7
};

/// A relimitation section whose relimiting support was made by completion: a complementary face of a loop extension, a
/// parting face, or a support reached by extrapolation. It is where a relimitation ribbon runs out of relimiting faces,
/// and so it completes the ribbon at its ends.
///
/// Per end it keeps the state of that completion: the extrapolation vertex for which the relimiting supports were last
/// made, one extrapolation tangent per candidate, the candidates offered for a switch, the strategy tried last, and a
/// special-complement flag. Completing an end makes the candidates and, when asked, an extrapolation edge ribbon, which
/// the section records and owns (with its macro tool); each further request tries the next strategy, then the next
/// candidate, until all were tried once; undoing the completion starts them again.
///
/// The relimiting index is 3 minus the tool's skin index. A section without tool throws the ribbon internal error. A
/// side other than -1 stands for +1, except in the special-complement accessors, which throw kCodeImpossibleState.
class ZIMRlmOutNuplet : public ZIMRlmNuplet {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmOutNuplet);

  /// The mode of GetNextRelimSupport that sets no bit: the extrapolation must be finished.
  static constexpr int kOnlyIfFinished = 0;
  /// The bit of the mode of GetNextRelimSupport that does not require the extrapolation to be finished.
  static constexpr int kEvenIfUnfinished = 2;

  /// Every end without completion data; no best face.
  ZIMRlmOutNuplet();
  ~ZIMRlmOutNuplet() override;

  int GetRlmType() const override { return kRlmOut; }
  ZIMRlmOutNuplet* GetAsRlmOutNuplet() override { return this; }
  /// Also takes the best face and its code. A source that is not an out-section throws kCodeBadDirection; the
  /// completion state of the ends is not copied.
  void DuplicateContents(ZIMTopRibNuplet* iFrom) override;

  // ---- Computing

  /// The intersection, prepared, when exactly one support lies on a loop extension on the other's surface, by an
  /// extrapolation that is cut against the skin's edges there; then the solution that continues from the tool's start
  /// is kept, and takes over the extrapolation edge ribbon. Errors of the intersection, the completion and the
  /// intersector pass through.
  void ComputeNuplets(int iDirection, ZIMArrayOfNupletsLists& ioLists, ZIMSupportFlags* oSplitFlags = nullptr) override;
  /// 1 when the edge lies on the way of the extrapolation of an end that is not complete; else 0. Only the edge is
  /// read.
  int EdgeMatchingTopo(ZIMEdge* iEdge, int, ZIMRawCollPV*, int*, int*, bool*, bool) override;
  /// Whether the vertex or edge lies on the loop of the complementary face or of the relimiting face along the cells
  /// concerned; false for null. A cell of another kind, or edges on two loops, throw kCodeImpossibleState.
  bool IsCellOnRlmComplLoop(ZIMCell* iCell);
  /// Whether a section confused with its relimiting support lies on that loop.
  bool IsConfusedOnComplLoop();

  // ---- Extrapolation at an end

  /// The vertex of the relimiting face's border loop at which the relimitation leaves the face at that end, or null;
  /// oE1 and oE2 get the border edges that arrive at it and leave it. With iCell and oLocation, where the cell lies
  /// (kCellIsTheVertex, kCellOnTheWay, kCellAwayFromTheWay or kCellNotLocated). May record the other end's
  /// extrapolation contact cell.
  ZIMVertex* GetExtrapolationVertex(int iSide, ZIMEdge** oE1 = nullptr, ZIMEdge** oE2 = nullptr,
                                    ZIMCell* iCell = nullptr, const ZIMCrvParam* iParam = nullptr,
                                    bool iParamValid = false, int* oLocation = nullptr);
  /// The next extrapolation edge ribbon of that end, trying the candidates one after the other and each with its
  /// strategies in their order; null, end 0 and kind kNoOrientation when none is left. The ribbon is the caller's, with
  /// its macro tool.
  void GetNextExtrapolationEdgeRibbon(int iSide, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind);
  /// The relimiting support that follows the extrapolation edge ribbon recorded at that end, held by its far section,
  /// or null; oIndex gets its support index there (0 for none). Without kEvenIfUnfinished the extrapolation must be
  /// finished. A side other than -1 and +1 throws kCodeBadDirection.
  virtual ZIMTopRibSupport* GetNextRelimSupport(int iSide, int iMode = kOnlyIfFinished, int* oIndex = nullptr);

  // ---- Completion of an end

  /// True when the end needs no completion on that support; oFlag as in the base. May record the end's extrapolation
  /// contact cell.
  bool IsComplete(int iSide, int iSupport, bool* oFlag = nullptr) override;
  /// Finds the extrapolation vertex, makes the candidate supports there (along a free border, a single one) and, with
  /// iMakeRibbon, the first extrapolation edge ribbon, which it records. An end that has a ribbon gives it at once. A
  /// side other than -1 and +1 throws kCodeBadDirection, a support other than the relimiting one kCodeImpossibleState.
  void Complete(int iSide, int iSupport, bool iMakeRibbon, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind,
                bool& oOnOtherEnd) override;
  /// A complete end loses its completion state, and gets the relimitation state kUnset.
  bool UnsetCompletion(int iSide, int iSupport) override;
  /// Whether a candidate face of the end covers the extrapolation vertex.
  bool IsIntersecting(int iSide, int iSupport);
  /// Whether the closed path of the track, the two contact edges and the border between them turns on the relimiting
  /// face as the end asks. True when it cannot be judged; a bad path is recorded by the macro tool.
  bool CheckPathBetweenContactsOnRlmFac(int iSide, ZIMCell* iOtherCell, ZIMCell* iLink, ZIMVertex* iVertex,
                                        ZIMEdge* iE1, ZIMEdge* iE2, ZIMFace* iFace);

  // ---- Completion state of each end

  /// The candidates for a switch of the relimitation; the first takes them over, the second hands them back.
  void SetSupportForSwitch(int iSide, std::unique_ptr<ZIMTopRibSupCand> iCandidates);
  ZIMTopRibSupCand* GetSupportForSwitch(int iSide) const { return _SwitchCandidates[iSide].get(); }
  std::unique_ptr<ZIMTopRibSupCand> TakeSupportForSwitch(int iSide);
  /// Set by the transfer of complement data to the next section.
  void SetSpecialCompl(int iSide, bool iIsSpecial);
  bool GetSpecialCompl(int iSide) const;

 protected:
  void SetPrevExtrVertex(int iSide, ZIMVertex* iVertex) { _PrevExtrVertex[iSide] = iVertex; }
  ZIMVertex* GetPrevExtrVertex(int iSide) const { return _PrevExtrVertex[iSide]; }
  /// One per candidate of that end; empty when none.
  void SetExtrapolationTangents(int iSide, std::vector<ZIMMathDirection> iTangents);
  const std::vector<ZIMMathDirection>& GetExtrapolationTangents(int iSide) const { return _Tangents[iSide]; }
  void ResetExtrapolationStrategy(int iSide) { _Strategies[iSide] = StrategyForExtrapolation::kNone; }
  void SetExtrapolationStrategy(int iSide, StrategyForExtrapolation iStrategy) { _Strategies[iSide] = iStrategy; }
  StrategyForExtrapolation GetExtrapolationStrategy(int iSide) const { return _Strategies[iSide]; }
  /// The next strategy in the order that the level and the candidate's smooth side give; a step from a value outside
  /// that order throws kCodeBadDirection.
  void IncreaseExtrapolationStrategy(int iSide, int iSmoothSide);
  /// The last strategy of that order.
  StrategyForExtrapolation GetLastStrategy(int iSmoothSide) const;

 private:
  /// The orientation on the face of the closed path that the track, the link edge, the border and the other contact's
  /// edge make, each arc walked from the section's end at -iSide round to it; none when a piece of it is missing.
  std::optional<short> OrientationOfPathBetweenContacts(int iSide, ZIMFace* iFace, ZIMLoop& iLoop, ZIMEdge* iLink,
                                                        const ZIMListPtrZIMEdge& iBorder, ZIMEdge* iOther,
                                                        ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig);
  /// The faces of the two supports, and the initial face of each support's loop extension when it is a face; false,
  /// with a report, when a support has no face.
  bool GetSupportFaces(std::array<ZIMFace*, 2>& oFaces, std::array<ZIMFace*, 2>& oInitialFaces) const;
  /// Before the intersection, on a face of the surface that the supports share: once the complement data came from the
  /// tool's previous section and an extrapolation contact cell is set at the other end, extrapolates the relimitation
  /// at once towards iDirection and cuts it against the skin's edges on that face, which become exits of the tool. An
  /// extrapolation that crosses none is forgotten and deleted.
  void ExtrapolateOnCommonSurface(int iDirection, ZIMTopRibTool& ioTool, ZIMSoftwareConfiguration* iConfig, int iRlm,
                                  int iSkin, ZIMFace* iBestFace, const ZIMListPtrZIMEdge& iSkinEdges,
                                  ZIMContactPairs& oCrossings, ZIMRawCollint& oSections);
  /// One try of GetNextExtrapolationEdgeRibbon: the candidate with the next strategy of its order, which the maker of
  /// the ribbon may move on. The strategy starts afresh after the last; a ribbon that has no section is deleted.
  void TryNextStrategy(int iSide, ZIMRlmTool& iTool, const ZIMExtrapolationCandidates& iCandidates, int iCandidate,
                       ZIMRlmRib*& oRib, int& oRibEnd, short& oKind);
  /// What the completion test reads of an end's extrapolation: the end's link cell, the other end's contact cell when
  /// it lies on the border of the relimiting face (else null), the extrapolation vertex with the border edges that
  /// arrive at it and leave it, and where the link lies, as GetExtrapolationVertex locates it.
  struct ExtrapolationWay;
  /// The other end's link cell, as its extrapolation contact cell, when it lies on the border of the relimiting face
  /// (or old face) or on its loop extension, with its parameter on a link edge; recorded for the next time unless an
  /// extrapolation edge may still complete that end. Null when the link lies elsewhere.
  ZIMCell* TakeOtherEndCellFromContact(int iSide, int iRlm, ZIMCell* iOwnCell, ZIMRlmTool& iTool, ZIMCrvParam& ioParam,
                                       bool& ioIsParamValid);
  /// The extrapolation contact cell of the other end, else its link cell, when it lies on the border of the relimiting
  /// face; else null. A relimiting support without a cell is reported.
  ZIMCell* OtherEndCellOnRelimitingFace(int iSide, int iRlm);
  /// Whether an end whose link lies off the way to its extrapolation vertex is complete: with an extrapolation edge,
  /// when the section is confused on the loop; else when no candidate face covers the vertex and, from the level
  /// Fillet_R18SP2 on, the path between the contacts turns on the relimiting face as it must.
  bool IsCompleteAwayFromTheWay(int iSide, int iSupport, ZIMRlmTool& iTool, const ExtrapolationWay& iWay);
  /// The extrapolation edge ribbon recorded at the end on the relimiting support, with its end and kind; false when
  /// none is. A record that is not whole, or not a relimitation ribbon's, throws kCodeImpossibleState.
  bool TakeRecordedEdgeRibbon(int iSide, int iRlm, ZIMRlmRib*& oRib, int& oRibEnd, short& oKind);
  /// Offers the candidates the supports at the extrapolation vertex: the single one of a free border, or those that
  /// the relimitation makes round the vertex, which are kept with their tangents and the vertex. Answers the supports
  /// for a switch kept for the vertex, or null.
  ZIMTopRibSupCand* OfferSupportsAt(int iSide, ZIMRlmTool& ioTool, ZIMVertex* iVertex, ZIMEdge* iArriving,
                                    ZIMEdge* iLeaving, ZIMExtrapolationCandidates& ioCandidates);
  /// The single support offered at a vertex of a free border of the initial face; false when the vertex is not one.
  /// No free-border edge of that face at the vertex throws "TopOpIntBadTopology".
  bool FreeBorderSupportCreation(ZIMVertex* iVertex, ZIMEdge* iE1, ZIMEdge* iE2,
                                 ZIMExtrapolationCandidates& ioCandidates);
  /// Whether a candidate face meets the skin face inside the working box.
  bool SupportsAreIntersectingWithRelimSupport(ZIMTopRibSupCand* iCandidates);
  void SetBestFaceForExtrRib(ZIMFace* iFace, int iCode) {
    _BestFace = iFace;
    _BestFaceCode = iCode;
  }
  void GetBestFaceForExtrRib(ZIMFace*& oFace, int& oCode) const {
    oFace = _BestFace;
    oCode = _BestFaceCode;
  }

  PerSide<std::unique_ptr<ZIMTopRibSupCand>> _SwitchCandidates;
  PerSide<ZIMVertex*> _PrevExtrVertex;
  PerSide<std::vector<ZIMMathDirection>> _Tangents;
  PerSide<StrategyForExtrapolation> _Strategies;
  PerSide<bool> _IsSpecialCompl;
  /// A face on the surface shared by the two supports, handed to the tool by the first completion.
  ZIMFace* _BestFace = nullptr;
  int _BestFaceCode = kNoBestFace;
};
