// Where the tracks of a ribbon on one support cross a shell, traced back to the track edges and the faces.

#include "ribbon/intersection/ZIMShellRibIntersect.h"

#include <optional>
#include <utility>

#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"

namespace {

/// The bodies and the wire that one intersection makes for itself, removed from the factory on every way out.
class Temporaries {
 public:
  explicit Temporaries(ZIMGeoFactory* iFactory) : _Factory(iFactory) {}
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;
  ~Temporaries() {
    _Factory->Remove(_Result, ZIMRemoveMode::kWithDependencies);
    _Factory->Remove(_ClonedWire, ZIMRemoveMode::kWithDependencies);
    _Factory->Remove(_WireBody, ZIMRemoveMode::kAlone);
    _Factory->Remove(_ShellBody, ZIMRemoveMode::kAlone);
  }

  ZIMBody*& ShellBody() { return _ShellBody; }
  ZIMBody*& WireBody() { return _WireBody; }
  /// Whatever the copy of the wire is, from the moment it is made.
  ZIMGeometry*& ClonedWire() { return _ClonedWire; }
  ZIMBody*& Result() { return _Result; }

 private:
  ZIMGeoFactory* _Factory;
  ZIMBody* _ShellBody = nullptr;
  ZIMBody* _WireBody = nullptr;
  ZIMGeometry* _ClonedWire = nullptr;
  ZIMBody* _Result = nullptr;
};

/// One crossing, before it becomes a ribbon contact.
struct Crossing {
  ZIMVertex* vertex = nullptr;
  ZIMEdge* track = nullptr;
  ZIMFace* face = nullptr;
};

/// The copy of the wire, which is what gets cut, held by the temporaries from the moment it is made; the journal leads
/// from the copies of its cells back to them. Null, after a report, when a copy cannot be had.
ZIMWire* CopyWire(ZIMGeoFactory* iFactory, ZIMWire* iWire, const ZIMListPtrZIMEdge& iEdges,
                  ZIMQRXJournalList& ioJournal, Temporaries& ioTemporaries) {
  ZIMCloneManager wireCopier(iFactory, ZIMCloneType::kShallow);
  ZIMListPtrZIMVertex vertices;
  const int nbVertices = iWire->IsClosed() ? iEdges.Size() : iEdges.Size() + 1;
  for (int index = 0; index < nbVertices; ++index) vertices.Append(iWire->GetVertex(index));
  wireCopier.Add(iWire);
  for (ZIMEdge* edge : iEdges) wireCopier.Add(edge);
  for (ZIMVertex* vertex : vertices) wireCopier.Add(vertex);
  wireCopier.Run();
  ioTemporaries.ClonedWire() = wireCopier.ReadImage(static_cast<ZIMGeometry*>(iWire));
  const auto reportClone = [&](ZIMCell* iCell) {
    ZIMGeometry* clone = wireCopier.ReadImage(static_cast<ZIMGeometry*>(iCell));
    ZIM_RETURN_IF_NULL(clone, false);
    clone->SetMode(ZIMObjectMode::kImplicit);
    wireCopier.WriteReport(&ioJournal, ZIMQRXJournal::kCreation, iCell);
    return true;
  };
  for (ZIMEdge* edge : iEdges)
    if (!reportClone(edge)) return nullptr;
  for (ZIMVertex* vertex : vertices)
    if (!reportClone(vertex)) return nullptr;
  ZIMWire* clonedWire = ZIMCast<ZIMWire>(ioTemporaries.ClonedWire());
  ZIM_RETURN_IF_NULL(clonedWire, nullptr);
  return clonedWire;
}

/// The isolated points come as one vertex domain each; together they are the result's one domain of points, of which
/// only the first vertex becomes a contact. Any other domain (an overlap) counts for itself, and is skipped; more than
/// one domain in all raises.
const ZIMDomain* FindPointDomain(const ZIMBody& iResult) {
  const ZIMDomain* points = nullptr;
  int nbDomains = 0;
  for (int index = 1; index <= iResult.GetNbDomains(); ++index) {
    const ZIMDomain* domain = iResult.GetDomain(index);
    const bool isPoint = domain && domain->IsATypeOf(kVertexInVolumeType);
    if (!isPoint || !points) ++nbDomains;
    if (isPoint && !points) points = domain;
  }
  if (nbDomains != 1) ThrowInternalError(kCodeBadArgument);
  return points;
}

/// The crossing at the first vertex of the points: the track edge and the face it comes from, and a copy of the vertex
/// that outlives the intersection. Nothing, after a report, when the vertex or its copy is missing.
std::optional<Crossing> ReadCrossing(ZIMGeoFactory* iFactory, const ZIMDomain& iPoints, ZIMQRXJournalList& iJournal,
                                     const ZIMListPtrZIMEdge& iTracks) {
  ZIMVertex* vertex = ZIMCast<ZIMVertex>(iPoints.GetCell(1));
  ZIM_RETURN_IF_NULL(vertex, std::nullopt);

  ZIMListPtrZIMGeometry origins;
  iJournal.FindFirsts(vertex, origins);
  Crossing crossing;
  for (ZIMGeometry* origin : origins) {
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(origin)) crossing.track = iTracks.Contains(edge) ? edge : nullptr;
    if (ZIMFace* face = ZIMCast<ZIMFace>(origin)) crossing.face = face;
  }
  if (!crossing.track) ThrowInternalError(kCodeBadArgument);

  ZIMCloneManager vertexCopier(iFactory, ZIMCloneType::kShallow);
  vertexCopier.Add(vertex);
  vertexCopier.Run();
  crossing.vertex = vertexCopier.ReadImage(vertex);
  ZIM_RETURN_IF_NULL(crossing.vertex, std::nullopt);
  crossing.vertex->SetMode(ZIMObjectMode::kImplicit);
  return crossing;
}

}  // namespace

ZIMShellRibIntersect::ZIMShellRibIntersect(ZIMShell* iShell, ZIMTopRib* iRibbon, int iSupport)
    : _Shell(iShell), _Rib(iRibbon), _Support(iSupport) {}

ZIMShellRibIntersect::~ZIMShellRibIntersect() {
  _Shell = nullptr;
  _Rib = nullptr;
  _Support = 0;
  _Faces.RemoveAll();
}

void ZIMShellRibIntersect::Run() {
  ZIM_RETURN_IF_NULL(_Shell && _Rib && _Rib->GetFactory());
  ZIMGeoFactory* factory = _Rib->GetFactory();
  ZIMListPtrZIMDomain wires;
  _Rib->CreateWiresWithTracks(wires, false, _Support, false);
  if (wires.Size() != 1) {
    for (ZIMDomain* wire : wires) factory->Remove(wire, ZIMRemoveMode::kAlone);
    ThrowInternalError(kCodeBadArgument);
  }
  ZIMDomain*& domain = wires[1];
  ZIM_RETURN_IF_NULL(domain);
  ZIMWire* wire = ZIMCast<ZIMWire>(domain);
  if (!wire) {
    factory->Remove(domain, ZIMRemoveMode::kAlone);
    ZIM_RETURN_IF_NULL(wire);
  }

  std::vector<std::unique_ptr<ZIMRibContact>> contacts;
  ZIMListPtrZIMFace faces;
  try {
    IntersectWire(wire, contacts, faces);
  } catch (...) {
    factory->Remove(wire, ZIMRemoveMode::kAlone);
    throw;
  }
  factory->Remove(wire, ZIMRemoveMode::kAlone);
  domain = nullptr;
  for (std::unique_ptr<ZIMRibContact>& contact : contacts) _Contacts.push_back(std::move(contact));
  _Faces.Append(faces);
}

void ZIMShellRibIntersect::GetResult(std::vector<std::unique_ptr<ZIMRibContact>>& oContacts) {
  oContacts.clear();
  for (std::unique_ptr<ZIMRibContact>& contact : _Contacts) oContacts.push_back(std::move(contact));
  _Contacts.clear();
}

void ZIMShellRibIntersect::GetConstructionFaces(ZIMListPtrZIMFace& oFaces) const {
  oFaces.RemoveAll();
  oFaces.Append(_Faces);
}

void ZIMShellRibIntersect::IntersectWire(ZIMWire* iWire, std::vector<std::unique_ptr<ZIMRibContact>>& ioContacts,
                                         ZIMListPtrZIMFace& ioFaces) {
  ZIM_RETURN_IF_NULL(_Shell && iWire && _Rib);
  ZIMGeoFactory* factory = _Rib->GetFactory();
  ZIM_RETURN_IF_NULL(factory);
  ZIMSoftwareConfiguration* config = _Rib->GetSoftwareConfiguration();
  ZIMQRXJournalList journal(config);
  const ZIMTopData data(config, &journal);
  Temporaries temporaries(factory);

  ZIMBody*& shellBody = temporaries.ShellBody();
  shellBody = factory->CreateBody();
  ZIM_RETURN_IF_NULL(shellBody);
  shellBody->AddDomain(_Shell);

  const ZIMListPtrZIMEdge edges = iWire->GetEdges();
  ZIMWire* clonedWire = CopyWire(factory, iWire, edges, journal, temporaries);
  if (!clonedWire) return;
  ZIMBody*& wireBody = temporaries.WireBody();
  wireBody = factory->CreateBody();
  ZIM_RETURN_IF_NULL(wireBody);
  wireBody->AddDomain(clonedWire);

  ZIMTopologicalOperator op(factory, data, wireBody);
  ZIMBody*& result = temporaries.Result();
  result = op.IntersectWireShell(clonedWire, _Shell, wireBody, shellBody);
  journal.Tass();
  if (!result) return;

  const ZIMDomain* points = FindPointDomain(*result);
  if (!points) return;
  const std::optional<Crossing> crossing = ReadCrossing(factory, *points, journal, edges);
  if (!crossing) return;
  ioContacts.push_back(_Rib->CreateRibContactFromVertexAndTrack(crossing->vertex, crossing->track, _Support));
  ioFaces.Append(crossing->face);
}
