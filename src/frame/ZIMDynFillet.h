#pragma once

// The public edge fillet. Make it with `ZIMCreateDynFillet` on a body, append a `ZIMDynEdgeFilletRibbon` of edges and
// radii (`ZIMDynFilletRadius`) for each selection, `Run` it and take the new body from `GetResult`. A fillet that
// cannot be made throws a `ZIMError`: an input error with one of the keys of `ZIMDynFillet`, or the library's refusal.

#include <memory>
#include <string_view>
#include <vector>

#include "base/ZIMList.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ribbon_modes.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMTopOperator.h"
#include "topops/ZIMFilletRadius.h"

class ZIMEdgeFilletRibbon;
class ZIMMultiRibbonFillet;

/// One radius of a public fillet: its value, optionally placed on a cell of the chain, at a ratio along that edge from
/// its start and with a slope there. A ratio makes the fillet variable. A plain value.
class ZIMDynFilletRadius : public ZIMFilletRadius {
 public:
  explicit ZIMDynFilletRadius(double iRadius, ZIMCell* iLocation = nullptr, const double* iRatio = nullptr,
                              const double* iSlope = nullptr)
      : ZIMFilletRadius(iRadius, iLocation, iRatio, iSlope) {}
};

/// Base of the ribbons that a caller gives a public fillet: the options of one ribbon. Copyable; a copy owns its own
/// parameters and names the same cells.
class ZIMDynFilletRibbon {
 public:
  virtual ~ZIMDynFilletRibbon() = default;

  /// A copy of the ribbon, of its own class.
  virtual std::unique_ptr<ZIMDynFilletRibbon> Clone() const = 0;

  ZIMBlendParams& GetParams() { return _Params; }
  const ZIMBlendParams& GetParams() const { return _Params; }

 protected:
  ZIMDynFilletRibbon() = default;
  ZIMDynFilletRibbon(const ZIMDynFilletRibbon&) = default;
  ZIMDynFilletRibbon& operator=(const ZIMDynFilletRibbon&) = default;

 private:
  ZIMBlendParams _Params;
};

/// An edge fillet: the selected edges, each chain of them propagated on the body with its propagation type, and its
/// radii. The keep edges are those the fillet must roll over without rounding them. The edge crossing is ignored.
class ZIMDynEdgeFilletRibbon : public ZIMDynFilletRibbon {
 public:
  /// Copies the edges and the radii, and enters the keep edges in the parameters as explicit ones. Without a list
  /// (null) the ribbon has no keep edges and looks for no implicit ones; with a list, even an empty one, the ball may
  /// also roll on the implicit keep edges that the library finds, as the edge across a face lower than the radius.
  ZIMDynEdgeFilletRibbon(const ZIMListPtrZIMEdge& iEdges, const std::vector<ZIMDynFilletRadius>& iRadii,
                         ZIMBody::ZIMPropagationTypePr3 iType = ZIMBody::ZIMPropagationTypePr3::kTangency,
                         const ZIMListPtrZIMEdge* iKeepEdges = nullptr, int iEdgeCrossing = 0);

  std::unique_ptr<ZIMDynFilletRibbon> Clone() const override;

  const ZIMListPtrZIMEdge& GetEdges() const { return _Edges; }
  const std::vector<ZIMDynFilletRadius>& GetRadii() const { return _Radii; }
  ZIMBody::ZIMPropagationTypePr3 GetPropagationType() const { return _Type; }
  /// Some radius has a ratio: the fillet is variable.
  bool IsVariable() const;

 private:
  ZIMListPtrZIMEdge _Edges;
  std::vector<ZIMDynFilletRadius> _Radii;
  ZIMBody::ZIMPropagationTypePr3 _Type = ZIMBody::ZIMPropagationTypePr3::kTangency;
};

/// The public edge fillet: create it on a body, append ribbons, set options, `Run` once, read `GetResult`, delete it.
///
/// The input body is never changed, and a failure leaves nothing new in the factory. Before it calls the library, the
/// operator checks its input (`CheckInput`): a radius that is zero, negative or not finite, or placed at a ratio or
/// given a slope that is not finite, an edge that is smooth, free or not of the body, two radii on one tangent chain
/// and a selection with no edge are input errors, each with its key, whose catalogue sentence tells the user what to
/// change. A fillet that cannot exist is refused by the library with an error of its own, as readable. The result is
/// made in a new body; the library's operator works on it, and the result is healed before it is given.
///
/// The operator owns the copies of its ribbons, and for the time of a run the library's operator, its ribbons and its
/// radii; the limiting elements are the caller's.
class ZIMDynFillet : public ZIMTopOperator {
 public:
  /// Keys of the input errors of CheckInput.
  static constexpr std::string_view kKeyBadRadius = "TopOpInFilletBadRadius";
  static constexpr std::string_view kKeySmoothEdge = "TopOpInFilletSmoothEdge";
  static constexpr std::string_view kKeyFreeEdge = "TopOpInFilletFreeEdge";
  /// A radius placed at a ratio, or given a slope, that is not finite.
  static constexpr std::string_view kKeyBadRatio = "TopOpInFilletBadRatio";
  static constexpr std::string_view kKeyEdgeNotInBody = "TopOpInFilletEdgeNotInBody";
  /// No ribbon names an edge: there is nothing to fillet.
  static constexpr std::string_view kKeyNoEdge = "TopOpInFilletNoEdge";
  /// Two radii on one tangent chain: error 51.
  static constexpr std::string_view kKeyMultipleSelection = "TopOpInRibbonMultipleSelection";
  static constexpr int kIdMultipleSelection = 51;

  /// The body is the input, which stays unchanged.
  ZIMDynFillet(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, bool iTrueMultiRibbon = true);
  ZIMDynFillet(const ZIMDynFillet&) = delete;
  ZIMDynFillet& operator=(const ZIMDynFillet&) = delete;
  ~ZIMDynFillet() override;

  // ---- Input --------------------------------------------------------------------------------------------------------

  /// Keeps a copy of the ribbon.
  void Append(const ZIMDynFilletRibbon* iRibbon);
  /// A limiting element: a shell of a body, with the side kept and whether the fillet stops at it or goes up to it.
  void AddLimitingElement(ZIMBody* iBody, ZIMShell* iShell, short iSide, bool iUntil);
  /// True by default.
  void SetCollisionCheckMode(bool iCheck) { _CollisionCheckMode = iCheck; }
  /// False by default. When set, an edge that a run of several ribbons leaves sharp is a warning (kept in warning mode
  /// 701) rather than an error; a run of one ribbon only ever warns of it.
  void SetMultiRibbonSafeMode(bool iSafe) { _SafeMode = iSafe; }
  void SetPrevisu(ZIMTopOpPrevisualization iPrevisu) { _Previsu = iPrevisu; }

  /// 0 when the input can be used; otherwise throws the input error of the first fault found (keys above), with a
  /// diagnosis located on the input body. Without a body, 1 after a null report.
  int CheckInput() override;

  // ---- Running ------------------------------------------------------------------------------------------------------

  /// Checks the input, runs the library's fillet operator on a new working body and heals the result, which becomes
  /// `GetResult`; answers 0. On an error the working body and whatever is new and unused are removed, and the error is
  /// thrown on. Without a body, 1 after a null report, and no result.
  int RunOperator() override;

 private:
  /// One limiting element as given.
  struct LimitingElement {
    ZIMBody* body = nullptr;
    ZIMShell* shell = nullptr;
    short side = 1;
    bool until = false;
  };

  // The checks of CheckInput
  void CheckRadius(const ZIMDynFilletRadius& iRadius) const;
  /// In the body, with two faces there, and not smooth.
  void CheckEdge(ZIMEdge* iEdge) const;
  /// No tangent chain carries two radii, within a ribbon or across ribbons.
  void CheckChains() const;

  // The steps of RunOperator
  /// The library's operator on a new empty working body, with the options and limiting elements.
  std::unique_ptr<ZIMMultiRibbonFillet> MakeFillet(ZIMBody* iWorkingBody, ZIMQRXJournalList* iJournal);
  /// One library ribbon per chain of each ribbon: an edge that the current ribbon refuses starts the next one. A ribbon
  /// that is not valid is error 28.
  void AppendRibbons(ZIMMultiRibbonFillet& ioFillet, ZIMBody* iWorkingBody);
  /// The healed result, which replaces iResult when the healing succeeds.
  ZIMBody* HealResult(ZIMBody* iResult);
  /// Takes over the library's warnings (in warning mode 701), deletes its operator, then its ribbons and radii.
  void ReleaseLibraryObjects(std::unique_ptr<ZIMMultiRibbonFillet>& ioFillet);

  ZIMBody* _InputBody;
  bool _TrueMultiRibbon;
  bool _CollisionCheckMode = true;
  bool _SafeMode = false;
  ZIMTopOpPrevisualization _Previsu = ZIMTopOpPrevisualization::kOff;
  std::vector<std::unique_ptr<ZIMDynFilletRibbon>> _Ribbons;
  std::vector<LimitingElement> _LimitingElements;

  // For the time of a run
  std::vector<std::unique_ptr<ZIMEdgeFilletRibbon>> _LibraryRibbons;
  std::vector<std::unique_ptr<ZIMFilletRadius>> _LibraryRadii;
};

/// The public fillet on that body; also the creator that the smooth-edges operator takes.
std::unique_ptr<ZIMDynFillet> ZIMCreateDynFillet(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                                                 bool iTrueMultiRibbon = true);
