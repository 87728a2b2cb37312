#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "geometry/ZIMSurLimits.h"
#include "relimitation/loop/ZIMComplFace.h"
#include "ribbon/model/ribbon_types.h"

class ZIMRelimInit;

/// The continuation of a face beyond one of its loops (the *initial loop*, which is the link), by complementary faces
/// made on the face's surface: they cover the part of the surface on the other side of the loop, up to the surface
/// limits, and share the loop's edges with the face. A relimitation ribbon that runs off the face goes on over them.
///
/// The single form is one complementary face: the box of the surface limits minus the face's outer loop, or the hole
/// of an inner loop. On a surface closed in u or in v the multi form splits the box into two or four boxes, one
/// complementary face each, so that none wraps round the surface's closure; it is tried first when the release switch
/// allows it, and a failure leaves the single form to be built.
///
/// The ribbon operator makes it (ZIMRibTopOp::CreateLoopExtension), counts its users and deletes it; it owns its
/// complementary faces, which destroy their faces unless exported. Complementary faces count from 1. Inconsistencies
/// throw kCodeImpossibleState, a loop position other than outer and inner kCodeBadSide; a null that an operation
/// needs is reported and ends it, leaving what was built.
class ZIMLoopExtension : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMLoopExtension);

  /// The edges that a box face takes on its sides, in the order low u, high u, low v, high v. An empty entry gets the
  /// edge made for its side; a filled one makes the face use it, which is how neighbouring boxes share their sides.
  using SideEdges = std::array<ZIMEdge*, 4>;
  using SideEdgeLists = std::array<ZIMListPtrZIMEdge, 4>;

  /// Empty.
  ZIMLoopExtension() = default;
  ZIMLoopExtension(const ZIMLoopExtension&) = delete;
  ZIMLoopExtension& operator=(const ZIMLoopExtension&) = delete;
  /// Removes the faces of a construction that did not finish, and deletes the complementary faces.
  ~ZIMLoopExtension() override;

  // ---- Building ----------------------------------------------------------------------------------------------------

  /// Builds the complementary faces, once. From the level that stabilises support extrapolation, given limits bound the
  /// single form instead of the surface limits. With a previous face, its loops other than the previous loop are
  /// copied into the complementary face; ioPreviousLoops and ioCopiedLoops then get each loop copied and its copy. A
  /// loop that the face does not own in the body throws "TopOpIntBadTopology"; a second Set throws
  /// kCodeImpossibleState.
  void Set(ZIMBody* iBody, ZIMFace* iFace, ZIMLoop* iLoop, ZIMSoftwareConfiguration* iConfig, bool iSingle,
           const ZIMSurLimits* iLimits = nullptr, ZIMFace* iPreviousFace = nullptr, ZIMLoop* iPreviousLoop = nullptr,
           ZIMListPtrZIMLoop* ioPreviousLoops = nullptr, ZIMListPtrZIMLoop* ioCopiedLoops = nullptr);
  /// An extension made for one border of the loop may be met again at another, across which it does not reach. While
  /// nothing lies on it yet (no section, no record, not exported), the single complementary face of a border made on
  /// given limits gets a new border on the box that also holds iLimits, within the surface limits. Answers whether it
  /// grew; otherwise nothing changes.
  bool Widen(const ZIMSurLimits& iLimits);

  // ---- Users -------------------------------------------------------------------------------------------------------

  void AddRefOnLoop() { ++_RefCount; }
  /// The new count; none left to release throws kCodeImpossibleState. It never deletes the extension.
  int ReleaseOnLoop();

  // ---- Queries -----------------------------------------------------------------------------------------------------

  /// The face that is continued, and its loop beyond which it is.
  ZIMFace* GetInitialFace() const { return _InitialFace; }
  ZIMLoop* GetInitialLoop() const { return _InitialLoop; }
  int GetNbComplFaces() const { return static_cast<int>(_ComplFaces.size()); }
  /// Out of range is a fatal assertion.
  ZIMComplFace* GetComplFace(int iIndex) const;
  /// Whether no complementary face is missing; also true with none.
  bool HasComplFace() const;
  /// The face of that complementary face; an empty entry, or one without face, throws kCodeImpossibleState.
  ZIMFace* GetComplementaryFace(int iIndex) const;
  /// The index of the complementary face on that face; 0 for another face, or "TopOpIntBadTopology" with iMustExist.
  /// A face found twice throws "TopOpIntBadTopology".
  int GetIndexOfComplFace(ZIMFace* iFace, bool iMustExist) const;
  /// Whether both are complementary faces of this extension.
  bool AreBothComplementaryFaces(ZIMFace* iFirst, ZIMFace* iSecond) const;
  /// The border loop made for its only complementary face; null with none or several.
  ZIMLoop* GetCreatedLoop() const;
  /// The faces of the complementary faces built against the initial loop, and those that the multi form built on
  /// given side edges; from 1.
  ZIMFace* GetComplFaceAdjInitialFace(int iIndex) const;
  int GetNbComplFaceAdjInitialFace() const { return _FacesAdjInitialFace.Size(); }
  /// The initial loop when the cell lies on it (with iDeep, or one of its supports); null otherwise.
  ZIMLoop* IsCellOnLink(ZIMCell* iCell, bool iDeep = false) const;
  /// Appends the complementary faces whose boundary holds the cell (all for null), but for the excepted one.
  void GetAdjComplFaces(ZIMCell* iCell, ZIMListPtrZIMFace& ioFaces, ZIMFace* iExcepted = nullptr) const;
  /// Turns round the vertex from the face across the edge (null: the face's first edge at the vertex) onto the one
  /// complementary face beyond it, and its other edge at the vertex; both null when there is none.
  void GetNextEdgeAndFaceAroundVertex(ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iEdge, ZIMFace*& oFace,
                                      ZIMEdge*& oEdge) const;
  /// The union of the parameter limits of the complementary faces; empty with none.
  void Get2DBoundingBox(ZIMSurLimits& oLimits) const;
  /// Where a relimitation extrapolation leaves the loop.
  void SetExtrapolationVertexAndEdge(ZIMVertex* iVertex, ZIMEdge* iEdge);
  /// False only for the recorded extrapolation vertex and edge together.
  bool UseCommonEdgeForVertex(ZIMVertex* iVertex, ZIMEdge* iEdge) const;

  // ---- Per complementary face, by index; an empty entry throws kCodeImpossibleState ---------------------------------

  /// A null section throws kCodeImpossibleState. See ZIMComplFace::AppendNuplet.
  void AppendNuplet(int iIndex, ZIMTopRibNuplet* iNuplet, int iSupport, int* ioRun, int* ioPosition,
                    short& ioOrientation);
  void RemoveUnnecessaryExtrRib(int iIndex);
  ZIMFace* ExportComplementaryFace(int iIndex);
  ZIMFace* UnExportComplementaryFace(int iIndex);
  /// True for an empty entry.
  bool HasComplFaceBeenExported(int iIndex) const;

  // ---- Sections ----------------------------------------------------------------------------------------------------

  /// A null section, or one that is not registered, throws kCodeImpossibleState.
  void RemoveNup(ZIMTopRibNuplet* iNuplet);

 protected:
  // Single form

  /// Reads the surface of the initial face, its closure and its limits, infinite ones clamped from a level on. A
  /// second reading throws kCodeImpossibleState.
  void ReadSurface();
  /// One complementary face: bounded by the box of the surface limits (which the multi form sets to each of its boxes,
  /// whatever limits were given) unless the face's loop is inner, minus the given face's loop, and with the previous
  /// face's loops. ioSides gives or receives the edges of the box's sides.
  void CreateSingleCompl(ZIMFace* iFace, ZIMLoop* iLoop, ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop,
                         ZIMListPtrZIMLoop* ioPreviousLoops, ZIMListPtrZIMLoop* ioCopiedLoops, SideEdges& ioSides);
  /// Copies into the complementary face the previous face's inner loops, and its outer loop with iCopyOuter.
  void CreatePrevLoops(ZIMComplFace* ioComplFace, ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop, bool iCopyOuter,
                       ZIMListPtrZIMLoop* ioPreviousLoops, ZIMListPtrZIMLoop* ioCopiedLoops);
  /// Removes the degenerate edges of the complementary faces and merges their vertices.
  void CheckDegenerateEdge();
  /// Cells made by a construction in progress; answers the new count.
  int AddCreatedElement(ZIMCell* iCell);
  void RemoveCreatedElement(ZIMCell* iCell);
  /// Forgets those from that position on.
  void RemoveCreatedElements(int iPosition);
  /// Removes from the body the recorded faces.
  void DestroyCreatedElements();
  /// Appends a new support on the initial face, which is the caller's.
  void GetAllFaceSupportsOnSurface(ZIMListPtrZIMTopRibSupport& ioSupports) const;

  // Multi form, on a closed surface

  /// False, with nothing left of the attempt, when the region does not fit the boxes.
  bool CreateMultiCompl(ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop, ZIMListPtrZIMLoop* ioPreviousLoops,
                        ZIMListPtrZIMLoop* ioCopiedLoops);
  /// Of an outer loop: the region of the initial face in the boxes of the surface, and its complementary faces there,
  /// with or without elements on the closure frontier. Whether they were made; none, after a report, without shell.
  std::optional<bool> CreateComplFacesInBoxes(double iTolerance, ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop,
                                              ZIMListPtrZIMLoop* ioPreviousLoops, ZIMListPtrZIMLoop* ioCopiedLoops);
  /// Takes back an attempt: its complementary faces go, with the elements it made.
  void UndoComplFaces();
  /// Splits the surface box once in each closed direction along a free band, and puts each connected area of the
  /// region into the last box that contains it. False when a split it needs cannot be made.
  bool ComputeBoundingBoxes(ZIMRelimInit& iData, double iTolerance, int& ioNbBoxes,
                            std::array<ZIMSurLimits, 4>& ioBoxes, std::array<ZIMRawCollint, 4>& ioAreas);
  /// Moves the ideal cut to the far side of the surface from the occupied range.
  void ComputeFarIdealParam(bool iSkip, double iOccupiedLow, double iOccupiedHigh, double iLimitLow, double iLimitHigh,
                            double iTolerance, bool iConeAllowed, double& ioIdeal) const;
  bool CreateComplFacesWithoutElementsOnClosureFrontier(int iNbBoxes, const std::array<ZIMSurLimits, 4>& iBoxes,
                                                        const std::array<ZIMRawCollint, 4>& iAreas, ZIMRelimInit& iData,
                                                        ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop,
                                                        ZIMListPtrZIMLoop* ioPreviousLoops,
                                                        ZIMListPtrZIMLoop* ioCopiedLoops);
  bool CreateComplFacesWithElementsOnClosureFrontier(int iNbBoxes, const std::array<ZIMSurLimits, 4>& iBoxes,
                                                     const std::array<ZIMRawCollint, 4>& iAreas, ZIMRelimInit& iData,
                                                     ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop,
                                                     ZIMListPtrZIMLoop* ioPreviousLoops,
                                                     ZIMListPtrZIMLoop* ioCopiedLoops);
  /// The box face minus the given face, its border made of the side lists and of the region's zones on them.
  bool CreateSingleComplWithMultiEdgeOnFrontier(const ZIMSurLimits& iLimits, ZIMRelimInit& iData, ZIMFace* iFace,
                                                ZIMLoop* iLoop, ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop,
                                                ZIMListPtrZIMLoop* ioPreviousLoops, ZIMListPtrZIMLoop* ioCopiedLoops,
                                                SideEdgeLists& ioSides);

 private:
  ZIMBody* _Body = nullptr;
  ZIMShell* _Shell = nullptr;
  ZIMFace* _InitialFace = nullptr;
  ZIMLoop* _InitialLoop = nullptr;
  ZIMLocation _LoopPosition = ZIMLocation::kNoLocation;
  ZIMSoftwareConfiguration* _Config = nullptr;
  ZIMSurface* _Surface = nullptr;
  bool _IsClosedInU = false;
  bool _IsClosedInV = false;
  /// The box that the complementary faces fill; the multi form sets it to each box in turn.
  ZIMSurLimits _SurfaceLimits;
  /// kNoOrientation until read.
  short _SurfaceOrientation = 2;
  std::vector<std::unique_ptr<ZIMComplFace>> _ComplFaces;
  ZIMListPtrZIMCell _CreatedElements;
  ZIMListPtrZIMTopRibNuplet _Nuplets;
  int _RefCount = 0;
  ZIMVertex* _ExtrapolationVertex = nullptr;
  ZIMEdge* _ExtrapolationEdge = nullptr;
  ZIMListPtrZIMFace _FacesAdjInitialFace;
  bool _IsCone = false;
  bool _HandlesCone = false;
  std::optional<ZIMSurLimits> _GivenLimits;
};
