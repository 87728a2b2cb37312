// The loop extension: its set-up, the single complementary face, and its queries.

#include <cmath>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "geometry/ZIMCreationScope.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cell_builders.h"
#include "topology/cell_geometry.h"

namespace {

/// Whether nothing holds on to the edges of the border loop or to their ends: no cutting, no edge off the loop at an
/// end, neither the extrapolation vertex nor the extrapolation edge.
bool IsBorderFree(ZIMFace* iFace, ZIMLoop* iBorder, const ZIMVertex* iExtrapolationVertex,
                  const ZIMEdge* iExtrapolationEdge) {
  ZIMListPtrZIMEdge edges;
  std::vector<short> sides;
  iFace->GetBorderCells(iBorder, edges, sides);
  // A cell passes only if both lists are empty, the cuttings it hosts and those it is a guest of.
  const auto isUnrecorded = [](const ZIMCell* iCell) {
    return iCell->GetHostedCuttings().empty() && iCell->GetGuestCuttings().empty();
  };
  for (const ZIMEdge* edge : edges) {
    if (!isUnrecorded(edge)) return false;
    for (const ZIMCellIterator::Entry& end : edge->GetBoundary()) {
      const auto* vertex = static_cast<const ZIMVertex*>(end.cell);
      if (!isUnrecorded(vertex) || iExtrapolationVertex == vertex) return false;
      // At a corner of a plain four-sided border the two edges met are both in the list. A further
      // edge there belongs to something else, which would lose its end if the border went. The
      // cast only fits the list's element type; nothing is changed through it.
      for (const ZIMEdge* other : vertex->GetAllEdges())
        if (!edges.Contains(const_cast<ZIMEdge*>(other))) return false;
    }
    if (iExtrapolationEdge == edge) return false;
  }
  return true;
}

/// Makes the created loop the face's first loop in place of the border, the other loops following; should the
/// exchange fail, the face takes its own loops back before the error goes on.
void ReplaceBorderLoop(ZIMFace* ioFace, ZIMLoop* iBorder, ZIMLoop* iCreated) {
  // The loops are noted before any is removed, since each removal changes the count and the
  // indices that GetLoop works with.
  std::vector<ZIMLoop*> loops;
  for (int index = 1; index <= ioFace->GetNbLoops(); ++index) loops.push_back(ioFace->GetLoop(index));
  try {
    for (ZIMLoop* loop : loops) ioFace->RemoveLoop(loop);
    ioFace->AddLoop(iCreated, ZIMLocation::kOuter);
    for (ZIMLoop* loop : loops)
      if (loop != iBorder) ioFace->AddLoop(loop, ZIMLocation::kNoLocation);
  } catch (...) {
    while (ioFace->GetNbLoops() > 0) ioFace->RemoveLoop(ioFace->GetLoop(1));
    // Whatever had been attached is off by now, and the loops return in their noted order. With
    // loops {border, A}, success gives {created, A}, and a failure while adding A gives {border,
    // A} again.
    for (ZIMLoop* loop : loops) ioFace->AddLoop(loop, ZIMLocation::kNoLocation);
    throw;
  }
}

}  // namespace

ZIMLoopExtension::~ZIMLoopExtension() {
  try {
    // This must come before the members are cleared: it needs _Body to reach the factory and
    // _Config for the topological operator.
    DestroyCreatedElements();
  } catch (const ZIMError&) {
    // What cannot be removed stays in the body; a destructor does not throw.
    ZIMQRXnull();
  }
  _Body = nullptr;
  _Shell = nullptr;
  _InitialFace = nullptr;
  _InitialLoop = nullptr;
  _Config = nullptr;
  _Surface = nullptr;
  _RefCount = 0;
  _IsClosedInU = _IsClosedInV = false;
  _IsCone = _HandlesCone = false;
  _SurfaceOrientation = kNoOrientation;
  _ExtrapolationVertex = nullptr;
  _ExtrapolationEdge = nullptr;
  _FacesAdjInitialFace.RemoveAll();
  // Each unexported complementary face destroys its face.
  _ComplFaces.clear();
}

// Building

void ZIMLoopExtension::Set(ZIMBody* iBody, ZIMFace* iFace, ZIMLoop* iLoop, ZIMSoftwareConfiguration* iConfig,
                           bool iSingle, const ZIMSurLimits* iLimits, ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop,
                           ZIMListPtrZIMLoop* ioPreviousLoops, ZIMListPtrZIMLoop* ioCopiedLoops) {
  // All four pointers are tested in one expression, before any member is assigned.
  ZIM_RETURN_IF_NULL(iBody && iFace && iLoop && iConfig);
  _Body = iBody;
  _InitialFace = iFace;
  _InitialLoop = iLoop;
  _Config = iConfig;
  // Kept for CreateSingleCompl, which falls back on it when it is called without a loop.
  _LoopPosition = iLoop->GetLocation();
  if (iLimits) _GivenLimits = *iLimits;
  _HandlesCone = ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Relim_LoopExtensionForCone, iConfig, "ZIMLoopExtension");

  _Shell = ZIMTopTools::GetShell(iFace, iBody);
  ZIM_RETURN_IF_NULL(_Shell);
  if (iLoop->GetFace() != iFace) ThrowBadTopology();

  // Has to precede the choice below: it sets the closure flags tested there, and the surface and
  // limits from which the complementary face is made.
  ReadSurface();

  // The order of the tests matters, as CreateMultiCompl runs only once all the others hold. A
  // false result from it is no error and leads on to the single form.
  if (ZIMComplementairesFixed(iConfig) && !iSingle && !iPreviousFace && (_IsClosedInU || _IsClosedInV) &&
      CreateMultiCompl(iPreviousFace, iPreviousLoop, ioPreviousLoops, ioCopiedLoops))
    return;

  // Receives the border edges if a border is made. Set has no further use for them, so they are
  // dropped on return.
  SideEdges sides{};
  CreateSingleCompl(iFace, iLoop, iPreviousFace, iPreviousLoop, ioPreviousLoops, ioCopiedLoops, sides);
}

void ZIMLoopExtension::ReadSurface() {
  short orientation = kNoOrientation;
  ZIMSurface* surface = _InitialFace ? _InitialFace->GetSurface(&orientation) : nullptr;
  ZIM_RETURN_IF_NULL(surface);
  // The surface is read once per extension; a second call finds _Surface already set and throws.
  if (_Surface) ThrowInternalError(kCodeImpossibleState);
  _Surface = surface;
  _SurfaceOrientation = orientation;
  _IsClosedInU = surface->IsClosedInU();
  _IsClosedInV = surface->IsClosedInV();
  _SurfaceLimits = surface->GetLimits();

  // The cone test looks at the basic surface, not at the surface the face carries, whose own type
  // may differ.
  ZIMSurface* basic = surface->GetBasicSurface();
  ZIM_RETURN_IF_NULL(basic);
  _IsCone = basic->IsATypeOf(kConeType);

  // Below this level the limits stay just as the surface gives them, infinite ones included.
  if (!HasLevel(ZIMQRXVersionLevel_Draft_Junctions_NeutralEqParting, _Config, "ZIMLoopExtension::ReadSurface")) return;
  // An infinite limit is clamped to the size of the model, so that a border can be made on it.
  const ZIMTolerance& tolerance = ZIMGetTolerance(surface->GetFactory());
  const double clamped = tolerance.GetModelSize();
  const double infinite = tolerance.GetInfiniteLength();
  double low[2] = {_SurfaceLimits.GetLowU(), _SurfaceLimits.GetLowV()};
  double high[2] = {_SurfaceLimits.GetHighU(), _SurfaceLimits.GetHighV()};
  // The newer test allows a slack of one resolution. With an infinite length of 1000 and a
  // resolution of 0.001, a high limit of 999.9995 is above 999.999 and is clamped here, while the
  // older branch leaves it because it is below 1000.
  if (HasLevel(ZIMQRXVersionLevel_Fillet_R18SP4, _Config, "ZIMLoopExtension::ReadSurface")) {
    ZIMGeoFactory* factory = _Body ? _Body->GetFactory() : nullptr;
    ZIM_RETURN_IF_NULL(factory);
    const double resolution = factory->GetResolution();
    // Index 0 is U and 1 is V. Each of the four bounds is judged alone, so a surface that is
    // infinite on one side keeps its finite limit on the other.
    for (int k = 0; k < 2; ++k) {
      if (std::abs(low[k]) > infinite - resolution) low[k] = -clamped;
      if (std::abs(high[k]) > infinite - resolution) high[k] = clamped;
    }
  } else {
    for (int k = 0; k < 2; ++k) {
      if (std::abs(low[k]) >= infinite) low[k] = -clamped;
      if (std::abs(high[k]) >= infinite) high[k] = clamped;
    }
  }
  _SurfaceLimits = ZIMSurLimits(ZIMSurParam(low[0], low[1]), ZIMSurParam(high[0], high[1]));
}

// Makes one new face on the initial surface and bounds it in up to three steps: a rectangular
// border, a link loop along iLoop, and copies of the previous face's loops. Which steps run
// depends on the loop's position and on which of the face, loop and previous face are given.
void ZIMLoopExtension::CreateSingleCompl(ZIMFace* iFace, ZIMLoop* iLoop, ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop,
                                         ZIMListPtrZIMLoop* ioPreviousLoops, ZIMListPtrZIMLoop* ioCopiedLoops,
                                         SideEdges& ioSides) {
  // Face and loop come together or not at all; one without the other is refused.
  ZIM_RETURN_IF_NULL(!iFace == !iLoop);
  const ZIMLocation position = iLoop ? iLoop->GetLocation() : _LoopPosition;
  if (!IsOuterOrInner(position)) ThrowInternalError(kCodeBadSide);

  ZIM_RETURN_IF_NULL(_Body);
  ZIMFace* face = _Body->CreateFace();
  ZIM_RETURN_IF_NULL(face);
  face->SetSurface(_Surface, _SurfaceOrientation);
  // Says whether an outer loop of the previous face may be copied later. It stays true only if
  // neither a border nor a link loop is made here.
  bool copyOuter = true;

  ZIMLoop* createdLoop = nullptr;
  if (position == ZIMLocation::kOuter && !iPreviousFace) {
    // Given limits count only from this level on; otherwise the border follows the surface limits.
    // Widen makes the same test, and the two must agree, because it takes _GivenLimits to be the
    // present border.
    const bool useGiven = _GivenLimits && ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Rib_SupportExtrapol_Stability,
                                                                _Config, "ZIMLoopExtension");
    const ZIMSurLimits& box = useGiven ? *_GivenLimits : _SurfaceLimits;
    const ZIMSurParam low = box.GetLow();
    const ZIMSurParam high = box.GetHigh();
    // The slots point into ioSides, so CreateBorder can hand its four edges straight to the
    // caller.
    ZIMEdge** const slots[4] = {&ioSides[0], &ioSides[1], &ioSides[2], &ioSides[3]};
    CreateBorder(_Body, _Config, face, &low, &high, slots);
    copyOuter = false;
    // The face was created just above and has received nothing but the border, so its first loop
    // is the border loop.
    createdLoop = face->GetLoop(1);
  }

  auto complement =
      std::make_unique<ZIMComplFace>(_Body, _InitialFace, _InitialLoop, _Config, face, createdLoop, iFace != nullptr);
  // The complement holds the face from here on. If a later step throws before the move into
  // _ComplFaces, its destruction takes the unexported face with it.
  complement->SetLoopExtension(this);

  // The link takes the opposite position to iLoop. Around an outer loop the new face lies outside,
  // so the link is an inner loop of it; for an inner loop the new face fills the hole, and the
  // link is its outer loop.
  if (iFace && iLoop) {
    // The face meets the complementary face across the loop, run the other way.
    ZIMLoop* link = _Body->CreateLoop(position == ZIMLocation::kOuter ? ZIMLocation::kInner : ZIMLocation::kOuter);
    copyOuter = false;
    face->AddLoop(link, ZIMLocation::kNoLocation);
    ZIMComplFace::CopyLoop(iLoop, iFace, link, face);
  }

  // Taken before the move, after which the unique pointer is null.
  ZIMComplFace* kept = complement.get();
  _ComplFaces.push_back(std::move(complement));
  if (iPreviousFace) CreatePrevLoops(kept, iPreviousFace, iPreviousLoop, copyOuter, ioPreviousLoops, ioCopiedLoops);
  // Only a face linked along the very loop the extension was set up with counts as adjacent to the
  // initial face.
  if (iFace == _InitialFace && iLoop == _InitialLoop) _FacesAdjInitialFace.Append(face);
}

// Enlarges the border of the single complementary face in place. A false result means either that
// the change is not possible or that the border is already large enough, and the face keeps its
// loops in both cases.
bool ZIMLoopExtension::Widen(const ZIMSurLimits& iLimits) {
  const bool bordersOnGiven = _GivenLimits && ZIMTopCheckRibVersion(ZIMQRXVersionLevel_Rib_SupportExtrapol_Stability,
                                                                    _Config, "ZIMLoopExtension");
  // Only the simplest state can be widened: a border made on the given limits, one complementary
  // face, a surface open in both directions, and no nuplet listed in the extension.
  if (!bordersOnGiven || _ComplFaces.size() != 1 || _IsClosedInU || _IsClosedInV || !_Nuplets.IsEmpty() || !_Body)
    return false;
  ZIMComplFace* complement = _ComplFaces.front().get();
  ZIMFace* face = complement ? complement->GetComplementaryFace() : nullptr;
  ZIMLoop* border = complement ? complement->GetCreatedLoop() : nullptr;
  // An exported face, one with runs or one with context cuttings is already in use by others, so
  // its border must stay.
  if (!face || !border || complement->HasComplementaryFaceBeenExported() || complement->HasRuns() ||
      !face->GetContextCuttings().empty())
    return false;

  // The wanted box is the present one joined with the request, then cut to the surface. In U, a
  // present 0 to 10 and a request of 5 to 20 give 0 to 20; a surface ending at 15 leaves 0 to 15.
  ZIMSurLimits grown = *_GivenLimits;
  grown.AddInside(iLimits);
  ZIMSurLimits wanted;
  wanted.SetToIntersection(grown, _SurfaceLimits);
  // If the surface itself ended at 10 in that case, the wanted box would be 0 to 10 again. It is
  // contained in the present one within the resolution, so nothing is rebuilt.
  if (wanted.IsEmpty() || _GivenLimits->IsContaining(wanted, _Body->GetFactory()->GetResolution())) return false;

  // The old border goes whole, so nothing may hold on to its edges or their ends.
  if (!IsBorderFree(face, border, _ExtrapolationVertex, _ExtrapolationEdge)) return false;
  if (!face->IsModifiable()) return false;

  // The new border is made whole on a scratch face of the same surface while the face keeps its loops: a failure
  // leaves the face as it was, and the scope takes back all that the attempt made.
  ZIMGeoFactory* factory = _Body->GetFactory();
  ZIMCreationScope attempt(factory);
  ZIMFace* scratch = _Body->CreateFace();
  ZIM_RETURN_IF_NULL(scratch, false);
  scratch->SetSurface(_Surface, _SurfaceOrientation);
  const ZIMSurParam low = wanted.GetLow();
  const ZIMSurParam high = wanted.GetHigh();
  CreateBorder(_Body, _Config, scratch, &low, &high);
  // Anything but exactly one loop on the scratch face counts as failure, and the method leaves
  // before the real face is touched.
  ZIMLoop* created = scratch->GetNbLoops() == 1 ? scratch->GetLoop(1) : nullptr;
  ZIM_RETURN_IF_NULL(created, false);

  // The exchange comes before Keep, so that if it throws, the face has its old loops back and the
  // scope still undoes the new cells. The scratch face and the old border are removed only after
  // the exchange has succeeded, when the face no longer uses them.
  ReplaceBorderLoop(face, border, created);
  attempt.Keep();
  factory->Remove(scratch);
  factory->Remove(border, ZIMRemoveMode::kWithDependencies);
  // The complement still points at the loop just removed and must be given the new one, which
  // GetCreatedLoop returns from now on.
  complement->SetCreatedLoop(created);
  // Stores the box actually built, so that a later call grows from the real border.
  _GivenLimits = wanted;
  return true;
}

// Copies the loops of the previous face onto the complementary face, leaving out iPreviousLoop, so
// that holes already in the previous face are carried over.
void ZIMLoopExtension::CreatePrevLoops(ZIMComplFace* ioComplFace, ZIMFace* iPreviousFace, ZIMLoop* iPreviousLoop,
                                       bool iCopyOuter, ZIMListPtrZIMLoop* ioPreviousLoops,
                                       ZIMListPtrZIMLoop* ioCopiedLoops) {
  ZIM_RETURN_IF_NULL(ioComplFace && iPreviousFace && iPreviousLoop);
  ZIMBody* body = ioComplFace->GetCreationBody();
  ZIMFace* face = ioComplFace->GetComplementaryFace();
  ZIM_RETURN_IF_NULL(body && face);
  for (int index = 1; index <= iPreviousFace->GetNbLoops(); ++index) {
    ZIMLoop* loop = iPreviousFace->GetLoop(index);
    ZIM_RETURN_IF_NULL(loop);
    if (loop == iPreviousLoop) continue;
    const ZIMLocation position = loop->GetLocation();
    // Inner loops pass every time, outer ones only if iCopyOuter is set, and loops at other
    // positions are skipped.
    if (position != ZIMLocation::kInner && !(position == ZIMLocation::kOuter && iCopyOuter)) continue;
    ZIMLoop* copy = body->CreateLoop(position);
    face->AddLoop(copy, ZIMLocation::kNoLocation);
    ZIMComplFace::CopyLoop(loop, iPreviousFace, copy, face);
    // Both lists are optional. If they start at equal length and both are given, the loop and its
    // copy stand at the same index in each.
    if (ioPreviousLoops) ioPreviousLoops->Append(loop);
    if (ioCopiedLoops) ioCopiedLoops->Append(copy);
  }
}

// Works in two passes: the first takes the short edges off all complementary faces and notes their
// end vertices, the second merges the noted pairs. Merging at once could replace vertices that
// edges of later faces still refer to.
void ZIMLoopExtension::CheckDegenerateEdge() {
  ZIM_RETURN_IF_NULL(_Body);
  const ZIMTopData data(_Config);
  ZIMTopologicalOperator topOperator(_Body->GetFactory(), data);
  ZIMListPtrZIMVertex firsts;
  ZIMListPtrZIMVertex seconds;
  for (int index = 1; index <= GetNbComplFaces(); ++index) {
    ZIMFace* face = GetComplementaryFace(index);
    ZIMListPtrZIMEdge edges;
    if (!CheckFace(_Body, data, face, edges)) continue;
    for (ZIMEdge* edge : edges) {
      ZIM_RETURN_IF_NULL(edge);
      // The ends are read now because the edge is destroyed a few lines below.
      ZIMVertex* first = edge->GetVertex(kSideStart);
      ZIMVertex* second = edge->GetVertex(kSideEnd);
      // Keeps a pair from being noted twice. After an edge from A to B has been noted, one running
      // from B to A on the next face has A as its second end and is skipped.
      if (!firsts.Contains(first) && !firsts.Contains(second)) {
        firsts.Append(first);
        seconds.Append(second);
      }
      // A side shorter than the resolution goes, and its two ends become one.
      face->RemoveEdge(edge);
      topOperator.DestroyEdge(edge);
    }
  }
  // Pairs with a null end are passed over, as are edges whose two ends are already one vertex.
  for (int pair = 1; pair <= firsts.Size(); ++pair)
    if (firsts[pair] && seconds[pair] && firsts[pair] != seconds[pair])
      topOperator.MergeVertices(firsts[pair], seconds[pair]);
}

// Returns the length of the list, which is the cell's position only if it was new. With three
// elements, a new cell gives 4; adding a cell already held leaves the list alone and gives 3.
int ZIMLoopExtension::AddCreatedElement(ZIMCell* iCell) {
  _CreatedElements.AppendIfAbsent(iCell);
  return _CreatedElements.Size();
}

void ZIMLoopExtension::RemoveCreatedElement(ZIMCell* iCell) { _CreatedElements.RemoveValue(iCell); }

void ZIMLoopExtension::RemoveCreatedElements(int iPosition) {
  // Forgets the element at iPosition and all after it: with five elements, position 3 leaves two.
  // A position outside the list does nothing. The cells are not destroyed, but
  // DestroyCreatedElements no longer sees them.
  if (iPosition >= 1 && iPosition <= _CreatedElements.Size()) _CreatedElements.Resize(iPosition - 1);
}

void ZIMLoopExtension::DestroyCreatedElements() {
  if (_CreatedElements.IsEmpty()) return;
  ZIM_RETURN_IF_NULL(_Body);
  ZIMTopologicalOperator topOperator(_Body->GetFactory(), ZIMTopData(_Config));
  // The loop variable is a reference, so nulling it clears the entry in the list itself. A second
  // call, such as the one from the destructor, then skips faces already removed, and the other
  // positions do not shift.
  for (ZIMCell*& cell : _CreatedElements) {
    // Only faces are removed here; cells of other dimensions keep their entries.
    if (!cell || cell->GetDimension() != kFaceDimension) continue;
    topOperator.RemoveCell(cell);
    cell = nullptr;
  }
}

void ZIMLoopExtension::GetAllFaceSupportsOnSurface(ZIMListPtrZIMTopRibSupport& ioSupports) const {
  // The initial face is the only one reported. The support is allocated here and this object keeps
  // no pointer to it, so it is reachable only through the list.
  ioSupports.Append(new ZIMTopRibSupport(_InitialFace, 1, kSupportUntyped, kSolAny));
}

// Users

int ZIMLoopExtension::ReleaseOnLoop() {
  // Each release must match an earlier use; one too many throws instead of letting the count go
  // below zero. The count left is returned, and nothing is destroyed here at zero.
  if (_RefCount == 0) ThrowInternalError(kCodeImpossibleState);
  return --_RefCount;
}

// Queries

ZIMComplFace* ZIMLoopExtension::GetComplFace(int iIndex) const {
  // Indices run from 1 to GetNbComplFaces(), while the vector counts from 0. The entry found may
  // be null, and callers have to test for it.
  ZIM_ASSERT(iIndex >= 1 && iIndex <= GetNbComplFaces());
  return _ComplFaces[static_cast<std::size_t>(iIndex - 1)].get();
}

bool ZIMLoopExtension::HasComplFace() const {
  // Only a null entry gives false, so an empty list gives true.
  for (const auto& complement : _ComplFaces)
    if (!complement) return false;
  return true;
}

ZIMFace* ZIMLoopExtension::GetComplementaryFace(int iIndex) const {
  ZIMComplFace* complement = GetComplFace(iIndex);
  ZIMFace* face = complement ? complement->GetComplementaryFace() : nullptr;
  // Unlike GetComplFace, this never returns null: an empty entry or an entry without a face
  // throws.
  if (!face) ThrowInternalError(kCodeImpossibleState);
  return face;
}

int ZIMLoopExtension::GetIndexOfComplFace(ZIMFace* iFace, bool iMustExist) const {
  ZIM_RETURN_IF_NULL(iFace, 0);
  int found = 0;
  for (int index = 1; index <= GetNbComplFaces(); ++index) {
    if (GetComplementaryFace(index) != iFace) continue;
    // The search goes on after a match so that a face listed twice is noticed and reported as bad
    // topology. Since indices start at 1, 0 is free to mean not found.
    if (found) ThrowBadTopology();
    found = index;
  }
  if (!found && iMustExist) ThrowBadTopology();
  return found;
}

bool ZIMLoopExtension::AreBothComplementaryFaces(ZIMFace* iFirst, ZIMFace* iSecond) const {
  return GetIndexOfComplFace(iFirst, false) != 0 && GetIndexOfComplFace(iSecond, false) != 0;
}

ZIMLoop* ZIMLoopExtension::GetCreatedLoop() const {
  // With several complementary faces, or none, there is no single border to name. With one, the
  // result can still be null, as CreateSingleCompl does not always make a border.
  if (GetNbComplFaces() != 1) return nullptr;
  ZIMComplFace* complement = GetComplFace(1);
  if (!complement) ThrowInternalError(kCodeImpossibleState);
  return complement->GetCreatedLoop();
}

// The index counts within the list of adjacent faces and need not match the index used by
// GetComplFace.
ZIMFace* ZIMLoopExtension::GetComplFaceAdjInitialFace(int iIndex) const { return _FacesAdjInitialFace[iIndex]; }

ZIMLoop* ZIMLoopExtension::IsCellOnLink(ZIMCell* iCell, bool iDeep) const {
  if (_ComplFaces.empty() || !_ComplFaces.front()) return nullptr;
  // The complementary faces share the link, so the first speaks for all.
  return _ComplFaces.front()->IsCellOnLink(iCell, iDeep);
}

void ZIMLoopExtension::GetAdjComplFaces(ZIMCell* iCell, ZIMListPtrZIMFace& ioFaces, ZIMFace* iExcepted) const {
  for (int index = 1; index <= GetNbComplFaces(); ++index) {
    ZIMFace* face = GetComplementaryFace(index);
    if (face == iExcepted) continue;
    // A null cell puts no condition on the faces, so all but iExcepted are appended. The list is
    // not emptied first.
    if (!iCell || iCell->IsOnBoundaryOf(face)) ioFaces.Append(face);
  }
}

// Takes one step around iVertex: from iFace across an edge to the neighbouring complementary face,
// then to that face's other edge at the vertex. Passing the results back in as iFace and iEdge
// continues the walk the same way round.
void ZIMLoopExtension::GetNextEdgeAndFaceAroundVertex(ZIMVertex* iVertex, ZIMFace* iFace, ZIMEdge* iEdge,
                                                      ZIMFace*& oFace, ZIMEdge*& oEdge) const {
  oFace = nullptr;
  oEdge = nullptr;
  ZIMEdge* edge = iEdge;
  if (!edge) {
    ZIMListPtrZIMEdge edges;
    ZIMTopTools::GetBnddEdgesOnFace(iVertex, iFace, edges);
    // A face is expected to have exactly two boundary edges at the vertex. Without iEdge the first
    // non-null one is taken, so a caller who needs a particular direction must pass the edge.
    if (edges.Size() != 2) ThrowInternalError(kCodeImpossibleState);
    edge = edges[1] ? edges[1] : edges[2];
    if (!edge) ThrowInternalError(kCodeImpossibleState);
  }

  ZIMListPtrZIMFace candidates;
  GetAdjComplFaces(edge, candidates, iFace);
  // No complementary face lies across the edge, so the walk ends here with both results null. More
  // than one would make the step ambiguous and throws.
  if (candidates.IsEmpty()) return;
  if (candidates.Size() > 1) ThrowInternalError(kCodeImpossibleState);

  ZIMFace* next = candidates[1];
  ZIMListPtrZIMEdge edges;
  ZIMTopTools::GetBnddEdgesOnFace(iVertex, next, edges);
  if (edges.Size() != 2) ThrowInternalError(kCodeImpossibleState);
  // The edge just crossed must be one of the next face's two edges at the vertex, and the way on
  // is the other one.
  if (edges[1] == edge)
    oEdge = edges[2];
  else if (edges[2] == edge)
    oEdge = edges[1];
  else
    ThrowInternalError(kCodeImpossibleState);
  // Set last, so a non-null oFace means that the whole step succeeded.
  oFace = next;
}

void ZIMLoopExtension::Get2DBoundingBox(ZIMSurLimits& oLimits) const {
  // Starting from empty keeps old contents of oLimits out of the union. With no complementary
  // face, or none that has limits, the result stays empty.
  oLimits.SetEmpty();
  for (int index = 1; index <= GetNbComplFaces(); ++index) {
    const ZIMSurLimits* limits = GetComplementaryFace(index)->GetLimits();
    if (limits) oLimits.AddInside(*limits);
  }
}

void ZIMLoopExtension::SetExtrapolationVertexAndEdge(ZIMVertex* iVertex, ZIMEdge* iEdge) {
  _ExtrapolationVertex = iVertex;
  _ExtrapolationEdge = iEdge;
}

bool ZIMLoopExtension::UseCommonEdgeForVertex(ZIMVertex* iVertex, ZIMEdge* iEdge) const {
  // Only the recorded vertex and edge together give false; the same vertex with another edge still
  // gives true.
  return !(iVertex == _ExtrapolationVertex && iEdge == _ExtrapolationEdge);
}

// Per complementary face

namespace {

// Turns a null entry into an error, so the forwarding methods below can use the result without a
// test of their own.
ZIMComplFace& RequiredEntry(const ZIMLoopExtension& iExtension, int iIndex) {
  ZIMComplFace* complement = iExtension.GetComplFace(iIndex);
  if (!complement) ThrowInternalError(kCodeImpossibleState);
  return *complement;
}

}  // namespace

void ZIMLoopExtension::AppendNuplet(int iIndex, ZIMTopRibNuplet* iNuplet, int iSupport, int* ioRun, int* ioPosition,
                                    short& ioOrientation) {
  if (!iNuplet) ThrowInternalError(kCodeImpossibleState);
  // The nuplet goes to the chosen complementary face only; the extension's own _Nuplets list is
  // not changed here.
  RequiredEntry(*this, iIndex).AppendNuplet(iNuplet, iSupport, ioRun, ioPosition, ioOrientation);
}

void ZIMLoopExtension::RemoveUnnecessaryExtrRib(int iIndex) { RequiredEntry(*this, iIndex).RemoveUnnecessaryExtrRib(); }

ZIMFace* ZIMLoopExtension::ExportComplementaryFace(int iIndex) {
  return RequiredEntry(*this, iIndex).ExportComplementaryFace();
}

ZIMFace* ZIMLoopExtension::UnExportComplementaryFace(int iIndex) {
  return RequiredEntry(*this, iIndex).UnExportComplementaryFace();
}

bool ZIMLoopExtension::HasComplFaceBeenExported(int iIndex) const {
  ZIMComplFace* complement = GetComplFace(iIndex);
  // A null entry counts as exported here, whereas the export methods above throw for it.
  return !complement || complement->HasComplementaryFaceBeenExported();
}

// Sections

void ZIMLoopExtension::RemoveNup(ZIMTopRibNuplet* iNuplet) {
  // A zero count from RemoveValue means the nuplet was not in the list, which is treated as an
  // error just like a null one. Widen refuses to work until this list is empty.
  if (!iNuplet || _Nuplets.RemoveValue(iNuplet) == 0) ThrowInternalError(kCodeImpossibleState);
}
