// On which side the relimitation of an initial edge goes, with which sign its section is oriented, and on which side
// of the skin the matter lies, from the faces of both shells along the edge.

#include <cmath>

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/analysis/compare_curvatures.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/operator/ZIMRelimTopOp.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"
#include "topops/cell_measures.h"

namespace {

/// Half a degree: the vector tests at a vertex take its sine, the sharpness tests the angle itself.
constexpr double kHalfDegree = ZIMHalfDegree;
// For unit vectors square to the tangent, the triple product tested in EvalConvexity is the sine
// of the angle between the normals, so half a degree becomes about 0.0087.
const double kVectorThreshold = std::abs(std::sin(kHalfDegree));

/// Whether the angle is within half a degree of 0, pi or -pi.
bool IsFlatAngle(double iAngle) {
  // The angle may come with either sign, hence the two bands around pi and -pi: 179.7 and -179.7
  // degrees are flat, 179.4 is not. Nothing is wrapped, so 360 degrees would not count as flat.
  return std::abs(iAngle) < kHalfDegree || std::abs(iAngle - ZIMPI) < kHalfDegree ||
         std::abs(iAngle + ZIMPI) < kHalfDegree;
}

/// The value of the first vertex, or of the second where the first has none; a disagreement is impossible.
short MergeVertexValues(short iFirst, short iSecond) {
  // 0 means that a vertex tells nothing: 1 with 0 gives 1, 0 with 0 gives 0, and 1 with -1 throws.
  if (iFirst != 0 && iSecond != 0 && iFirst != iSecond) ThrowInternalError(kCodeImpossibleState);
  return iFirst != 0 ? iFirst : iSecond;
}

/// The direction across the edge into the face, for an orientation of the edge in it; none for kNoOrientation.
ZIMMathVector AcrossInto(const ZIMMathVector& iNormal, const ZIMMathVector& iTangent, short iOrientation) {
  if (iOrientation == kNoOrientation) return {};
  // The cross product lies in the face's tangent plane, square to the edge. With normal (0,0,1)
  // and tangent (1,0,0) it is (0,1,0), and orientation -1 turns it to (0,-1,0).
  return iOrientation * Cross(iNormal, iTangent);
}

/// Drops the records whose convexity is undetermined, the later ones moving down; answers the number left.
int DropUndeterminedRecords(std::array<ZIMRelimTopOp::ZIMDataForInitNuplet, 2>& ioRecords, int iNbRecords) {
  int nbRecords = iNbRecords;
  // The caller reads the records from 0 up to the returned count, so a determined one must not
  // stay behind an undetermined one. With only the second determined, the swap brings it to slot
  // 0, the loop clears slot 1, and 1 is returned.
  if (nbRecords == 2 && ioRecords[0].convexity == kNoConvexity) std::swap(ioRecords[0], ioRecords[1]);
  for (int record = nbRecords - 1; record >= 0; --record) {
    if (ioRecords[record].convexity == kNoConvexity) {
      ioRecords[record] = {};
      --nbRecords;
    }
  }
  return nbRecords;
}

}  // namespace

// ---- At a vertex and along an edge ----------------------------------------------------------------------------------

ZIMRelimTopOp::Convexity ZIMRelimTopOp::EvalConvexity(ZIMVertex* iVertex, ZIMEdge* iEdge, ZIMFace* iSkinFace,
                                                      short iSkinEdgeOrientation, ZIMShell* iShell,
                                                      short iShellOrientation, ZIMFace* iRelimFace,
                                                      short iRelimEdgeOrientation, bool iWithSharpness) {
  Convexity result;
  // The edge is not tested here, because the topological branch below works without it; the
  // geometric part tests it before use.
  ZIM_RETURN_IF_NULL(iVertex && iSkinFace && iShell && iRelimFace, result);
  const short sideA = GetSideFaceVsShell(_SkinShell, iSkinFace), sideB = GetSideFaceVsShell(iShell, iRelimFace);
  const short orientationA = iSkinEdgeOrientation, orientationB = iRelimEdgeOrientation;
  const short shellOrientation = iShellOrientation, skinOrientation = _SkinOrientation;

  // A lay-down within tolerance, or the align mode, decides from the topology alone.
  if (_LayDownToleranceFlag != 0 || _IsAlignMode) {
    result.skinSide = static_cast<short>(sideA * skinOrientation);
    // The factors are signs, so p and q can be compared as such. With every factor 1 and a skin
    // orientation given, p is -1 and q is 1, which gives side 1; with orientationA at -1, p is 1
    // and equals q, which gives -1. Without a skin orientation the one of the relimiting face is
    // used instead.
    const int p = orientationA == kNoOrientation ? sideA * orientationB * skinOrientation
                                                 : -(orientationA * shellOrientation * sideB);
    const int q = sideA * skinOrientation * shellOrientation * sideB;
    result.relimitationSide = static_cast<short>(p == q ? -1 : (p == -q ? 1 : 0));
    // Set whatever iWithSharpness says, so in this branch both vertices of an edge agree on
    // convexity and GetConvexity drops no record for lack of it.
    result.convexity = kConvexEdge;
    return result;
  }

  ZIM_RETURN_IF_NULL(iEdge, result);
  ZIMCrvParam param;
  ZIMMathVector tangent, normalA, normalB;
  // The tangent is taken at this vertex, not at a fixed place on the edge, so on a curved edge the
  // two ends are judged each by its own geometry.
  ZIM_RETURN_IF_NULL(TopologicalBasic::GetGeometryOn(iVertex, iEdge, param) && iEdge->EvalTangent(param, tangent),
                     result);
  ZIM_RETURN_IF_NULL(EvalOnCell(_Config, iVertex, iEdge, iRelimFace, kCellDirection, nullptr, &normalB) &&
                         EvalOnCell(_Config, iVertex, iEdge, iSkinFace, kCellDirection, nullptr, &normalA),
                     result);

  // The directions across the edge into each face, and the matter normals of the two sides.
  const ZIMMathVector intoB = AcrossInto(normalB, tangent, orientationB);
  const ZIMMathVector intoA = AcrossInto(normalA, tangent, orientationA);
  // The normals are turned only after both AcrossInto calls. The edge orientations refer to the
  // faces' own normals, so with a sign of -1 a normal turned earlier would make the direction
  // point out of its face.
  normalB *= sideB * shellOrientation;
  normalA *= sideA * skinOrientation;
  // Each value tells whether one face runs to the matter normal's side of the other. Take the rim
  // of a box with tangent (1,0,0), normalA (0,0,1), intoA (0,1,0), normalB (0,-1,0) and intoB
  // (0,0,-1): d1 and d2 are both -1, which ConvexityAcross answers with 1.
  const double d1 = Dot(intoA, normalB), d2 = Dot(intoB, normalA);
  // In the same box example the cross product of the normals is (1,0,0), so mixed is 1 and the
  // relimitation side is 1. The sign changes with the direction of the tangent, so the side holds
  // for the edge as it runs.
  const double mixed = Dot(Cross(normalA, normalB), tangent);

  // Between the two thresholds the side stays 0, and CompareBending may still set it.
  if (mixed > kVectorThreshold) result.relimitationSide = 1;
  if (mixed < -kVectorThreshold) result.relimitationSide = -1;

  // Faces tangent along the edge: the one that bends more decides.
  ZIMCurvatureOrder order = ZIMCurvatureOrder::kEqual;
  if (std::abs(mixed) < kVectorThreshold)
    order = CompareBending(iVertex, iSkinFace, iRelimFace, tangent, intoA, normalA, result.relimitationSide);
  // Derived from topology alone, so it is the same at both vertices and does not depend on the
  // direction of the edge.
  result.skinSide = static_cast<short>(sideA * skinOrientation);
  // Without sharpness the convexity keeps its initial value; GetFacesAndOrientation asks for this
  // and reads the two sides only.
  if (!iWithSharpness) return result;
  result.convexity = ConvexityAcross(iEdge, iSkinFace, iShell, iRelimFace, d1, d2, order);
  return result;
}

// Settles the side for tangent faces, and returns the order so that ConvexityAcross can use it for
// a lay-down. Equal curvatures, or a direction that tells nothing, leave ioRelimitationSide as it
// came.
ZIMCurvatureOrder ZIMRelimTopOp::CompareBending(ZIMVertex* iVertex, ZIMFace* iSkinFace, ZIMFace* iRelimFace,
                                                const ZIMMathVector& iTangent, const ZIMMathVector& iIntoSkin,
                                                const ZIMMathVector& iSkinNormal, short& ioRelimitationSide) {
  const ZIMTolerance& tolerance = ZIMGetTolerance(_Factory);
  const double resolution = _Factory->GetResolution();
  // Both faces are measured along the same direction and against the same normal, the skin's.
  // Measured against its own normal, the relimiting face could give a curvature of the other sign,
  // and the comparison would mean nothing.
  const double curvatureA = GetCurvatureOfFace(_Config, iSkinFace, iSkinFace, iVertex, iIntoSkin, iSkinNormal);
  const double curvatureB = GetCurvatureOfFace(_Config, iRelimFace, iRelimFace, iVertex, iIntoSkin, iSkinNormal);
  const ZIMCurvatureOrder order =
      CompareCurvatures(curvatureA, curvatureB, resolution / tolerance.GetUnitLength(), resolution);
  // The direction into the skin was built from the face's own normal and the normal here is the
  // turned one, so for unit vectors this is the skin's edge orientation times its matter sign:
  // orientation -1 with sign 1 gives -1.
  const double towards = Dot(Cross(iSkinNormal, iTangent), iIntoSkin);
  const double small = tolerance.GetScalarEpsilon();
  // With towards at -1, a greater skin curvature gives side -1 and a greater relimiting curvature
  // gives side 1; the two branches mirror each other.
  if (order == ZIMCurvatureOrder::kFirstGreater) {
    if (towards > small) ioRelimitationSide = 1;
    if (towards < -small) ioRelimitationSide = -1;
  } else if (order == ZIMCurvatureOrder::kSecondGreater) {
    if (towards < -small) ioRelimitationSide = 1;
    if (towards > small) ioRelimitationSide = -1;
  }
  return order;
}

short ZIMRelimTopOp::ConvexityAcross(ZIMEdge* iEdge, ZIMFace* iSkinFace, ZIMShell* iShell, ZIMFace* iRelimFace,
                                     double iD1, double iD2, ZIMCurvatureOrder iOrder) {
  // Both values must be small to get here. If only one is, the other still decides below.
  if (std::abs(iD1) < kVectorThreshold && std::abs(iD2) < kVectorThreshold) {
    // Neither face leans over the other: only a lay-down across a flat angle tells, by the one that bends more.
    double angle = 0;
    if (EvalSharpnessAngle(_Config, iEdge, iRelimFace, iSkinFace, iShell, _SkinShell, angle) && IsFlatAngle(angle) &&
        _LayDownState == LayDownState::kLayingDown) {
      if (iOrder == ZIMCurvatureOrder::kFirstGreater) return 1;
      if (iOrder == ZIMCurvatureOrder::kSecondGreater) return -1;
    }
    // 0 lets the other vertex decide when the edge overload merges the two results.
    return 0;
  }
  // The order of the tests gives iD1 precedence: iD1 at -0.5 with iD2 at 0.5 answers 1. iD2 counts
  // only when iD1 is within the threshold: 0.002 with -0.5 answers 1 through the last test.
  if (iD1 < -kVectorThreshold) return 1;
  if (iD1 > kVectorThreshold || iD2 > kVectorThreshold) return -1;
  if (iD2 < -kVectorThreshold) return 1;
  return 0;
}

// Judges the edge at both ends with the same faces and signs, then merges field by field. An end
// without a vertex contributes nothing and the other end decides, but two ends that contradict
// each other throw.
ZIMRelimTopOp::Convexity ZIMRelimTopOp::EvalConvexity(ZIMEdge* iEdge, ZIMFace* iSkinFace, short iSkinEdgeOrientation,
                                                      ZIMShell* iShell, short iShellOrientation, ZIMFace* iRelimFace,
                                                      short iRelimEdgeOrientation, bool iWithSharpness) {
  // A missing face or shell gives nothing at either vertex, and so no relimitation side.
  ZIM_RETURN_IF_NULL(iEdge, Convexity{});
  const Convexity atStart = EvalConvexity(iEdge->GetStartVertex(), iEdge, iSkinFace, iSkinEdgeOrientation, iShell,
                                          iShellOrientation, iRelimFace, iRelimEdgeOrientation, iWithSharpness);
  const Convexity atEnd = EvalConvexity(iEdge->GetEndVertex(), iEdge, iSkinFace, iSkinEdgeOrientation, iShell,
                                        iShellOrientation, iRelimFace, iRelimEdgeOrientation, iWithSharpness);
  Convexity merged;
  merged.convexity = MergeVertexValues(atStart.convexity, atEnd.convexity);
  merged.relimitationSide = MergeVertexValues(atStart.relimitationSide, atEnd.relimitationSide);
  merged.skinSide = MergeVertexValues(atStart.skinSide, atEnd.skinSide);
  // Convexity and skin side may stay 0, but not this one: callers use it as a sign, and
  // GetFacesAndOrientation multiplies it by the edge orientation, where a 0 would wipe out the
  // direction.
  if (merged.relimitationSide == 0) ThrowInternalError(kCodeImpossibleState);
  return merged;
}

// ---- Records of an edge ---------------------------------------------------------------------------------------------

int ZIMRelimTopOp::GetConvexity(ZIMEdge* iEdge, const EdgeFaces& iFaces,
                                std::array<ZIMDataForInitNuplet, 2>& oRecords) {
  // Cleared before the null test, so a null edge leaves empty records along with the count 0.
  oRecords = {};
  ZIM_RETURN_IF_NULL(iEdge, 0);
  RecordOrientations orientations;
  // The orientations are kept beside the records, under the same index, and serve only the
  // evaluation in the loop below.
  const int nbPaired = PairFacesInRecords(iEdge, iFaces, oRecords, orientations);
  for (int record = 0; record < nbPaired; ++record) {
    ZIMDataForInitNuplet& data = oRecords[record];
    data.edge = iEdge;
    const Convexity convexity =
        EvalConvexity(iEdge, data.skinFace, orientations.skin[record], _RelimitingShell, _RelimitingOrientation,
                      data.relimitingFace, orientations.covered[record], true);
    data.convexity = convexity.convexity;
    data.relimitationSide = convexity.relimitationSide;
    data.skinSide = convexity.skinSide;
  }
  // This can move a record to another slot, after which the orientations no longer match by index.
  // FillContacts comes later and does not take them, and so it works only on records that are
  // kept.
  const int nbRecords = DropUndeterminedRecords(oRecords, nbPaired);
  for (int record = 0; record < nbRecords; ++record) FillContacts(iEdge, iFaces, oRecords[record]);
  return nbRecords;
}

// The number of faces on each side decides the number of records. One face on either side gives
// one record, and the other side must then yield a single face; otherwise there are two records,
// slot by slot.
int ZIMRelimTopOp::PairFacesInRecords(ZIMEdge* iEdge, const EdgeFaces& iFaces,
                                      std::array<ZIMDataForInitNuplet, 2>& ioRecords,
                                      RecordOrientations& oOrientations) {
  // Filled slots are counted, not distinct faces: a face that the edge runs inside stands in both
  // slots and counts as two.
  const auto countOf = [](const std::array<ZIMFace*, 2>& iPair) { return (iPair[0] ? 1 : 0) + (iPair[1] ? 1 : 0); };
  const int nbCovered = countOf(iFaces.covered), nbSkin = countOf(iFaces.skin);

  // One face on a side goes to the first record with its orientation.
  ZIMDataForInitNuplet& first = ioRecords[0];
  if (nbCovered == 1) {
    // The single face may stand in either slot, and its orientation must be read from the same
    // one.
    const int slot = iFaces.covered[0] ? 0 : 1;
    first.relimitingFace = iFaces.covered[slot];
    oOrientations.covered[0] = iFaces.coveredOrientations[slot];
  }
  if (nbSkin == 1) {
    const int slot = iFaces.skin[0] ? 0 : 1;
    first.skinFace = iFaces.skin[slot];
    oOrientations.skin[0] = iFaces.skinOrientations[slot];
  }

  if (nbSkin != 1 && nbCovered != 1) {
    // Two faces, or none, on each side: a record for each pair of faces.
    const bool differentSkin = iFaces.skin[0] != iFaces.skin[1];
    // With two different faces on both sides the slots do not tell which skin face belongs to
    // which covered face, so pairing by slot is accepted only for a lay-down within tolerance.
    if (differentSkin && iFaces.covered[0] != iFaces.covered[1] && _LayDownToleranceFlag == 0) FailToPair(iEdge);
    for (int record : {0, 1}) {
      ioRecords[record].skinFace = iFaces.skin[record];
      ioRecords[record].relimitingFace = iFaces.covered[record];
      // Only the side whose faces differ keeps its orientations. Skin {F, F} with covered {G, H}
      // gives the records (F, G) and (F, H), with the covered orientations kept and none for F,
      // since the edge runs through F rather than along one side of it.
      oOrientations.skin[record] = differentSkin ? iFaces.skinOrientations[record] : kNoOrientation;
      oOrientations.covered[record] = differentSkin ? kNoOrientation : iFaces.coveredOrientations[record];
    }
    return 2;
  }
  if (!first.skinFace) {
    // Without any skin face both slots are null and compare equal, so the record keeps a null
    // face; EvalConvexity then finds no relimitation side and throws.
    if (iFaces.skin[0] != iFaces.skin[1] && _LayDownToleranceFlag == 0) FailToPair(iEdge);
    first.skinFace = iFaces.skin[0];
    oOrientations.skin[0] = kNoOrientation;
  }
  if (!first.relimitingFace) {
    if (iFaces.covered[0] == iFaces.covered[1] || _LayDownToleranceFlag != 0) {
      first.relimitingFace = iFaces.covered[0];
    } else {
      // The faces come in as const, so the assembly reorders a copy; its first slot is then the
      // face that goes with the skin.
      std::array<ZIMFace*, 2> covered = iFaces.covered;
      if (AssembleSkinFacesWithRelimFaces(_RelimitingShell, _RelimitingOrientation, iEdge, iFaces.relimitingEdge,
                                          covered, iFaces.skin) != AssemblyResult::kAssembled)
        FailToPair(iEdge);
      first.relimitingFace = covered[0];
    }
    oOrientations.covered[0] = kNoOrientation;
  }
  return 1;
}

// Stage and edge are recorded before the throw, so they are there for whoever catches it. The
// callers rely on not getting control back: they go on to use the pairing that has just failed.
void ZIMRelimTopOp::FailToPair(ZIMEdge* iEdge) {
  _Stage = Stage::kConvexity;
  _DiagnosisCells.Append(iEdge);
  ThrowInternalError(kCodeImpossibleState);
}

// Returns the skin link first and the relimiting link second; either may be null, and without a
// vertex both are.
std::array<ZIMCell*, 2> ZIMRelimTopOp::FindLinkCells(ZIMTopologicalOperator& ioContext, ZIMVertex* iVertex,
                                                     const EdgeFaces& iFaces, const ZIMDataForInitNuplet& iRecord) {
  // The cells that the vertex lies on tell through which cell each track leaves its face.
  ZIMListPtrZIMCell cells;
  if (iVertex) ioContext.GetAllCellSupports(iVertex, cells);
  ZIMCell *skinLink = nullptr, *relimitingLink = nullptr;
  for (ZIMCell* cell : cells) {
    if (ZIMVertex* host = ZIMCast<ZIMVertex>(cell)) {
      // A vertex at the end of the shell's edge is the stronger evidence: it sets the link even if
      // a host edge has already done so, and the link is the neighbouring edge in the record's
      // face. Host edges below fill only a link that is still empty.
      if (iFaces.skinEdge && _SkinShell->Contains(host) && host->IsOnBoundaryOf(iFaces.skinEdge)) {
        skinLink = GetAdjEdge(iFaces.skinEdge, host, iRecord.skinFace);
      } else if (iFaces.relimitingEdge && _RelimitingShell->Contains(host) &&
                 host->IsOnBoundaryOf(iFaces.relimitingEdge)) {
        relimitingLink = GetAdjEdge(iFaces.relimitingEdge, host, iRecord.relimitingFace);
      }
    } else if (ZIMEdge* hostEdge = ZIMCast<ZIMEdge>(cell)) {
      if (!skinLink && _SkinShell->Contains(hostEdge)) {
        skinLink = hostEdge;
      } else if (!relimitingLink && _RelimitingShell->Contains(hostEdge)) {
        relimitingLink = hostEdge;
      }
    }
  }
  return {skinLink, relimitingLink};
}

// Each end takes two neighbouring slots: the start 0 and 1, the end 2 and 3. The even slot joins
// the skin link with the relimiting face, the odd one the relimiting link with the skin face, so
// the faces must be paired before this runs.
void ZIMRelimTopOp::FillContacts(ZIMEdge* iEdge, const EdgeFaces& iFaces, ZIMDataForInitNuplet& ioRecord) {
  ZIMTopologicalOperator context(_Factory, ZIMTopData(_Config, _Journal), _Body);
  const std::array<ZIMVertex*, 2> vertices = {iEdge->GetStartVertex(), iEdge->GetEndVertex()};
  for (std::size_t end = 0; end < 2; ++end) {
    ZIMVertex* vertex = vertices[end];
    const auto [skinLink, relimitingLink] = FindLinkCells(context, vertex, iFaces, ioRecord);
    ioRecord.contacts[2 * end] = ZIMSupContact(vertex, skinLink, iEdge, ioRecord.relimitingFace, kContactNotComputed);
    ioRecord.contacts[2 * end + 1] =
        ZIMSupContact(vertex, relimitingLink, iEdge, ioRecord.skinFace, kContactNotComputed);
  }
}

// ---- Pairing a skin face with a relimiting face ---------------------------------------------------------------------

ZIMRelimTopOp::AssemblyResult ZIMRelimTopOp::AssembleSkinFacesWithRelimFaces(
    ZIMShell* iShell, short iShellOrientation, ZIMEdge* iEdge, ZIMEdge* iShellEdge,
    std::array<ZIMFace*, 2>& ioRelimFaces, const std::array<ZIMFace*, 2>& iSkinFaces) {
  // Both relimiting faces are required, since the work is to put the one that matches the skin
  // first. The skin faces are not tested: a missing one gives an empty crossing.
  ZIM_RETURN_IF_NULL(iEdge && iShellEdge && ioRelimFaces[0] && ioRelimFaces[1], AssemblyResult::kMissingInput);
  ZIMQRXOutput::GetOut() << "YKE_AssembleForInit" << std::endl;

  // The same end of both edges, and the initial edge's tangent there.
  const short relative = GetRelativeEdgeOrientation(iEdge, iShellEdge);
  ZIMVertex* vertex = iEdge->GetStartVertex();
  // When the edges run in opposite directions, the start of the initial edge corresponds to the
  // end of the shell's edge.
  ZIMVertex* shellVertex = relative == -1 ? iShellEdge->GetEndVertex() : iShellEdge->GetStartVertex();
  ZIMCrvParam param;
  ZIMMathVector tangent;
  ZIM_RETURN_IF_NULL(vertex && shellVertex && TopologicalBasic::GetGeometryOn(vertex, iEdge, param) &&
                         iEdge->EvalTangent(param, tangent),
                     AssemblyResult::kMissingInput);

  // The direction across the edge into the face, crossed with its matter normal.
  const auto crossingOf = [&](ZIMFace* iFace, ZIMEdge* iOn, short iShellSide, short iRelative) {
    ZIMMathVector normal;
    ZIMVertex* at = iOn == iEdge ? vertex : shellVertex;
    if (!iFace || !EvalOnCell(_Config, at, iOn, iFace, kCellDirection, nullptr, &normal)) return ZIMMathVector{};
    // The tangent is that of the initial edge for both edges. The side on a shell edge that runs
    // the other way refers to the opposite direction, so iRelative at -1 turns it back.
    const ZIMMathVector into = iOn->GetSideOnFace(iFace) * iRelative * Cross(normal, tangent);
    normal *= iShellSide;
    // For a unit normal square to a unit tangent this is the tangent itself, times the side,
    // iRelative and iShellSide. The crossings are thus signed copies of one vector, and their dot
    // products are 1 or -1.
    return Cross(into, normal);
  };
  std::array<ZIMMathVector, 2> skinCrossings, relimCrossings;
  for (int slot : {0, 1}) {
    ZIMFace* skin = iSkinFaces[slot];
    skinCrossings[slot] =
        crossingOf(skin, iEdge, static_cast<short>(GetSideFaceVsShell(_SkinShell, skin) * _SkinOrientation), 1);
    ZIMFace* relim = ioRelimFaces[slot];
    relimCrossings[slot] =
        crossingOf(relim, iShellEdge, static_cast<short>(-(GetSideFaceVsShell(iShell, relim) * iShellOrientation)),
                   relative == -1 ? -1 : 1);
  }
  // One skin face given twice, or a missing one, passes. With two different ones the order of the
  // relimiting faces is left untouched, and the callers treat the result as a failure.
  if (iSkinFaces[0] && iSkinFaces[1] && iSkinFaces[0] != iSkinFaces[1]) return AssemblyResult::kDifferentSkinFaces;

  const double small = ZIMGetTolerance(_Factory).GetScalarEpsilon();
  const double withFirst = Dot(skinCrossings[0], relimCrossings[0]);
  const double withSecond = Dot(skinCrossings[0], relimCrossings[1]);
  // The face whose crossing agrees with the skin's goes first: products of -1 and 1 swap the two,
  // 1 and -1 keep them.
  if (withFirst < small && withSecond > -small) std::swap(ioRelimFaces[0], ioRelimFaces[1]);
  return AssemblyResult::kAssembled;
}

// Looks in three places, from the closest relation to the loosest, and stops at the first that
// gives a face. On return both slots are filled, a single face standing in both; a null edge
// leaves both null, and finding nothing throws.
void ZIMRelimTopOp::GetSkinFaces(ZIMEdge* iEdge, std::array<ZIMFace*, 2>& oSkinFaces) {
  oSkinFaces = {};
  ZIM_RETURN_IF_NULL(iEdge);
  // Takes the first empty slot; a face that comes when both are filled is ignored.
  const auto fill = [&oSkinFaces](ZIMFace* iFace) {
    for (ZIMFace*& slot : oSkinFaces) {
      if (slot) continue;
      slot = iFace;
      return;
    }
  };
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, _SkinShell, _Body, faces, 2);
  for (ZIMFace* face : faces) {
    if (face) fill(face);
  }
  if (!oSkinFaces[1]) oSkinFaces[1] = oSkinFaces[0];
  if (oSkinFaces[0]) return;

  // An edge laid on the skin: the faces of the skin edges it lies along, else the skin face it lies inside.
  ZIMListPtrZIMCell supports;
  ZIMTopologicalOperator(_Factory, ZIMTopData(_Config, _Journal), _Body).GetAllCellSupports(iEdge, supports);
  for (ZIMCell* cell : supports) {
    ZIMEdge* host = ZIMCast<ZIMEdge>(cell);
    if (!host || !_SkinShell->Contains(host)) continue;
    // Cleared for each host edge, so that a face of the previous one cannot be taken again.
    faces[0] = faces[1] = nullptr;
    ZIMTopTools::GetBnddFacesOnShell(host, _SkinShell, _Body, faces, 2);
    for (ZIMFace* face : faces) {
      if (face) fill(face);
    }
  }
  for (ZIMCell* cell : supports) {
    ZIMFace* face = ZIMCast<ZIMFace>(cell);
    // The first skin face among the supports wins, and only if the host edges gave none.
    if (oSkinFaces[0] || !face || !_SkinShell->Owns(face)) continue;
    oSkinFaces = {face, face};
  }
  if (!oSkinFaces[0]) ThrowInternalError(kCodeImpossibleState);
  if (!oSkinFaces[1]) oSkinFaces[1] = oSkinFaces[0];
}

// ---- Faces and orientation of an initial section made without records ----------------------------------------------

void ZIMRelimTopOp::GetFacesAndOrientation(ZIMShell* iShell, short iShellOrientation, ZIMEdge* iEdge,
                                           std::array<ZIMFace*, 2>& ioRelimFaces, ZIMEdge* iShellEdge,
                                           short iEdgeOrientation, short& oSkinSide, short& oRelimitationSide,
                                           std::array<ZIMFace*, 2>& oSkinFaces) {
  // The outputs get their neutral values first, because the early returns below leave them as they
  // are.
  oSkinSide = kNoOrientation;
  oRelimitationSide = 0;
  oSkinFaces = {};
  // Dropping the second face here, in the caller's array, is what selects the simpler branch
  // below.
  if (!_NewInitForPadPocket) ioRelimFaces[1] = nullptr;

  GetSkinFaces(iEdge, oSkinFaces);
  // On side 0 the second of two skin faces is the one relimited.
  ZIMFace* skinFace = oSkinFaces[0];
  // This choice takes effect only in the branch with one relimiting face; with two of them,
  // different skin faces end in the throw below.
  if (oSkinFaces[0] && oSkinFaces[1] && oSkinFaces[0] != oSkinFaces[1] && _SideDirection == ZIMRelimInit::kConcaveSide)
    skinFace = oSkinFaces[1];

  Convexity convexity;
  if (ioRelimFaces[1]) {
    // May swap ioRelimFaces, which the caller sees too. The side on the shell's edge is read
    // afterwards because it must belong to the face that is now first.
    const AssemblyResult assembly =
        AssembleSkinFacesWithRelimFaces(iShell, iShellOrientation, iEdge, iShellEdge, ioRelimFaces, oSkinFaces);
    if (assembly == AssemblyResult::kDifferentSkinFaces) ThrowInternalError(kCodeImpossibleState);
    if (assembly != AssemblyResult::kAssembled) return;
    ZIM_RETURN_IF_NULL(iShellEdge && iEdge);
    // The shell's edge is seen from the initial edge; one that runs the same way leaves the face without orientation,
    // and a side that cannot be turned is taken as it is.
    const short side = iShellEdge->GetSideOnFace(ioRelimFaces[0]);
    const short relative = GetRelativeEdgeOrientation(iEdge, iShellEdge);
    const short shellEdgeOrientation =
        relative == 1 ? kNoOrientation : SideThroughRelativeOrientation(side, relative).value_or(side);
    convexity = EvalConvexity(iEdge, skinFace, iEdge->GetSideOnFace(skinFace), iShell, iShellOrientation,
                              ioRelimFaces[0], shellEdgeOrientation, false);
  } else {
    // Neither orientation is given. Outside the lay-down and align modes the side then comes from
    // the normals and the tangent, which need no orientation.
    convexity = EvalConvexity(iEdge, skinFace, kNoOrientation, iShell, iShellOrientation, ioRelimFaces[0],
                              kNoOrientation, false);
  }
  // The side was found for the direction in which the edge runs, so a reversed use turns it: 1
  // with orientation -1 gives -1. The skin side does not depend on that direction and is passed on
  // unchanged.
  oRelimitationSide = static_cast<short>(convexity.relimitationSide * iEdgeOrientation);
  oSkinSide = convexity.skinSide;
}
