#pragma once

#include <array>
#include <optional>
#include <vector>

#include "base/ZIMInlineVector.h"
#include "geoops/connect/ZIMConnectInput.h"
#include "geoops/connect/ZIMCrossSection.h"
#include "geoops/marching/ZIMMarchSystem.h"
#include "math/ZIMMathVector2D.h"

class ZIMConnectDomain;
class ZIMParallelSystem;
class ZIMRollingBallSystem;
class ZIMTrackSystem;

/// The cut of an input by a plane across the motion that leaves it unchanged: a line, a circle, or for an edge a point.
struct ZIMInputProfile {
  bool isLine = false;
  /// On the line, or the centre of the circle.
  ZIMMathVector2D point;
  /// Of the line: unit, towards the section.
  ZIMMathVector2D normal;
  /// Of the circle: 0 for a point.
  double radius = 0;
  /// Of the circle: +1 when the section is outside it, -1 inside.
  int side = 1;
};

/// A section in the plane of two profiles.
struct ZIMProfileSection {
  ZIMMathVector2D center;
  std::array<ZIMMathVector2D, 2> contacts;
};
/// Two profiles hold two sections at most.
using ZIMProfileSections = ZIMInlineVector<ZIMProfileSection, 2>;

/// The equations of a section law between given inputs, on whose geometry it holds a reference.
/// The unknowns are those of a connect point, then the centre of the section, then any that the law adds.
class ZIMSectionSystem : public ZIMMarchSystem {
 public:
  explicit ZIMSectionSystem(std::vector<ZIMConnectInput> iInputs);
  ZIMSectionSystem(const ZIMSectionSystem&) = delete;
  ZIMSectionSystem& operator=(const ZIMSectionSystem&) = delete;
  ~ZIMSectionSystem() override;

  const std::vector<ZIMConnectInput>& GetInputs() const { return _Inputs; }
  /// Lets go of the references on its inputs' geometry (false), or takes them again (true): a system kept past the work
  /// that made it claims nothing of its inputs until it serves again. It ends by letting go of those it holds.
  void HoldInputs(bool iIsHolding) const;
  int GetNbInputs() const { return static_cast<int>(_Inputs.size()); }
  /// Raises when there is none. Read inline: the pieces and the paths ask for their inputs at every step.
  const ZIMConnectInput& GetInput(int iInput) const {
    if (iInput < 0 || iInput >= GetNbInputs()) ThrowNoSuchInput();
    return _Inputs[iInput];
  }

  /// The size of a connect point, and so the index of the centre.
  int GetNbParams() const { return _NbParams; }
  ZIMMathPoint GetCenter(const ZIMMarchVector& iUnknowns) const {
    return {iUnknowns[_NbParams], iUnknowns[_NbParams + 1], iUnknowns[_NbParams + 2]};
  }
  /// The section of a ball of that radius (moving at that rate) through its two contacts: the circle arc, or with a
  /// conic parameter p in (0, 1) the conic whose middle lies at the fraction p from the chord's middle to the corner of
  /// the end tangents. A conic between parallel end tangents throws ZIMGeometricObjectsInternalError.
  ZIMCrossSection GetBallSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates, double iRadius,
                                 double iRadiusRate, const std::optional<double>& iConicParameter) const;
  /// The three rows, from iRow, that put the centre at iRadius from a surface input along its normal on the ball's
  /// side, with their derivatives by the input's parameters and the centre; oNormal receives that unit normal, for the
  /// derivatives by a radius that varies. False where the surface has no normal.
  bool EvaluateBallOnSurface(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, double iRadius, int iRow,
                             ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian, ZIMMathVector& oNormal) const;
  /// The two rows, from iRow, that put the centre in the normal plane of an edge input at its point and iRadius away
  /// from it, with their derivatives by the edge's parameter and the centre; a radius that varies adds its derivative
  /// to row iRow + 1. False where the edge has no tangent or the centre lies on it.
  bool EvaluateBallOnEdge(const ZIMConnectInput& iInput, const ZIMMarchVector& iPoint, double iRadius, int iRow,
                          ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const;
  /// The row iRow that keeps the contacts on the first two inputs iChord apart, with its derivatives by their
  /// parameters; a chord that varies adds its own. False where the contacts coincide.
  bool EvaluateChord(const ZIMMarchVector& iPoint, double iChord, int iRow, ZIMMarchVector& oValues,
                     ZIMMarchMatrix& oJacobian) const;
  void SetCenter(const ZIMMathVector& iCenter, ZIMMarchVector& ioUnknowns) const {
    for (int axis = 0; axis < 3; ++axis) ioUnknowns[_NbParams + axis] = iCenter[axis];
  }
  ZIMConnectPoint ToConnectPoint(const ZIMMarchVector& iUnknowns) const;

  /// How fast a section advances along n1 x n0. Where it is twisted, the support that causes the twist decides, for
  /// the blend goes on along that one.
  double GetAdvance(const ZIMCrossSection& iSection) const;
  /// How fast the solution at iPoint, moving at iRate, advances in the direction that its pieces take: by default
  /// that of its section.
  virtual double GetAdvance(const ZIMMarchVector& iPoint, const ZIMMarchVector& iRate) const {
    return GetAdvance(GetSection(iPoint, iRate));
  }
  /// The same, for a caller that holds the section there already, iSection = GetSection(iPoint, iRate).
  virtual double GetAdvance(const ZIMMarchVector& /*iPoint*/, const ZIMMarchVector& /*iRate*/,
                            const ZIMCrossSection& iSection) const {
    return GetAdvance(iSection);
  }
  /// The kind of twist of a section, if any: by default the ball's.
  virtual std::optional<ZIMConnectTwistKind> FindTwist(const ZIMCrossSection& iSection) const {
    return iSection.FindTwist();
  }
  /// For a law whose branches are cut where a track turns back against the one it follows: positive where the track
  /// runs with it, negative where against. Nothing for a law that is not cut so.
  virtual std::optional<double> GetCuspMeasure(const ZIMMarchVector& /*iPoint*/,
                                               const ZIMMarchVector& /*iRate*/) const {
    return std::nullopt;
  }
  /// Rough solutions from which every branch in the domain can be found, for a law that knows better than sampling
  /// its inputs; nothing otherwise.
  virtual std::optional<std::vector<ZIMMarchVector>> GuessSeeds(const ZIMConnectDomain& /*iDomain*/) const {
    return std::nullopt;
  }

  // What each law supplies besides its equations

  /// The section at a solution, moving as the unknowns do.
  virtual ZIMCrossSection GetSection(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const = 0;
  /// The points of that section on the inputs and its centre, to the last bit.
  virtual ZIMSectionPlaces GetPlaces(const ZIMMarchVector& iUnknowns, const ZIMMarchVector& iRates) const {
    const ZIMCrossSection section = GetSection(iUnknowns, iRates);
    return {{section.contacts[0].point, section.contacts[1].point}, section.center.point};
  }
  /// The unknowns that go best with a connect point, which may be approximate.
  virtual ZIMMarchVector Complete(const ZIMConnectPoint& iPoint) const = 0;
  /// Fills the unknowns that the law adds after the centre, from the connect point and the centre, which may be
  /// approximate. A law that adds none has nothing to do.
  virtual void CompleteUnknowns(ZIMMarchVector&) const {}
  /// Every section has the same radius.
  virtual bool HasFixedRadius() const { return true; }
  /// Where the centre may be when the section touches an input there: a few places, evenly spread.
  virtual std::vector<ZIMMathPoint> GuessCenters(int iInput, const ZIMSurParam& iParam) const = 0;
  /// Every section between two profiles; nothing when the law has no closed form, as by default.
  virtual std::optional<ZIMProfileSections> SolveProfiles(const ZIMInputProfile& /*iFirst*/,
                                                          const ZIMInputProfile& /*iSecond*/) const {
    return std::nullopt;
  }

  // The law's family

  /// The system as one of that family, or null: what a dynamic_cast answers, read without searching the classes.
  virtual const ZIMTrackSystem* GetAsTrackSystem() const { return nullptr; }
  virtual const ZIMParallelSystem* GetAsParallelSystem() const { return nullptr; }
  virtual const ZIMRollingBallSystem* GetAsRollingBallSystem() const { return nullptr; }

 private:
  [[noreturn]] static void ThrowNoSuchInput();

  std::vector<ZIMConnectInput> _Inputs;
  int _NbParams = 0;
  mutable bool _IsHoldingInputs = true;
};
