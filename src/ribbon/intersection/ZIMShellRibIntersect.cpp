// Where the tracks of a ribbon on one support cross a shell, traced back to the track edges and the faces.

#include "ribbon/intersection/ZIMShellRibIntersect.h"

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

  // The copy of the wire is what gets cut; the journal leads from its cells back to the tracks.
  ZIMCloneManager wireCopier(factory, ZIMCloneType::kShallow);
  const ZIMListPtrZIMEdge edges = iWire->GetEdges();
  ZIMListPtrZIMVertex vertices;
  const int nbVertices = iWire->IsClosed() ? edges.Size() : edges.Size() + 1;
  for (int index = 0; index < nbVertices; ++index) vertices.Append(iWire->GetVertex(index));
  wireCopier.Add(iWire);
  for (ZIMEdge* edge : edges) wireCopier.Add(edge);
  for (ZIMVertex* vertex : vertices) wireCopier.Add(vertex);
  wireCopier.Run();
  temporaries.ClonedWire() = wireCopier.ReadImage(static_cast<ZIMGeometry*>(iWire));
  const auto reportClone = [&](ZIMCell* iCell) {
    ZIMGeometry* clone = wireCopier.ReadImage(static_cast<ZIMGeometry*>(iCell));
    ZIM_RETURN_IF_NULL(clone, false);
    clone->SetMode(ZIMObjectMode::kImplicit);
    wireCopier.WriteReport(&journal, ZIMQRXJournal::kCreation, iCell);
    return true;
  };
  for (ZIMEdge* edge : edges)
    if (!reportClone(edge)) return;
  for (ZIMVertex* vertex : vertices)
    if (!reportClone(vertex)) return;
  ZIMWire* clonedWire = ZIMCast<ZIMWire>(temporaries.ClonedWire());
  ZIM_RETURN_IF_NULL(clonedWire);
  ZIMBody*& wireBody = temporaries.WireBody();
  wireBody = factory->CreateBody();
  ZIM_RETURN_IF_NULL(wireBody);
  wireBody->AddDomain(clonedWire);

  ZIMTopologicalOperator op(factory, data, wireBody);
  ZIMBody*& result = temporaries.Result();
  result = op.IntersectWireShell(clonedWire, _Shell, wireBody, shellBody);
  journal.Tass();
  if (!result) return;

  // The isolated points come as one vertex domain each; together they are the result's one domain of points, of which
  // only the first vertex becomes a contact. Any other domain (an overlap) counts for itself, and is skipped.
  const ZIMDomain* points = nullptr;
  int nbDomains = 0;
  for (int index = 1; index <= result->GetNbDomains(); ++index) {
    const ZIMDomain* domain = result->GetDomain(index);
    const bool isPoint = domain && domain->IsATypeOf(kVertexInVolumeType);
    if (!isPoint || !points) ++nbDomains;
    if (isPoint && !points) points = domain;
  }
  if (nbDomains != 1) ThrowInternalError(kCodeBadArgument);
  std::vector<Crossing> crossings;
  if (points) {
    ZIMVertex* vertex = ZIMCast<ZIMVertex>(points->GetCell(1));
    ZIM_RETURN_IF_NULL(vertex);

    ZIMListPtrZIMGeometry origins;
    journal.FindFirsts(vertex, origins);
    Crossing crossing;
    for (ZIMGeometry* origin : origins) {
      if (ZIMEdge* edge = ZIMCast<ZIMEdge>(origin)) crossing.track = edges.Contains(edge) ? edge : nullptr;
      if (ZIMFace* face = ZIMCast<ZIMFace>(origin)) crossing.face = face;
    }
    if (!crossing.track) ThrowInternalError(kCodeBadArgument);

    ZIMCloneManager vertexCopier(factory, ZIMCloneType::kShallow);
    vertexCopier.Add(vertex);
    vertexCopier.Run();
    crossing.vertex = vertexCopier.ReadImage(vertex);
    ZIM_RETURN_IF_NULL(crossing.vertex);
    crossing.vertex->SetMode(ZIMObjectMode::kImplicit);
    crossings.push_back(crossing);
  }

  for (const Crossing& crossing : crossings) {
    ioContacts.push_back(_Rib->CreateRibContactFromVertexAndTrack(crossing.vertex, crossing.track, _Support));
    ioFaces.Append(crossing.face);
  }
}
