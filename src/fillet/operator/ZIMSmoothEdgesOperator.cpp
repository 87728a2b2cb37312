#include "fillet/operator/ZIMSmoothEdgesOperator.h"

#include <string_view>

#include "base/faults.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/shell_gaps.h"
#include "topops/ZIMTopCreateDomains.h"

namespace {

constexpr std::string_view kBadLimitingKey = "TopOpInPartingCannotBeUsed_ERR_6105";
constexpr std::string_view kMaxGapKey = "TopOpInTangencyMaxGapDetection_ERR_5013";
/// Every sharp edge is rounded with this radius.
constexpr double kSmoothingRadius = 1.0;

/// Takes the shell out of the body and the factory; its faces stay.
void RemoveShell(ZIMBody* ioBody, ZIMShell* iShell, ZIMGeoFactory* iFactory) {
  ioBody->RemoveDomain(iShell);
  iFactory->Remove(iShell);
}

}  // namespace

ZIMSmoothEdgesOperator::ZIMSmoothEdgesOperator(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                               ZIMQRXJournalList* iJournal, ZIMBody* iBody,
                                               ZIMDynFilletCreator iCreator)
    : _Factory(iFactory), _Config(iConfig), _Journal(iJournal), _Body(iBody), _FilletCreator(iCreator) {}

ZIMSmoothEdgesOperator::~ZIMSmoothEdgesOperator() { CleanFilletRelatedData(); }

void ZIMSmoothEdgesOperator::AddLimiting(ZIMBody* iBody, ZIMDomain* iDomain, short iSide) {
  ZIMShell* shell = ZIMCast<ZIMShell>(iDomain);
  if (!iBody || !shell || (iSide != 1 && iSide != -1)) throw ZIMTopOpInError(kBadLimitingKey);
  _LimitingBodies.Append(iBody);
  _LimitingShells.Append(shell);
  _LimitingSides.Append(iSide);
}

void ZIMSmoothEdgesOperator::Add(const ZIMListPtrZIMFace& iFaces, const ZIMRawCollint& iOrientations) {
  _Faces.Append(iFaces);
  _FaceOrientations.Append(iOrientations);
}

ZIMBody* ZIMSmoothEdgesOperator::Run(std::optional<ZIMQRXDiagnosis>& oDiagnosis) {
  oDiagnosis.reset();
  ZIM_RETURN_IF_NULL(_Factory && _Config && _Journal && _Body, nullptr);
  ZIMBody* result = nullptr;
  std::optional<ZIMError> failure;
  try {
    ZIMListPtrZIMEdge edges;
    std::vector<double> radii;
    FindEdgesToSmooth(edges, oDiagnosis);
    ComputeFilletRadius(edges, radii);
    result = ComputeSmoothBodyWithFillet(edges, radii);
  } catch (const ZIMError& error) {
    // Remembered: the fillet's objects go first.
    failure = error;
  } catch (...) {
    CleanFilletRelatedData();
    throw;
  }
  CleanFilletRelatedData();
  if (!failure) return result;

  const ZIMTopOpInError error(kMaxGapKey);
  ZIMListPtrZIMQRXDiagnosis diagnoses;
  if (oDiagnosis) diagnoses.Append(*oDiagnosis);
  error.SetDiagnosisList(diagnoses);
  error.Raise();
}

void ZIMSmoothEdgesOperator::FindEdgesToSmooth(ZIMListPtrZIMEdge& oEdges, std::optional<ZIMQRXDiagnosis>& oDiagnosis) {
  if (_Faces.IsEmpty()) return;
  // The faces, not copies of them, are grouped into shells of a scratch body: the edges found are the body's own.
  ZIMBody* scratch = _Factory->CreateBody();
  ZIMListPtrZIMBody locations;
  try {
    ZIMListPtrZIMCell cells;
    for (ZIMFace* face : _Faces) cells.Append(face);
    ZIMListPtrZIMDomain domains;
    {
      const std::unique_ptr<ZIMTopCreateDomains> builder =
          ZIMCreateTopCreateDomains(scratch, cells, &_FaceOrientations, domains, ZIMTopData(_Config, _Journal));
      // Without builder there is no shell to check; the scratch body still goes below.
      if (builder)
        builder->Run();
      else
        ZIMQRXnull();
    }
    for (ZIMDomain* domain : domains) {
      ZIMShell* shell = ZIMCast<ZIMShell>(domain);
      if (!shell) continue;
      ZIMListPtrZIMEdge edges;
      std::optional<ZIMQRXDiagnosis> diagnosis;
      CheckMaxGapOnShell(scratch, shell, kSharpEdgesGapMode, edges, &diagnosis);
      RemoveShell(scratch, shell, _Factory);
      oEdges.Append(edges);
      if (!diagnosis) continue;
      locations.Append(diagnosis->GetFirstLocation());
      locations.Append(diagnosis->GetSecondLocation());
    }
  } catch (...) {
    _Factory->Remove(scratch);
    throw;
  }
  _Factory->Remove(scratch);
  if (locations.IsEmpty()) return;
  const ZIMQRXDiagnosis diagnosis(kMaxGapKey);
  diagnosis.SetLocation(locations);
  oDiagnosis = diagnosis;
}

void ZIMSmoothEdgesOperator::ComputeFilletRadius(const ZIMListPtrZIMEdge& iEdges, std::vector<double>& oRadii) {
  oRadii.assign(static_cast<std::size_t>(iEdges.Size()), kSmoothingRadius);
}

ZIMBody* ZIMSmoothEdgesOperator::ComputeSmoothBodyWithFillet(const ZIMListPtrZIMEdge& iEdges,
                                                             const std::vector<double>& iRadii) {
  const ZIMTopData data(_Config, _Journal);
  ZIM_RETURN_IF_NULL(_FilletCreator, nullptr);
  _Fillet = _FilletCreator(_Factory, data, _Body, true);
  ZIM_RETURN_IF_NULL(_Fillet, nullptr);

  for (int index = 1; index <= iEdges.Size(); ++index) {
    const double radius = static_cast<std::size_t>(index) <= iRadii.size() ? iRadii[index - 1] : kSmoothingRadius;
    _Radii.push_back(std::make_unique<ZIMDynFilletRadius>(radius));
    _Ribbons.push_back(std::make_unique<ZIMDynEdgeFilletRibbon>(ZIMListPtrZIMEdge{iEdges[index]},
                                                                std::vector<ZIMDynFilletRadius>{*_Radii.back()},
                                                                ZIMBody::ZIMPropagationTypePr3::kTangency));
    _Fillet->Append(_Ribbons.back().get());
  }
  for (int index = 1; index <= _LimitingBodies.Size(); ++index)
    _Fillet->AddLimitingElement(_LimitingBodies[index], _LimitingShells[index],
                                static_cast<short>(_LimitingSides[index]), true);
  if (iEdges.IsEmpty()) return nullptr;
  _Fillet->Run();
  return _Fillet->GetResult();
}

void ZIMSmoothEdgesOperator::CleanFilletRelatedData() {
  _Radii.clear();
  _Ribbons.clear();
  _Fillet.reset();
}
