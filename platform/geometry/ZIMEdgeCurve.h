#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMParamMap.h"
#include "geometry/shape_edits.h"

class ZIMPCurve;
class ZIMSurface;

/// A curve as part of an edge curve. The limits are on that curve. When given to a creation, empty limits and an
/// orientation of 0 mean "find them".
struct ZIMComponent {
  ZIMCurve* curve = nullptr;
  ZIMCrvLimits limits{};
  short orientation = 0;
};

/// An ordered list of components that are one curve in space to within a gap. A component is a p-curve, a 3D curve or
/// another edge curve; components are shared, and nesting is never flattened.
///
/// The first component leads: the edge curve has its parameter, direction, points and maximal limits, but current
/// limits of its own. Each other component has a monotone parameter map, and may be in use over a stretch only.
class ZIMEdgeCurve : public ZIMCurve {
 public:
  static constexpr ZIMGeometricType kType = kEdgeCurveType;

  /// A direct component and how it is tied to the edge curve.
  struct Member {
    ZIMCurve* curve = nullptr;
    ZIMParamMap map{};
    double low = 0;  ///< The stretch of the edge curve over which the map was matched.
    double high = 0;
    bool followsLow = true;  ///< It reaches that end of the edge curve, and so is in use beyond it too.
    bool followsHigh = true;

    /// The stretch of the edge curve, whatever its limits, over which the component is in use.
    ZIMCrvLimits GetReach() const;
  };

  /// A blank, to be read.
  explicit ZIMEdgeCurve(ZIMGeoFactory* iFactory) : ZIMCurve(iFactory) {}
  /// The current limits are the stretch of the first member, whose map is the identity. The members are copied.
  ZIMEdgeCurve(ZIMGeoFactory* iFactory, std::span<const Member> iMembers);

  // Components

  int GetNbComponents() const { return static_cast<int>(_Members.size()); }
  /// A direct component, from 1, with the stretch of it that is in use.
  ZIMComponent GetComponent(int iIndex) const;
  const ZIMStoredVector<Member>& GetMembers() const { return _Members; }
  /// The direct component that is that very curve, the first one listed; null when it is deeper or absent.
  const Member* FindMember(const ZIMCurve* iCurve) const;
  /// The stretch of a member's curve that is in use over iLimits of this one; may be empty.
  ZIMCrvLimits GetLimitsOfMember(const Member& iMember, const ZIMCrvLimits& iLimits) const;
  /// The leaf reached by following first components.
  ZIMCurve* GetRefCurve() const { return const_cast<ZIMCurve*>(GetLeadingLeaf()); }
  /// Itself, or a component at any depth.
  bool IsContaining(const ZIMCurve* iCurve) const { return iCurve == this || FindMemberHolding(iCurve); }
  /// The two have a curve in common.
  bool IsRelatedTo(const ZIMCurve* iCurve) const { return FindCommonCurve(iCurve) != nullptr; }
  /// The first leaf on that very surface object, or the one after iPrevious; null when there is none.
  ZIMPCurve* GetPCurve(const ZIMSurface* iSurface, const ZIMPCurve* iPrevious = nullptr) const;
  /// The leaves on that surface, or on any, in order and without repeats.
  std::vector<ZIMPCurve*> GetPCurves(const ZIMSurface* iSurface = nullptr) const;
  /// The first leaf on that very surface object, as GetPCurve finds it, and whether another leaf on it follows, as
  /// GetPCurve after the first would find one; null and false when there is none. The leaves are walked once.
  std::pair<ZIMPCurve*, bool> GetFirstPCurve(const ZIMSurface* iSurface) const;

  // Transfer between related curves, this one included. It holds beyond the limits, and raises for an unrelated curve.

  /// The direction of a related curve against this one; 0 for an unrelated one.
  short GetOrientation(const ZIMCurve* iCurve) const;
  /// The result refers to iTo.
  ZIMCrvParam GetEquivalentParam(const ZIMCrvParam& iParam, const ZIMCurve* iFrom, const ZIMCurve* iTo) const;
  double GetEquivalentValue(double iValue, const ZIMCurve* iFrom, const ZIMCurve* iTo) const;
  /// Both ends, ordered.
  ZIMCrvLimits GetEquivalentLimits(const ZIMCrvLimits& iLimits, const ZIMCurve* iFrom, const ZIMCurve* iTo) const;
  /// The stretch of a contained curve that this one uses, extensions included.
  ZIMCrvLimits GetLimitsOn(const ZIMCurve* iCurve) const;

  // Quality

  /// The largest distance between two leaves at equivalent parameters, within the current limits and where both are in
  /// use. Measured at the first request and kept until a change.
  double GetGap() const;
  /// The same over any limits, measured at each call.
  double GetGap(const ZIMCrvLimits& iLimits) const;
  /// Whether the gap may have changed since that time (of `ZIMShapeEdits`) with no relinking of this curve: a surface
  /// that a p-curve among its leaves is read on may gain spans in place where the p-curve runs past its end. What
  /// keeps a result that read the gap asks this as well as whether the curve has been relinked.
  bool IsGapMovedSince(std::uint64_t iTime) const {
    return ZIMShapeEdits::GetSpansGained() != 0 && IsSpannedLeafRelinkedSince(iTime);
  }
  /// Every map is monotone and the limits are not empty.
  bool IsValid() const;

  // Changes in place. Those that add are legal on a frozen curve, which freezes what it takes, and do nothing for a
  // direct component. All raise for a null curve or one that contains this one.

  /// Adds a component over the stretch that it has in common with this curve. An orientation of 0 is found.
  void AddCurve(ZIMCurve* iCurve, short iOrientation);
  /// Adds a component whose limits go, ends to ends, with iOwnLimits on this curve.
  void AddCurve(const ZIMComponent& iComponent, const ZIMCrvLimits& iOwnLimits);
  /// Adds, over its current limits, a curve that was made with this one's parameter. Nothing is evaluated.
  void AddCurveWithSameParameter(ZIMCurve* iCurve);
  /// Refills the curve. If the reference curve changes, so does the parameter, and the caller makes its points anew.
  void SetComponents(const std::vector<ZIMComponent>& iComponents);
  /// Rebuilds the maps other than identities and forgets the gap, after a component was deformed. Raises on a frozen
  /// curve, whose components cannot move.
  void Update();

  ZIMCrvLimits GetMaxLimits() const override { return Leader()->GetMaxLimits(); }
  void SetLimits(const ZIMCrvLimits& iLimits) override;
  /// Extends every component as far as it goes; one that is in use over a stretch only, if it stays with the others.
  /// False when the first component falls short.
  bool Extend(const ZIMCrvLimits& iLimits) override;

  // As a curve, it is its first component

  int GetParamReference() const override { return Leader()->GetParamReference(); }
  const ZIMCurve* GetLeadingLeaf() const override { return Leader()->GetLeadingLeaf(); }
  ZIMCrvEvalLocal EvalAt(double iValue, int iOrder) const override { return Leader()->EvalAt(iValue, iOrder); }
  ZIMMathPoint EvalPointAt(double iValue) const override { return Leader()->EvalPointAt(iValue); }
  ZIMMathVector EvalFirstAt(double iValue) const override { return Leader()->EvalFirstAt(iValue); }
  double GetLength(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const override { return Leader()->GetLength(iA, iB); }
  ZIMMathBox GetBox(const ZIMCrvLimits& iLimits) const override { return Leader()->GetBox(iLimits); }
  std::vector<double> GetBreaks(const ZIMCrvLimits& iLimits) const override { return Leader()->GetBreaks(iLimits); }
  std::optional<ZIMMathLine> GetMathLine() const override { return Leader()->GetMathLine(); }
  std::optional<ZIMMathCircle> GetMathCircle() const override { return Leader()->GetMathCircle(); }

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  void VisitEssential(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 protected:
  void OnRevived() override;
  void OnRemoved() override;
  void OnComponentChanged(bool iMoved) override;

 private:
  ZIMCurve* Leader() const { return _Members.front().curve; }
  const Member* FindMemberHolding(const ZIMCurve* iCurve) const;
  const ZIMCurve* FindCommonCurve(const ZIMCurve* iCurve) const;
  double TransferDown(double iValue, const ZIMCurve* iTarget) const;
  double TransferUp(double iValue, const ZIMCurve* iSource) const;
  short OrientationOfContained(const ZIMCurve* iContained) const;

  void RequireOutside(const ZIMCurve* iCurve) const;
  bool CanTake(const ZIMCurve* iCurve) const;
  void Append(Member iMember);
  void ExtendMember(Member& ioMember, double iValue);
  void FollowLimits();
  void RematchParents();
  void ForgetGap();
  /// Whether a surface that may gain spans, under a p-curve among the leaves, has been relinked since that time.
  bool IsSpannedLeafRelinkedSince(std::uint64_t iTime) const;

  ZIMStoredVector<Member> _Members = ZIMStoredVector<Member>(GetStorageAllocator());
  /// The gap over the current limits, when _GapSpans is not kUnmeasured.
  mutable double _Gap = 0;
  static constexpr std::uint64_t kUnmeasured = ~std::uint64_t{0};
  /// The count of spans gained when the gap was measured (see `ZIMShapeEdits::GetSpansGained`), which it holds while
  /// the count stays; kUnmeasured, which the count never reaches, when it is to be measured.
  mutable std::uint64_t _GapSpans = kUnmeasured;
};

/// The edge curve of connect tracks, transversal edges and built bodies: as a rule over leaves.
class ZIMSimCurve final : public ZIMEdgeCurve {
 public:
  static constexpr ZIMGeometricType kType = kSimCurveType;
  using ZIMEdgeCurve::ZIMEdgeCurve;
};

/// The intersection of two surfaces: the p-curve on the first, then that on the second.
class ZIMIntCurve final : public ZIMEdgeCurve {
 public:
  static constexpr ZIMGeometricType kType = kIntCurveType;
  using ZIMEdgeCurve::ZIMEdgeCurve;
};

/// Curves that were found to coincide, normally two edge curves.
class ZIMMergedCurve final : public ZIMEdgeCurve {
 public:
  static constexpr ZIMGeometricType kType = kMergedCurveType;
  using ZIMEdgeCurve::ZIMEdgeCurve;
};

/// Walks the direct components of an edge curve or, with iLeafScan, its leaves, depth first; never the edge curve
/// itself. Without iRepetitions a curve comes once. Components added after the first Next are not seen.
class ZIMEdgeCurveIterator {
 public:
  explicit ZIMEdgeCurveIterator(const ZIMEdgeCurve* iCurve, bool iLeafScan = false, bool iRepetitions = false)
      : _Curve(iCurve), _LeafScan(iLeafScan), _Repetitions(iRepetitions) {}

  /// Starts again.
  void SetLeafScan(bool iLeafScan);
  /// Null at the end. The orientation is against the edge curve.
  ZIMCurve* Next(short* oOrientation = nullptr);

 private:
  struct Entry {
    ZIMCurve* curve;
    short orientation;
  };
  void Gather(const ZIMEdgeCurve& iCurve, short iOrientation);

  const ZIMEdgeCurve* _Curve;
  bool _LeafScan;
  bool _Repetitions;
  /// The usual few components lie inside the walk.
  ZIMInlineVector<Entry, 4> _Entries;
  std::size_t _Position = 0;
};

inline const ZIMEdgeCurve::Member* ZIMEdgeCurve::FindMember(const ZIMCurve* iCurve) const {
  for (const Member& member : _Members) {
    if (member.curve == iCurve) return &member;
  }
  return nullptr;
}
