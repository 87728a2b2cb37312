#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "topology/ZIMDomain.h"

/// Faces, each with its side: the face normal times that side points into the matter. A shell may be empty or in
/// several parts.
class ZIMShell final : public ZIMDomain {
 public:
  static constexpr ZIMGeometricType kType = kShellType;

  explicit ZIMShell(ZIMGeoFactory* iFactory, ZIMLocation iLocation = ZIMLocation::kFull)
      : ZIMDomain(iFactory, iLocation, kFaceDimension) {}

  /// Null out of range.
  ZIMFace* GetFace(int iPosition, short* oSide = nullptr) const;
  /// The volume that it bounds in that body; null for a skin.
  ZIMVolume* GetVolume(const ZIMBody* iBody) const;
  /// No edge is used exactly once. A frozen shell remembers its answer, a modifiable one until its stamp changes; a
  /// large modifiable one also keeps its count of uses and a note of its edits, so that only the faces that the note
  /// lists are read again, and only those edited since are counted again.
  bool IsClosed() const;
  /// Turns the shell over: each face takes the other side, so that the matter lies across it.
  void Invert() { InvertUses(); }

 private:
  /// The uses of the cells that the shell's faces bound, counted face by face.
  class UseCount;
  struct UseCountDeleter {
    void operator()(UseCount* iCount) const noexcept;
  };

  ZIMDomain* MakeEmptyClone() const override { return MakeClone<ZIMShell>(); }
  void OnCollect() override;
  void OnFrozen() override;

  // Set once the shell is frozen: nothing that it reaches can change after that.
  mutable std::optional<bool> _FrozenIsClosed;
  // The answer for a modifiable shell, and its stamp then.
  mutable std::optional<std::pair<std::uint64_t, bool>> _KeptIsClosed;
  mutable std::unique_ptr<UseCount, UseCountDeleter> _UseCount;
};
