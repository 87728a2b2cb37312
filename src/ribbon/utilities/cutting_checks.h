#pragma once

// Dumps and checks of the cuttings that ribbons record on the faces of a shell.

#include "ribbon/model/ribbon_types.h"

/// Writes the cuttings recorded for the face.
void DumpCuttingOnFace(ZIMFace* iFace, ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig);

/// Reports as a failed check each vertex that cuts an edge shared by two faces of the shell (null face: of each face)
/// as seen from one face only. A null body or shell throws the ribbon internal error.
void CheckInsideShellCutting(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMShell* iShell, ZIMFace* iFace,
                             ZIMQRXActivateDebug* iDebug);
