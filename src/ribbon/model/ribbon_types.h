#pragma once

// Forward declarations, lists, codes and errors that all ribbon code shares.
//
// Supports, sections, candidates and exits count from 1. Only a geometric section, a continuity record and the arrays
// with one entry per support count from 0: support i is their entry i - 1.

#include <array>
#include <source_location>

#include "base/ZIMError.h"
#include "base/ZIMList.h"
#include "frame/ribbon_modes.h"
#include "topology/topology_types.h"

ZIM_DECLARE_LIST(ZIMCrvParam);
ZIM_DECLARE_LIST(ZIMCurve);
ZIM_DECLARE_LIST(ZIMTopRib);
ZIM_DECLARE_LIST(ZIMTopRibGeoNuplet);
ZIM_DECLARE_LIST(ZIMTopRibNuplet);
ZIM_DECLARE_LIST(ZIMTopRibNupletConnexion);
ZIM_DECLARE_LIST(ZIMTopRibSupCand);
ZIM_DECLARE_LIST(ZIMTopRibSupport);
ZIM_DECLARE_LIST(ZIMTopRibTool);
using ListPOfZIMTopRibNupletsNew = ZIMListPtrZIMTopRibNuplet;

class ZIMArrayOfNupletsLists;
class ZIMLoopExtension;
class ZIMMathBox;
class ZIMMathDirection;
class ZIMMathPoint;
class ZIMMathVector;
class ZIMParting;
class ZIMQRXActivateDebug;
class ZIMQRXOutput;
class ZIMRibInit;
class ZIMRibTopOp;
class ZIMSupContact;
class ZIMTopologicalOperator;
class ZIMTopRibMacroTool;
class ZIMTopRibNupletCand;
class ZIMTopRibSuppConnexion;
class ZIMXParam;

// Directions and ends. A step in direction d leaves from end -d of a section and reaches its end d.

inline constexpr int kBackward = -1;
inline constexpr int kForward = 1;
/// Only where an operation says that it takes it.
inline constexpr int kBothDirections = 2;

/// The ends of a section or a ribbon. The ends of an edge, kSideStart and kSideEnd, have the opposite signs.
inline constexpr int kAtStart = -1;
inline constexpr int kAtEnd = 1;
inline constexpr std::array<int, 2> kBothEnds = {kAtStart, kAtEnd};
/// In place of an end, where an operation says that it takes it: none.
inline constexpr int kAtNoEnd = 0;

constexpr bool IsADirection(int iValue) { return iValue == kBackward || iValue == kForward; }

/// An orientation or a side that is neither +1 nor -1.
inline constexpr short kNoOrientation = 2;

// The ranks of the two supports of a section between two faces. A relimitation lays its skin on one of them and
// relimits it by the other, of rank 3 - skin.

inline constexpr int kFirstSupport = 1;
inline constexpr int kSecondSupport = 2;

constexpr bool IsFirstOrSecondSupport(int iRank) { return iRank == kFirstSupport || iRank == kSecondSupport; }

// Solution types: where a section, or a piece of a track, lies on a support. Bits; in and out never stand together.

inline constexpr int kSolIn = 1;
inline constexpr int kSolOut = 2;
/// The track runs along the support's border.
inline constexpr int kSolConfused = 4;
/// Undecided, and so compatible with any other.
inline constexpr int kSolAny = 8;
inline constexpr int kSolInOrOut = kSolIn | kSolOut;
/// On the border, with nothing known of its side.
inline constexpr int kSolOnBorder = kSolConfused | kSolAny;

// Support types: the role of a support in its family. Bits, which are also tested by equality.

inline constexpr int kSupportUntyped = 0;
/// An ordinary support, on which the ribbon rolls.
inline constexpr int kSupportRolling = 1;
inline constexpr int kSupportGuide = 2;

/// No family has more supports.
inline constexpr int kMaxNbSupports = 4;
/// One flag per support, from 0.
using ZIMSupportFlags = std::array<bool, kMaxNbSupports>;

// Parting types: where a face or a section stands against the limiting element. Bits.

inline constexpr int kPartingIn = 1;
inline constexpr int kPartingOut = 2;
inline constexpr int kPartingCross = 4;
inline constexpr int kPartingUnknown = 8;
/// The empty mask: no parting type.
inline constexpr int kNoPartingTypes = 0;

// The contacts of a tool: index 0 is the ribbon's start, and its exits count from 1.

inline constexpr int kInitContact = 0;
inline constexpr int kNoContact = -1;

inline constexpr int kQualityTopological = 1;
inline constexpr int kQualityMathematical = 2;
inline constexpr int kQualityNotValid = 4;
inline constexpr int kQualitySingular = 8;

// What an evaluation is asked for. Bits.

inline constexpr int kAskPoint = 1;
inline constexpr int kAskNormal = 2;
inline constexpr int kAskPointAndNormal = kAskPoint | kAskNormal;

// The channels of GetTopRibDebug and DebugStop that the model uses.

inline constexpr int kTracksChannel = 1;
inline constexpr int kExtraSectionsChannel = 5;
inline constexpr int kRawTracksChannel = 9;
inline constexpr int kSynchronizationChannel = 10;
inline constexpr int kRemovedSectionsChannel = 11;
inline constexpr int kEdgeMatchingChannel = 14;
inline constexpr int kCandidatesChannel = 16;
inline constexpr int kCuttingChannel = 17;

// Errors

/// Throws ZIMTopOpIntError 23, "TopOpIntRibbonInternalError": a tool, a macro tool, a geometric section, a support or a
/// body is missing where one is needed.
[[noreturn]] void ThrowRibbonInternalError(std::source_location iWhere = std::source_location::current());
/// Throws ZIMTopOpIntError 26, "TopOpIntRibbonRelimitation": a skin cannot be trimmed against its neighbours.
[[noreturn]] void ThrowRibbonRelimitationError(std::source_location iWhere = std::source_location::current());
/// Throws ZIMTopOpIntError 28, "TopOpIntRibbonInitialization": a ribbon cannot be started.
[[noreturn]] void ThrowRibbonInitializationError(std::source_location iWhere = std::source_location::current());
/// Throws ZIMTopOpIntError 51, "TopOpIntInvalidInput": a caller handed arguments that the operation cannot take
/// (lists of different sizes, an index out of range, a geometry of the wrong kind).
[[noreturn]] void ThrowInvalidInput(std::source_location iWhere = std::source_location::current());
/// Throws VovodadezudOdizuduveInternalError with one of the kCode constants.
[[noreturn]] void ThrowInternalError(unsigned iCode, std::source_location iWhere = std::source_location::current());

/// The pointer, or the ribbon internal error when it is null.
template <class T>
T* Required(T* iObject, std::source_location iWhere = std::source_location::current()) {
  if (!iObject) [[unlikely]]
    ThrowRibbonInternalError(iWhere);
  return iObject;
}

/// Throws kCodeBadDirection unless the value is -1 or +1.
inline void RequireDirection(int iValue, std::source_location iWhere = std::source_location::current()) {
  if (!IsADirection(iValue)) [[unlikely]]
    ThrowInternalError(kCodeBadDirection, iWhere);
}

/// One value for each end. Any end other than +1 stands for the start.
template <class T>
struct ZIMPerEnd {
  T start{};
  T end{};

  T& operator[](int iEnd) { return iEnd == kAtEnd ? end : start; }
  const T& operator[](int iEnd) const { return iEnd == kAtEnd ? end : start; }
};
