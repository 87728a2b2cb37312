#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopOperator.h"
#include "topology/ZIMTopSharpness.h"

/// The chain of edges that a selection of seed edges stands for.
///
/// From each end the chain goes on to the one other edge that continues it smoothly, has two faces in the shell, is not
/// smooth itself and has the seed's convexity. It stops where there is none or several, or when it closes. With
/// `kMinimal` it crosses only the vertices that merely divide an edge, and those on the way to a further seed.
/// The cost follows the chain, not the body.
class ZIMTopPropagationEdge : public ZIMTopOperator {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopPropagationEdge);

  using Type = ZIMBody::ZIMPropagationTypePr3;

  ZIMTopPropagationEdge(ZIMGeoFactory* iFactory, const ZIMTopData& iData) : ZIMTopOperator(iFactory, iData) {}
  /// A new operator with the same settings and the same chain.
  std::unique_ptr<ZIMTopPropagationEdge> Duplicate();

  // Settings

  /// The shell of another body is forgotten.
  void SetBody(ZIMBody* iBody);
  void SetPropagationType(Type iType) { _Settings.type = iType; }
  void AddSeed(ZIMEdge* iEdge);
  /// Replaces the seeds. Without a shell, that of the seed is found.
  void Set(ZIMBody* iBody, ZIMEdge* iSeed, Type iType, ZIMShell* iShell = nullptr);
  /// The chain never goes on to one of these.
  void SetKeepEdges(const ZIMListPtrZIMEdge& iEdges) { _Settings.keepEdges = iEdges; }

  /// There is nothing to prepare.
  void Init() {}
  /// Throws "TopOpIntBadTopology" unless there is a seed, and it has exactly two faces in the shell.
  int RunOperator() override;

  // The chain; empty before the run. The lists run in step, one entry per edge.

  const ZIMListPtrZIMEdge& GetEdges() const { return _Chain.edges; }
  /// +1 for an edge that runs with the chain, as the first seed does.
  const ZIMRawCollint& GetOrientations() const { return _Chain.orientations; }
  /// Side one is the left of the chain, about the normal that points into the matter.
  const ZIMListPtrZIMFace& GetSideOneFaces() const { return _Chain.sideOneFaces; }
  const ZIMListPtrZIMFace& GetSideTwoFaces() const { return _Chain.sideTwoFaces; }
  /// Appends the chain's edges.
  void GetBoundingCells(ZIMListPtrZIMCell& oCells) const { oCells.Append(_Chain.edges); }

  /// The two are one when the chain is closed.
  ZIMVertex* GetStartVertex() const { return GetVertexAt(kAtStart); }
  ZIMVertex* GetEndVertex() const { return GetVertexAt(kAtEnd); }
  bool IsClosed() const { return GetStartVertex() && GetStartVertex() == GetEndVertex(); }

  ZIMBody* GetBody() const { return _Settings.body; }
  ZIMShell* GetShell() const { return _Settings.shell; }
  /// That of the first seed, in the shell.
  ZIMTopSharpness GetSharpness() const { return _Chain.sharpness; }

  // Editing the chain

  /// A closed chain opens there; an open one may be left with a gap.
  void RemoveEdge(ZIMEdge* iEdge);
  /// Joins the edge at the end that it touches, tangent or not. True when it is in the chain afterwards.
  bool AddEdge(ZIMEdge* iEdge);

 private:
  static constexpr short kAtStart = -1;
  static constexpr short kAtEnd = 1;

  struct Settings {
    ZIMBody* body = nullptr;
    ZIMShell* shell = nullptr;
    Type type = Type::kTangency;
    ZIMListPtrZIMEdge seeds;
    ZIMListPtrZIMEdge keepEdges;

    bool operator==(const Settings& iOther) const;
  };
  struct Chain {
    ZIMListPtrZIMEdge edges;
    ZIMRawCollint orientations;
    ZIMListPtrZIMFace sideOneFaces;
    ZIMListPtrZIMFace sideTwoFaces;
    ZIMTopSharpness sharpness;
  };
  /// One entry of the chain.
  struct Link {
    ZIMEdge* edge;
    short orientation;
    ZIMFace* sideOne;
    ZIMFace* sideTwo;

    ZIMVertex* GetVertexAt(short iEnd) const;
    /// Whether the two lie between the same surfaces, as the parts of one edge do.
    bool HasSurfacesOf(const Link& iOther) const;
  };

  Link GetLinkAt(int iPosition) const;
  Link GetEndLink(short iEnd) const { return GetLinkAt(iEnd == kAtEnd ? _Chain.edges.Size() : 1); }
  ZIMVertex* GetVertexAt(short iEnd) const;
  std::optional<Link> MakeLink(ZIMEdge* iEdge, short iOrientation) const;
  std::optional<Link> MakeLinkFrom(const ZIMVertex* iVertex, ZIMEdge* iEdge, short iEnd) const;
  std::optional<Link> FindContinuation(const Link& iLink, short iEnd) const;
  std::vector<Link> FindPathTo(const ZIMEdge* iEdge, short iEnd) const;
  void Attach(const Link& iLink, short iEnd);
  void ReachSeed(ZIMEdge* iSeed);
  void Propagate(short iEnd);

  struct KeptChains;
  struct Star;
  struct KeptContinuations;
  friend class ZIMChainMemoScope;

  /// The continuation that FindContinuation worked out for that end of the link.
  std::optional<Link> WorkOutContinuation(const Link& iLink, short iEnd) const;
  /// The same, among the edges of the star of the vertex at that end.
  std::optional<Link> FindContinuationIn(Star& ioStar, const Link& iLink, short iEnd) const;

  Settings _Settings;
  Chain _Chain;
  /// The continuations shared under a live ZIMChainMemoScope, while a chain on a modifiable body is grown; else null.
  KeptContinuations* _Continuations = nullptr;
};

/// While one lives, the chains grown on modifiable bodies of the factory share the continuations they find: a chain
/// that leaves an edge at a vertex where an earlier one left it, in the same body and shell, with the same keep edges
/// and the same convexity, takes the continuation found there, as long as neither the topology (the topology clock),
/// nor the geometry (the factory's in-place edits), nor a kind of sharpness stored on an edge has changed since. The
/// chains from the seeds round one loop pass the same edge ends. Under the same conditions they share the edges at a
/// vertex in a body and the ways those leave it, which a chain running the other way round the loop meets again. A
/// body's domains move no clock: whoever opens a scope adds and removes none while it lives. Scopes nest; the
/// continuations are let go when the outermost one ends.
class ZIMChainMemoScope {
 public:
  explicit ZIMChainMemoScope(ZIMGeoFactory* iFactory);
  ZIMChainMemoScope(const ZIMChainMemoScope&) = delete;
  ZIMChainMemoScope& operator=(const ZIMChainMemoScope&) = delete;
  ~ZIMChainMemoScope();

 private:
  ZIMGeoFactory* _Factory;
};

std::unique_ptr<ZIMTopPropagationEdge> ZIMCreatePropagationEdge(ZIMGeoFactory* iFactory, const ZIMTopData& iData);
/// Ready to run. Seeds that are not edges are ignored.
std::unique_ptr<ZIMTopPropagationEdge> ZIMCreatePropagationEdge(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                ZIMBody* iBody, const ZIMListPtrZIMCell& iSeeds,
                                                                ZIMTopPropagationEdge::Type iType);
