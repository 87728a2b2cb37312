/*
 * Keeps the records of one fillet cross-section: the blend faces of each pair of supports, the
 * relimitation ribbons along the support borders, and the marks of its two ends. Each face record
 * holds a counted reference, while ribbons and vertices are plain pointers that are only
 * forgotten. Ribbon access by support and surface goes through the tool to its macro tool, whose
 * surface borders choose a slot in a fixed array, so the tool must be in place first. The faces
 * recorded by snapping are later compared with the tracks at the section's rolling positions.
 */
#include "fillet/blend/ZIMBlendNuplet.h"

#include <algorithm>
#include <utility>

#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMFace.h"

namespace {

/// Throws kCodeBadArgument unless the end is -1 or +1.
void RequireEnd(int iEnd) {
  // Runs before the per-end members are indexed; otherwise a value such as 0 would go straight on
  // as an index.
  if (!IsADirection(iEnd)) ThrowInternalError(kCodeBadArgument);
}

// Pairs have no order: a face recorded for supports 1 and 2 is also found for 2 and 1.
bool IsPair(int iFirst, int iSecond, int iSupport1, int iSupport2) {
  return (iFirst == iSupport1 && iSecond == iSupport2) || (iFirst == iSupport2 && iSecond == iSupport1);
}

void Hold(ZIMFace* iFace) {
  if (iFace) iFace->AddRef();
}

void LetGo(ZIMFace* iFace) {
  if (iFace) iFace->Release();
}

}  // namespace

ZIMBlendNuplet::ZIMBlendNuplet(int iNbSupports) : ZIMTopRibNuplet(iNbSupports) {}

ZIMBlendNuplet::~ZIMBlendNuplet() {
  // The record's pointer is cleared before the release, so it never names a face that the release
  // may have destroyed.
  for (FaceRecord& record : _Faces) LetGo(std::exchange(record.face, nullptr));
  _Faces.clear();
  _RlmRibs.fill(nullptr);
  _PointedRlmRibs.clear();
  _SingularityErrors[kAtStart].reset();
  _SingularityErrors[kAtEnd].reset();
  _RedundantRib = nullptr;
  _RedundantNuplet = nullptr;
  _OriginalSA = nullptr;
}

// ---- Tool and geometry

ZIMBlendMacroTool* ZIMBlendNuplet::GetBlendMacroTool() const {
  // The cast is unchecked: the tool's macro tool has to be a ZIMBlendMacroTool.
  auto* macroTool = static_cast<ZIMBlendMacroTool*>(GetTool()->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  return macroTool;
}

ZIMBlendTool* ZIMBlendNuplet::GetBlendTool() const { return static_cast<ZIMBlendTool*>(GetTool()); }

ZIMBlendGeoNuplet* ZIMBlendNuplet::GetBlendGeoNuplet() const { return static_cast<ZIMBlendGeoNuplet*>(GetGeoNuplet()); }

ZIMConnectPiece* ZIMBlendNuplet::GetConnectPiece() const { return GetBlendGeoNuplet()->GetConnectPiece(); }

// ---- Copies

void ZIMBlendNuplet::DuplicateContents(ZIMTopRibNuplet* iFrom) {
  ZIMTopRibNuplet::DuplicateContents(iFrom);
  const auto* from = ToBlendNuplet(iFrom);
  ZIM_RETURN_IF_NULL(from);
  // Of this class's own fields only the convexity is copied here; faces, ribbons and end marks of
  // the receiving section stay as they were.
  _BlendConvexity = from->_BlendConvexity;
}

// ---- Blend faces

int ZIMBlendNuplet::GetFaces(int iSupport1, int iSupport2, ZIMListPtrZIMFace& oFaces, ZIMCell* iCell) const {
  oFaces.RemoveAll();
  for (const FaceRecord& record : _Faces) {
    // A record can hold a null face, after SwapFace with a null new face or SetFace with a list
    // that contains one.
    if (!IsPair(record.first, record.second, iSupport1, iSupport2) || !record.face) continue;
    // A face that its factory removed is no longer the section's.
    if (!record.face->GetContainer()) continue;
    if (iCell && !TopologicalBasic::IsOnBorder(iCell, record.face)) continue;
    oFaces.Append(record.face);
  }
  return oFaces.Size();
}

ZIMFace* ZIMBlendNuplet::GetFace(int iSupport1, int iSupport2, ZIMCell* iCell) const {
  ZIMListPtrZIMFace faces;
  const int count = GetFaces(iSupport1, iSupport2, faces, iCell);
  if (count > 1) ThrowInternalError(kCodeBadArgument);
  // Lists count from 1, so faces[1] is the single match.
  return count == 1 ? faces[1] : nullptr;
}

void ZIMBlendNuplet::SetFace(ZIMFace* iFace, int iSupport1, int iSupport2) {
  // Taken before any release: when the pair already has this same face, letting go first could
  // destroy it.
  Hold(iFace);
  // The records of the pair are let go in place: the first takes the new face, the others leave the list.
  bool isPlaced = false;
  // Next place to write. It never passes index, so no unread record is overwritten. With A for
  // (1,2), B for (2,3) and C for (2,1), setting D for 1 and 2 leaves D for (1,2) and B for (2,3).
  std::size_t kept = 0;
  for (std::size_t index = 0; index < _Faces.size(); ++index) {
    FaceRecord record = _Faces[index];
    if (IsPair(record.first, record.second, iSupport1, iSupport2)) {
      LetGo(record.face);
      if (!iFace || isPlaced) continue;
      record.face = iFace;
      isPlaced = true;
    }
    _Faces[kept++] = record;
  }
  _Faces.resize(kept);
  // Reached with a face only when no record of the pair took it, so the one reference taken above
  // always ends in one record.
  if (iFace && !isPlaced) _Faces.push_back({iFace, iSupport1, iSupport2});
}

void ZIMBlendNuplet::SetFace(const ZIMListPtrZIMFace& iFaces, int iSupport1, int iSupport2) {
  // The list may hold faces that the pair has now: take them before letting go.
  for (ZIMFace* face : iFaces) Hold(face);
  SetFace(nullptr, iSupport1, iSupport2);
  // Each record takes over one reference from the first loop. A face listed twice gets two records
  // and two references.
  for (ZIMFace* face : iFaces) _Faces.push_back({face, iSupport1, iSupport2});
}

void ZIMBlendNuplet::SwapFace(ZIMFace* iNew, ZIMFace* iOld) {
  for (FaceRecord& record : _Faces) {
    if (record.face != iOld) continue;
    // One reference for each record changed, taken before the release so that swapping a face for
    // itself does not lose it.
    Hold(iNew);
    LetGo(record.face);
    record.face = iNew;
  }
}

// ---- Relimitation ribbons

namespace {

/// 1 or 2 for the first or the second border support of the surface; 0 for neither.
int BorderSide(const ZIMBlendMacroTool& iMacroTool, int iSupport, int iSurface) {
  int first = 0;
  int second = 0;
  iMacroTool.GetSurfBrdr(iSurface, first, second);
  if (iSupport == first) return 1;
  if (iSupport == second) return 2;
  return 0;
}

/// The place of the relimitation ribbon of a support on a side of its border (1 or 2).
std::size_t RlmRibSlot(int iSupport, int iSide) {
  // Support 1 has slots 0 and 1, support 2 has 2 and 3, and support 4 on side 2 gives 8 - 3 + 2 =
  // 7, the last. Support 5 would start at 8, which the assertion refuses.
  const int slot = 2 * iSupport - 3 + iSide;
  ZIM_ASSERT(slot >= 0 && slot < ZIMBlendNuplet::kNbRlmRibs);
  return static_cast<std::size_t>(slot);
}

}  // namespace

void ZIMBlendNuplet::SetRlmRib(ZIMRlmRib* iRib, int iSupport, int iSurface) {
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool);
  const int side = BorderSide(*macroTool, iSupport, iSurface);
  if (side == 0) ThrowInternalError(kCodeBadSupportIndex);
  // Replaces whatever the slot held without releasing it; a null ribbon empties the slot.
  _RlmRibs[RlmRibSlot(iSupport, side)] = iRib;
}

ZIMRlmRib* ZIMBlendNuplet::GetRlmRib(int iSupport, int iSurface) const {
  const ZIMBlendMacroTool* macroTool = GetBlendMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  const int side = BorderSide(*macroTool, iSupport, iSurface);
  if (side == 0) {
    if (iSurface != 0) return nullptr;
    ThrowInternalError(kCodeBadArgument);
  }
  return _RlmRibs[RlmRibSlot(iSupport, side)];
}

void ZIMBlendNuplet::ForgetRlmRib(const ZIMTopRib* iRib) {
  // Every slot is set through a support and a surface: the slots hold all that those pairs reach, and only that.
  for (ZIMRlmRib*& rib : _RlmRibs)
    if (rib && static_cast<const ZIMTopRib*>(rib) == iRib) rib = nullptr;
}

bool ZIMBlendNuplet::HasRlmRib() const {
  return std::any_of(_RlmRibs.begin(), _RlmRibs.end(), [](const ZIMRlmRib* iRib) { return iRib != nullptr; });
}

bool ZIMBlendNuplet::HasPointedRlmRib(int iSide, ZIMVertex*& oVertex) const {
  for (const PointedRlmRib& pointed : _PointedRlmRibs)
    if (pointed.side == iSide) {
      // Written only on success: after a false answer the caller's pointer is what it was before.
      oVertex = pointed.vertex;
      return true;
    }
  return false;
}

// ---- Ends

bool ZIMBlendNuplet::IsTestedForCycle(int iEnd) const {
  RequireEnd(iEnd);
  return _IsTestedForCycle[iEnd];
}

void ZIMBlendNuplet::SetTestedForCycle(int iEnd) {
  RequireEnd(iEnd);
  _IsTestedForCycle[iEnd] = true;
}

bool ZIMBlendNuplet::IsSnapped(int iEnd, ZIMListPtrZIMFace* oFaces) const {
  RequireEnd(iEnd);
  // The caller's list is overwritten, not extended, whether or not the end has snapped.
  if (oFaces) *oFaces = _SnappedFaces[iEnd];
  return _IsSnapped[iEnd];
}

void ZIMBlendNuplet::SetSnapped(int iEnd, const ZIMListPtrZIMFace& iFaces) {
  RequireEnd(iEnd);
  // Set even for an empty list, so an end can be snapped without faces. Later calls add to the
  // faces of earlier ones.
  _IsSnapped[iEnd] = true;
  for (ZIMFace* face : iFaces) _SnappedFaces[iEnd].AppendIfAbsent(face);
}

bool ZIMBlendNuplet::IsConfusedWithExistingBlendBorders(int iEnd, ZIMListPtrZIMFace* oFaces) {
  ZIMListPtrZIMFace snappedFaces;
  if (!IsSnapped(iEnd, &snappedFaces)) return false;
  // Stays true when there is no rolling support, as the loop then does not run.
  bool isConfused = true;
  const int nbRolling = GetTool()->GetNbRollingSupp();
  for (int rank = 1; rank <= nbRolling && isConfused; ++rank) {
    ZIMCell* border = nullptr;
    if (!IsConfused(GetPosRolling(rank), &border)) return false;
    // Reset at each rank: every rolling track must find a snapped face of its own, and the first
    // that finds none ends the loop.
    isConfused = false;
    for (ZIMFace* face : snappedFaces) {
      if (!border || !TopologicalBasic::IsOnBorder(border, face)) continue;
      isConfused = true;
      // The search goes on after a match to collect every bordering face. Faces added at earlier
      // ranks remain in the list even when a later rank makes the answer false.
      if (oFaces) oFaces->AppendIfAbsent(face);
    }
  }
  return isConfused;
}

bool ZIMBlendNuplet::IsStoppedBySingularity(int iEnd, std::optional<ZIMQRXInputError>& oError) {
  oError.reset();
  // A bad end is answered with false here, where the cycle and snapping marks throw.
  if (!IsADirection(iEnd) || !_SingularityErrors[iEnd]) return false;
  oError = _SingularityErrors[iEnd];
  // The error is handed over once: a second call for this end answers false until another error is
  // set.
  _SingularityErrors[iEnd].reset();
  return true;
}

void ZIMBlendNuplet::SetStoppedBySingularity(int iEnd, ZIMQRXInputError iError) {
  if (!IsADirection(iEnd)) return;
  _SingularityErrors[iEnd] = iError;
}

// ---- Rolling positions of the section

void ZIMBlendNuplet::SetPosRolling(int iRank, int iPosition) {
  if (iRank < 1) ThrowInternalError(kCodeBadSupportIndex);
  // Ranks skipped by the growth are filled with 0, which then overrides the tool. Setting rank 3
  // on an empty list makes ranks 1 and 2 answer 0.
  if (_RollingPositions.Size() < iRank) _RollingPositions.Resize(iRank, 0);
  _RollingPositions[iRank] = iPosition;
}

int ZIMBlendNuplet::GetPosRolling(int iRank) const {
  if (iRank >= 1 && iRank <= _RollingPositions.Size()) return _RollingPositions[iRank];
  return GetTool()->GetPosRolling(iRank);
}

int ZIMBlendNuplet::GetGeoPointDimension() {
  int dimension = 0;
  for (int support = 1; support <= GetDimension(); ++support) {
    const ZIMCell* cell = GetSupp(support)->GetSuppCell();
    if (!cell) {
      ZIMQRXnull();
      continue;
    }
    // A face adds 2 and an edge 1, so two faces give 4 and a face with an edge gives 3. A support
    // without a cell adds nothing.
    dimension += cell->GetDimension();
  }
  return dimension;
}

// ---- Degenerate tracks, limiting element, redundancy

bool ZIMBlendNuplet::DontCareAboutDegeneratedTrackOnSupport(int iSupport) {
  const auto* geoNuplet = static_cast<const ZIMBlendGeoNuplet*>(ReadGeoNuplet());
  if (!geoNuplet) return false;
  // Guide positions count from 0 and supports from 1: support 3 is a guide when either call gives
  // 2.
  return geoNuplet->GetPosGuide(1) == iSupport - 1 || geoNuplet->GetPosGuide(2) == iSupport - 1;
}

ZIMBody* ZIMBlendNuplet::GetLimitingElement(int /*iEnd*/, ZIMCrvParam& /*oParam*/, ZIMMathPoint* /*oPoint*/) {
  ThrowInternalError(kCodeNotImplemented);
}

void ZIMBlendNuplet::SetRedundantWithRib(ZIMBlendRib* iRib, ZIMBlendNuplet* iNuplet) {
  _RedundantRib = iRib;
  // A null section leaves the earlier one in place, although the ribbon above is replaced even by
  // null.
  if (iNuplet) _RedundantNuplet = iNuplet;
}
