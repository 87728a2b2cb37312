/*
 * Numbers the kinds of geometric object and turns their class tree into bit sets that can be
 * tested without walking it. A table gives each kind its base and class name, and the position of
 * its row doubles as its bit number. The constexpr functions at the end build on each other: type
 * to row, row to bit, then the bits of a type joined with those of its bases. An object that holds
 * such a set answers whether it is of some kind with one AND against that kind's bit.
 */
#pragma once

#include <cstdint>

/// The kinds of factory objects. The values are stored in streams, so they never change.
enum class ZIMGeometricType : std::int32_t {
  kGeometryType = 0x0000001,

  kCurveType = 0x3000002,
  kLineType = 0x3100003,
  kNurbsCurveType = 0x3200003,
  kConicType = 0x3300003,
  kCircleType = 0x3310004,
  kEllipseType = 0x3320004,
  kEdgeCurveType = 0x3400003,
  kIntCurveType = 0x3410004,
  kMergedCurveType = 0x3420004,
  kSimCurveType = 0x3430004,
  kPCurveType = 0x3700003,
  kPCircleType = 0x3710004,
  kPNurbsType = 0x3720004,
  kPImageType = 0x3730004,
  kPLineType = 0x3740004,

  kPointType = 0x4000002,
  kCartesianPointType = 0x4100003,
  kMacroPointType = 0x4200003,
  kPointOnCurveType = 0x4300003,
  kPointOnEdgeCurveType = 0x4310004,
  kPointOnSurfaceType = 0x4400003,

  kLawType = 0x5000002,
  kCompositeLawType = 0x5100003,
  kConstantLawType = 0x5110004,

  kSurfaceType = 0x6000002,
  kNurbsSurfaceType = 0x6010004,
  kTabulatedCylinderType = 0x6020004,
  kChamferSurfaceType = 0x6030004,
  kDraftSurfaceType = 0x6040004,
  kCylinderType = 0x6051005,
  kSphereType = 0x6052005,
  kConeType = 0x6053005,
  kTorusType = 0x6054005,
  // The table derives this kind from kDerivedSurfaceType, 0x6100003, which shares no longer prefix
  // with it than other surfaces do. Take ancestry from ZIMGeometricKinds, not from the digits.
  kFilletSurfaceType = 0x6060004,
  kSweepSurfaceType = 0x6070004,
  kOffsetSurfaceType = 0x6080004,
  kPlaneType = 0x6090004,
  kDerivedSurfaceType = 0x6100003,

  kTopologyType = 0x8000002,
  kCellType = 0x8010004,
  kVertexType = 0x8010005,
  kEdgeType = 0x8011005,
  kFaceType = 0x8012005,
  kVolumeType = 0x8013005,
  kDomainType = 0x8120004,
  kVertexInVolumeType = 0x8120005,
  kLoopType = 0x8121005,
  kWireType = 0x8122005,
  kShellType = 0x8123005,
  kLumpType = 0x8124005,
  // Its base in the table is kGeometryType, so a test for kTopologyType is false for a body.
  kBodyType = 0x8200003,
};
using enum ZIMGeometricType;

/// A kind, the kind that it derives from, and the name of its class.
struct ZIMGeometricKind {
  ZIMGeometricType type;
  // The root names itself here, which is why a walk up the bases must stop at kGeometryType and
  // not wait for a missing base.
  ZIMGeometricType base;
  const char* className;
};

// A new kind needs a row here as well as its enumerator: without one its index is -1 and its bit
// set is empty, so type tests against it fail. Moving a row changes the bit of its kind, so sets
// are only meaningful within one build of this table.
inline constexpr ZIMGeometricKind ZIMGeometricKinds[] = {
    {kGeometryType, kGeometryType, "ZIMGeometry"},
    {kCurveType, kGeometryType, "ZIMCurve"},
    {kPointType, kGeometryType, "ZIMPoint"},
    {kLawType, kGeometryType, "ZIMLaw"},
    {kSurfaceType, kGeometryType, "ZIMSurface"},
    {kTopologyType, kGeometryType, "ZIMTopology"},
    {kLineType, kCurveType, "ZIMLine"},
    {kNurbsCurveType, kCurveType, "ZIMNurbsCurve"},
    {kConicType, kCurveType, "ZIMConic"},
    {kEdgeCurveType, kCurveType, "ZIMEdgeCurve"},
    {kPCurveType, kCurveType, "ZIMPCurve"},
    {kCircleType, kConicType, "ZIMCircle"},
    {kEllipseType, kConicType, "ZIMEllipse"},
    {kIntCurveType, kEdgeCurveType, "ZIMIntCurve"},
    {kMergedCurveType, kEdgeCurveType, "ZIMMergedCurve"},
    {kSimCurveType, kEdgeCurveType, "ZIMSimCurve"},
    {kPCircleType, kPCurveType, "ZIMPCircle"},
    {kPNurbsType, kPCurveType, "ZIMPNurbs"},
    {kPImageType, kPCurveType, "ZIMPImage"},
    {kPLineType, kPCurveType, "ZIMPLine"},
    {kCartesianPointType, kPointType, "ZIMCartesianPoint"},
    {kMacroPointType, kPointType, "ZIMMacroPoint"},
    {kPointOnCurveType, kPointType, "ZIMPointOnCurve"},
    {kPointOnSurfaceType, kPointType, "ZIMPointOnSurface"},
    {kPointOnEdgeCurveType, kPointOnCurveType, "ZIMPointOnEdgeCurve"},
    {kCompositeLawType, kLawType, "ZIMCompositeLaw"},
    {kConstantLawType, kCompositeLawType, "ZIMConstantLaw"},
    {kPlaneType, kSurfaceType, "ZIMPlane"},
    {kCylinderType, kSurfaceType, "ZIMCylinder"},
    {kConeType, kSurfaceType, "ZIMCone"},
    {kSphereType, kSurfaceType, "ZIMSphere"},
    {kTorusType, kSurfaceType, "ZIMTorus"},
    {kTabulatedCylinderType, kSurfaceType, "ZIMTabulatedCylinder"},
    {kNurbsSurfaceType, kSurfaceType, "ZIMNurbsSurface"},
    {kOffsetSurfaceType, kSurfaceType, "ZIMOffsetSurface"},
    {kDerivedSurfaceType, kSurfaceType, "ZIMDerivedSurface"},
    {kFilletSurfaceType, kDerivedSurfaceType, "ZIMFilletSurface"},
    {kChamferSurfaceType, kDerivedSurfaceType, "ZIMChamferSurface"},
    {kSweepSurfaceType, kDerivedSurfaceType, "ZIMSweepSurface"},
    {kDraftSurfaceType, kDerivedSurfaceType, "ZIMDraftSurface"},
    {kCellType, kTopologyType, "ZIMCell"},
    {kDomainType, kTopologyType, "ZIMDomain"},
    {kBodyType, kGeometryType, "ZIMBody"},
    {kVertexType, kCellType, "ZIMVertex"},
    {kEdgeType, kCellType, "ZIMEdge"},
    {kFaceType, kCellType, "ZIMFace"},
    {kVolumeType, kCellType, "ZIMVolume"},
    {kVertexInVolumeType, kDomainType, "ZIMVertexInVolume"},
    {kLoopType, kDomainType, "ZIMLoop"},
    {kWireType, kDomainType, "ZIMWire"},
    {kShellType, kDomainType, "ZIMShell"},
    {kLumpType, kDomainType, "ZIMLump"},
};

inline constexpr int ZIMNbGeometricKinds = sizeof(ZIMGeometricKinds) / sizeof(ZIMGeometricKind);

/// A set of kinds, one bit for each row of ZIMGeometricKinds, so that a type test is a single mask.
using ZIMKindSet = std::uint64_t;
// The table has 52 rows, which take bits 0 to 51. A 65th would have no bit to stand on.
static_assert(ZIMNbGeometricKinds <= 64);

/// The row of a type in ZIMGeometricKinds, or -1.
constexpr int ZIMKindIndex(ZIMGeometricType iType) {
#pragma GCC unroll 64  // A constant argument then costs nothing at run time.
  for (int row = 0; row < ZIMNbGeometricKinds; ++row) {
    // Rows count from 0: kCurveType gives 1 and kCircleType gives 11.
    if (ZIMGeometricKinds[row].type == iType) return row;
  }
  return -1;
}

/// The set that holds this type alone; empty for an unknown one.
constexpr ZIMKindSet ZIMKindBit(ZIMGeometricType iType) {
  const int row = ZIMKindIndex(iType);
  // The test comes first because a shift by -1 is undefined. The one that is shifted must be 64
  // bits wide, as rows from 31 on, kTorusType being the first, do not fit in a plain int.
  return row < 0 ? 0 : ZIMKindSet{1} << row;
}

/// The set of this type and all that it derives from.
constexpr ZIMKindSet ZIMKindAndBases(ZIMGeometricType iType) {
  if (iType == kGeometryType) return ZIMKindBit(iType);
  // For kCircleType this joins bits 11, 8 (kConicType), 1 (kCurveType) and 0 (kGeometryType),
  // which makes 0x903. The type must have a row, since its index is used unchecked.
  return ZIMKindBit(iType) | ZIMKindAndBases(ZIMGeometricKinds[ZIMKindIndex(iType)].base);
}
