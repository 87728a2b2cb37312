/*
 * Works out how the borders of a skin's faces move outward along chosen free edges, and rebuilds
 * them in a copy of the body. Append collects a length per edge; RunOperator checks the entries,
 * copies the skin and hands the faces to an Extender. Surfaces get room first; then each loop gets
 * its corners, and only after that the offset edges between them. Lengths and directions are
 * measured in space, but the new border is drawn in the parameters of the surface.
 */
#include "topops/ZIMSkinExtrapol.h"

#include <algorithm>
#include <map>

#include "base/fault_injection.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMQRXJournalList.h"
#include "geometry/ZIMSimCurve.h"
#include "geometry/ZIMSurface.h"
#include "geometry/spline_fitting.h"
#include "geoops/analysis/ZIMLocalAnalysis.h"
#include "geoops/extrapolation/ZIMExtrapolCurve.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMBodyChecker.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTrimCurve.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_surgery.h"
#include "topops/builders/builder_input.h"

namespace {

/// An edge is prolonged, or a corner mitred, by at most this many times the length of the extension.
constexpr double kLongestReach = 4;

/// One end of an edge use, on its face.
struct UseEnd {
  ZIMEdge* edge;
  ZIMVertex* vertex;
  ZIMSurParam param;
  ZIMMathVector outward;  ///< Across the edge, out of the face.
  ZIMMathVector onward;   ///< Along the edge, beyond this end.
  double length;          ///< Of its extension; 0 when it has none.
};

/// Where the extended border passes a vertex of the old one, and the prolonged edge that leads there, if any.
struct Corner {
  ZIMVertex* vertex = nullptr;
  ZIMSurParam param{};
  ZIMEdge* prolongation = nullptr;
};

// One instance has to serve all faces of a run: it remembers the prolongations it made, so that
// faces sharing an edge also share its prolongation and stay joined there.
class Extender {
 public:
  Extender(ZIMBody* iResult, ZIMOrderedMap<ZIMEdge*, double>& iLengths)
      : _Factory(iResult->GetFactory()), _Body(iResult), _Lengths(iLengths) {}

  /// Makes room on the surface before any edge is prolonged, since a p-curve stops where its surface does.
  void ExtendSurface(const ZIMFace* iFace) const {
    for (int index = 1; index <= iFace->GetNbLoops(); ++index) {
      for (const ZIMTrimCurve& use : GetTrimCurves(iFace, iFace->GetLoop(index))) {
        // Samples are pushed out by the longest reach, not by the plain length, because a slanting
        // prolonged edge runs farther than the offset itself. Uses that stay give no samples.
        for (double value : GetLengthOf(use) > 0 ? use.pcurve->GetSampleValues(ZIMCrvLimits(use.from, use.to))
                                                 : std::vector<double>()) {
          iFace->GetSurface()->Extend(ZIMSurLimits(GetOffset(iFace, use, value, kLongestReach)));
        }
      }
    }
  }

  void ExtendFace(ZIMFace* ioFace) {
    for (int index = 1; index <= ioFace->GetNbLoops(); ++index) ExtendLoop(ioFace, ioFace->GetLoop(index));
    // The new border changes the limits of the face, and the surface has to cover them.
    ioFace->GetSurface()->Extend(*ioFace->GetLimits());
  }

 private:
  // Zero stands for an edge that stays; the corner and loop code tests for exactly that value.
  double GetLengthOf(const ZIMTrimCurve& iUse) const {
    const double* length = _Lengths.Find(const_cast<ZIMEdge*>(iUse.edge));
    return length ? *length : 0;
  }

  // The outward direction is travel cross normal, which relies on the face lying to the left of
  // the use: travelling along x with the normal along z, it gives minus y. For a value between the
  // ends, only the parameter, the outward direction and the length mean anything.
  UseEnd GetEnd(const ZIMFace* iFace, const ZIMTrimCurve& iUse, double iValue) const {
    // The exact comparison holds because callers pass the use's own end value, not a recomputed
    // one.
    const bool isArrival = iValue == iUse.to;
    const ZIMSurParam param = iUse.pcurve->EvalSurParam(iValue);
    // The derivative follows the p-curve, so it is turned round when the use runs against it.
    const ZIMMathVector travel = iUse.pcurve->EvalAt(iValue, 1).first.Normalized() * (iUse.to > iUse.from ? 1 : -1);
    ZIMMathVector normal;
    RequireInput(iFace->EvalNormal(param, normal), "A skin cannot be extended at a singular point.");
    return {const_cast<ZIMEdge*>(iUse.edge),
            iUse.edge->GetVertex(isArrival ? -iUse.side : iUse.side),
            param,
            Cross(travel, normal),
            isArrival ? travel : -travel,
            GetLengthOf(iUse)};
  }

  // One linear step in the tangent plane at the start, so on a curved surface the distance covered
  // is approximate.
  static ZIMSurParam Move(const ZIMFace* iFace, const ZIMSurParam& iParam, const ZIMMathVector& iMove) {
    return iParam + ZIMLocalAnalysis2D(iFace->GetSurface(), iParam).ProjectVector(iMove);
  }

  ZIMSurParam GetOffset(const ZIMFace* iFace, const ZIMTrimCurve& iUse, double iValue, double iScale = 1) const {
    const UseEnd place = GetEnd(iFace, iUse, iValue);
    return Move(iFace, place.param, iScale * place.length * place.outward);
  }

  // All corners are made before the loop is changed. Corner i lies at the start of use i, so use i
  // runs from corner i to corner i + 1, and the last use ends at corner 0.
  void ExtendLoop(ZIMFace* ioFace, ZIMLoop* ioLoop) {
    const std::vector<ZIMTrimCurve> uses = GetTrimCurves(ioFace, ioLoop);
    const int count = static_cast<int>(uses.size());
    std::vector<Corner> corners;
    for (int index = 0; index < count; ++index) {
      const ZIMTrimCurve& before = uses[(index + count - 1) % count];
      corners.push_back(
          MakeCorner(ioFace, GetEnd(ioFace, before, before.to), GetEnd(ioFace, uses[index], uses[index].from)));
    }
    // Going backwards keeps the remaining positions valid, since one use may be replaced by up to
    // three.
    for (int index = count - 1; index >= 0; --index) {
      if (GetLengthOf(uses[index]) == 0) continue;
      const Corner& start = corners[index];
      const Corner& end = corners[(index + 1) % count];
      std::vector<ZIMOrientedCell> border;
      // Prolongations leave the old vertex, so the one at the start is followed forwards and the
      // one at the end backwards.
      if (start.prolongation) border.push_back({start.prolongation, kSideLeft});
      border.push_back(CreateOffsetEdge(ioFace, uses[index], start, end));
      if (end.prolongation) border.push_back({end.prolongation, kSideRight});
      ioLoop->ReplaceUse(index + 1, border);
    }
  }

  Corner MakeCorner(const ZIMFace* iFace, const UseEnd& iArriving, const UseEnd& iLeaving) {
    // An empty corner is never read, because ExtendLoop skips both uses that touch it.
    if (iArriving.length == 0 && iLeaving.length == 0) return {};
    if (iArriving.length == 0) return Prolong(iFace, iArriving, iLeaving);
    if (iLeaving.length == 0) return Prolong(iFace, iLeaving, iArriving);

    // The point that is beyond each of the two edges by its own length.
    const double cosine = Dot(iArriving.outward, iLeaving.outward);
    const double squareSine = 1 - cosine * cosine;
    // The average serves outward directions that are nearly parallel, where the division below
    // would blow up.
    ZIMMathVector move = (iArriving.length * iArriving.outward + iLeaving.length * iLeaving.outward) / 2;
    if (squareSine > ZIMHalfDegree) {
      // Solves for the move whose component along each outward direction is that edge's length. At
      // right angles, lengths 10 and 5 simply add up as vectors; with a cosine of 0.5 and both
      // lengths 10, each direction gets 5 / 0.75, about 6.67.
      move = ((iArriving.length - cosine * iLeaving.length) * iArriving.outward +
              (iLeaving.length - cosine * iArriving.length) * iLeaving.outward) /
             squareSine;
    }
    return {_Body->CreateVertex(), Move(iFace, iLeaving.param, move)};
  }

  /// The edge that stays is prolonged along its curve, once for all its faces. When it runs on from the extended one
  /// instead of across it, a step joins the two.
  Corner Prolong(const ZIMFace* iFace, const UseEnd& iStaying, const UseEnd& iExtended) {
    // The share of each unit along the staying edge that leads outward. At 0.5, an extension of 10
    // needs a prolongation of 20; below 0.25 it would exceed the longest reach, and a negative
    // value would lead back inward.
    const double steepness = Dot(iStaying.onward, iExtended.outward);
    if (steepness < 1 / kLongestReach) {
      const ZIMSurParam foot = Move(iFace, iExtended.param, iExtended.length * iExtended.outward);
      ZIMVertex* vertex = _Body->CreateVertex();
      return {vertex, foot,
              CreateEdgeOn(_Factory->CreatePLine(iExtended.param, foot, iFace->GetSurface()), iStaying.vertex, vertex)};
    }
    // The first request fixes the length. A later one for the same end gets the same edge, even if
    // its own length or angle differs, and its offset edge is stretched to meet that tip.
    ZIMEdge*& prolongation = _Prolongations[{iStaying.edge->GetTag(), iStaying.vertex->GetTag()}];
    if (!prolongation) prolongation = CreateProlongation(iStaying.edge, iStaying.vertex, iExtended.length / steepness);
    const ZIMPCurve* pcurve = iStaying.edge->GetPCurve(iFace);
    // The tip is looked up on this face's p-curve, since the prolongation may have been made for
    // another face.
    const ZIMCrvParam tip = *prolongation->GetParamOfPoint(prolongation->GetPoint(kSideEnd), pcurve);
    return {prolongation->GetEndVertex(), pcurve->EvalSurParam(tip), prolongation};
  }

  /// It leaves the vertex.
  ZIMEdge* CreateProlongation(const ZIMEdge* iEdge, ZIMVertex* iVertex, double iLength) {
    ZIMEdgeCurve* curve = iEdge->GetCurve();
    const short side = iVertex->GetSideOnEdge(iEdge);
    const ZIMCrvParam from = *iEdge->GetParam(side);
    // Turns the length into a parameter step by the speed at the vertex: with a speed of 2, a
    // length of 10 moves the parameter by 5. The signs make it lead away from the edge, whichever
    // way the edge runs on its curve.
    const ZIMCrvParam to = from - side * iEdge->GetOrientation() * iLength / iEdge->EvalDerivative(from).Norm();
    RequireInput(ExtendCurveTo(curve, to), "An edge of the skin cannot be prolonged that far.");
    ZIMVertex* tip = _Body->CreateVertex();
    return _Body->CreateEdge(curve, iVertex, iEdge->GetPoint(side), tip, EnsurePointOnCurve(tip, curve, to));
  }

  /// The offset of the use, stretched evenly so as to end at the two corners.
  ZIMOrientedCell CreateOffsetEdge(const ZIMFace* iFace, const ZIMTrimCurve& iUse, const Corner& iStart,
                                   const Corner& iEnd) {
    ZIMSurface* surface = iFace->GetSurface();
    // The shifts are what separates the plain offset from the corners. Blended linearly, a shift
    // of 0.2 at the start and none at the end leaves 0.15 after a quarter of the way.
    const ZIMMathVector2D startShift = iStart.param - GetOffset(iFace, iUse, iUse.from);
    const ZIMMathVector2D endShift = iEnd.param - GetOffset(iFace, iUse, iUse.to);
    const double range = std::abs(iUse.to - iUse.from);
    // The travelled value rises from 0 whichever way the use runs: for a use from 5 to 2, a value
    // of 1 stands for parameter 4. The new edge therefore always follows the loop.
    const auto sample = [&](double iTravelled) {
      const double ratio = iTravelled / range;
      const ZIMSurParam offset = GetOffset(iFace, iUse, std::lerp(iUse.from, iUse.to, ratio));
      return ZIMSample2D{iTravelled, offset + (1 - ratio) * startShift + ratio * endShift};
    };
    const std::array nodes{0.0, range / 4, range / 2, 3 * range / 4, range};
    // Each node must match the point at the same ratio on the chord, so an uneven run along a
    // straight line also goes to the fit.
    const bool isStraight = std::ranges::all_of(nodes, [&](double iNode) {
      return sample(iNode).point.DistanceTo({iNode / range, iNode / range, iStart.param, iEnd.param}) <=
             kBuilderResolution / 100;
    });
    // Stays null when the fit fails, which CreateEdgeOn turns into an input error.
    ZIMPCurve* pcurve = nullptr;
    if (isStraight) {
      pcurve = _Factory->CreatePLine(iStart.param, iEnd.param, surface);
    } else if (const auto spline = ApproximatePCurve(sample, nodes, kBuilderResolution / 10, ZIMFitOrder::kPoints)) {
      pcurve = _Factory->CreatePNurbs(surface, spline->knots, spline->poles, spline->weights);
    }
    return {CreateEdgeOn(pcurve, iStart.vertex, iEnd.vertex), kSideLeft, pcurve};
  }

  ZIMEdge* CreateEdgeOn(ZIMPCurve* iPCurve, ZIMVertex* iStart, ZIMVertex* iEnd) {
    RequireInput(iPCurve, "The border of the skin degenerates when it is extended that far.");
    ZIMEdgeCurve* curve = _Factory->CreateSimCurve(iPCurve);
    ZIMPointOnEdgeCurve* startPoint = EnsurePointOnCurve(iStart, curve, curve->GetStartLimit());
    return _Body->CreateEdge(curve, iStart, startPoint, iEnd, EnsurePointOnCurve(iEnd, curve, curve->GetEndLimit()));
  }

  ZIMGeoFactory* _Factory;
  ZIMBody* _Body;
  ZIMOrderedMap<ZIMEdge*, double>& _Lengths;
  std::map<std::pair<int, int>, ZIMEdge*> _Prolongations;  // by the tags of the edge and of its end
};

}  // namespace

// A null skin gives a null operator instead of an error, so the caller has to test the result.
std::unique_ptr<ZIMSkinExtrapol> ZIMCreateSkinExtrapol(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                       ZIMBody* iSkin) {
  return iSkin ? std::make_unique<ZIMSkinExtrapol>(iFactory, iData, iSkin) : nullptr;
}

// A later call replaces the length of an edge given before. Nothing is checked until the run.
void ZIMSkinExtrapol::Append(const ZIMListPtrZIMEdge& iEdges, double iLength) {
  for (ZIMEdge* edge : iEdges) _Lengths[edge] = iLength;
}

int ZIMSkinExtrapol::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  ZIMListPtrZIMFace faces;
  for (const auto& [edge, length] : _Lengths) {
    // A free edge has exactly one user in the skin; an inner edge has more and would be torn from
    // its neighbour.
    RequireInput(edge && edge->GetUsers(_Skin).size() == 1, "Only a free edge of the skin can be extended.");
    RequireInput(IsValidLength(length), "The length of an extension must be positive and within the model.");
    // A face with several extended edges is listed once, as its loops are rebuilt in a single
    // pass.
    faces.AppendIfAbsent(edge->GetFirstFace(_Skin));
  }

  // The input checks come before this, so they throw before a body is created. Later errors leave
  // the scope without its Keep.
  ZIMCreationScope scope(_Factory);
  ZIMBody* result = _Factory->CreateBody();
  for (ZIMFace* face : faces) face->Touch(_Skin);
  const std::unique_ptr<ZIMSmartBodyDuplicator> copies = result->CreateSmartDuplicator(_Skin);
  copies->SetFullDuplication(true);
  copies->Run();
  const auto copyOf = [&](ZIMFace* iFace) { return ZIMCast<ZIMFace>(copies->GetDuplicatedCell(iFace)); };

  Extender extender(result, _Lengths);
  // Done for all faces before any border changes, because a prolonged edge may need room on the
  // surfaces of two faces.
  for (const ZIMFace* face : faces) extender.ExtendSurface(face);
  for (ZIMFace* face : faces) extender.ExtendFace(copyOf(face));
  result->Completed(GetFreezeMode() == ZIMBodyFreezeMode::kFreezeOn, "ZIMSkinExtrapol", GetTopData());
  // Free borders are allowed, as a skin has them by nature. A length that passes the earlier check
  // can still spoil the border, which shows only here.
  const ZIMBodyCheckReport report = CheckBody(result, {.allowFreeBorders = true});
  if (!report.IsValid()) throw ZIMTopObjInputError("The skin cannot be extended that far: " + report.GetText());
  scope.Keep();

  for (ZIMFace* face : faces) {
    if (_Journal) _Journal->Report(ZIMQRXJournal::Type::kModification, {face}, {copyOf(face)});
  }
  SetResult(result);
  return 0;
}
