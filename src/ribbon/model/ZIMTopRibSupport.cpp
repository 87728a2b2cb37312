/*
 * Implements how a support is copied, moved to another cell, compared and traced. Each change of
 * cell passes through SetSuppCell, which drops the extension because those limits describe the
 * former cell. The loop extension ties a complementary face to the face it replaces, and the
 * comparison, the label and the switch back all rely on it. SetSuppCell and Update leave that tie
 * in place; Set and SwitchBackToInitial remove it.
 */
#include "ribbon/model/ZIMTopRibSupport.h"

#include "base/ZIMQRXOutput.h"
#include "base/faults.h"
#include "relimitation/loop/ZIMLoopExtension.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"

ZIMTopRibSupport::ZIMTopRibSupport(ZIMCell* iCell, int iOrientation, int iSupportType, int iSolType)
    : _Cell(iCell), _Orientation(iOrientation), _SupportType(iSupportType), _SolType(iSolType) {}

// Since null bumpers are skipped, a null first bumper makes the second one number 1.
ZIMTopRibSupport::ZIMTopRibSupport(ZIMEdge* iEdge, ZIMCell* iBumper1, int iOrientation1, ZIMCell* iBumper2,
                                   int iOrientation2)
    : ZIMTopRibSupport(iEdge, 0, kSupportRolling, kSolIn) {
  AddBumper(iBumper1, iOrientation1);
  AddBumper(iBumper2, iOrientation2);
}

// All else is copied, bumpers and marks included, and the loop extension is shared with the model.
// For a null model iSolType is ignored too.
ZIMTopRibSupport::ZIMTopRibSupport(const ZIMTopRibSupport* iModel, int iSolType) {
  if (!iModel) return;
  *this = *iModel;
  SetMasterOperator(nullptr);
  SetExtension();
  _SolType = iSolType;
}

std::unique_ptr<ZIMTopRibSupport> ZIMTopRibSupport::Clone() const {
  return std::make_unique<ZIMTopRibSupport>(this, _SolType);
}

// Bumpers, the equivalent cell and the other marks survive, so this does not return the support to
// its default state.
void ZIMTopRibSupport::Set(ZIMCell* iCell, int iOrientation, int iSupportType, int iSolType) {
  Update(iCell, iOrientation, iSolType);
  _SupportType = iSupportType;
  _LoopExtension = nullptr;
  _PartingType = kPartingUnknown;
  _SplitsWithFace = true;
}

void ZIMTopRibSupport::Update(ZIMCell* iCell, int iOrientation, int iSolType) {
  SetSuppCell(iCell);
  _Orientation = iOrientation;
  _SolType = iSolType;
}

void ZIMTopRibSupport::SetSuppCell(ZIMCell* iCell) {
  SetExtension();
  _Cell = iCell;
}

int ZIMTopRibSupport::GetDimension() const {
  ZIM_RETURN_IF_NULL(_Cell, 0);
  return _Cell->GetDimension();
}

// Orientations must match exactly, so 0 differs from 1 here, whereas IsEquivalentTo accepts that
// pair. Support type, bumpers and extensions are not compared.
bool ZIMTopRibSupport::IsEqualTo(const ZIMTopRibSupport* iOther) const {
  ZIM_RETURN_IF_NULL(iOther, false);
  return _Cell == iOther->_Cell && _SolType == iOther->_SolType && _Orientation == iOther->_Orientation;
}

bool ZIMTopRibSupport::IsEquivalentTo(const ZIMTopRibSupport* iOther, bool iLoose) const {
  ZIM_RETURN_IF_NULL(iOther, false);
  // An undetermined orientation goes with either side: 0 with 1 is compatible, 1 with -1 is not.
  const bool areCompatible = _Orientation == 0 || iOther->_Orientation == 0 || _Orientation == iOther->_Orientation;
  if (_Cell == iOther->_Cell && areCompatible &&
      (_SolType == iOther->_SolType || (iLoose && (_SolType & iOther->_SolType))))
    return true;

  // A complementary face turns over both the orientation and in and out.
  const bool areCrossed = ((_SolType + iOther->_SolType) & kSolInOrOut) != 0;
  // Opposite orientations are required here, such as 1 and -1; two undetermined ones also pass, as
  // 0 equals its own negative. iLoose plays no part in this case.
  if (!areCrossed || iOther->_Orientation != -_Orientation) return false;
  // Either support may be the switched one, so both directions are tried.
  return (_LoopExtension && GetOldSuppCell() == iOther->_Cell) ||
         (iOther->_LoopExtension && iOther->GetOldSuppCell() == _Cell);
}

bool ZIMTopRibSupport::HasComplFace() const { return _LoopExtension && _LoopExtension->HasComplFace(); }

ZIMFace* ZIMTopRibSupport::GetInitialFace() const {
  return _LoopExtension ? _LoopExtension->GetInitialFace() : ZIMCast<ZIMFace>(_Cell);
}

ZIMFace* ZIMTopRibSupport::GetOldSuppCell() const {
  return _LoopExtension ? _LoopExtension->GetInitialFace() : nullptr;
}

// A single complementary face is answered whatever the cell is. With several, the cell tells which
// one is meant, and it must be among them.
ZIMFace* ZIMTopRibSupport::GetComplementaryFace() const {
  const int nbFaces = _LoopExtension ? _LoopExtension->GetNbComplFaces() : 0;
  if (nbFaces == 0) return nullptr;
  if (nbFaces == 1) return _LoopExtension->GetComplementaryFace(1);

  ZIMFace* face = ZIMCast<ZIMFace>(_Cell);
  // Looking the face up and reading it back by its index confirms that the loop extension really
  // lists it.
  if (!face || _LoopExtension->GetComplementaryFace(_LoopExtension->GetIndexOfComplFace(face, true)) != face)
    ThrowInternalError(kCodeImpossibleState);
  return face;
}

void ZIMTopRibSupport::SwitchBackToInitial(std::optional<int> iSolType) {
  if (!_LoopExtension) return;
  if (!_LoopExtension->HasComplFace()) ThrowInternalError(kCodeImpossibleState);

  // The initial face has to be read before the loop extension is forgotten. SetSuppCell also drops
  // limits that belonged to the complementary face.
  SetSuppCell(_LoopExtension->GetInitialFace());
  _LoopExtension = nullptr;
  SwitchOrientation();
  // Adding the difference trades in for out, or the reverse, and keeps the rest of the type. An in
  // type that shares a bit with kSolConfused, without out, is left as it is.
  if (iSolType)
    _SolType = *iSolType;
  else if (_SolType & kSolOut)
    _SolType += kSolIn - kSolOut;
  else if ((_SolType & kSolIn) && !(_SolType & kSolConfused))
    _SolType += kSolOut - kSolIn;
}

// Successive calls with real cells answer 1, 2, then 0. A null cell gets the current count while
// there is room, and 0 once full.
int ZIMTopRibSupport::AddBumper(ZIMCell* iCell, int iOrientation, std::optional<int> iCovered) {
  if (GetNumberOfBumpers() >= kMaxNbBumpers) return 0;
  if (iCell) _Bumpers.push_back({iCell, iOrientation, iCovered.value_or(kNotGiven)});
  return GetNumberOfBumpers();
}

// Bumpers are numbered from 1. Out of range, oOrientation is not written.
ZIMCell* ZIMTopRibSupport::GetBumper(int iBumper, int* oOrientation) const {
  if (iBumper < 1 || iBumper > GetNumberOfBumpers()) return nullptr;
  const Bumper& bumper = _Bumpers[iBumper - 1];
  if (oOrientation) *oOrientation = bumper.orientation;
  return bumper.cell;
}

// Null cells are never stored, so a null answer from GetBumper can only mean a number out of
// range.
void ZIMTopRibSupport::SetCoveredBumper(int iBumper) {
  if (!GetBumper(iBumper)) ThrowInternalError(kCodeBadArgument);
  _CoveredBumper = iBumper;
}

// Reads the mark given to AddBumper, not the number that SetCoveredBumper records.
bool ZIMTopRibSupport::IsCoveredBumper(int iBumper) const {
  if (!GetBumper(iBumper)) ThrowInternalError(kCodeBadArgument);
  return _Bumpers[iBumper - 1].covered == 1;
}

std::string ZIMTopRibSupport::GetString() const {
  if (!_Cell) return {};
  const auto label = [](std::string iKind, const ZIMCell* iCell) {
    return iCell ? iKind.append(std::to_string(iCell->GetTag())) : iKind;
  };
  switch (_Cell->GetDimension()) {
    // The tag is that of the initial face in both cases: a complementary face standing in for face
    // 12 gives "CF12".
    case kFaceDimension: return label(GetComplementaryFace() ? "CF" : "F", GetInitialFace());
    case kEdgeDimension: return label("E", _Cell);
    case kVertexDimension: return label("V", _Cell);
    default: return "0";
  }
}

void ZIMTopRibSupport::Dump(ZIMQRXOutput& ioOut) {
  ioOut << " Support=" << GetTag() << " Support Cell=";
  if (_Cell) {
    const int dimension = _Cell->GetDimension();
    ioOut << (dimension == kVertexDimension ? "Vertex "
              : dimension == kEdgeDimension ? "Edge "
                                            : "Face ")
          << _Cell->GetTag();
  } else {
    ioOut << "NULL";
  }
  // The variant holds at most one kind of limits, so the address traced is the surface's, else the
  // curve's, else null.
  const void* extension = GetSurExtension();
  if (!extension) extension = GetCrvExtension();
  ioOut << " Orientation=" << _Orientation << " Support Type=" << _SupportType << " Position=" << _SolType
        << " PositionVsparting=" << _PartingType << " LoopExtension=" << static_cast<const void*>(_LoopExtension)
        << " Extension=" << extension << " SplitWithFaceMode=" << _SplitsWithFace << "\n";
}
