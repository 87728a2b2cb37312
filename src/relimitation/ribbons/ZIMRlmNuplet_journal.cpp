// A relimitation section follows a journal: its tracks and its support cells become their images.

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "frame/ZIMSewingCompl.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"

namespace {

/// Takes the edge off every complementary face of the loop extension that the sewing adds.
void RemoveFromComplementaryFaces(ZIMSewingCompl& ioComplement, ZIMEdge* iEdge, ZIMLoopExtension* iExtension) {
  for (int face = 1; face <= iExtension->GetNbComplFaces(); ++face) ioComplement.RemoveEdge(iEdge, iExtension, face);
}

}  // namespace

// On each support the track is settled before the cell, because the choice among several images of
// the cell depends on the new track. The result may be null in either case, and a null differing
// from the former value is stored like any other image.
void ZIMRlmNuplet::UpdateWithJournal(ZIMQRXJournalList* iJournal, ZIMSewingCompl& ioComplement) {
  ZIM_RETURN_IF_NULL(iJournal);
  GetTool();
  for (int support = 1; support <= GetDimension(); ++support) {
    ZIMTopRibSupport* supportObject = GetSupp(support);
    ZIMCell* formerTrack = GetTrack(support);
    ZIMCell* newTrack = GetNewTrackFromJournal(iJournal, support);
    if (formerTrack != newTrack) {
      // A track lost on a loop extension no longer cuts the complementary faces that the sewing adds.
      auto* formerEdge = ZIMCast<ZIMEdge>(formerTrack);
      ZIMLoopExtension* extension = supportObject->GetLoopExtension();
      // Needs the former track as it was before the swap below. A track that merely became another
      // edge is not taken off here; only one left without an accepted image is.
      if (!newTrack && formerEdge && extension) RemoveFromComplementaryFaces(ioComplement, formerEdge, extension);
      SwapTrack(support, newTrack, nullptr, false);
      if (GetTraceOption()) Trace("ZIMBlendNuplet::UpdateWithJournal :Modif de la trace  :", support);
    }

    ZIMCell* formerCell = supportObject->GetSuppCell();
    ZIMCell* newCell = GetNewSuppCellFromJournal(iJournal, supportObject, newTrack);
    if (formerCell != newCell) {
      supportObject->SetSuppCell(newCell);
      if (GetTraceOption()) Trace("ZIMRlmNuplet::UpdateWithJournal :Modif du support  :", support);
    }
  }
}

// Returning the track itself means it is unchanged, so the caller's comparison skips the swap.
// Null covers both a section without a track and a track for which no image was accepted.
ZIMCell* ZIMRlmNuplet::GetNewTrackFromJournal(ZIMQRXJournalList* iJournal, int iSupport) {
  ZIM_RETURN_IF_NULL(iJournal, nullptr);
  ZIMCell* track = GetTrack(iSupport);
  const int orientation = GetOrientation();
  if (!track) return nullptr;

  ZIMListPtrZIMGeometry images;
  iJournal->FindLasts(track, images);
  const bool takesAnyEdge =
      HasLevel(ZIMQRXVersionLevel_Fillet_UntwistAndExtrapolate, GetSoftwareConfiguration(), "GetNewTrackFromJournal");
  for (ZIMGeometry* image : images) {
    if (image == track) {
      // A track that is its own image must be the sole one; listed beside others, it would be both
      // kept and replaced.
      if (images.Size() != 1) ThrowInternalError(kCodeBadDirection);
      return track;
    }
    auto* imageEdge = ZIMCast<ZIMEdge>(image);
    // Only an edge can replace an edge, so images of any other kind are passed over.
    if (!imageEdge || !ZIMCast<ZIMEdge>(track)) continue;
    if (takesAnyEdge) return imageEdge;
    // Formerly, only an image that runs like the section.
    ZIMVertex* start = GetEndVertex(kAtStart, iSupport);
    ZIMVertex* end = GetEndVertex(kAtEnd, iSupport);
    ZIMVertex* imageStart = imageEdge->GetStartVertex();
    ZIMVertex* imageEnd = imageEdge->GetEndVertex();
    // For a section running from V1 to V2 with orientation 1, an image from V1 to V2 is accepted
    // and one from V2 to V1 is not; with orientation -1 it is the reverse.
    if ((start == imageStart && end == imageEnd && orientation == 1) ||
        (start == imageEnd && end == imageStart && orientation == -1))
      return imageEdge;
  }
  return nullptr;
}

// If a face is split into F1 and F2 and the new track bounds F2, F1 is passed over and F2
// returned. Without a new track edge, two images leave nothing to choose by and the result is
// null.
ZIMCell* ZIMRlmNuplet::GetNewSuppCellFromJournal(ZIMQRXJournalList* iJournal, ZIMTopRibSupport* iSupport,
                                                 ZIMCell* iNewTrack) {
  ZIM_RETURN_IF_NULL(iJournal && iSupport, nullptr);
  ZIMCell* cell = iSupport->GetSuppCell();
  ZIM_RETURN_IF_NULL(cell, nullptr);

  ZIMListPtrZIMGeometry images;
  iJournal->FindLasts(cell, images);
  const bool isSingle = images.Size() == 1;
  auto* newEdge = ZIMCast<ZIMEdge>(iNewTrack);
  ZIMCell* result = nullptr;
  for (ZIMGeometry* image : images) {
    if (image == cell) {
      if (!isSingle) ThrowInternalError(kCodeBadDirection);
      return cell;
    }
    auto* imageFace = ZIMCast<ZIMFace>(image);
    if (imageFace && newEdge) {
      // The image that carries the new track.
      if (newEdge->IsOnBoundaryOf(imageFace)) return imageFace;
      // A track may lie on the face without bounding it, so a sole image is also accepted when it
      // is among the track's supports.
      if (isSingle && HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, GetSoftwareConfiguration(),
                               "ZIMRlmNuplet::GetNewSuppCellFromJournal")) {
        const ZIMTopologicalOperator topOperator(GetFactory(), ZIMTopData(GetSoftwareConfiguration()),
                                                 GetCreationBody());
        ZIMListPtrZIMCell hosts;
        topOperator.GetAllCellSupports(newEdge, hosts);
        if (hosts.Contains(imageFace)) result = imageFace;
      }
      // Keeps a face that failed both tests from being accepted below merely for being the sole
      // image.
      continue;
    }
    // Reached when the image is not a face or there is no new track edge to test it against.
    if (isSingle) result = ZIMCast<ZIMCell>(image);
  }
  return result;
}
