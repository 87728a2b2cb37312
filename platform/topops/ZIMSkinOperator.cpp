/*
 * Builds a body whose single face covers a rectangle in the parameters of a given surface.
 * GetLimits settles the rectangle, taking it as given or deriving it from a box projected on a
 * plane, and RunOperator then clips it to the surface's own limits. These checks come before the
 * first creation, so bad input throws with nothing built.
 */
#include "topops/ZIMSkinOperator.h"

#include <algorithm>

#include "base/fault_injection.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/cell_builders.h"
#include "topops/builders/builder_input.h"

ZIMSurLimits ZIMSkinOperator::GetLimits() const {
  if (const ZIMSurLimits* limits = std::get_if<ZIMSurLimits>(&_Extent)) return *limits;
  const ZIMMathBox& box = std::get<ZIMMathBox>(_Extent);
  const ZIMPlane* plane = ZIMCast<ZIMPlane>(_Surface->GetBasicSurface());
  RequireInput(plane && !box.IsEmpty(), "Only a plane can be limited by a box, which must not be empty.");
  ZIMSurLimits shadow;
  for (const ZIMMathPoint& corner : box.GetCorners()) shadow.AddInside(plane->Project(corner));
  constexpr double kMarginRatio = 0.1;
  // Both directions get the margin of the larger size, so a box seen edge-on still yields an area:
  // a shadow of 100 by 0 gives a margin of 10 in u and in v.
  const double margin = kMarginRatio * std::max(shadow.GetSizeU(), shadow.GetSizeV());
  shadow.Widen(margin, margin);
  return shadow;
}

int ZIMSkinOperator::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  RequireInput(_Factory && _Surface, "A skin needs a factory and a surface.");
  ZIMSurLimits limits = GetLimits();
  limits.SetToIntersection(limits, _Surface->GetMaxLimits());
  RequireInput(IsValidLength(limits.GetSizeU()) && IsValidLength(limits.GetSizeV()),
               "The limits of a skin must hold a bounded area of its surface.");

  ZIMCreationScope scope(_Factory);
  ZIMBody* body = _Factory->CreateBody();
  ZIMFace* face = body->CreateFace();
  face->SetSurface(_Surface, 1);
  const ZIMSurParam low = limits.GetLow();
  const ZIMSurParam high = limits.GetHigh();
  CreateBorder(body, GetConfig(), face, &low, &high);
  ZIMShell* shell = body->CreateShell();
  shell->AddCell(face);
  body->AddDomain(shell);
  body->Completed(GetFreezeMode() == ZIMBodyFreezeMode::kFreezeOn, "ZIMSkinOperator", GetTopData());
  // Reached only when nothing above has thrown. The journal, the shell and the result follow it,
  // so a failed run reports and publishes nothing.
  scope.Keep();

  if (_Journal) _Journal->ReportCreation({}, face);
  _Shell = shell;
  SetResult(body);
  return 0;
}
