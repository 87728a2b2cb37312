// The life of a fillet ribbon.

#include "fillet/blend/ZIMBlendRib.h"

#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/blend_section.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "fillet/untwist/ZIMTopRibUnTwist.h"
#include "relimitation/ribbons/ZIMRlmRib.h"

ZIMBlendRib::ZIMBlendRib(ZIMBlendMacroTool* iMacroTool, ZIMBody::ZIMPropagationTypePr3 iType,
                         ZIMTopRibPropagation iMode)
    : _PropagationMode(iMode), _PropagationType(iType) {
  // Unlike the core, a blend step takes the last of several lists of new sections.
  _SelectBestList = false;
  ZIMTopRib::SetMacroTool(iMacroTool);
}

// The untwist object and the smart ends go with their unique pointers; the skin and the cached section are not owned.
ZIMBlendRib::~ZIMBlendRib() = default;

// A relimitation ribbon calls this from its destructor, so it must neither fail nor leave a section pointing at it.
void ZIMBlendRib::CleanBeforeDeletion(ZIMTopRib* iRelimitation) {
  ZIMTopRib::CleanBeforeDeletion(iRelimitation);
  if (!iRelimitation || GetStartOfRib() < 1 || !GetBlendMacroTool()) return;
  for (int index = GetStartOfRib(); index <= GetEndOfRib(); ++index)
    AsBlend(GetNuplet(index))->ForgetRlmRib(iRelimitation);
}
