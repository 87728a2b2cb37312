// The search for the supports onto which one slot of a section may pass, across the contact at its end.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMEdgeCurve.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/link_edges.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/adjacency.h"

namespace {

constexpr const char* kLevelLabel = "ZIMTopRib::GetSupportCandidates";

/// The bit of ZIMTopRibMacroTool::GetCellType for an edge that may carry a track.
constexpr int kCellCarriesTrack = 1;

/// A face beyond this place round a vertex is not taken as the face that a rolling edge is reached from.
constexpr int kMaxFaceRank = 98;

template <class... Values>
[[gnu::noinline]] void TraceOnCandidatesChannel(const Values&... iValues) {
  if (GetTopRibDebug(kCandidatesChannel)) Trace(iValues...);
}

/// Traces on the candidates' channel when it is followed. Inline, so that with the facility off, which is the rule,
/// the search pays the test of its flag alone.
template <class... Values>
[[gnu::always_inline]] inline void DebugTrace(const Values&... iValues) {
  if (ZIMMathDebug::IsActive()) [[unlikely]]
    TraceOnCandidatesChannel(iValues...);
}

int TagOf(const ZIMCell* iCell) { return iCell ? iCell->GetTag() : 0; }

template <class Cell>
void DebugTraceCells(const char* iTitle, const ZIMList<Cell*>& iCells) {
  if (!ZIMMathDebug::IsActive()) return;
  std::string tags;
  for (const Cell* cell : iCells) tags.append(" ").append(std::to_string(TagOf(cell)));
  DebugTrace(iTitle, tags);
}

void ShowSupports(const ZIMTopRibNuplet& iNuplet, int iSearched, int iDir) {
  const ZIMQRXActivateDebug* debug = GetTopRibDebug(kCandidatesChannel);
  if (!debug) return;
  constexpr ZIMTopDbgAttribut kSearchedColour{15, 0, 0}, kOtherColour{0, 15, 0};
  try {
    for (int support = 1; support <= iNuplet.GetDimension(); ++support)
      debug->Show(iNuplet.GetSupp(support)->GetSuppCell(), support == iSearched ? kSearchedColour : kOtherColour);
    debug->CheckPoint(iDir == kForward ? "Search Cand Dir 1" : "Search Cand Dir -1");
  } catch (const ZIMError&) {
    debug->CheckPoint("DBGError Search Cand");
  }
}

}  // namespace

/// One search. It lists the cells round the contact's link cell, and tries in turn the edges to roll on, the faces, and
/// the edges to follow.
class ZIMTopRib::CandidateSearch {
 public:
  CandidateSearch(ZIMTopRib& iRib, int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet& iNuplet,
                  ZIMSupContact& iContact, int iSupport, ZIMTopRibSupCand& ioCandidates, bool iConfusedAllowed)
      : _Rib(iRib),
        _MacroTool(*iRib._MacroTool),
        _Nuplet(iNuplet),
        _Current(*iNuplet.GetSupp(iSupport)),
        _Contact(iContact),
        _Candidates(ioCandidates),
        _Dir(iDir),
        _Mode(iMode),
        _Support(iSupport),
        _ConfusedAllowed(iConfusedAllowed),
        _OrdersByRank(Reached(ZIMQRXVersionLevel_Fillet_KeepEdgePropagation)),
        _Exit(iContact),
        _Walk(iContact),
        _Orientation(_Current.GetOrientation()) {}

  void Run() {
    ZIMCell* link = _Contact.GetLinkCell();
    if (ZIMCast<ZIMVertex>(link) && _Contact.IsOnBorder()) {
      DebugTrace("ZIMTopRib:GetSupportCandidates : Link Vertex et Bord Topo ");
      GetSupportCandidates_VertexLinkCell(ZIMCast<ZIMVertex>(link));
    } else if (ZIMCast<ZIMEdge>(link) && (_Contact.GetContactType() & (kContactOnBorder | kContactOwnCell))) {
      GetSupportCandidates_EdgeLinkCell(ZIMCast<ZIMEdge>(link));
    }
    GetSupportCandidates_ManageRollingEdges();
    GetSupportCandidates_ManageCandidateFaces();
    GetSupportCandidates_ManageCandidateEdges();
    if (_OrdersByRank) GetSupportCandidates_NewKeepEdgePropagation();
  }

 private:
  /// A new support, with the place of its cell among the faces or the edges round the link; 0 for neither.
  struct Pending {
    std::unique_ptr<ZIMTopRibSupport> support;
    int faceRank = 0;
    int edgeRank = 0;
  };

  /// What was learnt of one face round the link.
  struct FaceVerdict {
    bool inGoodDomain = false;
    bool sameDomain = false;
    bool taken = false;
    /// Relative to the face before it on the walk; 0 when unknown.
    int orientation = 0;
  };

  // Listing the cells round the link
  void GetSupportCandidates_VertexLinkCell(ZIMVertex* iVertex);
  void GetSupportCandidates_EdgeLinkCell(ZIMEdge* iEdge);
  void LeaveThroughVertex();
  void CheckLinkEdge();
  void ResumeOnPreviousFace();
  void FindFirstRollingEdge();

  // Edges to roll on
  void GetSupportCandidates_ManageRollingEdges();
  bool OfferRollingEdge(ZIMEdge* iEdge, int& ioFaceOrientation);
  void ChangeLastFace(const ZIMListPtrZIMFace& iFaces, const ZIMDomain& iDomain, int& ioOrientation);
  void CoverBumper(ZIMTopRibSupport& ioSupport, const ZIMEdge* iEdge, const ZIMDomain& iDomain) const;
  ZIMEdge* NextRollingEdge();

  // Faces
  void GetSupportCandidates_ManageCandidateFaces();
  bool StepTowardsFace(int iRank);
  FaceVerdict TryFace(int iRank);
  bool MayRollOn(ZIMFace* iFace, FaceVerdict& ioVerdict);
  bool StopsWalk(const ZIMFace* iFace, const FaceVerdict& iVerdict) const;
  void StepOntoFace(ZIMFace* iFace, const FaceVerdict& iVerdict);
  void RestartWalk();

  // Edges to follow
  void GetSupportCandidates_ManageCandidateEdges();
  bool MayFollow(ZIMEdge* iEdge) const;

  // Results
  void Offer(std::unique_ptr<ZIMTopRibSupport> iSupport, int iFaceRank, int iEdgeRank);
  void GetSupportCandidates_NewKeepEdgePropagation();

  bool Reached(int iLevel, const char* iLabel = kLevelLabel) const {
    return HasLevel(iLevel, _MacroTool.GetSoftwareConfiguration(), iLabel);
  }
  ZIMBody* SupportBody() const { return _MacroTool.GetSupportBody(_Support); }
  ZIMDomain* SupportDomain() const { return _MacroTool.GetSupportDomain(_Support); }
  bool IsOnGuideEdge() const {
    return (_Current.GetSupportType() & kSupportGuide) && ZIMCast<ZIMEdge>(_Contact.GetBaseCell());
  }
  std::unique_ptr<ZIMTopRibSupport> MakeSupport(ZIMCell* iCell, int iOrientation) const {
    return std::make_unique<ZIMTopRibSupport>(iCell, iOrientation, _Current.GetSupportType(), _Current.GetSolType());
  }

  ZIMTopRib& _Rib;
  ZIMTopRibMacroTool& _MacroTool;
  ZIMTopRibNuplet& _Nuplet;
  ZIMTopRibSupport& _Current;
  ZIMSupContact& _Contact;
  ZIMTopRibSupCand& _Candidates;
  const int _Dir;
  const ZIMTopRibPropagation _Mode;
  const int _Support;
  const bool _ConfusedAllowed;
  const bool _OrdersByRank;

  /// The contact, with a vertex link replaced by the border edge that the track crosses there, if one was found.
  ZIMSupContact _Exit;
  /// The contact as it is carried from face to face round the vertex, and the orientation of the support on its base.
  ZIMSupContact _Walk;
  int _Orientation;

  /// Round a vertex, edge i lies between faces i - 1 and i, and a null marks a hole.
  ZIMVertex* _Vertex = nullptr;
  ZIMListPtrZIMFace _Faces;
  ZIMListPtrZIMEdge _Edges;

  /// The edge that a confused track ran along; or the link edge, if the ribbon may roll on it.
  ZIMEdge* _BorderEdge = nullptr;
  ZIMFace* _LastFace = nullptr;
  ZIMEdge* _RollingEdge = nullptr;
  int _EdgeIndex = 0;

  std::vector<Pending> _Pending;
};

// Listing the cells round the link

void ZIMTopRib::CandidateSearch::GetSupportCandidates_VertexLinkCell(ZIMVertex* iVertex) {
  _Vertex = iVertex;
  if (!IsOnGuideEdge() || _Rib.GetCandid(&_Nuplet)) LeaveThroughVertex();

  _Nuplet.GetTool()->GetAdjacentCells(SupportBody(), iVertex, true, _RollingEdge, _LastFace, _RollingEdge != nullptr,
                                      _Support, _Edges, _Faces, _Current.GetLoopExtension());
  if (!_Faces.IsEmpty() && Reached(ZIMQRXVersionLevel_RibRelim_BadFacesComeLast)) _MacroTool.SetBadFacesAtEnd();
  DebugTraceCells("            Faces adjacentes :", _Faces);
  DebugTraceCells("            Edges adjacentes :", _Edges);

  if (!_RollingEdge) FindFirstRollingEdge();
}

/// Finds the face, and if possible the edge, from which to walk round the vertex.
void ZIMTopRib::CandidateSearch::LeaveThroughVertex() {
  int linkOrientation = 1;
  if (const int side = _MacroTool.GetSideToKeep(_Support); side != kNoOrientation)
    FindEdgeAsLink(_Dir, &_Nuplet, _Support, side, _Exit, linkOrientation, &_BorderEdge, nullptr);
  if ((_Current.GetSolType() & kSolConfused) && _BorderEdge) CheckLinkEdge();

  ZIMFace* baseFace = ZIMCast<ZIMFace>(_Contact.GetBaseCell());
  if (ZIMEdge* linkEdge = ZIMCast<ZIMEdge>(_Exit.GetLinkCell())) {
    _LastFace = ZIMCast<ZIMFace>(_Exit.GetBaseCell());
    _Orientation = baseFace ? _Orientation * linkOrientation : linkOrientation;
    _Walk.SetBaseCell(_Exit.GetBaseCell());
    _RollingEdge = linkEdge;
  } else if (baseFace) {
    _LastFace = baseFace;
  } else if (ZIMEdge* baseEdge = ZIMCast<ZIMEdge>(_Contact.GetBaseCell())) {
    if (!_OrdersByRank) _RollingEdge = baseEdge;
    ResumeOnPreviousFace();
  }
}

/// A link edge that only prolongs the edge that the track ran along gives candidates that are tried last.
void ZIMTopRib::CandidateSearch::CheckLinkEdge() {
  ZIMEdge* linkEdge = ZIMCast<ZIMEdge>(_Exit.GetLinkCell());
  const ZIMEdgeCurve* linkCurve = linkEdge ? linkEdge->GetCurve() : nullptr;
  const ZIMEdgeCurve* borderCurve = _BorderEdge->GetCurve();
  if (!linkCurve || !borderCurve) return;

  if (Reached(ZIMQRXVersionLevel_HWK_Q9R7SP5_RelimPartingEnhancement_1) &&
      !_MacroTool.IsRollingAuthorised(_Vertex, _BorderEdge, _Contact.GetBaseCell(), linkEdge, _Exit.GetBaseCell())) {
    if (Reached(ZIMQRXVersionLevel_Draft_SideToKeepImplement)) _Exit = _Walk;
  } else if (linkCurve == borderCurve || linkCurve->HasSameGeometry(borderCurve)) {
    _Candidates.Freeze();
  }
}

/// At the end of an edge that it rolled on, the ribbon may come back onto the face that it had left for that edge.
void ZIMTopRib::CandidateSearch::ResumeOnPreviousFace() {
  ZIMEdge* baseEdge = ZIMCast<ZIMEdge>(_Contact.GetBaseCell());
  const int index = _Rib.GetNupletIndex(&_Nuplet);
  if (index == 0 || !_Rib.HasIndex(index - _Dir)) return;
  const ZIMTopRibSupport& previous = *_Rib.GetNuplet(index - _Dir)->GetSupp(_Support);
  ZIMFace* face = ZIMCast<ZIMFace>(previous.GetSuppCell());
  if (!face || !_Rib.CanAcceptCandidate(baseEdge)) return;

  if (!_OrdersByRank || _Vertex->IsOnBoundaryOf(face)) {
    _LastFace = face;
    Offer(std::make_unique<ZIMTopRibSupport>(face, previous.GetOrientation(), previous.GetSupportType(),
                                             previous.GetSolType()),
          0, 0);
    DebugTrace("DONC oLastFace ajoutee comme candidate");
  }
  if (_OrdersByRank) {
    ZIMEdge* adjacent = _LastFace ? GetAdjEdge(baseEdge, _Vertex, _LastFace) : nullptr;
    _RollingEdge = adjacent ? adjacent : baseEdge;
  }
}

void ZIMTopRib::CandidateSearch::FindFirstRollingEdge() {
  const bool checksValidity = Reached(ZIMQRXVersionLevel_Fillet_ShortExportOnSynchronousStop,
                                      "ZIMTopRib::GetSupportCandidates Fillet_ShortExportOnSynchronousStop");
  while ((_RollingEdge = NextRollingEdge())) {
    if (_RollingEdge == _Contact.GetBaseCell()) continue;
    bool confused = false;
    if (!checksValidity ||
        _Rib.IsValidAsNext(_Support, &_Current, &_Contact, _RollingEdge, &_Candidates, _BorderEdge, confused, false))
      return;
  }
}

void ZIMTopRib::CandidateSearch::GetSupportCandidates_EdgeLinkCell(ZIMEdge* iEdge) {
  _LastFace = ZIMCast<ZIMFace>(_Contact.GetBaseCell());
  if (_LastFace) DebugTrace("oLastFace = ", TagOf(_LastFace));
  _Nuplet.GetTool()->GetAdjacentCells(SupportBody(), iEdge, _LastFace, _Edges, _Faces, _Current.GetLoopExtension());
  if (_Rib.CanAcceptCandidate(iEdge) && _LastFace) _RollingEdge = _BorderEdge = iEdge;
}

// Edges to roll on

void ZIMTopRib::CandidateSearch::GetSupportCandidates_ManageRollingEdges() {
  int faceOrientation = _Orientation;
  for (; _RollingEdge; _RollingEdge = ZIMCast<ZIMVertex>(_Exit.GetLinkCell()) ? NextRollingEdge() : nullptr) {
    int orientation = 0;
    if (_Rib.IsNextRolling(_Dir, &_Nuplet, _Support, &_Exit, _RollingEdge, true, orientation) &&
        !OfferRollingEdge(_RollingEdge, faceOrientation))
      return;
  }
}

ZIMEdge* ZIMTopRib::CandidateSearch::NextRollingEdge() {
  while (++_EdgeIndex <= _Edges.Size())
    if (ZIMEdge* edge = _Edges[_EdgeIndex]; edge && _Rib.CanAcceptCandidate(edge)) return edge;
  return nullptr;
}

/// Offers the edge, with its two faces as bumpers. ioFaceOrientation is that of the ribbon on the last face. False when
/// the support has no domain.
bool ZIMTopRib::CandidateSearch::OfferRollingEdge(ZIMEdge* iEdge, int& ioFaceOrientation) {
  const ZIMDomain* domain = SupportDomain();
  ZIM_RETURN_IF_NULL(domain, false);

  ZIMListPtrZIMFace faces;
  if (!_Faces.IsEmpty() && !ZIMCast<ZIMVertex>(_Exit.GetLinkCell()))
    faces = _Faces;
  else
    TopologicalBasic::GetBnddFaces(iEdge, SupportBody(), faces);
  faces.RemoveNulls();
  if (!faces.Contains(_LastFace)) ChangeLastFace(faces, *domain, ioFaceOrientation);

  const int lastFaceSide = domain->GetCellOrientation(_LastFace);
  if (ioFaceOrientation == 0 && _LastFace) {
    int orientation = 0;
    if (const ZIMCell* bumper = _Current.GetBumper(std::min(_Current.GetNumberOfBumpers(), _Support), &orientation))
      ioFaceOrientation = orientation * domain->GetCellOrientation(bumper) * lastFaceSide;
  }

  const auto adjacent =
      std::ranges::find_if(faces, [&](const ZIMFace* face) { return face != _LastFace && domain->Owns(face); });
  if (adjacent == faces.end()) {
    DebugTrace("Pas de face adj possible");
    return true;
  }

  const int adjacentOrientation = domain->GetCellOrientation(*adjacent) * ioFaceOrientation * lastFaceSide;
  auto support =
      std::make_unique<ZIMTopRibSupport>(iEdge, _LastFace, ioFaceOrientation, *adjacent, adjacentOrientation);
  if (_MacroTool.IsVariable()) CoverBumper(*support, iEdge, *domain);
  Offer(std::move(support), 0, _Edges.Locate(iEdge));
  return true;
}

/// Moves the last face to one of iFaces: the first of them, or the one that the walk round the link meets first.
void ZIMTopRib::CandidateSearch::ChangeLastFace(const ZIMListPtrZIMFace& iFaces, const ZIMDomain& iDomain,
                                                int& ioOrientation) {
  ZIMFace* face = iFaces.IsEmpty() ? nullptr : iFaces.First();
  if (_OrdersByRank) {
    const auto end = _Faces.begin() + std::min(_Faces.Size(), kMaxFaceRank);
    if (const auto first = std::find_first_of(_Faces.begin(), end, iFaces.begin(), iFaces.end()); first != end)
      face = *first;
  }
  ioOrientation *= _LastFace ? iDomain.GetCellOrientation(face) * iDomain.GetCellOrientation(_LastFace) : 0;
  _LastFace = face;
  DebugTrace("oLastFace = ", TagOf(face), "     ori = ", ioOrientation);
}

/// The ribbon covers the face that it comes from; from edge to edge, the face on the same side of its way as before.
void ZIMTopRib::CandidateSearch::CoverBumper(ZIMTopRibSupport& ioSupport, const ZIMEdge* iEdge,
                                             const ZIMDomain& iDomain) const {
  if (ZIMCast<ZIMFace>(_Exit.GetBaseCell())) {
    ioSupport.SetCoveredBumper(1);
    return;
  }
  const ZIMEdge* baseEdge = ZIMCast<ZIMEdge>(_Exit.GetBaseCell());
  const ZIMFace* covered = ZIMCast<ZIMFace>(_Current.GetBumper(_Current.GetCoveredBumper()));
  if (!baseEdge || !ZIMCast<ZIMVertex>(_Exit.GetLinkCell()) || !covered) return;

  const bool sameWay =
      iEdge == baseEdge || (baseEdge->GetEndVertex() == _Vertex) == (iEdge->GetStartVertex() == _Vertex);
  const int sideBefore = baseEdge->GetSideOnFace(covered) * iDomain.GetCellOrientation(covered);
  const int sideOfLastFace = iEdge->GetSideOnFace(_LastFace) * iDomain.GetCellOrientation(_LastFace);
  ioSupport.SetCoveredBumper((sideBefore == sideOfLastFace) == sameWay ? 1 : 2);
}

// Faces

void ZIMTopRib::CandidateSearch::GetSupportCandidates_ManageCandidateFaces() {
  for (int rank = 1; rank <= _Faces.Size(); ++rank) {
    ZIMFace* face = _Faces[rank];
    if (!face) {
      _Walk.SetBaseCell(nullptr);
      continue;
    }
    const FaceVerdict verdict = !_Vertex || StepTowardsFace(rank) ? TryFace(rank) : FaceVerdict{};
    if (!_Vertex) continue;

    if (!StopsWalk(face, verdict)) {
      StepOntoFace(face, verdict);
    } else if (const int back = _Faces.Locate(_Contact.GetBaseCell(), rank + 1)) {
      // The list comes back to the first face, and goes round the other way from there.
      rank = back;
      RestartWalk();
    } else {
      _Faces.Resize(rank);
      _Edges.Resize(std::min(rank, _Edges.Size()));
    }
  }
}

void ZIMTopRib::CandidateSearch::RestartWalk() {
  _Walk = _Contact;
  _Orientation = _Current.GetOrientation();
}

/// Puts the walking contact on the edge before a face. False when the face cannot be reached from the previous one.
bool ZIMTopRib::CandidateSearch::StepTowardsFace(int iRank) {
  if (!_Walk.GetBaseCell()) {
    RestartWalk();
    return true;
  }
  ZIMEdge* edge = iRank <= _Edges.Size() ? _Edges[iRank] : nullptr;
  if (!edge) {
    const ZIMCell* link = _Walk.GetLinkCell();
    return link->IsOnBoundaryOf(_Faces[iRank]) && link->IsOnBoundaryOf(_Walk.GetBaseCell());
  }
  _Walk.SetLinkCell(edge);
  _Walk.SetTrackCell(edge);
  _Walk.SetEndVertex(_Vertex);
  return true;
}

ZIMTopRib::CandidateSearch::FaceVerdict ZIMTopRib::CandidateSearch::TryFace(int iRank) {
  ZIMFace* face = _Faces[iRank];
  FaceVerdict verdict;
  bool isComplementary = false, confused = false;
  verdict.inGoodDomain = _MacroTool.IsInGoodDomain(_Support, face, _Contact.GetBaseCell(), _Contact.GetLinkCell(),
                                                   verdict.sameDomain, _Current.GetLoopExtension(), &isComplementary);
  const bool isValid = verdict.inGoodDomain && _Rib.IsValidAsNext(_Support, &_Current, &_Contact, face, &_Candidates,
                                                                  _BorderEdge, confused, _ConfusedAllowed);
  DebugTrace("ValidAsNext et IsInGoodDomain = ", isValid);
  verdict.taken = isValid && MayRollOn(face, verdict);
  if (!verdict.taken) return verdict;

  // Coming from an edge, the orientation found is that of a bumper, and already the ribbon's own.
  const bool isRelative = ZIMCast<ZIMFace>(_Walk.GetBaseCell());
  auto support = MakeSupport(face, isRelative ? verdict.orientation * _Orientation : verdict.orientation);
  if (verdict.sameDomain && isComplementary) support->SetLoopExtension(_Current.GetLoopExtension());
  if (confused) {
    support->SetInvalidIfSingleNewCandidate();
    DebugTrace("Ce support ne pourra etre pris comme seul nouveau", " car en confusion");
  }
  Offer(std::move(support), iRank, 0);
  DebugTrace("DONC ajoute comme candidat");
  return verdict;
}

bool ZIMTopRib::CandidateSearch::MayRollOn(ZIMFace* iFace, FaceVerdict& ioVerdict) {
  const bool rolls =
      _Rib.IsNextRolling(_Dir, &_Nuplet, _Support, &_Walk, iFace, ioVerdict.sameDomain, ioVerdict.orientation);
  DebugTrace("IsNextRolling = ", rolls);
  if (!rolls) return false;

  const int covered = _Current.GetCoveredBumper();
  if (_MacroTool.IsVariable() && ZIMCast<ZIMEdge>(_Contact.GetBaseCell()) && covered != 0 &&
      iFace == _Current.GetBumper(covered == 1 ? 2 : 1))
    return false;

  return !Reached(ZIMQRXVersionLevel_IntersectionSurSurWithInits_FilletSupport,
                  "ZIMTopRib::CheckCandidateForVtxTrack") ||
         !_Nuplet.AreAllTracksVertices() ||
         _Rib.CheckCandidateForVtxTrack(_Dir, &_Nuplet, &_Walk, iFace, _Support, _Mode);
}

/// For a family that stops at free edges, a face that was refused hides the faces behind it.
bool ZIMTopRib::CandidateSearch::StopsWalk(const ZIMFace* iFace, const FaceVerdict& iVerdict) const {
  return !iVerdict.taken && iVerdict.inGoodDomain && !_ConfusedAllowed && _MacroTool.IsStoppedByFreeEdge(_Support) &&
         iFace != _Contact.GetBaseCell() && iFace != _Current.GetOldSuppCell() &&
         _MacroTool.SkipCandidateFacesAroundVertex(&_Current);
}

/// Carries the walking contact, and the ribbon's orientation, onto the face; or breaks the walk when that fails.
void ZIMTopRib::CandidateSearch::StepOntoFace(ZIMFace* iFace, const FaceVerdict& iVerdict) {
  const ZIMFace* from = ZIMCast<ZIMFace>(_Walk.GetBaseCell());
  int orientation = iVerdict.orientation;
  if (orientation == 0 && ZIMCast<ZIMEdge>(_Walk.GetLinkCell())) {
    if (iFace == _Current.GetOldSuppCell())
      orientation = -1;
    else if (from && from != iFace)
      orientation = TopologicalBasic::GetGoodOrientation(from, iFace);
  }
  if (orientation == 0 && iFace == _Contact.GetBaseCell()) {
    _Orientation = _Current.GetOrientation();
    orientation = 1;
  }

  const bool goesOn = orientation != 0 && iVerdict.inGoodDomain && iVerdict.sameDomain;
  if (goesOn) _Orientation = from ? _Orientation * orientation : orientation;
  _Walk.SetBaseCell(goesOn ? iFace : nullptr);
}

// Edges to follow

void ZIMTopRib::CandidateSearch::GetSupportCandidates_ManageCandidateEdges() {
  DebugTrace("NbEdge voisines = ", _Edges.Size());
  for (int rank = 1; rank <= _Edges.Size(); ++rank) {
    ZIMEdge* edge = _Edges[rank];
    if (!edge) continue;
    DebugTrace("  Edge voisine = ", TagOf(edge));

    bool confused = false, sameDomain = false;
    const bool isValid =
        _Rib.IsValidAsNext(_Support, &_Current, &_Contact, edge, &_Candidates, _BorderEdge, confused, false) &&
        _MacroTool.IsInGoodDomain(_Support, edge, _Contact.GetBaseCell(), _Contact.GetLinkCell(), sameDomain, nullptr,
                                  nullptr);
    DebugTrace("ValidAsNext et InGoodDomain = ", isValid);
    if (!isValid || !MayFollow(edge)) continue;

    // An edge is followed even round a corner: the test only serves to orient it.
    int orientation = 0;
    const bool rolls = _Rib.IsNextRolling(_Dir, &_Nuplet, _Support, &_Contact, edge, sameDomain, orientation);
    DebugTrace("IsNextRolling = ", rolls);

    auto support = MakeSupport(edge, orientation * _Current.GetOrientation());
    std::array<ZIMCell*, 2> bumpers{};
    std::array<int, 2> orientations{}, covered{};
    if (_Current.GetNumberOfBumpers() == 1 && _Rib.ComputeBumpers(_Support, edge, bumpers, orientations, covered) == 1)
      support->AddBumper(bumpers[0], orientations[0]);
    if (confused) support->SetInvalidIfSingleNewCandidate();
    Offer(std::move(support), 0, rank);
    DebugTrace("DONC Ajoute comme candidat");
  }
}

bool ZIMTopRib::CandidateSearch::MayFollow(ZIMEdge* iEdge) const {
  DebugTrace("(Est-ce un Guide) GoodCandidate = ", IsOnGuideEdge());
  if (IsOnGuideEdge()) return true;

  const ZIMDomain* domain = SupportDomain();
  const bool rollsOnWire =
      domain && (_Current.GetSupportType() & kSupportRolling) && domain->GetDimension() == kEdgeDimension;
  const bool isGood = (_MacroTool.GetCellType(iEdge) & kCellCarriesTrack) || rollsOnWire;
  DebugTrace("(Est-ce un Rolling) GoodCandidate = ", isGood);
  return isGood;
}

// Results

void ZIMTopRib::CandidateSearch::Offer(std::unique_ptr<ZIMTopRibSupport> iSupport, int iFaceRank, int iEdgeRank) {
  if (_OrdersByRank)
    _Pending.push_back({std::move(iSupport), iFaceRank, iEdgeRank});
  else
    _Candidates.AddIfNew(std::move(iSupport));
}

/// Adds the pending supports. Round a vertex they go by rank, faces and edges in turn, so that the nearest come first.
void ZIMTopRib::CandidateSearch::GetSupportCandidates_NewKeepEdgePropagation() {
  const auto addFirstOfRank = [&](int Pending::*iKind, int iRank) {
    const auto pending = std::ranges::find(_Pending, iRank, iKind);
    if (pending == _Pending.end()) return;
    _Candidates.AddIfNew(std::move(pending->support));
    _Pending.erase(pending);
  };
  if (_Vertex) {
    for (int rank = 1; rank <= std::max(_Faces.Size(), _Edges.Size()); ++rank) {
      addFirstOfRank(&Pending::faceRank, rank);
      addFirstOfRank(&Pending::edgeRank, rank);
    }
  }
  for (Pending& pending : _Pending) _Candidates.AddIfNew(std::move(pending.support));
  _Pending.clear();
}

void ZIMTopRib::GetSupportCandidates(int iDir, ZIMTopRibPropagation iMode, ZIMTopRibNuplet* iNuplet,
                                     ZIMSupContact* iContact, int iSupport, ZIMTopRibSupCand* ioCandidates,
                                     bool iConfusedAllowed) {
  ZIM_RETURN_IF_NULL(iNuplet && _MacroTool);
  ShowSupports(*iNuplet, iSupport, iDir);
  if (!_MacroTool->HasToPropag(iSupport)) {
    DebugTrace("ZIMTopRib:GetSupportCandidates : dir ", iDir, " : HasToPropag = NO, donc termine ! ");
    DebugStop(kCandidatesChannel, "HasToPropag=NO donc fin");
    return;
  }
  ZIM_RETURN_IF_NULL(iContact && ioCandidates);

  if (iContact->GetLinkCell() && iContact->GetBaseCell()) {
    const ZIMCell* track = iContact->GetTrackCell();
    if (track && track->IsOnBoundaryOf(iContact->GetBaseCell()) && FreezePossible(iSupport, iDir))
      ioCandidates->Freeze();
    CandidateSearch(*this, iDir, iMode, *iNuplet, *iContact, iSupport, *ioCandidates, iConfusedAllowed).Run();
  }

  // Beyond its border, the ribbon may also go on over an extension of the same support.
  const ZIMTopRibSupport* current = iNuplet->GetSupp(iSupport);
  const bool isAtBorder = iContact->GetContactType() & (kContactOnBorder | kContactOnOtherBorder);
  // Only a support at its border, or out, may be extended: the long propagation is asked of those alone.
  const bool mayExtend = (isAtBorder || !(current->GetSolType() & kSolIn)) &&
                         (iMode == ZIMTopRibPropagation::kCoarse ||
                          (_MacroTool->ShouldBeLongPropagated() && NeedLongPropagationInSearch(iDir)));
  if (mayExtend) {
    if (auto extended = ZIMTopRibSupport::Create(current, iContact, GetSoftwareConfiguration()))
      ioCandidates->AddIfNew(std::move(extended));
    DebugTrace("Mode Coarse : Nouveau support ajoute comme candidat");
  }

  if (iContact->GetLinkCell()) ioCandidates->Lock(iMode);
}

bool ZIMTopRib::NeedLongPropagationInSearch(int iDir) {
  SearchLongNeed& kept = _SearchLongNeed;
  if (!kept.inSearch || kept.dir != iDir) return NeedLongPropagation(iDir);
  if (!kept.need) kept.need = NeedLongPropagation(iDir);
  return *kept.need;
}
