#pragma once

// Errors that a user can be shown. These functions return an error; the caller raises it.

#include <optional>
#include <string_view>

#include "base/ZIMError.h"
#include "topology/topology_types.h"

/// The input error of a draft failure code, from 6152 on, with a diagnosis located on the bodies unless the first list
/// is empty. Nothing for a code that has no message. Nulls are taken out of the lists.
std::optional<ZIMError> ZIMDraftDefineError(int iCode, ZIMListPtrZIMBody& ioBodies, ZIMListPtrZIMBody& ioSecondBodies);
std::optional<ZIMError> ZIMDraftDefineError(int iCode, ZIMBody* iBody);
/// Located on the body and on a new body for each face. Nulls and repeats are taken out of the lists.
std::optional<ZIMError> ZIMDraftDefineError(int iCode, ZIMGeoFactory* iFactory, ZIMBody* iBody,
                                            ZIMListPtrZIMFace& ioFaces, ZIMListPtrZIMFace& ioSecondFaces);

/// An error about limiting elements that cross, made anew and located on the body; nothing for any other error.
std::optional<ZIMError> ZIMDraftUpdateError(const ZIMError& iError, ZIMBody* iBody);

/// Whether the error says nothing that a user could act on.
bool CheckIfErrorIsNonExplicit(const ZIMError& iError);
/// The error itself when it is explicit, else the internal error of the caller's stage.
ZIMError ZIMRedefineError(const ZIMError& iError, int iId, std::string_view iKey);

/// Whether the environment variable is set. "TarvelGI01" is read once per process, and also counts as set from the
/// level at which the parallel behaviour that it turns on was released.
bool ZIMCheckEnvOrVersion(const char* iVariable, const ZIMSoftwareConfiguration* iConfig);
