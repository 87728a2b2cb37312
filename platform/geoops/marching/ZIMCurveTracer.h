#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "geoops/marching/ZIMMarchSystem.h"

/// A solution of a system, and the direction in which its curve is being followed.
struct ZIMMarchNode {
  ZIMMarchVector point{};
  /// Unit in the tracer's metric.
  ZIMMarchVector tangent{};
  /// The sign of the determinant of the Jacobian completed by the tangent. It is constant along a regular curve and
  /// changes where two curves cross. 0 at a singular node, whose tangent the caller supplies.
  int orientation = 0;
};

/// The domain and the step control of a tracer. Steps, margins and tolerances are lengths in its metric.
struct ZIMMarchSettings {
  ZIMMarchSettings();

  /// The box; unbounded by default.
  ZIMMarchVector low, high;
  /// The metric: the length that one unit of each unknown stands for; 1 by default.
  ZIMMarchVector scale;
  /// A curve has left the box when it is farther out than this; nearer, it runs along the side.
  double margin = 1e-3;
  /// Newton has converged when its last correction was below this, so that the error is about its square.
  double tolerance = 1e-6;
  double minStep = 1e-6;
  double maxStep = 1e10;
  /// The angle by which the tangent should turn in one step. Steps that turn much more are halved.
  double turn = 0.25;
  /// Steps over which the orientation changes are halved, so that a curve is never taken for a neighbour. When false,
  /// crossings are passed straight through.
  bool keepOrientation = true;
  /// A curve that comes back to its first node ends there.
  bool detectClosure = true;
  /// Bound on the steps tried by one Trace.
  int maxTrials = 20000;
};

enum class ZIMMarchEnd {
  kSide,     ///< the last node is on a side of the box
  kClosed,   ///< the last node is the first
  kStopped,  ///< by the observer
  kBlocked,  ///< no step can be made from the last node, or there were too many
};

struct ZIMMarchPath {
  /// The start, then one node for each step. The start alone when the curve leaves the box at once.
  std::vector<ZIMMarchNode> nodes;
  ZIMMarchEnd end = ZIMMarchEnd::kBlocked;
  /// For kSide: the unknown that reached a bound, and whether it is the high one.
  int sideUnknown = -1;
  bool sideIsHigh = false;
};

/// Lets the caller of Trace add its own step control and its own ends.
class ZIMMarchObserver {
 public:
  enum class Verdict { kAccept, kShorten, kStop };

  virtual ~ZIMMarchObserver() = default;

  /// Asked before each step: a node within reach that Newton cannot find, such as a singular point. The step then
  /// goes there, and unless Review shortens it the path ends.
  virtual std::optional<ZIMMarchNode> FindSingularEnd(const ZIMMarchNode& iFrom, double iStep);

  /// Judges a step, which may still overshoot the box. It may move ioTo back along the step, to make a node of a
  /// special point or, with kStop, to end there.
  virtual Verdict Review(const ZIMMarchNode& iFrom, ZIMMarchNode& ioTo);
};

/// Follows the curves of a system by prediction and correction. Every loop is bounded, nothing throws, and a step
/// allocates nothing but its place in the path. The system must outlive the tracer.
class ZIMCurveTracer {
 public:
  ZIMCurveTracer(const ZIMMarchSystem& iSystem, const ZIMMarchSettings& iSettings);

  const ZIMMarchSettings& GetSettings() const { return _Settings; }

  /// Follows the curve from iStart along its tangent, with iFirstStep as the first step to try. Where the tangent does
  /// not tell the curves that leave a singular start apart, iSecond is the end of that first step.
  ZIMMarchPath Trace(const ZIMMarchNode& iStart, double iFirstStep, ZIMMarchObserver* iObserver = nullptr,
                     const std::optional<ZIMMarchNode>& iSecond = std::nullopt) const;

  // Newton. Each answers nothing when it does not converge; none looks at the box.

  /// The solution nearest to a rough point, with the tangent of orientation +1.
  std::optional<ZIMMarchNode> Converge(const ZIMMarchVector& iGuess) const;
  /// The solution in the plane through iGuess normal to iDirection; its tangent is on the side of iDirection.
  std::optional<ZIMMarchNode> Correct(const ZIMMarchVector& iGuess, const ZIMMarchVector& iDirection) const;
  /// The solution at which one unknown keeps its value in iGuess; along its tangent that unknown grows.
  std::optional<ZIMMarchNode> CorrectHolding(const ZIMMarchVector& iGuess, int iUnknown) const;
  /// Whether the solutions near a point form a single curve: the Jacobian there has full rank in the metric, to the
  /// tolerance over a step. Where it has not, the solutions cross or fill a surface, as where a ball lies in a fillet
  /// of its own radius.
  bool HasSingleTangent(const ZIMMarchVector& iPoint) const;

  // Within a step, that is between two consecutive nodes.

  /// The point and tangent of the cubic through both nodes, at a ratio from 0 to 1. It is near the curve, not on it.
  ZIMMarchNode Interpolate(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo, double iRatio) const;
  /// The solution beside that point.
  std::optional<ZIMMarchNode> Refine(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo, double iRatio) const;
  /// The solution at which iEvent, whose signs at the two nodes differ, is 0.
  std::optional<ZIMMarchNode> FindEvent(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo,
                                        const std::function<double(const ZIMMarchNode&)>& iEvent) const;
  /// The solution abreast of iPoint, if the curve passes within iTolerance of it after iFrom and not after iTo.
  std::optional<ZIMMarchNode> Locate(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo, const ZIMMarchVector& iPoint,
                                     double iTolerance) const;

  // The metric and the box.

  double Dot(const ZIMMarchVector& iA, const ZIMMarchVector& iB) const;
  double Distance(const ZIMMarchVector& iA, const ZIMMarchVector& iB) const;
  ZIMMarchVector Normalized(const ZIMMarchVector& iVector) const;
  /// Within the margin.
  bool IsInside(const ZIMMarchVector& iPoint) const;

  /// iPoint + iFactor * iVector.
  static ZIMMarchVector Moved(const ZIMMarchVector& iPoint, const ZIMMarchVector& iVector, double iFactor);
  /// The same solution, followed the other way.
  static ZIMMarchNode Reversed(const ZIMMarchNode& iNode);

 private:
  struct Side {
    int unknown;
    bool isHigh;
  };

  /// The tangent to start from: the kernel of the Jacobian, of unit part along each axis in turn, that is the
  /// shortest; nothing when no axis gives one.
  std::optional<ZIMMarchVector> ChooseFirstTangent(const ZIMMarchMatrix& iJacobian,
                                                   const ZIMMarchVector& iValues) const;
  std::optional<ZIMMarchNode> Step(const ZIMMarchPath& iPath, double iStep) const;
  bool IsSoundStep(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo) const;
  double GetTurn(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo) const;
  double GetNextStep(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo, double iStep) const;

  double GetExcess(const ZIMMarchVector& iPoint, Side iSide) const;
  double LimitOvershoot(const ZIMMarchNode& iFrom, double iStep) const;
  void StopAtExcursion(const ZIMMarchNode& iFrom, ZIMMarchNode& ioTo) const;
  void EndOnSide(ZIMMarchNode iOutside, ZIMMarchPath& ioPath) const;
  std::optional<ZIMMarchNode> FindExit(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo, Side iSide) const;
  /// The crossing of a side on which the system is singular, between the nodes about the ratio iRatio of the step from
  /// iFrom to iTo, without an orientation; iGuess, on the side at that ratio, when it is not found.
  ZIMMarchNode CrossSingularSide(const ZIMMarchNode& iFrom, const ZIMMarchNode& iTo, double iRatio, ZIMMarchNode iGuess,
                                 Side iSide) const;

  const ZIMMarchSystem& _System;
  ZIMMarchSettings _Settings;
  int _Size;
};
