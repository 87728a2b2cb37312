#pragma once

// Declared beside the manager that it specialises.
#include "geometry/ZIMCloneManager.h"
