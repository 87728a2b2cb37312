// Whether two consecutive sections meet, support by support, and how large the gaps are that remain to be closed.

#include "ribbon/propagation/continuity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <optional>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathVector.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "ribbon/model/ZIMTopRibGeoNuplet.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "ribbon/model/ZIMTopRibTool.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopTools.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"
#include "topology/cell_geometry.h"
#include "topology/sharpness.h"

namespace {

inline constexpr int kGapChannel = 16;
inline constexpr int kFoldChannel = 1;

/// The two sections of a joint, by the ends with which they face each other, and what the comparison of one support
/// needs to know of them. What every support reads alike of the sections, their errors on their tracks and their
/// largest gaps at the facing ends, is worked out at the first ask and read again for the others, since checking the
/// joint changes neither section.
struct Joint {
  ZIMTopRib* ribbon = nullptr;
  ZIMTopRibNuplet* first = nullptr;
  int firstSide = kAtEnd;
  ZIMTopRibNuplet* second = nullptr;
  int secondSide = kAtStart;
  bool rollingOnly = false;
  const ZIMRawCollint* skipped = nullptr;
  mutable std::optional<double> trackErrors;
  mutable std::array<std::optional<double>, 2> facingGaps;

  ZIMTopRibNuplet* Section(int iSide) const { return iSide == 0 ? first : second; }
  int Side(int iSide) const { return iSide == 0 ? firstSide : secondSide; }
  double TrackErrors() const {
    if (!trackErrors) trackErrors = first->GetErrorOnTracks(firstSide) + second->GetErrorOnTracks(secondSide);
    return *trackErrors;
  }
  /// The largest gap of a section (0 the first, 1 the second) at its facing end.
  double FacingGap(int iSide) const {
    std::optional<double>& gap = facingGaps[iSide];
    if (!gap) {
      double measured = 0;
      Section(iSide)->GetGapMax(Side(iSide), measured);
      gap = measured;
    }
    return *gap;
  }
};

/// What the measure of one support found: the allowance that its gaps give the other supports, its gap, and its
/// record when it has one.
struct SupportMeasure {
  double allowance = 0;
  double gap = 0;
  std::unique_ptr<ZIMTopRibSuppConnexion> record;
};

/// The common cell of two sections on one support. Found directly, it is one of their link cells; found through the
/// border, it may have replaced one of them.
struct CommonCell {
  ZIMCell* cell = nullptr;
  ZIMVertex* vertex = nullptr;
  bool isDirect = false;
  std::array<bool, 2> isLinkFromCommon{};
};

/// The two sections' contacts on one support, each made in its room by the section's reading of it rather than made
/// empty and then filled. Only those read are destroyed.
class JointContacts {
 public:
  JointContacts() {}
  JointContacts(const JointContacts&) = delete;
  JointContacts& operator=(const JointContacts&) = delete;
  ~JointContacts() {
    for (int side = _Size; side > 0; --side) std::destroy_at(&_Room[side - 1].contact);
  }

  /// Reads the contact of the next section, the first and then the second, in the normal mode.
  void Read(ZIMTopRibNuplet& iSection, int iEnd, int iSupport) {
    ::new (&_Room[_Size].contact) ZIMSupContact(iSection.GetSupContact(iEnd, iSupport));
    ++_Size;
  }
  /// The contact of a section, 0 the first and 1 the second, once read.
  const ZIMSupContact& operator[](int iSide) const { return _Room[iSide].contact; }

 private:
  union Room {
    Room() {}
    ~Room() {}
    ZIMSupContact contact;
  };
  std::array<Room, 2> _Room;
  int _Size = 0;
};

/// The geometry on which two cells are compared: the surface of a face, or the curve of an edge.
ZIMGeometry* ComparedGeometry(ZIMCell* iCell) {
  if (ZIMFace* face = ZIMCast<ZIMFace>(iCell))
    return face->GetSurface() ? face->GetSurface()->GetBasicSurface() : nullptr;
  if (ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) return edge->GetCurve();
  return nullptr;
}

bool LieOnSameGeometry(ZIMCell* iFirst, ZIMCell* iSecond) {
  const bool faces = ZIMCast<ZIMFace>(iFirst) && ZIMCast<ZIMFace>(iSecond);
  const bool edges = ZIMCast<ZIMEdge>(iFirst) && ZIMCast<ZIMEdge>(iSecond);
  if (!faces && !edges) return false;
  ZIMGeometry* first = ComparedGeometry(iFirst);
  ZIMGeometry* second = ComparedGeometry(iSecond);
  if (!first || !second) return false;
  if (first == second) return true;
  if (faces) return ZIMCast<ZIMSurface>(first)->HasSameGeometry(ZIMCast<ZIMSurface>(second));
  return ZIMCast<ZIMCurve>(first)->HasSameGeometry(ZIMCast<ZIMCurve>(second));
}

bool IsOut(const ZIMTopRibSupport* iSupport) { return (iSupport->GetSolType() & kSolOut) != 0; }

ZIMListPtrZIMCell CellsUnder(const ZIMTopologicalOperator& iTopOp, const ZIMCell* iCell) {
  ZIMListPtrZIMCell cells;
  iTopOp.GetAllCellSupports(iCell, cells);
  return cells;
}

/// The one cell of the border that two edges have in common, null when they have none or several. Two edges that hold
/// no domains share only their end vertices, which are compared directly.
ZIMCell* SoleCommonVertex(const ZIMEdge* iFirst, const ZIMEdge* iSecond) {
  if (iFirst->GetNbDomains() > 0 || iSecond->GetNbDomains() > 0) {
    ZIMListPtrZIMCell common;
    TopologicalBasic::GetCommonBorderCells(iFirst, iSecond, 1, common);
    return common.Size() == 1 ? common[1] : nullptr;
  }
  const auto bounds = [&](const ZIMVertex* iVertex) {
    return iVertex && (iVertex == iSecond->GetStartVertex() || iVertex == iSecond->GetEndVertex());
  };
  ZIMVertex* start = iFirst->GetStartVertex();
  ZIMVertex* end = iFirst->GetEndVertex();
  const bool startShared = bounds(start);
  const bool endShared = end != start && bounds(end);
  if (startShared == endShared) return nullptr;
  return startShared ? start : end;
}

/// The link cell that both sections name, or a link edge that lies on the other without bounding its own support cell.
std::optional<CommonCell> DirectCommonCell(const ZIMTopologicalOperator& iTopOp, const std::array<ZIMCell*, 2>& iLinks,
                                           const std::array<ZIMCell*, 2>& iSupportCells) {
  if (iLinks[0] && iLinks[0] == iLinks[1]) return CommonCell{.cell = iLinks[0], .isDirect = true};
  if (!ZIMCast<ZIMEdge>(iLinks[0]) || !ZIMCast<ZIMEdge>(iLinks[1])) return std::nullopt;
  for (int side = 0; side < 2; ++side) {
    if (iLinks[side]->IsOnBoundaryOf(iSupportCells[side])) continue;
    if (CellsUnder(iTopOp, iLinks[side]).Contains(iLinks[1 - side]))
      return CommonCell{.cell = iLinks[1 - side], .isDirect = true};
  }
  return std::nullopt;
}

/// The cell that stands for a missing link: the other link where it lies on the other support cell, the one border
/// cell that the two support cells share, or the lower of the cells of a transition; null when there is none.
ZIMCell* MissingLinkCandidate(const Joint& iJoint, const ZIMTopologicalOperator& iTopOp,
                              const std::array<ZIMTopRibSupport*, 2>& iSupports, const std::array<ZIMCell*, 2>& iLinks,
                              const std::array<ZIMCell*, 2>& iSupportCells) {
  const int linkSide = iLinks[0] ? 0 : 1;
  ZIMCell* link = iLinks[linkSide];
  if (link && iSupports[linkSide]->GetOldSuppCell() && CellsUnder(iTopOp, link).Contains(iSupportCells[1 - linkSide]))
    return link;
  if (iSupportCells[0]->GetDimension() == iSupportCells[1]->GetDimension()) {
    ZIMListPtrZIMCell common;
    TopologicalBasic::GetCommonBorderCells(iSupportCells[0], iSupportCells[1], 2, common);
    common.RemoveDuplicates();
    if (common.Size() == 1) return common[1];
    if (common.Size() > 1 && link && common.Contains(link)) return link;
    return nullptr;
  }
  if (iJoint.first->IsTransition() || iJoint.second->IsTransition()) {
    const bool firstIsLower = iSupportCells[0]->GetDimension() < iSupportCells[1]->GetDimension();
    return iSupportCells[firstIsLower ? 0 : 1];
  }
  return nullptr;
}

/// Both link cells known, the cell of the border on which they meet: the one they both are, the one vertex of two
/// edges, or a vertex on the other link. ioLinks may take the other link in place of the vertex.
std::optional<CommonCell> MeetingOfLinks(std::array<ZIMCell*, 2>& ioLinks, const std::array<ZIMCell*, 2>& iSupportCells,
                                         CommonCell& ioFound) {
  if (ioLinks[0] == ioLinks[1]) {
    ioFound.cell = ioLinks[0];
    ioFound.vertex = ZIMCast<ZIMVertex>(ioLinks[0]);
    return ioFound;
  }
  if (ZIMCast<ZIMEdge>(ioLinks[0]) && ZIMCast<ZIMEdge>(ioLinks[1])) {
    ZIMCell* common = SoleCommonVertex(ZIMCast<ZIMEdge>(ioLinks[0]), ZIMCast<ZIMEdge>(ioLinks[1]));
    if (!common) return std::nullopt;
    ioFound.cell = common;
    ioFound.vertex = ZIMCast<ZIMVertex>(common);
    return ioFound;
  }
  const int pointSide = ZIMCast<ZIMVertex>(ioLinks[0]) ? 0 : 1;
  ZIMCell* point = ioLinks[pointSide];
  ZIMCell* other = ioLinks[1 - pointSide];
  if (!point || !other || !point->IsOnBoundaryOf(other)) return std::nullopt;
  if (point->IsOnBoundaryOf(iSupportCells[0]) && point->IsOnBoundaryOf(iSupportCells[1])) {
    ioFound.cell = point;
    return ioFound;
  }
  ioFound.cell = other;
  ioLinks[pointSide] = other;
  return ioFound;
}

/// The cell through which the two sections meet on a support, from their link cells ioLinks on the support cells.
/// A missing link cell is taken from the border that the two support cells share; the link cells may be completed or
/// replaced on the way.
std::optional<CommonCell> FindCommonCell(const Joint& iJoint, const std::array<ZIMTopRibSupport*, 2>& iSupports,
                                         std::array<ZIMCell*, 2>& ioLinks,
                                         const std::array<ZIMCell*, 2>& iSupportCells) {
  ZIMTopRibTool* tool = iJoint.first->GetTool();
  const ZIMTopologicalOperator topOp(tool->GetCreationBody()->GetContainer(),
                                     ZIMTopData(iJoint.first->GetSoftwareConfiguration()), tool->GetCreationBody());
  if (std::optional<CommonCell> direct = DirectCommonCell(topOp, ioLinks, iSupportCells)) return direct;

  CommonCell found;
  if (!ioLinks[0] || !ioLinks[1]) {
    ZIMCell* candidate = MissingLinkCandidate(iJoint, topOp, iSupports, ioLinks, iSupportCells);
    if (!candidate) return std::nullopt;
    for (int side = 0; side < 2; ++side) {
      if (ioLinks[side]) continue;
      ioLinks[side] = candidate;
      found.isLinkFromCommon[side] = true;
    }
  }
  return MeetingOfLinks(ioLinks, iSupportCells, found);
}

/// Where two supports that are not on one cell both stand out of their cells, the track end may be compared on the
/// shared geometry as it is, unless the section still has somewhere else to go.
bool CountsAsSameCell(const Joint& iJoint, const JointContacts& iContacts,
                      const std::array<ZIMTopRibSupport*, 2>& iSupports) {
  const bool firstFree = !iContacts[0].GetLinkCell() && IsOut(iSupports[0]);
  const bool secondFree = !iContacts[1].GetLinkCell() && IsOut(iSupports[1]);
  if (!iContacts[0].GetLinkCell() && !iContacts[1].GetLinkCell() && IsOut(iSupports[0]) && IsOut(iSupports[1]))
    return true;
  if (!firstFree && !secondFree) return false;

  const int other = firstFree ? 1 : 0;
  if (!iJoint.ribbon) return true;
  ZIMTopRibNupletCand* candidates = iJoint.ribbon->GetSupportCandidates(
      iJoint.Side(other), ZIMTopRibPropagation::kNormal, iJoint.Section(other), iJoint.rollingOnly);
  return !candidates || !candidates->HasCandidate();
}

/// Two sections that both leave their supports, at the same place and in the same direction, meet whatever their
/// cells.
bool MeetTangentially(const Joint& iJoint, int iFirstSupport, int iSecondSupport, double iVertexTolerance,
                      double iAngularTolerance) {
  ZIMMathPoint firstPoint, secondPoint;
  ZIMMathVector firstTangent, secondTangent;
  if (!iJoint.first->EvalOnNuplet(iJoint.firstSide, iFirstSupport, kAskPointAndNormal, firstPoint, firstTangent))
    return false;
  if (!iJoint.second->EvalOnNuplet(iJoint.secondSide, iSecondSupport, kAskPointAndNormal, secondPoint, secondTangent))
    return false;
  return firstPoint.DistanceTo(secondPoint) <= iVertexTolerance &&
         firstTangent.GetAngleTo(secondTangent) < iAngularTolerance;
}

/// The check of one support: first where the two sections meet there, then the gaps at that meeting.
class SupportCheck {
 public:
  SupportCheck(const Joint& iJoint, int iCompared, int iNbCompared)
      : _Joint(iJoint), _Compared(iCompared), _NbCompared(iNbCompared) {}

  /// Where the sections meet on the support, from their contacts and the topology; no gap is measured. False refuses
  /// the joint.
  bool Place();
  /// Whether the two sections stand on different cells of the support, where the topology may refuse the joint.
  bool StandsOnTwoCells() const {
    const std::array<const ZIMCell*, 2> cells = {
        _Joint.first->GetSupp(_Joint.first->TransSupp(_Compared, _Joint.rollingOnly))->GetSuppCell(),
        _Joint.second->GetSupp(_Joint.second->TransSupp(_Compared, _Joint.rollingOnly))->GetSuppCell()};
    return cells[0] != cells[1];
  }
  /// The gaps at the meeting that Place found. False refuses the joint.
  bool Measure(SupportMeasure& oMeasure);

 private:
  /// What Place found: nothing left to measure, the same cell on both sides, or a common cell of the border.
  enum class Meeting { kPassed, kSameCell, kCommonCell };

  /// With a section out of its cell on the support: whether the joint passes at once, on two guides that are edges,
  /// or on two rolling supports where the sections meet tangentially.
  bool PassesWhileOut(const std::array<int, 2>& iSupports, const ZIMTolerance& iTolerance) const;
  bool MeasureWithoutRecord(SupportMeasure& ioMeasure, ZIMCell* iCommonCell);
  bool MeasureWithRecord(SupportMeasure& ioMeasure);
  void AddJunction(SupportMeasure& ioMeasure, bool iMeasured, double iGap, double iCellGap) const;
  bool Gap(ZIMVertex* iFirst, ZIMCell* iFirstThrough, ZIMCell* iFirstOn, ZIMVertex* iSecond, ZIMCell* iSecondThrough,
           ZIMCell* iSecondOn, double& oGap, double& oCellGap, bool* oAcrossSeam = nullptr,
           double* oSeamGap = nullptr) const {
    return ComputeGap(_Config, iFirst, iFirstThrough, iFirstOn, iSecond, iSecondThrough, iSecondOn, oGap, oCellGap,
                      oAcrossSeam, oSeamGap);
  }

  const Joint& _Joint;
  int _Compared;
  int _NbCompared;
  ZIMSoftwareConfiguration* _Config = nullptr;
  double _VertexTolerance = 0;
  JointContacts _Contacts;
  std::array<ZIMTopRibSupport*, 2> _Supports{};
  std::array<ZIMCell*, 2> _Cells{};
  std::array<ZIMCell*, 2> _Links{};
  bool _SameCell = false;
  Meeting _Meeting = Meeting::kPassed;
  CommonCell _Common;
};

/// The checks of a joint's supports, made in their order and kept together until the joint is decided. Their room is
/// left unset until each is made.
class SupportChecks {
 public:
  SupportChecks() {}
  SupportChecks(const SupportChecks&) = delete;
  SupportChecks& operator=(const SupportChecks&) = delete;
  ~SupportChecks() {
    for (int index = _Size; index > 0; --index) _Slots[index - 1].check.~SupportCheck();
  }

  SupportCheck& Add(const Joint& iJoint, int iNbCompared) {
    SupportCheck* check = new (&_Slots[_Size].check) SupportCheck(iJoint, _Size + 1, iNbCompared);
    ++_Size;
    return *check;
  }
  /// The check of a support, from 1.
  SupportCheck& operator[](int iCompared) { return _Slots[iCompared - 1].check; }

 private:
  union Slot {
    Slot() {}
    ~Slot() {}
    SupportCheck check;
  };
  std::array<Slot, kMaxNbSupports> _Slots;
  int _Size = 0;
};

bool SupportCheck::Place() {
  ZIMTopRibNuplet* first = _Joint.first;
  ZIMTopRibNuplet* second = _Joint.second;
  ZIMTopRibMacroTool* macroTool = Required(first->GetTool()->GetMacroTool());
  _Config = first->GetSoftwareConfiguration();
  const ZIMTolerance& tolerance = ZIMGetTolerance(first->GetFactory());
  _VertexTolerance = tolerance.GetResolution();

  const std::array<int, 2> supports = {first->TransSupp(_Compared, _Joint.rollingOnly),
                                       second->TransSupp(_Compared, _Joint.rollingOnly)};
  bool isDuplicated = false;
  macroTool->GetSupportDomain(supports[0], &isDuplicated, 0);
  _Contacts.Read(*first, _Joint.firstSide, supports[0]);
  _Contacts.Read(*second, _Joint.secondSide, supports[1]);

  if (first->IsSingleTrack() && !isDuplicated) return true;
  if (_Contacts[0].GetEndVertex() == _Contacts[1].GetEndVertex()) return true;
  if (!_Joint.rollingOnly && _Joint.skipped && _Joint.skipped->Contains(_Compared)) return true;

  for (int side = 0; side < 2; ++side) {
    _Supports[side] = _Joint.Section(side)->GetSupp(supports[side]);
    _Cells[side] = _Supports[side]->GetSuppCell();
    _Links[side] = _Contacts[side].GetLinkCell();
  }

  if (_Cells[0] && _Cells[1] && (IsOut(_Supports[0]) || IsOut(_Supports[1])) && PassesWhileOut(supports, tolerance))
    return true;

  _SameCell = _Cells[0] && _Cells[1] && _Cells[0] == _Cells[1];
  if (!_SameCell && _Cells[0] && _Cells[1] && LieOnSameGeometry(_Cells[0], _Cells[1]))
    _SameCell = CountsAsSameCell(_Joint, _Contacts, _Supports);

  if (_SameCell) {
    _Links = {_Contacts[0].GetTrackCell(), _Contacts[1].GetTrackCell()};
    _Meeting = Meeting::kSameCell;
    return true;
  }

  ZIM_RETURN_IF_NULL(_Cells[0] && _Cells[1], false);
  const std::optional<CommonCell> common = FindCommonCell(_Joint, _Supports, _Links, _Cells);
  if (!common) return false;
  _Common = *common;
  _Meeting = Meeting::kCommonCell;
  return true;
}

bool SupportCheck::PassesWhileOut(const std::array<int, 2>& iSupports, const ZIMTolerance& iTolerance) const {
  if (_Supports[0]->GetSupportType() == kSupportGuide && _Supports[1]->GetSupportType() == kSupportGuide &&
      ZIMCast<ZIMEdge>(_Cells[0]) && ZIMCast<ZIMEdge>(_Cells[1]))
    return true;
  if (!HasLevel(ZIMQRXVersionLevel_Fillet_R17SP6, _Config, "CheckContinuityOnSupport") ||
      _Supports[0]->GetSupportType() != kSupportRolling || _Supports[1]->GetSupportType() != kSupportRolling ||
      _Joint.first->IsSingleTrack() || _Joint.second->IsSingleTrack() || _NbCompared <= 1)
    return false;
  const bool bothLeaveFreely = !_Links[0] && !_Links[1] && IsOut(_Supports[0]) && IsOut(_Supports[1]);
  const bool skipped =
      HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, _Config, "CheckContinuityOnSupport") && !bothLeaveFreely;
  // The shortcut compares what was evaluated: a failed evaluation passes nothing.
  return !skipped &&
         MeetTangentially(_Joint, iSupports[0], iSupports[1], _VertexTolerance, iTolerance.GetAngularResolution());
}

bool SupportCheck::Measure(SupportMeasure& oMeasure) {
  if (_Meeting == Meeting::kPassed) return true;
  if (_Meeting == Meeting::kSameCell) return MeasureWithoutRecord(oMeasure, nullptr);
  if (_Common.isDirect) return MeasureWithoutRecord(oMeasure, _Common.cell);

  for (int side = 0; side < 2; ++side) {
    if (_Links[side] == _Common.cell && !_Common.isLinkFromCommon[side]) continue;
    if (!oMeasure.record) oMeasure.record = std::make_unique<ZIMTopRibSuppConnexion>(_Common.cell, _Common.vertex);
    oMeasure.record->flags[side] |= kJointIndirect;
  }
  if (!oMeasure.record) return MeasureWithoutRecord(oMeasure, _Common.cell);
  return MeasureWithRecord(oMeasure);
}

bool SupportCheck::MeasureWithoutRecord(SupportMeasure& ioMeasure, ZIMCell* iCommonCell) {
  double gap = 0, cellGap = 0;
  bool measured = true;
  ZIMVertex* firstVertex = _Contacts[0].GetEndVertex();
  ZIMVertex* secondVertex = _Contacts[1].GetEndVertex();
  if (!(firstVertex == secondVertex && _SameCell)) {
    if (!firstVertex || !secondVertex) return false;
    // Two ends that coincide only across the seam of a closed surface are a turn apart. The way round is measured only
    // where it can tell so: on one cell, reached through ordinary links.
    const bool ordinaryLinks =
        (!_Contacts[0].GetLinkCell() && !_Contacts[1].GetLinkCell()) ||
        (ZIMCast<ZIMEdge>(_Contacts[0].GetLinkCell()) && ZIMCast<ZIMEdge>(_Contacts[1].GetLinkCell()) &&
         _Contacts[0].GetLinkCell() != _Contacts[1].GetLinkCell());
    const bool mayBeTurnApart = _SameCell && ordinaryLinks &&
                                HasLevel(ZIMQRXVersionLevel_Rib_CheckContinuity_ClosedSurfaceCrossing, _Config,
                                         "ZIMTopRibCheckContinuity::ClosedSurfaceCrossing");
    bool acrossSeam = false;
    double seamGap = 0;
    measured = Gap(firstVertex, _Links[0], _Cells[0], secondVertex, _Links[1], _Cells[1], gap, cellGap,
                   mayBeTurnApart ? &acrossSeam : nullptr, mayBeTurnApart ? &seamGap : nullptr);
    if (measured && acrossSeam && seamGap > 10 * _VertexTolerance && !(_Joint.first->GetGlobalSolType() & kSolOut) &&
        !(_Joint.second->GetGlobalSolType() & kSolOut)) {
      measured = false;
      gap = seamGap;
    }
    if (!measured) {
      if (_Joint.TrackErrors() < gap)
        ioMeasure.record = std::make_unique<ZIMTopRibSuppConnexion>(_SameCell ? nullptr : iCommonCell, nullptr);
      else
        measured = true;
    }
  }
  ioMeasure.gap = gap;
  AddJunction(ioMeasure, measured, gap, cellGap);
  return true;
}

bool SupportCheck::MeasureWithRecord(SupportMeasure& ioMeasure) {
  ZIMTopRibSuppConnexion& record = *ioMeasure.record;
  ZIMCell* common = record.GetCommonCell();
  double gap = 0, cellGap = 0;

  for (int side = 0; side < 2; ++side) {
    if (!(record.flags[side] & kJointIndirect)) continue;
    ZIMVertex* reference = record.GetCommonVertex();
    if (!reference && record.flags[1 - side] == kJointContinuous) reference = _Contacts[1 - side].GetEndVertex();
    if (!reference) return false;
    const bool measured = Gap(_Contacts[side].GetEndVertex(), _Contacts[side].GetTrackCell(), _Cells[side], reference,
                              common, _Cells[side], gap, cellGap);
    if (measured)
      ioMeasure.allowance += std::max(gap, _VertexTolerance);
    else
      record.flags[side] |= kJointDeformed;
    record.gaps[side] += gap;
    ioMeasure.gap = gap;
  }

  ZIMVertex* junction = record.GetCommonVertex();
  if (!junction && record.flags[kFirstSideMeasure] == kJointContinuous) junction = _Contacts[0].GetEndVertex();
  if (!junction && record.flags[kSecondSideMeasure] == kJointContinuous) junction = _Contacts[1].GetEndVertex();
  bool measured = false;
  gap = cellGap = 0;
  if (junction) {
    measured = Gap(junction, common, _Cells[0], junction, common, _Cells[1], gap, cellGap);
    double spread = cellGap;
    if (!ZIMCast<ZIMVertex>(common)) spread += std::max(gap, _VertexTolerance);
    // The sides need no deformation when the junction itself accounts for their gaps.
    if (spread + _Joint.TrackErrors() > record.gaps[kFirstSideMeasure] + record.gaps[kSecondSideMeasure]) {
      record.flags[kFirstSideMeasure] &= ~kJointDeformed;
      record.flags[kSecondSideMeasure] &= ~kJointDeformed;
    }
  }
  ioMeasure.gap = gap;
  AddJunction(ioMeasure, measured, gap, cellGap);
  return true;
}

void SupportCheck::AddJunction(SupportMeasure& ioMeasure, bool iMeasured, double iGap, double iCellGap) const {
  ioMeasure.allowance += iCellGap;
  if (iMeasured)
    ioMeasure.allowance += std::max(iGap, _VertexTolerance);
  else if (ioMeasure.record)
    ioMeasure.record->flags[kJunctionMeasure] |= kJointDeformed;
  if (!ioMeasure.record) return;
  ZIMTopRibSuppConnexion& record = *ioMeasure.record;
  const bool euclidean =
      HasLevel(ZIMQRXVersionLevel_Ribbon_Edge_High_Incidence_Crossing, _Config, "ZIMTopRibCheckContinuity");
  record.gaps[kJunctionMeasure] += euclidean ? std::hypot(iGap, iCellGap) : iGap + iCellGap;
  record.maxGap = std::max(record.maxGap, iGap);
}

/// The largest gap of a section of the joint (0 the first, 1 the second) at its facing end, extended backwards over the
/// sections whose track on the support is a mere vertex, since their gaps add up.
double LargestGapBehind(const Joint& iJoint, int iSection, int iSupport) {
  ZIMTopRibNuplet* section = iJoint.Section(iSection);
  const int side = iJoint.Side(iSection);
  double total = iJoint.FacingGap(iSection), gap = 0;
  if (!iJoint.ribbon || !HasLevel(ZIMQRXVersionLevel_Parallel_Hermetisation, section->GetSoftwareConfiguration(),
                                  "ZIMTopRibCheckContinuity"))
    return total;

  ZIMTopRib& ribbon = *iJoint.ribbon;
  ZIMTopRibNuplet* current = section;
  while (current->IsVertexTrack(iSupport)) {
    gap = 0;
    current->GetGapMax(-side, gap);
    total += gap;
    const int index = ribbon.GetNupletIndex(current) - side;
    if (!ribbon.HasIndex(index) || !ribbon.IsInEffectivePart(index)) break;
    current = Required(ribbon.GetNupletList()[index]);
    gap = 0;
    current->GetGapMax(side, gap);
    total += gap;
  }
  return total;
}

void ShowEndVertices(const Joint& iJoint, int iSupport) {
  if (!ZIMMathDebug::IsActive()) [[likely]]
    return;
  ZIMListPtrZIMVertex all, highlighted;
  for (int side = 0; side < 2; ++side) {
    ZIMTopRibNuplet* section = iJoint.Section(side);
    for (int support = 1; support <= section->GetDimension(); ++support) {
      ZIMVertex* vertex = section->GetEndVertex(iJoint.Side(side), support);
      (support == iSupport ? highlighted : all).Append(vertex);
    }
  }
  DebugStop(kGapChannel, "Too large Gap stops Propagation", all, highlighted);
}

/// Whether the deformed kinds of the support's record are within what the other supports and the sections' own
/// errors allow. Those that are keep their mark, and refuse the joint.
void WeighDeformedSupport(const Joint& iJoint, int iCompared, const ZIMRawColldouble& iAllowances,
                          ZIMTopRibNupletConnexion& ioRecord) {
  ZIMTopRibSuppConnexion* record = ioRecord.GetSupp(iCompared - 1);
  double allowance = 0;
  for (int other = 1; other <= iAllowances.Size(); ++other)
    if (other != iCompared) allowance = std::max(allowance, iAllowances[other]);
  allowance += iJoint.TrackErrors();

  const double firstGap = LargestGapBehind(iJoint, 0, iJoint.first->TransSupp(iCompared, iJoint.rollingOnly));
  const double secondGap = LargestGapBehind(iJoint, 1, iJoint.second->TransSupp(iCompared, iJoint.rollingOnly));
  allowance += std::max(firstGap, secondGap);

  for (int measure = 0; measure < kNbJointMeasures; ++measure) {
    if (!(record->flags[measure] & kJointDeformed)) continue;
    if (record->gaps[measure] < allowance) {
      record->flags[measure] &= ~kJointDeformed;
      ioRecord.UnLock();
      continue;
    }
    if (ZIMTopRibObject::GetTraceOption())
      Trace("ZIMTopRib::CheckContinuity failed because Actual Gap=", record->gaps[measure], " > ", allowance, "\n");
    ShowEndVertices(iJoint, iJoint.first->TransSupp(iCompared, iJoint.rollingOnly));
  }
}

/// Places the supports of a joint in ioChecks, and answers how many placed: all, or those before the first that
/// refuses. When no gap is asked for, only whether all place matters: those whose sections stand on two cells, where
/// the topology may refuse, are placed first, and a refusal answers 0.
int PlaceSupports(const Joint& iJoint, int iNbCompared, bool iGapsAsked, SupportChecks& ioChecks) {
  int nbPlaced = 0;
  if (iGapsAsked) {
    while (nbPlaced < iNbCompared && ioChecks.Add(iJoint, iNbCompared).Place()) ++nbPlaced;
    return nbPlaced;
  }
  for (int compared = 1; compared <= iNbCompared; ++compared) ioChecks.Add(iJoint, iNbCompared);
  std::array<bool, kMaxNbSupports> isPlaced{};
  for (int compared = 1; compared <= iNbCompared; ++compared) {
    if (!ioChecks[compared].StandsOnTwoCells()) continue;
    isPlaced[compared - 1] = true;
    if (!ioChecks[compared].Place()) return 0;
  }
  for (int compared = 1; compared <= iNbCompared; ++compared)
    if (!isPlaced[compared - 1] && !ioChecks[compared].Place()) return 0;
  return iNbCompared;
}

/// A section that folds back at its facing end cannot be continued there.
bool FoldsAtEnd(ZIMTopRibNuplet& iSection, int iSide, int iNbCompared, bool iRollingOnly) {
  ZIMTopRibGeoNuplet& geoNuplet = *iSection.GetGeoNuplet();
  const int foldSide = geoNuplet.GetCommonTrackOrientation() * iSide;
  if (!geoNuplet.HasFold(foldSide)) return false;
  for (int compared = 1; compared <= iNbCompared; ++compared)
    if (geoNuplet.GetTrackDimension(iSection.TransSupp(compared, iRollingOnly) - 1) != kEdgeDimension) return true;

  // On curves, a fold counts only where the section ends.
  ZIMCrvParam endParam;
  int track = 0;
  iSection.GetEndParam(iSide, endParam, &track);
  const ZIMCrvParam* foldParam = geoNuplet.GetEndParam(track - 1, foldSide);
  return foldParam && geoNuplet.IsEqual(*foldParam, track - 1, endParam, track - 1);
}

/// Measures the placed supports in turn, up to the first that refuses: the allowance of each, its gap into oGaps when
/// they are asked for, and the record of each support that has one, in ioRecord, made at the first. Whether all the
/// compared supports passed.
bool MeasureSupports(SupportChecks& ioChecks, int iNbMeasured, int iNbCompared, ZIMJointRecord& ioRecord,
                     ZIMRawColldouble& oAllowances, ZIMRawColldouble* oGaps) {
  bool isContinuous = false;
  for (int compared = 1; compared <= iNbMeasured; ++compared) {
    SupportMeasure measure;
    const bool passed = ioChecks[compared].Measure(measure);
    oAllowances.Append(measure.allowance);
    if (measure.record) {
      if (!ioRecord) ioRecord = std::make_unique<ZIMTopRibNupletConnexion>(iNbCompared);
      ioRecord->SetSupp(compared - 1, std::move(measure.record));
    }
    if (oGaps) (*oGaps)[compared] = measure.gap;
    if (!passed) break;
    isContinuous = compared == iNbCompared;
  }
  return isContinuous;
}

/// Weighs the deformation of each support of a continuous joint whose record has one, and completes the record: it
/// carries deformation data once its largest gap passes the resolution.
void WeighDeformedSupports(const Joint& iJoint, int iNbCompared, const ZIMRawColldouble& iAllowances,
                           ZIMTopRibNupletConnexion& ioRecord) {
  for (int compared = 1; compared <= iNbCompared; ++compared) {
    const ZIMTopRibSuppConnexion* support = ioRecord.GetSupp(compared - 1);
    if (support && support->HasDefGeo()) WeighDeformedSupport(iJoint, compared, iAllowances, ioRecord);
  }
  ioRecord.Completed();
  if (ioRecord.maxGap > iJoint.first->GetFactory()->GetResolution()) ioRecord.hasDeformationData = true;
}

/// Whether a fold at the end of either section stops the propagation there; shown on the fold channel when it does.
bool IsStoppedByFold(const Joint& iJoint, int iNbCompared) {
  ZIMTopRibNuplet* first = iJoint.first;
  ZIMTopRibNuplet* second = iJoint.second;
  if (!first->ReadGeoNuplet() || !second->ReadGeoNuplet()) return false;
  if (!FoldsAtEnd(*first, iJoint.firstSide, iNbCompared, iJoint.rollingOnly) &&
      !FoldsAtEnd(*second, iJoint.secondSide, iNbCompared, iJoint.rollingOnly))
    return false;
  if (ZIMMathDebug::IsActive()) {
    ZIMListPtrZIMVertex ends;
    for (int support = 1; support <= first->GetDimension(); ++support)
      ends.Append(first->GetEndVertex(iJoint.firstSide, support));
    DebugStop(kFoldChannel, "Fold stops Propagation", ends);
  }
  return true;
}

}  // namespace

bool ZIMTopRibCheckContinuity(ZIMTopRib* iRibbon, ZIMTopRibNuplet* iFirst, int iFirstSide, ZIMTopRibNuplet* iSecond,
                              int iSecondSide, ZIMJointRecord& oRecord, const ZIMRawCollint* iSkipped,
                              bool iRollingOnly, ZIMRawColldouble* oGaps) {
  oRecord.reset();
  ZIM_RETURN_IF_NULL(iFirst && iSecond, false);

  const auto countCompared = [&](ZIMTopRibNuplet* iSection) {
    return iRollingOnly ? Required(iSection->GetTool()->GetMacroTool())->GetNbRollingSupp() : iSection->GetDimension();
  };
  const int nbCompared = countCompared(iFirst);
  if (nbCompared != countCompared(iSecond)) return false;
  if (oGaps) {
    oGaps->RemoveAll();
    oGaps->Resize(nbCompared, 0.0);
  }
  if (iFirst->GetCloneNuplet() == iSecond || iSecond->GetCloneNuplet() == iFirst) return false;

  const Joint joint{iRibbon, iFirst, iFirstSide, iSecond, iSecondSide, iRollingOnly, iSkipped, {}, {}};
  if (nbCompared > kMaxNbSupports) ThrowInternalError(kCodeBadArgument);
  // Every support is placed before any gap is measured: a joint that the topology of one support refuses is refused
  // without measuring the others. The gaps asked for are still those of each support before the one that refuses.
  SupportChecks checks;
  const int nbPlaced = PlaceSupports(joint, nbCompared, oGaps != nullptr, checks);
  const int nbMeasured = nbPlaced == nbCompared || oGaps ? nbPlaced : 0;

  ZIMJointRecord record;
  ZIMRawColldouble allowances;
  bool isContinuous = MeasureSupports(checks, nbMeasured, nbCompared, record, allowances, oGaps);
  if (isContinuous && record && record->HasDefGeo()) WeighDeformedSupports(joint, nbCompared, allowances, *record);
  if (!isContinuous) record.reset();
  // A gap that is still to be deformed refuses the joint; the family may find another way.
  if (record && record->HasDefGeo()) {
    record.reset();
    isContinuous = false;
  }
  if (!isContinuous && iRibbon &&
      HasLevel(ZIMQRXVersionLevel_RibRelim_CouplingECrvSur, iFirst->GetSoftwareConfiguration(),
               "ZIMTopRibCheckContinuity"))
    isContinuous = iRibbon->FindCouplingECrvSurface(iFirst, iFirstSide, iSecond, iSecondSide, record);

  if (isContinuous && IsStoppedByFold(joint, nbCompared)) {
    isContinuous = false;
    record.reset();
  }
  oRecord = std::move(record);
  return isContinuous;
}

short ZIMTopRibEvalSharpness(ZIMSoftwareConfiguration* iConfig, ZIMCell* iFirst, ZIMVertex* iVertex, ZIMCell* iSecond,
                             ZIMBody* iBody, int* oOrientation) {
  ZIM_RETURN_IF_NULL(iFirst && iVertex && iSecond && iBody, 0);

  double angle = 0;
  short vertexOrientation = 0;
  const short vertexSharpness = iVertex->EvalSharpness(ZIMCast<ZIMEdge>(iFirst), ZIMCast<ZIMEdge>(iSecond), &angle,
                                                       &vertexOrientation, ZIMHalfDegree);
  if (oOrientation) *oOrientation = vertexOrientation;
  if (vertexSharpness == kSmooth) return kSmooth;
  if (std::abs(angle - ZIMPI) <= ZIMHalfDegree &&
      HasLevel(ZIMQRXVersionLevel_Fillet_R16SP2, iConfig, "ZIMTopRibEvalSharpness according to Fillet_R16SP2"))
    return vertexSharpness;

  // Round the vertex, between the two cells: any edge across which the faces are not smooth makes the passage sharp.
  const std::unique_ptr<ZIMVertexIterator> around = CreateRadialIterator(iVertex, iBody, ZIMTopData(iConfig));
  ZIM_RETURN_IF_NULL(around, 0);
  short result = kSharp;
  std::optional<short> firstOrientation, secondOrientation;
  short orientation = 0;
  ZIMDomain* domain = nullptr;
  while (ZIMCell* cell = around->Next(&orientation, &domain)) {
    if (!domain || domain->GetDimension() != kFaceDimension) continue;
    if (cell == iFirst && !firstOrientation) {
      firstOrientation = orientation;
      result = kSmooth;
    } else if (cell == iSecond && !secondOrientation) {
      secondOrientation = orientation;
      result = kSmooth;
    } else if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) {
      ZIMFace* faces[2] = {nullptr, nullptr};
      ZIMTopTools::GetBnddFacesOnShell(edge, domain, iBody, faces, 2);
      ZIMTopSharpness sharpness;
      if (faces[0] && faces[1] &&
          GetGlobalSharpness(iConfig, edge, faces[0], faces[1], sharpness, nullptr, ZIMCast<ZIMShell>(domain)) !=
              kSmooth) {
        result = kSharp;
        break;
      }
    }
  }
  if (!firstOrientation || !secondOrientation) return kSharp;
  if (oOrientation) *oOrientation = *firstOrientation == *secondOrientation ? -1 : 1;
  return result;
}
