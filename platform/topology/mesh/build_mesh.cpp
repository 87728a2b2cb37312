/*
 * Turns a body, a domain or a cell into one list of points and named groups of triangles,
 * polylines or single nodes. The borders of all faces are settled together first, since halving a
 * shared edge for one face alters its neighbours; only then are triangles made. Edges that no
 * drawn face covers follow, then vertices that no drawn face or edge covers. The groups index the
 * points of the shared frame, which grows during the build, so the points are read last.
 */
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/ZIMError.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMMesh.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/mesh/ZIMFaceMesher.h"

namespace {

constexpr double kDefaultRelativeSag = 1e-3;
constexpr double kLeastRelativeSag = 1e-7;
constexpr double kLeastAngle = 1e-3;
// The polygons of a face whose loops really cross are never mended, so the halving has limits.
constexpr int kMaxBorderRounds = 24;
constexpr std::size_t kMaxHalvings = 20000;

/// The cells of a dimension in a body, a domain or a cell.
ZIMListPtrZIMCell GetCells(const ZIMGeometry* iObject, int iDimension) {
  ZIMListPtrZIMCell cells;
  if (const auto* body = ZIMCast<ZIMBody>(iObject)) body->GetAllCells(iDimension, cells);
  if (const auto* domain = ZIMCast<ZIMDomain>(iObject)) domain->GetAllCells(iDimension, cells);
  if (const auto* cell = ZIMCast<ZIMCell>(iObject)) cell->GetAllCells(iDimension, cells);
  return cells;
}

/// Whether the face's normal points into the matter of the object.
bool PointsInwards(const ZIMFace* iFace, const ZIMGeometry* iObject) {
  // The first use whose domain belongs to the object decides: the domain is the object itself,
  // lies in the body, or bounds a volume that is the object or is owned by it. Without such a use
  // the answer is false and the triangles keep their order.
  const auto* body = ZIMCast<ZIMBody>(iObject);
  const auto* lump = ZIMCast<ZIMDomain>(iObject);
  for (const ZIMCellUse* use : iFace->GetUses()) {
    const auto& volumes = use->domain->GetBoundedCells();
    const bool isOfObject = use->domain == iObject || (body && use->domain->IsInBody(body)) ||
                            std::any_of(volumes.begin(), volumes.end(), [&](const ZIMCell* iVolume) {
                              return iVolume == iObject || (lump && lump->Owns(iVolume));
                            });
    if (isOfObject) return use->orientation == 1;
  }
  return false;
}

ZIMMeshOptions CompleteOptions(const ZIMGeometry* iObject, ZIMMeshOptions iOptions) {
  const auto* body = ZIMCast<ZIMBody>(iObject);
  const auto* part = body ? nullptr : ZIMCast<ZIMTopology>(iObject);
  if (!body && !part) throw ZIMQRXInputError("Only a body, a domain or a cell can be meshed.");
  // The negated test also rejects a NaN. A sag of 0 passes and asks for the default.
  if (!(iOptions.sag >= 0 && iOptions.angle >= kLeastAngle)) {
    throw ZIMQRXInputError("The sag and the angle of a mesh must be positive.");
  }
  const double size = (body ? body->GetBoundingBox() : part->GetBoundingBox()).GetDiagonal();
  // For a diagonal of 200, a sag of 0 becomes 0.2, and a requested 1e-6 is raised to 2e-5.
  iOptions.sag = std::max(iOptions.sag > 0 ? iOptions.sag : kDefaultRelativeSag * size, kLeastRelativeSag * size);
  iOptions.angle = std::min(iOptions.angle, ZIMPIBY2);
  return iOptions;
}

class MeshBuilder {
 public:
  MeshBuilder(const ZIMGeometry* iObject, const ZIMMeshOptions& iOptions)
      : _Object(iObject), _Frame(CompleteOptions(iObject, iOptions)) {}

  std::vector<ZIMMesh::Group> Build() {
    for (const ZIMCell* cell : GetCells(_Object, kFaceDimension)) {
      const auto* face = static_cast<const ZIMFace*>(cell);
      Attempt([&] { _Faces.push_back({face, ZIMFaceMesher(face, _Frame)}); });
    }
    FillBorders();
    for (FaceWork& work : _Faces) Attempt([&] { DrawFace(work); });
    // Edges go before vertices, because drawing an edge marks its ends as drawn. In lenient mode,
    // the edges of a face that failed are still unmarked unless another face drew them, so they
    // appear here as polylines.
    for (const int dimension : {kEdgeDimension, kVertexDimension}) {
      for (const ZIMCell* cell : GetCells(_Object, dimension)) {
        if (!_Drawn.contains(cell)) Attempt([&] { DrawLoneCell(cell); });
      }
    }
    // The groups are moved out, so a builder serves for one build.
    return std::move(_Groups);
  }

  const std::vector<ZIMMathPoint>& GetPoints() const { return _Frame.GetPoints(); }

 private:
  struct FaceWork {
    const ZIMFace* face;
    ZIMFaceMesher mesher;
    bool isFilled = false;
    bool isStale = true;
  };

  // Only a ZIMError is skipped in lenient mode; any other exception still ends the build.
  template <class Step>
  void Attempt(const Step& iStep) const {
    try {
      iStep();
    } catch (const ZIMError&) {
      if (!_Frame.GetOptions().isLenient) throw;
    }
  }

  // Halving a segment for one face changes the border of its neighbour, which is then filled again.
  void FillBorders() {
    std::size_t nbHalvings = 0;
    for (int round = 1;; ++round) {
      std::vector<ZIMMeshFrame::Segment> tooCoarse;
      for (FaceWork& work : _Faces) {
        if (!work.isStale) continue;
        // Both flags are cleared before the attempt, so a face whose filling throws stays unfilled
        // and is tried again only if one of its edges changes.
        work.isFilled = work.isStale = false;
        Attempt([&] { work.isFilled = work.mesher.FillBorder(tooCoarse); });
      }
      // This counts requests, so a segment asked for by two faces counts twice.
      nbHalvings += tooCoarse.size();
      // Leaving before the splits keeps the borders filled so far in step with the stations of
      // their edges.
      if (tooCoarse.empty() || round == kMaxBorderRounds || nbHalvings > kMaxHalvings) return;
      std::unordered_set<const ZIMEdge*> changed;
      for (const ZIMMeshFrame::Segment& segment : tooCoarse) {
        _Frame.Split(segment);
        changed.insert(segment.edge);
      }
      for (FaceWork& work : _Faces) {
        for (const ZIMEdge* edge : work.face->GetEdges()) work.isStale = work.isStale || changed.contains(edge);
      }
    }
  }

  void DrawFace(FaceWork& ioWork) {
    const std::string tag = std::to_string(ioWork.face->GetTag());
    if (!ioWork.isFilled) throw ZIMQRXInputError("The loops of face " + tag + " do not bound a region.");
    std::vector<ZIMMesh::Triangle> triangles = ioWork.mesher.Finish();
    if (PointsInwards(ioWork.face, _Object)) {
      // Swapping two corners reverses the winding: (a, b, c) becomes (a, c, b).
      for (ZIMMesh::Triangle& triangle : triangles) std::swap(triangle[1], triangle[2]);
    }
    _Groups.push_back({"face_" + tag, std::move(triangles), {}});
    // Marking comes last, so a face that throws earlier leaves its edges to be drawn alone.
    for (const ZIMEdge* edge : ioWork.face->GetEdges()) MarkDrawn(edge);
  }

  void DrawLoneCell(const ZIMCell* iCell) {
    const std::string tag = std::to_string(iCell->GetTag());
    if (const auto* edge = ZIMCast<ZIMEdge>(iCell)) {
      std::vector<int> nodes;
      for (const ZIMMeshFrame::Station& station : _Frame.GetStations(edge)) nodes.push_back(station.node);
      _Groups.push_back({"edge_" + tag, {}, std::move(nodes)});
      MarkDrawn(edge);
    } else {
      const int node = _Frame.GetNode(static_cast<const ZIMVertex*>(iCell));
      _Groups.push_back({"vertex_" + tag, {}, {node}});
    }
  }

  void MarkDrawn(const ZIMEdge* iEdge) { _Drawn.insert({iEdge, iEdge->GetStartVertex(), iEdge->GetEndVertex()}); }

  const ZIMGeometry* _Object;
  ZIMMeshFrame _Frame;
  std::vector<FaceWork> _Faces;
  std::unordered_set<const ZIMCell*> _Drawn;
  std::vector<ZIMMesh::Group> _Groups;
};

}  // namespace

ZIMMesh::ZIMMesh(const ZIMGeometry* iObject, const ZIMMeshOptions& iOptions) {
  MeshBuilder builder(iObject, iOptions);
  _Groups = builder.Build();
  _Points = builder.GetPoints();
}
