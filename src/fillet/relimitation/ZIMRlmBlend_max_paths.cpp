// The two ways in which the max relimitation joins the contacts of a skin end on the body: by an edge on the support
// face or faces, or by a closing ribbon on a hybrid fillet shell; and the search for a better contact on the section
// next to a contact on another surface.

#include <array>
#include <memory>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/debug.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/relimitation/ZIMRlmBlend.h"
#include "frame/ZIMBlendTopOp.h"
#include "frame/ZIMSupContact.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathVector.h"
#include "relimitation/loop/relimitation_ends.h"
#include "relimitation/operator/ZIMPlanarRibMaker.h"
#include "relimitation/operator/hybrid_fillet_shells.h"
#include "relimitation/ribbons/ZIMRlmMacroTool.h"
#include "relimitation/ribbons/ZIMRlmNuplet.h"
#include "relimitation/ribbons/ZIMRlmRib.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/model/ZIMTopRibNupletCand.h"
#include "ribbon/model/ZIMTopRibSupCand.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

namespace {

constexpr int kMaxChannel = 1;

/// One end of the pair: the relimitation ribbon, its direction and its end section.
struct PairEnd {
  ZIMRlmRib* rib = nullptr;
  int direction = 0;
  ZIMRlmNuplet* section = nullptr;
  int skin = 0;
};

/// The end sections of the two ribbons of the pair; false, reported, when one has none.
bool GetPairEnds(ZIMListPtrZIMRlmRib& iRibs, ZIMRawCollint& iDirs, int iFirst, int iSecond,
                 std::array<PairEnd, 2>& oEnds) {
  const int indices[2] = {iFirst, iSecond};
  for (int entry = 0; entry < 2; ++entry) {
    PairEnd& end = oEnds[entry];
    end.rib = iRibs[indices[entry]];
    end.direction = iDirs[indices[entry]];
    if (!end.rib) ThrowInternalError(kCodeBadArgument);
    end.section = RibbonEndNuplet(end.rib, end.direction);
    ZIM_RETURN_IF_NULL(end.section, false);
    end.skin = SkinIndexOf(end.rib);
  }
  return true;
}

/// The fillet's inside direction at the validated contact's vertex of one end.
ZIMMathVector InsideDirection(const PairEnd& iEnd, ZIMVertex* iVertex) {
  ZIMMathVector inside, second;
  auto* skin = ToBlendRib(iEnd.rib->GetRibToRelimit());
  const int index = iEnd.rib->GetEndNupletIndex(iEnd.direction);
  ZIMPlanarRibMaker::GetFilletInsideDirection(skin, iEnd.rib, index, iVertex, iEnd.skin, inside, second);
  return inside;
}

/// The first listed contact on the same track cell with the same end vertex; its position from 1, or 0.
int FindListed(const ZIMSupContactList& iContacts, const ZIMSupContact& iContact) {
  for (int position = 1; position <= iContacts.Size(); ++position) {
    const ZIMSupContact* listed = iContacts[position].get();
    if (listed && listed->GetTrackCell() == iContact.GetTrackCell() &&
        listed->GetEndVertex() == iContact.GetEndVertex())
      return position;
  }
  return 0;
}

/// Takes the hybrid shell out of the body on every path.
struct ShellRemover {
  ShellRemover(ZIMBody* iBody, ZIMShell* iShell) : body(iBody), shell(iShell) {}
  ShellRemover(const ShellRemover&) = delete;
  ShellRemover& operator=(const ShellRemover&) = delete;
  ~ShellRemover() { body->RemoveDomain(shell); }

  ZIMBody* body;
  ZIMShell* shell;
};

/// Connects the ribbon of the end to iOther beyond it, in the end's direction.
void ConnectAtEnd(ZIMRlmBlend& ioBlend, const PairEnd& iEnd, ZIMRlmRib* iOther) {
  if (iEnd.direction == kForward)
    ioBlend.SetConnexion(iEnd.rib, iOther);
  else
    ioBlend.SetConnexion(iOther, iEnd.rib);
}

/// The fillet's inside direction at the end's validated contact, and the faces on which a closing ribbon may start
/// there: the contact's face, then, iWithCandidates, the faces among the support candidates of the end's section on
/// its skin. False when the contact's track must be an edge and is not, or, reported, when a support or the
/// candidates are missing; a skin index beyond the section's supports throws kCodeBadSupportIndex.
bool GatherStartFaces(const PairEnd& iEnd, const ZIMRlmBlend::MaxContact& iContact, bool iTrackMustBeEdge,
                      bool iWithCandidates, ZIMListPtrZIMFace& ioFaces, ZIMMathVector& oInside) {
  if (iEnd.skin < 1 || iEnd.skin > iEnd.section->GetDimension()) ThrowInternalError(kCodeBadSupportIndex);
  ZIM_RETURN_IF_NULL(iEnd.section->GetSupp(iEnd.skin), false);
  if (iTrackMustBeEdge && !ZIMCast<ZIMEdge>(iContact.contact.GetTrackCell())) return false;
  oInside = InsideDirection(iEnd, iContact.vertex);
  if (iContact.face) ioFaces.Append(iContact.face);
  if (!iWithCandidates) return true;
  ZIMTopRibNupletCand* candidates =
      iEnd.rib->GetSupportCandidates(iEnd.direction, ZIMTopRibPropagation::kNormal, iEnd.section, false);
  ZIM_RETURN_IF_NULL(candidates, false);
  ZIMTopRibSupCand* onSkin = iEnd.section->HasSupCand(iEnd.direction, iEnd.skin);
  if (onSkin && onSkin->IsUpToDate(ZIMTopRibPropagation::kNormal))
    for (int position = 1; position <= onSkin->GetNbSupportCandidates(); ++position)
      if (ZIMTopRibSupport* candidate = onSkin->ReadSupportCandidate(position))
        if (auto* face = ZIMCast<ZIMFace>(candidate->GetSuppCell())) ioFaces.AppendIfAbsent(face);
  return true;
}

/// The ending shell that a closing ribbon starts from: the shell, its face, the parameter on it and the direction.
struct EndingShellStart {
  ZIMShell* shell = nullptr;
  ZIMFace* face = nullptr;
  ZIMSurParam param;
  ZIMMathVector direction;
};

/// Runs the maker from the start contact on each start face in turn, the first with the contact's track as base or
/// as track, until a ribbon reaches the exit contact; that ribbon, or null.
std::unique_ptr<ZIMRlmRib> RunOverStartFaces(ZIMPlanarRibMaker& ioMaker, const EndingShellStart& iEnding,
                                             const ZIMSupContact& iStart, const ZIMSupContact& iExit,
                                             const ZIMListPtrZIMFace& iFaces, int iOrientation, bool iTrackAsBase) {
  std::unique_ptr<ZIMRlmRib> closing;
  for (int index = 1; index <= iFaces.Size() && !closing; ++index) {
    ioMaker.Clean();
    ioMaker.SetEndingShell(iEnding.shell, iEnding.face, iEnding.param, nullptr, iEnding.direction, nullptr, false);
    if (index > 1)
      ioMaker.SetInit(iStart.GetEndVertex(), iFaces[index], nullptr, nullptr, iOrientation);
    else if (iTrackAsBase)
      ioMaker.SetInit(iStart.GetEndVertex(), iFaces[index], iStart.GetTrackCell(), nullptr, iOrientation);
    else
      ioMaker.SetInit(iStart.GetEndVertex(), iFaces[index], nullptr, iStart.GetTrackCell(), iOrientation);
    ioMaker.SetExit(iExit);
    ioMaker.Run(true);
    if (ioMaker.ReadRib() && ioMaker.WasExitReached(nullptr)) {
      closing = ioMaker.GetRib();
    } else {
      DebugStop(kMaxChannel, "Intersect KO");
      ioMaker.GetRib();
    }
  }
  return closing;
}

/// The directions of the two skin ends of a pair: into the fillet at each contact vertex, and from a level on along
/// the track (oHasTangents tells whether both were evaluated). False when, from another level, a skin track there is
/// not an edge.
bool ReadEndDirections(const std::array<PairEnd, 2>& iEnds, const std::array<ZIMRlmBlend::MaxContact, 2>& iPair,
                       ZIMSoftwareConfiguration* iConfig, std::array<ZIMMathVector, 2>& oTangents,
                       std::array<ZIMMathVector, 2>& oInsides, bool& oHasTangents) {
  const char* label = "ZIMRlmBlend::CompleteRelimitationWithEdge";
  oHasTangents = HasLevel(ZIMQRXVersionLevel_Fillet_R18SP3, iConfig, label);
  for (int entry = 0; entry < 2; ++entry) {
    const PairEnd& end = iEnds[entry];
    const ZIMSupContact contact = end.section->GetSupContact(end.direction, end.skin);
    if (HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, iConfig, label) && !ZIMCast<ZIMEdge>(contact.GetTrackCell()))
      return false;
    if (oHasTangents) oHasTangents = end.section->EvalTangentOnNuplet(end.direction, end.skin, oTangents[entry]);
    oInsides[entry] = InsideDirection(end, iPair[entry].vertex);
  }
  return true;
}

/// The pieces of a max edge as they are laid on the faces of its pair: each is a cutting of its face, and a splitting
/// edge of the relimitation with the side to delete.
struct MaxEdgeLaying {
  ZIMTopologicalOperator& topology;
  ZIMPCurve* pcurve;
  short side;
  int channel;
  ZIMListPtrZIMEdge& splittingEdges;
  ZIMRawCollint& sidesToDelete;

  /// Splits the edge on the first face, and the piece outside it on the second; false when it does not lie on one
  /// face in one piece, or on two in one piece each.
  bool Lay(ZIMEdge* iEdge, ZIMFace* iFirst, ZIMFace* iSecond, ZIMBody* iBody) {
    ZIMPieceSides sides;
    ZIMEdgePieces pieces = topology.SplitEdge(iEdge, iFirst, &sides);
    if (iFirst == iSecond) {
      if (pieces.size() != 1) {
        for (ZIMEdge* piece : pieces) topology.DestroyEdge(piece);
        topology.RecalculateTouched(iBody, iFirst);
        return false;
      }
      Record(iFirst, pieces[0]);
      return true;
    }
    if (pieces.size() != 2) ThrowInternalError(kCodeBadArgument);
    for (std::size_t index = 0; index < pieces.size(); ++index) {
      if (sides[index] == kPositionInside) {
        Record(iFirst, pieces[index]);
      } else if (sides[index] == kPositionOutside) {
        ZIMPieceSides secondSides;
        const ZIMEdgePieces onSecond = topology.SplitEdge(pieces[index], iSecond, &secondSides);
        if (onSecond.size() != 1 || secondSides[0] == kPositionOutside) return false;
        Record(iSecond, onSecond[0]);
      } else {
        ThrowInternalError(kCodeBadSide);
      }
    }
    return true;
  }

  void Record(ZIMFace* iFace, ZIMEdge* iPiece) {
    topology.SetCutting(iFace, iPiece, pcurve);
    splittingEdges.Append(iPiece);
    sidesToDelete.Append(side);
    DebugStop(channel, "Edge & Vertices", iPiece);
  }
};

}  // namespace

bool ZIMRlmBlend::FindBetterContact(ZIMRlmRib* iFirst, ZIMRlmRib* iSecond, std::array<MaxContact, 2>& ioPair) {
  auto* skin = iFirst ? ToBlendRib(iFirst->GetRibToRelimit()) : nullptr;
  if (!iFirst || !iSecond || !skin) return false;
  ZIMSupContactList contacts;
  ZIMRawCollint indices, directions, supports;
  skin->GetBlendRibContacts(contacts, indices, directions, false, &supports);
  const int found[2] = {FindListed(contacts, ioPair[0].contact), FindListed(contacts, ioPair[1].contact)};
  if (!found[0] || !found[1]) return false;
  const int direction = directions[found[0]];
  if (std::abs(indices[found[0]] - indices[found[1]]) != 1 || direction != directions[found[1]]) return false;

  // The inner contact is the one that is not further along the direction.
  const int inner = (indices[found[0]] - indices[found[1]]) * direction < 0 ? 0 : 1;
  const int outer = 1 - inner;
  ZIMRlmRib* innerRib = inner == 0 ? iFirst : iSecond;
  auto* section = ToBlendNuplet(skin->GetNuplet(indices[found[inner]] + direction));
  if (!section) return false;
  const int innerSupport = supports[found[inner]];
  const int outerSupport = supports[found[outer]];
  ZIMSupContact contact = section->GetSupContact(-direction, innerSupport);
  if (contact.GetEndVertex() != ioPair[inner].vertex || section->GetNbFaces() != 1) return false;

  MaxContact better;
  better.contact = contact;
  better.face = section->GetFace(innerSupport, outerSupport);
  if (!better.face || !ValidateContactOnSupport(GetCreationBody(), innerRib, direction, better.contact, better.face,
                                                better.param, better.surface, better.point, better.vertex))
    return false;
  if (better.surface != ioPair[outer].surface) return false;
  ioPair[inner] = better;
  return true;
}

bool ZIMRlmBlend::CompleteRelimitationWithEdge(ZIMBody* iBody, const ZIMSupContactList& /*iContacts*/,
                                               const ZIMListPtrZIMFace& /*iFaces*/, int iFirst, int iSecond,
                                               ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs, int iMaxOption,
                                               std::array<MaxContact, 2>& ioPair) {
  const int channel = GetTopRibDebug(kMaxChannel) ? kMaxChannel : kSkinRelimitationChannel;
  ZIM_RETURN_IF_NULL(iBody && _BlendTopOp, false);
  if (!ioRibs[iFirst] || !ioRibs[iSecond]) ThrowInternalError(kCodeBadArgument);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();

  std::array<PairEnd, 2> ends;
  if (!GetPairEnds(ioRibs, ioDirs, iFirst, iSecond, ends)) return false;
  std::array<ZIMMathVector, 2> tangents, insides;
  bool hasTangents = false;
  if (!ReadEndDirections(ends, ioPair, config, tangents, insides, hasTangents)) return false;

  ZIMPCurve* pcurve = nullptr;
  ZIMEdge* edge = CreateHybFilletEdge(config, insides[0], insides[1], hasTangents ? &tangents[0] : nullptr,
                                      hasTangents ? &tangents[1] : nullptr, ioPair[0].contact, ioPair[1].contact,
                                      ioPair[0].face, ioPair[1].face, iBody, iMaxOption, pcurve);
  if (!edge) return true;

  ZIMTopologicalOperator topology(iBody->GetFactory(), ZIMTopData(config), iBody);
  const short side = ends[0].direction == kForward && ends[1].direction == kBackward ? -1 : 1;
  MaxEdgeLaying laying{topology, pcurve, side, channel, _SplittingEdges, _SideToDel};
  if (!laying.Lay(edge, ioPair[0].face, ioPair[1].face, iBody)) return false;

  // The two ends now meet along the body.
  ConnectAtEnd(*this, ends[0], ends[1].rib);
  ends[0].rib->UnsetFreeDir(ends[0].direction);
  ends[1].rib->UnsetFreeDir(ends[1].direction);
  return true;
}

void ZIMRlmBlend::JoinClosingRib(std::unique_ptr<ZIMRlmRib> iClosing, ZIMRlmRib* iFirst, int iFirstDirection,
                                 ZIMRlmRib* iSecond, int iSecondDirection) {
  const PairEnd first{iFirst, iFirstDirection};
  const PairEnd second{iSecond, iSecondDirection};
  ZIMRlmRib* made = iClosing.get();
  made->SetRibToRelimit(first.rib->GetRibToRelimit());
  const int position = Append(iClosing.release());
  _MinRibs.Append(made);
  ConnectAtEnd(*this, first, made);
  first.rib->UnsetDirection(first.direction);
  made->SetNumScar(first.rib->GetNumScar());
  made->SetTypeOfRlmRib(kClosingRibType);
  SetSplitSkinToRlm();
  // RunAway takes 0 for the backward direction and 1 for the forward one.
  if (CheckIfEnded(position, first.direction, true, false) == kEndGoesOn)
    RunAway(first.direction == kForward ? 1 : 0, position);
  ConnectAtEnd(*this, second, made);
  second.rib->UnsetDirection(second.direction);
  made->UnsetCutting(RelimitingIndexOf(made), false, false, false, false, true);
  first.rib->UnsetFreeDir(first.direction);
  second.rib->UnsetFreeDir(second.direction);
}

bool ZIMRlmBlend::CompleteRelimitationWithRib(ZIMBody* iBody, const ZIMSupContactList& /*iContacts*/,
                                              const ZIMListPtrZIMFace& /*iFaces*/, int iFirst, int iSecond,
                                              ZIMListPtrZIMRlmRib& ioRibs, ZIMRawCollint& ioDirs, int iMaxOption,
                                              std::array<MaxContact, 2>& ioPair, ZIMPlane* iPlane) {
  ZIM_RETURN_IF_NULL(iBody && _BlendTopOp, false);
  if (!ioRibs[iFirst] || !ioRibs[iSecond]) ThrowInternalError(kCodeBadArgument);
  ZIMSoftwareConfiguration* config = GetSoftwareConfiguration();
  const char* label = "ZIMRlmBlend::CompleteRelimitationWithRib";
  const bool trackMustBeEdge = HasLevel(ZIMQRXVersionLevel_Fillet_R18SP1, config, label);

  // The faces on which each end may start, and the fillet's inside direction there.
  std::array<PairEnd, 2> ends;
  if (!GetPairEnds(ioRibs, ioDirs, iFirst, iSecond, ends)) return false;
  std::array<ZIMListPtrZIMFace, 2> faces;
  std::array<ZIMMathVector, 2> insides;
  const bool withCandidates = HasLevel(ZIMQRXVersionLevel_Fillet_PropagCoarseForTritangentOnSkin, config, label);
  for (int entry = 0; entry < 2; ++entry) {
    if (!GatherStartFaces(ends[entry], ioPair[entry], trackMustBeEdge, withCandidates, faces[entry], insides[entry]))
      return false;
  }
  if (faces[0].IsEmpty()) return false;

  ZIMSurParam paramA, paramB;
  ZIMMathVector direction1, direction2, direction3;
  ZIMShell* shell = CreateHybFilletShell(ioPair[0].contact, ioPair[1].contact, insides[0], insides[1], ioPair[0].face,
                                         ioPair[1].face, iBody, iBody, config, iMaxOption, false, paramA, paramB,
                                         direction1, direction2, direction3, iPlane, trackMustBeEdge);
  if (!shell) ThrowInternalError(kCodeBadArgument);
  const ShellRemover remover(iBody, shell);
  const ZIMListPtrZIMFace shellFaces = shell->GetFaces();
  ZIMFace* shellFace = shellFaces.IsEmpty() ? nullptr : shellFaces[1];

  const PairEnd& first = ends[0];
  const PairEnd& second = ends[1];
  ZIMRlmMacroTool* macroTool = first.rib->GetRlmMacroTool();
  ZIM_RETURN_IF_NULL(macroTool, false);
  _PlanarRibMakers.push_back(std::make_unique<ZIMPlanarRibMaker>(
      config, _BlendTopOp, macroTool->GetSupportBody(first.skin), macroTool->GetSupportDomain(first.skin), first.skin,
      iBody, direction3, first.direction, false));
  ZIMPlanarRibMaker* maker = _PlanarRibMakers.back().get();

  const int orientation = first.section->GetSupp(first.skin)->GetOrientation();
  const bool trackAsBase = !HasLevel(ZIMQRXVersionLevel_Fillet_R16SP5, config, label);
  const EndingShellStart ending{shell, shellFace, paramA, direction3};
  std::unique_ptr<ZIMRlmRib> closing =
      RunOverStartFaces(*maker, ending, ioPair[0].contact, ioPair[1].contact, faces[0], orientation, trackAsBase);

  if (!closing) {
    _PlanarRibMakers.pop_back();
    return false;
  }

  JoinClosingRib(std::move(closing), first.rib, first.direction, second.rib, second.direction);
  DebugStop(kMaxChannel, "Max relimitation");
  return true;
}
