/*
 * Puts the candidate supports round a vertex into order of preference and keeps their
 * orientations, smooth sides, contacts and directions in step. SortRelimitationSupports checks
 * that these lists have equal lengths, then runs a SupportSort within one statement. The sorter
 * moves small entries that remember their creation index: first by angle to the reference edge,
 * then for a best face, smooth faces and a parting. The caller's lists are rewritten when the
 * sorter is destroyed, so until then a creation index still finds its support. Supports that may
 * be switched are cloned into a separate candidate on the way.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "geometry/ZIMSurParam.h"
#include "geoops/analysis/compare_curvatures.h"
#include "math/constants.h"
#include "relimitation/parting/ZIMParting.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "relimitation/ribbons/ZIMRlmTool.h"
#include "relimitation/ribbons/ZIMRlmUtil.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/utilities/relimitation_queries.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMVertex.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"
#include "topops/cell_measures.h"

namespace {

/// Half a degree, for angles and for the dot products of unit vectors alike.
constexpr double kAngleTolerance = ZIMHalfDegree;
constexpr int kDisplayChannel = 7;

// An angle just short of a full turn counts as zero too, since it lies as close to the reference
// as a small one. With half a degree of tolerance, 0.3 and 359.7 degrees both pass, while 1 and
// 359 degrees do not.
bool IsZeroAngle(double iAngle) {
  return std::abs(iAngle) <= kAngleTolerance || std::abs(ZIM2PI - iAngle) <= kAngleTolerance;
}

/// One support in the sort, with where it was made and what it is sorted by. Its other entries stay in the caller's
/// lists at its creation index until the order is applied.
struct SortEntry {
  // Counted from 0 and fixed while the entry moves. The vectors are indexed with it directly, the
  // ZIM lists with creation + 1 because they count from 1.
  int creation = 0;
  /// The position among the surrounding-face records of the support's initial face.
  int record = 0;
  // Angle between the support's direction and the reference tangent, in the same unit as ZIM2PI.
  double angle = 0;
};

/// The support's face: the one its loop extension replaces, else its cell.
ZIMFace* FaceOf(const ZIMTopRibSupport& iSupport) {
  // A support on a loop extension is thus recognised by the face it stands in for, which lets it
  // match the best face and the smooth faces. The result is null when there is neither a replaced
  // face nor a cell that is a face.
  if (ZIMFace* replaced = iSupport.GetOldSuppCell()) return replaced;
  return ZIMCast<ZIMFace>(iSupport.HasSuppCell() ? iSupport.GetSuppCell() : nullptr);
}

}  // namespace

ZIMCurvatureOrder ZIMRlmUtil::BestChoiceOfSupports(ZIMSoftwareConfiguration* iConfig, ZIMVertex* iVertex,
                                                   const ZIMMathVector& iReference, ZIMFace* iFace1,
                                                   const ZIMMathVector& iDirection1, ZIMFace* iFace2,
                                                   const ZIMMathVector& iDirection2) {
  // Without a first face there is nothing to compare, and the answer kEqual makes WinsTie fall
  // back on the order of creation.
  ZIM_RETURN_IF_NULL(iFace1, ZIMCurvatureOrder::kEqual);
  ZIMGeoFactory* factory = iFace1->GetFactory();
  if (!factory) ThrowRibbonInternalError();
  // Both curvatures are taken at the same vertex and against the same reference vector, each along
  // its own support's direction, so that the two numbers are comparable. The factory of the first
  // face serves the comparison of both.
  const double first = GetCurvatureOfFace(iConfig, iFace1, iFace1, iVertex, iDirection1, iReference);
  const double second = GetCurvatureOfFace(iConfig, iFace2, iFace2, iVertex, iDirection2, iReference);
  return CompareCurvaturesWithDefaultTol(first, second, factory);
}

// ---- Sorting the supports round a vertex -----------------------------------------------------------------------

/// The state of one sort: the reference frame at the vertex, the entries in their order, and the lists of the
/// candidates, to which the order goes back when the sort ends, on every way out.
class ZIMRlmUtil::SupportSort {
 public:
  SupportSort(ZIMRlmUtil& iUtil, ZIMRlmMacroTool& ioMacroTool, ZIMVertex* iVertex, ZIMEdge* iEdge,
              const ZIMRlmFacesData& iRecords, const ZIMListPtrZIMFace& iSmoothFaces,
              ZIMListPtrZIMTopRibSupport& ioSupports, ZIMExtrapolationCandidates& ioCandidates,
              std::vector<ZIMMathDirection>& ioDirections, std::unique_ptr<ZIMTopRibSupCand>& oSwitch)
      : _Util(iUtil),
        _Config(iUtil._Config),
        _MacroTool(ioMacroTool),
        _Vertex(iVertex),
        _Edge(iEdge),
        _Records(iRecords),
        _SmoothFaces(iSmoothFaces),
        _Supports(ioSupports),
        _Candidates(ioCandidates),
        _Directions(ioDirections),
        _Switch(oSwitch),
        _NbSupports(ioSupports.Size()) {}
  // A copy would apply the order a second time from its own destructor, permuting lists that are
  // already in order.
  SupportSort(const SupportSort&) = delete;
  SupportSort& operator=(const SupportSort&) = delete;
  // Run can therefore return early from any step: whatever order the entries have reached by then
  // is written back. While there are no entries, the lists stay as they were.
  ~SupportSort() { ApplyOrder(); }

  void Run();

 private:
  /// T leaves the vertex along the edge, N is the relimiting face's normal there; false without edge.
  bool SetReferenceFrame();
  /// One entry per support, in creation order; false at a missing support.
  bool MakeEntries();
  void SortByAngle();
  /// Whether iOther goes before iBest.
  bool Wins(const SortEntry& iBest, const SortEntry& iOther);
  bool IsAngleDecisive(const SortEntry& iLow, const SortEntry& iHigh);
  bool WinsTie(const SortEntry& iBest, const SortEntry& iOther);
  /// Whether iOther goes first because its face is the fillet's other support face, or iBest stays first for that
  /// reason; none when neither is.
  std::optional<bool> WinsByFilletFace(const SortEntry& iBest, const SortEntry& iOther);
  /// False at a support without face.
  bool CollectSwitches();
  void PutBestFaceFirst();
  bool IsBestFaceKept(ZIMFace* iBest);
  void PutSmoothFacesLast();
  void OrderAgainstParting();
  /// Moves the entries of [iStart, iEnd) on a parting face to oOnParting and the others to ioOthers; true when there
  /// are others.
  bool SplitAtParting(std::size_t iStart, std::size_t iEnd, std::vector<SortEntry>& oOnParting,
                      std::vector<SortEntry>& ioOthers, int& ioNbOnExtension);
  /// Puts the supports, their orientations, smooth sides, contacts and directions in the order of the entries, when
  /// there is one entry per support.
  void ApplyOrder();

  ZIMTopRibSupport* SupportOf(const SortEntry& iEntry) const { return _Supports[iEntry.creation + 1]; }
  const ZIMMathDirection& DirectionOf(const SortEntry& iEntry) const {
    return _Directions[static_cast<std::size_t>(iEntry.creation)];
  }

  // The sorter holds references to the caller's objects and owns none of them, so it must not
  // outlive the call that created it.
  ZIMRlmUtil& _Util;
  ZIMSoftwareConfiguration* _Config;
  ZIMRlmMacroTool& _MacroTool;
  ZIMVertex* _Vertex;
  ZIMEdge* _Edge;
  const ZIMRlmFacesData& _Records;
  const ZIMListPtrZIMFace& _SmoothFaces;
  ZIMListPtrZIMTopRibSupport& _Supports;
  ZIMExtrapolationCandidates& _Candidates;
  std::vector<ZIMMathDirection>& _Directions;
  std::unique_ptr<ZIMTopRibSupCand>& _Switch;
  // Taken before anything moves. The sort permutes the supports and neither adds nor removes one,
  // so the count holds throughout.
  const int _NbSupports;
  std::vector<SortEntry> _Entries;
  // Passed to the EvalOnCell calls to receive the point; the decisions of the sort rest on the
  // vectors.
  ZIMMathPoint _Point;
  ZIMMathVector _Reference;
  ZIMMathVector _Normal;
  // Set at the start of SortByAngle, before the first comparison, because WinsByFilletFace reads
  // it for tied pairs.
  bool _HasR18SP5 = false;
};

void ZIMRlmUtil::SortRelimitationSupports(ZIMVertex* iVertex, ZIMEdge* iEdge, const ZIMRlmFacesData& iRecords,
                                          ZIMListPtrZIMFace iSmoothFaces, ZIMExtrapolationCandidates& ioCandidates,
                                          std::vector<ZIMMathDirection>& ioDirections,
                                          std::unique_ptr<ZIMTopRibSupCand>& oSwitch) {
  // Cleared before any check, so the caller finds no switch candidate from an earlier call,
  // whichever way this one ends.
  oSwitch.reset();
  ZIM_RETURN_IF_NULL(_Tool);
  auto* macroTool = ToRlmMacroTool(_Tool->GetMacroTool());
  ZIM_RETURN_IF_NULL(macroTool);
  ZIMListPtrZIMTopRibSupport* list =
      ioCandidates.supports ? &ioCandidates.supports->GetSupportCandidatesList() : nullptr;
  const int nbSupports = list ? list->Size() : 0;
  // With fewer than two supports there is no order to find, but a best face left in the macro tool
  // is still cleared, as Run does after using it, so that it does not carry over to a later sort.
  if (nbSupports < 2) {
    ZIMFace* best = nullptr;
    int mode = kBestOnFace;
    macroTool->GetBestFaceForExtrRib(best, mode);
    if (best) macroTool->SetBestFaceForExtrRib(nullptr, kBestOnFace);
    return;
  }
  // The lists are parallel: one creation index addresses all of them. If a single length differs,
  // the call leaves them untouched, since ApplyOrder would otherwise read past the end of the
  // shorter one.
  ZIM_RETURN_IF_NULL(ioCandidates.orientations.Size() == nbSupports && ioCandidates.smoothSides.Size() == nbSupports &&
                     static_cast<int>(ioCandidates.contacts.size()) == nbSupports &&
                     static_cast<int>(ioDirections.size()) == nbSupports);
  // The temporary dies at the end of this statement, so the new order is in the caller's lists
  // before the function returns.
  SupportSort(*this, *macroTool, iVertex, iEdge, iRecords, iSmoothFaces, *list, ioCandidates, ioDirections, oSwitch)
      .Run();
}

// The order of the steps matters. Each later step rearranges what the earlier ones left, so a
// parting overrides the smooth faces, and these override the best face. CollectSwitches has to
// follow the angular sort directly, since it relies on the zero angles standing at the front.
void ZIMRlmUtil::SupportSort::Run() {
  if (!SetReferenceFrame() || !MakeEntries()) return;
  SortByAngle();
  if (!CollectSwitches()) return;
  if (HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, _Config,
               "QRX_Versionning_RibRelim4Aretes. ZIMRlmUtil::SortRelimitationSupports 2"))
    PutBestFaceFirst();
  // Cleared only after PutBestFaceFirst has read it, and also when the version level skips that
  // step.
  _MacroTool.SetBestFaceForExtrRib(nullptr, kBestOnFace);
  if (!_Util._AreSupportsUpdated && HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, _Config)) PutSmoothFacesLast();
  if (_Util._Parting) OrderAgainstParting();
}

// Without an edge there is no reference direction, and the lists keep their order. A failed
// evaluation is treated as an impossible state and throws; no entries exist yet at that point, so
// the lists are unchanged then too.
bool ZIMRlmUtil::SupportSort::SetReferenceFrame() {
  ZIM_RETURN_IF_NULL(_Edge, false);
  if (!EvalOnCell(_Config, _Vertex, _Edge, _Edge, kCellPointAndDirection, &_Point, &_Reference))
    ThrowInternalError(kCodeImpossibleState);
  // The tangent follows the edge's own direction, so it is reversed when the edge does not start
  // at the vertex. The reversed tangent then leaves the vertex in both cases.
  const int sign = _Edge->GetStartVertex() == _Vertex ? 1 : -1;
  _Reference = _Reference * static_cast<double>(sign);
  if (!EvalOnCell(_Config, _Vertex, _Edge, _Util._RelimitingFace, kCellDirection, &_Point, &_Normal))
    ThrowInternalError(kCodeImpossibleState);
  // The normal is flipped when the side of the edge and its sense at the vertex disagree. With
  // side -1 and an edge ending at the vertex, the product is +1 and the normal stays; with side -1
  // and an edge starting there, it is -1 and the normal turns round.
  if (_Edge->GetSideOnFace(_Util._RelimitingFace) * sign == -1) _Normal = -_Normal;
  return true;
}

bool ZIMRlmUtil::SupportSort::MakeEntries() {
  ZIMQRXActivateDebug* debug = GetTopRibDebug(kDisplayChannel);
  if (debug) debug->CheckPoint("Sort des support Plan ref");
  if (debug) debug->CheckPoint("Sort  :Tgn Ref");
  // Entries are gathered in a local vector and handed over only when complete. A missing support
  // thus leaves _Entries empty, and ApplyOrder changes nothing.
  std::vector<SortEntry> made;
  for (int index = 0; index < _NbSupports; ++index) {
    ZIMTopRibSupport* support = _Supports[index + 1];
    ZIM_RETURN_IF_NULL(support, false);
    SortEntry entry;
    entry.creation = index;
    entry.angle = _Directions[static_cast<std::size_t>(index)].GetAngleTo(_Reference, _Normal);
    ZIMFace* initial = support->GetInitialFace();
    // The loop runs on after a match, so the last record with the initial face counts. Without a
    // match the record stays 0.
    for (std::size_t record = 0; record < _Records.size(); ++record)
      if (initial && _Records[record].face == initial) entry.record = static_cast<int>(record);
    if (debug) debug->CheckPoint("Sort  :Tgn");
    made.push_back(entry);
  }
  _Entries = std::move(made);
  return true;
}

// Angular selection, with the rules for ties.
void ZIMRlmUtil::SupportSort::SortByAngle() {
  _HasR18SP5 = HasLevel(ZIMQRXVersionLevel_Fillet_R18SP5, _Config,
                        "QRX_Versionning_Fillet_R18SP5. ZIMRlmUtil::SortRelimitationSupports 2");
  // A selection sort, because Wins is not a strict weak ordering: with a tolerance, 10.0 ties with
  // 10.4 and 10.4 with 10.8 degrees, yet 10.0 and 10.8 differ. std::sort would have undefined
  // behaviour with such a relation. The swap may disturb the entries behind, which is harmless to
  // the rules since they compare creation indices and not positions.
  for (std::size_t position = 0; position + 1 < _Entries.size(); ++position) {
    std::size_t best = position;
    for (std::size_t other = position + 1; other < _Entries.size(); ++other)
      if (Wins(_Entries[best], _Entries[other])) best = other;
    if (best != position) std::swap(_Entries[position], _Entries[best]);
  }
}

bool ZIMRlmUtil::SupportSort::Wins(const SortEntry& iBest, const SortEntry& iOther) {
  const bool isOtherZero = IsZeroAngle(iOther.angle);
  const bool isBestZero = IsZeroAngle(iBest.angle);
  // Zero angles go to the front, and among them the support created last comes first. Such a pair
  // is settled here, without looking at loop extensions or curvatures.
  if (isOtherZero) return iBest.creation < iOther.creation || !isBestZero;
  if (isBestZero) return false;

  const SortEntry& low = iBest.creation < iOther.creation ? iBest : iOther;
  const SortEntry& high = iBest.creation < iOther.creation ? iOther : iBest;
  // When the angle may not decide, the support created later wins, whichever of the two is the
  // current best.
  if (!IsAngleDecisive(low, high)) return &high == &iOther;

  // Angles tie when they are equal or mirror each other across the reference, within the
  // tolerance: 30 and 330 degrees add up to 360 and go to WinsTie. For 30 and 50 degrees both
  // tests hold, and the smaller angle wins.
  if (std::abs(iOther.angle - iBest.angle) > kAngleTolerance &&
      std::abs(iOther.angle + iBest.angle - ZIM2PI) > kAngleTolerance)
    return iOther.angle <= iBest.angle + kAngleTolerance;
  return WinsTie(iBest, iOther);
}

// Past a loop extension made earlier, the faces met between the two must all turn towards the extension's side for
// the angle to decide.
bool ZIMRlmUtil::SupportSort::IsAngleDecisive(const SortEntry& iLow, const SortEntry& iHigh) {
  ZIMTopRibSupport* lowSupport = SupportOf(iLow);
  ZIMTopRibSupport* highSupport = SupportOf(iHigh);
  // The check concerns a pair at least two creation steps apart, where the earlier support has a
  // loop extension and the later one has none. Any other pair is left to the angle.
  if (iHigh.creation - iLow.creation < 2 || !lowSupport->HasLoopExtension() || highSupport->HasLoopExtension())
    return true;
  ZIMMathVector cellNormal;
  // When the normal or one of the tangents below cannot be evaluated, the angle is not relied on
  // and the order of creation decides.
  if (!EvalOnCell(_Config, _Vertex, nullptr, lowSupport->GetSuppCell(), kCellDirection, &_Point, &cellNormal))
    return false;
  cellNormal = cellNormal * static_cast<double>(lowSupport->GetOrientation());
  // The records strictly between the two faces are examined. If the faces are neighbours, or the
  // later support has the lower record, the loop does not run and the angle decides.
  for (int record = iLow.record + 1; record < iHigh.record; ++record) {
    ZIMEdge* edge = _Records[static_cast<std::size_t>(record)].secondEdge;
    ZIMMathVector tangent;
    if (!edge || !EvalOnCell(_Config, _Vertex, edge, edge, kCellDirection, &_Point, &tangent)) return false;
    double product = Dot(tangent, cellNormal);
    // The tangent is made to leave the vertex, as in SetReferenceFrame, so that the sign of the
    // product tells the side.
    if (edge->GetStartVertex() != _Vertex) product = -product;
    // For unit vectors the product is the sine of the angle above the cell's tangent plane, so
    // half a degree in radians, about 0.0087, serves as the limit here as well. One edge that is
    // lower, or on the other side, is enough to refuse.
    if (product <= kAngleTolerance) return false;
  }
  return true;
}

// The same angle: the fillet's other support face, or the face that bends more, comes first.
bool ZIMRlmUtil::SupportSort::WinsTie(const SortEntry& iBest, const SortEntry& iOther) {
  if (const std::optional<bool> byFilletFace = WinsByFilletFace(iBest, iOther)) return *byFilletFace;
  const ZIMCurvatureOrder order =
      BestChoiceOfSupports(_Config, _Vertex, _Reference, ZIMCast<ZIMFace>(SupportOf(iBest)->GetSuppCell()),
                           DirectionOf(iBest), ZIMCast<ZIMFace>(SupportOf(iOther)->GetSuppCell()), DirectionOf(iOther));
  // Equal curvatures leave the later created support in front, the same preference as for zero
  // angles.
  if (order == ZIMCurvatureOrder::kEqual) return iOther.creation > iBest.creation;
  return order == ZIMCurvatureOrder::kSecondGreater;
}

std::optional<bool> ZIMRlmUtil::SupportSort::WinsByFilletFace(const SortEntry& iBest, const SortEntry& iOther) {
  // The rule applies to a choice between exactly two supports, made for a section at the given
  // version level; otherwise the curvature decides.
  if (!_HasR18SP5 || _NbSupports != 2 || !_Util._Section) return std::nullopt;
  ZIMRlmRib* owner = _Util._Section->GetOwnerRib();
  ZIMTopRib* toRelimit = owner ? owner->GetRibToRelimit() : nullptr;
  ZIMBlendRib* blend = toRelimit ? toRelimit->GetAsBlendRib() : nullptr;
  // The last exported nuplet on this side supplies the two faces from which the blend finds its
  // other support face. An index of 0 or less means that there is none to ask.
  const int exported = owner ? owner->LastExported(_Util._Side) : 0;
  auto* section = blend && exported > 0 ? ToRlmNuplet(owner->GetNuplet(exported)) : nullptr;
  if (!section) return std::nullopt;
  ZIMFace* other = blend->GetOtherSupportFace(section->GetRlmFace(), section->GetSkinFace());
  if (other && other == SupportOf(iBest)->GetSuppCell()) return false;
  if (other && other == SupportOf(iOther)->GetSuppCell()) return true;
  return std::nullopt;
}

// Along the reference edge, a support on a loop extension whose face meets the relimiting face transversally may be
// switched.
bool ZIMRlmUtil::SupportSort::CollectSwitches() {
  const bool has4Edges = HasLevel(ZIMQRXVersionLevel_RibRelim4Aretes, _Config,
                                  "QRX_Versionning_RibRelim4Aretes. ZIMRlmUtil::SortRelimitationSupports 1");
  // Stops at the first angle that is not zero, which suffices because the sort has put the zero
  // angles in front. The last entry is not examined, so at least one support is left that is not a
  // switch candidate.
  for (std::size_t position = 0; position + 1 < _Entries.size() && IsZeroAngle(_Entries[position].angle); ++position) {
    const SortEntry& entry = _Entries[position];
    // The switch candidate owns its supports, so it gets a clone while the original stays in the
    // caller's list.
    std::unique_ptr<ZIMTopRibSupport> copy = SupportOf(entry)->Clone();
    ZIMFace* face = nullptr;
    ZIMCell* through = _Vertex;
    // The support created first takes its face from the surrounding-face records. If that record's
    // first edge borders the relimiting face, the geometry is taken through this edge, otherwise
    // through the vertex.
    if (entry.creation == 0 && !_Records.empty()) {
      const ZIMRlmFaceData& record = _Records[static_cast<std::size_t>(entry.record)];
      face = record.face;
      if (record.firstEdge && TopologicalBasic::IsOnBorder(record.firstEdge, _Util._RelimitingFace))
        through = record.firstEdge;
    } else {
      face = FaceOf(*copy);
    }
    // Ends the whole sort at this point; the angular order already found is still applied by the
    // destructor.
    ZIM_RETURN_IF_NULL(face, false);
    ZIMFace* relimiting = _Util._RelimitingFace;
    // At this version level the last face of the turn takes the place of the relimiting face when
    // the two differ.
    if (has4Edges && !_Records.empty() && _Records.back().face != _Util._RelimitingFace)
      relimiting = _Records.back().face;
    ZIMSurParam onFace;
    ZIMSurParam onRelimiting;
    TopologicalBasic::GetGeometryOn(_Config, face, through, _Vertex, onFace);
    TopologicalBasic::GetGeometryOn(_Config, relimiting, through, _Vertex, onRelimiting);
    ZIMMathDirection directions[2];
    ZIMTopSharpness sharpness;
    const int nbDirections = GetInitDataOnIntersection(relimiting->GetSurface(), onRelimiting, face->GetSurface(),
                                                       onFace, directions, sharpness, _Config);
    // Exactly one intersection direction is required, together with a replaced face, which marks a
    // support on a loop extension. The candidate is created at the first hit, so it stays null
    // when no support qualifies.
    if (nbDirections == 1 && copy->GetOldSuppCell()) {
      if (!_Switch) _Switch = std::make_unique<ZIMTopRibSupCand>();
      _Switch->AddIfNew(std::move(copy), 0);
    }
  }
  return true;
}

// The macro tool's best face for extrapolation ribbons comes first.
void ZIMRlmUtil::SupportSort::PutBestFaceFirst() {
  ZIMFace* best = nullptr;
  int mode = kBestOnFace;
  _MacroTool.GetBestFaceForExtrRib(best, mode);
  // The further check is reserved for a best face that closes the turn; a best face elsewhere in
  // the records is used without it.
  if (best && HasLevel(ZIMQRXVersionLevel_Relim_BadAndBestCandidate, _Config) && !_Records.empty() &&
      best == _Records.back().face && !IsBestFaceKept(best))
    best = nullptr;
  if (!best) return;
  // Starts at 1 because an entry already in front needs no move.
  for (std::size_t position = 1; position < _Entries.size(); ++position) {
    ZIMTopRibSupport* support = SupportOf(_Entries[position]);
    if (FaceOf(*support) != best) continue;
    const bool isOnExtension = support->HasLoopExtension();
    // The mode is a set of flags saying whether the best face counts as the plain face, on its
    // extension, or both. Only the first entry with that face is considered: if its kind does not
    // fit the mode, nothing moves.
    if (((mode & kBestOnFace) && !isOnExtension) || ((mode & kBestOnExtension) && isOnExtension))
      std::rotate(_Entries.begin(), _Entries.begin() + static_cast<std::ptrdiff_t>(position),
                  _Entries.begin() + static_cast<std::ptrdiff_t>(position) + 1);
    break;
  }
}

// Where three cells meet at the vertex, the best face that is the last one round it stays best only across a smooth
// edge with the relimiting face.
bool ZIMRlmUtil::SupportSort::IsBestFaceKept(ZIMFace* iBest) {
  ZIMBody* body = _Util._RelimitingBody;
  ZIMFace* relimitingFace = _Util._RelimitingFace;
  ZIMListPtrZIMCell bounded;
  TopologicalBasic::GetBnddCells(_Vertex, body, bounded);
  // With any other number of cells at the vertex the best face is kept without further test.
  if (bounded.Size() != 3) return true;
  ZIMShell* shell = ZIMTopTools::GetShell(iBest, body);
  bool isKept = false;
  for (ZIMCell* cell : bounded) {
    auto* edge = ZIMCast<ZIMEdge>(cell);
    ZIMFace* faces[2] = {nullptr, nullptr};
    // Cells that are not edges, and edges without two faces on the shell of the best face, say
    // nothing about the contact and are passed over.
    if (!edge || ZIMTopTools::GetBnddFacesOnShell(edge, shell, body, faces, 2) != 2) continue;
    const bool isBetween =
        (faces[0] == iBest && faces[1] == relimitingFace) || (faces[1] == iBest && faces[0] == relimitingFace);
    isKept = isKept || (isBetween && IsSmoothEdge(_Config, edge, iBest, body));
  }
  return isKept;
}

// The faces of the smooth run at the end of the turn come last.
void ZIMRlmUtil::SupportSort::PutSmoothFacesLast() {
  // The partition is stable, so both groups keep the order that the angle and the best face gave
  // them.
  std::stable_partition(_Entries.begin(), _Entries.end(),
                        [&](const SortEntry& iEntry) { return !_SmoothFaces.Contains(FaceOf(*SupportOf(iEntry))); });
}

// Against a parting: its faces first, unless they only tie with the faces of the shell.
void ZIMRlmUtil::SupportSort::OrderAgainstParting() {
  std::vector<SortEntry> partingFirst;
  std::vector<SortEntry> others;
  std::vector<SortEntry> tied;
  // Runs on over all groups: once a support off the parting with a loop extension has been met,
  // parting faces of this and later groups go first even if they tie.
  int nbOnExtension = 0;
  for (std::size_t start = 0; start < _Entries.size();) {
    // A group is a run of entries within the tolerance of its first one, not of its neighbour, so
    // small steps cannot chain into a wide group: 10.0, 10.4 and 10.8 degrees give two groups.
    std::size_t end = start + 1;
    while (end < _Entries.size() && std::abs(_Entries[end].angle - _Entries[start].angle) <= kAngleTolerance) ++end;
    std::vector<SortEntry> onParting;
    const bool hasOther = SplitAtParting(start, end, onParting, others, nbOnExtension);
    // Take P at 10, A and Q at 30 and B at 50 degrees, with P and Q on the parting and no
    // extensions. P stands alone and goes to partingFirst, Q ties with A and goes to tied, and the
    // final order is P, A, B, Q.
    std::vector<SortEntry>& target = end - start > 1 && hasOther && nbOnExtension == 0 ? tied : partingFirst;
    target.insert(target.end(), onParting.begin(), onParting.end());
    start = end;
  }
  // No support lies on the parting, so both the order and the switch candidate stay as they are.
  if (partingFirst.empty() && tied.empty()) return;
  _Entries = std::move(partingFirst);
  _Entries.insert(_Entries.end(), others.begin(), others.end());
  _Entries.insert(_Entries.end(), tied.begin(), tied.end());
  // The candidates were collected for the angular order, which the parting has just overridden.
  _Switch.reset();
}

bool ZIMRlmUtil::SupportSort::SplitAtParting(std::size_t iStart, std::size_t iEnd, std::vector<SortEntry>& oOnParting,
                                             std::vector<SortEntry>& ioOthers, int& ioNbOnExtension) {
  bool hasOther = false;
  for (std::size_t position = iStart; position < iEnd; ++position) {
    ZIMTopRibSupport* support = SupportOf(_Entries[position]);
    // The cell itself is tested here and not the face it may replace, unlike in FaceOf. A support
    // without a face as its cell counts as not on the parting.
    auto* cell = ZIMCast<ZIMFace>(support->HasSuppCell() ? support->GetSuppCell() : nullptr);
    if (cell && _Util._Parting->IsPartingFace(cell)) {
      oOnParting.push_back(_Entries[position]);
      continue;
    }
    hasOther = true;
    ioOthers.push_back(_Entries[position]);
    if (support->HasLoopExtension()) ++ioNbOnExtension;
  }
  return hasOther;
}

void ZIMRlmUtil::SupportSort::ApplyOrder() {
  // The sizes differ when the sort ended before the entries were complete, and the lists then keep
  // their order.
  if (_Entries.size() != static_cast<std::size_t>(_Supports.Size())) return;
  // The lists are overwritten in place, so the old values are read from copies; otherwise a slot
  // could be read after it had been given its new value. The contacts have a single owner and are
  // moved out instead.
  const ZIMListPtrZIMTopRibSupport oldSupports = _Supports;
  const ZIMRawCollint oldOrientations = _Candidates.orientations;
  const ZIMRawCollint oldSmoothSides = _Candidates.smoothSides;
  std::vector<std::unique_ptr<ZIMSupContact>> oldContacts = std::move(_Candidates.contacts);
  const std::vector<ZIMMathDirection> oldDirections = _Directions;
  _Candidates.contacts.clear();
  for (std::size_t position = 0; position < _Entries.size(); ++position) {
    // For the creation order 2, 0, 1 the first slot takes the old third support, the second the
    // old first and the third the old second.
    const int from = _Entries[position].creation;
    _Supports[static_cast<int>(position) + 1] = oldSupports[from + 1];
    _Candidates.orientations[static_cast<int>(position) + 1] = oldOrientations[from + 1];
    _Candidates.smoothSides[static_cast<int>(position) + 1] = oldSmoothSides[from + 1];
    // Each creation index occurs once, as the steps only rearrange the entries, so no contact is
    // moved from twice.
    _Candidates.contacts.push_back(std::move(oldContacts[static_cast<std::size_t>(from)]));
    _Directions[position] = oldDirections[static_cast<std::size_t>(from)];
  }
}
