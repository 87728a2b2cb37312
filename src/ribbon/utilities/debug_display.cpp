/*
 * Draws edges, limits, normals and ribbon sections as extra geometry in the factory, and writes
 * traces about vertices and object trees. Control narrows from ShowRibbonEndGeometry through
 * ShowRibbon and ShowNuplet to ShowEdgeOnFace, which creates the points, curve copy and cone for
 * one track. Those displays do nothing unless ZIMMathDebug is active, while the vertex check and
 * the family dump run regardless. Displays that take a list append what they leave in the factory,
 * and ClearDebugGeometry later removes the content of such a list.
 */
#include "ribbon/utilities/debug_display.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMCartesianPoint.h"
#include "geometry/ZIMCone.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPoint.h"
#include "geometry/ZIMPointOnCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathDirection.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// The debug channel that shows the geometry at a ribbon's end when no activation is given.
constexpr int kRibbonEndChannel = 18;
// Blue marks the ends of a drawn edge; white and black mark the end vertex of a ribbon that still
// has to propagate and of one that has not.
constexpr ZIMTopDbgAttribut kBlue{0, 0, 15};
constexpr ZIMTopDbgAttribut kWhite{15, 15, 15};
constexpr ZIMTopDbgAttribut kBlack{0, 0, 0};

/// The colour of a type of display, unless a colour record is given.
ZIMTopDbgAttribut ColourOfType(int iColourType, const ZIMTopDbgAttribut* iColour) {
  // A given record wins over the type. A type without a case, such as kColourDefault, gets the
  // last colour; kColourByDepth gets its colour here only when ShowNuplet had no tool to read a
  // depth from.
  if (iColour) return *iColour;
  switch (iColourType) {
    case kColourByDepth: return {3, 0, 3};
    case kColourTeal: return {0, 15, 12};
    case kColourCream: return {15, 15, 12};
    case kColourMagenta: return {15, 0, 15};
    case kColourGreen: return {0, 13, 5};
    case kColourWhite: return {15, 15, 15};
    default: return {0, 8, 11};
  }
}

/// The colour of the middle of a track: green in, red out, yellow confused.
ZIMTopDbgAttribut ColourOfState(int iState, const ZIMTopDbgAttribut& iDefault) {
  // The state is compared as a whole value, so a combination of flags that equals none of the
  // three cases keeps the default colour.
  switch (iState) {
    case kSolIn: return {0, 15, 0};
    case kSolOut: return {15, 0, 0};
    case kSolConfused: return {15, 15, 0};
    default: return iDefault;
  }
}

// A null object is ignored, so callers can pass on a result without testing it. Showing an object
// again replaces its colour, which ShowEdgeOnFace relies on.
void Show(ZIMGeometry* iGeometry, const ZIMTopDbgAttribut& iColour, std::string_view iKey = "ShowGeometry") {
  if (!iGeometry) return;
  ZIMQRXDebug::PutColor(iGeometry, iColour.r, iColour.g, iColour.b);
  ZIMWriteDebugObject(iKey, iGeometry);
}

/// Stops at a check point of an activation object of its own, then removes or keeps what was made.
void StopOrKeep(const char* iName, const char* iLabel, int iBreak, int iRemove, ZIMListPtrZIMGeometry& ioCreated,
                ZIMListPtrZIMGeometry* ioShown) {
  // Removal is only considered after a stop: with kRemoveShown but no kBreak the geometry stays
  // and is listed. After a removal nothing is appended, so the caller's list never receives
  // pointers to removed objects.
  if (iBreak == kBreak) {
    ZIMQRXActivateDebug(iName).CheckPoint(iLabel);
    if (iRemove == kRemoveShown) {
      ClearDebugGeometry(ioCreated);
      return;
    }
  }
  if (ioShown) ioShown->Append(ioCreated);
}

}  // namespace

// The factory is read from the first object that is not null and serves for the whole list, so a
// list must hold geometry of a single factory. It is read before that object is removed, and the
// list is emptied so that no pointer to removed geometry remains.
void ClearDebugGeometry(ZIMListPtrZIMGeometry& ioShown) {
  ZIMGeoFactory* factory = nullptr;
  for (ZIMGeometry* geometry : ioShown) {
    if (!geometry) continue;
    if (!factory) factory = geometry->GetFactory();
    factory->Remove(geometry);
  }
  ioShown.RemoveAll();
}

void ShowGeometry(ZIMGeometry* iGeometry, int iRed, int iGreen, int iBlue) { Show(iGeometry, {iRed, iGreen, iBlue}); }

void ShowVertexOnEdge(ZIMGeoFactory* iFactory, ZIMVertex* iVertex, ZIMEdge* iEdge, int /*iBreak*/, int /*iRemove*/,
                      int iColourType, ZIMListPtrZIMGeometry* ioShown, const ZIMTopDbgAttribut* iColour) {
  // Tested before the arguments, so the message about a null factory or edge appears only while
  // displays are active.
  if (!ZIMMathDebug::IsActive()) return;
  if (!iFactory || !iEdge) {
    ZIMQRXOutput::GetOut() << "ShowVertexOnEdge : GeoFactory ou Edge = NULL !!!!!!"
                           << "\n";
    return;
  }
  ZIM_RETURN_IF_NULL(iVertex && iEdge->GetCurve());
  ZIMCrvParam param;
  // The vertex is placed by its parameter on the edge's curve, so the point drawn lies on that
  // curve even if the vertex's own position differs slightly.
  TopologicalBasic::GetGeometryOn(iVertex, iEdge, param);
  ZIMGeometry* point = iFactory->CreatePointOnCurve(iEdge->GetCurve(), param);
  if (!ioShown) return;
  ioShown->Append(point);
  for (ZIMGeometry* geometry : *ioShown) Show(geometry, ColourOfType(iColourType, iColour), "ShowVertexOnEdge");
}

void ShowNormal(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, const ZIMSurParam& iParam, int iLength, int iRed,
                int iGreen, int iBlue) {
  if (!ZIMMathDebug::IsActive() || !iFactory || !iSurface) return;
  // Where the surface gives no normal at the parameter, neither the point nor the line is drawn.
  const std::optional<ZIMMathDirection> normal = iSurface->EvalNormal(iParam);
  if (!normal) return;
  const ZIMMathPoint origin = iSurface->EvalPoint(iParam);
  // The requested length is a multiple of at least 1, and of more than the resolution when that is
  // coarse. For iLength 10, a resolution of 0.001 gives 10 * 1 = 10, and a resolution of 2 gives
  // 10 * 2.2 = 22.
  const double length = iLength * std::max(1.0, 1.1 * iFactory->GetResolution());
  const ZIMTopDbgAttribut colour{iRed, iGreen, iBlue};
  Show(iFactory->CreatePointOnSurface(iSurface, iParam), colour, "ShowNormal");
  Show(iFactory->CreateLine(origin, origin + ZIMMathVector(*normal) * length), colour, "ShowNormal");
}

void ShowLimits(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, const ZIMSurLimits& iLimits, int iBreak, int iRemove,
                int iColourType, const char* /*iText*/, ZIMListPtrZIMGeometry* ioShown,
                const ZIMTopDbgAttribut* iColour) {
  if (!ZIMMathDebug::IsActive() || !iFactory || !iSurface) return;
  try {
    ZIMListPtrZIMGeometry created;
    for (ZIMPLine* line : iFactory->CreateBoundingOnSurf(iSurface, iLimits)) {
      created.Append(line);
      Show(line, ColourOfType(iColourType, iColour), "ShowLimits");
    }
    // Comes after the loop, so that the stop shows the complete outline and a removal takes all
    // its lines.
    StopOrKeep("Break in ShowLimits", "Limits", iBreak, iRemove, created, ioShown);
  } catch (const ZIMError&) {
    // A display never stops its caller.
  }
}

void ShowLimits(ZIMGeoFactory* iFactory, ZIMCurve* iCurve, const ZIMCrvLimits& iLimits, int iBreak, int iRemove,
                int iColourType, const char* /*iText*/, ZIMListPtrZIMGeometry* ioShown,
                const ZIMTopDbgAttribut* iColour) {
  if (!ZIMMathDebug::IsActive() || !iFactory || !iCurve) return;
  try {
    const ZIMTopDbgAttribut colour = ColourOfType(iColourType, iColour);
    // The portion within the limits is drawn as a copy, so the colour goes to the copy and not to
    // the curve itself. The two points mark the low and high limits.
    ZIMListPtrZIMGeometry created{iFactory->CreateLimitedCopy(iCurve, iLimits),
                                  iFactory->CreatePointOnCurve(iCurve, iLimits.GetLow()),
                                  iFactory->CreatePointOnCurve(iCurve, iLimits.GetHigh())};
    for (ZIMGeometry* geometry : created) Show(geometry, colour, "ShowLimits");
    StopOrKeep("Break in ShowLimits", "Limits", iBreak, iRemove, created, ioShown);
  } catch (const ZIMError&) {
    // A display never stops its caller.
  }
}

void ShowEdgeOnFace(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, ZIMEdge* iEdge, ZIMFace* iFace,
                    int iBreak, int iRemove, int iColourType, ZIMVertex* iStart, ZIMVertex* iEnd,
                    ZIMListPtrZIMGeometry* ioShown, const ZIMTopDbgAttribut* iColour, int iState, const char* iText) {
  if (!ZIMMathDebug::IsActive() || !iFactory || !iEdge || !iEdge->GetCurve()) return;
  try {
    // On the face, the edge is drawn along its p-curve there.
    const ZIMPCurve* pcurve = iFace ? TopologicalBasic::GetGeometryOn(iConfig, iEdge, iFace) : nullptr;
    // Without a face, or without a p-curve for the edge on it, the edge's own curve is drawn.
    const ZIMCurve* curve = pcurve ? static_cast<const ZIMCurve*>(pcurve) : iEdge->GetCurve();
    std::array<ZIMCrvParam, 2> params;
    std::array<ZIMVertex*, 2> vertices{iEdge->GetStartVertex(), iEdge->GetEndVertex()};
    for (int end = 0; end < 2; ++end) {
      // An edge that lacks a vertex at either end is left here, before any geometry has been
      // created.
      ZIM_RETURN_IF_NULL(vertices[end]);
      ZIMCrvParam onEdge;
      TopologicalBasic::GetGeometryOn(vertices[end], iEdge, onEdge);
      // The vertices are located on the edge's curve, whose parameters need not be those of the
      // p-curve. They are converted before they limit the p-curve; otherwise the drawn portion
      // could be the wrong one.
      params[end] = pcurve ? iEdge->GetCurve()->GetEquivalentParam(onEdge, iEdge->GetCurve(), pcurve) : onEdge;
    }
    const ZIMCrvLimits limits(params[0], params[1]);
    const ZIMCrvParam middle(0.5, limits);
    const ZIMCrvEvalLocal local = curve->Eval(middle, ZIMCrvEvalCommand::EvalFirstDerivative);
    const double resolution = iFactory->GetResolution();
    // An estimate: the parameter span times the speed at the middle, exact only where the speed is
    // constant. A span of 2 at speed 50 gives 100.
    const double length = limits.GetLength() * local.GetFirstDeriv().Norm();
    // The cone is a twentieth of the length, but at least 250 resolutions, and then at most two
    // thirds of the length. With a resolution of 0.001, length 100 gives 5; length 0.3 gives 0.25,
    // cut to 0.2. A zero length skips the cut, which would make the size zero.
    double size = std::max(length / 20, 250 * resolution);
    if (length > 0) size = std::min(size, length / 1.5);

    ZIMGeometry* startPoint = iFactory->CreateCartesianPoint(vertices[0]->GetMathPoint());
    ZIMGeometry* endPoint = iFactory->CreateCartesianPoint(vertices[1]->GetMathPoint());
    ZIMGeometry* copy = iFactory->CreateLimitedCopy(curve, limits);
    ZIMGeometry* middlePoint = iFactory->CreateCartesianPoint(local.GetPoint());
    // A zero derivative has no direction to give the cone, so the x axis is used.
    const ZIMMathVector tangent = local.GetFirstDeriv().Norm() > 0 ? local.GetFirstDeriv() : ZIMMathVector(1, 0, 0);
    ZIMGeometry* cone = iFactory->CreateBoundingCone(local.GetPoint(), ZIMMathDirection(tangent), size);
    ZIMListPtrZIMGeometry created{startPoint, endPoint, copy, middlePoint, cone};

    const ZIMTopDbgAttribut colour = ColourOfType(iColourType, iColour);
    // All parts first take the colour of the edge; the calls below recolour the ends, the middle
    // and the cone. The order matters, since the last colour set is the one seen.
    for (ZIMGeometry* geometry : created) Show(geometry, colour, "ShowEdgeOnFace");
    const bool noEndsGiven = !iStart && !iEnd;
    // An end keeps the edge's colour only when the vertex given for it bounds the edge. A vertex
    // that lies elsewhere, or none at all, turns it blue, which makes a track whose recorded ends
    // do not match stand out.
    if (noEndsGiven || !(iStart && iStart->IsOnBoundaryOf(iEdge))) Show(startPoint, kBlue, "ShowEdgeOnFace");
    if (noEndsGiven || !(iEnd && iEnd->IsOnBoundaryOf(iEdge))) Show(endPoint, kBlue, "ShowEdgeOnFace");
    Show(middlePoint, ColourOfState(iState, colour), "ShowEdgeOnFace");
    Show(cone, ColourOfState(iState, colour), "ShowEdgeOnFace");
    if (iText) ZIMQRXDebug::Annotate(middlePoint, "FIL", iText);
    ZIMQRXOutput::GetOut() << "ShowEdgeOnFace: iEdge TAG = " << iEdge->GetTag()
                           << " : iFace TAG = " << (iFace ? iFace->GetTag() : 0) << "\n";
    StopOrKeep("Break in ShowEdgeOnFace", "Edge & Vertices", iBreak, iRemove, created, ioShown);
  } catch (const ZIMError&) {
    // A display never stops its caller.
  }
}

namespace {

/// The line from the point on the reference track to the point that the section reports on another support.
void ShowReportOnSupport(ZIMGeoFactory* iFactory, ZIMTopRibNuplet& iSection, ZIMTopRibGeoNuplet& iGeometry,
                         int iReference, const ZIMCrvParam& iParam, const ZIMMathPoint& iOnReference, int iSupport,
                         const ZIMTopDbgAttribut& iColour, ZIMListPtrZIMGeometry* ioShown) {
  // Caught for each support, so that a report that fails on one of them leaves the lines to the
  // others.
  try {
    ZIMCrvParam reported;
    // GetPointOnTrack counts the supports from 0 and EvalOnNuplet from 1: reference 1 and support
    // 3 are passed here as 0 and 2, while the evaluation below takes 3.
    iGeometry.GetPointOnTrack(iReference - 1, iParam, iSupport - 1, reported);
    ZIMMathPoint onOther;
    iSection.EvalOnNuplet(iSupport, reported, &onOther, nullptr);
    ZIMGeometry* line = iFactory->CreateLine(iOnReference, onOther);
    Show(line, iColour, "ShowNupletReport");
    if (ioShown) ioShown->Append(line);
  } catch (const ZIMError&) {
    ZIMQRXOutput::GetOut() << "ShowNupletReport : Erreur de report"
                           << "\n";
  }
}

}  // namespace

void ShowNupletReport(ZIMGeoFactory* iFactory, ZIMTopRibNuplet* iSection, ZIMListPtrZIMGeometry* ioShown) {
  // A section with fewer than two supports has nothing to report onto.
  if (!ZIMMathDebug::IsActive() || !iFactory || !iSection || iSection->GetDimension() < 2) return;
  ZIMTopRibGeoNuplet* geometry = iSection->ReadGeoNuplet();
  if (!geometry) return;
  int reference = 1;
  ZIMCrvParam start, end;
  iSection->GetEndParam(kAtStart, start, &reference);
  iSection->GetEndParam(kAtEnd, end, &reference);
  constexpr int kNbSamples = 16;
  for (int sample = 0; sample < kNbSamples; ++sample) {
    // The ratio runs from 0/15 to 15/15, so both ends of the section are sampled. The cast is
    // needed: integer division would give 0 for every sample but the last.
    const ZIMCrvParam param(static_cast<double>(sample) / (kNbSamples - 1), start, end);
    ZIMMathPoint onReference;
    try {
      iSection->EvalOnNuplet(reference, param, &onReference, nullptr);
    } catch (const ZIMError&) {
      ZIMQRXOutput::GetOut() << "ShowNupletReport : Erreur d'evaluation sur trace"
                             << "\n";
      // Without the point on the reference track no line of this sample can be drawn; the next
      // samples still are.
      continue;
    }
    // The lines turn from green to red along the section. Integer division gives red 0 and green
    // 15 for sample 0, 7 and 8 for sample 8, 14 and 1 for sample 15.
    const int red = sample * 15 / kNbSamples;
    for (int support = 1; support <= iSection->GetDimension(); ++support)
      if (support != reference)
        ShowReportOnSupport(iFactory, *iSection, *geometry, reference, param, onReference, support, {red, 15 - red, 0},
                            ioShown);
  }
}

void ShowNuplet(ZIMGeoFactory* iFactory, ZIMTopRibNuplet* iSection, int iSupport, int iBreak, int iRemove,
                int iColourType, const char* iText, ZIMListPtrZIMGeometry* ioShown, ZIMTopDbgAttribut* iColour) {
  if (!ZIMMathDebug::IsActive() || !iSection) return;
  ZIMEdge* track = iSection->GetTrackEdge(iSupport);
  if (!track) return;
  ZIMVertex* start = iSection->GetEndVertex(kAtStart, iSupport);
  ZIMVertex* end = iSection->GetEndVertex(kAtEnd, iSupport);
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  // A bad vertex is only traced, and the track is drawn all the same. A missing vertex also fails
  // the check and is written with tag 0.
  if (!RibDbgCheckIsOK(start)) out << "pb pour svx = " << (start ? start->GetTag() : 0) << "\n";
  if (!RibDbgCheckIsOK(end)) out << "pb pour evx = " << (end ? end->GetTag() : 0) << "\n";
  // The null test keeps two missing ends from being reported as equal ones.
  if (start && start == end) {
    out << "pb pour edge: " << track->GetTag() << " : vertex deb et fin egaux a :" << start->GetTag() << "\n";
  }

  // The depth of the ribbon that is being computed tells sections of nested ribbons apart.
  ZIMTopDbgAttribut depthColour;
  // The pointer may be set to depthColour below, so that record has to live until the call of
  // ShowEdgeOnFace. A colour from the caller is never replaced by the depth.
  ZIMTopDbgAttribut* colour = iColour;
  if (iColourType == kColourByDepth && !iColour && iSection->HasTool()) {
    const int depth = iSection->GetTool()->GetCurrentRibDepthLevel();
    depthColour = depth <= 1   ? ZIMTopDbgAttribut{13, 0, 15}
                  : depth == 2 ? ZIMTopDbgAttribut{15, 15, 0}
                               : ZIMTopDbgAttribut{0, 15, 0};
    colour = &depthColour;
  }
  // The section's own type decides when it contains kSolIn: with kSolOut as well the state is out,
  // otherwise the type is passed on unchanged. Without kSolIn, the state recorded for this support
  // is used.
  const int solType = iSection->GetSolType();
  const int state =
      (solType & kSolIn) ? ((solType & kSolOut) ? kSolOut : solType) : iSection->GetSolTypeOnSupport(iSupport);
  // The cast gives null when the support's cell is not a face; ShowEdgeOnFace then draws the track
  // along its own curve.
  ZIMFace* face = ZIMCast<ZIMFace>(iSection->GetSupp(iSupport)->GetSuppCell());
  // The configuration is asked of the section only when it has a tool; otherwise null is passed.
  ShowEdgeOnFace(iSection->HasTool() ? iSection->GetSoftwareConfiguration() : nullptr, iFactory, track, face, iBreak,
                 iRemove, iColourType, start, end, ioShown, colour, state, iText);
}

void ShowRibbon(ZIMGeoFactory* iFactory, ZIMTopRib* iRibbon, int iSupport, int iBreak, int iRemove, int iColourType,
                ZIMListPtrZIMGeometry* ioShown, ZIMTopDbgAttribut* iColour) {
  if (!ZIMMathDebug::IsActive() || !iRibbon) return;
  // Sections are read from position 1 at the lowest, even when the ribbon's start is below it. An
  // end below the start draws nothing.
  for (int index = std::max(iRibbon->GetStartOfRib(), 1); index <= iRibbon->GetEndOfRib(); ++index) {
    // The text carries the position and, after a wide gap, the ribbon's address, which tells apart
    // sections of different ribbons at the same position. snprintf cuts a longer text to the
    // buffer and still terminates it.
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%d                                        (RIB %p)", index,
                  static_cast<void*>(iRibbon));
    ShowNuplet(iFactory, iRibbon->GetNuplet(index), iSupport, iBreak, iRemove, iColourType, text.data(), ioShown,
               iColour);
  }
}

void ShowRibbonEndGeometry(int iDir, ZIMTopRib* iRibbon, ZIMQRXActivateDebug* iDebug) {
  if (!ZIMMathDebug::IsActive() || !iRibbon) return;
  // The caller's activation object comes first; without one the channel's own is looked up, and
  // when that is missing too nothing is drawn.
  ZIMQRXActivateDebug* debug = iDebug ? iDebug : GetTopRibDebug(kRibbonEndChannel);
  if (!debug || iRibbon->GetStartOfRib() < 1) return;
  ZIMListPtrZIMGeometry shown;
  // No stop for each section: the check point at the end of this method is the only one, reached
  // once the whole ribbon is visible.
  ShowRibbon(iRibbon->GetFactory(), iRibbon, 1, kNoBreak, kKeepShown, kColourDefault, &shown);
  const bool isOpen = iRibbon->HasToPropag(iDir);
  // A direction other than kBackward is read as forward. The vertex is taken on support 1, the one
  // whose tracks were just drawn.
  ZIMVertex* vertex = iRibbon->GetEndVertex(iDir == kBackward ? kBackward : kForward, 1);
  // This colours the ribbon's own vertex, not a point made for the display as in ShowEdgeOnFace.
  Show(vertex, isOpen ? kWhite : kBlack, "ShowRibbonEndGeometry");
  debug->CheckPoint(isOpen ? "CheckIfEnded KO" : "CheckIfEnded OK");
}

// Tells whether the points gathered in the vertex's macro point coincide within the resolution. A
// null vertex, a missing macro point and an empty one all fail; a single point passes.
bool RibDbgCheckIsOK(ZIMVertex* iVertex) {
  if (!iVertex) return false;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  const ZIMMacroPoint* macroPoint = iVertex->GetMacroPoint();
  if (!macroPoint) {
    out << "pas de MacroPoint associe"
        << "\n";
    return false;
  }
  const std::vector<ZIMPoint*> points = macroPoint->GetPoints();
  if (points.empty()) {
    out << "pas de Point dans le MacroPoint"
        << "\n";
    return false;
  }
  const double tolerance = ZIMGetTolerance(iVertex->GetFactory()).GetResolution();
  // Distances are measured from the first point only, so two other points may lie up to twice the
  // tolerance apart and still pass. With 0.001, points at 0, 0.0009 and -0.0009 on a line are
  // accepted.
  const ZIMMathPoint reference = points.front()->GetMathPoint();
  bool isOk = true;
  for (const ZIMPoint* point : points) {
    const double distance = point->GetMathPoint().DistanceTo(reference);
    if (distance <= tolerance) continue;
    // The flag is still true at the first point that is too far, so the heading is written once,
    // ahead of the distances; the line after the loop closes the list.
    if (isOk) out << "AIEAIEAIE : vertex foireux : " << iVertex->GetTag() << "\n";
    out << "dist entre ref: " << points.front()->GetTag() << " et next: " << point->GetTag() << " = " << distance
        << "\n";
    isOk = false;
  }
  if (!isOk) out << "AIEAIEAIE : vertex foireux : " << iVertex->GetTag() << "\n";
  return isOk;
}

// Writes an object and then, indirectly by recursion, what it uses. Objects already written are
// not remembered, so one that is used by two parents appears under both; iDepth alone bounds the
// descent, even if uses form a cycle.
void DumpFamily(ZIMGeometry* iObject, ZIMQRXOutput& ioOutput, int iDepth) {
  if (!iObject) return;
  const int tag = iObject->GetTag();
  ioOutput << "Dump starts for tag=" << tag << "\n";
  ioOutput << iObject->GetClassName() << " " << tag;
  if (const auto* point = ZIMCast<ZIMPoint>(iObject)) {
    const ZIMMathPoint position = point->GetMathPoint();
    ioOutput << " (" << position.GetX() << ", " << position.GetY() << ", " << position.GetZ() << ")";
  }
  ioOutput << "\n";
  ioOutput << "Dumping childs of tag=" << tag << "\n";
  // The children are collected first, so the recursion starts after the visit has ended rather
  // than inside its callback.
  std::vector<ZIMGeometry*> children;
  iObject->VisitUsed([&](const ZIMGeometry* iChild) {
    if (iChild) children.push_back(const_cast<ZIMGeometry*>(iChild));
  });
  for (ZIMGeometry* child : children) {
    // At depth 0 a child takes one line with its class and tag. At depth 1 each child gets a full
    // block of its own, and its children in turn take one line each.
    if (iDepth > 0) {
      DumpFamily(child, ioOutput, iDepth - 1);
    } else {
      ioOutput << child->GetClassName() << " " << child->GetTag() << "\n";
    }
  }
  // Blocks nest, so the tag is repeated here to match this end with its start.
  ioOutput << "Dump ends   for tag=" << tag << "\n";
}
