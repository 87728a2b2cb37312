#pragma once

// Turns the facing ends of continuous sections into one piece of topology.

#include "ribbon/model/ribbon_types.h"

/// Merges the end vertices of two sections on every support. Those of the first stay, unless the second is locked.
/// The record, which may be null, is only read.
void ZIMTopRibConnectNuplet(ZIMListPtrZIMTopRibNuplet& ioFirstList, int iFirstSide, int iFirstIndex,
                            ZIMListPtrZIMTopRibNuplet& ioSecondList, int iSecondSide, int iSecondIndex,
                            ZIMTopRibNupletConnexion* iRecord);

/// Cuts two ribbons off beyond the given sections and joins them there; the indices follow their sections. Joining a
/// ribbon to itself closes it. With oComplementOk, their states on complementary faces are reconciled first, and
/// nothing is joined when that fails.
void ConnectRib(ZIMTopRib* ioFirst, int& ioFirstIndex, int iFirstSide, ZIMTopRib* ioSecond, int& ioSecondIndex,
                int iSecondSide, ZIMTopRibNupletConnexion* iRecord, bool* oComplementOk);
