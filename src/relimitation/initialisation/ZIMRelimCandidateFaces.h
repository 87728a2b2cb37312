#pragma once

#include <optional>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurParam.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/topology_types.h"

class ZIMBlendRlm;
class ZIMParting;
class ZIMRlmNuplet;
class ZIMRlmRib;
class ZIMSupContact;

/// One boundary loop of a region whose skin is relimited: a chain of *border elements*, each a border edge of the
/// region with the initial face inside it, the relimitation face across it (the face the skin is trimmed against, or
/// none where the border is free) and the sharpness of the edge between the two. The loop also keeps its junction
/// vertices (where it meets another loop), the draft faces of its elements, the zones of its border inside a parameter
/// box and its edges on the seam of a closed surface.
///
/// A relimitation initialisation builds it, element by element, and sorts it; from then on it is read. Elements count
/// from 1, and the four lists of an element (edge, initial face, relimitation face, sharpness) stay parallel: sorting
/// moves them together. A *free* loop has an element without relimitation face, and every query about relimitation
/// faces refuses it with "TopOpIntBadTopology". The sharpness of each element, the global sharpness and the closure
/// are computed once, on first need, and kept.
///
/// The loop refers to its body, shell, parting, cells and configuration without owning any of them. A null that the
/// operation needs is reported, and it gives its neutral answer (false, 0 or null) with its outputs left as they were.
class ZIMRelimCandidateFaces : public ZIMQRXVirtual {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRelimCandidateFaces);

  /// What LocateContact answers when several elements lie on the contact's face and no contact cell tells them apart.
  static constexpr int kSeveralElements = -1;
  /// The frontier kinds of CreateEdgesOnClosureFrontier: the u sides of a box, or its v sides.
  static constexpr int kFrontierU = kLowU | kHighU;
  static constexpr int kFrontierV = kLowV | kHighV;

  /// One run of border edges that do not lie on a side of the box, as FindInsideZonesWithinBoxLimits found it. The
  /// codes are positions against the box (kLowU, kHighU, kLowV, kHighV, 0 strictly inside), given along the loop.
  struct InsideZone {
    bool isUsed = false;
    int first = 0;
    int last = 0;
    int startCode = 0;
    int endCode = 0;
    ZIMSurParam start;
    ZIMSurParam end;
  };

  /// One end of a chain of border elements on a relimitation face, and what lies beyond it: the next border element's
  /// relimitation face and edge, and the initial face of the chain's edge that ends there. Null where the end was
  /// dropped.
  struct ChainEnd {
    ZIMVertex* vertex = nullptr;
    ZIMEdge* endEdge = nullptr;
    ZIMFace* adjacentFace = nullptr;
    ZIMEdge* adjacentEdge = nullptr;
    ZIMFace* initialFace = nullptr;
  };
  struct ExtrapolationChain {
    ChainEnd first;
    ChainEnd second;
  };

  /// A null configuration is reported; the loop is still made.
  explicit ZIMRelimCandidateFaces(ZIMSoftwareConfiguration* iConfig);
  ZIMRelimCandidateFaces(const ZIMRelimCandidateFaces&) = delete;
  ZIMRelimCandidateFaces& operator=(const ZIMRelimCandidateFaces&) = delete;
  ~ZIMRelimCandidateFaces() override;

  // ---- Set-up ------------------------------------------------------------------------------------------------------

  void SetBody(ZIMBody* iBody) { _Body = iBody; }
  /// The shell that holds the initial faces.
  void SetShell(ZIMShell* iShell) { _Shell = iShell; }
  void SetParting(ZIMParting* iParting) { _Parting = iParting; }
  /// A null configuration is reported and ignored.
  void SetConfig(ZIMSoftwareConfiguration* iConfig);
  /// A mark for the callers, which skip a loop that was dealt with.
  void SetHasBeenUsed(bool iIsUsed) { _HasBeenUsed = iIsUsed; }
  bool HasBeenUsed() const { return _HasBeenUsed; }
  /// When set, stepping out of an open loop answers 0 instead of throwing.
  void SetNoThrowForOutIndexes(bool iNoThrow) { _NoThrowForOutIndexes = iNoThrow; }

  // ---- Filling -----------------------------------------------------------------------------------------------------

  /// Appends one element; a null relimitation face makes the loop free, for good. Without a sharpness it is computed
  /// when first asked. A null edge or initial face is reported, and nothing is added.
  void AddBorderElement(ZIMEdge* iEdge, ZIMFace* iInitialFace, ZIMFace* iRelimFace,
                        std::optional<ZIMTopSharpness> iSharpness = std::nullopt);
  /// The same for parallel lists; without sharpnesses none is known yet.
  void AddBorderElementsLists(const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iInitialFaces,
                              const ZIMListPtrZIMFace& iRelimFaces,
                              const std::vector<std::optional<ZIMTopSharpness>>* iSharpnesses = nullptr);
  /// Appends the other loop's elements and copies its set-up, order, marks, closure, global sharpness, junction
  /// vertices and draft lists. Not copied: the no-throw flag, the draft faces of the elements, the zones and the
  /// frontier lists.
  void DuplicateContents(const ZIMRelimCandidateFaces& iOther);
  /// A vertex that ends exactly two border edges, and is not one already. A null vertex throws
  /// "TopOpIntRibbonInternalError".
  bool AddJunctionVertex(ZIMVertex* iVertex);
  /// Tries each vertex; true when one was added.
  bool AddJunctionVertexList(const ZIMListPtrZIMVertex& iVertices);

  // ---- Order -------------------------------------------------------------------------------------------------------

  /// Chains the elements along the loop, each travelled as its edge sign, face sign and the orientation (+1 or -1)
  /// say, and records the orientation. False, and the loop as it was, for another orientation or a sign that is not
  /// +1 or -1; sorting again with the orientation it has changes nothing.
  bool SortBorderElements(short iOrientation);
  /// Whether the first and last border edges share a vertex; false for an unsorted loop.
  bool IsClosed() const;

  // ---- Sharpness ---------------------------------------------------------------------------------------------------

  /// The sharpness and convexity common to all elements, a member that differs being 0; {0, 0} for an empty loop.
  /// A free loop of elements without relimitation face gives {0, 2}.
  ZIMTopSharpness GetGlobalSharpness() const;
  /// Becomes the global value and every element's own.
  void SetGlobalSharpness(const ZIMTopSharpness& iSharpness);
  /// The common sharpness of the run of elements around iIndex that share its relimitation face, walking round the
  /// loop whatever its closure. Left untouched on a null report.
  void GetLocalSharpness(int iIndex, ZIMTopSharpness& ioSharpness) const;

  // ---- Elements ----------------------------------------------------------------------------------------------------

  int GetNumberOfBorderEdges() const { return _BorderEdges.Size(); }
  /// Copies of the lists.
  void GetBorderElementsLists(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace& oInitialFaces,
                              ZIMListPtrZIMFace& oRelimFaces) const;
  void GetListOfBorderEdges(ZIMListPtrZIMEdge& oEdges) const { oEdges = _BorderEdges; }
  void GetListOfInitialFaces(ZIMListPtrZIMFace& oFaces) const { oFaces = _InitialFaces; }
  void GetListOfRelimFaces(ZIMListPtrZIMFace& oFaces) const;
  /// The number of distinct relimitation faces, which oFaces gets when given.
  int GetNumberOfDifferentRelimFaces(ZIMListPtrZIMFace* oFaces = nullptr) const;
  /// The element's relimitation face and its local sharpness; null and {0, 0} for an index out of range.
  void GetRelimCandidateFace(int iIndex, ZIMFace*& oFace, ZIMTopSharpness& oSharpness) const;
  /// The element's border edge, and its local sharpness when asked; null for an index out of range.
  void GetRCFBorderEdge(int iIndex, ZIMEdge*& oEdge, ZIMTopSharpness* oSharpness = nullptr) const;
  /// The initial face of the first element on that edge, or null.
  ZIMFace* GetInitialFace(ZIMEdge* iEdge) const;
  /// The border edge of the first element between those two faces. With ioCount, which is incremented for each such
  /// element, the scan goes on to the end. Null, and the count untouched, below the level that filters multiple
  /// solutions.
  ZIMEdge* GetEdgeFromBothFaces(ZIMFace* iInitialFace, ZIMFace* iRelimFace, int* ioCount = nullptr) const;
  bool ContainsInitialFace(ZIMFace* iFace) const { return _InitialFaces.Contains(iFace); }
  /// Whether at least one of them is.
  bool ContainsInitialFaces(const ZIMListPtrZIMFace& iFaces) const;
  /// Appends the initial faces, once each, of the run of elements around iIndex that share its relimitation face, and
  /// answers the size of the list.
  int GetNbInitialFacesOnRelimFace(int iIndex, ZIMListPtrZIMFace* ioFaces = nullptr) const;
  /// Appends, in element order, the border edges that start or end at the vertex.
  void GetAdjBorderEdges(ZIMVertex* iVertex, ZIMListPtrZIMEdge& ioEdges) const;
  /// The edges at the vertex that are not border edges of the loop, bound a face, lie between fewer than two initial
  /// faces and are no cut edge of side 2 on the face; with, for each, the last face it bounds.
  void GetBnddEdges(ZIMVertex* iVertex, ZIMFace* iFace, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace& oFaces) const;
  /// A parting face, or a face that a parting face lies on.
  bool IsSpecialFace(ZIMFace* iFace) const;
  /// The face itself when it is a relimitation face; else the single relimitation face whose face across the parting
  /// it is; null otherwise.
  ZIMFace* GetRelimFaceForPartingFace(ZIMFace* iPartingFace) const;
  int GetNbJunctionVertex() const { return _JunctionVertices.Size(); }
  /// A null vertex throws "TopOpIntRibbonInternalError".
  bool IsJunctionVertex(ZIMVertex* iVertex) const;

  // ---- Navigation --------------------------------------------------------------------------------------------------

  /// The element after iIndex in that direction, round a closed loop, with its relimitation face. Out of an open loop:
  /// 0 and a null face with the no-throw flag, else "TopOpIntBadTopology" (so is a direction other than -1 and +1).
  int GetNextIndexAndFace(int iDirection, int iIndex, ZIMFace** oFace = nullptr) const;
  /// The first element from iIndex in that direction on another relimitation face; 0 when there is none.
  int GetNextRelimCandidateIndex(int iDirection, int iIndex) const;

  // ---- Contacts of relimitation sections ---------------------------------------------------------------------------

  /// The element whose border edge is the edge, or whose exit vertex on that side is the vertex; 0 for none.
  int LocateBorderCell(int iSide, ZIMCell* iCell) const;
  /// The element that the section's contact on its relimiting support lies on; 0 for none, kSeveralElements when
  /// several lie on its face and the contact has no cell. A section without tool throws "TopOpIntRibbonInternalError".
  int LocateContact(int iSide, ZIMSupContact* iContact, ZIMRlmNuplet* iSection) const;

  // ---- Zones inside a parameter box and the closure frontier -------------------------------------------------------

  /// Cuts the sorted loop into inside zones against the box, and lists its edges on the sides of the box where the
  /// surface is closed. True when some edge lies on a side or a zone was split at the box; a second call appends.
  bool FindInsideZonesWithinBoxLimits(const ZIMSurLimits& iBox, double iTolerance);
  /// Zone lists out of step throw "TopOpIntBadTopology".
  int GetNbInsideZones() const;
  /// From 1.
  const InsideZone& GetInsideZoneData(int iZone) const;
  void SetInsideZoneIsUsed(int iZone);
  /// Whether the last zone runs on into the first, strictly inside the box, on a closed loop.
  bool AreFirstAndLastInsideZonesConnected() const;
  /// Append the element indices on the u sides (on the v sides) of a closed surface's box.
  void GetListOfEdgeOnFrontierU(ZIMRawCollint& ioIndices) const { ioIndices.Append(_FrontierU); }
  void GetListOfEdgeOnFrontierV(ZIMRawCollint& ioIndices) const { ioIndices.Append(_FrontierV); }
  /// Appends the edges that fill the stretches of the seam, of kind kFrontierU or kFrontierV, that the listed border
  /// edges leave uncovered, with the side of the box they lie on. False when the seam already lies inside the shell.
  /// The edges belong to the body, also after a failure.
  bool CreateEdgesOnClosureFrontier(const ZIMSurLimits& iBox, int iKind, int& oSide, ZIMListPtrZIMEdge& oEdges);
  /// The same for the u frontier into the first pair, for the v frontier into the second; the answer of the last.
  bool CreateEdgesOnBoxLimits(const ZIMSurLimits& iBox, int& oUSide, ZIMListPtrZIMEdge& oUEdges, int& oVSide,
                              ZIMListPtrZIMEdge& oVEdges);
  /// Makes the loop of the face on the box, side by side (bottom, right, top, left): an empty list gets one new edge,
  /// a given one goes in with curves on the face. The corners are merged and the loop completed.
  bool CreateBorderOnBoxLimits(const ZIMSurLimits& iBox, ZIMListPtrZIMEdge& ioBottom, ZIMListPtrZIMEdge& ioRight,
                               ZIMListPtrZIMEdge& ioTop, ZIMListPtrZIMEdge& ioLeft, ZIMLoop* ioLoop, ZIMFace* ioFace);
  /// Adds the edges to the face's loop, each with a curve on the face, built on the box side iSideCode for a border
  /// edge of this loop that has none.
  bool AddEdgeInLoopAndPCInEdge(const ZIMSurLimits& iBox, const ZIMListPtrZIMEdge& iEdges, ZIMFace* ioFace,
                                ZIMLoop* ioLoop, short iOrientation, bool iReverse, int iSideCode);

  // ---- Extrapolation vertices --------------------------------------------------------------------------------------

  /// Groups the elements on the face into chains and gives the two ends of each, keeping only the ends whose corner on
  /// the face has the convexity. Without iWithNeighbours the adjacent faces and edges are only computed from the level
  /// that improves the placement. False when the last chain failed, or no end was kept. A free loop throws
  /// "TopOpIntBadTopology".
  bool GetExtrapolationVertices(short iConvexity, ZIMFace* iFace, std::vector<ExtrapolationChain>& oChains,
                                bool iWithNeighbours = false) const;
  /// The two vertices of the first chain that keeps one, and with oChain the whole chain, neighbours included.
  bool GetFirstExtrapolationVertices(short iConvexity, ZIMFace* iFace, ZIMVertex*& oFirst, ZIMVertex*& oSecond,
                                     ExtrapolationChain* oChain = nullptr) const;

  // ---- Draft faces -------------------------------------------------------------------------------------------------

  /// Parallel lists: a drafted initial face, and its draft faces on side +1 and on side -1. A null face throws
  /// "TopOpIntRibbonInternalError".
  void AddInitFaceOfDraftFace(ZIMFace* iFace);
  void AddHighDraftFace(ZIMFace* iFace);
  void AddLowDraftFace(ZIMFace* iFace);
  /// Gives each element the draft face of its initial face on the side that the ribbon runs on. With iCheck, an element
  /// left without one throws "TopOpIntBadTopology".
  void ActivateDraftFacesIndexes(ZIMRlmRib* iRib, bool iCheck);
  /// The same for each ribbon of the relimitation, the last one winning; then an element without draft face throws.
  void ActivateDraftFacesIndexes(ZIMBlendRlm* iRelimitation);
  bool IsDraftFaceSeen(ZIMFace* iFace) const;
  /// The run of elements on the section's relimiting face and skin face; oStart > oEnd for a run that wraps round.
  bool GetPreciseIndex(ZIMRlmNuplet* iSection, int& oStart, int& oEnd) const;
  /// Whether iDraftFace is a draft face of iInitialFace, or of a drafted face that shares a border cell with iFace.
  bool CheckIfGoodCombination(ZIMFace* iInitialFace, ZIMFace* iDraftFace, ZIMFace* iFace) const;
  /// The one border edge between the faces that the draft face stands for and the relimitation face; else null.
  ZIMEdge* GetUniqueBorderEdge(ZIMFace* iDraftFace, ZIMFace* iRelimFace) const;

 protected:
  /// +1 when the element runs from the neighbour before it (for the first, towards the one after it). An unsorted
  /// loop, or no shared vertex, throws "TopOpIntBadTopology".
  int GetBrdrEdgeOrient(int iIndex) const;
  /// Exchange two elements; nothing unless both lie in range and differ.
  void SwapBorderElements(int iFirst, int iSecond);
  /// Moves the block between iFirst and iSecond behind the elements up to iLast.
  void MoveBorderElementsToEnd(int iFirst, int iSecond, int iLast);
  /// The neighbours at one end of a chain edge: the next border element's face and edge, and the edge's initial face.
  bool GetAdjCandFaceAtVertex(ZIMVertex* iVertex, ZIMEdge* iEdge, const ZIMListPtrZIMEdge& iChain,
                              const ZIMListPtrZIMFace& iChainInitialFaces, ChainEnd& ioEnd) const;

 private:
  enum class Closure { kUnknown = 0, kClosed = 1, kOpen = 2 };

  ZIMBody* _Body = nullptr;
  ZIMShell* _Shell = nullptr;
  ZIMListPtrZIMFace _RelimFaces;
  ZIMListPtrZIMEdge _BorderEdges;
  ZIMListPtrZIMFace _InitialFaces;
  mutable std::vector<std::optional<ZIMTopSharpness>> _Sharpnesses;
  /// One entry per element once activated; null for an element whose initial face is not drafted.
  ZIMListPtrZIMFace _DraftFacesOfElements;
  /// kNoOrientation while unsorted.
  short _Orientation = 2;
  bool _HasBeenUsed = false;
  bool _NoThrowForOutIndexes = false;
  mutable Closure _Closure = Closure::kUnknown;
  mutable std::optional<ZIMTopSharpness> _GlobalSharpness;
  ZIMParting* _Parting = nullptr;
  ZIMListPtrZIMVertex _JunctionVertices;
  ZIMListPtrZIMFace _InitFacesOfDraftFaces;
  ZIMListPtrZIMFace _HighDraftFaces;
  ZIMListPtrZIMFace _LowDraftFaces;
  bool _HasRelimFaces = false;
  std::vector<InsideZone> _InsideZones;
  /// The surface of the first zone parameter computed, which all zone parameters are on.
  ZIMSurface* _ZoneSurface = nullptr;
  ZIMRawCollint _FrontierU;
  ZIMRawCollint _FrontierV;
  ZIMSoftwareConfiguration* _Config = nullptr;
};
