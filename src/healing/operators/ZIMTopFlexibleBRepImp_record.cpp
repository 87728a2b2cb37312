/*
 * Writes the operator's inputs to a record, rebuilds an operator from such a record, and prints
 * the inputs as text. The objects form one flat list, which the counts in the header cut into
 * groups again. The order in which they are registered, the order of the written values and the
 * order of reading must therefore change together. Loading reads and checks the whole record
 * first, and only then replays it through the operator's setters.
 */
#include "base/faults.h"
#include "geometry/ZIMSurface.h"
#include "healing/model/dump_output.h"
#include "healing/operators/ZIMHealRecordReader.h"
#include "healing/operators/ZIMTopFlexibleBRepImp.h"
#include "healing/operators/healing_loaders.h"
#include "healing/operators/operator_helpers.h"
#include "replay/ZIMPLVImplFactory.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

namespace {

// A record of version 1 ends after the two flags, and one of version 2 after the target points.
// `Read` asks for later values only from the version that has them, and older records leave those
// lists empty.
constexpr short kVersionWithTargets = 2;
constexpr short kVersionWithFaces = 3;
// Serves both as the version written and as the newest one accepted, so a record of version 4 is
// refused.
constexpr short kRecordVersion = kVersionWithFaces;

struct FlexibleRecord {
  ZIMListPtrZIMSurface oldSurfaces, newSurfaces, faceSurfaces;
  ZIMListPtrZIMVertex vertices;
  ZIMList<ZIMMathPoint> targets;
  ZIMListPtrZIMFace faces;
  bool freezeBody = true;
  bool sketcherMode = false;

  void Read(ZIMHealRecordReader& ioReader);
  // `ApplyTo` loops over the size of one list and indexes its partner too, so it needs this to
  // hold.
  bool IsPaired() const {
    return oldSurfaces.Size() == newSurfaces.Size() && vertices.Size() == targets.Size() &&
           faces.Size() == faceSurfaces.Size();
  }
  void ApplyTo(ZIMTopFlexibleBRep& ioOperator) const;
};

void FlexibleRecord::Read(ZIMHealRecordReader& ioReader) {
  // `Take` continues where the last call stopped, so the groups must follow the order in
  // `RequireDefinitionOfInputAndOutputObjects`. With counts 2, 2 and 1, the old surfaces are
  // objects 1 and 2, the new ones 3 and 4, and the vertex is 5.
  oldSurfaces = ioReader.Take<ZIMSurface>(ioReader.ReadCount("OldSurfsSize"));
  newSurfaces = ioReader.Take<ZIMSurface>(ioReader.ReadCount("NewSurfsSize"));
  freezeBody = ioReader.ReadFlag("FreezeBody", freezeBody);
  sketcherMode = ioReader.ReadFlag("3DSketcherMode", sketcherMode);
  if (ioReader.GetVersion() >= kVersionWithTargets) {
    vertices = ioReader.Take<ZIMVertex>(ioReader.ReadCount("LVtxSize"));
    // Target points are values in the header, not input objects, so they use up none of the list.
    // The bound in `ReadCount` still suits them, since each belongs to a vertex that is in it.
    for (int left = ioReader.ReadCount("LTPsSize"); left > 0; --left) targets.Append(ioReader.ReadPoint());
  }
  if (ioReader.GetVersion() >= kVersionWithFaces) {
    faces = ioReader.Take<ZIMFace>(ioReader.ReadCount("OldFacesSize"));
    faceSurfaces = ioReader.Take<ZIMSurface>(ioReader.ReadCount("FacSurfsSize"));
  }
  ioReader.Close();
}

void FlexibleRecord::ApplyTo(ZIMTopFlexibleBRep& ioOperator) const {
  for (int i = 1; i <= oldSurfaces.Size(); ++i) ioOperator.ReplaceWith(oldSurfaces[i], newSurfaces[i]);
  for (int i = 1; i <= faces.Size(); ++i) ioOperator.ReplaceWith(faces[i], faceSurfaces[i]);
  for (int i = 1; i <= vertices.Size(); ++i) ioOperator.SetTargetPoint(vertices[i], targets[i]);
  // Neither setter takes a value, so each is called only where the record departs from the
  // default.
  if (!freezeBody) ioOperator.SetFreezeOff();
  if (sketcherMode) ioOperator.Set3DSketcherMode();
}

}  // namespace

ZIMTopFlexibleBRep* ZIMLoadFlexibleBRep(ZIMQRXStream& ioStream) {
  ZIMHealRecordReader reader(ioStream);
  ZIM_RETURN_IF_NULL(reader.Open(kRecordVersion), nullptr);
  FlexibleRecord record;
  record.Read(reader);
  // Asked only after `Read`, because soundness includes that the groups used up all the objects.
  ZIM_RETURN_IF_NULL(reader.IsSound() && record.IsPaired(), nullptr);

  auto flexible = ZIMCreateFlexibleBRepOperator(reader.GetFactory(), reader.GetTopData(), reader.GetBody());
  record.ApplyTo(*flexible);
  reader.DeclareInputs(*flexible);
  return flexible.release();
}

const char* ZIMTopFlexibleBRepImp::GetDefaultOperatorId() { return kFlexibleBRepId; }

ZIMExtQRXReplay* ZIMTopFlexibleBRepImp::IsRecordable(short& oLevel, short& oVersion) {
  return ZIMPLVImplFactory::CreateForRecord(oLevel, oVersion);
}

void ZIMTopFlexibleBRepImp::RequireDefinitionOfInputAndOutputObjects() {
  AddInputBody(_Part);
  AddInputObjects(_OldSurfs, _NewSurfs, _LVtx, _OldFaces, _FacSurfs);
  ZIMExtTopOperator::RequireDefinitionOfInputAndOutputObjects();
}

void ZIMTopFlexibleBRepImp::WriteInput(ZIMQRXStream& ioStream) {
  // The common part goes first, as `ZIMHealRecordReader::Open` reads it before the header.
  ZIMExtTopOperator::WriteInput(ioStream);
  const ZIMStreamHeader header = ioStream.OpenWriteStreamHeader();
  ioStream.WriteShort("iVersion", kRecordVersion);
  ioStream.WriteLong("OldSurfsSize", _OldSurfs.Size());
  ioStream.WriteLong("NewSurfsSize", _NewSurfs.Size());
  ioStream.WriteBoolean("FreezeBody", _FreezeBody);
  ioStream.WriteBoolean("3DSketcherMode", _3DSketcherMode);
  ioStream.WriteLong("LVtxSize", _LVtx.Size());
  ioStream.WriteLong("LTPsSize", _LTPs.Size());
  // The points follow their count directly, where the loop in `Read` expects them.
  for (const ZIMMathPoint& target : _LTPs) ioStream.WritePoint("", target);
  ioStream.WriteLong("OldFacesSize", _OldFaces.Size());
  ioStream.WriteLong("FacSurfsSize", _FacSurfs.Size());
  ioStream.CloseWriteStreamHeader(header);
}

void ZIMTopFlexibleBRepImp::Dump(ZIMQRXOutput& ioOut) {
  ZIM_RETURN_IF_NULL(_Part);
  ioOut << "Operator ZIMTopFlexibleBRep\n";
  ZIMExtTopOperator::Dump(ioOut);
  ioOut << "- Part  : " << _Part->GetTag() << "\n";
  if (!_OldSurfs.IsEmpty()) {
    DumpTags(ioOut, "- Old Surfs : ", _OldSurfs);
    DumpTags(ioOut, "- New Surfs : ", _NewSurfs);
  }
  if (!_OldFaces.IsEmpty()) {
    DumpTags(ioOut, "- Old Faces : ", _OldFaces);
    DumpTags(ioOut, "- Fac Surfs : ", _FacSurfs);
  }
  DumpTags(ioOut, "- Vtx avec TPs : ", _LVtx);
  ioOut << "- 3DSketcherMode  : " << TrueOrFalse(_3DSketcherMode) << "\n";
}
