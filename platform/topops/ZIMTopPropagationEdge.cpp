#include "topops/ZIMTopPropagationEdge.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "geometry/shape_edits.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/bad_topology.h"
#include "topology/sharpness.h"
#include "topology/topology_clock.h"

std::unique_ptr<ZIMTopPropagationEdge> ZIMCreatePropagationEdge(ZIMGeoFactory* iFactory, const ZIMTopData& iData) {
  return std::make_unique<ZIMTopPropagationEdge>(iFactory, iData);
}

std::unique_ptr<ZIMTopPropagationEdge> ZIMCreatePropagationEdge(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                ZIMBody* iBody, const ZIMListPtrZIMCell& iSeeds,
                                                                ZIMTopPropagationEdge::Type iType) {
  std::unique_ptr<ZIMTopPropagationEdge> propagation = ZIMCreatePropagationEdge(iFactory, iData);
  propagation->SetBody(iBody);
  propagation->SetPropagationType(iType);
  for (ZIMCell* seed : iSeeds) propagation->AddSeed(ZIMCast<ZIMEdge>(seed));
  return propagation;
}

std::unique_ptr<ZIMTopPropagationEdge> ZIMTopPropagationEdge::Duplicate() {
  auto copy = ZIMCreatePropagationEdge(GetFactory(), ZIMTopData(GetSoftwareConfiguration(), GetJournal()));
  copy->_Settings = _Settings;
  copy->_Chain = _Chain;
  return copy;
}

void ZIMTopPropagationEdge::SetBody(ZIMBody* iBody) {
  if (iBody != _Settings.body) _Settings.shell = nullptr;
  _Settings.body = iBody;
}

void ZIMTopPropagationEdge::AddSeed(ZIMEdge* iEdge) {
  if (iEdge) _Settings.seeds.AppendIfAbsent(iEdge);
}

void ZIMTopPropagationEdge::Set(ZIMBody* iBody, ZIMEdge* iSeed, Type iType, ZIMShell* iShell) {
  _Settings = {iBody, iShell, iType, {}, _Settings.keepEdges};
  AddSeed(iSeed);
}

/// The chains made on frozen bodies, by their first seed. Nothing that a frozen body reaches changes but the kinds of
/// sharpness stored on its edges and the domains that it holds, which the chain reads, so the same settings lead to the
/// same chain while no frozen edit is made: a fillet's check of its input and its ribbons follow the same chains.
/// Emptied when full, and by every collection, which may free a body, a seed or a keep edge and give its storage to a
/// new one.
struct ZIMTopPropagationEdge::KeptChains : ZIMFactoryState {
  static constexpr std::size_t kCapacity = 1 << 12;

  struct Kept {
    Settings asked;
    ZIMShell* shell;
    Chain chain;
    std::uint64_t edits;  ///< ZIMFrozenEditClock when the chain was made.
  };
  std::unordered_map<const ZIMEdge*, std::vector<Kept>> kept;

  /// The chains kept for that seed, less those made before the last frozen edit.
  std::vector<Kept>& Of(const ZIMEdge* iSeed, std::uint64_t iEdits) {
    if (kept.size() >= kCapacity) kept.clear();
    std::vector<Kept>& chains = kept[iSeed];
    std::erase_if(chains, [&](const Kept& iChain) { return iChain.edits != iEdits; });
    return chains;
  }
  /// The one made with those settings, or null.
  static const Kept* Find(const std::vector<Kept>& iChains, const Settings& iAsked) {
    for (const Kept& chain : iChains) {
      if (chain.asked == iAsked) return &chain;
    }
    return nullptr;
  }

  void OnCollect(const ZIMGeoFactory&) override { kept.clear(); }
};

/// The edges at a vertex in a body, and the turns between them.
struct ZIMTopPropagationEdge::Star {
  Star(const ZIMVertex* iVertex, const ZIMBody* iBody) : body(iBody), turns(iVertex) {
    GetBorderEdgesOnVertex(iVertex, iBody, edges);
  }

  const ZIMBody* body;
  ZIMListPtrZIMEdge edges;
  ZIMVertexTurns turns;
};

/// The continuations found under the live scopes, at one moment: those of an earlier moment are let go.
struct ZIMTopPropagationEdge::KeptContinuations : ZIMFactoryState {
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kStarsAtFirst = 16;

  /// The state of the topology, of the domains, of the geometry and of the stored kinds of sharpness: a continuation
  /// reads the faces of edges in the shell, and the edges at a vertex in the body, which a skin's shell or a body may
  /// change under no new stamp.
  struct Moment {
    std::uint64_t topology = 0;
    std::uint64_t domains = 0;
    std::uint64_t shapes = 0;
    std::uint64_t kinds = 0;

    bool operator==(const Moment&) const = default;
    /// Now, in the factory of iEdge.
    static Moment Now(const ZIMEdge* iEdge) {
      return {ZIMTopologyClock(), ZIMDomainClock(), ZIMShapeEdits::Now(iEdge).time, ZIMStoredKindClock()};
    }
  };
  /// What a continuation reads besides the topology and the geometry. The edge and the vertex, which tell most
  /// answers apart, are compared first, the keep edges, which most answers share, last.
  struct Question {
    const ZIMEdge* edge;
    const ZIMVertex* vertex;
    short end;
    short convexity;
    const ZIMBody* body;
    const ZIMShell* shell;
    ZIMListPtrZIMEdge keepEdges;

    bool operator==(const Question&) const = default;
  };
  struct Answer {
    Question question;
    std::optional<Link> continuation;
  };

  int scopes = 0;
  Moment moment;
  std::vector<Answer> answers;
  /// The stars of the vertices that the answers were worked out at, which the chains running the other way round a
  /// loop meet again.
  std::vector<Star> stars;

  /// The answers that hold now: none when anything has changed since they were found, and no star either.
  std::vector<Answer>& AnswersNow(const ZIMEdge* iEdge) {
    const Moment now = Moment::Now(iEdge);
    if (now != moment || answers.size() >= kCapacity || stars.size() >= kCapacity) {
      Clear();
      moment = now;
    }
    return answers;
  }
  /// That of the vertex in the body, as found since the answers were last let go.
  Star& StarAt(const ZIMVertex* iVertex, const ZIMBody* iBody) {
    const auto found = std::ranges::find_if(
        stars, [&](const Star& iStar) { return iStar.turns.GetVertex() == iVertex && iStar.body == iBody; });
    if (found != stars.end()) return *found;
    // The vertices round a loop or two, at once: the room is kept across the scopes.
    if (stars.capacity() == 0) stars.reserve(kStarsAtFirst);
    return stars.emplace_back(iVertex, iBody);
  }
  void Clear() {
    answers.clear();
    stars.clear();
  }
  void OnCollect(const ZIMGeoFactory&) override { Clear(); }
};

ZIMChainMemoScope::ZIMChainMemoScope(ZIMGeoFactory* iFactory) : _Factory(iFactory) {
  if (_Factory) ++_Factory->GetState<ZIMTopPropagationEdge::KeptContinuations>().scopes;
}

ZIMChainMemoScope::~ZIMChainMemoScope() {
  if (!_Factory) return;
  ZIMTopPropagationEdge::KeptContinuations& kept = _Factory->GetState<ZIMTopPropagationEdge::KeptContinuations>();
  if (--kept.scopes == 0) kept.Clear();
}

bool ZIMTopPropagationEdge::Settings::operator==(const Settings& iOther) const {
  return body == iOther.body && shell == iOther.shell && type == iOther.type && seeds == iOther.seeds &&
         keepEdges == iOther.keepEdges;
}

int ZIMTopPropagationEdge::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  _Chain = {};
  if (!_Settings.body || _Settings.seeds.IsEmpty()) ThrowBadTopology();
  ZIMEdge* seed = _Settings.seeds.First();
  const bool isKept = !_Settings.body->IsModifiable();
  const std::uint64_t edits = isKept ? ZIMFrozenEditClock() : 0;
  std::vector<KeptChains::Kept>* kept = isKept ? &seed->GetFactory()->GetState<KeptChains>().Of(seed, edits) : nullptr;
  if (const KeptChains::Kept* chain = kept ? KeptChains::Find(*kept, _Settings) : nullptr) {
    _Settings.shell = chain->shell;
    _Chain = chain->chain;
    return 0;
  }
  // The settings as asked, before the shell is found, are what a chain kept of a frozen body is found again by.
  const std::optional<Settings> asked = kept ? std::optional<Settings>(_Settings) : std::nullopt;
  if (!_Settings.shell) _Settings.shell = ZIMTopTools::GetShell(seed, _Settings.body);
  KeptContinuations& continuations = seed->GetFactory()->GetState<KeptContinuations>();
  _Continuations = !isKept && continuations.scopes > 0 ? &continuations : nullptr;
  const std::optional<Link> first = MakeLink(seed, 1);
  if (!first) ThrowBadTopology();

  _Chain.sharpness = seed->GetSharpness(first->sideOne, first->sideTwo, _Settings.shell);
  Attach(*first, kAtEnd);
  for (ZIMEdge* further : _Settings.seeds) ReachSeed(further);
  Propagate(kAtEnd);
  Propagate(kAtStart);
  _Continuations = nullptr;
  if (kept) kept->push_back({*asked, _Settings.shell, _Chain, edits});
  return 0;
}

void ZIMTopPropagationEdge::RemoveEdge(ZIMEdge* iEdge) {
  const int position = _Chain.edges.Locate(iEdge);
  if (position == 0) return;
  const int size = _Chain.edges.Size();
  const int first = IsClosed() ? position : 0;
  std::vector<Link> kept;
  for (int step = 0; step < size; ++step) {
    const int index = (first + step) % size + 1;
    if (index != position) kept.push_back(GetLinkAt(index));
  }
  _Chain = {{}, {}, {}, {}, _Chain.sharpness};
  for (const Link& link : kept) Attach(link, kAtEnd);
}

bool ZIMTopPropagationEdge::AddEdge(ZIMEdge* iEdge) {
  if (!iEdge) return false;
  if (_Chain.edges.Contains(iEdge)) return true;
  if (IsClosed()) return false;
  for (short end : {kAtEnd, kAtStart}) {
    const std::optional<Link> link =
        _Chain.edges.IsEmpty() ? MakeLink(iEdge, 1) : MakeLinkFrom(GetVertexAt(end), iEdge, end);
    if (link) {
      Attach(*link, end);
      return true;
    }
  }
  return false;
}

ZIMVertex* ZIMTopPropagationEdge::Link::GetVertexAt(short iEnd) const {
  return edge->GetVertex(iEnd == orientation ? kSideEnd : kSideStart);
}

bool ZIMTopPropagationEdge::Link::HasSurfacesOf(const Link& iOther) const {
  return sideOne->GetSurface() == iOther.sideOne->GetSurface() && sideTwo->GetSurface() == iOther.sideTwo->GetSurface();
}

ZIMTopPropagationEdge::Link ZIMTopPropagationEdge::GetLinkAt(int iPosition) const {
  return {_Chain.edges[iPosition], static_cast<short>(_Chain.orientations[iPosition]), _Chain.sideOneFaces[iPosition],
          _Chain.sideTwoFaces[iPosition]};
}

ZIMVertex* ZIMTopPropagationEdge::GetVertexAt(short iEnd) const {
  return _Chain.edges.IsEmpty() ? nullptr : GetEndLink(iEnd).GetVertexAt(iEnd);
}

/// Nothing unless the edge has exactly two faces in the shell.
std::optional<ZIMTopPropagationEdge::Link> ZIMTopPropagationEdge::MakeLink(ZIMEdge* iEdge, short iOrientation) const {
  ZIMFace* faces[2];
  if (!_Settings.shell || ZIMTopTools::GetBnddFacesOnShell(iEdge, _Settings.shell, _Settings.body, faces, 2) != 2) {
    return std::nullopt;
  }
  const int side = iOrientation * iEdge->GetSideOnFace(faces[0]) * GetSideFaceVsShell(_Settings.shell, faces[0]);
  if (side == kSideRight) std::swap(faces[0], faces[1]);
  return Link{iEdge, iOrientation, faces[0], faces[1]};
}

/// The edge as it would prolong a chain whose end iEnd is the vertex.
std::optional<ZIMTopPropagationEdge::Link> ZIMTopPropagationEdge::MakeLinkFrom(const ZIMVertex* iVertex, ZIMEdge* iEdge,
                                                                               short iEnd) const {
  const short side = iVertex->GetSideOnEdge(iEdge);
  return side == kSideUnknown ? std::nullopt : MakeLink(iEdge, side * iEnd);
}

std::optional<ZIMTopPropagationEdge::Link> ZIMTopPropagationEdge::FindContinuation(const Link& iLink,
                                                                                   short iEnd) const {
  if (!_Continuations) return WorkOutContinuation(iLink, iEnd);
  // It reads the link's edge and the vertex at that end alone, beside the settings and the chain's convexity.
  std::vector<KeptContinuations::Answer>& answers = _Continuations->AnswersNow(iLink.edge);
  KeptContinuations::Question question{.edge = iLink.edge,
                                       .vertex = iLink.GetVertexAt(iEnd),
                                       .end = iEnd,
                                       .convexity = _Chain.sharpness.convexity,
                                       .body = _Settings.body,
                                       .shell = _Settings.shell,
                                       .keepEdges = _Settings.keepEdges};
  const auto found = std::ranges::find(answers, question, &KeptContinuations::Answer::question);
  if (found != answers.end()) return found->continuation;
  std::optional<Link> continuation = WorkOutContinuation(iLink, iEnd);
  answers.push_back({std::move(question), continuation});
  return continuation;
}

std::optional<ZIMTopPropagationEdge::Link> ZIMTopPropagationEdge::WorkOutContinuation(const Link& iLink,
                                                                                      short iEnd) const {
  const ZIMVertex* vertex = iLink.GetVertexAt(iEnd);
  // Each edge leaves the vertex the same way for every turn into or out of it, here and under the answers kept.
  if (_Continuations) return FindContinuationIn(_Continuations->StarAt(vertex, _Settings.body), iLink, iEnd);
  Star own(vertex, _Settings.body);
  return FindContinuationIn(own, iLink, iEnd);
}

std::optional<ZIMTopPropagationEdge::Link> ZIMTopPropagationEdge::FindContinuationIn(Star& ioStar, const Link& iLink,
                                                                                     short iEnd) const {
  const ZIMVertex* vertex = ioStar.turns.GetVertex();
  std::optional<Link> continuation;
  for (ZIMEdge* edge : ioStar.edges) {
    if (edge == iLink.edge || _Settings.keepEdges.Contains(edge)) continue;
    if (ioStar.turns.EvalSharpness(iLink.edge, edge) != kSmooth) continue;
    const std::optional<Link> link = MakeLinkFrom(vertex, edge, iEnd);
    if (!link) continue;
    const ZIMTopSharpness sharpness = edge->GetSharpness(link->sideOne, link->sideTwo, _Settings.shell);
    if (sharpness.kind == kSmooth || sharpness.convexity != _Chain.sharpness.convexity) continue;
    if (continuation) return std::nullopt;
    continuation = link;
  }
  return continuation;
}

/// The links that lead smoothly from that end of the chain up to the edge; none when it is not reached.
std::vector<ZIMTopPropagationEdge::Link> ZIMTopPropagationEdge::FindPathTo(const ZIMEdge* iEdge, short iEnd) const {
  std::unordered_set<const ZIMEdge*> met(_Chain.edges.begin(), _Chain.edges.end());
  std::vector<Link> path;
  for (std::optional<Link> link = FindContinuation(GetEndLink(iEnd), iEnd); link && met.insert(link->edge).second;
       link = FindContinuation(*link, iEnd)) {
    path.push_back(*link);
    if (link->edge == iEdge) return path;
  }
  return {};
}

void ZIMTopPropagationEdge::Attach(const Link& iLink, short iEnd) {
  if (iEnd == kAtEnd) {
    _Chain.edges.Append(iLink.edge);
    _Chain.orientations.Append(iLink.orientation);
    _Chain.sideOneFaces.Append(iLink.sideOne);
    _Chain.sideTwoFaces.Append(iLink.sideTwo);
    return;
  }
  _Chain.edges.InsertAt(1, iLink.edge);
  _Chain.orientations.InsertAt(1, iLink.orientation);
  _Chain.sideOneFaces.InsertAt(1, iLink.sideOne);
  _Chain.sideTwoFaces.InsertAt(1, iLink.sideTwo);
}

void ZIMTopPropagationEdge::ReachSeed(ZIMEdge* iSeed) {
  if (AddEdge(iSeed)) return;
  const std::vector<Link> forwards = FindPathTo(iSeed, kAtEnd);
  const std::vector<Link> backwards = FindPathTo(iSeed, kAtStart);
  const bool goesBack = !backwards.empty() && (forwards.empty() || backwards.size() < forwards.size());
  for (const Link& link : goesBack ? backwards : forwards) Attach(link, goesBack ? kAtStart : kAtEnd);
}

void ZIMTopPropagationEdge::Propagate(short iEnd) {
  // The chain grows at that end alone, whose link is the last one attached, and closes when it reaches the other end's
  // vertex. The edges met so far are the chain's own, which it searches in place.
  const ZIMVertex* other = GetVertexAt(-iEnd);
  for (Link last = GetEndLink(iEnd); !other || last.GetVertexAt(iEnd) != other;) {
    const std::optional<Link> next = FindContinuation(last, iEnd);
    if (!next || _Chain.edges.Contains(next->edge)) return;
    if (_Settings.type == Type::kMinimal && !next->HasSurfacesOf(last)) return;
    Attach(*next, iEnd);
    last = *next;
  }
}
