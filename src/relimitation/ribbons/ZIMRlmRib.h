#pragma once

#include "ribbon/propagation/ZIMTopRib.h"

/// A relimitation ribbon: the chain of sections along which a skin meets the faces that trim it.
class ZIMRlmRib : public ZIMTopRib {};
