#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMSurLimits.h"
#include "ribbon/model/ribbon_types.h"

/// One support of a section: the face, edge or vertex on which it lays a track, and the side on which it stands.
///
/// A value. It owns its extension and only refers to cells and to its loop extension.
class ZIMTopRibSupport : public ZIMTopRibObject {
 public:
  ZIM_POOLED_ALLOCATION(ZIMTopRibSupport);

  /// The limits that replace the cell's own: none, those of an edge's curve or those of a face's surface.
  using Extension = std::variant<std::monostate, ZIMCrvLimits, ZIMSurLimits>;

  /// With kLowU, kHighU, kLowV and kHighV, where a parameter stands against a box.
  static constexpr int kInsideLimits = 0;
  static constexpr int kOutsideLimits = 16;
  static constexpr int kMaxNbBumpers = 2;

  ZIMTopRibSupport() = default;
  ZIMTopRibSupport(ZIMCell* iCell, int iOrientation, int iSupportType, int iSolType);
  /// A rolling edge support, in, without orientation. Null bumpers are left out.
  ZIMTopRibSupport(ZIMEdge* iEdge, ZIMCell* iBumper1, int iOrientation1, ZIMCell* iBumper2, int iOrientation2);
  /// The model without its extension, and with another solution type. A null model gives a default support.
  ZIMTopRibSupport(const ZIMTopRibSupport* iModel, int iSolType);

  /// A copy without the extension, which the copy constructor keeps.
  std::unique_ptr<ZIMTopRibSupport> Clone() const;
  /// A copy of a face or edge support whose extension is widened to contain the contact; null for a null argument.
  static std::unique_ptr<ZIMTopRibSupport> Create(const ZIMTopRibSupport* iModel, const ZIMSupContact* iContact,
                                                  ZIMSoftwareConfiguration* iConfig);

  // Cell, side and types

  /// These three drop the extension. Set also resets the loop extension, the parting type and the split mode.
  void Set(ZIMCell* iCell, int iOrientation, int iSupportType, int iSolType);
  void Update(ZIMCell* iCell, int iOrientation, int iSolType);
  void SetSuppCell(ZIMCell* iCell);

  /// A null cell is reported.
  ZIMCell* GetSuppCell() const {
    ZIM_RETURN_IF_NULL(_Cell, nullptr);
    return _Cell;
  }
  bool HasSuppCell() const { return _Cell != nullptr; }
  /// That of the cell; 0, and a report, without one.
  int GetDimension() const;
  /// +1 when the ribbon stands on the side of the face's normal, -1 on the other, 0 when undetermined.
  int GetOrientation() const { return _Orientation; }
  void SwitchOrientation() { _Orientation = -_Orientation; }
  /// Keeps the extension, unlike Update.
  void SetOrientation(int iOrientation) { _Orientation = iOrientation; }
  int GetSupportType() const { return _SupportType; }
  void SetSupportType(int iType) { _SupportType = iType; }
  int GetSolType() const { return _SolType; }
  void SetSolType(int iType) { _SolType = iType; }
  int GetPartingType() const { return _PartingType; }
  void SetPartingType(int iType) { _PartingType = iType; }

  /// Same cell, solution type and orientation.
  bool IsEqualTo(const ZIMTopRibSupport* iOther) const;
  /// The same place: on one cell, or on a face and on the complementary face that replaces it. Loosely, the solution
  /// types need only share a bit.
  bool IsEquivalentTo(const ZIMTopRibSupport* iOther, bool iLoose = false) const;

  // Loop extension: set when the cell is a complementary face that stands in for a face of the body

  ZIMLoopExtension* GetLoopExtension() const { return _LoopExtension; }
  void SetLoopExtension(ZIMLoopExtension* iExtension) { _LoopExtension = iExtension; }
  bool HasLoopExtension() const { return _LoopExtension != nullptr; }
  bool HasComplFace() const;
  /// The face that the loop extension replaces, else the cell if it is a face.
  ZIMFace* GetInitialFace() const;
  /// The face that the loop extension replaces, else null.
  ZIMFace* GetOldSuppCell() const;
  ZIMFace* GetComplementaryFace() const;
  /// Moves to the initial face, turning over the orientation and, unless a type is given, in and out.
  void SwitchBackToInitial(std::optional<int> iSolType = std::nullopt);

  // Bumpers: the faces that bound an edge support

  int GetNumberOfBumpers() const { return static_cast<int>(_Bumpers.size()); }
  /// Answers the number of bumpers, or 0 when there is no room. A null cell adds nothing.
  int AddBumper(ZIMCell* iCell, int iOrientation, std::optional<int> iCovered = std::nullopt);
  /// Null out of range.
  ZIMCell* GetBumper(int iBumper, int* oOrientation = nullptr) const;
  /// These two throw kCodeBadArgument out of range.
  void SetCoveredBumper(int iBumper);
  bool IsCoveredBumper(int iBumper) const;
  /// 0 for none.
  int GetCoveredBumper() const { return _CoveredBumper; }

  // Geometry. The orientation is the support's about the surface or the curve. The limits are the extension, else the
  // cell's own, widened by the ratio. A cell of another kind throws kCodeBadArgument.

  /// With iExtrapolate, the curve itself is extended when the limits leave it. The two optional ratios replace iRatio
  /// on one side each, in the support's direction.
  void GetGeometry(ZIMSoftwareConfiguration* iConfig, ZIMEdge*& oEdge, ZIMEdgeCurve*& oCurve, short& oOrientation,
                   double iRatio, ZIMCrvLimits& oLimits, bool iExtrapolate = false, const double* iFirstRatio = nullptr,
                   const double* iSecondRatio = nullptr) const;
  /// With iExtrapolate, the surface itself may be extended. The limits contain iParamToContain.
  void GetGeometry(double iRatio, ZIMSoftwareConfiguration* iConfig, ZIMFace*& oFace, ZIMSurface*& oSurface,
                   short& oOrientation, ZIMSurLimits& oLimits, bool iExtrapolate = false,
                   ZIMSurLimits* oFaceBox = nullptr, const ZIMSurParam* iParamToContain = nullptr,
                   int* oCrossed = nullptr) const;
  void GetGeometry(ZIMVertex*& oVertex, ZIMMacroPoint*& oPoint) const;
  bool IsInfinite() const;

  // Extension

  /// Limits that do not suit the cell throw kCodeImpossibleState.
  void SetExtension(const ZIMSurLimits& iLimits);
  void SetExtension(const ZIMCrvLimits& iLimits);
  void SetExtension() { _Extension = {}; }
  /// With the dimension of the cell.
  const Extension& GetExtension(int& oDimension) const;
  const ZIMSurLimits* GetSurExtension() const { return std::get_if<ZIMSurLimits>(&_Extension); }
  const ZIMCrvLimits* GetCrvExtension() const { return std::get_if<ZIMCrvLimits>(&_Extension); }
  /// These two act on a face support only, and forbid any further extension of its surface.
  void ExtendSurfaceOnReducedLimits();
  void ExtrapolUpToMaxLimits();
  bool DoNotExtendSurface() const { return _DoNotExtendSurface; }
  bool GetExtendSurfaceOnReducedLimits() const { return _ExtendsOnReducedLimits; }

  /// The limits to which the surface must be extended when a relimitation reaches a free border of the face: the edge
  /// iCell, or the vertex iCell of the edge iSecondCell. The support itself is not changed.
  void ExtrapolOnBorder(double iMinRatio, ZIMCell* iCell, ZIMCell* iSecondCell, ZIMSoftwareConfiguration* iConfig,
                        double iBoxScale, ZIMEdgeCurve* iCurve = nullptr, const ZIMCrvLimits* iCurveLimits = nullptr,
                        ZIMShell* iShell = nullptr, ZIMShell* iOtherShell = nullptr, bool* oIsExtended = nullptr,
                        ZIMSurLimits* oLimits = nullptr) const;

  // Positions against the limits of a surface

  /// The borders that the parameter lies on, with kOutsideLimits when it is beyond one.
  static int GetPosition(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, const ZIMSurParam& iParam,
                         const ZIMSurLimits& iBox, ZIMSurface* iSurface, double iTolerance);
  /// The borders that the parameter lies on, else the nearest one.
  static int GetNearestLimit(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig, const ZIMSurParam& iParam,
                             ZIMSurface* iSurface, const ZIMSurLimits& iBox);
  /// The nearest border, with the second nearest when their squared distances differ by less than the tolerance.
  static int GetNearestLimits(const ZIMSurParam& iParam, ZIMSurface* iSurface, const ZIMSurLimits& iBox,
                              double iTolerance);
  /// The border along which the whole edge runs, or 0.
  static int GetEdgeLocationVsSurfaceBoxLimits(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig,
                                               ZIMEdge* iEdge, ZIMFace* iFace, const ZIMSurLimits& iBox,
                                               double iTolerance, int* oStartPosition = nullptr,
                                               int* oEndPosition = nullptr, ZIMSurParam* oStart = nullptr,
                                               ZIMSurParam* oEnd = nullptr);

  // Marks that propagation and the families read

  /// When off, the track is taken as lying wholly inside the face.
  bool IsSplitWithFaceMode() const { return _SplitsWithFace; }
  void UnsetSplitWithFaceMode() { _SplitsWithFace = false; }
  bool GetSplitWithMoreThanOneFace() const { return _IsSplitWithSeveralFaces; }
  void SetSplitWithMoreThanOneFace(bool iIsSplit) { _IsSplitWithSeveralFaces = iIsSplit; }
  int GetExtrapolVertexSearchDirection() const { return _VertexSearchDirection; }
  void SwitchExtrapolVertexSearchDirection() { _VertexSearchDirection = -_VertexSearchDirection; }
  ZIMCell* ReadEquivalentSuppCell() const { return _EquivalentCell; }
  void SetEquivalentSuppCell(ZIMCell* iCell) { _EquivalentCell = iCell; }
  /// A combination in which this is the only new support is refused.
  bool IsInvalidIfSingleNewCandidate() const { return _IsInvalidIfSingle; }
  void SetInvalidIfSingleNewCandidate() { _IsInvalidIfSingle = true; }
  bool IsSwitchForAlignMode() const { return _SwitchesForAlign; }
  void SetSwitchForAlignMode(bool iIsOn) { _SwitchesForAlign = iIsOn; }
  /// The one face that this support may cover.
  ZIMFace* GetAllowedCovFace() const { return _AllowedCoveredFace; }
  void SetAllowedCovFace(ZIMFace* iFace) { _AllowedCoveredFace = iFace; }
  /// Whether the support matches the edges asked for: 1 it does, -1 not known, anything else it does not.
  void SetIsoTopoSpecMatching(int iMatching) { _SpecMatching = iMatching; }
  bool IsIsoTopoSpecMatching() const { return _SpecMatching == 1; }
  bool IsIsoTopoSpecMatchingSet() const { return _SpecMatching != kNotGiven; }

  // Traces

  /// A short label such as "F12", "CF12", "E7" or "V3"; empty without cell.
  std::string GetString() const;
  void Dump(ZIMQRXOutput& ioOut) override;

 private:
  static constexpr int kNotGiven = -1;

  struct Bumper {
    ZIMCell* cell = nullptr;
    int orientation = 0;
    /// 1 when covered.
    int covered = kNotGiven;
  };

  ZIMCell* _Cell = nullptr;
  ZIMLoopExtension* _LoopExtension = nullptr;
  int _Orientation = 0;
  int _SupportType = kSupportUntyped;
  int _SolType = kSolAny;
  int _PartingType = kPartingUnknown;
  Extension _Extension;
  std::vector<Bumper> _Bumpers;
  int _CoveredBumper = 0;
  int _VertexSearchDirection = kForward;
  int _SpecMatching = kNotGiven;
  ZIMCell* _EquivalentCell = nullptr;
  ZIMFace* _AllowedCoveredFace = nullptr;
  bool _SplitsWithFace = true;
  bool _IsSplitWithSeveralFaces = false;
  bool _DoNotExtendSurface = false;
  bool _ExtendsOnReducedLimits = false;
  bool _IsInvalidIfSingle = false;
  bool _SwitchesForAlign = false;
};
