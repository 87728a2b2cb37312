// The vertex-blend specifications: their edges, their attachment to a fillet ribbon's chain, their stream form.

#include "fillet/vertex_blend/ZIMBlendVertex.h"

#include "base/ZIMError.h"
#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/utilities/edge_lengths.h"
#include "stream/ZIMMathStream.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// Stores a cell in a field that holds a reference on it: the new cell is referenced before the old is released.
template <class T>
void StoreReferenced(T*& ioField, T* iCell) {
  // This order matters when both are the same cell: releasing first could drop its last reference
  // and leave iCell dangling. Either side may be null, so storing null simply gives the old
  // reference back.
  if (iCell) iCell->AddRef();
  if (ioField) ioField->Release();
  ioField = iCell;
}

const char* CornerModeName(ZIMDynFilletBlendVertex::CornerMode iMode) {
  switch (iMode) {
    case ZIMDynFilletBlendVertex::CornerMode::kDisabled: return "Disabled";
    case ZIMDynFilletBlendVertex::CornerMode::kEnabledMustSucceed: return "EnabledMustSucceed";
    case ZIMDynFilletBlendVertex::CornerMode::kEnabledMayFail: return "EnabledMayFail";
  }
  // Reached by a value outside the enumerators, which a cast from an integer can give; its name
  // prints as empty.
  return "";
}

/// The position on the chain's edges of the first specification of the list, other than iSelf, whose cell is one of
/// them; 0 for none.
int PositionOfOtherSpec(const ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs, const ZIMBlendVertexSpec* iSelf,
                        const ZIMListPtrZIMEdge& iEdges) {
  // Items of another class, iSelf, and cells that are no edge or lie off the chain are passed
  // over. With three or more specifications on one chain, the list order decides which position is
  // returned.
  for (ZIMDynFilletBlendVertexSpec* item : iSpecs) {
    auto* spec = dynamic_cast<ZIMBlendVertexSpec*>(item);
    if (!spec || spec == iSelf) continue;
    auto* otherEdge = ZIMCast<ZIMEdge>(spec->GetCell());
    const int otherPosition = otherEdge ? iEdges.Locate(otherEdge) : 0;
    if (otherPosition != 0) return otherPosition;
  }
  return 0;
}

}  // namespace

// ---- ZIMBlendVertexSpec ---------------------------------------------------------------------------------------------

ZIMBlendVertexSpec::ZIMBlendVertexSpec(ZIMCell* iCell, double iRatio, int iDirection, double iSetback)
    : _Ratio(iRatio), _Direction(iDirection), _Setback(iSetback) {
  // The helper releases what the field held before, so it relies on _Cell being null here.
  StoreReferenced(_Cell, iCell);
}

ZIMBlendVertexSpec::~ZIMBlendVertexSpec() {
  _Ratio = 0;
  _Direction = 0;
  _Setback = 0;
  // Storing null gives back the references that the constructor, SetEdge, UpdateInputs and
  // AttachSA took.
  StoreReferenced(_Cell, static_cast<ZIMCell*>(nullptr));
  StoreReferenced(_StartVertex, static_cast<ZIMVertex*>(nullptr));
  StoreReferenced(_StartEdge, static_cast<ZIMEdge*>(nullptr));
}

// The copy takes its own reference on the cell through the constructor. The start edge and start
// vertex are not carried over, so the copy needs an AttachSA of its own.
std::unique_ptr<ZIMBlendVertexSpec> ZIMBlendVertexSpec::Clone() const {
  return std::make_unique<ZIMBlendVertexSpec>(_Cell, _Ratio, _Direction, _Setback);
}

ZIMEdge* ZIMBlendVertexSpec::GetEdge() const {
  auto* edge = ZIMCast<ZIMEdge>(_Cell);
  ZIM_RETURN_IF_NULL(edge, nullptr);
  return edge;
}

void ZIMBlendVertexSpec::SetEdge(ZIMCell* iCell) { StoreReferenced(_Cell, iCell); }

// Answers what AttachSA stored and adds no reference for the caller.
ZIMVertex* ZIMBlendVertexSpec::RetrieveStartVertex(ZIMEdge*& oStartEdge) const {
  oStartEdge = _StartEdge;
  return _StartVertex;
}

void ZIMBlendVertexSpec::AttachSA(ZIMSoftwareConfiguration* iConfig, ZIMTopPropagationEdge* iChain,
                                  ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs) {
  ZIM_RETURN_IF_NULL(iChain);
  int orientation = 0;
  StoreReferenced(_StartEdge, RetrieveStartEdge(iConfig, orientation, iChain, iSpecs));
  ZIM_RETURN_IF_NULL(_StartEdge && orientation != 0);
  // The orientation tells how the start edge lies against the way in from the chain's end. If the
  // chain runs backwards through its first edge, a start there gives -1 and the edge's end vertex,
  // which is where the chain begins.
  StoreReferenced(_StartVertex, orientation >= 1 ? _StartEdge->GetStartVertex() : _StartEdge->GetEndVertex());
}

// Picks the first or last edge of the chain as the start, and the orientation that lets AttachSA
// find the outer vertex of that edge. An open chain is decided by the direction alone, a closed
// one by the position of another specification. The orientation is left untouched when null is
// answered.
ZIMEdge* ZIMBlendVertexSpec::RetrieveStartEdge(ZIMSoftwareConfiguration* iConfig, int& oOrientation,
                                               ZIMTopPropagationEdge* iChain,
                                               ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs) {
  if (!IsADirection(_Direction)) ThrowInternalError(kCodeBadArgument);
  ZIM_RETURN_IF_NULL(iChain, nullptr);
  const bool closed = iChain->IsClosed();
  // A closed chain has no end of its own: below the level it gives no start edge.
  if (closed &&
      !HasLevel(ZIMQRXVersionLevel_Fillet_SmoothRibWithHybShell, iConfig, "ZIMBlendVertexSpec::RetrieveStartEdge"))
    return nullptr;

  const ZIMListPtrZIMEdge& edges = iChain->GetEdges();
  const ZIMRawCollint& orientations = iChain->GetOrientations();
  // Both lists are read at the same positions, so their sizes must agree. This case is reported
  // and gives null, whereas a cell that is no edge, or an edge off the chain, throws.
  ZIM_RETURN_IF_NULL(!edges.IsEmpty() && orientations.Size() == edges.Size(), nullptr);
  auto* edge = ZIMCast<ZIMEdge>(_Cell);
  if (!edge) ThrowInternalError(kCodeBadArgument);
  const int position = edges.Locate(edge);
  if (position == 0) ThrowInternalError(kCodeBadArgument);

  const int count = edges.Size();
  // Converts the direction from the edge's own sense to the chain's: direction -1 on an edge that
  // the chain runs backwards (-1) gives +1, along the chain.
  const int sense = _Direction * orientations[position];
  const int firstSense = orientations[1];
  const int lastSense = orientations[count];
  // Sense +1 starts at the first edge and sense -1 at the last. For a last edge with orientation
  // +1 and sense -1 the result is -1, hence the edge's end vertex, where the chain stops.
  if (!closed) {
    if (sense > 0) {
      oOrientation = firstSense * sense;
      return edges[1];
    }
    oOrientation = lastSense * sense;
    return edges[count];
  }

  // On a closed chain the end is chosen by where the next specification of the same blend lies on the chain.
  const int other = PositionOfOtherSpec(iSpecs, this, edges);
  // Two specifications on the same edge give no order to choose by. A missing other is 0 and never
  // equals position, which is at least 1 here; it counts as lying before, so a lone specification
  // starts at the last edge.
  if (position == other) return nullptr;
  if (sense > 0) {
    if (position < other) {
      oOrientation = firstSense * sense;
      return edges[1];
    }
    // The minus sign makes up for a sense opposite to the usual one for this end. For either
    // sense, the last edge thus gets -lastSense and the first edge firstSense, so the vertex is
    // the chain's outer one. With specifications at positions 2 and 4, the one at 2 starts at the
    // first edge and the one at 4 at the last.
    oOrientation = -(lastSense * sense);
    return edges[count];
  }
  if (position > other) {
    oOrientation = lastSense * sense;
    return edges[count];
  }
  oOrientation = -(firstSense * sense);
  return edges[1];
}

void ZIMBlendVertexSpec::UpdateInputs(const ZIMTopData& iData, ZIMQRXJournalList& iJournal) {
  auto* edge = ZIMCast<ZIMEdge>(_Cell);
  ZIM_RETURN_IF_NULL(edge);
  ZIMEdge* image = nullptr;
  double ratio = 0.0;
  FollowEdgeAndRatio(&iData, edge, _Ratio, iJournal, image, ratio);
  // Edge and ratio change together, since a ratio has meaning only on its own edge. If image is
  // still null, the specification is left without a cell and GetEdge then reports and answers
  // null.
  StoreReferenced(_Cell, static_cast<ZIMCell*>(image));
  _Ratio = ratio;
}

void ZIMBlendVertexSpec::WriteInput(ZIMMathStream& ioStream) const {
  // CreateFromStream reads these fields under the same names and in the same order, so the two
  // must change together. Tag 0 stands for no cell.
  ioStream.WriteLong("Edge", _Cell ? _Cell->GetTag() : 0);
  ioStream.WriteDouble("Ratio", _Ratio);
  ioStream.WriteLong("Direction", _Direction);
  ioStream.WriteDouble("Setback", _Setback);
}

std::unique_ptr<ZIMBlendVertexSpec> ZIMBlendVertexSpec::CreateFromStream(ZIMMathStream& ioStream,
                                                                         ZIMGeoFactory& iFactory) {
  ZIMLONG32 tag = 0;
  double ratio = 0.0;
  ZIMLONG32 direction = 0;
  double setback = 0.0;
  ioStream.ReadLong("Edge", tag);
  ioStream.ReadDouble("Ratio", ratio);
  ioStream.ReadLong("Direction", direction);
  ioStream.ReadDouble("Setback", setback);
  // The cell is looked up by its tag in the given factory, never made here. The direction is kept
  // as read; one other than +1 or -1 shows up later, when RetrieveStartEdge throws.
  ZIMCell* cell = tag != 0 ? ZIMCast<ZIMCell>(iFactory.FindByTag(tag)) : nullptr;
  return std::make_unique<ZIMBlendVertexSpec>(cell, ratio, direction, setback);
}

// ---- ZIMBlendVertex -------------------------------------------------------------------------------------------------

ZIMBlendVertex::ZIMBlendVertex(SpecMode iSpecMode, const ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs)
    : _SpecMode(iSpecMode) {
  // The specifications are cloned, so the caller keeps its own. An item of another class ends the
  // loop: those before it are kept, those after it are not taken.
  for (ZIMDynFilletBlendVertexSpec* item : iSpecs) {
    auto* spec = dynamic_cast<ZIMBlendVertexSpec*>(item);
    ZIM_RETURN_IF_NULL(spec);
    _Specs.push_back(spec->Clone());
  }
}

ZIMBlendVertex::~ZIMBlendVertex() = default;

std::unique_ptr<ZIMBlendVertex> ZIMBlendVertex::Clone() const {
  ZIMListPtrZIMDynFilletBlendVertexSpec specs;
  // The list only lends the pointers, as the constructor clones each one. Modes and diagnostic are
  // no constructor arguments, so they are copied one by one below, and a new field needs its own
  // line here.
  for (const auto& spec : _Specs) specs.Append(spec.get());
  auto copy = std::make_unique<ZIMBlendVertex>(_SpecMode, specs);
  copy->SetCornerMode(_CornerMode);
  copy->SetMultiConvexityMode(_MultiConvexityMode);
  copy->SetTangentCorrectionMode(_TangentCorrectionMode);
  copy->_Diag.Set(_Diag);
  return copy;
}

int ZIMBlendVertex::GetSpecNumber() const { return static_cast<int>(_Specs.size()); }

ZIMBlendVertexSpec* ZIMBlendVertex::GetSpec(int iIndex) const {
  ZIM_RETURN_IF_NULL(iIndex >= 1 && iIndex <= GetSpecNumber(), nullptr);
  // Indices count from 1, so index 1 reads _Specs[0]; 0 and GetSpecNumber() + 1 are reported and
  // give null.
  ZIMBlendVertexSpec* spec = _Specs[static_cast<std::size_t>(iIndex - 1)].get();
  ZIM_RETURN_IF_NULL(spec, nullptr);
  return spec;
}

void ZIMBlendVertex::UpdateInputs(const ZIMTopData& iData, ZIMQRXJournalList& iJournal) {
  for (const auto& spec : _Specs) {
    ZIM_RETURN_IF_NULL(spec);
    spec->UpdateInputs(iData, iJournal);
  }
}

ZIMShell* ZIMBlendVertex::FindShell(ZIMBody* iBody) const {
  // Only the first specification's edge is used to find the shell; the others are not compared
  // with it.
  ZIM_RETURN_IF_NULL(!_Specs.empty() && _Specs.front(), nullptr);
  ZIMEdge* edge = _Specs.front()->GetEdge();
  ZIM_RETURN_IF_NULL(edge, nullptr);

  // The two faces that the edge bounds; a third means the edge is not a manifold edge of one shell.
  ZIMListPtrZIMCell bounded;
  TopologicalBasic::GetBnddCells(edge, iBody, bounded);
  ZIMFace* faces[2] = {nullptr, nullptr};
  int found = 0;
  for (ZIMCell* cell : bounded) {
    if (!cell || cell->GetDimension() != kFaceDimension) continue;
    ZIM_RETURN_IF_NULL(found < 2, nullptr);
    faces[found++] = static_cast<ZIMFace*>(cell);
  }
  // An edge with one face or none gives null without a report, unlike a third face.
  if (found != 2) return nullptr;
  ZIMShell* shell = ZIMTopTools::GetShell(faces[0], iBody);
  return shell && shell == ZIMTopTools::GetShell(faces[1], iBody) ? shell : nullptr;
}

// Works on what AttachSA stored in each specification, so it must have run on them before. Start
// edges go to oFound; a specification without one puts its own edge into oNotFound, and either
// list may be null.
ZIMVertex* ZIMBlendVertex::RetrieveCommonVertex(ZIMListPtrZIMEdge* oFound, ZIMListPtrZIMEdge* oNotFound) const {
  ZIMListPtrZIMVertex vertices;
  for (const auto& spec : _Specs) {
    if (!spec) continue;
    ZIMEdge* startEdge = nullptr;
    if (ZIMVertex* vertex = spec->RetrieveStartVertex(startEdge)) vertices.Append(vertex);
    if (startEdge) {
      if (oFound) oFound->Append(startEdge);
    } else if (oNotFound) {
      oNotFound->Append(ZIMCast<ZIMEdge>(spec->GetCell()));
    }
  }
  ZIMListPtrZIMVertex distinct;
  // Duplicates are dropped before counting: vertices V, V give V, while V, V, W give null, as does
  // an empty list. Specifications without a start vertex do not count against the result, so a
  // caller that needs them all must look at oNotFound.
  distinct.AppendMissing(vertices);
  return distinct.Size() == 1 ? distinct.First() : nullptr;
}

void ZIMBlendVertex::WriteInput(ZIMMathStream& ioStream) const {
  // The count goes first because CreateFromStream needs it to know how many specifications follow
  // the modes.
  ioStream.WriteLong("NbBlendVertexSpec", GetSpecNumber());
  ioStream.WriteLong("SpecMode", static_cast<ZIMLONG32>(_SpecMode));
  ioStream.WriteLong("CornerMode", static_cast<ZIMLONG32>(_CornerMode));
  ioStream.WriteLong("MultiConvexityMode", _MultiConvexityMode ? 1 : 0);
  ioStream.WriteLong("TangentCorrectionMode", _TangentCorrectionMode ? 1 : 0);
  for (const auto& spec : _Specs) spec->WriteInput(ioStream);
}

std::unique_ptr<ZIMBlendVertex> ZIMBlendVertex::CreateFromStream(ZIMMathStream& ioStream, ZIMGeoFactory& iFactory) {
  ZIMLONG32 count = 0;
  ZIMLONG32 specMode = 0;
  ZIMLONG32 cornerMode = 0;
  ZIMLONG32 multiConvexity = 0;
  ZIMLONG32 tangentCorrection = 0;
  ioStream.ReadLong("NbBlendVertexSpec", count);
  ioStream.ReadLong("SpecMode", specMode);
  ioStream.ReadLong("CornerMode", cornerMode);
  ioStream.ReadLong("MultiConvexityMode", multiConvexity);
  ioStream.ReadLong("TangentCorrectionMode", tangentCorrection);

  // Owns the specifications while specs points to them. The constructor below clones them, so
  // these are freed on return, also on the early one.
  std::vector<std::unique_ptr<ZIMBlendVertexSpec>> read;
  ZIMListPtrZIMDynFilletBlendVertexSpec specs;
  for (ZIMLONG32 index = 0; index < count; ++index) {
    read.push_back(ZIMBlendVertexSpec::CreateFromStream(ioStream, iFactory));
    // A specification that the stream could not give whole leaves no vertex blend.
    ZIM_RETURN_IF_NULL(read.back() && !ioStream.HasFailed(), nullptr);
    specs.Append(read.back().get());
  }
  auto blend = std::make_unique<ZIMBlendVertex>(static_cast<SpecMode>(specMode), specs);
  blend->SetCornerMode(static_cast<CornerMode>(cornerMode));
  blend->SetMultiConvexityMode(multiConvexity != 0);
  blend->SetTangentCorrectionMode(tangentCorrection != 0);
  return blend;
}

void ZIMBlendVertex::Dump(ZIMQRXOutput& ioOutput) const {
  ioOutput << "CornerMode = " << CornerModeName(_CornerMode) << "\n";
  ioOutput << "MultiConvexityMode = " << (_MultiConvexityMode ? "TRUE" : "FALSE") << "\n";
  ioOutput << "TangentCorrectionMode = " << (_TangentCorrectionMode ? "TRUE" : "FALSE") << "\n";
  ioOutput << "Number of edges : " << GetSpecNumber() << "\n";
}
