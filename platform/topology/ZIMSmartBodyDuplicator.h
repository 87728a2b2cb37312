#pragma once

#include <utility>
#include <vector>

#include "base/ZIMOrderedMap.h"
#include "topology/ZIMTopData.h"
#include "topology/topology_types.h"

class ZIMTopology;

/// Gives a target body the domains of a source, copying what was touched for the source and all that lies above it,
/// and sharing the rest, which it freezes. Made by `ZIMBody::CreateSmartDuplicator`.
///
/// A copy is modifiable and has the order, sides, orientations and geometry objects of its original; a vertex gets a
/// new macro point with the same points. A later duplicator between the same bodies gives the same copy of a domain
/// while the target still holds it. With the target as its own source, touched frozen objects are replaced in place,
/// modifiable ones are their own image, and nothing is frozen.
class ZIMSmartBodyDuplicator {
 public:
  /// Throws a `ZIMTopObjInputError` for a null body, and "TopOpIntBadTopology" for a frozen target.
  ZIMSmartBodyDuplicator(ZIMBody* ioTarget, ZIMBody* iSource, const ZIMTopData& iData);

  /// Has no effect: a copy carries no mark.
  void TransferTouch(bool) {}
  /// While it is off, as it is by default, marks on the cells of shells are ignored, so that no face is copied.
  void SetFullDuplication(bool iIsFull) { _IsFull = iIsFull; }

  /// Clears the source's marks. Reports a modification for each copied face, each copied edge and end vertex of a
  /// wire, and each copied lone vertex.
  void Run();

  /// The copy; the object itself when it is shared; null when it is not in the source.
  ZIMCell* GetDuplicatedCell(const ZIMCell* iCell) const;
  ZIMDomain* GetDuplicatedDomain(const ZIMDomain* iDomain) const;
  /// Whether every face of the domain is its own duplicated cell: in the source, and shared rather than copied. True
  /// for a null domain, which has no face.
  bool SharesFacesOf(const ZIMDomain* iDomain) const;

 private:
  bool IsInPlace() const { return _Source == _Target; }
  bool MayBeCopied(const ZIMTopology* iObject) const;
  void MarkUpwards(const ZIMTopology* iObject);
  ZIMTopology* GetPresentImage(const ZIMTopology* iObject) const;
  ZIMTopology* FindImage(const ZIMTopology* iObject) const;
  ZIMTopology* Duplicate(ZIMTopology* iObject);
  ZIMTopology* Copy(ZIMTopology* iOriginal, ZIMTopology* iModel);
  ZIMCell* CopyCell(const ZIMCell* iOriginal, const ZIMCell* iModel);
  void SetImage(const ZIMTopology* iOriginal, ZIMTopology* iImage);
  bool IsReported(const ZIMCell* iCell) const;
  void FreezeWhatIsShared();

  ZIMBody* _Target;
  ZIMBody* _Source;
  ZIMTopData _Data;
  bool _IsFull = false;
  ZIMOrderedSet<const ZIMTopology*> _Pending;               // Marked, and not yet duplicated.
  ZIMOrderedMap<const ZIMGeometry*, ZIMTopology*> _Images;  // In a repeatable order.
};

using ZIMVYSmartBodyDuplicator = ZIMSmartBodyDuplicator;

/// Replaces in ioOther, by copies, every cell that it shares with the shell. When they are one shell, ioOther becomes a
/// new shell of the body. oReplacedFaces gets each face that ioOther no longer holds, with the face that took its
/// place.
void SeparateShells(ZIMBody* ioBody, ZIMShell* iShell, ZIMQRXJournalList* iJournal, ZIMSoftwareConfiguration* iConfig,
                    ZIMShell*& ioOther, std::vector<std::pair<ZIMFace*, ZIMFace*>>* oReplacedFaces = nullptr);
