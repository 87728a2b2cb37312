/*
 * Builds maps that turn space about a line, inverts maps, and tests them column by column against
 * the default tolerances.
 */
#include "math/ZIMMathTransformation.h"

#include "base/ZIMError.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMTolerance.h"

namespace {

bool IsNearIdentity(const ZIMMath3x3Matrix& iMatrix, double iTolerance) {
  const ZIMMath3x3Matrix identity;
  for (int column = 0; column < 3; ++column) {
    // The negated test makes a NaN column fail, where a plain "greater than" would let it through.
    if (!((iMatrix.GetColumn(column) - identity.GetColumn(column)).Norm() <= iTolerance)) return false;
  }
  return true;
}

}  // namespace

ZIMMathTransformation ZIMMathTransformation::Rotation(const ZIMMathLine& iAxis, double iAngle) {
  const auto turn = [&](const ZIMMathVector& iVector) {
    // The part along the axis stays and only the rest turns, which needs a direction of unit
    // length.
    const ZIMMathVector along = Dot(iVector, iAxis.GetDirection()) * iAxis.GetDirection();
    return along + std::cos(iAngle) * (iVector - along) + std::sin(iAngle) * Cross(iAxis.GetDirection(), iVector);
  };
  const ZIMMathVector fixed = iAxis.GetOrigin().AsVector();
  // This shift keeps the axis in place. For a quarter turn about the z direction through (1, 0,
  // 0), it is (1, 0, 0) - (0, 1, 0) = (1, -1, 0), which brings the turned origin (0, 1, 0) back to
  // (1, 0, 0).
  return {ZIMMath3x3Matrix(turn({1, 0, 0}), turn({0, 1, 0}), turn({0, 0, 1})), fixed - turn(fixed)};
}

ZIMMathTransformation ZIMMathTransformation::Placement(const ZIMMathAxis& iAxis) {
  return {ZIMMath3x3Matrix(iAxis.GetFirstDirection(), iAxis.GetSecondDirection(), iAxis.GetThirdDirection()),
          iAxis.GetOrigin().AsVector()};
}

ZIMMathTransformation ZIMMathTransformation::Inverse() const {
  const std::optional<ZIMMath3x3Matrix> inverse = _Matrix.Inverse();
  if (!inverse) throw ZIMQRXInputError("A singular transformation has no inverse.");
  return {*inverse, -(*inverse * _Translation)};
}

bool ZIMMathTransformation::IsIdentity() const {
  const double epsilon = ZIMGetDefaultTolerance().GetNumericEpsilon();
  return IsNearIdentity(_Matrix, epsilon) && _Translation.Norm() <= epsilon;
}

bool ZIMMathTransformation::IsRigid() const {
  // A mirror also passes the test of the transposed product, so the sign of the determinant must
  // rule it out.
  return _Translation.IsFinite() && _Matrix.Determinant() > 0 &&
         IsNearIdentity(_Matrix.Transposed() * _Matrix, ZIMGetDefaultTolerance().GetRelativeEpsilon());
}
