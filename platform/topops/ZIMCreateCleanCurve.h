#pragma once

#include <memory>

#include "base/ZIMList.h"
#include "topology/topology_types.h"

ZIM_DECLARE_LIST(ZIMFilletRadius);
class ZIMLaw;

/// The radius law of a variable fillet along its clean curve, in pieces: one piece per edge of the clean wire. None of
/// its answers is null.
class ZIMVariableFilletLaw {
 public:
  ZIMVariableFilletLaw(const ZIMVariableFilletLaw&) = delete;
  ZIMVariableFilletLaw& operator=(const ZIMVariableFilletLaw&) = delete;
  ~ZIMVariableFilletLaw();

  /// The piece (from 1) that lies on edge iEdge (from 0) of the clean wire.
  int GetPieceOfEdge(int iEdge) const;
  /// The guide curve of a piece.
  ZIMCurve* GetCurve(int iPiece) const;
  /// The radius over the whole chain.
  ZIMLaw* GetLaw() const;
  /// From the piece's curve parameter to the parameter of the radius law.
  ZIMLaw* GetMapping(int iPiece) const;

 private:
  ZIMVariableFilletLaw() = default;
};

/// Tools that steer the spine of a variable fillet. Only declared: the clean-curve builder ignores them.
class ZIMVariableFilletSpineTools;

/// Makes the guide and the radius law of a variable fillet, or of a sweep, from a chain of edges or a wire and the
/// radii placed on it. The law outlives the builder; the wire is a domain of the body it is made in.
class ZIMCreateCleanCurve {
 public:
  ZIMCreateCleanCurve(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, const ZIMListPtrZIMEdge& iEdges,
                      ZIMGeoFactory* iFactory);
  ZIMCreateCleanCurve(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMWire* iWire, ZIMGeoFactory* iFactory);
  ZIMCreateCleanCurve(const ZIMCreateCleanCurve&) = delete;
  ZIMCreateCleanCurve& operator=(const ZIMCreateCleanCurve&) = delete;
  ~ZIMCreateCleanCurve();

  /// The radii, which stay the caller's.
  void AddListOfFilletRadius(const ZIMListPtrZIMFilletRadius& iRadii);
  void AddLaw(ZIMLaw* iLaw);
  void SetRadiusLawMode(int iMode);
  void SetContinuityMode(int iMode);
  /// Ignored.
  void SetSpineTools(ZIMVariableFilletSpineTools* iTools);

  /// Null when no law can be made.
  std::unique_ptr<ZIMVariableFilletLaw> ComputeCleanCurve();
  /// The clean wire, a new domain of the body; null without law.
  ZIMWire* CreateWire(ZIMBody* ioBody);
  bool IsClosed() const;
};
