#pragma once

// A relimiting body and a skin run whole through the shell relimitation operator, placed as asked, with the checks that
// every such run owes: inputs left alone, no cutting left active, and a journal that leads to the result.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/process_services.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMMathTransformation.h"
#include "relimitation/operator/ZIMRelimTopOp.h"
#include "support/body_checks.h"
#include "support/error_codes.h"
#include "support/relimitation_skins.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopCutting.h"
#include "topops/body_builders.h"

namespace relimitation_cases {

inline constexpr double kSide = 10;
inline constexpr double kNear = 1e-6;
inline constexpr double kPi = 3.14159265358979323846;

/// How the cube and the skin are placed and built.
struct Placement {
  /// A rigid motion of both, or none.
  std::optional<ZIMMathTransformation> motion;
  /// Every face of both turned over on its surface, and over in its shell.
  bool invertsFaces = false;
};

/// A relimiting body and a skin, copied into one working body as the drivers do, and run through the operator.
class RelimCasesTest : public testing::Test {
 protected:
  ~RelimCasesTest() override { Forget(); }

  /// The body's first shell is the relimiting shell, the skin's the skin shell, and the parting's, when one is given,
  /// the parting shell; the factory takes the inputs back at the end, after checking that they were left alone.
  void MakeWork(ZIMBody* iBody, ZIMBody* iSkin, const Placement& iPlacement = {}, ZIMBody* iParting = nullptr) {
    Forget();
    _Journal = std::make_unique<ZIMQRXJournalList>(&_Config);
    _Body = Place(iBody, iPlacement);
    _Skin = Place(iSkin, iPlacement);
    _Motion = iPlacement.motion;
    _BodySnapshot = std::make_unique<BodySnapshot>(_Body);
    _SkinSnapshot = std::make_unique<BodySnapshot>(_Skin);
    ZIMBody* parting = iParting ? Place(iParting, iPlacement) : nullptr;
    if (parting) _PartingSnapshot = std::make_unique<BodySnapshot>(parting);
    _Work = _Factory.CreateBody();
    for (ZIMBody* input : {_Body, _Skin, parting}) {
      if (!input) continue;
      input->GetFirstShell()->Touch(input);
      _Work->CreateSmartDuplicator(input)->Run();
    }
    _RelimitingShell = _Work->GetShells()[1];
    _SkinShell = _Work->GetShells()[2];
    _PartingShell = parting ? _Work->GetShells()[3] : nullptr;
    _InputFaces = _Work->GetFaces();
  }
  void MakeWorkOnCube(ZIMBody* iSkin, const Placement& iPlacement = {}, ZIMBody* iParting = nullptr) {
    MakeWork(ZIMCreateBox(&_Factory, kSide, kSide, kSide), iSkin, iPlacement, iParting);
  }

  /// A sheet on the plane through the three points (its normal by the right hand), 30 by 30 about the cube.
  ZIMBody* MakePlaneSheet(const ZIMMathPoint& iOrigin, const ZIMMathPoint& iAlongU, const ZIMMathPoint& iThird) {
    ZIMPlane* plane = _Factory.CreatePlane(iOrigin, iAlongU, iThird);
    return ZIMCreateSheet(plane, ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(30, 30)));
  }

  /// The face of the relimiting shell through the point, given before the placement.
  ZIMFace* RelimitingFaceThrough(const ZIMMathPoint& iPoint) const {
    const ZIMMathPoint point = _Motion ? *_Motion * iPoint : iPoint;
    for (ZIMFace* face : _RelimitingShell->GetFaces()) {
      if (IsThrough(face, point)) return face;
    }
    return nullptr;
  }

  static bool IsThrough(const ZIMFace* iFace, const ZIMMathPoint& iPoint) {
    const std::vector<ZIMSurParam> params = iFace->GetSurface()->GetParams(iPoint);
    return !params.empty() && iFace->GetBoundingBox().IsContaining(iPoint, kNear) &&
           iFace->GetSurface()->EvalPoint(params.front()).DistanceTo(iPoint) < kNear;
  }

  /// The plain orientations keep the matter of the result on the +M side of the skin.
  std::unique_ptr<ZIMRelimTopOp> MakeOperator(const ZIMListPtrZIMFace& iCovered, short iSkinOrientation = 1,
                                              short iRelimitingOrientation = -1) {
    auto op = std::make_unique<ZIMRelimTopOp>(ZIMTopData(&_Config, _Journal.get()), _Work, _SkinShell, _RelimitingShell,
                                              ZIMListPtrZIMShell{}, iSkinOrientation, iRelimitingOrientation,
                                              std::span<const short>{});
    op->SetListOfCoveredFaces(iCovered);
    return op;
  }

  /// Every face of the result comes from a face of the work body as it was given, and every image of such a face is a
  /// face of the result.
  void ExpectJournalLeadsToTheResult() {
    ZIMListPtrZIMGeometry allImages;
    for (ZIMFace* face : _InputFaces) {
      ZIMListPtrZIMGeometry images;
      _Journal->FindLasts(face, images);
      for (ZIMGeometry* image : images) {
        auto* imageFace = ZIMCast<ZIMFace>(image);
        EXPECT_TRUE(imageFace && imageFace->IsInBody(_Work));
      }
      allImages.AppendMissing(images);
    }
    for (ZIMFace* face : _Work->GetFaces()) EXPECT_TRUE(allImages.Contains(face));
  }

  /// The journal's images of the face of the work body as given, through the point given before the placement; none
  /// when no such face is found.
  ZIMListPtrZIMGeometry ImagesOfInputFaceThrough(const ZIMMathPoint& iPoint) {
    const ZIMMathPoint point = _Motion ? *_Motion * iPoint : iPoint;
    ZIMListPtrZIMGeometry images;
    for (ZIMFace* face : _InputFaces) {
      if (!IsThrough(face, point)) continue;
      _Journal->FindLasts(face, images);
      break;
    }
    return images;
  }

  void Forget() {
    if (_Work) _Factory.Remove(_Work, ZIMRemoveMode::kWithDependencies);
    _Work = nullptr;
    // The inputs were left as they were given.
    const auto expectUnchanged = [](std::unique_ptr<BodySnapshot>& ioSnapshot) {
      if (ioSnapshot) {
        EXPECT_TRUE(ioSnapshot->IsUnchanged());
      }
      ioSnapshot.reset();
    };
    expectUnchanged(_BodySnapshot);
    expectUnchanged(_SkinSnapshot);
    expectUnchanged(_PartingSnapshot);
    EXPECT_EQ(ZIMTopCutting::GetNbActiveCuttings(&_Factory), 0);
  }

  static ZIMBody* Place(ZIMBody* iBody, const Placement& iPlacement) {
    ZIMBody* body = iBody;
    if (iPlacement.invertsFaces) body = CreateWithInvertedFaces(body);
    if (iPlacement.motion) body = ZIMCreatePlacedCopy(body, *iPlacement.motion);
    return body;
  }

  ZIMGeoFactory _Factory;
  ZIMSoftwareConfiguration _Config;
  /// Made anew for each work body.
  std::unique_ptr<ZIMQRXJournalList> _Journal;
  ZIMBody* _Body = nullptr;
  ZIMBody* _Skin = nullptr;
  std::optional<ZIMMathTransformation> _Motion;
  std::unique_ptr<BodySnapshot> _BodySnapshot;
  std::unique_ptr<BodySnapshot> _SkinSnapshot;
  std::unique_ptr<BodySnapshot> _PartingSnapshot;
  ZIMBody* _Work = nullptr;
  ZIMShell* _RelimitingShell = nullptr;
  ZIMShell* _SkinShell = nullptr;
  /// Dismantled by the set-up of the parting.
  ZIMShell* _PartingShell = nullptr;
  ZIMListPtrZIMFace _InputFaces;
};

/// No object of the factory carries a mark of a key given out since iFirstKey.
inline testing::AssertionResult HasNoMarkSince(const ZIMGeoFactory& iFactory, ZIMLONG32 iFirstKey) {
  const ZIMLONG32 lastKey = ZIMGiveUniqueAttributeKey();
  for (const ZIMGeometry* object : iFactory.GetObjectsSince(0)) {
    for (ZIMLONG32 key = iFirstKey; key < lastKey; ++key) {
      if (object->GetAttribute(key)) {
        return testing::AssertionFailure() << object->GetClassName() << " keeps the mark " << key;
      }
    }
  }
  return testing::AssertionSuccess();
}

/// As built, moved twice by seeded random rigid motions, and with every face turned over.
inline std::vector<Placement> GetPlacements() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-1, 1);
  const auto randomMotion = [&] {
    const ZIMMathVector axis(uniform(random), uniform(random), 1 + uniform(random));
    return ZIMMathTransformation::Translation({100 * uniform(random), 100 * uniform(random), 100 * uniform(random)}) *
           ZIMMathTransformation::Rotation(ZIMMathLine({0, 0, 0}, axis), kPi * uniform(random));
  };
  return {{}, {randomMotion()}, {randomMotion()}, {std::nullopt, true}};
}

inline const char* NameOf(const Placement& iPlacement) {
  return iPlacement.invertsFaces ? "inverted faces" : (iPlacement.motion ? "moved" : "as built");
}

/// The Gauss-Legendre rule of 8 points on each of iPieces equal pieces of [iLow, iHigh], exact for polynomials of
/// degree 15.
inline double Integrate(const std::function<double(double)>& iFunction, double iLow, double iHigh, int iPieces = 1) {
  if (iPieces > 1) {
    const double width = (iHigh - iLow) / iPieces;
    double sum = 0;
    for (int k = 0; k < iPieces; ++k) sum += Integrate(iFunction, iLow + k * width, iLow + (k + 1) * width);
    return sum;
  }
  constexpr std::array<double, 4> kNodes = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                            0.9602898564975363};
  constexpr std::array<double, 4> kWeights = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                              0.1012285362903763};
  const double middle = (iLow + iHigh) / 2, half = (iHigh - iLow) / 2;
  double sum = 0;
  for (std::size_t k = 0; k < kNodes.size(); ++k)
    sum += kWeights[k] * (iFunction(middle - half * kNodes[k]) + iFunction(middle + half * kNodes[k]));
  return sum * half;
}

}  // namespace relimitation_cases
