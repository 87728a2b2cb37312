/*
 * Settles which way cells run relative to each other and builds bodies, shells and domains from
 * them. The exposed functions share no state and do not call one another: each works on the
 * topology it is given and answers through its result or output arguments. Choosing the best
 * vertex on an edge goes through private helpers that read every candidate before the first
 * comparison, because comparing may already destroy the losers. The search for a shared surface
 * gathers each face's surface and what it was built on, then tries them in pairs.
 */
#include "ribbon/utilities/orientation_utilities.h"

#include <vector>

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "geometry/ZIMDerivedSurface.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/distance/ZIMConfusion.h"
#include "math/ZIMTolerance.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopCutting.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topops/ZIMTopCreateDomains.h"

int GetGoodOrientation(ZIMCell* iCell, ZIMBody* iBody, ZIMDomain* iDomain, short iOrientation, short& oFound) {
  if (!IsADirection(iOrientation)) ThrowInternalError(kCodeImpossibleState);
  oFound = kNoOrientation;
  ZIM_RETURN_IF_NULL(iCell, 0);

  ZIMListPtrZIMDomain domains;
  ZIMList<short> orientations;
  iCell->GetDomainsInBody(iBody, domains, orientations);
  // Locate counts from 1 and gives 0 for a domain that is not in the list, so the position doubles
  // as the membership test.
  if (const int position = domains.Locate(iDomain)) oFound = orientations[position];
  // Covers both a domain that does not hold the cell and one that holds it without a direction;
  // the result is then +1. With -1 given and 1 found, the result is -1.
  if (oFound == kNoOrientation) oFound = iOrientation;
  return iOrientation == oFound ? 1 : -1;
}

bool AddFaceIntoShellWithCorrectOri(ZIMCell* iFace, ZIMShell* ioShell, ZIMBody* iBody) {
  ZIMFace* face = ZIMCast<ZIMFace>(iFace);
  ZIM_RETURN_IF_NULL(face && ioShell && iBody, false);

  // Across the first edge that the shell has faces on, each neighbour gives the side that the new face must take;
  // they must agree.
  for (const ZIMCellIterator::Entry& border : face->GetBoundary()) {
    // The product starts at 0, which no neighbour's 1 or -1 can equal, so the first neighbour
    // counts as one change. Neighbours giving 1 and 1 make one change, 1 and -1 make two.
    int nbChanges = 0;
    short product = 0;
    for (const ZIMCellIterator::Entry& user : border.cell->GetUsers(iBody)) {
      short sideInShell = 1;
      if (!ioShell->Owns(user.cell, &sideInShell)) continue;
      // How the neighbour sits in the shell times how it uses the edge: the direction in which the
      // shell already runs along this edge.
      const short neighbourProduct = sideInShell * user.side;
      if (neighbourProduct != product) ++nbChanges;
      product = neighbourProduct;
    }
    // No neighbour on this edge, so the next one is tried. The first edge with a neighbour decides
    // alone, whether it leads to success or failure.
    if (nbChanges == 0) continue;
    if (nbChanges != 1) return false;
    // The new face must run along the edge against its neighbour. With product 1, a border side of
    // 1 puts it in as -1 and a border side of -1 puts it in as 1; both give the new face a product
    // of -1.
    ioShell->AddCell(face, border.side == product ? -1 : 1);
    return true;
  }
  return false;
}

void ComputeCellOrientation(const ZIMListPtrZIMEdge& iChain, ZIMRawCollint& oOrientations) {
  // An empty chain leaves the output as it was, earlier values included.
  if (iChain.IsEmpty()) return;
  const ZIMEdge* first = ZIMCast<ZIMEdge>(iChain.First());
  if (!first) ThrowInternalError(kCodeBadCellKind);
  oOrientations.RemoveAll();
  // Every entry starts at 0, meaning not settled yet. Positions count from 1, like those of the
  // chain.
  oOrientations.Resize(iChain.Size(), 0);
  oOrientations[1] = 1;
  const ZIMVertex* end = first->GetEndVertex();
  if (iChain.Size() == 1) return;

  // The second edge tells whether the chain leaves the first by its end or, failing that, by its start.
  const ZIMEdge* second = iChain[2];
  // Settles one edge and moves the running end to its far vertex. Without a match it changes
  // nothing, so the caller can try again from another vertex.
  const auto follow = [&](int iPosition, const ZIMEdge* iEdge, const ZIMVertex* iFrom) {
    if (iEdge->GetStartVertex() == iFrom) {
      oOrientations[iPosition] = 1;
      end = iEdge->GetEndVertex();
      return true;
    }
    if (iEdge->GetEndVertex() == iFrom) {
      oOrientations[iPosition] = -1;
      end = iEdge->GetStartVertex();
      return true;
    }
    return false;
  };
  // The first edge's end is tried first, so it stays +1 when the two edges share both vertices.
  // Edges A-B, C-B, C-D give 1, -1, 1. For B-A, B-C the attempt from A fails, the first edge turns
  // to -1 and the second gets 1.
  if (!follow(2, second, end)) {
    oOrientations[1] = -1;
    end = first->GetStartVertex();
    follow(2, second, end);
  }

  // The rest of the chain is taken as connected.
  for (int position = 3; position <= iChain.Size(); ++position) {
    const ZIMEdge* edge = iChain[position];
    // Only the start vertex is compared: an edge that does not start at the running end counts as
    // reversed, without a look at its end vertex. A gap in the chain would therefore go unnoticed.
    if (edge->GetStartVertex() == end) {
      oOrientations[position] = 1;
      end = edge->GetEndVertex();
    } else {
      oOrientations[position] = -1;
      end = edge->GetStartVertex();
    }
  }
}

void BuildDomains(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMDomain* ioDomain,
                  ZIMListPtrZIMDomain& oDomains) {
  ZIM_RETURN_IF_NULL(ioDomain);
  ZIMListPtrZIMCell cells;
  ZIMRawCollint orientations;
  // Each pass takes whatever cell is now first, so no index has to be adjusted for the removals.
  while (ioDomain->GetNbCells() > 0) {
    short orientation = 1;
    ZIMCell* cell = ioDomain->GetCell(1, &orientation);
    ioDomain->RemoveCell(cell);
    cells.Append(cell);
    orientations.Append(orientation);
  }
  // Orientations are matched to cells by position, which is why the loop above appends to both
  // lists together. The domain is already empty at this point, also when the creation fails and
  // throws.
  const auto creation = ZIMCreateTopCreateDomains(iBody, cells, &orientations, oDomains, ZIMTopData(iConfig));
  if (!creation) ThrowRibbonInternalError();
  creation->Run();
}

namespace {

/// Whether a candidate lies nearer the chosen end of the edge than the best so far.
bool IsNearerEnd(double iParam, double iBestParam, short iEdgeOrientation, int iSide) {
  // An edge of orientation -1 starts where the curve's parameter is high, so the larger parameter
  // is nearer its start. The comparison is strict: on equal parameters the earlier candidate stays
  // the best.
  const bool smallerIsNearer =
      (iEdgeOrientation == 1 && iSide == kAtStart) || (iEdgeOrientation == -1 && iSide == kAtEnd);
  return smallerIsNearer ? iParam < iBestParam : iParam > iBestParam;
}

/// A vertex on the edge, with its position in the list and on the edge.
struct Candidate {
  // Counted from 1 in the caller's whole list, not within the examined range, since it is handed
  // back as the kept index.
  int index;
  ZIMVertex* vertex;
  double param;
  const ZIMPointOnEdgeCurve* point;
};

/// The candidates from iFirst to iLast with their places on the edge; false, after a report, when one of them or its
/// point on the edge is missing.
bool ReadCandidates(ZIMEdge* iEdge, const ZIMListPtrZIMVertex& iVertices, int iFirst, int iLast,
                    std::vector<Candidate>& oCandidates) {
  for (int index = iFirst; index <= iLast; ++index) {
    ZIMVertex* vertex = iVertices[index];
    ZIM_RETURN_IF_NULL(vertex, false);
    ZIMCrvParam param;
    TopologicalBasic::GetGeometryOn(vertex, iEdge, param);
    const ZIMPointOnEdgeCurve* point = vertex->GetPointOnEdge(iEdge);
    ZIM_RETURN_IF_NULL(point, false);
    oCandidates.push_back({index, vertex, param.GetValue(), point});
  }
  return true;
}

/// The choice of the candidates nearest the chosen end of the edge; with iKeepsConfused, those confused with the best
/// are kept beside it.
struct NearestSearch {
  ZIMGeoFactory* factory;
  ZIMSoftwareConfiguration* config;
  const ZIMEdgeCurve* curve;
  short edgeOrientation;
  int side;
  // When off, exactly one candidate is kept.
  bool keepsConfused;

  /// The candidates kept, in order; the vertex of each one dropped is destroyed when ioDestroyer is given.
  std::vector<Candidate> KeepNearest(const std::vector<Candidate>& iCandidates,
                                     ZIMTopologicalOperator* ioDestroyer) const {
    const auto drop = [ioDestroyer](const Candidate& iCandidate) {
      if (ioDestroyer) ioDestroyer->DestroyVertex(iCandidate.vertex);
    };
    // The front of this list is the best candidate so far. It is read without a check, so the
    // caller must not pass an empty list.
    std::vector<Candidate> kept{iCandidates.front()};
    for (std::size_t next = 1; next < iCandidates.size(); ++next) {
      const Candidate& candidate = iCandidates[next];
      const Candidate& best = kept.front();
      // Confusion is tested before the parameters and against the best only. A confused candidate
      // joins the list even when it lies slightly nearer the end, and the best does not change.
      if (keepsConfused) {
        const auto confusion =
            ZIMCreateConfusion(factory, config, best.point, candidate.point, curve, factory->GetResolution());
        // When no confusion operator could be made, the candidate counts as distinct and the
        // parameters decide.
        if (confusion && confusion->GetConfusion()) {
          kept.push_back(candidate);
          continue;
        }
      }
      if (IsNearerEnd(candidate.param, best.param, edgeOrientation, side)) {
        // A nearer vertex ousts the best together with those confused with it. Near the start of
        // an edge of orientation 1, parameters 0.2, 0.5, 0.1 first keep 0.2, then drop 0.5, then
        // replace 0.2 by 0.1.
        for (const Candidate& former : kept) drop(former);
        kept = {candidate};
      } else {
        drop(candidate);
      }
    }
    return kept;
  }
};

}  // namespace

void KeepOnlyBestVertexOnEdge(ZIMBody* iBody, ZIMSoftwareConfiguration* iConfig, ZIMEdge* iEdge,
                              const ZIMListPtrZIMVertex& iCandidates, int iSide, ZIMVertex** oKept, int iFirst,
                              int iLast, int* oKeptIndices, int* oNbKept, bool iDestroyOthers) {
  const int nbCandidates = iCandidates.Size();
  // Each bound falls back by itself: with five candidates, bounds 0 and 9 give 1 to 5, and 3 and 9
  // give 3 to 5.
  const int first = iFirst >= 1 && iFirst <= nbCandidates ? iFirst : 1;
  const int last = iLast >= 1 && iLast <= nbCandidates ? iLast : nbCandidates;
  // The slots are cleared before the first possible return, so a caller for whom nothing is kept
  // reads 0 and null. A range of 2 to 4 clears three slots when a count is asked for, otherwise
  // one.
  const int nbCleared = oNbKept ? last - first + 1 : 1;
  for (int slot = 0; slot < nbCleared; ++slot) {
    if (oKeptIndices) oKeptIndices[slot] = 0;
    if (oKept) oKept[slot] = nullptr;
  }
  ZIM_RETURN_IF_NULL(iBody && iBody->GetFactory() && iEdge);

  ZIMGeoFactory* factory = iBody->GetFactory();
  ZIMTopologicalOperator topOperator(factory, ZIMTopData(iConfig));
  // Checked before the search, so this throw leaves every candidate undestroyed.
  if (!iEdge->GetVertex(iSide == kAtStart ? kSideStart : kSideEnd)) ThrowBadTopology();
  short orientation = 1;
  const ZIMEdgeCurve* curve = iEdge->GetCurve(&orientation);

  std::vector<Candidate> candidates;
  if (!ReadCandidates(iEdge, iCandidates, first, last, candidates) || candidates.empty()) return;
  const NearestSearch search{factory, iConfig, curve, orientation, iSide, oNbKept != nullptr};
  const std::vector<Candidate> kept = search.KeepNearest(candidates, iDestroyOthers ? &topOperator : nullptr);

  // Without a count the search keeps no confused candidates, so one slot is enough.
  const int nbKept = oNbKept ? static_cast<int>(kept.size()) : 1;
  if (oNbKept) *oNbKept = nbKept;
  for (int slot = 0; slot < nbKept; ++slot) {
    if (oKeptIndices) oKeptIndices[slot] = kept[slot].index;
    if (oKept) oKept[slot] = kept[slot].vertex;
  }
}

ZIMBody* CreateBodyFromVertices(ZIMGeoFactory* iFactory, const ZIMListPtrZIMVertex& iVertices) {
  ZIM_RETURN_IF_NULL(iFactory, nullptr);
  ZIMBody* body = iFactory->CreateBody();
  for (ZIMVertex* vertex : iVertices) {
    // One null vertex makes the whole result null, even after others have been placed.
    ZIM_RETURN_IF_NULL(vertex, nullptr);
    ZIMDomain* domain = body->CreateDomain(kVertexDimension);
    ZIM_RETURN_IF_NULL(domain, nullptr);
    domain->AddCell(vertex, 1);
    body->AddDomain(domain, ZIMLocation::kFull);
  }
  return body;
}

namespace {

/// A face's surface and, for a surface built on two supports, what it was built on. Side objects that are curves are
/// counted; null when a side object is missing.
bool GetSurfaceCandidates(const ZIMFace* iFace, std::vector<ZIMGeometry*>& oCandidates, int& ioNbCurves) {
  ZIM_RETURN_IF_NULL(iFace && iFace->GetSurface(), false);
  ZIMSurface* surface = iFace->GetSurface();
  oCandidates.push_back(surface);
  const auto* derived = ZIMCast<ZIMDerivedSurface>(surface);
  // A surface that is not derived, or not from exactly two supports, stands alone as the only
  // candidate.
  if (!derived || derived->GetNbSupports() != 2) return true;
  for (int support = 0; support < 2; ++support) {
    ZIMGeometry* element = derived->GetSupportElement(support);
    ZIM_RETURN_IF_NULL(element, false);
    oCandidates.push_back(element);
    // The caller passes the same counter for both faces, so it ends as their total.
    if (ZIMCast<ZIMCurve>(element)) ++ioNbCurves;
  }
  return true;
}

}  // namespace

ZIMSurface* GetCommonSurfaceWithRollingSupport(const std::array<ZIMFace*, 2>& iFaces) {
  std::array<std::vector<ZIMGeometry*>, 2> candidates;
  int nbCurves = 0;
  for (int face = 0; face < 2; ++face) {
    if (!GetSurfaceCandidates(iFaces[face], candidates[face], nbCurves)) return nullptr;
  }
  // A match needs a curve on one side, so without any there is nothing to pair.
  if (nbCurves == 0) return nullptr;

  for (ZIMGeometry* first : candidates[0]) {
    for (ZIMGeometry* second : candidates[1]) {
      const auto* firstCurve = ZIMCast<ZIMEdgeCurve>(first);
      const auto* secondCurve = ZIMCast<ZIMEdgeCurve>(second);
      // Skips pairs in which both or neither are edge curves; exactly one must be, and the other
      // must then be a surface.
      if (!firstCurve == !secondCurve) continue;
      const ZIMEdgeCurve* curve = firstCurve ? firstCurve : secondCurve;
      auto* surface = ZIMCast<ZIMSurface>(firstCurve ? second : first);
      // A curve on the surface proves that the edge curve lies on it. If the first face is built
      // on curve C and surface S, and the second face lies on T, then C is paired with T, and T is
      // returned when C has a curve there. The first match wins.
      if (surface && curve->GetPCurve(surface)) return surface;
    }
  }
  return nullptr;
}

namespace {

void DumpCuttingCells(ZIMQRXOutput& ioOut, const ZIMListPtrZIMCell& iCells) {
  for (const ZIMCell* cell : iCells) {
    ZIM_RETURN_IF_NULL(cell);
    ioOut << "              Cell coupante " << cell->GetTag() << " dim " << cell->GetDimension() << "\n";
  }
  if (iCells.IsEmpty()) ioOut << "              Aucune Cell coupante \n";
}

void DumpCuttingsOfVertex(ZIMQRXOutput& ioOut, const ZIMVertex* iVertex) {
  for (const ZIMCutting* record : iVertex->GetGuestCuttings()) {
    // A cutting without a context face is written as face 0, and an inactive one is marked
    // dormant.
    ioOut << "            Vertex " << iVertex->GetTag() << " sur " << record->GetHost()->GetTag() << " dim "
          << record->GetHost()->GetDimension() << " Face "
          << (record->GetContext() ? record->GetContext()->GetTag() : 0) << (record->IsActive() ? "" : " dormant")
          << "\n";
  }
}

}  // namespace

void DumpCutting(ZIMSoftwareConfiguration* iConfig, ZIMBody* iBody, ZIMFace* iFace, ZIMEdge* iEdge,
                 ZIMVertex* iVertex) {
  if (!iBody || !iConfig) return;
  ZIMQRXOutput& out = ZIMQRXOutput::GetOut();
  try {
    const ZIMTopologicalOperator topOperator(iBody->GetFactory(), ZIMTopData(iConfig), iBody);
    // The edge takes precedence over the face, and the face over the vertex. With both an edge and
    // a face, the face only narrows the dump to that pair.
    if (iEdge) {
      ZIMListPtrZIMFace faces;
      if (iFace) {
        faces.Append(iFace);
      } else {
        TopologicalBasic::GetBnddFaces(iEdge, iBody, faces);
      }
      for (const ZIMFace* face : faces) {
        ZIM_RETURN_IF_NULL(face);
        out << "DumpCutting : \n";
        out << "            Face " << face->GetTag() << " Edge " << iEdge->GetTag() << "\n";
        ZIMListPtrZIMCell cells;
        topOperator.DumpCutting(face, iEdge, cells);
        DumpCuttingCells(out, cells);
      }
    } else if (iFace) {
      out << "DumpCutting : \n";
      out << "            Face " << iFace->GetTag() << "\n";
      ZIMListPtrZIMCell cells;
      topOperator.DumpCutting(iFace, cells);
      DumpCuttingCells(out, cells);
    } else if (iVertex) {
      DumpCuttingsOfVertex(out, iVertex);
    }
  } catch (const ZIMError&) {
    // A dump never stops its caller.
  }
}
