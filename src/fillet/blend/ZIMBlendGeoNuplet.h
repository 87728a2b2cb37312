#pragma once

#include <array>
#include <span>
#include <vector>

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCrvParam.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"

class ZIMConnectPiece;
class ZIMSimCurve;

/// A blend surface between two tracks of a geometric section, with its four borders in the order in which the ribbon
/// goes round it. A border is null where it has no length, where its bit was not asked for, or where its support has
/// no curve track.
struct ZIMBlendSurface {
  enum Border { kLeft = 0, kStart = 1, kRight = 2, kEnd = 3 };

  /// New, in the factory.
  ZIMSurface* surface = nullptr;
  /// The piece's orientation of the surface; 0 when nothing was built.
  int orientation = 0;
  std::array<ZIMPCurve*, 4> borders{};
  std::array<ZIMCrvLimits, 4> limits{};
};

/// The geometry of a fillet section: a facade over one piece of a connect's solution, which holds a track on each
/// support and the cross-section law between them. All the sections cut from one piece share it.
///
/// Track k (from 0) lies on support k + 1; the piece numbers its tracks by its own inputs, and every operation first
/// asks the piece for the input of the support. A track is cached as a curve or as a point, and the section holds a
/// reference on it; so it does on the two local simplified curves, unless the platform says that a curve is handed
/// over (a removed curve). The piece is not owned. At most four supports; a track index out of range, or a guide
/// number other than 1 and 2, throws kCodeBadSupportIndex. Without piece the questions answer their neutral
/// value and report a null.
///
/// The copy constructor and assignment copy every field, and take references of their own on the tracks and local
/// curves, so that each of the two sections releases its own: none is released twice, nor while a copy still holds it.
/// Assignment releases what it held first and keeps its own users and links.
///
/// Where this differs from the slot forms: ComputeSurface answers a ZIMBlendSurface, whose borders are always in ribbon
/// order (left, start, right, end) whatever the piece swapped; GetTwistedZones answers one vector of zones; copies
/// from a pointer take a bool.
class ZIMBlendGeoNuplet : public ZIMTopRibGeoNuplet {
 public:
  ZIM_POOLED_ALLOCATION(ZIMBlendGeoNuplet);

  ZIMBlendGeoNuplet* GetAsBlendGeoNuplet() override { return this; }

  /// A support that is not a guide.
  static constexpr int kNoGuide = -1;
  /// Deform's answer: a fillet section is not deformed.
  static constexpr int kNotDeformed = -2;

  /// The borders of a blend surface as the ribbon sees them, which ComputeSurface asks for by these bits.
  static constexpr int kLeftBorder = 1;
  static constexpr int kRightBorder = 2;
  static constexpr int kStartBorder = 4;
  static constexpr int kEndBorder = 8;
  /// Every border that exists.
  static constexpr int kAllBorders = 255;

  /// The kinds of a twisted zone that no one support causes (an inner, a folding and an unspecified twist); a support's
  /// zone has that support's index. The untwisting keeps these kinds with its zones and hands them to its fills.
  static constexpr int kTwistInner = 0;
  static constexpr int kTwistFlat = -1;
  static constexpr int kTwistOther = -9;

  /// A stretch of the reference track where the cross-sections turn over.
  struct TwistedZone {
    ZIMCrvParam start;
    ZIMCrvParam end;
    /// The support (iSupA or iSupB) whose track causes it, or one of the kTwist kinds.
    int kind = kTwistInner;
  };

  /// The modes of GetTwistedZones: which zones it lists rather than giving the whole range in their place.
  static constexpr int kFirstTwistedZone = 0;
  static constexpr int kInnerTwistedZones = 1;
  static constexpr int kSupportTwistedZones = 2;
  static constexpr int kInnerAndSupportTwistedZones = 3;
  static constexpr int kEveryTwistedZone = 4;

  /// A null piece or factory is reported; more than four supports throw kCodeBadSupportIndex.
  ZIMBlendGeoNuplet(ZIMConnectPiece* iPiece, ZIMGeoFactory* iFactory, int iNbSupports);
  /// The base's copy of the settings, then the factory, the count, the flags, the guides, the end parameters and the
  /// local curves; a local curve that is handed over leaves iOther. Without iDeep the piece and the tracks are shared;
  /// with it the piece is duplicated, and only the tracks that the new piece does not make are taken from iOther. A
  /// null iOther is reported, and gives an empty section.
  ZIMBlendGeoNuplet(ZIMBlendGeoNuplet* iOther, bool iDeep);
  ZIMBlendGeoNuplet(const ZIMBlendGeoNuplet& iOther);
  ZIMBlendGeoNuplet& operator=(const ZIMBlendGeoNuplet& iOther);
  /// Releases the tracks and the local curves that it holds; the piece stays.
  ~ZIMBlendGeoNuplet() override;

  // ---- The piece

  ZIMConnectPiece* GetConnectPiece() const { return _ConnectPiece; }
  void SetConnectPiece(ZIMConnectPiece* iPiece) { _ConnectPiece = iPiece; }
  /// The section carries the point of a pointed end.
  void SetInfoPointingPoint(bool iIsPointing) { _InfoPointingPoint = iIsPointing; }
  bool GetInfoPointingPoint() const { return _InfoPointingPoint; }
  /// Whether the last blend surface was checked for twist; true at first.
  void SetSurfaceTwistChecked(bool iIsChecked) { _SurfaceTwistChecked = iIsChecked; }
  bool IsSurfaceTwistChecked() const { return _SurfaceTwistChecked; }
  /// The piece's closure, unless the base's closure mark says otherwise; false without piece.
  bool IsClosed() override;

  // ---- Tracks

  int GetDimension() const override { return _NbSupports; }
  /// The cached track, else the one that BuildTrack makes, which is then cached.
  ZIMGeometry* GetTrack(int iTrack) override;
  /// Caches a curve or a point, releasing the former ones; any other geometry throws kCodeImpossibleState.
  void SetTrack(int iTrack, ZIMGeometry* iGeometry) override;
  /// kEdgeDimension for a curve track, else kVertexDimension; the track is fetched when it is not cached.
  short GetTrackDimension(int iTrack) override;
  /// Made by the piece; null without piece.
  virtual ZIMGeometry* BuildTrack(int iTrack);
  /// The first track, from 0, that is not a guide and is a curve; 0 when none is.
  int GetSuppReference() override;
  /// +1 or -1 as the piece orients the track; kNoOrientation without piece or for any other code.
  short GetTrackOrientation(int iTrack) override;
  /// 0 for a guide; else the piece's side of the track.
  int GetSide(int iTrack) override;
  /// The parameter at that end of the common direction, kept in the section: from the piece's limits of a curve track;
  /// for a guide, carried over from the first other curve track (null when there is none). Another track throws
  /// kCodeImpossibleState.
  const ZIMCrvParam* GetEndParam(int iTrack, int iEnd) override;
  /// The piece carries the parameter from one track to the other; with two supports, the answer refers to the curve
  /// of iTo.
  void GetPointOnTrack(int iFrom, const ZIMCrvParam& iParam, int iTo, ZIMCrvParam& oParam) override;

  // ---- Guides, 1 and 2

  /// The track, from 0, of that guide.
  void SetPosGuide(int iTrack, int iGuide);
  /// kNoGuide when unset.
  int GetPosGuide(int iGuide) const;

  // ---- Exact points: the parameters of a track at which the piece must give the exact cross-section

  void SetConnectExactPoints(std::span<const ZIMCrvParam> iParams, int iTrack);
  void InsertConnectExactPoint(const ZIMCrvParam& iParam, int iTrack);

  // ---- Local simplified curves, 0 and 1

  /// Releases the former curve, unless it was handed over, and holds the new one.
  void SetLocSimCurve(int iIndex, ZIMSimCurve* iCurve);
  /// Null when none, or when iOn is given and the curve does not lie on it. A curve that is handed over leaves the
  /// section.
  ZIMSimCurve* GetLocSimCurve(int iIndex, ZIMPCurve* iOn = nullptr);

  // ---- The cross-section

  /// The fillet radius at that parameter of the track; 0 when the piece cannot tell or gives a negative one.
  double GetLocalRadius(int iTrack, const ZIMCrvParam& iParam);
  /// The cross-section curve at a parameter of iTrack, from iFrom to iTo, new in the factory; oOrientation +1 when
  /// iFrom comes before iTo in the piece. Null curve and kNoOrientation without piece.
  void ComputeCurve(const ZIMCrvParam& iParam, int iTrack, int iFrom, int iTo, ZIMCurve*& oCurve, ZIMCrvLimits& oLimits,
                    short& oOrientation);
  /// The gap of every track from the gaps on the given ones; false without piece or tracks.
  bool ComputeMaxGap(const ZIMMathSetOfLongs& iTracks, const std::vector<ZIMCrvParam>& iParams,
                     const ZIMMathSetOfVectors& iPoints, const ZIMMathSetOfVectors& iTangents,
                     const ZIMMathSetOfVectors& iNormals, ZIMRawColldouble& oGaps) override;
  int Deform(const std::vector<ZIMPerEnd<EndDeformation>>& /*iTracks*/) override { return kNotDeformed; }

  /// The blend surface between the tracks iLeft and iRight, from iStart to iEnd on iRef, with the borders that
  /// iBorders asks for as the ribbon sees them (kLeftBorder, kRightBorder, kStartBorder, kEndBorder, or kAllBorders).
  /// With neither track a curve, nothing is built. A track that is not the section's, or no piece,
  /// throws kCodeBadSupportIndex; a surface that cannot be built throws "TopOpInFilletInternalTwist_ERR_8057".
  virtual ZIMBlendSurface ComputeSurface(const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, int iRef, int iBorders,
                                         int iLeft, int iRight);

  /// The twisted zones of the blend surface between two parameters of the track iRefTrack (from 0), between the
  /// rolling supports iSupA and iSupB (from 1), each checked against the tracks and widened until the tracks are no
  /// longer degenerate. kFirstTwistedZone gives the first zone over the whole range; kInnerTwistedZones also lists the
  /// zones that no support causes, kSupportTwistedZones those of a support that hold, kInnerAndSupportTwistedZones
  /// both, kEveryTwistedZone every zone; a zone that is not listed gives the whole range in its place. iKnown are
  /// stretches of the reference track already known. False without piece, when the detection is switched off or fails,
  /// or when an intersection cannot be made.
  bool GetTwistedZones(ZIMSoftwareConfiguration* iConfig, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd,
                       int iRefTrack, int iSupA, int iSupB, std::vector<TwistedZone>& oZones,
                       int iMode = kFirstTwistedZone, const std::vector<ZIMCrvLimits>* iKnown = nullptr);

 private:
  /// What GetTrack and GetTrackDimension do where the track is not cached. Out of line, so that a cached track is read
  /// without the room for building one.
  ZIMGeometry* BuildAndCacheTrack(int iTrack);
  short FetchTrackDimension(int iTrack);
  /// Whether the index, from 0, names one of the tracks: one comparison, as the constructor refuses a negative count.
  bool IsTrack(int iTrack) const { return static_cast<unsigned>(iTrack) < static_cast<unsigned>(_NbSupports); }

  /// Each holds a reference; at most one of the two is set for a track.
  std::array<ZIMGeometry*, kMaxNbSupports> _CurveTracks{};
  std::array<ZIMGeometry*, kMaxNbSupports> _PointTracks{};
  std::array<ZIMSimCurve*, 2> _LocSimCurves{};
  /// The last answers of GetEndParam.
  ZIMPerEnd<ZIMCrvParam> _EndParams;
  std::array<int, 2> _PosGuide{kNoGuide, kNoGuide};
  ZIMConnectPiece* _ConnectPiece = nullptr;
  ZIMGeoFactory* _Factory = nullptr;
  int _NbSupports = 0;
  bool _InfoPointingPoint = false;
  bool _SurfaceTwistChecked = true;
};
