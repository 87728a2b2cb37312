/*
 * Answers questions about a section's tracks, ends, gaps, radii and surfaces by turning track
 * numbers into inputs of the connect piece, asking the piece, and turning its answer back into the
 * ribbon's order and direction. Tracks are fetched at the first question and then served from two
 * caches, one for curves and one for points, so even asking for a dimension may call the piece.
 * The caches hold references that copies, setters and the destructor must keep in balance, while
 * the piece and the factory are plain pointers. Guides must be set before GetSuppReference,
 * GetSide or GetEndParam is called, as these treat a guide differently.
 */
#include "fillet/blend/ZIMBlendGeoNuplet.h"

#include <utility>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/connect/ZIMConnectPiece.h"

namespace {

void Hold(ZIMGeometry* iGeometry) {
  if (iGeometry) iGeometry->AddRef();
}

// Takes the pointer by reference and clears it, so that a second call on the same slot does
// nothing.
void LetGo(ZIMGeometry*& ioGeometry) {
  if (ioGeometry) ioGeometry->Release();
  ioGeometry = nullptr;
}

/// A local curve that the platform calls removed is handed over rather than shared: nobody releases it.
void LetGoLocalCurve(ZIMSimCurve*& ioCurve) {
  // The removed mark is read at the moment of letting go, not when the curve was stored, so a
  // curve that was shared at first is left alone once the platform marks it.
  if (ioCurve && !ioCurve->IsRemoved()) ioCurve->Release();
  ioCurve = nullptr;
}

}  // namespace

// ---- Construction, copy, destruction

ZIMBlendGeoNuplet::ZIMBlendGeoNuplet(ZIMConnectPiece* iPiece, ZIMGeoFactory* iFactory, int iNbSupports) {
  if (!iPiece || !iFactory) ZIMQRXnull();
  // The track arrays have kMaxNbSupports slots and the loops over tracks run up to the count, so a
  // larger count would read past them.
  if (iNbSupports < 0 || iNbSupports > kMaxNbSupports) ThrowInternalError(kCodeBadSupportIndex);
  _ConnectPiece = iPiece;
  _Factory = iFactory;
  _NbSupports = iNbSupports;
}

ZIMBlendGeoNuplet::ZIMBlendGeoNuplet(ZIMBlendGeoNuplet* iOther, bool iDeep) : ZIMTopRibGeoNuplet(iOther) {
  ZIM_RETURN_IF_NULL(iOther);
  _Factory = iOther->_Factory;
  _NbSupports = iOther->_NbSupports;
  // The shallow copy asks the same piece as iOther, so the tracks already cached there are valid
  // here; SetTrack takes this section's own references on them.
  if (!iDeep) {
    _ConnectPiece = iOther->_ConnectPiece;
    for (int track = 0; track < _NbSupports; ++track) {
      if (iOther->_CurveTracks[track]) SetTrack(track, iOther->_CurveTracks[track]);
      if (iOther->_PointTracks[track]) SetTrack(track, iOther->_PointTracks[track]);
    }
  } else {
    _ConnectPiece = iOther->_ConnectPiece ? iOther->_ConnectPiece->Duplicate() : nullptr;
    if (!_ConnectPiece) ZIMQRXnull();
    // The new piece makes its own tracks; those of a law are the caller's, and come from the other section.
    for (int track = 0; track < _NbSupports; ++track) {
      const int input = _ConnectPiece ? _ConnectPiece->GetInputOfSupport(track) : -1;
      // A track that the duplicated piece makes itself stays uncached here, and GetTrack fetches
      // it from the new piece at the first question. Copying it from iOther would tie this section
      // to geometry of the old piece.
      if (_ConnectPiece && input >= 0 && _ConnectPiece->HasOwnTrack(input)) continue;
      if (iOther->_CurveTracks[track]) SetTrack(track, iOther->_CurveTracks[track]);
      if (iOther->_PointTracks[track]) SetTrack(track, iOther->_PointTracks[track]);
    }
  }
  _InfoPointingPoint = iOther->_InfoPointingPoint;
  _SurfaceTwistChecked = iOther->_SurfaceTwistChecked;
  _PosGuide = iOther->_PosGuide;
  _EndParams = iOther->_EndParams;
  for (std::size_t index = 0; index < _LocSimCurves.size(); ++index) {
    ZIMSimCurve*& theirs = iOther->_LocSimCurves[index];
    _LocSimCurves[index] = theirs;
    Hold(theirs);
    // A removed curve moves to the new section instead of being shared, so that only one of the
    // two still has it. This is why iOther is not const in this constructor.
    if (theirs && theirs->IsRemoved()) theirs = nullptr;
  }
}

ZIMBlendGeoNuplet::ZIMBlendGeoNuplet(const ZIMBlendGeoNuplet& iOther)
    : ZIMTopRibGeoNuplet(&iOther),
      _CurveTracks(iOther._CurveTracks),
      _PointTracks(iOther._PointTracks),
      _LocSimCurves(iOther._LocSimCurves),
      _EndParams(iOther._EndParams),
      _PosGuide(iOther._PosGuide),
      _ConnectPiece(iOther._ConnectPiece),
      _Factory(iOther._Factory),
      _NbSupports(iOther._NbSupports),
      _InfoPointingPoint(iOther._InfoPointingPoint),
      _SurfaceTwistChecked(iOther._SurfaceTwistChecked) {
  // Each copy holds its own references, and releases them.
  for (ZIMGeometry* track : _CurveTracks) Hold(track);
  // The initialiser list copied bare pointers; without these calls the two destructors would
  // release one reference twice.
  for (ZIMGeometry* track : _PointTracks) Hold(track);
  for (ZIMSimCurve* curve : _LocSimCurves)
    if (curve && !curve->IsRemoved()) curve->AddRef();
}

ZIMBlendGeoNuplet& ZIMBlendGeoNuplet::operator=(const ZIMBlendGeoNuplet& iOther) {
  // The fields are overwritten one by one below, so assigning a section to itself has nothing to
  // do.
  if (this == &iOther) return *this;
  // Take the new references before letting go of the old ones: they may be the same objects.
  for (ZIMGeometry* track : iOther._CurveTracks) Hold(track);
  for (ZIMGeometry* track : iOther._PointTracks) Hold(track);
  for (ZIMSimCurve* curve : iOther._LocSimCurves)
    if (curve && !curve->IsRemoved()) curve->AddRef();
  // The old pointers have to be released before the arrays are overwritten, as nothing else
  // remembers them.
  for (ZIMGeometry*& track : _CurveTracks) LetGo(track);
  for (ZIMGeometry*& track : _PointTracks) LetGo(track);
  for (ZIMSimCurve*& curve : _LocSimCurves) LetGoLocalCurve(curve);

  _CurveTracks = iOther._CurveTracks;
  _PointTracks = iOther._PointTracks;
  _LocSimCurves = iOther._LocSimCurves;
  _EndParams = iOther._EndParams;
  _PosGuide = iOther._PosGuide;
  _ConnectPiece = iOther._ConnectPiece;
  _Factory = iOther._Factory;
  _NbSupports = iOther._NbSupports;
  _InfoPointingPoint = iOther._InfoPointingPoint;
  _SurfaceTwistChecked = iOther._SurfaceTwistChecked;
  return *this;
}

ZIMBlendGeoNuplet::~ZIMBlendGeoNuplet() {
  for (ZIMGeometry*& track : _CurveTracks) LetGo(track);
  for (ZIMGeometry*& track : _PointTracks) LetGo(track);
  for (ZIMSimCurve*& curve : _LocSimCurves) LetGoLocalCurve(curve);
  _ConnectPiece = nullptr;
  _Factory = nullptr;
  _NbSupports = 0;
}

// ---- The piece

namespace {

int InputOf(const ZIMConnectPiece& iPiece, int iTrack) { return iPiece.GetInputOfSupport(iTrack); }

}  // namespace

bool ZIMBlendGeoNuplet::IsClosed() {
  // The base is asked first, and its yes is final; the piece decides only when the base says no.
  if (ZIMTopRibGeoNuplet::IsClosed()) return true;
  return _ConnectPiece && _ConnectPiece->IsClosed();
}

// ---- Tracks

ZIMGeometry* ZIMBlendGeoNuplet::GetTrack(int iTrack) {
  if (IsTrack(iTrack)) {
    if (_CurveTracks[iTrack]) return _CurveTracks[iTrack];
    if (_PointTracks[iTrack]) return _PointTracks[iTrack];
  }
  // Reached for an index out of range as well as for a track not yet cached; BuildAndCacheTrack
  // tells them apart and throws for the former.
  return BuildAndCacheTrack(iTrack);
}

[[gnu::noinline]] ZIMGeometry* ZIMBlendGeoNuplet::BuildAndCacheTrack(int iTrack) {
  if (!IsTrack(iTrack)) ThrowInternalError(kCodeBadSupportIndex);
  ZIMGeometry* track = BuildTrack(iTrack);
  // A null track is not cached, so the next question asks the piece again. SetTrack adds the
  // section's reference; the pointer returned to the caller carries none of its own.
  if (track) SetTrack(iTrack, track);
  return track;
}

void ZIMBlendGeoNuplet::SetTrack(int iTrack, ZIMGeometry* iGeometry) {
  if (!IsTrack(iTrack)) ThrowInternalError(kCodeBadSupportIndex);
  // The new one may be one of the old ones.
  Hold(iGeometry);
  // Both slots are emptied whatever the new geometry is, because a track may change from a curve
  // to a point and GetTrack looks at the curve first. A null geometry thus simply clears the
  // track.
  LetGo(_CurveTracks[iTrack]);
  LetGo(_PointTracks[iTrack]);
  if (!iGeometry) return;
  if (iGeometry->GetDimension() == kEdgeDimension) {
    _CurveTracks[iTrack] = iGeometry;
  } else if (iGeometry->GetDimension() == kVertexDimension) {
    _PointTracks[iTrack] = iGeometry;
  } else {
    // Gives back the reference taken above before throwing. The former track is already gone by
    // then, so the slot stays empty and the next GetTrack builds it anew.
    iGeometry->Release();
    ThrowInternalError(kCodeImpossibleState);
  }
}

short ZIMBlendGeoNuplet::GetTrackDimension(int iTrack) {
  if (IsTrack(iTrack)) {
    if (_CurveTracks[iTrack]) return kEdgeDimension;
    if (_PointTracks[iTrack]) return kVertexDimension;
  }
  return FetchTrackDimension(iTrack);
}

[[gnu::noinline]] short ZIMBlendGeoNuplet::FetchTrackDimension(int iTrack) {
  // Called for its effect on the cache: the next line reads the slot that it fills. A bad index
  // throws in there, before the array is read. A track that cannot be made counts as a point.
  GetTrack(iTrack);
  return _CurveTracks[iTrack] ? kEdgeDimension : kVertexDimension;
}

ZIMGeometry* ZIMBlendGeoNuplet::BuildTrack(int iTrack) {
  if (!_ConnectPiece) return nullptr;
  return _ConnectPiece->GetTrack(InputOf(*_ConnectPiece, iTrack));
}

// Guides are skipped because the reference must be a rolling track. With guide 1 on track 0 and
// curves on tracks 0 and 1, the answer is 1. The 0 returned at the end also stands for no curve
// found, so the caller cannot tell it from a real track 0.
int ZIMBlendGeoNuplet::GetSuppReference() {
  for (int track = 0; track < _NbSupports; ++track)
    if (track != _PosGuide[0] && track != _PosGuide[1] && GetTrackDimension(track) == kEdgeDimension) return track;
  return 0;
}

short ZIMBlendGeoNuplet::GetTrackOrientation(int iTrack) {
  if (!_ConnectPiece) return kNoOrientation;
  const short code = _ConnectPiece->GetTrackOrientation(InputOf(*_ConnectPiece, iTrack));
  // The piece's codes of size 2 are folded onto their sign, as callers multiply by this value and
  // compare it with 1.
  if (code == 1 || code == 2) return 1;
  if (code == -1 || code == -2) return -1;
  return kNoOrientation;
}

int ZIMBlendGeoNuplet::GetSide(int iTrack) {
  if (iTrack == _PosGuide[0] || iTrack == _PosGuide[1]) return 0;
  ZIM_RETURN_IF_NULL(_ConnectPiece, kNoOrientation);
  return _ConnectPiece->GetSide(InputOf(*_ConnectPiece, iTrack));
}

const ZIMCrvParam* ZIMBlendGeoNuplet::GetEndParam(int iTrack, int iEnd) {
  // The end of the common direction is the end of a track that runs with it, and its start otherwise.
  const auto limitAt = [&](int iCurveTrack) {
    // The product is 1 when the track's orientation and the asked end have the same sign. For a
    // track with orientation -1, iEnd 1 gives -1, hence false, and iEnd -1 gives 1, hence true.
    return _ConnectPiece->GetTrackLimit(InputOf(*_ConnectPiece, iCurveTrack),
                                        GetTrackOrientation(iCurveTrack) * iEnd == 1);
  };

  ZIMCrvParam param;
  const bool isGuide = iTrack == _PosGuide[0] || iTrack == _PosGuide[1];
  if (isGuide) {
    // The end of a guide is not read from its own limits: the first other curve track gives its
    // limit, and the piece carries that over to the guide.
    int from = -1;
    for (int track = 0; track < _NbSupports && from < 0; ++track)
      if (track != iTrack && GetTrackDimension(track) == kEdgeDimension) from = track;
    if (from < 0 || !_ConnectPiece) return nullptr;
    GetPointOnTrack(from, limitAt(from), iTrack, param);
    if (GetTrackDimension(iTrack) == kEdgeDimension) {
      const auto* curve = ConvertToCurve(GetTrack(iTrack));
      // The carried parameter may refer to another curve than the guide's cached one. It is
      // reported, then the same value is put on the cached curve, so that the caller can evaluate
      // it there.
      if (curve && !param.RefersTo(curve)) {
        CheckKO("ZIMBlendGeoNuplet::GetEndParam : evaluation sur mauvaise reference.", false);
        param = curve->CreateParam(param.GetValue());
      }
    }
  } else if (_ConnectPiece && GetTrackDimension(iTrack) == kEdgeDimension) {
    param = limitAt(iTrack);
  } else {
    ThrowInternalError(kCodeImpossibleState);
  }
  // One slot per end serves all tracks, so the returned pointer is overwritten by the next call
  // for the same end, even for another track. Copy the value before asking again.
  ZIMCrvParam& stored = _EndParams[iEnd == kAtStart ? kAtStart : kAtEnd];
  stored = param;
  return &stored;
}

void ZIMBlendGeoNuplet::GetPointOnTrack(int iFrom, const ZIMCrvParam& iParam, int iTo, ZIMCrvParam& oParam) {
  ZIM_RETURN_IF_NULL(_ConnectPiece);
  const int from = InputOf(*_ConnectPiece, iFrom);
  const int to = InputOf(*_ConnectPiece, iTo);
  // Both branches make the same transfer; the debug one only traces the failing parameter and
  // shows the two curves before passing the error on.
  if (GetTopRibDebug(kRawTracksChannel)) {
    try {
      oParam = _ConnectPiece->TransferParam(from, iParam, to);
    } catch (const ZIMError&) {
      Trace("Point non reporte ", iParam.GetValue());
      DebugStop(kRawTracksChannel, "Report KO", _CurveTracks[iFrom], _CurveTracks[iTo]);
      throw;
    }
  } else {
    oParam = _ConnectPiece->TransferParam(from, iParam, to);
  }

  // Only a section with two supports gets the answer moved onto its cached curve; otherwise the
  // piece's parameter is returned as it came. The range test on iTo comes before
  // GetTrackDimension, which would throw on a bad index.
  if (_NbSupports != 2 || iTo < 0 || iTo >= _NbSupports || GetTrackDimension(iTo) != kEdgeDimension) return;
  const auto* curve = ConvertToCurve(GetTrack(iTo));
  if (!curve || oParam.RefersTo(curve)) return;
  // The value is kept and only the curve it refers to changes.
  const ZIMCrvParam converted = curve->CreateParam(oParam.GetValue());
  if (!converted.HasSameReference(oParam))
    CheckKO("ZIMBlendGeoNuplet::GetPointOnTrack : evaluation sur mauvaise reference.", false);
  oParam = converted;
}

// ---- Guides

void ZIMBlendGeoNuplet::SetPosGuide(int iTrack, int iGuide) {
  if (iGuide != 1 && iGuide != 2) ThrowInternalError(kCodeBadSupportIndex);
  _PosGuide[iGuide - 1] = iTrack;
}

int ZIMBlendGeoNuplet::GetPosGuide(int iGuide) const {
  if (iGuide != 1 && iGuide != 2) ThrowInternalError(kCodeBadSupportIndex);
  return _PosGuide[iGuide - 1];
}

// ---- Exact points

void ZIMBlendGeoNuplet::SetConnectExactPoints(std::span<const ZIMCrvParam> iParams, int iTrack) {
  // The points are stored in the piece, so every section that shares the piece sees them.
  if (_ConnectPiece) _ConnectPiece->SetExactPoints(iParams, InputOf(*_ConnectPiece, iTrack));
}

void ZIMBlendGeoNuplet::InsertConnectExactPoint(const ZIMCrvParam& iParam, int iTrack) {
  if (_ConnectPiece) _ConnectPiece->InsertExactPoint(iParam, InputOf(*_ConnectPiece, iTrack));
}

// ---- Local simplified curves

void ZIMBlendGeoNuplet::SetLocSimCurve(int iIndex, ZIMSimCurve* iCurve) {
  if (iIndex != 0 && iIndex != 1) ThrowInternalError(kCodeBadSupportIndex);
  // Setting the same curve again must stop here: letting it go first could drop its last reference
  // before AddRef.
  if (iCurve == _LocSimCurves[iIndex]) return;
  LetGoLocalCurve(_LocSimCurves[iIndex]);
  _LocSimCurves[iIndex] = iCurve;
  if (iCurve) iCurve->AddRef();
}

ZIMSimCurve* ZIMBlendGeoNuplet::GetLocSimCurve(int iIndex, ZIMPCurve* iOn) {
  if (iIndex != 0 && iIndex != 1) return nullptr;
  ZIMSimCurve* curve = _LocSimCurves[iIndex];
  if (!curve) return nullptr;
  // Tested before the removed mark, so a curve that does not lie on iOn stays in the section and
  // can still be asked for later.
  if (iOn && !curve->IsContaining(iOn)) return nullptr;
  if (curve->IsRemoved()) _LocSimCurves[iIndex] = nullptr;
  return curve;
}

// ---- The cross-section

double ZIMBlendGeoNuplet::GetLocalRadius(int iTrack, const ZIMCrvParam& iParam) {
  if (!_ConnectPiece) return 0.;
  double radius = 0.;
  try {
    radius = _ConnectPiece->GetFilletRadius(InputOf(*_ConnectPiece, iTrack), iParam);
  } catch (const ZIMError&) {
    // A platform error here means that the piece has no radius to give; it is traced and not
    // passed on.
    Trace("Warning: ConnectPiece->GetFilletRadius is not available");
    radius = 0.;
  }
  return radius < 0. ? 0. : radius;
}

void ZIMBlendGeoNuplet::ComputeCurve(const ZIMCrvParam& iParam, int iTrack, int iFrom, int iTo, ZIMCurve*& oCurve,
                                     ZIMCrvLimits& oLimits, short& oOrientation) {
  oCurve = nullptr;
  oOrientation = kNoOrientation;
  if (!_ConnectPiece) return;
  const int from = InputOf(*_ConnectPiece, iFrom);
  const int to = InputOf(*_ConnectPiece, iTo);
  oCurve = _ConnectPiece->ComputeSectionCurve(iParam, InputOf(*_ConnectPiece, iTrack), from, to, oLimits);
  // The order is that of the piece's inputs, not of the track numbers: if iFrom has input 2 and
  // iTo input 0, the orientation is -1.
  oOrientation = from < to ? 1 : -1;
}

bool ZIMBlendGeoNuplet::ComputeMaxGap(const ZIMMathSetOfLongs& iTracks, const std::vector<ZIMCrvParam>& /*iParams*/,
                                      const ZIMMathSetOfVectors& /*iPoints*/, const ZIMMathSetOfVectors& /*iTangents*/,
                                      const ZIMMathSetOfVectors& /*iNormals*/, ZIMRawColldouble& oGaps) {
  if (!_ConnectPiece || iTracks.IsEmpty()) return false;
  std::vector<int> inputs;
  // Tracks become inputs here, and the gaps come back indexed by input. The parameters, points,
  // tangents and normals are not used, as the piece works from the inputs alone.
  for (const std::int32_t track : iTracks) inputs.push_back(InputOf(*_ConnectPiece, track));
  std::vector<double> gaps;
  const bool isComputed = _ConnectPiece->ComputeMaxGaps(inputs, gaps);
  if (isComputed) {
    oGaps.RemoveAll();
    for (int track = 0; track < _NbSupports; ++track) {
      const int input = InputOf(*_ConnectPiece, track);
      // Puts the gaps back in track order. If tracks 0 and 1 have inputs 1 and 0 and the piece
      // gives 0.2 and 0.5, oGaps becomes 0.5 and 0.2. A track without a gap gets 0, so oGaps has
      // one value per track.
      oGaps.Append(input >= 0 && input < static_cast<int>(gaps.size()) ? gaps[input] : 0.);
    }
  }
  return isComputed;
}

ZIMBlendSurface ZIMBlendGeoNuplet::ComputeSurface(const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, int iRef,
                                                  int iBorders, int iLeft, int iRight) {
  if (iLeft < 0 || iLeft >= _NbSupports || iRight < 0 || iRight >= _NbSupports || !_ConnectPiece)
    ThrowInternalError(kCodeBadSupportIndex);
  ZIMBlendSurface result;
  const bool hasLeft = GetTrackDimension(iLeft) == kEdgeDimension;
  const bool hasRight = GetTrackDimension(iRight) == kEdgeDimension;
  // Two point tracks are an ordinary case, not an error: the caller gets a null surface with
  // orientation 0 and must test for it.
  if (!hasLeft && !hasRight) return result;

  const int left = InputOf(*_ConnectPiece, iLeft);
  const int right = InputOf(*_ConnectPiece, iRight);
  // The piece names the borders by its inputs and its own direction; the ribbon by its sides and its direction.
  const bool isLeftLower = left < right;
  const bool runsWithPiece = GetCommonTrackOrientation() == 1;
  // With left input 1, right input 0 and a direction against the piece, iBorders 5 (left and
  // start) asks for the piece's higher border and its end border.
  const int leftBit = isLeftLower ? kConnectLowerBorder : kConnectHigherBorder;
  const int rightBit = isLeftLower ? kConnectHigherBorder : kConnectLowerBorder;
  const int startBit = runsWithPiece ? kConnectStartBorder : kConnectEndBorder;
  const int endBit = runsWithPiece ? kConnectEndBorder : kConnectStartBorder;
  int mask = 0;
  if (iBorders & kLeftBorder) mask |= leftBit;
  if (iBorders & kRightBorder) mask |= rightBit;
  if (iBorders & kStartBorder) mask |= startBit;
  if (iBorders & kEndBorder) mask |= endBit;
  // Only the exact value 255 asks for kConnectAllBorders; 15 asks for the four named borders bit
  // by bit.
  if (iBorders == kAllBorders) mask = kConnectAllBorders;

  const int reference = InputOf(*_ConnectPiece, iRef);
  // The piece expects its parameters in its own direction, so they are swapped when the ribbon
  // runs against it. The mask above and the start and end borders below are swapped by the same
  // test, and the three must stay in step.
  ZIMConnectSurface built = runsWithPiece ? _ConnectPiece->ComputeSurface(iStart, iEnd, reference, mask, left, right)
                                          : _ConnectPiece->ComputeSurface(iEnd, iStart, reference, mask, left, right);
  if (!built.surface) ZIMTopOpInError("TopOpInFilletInternalTwist_ERR_8057").Raise();
  // Kept from the last successful build, as a failed one throws above.
  _SurfaceTwistChecked = _ConnectPiece->IsTwistChecked();

  result.surface = built.surface;
  result.orientation = built.orientation;
  const auto give = [&](ZIMBlendSurface::Border iWhere, const ZIMConnectSurface::Border& iBorder, bool iHasTrack) {
    if (!iHasTrack) {
      // A side without curve track has no border edge; its curve goes.
      if (iBorder.pcurve && _Factory) _Factory->Remove(iBorder.pcurve);
      return;
    }
    result.borders[iWhere] = iBorder.pcurve;
    result.limits[iWhere] = iBorder.limits;
  };
  // Undoes the exchange made for the mask, so that the left slot gets the border on iLeft's track
  // whichever input is lower.
  give(ZIMBlendSurface::kLeft, isLeftLower ? built.lower : built.higher, hasLeft);
  give(ZIMBlendSurface::kRight, isLeftLower ? built.higher : built.lower, hasRight);
  // Start and end run across the section and depend on neither track being a curve, so they are
  // always passed on; one that was not built stays null.
  give(ZIMBlendSurface::kStart, runsWithPiece ? built.start : built.end, true);
  give(ZIMBlendSurface::kEnd, runsWithPiece ? built.end : built.start, true);
  return result;
}
