#pragma once

#include "ribbon/model/ribbon_types.h"

/// Dumps an object and, down to that depth, what it is made of.
void DumpFamily(ZIMGeometry* iObject, ZIMQRXOutput& ioOutput, int iDepth);

/// Removes the geometry from its factory, and empties the list.
void ClearDebugGeometry(ZIMListPtrZIMGeometry& ioShown);

struct ZIMTopDbgAttribut;

/// Displays the track edge of one support. What it creates is appended to the list, unless it stops (iBreak 1) and then
/// removes it (iRemove 1).
void ShowNuplet(ZIMGeoFactory* iFactory, ZIMTopRibNuplet* iSection, int iSupport, int iBreak, int iRemove,
                int iColourType, const char* iText, ZIMListPtrZIMGeometry* ioShown,
                ZIMTopDbgAttribut* iColour = nullptr);
