/*
 * Builds and evaluates a surface made by sliding a profile curve along a fixed unit direction. The
 * cylinder holds no shape of its own in u: points, derivatives, breaks and u limits are asked of
 * the profile, and v only adds a multiple of the direction. The factory method checks its input
 * before constructing, whereas the constructor and the stream reader take what they are given.
 * Removal and revival unhook and rehook the cylinder on its profile, so that changes of the curve
 * reach it.
 */
#include "geometry/ZIMTabulatedCylinder.h"

#include "geometry/ZIMConic.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/shape_edits.h"
#include "geometry/shape_streaming.h"

ZIM_STREAMABLE(ZIMTabulatedCylinder);

namespace {

// Empty surface limits give empty curve limits, not a range made from their bounds.
ZIMCrvLimits RangeU(const ZIMSurLimits& iLimits) {
  return iLimits.IsEmpty() ? ZIMCrvLimits() : ZIMCrvLimits(iLimits.GetLowU(), iLimits.GetHighU());
}

}  // namespace

ZIMTabulatedCylinder* ZIMGeoFactory::CreateTabulatedCylinder(ZIMCurve* iProfile, const ZIMMathDirection& iDirection,
                                                             double iLowV, double iHighV) {
  if (!iProfile || !IsUnit(iDirection) || !IsBounded(iLowV) || !IsBounded(iHighV) || iHighV - iLowV <= kShapeEpsilon)
    return nullptr;
  const std::optional<ZIMMathLine> line = iProfile->GetMathLine();
  // A straight profile parallel to the direction would sweep out a line, not a surface.
  if (line && line->GetDirection().IsParallel(iDirection, ZIMGetTolerance(this).GetAngleEpsilon())) return nullptr;
  const ZIMCrvLimits range = iProfile->GetLimits();
  return Make<ZIMTabulatedCylinder>(iProfile, iDirection,
                                    ZIMSurLimits(range.GetLowValue(), iLowV, range.GetHighValue(), iHighV));
}

ZIMTabulatedCylinder::ZIMTabulatedCylinder(ZIMGeoFactory* iFactory, ZIMCurve* iProfile,
                                           const ZIMMathVector& iUnitDirection, const ZIMSurLimits& iLimits)
    : ZIMSurface(iFactory), _Profile(iProfile), _Direction(iUnitDirection) {
  _Limits = iLimits;
}

ZIMSurLimits ZIMTabulatedCylinder::GetMaxLimits() const {
  const ZIMCrvLimits range = _Profile->GetMaxLimits();
  // Only the profile bounds u; v can run on without end because the sweep is straight.
  return {range.GetLowValue(), -kShapeInfinite, range.GetHighValue(), kShapeInfinite};
}

double ZIMTabulatedCylinder::GetPeriodU() const {
  if (const ZIMConic* conic = ZIMCast<ZIMConic>(_Profile->GetLeadingLeaf())) return ZIM2PI * conic->GetMajorRadius();
  const std::optional<ZIMMathCircle> circle = _Profile->GetMathCircle();
  // Circumference divided by the speed at the low u limit turns length into parameter: radius 10
  // at speed 2 gives about 31.4. Zero stands for no period.
  return circle ? ZIM2PI * circle->GetRadius() / _Profile->EvalAt(_Limits.GetLowU(), 1).first.Norm() : 0;
}

ZIMSurEvalLocal ZIMTabulatedCylinder::EvalAt(double iU, double iV, int iOrder) const {
  const ZIMCrvEvalLocal profile = _Profile->EvalAt(iU, iOrder);
  ZIMSurEvalLocal local;
  local.SetDeriv(0, 0, profile.point.AsVector() + _Direction * iV);
  if (iOrder < 1) return local;
  // The point is linear in v, so the first v derivative is the direction itself, and the mixed and
  // higher v derivatives are nought and not set.
  local.SetDeriv(0, 1, _Direction);
  local.SetDeriv(1, 0, profile.first);
  local.SetDeriv(2, 0, profile.second);
  local.SetDeriv(3, 0, profile.third);
  return local;
}

std::optional<ZIMMathLine> ZIMTabulatedCylinder::GetIsoLine(ZIMIsoDirection iDirection,
                                                            const ZIMSurParam& iParam) const {
  // Lines of constant v are shifted copies of the profile, so only constant u is sure to be
  // straight.
  if (iDirection != ZIMIsoDirection::kConstantU) return std::nullopt;
  return ZIMMathLine(_Profile->EvalPoint(iParam[0]), _Direction);
}

ZIMMathBox ZIMTabulatedCylinder::GetBox(const ZIMSurLimits& iLimits) const {
  const ZIMMathBox profile = _Profile->GetBox(RangeU(iLimits));
  ZIMMathBox box;
  if (profile.IsEmpty()) return box;
  // The sweep is straight, so the boxes at both v ends enclose all between: a profile spanning z 0
  // to 2, swept along +z for v 0 to 5, gives z 0 to 7.
  for (double v : {iLimits.GetLowV(), iLimits.GetHighV()}) {
    box.AddInside(ZIMMathBox(profile.GetLow() + _Direction * v, profile.GetHigh() + _Direction * v));
  }
  return box;
}

std::vector<double> ZIMTabulatedCylinder::GetBreaksU(const ZIMSurLimits& iLimits) const {
  return _Profile->GetBreaks(RangeU(iLimits));
}

void ZIMTabulatedCylinder::VisitUsed(const ZIMGeometryVisitor& iVisit) const { iVisit(_Profile); }

ZIMGeometry* ZIMTabulatedCylinder::Duplicate(const ZIMImages& iImages) const {
  return GetFactory()->Make<ZIMTabulatedCylinder>(iImages(_Profile), _Direction, _Limits);
}

void ZIMTabulatedCylinder::Write(ZIMQRXStream& ioStream) const {
  ioStream.WriteLink(_Profile);
  WriteUnitVector(ioStream, _Direction);
  WriteLimits(ioStream);
}

// Must read in the order that Write uses.
void ZIMTabulatedCylinder::Read(ZIMQRXStream& ioStream) {
  _Profile = ioStream.ReadLink<ZIMCurve>();
  _Direction = ReadUnitVector(ioStream);
  ReadLimits(ioStream);
}

// This lengthens the profile curve itself, so whatever else uses that curve sees it too. The v
// range needs nothing, being unbounded.
void ZIMTabulatedCylinder::GrowMaxLimits(const ZIMSurLimits& iLimits) { _Profile->Extend(RangeU(iLimits)); }

void ZIMTabulatedCylinder::OnRevived() {
  ZIMShapeEdits::AddSweep(_Profile, this);
  // What was worked out through it before it was removed may read it again: a change of the profile meanwhile may have
  // moved its points past its former end, as spans gained do.
  if (_RemovedAt && ZIMShapeEdits::IsRelinkedSince(_Profile, {*_RemovedAt, 0})) ZIMShapeEdits::NoteSpansGained(this);
}

void ZIMTabulatedCylinder::OnRemoved() {
  ZIMShapeEdits::RemoveSweep(_Profile, this);
  // OnRevived compares this time with the profile's later edits.
  _RemovedAt = ZIMShapeEdits::Now(this).time;
}

bool ZIMTabulatedCylinder::HasSameDefinition(const ZIMSurface& iOther) const {
  // The cast is unchecked, so the caller must pass a tabulated cylinder. Opposite directions count
  // as different, and limits are not compared.
  const auto& other = static_cast<const ZIMTabulatedCylinder&>(iOther);
  return _Profile->HasSameGeometry(other._Profile) && (_Direction - other._Direction).Norm() <= kShapeRounding;
}
