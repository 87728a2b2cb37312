#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geometry/shape_edits.h"
#include "geoops/connect/ZIMSectionSystem.h"
#include "geoops/connect/connect_types.h"
#include "math/ZIMMathInterval.h"
#include "math/ZIMMathLine.h"

class ZIMBlendCarrier;
class ZIMGeoFactory;
struct ZIMConnectStretch;

/// The unknowns of a connect at a parameter of a path, and their derivatives.
struct ZIMConnectNode {
  double param = 0;
  ZIMMarchVector point{};
  ZIMMarchVector rate{};
};

/// A translation along a line or a rotation about it, under which every input stays the same.
struct ZIMConnectMotion {
  bool isRotation = false;
  ZIMMathLine axis;
};

/// One branch of a connect's solution, as a function of a parameter that is close to the length of its tracks.
class ZIMConnectPath {
 public:
  using End = ZIMConnectBranchEnd;
  struct Foot {
    double param;
    double distance;
  };

  virtual ~ZIMConnectPath() = default;

  const ZIMSectionSystem& GetSystem() const { return *_System; }
  const ZIMMathInterval& GetRange() const { return _Range; }
  /// 0 is the low end, 1 the high.
  const End& GetEnd(int iEnd) const { return _Ends[iEnd]; }
  /// It comes back to the same unknowns, and is periodic.
  bool IsLoop() const { return _IsLoop; }
  /// The motion that carries its sections onto each other, if one is known.
  const std::optional<ZIMConnectMotion>& GetMotion() const { return _Motion; }
  /// That motion, and the parameter of every edge, advance in proportion to the path's parameter.
  virtual bool IsUniform() const = 0;
  /// How far it may be from the exact solution.
  virtual double GetMaxGap() const = 0;

  /// Also somewhat beyond the range.
  virtual ZIMConnectNode Eval(double iParam) const = 0;
  /// The point of Eval, to the last bit, for a caller that needs no rate.
  virtual ZIMMarchVector EvalPoint(double iParam) const { return Eval(iParam).point; }
  /// It keeps the last section that it works out outside a memo and gives it again, to the last bit, while the same
  /// parameter is asked.
  ZIMCrossSection GetSection(double iParam) const;
  /// Where the section at iParam touches its inputs, and its centre: those of GetSection, to the last bit, without the
  /// rest of the section where the law can give them alone.
  ZIMSectionPlaces GetPlaces(double iParam) const;

  /// While one lives, the path works out its section at each of a few given parameters once, and gives it again
  /// whenever that parameter is asked. The one who opens it makes sure that neither the path nor its inputs change
  /// meanwhile. An inner one adds nothing.
  class SectionMemo {
   public:
    static constexpr std::size_t kSize = 3;
    SectionMemo(const ZIMConnectPath& iPath, const std::array<double, kSize>& iParams);
    ~SectionMemo();
    SectionMemo(const SectionMemo&) = delete;
    SectionMemo& operator=(const SectionMemo&) = delete;

   private:
    friend class ZIMConnectPath;
    const ZIMConnectPath& _Path;
    bool _IsOpen = false;
    std::array<double, kSize> _Params;
    std::array<bool, kSize> _IsKnown{};
    std::array<ZIMCrossSection, kSize> _Sections;
  };

  /// A stretch has a few knots as a rule.
  using Knots = ZIMInlineVector<double, 8>;
  /// Ascending parameters from one end of iRange to the other, between which the path is one simple formula.
  virtual Knots GetKnots(const ZIMMathInterval& iRange) const = 0;
  /// The knots, and enough values between them for that many spans.
  std::vector<double> GetSamples(const ZIMMathInterval& iRange, int iLeastSpans) const;
  /// Hands iVisit the samples of GetSamples in ascending order, with no list to gather them in.
  template <class Visit>
  void VisitSamples(const ZIMMathInterval& iRange, int iLeastSpans, const Visit& iVisit) const {
    VisitKnotSamples(GetKnots(iRange), iLeastSpans, iVisit);
  }
  /// The place in iRange that is nearest in the space of the unknowns, where the two sides of a seam are far apart.
  Foot FindNearest(const ZIMMarchVector& iPoint, const ZIMMathInterval& iRange) const;

  /// The track on a surface input over iRange, with the path's parameter. It must have a length.
  virtual ZIMPCurve* CreateTrack(ZIMGeoFactory* iFactory, const ZIMConnectInput& iInput,
                                 const ZIMMathInterval& iRange) const = 0;

  /// The sections are evaluated on the inputs. Where these are all surfaces, what was read of them at a moment (see
  /// InputsNow) holds while none of them has been relinked since and nothing that existed then has been reshaped.
  bool AreInputsSurfaces() const;
  /// The moment of the inputs' factory; a path with no input has none.
  ZIMShapeMoment InputsNow() const;
  bool AreInputsUnchangedSince(const ZIMShapeMoment& iMoment) const;

  /// The carrier of the blend surfaces of a stretch of this path (ZIMBlendCarrier::Create). On inputs that are all
  /// surfaces it is kept, and given again for a stretch of the same range, moving tracks and moving centre to the bit,
  /// which are all that a carrier reads of a stretch besides the path, while the inputs are unchanged since it was
  /// made: the pieces that a kept connect makes again, fillet after fillet, find it made. Another range, other moves
  /// or a change of an input get a carrier of their own, and a copy of the path starts with none, since its carriers
  /// read the path that made them.
  std::shared_ptr<const ZIMBlendCarrier> GetCarrier(const ZIMConnectStretch& iStretch) const;

 protected:
  ZIMConnectPath(std::shared_ptr<const ZIMSectionSystem> iSystem, const std::optional<ZIMConnectMotion>& iMotion)
      : _System(std::move(iSystem)), _Motion(iMotion) {}

  std::shared_ptr<const ZIMSectionSystem> _System;
  std::optional<ZIMConnectMotion> _Motion;
  ZIMMathInterval _Range;
  std::array<End, 2> _Ends;
  bool _IsLoop = false;

 private:
  /// VisitSamples, with the knots given.
  template <class Visit>
  static void VisitKnotSamples(const Knots& iKnots, int iLeastSpans, const Visit& iVisit) {
    const int spans = static_cast<int>(iKnots.size()) - 1;
    if (spans >= iLeastSpans) {
      for (double knot : iKnots) iVisit(knot);
      return;
    }
    const int parts = (iLeastSpans + spans - 1) / spans;
    for (int span = 0; span < spans; ++span) {
      for (int part = 0; part < parts; ++part) iVisit(std::lerp(iKnots[span], iKnots[span + 1], 1.0 * part / parts));
    }
    iVisit(iKnots[iKnots.size() - 1]);
  }

  /// The memo open on this path. A copy of the path starts with none, since a memo serves the path that opened it.
  struct MemoLink {
    SectionMemo* memo = nullptr;
    MemoLink() = default;
    MemoLink(const MemoLink&) {}
    MemoLink& operator=(const MemoLink&) { return *this; }
  };
  mutable MemoLink _Memo;

  /// The section worked out last, its parameter, and the moment of the inputs then. A path's formula is set once it is
  /// built, but its inputs may be changed in place while it lives (a connect's domain grows them, a spline gains spans,
  /// an edge curve takes other components), so the section holds, as the kept carriers do, while the inputs are
  /// unchanged since (AreInputsUnchangedSince), and only for its parameter; a copy starts without one, since its maker
  /// may still change it.
  struct LastSection {
    bool isKnown = false;
    double param = 0;
    ZIMShapeMoment moment;
    ZIMCrossSection section;
    LastSection() = default;
    LastSection(const LastSection&) {}
    LastSection& operator=(const LastSection&) {
      isKnown = false;
      return *this;
    }
  };
  mutable LastSection _Last;

  /// The carriers made for stretches of the path, each in the slot after the one before; a copy starts without any.
  struct KeptCarrier {
    std::array<std::uint64_t, 2> range{};
    std::array<bool, 4> trackMoves{};
    bool centerMoves = false;
    ZIMShapeMoment moment;
    std::shared_ptr<const ZIMBlendCarrier> carrier;
  };
  struct KeptCarriers {
    /// A path has few stretches; past these, the oldest carrier is let go, and the pieces that hold it keep it.
    static constexpr std::size_t kMost = 4;
    std::array<KeptCarrier, kMost> entries;
    std::size_t next = 0;
    KeptCarriers() = default;
    KeptCarriers(const KeptCarriers&) {}
    KeptCarriers& operator=(const KeptCarriers&) {
      entries = {};
      next = 0;
      return *this;
    }
  };
  mutable KeptCarriers _Carriers;

  ZIMCrossSection WorkOutSection(double iParam) const;
  /// The last section worked out outside a memo is that at iParam, on the inputs as they are now.
  bool IsLast(double iParam) const;
};
