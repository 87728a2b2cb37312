#pragma once

#include <string_view>

/// The sentence that tells a user what a message key means and what to try; empty for an unknown key.
std::string_view ZIMFindKeyMessage(std::string_view iKey);

/// What an internal code stands for, as a phrase; empty for an unknown code.
std::string_view ZIMFindCodeMessage(unsigned iCode);
