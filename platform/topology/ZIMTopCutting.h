#pragma once

#include <cstdint>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "topology/topology_types.h"

class ZIMPointOnSurface;

/// What a cutting record says: the guest lies on the host, as seen from the context face.
///
/// | Guest  | Host   | Context                             | Position                      |
/// |--------|--------|-------------------------------------|-------------------------------|
/// | edge   | face   | that face                           | p-curve                       |
/// | edge   | edge   | a face of the host; none on a wire  | none, but a direction         |
/// | vertex | edge   | the same                            | point on the host's curve     |
/// | vertex | vertex | the same                            |                               |
/// | vertex | face   | that face                           | point on surface              |
///
/// (guest, host, context, side) is the key. The host may itself be a guest.
struct ZIMCuttingData {
  ZIMCell* guest = nullptr;
  ZIMCell* host = nullptr;
  /// For a host that is a face, null stands for that face.
  ZIMFace* context = nullptr;
  /// Picks one use of a host that is a seam of the context. For any other host it is stored as 2.
  short side = kSideUnknown;
  /// The guest's own geometry should hold it too: else the factory's next collection takes it from the record.
  ZIMGeometry* position = nullptr;
  /// +1 when a guest edge runs with its host edge, or a guest face has the normal of its host face; else -1.
  short direction = 1;
  /// An active record is a cut to be made. A dormant one only says where the guest lies.
  bool isActive = true;
};

/// A cutting record. It is listed on its guest, its host and its context, is not a use of any, is neither streamed nor
/// cloned, and is deleted as soon as it is unset or one of its cells is removed. Only `ZIMTopCutting` changes it.
class ZIMCutting {
 public:
  ZIM_POOLED_ALLOCATION(ZIMCutting);

  const ZIMCuttingData& GetData() const { return _Data; }
  ZIMCell* GetGuest() const { return _Data.guest; }
  ZIMCell* GetHost() const { return _Data.host; }
  ZIMFace* GetContext() const { return _Data.context; }
  short GetSide() const { return _Data.side; }
  short GetDirection() const { return _Data.direction; }
  bool IsActive() const { return _Data.isActive; }

  /// The position, and the same as one kind of geometry: null when it is of another.
  ZIMGeometry* GetPosition() const { return _Data.position; }
  ZIMPCurve* GetPCurve() const;
  ZIMPointOnEdgeCurve* GetPointOnEdgeCurve() const;
  ZIMPointOnSurface* GetPointOnSurface() const;

  /// Lower for older records of a factory. A record that moved or was inherited is as old as its source; one that is
  /// activated is born again.
  std::uint64_t GetBirth() const { return _Birth; }

 private:
  friend class ZIMTopCutting;
  ZIMCutting() = default;

  ZIMCuttingData _Data;
  std::uint64_t _Birth = 0;
  std::uint64_t _Serial = 0;  // Tells apart the records of one birth.
};

/// The store of cutting records. They live on the cells, which may be frozen; see `ZIMCell::GetGuestCuttings`,
/// `ZIMCell::GetHostedCuttings` and `ZIMFace::GetContextCuttings`. Freezing a guest makes its records dormant.
class ZIMTopCutting {
 public:
  // One record

  /// Makes the record, or updates the position and the direction of the one with that key, which is then active if
  /// either is. Nothing is recorded, and the answer is null, for a guest that is its host, a vertex on an edge that it
  /// bounds, or a null or removed cell.
  static ZIMCutting* Set(const ZIMCuttingData& iData);
  /// The same for a record that derives from another, as for one piece of a split cell: it is as old as its source.
  static ZIMCutting* Derive(const ZIMCutting* iSource, const ZIMCuttingData& iData);
  /// Replaces the record by one derived from it, and returns that. The old pointer must not be used again.
  static ZIMCutting* Move(ZIMCutting* iRecord, const ZIMCuttingData& iData);
  /// The record with that key, active or dormant, or null. Side 2 takes the first of any side.
  static ZIMCutting* Find(const ZIMCell* iGuest, const ZIMCell* iHost, const ZIMFace* iContext,
                          short iSide = kSideUnknown);
  /// Deletes it. Null is harmless.
  static void Unset(ZIMCutting* iRecord);
  static void SetActive(ZIMCutting* ioRecord, bool iIsActive);

  // The records of a cell

  static void UnsetAsGuest(const ZIMCell* iCell);
  /// Those of which it is the guest, the host or the context.
  static void UnsetAll(const ZIMCell* iCell);
  /// Gives the heir, a piece or a copy, a record for each one of which the original is the guest.
  static void InheritAsGuest(const ZIMCell* iOriginal, ZIMCell* iHeir);
  /// The copy inherits the records of which the original is the guest, and takes over those of which it is the host or
  /// the context; the dormant ones among these stay with an original that lives on.
  static void PassToCopy(const ZIMCell* iOriginal, ZIMCell* iCopy, bool iOriginalLivesOn = true);
  /// All the records of the removed cell pass to the kept one; equal keys collapse and meaningless records go. Call it
  /// once the kept cell has taken the other's place. The direction is -1 for two edges that run against each other.
  static void PassToMerged(const ZIMCell* iRemoved, ZIMCell* iKept, short iRelativeDirection = 1);
  static bool HostsActiveCutting(const ZIMCell* iCell);

  /// Make dormant the records of which the cell, or a cell that bounds it, is the guest; for a domain or a body, those
  /// of all its cells.
  static void DesactivateCutting(const ZIMCell* iCell);
  static void DesactivateCutting(const ZIMDomain* iDomain);
  static void DesactivateCutting(const ZIMBody* iBody);
  /// The reverse, for the hosts in that body.
  static void ActivateCutting(const ZIMCell* iCell, const ZIMBody* iBody);

  /// Appends the cell's hosts, each once, dormant records included.
  static void GetCuttingOrLyingOn(const ZIMCell* iCell, ZIMListPtrZIMCell& oHosts);
  static bool IsCuttingOrLyingOn(const ZIMCell* iCell, const ZIMCell* iHost);

  // The active records of a factory

  static int GetNbActiveCuttings(ZIMGeoFactory* iFactory);
  /// Those born at that time or later, oldest first.
  static std::vector<ZIMCutting*> GetActiveCuttings(ZIMGeoFactory* iFactory, std::uint64_t iSince = 0);
  /// No later than the birth of any record to come, and later than all so far.
  static std::uint64_t GetNextBirth(ZIMGeoFactory* iFactory);

 private:
  friend class ZIMCell;

  static ZIMCutting* Record(ZIMCuttingData iData, const ZIMCutting* iSource);
  /// Deletes the record and takes it out of the lists of its cells, but for those of the cell that lets go of all its
  /// records at once.
  static void Drop(ZIMCutting* iRecord, const ZIMCell* iLettingGo);
  static void ForgetCollectedPositions(const ZIMCell* iGuest);
};
