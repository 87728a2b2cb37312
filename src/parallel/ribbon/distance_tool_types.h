#pragma once

/// From this type on (`ZIMDistanceTool::GetType`), a distance tool finds the faces under the guide by itself, and no
/// curve of the support is offset.
inline constexpr short kFirstSelfSupportingType = 5;
