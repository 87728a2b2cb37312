// Joints of the parallel ribbon across a junction edge of the shell: the coupling of two sections on the edge curve
// between them, and the connection section that runs along it.

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMScopedGeometry.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/ZIMCouplingParallel.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "geoops/connect/ZIMParallelConnectTool.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "math/ZIMTolerance.h"
#include "parallel/ribbon/ZIMParallelGeoNuplet.h"
#include "parallel/ribbon/ZIMParallelMacroTool.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelRib.h"
#include "parallel/ribbon/ZIMParallelTool.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/parallel/ZIMTopDistanceTool.h"

namespace {

// Couples two sections of a parallel ribbon where it crosses a shell edge whose curve has a gap,
// and builds the section that runs along that edge between them. FindCouplingECrvSurface drives a
// CouplingSearch step by step; a computed coupling leaves a record with the caller and the coupled
// parameters on the first section. ConnectNuplet takes such a record, has CreateConnexionNuplet
// compute the connection, and inserts it between the two sections when both joints hold. The same
// first section must serve in both phases: without its coupled parameters the bridge gets
// orientation 1 and no ends for the parallel.
constexpr const char* kCouplingLabel = "ZIMParallelRib::FindCouplingECrvSurface";

// Null for a null section, for one without geometry and for geometry of another kind, so callers
// need only one test.
ZIMParallelGeoNuplet* ParallelGeometryOf(ZIMTopRibNuplet* iSection) {
  return iSection ? dynamic_cast<ZIMParallelGeoNuplet*>(iSection->ReadGeoNuplet()) : nullptr;
}

// A section without parallel geometry counts as having no explicit limits.
bool HasExplicitLimits(ZIMTopRibNuplet* iSection) {
  const ZIMParallelGeoNuplet* geometry = ParallelGeometryOf(iSection);
  return geometry && geometry->HasExplicitLimits();
}

/// The orientation of a coupled edge curve against the ribbon: -1 when, going in iDir, its parameters decrease.
short CouplingOrientation(int iDir, const ZIMCrvParam& iFirst, const ZIMCrvParam& iSecond, double iTolerance) {
  // The difference must reach the tolerance to count as a decrease, so nearly equal parameters
  // give 1 in both directions. Going forward from 5.0 to 2.0 with a tolerance of 0.001, 5.0 - 2.0
  // = 3.0 gives -1; going the other way the same pair gives 2.0 - 5.0 = -3.0, hence 1.
  const bool decreases = iDir == kForward ? iFirst - iSecond >= iTolerance : iSecond - iFirst >= iTolerance;
  return decreases ? -1 : 1;
}

/// The other face of the pair than iFace.
ZIMFace* OtherFace(const std::array<ZIMFace*, 2>& iPair, ZIMFace* iFace) {
  // A face found in neither place gets the first of the pair, and an unfilled place comes back as
  // null, so pass a face of the pair and be ready for null.
  return iPair[0] == iFace ? iPair[1] : iPair[0];
}

/// The parameter, within the curve's limits, of its point nearest to the given point.
std::optional<ZIMCrvParam> NearestParam(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                        const ZIMMathPoint& iPoint, ZIMCurve* iCurve) {
  // Created to run on request, so that the curve's limits are in place before Run. An operator
  // that cannot be made and a search without a solution both answer nullopt.
  std::unique_ptr<ZIMDistanceMinPtCrv> distance =
      ZIMCreateDistanceMin(iFactory, iConfig, iPoint, iCurve, ZIMSkillValue::kRunOnRequest);
  if (!distance) return std::nullopt;
  distance->SetLimits(iCurve->GetLimits());
  distance->Run();
  if (!distance->HasResult()) return std::nullopt;
  return distance->GetParam();
}

/// The section that a connection computed on its coupled edge curve gives, from the lists of its computation; the
/// other sections, and the model when it is not the one kept, are deleted. Null without list; more than one list, or
/// several sections none of which is out somewhere, is the internal error kCodeImpossibleState.
std::unique_ptr<ZIMTopRibNuplet> PickConnectionSection(std::unique_ptr<ZIMTopRibNuplet> iModel,
                                                       ZIMArrayOfNupletsLists& ioLists) {
  // Takes ownership of the listed sections, so that every way out of the method, the throws
  // included, deletes those that are not returned.
  std::vector<std::unique_ptr<ZIMTopRibNuplet>> computed;
  for (int list = 1; list <= ioLists.GetNbLists(); ++list) {
    for (ZIMTopRibNuplet* section : ioLists.GetList(list)) {
      // The computation may hand the model back among its results. It is then owned through
      // computed, and releasing it here keeps it from being deleted twice; a model that is not in
      // the lists is deleted with iModel.
      if (section == iModel.get()) iModel.release();
      if (section) computed.emplace_back(section);
    }
  }
  // Read before the lists are cleaned, since the tests below still need the count.
  const int nbLists = ioLists.GetNbLists();
  ioLists.Clean(false, ZIMArrayOfNupletsLists::kKeepNone);
  if (nbLists == 0) return nullptr;
  if (nbLists > 1) ThrowInternalError(kCodeImpossibleState);
  // One section is the plain case. A single list that holds no section passes through the loop
  // below without effect and ends in the internal error as well.
  if (computed.size() == 1) return std::move(computed.front());
  for (std::unique_ptr<ZIMTopRibNuplet>& section : computed) {
    for (int support = 1; support <= section->GetDimension(); ++support) {
      // The first section that is out on some support is the one chosen. ConnectNuplet does not
      // insert a section that is out, so this choice leaves the two sections without a connection
      // between them.
      if (section->GetSolTypeOnSupport(support) == kSolOut) return std::move(section);
    }
  }
  ThrowInternalError(kCodeImpossibleState);
}

/// The guide's end parameters of a connection from the section iFirst, left in iFirstDir, to iSecond: their guide
/// ends, when both lie on one guide curve; on two curves, the end that lies on a border is carried over onto the other
/// curve, and neither on a border sets none. False, reported, when a guide or an end is missing.
bool SetGuideEnds(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMTopRibNuplet* iFirst, int iFirstDir,
                  ZIMTopRibNuplet* iSecond, ZIMParallelGeoNuplet& ioGeometry) {
  ZIMEdge* firstGuide = iFirst->GetTrackEdge(1);
  ZIMEdge* secondGuide = iSecond->GetTrackEdge(1);
  ZIMCurve* firstCurve = firstGuide ? firstGuide->GetCurve() : nullptr;
  ZIMCurve* secondCurve = secondGuide ? secondGuide->GetCurve() : nullptr;
  ZIMSupContact firstOnGuide;
  ZIMSupContact secondOnGuide;
  // Each section is read on the side that faces the other: the first in iFirstDir, the second in
  // the opposite direction. Support 1 is the guide.
  iFirst->GetSupContact(iFirstDir, ZIMTopRibPropagation::kNormal, 1, &firstOnGuide);
  iSecond->GetSupContact(-iFirstDir, ZIMTopRibPropagation::kNormal, 1, &secondOnGuide);
  ZIMVertex* firstEnd = firstOnGuide.GetEndVertex();
  ZIMVertex* secondEnd = secondOnGuide.GetEndVertex();
  ZIM_RETURN_IF_NULL(firstCurve && secondCurve && firstEnd && secondEnd, false);
  const ZIMPointOnEdgeCurve* firstOnTrack = firstEnd->GetPointOnEdge(firstGuide);
  const ZIMPointOnEdgeCurve* secondOnTrack = secondEnd->GetPointOnEdge(secondGuide);
  // One end on a vertex of its guide is enough for both parameters to be read from the points
  // stored on the edges. Otherwise, or when such a point is missing, the parameter comes from a
  // nearest-point search on the curve.
  const bool atGuideVertex = firstGuide->HasVertex(firstEnd) || secondGuide->HasVertex(secondEnd);
  const auto paramOn = [&](ZIMVertex* iVertex, const ZIMPointOnEdgeCurve* iPoint, ZIMCurve* iCurve) {
    if (atGuideVertex && iPoint) return std::optional<ZIMCrvParam>(iPoint->GetParam(iCurve));
    return NearestParam(iFactory, iConfig, iVertex->GetMathPoint(), iCurve);
  };
  const std::optional<ZIMCrvParam> firstParam = paramOn(firstEnd, firstOnTrack, firstCurve);
  const std::optional<ZIMCrvParam> secondParam = paramOn(secondEnd, secondOnTrack, secondCurve);
  ZIM_RETURN_IF_NULL(firstParam && secondParam, false);
  // Parameters of two different curves cannot be compared, so the branches for two guides bring
  // both ends onto one curve: the second curve when the first end is on a border, else the first
  // curve when the second end is.
  if (firstCurve == secondCurve) {
    ioGeometry.SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtStart, *firstParam);
    ioGeometry.SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtEnd, *secondParam);
  } else if (firstOnGuide.GetContactType() & kContactOnBorder) {
    const std::optional<ZIMCrvParam> start =
        NearestParam(iFactory, iConfig, firstCurve->EvalPoint(*firstParam), secondCurve);
    // A projection that fails leaves this end unset, while the other end is still given and the
    // method still answers true.
    if (start) ioGeometry.SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtStart, *start);
    ioGeometry.SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtEnd, *secondParam);
  } else if (secondOnGuide.GetContactType() & kContactOnBorder) {
    ioGeometry.SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtStart, *firstParam);
    const std::optional<ZIMCrvParam> end =
        NearestParam(iFactory, iConfig, secondCurve->EvalPoint(*secondParam), firstCurve);
    if (end) ioGeometry.SetEndParam(ZIMParallelGeoNuplet::kGuideTrack, kAtEnd, *end);
  }
  return true;
}

/// The reference p-curve of a connection from the section iFirst, left in iFirstDir, to iSecond: that of the crossed
/// edge, on the face that the parallel leaves.
void SetReferencePCurve(ZIMTopRibNuplet* iFirst, int iFirstDir, ZIMTopRibNuplet* iSecond,
                        ZIMParallelGeoNuplet& ioGeometry) {
  // The first section is the default. When it alone has limits of its own, the second is read
  // instead, from the side that faces the first.
  ZIMTopRibNuplet* referenceSection = iFirst;
  int referenceDir = iFirstDir;
  if (!HasExplicitLimits(iSecond) && HasExplicitLimits(iFirst)) {
    referenceSection = iSecond;
    referenceDir = -iFirstDir;
  }
  ZIMSupContact onShell;
  referenceSection->GetSupContact(referenceDir, ZIMTopRibPropagation::kNormal, 2, &onShell);
  ZIMEdge* link = ZIMCast<ZIMEdge>(onShell.GetLinkCell());
  ZIMFace* face = ZIMCast<ZIMFace>(onShell.GetBaseCell());
  // A contact that rests on an edge yields no face, so the face is looked up in the second
  // section's contact on the side turned to the first.
  if (ZIMCast<ZIMEdge>(onShell.GetBaseCell())) {
    ZIMSupContact beyond;
    iSecond->GetSupContact(-iFirstDir, ZIMTopRibPropagation::kNormal, 2, &beyond);
    face = ZIMCast<ZIMFace>(beyond.GetBaseCell());
  }
  // Lacking the edge or the face, the geometry simply gets no reference p-curve; the caller is not
  // told and goes on.
  if (link && face) ioGeometry.SetReferencePCurve(link->GetPCurve(face));
}

/// The supports of a connection, one for each slot of the record that the macro tool has; answers the coupled edge
/// curve that it runs on, the last common geometry of the slots, when it is one.
ZIMEdgeCurve* ReadConnectionSupports(const ZIMTopRibNupletConnexion& iRecord, int iNbSupports,
                                     ZIMListPtrZIMTopRibSupport& oSupports) {
  // The last slot with a common geometry wins. In a record filled by RecordCoupling, slot 0 has
  // none and slot 1 has the bridge.
  ZIMGeometry* common = nullptr;
  for (int slot = 0; slot < iNbSupports && slot < iRecord.GetNbSupports(); ++slot) {
    const ZIMTopRibSuppConnexion* support = iRecord.GetSupp(slot);
    // A missing slot still adds a null entry, which keeps the list in step with the slots. Only
    // the first support of a slot is taken, so the order in which RecordCoupling stores a pair
    // decides which guide the connection follows.
    oSupports.Append(support ? support->GetSupports()[0] : nullptr);
    if (support && support->GetCommonGeometry()) common = support->GetCommonGeometry();
  }
  return ZIMCast<ZIMEdgeCurve>(common);
}

/// The geometry of the connection, which its computation takes in place of a connect's solutions: on the bridge, in
/// that orientation against it, with limits of its own. Null, reported, when it cannot be made.
ZIMParallelGeoNuplet* ImposeBridgeGeometry(ZIMParallelNuplet& ioConnection, ZIMEdgeCurve* iBridge, short iOrientation) {
  // CreateConnexionNuplet fills in the ends and the reference p-curve through the returned
  // pointer, after the geometry has been imposed but before the computation starts.
  ZIMParallelGeoNuplet* geometry = ioConnection.CreateGeoNuplet(nullptr);
  ZIM_RETURN_IF_NULL(geometry, nullptr);
  ioConnection.SetImposedGeoNuplet(geometry);
  geometry->SetTrack(1, iBridge);
  geometry->SetCommonTrackOrientation(iOrientation);
  // HasExplicitLimits reads this flag back. A later connection from this section therefore prefers
  // its neighbour for the reference p-curve, and FindCouplingECrvSurface accepts a record already
  // held on a shared link.
  geometry->SetHasExplicitLimits(true);
  return geometry;
}

}  // namespace

// ---- Junction edges ----------------------------------------------------------------------------------------------

bool ZIMParallelRib::CheckForJunctionEdge(ZIMPCurve* iFirstPCurve, ZIMPCurve* iSecondPCurve, ZIMVertex* iFirstVertex,
                                          ZIMVertex* iSecondVertex, ZIMEdge* iEdge, double& oShellGap) {
  ZIMGeoFactory* factory = GetFactory();
  // On this return and the next, oShellGap keeps the value the caller gave it; on all later ones
  // it has been written, even when the answer is false. FindVerticesOnEdge relies on this to
  // decide what a refused edge means.
  ZIM_RETURN_IF_NULL(iFirstPCurve && iSecondPCurve && factory && iFirstVertex && iSecondVertex && iEdge, false);
  const ZIMPointOnEdgeCurve* first = iFirstVertex->GetPointOnEdge(iEdge);
  const ZIMPointOnEdgeCurve* second = iSecondVertex->GetPointOnEdge(iEdge);
  ZIM_RETURN_IF_NULL(first && second, false);

  // The gap between the two faces at both vertices, and the length of the edge between them on either face.
  const ZIMCrvParam firstOnA = first->GetParam(iFirstPCurve);
  const ZIMCrvParam firstOnB = first->GetParam(iSecondPCurve);
  const ZIMCrvParam secondOnA = second->GetParam(iFirstPCurve);
  const ZIMCrvParam secondOnB = second->GetParam(iSecondPCurve);
  // The mean of the distances between the two p-curves at the two vertices: 0.02 at one and 0.04
  // at the other give 0.03.
  oShellGap = (iSecondPCurve->EvalPoint(secondOnB).DistanceTo(iFirstPCurve->EvalPoint(secondOnA)) +
               iFirstPCurve->EvalPoint(firstOnA).DistanceTo(iSecondPCurve->EvalPoint(firstOnB))) /
              2;
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const std::unique_ptr<ZIMMassProperties1D> lengthOnA = ZIMDynCreateMassProperties1D(config, iFirstPCurve);
  const std::unique_ptr<ZIMMassProperties1D> lengthOnB = ZIMDynCreateMassProperties1D(config, iSecondPCurve);
  ZIM_RETURN_IF_NULL(lengthOnA && lengthOnB, false);
  // The vertices may come in either order along the curves, so the lengths are taken without sign
  // before they are averaged: 10.0 on one face and 10.2 on the other give 10.1.
  const double length =
      (std::abs(lengthOnA->GetLength(firstOnA, secondOnA)) + std::abs(lengthOnB->GetLength(secondOnB, firstOnB))) / 2;

  const double resolution = factory->GetResolution();
  // A stretch exactly as long as the resolution is refused too. The same vertex passed twice gives
  // length 0 and ends here.
  if (length <= resolution) {
    Trace("WXT: Length of JE (", length, ") is less than resolution (", resolution, ")");
    return false;
  }
  Trace("WXT: Length of JE (", length, "):: ShellGap (", oShellGap, ")");
  return true;
}

// ---- Coupling across a face edge ---------------------------------------------------------------------------------

/// What the search of one coupling gathers as it goes.
struct ZIMParallelRib::CouplingSearch {
  // The factory is not tested again in the steps or the destructor; FindCouplingECrvSurface has
  // checked it before it makes a search.
  CouplingSearch(ZIMParallelRib& ioRibbon, ZIMTopRibNuplet* iFirst, int iFirstDir, ZIMTopRibNuplet* iSecond,
                 int iSecondDir, ZIMJointRecord& ioRecord)
      : ribbon(ioRibbon),
        first(iFirst),
        firstDir(iFirstDir),
        second(iSecond),
        secondDir(iSecondDir),
        record(ioRecord),
        factory(ioRibbon.GetFactory()),
        config(ioRibbon.GetSoftwareConfiguration()) {}
  // A copy would remove the same created points a second time at its end.
  CouplingSearch(const CouplingSearch&) = delete;
  CouplingSearch& operator=(const CouplingSearch&) = delete;

  ZIMParallelRib& ribbon;
  ZIMTopRibNuplet* first;
  int firstDir;
  ZIMTopRibNuplet* second;
  int secondDir;
  // Refers to the caller's own record, so what RecordCoupling stores there outlives the search.
  ZIMJointRecord& record;

  ZIMGeoFactory* factory = nullptr;
  ZIMSoftwareConfiguration* config = nullptr;
  ZIMSupContact firstOnShell;
  ZIMSupContact firstOnGuide;
  ZIMSupContact secondOnShell;
  ZIMSupContact secondOnGuide;
  // Both faces come from the base cells of the shell contacts. One is null when its section rests
  // on something other than a face, until FindEdgeAndFaces fills it in from the other side.
  ZIMFace* firstFace = nullptr;
  ZIMFace* secondFace = nullptr;
  ZIMParallelConnectTool* connectTool = nullptr;
  ZIMDistanceTool* distanceTool = nullptr;
  ZIMBody* shellBody = nullptr;
  ZIMShell* shell = nullptr;
  ZIMWire* wire = nullptr;
  ZIMEdge* edge = nullptr;
  ZIMEdgeCurve* edgeCurve = nullptr;
  ZIMVertex* firstVertex = nullptr;
  ZIMVertex* secondVertex = nullptr;
  ZIMPCurve* firstPCurve = nullptr;
  ZIMPCurve* secondPCurve = nullptr;
  // Stays 0 unless CheckForJunctionEdge gets far enough to measure it.
  double shellGap = 0;
  std::unique_ptr<ZIMCouplingParallel> coupling;
  // Points that live only as long as the search. Anything needed from them afterwards has to be
  // read while it still exists.
  std::vector<ZIMPointOnEdgeCurve*> createdPoints;

  ~CouplingSearch() {
    // The coupling works on these points, so it goes first. Left to the normal destruction of
    // members, it would outlive them, because members are destroyed after this body has run.
    coupling.reset();
    for (ZIMPointOnEdgeCurve* point : createdPoints)
      if (point) factory->Remove(point);
  }

  /// The outcome, as the search goes on: true, false, or on to the junction test.
  enum class Step { kYes, kNo, kOn };

  // Each step uses what the earlier ones stored, so the order is ReadContacts, FindEdgeAndFaces,
  // ReadEdgeGap, FindVerticesOnEdge, Couple, and a step runs only while the previous answer is
  // kOn. FindReferenceFace and RecordCoupling are called from within Couple.
  Step ReadContacts();
  Step FindEdgeAndFaces(ZIMCell* iFirstLink, ZIMCell* iSecondLink);
  Step ReadEdgeGap();
  Step FindVerticesOnEdge();
  ZIMFace* FindReferenceFace(ZIMEdge* iGuide, ZIMCurve* iGuideCurve, const ZIMCrvParam& iParam);
  Step Couple();
  void RecordCoupling(ZIMEdgeCurve* iBridge, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd, ZIMCurve* iFirstGuide,
                      ZIMCurve* iSecondGuide);
};

ZIMParallelRib::CouplingSearch::Step ZIMParallelRib::CouplingSearch::ReadContacts() {
  // Support 2 is the shell and support 1 the guide, here and in the steps that follow.
  first->GetSupContact(firstDir, ZIMTopRibPropagation::kNormal, 2, &firstOnShell);
  first->GetSupContact(firstDir, ZIMTopRibPropagation::kNormal, 1, &firstOnGuide);
  second->GetSupContact(secondDir, ZIMTopRibPropagation::kNormal, 2, &secondOnShell);
  second->GetSupContact(secondDir, ZIMTopRibPropagation::kNormal, 1, &secondOnGuide);
  // One link cell is enough to pass here; FindEdgeAndFaces is the step that demands both.
  if (!firstOnShell.GetLinkCell() && !secondOnShell.GetLinkCell()) return Step::kNo;
  ZIM_RETURN_IF_NULL(firstOnShell.GetBaseCell() && secondOnShell.GetBaseCell(), Step::kNo);
  firstFace = ZIMCast<ZIMFace>(firstOnShell.GetBaseCell());
  secondFace = ZIMCast<ZIMFace>(secondOnShell.GetBaseCell());

  // The tools are taken from the first section alone. The coupling needs the distance and connect
  // tools for its parallel, so the search stops when one is missing.
  auto* tool = dynamic_cast<ZIMParallelTool*>(first->GetTool());
  auto* macroTool = tool ? tool->GetParallelMacroTool() : nullptr;
  connectTool = tool ? tool->GetParallelConnectTool(0) : nullptr;
  distanceTool = macroTool ? macroTool->GetDistanceTool() : nullptr;
  ZIM_RETURN_IF_NULL(macroTool && connectTool && distanceTool, Step::kNo);
  shellBody = macroTool->GetSupportBody(2, 0);
  shell = ZIMCast<ZIMShell>(macroTool->GetSupportDomain(2));
  wire = ZIMCast<ZIMWire>(macroTool->GetSupportDomain(1));
  return Step::kOn;
}

ZIMParallelRib::CouplingSearch::Step ZIMParallelRib::CouplingSearch::FindEdgeAndFaces(ZIMCell* iFirstLink,
                                                                                      ZIMCell* iSecondLink) {
  ZIMEdge* firstLink = ZIMCast<ZIMEdge>(iFirstLink);
  ZIMEdge* secondLink = ZIMCast<ZIMEdge>(iSecondLink);
  // Links on two different edges mean that the sections do not meet on a common one.
  if (firstLink && secondLink && firstLink != secondLink) return Step::kNo;

  if (!firstFace || !secondFace || iFirstLink != iSecondLink) {
    // The links may differ here, when one is an edge and the other a cell of another kind;
    // whichever is the edge is kept.
    edge = secondLink ? secondLink : firstLink;
    if (!edge) return Step::kNo;
    // The face missing on one side is the other face of the edge.
    std::array<ZIMFace*, 2> faces{};
    ZIMTopTools::GetBnddFacesOnShell(edge, shell, shellBody, faces.data(), 2);
    // Only one missing face can be completed. With both missing they stay null, the p-curves in
    // FindVerticesOnEdge are null as well, and the search ends there with a gap of 0.
    if (!firstFace && secondFace)
      firstFace = OtherFace(faces, secondFace);
    else if (firstFace && !secondFace)
      secondFace = OtherFace(faces, firstFace);
  } else {
    edge = firstLink;
  }
  // Both links must exist and at least one must be an edge, even if the edge could be told from
  // one side alone.
  if (!iFirstLink || !iSecondLink || (!firstLink && !secondLink) || !edge) return Step::kNo;
  return Step::kOn;
}

ZIMParallelRib::CouplingSearch::Step ZIMParallelRib::CouplingSearch::ReadEdgeGap() {
  edgeCurve = edge->GetCurve();
  ZIM_RETURN_IF_NULL(edgeCurve, Step::kNo);
  const double gap = edgeCurve->GetGap();
  // An edge whose gap is within the resolution needs no coupling, so the answer is no.
  if (gap <= factory->GetResolution()) return Step::kNo;
  if (ZIMCast<ZIMFace>(firstOnShell.GetBaseCell()) || ZIMCast<ZIMFace>(secondOnShell.GetBaseCell())) {
    // Both sections get the gap as their tolerance as soon as one of them rests on a face. They
    // keep it whatever the later steps answer.
    if (auto* section = dynamic_cast<ZIMParallelNuplet*>(first)) section->SetEdgeTolerance(gap);
    if (auto* section = dynamic_cast<ZIMParallelNuplet*>(second)) section->SetEdgeTolerance(gap);
  }
  return Step::kOn;
}

ZIMParallelRib::CouplingSearch::Step ZIMParallelRib::CouplingSearch::FindVerticesOnEdge() {
  firstVertex = firstOnShell.GetEndVertex();
  secondVertex = secondOnShell.GetEndVertex();
  const bool firstOnEdge = firstVertex && firstVertex->GetPointOnEdge(edge);
  const bool secondOnEdge = secondVertex && secondVertex->GetPointOnEdge(edge);

  // A vertex off the edge is replaced by the end of the edge nearer to the other one.
  const auto nearestEnd = [&](ZIMVertex* iOther) -> ZIMVertex* {
    // Works only if the other vertex is itself on the edge, and answers null otherwise. An edge
    // with a single end vertex gives that one without comparing; at equal distances the end vertex
    // is taken, not the start.
    const ZIMPointOnEdgeCurve* point = iOther ? iOther->GetPointOnEdge(edge) : nullptr;
    if (!point) return nullptr;
    const ZIMMathPoint place = edgeCurve->EvalPoint(point->GetParam(edgeCurve));
    ZIMVertex* start = edge->GetStartVertex();
    ZIMVertex* end = edge->GetEndVertex();
    if (!start || !end) return start ? start : end;
    return place.DistanceTo(start->GetMathPoint()) < place.DistanceTo(end->GetMathPoint()) ? start : end;
  };
  // The first vertex is settled before the second, which may build on it. With neither on the
  // edge, the first becomes null, the second follows, and the check below refuses both. When the
  // vertex kept is already an end of the edge, the other can become that same vertex; the length
  // is then 0 and the junction test fails.
  if (!firstOnEdge) firstVertex = nearestEnd(secondVertex);
  if (!secondOnEdge) secondVertex = nearestEnd(firstVertex);
  ZIM_RETURN_IF_NULL(
      firstVertex && secondVertex && firstVertex->GetPointOnEdge(edge) && secondVertex->GetPointOnEdge(edge),
      Step::kNo);

  firstPCurve = firstFace ? edge->GetPCurve(firstFace) : nullptr;
  secondPCurve = secondFace ? edge->GetPCurve(secondFace) : nullptr;
  // A null p-curve fails this test as well, but with shellGap still at 0, so that case ends in kNo
  // rather than in a join without a record.
  if (ribbon.CheckForJunctionEdge(firstPCurve, secondPCurve, firstVertex, secondVertex, edge, shellGap))
    return Step::kOn;
  // The faces do not meet over a length: the two sections are held joined without a record.
  return shellGap > factory->GetResolution() && !record ? Step::kYes : Step::kNo;
}

ZIMFace* ZIMParallelRib::CouplingSearch::FindReferenceFace(ZIMEdge* iGuide, ZIMCurve* iGuideCurve,
                                                           const ZIMCrvParam& iParam) {
  // Answers a face only when it is the single candidate. Several candidates, or none, give null,
  // and Couple then gives up rather than take the side of the parallel from an arbitrary face.
  auto* topTool = dynamic_cast<const ZIMTopDistanceTool*>(distanceTool);
  ZIMTopologicalOperator reader(factory, ZIMTopData(config));
  ZIMListPtrZIMCell carriers;
  reader.GetAllCellSupports(iGuide, carriers);
  // When the shell's body is known, carriers outside it are dropped, so that they cannot turn a
  // single carrier into an ambiguous pair.
  carriers.RemoveIf([&](ZIMCell* iCell) { return !iCell || (shellBody && !iCell->IsInBody(shellBody)); });

  if (carriers.Size() == 1) {
    if (ZIMFace* face = ZIMCast<ZIMFace>(carriers.First())) return face;
    if (!ZIMCast<ZIMEdge>(carriers.First()) || !topTool) return nullptr;
    ZIMListPtrZIMFace faces;
    ZIMRawCollint orientations;
    // A guide carried by an edge has no face of its own, so the distance tool is asked for the
    // faces that support it, and exactly one must come back.
    topTool->FindSupportFaces(iGuide, faces, orientations);
    return faces.Size() == 1 ? faces.First() : nullptr;
  }
  if (!carriers.IsEmpty()) return nullptr;
  ZIMListPtrZIMCell cells;
  ZIMRawCollint orientations;
  // A guide without any carrier is located by geometry, at the parameter where the first section
  // touches it. With a distance tool of another kind the list stays empty and the check below
  // refuses it.
  if (topTool) topTool->FindSupportFaces(iGuideCurve, iParam, cells, orientations, nullptr);
  ZIM_RETURN_IF_NULL(!cells.IsEmpty(), nullptr);
  return cells.Size() == 1 ? ZIMCast<ZIMFace>(cells.First()) : nullptr;
}

void ZIMParallelRib::CouplingSearch::RecordCoupling(ZIMEdgeCurve* iBridge, const ZIMCrvParam& iStart,
                                                    const ZIMCrvParam& iEnd, ZIMCurve* iFirstGuide,
                                                    ZIMCurve* iSecondGuide) {
  // A record that the caller already holds is filled in place. Slot 0 is for the guide and slot 1
  // for the shell.
  if (!record) record = std::make_unique<ZIMTopRibNupletConnexion>(2);
  // The orientation of the bridge follows from these parameters; the connection section reads it back from them.
  if (auto* section = dynamic_cast<ZIMParallelNuplet*>(first)) section->SetCouplingParams(iStart, iEnd);

  // On the guide: the sections' own guides when they are one, else that of the section whose guide left its cell.
  ZIMTopRibSupport* firstGuide = first->GetSupp(1);
  ZIMTopRibSupport* secondGuide = second->GetSupp(1);
  std::array<ZIMTopRibSupport*, 2> guides = {firstGuide, secondGuide};
  // Sharing the curve is not enough; both sections must also stand on the same guide cell.
  const bool sameGuide = iFirstGuide == iSecondGuide && firstGuide->GetSuppCell() == secondGuide->GetSuppCell();
  if (!sameGuide) {
    // The guide placed first is the one that the connection follows. SetGuideEnds tests the
    // borders in this same order and gives both ends on that guide's curve, so the two must change
    // together. If both contacts are on a border, the first test wins and the second guide leads.
    if (firstOnGuide.GetContactType() & kContactOnBorder)
      guides = {secondGuide, firstGuide};
    else if (!(secondOnGuide.GetContactType() & kContactOnBorder))
      guides = {nullptr, nullptr};
  }
  record->SetSupp(0, std::make_unique<ZIMTopRibSuppConnexion>(nullptr, kEdgeDimension, guides[0], guides[1]));

  // On the shell: the coupled stretch of the edge curve.
  ZIMTopRibSupport* firstShell =
      ZIMCast<ZIMEdge>(first->GetSupp(2)->GetSuppCell()) ? second->GetSupp(2) : first->GetSupp(2);
  // If the first section rests on an edge, the second section's support takes both places, because
  // ReadConnectionSupports reads only the first one.
  record->SetSupp(1, std::make_unique<ZIMTopRibSuppConnexion>(iBridge, kEdgeDimension, firstShell, second->GetSupp(2)));
}

ZIMParallelRib::CouplingSearch::Step ZIMParallelRib::CouplingSearch::Couple() {
  // The coupling needs two guide edges, each with a curve and with the contact's end point on it;
  // one of these missing ends the search.
  ZIMEdge* firstGuide = ZIMCast<ZIMEdge>(first->GetSupp(1)->GetSuppCell());
  ZIMEdge* secondGuide = ZIMCast<ZIMEdge>(second->GetSupp(1)->GetSuppCell());
  ZIM_RETURN_IF_NULL(firstGuide && secondGuide, Step::kNo);
  short firstSense = 1;
  short secondSense = 1;
  ZIMEdgeCurve* firstCurve = firstGuide->GetCurve(&firstSense);
  ZIMEdgeCurve* secondCurve = secondGuide->GetCurve(&secondSense);
  ZIM_RETURN_IF_NULL(firstCurve && secondCurve, Step::kNo);
  ZIMVertex* firstGuideEnd = firstOnGuide.GetEndVertex();
  ZIMVertex* secondGuideEnd = secondOnGuide.GetEndVertex();
  ZIMPointOnEdgeCurve* firstGuidePoint = firstGuideEnd ? firstGuideEnd->GetPointOnEdge(firstGuide) : nullptr;
  ZIMPointOnEdgeCurve* secondGuidePoint = secondGuideEnd ? secondGuideEnd->GetPointOnEdge(secondGuide) : nullptr;
  ZIM_RETURN_IF_NULL(firstGuidePoint && secondGuidePoint, Step::kNo);

  // The edge points and p-curves passed here cannot be null: FindVerticesOnEdge lets the search go
  // on only after checking them.
  coupling = std::make_unique<ZIMCouplingParallel>(
      factory, config, firstCurve, firstGuidePoint, secondCurve, secondGuidePoint, edgeCurve,
      firstVertex->GetPointOnEdge(edge), firstPCurve, secondVertex->GetPointOnEdge(edge), secondPCurve, 1, false);
  // With two guide curves the coupling also receives the end points and sense of each guide edge,
  // and the connect tool receives the second guide. On one common curve neither is needed.
  if (firstCurve != secondCurve) {
    coupling->SetInputLimitsInfo(firstGuide->GetPoint(kSideStart), firstGuide->GetPoint(kSideEnd), firstSense, 0);
    coupling->SetInputLimitsInfo(secondGuide->GetPoint(kSideStart), secondGuide->GetPoint(kSideEnd), secondSense, 0);
    connectTool->SetAttributes(shellBody, shell, wire, secondGuide);
  }
  // Points made for the limits are gathered in createdPoints, so that the destructor removes them
  // once the coupling is gone.
  SetLimitsInCouplingParallel(factory, firstCurve, secondCurve, edgeCurve, coupling.get(), createdPoints);
  coupling->SetPosageMode(0);
  ZIMSurface* firstSurface = firstFace && secondFace ? firstFace->GetSurface() : nullptr;
  ZIMSurface* secondSurface = firstFace && secondFace ? secondFace->GetSurface() : nullptr;

  // The side of the parallel is taken about the face under the guide.
  ZIMFace* reference = FindReferenceFace(firstGuide, firstCurve, firstGuidePoint->GetParam(firstCurve));
  ZIM_RETURN_IF_NULL(reference, Step::kNo);
  short referenceSense = 1;
  ZIMSurface* referenceSurface = reference->GetSurface(&referenceSense);
  ZIM_RETURN_IF_NULL(referenceSurface, Step::kNo);
  coupling->SetParallelInfo(distanceTool, firstSurface, secondSurface, shellGap, firstCurve, firstSense,
                            firstCurve->GetLimits(), referenceSurface, referenceSense, referenceSurface->GetLimits(),
                            connectTool);
  // The limits, the mode and the parallel's data must all be set before Run. A run without a
  // coupling is an ordinary no.
  coupling->Run();
  if (!coupling->GetCoupling()) return Step::kNo;

  ZIMPointOnEdgeCurve* bridgeStart = nullptr;
  ZIMPointOnEdgeCurve* bridgeEnd = nullptr;
  ZIMEdgeCurve* bridge = coupling->GetEdgeCurve(bridgeStart, bridgeEnd);
  ZIM_RETURN_IF_NULL(bridge && bridgeStart && bridgeEnd, Step::kNo);
  // These points are removed with the search, which is why their parameters are read just below
  // and passed on as values. The bridge curve is not removed, since the record refers to it.
  createdPoints.push_back(bridgeStart);
  createdPoints.push_back(bridgeEnd);
  RecordCoupling(bridge, bridgeStart->GetParam(bridge), bridgeEnd->GetParam(bridge), firstCurve, secondCurve);
  return Step::kYes;
}

bool ZIMParallelRib::FindCouplingECrvSurface(ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                                             int iSecondSide, ZIMJointRecord& oRecord) {
  // Two sections taken on the same side do not face each other, so there is nothing to couple.
  if (!HasLevel(ZIMQRXVersionLevel_Parallel_MissingSolTask, GetSoftwareConfiguration(), kCouplingLabel) ||
      iFirstSide == iSecondSide)
    return false;
  ZIM_RETURN_IF_NULL(iFirst && iSecond && GetFactory(), false);
  // The search reads support 1 as guide and support 2 as shell, so a section with another number
  // of supports is refused. So is a guide that has shrunk to a vertex, as it has no curve to
  // couple.
  if (iFirst->GetDimension() != 2) return false;
  ZIMCell* guide = iFirst->GetSupp(1)->GetSuppCell();
  if (!guide || guide->GetDimension() == kVertexDimension) return false;

  bool answer = false;
  // Kept outside the block because the last test needs the links after the search and its points
  // are gone, also when a later step has thrown.
  ZIMCell* firstLink = nullptr;
  ZIMCell* secondLink = nullptr;
  {
    CouplingSearch search(*this, iFirst, iFirstSide, iSecond, iSecondSide, oRecord);
    try {
      using Step = CouplingSearch::Step;
      Step step = search.ReadContacts();
      firstLink = search.firstOnShell.GetLinkCell();
      secondLink = search.secondOnShell.GetLinkCell();
      if (step == Step::kOn) step = search.FindEdgeAndFaces(firstLink, secondLink);
      if (step == Step::kOn) step = search.ReadEdgeGap();
      if (step == Step::kOn) step = search.FindVerticesOnEdge();
      if (step == Step::kOn) step = search.Couple();
      // Reached only if no step throws, so an error leaves the answer false. A yes may come
      // without a record, when the faces are apart but share no measurable length, so callers must
      // look at the record separately.
      answer = step == Step::kYes;
    } catch (const ZIMError&) {
      // A coupling that the platform cannot compute is no coupling.
    }
  }

  // Two sections on one link, one of which has an imposed parallel, are joined by the record they have.
  if (firstLink && firstLink == secondLink && (HasExplicitLimits(iFirst) || HasExplicitLimits(iSecond)) && oRecord)
    return true;
  return answer;
}

// ---- The connection section --------------------------------------------------------------------------------------

std::unique_ptr<ZIMTopRibNuplet> ZIMParallelRib::CreateConnexionNuplet(ZIMTopRibNuplet* iFirst, int iFirstDir,
                                                                       ZIMTopRibNupletConnexion* iRecord,
                                                                       ZIMTopRibNuplet* iSecond) {
  // A null answer means that no connection could be built, and ConnectNuplet then falls back on
  // its base class.
  ZIMTopRibMacroTool* macroTool = GetMacroTool();
  ZIM_RETURN_IF_NULL(iRecord && iFirst && iSecond && macroTool, nullptr);
  auto* first = dynamic_cast<ZIMParallelNuplet*>(iFirst);
  ZIM_RETURN_IF_NULL(first, nullptr);

  ZIMListPtrZIMTopRibSupport supports;
  ZIMEdgeCurve* bridge = ReadConnectionSupports(*iRecord, macroTool->GetNbSupports(), supports);
  // Slots 0 and 1 of the record are entries 1 and 2 of this list: the guide and the shell. Both
  // are needed, along with the bridge curve.
  if (supports.Size() < 2 || !supports[1] || !supports[2] || !bridge) return nullptr;
  ZIMCrvParam coupledStart;
  ZIMCrvParam coupledEnd;
  // RecordCoupling stored these on the first section. Without them the orientation is 1 and the
  // ends of the parallel stay unset.
  const bool coupled = first->GetCouplingParams(coupledStart, coupledEnd);
  ZIMGeoFactory* factory = macroTool->GetCreationBody()->GetFactory();
  ZIM_RETURN_IF_NULL(factory, nullptr);
  const short orientation = coupled ? CouplingOrientation(iFirstDir, coupledStart, coupledEnd,
                                                          ZIMGetTolerance(factory).GetParameterTolerance())
                                    : 1;

  ZIMTopRibTool* tool = macroTool->GetTool(supports);
  ZIM_RETURN_IF_NULL(tool, nullptr);
  // The model owns the new section while connection only points into it, so each early return
  // below deletes it.
  std::unique_ptr<ZIMTopRibNuplet> model(tool->CreateNuplet(supports));
  auto* connection = dynamic_cast<ZIMParallelNuplet*>(model.get());
  ZIM_RETURN_IF_NULL(connection, nullptr);
  connection->SetTool(tool);
  connection->SetIsConnection(true);
  ZIMParallelGeoNuplet* geometry = ImposeBridgeGeometry(*connection, bridge, orientation);
  if (!geometry) return nullptr;

  if (!SetGuideEnds(factory, GetSoftwareConfiguration(), iFirst, iFirstDir, iSecond, *geometry)) return nullptr;

  // The parallel runs over the coupled stretch.
  if (coupled) {
    // Start and end keep the order in which they were coupled, even when they decrease; the
    // orientation set on the bridge accounts for that.
    geometry->SetEndParam(ZIMParallelGeoNuplet::kParallelTrack, kAtStart, coupledStart);
    geometry->SetEndParam(ZIMParallelGeoNuplet::kParallelTrack, kAtEnd, coupledEnd);
  }

  SetReferencePCurve(iFirst, iFirstDir, iSecond, *geometry);

  ZIMArrayOfNupletsLists lists;
  // The imposed geometry, its ends and its reference p-curve must be complete by now, as the
  // computation works from them. The model is handed over together with the lists because it may
  // itself be among the results.
  connection->ComputeNuplets(iFirstDir, lists, nullptr);
  return PickConnectionSection(std::move(model), lists);
}

// ---- Joining two sections ----------------------------------------------------------------------------------------

void ZIMParallelRib::ConnectNuplet(ZIMListPtrZIMTopRibNuplet& ioFirstList, int iFirstSide, int& ioFirstIndex,
                                   ZIMListPtrZIMTopRibNuplet& ioSecondList, int iSecondSide, int& ioSecondIndex,
                                   ZIMTopRibNupletConnexion* iRecord) {
  // Without a record there is nothing to build a connection from, and the base class joins the two
  // sections directly. The call made further down with a null record relies on this branch.
  if (!iRecord || !HasLevel(ZIMQRXVersionLevel_RibRelim_CouplingECrvSur, GetSoftwareConfiguration(),
                            "ZIMParallelRib::ConnectNuplet")) {
    ZIMTopRib::ConnectNuplet(ioFirstList, iFirstSide, ioFirstIndex, ioSecondList, iSecondSide, ioSecondIndex, iRecord);
    return;
  }
  ZIMTopRibNuplet* first = ioFirstList[ioFirstIndex];
  ZIMTopRibNuplet* second = ioSecondList[ioSecondIndex];
  std::unique_ptr<ZIMTopRibNuplet> connection = CreateConnexionNuplet(first, iFirstSide, iRecord, second);
  if (!connection) {
    ZIMTopRib::ConnectNuplet(ioFirstList, iFirstSide, ioFirstIndex, ioSecondList, iSecondSide, ioSecondIndex, iRecord);
    return;
  }

  // The connection goes in only when both its joints hold as they are and it is in on every support.
  bool isOut = false;
  for (int support = 1; support <= connection->GetDimension(); ++support)
    isOut = isOut || connection->GetSolTypeOnSupport(support) == kSolOut;
  // Both records start empty, so one that is set afterwards shows that the joint needed a coupling
  // of its own, and that is refused.
  ZIMJointRecord firstJoint;
  ZIMJointRecord secondJoint;
  const bool joinsFirst =
      CheckContinuity(first, iFirstSide, connection.get(), -iFirstSide, firstJoint, nullptr, false, nullptr);
  const bool joinsSecond =
      CheckContinuity(connection.get(), -iSecondSide, second, iSecondSide, secondJoint, nullptr, false, nullptr);
  // Unlike a connection that could not be built, a refused one does not go to the base class:
  // lists and indices stay as they were, and the connection is deleted on return.
  if (!joinsFirst || !joinsSecond || firstJoint || secondJoint || isOut) return;

  if (iFirstSide == kForward) {
    // Going forward, the connection goes in after the first section, and a second section in the
    // same list moves up by one. With the first at 3 and the second at 4, the connection takes 4
    // and the second is found at 5. Going the other way, it takes the first section's index and
    // pushes that section up.
    ++ioFirstIndex;
    if (&ioFirstList == &ioSecondList) ++ioSecondIndex;
  }
  // Released only once all checks have passed; from here on the list holds the section.
  ZIMTopRibNuplet* inserted = connection.release();
  ioFirstList.InsertAt(ioFirstIndex, inserted);
  // The ribbon's own list has _Connexions beside it, entry for entry. The null entry keeps the two
  // aligned, and means no record at the new place.
  if (&ioFirstList == &_Nuplets) _Connexions.InsertAt(ioFirstIndex, nullptr);
  // The first section's index after the insertion, one step back against iFirstSide: with a step
  // of 1 forward and the connection at 4, it is 3. Local copies are passed so that the call cannot
  // move the caller's indices.
  int before = ioFirstIndex - iFirstSide;
  int at = ioFirstIndex;
  // Joins the first section to the connection. The null record sends the call straight to the base
  // class, so no further connection is built.
  ConnectNuplet(ioFirstList, iFirstSide, before, ioFirstList, iSecondSide, at, nullptr);
  if (GetTopRibDebug(kTracksChannel)) {
    inserted->ShowTrack();
    DebugStop(kTracksChannel, "Inserted Tracks", inserted);
  }
  // ioFirstIndex now designates the connection, so this joins it to the second section, and the
  // caller gets back the connection's place instead of the first section's.
  ZIMTopRib::ConnectNuplet(ioFirstList, iFirstSide, ioFirstIndex, ioSecondList, iSecondSide, ioSecondIndex, iRecord);
}
