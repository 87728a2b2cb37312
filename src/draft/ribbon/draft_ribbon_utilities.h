#pragma once

// Services of the draft ribbon that other families call.

#include "ribbon/model/ribbon_types.h"

class ZIMBlendRlm;
class ZIMDrftRib;
ZIM_DECLARE_LIST(ZIMRlmRib);

/// Hands a batch of new relimitation ribbons to the relimitation. The ribbons that grew from initial sections, and the
/// connexions among them, are set aside meanwhile and restored at the end. A new ribbon that repeats a section already
/// held (same relimiting and skin faces, contained) is deleted and dropped from the list; the others are appended,
/// which then owns them, and both their ends are judged (iEndFlag goes to the end verdict). With iMerge, ribbons
/// joined by the new connexions are merged. The relimitation's ribbons that have sections join the collection of the
/// side (+1 convex, -1 concave) when given, and the draft ribbon, when given, records them. A platform error deletes
/// the ribbons set aside and passes on; inconsistent connexions throw "TopOpIntBadTopology".
void UseInitsBlendRlmContainer(ZIMListPtrZIMRlmRib* ioNewRibs, short iSide, ZIMBlendRlm* ioRelimitation,
                               ZIMDrftRib* iDraftRibbon, ZIMListPtrZIMTopRib* ioConvexRibs,
                               ZIMListPtrZIMTopRib* ioConcaveRibs, bool iEndFlag, bool iMerge);
