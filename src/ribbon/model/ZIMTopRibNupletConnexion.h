#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMSurParam.h"
#include "ribbon/model/ribbon_types.h"

// The three measures of a joint: from each section to the cell on which they meet, and from one to the other.

inline constexpr int kFirstSideMeasure = 0;
inline constexpr int kSecondSideMeasure = 1;
inline constexpr int kJunctionMeasure = 2;
inline constexpr int kNbJointMeasures = 3;

// The flags of one measure. Bits; 0 is a failure.

inline constexpr int kJointFailed = 0;
inline constexpr int kJointContinuous = 1;
/// The gap must be closed by deforming the geometry.
inline constexpr int kJointDeformed = 2;
/// That side reaches the common cell through another cell than its own contact.
inline constexpr int kJointIndirect = 4;

/// How well two sections meet, on one support or on all.
struct ZIMJointMeasures {
  std::array<int, kNbJointMeasures> flags = {kJointContinuous, kJointContinuous, kJointContinuous};
  std::array<double, kNbJointMeasures> gaps{};
  double maxGap = 0;

  bool HasDefGeo() const { return ((flags[0] | flags[1] | flags[2]) & kJointDeformed) != 0; }
};

/// The joint of two consecutive sections on one support, and what is to be done to close it.
class ZIMTopRibSuppConnexion : public ZIMTopRibObject, public ZIMJointMeasures {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibSuppConnexion);

  /// Where the end of a track must be moved to.
  struct Deformation {
    ZIMCrvParam onTrack;
    ZIMSurParam target;
    std::optional<ZIMCrvParam> onEdgeCurve;
  };

  /// The supports, those of the previous and of the next section, are not owned.
  ZIMTopRibSuppConnexion(ZIMGeometry* iCommonGeometry, short iDimension, ZIMTopRibSupport* iPrevious,
                         ZIMTopRibSupport* iNext);
  /// Either may be null.
  ZIMTopRibSuppConnexion(ZIMCell* iCommonCell, ZIMVertex* iCommonVertex);
  ZIMTopRibSuppConnexion(const ZIMTopRibSuppConnexion&) = delete;
  ZIMTopRibSuppConnexion& operator=(const ZIMTopRibSuppConnexion&) = delete;
  ~ZIMTopRibSuppConnexion() override;

  /// Where the two sections meet. The record holds a reference on the cell.
  ZIMCell* GetCommonCell() const { return _CommonCell; }
  void SetCommonCell(ZIMCell* iCell);
  void UnsetCommonCell() { SetCommonCell(nullptr); }
  ZIMGeometry* GetCommonGeometry(short* oDimension = nullptr) const;
  ZIMVertex* GetCommonVertex() const { return _CommonVertex; }
  const std::array<ZIMTopRibSupport*, 2>& GetSupports() const { return _Supports; }

  /// A parameter on the edge curve that is not given stays as it was.
  void SetDataForDeformationStart(const ZIMCrvParam& iOnTrack, const ZIMSurParam& iTarget,
                                  const ZIMCrvParam* iOnEdgeCurve = nullptr);
  void SetDataForDeformationEnd(const ZIMCrvParam& iOnTrack, const ZIMSurParam& iTarget,
                                const ZIMCrvParam* iOnEdgeCurve = nullptr);
  void RemoveDataForDeformationStart();
  void RemoveDataForDeformationEnd();
  void SetDataForHermetisationStart(const ZIMCrvParam& iOnTrack);
  void SetDataForHermetisationEnd(const ZIMCrvParam& iOnTrack);

  ZIMPerEnd<std::optional<Deformation>> deformation;
  /// Where each track must stop to meet the other.
  ZIMPerEnd<std::optional<ZIMCrvParam>> hermetisation;
  bool needsHealing = false;

 private:
  ZIMCell* _CommonCell = nullptr;
  ZIMGeometry* _CommonGeometry = nullptr;
  short _Dimension = kFaceDimension;
  ZIMVertex* _CommonVertex = nullptr;
  std::array<ZIMTopRibSupport*, 2> _Supports{};
};

/// The joint of two consecutive sections: a record for each support that needs one, and their measures merged. A flag
/// that fails on one support has failed; the others add up, and the largest gaps are kept. Its slots count from 0.
class ZIMTopRibNupletConnexion : public ZIMJointMeasures {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibNupletConnexion);

  explicit ZIMTopRibNupletConnexion(int iNbSupports) : _Records(iNbSupports) {}

  int GetNbSupports() const { return static_cast<int>(_Records.size()); }
  /// Null for a support without record.
  ZIMTopRibSuppConnexion* GetSupp(int iSlot) const;
  /// Its measures are merged at once.
  void SetSupp(int iSlot, std::unique_ptr<ZIMTopRibSuppConnexion> iRecord);
  void RemoveSupp(int iSlot);
  /// Says that a record has changed.
  void UnLock() { _IsCompleted = false; }
  /// Merges the measures again, if a record has changed or gone.
  void Completed();
  /// On which supports, and whether on any.
  bool IsHealingNeeded(ZIMSupportFlags& oSupports) const;

  /// The largest gap is above the tolerance.
  bool hasDeformationData = false;
  bool hasHermetisationData = false;

 private:
  std::vector<std::unique_ptr<ZIMTopRibSuppConnexion>> _Records;
  bool _IsCompleted = true;
};
