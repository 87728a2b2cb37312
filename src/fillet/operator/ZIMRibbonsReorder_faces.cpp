// The ribbons reorder for super edges that meet at no vertex but lie beside one face: they are grouped, and each is
// turned so that the face lies on its side 1.

#include <algorithm>
#include <memory>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/operator/ZIMRibbonsReorder.h"
#include "fillet/operator/fillet_operator_errors.h"
#include "topology/ZIMFace.h"

using Reorder = ZIMRibbonsReorder;
using SuperEdge = ZIMExtendedSuperEdge;

namespace {

/// The super edge joins the list of its convexity.
void Place(Reorder::FaceRecord& ioRecord, SuperEdge* iSuperEdge) {
  (iSuperEdge->GetSharpness().convexity == kConvexEdge ? ioRecord.convex : ioRecord.others).Append(iSuperEdge);
}

// Place puts a super edge in one of the two lists by its convexity, so a test for membership has
// to look in both.
bool Holds(const Reorder::FaceRecord& iRecord, const SuperEdge* iSuperEdge) {
  return iRecord.convex.Contains(iSuperEdge) || iRecord.others.Contains(iSuperEdge);
}

/// Whether a super edge of the first record is one of the second's too.
bool ShareASuperEdge(const Reorder::FaceRecord& iFirst, const Reorder::FaceRecord& iSecond) {
  for (const ZIMListPtrZIMExtendedSuperEdge* members : {&iFirst.convex, &iFirst.others})
    for (const SuperEdge* member : *members)
      if (Holds(iSecond, member)) return true;
  return false;
}

}  // namespace

// Runs once for each super edge with the same ioRecords and ioSeen, so that each call sees the
// faces the earlier ones met. If A lies beside F and G, the first call only registers both faces
// to A; when B comes with G and H, G gets a record holding A and B, and H is registered to B.
void Reorder::CollectSharedFaces(SuperEdge* iSuperEdge, std::vector<FaceRecord>& ioRecords, SeenFaces& ioSeen) {
  ZIM_RETURN_IF_NULL(iSuperEdge);
  ZIMListPtrZIMFace firstMet;
  const auto collectSide = [&](const ZIMListPtrZIMFace* iSideFaces, bool iIsFirstSide) {
    ZIM_RETURN_IF_NULL(iSideFaces);
    // Duplicates are removed from a copy, because the list as it stands is part of the key of the
    // lookup below.
    ZIMListPtrZIMFace faces = *iSideFaces;
    faces.RemoveDuplicates();
    if (RecordSharedFaces(iSuperEdge, faces, ioRecords, ioSeen, firstMet)) return;
    // No other super edge beside this side: the faces beyond it may still be shared.
    std::vector<SeenFaces::Beyond>& known = ioSeen.beyond[iSideFaces->IsEmpty() ? nullptr : iSideFaces->First()];
    const ZIMBody* body = iSuperEdge->getBody();
    // The first face only picks the bucket, so the body and the whole list are compared too. The
    // key holds no side: faces found for side 1 also serve a side 2 with the same list in the same
    // body.
    auto found = std::ranges::find_if(
        known, [&](const SeenFaces::Beyond& iKnown) { return iKnown.body == body && iKnown.sideFaces == *iSideFaces; });
    if (found == known.end()) {
      const std::unique_ptr<ZIMListPtrZIMFace> beyond =
          iIsFirstSide ? iSuperEdge->getListOfNonAdjFace1() : iSuperEdge->getListOfNonAdjFace2();
      ZIM_RETURN_IF_NULL(beyond);
      found = known.insert(known.end(), {body, *iSideFaces, *beyond});
    }
    RecordSharedFaces(iSuperEdge, found->faces, ioRecords, ioSeen, firstMet);
  };
  collectSide(iSuperEdge->getListOfFace1(), true);
  collectSide(iSuperEdge->getListOfFace2(), false);

  // Both sides, and the faces beyond them, can append the same face. Left in twice, it would find
  // itself in ioSeen on its second turn and throw.
  firstMet.RemoveDuplicates();
  for (ZIMFace* face : firstMet) {
    if (ioSeen.faces.Contains(face)) ThrowRibbonOrder();
    // Faces and owners grow together, so the position of a face is also that of its owner.
    ioSeen.faces.Append(face);
    ioSeen.owners.Append(iSuperEdge);
  }
}

// True only when a new record pairs iSuperEdge with another owner; joining a record that exists
// leaves it false, and the caller goes on to the faces beyond.
bool Reorder::RecordSharedFaces(SuperEdge* iSuperEdge, const ZIMListPtrZIMFace& iFaces,
                                std::vector<FaceRecord>& ioRecords, const SeenFaces& iSeen,
                                ZIMListPtrZIMFace& ioFirstMet) {
  bool hasSharedRecord = false;
  for (ZIMFace* face : iFaces) {
    if (!face) {
      ZIMQRXnull();
      // A null face empties all the records, including those that earlier super edges built.
      ioRecords.clear();
      return hasSharedRecord;
    }
    const int seenAt = iSeen.faces.Locate(face);
    if (seenAt == 0) {
      ioFirstMet.Append(face);
      continue;
    }
    bool isJoined = false;
    for (FaceRecord& record : ioRecords)
      if (record.face == face && !Holds(record, iSuperEdge)) {
        Place(record, iSuperEdge);
        isJoined = true;
        break;
      }
    if (isJoined) continue;

    FaceRecord record;
    record.face = face;
    // The first super edge beside a face made no record, so it is fetched here, when a second one
    // arrives.
    SuperEdge* owner = iSeen.owners[seenAt];
    Place(record, owner);
    if (owner != iSuperEdge) {
      Place(record, iSuperEdge);
      hasSharedRecord = true;
    }
    ioRecords.push_back(std::move(record));
  }
  return hasSharedRecord;
}

// Records F: A, B and G: C, D are both grouped; with F: A, B and G: B, C the common B stops the
// grouping of all.
void Reorder::GroupIndependantRibbons(std::vector<FaceRecord>& ioRecords) {
  if (ioRecords.size() >= 2) {
    for (const FaceRecord& record : ioRecords)
      if (record.convex.IsEmpty() && record.others.IsEmpty()) ThrowRibbonOrder();
    // A super edge beside two shared faces could be turned two ways: nothing is grouped.
    for (std::size_t i = 0; i < ioRecords.size(); ++i)
      for (std::size_t j = i + 1; j < ioRecords.size(); ++j)
        if (ShareASuperEdge(ioRecords[i], ioRecords[j])) return;
  }
  for (FaceRecord& record : ioRecords) {
    GroupOnCommonFace(record.convex, record.face);
    GroupOnCommonFace(record.others, record.face);
  }
}

void Reorder::GroupOnCommonFace(ZIMListPtrZIMExtendedSuperEdge& ioSuperEdges, ZIMFace* iFace) {
  if (ioSuperEdges.IsEmpty()) return;
  SuperEdge* reference = ioSuperEdges.First();
  if (GetSideOfFace(reference, iFace) == 1 && !reference->IsInversed()) reference->SetInversed();
  reference->SetIsSortedWithCommonFace();
  for (int i = 2; i <= ioSuperEdges.Size(); ++i) {
    SuperEdge* member = ioSuperEdges[i];
    // RenumberGroup reaches only the super edges listed in the vertex records; the next line
    // covers a member that is in none.
    RenumberGroup(member->getID(), reference->getID());
    if (member->getID() != reference->getID()) member->setID(reference->getID());
    if (GetSideOfFace(member, iFace) == 1 && !member->IsInversed()) member->SetInversed();
    member->SetIsSortedWithCommonFace();
  }
}

// Gives 0 for the first side and 1 for the second, the first winning when both hold the face. A
// face on neither side throws.
int Reorder::GetSideOfFace(SuperEdge* iSuperEdge, ZIMFace* iFace) const {
  const auto holds = [iFace](const ZIMListPtrZIMFace* iFaces) { return iFaces && iFaces->Contains(iFace); };
  const std::unique_ptr<ZIMListPtrZIMFace> beyondFirst = iSuperEdge->getListOfNonAdjFace1();
  if (holds(iSuperEdge->getListOfFace1()) || holds(beyondFirst.get())) return 0;
  const std::unique_ptr<ZIMListPtrZIMFace> beyondSecond = iSuperEdge->getListOfNonAdjFace2();
  if (holds(iSuperEdge->getListOfFace2()) || holds(beyondSecond.get())) return 1;
  ThrowRibbonOrder();
}
