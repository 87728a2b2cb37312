/*
 * Makes bodies that enclose no volume: a rectangular sheet on a surface, an open shell of faces
 * taken from a body, and wires from points or from a profile. The sheet and the wires are built
 * from strokes, which give the assembler the ends and the length of each edge. Both kinds of wire
 * first collect strokes and space curves in parallel and then share one routine that chains them
 * through common vertices. Input is checked on the way, and a body is returned only after the
 * assembler has finished it.
 */
#include <algorithm>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMSurface.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMWire.h"
#include "topops/body_builders.h"
#include "topops/builders/ZIMBodyAssembler.h"
#include "topops/builders/builder_input.h"

namespace {

// For straight strokes only, as a middle point would be ignored.
ZIMCurve* CreateSpaceCurve(ZIMGeoFactory* iFactory, const ZIMStroke& iStroke) {
  return iFactory->CreateLine(iStroke.start, iStroke.end);
}

ZIMCurve* CreateSpaceCurve(ZIMGeoFactory* iFactory, const ZIMProfileSide& iSide) {
  if (!iSide.IsArc()) return CreateSpaceCurve(iFactory, ZIMStroke::AtLevel(iSide, 0));
  const ZIMMathVector2D radial = iSide.start - iSide.center;
  // The factor turns the tangent round for a clockwise arc, so that the circle can run upwards
  // from angle 0 at the start of the side. With centre (0, 0), start (10, 0) and a sweep of -π/2,
  // the tangent points along -y, the plane looks down, and the angles 0 to π/2 lead from (10, 0)
  // to (0, -10).
  const ZIMMathVector2D tangent = iSide.sweep * radial.TurnedLeft();
  const ZIMMathPlane plane(AtLevel(iSide.center, 0), {radial[0], radial[1], 0}, {tangent[0], tangent[1], 0});
  return iFactory->CreateCircle(iSide.radius, plane, 0, std::abs(iSide.sweep));
}

/// The curves follow one another, and each has its stroke's parameter.
ZIMBody* FinishAsWire(ZIMBodyAssembler& ioAssembler, const std::vector<ZIMStroke>& iStrokes,
                      const std::vector<ZIMCurve*>& iCurves) {
  // The two lists must be of equal length and not empty. The ends are compared within the
  // resolution, so a polyline whose last point repeats the first becomes a closed wire without a
  // flag from the caller.
  const bool isClosed = iStrokes.back().end.DistanceTo(iStrokes.front().start) <= kBuilderResolution;
  ZIMWire* wire = ioAssembler.GetBody()->CreateWire();
  ZIMVertex* first = ioAssembler.AddVertex();
  ZIMVertex* start = first;
  for (std::size_t index = 0; index < iStrokes.size(); ++index) {
    // The last edge of a closed wire returns to the first vertex instead of getting one of its
    // own: four strokes round a rectangle make four vertices, four strokes of an open chain make
    // five.
    ZIMVertex* end = isClosed && index + 1 == iStrokes.size() ? first : ioAssembler.AddVertex();
    ZIMBodyAssembler::Edge* edge = ioAssembler.AddEdge(start, end, iStrokes[index]);
    edge->curves.push_back(iCurves[index]);
    wire->AddCell(edge->cell);
    start = end;
  }
  ioAssembler.GetBody()->AddDomain(wire);
  return ioAssembler.Finish();
}

}  // namespace

ZIMBody* ZIMCreateSheet(ZIMSurface* iSurface, const ZIMSurLimits& iLimits) {
  RequireInput(iSurface && !iSurface->IsRemoved(), "A sheet needs a surface.");
  RequireInput(IsValidLength(iLimits.GetSizeU()) && IsValidLength(iLimits.GetSizeV()) &&
                   iSurface->GetMaxLimits().IsContaining(iLimits, kBuilderResolution),
               "The limits of a sheet must be a rectangle within its surface.");
  ZIMBodyAssembler assembler(iSurface->GetFactory());
  // The corners go counter-clockwise in the parameters u and v, which puts the inside of the sheet
  // on the left of each side.
  const std::array corners{iLimits.GetLow(), ZIMSurParam(iLimits.GetHighU(), iLimits.GetLowV()), iLimits.GetHigh(),
                           ZIMSurParam(iLimits.GetLowU(), iLimits.GetHighV())};
  std::array<ZIMVertex*, 4> vertices;
  std::ranges::generate(vertices, [&] { return assembler.AddVertex(); });

  ZIMBodyAssembler::Loop loop;
  for (std::size_t from = 0; from < corners.size(); ++from) {
    const std::size_t to = (from + 1) % corners.size();
    // The ends are points in space, but the length is measured in the parameters of the surface,
    // because the side is a straight line there even when it is curved in space.
    const ZIMStroke stroke{iSurface->EvalPoint(corners[from]), iSurface->EvalPoint(corners[to]), std::nullopt,
                           corners[from].DistanceTo(corners[to])};
    // Two different corners can fall on one point in space. On a cylinder taken through a full
    // turn, both ends of a side along the turn coincide, and such a sheet is turned down.
    RequireInput(stroke.start.DistanceTo(stroke.end) > kBuilderResolution,
                 "A side of the sheet is closed or has no length.");
    ZIMBodyAssembler::Edge* edge = assembler.AddEdge(vertices[from], vertices[to], stroke);
    loop.push_back(assembler.StraightUse(edge, kSideLeft, iSurface, corners[from], corners[to]));
  }
  assembler.AddFace(iSurface, 1, loop);
  ZIMShell* shell = assembler.GetBody()->CreateShell();
  assembler.FillShell(shell, 1);
  assembler.GetBody()->AddDomain(shell);
  return assembler.Finish();
}

ZIMBody* ZIMCreateOpenShell(ZIMBody* iBody, const ZIMListPtrZIMFace& iFaces) {
  RequireInput(iBody && !iBody->IsRemoved() && !iFaces.IsEmpty(), "An open shell needs a body and some of its faces.");
  ZIMBodyAssembler assembler(iBody->GetFactory());
  ZIMShell* shell = assembler.GetBody()->CreateShell();
  for (ZIMFace* face : iFaces) {
    short side = 0;
    // The null test must come first. The lookup also fills in the side, so the face keeps in the
    // new shell the side it has in the body.
    RequireInput(face && ZIMTopTools::GetShell(face, iBody, &side), "A face is not one of the body's.");
    // Adds the body's own face, not a duplicate.
    shell->AddCell(face, side);
  }
  assembler.GetBody()->AddDomain(shell);
  return assembler.Finish();
}

ZIMBody* ZIMCreatePolyline(ZIMGeoFactory* iFactory, const std::vector<ZIMMathPoint>& iPoints) {
  RequireInput(iPoints.size() >= 2 && std::ranges::all_of(iPoints, IsValidPoint),
               "A polyline needs two points or more, all within the model.");
  ZIMBodyAssembler assembler(iFactory);
  std::vector<ZIMStroke> strokes;
  std::vector<ZIMCurve*> curves;
  for (std::size_t index = 1; index < iPoints.size(); ++index) {
    const ZIMStroke& stroke = strokes.emplace_back(ZIMStroke::Segment(iPoints[index - 1], iPoints[index]));
    // Rejects repeated neighbouring points before a line is made through them. Points that
    // coincide but are not neighbours pass.
    RequireInput(stroke.length > kBuilderResolution, "A side of the polyline has no length.");
    curves.push_back(CreateSpaceCurve(iFactory, stroke));
  }
  return FinishAsWire(assembler, strokes, curves);
}

// The wire lies in the plane z = 0. The sides need no checks here, since a ZIMProfile cannot be
// made from invalid ones, and as the outline is closed, so is the wire. A circle gives two edges
// and two vertices, one edge for each half.
ZIMBody* ZIMCreateProfileWire(ZIMGeoFactory* iFactory, const ZIMProfile& iProfile) {
  ZIMBodyAssembler assembler(iFactory);
  std::vector<ZIMStroke> strokes;
  std::vector<ZIMCurve*> curves;
  for (const ZIMProfileSide& side : iProfile.GetSides()) {
    strokes.push_back(ZIMStroke::AtLevel(side, 0));
    curves.push_back(CreateSpaceCurve(iFactory, side));
  }
  return FinishAsWire(assembler, strokes, curves);
}
