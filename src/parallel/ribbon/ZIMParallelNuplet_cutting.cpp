// The parallel section's cuts, contacts and gap tolerances.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLaw.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/analysis/ZIMLocalAnalysis.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "math/ZIMTolerance.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelTool.h"
#include "ribbon/model/ZIMXParam.h"
#include "ribbon/model/track_parameters.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topops/parallel/ZIMTopDistanceTool.h"

namespace {

/// The least sine of incidence by which a gap is divided, and the one of a contact that grazes its border.
constexpr double kLeastIncidenceSine = 0.1;
// Dividing by this value multiplies a gap by 1000, where the floor of 0.1 stops at 10.
// GetIncidenceSine picks it for a sine below the geometric resolution, when the configuration has
// the confused-section level.
constexpr double kGrazingIncidenceSine = 0.001;
/// The most by which a gap grows where the guide curves about as tightly as the parallel's distance.
constexpr double kMaxCurvatureFactor = 10;

/// The parameter of the vertex on the edge's curve: its point on the edge, else its own point on that curve.
std::optional<ZIMCrvParam> ParamOnEdge(const ZIMVertex* iVertex, const ZIMEdge* iEdge) {
  if (!iVertex || !iEdge) return std::nullopt;
  // The point that the vertex already holds on the edge comes first, because it gives the
  // parameter without a projection. The projection further down serves a vertex with no such
  // point, or one whose point yields no parameter on this edge.
  if (const ZIMPointOnEdgeCurve* point = iVertex->GetPointOnEdge(iEdge))
    if (std::optional<ZIMCrvParam> param = iEdge->GetParamOfPoint(point)) return param;
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  if (!curve) return std::nullopt;
  // The projection runs over the curve's maximal limits rather than the edge's own, so the
  // parameter found may lie outside the range that the edge covers.
  return curve->FindNearestParam(iVertex->GetMathPoint(), curve->GetMaxLimits());
}

// A failed analysis gives a curvature of 0, as for a straight curve. Both callers then leave the
// gap as it is: GetCurvatureFactor returns 1, and ComputeEndGap finds nothing taken away from its
// factor of 1.
double CurvatureAt(const ZIMSoftwareConfiguration* iConfig, const ZIMCurve* iCurve, const ZIMCrvParam& iParam) {
  const std::unique_ptr<ZIMLocalAnalysis1D> analysis = ZIMCreateLocalAnalysis(iConfig, iCurve, iParam);
  return analysis ? analysis->GetCurvature() : 0;
}

}  // namespace

// ---- Cuts

void ZIMParallelNuplet::CutEdgeWithEdge(ZIMEdge* iEdgeToCut, ZIMEdge* iCuttingEdge, int iDirection,
                                        ZIMTopRibSupport* iSupport, ZIMListPtrZIMCell& ioPieces,
                                        ZIMRawCollint& oSolTypes) {
  ZIM_RETURN_IF_NULL(Required(GetParallelTool())->GetConnectTool(0));
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  // Any one of three conditions sends the cut to the base class: an odd distance tool at the
  // hermetisation level, the missing-solution level alone, or a support whose cell is a face. A
  // null support counts as no face.
  const bool cuts =
      (IsOddDistanceTool() &&
       HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, "ZIMParallelNuplet::CutEdgeWithEdge")) ||
      HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "ZIMParallelNuplet::CutEdgeWithEdge") ||
      (iSupport && ZIMCast<ZIMFace>(iSupport->GetSuppCell()));
  if (cuts) {
    ZIMTopRibNuplet::CutEdgeWithEdge(iEdgeToCut, iCuttingEdge, iDirection, iSupport, ioPieces, oSolTypes);
    return;
  }
  // Formerly a track along an edge support stayed whole, and in.
  ioPieces.Append(iEdgeToCut);
  // The list of types is emptied before the one type goes in, while the edge is appended to
  // whatever ioPieces holds. The two lists therefore match piece for piece when ioPieces comes in
  // empty.
  oSolTypes.RemoveAll();
  oSolTypes.Append(kSolIn);
}

void ZIMParallelNuplet::CutEdgeWithFace(ZIMEdge* iEdge, ZIMCurve* iTrackCurve, ZIMFace* iFace,
                                        ZIMListPtrZIMCell& ioPieces, ZIMRawCollint& oSolTypes, ZIMLoop* iLoop,
                                        ZIMListPtrZIMCell* ioFaces, bool* oIsOtherFaceUsed) {
  // The base class cuts the edge and gives each piece its type. What follows changes types alone,
  // never the pieces, and applies where the guide is a vertex and starting points are at hand.
  ZIMTopRibNuplet::CutEdgeWithFace(iEdge, iTrackCurve, iFace, ioPieces, oSolTypes, iLoop, ioFaces, oIsOtherFaceUsed);
  if (!ZIMCast<ZIMVertex>(GetSupp(kGuide)->GetSuppCell()) || !_StartingPoints) return;

  // A corner's circle that does not close on itself stops at the first piece that leaves the face.
  ZIMParallelMacroTool* macroTool = GetParallelMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMFace* endingFace = nullptr;
  ZIMSurParam ending;
  // Without an ending point on any face the types of the base class stand. With one, endingFace is
  // the face on which the starting point is looked up next, so that both are compared in the
  // parameters of the same surface.
  if (!macroTool->GetFirstEndingPoint(endingFace, ending)) return;
  ZIMSurParam starting;
  const double tolerance = ZIMGetTolerance(GetFactory()).GetParameterTolerance();
  // Start and end must agree in both U and V, each within the parameter tolerance, for the circle
  // to count as closed. A closed circle keeps the types found by the base class.
  if (macroTool->GetStartingPointOfFace(endingFace, starting) &&
      std::abs(starting.GetParamU() - ending.GetParamU()) < tolerance &&
      std::abs(starting.GetParamV() - ending.GetParamV()) < tolerance)
    return;

  // The lists count from 1, so oSolTypes[count] is the last piece. With fewer than three pieces or
  // types there is nothing to correct.
  const int count = oSolTypes.Size();
  if (ioPieces.Size() < 3 || count < 3) return;
  if (!HasLevel(ZIMQRXVersionLevel_Parallel_OrderedNuplets, GetSoftwareConfiguration(),
                "ZIMParallelNuplet::CutEdgeWithFace")) {
    // Below the ordered-sections level the last piece alone is put out, whatever type it had.
    oSolTypes[count] = kSolOut;
    return;
  }
  bool isOut = false;
  // The first piece is left as it is. From the second on, the first type equal to kSolOut sets
  // isOut, which is not cleared again, and each later odd type is raised to the next even one.
  // After that piece a type of 5 becomes 6, while a type of 4 stays. The test for kSolOut is an
  // exact equality, so a type that combines it with something else does not start the change.
  for (int piece = 2; piece <= count; ++piece) {
    if (isOut && oSolTypes[piece] % 2 == 1) {
      oSolTypes[piece] += 1;
    } else if (!isOut && oSolTypes[piece] == kSolOut) {
      isOut = true;
    }
  }
}

// ---- Contacts

ZIMCell* ZIMParallelNuplet::SupportBrdrContact(int iEnd, ZIMTopRibSupport* iSupport, ZIMVertex* iVertex,
                                               ZIMCell** /*oUpperCell*/, int iSupportIndex) {
  // The method answers with the cell of the support at which the section ends: a vertex of the
  // edge, or for a limited parallel the edge itself. A null answer means no contact, and it is
  // also given for a support without a cell or an edge support without a given vertex.
  if (!iSupport || !iSupport->HasSuppCell()) return nullptr;
  ZIMCell* cell = iSupport->GetSuppCell();
  if (ZIMCast<ZIMFace>(cell)) return ZIMTopRibNuplet::SupportBrdrContact(iEnd, iSupport, iVertex, nullptr, 0);
  auto* edge = ZIMCast<ZIMEdge>(cell);
  if (!edge || !iVertex) return nullptr;
  const ZIMEdgeCurve* curve = edge->GetCurve();
  ZIM_RETURN_IF_NULL(curve, nullptr);
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  // The edge's vertex that the section reaches in that direction.
  const short inWire = GetSupportDomain(kGuide)->GetCellOrientation(edge);
  // The section's end and the edge's side agree when the edge runs with the wire and swap when it
  // runs against it. At kAtEnd on an edge of orientation -1 the vertex is thus the one at the
  // edge's start.
  const bool atStart = (iEnd == kAtStart && inWire == 1) || (iEnd == kAtEnd && inWire == -1);
  const short candidateSide = atStart ? kSideStart : kSideEnd;
  ZIMVertex* candidate = edge->GetVertex(candidateSide);

  // Where the given vertex stands, measured on the track that carries it.
  const ZIMParallelGeoNuplet* geometry = ReadParallelGeoNuplet();
  // This holds for a section whose geometry carries explicit limits, such as one coupled with an
  // edge of the shell by TakeCoupledGeometry. Such a parallel can stop part of the way along its
  // edge, so it is allowed more answers below.
  const bool isLimitedParallel =
      iSupportIndex == kRolling && geometry && geometry->HasExplicitLimits() &&
      HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "Parallel_LogicForSmallEdge");
  // The vertex is measured on the support edge unless the hermetisation level is on and a track
  // edge exists. A limited parallel uses its rolling track and any other section its guide track.
  const ZIMEdge* onEdge = edge;
  if (HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, "Parallel_LogicForSmallEdge")) {
    if (ZIMEdge* track = GetTrackEdge(isLimitedParallel ? kRolling : kGuide)) onEdge = track;
  }
  std::optional<ZIMCrvParam> param = ParamOnEdge(iVertex, onEdge);
  if (!param) return nullptr;
  // The parameter found belongs to the curve of onEdge, which may be a track. It is carried onto
  // the support's curve because CompareParams below compares it with the parameters of the support
  // edge's vertices.
  const ZIMCrvParam onSupport = CarryTrackParam(*param, onEdge->GetCurve(), curve);

  // At this level the vertex must stand at the very parameter of the edge's end. Below it any
  // relation but kDistinct will do, so near misses also count as a contact.
  const bool isStrict = HasLevel(ZIMQRXVersionLevel_Parallel_LogicForSmallEdge, config, "Parallel_LogicForSmallEdge");
  const auto isAt = [&](short iSide) {
    const std::optional<ZIMCrvParam> own = edge->GetParam(iSide);
    if (!edge->GetVertex(iSide) || !own) return false;
    const ZIMParamRelation relation = curve->CompareParams(*own, onSupport);
    return isStrict ? relation == ZIMParamRelation::kSame : relation != ZIMParamRelation::kDistinct;
  };
  if (candidate && isAt(candidateSide)) return candidate;
  if (!isLimitedParallel) return nullptr;

  // A limited parallel along an edge may also end at the edge's other vertex, or else on the edge itself.
  const short otherSide = atStart ? kSideEnd : kSideStart;
  ZIMVertex* other = edge->GetVertex(otherSide);
  const std::optional<ZIMCrvParam> otherParam = edge->GetParam(otherSide);
  // The far vertex is held to kSame at every level, unlike the expected one, which may pass on a
  // looser relation. When neither vertex fits, the answer is the edge, so a limited parallel whose
  // parameter was found does not end with a null contact.
  if (other && otherParam && curve->CompareParams(*otherParam, onSupport) == ZIMParamRelation::kSame) return other;
  ZIMSupContact refreshed;
  GetSupContact(iEnd, ZIMTopRibPropagation::kNormal, kGuide, &refreshed);
  return edge;
}

namespace {

/// The geometric sections of one solution, the given one first, each once.
std::vector<ZIMParallelGeoNuplet*> PiecesOfSolution(ZIMParallelGeoNuplet* iOwn) {
  // The given section must stay at index 0, because IncludeContact tests it apart and starts its
  // loop over the others at 1.
  std::vector<ZIMParallelGeoNuplet*> pieces{iOwn};
  for (const bool towardsStart : {true, false}) {
    ZIMTopRibGeoNuplet* next = iOwn;
    while (next) {
      int linkSide = 0;
      next = towardsStart ? next->GetStartLink(linkSide) : next->GetEndLink(linkSide);
      auto* parallel = dynamic_cast<ZIMParallelGeoNuplet*>(next);
      // The walk stops at a link to no section, to one that is not a parallel, or to one already
      // listed. The last test ends the walk on a closed chain: from A through C and B it comes
      // back to A and stops, and the second walk stops at once on B.
      if (!parallel || std::ranges::find(pieces, parallel) != pieces.end()) break;
      pieces.push_back(parallel);
    }
  }
  return pieces;
}

/// How one piece holds a contact: whether both tracks do, how far each is, and how far the point that each track's
/// place carries onto the other lies from that track's own place.
struct ContactTest {
  // Distances and gaps start at 0, and a track whose contact parameter is empty keeps that 0.
  // Since IsHeldBetterElsewhere needs a strictly smaller distance on both tracks, and 0 is not
  // less than 0, such a contact is not given up to another piece.
  bool includes = false;
  std::array<double, 2> distances{};
  std::array<double, 2> reportGaps{};
};

ContactTest TestContact(ZIMParallelGeoNuplet& ioGeometry, ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                        const ZIMXParam* iParams, double iTolerance) {
  ContactTest result;
  std::array<std::optional<ZIMCrvParam>, 2> onTrack;
  std::array<std::optional<ZIMCrvParam>, 2> carried;
  result.includes = true;
  for (int track = 0; track < 2; ++track) {
    // An empty parameter leaves the track out of the test without making the piece fail. A track
    // on which no point is found does make it fail, but the other track is still tested, so that
    // its distance is filled in too.
    if (iParams[track].IsEmpty()) continue;
    std::vector<ZIMCrvParam> found;
    const int count = ioGeometry.TestContactOnTrack(iFactory, iConfig, iParams[track], track, iTolerance,
                                                    result.distances[track], found, nullptr);
    if (count == 0 || found.empty()) {
      result.includes = false;
      continue;
    }
    onTrack[track] = found.front();
    ZIMCrvParam other;
    // The place found on this track is carried through the section onto the other one. A track's
    // carried place therefore comes from its partner, and a gap can be measured where both tracks
    // have found a point.
    ioGeometry.GetPointOnTrack(track, found.front(), 1 - track, other);
    carried[1 - track] = other;
  }
  for (int track = 0; track < 2 && result.includes; ++track) {
    const auto* curve = ZIMCast<ZIMCurve>(ioGeometry.GetTrack(track));
    if (!curve || !onTrack[track] || !carried[track]) continue;
    // The gap is a distance in space between two points of the same curve: the place found there
    // directly and the place carried over from the other track. It is near 0 when the section
    // pairs the two contact points with each other.
    result.reportGaps[track] = curve->EvalPoint(*onTrack[track]).DistanceTo(curve->EvalPoint(*carried[track]));
  }
  return result;
}

/// Another piece holds the contact at less than half the distance on both tracks, and reports it well.
bool IsHeldBetterElsewhere(const ContactTest& iMine, const std::vector<ContactTest>& iOthers, double iResolution) {
  // One and the same piece must win on both tracks. Against distances of 0.4 and 0.6, a piece at
  // 0.1 and 0.2 wins, since the bounds are 0.2 and 0.3. A piece at 0.1 and 0.35 does not, even if
  // a third one is better on the second track.
  for (const ContactTest& other : iOthers) {
    bool isBetter = true;
    for (int track = 0; track < 2; ++track)
      isBetter =
          isBetter && other.distances[track] < iMine.distances[track] / 2 && other.reportGaps[track] < iResolution;
    if (isBetter) return true;
  }
  return false;
}

}  // namespace

// This method adds one refusal to the base class's answer: a contact that a linked piece of the
// same solution holds clearly better. In the other cases with a geometric section, the base class
// decides.
bool ZIMParallelNuplet::IncludeContact(int iEnd, int iContact, ZIMSupContacts& ioContacts, double iTolerance) {
  ZIMParallelGeoNuplet* own = ReadParallelGeoNuplet();
  if (!own) return false;
  int side = 0;
  const bool hasLinks = own->GetStartLink(side) || own->GetEndLink(side);
  if (!hasLinks ||
      !HasLevel(ZIMQRXVersionLevel_Parallel_LogicForSmallEdge, GetSoftwareConfiguration(), "Parallel_SurfaceToCurve"))
    return ZIMTopRibNuplet::IncludeContact(iEnd, iContact, ioContacts, iTolerance);

  const std::vector<ZIMParallelGeoNuplet*> pieces = PiecesOfSolution(own);
  ZIMParallelTool* tool = Required(GetParallelTool());
  ZIMGeoFactory* factory = GetFactory();
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  // The pointer is to the first support's parameter, and TestContact reads it as an array of two,
  // one for each track.
  const ZIMXParam* params = tool->GetContactXParam(iContact, 1);
  ZIM_RETURN_IF_NULL(params && factory, false);
  const double resolution = ZIMGetTolerance(factory).GetResolution();

  const ContactTest mine = TestContact(*own, factory, config, params, iTolerance);
  // A piece that does not hold the contact on both tracks has no distances to compare, so the
  // question goes to the base class before the other pieces are tested.
  if (!mine.includes) return ZIMTopRibNuplet::IncludeContact(iEnd, iContact, ioContacts, iTolerance);
  std::vector<ContactTest> others;
  for (std::size_t k = 1; k < pieces.size(); ++k)
    if (ContactTest other = TestContact(*pieces[k], factory, config, params, iTolerance); other.includes)
      others.push_back(other);
  // A contact that this piece reports badly, and another holds much better, is the other's own.
  const bool isBadlyReported = mine.reportGaps[0] > resolution || mine.reportGaps[1] > resolution;
  if (isBadlyReported && IsHeldBetterElsewhere(mine, others, resolution)) return false;
  return ZIMTopRibNuplet::IncludeContact(iEnd, iContact, ioContacts, iTolerance);
}

// ---- Gaps

/// Where the gap is measured at the guide's end: the guide edge, its curve and the end's parameter on it.
struct ZIMParallelNuplet::GuideEnd {
  ZIMEdge* guide = nullptr;
  ZIMCurve* curve = nullptr;
  // This parameter is on the curve field, which need not be the guide edge's own curve. It goes
  // through CarryTrackParam before it is used with the guide edge.
  ZIMCrvParam atEnd;
  bool hasEnd = false;
};

// The gap is built in a fixed order: the larger of the two support gaps, raised to the distance
// tool's tolerance, divided by the sine of incidence, increased by the false gap, then multiplied
// by the curvature factor. A gap of 0.02 met at 30 degrees gives 0.02 / 0.5 = 0.04, and a
// curvature factor of 2 makes it 0.08. Each step depends on its version level or on the data being
// there.
bool ZIMParallelNuplet::GetGapMax(int iEnd, double& oGap) {
  oGap = 0;
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  if (TakesBaseGap()) return ZIMTopRibNuplet::GetGapMax(iEnd, oGap);
  ZIMParallelMacroTool* macroTool = GetParallelMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMDistanceTool* distanceTool = macroTool->GetDistanceTool();
  GuideEnd guideEnd;
  guideEnd.guide = ZIMCast<ZIMEdge>(GetSupp(kGuide)->GetSuppCell());
  guideEnd.hasEnd =
      GetTrackEdge(kGuide) && GetEndParam(iEnd, kGuide, guideEnd.atEnd, &guideEnd.curve) && guideEnd.curve;

  std::optional<double> distance;
  const bool isOk = MeasureSupportGaps(iEnd, guideEnd, oGap, distance);
  auto* topTool = dynamic_cast<ZIMTopDistanceTool*>(distanceTool);
  if (HasLevel(ZIMQRXVersionLevel_Parallel_InputClean, config, "ZIMParallelNuplet::GetGapMax")) {
    // The tolerance comes in before the division, so a grazing contact enlarges it as it does the
    // measured gap.
    if (topTool && distanceTool->GetType() > ZIMDistanceTool::kGeodesic)
      oGap = std::max(oGap, topTool->GetComputeParallelTolerance());
    oGap /= GetIncidenceSine(iEnd);
  }
  if (!guideEnd.hasEnd) return isOk;

  if (topTool && HasLevel(ZIMQRXVersionLevel_ParallelGeodesic_InputClean, config, "ZIMParallelNuplet::GetGapMax")) {
    ZIMCrvParam other;
    // The two ends have opposite signs, so -iEnd is the other end of the guide track. The false
    // gap is asked for from the parameter halfway between the ends up to the measured end.
    if (GetEndParam(-iEnd, kGuide, other)) {
      ZIMTopData data(GetSoftwareConfiguration());
      oGap += topTool->FindFalseGap(GetFactory(), &data, guideEnd.curve, ZIMCrvParam(0.5, other, guideEnd.atEnd),
                                    guideEnd.atEnd);
    }
  }
  oGap *= GetCurvatureFactor(guideEnd, distance);
  return isOk;
}

bool ZIMParallelNuplet::TakesBaseGap() const {
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMParallelTool* tool = Required(GetParallelTool());
  if (HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "ZIMParallelNuplet::GetGapMax")) {
    const auto* previous = dynamic_cast<const ZIMParallelNuplet*>(tool->GetPrevNuplet());
    // A section with a refused transition, or one that has used up its other candidates, takes the
    // base class's gap, and so does the section right after it. RefusesTransition sets the first
    // flag on both neighbours. A rolling support that is an edge has the same effect.
    if (_TransitionRefused || _OtherCandidatesDone || ZIMCast<ZIMEdge>(GetSupp(kRolling)->GetSuppCell()) ||
        (previous && (previous->_TransitionRefused || previous->_OtherCandidatesDone)))
      return true;
  }
  const bool isHermetic = HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, "ZIMParallelNuplet::GetGapMax");
  return !IsOddDistanceTool() || !isHermetic;
}

// The result is the larger of ioGap and the gaps of the two supports, not their sum. It is true if
// at least one support could be measured. oDistance stays empty when the guide was not measured,
// and GetCurvatureFactor then finds the distance itself.
bool ZIMParallelNuplet::MeasureSupportGaps(int iEnd, const GuideEnd& iGuideEnd, double& ioGap,
                                           std::optional<double>& oDistance) {
  // The gap on each support, the guide's widened by the turn of its tangent at the parallel's distance.
  bool isOk = false;
  for (const int support : {kGuide, kRolling}) {
    double gap = 0;
    double sine = 0;
    if (!ZIMTopRibNuplet::GetGapMax(iEnd, support, kAskPointAndNormal, gap, sine)) continue;
    isOk = true;
    if (support == kGuide && iGuideEnd.guide && iGuideEnd.hasEnd) {
      oDistance = GetLocalDistance(iGuideEnd.guide,
                                   CarryTrackParam(iGuideEnd.atEnd, iGuideEnd.curve, iGuideEnd.guide->GetCurve()));
      // The turn of the tangent, as an angle, times the distance is the arc by which the
      // parallel's end shifts. A gap of 0.01 with a sine of 0.001 at a distance of 20 becomes 0.01
      // + 0.02 = 0.03. The clamp keeps a sine rounded to just above 1 from giving asin a value
      // outside its domain.
      gap += std::abs(*oDistance) * std::asin(std::clamp(sine, -1.0, 1.0));
    }
    ioGap = std::max(ioGap, gap);
  }
  return isOk;
}

double ZIMParallelNuplet::GetIncidenceSine(int iEnd) {
  // A contact that leaves its border at a grazing angle lies far from where the gap is measured.
  const double resolution = ZIMGetTolerance(GetFactory()).GetResolution();
  // A right angle is the default, so a contact whose incidence cannot be evaluated has a sine of 1
  // and leaves the gap unchanged.
  double angle = std::numbers::pi / 2;
  double incidence = 0;
  if (GetSupContact(iEnd, kRolling).EvalAngleOfIncidence(incidence))
    angle = std::min(std::numbers::pi / 2, std::abs(incidence));
  const double sine = std::sin(angle);
  // With a sine of 0.5 the gap doubles, and with 0.05 the floor of 0.1 holds the growth to ten
  // times. A sine below the resolution means tracks that practically coincide, and at this level
  // it skips that floor for the much smaller divisor.
  if (!HasLevel(ZIMQRXVersionLevel_Parallel_ConfusedNupletFix, GetSoftwareConfiguration(),
                "ZIMParallelNuplet::GetGapMax") ||
      sine >= resolution)
    return std::max(sine, kLeastIncidenceSine);
  return kGrazingIncidenceSine;
}

double ZIMParallelNuplet::GetCurvatureFactor(const GuideEnd& iGuideEnd, std::optional<double> iDistance) {
  // Where the guide curves about as tightly as the distance, the parallel moves much faster than the guide.
  const ZIMTolerance& tolerance = ZIMGetTolerance(GetFactory());
  const double resolution = tolerance.GetResolution();
  const double curvature = CurvatureAt(GetSoftwareConfiguration(), iGuideEnd.curve, iGuideEnd.atEnd);
  if (!iDistance && iGuideEnd.guide)
    iDistance = GetLocalDistance(iGuideEnd.guide,
                                 CarryTrackParam(iGuideEnd.atEnd, iGuideEnd.curve, iGuideEnd.guide->GetCurve()));
  // A curvature this small is taken as straight, which also keeps the radius below from being the
  // inverse of 0. With no distance known, the gap is not scaled either.
  if (!iDistance || curvature <= resolution / tolerance.GetScale()) return 1;
  const double radius = 1 / curvature;
  const double remaining = std::abs(radius - *iDistance);
  // For a radius of 10 and a distance of 8, 2 remains and the factor is 5. At a distance of 9.5
  // the ratio would be 20 and is cut to 10. A distance of -10, away from the centre, leaves 20,
  // and the ratio of 0.5 is raised to 1, so the factor does not shrink a gap.
  return remaining > resolution ? std::clamp(radius / remaining, 1.0, kMaxCurvatureFactor) : 1;
}

double ZIMParallelNuplet::ComputeEndGap(int iSide, double* oGap) {
  Required(GetParallelTool());
  ZIM_RETURN_IF_NULL(GetDimension() == 2, 0.0);
  auto* guide = ZIMCast<ZIMEdge>(GetSupp(kGuide)->GetSuppCell());
  ZIM_RETURN_IF_NULL(guide, 0.0);
  const int orientation = GetSupp(kGuide)->GetOrientation();
  // The product turns a side of the section into a side of the edge. When the support runs
  // backwards, the section's start falls on the edge's end vertex.
  const short vertexSide = orientation * iSide < 0 ? kSideStart : kSideEnd;
  ZIMVertex* vertex = guide->GetVertex(vertexSide);
  const std::optional<ZIMCrvParam> param = guide->GetParam(vertexSide);
  ZIM_RETURN_IF_NULL(vertex && param, 0.0);
  const double distance = GetLocalDistance(guide, *param);

  // The wire edge that the parallel meets at that end.
  ZIMDomain* wire = GetSupportDomain(kGuide);
  short inWire = 1;
  const int index = wire->GetCellIndex(guide, &inWire);
  // The wire is followed forwards when the edge's orientation in it, the support's orientation and
  // the side multiply to a positive number, and backwards otherwise. If the cell there is no edge,
  // the gap stays 0.
  const int nextIndex = inWire * orientation * iSide > 0 ? index + 1 : index - 1;
  auto* next = ZIMCast<ZIMEdge>(wire->GetCell(nextIndex));

  double gap = 0;
  if (next) {
    double angle = 0;
    if (!TopologicalBasic::CheckTangencyContinuity(guide, next, vertex, angle))
      ThrowInternalError(kCodeImpossibleState);
    const ZIMPointOnEdgeCurve* onGuide = vertex->GetPointOnEdge(guide);
    const ZIMPointOnEdgeCurve* onNext = vertex->GetPointOnEdge(next);
    const double positional = onGuide && onNext ? onGuide->GetMathPoint().DistanceTo(onNext->GetMathPoint()) : 0.0;
    // The angle between the two edges opens a gap that grows with the distance, to which the space
    // between the vertex's points on each edge is added. An angle of 0.002 at a distance of 50,
    // with points 0.01 apart, gives 0.1 + 0.01 = 0.11.
    gap = angle * distance + positional;
  }

  const ZIMTolerance& tolerance = ZIMGetTolerance(GetFactory());
  // The output is written just for a gap above the resolution, so the caller must give it a value
  // beforehand. The returned gap is the plain one, while *oGap may be enlarged by the curvature.
  if (oGap && gap > tolerance.GetResolution()) {
    *oGap = gap;
    // With a curvature of 0.01 and a distance of 50, 0.5 remains, and a gap of 0.11 is reported as
    // 0.22. Where next to nothing or less remains, the plain gap is kept instead of being divided.
    const double remaining =
        1 - std::abs(CurvatureAt(GetSoftwareConfiguration(), guide->GetCurve(), *param) * distance);
    if (remaining > tolerance.GetResolution() / tolerance.GetScale() && remaining < 1) *oGap = gap / remaining;
  }
  return gap;
}

double ZIMParallelNuplet::GetLocalDistance(ZIMEdge* iEdge, const ZIMCrvParam& iParam) {
  ZIMParallelTool* tool = Required(GetParallelTool());
  // The law is picked by the edge's place in the guide wire, so the edge must belong to that wire.
  // Without a law or a radius the distance is 0.
  const int index = GetSupportDomain(kGuide)->GetCellIndex(iEdge);
  const ZIMParallelConnectTool* law = tool->GetParallelConnectTool(index);
  ZIM_RETURN_IF_NULL(law && law->GetRadius(), 0.0);
  const ZIMLaw* radius = law->GetRadius();
  double low = 0, high = 0;
  radius->GetValueRange(low, high);
  const ZIMLaw* mapping = law->GetMapping();
  // The mapping takes the edge's parameter into the law's own before the radius is evaluated. For
  // a constant law both bounds are equal and their mean is the value. A law from 4 to 6 without a
  // mapping gives 5.
  if (high - low > ZIMGetTolerance(GetFactory()).GetResolution() && mapping)
    return radius->Eval(mapping->Eval(iParam.GetValue()));
  return (low + high) / 2;
}

void ZIMParallelNuplet::Deform(int iSide, const ZIMSurParam& iNewEnd, const ZIMMathVector2D* iTangent) {
  ZIMParallelGeoNuplet* geometry = ReadParallelGeoNuplet();
  ZIM_RETURN_IF_NULL(geometry);
  const short common = geometry->GetCommonTrackOrientation();
  ZIMCrvParam end;
  GetEndParam(iSide, kRolling, end);
  std::optional<ZIMMathVector2D> tangent;
  // The tangent is given in the section's direction, so it is reversed when the common track
  // orientation is -1. The end is converted in the same way further down, by multiplying it by
  // that orientation.
  if (iTangent) tangent = common == -1 ? -*iTangent : *iTangent;
  ZIMEdge* track = GetTrackEdge(kRolling);
  // The parameter of the end that does not move is copied before DeformEnd runs, because the
  // deformation may replace the track's curve, and MoveTrackOnto needs this value to place that
  // end on the new one.
  ZIMPointOnEdgeCurve* staying = GetEndPointOnEdgeCurve(-iSide, kRolling);
  const std::optional<ZIMCrvParam> stayingParam =
      staying ? std::optional<ZIMCrvParam>(staying->GetParam()) : std::nullopt;

  const int side = common * iSide;
  geometry->DeformEnd(side, end, iNewEnd, tangent ? &*tangent : nullptr);

  // The end vertex follows the parallel's new end on the track edge's curve.
  ZIMPointOnEdgeCurve* point = GetEndPointOnEdgeCurve(iSide, kRolling);
  const ZIMCrvParam* moved = geometry->GetEndParam(ZIMParallelGeoNuplet::kParallelTrack, side);
  auto* parallel = ZIMCast<ZIMCurve>(geometry->GetTrack(1));
  ZIM_RETURN_IF_NULL(track && point && moved && parallel);
  // A different edge curve in the geometric section means that the track was made again. Moving
  // one point is then not enough, so both ends go over to the new curve. Otherwise the edge keeps
  // its curve and just the end point's parameter changes.
  if (auto* remade = ZIMCast<ZIMEdgeCurve>(parallel); remade && remade != track->GetCurve()) {
    MoveTrackOnto(track, remade, iSide, *moved, stayingParam);
    return;
  }
  const bool isConfused = (GetSolTypeOnSupport(kRolling) & kSolConfused) != 0 &&
                          HasLevel(ZIMQRXVersionLevel_Parallel_ConfusedNupletDeformFix, GetSoftwareConfiguration(),
                                   "ZIMParallelNuplet::Deform");
  // For a confused section at this level the parameter is set on the reference curve under the
  // track's edge curve, and otherwise on the curve that the point is already on. The new end is
  // carried onto that same curve first.
  const ZIMCurve* on = isConfused ? track->GetCurve()->GetRefCurve() : point->GetCurrentCurve();
  point->SetParam(on, CarryTrackParam(*moved, parallel, on));
}

void ZIMParallelNuplet::MoveTrackOnto(ZIMEdge* ioTrack, ZIMEdgeCurve* iCurve, int iMovedEnd, const ZIMCrvParam& iMoved,
                                      const std::optional<ZIMCrvParam>& iStaying) {
  // The piece made its track again, over the same range: the edge takes the new curve, and its two ends new points on
  // it. Each new point takes the place of the former one in its vertex, which the moved end's vertex now sits at.
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory && iStaying);
  short orientation = 1;
  // The edge's orientation on its former curve is read so that SetCurve can give it back with the
  // new one.
  ioTrack->GetCurve(&orientation);
  const ZIMPerEnd<ZIMCrvParam> params{iMovedEnd == kAtStart ? iMoved : *iStaying,
                                      iMovedEnd == kAtStart ? *iStaying : iMoved};
  ZIMPerEnd<ZIMPointOnEdgeCurve*> points{};
  ZIMPerEnd<ZIMPointOnEdgeCurve*> formers{};
  ZIMPerEnd<ZIMVertex*> vertices{};
  // The vertices and former points of both ends are collected before the edge changes its curve,
  // since they are looked up through the rolling track. A missing vertex stops the method here,
  // with the edge still untouched.
  for (const int end : kBothEnds) {
    vertices[end] = GetEndVertex(end, kRolling);
    ZIM_RETURN_IF_NULL(vertices[end]);
    formers[end] = GetEndPointOnEdgeCurve(end, kRolling);
    points[end] = factory->CreatePointOnEdgeCurve(iCurve, iCurve->CreateParam(params[end].GetValue()));
  }
  ioTrack->SetCurve(iCurve, orientation);
  for (const int end : kBothEnds) {
    // The vertex goes back to the side that it has on the edge. Where that is unknown, the
    // section's start is put at the edge's start and its end at the edge's end.
    const short edgeSide = vertices[end]->GetSideOnEdge(ioTrack);
    ioTrack->SetVertex(vertices[end], edgeSide == kSideUnknown ? (end == kAtStart ? kSideStart : kSideEnd) : edgeSide,
                       points[end]);
    ZIMMacroPoint* macroPoint = vertices[end]->GetMacroPoint();
    if (!macroPoint || !vertices[end]->IsModifiable() || !macroPoint->IsModifiable()) continue;
    // The first point of the macro point is its place. The new point takes that role at the moved
    // end, or where the former point had it. Elsewhere it is simply added, and the vertex stays
    // where another point puts it.
    const bool wasPlace = macroPoint->GetNbPoints() > 0 && macroPoint->ViewPoints().front() == formers[end];
    if (end == iMovedEnd || wasPlace)
      macroPoint->SetPlace(points[end]);
    else
      macroPoint->AddPoint(points[end]);
    // The former point is removed after the new one is in, so this exchange does not leave the
    // macro point empty.
    if (formers[end] && formers[end] != points[end]) macroPoint->RemovePoint(formers[end]);
  }
}
