#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/ZIMPoleRows.h"
#include "geometry/ZIMSurface.h"

/// A spline surface as a plain value, outside any factory. Each patch is kept as a polynomial; beyond the knots the end
/// patches go on.
class ZIMSplineSurface {
 public:
  /// To be assigned before any use.
  ZIMSplineSurface() = default;
  /// These raise on bad data. The rows follow one another in u.
  ZIMSplineSurface(ZIMPoleRows iRows, ZIMKnotVector iKnotsV);
  explicit ZIMSplineSurface(const ZIMSplineSurfaceData& iData) : ZIMSplineSurface(ToRows(iData), iData.knotsV) {}
  static ZIMPoleRows ToRows(const ZIMSplineSurfaceData& iData);

  const ZIMPoleRows& GetRows() const { return _Rows; }
  const ZIMKnotVector& GetKnotsU() const { return _Rows.knots; }
  const ZIMKnotVector& GetKnotsV() const { return _KnotsV; }
  bool IsRational() const { return _IsRational; }
  ZIMSplineSurfaceData GetDefinition() const;

  ZIMSurEvalLocal Eval(double iU, double iV, int iOrder) const;
  /// The point that Eval gives at order 0, by the same operations, without room for derivatives.
  ZIMMathPoint EvalPoint(double iU, double iV) const;
  ZIMMathBox GetBox(const ZIMSurLimits& iLimits) const;

  /// Continues the end patches towards the limits, stopping short of a fold, a pole or a seam.
  void Grow(const ZIMSurLimits& iLimits);
  /// Adds spans in u; see ZIMNurbsSurface::Append.
  void Append(bool iAtHighEnd, const ZIMSplineSurfaceData& iSpans);

 private:
  void Prepare();
  int GetPatchSize() const { return (GetKnotsU().GetDegree() + 1) * (_KnotsV.GetDegree() + 1); }
  const ZIMWeightedPoint* GetPatch(int iSpanU, int iSpanV) const;
  /// The box of a patch over parts of its spans, measured from their middles: worked out when first asked, since the
  /// same parts are asked again and again. iIsWhole when the parts are the whole spans.
  ZIMMathBox GetPatchBox(int iSpanU, int iSpanV, const ZIMMathInterval& iU, const ZIMMathInterval& iV,
                         bool iIsWhole) const;
  ZIMMathBox ComputePatchBox(int iSpanU, int iSpanV, const ZIMMathInterval& iU, const ZIMMathInterval& iV) const;
  void GrowDirection(int iDirection, double iLow, double iHigh);

  ZIMPoleRows _Rows;
  ZIMKnotVector _KnotsV;
  std::vector<ZIMWeightedPoint> _Patches;  // in each, the coefficient of u^i v^j is at i × (degree in v + 1) + j
  bool _IsRational = false;
  /// The spans in u and in v of the last evaluation; forgotten when the knots change.
  mutable std::array<ZIMKnotVector::SpanPlace, 2> _LastSpans{};
  /// A patch and the exact bits of the ends of its parts.
  struct PartKey {
    std::size_t patch;
    std::array<std::uint64_t, 4> ends;

    bool operator==(const PartKey&) const = default;
  };
  struct PartBox {
    PartKey key;
    ZIMMathBox box;
    bool isSet = false;
  };
  /// Over the whole spans, by patch as `_Patches`; empty until a box is asked.
  mutable std::vector<std::optional<ZIMMathBox>> _WholePatchBoxes;
  /// Over other parts, each in the slot that its key hashes to; empty until a box is asked.
  mutable std::vector<PartBox> _PartBoxes;
};
