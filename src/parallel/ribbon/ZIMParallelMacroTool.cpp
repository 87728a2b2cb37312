/*
 * Sets up and hands out what the ribbons of one parallel run work with. Either constructor gives
 * the base two supports and settles the law, taken from the distance tool or made constant for a
 * radius. The first request for a tool builds it from this state, and later requests get the same
 * one back. Starting points are handed over once, while the lookups by face go on reading the
 * stored copies. Connects are held here, so the sections keep plain pointers to them and ask for
 * their removal.
 */
#include "parallel/ribbon/ZIMParallelMacroTool.h"

#include <algorithm>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCompositeLaw.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLawUtilities.h"
#include "geoops/connect/ZIMConnect.h"
#include "geoops/distance/ZIMDistanceTool.h"
#include "math/ZIMTolerance.h"
#include "parallel/ribbon/ZIMParallelNuplet.h"
#include "parallel/ribbon/ZIMParallelTool.h"

namespace {

constexpr int kWireSupport = ZIMParallelNuplet::kGuide;
constexpr int kShellSupport = ZIMParallelNuplet::kRolling;

/// The first point of the set whose face is the given one.
bool FindPointOfFace(const ZIMMathSetOfPointsND* iPoints, const std::vector<ZIMFace*>& iFaces, ZIMFace* iFace,
                     ZIMSurParam& oPoint) {
  // Points and faces are paired by index, and the shorter list bounds the search. A face that
  // occurs twice yields its first point; oPoint is left untouched when the answer is false.
  if (!iPoints || !iFace) return false;
  const int count = std::min(iPoints->Size(), static_cast<int>(iFaces.size()));
  for (int i = 0; i < count; ++i) {
    if (iFaces[i] != iFace) continue;
    const std::span<const double> point = (*iPoints)[i];
    oPoint = ZIMSurParam(point[0], point[1]);
    return true;
  }
  return false;
}

std::vector<ZIMFace*> CopyFaces(const ZIMMathSetOfPointsND* iPoints, std::span<ZIMFace* const> iFaces) {
  // Faces beyond the number of points are dropped: 3 points with 5 faces keep the first 3 faces.
  // Without points the result is empty.
  const std::size_t count = iPoints ? std::min<std::size_t>(iPoints->Size(), iFaces.size()) : 0;
  return {iFaces.begin(), iFaces.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace

ZIMParallelMacroTool::ZIMParallelMacroTool(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory,
                                           ZIMDistanceTool* iDistanceTool, std::span<ZIMLaw* const> iLaws,
                                           ZIMBody* iCreationBody, const ZIMListPtrZIMBody& iSupportBodies,
                                           const ZIMListPtrZIMDomain& iSupportDomains,
                                           const ZIMRawCollint& iOrientations, const ZIMRawCollint* iFlags)
    : ZIMTopRibMacroTool(iConfig), _DistanceTool(iDistanceTool), _Laws(iLaws.begin(), iLaws.end()), _Factory(iFactory) {
  Set(iCreationBody, 2, &iSupportBodies, &iSupportDomains, &iOrientations, iFlags, nullptr);
  // Without a distance tool the law stays null, and GetTool takes the branch that passes the law
  // and the side.
  if (_DistanceTool) _Law = _DistanceTool->GetLaw();
  SetPropagationType(iConfig);
}

ZIMParallelMacroTool::ZIMParallelMacroTool(ZIMSoftwareConfiguration* iConfig, ZIMGeoFactory* iFactory, double iRadius,
                                           int iSide, ZIMBody* iCreationBody, const ZIMListPtrZIMBody& iSupportBodies,
                                           const ZIMListPtrZIMDomain& iSupportDomains,
                                           const ZIMRawCollint& iOrientations, const ZIMRawCollint* iFlags)
    : ZIMTopRibMacroTool(iConfig), _Side(iSide), _Factory(iFactory) {
  Set(iCreationBody, 2, &iSupportBodies, &iSupportDomains, &iOrientations, iFlags, nullptr);
  // The radius law is created through the factory, so the factory is tested first. _DistanceTool
  // stays null in this constructor, which later sends GetTool to its law-and-side branch.
  if (_Factory)
    CreateRadiusLaw(iRadius, iConfig);
  else
    ZIMQRXnull();
  SetPropagationType(iConfig);
}

ZIMParallelMacroTool::~ZIMParallelMacroTool() {
  // The sections that the base deletes only forget their connects, so these may go first.
  _Connects.clear();
  // The law was created by the factory and is removed through it, not deleted here. After the
  // distance-tool constructor _OwnedLaw is null, so the distance tool's law is left alone.
  if (_OwnedLaw && _Factory) _Factory->Remove(_OwnedLaw);
}

void ZIMParallelMacroTool::SetPropagationType(const ZIMSoftwareConfiguration* iConfig) {
  // Both supports roll: a parallel follows its shell across tangent and sharp edges alike.
  if (HasLevel(ZIMQRXVersionLevel_Parallel_Of_PCurve, iConfig, "G0PropagOnShell"))
    SetSuppPropagType(kShellSupport, kPropagAcrossAnyLink);
}

void ZIMParallelMacroTool::CreateRadiusLaw(double iRadius, ZIMSoftwareConfiguration* iConfig) {
  // A constant law over a range that no guide parameter leaves.
  const double bound = ZIMGetTolerance(_Factory).GetScale() * ZIMMathInfinite;
  _OwnedLaw = _Factory->CreateConstantLaw(-bound, bound, iRadius);
  ZIMLawUtilities(_Factory, iConfig).SetScaleOption(1);
  _Law = _OwnedLaw;
}

// ---- The family's answers

ZIMTopRibTool* ZIMParallelMacroTool::GetTool(const ZIMListPtrZIMTopRibSupport& /*iSupports*/) {
  // One tool serves every ribbon of the run: its laws are those of the wire's cells.
  if (_Tools.size() == 1) return ReuseSoleTool();
  std::unique_ptr<ZIMParallelTool> tool;
  if (_DistanceTool)
    tool = std::make_unique<ZIMParallelTool>(_Factory, _DistanceTool, GetLaws(), this, GetCreationBody(),
                                             GetSupportBody(), GetSupportDomain());
  else
    tool = std::make_unique<ZIMParallelTool>(_Factory, _Law, GetLaws(), _Side, this, GetCreationBody(),
                                             GetSupportBody(), GetSupportDomain());
  // The mode is passed on here, when the tool is made, so SetCheckCurvature has to come before the
  // first GetTool. With kThrow the tool keeps its own default.
  if (_CheckCurvature != ZIMParallelTwistCheck::kThrow) tool->SetCheckCurvature(_CheckCurvature);
  _Tools.push_back(std::move(tool));
  return _Tools.back().get();
}

int ZIMParallelMacroTool::GetSupportType(int iSupport) const {
  return iSupport == kWireSupport ? kSupportGuide : kSupportRolling;
}

ZIMLaw* ZIMParallelMacroTool::GetLaw() const { return _Law; }

// ---- Starting and ending points

void ZIMParallelMacroTool::SetStartingPoints(const ZIMMathSetOfPointsND* iPoints, std::span<ZIMFace* const> iFaces) {
  _StartingFaces = CopyFaces(iPoints, iFaces);
  // The former copy is destroyed here, so a pointer got from TakeStartingPoints is valid until the
  // next call of this method.
  _StartingPoints = iPoints ? std::make_unique<ZIMMathSetOfPointsND>(*iPoints) : nullptr;
  // The copy is what the first section gets: it lives as long as the macro tool, whatever the caller does.
  _PendingStartingPoints = _StartingPoints.get();
}

void ZIMParallelMacroTool::SetEndingPoints(const ZIMMathSetOfPointsND& iPoints, std::span<ZIMFace* const> iFaces) {
  _EndingPoints = std::make_unique<ZIMMathSetOfPointsND>(iPoints);
  _EndingFaces = CopyFaces(&iPoints, iFaces);
}

const ZIMMathSetOfPointsND* ZIMParallelMacroTool::TakeStartingPoints() {
  return std::exchange(_PendingStartingPoints, nullptr);
}

bool ZIMParallelMacroTool::GetStartingPointOfFace(ZIMFace* iFace, ZIMSurParam& oPoint) const {
  return FindPointOfFace(_StartingPoints.get(), _StartingFaces, iFace, oPoint);
}

bool ZIMParallelMacroTool::GetEndingPointOfFace(ZIMFace* iFace, ZIMSurParam& oPoint) const {
  return FindPointOfFace(_EndingPoints.get(), _EndingFaces, iFace, oPoint);
}

bool ZIMParallelMacroTool::GetFirstEndingPoint(ZIMFace*& ioFace, ZIMSurParam& oPoint) const {
  if (!_EndingPoints || _EndingPoints->IsEmpty() || _EndingFaces.empty()) return false;
  if (!ioFace) ioFace = _EndingFaces.front();
  // A caller without a face gets the first ending face in ioFace. A caller with another face gets
  // false, even when that face has an ending point further down the list.
  if (ioFace != _EndingFaces.front()) return false;
  const std::span<const double> point = _EndingPoints->First();
  oPoint = ZIMSurParam(point[0], point[1]);
  return true;
}

// ---- Connects

void ZIMParallelMacroTool::AddConnect(ZIMConnect* iConnect) {
  ZIM_RETURN_IF_NULL(iConnect);
  // Each entry deletes its connect, so holding the same one twice would delete it twice.
  if (!HasConnect(iConnect)) _Connects.emplace_back(iConnect);
}

void ZIMParallelMacroTool::RemoveConnect(ZIMConnect* iConnect) {
  // Erasing deletes the connect, so the caller must drop its pointer. A connect that is not held
  // changes nothing.
  std::erase_if(_Connects, [iConnect](const std::unique_ptr<ZIMConnect>& iHeld) { return iHeld.get() == iConnect; });
}

bool ZIMParallelMacroTool::HasConnect(const ZIMConnect* iConnect) const {
  return std::ranges::any_of(_Connects,
                             [iConnect](const std::unique_ptr<ZIMConnect>& iHeld) { return iHeld.get() == iConnect; });
}
