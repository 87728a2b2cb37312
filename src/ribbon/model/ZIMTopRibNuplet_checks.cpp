// The section's self-checks, dumps and displays, and the bodies that show its tracks.

#include <string>

#include "base/ZIMQRXOutput.h"
#include "base/debug.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/intersection/ZIMIntersectionCrvCrv.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/debug_display.h"
#include "ribbon/utilities/vertex_geometry.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/small_bodies.h"

namespace {

// Compares a section with its geometric counterpart, prints it, tests its tracks and copies or
// draws them for display. Check takes the tracks first, then the end parameters and end vertices,
// and last the supports; its findings go through CheckKO, except that a geometric track of the
// wrong kind is thrown. The display methods share one drawing routine and gather what they draw in
// _DebugGeometry, which DisplayAsExtra filters and CleanDebug empties. Failures while drawing are
// swallowed, so that a display cannot stop a computation.
constexpr int kWhite = 15;

/// The track edge lies on the geometric track, and runs the way that the orientations say.
void CheckTrackAgainstGeometry(const ZIMTopRibNuplet& iSection, int iSupport) {
  // The geometry is used untested here: Check calls this only when _GeoNuplet is set.
  ZIMTopRibGeoNuplet* geometry = iSection.GetGeoNuplet();
  // The geometric section counts its tracks from 0 and this one from 1, hence iSupport - 1. A
  // geometric track that is not an edge is not compared.
  if (geometry->GetTrackDimension(iSupport - 1) != kEdgeDimension) return;
  const ZIMEdgeCurve* trackCurve = ZIMCast<ZIMEdgeCurve>(geometry->GetTrack(iSupport - 1));
  if (!trackCurve) ThrowInternalError(kCodeBadGeometry);
  // A track that is not there yet passes in silence; one that is there but is no edge is reported
  // below.
  if (!iSection.GetTrack(iSupport)) return;
  const ZIMEdge* edge = iSection.GetTrackEdge(iSupport);
  // Not fatal: once a twisted zone is filled, its sections' tracks on the other support are the crossing vertex,
  // while their geometric section keeps the curves (ZIMTopRibUnTwist::CollapseFilledZoneTracks).
  if (!edge) return ZIMTopRibObject::CheckKO("Nuplet Track Dimension # GeoNuplet Track Dimension", false);

  const ZIMEdgeCurve* curve = edge->GetCurve();
  // Containment is asked, not identity, because an edge's curve can gather several curves. The
  // orientation test below needs it, since it asks how trackCurve runs inside that curve.
  if (!curve || !curve->IsContaining(trackCurve)) return ZIMTopRibObject::CheckKO("Wrong EdgeCurves", true);
  // With orientations of 1 or -1 the product is again a sign. A track at 1, a section at -1 and a
  // common orientation of 1 give -1, so an edge at 1 must lie on a curve that runs against
  // trackCurve.
  const int expected =
      geometry->GetTrackOrientation(iSupport - 1) * iSection.GetOrientation() * geometry->GetCommonTrackOrientation();
  if (edge->GetOrientation() * curve->GetOrientation(trackCurve) != expected)
    ZIMTopRibObject::CheckKO("Wrong orientations", true);
}

/// False when the check cannot go on.
bool CheckEndParams(const ZIMTopRibNuplet& iSection, int iSupport) {
  ZIMCrvParam param;
  ZIMCurve* curve = nullptr;
  // No end parameter means nothing to verify, which is no reason to stop the caller.
  if (!iSection.GetEndParam(kAtStart, iSupport, param, &curve)) return true;
  if (!curve) {
    ZIMTopRibObject::CheckKO("Geometric Track is Null", true);
    return true;
  }
  const ZIMGeoFactory* factory = iSection.GetFactory();
  // Without a factory there is no resolution to compare with. False makes Check return at once, so
  // the remaining supports and their own checks are skipped too.
  if (!factory) return false;

  // The resolution is the tolerance, so that an end lying on a limit is not reported for a
  // rounding difference.
  if (!curve->GetLimits().IsContaining(param, factory->GetResolution()))
    ZIMTopRibObject::CheckKO("Backward End param is not inside track max limits", true);
  iSection.GetEndParam(kAtEnd, iSupport, param, &curve);
  ZIM_RETURN_IF_NULL(curve, false);
  if (!curve->GetLimits().IsContaining(param, factory->GetResolution()))
    ZIMTopRibObject::CheckKO("Forward End param is not inside track max limits", true);
  return true;
}

// An end vertex must have a point on the curve of the track edge. A vertex track or a missing end
// vertex passes without a report.
void CheckEndPoints(const ZIMTopRibNuplet& iSection, int iSupport) {
  const ZIMEdge* edge = iSection.GetTrackEdge(iSupport);
  for (const int end : kBothEnds) {
    const ZIMVertex* vertex = iSection.GetEndVertex(end, iSupport);
    if (edge && vertex && !TopologicalBasic::GetGeometryOn(vertex, edge))
      ZIMTopRibObject::CheckKO("End Poec is NULL", true);
  }
}

/// The support of a track, or all of them when they share it.
std::string SupportsLabel(const ZIMTopRibNuplet& iSection, int iSupport) {
  std::string label = iSection.GetSupp(iSupport)->GetString();
  // The loop runs only for a single track: three supports then give "a/b/c" from iSupport 1.
  // Otherwise its condition fails at once and the label names one support.
  for (int other = iSupport + 1; iSection.IsSingleTrack() && other <= iSection.GetDimension(); ++other) {
    label += '/';
    label += iSection.GetSupp(other)->GetString();
  }
  return label;
}

void ShowTracks(ZIMTopRibNuplet& iSection, ZIMGeoFactory* iFactory, ZIMQRXActivateDebug* iDebug,
                ZIMTopDbgAttribut* iColour, const std::string& iSuffix, ZIMListPtrZIMGeometry& ioShown) {
  try {
    // The caller's factory comes first. Without one, the section's own serves, provided that the
    // section has a tool; failing both, nothing is drawn.
    ZIMGeoFactory* factory = iFactory || !iSection.HasTool() ? iFactory : iSection.GetFactory();
    if (!factory) return;
    // The list may already hold earlier displays, so its size is noted to tell whether this call
    // added any, and the checkpoint is reached only then.
    const int nbShown = ioShown.Size();
    // A shared track is drawn once, under a label that names all its supports.
    const int nbTracks = iSection.IsSingleTrack() ? 1 : iSection.GetDimension();
    for (int support = 1; support <= nbTracks; ++support) {
      const std::string label = SupportsLabel(iSection, support) + iSuffix;
      ShowNuplet(factory, &iSection, support, kNoBreak, kKeepShown, iSection.GetStandardDisplay(), label.c_str(),
                 &ioShown, iColour);
    }
    if (iDebug && ioShown.Size() > nbShown) iDebug->CheckPoint("Track Cells");
  } catch (const ZIMError&) {
    // A display never changes a result.
  }
}

}  // namespace

void ZIMTopRibNuplet::Check() {
  if (_GeoNuplet) {
    _GeoNuplet->Check();
    for (int support = 1; support <= GetDimension(); ++support) CheckTrackAgainstGeometry(*this, support);
  } else {
    CheckKO("_GeoNuplet is NULL", true);
  }
  for (int support = 1; support <= GetDimension(); ++support) {
    if (!CheckEndParams(*this, support)) return;
    CheckEndPoints(*this, support);
  }
  for (int support = 1; support <= GetDimension(); ++support) GetSupp(support)->Check();
}

void ZIMTopRibNuplet::Dump(ZIMQRXOutput& ioOut) {
  ioOut << " Tag=" << GetTag() << " Orientation=" << _Orientation << " Dimension=" << GetDimension() << std::endl;
  for (int support = 1; support <= GetDimension(); ++support) {
    ioOut << " Track " << support << " = ";
    if (const ZIMCell* track = GetTrack(support)) {
      ioOut << (GetTrackEdge(support) ? "Edge " : "Vertex ") << track->GetTag();
    } else {
      ioOut << "NULL";
    }
    for (const int end : kBothEnds) {
      // Reset for each end, so that the answer for one end cannot carry over to the next.
      bool isFromTrack = false;
      const ZIMVertex* vertex = GetEndVertex(end, support, &isFromTrack);
      // Tag 0 is printed for a missing vertex.
      ioOut << (end == kAtStart ? " from" : " to") << " Vertex " << (vertex ? vertex->GetTag() : 0)
            << (isFromTrack ? " Bounding" : " Cutting");
    }
    ioOut << std::endl;
    GetSupp(support)->Dump(ioOut);
    ioOut << std::endl;
  }
  if (_GeoNuplet) _GeoNuplet->Dump(ioOut);
}

// Tests on the tracks

bool ZIMTopRibNuplet::IsAutoIntersecting(int iSupport) const {
  ZIMEdge* edge = GetTrackEdge(iSupport);
  // A track reduced to a vertex has no curve that could cross itself.
  if (!edge) return false;
  const ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell());
  ZIM_RETURN_IF_NULL(face, false);
  const ZIMPointOnCurve* start = GetVertexPointOnCurve(GetEndVertex(kAtStart, iSupport), edge);
  const ZIMPointOnCurve* end = GetVertexPointOnCurve(GetEndVertex(kAtEnd, iSupport), edge);
  const ZIMEdgeCurve* curve = edge->GetCurve();
  const ZIMPCurve* pcurve = curve ? curve->GetPCurve(face->GetSurface()) : nullptr;
  // False also covers the cases where the test cannot be made, so it does not prove that the track
  // is free of crossings.
  ZIM_RETURN_IF_NULL(start && end && pcurve, false);

  // The vertices give parameters on the edge's curve, while the search runs on the curve in the
  // face's parameter space, so they are converted. Limiting the search to them keeps out crossings
  // beyond the ends of the track.
  const ZIMCrvLimits limits = curve->GetEquivalentLimits({start->GetParam(), end->GetParam()}, curve, pcurve);
  const auto intersection = ZIMCreateAutoIntersectionPCrv(GetFactory(), GetSoftwareConfiguration(), pcurve, limits);
  ZIM_RETURN_IF_NULL(intersection, false);
  intersection->Run();
  return intersection->GetNumberOfSelfIntersection() > 0;
}

bool ZIMTopRibNuplet::CheckSupportCrossing(const ZIMTopRibNuplet* iPrevious, const ZIMTopRibNuplet* iNext) const {
  ZIM_RETURN_IF_NULL(iPrevious && iNext, false);
  // With supports A and B here, A and C before, D and B after, support 1 is shared only with the
  // previous section and support 2 only with the next: the count is 2 and the answer true. Had the
  // previous one been on A and B, support 2 would be shared with both, the count 1 and the answer
  // false.
  int nbSharedOnce = 0;
  bool sharesWithPrevious = false, sharesWithNext = false;
  for (int index = 1; index <= GetDimension(); ++index) {
    const auto isSharedWith = [&](const ZIMTopRibNuplet* iNeighbour) {
      const ZIMTopRibSupport *own = GetSupp(index), *other = iNeighbour->GetSupp(index);
      // The same cell taken with the opposite orientation counts as another support. Neighbours
      // are read at the same index, so they need as many supports as this section.
      return own->GetSuppCell() == other->GetSuppCell() && own->GetOrientation() == other->GetOrientation();
    };
    const bool withPrevious = isSharedWith(iPrevious), withNext = isSharedWith(iNext);
    if (!withPrevious && !withNext) return false;
    if (withPrevious != withNext) ++nbSharedOnce;
    sharesWithPrevious |= withPrevious;
    sharesWithNext |= withNext;
  }
  return nbSharedOnce == 2 && sharesWithPrevious && sharesWithNext;
}

// Bodies that show the tracks

ZIMBody* ZIMTopRibNuplet::CreateBodyWithTrackOnSupport(int iSupport) {
  ZIMBody* creationBody = GetCreationBody();
  if (!creationBody || iSupport < 1 || iSupport > GetDimension()) return nullptr;
  ZIMGeoFactory* factory = creationBody->GetFactory();
  const ZIMEdge* track = GetTrackEdge(iSupport);
  // A vertex track gives a body with that vertex alone.
  if (!track) return CreateBodyMonoVertex(ZIMCast<ZIMVertex>(GetTrack(iSupport)), factory);

  // The body is built on copies, so that it shares no curve, vertex or point with the section.
  // They all go through one run, which keeps the copied points on the copied curve, and images can
  // be read only after it.
  ZIMCloneManager clones(factory, ZIMCloneType::kDeep);
  clones.Add(track->GetCurve());
  for (const int end : kBothEnds) {
    clones.Add(GetEndVertex(end, iSupport));
    clones.Add(GetEndPointOnEdgeCurve(end, iSupport));
  }
  clones.Run();

  ZIMEdge* edge = creationBody->CreateEdge();
  // The edge takes the section's sense into account: a section at -1 with a track edge at -1 gives
  // 1.
  edge->SetCurve(clones.ReadImage(track->GetCurve()), static_cast<short>(_Orientation * track->GetOrientation()));
  for (const int end : kBothEnds)
    edge->SetVertex(clones.ReadImage(GetEndVertex(end, iSupport)), end == kAtStart ? kSideStart : kSideEnd,
                    clones.ReadImage(GetEndPointOnEdgeCurve(end, iSupport)));
  ZIMBody* body = CreateBodyMonoWireMonoEdge(edge, factory);
  factory->Remove(edge, ZIMRemoveMode::kWithDependencies);  // It goes with that body.
  return body;
}

void ZIMTopRibNuplet::CreateBodiesWithTracks(ZIMListPtrZIMBody& ioBodies) {
  for (int index = 1; index <= GetDimension(); ++index) {
    const ZIMTopRibSupport* support = GetSupp(index);
    if (support->GetSolType() & kSolOut) continue;
    const int type = support->GetSupportType();
    // A rolling support is shown whatever its cell, a guide only when it lies on a face.
    if (type != kSupportRolling && !(type == kSupportGuide && ZIMCast<ZIMFace>(support->GetSuppCell()))) continue;
    try {
      if (ZIMBody* body = CreateBodyWithTrackOnSupport(index)) ioBodies.Append(body);
    } catch (const ZIMError&) {
      // The other tracks are still worth showing.
    }
  }
}

// Displays

void ZIMTopRibNuplet::ShowTrack(ZIMGeoFactory* iFactory, ZIMQRXActivateDebug* iDebug, ZIMTopDbgAttribut* iColour,
                                ZIMTopRib* iRibbon) {
  // The label becomes, for example, the support's text followed by " Nuplet12 RIB3".
  std::string suffix = " Nuplet" + std::to_string(GetTag());
  if (iRibbon) suffix += " RIB" + std::to_string(iRibbon->GetTag());
  ShowTracks(*this, iFactory, iDebug, iColour, suffix, _DebugGeometry);
}

void ZIMTopRibNuplet::ShowTrackWithTag(ZIMGeoFactory* iFactory, ZIMQRXActivateDebug* iDebug, ZIMTopDbgAttribut* iColour,
                                       ZIMTopRib* /*iRibbon*/) {
  ShowTracks(*this, iFactory, iDebug, iColour, "", _DebugGeometry);
}

void ZIMTopRibNuplet::DisplayAsExtra() {
  // The predicate acts as well as answers: what it drops from the list it also removes from the
  // factory, and what it keeps it paints white. With the channel off nothing is kept; with it on,
  // points still go.
  _DebugGeometry.RemoveIf([this](ZIMGeometry* iShown) {
    if (iShown && !ZIMCast<ZIMPoint>(iShown) && GetTopRibDebug(kExtraSectionsChannel)) {
      ZIMQRXDebug::PutColor(iShown, kWhite, kWhite, kWhite);
      return false;
    }
    if (ZIMGeoFactory* factory = GetFactory()) factory->Remove(iShown);
    return true;
  });
}

void ZIMTopRibNuplet::CleanDebug(ZIMListPtrZIMGeometry* ioShown) {
  // When the caller passes a list, only that one is emptied and the section's own stays as it is.
  ZIMListPtrZIMGeometry& shown = ioShown ? *ioShown : _DebugGeometry;
  if (!shown.IsEmpty()) ClearDebugGeometry(shown);
}
