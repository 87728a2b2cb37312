#pragma once

#include <array>

class ZIMEdgeCurve;
class ZIMPCurve;

/// The parameters of a connect's inputs, end to end in input order: (u, v) for a surface, w for a curve. The rest is 0.
using ZIMConnectPoint = std::array<double, 8>;

/// An edge that a section rolls on, with the two faces that it bounds.
struct ZIMConnectEdge {
  struct Bumper {
    /// The edge on that face; null when there is no such face.
    ZIMPCurve* pcurve = nullptr;
    /// Times the natural normal of the face's surface, the side on which the section rolls.
    short orientation = 1;
    /// The side of the edge curve, about that oriented normal, on which the face lies.
    short side = 1;
  };

  ZIMEdgeCurve* curve = nullptr;
  Bumper bumpers[2];
  /// bumpers[0] is the face that the blend covers.
  bool covered = false;
};

enum class ZIMConnectStartMode { kPassThrough = 5 };

/// Why a piece was cut at one of its ends.
enum class ZIMConnectCut {
  kNone = 0,
  kFold = 4,  ///< The contact on an edge turns back.
  kCusp = 8,  ///< A parallel turns back against its guide, or comes back along it.
  // The ball is tangent to a bumper. Each edge input has two, in order.
  kBumper1 = 16,
  kBumper2 = 32,
  kBumper3 = 64,
  kBumper4 = 128
};

/// Why the solution goes no farther at an end of a piece.
enum class ZIMConnectEnd {
  kRegular = 0,
  kSingular = 10,  ///< The marching is blocked.
  // For drafts on both sides.
  kAngleUnreachable = 4,
  kSide1Lost = 5,
  kSide2Lost = 6,
  kMiddleLost = 7,
  kSurface1Twisted = 12,
  kSurface2Twisted = 13,
  kBothTwisted = 14
};

/// How a branch ends.
struct ZIMConnectBranchEnd {
  ZIMConnectEnd status = ZIMConnectEnd::kRegular;
  /// The contacts coincide there.
  bool isPointed = false;
};

enum class ZIMConnectState {
  kRegular = 0,
  kBlockedSphere = 32  ///< The centre of the ball stays put while the contacts turn.
};

enum class ZIMConnectTwistKind {
  kTrack0 = 1,  ///< That track runs against the centre: its support is curved more tightly than the ball.
  kTrack1 = 2,
  kInner = 3,  ///< Sections cross each other between the tracks.
  kFlat = 4,
  kOther = 5
};
