/*
 * Writes the inputs of a healing to a stream and builds an equal operator from such a record. The
 * objects are declared in one fixed order and the counts and options are written in another fixed
 * sequence, and GenHealRecord::Read takes both back in step. ZIMLoadGenHeal reads the whole record
 * first, checks it, and only then creates the operator and applies the options through its public
 * setters.
 */
#include "base/faults.h"
#include "healing/operators/ZIMGenHealOpeImp.h"
#include "healing/operators/ZIMHealRecordReader.h"
#include "healing/operators/healing_loaders.h"
#include "healing/operators/operator_helpers.h"
#include "replay/ZIMPLVImplFactory.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

// Shared by writer and reader; a change to the sequence of fields concerns both.
constexpr short kRecordVersion = 1;

// Holds a record between reading and use, so that no operator exists yet if the stream turns out
// to be unsound.
struct GenHealRecord {
  // Differs from the -1 of an option that was not given, but both are below zero and are skipped
  // by ApplyTo.
  static constexpr double kNotRead = -2;

  ZIMListPtrZIMShell shell;
  ZIMListPtrZIMEdge g0ScarEdges, g1ScarEdges, frozenEdges, keepEdges;
  ZIMListPtrZIMVertex scarVertices;
  ZIMListPtrZIMFace faces;
  ZIMList<bool> isGeometryFree, isTypeFree;
  bool withBaseHealing = false, globalG0 = false, globalG1 = false, freezeBody = false;
  double maxG0Tol = kNotRead, maxG1Tol = kNotRead, g1Tol = kNotRead, sharpnessTol = kNotRead, triggerGap = kNotRead;
  short adjustPCurve = -1;

  void Read(ZIMHealRecordReader& ioReader, ZIMQRXStream& ioStream);
  void ApplyTo(ZIMGenericHealing& ioHealing) const;
};

// Each Take consumes the next objects of the input list, so the groups must stay in the order in
// which they were declared. With 2 G1 scar edges, 1 keep edge and 3 faces, the shell is object 1,
// the scar edges are 2 and 3, the keep edge is 4 and the faces are 5 to 7.
void GenHealRecord::Read(ZIMHealRecordReader& ioReader, ZIMQRXStream& ioStream) {
  shell = ioReader.Take<ZIMShell>(1);
  g0ScarEdges = ioReader.Take<ZIMEdge>(ioReader.ReadCount("G0ScarEdgesSize"));
  g1ScarEdges = ioReader.Take<ZIMEdge>(ioReader.ReadCount("G1ScarEdgesSize"));
  frozenEdges = ioReader.Take<ZIMEdge>(ioReader.ReadCount("FrozEdgesSize"));
  keepEdges = ioReader.Take<ZIMEdge>(ioReader.ReadCount("KeepEdgesSize"));
  scarVertices = ioReader.Take<ZIMVertex>(ioReader.ReadCount("ScarVerticesSize"));
  faces = ioReader.Take<ZIMFace>(ioReader.ReadCount("FacesSize"));
  // The flags come in pairs for each face, geometry before type, as WriteInput puts them.
  for (int i = 1; i <= faces.Size(); ++i) {
    isGeometryFree.Append(ioReader.ReadFlag("", false));
    isTypeFree.Append(ioReader.ReadFlag("", false));
  }
  ioStream.ReadBoolean("WithHG", withBaseHealing);
  ioStream.ReadBoolean("GlobalHealingG0", globalG0);
  ioStream.ReadBoolean("GlobalHealingG1", globalG1);
  ioStream.ReadBoolean("FreezeBody", freezeBody);
  ioStream.ReadDouble("MaxG0Tol", maxG0Tol);
  ioStream.ReadDouble("MaxG1Tol", maxG1Tol);
  ioStream.ReadDouble("G1Tol", g1Tol);
  ioStream.ReadDouble("SharpnessTol", sharpnessTol);
  ioStream.ReadDouble("EdgTriggerGap", triggerGap);
  ioStream.ReadShort("AdjustPCrv", adjustPCurve);
  ioReader.Close();
}

void GenHealRecord::ApplyTo(ZIMGenericHealing& ioHealing) const {
  for (ZIMEdge* edge : g0ScarEdges) ioHealing.AddG0ScarEdge(edge);
  // Scar edges go in before the global modes, because AddG1ScarEdge ignores an edge once such a
  // mode is set.
  for (ZIMEdge* edge : g1ScarEdges) ioHealing.AddG1ScarEdge(edge);
  for (ZIMEdge* edge : frozenEdges) ioHealing.AddFrozenEdge(edge);
  for (ZIMEdge* edge : keepEdges) ioHealing.KeepEdgeSharpness(edge);
  for (ZIMVertex* vertex : scarVertices) ioHealing.AddG0ScarVertex(vertex);
  for (int i = 1; i <= faces.Size(); ++i) ioHealing.SetFace(faces[i], isGeometryFree[i], isTypeFree[i]);

  if (!freezeBody) ioHealing.SetFreezeOff();
  if (globalG0) ioHealing.SetGlobalHealing(ZIMGenericHealing::kGlobalG0);
  if (globalG1) ioHealing.SetGlobalHealing(ZIMGenericHealing::kGlobalG1);
  // An option that was not given must not be set. For the G1 and sharpness tolerances even a call
  // with -1 would throw in secure mode.
  if (maxG0Tol > 0) ioHealing.SetMaxG0Tolerance(maxG0Tol);
  if (maxG1Tol > 0) ioHealing.SetMaxG1Tolerance(maxG1Tol);
  if (g1Tol > 0) ioHealing.SetG1Tolerance(g1Tol);
  if (sharpnessTol > 0) ioHealing.SetSharpnessTolerance(sharpnessTol);
  if (triggerGap > 0) ioHealing.SetEdgeGapTriggerValue(triggerGap);
  ioHealing.SetAdjustPCurve(adjustPCurve);
}

}  // namespace

ZIMGenericHealing* ZIMLoadGenHeal(ZIMQRXStream& ioStream) {
  ZIMHealRecordReader reader(ioStream);
  ZIM_RETURN_IF_NULL(reader.Open(kRecordVersion), nullptr);
  GenHealRecord record;
  record.Read(reader, ioStream);
  // Checked before the lists are used, as First() below needs the shell to be there.
  ZIM_RETURN_IF_NULL(reader.IsSound(), nullptr);

  ZIMGeoFactory* factory = reader.GetFactory();
  auto healing = ZIMCreateGenericHealing(factory, reader.GetTopData(), reader.GetBody(), record.shell.First());
  // Has to precede ApplyTo, since the tolerance setters forward their values only to a base
  // healing that is already set.
  if (record.withBaseHealing) healing->SetBaseHealing(ZIMGetBaseHealing(factory, reader.GetTopData(), nullptr));
  record.ApplyTo(*healing);
  reader.DeclareInputs(*healing);
  // Ownership passes to the caller.
  return healing.release();
}

const char* ZIMGenHealOpeImp::GetDefaultOperatorId() { return kGenHealId; }

ZIMExtQRXReplay* ZIMGenHealOpeImp::IsRecordable(short& oLevel, short& oVersion) {
  return ZIMPLVImplFactory::CreateForRecord(oLevel, oVersion);
}

// The order here is the one that GenHealRecord::Read expects: shell, G1 scar edges, keep edges,
// faces. The groups that cannot be declared have a count of zero and take no place in between.
void ZIMGenHealOpeImp::RequireDefinitionOfInputAndOutputObjects() {
  AddInputBody(_BodyToHeal);
  AddInputObject(_ShellToHeal);
  AddInputObjects(_InputG1ScarEdges, _InputKeepEdges);
  for (const InputFace& input : _InputFaces) AddInputObject(input.face);
  ZIMExtTopOperator::RequireDefinitionOfInputAndOutputObjects();
}

void ZIMGenHealOpeImp::WriteInput(ZIMQRXStream& ioStream) {
  ZIMExtTopOperator::WriteInput(ioStream);
  // The header opened here must be closed after the last field, so new fields belong between the
  // two calls.
  const ZIMStreamHeader header = ioStream.OpenWriteStreamHeader();
  ioStream.WriteShort("iVersion", kRecordVersion);
  // Three of the groups cannot be declared, and are always empty.
  ioStream.WriteLong("InputG0ScarEdges", 0);
  ioStream.WriteLong("InputG1ScarEdges", _InputG1ScarEdges.Size());
  ioStream.WriteLong("InputFrozEdges", 0);
  ioStream.WriteLong("InputKeepEdges", _InputKeepEdges.Size());
  ioStream.WriteLong("InputScarVertices", 0);
  ioStream.WriteLong("InputFaces", static_cast<ZIMLONG32>(_InputFaces.size()));
  for (const InputFace& input : _InputFaces) {
    ioStream.WriteBoolean("", input.isGeometryFree);
    ioStream.WriteBoolean("", input.isTypeFree);
  }
  // Only the presence of a base healing is recorded. The loader creates a new one and gives it the
  // options again.
  ioStream.WriteBoolean("WithHG", _BaseHealing != nullptr);
  ioStream.WriteBoolean("GlobalHealingG0", _GlobalHealingG0);
  ioStream.WriteBoolean("GlobalHealingG1", _GlobalHealingG1);
  ioStream.WriteBoolean("FreezeBody", _FreezeBody);
  // Tolerances are written even when they were not given, as -1, which keeps the sequence of
  // fields the same in each record.
  ioStream.WriteDouble("MaxG0Tol", _MaxG0Tol);
  ioStream.WriteDouble("MaxG1Tol", _MaxG1Tol);
  ioStream.WriteDouble("G1Tol", _G1Tol);
  ioStream.WriteDouble("SharpnessTol", _SharpnessTol);
  ioStream.WriteDouble("EdgTriggerGap", _EdgTriggerGap);
  ioStream.WriteShort("AdjustPCrv", _AdjustPCrv);
  ioStream.CloseWriteStreamHeader(header);
}

void ZIMGenHealOpeImp::Dump(ZIMQRXOutput& ioOut) {
  ZIM_RETURN_IF_NULL(_ShellToHeal);
  ioOut << "Operator ZIMGenericHealing\n";
  ZIMExtTopOperator::Dump(ioOut);
  ioOut << "- Shell : " << _ShellToHeal->GetTag() << "\n";
}
