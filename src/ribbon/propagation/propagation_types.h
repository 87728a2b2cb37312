#pragma once

// Small types that the operations of a ribbon take and answer.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMList.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMCrvParam.h"
#include "ribbon/model/ZIMTopRibNupletConnexion.h"
#include "ribbon/model/ribbon_types.h"

/// What is known of the closure of a ribbon. It is forgotten whenever an effective end moves.
enum class ZIMRibClosure { kUndecided = 0, kClosed = 1, kRuledOut = 2 };

/// In place of a direction: an insertion between two sections of a ribbon.
inline constexpr int kInsideRibbon = 2;

/// The record of a joint between two sections. Null stands for an ordinary joint, with no gap to close.
using ZIMJointRecord = std::unique_ptr<ZIMTopRibNupletConnexion>;

/// Where ZIMTopRib::AdvCheckContinuity looks for a joint; a set of bits.
inline constexpr int kJoinConfusedRun = 1;     ///< on the confused sections beyond the given one
inline constexpr int kJoinAtIndex = 2;         ///< on the given section, or the one before it if that fits better
inline constexpr int kJoinDegenerateNext = 4;  ///< on a degenerate section just beyond the given one
/// Every place: where a section found by long propagation, or a branch, may join the ribbon.
inline constexpr int kJoinAnywhere = kJoinConfusedRun | kJoinAtIndex | kJoinDegenerateNext;

// Initial sections

/// The trace channel of the search for a ribbon's first section.
inline constexpr int kStartSearchTrace = 9;

/// Something that a ribbon may start on: a cell, or a ready-made support. It owns neither.
struct ZIMRibStart {
  ZIMRibStart() = default;
  ZIMRibStart(ZIMCell* iCell) : cell(iCell) {}
  ZIMRibStart(ZIMTopRibSupport* iSupport) : support(iSupport) {}

  ZIMCell* cell = nullptr;
  ZIMTopRibSupport* support = nullptr;
};

/// Any list of cells or of supports converts to this.
using ZIMRibStartList = ZIMList<ZIMRibStart>;

/// One list of candidates for each support slot. An empty list is a slot without candidates.
using ZIMRibStartSlots = ZIMList<ZIMRibStartList>;

/// How far the surface of a start face is extended before the first sections are computed on it.
enum class ZIMStartExtension { kNone = 0, kUpToMaxLimits = 1, kOnReducedLimits = 2 };

/// Ties between slots, all counted from 0: a slot whose entry is positive takes the same candidate number as the
/// slot that the entry names.
using ZIMRibSlotTies = std::array<int, kMaxNbSupports>;

/// One support of a ribbon that starts at known places, and the contact at which it is to start there.
struct ZIMRibSupportInit {
  int supportType = kSupportRolling;
  int solType = kSolIn;
  int orientation = 1;
  ZIMFace* face = nullptr;
  /// The support cell when it is not a face (the edge of a guide); used only without face.
  ZIMCell* cell = nullptr;
  ZIMLoopExtension* loopExtension = nullptr;  ///< may be null
  int contactType = kContactNoLink;
  ZIMVertex* endVertex = nullptr;
  ZIMCell* linkCell = nullptr;
  ZIMCell* trackCell = nullptr;
};

// Choice of new sections

/// A list of new sections that could continue a ribbon.
struct ZIMRibInsertionChoice {
  int insertIndex = 0;   ///< the ribbon's section that it joins; negated when it is confused with the ribbon
  int sectionIndex = 0;  ///< the position, in the list, of the first section to insert
  int listIndex = 0;     ///< the list among the solutions, counted from 0
  ZIMJointRecord record;
};
using ZIMRibInsertionChoices = ZIMList<ZIMRibInsertionChoice>;

// Joints

/// What ZIMTopRib::SetConnexionData records; the positive values are a set of bits.
inline constexpr int kRecordGapFlagOnly = -1;
inline constexpr int kRecordNothing = 0;  ///< removes the record
inline constexpr int kRecordStartParam = 1;
inline constexpr int kRecordEndParam = 2;
inline constexpr int kRecordBothParams = kRecordStartParam | kRecordEndParam;

/// The kinds of joint that ZIMTopRib::ComputeDataForHermetisationNew treats; a set of bits.
inline constexpr int kJointsOnCommonSupport = 1;
inline constexpr int kJointsOnLink = 2;

/// Where the tracks of a geometric section must stop, at one of its ends, to meet those of its neighbour.
struct ZIMRibHermetisationEnd {
  bool hasData = false;
  bool needsHealing = false;
  /// The supports on which the joint asks for healing (index support - 1).
  ZIMSupportFlags healingSupports{};
  /// With data, one entry for each track, empty for a track that stays as it is.
  std::vector<std::optional<ZIMCrvParam>> params;
};

// Export

/// The end vertices that are journaled with a chain of track edges; a set of bits.
inline constexpr int kJournalStartVertex = 1;
inline constexpr int kJournalEndVertex = 2;

/// The supports whose tracks ZIMTopRib::ExportRibbonTracks takes.
enum class ZIMTrackSelection {
  kEveryTrack = -1,   ///< every edge track, in or out; vertex tracks on supports that are not guides
  kRollingAndIn = 0,  ///< edge tracks that are in, on rolling supports; vertex tracks as above
  kIn = 1             ///< edge tracks that are in, and vertex tracks, on supports of any type
};
