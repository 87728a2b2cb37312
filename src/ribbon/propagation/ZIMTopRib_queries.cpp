// Questions that a ribbon answers about its sections: where it is in, which section holds a cell, a vertex or a
// parameter, how far a geometry or a support runs, and where the relimitation ribbons along it start.

#include <algorithm>
#include <optional>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

bool IsIn(int iSolType) { return (iSolType & kSolIn) != 0; }

/// The cell of a support, null when it has none, without a report.
ZIMCell* CellOf(const ZIMTopRibSupport& iSupport) { return iSupport.HasSuppCell() ? iSupport.GetSuppCell() : nullptr; }

/// The face that a support on a complementary face stands in for, else its own cell.
ZIMCell* OriginalCellOf(const ZIMTopRibSupport& iSupport) {
  // Two different complementary faces that stand in for the same face compare equal through this
  // cell, which GetSingleSupportCell relies on. With neither an old cell nor one of its own, the
  // support yields null.
  if (ZIMCell* old = iSupport.GetOldSuppCell()) return old;
  return CellOf(iSupport);
}

/// Where a section stands against the parting element on the given supports; none at all gives 0. An undecided
/// support counts as in.
int PartingValue(const ZIMTopRibNuplet& iNuplet, int iNbSupports, const int* iSupports) {
  // The values are or-ed over the supports, so the result can carry the in and out bits together.
  // One support beyond the parting element is enough for a test on kPartingOut to succeed,
  // whatever the others say.
  int value = 0;
  for (int rank = 0; rank < iNbSupports; ++rank) {
    // Without a list, ranks 0, 1, 2 stand for supports 1, 2, 3, since supports are numbered from
    // one.
    const int type = iNuplet.GetTypeVsParting(iSupports ? iSupports[rank] : rank + 1);
    value |= type == kPartingUnknown ? kPartingIn : type;
  }
  return value;
}

bool IsInAndNotBeyondParting(const ZIMTopRibNuplet& iNuplet, int iNbSupports, const int* iSupports) {
  return IsIn(iNuplet.GetSolType(iNbSupports, iSupports)) &&
         !(PartingValue(iNuplet, iNbSupports, iSupports) & kPartingOut);
}

/// The parameter of a section's end on a support, carried onto the curve iOn when it was read on another of its
/// members. False when it cannot be read.
bool EndParamOn(const ZIMTopRibNuplet& iNuplet, int iEnd, int iSupport, const ZIMEdgeCurve* iOn, ZIMCrvParam& oParam) {
  // The curve starts as null so that a read which names no curve skips the conversion below.
  ZIMCurve* curve = nullptr;
  if (!iNuplet.GetEndParam(iEnd, iSupport, oParam, &curve)) return false;
  // Two parameters can be compared only on one curve. A parameter read on a curve that iOn does
  // not contain is left as it was read, and the result is still true.
  if (iOn && curve && curve != iOn && iOn->IsContaining(curve)) oParam = iOn->GetEquivalentParam(oParam, curve, iOn);
  return true;
}

bool IsBetween(const ZIMCrvParam& iParam, const ZIMCrvParam& iA, const ZIMCrvParam& iB) {
  // The bounds may come in either order, because a section can run against its edge. Both are
  // included, so a parameter right at a joint fits the two sections that meet there.
  return (iA <= iParam && iParam <= iB) || (iB <= iParam && iParam <= iA);
}

/// Whether all the end vertices of a section at one end are those of the contacts.
bool HasEndVertices(ZIMTopRibNuplet& iNuplet, int iEnd, const ZIMSupContacts& iContacts, int iNbSupports) {
  // A contact list that is too short counts as a mismatch, which also keeps the loop below from
  // reading past its end.
  if (static_cast<int>(iContacts.size()) < iNbSupports) return false;
  for (int support = 1; support <= iNbSupports; ++support)
    if (iNuplet.GetSupContact(iEnd, support).GetEndVertex() != iContacts[support - 1].GetEndVertex()) return false;
  return true;
}

/// Whether one of the images of a track, other than the track itself, is an edge between the same two vertices that
/// lies on the cell.
bool HasImageBetween(const ZIMListPtrZIMGeometry& iImages, const ZIMCell* iTrack, const ZIMVertex* iStart,
                     const ZIMVertex* iEnd, ZIMCell* iCell) {
  // The start and end vertices are compared in both orders, since an image may be oriented against
  // the track it replaces.
  return std::ranges::any_of(iImages, [&](ZIMGeometry* iImage) {
    const ZIMEdge* image = ZIMCast<ZIMEdge>(iImage);
    if (!image || image == iTrack) return false;
    const ZIMVertex* first = image->GetStartVertex();
    const ZIMVertex* second = image->GetEndVertex();
    const bool sameEnds = (first == iStart && second == iEnd) || (first == iEnd && second == iStart);
    return sameEnds && image->LiesOn(iCell);
  });
}

}  // namespace

// Runs of sections that are in

int ZIMTopRib::GetEffectiveNumberOfNuplets() {
  // A ribbon without effective part has no section in use.
  return _StartOfRib == 0 ? 0 : _EndOfRib - _StartOfRib + 1;
}

// Tells whether the run of sections that are in stops at iIndex when going in iDir. A section that
// is not itself in on the given supports is never the last one.
bool ZIMTopRib::IsLastIn(int iIndex, int iDir, int iNbSupports, const int* iSupports) {
  const ZIMTopRibNuplet* nuplet = GetNuplet(iIndex);
  if (!IsIn(nuplet->GetSolType(iNbSupports, iSupports))) return false;

  const bool isAtEnd = iDir == kBackward ? iIndex == _StartOfRib : iIndex == _EndOfRib;
  if (!isAtEnd) {
    // Inside the effective part the neighbour has to be out, or beyond the parting element, to end
    // the run. One whose solution type is neither in nor out does not end it here, whereas round
    // the joint of a closed ribbon it does.
    const ZIMTopRibNuplet* next = GetNuplet(iIndex + iDir);
    return (next->GetSolType(iNbSupports, iSupports) & kSolOut) ||
           (PartingValue(*next, iNbSupports, iSupports) & kPartingOut);
  }
  // Nothing follows the end section of an open ribbon, so being in is enough to be the last.
  if (!IsClosed()) return true;

  // Round the joint of a closed ribbon, the neighbour is the section at the other end.
  const auto isIn = [&](int iOther) { return IsInAndNotBeyondParting(*GetNuplet(iOther), iNbSupports, iSupports); };
  // With an effective part from 3 to 9, asking for section 3 backward tests section 9, and asking
  // for section 9 forward tests section 3.
  if (iIndex == _StartOfRib && iDir == kBackward) return !isIn(_EndOfRib);
  if (iIndex == _EndOfRib && iDir == kForward) return !isIn(_StartOfRib);
  return !IsIn(GetNuplet(_StartOfRib)->GetSolType(iNbSupports, iSupports)) ||
         !IsIn(GetNuplet(_EndOfRib)->GetSolType(iNbSupports, iSupports));
}

// Finds the outermost section that is in, by starting at the far end of the range in iDir and
// walking back inwards. The default range is the whole list, not just the effective part; 0 means
// that none was found.
int ZIMTopRib::GetLastIn(int iDir, const int* iSupport, const ZIMRawCollint* iSkipped, const int* iFrom,
                         const int* iTo) const {
  const int from = iFrom ? *iFrom : 1, to = iTo ? *iTo : GetSize();
  const int first = iDir == kBackward ? from : to, last = iDir == kBackward ? to : from;
  const int step = iDir == kBackward ? 1 : -1;
  // Multiplying by the step lets one condition serve both senses. Forward over 1 to 8, the index
  // falls from 8 and the loop stops at 0, because 0 <= -1 is false. A range whose start lies above
  // its end is empty in both senses.
  for (int index = first; step * index <= step * last; index += step) {
    if (iSkipped && iSkipped->Contains(index)) continue;
    const ZIMTopRibNuplet* nuplet = GetNuplet(index);
    // Without a support, the solution type of the section as a whole decides.
    if (IsIn(iSupport ? nuplet->GetSolTypeOnSupport(*iSupport) : nuplet->GetSolType())) return index;
  }
  return 0;
}

// A vertex is shared by two neighbouring sections, so it is in as soon as one of them is in on the
// support. A neighbour outside the ribbon is ignored, but iIndex itself must exist.
bool ZIMTopRib::IsVertexIn(int iIndex, int iSupport, int iOffset) const {
  if (IsIn(GetNuplet(iIndex)->GetSolTypeOnSupport(iSupport))) return true;
  return HasIndex(iIndex + iOffset) && IsIn(GetNuplet(iIndex + iOffset)->GetSolTypeOnSupport(iSupport));
}

// The search goes upwards whatever the sign of the offset, and returns the shifted index. With an
// effective part from 1 to 6, iIndex 2 and offset 1, sections 3, 4, 5 and 6 are tested. Starting
// at either end of the effective part gives 0 at once.
int ZIMTopRib::GetNextIn(int iIndex, int iSupport, int iOffset) const {
  // The offset shifts the section that is tested; the counter itself moves on by one.
  for (int counter = iIndex; counter > _StartOfRib && counter < _EndOfRib; ++counter)
    if (IsIn(GetNuplet(counter + iOffset)->GetSolTypeOnSupport(iSupport))) return counter + iOffset;
  return 0;
}

int ZIMTopRib::FindFirstNupletInOnSupport(int iStep, int iFrom, int iSupport) const {
  // A zero step would test the same section for ever, so it is refused. The result 0 cannot be
  // mistaken for a section, as they are numbered from one.
  ZIM_RETURN_IF_NULL(iStep != 0, 0);
  for (int index = iFrom; HasIndex(index); index += iStep)
    if (GetNuplet(index)->GetSolTypeOnSupport(iSupport) & (kSolIn | kSolConfused)) return index;
  return 0;
}

// The test is the exact opposite of the one in FindFirstNupletInOnSupport: a confused section is
// not out, while one with neither flag is. The section at iFrom is tested too.
int ZIMTopRib::FindFirstNupletOutOnSupport(int iStep, int iFrom, int iSupport) const {
  ZIM_RETURN_IF_NULL(iStep != 0, 0);
  for (int index = iFrom; HasIndex(index); index += iStep)
    if (!(GetNuplet(index)->GetSolTypeOnSupport(iSupport) & (kSolIn | kSolConfused))) return index;
  return 0;
}

// Stops at the first section that fails to be in on some rolling support other than iSupport; the
// state on iSupport itself is left to the caller.
int ZIMTopRib::FindFirstNupletOutOnOneOtherRollingSupport(int iStep, int iFrom, int iSupport) const {
  ZIM_RETURN_IF_NULL(iStep != 0, 0);
  for (int index = iFrom; HasIndex(index); index += iStep)
    if (!GetNuplet(index)->IsNupletInOnAllOtherRollingSupports(iSupport)) return index;
  return 0;
}

// Gives the run of sections next to iIndex that have the same solution as its neighbour. From 4
// going forward, if 5 and 6 match and 7 does not, the result is 5 to 6. An empty run leaves oLast
// at iIndex, one step before oFirst, and callers have to test for that before using oFirst.
void ZIMTopRib::GetConfusedPart(int iDir, int iIndex, int& oFirst, int& oLast) const {
  oFirst = iIndex + iDir;
  oLast = iIndex;
  if (!HasIndex(oFirst)) return;
  const ZIMTopRibNuplet& first = *GetNuplet(oFirst);
  for (int index = oFirst; HasIndex(index); index += iDir) {
    const ZIMTopRibNuplet* nuplet = GetNuplet(index);
    // Each section is compared with the first of the run rather than with the one before it, so
    // small differences cannot add up along the run.
    if (!(nuplet->GetSolType() & kSolAny) || !nuplet->IsSolOk(first)) return;
    oLast = index;
  }
}

// Runs of sections that share something

ZIMTopRibGeoNuplet* ZIMTopRib::SameGeometry(int iIndex, int& oLast, int iStep) {
  // Set before the early return, so that without a geometry, or with a zero step, the run is the
  // section itself.
  oLast = iIndex;
  ZIMTopRibGeoNuplet* geometry = GetNuplet(iIndex)->ReadGeoNuplet();
  if (!geometry || iStep == 0) return geometry;
  for (int index = iIndex + iStep; HasIndex(index) && GetNuplet(index)->ReadGeoNuplet() == geometry; index += iStep)
    oLast = index;
  return geometry;
}

// The returned support is the last one examined, not necessarily one of the run. If sections 2 to
// 4 lie on one cell and 5 on another, starting at 2 gives oLast 4 and the support of section 5; if
// the bounds end at 4, it gives the support of section 4.
ZIMTopRibSupport* ZIMTopRib::SameSupport(int iStep, int iIndex, int iSupport, int& oLast, bool iEffectiveOnly) {
  oLast = iIndex;
  ZIMTopRibSupport* first = GetNuplet(iIndex)->GetSupp(iSupport);
  const int low = iEffectiveOnly ? _StartOfRib : 1, high = iEffectiveOnly ? _EndOfRib : GetSize();
  const auto isInBounds = [&](int iPosition) { return iPosition >= low && iPosition <= high; };
  if (!isInBounds(iIndex + iStep) || iStep == 0) return first;

  const ZIMCell* cell = CellOf(*first);
  const ZIMLoopExtension* extension = first->GetLoopExtension();
  ZIMTopRibSupport* examined = first;
  for (int index = iIndex + iStep; isInBounds(index); index += iStep) {
    examined = GetNuplet(index)->GetSupp(iSupport);
    // Different cells still continue the run when they belong to one loop extension. The null test
    // is needed because otherwise all supports without an extension would count as sharing one.
    const bool continues = CellOf(*examined) == cell || (extension && examined->GetLoopExtension() == extension);
    if (!continues) break;
    oLast = index;
  }
  return examined;
}

// An index outside the ribbon selects that end of the whole list, so passing 0 twice covers every
// section. An empty ribbon gives the range 1 to 0 and therefore null.
ZIMCell* ZIMTopRib::GetSingleSupportCell(int iSupport, int iFrom, int iTo) const {
  const int from = HasIndex(iFrom) ? iFrom : 1, to = HasIndex(iTo) ? iTo : GetSize();
  if (from > to) return nullptr;
  ZIMCell* common = OriginalCellOf(*GetNuplet(from)->GetSupp(iSupport));
  // Without this test, sections that all lack a cell would seem to share one.
  if (!common) return nullptr;
  for (int index = from + 1; index <= to; ++index)
    if (OriginalCellOf(*GetNuplet(index)->GetSupp(iSupport)) != common) return nullptr;
  return common;
}

// The range must lie on a single geometry, which is checked before anything is read, since
// parameters of different geometries cannot form one interval.
void ZIMTopRib::GetParameters(int iFrom, int iTo, ZIMCrvParam& oStart, ZIMCrvParam& oEnd, int& oOrientation,
                              ZIMList<ZIMCrvParam>* ioInner) {
  ZIMTopRibGeoNuplet* geometry = GetNuplet(iFrom)->GetGeoNuplet();
  for (int index = iFrom + 1; index <= iTo; ++index)
    if (GetNuplet(index)->GetGeoNuplet() != geometry) ThrowInternalError(kCodeBadSectionIndex);

  GetNuplet(iFrom)->GetEndParam(kAtStart, oStart);
  GetNuplet(iTo)->GetEndParam(kAtEnd, oEnd);
  // Remembers where this call begins to append. If the list already holds three parameters this is
  // 4, and the reversal below leaves those three alone.
  const int firstInner = ioInner ? ioInner->Size() + 1 : 0;
  if (ioInner) {
    // Only the joints between sections are inner, so the end of the last one is left out: a range
    // of four sections adds three parameters, and a single section adds none.
    for (int index = iFrom; index < iTo; ++index) {
      ZIMCrvParam joint;
      GetNuplet(index)->GetEndParam(kAtEnd, joint);
      ioInner->Append(joint);
    }
  }

  // The parameters are given in the sense of the geometry.
  switch (geometry->GetCommonTrackOrientation()) {
    case 1: oOrientation = 1; return;
    // The sections run against the geometry here. A start of 8, joints at 6 and 4 and an end of 2
    // become a start of 2, joints at 4 and 6 and an end of 8.
    case -1:
      oOrientation = -1;
      std::swap(oStart, oEnd);
      if (ioInner && firstInner <= ioInner->Size()) ioInner->Reverse(firstInner, ioInner->Size());
      return;
    // Without a common orientation the interval has no sense. The outputs have already been
    // written by then, so a caller that catches the error must not use them.
    default: ThrowInternalError(kCodeBadOrientation);
  }
}

// Finding a section

bool ZIMTopRib::TouchRib(ZIMCell* iCell, ZIMVertex* iVertex, int& oSupport, int& oIndex, int& oOrientation,
                         bool iThrow) const {
  // With iThrow, the failures that go through here become errors instead of a false result.
  // oSupport and oOrientation may already be set when the search fails.
  const auto fail = [iThrow]() {
    if (iThrow) ThrowInternalError(kCodeBadArgument);
    return false;
  };

  // The first section with the cell as track settles the support number, and the rest of the
  // search looks at that support alone.
  int first = 0, support = 0;
  for (int index = 1; index <= GetSize() && first == 0; ++index) {
    const ZIMTopRibNuplet* nuplet = GetNuplet(index);
    for (int candidate = 1; candidate <= nuplet->GetDimension() && first == 0; ++candidate) {
      if (nuplet->GetTrack(candidate) != iCell) continue;
      first = index;
      support = candidate;
    }
  }
  if (first == 0) return fail();
  oOrientation = GetNuplet(first)->GetOrientation();
  oSupport = support;

  // A track that is not an edge gives no parameter to search by, so the first section is taken and
  // the vertex is not looked at.
  ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell);
  if (!edge) {
    oIndex = first;
    return true;
  }

  // Along an edge track shared by several sections, the one whose stretch holds the vertex.
  ZIMCrvParam param;
  const ZIMEdgeCurve* curve = TopologicalBasic::GetGeometryOn(iVertex, edge, param);
  if (!curve) return fail();
  ZIM_RETURN_IF_NULL(iVertex->GetContainer(), false);
  ZIMListPtrZIMCell hosts;
  // An end vertex that is among these cells is accepted in place of iVertex itself, so the vertex
  // need not be the very object that the section holds.
  Required(GetMacroTool())->GetTopologicalOperator()->GetAllCellSupports(iVertex, hosts);

  for (int index = first; HasIndex(index); ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    // The sections along the edge must follow one another; the first one on another track ends the
    // search.
    if (nuplet->GetTrack(support) != iCell) return fail();
    // The end vertices are tried before the parameters, so a vertex at a joint is settled by
    // topology. As the index rises, it goes to the lower of the two sections.
    for (const int end : kBothEnds) {
      ZIMVertex* endVertex = nuplet->GetEndVertex(end, support);
      if (endVertex == iVertex || (endVertex && hosts.Contains(endVertex))) {
        oIndex = index;
        return true;
      }
    }
    ZIMCrvParam start, end;
    if (!EndParamOn(*nuplet, kAtStart, support, curve, start) || !EndParamOn(*nuplet, kAtEnd, support, curve, end))
      return fail();
    if (IsBetween(param, start, end)) {
      oIndex = index;
      return true;
    }
  }
  return fail();
}

bool ZIMTopRib::RecongniseCellAsSupport(ZIMQRXJournalList* iJournal, ZIMCell* iCell, int& oSupport, int& oIndex,
                                        int iAfter) const {
  ZIM_RETURN_IF_NULL(iJournal, false);
  // Passing the index found last time continues the search behind it; zero or a negative value
  // starts at section 1. A section is therefore reported once, with its first matching support.
  for (int index = std::max(iAfter, 0) + 1; index <= GetSize(); ++index) {
    ZIMTopRibNuplet* nuplet = GetNuplet(index);
    for (int support = 1; support <= nuplet->GetDimension(); ++support) {
      ZIMCell* track = nuplet->GetTrack(support);
      bool matches = CellOf(*nuplet->GetSupp(support)) == iCell || (ZIMCast<ZIMEdge>(track) && track->LiesOn(iCell));
      if (!matches && track) {
        // The track may have given way to an edge that runs between the same end vertices on the cell.
        ZIMListPtrZIMGeometry images;
        iJournal->FindLasts(track, images);
        // The journal must know each track that is looked up; an empty answer is an error rather
        // than a mismatch.
        if (images.IsEmpty()) ThrowInternalError(kCodeBadCellKind);
        matches = HasImageBetween(images, track, nuplet->GetEndVertex(kAtStart, support),
                                  nuplet->GetEndVertex(kAtEnd, support), iCell);
      }
      if (!matches) continue;
      oSupport = support;
      oIndex = index;
      return true;
    }
  }
  return false;
}

bool ZIMTopRib::LocateNuplet(ZIMCell* iCell, ZIMCell* iSupportCell, int& oSupport, int& oIndex, int iAfter) const {
  // A null cell has to be refused here, as it would otherwise match the first section that has no
  // track.
  if (!iCell) return false;
  const bool isVertex = ZIMCast<ZIMVertex>(iCell) != nullptr;
  for (int index = std::max(iAfter, 0) + 1; index <= GetSize(); ++index) {
    const ZIMTopRibNuplet* nuplet = GetNuplet(index);
    for (int support = 1; support <= nuplet->GetDimension(); ++support) {
      const ZIMCell* track = nuplet->GetTrack(support);
      // The filter lets a section pass when iSupportCell is either its support's cell or its
      // track, and is off when iSupportCell is null.
      if (iSupportCell && CellOf(*nuplet->GetSupp(support)) != iSupportCell && track != iSupportCell) continue;
      const bool matches = track == iCell || (isVertex && (nuplet->GetEndVertex(kAtStart, support) == iCell ||
                                                           nuplet->GetEndVertex(kAtEnd, support) == iCell));
      if (!matches) continue;
      oSupport = support;
      oIndex = index;
      return true;
    }
  }
  return false;
}

bool ZIMTopRib::Contains(ZIMVertex* iVertex) const {
  // The whole list is searched, including sections outside the effective part.
  for (int index = 1; index <= GetSize(); ++index) {
    const ZIMTopRibNuplet* nuplet = GetNuplet(index);
    for (int support = 1; support <= nuplet->GetDimension(); ++support)
      for (const int end : kBothEnds)
        if (nuplet->GetEndVertex(end, support) == iVertex) return true;
  }
  return false;
}

// The indices are appended in rising order behind what the list already holds; it is not cleared.
void ZIMTopRib::FindNupletsFromTrack(ZIMCell* iTrack, int iSupport, ZIMRawCollint& ioIndices) const {
  for (int index = 1; index <= GetSize(); ++index)
    if (GetNuplet(index)->GetTrack(iSupport) == iTrack) ioIndices.Append(index);
}

int ZIMTopRib::FindNupletFromParam(int iFrom, int iTo, int iSupport, ZIMEdge* iEdge, const ZIMCrvParam& iParam) const {
  if (!iEdge) return 0;
  // The parameter is one of the edge's curve, to which the ends of the sections are carried.
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  for (int index = iFrom; index <= iTo; ++index) {
    const ZIMTopRibNuplet* nuplet = GetNuplet(index);
    // Sections on other tracks are passed over, so unlike in TouchRib the stretches along the edge
    // may be interrupted.
    if (nuplet->GetTrack(iSupport) != iEdge) continue;
    ZIMCrvParam start, end;
    if (!EndParamOn(*nuplet, kAtStart, iSupport, curve, start) || !EndParamOn(*nuplet, kAtEnd, iSupport, curve, end))
      continue;
    // The product tells whether the parameters rise or fall along the section. With an edge and a
    // section of opposite orientations, ends at 10 and 4 hold the parameter 7, since 10 >= 7 >= 4.
    // Both bounds count, so at a joint the lower index wins.
    const int orientation = iEdge->GetOrientation() * nuplet->GetOrientation();
    if (orientation > 0 ? start <= iParam && iParam <= end : start >= iParam && iParam >= end) return index;
  }
  return 0;
}

// The two lists are filled in step, so equal positions describe one use of the cell, provided they
// had the same length on entry. A section that uses the cell on two supports appears twice.
void ZIMTopRib::NupletsUsingCell(ZIMCell* iCell, ZIMRawCollint& ioIndices, ZIMRawCollint& ioSupports) {
  for (int index = 1; index <= GetSize(); ++index) {
    const ZIMTopRibNuplet* nuplet = GetNuplet(index);
    for (int support = 1; support <= nuplet->GetDimension(); ++support) {
      if (CellOf(*nuplet->GetSupp(support)) != iCell) continue;
      ioIndices.Append(index);
      ioSupports.Append(support);
    }
  }
}

// Relimitation ribbons along this one

int ZIMTopRib::GetSmallestRlmRib(const ZIMRawCollint& iEnds, const ZIMListPtrZIMRlmRib& iRibs, int iDir) {
  // Returns the rank of the ribbon that starts first when going in iDir. The result is 0 when
  // there is no ribbon, when the best start is shared, or when the ribbons run in different
  // senses.
  const int nbRibs = iEnds.Size();
  if (nbRibs == 0) return 0;

  struct Start {
    int index = 0;
    int orientation = 0;
  };
  const auto startOf = [&](int iRank) -> std::optional<Start> {
    ZIMRlmRib* ribbon = iRibs[iRank];
    if (!ribbon) return std::nullopt;
    Start start;
    start.index = ribbon->FindOriginalNuplet(iEnds[iRank], start.orientation, nullptr, false);
    // The value of the end acts as a sign, so looking at the same ribbon from its other end turns
    // its orientation round.
    start.orientation *= iEnds[iRank];
    return start;
  };

  const std::optional<Start> first = startOf(1);
  ZIM_RETURN_IF_NULL(first, 0);
  // Each ribbon is compared with the best so far; two that start at the same section leave the choice open, unless a
  // later one starts before both.
  int best = 1;
  int bestIndex = first->index;
  bool isTied = false;
  for (int rank = 2; rank <= nbRibs; ++rank) {
    const std::optional<Start> other = startOf(rank);
    ZIM_RETURN_IF_NULL(other, 0);
    // Starts of opposite senses have no common order, so no ribbon can be called the first.
    if (other->orientation != first->orientation) return 0;
    const int sense = first->orientation * iDir;
    // The sign turns the comparison round for ribbons that run backward. In sense 1, starts at 7,
    // 4 and 4 leave a tie at 4 and give 0; a fourth one at 2 clears the tie and gives rank 4. In
    // sense -1, a start at 7 comes before one at 4.
    if (sense * bestIndex > sense * other->index) {
      best = rank;
      bestIndex = other->index;
      isTied = false;
    } else if (other->index == bestIndex) {
      isTied = true;
    }
  }
  return isTied ? 0 : best;
}

// Initial and exit contacts

bool ZIMTopRib::CheckIfNupletStartsFromInit(ZIMTopRibNuplet* iNuplet, int iDir) const {
  ZIM_RETURN_IF_NULL(iNuplet, false);
  ZIMSupContacts starts;
  // Without start contacts on its supports, nothing tells the section apart from them.
  if (!iNuplet->GetTool()->GetContacts(kInitContact, iDir, iNuplet, starts)) return true;

  // Only the supports known to both the section and the contacts are compared.
  const int nbSupports = std::min(iNuplet->GetDimension(), static_cast<int>(starts.size()));
  for (int support = 1; support <= nbSupports; ++support) {
    // A section that runs in iDir begins at its opposite end, hence the minus sign.
    const ZIMSupContact contact = iNuplet->GetSupContact(-iDir, support);
    const ZIMSupContact& start = starts[support - 1];
    // Sharing either the end vertex or the link cell is enough on a support; the section is
    // rejected when both differ.
    if (contact.GetEndVertex() != start.GetEndVertex() && contact.GetLinkCell() != start.GetLinkCell()) return false;
  }
  return true;
}

// Returns the number of the first exit whose end vertices the section has on all supports
// compared, counted from one, or 0 for none.
int ZIMTopRib::CheckIfNupletReachedExit(ZIMTopRibNuplet* iNuplet, int iDir) const {
  ZIM_RETURN_IF_NULL(iNuplet && _MacroTool, 0);
  const int nbSupports = _MacroTool->GetNbSupports();

  if (!HasLevel(ZIMQRXVersionLevel_Rib_MultiSol_ReachExit, GetSoftwareConfiguration(),
                "ZIMTopRib::CheckIfNupletReachedExit")) {
    // Below this level the exits are those of the macro tool, compared over its own number of
    // supports.
    for (int exit = 1; exit <= _MacroTool->GetNbExitContact(); ++exit)
      if (const ZIMSupContacts* contacts = _MacroTool->GetExitContact(exit);
          contacts && HasEndVertices(*iNuplet, iDir, *contacts, nbSupports))
        return exit;
    return 0;
  }

  ZIMTopRibTool* tool = iNuplet->GetTool();
  for (int exit = 1; exit <= tool->GetNbExitContact(); ++exit) {
    // A fresh list for each exit keeps contacts of the previous one from taking part in the
    // comparison.
    ZIMSupContacts contacts;
    if (tool->GetContacts(exit, iDir, iNuplet, contacts) &&
        HasEndVertices(*iNuplet, iDir, contacts, iNuplet->GetDimension()))
      return exit;
  }
  return 0;
}

bool ZIMTopRib::CheckIfNupletBetweenInitExit(ZIMTopRibNuplet* iNuplet) const {
  if (!HasLevel(ZIMQRXVersionLevel_Rib_Relim_SpecSurSurWithInits, GetSoftwareConfiguration(),
                "ZIMTopRib::CheckIfNupletBetweenInitExit"))
    return false;
  ZIM_RETURN_IF_NULL(iNuplet, false);
  const ZIMTopRibGeoNuplet* geometry = iNuplet->GetGeoNuplet();
  // An index of 0 counts as a contact in use; a negative one means that the geometry does not use
  // any.
  return geometry->GetIndexOfUsedInit() >= 0 && geometry->GetIndexOfUsedExit() >= 0;
}
