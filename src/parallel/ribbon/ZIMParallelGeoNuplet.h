#pragma once

#include <array>
#include <memory>
#include <vector>

#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathVector2D.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"

class ZIMConnectPiece;
class ZIMPoint;
class ZIMXParam;

/// The geometry of a parallel section, shared by the sections cut from one piece of a connect's solution.
///
/// Track 0 is the guide: the curve of a wire edge, or the point of a wire reduced to a point. Track 1 is the parallel:
/// the piece's track on the face, or a curve imposed on transition, coupled and connection sections. The parallel of a
/// geometric section with explicit limits runs between the two parameters recorded for it, whatever the curve's own
/// limits; otherwise a change of an end of track 1 changes the curve's limits.
///
/// Tracks are computed on first use and cached, each with a reference held. A copy shares the cache of its source, so
/// that a track computed through either is seen by both; the cache lives as long as one of them. The piece is kept
/// alive as long as the geometric section. Track indices are 0 and 1; any other throws kCodeBadSupportIndex.
class ZIMParallelGeoNuplet : public ZIMTopRibGeoNuplet {
 public:
  /// Track 0 is the guide's, track 1 the parallel's.
  static constexpr int kGuideTrack = 0;
  static constexpr int kParallelTrack = 1;
  /// What the guide is.
  static constexpr int kGuidePoint = 0;
  static constexpr int kGuideCurve = 1;
  static constexpr int kGuideEmpty = -1;

  /// On the guide curve, which takes a reference. iSolution is null for a geometric section that carries only the
  /// guide until its parallel is imposed.
  ZIMParallelGeoNuplet(ZIMConnectPiece* iSolution, ZIMGeoFactory* iFactory, ZIMCurve* iGuide, int iOrientation);
  /// On the guide point, which takes a reference.
  ZIMParallelGeoNuplet(ZIMConnectPiece* iSolution, ZIMGeoFactory* iFactory, ZIMPoint* iGuide, int iOrientation);
  /// Shares the source's piece, factory, orientation, guide kind and track cache. Explicit limits, the coupled mark,
  /// the reference p-curve and the tolerance start cleared. A null source gives an empty geometric section.
  explicit ZIMParallelGeoNuplet(const ZIMParallelGeoNuplet* iSource);
  ZIMParallelGeoNuplet(const ZIMParallelGeoNuplet&) = delete;
  ZIMParallelGeoNuplet& operator=(const ZIMParallelGeoNuplet&) = delete;
  ~ZIMParallelGeoNuplet() override;

  // ---- Tracks

  int GetDimension() const override { return 2; }
  /// The cached geometry, else ComputeTrack's, which is then cached.
  ZIMGeometry* GetTrack(int iTrack) override;
  /// Caches a curve or a point; any other geometry throws "TopOpIntInvalidInput" (id 51).
  void SetTrack(int iTrack, ZIMGeometry* iGeometry) override;
  short GetTrackDimension(int iTrack) override;
  /// The first p-curve under a curve track whose guide and parallel are curves; with explicit limits the recorded
  /// reference p-curve is preferred.
  ZIMPCurve* GetReference(int iTrack) override;
  /// Track 1 is the piece's curve (null without piece); track 0 the guide.
  virtual ZIMGeometry* ComputeTrack(int iTrack);

  // ---- Ends and orientations

  /// A parameter that stays the geometric section's, or null.
  const ZIMCrvParam* GetEndParam(int iTrack, int iSide) override;
  /// Track 0 records the guide's end on that side. Track 1 records it with explicit limits, and otherwise changes the
  /// limits of the curve and of its reference p-curve.
  void SetEndParam(int iTrack, int iSide, const ZIMCrvParam& iParam);
  /// The piece's direction is the common one. The guide's track follows the recorded guide ends when there are both,
  /// else the piece.
  short GetTrackOrientation(int iTrack) override;
  /// -1 when the orientation is 1, else 1, for a piece that runs along its guide; the other way for one that runs
  /// against it.
  int GetSide(int iTrack) override;
  int GetOrientation() const { return _Orientation; }

  /// The same place on the other track: through the piece, or without piece from the recorded guide ends.
  void GetPointOnTrack(int iFrom, const ZIMCrvParam& iParam, int iTo, ZIMCrvParam& oParam) override;
  /// Moves p onto the track's end when it lies beyond it within iTolerance, measured along the curve. False when it
  /// lies farther outside. True without both end parameters.
  bool AdjustParamToTrackEnds(const ZIMCrvParam& iParam, ZIMCurve* iCurve, int iTrack, double iTolerance,
                              ZIMCrvParam& oParam);

  // ---- Contacts and deformation

  /// The number of places of the track at the contact, within the tolerance: their parameters, the least distance to
  /// the contact and the track's curve. 0 when the contact is not on the track.
  int TestContactOnTrack(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, const ZIMXParam& iContact,
                         int iTrack, double iTolerance, double& oDistance, std::vector<ZIMCrvParam>& oParams,
                         ZIMCurve** oCurve);
  /// Moves the end of the parallel on that side to the new surface parameter, with the tangent when given, the other
  /// end staying, and records iParam as that end.
  void DeformEnd(int iSide, const ZIMCrvParam& iParam, const ZIMSurParam& iNewEnd, const ZIMMathVector2D* iTangent);

  // ---- Marks of imposed parallels

  ZIMConnectPiece* GetSolution() const { return _Solution.get(); }
  bool HasExplicitLimits() const { return _HasExplicitLimits; }
  void SetHasExplicitLimits(bool iHasExplicitLimits) { _HasExplicitLimits = iHasExplicitLimits; }
  /// The coupling that made it reported its start as coupled.
  bool IsCoupled() const { return _IsCoupled; }
  void SetCoupled(bool iIsCoupled) { _IsCoupled = iIsCoupled; }
  /// The first one given is kept.
  void SetReferencePCurve(ZIMPCurve* iPCurve);
  /// The tolerance of the edge that the coupling ran on.
  void SetEdgeTolerance(double iTolerance) { _EdgeTolerance = iTolerance; }
  double GetEdgeTolerance() const { return _EdgeTolerance; }

 private:
  /// The cache of tracks, shared by a geometric section and its copies. Each entry holds a reference.
  struct TrackCache {
    std::array<ZIMCurve*, 2> curves{};
    std::array<ZIMPoint*, 2> points{};
    ~TrackCache();
    void Release(int iTrack);
  };

  /// Of the given guide kind, with a new track cache that holds no guide yet.
  ZIMParallelGeoNuplet(int iGuideKind, ZIMConnectPiece* iSolution, ZIMGeoFactory* iFactory, int iOrientation);

  static int CheckedTrack(int iTrack);
  void Cache(int iTrack, ZIMGeometry* iGeometry);
  ZIMCrvParam* KeepParam(const ZIMCrvParam& iParam);
  void CheckReport(int iFrom, const ZIMCrvParam& iParam, int iTo, const ZIMCrvParam& iReported);

  int _GuideKind = kGuideEmpty;
  std::shared_ptr<TrackCache> _Tracks;
  std::unique_ptr<ZIMCrvParam> _GuideStart;
  std::unique_ptr<ZIMCrvParam> _GuideEnd;
  std::unique_ptr<ZIMCrvParam> _ParallelStart;
  std::unique_ptr<ZIMCrvParam> _ParallelEnd;
  /// The answers of GetEndParam, which stay valid as long as the geometric section.
  std::vector<std::unique_ptr<ZIMCrvParam>> _EndParams;
  std::shared_ptr<ZIMConnectPiece> _Solution;
  ZIMGeoFactory* _Factory = nullptr;
  int _Orientation = 1;
  bool _HasExplicitLimits = false;
  bool _IsCoupled = false;
  ZIMPCurve* _ReferencePCurve = nullptr;
  double _EdgeTolerance = 0;
};
