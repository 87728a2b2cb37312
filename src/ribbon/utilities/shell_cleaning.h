#pragma once

// Removing the faces on the wrong side of cutting edges, with the edges that nothing kept uses.

#include <span>

#include "ribbon/model/ribbon_types.h"

class ZIMBlendRlm;

/// A list of cutting edges. The faces of an edge on that side are bad, about the face normal: kSideLeft, kSideRight
/// or kBothSides.
struct ZIMCuttingEdges {
  static constexpr short kBothSides = 0;

  const ZIMListPtrZIMEdge* edges = nullptr;
  short side = kBothSides;
  /// When given, and used, one value per edge: 2 for any face, else the side of the face against the shell for which
  /// the edge's orientation in the face is taken as it is.
  const ZIMRawCollint* edgeSides = nullptr;
};

/// What a removal of bad faces may also be given, and what it hands back. Every pointer may be null.
struct ZIMBadFaceRemoval {
  ZIMQRXJournalList* journal = nullptr;
  const ZIMListPtrZIMEdge* edgesToKeep = nullptr;
  /// Its disconnection of the shell tells which faces lie on the same side as a bad one.
  ZIMTopologicalOperator* disconnector = nullptr;
  const ZIMListPtrZIMFace* facesToRemove = nullptr;
  bool reportEdges = false;
  /// Set when every face of the shell is bad, and then nothing is removed.
  bool* allFacesBad = nullptr;
  /// Shells whose faces keep their edges.
  const ZIMListPtrZIMShell* otherShells = nullptr;
  /// A cutting edge that a face of it bounds is no free edge.
  ZIMShell* neighbourShell = nullptr;
  /// Cutting edges left with one face, and a value of 2 for each; both or neither.
  ZIMListPtrZIMEdge* freeEdges = nullptr;
  ZIMRawCollint* freeEdgeValues = nullptr;
  /// Whether the edgeSides of the lists count.
  bool usePerEdgeSides = false;
  /// When given, the bad faces are appended here and stay in the body, without being journaled.
  ZIMListPtrZIMFace* facesHandedBack = nullptr;
};

/// Removes from the shell the faces on the bad side of the cutting edges, with those given, and their edges that no
/// kept face uses. An edge bounding more than three faces of the shell throws "TopOpInNonManifold".
void RemoveBadFaces(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMShell* ioShell,
                    std::span<const ZIMCuttingEdges> iCuttingEdges, const ZIMBadFaceRemoval& iRemoval);

/// What a disconnection of a shell may also be given; see ZIMBadFaceRemoval for the outputs.
struct ZIMShellDisconnection {
  /// Cutting edges whose faces on side kSideLeft, on side kSideRight, on both sides go.
  const ZIMListPtrZIMEdge* edgesOfSide = nullptr;
  const ZIMListPtrZIMEdge* edgesOfOtherSide = nullptr;
  const ZIMListPtrZIMEdge* edgesOfBothSides = nullptr;
  ZIMQRXJournalList* journal = nullptr;
  /// Whether the shell is cut along the records first, and the cut tells the sides.
  bool disconnect = false;
  bool reportEdges = false;
  const ZIMListPtrZIMEdge* edgesToKeep = nullptr;
  bool* allFacesBad = nullptr;
  const ZIMListPtrZIMShell* otherShells = nullptr;
  /// Handed to the relimitations when they give their splitting edges.
  bool splittingEdgeOption = false;
  ZIMShell* neighbourShell = nullptr;
  ZIMListPtrZIMEdge* freeEdges = nullptr;
  ZIMRawCollint* freeEdgeValues = nullptr;
  bool usePerEdgeSides = false;
  ZIMListPtrZIMFace* facesHandedBack = nullptr;
};

/// Cuts the shell along the splitting edges of the relimitations and the edges given, and removes the bad faces. A
/// shell left without faces throws kCodeImpossibleState from the level at which that became an error.
void DisconnectionShell(ZIMShell* ioShell, ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig,
                        std::span<ZIMBlendRlm* const> iRelimitations, const ZIMShellDisconnection& iDisconnection);

/// Removes the face from the body with its edges that neither list keeps. Given ioHandedBack, the face is appended to
/// it and stays.
void CleanAndRemove(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMFace* iFace,
                    const ZIMListPtrZIMEdge* iEdgesToKeep, const ZIMListPtrZIMEdge* iMoreEdgesToKeep,
                    ZIMQRXJournalList* iJournal, bool iReportEdges, bool iReportFaces,
                    ZIMListPtrZIMFace* ioHandedBack = nullptr);

/// Removes the shell from the body and from its factory.
void CleanAndRemove(ZIMBody* iBody, ZIMShell* iShell);
