#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMSurParam.h"
#include "geoops/connect/ZIMConnectPath.h"
#include "geoops/connect/ZIMConnectStretch.h"
#include "geoops/connect/connect_types.h"
#include "geoops/connect/support_order.h"
#include "math/ZIMMathVector2D.h"

class ZIMBlendCarrier;
class ZIMConnectInput;
class ZIMCurve;
class ZIMGeoFactory;
class ZIMGeometry;
class ZIMMathSetOfPointsND;
class ZIMSmoothPlaneDirCurve;
class ZIMSurface;

/// A blend surface with its four borders.
struct ZIMConnectSurface {
  struct Border {
    ZIMPCurve* pcurve = nullptr;
    ZIMCrvLimits limits;
  };

  /// Null when it cannot be built.
  ZIMSurface* surface = nullptr;
  /// +1 when its natural normal points towards the centre of the ball, else -1.
  short orientation = 0;
  /// Along the tracks of the lower and the higher input, with the parameter and direction of those tracks.
  Border lower, higher;
  /// Across, straight in (u, v), from the lower track to the higher.
  Border start, end;
};

/// The mask of the borders of a ZIMConnectSurface.
inline constexpr int kConnectLowerBorder = 1;
inline constexpr int kConnectHigherBorder = 2;
inline constexpr int kConnectStartBorder = 4;
inline constexpr int kConnectEndBorder = 8;
inline constexpr int kConnectAllBorders = 255;

struct ZIMConnectTwist {
  ZIMConnectTwistKind kind;
  ZIMCrvParam low, high;
};

/// A smooth stretch of a connect's solution: a track on each input, and a cross-section at each parameter.
///
/// It has a direction, to which "start" and "end" refer. Its tracks on surfaces share one parameter, which increases
/// that way; a track on a curve keeps the curve's parameter and may run against it. Queries hold somewhat beyond the
/// ends. Tracks are named by their input, and one that does not exist raises.
class ZIMConnectPiece : public std::enable_shared_from_this<ZIMConnectPiece> {
 public:
  ZIMConnectPiece(ZIMGeoFactory* iFactory, ZIMConnectStretch iStretch, const ZIMSupportOrder& iSupportOrder,
                  std::array<int, 2> iCutIdentifiers);
  ZIMConnectPiece(const ZIMConnectPiece&) = delete;
  ZIMConnectPiece& operator=(const ZIMConnectPiece&) = delete;
  ~ZIMConnectPiece();

  /// An independent copy, with tracks of its own, which this piece keeps alive.
  ZIMConnectPiece* Duplicate();

  // Tracks

  /// -1 for none. Read inline: a blend section asks it at every question about its tracks.
  int GetInputOfSupport(int iSupport) const { return FindInputOfSupport(_SupportOrder, iSupport); }
  /// Made once. A sim curve over a p-curve on the given surface, or over the reference curve of the given edge curve;
  /// a point on the surface or the curve when the track has no length.
  ZIMGeometry* GetTrack(int iInput) const;
  /// False for the curves of a law, whose track the caller sets.
  bool HasOwnTrack(int iInput) const;
  ZIMGeometry* GetInputGeometry(int iInput) const;
  ZIMCrvLimits GetTrackLimits(int iInput) const;
  /// The higher or the lower end of GetTrackLimits, to the bit, with only that end worked out where the order of the
  /// two follows from the piece's range, as it does on a surface.
  ZIMCrvParam GetTrackLimit(int iInput, bool iHigh) const;
  /// +1 when the track's parameter increases with the piece, else -1. Read inline, as a blend section asks it of its
  /// tracks at every step.
  short GetTrackOrientation(int iInput) const {
    return RunsOnCurve(iInput) && GetEndParam(iInput) < GetStartParam(iInput) ? -1 : 1;
  }
  ZIMCrvParam GetStartParam(int iInput) const;
  ZIMCrvParam GetEndParam(int iInput) const;
  ZIMConnectPoint GetStartPoint() const;
  ZIMConnectPoint GetEndPoint() const;
  /// The side of the piece's direction, about the normal that points to the ball, on which the blend lies.
  short GetSide(int iInput) const;
  /// Its last section is its first, be it across a seam.
  bool IsClosed() const;
  /// The sections that define it: two for a closed form.
  int GetNumberOfPoints() const;
  /// The same cross-section on another track. Raises when there is none.
  ZIMCrvParam TransferParam(int iFrom, const ZIMCrvParam& iParam, int iTo) const;
  double GetFilletRadius(int iInput, const ZIMCrvParam& iParam) const;
  /// For every input, how far the track may lie from the exact contact or the blend's border; 0 for a closed form.
  bool ComputeMaxGaps(const std::vector<int>& iInputs, std::vector<double>& oGaps) const;

  // Ends: the start, then the end

  /// All -1 when no branch of the connect was cut. Otherwise positive, and equal only for two ends that meet at a cut.
  std::array<int, 2> GetCutIdentifiers() const { return _CutIdentifiers; }
  std::array<ZIMConnectCut, 2> GetCuttingTypes() const { return _Stretch.cuts; }
  std::array<ZIMConnectEnd, 2> GetEndStatuses() const;
  /// The contacts coincide at one of them.
  bool HasPointedEnd() const;
  ZIMConnectState GetState() const;

  // Surfaces

  /// A new surface between two tracks, given in any order, from iStart to iEnd on the track iReference. A transversal
  /// border is null when it has no length or its bit is not in iRealBorders. A fillet is a ZIMFilletSurface on the very
  /// supports that were given, over a cylinder, a torus or a sphere wherever the solution has that shape.
  ZIMConnectSurface ComputeSurface(const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, int iReference, int iRealBorders,
                                   int iInput1, int iInput2);
  /// The last surface is known to be free of twist.
  bool IsTwistChecked() const { return _IsTwistChecked; }
  /// The direction of the tracks on the blend surface; oSense is that of the running parameter against the piece.
  ZIMIsoDirection GetIsoDirection(int iInput1, int iInput2, short& oSense) const;
  /// The parameter, on the track iInput1, of the section through a point of any surface of this piece.
  ZIMCrvParam GetParamFromSurface(const ZIMSurParam& iParam, int iInput1, int iInput2) const;
  /// The cross-section as a new curve from the lower input to the higher. Raises where it has no length.
  ZIMCurve* ComputeSectionCurve(const ZIMCrvParam& iParam, int iReference, int iInput1, int iInput2,
                                ZIMCrvLimits& oLimits) const;
  /// Sections at which the surfaces to come meet the tracks exactly. No existing parameter changes its meaning.
  void SetExactPoints(std::span<const ZIMCrvParam> iParams, int iInput);
  void InsertExactPoint(const ZIMCrvParam& iParam, int iInput);
  /// Asks that the section planes of a variable fillet vary smoothly across the breaks of its guide.
  void SetSmoothingCurve(std::unique_ptr<ZIMSmoothPlaneDirCurve> iCurve);
  /// Parallel only: moves the end of the surface track on that side (-1 start, +1 end, in the piece's direction) to a
  /// new place, arriving along the tangent when one is given, in (u, v). The track keeps its other end, iOtherEnd, its
  /// parameter range and its direction; the track is made again, so one taken before stays as it was.
  void DeformEnd(short iSide, const ZIMSurParam& iNewEnd, const std::optional<ZIMMathVector2D>& iTangent,
                 const ZIMSurParam& iOtherEnd);
  /// Parallel only: on this piece the parallel runs against its guide.
  bool IsTwisted() const { return _Stretch.isTwisted; }
  /// The zones between two parameters of a track where sections turn over, in increasing order. Cheap.
  bool GetTwistedZones(int iReference, const ZIMCrvParam& iLow, const ZIMCrvParam& iHigh,
                       std::vector<ZIMConnectTwist>& oZones) const;

  // Surfaces are built on request and reach a pointed end as they are, so nothing is restricted or filled.

  void Restrict(const ZIMCrvParam&, const ZIMCrvParam&, int /*iInput*/) {}
  bool GetPointingDistances(double& /*oDistance1*/, double& /*oDistance2*/) const { return false; }
  int NeedsFilling(const ZIMCrvParam& /*iStart*/, const ZIMCrvParam& /*iEnd*/, int /*iInput*/, double /*iThreshold1*/,
                   double /*iThreshold2*/, ZIMMathSetOfPointsND& /*oPoints*/) const {
    return 0;
  }

 private:
  const ZIMConnectInput& GetInput(int iInput) const { return _Stretch.path->GetSystem().GetInput(iInput); }
  /// The track has a length and lies on a curve, whose parameter it keeps.
  bool RunsOnCurve(int iInput) const { return GetInput(iInput).GetCurve() && _Stretch.trackMoves[iInput]; }
  ZIMGeometry* CreateTrack(int iInput) const;
  double ToPath(int iInput, const ZIMCrvParam& iParam) const;
  ZIMCrvParam FromPath(int iInput, double iAlong) const;
  ZIMConnectPoint GetPoint(double iAlong) const;

  const std::vector<ZIMTwistRange>& GetTwists() const;
  const ZIMBlendCarrier& GetCarrier() const;
  void CheckTrackPair(int iInput1, int iInput2) const;
  ZIMMathInterval GetSoundSurroundings(const ZIMMathInterval& iRange) const;
  ZIMSurface* CreateBlend(const ZIMMathInterval& iRange) const;
  ZIMConnectSurface::Border CreateTrackBorder(ZIMSurface* iSurface, int iInput, const ZIMMathInterval& iRange) const;
  ZIMConnectSurface::Border CreateCrossBorder(ZIMSurface* iSurface, double iAlong) const;

  ZIMGeoFactory* _Factory;
  ZIMConnectStretch _Stretch;
  ZIMSupportOrder _SupportOrder;
  std::array<int, 2> _CutIdentifiers;
  std::vector<double> _ExactPoints;
  bool _IsTwistChecked = true;
  std::vector<std::shared_ptr<ZIMConnectPiece>> _Copies;
  std::shared_ptr<const ZIMSmoothPlaneDirCurve> _SmoothingCurve;

  // Made at the first request.
  mutable std::array<ZIMGeometry*, 4> _Tracks{};
  mutable std::optional<std::vector<ZIMTwistRange>> _Twists;
  /// The path's carrier for the piece's stretch, which later pieces of the same stretch share.
  mutable std::shared_ptr<const ZIMBlendCarrier> _Carrier;
  /// Whether the piece closes, as worked out on inputs that are all surfaces, and the moment at which it was: it holds
  /// while none of them is changed in place.
  mutable std::optional<bool> _IsClosed;
  mutable std::uint64_t _ClosedTime = 0;
  mutable int _ClosedLastTag = 0;
};
