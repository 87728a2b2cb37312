// The vertex-blend driver: the corners of one fillet run, the order of their steps, and the errors of the run.

#include "fillet/vertex_blend/ZIMBlendSmoothIntersect.h"

#include <optional>
#include <string>

#include "base/ZIMError.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "fillet/vertex_blend/ZIMBlendSmoothContact.h"
#include "fillet/vertex_blend/ZIMBlendSmoothCorner.h"
#include "fillet/vertex_blend/ZIMBlendSmoothEdge.h"
#include "fillet/vertex_blend/ZIMBlendSmoothIntersectedRib.h"
#include "fillet/vertex_blend/ZIMBlendSmoothSetbackManager.h"
#include "fillet/vertex_blend/ZIMBlendSmoothVertexContact.h"
#include "fillet/vertex_blend/ZIMBlendVertex.h"
#include "fillet/vertex_blend/vertex_blend_checks.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMCrvParam.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geoops/analysis/ZIMMassProperties1D.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ribbon_types.h"
#include "ribbon/utilities/orientation_utilities.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"

namespace {

/// The debug channel whose check point shows the run before the tracks are built.
constexpr int kVertexBlendChannel = 19;

// Shared by the raised error and its diagnosis, so that both carry the same key.
constexpr std::string_view kTrackCreationError = "TopOpInVertexBlendTrackCreation_ERR_6130";

}  // namespace

ZIMBlendSmoothIntersect::ZIMBlendSmoothIntersect(ZIMRlmBlend* iRelimitation, ZIMBody* iCreationBody,
                                                 ZIMQRXJournalList* iJournal, ZIMShell* iBlendShell)
    : _Journal(iJournal), _Relimitation(iRelimitation), _BlendShell(iBlendShell), _CreationBody(iCreationBody) {
  SetMasterOperator(iRelimitation);
}

// Clean may already have run: it leaves empty lists and null pointers, so this second call does
// nothing more.
ZIMBlendSmoothIntersect::~ZIMBlendSmoothIntersect() { Clean(); }

bool ZIMBlendSmoothIntersect::Clean() {
  // Corners first: their links and blend edges refer to the contacts and the ribbons.
  _Corners.clear();
  _Contacts.clear();
  _SmoothRibs.clear();
  // The pointers from here on are borrowed, so they are only forgotten, never deleted.
  _Relimitation = nullptr;
  _BlendShell = nullptr;
  _CreationBody = nullptr;
  _ResultShell = nullptr;
  _BlendTopOp = nullptr;
  return true;
}

// ---- The run

bool ZIMBlendSmoothIntersect::CreateCorners() {
  ZIMBlendTopOp* blendTopOp = GetBlendTopOp();
  if (!blendTopOp) ThrowInconsistent();

  // The operator numbers its vertices from 1, and the corners keep that order in _Corners.
  for (int index = 1; index <= blendTopOp->GetBlendVertexNumber(); ++index) {
    ZIMBlendVertex* vertex = Present(blendTopOp->GetBlendVertex(index));
    auto corner = std::make_unique<ZIMBlendSmoothCorner>(this);
    corner->SetBlendVertex(vertex);
    // The manager must be in place before PlaceSetbacksFromRatios, which fetches it from the
    // corner.
    corner->SetSetbackManager(std::make_unique<ZIMBlendSmoothSetbackManager>(corner.get()));

    for (int spec = 1; spec <= vertex->GetSpecNumber(); ++spec) {
      const ZIMBlendVertexSpec* specification = Present(vertex->GetSpec(spec));
      // The specifications are added in their own order because PlaceSetbacksFromRatios later
      // takes blend edge number spec as the partner of specification number spec.
      Present(corner->AddCompleteSpec(specification->GetEdge(), specification->GetDirection(), 0));
    }
    // Needs the blend edges added above, and must come before the move, which leaves the local
    // pointer null.
    PlaceSetbacksFromRatios(*corner, *vertex);
    AddSmoothCorner(std::move(corner));
  }
  return true;
}

/// In specification modes 0 and 1, the setback point of each specification lies at the arc length ratio × L from the
/// start of its edge, L the edge's length.
void ZIMBlendSmoothIntersect::PlaceSetbacksFromRatios(ZIMBlendSmoothCorner& ioCorner, const ZIMBlendVertex& iVertex) {
  using enum ZIMDynFilletBlendVertex::SpecMode;
  const ZIMDynFilletBlendVertex::SpecMode mode = iVertex.GetSpecMode();
  // In the other modes no setback is placed here and the manager stays as it was made.
  if (mode != kRatio && mode != kRatioOther) return;

  ZIMBlendSmoothSetbackManager* manager = ioCorner.GetSetbackManager();
  for (int spec = 1; spec <= iVertex.GetSpecNumber(); ++spec) {
    const ZIMBlendVertexSpec* specification = Present(iVertex.GetSpec(spec));
    ZIMEdge* edge = Present(specification->GetEdge());
    ZIMCrvParam start, end;
    ZIMEdgeCurve* curve = edge->GetCurve();
    if (!curve || !edge->GetParams(start, end)) ThrowInconsistent();
    const ZIMMassProperties1D lengths(GetBlendTopOp()->GetSoftwareConfiguration(), curve);
    const double signedLength = lengths.GetLength(start, end);
    // The product keeps the sign of the measured length: a ratio of 0.25 gives 10 for a length of
    // 40 and -10 for -40, counted from start in both cases.
    const ZIMCrvParam setback = lengths.GetParamFromLength(start, specification->GetRatio() * signedLength);
    manager->AddEdgeSetback(ioCorner.GetBlendEdge(spec), edge, setback);
  }
}

int ZIMBlendSmoothIntersect::Run() {
  // Without corners no result shell is made and the relimitation is left untouched;
  // AddFacesIntoShell makes the same test first for that reason.
  if (_Corners.empty()) return 0;
  ZIM_RETURN_IF_NULL(_Relimitation, 0);
  _Relimitation->SetSplitSkinToRlm();

  ZIMBody* body = GetCreationBody();
  // A temporary shell: it belongs to the creation body as a domain until AddFacesIntoShell removes
  // it.
  _ResultShell = Present(body->CreateShell());
  body->AddDomain(_ResultShell);
  DebugStop(kVertexBlendChannel, "SetList Tracks", _ResultShell);

  // Each stage runs over all corners before the next one starts. Corners can share an intersected
  // ribbon through GetSmoothRib, so the first corner's links are built when the last corner's
  // contacts are already there.
  for (const auto& corner : _Corners) Present(corner.get())->BuildIntersectionContacts();
  for (const auto& corner : _Corners) Present(corner.get())->BuildLinks();
  bool tracksBuilt = true;
  // Every corner builds its tracks, even after another failed, so that the error shows all failures.
  for (const auto& corner : _Corners)
    if (Present(corner.get())->BuildTracks() == 0) tracksBuilt = false;
  // A previsualisation goes on to the faces in spite of failed tracks; otherwise only the failed
  // corners are shown in the error.
  if (!tracksBuilt && !IsPrevisu()) ErrorWithTracks(false);
  // The check also runs in a previsualisation, where its result is ignored. A collision is not the
  // fault of one corner alone, so the error shows the borders of all of them.
  if (!CheckCollisionBetweenCorners() && !IsPrevisu()) ErrorWithTracks(true);

  for (const auto& corner : _Corners) Present(corner.get())->UnsetRlmRibDirection();
  for (const auto& corner : _Corners) Present(corner.get())->BuildFace();

  _Journal = nullptr;
  return 0;
}

int ZIMBlendSmoothIntersect::AddFacesIntoShell() {
  // Must precede the test below: a run without corners has no result shell, which is no error.
  if (_Corners.empty()) return 0;
  if (!_ResultShell || !_BlendShell || !_CreationBody) ThrowInconsistent();
  // The faces are handed over while the result shell is still a domain of the body; only then is
  // it removed.
  for (ZIMFace* face : _ResultShell->GetFaces()) AddFaceIntoShellWithCorrectOri(face, _BlendShell, _CreationBody);
  _CreationBody->RemoveDomain(_ResultShell);
  return 0;
}

// Reaches the cuttings through the corners, so it has to be called before Clean; afterwards the
// loop is empty and nothing is withdrawn.
void ZIMBlendSmoothIntersect::CleanCuttings() {
  for (const auto& corner : _Corners) Present(corner.get())->CleanCuttings();
}

// ---- Queries

ZIMBody* ZIMBlendSmoothIntersect::GetCreationBody() const { return Present(_CreationBody); }

ZIMShell* ZIMBlendSmoothIntersect::GetBlendShell() const {
  ZIM_RETURN_IF_NULL(_BlendShell, nullptr);
  return _BlendShell;
}

ZIMBlendTopOp* ZIMBlendSmoothIntersect::GetBlendTopOp() {
  // Clean empties both this cache and the relimitation, so a call after it throws instead of
  // answering null.
  if (!_BlendTopOp) _BlendTopOp = Present(_Relimitation)->GetBlendTopOp();
  ZIM_RETURN_IF_NULL(_BlendTopOp, nullptr);
  return _BlendTopOp;
}

bool ZIMBlendSmoothIntersect::IsPrevisu() {
  ZIMBlendTopOp* blendTopOp = GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp, false);
  // Every previsualisation value other than kOff counts, whatever its kind.
  return blendTopOp->GetPrevisu() != ZIMTopOpPrevisualization::kOff;
}

ZIMShell* ZIMBlendSmoothIntersect::GetSupportShell() const {
  // The first ribbon is the one asked for first through GetSmoothRib, so there is no answer before
  // a corner has requested one.
  if (_SmoothRibs.empty()) ThrowInconsistent();
  ZIMBlendSmoothIntersectedRib* first = Present(_SmoothRibs.front().get());
  ZIMRlmRib* rib = first->GetRib();
  ZIM_RETURN_IF_NULL(rib, nullptr);
  ZIMTopRibMacroTool* macroTool = rib->GetMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, nullptr);
  ZIMDomain* domain = macroTool->GetSupportDomain(first->GetSupp(), nullptr, 0);
  ZIM_RETURN_IF_NULL(domain, nullptr);
  return Present(ZIMCast<ZIMShell>(domain));
}

// ---- Registration

ZIMBlendSmoothContact* ZIMBlendSmoothIntersect::AddSmoothContact(std::unique_ptr<ZIMBlendSmoothContact> iContact) {
  ZIM_RETURN_IF_NULL(iContact, nullptr);
  // Growth of the vector moves the owning pointers, not the contacts, so the addresses handed out
  // stay valid until Clean.
  _Contacts.push_back(std::move(iContact));
  return _Contacts.back().get();
}

ZIMBlendSmoothCorner* ZIMBlendSmoothIntersect::AddSmoothCorner(std::unique_ptr<ZIMBlendSmoothCorner> iCorner) {
  ZIM_RETURN_IF_NULL(iCorner, nullptr);
  iCorner->SetMasterOperator(this);
  _Corners.push_back(std::move(iCorner));
  return _Corners.back().get();
}

ZIMBlendSmoothIntersectedRib* ZIMBlendSmoothIntersect::GetSmoothRib(ZIMRlmRib* iRlmRib, ZIMBlendRib* iBlendRib,
                                                                    int iBlendSupport) {
  // The relimitation ribbon alone is the key. A later call with another blend ribbon or blend
  // support gets the existing entry, which keeps the values of the first call.
  for (const auto& smoothRib : _SmoothRibs) {
    ZIM_RETURN_IF_NULL(smoothRib, nullptr);
    if (smoothRib->GetRib() == iRlmRib) return smoothRib.get();
  }
  auto smoothRib = std::make_unique<ZIMBlendSmoothIntersectedRib>(this);
  // The relimitation ribbon is always registered on its support 1; only the blend support varies
  // with the caller.
  smoothRib->SetRib(iRlmRib, 1, iBlendRib, iBlendSupport);
  _SmoothRibs.push_back(std::move(smoothRib));
  return _SmoothRibs.back().get();
}

ZIMBlendSmoothCorner* ZIMBlendSmoothIntersect::GetSmoothCorner(int iIndex) const {
  // With three corners the indices 1 to 3 are accepted and read entries 0 to 2.
  if (iIndex < 1 || iIndex > GetSmoothCornerNumber()) ThrowInconsistent();
  return _Corners[iIndex - 1].get();
}

// ---- Checks and errors

bool ZIMBlendSmoothIntersect::CheckCollisionBetweenCorners() {
  // For each ribbon, all corners fill the same two parallel lists, which start empty again for the
  // next ribbon. CheckIntegrity then compares the contacts, and the first ribbon that fails ends
  // the search.
  for (const auto& smoothRib : _SmoothRibs) {
    ZIM_RETURN_IF_NULL(smoothRib, false);
    ZIMListPtrZIMBlendSmoothVertexContact contacts;
    ZIMRawCollint directions;
    for (const auto& corner : _Corners)
      Present(corner.get())->GetVertexContactsOnRib(smoothRib.get(), contacts, directions);
    if (!smoothRib->CheckIntegrity(contacts, directions)) return false;
  }
  return true;
}

void ZIMBlendSmoothIntersect::ErrorWithTracks(bool iAllCorners) {
  ZIMBlendTopOp* blendTopOp = GetBlendTopOp();
  ZIM_RETURN_IF_NULL(blendTopOp);
  // Has to be set before Raise, which leaves this function by an exception.
  blendTopOp->SetNoTrim(true);

  ZIMTopOpInError error(kTrackCreationError, kOperatorCatalogue);
  ZIMQRXDiagnosis diagnosis(kTrackCreationError, kOperatorCatalogue);
  ZIMListPtrZIMBody borders;
  for (const auto& corner : _Corners)
    if (iAllCorners || corner->IsCornerKO()) borders.Append(corner->CreateBorderBody());
  diagnosis.SetLocation(borders);
  error.SetDiagnosisList({diagnosis});
  error.Raise();
}

bool ZIMBlendSmoothIntersect::IsTurningBackEnabled() {
  // The first call decides for the whole process: if the debug mode is inactive then, the answer
  // stays false even when the mode or the variable changes later.
  static const bool kEnabled = [] {
    if (!ZIMMathDebug::IsActive()) return false;
    const std::optional<std::string> value = ZIMMathDebug::_stringGetEnv("ZIMBlendSmoothIntersectTurningBack");
    return value && *value == "ON";
  }();
  return kEnabled;
}
