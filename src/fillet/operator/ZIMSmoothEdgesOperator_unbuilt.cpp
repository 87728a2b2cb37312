// Operations that are declared but not written yet.

#include "base/faults.h"
#include "fillet/operator/ZIMSmoothEdgesOperator.h"
#include "frame/ZIMDynFillet.h"

ZIMSmoothEdgesOperator::ZIMSmoothEdgesOperator(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                               ZIMQRXJournalList* iJournal, ZIMBody* iBody,
                                               ZIMDynFilletCreator iCreator)
    : _Factory(iFactory), _Config(iConfig), _Journal(iJournal), _Body(iBody), _FilletCreator(iCreator) {
  ZIM_NOT_BUILT();
}
ZIMSmoothEdgesOperator::~ZIMSmoothEdgesOperator() = default;
void ZIMSmoothEdgesOperator::AddLimiting(ZIMBody*, ZIMDomain*, short) { ZIM_NOT_BUILT(); }
void ZIMSmoothEdgesOperator::Add(const ZIMListPtrZIMFace&, const ZIMRawCollint&) { ZIM_NOT_BUILT(); }
ZIMBody* ZIMSmoothEdgesOperator::Run(std::optional<ZIMQRXDiagnosis>&) { ZIM_NOT_BUILT(); }
void ZIMSmoothEdgesOperator::FindEdgesToSmooth(ZIMListPtrZIMEdge&, std::optional<ZIMQRXDiagnosis>&) { ZIM_NOT_BUILT(); }
void ZIMSmoothEdgesOperator::ComputeFilletRadius(const ZIMListPtrZIMEdge&, std::vector<double>&) { ZIM_NOT_BUILT(); }
ZIMBody* ZIMSmoothEdgesOperator::ComputeSmoothBodyWithFillet(const ZIMListPtrZIMEdge&, const std::vector<double>&) {
  ZIM_NOT_BUILT();
}
void ZIMSmoothEdgesOperator::CleanFilletRelatedData() { ZIM_NOT_BUILT(); }
