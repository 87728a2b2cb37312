/*
 * Stores and returns the settings and records that the macro tool's decisions depend on: the role
 * of each support, priority and avoided faces, candidate-face loops, isotopological data, and
 * vertices with a special role. Set comes first and names the skin; the other setters mostly add
 * to lists, so repeated calls accumulate. Faces, edges, vertices and loops are held as plain
 * pointers and must outlive their use here. A few values are single and replaced as a whole, such
 * as the vertex with a known ribbon and the best face for extrapolation.
 */
#include "base/faults.h"
#include "relimitation/initialisation/ZIMRelimCandidateFaces.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"

ZIMRlmMacroTool::ZIMRlmMacroTool(ZIMSoftwareConfiguration* iConfig) : ZIMTopRibMacroTool(iConfig) {}

ZIMRlmMacroTool::~ZIMRlmMacroTool() {
  // The loops, the ribbons and a list of faces to avoid that the operator lent are not the macro tool's.
  _RelimCandidateFaces.reset();
  _PropagateBeforeCompletion.RemoveAll();
  // This pointer may lead to the list held by _OwnFacesToAvoid, so it is dropped before that list
  // is freed.
  _FacesToAvoidForExtrRib = nullptr;
  _OwnFacesToAvoid.reset();
  _OriginRibVertex = nullptr;
  _SurfaceToAvoid = nullptr;
  _BestFaceForExtrRib = nullptr;
  _SkinShell = nullptr;
}

void ZIMRlmMacroTool::Set(ZIMBody* iCreationBody, int iSkinToRlm, short iBestType,
                          const ZIMListPtrZIMBody* iSupportBodies, const ZIMListPtrZIMDomain* iSupportDomains,
                          const ZIMRawCollint* iOrientations, const ZIMRawCollint* iDuplicationFlags, bool iDoTouch) {
  // The base class is always given two supports, which is why the relimiting one can be found as 3
  // - _SkinToRlm. A skin index other than 1 or 2 means that no support is singled out, and the
  // tool choice then stays with type in.
  ZIMTopRibMacroTool::Set(iCreationBody, 2, iSupportBodies, iSupportDomains, iOrientations, iDuplicationFlags, nullptr);
  _SkinToRlm = iSkinToRlm;
  _BestType = iBestType;
  _DoTouch = iDoTouch;
}

void ZIMRlmMacroTool::SetOriginalRibForVertex(int iRibbon, ZIMVertex* iVertex) {
  // Only one vertex is remembered, and a later call replaces it. A null vertex switches the
  // shortcut off, because GetOriginalRib uses the number only for a matching vertex that is not
  // null.
  _OriginRibNumber = iRibbon;
  _OriginRibVertex = iVertex;
}

void ZIMRlmMacroTool::ClearExitNuplet() {
  ZIMTopRibMacroTool::ClearExitNuplet();
  // The recorded ribbon belongs with the exit sections just cleared. Dropping the vertex is enough
  // to disable it: the number left behind is not read without one.
  _OriginRibVertex = nullptr;
}

// ---- Faces of the skin

void ZIMRlmMacroTool::SetCoveredFaces(const ZIMListPtrZIMFace& iFaces, bool iFlag) {
  if (!iFlag) _CoveredFaces.Append(iFaces);
  // The flag is a single value for the whole list, so the latest call decides it for faces added
  // earlier as well.
  _FacesOutToAvoid.Append(iFaces);
  _FacesOutFlag = iFlag;
}

void ZIMRlmMacroTool::AddPriorityFacesOnSkin(ZIMListPtrZIMFace& ioFaces, int iValue) {
  // Duplicates go first, in the caller's own list, so that one value is added per face kept. Three
  // faces with one repeated add two faces and two values, and the lists stay parallel.
  ioFaces.RemoveDuplicates();
  _PriorityFaces.Append(ioFaces);
  for (int face = 1; face <= ioFaces.Size(); ++face) _PriorityValues.Append(iValue);
}

void ZIMRlmMacroTool::AddPriorityFacesOnSkin(const ZIMListPtrZIMFace& iFaces, const ZIMRawCollint& iValues) {
  // Face and value are matched by position, so lists of different lengths are reported and nothing
  // is stored.
  ZIM_RETURN_IF_NULL(iFaces.Size() == iValues.Size());
  _PriorityFaces.Append(iFaces);
  _PriorityValues.Append(iValues);
}

void ZIMRlmMacroTool::GetPriorityFacesOnSkin(ZIMListPtrZIMFace& ioFaces, ZIMRawCollint& ioValues) const {
  ioFaces.Append(_PriorityFaces);
  ioValues.Append(_PriorityValues);
}

bool ZIMRlmMacroTool::FaceIsHighPriorityFace(ZIMFace* iFace) const {
  if (!iFace) return false;
  const int position = _PriorityFaces.Locate(iFace);
  // Positions count from 1, and 0 means the face is not listed. A listed face has high priority
  // only when its value is 0; any other value gives false.
  if (position == 0) return false;
  ZIM_RETURN_IF_NULL(_PriorityFaces.Size() == _PriorityValues.Size(), false);
  return _PriorityValues[position] == 0;
}

// ---- Records of relimiting faces and border vertices, each kept once

namespace {

// AddOnce and IsListed serve the bad-path, multi-contact and border-vertex records alike. A null
// item is reported, then ignored by the first and answered with false by the second.
template <class T>
void AddOnce(ZIMList<T*>& ioList, T* iItem) {
  ZIM_RETURN_IF_NULL(iItem);
  ioList.AppendIfAbsent(iItem);
}

template <class T>
bool IsListed(const ZIMList<T*>& iList, T* iItem) {
  ZIM_RETURN_IF_NULL(iItem, false);
  return iList.Contains(iItem);
}

}  // namespace

void ZIMRlmMacroTool::AddRlmFacWithBadPathBetweenContacts(ZIMFace* iFace) { AddOnce(_FacesWithBadPath, iFace); }
bool ZIMRlmMacroTool::IsRlmFacWithBadPathBetweenContacts(ZIMFace* iFace) const {
  return IsListed(_FacesWithBadPath, iFace);
}
void ZIMRlmMacroTool::AddRlmFacWithMultiContacts(ZIMFace* iFace) { AddOnce(_FacesWithMultiContacts, iFace); }
bool ZIMRlmMacroTool::IsRlmFacWithMultiContacts(ZIMFace* iFace) const {
  return IsListed(_FacesWithMultiContacts, iFace);
}
void ZIMRlmMacroTool::AddBorderVertex(ZIMVertex* iVertex) { AddOnce(_BorderVertices, iVertex); }
bool ZIMRlmMacroTool::IsBorderVertex(ZIMVertex* iVertex) const { return IsListed(_BorderVertices, iVertex); }

bool ZIMRlmMacroTool::IsPartingFace(ZIMFace* iFace) const {
  ZIM_RETURN_IF_NULL(iFace, false);
  // Without a parting no face is a parting face, so callers needn't check for one first.
  return _Parting && _Parting->IsPartingFace(iFace);
}

bool ZIMRlmMacroTool::IsCuttingEdge(ZIMEdge* iEdge) const {
  ZIM_RETURN_IF_NULL(iEdge, false);
  return _Parting && _Parting->IsCuttingEdge(iEdge);
}

// ---- Extrapolation ribbons

void ZIMRlmMacroTool::SetFacesOutToAvoidForExtrRib(const ZIMListPtrZIMFace& iFaces, bool iFlag) {
  _FacesOutToAvoid.Append(iFaces);
  _FacesOutFlag = iFlag;
}

void ZIMRlmMacroTool::GetFacesOutToAvoidForExtrRib(ZIMListPtrZIMFace& ioFaces, bool& oFlag) const {
  ioFaces.Append(_FacesOutToAvoid);
  oFlag = _FacesOutFlag;
}

void ZIMRlmMacroTool::SetBestFaceForExtrRib(ZIMFace* iFace, int iValue) {
  // Once a face is set, repeating the same face and value is harmless, but a different pair
  // throws. To change it, pass a null face first: after (F, 1), (F, 2) throws, whereas null and
  // then (F, 2) is accepted.
  if (_BestFaceForExtrRib && iFace) {
    if (iFace == _BestFaceForExtrRib && iValue == _BestFaceValue) return;
    ThrowInternalError(kCodeImpossibleState);
  }
  _BestFaceForExtrRib = iFace;
  _BestFaceValue = iValue;
}

void ZIMRlmMacroTool::AddNonExtrapolVertices(const ZIMListPtrZIMVertex& iVertices) {
  _NonExtrapolVertices.Append(iVertices);
}

bool ZIMRlmMacroTool::IsNonExtrapolVertex(ZIMVertex* iVertex) const {
  // A null vertex is an ordinary no here and is not reported, unlike in the records above.
  return iVertex && _NonExtrapolVertices.Contains(iVertex);
}

// ---- Candidate-face loops

void ZIMRlmMacroTool::AddRelimCandidateFaces(ZIMRelimCandidateFaces* iLoop) {
  // The list is made with the first loop, so a null _RelimCandidateFaces tells the collecting
  // methods that there are no loops. The list is owned, the loops in it are not.
  if (!_RelimCandidateFaces) _RelimCandidateFaces = std::make_unique<ZIMListPtrZIMRelimCandidateFaces>();
  _RelimCandidateFaces->AppendIfAbsent(iLoop);
}

void ZIMRlmMacroTool::SetIsotopoInfoForOutNuplet(const ZIMListPtrZIMRelimCandidateFaces& iLoops) {
  for (ZIMRelimCandidateFaces* loop : iLoops) {
    // Loops before a null one stay recorded. Edges and faces are not paired by position:
    // GetTypeSol, through IsotopoInfoIncludesContact, looks each up in its own list.
    ZIM_RETURN_IF_NULL(loop);
    ZIMListPtrZIMEdge edges;
    ZIMListPtrZIMFace faces;
    loop->GetListOfBorderEdges(edges);
    loop->GetListOfInitialFaces(faces);
    _IsotopologicalEdges.Append(edges);
    _IsotopologicalFaces.Append(faces);
  }
}

void ZIMRlmMacroTool::SetIsotopoInfoForOutNuplet(const ZIMListPtrZIMEdge& iEdges, const ZIMListPtrZIMFace& iFaces) {
  _IsotopologicalEdges.Append(iEdges);
  _IsotopologicalFaces.Append(iFaces);
}

void ZIMRlmMacroTool::GetIsotopoInfoForOutNuplet(ZIMListPtrZIMEdge& oEdges, ZIMListPtrZIMFace& oFaces) const {
  // Both output lists are overwritten, whereas GetPriorityFacesOnSkin appends to what the caller
  // passes.
  oEdges = _IsotopologicalEdges;
  oFaces = _IsotopologicalFaces;
}

// ---- Vertices and ribbons

void ZIMRlmMacroTool::AddJunctionVertexOnSkin(const ZIMListPtrZIMVertex& iVertices) {
  for (ZIMVertex* vertex : iVertices) _JunctionVerticesOnSkin.AppendIfAbsent(vertex);
}

bool ZIMRlmMacroTool::IsJunctionVertexOnSkin(ZIMVertex* iVertex) const {
  return _JunctionVerticesOnSkin.Contains(Required(iVertex));
}

void ZIMRlmMacroTool::UnsetPropagateBeforeCompletion(ZIMRlmRib* iRibbon) {
  // Position 0 means the ribbon isn't listed, and the call then does nothing, so it may be
  // repeated.
  const int position = _PropagateBeforeCompletion.Locate(iRibbon);
  if (position != 0) _PropagateBeforeCompletion.RemovePosition(position);
}
