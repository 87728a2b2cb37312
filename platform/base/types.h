#pragma once

#include <cstdint>
#include <string>

using ZIMLONG32 = std::int32_t;
using ZIMULONG32 = std::uint32_t;
using ZIMString = std::string;

/// Outcome of the few operations that answer a status instead of throwing.
using ZIMStatus = std::uint32_t;
inline constexpr ZIMStatus kStatusOk = 0;
inline constexpr ZIMStatus kStatusFailed = 0x80004005;
