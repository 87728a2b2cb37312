#pragma once

#include <memory>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMMathPoint.h"
#include "topology/topology_types.h"

/// A chain of oriented edges as one path, measured by arc length. A position on it is an edge index, counted from the
/// offset plus 1, and a parameter of that edge's curve. A direction is 1 towards the chain's end, else towards its
/// start. A query about a position that is not on the chain answers false.
class WireUtilities {
 public:
  /// An orientation is +1 for an edge that runs with the chain. Null unless the edges form one wire.
  static std::unique_ptr<WireUtilities> CreateWireUtilities(const ZIMListPtrZIMEdge& iEdges,
                                                            const ZIMRawCollint& iOrientations, int iOffset,
                                                            ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig);
  virtual ~WireUtilities() = default;

  /// The position at a length, not negative, from another. False beyond an end, or more than once round.
  bool CalcPosition(int iIndex, const ZIMCrvParam& iParam, double iLength, int iDir, int& oIndex,
                    ZIMCrvParam& oParam) const;
  /// The length from one position to another. On one edge, the direction plays no part.
  bool CalcCrvDistance(int iIndex1, const ZIMCrvParam& iParam1, int iIndex2, const ZIMCrvParam& iParam2, int iDir,
                       double& oLength) const;
  /// The length of one edge.
  bool GetLength(int iIndex, double& oLength) const;

  /// The point, the tangent along the chain, and +1 when the parameter grows along the chain. Any output may be null.
  bool Evaluate(int iIndex, const ZIMCrvParam& iParam, ZIMMathPoint* oPoint, ZIMMathDirection* oTangent,
                short* oOrientation) const;
  bool GetExtremity(bool iStart, int& oIndex, ZIMCrvParam& oParam, ZIMMathPoint* oPoint,
                    ZIMMathDirection* oTangent) const;

  /// On the first edge that meets the surface, the crossing nearest the point.
  bool FindIntersection(ZIMSurface* iSurface, const ZIMMathPoint& iPoint, int& oIndex, ZIMCrvParam& oParam) const;
  /// The first edge near the face that meets its surface exactly once. This index is counted without the offset.
  bool IntersectionIndex(ZIMFace* iFace, int& oIndex, ZIMCrvParam* oParam, ZIMSurParam* oSurParam,
                         ZIMEdge*& oEdge) const;

  /// On a closed chain, takes an index just beyond one end round to the other.
  void GetValidEdgeIndex(int& ioIndex) const;

  /// Whether the last edge ends where the first begins.
  bool IsClosed() const { return _IsClosed; }
  /// The length of the whole chain.
  double GetTotalLength() const { return _TotalLength; }
  /// The number of edges, and the offset of the indices: the first edge has the index offset + 1.
  int GetNbEdges() const { return static_cast<int>(_Links.size()); }
  int GetOffset() const { return _Offset; }

 private:
  struct Link {
    ZIMEdge* edge;
    const ZIMCurve* curve;
    ZIMMassProperties1D lengths;
    ZIMCrvLimits limits;
    short orientation;  ///< +1 when the parameter grows along the chain.
    double length;

    /// The end by which a walk in that direction leaves it.
    ZIMCrvParam GetExit(int iStep) const { return orientation == iStep ? limits.GetHigh() : limits.GetLow(); }
    double GetLengthBetween(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const {
      return std::abs(lengths.GetLength(iA, iB));
    }
  };

  WireUtilities(int iOffset, bool iIsClosed, ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig)
      : _Offset(iOffset), _IsClosed(iIsClosed), _Factory(iFactory), _Config(iConfig) {}

  bool CalcLengths(const ZIMListPtrZIMEdge& iEdges, const ZIMRawCollint& iOrientations);
  /// Null for an index that is not on the chain.
  const Link* GetLink(int iIndex) const;
  const Link* GetLinkHolding(int iIndex, const ZIMCrvParam& iParam) const;
  int GetNextIndex(int iIndex, int iStep) const;

  std::vector<Link> _Links;
  double _TotalLength = 0;
  int _Offset;
  bool _IsClosed;
  ZIMGeoFactory* _Factory;
  ZIMSoftwareConfiguration* _Config;
};
