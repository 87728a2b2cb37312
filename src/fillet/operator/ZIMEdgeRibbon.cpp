// The edge ribbon: construction, the chain and its walk, radius specifications, reference faces and the parting.

#include <cmath>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMGeometricType.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/model/ribbon_types.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopJournalTools.h"
#include "topology/ZIMTopTools.h"
#include "topops/ZIMFilletRadius.h"
#include "topops/ZIMTopPropagationEdge.h"

namespace {

/// Runs an operator that has its settings.
void Propagate(ZIMTopPropagationEdge& ioOperator) {
  // Init must come before Run, and the body, seed and propagation type must be on the operator
  // before either, since nothing is set here.
  ioOperator.Init();
  ioOperator.Run();
}

}  // namespace

// ---- Construction --------------------------------------------------------------------------------------------------

ZIMEdgeRibbon::ZIMEdgeRibbon(ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody, ZIMSoftwareConfiguration* iConfig,
                             ZIMBody::ZIMPropagationTypePr3 iType, const ZIMBlendParams* iParams, ZIMParting* iParting)
    : _SupportBody(iSupportBody),
      _CleanEdgesBody(iCleanEdgesBody),
      _InitialBody(iSupportBody),
      _Config(iConfig),
      _Parting(iParting) {
  // The parameters are copied before the operator is made, because MakePropagationOperator reads
  // the keep edges from this copy while the ribbon is constant, as it is at this point.
  if (iParams) _BlendParams = *iParams;
  _PropagationTypes.Append(iType);
  ZIM_RETURN_IF_NULL(iSupportBody);
  std::unique_ptr<ZIMTopPropagationEdge> propagation = MakePropagationOperator(iSupportBody, nullptr);
  // Leaving here keeps _Valid at its initial false and the operator list empty.
  if (!propagation) return;
  propagation->SetBody(iSupportBody);
  propagation->SetPropagationType(iType);
  _PropagationOperators.Append(std::move(propagation));
  // Valid means that an operator exists, not that it has edges: until a seed comes its chain is
  // empty, and GetMacroEdge throws on that.
  _Valid = true;
}

ZIMEdgeRibbon::ZIMEdgeRibbon(ZIMEdge* iEdge, ZIMBody* iSupportBody, ZIMBody* iCleanEdgesBody,
                             ZIMSoftwareConfiguration* iConfig, ZIMBody::ZIMPropagationTypePr3 iType,
                             const ZIMBlendParams* iParams, ZIMParting* iParting)
    : ZIMEdgeRibbon(iSupportBody, iCleanEdgesBody, iConfig, iType, iParams, iParting) {
  // The delegated constructor has already made the operator; when it could not, _Valid is false
  // and First() below would have no element to give.
  if (!iEdge || !iSupportBody || !_Valid) return;
  // Recorded outside the try block, so the edge outlives a failed propagation, and GetInitEdge,
  // which tests the operator list and not _Valid, can still grow a chain from it.
  _InitialEdges.Append(iEdge);
  ZIMTopPropagationEdge& propagation = *_PropagationOperators.First();
  try {
    if (_Parting) _InitialShell = _Parting->GetInitialShell();
    propagation.Set(iSupportBody, iEdge, iType, _InitialShell);
    Propagate(propagation);
    // The shell in which the chain was really grown replaces the one asked of the parting, which
    // is null when there is no parting. OrderBySideOne looks up the faces of an edge on this
    // shell.
    _InitialShell = propagation.GetShell();
    if (_Parting)
      TrimWithParting(propagation, HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon, _Config,
                                            "ZIMEdgeRibbon::ZIMEdgeRibbon"));
  } catch (const ZIMError&) {
    // The chain cannot be made on this body: the ribbon stays, without operator and not valid.
    _PropagationOperators.RemoveAll();
    _Valid = false;
  }
}

// The references are released from _HeldCells and not from _RemovedByParting, because the latter
// is handed to the journal update and may no longer list the edges on which AddRef was called.
ZIMEdgeRibbon::~ZIMEdgeRibbon() {
  for (ZIMCell* cell : _HeldCells)
    if (cell) cell->Release();
}

ZIMSoftwareConfiguration* ZIMEdgeRibbon::GetSoftwareConfiguration() const {
  if (!_Config) ThrowRibbonInternalError();
  return _Config;
}

// ---- Private steps -------------------------------------------------------------------------------------------------

std::unique_ptr<ZIMTopPropagationEdge> ZIMEdgeRibbon::MakePropagationOperator(ZIMBody* iBody,
                                                                              ZIMQRXJournalList* iJournal) const {
  ZIMGeoFactory* factory = iBody ? iBody->GetFactory() : nullptr;
  // The macro returns its second argument when the first is null or false, so a null body and a
  // body without factory both end here.
  ZIM_RETURN_IF_NULL(factory, nullptr);
  std::unique_ptr<ZIMTopPropagationEdge> propagation = ZIMCreatePropagationEdge(factory, ZIMTopData(_Config, iJournal));
  ZIM_RETURN_IF_NULL(propagation, nullptr);
  // Keep edges apply to constant ribbons only.
  if (_Constant) propagation->SetKeepEdges(_BlendParams.GetKeepEdges().GetCopyOfEdgeList());
  return propagation;
}

// Works on the initial body, not the support body, and with a fresh operator, so the ribbon's own
// operators and cached chain are left untouched. The caller owns the result.
std::unique_ptr<ZIMTopPropagationEdge> ZIMEdgeRibbon::PropagateWithoutParting(ZIMEdge* iSeed) const {
  ZIMGeoFactory* factory = _InitialBody ? _InitialBody->GetFactory() : nullptr;
  ZIM_RETURN_IF_NULL(factory && iSeed, nullptr);
  std::unique_ptr<ZIMTopPropagationEdge> propagation = ZIMCreatePropagationEdge(factory, ZIMTopData(_Config));
  ZIM_RETURN_IF_NULL(propagation, nullptr);
  propagation->Set(_InitialBody, iSeed, GetPropagationMode());
  Propagate(*propagation);
  // The condition states what must hold: a chain without edges counts as a failure and gives null.
  ZIM_RETURN_IF_NULL(!propagation->GetEdges().IsEmpty(), nullptr);
  return propagation;
}

void ZIMEdgeRibbon::TrimWithParting(ZIMTopPropagationEdge& ioOperator, bool iCollectRemoved) {
  if (!_Parting) return;
  if (!iCollectRemoved) {
    // With a null list the parting still trims the chain, but _RemovedByParting keeps its earlier
    // content.
    _Parting->UpdateSA(&ioOperator, nullptr);
    return;
  }
  // Emptied first, so that the list tells of this trim alone and not of an earlier one.
  _RemovedByParting.RemoveAll();
  _Parting->UpdateSA(&ioOperator, &_RemovedByParting);
}

// Refills _ChainEdges on each call by joining the operators' chains in operator order: two
// operators with 3 and 2 edges give a list of 5. The pointer answered is to this member, so a
// later call changes what it shows.
ZIMListPtrZIMEdge* ZIMEdgeRibbon::GatherChain(ZIMEdge* iSeed, bool iStrict) {
  _ChainEdges.RemoveAll();
  for (const std::unique_ptr<ZIMTopPropagationEdge>& propagation : _PropagationOperators) {
    if (!propagation->GetEdges().IsEmpty()) {
      _ChainEdges.Append(propagation->GetEdges());
      continue;
    }
    // Seeding is limited to a lone operator; with two or more, nothing here tells which of them
    // the edge belongs to.
    if (_PropagationOperators.Size() == 1) {
      // The first edge that comes seeds the chain.
      propagation->AddSeed(iSeed);
      // AddSeed gives the edge alone: the body and the propagation type were set when the ribbon
      // was constructed.
      Propagate(*propagation);
      // A shell that is already known, for example through SetInitialShell, is kept.
      if (!_InitialShell) _InitialShell = propagation->GetShell();
      if (_Parting)
        TrimWithParting(*propagation, HasLevel(ZIMQRXVersionLevel_Fillet_EdgesJournalingForTrueMultiRibbon, _Config,
                                               "ZIMEdgeRibbon::AddEdge"));
      _ChainEdges.Append(propagation->GetEdges());
      break;
    }
    if (iStrict) ThrowInternalError(kCodeMissingCell);
    ZIMQRXnull();
    return nullptr;
  }
  return &_ChainEdges;
}

bool ZIMEdgeRibbon::OrderBySideOne(ZIMEdge* iEdge, ZIMFace*& oFirstFace, ZIMFace*& oSecondFace) const {
  oFirstFace = oSecondFace = nullptr;
  const ZIMTopPropagationEdge* propagation = GetSA();
  ZIM_RETURN_IF_NULL(propagation && iEdge, false);
  // Starts as nulls, so a place that the search does not fill is answered as a null face.
  ZIMFace* faces[2] = {nullptr, nullptr};
  ZIMTopTools::GetBnddFacesOnShell(iEdge, _InitialShell, _SupportBody, faces, 2);
  const ZIMListPtrZIMFace& sideOne = propagation->GetSideOneFaces();
  // Exchanges in one case alone: the second face is on side one and the first is not. With side
  // one holding B, the pair A, B becomes B, A; when both or neither are on side one, the order
  // found is kept.
  if (!sideOne.Contains(faces[0]) && sideOne.Contains(faces[1])) std::swap(faces[0], faces[1]);
  oFirstFace = faces[0];
  oSecondFace = faces[1];
  return true;
}

bool ZIMEdgeRibbon::Contains(const ZIMListPtrZIMEdge* iEdges) const {
  ZIM_RETURN_IF_NULL(iEdges, false);
  // Answered before the operators are looked at, so an empty list is held even by a ribbon without
  // operator.
  if (iEdges->IsEmpty()) return true;
  for (const std::unique_ptr<ZIMTopPropagationEdge>& propagation : _PropagationOperators) {
    const ZIMListPtrZIMEdge& edges = propagation->GetEdges();
    ZIM_RETURN_IF_NULL(!edges.IsEmpty(), false);
    // One operator must hold the whole list: with edge a on the first chain and b on the second,
    // the list a, b is not held.
    bool holdsAll = true;
    for (ZIMEdge* edge : *iEdges) holdsAll = holdsAll && edges.Contains(edge);
    if (holdsAll) return true;
  }
  return false;
}

// The two caches go together, because an orientation is matched to its edge by position.
// _FullChain needs no emptying here, since GetMacroEdge refills it whenever it is asked for.
void ZIMEdgeRibbon::ForgetChain() {
  _ChainEdges.RemoveAll();
  _ChainOrientations.RemoveAll();
}

// ---- The chain -----------------------------------------------------------------------------------------------------

bool ZIMEdgeRibbon::AddEdge(ZIMEdge* iEdge, bool iBeforeParting) {
  // Recorded before the chain is known, so the edge stays an initial edge even when the parting
  // then trims it off the chain.
  if (_InitialEdges.IsEmpty()) _InitialEdges.Append(iEdge);
  const ZIMListPtrZIMEdge* chain = GatherChain(iEdge, true);
  if (!chain) return false;
  if (!iBeforeParting || !_Parting) return chain->Contains(iEdge);

  // Does the edge belong to the chain as it was before the parting trimmed it?
  const std::unique_ptr<ZIMTopPropagationEdge> untrimmed = PropagateWithoutParting(iEdge);
  if (!untrimmed) return false;
  // The chain was grown from iEdge, so finding the initial edges on it shows that they and iEdge
  // belong together, even where the parting has since cut between them.
  for (ZIMEdge* initial : _InitialEdges)
    if (!untrimmed->GetEdges().Contains(initial)) return false;
  return true;
}

void ZIMEdgeRibbon::AddInitialEdge(ZIMEdge* iEdge) {
  // Not strict: when an operator among several has no edges, this is reported and the edge is not
  // recorded, instead of throwing as AddEdge does.
  const ZIMListPtrZIMEdge* chain = GatherChain(iEdge, false);
  if (!chain) return;
  if (chain->Contains(iEdge)) {
    // There is no test for duplicates: an edge added twice is listed twice.
    _InitialEdges.Append(iEdge);
    return;
  }
  // With a parting, the edge may be one that it removed.
  if (!_Parting) ThrowInternalError(kCodeMissingCell);
}

ZIMListPtrZIMEdge* ZIMEdgeRibbon::GetMacroEdge(bool iBeforeParting) {
  if (!_Valid) ThrowInternalError(kCodeBadArgument);
  if (iBeforeParting && _Parting) {
    // Not a cache: the chain is propagated again at each such call, and a pointer answered earlier
    // then shows the new content.
    _FullChain.RemoveAll();
    if (_InitialEdges.IsEmpty()) return &_FullChain;
    const std::unique_ptr<ZIMTopPropagationEdge> untrimmed = PropagateWithoutParting(_InitialEdges.First());
    if (!untrimmed) return nullptr;
    _FullChain.Append(untrimmed->GetEdges());
    return &_FullChain;
  }
  if (_ChainEdges.IsEmpty()) {
    for (const std::unique_ptr<ZIMTopPropagationEdge>& propagation : _PropagationOperators) {
      if (propagation->GetEdges().IsEmpty()) ThrowInternalError(kCodeMissingCell);
      _ChainEdges.Append(propagation->GetEdges());
    }
  }
  // Fills the orientations along with the edges, so an operator without orientations makes this
  // call throw too.
  if (_ChainOrientations.IsEmpty()) GetOriEdge();
  return &_ChainEdges;
}

// Joins the operators in the same order as the chain edges are joined, so that orientation i goes
// with edge i as long as each operator gives one orientation per edge.
const ZIMRawCollint& ZIMEdgeRibbon::GetOriEdge() {
  if (_ChainOrientations.IsEmpty()) {
    for (const std::unique_ptr<ZIMTopPropagationEdge>& propagation : _PropagationOperators) {
      if (propagation->GetOrientations().IsEmpty()) ThrowInternalError(kCodeMissingCell);
      _ChainOrientations.Append(propagation->GetOrientations());
    }
  }
  return _ChainOrientations;
}

ZIMTopPropagationEdge* ZIMEdgeRibbon::GetSA() const {
  return _PropagationOperators.IsEmpty() ? nullptr : _PropagationOperators.First().get();
}

ZIMVertex* ZIMEdgeRibbon::GetStartVertex() const {
  return _PropagationOperators.IsEmpty() ? nullptr : _PropagationOperators.First()->GetStartVertex();
}

ZIMVertex* ZIMEdgeRibbon::GetEndVertex() const {
  return _PropagationOperators.IsEmpty() ? nullptr : _PropagationOperators.Last()->GetEndVertex();
}

bool ZIMEdgeRibbon::GetSharpness(ZIMTopSharpness& oSharpness) const {
  const ZIMTopPropagationEdge* propagation = GetSA();
  if (!propagation) return false;
  oSharpness = propagation->GetSharpness();
  return true;
}

ZIMEdge* ZIMEdgeRibbon::GetInitEdge(ZIMFace*& oFirstFace, ZIMFace*& oSecondFace) {
  oFirstFace = oSecondFace = nullptr;
  ZIMEdge* initial = nullptr;
  for (ZIMEdge* edge : _InitialEdges) {
    if (edge) {
      initial = edge;
      break;
    }
  }
  if (!initial) return nullptr;

  if (_PropagationOperators.IsEmpty()) {
    // The body was replaced: the chain is grown again on the support body.
    ForgetChain();
    ZIM_RETURN_IF_NULL(_SupportBody && _SupportBody->GetFactory(), nullptr);
    if (!_Config) ThrowRibbonInternalError();
    std::unique_ptr<ZIMTopPropagationEdge> propagation = MakePropagationOperator(_SupportBody, nullptr);
    ZIM_RETURN_IF_NULL(propagation, nullptr);
    // Taken before the move: moving the unique_ptr leaves the operator where it is on the heap,
    // while the local pointer is null afterwards.
    ZIMTopPropagationEdge& added = *propagation;
    _PropagationOperators.Append(std::move(propagation));
    // A null shell is passed because the one remembered may belong to the replaced body; the shell
    // that the operator finds is stored after the run.
    added.Set(_SupportBody, initial, GetPropagationMode(), nullptr);
    Propagate(added);
    _InitialShell = added.GetShell();
  }
  if (!OrderBySideOne(initial, oFirstFace, oSecondFace)) return nullptr;
  return initial;
}

ZIMEdge* ZIMEdgeRibbon::GetInitEdge() {
  ZIMFace* first = nullptr;
  ZIMFace* second = nullptr;
  return GetInitEdge(first, second);
}

ZIMEdge* ZIMEdgeRibbon::GetNextAuthorizedEdge(ZIMEdge* iEdge, int iDirection, ZIMFace*& oFirstFace,
                                              ZIMFace*& oSecondFace) {
  oFirstFace = oSecondFace = nullptr;
  const ZIMTopPropagationEdge* propagation = GetSA();
  ZIM_RETURN_IF_NULL(propagation, nullptr);
  const ZIMListPtrZIMEdge& edges = propagation->GetEdges();
  const int position = edges.Locate(iEdge);
  // Positions count from 1, and 0 means that the edge is not on the chain. In a chain of 4, going
  // backward from 1 or forward from 4 gives null, and so does backward from 0. An empty chain has
  // position 0 equal to its size, so forward stops too. A closed chain is not wrapped around.
  if ((position < 2 && iDirection == kBackward) || (position == edges.Size() && iDirection == kForward)) return nullptr;
  // For an edge off the chain, position 0 and a forward step give edges[1], the first edge.
  ZIMEdge* candidate = edges[position + (iDirection < 0 ? -1 : 1)];

  ZIMFace* first = nullptr;
  ZIMFace* second = nullptr;
  if (!OrderBySideOne(candidate, first, second)) return nullptr;
  ZIMListPtrZIMFace faces = {first, second};
  // Called for its effect on the list, whose order becomes the order answered; it throws when both
  // faces are reference faces.
  SwapSup(faces);
  oFirstFace = faces[1];
  oSecondFace = faces[2];
  if (!_StoppingFaces.IsEmpty() && (_StoppingFaces.Contains(oFirstFace) || _StoppingFaces.Contains(oSecondFace))) {
    // The faces are cleared so that a stopped walk answers nothing, just as at the end of the
    // chain.
    oFirstFace = oSecondFace = nullptr;
    return nullptr;
  }
  return candidate;
}

ZIMListPtrZIMEdge* ZIMEdgeRibbon::GetForbiddenBoundingEdgesForInit() {
  // A list without edges does not count as cached, so a result that came out empty is worked out
  // again at the next call.
  if (!_ForbiddenBoundingEdges.IsEmpty()) return &_ForbiddenBoundingEdges;
  const ZIMTopPropagationEdge* propagation = GetSA();
  // A closed chain has no ends, hence nothing to forbid.
  if (!propagation || propagation->IsClosed() || !_InitialBody) return &_ForbiddenBoundingEdges;

  ZIMListPtrZIMCell bounding;
  propagation->GetBoundingCells(bounding);
  if (bounding.IsEmpty()) return &_ForbiddenBoundingEdges;
  ZIMEdge* firstBound = ZIMCast<ZIMEdge>(bounding.First());
  ZIM_RETURN_IF_NULL(firstBound, nullptr);

  // The chain grown by tangency from the first bounding edge, less what bounds this one.
  std::unique_ptr<ZIMTopPropagationEdge> around = MakePropagationOperator(_InitialBody, nullptr);
  ZIM_RETURN_IF_NULL(around, nullptr);
  // The initial body gave the factory alone; the chain grows on the support body, and by tangency
  // whatever the ribbon's own propagation type is.
  around->Set(_SupportBody, firstBound, ZIMBody::ZIMPropagationTypePr3::kTangency);
  Propagate(*around);
  ZIMListPtrZIMCell aroundBounding;
  around->GetBoundingCells(aroundBounding);
  for (ZIMCell* cell : aroundBounding) {
    ZIMEdge* edge = ZIMCast<ZIMEdge>(cell);
    ZIM_RETURN_IF_NULL(edge, nullptr);
    // Cells that also bound this ribbon's chain stay allowed: if this chain is bounded by a and b
    // and the other by b and c, c alone is forbidden.
    if (!bounding.Contains(cell)) _ForbiddenBoundingEdges.Append(edge);
  }
  return &_ForbiddenBoundingEdges;
}

// ---- Radius specifications -----------------------------------------------------------------------------------------

bool ZIMEdgeRibbon::AddSpec(ZIMFilletRadius* iRadius, bool iBeforeParting) {
  ZIM_RETURN_IF_NULL(iRadius, false);
  ZIMEdge* location = ZIMCast<ZIMEdge>(iRadius->GetLocation());
  ZIM_RETURN_IF_NULL(location, false);
  // This may seed the chain from the location edge when no chain exists yet, so the first
  // specification can decide which chain the ribbon has.
  if (!AddEdge(location, iBeforeParting)) return false;
  _Radii.Append(iRadius);
  if (_Constant) {
    ZIM_RETURN_IF_NULL(_SupportBody, false);
    const double resolution = _SupportBody->GetFactory()->GetResolution();
    // Compared with the first radius, not the previous one. The first specification meets itself,
    // a difference of 0, and stays constant. With a resolution of 0.001, radii 5 and 5.0005 stay
    // constant, while 5 and 5.002 make the ribbon variable; the test on _Constant above keeps a
    // later equal radius from turning it back.
    _Constant = std::abs(_Radii.First()->GetRadius() - iRadius->GetRadius()) < resolution;
  }
  return true;
}

bool ZIMEdgeRibbon::AddSpec(double iRadius, ZIMEdge* iEdge) {
  // Stored before it is added, since _Radii keeps a bare pointer. The object stays at its address
  // when the vector grows, and the ribbon owns it even if AddSpec then refuses it.
  _OwnedRadii.push_back(std::make_unique<ZIMFilletRadius>(iRadius, iEdge));
  return AddSpec(_OwnedRadii.back().get(), false);
}

void ZIMEdgeRibbon::GetRadii(ZIMListPtrZIMFilletRadius& ioRadii) const { ioRadii.Append(_Radii); }

void ZIMEdgeRibbon::SetVariable() {
  // Set first, so that operators made later by MakePropagationOperator get no keep edges either.
  // The existing operators are not run again here, and their chains stay as grown.
  _Constant = false;
  for (const std::unique_ptr<ZIMTopPropagationEdge>& propagation : _PropagationOperators)
    propagation->SetKeepEdges(ZIMListPtrZIMEdge());
}

ZIMFilletRadiusType ZIMEdgeRibbon::GetRadiusType() const { return _BlendParams.GetFilletRadiusType(); }

int ZIMEdgeRibbon::GetGeomToolType() const { return _BlendParams.GetGeometricToolType(); }

ZIMBody::ZIMPropagationTypePr3 ZIMEdgeRibbon::GetPropagationMode() const {
  // Tangency is the fallback when no type was recorded.
  return _PropagationTypes.IsEmpty() ? ZIMBody::ZIMPropagationTypePr3::kTangency : _PropagationTypes.First();
}

// ---- Reference faces -----------------------------------------------------------------------------------------------

void ZIMEdgeRibbon::SetRefElements(const ZIMListPtrZIMFace* iFaces) {
  // The test is on the pointer, not the content: a call with a null list has already made an empty
  // one, so a second call throws after it too.
  if (_RefFaces) ThrowInternalError(kCodeMissingCell);
  _RefFaces = std::make_unique<ZIMListPtrZIMFace>();
  ZIM_RETURN_IF_NULL(iFaces);
  _RefFaces->Append(*iFaces);
}

void ZIMEdgeRibbon::SetContextualRefElements(const ZIMListPtrZIMFace* iFaces) {
  // The test is on the content: after a call with a null or empty list, another call is still
  // accepted.
  if (!_ContextualRefFaces.IsEmpty()) ThrowInternalError(kCodeMissingCell);
  ZIM_RETURN_IF_NULL(iFaces);
  _ContextualRefFaces.Append(*iFaces);
}

int ZIMEdgeRibbon::GetRefSupport() const {
  if (_ContextualRefFaces.IsEmpty()) return 1;
  bool searched = false;
  // Goes from the last face to the first and ends at the first match. With contextual faces a, b
  // and reference face a, b fails, then a gives 1; without any match the answer is 2. When there
  // are reference faces, the side-one faces are not consulted.
  for (int i = _ContextualRefFaces.Size(); i >= 1; --i) {
    ZIMFace* face = _ContextualRefFaces[i];
    if (_RefFaces && !_RefFaces->IsEmpty()) {
      searched = true;
      if (_RefFaces->Contains(face)) return 1;
      continue;
    }
    const ZIMTopPropagationEdge* propagation = GetSA();
    ZIM_RETURN_IF_NULL(propagation, 2);
    searched = true;
    if (propagation->GetSideOneFaces().Contains(face)) return 1;
  }
  return searched ? 2 : 1;
}

bool ZIMEdgeRibbon::SwapSup(ZIMListPtrZIMFace& ioFaces) {
  if (!_RefFaces) return false;
  ZIM_RETURN_IF_NULL(ioFaces.Size() == 2, false);
  const bool firstIsReference = _RefFaces->Contains(ioFaces[1]);
  const bool secondIsReference = _RefFaces->Contains(ioFaces[2]);
  // The reference face already comes first, so there is nothing to exchange.
  if (firstIsReference && !secondIsReference) return false;
  if (!firstIsReference && secondIsReference) {
    ioFaces.Swap(1, 2);
    return true;
  }
  Trace("ZIMEdgeRibbon : Attention EdgeRibbon sans face de reference coherente !");
  // Reached when both faces are references, which throws, or when neither is, which leaves the
  // order as it came. An empty reference list therefore ends in the second case.
  if (firstIsReference) ThrowInternalError(kCodeImpossibleState);
  return false;
}

void ZIMEdgeRibbon::Update(ZIMQRXJournalList* iJournal) {
  if (!iJournal) return;
  const auto followFaces = [iJournal](ZIMListPtrZIMFace& ioFaces, ZIMQRXJournalRequest iRequest) {
    // The count is taken before anything is appended, so the images added by the loop are not
    // themselves followed through the journal.
    const int count = ioFaces.Size();
    for (int i = 1; i <= count; ++i) {
      // Copied out of the list before Reserve and Append, which may move its storage.
      ZIMFace* face = ioFaces[i];
      ZIMListPtrZIMGeometry images;
      iJournal->FindLasts(face, images, iRequest);
      // A face that many packets cut has many images: the list makes room for them at once.
      ioFaces.Reserve(ioFaces.Size() + images.Size());
      // The followed face stays in the list and its images are added after it: f with images f, g,
      // h gives f, g, h. An image that is not a face is passed over.
      for (ZIMGeometry* image : images) {
        ZIMFace* imageFace = ZIMCast<ZIMFace>(image);
        if (imageFace && imageFace != face) ioFaces.Append(imageFace);
      }
    }
  };
  if (_RefFaces) followFaces(*_RefFaces, ZIMQRXJournalRequest::kCreations);
  followFaces(_ContextualRefFaces,
              HasLevel(ZIMQRXVersionLevel_Chamfer_UpdateContextualFaces, _Config, "ZIMEdgeRibbon::Update")
                  ? ZIMQRXJournalRequest::kReplacements
                  : ZIMQRXJournalRequest::kCreations);
}

// ---- Parting -------------------------------------------------------------------------------------------------------

bool ZIMEdgeRibbon::PartingIsSetUp() const { return _Parting && _Parting->IsInitialised(); }

bool ZIMEdgeRibbon::IsRemovedByParting(ZIMEdge* iEdge) const { return iEdge && _RemovedByParting.Contains(iEdge); }

void ZIMEdgeRibbon::UpdateInfoOnRemovedEdges(const ZIMListPtrZIMEdge& iEdges, ZIMQRXJournalList* iJournal) {
  // The journal is applied before the new edges are added, so it touches the edges already listed
  // and not those of iEdges.
  UpdateEdgesListWithJournal(_RemovedByParting, iJournal);
  for (ZIMEdge* edge : iEdges) {
    // An edge already listed, or given twice in iEdges, is passed over and takes no further
    // reference.
    if (!edge || !_RemovedByParting.AppendIfAbsent(edge)) continue;
    // The edge may leave the body; the reference keeps it for the queries that follow.
    edge->AddRef();
    // Pairs this AddRef with the Release in the destructor; an entry missing here would leave the
    // reference unreleased.
    _HeldCells.Append(edge);
  }
}
