#include "topops/parallel/ZIMTopAssemble.h"

#include <map>
#include <vector>

#include "base/faults.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"

namespace {

struct WireEdge {
  ZIMEdge* edge = nullptr;
  short orientation = 1;
};

/// The work of one assembly: ends merged into classes, edges copied where an end changes, chains walked.
class AssembleWork {
 public:
  AssembleWork(ZIMBody* ioResult, ZIMQRXJournalList* iJournal, double iTolerance)
      : _Result(ioResult), _Journal(iJournal), _Tolerance(iTolerance) {}

  /// The edges of the bodies' wires, with their orientations in them, and their points.
  void Gather(const ZIMListPtrZIMBody& iBodies) {
    for (ZIMBody* body : iBodies) {
      if (!body) continue;
      for (int index = 1; index <= body->GetNbDomains(); ++index) {
        ZIMDomain* domain = body->GetDomain(index);
        if (ZIMWire* wire = ZIMCast<ZIMWire>(domain))
          GatherEdges(*wire);
        else if (ZIMCast<ZIMVertexInVolume>(domain))
          _Points.push_back(domain);
      }
    }
  }

  void GatherEdges(ZIMWire& iWire) {
    for (int position = 1; position <= iWire.GetNbCells(); ++position) {
      short orientation = 1;
      if (ZIMEdge* edge = iWire.GetEdge(position, &orientation)) _Edges.push_back({edge, orientation});
    }
  }

  /// Each end becomes the first vertex met within the tolerance of it.
  void MergeEnds() {
    for (WireEdge& entry : _Edges) {
      for (const short side : {kSideStart, kSideEnd}) {
        ZIMVertex* vertex = entry.edge->GetVertex(side);
        if (vertex) _Representative.emplace(vertex, FindRepresentative(vertex));
      }
    }
    for (WireEdge& entry : _Edges) {
      ZIMEdge* edge = entry.edge;
      ZIMVertex* start = edge->GetStartVertex();
      ZIMVertex* end = edge->GetEndVertex();
      ZIMVertex* newStart = start ? _Representative[start] : nullptr;
      ZIMVertex* newEnd = end ? _Representative[end] : nullptr;
      if (newStart == start && newEnd == end) continue;
      ZIMEdge* copy = _Result->CopyEdge(edge);
      copy->ReplaceVertex(start, newStart);
      copy->ReplaceVertex(end, newEnd);
      if (_Journal) _Journal->Report(ZIMQRXJournal::kModification, {edge}, {copy});
      entry.edge = copy;
    }
    if (!_Journal) return;
    std::map<ZIMVertex*, ZIMListPtrZIMGeometry> merged;
    for (const auto& [vertex, representative] : _Representative) {
      if (vertex != representative) merged[representative].AppendIfAbsent(vertex);
    }
    // The vertex that stays is its own image; those that it takes in are replaced by it.
    for (auto& [representative, sources] : merged) _Journal->Report(ZIMQRXJournal::kMerge, sources, {representative});
  }

  /// Chains run between vertices that do not join exactly two edges; each is directed like its first edge met.
  void BuildWires() {
    for (int index = 0; index < static_cast<int>(_Edges.size()); ++index) {
      for (ZIMVertex* vertex : {_Edges[index].edge->GetStartVertex(), _Edges[index].edge->GetEndVertex()})
        if (vertex) _Users[vertex].push_back(index);
    }
    std::vector<bool> used(_Edges.size(), false);
    for (int seed = 0; seed < static_cast<int>(_Edges.size()); ++seed) {
      if (used[seed]) continue;
      const Step first = ChainStart(seed, used);
      _Result->AddDomain(FollowChain(first, used), ZIMLocation::kFull);
    }
  }

  /// Points that no end took in stay domains of their own.
  void AddPoints() {
    for (ZIMDomain* point : _Points) {
      ZIMVertex* vertex = ZIMCast<ZIMVertex>(point->GetCell(1));
      if (vertex && !_Representative.empty() && FindRepresentative(vertex) != vertex) continue;
      _Result->AddDomain(point, ZIMLocation::kFull);
    }
  }

 private:
  /// An edge of the chain, by its index in _Edges, with its orientation in the wire.
  struct Step {
    int index;
    short orientation;
  };

  /// The edge on the other side of the vertex, where exactly two edges meet; -1 otherwise.
  int OtherAt(ZIMVertex* iVertex, int iIndex) {
    if (!iVertex) return -1;
    const std::vector<int>& at = _Users[iVertex];
    if (at.size() != 2) return -1;
    return at[0] == iIndex ? at[1] : at[0];
  }

  /// Walks back from the seed to the start of its chain, or round a closed one to the seed, which then starts it.
  Step ChainStart(int iSeed, const std::vector<bool>& iUsed) {
    Step first{iSeed, _Edges[iSeed].orientation};
    for (std::size_t step = 0; step < _Edges.size(); ++step) {
      ZIMVertex* entering = Entering(first.index, first.orientation);
      const int before = OtherAt(entering, first.index);
      if (before == iSeed) return {iSeed, _Edges[iSeed].orientation};
      if (before < 0 || iUsed[before]) break;
      first = {before, static_cast<short>(_Edges[before].edge->GetEndVertex() == entering ? 1 : -1)};
    }
    return first;
  }

  /// A new wire of the edges of the chain from its first one on, each marked used.
  ZIMWire* FollowChain(Step iFirst, std::vector<bool>& ioUsed) {
    ZIMWire* wire = _Result->CreateWire();
    Step current = iFirst;
    while (current.index >= 0 && !ioUsed[current.index]) {
      ioUsed[current.index] = true;
      wire->AddCell(_Edges[current.index].edge, current.orientation);
      ZIMVertex* leaving = Leaving(current.index, current.orientation);
      const int next = OtherAt(leaving, current.index);
      if (next < 0) break;
      current = {next, static_cast<short>(_Edges[next].edge->GetStartVertex() == leaving ? 1 : -1)};
    }
    return wire;
  }

  ZIMVertex* FindRepresentative(ZIMVertex* iVertex) {
    const ZIMMathPoint point = iVertex->GetMathPoint();
    for (const auto& [vertex, representative] : _Representative) {
      if (vertex == iVertex) return representative;
    }
    for (ZIMVertex* known : _Order) {
      if (known == iVertex || known->GetMathPoint().DistanceTo(point) <= _Tolerance) return known;
    }
    _Order.push_back(iVertex);
    return iVertex;
  }
  ZIMVertex* Entering(int iIndex, short iOrientation) const {
    return iOrientation > 0 ? _Edges[iIndex].edge->GetStartVertex() : _Edges[iIndex].edge->GetEndVertex();
  }
  ZIMVertex* Leaving(int iIndex, short iOrientation) const {
    return iOrientation > 0 ? _Edges[iIndex].edge->GetEndVertex() : _Edges[iIndex].edge->GetStartVertex();
  }

  ZIMBody* _Result;
  ZIMQRXJournalList* _Journal;
  double _Tolerance;
  std::vector<WireEdge> _Edges;
  std::vector<ZIMDomain*> _Points;
  std::map<ZIMVertex*, ZIMVertex*> _Representative;
  /// The positions in _Edges of the edges at each vertex.
  std::map<ZIMVertex*, std::vector<int>> _Users;
  /// The representatives, in the order met.
  std::vector<ZIMVertex*> _Order;
};

}  // namespace

ZIMTopAssemble::ZIMTopAssemble(ZIMGeoFactory* iFactory, const ZIMTopData& iData, const ZIMListPtrZIMBody& iBodies)
    : ZIMTopOperator(iFactory, iData), _Bodies(iBodies) {}

int ZIMTopAssemble::RunOperator() {
  ZIMCreationScope scope(_Factory);
  ZIMBody* result = _Factory->CreateBody();
  AssembleWork work(result, _Journal, _Tolerance > 0 ? _Tolerance : _Factory->GetResolution());
  work.Gather(_Bodies);
  work.MergeEnds();
  work.BuildWires();
  work.AddPoints();
  scope.Keep();
  // The result shares the operands' cells, which stay as modifiable as they were.
  bool sharesModifiable = false;
  for (const ZIMBody* body : _Bodies) sharesModifiable = sharesModifiable || (body && body->IsModifiable());
  result->Completed(GetFreezeMode() == ZIMBodyFreezeMode::kFreezeOn && !sharesModifiable, "ZIMTopAssemble",
                    GetTopData());
  SetResult(result);
  return 0;
}

std::unique_ptr<ZIMTopAssemble> ZIMCreateTopAssemble(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                     const ZIMListPtrZIMBody& iBodies) {
  if (!iFactory) return nullptr;
  return std::make_unique<ZIMTopAssemble>(iFactory, iData, iBodies);
}
