#pragma once

#include <array>
#include <optional>

#include "geometry/ZIMCrvParam.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"

/// The geometry of an intersection section: one edge curve, the track on both supports, with the two support surfaces
/// and the side of each on which the ribbon's matter lies.
///
/// Track 0 lies on support 1 (the left surface), track 1 on support 2 (the right surface); both are the edge curve. An
/// orientation of a surface is the support's orientation times the surface's in its face. The matter sides are -1, 0 or
/// +1, and those that a computation sets are opposite (or both 0). The curve, the surfaces, the references and the
/// factory are not owned; the curve belongs to the factory.
///
/// A track or side index other than 0 and 1 throws kCodeBadSupportIndex; an end other than -1 and +1 throws
/// kCodeImpossibleState. A null given to a setter is reported, and changes nothing.
class ZIMIntRibGeoNuplet : public ZIMTopRibGeoNuplet {
 public:
  /// Everything null or 0.
  ZIMIntRibGeoNuplet() = default;
  /// The base's settings and links, then every field, with copies of the end parameters. A null model is reported and
  /// gives an empty geometry.
  explicit ZIMIntRibGeoNuplet(const ZIMIntRibGeoNuplet* iModel);
  ZIMIntRibGeoNuplet(const ZIMIntRibGeoNuplet&) = delete;
  ZIMIntRibGeoNuplet& operator=(const ZIMIntRibGeoNuplet&) = delete;
  ~ZIMIntRibGeoNuplet() override;

  ZIMIntRibGeoNuplet* GetAsIntRibGeoNuplet() override { return this; }

  // ---- Tracks

  int GetDimension() const override { return 2; }
  /// The edge curve, for either track.
  ZIMGeometry* GetTrack(int iTrack) override;
  /// Takes an edge curve, whatever the index; any other geometry throws kCodeBadSupportIndex.
  void SetTrack(int iTrack, ZIMGeometry* iGeometry) override;
  short GetTrackDimension(int /*iTrack*/) override { return kEdgeDimension; }
  /// The p-curve recorded for that side, or null.
  ZIMPCurve* GetReference(int iTrack) override;
  void SetReference(int iTrack, ZIMPCurve* iCurve);
  /// The limit of the section on the edge curve at that end, whatever the track; null until it is set.
  const ZIMCrvParam* GetEndParam(int iTrack, int iEnd) override;
  /// Keeps a copy.
  void SetEndParam(int iEnd, const ZIMCrvParam& iParam);
  /// The matter side on the left surface (track 0) or on the right surface (track 1).
  int GetSide(int iTrack) override;

  // ---- The edge curve and the surfaces

  virtual void SetGeoFactory(ZIMGeoFactory* iFactory);
  virtual void SetLeftSurface(ZIMSurface* iSurface);
  virtual void SetRightSurface(ZIMSurface* iSurface);
  virtual void SetLeftSurfaceOrientation(int iOrientation) { _LeftSurfaceOrientation = iOrientation; }
  virtual void SetRightSurfaceOrientation(int iOrientation) { _RightSurfaceOrientation = iOrientation; }
  virtual void SetEdgeCurve(ZIMEdgeCurve* iCurve);
  virtual ZIMEdgeCurve* GetEdgeCurve() { return _EdgeCurve; }
  virtual void SetMatterSideOnLeftSurface(int iSide) { _LeftMatterSide = iSide; }
  virtual void SetMatterSideOnRightSurface(int iSide) { _RightMatterSide = iSide; }

  /// Whether the curve is the edge curve, or one that it contains. oOrientation, when given, gets +1 when that curve
  /// runs with the edge curve, -1 against it, and 0 when it is not contained. A null curve, or a geometry without edge
  /// curve, throws the ribbon internal error.
  bool IsContaining(ZIMCurve* iCurve, int* oOrientation = nullptr);
  /// +1 when the edge runs with the common direction of the tracks, -1 against it, 0 when its curve is not contained. A
  /// null edge is reported and gives 0.
  int GetRelativeOrientation(ZIMEdge* iEdge);

  // ---- What the computation found

  /// Set when some candidate curve of the intersection was rejected; the relimitation then checks that the ribbon
  /// does not go on beyond an extrapolation ribbon.
  virtual void SetPropagationBeyondExtrRibCheck(bool iIsNeeded) { _PropagationBeyondExtrRibCheck = iIsNeeded; }
  virtual bool GetPropagationBeyondExtrRibCheck() { return _PropagationBeyondExtrRibCheck; }
  /// The intersection's warning that the curve is an unstable, tangent solution; 0 when it is not.
  void SetTangentDesignInfo(int iInfo) { _TangentDesignInfo = iInfo; }
  int GetTangentDesignInfo() const { return _TangentDesignInfo; }

 private:
  ZIMGeoFactory* _Factory = nullptr;
  ZIMSurface* _LeftSurface = nullptr;
  ZIMSurface* _RightSurface = nullptr;
  int _LeftSurfaceOrientation = 0;
  int _RightSurfaceOrientation = 0;
  ZIMEdgeCurve* _EdgeCurve = nullptr;
  int _LeftMatterSide = 0;
  int _RightMatterSide = 0;
  ZIMPerEnd<std::optional<ZIMCrvParam>> _EndParams;
  std::array<ZIMPCurve*, 2> _References{};
  bool _PropagationBeyondExtrRibCheck = false;
  int _TangentDesignInfo = 0;
};
