// The parallel section's data at the ribbon's start and exits: reports onto border edges, transitions and couplings.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMCouplingParallel.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "math/ZIMMathSetOfPointsND.h"
#include "math/ZIMTolerance.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelTool.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMXParam.h"
#include "ribbon/model/track_parameters.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/parallel/ZIMTopDistanceTool.h"
#include "topops/parallel/parallel_utilities.h"

namespace {

void WriteTrace(const char* iText) { ZIMQRXOutput::GetOut() << iText << "\n"; }

/// The parameter of the vertex on the edge's p-curve.
std::optional<ZIMCrvParam> ParamOnPCurve(const ZIMVertex* iVertex, const ZIMEdge* iEdge, ZIMPCurve* iPCurve) {
  if (!iVertex || !iEdge || !iPCurve) return std::nullopt;
  const ZIMPointOnEdgeCurve* point = iVertex->GetPointOnEdge(iEdge);
  std::optional<ZIMCrvParam> param = point ? iEdge->GetParamOfPoint(point) : std::nullopt;
  // Without a point on the edge, the vertex is projected straight onto the p-curve, within its
  // maximal limits. Otherwise the parameter is known on the edge's curve and has to be carried
  // over to the p-curve.
  if (!param) return iPCurve->FindNearestParam(iVertex->GetMathPoint(), iPCurve->GetMaxLimits());
  return CarryTrackParam(*param, iEdge->GetCurve(), iPCurve);
}

/// Whether the crossing, on the surface, lies behind the end of the previous section at the vertex, along its track.
bool IsBehindEndOf(const ZIMParallelNuplet& iPrevious, const ZIMEdge& iTrack, const ZIMVertex* iVertex,
                   const ZIMSurface* iSurface, const ZIMSurParam& iCrossing) {
  const ZIMPointOnEdgeCurve* at = iVertex->GetPointOnEdge(&iTrack);
  const std::optional<ZIMCrvParam> param = at ? iTrack.GetParamOfPoint(at) : std::nullopt;
  ZIMMathVector tangent;
  // When the vertex has no parameter on the track, or the tangent cannot be evaluated, the answer
  // is false. RefusesTransition then finds no overlap.
  if (!param || !iTrack.EvalTangent(*param, tangent)) return false;
  // The track's tangent is turned to point the way the previous section runs, so that a negative
  // product means backwards along the ribbon.
  if (iPrevious.GetOrientation() == -1) tangent = -tangent;
  const ZIMMathPoint start = iTrack.EvalPoint(*param);
  // With a tangent of (1, 0, 0) at (5, 0, 0), a crossing at (4.9, 0.2, 0) gives -0.1 and lies
  // behind. A crossing level with the end gives 0 and does not.
  return Dot(tangent, iSurface->EvalPoint(iCrossing) - start) < 0;
}

}  // namespace

// ---- Reports onto the border

/// What one report of the parallel onto a border edge reads and finds.
struct ZIMParallelNuplet::BorderReport {
  ZIMFace* face = nullptr;
  ZIMFace* baseFace = nullptr;
  ZIMVertex* vertex = nullptr;
  bool isHermetic = false;
  // This is the caller's own array, not a copy. ReconvergeOnEdge writes the crossing into it,
  // which is why the values from before are kept apart in previous and previousGuide.
  ZIMXParam* params = nullptr;
  // The supports count from 1 and the parameters from 0, hence the many "- 1". A value of 0 stands
  // for no guide parameter.
  int guideSupport = 0;
  int direction = 1;
  ZIMSurParam previous;
  ZIMCrvParam previousGuide;
};

// The candidates are tried in turn, and the first one to which ReportOnEdge gives an answer ends
// the search. The method returns false for any support but the rolling one, for a rolling support
// that is not a face, and when no edge takes the parallel.
bool ZIMParallelNuplet::ReportOnNextByEdge(int iSupport, int /*iOtherSupport*/, int iGuideSupport,
                                           ZIMSupContacts& ioContacts, ZIMXParam* ioParams, int iDirection,
                                           std::unique_ptr<ZIMTopRibSupport>& oNewSupport) {
  if (iSupport != kRolling || ioContacts.size() < 2 || !ioParams) return false;
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const ZIMSupContact& contact = ioContacts[kRolling - 1];
  BorderReport report;
  report.face = ZIMCast<ZIMFace>(GetSupp(kRolling)->GetSuppCell());
  report.params = ioParams;
  report.guideSupport = iGuideSupport;
  report.direction = iDirection;
  report.vertex = contact.GetEndVertex();
  report.baseFace = ZIMCast<ZIMFace>(contact.GetBaseCell());
  if (!report.face || !report.vertex) return false;
  // These values must be copied before the loop, since trying an edge overwrites the parameters.
  // They later give the starting point of the transition segment and the previous end for the
  // corner test.
  report.previous = ioParams[kRolling - 1].GetSurParam();
  if (iGuideSupport > 0) report.previousGuide = ioParams[iGuideSupport - 1].GetCrvParam();

  // The border edges that the parallel may cross onto.
  ZIMListPtrZIMEdge candidates;
  if (auto* link = ZIMCast<ZIMEdge>(contact.GetLinkCell())) {
    candidates.Append(link);
    if (HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "ZIMParallelNuplet::ReportOnNextByEdge") &&
        ZIMCast<ZIMEdge>(contact.GetBaseCell())) {
      // When the contact's base cell is an edge it gives no base face, so the face across the link
      // edge from the rolling face is taken instead.
      ZIMFace* first = report.face;
      ZIMFace* other = nullptr;
      if (GetFacesAroundCell(link, first, other)) report.baseFace = other;
    }
  } else if (auto* corner = ZIMCast<ZIMVertex>(contact.GetLinkCell())) {
    report.isHermetic =
        HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, config, "ZIMParallelNuplet::ReportOnNextByEdge");
    report.vertex = corner;
    // At a corner the border edges around the vertex are collected on both the rolling face and
    // the base face. An edge common to the two would appear twice, and removing duplicates keeps
    // it from being tried again.
    ZIMTopTools::GetBnddEdgesOnFace(corner, report.face, candidates);
    if (report.baseFace) ZIMTopTools::GetBnddEdgesOnFace(corner, report.baseFace, candidates);
    candidates.RemoveDuplicates();
    // The edge that carries the contact's track is moved to the end of the list, so it is tried
    // after the other edges of the corner.
    if (auto* track = ZIMCast<ZIMEdge>(contact.GetTrackCell()); track && candidates.Contains(track)) {
      candidates.RemoveValue(track);
      candidates.Append(track);
    }
  } else {
    return false;
  }

  for (ZIMEdge* candidate : candidates) {
    // An empty answer and a geometric error both lead on to the next edge. The handler that
    // rethrows must stay ahead of the one for ZIMError, so that the error of a transition asked of
    // a transition section reaches the caller instead of being taken for an unsuitable edge.
    try {
      if (std::optional<bool> answer = ReportOnEdge(report, candidate, oNewSupport)) return *answer;
    } catch (const VovodadezudOdizuduveInternalError&) {
      // A transition asked of a transition section is no fault of the edge.
      throw;
    } catch (const ZIMError&) {
      // This edge cannot take the parallel: the next one may.
      DropConnect();
    }
  }
  return false;
}

// An empty result means that this edge cannot take the parallel. True means that it does, in one
// of two ways: the connect gets a starting point on the crossing, or a transition section is made
// up to it.
std::optional<bool> ZIMParallelNuplet::ReportOnEdge(BorderReport& ioReport, ZIMEdge* iEdge,
                                                    std::unique_ptr<ZIMTopRibSupport>& oNewSupport) {
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMGeoFactory* factory = GetFactory();
  ZIM_RETURN_IF_NULL(factory, std::nullopt);
  const double resolution = ZIMGetTolerance(factory).GetResolution();
  ZIMPCurve* pcurve = iEdge->GetPCurve(ioReport.face);
  if (!pcurve) return std::nullopt;

  // The point holds the guide's parameter at kGuideInput and the surface's U and V at 1 and 2. It
  // is the first guess on the way into ReconvergeOnEdge and the crossing on the way out.
  ZIMConnectPoint point{};
  bool isInside = false;
  ZIMConnect* connect = ReconvergeOnEdge(ioReport, iEdge, pcurve, point, isInside);
  if (!connect) return std::nullopt;
  const ZIMSurParam crossing(point[1], point[2]);

  const auto* previous = dynamic_cast<ZIMParallelNuplet*>(Required(GetParallelTool())->GetPrevNuplet());
  // The type is a set of bits, so the confused one is tested by its mask. After a confused section
  // that is no transition, a crossing outside the edge does not count at this level, and the next
  // candidate is tried.
  const bool isPreviousConfused = previous && (previous->GetSolTypeOnSupport(kRolling) & kSolConfused) != 0;
  if (!isInside && isPreviousConfused && !previous->IsTransition() &&
      HasLevel(ZIMQRXVersionLevel_Parallel_ConfusedNupletFix, config, "ZIMParallelNuplet::ReportOnNextByEdge"))
    return std::nullopt;

  const bool isMissingSolTask =
      HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "ZIMParallelNuplet::ReportOnNextByEdge");
  // A refused transition is treated as if the crossing were inside: the parallel passes straight
  // through, and the corner test below is skipped.
  if (!isInside && isMissingSolTask) isInside = RefusesTransition(ioReport, iEdge, previous, crossing, resolution);
  if (ioReport.isHermetic && !isInside) isInside = IsCrossingInCorner(ioReport, iEdge, pcurve, crossing);

  bool succeeds = isInside;
  // A previous section that rolls on an edge, together with an edge whose tolerance is below the
  // resolution, also goes on without a transition, even though the crossing is outside.
  if (!isInside && isMissingSolTask && previous && ZIMCast<ZIMEdge>(previous->GetSupp(kRolling)->GetSuppCell()) &&
      iEdge->GetTolerance() < resolution)
    succeeds = true;
  if (succeeds) {
    // The starting point has three coordinates, the guide's parameter and then U and V, in the
    // same layout as the connect point. It is set on the connect that has just converged, which is
    // kept for this purpose.
    ZIMMathSetOfPointsND start(3);
    start.Add(std::array<double, 3>{point[kGuideInput], point[1], point[2]});
    connect->SetStartingPoints(start, ZIMConnectStartMode::kPassThrough);
    return true;
  }
  MakeTransition(ioReport, iEdge, crossing, oNewSupport);
  return true;
}

ZIMConnect* ZIMParallelNuplet::ReconvergeOnEdge(BorderReport& ioReport, ZIMEdge* iEdge, ZIMPCurve* iPCurve,
                                                ZIMConnectPoint& oPoint, bool& oIsInside) {
  // A connect of its own for this edge, run the way the ribbon goes.
  DropConnect();
  ZIMConnect* connect = CreateOpConnect();
  if (!connect) return nullptr;
  // The section's orientation and the direction of the report multiply to the way the connect
  // runs. A section of orientation -1 reported in direction 1 runs with -1.
  const int orientation = GetOrientation() * ioReport.direction;
  connect->SetDirection(static_cast<short>(orientation));

  ZIMXParam* params = ioReport.params;
  // Without a guide support the guide's input keeps the 0 with which the caller initialised the
  // point.
  if (ioReport.guideSupport > 0) oPoint[kGuideInput] = params[ioReport.guideSupport - 1].AsCrvParam().GetValue();
  const ZIMSurParam& surParam = params[kRolling - 1].AsSurParam();
  oPoint[1] = surParam.GetParamU();
  oPoint[2] = surParam.GetParamV();
  std::optional<ZIMCrvParam> onEdge = ParamOnPCurve(ioReport.vertex, iEdge, iPCurve);
  if (!onEdge) return nullptr;
  if (!connect->Reconverge(iPCurve, kSurfaceInput, oPoint, *onEdge, oIsInside)) return nullptr;
  // The crossing is written back once Reconverge has succeeded. Up to there a failure leaves the
  // caller's parameters as they were.
  params[kRolling - 1].AsSurParam() = ZIMSurParam(oPoint[1], oPoint[2]);
  if (ioReport.guideSupport > 0) params[ioReport.guideSupport - 1].AsCrvParam().SetParam(oPoint[kGuideInput]);
  return connect;
}

// True means that no transition may be made. The refusal is then recorded on this section and on
// the previous one, where TakesBaseGap reads it when the gaps are measured.
bool ZIMParallelNuplet::RefusesTransition(const BorderReport& iReport, ZIMEdge* iEdge,
                                          const ZIMParallelNuplet* iPrevious, const ZIMSurParam& iCrossing,
                                          double iResolution) {
  const ZIMParallelGeoNuplet* previousGeometry = iPrevious ? iPrevious->ReadParallelGeoNuplet() : nullptr;
  const ZIMEdge* previousTrack = iPrevious ? iPrevious->GetTrackEdge(kRolling) : nullptr;
  // The overlap is looked for just on an edge with a tolerance above the resolution, after a
  // section that has a rolling track and no explicit limits. If one of these fails, the transition
  // is refused without a geometric test.
  const bool tests = iEdge->GetTolerance() > iResolution && previousTrack &&
                     !(previousGeometry && previousGeometry->HasExplicitLimits());
  // The crossing lies behind the previous parallel's end: the gapped edge overlaps the face.
  const bool overlaps =
      tests && IsBehindEndOf(*iPrevious, *previousTrack, iReport.vertex, iReport.face->GetSurface(), iCrossing);
  if (overlaps) {
    WriteTrace("WXT: Overlap detected");
    return false;
  }
  SetTransitionRefused();
  if (auto* refused = dynamic_cast<ZIMParallelNuplet*>(Required(GetParallelTool())->GetPrevNuplet()))
    refused->SetTransitionRefused();
  WriteTrace("WXT: Transition Nuplet is NOT allowed to create");
  return true;
}

bool ZIMParallelNuplet::IsCrossingInCorner(const BorderReport& iReport, ZIMEdge* iEdge, ZIMPCurve* iPCurve,
                                           const ZIMSurParam& iCrossing) {
  ZIMListPtrZIMEdge around;
  ZIMTopTools::GetBnddEdgesOnFace(iReport.vertex, iReport.face, around);
  around.RemoveDuplicates();
  // The test needs exactly two border edges at the vertex, so that one is the given edge and the
  // other its neighbour across the gap. The list counts from 1.
  if (around.Size() != 2) return false;
  ZIMEdge* other = around[1] == iEdge ? around[2] : around[1];
  ZIMPCurve* otherPCurve = other->GetPCurve(iReport.face);
  const std::optional<ZIMCrvParam> onEdge = ParamOnPCurve(iReport.vertex, iEdge, iPCurve);
  const std::optional<ZIMCrvParam> onOther = ParamOnPCurve(iReport.vertex, other, otherPCurve);
  // The neighbour's p-curve may still be null when it is passed to ParamOnPCurve, which then
  // returns no parameter. This check must come before the p-curve is evaluated.
  if (!otherPCurve || !onEdge || !onOther) return false;

  // Both the crossing and the previous end lie in the gap between the two border curves at the corner.
  const ZIMSurParam v = iPCurve->EvalSurParam(*onEdge);
  const ZIMSurParam a = otherPCurve->EvalSurParam(*onOther);
  const double du = a.GetParamU() - v.GetParamU();
  const double dv = a.GetParamV() - v.GetParamV();
  const double length = std::hypot(du, dv);
  const ZIMTolerance& tolerance = ZIMGetTolerance(otherPCurve->GetFactory());
  // Where both border curves meet at the same parameters there is no gap to lie in. Leaving here
  // also keeps the projection from dividing by a length of 0.
  if (length <= tolerance.GetParameterTolerance()) return false;
  const double epsilon = tolerance.GetNumericEpsilon();
  const auto projection = [&](const ZIMSurParam& iParam) {
    // The result is the place along the segment from v to a, 0 at the first and 1 at the second.
    // With v at (0, 0) and a at (2, 0), a crossing at (1, 0.3) gives 0.5. The 0.3 beside the
    // segment has no part in it.
    return ((iParam.GetParamU() - v.GetParamU()) * du + (iParam.GetParamV() - v.GetParamV()) * dv) / (length * length);
  };
  const double x = projection(iCrossing);
  const double b = projection(iReport.previous);
  // Both places must fall between 0 and 1, with a numeric margin at the borders. If just one of
  // them does, the crossing is not taken as inside the corner.
  return x > -epsilon && x < 1 + epsilon && b > -epsilon && b < 1 + epsilon;
}

void ZIMParallelNuplet::MakeTransition(const BorderReport& iReport, ZIMEdge* iEdge, const ZIMSurParam& iCrossing,
                                       std::unique_ptr<ZIMTopRibSupport>& oNewSupport) {
  // A transition may not follow from a section that is one already. ReportOnNextByEdge lets this
  // error through rather than trying another edge.
  if (IsTransition()) ThrowInternalError(kCodeMissingCurve);
  ZIMTopRibSupport* rolling = GetSupp(kRolling);
  // Without a base face, the rolling face serves as the base of the new support as well as its
  // other face.
  ZIMFace* base = iReport.baseFace ? iReport.baseFace : iReport.face;
  const short baseInShell = GetSupportDomain(kRolling)->GetCellOrientation(base);
  oNewSupport = std::make_unique<ZIMTopRibSupport>(iEdge, base, baseInShell, iReport.face, rolling->GetOrientation());

  // The parallel crosses the face straight, in its parameters, from where it was to where it leaves.
  ZIMParallelGeoNuplet* geometry = CreateGeoNuplet(nullptr);
  ZIM_RETURN_IF_NULL(geometry);
  // The imposed section also acts as a stop: ReadContact does not report further contacts once one
  // is set, and ComputeInitAndExitData does not try a coupling.
  SetImposedGeoNuplet(geometry);
  const int orientation = GetOrientation() * iReport.direction;
  ZIMGeoFactory* factory = GetFactory();
  ZIMSurface* surface = iReport.face->GetSurface();
  // The segment must run from the section's start to its end. For an orientation of 1 that is from
  // the previous place to the crossing, and for -1 the two points change places.
  ZIMCurve* segment = orientation == 1 ? factory->CreatePLine(iReport.previous, iCrossing, surface)
                                       : factory->CreatePLine(iCrossing, iReport.previous, surface);
  geometry->SetTrack(1, factory->CreateSimCurve(segment));
  if (iReport.guideSupport > 0) {
    // The guide's limits follow the same rule as the segment: the end against the running
    // direction gets the parameter from before the report, and the end along it gets the one found
    // with the crossing.
    geometry->SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, -orientation, iReport.previousGuide);
    geometry->SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, orientation,
                          iReport.params[iReport.guideSupport - 1].GetCrvParam());
  }
  SetTransition(true);
}

// ---- Start and exits

bool ZIMParallelNuplet::ComputeInitAndExitData(int iDirection) {
  ZIMCell* guideCell = GetSupp(kGuide)->GetSuppCell();
  // A missing guide cell or a guide vertex has no contact data to prepare here, and that counts as
  // success.
  if (!guideCell || ZIMCast<ZIMVertex>(guideCell)) return true;
  const ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMParallelTool* tool = Required(GetParallelTool());
  ZIMParallelMacroTool* macroTool = GetParallelMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);

  const bool isMissingSolTask =
      HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, config, "ZIMParallelNuplet::ComputeInitAndExitData");
  if (isMissingSolTask) {
    const auto* previous = dynamic_cast<const ZIMParallelNuplet*>(tool->GetPrevNuplet());
    const ZIMParallelGeoNuplet* previousGeometry = previous ? previous->ReadParallelGeoNuplet() : nullptr;
    // A previous section that is already coupled with an edge has set where this one begins, so
    // neither contacts nor coupling are worked out again. The coupled mark is set in
    // TakeCoupledGeometry.
    if (previousGeometry && previousGeometry->IsCoupled()) {
      ZIMQRXOutput::GetOut() << "WXT: Wrong JE: ReportInit avoided\n";
      return true;
    }
  }
  // The distance tool gets its shell body before the contacts are read, as the reports that they
  // trigger converge on the parallel.
  if (HasLevel(ZIMQRXVersionLevel_ParallelGeodesic_InputClean, config, "ZIMParallelNuplet::ComputeInitAndExitData"))
    if (auto* distanceTool = dynamic_cast<ZIMTopDistanceTool*>(macroTool->GetDistanceTool()))
      distanceTool->SetShellBody(GetSupportBody(kRolling));

  const int nbExits = tool->GetNbExitContact();
  // The initial contact and the exits are read in one loop, with the last exit included. A failed
  // contact does not stop it, because its outcome is recorded in the tool rather than returned.
  for (int contact = kInitContact; contact <= nbExits; ++contact) ReadContact(contact, iDirection);

  // The coupling is tried last, and just if no contact has brought about a geometric section and
  // the rolling support is an edge. This is the one case in which the result may be false once the
  // macro tool is there.
  if (isMissingSolTask && !ReadGeoNuplet() && !_ImposedGeoNuplet && ZIMCast<ZIMEdge>(GetSupp(kRolling)->GetSuppCell()))
    return ComputeCouplingOnEdge(iDirection);
  return true;
}

void ZIMParallelNuplet::ReadContact(int iContact, int iDirection) {
  ZIMParallelTool* tool = Required(GetParallelTool());
  const bool isMissingSolTask = HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, GetSoftwareConfiguration(),
                                         "ZIMParallelNuplet::ComputeInitAndExitData");
  ZIMSupContacts contacts;
  const bool hasContacts = tool->GetContacts(iContact, iDirection, this, contacts);
  // The topological quality is recorded in both cases, so a missing contact is marked as such
  // before the method leaves.
  tool->SetTopQuality(iContact, hasContacts);
  if (!hasContacts) return;

  ZIMXParam* params = tool->GetContactXParam(iContact, 1);
  // Three outcomes are told apart: no value for a contact without a cell or end vertex, false for
  // one that is read but may not be reported, and true for one that may. The first leaves without
  // setting the mathematical quality.
  const std::optional<bool> mayReport = ReadContactParams(iContact, contacts, params, isMissingSolTask);
  if (!mayReport) return;
  // The tests before the call keep ReportContactOnBorder from running once a section exists. When
  // the initial contact has made a transition, the exits therefore just get their parameters, and
  // false as their quality.
  const bool isReported =
      !ReadGeoNuplet() && !_ImposedGeoNuplet && *mayReport && ReportContactOnBorder(contacts, params, iDirection);
  tool->SetMathQuality(iContact, isReported);
}

std::optional<bool> ZIMParallelNuplet::ReadContactParams(int iContact, const ZIMSupContacts& iContacts,
                                                         ZIMXParam* oParams, bool iIsMissingSolTask) {
  ZIMParallelTool* tool = Required(GetParallelTool());
  bool mayReport = true;
  for (int support = 1; support <= GetDimension(); ++support) {
    ZIMTopRibSupport* onSupport = GetSupp(support);
    const ZIMSupContact& supportContact = iContacts[support - 1];
    ZIMCell* cell = onSupport->GetSuppCell();
    ZIMVertex* end = supportContact.GetEndVertex();
    if (!cell || !end) {
      // This takes back the good quality that ReadContact recorded on the strength of the contacts
      // alone.
      tool->SetTopQuality(iContact, false);
      return std::nullopt;
    }
    ZIMXParam& param = oParams[support - 1];
    if (auto* face = ZIMCast<ZIMFace>(cell)) {
      supportContact.GetSurParam(GetSoftwareConfiguration(), face, param.AsSurParam());
      // A guide support lying on a face rules out the report at the older levels. The parameters
      // of the remaining supports are still read.
      if (onSupport->GetSupportType() == kSupportGuide && !iIsMissingSolTask) mayReport = false;
    } else if (auto* edge = ZIMCast<ZIMEdge>(cell)) {
      ReadParamOnEdge(support, supportContact, edge, iIsMissingSolTask, param.AsCrvParam());
    }
    // A rolling end vertex that another support's contact shares makes the contact singular.
    if (onSupport->GetSupportType() == kSupportRolling) {
      // The count includes the rolling contact itself, so 1 means that no other support shares the
      // vertex, and 2 or more makes the contact singular. A singular contact is not reported onto
      // the border.
      const int sharing = static_cast<int>(std::ranges::count_if(
          iContacts, [end](const ZIMSupContact& iOther) { return iOther.GetEndVertex() == end; }));
      if (sharing > 1) {
        tool->SetSingular(iContact, true);
        mayReport = false;
      }
    }
  }
  return mayReport;
}

void ZIMParallelNuplet::ReadParamOnEdge(int iSupport, const ZIMSupContact& iContact, ZIMEdge* iEdge,
                                        bool iIsMissingSolTask, ZIMCrvParam& ioOnEdge) {
  auto* linkVertex = ZIMCast<ZIMVertex>(iContact.GetLinkCell());
  // For a rolling edge linked at a vertex, the parameter is the one nearest to that vertex within
  // the edge's own limits, so it cannot fall outside the edge. Otherwise the contact gives its own
  // parameter.
  if (iIsMissingSolTask && iSupport == kRolling && linkVertex && iEdge->GetCurve())
    ioOnEdge = iEdge->GetCurve()->FindNearestParam(linkVertex->GetMathPoint(), iEdge->GetLimits());
  else
    iContact.GetCrvParam(iEdge, ioOnEdge);
  // On a closed guide the end vertex stands at both ends of the curve: the ribbon goes on from the other one.
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  // The jump to the other end happens when the vertex lies within the resolution of both ends of
  // the curve. With limits of 0 and 10, a parameter of 9.8 is past the middle and becomes 0, while
  // 0.1 becomes 10.
  if (GetSupp(iSupport)->GetSupportType() == kSupportGuide && curve) {
    const double resolution = ZIMGetTolerance(GetFactory()).GetResolution();
    const ZIMMathPoint at = iContact.GetEndVertex()->GetMathPoint();
    const ZIMCrvLimits limits = curve->GetLimits();
    if (at.DistanceTo(curve->EvalPoint(limits.GetLow())) < resolution &&
        at.DistanceTo(curve->EvalPoint(limits.GetHigh())) < resolution)
      ioOnEdge = ioOnEdge > ZIMCrvParam(0.5, limits) ? limits.GetLow() : limits.GetHigh();
  }
}

bool ZIMParallelNuplet::ReportContactOnBorder(ZIMSupContacts& ioContacts, ZIMXParam* ioParams, int iDirection) {
  // The parallel runs into a border edge of its face: it goes on from where it crosses it.
  std::vector<int> order;
  // The contact type is a set of bits, so being on the border is tested with a mask and may go
  // together with other properties.
  const bool guideOnBorder = (ioContacts[kGuide - 1].GetContactType() & kContactOnBorder) != 0;
  const bool rollingOnBorder = (ioContacts[kRolling - 1].GetContactType() & kContactOnBorder) != 0;
  // The rolling support comes first when both contacts are on the border and the guide's link cell
  // is not its own end vertex. The loop skips a support that is not on the border and stops at the
  // first successful report.
  if (guideOnBorder && rollingOnBorder && ioContacts[kGuide - 1].GetLinkCell() != ioContacts[kGuide - 1].GetEndVertex())
    order = {kRolling, kGuide};
  else
    order = {kGuide, kRolling};
  bool isReported = false;
  std::unique_ptr<ZIMTopRibSupport> newSupport;
  for (const int support : order) {
    if ((ioContacts[support - 1].GetContactType() & kContactOnBorder) == 0) continue;
    const int other = support == kGuide ? kRolling : kGuide;
    isReported = ReportOnNextByEdge(support, other, kGuide, ioContacts, ioParams, iDirection, newSupport);
    if (isReported) break;
  }
  ZIMParallelTool* tool = Required(GetParallelTool());
  // The candidates are asked for just when the report has made a new support. If they can go back
  // to the previous candidate, the support is released between the unlocking and the new lock.
  ZIMTopRibNupletCand* candidates = newSupport ? tool->GetCandidates(iDirection) : nullptr;
  if (candidates && candidates->ResetToPrevCandidate()) {
    candidates->UnLock();
    newSupport.reset();
    candidates->Lock(ZIMTopRibPropagation::kNormal);
  }
  return isReported;
}

// ---- Coupling with an internal edge of the shell

/// What the coupling of the parallel with a gapped edge of the shell works on.
struct ZIMParallelNuplet::CouplingStep {
  ZIMParallelConnectTool* law = nullptr;
  ZIMDistanceTool* distanceTool = nullptr;
  ZIMShell* shell = nullptr;
  ZIMBody* shellBody = nullptr;
  ZIMDomain* wire = nullptr;
  ZIMEdge* guide = nullptr;
  // This starts as the guide edge's curve, but setting the limits of the coupling may put another
  // one here. RunCoupling compares the two to learn whether that happened.
  ZIMCurve* guideCurve = nullptr;
  ZIMEdge* edge = nullptr;
  ZIMFace* baseFace = nullptr;
  std::array<ZIMFace*, 2> faces{};
  // The guide parameter of the initial contact is set if that contact lies on a curve.
  // TakeCoupledGeometry prefers it to the coupling's own start while the guide's curve is
  // unchanged.
  std::optional<ZIMCrvParam> contactGuideParam;
  /// The points that the limiting of the coupling made, which go with it.
  std::vector<ZIMPointOnEdgeCurve*> createdPoints;
};

bool ZIMParallelNuplet::ComputeCouplingOnEdge(int iDirection) {
  ZIMParallelTool* tool = Required(GetParallelTool());
  ZIMParallelMacroTool* macroTool = GetParallelMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  CouplingStep step;
  step.law = tool->GetParallelConnectTool(0);
  step.distanceTool = macroTool->GetDistanceTool();
  step.shell = ZIMCast<ZIMShell>(GetSupportDomain(kRolling));
  step.shellBody = GetSupportBody(kRolling);
  step.wire = GetSupportDomain(kGuide);
  step.guide = ZIMCast<ZIMEdge>(GetSupp(kGuide)->GetSuppCell());
  ZIM_RETURN_IF_NULL(step.law && step.distanceTool && step.shell && step.shellBody && step.wire && step.guide, false);
  step.guideCurve = step.guide->GetCurve();
  auto* supportEdge = ZIMCast<ZIMEdge>(GetSupp(kRolling)->GetSuppCell());
  ZIM_RETURN_IF_NULL(supportEdge && step.guideCurve, false);

  if (!FindCouplingEdge(iDirection, *tool, *macroTool, supportEdge, step)) return false;
  // An edge with a tolerance within the resolution has no gap to bridge, so no coupling is made
  // along it. A null edge from FindCouplingEdge is turned away here too.
  if (!step.edge || step.edge->GetTolerance() <= ZIMGetTolerance(GetFactory()).GetResolution()) return false;
  // In edge-init mode FindCouplingEdge has already filled in both faces. Otherwise they are found
  // here, starting from the base face.
  if (!macroTool->GetEdgeInitMode() && !FindFacesAcross(step)) return false;
  if (!step.faces[0] || !step.faces[1]) return false;

  bool isCoupled = false;
  try {
    isCoupled = RunCoupling(iDirection, step);
  } catch (const ZIMError&) {
    // A coupling that cannot be computed is no coupling.
    isCoupled = false;
  }
  // The helper points are removed after success and after failure alike. By now the coupling
  // object that used them is gone, as it is local to RunCoupling. Points already removed elsewhere
  // are passed over.
  for (ZIMPointOnEdgeCurve* point : step.createdPoints)
    if (point && !point->IsRemoved()) GetFactory()->Remove(point);
  return isCoupled;
}

bool ZIMParallelNuplet::FindCouplingEdge(int iDirection, ZIMParallelTool& iTool, ZIMParallelMacroTool& iMacroTool,
                                         ZIMEdge* iSupportEdge, CouplingStep& ioStep) {
  if (iMacroTool.GetEdgeInitMode()) {
    ioStep.edge = iSupportEdge;
    GetFacesAroundCell(ioStep.edge, ioStep.faces[0], ioStep.faces[1]);
    return true;
  }
  ZIMSupContacts contacts;
  // Outside edge-init mode the choice rests on the initial contact, which must cover both
  // supports. The true returned at the end means that the contact was read, not that an edge was
  // found.
  if (!iTool.GetContacts(kInitContact, iDirection, this, contacts) || contacts.size() < 2) return false;
  const ZIMSupContact& start = contacts[kRolling - 1];
  ioStep.baseFace = ZIMCast<ZIMFace>(start.GetBaseCell());
  if (ZIMCast<ZIMVertex>(start.GetLinkCell()) || ZIMCast<ZIMEdge>(start.GetBaseCell())) {
    ioStep.edge = iSupportEdge;
    ZIMFace* first = nullptr;
    ZIMFace* second = nullptr;
    GetFacesAroundCell(ioStep.edge, first, second);
    // The base face has to be one of the two faces on either side of the edge, because
    // FindFacesAcross starts from it to find the opposite one. A base face from elsewhere is
    // replaced by the first of the two.
    if (ioStep.baseFace != first && ioStep.baseFace != second) ioStep.baseFace = first;
  } else {
    ioStep.edge = ZIMCast<ZIMEdge>(start.GetLinkCell());
  }
  if (const ZIMXParam* param = iTool.GetContactXParam(kInitContact, kGuide);
      param && param->GetDimension() == ZIMXParam::kOnCurve)
    ioStep.contactGuideParam = param->GetCrvParam();
  return true;
}

bool ZIMParallelNuplet::FindFacesAcross(CouplingStep& ioStep) {
  ZIMFace* first = ioStep.baseFace;
  ZIMFace* second = nullptr;
  if (!first || !GetFacesAroundCell(ioStep.edge, first, second)) return false;
  ioStep.faces = {first, second};
  return true;
}

bool ZIMParallelNuplet::RunCoupling(int iDirection, CouplingStep& ioStep) {
  ZIMParallelTool* tool = Required(GetParallelTool());
  ZIMGeoFactory* factory = GetFactory();
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMEdgeCurve* edgeCurve = ioStep.edge->GetCurve();
  ZIMPCurve* pcurve1 = ioStep.edge->GetPCurve(ioStep.faces[0]);
  ZIMPCurve* pcurve2 = ioStep.edge->GetPCurve(ioStep.faces[1]);
  ZIMSurface* surface1 = ioStep.faces[0]->GetSurface();
  ZIMSurface* surface2 = ioStep.faces[1]->GetSurface();
  ZIM_RETURN_IF_NULL(edgeCurve && pcurve1 && pcurve2 && surface1 && surface2, false);

  ZIMCouplingParallel coupling(factory, config, ioStep.guideCurve);
  if (!SetUpCoupling(coupling, ioStep, surface1, surface2)) return false;
  // This comparison has to follow SetUpCoupling, where the limits are set and the guide's curve
  // may be exchanged. If it was, the law is given its attributes again before the coupling runs.
  const bool isGuideReplaced = ioStep.guideCurve != ioStep.guide->GetCurve();
  if (isGuideReplaced)
    ioStep.law->SetAttributes(ioStep.shellBody, ioStep.shell, ZIMCast<ZIMWire>(ioStep.wire), ioStep.guide);

  ZIMPointOnEdgeCurve* edgeStart = nullptr;
  ZIMPointOnEdgeCurve* edgeEnd = nullptr;
  ioStep.edge->GetPoints(edgeStart, edgeEnd);
  // The direction picks the end of the edge from which the coupling is sought. If the coupling can
  // make no choice from it, the method gives up before the costly run.
  if (!coupling.DecideGoodPOEC(iDirection == kAtEnd ? edgeEnd : edgeStart)) return false;
  coupling.Run();
  ZIMPointOnEdgeCurve* bridgeStart = nullptr;
  ZIMPointOnEdgeCurve* bridgeEnd = nullptr;
  // A coupling counts when it has both a result and an edge curve with two end points, since these
  // points become the limits of the parallel.
  if (!coupling.GetCoupling() || !coupling.GetEdgeCurve(bridgeStart, bridgeEnd) || !bridgeStart || !bridgeEnd)
    return false;

  if (!TakeCoupledGeometry(coupling, ioStep, pcurve1, {bridgeStart, bridgeEnd}, isGuideReplaced)) return false;

  // The previous section has to be read before the tool forgets it below. If its contact rests on
  // a face, the first face of the edge is handed to the tool as the coupling face.
  if (ZIMTopRibNuplet* previous = tool->GetPrevNuplet()) {
    ZIMSupContact before;
    previous->GetSupContact(iDirection, ZIMTopRibPropagation::kNormal, kRolling, &before);
    if (ZIMCast<ZIMFace>(before.GetBaseCell())) tool->SetCouplingFace(ioStep.faces[0]);
  }
  tool->SetPrevNuplet(nullptr);
  return true;
}

bool ZIMParallelNuplet::SetUpCoupling(ZIMCouplingParallel& ioCoupling, CouplingStep& ioStep, ZIMSurface* iSurface1,
                                      ZIMSurface* iSurface2) {
  ZIMPointOnEdgeCurve* guideStart = nullptr;
  ZIMPointOnEdgeCurve* guideEnd = nullptr;
  ioStep.guide->GetPoints(guideStart, guideEnd);
  ioCoupling.SetInputLimitsInfo(guideStart, guideEnd, ioStep.wire->GetCellOrientation(ioStep.guide));
  // The guide's curve is passed twice, once as it stands and once as the curve that the call may
  // replace. The points made on the way go into createdPoints, from which ComputeCouplingOnEdge
  // removes them.
  SetLimitsInCouplingParallel(GetFactory(), ioStep.guideCurve, ioStep.guideCurve, ioStep.edge->GetCurve(), &ioCoupling,
                              ioStep.createdPoints);
  ioCoupling.SetPosageMode(0);

  // The face under the guide, about which the side of the parallel is taken.
  ZIMFace* guideFace = FindFaceSupportInShell(ioStep.guide, ioStep.shellBody, ioStep.shell);
  // If no face is found through the shell, the distance tool is asked for the guide's support
  // faces and the first one is taken. With no face, surface or limits in the end, there is no
  // coupling.
  if (!guideFace) {
    if (auto* topTool = dynamic_cast<ZIMTopDistanceTool*>(ioStep.distanceTool)) {
      ZIMListPtrZIMFace faces;
      ZIMRawCollint orientations;
      topTool->FindSupportFaces(ioStep.guide, faces, orientations);
      if (!faces.IsEmpty()) guideFace = faces.First();
    }
  }
  if (!guideFace || !guideFace->GetSurface() || !guideFace->GetLimits()) return false;
  short guideSurfaceOrientation = 1;
  guideFace->GetSurface(&guideSurfaceOrientation);
  ioCoupling.SetGuideSupport(guideFace->GetSurface(), guideSurfaceOrientation, *guideFace->GetLimits());
  ioCoupling.SetParallelInfo(ioStep.distanceTool, iSurface1, iSurface2);
  return true;
}

bool ZIMParallelNuplet::TakeCoupledGeometry(ZIMCouplingParallel& iCoupling, const CouplingStep& iStep,
                                            ZIMPCurve* iReference, std::array<ZIMPointOnEdgeCurve*, 2> iBridgeEnds,
                                            bool iIsGuideReplaced) {
  // The parallel runs along the edge itself, between the places where the coupling meets it.
  ZIMEdgeCurve* edgeCurve = iStep.edge->GetCurve();
  ZIMParallelGeoNuplet* geometry = CreateGeoNuplet(nullptr);
  ZIM_RETURN_IF_NULL(geometry, false);
  geometry->SetTrack(1, edgeCurve);
  // The explicit limits tell other methods that this parallel stops where the coupling says.
  // SupportBrdrContact then accepts more contacts, and RefusesTransition makes no overlap test
  // against it.
  geometry->SetHasExplicitLimits(true);
  geometry->SetCoupled(iCoupling.IsStartCoupled());
  geometry->SetEdgeTolerance(iStep.edge->GetTolerance());
  // The contact's parameter was read on the guide's former curve, so it cannot be used once that
  // curve has been replaced. The coupling then supplies the start, as it does the end in both
  // cases.
  const ZIMCrvParam guideStartParam =
      iStep.contactGuideParam && !iIsGuideReplaced ? *iStep.contactGuideParam : iCoupling.GetStartGuideParam();
  geometry->SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtStart, guideStartParam);
  geometry->SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtEnd, iCoupling.GetEndGuideParam());
  for (const int end : {kAtStart, kAtEnd}) {
    const ZIMPointOnEdgeCurve* bridge = iBridgeEnds[end == kAtStart ? 0 : 1];
    // The bridge points have their parameters on the coupling's own edge curve. These are
    // transferred to the edge's curve, because that curve is the track and its limits must be in
    // its own parameters.
    geometry->SetEndParam(ZIMParallelGeoNuplet::kParallelTrack, end,
                          TransferTrackParam(bridge->GetParam(), bridge->GetEdgeCurve(), edgeCurve));
  }
  geometry->SetReferencePCurve(iReference);
  SetGeoNuplet(geometry);
  SetTransition(false);
  return true;
}
