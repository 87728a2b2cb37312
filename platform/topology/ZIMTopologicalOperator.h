#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

class ZIMMathPoint;
class ZIMPoint;
class ZIMTopology;
struct ZIMReportedImages;
struct ZIMTrackOnFace;

/// Where a piece of an edge, a point or a group of faces stands against a face, a volume or a shell.
inline constexpr short kPositionInside = -1;
inline constexpr short kPositionOutside = 1;
inline constexpr short kPositionOnBorder = 0;
/// What `CalculatePosition` answers for a point on the border of a face.
inline constexpr short kPositionOnFaceBorder = 2;
inline constexpr short kPositionUndetermined = 10;

/// One ordered chain of the intersection of two shells. A closed chain starts and ends at one vertex.
struct ZIMScar {
  ZIMListPtrZIMEdge edges;
  ZIMVertex* startVertex = nullptr;
  ZIMVertex* endVertex = nullptr;
};

/// The services that modify topology: cutting records (see `ZIMTopCutting`), splitting, merging and disconnection.
///
/// It is a light context that holds no state of the model, so what one operator records, another may read or apply.
/// Without a body, it works for the creation body of the cell that it is given. It edits in place only what is that
/// body's own (`ZIMTopology::IsOwnedBy`). Output lists are appended to, and a null cell makes a call do nothing.
class ZIMTopologicalOperator {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopologicalOperator);

  ZIMTopologicalOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody = nullptr)
      : _Factory(iFactory), _Data(iData), _Body(iBody) {}
  ZIMTopologicalOperator(const ZIMTopologicalOperator&) = default;
  ZIMTopologicalOperator& operator=(const ZIMTopologicalOperator&) = default;
  virtual ~ZIMTopologicalOperator() = default;

  ZIMGeoFactory* GetFactory() const { return _Factory; }
  const ZIMTopData& GetTopData() const { return _Data; }
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const { return _Data.GetSoftwareConfiguration(); }
  ZIMBody* GetBody() const { return _Body; }
  void SetBody(ZIMBody* iBody) { _Body = iBody; }
  /// The body that creates what is made from that cell or domain. Throws "TopOpIntBadTopology" when there is none.
  ZIMBody* GetBodyFor(const ZIMTopology* iObject) const;

  // Reporting

  ZIMQRXJournalList* GetJournal() const { return _Data.GetJournal(); }
  void SetJournal(ZIMQRXJournalList* iJournal) { _Data.SetJournal(iJournal); }
  /// Faces are reported by default, edges and vertices are not.
  void SetFaceReporting(bool iIsOn) { _ReportsFaces = iIsOn; }
  void SetEdgeReporting(bool iIsOn) { _ReportsEdges = iIsOn; }
  void SetVertexReporting(bool iIsOn) { _ReportsVertices = iIsOn; }
  /// The journal, or null when cells of that dimension are not reported.
  ZIMQRXJournalList* GetJournalFor(int iDimension) const;
  /// A modification for one image, a subdivision for several; nothing for none, or when the cell is its own image.
  void ReportImages(ZIMCell* iCell, std::span<ZIMCell* const> iImages) const;
  void ReportImages(ZIMCell* iCell, ZIMCell* iImage) const { ReportImages(iCell, {&iImage, 1}); }
  /// The pieces of a split edge.
  void ReportImages(ZIMEdge* iEdge, std::span<ZIMEdge* const> iPieces) const;
  /// This class never freezes.
  void SetFreezeResultBody(bool) {}

  // Writing records

  /// The whole edge lies in the face. The edge gains the p-curve if need be; a null one is the edge's own. Its ends
  /// are not looked at.
  void SetCutting(ZIMFace* iFace, ZIMEdge* iEdge, ZIMPCurve* iPCurve);
  /// The vertex lies on a border edge or a guest of the face, at that point of the host's curve, which joins its macro
  /// point. The side is kSideUnknown unless it picks one use of a seam. The track that ends there is not kept.
  void SetCutting(ZIMFace* iFace, ZIMEdge* iHost, short iSide, ZIMVertex* iVertex, ZIMPointOnEdgeCurve* iPoint,
                  ZIMEdge* iTrack = nullptr);
  /// The vertex stands on a vertex of the face's border, or of one of its guests.
  void SetCutting(ZIMFace* iFace, ZIMVertex* iHost, ZIMVertex* iVertex, ZIMEdge* iTrack = nullptr);
  /// The edge runs along the host: for that face, or with a null face for each face of the shell at the host. Each end
  /// is recorded on its cell, which is the host (with the point) or one of its vertices; a null cell records nothing.
  void SetCutting(ZIMShell* iShell, ZIMFace* iFace, ZIMEdge* iHost, short iSide, ZIMEdge* iEdge, ZIMCell* iStartCell,
                  ZIMCell* iEndCell, ZIMPointOnEdgeCurve* iStartPoint, ZIMPointOnEdgeCurve* iEndPoint);
  /// What SplitVertex gives.
  enum SplitVertexResult : int { kVertexRecorded = 0, kVertexOutsideEdge = 1 };
  /// Records the vertex on a wire edge, without context, or on its end vertex when within the resolution of it. The
  /// result is kVertexRecorded, or kVertexOutsideEdge when the point is outside the edge and nothing is recorded.
  void SplitVertex(ZIMBody* iBody, ZIMEdge* iEdge, ZIMVertex* iVertex, ZIMPointOnEdgeCurve* iPoint, int& oResult);
  /// A dormant record, whose position is the p-curve or the point; the guest gains that geometry.
  void SetLyingOn(ZIMCell* iGuest, ZIMCell* iHost, ZIMGeometry* iGeometry = nullptr);
  /// Does nothing: what is recorded on a track is reached through the track when it is applied.
  void ReportContents(ZIMEdge*) {}

  /// Each removes records, active or dormant. Those of the edge with that context; those of its ends stay.
  void UnsetCutting(ZIMFace* iFace, ZIMEdge* iEdge);
  /// That one record.
  void UnsetCutting(ZIMFace* iFace, ZIMEdge* iHost, short iSide, ZIMVertex* iVertex);
  void UnsetCutting(ZIMFace* iFace, ZIMVertex* iHost, ZIMVertex* iVertex);
  /// The edge's records along the host: for the faces of that shell, or all.
  void UnsetCutting(ZIMEdge* iHost, ZIMEdge* iEdge, ZIMDomain* iDomain = nullptr);
  /// The cell's records whose context or host is in the domain. For an edge, also those of an end that no other guest
  /// edge of the domain shares.
  void UnsetCutting(ZIMDomain* iDomain, ZIMEdge* iEdge);
  void UnsetCutting(ZIMDomain* iDomain, ZIMVertex* iVertex);
  /// Drops its record on an edge when, in the same context, it is also recorded on an end of that edge.
  void EliminateCuttingRedondancies(ZIMVertex* iVertex);

  // Reading records: the active ones, unless stated

  /// The host that carries the cell, or null. Within a face: among its records with that context. Within an edge: that
  /// edge or one of its ends. Of several hosts the oldest of lowest dimension is returned; the count is their number.
  ZIMCell* GetCellSupport(const ZIMCell* iCell, const ZIMCell* iWithin = nullptr, int* oCount = nullptr) const;
  /// Its hosts in all shells, each once, oldest first. For an edge along an edge, the context faces follow.
  void GetAllCellSupports(const ZIMCell* iCell, ZIMListPtrZIMCell& oCells, bool iWithDormant = false) const;
  /// Whether that record exists.
  bool RetrieveCuttingStatus(const ZIMFace* iFace, const ZIMEdge* iHost, short iSide, const ZIMVertex* iVertex) const;
  bool RetrieveCuttingStatus(const ZIMFace* iFace, const ZIMVertex* iHost, const ZIMVertex* iVertex) const;
  /// The guest edges with that context.
  void DumpCutting(const ZIMFace* iFace, ZIMListPtrZIMCell& oCells) const;
  /// The guests on that edge or vertex, with that context.
  void DumpCutting(const ZIMFace* iFace, const ZIMCell* iHost, ZIMListPtrZIMCell& oCells) const;
  /// The points of its macro point that are positions of its records, dormant ones included.
  void RetrieveLyingOnOrCuttingPoint(const ZIMVertex* iVertex, std::vector<ZIMPoint*>& oPoints) const;

  // Splitting. Pieces are new edges on the same curve, in the edge's order and direction. They replace the edge in the
  // body's own loops and wires and take over its records; the edge is retired, unless it is frozen. When nothing
  // splits it, the answer is the edge itself. `oSides` is replaced by one value per piece.

  /// Two pieces round a new vertex. Throws "TopOpIntBadTopology" when the point is not strictly between the ends.
  ZIMEdgePieces SplitEdge(ZIMEdge* iEdge, ZIMPointOnEdgeCurve* iPoint);
  ZIMEdgePieces SplitEdge(ZIMEdge* iEdge, const ZIMCrvParam& iParam);
  /// Classifies a track, which has a p-curve on the face's surface and may overhang the face, which is not changed.
  ///
  /// It is cut wherever it crosses, joins or leaves the border, or touches it from inside, within the resolution or the
  /// border's gap. Sides are -1 inside, +1 outside and 0 along the border. Inside pieces are recorded in the face;
  /// those along the border on its edges, one piece per edge, and get a curve merged with the border's; outside pieces
  /// are not recorded. Each vertex that touches the border is recorded on it and has points on both curves. Repeating
  /// the call on a piece gives that piece. The loop is treated like any other of the face.
  ZIMEdgePieces SplitEdge(ZIMEdge* iEdge, ZIMFace* iFace, ZIMPieceSides* oSides = nullptr, ZIMLoop* iLoop = nullptr);
  /// The sides that SplitCuttingEdge gives its pieces.
  enum SplitCuttingMode : int { kSideOfWhole = 0, kSideOfOtherGuest = 1 };
  /// Splits a guest at the vertices recorded on it (with a null face, in any context), using those vertices, and
  /// consumes those records. kSideOfWhole gives each piece the side of the whole against the face. kSideOfOtherGuest
  /// gives its side of the other guest edge at the cut, about the surface normal: -1 left, +1 right, 0 along, 2 when
  /// there is none.
  ZIMEdgePieces SplitCuttingEdge(ZIMFace* iFace, ZIMEdge* iEdge, ZIMPieceSides* oSides = nullptr,
                                 int iMode = kSideOfWhole);
  /// Intersects two guests of a face, or a guest and a border edge, splits nothing, and returns the number of vertices.
  /// Each is new, has a point on both curves, and is recorded on both edges, or on the end vertex of one where it falls
  /// there. With confusion, an overlap gives two vertices and a new free edge between them. `iNoTangent` drops the
  /// contacts that do not cross.
  int IntersectCuttingEdges(ZIMFace* iFace, ZIMEdge* iEdge1, ZIMEdge* iEdge2, ZIMListPtrZIMVertex& oVertices,
                            bool iWithConfusion, bool iNoTangent, ZIMListPtrZIMEdge* oEdges = nullptr);

  /// -1 inside, +1 outside, 2 on the border, with the edge and the parameter on its curve.
  short CalculatePosition(const ZIMFace* iFace, const ZIMSurParam& iParam, ZIMEdge** oEdge = nullptr,
                          ZIMCrvParam* oParam = nullptr) const;
  /// -1 in the matter, +1 out of it, 0 on its boundary.
  short CalculatePosition(const ZIMVolume* iVolume, const ZIMMathPoint& iPoint) const;

  // Merging and destroying

  /// The first replaces the second in every edge and vertex domain, and takes its points, records and attributes; the
  /// second is removed. No distance is checked. Two vertices in different places whose points then spread over at
  /// most twice the resolution leave the first, unless frozen, at the centre of that spread; farther apart, it stays
  /// where it was. A frozen second vertex is replaced only in the body's own edges, and the first is recorded on it.
  void MergeVertices(ZIMVertex* ioKept, ZIMVertex* iRemoved);
  /// The first survives, on a curve that contains both. When the second is the body's own, the first takes its place
  /// and its records, their ends are merged, and it is retired; else it and its vertices are left as they are.
  void MergeEdges(ZIMEdge* ioKept, ZIMEdge* iOther, bool iOpposite = false);
  /// Drops its records, and those of each end that nothing else needs, and removes it once nothing uses it. Harmless
  /// twice and on a frozen edge.
  void DestroyEdge(ZIMEdge* iEdge);
  /// Drops its records as a guest, and removes it once nothing uses it.
  void DestroyVertex(ZIMVertex* iVertex);
  /// Removes with dependencies. A face is reported as deleted.
  void RemoveCell(ZIMCell* iCell);
  /// Removes with dependencies, but spares the cells that another living body created, such as those of scars.
  void RemoveBody(ZIMBody* iBody);
  /// Removes each implicit object newer than the body that has no user and no reference. A newer point that only older
  /// macro points hold, such as those of a frozen input that an operator cut at its vertices, is taken back from them
  /// and removed too: nothing needs it, and it would keep the operator's curves for as long as they live.
  static void CleanNewerUnused(ZIMBody* iBody);
  /// The same for the objects made after the one of that tag, in that factory.
  static void CleanUnusedSince(ZIMGeoFactory* ioFactory, int iTag);

  // Disconnecting: the active records become topology. The guests themselves become the new boundary cells, and all
  // pieces stay in the domain, which must be modifiable. A cut that cannot be made throws "TopOpIntBadTopology".

  /// With `iKeepInfo`, the applied guest edges are flagged as disconnectors. What the journal would be told of the
  /// faces and edges replaced is told to oTold in its place when it is given; the vertices merged are told to the
  /// journal all the same, and so is every cell replaced when the disconnection throws.
  void DisconnectShell(ZIMShell* ioShell, bool iKeepInfo, ZIMReportedImages* oTold = nullptr);
  /// Splits the edges only; the faces keep their guest edges.
  void DisconnectShellEdges(ZIMShell* ioShell, bool iKeepInfo);
  /// Applies the records without context. It changes that wire only.
  void DisconnectWire(ZIMWire* ioWire);
  /// The pieces, or the face alone.
  std::vector<ZIMFace*> DisconnectFace(ZIMFace* iFace, ZIMBody* iBody, ZIMShell* ioShell);
  /// The faces reached from this one across edges that are not disconnectors, itself first. The position is that of
  /// the group against the other shell: -1 on its matter side, +1 on the other, 10 when undetermined, and 0 when it
  /// lies on it, the sign then saying whether the two matter normals agree.
  std::vector<ZIMFace*> PropagatePositionVsDisconnector(ZIMFace* iFace, ZIMShell* iShell, short* oPosition = nullptr,
                                                        short* oSign = nullptr);
  /// Clear disconnector flags and leave records alone.
  void CleanDisconnectInfo(ZIMDomain* iDomain);
  void CleanDisconnectInfo(ZIMEdge* iEdge);
  /// Do nothing: the records are themselves the list of what must be rebuilt.
  void RecalculateTouched(ZIMBody*, ZIMDomain*) {}
  void RecalculateTouched(ZIMBody*, ZIMCell*) {}
  /// Appends to the target the guest edges of the domain's faces, chained into wires, and makes them dormant.
  void CreateWiresFromCuttings(ZIMBody* iBody, ZIMDomain* iDomain, ZIMBody* ioTarget);

  // Intersecting, through ZIMScarMaker. Each returns a new body, null when nothing meets, whose cells are modifiable
  // and created by the operator's body. The operands are not changed.

  /// One wire per scar. Each edge has a p-curve on both shells, and each edge and vertex a record in each.
  ZIMBody* IntersectShells(ZIMShell* iShell1, ZIMShell* iShell2, ZIMBody* iBody1, ZIMBody* iBody2,
                           std::vector<ZIMScar>& oScars, const ZIMListPtrZIMFace* iFacesOfShell2 = nullptr);
  /// Isolated points are vertex domains. Each vertex has a point on the wire edge's curve and dormant records on both,
  /// and is reported as created from the wire edge and the face.
  ZIMBody* IntersectWireShell(ZIMWire* iWire, ZIMShell* iShell, ZIMBody* iWireBody, ZIMBody* iShellBody);
  /// One vertex domain per crossing, touching ends included, and one edge per stretch along which the wires run
  /// together, on the first wire's curve. Each cell has a point on the curves of both, dormant records on both wires,
  /// and is reported as created from the two edges.
  ZIMBody* IntersectWires(ZIMWire* iWire1, ZIMWire* iWire2, ZIMBody* iBody1, ZIMBody* iBody2);

 private:
  ZIMGeoFactory* _Factory;
  ZIMTopData _Data;
  ZIMBody* _Body;
  bool _ReportsFaces = true;
  bool _ReportsEdges = false;
  bool _ReportsVertices = false;
};

/// As `GetCellSupport`; when that finds nothing it tries the cell's hosts in turn, and `oUpper` gets the host that led
/// to the answer. It never answers a face for a vertex.
ZIMCell* AdvGetCellSupport(const ZIMTopologicalOperator* iOperator, const ZIMCell* iCell, const ZIMCell* iWithin,
                           int* oCount = nullptr, ZIMCell** oUpper = nullptr);
/// The vertices at the ends of its chains of vertex-on-vertex records; itself when it has none.
void GetAllLastSupportCells(const ZIMBody* iBody, const ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex,
                            ZIMListPtrZIMVertex& oVertices);
/// A quick, sure test that the edge is inside the face and clear of its border. False is always correct. When asked,
/// it gives the placing of the edge's track against the border that it read, for a classification to follow; nothing
/// when the edge has no p-curve on the face.
bool IsEdgeInsideFace(const ZIMSoftwareConfiguration* iConfig, const ZIMTopologicalOperator* iOperator,
                      const ZIMEdge* iEdge, const ZIMFace* iFace, std::optional<ZIMTrackOnFace>* oTrack = nullptr);
/// Whether a piece needs classifying again: it has no record in that face, or an end has a record on a border cell
/// that it is no longer within tolerance of. Unless strict, the tolerance includes the gaps of the cells.
bool CheckCutAgain(const ZIMSoftwareConfiguration* iConfig, const ZIMEdge* iEdge, const ZIMFace* iFace, bool iStrict);
/// Gives the first vertex the second's points on edge curves and on the support's surface.
void TransfertPoecAndPosBeforeMergingVertices(ZIMVertex* ioKept, const ZIMVertex* iRemoved, const ZIMCell* iSupport);
/// Whether the two shells meet; it leaves nothing behind. Defined with `IntersectShells`.
bool XShellsAndClean(ZIMShell* iShell1, ZIMShell* iShell2, ZIMBody* iBody1, ZIMBody* iBody2,
                     ZIMTopologicalOperator* iOperator);
