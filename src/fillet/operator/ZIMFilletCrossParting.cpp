/*
 * Finds the side of a parting on which edges lie by cutting the body twice, once per kept side,
 * and looking for each edge in the outcome. DoSplit fills a result and a journal per side on first
 * demand, and later calls reuse them. An edge is followed through its two faces: the journal gives
 * the last images of each, and the edges on their common border stand for the edge. The side
 * queries then only ask whether such images exist. Clear hands the results back to the factory, so
 * it must run while the factory is alive.
 */
#include "fillet/operator/ZIMFilletCrossParting.h"

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMTolerance.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topops/ZIMDynSplit.h"

namespace {

/// The sides of the split, in the order of the results.
constexpr int kSplitSides[2] = {ZIMDynSplit::kKeepSide1, ZIMDynSplit::kKeepSide2};

}  // namespace

ZIMFilletCrossParting::ZIMFilletCrossParting(ZIMGeoFactory* iFactory, const ZIMTopData* iData, ZIMBody* iBody,
                                             ZIMBody* iPartingBody, ZIMDomain* iPartingDomain)
    : _Factory(iFactory), _TopData(iData), _Body(iBody), _PartingBody(iPartingBody), _PartingDomain(iPartingDomain) {}

ZIMFilletCrossParting::~ZIMFilletCrossParting() { Clear(); }

bool ZIMFilletCrossParting::DoSplit() {
  if (_Results[0]) return _Results[1] != nullptr;
  // A journal is made before its split is tried, so its presence marks an earlier run even when
  // that split failed. With side 1 failed and side 2 done, the call answers false and computes
  // nothing again.
  if (_Results[1] || _Journals[0] || _Journals[1]) return false;
  ZIM_RETURN_IF_NULL(_PartingBody && _Factory && _TopData, false);

  // A parting body of several domains splits with the given one alone.
  ZIMBody* splitting = _PartingBody;
  ZIMBody* temporary = nullptr;
  if (_PartingBody->GetNbDomains() > 1) {
    temporary = _Factory->CreateBody();
    temporary->AddDomain(_PartingDomain, ZIMLocation::kFull);
    splitting = temporary;
  }
  ZIMSoftwareConfiguration* config = _TopData->GetSoftwareConfiguration();
  for (int side = 0; side < 2; ++side) {
    _Journals[side] = std::make_unique<ZIMQRXJournalList>(config);
    const ZIMTopData data(config, _Journals[side].get());
    try {
      std::unique_ptr<ZIMDynSplit> split = ZIMCreateDynSplit(_Factory, data, _Body, kSplitSides[side]);
      split->SetSplittingBody(splitting);
      split->Run();
      _Results[side] = split->GetResult();
    } catch (const ZIMError& error) {
      if (FilteredFlush(error)) continue;
      // The temporary body is known to this call alone, so it must leave the factory before the
      // error goes on.
      if (temporary) _Factory->Remove(temporary);
      throw;
    }
  }
  if (temporary) _Factory->Remove(temporary);
  return _Results[0] && _Results[1];
}

void ZIMFilletCrossParting::GetEdgesOnEachSide(const ZIMListPtrZIMEdge& iEdges, ZIMListPtrZIMEdge& oSide1,
                                               ZIMListPtrZIMEdge& oSide2) {
  oSide1.RemoveAll();
  oSide2.RemoveAll();
  ZIM_RETURN_IF_NULL(_PartingBody && _Factory && _TopData);
  // The answer is not needed: one side can be missing, and the loop skips it.
  DoSplit();
  ZIMListPtrZIMEdge* sides[2] = {&oSide1, &oSide2};
  for (int side = 0; side < 2; ++side) {
    if (!_Results[side]) continue;
    for (ZIMEdge* edge : iEdges) {
      ZIMListPtrZIMEdge images;
      UpdateEdgeWithJournal(edge, _Results[side], _Journals[side].get(), images);
      // The original edge is listed, not its images; an edge cut by the parting has images in both
      // results and enters both lists.
      if (!images.IsEmpty()) sides[side]->Append(edge);
    }
  }
}

short ZIMFilletCrossParting::GetEdgesSide(const ZIMListPtrZIMEdge& iEdges) {
  ZIMListPtrZIMEdge side1;
  ZIMListPtrZIMEdge side2;
  GetEdgesOnEachSide(iEdges, side1, side2);
  // Edges spread over the two sides count as kOnBothSides, as does a single edge cut in two: e1 on
  // side 1 and e2 on side 2 give 2.
  if (side1.IsEmpty()) return side2.IsEmpty() ? kOnNoSide : kOnSide2;
  return side2.IsEmpty() ? kOnSide1 : kOnBothSides;
}

void ZIMFilletCrossParting::UpdateEdgesWithJournal(const ZIMListPtrZIMEdge& iEdges, ZIMBody* iResult,
                                                   ZIMQRXJournalList* iJournal, ZIMListPtrZIMEdge& oImages) {
  oImages.RemoveAll();
  for (ZIMEdge* edge : iEdges) {
    if (!edge) continue;
    ZIMListPtrZIMEdge images;
    UpdateEdgeWithJournal(edge, iResult, iJournal, images);
    oImages.Append(images);
  }
}

void ZIMFilletCrossParting::Clear() {
  for (ZIMBody*& result : _Results) {
    // Needs _Factory, so it comes before the inputs are forgotten; a second Clear finds only null
    // results.
    if (result && _Factory) _Factory->Remove(result);
    result = nullptr;
  }
  for (std::unique_ptr<ZIMQRXJournalList>& journal : _Journals) journal.reset();
  _Factory = nullptr;
  _TopData = nullptr;
  _Body = nullptr;
  _PartingBody = nullptr;
  _PartingDomain = nullptr;
}

void ZIMFilletCrossParting::UpdateEdgeWithJournal(ZIMEdge* iEdge, ZIMBody* iResult, ZIMQRXJournalList* iJournal,
                                                  ZIMListPtrZIMEdge& oImages) {
  ZIM_RETURN_IF_NULL(iResult && iJournal && _Body && iEdge && _TopData);
  oImages.RemoveAll();
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, _Body, faces);
  // Only an edge between exactly two faces of the body can be followed; a free border, with one
  // face, gets no image.
  if (faces.Size() != 2) return;

  ZIMListPtrZIMGeometry images[2];
  // Lists count from 1 and the array from 0: face 0 reads faces[1].
  for (int face = 0; face < 2; ++face) iJournal->FindLasts(faces[face + 1], images[face]);

  // Where a pair of images meets along several cells, only those within the edge's box stand for it.
  const bool restrictsToBox = HasLevel(ZIMQRXVersionLevel_Fillet_R17SP1, _TopData->GetSoftwareConfiguration(),
                                       "ZIMFilletCrossParting::UpdateEdgeWithJournal");
  ZIMMathBox edgeBox = iEdge->GetBoundingBox();
  // The margin keeps cells whose boxes reach past the edge's by no more than the resolution.
  edgeBox.Inflate(ZIMGetTolerance(iEdge->GetFactory()).GetResolution());
  ZIMListPtrZIMCell border;
  for (ZIMGeometry* first : images[0]) {
    ZIMCell* firstCell = ZIMCast<ZIMCell>(first);
    for (ZIMGeometry* second : images[1]) {
      ZIMCell* secondCell = ZIMCast<ZIMCell>(second);
      if (!firstCell || !secondCell) continue;
      ZIMListPtrZIMCell common;
      TopologicalBasic::GetCommonBorderCells(firstCell, secondCell, 1, common);
      common.RemoveNulls();
      if (restrictsToBox && common.Size() > 1)
        common.RemoveIf([&](ZIMCell* iCell) { return !edgeBox.IsContaining(iCell->GetBoundingBox()); });
      border.Append(common);
    }
  }
  border.RemoveDuplicates();
  // The dimension test is what makes the static_cast valid; border cells of another dimension are
  // dropped.
  for (ZIMCell* cell : border)
    if (cell->GetDimension() == kEdgeDimension) oImages.Append(static_cast<ZIMEdge*>(cell));
}
