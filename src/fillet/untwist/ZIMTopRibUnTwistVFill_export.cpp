// The export of a run of fillet sections as filling faces: the boundary handed to the fill function, the orientation
// of the faces it makes, and their place on the sections.

#include <array>
#include <memory>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/blend/blend_section.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/hermetisation.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topops/ZIMTopFillingInput.h"

namespace {

constexpr int kTransversalSide = ZIMTopFillingInput::kTransversalSide;
constexpr int kTrackSide = ZIMTopFillingInput::kTrackSide;

/// Whether the face's orientation in the body can be found, and that orientation.
bool OrientationInBody(const ZIMFace* iFace, const ZIMBody* iBody, short& oOrientation) {
  ZIMListPtrZIMDomain domains;
  ZIMList<short> orientations;
  iFace->GetDomainsInBody(iBody, domains, orientations);
  if (orientations.IsEmpty()) return false;
  oOrientation = orientations.First();
  return true;
}

/// A vertex inside a transversal edge that cuts a neighbouring face, to be put back onto the edge's curve after the
/// fill, which may replace that curve.
struct CuttingPoint {
  ZIMVertex* vertex;
  ZIMEdge* edge;
  ZIMEdgeCurve* curve;
};

/// The first of iFaces that iTrack bounds, or null when it bounds none.
ZIMFace* FirstFaceBoundedBy(ZIMEdge& iTrack, ZIMListPtrZIMFace& iFaces) {
  for (ZIMFace* candidate : iFaces)
    if (candidate && iTrack.GetSideOnFace(candidate) != kSideUnknown) return candidate;
  return nullptr;
}

/// The work of one ExportByFill.
struct FillExport {
  ZIMBlendRib* rib;
  int first;
  int last;
  std::array<int, 2> positions;
  const ZIMRawCollint& surfaces;
  ZIMBody* body;
  ZIMShell* shell;
  ZIMFillFunction fillFunction;
  ZIMQRXJournalList* journal;
  ZIMQRXJournalList* partingJournal;
  bool orientation;
  bool localInner;
  const std::vector<double>* tolerances;
  ZIMListPtrZIMEdge* endEdges;
  ZIMListPtrZIMFace* endFaces;

  ZIMBlendMacroTool* macroTool = nullptr;
  ZIMGeoFactory* factory = nullptr;
  ZIMSoftwareConfiguration* config = nullptr;
  std::unique_ptr<ZIMTopFillingInput> input = {};
  std::unique_ptr<ZIMQRXJournalList> privateJournal = {};
  /// The supports of the boundary, the sources of the filling faces in the journal.
  ZIMListPtrZIMGeometry inputCells = {};
  /// The track edges appended so far.
  ZIMListPtrZIMEdge trackEdges = {};
  bool wholeClosed = false;
  bool r15sp1 = false;

  /// The first track met on each of the two positions.
  std::array<ZIMCell*, 2> referenceTracks{};
  /// The first transversal edge appended with a neighbouring face, and that face.
  ZIMEdge* referenceEdge = nullptr;
  ZIMFace* referenceFace = nullptr;
  bool startSideAppended = false;
  ZIMEdge* closingEdge = nullptr;
  std::vector<CuttingPoint> cuttingPoints = {};
  ZIMListPtrZIMFace faces = {};

  ZIMBlendNuplet* Section(int iIndex) const { return BlendSectionAt(*rib, iIndex); }
  int Next(int iIndex) const { return rib->GetAdjacentNupletIndex(kForward, iIndex, true); }

  void BuildInput();
  void AddTracks(int iIndex, ZIMBlendNuplet* iNuplet);
  void HermetiseWith(ZIMBlendNuplet* iBefore, int iBeforeIndex, ZIMBlendNuplet* iAfter, int iAfterIndex, int iPosition);
  void AddEnd(int iIndex, ZIMBlendNuplet* iNuplet, int iDir);
  bool AddTransversals(ZIMBlendNuplet* iAdjacent, int iDir, int iSideIndex);
  /// Keeps the vertices that cut the transversal edge in the face, with the edge curve they lie on.
  void NoteCuttingPoints(ZIMFace* iFace, ZIMEdge* iTransversal);
  void AddClosingEdge(int iIndex, ZIMBlendNuplet* iNuplet, ZIMBlendNuplet* iAdjacent, int iDir, int iSideIndex);
  void PrepareLocalInner();
  bool OrientFaces();
  bool IsReversedByGeometry(ZIMFace* iFace, short& oShellOrientation);
  void RestoreCuttingPoints();
  void SetFacesOnSections();
  /// The filling faces that the section's track on support iLeft bounds, else those that its track on iRight bounds.
  ZIMListPtrZIMFace FacesBoundedByTracks(ZIMBlendNuplet& iSection, int iLeft, int iRight) const;
};

/// The boundary: the tracks on both positions over the range, and an end at each side.
void FillExport::BuildInput() {
  for (int index = first;;) {
    ZIMBlendNuplet* nuplet = Section(index);
    ZIM_RETURN_IF_NULL(nuplet);
    rib->SplitTrackOnNuplet(kBackward, index, true, false, nullptr);
    rib->SplitTrackOnNuplet(kForward, index, true, false, nullptr);
    rib->FixDegeneratedTracks(index, index, true);
    nuplet->RemoveExtraNuplets();

    AddTracks(index, nuplet);
    if (index == first) AddEnd(index, nuplet, kBackward);
    if (index == last) AddEnd(index, nuplet, kForward);
    if (index == last) break;
    const int next = Next(index);
    if (next == 0) break;
    index = next;
  }
}

void FillExport::AddTracks(int iIndex, ZIMBlendNuplet* iNuplet) {
  for (int side = 0; side < 2; ++side) {
    const int position = positions[side];
    if (position < 1 || position > iNuplet->GetDimension()) ThrowInternalError(kCodeBadSupportIndex);
    ZIMTopRibSupport* support = iNuplet->GetSupp(position);
    int trackOrientation = 1;
    ZIMCell* track = iNuplet->GetTrack(position, &trackOrientation);
    ZIMCell* cell = support->GetSuppCell();
    ZIMFace* face = nullptr;
    if (!(support->GetSolType() & kSolOut) && macroTool->GetEdgeSharpnessOnSupport(position) == kSmoothTracks)
      face = ZIMCast<ZIMFace>(cell);

    if (auto* edge = ZIMCast<ZIMEdge>(track)) {
      // Sections that share a track edge (an exported one is not split) give it once: each edge of the boundary
      // bounds exactly one side of the hole.
      if (!trackEdges.Contains(edge)) {
        trackEdges.Append(edge);
        input->Append(edge, static_cast<short>(trackOrientation), face, kTrackSide, side + 1);
      }
      if (face && r15sp1 && journal && partingJournal && journal != partingJournal) {
        // The fill is tangent to the face that carries the track; the journal names it as it was before the parting
        // cut it.
        ZIMListPtrZIMGeometry ancestors;
        partingJournal->FindFirsts(face, ancestors, ZIMQRXJournalRequest::kImages);
        if (ancestors.Size() != 1) ThrowInternalError(kCodeBadArgument);
        face = ZIMCast<ZIMFace>(ancestors[1]);
      }
      if (face)
        inputCells.AppendIfAbsent(face);
      else if (r15sp1 && ZIMCast<ZIMEdge>(cell))
        inputCells.AppendIfAbsent(cell);
    }
    if (!referenceTracks[side]) referenceTracks[side] = track;

    if (r15sp1) {
      const int previous = rib->GetAdjacentNupletIndex(kBackward, iIndex, true);
      HermetiseWith(Section(previous), previous, iNuplet, iIndex, position);
      if (iIndex == last) {
        const int next = Next(iIndex);
        HermetiseWith(iNuplet, iIndex, Section(next), next, position);
      }
    }
  }
}

/// Closes the gap between the tracks of two neighbouring sections on a position, when there is one.
void FillExport::HermetiseWith(ZIMBlendNuplet* iBefore, int iBeforeIndex, ZIMBlendNuplet* iAfter, int iAfterIndex,
                               int iPosition) {
  if (!iBefore || !iAfter || iBefore == iAfter) return;
  if (!iBefore->ReadGeoNuplet() || !iAfter->ReadGeoNuplet()) return;
  if (!iBefore->GetConnectPiece() || !iAfter->GetConnectPiece()) return;
  if (iPosition > iBefore->GetDimension() || iPosition > iAfter->GetDimension()) return;
  ZIMPointOnEdgeCurve* end = iBefore->GetEndPointOnEdgeCurve(kForward, iPosition);
  ZIMPointOnEdgeCurve* start = iAfter->GetEndPointOnEdgeCurve(kBackward, iPosition);
  if (!end || !start) return;
  if (end->GetMathPoint().DistanceTo(start->GetMathPoint()) <= factory->GetResolution()) return;
  ComputeHermetizationOnCommonSupport({rib, iBeforeIndex, iPosition, kForward},
                                      {rib, iAfterIndex, iPosition, kBackward}, ZIMHermetisationMode::kDeform);
}

/// One end of the range: the transversal edges of the neighbouring section, else the end edges given, else a closing
/// edge along the section.
void FillExport::AddEnd(int iIndex, ZIMBlendNuplet* iNuplet, int iDir) {
  const int sideIndex = iDir == kBackward ? 1 : (startSideAppended ? 2 : 1);
  const int adjacentIndex = rib->GetAdjacentNupletIndex(iDir, iIndex, true);
  ZIMBlendNuplet* adjacent = Section(adjacentIndex);
  bool handled = false;
  if (adjacent && !wholeClosed) handled = AddTransversals(adjacent, iDir, sideIndex);
  if (handled) return;

  if (endEdges && !endEdges->IsEmpty()) {
    for (int index = 1; index <= endEdges->Size(); ++index) {
      ZIMFace* face = endFaces && index <= endFaces->Size() ? (*endFaces)[index] : nullptr;
      input->Append((*endEdges)[index], 1, face, kTransversalSide, sideIndex);
    }
    if (iDir == kBackward) startSideAppended = true;
    return;
  }
  if (wholeClosed && iDir == kForward) {
    // One closing edge serves both ends of a whole closed ribbon.
    if (closingEdge) input->Append(closingEdge, 1, nullptr, kTransversalSide, sideIndex);
    return;
  }
  AddClosingEdge(iIndex, iNuplet, adjacent, iDir, sideIndex);
}

/// The transversal edges of the neighbouring section, one per blend surface; true when the end is handled.
bool FillExport::AddTransversals(ZIMBlendNuplet* iAdjacent, int iDir, int iSideIndex) {
  bool handled = false;
  int sign = positions[0] < positions[1] ? 1 : -1;
  const bool readCutting =
      HasLevel(ZIMQRXVersionLevel_VariableFillet_NewTwistDetection, config,
               "ZIMTopRibUnTwistVFill::ExportByFill according to VariableFillet_NewTwistDetection") ||
      macroTool->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth;
  // The sharpness of rank 0, the macro tool's own: support 0, the guide, never rolls.
  const bool useFace = macroTool->GetEdgeSharpness(0) == kSmoothTracks ||
                       HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP2, config,
                                "ZIMTopRibUnTwistVFill::ExportByFill according to Fillet_UnTwistR15SP2");
  for (int rank = 1; rank <= surfaces.Size(); ++rank) {
    int left = 0, right = 0;
    macroTool->GetSurfBrdr(surfaces[rank], left, right);
    ZIMEdge* transversal = nullptr;
    ZIMVertex *vertex1 = nullptr, *vertex2 = nullptr;
    iAdjacent->GetTransEdge(-iDir, left, right, transversal, vertex1, vertex2);
    ZIMFace* face = iAdjacent->GetFace(left, right);
    if (transversal && face && readCutting) NoteCuttingPoints(face, transversal);
    if (transversal || (vertex1 && vertex1 == vertex2)) handled = true;
    if (!useFace) face = nullptr;
    if (!transversal) continue;
    if (rank == 1) {
      if (left != positions[0]) ThrowInternalError(kCodeBadSectionIndex);
      if (transversal->GetStartVertex() != vertex1) sign = -sign;
    }
    input->Append(transversal, static_cast<short>(sign), face, kTransversalSide, iSideIndex);
    if (iDir == kBackward) startSideAppended = true;
    if (face && !referenceEdge) {
      referenceEdge = transversal;
      referenceFace = face;
    }
  }
  return handled;
}

void FillExport::NoteCuttingPoints(ZIMFace* iFace, ZIMEdge* iTransversal) {
  ZIMListPtrZIMCell cells;
  macroTool->GetTopologicalOperator()->DumpCutting(iFace, iTransversal, cells);
  for (ZIMCell* cell : cells) {
    auto* vertex = ZIMCast<ZIMVertex>(cell);
    ZIMPointOnEdgeCurve* point = vertex ? TopologicalBasic::GetGeometryOn(vertex, iTransversal) : nullptr;
    if (point) cuttingPoints.push_back({vertex, iTransversal, point->GetEdgeCurve()});
  }
}

/// A new edge of the body along the section's isoparametric curve between the end vertices on both positions.
void FillExport::AddClosingEdge(int iIndex, ZIMBlendNuplet* iNuplet, ZIMBlendNuplet* iAdjacent, int iDir,
                                int iSideIndex) {
  // Seen from the neighbour, the end lies at its other side.
  ZIMBlendNuplet* owner = iAdjacent ? iAdjacent : iNuplet;
  const int end = iAdjacent ? -iDir : iDir;
  (void)iIndex;
  ZIMVertex* vertex1 = owner->GetEndVertex(end, positions[0]);
  ZIMVertex* vertex2 = owner->GetEndVertex(end, positions[1]);
  if (!vertex1 || !vertex2 || vertex1 == vertex2) return;

  ZIMCrvParam param;
  int reference = 0;
  owner->GetEndParam(end, param, &reference);
  ZIMCurve* curve = nullptr;
  ZIMCrvLimits limits;
  short curveOrientation = 1;
  if (!owner->GetIsoparametricCurve(reference, param, positions[0], positions[1], curve, limits, curveOrientation) ||
      !curve)
    return;

  ZIMEdge* edge = body->CreateEdge();
  ZIM_RETURN_IF_NULL(edge);
  ZIMEdgeCurve* simCurve = factory->CreateSimCurve(curve);
  edge->SetCurve(simCurve, curveOrientation);
  ZIMCrvParam low, high;
  limits.GetExtremities(low, high);
  ZIMPointOnEdgeCurve* startPoint = factory->CreatePointOnEdgeCurve(simCurve, low);
  ZIMPointOnEdgeCurve* endPoint = factory->CreatePointOnEdgeCurve(simCurve, high);
  if (curveOrientation == -1) std::swap(startPoint, endPoint);
  if (ZIMMacroPoint* point = vertex1->GetMacroPoint()) point->AddPoint(startPoint);
  if (ZIMMacroPoint* point = vertex2->GetMacroPoint()) point->AddPoint(endPoint);
  edge->SetVertex(vertex1, kSideStart, startPoint);
  edge->SetVertex(vertex2, kSideEnd, endPoint);
  if (ZIMTopRibObject::GetCheckOption()) edge->Check();

  input->Append(edge, 1, nullptr, kTransversalSide, iSideIndex);
  if (iDir == kBackward) {
    startSideAppended = true;
    closingEdge = edge;
  }
}

/// The local fill of an inner twist is cut along the twist first; the reference edge stays first on its side.
void FillExport::PrepareLocalInner() {
  if (macroTool->GetContinuityMode() == ZIMBlendParams::kContinuitySmooth) input->SetAdvancedParabola();
  input->ForceComputeOfCuttingCurve(0);
  input->ComputeCuttingCurveSplitEdgesThenDisconnect();
  if (!referenceEdge) return;
  for (const ZIMTopFillingInput::Boundary& boundary : input->GetBoundaries()) {
    if (boundary.sideType != kTransversalSide || boundary.edge != referenceEdge) continue;
    ZIMListPtrZIMEdge sideEdges;
    input->GetEdges(kTransversalSide, boundary.sideIndex, sideEdges);
    if (!sideEdges.IsEmpty()) referenceEdge = sideEdges.First();
    break;
  }
}

/// Gives each filling face the orientation of the skin, and its place in the shell. False for a null face.
bool FillExport::OrientFaces() {
  short o1 = 1;
  bool decided = false;
  bool reversed = false;
  if (referenceEdge && referenceFace && OrientationInBody(referenceFace, body, o1)) {
    for (ZIMFace* face : faces) {
      short sideInFill = 0;
      if (!face || !referenceEdge->GetSideOnFace(face, &sideInFill)) continue;
      reversed = referenceEdge->GetSideOnFace(referenceFace) == sideInFill;
      short own = 1;
      if (OrientationInBody(face, body, own) && own != o1) reversed = !reversed;
      decided = true;
      break;
    }
  }

  for (int rank = 1; rank <= faces.Size(); ++rank) {
    ZIMFace* face = faces[rank];
    ZIM_RETURN_IF_NULL(face, false);
    short o2 = 1;
    bool faceReversed = reversed;
    if (decided) {
      OrientationInBody(face, body, o2);
    } else {
      faceReversed = IsReversedByGeometry(faces.Size() == 1 ? face : nullptr, o2);
    }
    if (faceReversed == (o2 == o1)) {
      face->Invert();
    }
    if (shell->Contains(face)) shell->RemoveCell(face);
    shell->AddCell(face, o1);
    if (journal) journal->ReportCreation(inputCells, face);
  }
  return true;
}

/// The side of the skin, from the normals of the filling face at the middle of the two reference tracks. With several
/// faces (iFace null), each track is read on the first face that it bounds. oShellOrientation gets the orientation of
/// the face of the second track in the shell (1 when it is not in it).
bool FillExport::IsReversedByGeometry(ZIMFace* iFace, short& oShellOrientation) {
  std::array<ZIMMathPoint, 2> points;
  std::array<ZIMMathVector, 2> normals;
  for (int side = 0; side < 2; ++side) {
    auto* track = ZIMCast<ZIMEdge>(referenceTracks[side]);
    if (!track) {
      input.reset();
      ThrowInternalError(kCodeBadSectionIndex);
    }
    ZIMFace* face = iFace ? iFace : FirstFaceBoundedBy(*track, faces);
    if (!face) ThrowInternalError(kCodeBadTopology);
    oShellOrientation = 1;
    shell->Owns(face, &oShellOrientation);
    ZIMCrvParam low, high;
    ZIMPCurve* pcurve = track->GetPCurve(face, kSideUnknown, nullptr, &low, &high);
    if (!pcurve || !EvalOnFace(face, pcurve->EvalSurParam(ZIMCrvParam(0.5, low, high)), kCellPointAndDirection,
                               &points[side], &normals[side]))
      ThrowInternalError(kCodeBadTopology);
  }
  const ZIMMathPoint middle = points[0] + (points[1] - points[0]) * 0.5;
  const double value =
      -Dot(Cross(middle - points[0], normals[0]), Cross(normals[0] + normals[1], normals[0])) * oShellOrientation;
  return orientation ? value > 0 : value <= 0;
}

void FillExport::RestoreCuttingPoints() {
  for (const CuttingPoint& cutting : cuttingPoints) {
    ZIMEdgeCurve* current = cutting.edge->GetCurve();
    if (!current || current == cutting.curve) continue;
    ZIMPointOnEdgeCurve* point = TopologicalBasic::GetGeometryOn(cutting.vertex, cutting.edge);
    ZIMMacroPoint* macroPoint = cutting.vertex->GetMacroPoint();
    if (point || !macroPoint) continue;
    ZIMCrvParam foot;
    if (!ZIMTopRibDistanceMin(factory, macroPoint->GetMathPoint(), current, foot)) continue;
    macroPoint->AddPoint(factory->CreatePointOnEdgeCurve(current, foot));
  }
}

/// The filling faces replace the faces of the sections that their tracks bound.
void FillExport::SetFacesOnSections() {
  const bool update = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP1, config,
                               "ZIMTopRibUnTwistVFill::ExportByFill according to Fillet_R17SP1");
  for (int index = first;;) {
    ZIMBlendNuplet* nuplet = Section(index);
    if (!nuplet) break;
    for (int surface : surfaces) {
      int left = 0, right = 0;
      macroTool->GetSurfBrdr(surface, left, right);
      const ZIMListPtrZIMFace bounded = FacesBoundedByTracks(*nuplet, left, right);
      if (bounded.IsEmpty()) continue;
      rib->RemoveFaces(index, journal, surface);
      nuplet->SetFace(bounded, left, right);
    }
    nuplet->SetTwisted(ZIMBlendNuplet::kNotTwisted);
    if (ZIMBlendGeoNuplet* geometry = nuplet->GetBlendGeoNuplet())
      if (!geometry->IsSurfaceTwistChecked()) geometry->SetSurfaceTwistChecked(true);
    if (update) nuplet->UpdateWithJournal(privateJournal.get(), ZIMListPtrZIMEdge(), nullptr);
    if (index == last) break;
    const int next = Next(index);
    if (next == 0) break;
    index = next;
  }
}

ZIMListPtrZIMFace FillExport::FacesBoundedByTracks(ZIMBlendNuplet& iSection, int iLeft, int iRight) const {
  ZIMListPtrZIMFace bounded;
  for (int position : {iLeft, iRight}) {
    auto* track = ZIMCast<ZIMEdge>(iSection.GetTrack(position));
    if (!track) continue;
    for (ZIMFace* face : faces)
      if (face && track->GetSideOnFace(face) != kSideUnknown) bounded.AppendIfAbsent(face);
    if (!bounded.IsEmpty()) break;
  }
  return bounded;
}

}  // namespace

bool ZIMTopRibUnTwistVFill::ExportRibByFill(ZIMBlendRib* iRib, int iFirst, int iLast, ZIMBody* iBody, ZIMShell* iShell,
                                            ZIMFillFunction iFillFunction, ZIMQRXJournalList* iJournal,
                                            ZIMQRXJournalList* iPartingJournal, bool iOrientation, bool iLocalInner,
                                            const std::vector<double>* iTolerances, ZIMListPtrZIMEdge* iEndEdges,
                                            ZIMListPtrZIMFace* iEndFaces, int* oFailure) {
  ZIM_RETURN_IF_NULL(iRib, false);
  ZIMBlendMacroTool* macroTool = iRib->GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  // The both-sides draft fills each of its blend surfaces apart.
  if (macroTool->GetBlendType() != kBothSidesDraftBlend) {
    const std::array<int, 2> positions = {macroTool->GetPosRolling(1),
                                          macroTool->GetPosRolling(macroTool->GetNbRollingSupp())};
    ZIMRawCollint surfaces;
    for (int surface = 1; surface <= macroTool->GetNbSurface(); ++surface) surfaces.Append(surface);
    return ExportByFill(iRib, iFirst, iLast, positions, surfaces, iBody, iShell, iFillFunction, iJournal,
                        iPartingJournal, iOrientation, iLocalInner, iTolerances, iEndEdges, iEndFaces, oFailure);
  }
  for (int surface = 1; surface <= macroTool->GetNbSurface(); ++surface) {
    std::array<int, 2> positions{};
    macroTool->GetSurfBrdr(surface, positions[0], positions[1]);
    const ZIMRawCollint surfaces = {surface};
    if (!ExportByFill(iRib, iFirst, iLast, positions, surfaces, iBody, iShell, iFillFunction, iJournal, iPartingJournal,
                      iOrientation, iLocalInner, iTolerances, iEndEdges, iEndFaces, oFailure))
      return false;
  }
  return true;
}

bool ZIMTopRibUnTwistVFill::ExportByFill(ZIMBlendRib* iRib, int iFirst, int iLast, const std::array<int, 2>& iPositions,
                                         const ZIMRawCollint& iSurfaces, ZIMBody* iBody, ZIMShell* iShell,
                                         ZIMFillFunction iFillFunction, ZIMQRXJournalList* iJournal,
                                         ZIMQRXJournalList* iPartingJournal, bool iOrientation, bool iLocalInner,
                                         const std::vector<double>* iTolerances, ZIMListPtrZIMEdge* iEndEdges,
                                         ZIMListPtrZIMFace* iEndFaces, int* oFailure) {
  if (!iFillFunction) return false;
  ZIM_RETURN_IF_NULL(iRib && iBody && iShell, false);
  FillExport work{iRib,     iFirst,          iLast,        iPositions,  iSurfaces,   iBody,     iShell,   iFillFunction,
                  iJournal, iPartingJournal, iOrientation, iLocalInner, iTolerances, iEndEdges, iEndFaces};
  work.macroTool = iRib->GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(work.macroTool, false);
  work.factory = iRib->GetFactory();
  work.config = work.macroTool->GetSoftwareConfiguration();
  work.input = std::make_unique<ZIMTopFillingInput>(iBody, work.config);
  work.privateJournal = std::make_unique<ZIMQRXJournalList>(work.config);
  work.wholeClosed = iRib->IsClosed() && iFirst == iRib->GetStartOfRib() && iLast == iRib->GetEndOfRib();
  work.r15sp1 = HasLevel(ZIMQRXVersionLevel_Fillet_UnTwistR15SP1, work.config,
                         "ZIMTopRibUnTwistVFill::ExportByFill according to Fillet_UnTwistR15SP1");

  const bool inRibbon = iLast <= iRib->GetEndOfRib();
  if (inRibbon) {
    try {
      work.BuildInput();
    } catch (const ZIMError&) {
      work.input.reset();
      work.privateJournal.reset();
      throw;
    }
  }
  if (iLocalInner) work.PrepareLocalInner();

  const bool localInnerLevel = HasLevel(ZIMQRXVersionLevel_Fillet_LocalInnerTwist, work.config,
                                        "ZIMTopRibUnTwistVFill::ExportByFill according to LocalInnerTwist");
  const int failure = FillEdges(work.factory, work.config, iBody, iShell, iFillFunction, *work.input,
                                work.privateJournal.get(), 0, localInnerLevel, work.faces, iTolerances);
  if (oFailure) *oFailure = failure;
  if (work.faces.IsEmpty()) return false;

  if (!work.OrientFaces()) return false;
  work.RestoreCuttingPoints();
  if (inRibbon) work.SetFacesOnSections();
  return true;
}
