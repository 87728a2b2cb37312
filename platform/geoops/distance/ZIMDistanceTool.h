#pragma once

#include <memory>

#include "geoops/operands.h"

class ZIMCompositeLaw;
class ZIMLaw;

/// How far a parallel lies from its guide, and on which side: the base of every distance tool.
///
/// The side is +1 or -1, +1 the guide's left about the support's normal (the signs of docs/architecture.md); a negative
/// value of the law changes the side. The tool refers to its law without owning it.
class ZIMDistanceTool {
 public:
  /// The kinds that GetType answers.
  static constexpr short kEuclidian = 1;
  static constexpr short kGeodesic = 2;
  /// Whether a kind that GetType answers is a Euclidean one: the odd kinds, of every family.
  static constexpr bool IsEuclidianKind(short iType) { return iType % 2 == 1; }

  ZIMDistanceTool(short iSide, ZIMCompositeLaw* iLaw) : _Side(iSide), _Law(iLaw) {}
  ZIMDistanceTool(const ZIMDistanceTool&) = delete;
  ZIMDistanceTool& operator=(const ZIMDistanceTool&) = delete;
  virtual ~ZIMDistanceTool() = default;

  short GetSide() const { return _Side; }
  void SetSide(short iSide) { _Side = iSide; }
  /// The distance law; not owned.
  ZIMCompositeLaw* GetLaw() const { return _Law; }
  /// The same law, for callers that need its pieces; null when the tool has none.
  ZIMCompositeLaw* GetCompositeLaw() const { return _Law; }

  /// 1 Euclidean, 2 geodesic; 3 and 4 are those of a topological tool, and 5 and up one whose guide was cleaned off
  /// the support.
  virtual short GetType() const = 0;
  /// A new tool of the same kind, side, law and settings.
  virtual std::unique_ptr<ZIMDistanceTool> DuplicateTool() const = 0;

  /// Whether a point of a surface is the parallel image of a point of a curve at that distance, on the tool's side:
  /// 1 valid, 0 not, -1 for bad input. oSigned, when given, receives the signed measure of the side that decided.
  virtual int ValidateInitSide(ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMSurface* iSurface,
                               const ZIMSurParam& iSurParam, double iDistance, double* oSigned = nullptr) const = 0;

 private:
  short _Side;
  ZIMCompositeLaw* _Law;
};
