#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXVirtual.h"
#include "geometry/ZIMCrvParam.h"
#include "ribbon/model/ribbon_types.h"

/// What a cut point is on one track. It owns nothing.
struct ZIMPointOnSupport {
  ZIMVertex* vertex = nullptr;
  /// The edge that was split here to keep the tracks in step.
  ZIMEdge* splitEdge = nullptr;
  /// The piece that starts here; for the last point, the one that ends here.
  ZIMEdge* trackEdge = nullptr;
  /// Set when the support's own border made the cut.
  ZIMTopRibSupport* support = nullptr;
};

/// The storage of the cut points of one computation: a row per point, a column per track, both from 0. The usual
/// few rows of the usual two tracks lie inside it.
class ZIMArrayOfPointOnSupport {
 public:
  /// With room for that many rows, none in use.
  ZIMArrayOfPointOnSupport(int iNbRows, int iNbColumns) : _NbColumns(iNbColumns) { ReserveRows(iNbRows); }

  int GetNbRows() const { return _NbRows; }
  void SetNbRows(int iNbRows) { _NbRows = iNbRows; }
  /// Makes room for that many empty rows after those in use.
  void ReserveRows(int iCount) {
    const std::size_t size = static_cast<std::size_t>((_NbRows + iCount) * _NbColumns);
    if (size > _Cells.size()) _Cells.resize(size);
  }
  void CleanRows() {
    _Cells.clear();
    _NbRows = _NbColumns = 0;
  }
  ZIMPointOnSupport& At(int iRow, int iColumn) {
    const auto index = static_cast<std::size_t>(iRow * _NbColumns + iColumn);
    if (index >= _Cells.size()) throw std::out_of_range("ZIMArrayOfPointOnSupport::At");
    return _Cells[index];
  }

 private:
  int _NbRows = 0;
  int _NbColumns;
  ZIMInlineVector<ZIMPointOnSupport, 16> _Cells;
};

/// A place along a geometric section at which all its tracks are to be cut. Here tracks count from 1.
class ZIMPointOnNuplet {
 public:
  ZIM_POOLED_ALLOCATION(ZIMPointOnNuplet);

  ZIMPointOnNuplet(int iNbTracks, ZIMArrayOfPointOnSupport* iTable, int iRow, ZIMTopRibGeoNuplet* iGeoNuplet);
  /// Becomes the two as one point, in the row of the one of more tracks, this one's on a tie; where both have a say,
  /// this one wins. The other keeps its fields, and its row is the merged one when it is the one of more tracks.
  void Absorb(const ZIMPointOnNuplet& iOther);
  virtual ~ZIMPointOnNuplet() = default;

  /// Places the point between two pieces of a track, either of which may be null. iTrackOrientation is the
  /// geometric section's orientation of that track, which the caller reads once for all the points of the track.
  virtual void SetOnTrack(ZIMTopRibSupport* iSupport, int iTrack, ZIMEdge* iBefore, ZIMEdge* iAfter,
                          ZIMCurve* iTrackCurve, short iTrackOrientation);

  ZIMTopRibGeoNuplet* GetGeoNuplet() const { return _GeoNuplet; }
  /// The track that the parameter lies on.
  int GetTrackIndex() const { return _TrackIndex; }
  const ZIMCrvParam& GetParam() const { return _Param; }
  void SetParam(const ZIMCrvParam& iParam) { _Param = iParam; }

  /// Without table these report, and the answer is null.
  ZIMVertex* GetVertex(int iTrack) const;
  void SetVertex(int iTrack, ZIMVertex* iVertex);
  ZIMEdge* GetSplitEdge(int iTrack) const;
  void SetSplitEdge(int iTrack, ZIMEdge* iEdge);
  ZIMEdge* GetTrackEdge(int iTrack) const;
  void SetTrackEdge(int iTrack, ZIMEdge* iEdge);
  ZIMTopRibSupport* GetSupport(int iTrack) const;

 private:
  int _NbTracks = 0;
  ZIMArrayOfPointOnSupport* _Table = nullptr;
  int _Row = 0;
  int _TrackIndex = 0;
  ZIMCrvParam _Param;
  ZIMTopRibGeoNuplet* _GeoNuplet = nullptr;
};

/// The order of the points of one geometric section along its common direction, for one sort of them: -1, 0 or 1 for
/// two points. Two points on one track are ordered by their parameters there, others by their parameters on the
/// section's reference track, which a point's own is taken to once, when the order first needs it; so the section's
/// reference track and the orientation of each track are read once. What is read is kept for as long as the order
/// lives, which must not outlive the sort: neither the points' parameters nor the section may change meanwhile.
class ZIMPointOnNupletOrder {
 public:
  int operator()(const ZIMPointOnNuplet* iFirst, const ZIMPointOnNuplet* iSecond);

 private:
  ZIMCrvParam GetParamOnReference(const ZIMPointOnNuplet* iPoint, int iReference);
  short GetOrientation(ZIMTopRibGeoNuplet& iGeometry, int iTrack);

  struct OnReference {
    const ZIMPointOnNuplet* point;
    ZIMCrvParam param;
  };
  struct TrackOrientation {
    int track;
    short orientation;
  };
  /// A section mostly has a few cut points, and two or three tracks.
  ZIMInlineVector<OnReference, 8> _OnReference;
  ZIMInlineVector<TrackOrientation, 4> _Orientations;
  std::optional<int> _Reference;
};

/// The cut points of one computation, which it owns.
class ZIMListPtrZIMPointOnNuplet : public ZIMList<std::unique_ptr<ZIMPointOnNuplet>> {
 public:
  /// Replaces that many consecutive points by one.
  void MergePoints(int iPosition, int iCount);
};
