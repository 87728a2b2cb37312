// Where a blend section's solution lies on its supports, the gaps at its ends, its radius and its twist.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/intersection/ZIMIntersectionCrvSur.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/model/ZIMXParam.h"
#include "ribbon/utilities/link_edges.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/cell_geometry.h"

namespace {

constexpr int kConnectChannel = 6;
constexpr int kLongPropagationChannel = 16;
/// Rolling supports that the location of a section is decided on, and that its global types are read over.
constexpr int kMaxRollingForLocation = 2;
constexpr int kMaxRollingForGlobalTypes = 4;

int RollingCount(const ZIMTopRibTool* iTool, int iMaximum) {
  const int count = iTool->GetNbRollingSupp();
  if (count > iMaximum) ThrowInternalError(kCodeBadSupportIndex);
  return count;
}

/// The types of the rolling supports, one per rank; there are never more than the largest count that ranks allow.
using RollingTypeList = ZIMInlineVector<int, std::max(kMaxRollingForGlobalTypes, kMaxRollingForLocation)>;

/// The type of each rolling support, restricted to in, out and undecided.
RollingTypeList RollingTypes(const ZIMTopRibNuplet& iSection, bool iParting) {
  const ZIMTopRibTool* tool = iSection.GetTool();
  RollingTypeList types;
  for (int rank = 1, count = RollingCount(tool, kMaxRollingForGlobalTypes); rank <= count; ++rank) {
    const ZIMTopRibSupport* support = iSection.GetSupp(tool->GetPosRolling(rank));
    types.push_back((iParting ? support->GetPartingType() : support->GetSolType()) & (kSolIn | kSolOut | kSolAny));
  }
  return types;
}

bool AllHold(std::span<const int> iTypes, int iBit) {
  return std::ranges::all_of(iTypes, [iBit](int iType) { return (iType & iBit) != 0; });
}
bool AnyHolds(std::span<const int> iTypes, int iBit) {
  return std::ranges::any_of(iTypes, [iBit](int iType) { return (iType & iBit) != 0; });
}

/// Whether every support candidate lies on the cell.
bool CandidatesStayOn(const ZIMTopRibSupCand& iCandidates, const ZIMCell* iCell) {
  for (int index = 1; index <= iCandidates.GetNbSupportCandidates(); ++index) {
    const ZIMTopRibSupport* candidate = iCandidates.ReadSupportCandidate(index);
    if (candidate && candidate->GetSuppCell() != iCell) return false;
  }
  return true;
}

/// Walks the connect's inputs in order: each gets the parameter of its support, whether that support is a face, and
/// where its unknowns begin in the connect's point, two for a face and one for an edge.
template <class Visit>
void ForEachConnectInput(const ZIMBlendNuplet& iSection, const ZIMConnect& iConnect, ZIMXParam* ioParams,
                         Visit iVisit) {
  int count = 0;
  for (int input = 0; input < iSection.GetDimension(); ++input) {
    const int support = iConnect.GetSupportOfInput(input);
    const bool isFace = iSection.GetSupp(support + 1)->GetDimension() == kFaceDimension;
    if (!ioParams) ThrowRibbonInternalError();
    const int nbUnknowns = isFace ? 2 : 1;
    if (count + nbUnknowns > static_cast<int>(std::tuple_size_v<ZIMConnectPoint>)) ThrowInternalError(kCodeBadArgument);
    iVisit(ioParams[support], isFace, count);
    count += nbUnknowns;
  }
}

}  // namespace

// ---- Deciding the location of the rolling supports

void ZIMBlendNuplet::UpdateLocation() {
  ZIMTopRibTool* tool = GetTool();
  const int count = RollingCount(tool, kMaxRollingForLocation);
  for (int rank = 1; rank <= count; ++rank) {
    const int position = tool->GetPosRolling(rank);
    // A support whose solution type is settled keeps it, whatever side the fillet keeps of it.
    if (!(GetSolTypeOnSupport(position) & kSolAny)) continue;
    const int sideToKeep = tool->GetSideToKeep(position);
    if (sideToKeep == kSideUnknown) continue;

    // A contact that is carried over onto another base cell to find its link edge leaves the support.
    bool isMoved = false;
    for (const int end : {kAtEnd, kAtStart}) {
      ZIMSupContact contact;
      GetSupContact(end, ZIMTopRibPropagation::kNormal, position, &contact);
      const ZIMCell* baseCell = contact.GetBaseCell();
      int orientation = 1;
      FindEdgeAsLink(end, this, position, sideToKeep, contact, orientation, nullptr, nullptr);
      const int type = GetSolTypeOnSupport(position);
      if (type & kSolAny) SetSolType(type & ~kSolAny, position);
      if (contact.GetBaseCell() != baseCell) {
        SetSolType(GetSolTypeOnSupport(position) | kSolOut, position);
        isMoved = true;
        break;
      }
    }
    if (!isMoved) SetSolType(GetSolTypeOnSupport(position) | kSolIn, position);
  }
}

bool ZIMBlendNuplet::PropagLocation(ZIMBlendNuplet* iPrevious) {
  const ZIMTopRibTool* tool = GetTool();
  const int count = RollingCount(tool, kMaxRollingForLocation);
  int nbUndecided = 0;
  int nbDecided = 0;
  for (int rank = 1; rank <= count; ++rank) {
    const int position = tool->GetPosRolling(rank);
    ZIMTopRibSupport* support = GetSupp(position);
    if (!(support->GetSolType() & kSolAny) || tool->GetSideToKeep(position) == kSideUnknown) continue;
    ++nbUndecided;
    ZIM_RETURN_IF_NULL(iPrevious, false);
    const int previousType = iPrevious->GetSolTypeOnSupport(position);
    if (iPrevious->GetTrack(position) != GetTrack(position) || (previousType & kSolAny)) continue;

    // The same track lies on the same side of the support's border. The candidates stay as they are.
    int type = support->GetSolType() & ~kSolAny;
    if (previousType & kSolIn)
      type |= kSolIn;
    else if (previousType & kSolOut)
      type |= kSolOut;
    else
      ThrowInternalError(kCodeBadSectionIndex);
    support->SetSolType(type);
    ++nbDecided;
  }
  return nbUndecided == 0 || nbDecided == count;
}

// ---- Global types

int ZIMBlendNuplet::GetGlobalSolType() {
  const RollingTypeList types = RollingTypes(*this, false);
  const ZIMTopRibTool* tool = GetTool();

  // A guide support that refuses the solution makes it undecided, or out at the older levels.
  bool isGuideOk = true;
  for (int rank = 1; rank <= tool->GetNbGuideSupp(); ++rank) {
    const int position = tool->GetPosGuide(rank);
    if (IsSolOkOnSupport(position, kSolIn, GetSolTypeOnSupport(position))) continue;
    if (!HasLevel(ZIMQRXVersionLevel_Fillet_FaceFaceInitMax, GetSoftwareConfiguration(),
                  "ZIMBlendNuplet::CreateOpConnect"))
      return kSolOut;
    isGuideOk = false;
  }
  if (AllHold(types, kSolIn)) return isGuideOk ? kSolIn : kSolAny;
  if (!AnyHolds(types, kSolIn) && AnyHolds(types, kSolOut)) return kSolOut;
  return kSolAny;
}

int ZIMBlendNuplet::GetGlobalTypeVsParting() {
  const RollingTypeList types = RollingTypes(*this, true);
  if (AllHold(types, kPartingIn)) return kPartingIn;
  // Unlike the solution type, one support out makes the whole section out.
  if (AnyHolds(types, kPartingOut)) return kPartingOut;
  return kPartingUnknown;
}

int ZIMBlendNuplet::GetSupportInOrConfused(bool* oAreAllIn) {
  if (oAreAllIn) *oAreAllIn = false;
  if (!(GetGlobalSolType() & kSolAny)) return 0;
  const ZIMTopRibTool* tool = GetTool();
  const int count = RollingCount(tool, kMaxRollingForLocation);

  RollingTypeList types;
  for (int rank = 1; rank <= count; ++rank) types.push_back(GetSolTypeOnSupport(tool->GetPosRolling(rank)));
  if (oAreAllIn && count >= 2) *oAreAllIn = AllHold(types, kSolIn);

  for (int rank = 1; rank <= count; ++rank)
    if (types[rank - 1] & kSolIn) return rank;
  int undecided = 0;
  for (int rank = 1; rank <= count; ++rank) {
    if (!(types[rank - 1] & kSolAny)) continue;
    if (undecided) return 0;  // Two undecided supports tell nothing.
    undecided = rank;
  }
  return undecided;
}

// ---- Long propagation

bool ZIMBlendNuplet::IsSolOkWithLongPropag(ZIMTopRibNuplet& iOther, int iDirection, bool iCheckCandidates,
                                           bool iAcceptAllOut, bool iForce, bool& oUseCandidates) {
  oUseCandidates = false;
  bool isOk = GetDimension() == iOther.GetDimension();
  bool areAllOut = true;
  for (int position = 1; isOk && position <= GetDimension(); ++position) {
    const int type = GetSolTypeOnSupport(position);
    const int otherType = iOther.GetSolTypeOnSupport(position);
    if (!(type & kSolOut)) areAllOut = false;
    isOk = IsSolOkOnSupport(position, otherType, type);
    if (isOk) continue;

    const ZIMTopRibSupport* support = GetSupp(position);
    const ZIMTopRibSupport* otherSupport = iOther.GetSupp(position);
    if (support->GetSuppCell() != otherSupport->GetSuppCell() ||
        support->GetOrientation() != otherSupport->GetOrientation())
      continue;
    if ((type & kSolOut) && (otherType & kSolIn)) {
      // Out beyond a section that was in: the other's candidates carry on, when they stay on this cell.
      isOk = oUseCandidates = true;
      iOther.GetNupletCand(iDirection);
      const ZIMTopRibSupCand* candidates = iOther.HasSupCand(iDirection, position);
      if (candidates && iCheckCandidates && !CandidatesStayOn(*candidates, support->GetSuppCell()))
        isOk = oUseCandidates = false;
    } else if ((type & kSolIn) && (otherType & kSolOut)) {
      // In where the other section is out: a twist on another support lets it pass; else only a forced test does,
      // carrying on with the other's candidates.
      int twist = kNotTwisted;
      const bool isTwistedElsewhere = IsTwisted(&twist) && twist >= 1 && twist != position;
      isOk = isTwistedElsewhere || iForce;
      if (!isTwistedElsewhere && iForce) {
        oUseCandidates = true;
        iOther.GetSupCand(iDirection, position);
      }
    }
  }
  if (GetTopRibDebug(kLongPropagationChannel)) {
    ShowTrack();
    iOther.ShowTrack();
    DebugStop(kLongPropagationChannel, "ZIMBlendNuplet::IsSolOkWithLongPropag ?");
  }
  return areAllOut ? isOk && iAcceptAllOut : isOk;
}

// ---- The connect's parameter vector

void ZIMBlendNuplet::GetGeoParamFromXParam(ZIMConnect* iConnect, ZIMXParam* iParams, ZIMConnectPoint& oPoint) {
  ZIM_RETURN_IF_NULL(iConnect);
  oPoint.fill(0);
  const bool isTraced = GetTopRibDebug(kConnectChannel) != nullptr;
  ForEachConnectInput(*this, *iConnect, iParams, [&](ZIMXParam& iSlot, bool iIsFace, int iAt) {
    if (iIsFace) {
      const ZIMSurParam& param = iSlot.AsSurParam();
      oPoint[iAt] = param.GetParamU();
      oPoint[iAt + 1] = param.GetParamV();
      if (isTraced) Trace("   U = ", param.GetParamU(), "   V = ", param.GetParamV());
    } else {
      oPoint[iAt] = iSlot.AsCrvParam().GetValue();
      if (isTraced) Trace("   w = ", iSlot.GetCrvParam().GetValue());
    }
  });
}

void ZIMBlendNuplet::GetXParamFromGeoParam(ZIMConnect* iConnect, const ZIMConnectPoint& iPoint, ZIMXParam* oParams) {
  ZIM_RETURN_IF_NULL(iConnect);
  const bool isTraced = GetTopRibDebug(kConnectChannel) != nullptr;
  ForEachConnectInput(*this, *iConnect, oParams, [&](ZIMXParam& oSlot, bool iIsFace, int iAt) {
    if (iIsFace) {
      ZIMSurParam& param = oSlot.AsSurParam();
      param.SetParamU(iPoint[iAt]);
      param.SetParamV(iPoint[iAt + 1]);
      if (isTraced) Trace("   U = ", param.GetParamU(), "   V = ", param.GetParamV());
    } else {
      ZIMCrvParam& param = oSlot.AsCrvParam();
      param = param.WithValue(iPoint[iAt]);
      if (isTraced) Trace("   w = ", param.GetValue());
    }
  });
}

// ---- Gaps

bool ZIMBlendNuplet::GetGapMax(int iEnd, double& oGap) {
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  if (HasLevel(ZIMQRXVersionLevel_BlendRibbon_Hermetisation_3, config, "ZIMTopRibNuplet::GetGapMax")) {
    const short exact = GetGapMaxExact(iEnd, 1, oGap);
    if (exact >= 0) return exact == 1;
  }

  const int level = GetQRXLevel(config, "ZIMBlendNuplet::GetGapMax");
  oGap = 0;
  double discontinuity = 0;
  double angle = std::numbers::pi / 2;
  bool isFound = false;
  for (int support = 1; support <= GetDimension(); ++support) {
    double gap = 0, jump = 0;
    if (!GetGapMax(iEnd, support, kAskPointAndNormal, gap, jump)) continue;
    oGap = std::max(oGap, gap);
    discontinuity = std::max(discontinuity, jump);
    isFound = true;
    if (level < ZIMQRXVersionLevel_Ribbon_Edge_High_Incidence_Crossing) continue;
    double incidence = 0;
    if (GetSupContact(iEnd, support).EvalAngleOfIncidence(incidence)) {
      angle = std::min(angle, std::abs(incidence));
      if (GetTraceOption())
        Trace("ZIMBlendNuplet::GetGapMax with Angle Of Incidence = ", incidence, " : Angle Discontinuity = ", jump);
    }
  }
  if (!isFound) return false;

  // The gap is widened by the turn of the normals across the border, the more so at a grazing incidence.
  double threshold = 0.3;
  if (level >= ZIMQRXVersionLevel_BlendRibbon_Hermetisation) threshold = 0.1;
  if (level >= ZIMQRXVersionLevel_Ribbon_Edge_All_Incidence_Crossing) threshold = 0.01;
  const double divisor = std::max(0.6 * std::sin(angle), threshold);
  const double radius = GetLocalRadius(iEnd);
  if (level < ZIMQRXVersionLevel_BlendRibbon_Hermetisation)
    oGap = oGap / divisor + radius * (std::cos(angle) + 1) * discontinuity;
  else
    oGap = (radius * (std::cos(angle) / divisor + 1) * discontinuity + oGap) / divisor;
  oGap = std::max(oGap, 10 * GetCreationBody()->GetFactory()->GetResolution());
  if (GetTraceOption()) {
    Trace("ZIMBlendNuplet::GetGapMax : Angle Discontinuity = ", discontinuity, " => Evaluated Gap Max = ", oGap);
    Trace("ZIMBlendNuplet::GetGapMax Conclusion :", " Angle Discontinuity = ", discontinuity, " Gap Max = ", oGap);
  }
  return true;
}

double ZIMBlendNuplet::GetLocalRadius(int iEnd) {
  ZIMBlendGeoNuplet* geoNuplet = Required(GetBlendGeoNuplet());
  if (!geoNuplet->GetConnectPiece() &&
      HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRibWithHybShell, GetSoftwareConfiguration(),
               "ZIMBlendNuplet::GetLocalRadius according to Fillet_SmoothRibWithHybShell"))
    return 0.0;
  ZIMCrvParam param;
  int reference = 0;
  GetEndParam(iEnd, param, &reference);
  return geoNuplet->GetLocalRadius(reference - 1, param);
}

// ---- Twist

bool ZIMBlendNuplet::IsTwisted(int* oTwist) {
  if (_Twist == kTwistNotComputed) {
    if (IsTransition()) return false;
    ZIMCrvParam start, end;
    int startTrack = 0, endTrack = 0;
    GetEndParam(kAtStart, start, &startTrack);
    GetEndParam(kAtEnd, end, &endTrack);
    if (startTrack != endTrack) ThrowInternalError(kCodeBadArgument);
    const ZIMTopRibTool* tool = GetTool();
    std::vector<ZIMBlendGeoNuplet::TwistedZone> zones;
    const bool isFound =
        Required(GetBlendGeoNuplet())
            ->GetTwistedZones(GetSoftwareConfiguration(), start, end, startTrack - 1, tool->GetPosRolling(1),
                              tool->GetPosRolling(tool->GetNbRollingSupp()), zones);
    _Twist = isFound && !zones.empty() ? zones.front().kind : kNotTwisted;
  }
  if (oTwist && _Twist != kNotTwisted) *oTwist = _Twist;
  return _Twist != kNotTwisted;
}

// ---- Radius against a guide edge

bool ZIMBlendNuplet::CheckRadiusLocation() {
  const ZIMTopRibTool* tool = GetTool();
  if (tool->GetNbRollingSupp() != 2 || tool->GetNbGuideSupp() < 1) return true;
  const int guide = tool->GetPosGuide(1);
  const ZIMEdge* guideEdge = ZIMCast<ZIMEdge>(GetSupp(guide)->GetSuppCell());
  if (!guideEdge) return true;
  ZIMCurve* guideCurve = guideEdge->GetCurve();
  ZIM_RETURN_IF_NULL(guideCurve, false);
  ZIMBlendGeoNuplet* geoNuplet = GetBlendGeoNuplet();
  if (!geoNuplet) return true;

  // The section's points in the middle of its tracks.
  const int reference = geoNuplet->GetSuppReference() + 1;
  ZIMCrvParam start, end;
  GetEndParam(kAtStart, reference, start);
  GetEndParam(kAtEnd, reference, end);
  const ZIMCrvParam middle(0.5, start, end);
  std::array<ZIMMathPoint, 3> points;
  for (int track = 1; track <= 3; ++track) {
    ZIMCrvParam param = middle;
    if (track != reference) geoNuplet->GetPointOnTrack(reference - 1, middle, track - 1, param);
    EvalOnNuplet(track, param, &points[track - 1], nullptr);
  }
  const ZIMMathPoint centre = Middle(points[tool->GetPosRolling(1) - 1], points[tool->GetPosRolling(2) - 1]);
  ZIMGeoFactory* factory = GetFactory();
  const double radius = std::max(centre.DistanceTo(points[guide - 1]) - factory->GetResolution(), 0.0);

  // The guide edge must not come back nearer to the middle than the guide's own point.
  ZIMPlane* plane = factory->CreatePlane(points[0], points[1], points[2]);
  std::unique_ptr<ZIMIntersectionCrvSur> intersection =
      ZIMCreateIntersection(factory, GetSoftwareConfiguration(), guideCurve, plane, ZIMSkillValue::kRunOnRequest);
  bool isOk = true;
  if (!intersection) {
    ZIMQRXnull();
    isOk = false;
  } else {
    intersection->SetLimits(guideEdge->GetLimits());
    intersection->Run();
    if (intersection->GetNumberOfPoints() > 1) {
      intersection->BeginningPoint();
      while (isOk && intersection->NextPoint())
        if (intersection->GetPoint().SquareDistanceTo(centre) < radius * radius) isOk = false;
    }
  }
  intersection.reset();
  factory->Remove(plane);
  return isOk;
}
