#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "parallel/corner/ZIMTopCornerBiTgtRad.h"

class ZIMCompositeLaw;
class ZIMCrvLimits;
class ZIMPCircle;
class ZIMPlane;
class ZIMPoint;
class ZIMQRXJournalList;

/// The corner of a radius between two curves lying on a shell, as the shell corner computes it, but with the centres
/// of each couple of cells (an edge or vertex of input 1 with one of input 2) whose support faces lie on one plane
/// found in two dimensions on that plane. The other couples, and those whose planar circle crosses onto a face that is
/// not planar, fall back to the shell method: parallels of the two cells at the radius and their crossings. Both kinds
/// of corner then go through the same redundancy removal, orientation filters and journal.
///
/// Orientations, circle mode, trimming, relimitation, dump and recording are those of the shell corner, so the planar
/// corner records itself as the shell corner. The per-cell parallels of the shell method are made only for the cells
/// that need them, once per cell and side, and kept for the life of the operator.
class ZIMTopCornerBiTgtRadVy2 : public ZIMTopCornerBiTgtRad {
 public:
  /// The planar corner type, and the complete circle mode.
  ZIMTopCornerBiTgtRadVy2(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iInput1, ZIMBody* iInput2,
                          ZIMBody* iSupport, double iRadius);
  /// Removes the laid inputs, the per-cell laid bodies and parallels, and the radius law.
  ~ZIMTopCornerBiTgtRadVy2() override;

 protected:
  // ---- The run -------------------------------------------------------------------------------------------------

  /// Classifies the couples of cells, then runs every orientation pair that the options allow. 0 when done, 99 for a
  /// missing input.
  int RunCornerByType() override;
  /// Lays the inputs down on the support and records, for each couple of cells, whether it is too far apart (-1),
  /// has no common plane (0), or the 1-based index of its plane in _Planes. Throws "TopOpInPtNotLyingOnShell" (37)
  /// or "TopOpInNotLyingOn" (35) for an input off the support, "TopOpInCornerLayDownMultiDomain_ERR_6321" for an
  /// input laid as several pieces.
  void GetSupportTypeForAllCellsCouples();
  /// Lays both inputs on the support into _LaidInputs, with _LayDownJournal leading from each cell to its images
  /// there; false, after a null report, when a lay-down cannot be made. Throws as GetSupportTypeForAllCellsCouples.
  bool LayInputsDown();
  /// Fills _SupportTypes and _Planes for the couples of cells whose boxes, widened by the margin, meet; iBox2 is the
  /// widened box of input 2.
  void ClassifyCouples(double iMargin, const ZIMMathBox& iBox2);
  /// The one plane that carries the faces under the laid cells of both inputs, with the orientation of the support's
  /// matter normal against the plane's normal there; null and kNoOrientation when there is none.
  void FindCommonSupportPlane(const std::array<ZIMListPtrZIMCell, 2>& iCells, ZIMPlane*& oPlane, short& oOrientation);
  /// The plane that every planar face under each input, and every couple of such faces, shares; null otherwise. The
  /// lists lose their duplicates; oCouples receives the couples of faces on it, face of input 1 first.
  void FindCommonPlane(std::array<ZIMListPtrZIMCell, 2>& ioFaces, ZIMListPtrZIMCell& oCouples, ZIMPlane*& oPlane);
  /// Appends the last images of the cell in the journal that are cells of its dimension.
  void FindCorrespondingLaidCells(ZIMCell* iCell, ZIMQRXJournalList* iJournal, ZIMListPtrZIMCell& ioLaidCells);
  /// The curvature orientations that each input runs: the one asked, or both sides of a wire (and one of a point)
  /// when 0 is asked; as first and last, by steps of 2.
  std::array<std::array<short, 2>, 2> GetOrientationRanges();
  /// Runs one orientation pair and appends its outcome: the error or diagnosis that it raised, and whether the results
  /// then hold a corner.
  void RunOrientationPair(const std::array<short, 2>& iOrientations, std::vector<std::optional<ZIMError>>& ioErrors,
                          std::vector<std::optional<ZIMQRXDiagnosis>>& ioDiagnoses, std::vector<bool>& ioProductive);
  /// The corners of one orientation pair, appended to the results; errors are thrown.
  void RunCornerByTypeAndOrientation(const std::array<short, 2>& iOrientations);
  /// The candidate corners of every couple of cells into the pair's lists: on their common plane when they have one
  /// and its circles stay on planar faces, else by the shell method.
  void FindCentresOfCouples(const ZIMTopData& iData, const std::array<short, 2>& iOrientations,
                            ZIMCornerPairLists& ioLists);
  /// The candidates whose arcs, built on the plane already or now on the shell, pass the tangency filters become
  /// results, moved down to the first free corner indices; the others go.
  void KeepArcsOfPair(const ZIMTopData& iData, const std::array<short, 2>& iOrientations, ZIMCornerPairLists& ioLists);

  // ---- Corners on a plane --------------------------------------------------------------------------------------

  /// Appends the corners of cell iCell1 of input 1 and cell iCell2 of input 2 (from 0) on their common plane.
  /// oUseShell is set when a circle crosses onto a face that is not planar: the couple then needs the shell method.
  void ComputeCornerOnPlane(int iCell1, int iCell2, short iOrientation1, short iOrientation2,
                            ZIMCornerPairLists& ioLists, bool& oUseShell);
  /// The corners on the plane of one laid cell of each input (iCells), their sides set by the orientations asked.
  void ComputeCornerOfLaidCells(const std::array<ZIMCell*, 2>& iCells, ZIMPlane* iPlane, short iPlaneOrientation,
                                const std::array<short, 2>& iOrientations, int iCell1, int iCell2,
                                ZIMCornerPairLists& ioLists, bool& oUseShell);
  /// The p-curve of an edge, or the point of a vertex, on the plane, with the limits of an edge on it and the
  /// orientation of the geometry against the cell; null and kNoOrientation when there is none.
  void GetGeometryOnPlane(ZIMCell* iCell, ZIMPlane* iPlane, ZIMGeometry*& oGeometry, ZIMCrvLimits& oLimits,
                          short& oOrientation);
  /// The corner wire of a solution circle on the support, as the circle mode asks; null when none is made.
  /// oUseShell is set when its laid image ends of itself on an edge next to a face that is not planar.
  void CreateCornerBodyOnPlane(ZIMPCircle* iCircle, short iOrientation, ZIMBody*& oBody, bool& oUseShell);
  /// The wire ends of the laid circle that are no images of the circle wire's ends: where the support stopped it.
  ZIMListPtrZIMCell StoppedEnds(const ZIMBody* iLaid, const ZIMBody* iWire, ZIMQRXJournalList* iJournal);
  /// One circle that the planar corner of the cells iCell1 and iCell2 found, touching the inputs at iTangencies: its
  /// centre, its laid body and its tangency vertices, saved as a corner of the pair; dropped, when oUseShell is set or
  /// the body or a tangency point is missing.
  void SaveCircleOnPlane(ZIMPCircle* iCircle, const std::array<ZIMPoint*, 2>& iTangencies, short iPlaneOrientation,
                         int iCell1, int iCell2, ZIMCornerPairLists& ioLists, bool& oUseShell);
  /// Appends a corner already built to the pair's lists and to the base's tangency and centre bodies. The plane
  /// orientation and the circle are not read.
  void SaveOneCornerOnPlane(ZIMCornerPairLists& ioLists, ZIMBody* iCentre, const std::array<ZIMBody*, 2>& iTangencies,
                            const std::array<int, 2>& iCells, short iPlaneOrientation, ZIMPCircle* iCircle,
                            ZIMBody* iBody);
  /// The angle, in [0, 2 pi), from the first tangency point to the second seen from the centre, about the support's
  /// normal; 0 when a body is missing.
  double GetAngleFrom3Points(ZIMBody* iTangency1, ZIMBody* iTangency2, ZIMBody* iCentre, ZIMBody* iSupport);
  /// The body of corner index iCorner among the pair's lists and its position: 1 when the turn from the first tangency
  /// point to the second is at most pi, else 2; 0 without a body.
  void GetCornerBodyOnPlane(int iCorner, const ZIMCornerPairLists& iLists, int& oPosition, ZIMBody*& oBody);

  // ---- Parallels of cells for the shell method -----------------------------------------------------------------

  /// Makes the radius law and the empty per-cell tables, once.
  void InitParallelDataVy2();
  /// The laid body of cell iCell of input iInput and its parallel on the side of the orientation, unless made already.
  /// Throws "TopOpInCornerParallelError_ERR_6325" for a failed parallel, unless its error carries an identifier from
  /// 6300 to 6349.
  void StoreParallelDataFromNumEdge(int iInput, int iCell, short iOrientation);
  /// The same for one couple of cells, each with its orientation.
  void ComputeParallelDataForOneCellCouple(const std::array<int, 2>& iCells, const std::array<short, 2>& iOrientations);

  // ---- Data ----------------------------------------------------------------------------------------------------

  /// Per input: the cells of the first domain (edges, or the one vertex of a point), and its dimension.
  std::array<int, 2> _NbCells{};
  std::array<short, 2> _InputDimension{};
  /// What the classification says of a couple of cells that is not on a plane of _Planes.
  static constexpr int kCellsTooFar = -1;
  static constexpr int kNoCommonPlane = 0;
  /// Row i for cell i of input 1, entry j for cell j of input 2: kCellsTooFar, kNoCommonPlane, or else the 1-based
  /// index in _Planes. An empty row: the cell is too far from the whole of input 2, or was not classified.
  /// Empty when the inputs are too far apart.
  std::vector<std::vector<int>> _SupportTypes;
  /// The common planes, one entry per couple that has one, with the orientation of the support against each.
  std::vector<ZIMPlane*> _Planes;
  std::vector<short> _PlaneOrientations;
  /// The radius law of the shell method, made once.
  ZIMCompositeLaw* _RadiusLaw = nullptr;
  bool _ParallelDataReady = false;
  /// Each input laid down on the support, and the journal of the two lay-downs.
  std::array<ZIMBody*, 2> _LaidInputs{};
  std::unique_ptr<ZIMQRXJournalList> _LayDownJournal;
  /// Per input and cell: a body of the laid images of the cell.
  std::array<std::vector<ZIMBody*>, 2> _EdgeLaidBodies;
  /// Per input and side (0 for -1, 1 for +1), per cell: its parallel, and the wire ribbon operator and initialisation
  /// that made it. Their laid edges are those of _EdgeLaidBodies, and stay empty here.
  std::array<std::array<ZIMCornerParallelArrays, 2>, 2> _EdgeParallels;
};
