// The partings, their modes, orientations and tables, and the object's life.

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geoops/distance/ZIMDistanceMin.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"

namespace {

/// What a destroyed object holds in place of its partings.
constexpr int kDestroyedCount = -9999;

/// The plane of a parting given with one face whose surface is a plane; else null.
ZIMPlane* PlaneOfOneFace(const ZIMListPtrZIMFace& iFaces) {
  // Several faces have no single plane to offer, so they give null. List positions start at 1,
  // which makes iFaces[1] the first face.
  if (iFaces.Size() != 1) return nullptr;
  ZIMFace* face = iFaces[1];
  ZIM_RETURN_IF_NULL(face, nullptr);
  ZIMSurface* surface = face->GetSurface();
  ZIM_RETURN_IF_NULL(surface, nullptr);
  ZIMPlane* plane = ZIMCast<ZIMPlane>(surface->GetBasicSurface());
  // A planar basic surface is not enough: the face itself must also report that it is planar.
  return plane && face->IsPlanar() ? plane : nullptr;
}

}  // namespace

ZIMParting::ZIMParting(ZIMBody* iWorkingBody, ZIMBody* iPartingBody, const ZIMListPtrZIMFace& iFaces,
                       short iOrientation, ZIMQRXJournalList* iJournal, int iReportKind, bool iUntil,
                       int iSmartCrossMode, ZIMFilletCrossPartingLinker* iLinker)
    : _WorkingBody(iWorkingBody), _Journal(iJournal) {
  // Bad input ends the constructor quietly and leaves the object without partings, whereas Add
  // throws for a null parting body or an empty face list.
  ZIM_RETURN_IF_NULL(iWorkingBody && iPartingBody && !iFaces.IsEmpty());
  RegisterParting(iPartingBody, iFaces, iOrientation, iReportKind, iUntil, iSmartCrossMode, iLinker);
  Trace("ZIMParting : iPartingOri = ", iOrientation);
}

ZIMParting::~ZIMParting() {
  try {
    // CleanUp returns at once when the working body is already null, so an object that was cleaned
    // up explicitly beforehand goes through here without doing the work twice.
    CleanUp();
  } catch (const ZIMError&) {
    // A destructor never throws; what could not be cleaned stays in the factory.
  }
  _Partings.clear();
  _IsDestroyed = true;
}

// ---- Partings and set-up
// ---------------------------------------------------------------------------------------------

void ZIMParting::Add(ZIMBody* iPartingBody, const ZIMListPtrZIMFace& iFaces, short iOrientation, int iReportKind,
                     bool iUntil, int iSmartCrossMode, ZIMFilletCrossPartingLinker* iLinker) {
  if (!iPartingBody || iFaces.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  if (RegisterParting(iPartingBody, iFaces, iOrientation, iReportKind, iUntil, iSmartCrossMode, iLinker))
    Trace("ZIMParting : iOrientation = ", iOrientation);
}

// Stores one parting as an Entry plus a run of positions in two flat face lists shared by all
// partings. Returns false for the single null face, and in that case the entry and its face still
// count in the tables.
bool ZIMParting::RegisterParting(ZIMBody* iPartingBody, const ZIMListPtrZIMFace& iFaces, short iOrientation,
                                 int iReportKind, bool iUntil, int iSmartCrossMode,
                                 ZIMFilletCrossPartingLinker* iLinker) {
  Entry entry;
  entry.body = iPartingBody;
  entry.callerBody = iPartingBody;
  // Read before the faces are appended, so it is the position the first of them will take. With 3
  // faces already stored, the new parting starts at 4.
  entry.firstFace = _PartingFaces.Size() + 1;
  entry.orientation = iOrientation;
  entry.reportKind = iReportKind;
  entry.isUntil = iUntil;
  entry.smartCrossMode = iSmartCrossMode;
  _PartingFaces.Append(iFaces);
  // Both lists grow in step, so one position means the same parting in each. GetBodyOfPartingShell
  // relies on this when it compares a face against both lists at once.
  _CallerFaces.Append(iFaces);
  // A parting of one null face is registered without its plane, and nothing else is reset.
  const bool hasNullFace = iFaces.Size() == 1 && !iFaces[1];
  if (!hasNullFace) entry.plane = PlaneOfOneFace(iFaces);
  _Partings.push_back(entry);
  ZIM_RETURN_IF_NULL(!hasNullFace, false);

  // There is one linker for the whole object, so the latest registration decides what
  // IsCrossPartingOnBoundary hands back, whatever index is asked.
  _Linker = iLinker;
  // The value -1 is not the untyped mode, which is exactly 0. Until face records are filled again,
  // GetPartingShell therefore searches the emptied records and returns null.
  _TypedCount = -1;
  _AreShellsDuplicated = false;
  _RibTopOp = nullptr;
  _FaceRecords.RemoveAll();
  return true;
}

void ZIMParting::SetSoftwareConfiguration(ZIMSoftwareConfiguration* iConfig) {
  _Config = iConfig;
  // The flag is raised here but not lowered, so a later configuration without this level leaves it
  // on.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R17SP6, iConfig, "ZIMParting")) _HasCutEdgeTypeMemory = true;
}

// Call this after the last parting is added, because a successful RegisterParting sets the
// operator back to null.
void ZIMParting::SetRibTopOp(ZIMRibTopOp* iOperator) {
  if (!iOperator) ThrowRibbonInternalError();
  _RibTopOp = iOperator;
}

void ZIMParting::SetPrivateJournal(std::unique_ptr<ZIMQRXJournalList> iJournal) {
  // The raw pointer must be taken before the move, which leaves iJournal null. The assignment
  // after it destroys any journal owned before, and by then _Journal already points to the new
  // one.
  _Journal = iJournal.get();
  _OwnedJournal = std::move(iJournal);
}

void ZIMParting::SetPrivateJournal(ZIMQRXJournalList* iJournal) {
  // This overload takes no ownership. An owned journal is dropped unless it is the very one passed
  // in, since resetting it then would leave _Journal pointing to a destroyed object.
  if (_OwnedJournal.get() != iJournal) _OwnedJournal.reset();
  _Journal = iJournal;
}

bool ZIMParting::IsInitialised() const {
  ZIM_RETURN_IF_NULL(!_IsDestroyed, false);
  return _Config && _InitialShell;
}

// ---- Modes
// -------------------------------------------------------------------------------------------------------------

const ZIMParting::Entry& ZIMParting::GetEntry(int iIndex) const {
  // Parting indices run from 1 to the number of partings, and anything else throws, 0 included.
  // Methods that read through GetEntry inherit this check.
  if (iIndex < 1 || iIndex > static_cast<int>(_Partings.size())) ThrowInternalError(kCodeImpossibleState);
  return _Partings[static_cast<std::size_t>(iIndex - 1)];
}

ZIMParting::Entry& ZIMParting::GetEntry(int iIndex) {
  // Goes through the const overload to share its range check. Casting the const away is sound
  // because this overload runs on a non-const object.
  return const_cast<Entry&>(std::as_const(*this).GetEntry(iIndex));
}

int ZIMParting::GetNbPartings() const { return static_cast<int>(_Partings.size()); }

int ZIMParting::GetLastFace(int iIndex) const {
  // A parting ends just before the next one starts, and the last one ends with the list. For
  // partings of 3 and 2 faces, firstFace is 1 and 4, so the last positions are 4 - 1 = 3 and 5.
  return iIndex < GetNbPartings() ? GetEntry(iIndex + 1).firstFace - 1 : _PartingFaces.Size();
}

bool ZIMParting::IsPartingUntil() const { return IsPartingUntil(1); }

bool ZIMParting::IsPartingUntil(int iIndex) const { return GetEntry(iIndex).isUntil; }

// The test for an empty table must come before IsPartingUntil(1), which throws when there is no
// first parting.
bool ZIMParting::IsPartingUntilForced() const { return _IsUntilForced && !_Partings.empty() && IsPartingUntil(1); }

bool ZIMParting::IsSmartCrossParting(int iIndex) const {
  if (iIndex != kAnyParting) return GetEntry(iIndex).smartCrossMode != kPlainParting;
  for (const Entry& entry : _Partings)
    if (entry.smartCrossMode != kPlainParting) return true;
  return false;
}

bool ZIMParting::IsCrossPartingOnBoundary(int iIndex, ZIMFilletCrossPartingLinker** oLinker) const {
  // The linker is written whatever the answer, so a non-null *oLinker does not mean that the
  // parting crosses on a boundary.
  if (oLinker) *oLinker = _Linker;
  return GetEntry(iIndex).smartCrossMode == kSmartCrossOnBoundary;
}

// ---- Orientation
// -------------------------------------------------------------------------------------------------------

short ZIMParting::GetOrientation(int iIndex) const { return GetEntry(iIndex).orientation; }

void ZIMParting::SetOrientation(int iIndex, short iOrientation) {
  Entry& entry = GetEntry(iIndex);
  // An orientation of 0 has no sides to exchange yet, so the new value is simply stored, as it is
  // when nothing changes.
  if (entry.orientation == 0 || entry.orientation == iOrientation) {
    entry.orientation = iOrientation;
    return;
  }
  // The pieces that lie on the initial shell turn over, and so does the side beside them.
  ZIMListPtrZIMShell fromSide1;
  ZIMListPtrZIMShell fromSide2;
  // Gathers the shells of one side that hold a crossing piece of this parting. It returns false on
  // a null shell or face and changes neither side list itself.
  const auto collect = [&](const ZIMListPtrZIMShell& iShells, ZIMListPtrZIMShell& ioSet) {
    for (ZIMShell* shell : iShells) {
      ZIM_RETURN_IF_NULL(shell, false);
      for (ZIMFace* face : shell->GetFaces()) {
        ZIM_RETURN_IF_NULL(face, false);
        const FaceRecord* record = _FaceRecords.Find(face);
        // A shell is listed once, so that it leaves its list whole however many of its faces turn.
        if (record && record->partingIndex == iIndex && (record->type & kPartingCross)) ioSet.AppendIfAbsent(shell);
      }
    }
    return true;
  };
  // Both sides are gathered before either list changes, so a failure leaves lists, records and
  // orientation as they were.
  if (!collect(_Side1Shells, fromSide1) || !collect(_Side2Shells, fromSide2)) return;

  // The gathered shells change sides. With side 1 holding A and B, side 2 holding C, and A and C
  // to turn, side 1 becomes B and C and side 2 becomes A.
  _Side1Shells.Append(fromSide2);
  for (ZIMShell* shell : fromSide1) _Side1Shells.RemoveValue(shell);
  _Side2Shells.Append(fromSide1);
  for (ZIMShell* shell : fromSide2) _Side2Shells.RemoveValue(shell);

  for (auto& [face, record] : _FaceRecords) {
    if (record.partingIndex != iIndex || !(record.type & kPartingCross)) continue;
    // The else keeps a record from being turned twice: one that was In becomes Out and must not
    // then be read as Out. The type is replaced as a whole, so the crossing bit is written back
    // with it.
    if (record.type & kPartingIn)
      record.type = kPartingCross | kPartingOut;
    else if (record.type & kPartingOut)
      record.type = kPartingCross | kPartingIn;
  }
  // The cut-edge types remembered so far were found against the former orientation.
  _RememberedCutEdges.RemoveAll();
  _RememberedCutEdgeTypes.RemoveAll();
  // Stored last, after the pieces have turned. Had it been set before the early return above, a
  // second call with the same value would take the short way out and the pieces would never turn.
  entry.orientation = iOrientation;
}

short ZIMParting::GetRelativeOrientation(int iMode, ZIMFace* iFace) const {
  if (!iFace) ThrowInternalError(kCodeImpossibleState);
  int index = 0;
  // Both tests are needed, because GetPartingShell can set the index and still return a null shell
  // when the parting has none.
  if (GetPartingShell(iFace, &index) && index > 0) {
    const short orientation = GetEntry(index).orientation;
    // The side comes from the caller's iMode, not from the type of the face. A parting of
    // orientation 1 gives 1 for In and -1 for Out, and In wins if both bits are set.
    if (iMode & kPartingIn) return orientation;
    if (iMode & kPartingOut) return static_cast<short>(-orientation);
  }
  return kNoOrientation;
}

// ---- Faces, shells and cutting edges
// -----------------------------------------------------------------------------------

bool ZIMParting::IsUntypedMode() const { return _TypedCount == 0; }

int ZIMParting::GetPartingFaceType(ZIMFace* iFace) const {
  if (!iFace) return kPartingUnknown;
  if (const FaceRecord* record = _FaceRecords.Find(iFace)) return record->type;
  // In untyped mode there are no sides, so a listed parting face counts as Out.
  // GetPartingShellType and GetAllPartingShells treat the shells of the entries the same way.
  if (IsUntypedMode() && _PartingFaces.Contains(iFace)) return kPartingOut;
  return kPartingUnknown;
}

bool ZIMParting::IsPartingFace(ZIMFace* iFace, int* oType) const {
  const int type = GetPartingFaceType(iFace);
  if (oType) *oType = type;
  return type != kPartingUnknown;
}

int ZIMParting::GetPartingShellType(ZIMShell* iShell) const {
  if (!iShell) return kPartingUnknown;
  // The side lists carry the type: side 1 is In and side 2 is Out. GetPartingShell depends on the
  // same pairing when it goes from a face type to a list.
  if (_Side1Shells.Contains(iShell)) return kPartingIn;
  if (_Side2Shells.Contains(iShell)) return kPartingOut;
  if (IsUntypedMode())
    for (const Entry& entry : _Partings)
      if (entry.shell == iShell) return kPartingOut;
  return kPartingUnknown;
}

bool ZIMParting::IsPartingShell(ZIMShell* iShell, int* oType) const {
  const int type = GetPartingShellType(iShell);
  if (oType) *oType = type;
  return type != kPartingUnknown;
}

ZIMShell* ZIMParting::GetPartingShell(ZIMFace* iFace, int* oIndex) const {
  if (!iFace) return nullptr;
  // A count of -1 also comes this way, not just a positive one. The type in the record chooses the
  // list to search, so types and side lists must be kept in agreement, as SetOrientation does.
  if (_TypedCount != 0) {
    const FaceRecord* record = _FaceRecords.Find(iFace);
    if (!record) return nullptr;
    const auto search = [&](const ZIMListPtrZIMShell& iShells) -> ZIMShell* {
      for (ZIMShell* shell : iShells)
        if (shell && shell->Contains(iFace)) return shell;
      return nullptr;
    };
    ZIMShell* shell = nullptr;
    if (record->type & kPartingIn) shell = search(_Side1Shells);
    if (!shell && (record->type & kPartingOut)) shell = search(_Side2Shells);
    // The index is left alone when no shell is found, which is why callers set theirs to 0
    // beforehand.
    if (shell && oIndex) *oIndex = record->partingIndex;
    return shell;
  }
  // Without typing, the position in the flat list identifies the parting. A face listed in two
  // partings is answered with the first, and the index is set even if that entry has no shell.
  for (int index = 1; index <= GetNbPartings(); ++index) {
    for (int position = GetEntry(index).firstFace; position <= GetLastFace(index); ++position) {
      if (_PartingFaces[position] != iFace) continue;
      if (oIndex) *oIndex = index;
      return GetEntry(index).shell;
    }
  }
  return nullptr;
}

void ZIMParting::GetAllPartingShells(ZIMListPtrZIMShell& ioShells, int iMask) const {
  if (IsUntypedMode()) {
    // A mask of 0 asks for both sides. Untyped shells count as Out, so a mask with In alone adds
    // nothing.
    if (iMask != 0 && !(iMask & kPartingOut)) return;
    for (const Entry& entry : _Partings)
      if (entry.shell) ioShells.Append(entry.shell);
    return;
  }
  if (iMask == 0 || (iMask & kPartingIn)) ioShells.Append(_Side1Shells);
  if (iMask == 0 || (iMask & kPartingOut)) ioShells.Append(_Side2Shells);
}

int ZIMParting::GetNumParting(ZIMShell* iShell) const {
  // A null shell gives 0, but a shell that belongs to no parting throws, so the two cases are not
  // interchangeable for a caller.
  ZIM_RETURN_IF_NULL(iShell, 0);
  for (int index = 1; index <= GetNbPartings(); ++index)
    if (GetEntry(index).shell == iShell) return index;
  // A typed shell holds the pieces of one parting.
  if (_Side1Shells.Contains(iShell) || _Side2Shells.Contains(iShell)) {
    for (ZIMFace* face : iShell->GetFaces())
      if (const FaceRecord* record = _FaceRecords.Find(face)) return record->partingIndex;
  }
  ThrowInternalError(kCodeImpossibleState);
}

// The working body is given out only while there is an initial shell.
ZIMBody* ZIMParting::GetBodyOfInitialShell() const { return _InitialShell ? _WorkingBody : nullptr; }

ZIMBody* ZIMParting::GetBodyOfPartingShell(ZIMFace* iFace) const {
  int index = 0;
  GetPartingShell(iFace, &index);
  // The index is tested rather than the returned shell, since in untyped mode a face may be
  // matched while its entry has no shell. The outer loop stops once a parting is found.
  if (index == 0) {
    // A face of the caller's lists, as it was given.
    for (int i = 1; i <= GetNbPartings() && index == 0; ++i)
      for (int position = GetEntry(i).firstFace; position <= GetLastFace(i); ++position)
        if (_PartingFaces[position] == iFace || _CallerFaces[position] == iFace) index = i;
  }
  return index > 0 ? GetEntry(index).body : nullptr;
}

void ZIMParting::GetInitialPartingFaces(int iIndex, ZIMListPtrZIMFace& ioFaces, ZIMRawCollint& ioOrientations) const {
  const Entry& entry = GetEntry(iIndex);
  // Orientations are read in the shell that holds the parting's first face in the caller's body.
  // Without such a shell both lists stay as they were.
  ZIMShell* shell = ZIMTopTools::GetShell(_CallerFaces[entry.firstFace], entry.callerBody);
  if (!shell) return;
  for (int position = entry.firstFace; position <= GetLastFace(iIndex); ++position) {
    ZIMFace* face = _CallerFaces[position];
    ioFaces.Append(face);
    ioOrientations.Append(shell->GetCellOrientation(face));
  }
}

void ZIMParting::GetPartingFaces(int iMask, ZIMListPtrZIMFace& ioFaces) const {
  // With no records, the face list answers in untyped mode and only for a mask that has Out. Any
  // other case adds nothing.
  if (_FaceRecords.IsEmpty()) {
    if (_TypedCount == 0 && (iMask & kPartingOut)) ioFaces.Append(_PartingFaces);
    return;
  }
  for (const auto& [face, record] : _FaceRecords) {
    if (!(record.type & iMask)) continue;
    // For a parting that crosses on a boundary, pieces with the In bit are held back whatever the
    // mask.
    if ((record.type & kPartingIn) && GetEntry(record.partingIndex).smartCrossMode == kSmartCrossOnBoundary) continue;
    ioFaces.Append(face);
  }
}

void ZIMParting::GetPartingFaces(int iType, int iIndex, ZIMListPtrZIMFace& oFaces) const {
  oFaces.RemoveAll();
  // The type must be equal here, not just share a bit: a record of kPartingCross | kPartingIn is
  // not returned for kPartingIn. This overload also empties the list first, while the one with a
  // mask appends.
  for (const auto& [face, record] : _FaceRecords)
    if (record.type == iType && record.partingIndex == iIndex) oFaces.Append(face);
}

bool ZIMParting::IsCuttingEdge(ZIMEdge* iEdge, ZIMCell** oCell, short* oOrientation) const {
  const CuttingEdgeRecord* record = iEdge ? _CuttingEdges.Find(iEdge) : nullptr;
  if (!record) return false;
  if (oCell) *oCell = record->cell;
  if (oOrientation) *oOrientation = record->orientation;
  return true;
}

void ZIMParting::GetCuttingEdges(ZIMFace* iFace, ZIMListPtrZIMEdge& ioEdges, ZIMRawCollint* ioOrientations,
                                 ZIMRawCollint* ioGroupSizes) const {
  if (_CuttingEdges.IsEmpty()) return;
  int count = 0;
  int wire = 0;
  for (const auto& [edge, record] : _CuttingEdges) {
    if (record.cell != iFace) continue;
    // A change of wire closes the current group, so the edges of one wire must follow one another
    // in the table. Edges of wires 1, 1 and 2 give the sizes 2 and 1, the last being added after
    // the loop.
    if (count > 0 && record.wireIndex != wire && ioGroupSizes) {
      ioGroupSizes->Append(count);
      count = 0;
    }
    wire = record.wireIndex;
    ++count;
    ioEdges.Append(edge);
    if (ioOrientations) ioOrientations->Append(record.orientation);
  }
  if (ioGroupSizes) ioGroupSizes->Append(count);
}

bool ZIMParting::IsBorderOfPartingFace(ZIMCell* iCell) const {
  ZIM_RETURN_IF_NULL(iCell, false);
  for (const auto& [face, record] : _FaceRecords)
    if (face && iCell->IsOnBoundaryOf(face)) return true;
  return false;
}

ZIMFace* ZIMParting::GetSupportFaceOnInitialShell(ZIMFace* iFace, int* oType) const {
  const FaceRecord* record = iFace ? _FaceRecords.Find(iFace) : nullptr;
  if (!record) return nullptr;
  if (oType) *oType = record->type;
  return record->supportFace;
}

bool ZIMParting::SetSupportFaceOnInitialShell(ZIMFace* iFace, int iType, ZIMFace* iSupport) {
  // An existing record is updated, but none is created. The side lists do not follow the new type,
  // although GetPartingShell uses that type to choose the list it searches.
  FaceRecord* record = iFace ? _FaceRecords.Find(iFace) : nullptr;
  if (!record) return false;
  record->type = iType;
  record->supportFace = iSupport;
  return true;
}

ZIMFace* ZIMParting::GetConfusedPartingFace(ZIMFace* iFace, int* oType) const {
  ZIMFace* found = nullptr;
  for (const auto& [face, record] : _FaceRecords) {
    // The test on iFace keeps a null argument from matching records that have no support face. The
    // loop runs to its end, so the last match wins and *oType belongs to that same face.
    if (!iFace || record.supportFace != iFace) continue;
    found = face;
    if (oType) *oType = record.type;
  }
  return found;
}

ZIMFace* ZIMParting::GetOutPartingFace(ZIMFace* iFace, ZIMEdge* iEdge, ZIMShell** oShell, bool iSwap) const {
  ZIMFace* from = iFace;
  int type = GetPartingFaceType(iFace);
  // iFace may also be a face of the initial shell. The parting face that has it as support then
  // stands in for it, along with its type.
  if (type == kPartingUnknown) {
    from = GetConfusedPartingFace(iFace, &type);
    if (!from) return nullptr;
  }
  int wanted = kPartingCross | kPartingIn;
  int toFind = kPartingOut;
  // Normally the search goes from a crossing or In face to an Out neighbour. With iSwap and an Out
  // face it runs the other way; without iSwap, a face that is purely Out gives null.
  if (iSwap && (type & kPartingOut)) std::swap(wanted, toFind);
  if (!(type & wanted)) return nullptr;

  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iEdge, _WorkingBody, faces);
  for (ZIMFace* face : faces) {
    // The starting face also borders the edge and could match by itself, for instance a crossing
    // Out face when Out is sought.
    if (face == from) continue;
    if (!(GetPartingFaceType(face) & toFind)) continue;
    if (oShell) *oShell = GetPartingShell(face);
    return face;
  }
  return nullptr;
}

// ---- Maintenance
// -------------------------------------------------------------------------------------------------------

void ZIMParting::UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew) {
  if (_WorkingBody == iOld) {
    _WorkingBody = iNew;
    // Clearing the flag makes CleanUp leave the initial shell where it is once the working body
    // has been replaced.
    _IsInitialShellInternal = false;
  }
  for (Entry& entry : _Partings) {
    if (entry.body == iOld) entry.body = iNew;
    if (entry.callerBody == iOld) entry.callerBody = iNew;
  }
}

void ZIMParting::UpdateWithRemovedShell(ZIMShell* iShell) {
  for (Entry& entry : _Partings)
    if (entry.shell == iShell) entry.shell = nullptr;
  // Locate gives 0 for a shell that is not listed, which is no valid position and so skips the
  // removal.
  if (const int position = _Side1Shells.Locate(iShell)) _Side1Shells.RemovePosition(position);
  if (const int position = _Side2Shells.Locate(iShell)) _Side2Shells.RemovePosition(position);
}

void ZIMParting::CleanUp() {
  // A null working body marks an object already cleaned, or never given one, so repeated calls do
  // nothing.
  if (!_WorkingBody) return;
  ZIMGeoFactory* factory = _WorkingBody->GetFactory();
  ZIMTopologicalOperator topOp(factory, ZIMTopData(_Config), _WorkingBody);
  const auto cleanDisconnectInfo = [&](ZIMDomain* iDomain) {
    try {
      topOp.CleanDisconnectInfo(iDomain);
    } catch (const ZIMError& error) {
      // FilteredFlush decides which errors may be dropped here. The others go on to the caller,
      // and the rest of the clean-up is then not done.
      if (!FilteredFlush(error)) throw;
    }
  };

  // This must run while _Config and _WorkingBody are still set, as it returns early without the
  // first and tests edges against the second.
  ReleaseScarEdges(topOp);
  _FaceRecords.RemoveAll();
  _CuttingEdges.RemoveAll();

  // The bodies that hold these shells are found through the entries, so _Partings can be emptied
  // only afterwards.
  TakeTypedShellsOut(topOp);
  // Shells that were not duplicated stay in their bodies, and the entries merely forget them when
  // the table is cleared.
  if (_AreShellsDuplicated) {
    for (Entry& entry : _Partings) {
      if (!entry.shell) continue;
      cleanDisconnectInfo(entry.shell);
      if (entry.body && entry.body->HasDomain(entry.shell)) entry.body->RemoveDomain(entry.shell);
      entry.shell = nullptr;
    }
  }
  if (_IsInitialShellInternal && _InitialShell) {
    cleanDisconnectInfo(_InitialShell);
    RemoveInternalInitialShell();
  }

  _WorkingBody = nullptr;
  _InitialShell = nullptr;
  _EdgeReportingJournal = nullptr;
  _Config = nullptr;
  _RibTopOp = nullptr;
  _Linker = nullptr;
  if (_OwnedJournal) {
    // A journal lent by the caller keeps its pointer; an owned one is about to be destroyed, so
    // the pointer to it goes first.
    _Journal = nullptr;
    _OwnedJournal.reset();
  }
  _DistanceOperator.reset();

  _Partings.clear();
  _CallerFaces.RemoveAll();
  _PartingFaces.RemoveAll();
}

void ZIMParting::TakeTypedShellsOut(ZIMTopologicalOperator& ioOperator) {
  for (ZIMListPtrZIMShell* shells : {&_Side1Shells, &_Side2Shells}) {
    for (ZIMShell*& shell : *shells)
      for (Entry& entry : _Partings) {
        // The reference is set to null after a removal, so the remaining entries skip that shell.
        // RecalculateTouched needs the shell still in its body and therefore comes before
        // RemoveDomain.
        if (!shell || !entry.body || !entry.body->HasDomain(shell)) continue;
        ioOperator.RecalculateTouched(entry.body, shell);
        entry.body->RemoveDomain(shell);
        shell = nullptr;
      }
    shells->RemoveAll();
  }
}

void ZIMParting::ReleaseScarEdges(ZIMTopologicalOperator& ioOperator) {
  if (!_Config || _ScarEdges.IsEmpty()) return;
  for (ZIMEdge*& edge : _ScarEdges) {
    if (!edge) continue;
    if (edge->IsRemoved()) {
      // The factory took it already; only the reference is left to drop.
      edge->Release();
      edge = nullptr;
      continue;
    }
    // An edge outside the working body that nothing uses needs no topological work, so giving up
    // the reference is enough.
    if (!edge->IsInBody(_WorkingBody) && edge->GetUses().empty()) {
      edge->Release();
      edge = nullptr;
      continue;
    }
    // The vertices are fetched now because the edge can no longer be asked for them once it is
    // destroyed.
    ZIMVertex* start = edge->GetStartVertex();
    ZIMVertex* end = edge->GetEndVertex();
    if (start && end) {
      try {
        ioOperator.CleanDisconnectInfo(edge);
      } catch (const ZIMError& error) {
        if (!FilteredFlush(error)) throw;
      }
    }
    edge->Release();
    ioOperator.DestroyEdge(edge);
    if (start) ioOperator.DestroyVertex(start);
    // A closed edge has the same vertex at both ends, which must be destroyed once and not twice.
    if (end && end != start) ioOperator.DestroyVertex(end);
    edge = nullptr;
  }
  _ScarEdges.RemoveAll();
}

// Needs a non-null initial shell and working body, which CleanUp ensures by calling it before it
// clears them.
void ZIMParting::RemoveInternalInitialShell() {
  // Every domain of the working body that holds the volume the initial shell bounds goes, or the shell alone.
  ZIMVolume* volume = _InitialShell->GetVolume(_WorkingBody);
  if (!volume) {
    if (_WorkingBody->HasDomain(_InitialShell)) _WorkingBody->RemoveDomain(_InitialShell);
    return;
  }
  ZIMListPtrZIMDomain domains;
  // The domains are copied into a separate list first, so removing them from the body does not
  // disturb the loop.
  _WorkingBody->GetAllDomains(kFaceDimension, 3, domains);
  for (ZIMDomain* domain : domains)
    if (domain && (domain == _InitialShell || domain->Contains(volume))) _WorkingBody->RemoveDomain(domain);
}
