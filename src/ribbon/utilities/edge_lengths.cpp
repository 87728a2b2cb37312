#include "ribbon/utilities/edge_lengths.h"

#include <cmath>
#include <vector>

#include "base/faults.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "topology/ZIMEdge.h"
#include "topops/cell_measures.h"

namespace {

struct MeasuredEdge {
  ZIMEdge* edge;
  double length;
};

/// Orders the images into one chain: each pass appends those that start where the chain ends, or else puts in front
/// one that ends where it starts. Images that never connect are dropped.
std::vector<MeasuredEdge> ChainImages(std::vector<MeasuredEdge> iImages) {
  std::vector<MeasuredEdge> chain{iImages.front()};
  iImages.erase(iImages.begin());
  for (bool moved = true; moved && !iImages.empty();) {
    moved = false;
    const ZIMVertex* chainStart = chain.front().edge->GetStartVertex();
    const ZIMVertex* chainEnd = chain.back().edge->GetEndVertex();
    for (auto image = iImages.begin(); image != iImages.end();) {
      if (image->edge->GetStartVertex() == chainEnd) {
        chain.push_back(*image);
      } else if (image->edge->GetEndVertex() == chainStart) {
        chain.insert(chain.begin(), *image);
      } else {
        ++image;
        continue;
      }
      image = iImages.erase(image);
      moved = true;
    }
  }
  return chain;
}

}  // namespace

void FollowEdgeAndRatio(const ZIMTopData* iData, ZIMEdge* iEdge, double iRatio, ZIMQRXJournalList& iJournal,
                        ZIMEdge*& oEdge, double& oRatio) {
  oEdge = iEdge;
  oRatio = iRatio;
  if (!ZIMCast<ZIMEdge>(iEdge)) return;

  ZIMListPtrZIMGeometry lasts;
  iJournal.FindLasts(iEdge, lasts);
  std::vector<MeasuredEdge> images;
  double totalLength = 0;
  for (ZIMGeometry* last : lasts) {
    ZIMEdge* image = ZIMCast<ZIMEdge>(last);
    if (!image || image == iEdge) continue;
    const auto lengths = ZIMDynCreateMassProperties1DOnEdge(iData ? *iData : ZIMTopData(), image);
    ZIM_RETURN_IF_NULL(lengths);
    images.push_back({image, lengths->GetLength()});
    totalLength += images.back().length;
  }
  if (images.empty()) return;
  if (images.size() > 1) images = ChainImages(std::move(images));

  // The dropped images still count in the total length.
  const double target = totalLength * iRatio;
  double sum = 0;
  for (const MeasuredEdge& image : images) {
    sum += image.length;
    if (sum < target) continue;
    oEdge = image.edge;
    oRatio = (target - (sum - image.length)) / image.length;
    return;
  }
}

int CompareLengthBetweenParams(ZIMSoftwareConfiguration* iConfig, ZIMCurve* iCurve, const ZIMCrvParam& iFirst,
                               const ZIMCrvParam& iSecond, double iLength) {
  ZIM_RETURN_IF_NULL(iCurve, 0);
  const ZIMTolerance& tolerance = ZIMGetTolerance(iCurve->GetFactory());
  const double chord = iCurve->EvalPoint(iFirst).DistanceTo(iCurve->EvalPoint(iSecond));
  if (tolerance.Compare(chord, iLength) > 0) return 1;
  const double arc = std::abs(ZIMMassProperties1D(iConfig, iCurve).GetLength(iFirst, iSecond));
  return tolerance.Compare(arc, iLength);
}

double GetTrackLengthOnSupport(ZIMTopRibNuplet* iNuplet, int iSupport) {
  ZIM_RETURN_IF_NULL(iNuplet, 0);
  if (!iNuplet->GetTrackEdge(iSupport)) return 0;
  ZIMCrvParam start, end;
  ZIMCurve* curve = nullptr;
  if (!iNuplet->GetEndParam(kAtStart, iSupport, start, &curve) || !iNuplet->GetEndParam(kAtEnd, iSupport, end)) {
    return 0;
  }
  ZIM_RETURN_IF_NULL(curve, 0);
  return std::abs(ZIMMassProperties1D(iNuplet->GetSoftwareConfiguration(), curve).GetLength(start, end));
}
