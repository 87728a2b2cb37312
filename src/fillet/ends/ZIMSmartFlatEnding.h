#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "fillet/ends/ZIMSmartTargetRibEnd.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathVector.h"

class ZIMRlmRib;

/// The ribbon-end strategy of flat ending, for a fillet whose two tracks run together into the vertex where its edge
/// chain ends (a pointed end) while the blend parameters ask for a flat ending. Instead of vanishing in a point, the
/// fillet is cut at 2 R from the vertex (within 0.4 R; R the end section's local radius) by a flat end: the platform's
/// point-ended fillet manager builds an ending shell round the vertex, the vertex is laid down on it, and one planar
/// ribbon per support face, from the vertex's neighbourhood to the ending shell and trimmed to 0.3 times the width of
/// the fillet there, gives the edges that close the end and the targets towards which each side's tracks are smoothed.
///
/// Its analysis answers 0 when it applies, or one of the refusals below, which are no errors: the choice tries the
/// next strategy. A missing ribbon or factory is reported and refused with kTracksDoNotMeet (answering 0 would make it
/// apply). The point-ended body is the strategy's while it analyses, and removed before the analysis answers; the
/// edges and targets that the planar ribbons leave stay in the creation body. It refers to the vertex and edges it
/// found and owns none of them.
class ZIMSmartFlatEnding : public ZIMSmartTargetRibEnd {
 public:
  ZIM_POOLED_ALLOCATION(ZIMSmartFlatEnding);

  // The refusals of the analysis.

  /// The two tracks do not end at one vertex.
  static constexpr int kTracksDoNotMeet = 1;
  /// No edge ribbon, no chain edges or no orientations.
  static constexpr int kNoChain = 2;
  /// No common vertex, no end edge, or the vertex does not bound it.
  static constexpr int kNoChainEnd = 3;
  /// The local radius is within the tolerance.
  static constexpr int kNoRadius = 4;
  /// The width at 2 R is within the tolerance.
  static constexpr int kNoWidth = 5;
  static constexpr int kNoPointEndedBody = 6;
  /// Laying the point vertex down on the ending shell found no face.
  static constexpr int kNotLaidDown = 7;
  static constexpr int kNoEdge = 8;
  /// An error that the filtered flush dropped while the planar ribbons were built.
  static constexpr int kPlanarRibFailed = 9;
  /// Both support faces are fillets of the section's radius.
  static constexpr int kBetweenFillets = 10;
  static constexpr int kSupportNotFace = 11;
  /// The offset of a refusal of the take-over of the other end of a closed chain.
  static constexpr int kTakeOverOffset = 20;

  /// The target base on the ribbon and direction; no vertex, no body, lengths 0.
  ZIMSmartFlatEnding(ZIMBlendRib* iRib, int iDirection);
  /// Removes the point-ended body, if it is still there.
  ~ZIMSmartFlatEnding() override;

  /// kFlatEnding.
  int GetType() const override;
  /// Decides whether the strategy applies and builds the planar ribbons, their edges and the targets.
  int ComputeTargetDef() override;
  /// Places the start index at 2 R from the end (LocateStartAtLength, with a split). 0.
  int PrepareRibbon() override;

  // ---- Steps of the analysis ---------------------------------------------------------------------------------------

  /// Runs the point-ended fillet manager at the common vertex with the width as extrapolation distance; true when its
  /// body has one shell, which becomes the ending shell and a domain of the creation body.
  bool BuildPointEndedBody();
  /// Lays the point vertex down on the ending shell: appends each face of it that carries the laid vertex, with the
  /// vertex's parameter on it, and merges the laid vertex into the point vertex. True when a face was found.
  bool LayDownEndVertex(ZIMListPtrZIMFace& oFaces, std::vector<ZIMSurParam>& oParams);
  /// Cuts the planar ribbon, from its end at -iDir in direction iDir, where its track length on support 1 reaches the
  /// width: exactly at a section boundary within the resolution, else at the nearer boundary within half the width,
  /// else by a split. The sections beyond the cut and beyond the ribbon's end at -iDir are dropped.
  void TrimPlanarRib(ZIMRlmRib* iPlanarRib, int iDir);
  /// Takes the ending shell out of the creation body and removes the point-ended body from the factory; errors that
  /// the filtered flush accepts are dropped.
  void CleanPointEndedBody();

 private:
  /// LayDownEndVertex's use of the vertex laid on the ending shell: its faces and parameters there, from the cells
  /// that carry its dormant records, and its merging into the point vertex.
  void TakeLaidVertex(ZIMVertex* iLaid, ZIMListPtrZIMFace& oFaces, std::vector<ZIMSurParam>& oParams);
  /// The chain at this end of the ribbon: the end edge's orientation in it and, on a closed chain, the edge at its
  /// other end with its orientation.
  struct ChainEnd {
    int orientation = 0;
    ZIMEdge* otherEdge = nullptr;
    int otherOrientation = 0;
  };

  /// The end section on the two rolling supports: their positions, faces, orientations and contacts at this end.
  struct EndSupports {
    std::array<int, 2> positions{};
    std::array<ZIMFace*, 2> faces{};
    std::array<short, 2> orientations{};
    std::array<ZIMSupContact, 2> contacts;
  };

  /// Reads the end section's supports; 0, or kSupportNotFace.
  int ReadEndSupports(ZIMTopRibNuplet* iSection, EndSupports& oSupports);
  /// Whether both support faces are fillets of radius iRadius, within iTolerance, where the contacts lie on them:
  /// between two fillets of the same radius the end is a fillet's own business.
  bool IsBetweenFillets(const EndSupports& iSupports, double iRadius, double iTolerance) const;
  /// The direction of the chain at its end, towards the ribbon; on a closed chain the mean of both ends' directions.
  ZIMMathVector ChainDirectionAtEnd(const ChainEnd& iEnd) const;
  /// The mean normal of the support faces at the common vertex, turned away from the ball.
  ZIMMathVector MeanSupportNormal(const EndSupports& iSupports) const;
  /// On a closed chain whose other end is a flat ending too, takes its targets over and answers 0 or its refusal plus
  /// kTakeOverOffset; nothing otherwise.
  std::optional<int> TakeOverOtherChainEnd(const ChainEnd& iEnd);

  /// Finds where the tracks meet the chain: the common vertex and the end edge. Tracks that end inside the end edge are
  /// redirected, by their contacts only, to a clone of the chain's vertex, which becomes the point vertex. 0, or
  /// kNoChain or kNoChainEnd.
  int FindChainEnd(ZIMEdgeRibbon* iChain, std::array<ZIMSupContact, 2>& ioContacts, ChainEnd& oEnd);

  /// Where the planar ribbons of the two sides start: the rolling supports' positions and faces at the end section,
  /// the chain's direction at its end towards the ribbon, and the mean normal of the supports turned away from the
  /// ball.
  struct PlanarStart {
    std::array<int, 2> positions{};
    std::array<ZIMFace*, 2> faces{};
    ZIMMathVector tangent;
    ZIMMathVector normal;
  };

  /// Lays on each side a planar ribbon from the contact to the ending shell, trying the faces round the vertex (this
  /// side's support face first) against each ending face until one is made, trims it to the width and collects the
  /// target edges of its track; joins the two ribbons where they meet with continuity, then withdraws their cuttings.
  /// kApplies or kNoEdge; kPlanarRibFailed when the filtered flush dropped an error of the construction.
  int LayPlanarRibs(const PlanarStart& iStart, std::array<ZIMSupContact, 2>& ioContacts,
                    const ZIMListPtrZIMCell& iAround, const ZIMListPtrZIMFace& iEndingFaces,
                    const std::vector<ZIMSurParam>& iEndingParams);
  /// The planar ribbon of side iSide (0 backward, 1 forward) laid from the contact, trimmed, with the track targets it
  /// gives collected: from the first of this side's support face and the other faces round the vertex, and the first
  /// of the ending faces, that make one; null when none does. oMaker gets the maker, which the ribbon needs.
  std::unique_ptr<ZIMRlmRib> LayPlanarRib(int iSide, const PlanarStart& iStart, ZIMSupContact& ioContact,
                                          const ZIMListPtrZIMCell& iAround, const ZIMListPtrZIMFace& iEndingFaces,
                                          const std::vector<ZIMSurParam>& iEndingParams,
                                          std::unique_ptr<ZIMPlanarRibMaker>& oMaker);
  /// Builds the flat end from the width at its place: the ending shell, the point vertex laid down on it and the
  /// planar ribbons; the point-ended body is removed whatever the answer. kNoWidth when the width is within
  /// iTolerance, kNoPointEndedBody, kNotLaidDown, or the answer of LayPlanarRibs.
  int BuildFlatEnd(const PlanarStart& iStart, std::array<ZIMSupContact, 2>& ioContacts,
                   const ZIMListPtrZIMCell& iAround, double iTolerance);

  /// Between the two tracks at the flat end's place; once the ending shell is built, 0.3 times that.
  double _Width = 0;
  /// 2 R, and its tolerance 0.4 R.
  double _Length = 0;
  double _Tolerance = 0;
  /// Where the edge chain ends, and its edge there.
  ZIMVertex* _CommonVertex = nullptr;
  ZIMEdge* _EndEdge = nullptr;
  /// Where both tracks end: the common vertex's clone when they end on the end edge.
  ZIMVertex* _PointVertex = nullptr;
  /// Made by the point-ended fillet manager; removed from the factory by CleanPointEndedBody.
  ZIMBody* _PointEndedBody = nullptr;
  /// Its single shell, in the creation body while the analysis runs.
  ZIMShell* _EndingShell = nullptr;
};
