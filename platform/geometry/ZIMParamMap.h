#pragma once

#include <vector>

class ZIMQRXStream;

/// A strictly monotone map from the parameter of an edge curve to that of a component: the identity, an affine map, or
/// a cubic spline through matched parameters that goes on linearly beyond its ends.
class ZIMParamMap {
 public:
  struct Node {
    double from;
    double to;
    double slope;
  };

  /// The identity.
  ZIMParamMap() = default;
  /// The affine map that takes iFromA to iToA and iFromB to iToB.
  ZIMParamMap(double iFromA, double iFromB, double iToA, double iToB);
  /// Through two or more nodes, strictly ascending in `from` and strictly monotone in `to`. A slope is changed only
  /// where the spline would not be monotone with it.
  explicit ZIMParamMap(std::vector<Node> iNodes);

  bool IsAffine() const { return _Nodes.empty(); }
  bool IsIdentity() const { return IsAffine() && _Scale == 1 && _Offset == 0; }
  short GetOrientation() const { return _Scale > 0 ? 1 : -1; }
  bool IsMonotone() const;
  /// None for an affine map.
  const std::vector<Node>& GetNodes() const { return _Nodes; }

  double Apply(double iValue) const { return IsAffine() ? _Scale * iValue + _Offset : ApplySpline(iValue); }
  /// The exact inverse of Apply.
  double Invert(double iValue) const { return IsAffine() ? (iValue - _Offset) / _Scale : InvertSpline(iValue); }

  /// The same map over [iLow, iHigh], which holds its nodes, continued through those of iMore that lie beyond.
  ZIMParamMap ContinuedBy(double iLow, double iHigh, const std::vector<Node>& iMore) const;

  void Write(ZIMQRXStream& ioStream) const;
  void Read(ZIMQRXStream& ioStream);

 private:
  double ApplySpline(double iValue) const;
  double InvertSpline(double iValue) const;

  double _Scale = 1;  // of a spline, only the sign counts
  double _Offset = 0;
  std::vector<Node> _Nodes;
};
