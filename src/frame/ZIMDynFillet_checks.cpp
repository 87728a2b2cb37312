// The checks that the public fillet makes on its input before the library sees it: each fault is an input error whose
// key has a sentence in the catalogue that tells the user what to change.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "frame/ZIMDynFillet.h"
#include "math/ZIMTolerance.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopSharpness.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// The input error of that key, with a diagnosis on the input body. The location names no new body: an input that is
/// refused leaves nothing in the factory.
[[noreturn]] void ThrowInputError(std::string_view iKey, ZIMBody* iBody, int iId = 0) {
  const ZIMQRXDiagnosis diagnosis(iKey);
  if (iBody) diagnosis.SetLocation({iBody});
  const ZIMTopOpInError error = iId != 0 ? ZIMTopOpInError(iId, iKey) : ZIMTopOpInError(iKey);
  error.SetDiagnosisList({diagnosis});
  error.Raise();
}

/// Two radii are one when they differ by no more than the default tolerance allows, relatively and absolutely.
bool AreSameRadius(double iFirst, double iSecond) {
  const ZIMTolerance& tolerance = ZIMGetDefaultTolerance();
  const double scale = std::max(std::fabs(iFirst), std::fabs(iSecond));
  return std::fabs(iFirst - iSecond) <= scale * tolerance.GetRelativeEpsilon() + tolerance.GetLengthEpsilon();
}

/// The radius that a constant ribbon gives one of its edges: the one placed on it, else the first one placed nowhere,
/// else the first.
const ZIMDynFilletRadius* RadiusOfEdge(const ZIMDynEdgeFilletRibbon& iRibbon, const ZIMEdge* iEdge) {
  const std::vector<ZIMDynFilletRadius>& radii = iRibbon.GetRadii();
  if (radii.empty()) return nullptr;
  for (const ZIMDynFilletRadius& radius : radii) {
    if (radius.GetLocation() == iEdge) return &radius;
  }
  for (const ZIMDynFilletRadius& radius : radii) {
    if (!radius.GetLocation()) return &radius;
  }
  return &radii.front();
}

/// One edge of the tangent chain of a selected edge, with the radius that the selection gives the chain.
struct ChainedRadius {
  ZIMEdge* edge = nullptr;
  double radius = 0;
};

/// Whether an earlier chain gives the edge another radius.
bool HasOtherRadius(const std::vector<ChainedRadius>& iChained, const ZIMEdge* iEdge, double iRadius) {
  return std::ranges::any_of(iChained, [&](const ChainedRadius& iOther) {
    return iOther.edge == iEdge && !AreSameRadius(iOther.radius, iRadius);
  });
}

/// Gives the radius to each edge of the chain in turn; an edge to which an earlier chain gave another radius makes the
/// selection a multiple one, refused on the input body.
void GiveRadiusToChain(const ZIMListPtrZIMEdge& iChain, double iRadius, ZIMBody* iBody,
                       std::vector<ChainedRadius>& ioChained) {
  for (ZIMEdge* link : iChain) {
    if (HasOtherRadius(ioChained, link, iRadius))
      ThrowInputError(ZIMDynFillet::kKeyMultipleSelection, iBody, ZIMDynFillet::kIdMultipleSelection);
    ioChained.push_back({link, iRadius});
  }
}

}  // namespace

int ZIMDynFillet::CheckInput() {
  ZIM_RETURN_IF_NULL(_InputBody && _Factory, 1);
  bool hasEdge = false;
  for (const std::unique_ptr<ZIMDynFilletRibbon>& ribbon : _Ribbons) {
    const auto* edgeRibbon = dynamic_cast<const ZIMDynEdgeFilletRibbon*>(ribbon.get());
    if (!edgeRibbon) continue;
    if (edgeRibbon->GetRadii().empty()) ThrowInputError(kKeyBadRadius, _InputBody);
    for (const ZIMDynFilletRadius& radius : edgeRibbon->GetRadii()) CheckRadius(radius);
    for (ZIMEdge* edge : edgeRibbon->GetEdges()) CheckEdge(edge);
    hasEdge = hasEdge || !edgeRibbon->GetEdges().IsEmpty();
  }
  // With no edge the library would answer its empty working body, which is no solid.
  if (!hasEdge) ThrowInputError(kKeyNoEdge, _InputBody);
  CheckChains();
  return 0;
}

void ZIMDynFillet::CheckRadius(const ZIMDynFilletRadius& iRadius) const {
  const double value = iRadius.GetRadius();
  if (!std::isfinite(value) || value <= 0) ThrowInputError(kKeyBadRadius, _InputBody);
  if ((iRadius.HasRatio() && !std::isfinite(iRadius.GetRatio())) ||
      (iRadius.HasSlope() && !std::isfinite(iRadius.GetSlope())))
    ThrowInputError(kKeyBadRatio, _InputBody);
}

void ZIMDynFillet::CheckEdge(ZIMEdge* iEdge) const {
  if (!iEdge || !iEdge->IsInBody(_InputBody)) ThrowInputError(kKeyEdgeNotInBody, _InputBody);
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, _InputBody, faces);
  if (faces.Size() < 2) ThrowInputError(kKeyFreeEdge, _InputBody);
  // A seam bounds one face twice: there is nothing to round either.
  if (faces[1] == faces[2] || iEdge->GetSharpness(faces[1], faces[2]).kind == kSmooth)
    ThrowInputError(kKeySmoothEdge, _InputBody);
}

void ZIMDynFillet::CheckChains() const {
  // Each selected edge of a constant ribbon gives its radius to its whole tangent chain; a chain may receive one
  // radius only, however many ribbons name it. A variable ribbon has several radii on its chain by nature.
  std::vector<ChainedRadius> chained;
  for (const std::unique_ptr<ZIMDynFilletRibbon>& ribbon : _Ribbons) {
    const auto* edgeRibbon = dynamic_cast<const ZIMDynEdgeFilletRibbon*>(ribbon.get());
    if (!edgeRibbon || edgeRibbon->IsVariable()) continue;
    for (ZIMEdge* edge : edgeRibbon->GetEdges()) {
      const ZIMDynFilletRadius* radius = RadiusOfEdge(*edgeRibbon, edge);
      ZIM_RETURN_IF_NULL(radius);
      const std::unique_ptr<ZIMTopPropagationEdge> propagation = ZIMCreatePropagationEdge(
          _Factory, GetTopData(), _InputBody, ZIMListPtrZIMCell{edge}, edgeRibbon->GetPropagationType());
      ZIM_RETURN_IF_NULL(propagation);
      propagation->RunOperator();
      GiveRadiusToChain(propagation->GetEdges(), radius->GetRadius(), _InputBody, chained);
    }
  }
}
