// After healing a draft on both sides: how far its frozen edges have moved away from the parting element.

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "frame/ZIMGenericHealing.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/ZIMTopRibGenHealer.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopProject.h"

namespace {

struct ChainedEdge {
  ZIMEdge* edge;
  short orientation;
};

/// Chains the images end to end, appending from the first and then prepending; empty when they do not all join.
std::vector<ChainedEdge> ChainImages(const std::vector<ZIMEdge*>& iImages) {
  std::vector<ChainedEdge> chain{{iImages.front(), 1}};
  std::vector<ZIMEdge*> remaining(iImages.begin() + 1, iImages.end());
  const auto grow = [&](bool iAtFront) {
    for (auto it = remaining.begin(); it != remaining.end();) {
      ZIMVertex* joint = iAtFront ? chain.front().edge->GetStartVertex() : chain.back().edge->GetEndVertex();
      ZIMEdge* image = *it;
      if (image->GetStartVertex() != joint && image->GetEndVertex() != joint) {
        ++it;
        continue;
      }
      if (iAtFront) {
        chain.insert(chain.begin(), {image, short(image->GetEndVertex() == joint ? 1 : -1)});
      } else {
        chain.push_back({image, short(image->GetStartVertex() == joint ? 1 : -1)});
      }
      remaining.erase(it);
      it = remaining.begin();
    }
  };
  grow(false);
  if (!remaining.empty()) grow(true);
  if (!remaining.empty()) return {};
  return chain;
}

/// The edges that the journal reports created from the edges, in their order.
std::vector<ZIMEdge*> CreatedEdgeImages(ZIMQRXJournalList& iJournal, const ZIMListPtrZIMEdge& iEdges) {
  std::vector<ZIMEdge*> images;
  for (ZIMEdge* frozen : iEdges) {
    ZIMListPtrZIMGeometry lasts;
    iJournal.FindLasts(frozen, lasts, ZIMQRXJournalRequest::kCreations);
    for (ZIMGeometry* last : lasts)
      if (auto* edge = ZIMCast<ZIMEdge>(last)) images.push_back(edge);
  }
  return images;
}

/// A new body of one wire through the chained edges, each in its orientation; the edges are shared.
ZIMBody* WireBodyOf(ZIMGeoFactory& ioFactory, const std::vector<ChainedEdge>& iChain) {
  ZIMBody* wireBody = ioFactory.CreateBody();
  ZIMWire* wire = wireBody->CreateWire();
  for (const ChainedEdge& link : iChain) wire->AddCell(link.edge, link.orientation);
  wireBody->AddDomain(wire);
  return wireBody;
}

/// Traces whether the parting element constraint holds: the deviation of the projected chain within the resolution.
void TraceDeviation(double iDeviation, double iResolution) {
  if (iDeviation > iResolution) {
    ZIMQRXOutput::GetOut() << "TZO_GenHealerAnalysis_KO3 : Draft both sides, parting element constraint not "
                              "satisfied. Maximum deviation = "
                           << iDeviation << "\n";
  } else {
    ZIMQRXOutput::GetOut() << "TZO_GenHealerAnalysis_OK3 : Draft both sides, parting element constraint satisfied."
                           << "\n";
  }
}

}  // namespace

bool ZIMTopRibGenHealer::CheckPartingElementConstraint(double* oDeviation) {
  if (_FrozenEdges.IsEmpty()) return false;
  ZIM_RETURN_IF_NULL(_Healing && _Factory && _Data && _Parting, false);
  ZIMQRXJournalList* journal = _Healing->GetJournal();
  if (!journal) ThrowRibbonInternalError();

  const std::vector<ZIMEdge*> images = CreatedEdgeImages(*journal, _FrozenEdges);
  if (static_cast<int>(images.size()) != _FrozenEdges.Size()) return false;
  const std::vector<ChainedEdge> chain = ChainImages(images);
  if (chain.empty()) return false;
  ZIMBody* wireBody = WireBodyOf(*_Factory, chain);

  std::unique_ptr<ZIMTopProject> projection;
  ZIMBody* projected = nullptr;
  std::optional<double> deviation;
  try {
    wireBody->Completed(false, "");
    const ZIMTopData data(_Data->GetSoftwareConfiguration(), nullptr);
    projection = ZIMCreateTopProject(_Factory, data, wireBody, _Parting, nullptr);
    if (!projection) ThrowRibbonInternalError();
    projection->Run();
    projected = projection->GetResult();
    if (!projected) ThrowRibbonInternalError();
    deviation = projection->GetDistance(projected->GetDomain(1));
  } catch (const ZIMError&) {
    ZIMQRXOutput::GetOut() << "TZO_GenHealer_KO3: Error from projection operator"
                           << "\n";
  }
  if (deviation) {
    TraceDeviation(*deviation, _Factory->GetResolution());
    if (oDeviation) *oDeviation = *deviation;
  }
  projection.reset();
  _Factory->Remove(wireBody, ZIMRemoveMode::kWithDependencies);
  if (projected) _Factory->Remove(projected, ZIMRemoveMode::kWithDependencies);
  return true;
}
