// The record of the shell corner, and its loader.

#include "base/faults.h"
#include "geometry/ZIMQRXStream.h"
#include "parallel/corner/ZIMTopCornerBiTgtRad.h"
#include "replay/ZIMPLVImplFactory.h"
#include "topology/ZIMBody.h"

namespace {

/// The version that the record is written with; the loader also reads version 1, which holds the same values.
constexpr short kRecordVersion = 2;
// Both versions go through the same CornerRecord::Read without a branch, which holds as long as
// their values keep the same names and order.
constexpr short kOldRecordVersion = 1;
/// The journal check type of the input bodies.
constexpr int kInputBodyCheck = 32;

/// The values of the record, in their order.
struct CornerRecord {
  double radius = 0.0;
  ZIMLONG32 curvatureOrientations[2] = {};
  ZIMLONG32 tangentOrientations[2] = {};
  ZIMLONG32 beginOfCorner = 0;
  ZIMLONG32 circleMode = 0;
  ZIMLONG32 trimMode = 0;

  // The order has to be the one WriteInput uses after the version number. A value added or moved
  // here needs the same change there, and a new version so that older records can still be told
  // apart.
  void Read(ZIMQRXStream& ioStream) {
    ioStream.ReadDouble("Radius", radius);
    ioStream.ReadLong("CurvatureOrientation1", curvatureOrientations[0]);
    ioStream.ReadLong("CurvatureOrientation2", curvatureOrientations[1]);
    ioStream.ReadLong("TangentOrientation1", tangentOrientations[0]);
    ioStream.ReadLong("TangentOrientation2", tangentOrientations[1]);
    ioStream.ReadLong("BeginOfCorner", beginOfCorner);
    ioStream.ReadLong("CircleMode", circleMode);
    ioStream.ReadLong("TrimMode", trimMode);
  }

  // The radius is left out because the loader already passes it to CreateTopOpCorner. The setters
  // number the curves from 1 and the arrays from 0, so curve 2 takes curvatureOrientations[1].
  void ApplyTo(ZIMTopCorner& ioCorner) const {
    for (int curve = 1; curve <= 2; ++curve) {
      ioCorner.SetCurvatureOrientation(curvatureOrientations[curve - 1], curve);
      ioCorner.SetTangentOrientation(tangentOrientations[curve - 1], curve);
    }
    ioCorner.SetBeginOfCorner(beginOfCorner);
    ioCorner.SetCircleMode(static_cast<ZIMCircleMode>(circleMode), 0.0, 0.0);
    ioCorner.SetSupportTrimmingMode(trimMode);
  }
};

}  // namespace

const char* ZIMTopCornerBiTgtRad::GetDefaultOperatorId() { return kTopCornerBiTgtRadId; }

const char* ZIMTopCornerBiTgtRad::GetOperatorId() { return GetDefaultOperatorId(); }

ZIMExtQRXReplay* ZIMTopCornerBiTgtRad::IsRecordable(short& oLevel, short& oVersion) {
  return ZIMPLVImplFactory::CreateForRecord(oLevel, oVersion);
}

// The loader hands bodies 1, 2 and 3 of its list to CreateTopOpCorner, so the order of curve 1,
// curve 2 and support belongs to the record as well.
void ZIMTopCornerBiTgtRad::RequireDefinitionOfInputAndOutputObjects() {
  AddInputBody(_Curve1, kInputBodyCheck);
  AddInputBody(_Curve2, kInputBodyCheck);
  AddInputBody(_Support, kInputBodyCheck);
  ZIMTopCornerVy2::RequireDefinitionOfInputAndOutputObjects();
}

// The base class writes its part first, then this class adds a block of its own that starts with
// the version. The loader follows the same sequence: LoadInOutput, the header, the version, the
// values.
void ZIMTopCornerBiTgtRad::WriteInput(ZIMQRXStream& ioStream) {
  ZIMTopCornerVy2::WriteInput(ioStream);
  const ZIMStreamHeader header = ioStream.OpenWriteStreamHeader();
  ioStream.WriteShort("iVersion", kRecordVersion);
  ioStream.WriteDouble("Radius", _Radius);
  ioStream.WriteLong("CurvatureOrientation1", GetCurvatureOrientation(1));
  ioStream.WriteLong("CurvatureOrientation2", GetCurvatureOrientation(2));
  ioStream.WriteLong("TangentOrientation1", GetTangentOrientation(1));
  ioStream.WriteLong("TangentOrientation2", GetTangentOrientation(2));
  ioStream.WriteLong("BeginOfCorner", GetBeginOfCorner());
  ioStream.WriteLong("CircleMode", static_cast<ZIMLONG32>(_CircleMode));
  ioStream.WriteLong("TrimMode", _Trims[0]);
  ioStream.CloseWriteStreamHeader(header);
}

// Gives null for an unknown version, for a missing factory and when no corner could be created;
// otherwise the caller owns the returned corner.
ZIMTopCorner* ZIMLoadTopCornerBiTgtRad(ZIMQRXStream& ioStream) {
  ZIMGeoFactory* factory = nullptr;
  ZIMTopData data;
  ZIMBodyFreezeMode freezeMode = ZIMBodyFreezeMode::kFreezeOn;
  ZIMListPtrZIMGeometry objects;
  ZIMListPtrZIMBody bodies;
  ZIMBody* output = nullptr;
  ZIMTopOperator::LoadInOutput(ioStream, factory, data, freezeMode, objects, bodies, output);

  const ZIMStreamHeader header = ioStream.OpenReadStreamHeader();
  // Matches neither known version, so a read that leaves it untouched ends in the refusal below.
  short version = -1;
  ioStream.ReadShort("iVersion", version);
  if (version != kRecordVersion && version != kOldRecordVersion) {
    ZIMQRXnull();
    return nullptr;
  }
  CornerRecord record;
  record.Read(ioStream);
  ZIM_RETURN_IF_NULL(factory, nullptr);

  // Positions count from 1. A shorter list gives null for what it lacks: with two bodies,
  // bodyAt(3) is null.
  const auto bodyAt = [&](int iPosition) { return iPosition <= bodies.Size() ? bodies[iPosition] : nullptr; };
  std::unique_ptr<ZIMTopCorner> corner =
      CreateTopOpCorner(factory, data, bodyAt(1), bodyAt(2), bodyAt(3), record.radius);
  if (!corner) return nullptr;
  record.ApplyTo(*corner);
  corner->SetFreezeMode(freezeMode);
  corner->DefineInputAndOutputObjects(objects, bodies, output);
  ioStream.CloseReadStreamHeader(header);
  // Up to this point the unique_ptr would delete the corner if one of the calls above threw.
  return corner.release();
}
