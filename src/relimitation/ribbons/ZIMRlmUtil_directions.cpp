/*
 * Works out which way a relimitation runs on from a vertex where the relimiting face meets another
 * face. With a common edge, ComputePropagationDirection gives an orientation across a sharp edge,
 * and hands a smooth one to ChooseSmoothSide, which compares curvatures. Without one, the
 * direction comes from the intersection of the two surfaces, and a complement test then tells
 * which way along it is taken, or whether a second support takes the other.
 * CheckIfVertexAndCommonEdgeCanBeUsed drops a common edge that does not follow that intersection.
 * The relimiting face, the support kind and orientation, and the configuration's version levels
 * are read from the object throughout.
 */
#include <cmath>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurParam.h"
#include "geoops/analysis/compare_curvatures.h"
#include "math/constants.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "relimitation/ribbons/complement_test.h"
#include "relimitation/ribbons/extrapolation_candidates.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"
#include "topops/cell_measures.h"

namespace {

/// Half a degree: directions nearer than this are parallel, faces that turn less meet smoothly.
constexpr double kTangentAngle = ZIMHalfDegree;

/// The direction reversed; a direction is never zero.
ZIMMathDirection Reversed(const ZIMMathDirection& iDirection) { return -iDirection; }

}  // namespace

// The answer comes in one of two outputs: oOrientation for a sharp edge, oSmoothSide for a smooth
// one. Both keep their neutral values when the edge is smooth and the curvatures do not decide.
void ZIMRlmUtil::ComputePropagationDirection(ZIMVertex* iVertex, ZIMFace* iFace, int& oOrientation,
                                             ZIMTopSharpness& oSharpness, ZIMEdge* iCommonEdge, int& oSmoothSide) {
  oOrientation = 0;
  oSmoothSide = ZIMExtrapolationCandidates::kNoSmoothSide;
  oSharpness = ZIMTopSharpness{};
  if (!iCommonEdge) ThrowInternalError(kCodeImpossibleState);
  // The sense of the loop is read from this side below, so any answer but left or right is
  // refused.
  const short onFace = iCommonEdge->GetSideOnFace(_RelimitingFace);
  if (onFace != kSideLeft && onFace != kSideRight) ThrowInternalError(kCodeImpossibleState);

  GetGlobalSharpness(_Config, iCommonEdge, _RelimitingFace, iFace, oSharpness);
  const bool isStart = iCommonEdge->GetStartVertex() == iVertex;
  const bool isEnd = iCommonEdge->GetEndVertex() == iVertex;
  if (!isStart && !isEnd) ThrowInternalError(kCodeImpossibleState);

  // The faces may meet smoothly at the vertex although the edge is sharp elsewhere.
  ZIMCrvParam atVertex;
  TopologicalBasic::GetGeometryOn(iVertex, iCommonEdge, atVertex);
  ZIMTopSharpness local;
  iCommonEdge->EvalSharpness(atVertex, _RelimitingFace, iFace, &local, nullptr, nullptr, kTangentAngle);

  // Along the common edge away from the vertex, in the sense of the relimiting face's loop.
  int along = (isEnd && onFace == kSideLeft) || (isStart && onFace == kSideRight) ? kForward : kBackward;
  // With the edge on the left of the relimiting face and the vertex at its end, along is kForward;
  // at its start it is kBackward. A complementary face lies on the other side, so the sense turns.
  // A closed edge, which both starts and ends at the vertex, gives kForward on either side before
  // that turn.
  if (_ComplementaryFace) along = -along;

  bool isSmooth = oSharpness.kind == kSmooth;
  // Only the branch taken below changes here: oSharpness still reports the sharpness of the whole
  // edge, so a caller can receive a sharp edge together with a zero orientation.
  if (!isSmooth && local.kind == kSmooth &&
      HasLevel(ZIMQRXVersionLevel_Rib_Relim_PropagDirectionOnSmoothExtrapolationVertex, _Config,
               "ZIMRlmUtil::ComputePropagationDirection")) {
    isSmooth = true;
    if (ZIMTopRibObject::GetTraceOption()) ZIMQRXOutput::GetOut() << "YKE_EXTRAPOLFROMSMOOTHVERTEX\n";
  }
  if (!isSmooth) {
    // Only a concave edge turns the sense; any other convexity keeps it. For along = 1, concave
    // gives -1.
    oOrientation = oSharpness.convexity == kConcaveEdge ? -along : along;
    return;
  }

  ChooseSmoothSide(iVertex, iFace, iCommonEdge, along, oSmoothSide);
}

// Writes oSmoothSide only when one curvature is strictly greater within the tolerance. On equal
// curvatures, or without a tool, body or factory, the caller's initial value stays.
void ZIMRlmUtil::ChooseSmoothSide(ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iCommonEdge, int iAlong,
                                  int& oSmoothSide) {
  // Across a smooth edge the face that bends more decides on which side the relimitation goes on.
  ZIMMathPoint point;
  ZIMMathVector tangent;
  ZIMMathVector normal;
  if (!EvalOnCell(_Config, iVertex, iCommonEdge, iCommonEdge, kCellDirection, &point, &tangent) ||
      !EvalOnCell(_Config, iVertex, iCommonEdge, _RelimitingFace, kCellDirection, &point, &normal))
    ThrowInternalError(kCodeImpossibleState);
  // Both curvatures are measured in the same direction across the edge and against this same
  // oriented normal; otherwise their values could not be compared.
  normal = normal * static_cast<double>(_FaceOrientation * _SupportOrientation);
  const ZIMMathVector across = Cross(tangent, normal);
  const double ofRelimiting = GetCurvatureOfFace(_Config, _RelimitingFace, _RelimitingFace, iVertex, across, normal);
  const double ofFace = GetCurvatureOfFace(_Config, iFace, iFace, iVertex, across, normal);
  ZIM_RETURN_IF_NULL(_Tool);
  ZIMBody* body = _Tool->GetCreationBody();
  ZIMGeoFactory* factory = body ? body->GetFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory);
  switch (CompareCurvaturesWithDefaultTol(ofRelimiting, ofFace, factory)) {
    case ZIMCurvatureOrder::kFirstGreater: oSmoothSide = iAlong; break;
    case ZIMCurvatureOrder::kSecondGreater: oSmoothSide = -iAlong; break;
    case ZIMCurvatureOrder::kEqual: break;
  }
}

// Answers true only when a second support was added. False covers both a single support and a
// failure to find the direction, after which ioSupports has been cleared.
bool ZIMRlmUtil::ComputePropagationDirectionWithoutCommonEdge(ZIMVertex* iVertex, ZIMEdge* iE1, ZIMEdge* iE2,
                                                              ZIMEdge* iRecordEdge, ZIMFace* iFace, bool iIsShellFace,
                                                              NewSupports& ioSupports) {
  ZIM_RETURN_IF_NULL(!ioSupports.supports.empty() && ioSupports.supports.front() && _RelimitingFace && iFace, false);
  ZIMTopRibSupport& support = *ioSupports.supports.front();
  // A working copy that the next call may set to -1; the support itself changes only through
  // SetOrientation below.
  int orientation = support.GetOrientation();
  if (!SetDirectionWhereSurfacesMeet(iVertex, iE2, iRecordEdge, iFace, orientation, ioSupports)) return false;
  const int complement = ComplementAlongDirection(iVertex, iE1, iE2, iFace, ioSupports.directions.front());

  // Along the border both ways are open: a second support takes the other one.
  const int kind = static_cast<int>(_SupportKind);
  // The complement is a set of bits: kSolConfused tells that the direction runs along the border,
  // and the bit of the support kind selects which way the first support takes.
  bool isSecondAdded = false;
  if ((complement & kSolConfused) && HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, _Config) &&
      (iIsShellFace || HasLevel(ZIMQRXVersionLevel_Relim_Compl_DiffDomains_DuplicConfSupp, _Config))) {
    auto copy = std::make_unique<ZIMTopRibSupport>(support);
    // Copied before the first direction may be reversed below; taken afterwards, both supports
    // would run the same way.
    ZIMMathDirection other = ioSupports.directions.front();
    if (!(complement & kind)) {
      copy->SetOrientation(-orientation);
    } else {
      other = Reversed(other);
      support.SetOrientation(-orientation);
      copy->SetOrientation(orientation);
    }
    // The four lists run in parallel, one entry for each support, so they must grow together.
    ioSupports.supports.push_back(std::move(copy));
    ioSupports.orientations.Append(ioSupports.orientations.Last());
    ioSupports.isForced.push_back(true);
    ioSupports.directions.push_back(other);
    isSecondAdded = true;
  }
  // The direction as found goes with the opposite orientation, the reversed one with the
  // orientation kept. For a support of orientation 1 and no sharp meeting, a missing kind bit
  // leaves the first support at 1 on the reversed direction, and an added copy gets -1 on the
  // direction found. With the bit set, the two exchange roles.
  if (!(complement & kind))
    ioSupports.directions.front() = Reversed(ioSupports.directions.front());
  else if (!isSecondAdded)
    support.SetOrientation(-orientation);
  return isSecondAdded;
}

bool ZIMRlmUtil::SetDirectionWhereSurfacesMeet(ZIMVertex* iVertex, ZIMEdge* iE2, ZIMEdge* iRecordEdge, ZIMFace* iFace,
                                               int& ioOrientation, NewSupports& ioSupports) {
  const int utilOrientation =
      _SupportKind == SupportKind::kMadeByCompletion ? -_SupportOrientation : _SupportOrientation;
  short onRelimiting = 0;
  short onFace = 0;
  ZIMSurface* relimitingSurface = _RelimitingFace->GetSurface(&onRelimiting);
  ZIMSurface* faceSurface = iFace->GetSurface(&onFace);
  const int relimitingSign = onRelimiting * utilOrientation;
  // Taken with the incoming orientation, before a sharp meeting overwrites it with -1.
  const int faceSign = onFace * ioOrientation;

  ZIMSurParam onRelimitingParam;
  ZIMSurParam onFaceParam;
  TopologicalBasic::GetGeometryOn(_Config, _RelimitingFace, iE2, iVertex, onRelimitingParam);
  TopologicalBasic::GetGeometryOn(_Config, iFace, iRecordEdge, iVertex, onFaceParam);

  ZIMMathDirection directions[2];
  ZIMTopSharpness sharpness;
  // Anything but exactly one solution counts as a failure, and the supports are emptied so that
  // none is left with a stale direction.
  if (GetInitDataOnIntersection(relimitingSurface, onRelimitingParam, faceSurface, onFaceParam, directions, sharpness,
                                _Config) != 1) {
    ioSupports.Clear();
    return false;
  }
  if (ioSupports.directions.empty()) ioSupports.directions.emplace_back();
  ZIMMathDirection& direction = ioSupports.directions.front();
  direction = directions[0];
  if (sharpness.kind == kSharp) {
    ioOrientation = -1;
    // Signs 1 and -1 multiply to -1 and reverse the direction; two equal signs keep it.
    if (relimitingSign * faceSign == -1) direction = Reversed(direction);
    ioSupports.orientations.Last() = -1;
  }
  // Applied after the sharp case, so for a shell support the two reversals can cancel out.
  if (_SupportKind == SupportKind::kOnShell) direction = Reversed(direction);
  return true;
}

// Tries further tests only while the answer is exactly kSolConfused; a value that carries other
// bits as well is returned at once.
int ZIMRlmUtil::ComplementAlongDirection(ZIMVertex* iVertex, ZIMEdge* iE1, ZIMEdge* iE2, ZIMFace* iFace,
                                         ZIMMathDirection& ioDirection) const {
  int complement = CheckIfComplementNeeded(_Config, iVertex, _RelimitingFace, iE1, nullptr, nullptr, ioDirection);
  if (complement != kSolConfused) return complement;
  // At this level the answer may still be confused, and the caller relies on that to add the
  // second support.
  if (HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, _Config,
               "QRX_Versionning_RibRelim4Aretes. ZIMRlmUtil::ComputePropagationDirectionWithoutCommonEdge"))
    return CheckIfComplementNeeded(_Config, iVertex, _RelimitingFace, iE1, iE2, nullptr, ioDirection);
  complement = CheckIfComplementNeeded(_Config, iVertex, iE1, _RelimitingFace, iFace, ioDirection, _RelimitingBody);
  if (complement == kSolConfused)
    complement = CheckIfComplementNeeded(_Config, iVertex, _RelimitingFace, iE1, iE2, nullptr, ioDirection);
  return complement;
}

// Sets ioCommonEdge to null only when the intersection direction is found and the edge clearly
// departs from it. Whenever the comparison cannot be made, the edge is kept.
void ZIMRlmUtil::CheckIfVertexAndCommonEdgeCanBeUsed(ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iEdge,
                                                     const ZIMRlmFaceData* iRecord, ZIMEdge*& ioCommonEdge) {
  ZIMLoopExtension* extension = _RelimitingSupport ? _RelimitingSupport->GetLoopExtension() : nullptr;
  if (!extension || !ioCommonEdge || extension->UseCommonEdgeForVertex(iVertex, ioCommonEdge)) return;
  ZIM_RETURN_IF_NULL(iVertex && iFace && iEdge && iRecord && iRecord->face);

  // The common edge serves only where the two surfaces meet along it.
  ZIMSurParam onFace;
  ZIMSurParam onRecordFace;
  TopologicalBasic::GetGeometryOn(_Config, iFace, iEdge, iVertex, onFace);
  TopologicalBasic::GetGeometryOn(_Config, iRecord->face, iRecord->firstEdge, iVertex, onRecordFace);
  ZIMMathDirection directions[2];
  ZIMTopSharpness sharpness;
  if (GetInitDataOnIntersection(iFace->GetSurface(), onFace, iRecord->face->GetSurface(), onRecordFace, directions,
                                sharpness, _Config) != 1)
    return;
  ZIMMathPoint point;
  ZIMMathVector tangent;
  if (!EvalOnCell(_Config, iVertex, ioCommonEdge, ioCommonEdge, kCellDirection, &point, &tangent)) return;
  const double angle = tangent.GetAngleTo(directions[0]);
  // The intersection direction has no preferred sense, so angles near zero and near a half turn
  // both count as parallel. At 179.8 degrees the edge is kept, being 0.2 from a half turn; at 3
  // degrees it is dropped.
  if (std::abs(angle) >= kTangentAngle && std::abs(angle - ZIMPI) >= kTangentAngle) ioCommonEdge = nullptr;
}
