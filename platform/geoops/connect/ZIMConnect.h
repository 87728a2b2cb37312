#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMQRXVirtual.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMSurLimits.h"
#include "geoops/ZIMSkillValue.h"
#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMConnectPiece.h"
#include "geoops/connect/connect_types.h"
#include "geoops/connect/support_order.h"

class ZIMConnectSolver;
struct ZIMConnectMemoKey;
class ZIMConnectTool;
class ZIMGeoFactory;
class ZIMCurve;
class ZIMMathSetOfPointsND;
class ZIMPoint;
class ZIMSectionSystem;
class ZIMSoftwareConfiguration;
class ZIMSurface;
class ZIMTrackSystem;

/// Rolls a section law between its inputs, and gives the solution as pieces.
///
/// Inputs are numbered from 0 in the order of CreateConnect's arguments; supports are the caller's own numbering, from
/// 0. An input that does not exist raises. Settings come in any order before Run, and one that does not apply to the
/// inputs is ignored. The connect and its pieces must not outlive the factory.
class ZIMConnect {
 public:
  ZIM_POOLED_ALLOCATION(ZIMConnect);

  ZIMConnect(ZIMGeoFactory* iFactory, std::shared_ptr<const ZIMSectionSystem> iSystem);
  ZIMConnect(const ZIMConnect&) = delete;
  ZIMConnect& operator=(const ZIMConnect&) = delete;

  // Numbering

  /// Entry k is the input of support k; the identity by default. Zeros that pad the end are harmless.
  void SetSupportOrder(const ZIMSupportOrder& iInputs);
  /// -1 for none.
  int GetInputOfSupport(int iSupport) const;
  /// The first support with that input; -1 for none.
  int GetSupportOfInput(int iInput) const;

  // Domain

  /// What the pieces must cover; by default the input's current limits.
  void SetLimits(int iInput, const ZIMSurLimits& iLimits);
  void SetLimits(int iInput, const ZIMCrvLimits& iLimits);
  void SetLimits(const ZIMSurLimits& iOn0, const ZIMSurLimits& iOn1);
  /// The (u, v) box of the face itself, for an input on a surface. Solutions are sought there first; it ends no piece.
  void SetCellLimits(int iInput, const ZIMSurLimits& iLimits);
  /// The input may be extended in place: a piece then goes on beyond its limits until it has left the cell limits of
  /// the other input too. Without this, no piece leaves the input's current limits.
  void AllowExtrapolation(int iInput);

  // Hints that this connect has no need of: it extends what it must, and finds bumpers by itself.

  void SetExtendOnReducedLimits(bool) {}
  void AddSmoothLimiting(int /*iInput*/, ZIMPCurve*, const ZIMCrvLimits&, short /*iOutside*/) {}
  /// Whether AddSmoothLimiting tells this connect anything: false, so a caller need not look for the smooth edges of a
  /// support's border to give it.
  bool TakesSmoothLimitings() const { return false; }
  void SetPreviousSupportTypes(const std::vector<int>&) {}
  /// Whether SetPreviousSupportTypes tells this connect anything: false, so a caller need not read the previous
  /// section's supports, nor whether a bumper stopped it, to give them.
  bool TakesPreviousSupportTypes() const { return false; }

  // Seeds

  /// The edge between the two faces, a place on it, and for each input the side of its p-curve, about the natural
  /// normal, on which the face lies.
  void SetCommonCurve(ZIMEdgeCurve* iCurve, std::optional<ZIMCrvParam> iMiddle = std::nullopt,
                      std::optional<std::array<short, 2>> iFaceSides = std::nullopt);
  /// Connect points, which may be approximate, that the pieces pass through. Replaces those given before.
  void SetStartingPoints(const ZIMMathSetOfPointsND& iPoints,
                         ZIMConnectStartMode iMode = ZIMConnectStartMode::kPassThrough);
  /// A point at which the contacts coincide. Every half-branch that leaves it into the domain is a piece.
  void AddSingularPoint(const ZIMConnectPoint& iPoint);
  /// Corner only: the arc runs from the first starting point to the section whose contact on the surface is nearest to
  /// this point. Without it the arc is the whole circle.
  void SetEndingPoint(const ZIMSurParam& iParam);
  /// Parallel only: the way, +1 or -1 along the guide's parameter, in which the caller travels. Where a contact held
  /// on a border may be at more than one place, Reconverge takes the one ahead that way.
  void SetDirection(short iDirection) { _Direction = iDirection; }

  /// Moves ioPoint to the nearby section whose contact on iInput lies on iBorder, at ioParam. Without a border the
  /// contact is held at ioParam on that curve input; with iInput -1 the point is merely converged.
  /// oSmallMove: the contact is within iLimits, and no contact moved by more than a hundred times the resolution.
  /// False, changing nothing else, when there is no such section.
  bool Reconverge(ZIMPCurve* iBorder, int iInput, ZIMConnectPoint& ioPoint, ZIMCrvParam& ioParam, bool& oSmallMove,
                  std::optional<ZIMCrvLimits> iLimits = std::nullopt) const;

  // Results

  /// Finds the branches through the starting and singular points; failing those, the one beside the common curve;
  /// failing that, all those in the domain. Each is followed both ways to the border of the domain, a seam or a
  /// singular point, and cut at bumpers and folds. Finding nothing is no error.
  void Run();

  int GetNumberOfPieces() const { return static_cast<int>(_Pieces.size()); }
  void BeginningPiece() { _Current = -1; }
  bool NextPiece();
  /// Null without a current piece. Whoever needs it for longer than the connect keeps its shared_from_this().
  ZIMConnectPiece* GetPiece() const;
  /// The current piece has an end at a singular point.
  bool HasPointingPoint() const;
  /// Parallel only: the current piece is a stretch between cusps on which the parallel runs against its guide.
  bool IsTwisted() const;

 private:
  struct CommonCurve {
    ZIMEdgeCurve* curve = nullptr;
    std::optional<ZIMCrvParam> middle;
    std::optional<std::array<short, 2>> faceSides;
  };

  /// What the chains of a rolling ball between two surfaces are found from, while the factory keeps them.
  std::optional<ZIMConnectMemoKey> MakeMemoKey() const;
  void SeedFromCommonCurve(ZIMConnectSolver& ioSolver) const;
  /// Answers what the domain covers of the pieces; that of chains found before comes as iCovered.
  ZIMConnectCoverage CreatePieces(const std::vector<ZIMConnectChain>& iChains, const ZIMConnectDomain& iDomain,
                                  const ZIMConnectCoverage* iCovered);
  /// For a law that gives tracks only: drops the stretches on the wrong side, and ends the corner at its ending point.
  void KeepTrackChains(const ZIMTrackSystem& iSystem, std::vector<ZIMConnectChain>& ioChains) const;
  /// Throws if a parallel that may not be twisted is.
  void CheckTwists() const;

  ZIMGeoFactory* _Factory;
  std::shared_ptr<const ZIMSectionSystem> _System;
  ZIMSupportOrder _SupportOrder;
  /// Of each input; a connect mostly has two.
  ZIMInlineVector<ZIMConnectLimits, 2> _Limits;
  CommonCurve _Common;
  std::vector<ZIMConnectPoint> _Starts;
  std::vector<ZIMConnectPoint> _Singulars;
  std::optional<ZIMSurParam> _EndingPoint;
  short _Direction = 0;
  std::vector<std::shared_ptr<ZIMConnectPiece>> _Pieces;
  int _Current = -1;
};

// An orientation times the surface's natural normal is the side on which the section rolls. The answer is null for a
// null argument or a law that does not fit; the law is not needed afterwards.

std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                          ZIMSurface* iSurface0, short iOrientation0, ZIMSurface* iSurface1,
                                          short iOrientation1, const ZIMConnectTool* iLaw,
                                          ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                          const ZIMConnectEdge& iEdge, ZIMSurface* iSurface, short iOrientation,
                                          const ZIMConnectTool* iLaw,
                                          ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                          const ZIMConnectEdge& iEdge0, const ZIMConnectEdge& iEdge1,
                                          const ZIMConnectTool* iLaw,
                                          ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
/// A guide curve, run along its parameter for a sense of +1 and against it for -1, and a surface: the parallel. The
/// pieces have tracks only: input 0 on the guide, input 1 on the surface.
std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMCurve* iGuide,
                                          short iSense, ZIMSurface* iSurface, short iOrientation,
                                          const ZIMConnectTool* iLaw,
                                          ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
/// A point and a surface: the corner. The pieces have tracks only: input 0 is the point, input 1 the surface.
std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, ZIMPoint* iPoint,
                                          ZIMSurface* iSurface, short iOrientation, const ZIMConnectTool* iLaw,
                                          ZIMSkillValue iSkill = ZIMSkillValue::kRunOnRequest);
