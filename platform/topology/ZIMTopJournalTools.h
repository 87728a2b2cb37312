#pragma once

#include "topology/topology_types.h"

/// Fits a journal to the body that an operation gave.
class ZIMTopJournalTools {
 public:
  ZIMTopJournalTools(ZIMQRXJournalList* ioJournal, const ZIMBody* iResult) : _Journal(ioJournal), _Result(iResult) {}

  /// Compacts it and forgets the resulting cells that are not in the body; a cell that so loses all its images is
  /// reported as deleted. Without a journal or a body it does nothing.
  void TrimJournal();

 private:
  ZIMQRXJournalList* _Journal;
  const ZIMBody* _Result;
};

/// Each edge gives way to its last images that are edges.
void UpdateEdgesListWithJournal(ZIMListPtrZIMEdge& ioEdges, const ZIMQRXJournalList* iJournal);

/// The last images of the face that are faces of the body; with a null journal, the face if it is in the body.
ZIMListPtrZIMFace FindLastFacesInBody(ZIMFace* iFace, const ZIMBody* iBody, const ZIMQRXJournalList* iJournal);

/// Each face gives way to its last images in the body, with its info repeated. The infos are a list parallel to the
/// faces, or empty.
template <class Infos>
void UpdateListOfSkinFaces(ZIMListPtrZIMFace& ioFaces, Infos& ioInfos, const ZIMBody* iBody,
                           const ZIMQRXJournalList* iJournal) {
  ZIMListPtrZIMFace faces;
  Infos infos;
  auto info = ioInfos.begin();
  for (ZIMFace* face : ioFaces) {
    const bool hasInfo = info != ioInfos.end();
    for (ZIMFace* image : FindLastFacesInBody(face, iBody, iJournal)) {
      if (faces.Locate(image)) continue;
      faces.Append(image);
      if (!hasInfo) continue;
      if constexpr (requires { infos.Append(*info); }) {
        infos.Append(*info);
      } else {
        infos.push_back(*info);
      }
    }
    if (hasInfo) ++info;
  }
  ioFaces = faces;
  ioInfos = infos;
}
