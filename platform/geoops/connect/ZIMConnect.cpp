/*
 * Builds a connect from a factory, two inputs and a law, then finds, cuts and hands out the pieces
 * along which the law's section rolls between those inputs. The CreateConnect overloads funnel
 * into one checked construction, and the setters only store limits and seeds for Run to read. Run
 * either takes chains found earlier under an equal memo key or lets a solver search from the
 * seeds, and both ways end in CreatePieces, which makes the pieces and has the domain cover them.
 * Settings therefore have to be given before Run, and the piece cursor is meaningful only after
 * it.
 */
#include "geoops/connect/ZIMConnect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

#include "base/ZIMPooledAllocator.h"
#include "base/fault_injection.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMRevolvedSurface.h"
#include "geometry/ZIMSurface.h"
#include "geoops/connect/ZIMConnectSolver.h"
#include "geoops/connect/ZIMConnectTool.h"
#include "geoops/connect/ZIMRollingBallSystem.h"
#include "geoops/connect/ZIMSectionSystem.h"
#include "geoops/connect/ZIMTrackSystems.h"
#include "geoops/connect/connect_memo.h"
#include "geoops/connect/connect_tolerances.h"
#include "geoops/connect/support_order.h"
#include "math/ZIMMathSetOfPointsND.h"

namespace {

/// Where the common curve is tried when the place that was given yields nothing.
constexpr double kCommonCurveRatios[] = {0.5, 0.25, 0.75, 0.05, 0.95};
// The number of spans in which the range of each stretch is sampled to find what the domain has to
// cover.
constexpr int kCoverSpans = 12;
/// The values of a connect's memo key besides its seeds.
constexpr std::size_t kMemoKeyRoom = 56;

/// A point of the common curve as seen from one face.
struct Rim {
  ZIMSurParam param;
  /// Across the curve, into the face; zero when its side is not known.
  ZIMMathVector inward;
};

// Gives the surface parameter of the curve's point at iValue and the direction into the face.
// Without a p-curve the point is inverted from the middle of the surface's limits, with Approach
// as the fallback when the inversion fails, and the direction stays zero. The input must lie on a
// surface.
Rim GetRim(const ZIMEdgeCurve& iCurve, double iValue, const ZIMConnectInput& iInput, const ZIMPCurve* iPCurve,
           short iSide) {
  const ZIMSurface& surface = *iInput.GetSurface();
  if (!iPCurve) {
    const ZIMMathPoint point = iCurve.EvalPoint(iValue);
    const ZIMSurParam middle(0.5, 0.5, surface.GetLimits());
    return {surface.InvertNear(point, middle).value_or(iInput.Approach(point, middle, surface.GetLimits())), {}};
  }
  // The edge curve and its p-curve may be parametrized differently, so iValue is translated before
  // the p-curve is read.
  const ZIMPCrvEvalLocal place = iPCurve->EvalUVAt(iCurve.GetEquivalentValue(iValue, &iCurve, iPCurve), 1);
  const auto [point, u, v] = iInput.Eval(place.param);
  // The natural normal crossed with the curve's tangent, which is the p-curve's derivative carried
  // through u and v. With u = (1, 0, 0), v = (0, 1, 0) and derivative (1, 0), the normal is (0, 0,
  // 1) and the result (0, 1, 0) for side +1, (0, -1, 0) for side -1. Side 0 gives the zero vector,
  // which means an unknown side.
  return {place.param, iSide * Cross(Cross(u, v), place.first[0] * u + place.first[1] * v)};
}

/// Writes what a connect's memo key reads, value after value.
class MemoKeyWriter {
 public:
  explicit MemoKeyWriter(ZIMConnectMemoKey& ioKey) : _Key(ioKey) {}

  // The bit pattern is stored, not a rounded value, so numbers that differ in the last bit give
  // different entries, and so do 0.0 and -0.0.
  void Add(double iValue) { _Key.values.push_back(std::bit_cast<std::uint64_t>(iValue)); }
  void AddCount(std::int64_t iCount) { _Key.values.push_back(static_cast<std::uint64_t>(iCount)); }
  void AddLimits(const ZIMSurLimits& iLimits) {
    for (const ZIMSurParam& corner : {iLimits.GetLow(), iLimits.GetHigh()}) {
      Add(corner[0]);
      Add(corner[1]);
    }
  }
  /// Their number, then each of them.
  void AddPoints(const std::vector<ZIMConnectPoint>& iPoints) {
    // The count keeps neighbouring lists apart: one starting point and no singular point must not
    // read like no starting point and one singular point.
    AddCount(static_cast<std::int64_t>(iPoints.size()));
    for (const ZIMConnectPoint& point : iPoints) {
      for (const double value : point) Add(value);
    }
  }

  /// A surface of the ball, its side and its limits.
  void AddSurfaceInput(const ZIMConnectInput& iInput, const ZIMConnectLimits& iLimits, bool iIsCommonOnSurfaces) {
    const ZIMSurface* surface = iInput.GetSurface();
    _Key.objects.push_back(surface);
    AddCount(iInput.GetOrientation());
    AddCount(iInput.GetFirstUnknown());
    // A plane or a surface of revolution that may grow, with limits wanted on it, is followed up to its maximal limits,
    // and its points do not depend on its limits: the limits that it has now, which grow as the connects cover their
    // pieces, are read only to be grown again.
    const bool isAnalytic = ZIMCast<ZIMPlane>(surface) || surface->IsOfAnyKind(ZIMRevolvedSurface::kKinds);
    const bool readsLimits = !isAnalytic || !iLimits.isExtendable || iLimits.wanted.IsEmpty() || !iIsCommonOnSurfaces;
    // Default limits stand in for the present ones instead of being left out, so that the entries
    // after them keep their positions. A plane that is extendable, has wanted limits and carries
    // the common curve's p-curve thus gives the same key before and after it has grown.
    AddLimits(readsLimits ? surface->GetLimits() : ZIMSurLimits());
    AddLimits(surface->GetMaxLimits());
    AddLimits(iLimits.wanted);
    AddLimits(iLimits.cell);
    AddCount(iLimits.isExtendable);
  }

 private:
  ZIMConnectMemoKey& _Key;
};

// Answers null for a missing factory or law, an unsound input, or a law that makes no system of
// these inputs. The inputs are checked before they are moved into the law.
std::unique_ptr<ZIMConnect> Create(ZIMGeoFactory* iFactory, std::vector<ZIMConnectInput> iInputs,
                                   const ZIMConnectTool* iLaw, ZIMSkillValue iSkill) {
  // A surface or a guide curve needs an orientation of exactly +1 or -1. An edge or a point has no
  // side to give, so only its geometry is required.
  const auto isSound = [](const ZIMConnectInput& iInput) {
    const bool isOriented = iInput.GetSurface() || (iInput.GetCurve() && !iInput.GetEdge().curve);
    return iInput.GetGeometry() && (!isOriented || std::abs(iInput.GetOrientation()) == 1);
  };
  if (!iFactory || !iLaw || !std::ranges::all_of(iInputs, isSound)) return nullptr;
  std::unique_ptr<ZIMSectionSystem> made = iLaw->CreateSystem(std::move(iInputs));
  if (!made) return nullptr;
  // The count of the system's owners lies on the thread's shelves, as the connect does.
  std::shared_ptr<const ZIMSectionSystem> system(made.release(), std::default_delete<ZIMSectionSystem>(),
                                                 ZIMPooledAllocator<ZIMSectionSystem>());
  return RunIfAsked(std::make_unique<ZIMConnect>(iFactory, std::move(system)), iSkill);
}

}  // namespace

std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration*, ZIMSurface* iSurface0,
                                          short iOrientation0, ZIMSurface* iSurface1, short iOrientation1,
                                          const ZIMConnectTool* iLaw, ZIMSkillValue iSkill) {
  // The last number of each input is the index of its first unknown. A surface takes two, so the
  // second surface starts at 2; after an edge or a guide, which takes one, the surface starts at
  // 1.
  return Create(iFactory, {{iSurface0, iOrientation0, 0}, {iSurface1, iOrientation1, 2}}, iLaw, iSkill);
}

std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration*,
                                          const ZIMConnectEdge& iEdge, ZIMSurface* iSurface, short iOrientation,
                                          const ZIMConnectTool* iLaw, ZIMSkillValue iSkill) {
  return Create(iFactory, {{iEdge, 0}, {iSurface, iOrientation, 1}}, iLaw, iSkill);
}

std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration*,
                                          const ZIMConnectEdge& iEdge0, const ZIMConnectEdge& iEdge1,
                                          const ZIMConnectTool* iLaw, ZIMSkillValue iSkill) {
  return Create(iFactory, {{iEdge0, 0}, {iEdge1, 1}}, iLaw, iSkill);
}

std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration*, ZIMCurve* iGuide,
                                          short iSense, ZIMSurface* iSurface, short iOrientation,
                                          const ZIMConnectTool* iLaw, ZIMSkillValue iSkill) {
  return Create(iFactory, {{iGuide, iSense, 0}, {iSurface, iOrientation, 1}}, iLaw, iSkill);
}

std::unique_ptr<ZIMConnect> CreateConnect(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration*, ZIMPoint* iPoint,
                                          ZIMSurface* iSurface, short iOrientation, const ZIMConnectTool* iLaw,
                                          ZIMSkillValue iSkill) {
  // A point has no parameter of its own, so the surface's unknowns start at 0 as well.
  return Create(iFactory, {{iPoint, 0}, {iSurface, iOrientation, 0}}, iLaw, iSkill);
}

ZIMConnect::ZIMConnect(ZIMGeoFactory* iFactory, std::shared_ptr<const ZIMSectionSystem> iSystem)
    : _Factory(iFactory), _System(std::move(iSystem)) {
  _SupportOrder.resize(_System->GetNbInputs());
  std::iota(_SupportOrder.begin(), _SupportOrder.end(), 0);
  _Limits.resize(_System->GetNbInputs());
}

void ZIMConnect::SetSupportOrder(const ZIMSupportOrder& iInputs) { _SupportOrder = iInputs; }

int ZIMConnect::GetInputOfSupport(int iSupport) const { return FindInputOfSupport(_SupportOrder, iSupport); }

// The first match wins, so zeros that pad the end do not hide the real support: in the order {1,
// 0, 0}, input 0 is support 1.
int ZIMConnect::GetSupportOfInput(int iInput) const {
  const auto found = std::ranges::find(_SupportOrder, iInput);
  return found == _SupportOrder.end() ? -1 : static_cast<int>(found - _SupportOrder.begin());
}

void ZIMConnect::SetLimits(int iInput, const ZIMSurLimits& iLimits) {
  if (_System->GetInput(iInput).GetSurface()) _Limits[iInput].wanted = iLimits;
}

void ZIMConnect::SetLimits(int iInput, const ZIMCrvLimits& iLimits) {
  // Curve limits are turned into a box so that the same field serves curves and surfaces.
  if (_System->GetInput(iInput).GetCurve()) _Limits[iInput].wanted = ZIMConnectInput::ToBox(iLimits);
}

void ZIMConnect::SetLimits(const ZIMSurLimits& iOn0, const ZIMSurLimits& iOn1) {
  SetLimits(0, iOn0);
  SetLimits(1, iOn1);
}

void ZIMConnect::SetCellLimits(int iInput, const ZIMSurLimits& iLimits) {
  if (_System->GetInput(iInput).GetSurface()) _Limits[iInput].cell = iLimits;
}

void ZIMConnect::AllowExtrapolation(int iInput) {
  if (_System->GetInput(iInput).GetGeometry()) _Limits[iInput].isExtendable = true;
}

void ZIMConnect::SetCommonCurve(ZIMEdgeCurve* iCurve, std::optional<ZIMCrvParam> iMiddle,
                                std::optional<std::array<short, 2>> iFaceSides) {
  if (_System->GetInput(0).GetSurface() && _System->GetInput(1).GetSurface()) _Common = {iCurve, iMiddle, iFaceSides};
}

void ZIMConnect::SetStartingPoints(const ZIMMathSetOfPointsND& iPoints, ZIMConnectStartMode) {
  // Each point starts out zeroed and takes as many coordinates as both sides have: missing ones
  // stay zero, surplus ones are dropped.
  _Starts.assign(iPoints.Size(), {});
  for (int index = 0; index < iPoints.Size(); ++index) {
    std::copy_n(iPoints[index].begin(), std::min(iPoints[index].size(), _Starts[index].size()), _Starts[index].begin());
  }
}

void ZIMConnect::AddSingularPoint(const ZIMConnectPoint& iPoint) { _Singulars.push_back(iPoint); }

void ZIMConnect::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  // Pieces of an earlier run are dropped and the cursor is put before the first piece, so that it
  // cannot refer to the old list.
  _Pieces.clear();
  BeginningPiece();
  ZIMConnectDomain domain(_System->GetInputs(), _Limits);
  if (domain.IsEmpty()) return;

  // The key has to be made before CreatePieces, which may extend the surfaces: it must describe
  // the limits from which the search started.
  std::optional<ZIMConnectMemoKey> key = MakeMemoKey();
  if (const ZIMKeptConnect* kept = key ? FindKeptConnect(_Factory, *key) : nullptr) {
    CreatePieces(kept->chains, domain, &kept->covered);
  } else {
    std::vector<ZIMMarchVector> singulars;
    for (const ZIMConnectPoint& point : _Singulars) singulars.push_back(_System->Complete(point));
    ZIMConnectSolver solver(_System, domain, singulars);
    for (const ZIMConnectPoint& start : _Starts) {
      // A starting point is the caller's explicit choice, so whatever solution it converges to is
      // accepted.
      solver.AddThrough(_System->Complete(start), [](const ZIMMarchVector&) { return true; });
    }
    solver.AddAroundSingulars();
    // The common curve is tried only when the starting and singular points gave no chain, and the
    // search of the whole domain only when the curve gave none either.
    if (!solver.HasChains() && _Common.curve) SeedFromCommonCurve(solver);
    if (!solver.HasChains()) solver.AddAll();
    std::vector<ZIMConnectChain> chains = solver.TakeChains();
    // Tracks are trimmed before the pieces are made, so that dropped stretches neither become
    // pieces nor count as covered.
    if (const auto* tracks = _System->GetAsTrackSystem()) KeepTrackChains(*tracks, chains);
    // The pieces are made from the chains first, because keeping the connect moves the chains and
    // their coverage away.
    ZIMConnectCoverage covered = CreatePieces(chains, domain, nullptr);
    // A march may have pushed the domain, which the chains alone would not tell again.
    if (key && solver.IsClosedForm()) KeepConnect(_Factory, std::move(*key), {std::move(chains), std::move(covered)});
  }
  // Moving the key's contents into KeepConnect does not empty the optional, so this is reached
  // whether the chains were found in the memo, newly kept or not kept.
  if (key) GiveBackConnectMemoKey(_Factory, std::move(*key));
  CheckTwists();
}

// Answers nothing unless the law is a rolling ball between two surfaces and the memo is on; Run
// then searches afresh and keeps nothing. Any new setting that influences the chains of such a
// ball has to be written here too, or a run could be given chains found under another setting.
std::optional<ZIMConnectMemoKey> ZIMConnect::MakeMemoKey() const {
  // Under fault injection a point that failed the first run must not fail the next ones.
  if (ZIMFaultInjection::IsOn() || !IsConnectMemoOn(_Factory)) return std::nullopt;
  const auto* ball = _System->GetAsRollingBallSystem();
  const std::vector<ZIMConnectInput>& inputs = _System->GetInputs();
  if (!ball || inputs.size() != 2 || !inputs[0].GetSurface() || !inputs[1].GetSurface()) return std::nullopt;

  ZIMConnectMemoKey key = TakeConnectMemoKey(_Factory);
  key.values.reserve(kMemoKeyRoom + 8 * (_Starts.size() + _Singulars.size()));
  // Room for two surfaces, the common curve and its two p-curves.
  key.objects.reserve(5);
  MemoKeyWriter writer(key);
  writer.Add(ball->GetRadius());
  // The flag tells an absent parameter from a zero one: they are written as 0, 0 and 1, 0.
  writer.AddCount(ball->GetConicParameter().has_value());
  writer.Add(ball->GetConicParameter().value_or(0));
  std::array<const ZIMPCurve*, 2> pcurves{};
  if (_Common.curve) {
    for (int index : {0, 1}) pcurves[index] = _Common.curve->GetPCurve(inputs[index].GetSurface());
  }
  // Without a p-curve of the common curve on a surface, its seeds are placed from the surface's present limits.
  const bool isCommonOnSurfaces = !_Common.curve || (pcurves[0] && pcurves[1]);
  for (std::size_t index = 0; index < inputs.size(); ++index)
    writer.AddSurfaceInput(inputs[index], _Limits[index], isCommonOnSurfaces);
  // Added even when null, so that a key without a common curve still has an entry in this place.
  key.objects.push_back(_Common.curve);
  if (_Common.curve) key.objects.insert(key.objects.end(), pcurves.begin(), pcurves.end());
  writer.AddCount(_Common.middle.has_value());
  if (_Common.middle) {
    writer.Add(_Common.middle->GetValue());
    writer.AddCount(_Common.middle->GetReference());
  }
  writer.AddCount(_Common.faceSides.has_value());
  for (short side : _Common.faceSides.value_or(std::array<short, 2>{})) writer.AddCount(side);
  writer.AddPoints(_Starts);
  writer.AddPoints(_Singulars);
  writer.AddCount(_EndingPoint.has_value());
  writer.AddCount(_Direction);
  key.moment = ZIMShapeEdits::Now(inputs[0].GetSurface());
  return key;
}

// Looks for one ball beside the common curve and stops at the first place that yields it.
// SetCommonCurve stores a curve only if both inputs are on surfaces, which GetRim relies on.
void ZIMConnect::SeedFromCommonCurve(ZIMConnectSolver& ioSolver) const {
  const ZIMEdgeCurve& curve = *_Common.curve;
  const std::vector<ZIMConnectInput>& inputs = _System->GetInputs();
  const std::array<short, 2> sides = _Common.faceSides.value_or(std::array<short, 2>{});
  // Takes the curve's own point on both surfaces as the guess, completes it to a full set of
  // unknowns and lets the solver converge from there. Answers whether the solver took a chain.
  const auto seedAt = [&](const ZIMCrvParam& iParam) {
    ZIMMarchVector guess{};
    std::array<Rim, 2> rims;
    for (int index = 0; index < 2; ++index) {
      rims[index] =
          GetRim(curve, iParam.GetValue(), inputs[index], curve.GetPCurve(inputs[index].GetSurface()), sides[index]);
      inputs[index].SetParam(rims[index].param, guess);
    }
    const ZIMMathPoint onEdge = curve.EvalPoint(iParam);
    return ioSolver.AddThrough(_System->Complete(_System->ToConnectPoint(guess)), [&](const ZIMMarchVector& iSolution) {
      const ZIMSectionPlaces places = _System->GetPlaces(iSolution, {});
      // Each contact must lie on its face's side of the edge, which rejects balls that touch the
      // surfaces beyond it. With an inward direction of (0, 1, 0), a contact offset by (3, 2, 0)
      // gives 2 and passes, while (3, -2, 0) gives -2 and fails. A zero direction gives 0, so an
      // unknown side rejects nothing.
      return Dot(places.contacts[0] - onEdge, rims[0].inward) >= 0 &&
             Dot(places.contacts[1] - onEdge, rims[1].inward) >= 0;
    });
  };
  if (_Common.middle && seedAt(*_Common.middle)) return;
  for (double ratio : kCommonCurveRatios) {
    if (seedAt(ZIMCrvParam(ratio, curve.GetLimits()))) return;
  }
}

// Makes one piece of each stretch and numbers the ends so that neighbours in a chain share a
// number. A ring of three stretches gets {1, 2}, {2, 3}, {3, 1}; an open chain of two after it
// gets {5, 6}, {6, 7}, so separate chains share none.
ZIMConnectCoverage ZIMConnect::CreatePieces(const std::vector<ZIMConnectChain>& iChains,
                                            const ZIMConnectDomain& iDomain, const ZIMConnectCoverage* iCovered) {
  // One cut chain is enough for all pieces to be numbered; if none is cut, every piece gets -1 at
  // both ends.
  const bool isAnyCut = std::ranges::any_of(iChains, [](const auto& iChain) { return iChain.stretches.size() > 1; });
  int identifier = 0;
  ZIMConnectCoverage covered;
  for (const ZIMConnectChain& chain : iChains) {
    const int first = ++identifier;
    for (const ZIMConnectStretch& stretch : chain.stretches) {
      std::array<int, 2> identifiers{identifier, identifier + 1};
      ++identifier;
      // The last stretch of a ring ends where the first began. The address is compared, so the
      // loop must go by reference.
      if (chain.isRing && &stretch == &chain.stretches.back()) identifiers[1] = first;
      _Pieces.push_back(std::allocate_shared<ZIMConnectPiece>(ZIMPooledAllocator<ZIMConnectPiece>(), _Factory, stretch,
                                                              _SupportOrder,
                                                              isAnyCut ? identifiers : std::array{-1, -1}));
      // Coverage that came with kept chains already holds these samples, and more if a march
      // pushed the domain.
      if (iCovered) continue;
      stretch.path->VisitSamples(stretch.range, kCoverSpans,
                                 [&](double iParam) { iDomain.AddCovered(stretch.path->EvalPoint(iParam), covered); });
    }
  }
  // Done once, after all the stretches have been sampled. With iCovered given, the returned
  // coverage is empty.
  iDomain.Cover(iCovered ? *iCovered : covered);
  return covered;
}

bool ZIMConnect::NextPiece() {
  // The cursor stops one past the last piece, so further calls keep answering false. With two
  // pieces it goes from -1 to 0 and 1, answering true, then to 2 and stays there.
  _Current = std::min(_Current + 1, GetNumberOfPieces());
  return _Current < GetNumberOfPieces();
}

ZIMConnectPiece* ZIMConnect::GetPiece() const {
  // Null both before the first NextPiece and after the last piece.
  return _Current >= 0 && _Current < GetNumberOfPieces() ? _Pieces[_Current].get() : nullptr;
}

bool ZIMConnect::HasPointingPoint() const { return GetPiece() && GetPiece()->HasPointedEnd(); }
