#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMDerivedSurface.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/ZIMSurface.h"
#include "geoops/extrapolation/ZIMExtrapolEdgeCrv.h"
#include "math/ZIMTolerance.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "relimitation/ribbons/extrapolation_candidates.h"
#include "ribbon/intersection/ZIMIntRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"

namespace {

using Strategy = StrategyForExtrapolation;

bool IsPropagationOnly(Strategy iStrategy) {
  return iStrategy == Strategy::kPropagationForward || iStrategy == Strategy::kPropagationBackward;
}
bool IsCurveToEnd(Strategy iStrategy) {
  return iStrategy == Strategy::kCurveToEnd || iStrategy == Strategy::kCurveToEndForward ||
         iStrategy == Strategy::kCurveToEndBackward;
}

/// Whether the two vertices are one: the same, or points of one macro point.
bool IsSameVertex(ZIMVertex* iVertex, ZIMVertex* iOther) {
  if (iVertex == iOther) return true;
  ZIMMacroPoint* own = iVertex ? iVertex->GetMacroPoint() : nullptr;
  ZIMMacroPoint* other = iOther ? iOther->GetMacroPoint() : nullptr;
  if (!own || !other) return false;
  for (ZIMPoint* point : other->GetPoints())
    if (own->IsContaining(point)) return true;
  return false;
}

/// A prescribed geometry held while the ribbon is built: the sections that take it hold it too, and the last holder
/// deletes it.
class HeldGeometry {
 public:
  HeldGeometry() = default;
  HeldGeometry(const HeldGeometry&) = delete;
  HeldGeometry& operator=(const HeldGeometry&) = delete;
  ~HeldGeometry() { Release(); }

  void Hold(ZIMIntRibGeoNuplet* iGeometry) {
    Release();
    _Geometry = iGeometry;
    if (_Geometry) _Geometry->AddUser();
  }
  void Release() {
    ZIMIntRibGeoNuplet* geometry = std::exchange(_Geometry, nullptr);
    if (!geometry) return;
    geometry->RemoveUser();
    if (geometry->GetNbOfUsers() == 0) delete geometry;
  }
  ZIMIntRibGeoNuplet* Get() const { return _Geometry; }

 private:
  ZIMIntRibGeoNuplet* _Geometry = nullptr;
};

/// The ribbon's section at that end: its start for +1, its end for -1.
ZIMTopRibNuplet* SectionAtSide(const ZIMRlmRib& iRibbon, int iSide) {
  const int index = iSide == kForward ? iRibbon.GetStartOfRib() : iRibbon.GetEndOfRib();
  return index >= 1 ? iRibbon.GetNuplet(index) : nullptr;
}

/// The prescribed geometry runs along the edge curve, with the matter on either side by its orientation, the
/// p-curves as references and the first init, and the second exit when there are exits.
void DescribeEdgeCurve(ZIMIntRibGeoNuplet& ioGeometry, ZIMEdgeCurve* iCurve, short iOrientation,
                       const std::array<ZIMPCurve*, 2>& iPCurves, bool iHasExits) {
  ioGeometry.SetCommonTrackOrientation(iOrientation);
  ioGeometry.SetEdgeCurve(iCurve);
  ioGeometry.SetMatterSideOnLeftSurface(-iOrientation);
  ioGeometry.SetMatterSideOnRightSurface(iOrientation);
  ioGeometry.SetReference(0, iPCurves[0]);
  ioGeometry.SetReference(1, iPCurves[1]);
  ioGeometry.SetIndexOfUsedInit(0);
  if (iHasExits) ioGeometry.SetIndexOfUsedExit(1);
}

/// An intersection curve, or a curve of p-curves all on planes among its first three components.
bool IsIntersectionLike(ZIMEdgeCurve& iCurve) {
  if (iCurve.IsATypeOf(kIntCurveType)) return true;
  if (!iCurve.IsATypeOf(kSimCurveType)) return false;
  bool hasPCurveOffPlane = false;
  for (int component = 1; component <= std::min(3, iCurve.GetNbComponents()); ++component) {
    auto* pcurve = ZIMCast<ZIMPCurve>(iCurve.GetComponent(component).curve);
    hasPCurveOffPlane =
        hasPCurveOffPlane || (pcurve && pcurve->GetSurface() && !pcurve->GetSurface()->IsATypeOf(kPlaneType));
  }
  return !hasPCurveOffPlane;
}

void DeleteRibbonWithMacroTool(ZIMRlmRib*& ioRibbon, std::unique_ptr<ZIMRlmMacroTool>& ioMacroTool) {
  delete std::exchange(ioRibbon, nullptr);
  ioMacroTool.reset();
}

}  // namespace

/// The making of one extrapolation edge ribbon from the vertex: its two supports with their bodies and domains, its
/// own macro tool and tool, the geometry prescribed for its first section, and the outputs of the call.
class ZIMRlmUtil::ExtrapolationRibbonBuild {
 public:
  ExtrapolationRibbonBuild(ZIMRlmUtil& iUtil, ZIMBody* iBody, ZIMVertex*& ioVertex, ZIMTopRibSupport* iSupport,
                           const ZIMMathDirection* iTangent, int& ioSide, ZIMRlmRib*& oRibbon, short& oOrientation,
                           ZIMSupContact* iContact, ZIMEdge* iTrack, StrategyForExtrapolation& ioStrategy,
                           int iSmoothSide, ZIMSupContacts* iExits)
      : _Util(iUtil),
        _Body(iBody),
        _Vertex(ioVertex),
        _Support(iSupport),
        _Tangent(iTangent),
        _Side(ioSide),
        _Ribbon(oRibbon),
        _Orientation(oOrientation),
        _Contact(iContact),
        _Track(iTrack),
        _Strategy(ioStrategy),
        _SmoothSide(iSmoothSide),
        _Exits(iExits) {}

  void Run();

 private:
  /// The relimiting side of this section, and the support that the relimitation goes on to.
  void MakeSupports();
  /// The one edge that the two support faces share at the vertex, or null.
  ZIMEdge* FindCommonEdge() const;
  void Build();
  /// The ribbon with its own macro tool, and that tool's tool on the two supports, or null.
  ZIMTopRibTool* MakeRibbonAndTool();
  void SetContacts(ZIMTopRibTool& ioTool);
  /// Whether the first section is prescribed on the edge curve that leaves the vertex, or found by propagation.
  void ChooseStrategy();
  void PrescribeGeometry();
  /// Whether the sections are made and added.
  bool BuildSections(ZIMTopRibTool& ioTool);
  /// Whether a support of the ribbon's end section is confused with a cell, and whether that cell is the common edge
  /// at the new vertex.
  struct EndConfusion {
    bool isConfused = false;
    bool isOnCommonEdge = false;
  };
  EndConfusion ConfusionAtEnd() const;
  /// The ribbon and its macro tool go to the caller.
  void Keep(bool iIsEndConfused);
  void Discard();

  ZIMRlmUtil& _Util;
  ZIMBody* _Body;
  ZIMVertex*& _Vertex;
  ZIMTopRibSupport* _Support;
  const ZIMMathDirection* _Tangent;
  int& _Side;
  ZIMRlmRib*& _Ribbon;
  short& _Orientation;
  ZIMSupContact* _Contact;
  ZIMEdge* _Track;
  StrategyForExtrapolation& _Strategy;
  const int _SmoothSide;
  ZIMSupContacts* _Exits;

  ZIMTopRibMacroTool* _Current = nullptr;
  bool _IsOnExtension = false;
  std::unique_ptr<ZIMTopRibSupport> _First;
  std::unique_ptr<ZIMTopRibSupport> _Second;
  ZIMListPtrZIMBody _Bodies;
  ZIMListPtrZIMDomain _Domains;
  bool _HasCompletionPropag = false;
  ZIMEdge* _CommonEdge = nullptr;
  ZIMListPtrZIMTopRibSupport _Supports;
  ZIMSupContacts _Starts;
  /// The exit contacts, in the order of the supports: the first on the relimiting side.
  std::optional<ZIMSupContacts> _OrderedExits;
  bool _IsToBuild = true;
  bool _ComputesGeometry = false;
  bool _IsFreeBorderVertex = false;
  std::unique_ptr<ZIMRlmMacroTool> _MacroTool;
  HeldGeometry _Geometry;
};

void ZIMRlmUtil::CreateExtrapolationEdgeRibbon(ZIMBody* iBody, ZIMVertex*& ioVertex, ZIMTopRibSupport* iSupport,
                                               const ZIMMathDirection* iTangent, int& ioSide, ZIMRlmRib*& oRibbon,
                                               short& oOrientation, ZIMSupContact* iContact, ZIMEdge* iTrack,
                                               StrategyForExtrapolation& ioStrategy, int iSmoothSide,
                                               ZIMSupContacts* iExits) {
  ZIM_RETURN_IF_NULL(ioVertex && iContact);
  if (_SupportKind == SupportKind::kMadeByCompletion && !_ComplementaryFace) ThrowInternalError(kCodeImpossibleState);
  if (!IsSameVertex(ioVertex, iContact->GetEndVertex())) ThrowInternalError(kCodeImpossibleState);
  oRibbon = nullptr;
  oOrientation = kNoOrientation;
  ZIM_RETURN_IF_NULL(_Tool && iSupport);
  ExtrapolationRibbonBuild(*this, iBody, ioVertex, iSupport, iTangent, ioSide, oRibbon, oOrientation, iContact, iTrack,
                           ioStrategy, iSmoothSide, iExits)
      .Run();
}

void ZIMRlmUtil::ExtrapolationRibbonBuild::Run() {
  _Current = _Util._Tool->GetMacroTool();
  if (!_Current) ZIMQRXnull();
  MakeSupports();
  _HasCompletionPropag = HasLevel(ZIMQRXVersionLevel_Relim_CompletionPropag, _Util._Config,
                                  "ZIMRlmRib::SplitLastNupletWithExtrapolationEdgeRibbon");
  if (_HasCompletionPropag && ZIMCast<ZIMFace>(_First->GetSuppCell()) && ZIMCast<ZIMFace>(_Second->GetSuppCell()))
    _CommonEdge = FindCommonEdge();

  try {
    Build();
  } catch (const ZIMError& error) {
    Discard();
    if (!ZIMTopRibObject::FilteredFlush(error)) throw;
  }
}

void ZIMRlmUtil::ExtrapolationRibbonBuild::MakeSupports() {
  _IsOnExtension = _Util._SupportKind == SupportKind::kMadeByCompletion;
  ZIMTopRibSupport* relimiting = _Util._RelimitingSupport;
  _First = std::make_unique<ZIMTopRibSupport>(_IsOnExtension ? _Util._ComplementaryFace : _Util._RelimitingFace,
                                              _Util._SupportOrientation, kSupportGuide, kSolIn);
  _First->SetLoopExtension(relimiting ? relimiting->GetLoopExtension() : nullptr);
  const bool isAlign = relimiting && relimiting->IsSwitchForAlignMode();
  _First->SetSwitchForAlignMode(isAlign);
  _Second = std::make_unique<ZIMTopRibSupport>(*_Support);
  _Second->SetSwitchForAlignMode(isAlign);
  _Bodies = {_IsOnExtension ? _Body : _Util._RelimitingBody, _Util._RelimitingBody};
  ZIMFace* secondFace = _Second->GetOldSuppCell();
  if (!secondFace) secondFace = ZIMCast<ZIMFace>(_Second->HasSuppCell() ? _Second->GetSuppCell() : nullptr);
  ZIMDomain* secondDomain = _Util._Parting
                                ? static_cast<ZIMDomain*>(ZIMTopTools::GetShell(secondFace, _Util._RelimitingBody))
                                : _Util._RelimitingDomain;
  _Domains = {_IsOnExtension ? nullptr : _Util._RelimitingDomain, secondDomain};
}

ZIMEdge* ZIMRlmUtil::ExtrapolationRibbonBuild::FindCommonEdge() const {
  ZIMListPtrZIMCell common;
  TopologicalBasic::GetCommonBorderCells(_First->GetSuppCell(), _Second->GetSuppCell(), common);
  ZIMCell* cell = common.Size() == 1 ? common.First() : nullptr;
  if (common.Size() > 1) {
    for (ZIMCell* candidate : common) {
      auto* edge = ZIMCast<ZIMEdge>(candidate);
      if (!edge || !TopologicalBasic::IsOnBorder(_Vertex, edge)) continue;
      if (cell) return nullptr;
      cell = edge;
    }
  }
  return ZIMCast<ZIMEdge>(cell);
}

void ZIMRlmUtil::ExtrapolationRibbonBuild::Build() {
  if (!_Current) ThrowRibbonInternalError();
  ZIMTopRibTool* tool = MakeRibbonAndTool();
  if (!tool) {
    ZIMQRXnull();
    Discard();
    return;
  }
  SetContacts(*tool);
  ChooseStrategy();
  if (_ComputesGeometry) PrescribeGeometry();
  bool isBuilt = _IsToBuild && BuildSections(*tool);

  // A ribbon that only runs along the common edge from the vertex is refused.
  const EndConfusion confusion = isBuilt && _HasCompletionPropag ? ConfusionAtEnd() : EndConfusion{};
  if (confusion.isOnCommonEdge) isBuilt = false;
  if (isBuilt)
    Keep(confusion.isConfused);
  else
    Discard();
}

ZIMTopRibTool* ZIMRlmUtil::ExtrapolationRibbonBuild::MakeRibbonAndTool() {
  _MacroTool = std::make_unique<ZIMRlmMacroTool>(_Current->GetSoftwareConfiguration());
  _MacroTool->Set(_Body, 1, kSolIn, &_Bodies, &_Domains, nullptr, nullptr, false);
  _MacroTool->SetRibTopOpFromOtherMacroTool(_Current);
  _MacroTool->SetMasterOperator(_Current->GetMasterOperator());
  ZIMLoopExtension* extension = _First->GetLoopExtension();
  if (!extension || extension->GetNbComplFaces() < 2) _MacroTool->UnsetPropag(1);
  if (_Util._Parting) _MacroTool->SetPartingElement(_Util._Parting, _Util._PartingMode, _Util._PartingType);
  if (ZIMVirtualTopologicalModeling* modeling = _Current->GetVirtualTopologicalModeling())
    _MacroTool->SetVirtualTopologicalModeling(modeling);
  if (_IsOnExtension) _MacroTool->AddNonRelimitingFace(_Util._RelimitingFace);

  _Ribbon = new ZIMRlmRib();
  _Ribbon->SetMacroTool(_MacroTool.get());
  _Ribbon->SetIsExtrRib(true);
  _MacroTool->SetCurrentRibDepthLevel(_Util._Tool->GetCurrentRibDepthLevel() + 1);
  _Supports = {_First.get(), _Second.get()};
  return _MacroTool->GetTool(_Supports);
}

void ZIMRlmUtil::ExtrapolationRibbonBuild::SetContacts(ZIMTopRibTool& ioTool) {
  // Both starts are the contact at the vertex, the first on the relimiting side.
  _Starts = {*_Contact, *_Contact};
  _Starts[0].SetBaseCell(_First->GetSuppCell());
  ioTool.SetInitContact(_Starts);
  // The macro tool gets a copy of the exits, and the geometry reads them in that order too.
  if (_Exits && _Exits->size() == 2) {
    _OrderedExits = *_Exits;
    ZIMSupContacts& exits = *_OrderedExits;
    if (exits[0].GetBaseCell() != _Starts[0].GetBaseCell()) std::swap(exits[0], exits[1]);
    _MacroTool->SetExitContact(std::make_unique<ZIMSupContacts>(exits));
  }
}

void ZIMRlmUtil::ExtrapolationRibbonBuild::ChooseStrategy() {
  if (!IsADirection(_Side)) {
    _ComputesGeometry = true;
    auto* rlmMacroTool = ToRlmMacroTool(_Current);
    _IsFreeBorderVertex =
        rlmMacroTool && rlmMacroTool->GetFreeBorderCompletion() && rlmMacroTool->IsBorderVertex(_Vertex);
    return;
  }
  if (HasLevel(ZIMQRXVersionLevel_Relim_Completion_ExtrapolBeforeIntersect, _Util._Config,
               "ZIMRlmUtil::CreateExtrapolationEdgeRibbon") &&
      _SmoothSide == ZIMExtrapolationCandidates::kNoSmoothSide) {
    _ComputesGeometry = true;
    if (_Strategy == Strategy::kCurveToEnd) _Strategy = Strategy::kCurveExtrapolatedForward;
    if (_Strategy == Strategy::kPropagationForward) _Strategy = Strategy::kPropagationBackward;
  } else {
    _Strategy = _SmoothSide == kBackward &&
                        HasLevel(ZIMQRXVersionLevel_Rib_RlmExtrapolRibConvexitySmoothCommonEdge, _Util._Config)
                    ? Strategy::kPropagationForward
                    : Strategy::kPropagationBackward;
  }
}

void ZIMRlmUtil::ExtrapolationRibbonBuild::PrescribeGeometry() {
  ZIMSupContacts* exits =
      _OrderedExits && (*_OrderedExits)[1].GetBaseCell() == _Second->GetSuppCell() ? &*_OrderedExits : nullptr;
  int side = _Side;
  ZIMIntRibGeoNuplet* made = nullptr;
  ZIMEdge* edge = nullptr;
  _Util.GetExtrapolGeoNuplet(_Vertex, _Contact, _Track, {_First.get(), _Second.get()}, 1, exits, _IsFreeBorderVertex,
                             side, made, _Strategy, &edge);
  _Geometry.Hold(made);
  if (made) {
    _Side = side;
  } else if (!IsPropagationOnly(_Strategy)) {
    if (IsADirection(_Side) && side == 0) {
      _Side = 0;
      _IsToBuild = false;
    } else {
      _Strategy = _Strategy == Strategy::kCurveToEndBackward ||
                          (_Strategy == Strategy::kCurveExtrapolatedBackward && _SmoothSide == kBackward)
                      ? Strategy::kPropagationBackward
                      : Strategy::kPropagationForward;
    }
  }
  if (_IsFreeBorderVertex && !made && edge) _IsToBuild = false;
}

bool ZIMRlmUtil::ExtrapolationRibbonBuild::BuildSections(ZIMTopRibTool& ioTool) {
  if (!IsADirection(_Side) && _Tangent) {
    // Propagation alone, from the tangent at the vertex.
    _Side = _Strategy == Strategy::kPropagationForward ? kForward : kBackward;
    const ZIMMathDirection along = _Side == kBackward ? -*_Tangent : *_Tangent;
    ioTool.SetInitContact(_Starts, {along, along});
  }
  ZIMRlmNuplet* section = _Util._Section;
  const int side = _Util._Side;
  const int skinIndex = _Util._SkinIndex;
  if (!section) ZIMQRXnull();
  _Orientation = static_cast<short>(_First->GetOrientation() * _Side * side * (skinIndex == kSecondSupport ? -1 : 1) *
                                    (section ? section->GetOrientation() : 0));
  if (!section || !IsADirection(_Side)) return false;
  if ((_Side == side && skinIndex == kSecondSupport) || (_Side == -side && skinIndex == kFirstSupport)) {
    _MacroTool->ReverseSides();
    _Orientation = static_cast<short>(-_Orientation);
  }
  const bool isBuilt =
      _Ribbon->MakeAndAddNuplets(_Side, &ioTool, _Supports, _Geometry.Get(), nullptr, false, _CommonEdge, true);
  const ZIMSupContacts* built = ioTool.GetInitContact();
  _Vertex = built && built->size() == 2 ? (*built)[1].GetEndVertex() : nullptr;
  return isBuilt;
}

ZIMRlmUtil::ExtrapolationRibbonBuild::EndConfusion ZIMRlmUtil::ExtrapolationRibbonBuild::ConfusionAtEnd() const {
  EndConfusion confusion;
  ZIMTopRibNuplet* end = SectionAtSide(*_Ribbon, _Side);
  for (int support = 1; end && support <= 2; ++support) {
    ZIMCell* confused = nullptr;
    if (!end->IsConfused(support, &confused)) continue;
    confusion.isConfused = true;
    if (_CommonEdge && confused == _CommonEdge && _Vertex && TopologicalBasic::IsOnBorder(_Vertex, _CommonEdge))
      confusion.isOnCommonEdge = true;
  }
  return confusion;
}

void ZIMRlmUtil::ExtrapolationRibbonBuild::Keep(bool iIsEndConfused) {
  ZIMTopRibNuplet* end = SectionAtSide(*_Ribbon, _Side);
  if (end) _Orientation = static_cast<short>(_Orientation * end->GetOrientation());
  if (!IsPropagationOnly(_Strategy)) {
    for (int index = _Ribbon->GetStartOfRib(); index >= 1 && index <= _Ribbon->GetEndOfRib(); ++index) {
      auto* section = ToRlmNuplet(_Ribbon->GetNuplet(index));
      if (!section) continue;
      section->SetIsExtrapolationNuplet();
      if (!iIsEndConfused) section->SetNoSimplif();
    }
  }
  if (!_Vertex) ZIMQRXnull();
  _Geometry.Release();
  static_cast<void>(_MacroTool.release());
}

void ZIMRlmUtil::ExtrapolationRibbonBuild::Discard() {
  _Geometry.Release();
  DeleteRibbonWithMacroTool(_Ribbon, _MacroTool);
  _Orientation = kNoOrientation;
}

void ZIMRlmUtil::GetExtrapolGeoNuplet(ZIMVertex* iVertex, ZIMSupContact* iContact, ZIMEdge* iTrack,
                                      const std::array<ZIMTopRibSupport*, 2>& iSupports, int iSupport,
                                      ZIMSupContacts* iExits, bool iIsFreeBorderVertex, int& ioSide,
                                      ZIMIntRibGeoNuplet*& oGeoNuplet, StrategyForExtrapolation& ioStrategy,
                                      ZIMEdge** oEdge) {
  oGeoNuplet = nullptr;
  if (!iIsFreeBorderVertex && IsPropagationOnly(ioStrategy)) return;

  int side = 0;
  ZIMEdge* edge = nullptr;
  ZIMEdgeCurve* curve = nullptr;
  short orientation = kNoOrientation;
  std::array<ZIMPCurve*, 2> pcurves = {nullptr, nullptr};
  std::array<ZIMFace*, 2> faces = {nullptr, nullptr};
  GEGnSharedCases(iVertex, iContact, iSupports, iSupport, ioStrategy, side, edge, curve, orientation, pcurves, faces);
  if (IsADirection(side) && IsADirection(ioSide) && side != ioSide) {
    ioSide = 0;
    return;
  }
  const int previousSide = ioSide;
  ioSide = side;
  if (iIsFreeBorderVertex) {
    if (oEdge) *oEdge = edge;
    if (IsPropagationOnly(ioStrategy)) return;
  }
  if (!edge) return;

  // The geometry owns nothing until it is complete; an error on the way deletes it.
  std::unique_ptr<ZIMIntRibGeoNuplet> geometry;
  bool isEndSet = false;
  bool isDepthZero = false;
  if (IsCurveToEnd(ioStrategy) && (iIsFreeBorderVertex || !iExits)) {
    // Up to the end of the edge curve, in the direction in which the ribbon leaves the vertex.
    const ZIMCrvLimits limits = curve ? curve->GetLimits() : ZIMCrvLimits();
    const bool isLow = orientation * ioSide == -1;
    geometry = std::make_unique<ZIMIntRibGeoNuplet>();
    geometry->SetEndParam(isLow ? kBackward : kForward, isLow ? limits.GetLow() : limits.GetHigh());
    isEndSet = true;
  } else {
    ZIMIntRibGeoNuplet* extrapolated = nullptr;
    GEGnCurveExtrapolCase(iVertex, iExits, iTrack, iSupports, iSupport, ioSide, edge, curve, orientation, pcurves,
                          faces, ioStrategy, isEndSet, extrapolated, previousSide, isDepthZero);
    geometry.reset(extrapolated);
  }

  if (curve && (isEndSet || isDepthZero)) {
    if (!geometry) geometry = std::make_unique<ZIMIntRibGeoNuplet>();
    DescribeEdgeCurve(*geometry, curve, orientation, pcurves, iExits != nullptr);
    // Such curves are not followed beyond the edge: the propagation takes over.
    if (IsADirection(previousSide) && IsIntersectionLike(*curve)) ioStrategy = Strategy::kPropagationBackward;
  }
  oGeoNuplet = geometry.release();
}

namespace {

/// On a fillet surface, the one p-curve of its definition on the other surface, which may stand for the other face's
/// own p-curve of the track; null when there is none or more than one.
ZIMPCurve* SpecialPCurve(ZIMSurface* iOwnSurface, ZIMSurface* iOtherSurface) {
  auto* derived = ZIMCast<ZIMDerivedSurface>(iOwnSurface);
  if (!derived || !iOwnSurface->IsATypeOf(kFilletSurfaceType)) return nullptr;
  ZIMPCurve* special = nullptr;
  int nbSpecial = 0;
  for (int element = 0; element < std::min(2, derived->GetNbSupports()); ++element) {
    const ZIMSurfaceSupport& defining = derived->GetSupport(element);
    if (defining.surface != iOtherSurface) continue;
    if (!defining.curve) {
      ZIMQRXnull();
      continue;
    }
    if (auto* pcurve = ZIMCast<ZIMPCurve>(defining.curve)) {
      special = pcurve;
      ++nbSpecial;
    }
  }
  return nbSpecial > 1 ? nullptr : special;
}

/// The edge's p-curves on the two faces.
std::array<ZIMPCurve*, 2> PCurvesOn(ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge,
                                    const std::array<ZIMFace*, 2>& iFaces) {
  return {TopologicalBasic::GetGeometryOn(iConfig, iEdge, iFaces[0]),
          TopologicalBasic::GetGeometryOn(iConfig, iEdge, iFaces[1])};
}

/// The first edge of the base face at the vertex that both faces carry, with its p-curves on them; null without one.
ZIMEdge* FindEdgeOnBothFaces(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMFace* iBase,
                             const std::array<ZIMFace*, 2>& iFaces, std::array<ZIMPCurve*, 2>& oPCurves) {
  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetBnddEdgesOnFace(iVertex, iBase, edges);
  for (ZIMEdge* edge : edges) {
    const std::array<ZIMPCurve*, 2> found = PCurvesOn(iConfig, edge, iFaces);
    if (!found[0] || !found[1]) continue;
    oPCurves = found;
    return edge;
  }
  return nullptr;
}

/// Whether the curve is one of the leaves of the edge curve.
bool IsLeafOf(ZIMEdgeCurve& iCurve, ZIMCurve* iLeaf) {
  ZIMEdgeCurveIterator leaves(&iCurve, true, false);
  while (ZIMCurve* leaf = leaves.Next())
    if (leaf == iLeaf) return true;
  return false;
}

}  // namespace

void ZIMRlmUtil::GEGnSharedCases(ZIMVertex* iVertex, ZIMSupContact* iContact,
                                 const std::array<ZIMTopRibSupport*, 2>& iSupports, int iSupport,
                                 StrategyForExtrapolation& ioStrategy, int& ioSide, ZIMEdge*& oEdge,
                                 ZIMEdgeCurve*& oCurve, short& oOrientation, std::array<ZIMPCurve*, 2>& oPCurves,
                                 std::array<ZIMFace*, 2>& oFaces) {
  if (!IsFirstOrSecondSupport(iSupport)) ThrowInternalError(kCodeImpossibleState);
  oEdge = nullptr;
  oCurve = nullptr;
  oPCurves = {nullptr, nullptr};
  oOrientation = kNoOrientation;
  ZIM_RETURN_IF_NULL(iSupports[0] && iSupports[1]);
  const std::size_t own = static_cast<std::size_t>(iSupport) - 1;
  const std::size_t other = 1 - own;
  ZIMTopRibSupport& support = *iSupports[own];
  oFaces[own] = ZIMCast<ZIMFace>(support.HasSuppCell() ? support.GetSuppCell() : nullptr);
  oFaces[other] = ZIMCast<ZIMFace>(iSupports[other]->HasSuppCell() ? iSupports[other]->GetSuppCell() : nullptr);
  ZIMFace* base = support.GetOldSuppCell() ? support.GetOldSuppCell() : oFaces[own];
  ZIM_RETURN_IF_NULL(oFaces[own] && oFaces[other]);
  ZIMSurface* ownSurface = oFaces[own]->GetSurface();
  ZIMSurface* otherSurface = oFaces[other]->GetSurface();

  // On a fillet surface, the track's p-curve on the other face's surface may stand for that face's own p-curve.
  ZIMPCurve* special = SpecialPCurve(ownSurface, otherSurface);

  // The edge at the vertex: the contact's track, else the first edge of the face there that both faces carry.
  if (!iContact) return;
  oEdge = ZIMCast<ZIMEdge>(iContact->GetTrackCell());
  if (oEdge)
    oPCurves = PCurvesOn(_Config, oEdge, oFaces);
  else
    oEdge = FindEdgeOnBothFaces(_Config, iVertex, base, oFaces, oPCurves);
  if (IsPropagationOnly(ioStrategy) || !oEdge) return;

  short onCurve = 1;
  oCurve = oEdge->GetCurve(&onCurve);
  if (special && special != oPCurves[other] && oCurve && IsLeafOf(*oCurve, special)) oPCurves[other] = special;

  // The side in which the ribbon leaves the vertex along the edge.
  int side = (iSupport == kFirstSupport ? 1 : -1) * support.GetOrientation();
  if (oEdge->GetSideOnFace(base) == kSideRight) side = -side;
  oOrientation =
      static_cast<short>(oEdge->GetEndVertex() == iContact->GetEndVertex() ? side * onCurve : -(side * onCurve));
  ioSide = side;
  if ((ioStrategy == Strategy::kCurveToEndForward || ioStrategy == Strategy::kCurveExtrapolatedForward) &&
      ioSide == kBackward) {
    ioSide = kForward;
    oOrientation = static_cast<short>(-oOrientation);
  }
  if ((ioStrategy == Strategy::kCurveToEndBackward || ioStrategy == Strategy::kCurveExtrapolatedBackward) &&
      ioSide == kForward) {
    ioSide = kBackward;
    oOrientation = static_cast<short>(-oOrientation);
  }
}

namespace {

/// Where the curve is extrapolated from and within which box: from the vertex's point on the edge, along the p-curve on
/// the followed face's surface, in the direction of the sign.
struct CurveExtrapolationStart {
  ZIMGeoFactory* factory = nullptr;
  ZIMEdgeCurve* curve = nullptr;
  ZIMPCurve* pcurve = nullptr;
  ZIMPointOnEdgeCurve* from = nullptr;
  short sign = 1;
  ZIMSurface* surface = nullptr;
  ZIMSurLimits box;
};

/// The box of the edge on the face, widened by fifty resolutions on both sides across an extent below the resolution
/// (u first, then v) within the surface's limits, and taking in the box of the track on the face when there is one.
ZIMSurLimits WidenedEdgeBox(ZIMEdge* iEdge, ZIMEdge* iTrack, ZIMFace* iFace, ZIMSurface* iSurface, double iResolution) {
  ZIMSurLimits box = iEdge->Get2DBoundingBox(iFace);
  ZIMSurLimits widened = box;
  if (box.GetSizeU() < iResolution) {
    widened.Widen(50 * iResolution, 0);
    box.SetToIntersection(widened, iSurface->GetLimits());
  } else if (box.GetSizeV() < iResolution) {
    widened.Widen(0, 50 * iResolution);
    box.SetToIntersection(widened, iSurface->GetLimits());
  }
  if (iTrack) box.AddInside(iTrack->Get2DBoundingBox(iFace));
  return box;
}

/// Extrapolates the curve up to the two exit contacts, the first on the followed face and the second on its own base
/// cell, each through its link cell, else its track cell, else its end vertex. When the extrapolation is done, the
/// first exit's end vertex takes the point reached on the curve, and true is answered.
bool ExtrapolateUpToExits(const CurveExtrapolationStart& iStart, const ZIMSupContacts& iExits, ZIMFace* iFace,
                          ZIMSoftwareConfiguration* iConfig) {
  ZIMSurParam targets[2];
  for (std::size_t exit = 0; exit < 2; ++exit) {
    const ZIMSupContact& contact = iExits[exit];
    auto* on = exit == 0 ? iFace : ZIMCast<ZIMFace>(contact.GetBaseCell());
    ZIMCell* through = contact.GetLinkCell()    ? contact.GetLinkCell()
                       : contact.GetTrackCell() ? contact.GetTrackCell()
                                                : static_cast<ZIMCell*>(contact.GetEndVertex());
    TopologicalBasic::GetGeometryOn(iConfig, on, through, contact.GetEndVertex(), targets[exit]);
  }
  std::unique_ptr<ZIMExtrapolEdgeCrv> extrapolation =
      CreateExtrapolation(iStart.factory, iStart.curve, iStart.pcurve, iStart.from, iStart.sign, iStart.surface,
                          targets[0], targets[1], iStart.box, iConfig);
  if (!extrapolation || extrapolation->GetSolutionDiagnostic() != ZIMExtrapolDiag::kDone) return false;
  ZIMVertex* end = iExits[0].GetEndVertex();
  ZIMMacroPoint* point = end ? end->GetMacroPoint() : nullptr;
  if (point)
    point->AddPoint(iStart.factory->CreatePointOnEdgeCurve(iStart.curve, extrapolation->GetEdgeCurveParam()));
  else
    ZIMQRXnull();
  return true;
}

/// Extrapolates the curve until it leaves the box, and gives a geometry whose end parameter, at the end index of the
/// sign, is where it does. Once the side is known, the end is set only when the extrapolation is done, and the geometry
/// is made too at the tool's first depth of ribbons, which oIsDepthZero tells; null otherwise.
ZIMIntRibGeoNuplet* ExtrapolateOutOfBox(const CurveExtrapolationStart& iStart, bool iIsSideKnown,
                                        const ZIMRlmTool& iTool, ZIMSoftwareConfiguration* iConfig, bool& oIsEndSet,
                                        bool& oIsDepthZero) {
  std::unique_ptr<ZIMExtrapolEdgeCrv> extrapolation = CreateExtrapolation(
      iStart.factory, iStart.curve, iStart.pcurve, iStart.from, iStart.sign, iStart.surface, iStart.box, iConfig);
  ZIM_RETURN_IF_NULL(extrapolation, nullptr);
  if (iIsSideKnown) {
    oIsEndSet = extrapolation->GetSolutionDiagnostic() == ZIMExtrapolDiag::kDone;
    oIsDepthZero = iTool.GetCurrentRibDepthLevel() == 0;
    if (!oIsEndSet && !oIsDepthZero) return nullptr;
  } else {
    oIsEndSet = true;
  }
  auto* geometry = new ZIMIntRibGeoNuplet();
  geometry->SetEndParam(iStart.sign, extrapolation->GetEdgeCurveParam());
  return geometry;
}

/// How the edge's p-curve on a face leaves the vertex, away from the edge: its p-curve, the vertex's place on it and
/// its derivative there.
struct LeavingOnFace {
  ZIMPCurve* pcurve = nullptr;
  ZIMSurParam start;
  ZIMMathVector2D derivative;
};

/// None when the edge has no p-curve on the face or does not end at the vertex, the vertex has no place on it, or the
/// p-curve hardly moves there.
std::optional<LeavingOnFace> LeaveVertexOnFace(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex, ZIMEdge* iEdge,
                                               ZIMFace* iFace, double iLengthTolerance) {
  short orientation = 0;
  ZIMPCurve* pcurve = iEdge->GetPCurve(iFace, iEdge->GetSideOnFace(iFace), &orientation);
  if (!pcurve) return std::nullopt;
  if (iEdge->GetStartVertex() != iVertex && iEdge->GetEndVertex() != iVertex) return std::nullopt;
  if (iEdge->GetStartVertex() == iVertex) orientation = static_cast<short>(-orientation);
  ZIMCrvParam atVertex;
  if (!TopologicalBasic::GetGeometryOn(iConfig, iVertex, iEdge, iFace, atVertex)) return std::nullopt;
  const ZIMPCrvEvalLocal local = pcurve->EvalUV(atVertex, ZIMCrvEvalCommand::EvalUpToFirstDerivative);
  const ZIMMathVector2D derivative(local.first.GetX() * orientation, local.first.GetY() * orientation);
  if (derivative.Norm() < iLengthTolerance) return std::nullopt;
  return LeavingOnFace{pcurve, local.param, derivative};
}

/// Where a p-curve leaving a vertex first reaches its face's box, straight on in (u, v), and the face it reaches
/// soonest.
struct BoxReach {
  double lengthTolerance;
  double smallDistance;
  double cosineThreshold;

  /// The face that the extrapolation leaves soonest, how soon and on which p-curve.
  struct Choice {
    std::size_t face = 0;
    double distance = 0;
    ZIMPCurve* pcurve = nullptr;
  };

  /// Offers the crossings of the box's sides by the line from the vertex along the derivative: one at the vertex
  /// itself is taken, the others when ahead and nearer than the choice so far.
  void Offer(std::size_t iFace, const LeavingOnFace& iLeaving, const ZIMSurLimits& iLimits,
             std::optional<Choice>& ioChoice) const {
    double lowU = 0, lowV = 0, highU = 0, highV = 0;
    iLimits.GetExtremities(lowU, lowV, highU, highV);
    const ZIMSurParam start = iLeaving.start;
    const ZIMMathVector2D& derivative = iLeaving.derivative;
    const ZIMMathVector2D unit = derivative.Normalized();
    const auto consider = [&](double iT) {
      const ZIMSurParam crossing = start + ZIMMathVector2D(unit.GetX() * iT, unit.GetY() * iT);
      const ZIMMathVector2D towards = crossing - start;
      const double distance = towards.Norm();
      if (distance < smallDistance) {
        ioChoice = Choice{iFace, distance, iLeaving.pcurve};
        return;
      }
      const double cosine =
          (towards.GetX() * derivative.GetX() + towards.GetY() * derivative.GetY()) / (distance * derivative.Norm());
      if (cosine >= cosineThreshold && (!ioChoice || distance < ioChoice->distance))
        ioChoice = Choice{iFace, distance, iLeaving.pcurve};
    };
    if (std::abs(unit.GetX()) >= lengthTolerance)
      for (const double u : {lowU, highU}) consider((u - start.GetParamU()) / unit.GetX());
    if (std::abs(unit.GetY()) >= lengthTolerance)
      for (const double v : {lowV, highV}) consider((v - start.GetParamV()) / unit.GetY());
  }
};

}  // namespace

void ZIMRlmUtil::GEGnCurveExtrapolCase(ZIMVertex* iVertex, ZIMSupContacts* iExits, ZIMEdge* iTrack,
                                       const std::array<ZIMTopRibSupport*, 2>& iSupports, int iSupport, int iSide,
                                       ZIMEdge* iEdge, ZIMEdgeCurve* iCurve, short iOrientation,
                                       const std::array<ZIMPCurve*, 2>& iPCurves, const std::array<ZIMFace*, 2>& iFaces,
                                       StrategyForExtrapolation& ioStrategy, bool& oIsEndSet,
                                       ZIMIntRibGeoNuplet*& ioGeoNuplet, int iPreviousSide, bool& oIsDepthZero) {
  if (!IsFirstOrSecondSupport(iSupport)) ThrowInternalError(kCodeImpossibleState);
  ZIM_RETURN_IF_NULL(iSupports[0] && iSupports[1]);
  oIsEndSet = false;
  oIsDepthZero = false;
  ioGeoNuplet = nullptr;
  if (!iCurve) return;

  // The face on which the curve is followed.
  std::size_t face = static_cast<std::size_t>(iSupport) - 1;
  if (!iTrack && !iSupports[1 - face]->HasLoopExtension()) face = 1 - face;
  ZIM_RETURN_IF_NULL(_Tool && _Tool->GetCreationBody());
  CurveExtrapolationStart start;
  start.factory = _Tool->GetCreationBody()->GetFactory();
  ZIM_RETURN_IF_NULL(start.factory && iVertex);
  start.curve = iCurve;
  start.from = TopologicalBasic::GetGeometryOn(iVertex, iEdge);
  start.pcurve = iPCurves[face];
  ZIM_RETURN_IF_NULL(iFaces[face]);
  start.surface = iFaces[face]->GetSurface();
  start.sign = iOrientation * iSide == -1 ? -1 : 1;
  const bool isSideKnown = IsADirection(iPreviousSide);

  // Once the side is known, the curve runs on the face that it leaves soonest.
  if (isSideKnown) {
    if (!GetUVBoxOfFaceWithSmallerExtrapolLength(iVertex, iEdge, iFaces, start.box, start.surface, start.pcurve))
      return;
  } else {
    start.box =
        WidenedEdgeBox(iEdge, iTrack, iFaces[face], start.surface, ZIMGetTolerance(start.factory).GetResolution());
  }
  ZIM_RETURN_IF_NULL(start.from && start.pcurve && start.surface);

  if (iExits && iExits->size() == 2) {
    oIsEndSet = ExtrapolateUpToExits(start, *iExits, iFaces[face], _Config);
    if (!isSideKnown) ioStrategy = Strategy::kCurveExtrapolatedForward;
    return;
  }
  if (IsCurveToEnd(ioStrategy)) return;

  ioGeoNuplet = ExtrapolateOutOfBox(start, isSideKnown, *_Tool, _Config, oIsEndSet, oIsDepthZero);
}

bool ZIMRlmUtil::GetUVBoxOfFaceWithSmallerExtrapolLength(ZIMVertex* iVertex, ZIMEdge* iEdge,
                                                         const std::array<ZIMFace*, 2>& iFaces, ZIMSurLimits& oBox,
                                                         ZIMSurface*& oSurface, ZIMPCurve*& oPCurve) {
  ZIM_RETURN_IF_NULL(iVertex && iEdge, false);
  const ZIMTolerance& tolerance = ZIMGetTolerance(iEdge->GetFactory());
  const BoxReach reach{tolerance.GetLengthEpsilon(), tolerance.GetResolution(),
                       std::cos(tolerance.GetAngularResolution())};
  std::optional<BoxReach::Choice> choice;
  for (std::size_t index = 0; index < iFaces.size(); ++index) {
    ZIMFace* face = iFaces[index];
    if (!face) return false;
    const std::optional<LeavingOnFace> leaving =
        LeaveVertexOnFace(_Config, iVertex, iEdge, face, reach.lengthTolerance);
    if (!leaving) return false;
    const ZIMSurLimits* limits = face->GetLimits();
    if (!limits) return false;
    reach.Offer(index, *leaving, *limits, choice);
  }
  if (!choice) return false;
  oBox = *iFaces[choice->face]->GetLimits();
  oPCurve = choice->pcurve;
  oSurface = oPCurve->GetSurface();
  return true;
}
