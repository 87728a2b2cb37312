#pragma once

// The structural checks of the vertex-blend objects: an inconsistent structure (a null where an object must be, a
// contact that is not an end, an index out of range) is an internal error with the code kCodeBadArgument.

#include "base/ZIMError.h"

[[noreturn]] inline void ThrowInconsistent(ZIMError::Location iWhere = ZIMError::Location::current()) {
  throw VovodadezudOdizuduveInternalError(kCodeBadArgument, iWhere);
}

/// The pointer, or the internal error kCodeBadArgument when it is null.
template <class T>
T* Present(T* iObject, ZIMError::Location iWhere = ZIMError::Location::current()) {
  if (!iObject) [[unlikely]]
    ThrowInconsistent(iWhere);
  return iObject;
}
