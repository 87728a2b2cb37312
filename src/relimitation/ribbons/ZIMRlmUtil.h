#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "geoops/analysis/compare_curvatures.h"
#include "math/ZIMMathDirection.h"
#include "relimitation/ribbons/ZIMRlmFaceData.h"
#include "relimitation/ribbons/ZIMRlmOutNuplet.h"
#include "topology/ZIMTopSharpness.h"

class ZIMIntRibGeoNuplet;
class ZIMMathVector;
class ZIMParting;
class ZIMRlmNuplet;
class ZIMRlmRib;
class ZIMRlmTool;

/// What a relimitation ribbon end needs to know where the relimiting faces run out, set up on one relimitation section
/// and one of its ends: the border loop of the relimiting face and the way along it, the vertex at which the relimiting
/// side must be extrapolated, the relimiting supports offered round that vertex in their order, and the extrapolation
/// edge ribbon that carries the relimitation on to one of them.
///
/// Short-lived, and usable once set up (through the macro tool's SetUpRlmUtil). It owns nothing it refers to. A side
/// other than -1 and +1, a missing loop or adjacent edge, or a relimiting face that is not a face throw
/// kCodeImpossibleState; a section without tool throws the ribbon internal error; other nulls are reported, and give
/// null.
class ZIMRlmUtil : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmUtil);

  /// The parting mode and type when none is given.
  static constexpr int kNoPartingSetting = 8;

  /// What the relimiting support is.
  enum class SupportKind {
    /// A face of the relimiting shell.
    kOnShell = 1,
    /// On a loop extension, or of solution type out.
    kMadeByCompletion = 2,
    kNotRead = 8
  };

  /// Empty, until SetUp.
  ZIMRlmUtil() = default;
  ZIMRlmUtil(ZIMSoftwareConfiguration* iConfig, ZIMRlmNuplet* iSection, int iSide, ZIMParting* iParting,
             int iPartingMode = kNoPartingSetting, int iPartingType = kNoPartingSetting);
  ZIMRlmUtil(const ZIMRlmUtil&) = delete;
  ZIMRlmUtil& operator=(const ZIMRlmUtil&) = delete;
  ~ZIMRlmUtil() override;

  /// Takes the section and end, finds the tool, the supports, the relimiting body and domain, and reads the relimiting
  /// support.
  void SetUp(ZIMSoftwareConfiguration* iConfig, ZIMRlmNuplet* iSection, int iSide, ZIMParting* iParting,
             int iPartingMode = kNoPartingSetting, int iPartingType = kNoPartingSetting);
  /// The face to walk round, the complementary face that stands for it, the orientations and the kind.
  void ReadRelimSupport();
  /// The search for the extrapolation vertex runs the other way; may be called between searches.
  void InvertExtrapolVertexSearchDirection() { _IsSearchInverted = !_IsSearchInverted; }

  // ---- The border loop of the relimiting face

  /// The loop that bounds the cell, or null.
  ZIMLoop* GetBorderLoop(ZIMCell* iCell) const;
  /// The loop and the way, +1 or -1, in which the search walks it.
  void GetLoopAndDirection(ZIMCell* iCell, ZIMLoop*& oLoop, int& oDirection) const;
  /// The border edge that leaves the vertex along the way of the walk (+1) or against it (-1).
  ZIMEdge* GetAdjacentEdge(int iSide, ZIMVertex* iVertex) const;
  /// Where cell B lies against the vertex and cell A on the loop: kCellIsTheVertex, kCellOnTheWay from A to it,
  /// kCellAwayFromTheWay, or kCellNotLocated. A parameter is read only when its flag says that it is valid.
  void GetCellLocation(ZIMCell* iA, const ZIMCrvParam* iParamA, bool iIsParamAValid, ZIMVertex* iVertex,
                       const ZIMCrvParam* iParamV, bool iIsParamVValid, ZIMCell* iB, const ZIMCrvParam* iParamB,
                       bool iIsParamBValid, int& oLocation) const;
  /// The first vertex from the start cell along the loop at which the relimitation must leave the face, with the
  /// border edges by which the walk arrived and would leave; null when the walk comes round. With a target, oLocation
  /// tells where it lies, as GetCellLocation.
  ZIMVertex* GetExtrapolationVertex(ZIMCell* iStart, ZIMEdge*& oArriving, ZIMEdge*& oLeaving, ZIMCell* iTarget,
                                    int* oLocation, const ZIMCrvParam* iTargetParam, bool iIsTargetParamValid,
                                    const ZIMCrvParam* iStartParam, bool iIsStartParamValid);

  // ---- Relimiting supports at the extrapolation vertex

  /// The supports on the faces round the vertex, between the edge by which the walk arrived (iE1) and the one by which
  /// it left (iE2), typed, split, switched to loop extensions, filtered and sorted. ioCandidates gets each with its
  /// orientation, contact and smooth side, oDirections its propagation direction, in step; oSwitch, when the sort makes
  /// them, the candidates for a switch.
  void CreateRelimitationSupports(ZIMVertex* iVertex, ZIMEdge* iE1, ZIMEdge* iE2,
                                  ZIMExtrapolationCandidates& ioCandidates, std::vector<ZIMMathDirection>& oDirections,
                                  std::unique_ptr<ZIMTopRibSupCand>& oSwitch);
  /// Across a common edge with the relimiting face: the orientation (-1 or +1) of the new support when the edge is
  /// sharp, else the smooth side that the curvatures give (0 on a tie). A null edge, an orientation other than -1 and
  /// +1, or a vertex off the edge throw kCodeImpossibleState.
  void ComputePropagationDirection(ZIMVertex* iVertex, ZIMFace* iFace, int& oOrientation, ZIMTopSharpness& oSharpness,
                                   ZIMEdge* iCommonEdge, int& oSmoothSide);
  /// Clears the common edge when the loop extension refuses it with the vertex and the surfaces do not meet along it.
  void CheckIfVertexAndCommonEdgeCanBeUsed(ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iEdge,
                                           const ZIMRlmFaceData* iRecord, ZIMEdge*& ioCommonEdge);
  /// The supports in angular order round the relimiting face's normal from the reference edge, with the rules of loop
  /// extensions, best faces, smooth runs and partings; every entry of a support moves with it. Resets the macro tool's
  /// best face. The reference frame failing throws kCodeImpossibleState.
  void SortRelimitationSupports(ZIMVertex* iVertex, ZIMEdge* iEdge, const ZIMRlmFacesData& iRecords,
                                ZIMListPtrZIMFace iSmoothFaces, ZIMExtrapolationCandidates& ioCandidates,
                                std::vector<ZIMMathDirection>& ioDirections,
                                std::unique_ptr<ZIMTopRibSupCand>& oSwitch);
  /// Which of the two faces bends more at the vertex; a tie without face 1. A face 1 without factory throws the ribbon
  /// internal error.
  static ZIMCurvatureOrder BestChoiceOfSupports(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex,
                                                const ZIMMathVector& iReference, ZIMFace* iFace1,
                                                const ZIMMathVector& iDirection1, ZIMFace* iFace2,
                                                const ZIMMathVector& iDirection2);

  // ---- Extrapolation edge ribbon

  /// For one strategy, the extrapolation edge ribbon from the vertex onto the support, with its own macro tool and
  /// tool: null when none is made. ioSide is the end of it that carries the relimitation on (0 when not known yet),
  /// oOrientation +1 or -1, kNoOrientation without ribbon; ioVertex becomes the end vertex of its start. The ribbon is
  /// the caller's, with its macro tool. iSmoothSide is the support's smooth side (`ZIMExtrapolationCandidates`). A
  /// platform error that the filtered flush keeps goes on, outputs cleared.
  void CreateExtrapolationEdgeRibbon(ZIMBody* iBody, ZIMVertex*& ioVertex, ZIMTopRibSupport* iSupport,
                                     const ZIMMathDirection* iTangent, int& ioSide, ZIMRlmRib*& oRibbon,
                                     short& oOrientation, ZIMSupContact* iContact, ZIMEdge* iTrack,
                                     StrategyForExtrapolation& ioStrategy, int iSmoothSide, ZIMSupContacts* iExits);
  /// The geometry prescribed for the first section, on the edge curve that leaves the vertex, or null; the caller's
  /// until a section takes it. iSupport is the index (1 or 2) of the relimiting-side support.
  void GetExtrapolGeoNuplet(ZIMVertex* iVertex, ZIMSupContact* iContact, ZIMEdge* iTrack,
                            const std::array<ZIMTopRibSupport*, 2>& iSupports, int iSupport, ZIMSupContacts* iExits,
                            bool iIsFreeBorderVertex, int& ioSide, ZIMIntRibGeoNuplet*& oGeoNuplet,
                            StrategyForExtrapolation& ioStrategy, ZIMEdge** oEdge = nullptr);

 protected:
  /// The local lists of the supports made for one face round the vertex, in step. A forced one is added to the
  /// candidates even when an equal one is listed.
  struct NewSupports {
    std::vector<std::unique_ptr<ZIMTopRibSupport>> supports;
    ZIMRawCollint orientations;
    std::vector<bool> isForced;
    std::vector<ZIMMathDirection> directions;

    void Clear();
    /// Drops the supports that were deleted (null), with what goes with them.
    void DropDeleted();
  };
  /// The turn round an extrapolation vertex that CreateRelimitationSupports walks: from the edge by which the walk
  /// arrived to the one by which it left, along the relimiting face, with the support orientation and the records'
  /// count and last face.
  struct VertexTurn {
    ZIMVertex* vertex;
    ZIMEdge* arriving;
    ZIMEdge* leaving;
    ZIMFace* relimitingFace;
    int orientation;
    int nbRecords;
    ZIMFace* lastFace;
  };
  /// The supports of the face of iRecord, at position iIndex of the turn: their propagation directions, across the
  /// edge that the face shares with the relimiting face at an end of the turn or else from the surfaces' start
  /// directions; added to the candidates when one remains once typed, split or switched.
  void ProposeSupportsOfFace(const VertexTurn& iTurn, const ZIMRlmFaceData& iRecord, int iIndex, bool iIsShellFace,
                             bool iAreCandidatesCleared, ZIMExtrapolationCandidates& ioCandidates,
                             std::vector<ZIMMathDirection>& ioDirections);
  /// Adds the supports made for one face to the candidates, each not listed yet with its orientation, the smooth side,
  /// a contact on the border at the vertex and its direction.
  static void AddCandidates(NewSupports& ioMade, int iSmoothSide, ZIMVertex* iVertex, ZIMEdge* iCommonEdge,
                            ZIMFace* iFace, ZIMExtrapolationCandidates& ioCandidates,
                            std::vector<ZIMMathDirection>& ioDirections);

  /// The faces round the vertex, those of the parting first, with 1 for each face of the relimiting shell and 0 for
  /// those of the parting, and the faces of the smooth run at the end of the shell's records.
  void GetSurroundingCandidates(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMFace* iF1, ZIMEdge* iE1,
                                ZIMFace* iF2, ZIMEdge* iE2, ZIMRlmFacesData& oRecords, ZIMListPtrZIMFace& oSmoothFaces,
                                ZIMRawCollint& oOnShell);
  /// Types, splits, switches or deletes the supports of one face; true when one remains.
  bool UpdateNewRelimSupports(NewSupports& ioSupports, ZIMFace* iLastFace, ZIMTopSharpness iSharpness,
                              ZIMEdge* iCommonEdge, ZIMVertex* iVertex, const ZIMRlmFaceData* iRecord,
                              bool iAreCandidatesCleared);
  /// Whether a face round the vertex may give supports: the tool's best face always; another when the turn has fewer
  /// than three faces or it is not a non-extrapolation candidate next to the last face, and when it is not to be
  /// avoided or iMayTakeAvoided.
  bool IsFaceAcceptedRound(const VertexTurn& iTurn, ZIMFace* iFace, const ZIMListPtrZIMFace& iNonExtrapolFaces,
                           const ZIMListPtrZIMFace* iFacesToAvoid, bool iMayTakeAvoided);
  /// Across a smooth common edge, the side along it on which the relimitation goes on: iAlong when the relimiting
  /// face bends more across the edge at the vertex, its opposite when the face does; unset when they bend alike.
  void ChooseSmoothSide(ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iCommonEdge, int iAlong, int& oSmoothSide);
  /// Whether the face is a non-extrapolation candidate next to the last face round the vertex.
  bool IsNotGoodForRelimitation(ZIMFace* iFace, ZIMFace* iLastFace, const ZIMListPtrZIMFace& iNonExtrapolFaces);
  /// Without common edge, from the start directions of the two surfaces at the vertex; true when a second support was
  /// added. Without a single start direction the supports are dropped and false answered.
  bool ComputePropagationDirectionWithoutCommonEdge(ZIMVertex* iVertex, ZIMEdge* iE1, ZIMEdge* iE2,
                                                    ZIMEdge* iRecordEdge, ZIMFace* iFace, bool iIsShellFace,
                                                    NewSupports& ioSupports);
  /// The edge shared by the two supports at the vertex, its curve with its orientation, its p-curves on both faces
  /// (in support order) and the side.
  void GEGnSharedCases(ZIMVertex* iVertex, ZIMSupContact* iContact, const std::array<ZIMTopRibSupport*, 2>& iSupports,
                       int iSupport, StrategyForExtrapolation& ioStrategy, int& ioSide, ZIMEdge*& oEdge,
                       ZIMEdgeCurve*& oCurve, short& oOrientation, std::array<ZIMPCurve*, 2>& oPCurves,
                       std::array<ZIMFace*, 2>& oFaces);
  /// Extrapolates the curve and sets the end parameter of the geometry, made when null.
  void GEGnCurveExtrapolCase(ZIMVertex* iVertex, ZIMSupContacts* iExits, ZIMEdge* iTrack,
                             const std::array<ZIMTopRibSupport*, 2>& iSupports, int iSupport, int iSide, ZIMEdge* iEdge,
                             ZIMEdgeCurve* iCurve, short iOrientation, const std::array<ZIMPCurve*, 2>& iPCurves,
                             const std::array<ZIMFace*, 2>& iFaces, StrategyForExtrapolation& ioStrategy,
                             bool& oIsEndSet, ZIMIntRibGeoNuplet*& ioGeoNuplet, int iPreviousSide, bool& oIsDepthZero);
  /// The box, surface and p-curve of the face on which the edge reaches the face's box soonest.
  bool GetUVBoxOfFaceWithSmallerExtrapolLength(ZIMVertex* iVertex, ZIMEdge* iEdge,
                                               const std::array<ZIMFace*, 2>& iFaces, ZIMSurLimits& oBox,
                                               ZIMSurface*& oSurface, ZIMPCurve*& oPCurve);

 private:
  class SupportSort;
  class ExtrapolationRibbonBuild;
  class SupportUpdate;

  /// Where the relimiting face's surface and the face's surface start to meet at the vertex, as the first direction of
  /// the supports, turned to the way the relimitation goes; a transverse meeting takes orientation -1. False, with the
  /// supports dropped, when the surfaces do not start to meet in a single direction.
  bool SetDirectionWhereSurfacesMeet(ZIMVertex* iVertex, ZIMEdge* iE2, ZIMEdge* iRecordEdge, ZIMFace* iFace,
                                     int& ioOrientation, NewSupports& ioSupports);
  /// How the direction lies against the relimiting face at the arriving edge iE1, as CheckIfComplementNeeded classes it
  /// (and may adjust the direction); a direction confused with the border is classed again with the leaving edge, or
  /// below the level RibRelim4Aretes against the face first.
  int ComplementAlongDirection(ZIMVertex* iVertex, ZIMEdge* iE1, ZIMEdge* iE2, ZIMFace* iFace,
                               ZIMMathDirection& ioDirection) const;

  /// The way along the loop in which the search walks; 0 without relimiting support.
  int GetWalkDirection(ZIMLoop* iLoop) const;

  ZIMSoftwareConfiguration* _Config = nullptr;
  ZIMBody* _RelimitingBody = nullptr;
  ZIMDomain* _RelimitingDomain = nullptr;
  ZIMRlmNuplet* _Section = nullptr;
  ZIMRlmTool* _Tool = nullptr;
  int _Side = 0;
  int _SkinIndex = 0;
  ZIMTopRibSupport* _RelimitingSupport = nullptr;
  ZIMFace* _RelimitingFace = nullptr;
  int _SupportOrientation = 0;
  SupportKind _SupportKind = SupportKind::kNotRead;
  short _FaceOrientation = kNoOrientation;
  ZIMFace* _ComplementaryFace = nullptr;
  bool _IsSearchInverted = false;
  /// Cleared when supports are made, set by their update, read by their sorting.
  bool _AreSupportsUpdated = false;
  ZIMParting* _Parting = nullptr;
  int _PartingMode = kNoPartingSetting;
  int _PartingType = kNoPartingSetting;
};
