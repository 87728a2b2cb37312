#pragma once

// Case-file text from a case, such that reading it gives the case back: every number is written with enough digits.

#include <string>

#include "cases/case_file.h"

/// The case as one `case NAME` block of a case file, with its statements, its expectation and a closing blank line.
/// iComment, when not empty, is written as `#` lines right after the `case` line.
std::string WriteCase(const FilletCase& iCase, const std::string& iComment = {});
