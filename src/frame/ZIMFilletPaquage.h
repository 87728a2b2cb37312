#pragma once

/// Consecutive sections of a solution, holding at most one run of sections that are in. Positions count from 1, and 0
/// means none.
struct ZIMFilletPaquage {
  int First = 0;
  int Last = 0;
  int FirstIn = 0;
  int LastIn = 0;
  /// Sections that are neither in nor out.
  int FirstConfused = 0;
  int LastConfused = 0;
};
