/*
 * Sets up the section system of a fillet whose radius follows a law, by adding the spine and the
 * guide to the two inputs as further edge inputs.
 */
#include "geoops/connect/ZIMVariableCircleFilletTool.h"

#include <utility>

#include "geometry/ZIMEdgeCurve.h"
#include "geoops/connect/ZIMSpineCircleSystem.h"

void ZIMVariableCircleFilletTool::SetConicalSection(double iParameter) {
  CheckConicParameter(iParameter);
  _ConicParameter = iParameter;
}

std::unique_ptr<ZIMConnectTool> ZIMVariableCircleFilletTool::Clone() const {
  return std::make_unique<ZIMVariableCircleFilletTool>(*this);
}

std::unique_ptr<ZIMSectionSystem> ZIMVariableCircleFilletTool::CreateSystem(
    std::vector<ZIMConnectInput> iInputs) const {
  // The spine and the guide follow the two contacts, as curves without bumpers.
  ZIMEdgeCurve* spine = ZIMCast<ZIMEdgeCurve>(_Spine);
  ZIMEdgeCurve* guide = ZIMCast<ZIMEdgeCurve>(_Guide);
  // Answers null unless there are two inputs, a radius, and edge curves for both the spine and the
  // guide.
  if (iInputs.size() != 2 || !spine || !guide || !_Radius) return nullptr;
  // The added unknowns follow those of the contacts: two surfaces with two parameters each put the
  // spine at 4 and the guide at 5.
  const int first = iInputs[0].GetNbParams() + iInputs[1].GetNbParams();
  iInputs.emplace_back(ZIMConnectEdge{spine, {}, false}, first);
  iInputs.emplace_back(ZIMConnectEdge{guide, {}, false}, first + 1);
  return std::make_unique<ZIMSpineCircleSystem>(std::move(iInputs), _Radius, _Mapping, _ConicParameter);
}
