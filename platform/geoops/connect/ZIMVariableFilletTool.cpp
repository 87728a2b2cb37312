/*
 * Turns the two variable ball laws into section systems. Both tools pass their guide, law, mapping
 * and conic fraction to one helper, which appends the guide as a third input; the mode tells
 * whether the law is read as a radius or as a chord. The fraction is handed over by value, so it
 * has to be set before CreateSystem.
 */
#include "geoops/connect/ZIMVariableFilletTool.h"

#include <utility>

#include "geometry/ZIMEdgeCurve.h"
#include "geoops/connect/ZIMGuidedBallSystem.h"

namespace {

/// The two contacts followed by the guide, whose parameter comes after theirs.
std::unique_ptr<ZIMSectionSystem> CreateGuidedSystem(std::vector<ZIMConnectInput> iInputs, ZIMCurve* iGuide,
                                                     ZIMGuidedBallSystem::Mode iMode, const ZIMLaw* iLaw,
                                                     const ZIMLaw* iMapping, std::optional<double> iConicParameter) {
  ZIMEdgeCurve* guide = ZIMCast<ZIMEdgeCurve>(iGuide);
  if (iInputs.size() != 2 || !guide || !iLaw) return nullptr;
  // The unknown of the guide starts after those of the contacts: with 2 and 1 parameters it starts
  // at 3.
  const int first = iInputs[0].GetNbParams() + iInputs[1].GetNbParams();
  iInputs.emplace_back(ZIMConnectEdge{guide, {}, false}, first);
  return std::make_unique<ZIMGuidedBallSystem>(std::move(iInputs), iMode, iLaw, iMapping, iConicParameter);
}

}  // namespace

void ZIMVariableFilletTool::SetConicalSection(double iParameter) {
  // Checked before it is stored, so a fraction that throws leaves the earlier one in place.
  CheckConicParameter(iParameter);
  _ConicParameter = iParameter;
}

std::unique_ptr<ZIMConnectTool> ZIMVariableFilletTool::Clone() const {
  // The copy shares the guide and the laws by pointer, so they have to outlive it too.
  return std::make_unique<ZIMVariableFilletTool>(*this);
}

std::unique_ptr<ZIMSectionSystem> ZIMVariableFilletTool::CreateSystem(std::vector<ZIMConnectInput> iInputs) const {
  return CreateGuidedSystem(std::move(iInputs), _Guide, ZIMGuidedBallSystem::Mode::kRadius, _Radius, _Mapping,
                            _ConicParameter);
}

void ZIMVariableChordalFilletTool::SetConicalSection(double iParameter) {
  CheckConicParameter(iParameter);
  _ConicParameter = iParameter;
}

std::unique_ptr<ZIMConnectTool> ZIMVariableChordalFilletTool::Clone() const {
  return std::make_unique<ZIMVariableChordalFilletTool>(*this);
}

std::unique_ptr<ZIMSectionSystem> ZIMVariableChordalFilletTool::CreateSystem(
    std::vector<ZIMConnectInput> iInputs) const {
  return CreateGuidedSystem(std::move(iInputs), _Guide, ZIMGuidedBallSystem::Mode::kChord, _Chord, _Mapping,
                            _ConicParameter);
}
