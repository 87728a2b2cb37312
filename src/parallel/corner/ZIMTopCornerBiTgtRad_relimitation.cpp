// The relimitation wire, the cells and the trimming of the corners of the shell corner, which the base asks for corner
// by corner.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMScopedGeometry.h"
#include "parallel/corner/ZIMDoSmoothLocal.h"
#include "parallel/corner/ZIMTopCornerBiTgtRad.h"
#include "parallel/corner/corner_errors.h"
#include "parallel/corner/corner_operations.h"
#include "parallel/corner/corner_topology.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMHybDisconnect.h"
#include "topops/cell_measures.h"
#include "topops/corner/ZIMTopSolution.h"

namespace {

/// The length of the edges of the wire at positions iFrom to iTo.
double LengthOf(const ZIMTopData& iData, const ZIMWire* iWire, int iFrom, int iTo) {
  double length = 0;
  for (int position = iFrom; position <= iTo; ++position) {
    if (const std::unique_ptr<ZIMDynMassProperties1DOnEdge> measure =
            ZIMDynCreateMassProperties1DOnEdge(iData, iWire->GetEdge(position))) {
      length += measure->GetLength();
    }
  }
  return length;
}

/// Appends to the wire the edges of the source at positions iFrom to iTo, with their orientations.
void AppendEdges(const ZIMWire* iSource, int iFrom, int iTo, ZIMWire* ioWire) {
  for (int position = iFrom; position <= iTo; ++position) {
    short orientation = 1;
    ZIMEdge* edge = iSource->GetEdge(position, &orientation);
    ioWire->AddCell(edge, orientation);
  }
}

/// Reports the edges at positions iFrom to iTo as deleted.
void ReportDeleted(ZIMQRXJournalList* ioJournal, const ZIMWire* iWire, int iFrom, int iTo) {
  for (int position = iFrom; position <= iTo; ++position) ioJournal->ReportDeletion(iWire->GetEdge(position));
}

/// A new body of the factory holding every domain of the body.
ZIMBody* CreateBodyHoldingAll(ZIMGeoFactory* iFactory, const ZIMBody* iBody) {
  ZIMBody* body = iFactory->CreateBody();
  for (int d = 1; d <= iBody->GetNbDomains(); ++d) body->AddDomain(iBody->GetDomain(d));
  return body;
}

/// The circle cut at the tangency points, and the cut's vertices at them: null where a tangency is missing or falls
/// on no vertex.
struct CutCircle {
  ZIMBody* body;
  std::array<ZIMVertex*, 2> ends;
};

/// Disconnects the circle at the cutters, the vertices of the tangency bodies, into a new body. The reports go to the
/// data's journal, else to a journal of the cut's own. Throws "TopOpInNull" when no cut is made.
CutCircle CutAtTangencies(ZIMGeoFactory* iWorking, const ZIMTopData& iData, ZIMBody* iCircle, ZIMBody* iCutters,
                          const std::array<ZIMBody*, 2>& iTangencies) {
  std::unique_ptr<ZIMQRXJournalList> privateJournal;
  ZIMTopData data = iData;
  if (!data.GetJournal()) {
    privateJournal = std::make_unique<ZIMQRXJournalList>(data.GetSoftwareConfiguration());
    data.SetJournal(privateJournal.get());
  }
  std::unique_ptr<ZIMHybDisconnect> disconnection = ZIMCreateTopDisconnectWire(iWorking, data, iCircle, iCutters);
  CutCircle cut{nullptr, {}};
  if (disconnection) {
    disconnection->Run();
    cut.body = disconnection->GetResult();
  }
  if (!cut.body) ThrowCornerNull();
  for (int k = 0; k < 2; ++k) {
    if (ZIMVertex* vertex = FirstVertexOf(iTangencies[k])) cut.ends[k] = disconnection->GetCorrespondingCell(vertex);
  }
  return cut;
}

/// A new body that should replace the result: the circle laid on the support, followed by the other domains of the
/// result; null when the lay-down gives nothing new or another number of domains.
ZIMBody* LaidResultOf(ZIMGeoFactory* iWorking, const ZIMTopData& iData, ZIMBody* iCircle, const ZIMBody* iResult,
                      ZIMBody* iSupport) {
  ZIMBody* laidResult = nullptr;
  ZIMBody* laid = LayBodyOn(iWorking, iData, iCircle, iSupport);
  if (laid && laid != iCircle && laid->GetNbDomains() == iCircle->GetNbDomains()) {
    laidResult = iWorking->CreateBody();
    laidResult->AddDomain(laid->GetDomain(1));
    for (int d = 2; d <= iResult->GetNbDomains(); ++d) laidResult->AddDomain(iResult->GetDomain(d));
  }
  RemoveUnless(iWorking, laid, iCircle);
  return laidResult;
}

/// The arc of the cut circle between its ends that the mode keeps, Direct the shorter and Complementary the longer, in
/// a new body; one wire, or two when the cut wire is open and the arc runs across its ends. The edges left out are
/// reported deleted in the operator's journal, when there is one.
ZIMBody* ArcOfMode(ZIMGeoFactory* iWorking, const ZIMTopData& iData, ZIMQRXJournalList* iOperatorJournal,
                   const ZIMWire* iWire, const std::array<ZIMVertex*, 2>& iEnds, ZIMCircleMode iMode) {
  const int count = iWire->GetNbCells();
  int first = iEnds[0] ? iWire->GetVertexIndex(iEnds[0]) : 0;
  int second = iEnds[1] ? iWire->GetVertexIndex(iEnds[1]) : 0;
  if (first > second) std::swap(first, second);
  first = std::max(first, 0);

  const double length1 = LengthOf(iData, iWire, first + 1, second);
  const double length2 = LengthOf(iData, iWire, second + 1, count) + LengthOf(iData, iWire, 1, first);
  const bool keepsFirst = iMode == ZIMCircleMode::kDirect ? length1 < length2 : length2 <= length1;

  ZIMBody* arc = iWorking->CreateBody();
  ZIMWire* arcWire = arc->CreateWire();
  if (keepsFirst) {
    AppendEdges(iWire, first + 1, second, arcWire);
    if (iOperatorJournal) {
      ReportDeleted(iOperatorJournal, iWire, second + 1, count);
      ReportDeleted(iOperatorJournal, iWire, 1, first);
    }
  } else {
    AppendEdges(iWire, second + 1, count, arcWire);
    if (!iWire->IsClosed()) {
      arc->AddDomain(arcWire);
      arcWire = arc->CreateWire();
    }
    AppendEdges(iWire, 1, first, arcWire);
    if (iOperatorJournal) ReportDeleted(iOperatorJournal, iWire, first + 1, second);
  }
  arc->AddDomain(arcWire);
  return arc;
}

/// The old relimitation of an arc mode: the whole circle of a corner cut at its tangency points, and the arc that the
/// mode keeps (Direct the shorter, Complementary the longer) in a new body. oLaidResult receives a new body that should
/// replace the result, the circle laid on the support followed by the other domains of the result, or null.
ZIMBody* CutCircleToArc(ZIMGeoFactory* iWorking, const ZIMTopData& iData, ZIMQRXJournalList* iOperatorJournal,
                        ZIMBody* iResult, const std::array<ZIMBody*, 2>& iTangencies, ZIMCircleMode iMode,
                        ZIMBody* iSupport, ZIMBody*& oLaidResult) {
  oLaidResult = nullptr;
  ZIMDomain* domain = iResult->GetDomain(1);
  if (iMode != ZIMCircleMode::kDirect && iMode != ZIMCircleMode::kComplementary) {
    ThrowCornerNotAvailable();
  }
  if (domain->GetDimension() != kEdgeDimension) ThrowCornerDegenerated();
  if (!static_cast<ZIMWire*>(domain)->IsClosed()) ThrowCornerOutsideSupport();

  // The whole circle cut at its two tangency points. The temporary bodies go however the cut ends.
  const ZIMScopedGeometry<ZIMBody> circle(CreateBodyHolding(iWorking, domain));
  const ZIMScopedGeometry<ZIMBody> cutters(iWorking->CreateBody());
  for (ZIMBody* tangency : iTangencies) {
    if (tangency && tangency->GetNbDomains() > 0) cutters->AddDomain(tangency->GetDomain(1));
  }
  const CutCircle cut = CutAtTangencies(iWorking, iData, circle, cutters, iTangencies);

  // The result takes the circle as it lies on the support.
  const ZIMTopData noJournal(iData.GetSoftwareConfiguration(), nullptr);
  oLaidResult = LaidResultOf(iWorking, noJournal, circle, iResult, iSupport);

  ZIMDomain* cutDomain = cut.body->GetDomain(1);
  if (!cutDomain || !cutDomain->IsATypeOf(kWireType)) {
    ZIMQRXnull();
    iWorking->Remove(cut.body);
    return nullptr;
  }
  ZIMBody* arc =
      ArcOfMode(iWorking, noJournal, iOperatorJournal, static_cast<const ZIMWire*>(cutDomain), cut.ends, iMode);
  iWorking->Remove(cut.body);
  return arc;
}

/// Gives the creations of the end vertices of the relimitation wire in the journal their info numbers: the position
/// of the report among those about the vertex, plus one.
void NumberCornerEnds(ZIMQRXJournalList* ioJournal, ZIMBody* iRelimitation) {
  if (!ioJournal || !iRelimitation || iRelimitation->GetNbDomains() == 0) return;
  const ZIMDomain* domain = iRelimitation->GetDomain(1);
  if (!domain->IsATypeOf(kWireType)) return;
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  static_cast<const ZIMWire*>(domain)->GetExtremities(start, end);
  for (ZIMVertex* vertex : {start, end}) {
    if (!vertex) continue;
    ioJournal->Tass();
    ZIMListPtrZIMQRXJournalItem items;
    ioJournal->SearchReportsAbout(vertex, items);
    for (int position = 1; position <= items.Size(); ++position) {
      ZIMQRXJournalItem* item = items[position];
      if (!item) continue;
      if (item->GetType() == ZIMQRXJournal::kCreation && item->GetConstructedObject() == vertex &&
          !item->GetAssociatedInfo()) {
        item->SetAssociatedInfo(ZIMQRXJournalInfo(position + 1));
      }
    }
  }
}

}  // namespace

// ---- Relimitation domain -----------------------------------------------------------------------------------------

ZIMBody* ZIMTopCornerBiTgtRad::GetRelimitDomain(int iCorner) {
  ZIM_RETURN_IF_NULL(_Factory, nullptr);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const short level = GetQRXLevel(config, "Relimitation");
  ZIMTopData data(config, _Journal);
  ZIMBody* result = GetNumBody(iCorner);
  if (static_cast<int>(_RelimitDomains.size()) < GetNumberOfResults()) {
    _RelimitDomains.resize(static_cast<std::size_t>(GetNumberOfResults()), nullptr);
  }
  ZIM_RETURN_IF_NULL(iCorner >= 1 && iCorner <= static_cast<int>(_RelimitDomains.size()), nullptr);
  _RelimitDomains[iCorner - 1] = result;
  ZIMDomain* domain = result && result->GetNbDomains() > 0 ? result->GetDomain(1) : nullptr;
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIM_RETURN_IF_NULL(working, nullptr);

  ZIMBody* relimitation = nullptr;
  if (!domain || !result) return nullptr;
  if (_CircleMode == ZIMCircleMode::kComplete || level >= ZIMQRXVersionLevel_Corner_Relimitation) {
    // The corner itself, laid on the support.
    const ZIMTopData noJournal(config, nullptr);
    relimitation = LayBodyOn(working, noJournal, result, _Support);
    if (relimitation == result) relimitation = CreateBodyHoldingAll(working, result);
  } else {
    ZIMBody* laidResult = nullptr;
    relimitation = CutCircleToArc(working, data, _Journal, result,
                                  {_TangenciesOnCurve1[iCorner - 1], _TangenciesOnCurve2[iCorner - 1]}, _CircleMode,
                                  _Support, laidResult);
    if (laidResult) {
      ReplaceResult(iCorner, laidResult);
      _RelimitDomains[iCorner - 1] = laidResult;
      working->Remove(result);
    }
  }
  NumberCornerEnds(_Journal, relimitation);
  return relimitation;
}

// ---- Cells of a corner -------------------------------------------------------------------------------------------

void ZIMTopCornerBiTgtRad::GetSupportCells(int iCorner, ZIMListPtrZIMCell& oCells) {
  oCells.RemoveAll();
  ZIMGeoFactory* working = GetWorkingFactory();
  ZIM_RETURN_IF_NULL(working && iCorner >= 1);
  const ZIMTopData noJournal(GetSoftwareConfiguration(), nullptr);
  const std::array<ZIMBody*, 2> curves{_Curve1, _Curve2};
  const std::array<std::vector<ZIMBody*>*, 2> tangencies{&_TangenciesOnCurve1, &_TangenciesOnCurve2};
  for (int k = 0; k < 2; ++k) {
    if (iCorner > static_cast<int>(tangencies[k]->size())) continue;
    ZIMBody*& tangency = (*tangencies[k])[iCorner - 1];
    if (!tangency || !curves[k]) continue;
    ZIMBody* laid = LayBodyOn(working, noJournal, tangency, curves[k]);
    if (laid && laid != tangency) {
      if (tangency != _Curve1 && tangency != _Curve2) working->Remove(tangency);
      tangency = laid;
    }
    ZIMVertex* vertex = FirstVertexOf(tangency);
    if (!vertex) continue;
    if (vertex->IsInBody(curves[k])) {
      for (ZIMCell* cell : BoundedCellsIn(vertex, curves[k])) oCells.Append(cell);
      continue;
    }
    // A tangency inside an edge lies on it.
    ZIMListPtrZIMCell hosts;
    vertex->GetCarriers(curves[k], hosts);
    for (ZIMCell* host : hosts) {
      if (host->GetDimension() == kVertexDimension) {
        for (ZIMCell* cell : BoundedCellsIn(host, curves[k])) oCells.Append(cell);
      } else {
        oCells.Append(host);
      }
    }
  }
}

void ZIMTopCornerBiTgtRad::GetBuildingCells(int iCorner, ZIMListPtrZIMCell& oCells) {
  oCells.RemoveAll();
  if (iCorner < 1 || iCorner > static_cast<int>(_Solutions.size())) return;
  const ZIMTopSolution* solution = _Solutions[iCorner - 1].get();
  if (!solution) return;
  for (int curve = 1; curve <= 2; ++curve) {
    int domainIndex = 0;
    int count = 0;
    std::vector<int> indices;
    ZIMBody* body = nullptr;
    solution->GetAllSupportSolution(curve, domainIndex, count, indices, body);
    ZIMBody* input = curve == 1 ? _Curve1 : _Curve2;
    const ZIMDomain* domain = input && count > 0 ? input->GetDomain(domainIndex) : nullptr;
    if (!domain) continue;
    for (int index : indices) {
      if (ZIMCell* cell = domain->GetCell(index)) oCells.Append(cell);
    }
  }
}

// ---- Trimming ----------------------------------------------------------------------------------------------------

void ZIMTopCornerBiTgtRad::SetTrim(ZIMBody* iCorner, ZIMBody*& oResult) {
  const ZIMTopData data(GetSoftwareConfiguration(), _Journal);
  ZIMGeoFactory* working = GetWorkingFactory();
  const int trim1 = _Trims[0];
  const int trim2 = _Trims[1];
  ZIMBody* tangency1 = _TangenciesOnCurve1.empty() ? nullptr : _TangenciesOnCurve1[0];
  ZIMBody* tangency2 = _TangenciesOnCurve2.empty() ? nullptr : _TangenciesOnCurve2[0];
  if (trim1 != kUntrimmed && trim2 != kUntrimmed) {
    DoSmoothLocal(working, data, iCorner, _Curve1, tangency1, _Curve2, tangency2, oResult, trim1, trim2);
    return;
  }
  if (trim1 == kUntrimmed) {
    DoSmoothLocal(working, data, iCorner, _Curve2, tangency2, nullptr, nullptr, oResult, trim2, kUntrimmed);
  } else {
    DoSmoothLocal(working, data, iCorner, _Curve1, tangency1, nullptr, nullptr, oResult, trim1, trim2);
  }

  // The curve left whole is not part of the result: what the result does not hold of it is gone.
  ZIMQRXJournalList* journal = data.GetJournal();
  ZIM_RETURN_IF_NULL(journal && _Curve1 && _Curve2);
  ZIMBody* whole = trim1 == kUntrimmed ? _Curve1 : _Curve2;
  const ZIMDomain* kept = oResult && oResult->GetNbDomains() > 0 ? oResult->GetDomain(1) : nullptr;
  const ZIMDomain* wholeDomain = whole->GetNbDomains() > 0 ? whole->GetDomain(1) : nullptr;
  if (!wholeDomain) return;
  for (ZIMEdge* edge : wholeDomain->GetEdges()) {
    if (!kept || !kept->Contains(edge)) journal->ReportDeletion(edge);
  }
  if (!wholeDomain->IsATypeOf(kWireType)) return;
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  static_cast<const ZIMWire*>(wholeDomain)->GetExtremities(start, end);
  for (ZIMVertex* vertex : {start, end}) {
    if (vertex && (!kept || !kept->Contains(vertex))) journal->ReportDeletion(vertex);
  }
}
