// The cells round an edge or a vertex, among which the next supports are sought.

#include <algorithm>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/adjacency.h"

namespace {

// Either the topology has the edge on the face's boundary, or the operator finds a support for it
// there.
bool Touches(const ZIMCell* iEdge, const ZIMCell* iFace, const ZIMTopologicalOperator& iOperator) {
  return iEdge->IsOnBoundaryOf(iFace) || iOperator.GetCellSupport(iEdge, iFace);
}

}  // namespace

/// Fills the tool's walk, cell by cell. The stretch that follows a hole is pending until it comes back to the start
/// face, when it is reversed so as to lead away from it.
class ZIMTopRibTool::VertexWalker {
 public:
  // Reads the start from the tool's walk, which must be filled in beforehand. Without a start face
  // no face is listed; with a start face, no start edge and one side only, faces are listed but
  // edges are not.
  VertexWalker(ZIMTopRibTool& ioTool, int iSupport)
      : _Tool(ioTool),
        _Walk(ioTool._Walk),
        _MacroTool(*ioTool._MacroTool),
        _Support(iSupport),
        _Previous(_Walk.startFace),
        _TakesFaces(_Walk.startFace != nullptr),
        _Keeps(_Walk.startEdge || !_Walk.isOneSideOnly) {}

  bool Run(ZIMLoopExtension* iExtension) {
    ZIM_RETURN_IF_NULL(_Walk.body, false);
    const bool followsExtension = ZIMComplementairesFixed(_MacroTool.GetSoftwareConfiguration()) && iExtension &&
                                  (!_Walk.vertex || !_Walk.vertex->IsInBody(_Walk.body));
    if (!followsExtension && !StartIterator()) return false;

    // Must be set before the first cell is visited, since the tests for touching use it.
    _Operator = _MacroTool.GetTopologicalOperator(_Walk.body);
    if (followsExtension)
      FollowExtension(*iExtension);
    else
      while (ZIMCell* cell = _Walk.iterator->Next()) Visit(cell);
    _Tool.CloseAdjacentCells(_Pending, *_Operator);
    if (_Walk.startFace && !_Walk.startEdge) AddWayBack();
    return true;
  }

 private:
  bool StartIterator() {
    ZIM_RETURN_IF_NULL(_Walk.vertex, false);
    ZIMSoftwareConfiguration* config = _MacroTool.GetSoftwareConfiguration();
    _Walk.iterator = _Tool._Turn.Get(_Walk.vertex, _Walk.body);
    ZIM_RETURN_IF_NULL(_Walk.iterator, false);

    const ZIMEdge* edge = _Walk.startEdge;
    const ZIMFace* face = _Walk.startFace;
    const bool ignoresStart = !ZIMComplementairesFixed(config) && edge && face && !edge->IsOnBoundaryOf(face) &&
                              HasLevel(ZIMQRXVersionLevel_Fillet_SymetricGapMaxConnectCandidates, config,
                                       "Fillet_SymetricGapMaxConnectCandidates");
    if ((edge || face) && !ignoresStart) _Walk.iterator->StartAt(edge, face);
    return true;
  }

  /// Round the complementary faces, from the start face until the walk comes back to the start.
  void FollowExtension(ZIMLoopExtension& iExtension) {
    ZIMList<std::pair<ZIMFace*, ZIMEdge*>> visited;
    ZIMFace* face = nullptr;
    ZIMEdge* edge = nullptr;
    iExtension.GetNextEdgeAndFaceAroundVertex(_Walk.vertex, _Walk.startFace, _Walk.startEdge, face, edge);
    // The pairs already seen end the loop should the extension circle without meeting the start
    // again.
    while (face && visited.AppendIfAbsent({face, edge})) {
      Visit(face);
      if (!edge) return;
      Visit(edge);
      ZIMFace* nextFace = nullptr;
      ZIMEdge* nextEdge = nullptr;
      iExtension.GetNextEdgeAndFaceAroundVertex(_Walk.vertex, face, edge, nextFace, nextEdge);
      if (nextEdge == _Walk.startEdge || nextFace == _Walk.startFace) return;
      face = nextFace;
      edge = nextEdge;
    }
  }

  void Visit(ZIMCell* iCell) {
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell))
      VisitEdge(edge);
    else if (_TakesFaces)
      VisitFace(ZIMCast<ZIMFace>(iCell));
    if (_Keeps || _TakesFaces) _Previous = iCell;
  }

  void VisitEdge(ZIMEdge* iEdge) {
    // A hole is suspected when two edges follow one another or when the edge does not touch the
    // face before it; OpensHole then decides.
    if (_TakesFaces && (FollowsEdge() || !Touches(iEdge, _Previous, *_Operator)) && OpensHole(iEdge)) {
      // Pads the faces so that one position serves both lists. With a stretch pending this is left
      // out: the surplus edge tells CloseAdjacentCells that the stretch ended on an edge.
      if (FollowsEdge() && _Keeps && _Pending == 0) _Walk.faces.Append(nullptr);
      if (_Walk.isOneSideOnly) return StopListing();
      _Tool.CloseAdjacentCells(_Pending, *_Operator);
      // Taken after the closing, which may lengthen or shorten the lists; it is the position that
      // this edge gets below.
      _Pending = _Walk.edges.Size() + 1;
    }
    if (_Keeps) _Walk.edges.Append(iEdge);
  }

  void VisitFace(ZIMFace* iFace) {
    if (FollowsEdge() && Touches(_Previous, iFace, *_Operator)) {
      _Walk.faces.Append(iFace);
      // The position is reset to 0 as it is handed over, so that the closing at the end does not
      // reverse the same stretch again.
      if (iFace == _Walk.startFace) _Tool.InvertAdjacentCells(std::exchange(_Pending, 0));
    } else if (!_Keeps) {
      _Walk.faces.Append(iFace);
    } else if (FollowsEdge()) {
      // Edge and face do not meet, so each gets a null partner: edge e and face F give the pairs
      // (e, null) and (null, F).
      _Walk.faces.Append(nullptr);
      if (_Walk.isOneSideOnly) return StopListing();
      _Walk.faces.Append(iFace);
      _Walk.edges.Append(nullptr);
    }
  }

  bool FollowsEdge() const { return _Previous && _Previous->GetDimension() == kEdgeDimension; }

  bool OpensHole(const ZIMEdge* iEdge) const {
    int nbFaces = 0, nbCuttings = 0;
    // The border test fills in nbCuttings, so it has to run before that count is read.
    return _MacroTool.IsStoppedByFreeEdge(_Support) ||
           (IsFreeBorderEdge(_Walk.body, iEdge, nbFaces, nbCuttings) && nbCuttings < 1);
  }

  void StopListing() { _TakesFaces = _Keeps = false; }

  /// Without a start edge both senses count: the way to the start face is repeated after it, backwards.
  void AddWayBack() {
    // A start face in first place has no way to repeat. With faces A B S and edges a b s, the
    // lists become A B S B A S and a b s s b a. Entries are read no further than the start face,
    // so the insertions do not shift them.
    const int start = _Walk.faces.Locate(_Walk.startFace);
    if (start <= 1 || start > _Walk.edges.Size()) return;
    for (int step = 1; step <= start; ++step) {
      _Walk.faces.InsertAt(start + step, step < start ? _Walk.faces[start - step] : _Walk.startFace);
      _Walk.edges.InsertAt(start + step, _Walk.edges[start - step + 1]);
    }
  }

  ZIMTopRibTool& _Tool;
  VertexWalk& _Walk;
  ZIMTopRibMacroTool& _MacroTool;
  int _Support;
  ZIMTopologicalOperator* _Operator = nullptr;
  ZIMCell* _Previous;
  bool _TakesFaces;
  bool _Keeps;
  /// Where the pending stretch starts; 0 for none.
  int _Pending = 0;
};

void ZIMTopRibTool::GetAdjacentCells(ZIMBody* iBody, ZIMEdge* iEdge, ZIMFace* iFace, ZIMListPtrZIMEdge& ioEdges,
                                     ZIMListPtrZIMFace& ioFaces, ZIMLoopExtension* iExtension) {
  TopologicalBasic::GetBnddFaces(iEdge, iBody, ioFaces);
  ioEdges.Append(iEdge);
  if (GetMacroTool()) _MacroTool->GetSupportCandidatesOfInitialShell(iEdge, iFace, ioEdges, ioFaces);
  if (iExtension) iExtension->GetAdjComplFaces(iEdge, ioFaces, iFace);
}

ZIMVertexIterator* ZIMTopRibTool::GetAdjacentCells(ZIMBody* iBody, ZIMVertex* iVertex, bool iCompareStart,
                                                   ZIMEdge* iStartEdge, ZIMFace* iStartFace, bool iOneSideOnly,
                                                   int iSupport, ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace& oFaces,
                                                   ZIMLoopExtension* iExtension) {
  ZIM_RETURN_IF_NULL(_MacroTool, nullptr);
  // A walk that followed an extension has no iterator, so it is made anew each time.
  const bool isKnown = _Walk.iterator && _Walk.vertex == iVertex &&
                       (!iCompareStart || (_Walk.startEdge == iStartEdge && _Walk.startFace == iStartFace));
  if (!isKnown) {
    _Walk = VertexWalk{iBody, iVertex, iStartEdge, iStartFace, iOneSideOnly, nullptr, {}, {}};
    if (!VertexWalker(*this, iSupport).Run(iExtension)) return nullptr;
  }
  // The caller gets copies, so the candidates added next stay out of the kept walk.
  oEdges = _Walk.edges;
  oFaces = _Walk.faces;
  _MacroTool->GetSupportCandidatesOfInitialShell(iVertex, iStartFace, oEdges, oFaces);
  return _Walk.iterator;
}

// From position 3, faces F G A B S with edges f g a b s become F G S B A with f g null s b.
void ZIMTopRibTool::InvertAdjacentCells(int iFrom) {
  const int last = _Walk.faces.Size();
  if (iFrom == 0 || iFrom > last) return;
  if (_Walk.edges.Size() < last) _Walk.edges.Resize(last);
  _Walk.faces.Reverse(iFrom, last);
  // Backwards, each face is entered by the edge that left it, and the first by none.
  _Walk.edges.Reverse(iFrom + 1, last);
  _Walk.edges[iFrom] = nullptr;
}

void ZIMTopRibTool::CloseAdjacentCells(int iFrom, ZIMTopologicalOperator& iOperator) {
  if (iFrom == 0) return;
  ZIMListPtrZIMEdge& edges = _Walk.edges;
  ZIMListPtrZIMFace& faces = _Walk.faces;
  ZIMFace* startFace = _Walk.startFace;

  // The walk ended on an edge with no face after it; if that edge touches the start face, the face
  // completes the pair.
  if (startFace && edges.Size() == faces.Size() + 1) {
    ZIM_RETURN_IF_NULL(edges.Last());
    if (Touches(edges.Last(), startFace, iOperator)) {
      faces.Append(startFace);
      return InvertAdjacentCells(iFrom);
    }
  } else if (startFace && _Walk.startEdge && edges.Size() == faces.Size() && !faces.IsEmpty() && faces.Last() &&
             _Walk.startEdge->IsOnBoundaryOf(faces.Last())) {
    faces.Append(startFace);
    edges.Append(_Walk.startEdge);
    // The null pair goes last so that the reversal puts it first, as a hole before the start face.
    // It is left out when the start face already stands just before the stretch. Testing for 1
    // first keeps the index from reaching 0.
    if (iFrom == 1 || faces[iFrom - 1] != startFace) {
      faces.Append(nullptr);
      edges.Append(nullptr);
    }
    return InvertAdjacentCells(iFrom);
  }
  // Nothing joins the stretch to the start, so only what precedes it stays; the minimum keeps a
  // shorter list from being lengthened.
  faces.Resize(std::min(faces.Size(), iFrom - 1));
  edges.Resize(std::min(edges.Size(), iFrom - 1));
}

// Forgets the walk but leaves _Turn alone; the next request lists the cells anew.
void ZIMTopRibTool::ClearVertexIterator() { _Walk = VertexWalk(); }
