/*
 * Lays the edges and faces round a vertex out as one list, then hands them over one at a time. The
 * constructor gathers the faces and lone edges from the users of the vertex, groups the faces'
 * corners by shell and chains corners through shared edge ends into fans. StartTurn copies those
 * fans into the turn that Next reads, so starting elsewhere only reorders the snapshot. The kept
 * holder reuses an iterator until the vertex, the body or one of three clocks differs.
 */
#include "topology/ZIMVertexIterator.h"

#include <algorithm>
#include <array>

#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_users.h"
#include "topology/topology_clock.h"

namespace {

using Entry = ZIMCellIterator::Entry;
using Fan = ZIMVertexIterator::Fan;

/// An edge at the vertex. A closed edge has two ends there.
struct EdgeEnd {
  ZIMCell* edge;
  short side;

  bool operator==(const EdgeEnd&) const = default;
};

// One face's passage at the vertex between two edge ends; isTaken marks it as placed in a fan, so
// that no corner comes twice.
struct Corner {
  ZIMFace* face;
  short sideInShell;
  std::array<EdgeEnd, 2> ends;
  bool isTaken = false;
};

/// The corners that the faces of one shell have at the vertex.
class ShellCorners {
 public:
  explicit ShellCorners(ZIMDomain* iShell) : _Shell(iShell) {}

  const ZIMDomain* GetShell() const { return _Shell; }

  void AddFace(const ZIMVertex* iVertex, ZIMFace* iFace, short iSide) {
    for (const ZIMFaceCorner& corner : GetCorners(iVertex, iFace)) {
      // The side tells which end of the edge lies here, whatever way the loop runs: an edge
      // arriving at +1 gives -1, and the next face, leaving along it at -1, gives -1 too, so the
      // two ends compare equal.
      const EdgeEnd arriving{corner.arriving->cell, static_cast<short>(-corner.arriving->orientation)};
      const EdgeEnd leaving{corner.leaving->cell, corner.leaving->orientation};
      // Every closed fan of a shell then turns the same way about the matter normal.
      _Corners.push_back({iFace, iSide, iSide > 0 ? std::array{leaving, arriving} : std::array{arriving, leaving}});
    }
  }

  /// At most one fan for each corner.
  std::size_t GetNbCorners() const { return _Corners.size(); }

  /// The open fans, then the closed ones.
  void TakeFans(std::vector<Fan>& ioFans) {
    // Open fans are started from their outer ends before anything else, as a walk begun in the
    // middle of one would split it. The corners left after this loop have only passable ends, so
    // their walks come back to where they began.
    for (Corner& corner : _Corners) {
      for (const EdgeEnd& end : corner.ends) {
        if (!corner.isTaken && !IsPassable(end)) ioFans.push_back(TakeFan(&corner, end));
      }
    }
    for (Corner& corner : _Corners) {
      if (!corner.isTaken) ioFans.push_back(TakeFan(&corner, corner.ends[0]));
    }
  }

 private:
  // Counts over the whole shell: one use is a free edge and three or more are a branching, and
  // both stop a fan. A lone corner that arrives and leaves by the same edge end counts two, and
  // closes on itself.
  bool IsPassable(const EdgeEnd& iEnd) const {
    std::ptrdiff_t nbUses = 0;
    for (const Corner& corner : _Corners) nbUses += std::ranges::count(corner.ends, iEnd);
    return nbUses == 2;
  }

  Fan TakeFan(Corner* iCorner, EdgeEnd iEnd) {
    Fan fan;
    fan.reserve(2 * _Corners.size() + 1);
    while (true) {
      iCorner->isTaken = true;
      fan.push_back({iEnd.edge, iEnd.side, _Shell});
      fan.push_back({iCorner->face, iCorner->sideInShell, _Shell});
      iEnd = iCorner->ends[iCorner->ends[0] == iEnd ? 1 : 0];
      if (!IsPassable(iEnd)) {
        fan.push_back({iEnd.edge, iEnd.side, _Shell});
        return fan;
      }
      const auto next = std::ranges::find_if(
          _Corners, [&](const Corner& corner) { return !corner.isTaken && std::ranges::count(corner.ends, iEnd) > 0; });
      // No corner is left beyond a passable end, so the fan has closed; its first edge is not
      // repeated, which keeps the size of a closed fan even.
      if (next == _Corners.end()) return fan;
      iCorner = &*next;
    }
  }

  ZIMDomain* _Shell;
  /// A vertex mostly has a few corners in a shell.
  ZIMInlineVector<Corner, 8> _Corners;
};

std::vector<ShellCorners> GatherCorners(const ZIMVertex* iVertex, const ZIMListPtrZIMFace& iFaces,
                                        const ZIMBody* iBody) {
  std::vector<ShellCorners> shells;
  ZIMListPtrZIMDomain holders;
  ZIMList<short> sides;
  for (ZIMFace* face : iFaces) {
    holders.RemoveAll();
    sides.RemoveAll();
    face->GetDomainsInBody(iBody, holders, sides);
    // Faces in no shell of the body are grouped under a null domain with side 1, so that they
    // still form fans together.
    if (holders.IsEmpty()) {
      holders.Append(nullptr);
      sides.Append(1);
    }
    for (int index = 1; index <= holders.Size(); ++index) {
      auto shell = std::ranges::find(shells, holders[index], &ShellCorners::GetShell);
      if (shell == shells.end()) shell = shells.emplace(shell, holders[index]);
      shell->AddFace(iVertex, face, sides[index]);
    }
  }
  return shells;
}

/// Gathers the faces of an edge at the vertex, and the edge as a lone one once for each wire of the body that holds
/// it, or once when it is in no wire and bounds no face.
void NoteEdge(const Entry& iUser, const ZIMBody* iBody, ZIMListPtrZIMFace& ioFaces, std::vector<Entry>& ioLoneEdges) {
  const ZIMEdge* edge = static_cast<const ZIMEdge*>(iUser.cell);
  // The faces of the edge, gathered in one walk that also tells whether it bounds any.
  bool boundsFace = false;
  VisitUsers(edge, iBody, [&](const Entry& face) {
    boundsFace = true;
    ioFaces.AppendIfAbsent(static_cast<ZIMFace*>(face.cell));
  });
  const std::size_t nbLoneEdges = ioLoneEdges.size();
  for (const ZIMCellUse* use : edge->GetUses()) {
    if (use->domain->IsATypeOf(kWireType) && use->domain->IsInBody(iBody)) {
      ioLoneEdges.push_back({iUser.cell, iUser.side, use->domain});
    }
  }
  if (ioLoneEdges.size() == nbLoneEdges && !boundsFace) ioLoneEdges.push_back(iUser);
}

}  // namespace

ZIMVertexIterator::ZIMVertexIterator(const ZIMVertex* iVertex, const ZIMBody* iBody) {
  if (!iVertex) return;
  ZIMListPtrZIMFace faces;
  std::vector<Entry> loneEdges;
  VisitUsers(iVertex, iBody, [&](const Entry& user) { NoteEdge(user, iBody, faces, loneEdges); });

  std::vector<ShellCorners> shells = GatherCorners(iVertex, faces, iBody);
  std::size_t nbFans = loneEdges.size();
  for (const ShellCorners& shell : shells) nbFans += shell.GetNbCorners();
  _Fans.reserve(nbFans);
  for (ShellCorners& shell : shells) shell.TakeFans(_Fans);
  for (const Entry& edge : loneEdges) _Fans.push_back(Fan{edge});
  if (!_Fans.empty()) StartTurn(0, 0, 1);
}

ZIMCell* ZIMVertexIterator::Next(short* oOrientation, ZIMDomain** oDomain) {
  if (_Next == _Turn.size()) return nullptr;
  const Entry& entry = _Turn[_Next++];
  if (oOrientation) *oOrientation = entry.side;
  if (oDomain) *oDomain = entry.domain;
  return entry.cell;
}

ZIMEdge* ZIMVertexIterator::NextEdge() {
  while (ZIMCell* cell = Next()) {
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) return edge;
  }
  return nullptr;
}

void ZIMVertexIterator::Rewind() {
  // StartTurn reads the first fan, so it must not be called when there is none.
  if (_Fans.empty()) return Restart();
  StartTurn(0, 0, 1);
}

void ZIMVertexIterator::StartAt(const ZIMEdge* iEdge, const ZIMFace* iFace) {
  Restart();
  if (iEdge) {
    if (iFace && StartAtCorner(iEdge, iFace)) return;
    for (const ZIMCellUse* use : iEdge->GetUses()) {
      for (const ZIMCell* face : use->domain->GetBoundedCells()) {
        if (StartAtCorner(iEdge, static_cast<const ZIMFace*>(face))) return;
      }
    }
  }
  // Reached for a face alone, or for an edge that matched no corner, such as one of a wire. When
  // nothing is found, the turn restarted above stands.
  const ZIMCell* wanted = iEdge ? static_cast<const ZIMCell*>(iEdge) : iFace;
  for (std::size_t number = 0; number < _Fans.size(); ++number) {
    const Fan& fan = _Fans[number];
    const std::size_t index = std::ranges::find(fan, wanted, &Entry::cell) - fan.begin();
    if (index == fan.size()) continue;
    if (iEdge) return StartTurn(number, index, 1);
    // The last face of an open fan has a neighbour only on its other side.
    const bool leadsToHole = index + 2 == fan.size();
    // In a fan e0 f1 e2 f3 e4, f3 starts at e2 backwards, giving e2 f1 e0 e4 f3, and f1 starts at
    // e2 forwards, giving e2 f3 e4 e0 f1.
    return leadsToHole ? StartTurn(number, index - 1, -1) : StartTurn(number, (index + 1) % fan.size(), 1);
  }
}

bool ZIMVertexIterator::StartAtCorner(const ZIMEdge* iEdge, const ZIMFace* iFace) {
  for (std::size_t number = 0; number < _Fans.size(); ++number) {
    const Fan& fan = _Fans[number];
    for (std::size_t index = 0; index < fan.size(); ++index) {
      if (fan[index].cell != iEdge) continue;
      for (const int step : {1, -1}) {
        // The neighbours wrap round, as a closed fan needs: in one of four entries, index 0
        // stepping back looks at 3. In an open fan the wrap joins two edges, which never match a
        // face.
        if (fan[(index + fan.size() + step) % fan.size()].cell != iFace) continue;
        StartTurn(number, index, step);
        return true;
      }
    }
  }
  return false;
}

void ZIMVertexIterator::StartTurn(std::size_t iFan, std::size_t iIndex, int iStep) {
  const Fan& first = _Fans[iFan];
  _Turn.clear();
  _Turn.reserve(first.size());
  _Next = 0;
  for (std::size_t count = 0; count < first.size(); ++count) {
    _Turn.push_back(first[(iStep > 0 ? iIndex + count : iIndex + first.size() - count) % first.size()]);
  }
  // The other fans of the same domain follow before those of other domains, each from its own
  // start and in its own direction.
  for (const bool isSameDomain : {true, false}) {
    for (const Fan& fan : _Fans) {
      if (&fan != &first && (fan[0].domain == first[0].domain) == isSameDomain) {
        _Turn.insert(_Turn.end(), fan.begin(), fan.end());
      }
    }
  }
}

std::unique_ptr<ZIMVertexIterator> CreateRadialIterator(const ZIMVertex* iVertex, const ZIMBody* iBody,
                                                        const ZIMTopData&) {
  return std::make_unique<ZIMVertexIterator>(iVertex, iBody);
}

ZIMKeptRadialIterator::Moment ZIMKeptRadialIterator::Now() {
  return {ZIMTopologyClock(), ZIMDomainClock(), ZIMFrozenEditClock()};
}

ZIMVertexIterator* ZIMKeptRadialIterator::Get(const ZIMVertex* iVertex, const ZIMBody* iBody) {
  // The clocks are read before the build, so that one moved during it makes the next ask build
  // again.
  const Moment now = Now();
  if (_Iterator && _Vertex == iVertex && _Body == iBody && _Moment == now) {
    _Iterator->Rewind();
    return _Iterator.get();
  }
  _Iterator = CreateRadialIterator(iVertex, iBody);
  _Vertex = iVertex;
  _Body = iBody;
  _Moment = now;
  return _Iterator.get();
}
