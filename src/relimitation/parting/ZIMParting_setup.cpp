// The set-up of the partings against the initial shell: one working body, the intersection, the typing of the pieces
// and the table of the edges that the partings cut.

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalItem.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/parting/parting_errors.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topology/ZIMWire.h"
#include "topops/ZIMTopCreateDomains.h"

namespace {

/// The type of a piece of a cut parting from its position against the initial body and, on its border, the sign of
/// its disconnectors against the parting's orientation. A parting that has none takes, in ioReference, the sign of
/// the first piece on the border; a piece inside, or a later sign that differs, then throws
/// "TopOpInPartingOrientation_ERR_6160". A piece left untyped throws "TopOpInLimitingVsInitialBody_ERR_6103".
int TypeOfCutPiece(short iPosition, short iSign, bool iIsOriented, short& ioReference) {
  int type = kPartingUnknown;
  if (iPosition == kPositionInside) {
    if (!iIsOriented) throw ZIMTopOpInError("TopOpInPartingOrientation_ERR_6160");
    type = kPartingIn;
  } else if (iPosition == kPositionOutside) {
    type = kPartingOut;
  } else if (iPosition == kPositionOnBorder) {
    if (!iIsOriented) {
      if (ioReference == 1 || ioReference == -1) {
        if (iSign != ioReference) throw ZIMTopOpInError("TopOpInPartingOrientation_ERR_6160");
      } else {
        ioReference = iSign;
      }
    }
    if (iSign * ioReference == 1) type = kPartingCross | kPartingIn;
    if (iSign * ioReference == -1) type = kPartingCross | kPartingOut;
  }
  if (type & kPartingUnknown) throw ZIMTopOpInError("TopOpInLimitingVsInitialBody_ERR_6103");
  return type;
}

/// Journal item of a duplicated parting face.
ZIMQRXJournal::Type DuplicationItem(int iReportKind) {
  return iReportKind == ZIMParting::kReportDuplicationAsCreation ? ZIMQRXJournal::kCreation
                                                                 : ZIMQRXJournal::kModification;
}

void ReportDuplication(ZIMQRXJournalList* ioJournal, int iReportKind, ZIMFace* iOld, ZIMFace* iNew) {
  if (!ioJournal) return;
  ioJournal->Report(DuplicationItem(iReportKind), ZIMListPtrZIMGeometry{iOld}, ZIMListPtrZIMGeometry{iNew});
}

/// Positions of test points against a volume, combined: the first counts, a differing one refines 0 to its side, and
/// opposite sides make the answer undetermined.
struct PositionVote {
  short position = kPositionUndetermined;
  bool hasAny = false;

  void Add(short iPosition) {
    if (!hasAny) {
      position = iPosition;
      hasAny = true;
      return;
    }
    if (iPosition == position || position == kPositionUndetermined) return;
    if (position == kPositionOnBorder && (iPosition == kPositionInside || iPosition == kPositionOutside))
      position = iPosition;
    else if (iPosition != kPositionOnBorder)
      position = kPositionUndetermined;
  }
  bool IsSided() const { return position == kPositionInside || position == kPositionOutside; }
};

}  // namespace

// ---- Bringing the shells into one body
// ---------------------------------------------------------------------------------

void ZIMParting::SetInitialData(ZIMBody* iBody, ZIMShell* iInitialShell, bool iInternal) {
  if (!iBody || !iInitialShell || _InitialShell) ThrowInternalError(kCodeImpossibleState);
  for (int index = 1; index <= GetNbPartings(); ++index) SetInitialData(index, iBody, iInitialShell);

  if (iBody == _WorkingBody && iInitialShell->IsInBody(_WorkingBody)) {
    _InitialShell = iInitialShell;
  } else {
    iInitialShell->Touch(iBody);
    const std::unique_ptr<ZIMSmartBodyDuplicator> duplicator =
        _WorkingBody->CreateSmartDuplicator(iBody, ZIMTopData(_Config, _Journal));
    ZIM_RETURN_IF_NULL(duplicator);
    duplicator->TransferTouch(true);
    duplicator->Run();
    _InitialShell = static_cast<ZIMShell*>(duplicator->GetDuplicatedDomain(iInitialShell));
    if (!_InitialShell) ThrowInternalError(kCodeImpossibleState);
    _IsInitialShellInternal = iInternal;
  }

  try {
    for (int index = 1; index <= GetNbPartings(); ++index) {
      Entry& entry = GetEntry(index);
      if (entry.smartCrossMode == kSmartCrossOnBoundary || !entry.shell) continue;
      std::vector<std::pair<ZIMFace*, ZIMFace*>> replaced;
      SeparateShells(_WorkingBody, _InitialShell, _Journal, _Config, entry.shell, &replaced);
      // The faces that the parting shared with the initial shell are now copies of its own.
      for (const auto& [original, copy] : replaced) ReplacePartingFace(index, original, copy);
    }
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
    ThrowPartingCannotBeUsed();
  }
}

void ZIMParting::ReplacePartingFace(int iIndex, ZIMFace* iOriginal, ZIMFace* iCopy) {
  for (int position = GetEntry(iIndex).firstFace; position <= GetLastFace(iIndex); ++position)
    if (_PartingFaces[position] == iOriginal) _PartingFaces[position] = iCopy;
}

void ZIMParting::SetInitialData(int iIndex, ZIMBody* iBody, ZIMShell* iInitialShell) {
  (void)iBody;
  (void)iInitialShell;
  Entry& entry = GetEntry(iIndex);
  if (entry.shell) ThrowInternalError(kCodeImpossibleState);
  ZIMShell* shell = ZIMTopTools::GetShell(_PartingFaces[entry.firstFace], entry.body);
  if (!shell) ThrowInternalError(kCodeImpossibleState);

  if (entry.body == _WorkingBody && shell->IsInBody(_WorkingBody)) {
    entry.shell = shell;
  } else {
    shell->Touch(entry.body);
    const std::unique_ptr<ZIMSmartBodyDuplicator> duplicator =
        _WorkingBody->CreateSmartDuplicator(entry.body, ZIMTopData(_Config, _Journal));
    ZIM_RETURN_IF_NULL(duplicator);
    duplicator->TransferTouch(true);
    duplicator->Run();
    entry.shell = static_cast<ZIMShell*>(duplicator->GetDuplicatedDomain(shell));
    if (!entry.shell) ThrowInternalError(kCodeImpossibleState);
    // The faces are now those of the copy.
    for (int position = entry.firstFace; position <= GetLastFace(iIndex); ++position)
      if (ZIMCell* copy = duplicator->GetDuplicatedCell(_PartingFaces[position]))
        _PartingFaces[position] = static_cast<ZIMFace*>(copy);
    _AreShellsDuplicated = true;
  }
  entry.body = _WorkingBody;
}

// ---- The intersection
// --------------------------------------------------------------------------------------------------

int ZIMParting::IntersectWithInitialShell(bool iDanglingMeansNone) {
  try {
    int count = 0;
    for (int index = 1; index <= GetNbPartings(); ++index)
      count += IntersectWithInitialShell(index, iDanglingMeansNone);
    _TypedCount = count;
    return count;
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
    ThrowPartingCannotBeUsed();
  }
}

int ZIMParting::IntersectWithInitialShell(int iIndex, bool iDanglingMeansNone) {
  Entry& entry = GetEntry(iIndex);
  if (entry.intersectionState != kIntersectionNotComputed) return entry.intersectionState;
  ZIM_RETURN_IF_NULL(_InitialShell && entry.shell && _WorkingBody, kMissesInitialShell);
  if (entry.smartCrossMode == kSmartCrossOnBoundary) return entry.intersectionState = kMeetsInitialShell;

  ZIMGeoFactory* factory = _WorkingBody->GetFactory();
  ZIMTopologicalOperator topOp(factory, ZIMTopData(_Config, _Journal), _WorkingBody);
  topOp.SetFreezeResultBody(false);
  std::vector<ZIMScar> scars;
  ZIMBody* result = topOp.IntersectShells(entry.shell, _InitialShell, _WorkingBody, _WorkingBody, scars);

  for (const ZIMScar& scar : scars) SaveIntersectionScar(scar.edges);
  const int danglingCount = RemoveDanglingScarPieces(topOp, entry.shell, scars);

  topOp.RecalculateTouched(_WorkingBody, entry.shell);
  topOp.RecalculateTouched(_WorkingBody, _InitialShell);
  if (result && result != _WorkingBody) {
    // The scars live on in the two shells' records; their own body goes.
    for (int position = result->GetNbDomains(); position >= 1; --position) {
      ZIMDomain* domain = result->GetDomain(position);
      for (int cell = domain->GetNbCells(); cell >= 1; --cell) domain->RemoveCell(domain->GetCell(cell));
      result->RemoveDomain(domain);
    }
    factory->Remove(result);
  }

  const int nbScars = static_cast<int>(scars.size());
  const bool meets = nbScars > 0 && !(iDanglingMeansNone && danglingCount == nbScars);
  entry.intersectionState = meets ? kMeetsInitialShell : kMissesInitialShell;
  if (entry.intersectionState == kMissesInitialShell && !entry.isUntil && _AreShellsDuplicated) {
    if (entry.body && entry.body->HasDomain(entry.shell)) entry.body->RemoveDomain(entry.shell);
    factory->Remove(entry.shell);
    entry.shell = nullptr;
  }
  return entry.intersectionState;
}

int ZIMParting::RemoveDanglingScarPieces(ZIMTopologicalOperator& ioOperator, ZIMShell* iPartingShell,
                                         const std::vector<ZIMScar>& iScars) {
  // A scar end that reaches no edge or vertex of the parting shell dangles inside a parting face: its pieces go back
  // up to where the scar meets the border.
  const auto isAnchored = [&](ZIMVertex* iVertex) {
    ZIMListPtrZIMCell supports;
    ioOperator.GetAllCellSupports(iVertex, supports);
    for (ZIMCell* support : supports)
      if (support && support->GetDimension() != kFaceDimension && iPartingShell->Contains(support)) return true;
    return false;
  };
  const auto unset = [&](ZIMEdge* iEdge) {
    ioOperator.UnsetCutting(iPartingShell, iEdge);
    ioOperator.UnsetCutting(_InitialShell, iEdge);
  };

  int danglingCount = 0;
  for (const ZIMScar& scar : iScars) {
    // A closed scar has no end to dangle: it cuts the parting face round a closed line.
    if (scar.startVertex && scar.startVertex == scar.endVertex) continue;
    const int nbEdges = scar.edges.Size();
    bool isWhollyDangling = false;
    // Backwards from the end vertex.
    ZIMVertex* vertex = scar.endVertex;
    int position = nbEdges;
    while (!isAnchored(vertex)) {
      if (position < 1) {
        isWhollyDangling = true;
        break;
      }
      ZIMEdge* edge = scar.edges[position--];
      if (edge->GetStartVertex() != vertex && edge->GetEndVertex() != vertex) ThrowInternalError(kCodeImpossibleState);
      vertex = edge->GetStartVertex() == vertex ? edge->GetEndVertex() : edge->GetStartVertex();
      unset(edge);
    }
    if (isWhollyDangling) {
      ++danglingCount;
      continue;
    }
    // Forwards from the start vertex, up to what the backward walk left.
    vertex = scar.startVertex;
    int forward = 1;
    while (!isAnchored(vertex) && forward <= position) {
      ZIMEdge* edge = scar.edges[forward++];
      if (edge->GetStartVertex() != vertex && edge->GetEndVertex() != vertex) ThrowInternalError(kCodeImpossibleState);
      vertex = edge->GetStartVertex() == vertex ? edge->GetEndVertex() : edge->GetStartVertex();
      unset(edge);
    }
  }
  return danglingCount;
}

void ZIMParting::SaveIntersectionScar(const ZIMListPtrZIMEdge& iEdges) {
  for (ZIMEdge* edge : iEdges) {
    if (!edge) continue;
    edge->AddRef();
    _ScarEdges.Append(edge);
  }
}

// ---- Cutting along the intersection
// ------------------------------------------------------------------------------------

void ZIMParting::DisconnectParting() {
  try {
    for (int index = 1; index <= GetNbPartings(); ++index)
      if (GetEntry(index).intersectionState == kMeetsInitialShell) DisconnectParting(index);
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
    ThrowPartingCannotBeUsed();
  }
}

void ZIMParting::DisconnectParting(int iIndex) {
  Entry& entry = GetEntry(iIndex);
  if (!_WorkingBody || !_InitialShell || !entry.shell || entry.intersectionState != kMeetsInitialShell)
    ThrowInternalError(kCodeImpossibleState);
  for (ZIMFace* face : entry.shell->GetFaces()) {
    ZIMFace* copy = face->SmartDuplicate(_WorkingBody, entry.shell);
    if (copy == face) continue;
    ReportDuplication(_Journal, entry.reportKind, face, copy);
    if (const int position = _PartingFaces.Locate(face)) _PartingFaces[position] = copy;
  }
  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config, _Journal), _WorkingBody);
  topOp.DisconnectShell(entry.shell, true);
}

void ZIMParting::DisconnectInitialEdges() {
  if (!_InitialShell) ThrowInternalError(kCodeImpossibleState);
  bool hasIntersected = false;
  for (const Entry& entry : _Partings) {
    if (entry.intersectionState != kMeetsInitialShell) continue;
    if (!entry.shell) ThrowInternalError(kCodeImpossibleState);
    hasIntersected = true;
  }
  if (!hasIntersected) ThrowInternalError(kCodeImpossibleState);

  for (ZIMFace* face : _InitialShell->GetFaces()) face->SmartDuplicate(_WorkingBody, _InitialShell, _Journal);
  if (_EdgeReportingJournal && _Journal) {
    _Journal->Duplicate(_EdgeReportingJournal);
    _EdgeReportingJournal->Tass();
  }

  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config, _Journal), _WorkingBody);
  if (_EdgeReportingJournal) {
    topOp.SetEdgeReporting(true);
    topOp.SetFaceReporting(false);
    topOp.SetJournal(_EdgeReportingJournal);
  }
  try {
    topOp.DisconnectShellEdges(_InitialShell, true);
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
    ThrowPartingCannotBeUsed();
  }

  UpdateCutPartingFaces();
  UpdateCuttingEdges();
}

void ZIMParting::UpdateCutPartingFaces() {
  for (int index = 1; index <= GetNbPartings(); ++index) {
    const Entry& entry = GetEntry(index);
    if (entry.intersectionState != kMeetsInitialShell) continue;
    if (entry.smartCrossMode == kSmartCrossOnBoundary)
      UpdateCutPartingFacesOnBoundary(index);
    else
      UpdateCutPartingFaces(index);
  }
}

// ---- Typing the pieces
// -------------------------------------------------------------------------------------------------

short ZIMParting::PositionOfUndeterminedFace(ZIMTopologicalOperator& ioOperator, ZIMFace* iFace) const {
  ZIMVolume* volume = _InitialShell->GetVolume(_WorkingBody);
  if (!volume) return kPositionUndetermined;
  PositionVote vote;
  // The free vertices of the face first; its free edges only when they did not settle it.
  for (ZIMVertex* vertex : iFace->GetVertices())
    if (!ioOperator.GetCellSupport(vertex)) vote.Add(ioOperator.CalculatePosition(volume, vertex->GetMathPoint()));
  if (!vote.IsSided()) {
    for (ZIMEdge* edge : iFace->GetEdges()) {
      if (ioOperator.GetCellSupport(edge)) continue;
      const ZIMCrvLimits limits = edge->GetLimits();
      const double middle = 0.5 * (limits.GetLowValue() + limits.GetHighValue());
      vote.Add(ioOperator.CalculatePosition(volume, edge->EvalPoint(ZIMCrvParam(middle))));
    }
  }
  return vote.IsSided() ? vote.position : kPositionUndetermined;
}

void ZIMParting::UpdateCutPartingFaces(int iIndex) {
  Entry& entry = GetEntry(iIndex);
  if (!entry.shell || !_WorkingBody) ThrowInternalError(kCodeImpossibleState);
  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config, _Journal), _WorkingBody);
  const bool isMixedCase = HasLevel(ZIMQRXVersionLevel_Ribbon_UpdateCutting_MixedVertexEdgeCase, _Config, "ZIMParting");
  const bool isOriented = entry.orientation == 1 || entry.orientation == -1;
  short reference = entry.orientation;

  const ZIMListPtrZIMFace faces = entry.shell->GetFaces();
  for (ZIMFace* face : faces) {
    if (_FaceRecords.Contains(face)) continue;
    short position = kPositionUndetermined;
    short sign = 0;
    // The group is of the parting shell; its position is read against the shell that its disconnectors lie on.
    const std::vector<ZIMFace*> group = topOp.PropagatePositionVsDisconnector(face, entry.shell, &position, &sign);
    if (group.empty()) ThrowInternalError(kCodeImpossibleState);
    if (position == kPositionUndetermined && isMixedCase) position = PositionOfUndeterminedFace(topOp, face);

    InsertFaces(ZIMListPtrZIMFace::From(group), TypeOfCutPiece(position, sign, isOriented, reference), iIndex);
  }
  if (!isOriented && (reference == 1 || reference == -1)) entry.orientation = reference;

  DismantlePartingShell(topOp, entry, true);
}

void ZIMParting::UpdateCutPartingFacesOnBoundary(int iIndex) {
  Entry& entry = GetEntry(iIndex);
  if (!entry.shell || !_WorkingBody) ThrowInternalError(kCodeImpossibleState);
  ZIMListPtrZIMFace onShell;
  ZIMListPtrZIMFace others;
  const ZIMListPtrZIMFace faces = entry.shell->GetFaces();
  for (int position = faces.Size(); position >= 1; --position)
    (_InitialShell->Contains(faces[position]) ? onShell : others).Append(faces[position]);

  for (ZIMFace* first : onShell) {
    for (ZIMFace* second : others) {
      ZIMListPtrZIMCell common;
      TopologicalBasic::GetCommonBorderCells(first, second, common);
      for (ZIMCell* cell : common)
        if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) SaveIntersectionScar(ZIMListPtrZIMEdge{edge});
    }
  }
  InsertFaces(onShell, kPartingCross | kPartingIn, iIndex);
  InsertFaces(others, kPartingOut, iIndex);
  for (ZIMFace* face : onShell) SetSupportFaceOnInitialShell(face, kPartingCross | kPartingIn, face);
  for (ZIMFace* face : others) SetSupportFaceOnInitialShell(face, kPartingOut, face);

  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config, _Journal), _WorkingBody);
  DismantlePartingShell(topOp, entry, false);
}

void ZIMParting::DismantlePartingShell(ZIMTopologicalOperator& ioOperator, Entry& ioEntry, bool iFromFactory) {
  ZIMShell* shell = ioEntry.shell;
  ioOperator.CleanDisconnectInfo(shell);
  for (int position = shell->GetNbCells(); position >= 1; --position) shell->RemoveCell(shell->GetCell(position));
  if (_WorkingBody->HasDomain(shell)) _WorkingBody->RemoveDomain(shell);
  if (iFromFactory) _WorkingBody->GetFactory()->Remove(shell);
  ioEntry.shell = nullptr;
}

void ZIMParting::InsertFaces(const ZIMListPtrZIMFace& iFaces, int iType, int iIndex) {
  if (iFaces.IsEmpty() || _FaceRecords.Contains(iFaces[1])) return;
  const Entry& entry = GetEntry(iIndex);
  ZIMShell* shell = _WorkingBody->CreateShell(entry.shell ? entry.shell->GetLocation() : ZIMLocation::kFull);
  _WorkingBody->AddDomain(shell);
  if (iType & kPartingIn)
    _Side1Shells.Append(shell);
  else if (iType & kPartingOut)
    _Side2Shells.Append(shell);
  else
    ThrowInternalError(kCodeImpossibleState);

  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config), _WorkingBody);
  for (ZIMFace* face : iFaces) {
    FaceRecord record;
    record.type = iType;
    record.partingIndex = iIndex;
    if (iType & kPartingCross) {
      int nbSupports = 0;
      ZIMCell* support = topOp.GetCellSupport(face, nullptr, &nbSupports);
      if (nbSupports == 1) record.supportFace = ZIMCast<ZIMFace>(support);
    }
    _FaceRecords.Insert(face, record);
    const short orientation = entry.shell ? entry.shell->GetCellOrientation(face) : 0;
    if (orientation == 0) ThrowInternalError(kCodeImpossibleState);
    shell->AddCell(face, orientation);
  }
}

// ---- The cutting edges
// -------------------------------------------------------------------------------------------------

/// The cutting edges met so far with their records, in the order met, and the orientations that their chaining takes.
struct ZIMParting::CuttingEdgeCollection {
  ZIMOrderedMap<ZIMEdge*, CuttingEdgeRecord> records;
  ZIMListPtrZIMCell edges;
  ZIMRawCollint orientations;
};

void ZIMParting::UpdateCuttingEdges() {
  ZIM_RETURN_IF_NULL(_WorkingBody);
  ZIMTopologicalOperator topOp(_WorkingBody->GetFactory(), ZIMTopData(_Config), _WorkingBody);
  CuttingEdgeCollection collection;
  CollectCuttingEdges(topOp, _Side2Shells, 1, collection);
  CollectCuttingEdges(topOp, _Side1Shells, -1, collection);
  if (collection.edges.IsEmpty()) return;
  ChainCuttingEdges(collection);
}

void ZIMParting::CollectCuttingEdges(ZIMTopologicalOperator& ioOperator, const ZIMListPtrZIMShell& iShells,
                                     int iPassFactor, CuttingEdgeCollection& ioCollection) {
  for (ZIMShell* shell : iShells) {
    for (int position = 1; position <= shell->GetNbCells(); ++position) {
      short faceOrientation = 1;
      ZIMFace* face = static_cast<ZIMFace*>(shell->GetCell(position, &faceOrientation));
      CollectCuttingEdgesOfFace(ioOperator, face, faceOrientation, iPassFactor, ioCollection);
    }
  }
}

void ZIMParting::CollectCuttingEdgesOfFace(ZIMTopologicalOperator& ioOperator, ZIMFace* iFace, short iFaceOrientation,
                                           int iPassFactor, CuttingEdgeCollection& ioCollection) {
  int index = 0;
  GetPartingShell(iFace, &index);
  const short partingOrientation = index > 0 ? GetEntry(index).orientation : 0;
  for (int loopIndex = 1; loopIndex <= iFace->GetNbLoops(); ++loopIndex) {
    ZIMLoop* loop = iFace->GetLoop(loopIndex);
    for (int use = 1; use <= loop->GetNbCells(); ++use) {
      short edgeOrientation = 1;
      ZIMEdge* edge = static_cast<ZIMEdge*>(loop->GetCell(use, &edgeOrientation));
      NoteCuttingEdge(ioOperator, edge, edgeOrientation * iFaceOrientation, partingOrientation, iPassFactor,
                      ioCollection);
    }
  }
}

void ZIMParting::NoteCuttingEdge(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge, int iLocalSign,
                                 short iPartingOrientation, int iPassFactor, CuttingEdgeCollection& ioCollection) {
  ZIMFace* support = SingleFaceSupport(ioOperator, iEdge);
  if (!support) return;
  const short supportOrientation = _InitialShell->GetCellOrientation(support);
  if (supportOrientation == 0) ThrowInternalError(kCodeImpossibleState);
  if (CuttingEdgeRecord* known = ioCollection.records.Find(iEdge)) {
    if (known->cell != support) ThrowInternalError(kCodeImpossibleState);
    if (known->orientation != iLocalSign * supportOrientation * iPassFactor * iPartingOrientation)
      known->orientation = 0;
    return;
  }
  CuttingEdgeRecord record;
  record.cell = support;
  record.orientation = static_cast<short>(iPartingOrientation * supportOrientation * iLocalSign);
  ioCollection.records.Insert(iEdge, record);
  ioCollection.orientations.Append(ioCollection.edges.IsEmpty() ? iLocalSign : 0);
  ioCollection.edges.Append(iEdge);
}

void ZIMParting::ChainCuttingEdges(CuttingEdgeCollection& ioCollection) {
  ZIMListPtrZIMDomain wires;
  const std::unique_ptr<ZIMTopCreateDomains> builder = ZIMCreateTopCreateDomains(
      _WorkingBody, ioCollection.edges, &ioCollection.orientations, wires, ZIMTopData(_Config));
  if (!builder) ThrowInternalError(kCodeImpossibleState);
  builder->RunOperator();
  if (wires.IsEmpty()) ThrowInternalError(kCodeImpossibleState);
  for (int rank = 1; rank <= wires.Size(); ++rank) {
    ZIMDomain* wire = wires[rank];
    if (!wire) ThrowInternalError(kCodeImpossibleState);
    for (int position = wire->GetNbCells(); position >= 1; --position) {
      ZIMEdge* edge = static_cast<ZIMEdge*>(wire->GetCell(position));
      CuttingEdgeRecord* record = ioCollection.records.Find(edge);
      if (!record) ThrowInternalError(kCodeImpossibleState);
      record->wireIndex = rank;
    }
    for (int position = 1; position <= wire->GetNbCells(); ++position) {
      ZIMEdge* edge = static_cast<ZIMEdge*>(wire->GetCell(position));
      _CuttingEdges.Insert(edge, *ioCollection.records.Find(edge));
    }
    for (int position = wire->GetNbCells(); position >= 1; --position) wire->RemoveCell(wire->GetCell(position));
    _WorkingBody->RemoveDomain(wire);
    _WorkingBody->GetFactory()->Remove(wire);
  }
}

ZIMFace* ZIMParting::SingleFaceSupport(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge) const {
  ZIMListPtrZIMCell supports;
  ioOperator.GetAllCellSupports(iEdge, supports);
  const auto isNoFace = [](ZIMCell* iCell) { return !iCell || iCell->GetDimension() != kFaceDimension; };
  const auto supportsAPartingFace = [this](ZIMCell* iCell) {
    for (const auto& [face, record] : _FaceRecords)
      if (record.supportFace == iCell) return true;
    return false;
  };
  // Of several supports, the faces are kept, and of several faces, those that support no parting face.
  if (supports.Size() > 1) supports.RemoveIf(isNoFace);
  if (supports.Size() > 1) supports.RemoveIf(supportsAPartingFace);
  if (supports.Size() != 1) return nullptr;
  ZIMFace* support = ZIMCast<ZIMFace>(supports[1]);
  if (!support || !_InitialShell->Contains(support)) ThrowInternalError(kCodeImpossibleState);
  return support;
}

// ---- Shared parting faces
// ----------------------------------------------------------------------------------------------

void ZIMParting::SmartDuplicatePartingFaces(int iMask, const ZIMListPtrZIMFace* iExcluded,
                                            ZIMQRXJournalList* iJournal) {
  ZIMQRXJournalList* journal = iJournal ? iJournal : _Journal;
  ZIMListPtrZIMFace faces;
  GetPartingFaces(iMask, faces);
  for (ZIMFace* face : faces) {
    if (iExcluded && iExcluded->Contains(face)) continue;
    if (journal) {
      ZIMListPtrZIMGeometry images;
      journal->FindLasts(face, images);
      if (images.IsEmpty()) {
        if (!face->IsInBody(_WorkingBody)) continue;
      } else {
        bool isItsOwnImage = true;
        for (ZIMGeometry* image : images)
          if (ZIMCast<ZIMFace>(image) && image != face) isItsOwnImage = false;
        if (!isItsOwnImage) continue;
      }
    }
    int index = 0;
    ZIMShell* shell = GetPartingShell(face, &index);
    if (index == 0) continue;
    const Entry& entry = GetEntry(index);
    if ((GetPartingFaceType(face) & kPartingIn) && entry.smartCrossMode == kSmartCrossOnBoundary) continue;

    ZIMFace* copy = face->SmartDuplicate(_WorkingBody, shell);
    if (copy == face) continue;
    ReportDuplication(journal, entry.reportKind, face, copy);
    if (entry.intersectionState != kMissesInitialShell) {
      const FaceRecord* record = _FaceRecords.Find(face);
      if (!record) ThrowInternalError(kCodeImpossibleState);
      const FaceRecord kept = *record;
      _FaceRecords.Remove(face);
      _FaceRecords.Insert(copy, kept);
    } else {
      const int position = _PartingFaces.Locate(face);
      if (position == 0) ThrowInternalError(kCodeImpossibleState);
      _PartingFaces[position] = copy;
    }
  }
}
