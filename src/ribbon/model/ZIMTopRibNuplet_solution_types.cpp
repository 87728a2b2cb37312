// Where the section lies on each of its supports: in, out or confused with the border.

#include "base/ZIMSoftwareConfiguration.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopologicalOperator.h"

namespace {

bool IsInOrOnBorder(int iSolType) { return (iSolType & (kSolIn | kSolConfused)) != 0; }

// Both bits have to be present; a type holding just one of the two sides does not pass.
bool IsBothInAndOut(int iSolType) { return (iSolType & kSolInOrOut) == kSolInOrOut; }

}  // namespace

// Gathers the types of the chosen supports into one set of bits. With a count but no list,
// supports 1 to the count are read; a count of zero gives 0.
int ZIMTopRibNuplet::GetSolType(int iNbSupports, const int* iSupports) const {
  int types = 0;
  if (iNbSupports == kAllSupports) {
    for (const Slot& slot : _Slots) types |= Required(SupportIn(slot))->GetSolType();
  } else {
    for (int rank = 0; rank < iNbSupports; ++rank) types |= GetSolTypeOnSupport(iSupports ? iSupports[rank] : rank + 1);
  }

  // The weightiest of out, any and in stands for them all, beside the other kinds.
  const int others = types & ~(kSolInOrOut | kSolAny);
  // The order of these tests sets the precedence: in, out and confused together give confused with
  // out, while in and any give any.
  if (types & kSolOut) return others | kSolOut;
  if (types & kSolAny) return others | kSolAny;
  if (types & kSolIn) return others | kSolIn;
  return others;
}

void ZIMTopRibNuplet::SetSolType(int iType, int iSupport) {
  ZIMTopRibSupport* support = GetSupp(iSupport);
  if (support->GetSolType() == iType) return;
  // Support candidates at both ends are dropped only when the type really changes, so setting the
  // same type again keeps them.
  for (const int direction : kBothEnds) ClearSupCand(direction, iSupport);
  support->SetSolType(iType);
}

void ZIMTopRibNuplet::SetSolType(int iType) {
  for (int support = 1; support <= GetDimension(); ++support) SetSolType(iType, support);
}

// Takes the in or out side of the other section, support by support, and keeps this section's
// remaining bits except any. Confused here and in there gives confused with in. The other section
// is read at the same support numbers, so it needs at least as many supports.
void ZIMTopRibNuplet::SetSolType(const ZIMTopRibNuplet* iOther) {
  ZIM_RETURN_IF_NULL(iOther);
  for (int support = 1; support <= GetDimension(); ++support) {
    const int otherSide = iOther->GetSolTypeOnSupport(support) & kSolInOrOut;
    const int own = GetSolTypeOnSupport(support);
    if (IsBothInAndOut(own)) ThrowInternalError(kCodeBadSolutionType);
    const int merged = (own & ~kSolAny) | otherSide;
    // Opposite sides would merge into both in and out; the support then keeps the type it had.
    if (!IsBothInAndOut(merged)) SetSolType(merged, support);
  }
}

// The new type replaces the old one whole, so a former side is lost. As the types are added, the
// argument must not contain the confused bit itself.
void ZIMTopRibNuplet::UpdateConfusionSolTypes(int iType) {
  for (int support = 1; support <= GetDimension(); ++support)
    if (GetSolTypeOnSupport(support) & kSolConfused) SetSolType(kSolConfused + iType, support);
}

bool ZIMTopRibNuplet::IsSolOkOnSupport(int /*iSupport*/, int iType1, int iType2) const {
  // One shared bit is enough. The other tests compare whole types, so confused with in does not
  // count as plain confused. The two arguments are not interchangeable: on border is accepted at
  // once as the second type, but as the first only from the software level below.
  if ((iType1 & iType2) || iType2 == kSolOnBorder || iType2 == kSolAny || iType1 == kSolAny) return true;
  return HasLevel(ZIMQRXVersionLevel_Ribbon_SolOKOnSupport, GetSoftwareConfiguration(),
                  "ZIMTopRibNuplet::IsSolOkOnSupport") &&
         (iType2 == kSolConfused || iType1 == kSolConfused || iType1 == kSolOnBorder);
}

bool ZIMTopRibNuplet::IsSolOk(const ZIMTopRibNuplet& iOther, bool iSameCellAndOrientation, ZIMTopRibPropagation iMode,
                              const ZIMRawCollint* iSkipped) const {
  if (GetDimension() != iOther.GetDimension()) return false;
  const auto hasLevel = [this](int iLevel) {
    return HasLevel(iLevel, GetSoftwareConfiguration(), "ZIMTopRibNuplet::IsSolOk");
  };

  for (int index = 1; index <= GetDimension(); ++index) {
    const ZIMTopRibSupport* own = GetSupp(index);
    const ZIMTopRibSupport* other = iOther.GetSupp(index);
    const bool isSameCell = own->GetSuppCell() == other->GetSuppCell();
    // Tested before the skip list, so a skipped support must still match in cell and orientation
    // when that is asked for.
    if (iSameCellAndOrientation && (!isSameCell || own->GetOrientation() != other->GetOrientation())) return false;
    if (iSkipped && iSkipped->Contains(index)) continue;

    // Over extrapolated supports the cell counts first, since the type says little.
    if (iMode == ZIMTopRibPropagation::kCoarse) {
      if (isSameCell) continue;
      // On different cells, two out types share a bit and would pass the comparison below, hence
      // the earlier refusal at the newer level.
      const bool areBothOut = own->GetSolType() == kSolOut && other->GetSolType() == kSolOut;
      if (areBothOut && hasLevel(ZIMQRXVersionLevel_Fillet_R17SP4)) return false;
      if (!hasLevel(ZIMQRXVersionLevel_Fillet_R17SP3)) return false;
    }
    if (!IsSolOkOnSupport(index, other->GetSolType(), own->GetSolType())) return false;
  }
  return true;
}

// The type alone does not decide: the track must also rest on an edge of the supporting face. The
// output edge is written only on success, so the caller should initialise it.
bool ZIMTopRibNuplet::IsConfused(int iSupport, ZIMCell** oEdge) const {
  if (iSupport < 1 || iSupport > GetDimension()) ThrowInternalError(kCodeImpossibleState);
  if (!(GetSolTypeOnSupport(iSupport) & kSolConfused)) return false;
  const ZIMCell* track = GetTrack(iSupport);
  ZIM_RETURN_IF_NULL(track, false);
  const ZIMFace* face = ZIMCast<ZIMFace>(GetSupp(iSupport)->GetSuppCell());
  if (!face) return false;

  ZIMEdge* edge = ZIMCast<ZIMEdge>(AdvGetCellSupport(GetTopologicalOperator(), track, face));
  if (edge && oEdge) *oEdge = edge;
  return edge != nullptr;
}

bool ZIMTopRibNuplet::AreAllRollingSupportsOut() const {
  return GetNbOutRollingSupports() == GetTool()->GetNbRollingSupp();
}

// Counts as out whatever is neither in nor confused, which includes a type of plain any.
int ZIMTopRibNuplet::GetNbOutRollingSupports() const {
  const ZIMTopRibTool* tool = GetTool();
  int count = 0;
  for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank)
    if (!IsInOrOnBorder(GetSolTypeOnSupport(tool->GetPosRolling(rank)))) ++count;
  return count;
}

// The given support is not examined; with no other rolling support the answer is true.
bool ZIMTopRibNuplet::IsNupletInOnAllOtherRollingSupports(int iSupport) const {
  const ZIMTopRibTool* tool = GetTool();
  for (int rank = 1; rank <= tool->GetNbRollingSupp(); ++rank) {
    const int support = tool->GetPosRolling(rank);
    if (support != iSupport && !IsInOrOnBorder(GetSolTypeOnSupport(support))) return false;
  }
  return true;
}
