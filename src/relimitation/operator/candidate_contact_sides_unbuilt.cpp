// Operations that are declared but not written yet.

#include "base/faults.h"
#include "relimitation/operator/candidate_contact_sides.h"

// Defines the same four functions as candidate_contact_sides.cpp, each with ZIM_NOT_BUILT as its
// whole body, so a program can link only one of the two files.
void BuildCandidateContactData(CandidateContactData&, ZIMFace*, ZIMVertex*, ZIMEdge*, ZIMEdge*) { ZIM_NOT_BUILT(); }
bool DecomposeOnTwoVectors(const ZIMMathVector&, const ZIMMathVector&, const ZIMMathVector&, double&, double&) {
  // No bool is returned after this, so control must not get past it.
  ZIM_NOT_BUILT();
}
void EvalCandidateContactSides(const CandidateContactData&, const ZIMMathVector&, short&, short&) { ZIM_NOT_BUILT(); }
void DecideCandidateContactSides(const CandidateContactData&, double, double, short&, short&) { ZIM_NOT_BUILT(); }
