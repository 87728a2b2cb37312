// The public edge fillet: its ribbons, and the run that hands them to the library's fillet operator on a new working
// body and heals what comes back.

#include <utility>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "frame/ZIMDynFillet.h"
#include "frame/ZIMRibTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/ZIMTopRibHealer.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/skin_clashes.h"

namespace {

/// The radius of a constant ribbon on one of its edges: the one placed on it, else the first placed nowhere, else the
/// first.
const ZIMDynFilletRadius& RadiusOnEdge(const ZIMDynEdgeFilletRibbon& iRibbon, const ZIMEdge* iEdge) {
  const std::vector<ZIMDynFilletRadius>& radii = iRibbon.GetRadii();
  for (const ZIMDynFilletRadius& radius : radii) {
    if (radius.GetLocation() == iEdge) return radius;
  }
  for (const ZIMDynFilletRadius& radius : radii) {
    if (!radius.GetLocation()) return radius;
  }
  return radii.front();
}

/// A body that the run made, with what only it uses; the cells that the input body shares stay.
void RemoveBody(ZIMBody* iBody) {
  if (!iBody || iBody->IsRemoved()) return;
  ZIMTopologicalOperator(iBody->GetFactory(), ZIMTopData(), nullptr).RemoveBody(iBody);
}

/// A library specification of the given radius, placed on the cell.
std::unique_ptr<ZIMFilletRadius> PlacedCopy(const ZIMDynFilletRadius& iRadius, ZIMCell* iLocation) {
  const double ratio = iRadius.GetRatio(), slope = iRadius.GetSlope();
  return std::make_unique<ZIMFilletRadius>(iRadius.GetRadius(), iLocation, iRadius.HasRatio() ? &ratio : nullptr,
                                           iRadius.HasSlope() ? &slope : nullptr);
}

}  // namespace

// ---- Ribbons --------------------------------------------------------------------------------------------------------

ZIMDynEdgeFilletRibbon::ZIMDynEdgeFilletRibbon(const ZIMListPtrZIMEdge& iEdges,
                                               const std::vector<ZIMDynFilletRadius>& iRadii,
                                               ZIMBody::ZIMPropagationTypePr3 iType,
                                               const ZIMListPtrZIMEdge* iKeepEdges, int /*iEdgeCrossing*/)
    : _Edges(iEdges), _Radii(iRadii), _Type(iType) {
  // A ribbon given no keep edges has none, implicit ones included: its ball never rolls on the far edges of its faces.
  if (!iKeepEdges) {
    GetParams().GetKeepEdges().SetImplicitMode(false);
    return;
  }
  for (ZIMEdge* edge : *iKeepEdges) {
    if (edge) GetParams().GetKeepEdges().AppendExplicit(edge);
  }
}

std::unique_ptr<ZIMDynFilletRibbon> ZIMDynEdgeFilletRibbon::Clone() const {
  return std::make_unique<ZIMDynEdgeFilletRibbon>(*this);
}

bool ZIMDynEdgeFilletRibbon::IsVariable() const {
  for (const ZIMDynFilletRadius& radius : _Radii) {
    if (radius.HasRatio()) return true;
  }
  return false;
}

// ---- The operator ---------------------------------------------------------------------------------------------------

ZIMDynFillet::ZIMDynFillet(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, bool iTrueMultiRibbon)
    : ZIMTopOperator(iFactory, iData), _InputBody(iBody), _TrueMultiRibbon(iTrueMultiRibbon) {
  AddInputBody(iBody);
}

ZIMDynFillet::~ZIMDynFillet() {
  // The library's objects live only during a run; a run that threw has released them already.
  _LibraryRibbons.clear();
  _LibraryRadii.clear();
}

void ZIMDynFillet::Append(const ZIMDynFilletRibbon* iRibbon) {
  ZIM_RETURN_IF_NULL(iRibbon);
  _Ribbons.push_back(iRibbon->Clone());
}

void ZIMDynFillet::AddLimitingElement(ZIMBody* iBody, ZIMShell* iShell, short iSide, bool iUntil) {
  _LimitingElements.push_back({iBody, iShell, iSide, iUntil});
}

int ZIMDynFillet::RunOperator() {
  ZIM_RETURN_IF_NULL(_InputBody && _Factory, 1);
  CheckInput();

  const ZIMCuttingScope cuttings(_Factory);
  // The library may replace its working body and remove the one it was given, so it never gets the input.
  ZIMBody* workingBody = _Factory->CreateBody();
  std::unique_ptr<ZIMQRXJournalList> privateJournal;
  ZIMQRXJournalList* journal = _Journal;
  if (!journal) {
    privateJournal = std::make_unique<ZIMQRXJournalList>(GetSoftwareConfiguration());
    journal = privateJournal.get();
  }

  std::unique_ptr<ZIMMultiRibbonFillet> fillet;
  ZIMBody* result = nullptr;
  try {
    fillet = MakeFillet(workingBody, journal);
    AppendRibbons(*fillet, workingBody);
    fillet->Run(_Previsu);
    result = fillet->GetResultBody();
    // The relimitation follows the skin only where it leaves its supports: a face that the skin passes through
    // elsewhere, such as a pocket under the edge, would make the result cross itself.
    ZIMListPtrZIMBody crossings;
    if (_CollisionCheckMode && _Previsu == ZIMTopOpPrevisualization::kOff &&
        FindSkinClashes(_InputBody, result, crossings))
      MakeCollisionError(nullptr, crossings, _Factory).Raise();
  } catch (...) {
    // The library removes what it made of its own; the body that it holds now is ours to remove.
    ZIMBody* failed = fillet ? fillet->GetResultBody() : workingBody;
    ReleaseLibraryObjects(fillet);
    if (failed && failed != _InputBody) RemoveBody(failed);
    if (workingBody != failed) RemoveBody(workingBody);
    // Whatever the run made and nothing uses goes too: it is all newer than the first working body.
    CleanNewerUnused(workingBody);
    throw;
  }
  ReleaseLibraryObjects(fillet);
  SetResult(HealResult(result));
  return 0;
}

std::unique_ptr<ZIMMultiRibbonFillet> ZIMDynFillet::MakeFillet(ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal) {
  auto fillet = std::make_unique<ZIMMultiRibbonFillet>(_InputBody, iWorkingBody, GetSoftwareConfiguration(), iJournal,
                                                       _TrueMultiRibbon);
  // The library collects its warnings only when the caller does.
  fillet->SetWarningMode(GetWarningMode());
  fillet->SetCollisionCheckMode(_CollisionCheckMode);
  fillet->SetMultiRibbonSafeMode(_SafeMode);
  fillet->SetFreezeMode(GetFreezeMode());
  for (const LimitingElement& element : _LimitingElements)
    fillet->AddLimitingElement(element.body, element.shell, element.side, element.until);
  return fillet;
}

void ZIMDynFillet::AppendRibbons(ZIMMultiRibbonFillet& ioFillet, ZIMBody* iWorkingBody) {
  for (const std::unique_ptr<ZIMDynFilletRibbon>& ribbon : _Ribbons) {
    const auto* edgeRibbon = dynamic_cast<const ZIMDynEdgeFilletRibbon*>(ribbon.get());
    if (!edgeRibbon || edgeRibbon->GetEdges().IsEmpty() || edgeRibbon->GetRadii().empty()) continue;
    const ZIMBlendParams* params = &edgeRibbon->GetParams();
    const bool isVariable = edgeRibbon->IsVariable();

    // The library ribbons made for this one; an edge that the current one refuses starts the next.
    std::vector<ZIMEdgeFilletRibbon*> made;
    const auto startRibbon = [&](ZIMFilletRadius* iRadius) {
      auto library =
          std::make_unique<ZIMEdgeFilletRibbon>(iRadius, _InputBody, iWorkingBody, GetSoftwareConfiguration(),
                                                edgeRibbon->GetPropagationType(), params, nullptr);
      if (!library->IsValid()) ThrowRibbonInitializationError();
      made.push_back(library.get());
      _LibraryRibbons.push_back(std::move(library));
    };
    const auto offer = [&](std::unique_ptr<ZIMFilletRadius> iRadius) {
      ZIMFilletRadius* radius = iRadius.get();
      _LibraryRadii.push_back(std::move(iRadius));
      if (made.empty() || !made.back()->AddSpec(radius, false)) startRibbon(radius);
    };

    ZIMEdge* firstEdge = edgeRibbon->GetEdges().First();
    if (isVariable) {
      // Every radius is a specification of the law, placed on its own cell or on the first edge.
      for (const ZIMDynFilletRadius& radius : edgeRibbon->GetRadii())
        offer(PlacedCopy(radius, radius.GetLocation() ? radius.GetLocation() : firstEdge));
    } else {
      for (ZIMEdge* edge : edgeRibbon->GetEdges()) offer(PlacedCopy(RadiusOnEdge(*edgeRibbon, edge), edge));
    }
    for (ZIMEdgeFilletRibbon* library : made) {
      if (isVariable) {
        ioFillet.AppendVariableFillet(library, params);
      } else {
        ioFillet.AppendEdgeFillet(library, params);
      }
    }
  }
}

ZIMBody* ZIMDynFillet::HealResult(ZIMBody* iResult) {
  ZIM_RETURN_IF_NULL(iResult, nullptr);
  // The healer alone takes the healing marks off, so it runs whether or not a gap is left.
  ZIMTopData data = GetTopData();
  ZIMTopRibHealer healer(_Factory, &data, ZIMListPtrZIMBody{_InputBody}, iResult);
  if (healer.Run() != 0) return iResult;
  ZIMBody* healed = healer.GetResult();
  if (!healed || healed == iResult) return iResult;
  RemoveBody(iResult);
  return healed;
}

void ZIMDynFillet::ReleaseLibraryObjects(std::unique_ptr<ZIMMultiRibbonFillet>& ioFillet) {
  // The warnings of a run, failed or not, become the operator's.
  if (ioFillet && GetWarningMode() == kCollectWarnings) {
    for (const ZIMQRXDiagnosis& warning : ioFillet->GetWarnings()) AppendWarning(warning);
  }
  ioFillet.reset();
  _LibraryRibbons.clear();
  _LibraryRadii.clear();
}

std::unique_ptr<ZIMDynFillet> ZIMCreateDynFillet(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                                                 bool iTrueMultiRibbon) {
  return std::make_unique<ZIMDynFillet>(iFactory, iData, iBody, iTrueMultiRibbon);
}
