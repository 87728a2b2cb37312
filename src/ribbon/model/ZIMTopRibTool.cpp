/*
 * Keeps the state of one ribbon computation between its sections: the previous section, the
 * contacts where the ribbon starts and may exit, and the quality found for each contact. Contacts
 * are numbered, with kInitContact for the start and exits counted from 1, and the same number
 * indexes the contacts, their qualities and their parameters. GetContacts prefers contacts set on
 * the tool itself and otherwise turns to the previous section or to the macro tool, then restates
 * most of them on the supports of the section asked about. Questions about cutting edges, depth
 * and touch go to the macro tool, with a neutral answer when there is none.
 */
#include "ribbon/model/ZIMTopRibTool.h"

#include <algorithm>
#include <utility>

#include "base/faults.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVertexIterator.h"

namespace {

// Supports on different cells still match if the cells share their geometry and the combined
// orientations agree: 1 on a cell of orientation -1 matches -1 on a cell of orientation 1.
bool StandOnSameGeometry(const ZIMTopRibSupport& iFirst, const ZIMTopRibSupport& iSecond) {
  const ZIMCell* first = iFirst.GetSuppCell();
  const ZIMCell* second = iSecond.GetSuppCell();
  if (first == second && iFirst.GetOrientation() == iSecond.GetOrientation()) return true;
  short firstOrientation = 1, secondOrientation = 1;
  // The order of the tests matters: both GetGeometry calls must have set the orientations before
  // these are multiplied.
  return first && second && first->GetGeometry(&firstOrientation) == second->GetGeometry(&secondOrientation) &&
         iFirst.GetOrientation() * firstOrientation == iSecond.GetOrientation() * secondOrientation;
}

/// Makes sure that the vertex has a point on the edge's curve, taking it from the cell that lies on that edge.
bool CarryVertexOnto(const ZIMEdge& iEdge, ZIMVertex* ioVertex, const ZIMCell* iFrom) {
  ZIM_RETURN_IF_NULL(ioVertex && ioVertex->GetMacroPoint(), false);
  ZIMMacroPoint* macroPoint = ioVertex->GetMacroPoint();
  ZIMEdgeCurve* curve = iEdge.GetCurve();
  // A vertex that already has a point on the curve needs nothing more, so repeated calls do not
  // add a second one.
  if (macroPoint->GetPointOnCurve(curve)) return true;

  const ZIMEdge* from = ZIMCast<ZIMEdge>(iFrom);
  const ZIMPointOnEdgeCurve* point = from ? macroPoint->GetPointOnCurve(from->GetCurve()) : nullptr;
  if (!point) return false;
  // Related curves allow the parameter to be converted directly. Otherwise the nearest parameter
  // within the edge's limits is taken, which may be a slightly different point in space.
  const ZIMCrvParam param = curve->IsRelatedTo(point->GetEdgeCurve())
                                ? point->GetParam(curve)
                                : curve->FindNearestParam(point->GetMathPoint(), iEdge.GetLimits());
  macroPoint->AddPoint(curve->GetFactory()->CreatePointOnEdgeCurve(curve, param));
  return true;
}

}  // namespace

ZIMTopRibTool::ZIMTopRibTool(ZIMTopRibMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
                             const ZIMListPtrZIMDomain& iDomains)
    : _MacroTool(iMacroTool), _Body(iBody), _SupportBodies(iSupportBodies), _SupportDomains(iDomains) {
  // Without a macro tool there are no start marks, and the methods that forward to it give their
  // default answers.
  if (!iMacroTool) return;
  SetMasterOperator(iMacroTool);
  _StartMarks.resize(iMacroTool->GetNbGuideSupp() + iMacroTool->GetNbRollingSupp());
}

ZIMTopRibTool::~ZIMTopRibTool() = default;

// Prepares the tool for another computation. The start marks and the contact parameters are not
// reset here.
void ZIMTopRibTool::Clear() {
  _PrevNuplet = nullptr;
  _InitContacts.clear();
  _InitDirections.clear();
  _ExitContacts.clear();
  _Qualities.clear();
  _NbExitContacts.reset();
  ClearVertexIterator();
}

void ZIMTopRibTool::UpdateWithNewBody(ZIMBody* iOld, ZIMBody* iNew) {
  if (_Body == iOld) _Body = iNew;
}

// Like the three methods below, this gives 0 when there is no macro tool.
int ZIMTopRibTool::GetNbRollingSupp() const { return _MacroTool ? _MacroTool->GetNbRollingSupp() : 0; }

int ZIMTopRibTool::GetNbGuideSupp() const { return _MacroTool ? _MacroTool->GetNbGuideSupp() : 0; }

int ZIMTopRibTool::GetPosRolling(int iRank) const { return _MacroTool ? _MacroTool->GetPosRolling(iRank) : 0; }

int ZIMTopRibTool::GetPosGuide(int iRank) const { return _MacroTool ? _MacroTool->GetPosGuide(iRank) : 0; }

// Sections

ZIMTopRibNuplet* ZIMTopRibTool::CreateNuplet(const ZIMListPtrZIMTopRibSupport& iSupports) {
  // Held by a smart pointer until the end, so that the section is freed if a null support raises
  // an error. The caller owns the released pointer.
  std::unique_ptr<ZIMTopRibNuplet> section(CreateNuplet());
  ZIM_RETURN_IF_NULL(section, nullptr);
  section->SetMasterOperator(this);
  for (int support = 1; support <= iSupports.Size(); ++support)
    section->SetSupport(support, *Required(iSupports[support]));
  return section.release();
}

// Copies both the contents and the outputs into a new section, which the caller then owns.
ZIMTopRibNuplet* ZIMTopRibTool::CloneNuplet(ZIMTopRibNuplet* iSection) {
  std::unique_ptr<ZIMTopRibNuplet> clone(CreateNuplet());
  ZIM_RETURN_IF_NULL(clone, nullptr);
  clone->DuplicateContents(iSection);
  clone->DuplicateOutputs(iSection);
  return clone.release();
}

std::unique_ptr<ZIMTopRibNupletCand> ZIMTopRibTool::CreateNupletCand(int iDirection, ZIMTopRibNuplet* iSection) {
  return std::make_unique<ZIMTopRibNupletCand>(iDirection, iSection);
}

// Offers the previous section's solution as a starting point, without copying it. With a section
// given, each support must stand on the same geometry as before; with none given, no comparison is
// made.
ZIMTopRibGeoNuplet* ZIMTopRibTool::ReUsePrevSol(ZIMTopRibNuplet* iSection) {
  // A locked solution is not handed out.
  if (!_PrevNuplet || _PrevNuplet->IsSolLocked()) return nullptr;
  ZIMTopRibGeoNuplet* previous = _PrevNuplet->GetGeoNuplet();
  if (!iSection) return previous;
  for (int support = 1; support <= _PrevNuplet->GetDimension(); ++support)
    if (!StandOnSameGeometry(*_PrevNuplet->GetSupp(support), *iSection->GetSupp(support))) return nullptr;
  return previous;
}

ZIMTopRibNupletCand* ZIMTopRibTool::GetCandidates(int iDirection) const {
  return _PrevNuplet ? _PrevNuplet->GetNupletCand(iDirection) : nullptr;
}

// Start and exit contacts

void ZIMTopRibTool::SetInitContact(ZIMSupContacts iContacts, std::vector<ZIMMathDirection> iDirections) {
  // The start contacts can be set once. Setting equal ones again only replaces the directions, and
  // different ones are an internal error until Clear has been called.
  if (_InitContacts.empty())
    _InitContacts = std::move(iContacts);
  else if (_InitContacts != iContacts)
    ThrowInternalError(kCodeImpossibleState);
  _InitDirections = std::move(iDirections);
}

ZIMSupContacts* ZIMTopRibTool::GetInitContact(const std::vector<ZIMMathDirection>** oDirections) {
  // Empty lists are reported as null, so the caller need not test for both. The pointers refer to
  // members that Clear empties.
  if (oDirections) *oDirections = _InitDirections.empty() ? nullptr : &_InitDirections;
  return _InitContacts.empty() ? nullptr : &_InitContacts;
}

int ZIMTopRibTool::SetExitContact(ZIMSupContacts iContacts, bool iIsValid) {
  _ExitContacts.push_back(std::move(iContacts));
  // The cached count may come from the macro tool, whose exits no longer count once the tool has
  // one of its own.
  _NbExitContacts.reset();
  const int exit = static_cast<int>(_ExitContacts.size());
  SetStatus(exit, iIsValid);
  return exit;
}

// The count is kept until SetExitContact or Clear resets it, so exits added to the macro tool in
// the meantime are not seen.
int ZIMTopRibTool::GetNbExitContact() {
  if (!_NbExitContacts) {
    const bool usesOwn = !_ExitContacts.empty() || !_MacroTool;
    _NbExitContacts = usesOwn ? static_cast<int>(_ExitContacts.size())
                              : _MacroTool->GetNbExitNuplet() + _MacroTool->GetNbExitContact();
  }
  return *_NbExitContacts;
}

// Fills one contact for each support of the section, for the start or for a numbered exit.
// oIsFromSection tells whether they were read from another section instead of from stored
// contacts.
bool ZIMTopRibTool::GetContacts(int iContact, int iDirection, ZIMTopRibNuplet* iSection, ZIMSupContacts& oContacts,
                                bool* oIsFromSection) {
  if (oIsFromSection) *oIsFromSection = false;
  ZIM_RETURN_IF_NULL(iSection, false);
  const std::size_t nbSupports = iSection->GetDimension();
  // The list only grows: slots beyond the section's supports are left as they are, as are those
  // for which a shorter stored list has no contact.
  if (oContacts.size() < nbSupports) oContacts.resize(nbSupports);
  const auto copy = [&](const ZIMSupContacts& iFrom) {
    std::copy_n(iFrom.begin(), std::min(nbSupports, iFrom.size()), oContacts.begin());
  };
  const auto readFrom = [&](ZIMTopRibNuplet* iFrom, int iEnd) {
    if (oIsFromSection) *oIsFromSection = true;
    return BuildContacts(iFrom, iSection, iEnd, oContacts);
  };

  if (iContact <= kInitContact) {
    // With no stored start contacts, the ribbon continues from the end of the previous section
    // that lies in the direction of travel.
    if (_InitContacts.empty()) return _PrevNuplet && readFrom(_PrevNuplet, iDirection);
    copy(_InitContacts);
    // The contacts are already copied, so there is no source section and the direction has no
    // effect; they are only restated on the section's supports.
    return BuildContacts(nullptr, iSection, kForward, oContacts);
  }
  if (!_ExitContacts.empty()) {
    ZIM_ASSERT(iContact <= static_cast<int>(_ExitContacts.size()));
    // The tool's own exits are returned exactly as stored, without being restated on the section's
    // supports.
    copy(_ExitContacts[iContact - 1]);
    return true;
  }
  if (!_MacroTool) return false;
  const int nbExitSections = _MacroTool->GetNbExitNuplet();
  // Exit sections come first in the macro tool's numbering, then exit contacts: with 2 sections,
  // number 4 is the second exit contact. A section is read at the end that faces the arriving
  // ribbon, hence the reversed direction.
  if (iContact <= nbExitSections) return readFrom(_MacroTool->GetExitNuplet(iContact), -iDirection);
  copy(*_MacroTool->GetExitContact(iContact - nbExitSections));
  return BuildContacts(nullptr, iSection, -iDirection, oContacts);
}

// Reads the contacts from a section if one is given, then restates each on its support. It stops
// at the first failure, leaving the contacts before it already changed.
bool ZIMTopRibTool::BuildContacts(ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo, int iDirection,
                                  ZIMSupContacts& ioContacts) {
  ZIM_RETURN_IF_NULL(iTo, false);
  if (iFrom && iFrom->GetDimension() != iTo->GetDimension()) ThrowInternalError(kCodeImpossibleState);
  for (int support = 1; support <= iTo->GetDimension(); ++support) {
    ZIMSupContact& contact = ioContacts.at(support - 1);
    if (iFrom) iFrom->GetSupContact(iDirection, ZIMTopRibPropagation::kNormal, support, &contact);
    if (!RestateContact(*iTo->GetSupp(support), contact)) return false;
  }
  return true;
}

// Checks that a contact made on another cell also holds for this support, and replaces its link
// cell if a border of the support fits better. The base cell is not changed here.
bool ZIMTopRibTool::RestateContact(const ZIMTopRibSupport& iSupport, ZIMSupContact& ioContact) {
  const ZIMCell* cell = iSupport.GetSuppCell();
  if (ioContact.GetBaseCell() == cell) return true;
  // Only a contact on a border or on a cell of its own can be carried over to another cell.
  if (!cell || !(ioContact.GetContactType() & (kContactOnBorder | kContactOwnCell))) return false;
  const ZIMCell* link = ioContact.GetLinkCell();
  if (!link || link->IsOnBoundaryOf(cell)) return true;

  // The link is no border of the support, but it may lie on the support or on a border of it.
  ZIM_RETURN_IF_NULL(_Body && _MacroTool, false);
  const ZIMTopologicalOperator* topology = _MacroTool->GetTopologicalOperator();
  ZIMListPtrZIMCell hosts;
  topology->GetAllCellSupports(link, hosts);
  // A vertex may be borne by cells that say little about the path, so those of the track cell are
  // tried too. The track cell also replaces the link from here on, since CarryVertexOnto needs an
  // edge to read the point from.
  if (link->GetDimension() == kVertexDimension && ioContact.GetTrackCell()) {
    link = ioContact.GetTrackCell();
    ZIMListPtrZIMCell trackHosts;
    topology->GetAllCellSupports(link, trackHosts);
    hosts.Append(trackHosts);
  }
  const ZIMCell* equivalent = iSupport.ReadEquivalentSuppCell();
  // When the link lies on the support itself or on its equivalent cell, the contact is valid as it
  // stands.
  if (hosts.Contains(cell) || (equivalent && hosts.Contains(equivalent))) return true;

  // The first host that bounds the support becomes the link; a null host met before it fails the contact.
  const auto border =
      std::ranges::find_if(hosts, [&](const ZIMCell* iHost) { return !iHost || iHost->IsOnBoundaryOf(cell); });
  if (border == hosts.end() || !*border) return false;
  const ZIMEdge* edge = ZIMCast<ZIMEdge>(*border);
  // Done before the link is replaced, so a failure leaves the contact with its former link. A
  // border that is no edge needs no point on a curve.
  if (edge && !CarryVertexOnto(*edge, ioContact.GetEndVertex(), link)) return false;
  ioContact.SetLinkCell(*border);
  return true;
}

// Replaces a vertex wherever an end may refer to it: the macro tool's exit sections, the previous
// section and the stored contacts. Leaving one out would keep a reference to the old vertex.
void ZIMTopRibTool::UpdateExit(ZIMVertex* iOld, ZIMVertex* iNew, int iNbSupports) {
  if (iOld == iNew) return;
  for (int exit = 1; _MacroTool && exit <= _MacroTool->GetNbExitNuplet(); ++exit)
    if (ZIMTopRibNuplet* section = _MacroTool->GetExitNuplet(exit)) section->UpdateEndVertex(iOld, iNew);
  if (_PrevNuplet) _PrevNuplet->UpdateEndVertex(iOld, iNew);

  const auto update = [&](ZIMSupContacts& ioContacts) {
    // Only the first iNbSupports contacts of each list are changed, or fewer if the list is
    // shorter.
    const int count = std::min(iNbSupports, static_cast<int>(ioContacts.size()));
    for (int slot = 0; slot < count; ++slot) ioContacts[slot].SwapCell(iOld, iNew);
  };
  std::ranges::for_each(_ExitContacts, update);
  update(_InitContacts);
}

// The table has one row for each contact, the start included, and one column for each support.
// With 3 exits and 2 supports it has 8 slots, and contact 2 on support 1 is at index 4.
ZIMXParam* ZIMTopRibTool::GetContactXParam(int iContact, int iSupport) {
  ZIM_RETURN_IF_NULL(_MacroTool, nullptr);
  const int nbSupports = _MacroTool->GetNbSupports();
  const std::size_t size = (GetNbExitContact() + 1) * nbSupports;
  // Growing the table gives every slot a fresh parameter, so neither values nor pointers obtained
  // earlier survive it.
  if (size > _ContactParams.size()) _ContactParams.assign(size, ZIMXParam());
  return &_ContactParams.at(nbSupports * iContact + iSupport - 1);
}

// Quality of the contacts

void ZIMTopRibTool::AddQuality(int iContact, int iBits) {
  ZIM_ASSERT(iContact >= kInitContact);
  if (iContact >= static_cast<int>(_Qualities.size())) _Qualities.resize(iContact + 1);
  _Qualities[iContact] |= iBits;
}

void ZIMTopRibTool::SetTopQuality(int iContact, bool iIsGood) {
  if (iIsGood) AddQuality(iContact, kQualityTopological);
}

void ZIMTopRibTool::SetMathQuality(int iContact, bool iIsGood) {
  if (iIsGood) AddQuality(iContact, kQualityMathematical);
}

void ZIMTopRibTool::SetSingular(int iContact, bool iIsSingular) {
  if (iIsSingular) AddQuality(iContact, kQualitySingular);
}

void ZIMTopRibTool::SetStatus(int iContact, bool iIsValid) {
  // The negative is stored, so a contact that was never marked counts as valid.
  if (!iIsValid) AddQuality(iContact, kQualityNotValid);
}

int ZIMTopRibTool::GetQuality(int iContact) const {
  // A number outside the table is no error: it reads as a contact without any mark.
  return iContact >= kInitContact && iContact < static_cast<int>(_Qualities.size()) ? _Qualities[iContact] : 0;
}

void ZIMTopRibTool::GetQuality(int iContact, bool& oIsTopological, bool& oIsMathematical, bool& oIsSingular,
                               bool& oIsValid) const {
  const int quality = GetQuality(iContact);
  oIsTopological = quality & kQualityTopological;
  oIsMathematical = quality & kQualityMathematical;
  oIsSingular = quality & kQualitySingular;
  oIsValid = !(quality & kQualityNotValid);
}

// Counts the contacts, start included, that are good topologically but not mathematically. One
// with both marks or with neither is not counted.
int ZIMTopRibTool::GetNbNotValidMathContact() {
  int count = 0;
  for (int contact = kInitContact; contact <= GetNbExitContact(); ++contact)
    count += (GetQuality(contact) & (kQualityTopological | kQualityMathematical)) == kQualityTopological;
  return count;
}

// Marks of the start

void ZIMTopRibTool::SetInitContactIsOut(int iSupport, bool iIsOut) {
  ZIM_RETURN_IF_NULL(HasStartMarks(iSupport));
  // This also resets the mark for the UV switch, so SetNeedUVSwitch has to be called after it.
  _StartMarks[iSupport - 1] = {iIsOut, false};
}

bool ZIMTopRibTool::GetInitContactIsOut(int iSupport) const {
  ZIM_RETURN_IF_NULL(HasStartMarks(iSupport), false);
  return _StartMarks[iSupport - 1].isOut;
}

void ZIMTopRibTool::SetNeedUVSwitch(int iSupport, bool iIsNeeded) {
  ZIM_RETURN_IF_NULL(HasStartMarks(iSupport));
  _StartMarks[iSupport - 1].needsUVSwitch = iIsNeeded;
}

bool ZIMTopRibTool::GetNeedUVSwitch(int iSupport) const {
  ZIM_RETURN_IF_NULL(HasStartMarks(iSupport), false);
  return _StartMarks[iSupport - 1].needsUVSwitch;
}

// Questions passed on to the macro tool

int ZIMTopRibTool::GetNbCuttingEdges(ZIMFace* iFace) const {
  return GetMacroTool() ? _MacroTool->GetNbCuttingEdges(iFace) : 0;
}

ZIMEdge* ZIMTopRibTool::GetCuttingEdge(ZIMFace* iFace, int iEdge, short* oSide, bool* oFlag) const {
  // Set first, so that both outputs have a defined value even without a macro tool.
  if (oSide) *oSide = kSideUnknown;
  if (oFlag) *oFlag = false;
  return GetMacroTool() ? _MacroTool->GetCuttingEdge(iFace, iEdge, oSide, oFlag) : nullptr;
}

bool ZIMTopRibTool::IsACuttingEdge(ZIMFace* iFace, ZIMEdge* iEdge, short& oSide) const {
  // Without a macro tool the answer is false and oSide is left untouched.
  return GetMacroTool() && _MacroTool->IsACuttingEdge(iFace, iEdge, oSide);
}

int ZIMTopRibTool::GetSideToKeep(int iSupport) const {
  return GetMacroTool() ? _MacroTool->GetSideToKeep(iSupport) : kSideUnknown;
}

int ZIMTopRibTool::AddExtrSurfAndLimits(ZIMSurface* iSurface, const ZIMSurLimits& iLimits) {
  return GetMacroTool() ? _MacroTool->AddExtrSurfAndLimits(iSurface, iLimits) : 0;
}

bool ZIMTopRibTool::IsGoodLinkCell(ZIMCell* iCell) const {
  // The cell is required even when there is no macro tool to ask.
  Required(iCell);
  return GetMacroTool() && _MacroTool->IsJunctionLinkCell(iCell);
}

int ZIMTopRibTool::GetCurrentRibDepthLevel() const {
  return GetMacroTool() ? _MacroTool->GetCurrentRibDepthLevel() : 0;
}

void ZIMTopRibTool::SetCurrentRibDepthLevel(int iLevel) {
  // The level is kept by the macro tool, not here; without one it is dropped, and the getter goes
  // on giving 0.
  if (GetMacroTool()) _MacroTool->SetCurrentRibDepthLevel(iLevel);
}

bool ZIMTopRibTool::QueryDoTouch() const { return GetMacroTool() && _MacroTool->QueryDoTouch(); }

void ZIMTopRibTool::SetNeedForUpdateTouchOnShells(bool iIsNeeded) {
  // Stored in the macro tool, so tools that share it see the same request.
  if (GetMacroTool()) _MacroTool->SetNeedForUpdateTouchOnShells(iIsNeeded);
}

bool ZIMTopRibTool::IsUpdateTouchOnShellsNeeded() const {
  return GetMacroTool() && _MacroTool->IsUpdateTouchOnShellsNeeded();
}
