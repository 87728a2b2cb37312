// Fillets that meet on a sharp edge of the body: which ones run on as one across it, and which ends are lengthened; and
// the check that no support ribbon crosses a relimitation ribbon.

#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "math/ZIMTolerance.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMIntersectRib.h"
#include "ribbon/intersection/contact_pairs.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The channel on which the selections on sharp edges are shown.
constexpr int kSharpEdgeChannel = 13;
/// The level at or above which the experimental self ignore of sharp edges is on.
constexpr int kExperimentalLevel = 9999;
/// The sharpness that the two contact sections must have for the fillets to run on across the edge.
constexpr short kRunsOn = 2;
/// The solution type given to a support candidate added for the continuity test: compatible with any.
constexpr int kCompatibleWithAny = 8;

/// A ribbon end to lengthen.
struct Extension {
  ZIMBlendRib* rib;
  int direction;
};

/// Whether the geometric section of the ribbon's end section at that end is closed; null when something is missing.
std::optional<bool> IsEndGeometryClosed(ZIMBlendRib* iRib, int iDirection) {
  ZIMTopRibNuplet* section = iRib ? iRib->GetEndNuplet(iDirection) : nullptr;
  ZIMTopRibGeoNuplet* geometry = section ? section->ReadGeoNuplet() : nullptr;
  if (!geometry) return std::nullopt;
  return geometry->IsClosed();
}

/// The support candidates of a contact section, beyond it at iDir, on one support; null when something is missing.
ZIMTopRibSupCand* CandidatesOf(ZIMTopRib* iRib, int iIndex, int iDir, int iSupport, ZIMTopRibNuplet*& oSection) {
  oSection = iRib && iRib->HasIndex(iIndex) ? iRib->GetNuplet(iIndex) : nullptr;
  return oSection && iSupport > 0 ? oSection->GetSupCand(iDir, iSupport) : nullptr;
}

/// Makes the support cell of iFrom a new candidate of ioTo; answers the candidate's position, 0 when it was not added.
int AddCrossCandidate(ZIMTopRibNuplet* iFrom, int iFromSupport, ZIMTopRibSupCand* ioTo, ZIMTopRibPropagation iMode) {
  const ZIMTopRibSupport* model = iFrom->GetSupp(iFromSupport);
  auto candidate = std::make_unique<ZIMTopRibSupport>(model->GetSuppCell(), model->GetOrientation(),
                                                      model->GetSupportType(), kCompatibleWithAny);
  if (!ioTo->Add(std::move(candidate), true)) return 0;
  ioTo->Lock(iMode);
  return ioTo->GetNbSupportCandidates();
}

}  // namespace

void ZIMRlmBlend::CheckAndModifyBlendRibsLength(const ZIMListPtrZIMBlendRib& iBlendRibs) {
  ZIM_RETURN_IF_NULL(_BlendTopOp);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const char* label = "ZIMRlmBlend::CheckAndModifyBlendRibsLength";
  const bool experimental = ZIMTopCheckRibVersion(kExperimentalLevel, config, "Fillet_SelfIgnoreSharpEdge");
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_ExtrapolForMultiRibbon, config, label)) return;
  if (iBlendRibs.Size() < 2 && !experimental) return;

  // The contacts of every ribbon on sharp edges, paired by link cell.
  std::vector<std::unique_ptr<ZIMLocalSelection>> selections;
  for (ZIMBlendRib* ribbon : iBlendRibs) {
    if (!ribbon) continue;
    ZIMSupContactList contacts;
    ZIMRawCollint indices, dirs, data;
    ribbon->GetBlendRibContactsOnSharpEdge(contacts, indices, dirs, data);
    if (!contacts.IsEmpty()) UpdateListeOfContactsBetweenRibbons(ribbon, selections, contacts, indices, dirs, data);
  }

  std::vector<Extension> extensions;
  const bool ignoresSharpEdges = _BlendTopOp->GetIsFilletIgnoreSharpEdgeActivated();
  const bool closedGeometry = HasLevel(ZIMQRXVersionLevel_Fillet_MultiRibClosedGeoNupletOnExtremity, config, label);
  for (std::unique_ptr<ZIMLocalSelection>& selection : selections) {
    auto* first = ToBlendRib(selection->GetFirstRib());
    auto* second = ToBlendRib(selection->GetSecondRib());
    if (!first || !second) continue;
    if (ZIMQRXActivateDebug* debug = GetTopRibDebug(kSharpEdgeChannel)) debug->CheckPoint("Local selection");

    const bool sameFace = selection->AreOnSameFace();
    if (ignoresSharpEdges && CheckContinuityForIgnoreSharpEdge(selection.get()))
      _IgnoreSharpEdgeContacts.push_back(std::move(selection));

    if (!sameFace) {
      if (first->CanExtrapolate(kForward)) extensions.push_back({first, kForward});
      if (second->CanExtrapolate(kBackward)) extensions.push_back({second, kBackward});
    } else if (closedGeometry) {
      const std::optional<bool> secondClosed = IsEndGeometryClosed(second, kBackward);
      const std::optional<bool> firstClosed = IsEndGeometryClosed(first, kForward);
      ZIM_RETURN_IF_NULL(secondClosed && firstClosed);
      if (*secondClosed) extensions.push_back({second, kBackward});
      if (*firstClosed) extensions.push_back({first, kForward});
    }
  }
  // The selections that were not kept go with the vector.
  selections.clear();
  for (const Extension& extension : extensions) _BlendTopOp->ExtrapolBlendRibbon(extension.rib, extension.direction);
}

bool ZIMRlmBlend::CheckContinuityForIgnoreSharpEdge(ZIMLocalSelection* iSelection) {
  ZIM_RETURN_IF_NULL(iSelection && iSelection->GetFirstRib() && iSelection->GetSecondRib(), false);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  ZIMTopRib* first = iSelection->GetFirstRib();
  ZIMTopRib* second = iSelection->GetSecondRib();
  double tolerance = ZIMGetQRXInternalTol(first->GetFactory()).GetSmoothAngle();
  if (HasLevel(ZIMQRXVersionLevel_Fillet_IgnoreSharpEdge_LargeAngle, config,
               "ZIMRlmBlend::CheckContinuityForIgnoreSharpEdge according to Fillet_IgnoreSharpEdge_LargeAngle"))
    tolerance *= 1.5;

  short sharpness = 0;
  double angle = 0;
  const bool angleOk = iSelection->ComputeSharpness(tolerance, sharpness, angle) && sharpness == kRunsOn;
  bool continuous = false;
  if (angleOk) {
    const int firstSupport = iSelection->GetFirstSupportIndex();
    const int secondSupport = iSelection->GetSecondSupportIndex();
    ZIMTopRibNuplet* firstSection = nullptr;
    ZIMTopRibNuplet* secondSection = nullptr;
    ZIMTopRibSupCand* firstCandidates =
        CandidatesOf(first, iSelection->GetFirstNupletIndex(), kForward, firstSupport, firstSection);
    ZIMTopRibSupCand* secondCandidates =
        CandidatesOf(second, iSelection->GetSecondNupletIndex(), kBackward, secondSupport, secondSection);
    ZIM_RETURN_IF_NULL(firstCandidates && secondCandidates, false);

    // Each side may pass onto the other's support, for the test only.
    const ZIMTopRibPropagation mode = ZIMTopRibPropagation::kNone;
    const int addedToFirst = AddCrossCandidate(secondSection, secondSupport, firstCandidates, mode);
    const int addedToSecond = AddCrossCandidate(firstSection, firstSupport, secondCandidates, mode);
    ZIMRawCollint skipped;
    for (int support = 1; support <= firstSection->GetDimension(); ++support)
      if ((firstSection->GetSupp(support)->GetSupportType() & kSupportRolling) == 0) skipped.Append(support);
    ZIMJointRecord record;
    continuous = first->AdvCheckContinuity(iSelection->GetFirstNupletIndex(), kForward, 3, secondSection, record,
                                           &skipped, mode, true) != 0;
    if (addedToFirst) firstCandidates->Remove(addedToFirst);
    if (addedToSecond) secondCandidates->Remove(addedToSecond);
  }

  const double degrees = angle * 180 / std::numbers::pi;
  if (continuous) {
    Trace("Ignore sharpe edge OK - angle (deg) ", degrees);
    return true;
  }
  Trace("Ignore sharpe edge KO - angle (deg) ", degrees, angleOk ? " - Angle OK, continuity KO" : " - Angle too big");
  return false;
}

void ZIMRlmBlend::CheckSupportRibsCollisionWithTraces() {
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_RelimOnSkinErrors, GetSoftwareConfiguration(),
                "ZIMRlmBlend::CheckSupportRibsCollisionWithTraces"))
    return;
  for (const SupportRib& entry : _SupportRibs) {
    ZIMRlmRib* support = entry.rib.get();
    ZIMRlmMacroTool* macroTool = support ? support->GetRlmMacroTool() : nullptr;
    if (!macroTool) continue;
    ZIMTopologicalOperator* topology = macroTool->GetTopologicalOperator();
    ZIM_RETURN_IF_NULL(topology);
    ZIMVertex* ends[2] = {support->GetEndVertex(kBackward, 1), support->GetEndVertex(kForward, 1)};

    for (int position = 1; position <= GetNumberOfRibs(); ++position) {
      ZIMRlmRib* relimitation = GetRlmRib(position);
      if (!relimitation) continue;
      ZIMIntersectRib intersection(support, ZIMIntersectRib::kAllCrossings, support->GetStartOfRib(),
                                   support->GetEndOfRib(), RelimitingIndexOf(support), ZIMIntersectRib::kNoSelection);
      intersection.SetVsRib(relimitation, ZIMIntersectRib::kAllCrossings, relimitation->GetStartOfRib(),
                            relimitation->GetEndOfRib(), RelimitingIndexOf(relimitation),
                            ZIMIntersectRib::kNoSelection);
      intersection.SetOnlySameSupport(true);
      intersection.SetDefaultVertexMerge(false);
      ZIMContactPairs pairs;
      ZIMRawCollint onSupport, onRelimitation;
      intersection.Run(pairs, onSupport, onRelimitation);

      bool crosses = false;
      for (ZIMContactPair* pair : pairs) {
        ZIMVertex* vertex = pair && !pair->empty() ? pair->front().GetEndVertex() : nullptr;
        if (vertex && (vertex == ends[0] || vertex == ends[1])) continue;
        ZIMListPtrZIMCell holders;
        if (vertex) topology->GetAllCellSupports(vertex, holders);
        if (!holders.Contains(ends[0]) && !holders.Contains(ends[1])) crosses = true;
        if (vertex) topology->DestroyVertex(vertex);
      }
      for (ZIMContactPair* pair : pairs) delete pair;
      // The operator is the macro tool's, which keeps it: only the error is raised.
      if (crosses) throw ZIMTopOpInError("TopOpInImpossibleTrim_ERR_6138");
    }
  }
}
