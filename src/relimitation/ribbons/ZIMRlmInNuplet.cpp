#include "relimitation/ribbons/ZIMRlmInNuplet.h"

ZIMRlmInNuplet::~ZIMRlmInNuplet() { _InitialNuplet = nullptr; }

void ZIMRlmInNuplet::Complete(int, int, bool, ZIMRlmRib*&, int&, short&, bool&) {
  // The ribbon completes an in-section through an out-section on the next support, never the section itself.
  ThrowInternalError(kCodeImpossibleState);
}
