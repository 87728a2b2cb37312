#pragma once

inline constexpr short kUnknownSharpness = 0;
inline constexpr short kSharp = 1;
inline constexpr short kSmooth = 2;
/// The convexity of a convex edge, and that of a concave one, asked with their shell.
inline constexpr short kConvexEdge = 1;
inline constexpr short kConcaveEdge = -1;

/// How two faces meet along an edge.
struct ZIMTopSharpness {
  short kind = kUnknownSharpness;
  /// Asked with a shell: +1 convex, -1 concave. Asked without: +1 when the second face leaves the edge on the side
  /// that the first face's normal points to. 0 when smooth or mixed.
  short convexity = 0;

  bool operator==(const ZIMTopSharpness&) const = default;
};
