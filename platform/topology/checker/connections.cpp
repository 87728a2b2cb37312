/*
 * Tests how edges, faces and wires hang together, by joining numbered items into groups: edge ends
 * for the fans at vertices, faces for the parts of a shell. ShellConnections first walks the loops
 * to record the uses of each edge and join ends at corners, then judges edges, then vertices,
 * which need both earlier steps. Wires among the body's own domains are followed separately. The
 * matter test sums signed volumes part by part and counts on shells that are closed and coherent.
 */
#include <map>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/checker/body_tests.h"
#include "topology/measures.h"

namespace {

using enum ZIMBodyFaultKind;

/// Groups of the numbers below a count, which start apart.
class Partition {
 public:
  explicit Partition(int iCount) : _Parents(iCount) { std::iota(_Parents.begin(), _Parents.end(), 0); }

  // Hangs each item it passes on its grandparent, which shortens later searches. An item that is
  // its own parent names the group.
  int GetGroup(int iItem) {
    while (_Parents[iItem] != iItem) iItem = _Parents[iItem] = _Parents[_Parents[iItem]];
    return iItem;
  }
  // The group of iB gives its number to the union, so numbers may change with each join and can be
  // compared only when joining is over.
  void Join(int iA, int iB) {
    const int group = GetGroup(iB);
    _Parents[GetGroup(iA)] = group;
  }

 private:
  std::vector<int> _Parents;
};

const ZIMEdge* EdgeOf(const ZIMCellUse& iUse) { return static_cast<const ZIMEdge*>(iUse.cell); }

std::string DescribeMiddle(const ZIMEdge* iEdge) {
  return DescribePlace(iEdge->EvalPoint(ZIMCrvParam(0.5, iEdge->GetLimits())));
}

/// Finds how the faces of a body's shells hang together, from the downward links alone.
class ShellConnections {
 public:
  ShellConnections(const ZIMBody* iBody, const ZIMBodyCheckOptions& iOptions, ZIMBodyCheckReport& ioReport)
      : _Body(iBody), _Options(iOptions), _Report(ioReport), _Edges(iBody->GetEdges()), _Ends(2 * _Edges.Size()) {
    // The size before insertion is the next number, so edges count from 0 without gaps, and an
    // edge listed twice would keep its first number.
    for (const ZIMEdge* edge : _Edges) _Indices.emplace(edge, static_cast<int>(_Indices.size()));
    _Incidences.resize(_Indices.size());
  }

  void Check() {
    for (const ZIMShell* shell : _Body->GetShells()) {
      for (int position = 1; position <= shell->GetNbCells(); ++position) {
        short side = 0;
        const ZIMFace* face = shell->GetFace(position, &side);
        for (int index = 1; index <= face->GetNbLoops(); ++index) AddLoop(shell, face, side, face->GetLoop(index));
      }
    }
    for (const ZIMEdge* edge : _Edges) CheckEdge(edge);
    // An open loop leaves ends unjoined at its gap, and its vertices would then be reported as
    // split fans as well.
    if (!_Report.Has(kOpenLoop)) CheckFans();
  }

 private:
  struct Incidence {
    const ZIMShell* shell;
    const ZIMFace* face;
    int direction;  ///< In which the edge is travelled about the matter normal.
  };

  // Edge 3 owns the numbers 6 for its start and 7 for its end, which fits the two places per edge
  // in _Ends.
  int EndOf(const ZIMEdge* iEdge, int iSide) const { return 2 * _Indices.at(iEdge) + (iSide == kSideStart ? 0 : 1); }

  void AddLoop(const ZIMShell* iShell, const ZIMFace* iFace, short iSide, const ZIMLoop* iLoop) {
    for (int position = 1; position <= iLoop->GetNbCells(); ++position) {
      const ZIMCellUse& use = iLoop->GetUse(position);
      // Wraps round after the last use: of 4 uses, 2 is followed by 3, and 4 by 4 % 4 + 1 = 1. A
      // single edge follows itself.
      const ZIMCellUse& next = iLoop->GetUse(position % iLoop->GetNbCells() + 1);
      _Incidences[_Indices.at(EdgeOf(use))].push_back({iShell, iFace, iSide * use.orientation});
      if (GetArrivalVertex(use) == GetDepartureVertex(next)) {
        // The orientation doubles as the side of the end that the use departs from, and its
        // negative as that of the end where it arrives.
        _Ends.Join(EndOf(EdgeOf(use), -use.orientation), EndOf(EdgeOf(next), next.orientation));
      } else {
        _Report.AddFault(kOpenLoop, iFace,
                         "after " + NameOf(use.cell) + ' ' + DescribePlace(GetArrivalVertex(use)->GetMathPoint()));
      }
    }
  }

  void CheckEdge(const ZIMEdge* iEdge) {
    // These are uses, not distinct faces: a seam that one face takes in both directions has two
    // entries and passes.
    const std::vector<Incidence>& faces = _Incidences[_Indices.at(iEdge)];
    if (faces.empty()) return;
    if (faces.size() == 1) {
      if (IsPoleEdge(iEdge, faces[0].face, _Options.tolerance)) {
        // No second face closes the fan round a pole, so its two ends are joined here; otherwise a
        // vertex at both ends would seem to have two fans.
        _Ends.Join(EndOf(iEdge, kSideStart), EndOf(iEdge, kSideEnd));
      } else if (!_Options.allowFreeBorders || faces[0].shell->GetVolume(_Body)) {
        // Even when free borders are allowed, a shell that bounds a volume of the body may have
        // none.
        _Report.AddFault(kFreeBorder, iEdge, "of " + NameOf(faces[0].face) + ' ' + DescribeMiddle(iEdge));
      }
    } else if (faces.size() > 2 || faces[0].shell != faces[1].shell) {
      _Report.AddFault(kNonManifoldEdge, iEdge, DescribeMiddle(iEdge));
    } else if (faces[0].direction * faces[1].direction != -1) {
      // Neighbours agree when they travel the edge in opposite directions, 1 * -1 = -1. The
      // comparison cannot tell which of the two is flipped; the second is named.
      _Report.AddFault(kFlippedFace, faces[1].face, "against " + NameOf(faces[0].face) + ' ' + DescribeMiddle(iEdge));
    }
  }

  // Each corner of a face has joined two ends of edges, so the groups of ends at a vertex are its fans.
  void CheckFans() {
    constexpr int kReported = -1;
    std::unordered_map<const ZIMVertex*, int> fans;
    for (const ZIMEdge* edge : _Edges) {
      // Ends of an edge that no shell face uses were never joined and would pass for extra fans.
      if (_Incidences[_Indices.at(edge)].empty()) continue;
      for (const short side : {kSideStart, kSideEnd}) {
        const ZIMVertex* vertex = edge->GetVertex(side);
        const int fan = _Ends.GetGroup(EndOf(edge, side));
        // Keeps the first fan met at the vertex. With groups 4, 4, 9, 9 the first 9 is reported,
        // and the mark, which no group number equals, silences the second.
        int& known = fans.emplace(vertex, fan).first->second;
        if (known == fan || known == kReported) continue;
        known = kReported;
        _Report.AddFault(kNonManifoldVertex, vertex, DescribePlace(vertex->GetMathPoint()));
      }
    }
  }

  const ZIMBody* _Body;
  const ZIMBodyCheckOptions& _Options;
  ZIMBodyCheckReport& _Report;
  // Must stay declared before _Ends, whose size is taken from it during construction.
  ZIMListPtrZIMEdge _Edges;
  Partition _Ends;
  std::unordered_map<const ZIMEdge*, int> _Indices;
  std::vector<std::vector<Incidence>> _Incidences;
};

void CheckWire(const ZIMWire* iWire, const ZIMBodyCheckOptions& iOptions, ZIMBodyCheckReport& ioReport) {
  // The last use is not compared with the first, since a wire may be open; whether that is allowed
  // is settled below.
  for (int position = 1; position < iWire->GetNbCells(); ++position) {
    const ZIMVertex* arrival = GetArrivalVertex(iWire->GetUse(position));
    if (arrival == GetDepartureVertex(iWire->GetUse(position + 1))) continue;
    ioReport.AddFault(kBrokenWire, iWire, DescribePlace(arrival->GetMathPoint()));
  }
  if (!iOptions.allowFreeBorders && !iWire->IsClosed()) ioReport.AddFault(kFreeBorder, iWire);
}

/// The signed volume of each connected part of a closed shell.
std::map<int, double> ComputePartVolumes(const ZIMShell* iShell) {
  Partition parts(iShell->GetNbCells());
  std::unordered_map<const ZIMEdge*, int> firstFaces;
  for (int index = 0; index < iShell->GetNbCells(); ++index) {
    for (const ZIMEdge* edge : iShell->GetFace(index + 1)->GetEdges()) {
      // The first face at an edge joins itself, which changes nothing; later ones join that first
      // face, so faces linked through shared edges end up in one part.
      parts.Join(index, firstFaces.emplace(edge, index).first->second);
    }
  }
  std::map<int, double> volumes;
  for (int index = 0; index < iShell->GetNbCells(); ++index) {
    const int part = parts.GetGroup(index);
    // The group number is also the index of a face in the part, so all its faces get the same
    // apex, without which their cones would not add up to the enclosed volume.
    const ZIMMathPoint apex = iShell->GetFace(part + 1)->GetLoop(1)->GetEdge(1)->GetStartVertex()->GetMathPoint();
    short side = 0;
    const ZIMFace* face = iShell->GetFace(index + 1, &side);
    volumes[part] += side * ComputeConeVolume(face, apex);
  }
  return volumes;
}

}  // namespace

void CheckConnections(const ZIMBody* iBody, const ZIMBodyCheckOptions& iOptions, ZIMBodyCheckReport& ioReport) {
  ShellConnections(iBody, iOptions, ioReport).Check();
  for (int index = 1; index <= iBody->GetNbDomains(); ++index) {
    if (const auto* wire = ZIMCast<ZIMWire>(iBody->GetDomain(index))) CheckWire(wire, iOptions, ioReport);
  }
}

void CheckMatterSide(const ZIMBody* iBody, ZIMBodyCheckReport& ioReport) {
  for (const ZIMShell* shell : iBody->GetShells()) {
    if (!shell->GetVolume(iBody)) continue;
    const int sign = shell->GetLocation() == ZIMLocation::kOuter ? 1 : -1;
    for (const auto& [part, volume] : ComputePartVolumes(shell)) {
      // Parts are judged singly, so a large sound one cannot hide a small inverted one. An inner
      // shell needs a negative volume: -1 * -8 = 8 passes. The negated comparison also catches
      // zero and NaN.
      if (!(sign * volume > 0)) ioReport.AddFault(kInsideOut, shell, "encloses " + std::to_string(volume));
    }
  }
}
