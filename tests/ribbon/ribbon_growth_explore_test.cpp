/*
 * Computes the first sections of an offset ribbon between the top of a round prism and each half
 * of its wall, and prints them before and after the initial ranges for kSolIn are determined. The
 * test sets no expectations, so its findings are in the printed text alone.
 */
#include <gtest/gtest.h>

#include "geometry/ZIMGeoFactory.h"
#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "ribbon/propagation/initial_nuplets.h"
#include "support/offset_ribbon_family.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

TEST(RibbonGrowthExplore, Cylinder) {
  ZIMGeoFactory factory;
  // Two half circles of radius 30 meet at (0, 30) and (0, -30), one on each side of x = 0.
  ZIMBody* body =
      ZIMCreatePrism(&factory, ZIMProfile({{0, 30}, ZIMProfile::Arc(-30, 0), {0, -30}, ZIMProfile::Arc(30, 0)}), 40);
  OffsetScene scene(body, OffsetLaw{10, 20});
  ZIMFace* top = scene.FindFace({0, 0, 40});
  // Each point is at mid-height and mid-arc, clear of the joints at x = 0, so it singles out one
  // half.
  for (const ZIMMathPoint side : {ZIMMathPoint(30, 0, 20), ZIMMathPoint(-30, 0, 20)}) {
    ZIMArrayOfNupletsLists lists;
    scene.MakeSection(top, scene.FindFace(side))->ComputeNuplets(kForward, lists);
    std::printf("lists %d\n", lists.GetNbLists());
    for (int l = 1; l <= lists.GetNbLists(); ++l)
      for (ZIMTopRibNuplet* p : lists.GetList(l)) {
        const ZIMMathPoint a = p->GetEndVertex(kAtStart, 1)->GetMathPoint(),
                           b = p->GetEndVertex(kAtEnd, 1)->GetMathPoint();
        std::printf("  sol %d  (%g %g) -> (%g %g) closed %d\n", p->GetSolType(), a.GetX(), a.GetY(), b.GetX(), b.GetY(),
                    p->ReadGeoNuplet()->IsClosed());
      }
    ZIMRawCollint s, e;
    ZIMTopRibDetermineInitNupletList(kSolIn, lists, s, e, false);
    // Entry l of s and e goes with list l, counted from 1.
    for (int l = 1; l <= lists.GetNbLists(); ++l) {
      std::printf(" range %d %d\n", s[l], e[l]);
      for (ZIMTopRibNuplet* p : lists.GetList(l)) {
        const ZIMMathPoint a = p->GetEndVertex(kAtStart, 1)->GetMathPoint(),
                           b = p->GetEndVertex(kAtEnd, 1)->GetMathPoint();
        std::printf("  sol %d  (%g %g) -> (%g %g)\n", p->GetSolType(), a.GetX(), a.GetY(), b.GetX(), b.GetY());
      }
    }
  }
}

}  // namespace
