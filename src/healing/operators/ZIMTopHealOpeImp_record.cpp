/*
 * Saves the input of a healing operator to a stream and builds a new operator from such a stream.
 * WriteInput writes counts, flags and points under a version number. ZIMLoadTopHeal goes the other
 * way: TopHealRecord reads the header, takes the objects by count, and then passes options and
 * objects to a fresh operator. The objects carry no label here, so
 * RequireDefinitionOfInputAndOutputObjects and TopHealRecord::Read have to keep the same order.
 * Dump writes the same input as text.
 */
#include <utility>

#include "base/faults.h"
#include "geometry/ZIMSurface.h"
#include "healing/model/dump_output.h"
#include "healing/operators/ZIMHealRecordReader.h"
#include "healing/operators/ZIMTopHealOpeImp.h"
#include "healing/operators/healing_loaders.h"
#include "healing/operators/operator_helpers.h"
#include "replay/ZIMPLVImplFactory.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"

namespace {

// A record holds a field if its version is at least the one named here. A version 3 record, for
// instance, has FreezeBody and KeepFPC but no mode flags.
constexpr short kVersionWithFreeze = 2;
constexpr short kVersionWithKeepFPC = 3;
constexpr short kVersionWithModes = 4;
constexpr short kVersionWithFlexibleMode = 5;
constexpr short kVersionWithTargets = 6;
// Goes into new records and is also what the loader passes to Open, so a new field needs a new
// constant and this one moved to it.
constexpr short kRecordVersion = kVersionWithTargets;

// Reads the flags in the order of WriteInput. An option that an older record lacks keeps the value
// that ZIMTopHealOptions gave it.
ZIMTopHealOptions ReadOptions(ZIMHealRecordReader& ioReader) {
  ZIMTopHealOptions options;
  const auto read = [&](const char* label, bool& flag) { flag = ioReader.ReadFlag(label, flag); };
  const short version = ioReader.GetVersion();
  read("GlobalHealing", options.globalHealing);
  if (version >= kVersionWithFreeze) read("FreezeBody", options.freezeBody);
  if (version >= kVersionWithKeepFPC) read("KeepFPC", options.keepFPC);
  // Versions 1 to 3 end here, and the reads below would run past their flags.
  if (version < kVersionWithModes) return options;

  read("HealFreeBorders", options.healFreeBorders);
  read("HealEdgesOnly", options.healEdgesOnly);
  read("STEPMode", options.stepMode);
  read("SASMode", options.sasMode);
  // The last two changed places from one version to the next.
  if (version >= kVersionWithTargets) read("FlexibleMode", options.flexibleMode);
  read("3DSketcherMode", options.sketcherMode);
  // The test is for equality because a version 6 record has already given this flag above, and a
  // version 4 record has none.
  if (version == kVersionWithFlexibleMode) read("FlexibleMode", options.flexibleMode);
  return options;
}

// The setters take no argument, so an option is passed on only where it calls for a change.
// FreezeBody and HealFreeBorders are tested for false, since the calls used for them turn
// something off. Nothing here undoes an earlier setting, which is why the operator should be a new
// one.
void ApplyOptions(const ZIMTopHealOptions& iOptions, ZIMTopHealOperator& ioHealing) {
  if (iOptions.globalHealing) ioHealing.SetGlobalHealing();
  if (!iOptions.freezeBody) ioHealing.SetFreezeOff();
  if (iOptions.keepFPC) ioHealing.KeepForeignPCurvesOfBorderEdges();
  if (!iOptions.healFreeBorders) ioHealing.SetNoHealForFreeBorders();
  if (iOptions.healEdgesOnly) ioHealing.SetHealEdgesOnly();
  if (iOptions.stepMode) ioHealing.SetExternalDataMode();
  if (iOptions.sasMode) ioHealing.SetSharpAndSmoothMode();
  if (iOptions.sketcherMode) ioHealing.Set3DSketcherMode();
  if (iOptions.flexibleMode) ioHealing.SetFlexibleMode();
}

// Holds a whole record before an operator exists, so a bad record can be refused without creating
// one. The lists targetVertices, targets and initialPoints run in parallel: the same index in the
// three describes one target.
struct TopHealRecord {
  ZIMTopHealOptions options;
  ZIMListPtrZIMShell shell;
  ZIMListPtrZIMEdge scarEdges, frozenEdges;
  ZIMListPtrZIMVertex scarVertices, targetVertices;
  ZIMListPtrZIMSurface flexibleSurfaces;
  ZIMList<ZIMMathPoint> targets, initialPoints;

  /// False when its counts of targets disagree.
  bool Read(ZIMHealRecordReader& ioReader);
  void ApplyTo(ZIMTopHealOperator& ioHealing) const;
};

bool TopHealRecord::Read(ZIMHealRecordReader& ioReader) {
  const int nbScarEdges = ioReader.ReadCount("ScarEdgesSize");
  const int nbFrozenEdges = ioReader.ReadCount("FrozEdgesSize");
  const int nbScarVertices = ioReader.ReadCount("ScarVerticesSize");
  options = ReadOptions(ioReader);

  // Records before version 6 do not say whether a shell was given, so the presence of objects
  // stands for it.
  bool hasShell = ioReader.HasObjects();
  int nbSurfaces = 0, nbTargets = 0;
  if (ioReader.GetVersion() >= kVersionWithTargets) {
    hasShell = ioReader.ReadFlag("ShellIsGiven", true);
    nbSurfaces = ioReader.ReadCount("FlexSurfsSize");
    nbTargets = ioReader.ReadCount("VtxWithTPsSize");
    // WriteInput writes one size under these three labels. If they differ, the points cannot be
    // paired with vertices, and the read stops with the record half filled; the caller must then
    // drop it.
    if (ioReader.ReadCount("InputTPsSize") != nbTargets || ioReader.ReadCount("OrigMPsSize") != nbTargets) return false;
    // Target and initial points alternate in the stream. Two targets give target 1, initial 1,
    // target 2, initial 2, so reading one list after the other would mix them up.
    while (targets.Size() < nbTargets) {
      targets.Append(ioReader.ReadPoint());
      initialPoints.Append(ioReader.ReadPoint());
    }
  }
  ioReader.Close();

  // These calls follow the order in which the input objects were declared. A count of zero takes
  // none and leaves its list empty.
  shell = ioReader.Take<ZIMShell>(hasShell ? 1 : 0);
  scarEdges = ioReader.Take<ZIMEdge>(nbScarEdges);
  frozenEdges = ioReader.Take<ZIMEdge>(nbFrozenEdges);
  scarVertices = ioReader.Take<ZIMVertex>(nbScarVertices);
  flexibleSurfaces = ioReader.Take<ZIMSurface>(nbSurfaces);
  targetVertices = ioReader.Take<ZIMVertex>(nbTargets);
  return true;
}

void TopHealRecord::ApplyTo(ZIMTopHealOperator& ioHealing) const {
  ApplyOptions(options, ioHealing);
  for (ZIMEdge* edge : scarEdges) ioHealing.AddScarEdge(edge);
  for (ZIMEdge* edge : frozenEdges) ioHealing.AddFrozenEdge(edge);
  for (ZIMVertex* vertex : scarVertices) ioHealing.AddScarVertex(vertex);
  if (!flexibleSurfaces.IsEmpty()) ioHealing.SetFlexibleSurfaces(flexibleSurfaces);
  // The lists count from 1, and the three have the length nbTargets that Read checked.
  for (int i = 1; i <= targets.Size(); ++i) ioHealing.SetTargetPoint(targetVertices[i], targets[i], initialPoints[i]);
}

}  // namespace

// Returns null if the record cannot be opened, read or found sound, or if it has no shell outside
// sketcher mode. Otherwise the caller receives the operator through release() and owns it.
ZIMTopHealOperator* ZIMLoadTopHeal(ZIMQRXStream& ioStream) {
  ZIMHealRecordReader reader(ioStream);
  TopHealRecord record;
  // The order matters: Read needs an open reader, and IsSound comes last so that it is asked after
  // the objects have been taken.
  ZIM_RETURN_IF_NULL(reader.Open(kRecordVersion) && record.Read(reader) && reader.IsSound(), nullptr);
  ZIMShell* shell = record.shell.IsEmpty() ? nullptr : record.shell.First();
  ZIM_RETURN_IF_NULL(shell || record.options.sketcherMode, nullptr);

  auto healing = ZIMCreateTopHealOperator(reader.GetFactory(), reader.GetTopData(), reader.GetBody(), shell);
  record.ApplyTo(*healing);
  reader.DeclareInputs(*healing);
  return healing.release();
}

const char* ZIMTopHealOpeImp::GetDefaultOperatorId() { return kTopHealId; }

ZIMExtQRXReplay* ZIMTopHealOpeImp::IsRecordable(short& oLevel, short& oVersion) {
  return ZIMPLVImplFactory::CreateForRecord(oLevel, oVersion);
}

// The order of these calls is the order in which Read takes the objects back. Only the vertices of
// the targets are declared; their points travel in the header.
void ZIMTopHealOpeImp::RequireDefinitionOfInputAndOutputObjects() {
  AddInputBody(_Body);
  AddInputObject(_Shell);
  AddInputObjects(_ScarEdges, _FrozenEdges, _ScarVertices, _FlexibleSurfaces);
  for (const auto& [vertex, points] : _Targets) AddInputObject(vertex);
  ZIMExtTopOperator::RequireDefinitionOfInputAndOutputObjects();
}

// Writes the current layout only; older layouts are known to ReadOptions and Read alone.
void ZIMTopHealOpeImp::WriteInput(ZIMQRXStream& ioStream) {
  ZIMExtTopOperator::WriteInput(ioStream);
  const ZIMStreamHeader header = ioStream.OpenWriteStreamHeader();
  ioStream.WriteShort("iVersion", kRecordVersion);
  ioStream.WriteLong("ScarEdgesSize", _ScarEdges.Size());
  ioStream.WriteLong("FrozEdgesSize", _FrozenEdges.Size());
  ioStream.WriteLong("ScarVerticesSize", _ScarVertices.Size());
  ioStream.WriteBoolean("GlobalHealing", _Options.globalHealing);
  ioStream.WriteBoolean("FreezeBody", _Options.freezeBody);
  ioStream.WriteBoolean("KeepFPC", _Options.keepFPC);
  ioStream.WriteBoolean("HealFreeBorders", _Options.healFreeBorders);
  ioStream.WriteBoolean("HealEdgesOnly", _Options.healEdgesOnly);
  ioStream.WriteBoolean("STEPMode", _Options.stepMode);
  ioStream.WriteBoolean("SASMode", _Options.sasMode);
  // From version 6 on, this flag precedes 3DSketcherMode, and ReadOptions relies on that.
  ioStream.WriteBoolean("FlexibleMode", _Options.flexibleMode);
  ioStream.WriteBoolean("3DSketcherMode", _Options.sketcherMode);
  // Lets Read take one shell or none, as an operator in sketcher mode may have no shell.
  ioStream.WriteBoolean("ShellIsGiven", _Shell != nullptr);
  ioStream.WriteLong("FlexSurfsSize", _FlexibleSurfaces.Size());
  for (const char* label : {"VtxWithTPsSize", "InputTPsSize", "OrigMPsSize"})
    ioStream.WriteLong(label, _Targets.Size());
  // Walks _Targets just as the declaration of the inputs does. That shared order is what ties a
  // pair of points to its vertex, so _Targets must not change between the two.
  for (const auto& [vertex, points] : _Targets) {
    ioStream.WritePoint("", points.target);
    ioStream.WritePoint("", points.initial);
  }
  ioStream.CloseWriteStreamHeader(header);
}

void ZIMTopHealOpeImp::Dump(ZIMQRXOutput& ioOut) {
  // Without a body, or without a shell outside sketcher mode, nothing is written. The shell may
  // still be null below, so its tag goes through TagOf, while the body can be used directly.
  ZIM_RETURN_IF_NULL((_Shell || _Options.sketcherMode) && _Body);
  ioOut << "Operator ZIMTopHeal\n";
  ZIMExtTopOperator::Dump(ioOut);
  ioOut << "- Shell : " << TagOf(_Shell) << "\n- Part  : " << _Body->GetTag() << "\n";
  DumpTags(ioOut, "- Scar Edges : ", ZIMListPtrZIMGeometry::From(_ScarEdges));
  DumpTags(ioOut, "- Frozen Edges : ", ZIMListPtrZIMGeometry::From(_FrozenEdges));
  DumpTags(ioOut, "- Scar Vertices : ", ZIMListPtrZIMGeometry::From(_ScarVertices));

  const std::pair<const char*, bool> options[] = {
      {"- GlobalHealing   : ", _Options.globalHealing}, {"- FreezeBody      : ", _Options.freezeBody},
      {"- KeepFPC         : ", _Options.keepFPC},       {"- HealFreeBorders : ", _Options.healFreeBorders},
      {"- HealEdgesOnly   : ", _Options.healEdgesOnly}, {"- STEPMode        : ", _Options.stepMode},
      {"- SASMode         : ", _Options.sasMode},       {"- 3DSketcherMode  : ", _Options.sketcherMode},
      {"- FlexibleMode    : ", _Options.flexibleMode}};
  for (const auto& [label, isOn] : options) ioOut << label << TrueOrFalse(isOn) << "\n";

  DumpTags(ioOut, "- Flexible Surfs : ", _FlexibleSurfaces);
  ZIMListPtrZIMGeometry targetVertices;
  for (const auto& [vertex, points] : _Targets) targetVertices.Append(vertex);
  DumpTags(ioOut, "- Vtx avec TPs : ", targetVertices);
}
