/*
 * Builds a new body in which a profile stands up from a horizontal face or is sunk into it. The
 * upward face at the given level that holds the profile is looked up in the given body, and for a
 * pocket so is the first downward face it would reach. The body is then duplicated, walls are
 * built along the profile, and the faces that the walls open get a rim as a hole. A cap closes the
 * far end unless the pocket goes through. The test for clashes needs the completed body, so it
 * comes last.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPlane.h"
#include "geoops/distance/pcurve_loop.h"
#include "geoops/intersection/curve_contacts.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/adjacency.h"
#include "topology/face_meetings.h"
#include "topops/body_builders.h"
#include "topops/builders/builder_input.h"
#include "topops/builders/walls.h"

namespace {

constexpr short kUp = 1;
constexpr short kDown = -1;

/// A horizontal face of a shell.
struct Floor {
  // The face and the shell belong to the body that was given; changes go to their duplicates.
  ZIMFace* face;
  ZIMShell* shell;
  // The z of the plane's origin, which holds for the whole face because its normal is along z.
  double level;
};

std::vector<ZIMLoopArc> GetArcs(const ZIMFace* iFace, const ZIMLoop* iLoop) {
  std::vector<ZIMLoopArc> arcs;
  for (int position = 1; position <= iLoop->GetNbCells(); ++position) {
    short side = 0;
    short orientation = 0;
    ZIMLoopArc& arc = arcs.emplace_back();
    const ZIMEdge* edge = iLoop->GetEdge(position, &side);
    arc.curve = edge->GetPCurve(iFace, side, &orientation, &arc.start, &arc.end);
    RequireInput(arc.curve, "An edge of the body has no curve on its face.");
    // Puts the limits in the order in which the loop runs, so start may exceed end: a curve from 0
    // to 40 that is used backwards becomes an arc from 40 to 0. Otherwise the arcs would not join
    // end to start, as the winding number needs.
    if (side != orientation) std::swap(arc.start, arc.end);
  }
  return arcs;
}

// Looks at one point only, the start of the first inner arc, so the answer holds for the whole
// loop only once Meet has ruled out contact. Comparing with zero accepts an outer loop that turns
// either way. The inner loop must not be empty.
bool Encloses(const std::vector<ZIMLoopArc>& iOuter, const std::vector<ZIMLoopArc>& iInner) {
  return WindingNumber(iInner.front().curve->EvalSurParam(iInner.front().start), iOuter) != 0;
}

// Touching at a single point counts as meeting, which keeps the profile strictly inside the face.
bool Meet(const std::vector<ZIMLoopArc>& iFirst, const std::vector<ZIMLoopArc>& iSecond) {
  for (const ZIMLoopArc& first : iFirst) {
    for (const ZIMLoopArc& second : iSecond) {
      const ZIMCurveContacts contacts = IntersectPCurves(first.curve, {first.start, first.end}, second.curve,
                                                         {second.start, second.end}, kBuilderResolution);
      if (!contacts.points.empty() || !contacts.overlaps.empty()) return true;
    }
  }
  return false;
}

/// Whether all that the profile encloses is part of the face, clear of its borders.
bool HoldsProfile(const Floor& iFloor, const ZIMProfile& iProfile) {
  const ZIMCreationScope scratch(iFloor.face->GetFactory());
  std::vector<ZIMLoopArc> outline;
  ZIMMathBox box;
  for (const ZIMProfileSide& side : iProfile.GetSides()) {
    const ZIMPCurve* curve =
        CreatePlanarCurve(ZIMCast<ZIMPlane>(iFloor.face->GetSurface()), ZIMStroke::AtLevel(side, iFloor.level));
    outline.push_back({curve, curve->GetStartLimit(), curve->GetEndLimit()});
    box.AddInside(curve->GetBox(curve->GetLimits()));
  }
  if (!box.IsIntersecting(iFloor.face->GetBoundingBox(), kBuilderResolution)) return false;

  const std::vector<ZIMLoopArc> border = GetArcs(iFloor.face, iFloor.face->GetLoop(1));
  if (Meet(border, outline) || !Encloses(border, outline)) return false;
  for (int index = 2; index <= iFloor.face->GetNbLoops(); ++index) {
    const ZIMLoop* loop = iFloor.face->GetLoop(index);
    if (!box.IsIntersecting(loop->GetBoundingBox(), kBuilderResolution)) continue;
    const std::vector<ZIMLoopArc> hole = GetArcs(iFloor.face, loop);
    // A hole spoils the face in three ways: it crosses or touches the outline, it contains the
    // outline, which then lies where the face has no material, or it lies within the outline.
    if (Meet(hole, outline) || Encloses(hole, outline) || Encloses(outline, hole)) return false;
  }
  return true;
}

/// The highest face between the two levels that looks that way and holds the profile.
std::optional<Floor> FindFloor(const ZIMBody* iBody, const ZIMProfile& iProfile, short iFacing, double iLowLevel,
                               double iHighLevel) {
  std::optional<Floor> highest;
  for (ZIMShell* shell : iBody->GetShells()) {
    for (int position = 1; position <= shell->GetNbCells(); ++position) {
      short side = 0;
      ZIMFace* face = shell->GetFace(position, &side);
      const ZIMPlane* plane = ZIMCast<ZIMPlane>(face->GetSurface());
      if (!plane) continue;
      // The plane's normal, reversed if the face is, and then turned away from the side on which
      // the shell has its matter. With orientation 1 and side -1 it is the normal itself.
      const ZIMMathVector outward = plane->GetNormal() * (-1.0 * side * face->GetOrientation());
      if (outward.GetAngleTo({0, 0, 1.0 * iFacing}) > ZIMGetDefaultTolerance().GetRelativeEpsilon()) continue;

      const Floor floor{face, shell, plane->GetMathPlane().GetOrigin().GetZ()};
      if (floor.level < iLowLevel || floor.level > iHighLevel || (highest && floor.level <= highest->level)) continue;
      if (HoldsProfile(floor, iProfile)) highest = floor;
    }
  }
  return highest;
}

/// Makes the rim a hole of the floor's copy. The walls use the rim with iWallSide.
void Pierce(ZIMBodyAssembler& ioAssembler, ZIMSmartBodyDuplicator& iCopies, const Floor& iFloor,
            const std::vector<ZIMBodyAssembler::Edge*>& iRim, short iWallSide) {
  // The orientation is read from the original shell, since iFloor describes the original, while
  // the loop goes to the duplicate. A face that the shell uses reversed needs the opposite side.
  const short side = iWallSide * iFloor.shell->GetCellOrientation(iFloor.face);
  ioAssembler.AddLoop(ZIMCast<ZIMFace>(iCopies.GetDuplicatedCell(iFloor.face)), ZIMBodyAssembler::Along(iRim, side),
                      ZIMLocation::kInner);
}

bool ClashesWith(const ZIMBody* iBody, const std::vector<ZIMFace*>& iNewFaces) {
  ZIMMathBox box;
  for (const ZIMFace* face : iNewFaces) box.AddInside(face->GetBoundingBox());
  for (const ZIMFace* face : iBody->GetFaces()) {
    if (!box.IsIntersecting(face->GetBoundingBox(), kBuilderResolution) || std::ranges::count(iNewFaces, face) > 0)
      continue;
    // New faces touch their neighbours along shared edges by construction, so pairs that share
    // topology are left out. Otherwise the walls would clash with the very floor they stand on.
    if (std::ranges::any_of(
            iNewFaces, [&](const ZIMFace* iNew) { return !IsSharingTopology(iNew, face) && FindClash(iNew, face); })) {
      return true;
    }
  }
  return false;
}

}  // namespace

ZIMBody* ZIMCreateBoss(ZIMBody* iBody, const ZIMProfile& iProfile, double iLevel, double iHeight) {
  RequireInput(iBody && !iBody->IsRemoved(), "A boss needs a body.");
  RequireInput(IsValidCoordinate(iLevel) && IsValidLength(std::abs(iHeight)),
               "The level and the height of a boss must be within the model, and the height not zero.");
  const std::optional<Floor> floor =
      FindFloor(iBody, iProfile, kUp, iLevel - kBuilderResolution, iLevel + kBuilderResolution);
  RequireInput(floor.has_value(), "The profile does not lie strictly inside a face that looks up at that level.");
  const double farLevel = floor->level + iHeight;
  // Takes the highest underside, hence the first one that a pocket meets on its way down. In a
  // plate from z = 0 to 20, a height of -20 or -30 at level 20 finds the underside at 0 and the
  // pocket goes through, while -5 finds none and gets a bottom at 15. For a boss the lower bound
  // lies above the upper one, so there is no exit.
  const std::optional<Floor> exit = FindFloor(iBody, iProfile, kDown, farLevel - kBuilderResolution, floor->level);
  // Only the floor's shell is filled below, so the pocket may not open into another shell.
  RequireInput(!exit || exit->shell == floor->shell, "The pocket breaks into a cavity.");

  ZIMBodyAssembler assembler(iBody->GetFactory());
  floor->face->Touch(iBody);
  if (exit) exit->face->Touch(iBody);
  const std::unique_ptr<ZIMSmartBodyDuplicator> copies = assembler.GetBody()->CreateSmartDuplicator(iBody);
  copies->SetFullDuplication(true);
  copies->Run();

  if (iHeight > 0) {
    const ZIMWalls walls = AddWalls(assembler, iProfile, floor->level, farLevel, kSideLeft);
    Pierce(assembler, *copies, *floor, walls.lowRim, kSideLeft);
    AddCap(assembler, walls.highRim, kUp);
  } else {
    // Levels are passed lowest first, so the rim at the floor is now the high one. At an exit the
    // walls stop at its level, even if the height reaches further. Matter lies around the profile
    // instead of within it, hence the side opposite to a boss's.
    const ZIMWalls walls = AddWalls(assembler, iProfile, exit ? exit->level : farLevel, floor->level, kSideRight);
    Pierce(assembler, *copies, *floor, walls.highRim, kSideLeft);
    if (exit) {
      Pierce(assembler, *copies, *exit, walls.lowRim, kSideRight);
    } else {
      AddCap(assembler, walls.lowRim, kUp);
    }
  }
  assembler.FillShell(ZIMCast<ZIMShell>(copies->GetDuplicatedDomain(floor->shell)), ZIMBodyAssembler::kOutwardSide);
  RequireInput(!ClashesWith(assembler.Complete(), assembler.GetFaces()),
               "The boss or the pocket runs into another face of the body.");
  return assembler.Finish();
}
