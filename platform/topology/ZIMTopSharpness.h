#pragma once

inline constexpr short kUnknownSharpness = 0;
inline constexpr short kSharp = 1;
inline constexpr short kSmooth = 2;
/// The convexity of a convex edge, and that of a concave one, asked with their shell.
inline constexpr short kConvexEdge = 1;
inline constexpr short kConcaveEdge = -1;
/// The convexity of a smooth edge, and of one that is convex in places and concave in others.
inline constexpr short kNoConvexity = 0;

/// How two faces meet along an edge.
struct ZIMTopSharpness {
  short kind = kUnknownSharpness;
  /// Asked with a shell: +1 convex, -1 concave. Asked without: +1 when the second face leaves the edge on the side
  /// that the first face's normal points to. kNoConvexity when smooth or mixed.
  short convexity = kNoConvexity;

  bool operator==(const ZIMTopSharpness&) const = default;
};
