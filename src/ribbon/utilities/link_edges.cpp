/*
 * Replaces a contact that leaves its support through a vertex by one that leaves through a border
 * edge. A short-lived search object gathers the context, looks for the edge that the track is
 * confused with, and lists the faces to try; a free function then examines the edges around the
 * vertex. ReadContext has to succeed first, because the later steps use the pointers it sets. The
 * confused edge is needed before the faces can be listed, and listing them may replace the base
 * face, so that is read last. The contact is written only at the very end, so an early exit leaves
 * it as it was.
 */
#include "ribbon/utilities/link_edges.h"

#include <array>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

/// The search of a link edge for one contact.
class LinkEdgeSearch {
 public:
  LinkEdgeSearch(int iEnd, ZIMTopRibNuplet& iSection, int iSupport, int iRibbonSide, ZIMVertex* iVertex,
                 ZIMEdge* iTrack)
      : _End(iEnd),
        _Section(iSection),
        _Support(iSupport),
        _RibbonSide(iRibbonSide),
        _Vertex(iVertex),
        _Track(iTrack) {}

  /// False when the context is missing, which is reported.
  bool ReadContext(const ZIMSupContact& iContact) {
    _Tool = _Section.HasTool() ? _Section.GetTool() : nullptr;
    ZIM_RETURN_IF_NULL(_Tool && _Tool->GetCreationBody(), false);
    _Body = _Tool->GetCreationBody();
    _SupportObject = _Section.GetSupp(_Support);
    ZIM_RETURN_IF_NULL(iContact.GetBaseCell(), false);
    _BaseCell = iContact.GetBaseCell();
    // The base may be an edge instead of a face. The parallel case may then still supply a face,
    // but _BaseFace can remain null and the later steps allow for that.
    _BaseFace = ZIMCast<ZIMFace>(_BaseCell);
    if (!_BaseFace) _BaseFace = FindFaceOfParallel();
    return true;
  }

  /// The border edge that a confused track runs along up to the vertex. oEdge gets it when the base is a face.
  ZIMEdge* FindConfusedEdge(ZIMEdge** oEdge) {
    if (!(_SupportObject->GetSolType() & kSolConfused)) return nullptr;
    // With no base face the base edge itself is the answer, and oEdge is left alone;
    // FindEdgeAsLink has already set it to null.
    if (!_BaseFace) return ZIMCast<ZIMEdge>(_BaseCell);

    const ZIMTopologicalOperator topOperator(_Body->GetFactory(), ZIMTopData(_Section.GetSoftwareConfiguration()));
    ZIMListPtrZIMCell supports;
    topOperator.GetAllCellSupports(_Track, supports);
    std::vector<ZIMEdge*> candidates;
    for (ZIMCell* cell : supports) {
      Required(cell);
      if (auto* edge = ZIMCast<ZIMEdge>(cell); edge && edge->HasVertex(_Vertex)) candidates.push_back(edge);
    }
    // Stays null with no candidate or with more than two, and also when neither of two passes the
    // test below.
    ZIMEdge* confused = nullptr;
    if (candidates.size() == 1) confused = candidates.front();
    if (candidates.size() == 2) {
      // Of two, the one past which an edge of the face leaves on the ribbon's side; the second wins a tie.
      for (ZIMEdge* candidate : candidates) {
        // These three only receive the outputs of the trial; what matters is whether it succeeds
        // with the candidate as the skipped edge.
        ZIMFace* face = nullptr;
        ZIMEdge* edge = nullptr;
        int orientation = 0;
        if (FindLinkEdgeAroundVertex(_End, _BaseFace, std::array{_BaseFace}, candidate, _Vertex, _RibbonSide, 1,
                                     _SupportObject->GetOrientation(), face, edge, orientation)) {
          confused = candidate;
        }
      }
    }
    if (oEdge) *oEdge = confused;
    return confused;
  }

  /// Across the confused edge, the faces on both sides of it that the ribbon may leave by; else the base face.
  void ListFacesToSearch(ZIMEdge* iConfused, std::vector<ZIMFace*>& oFaces, int& oOrientation) {
    oOrientation = 1;
    ZIMShell* shell = ZIMCast<ZIMShell>(_Tool->GetSupportDomain(_Support));
    ZIMFace* old = _SupportObject->GetOldSuppCell();
    if (iConfused && shell) {
      // Starts as two nulls, so an entry that is not filled stays null, and the search stops at
      // the first null face.
      std::array<ZIMFace*, 2> faces{};
      ZIMTopTools::GetBnddFacesOnShell(iConfused, shell, _Body, faces.data(), 2);
      if (!old) {
        for (ZIMFace* face : faces) oFaces.push_back(face);
        return;
      }
      // The old support cell is the side already used, so only the face across the confused edge
      // is tried. An old cell that is neither of the two falls through to the base face below.
      if (old == faces[0] || old == faces[1]) {
        oFaces.push_back(old == faces[0] ? faces[1] : faces[0]);
        return;
      }
    }
    if (!_BaseFace) return;
    // The old cell becomes the reference as well as the face to search. The two being equal, the
    // search applies the -1 set here instead of computing a relative orientation.
    if (old) {
      oOrientation = -1;
      _BaseFace = old;
    }
    oFaces.push_back(_BaseFace);
  }

  ZIMFace* GetBaseFace() const { return _BaseFace; }

 private:
  /// A parallel ribbon rolls on edges; its tool knows on which face its contacts lie.
  ZIMFace* FindFaceOfParallel() const {
    if (GetQRXLevel(_Section.GetSoftwareConfiguration(), "FindEdgeAsLink") < ZIMQRXVersionLevel_Parallel_MissingSolTask)
      return nullptr;
    // Only a section with two supports, both of them edges, qualifies.
    if (_Section.GetDimension() != 2) return nullptr;
    for (int support = 1; support <= 2; ++support) {
      if (!ZIMCast<ZIMEdge>(_Section.GetSupp(support)->GetSuppCell())) return nullptr;
    }
    const ZIMEdge* track = _Section.GetTrackEdge(2);
    return track ? _Tool->GetBaseFaceOfEdgeTrack(track) : nullptr;
  }

  int _End;
  ZIMTopRibNuplet& _Section;
  int _Support;
  int _RibbonSide;
  ZIMVertex* _Vertex;
  ZIMEdge* _Track;
  // This and the pointers below are null until ReadContext fills them.
  ZIMTopRibTool* _Tool = nullptr;
  ZIMBody* _Body = nullptr;
  ZIMTopRibSupport* _SupportObject = nullptr;
  ZIMCell* _BaseCell = nullptr;
  // Null when the base is an edge and no face was found for it; ListFacesToSearch may switch it to
  // the old support cell.
  ZIMFace* _BaseFace = nullptr;
};

}  // namespace

void FindEdgeAsLink(int iEnd, ZIMTopRibNuplet* iNuplet, int iSupport, int iRibbonSide, ZIMSupContact& ioContact,
                    int& ioOrientation, ZIMEdge** oConfusedEdge, const ZIMListPtrZIMEdge* iExcluded) {
  Required(iNuplet);
  if (oConfusedEdge) *oConfusedEdge = nullptr;
  if (!ioContact.IsOnBorder()) return;
  ZIM_RETURN_IF_NULL(ioContact.GetLinkCell() && ioContact.GetTrackCell());
  ZIMVertex* vertex = ZIMCast<ZIMVertex>(ioContact.GetLinkCell());
  ZIMEdge* track = ZIMCast<ZIMEdge>(ioContact.GetTrackCell());
  if (!vertex || !track) return;

  LinkEdgeSearch search(iEnd, *iNuplet, iSupport, iRibbonSide, vertex, track);
  if (!search.ReadContext(ioContact)) return;
  ZIMEdge* confused = search.FindConfusedEdge(oConfusedEdge);
  std::vector<ZIMFace*> faces;
  int orientation = 1;
  search.ListFacesToSearch(confused, faces, orientation);

  ZIMFace* face = nullptr;
  ZIMEdge* edge = nullptr;
  int found = 0;
  // The confused edge is passed as the one to skip, since the track's own edge would otherwise be
  // among those examined at the vertex.
  if (!FindLinkEdgeAroundVertex(iEnd, search.GetBaseFace(), faces, confused, vertex, iRibbonSide, orientation,
                                iNuplet->GetSupp(iSupport)->GetOrientation(), face, edge, found)) {
    return;
  }
  // The exclusion looks at the edge the track ran along, not at the one just found. The contact
  // then stays unchanged, although oConfusedEdge may already hold that edge.
  if (iExcluded && confused && iExcluded->Contains(confused)) return;
  ioContact.SetBaseCell(face);
  ioContact.SetLinkCell(edge);
  // The vertex was the link cell until now; it is kept as the end vertex because the edge has
  // taken its place.
  ioContact.SetEndVertex(vertex);
  ioOrientation = found;
}

bool FindLinkEdgeAroundVertex(int iEnd, ZIMFace* iReference, std::span<ZIMFace* const> iFaces, ZIMEdge* iSkipped,
                              ZIMVertex* iVertex, int iRibbonSide, int iOrientation, int iSupportOrientation,
                              ZIMFace*& oFace, ZIMEdge*& oEdge, int& oOrientation) {
  bool isFound = false;
  for (ZIMFace* face : iFaces) {
    if (!face) break;
    ZIMListPtrZIMEdge edges;
    ZIMTopTools::GetBnddEdgesOnFace(iVertex, face, edges);
    // The orientation of the ribbon relative to this face.
    int orientation = iOrientation;
    if (face != iReference) {
      // With a reference, the orientation of another face is computed across the skipped edge and
      // iOrientation is not used. Without one, iOrientation holds unless the skipped edge has the
      // ribbon's side on this face, which gives -1.
      if (iReference) {
        orientation = TopologicalBasic::GetGoodOrientation(iReference, face, iSkipped);
      } else if (iSkipped && iSkipped->GetSideOnFace(face) == iRibbonSide) {
        orientation = -1;
      }
    }
    for (ZIMEdge* edge : edges) {
      ZIM_RETURN_IF_NULL(edge, false);
      if (edge == iSkipped) continue;
      const int fromVertex = edge->GetStartVertex() == iVertex ? kForward : kBackward;
      int side = edge->GetSideOnFace(face);
      // Brings the side to a common direction, so that edges starting and edges ending at the
      // vertex can be compared with the same target.
      if (fromVertex != iEnd) side = -side;
      // With ribbon side, support orientation and relative orientation all 1, the side must be -1;
      // a relative orientation of -1 asks for 1 instead.
      if (side != -(iRibbonSide * iSupportOrientation * orientation)) continue;
      // The count runs across the faces, so one match on each of two faces is as ambiguous as two
      // on the same face.
      if (isFound) return false;
      oFace = face;
      oEdge = edge;
      oOrientation = orientation;
      isFound = true;
    }
  }
  return isFound;
}
