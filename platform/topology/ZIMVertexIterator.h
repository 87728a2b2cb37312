#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMTopData.h"

/// Turns once round a vertex, on a snapshot.
///
/// Shell after shell and fan after fan, edges and faces alternate. A closed fan gives n edges and n faces. An open fan
/// goes from one free edge to the other, so two edges in a row mark a hole. A face comes once per corner, an edge with
/// more than two uses in the shell ends a fan, and the edges of wires come alone, last.
class ZIMVertexIterator {
 public:
  /// Starts with an edge, and ends with one unless it is closed. A fan mostly has a few corners, whose cells lie inside
  /// it.
  using Fan = ZIMInlineVector<ZIMCellIterator::Entry, 12>;

  ZIMVertexIterator(const ZIMVertex* iVertex, const ZIMBody* iBody);

  /// An edge or a face; null after one turn. The domain is the shell or the wire, null for a free cell. The
  /// orientation is the face's side in it, or the vertex's side on the edge.
  ZIMCell* Next(short* oOrientation = nullptr, ZIMDomain** oDomain = nullptr);
  /// The same, skipping the faces.
  ZIMEdge* NextEdge();

  /// Repeats the present turn from its beginning.
  void Restart() { _Next = 0; }
  /// Goes back to the turn that it was built with, from its beginning, as a new iterator starts.
  void Rewind();
  /// Restarts with the edge, then the face, then the face's other edge. Without a face, or with one that the edge does
  /// not bound, the edge's first face is taken. Without an edge, the turn starts at an edge of the face and leads away
  /// from it, so that the face comes last. Having reached a hole, the turn goes on from the fan's other end.
  void StartAt(const ZIMEdge* iEdge, const ZIMFace* iFace = nullptr);

 private:
  void StartTurn(std::size_t iFan, std::size_t iIndex, int iStep);
  bool StartAtCorner(const ZIMEdge* iEdge, const ZIMFace* iFace);

  std::vector<Fan> _Fans;
  /// The cells of all the fans, those of a few corners inside it.
  ZIMInlineVector<ZIMCellIterator::Entry, 24> _Turn;
  std::size_t _Next = 0;
};

/// A started iterator; empty for a null vertex or one that the body does not know.
std::unique_ptr<ZIMVertexIterator> CreateRadialIterator(const ZIMVertex* iVertex, const ZIMBody* iBody,
                                                        const ZIMTopData& iData = {});

/// The turn round the vertex and body last asked for, kept while nothing that it reads has moved: the users of the
/// cells round the vertex (the topology clock), the domains of the body (the domain clock) and the order of the users
/// of a revived frozen body (the frozen-edit clock). Another vertex or body, or any of those clocks moved, builds it
/// again.
class ZIMKeptRadialIterator {
 public:
  /// The turn round iVertex in iBody, started as CreateRadialIterator starts it. It stays this holder's until the next
  /// ask or Clear.
  ZIMVertexIterator* Get(const ZIMVertex* iVertex, const ZIMBody* iBody);
  void Clear() { _Iterator.reset(); }

 private:
  using Moment = std::array<std::uint64_t, 3>;
  static Moment Now();

  std::unique_ptr<ZIMVertexIterator> _Iterator;
  const ZIMVertex* _Vertex = nullptr;
  const ZIMBody* _Body = nullptr;
  Moment _Moment{};
};
