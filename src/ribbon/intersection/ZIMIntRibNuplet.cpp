// The intersection section itself: its kinds, copies, supports and the border rule of its contacts.

#include "ribbon/intersection/ZIMIntRibNuplet.h"

#include "geometry/ZIMGeoFactory.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

/// The index, from 0, of a support of kind; other supports throw.
std::size_t KindSlot(int iSupport) {
  if (!IsFirstOrSecondSupport(iSupport)) ThrowInternalError(kCodeBadSupport);
  return static_cast<std::size_t>(iSupport - 1);
}

}  // namespace

ZIMIntRibNuplet::ZIMIntRibNuplet() : ZIMTopRibNuplet(2) {}

ZIMIntRibNuplet::~ZIMIntRibNuplet() {
  _Types = {NupletType::kNotComputed, NupletType::kNotComputed};
  _RelimCandidateFaces = {};
  const bool ownsGeometry = _OwnedGeometries[0] || _OwnedGeometries[1];
  if (!ownsGeometry) return;
  // A destructor must not throw: without tool, the geometry cannot be handed back, and that is reported.
  ZIMGeoFactory* factory = HasTool() ? GetFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory);
  for (ZIMGeometry*& geometry : _OwnedGeometries) {
    if (geometry) factory->Remove(geometry);
    geometry = nullptr;
  }
}

// Copies and kinds

void ZIMIntRibNuplet::DuplicateContents(ZIMTopRibNuplet* iFrom) {
  ZIM_RETURN_IF_NULL(iFrom);
  ZIMTopRibNuplet::DuplicateContents(iFrom);
  const ZIMIntRibNuplet* from = ToIntRibNuplet(iFrom);
  if (!from) return;
  _Types = from->_Types;
  _IsTrackIntersectionResult = from->_IsTrackIntersectionResult;
  _RelimCandidateFaces = from->_RelimCandidateFaces;
  _RelimCandidateIndices = from->_RelimCandidateIndices;
}

void ZIMIntRibNuplet::SetType(NupletType iType, int* iSupport) {
  const auto setKind = [&](int iOf) {
    NupletType& kind = _Types[KindSlot(iOf)];
    // The border rule of a support follows its kind: what the former kind's rule worked out no longer holds. Under
    // kNotComputed no rule worked anything out, and the contacts that the section was given stay.
    if (kind != iType && kind != NupletType::kNotComputed) ForgetContacts(iOf);
    kind = iType;
  };
  if (iSupport) {
    setKind(*iSupport);
    return;
  }
  setKind(1);
  setKind(2);
}

ZIMIntRibNuplet::NupletType ZIMIntRibNuplet::GetType(int iSupport) const { return _Types[KindSlot(iSupport)]; }

bool ZIMIntRibNuplet::IsBackToInitial() const {
  for (int support = 1; support <= 2; ++support) {
    const ZIMTopRibSupport* supp = GetSupp(support);
    const ZIMFace* initial = supp->GetOldSuppCell();
    if (!initial || initial == supp->GetSuppCell()) return false;
  }
  return IsConfused(1) || IsConfused(2);
}

// Relimitation candidate faces

void ZIMIntRibNuplet::SetRelimCandidateFaces(int iEnd, ZIMRelimCandidateFaces* iFaces, int iIndex) {
  if (!IsADirection(iEnd)) return;
  _RelimCandidateFaces[iEnd] = iFaces;
  _RelimCandidateIndices[iEnd] = iIndex;
}

void ZIMIntRibNuplet::GetRelimCandidateFaces(int iEnd, ZIMRelimCandidateFaces*& oFaces, int& oIndex) const {
  if (!IsADirection(iEnd)) return;
  oFaces = _RelimCandidateFaces[iEnd];
  oIndex = _RelimCandidateIndices[iEnd];
}

// Supports and their borders

int ZIMIntRibNuplet::FindCommonEdges(ZIMListPtrZIMEdge& ioEdges) {
  ZIMCell* first = GetSupp(1)->GetSuppCell();
  ZIMCell* second = GetSupp(2)->GetSuppCell();
  ZIM_RETURN_IF_NULL(first && second, 0);
  ZIMListPtrZIMCell common;
  TopologicalBasic::GetCommonBorderCells(first, second, 1, common);
  for (ZIMCell* cell : common) {
    ZIM_RETURN_IF_NULL(cell, 0);
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) ioEdges.Append(edge);
  }
  return ioEdges.Size();
}

ZIMCell* ZIMIntRibNuplet::SupportBrdrContact(int iEnd, ZIMTopRibSupport* iSupport, ZIMVertex* iVertex,
                                             ZIMCell** oUpperCell, int iSupportIndex) {
  RequireDirection(iEnd);
  int support = 0;
  if (iSupport && iSupport == GetSupp(1)) support = 1;
  if (iSupport && iSupport == GetSupp(2)) support = 2;
  if (support == 0) ThrowInternalError(kCodeBadDirection);

  switch (GetType(support)) {
    case NupletType::kComputed:
      return ZIMTopRibNuplet::SupportBrdrContact(iEnd, iSupport, iVertex, oUpperCell, iSupportIndex);
    case NupletType::kVertexContact: {
      ZIMCell* cell = iSupport->GetSuppCell();
      ZIM_RETURN_IF_NULL(cell, nullptr);
      if (!ZIMCast<ZIMFace>(cell)) ThrowInternalError(kCodeBadCellKind);
      return iVertex;
    }
    default: ThrowInternalError(kCodeBadContactKind);
  }
}

bool ZIMIntRibNuplet::IsSingleTrack() const {
  const ZIMCell* first = GetTrack(1);
  return first && first == GetTrack(2);
}

void ZIMIntRibNuplet::SwapEndVertex(ZIMVertex* iVertex, int iSupport, int iEnd) {
  const int other = 3 - iSupport;
  ZIMVertex* former = GetEndVertex(iEnd, iSupport);
  // The same vertex again changes neither track, shared or not.
  if (former == iVertex) return;
  const bool isShared = GetEndVertex(iEnd, other) == former;
  ZIMTopRibNuplet::SwapEndVertex(iVertex, iSupport, iEnd);
  if (isShared) ZIMTopRibNuplet::SwapEndVertex(iVertex, other, iEnd);
}

// Geometric sections

ZIMIntRibGeoNuplet* ZIMIntRibNuplet::CreateGeoNuplet(ZIMTopRibGeoNuplet* iModel) {
  const ZIMIntRibGeoNuplet* model = ToIntRibGeoNuplet(iModel);
  ZIM_RETURN_IF_NULL(model, nullptr);
  return new ZIMIntRibGeoNuplet(model);
}

ZIMIntRibGeoNuplet* ZIMIntRibNuplet::CreateGeoNuplet() { return new ZIMIntRibGeoNuplet(); }
