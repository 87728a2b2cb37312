// The fillet faces that the fillet operator follows for a relation, through the journal of the packets that run after
// the one that made them: every new piece of a cut face is followed, also when the face keeps a part itself, and also
// through last images asked for several relations, which must hear of the later packet.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topops/body_builders.h"

namespace {

TEST(MultiRibbonFilletGeneratedFaces, EveryNewPieceOfACutFaceIsFollowed) {
  struct Case {
    const char* name;
    bool keepsAPart;
    bool throughLasts;
  };
  const std::vector<Case> cases = {{"the face keeps a part", true, false},
                                   {"two new pieces replace the face", false, false},
                                   {"the face keeps a part, followed through kept last images", true, true},
                                   {"two new pieces replace the face, followed through kept last images", false, true}};
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    ZIMSoftwareConfiguration config;
    ZIMGeoFactory factory;
    ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
    ZIMBody* pieces = ZIMCreateBox(&factory, 10, 10, 10);
    ZIMFace* made = box->GetFaces()[1];
    ZIMFace* piece1 = pieces->GetFaces()[1];
    ZIMFace* piece2 = pieces->GetFaces()[2];
    ZIMQRXJournalList journal(&config);
    journal.ReportCreation({}, made);
    ZIMMultiRibbonFillet fillet(box, factory.CreateBody(), &config, &journal, false);

    InterBlendRelation relation;
    ZIMListPtrZIMFace faces;
    std::optional<ZIMMultiRibbonFillet::CreatedFaces> created;
    // One set of last images for both packets.
    ZIMQRXJournalAskedLasts lasts(journal, ZIMQRXJournalRequest::kCreations);
    ZIMQRXJournalAskedLasts* const asked = item.throughLasts ? &lasts : nullptr;
    fillet.SetGeneratedFaces(&relation, faces, created, asked);
    ASSERT_EQ(relation.generatedFaces, ZIMListPtrZIMFace{made});

    // A later packet cuts the fillet face.
    const ZIMListPtrZIMGeometry results =
        item.keepsAPart ? ZIMListPtrZIMGeometry{made, piece1} : ZIMListPtrZIMGeometry{piece1, piece2};
    journal.Report(ZIMQRXJournal::kModification, ZIMListPtrZIMGeometry{made}, results);
    ZIMListPtrZIMFace followed;
    fillet.UpdateGeneratedFaces(&relation, &followed, nullptr, asked);
    if (item.keepsAPart) {
      EXPECT_EQ(relation.generatedFaces, (ZIMListPtrZIMFace{made, piece1}));
      EXPECT_EQ(followed, ZIMListPtrZIMFace{piece1});
    } else {
      EXPECT_EQ(relation.generatedFaces, (ZIMListPtrZIMFace{piece1, piece2}));
      EXPECT_EQ(followed, (ZIMListPtrZIMFace{piece1, piece2}));
    }
  }
}

}  // namespace
