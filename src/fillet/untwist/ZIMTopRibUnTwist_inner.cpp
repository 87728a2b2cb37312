// The extension of an inner twist: the zone is widened on both sides, by a length that the size of the section and
// the angle between the support faces give, so that its fill starts and ends where the ribbon is still sound.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurParam.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMEdgeCurveQuality.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/edge_lengths.h"
#include "ribbon/utilities/vertex_geometry.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"

namespace {

/// The debug channel that stops at the inner twist's steps.
constexpr int kInnerTwistChannel = 1;
constexpr double kNoFaceAngle = 0.99 * std::numbers::pi;
constexpr double kInnerRadiusRatio = 0.1;
constexpr double kTritangentTrackRatio = 0.25;
constexpr double kDraftTrackRatio = 3.0;

/// The faces of one side of the zone, in section order, with their borders, section ranges and recorded limits.
struct SideFaces {
  ZIMListPtrZIMFace faces;
  ZIMRawCollint firstBorders;
  ZIMRawCollint secondBorders;
  ZIMRawCollint firstNuplets;
  ZIMRawCollint lastNuplets;
  std::vector<ZIMSurLimits*> limits;
  std::optional<ZIMMathDirection> direction;

  int Find(ZIMFace* iFace, int iFirst, int iSecond) const {
    for (int pos = 1; pos <= faces.Size(); ++pos)
      if (faces[pos] == iFace && firstBorders[pos] == iFirst && secondBorders[pos] == iSecond) return pos;
    return 0;
  }
  /// The position of the face between those borders, noted first at section iNuplet, and now met there too.
  int Note(ZIMFace* iFace, int iFirst, int iSecond, int iNuplet) {
    if (const int pos = Find(iFace, iFirst, iSecond)) {
      firstNuplets[pos] = std::min(firstNuplets[pos], iNuplet);
      lastNuplets[pos] = std::max(lastNuplets[pos], iNuplet);
      return pos;
    }
    faces.Append(iFace);
    firstBorders.Append(iFirst);
    secondBorders.Append(iSecond);
    firstNuplets.Append(iNuplet);
    lastNuplets.Append(iNuplet);
    limits.push_back(nullptr);
    return faces.Size();
  }
  void Drop(int iPos) {
    faces.RemovePosition(iPos);
    firstBorders.RemovePosition(iPos);
    secondBorders.RemovePosition(iPos);
    firstNuplets.RemovePosition(iPos);
    lastNuplets.RemovePosition(iPos);
    limits.erase(limits.begin() + (iPos - 1));
  }
};

/// The limits that a back-space computation gives to the faces it enters. They are the caller's only for that
/// computation: however it ends, their slots in the caller's list are emptied before they are freed.
struct EnteredLimits {
  std::vector<ZIMSurLimits*>& slots;
  std::vector<std::unique_ptr<ZIMSurLimits>> owned;
  ~EnteredLimits() {
    for (const std::unique_ptr<ZIMSurLimits>& limit : owned)
      for (ZIMSurLimits*& slot : slots)
        if (slot == limit.get()) slot = nullptr;
  }
};

/// How far one face takes the walk of a back space: on to the next face, to the walk's end, or to a missing object
/// (reported).
enum class Stride { kGoesOn, kEnds, kAborted };

/// The walk of an extension over the faces of one side of an inner twist, outward from the zone, section by section:
/// the face it is on, the parameter of that face's surface, u or v, that runs along the ribbon, the sense in which
/// the walk runs on it, and the value of that parameter where the walk ends.
struct BackSpaceWalk {
  ZIMBlendRib& rib;
  int direction;
  const ZIMListPtrZIMFace& faces;
  const ZIMRawCollint& firstBorders;
  const ZIMRawCollint& secondBorders;
  const ZIMRawCollint& firstNuplets;
  std::vector<ZIMSurLimits*>& limitsOfFaces;
  double tolerance;
  EnteredLimits entered{limitsOfFaces, {}};
  int face = 0;
  /// 0 for u, 1 for v.
  int running = 0;
  int sigma = 0;
  ZIMSurLimits* limits = nullptr;
  double endValue = 0;

  int NbFaces() const { return faces.Size(); }
  /// The step from a face to the next one outward.
  int Outward() const { return direction == kBackward ? -1 : 1; }
  bool IsFace(int iFace) const { return iFace >= 1 && iFace <= NbFaces(); }
  /// The end of the limits that the walk runs towards, in the running parameter.
  double RunningEnd(const ZIMSurLimits& iLimits) const {
    const ZIMSurParam end = sigma > 0 ? iLimits.GetHigh() : iLimits.GetLow();
    return end[running];
  }
  /// The point of the limits' middle whose running parameter is iValue.
  ZIMSurParam AtRunning(const ZIMSurParam& iMiddle, double iValue) const {
    return running == 0 ? ZIMSurParam(iValue, iMiddle[1]) : ZIMSurParam(iMiddle[0], iValue);
  }

  /// The walk starts on the face farthest from the zone that has limits; none is an error.
  void StartOnOuterLimits() {
    face = Outward() < 0 ? 1 : NbFaces();
    while (IsFace(face) && !limitsOfFaces[face - 1]) face -= Outward();
    if (!IsFace(face)) ThrowInternalError(kCodeBadArgument);
  }

  /// The running parameter and the walk's sense on it, from the iso direction of the first section of the face
  /// between its two borders. False when the section has no connect piece.
  bool TakeRunningDirection() {
    ZIMBlendNuplet* section = ToBlendNuplet(rib.GetNuplet(firstNuplets[face]));
    ZIMTopRibGeoNuplet* geometry = section ? section->ReadGeoNuplet() : nullptr;
    if (!geometry) ThrowRibbonInternalError();
    ZIMConnectPiece* piece = section->GetConnectPiece();
    ZIM_RETURN_IF_NULL(piece, false);
    short sense = 1;
    const ZIMIsoDirection iso = piece->GetIsoDirection(piece->GetInputOfSupport(firstBorders[face] - 1),
                                                       piece->GetInputOfSupport(secondBorders[face] - 1), sense);
    running = iso == ZIMIsoDirection::kConstantU ? 1 : 0;
    sigma = direction * sense * geometry->GetCommonTrackOrientation();
    limits = limitsOfFaces[face - 1];
    return true;
  }

  /// Where the walk leaves the limits of its face: faces nearer the zone on the same first section may reach
  /// further, and the walk moves onto the one that reaches farthest.
  double FarthestReach() {
    double reach = RunningEnd(*limits);
    for (int near = face - Outward(); IsFace(near); near -= Outward()) {
      if (firstNuplets[near] != firstNuplets[face] || !limitsOfFaces[near - 1]) break;
      const double value = RunningEnd(*limitsOfFaces[near - 1]);
      if ((value - (reach + tolerance)) * direction > 0) {
        reach = value;
        face = near;
        limits = limitsOfFaces[face - 1];
      }
    }
    return reach;
  }

  /// Spends the length from iReach towards the end of the face's surface, at the surface's speed halfway there;
  /// ioLength keeps what the surface's end leaves. The walk ends on this face when that is nothing.
  Stride AdvanceOnFace(double iReach, double& ioLength, double& oSurfaceEnd) {
    ZIMFace* onFace = faces[face];
    ZIMSurface* surface = onFace ? onFace->GetSurface() : nullptr;
    ZIM_RETURN_IF_NULL(surface, Stride::kAborted);
    const ZIMSurLimits own = surface->GetLimits();
    oSurfaceEnd = RunningEnd(own);
    const ZIMSurParam at = AtRunning(ZIMSurParam(0.5, 0.5, *limits), 0.5 * (iReach + oSurfaceEnd));
    const ZIMSurEvalLocal eval = surface->Eval(at, 1);
    const double derivative = (running == 0 ? eval.GetDerivU() : eval.GetDerivV()).Norm();
    const double step = derivative > tolerance ? ioLength / derivative : ioLength;
    DebugStop(kInnerTwistChannel, "Inner Twist Back Space", onFace);

    const double stepEnd = iReach + sigma * step;
    ioLength = ioLength * (stepEnd - oSurfaceEnd) / (stepEnd - iReach);
    if (ioLength <= tolerance || (stepEnd - oSurfaceEnd) * sigma <= 0) {
      ioLength = 0;
      endValue = stepEnd;
      return Stride::kEnds;
    }
    return Stride::kGoesOn;
  }

  /// Moves onto the next face outward on another section, giving it limits at its surface's entry; the walk ends
  /// at iSurfaceEnd when there is none, or when that section has a relimitation ribbon.
  Stride EnterNextFace(double iSurfaceEnd) {
    int next = face;
    do next += Outward();
    while (IsFace(next) && firstNuplets[next] == firstNuplets[face]);
    ZIMBlendNuplet* nextSection = IsFace(next) ? ToBlendNuplet(rib.GetNuplet(firstNuplets[next])) : nullptr;
    if (!nextSection || nextSection->HasRlmRib()) {
      endValue = iSurfaceEnd;
      return Stride::kEnds;
    }
    if (!faces[next] || limitsOfFaces[next - 1]) ThrowInternalError(kCodeBadArgument);
    ZIMSurface* nextSurface = faces[next]->GetSurface();
    ZIM_RETURN_IF_NULL(nextSurface, Stride::kAborted);
    const ZIMSurLimits nextOwn = nextSurface->GetLimits();
    const double enter = sigma > 0 ? nextOwn.GetLow()[running] : nextOwn.GetHigh()[running];
    entered.owned.push_back(std::make_unique<ZIMSurLimits>(AtRunning(ZIMSurParam(0.5, 0.5, nextOwn), enter)));
    limitsOfFaces[next - 1] = entered.owned.back().get();
    face = next;
    return Stride::kGoesOn;
  }
};

/// Where an inner twist's extension ends on each side: the section, the parameter on its track and the support.
struct ExtensionEnds {
  int sections[2] = {0, 0};
  ZIMCrvParam params[2];
  int supports[2] = {0, 0};
};

/// The work of one extension.
struct InnerTwistExtension {
  ZIMTopRibUnTwist& untwist;
  ZIMBlendRib* rib;
  ZIMBlendMacroTool* macroTool;
  ZIMSoftwareConfiguration* config;
  ZIMQRXJournalList* journal;
  bool fromSmoothing;
  int zone;
  int lows[2] = {0, 0};
  int highs[2] = {0, 0};
  bool active[2] = {true, true};
  SideFaces sides[2];
  /// The recorded limits, owned here; the side lists point into them.
  std::vector<std::unique_ptr<ZIMSurLimits>> ownedLimits;
  bool local = false;

  ZIMBlendNuplet* Section(int iIndex) const { return BlendSectionAt(*rib, iIndex); }
  int Next(int iDir, int iIndex) const { return rib->GetAdjacentNupletIndex(iDir, iIndex, true); }
  const ZIMTopRibUnTwist::Zone& Data() const { return untwist.GetZone(zone); }
  bool IsClosed() const { return rib->GetType() == ZIMRibClosure::kClosed; }
  void Deactivate(int iSide) {
    active[iSide] = false;
    lows[iSide] = highs[iSide] = 0;
  }

  bool ComputeRanges();
  void WalkSoundPart();
  bool ShareTheRing();
  /// The lengths of the two ranges, round the ring.
  std::array<int, 2> RangeLengths() const;
  /// Where the ranges meet round the ring, the longer one (range 1 when they are as long) is cut at its first change of
  /// face.
  void CutLongerRangeAtFaceChange();
  /// With two zones on the ring, both ranges are halved, the low end of range 0 moving forward and the high end of
  /// range 1 backward; below a level one of them moves by one section. Whether the face intersection is to be tried,
  /// iTried where that does not tell.
  bool HalveBetweenTwoZones(bool iTried);
  void CollectFaces();
  void CollectSideFaces(int iSide);
  /// Notes the faces of section iIndex that carry no cutting, each between its borders; at the section next to the
  /// zone, each also takes the border there. True when a face was noted next to the zone.
  bool NoteSectionFaces(int iSide, int iIndex, ZIMBlendNuplet& ioSection, ZIMTopologicalOperator* iOperator,
                        bool iIsNextToZone);
  /// The face at iPos of the side, next to the zone, gets the limits of the section's border there, and gives the
  /// side's direction.
  void TakeBorderNextToZone(int iSide, int iPos, ZIMBlendNuplet& iSection, ZIMFace* iFace, int iLeft, int iRight);
  /// Keeps only the run of the side's faces that is adjacent to the zone.
  void KeepRunNextToZone(int iSide);
  double ComputeLength(bool iIntersectionTried) const;

  /// The free ranges, the sound part and the ring shared; whether the shells around the zone are to be intersected.
  bool Prepare();
  /// The angle between the shells on the two sides: from their intersection when tried, else, under the local
  /// treatment, from the sides' directions. False when there is none.
  bool FindAngle(bool iTried, double& oAngle);
  bool IntersectSideShells(double& oAngle);
  /// The length that each side is extended by, for the angle between the shells.
  double ExtensionLength(bool iTried, double iAngle) const;
  /// Where the extension ends on each side; a side without faces gives no end and stays as it is.
  ExtensionEnds ComputeEnds(double iLength);
  /// The faces of the sections of the extended zone go.
  void RemoveZoneFaces();
  /// Under the local treatment: the former end sections, unless on a keep-edge, are simplified toward the outside.
  void SimplifyFormerEnds(ZIMTopRibNuplet* iFormerFirst, ZIMTopRibNuplet* iFormerLast);
};

/// The free ranges around the zone; false when they are empty.
bool InnerTwistExtension::ComputeRanges() {
  const int nbZones = untwist.GetNbZones();
  int previous = ZIMTopRibUnTwist::kNoSection, next = ZIMTopRibUnTwist::kNoSection;
  if (zone > 1)
    previous = untwist.GetZone(zone - 1).last;
  else if (IsClosed() && nbZones > 1)
    previous = untwist.GetZone(nbZones).last;
  if (zone < nbZones)
    next = untwist.GetZone(zone + 1).first;
  else if (IsClosed() && nbZones > 1)
    next = untwist.GetZone(1).first;
  return ZIMTopRibUnTwist::GetTwistNeighbourRanges(rib, previous, Data().first, Data().last, next, lows, highs);
}

/// Each side keeps the sections whose solution matches that of the zone's border, up to the middle of its range.
void InnerTwistExtension::WalkSoundPart() {
  const bool middle = HasLevel(ZIMQRXVersionLevel_Fillet_R16SP4, config, "ZIMTopRibUnTwist::ExtendInnerTwist");
  const bool open = !IsClosed();
  const int nbZones = untwist.GetNbZones();
  for (int side = 0; side < 2; ++side) {
    const int dir = side == 0 ? kBackward : kForward;
    int current = side == 0 ? Data().first : Data().last;
    const int limit = side == 0 ? lows[0] : highs[1];
    // The crossing of the adjacent zone, which a smoothing step must not pass.
    int crossing = ZIMTopRibUnTwist::kNoSection;
    if (fromSmoothing) {
      if (side == 0 && zone > 1) crossing = untwist.GetZone(zone - 1).afterCrossing;
      if (side == 1 && zone < nbZones) crossing = untwist.GetZone(zone + 1).beforeCrossing;
    }
    int steps = 0;
    for (;;) {
      const int neighbour = Next(dir, current);
      ZIMBlendNuplet* here = Section(current);
      ZIMBlendNuplet* there = Section(neighbour);
      if (!here || !there || !here->IsSolOk(*there)) break;
      if (middle && open) {
        if (side == 0 && neighbour < (highs[0] + 1 + lows[0]) / 2) break;
        if (side == 1 && neighbour > (lows[1] + highs[1]) / 2) break;
      }
      if (neighbour == crossing) break;
      current = neighbour;
      ++steps;
      if (current == limit) break;
    }
    if (steps == 0)
      Deactivate(side);
    else
      (side == 0 ? lows[0] : highs[1]) = current;
  }
}

/// On a closed ribbon, the two ranges share the rest of the ring. False when the face intersection is not to be tried.
bool InnerTwistExtension::ShareTheRing() {
  bool tried = lows[0] != highs[1];
  if (tried && Next(kForward, highs[1]) == lows[0]) CutLongerRangeAtFaceChange();
  if (untwist.GetNbZones() == 2) tried = HalveBetweenTwoZones(tried);
  if (!tried && local && untwist.SplitNupletAtMiddle(lows[0], journal)) {
    for (int* index : {&lows[1], &highs[1], &highs[0]})
      if (*index >= lows[0]) ++*index;
    ++lows[0];
    tried = true;
  }
  return tried;
}

std::array<int, 2> InnerTwistExtension::RangeLengths() const {
  const int ring = rib->GetEndOfRib() - rib->GetStartOfRib() + 1;
  std::array<int, 2> lengths = {highs[0] - lows[0] + 1, highs[1] - lows[1] + 1};
  for (int& length : lengths)
    if (length < 0) length += ring;
  return lengths;
}

void InnerTwistExtension::CutLongerRangeAtFaceChange() {
  const auto [length0, length1] = RangeLengths();
  int left = 0, right = 0;
  macroTool->GetSurfBrdr(1, left, right);
  const bool cutRange1 = length0 <= length1;
  const int start = cutRange1 ? highs[1] : lows[0];
  const int stop = cutRange1 ? lows[1] : highs[0];
  const int dir = cutRange1 ? kBackward : kForward;
  ZIMBlendNuplet* startSection = Section(start);
  ZIMFace* face = startSection ? startSection->GetFace(left, right) : nullptr;
  for (int index = start; index != stop && index > 0;) {
    index = Next(dir, index);
    ZIMBlendNuplet* section = Section(index);
    if (!section) return;
    if (section->GetFace(left, right) == face) continue;
    (cutRange1 ? highs[1] : lows[0]) = index;
    return;
  }
}

bool InnerTwistExtension::HalveBetweenTwoZones(bool iTried) {
  const auto [length0, length1] = RangeLengths();
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP4, config, "ZIMTopRibUnTwist::ExtendInnerTwist")) {
    const int forward = length0 / 2, backward = length1 / 2;
    for (int step = 0; step < forward; ++step) lows[0] = Next(kForward, lows[0]);
    for (int step = 0; step < backward; ++step) highs[1] = Next(kBackward, highs[1]);
    return forward > 0 || backward > 0;
  }
  if (lows[0] != highs[0]) {
    lows[0] = Next(kForward, lows[0]);
    return iTried;
  }
  if (highs[1] != lows[1]) {
    highs[1] = Next(kBackward, highs[1]);
    return iTried;
  }
  return false;
}

void InnerTwistExtension::CollectSideFaces(int iSide) {
  ZIMTopologicalOperator* topOperator = macroTool->GetTopologicalOperator();
  const int nextToZone = iSide == 0 ? highs[0] : lows[1];
  bool faceNextToZone = false;
  for (int index = lows[iSide]; index > 0;) {
    ZIMBlendNuplet* section = Section(index);
    if (section && !section->HasRlmRib() && NoteSectionFaces(iSide, index, *section, topOperator, index == nextToZone))
      faceNextToZone = true;
    if (index == highs[iSide]) break;
    index = Next(kForward, index);
  }
  if (!faceNextToZone) {
    active[iSide] = false;
    return;
  }
  KeepRunNextToZone(iSide);
}

bool InnerTwistExtension::NoteSectionFaces(int iSide, int iIndex, ZIMBlendNuplet& ioSection,
                                           ZIMTopologicalOperator* iOperator, bool iIsNextToZone) {
  bool isNoted = false;
  for (int surface = 1; surface <= macroTool->GetNbSurface(); ++surface) {
    int left = 0, right = 0;
    macroTool->GetSurfBrdr(surface, left, right);
    ZIMFace* face = ioSection.GetFace(left, right);
    if (!face) continue;
    if (iOperator) {
      ZIMListPtrZIMCell cuttings;
      iOperator->DumpCutting(face, cuttings);
      if (!cuttings.IsEmpty()) continue;
    }
    const int pos = sides[iSide].Note(face, left, right, iIndex);
    if (!iIsNextToZone) continue;
    isNoted = true;
    TakeBorderNextToZone(iSide, pos, ioSection, face, left, right);
  }
  return isNoted;
}

void InnerTwistExtension::TakeBorderNextToZone(int iSide, int iPos, ZIMBlendNuplet& iSection, ZIMFace* iFace, int iLeft,
                                               int iRight) {
  SideFaces& side = sides[iSide];
  const int end = iSide == 0 ? kForward : kBackward;
  ZIMSurParam first, second;
  ZIMSurface* surfaceOfFace = nullptr;
  GetVertexGeometryOnFace(iSection.GetEndVertex(end, iLeft), iFace, first, &surfaceOfFace);
  GetVertexGeometryOnFace(iSection.GetEndVertex(end, iRight), iFace, second);
  ownedLimits.push_back(std::make_unique<ZIMSurLimits>(first, second));
  side.limits[iPos - 1] = ownedLimits.back().get();
  ZIMMathDirection normal;
  if (surfaceOfFace && NormalOnSurface(surfaceOfFace, ZIMSurParam(0.5, 0.5, *side.limits[iPos - 1]), normal))
    side.direction = iFace->GetOrientation() < 0 ? -normal : normal;
}

void InnerTwistExtension::KeepRunNextToZone(int iSide) {
  SideFaces& side = sides[iSide];
  if (iSide == 0) {
    for (int pos = side.faces.Size() - 1; pos >= 1; --pos) {
      if (side.lastNuplets[pos] + 1 == side.firstNuplets[pos + 1] ||
          side.lastNuplets[pos] >= side.firstNuplets[pos + 1])
        continue;
      while (pos >= 1) side.Drop(pos--);
    }
  } else {
    for (int pos = 2; pos <= side.faces.Size(); ++pos) {
      if (side.lastNuplets[pos - 1] + 1 == side.firstNuplets[pos] ||
          side.lastNuplets[pos - 1] >= side.firstNuplets[pos])
        continue;
      while (side.faces.Size() >= pos) side.Drop(pos);
    }
  }
}

void InnerTwistExtension::CollectFaces() {
  for (int side = 0; side < 2; ++side)
    if (active[side]) CollectSideFaces(side);
}

/// The length that the zone is extended by on each side, before the angle rule.
double InnerTwistExtension::ComputeLength(bool /*iIntersectionTried*/) const {
  const int blendType = macroTool->GetBlendType();
  const char* label = "ZIMTopRibUnTwist::ExtendInnerTwist";
  double length = 0;
  const int first = Data().first, last = Data().last;
  for (int index = first; index > 0;) {
    ZIMBlendNuplet* section = Section(index);
    if (section) {
      if (blendType == kTritangentBlend && HasLevel(ZIMQRXVersionLevel_Fillet_R16SP4, config, label)) {
        length += kTritangentTrackRatio * GetTrackLengthOnSupport(section, macroTool->GetPosRolling(1)) +
                  kTritangentTrackRatio *
                      GetTrackLengthOnSupport(section, macroTool->GetPosRolling(macroTool->GetNbRollingSupp()));
      } else if (blendType == kBothSidesDraftBlend) {
        // The raise to the draft's ideal radius is the both-sides draft's, which this library does not have.
        length += kDraftTrackRatio * GetTrackLengthOnSupport(section, macroTool->GetPosGuide(1));
      } else {
        if (index == first) length += kInnerRadiusRatio * section->GetLocalRadius(kForward);
        if (index == last) length += kInnerRadiusRatio * section->GetLocalRadius(kBackward);
      }
    }
    if (index == last) break;
    index = Next(kForward, index);
  }
  return length;
}

bool InnerTwistExtension::Prepare() {
  const bool ok = ComputeRanges();
  if (ok && (fromSmoothing || macroTool->GetBlendType() == kBothSidesDraftBlend)) WalkSoundPart();
  if (!ok)
    for (int side = 0; side < 2; ++side)
      if (lows[side] < 1 || highs[side] < 1) Deactivate(side);
  if (fromSmoothing) return false;
  return ok && IsClosed() ? ShareTheRing() : true;
}

bool InnerTwistExtension::FindAngle(bool iTried, double& oAngle) {
  CollectFaces();
  const bool found = iTried && IntersectSideShells(oAngle);
  if (found || !local) return found;
  const bool noLimit = lows[0] == 0 || highs[0] == 0 || lows[1] == 0 || highs[1] == 0;
  if (noLimit || !sides[0].direction || !sides[1].direction)
    oAngle = kNoFaceAngle;
  else
    oAngle = std::numbers::pi - std::acos(std::clamp(Dot(*sides[0].direction, *sides[1].direction), -1.0, 1.0));
  return true;
}

bool InnerTwistExtension::IntersectSideShells(double& oAngle) {
  ZIMListPtrZIMFace faces[2] = {sides[0].faces, sides[1].faces};
  std::vector<ZIMSurLimits*> limits[2] = {sides[0].limits, sides[1].limits};
  const bool found = untwist.IntersectShell(faces, limits, oAngle);
  // The limits that the intersection narrowed are owned here.
  for (int side = 0; side < 2; ++side) {
    for (std::size_t pos = 0; pos < limits[side].size(); ++pos) {
      if (limits[side][pos] == sides[side].limits[pos]) continue;
      ownedLimits.emplace_back(limits[side][pos]);
      sides[side].limits[pos] = limits[side][pos];
    }
  }
  return found;
}

double InnerTwistExtension::ExtensionLength(bool iTried, double iAngle) const {
  const double size = ComputeLength(iTried);
  const double length = size / std::tan(iAngle / 2);
  if (local && length < size) return iTried ? size : 2 * length + size;
  return length;
}

ExtensionEnds InnerTwistExtension::ComputeEnds(double iLength) {
  ExtensionEnds ends;
  double lengths[2] = {iLength, iLength};
  for (int side = 0; side < 2; ++side) {
    if (!active[side]) continue;
    SideFaces& faces = sides[side];
    untwist.ComputeInnerTwistBackSpace(side == 0 ? kBackward : kForward, faces.faces, faces.firstBorders,
                                       faces.secondBorders, faces.firstNuplets, faces.lastNuplets, faces.limits,
                                       lengths[side], ends.sections[side], ends.params[side], ends.supports[side]);
    if (side == 0 && !local) lengths[1] += lengths[0];
    if (ends.sections[side] == 0) active[side] = false;
  }
  return ends;
}

void InnerTwistExtension::RemoveZoneFaces() {
  for (int index = Data().first; index > 0;) {
    rib->RemoveFaces(index, journal, 0);
    if (index == Data().last) break;
    index = Next(kForward, index);
  }
}

void InnerTwistExtension::SimplifyFormerEnds(ZIMTopRibNuplet* iFormerFirst, ZIMTopRibNuplet* iFormerLast) {
  const bool newDetection =
      HasLevel(ZIMQRXVersionLevel_VariableFillet_NewTwistDetection, config, "ZIMTopRibUnTwist::ExtendInnerTwist");
  for (int side = 0; side < 2; ++side) {
    if (!active[side]) continue;
    ZIMTopRibNuplet* former = side == 0 ? iFormerFirst : iFormerLast;
    const int index = former ? rib->GetNupletIndex(former) : 0;
    auto* section = ToBlendNuplet(former);
    if (index <= 0 || !section || section->IsOnKeepEdge()) continue;
    const int dir = side == 0 ? kBackward : kForward;
    if (newDetection) {
      const int neighbour = Next(dir, index);
      if (neighbour > 0 && (neighbour < Data().first || neighbour > Data().last))
        rib->SplitTrackOnNuplet(dir, neighbour, true, true, nullptr);
    }
    untwist.SimplifyNuplet(index, dir, journal);
  }
}

/// Grows the limits in the slot to hold iLimits; an empty slot takes them.
void RecordLimits(std::optional<ZIMSurLimits>& ioSlot, const ZIMSurLimits& iLimits) {
  if (!ioSlot)
    ioSlot = iLimits;
  else
    ioSlot->SetToUnion(*ioSlot, iLimits);
}

/// Walks the curves of the intersection of the two surfaces, which it removes: ioAngle grows to the largest angle
/// between the surfaces along those with a p-curve on each, whose (u, v) boxes the slots of both surfaces record.
/// Whether there was any curve.
bool MeasureCrossingCurves(ZIMIntersectionSurSurWithInits& ioIntersection, ZIMGeoFactory* iFactory,
                           ZIMSurface* iSurface, ZIMSurface* iOtherSurface, double& ioAngle,
                           std::optional<ZIMSurLimits>& ioOnSurface, std::optional<ZIMSurLimits>& ioOnOther) {
  bool found = false;
  ioIntersection.BeginningCurve();
  while (ioIntersection.NextCurve()) {
    ZIMEdgeCurve* curve = ioIntersection.GetEdgeCurve();
    if (!curve) continue;
    found = true;
    ZIMPCurve* onFirst = curve->GetPCurve(iSurface);
    ZIMPCurve* onSecond = curve->GetPCurve(iOtherSurface);
    if (onFirst && onSecond) {
      ZIMPointOnEdgeCurve* start = iFactory->CreatePointOnEdgeCurve(curve, curve->GetLimits().GetLow());
      ZIMPointOnEdgeCurve* end = iFactory->CreatePointOnEdgeCurve(curve, curve->GetLimits().GetHigh());
      ZIMEdgeCurveQuality quality(iFactory, curve, start, end, onFirst, onSecond);
      double low = 0, high = 0;
      quality.ComputeMinMaxAngle(low, high);
      ioAngle = std::max({ioAngle, std::abs(low), std::abs(high)});
      RecordLimits(ioOnSurface, onFirst->GetUVBox(curve->GetLimitsOn(onFirst)));
      RecordLimits(ioOnOther, onSecond->GetUVBox(curve->GetLimitsOn(onSecond)));
      iFactory->Remove(start);
      iFactory->Remove(end);
    }
    iFactory->Remove(curve);
  }
  return found;
}

}  // namespace

void ZIMTopRibUnTwist::ExtendInnerTwist(int& ioZone, ZIMQRXJournalList* iJournal, bool iFromSmoothing) {
  ZIM_RETURN_IF_NULL(_Rib);
  ZIMBlendMacroTool* macroTool = _Rib->GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  InnerTwistExtension work{*this,  _Rib,   macroTool,    _Config, iJournal, iFromSmoothing, ioZone,
                           {0, 0}, {0, 0}, {true, true}, {},      {},       false};
  work.local = HasLevel(ZIMQRXVersionLevel_Fillet_LocalInnerTwist, _Config, "ZIMTopRibUnTwist::ExtendInnerTwist");

  const bool tried = work.Prepare();
  double angle = 0;
  if (!work.FindAngle(tried, angle)) return;
  ExtensionEnds ends = work.ComputeEnds(work.ExtensionLength(tried, angle));

  // The split: the zone then runs from after side 0's section to side 1's section.
  const Zone& former = At(ioZone);
  ZIMTopRibNuplet* formerFirst = _Rib->HasIndex(former.first) ? _Rib->GetNuplet(former.first) : nullptr;
  ZIMTopRibNuplet* formerLast = _Rib->HasIndex(former.last) ? _Rib->GetNuplet(former.last) : nullptr;
  for (int side = 0; side < 2; ++side) {
    if (!work.active[side]) continue;
    const bool split = SplitNuplet(ends.sections[side], ends.params[side], ends.supports[side], iJournal, false);
    if (split && side == 0 && ends.sections[0] < ends.sections[1]) ++ends.sections[1];
    Zone& current = At(ioZone);
    if (side == 0)
      current.first = split ? ends.sections[0] + 1 : ends.sections[0];
    else
      current.last = ends.sections[1];
  }
  work.RemoveZoneFaces();
  if (work.local) work.SimplifyFormerEnds(formerFirst, formerLast);
  MergeWithAdjacentZones(ioZone, iFromSmoothing);
}

void ZIMTopRibUnTwist::MergeWithAdjacentZones(int& ioZone, bool iFromSmoothing) {
  for (bool merged = true; merged;) {
    merged = false;
    if (ioZone < GetNbZones()) {
      Zone& current = At(ioZone);
      const Zone& next = At(ioZone + 1);
      const int after = _Rib->GetAdjacentNupletIndex(kForward, current.last, true);
      const bool crossingInside = iFromSmoothing && next.kind > 0 && next.beforeCrossing >= current.first &&
                                  next.beforeCrossing <= current.last;
      if (after == next.first && (next.kind == ZIMBlendGeoNuplet::kTwistInner || crossingInside)) {
        current.last = next.last;
        RemoveTwistedPart(ioZone + 1);
        merged = true;
      }
    }
    if (ioZone > 1) {
      const Zone& current = At(ioZone);
      Zone& previous = At(ioZone - 1);
      const int before = _Rib->GetAdjacentNupletIndex(kBackward, current.first, true);
      const bool crossingInside = iFromSmoothing && previous.kind > 0 && previous.afterCrossing >= current.first &&
                                  previous.afterCrossing <= current.last;
      if (before == previous.last && (previous.kind == ZIMBlendGeoNuplet::kTwistInner || crossingInside)) {
        previous.last = current.last;
        previous.kind = current.kind;
        previous.innerFill = previous.innerFill || current.innerFill;
        RemoveTwistedPart(ioZone);
        --ioZone;
      }
    }
  }
}

// ---- The angle between the support faces

bool ZIMTopRibUnTwist::IntersectShell(ZIMListPtrZIMFace iFaces[2], std::vector<ZIMSurLimits*> ioLimits[2],
                                      double& oAngle) {
  oAngle = 0;
  ZIM_RETURN_IF_NULL(_Rib, false);
  ZIMGeoFactory* factory = _Rib->GetFactory();
  bool found = false;
  // The limits that the curves give, recorded per face of each side.
  std::vector<std::optional<ZIMSurLimits>> recorded[2] = {std::vector<std::optional<ZIMSurLimits>>(iFaces[0].Size()),
                                                          std::vector<std::optional<ZIMSurLimits>>(iFaces[1].Size())};
  for (int first = 1; first <= iFaces[0].Size(); ++first) {
    ZIMFace* face = iFaces[0][first];
    for (int second = 1; second <= iFaces[1].Size(); ++second) {
      ZIMFace* other = iFaces[1][second];
      if (!face || !other || !face->GetBoundingBox().IsIntersecting(other->GetBoundingBox(), 0) ||
          ZIMTopTools::IsSharingTopology(face, other))
        continue;
      ZIMSurface* surface = face->GetSurface();
      ZIMSurface* otherSurface = other->GetSurface();
      ZIM_RETURN_IF_NULL(surface && otherSurface, false);
      std::unique_ptr<ZIMIntersectionSurSurWithInits> intersection =
          ZIMCreateIntersection(factory, _Config, surface, otherSurface, ZIMSkillValue::kRunOnRequest);
      if (ioLimits[0][first - 1]) intersection->SetLimits(1, *ioLimits[0][first - 1]);
      intersection->Run();
      if (MeasureCrossingCurves(*intersection, factory, surface, otherSurface, oAngle, recorded[0][first - 1],
                                recorded[1][second - 1]))
        found = true;
    }
  }

  for (int side = 0; side < 2; ++side) {
    for (std::size_t pos = 0; pos < recorded[side].size(); ++pos) {
      if (!recorded[side][pos]) continue;
      ZIMSurLimits* limits = ioLimits[side][pos];
      if (limits && HasLevel(ZIMQRXVersionLevel_Fillet_LocalInnerTwist, _Config, "ZIMTopRibUnTwist::IntersectShell")) {
        ZIMSurLimits merged;
        merged.SetToUnion(*limits, *recorded[side][pos]);
        ioLimits[side][pos] = new ZIMSurLimits(merged);
      } else {
        ioLimits[side][pos] = new ZIMSurLimits(*recorded[side][pos]);
      }
    }
  }
  oAngle = std::numbers::pi - oAngle;
  return found;
}

// ---- Where the extension ends on one side

void ZIMTopRibUnTwist::ComputeInnerTwistBackSpace(int iDirection, ZIMListPtrZIMFace& iFaces,
                                                  ZIMRawCollint& iFirstBorders, ZIMRawCollint& iSecondBorders,
                                                  ZIMRawCollint& iFirstNuplets, ZIMRawCollint& iLastNuplets,
                                                  std::vector<ZIMSurLimits*>& ioLimits, double& ioLength, int& oNuplet,
                                                  ZIMCrvParam& oParam, int& oSupport) {
  ZIM_RETURN_IF_NULL(_Rib);
  // Nothing to cover: no face is reached, and the side keeps its border.
  if (iFaces.Size() == 0 || ioLimits.empty() || !(ioLength > 0)) return;
  const double tolerance = ZIMGetTolerance(_Rib->GetFactory()).GetResolution();
  BackSpaceWalk walk{*_Rib, iDirection, iFaces, iFirstBorders, iSecondBorders, iFirstNuplets, ioLimits, tolerance};
  walk.StartOnOuterLimits();
  for (Stride stride = Stride::kGoesOn; stride == Stride::kGoesOn && ioLength > 0;) {
    if (!walk.TakeRunningDirection()) return;
    const double reach = walk.FarthestReach();
    double surfaceEnd = 0;
    stride = walk.AdvanceOnFace(reach, ioLength, surfaceEnd);
    if (stride == Stride::kGoesOn) stride = walk.EnterNextFace(surfaceEnd);
    if (stride == Stride::kAborted) return;
  }

  const ZIMSurParam endPoint = walk.AtRunning(ZIMSurParam(0.5, 0.5, *walk.limits), walk.endValue);
  FindInnerTwistBackSpaceEnd(iDirection, walk.face, endPoint, iFirstBorders, iSecondBorders, iFirstNuplets,
                             iLastNuplets, oNuplet, oParam, oSupport);
}

void ZIMTopRibUnTwist::FindInnerTwistBackSpaceEnd(int iDirection, int iFace, const ZIMSurParam& iEndPoint,
                                                  ZIMRawCollint& iFirstBorders, ZIMRawCollint& iSecondBorders,
                                                  ZIMRawCollint& iFirstNuplets, ZIMRawCollint& iLastNuplets,
                                                  int& oNuplet, ZIMCrvParam& oParam, int& oSupport) {
  const double tolerance = ZIMGetTolerance(_Rib->GetFactory()).GetResolution();
  const int nearest = iDirection == kBackward ? iLastNuplets[iFace] : iFirstNuplets[iFace];
  const int farthest = iDirection == kBackward ? iFirstNuplets[iFace] : iLastNuplets[iFace];
  for (int index = nearest;; index += iDirection) {
    if (index < iFirstNuplets[iFace] || index > iLastNuplets[iFace]) ThrowInternalError(kCodeBadArgument);
    ZIMBlendNuplet* section = ToBlendNuplet(_Rib->GetNuplet(index));
    ZIMConnectPiece* piece = section ? section->GetConnectPiece() : nullptr;
    ZIM_RETURN_IF_NULL(piece);
    ZIMCrvParam low, high;
    int support = 0, unused = 0;
    section->GetEndParam(kBackward, low, &support);
    section->GetEndParam(kForward, high, &unused);
    // The parameter on the first border's track, taken over to the track that carries the end parameters.
    const int firstInput = piece->GetInputOfSupport(iFirstBorders[iFace] - 1);
    const int supportInput = piece->GetInputOfSupport(support - 1);
    ZIMCrvParam param =
        piece->GetParamFromSurface(iEndPoint, firstInput, piece->GetInputOfSupport(iSecondBorders[iFace] - 1));
    if (supportInput >= 0 && supportInput != firstInput) param = piece->TransferParam(firstInput, param, supportInput);
    const double lowValue = std::min(low.GetValue(), high.GetValue());
    const double highValue = std::max(low.GetValue(), high.GetValue());
    oNuplet = index;
    oSupport = support;
    if (param.GetValue() >= lowValue - tolerance && param.GetValue() <= highValue + tolerance) {
      oParam = param;
      break;
    }
    if (index == farthest) {
      oParam = ZIMCrvParam(0.5, low, high);
      break;
    }
  }
}
