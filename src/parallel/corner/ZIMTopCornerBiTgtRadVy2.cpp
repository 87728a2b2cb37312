// The run of the planar corner: the classification of the couples of cells, the orientation pairs, and the parallels
// of single cells for the couples that need the shell method.

#include "parallel/corner/ZIMTopCornerBiTgtRadVy2.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/process_services.h"
#include "frame/ZIMWireTopOp.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/constants.h"
#include "parallel/corner/corner_errors.h"
#include "parallel/corner/corner_run_support.h"
#include "parallel/corner/corner_topology.h"
#include "parallel/operator/ZIMTopEuclidianDistanceTool.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/cleaning.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/corner/ZIMTopSolution.h"

namespace {

/// The side index of an orientation: 1 for +1, 0 otherwise.
int SideOf(short iOrientation) { return iOrientation == 1 ? 1 : 0; }

/// The faces of the support that the cell bounds, or that lie round it.
void AppendFacesAround(ZIMCell* iCell, ZIMBody* iSupport, ZIMListPtrZIMCell& ioFaces) {
  // A vertex reaches its faces in two steps, through its edges, so a face with two edges at that
  // vertex is appended twice. FindCommonPlane drops such duplicates before it compares anything. A
  // cell of another dimension adds nothing.
  switch (iCell->GetDimension()) {
    case kFaceDimension: ioFaces.Append(iCell); break;
    case kEdgeDimension:
      for (ZIMCell* face : BoundedCellsIn(iCell, iSupport)) ioFaces.Append(face);
      break;
    case kVertexDimension:
      for (ZIMCell* edge : BoundedCellsIn(iCell, iSupport)) {
        for (ZIMCell* face : BoundedCellsIn(edge, iSupport)) {
          // The climb from an edge keeps faces alone, because the callers cast what they find here
          // to ZIMFace without a further check.
          if (face->IsATypeOf(kFaceType)) ioFaces.Append(face);
        }
      }
      break;
    default: break;
  }
}

// A null surface counts as not a plane, so callers can pass the result of GetBasicSurface straight
// in.
bool IsPlane(const ZIMSurface* iSurface) { return iSurface && iSurface->IsATypeOf(kPlaneType); }

ZIMTopCorner* MakePlanarCorner(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iCurve1, ZIMBody* iCurve2,
                               ZIMBody* iSupport, double iRadius) {
  return new ZIMTopCornerBiTgtRadVy2(iFactory, iData, iCurve1, iCurve2, iSupport, iRadius);
}

/// The corner that the platform's creation function makes is this one.
bool RegisterPlanarCorner() {
  ZIMRegisterFunction<ZIMTopCornerMaker>(kTopCornerMakerLibrary, kTopCornerMakerName, &MakePlanarCorner);
  return true;
}

// The initialiser of this constant runs the registration before the program makes corners through
// the platform's function. Nobody reads the value, hence the attribute.
[[maybe_unused]] const bool kIsPlanarCornerRegistered = RegisterPlanarCorner();

/// Appends to ioFaces the faces of the support round the cells of the support that each laid cell is, bounds or lies
/// on. False, reported, at a missing cell.
bool GatherFacesUnder(const ZIMListPtrZIMCell& iCells, ZIMBody* iSupport, const ZIMDomain& iSupportDomain,
                      ZIMListPtrZIMCell& ioFaces) {
  // A false return makes FindCommonSupportPlane give up without a plane, and the couple then stays
  // with the shell method.
  for (ZIMCell* cell : iCells) {
    ZIM_RETURN_IF_NULL(cell, false);
    ZIMListPtrZIMCell under;
    // A laid cell may itself be a cell of the support, in which case the cells it bounds there
    // count too. The carriers are asked for in both cases, so one cell can bring the same face in
    // by several ways.
    if (iSupportDomain.Contains(cell)) {
      for (ZIMCell* bounded : BoundedCellsIn(cell, iSupport)) under.Append(bounded);
    }
    cell->GetCarriers(iSupport, under);
    for (ZIMCell* host : under) {
      ZIM_RETURN_IF_NULL(host, false);
      AppendFacesAround(host, iSupport, ioFaces);
    }
  }
  return true;
}

/// A new frozen body of one domain of the dimension through the laid images of a cell, each in its orientation in the
/// laid input's domain, else in the input's.
ZIMBody* LaidBodyOfImages(ZIMGeoFactory& ioWorking, const ZIMListPtrZIMCell& iImages, int iDimension,
                          const ZIMBody* iLaidInput, ZIMDomain& iInput) {
  ZIMBody* laid = ioWorking.CreateBody();
  ZIMDomain* laidDomain = laid->CreateDomain(iDimension);
  // Domains and cells are numbered from 1 in the geometry calls, while the arrays of this class
  // are indexed from 0.
  const ZIMDomain* laidInput = iLaidInput ? iLaidInput->GetDomain(1) : nullptr;
  for (ZIMCell* image : iImages) {
    short orientation = 1;
    // The laid input comes first because laying down can give an image an orientation of its own.
    // The input's domain is asked only when there is no laid domain or it does not hold the image.
    if (!(laidInput && laidInput->Owns(image, &orientation))) iInput.Owns(image, &orientation);
    laidDomain->AddCell(image, orientation);
  }
  laid->AddDomain(laidDomain);
  laid->Freeze();
  return laid;
}

/// A new frozen body of the cell alone, in its orientation in the input's domain.
ZIMBody* SingleCellBody(ZIMGeoFactory& ioWorking, ZIMDomain& iInput, ZIMCell* iCell, int iDimension) {
  ZIMBody* single = ioWorking.CreateBody();
  ZIMDomain* singleDomain = single->CreateDomain(iDimension);
  short orientation = 1;
  iInput.Owns(iCell, &orientation);
  singleDomain->AddCell(iCell, orientation);
  single->AddDomain(singleDomain);
  single->Freeze();
  return single;
}

/// The first parallel made, frozen, with its operator and its initialisation, goes to the cell's place in the store.
void TakeFirstParallel(ZIMCornerParallelArrays& ioMade, int iCell, ZIMCornerParallelArrays& ioStored) {
  // The exchange leaves a null in the temporary arrays, so the stored body is no longer theirs
  // when the caller releases them. The caller must have checked that there is a first parallel,
  // since it is dereferenced on the next line.
  ioStored.parallels[iCell] = std::exchange(ioMade.parallels[0], nullptr);
  ioStored.parallels[iCell]->Freeze();
  ioStored.operators[iCell] = std::move(ioMade.operators[0]);
  ioStored.inits[iCell] = std::move(ioMade.inits[0]);
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------------------

ZIMTopCornerBiTgtRadVy2::ZIMTopCornerBiTgtRadVy2(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iInput1,
                                                 ZIMBody* iInput2, ZIMBody* iSupport, double iRadius)
    : ZIMTopCornerBiTgtRad(iFactory, iInput1, iInput2, iSupport, iRadius, iData) {
  SetCornerType(ZIMTopCornerType::kPlanar);
  _CircleMode = ZIMCircleMode::kComplete;
  // A null input, or one without a domain, gets no cells and dimension 0. Dimension 0 is also that
  // of a point, and the number of cells tells the two apart.
  const std::array<ZIMBody*, 2> inputs{iInput1, iInput2};
  for (int k = 0; k < 2; ++k) {
    const ZIMDomain* domain = inputs[k] && inputs[k]->GetNbDomains() > 0 ? inputs[k]->GetDomain(1) : nullptr;
    _NbCells[k] = domain ? domain->GetNbCells() : 0;
    _InputDimension[k] = static_cast<short>(domain ? domain->GetDimension() : 0);
  }
}

// The order of removal goes from what depends to what is depended on: the bodies of single cells,
// then the operators before the parallels they made, then the radius law, then the journal, and
// the laid inputs last. Without a working factory the bodies are left alone.
ZIMTopCornerBiTgtRadVy2::~ZIMTopCornerBiTgtRadVy2() {
  _SupportTypes.clear();
  ZIMGeoFactory* working = GetWorkingFactory();
  if (!working) return;
  const std::array<ZIMBody*, 2> inputs{_Curve1, _Curve2};
  for (int k = 0; k < 2; ++k) {
    for (ZIMBody* laid : _EdgeLaidBodies[k]) {
      // A laid body that is the input itself belongs to the caller and must not be removed. The
      // same test guards the laid inputs below.
      if (laid && laid != inputs[k]) working->Remove(laid);
    }
    _EdgeLaidBodies[k].clear();
    for (ZIMCornerParallelArrays& arrays : _EdgeParallels[k]) {
      arrays.operators.clear();
      arrays.inits.clear();
      for (ZIMBody* parallel : arrays.parallels) {
        if (parallel) working->Remove(parallel, ZIMRemoveMode::kWithDependencies);
      }
      arrays.parallels.clear();
    }
  }
  if (_RadiusLaw) working->Remove(_RadiusLaw, ZIMRemoveMode::kWithDependencies);
  _LayDownJournal.reset();
  for (int k = 0; k < 2; ++k) {
    if (_LaidInputs[k] && _LaidInputs[k] != inputs[k]) working->Remove(_LaidInputs[k]);
  }
}

// ---- The run -----------------------------------------------------------------------------------------------------

int ZIMTopCornerBiTgtRadVy2::RunCornerByType() {
  ZIM_RETURN_IF_NULL(_Factory && _Curve1 && _Curve2 && _Support, kCornerRunNullInput);
  ClearConfusionIni();
  ClearIndexData();
  // The inputs are the operator's to read, not to change.
  _Curve1->Freeze();
  _Curve2->Freeze();
  {
    // The guard lives to the end of this block, so the classification and all the orientation
    // pairs run under it, while the index data after the block is computed once it has gone.
    const ZIMCornerJournalDetach detach(_Journal);
    // This comes before the pairs because they read the table of couples it fills. It also stands
    // outside the handlers of RunOrientationPair, so an error while laying the inputs down ends
    // the whole run instead of being noted for one pair.
    GetSupportTypeForAllCellsCouples();

    const std::array<std::array<short, 2>, 2> ranges = GetOrientationRanges();
    ReleaseResults();
    std::vector<std::optional<ZIMError>> errors;
    std::vector<std::optional<ZIMQRXDiagnosis>> diagnoses;
    std::vector<bool> productive;
    // The step of 2 goes from -1 to 1 without passing 0. Two wires asked for both sides give four
    // pairs, (-1,-1), (-1,1), (1,-1) and (1,1); an input with a fixed orientation gives one pass
    // of its loop.
    for (short o1 = ranges[0][0]; o1 <= ranges[0][1]; o1 += 2)
      for (short o2 = ranges[1][0]; o2 <= ranges[1][1]; o2 += 2)
        RunOrientationPair({o1, o2}, errors, diagnoses, productive);
    // The errors are judged together once each pair has had its turn, so a failure on one side
    // does not hide the corners found on another.
    GestionErreursRunCorner(errors, diagnoses, productive);
  }
  InitIndexData();
  ComputeIndexOfCorner();
  return 0;
}

std::array<std::array<short, 2>, 2> ZIMTopCornerBiTgtRadVy2::GetOrientationRanges() {
  // A wire runs on both sides when asked for 0; a point on one side only.
  std::array<std::array<short, 2>, 2> ranges{};
  for (int k = 0; k < 2; ++k) {
    // The curvature orientation is asked for by the number of the input, 1 or 2.
    const auto orientation = static_cast<short>(GetCurvatureOrientation(k + 1));
    if (orientation != 0) {
      ranges[k] = {orientation, orientation};
    } else {
      ranges[k] = _InputDimension[k] != 0 ? std::array<short, 2>{-1, 1} : std::array<short, 2>{-1, -1};
    }
  }
  return ranges;
}

void ZIMTopCornerBiTgtRadVy2::RunOrientationPair(const std::array<short, 2>& iOrientations,
                                                 std::vector<std::optional<ZIMError>>& ioErrors,
                                                 std::vector<std::optional<ZIMQRXDiagnosis>>& ioDiagnoses,
                                                 std::vector<bool>& ioProductive) {
  // Each pair adds one entry to each of the three vectors, empty when nothing went wrong, so that
  // the same index means the same pair in all of them.
  ioErrors.emplace_back();
  ioDiagnoses.emplace_back();
  try {
    RunCornerByTypeAndOrientation(iOrientations);
  } catch (const ZIMQRXDiagnosis& diagnosis) {
    ioDiagnoses.back() = diagnosis;
  } catch (const ZIMError& error) {
    ioErrors.back() = error;
  }
  ioProductive.push_back(GetNumberOfResults() > 0);
}

void ZIMTopCornerBiTgtRadVy2::GetSupportTypeForAllCellsCouples() {
  // A circle of the radius touches both curves at points no more than two radii apart. With a
  // radius of 10 and a resolution of 0.001 each box grows by 10.001, so boxes more than 20.002
  // apart cannot share a corner.
  const double margin = _Factory->GetResolution() + _Radius;
  _SupportTypes.clear();
  const ZIMMathBox box1 = Inflated(_Curve1->GetBoundingBox(), margin);
  const ZIMMathBox box2 = Inflated(_Curve2->GetBoundingBox(), margin);
  // Leaving here keeps the table empty, which FindCentresOfCouples takes as no couple to treat.
  if (!box1.IsIntersecting(box2)) return;
  // Without a lay-down no couple can be classified.
  if (!LayInputsDown()) return;
  ClassifyCouples(margin, box2);
}

bool ZIMTopCornerBiTgtRadVy2::LayInputsDown() {
  ZIMGeoFactory* working = GetWorkingFactory();
  const std::array<ZIMBody*, 2> inputs{_Curve1, _Curve2};
  // Both lay-downs write to this one journal. It is a member because the images of a cell are
  // looked up in it again during the orientation pairs, long after this method has returned.
  _LayDownJournal = std::make_unique<ZIMQRXJournalList>(GetSoftwareConfiguration());
  const ZIMTopData data(GetSoftwareConfiguration(), _LayDownJournal.get());
  for (int k = 0; k < 2; ++k) {
    if (_LaidInputs[k] && _LaidInputs[k] != inputs[k]) working->Remove(_LaidInputs[k]);
    // The pointer is cleared before the new lay-down, so that an exception in between does not
    // leave it on a removed body.
    _LaidInputs[k] = nullptr;
    std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(working, data, inputs[k], _Support);
    ZIM_RETURN_IF_NULL(layDown, false);
    layDown->Run();
    // The result is stored before the diagnostic is looked at. When a check below throws, the body
    // is still held by the member, and the next run or the destructor removes it.
    _LaidInputs[k] = layDown->GetResult();
    if (layDown->GetDiagnostic() == ZIMLayDownOperator::kNotOnCarrier) {
      if (_InputDimension[k] == 0) ThrowPointNotLyingOnShell();
      ThrowNotLyingOn();
    }
    if (_LaidInputs[k] && _LaidInputs[k]->GetNbDomains() > 1) {
      throw ZIMTopOpInError("TopOpInCornerLayDownMultiDomain_ERR_6321");
    }
  }
  return true;
}

void ZIMTopCornerBiTgtRadVy2::ClassifyCouples(double iMargin, const ZIMMathBox& iBox2) {
  // A row that stays empty means that the cell of the first input is too far from the whole second
  // input. Otherwise entry j holds kCellsTooFar, kNoCommonPlane, or the number of a plane counted
  // from 1.
  _SupportTypes.assign(static_cast<std::size_t>(_NbCells[0]), {});
  const ZIMDomain* domain1 = _Curve1->GetDomain(1);
  const ZIMDomain* domain2 = _Curve2->GetDomain(1);
  for (int i = 1; i <= _NbCells[0]; ++i) {
    ZIMCell* cell1 = domain1->GetCell(i);
    ZIM_RETURN_IF_NULL(cell1);
    const ZIMMathBox cellBox1 = Inflated(cell1->GetBoundingBox(), iMargin);
    if (!cellBox1.IsIntersecting(iBox2)) continue;
    std::vector<int> row(static_cast<std::size_t>(_NbCells[1]), kNoCommonPlane);
    for (int j = 1; j <= _NbCells[1]; ++j) {
      ZIMCell* cell2 = domain2->GetCell(j);
      ZIM_RETURN_IF_NULL(cell2);
      if (!Inflated(cell2->GetBoundingBox(), iMargin).IsIntersecting(cellBox1)) {
        row[j - 1] = kCellsTooFar;
        continue;
      }
      std::array<ZIMListPtrZIMCell, 2> laid;
      // The cells are compared through their images on the support, since the input cells
      // themselves need not be cells of the support or carry its faces.
      FindCorrespondingLaidCells(cell1, _LayDownJournal.get(), laid[0]);
      FindCorrespondingLaidCells(cell2, _LayDownJournal.get(), laid[1]);
      ZIMPlane* plane = nullptr;
      short orientation = kNoOrientation;
      FindCommonSupportPlane(laid, plane, orientation);
      // Two points have no curve to put on a plane.
      if (plane && !(_InputDimension[0] == 0 && _InputDimension[1] == 0)) {
        _Planes.push_back(plane);
        _PlaneOrientations.push_back(orientation);
        // The size after the push is the number of the plane, so the first plane in an empty list
        // gives 1. FindCentresOfCouples tests for a plane with a greater-than against
        // kNoCommonPlane, so both constants must stay below the plane numbers.
        row[j - 1] = static_cast<int>(_Planes.size());
      }
    }
    _SupportTypes[i - 1] = std::move(row);
  }
}

// Gives a plane only when both cells lie on it through faces that all look the same way; otherwise
// the plane is null and the orientation is kNoOrientation. The sides of a parallel are meant
// relative to that one orientation, so mixed faces cannot share a planar computation.
void ZIMTopCornerBiTgtRadVy2::FindCommonSupportPlane(const std::array<ZIMListPtrZIMCell, 2>& iCells, ZIMPlane*& oPlane,
                                                     short& oOrientation) {
  oPlane = nullptr;
  oOrientation = kNoOrientation;
  const ZIMDomain* supportDomain = _Support->GetDomain(1);
  ZIM_RETURN_IF_NULL(supportDomain);
  std::array<ZIMListPtrZIMCell, 2> faces;
  for (int k = 0; k < 2; ++k)
    if (!GatherFacesUnder(iCells[k], _Support, *supportDomain, faces[k])) return;
  ZIMListPtrZIMCell couples;
  ZIMPlane* plane = nullptr;
  FindCommonPlane(faces, couples, plane);
  if (!plane) return;
  for (ZIMCell* face : couples) {
    ZIM_RETURN_IF_NULL(face);
    short onSurface = 1;
    static_cast<ZIMFace*>(face)->GetSurface(&onSurface);
    // The product of the two signs gives the side of the surface in the support: a face at -1
    // whose surface is also at -1 gives 1. The first face sets the reference, and a later one that
    // differs cancels the plane.
    const auto orientation = static_cast<short>(supportDomain->GetCellOrientation(face) * onSurface);
    if (!oPlane) {
      oPlane = plane;
      oOrientation = orientation;
    } else if (orientation != oOrientation) {
      oPlane = nullptr;
      oOrientation = kNoOrientation;
      return;
    }
  }
}

// Looks for one plane under both lists. If list one has a face on plane P, and list two has that
// face and a curved one, the result is P with that face twice in oCouples. If the second face of
// list two is planar on another surface, the answer is none, and the couple goes to the shell
// method.
void ZIMTopCornerBiTgtRadVy2::FindCommonPlane(std::array<ZIMListPtrZIMCell, 2>& ioFaces, ZIMListPtrZIMCell& oCouples,
                                              ZIMPlane*& oPlane) {
  oPlane = nullptr;
  // Without this a face reached by two edges would be paired, and its orientation checked, more
  // than once.
  for (ZIMListPtrZIMCell& faces : ioFaces) faces.RemoveDuplicates();
  bool isCommon = true;
  // A face without a surface ends the search with what it has found.
  bool isEnded = false;
  ZIMSurface* planar1 = nullptr;
  ZIMSurface* planar2 = nullptr;
  for (ZIMCell* face1 : ioFaces[0]) {
    if (!isCommon || isEnded) break;
    ZIMSurface* surface1 = static_cast<ZIMFace*>(face1)->GetSurface();
    if (!surface1) {
      ZIMQRXnull();
      break;
    }
    ZIMSurface* base1 = surface1->GetBasicSurface();
    if (IsPlane(base1)) {
      if (!planar1) planar1 = surface1;
      // Each list may hold several faces but only one planar surface. A cell on the edge between
      // two different planar surfaces therefore has no common plane, even if one of them also
      // carries the other cell.
      if (planar1 != surface1) isCommon = false;
    }
    for (ZIMCell* face2 : ioFaces[1]) {
      if (!isCommon) break;
      ZIMSurface* surface2 = static_cast<ZIMFace*>(face2)->GetSurface();
      if (!surface2) {
        ZIMQRXnull();
        isEnded = true;
        break;
      }
      ZIMSurface* base2 = surface2->GetBasicSurface();
      if (IsPlane(base2)) {
        if (!planar2) planar2 = surface2;
        if (planar2 != surface2) isCommon = false;
      }
      // Only a plane is a common plane: two faces of one curved surface are not.
      if (!isCommon || base1 != base2 || !IsPlane(base1)) continue;
      if (oPlane && oPlane != base1) {
        isCommon = false;
        continue;
      }
      oPlane = static_cast<ZIMPlane*>(base1);
      oCouples.Append(face1);
      oCouples.Append(face2);
    }
  }
  // A conflict cancels matches already recorded, unlike a missing surface, which only stops the
  // search and leaves them in place.
  if (!isCommon) {
    oPlane = nullptr;
    oCouples.RemoveAll();
  }
}

void ZIMTopCornerBiTgtRadVy2::FindCorrespondingLaidCells(ZIMCell* iCell, ZIMQRXJournalList* iJournal,
                                                         ZIMListPtrZIMCell& ioLaidCells) {
  ZIM_RETURN_IF_NULL(iCell && iJournal);
  ZIMListPtrZIMGeometry images;
  iJournal->FindLasts(iCell, images);
  for (ZIMGeometry* image : images) {
    // The journal can also name geometry that is not a cell, or cells of another dimension, such
    // as the end vertices of an edge. Only images of the cell's own dimension can stand for it.
    if (!image || !image->IsATypeOf(kCellType)) continue;
    auto* cell = static_cast<ZIMCell*>(image);
    if (cell->GetDimension() == iCell->GetDimension()) ioLaidCells.Append(cell);
  }
}

void ZIMTopCornerBiTgtRadVy2::RunCornerByTypeAndOrientation(const std::array<short, 2>& iOrientations) {
  ZIMGeoFactory* working = GetWorkingFactory();
  const ZIMTopData data(GetSoftwareConfiguration(), nullptr);
  // The corners of earlier pairs lie below this index. The candidates of this pair take the range
  // from _FirstCorner up to _EndCorner, which the steps below fill, thin out and then close up.
  _FirstCorner = _EndCorner = GetNumberOfResults();
  ZIMCornerPairLists lists;
  bool solutionsMade = false;
  // The error is held so that the cleaner on the support runs after a failure as well as after a
  // success. It is raised again afterwards, for RunOrientationPair to record.
  std::optional<ZIMError> heldError;
  try {
    FindCentresOfCouples(data, iOrientations, lists);
    DeleteRedondantSolutions(data, lists, {_Curve1, _Curve2}, solutionsMade);
    KeepArcsOfPair(data, iOrientations, lists);
  } catch (const ZIMError& error) {
    heldError = error;
    // Only the corners of this pair are dropped; solutionsMade tells how far the pair had come
    // when it failed.
    DropPairCorners(solutionsMade);
  }
  BooleanCleanerForParallel(working, data, _Support);
  if (heldError) {
    ZIMTopOpErrorConverter(*heldError);
    heldError->Raise();
  }
}

void ZIMTopCornerBiTgtRadVy2::FindCentresOfCouples(const ZIMTopData& iData, const std::array<short, 2>& iOrientations,
                                                   ZIMCornerPairLists& ioLists) {
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const int side1 = SideOf(iOrientations[0]);
  const int side2 = SideOf(iOrientations[1]);
  for (int i = 0; i < _NbCells[0]; ++i) {
    for (int j = 0; j < _NbCells[1]; ++j) {
      // A missing or empty row marks a couple put aside by the boxes, so nothing is computed for
      // it.
      if (i >= static_cast<int>(_SupportTypes.size()) || _SupportTypes[i].empty()) continue;
      const int type = _SupportTypes[i][j];
      bool useShell = false;
      const bool hasPlane = type > kNoCommonPlane;
      if (hasPlane) ComputeCornerOnPlane(i, j, iOrientations[0], iOrientations[1], ioLists, useShell);
      // The shell method is for a couple without a common plane, and for one whose planar
      // computation asked for it through useShell. A couple marked kCellsTooFar has no plane and
      // leaves here.
      if (type != kNoCommonPlane && !(hasPlane && useShell)) continue;
      // The shell method for this couple: the parallels of the two cells at the radius, and their crossings.
      const ZIMTopData shellData(config, nullptr);
      // This must precede the distance tools, because the first call creates the radius law they
      // are given.
      InitParallelDataVy2();
      for (int k = 0; k < 2; ++k) {
        _DistTool[k].reset();
        // The tool is made anew for each couple because it is bound to the orientation of this
        // pair.
        _DistTool[k] = std::make_unique<ZIMTopEuclidianDistanceTool>(working, &shellData, iOrientations[k], _RadiusLaw);
        // Both cells must be stored before ComputeCornerOnShell, which reads the same arrays at i
        // and j. Orientation -1 uses the arrays of side 0 and +1 those of side 1.
        StoreParallelDataFromNumEdge(k, k == 0 ? i : j, iOrientations[k]);
      }
      ComputeCornerOnShell(iData, i, j, ioLists, _EdgeLaidBodies[0], _EdgeLaidBodies[1],
                           _EdgeParallels[0][side1].parallels, _EdgeParallels[1][side2].parallels,
                           WireOperatorsOf(_EdgeParallels[0][side1]), WireOperatorsOf(_EdgeParallels[1][side2]));
    }
  }
}

void ZIMTopCornerBiTgtRadVy2::KeepArcsOfPair(const ZIMTopData& iData, const std::array<short, 2>& iOrientations,
                                             ZIMCornerPairLists& ioLists) {
  const short o1 = iOrientations[0];
  const short o2 = iOrientations[1];
  const int side1 = SideOf(o1);
  const int side2 = SideOf(o2);
  // The candidates whose arcs pass the filters move down to the next kept index, and become results.
  std::vector<int> positions(static_cast<std::size_t>(_EndCorner), 0);
  int kept = _FirstCorner;
  for (int corner = _FirstCorner; corner < _EndCorner; ++corner) {
    // The lists cover this pair only, so their index starts at 0 at _FirstCorner.
    const int index = corner - _FirstCorner;
    int position = 0;
    ZIMBody* body = nullptr;
    if (index < ioLists.Size() && ioLists.kinds[index] == ZIMCornerPairLists::kBuiltOnPlane) {
      GetCornerBodyOnPlane(corner, ioLists, position, body);
    } else {
      CreateCornerBodyOnShell(iData, corner, position, ioLists, o1, o2, _EdgeLaidBodies[0], _EdgeLaidBodies[1],
                              _EdgeParallels[0][side1].parallels, _EdgeParallels[1][side2].parallels, body);
    }
    // CheckTangencyOrientation advances kept when it accepts the corner, so comparing with the old
    // value tells whether it did. With candidates 2, 3 and 4 and only 3 refused, 2 stays at 2, 4
    // moves to 3, and _EndCorner becomes 4.
    const int target = kept;
    CheckTangencyOrientation(corner, position, kept, positions, body);
    if (kept == target) continue;
    if (!body) {
      // Kept without an arc, as older levels let pass: there is no result to give, so the corner goes.
      positions[static_cast<std::size_t>(--kept)] = 0;
      RemoveCandidateBodies(corner);
      if (corner < static_cast<int>(_Solutions.size())) _Solutions[corner].reset();
      continue;
    }
    std::shared_ptr<ZIMQRXJournalList> journal = CreateCornerJournal(corner, body);
    ZIMSubdBooleanCleaner(body);
    AddCurOrients(body, journal, {o1, o2, 1});
    PosagePointsAppuis(iData, corner, kept, body);
    // The target never exceeds the corner being read, so moving down overwrites no candidate still
    // to come.
    MoveCentre(corner, target);
    // When the index does not change, the solution is already in place and must not be moved onto
    // itself.
    if (target != corner && corner < static_cast<int>(_Solutions.size())) {
      _Solutions[target] = std::move(_Solutions[corner]);
    }
  }
  _EndCorner = kept;
  // A pair that kept nothing leaves the points and wire positions of the earlier pairs untouched.
  if (kept > _FirstCorner) {
    InitPt(_EndCorner, _Centres, _TangenciesOnCurve1, _TangenciesOnCurve2);
    AssertPosOfWire(_EndCorner, positions);
  }
}

// ---- Parallels of cells for the shell method ---------------------------------------------------------------------

void ZIMTopCornerBiTgtRadVy2::InitParallelDataVy2() {
  // The law and the stores are made at the first couple that needs the shell method and then serve
  // later couples and pairs. Resetting them each time would lose the parallels already computed
  // and the pointers to their bodies.
  if (_ParallelDataReady) return;
  _RadiusLaw = CreateCompositeLawForCorner(_Radius);
  for (int k = 0; k < 2; ++k) {
    _EdgeLaidBodies[k].assign(static_cast<std::size_t>(_NbCells[k]), nullptr);
    for (ZIMCornerParallelArrays& arrays : _EdgeParallels[k]) arrays.Resize(_NbCells[k]);
  }
  _ParallelDataReady = true;
}

void ZIMTopCornerBiTgtRadVy2::StoreParallelDataFromNumEdge(int iInput, int iCell, short iOrientation) {
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIMBody* input = iInput == 0 ? _Curve1 : _Curve2;
  ZIMDomain* domain = input->GetDomain(1);
  ZIMCell* cell = domain->GetCell(iCell + 1);
  ZIM_RETURN_IF_NULL(cell);
  const int dimension = _InputDimension[iInput];

  // A reference into the store, so the assignment below fills the cell's place. The laid body does
  // not depend on the side, so one serves both orientations.
  ZIMBody*& laid = _EdgeLaidBodies[iInput][iCell];
  if (!laid) {
    // The images of the cell on the support, in one domain.
    ZIMListPtrZIMCell images;
    FindCorrespondingLaidCells(cell, _LayDownJournal.get(), images);
    laid = LaidBodyOfImages(*working, images, dimension, _LaidInputs[iInput], *domain);
  }

  ZIMCornerParallelArrays& stored = _EdgeParallels[iInput][SideOf(iOrientation)];
  // A cell takes part in several couples, but its parallel on a given side is computed once. A
  // place left null, because the engine gave no parallel, is tried again at the next couple.
  if (stored.parallels[iCell]) return;

  // The cell alone, offset on the support by the ribbon engine.
  ZIMBody* single = SingleCellBody(*working, *domain, cell, dimension);
  ZIMCornerParallelArrays made;
  try {
    CreateParall(single, iOrientation, _RadiusLaw, ZIMMathBox(), made, _DistTool[iInput].get());
  } catch (const ZIMError& error) {
    working->Remove(single);
    if (IsCornerError(error)) error.Raise();
    throw ZIMTopOpInError("TopOpInCornerParallelError_ERR_6325");
  }
  // Only the first parallel is kept. This must come before ReleaseArrays, which disposes of
  // whatever is still in the temporary arrays.
  if (made.Size() > 0 && made.parallels[0]) TakeFirstParallel(made, iCell, stored);
  ReleaseArrays(made);
  working->Remove(single);
  ZIMVY_NQRX::Save("StoreParallelDataFromNumEdge", _Support, laid, stored.parallels[iCell]);
}

// Prepares for one couple what FindCentresOfCouples prepares before its shell step, without
// computing the crossings. The cell indexes start at 0, and the results stay in the stores of the
// class.
void ZIMTopCornerBiTgtRadVy2::ComputeParallelDataForOneCellCouple(const std::array<int, 2>& iCells,
                                                                  const std::array<short, 2>& iOrientations) {
  const ZIMTopData data(GetSoftwareConfiguration(), nullptr);
  InitParallelDataVy2();
  for (int k = 0; k < 2; ++k) {
    _DistTool[k].reset();
    _DistTool[k] =
        std::make_unique<ZIMTopEuclidianDistanceTool>(GetWorkingFactory(), &data, iOrientations[k], _RadiusLaw);
    StoreParallelDataFromNumEdge(k, iCells[k], iOrientations[k]);
  }
}
