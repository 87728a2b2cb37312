// The common life of a ribbon-end strategy: its analysis and run, the indices that follow the ribbon's changes, the
// smoothing of the tracks towards the targets, and the placing of the start at a length from the end.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "frame/ZIMRibInit.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/ZIMRibTrackSmoother.h"
#include "ribbon/utilities/edge_lengths.h"
#include "ribbon/utilities/error_definition.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// The widest turn of the tracks that the start may be placed across.
constexpr double kLargestTurn = 0.4 * std::numbers::pi;

/// The mean of the track lengths on the two rolling supports.
double MeanTrackLength(ZIMTopRibNuplet* iNuplet, const std::array<int, 2>& iPositions) {
  // Both supports weigh the same: lengths 4 and 6 give 5, and a track of length 0 beside one of 6
  // gives 3.
  return 0.5 * (GetTrackLengthOnSupport(iNuplet, iPositions[0]) + GetTrackLengthOnSupport(iNuplet, iPositions[1]));
}

/// The sum of the two rolling supports' unit track tangents at one end.
ZIMMathVector SumOfTangents(ZIMTopRibNuplet* iNuplet, int iEnd, const std::array<int, 2>& iPositions) {
  ZIMMathVector sum(0, 0, 0);
  for (int position : iPositions) {
    ZIMMathVector tangent(0, 0, 0);
    iNuplet->EvalTangentOnNuplet(iEnd, position, tangent);
    // Normalising first gives both tracks the same weight whatever their derivative lengths. A
    // zero tangent is skipped because it has no direction, so the sum can be shorter than a unit
    // vector, or zero when neither track has one.
    if (tangent.SquareNorm() > 0) sum = sum + tangent.Normalized();
  }
  return sum;
}

}  // namespace

// A null rib returns before the macro tool and the factory are fetched from it. Compute tests the
// macro tool again and answers kNoMacroTool, so the constructor itself reports nothing.
ZIMSmartRibEnd::ZIMSmartRibEnd(ZIMBlendRib* iRib, int iDirection) : _Rib(iRib), _Direction(iDirection) {
  if (!_Rib) return;
  _MacroTool = _Rib->GetBlendMacroTool();
  _Factory = _Rib->GetFactory();
}

ZIMSmartRibEnd::~ZIMSmartRibEnd() { ClearEdges(); }

// Default hook, called by Run before it touches the ribbon. An override may move _StartIndex and
// _LastIndices, and a non-zero code from it ends Run at once.
int ZIMSmartRibEnd::PrepareRibbon() { return 0; }

// The default answer is that the side has no target. SmoothSide then creates no smoother, and
// ReplaceSideTracks takes that absence as the sign of an unsmoothed side. The four outputs are
// reset; the list of forbidden cells is left as it came.
bool ZIMSmartRibEnd::GetSmoothingTarget(int, ZIMVertex*& oVertex, ZIMCell*& oCell, ZIMFace*& oFace,
                                        std::optional<ZIMMathDirection>& oDirection, ZIMListPtrZIMCell&) {
  oVertex = nullptr;
  oCell = nullptr;
  oFace = nullptr;
  oDirection.reset();
  return false;
}

bool ZIMSmartRibEnd::HasEdgeFaces() const { return true; }

ZIMShell* ZIMSmartRibEnd::GetShellForRlm(short& oOrientation) {
  oOrientation = kNoOrientation;
  return nullptr;
}

// Checks the preconditions, then leaves the recognition of the end to the strategy's
// ComputeTargetDef, which fills the start, the last indices and the targets that Run works from.
int ZIMSmartRibEnd::Compute() {
  if (!_MacroTool) return kNoMacroTool;
  if (_MacroTool->GetNbRollingSupp() != 2) return kNotTwoRollingSupports;
  // Index 0 stands for no section, so a non-zero start or an existing edge entry shows that an
  // analysis has already written its state. The test looks at that state, not at whether the
  // analysis succeeded.
  if (_StartIndex != 0 || !_EdgeEntries.empty()) return kAlreadyComputed;
  const int code = ComputeTargetDef();
  // The offset keeps the strategy's codes apart from the ones above: a code 2 comes back as 2 +
  // kTargetDefOffset, while 0 stays 0.
  return code != 0 ? code + kTargetDefOffset : 0;
}

// Works in a fixed order: prepare, cut at the start, deform, then clear the surfaces.
// PrepareRibbon comes first because it may still move _StartIndex, which the later steps read.
int ZIMSmartRibEnd::Run() {
  ZIM_RETURN_IF_NULL(_Rib, 0);
  if (const int code = PrepareRibbon(); code != 0) return code;

  // The changed range must begin with a section boundary.
  if (const int adjacent = _Rib->GetAdjacentNupletIndex(-_Direction, _StartIndex, true); adjacent != 0) {
    ZIMCrvParam param;
    int support = 0;
    // The cut is made on the section just inside the start, at its end that faces the start.
    _Rib->GetNuplet(adjacent)->GetEndParam(_Direction, param, &support);
    int first = 0, second = 0;
    _Rib->Split(adjacent, param, support, first, second, true, nullptr, true);
  }

  if (const int code = ComputeRibDeformation(); code != 0) return code;

  // The sections of the changed range get a new surface.
  int first = 0, last = 0;
  // Read after the deformation, because adding and removing sections there has shifted the indices
  // that bound the range.
  GetModifiedRange(first, last);
  for (int index = first; index <= last; ++index) {
    if (!_Rib->HasIndex(index)) continue;
    // A section without a geometric section is passed over, as it has no connect piece to drop.
    if (ZIMBlendNuplet* section = ToBlendNuplet(_Rib->GetNuplet(index)); section && section->ReadGeoNuplet())
      section->GetBlendGeoNuplet()->SetConnectPiece(nullptr);
  }
  return 0;
}

// ---- Indices --------------------------------------------------------------------------------------------------------

void ZIMSmartRibEnd::AddIndexToUpdate(int iIndex, int iTag) {
  // The index and its tag share one position in two parallel lists, counted from 1. ShiftIndices
  // reads them together, so an append to one list needs an append to the other.
  _UpdatedIndices.Append(iIndex);
  _IndexTags.Append(iTag);
}

int ZIMSmartRibEnd::GetUpdatedIndex(int iIndex) const { return _UpdatedIndices[iIndex]; }

// Gives the range in ascending order whatever the direction, reaching the farther of the two
// sides. Forward with start 4 and last indices 6 and 7 gives 4 to 7; backward with start 4 and
// last indices 2 and 1 gives 1 to 4.
void ZIMSmartRibEnd::GetModifiedRange(int& oFirst, int& oLast) const {
  if (_Direction == kForward) {
    oFirst = _StartIndex;
    oLast = std::max(_LastIndices[0], _LastIndices[1]);
  } else {
    oFirst = std::min(_LastIndices[0], _LastIndices[1]);
    oLast = _StartIndex;
  }
}

// Keeps the stored indices on their sections after iCount sections were inserted at iPosition, or
// removed when iCount is negative. Indices beyond the position move and those before it stay; an
// index equal to it moves according to its role, so that the changed range takes in the inserted
// section.
void ZIMSmartRibEnd::ShiftIndices(int iCount, int iPosition) {
  for (int i = 1; i <= _UpdatedIndices.Size(); ++i)
    if (_UpdatedIndices[i] > iPosition || (_UpdatedIndices[i] == iPosition && _IndexTags[i] == 1))
      _UpdatedIndices[i] += iCount;
  // With start and last both at 4 and one section inserted at 4, forward moves last to 5 and
  // backward moves the start to 5. The range becomes 4 to 5 either way.
  for (int& last : _LastIndices)
    if (last > iPosition || (last == iPosition && _Direction == kForward)) last += iCount;
  if (_StartIndex > iPosition || (_StartIndex == iPosition && _Direction == kBackward)) _StartIndex += iCount;
}

// ---- Deformation ----------------------------------------------------------------------------------------------------

/// The smoothing of one side: its smoother and its smooth ribbon.
struct ZIMSmartRibEnd::SideSmoothing {
  // Stays null for a side without a target. A smoother without a smooth ribbon means that there is
  // nothing to put back for that side.
  std::unique_ptr<ZIMRibTrackSmoother> smoother;
  std::unique_ptr<ZIMTopRib> smoothRib;
};

// Smooths both sides first, then makes room for both results, and only then replaces tracks. The
// index ranges are read afresh at each stage, since the sections added for one side also shift the
// other side's indices.
int ZIMSmartRibEnd::ComputeRibDeformation() {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, 0);
  const std::array<int, 2> positions = {_MacroTool->GetPosRolling(1), _MacroTool->GetPosRolling(2)};
  std::array<SideSmoothing, 2> sides;
  int code = 0;
  for (int side = 1; side <= 2 && code == 0; ++side) code = SmoothSide(side, positions, sides[side - 1]);
  if (code == 0)
    for (int side = 1; side <= 2; ++side) MakeRoomForSmoothRib(side, sides[side - 1]);
  // This loop runs after a failure too. The code passed through makes ReplaceSideTracks drop the
  // smoothers and smooth ribbons instead of applying them, and a failure on side 1 keeps side 2
  // from being replaced.
  for (int side = 1; side <= 2; ++side) {
    code = ReplaceSideTracks(side, positions[side - 1], sides[side - 1], code);
    EndShorterSideInPoint(side, positions[side - 1]);
  }
  if (code != 0) return code + kSmoothingOffset;
  // Has to follow the loop above, which gives the shorter side its vertex tracks; the removal
  // looks for sections that have nothing else.
  RemoveEndSectionsBeyondSides();
  return 0;
}

// The range of one side, in ascending order: start 5 and last 3 give {3, 5}. Sides count from 1
// here, and the two ranges share the start but can differ in length.
std::array<int, 2> ZIMSmartRibEnd::GetSideRange(int iSide) const {
  const int last = _LastIndices[iSide - 1];
  return {std::min(_StartIndex, last), std::max(_StartIndex, last)};
}

int ZIMSmartRibEnd::SmoothSide(int iSide, const std::array<int, 2>& iPositions, SideSmoothing& oSmoothing) {
  const int position = iPositions[iSide - 1];
  ZIMRawCollint otherSupport;
  // The index 2 - iSide picks the other side: side 1 reads entry 1 and side 2 reads entry 0.
  otherSupport.Append(iPositions[2 - iSide]);
  // Done before the target is asked for, so a side that ends up unsmoothed has its track split as
  // well.
  _Rib->SplitTrackOnNuplet(_Direction, _LastIndices[iSide - 1], true, false, &otherSupport);

  ZIMVertex* vertex = nullptr;
  ZIMCell* cell = nullptr;
  ZIMFace* face = nullptr;
  std::optional<ZIMMathDirection> direction;
  ZIMListPtrZIMCell forbidden;
  if (!GetSmoothingTarget(iSide, vertex, cell, face, direction, forbidden)) return 0;

  oSmoothing.smoother = std::make_unique<ZIMRibTrackSmoother>(_Rib, position);
  short orientation = kNoOrientation;
  short faceOrientation = 0;
  if (face) {
    // The orientation combines the face's sense in the support's shell with that of the support
    // itself, so -1 and -1 give 1. It stays kNoOrientation when there is no target face or the
    // shell does not own it.
    ZIMDomain* shell = _MacroTool->GetSupportDomain(position);
    if (shell && shell->Owns(face, &faceOrientation))
      orientation = static_cast<short>(faceOrientation * _MacroTool->GetSupportOrientation(position));
  }
  ZIMRibTrackSmoother& smoother = *oSmoothing.smoother;
  // The smoother numbers the extremities 1 for the forward end and 0 for the backward one.
  smoother.SetExtremity(_Direction == kForward ? 1 : 0, vertex, cell, face, orientation, direction);
  smoother.SetForbiddenSupportCells(forbidden);
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, _MacroTool->GetSoftwareConfiguration(),
               "ZIMSmartRibEnd::ComputeRibDeformation"))
    smoother.SetRibTopOp(_MacroTool->ReadRibTopOp());
  return smoother.ComputeSmoothRib(GetSideRange(iSide), oSmoothing.smoothRib, false);
}

void ZIMSmartRibEnd::MakeRoomForSmoothRib(int iSide, SideSmoothing& ioSmoothing) {
  if (!ioSmoothing.smoother || !ioSmoothing.smoothRib) return;
  // The range grows to hold as many sections as the smooth ribbon.
  const int added =
      ioSmoothing.smoother->AddNupletsForReplace(_Direction, GetSideRange(iSide), ioSmoothing.smoothRib.get());
  // Read once before the loop, because the first shift may move _LastIndices itself. Forward with
  // last 6 and two added sections, last goes to 7 and then 8; backward, last stays and the start
  // moves by two.
  const int at = _LastIndices[iSide - 1];
  for (int i = 0; i < added; ++i) ShiftIndices(1, at);
}

// Finishes one side and returns the code to carry on with: iCode when there was nothing to
// replace, otherwise the result of the replacement. The side's smoother is released on success and
// on failure.
int ZIMSmartRibEnd::ReplaceSideTracks(int iSide, int iPosition, SideSmoothing& ioSmoothing, int iCode) {
  const ZIMRibTrackSmoother::Range range = GetSideRange(iSide);
  if (!ioSmoothing.smoother) {
    // An unsmoothed side that left its support while confused is taken as in.
    for (int index = range[0]; index <= range[1]; ++index) {
      if (!_Rib->HasIndex(index)) continue;
      ZIMTopRibNuplet* section = _Rib->GetNuplet(index);
      // The comparison is exact: a section with further solution bits set keeps its type.
      if (section->GetSolTypeOnSupport(iPosition) == (kSolOut | kSolConfused))
        section->SetSolType(kSolIn | kSolConfused);
    }
    return iCode;
  }
  int code = iCode;
  if (code == 0 && ioSmoothing.smoothRib)
    code = ioSmoothing.smoother->ReplaceWithSmoothRibTracks(range, ioSmoothing.smoothRib);
  else
    ioSmoothing.smoothRib.reset();
  ioSmoothing.smoother.reset();
  return code;
}

void ZIMSmartRibEnd::EndShorterSideInPoint(int iSide, int iPosition) {
  // The shorter side ends in a point while the other runs on.
  const int last = _LastIndices[iSide - 1];
  // For last 5 and otherLast 7 in the forward direction, sections 6 and 7 get the vertex as their
  // track. Called for the longer side, or for equal sides, the loop does not run because its first
  // index already lies beyond otherLast.
  const int otherLast = _LastIndices[2 - iSide];
  if (!_Rib->HasIndex(last)) return;
  // Every added track is the same vertex, the one where this side's real track ends.
  ZIMVertex* endVertex = _Rib->GetNuplet(last)->GetEndVertex(_Direction, iPosition);
  for (int index = last + _Direction; _Direction * (otherLast - index) >= 0 && _Rib->HasIndex(index);
       index += _Direction)
    _Rib->GetNuplet(index)->AddTrack(endVertex, iPosition);
}

void ZIMSmartRibEnd::RemoveEndSectionsBeyondSides() {
  // The end sections beyond both sides, or left with vertex tracks only, go.
  for (;;) {
    int index = 0;
    ZIMTopRibNuplet* section = _Rib->GetLastNupletInList(_Direction, &index);
    if (!section || index == 0) return;
    // Multiplying by the direction makes a positive value mean nearer the end, so one test serves
    // both directions. Forward with last indices 5 and 7, sections 9 and 8 are beyond both, and 7
    // is removed only if all its tracks are vertices.
    const bool beyondBoth = _Direction * (index - _LastIndices[0]) > 0 && _Direction * (index - _LastIndices[1]) > 0;
    if (!beyondBoth && !section->AreAllTracksVertices()) return;
    // Leaving on a refused removal matters: the same end section would otherwise be found again
    // without end.
    if (!_Rib->RemoveNuplet(index, true)) return;
    // The stored indices follow at once, since the next turn compares the new end section with
    // them.
    ShiftIndices(-1, index);
  }
}

// ---- Start at a length ----------------------------------------------------------------------------------------------

/// Where the walk of the start along the ribbon stopped: the length left, and the section's own length.
struct ZIMSmartRibEnd::LengthStop {
  // The part of the wanted length still to cover inside the section where the walk stopped.
  double length = 0;
  double sectionLength = 0;
  /// The tracks turned too far: the start goes to the middle of the section.
  bool isOnAngle = false;
};

// Walks the start inwards from its section by the wanted length and returns the distance between
// the two tracks there, or 0 when no place is found. With iSplit the ribbon is cut at that place
// and the start moved; without it the call only measures and puts _StartIndex back.
double ZIMSmartRibEnd::LocateStartAtLength(double iLength, double iTolerance, bool iSplit) {
  ZIM_RETURN_IF_NULL(_Rib && _MacroTool, 0);
  const std::array<int, 2> positions = {_MacroTool->GetPosRolling(1), _MacroTool->GetPosRolling(2)};
  const int savedStart = _StartIndex;
  const double length = std::min(iLength, GetAvailableLength(positions));

  auto fail = [&]() {
    if (!iSplit) _StartIndex = savedStart;
    return 0.0;
  };
  if (!_Rib->HasIndex(_StartIndex)) return fail();
  const std::optional<LengthStop> stop = WalkStartAlong(length, iTolerance, positions);
  if (!stop) return fail();

  ZIMTopRibNuplet* section = _Rib->GetNuplet(_StartIndex);
  int support = 0;
  const ZIMCrvParam param = ParamAtLength(*section, *stop, iTolerance, support);
  // Measured before the split, while the section still spans the parameter just computed.
  const double chord = ChordAt(*section, param, support, positions);

  if (iSplit) {
    int first = 0, second = 0;
    const int at = _StartIndex;
    if (_Rib->Split(at, param, support, first, second, false, nullptr, true)) {
      // After the shift and the step the start names the part nearer the end. Splitting section 4
      // forward leaves the start at 4 and steps it to 5; backward the shift takes it to 5 and the
      // step back to 4.
      ShiftIndices(1, at);
      _StartIndex += _Direction;
    }
  } else {
    _StartIndex = savedStart;
  }
  return chord;
}

double ZIMSmartRibEnd::GetAvailableLength(const std::array<int, 2>& iPositions) const {
  // What the end offers: a third of the ribbon, or the whole of it up to a keep edge; a twisted section stops it.
  double available = 0;
  bool metKeepEdge = false;
  for (int index = _Rib->GetEndNupletIndex(_Direction); index != 0 && _Rib->HasIndex(index);
       index = _Rib->GetAdjacentNupletIndex(-_Direction, index, true)) {
    ZIMBlendNuplet* section = ToBlendNuplet(_Rib->GetNuplet(index));
    // The twisted section's own length is not counted, nor is that of a section on a keep edge.
    // Lengths 3, 3 and 6 with no stop give 12 / 3 = 4; a keep edge on the third gives 6, a twisted
    // third section 6 / 3 = 2.
    if (section && section->ReadGeoNuplet() && section->GetBlendGeoNuplet()->GetConnectPiece() && section->IsTwisted())
      break;
    if (section && section->IsOnKeepEdge()) {
      metKeepEdge = true;
      break;
    }
    available += MeanTrackLength(_Rib->GetNuplet(index), iPositions);
    // The section at the opposite end is counted, then the walk ends without asking for a
    // neighbour.
    if (index == _Rib->GetEndNupletIndex(-_Direction)) break;
  }
  return metKeepEdge ? available : available / 3;
}

// Moves _StartIndex section by section away from the end until the remaining length fits. Gives
// nothing when the ribbon runs out or the next section is out on either support; the start has not
// yet moved onto that next section.
std::optional<ZIMSmartRibEnd::LengthStop> ZIMSmartRibEnd::WalkStartAlong(double iLength, double iTolerance,
                                                                         const std::array<int, 2>& iPositions) {
  LengthStop stop;
  stop.length = iLength;
  // Taken once, at the outer end of the first section, so the angle below measures the turn
  // accumulated over the whole walk and not that of a single section.
  const ZIMMathVector reference = -SumOfTangents(_Rib->GetNuplet(_StartIndex), _Direction, iPositions);
  for (;;) {
    ZIMTopRibNuplet* section = _Rib->GetNuplet(_StartIndex);
    stop.sectionLength = MeanTrackLength(section, iPositions);
    const ZIMMathVector turn = SumOfTangents(section, -_Direction, iPositions);
    const double angle = std::fabs(reference.GetAngleTo(turn));
    // Tested before the angle, so a length that ends in this section is accepted however far the
    // tracks have turned. A length 5 over sections of 3 and 4 leaves 2 after the first and stops
    // in the second.
    if (stop.length - iTolerance <= stop.sectionLength) return stop;
    if (angle > kLargestTurn) {
      stop.isOnAngle = true;
      return stop;
    }
    stop.length -= stop.sectionLength;
    const int next = _Rib->GetAdjacentNupletIndex(-_Direction, _StartIndex, true);
    if (next == 0) return std::nullopt;
    ZIMTopRibNuplet* nextSection = _Rib->GetNuplet(next);
    if ((nextSection->GetSolTypeOnSupport(iPositions[0]) & kSolOut) ||
        (nextSection->GetSolTypeOnSupport(iPositions[1]) & kSolOut))
      return std::nullopt;
    _StartIndex = next;
  }
}

ZIMCrvParam ZIMSmartRibEnd::ParamAtLength(ZIMTopRibNuplet& iSection, const LengthStop& iStop, double iTolerance,
                                          int& oSupport) const {
  // A length that falls short of the section's end by no more than the tolerance is taken as the
  // whole section, which avoids a sliver and lands on the boundary.
  const double length = iStop.sectionLength <= iStop.length + iTolerance ? iStop.sectionLength : iStop.length;
  double ratio = iStop.isOnAngle || iStop.sectionLength <= 0 ? 0.5 : length / iStop.sectionLength;
  // The length counts from the end the ribbon runs to, which is the high parameter when going
  // forward. A length 1 in a section of 4 gives 0.25, turned into 0.75: on parameters 0 to 10 that
  // is 7.5 forward and 2.5 backward.
  if (_Direction == kForward) ratio = 1 - ratio;
  ZIMCrvParam low, high;
  iSection.GetEndParam(kBackward, low, &oSupport);
  // Both calls write oSupport, so the support of the forward end is the one handed back.
  iSection.GetEndParam(kForward, high, &oSupport);
  return low.WithValue(low.GetValue() + ratio * (high.GetValue() - low.GetValue()));
}

double ZIMSmartRibEnd::ChordAt(ZIMTopRibNuplet& iSection, const ZIMCrvParam& iParam, int iSupport,
                               const std::array<int, 2>& iPositions) const {
  // The geometric section counts its tracks from 0.
  ZIMTopRibGeoNuplet* geometry = iSection.GetGeoNuplet();
  std::array<ZIMMathPoint, 2> points;
  for (int k = 0; k < 2; ++k) {
    ZIMCrvParam onTrack;
    // Carries the parameter from its own support to each rolling track, since the two tracks are
    // not parametrised alike. Supports and tracks lose 1 here, while the evaluation below takes
    // the position as it is.
    geometry->GetPointOnTrack(iSupport - 1, iParam, iPositions[k] - 1, onTrack);
    iSection.EvalOnNuplet(iPositions[k], onTrack, &points[k], nullptr);
  }
  return points[0].DistanceTo(points[1]);
}
