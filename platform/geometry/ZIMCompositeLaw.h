#pragma once

#include <memory>
#include <vector>

#include "geometry/ZIMLaw.h"
#include "math/ZIMMathFunctionX.h"

/// A law made of pieces, each a law, one after the other over the bounds; or, without pieces, a law of one function.
///
/// Piece i serves between bounds i and i + 1, and is evaluated through the affine map of that span onto the part of its
/// own bounds that it lends (all of them, unless it was cut by ZIMLawUtilities::SplitALaw). At a joint the piece above
/// is evaluated. The composite uses its pieces, so that a removed piece lasts as long as the composite.
class ZIMCompositeLaw : public ZIMLaw {
 public:
  static constexpr ZIMGeometricType kType = kCompositeLawType;

  /// What a piece lends: the piece and the part of its bounds that is mapped onto its span.
  struct Slot {
    ZIMLaw* piece = nullptr;
    ZIMMathInterval used;
  };

  /// Blank, for a stream.
  explicit ZIMCompositeLaw(ZIMGeoFactory* iFactory);
  /// A law of one function, which it owns, over the bounds.
  ZIMCompositeLaw(ZIMGeoFactory* iFactory, ZIMMathInterval iBounds, std::unique_ptr<ZIMMathFunctionX> iFunction,
                  double iScale = 1);
  /// Pieces over increasing bounds, one bound more than slots.
  ZIMCompositeLaw(ZIMGeoFactory* iFactory, std::vector<double> iBounds, std::vector<Slot> iSlots, double iScale = 1);
  ~ZIMCompositeLaw() override;

  // Pieces and joints

  /// Empty for a law of one function.
  std::vector<ZIMLaw*> GetPieces() const;
  const std::vector<Slot>& GetSlots() const { return _Slots; }
  /// One more than the pieces; the two bounds of a law of one function.
  const std::vector<double>& GetPieceBounds() const { return _Bounds; }
  /// The bounds between two pieces.
  int GetNbJoints() const { return _Slots.empty() ? 0 : static_cast<int>(_Slots.size()) - 1; }
  /// Of joint i, from 0.
  double GetJointParam(int iJoint) const;
  /// At joint i: -1 when the values on the two sides differ by more than the tolerance, else the highest order, 2 at
  /// most, up to which the derivatives agree within it.
  int GetContinuity(int iJoint, double iTolerance) const;
  /// The function of a law without pieces, unscaled; null for a law with pieces.
  const ZIMMathFunctionX* GetOwnFunction() const { return _Function.get(); }
  double GetScale() const { return _Scale; }

  // The law

  double GetLow() const override { return _Bounds.front(); }
  double GetHigh() const override { return _Bounds.back(); }
  double EvalAt(double iT, int iOrder) const override;
  const ZIMMathFunctionX& GetFunction() const override;
  using ZIMLaw::GetValueRange;
  ZIMMathInterval GetValueRange(ZIMMathInterval iWithin) const override;
  using ZIMLaw::Solve;
  std::vector<double> Solve(double iValue, double iTolerance, ZIMMathInterval iWithin) const override;
  void Scale(double iFactor) override;
  bool IsStreamable() const override;

  /// Piece i at the parameter of the composite, as the composite weighs it; also beyond its span.
  double EvalPiece(int iPiece, double iT, int iOrder) const;
  /// The index of the piece that serves at the parameter.
  int FindPiece(double iT) const;

  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  /// Raises for a law of a general function.
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 protected:
  /// Reads the data of a law of one function; for ZIMConstantLaw, which requires a constant.
  void ReadOwnFunction(ZIMQRXStream& ioStream);

 private:
  class View;

  /// The parameter of slot i's piece, and the factor of the derivatives, at a parameter of the composite.
  double PieceParameter(int iPiece, double iT) const;
  double PieceFactor(int iPiece) const;

  std::vector<double> _Bounds;
  std::vector<Slot> _Slots;
  std::unique_ptr<ZIMMathFunctionX> _Function;
  double _Scale = 1;
  std::unique_ptr<View> _View;
};

/// A law of one constant value.
class ZIMConstantLaw final : public ZIMCompositeLaw {
 public:
  static constexpr ZIMGeometricType kType = kConstantLawType;

  explicit ZIMConstantLaw(ZIMGeoFactory* iFactory) : ZIMCompositeLaw(iFactory) {}
  ZIMConstantLaw(ZIMGeoFactory* iFactory, ZIMMathInterval iBounds, double iValue, double iScale = 1);

  /// The value, scale included.
  double GetValue() const;

  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Read(ZIMQRXStream& ioStream) override;
};
