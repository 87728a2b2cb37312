// The meeting of two fillet ribbons across an ignored sharp edge: the ends of their contact sections are made to meet
// on the support they share, one relimitation ribbon runs between the two skins along the hermetic edge, and the
// self-intersection receives the contacts there instead of intersecting the two ribbons in general.

#include "fillet/relimitation/ZIMIgnoreSharpEdgeLocalIntersection.h"

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/hermetic_edges.h"
#include "fillet/relimitation/ZIMLocalSelection.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "relimitation/loop/ZIMBlendRlm.h"
#include "relimitation/ribbons/ZIMRlmGenerateRib.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/intersection/ZIMRibContact.h"
#include "ribbon/intersection/ZIMSelfIntersect.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/vertex_geometry.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

using Local = ZIMIgnoreSharpEdgeLocalIntersection;

namespace {

/// Which vertex of the hermetic edge an end datum stood at.
constexpr short kAtFirstVertex = 1;
constexpr short kAtSecondVertex = 2;

}  // namespace

// The selection and the macro tool are borrowed: the destructor clears these pointers without
// deleting what they point to, so both must outlive the work done here.
Local::ZIMIgnoreSharpEdgeLocalIntersection(ZIMLocalSelection* iSelection, ZIMRlmMacroTool* iMacroTool)
    : _Selection(iSelection), _RlmMacroTool(iMacroTool) {}

Local::~ZIMIgnoreSharpEdgeLocalIntersection() {
  // The contact couples and a generated ribbon not yet handed over are destroyed here. After
  // CreateIntersectionRib has moved the ribbon out, the reset below finds nothing to delete.
  _Couples.clear();
  _GeneratedRib.reset();
  // This gives back the reference that FillInInternalData took on each non-null track.
  for (Side& side : _Sides)
    for (ZIMCell* track : side.trackCells)
      if (track) track->Release();
  _Selection = nullptr;
  _BlendRlm = nullptr;
  _RlmMacroTool = nullptr;
  _HermeticEdge = nullptr;
}

// ---- The local intersection

void Local::IntersectTracks(ZIMBlendRlm* iRelimitation) {
  // The two end records link the steps: the hermetization fills them, GenerateRibbon renews their
  // vertices after splitting the edge, and MergeVertices joins the section ends to those vertices.
  std::array<ZIMHermetizationInfoForMergeVertices, 2> ends;
  // The failure flag is never lowered here, so the first step that fails skips all the later ones,
  // and the other methods then leave the work to the general intersection.
  if (!_IsFailed && !FillInInternalData(iRelimitation)) _IsFailed = true;
  // This must come after the ribbons of both sides are recorded and before GenerateRibbon and
  // CreateCouples, which both order their two sides by its result.
  if (!_IsFailed) CheckSwitch();
  if (!_IsFailed && !CallHermetization(ends)) _IsFailed = true;
  if (!_IsFailed && !GenerateRibbon(ends)) _IsFailed = true;
  if (!_IsFailed && !MergeVertices(ends)) _IsFailed = true;
  // The cutting uses the vertices and the merged flags that MergeVertices has just written, and
  // the couples take the same vertices, so neither step can move ahead of the merge.
  if (!_IsFailed && !SetCuttingOnSupport()) _IsFailed = true;
  if (!_IsFailed && !CreateCouples()) _IsFailed = true;
}

bool Local::IsRibRibIntersectionNeeded(ZIMRlmRib* iRibbon1, ZIMRlmRib* iRibbon2) {
  // After a failure there are no local contacts to rely on, so every pair goes through the general
  // intersection.
  if (_IsFailed) return true;
  const auto isRecorded = [this](ZIMRlmRib* iRibbon) {
    return _Sides[0].rlmRibs.Contains(iRibbon) || _Sides[1].rlmRibs.Contains(iRibbon);
  };
  // The general intersection is spared only when both ribbons were recorded here. A pair with one
  // recorded ribbon and one from elsewhere still needs it.
  return !(isRecorded(iRibbon1) && isRecorded(iRibbon2));
}

void Local::CreateIntersectionRib(std::vector<std::unique_ptr<ZIMRlmRib>>& ioRibs, ZIMRawCollint& ioDirections,
                                  ZIMRawCollint& ioEndStates) {
  if (_IsFailed) return;
  ZIM_RETURN_IF_NULL(_BlendRlm && _Selection && _GeneratedRib);
  // The selection gets the plain pointer before the next line moves the ownership away. Afterwards
  // _GeneratedRib is null, so a second call stops at the check above and adds nothing.
  _Selection->SetContactRib(_GeneratedRib.get(), _Orientation);
  ioRibs.push_back(std::move(_GeneratedRib));
  // A switched ribbon was generated with its two faces exchanged, so its direction is reversed
  // here: an orientation of 1 is entered as -1. Ribbon, direction and end state each get one
  // entry, which keeps the three lists in step.
  ioDirections.Append(_IsSwitched ? -_Orientation : _Orientation);
  ioEndStates.Append(ZIMSelfIntersect::kEndElsewhere);
}

void Local::GetCouples(ZIMListPtrZIMRibContactCouple& ioCouples) {
  // Only plain pointers are handed out. The couples stay owned by this object and are valid no
  // longer than it is.
  for (const std::unique_ptr<ZIMRibContactCouple>& couple : _Couples) ioCouples.Append(couple.get());
}

bool Local::IsContactInvalid(ZIMRibContactCouple* iCouple) {
  if (_IsFailed) return false;
  ZIM_RETURN_IF_NULL(iCouple && _Sides[0].ribbon, false);
  ZIMTopRibMacroTool* macroTool = _Sides[0].ribbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool && macroTool->GetCreationBody(), false);
  // A contact of the general intersection on the same sections as a couple made here would
  // describe the same meeting twice, so it is reported as invalid. After a failure nothing is
  // invalid.
  for (const std::unique_ptr<ZIMRibContactCouple>& couple : _Couples)
    if (couple && couple->HasSameNuplets(iCouple)) return true;
  return false;
}

bool Local::IsContactInvalidEnhanced(ZIMRibContactCouple* iCouple) {
  ZIM_RETURN_IF_NULL(iCouple, false);
  // The recorded contacts on the same relimitation ribbons are reached, but no rule reads them yet.
  for (const std::unique_ptr<ZIMRibContactCouple>& couple : _Couples) {
    if (!couple) continue;
    (void)couple->GetContactWithSameRibAs(iCouple->GetContact(1));
    (void)couple->GetContactWithSameRibAs(iCouple->GetContact(2));
  }
  return false;
}

bool Local::CallHermetization(std::span<ZIMHermetizationInfoForMergeVertices, 2> ioEnds) {
  ZIMEdge* edge = nullptr;
  const bool isMade =
      ComputeHermeticEdgeOnCommonSupport(_Sides[0].ribbon, _Sides[0].nupletIndex, _Sides[0].end, _Sides[1].ribbon,
                                         _Sides[1].nupletIndex, _Sides[1].end, edge, ioEnds);
  // Without an edge the member stays unset and the false result makes IntersectTracks give up the
  // local treatment.
  if (!isMade) {
    Trace("ZIMIgnoreSharpEdgeLocalIntersection: no hermetic edge on the common support");
    return false;
  }
  Trace("ZIMIgnoreSharpEdgeLocalIntersection: hermetic edge on the common support");
  // The critical zone state is switched on only once the edge has been made, so a failed attempt
  // does not change it.
  ZIMTopRibSetIgnoreSharpEdgeCriticalZoneState(true);
  _HermeticEdge = edge;
  return true;
}

// ---- The steps

bool Local::FillInInternalData(ZIMBlendRlm* iRelimitation) {
  _BlendRlm = iRelimitation;
  ZIM_RETURN_IF_NULL(_Selection, false);
  _Sides[0].ribbon = _Selection->GetFirstRib();
  _Sides[0].nupletIndex = _Selection->GetFirstNupletIndex();
  // The first ribbon reaches the meeting by its end and the second by its start. This value later
  // selects the end vertices of the sections and the end of the relimitation ribbons.
  _Sides[0].end = kAtEnd;
  _Sides[1].ribbon = _Selection->GetSecondRib();
  _Sides[1].nupletIndex = _Selection->GetSecondNupletIndex();
  _Sides[1].end = kAtStart;

  for (std::size_t rank = 0; rank < 2; ++rank) {
    Side& side = _Sides[rank];
    ZIM_RETURN_IF_NULL(side.ribbon && side.ribbon->HasIndex(side.nupletIndex), false);
    side.section = side.ribbon->GetNuplet(side.nupletIndex);
    ZIMTopRibMacroTool* macroTool = side.ribbon->GetMacroTool();
    auto* blendSection = ToBlendNuplet(side.section);
    ZIM_RETURN_IF_NULL(macroTool && blendSection, false);
    // The lists of a side are indexed by the rank of the rolling support, not by its position in
    // the section. Each gets one entry per turn, null where nothing exists, so one index fits them
    // all.
    for (int rolling = 1; rolling <= macroTool->GetNbRollingSupp(); ++rolling) {
      const int position = macroTool->GetPosRolling(rolling);
      side.endVertices.Append(side.section->GetEndVertex(side.end, position));
      side.mergedFlags.Append(0);
      side.rlmRibs.Append(blendSection->GetRlmRib(position, 1));
      ZIMTopRibSupport* support = side.section->GetSupp(position);
      side.supportCells.Append(support->HasSuppCell() ? support->GetSuppCell() : nullptr);
      ZIMCell* track = side.section->GetTrack(position);
      // The side keeps its own reference on the track; the destructor releases it.
      if (track) track->AddRef();
      side.trackCells.Append(track);
      // The comparison waits for the second ribbon, when the first side's cells are complete. A
      // support without a cell is never taken as the shared one.
      if (rank == 1 && rolling <= _Sides[0].supportCells.Size() && side.supportCells[rolling] &&
          side.supportCells[rolling] == _Sides[0].supportCells[rolling]) {
        // A second support shared by both ribbons leaves the meeting undetermined.
        ZIM_RETURN_IF_NULL(_CommonRollingIndex == 0, false);
        _CommonRollingIndex = rolling;
        // This position is read from the second ribbon, which is why MergeVertices compares it
        // with the support of the second curve.
        _CommonSupportPosition = position;
        // The orientation tells which rolling support is shared: 1 for the first, -1 for any
        // other.
        _Orientation = rolling == 1 ? 1 : -1;
      }
    }
  }
  // With no shared support the two ribbons have nowhere to meet, and the local treatment fails.
  return _CommonRollingIndex != 0;
}

void Local::CheckSwitch() {
  ZIM_RETURN_IF_NULL(_BlendRlm);
  const int first = _BlendRlm->Locate(_Sides[0].rlmRibs[_CommonRollingIndex]);
  const int second = _BlendRlm->Locate(_Sides[1].rlmRibs[_CommonRollingIndex]);
  // The sides are switched when the first ribbon's relimitation does not come before the second's:
  // positions 3 and 1 give a switch, 1 and 3 do not. Equal positions count as switched.
  _IsSwitched = first >= second;
}

bool Local::GenerateRibbon(std::span<ZIMHermetizationInfoForMergeVertices, 2> ioEnds) {
  ZIM_RETURN_IF_NULL(_HermeticEdge && _RlmMacroTool, false);
  std::array<short, 2> endSides = {0, 0};
  // The side of each end is noted now, because the splitting below replaces the edge and may give
  // it other vertices. An end that is not the start vertex is taken as the second one.
  for (std::size_t end = 0; end < 2; ++end)
    endSides[end] = ioEnds[end]._Vertex == _HermeticEdge->GetStartVertex() ? kAtFirstVertex : kAtSecondVertex;

  std::array<ZIMFace*, 2> faces = {nullptr, nullptr};
  std::array<int, 2> orientations = {0, 0};
  for (std::size_t rank = 0; rank < 2; ++rank) {
    Side& side = _Sides[rank];
    ZIMTopRibMacroTool* macroTool = side.ribbon->GetMacroTool();
    ZIM_RETURN_IF_NULL(macroTool, false);
    // The face is looked up between exactly two rolling supports; any other number ends the local
    // treatment.
    if (macroTool->GetNbRollingSupp() != 2) return false;
    std::array<int, 2> rolling = {macroTool->GetPosRolling(1), macroTool->GetPosRolling(2)};
    // The shared support is put first on both sides. With positions 1 and 3 and an orientation of
    // -1, the face is asked for between 3 and 1.
    if (_Orientation == -1) std::swap(rolling[0], rolling[1]);

    // The skin side of the relimitation ribbon of that side.
    ZIMRlmRib* relimitation = side.rlmRibs.IsEmpty() ? nullptr : side.rlmRibs[1];
    ZIM_RETURN_IF_NULL(relimitation, false);
    ZIMRlmMacroTool* rlmMacroTool = Required(relimitation->GetRlmMacroTool());
    const int skin = rlmMacroTool->GetSkinToRlm();
    ZIMTopRibNuplet* firstSection = relimitation->GetNuplet(relimitation->GetStartOfRib());
    ZIM_RETURN_IF_NULL(firstSection, false);
    orientations[rank] = firstSection->GetSupp(skin)->GetOrientation();

    auto* blendSection = ToBlendNuplet(side.section);
    ZIM_RETURN_IF_NULL(blendSection, false);
    faces[rank] = blendSection->GetFace(rolling[0], rolling[1]);
    ZIM_RETURN_IF_NULL(faces[rank], false);
    // The hermetic edge keeps the piece that lies on the fillet face; the first ribbon's operator splits it.
    ZIMTopRibMacroTool* firstMacroTool = _Sides[0].ribbon->GetMacroTool();
    ZIMTopologicalOperator* topOperator = firstMacroTool ? firstMacroTool->GetTopologicalOperator() : nullptr;
    ZIM_RETURN_IF_NULL(topOperator, false);
    const ZIMEdgePieces pieces = topOperator->SplitEdge(_HermeticEdge, faces[rank]);
    // No piece means that the edge misses the face, and several leave the choice open, so only a
    // single piece is accepted.
    if (pieces.size() != 1) return false;
    // The second turn splits the piece kept by the first, so the final edge is bounded by both
    // fillet faces.
    _HermeticEdge = pieces.front();
  }

  ZIMRlmGenerateRib generator(_RlmMacroTool);
  // When the sides are switched, the faces, their orientations and the last argument change
  // together, so the ribbon is described consistently from the other side.
  if (_IsSwitched) {
    generator.AppendNuplet(1, _HermeticEdge, faces[1], faces[0], orientations[1], orientations[0], -1);
  } else {
    generator.AppendNuplet(1, _HermeticEdge, faces[0], faces[1], orientations[0], orientations[1], 1);
  }
  _GeneratedRib.reset(generator.GetRib());
  ZIM_RETURN_IF_NULL(_GeneratedRib, false);
  // The ends take their vertices from the final edge, on the side noted before the splitting.
  // Merging with the earlier ones could tie the sections to vertices the edge no longer has.
  for (std::size_t end = 0; end < 2; ++end)
    ioEnds[end]._Vertex =
        endSides[end] == kAtFirstVertex ? _HermeticEdge->GetStartVertex() : _HermeticEdge->GetEndVertex();
  return true;
}

bool Local::MergeVertices(std::span<ZIMHermetizationInfoForMergeVertices, 2> ioEnds) {
  ZIMTopRibMacroTool* macroTool = _Sides[0].ribbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMTopologicalOperator* topOperator = macroTool->GetTopologicalOperator();
  ZIM_RETURN_IF_NULL(topOperator, false);
  for (ZIMHermetizationInfoForMergeVertices& end : ioEnds) {
    // An end that does not lie on both curves is no meeting of the two tracks. It is left alone,
    // its merged flag stays 0 and no cutting is made for it.
    if (!end._OnFirstCurve || !end._OnSecondCurve) continue;
    if (!end._Vertex) return false;
    for (std::size_t rank = 0; rank < 2; ++rank) {
      Side& side = _Sides[rank];
      const int position = rank == 0 ? end._Support1 : end._Support2;
      ZIMVertex* sectionEnd = side.section->GetEndVertex(side.end, position);
      // A section end that is already the wanted vertex needs no merge, and a missing one is
      // simply replaced in the side's list below.
      if (sectionEnd && sectionEnd != end._Vertex) topOperator->MergeVertices(end._Vertex, sectionEnd);
      ZIMTopRibMacroTool* sideMacroTool = side.ribbon->GetMacroTool();
      int rolling = 0;
      // The end record names a position in the section while the side's lists go by rolling rank,
      // so the rank is searched for. With rolling positions 1 and 3, position 3 gives rank 2; a
      // position that is not rolling gives 0 and fails.
      for (int rank2 = 1; rank2 <= sideMacroTool->GetNbRollingSupp() && rolling == 0; ++rank2)
        if (sideMacroTool->GetPosRolling(rank2) == position) rolling = rank2;
      if (rolling == 0 || rolling > side.endVertices.Size()) return false;
      side.endVertices[rolling] = end._Vertex;
      // The flag is what lets SetCuttingOnSupport cut this track, and it is set only together with
      // the new vertex.
      side.mergedFlags[rolling] = 1;
    }
    // Only the end on the shared support becomes the contact vertex of the selection.
    if (end._Support2 == _CommonSupportPosition && _Selection) _Selection->SetContactVertex(end._Vertex);
  }
  return true;
}

bool Local::SetCuttingOnSupport() {
  ZIMTopRibMacroTool* macroTool = _Sides[0].ribbon->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  ZIMTopologicalOperator* topOperator = macroTool->GetTopologicalOperator();
  ZIM_RETURN_IF_NULL(topOperator, false);
  // A failure is noted rather than returned at once, so the tracks that can be cut still are
  // before the method reports false.
  bool isOk = true;
  for (int rolling = 1; rolling <= _Sides[0].endVertices.Size(); ++rolling) {
    // The first side's vertex is used for the tracks of both sides.
    ZIMVertex* vertex = _Sides[0].endVertices[rolling];
    for (Side& side : _Sides) {
      if (rolling > side.mergedFlags.Size() || side.mergedFlags[rolling] == 0) continue;
      ZIMEdge* track = ZIMCast<ZIMEdge>(side.trackCells[rolling]);
      if (!track || !vertex) {
        isOk = false;
        continue;
      }
      // The cutting needs the vertex as a point on the curve of the track's edge; a vertex that
      // gives no such point counts as a failure.
      auto* point = dynamic_cast<ZIMPointOnEdgeCurve*>(GetVertexPointOnCurve(vertex, track));
      if (!point) {
        isOk = false;
        continue;
      }
      // At an end of the track there is nothing to cut. As this comes before the test of the
      // support, such a track does not fail for want of a face.
      if (vertex == track->GetStartVertex() || vertex == track->GetEndVertex()) continue;
      ZIMCell* support = side.supportCells[rolling];
      // The cast to a face below is valid only for a cell of face dimension.
      if (!support || support->GetDimension() != kFaceDimension) {
        isOk = false;
        continue;
      }
      // The track is cut on its support where the two ribbons now meet.
      topOperator->SetCutting(static_cast<ZIMFace*>(support), track, kSideUnknown, vertex, point);
    }
  }
  ZIM_RETURN_IF_NULL(isOk, false);
  return true;
}

bool Local::CreateCouples() {
  ZIMSoftwareConfiguration* config = _Sides[0].ribbon->GetSoftwareConfiguration();
  // From this level on, the section of a contact is looked up by its track rather than taken
  // straight from the end of the ribbon.
  const bool picksByTrack = HasLevel(ZIMQRXVersionLevel_Fillet_IgnoreSharpEdgeCorrectNupletSelection, config,
                                     "Fillet_IgnoreSharpEdgeCorrectNupletSelection");
  for (int rolling = 1; rolling <= _Sides[0].supportCells.Size() && rolling <= _Sides[1].supportCells.Size();
       ++rolling) {
    if (_Sides[0].supportCells[rolling] != _Sides[1].supportCells[rolling]) continue;
    // The first side's ribbon sets the orientation for both contacts, so that their ends are read
    // in the same sense.
    ZIMRlmRib* reference = _Sides[0].rlmRibs[rolling];
    ZIM_RETURN_IF_NULL(reference, false);
    std::array<std::unique_ptr<ZIMRibContact>, 2> contacts;
    for (std::size_t rank = 0; rank < 2; ++rank) {
      Side& side = _Sides[rank];
      ZIMRlmRib* relimitation = side.rlmRibs[rolling];
      ZIM_RETURN_IF_NULL(relimitation, false);
      ZIMSupContact contact;
      contact.SetEndVertex(side.endVertices[rolling]);
      contact.SetBaseCell(side.supportCells[rolling]);
      contact.SetLinkCell(side.trackCells[rolling]);
      contact.SetTrackCell(side.trackCells[rolling]);
      // The product turns the end of the fillet ribbon into an end of the relimitation ribbon:
      // with a relative orientation of -1, the end of one corresponds to the start of the other.
      int index = relimitation->GetEndNupletIndex(reference->GetRelativeOrientation() * side.end);
      if (picksByTrack) {
        ZIMRawCollint indices;
        const int relimiting = Required(relimitation->GetRlmMacroTool())->GetRelimitingSupport();
        relimitation->FindNupletsFromTrack(side.trackCells[rolling], relimiting, indices);
        // The track decides only when it names a single section. With none or several, the index
        // from the end of the ribbon stands.
        if (indices.Size() == 1) index = indices[1];
      }
      contacts[rank] = std::make_unique<ZIMRibContact>(relimitation, index, contact, 1);
    }
    // The contacts follow the order of the ribbons in the relimitation, as the faces of the
    // generated ribbon do.
    if (_IsSwitched) std::swap(contacts[0], contacts[1]);
    // The couple takes over both contacts and is itself kept in _Couples, from which GetCouples
    // and IsContactInvalid read.
    _Couples.push_back(std::make_unique<ZIMRibContactCouple>(std::move(contacts[0]), std::move(contacts[1])));
  }
  return true;
}
