#pragma once

#include <cctype>
#include <string>

/// A case's name as a parameterised test's name: every character that is not a letter or a digit becomes '_'.
inline std::string AsTestName(std::string iName) {
  for (char& c : iName) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return iName;
}
