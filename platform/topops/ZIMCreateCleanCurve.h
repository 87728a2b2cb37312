#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMList.h"
#include "math/ZIMMathPolynomialX.h"
#include "topology/topology_types.h"

ZIM_DECLARE_LIST(ZIMFilletRadius);
class ZIMLaw;

/// The radius law of a variable fillet along its clean curve, in pieces: one piece per edge of the clean wire, in the
/// order of the chain. The law runs over [0, 1], the length along the chain from its start divided by the chain's
/// length; the mapping of a piece takes a parameter of its curve to that length. It holds a reference on each curve,
/// mapping and law, which stay in their factory. None of its answers is null.
class ZIMVariableFilletLaw {
 public:
  ZIMVariableFilletLaw(const ZIMVariableFilletLaw&) = delete;
  ZIMVariableFilletLaw& operator=(const ZIMVariableFilletLaw&) = delete;
  ~ZIMVariableFilletLaw();

  int GetNbPieces() const { return static_cast<int>(_Pieces.size()); }
  /// The piece (from 1) that lies on edge iEdge (from 0) of the clean wire. An edge outside the wire throws
  /// "TopOpIntRibbonInternalError".
  int GetPieceOfEdge(int iEdge) const;
  /// The guide curve of a piece: the curve of its edge. A piece outside the law throws "TopOpIntRibbonInternalError".
  ZIMCurve* GetCurve(int iPiece) const;
  /// The radius over the whole chain.
  ZIMLaw* GetLaw() const { return _Law; }
  /// From the piece's curve parameter to the parameter of the radius law.
  ZIMLaw* GetMapping(int iPiece) const;

 private:
  friend class ZIMCreateCleanCurve;

  struct Piece {
    ZIMEdgeCurve* curve = nullptr;
    ZIMLaw* mapping = nullptr;
  };

  ZIMVariableFilletLaw(ZIMLaw* iLaw, std::vector<Piece> iPieces);
  const Piece& GetPiece(int iPiece) const;

  ZIMLaw* _Law;
  std::vector<Piece> _Pieces;
};

/// Tools that steer the spine of a variable fillet. Only declared: the clean-curve builder ignores them.
class ZIMVariableFilletSpineTools;

/// Makes the guide and the radius law of a variable fillet, or of a sweep, from a chain of edges or a wire and the
/// radii placed on it. The law outlives the builder; the wire is a domain of the body it is made in.
///
/// The edges must make one chain, open or closed. Each radius is placed on the chain at its location: a vertex of it,
/// or an edge at the ratio of its length from its start; a radius whose cell is off the chain is not used. Between
/// two radii the law goes linearly in length along the chain with the linear radius-law mode and the plain continuity
/// mode, and smoothly otherwise, with the slopes given (per unit length) or else those of the neighbouring radii;
/// beyond the first and the last radius it keeps their values on an open chain, and goes from the last to the first on
/// a closed one. A law added instead of radii is spread over the chain from its low bound to its high bound.
class ZIMCreateCleanCurve {
 public:
  /// The chain is read from its edges alone: the configuration and the body are not kept.
  ZIMCreateCleanCurve(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, const ZIMListPtrZIMEdge& iEdges,
                      ZIMGeoFactory* iFactory);
  ZIMCreateCleanCurve(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMWire* iWire, ZIMGeoFactory* iFactory);
  ZIMCreateCleanCurve(const ZIMCreateCleanCurve&) = delete;
  ZIMCreateCleanCurve& operator=(const ZIMCreateCleanCurve&) = delete;
  ~ZIMCreateCleanCurve();

  /// The radii, which stay the caller's.
  void AddListOfFilletRadius(const ZIMListPtrZIMFilletRadius& iRadii);
  /// A law of the radius over the chain, used when no radius is given; it stays in its factory.
  void AddLaw(ZIMLaw* iLaw);
  static constexpr int kLinearRadiusLaw = 0;
  static constexpr int kSmoothRadiusLaw = 1;
  /// kLinearRadiusLaw or kSmoothRadiusLaw.
  void SetRadiusLawMode(int iMode) { _RadiusLawMode = iMode; }
  static constexpr int kPlainContinuity = 0;
  /// Asks for a tangent-continuous law, whatever the radius-law mode.
  static constexpr int kSmoothContinuity = 1;
  /// kPlainContinuity or kSmoothContinuity.
  void SetContinuityMode(int iMode) { _ContinuityMode = iMode; }
  /// Ignored.
  void SetSpineTools(ZIMVariableFilletSpineTools*) {}

  /// Null when no law can be made: the edges make no single chain of some length, no radius lies on it, or a factory
  /// is missing.
  std::unique_ptr<ZIMVariableFilletLaw> ComputeCleanCurve();
  /// The clean wire, a new domain of the body: one edge per edge of the chain, in its order and direction, on the
  /// same curve and between the same parameters; null before a law was computed or without body.
  ZIMWire* CreateWire(ZIMBody* ioBody);
  /// The chain closes; false before a law was computed.
  bool IsClosed() const { return _IsClosed; }

 private:
  /// One edge of the chain, in the chain's direction.
  struct Span {
    ZIMEdge* edge = nullptr;
    /// +1 when the chain runs from the edge's start to its end.
    short orientation = 1;
    ZIMEdgeCurve* curve = nullptr;
    double from = 0, to = 0;
    /// Along the chain, at its start and its end.
    double start = 0, end = 0;
  };
  /// A radius placed on the chain, at a length divided by the chain's length.
  struct Knot {
    double place = 0;
    double value = 0;
    std::optional<double> slope;
  };

  bool ReadChain();
  std::optional<double> Locate(const ZIMFilletRadius& iRadius) const;
  std::vector<Knot> PlaceRadii() const;
  /// Of the knots sorted by place, one for each place: of two within iApart, the later one given.
  static std::vector<Knot> KeepLastAtEachPlace(const std::vector<Knot>& iKnots, double iApart);
  /// On a closed chain the start and the end are one place: a knot at the end goes to the start, and replaces only one
  /// that lies there.
  static void MoveEndToStart(std::vector<Knot>& ioKnots, double iApart);
  /// A polynomial of the law and the place along the chain where it starts; it runs to the next span's start.
  using LawSpan = std::pair<double, ZIMMathPolynomialX>;

  ZIMLaw* CreateRadiusLaw(const std::vector<Knot>& iKnots) const;
  std::vector<Knot> KnotsAroundTurn(const std::vector<Knot>& iKnots) const;
  /// The slope of the law at that knot: the one given, or that of the chord between its neighbours.
  double SlopeAt(const std::vector<Knot>& iKnots, std::size_t iKnot) const;
  std::vector<LawSpan> SpansThrough(const std::vector<Knot>& iKnots, bool iIsSmooth) const;
  ZIMLaw* CreateLawOnChain(const std::vector<LawSpan>& iSpans) const;
  ZIMLaw* CreateMapping(const Span& iSpan) const;

  ZIMListPtrZIMEdge _Edges;
  ZIMGeoFactory* _Factory;
  ZIMListPtrZIMFilletRadius _Radii;
  ZIMLaw* _GivenLaw = nullptr;
  int _RadiusLawMode = kLinearRadiusLaw;
  int _ContinuityMode = kPlainContinuity;

  std::vector<Span> _Spans;
  double _Length = 0;
  bool _IsClosed = false;
  bool _IsComputed = false;
};
