/*
 * Builds draft surfaces and carries their optional creation data through the factory, duplication
 * and streaming. The data is a record of three oriented elements, a side and a kind, and
 * ZIMDraftSurfaceCreationData::Create turns the kind back into the right class for both Duplicate
 * and Read. The surface owns the record but not the elements, so VisitUsed has to report them and
 * Duplicate has to replace them by their images. Write and Read must keep the same order: the base
 * part, the kind, then for a kind other than 0 the three elements with their orientations and the
 * side.
 */
#include "geometry/ZIMDraftSurface.h"

#include <limits>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXStream.h"

ZIM_STREAMABLE(ZIMDraftSurface);

namespace {

/// The kind that a stream gives a draft surface without creation data, after which nothing of it follows.
constexpr int kNoCreationData = 0;

}  // namespace

// ---- Creation data -------------------------------------------------------------------------------------------------

std::unique_ptr<ZIMDraftSurfaceCreationData> ZIMDraftSurfaceCreationData::Create(int iType, const Supports& iSupports,
                                                                                 short iSide) {
  if (iType == kBothSides) return std::make_unique<ZIMDraftBothSidesSurfaceCreationData>(iSupports, iSide);
  if (iType == kBothSidesNeutralNeutral)
    return std::make_unique<ZIMDraftBothSidesNeutralNeutralSurfaceCreationData>(iSupports, iSide);
  // Kind 2 lies between the two known kinds and ends here, as does 0. Callers must be ready for
  // null.
  return nullptr;
}

void ZIMDraftSurfaceCreationData::GetSupport(int iIndex, ZIMGeometry*& oSupport, short& oOrientation) const {
  // The test comes before the outputs are touched, so a call that raises leaves them as they were.
  if (iIndex < 0 || iIndex >= kNbSupports)
    throw ZIMGeometricObjectsInternalError("The draft creation data has no such support.");
  oSupport = _Supports[static_cast<std::size_t>(iIndex)].element;
  oOrientation = _Supports[static_cast<std::size_t>(iIndex)].orientation;
}

// ---- The surface ---------------------------------------------------------------------------------------------------

ZIMDraftSurface* ZIMGeoFactory::CreateDraftSurface(ZIMSurface* iBasic, const std::vector<ZIMSurfaceSupport>& iSupports,
                                                   std::unique_ptr<ZIMDraftSurfaceCreationData> iCreationData) {
  // On refusal the creation data is destroyed along with the parameter, so the caller has lost it
  // even though no surface was made.
  if (!ZIMDerivedSurface::CanBeBuiltOn(iBasic, iSupports)) return nullptr;
  return Make<ZIMDraftSurface>(iBasic, iSupports, std::move(iCreationData));
}

ZIMDraftSurface::ZIMDraftSurface(ZIMGeoFactory* iFactory, ZIMSurface* iBasic, std::vector<ZIMSurfaceSupport> iSupports,
                                 std::unique_ptr<ZIMDraftSurfaceCreationData> iCreationData)
    : ZIMDerivedSurface(iFactory, iBasic, std::move(iSupports)), _CreationData(std::move(iCreationData)) {}

void ZIMDraftSurface::VisitUsed(const ZIMGeometryVisitor& iVisit) const {
  ZIMDerivedSurface::VisitUsed(iVisit);
  if (!_CreationData) return;
  for (const ZIMDraftSurfaceCreationData::Support& support : _CreationData->GetSupports()) iVisit(support.element);
}

ZIMGeometry* ZIMDraftSurface::Duplicate(const ZIMImages& iImages) const {
  std::unique_ptr<ZIMDraftSurfaceCreationData> data;
  if (_CreationData) {
    ZIMDraftSurfaceCreationData::Supports supports = _CreationData->GetSupports();
    // Only the elements are replaced; orientations and side are kept. The array is a copy, so the
    // record of this surface does not change.
    for (ZIMDraftSurfaceCreationData::Support& support : supports) support.element = iImages(support.element);
    data = ZIMDraftSurfaceCreationData::Create(_CreationData->GetType(), supports, _CreationData->GetSide());
  }
  return GetFactory()->Make<ZIMDraftSurface>(iImages(GetBasicSurface()), GetSupportImages(iImages), std::move(data));
}

void ZIMDraftSurface::Write(ZIMQRXStream& ioStream) const {
  ZIMDerivedSurface::Write(ioStream);
  // The kind goes first because Read decides by it whether anything follows.
  ioStream.PutInt(_CreationData ? _CreationData->GetType() : kNoCreationData);
  if (!_CreationData) return;
  for (const ZIMDraftSurfaceCreationData::Support& support : _CreationData->GetSupports()) {
    ioStream.WriteLink(support.element);
    ioStream.PutInt(support.orientation);
  }
  ioStream.PutInt(_CreationData->GetSide());
}

void ZIMDraftSurface::Read(ZIMQRXStream& ioStream) {
  ZIMDerivedSurface::Read(ioStream);
  // The range lets 2 through, which is no kind; the Require at the end refuses it.
  const int type = ioStream.TakeInt(kNoCreationData, ZIMDraftSurfaceCreationData::kBothSidesNeutralNeutral);
  if (type == kNoCreationData) return;
  ZIMDraftSurfaceCreationData::Supports supports;
  for (ZIMDraftSurfaceCreationData::Support& support : supports) {
    support.element = ioStream.ReadLooseLink<ZIMGeometry>();
    support.orientation = static_cast<short>(ioStream.TakeInt(-1, 1));
  }
  // The bounds are those of short, so the narrowing below cannot change the value.
  const int side = ioStream.TakeInt(std::numeric_limits<short>::min(), std::numeric_limits<short>::max());
  _CreationData = ZIMDraftSurfaceCreationData::Create(type, supports, static_cast<short>(side));
  ZIMQRXStream::Require(_CreationData != nullptr);
}
