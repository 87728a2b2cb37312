#pragma once

#include "ribbon/model/ribbon_types.h"

class ZIMRelimCandidateFaces;

/// For each out relimitation section from iStart to iEnd (positions from 1; one out of range stands for the first or
/// the last), decides on the support other than iSupport whether its ends are to be relimited, and when the loop's
/// extrapolation closes on itself records the vertices where it does as the extrapolation contact cells of its ends.
/// oChanged, when given, tells whether a section got vertices that the loop had not given.
void SetInitialNupletsStatus(ZIMSoftwareConfiguration* iConfig, ZIMListPtrZIMTopRibNuplet& ioSections, int iSupport,
                             ZIMRelimCandidateFaces* iLoop, bool iRelimitAll, int iStart, int iEnd, bool* oChanged);
