#include "ribbon/utilities/error_definition.h"

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/process_services.h"
#include "base/version_levels.h"
#include "topology/small_bodies.h"

namespace {

struct DraftFailure {
  int code;
  std::string_view key;
};

constexpr DraftFailure kLimitingCollisions[] = {{6164, "TopOpInMultiLimitingIntersection_ERR_6164"},
                                                {6165, "TopOpInMultiLimitingIntersection_ERR_6165"}};

constexpr DraftFailure kDraftFailures[] = {
    {6152, "TopOpInDraftTwistOnNeutral_ERR_6152"},
    {6153, "TopOpInDraftInternalTwist_ERR_6153"},
    {6154, "TopOpInDraftCollision_ERR_6154"},
    {6155, "TopOpInDraftCurvatureInversion_ERR_6155"},
    {6156, "TopOpInDraftRelimitation_ERR_6156"},
    {6157, "TopOpInDraftCreationDraftFaces_ERR_6157"},
    {6158, "TopOpInDraftCreationDraftFaces_ERR_6158"},
    {6159, "TopOpInDraftInternalDiscontinuity_ERR_6159"},
    kLimitingCollisions[0],
    kLimitingCollisions[1],
    {6166, "TopOpInRibbonInitializationWithTangentIntersection_ERR_6166"},
    {6167, "TopOpInRibbonInitializationWithLocalAmbiguity_ERR_6167"},
    {6180, "TopOpInDraftAutomaticUntwistFailure_ERR_6180"},
};

constexpr std::string_view kNonExplicitClasses[] = {"VovodadezudOdizuduveInternalError",
                                                    "VovodadezudOdizuduveInputError",
                                                    "ZIMTopObjInternalError",
                                                    "ZIMTopObjInputError",
                                                    "ZIMHybInputError",
                                                    "ZIMHybInternalError",
                                                    "ZIMSubdInternalError",
                                                    "ZIMGeometricObjectsInternalError"};
constexpr int kIdBadTopology = 15;
constexpr int kIdDraftRelimitation = 38;

void AppendFaceBodies(ZIMGeoFactory* iFactory, ZIMListPtrZIMFace& ioFaces, ZIMListPtrZIMBody& ioBodies) {
  ioFaces.RemoveNulls();
  ioFaces.RemoveDuplicates();
  for (ZIMFace* face : ioFaces) ioBodies.Append(CreateBodyMonoShellMonoFace(face, iFactory));
}

}  // namespace

std::optional<ZIMError> ZIMDraftDefineError(int iCode, ZIMListPtrZIMBody& ioBodies, ZIMListPtrZIMBody& ioSecondBodies) {
  ioBodies.RemoveNulls();
  ioSecondBodies.RemoveNulls();
  const DraftFailure* failure = std::ranges::find(kDraftFailures, iCode, &DraftFailure::code);
  if (failure == std::end(kDraftFailures)) return std::nullopt;

  const ZIMTopOpInError error(failure->key);
  if (!ioBodies.IsEmpty()) {
    const ZIMQRXDiagnosis diagnosis(failure->key);
    diagnosis.SetLocation(ioBodies, ioSecondBodies);
    error.SetDiagnosisList({diagnosis});
  }
  return error;
}

std::optional<ZIMError> ZIMDraftDefineError(int iCode, ZIMBody* iBody) {
  ZIMListPtrZIMBody bodies{iBody};
  ZIMListPtrZIMBody none;
  return ZIMDraftDefineError(iCode, bodies, none);
}

std::optional<ZIMError> ZIMDraftDefineError(int iCode, ZIMGeoFactory* iFactory, ZIMBody* iBody,
                                            ZIMListPtrZIMFace& ioFaces, ZIMListPtrZIMFace& ioSecondFaces) {
  ZIMListPtrZIMBody bodies{iBody};
  ZIMListPtrZIMBody secondBodies;
  AppendFaceBodies(iFactory, ioFaces, bodies);
  AppendFaceBodies(iFactory, ioSecondFaces, secondBodies);
  return ZIMDraftDefineError(iCode, bodies, secondBodies);
}

std::optional<ZIMError> ZIMDraftUpdateError(const ZIMError& iError, ZIMBody* iBody) {
  const DraftFailure* failure = std::ranges::find(kLimitingCollisions, iError.GetMsgId(), &DraftFailure::key);
  return failure == std::end(kLimitingCollisions) ? std::nullopt : ZIMDraftDefineError(failure->code, iBody);
}

bool CheckIfErrorIsNonExplicit(const ZIMError& iError) {
  return std::ranges::any_of(kNonExplicitClasses, [&](std::string_view iClass) { return iError.IsAKindOf(iClass); }) ||
         iError.GetId() == kIdBadTopology || iError.GetId() == kIdDraftRelimitation;
}

ZIMError ZIMRedefineError(const ZIMError& iError, int iId, std::string_view iKey) {
  if (!CheckIfErrorIsNonExplicit(iError)) return iError;
  return ZIMTopOpIntError(iId, iKey);
}

bool ZIMCheckEnvOrVersion(const char* iVariable, const ZIMSoftwareConfiguration* iConfig) {
  if (!iVariable) return false;
  if (std::string_view(iVariable) != "TarvelGI01") return ZIMGetEnv(iVariable) != nullptr;
  static const bool isSet = ZIMGetEnv(iVariable) != nullptr;
  return isSet ||
         (iConfig && ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Parallel_KeepTwistForLaw, iConfig, "CheckEnvOrVersion"));
}
