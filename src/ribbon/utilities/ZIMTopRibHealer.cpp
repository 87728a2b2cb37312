/*
 * Prepares and runs the healing of one shell of a body around its scar vertices. Attributes serve
 * as marks: a marked vertex becomes a scar vertex, and input faces whose marks share a positive
 * number have the edges between their images frozen. Marks are removed as they are read, so what
 * they said lives on only in the healer's lists. Run first settles the shell, then the frozen
 * edges, then the scar edges, and hands all of them to the heal operator. MapScarVertices fills
 * the scar vertices from an older body instead, and has to come before Run to have an effect on
 * it.
 */
#include "ribbon/utilities/ZIMTopRibHealer.h"

#include <atomic>
#include <cstdint>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "frame/ZIMTopHealOperator.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

// ---- The mark ------------------------------------------------------------------------------------------------------

namespace {

/// The marks alive, of all threads: most runs mark nothing, and their healer then has no vertex to look at.
std::atomic<std::int64_t> gNbLiveMarks = 0;

std::unique_ptr<ZIMQRXAttribute> CreateVertexMark() { return std::make_unique<ZIMTopRibHealerAttr>(true, -1); }

// Registered at load, so that marks read back from anywhere find their class.
const ZIMQRXAttrId& gHealerAttrId =
    ZIMQRXAttrId::SecureInit("ZIMTopRibHealerAttr", "NoAppDef", &ZIMQRXAttribute::GetBaseId(), &CreateVertexMark);

// The cast in the loop is static because the attributes were asked for by this class's identifier.
std::vector<ZIMTopRibHealerAttr*> GetMarks(const ZIMGeometry* iObject) {
  std::vector<ZIMTopRibHealerAttr*> marks;
  for (ZIMQRXAttribute* attribute : iObject->GetAttributes(ZIMTopRibHealerAttr::ClassId()))
    marks.push_back(static_cast<ZIMTopRibHealerAttr*>(attribute));
  return marks;
}

// The marks are gathered into a separate vector first, so the removal does not disturb the list
// being walked.
void RemoveMarks(ZIMGeometry* ioObject) {
  for (ZIMTopRibHealerAttr* mark : GetMarks(ioObject)) ioObject->RemoveAttribute(mark);
}

/// The images, in the healed shell, of the body's marked faces, each with the number of one of its marks; the marks
/// are removed. False, reported, for a null face.
bool GatherMarkedImages(ZIMBody* iBody, ZIMQRXJournalList& iJournal, ZIMBody* iBodyToHeal, ZIMShell* iShellToHeal,
                        ZIMListPtrZIMFace& oImages, ZIMRawCollint& oNumbers) {
  ZIMListPtrZIMCell faces;
  if (iBody) iBody->GetAllCells(kFaceDimension, faces);
  for (ZIMCell* face : faces) {
    ZIM_RETURN_IF_NULL(face, false);
    const std::vector<ZIMTopRibHealerAttr*> marks = GetMarks(face);
    if (marks.empty()) continue;
    ZIMListPtrZIMGeometry lasts;
    iJournal.FindLasts(face, lasts, ZIMQRXJournalRequest::kImages);
    for (ZIMGeometry* last : lasts) {
      auto* image = ZIMCast<ZIMFace>(last);
      // A face of the input may have images in other shells of the body; edges frozen there would
      // not belong to the shell being healed.
      if (!image || ZIMTopTools::GetShell(image, iBodyToHeal) != iShellToHeal) continue;
      for (const ZIMTopRibHealerAttr* mark : marks) {
        // Marks made by SetHealingAttr carry -1 and name no edge, so they take no part in the
        // pairing.
        if (mark->GetNumber() < 1) continue;
        // Both lists grow together: number k belongs to image k. A face with marks 3 and 5 and one
        // image yields two entries, the same image with 3 and with 5.
        oImages.Append(image);
        oNumbers.Append(mark->GetNumber());
      }
    }
    // Done even when no image was kept, so that a later search does not find the marks again.
    RemoveMarks(face);
  }
  return true;
}

/// Two images left through the same edge: the edges between them stay as they are.
void FreezeEdgesBetweenSameNumbers(const ZIMListPtrZIMFace& iImages, const ZIMRawCollint& iNumbers,
                                   ZIMListPtrZIMEdge& ioFrozen) {
  for (int first = 1; first <= iImages.Size(); ++first) {
    for (int second = first + 1; second <= iImages.Size(); ++second) {
      // With the numbers 3, 5, 3 only the first and third images are compared. Zero and negative
      // numbers never match, not even each other.
      if (iNumbers[first] != iNumbers[second] || iNumbers[first] <= 0) continue;
      ZIMListPtrZIMCell shared;
      TopologicalBasic::GetCommonBorderCells(iImages[first], iImages[second], 1, shared);
      // The first shared cell decides for the pair: when it is not an edge, nothing is frozen
      // between these two images.
      if (shared.IsEmpty() || !ZIMCast<ZIMEdge>(shared.First())) continue;
      for (ZIMCell* cell : shared)
        if (auto* edge = ZIMCast<ZIMEdge>(cell)) ioFrozen.AppendIfAbsent(edge);
    }
  }
}

/// Withdraws the records that put the vertex on the faces, in each input body, of a host edge that it does not bound.
void UnsetRecordsOnFormerEdges(ZIMTopologicalOperator& ioOperator, ZIMVertex* iVertex, const ZIMListPtrZIMCell& iHosts,
                               const ZIMListPtrZIMCell& iBounded, const ZIMListPtrZIMBody& iInputBodies) {
  for (ZIMCell* host : iHosts) {
    auto* edge = ZIMCast<ZIMEdge>(host);
    // An edge that the vertex still bounds keeps its records; only hosts missing from iBounded are
    // treated.
    if (!edge || iBounded.Locate(edge)) continue;
    for (ZIMBody* body : iInputBodies) {
      ZIMListPtrZIMFace faces;
      TopologicalBasic::GetBnddFaces(edge, body, faces);
      for (ZIMFace* face : faces) ioOperator.UnsetCutting(face, edge, kSideUnknown, iVertex);
    }
  }
}

/// Withdraws the records of the edge on the faces and edges that host it.
void UnsetRecordsOfEdge(ZIMTopologicalOperator& ioOperator, ZIMEdge* iEdge) {
  ZIMListPtrZIMCell hosts;
  ioOperator.GetAllCellSupports(iEdge, hosts, true);
  for (ZIMCell* host : hosts) {
    if (auto* face = ZIMCast<ZIMFace>(host))
      ioOperator.UnsetCutting(face, iEdge);
    else if (auto* hostEdge = ZIMCast<ZIMEdge>(host))
      ioOperator.UnsetCutting(hostEdge, iEdge);
  }
}

}  // namespace

// The constructor and the destructor keep the live count in step, which IsAnyAlive relies on. Any
// further constructor would have to count as well.
ZIMTopRibHealerAttr::ZIMTopRibHealerAttr(bool iFlag, int iNumber) : _Flag(iFlag), _Number(iNumber) {
  // Relaxed order is enough: the counter is atomic, and no other data is published through it.
  gNbLiveMarks.fetch_add(1, std::memory_order_relaxed);
}

ZIMTopRibHealerAttr::~ZIMTopRibHealerAttr() { gNbLiveMarks.fetch_sub(1, std::memory_order_relaxed); }

// Only false is conclusive for a given body. True may come from a mark on an unrelated object or
// in another thread.
bool ZIMTopRibHealerAttr::IsAnyAlive() { return gNbLiveMarks.load(std::memory_order_relaxed) > 0; }

// The local static is initialised on the first call, so the identifier is usable even while other
// files are still running their static initialisers.
const ZIMQRXAttrId& ZIMTopRibHealerAttr::ClassId() {
  // The registry answers one identifier per name for the life of the process.
  static const ZIMQRXAttrId& id =
      ZIMQRXAttrId::SecureInit("ZIMTopRibHealerAttr", "NoAppDef", &ZIMQRXAttribute::GetBaseId(), &CreateVertexMark);
  return id;
}

// Marks with number -1, which counts as a scar mark on a vertex but never pairs faces. The answer
// comes from reading the attribute back.
bool ZIMTopRibHealer::SetHealingAttr(ZIMGeometry* iObject) {
  ZIM_RETURN_IF_NULL(iObject, false);
  iObject->PutAttribute(std::make_unique<ZIMTopRibHealerAttr>(true, -1));
  return iObject->GetAttribute(ZIMTopRibHealerAttr::ClassId()) != nullptr;
}

// The answer describes the object before the removal: true with iRemove means that it was marked
// and that the mark found has been taken off.
bool ZIMTopRibHealer::IsHealingAttrSet(ZIMGeometry* iObject, bool iRemove) {
  ZIM_RETURN_IF_NULL(iObject, false);
  ZIMQRXAttribute* mark = iObject->GetAttribute(ZIMTopRibHealerAttr::ClassId());
  if (!mark) return false;
  if (iRemove) iObject->RemoveAttribute(mark);
  return true;
}

// ---- The healer ----------------------------------------------------------------------------------------------------

ZIMTopRibHealer::ZIMTopRibHealer(ZIMGeoFactory* iFactory, ZIMTopData* iData, const ZIMListPtrZIMBody& iInputBodies,
                                 ZIMBody* iBodyToHeal)
    : _Factory(iFactory), _Data(iData), _InputBodies(iInputBodies), _BodyToHeal(iBodyToHeal) {
  (void)gHealerAttrId;
}

ZIMTopRibHealer::~ZIMTopRibHealer() = default;

// Null until Run has got as far as creating the operator.
ZIMBody* ZIMTopRibHealer::GetResult() const { return _Healing ? _Healing->GetResult() : nullptr; }

// The order matters. IsHealingNeeded sets the shell by which FindFrozenEdges filters images, and
// FindScarEdgesFromScarVers skips edges already frozen. The results of these two are ignored,
// since finding no edge is no failure. A return of 1 covers nothing to heal, no operator and an
// error raised by it; otherwise the operator's own code is returned.
int ZIMTopRibHealer::Run() {
  if (!IsHealingNeeded()) return 1;
  FindFrozenEdges();
  FindScarEdgesFromScarVers();

  _Healing = ZIMCreateTopHealOperator(_Factory, _Data ? *_Data : ZIMTopData(), _BodyToHeal, _ShellToHeal);
  ZIM_RETURN_IF_NULL(_Healing, 1);
  if (!_Freeze) _Healing->SetFreezeOff();
  // Withdraws the stale records before the operator runs on the body.
  if (_CleanBadLying) CleanBadLyingForScarVers();

  try {
    for (ZIMVertex* vertex : _ScarVertices) _Healing->AddScarVertex(vertex);
    for (ZIMEdge* edge : _ScarEdges) _Healing->AddScarEdge(edge);
    for (ZIMEdge* edge : _FrozenEdges) _Healing->AddFrozenEdge(edge);
    if (_KeepForeignPCurves) _Healing->KeepForeignPCurvesOfBorderEdges();
    return _Healing->Run();
  } catch (const ZIMError&) {
    ZIMQRXOutput::GetOut() << "TZO_HealerAnalysis : Error from TopHeal operator"
                           << "\n";
    return 1;
  }
}

// Reading consumes the marks: a second call on the same body finds nothing unless it was marked
// again. Vertices are appended, and the final test also counts those that oVertices already held.
bool ZIMTopRibHealer::GetVerListWithAttr(ZIMBody* iBody, ZIMListPtrZIMVertex& oVertices) {
  ZIM_RETURN_IF_NULL(iBody, false);
  // With no mark alive anywhere, no vertex of the body carries one: its vertices need not be gathered.
  if (!ZIMTopRibHealerAttr::IsAnyAlive()) return false;
  ZIMListPtrZIMCell cells;
  iBody->GetAllCells(kVertexDimension, cells);
  for (ZIMCell* cell : cells) {
    ZIM_RETURN_IF_NULL(cell, false);
    if (IsHealingAttrSet(cell, true)) oVertices.Append(ZIMCast<ZIMVertex>(cell));
  }
  return !oVertices.IsEmpty();
}

// Scar vertices already present, for instance from MapScarVertices, take precedence; the marks on
// the body are then neither read nor removed.
bool ZIMTopRibHealer::IsHealingNeeded() {
  ZIM_RETURN_IF_NULL(_BodyToHeal, false);
  if (_ScarVertices.IsEmpty()) GetVerListWithAttr(_BodyToHeal, _ScarVertices);

  // One cell chooses the shell for the whole run: the first scar vertex, else the first scar edge,
  // else the first frozen edge.
  ZIMCell* reference = nullptr;
  if (!_ScarVertices.IsEmpty())
    reference = _ScarVertices.First();
  else if (!_ScarEdges.IsEmpty())
    reference = _ScarEdges.First();
  else if (!_FrozenEdges.IsEmpty())
    reference = _FrozenEdges.First();
  // Without any cell to start from, a shell set beforehand is enough to heal.
  if (!reference) return _ShellToHeal != nullptr;

  // Replaces a shell set beforehand, and leaves null when none is found for the cell.
  _ShellToHeal = ZIMTopTools::GetShell(reference, _BodyToHeal);
  return _ShellToHeal != nullptr;
}

bool ZIMTopRibHealer::FindFrozenEdges() {
  ZIM_RETURN_IF_NULL(_Data && !_InputBodies.IsEmpty(), false);
  ZIMQRXJournalList* journal = _Data->GetJournal();
  ZIM_RETURN_IF_NULL(journal, false);

  for (ZIMBody* body : _InputBodies) {
    // The images of the marked faces, each with the tag of the edge through which a section left it.
    ZIMListPtrZIMFace images;
    // Fresh lists for each body: equal numbers on faces of two different input bodies are not
    // paired.
    ZIMRawCollint numbers;
    if (!GatherMarkedImages(body, *journal, _BodyToHeal, _ShellToHeal, images, numbers)) return false;
    if (images.Size() < 2 || numbers.Size() != images.Size()) continue;
    FreezeEdgesBetweenSameNumbers(images, numbers, _FrozenEdges);
  }
  return !_FrozenEdges.IsEmpty();
}

// An edge at a scar vertex becomes a scar edge when the gap of its curve exceeds the factory's
// resolution. With a resolution of 0.001, a gap of 0.02 qualifies and one of 0.0005 does not.
bool ZIMTopRibHealer::FindScarEdgesFromScarVers() {
  ZIM_RETURN_IF_NULL(_BodyToHeal && _Factory, false);
  const double resolution = _Factory->GetResolution();

  for (ZIMVertex* vertex : _ScarVertices) {
    ZIMListPtrZIMCell bounded;
    TopologicalBasic::GetBnddCells(vertex, _BodyToHeal, bounded);
    for (ZIMCell* cell : bounded) {
      auto* edge = ZIMCast<ZIMEdge>(cell);
      // An edge between two scar vertices is met from both ends but listed once. A frozen edge
      // never becomes a scar edge here, however wide its gap.
      if (!edge || _ScarEdges.Locate(edge) || _FrozenEdges.Locate(edge)) continue;
      ZIMEdgeCurve* curve = edge->GetCurve();
      ZIM_RETURN_IF_NULL(curve, false);
      if (curve->GetGap() > resolution) _ScarEdges.Append(edge);
    }
  }
  return !_ScarEdges.IsEmpty();
}

bool ZIMTopRibHealer::CleanBadLyingForScarVers() {
  ZIM_RETURN_IF_NULL(_Data && _Factory && _BodyToHeal && !_InputBodies.IsEmpty(), false);
  if (_ScarVertices.IsEmpty()) return true;

  ZIMTopologicalOperator topOperator(_Factory, *_Data, _BodyToHeal);
  for (ZIMVertex* vertex : _ScarVertices) {
    // Records that put the vertex on an input edge that it no longer bounds.
    ZIMListPtrZIMCell hosts;
    topOperator.GetAllCellSupports(vertex, hosts, true);
    ZIMListPtrZIMCell bounded;
    TopologicalBasic::GetBnddCells(vertex, _BodyToHeal, bounded);
    UnsetRecordsOnFormerEdges(topOperator, vertex, hosts, bounded, _InputBodies);
    // Records of the edges at the vertex.
    for (ZIMCell* cell : bounded) {
      if (auto* edge = ZIMCast<ZIMEdge>(cell)) UnsetRecordsOfEdge(topOperator, edge);
    }
  }
  return true;
}

// Finds the vertices that now stand where marked vertices of an older body stood, by following the
// faces around each one through the journal. A vertex that cannot be followed without ambiguity is
// left out, and the others go on. The marks on the older body are consumed.
bool ZIMTopRibHealer::MapScarVertices(ZIMBody* iOlderBody, ZIMQRXJournalList* iJournal) {
  ZIM_RETURN_IF_NULL(iOlderBody && iJournal && _Factory, false);
  ZIMListPtrZIMVertex marked;
  if (!GetVerListWithAttr(iOlderBody, marked)) return false;
  const double resolution = _Factory->GetResolution();

  for (ZIMVertex* vertex : marked) {
    ZIMListPtrZIMCell around;
    TopologicalBasic::GetAllBnddCell(vertex, iOlderBody, around);
    ZIMListPtrZIMFace faces;
    for (ZIMCell* cell : around)
      if (auto* face = ZIMCast<ZIMFace>(cell)) faces.Append(face);
    // A single face shares no edge with another, so there would be nothing to locate the vertex
    // by.
    if (faces.Size() < 2) continue;

    ZIMListPtrZIMFace images;
    for (ZIMFace* face : faces) {
      ZIMListPtrZIMGeometry lasts;
      iJournal->FindLasts(face, lasts, ZIMQRXJournalRequest::kImages);
      for (ZIMGeometry* last : lasts)
        if (auto* image = ZIMCast<ZIMFace>(last)) images.Append(image);
    }
    // Three faces with four images, one having been split, leave the vertex out.
    if (images.Size() != faces.Size()) continue;

    // The vertex is now one end of the only cell that all its faces share.
    ZIMListPtrZIMCell shared;
    for (int i = 1; i <= images.Size(); ++i)
      for (int j = i + 1; j <= images.Size(); ++j) {
        ZIMListPtrZIMCell common;
        TopologicalBasic::GetCommonBorderCells(images[i], images[j], 1, common);
        for (ZIMCell* cell : common) shared.AppendIfAbsent(cell);
      }
    // Three faces that meet pairwise along three different edges give three cells, and no single
    // edge to choose from.
    if (shared.Size() != 1) continue;
    auto* edge = ZIMCast<ZIMEdge>(shared.First());
    ZIM_RETURN_IF_NULL(edge, false);
    ZIMVertex* start = edge->GetStartVertex();
    ZIMVertex* end = edge->GetEndVertex();
    ZIM_RETURN_IF_NULL(start && end && vertex->GetMacroPoint() && start->GetMacroPoint() && end->GetMacroPoint(),
                       false);
    // The position picks the end of the edge. The start is tried first, and a vertex farther than
    // the resolution from both ends is dropped.
    const ZIMMathPoint point = vertex->GetMathPoint();
    if (point.DistanceTo(start->GetMathPoint()) < resolution)
      _ScarVertices.Append(start);
    else if (point.DistanceTo(end->GetMathPoint()) < resolution)
      _ScarVertices.Append(end);
  }
  // True needs at least two scar vertices, counting those present before the call. A single one
  // stays in the list although the answer is false.
  return _ScarVertices.Size() > 1;
}
