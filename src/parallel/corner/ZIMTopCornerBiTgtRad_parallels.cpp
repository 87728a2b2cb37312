// The parallels of the corner curves: each edge laid on the support, then the ribbon run once on it at the radius.

#include <cmath>
#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMRibInit.h"
#include "frame/ZIMWireTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "parallel/corner/ZIMTopCornerBiTgtRad.h"
#include "parallel/corner/corner_errors.h"
#include "parallel/corner/corner_topology.h"
#include "parallel/operator/parallel_ribbon_run.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topology/cleaning.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopCreateDomains.h"

namespace {

/// The literal level of the unit, under its label: from 1 on, the image of an edge on the support is read from the
/// lay-down of the whole curve rather than made by laying the edge alone.
constexpr short kLaidCellsFromTheCurveLevel = 1;

/// The parallel of the laid edge in slot iSlot of the arrays, by the ribbon of the distance tool on the support, with
/// the operator and the initialisation that made it; a parallel of no domain is removed and left out.
void RunParallelOfLaidEdge(ZIMGeoFactory* iWorking, ZIMTopData& ioData, ZIMBody* iSupport, short iLevel,
                           ZIMDistanceTool* iTool, std::size_t iSlot, ZIMCornerParallelArrays& ioArrays) {
  ZIMBody* laidEdge = ioArrays.laidEdges[iSlot];
  ZIMWireTopOp* op = nullptr;
  ZIMRibInit* init = nullptr;
  ZIMBody* parallel = nullptr;
  const ZIMParallelTwistCheck checkCurvature = iLevel >= ZIMQRXVersionLevel_Parallel_SinglePoint
                                                   ? ZIMParallelTwistCheck::kPrecise
                                                   : ZIMParallelTwistCheck::kNone;
  RunParallelRibbon(iWorking, &ioData, laidEdge, iSupport, checkCurvature, 0, iTool, {}, op, init, parallel);
  ioArrays.operators[iSlot].reset(op);
  ioArrays.inits[iSlot].reset(init);
  ZIMVY_NQRX::Save("CornerResultOfEdgePArallel", iSupport, laidEdge, parallel);
  BooleanCleanerForParallel(iWorking, ioData, iSupport);
  if (parallel && parallel->GetNbDomains() == 0) {
    iWorking->Remove(parallel);
    parallel = nullptr;
  }
  ioArrays.parallels[iSlot] = parallel;
}

/// The vertices of a wire domain in its order, its ends included; the one vertex of a point domain.
std::vector<ZIMVertex*> VerticesInOrder(const ZIMDomain* iDomain) {
  std::vector<ZIMVertex*> vertices;
  if (const auto* wire = ZIMCast<ZIMWire>(iDomain)) {
    for (int index = 0; index <= wire->GetNbCells(); ++index) vertices.push_back(wire->GetVertex(index));
    return vertices;
  }
  for (ZIMVertex* vertex : iDomain->GetVertices()) vertices.push_back(vertex);
  return vertices;
}

/// For each vertex of the curve, the number of ends of the lay-down's pieces on it: an end counts on the first vertex
/// within the resolution of it.
std::vector<int> CountPieceEnds(const std::vector<ZIMVertex*>& iVertices, const ZIMBody* iLaid, double iResolution) {
  std::vector<int> counts(iVertices.size(), 0);
  const auto countAt = [&](const ZIMMathPoint& iPoint) {
    for (std::size_t vertex = 0; vertex < iVertices.size(); ++vertex) {
      if (iVertices[vertex] && iVertices[vertex]->GetMathPoint().DistanceTo(iPoint) < iResolution) {
        ++counts[vertex];
        return;
      }
    }
  };
  for (int index = 1; index <= iLaid->GetNbDomains(); ++index) {
    const auto* wire = ZIMCast<ZIMWire>(iLaid->GetDomain(index));
    if (!wire) continue;
    ZIMVertex* start = nullptr;
    ZIMVertex* end = nullptr;
    wire->GetExtremities(start, end);
    for (const ZIMVertex* extremity : {start, end})
      if (extremity) countAt(extremity->GetMathPoint());
  }
  return counts;
}

/// Whether the pieces of the lay-down join into one chain along the curve: each inner vertex of the curve where two
/// piece ends meet joins two pieces, and at most two ends are free. Answers the number of chains left, or 0 when the
/// pieces cannot make chains of the curve.
int CountChains(const ZIMDomain* iCurve, const ZIMBody* iLaid, double iResolution) {
  const std::vector<ZIMVertex*> vertices = VerticesInOrder(iCurve);
  const std::vector<int> counts = CountPieceEnds(vertices, iLaid, iResolution);

  int chains = iLaid->GetNbDomains();
  int freeEnds = 0;
  const std::size_t last = vertices.size() - 1;
  for (std::size_t vertex = 1; vertex < last && chains >= 1; ++vertex) {
    if (counts[vertex] == 2) {
      --chains;
    } else if (counts[vertex] == 1) {
      if (++freeEnds > 2) chains = 0;
    } else if (counts[vertex] != 0) {
      chains = 0;
    }
  }
  if (counts.front() == 1) {
    if (++freeEnds > 2) chains = 0;
  } else if (counts.front() != 0) {
    chains = 0;
  }
  if ((counts.back() == 1 && freeEnds + 1 >= 3) || (counts.back() != 0 && counts.back() != 1)) chains = 0;
  return chains;
}

/// The lay-down of the whole curve is accepted when it gives one piece, or pieces that join into one chain. Answers
/// 1 when accepted, else the number of pieces that stay apart (0 when there is nothing usable).
int CheckLayDown(const ZIMDomain* iCurve, const ZIMBody* iLaid, double iResolution) {
  const int nbPieces = iLaid ? iLaid->GetNbDomains() : 0;
  if (nbPieces == 1) return 1;
  if (nbPieces < 2) return 0;
  const int nbVertices = iCurve->GetNbCells() + 1;
  if (nbVertices < nbPieces + 1) return nbPieces;
  return CountChains(iCurve, iLaid, iResolution);
}

/// The ends of an edge in its own direction.
bool HasSameEnds(const ZIMEdge* iEdge, const ZIMEdge* iOther, double iResolution) {
  const ZIMVertex* start = iEdge->GetStartVertex();
  const ZIMVertex* end = iEdge->GetEndVertex();
  const ZIMVertex* otherStart = iOther->GetStartVertex();
  const ZIMVertex* otherEnd = iOther->GetEndVertex();
  if (!start || !end || !otherStart || !otherEnd) return false;
  return start->GetMathPoint().DistanceTo(otherStart->GetMathPoint()) <= iResolution &&
         end->GetMathPoint().DistanceTo(otherEnd->GetMathPoint()) <= iResolution;
}

/// The image of one cell of the curve on the support, in a body of its own.
class LaidCellFinder {
 public:
  LaidCellFinder(ZIMGeoFactory* iWorking, const ZIMTopData& iData, ZIMBody* iSupport, ZIMBody* iLaid,
                 const ZIMQRXJournalList* iJournal)
      : _Working(iWorking),
        _Data(iData),
        _Support(iSupport),
        _Laid(iLaid),
        _Journal(iJournal),
        _Resolution(iWorking->GetResolution()) {}

  /// Null when the cell gets no image.
  ZIMBody* Find(ZIMCell* iCell, short iOrientation) const {
    ZIMListPtrZIMCell bounded = BoundedCellsIn(iCell, _Support);
    auto* edge = ZIMCast<ZIMEdge>(iCell);
    if (bounded.IsEmpty() && edge && iCell->LiesOn(_Support)) {
      ZIMListPtrZIMCell same;
      ZIMRawCollint orientations;
      CollectItself(iCell, same, orientations);
      if (same.Size() == 1) return MakeBody(same, &orientations);
      bounded.Append(iCell);
    }
    if (!bounded.IsEmpty() && edge) return FindByEnds(edge);
    return FindByImages(iCell, iOrientation);
  }

 private:
  /// The cells of the laid wires that are the cell itself.
  void CollectItself(ZIMCell* iCell, ZIMListPtrZIMCell& oCells, ZIMRawCollint& oOrientations) const {
    for (int index = 1; index <= _Laid->GetNbDomains(); ++index) {
      const ZIMDomain* domain = _Laid->GetDomain(index);
      if (domain->GetDimension() != kEdgeDimension) continue;
      short orientation = 1;
      if (domain->Owns(iCell, &orientation)) {
        oCells.Append(iCell);
        oOrientations.Append(orientation);
      }
    }
  }

  /// The first laid edge that runs between the edge's two ends.
  ZIMBody* FindByEnds(const ZIMEdge* iEdge) const {
    for (int index = 1; index <= _Laid->GetNbDomains(); ++index) {
      const ZIMDomain* domain = _Laid->GetDomain(index);
      if (domain->GetDimension() != kEdgeDimension) continue;
      for (int position = 1; position <= domain->GetNbCells(); ++position) {
        short orientation = 1;
        auto* laid = ZIMCast<ZIMEdge>(domain->GetCell(position, &orientation));
        if (!laid || !HasSameEnds(laid, iEdge, _Resolution)) continue;
        ZIMListPtrZIMCell cells;
        cells.Append(laid);
        ZIMRawCollint orientations;
        orientations.Append(orientation);
        return MakeBody(cells, &orientations);
      }
    }
    return nullptr;
  }

  /// The images that the lay-down reported for the cell.
  ZIMBody* FindByImages(ZIMCell* iCell, short iOrientation) const {
    ZIMListPtrZIMGeometry images;
    _Journal->FindLasts(iCell, images);
    ZIMListPtrZIMCell cells;
    ZIMRawCollint orientations;
    const bool isVertex = iCell->GetDimension() == kVertexDimension;
    for (ZIMGeometry* image : images) {
      auto* cell = ZIMCast<ZIMCell>(image);
      if (!cell) continue;
      const bool isContained =
          isVertex ? _Laid->GetNbDomains() > 0 && _Laid->GetDomain(1)->Contains(cell) : IsInSomeDomain(cell);
      if (!isContained) continue;
      cells.Append(cell);
      orientations.Append(iOrientation);
    }
    if (cells.IsEmpty()) return nullptr;
    return MakeBody(cells, isVertex ? nullptr : &orientations);
  }

  bool IsInSomeDomain(const ZIMCell* iCell) const {
    for (int index = 1; index <= _Laid->GetNbDomains(); ++index) {
      if (_Laid->GetDomain(index)->Contains(iCell)) return true;
    }
    return false;
  }

  ZIMBody* MakeBody(const ZIMListPtrZIMCell& iCells, const ZIMRawCollint* iOrientations) const {
    ZIMBody* body = _Working->CreateBody();
    ZIMListPtrZIMDomain domains;
    std::unique_ptr<ZIMTopCreateDomains> builder =
        ZIMCreateTopCreateDomains(body, iCells, iOrientations, domains, ZIMTopData(_Data.GetSoftwareConfiguration()));
    if (!builder) {
      ZIMQRXnull();
      _Working->Remove(body);
      return nullptr;
    }
    builder->Run();
    body->Completed(false, "ZIMTopCornerBiTgtRad::CreateParall()", _Data);
    return body;
  }

  ZIMGeoFactory* _Working;
  const ZIMTopData& _Data;
  ZIMBody* _Support;
  ZIMBody* _Laid;
  const ZIMQRXJournalList* _Journal;
  double _Resolution;
};

}  // namespace

void ZIMTopCornerBiTgtRad::InitParallelData() {
  if (!_KeepParallels) return;
  for (int curve = 0; curve < 2; ++curve) {
    for (int side = 0; side < 2; ++side) {
      std::unique_ptr<ZIMTopCornerParallelData>& entry =
          _ParallelData[ZIMTopCornerParallelData::GetIndTab(curve, side, 2)];
      if (entry) continue;
      entry = std::make_unique<ZIMTopCornerParallelData>();
      entry->SetIndWire(curve);
      entry->SetOrient(side);
      entry->SetIsCompute(0);
    }
  }
}

const ZIMCornerParallelArrays& ZIMTopCornerBiTgtRad::CreateAndStockParall(ZIMBody* iCurve, short iOrientation,
                                                                          ZIMCompositeLaw* iLaw,
                                                                          const ZIMMathBox& iOtherBox,
                                                                          ZIMCornerParallelArrays& ioOwned,
                                                                          ZIMDistanceTool* iTool, int iCurveIndex) {
  if (!_KeepParallels) {
    CreateParall(iCurve, iOrientation, iLaw, iOtherBox, ioOwned, iTool);
    return ioOwned;
  }
  ZIMTopCornerParallelData* entry =
      _ParallelData[ZIMTopCornerParallelData::GetIndTab(iCurveIndex, iOrientation == 1 ? 1 : 0, 2)].get();
  if (!entry) return ioOwned;
  if (entry->GetIsCompute()) return entry->GetParallDataArray();
  try {
    ZIMCornerParallelArrays arrays;
    CreateParall(iCurve, iOrientation, iLaw, iOtherBox, arrays, iTool);
    entry->SetParallDataArray(std::move(arrays), GetWorkingFactory());
    entry->SetIsCompute(1);
  } catch (const ZIMError& error) {
    // Errors of the corner itself, and "TopOpInNotLyingOn", keep their key.
    if (IsCornerError(error) || HasNotLyingOnId(error)) throw;
    throw ZIMTopOpInError("TopOpInCornerParallelError_ERR_6325");
  }
  return entry->GetParallDataArray();
}

void ZIMTopCornerBiTgtRad::CreateParall(ZIMBody* iCurve, short, ZIMCompositeLaw*, const ZIMMathBox& iOtherBox,
                                        ZIMCornerParallelArrays& oArrays, ZIMDistanceTool* iTool) {
  ZIMTopData data = GetTopData();
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "a");
  ReleaseArrays(oArrays);
  ZIM_RETURN_IF_NULL(iCurve && _Factory && iCurve->GetNbDomains() > 0);
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIM_RETURN_IF_NULL(working);
  ZIMDomain* curveDomain = iCurve->GetDomain(1);
  const int nbCells = curveDomain->GetNbCells();
  oArrays.Resize(nbCells);

  std::optional<ZIMError> keptError;
  ZIMBody* laidCurve = nullptr;
  try {
    const double resolution = working->GetResolution();
    const auto journal = std::make_unique<ZIMQRXJournalList>(config);
    data.SetJournal(journal.get());

    // The whole curve on the support first: the images of its edges are read from that lay-down.
    {
      std::unique_ptr<ZIMLayDownOperator> pose = ZIMCreateTopPoseSur(working, data, iCurve, _Support);
      ZIM_RETURN_IF_NULL(pose);
      pose->Run();
      laidCurve = pose->GetResult();
    }
    journal->Tass();
    const int chains = CheckLayDown(curveDomain, laidCurve, resolution);
    if (chains != 1) {
      if (chains >= 2) throw ZIMTopOpInError("TopOpInCornerLayDownMultiDomain_ERR_6321");
      if (level < ZIMQRXVersionLevel_Corner_Unified_Algorithm) ThrowNotLyingOn();
    } else {
      const LaidCellFinder finder(working, data, _Support, laidCurve, journal.get());
      for (int position = 1; position <= nbCells; ++position) {
        short orientation = 1;
        ZIMCell* cell = curveDomain->GetCell(position, &orientation);
        if (!cell) continue;
        ZIMMathBox box = cell->GetBoundingBox();
        box.Inflate(std::abs(_Radius));
        if (!iOtherBox.IsEmpty() && !box.IsIntersecting(iOtherBox)) continue;

        ZIMBody* laidEdge =
            level < kLaidCellsFromTheCurveLevel ? LayDownOneCell(working, cell) : finder.Find(cell, orientation);
        if (!laidEdge) continue;
        const std::size_t slot = static_cast<std::size_t>(position - 1);
        oArrays.laidEdges[slot] = laidEdge;
        RunParallelOfLaidEdge(working, data, _Support, level, iTool, slot, oArrays);
      }
    }
    data.SetJournal(nullptr);
  } catch (const ZIMError& error) {
    ReleaseArrays(oArrays);
    keptError = error;
  }
  if (laidCurve && laidCurve != iCurve) working->Remove(laidCurve);
  if (keptError) keptError->Raise();
}

ZIMBody* ZIMTopCornerBiTgtRad::LayDownOneCell(ZIMGeoFactory* iWorking, ZIMCell* iCell) {
  ZIMBody* single = iWorking->CreateBody();
  ZIMDomain* domain = iCell->GetDimension() == kEdgeDimension ? static_cast<ZIMDomain*>(single->CreateWire())
                                                              : static_cast<ZIMDomain*>(single->CreateVertexInVolume());
  domain->AddCell(iCell, 1);
  single->AddDomain(domain);
  ZIMTopData data = GetTopData();
  data.SetJournal(_Journal);
  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(iWorking, data, single, _Support);
  if (!layDown) {
    iWorking->Remove(single);
    ThrowNotLyingOn();
  }
  layDown->Run();
  const int diagnostic = layDown->GetDiagnostic();
  ZIMBody* laid = layDown->GetResult();
  if (laid != single) iWorking->Remove(single);
  if (diagnostic == ZIMLayDownOperator::kNotOnCarrier || diagnostic == ZIMLayDownOperator::kPartlyOnCarrier) {
    if (laid && laid != single) iWorking->Remove(laid);
    ThrowNotLyingOn();
  }
  return laid;
}
