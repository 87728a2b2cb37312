// Writing and reading cutting records.

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_surgery.h"

namespace {

/// A guest mostly has a few records: copies of its list that a walk reads while it edits the list lie inside them.
constexpr std::size_t kUsualRecordsOfGuest = 8;
using RecordsCopy = ZIMInlineVector<ZIMCutting*, kUsualRecordsOfGuest>;

// Unsets the guest's records that pass iTest. The test is asked just before each removal, so it
// may look up other records of the same guest, as EliminateCuttingRedondancies does.
template <class Test>
void UnsetWhere(const ZIMCell* iGuest, const Test& iTest) {
  if (!iGuest) return;
  const std::span<ZIMCutting* const> records = iGuest->GetGuestCuttings();
  for (ZIMCutting* record : RecordsCopy(records.begin(), records.end())) {
    if (iTest(record)) ZIMTopCutting::Unset(record);
  }
}

bool IsInDomain(const ZIMCutting* iRecord, const ZIMDomain* iDomain) {
  return (iRecord->GetContext() && iDomain->Owns(iRecord->GetContext())) || iDomain->Contains(iRecord->GetHost());
}

bool IsGuestOf(const ZIMCell* iCell, const ZIMDomain* iDomain) {
  return std::ranges::any_of(iCell->GetGuestCuttings(),
                             [&](const ZIMCutting* record) { return IsInDomain(record, iDomain); });
}

/// The faces of the shell, or of any, that the edge bounds or lies in.
ZIMListPtrZIMFace GetFacesAt(const ZIMEdge* iEdge, const ZIMShell* iShell) {
  ZIMListPtrZIMFace faces;
  const auto add = [&](ZIMFace* face) {
    if (face && (!iShell || iShell->Owns(face))) faces.AppendIfAbsent(face);
  };
  for (const ZIMCellUse* use : iEdge->GetUses()) {
    if (const ZIMLoop* loop = ZIMCast<ZIMLoop>(use->domain)) add(loop->GetFace());
  }
  for (const ZIMCutting* record : iEdge->GetGuestCuttings()) add(record->GetContext());
  return faces;
}

bool IsWithin(const ZIMCutting* iRecord, const ZIMCell* iWithin) {
  if (!iWithin) return true;
  // For a face the context is compared, not the host: a record on a border edge counts if that
  // face is its context. For any other cell the host must be the cell or on its boundary, so
  // within an edge a record on one of its end vertices counts too.
  if (iWithin->IsATypeOf(kFaceType)) return iRecord->GetContext() == iWithin;
  return iRecord->GetHost() == iWithin || iRecord->GetHost()->IsOnBoundaryOf(iWithin);
}

/// So many records are put in order by moving each back past the younger ones, without a buffer.
constexpr std::size_t kFewRecords = 32;

/// The records of a guest that a query reads, the dormant ones too or not, oldest first; equal births keep their order.
/// Records are mostly written in the order of their birth and then stay as they are: such a list is read in place,
/// passing by the records left out, and only a list out of order is copied and sorted. The guest's records must not
/// change while they are read.
class RecordsByAge {
 public:
  // Equality compares places only, so an iterator that skips can be compared with end(), which
  // does not. The constructor skips as well, so that begin() does not stand on a dormant first
  // record when those are left out.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ZIMCutting*;
    using difference_type = std::ptrdiff_t;
    using pointer = ZIMCutting* const*;
    using reference = ZIMCutting* const&;

    Iterator() = default;
    Iterator(pointer iAt, pointer iEnd, bool iSkipsDormant) : _At(iAt), _End(iEnd), _SkipsDormant(iSkipsDormant) {
      Skip();
    }
    reference operator*() const { return *_At; }
    Iterator& operator++() {
      ++_At;
      Skip();
      return *this;
    }
    Iterator operator++(int) {
      Iterator former = *this;
      ++*this;
      return former;
    }
    bool operator==(const Iterator& iOther) const { return _At == iOther._At; }

   private:
    void Skip() {
      if (_SkipsDormant)
        while (_At != _End && !(*_At)->IsActive()) ++_At;
    }

    pointer _At = nullptr;
    pointer _End = nullptr;
    bool _SkipsDormant = false;
  };

  // One pass both counts the records to read and checks their order, each against the one read
  // before it. Births 1, 3, 2 with 3 dormant are in order when dormant records are left out, and
  // are read in place; with the dormant ones they are copied and sorted.
  RecordsByAge(const ZIMCell* iGuest, bool iWithDormant) {
    if (!iGuest) return;
    const std::span<ZIMCutting* const> all = iGuest->GetGuestCuttings();
    bool isInOrder = true;
    const ZIMCutting* last = nullptr;
    for (const ZIMCutting* record : all) {
      if (!iWithDormant && !record->IsActive()) continue;
      if (last && record->GetBirth() < last->GetBirth()) isInOrder = false;
      last = record;
      ++_Size;
    }
    if (isInOrder) {
      _First = all.data();
      _Last = all.data() + all.size();
      _SkipsDormant = !iWithDormant && _Size != all.size();
      return;
    }
    CopyInOrder(all, iWithDormant);
  }
  // _First and _Last can point into this object's own _Sorted, so a copy would read the records of
  // the object it came from.
  RecordsByAge(const RecordsByAge&) = delete;
  RecordsByAge& operator=(const RecordsByAge&) = delete;

  Iterator begin() const { return {_First, _Last, _SkipsDormant}; }
  Iterator end() const { return {_Last, _Last, false}; }
  std::size_t size() const { return _Size; }
  bool empty() const { return _Size == 0; }

 private:
  void CopyInOrder(std::span<ZIMCutting* const> iAll, bool iWithDormant) {
    _Sorted.reserve(_Size);
    for (ZIMCutting* record : iAll) {
      if (iWithDormant || record->IsActive()) _Sorted.push_back(record);
    }
    if (_Sorted.size() > kFewRecords) {
      std::ranges::stable_sort(_Sorted, {}, &ZIMCutting::GetBirth);
    } else {
      // Births 5, 2, 4 become 2, 5, 4 and then 2, 4, 5. Only a strictly younger record is moved
      // up, so equal births keep their order, as they do in the stable sort above.
      for (std::size_t next = 1; next < _Sorted.size(); ++next) {
        ZIMCutting* record = _Sorted[next];
        std::size_t place = next;
        for (; place > 0 && _Sorted[place - 1]->GetBirth() > record->GetBirth(); --place)
          _Sorted[place] = _Sorted[place - 1];
        _Sorted[place] = record;
      }
    }
    _First = _Sorted.data();
    _Last = _Sorted.data() + _Sorted.size();
  }

  ZIMCutting* const* _First = nullptr;
  ZIMCutting* const* _Last = nullptr;
  std::size_t _Size = 0;
  bool _SkipsDormant = false;
  /// Only for a list out of order.
  RecordsCopy _Sorted;
};

bool IsActive(const ZIMCutting* iRecord) { return iRecord && iRecord->IsActive(); }

/// Of the hosts of the records within iWithin, the one of lowest dimension, the first met of those; oCount is the
/// number of distinct hosts within.
ZIMCell* FindLowestHost(const RecordsByAge& iRecords, const ZIMCell* iWithin, int* oCount) {
  ZIMCell* lowest = nullptr;
  int count = 0;
  // A face, an edge, the same edge again and another edge as hosts give a count of 3 and the first
  // edge as the lowest: a repeated host is passed over, and a later host of equal dimension does
  // not replace the one found.
  for (auto record = iRecords.begin(); record != iRecords.end(); ++record) {
    if (!IsWithin(*record, iWithin)) continue;
    ZIMCell* host = (*record)->GetHost();
    const auto isEarlierWithin = [&](const ZIMCutting* earlier) {
      return earlier->GetHost() == host && IsWithin(earlier, iWithin);
    };
    if (std::any_of(iRecords.begin(), record, isEarlierWithin)) continue;
    ++count;
    if (!lowest || host->GetDimension() < lowest->GetDimension()) lowest = host;
  }
  if (oCount) *oCount = count;
  return lowest;
}

}  // namespace

// Writing

void ZIMTopologicalOperator::SetCutting(ZIMFace* iFace, ZIMEdge* iEdge, ZIMPCurve* iPCurve) {
  if (!iFace || !iEdge) return;
  if (iPCurve) iEdge->AddPCurve(iPCurve, kSideUnknown);
  ZIMTopCutting::Set({iEdge, iFace, iFace, kSideUnknown, iPCurve ? iPCurve : iEdge->GetPCurve(iFace)});
}

void ZIMTopologicalOperator::SetCutting(ZIMFace* iFace, ZIMEdge* iHost, short iSide, ZIMVertex* iVertex,
                                        ZIMPointOnEdgeCurve* iPoint, ZIMEdge*) {
  if (!iHost || !iVertex) return;
  AddPointToVertex(iVertex, iPoint);
  ZIMTopCutting::Set({iVertex, iHost, iFace, iSide, iPoint ? iPoint : iVertex->GetPointOnEdge(iHost)});
}

void ZIMTopologicalOperator::SetCutting(ZIMFace* iFace, ZIMVertex* iHost, ZIMVertex* iVertex, ZIMEdge*) {
  ZIMTopCutting::Set({iVertex, iHost, iFace});
}

// Records iEdge on iHost once per context, and its two ends with it. Without iFace the contexts
// are the faces at iHost, limited to iShell if given, so a host that bounds two such faces yields
// two records of the edge.
void ZIMTopologicalOperator::SetCutting(ZIMShell* iShell, ZIMFace* iFace, ZIMEdge* iHost, short iSide, ZIMEdge* iEdge,
                                        ZIMCell* iStartCell, ZIMCell* iEndCell, ZIMPointOnEdgeCurve* iStartPoint,
                                        ZIMPointOnEdgeCurve* iEndPoint) {
  if (!iHost || !iEdge) return;
  ZIMListPtrZIMFace contexts = iFace ? ZIMListPtrZIMFace{iFace} : GetFacesAt(iHost, iShell);
  // A host that belongs to no such face still gets one record, without a context.
  if (contexts.IsEmpty()) contexts.Append(nullptr);
  const short direction = FindDirectionAlong(iEdge, iHost);
  for (ZIMFace* context : contexts) {
    // The kind of cell selects the record: on an edge the side and the point go with it, on a
    // vertex neither is needed, and an end given neither kind of cell goes unrecorded.
    const auto recordEnd = [&](ZIMVertex* end, ZIMCell* cell, ZIMPointOnEdgeCurve* point) {
      if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) SetCutting(context, edge, iSide, end, point);
      if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(cell)) SetCutting(context, vertex, end);
    };
    ZIMTopCutting::Set({iEdge, iHost, context, iSide, nullptr, direction});
    recordEnd(iEdge->GetStartVertex(), iStartCell, iStartPoint);
    recordEnd(iEdge->GetEndVertex(), iEndCell, iEndPoint);
  }
}

// Splits nothing: it records the vertex on the edge, or on the end where the point falls, without
// a context. oResult starts as outside and changes only when a record was asked for, so a null
// edge or vertex, or a point with no parameter on the edge, leaves it there.
void ZIMTopologicalOperator::SplitVertex(ZIMBody*, ZIMEdge* iEdge, ZIMVertex* iVertex, ZIMPointOnEdgeCurve* iPoint,
                                         int& oResult) {
  oResult = kVertexOutsideEdge;
  const std::optional<ZIMCrvParam> param = iEdge && iVertex ? iEdge->GetParamOfPoint(iPoint) : std::nullopt;
  if (!param) return;
  // The ends are tried first, since a place at an end can also pass the test against the limits
  // and would then be recorded on the edge.
  if (ZIMVertex* end = FindEndAt(iEdge, *param)) {
    AddPointToVertex(iVertex, iPoint);
    SetCutting(nullptr, end, iVertex);
  } else if (iEdge->GetLimits().IsContaining(*param)) {
    SetCutting(nullptr, iEdge, kSideUnknown, iVertex, iPoint);
  } else {
    return;
  }
  oResult = kVertexRecorded;
}

// The record has no context. The geometry is also added to the guest itself, a point to a vertex
// or a pcurve to an edge, and the direction stays 1 unless guest and host are both edges.
void ZIMTopologicalOperator::SetLyingOn(ZIMCell* iGuest, ZIMCell* iHost, ZIMGeometry* iGeometry) {
  if (!iGuest || !iHost) return;
  ZIMCuttingData data{iGuest, iHost, nullptr, kSideUnknown, iGeometry, 1, false};
  if (ZIMVertex* vertex = ZIMCast<ZIMVertex>(iGuest)) AddPointToVertex(vertex, ZIMCast<ZIMPoint>(iGeometry));
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iGuest)) {
    if (ZIMPCurve* pcurve = ZIMCast<ZIMPCurve>(iGeometry)) edge->AddPCurve(pcurve, kSideUnknown);
    if (const ZIMEdge* host = ZIMCast<ZIMEdge>(iHost)) data.direction = FindDirectionAlong(edge, host);
  }
  ZIMTopCutting::Set(data);
}

void ZIMTopologicalOperator::UnsetCutting(ZIMFace* iFace, ZIMEdge* iEdge) {
  UnsetWhere(iEdge, [&](const ZIMCutting* record) { return record->GetContext() == iFace; });
}

void ZIMTopologicalOperator::UnsetCutting(ZIMFace* iFace, ZIMEdge* iHost, short iSide, ZIMVertex* iVertex) {
  ZIMTopCutting::Unset(ZIMTopCutting::Find(iVertex, iHost, iFace, iSide));
}

void ZIMTopologicalOperator::UnsetCutting(ZIMFace* iFace, ZIMVertex* iHost, ZIMVertex* iVertex) {
  ZIMTopCutting::Unset(ZIMTopCutting::Find(iVertex, iHost, iFace));
}

// Without iDomain every record of iEdge on iHost goes. With it, those whose context the domain
// does not own stay, while records without a context go all the same.
void ZIMTopologicalOperator::UnsetCutting(ZIMEdge* iHost, ZIMEdge* iEdge, ZIMDomain* iDomain) {
  UnsetWhere(iEdge, [&](const ZIMCutting* record) {
    return record->GetHost() == iHost && (!iDomain || !record->GetContext() || iDomain->Owns(record->GetContext()));
  });
}

void ZIMTopologicalOperator::UnsetCutting(ZIMDomain* iDomain, ZIMEdge* iEdge) {
  if (!iDomain || !iEdge) return;
  // The edge's own records must go before its ends are looked at: it is among the edges at each
  // end, and as long as it is a guest of the domain the ends would keep their records.
  UnsetWhere(iEdge, [&](const ZIMCutting* record) { return IsInDomain(record, iDomain); });
  for (ZIMVertex* end : {iEdge->GetStartVertex(), iEdge->GetEndVertex()}) {
    const auto isGuest = [&](const ZIMEdge* edge) { return IsGuestOf(edge, iDomain); };
    if (end && std::ranges::none_of(end->GetAllEdges(), isGuest)) UnsetCutting(iDomain, end);
  }
}

void ZIMTopologicalOperator::UnsetCutting(ZIMDomain* iDomain, ZIMVertex* iVertex) {
  if (iDomain) UnsetWhere(iVertex, [&](const ZIMCutting* record) { return IsInDomain(record, iDomain); });
}

void ZIMTopologicalOperator::EliminateCuttingRedondancies(ZIMVertex* iVertex) {
  // A redundancy is two records of the vertex, one on an edge and one on an end of that edge.
  if (!iVertex || iVertex->GetGuestCuttings().size() < 2) return;
  // The record on the edge goes and the one on the end stays, provided both have the same context:
  // a vertex recorded on an edge in one face and on its end in another keeps both.
  UnsetWhere(iVertex, [&](const ZIMCutting* record) {
    const ZIMEdge* host = ZIMCast<ZIMEdge>(record->GetHost());
    return host && (ZIMTopCutting::Find(iVertex, host->GetStartVertex(), record->GetContext()) ||
                    ZIMTopCutting::Find(iVertex, host->GetEndVertex(), record->GetContext()));
  });
}

// Reading

ZIMCell* ZIMTopologicalOperator::GetCellSupport(const ZIMCell* iCell, const ZIMCell* iWithin, int* oCount) const {
  // The hosts within, in the order of their first record; there are few.
  return FindLowestHost(RecordsByAge(iCell, false), iWithin, oCount);
}

void ZIMTopologicalOperator::GetAllCellSupports(const ZIMCell* iCell, ZIMListPtrZIMCell& oCells,
                                                bool iWithDormant) const {
  const RecordsByAge records(iCell, iWithDormant);
  const bool isEdge = !records.empty() && iCell->IsATypeOf(kEdgeType);
  // A list that is filled here from empty takes its room at once; one that grows over many calls grows as it would.
  if (oCells.IsEmpty()) oCells.Reserve(static_cast<int>((isEdge ? 2 : 1) * records.size()));
  // Two passes put all the hosts before the contexts, which only an edge contributes.
  for (const ZIMCutting* record : records) oCells.AppendIfAbsent(record->GetHost());
  for (const ZIMCutting* record : records) {
    if (isEdge && record->GetContext()) oCells.AppendIfAbsent(record->GetContext());
  }
}

bool ZIMTopologicalOperator::RetrieveCuttingStatus(const ZIMFace* iFace, const ZIMEdge* iHost, short iSide,
                                                   const ZIMVertex* iVertex) const {
  return IsActive(ZIMTopCutting::Find(iVertex, iHost, iFace, iSide));
}

bool ZIMTopologicalOperator::RetrieveCuttingStatus(const ZIMFace* iFace, const ZIMVertex* iHost,
                                                   const ZIMVertex* iVertex) const {
  return IsActive(ZIMTopCutting::Find(iVertex, iHost, iFace));
}

void ZIMTopologicalOperator::DumpCutting(const ZIMFace* iFace, ZIMListPtrZIMCell& oCells) const {
  if (!iFace) return;
  ZIMListPtrZIMCell guests;
  for (const ZIMCutting* record : iFace->GetContextCuttings()) {
    if (record->IsActive() && record->GetGuest()->IsATypeOf(kEdgeType)) guests.Append(record->GetGuest());
  }
  guests.RemoveDuplicates();
  oCells.Append(guests);
}

// A null iFace matches the records without a context.
void ZIMTopologicalOperator::DumpCutting(const ZIMFace* iFace, const ZIMCell* iHost, ZIMListPtrZIMCell& oCells) const {
  if (!iHost) return;
  for (const ZIMCutting* record : iHost->GetHostedCuttings()) {
    if (record->IsActive() && record->GetContext() == iFace) oCells.AppendIfAbsent(record->GetGuest());
  }
}

void ZIMTopologicalOperator::RetrieveLyingOnOrCuttingPoint(const ZIMVertex* iVertex,
                                                           std::vector<ZIMPoint*>& oPoints) const {
  if (!iVertex || !iVertex->GetMacroPoint()) return;
  for (ZIMPoint* point : iVertex->GetMacroPoint()->GetPoints()) {
    // Dormant records count too: a point is given when any record of the vertex names it as its
    // position.
    if (std::ranges::count(iVertex->GetGuestCuttings(), point, &ZIMCutting::GetPosition) > 0) oPoints.push_back(point);
  }
}

// Looks one step further than GetCellSupport: an edge whose own records all lie outside iWithin
// takes the support of its first host that has one, and oUpper names that host. oUpper stays null
// when the cell's own records answer.
ZIMCell* AdvGetCellSupport(const ZIMTopologicalOperator* iOperator, const ZIMCell* iCell, const ZIMCell* iWithin,
                           int* oCount, ZIMCell** oUpper) {
  if (oUpper) *oUpper = nullptr;
  if (oCount) *oCount = 0;
  if (!iOperator || !iCell) return nullptr;
  const auto supportAmong = [&](const RecordsByAge& records) -> ZIMCell* {
    int count = 0;
    ZIMCell* support = FindLowestHost(records, iWithin, &count);
    // The type tested is that of iCell, even when the records are those of a host. A face as the
    // lowest host means that nothing lower was found, so a vertex gets no answer from these
    // records and oCount is left alone.
    if (!support || (iCell->IsATypeOf(kVertexType) && support->IsATypeOf(kFaceType))) return nullptr;
    if (oCount) *oCount = count;
    return support;
  };
  // The cell's own records give its support, and when they give none, their hosts are asked in turn.
  const RecordsByAge records(iCell, false);
  if (ZIMCell* support = supportAmong(records)) return support;
  for (const ZIMCutting* record : records) {
    ZIMCell* support = supportAmong(RecordsByAge(record->GetHost(), false));
    if (!support) continue;
    if (oUpper) *oUpper = record->GetHost();
    return support;
  }
  return nullptr;
}

// Follows the records of vertex on vertex up to those that stand on no other. If a vertex stands
// on a second and a third, and the second on a fourth, the third and the fourth are the last ones;
// a vertex that stands on none is its own last.
void GetAllLastSupportCells(const ZIMBody*, const ZIMSoftwareConfiguration*, ZIMVertex* iVertex,
                            ZIMListPtrZIMVertex& oVertices) {
  if (!iVertex) return;
  ZIMListPtrZIMVertex reached{iVertex}, lasts;
  // The list grows while it is walked, hence the index, which counts from 1. A vertex already
  // reached is not added again, so the walk ends even in a ring.
  for (int next = 1; next <= reached.Size(); ++next) {
    bool isLast = true;
    for (const ZIMCutting* record : RecordsByAge(reached[next], false)) {
      ZIMVertex* host = ZIMCast<ZIMVertex>(record->GetHost());
      if (!host) continue;
      isLast = false;
      reached.AppendIfAbsent(host);
    }
    if (isLast) lasts.Append(reached[next]);
  }
  // Vertices that stand on each other in a ring have no last one.
  oVertices.AppendMissing(lasts.IsEmpty() ? reached : lasts);
}
