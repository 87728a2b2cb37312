/*
 * Keeps one generated contact per end of a support link and recognises exactly those contacts when
 * asked whether a contact can still be built.
 */
#include "fillet/vertex_blend/ZIMBlendSmoothFreeLink.h"

#include "fillet/vertex_blend/ZIMBlendSmoothVertexOnEdgeContact.h"

ZIMBlendSmoothFreeLink::ZIMBlendSmoothFreeLink(ZIMBlendSmoothCorner* iCorner, ZIMBlendSmoothContact* iFirst,
                                               ZIMBlendSmoothContact* iSecond)
    : ZIMBlendSmoothSupportLink(iCorner, iFirst, iSecond) {}

bool ZIMBlendSmoothFreeLink::WillNeverBuildAnyContact(ZIMBlendSmoothContact* iEnd) {
  // An end counts only when both its contact and its generated contact are set, so a null iEnd
  // answers true.
  for (int end = 0; end < 2; ++end)
    if (_Contacts[end] && _Generated[end] && iEnd == _Generated[end]) return false;
  return true;
}

void ZIMBlendSmoothFreeLink::SpecifyVertexOnEdgeContact(ZIMBlendSmoothContact* iEnd,
                                                        ZIMBlendSmoothVertexOnEdgeContact* iGenerated) {
  _Generated[RequiredEndOf(iEnd)] = iGenerated;
}
